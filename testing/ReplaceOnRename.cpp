// Another program at work while a file is written: the first rename or
// name trade onto the file named by LUMVANE_REPLACE_TARGET first puts a
// copy of LUMVANE_REPLACE_WITH there (copied beside it and renamed over
// it, as sync tools write), then goes on as asked. With
// LUMVANE_REPLACE_BEFORE_OPEN set, the copy comes earlier: at the first
// lstat() of the name, the look a writer takes before it opens its output,
// so a name that was free when it was chosen holds a file by then. Names
// in the folder LUMVANE_NO_HARD_LINKS are on a file system like FAT or
// exFAT: renameat2 with flags gives EINVAL, link and linkat give EPERM.
// Linked into a test, or preloaded into a program, before the C library.

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using RenameAt2 = int (*)(int, const char*, int, const char*, unsigned);
using Rename = int (*)(const char*, const char*);
using Link = int (*)(const char*, const char*);
using LinkAt = int (*)(int, const char*, int, const char*, int);
using Lstat = int (*)(const char*, struct stat*);

bool copyFile(const char* from, const std::string& to)
{
    const int in = ::open(from, O_RDONLY | O_CLOEXEC);
    if (in < 0)
        return false;
    const int out = ::open(to.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    bool ok = out >= 0;
    char buffer[65536];
    ssize_t got = 0;
    while (ok && (got = ::read(in, buffer, sizeof(buffer))) > 0)
        ok = ::write(out, buffer, size_t(got)) == got;
    ::close(in);
    if (out >= 0)
        ok = ::close(out) == 0 && ok && got == 0;
    return ok;
}

// Once per armed target: the variable is cleared when it has fired. A
// look fires only where the copy comes before the output is opened, a
// rename only where it does not.
void replaceIfArmed(const char* name, bool look = false)
{
    const char* target = std::getenv("LUMVANE_REPLACE_TARGET");
    const char* with = std::getenv("LUMVANE_REPLACE_WITH");
    if (!target || !with || !name || std::strcmp(target, name) != 0
        || look != (std::getenv("LUMVANE_REPLACE_BEFORE_OPEN") != nullptr))
        return;
    const std::string aside = std::string(target) + ".replacing";
    static const Rename realRename = reinterpret_cast<Rename>(dlsym(RTLD_NEXT, "rename"));
    const int saved = errno;
    if (copyFile(with, aside) && realRename)
        realRename(aside.c_str(), target);
    ::unsetenv("LUMVANE_REPLACE_TARGET");
    errno = saved;
}

// Whether name is in the folder without hard links.
bool withoutHardLinks(const char* name)
{
    const char* folder = std::getenv("LUMVANE_NO_HARD_LINKS");
    const char* slash = name ? std::strrchr(name, '/') : nullptr;
    return folder && *folder && slash && std::string(name, size_t(slash - name)) == folder;
}

int refused(int error)
{
    errno = error;
    return -1;
}

} // namespace

extern "C" {

int renameat2(int oldDir, const char* oldName, int newDir, const char* newName, unsigned flags)
{
    replaceIfArmed(newName);
    if (flags && withoutHardLinks(newName))
        return refused(EINVAL);
    static const RenameAt2 real = reinterpret_cast<RenameAt2>(dlsym(RTLD_NEXT, "renameat2"));
    if (!real)
        return refused(ENOSYS);
    return real(oldDir, oldName, newDir, newName, flags);
}

int rename(const char* oldName, const char* newName)
{
    replaceIfArmed(newName);
    static const Rename real = reinterpret_cast<Rename>(dlsym(RTLD_NEXT, "rename"));
    if (!real)
        return refused(ENOSYS);
    return real(oldName, newName);
}

int link(const char* oldName, const char* newName)
{
    if (withoutHardLinks(newName))
        return refused(EPERM);
    static const Link real = reinterpret_cast<Link>(dlsym(RTLD_NEXT, "link"));
    if (!real)
        return refused(ENOSYS);
    return real(oldName, newName);
}

int linkat(int oldDir, const char* oldName, int newDir, const char* newName, int flags)
{
    if (withoutHardLinks(newName))
        return refused(EPERM);
    static const LinkAt real = reinterpret_cast<LinkAt>(dlsym(RTLD_NEXT, "linkat"));
    if (!real)
        return refused(ENOSYS);
    return real(oldDir, oldName, newDir, newName, flags);
}

int lstat(const char* name, struct stat* st)
{
    replaceIfArmed(name, true);
    static const Lstat real = reinterpret_cast<Lstat>(dlsym(RTLD_NEXT, "lstat"));
    if (!real)
        return refused(ENOSYS);
    return real(name, st);
}

} // extern "C"
