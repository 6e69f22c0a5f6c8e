#pragma once
// Work done as another user, for tests the superuser runs. A forked copy
// of a multi-threaded test process holds only the forking thread: a lock
// that another thread held at the fork, or a pool whose threads are gone,
// would hang it. So a forked child makes only system calls, and work that
// needs more runs in a program of its own, started by exec. Header-only.

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <functional>
#include <grp.h>
#include <optional>
#include <string>
#include <sys/prctl.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace otheruser {

// Hands the ids to a program that answerAs starts, as "uid:gid".
constexpr char kIdsVariable[] = "LUMVANE_TEST_RUN_AS";

namespace detail {

inline bool takeIds(uid_t uid, gid_t gid)
{
    return ::setgroups(0, nullptr) == 0 && ::setgid(gid) == 0 && ::setuid(uid) == 0;
}

// Forks; the child runs child(), whose value it ends with, its standard
// output into a pipe. What the child wrote there, and whether it ended
// with 0.
inline std::optional<std::string> forkWith(const std::function<int()>& child)
{
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0)
        return std::nullopt;
    const pid_t pid = ::fork();
    if (pid == 0)
        ::_exit(::dup2(fds[1], STDOUT_FILENO) < 0 ? 126 : child());
    ::close(fds[1]);
    std::string answer;
    char buffer[4096];
    for (ssize_t n; pid > 0 && (n = ::read(fds[0], buffer, sizeof(buffer))) != 0;) {
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            break;
        answer.append(buffer, size_t(n));
    }
    ::close(fds[0]);
    int status = 0;
    if (pid <= 0)
        return std::nullopt;
    while (::waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR)
            return std::nullopt;
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return std::nullopt;
    return answer;
}

} // namespace detail

// Runs command (a program's path, then its arguments) in the caller's
// folder and environment, with kIdsVariable set to uid:gid; the program
// takes those ids with takeGivenIds() where its work as that user begins.
// It starts as the caller, so that it loads from a build tree that the
// other user may not reach. What it wrote to its standard output; nothing
// when it could not be started or did not end with 0.
inline std::optional<std::string> answerAs(uid_t uid, gid_t gid, const std::vector<std::string>& command)
{
    if (command.empty())
        return std::nullopt;
    // Made before the fork: the child only calls execve.
    std::vector<char*> argv;
    for (const std::string& word : command)
        argv.push_back(const_cast<char*>(word.c_str()));
    argv.push_back(nullptr);
    const std::string ids = std::string(kIdsVariable) + "=" + std::to_string(uid) + ":" + std::to_string(gid);
    const std::string prefix = std::string(kIdsVariable) + "=";
    std::vector<char*> envp;
    for (char** e = environ; *e; ++e)
        if (std::string(*e).compare(0, prefix.size(), prefix) != 0)
            envp.push_back(*e);
    envp.push_back(const_cast<char*>(ids.c_str()));
    envp.push_back(nullptr);
    return detail::forkWith([&argv, &envp] {
        ::execve(argv[0], argv.data(), envp.data());
        return 127;
    });
}

// In a program that answerAs started: takes the ids it was given for good
// (no supplementary groups) and stays dumpable, as the leak checker needs.
// False when none were given or they could not be taken.
inline bool takeGivenIds()
{
    const char* given = std::getenv(kIdsVariable);
    unsigned long uid = 0, gid = 0;
    if (!given || std::sscanf(given, "%lu:%lu", &uid, &gid) != 2)
        return false;
    return detail::takeIds(uid_t(uid), gid_t(gid)) && ::getuid() == uid && ::prctl(PR_SET_DUMPABLE, 1) == 0;
}

// Whether f, run as uid:gid in a forked child, returned true. f makes
// system calls alone: no allocation, no stdio, no lock.
inline bool runAs(uid_t uid, gid_t gid, const std::function<bool()>& f)
{
    return detail::forkWith([&] { return detail::takeIds(uid, gid) && f() ? 0 : 1; }).has_value();
}

} // namespace otheruser
