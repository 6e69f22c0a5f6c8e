#pragma once
// Work done as another user, for tests the superuser runs. The child takes
// the user and group for good (no supplementary groups). A forked copy of
// a multi-threaded test process holds only the forking thread: a lock that
// another thread held at the fork, or a pool whose threads are gone, would
// hang it. So between fork and exec or _exit the child makes only system
// calls, and work that needs more runs in a program of its own. Header-only.

#include <cerrno>
#include <fcntl.h>
#include <functional>
#include <grp.h>
#include <optional>
#include <string>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace otheruser {

namespace detail {

// Forks; the child takes the ids and runs child(), whose value it ends
// with. What the child wrote to its standard output, and whether it ended
// with 0.
inline std::optional<std::string> forkAs(uid_t uid, gid_t gid, const std::function<int()>& child)
{
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0)
        return std::nullopt;
    const pid_t pid = ::fork();
    if (pid == 0) {
        if (::dup2(fds[1], STDOUT_FILENO) < 0 || ::setgroups(0, nullptr) != 0 || ::setgid(gid) != 0
            || ::setuid(uid) != 0)
            ::_exit(126);
        ::_exit(child());
    }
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

// What command (a program's path, then its arguments) wrote to its standard
// output, run as uid:gid in the caller's folder and environment; nothing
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
    return detail::forkAs(uid, gid, [&argv] {
        ::execve(argv[0], argv.data(), environ);
        return 127;
    });
}

// Whether f, run as uid:gid in a forked child, returned true. f makes
// system calls alone: no allocation, no stdio, no lock.
inline bool runAs(uid_t uid, gid_t gid, const std::function<bool()>& f)
{
    return detail::forkAs(uid, gid, [&f] { return f() ? 0 : 1; }).has_value();
}

} // namespace otheruser
