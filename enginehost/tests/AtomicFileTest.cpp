// Replacing a file through AtomicFile: the mode (and owner) of the file
// written over, symbolic links followed, and failures that leave every
// file as it was.
#include <gtest/gtest.h>

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <iterator>
#include <set>
#include <string>

#include <QTemporaryDir>

#include "AtomicFile.h"

namespace {

std::string readAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool writeAll(const std::string& path, const std::string& bytes)
{
    // As the image writers open it: truncated in place.
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        return false;
    const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    return std::fclose(f) == 0 && ok;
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
            0444, false },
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
        // than the file it replaces (its owner may write).
        const struct stat temp = lstatOf(write.temporaryPath());
        EXPECT_EQ(temp.st_mode & 07777, c.mode | 0600) << c.name;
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
    // link that names nothing.
    const std::string blocker = path("blocker");
    const std::string blockerBytes = "a regular file, not a folder";
    ASSERT_TRUE(writeAll(blocker, blockerBytes));
    ASSERT_EQ(::symlink("../photos/gone.jpg", path("shots/dangling.jpg").c_str()), 0);
    ASSERT_EQ(::symlink("../blocker/p.jpg", path("shots/under-a-file.jpg").c_str()), 0);
    ASSERT_EQ(::symlink("loop-b.jpg", path("shots/loop-a.jpg").c_str()), 0);
    ASSERT_EQ(::symlink("loop-a.jpg", path("shots/loop-b.jpg").c_str()), 0);
    const char* cases[] = { "shots/dangling.jpg", "shots/under-a-file.jpg", "shots/loop-a.jpg", "blocker/p.jpg",
        "missing/p.jpg" };

    const std::set<std::string> root = entries(m_root), shots = entries(path("shots")),
                                photos = entries(path("photos"));
    for (const char* name : cases) {
        const std::string target = path(name);
        const std::string link = linkText(target);
        AtomicFile write(target);
        EXPECT_FALSE(write.open()) << name;
        EXPECT_FALSE(write.commit()) << name;
        EXPECT_EQ(linkText(target), link) << name;
        EXPECT_EQ(readAll(blocker), blockerBytes) << name;
        EXPECT_EQ(entries(m_root), root) << name;
        EXPECT_EQ(entries(path("shots")), shots) << name;
        EXPECT_EQ(entries(path("photos")), photos) << name;
    }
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
