// Replacing a file through AtomicFile: the mode (and owner) of the file
// written over, symbolic links followed, and failures that leave every
// file as it was, also when another user swaps the temporary file.
#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <QTemporaryDir>

#include "AtomicFile.h"
#include "OtherUser.h"
#include "WriteInPlace.h"

namespace {

std::string readAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string linkText(const std::string& path)
{
    char buffer[4096];
    const ssize_t n = ::readlink(path.c_str(), buffer, sizeof(buffer));
    return n < 0 ? std::string() : std::string(buffer, size_t(n));
}

// Every entry of a folder, hidden ones and links that name nothing too.
std::set<std::string> entries(const std::string& folder)
{
    std::set<std::string> names;
    if (DIR* dir = ::opendir(folder.c_str())) {
        while (const dirent* e = ::readdir(dir)) {
            const std::string name = e->d_name;
            if (name != "." && name != "..")
                names.insert(name);
        }
        ::closedir(dir);
    }
    return names;
}

struct stat lstatOf(const std::string& path)
{
    struct stat st {};
    EXPECT_EQ(::lstat(path.c_str(), &st), 0) << path;
    return st;
}

// What identifies a file and what a write could change of it; all zero
// when there is none.
std::string describe(const std::string& path, bool follow)
{
    struct stat st {};
    if ((follow ? ::stat(path.c_str(), &st) : ::lstat(path.c_str(), &st)) != 0)
        return std::string();
    return std::to_string(st.st_dev) + ":" + std::to_string(st.st_ino) + " mode " + std::to_string(st.st_mode)
        + " owner " + std::to_string(st.st_uid) + ":" + std::to_string(st.st_gid) + " device "
        + std::to_string(st.st_rdev) + " size " + std::to_string(st.st_size);
}

using otheruser::runAs;

const std::string kProbe = ATOMICFILE_PROBE;

// writeAll in system calls alone, for a forked child.
bool putBytes(const char* path, const char* bytes)
{
    const int fd = ::open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    const size_t size = std::strlen(bytes);
    const bool ok = ::write(fd, bytes, size) == ssize_t(size);
    return ::close(fd) == 0 && ok;
}

// Relative paths are taken inside folder while this lives.
class InFolder {
public:
    explicit InFolder(const std::string& folder)
        : m_saved(::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC))
    {
        EXPECT_EQ(::chdir(folder.c_str()), 0) << folder;
    }
    ~InFolder()
    {
        if (m_saved >= 0) {
            EXPECT_EQ(::fchdir(m_saved), 0);
            ::close(m_saved);
        }
    }
    InFolder(const InFolder&) = delete;
    InFolder& operator=(const InFolder&) = delete;

private:
    int m_saved;
};

std::string octal(mode_t mode)
{
    char text[16];
    std::snprintf(text, sizeof(text), "%04o", unsigned(mode));
    return text;
}

// What the file system at a name allows.
enum class Storage {
    Native, // renameat2 with its flags, hard links (ext4, tmpfs)
    NoRenameFlags, // renameat2 without flags, hard links (NFS)
    NoRenameFlagsNoLinks, // neither (FAT, exFAT, FUSE without hard links)
};

// Another program at the moment a name is taken, and the file system
// there: the test's own rename, link and open calls, armed for one name.
struct RenameHook {
    std::string target;
    std::string putBefore; // put at target just before the rename, once
    std::string putAfter; // put at target right after a name trade, once
    bool noTrade = false; // the file system cannot trade names
    Storage storage = Storage::Native;
    // Put at target, or written into the file there, right after a free
    // name is taken or claimed (renamed, linked or made); null: nothing.
    const char* putOnTake = nullptr;
    const char* writeOnTake = nullptr;
    int takeError = 0; // the error of a call that would take a free name
} g_hook;

void putOver(const std::string& target, const std::string& bytes)
{
    const std::string aside = target + ".other";
    EXPECT_TRUE(writeAll(aside, bytes));
    EXPECT_EQ(::syscall(SYS_renameat2, AT_FDCWD, aside.c_str(), AT_FDCWD, target.c_str(), 0), 0);
}

bool armedFor(const char* name)
{
    return name && !g_hook.target.empty() && g_hook.target == name;
}

void beforeRename(const char* name)
{
    if (armedFor(name) && !g_hook.putBefore.empty()) {
        putOver(g_hook.target, g_hook.putBefore);
        g_hook.putBefore.clear();
    }
}

void onTake(const char* name)
{
    if (!armedFor(name))
        return;
    const int saved = errno;
    if (const char* bytes = g_hook.putOnTake) {
        g_hook.putOnTake = nullptr;
        putOver(g_hook.target, bytes);
    }
    if (const char* bytes = g_hook.writeOnTake) {
        g_hook.writeOnTake = nullptr;
        EXPECT_TRUE(putBytes(g_hook.target.c_str(), bytes));
    }
    errno = saved;
}

int refused(int error)
{
    errno = error;
    return -1;
}

} // namespace

extern "C" int renameat2(int oldDir, const char* oldName, int newDir, const char* newName, unsigned flags)
{
    if (armedFor(newName) && (flags & RENAME_EXCHANGE) && g_hook.noTrade)
        return refused(EINVAL);
    const int saved = errno;
    beforeRename(newName);
    errno = saved;
    if (armedFor(newName) && flags && g_hook.storage != Storage::Native)
        return refused(EINVAL);
    if (armedFor(newName) && (flags & RENAME_NOREPLACE) && g_hook.takeError)
        return refused(g_hook.takeError);
    const int result = int(::syscall(SYS_renameat2, oldDir, oldName, newDir, newName, flags));
    if (result == 0 && armedFor(newName) && (flags & RENAME_EXCHANGE) && !g_hook.putAfter.empty()) {
        putOver(g_hook.target, g_hook.putAfter);
        g_hook.putAfter.clear();
    }
    if (result == 0 && (flags & RENAME_NOREPLACE))
        onTake(newName);
    return result;
}

extern "C" int rename(const char* oldName, const char* newName)
{
    beforeRename(newName);
    if (armedFor(newName) && g_hook.takeError)
        return refused(g_hook.takeError);
    return int(::syscall(SYS_renameat2, AT_FDCWD, oldName, AT_FDCWD, newName, 0));
}

extern "C" int link(const char* oldName, const char* newName)
{
    if (armedFor(newName) && g_hook.storage == Storage::NoRenameFlagsNoLinks)
        return refused(EPERM);
    if (armedFor(newName) && g_hook.takeError)
        return refused(g_hook.takeError);
    const int result = int(::syscall(SYS_linkat, AT_FDCWD, oldName, AT_FDCWD, newName, 0));
    if (result == 0)
        onTake(newName);
    return result;
}

// Every open of the process passes here; a name made only where none was
// is taken.
extern "C" int open(const char* name, int flags, ...)
{
    mode_t mode = 0;
    if ((flags & O_CREAT) || (flags & O_TMPFILE) == O_TMPFILE) {
        va_list args;
        va_start(args, flags);
        mode = mode_t(va_arg(args, int));
        va_end(args);
    }
    const int fd = int(::syscall(SYS_openat, AT_FDCWD, name, flags, mode));
    if (fd >= 0 && (flags & O_CREAT) && (flags & O_EXCL))
        onTake(name);
    return fd;
}

namespace {

const uid_t kOtherUser = 4242;
const gid_t kOtherGroup = 4343;

class AtomicFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_root = m_dir.path().toStdString();
        ASSERT_EQ(::mkdir(path("shots").c_str(), 0755), 0);
        ASSERT_EQ(::mkdir(path("photos").c_str(), 0755), 0);
        m_umask = ::umask(022);
    }
    void TearDown() override { ::umask(m_umask); }

    std::string path(const std::string& name) const { return m_root + "/" + name; }

    QTemporaryDir m_dir;
    std::string m_root;
    mode_t m_umask = 0;
};

} // namespace

TEST_F(AtomicFileTest, WrittenOverFilesKeepTheirModeAndLinksAreFollowed)
{
    const std::string before = "original picture bytes";
    const std::string after = "corrected picture";
    const struct {
        const char* name;
        // Makes the target; returns the file its content lives in.
        std::function<std::string(const std::string& target)> make;
        mode_t mode; // of the file written
        bool link;
        bool superuser = false; // only the superuser may write it
    } cases[] = {
        { "a new file", [](const std::string& t) { return t; }, 0644, false },
        { "plain file", [&](const std::string& t) { return writeAll(t, before) ? t : ""; }, 0644, false },
        { "mode 600",
            [&](const std::string& t) { return writeAll(t, before) && ::chmod(t.c_str(), 0600) == 0 ? t : ""; },
            0600, false },
        { "mode 640",
            [&](const std::string& t) { return writeAll(t, before) && ::chmod(t.c_str(), 0640) == 0 ? t : ""; },
            0640, false },
        { "read only",
            [&](const std::string& t) { return writeAll(t, before) && ::chmod(t.c_str(), 0444) == 0 ? t : ""; },
            0444, false, true },
        // Owner and group kept: so are the set-ID bits.
        { "set-user-ID and set-group-ID",
            [&](const std::string& t) { return writeAll(t, before) && ::chmod(t.c_str(), 06755) == 0 ? t : ""; },
            06755, false },
        { "link to another folder",
            [&](const std::string& t) {
                const std::string file = path("photos/p.jpg");
                const bool ok = writeAll(file, before) && ::chmod(file.c_str(), 0640) == 0
                    && ::symlink("../photos/p.jpg", t.c_str()) == 0;
                return ok ? file : "";
            },
            0640, true },
        { "chain of links",
            [&](const std::string& t) {
                const std::string file = path("photos/q.jpg");
                const bool ok = writeAll(file, before) && ::chmod(file.c_str(), 0600) == 0
                    && ::symlink(file.c_str(), path("photos/hop.jpg").c_str()) == 0
                    && ::symlink("../photos/hop.jpg", t.c_str()) == 0;
                return ok ? file : "";
            },
            0600, true },
    };

    int n = 0;
    for (const auto& c : cases) {
        const std::string target = path("shots/t" + std::to_string(n++) + ".jpg");
        if (c.superuser && ::geteuid() != 0)
            continue;
        const std::string file = c.make(target);
        ASSERT_FALSE(file.empty()) << c.name;
        const bool existed = ::access(file.c_str(), F_OK) == 0;
        const std::set<std::string> shots = entries(path("shots")), photos = entries(path("photos"));
        const std::string linkBefore = c.link ? linkText(target) : std::string();
        const ino_t linkInode = c.link ? lstatOf(target).st_ino : 0;

        // A write that is not committed changes nothing.
        {
            AtomicFile write(target);
            ASSERT_TRUE(write.open()) << c.name;
            EXPECT_EQ(write.replacedPath(), file) << c.name;
            ASSERT_TRUE(writeAll(write.temporaryPath(), "partial")) << c.name;
        }
        EXPECT_EQ(entries(path("shots")), shots) << c.name;
        EXPECT_EQ(entries(path("photos")), photos) << c.name;
        if (existed) {
            EXPECT_EQ(readAll(file), before) << c.name;
            EXPECT_EQ(lstatOf(file).st_mode & 07777, c.mode) << c.name;
        }

        AtomicFile write(target);
        ASSERT_TRUE(write.open()) << c.name;
        // Before any content goes in, the temporary file is no more open
        // than the file it replaces (its owner may write, no set-ID bits).
        const struct stat temp = lstatOf(write.temporaryPath());
        EXPECT_EQ(temp.st_mode & 07777, (c.mode & 0777) | 0600) << c.name;
        ASSERT_TRUE(writeAll(write.temporaryPath(), after)) << c.name;
        ASSERT_TRUE(write.commit()) << c.name;

        EXPECT_EQ(readAll(file), after) << c.name;
        const struct stat written = lstatOf(file);
        EXPECT_TRUE(S_ISREG(written.st_mode)) << c.name;
        EXPECT_EQ(written.st_mode & 07777, c.mode) << c.name;
        if (c.link) {
            const struct stat link = lstatOf(target);
            EXPECT_TRUE(S_ISLNK(link.st_mode)) << c.name;
            EXPECT_EQ(link.st_ino, linkInode) << c.name;
            EXPECT_EQ(linkText(target), linkBefore) << c.name;
        }
        std::set<std::string> expected = shots;
        expected.insert(target.substr(target.find_last_of('/') + 1));
        EXPECT_EQ(entries(path("shots")), expected) << c.name << ": no temporary file stays";
        EXPECT_EQ(entries(path("photos")), photos) << c.name;
    }
}

TEST_F(AtomicFileTest, TargetsThatCannotBeWrittenFailAndLoseNothing)
{
    // Paths even the superuser cannot write: below a regular file, or a
    // link that names nothing; and targets that are not regular files,
    // which are never replaced by one.
    const std::string blocker = path("blocker");
    const std::string blockerBytes = "a regular file, not a folder";
    ASSERT_TRUE(writeAll(blocker, blockerBytes));
    ASSERT_EQ(::symlink("../photos/gone.jpg", path("shots/dangling.jpg").c_str()), 0);
    ASSERT_EQ(::symlink("../blocker/p.jpg", path("shots/under-a-file.jpg").c_str()), 0);
    ASSERT_EQ(::symlink("loop-b.jpg", path("shots/loop-a.jpg").c_str()), 0);
    ASSERT_EQ(::symlink("loop-a.jpg", path("shots/loop-b.jpg").c_str()), 0);
    ASSERT_EQ(::mkfifo(path("shots/pipe.jpg").c_str(), 0644), 0);
    ASSERT_EQ(::mkdir(path("shots/folder.jpg").c_str(), 0755), 0);
    ASSERT_EQ(::symlink("../photos", path("shots/to-folder.jpg").c_str()), 0);
    const char* notRegular = "not a regular file";
    struct Case {
        const char* name;
        std::string target;
        const char* reason; // any when null
        uid_t user = 0; // the writer, when not the test's process
    };
    std::vector<Case> cases = {
        { "dangling link", path("shots/dangling.jpg"), nullptr },
        { "link below a file", path("shots/under-a-file.jpg"), nullptr },
        { "loop of links", path("shots/loop-a.jpg"), nullptr },
        { "below a file", path("blocker/p.jpg"), nullptr },
        { "missing folder", path("missing/p.jpg"), nullptr },
        { "pipe", path("shots/pipe.jpg"), notRegular },
        { "folder", path("shots/folder.jpg"), notRegular },
        { "link to a folder", path("shots/to-folder.jpg"), notRegular },
        // Made in the current folder if taken as a name.
        { "empty path", std::string(), nullptr },
    };
    // A device node of the test's own, never a system one: a faulty write
    // would replace it.
    if (::geteuid() == 0) {
        ASSERT_EQ(::mknod(path("device").c_str(), S_IFCHR | 0644, makedev(1, 3)), 0);
        ASSERT_EQ(::symlink("../device", path("shots/to-device.jpg").c_str()), 0);
        cases.push_back({ "link to a device", path("shots/to-device.jpg"), notRegular });
    }
    // A read-only file of the writer's own, in a folder they may write: kept
    // as a plain open for writing would keep it. The superuser may write it,
    // so there another user is the writer.
    const uid_t writer = ::geteuid() == 0 ? kOtherUser : 0;
    const std::string mine = path("mine/ro.jpg");
    ASSERT_EQ(::mkdir(path("mine").c_str(), 0755), 0);
    ASSERT_TRUE(writeAll(mine, "my picture"));
    ASSERT_EQ(::chmod(mine.c_str(), 0444), 0);
    if (writer) {
        ASSERT_EQ(::chmod(m_root.c_str(), 0755), 0);
        ASSERT_EQ(::chown(path("mine").c_str(), writer, kOtherGroup), 0);
        ASSERT_EQ(::chown(mine.c_str(), writer, kOtherGroup), 0);
    }
    cases.push_back({ "read-only file of the writer's own", mine, "the file is read-only", writer });
    if (writer) {
        // Another's file that nobody may write is read-only too.
        const std::string theirs = path("mine/theirs.jpg");
        ASSERT_TRUE(writeAll(theirs, "their picture"));
        ASSERT_EQ(::chmod(theirs.c_str(), 0444), 0);
        cases.push_back({ "another user's read-only file", theirs, "the file is read-only", writer });
        // A folder the writer may not search, reached directly or by a link.
        ASSERT_EQ(::mkdir(path("closed").c_str(), 0700), 0);
        ASSERT_TRUE(writeAll(path("closed/p.jpg"), "a closed picture"));
        ASSERT_EQ(::symlink("../closed/p.jpg", path("mine/to-closed.jpg").c_str()), 0);
        const char* closed = "no permission to reach the file's folder";
        cases.push_back({ "file in a folder the writer may not search", path("closed/p.jpg"), closed, writer });
        cases.push_back({ "link into a folder the writer may not search", path("mine/to-closed.jpg"), closed, writer });
    }

    InFolder inShots(path("shots"));
    const std::set<std::string> root = entries(m_root), shots = entries(path("shots")),
                                photos = entries(path("photos"));
    const std::set<std::string> mineEntries = entries(path("mine"));
    for (const Case& c : cases) {
        const std::string link = linkText(c.target);
        const std::string itself = describe(c.target, false), named = describe(c.target, true);
        if (c.user) {
            const std::optional<std::string> said
                = otheruser::answerAs(c.user, kOtherGroup, { kProbe, "open", c.target, path("mine") });
            EXPECT_EQ(said.value_or("no answer"), c.reason) << c.name;
        } else {
            AtomicFile write(c.target);
            EXPECT_FALSE(write.open()) << c.name;
            if (c.reason)
                EXPECT_EQ(write.error(), c.reason) << c.name;
            else
                EXPECT_FALSE(write.error().empty()) << c.name;
            EXPECT_EQ(entries(m_root), root) << c.name << ": nothing made";
            EXPECT_EQ(entries(path("shots")), shots) << c.name << ": nothing made";
            EXPECT_EQ(entries(path("photos")), photos) << c.name << ": nothing made";
            EXPECT_EQ(entries(path("mine")), mineEntries) << c.name << ": nothing made";
            EXPECT_FALSE(write.commit()) << c.name;
        }
        EXPECT_EQ(linkText(c.target), link) << c.name;
        EXPECT_EQ(describe(c.target, false), itself) << c.name;
        EXPECT_EQ(describe(c.target, true), named) << c.name;
        EXPECT_EQ(readAll(blocker), blockerBytes) << c.name;
        EXPECT_EQ(entries(m_root), root) << c.name;
        EXPECT_EQ(entries(path("shots")), shots) << c.name;
        EXPECT_EQ(entries(path("photos")), photos) << c.name;
        EXPECT_EQ(entries(path("mine")), mineEntries) << c.name;
        EXPECT_EQ(readAll(mine), "my picture") << c.name;
    }
}

// A folder closed to the writer between open() and commit(): the file
// stays as it was, and the reason names the folder, not the file.
TEST_F(AtomicFileTest, AFolderClosedBeforeCommitKeepsTheFile)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "only the superuser writes as another user";
    ASSERT_EQ(::chmod(m_root.c_str(), 0755), 0);
    const std::string folder = path("mine"), file = folder + "/p.jpg";
    ASSERT_EQ(::mkdir(folder.c_str(), 0755), 0);
    ASSERT_TRUE(writeAll(file, "my picture"));
    ASSERT_EQ(::chown(folder.c_str(), kOtherUser, kOtherGroup), 0);
    ASSERT_EQ(::chown(file.c_str(), kOtherUser, kOtherGroup), 0);
    const std::optional<std::string> said = otheruser::answerAs(kOtherUser, kOtherGroup, { kProbe, "close", file, folder });
    EXPECT_EQ(said.value_or("no answer"), "no permission to write in the file's folder");
    EXPECT_EQ(readAll(file), "my picture");
}

TEST_F(AtomicFileTest, OwnerAndGroupAreKeptWhereTheProcessMaySetThem)
{
    const std::string file = path("photos/theirs.jpg");
    ASSERT_TRUE(writeAll(file, "their picture"));
    ASSERT_EQ(::chmod(file.c_str(), 0640), 0);
    if (::chown(file.c_str(), 4242, 4343) != 0)
        GTEST_SKIP() << "only the superuser gives a file away";
    ASSERT_EQ(::symlink(file.c_str(), path("shots/theirs.jpg").c_str()), 0);

    AtomicFile write(path("shots/theirs.jpg"));
    ASSERT_TRUE(write.open());
    const struct stat temp = lstatOf(write.temporaryPath());
    EXPECT_EQ(temp.st_uid, 4242u);
    EXPECT_EQ(temp.st_gid, 4343u);
    ASSERT_TRUE(writeAll(write.temporaryPath(), "corrected"));
    ASSERT_TRUE(write.commit());
    const struct stat written = lstatOf(file);
    EXPECT_EQ(written.st_uid, 4242u);
    EXPECT_EQ(written.st_gid, 4343u);
    EXPECT_EQ(written.st_mode & 07777, 0640u);
    EXPECT_EQ(readAll(file), "corrected");
}

TEST_F(AtomicFileTest, SetIdBitsStayOnlyWithTheOwnerOrGroupKept)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "only the superuser writes as another user";
    // A folder every user may write, holding set-ID files that the writer
    // may write.
    ASSERT_EQ(::chmod(m_root.c_str(), 0755), 0);
    const std::string folder = path("shared");
    ASSERT_EQ(::mkdir(folder.c_str(), 0777), 0);
    ASSERT_EQ(::chmod(folder.c_str(), 0777), 0);
    const struct {
        const char* name;
        uid_t user; // the writer
        gid_t group;
        mode_t given; // of the file written over
        mode_t mode; // of the file written
        uid_t owner = 0; // of the file written over
    } cases[] = {
        { "owner and group kept", 0, 0, 06755, 06755 },
        { "another user in the file's group", kOtherUser, kOtherGroup, 06775, 02775 },
        { "another user and group", kOtherUser, kOtherUser, 06757, 0757 },
        { "the writer's own file", kOtherUser, kOtherGroup, 06755, 06755, kOtherUser },
    };
    int n = 0;
    for (const auto& c : cases) {
        const std::string target = folder + "/t" + std::to_string(n++) + ".jpg";
        ASSERT_TRUE(writeAll(target, "the program"));
        ASSERT_EQ(::chown(target.c_str(), c.owner, kOtherGroup), 0);
        ASSERT_EQ(::chmod(target.c_str(), c.given), 0);
        const std::set<std::string> shared = entries(folder);

        ASSERT_EQ(otheruser::answerAs(c.user, c.group, { kProbe, "write", target, "their picture" }), "yes") << c.name;
        const struct stat written = lstatOf(target);
        EXPECT_EQ(readAll(target), "their picture") << c.name;
        EXPECT_EQ(octal(written.st_mode & 07777), octal(c.mode)) << c.name;
        EXPECT_EQ(written.st_uid, c.user) << c.name;
        EXPECT_EQ(written.st_gid, c.user == 0 ? kOtherGroup : c.group) << c.name;
        EXPECT_EQ(entries(folder), shared) << c.name;
    }
}

TEST_F(AtomicFileTest, TemporaryFilesSwappedBeforeCommitAreLeftAlone)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "only the superuser acts as another user";
    // A folder another user may write: they can put anything at the
    // temporary file's name.
    ASSERT_EQ(::chmod(m_root.c_str(), 0755), 0);
    const std::string folder = path("shared");
    ASSERT_EQ(::mkdir(folder.c_str(), 0777), 0);
    ASSERT_EQ(::chmod(folder.c_str(), 0777), 0);
    const std::string target = folder + "/photo.jpg";
    const std::string ours = folder + "/ours.jpg";
    ASSERT_TRUE(writeAll(target, "the photograph"));
    ASSERT_EQ(::chmod(target.c_str(), 0640), 0);
    ASSERT_TRUE(writeAll(ours, "another file of ours"));
    ASSERT_EQ(::chmod(ours.c_str(), 0666), 0);

    const auto asOther = [](std::function<bool(const std::string&)> swap) {
        return [swap](const std::string& temp) {
            return runAs(kOtherUser, kOtherUser, [&] { return ::unlink(temp.c_str()) == 0 && swap(temp); });
        };
    };
    const struct {
        const char* name;
        std::function<bool(const std::string& temp)> swap;
        bool replacedAllowed;
        bool commits;
        uid_t owner = 0; // of the photograph
    } cases[] = {
        { "another user's pipe", asOther([](const std::string& t) { return ::mkfifo(t.c_str(), 0644) == 0; }), false,
            false },
        { "another user's pipe, replacing allowed",
            asOther([](const std::string& t) { return ::mkfifo(t.c_str(), 0644) == 0; }), true, false },
        { "another user's file", asOther([](const std::string& t) { return putBytes(t.c_str(), "their bytes"); }),
            false, false },
        { "another user's file, replacing allowed",
            asOther([](const std::string& t) { return putBytes(t.c_str(), "their bytes"); }), true, false },
        // Its owner may replace the photograph, not the file written.
        { "the photograph's owner's file",
            asOther([](const std::string& t) { return putBytes(t.c_str(), "their bytes"); }), false, false,
            kOtherUser },
        { "a second link to a file of ours, replacing allowed",
            asOther([&](const std::string& t) { return ::link(ours.c_str(), t.c_str()) == 0; }), true, false },
        // Followed, it would give that file the photograph's mode and owner.
        { "a symbolic link to a file of ours, replacing allowed",
            asOther([&](const std::string& t) { return ::symlink(ours.c_str(), t.c_str()) == 0; }), true, false,
            kOtherUser },
        // As a metadata library does: a copy renamed over the file.
        { "made anew by the writer, replacing allowed",
            [](const std::string& t) {
                return writeAll(t + ".copy", "the corrected photograph")
                    && std::rename((t + ".copy").c_str(), t.c_str()) == 0;
            },
            true, true },
    };
    for (const auto& c : cases) {
        ASSERT_EQ(::chown(target.c_str(), c.owner, c.owner), 0) << c.name;
        const std::set<std::string> shared = entries(folder);
        const std::string photo = describe(target, false), other = describe(ours, false);
        const std::string before = readAll(target);
        AtomicFile write(target);
        ASSERT_TRUE(write.open()) << c.name;
        const std::string temp = write.temporaryPath();
        ASSERT_TRUE(writeAll(temp, "the corrected photograph")) << c.name;
        ASSERT_TRUE(c.swap(temp)) << c.name;
        if (c.replacedAllowed)
            write.allowReplacedTemporary();
        const std::string swapped = describe(temp, false);

        EXPECT_EQ(write.commit(), c.commits) << c.name;
        if (c.commits) {
            EXPECT_EQ(readAll(target), "the corrected photograph") << c.name;
            EXPECT_EQ(lstatOf(target).st_mode & 07777, 0640u) << c.name;
            EXPECT_EQ(entries(folder), shared) << c.name;
        } else {
            EXPECT_EQ(write.error(), "the temporary file was replaced") << c.name;
            EXPECT_EQ(readAll(target), before) << c.name;
            EXPECT_EQ(describe(target, false), photo) << c.name;
            EXPECT_EQ(describe(temp, false), swapped) << c.name << ": what was put there stays as it was";
            std::set<std::string> expected = shared;
            expected.insert(temp.substr(temp.find_last_of('/') + 1));
            EXPECT_EQ(entries(folder), expected) << c.name;
        }
        EXPECT_EQ(describe(ours, false), other) << c.name;
        EXPECT_EQ(readAll(ours), "another file of ours") << c.name;
        ::unlink(temp.c_str());
    }
}

// What another program does while the name is taken: a file put at a free
// name stays, a refusal holds where names cannot be traded, and the check
// reads the bytes written, whatever the name holds by then.
TEST_F(AtomicFileTest, TheNameGoesOnlyToTheFileTheCheckSaw)
{
    const std::string target = path("photos/coffee.jpg");
    struct Seen {
        std::string replaced;
        std::string written;
    };
    const struct {
        const char* name;
        const char* before; // the file at the name at open(); null: none
        RenameHook hook;
        bool checked;
        const char* refusal; // of the check
        bool commits;
        const char* after; // the file at the name after commit()
        const char* seenReplaced;
    } cases[] = {
        { "a file put at a free name", nullptr, { target, "theirs", "", false }, false, "", false, "theirs", "" },
        { "a file put at a free name, checked", nullptr, { target, "theirs", "", false }, true, "", false, "theirs",
            "" },
        { "a free name", nullptr, {}, true, "", true, "new", "" },
        { "names cannot be traded, refused", "old", { target, "", "", true }, true, "changed", false, "old", "old" },
        { "names cannot be traded, passed", "old", { target, "", "", true }, true, "", true, "new", "old" },
        { "a file put at the name right after the trade", "old", { target, "", "theirs", false }, true, "", true,
            "theirs", "old" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ::unlink(target.c_str());
        if (c.before) {
            ASSERT_TRUE(writeAll(target, c.before));
        }
        AtomicFile write(target);
        ASSERT_TRUE(write.open());
        ASSERT_TRUE(writeAll(write.temporaryPath(), "new"));
        Seen seen;
        const std::string refusal = c.refusal;
        g_hook = c.hook;
        const bool committed = c.checked ? write.commit([&](const std::string& replaced, const std::string& written) {
            seen.replaced = replaced.empty() ? std::string() : readAll(replaced);
            seen.written = readAll(written);
            return refusal;
        })
                                         : write.commit();
        g_hook = RenameHook();
        EXPECT_EQ(committed, c.commits) << write.error();
        EXPECT_EQ(readAll(target), c.after);
        if (c.checked) {
            EXPECT_EQ(seen.replaced, c.seenReplaced);
            EXPECT_EQ(seen.written, "new");
        }
        if (!c.commits && !refusal.empty()) {
            EXPECT_EQ(write.error(), refusal);
        }
        EXPECT_EQ(entries(path("photos")), std::set<std::string> { "coffee.jpg" }) << "nothing else is left";
    }
}

// A free name taken on each kind of file system: with a rename that never
// replaces, with hard links alone, or with neither, where the name is
// claimed with an empty file first. A file another program put there
// before the name is taken stays; one put there later stays where the
// file system lets the name be checked until the rename.
TEST_F(AtomicFileTest, AFreeNameIsTakenOnEveryFileSystemWithoutLosingAnotherFile)
{
    const std::string target = path("photos/coffee.jpg");
    const char* const taken = "another file was put at its name while it was written; that file is kept";
    const struct {
        const char* name;
        Storage storage;
    } systems[] = {
        { "ext4", Storage::Native },
        { "NFS-like", Storage::NoRenameFlags },
        { "exFAT-like", Storage::NoRenameFlagsNoLinks },
    };
    const struct {
        const char* name;
        const char* putBefore; // put at the name just before it is taken; null: nothing
        const char* putOnTake; // put at the name right after it is taken or claimed
        const char* writeOnTake; // written into the file at the name then
        int takeError; // of the call that takes the name
        bool commits[3]; // on each file system, in that order
        const char* after; // what the name holds after commit(); null: nothing
        const char* error; // when not committed
    } rows[] = {
        { "a free name is written", nullptr, nullptr, nullptr, 0, { true, true, true }, "new", "" },
        { "a file put there before the take is kept", "theirs", nullptr, nullptr, 0, { false, false, false },
            "theirs", taken },
        { "a file put at the name later is kept", nullptr, "theirs", nullptr, 0, { true, true, false }, "theirs",
            taken },
        { "an empty file put at the name later is kept", nullptr, "", nullptr, 0, { true, true, false }, "",
            taken },
        { "a file written at the name later is kept", nullptr, nullptr, "theirs", 0, { true, true, false },
            "theirs", taken },
        { "the take fails with the file system's reason", nullptr, nullptr, nullptr, EIO, { false, false, false },
            nullptr, "Input/output error" },
    };
    for (size_t k = 0; k < std::size(systems); ++k) {
        for (const auto& row : rows) {
            SCOPED_TRACE(std::string(systems[k].name) + ": " + row.name);
            ::unlink(target.c_str());
            AtomicFile write(target);
            ASSERT_TRUE(write.open());
            ASSERT_TRUE(writeAll(write.temporaryPath(), "new"));
            g_hook = RenameHook();
            g_hook.target = target;
            g_hook.storage = systems[k].storage;
            g_hook.putBefore = row.putBefore ? row.putBefore : "";
            g_hook.putOnTake = row.putOnTake;
            g_hook.writeOnTake = row.writeOnTake;
            g_hook.takeError = row.takeError;
            const bool committed = write.commit();
            g_hook = RenameHook();
            EXPECT_EQ(committed, row.commits[k]) << write.error();
            if (!committed) {
                EXPECT_EQ(write.error(), row.error);
            }
            if (row.after) {
                EXPECT_EQ(readAll(target), row.after);
                EXPECT_EQ(entries(path("photos")), std::set<std::string> { "coffee.jpg" }) << "nothing else is left";
            } else {
                EXPECT_EQ(entries(path("photos")), std::set<std::string>()) << "nothing is left";
            }
        }
    }
}
