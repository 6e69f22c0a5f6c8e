/*
 * Opens a path for reading only when it names a regular file, testing the name before the open and
 * the descriptor after it. openStream and check both go through open, so the same refusals hold
 * for each.
 */
#include "SourceFile.h"

#include <cerrno>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

const char* const SourceFile::kNotRegular = "not a regular file";

namespace {

int refuse(std::string* reason, const char* why)
{
    if (reason)
        *reason = why;
    return -1;
}

// The system's text for an error number, safe on any thread.
int refuseWith(std::string* reason, int error)
{
    if (reason)
        *reason = std::generic_category().message(error);
    return -1;
}

} // namespace

int SourceFile::open(const std::string& path, std::string* reason)
{
    // After a success *reason is empty, whatever it held before.
    if (reason)
        reason->clear();
    if (path.empty())
        return refuseWith(reason, ENOENT);
    // A pipe is not even opened: that alone would let its writer go.
    struct stat st;
    if (::stat(path.c_str(), &st) != 0)
        return refuseWith(reason, errno);
    if (!S_ISREG(st.st_mode))
        return refuse(reason, kNotRegular);
    // Something else may have taken the name since.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return refuseWith(reason, errno);
    // The first test was of the name; this one is of the file actually opened, which can no longer
    // be swapped.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return refuse(reason, kNotRegular);
    }
    // O_NONBLOCK was needed for the open alone; callers get a descriptor with ordinary blocking
    // reads.
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0)
        ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    return fd;
}

std::FILE* SourceFile::openStream(const std::string& path, std::string* reason)
{
    const int fd = open(path, reason);
    if (fd < 0)
        return nullptr;
    std::FILE* f = ::fdopen(fd, "rb");
    if (!f) {
        // errno is read before close(), which may change it.
        refuseWith(reason, errno);
        ::close(fd);
    }
    return f;
}

bool SourceFile::check(const std::string& path, std::string* reason)
{
    const int fd = open(path, reason);
    if (fd < 0)
        return false;
    ::close(fd);
    return true;
}
