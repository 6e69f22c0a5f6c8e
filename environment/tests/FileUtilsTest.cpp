/*
 * Runs the FileUtils functions on real files and checks what they leave on disk as well as what
 * they return. The fixture gives each test a new temporary folder; path() turns relative names
 * into absolute ones there, write() prepares contents and read() fetches them for comparison. Many
 * tests work in stages, a later step relying on files that an earlier one left, so the order of
 * statements matters. The last test compares contents through digests and uses a watched pipe to
 * show that a name was refused without being opened.
 */
#include "FileUtils.h"

#include "QtPrinters.h"
#include "TestHome.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cerrno>
#include <cstring>

#include <gtest/gtest.h>

#include "WatchedPipes.h"

namespace {

class FileUtilsTest : public ::testing::Test {
protected:
    // A fatal failure in SetUp makes GoogleTest skip the test body. Without it an invalid folder
    // would have an empty path, and path("a") would become "/a", at the root of the file system.
    void SetUp() override { ASSERT_TRUE(m_dir.isValid()); }

    QString path(const QString& relative) const { return m_dir.path() + QLatin1Char('/') + relative; }

    // Creates missing parent folders and replaces old contents. ASSERT_TRUE leaves only this
    // helper, so a test goes on after a failed write, though it is marked as failed. The file is
    // closed on return, so the bytes can be read at once.
    void write(const QString& relative, const QByteArray& bytes)
    {
        QDir().mkpath(QFileInfo(path(relative)).absolutePath());
        QFile file(path(relative));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
    }

    // A file that cannot be opened gives "<missing>", so an absent file is told apart from an
    // empty one.
    QByteArray read(const QString& relative) const
    {
        QFile file(path(relative));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }

    // s/d holds x and sub/y.
    void makeSourceTree()
    {
        write(QStringLiteral("s/d/x"), "x1");
        write(QStringLiteral("s/d/sub/y"), "y1");
    }

    // The XXXXXX is replaced by random characters. The folder lies under the private test root and
    // is removed with the fixture object.
    QTemporaryDir m_dir { TestHome::root() + QStringLiteral("/XXXXXX") };
};

TEST_F(FileUtilsTest, MkdirForFile)
{
    EXPECT_FALSE(FileUtils::mkdirForFile(QString()));
    EXPECT_TRUE(FileUtils::mkdirForFile(path(QStringLiteral("a/b/c.txt"))));
    EXPECT_TRUE(QFileInfo(path(QStringLiteral("a/b"))).isDir());
    // Only the parent folder is made, not the file itself.
    EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("a/b/c.txt"))));
    EXPECT_TRUE(FileUtils::mkdirForFile(path(QStringLiteral("a/b/c.txt")))) << "already there";

    // A regular file stands where a folder would have to be made.
    write(QStringLiteral("blocker"), "file");
    EXPECT_FALSE(FileUtils::mkdirForFile(path(QStringLiteral("blocker/inside/f.txt"))));
}

TEST_F(FileUtilsTest, RenamesReplaceTheTarget)
{
    write(QStringLiteral("from"), "new");
    // The target must exist beforehand: a plain QFile::rename refuses to replace a file, and that
    // is the difference tested here.
    write(QStringLiteral("to"), "old");
    EXPECT_TRUE(FileUtils::forceRename(path(QStringLiteral("from")), path(QStringLiteral("to"))));
    EXPECT_EQ(read(QStringLiteral("to")), QByteArray("new"));
    EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("from"))));

    EXPECT_FALSE(FileUtils::forceRename(path(QStringLiteral("to")), path(QStringLiteral("missing/dir/to"))))
        << "forceRename needs the target folder";

    // Unlike forceRename, this call makes new/dir by itself. The source is still there because the
    // failed rename above left it in place.
    EXPECT_TRUE(FileUtils::forcedMoveFile(path(QStringLiteral("to")), path(QStringLiteral("new/dir/moved"))));
    EXPECT_EQ(read(QStringLiteral("new/dir/moved")), QByteArray("new"));
    // The target folder exists by now, so the missing source alone causes the failure.
    EXPECT_FALSE(FileUtils::forcedMoveFile(path(QStringLiteral("gone")), path(QStringLiteral("new/dir/x"))));
}

TEST_F(FileUtilsTest, CopyDirWithAndWithoutOverwrite)
{
    makeSourceTree();
    const QString source = path(QStringLiteral("s/d"));
    const QString target = path(QStringLiteral("t"));
    // The source folder keeps its own name below the target: s/d copied to t becomes t/d, so x
    // lands in t/d/x.
    EXPECT_TRUE(FileUtils::copyDir(source, target, false));
    EXPECT_EQ(read(QStringLiteral("t/d/x")), QByteArray("x1"));
    EXPECT_EQ(read(QStringLiteral("t/d/sub/y")), QByteArray("y1"));

    // Both sources change, so a copied file can be told from one left over from the first run.
    write(QStringLiteral("s/d/x"), "x2");
    write(QStringLiteral("s/d/sub/y"), "y2");
    EXPECT_FALSE(FileUtils::copyDir(source, target, false)) << "t/d/x exists";
    EXPECT_EQ(read(QStringLiteral("t/d/x")), QByteArray("x1"));

    EXPECT_TRUE(FileUtils::copyDir(source, target, true));
    EXPECT_EQ(read(QStringLiteral("t/d/x")), QByteArray("x2"));
    EXPECT_EQ(read(QStringLiteral("t/d/sub/y")), QByteArray("y2"));

    EXPECT_FALSE(FileUtils::copyDir(path(QStringLiteral("s/d/x")), target, true)) << "not a folder";
}

TEST_F(FileUtilsTest, CopyDirSkipsHiddenEntries)
{
    makeSourceTree();
    write(QStringLiteral("s/d/.hidden"), "h");
    // Leaving out an entry whose name starts with a dot does not count as a failure.
    EXPECT_TRUE(FileUtils::copyDir(path(QStringLiteral("s/d")), path(QStringLiteral("t")), false));
    EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("t/d/.hidden"))));
}

TEST_F(FileUtilsTest, CpOfAFolderOrAFile)
{
    makeSourceTree();
    EXPECT_TRUE(FileUtils::cp(path(QStringLiteral("s/d")), path(QStringLiteral("t"))));
    EXPECT_EQ(read(QStringLiteral("t/d/x")), QByteArray("x1"));
    EXPECT_EQ(read(QStringLiteral("t/d/sub/y")), QByteArray("y1"));
    EXPECT_FALSE(FileUtils::cp(path(QStringLiteral("s/d")), path(QStringLiteral("t")))) << "never overwrites";

    write(QStringLiteral("s/f.txt"), "f");
    // For a file too the target names a folder, made when missing: s/f.txt copied to t/new becomes
    // t/new/f.txt.
    EXPECT_TRUE(FileUtils::cp(path(QStringLiteral("s/f.txt")), path(QStringLiteral("t/new"))));
    EXPECT_EQ(read(QStringLiteral("t/new/f.txt")), QByteArray("f"));
    // With new source contents, an overwrite would show up as "changed" in the copy.
    write(QStringLiteral("s/f.txt"), "changed");
    EXPECT_FALSE(FileUtils::cp(path(QStringLiteral("s/f.txt")), path(QStringLiteral("t/new"))));
    EXPECT_EQ(read(QStringLiteral("t/new/f.txt")), QByteArray("f"));

    EXPECT_FALSE(FileUtils::cp(path(QStringLiteral("nothing")), path(QStringLiteral("t"))));
}

TEST_F(FileUtilsTest, RelativePath)
{
    EXPECT_EQ(FileUtils::relativePath(QStringLiteral("/a"), QStringLiteral("/a/b/c.txt")), QStringLiteral("b/c.txt"));
    // From /a/b the way goes up one level to /a and then down to x.
    EXPECT_EQ(FileUtils::relativePath(QStringLiteral("/a/b"), QStringLiteral("/a/x")), QStringLiteral("../x"));
}

TEST_F(FileUtilsTest, DirectoryContains)
{
    QDir().mkpath(path(QStringLiteral("a/b")));
    // The name starts with the text "a/b", so a comparison of plain string prefixes would wrongly
    // place it inside a/b.
    QDir().mkpath(path(QStringLiteral("a/bc")));
    write(QStringLiteral("a/file"), "");
    ASSERT_TRUE(QFile::link(path(QStringLiteral("a/b")), path(QStringLiteral("link"))));
    struct Case {
        const char* folder;
        const char* path;
        bool expected;
    };
    // A folder contains itself, but a file or a missing path is not contained. Paths are resolved
    // first: a/b/../bc counts as a/bc, and link counts as a/b, both inside a.
    const Case cases[] = {
        { "a", "a", true },
        { "a", "a/b", true },
        { "a", "a/file", false },
        { "a/b", "a/bc", false },
        { "a/b", "a", false },
        { "a", "a/b/../bc", true },
        { "a", "link", true },
        { "a", "missing", false },
    };
    for (const Case& c : cases)
        EXPECT_EQ(FileUtils::directoryContains(path(QString::fromLatin1(c.folder)), path(QString::fromLatin1(c.path))),
                  c.expected)
            << c.folder << " contains " << c.path;
    EXPECT_FALSE(FileUtils::directoryContains(QString(), path(QStringLiteral("a"))));
    EXPECT_FALSE(FileUtils::directoryContains(path(QStringLiteral("a")), QString()));
}

TEST_F(FileUtilsTest, ExpandHome)
{
    EXPECT_EQ(FileUtils::expandHome(QStringLiteral("~/x")), QDir::homePath() + QStringLiteral("/x"));
    // Only a leading "~/" is replaced; a bare "~" and the "~user" form come back unchanged.
    EXPECT_EQ(FileUtils::expandHome(QStringLiteral("/~/x")), QStringLiteral("/~/x"));
    EXPECT_EQ(FileUtils::expandHome(QStringLiteral("~")), QStringLiteral("~"));
    EXPECT_EQ(FileUtils::expandHome(QStringLiteral("~user/x")), QStringLiteral("~user/x"));
}

TEST_F(FileUtilsTest, TouchFile)
{
    write(QStringLiteral("data"), "content");
    EXPECT_TRUE(FileUtils::touchFile(path(QStringLiteral("data"))));
    // Touching an existing file empties it, unlike the shell command, which keeps the contents.
    EXPECT_EQ(QFileInfo(path(QStringLiteral("data"))).size(), 0);
    EXPECT_TRUE(FileUtils::touchFile(path(QStringLiteral("deep/new/file"))));
    EXPECT_TRUE(QFileInfo(path(QStringLiteral("deep/new/file"))).isFile());
    // The call above made deep as a folder, so it cannot be opened as a file.
    EXPECT_FALSE(FileUtils::touchFile(path(QStringLiteral("deep"))));
}

// The digest covers every byte, past the read buffer too; a copy holds
// them all; what is not a regular file is not read and never waited on.
TEST_F(FileUtilsTest, ContentIsTheDigestOfEveryByteAndItsCopy)
{
    // The odd 17 bytes keep the size from being a multiple of a power-of-two buffer, so the last
    // read is a short one.
    QByteArray large(3 * 1024 * 1024 + 17, '\0');
    // Fills the data with a varied pattern: i = 1 gives 7919 >> 3 = 989, whose low byte is 221,
    // and i = 2 gives 187. The product passes 32 bits for large i, which is why it is computed
    // unsigned, where wrapping is defined.
    for (int i = 0; i < large.size(); ++i)
        large[i] = char((unsigned(i) * 7919u) >> 3);
    write(QStringLiteral("large"), large);
    const FileUtils::Content original = FileUtils::contentOf(path(QStringLiteral("large")));
    ASSERT_TRUE(original.isRead());
    EXPECT_TRUE(original.readError.isEmpty());

    const struct {
        const char* name;
        int offset; // the byte changed; -1: one byte more at the end
    } changes[] = { { "first byte", 0 }, { "after the first MiB", 1024 * 1024 + 5 }, { "last byte", large.size() - 1 },
        { "one more byte", -1 } };
    for (const auto& c : changes) {
        SCOPED_TRACE(c.name);
        QByteArray other = large;
        // An added byte tests the length. Otherwise XOR flips a single bit, so the byte is sure to
        // differ while the size stays the same.
        if (c.offset < 0)
            other.append('x');
        else
            other[c.offset] = char(other[c.offset] ^ 0x20);
        write(QStringLiteral("other"), other);
        const FileUtils::Content changed = FileUtils::contentOf(path(QStringLiteral("other")));
        ASSERT_TRUE(changed.isRead());
        EXPECT_FALSE(changed.sameBytes(original));
    }

    bool copied = false;
    QString why;
    const FileUtils::Content again
        = FileUtils::contentOf(path(QStringLiteral("large")), path(QStringLiteral("copy")), &copied, &why);
    EXPECT_TRUE(again.sameBytes(original));
    EXPECT_TRUE(copied);
    EXPECT_TRUE(why.isEmpty());
    EXPECT_EQ(read(QStringLiteral("copy")), large);

    // A copy never goes over a file that is there: the reason is given.
    const FileUtils::Content refused
        = FileUtils::contentOf(path(QStringLiteral("large")), path(QStringLiteral("copy")), &copied, &why);
    // A refused copy does not stop the reading, so the digest is still complete. The flag was true
    // from the call before, so false here shows that the call resets it.
    EXPECT_TRUE(refused.sameBytes(original));
    EXPECT_FALSE(copied);
    EXPECT_FALSE(why.isEmpty());
    EXPECT_EQ(read(QStringLiteral("copy")), large);

    // A pipe without a writer is refused by its name at once, never
    // opened: that alone would let a writer go (the watch sees any
    // reader). Only a name that leads nowhere has no reason.
    const QString fifo = path(QStringLiteral("fifo"));
    ASSERT_TRUE(watchedpipes::make(QFile::encodeName(fifo).toStdString()));
    const QString loop = path(QStringLiteral("loop"));
    ASSERT_TRUE(QFile::link(loop, loop));
    // Only the change in this count matters, so the test does not depend on the starting number.
    const int readersBefore = watchedpipes::readers();
    const struct {
        const char* what;
        QString name;
        bool exists;
        QString readError;
    } unread[] = {
        { "a pipe without a writer", fifo, true, QStringLiteral("not a regular file") },
        { "nothing", path(QStringLiteral("none")), false, QString() },
        { "a link to itself", loop, false, QString::fromLocal8Bit(std::strerror(ELOOP)) },
    };
    for (const auto& row : unread) {
        SCOPED_TRACE(row.what);
        QElapsedTimer clock;
        clock.start();
        const FileUtils::Content content = FileUtils::contentOf(row.name);
        // Opening a pipe for reading normally blocks until a writer comes, so the time limit would
        // show a wait.
        EXPECT_LT(clock.elapsed(), 2000);
        EXPECT_FALSE(content.isRead());
        EXPECT_EQ(content.stamp.exists, row.exists);
        EXPECT_EQ(content.readError, row.readError);
    }
    EXPECT_EQ(watchedpipes::readers(), readersBefore) << "the pipe was opened for reading";
}

} // namespace
