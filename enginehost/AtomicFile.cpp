#include "AtomicFile.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The process's file-creation mask without changing it.
mode_t currentUmask()
{
    FILE* f = std::fopen("/proc/self/status", "r");
    mode_t mask = 022;
    if (!f)
        return mask;
    char line[256];
    while (std::fgets(line, sizeof(line), f)) {
        unsigned value = 0;
        if (std::sscanf(line, "Umask: %o", &value) == 1) {
            mask = mode_t(value);
            break;
        }
    }
    std::fclose(f);
    return mask;
}

std::string folderOf(const std::string& path)
{
    const size_t slash = path.find_last_of('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string nameOf(const std::string& path)
{
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// An error's words, where a refused access names what was refused: the
// system's own words ("Permission denied") read as if the file were meant.
const char* because(int error, const char* refused)
{
    return error == EACCES ? refused : std::strerror(error);
}

const char* const kFolderClosed = "no permission to reach the file's folder";
const char* const kFolderNotWritable = "no permission to write in the file's folder";
const char* const kTaken = "another file was put at its name while it was written; that file is kept";

// Why a file that faccessat() found the process may not write is refused:
// read-only for its owner, or for everybody; else another's.
const char* notWritable(const struct stat& st)
{
    const bool readOnly = st.st_uid == ::geteuid() ? !(st.st_mode & S_IWUSR) : !(st.st_mode & 0222);
    return readOnly ? "the file is read-only" : "no permission to write the file (it belongs to another user)";
}

bool syncPath(const std::string& path, int flags)
{
    const int fd = ::open(path.c_str(), flags | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

} // namespace

AtomicFile::AtomicFile(const std::string& target)
    : m_target(target)
{
}

AtomicFile::~AtomicFile()
{
    discard();
}

bool AtomicFile::fail(const char* why)
{
    m_error = why;
    return false;
}

bool AtomicFile::resolve()
{
    m_file.clear();
    m_replaces = false;
    if (m_target.empty())
        return fail("empty path");
    struct stat st;
    if (::lstat(m_target.c_str(), &st) != 0) {
        if (errno != ENOENT)
            return fail(because(errno, kFolderClosed));
        m_file = m_target;
        return true;
    }
    if (S_ISLNK(st.st_mode)) {
        // The final file of a chain of links; none when the chain ends
        // nowhere.
        char* real = ::realpath(m_target.c_str(), nullptr);
        if (!real)
            return fail(because(errno, kFolderClosed));
        m_file.assign(real);
        std::free(real);
        if (::stat(m_file.c_str(), &st) != 0)
            return fail(because(errno, kFolderClosed));
    } else {
        m_file = m_target;
    }
    // A pipe, device or folder is never replaced by a file.
    if (!S_ISREG(st.st_mode))
        return fail("not a regular file");
    // Nor is a file the process may not write (read-only, or another's),
    // though the folder would allow the rename: as a plain open for writing
    // would refuse it. The effective ids answer, so the superuser writes it.
    if (::faccessat(AT_FDCWD, m_file.c_str(), W_OK, AT_EACCESS) != 0)
        return fail(because(errno, notWritable(st)));
    m_replaces = true;
    m_mode = st.st_mode & 07777;
    m_owner = st.st_uid;
    m_group = st.st_gid;
    return true;
}

// The replaced file's owner, group and mode on the open temporary file.
// While content is written the owner may also write, and the special bits
// wait for the final call. Each step is best effort: the file starts
// private to the process's user.
bool AtomicFile::applyMode(int fd, bool final) const
{
    if (!m_replaces)
        return ::fchmod(fd, 0666 & ~currentUmask()) == 0;
    struct stat st;
    if (::fstat(fd, &st) != 0)
        return false;
    if (st.st_uid != m_owner || st.st_gid != m_group) {
        if (::fchown(fd, m_owner, m_group) != 0)
            static_cast<void>(::fchown(fd, uid_t(-1), m_group) == 0);
        if (::fstat(fd, &st) != 0)
            return false;
    }
    mode_t mode = m_mode;
    // The set-ID bits never pass to another owner or group, and another
    // group never gets more than everybody else may.
    if (st.st_uid != m_owner)
        mode &= ~mode_t(S_ISUID);
    if (st.st_gid != m_group)
        mode = (mode & ~mode_t(S_ISGID | 070)) | (mode & ((mode & 07) << 3));
    if (!final)
        mode = (mode & 0777) | S_IRUSR | S_IWUSR;
    return ::fchmod(fd, mode) == 0;
}

// Whether st is the file to rename: the one open() made, or one the writer
// made in its place where that is allowed.
bool AtomicFile::isTemporary(const struct stat& st) const
{
    if (!S_ISREG(st.st_mode) || st.st_nlink != 1)
        return false;
    if (st.st_uid != ::geteuid() && st.st_uid != m_madeOwner && !(m_replaces && st.st_uid == m_owner))
        return false;
    return m_replacedAllowed || (st.st_dev == m_device && st.st_ino == m_inode);
}

bool AtomicFile::open()
{
    discard();
    m_error.clear();
    m_replacedAllowed = false;
    if (!resolve())
        return false;
    // Hidden, with the file's extension kept so that tools that look at
    // the name see the right type.
    const std::string name = nameOf(m_file);
    const size_t dot = name.find_last_of('.');
    const std::string suffix = dot == std::string::npos ? std::string(".tmp") : ".tmp" + name.substr(dot);
    std::string pattern = folderOf(m_file) + "/." + name.substr(0, std::min<size_t>(dot, 64)) + ".XXXXXX" + suffix;
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back(0);
    // Created with mode 0600, then given the replaced file's.
    const int fd = ::mkostemps(buffer.data(), int(suffix.size()), O_CLOEXEC);
    if (fd < 0)
        return fail(because(errno, kFolderNotWritable));
    struct stat st;
    if (::fstat(fd, &st) != 0) {
        const int why = errno;
        ::close(fd);
        ::unlink(buffer.data());
        return fail(std::strerror(why));
    }
    m_fd = fd;
    m_device = st.st_dev;
    m_inode = st.st_ino;
    m_madeOwner = st.st_uid;
    applyMode(fd, false);
    m_temp.assign(buffer.data());
    return true;
}

bool AtomicFile::takeFreeName()
{
    if (::renameat2(AT_FDCWD, m_temp.c_str(), AT_FDCWD, m_file.c_str(), RENAME_NOREPLACE) == 0)
        return true;
    int why = errno;
    if (why == EINVAL || why == ENOSYS || why == EOPNOTSUPP) {
        // A file system without that rename: a new link fails as well
        // where a file is there.
        if (::link(m_temp.c_str(), m_file.c_str()) == 0) {
            ::unlink(m_temp.c_str());
            return true;
        }
        why = errno;
        // Nor hard links (FAT, exFAT, some FUSE and shared folders): the
        // link's refusal is no reason to give.
        if (why == EPERM || why == ENOSYS || why == EOPNOTSUPP)
            return takeClaimedName();
    }
    if (why == EEXIST)
        return fail(kTaken);
    return fail(because(why, kFolderNotWritable));
}

bool AtomicFile::takeClaimedName()
{
    const int fd = ::open(m_file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return fail(errno == EEXIST ? kTaken : because(errno, kFolderNotWritable));
    // Held open while it is looked at, so that its inode number is not
    // given to another file.
    struct stat claimed;
    if (::fstat(fd, &claimed) != 0) {
        const int why = errno;
        ::close(fd);
        return fail(std::strerror(why));
    }
    // The name holds the empty file made here, not one another program put
    // there or wrote into since.
    const auto stillClaimed = [&] {
        struct stat named;
        return ::lstat(m_file.c_str(), &named) == 0 && S_ISREG(named.st_mode) && named.st_dev == claimed.st_dev
            && named.st_ino == claimed.st_ino && named.st_size == 0;
    };
    bool ok = stillClaimed();
    if (!ok)
        fail(kTaken);
    else if (std::rename(m_temp.c_str(), m_file.c_str()) != 0)
        ok = fail(because(errno, kFolderNotWritable));
    if (!ok && stillClaimed())
        ::unlink(m_file.c_str());
    ::close(fd);
    return ok;
}

bool AtomicFile::commit()
{
    return commit(ReplaceCheck());
}

bool AtomicFile::commit(const ReplaceCheck& check)
{
    if (m_temp.empty()) {
        if (m_error.empty())
            m_error = "not open";
        return false;
    }
    // Never blocks on a pipe nor follows a link put at the name; whatever
    // is there is checked before anything is done to it.
    const int fd = ::open(m_temp.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0) {
        // A link put there is refused as a loop.
        fail(errno == ELOOP ? "the temporary file was replaced" : std::strerror(errno));
        discard();
        return false;
    }
    struct stat st;
    if (::fstat(fd, &st) != 0 || !isTemporary(st)) {
        ::close(fd);
        fail("the temporary file was replaced");
        discard();
        return false;
    }
    // Whatever wrote the content may have made the file anew: the mode is
    // set again, with the special bits.
    applyMode(fd, true);
    bool ok = ::fsync(fd) == 0;
    if (!ok)
        fail(std::strerror(errno));
    // The name still holds the file checked.
    struct stat named;
    if (ok && (::lstat(m_temp.c_str(), &named) != 0 || named.st_dev != st.st_dev || named.st_ino != st.st_ino)) {
        ok = false;
        fail("the temporary file was replaced");
    }
    // The check reads the bytes written through the descriptor: the name
    // may hold another file by the time it looks.
    const std::string written = "/proc/self/fd/" + std::to_string(fd);
    const auto refuse = [this](const std::string& why) {
        if (why.empty())
            return false;
        fail(why.c_str());
        return true;
    };
    // Nothing was there when open() looked, or the file replaced is gone
    // by the trade: the name is taken only while nothing is there, so a
    // file put there meanwhile is never lost.
    bool asFree = ok && !m_replaces;
    if (ok && m_replaces && check) {
        if (::renameat2(AT_FDCWD, m_temp.c_str(), AT_FDCWD, m_file.c_str(), RENAME_EXCHANGE) == 0) {
            // m_temp names the file replaced, which nobody else reaches
            // under that name.
            if (!refuse(check(m_temp, written))) {
                ::unlink(m_temp.c_str());
            } else {
                ok = false;
                if (::renameat2(AT_FDCWD, m_temp.c_str(), AT_FDCWD, m_file.c_str(), RENAME_EXCHANGE) != 0) {
                    // The new content stays at the name; the other file
                    // keeps the temporary name rather than being lost.
                    fail(std::strerror(errno));
                    m_temp.clear();
                    ::close(fd);
                    ::close(m_fd);
                    m_fd = -1;
                    return false;
                }
            }
        } else if (errno == ENOENT) {
            asFree = true;
        } else {
            // The file system cannot trade names: checked just before the
            // rename.
            struct stat there;
            if (refuse(check(::lstat(m_file.c_str(), &there) == 0 ? m_file : std::string(), written)))
                ok = false;
            else if (std::rename(m_temp.c_str(), m_file.c_str()) != 0)
                ok = fail(because(errno, kFolderNotWritable));
        }
    } else if (ok && m_replaces && std::rename(m_temp.c_str(), m_file.c_str()) != 0) {
        ok = fail(because(errno, kFolderNotWritable));
    }
    if (asFree)
        ok = !(check && refuse(check(std::string(), written))) && takeFreeName();
    ::close(fd);
    if (!ok) {
        discard();
        return false;
    }
    m_temp.clear();
    ::close(m_fd);
    m_fd = -1;
    syncPath(folderOf(m_file), O_RDONLY | O_DIRECTORY);
    return true;
}

// Removes the temporary file, and nothing that another put at its name.
void AtomicFile::discard()
{
    if (m_temp.empty())
        return;
    struct stat st;
    if (::lstat(m_temp.c_str(), &st) == 0 && isTemporary(st))
        ::unlink(m_temp.c_str());
    m_temp.clear();
    ::close(m_fd);
    m_fd = -1;
}
