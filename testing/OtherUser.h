#pragma once
// Work done as another user, for tests the superuser runs: a forked child
// takes the user and group for good (no supplementary groups), runs the
// function and ends; what the function returns comes back through a pipe.
// The child ends with _exit(), so nothing of the test's state is torn
// down twice. Header-only.

#include <cerrno>
#include <fcntl.h>
#include <functional>
#include <grp.h>
#include <optional>
#include <string>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

namespace otheruser {

// What f returned in the child; nothing when the child could not take
// the ids or did not end normally.
inline std::optional<std::string> answerAs(uid_t uid, gid_t gid, const std::function<std::string()>& f)
{
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0)
        return std::nullopt;
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(fds[0]);
        if (::setgroups(0, nullptr) != 0 || ::setgid(gid) != 0 || ::setuid(uid) != 0)
            ::_exit(1);
        // Nothing may unwind into the test's own code.
        std::string answer;
        try {
            answer = f();
        } catch (...) {
            ::_exit(1);
        }
        for (size_t done = 0; done < answer.size();) {
            const ssize_t n = ::write(fds[1], answer.data() + done, answer.size() - done);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                ::_exit(1);
            done += size_t(n);
        }
        ::_exit(0);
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
    if (pid <= 0 || ::waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return std::nullopt;
    return answer;
}

// Whether f, run so, returned true.
inline bool runAs(uid_t uid, gid_t gid, const std::function<bool()>& f)
{
    const std::optional<std::string> answer = answerAs(uid, gid, [&] { return std::string(f() ? "yes" : "no"); });
    return answer == std::string("yes");
}

} // namespace otheruser
