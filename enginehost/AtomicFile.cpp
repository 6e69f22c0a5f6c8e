#include "AtomicFile.h"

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

bool AtomicFile::open()
{
    discard();
    // Hidden, with the target's extension kept so that tools that look at
    // the name see the right type.
    const std::string name = nameOf(m_target);
    const size_t dot = name.find_last_of('.');
    const std::string suffix = dot == std::string::npos ? std::string(".tmp") : ".tmp" + name.substr(dot);
    std::string pattern = folderOf(m_target) + "/." + name.substr(0, std::min<size_t>(dot, 64)) + ".XXXXXX" + suffix;
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back(0);
    const int fd = ::mkostemps(buffer.data(), int(suffix.size()), O_CLOEXEC);
    if (fd < 0)
        return false;
    ::fchmod(fd, 0666 & ~currentUmask());
    ::close(fd);
    m_temp.assign(buffer.data());
    return true;
}

bool AtomicFile::commit()
{
    if (m_temp.empty())
        return false;
    if (!syncPath(m_temp, O_RDONLY) || std::rename(m_temp.c_str(), m_target.c_str()) != 0) {
        discard();
        return false;
    }
    m_temp.clear();
    syncPath(folderOf(m_target), O_RDONLY | O_DIRECTORY);
    return true;
}

void AtomicFile::discard()
{
    if (m_temp.empty())
        return;
    ::unlink(m_temp.c_str());
    m_temp.clear();
}
