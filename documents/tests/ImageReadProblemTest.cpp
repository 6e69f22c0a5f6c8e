// Why a file cannot be read: each kind of bad input gets its own reason,
// readable pictures get none, and a refused file always gets one.
#include "ImageReadProblem.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>
#include <cerrno>
#include <cstring>
#include <vector>

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include "UnreadableFiles.h"

namespace {

// A socket bound at path, through its folder's descriptor so that a long
// folder name still fits the address.
bool bindSocket(const QString& path)
{
    const QFileInfo info(path);
    const QByteArray folder = QFile::encodeName(info.absolutePath());
    // The descriptor has to stay open until bind() has run, because the address below names the
    // folder through it. O_DIRECTORY makes the open fail if the parent is anything but a folder.
    const int dir = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0)
        return false;
    const QByteArray name = "/proc/self/fd/" + QByteArray::number(dir) + '/' + QFile::encodeName(info.fileName());
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    // The strict comparison leaves at least one zero byte after the name, since the address starts
    // zeroed. A name of exactly sizeof(sun_path) bytes is refused instead of being cut short.
    bool ok = size_t(name.size()) < sizeof(address.sun_path);
    if (ok)
        std::memcpy(address.sun_path, name.constData(), size_t(name.size()));
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // A successful bind() creates the entry in the folder. Closing the descriptor does not remove
    // it, so the caller finds a socket file with nobody listening.
    ok = ok && fd >= 0 && ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0;
    if (fd >= 0)
        ::close(fd);
    ::close(dir);
    return ok;
}

} // namespace

TEST(ImageReadProblem, EachKindOfUnreadableFileHasItsReason)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    for (const unreadable::Kind& kind : unreadable::kinds()) {
        const QString path = unreadable::write(QDir(dir.path()), kind);
        ASSERT_FALSE(path.isEmpty()) << kind.what;
        const QString reason = ImageReadProblem::describe(path);
        EXPECT_TRUE(reason.contains(QString::fromUtf8(kind.reason))) << kind.what << ": " << reason.toStdString();
        // Where describe() has a reason, a failed load must repeat it word for word; the general
        // reason is only for files in which describe() finds nothing.
        EXPECT_EQ(ImageReadProblem::describeFailedLoad(path), reason) << kind.what;
    }
    // Checked after the loop so that it covers both calls for each kind. Opening a pipe for
    // reading can block until a writer appears.
    EXPECT_EQ(unreadable::pipeReaders(), 0) << "a pipe was opened for reading";
}

TEST(ImageReadProblem, OtherFilesThatCannotBeRead)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QImage gray(40, 30, QImage::Format_Grayscale8);
    gray.fill(128);
    const QString grayPath = dir.filePath("gray.jpg");
    ASSERT_TRUE(gray.save(grayPath, "JPEG"));
    const QString empty = dir.filePath("empty.png");
    ASSERT_TRUE(unreadable::writeBytes(empty, QByteArray()));
    const QString locked = dir.filePath("locked.jpg");
    ASSERT_TRUE(unreadable::writeBytes(locked, unreadable::jpegBytes()));
    // The bytes are written first, since the permissions then leave the owner without read access.
    QFile::setPermissions(locked, QFileDevice::WriteOwner);
    const bool canLock = !QFile(locked).open(QIODevice::ReadOnly); // not as root
    const QString link = dir.filePath("link.jpg");
    // The link exists but its target does not, so a plain existence check, which follows links,
    // cannot tell it from a missing file.
    ASSERT_TRUE(QFile::link(dir.filePath("nothing.jpg"), link));
    const QString loop = dir.filePath("loop.jpg");
    ASSERT_TRUE(QFile::link(loop, loop));
    const QString socket = dir.filePath("socket.jpg");
    ASSERT_TRUE(bindSocket(socket));
    // One name longer than a folder entry may be.
    const QString longName = dir.filePath(QString(300, QLatin1Char('n')) + QStringLiteral(".jpg"));
    // The expected text is built from strerror() at run time, so it follows the wording and
    // language of the machine running the test.
    const auto systemSays = [](int error) {
        return QStringLiteral("The file cannot be opened: ") + QString::fromLocal8Bit(std::strerror(error));
    };

    struct Case {
        const char* what;
        QString path;
        QString reason;
    };
    // Reasons are matched as fragments. The long name has 304 characters, above the usual limit of
    // 255, so no such file is created and the path alone must produce the error.
    std::vector<Case> cases = {
        { "a grayscale JPEG", grayPath, QStringLiteral("grayscale") },
        { "an empty file", empty, QStringLiteral("empty") },
        { "a link to nothing", link, QStringLiteral("A link to a file that does not exist") },
        { "a link to itself", loop, systemSays(ELOOP) },
        { "a name too long", longName, systemSays(ENAMETOOLONG) },
        { "no path", QString(), QStringLiteral("No file") },
        { "a device", QStringLiteral("/dev/null"), QStringLiteral("A device, not a regular file") },
        { "a socket", socket, QStringLiteral("A socket, not a regular file") },
    };
    // Permissions do not stop root from reading, so the case is added only if the probe above
    // really failed to open the file.
    if (canLock)
        cases.push_back({ "a file without read permission", locked, systemSays(EACCES) });
    for (const Case& c : cases) {
        const QString reason = ImageReadProblem::describe(c.path);
        EXPECT_TRUE(reason.contains(c.reason)) << c.what << ": " << reason.toStdString();
    }
}

TEST(ImageReadProblem, PicturesThatReadHaveNone)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QImage picture(64, 48, QImage::Format_RGB888);
    // A colour gradient whose channels stay in range: the largest values are 63 * 4 = 252, 47 * 5
    // = 235 and (63 + 47) * 2 = 220.
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 64; ++x)
            picture.setPixel(x, y, qRgb(x * 4, y * 5, (x + y) * 2));
    for (const char* format : { "JPEG", "PNG", "BMP" }) {
        const QString path = dir.filePath(QStringLiteral("fine.") + QString::fromLatin1(format).toLower());
        ASSERT_TRUE(picture.save(path, format));
        EXPECT_TRUE(ImageReadProblem::describe(path).isEmpty()) << format;
        // The engine refused it all the same: a general reason.
        EXPECT_FALSE(ImageReadProblem::describeFailedLoad(path).isEmpty()) << format;
    }
    // A camera file is the engine's to decode: only checked as a file.
    const QString raw = dir.filePath("camera.nef");
    // These bytes are no picture at all, so an empty reason shows that the content was not judged.
    ASSERT_TRUE(unreadable::writeBytes(raw, "vendor bytes"));
    EXPECT_TRUE(ImageReadProblem::describe(raw).isEmpty());
}
