// The single-instance kit with real processes: probes (SingleApplicationProbe)
// started with QProcess, each test in a fresh 0700 folder as
// XDG_RUNTIME_DIR. Raw frames come from this process; a foreign user is a
// forked child that drops its effective uid (only when run as root).

#include <memory>
#include <set>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <pwd.h>
#include <sys/fsuid.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include "SingleApplicationFrame.h"

namespace {

// Waits are only guards against a hang; nothing here is timed.
const int kGuardMs = 30000;
// Must equal the constant of the same name in the probe; the two are separate programs, so the
// compiler cannot compare them.
const int kLostExitCode = 99;

// Gives the whole run one QCoreApplication, made before the first test and deleted after the last.
class CoreApplication : public ::testing::Environment {
public:
    void SetUp() override
    {
        // QCoreApplication keeps a reference to argc and uses argv for its whole life, so all
        // three are static rather than locals of SetUp.
        static int argc = 1;
        static char name[] = "singleapplication-test";
        static char* argv[] = { name, nullptr };
        m_app = new QCoreApplication(argc, argv);
    }
    void TearDown() override { delete m_app; }

private:
    QCoreApplication* m_app = nullptr;
};

// Registers the environment during static initialization, before the tests run. GoogleTest owns
// the object and deletes it, so nothing may be deleted through this pointer.
const auto* const kCoreApplication = ::testing::AddGlobalTestEnvironment(new CoreApplication);

// One probe process and all it has printed so far. No event loop runs here: output moves into
// m_out and m_err only inside the waiting methods and kill(), so lines(), out() and err() show the
// state at the last of these calls.
class Probe {
public:
    // Returns without waiting for the start; a probe that could not start shows up in the first
    // wait. The offscreen platform lets the probe run without a display.
    Probe(const QString& runtimeFolder, const QString& tmpFolder, const QStringList& arguments)
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtimeFolder);
        environment.insert(QStringLiteral("TMPDIR"), tmpFolder);
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        m_process.setProcessEnvironment(environment);
        m_process.start(QStringLiteral(PROBE_PATH), arguments);
    }
    // Waiting after the kill makes sure the process is gone before the folders it uses are
    // removed.
    ~Probe()
    {
        // Only what this test started.
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished(kGuardMs);
        }
    }

    // Waits until stdout holds the line (or stderr the text).
    bool waitForLine(const QByteArray& line)
    {
        // Compares complete lines, so a finished line "received 10" does not pass for "received
        // 1".
        return waitUntil([&] { return lines().contains(line); });
    }
    // Looks for a piece of text anywhere in stderr, since warnings may carry other text around it.
    // m_err is never cleared, so text seen earlier matches at once.
    bool waitForError(const QByteArray& text)
    {
        return waitUntil([&] { return m_err.contains(text); });
    }
    // To be called while QProcess still counts the probe as running: waitForFinished answers false
    // for a process whose end it has already noticed. A crash or a kill also gives false, so true
    // means that exitCode() holds the probe's own number.
    bool waitForExit()
    {
        const bool ended = m_process.waitForFinished(kGuardMs);
        collect();
        return ended && m_process.exitStatus() == QProcess::NormalExit;
    }
    // Ends the probe without giving it a chance to clean up, and returns once it is gone, so a
    // test can look at what it left behind.
    void kill()
    {
        m_process.kill();
        m_process.waitForFinished(kGuardMs);
        collect();
    }
    bool running() const { return m_process.state() != QProcess::NotRunning; }
    int exitCode() const { return m_process.exitCode(); }
    QList<QByteArray> lines() const { return m_out.split('\n'); }
    // Leaves the line in m_out, so a second call gives the same role again and lines() still holds
    // it.
    QByteArray firstLine()
    {
        waitUntil([&] { return m_out.contains('\n'); });
        return m_out.left(m_out.indexOf('\n'));
    }
    QByteArray out() const { return m_out; }
    QByteArray err() const { return m_err; }

private:
    // Collects before the first check because the output may have been read during an earlier
    // wait. Returns early when the process ends, so a probe that fails at its start does not cost
    // the full guard time.
    template <typename Done>
    bool waitUntil(Done done)
    {
        QDeadlineTimer deadline(kGuardMs);
        collect();
        while (!done()) {
            // The last output can arrive together with the exit, so it is collected and checked
            // once more before giving up.
            if (deadline.hasExpired() || m_process.state() == QProcess::NotRunning) {
                collect();
                return done();
            }
            // waitForReadyRead reports on stdout only; the short slice makes sure that new text on
            // stderr is looked at as well.
            m_process.waitForReadyRead(20);
            collect();
        }
        return true;
    }
    void collect()
    {
        m_out += m_process.readAllStandardOutput();
        m_err += m_process.readAllStandardError();
    }

    QProcess m_process;
    QByteArray m_out;
    QByteArray m_err;
};

// The marker keeps a missing file apart from an empty one, and shows up in the failure text.
QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// Returns void because the ASSERT macros need it. A failure leaves this function only; the calling
// test goes on, with the failure recorded.
void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

// The socket files in a folder.
QStringList socketsIn(const QString& folder)
{
    QStringList sockets;
    // Without QDir::System the listing leaves sockets out.
    const QFileInfoList entries = QDir(folder).entryInfoList(QDir::AllEntries | QDir::System | QDir::Hidden
        | QDir::NoDotAndDotDot);
    for (const QFileInfo& entry : entries) {
        // lstat does not follow links, so a link to a socket is not counted.
        struct stat info {};
        if (::lstat(QFile::encodeName(entry.absoluteFilePath()).constData(), &info) == 0 && S_ISSOCK(info.st_mode))
            sockets << entry.absoluteFilePath();
    }
    return sockets;
}

// The mask drops the file type and keeps the permission bits: 040700 becomes 0700. A path that
// cannot be examined gives 0.
mode_t modeOf(const QString& path)
{
    struct stat info {};
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0)
        return 0;
    return info.st_mode & 07777;
}

// The address of the socket at socketPath; reached through a descriptor
// of its folder (folderFd, to be closed by the caller) where the path does
// not fit, as the kit reaches it.
sockaddr_un socketAddress(const QString& socketPath, int* folderFd)
{
    // Zeroed at first, so the shorter path copied in below is always followed by a NUL.
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    QByteArray path = QFile::encodeName(socketPath);
    *folderFd = -1;
    // The comparison leaves room for the NUL: where sun_path has 108 bytes, a path of 107 is used
    // as it is and one of 108 goes through the folder.
    if (size_t(path.size()) >= sizeof(address.sun_path)) {
        const int slash = path.lastIndexOf('/');
        *folderFd = ::open(path.left(slash).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        // mid(slash) keeps the slash, so with descriptor 9 "/long/folder/name" becomes
        // "/proc/self/fd/9/name". The path is resolved at connect, so the descriptor has to stay
        // open until then.
        path = "/proc/self/fd/" + QByteArray::number(*folderFd) + path.mid(slash);
    }
    if (size_t(path.size()) < sizeof(address.sun_path))
        memcpy(address.sun_path, path.constData(), size_t(path.size()));
    return address;
}

// A plain client: connects, writes the pieces (pausing between them) and,
// with closeAfterWrite, shuts its sending side; then reads until the
// primary closes. Answers the bytes read; "<no connection>" when it
// cannot connect.
QByteArray exchange(const QString& socketPath, const QList<QByteArray>& pieces, bool closeAfterWrite = false)
{
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    int folder = -1;
    const sockaddr_un address = socketAddress(socketPath, &folder);
    const bool connected = fd >= 0 && ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0;
    if (folder >= 0)
        ::close(folder);
    if (!connected) {
        if (fd >= 0)
            ::close(fd);
        return "<no connection>";
    }
    for (int i = 0; i < pieces.size(); ++i) {
        // Gives the primary time to read one piece before the next is sent, so that a frame really
        // reaches it in parts.
        if (i > 0)
            QThread::msleep(30);
        const QByteArray& piece = pieces[i];
        qint64 written = 0;
        while (written < piece.size()) {
            // send may take only a part, hence the loop. The primary may close in the middle of a
            // frame; MSG_NOSIGNAL turns the SIGPIPE that would end the test program into an error
            // result.
            const ssize_t n = ::send(fd, piece.constData() + written, size_t(piece.size() - written), MSG_NOSIGNAL);
            if (n <= 0)
                break;
            written += n;
        }
    }
    // Tells the primary that no more bytes will come while this side can still read an answer.
    if (closeAfterWrite)
        ::shutdown(fd, SHUT_WR);
    QByteArray answer;
    for (;;) {
        pollfd wait { fd, POLLIN, 0 };
        if (::poll(&wait, 1, kGuardMs) <= 0)
            break;
        char buffer[4096];
        const ssize_t n = ::read(fd, buffer, sizeof(buffer));
        // 0 is the primary's close and a negative value an error such as a reset; both end the
        // answer, and the bytes read before are kept.
        if (n <= 0)
            break;
        answer.append(buffer, int(n));
    }
    ::close(fd);
    return answer;
}

// Gives each test its own folder tree and keeps the probes it starts until the test ends. A test
// asks for a runtime folder first, then starts a primary and the secondaries in it.
class SingleApplicationKit : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_folders.isValid()); }

    // A fresh folder of mode 0700 for one run of probes.
    // Also a fresh temporary folder, where Qt makes its fallback.
    QString newRuntimeFolder()
    {
        // m_tmp is replaced here and passed on by start(), so all probes of one run have to be
        // started before the next call. The counter goes up for every folder of any kind, so no
        // name comes twice: the first call makes tmp1 and run2.
        m_tmp = m_folders.path() + QStringLiteral("/tmp%1").arg(++m_runs);
        EXPECT_TRUE(QDir().mkdir(m_tmp));
        const QString folder = m_folders.path() + QStringLiteral("/run%1").arg(++m_runs);
        // The mode that mkdir gives depends on the umask, so 0700 is set explicitly afterwards.
        EXPECT_TRUE(QDir().mkdir(folder));
        ::chmod(QFile::encodeName(folder).constData(), 0700);
        return folder;
    }
    QString newStore()
    {
        const QString folder = m_folders.path() + QStringLiteral("/store%1").arg(++m_runs);
        EXPECT_TRUE(QDir().mkdir(folder));
        return folder;
    }
    Probe& start(const QString& runtimeFolder, const QStringList& arguments)
    {
        // The vector holds pointers, so the references returned earlier stay valid when it grows.
        m_probes.push_back(std::make_unique<Probe>(runtimeFolder, m_tmp, arguments));
        return *m_probes.back();
    }
    // Waits for the role before returning. The probe prints it after its SingleApplication is
    // constructed, so a probe started after this call meets a primary that is already in place.
    Probe& startPrimary(const QString& runtimeFolder, const QStringList& arguments)
    {
        Probe& probe = start(runtimeFolder, arguments);
        EXPECT_EQ(probe.firstLine(), "primary") << probe.err().constData();
        return probe;
    }

    // Declared before m_probes and so destroyed after it: the probes are killed first, then their
    // folders are removed.
    QTemporaryDir m_folders;
    QString m_tmp;
    int m_runs = 0;
    std::vector<std::unique_ptr<Probe>> m_probes;
};

// Sends each message through a file, because a command-line argument can carry neither a NUL nor,
// on Linux, a string of 1 MiB.
TEST_F(SingleApplicationKit, SecondaryDeliversItsMessageWholeAndEndsWithTheAnswer)
{
    QByteArray list;
    // Stops with the first path that brings the list to 1 MiB or more, so the message is slightly
    // larger than that.
    for (int i = 0; list.size() < 1024 * 1024; ++i)
        list += "::/home/user/Pictures/Import " + QByteArray::number(i) + "/IMG_" + QByteArray::number(i) + ".jpg";

    const struct {
        const char* name;
        // A message with a NUL needs its length spelled out, as a plain literal would end there: 6
        // bytes, the NUL and 6 more make 13.
        QByteArray message;
        const char* answer;
        // The system keeps the low 8 bits of an exit code, so the answer "-3" arrives as 256 - 3 =
        // 253.
        int exitCode;
        int timeout;
    } cases[] = {
        { "non-ASCII UTF-8", QString::fromUtf8("/Fotos/Ærø/日本語 café ☀.jpg").toUtf8(), "0", 0, 100 },
        { "embedded NUL", QByteArray("/a.jpg\0/b.jpg", 13), "-3", 253, 100 },
        // Larger than the socket buffer: written while the primary reads.
        { "1 MiB list of paths", list, "7", 7, 1000 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString runtime = newRuntimeFolder();
        const QString store = newStore();
        startPrimary(runtime, { "--answer", c.answer, "--store", store });

        const QString messageFile = store + QStringLiteral("/sent.bin");
        writeFile(messageFile, c.message);
        Probe& secondary
            = start(runtime, { "--message-file", messageFile, "--timeout", QString::number(c.timeout) });
        ASSERT_TRUE(secondary.waitForExit()) << secondary.err().constData();
        EXPECT_EQ(secondary.firstLine(), "secondary");
        EXPECT_TRUE(secondary.lines().contains("sent 1")) << secondary.err().constData();
        EXPECT_EQ(secondary.exitCode(), c.exitCode);
        // Compared inside EXPECT_TRUE so that a mismatch does not print two values of 1 MiB.
        EXPECT_TRUE(readFile(store + QStringLiteral("/1.msg")) == c.message);
    }
}

TEST_F(SingleApplicationKit, TenProbesStartedAtOnceElectOnePrimaryAndEverySecondaryGetsItsAnswer)
{
    const QString runtime = newRuntimeFolder();
    const QString store = newStore();
    std::vector<Probe*> probes;
    // Any of the ten may become primary, so each gets the answer rule and the store. The last
    // argument is the message it sends if it turns out secondary.
    for (int i = 0; i < 10; ++i)
        probes.push_back(&start(runtime, { "--answer", "count", "--store", store, QStringLiteral("probe %1").arg(i) }));

    int primaries = 0;
    std::set<int> answers;
    for (int i = 0; i < 10; ++i) {
        Probe& probe = *probes[size_t(i)];
        const QByteArray role = probe.firstLine();
        // The primary goes on running, so only secondaries are waited for until they exit.
        if (role == "primary") {
            ++primaries;
            continue;
        }
        ASSERT_EQ(role, "secondary") << probe.err().constData();
        ASSERT_TRUE(probe.waitForExit());
        const int n = probe.exitCode();
        answers.insert(n);
        // The answer is the number of this probe's own message.
        EXPECT_EQ(readFile(store + QStringLiteral("/%1.msg").arg(n)), QStringLiteral("probe %1").arg(i).toUtf8());
    }
    EXPECT_EQ(primaries, 1);
    // Nine secondaries and the numbers 1 to 9 once each: no message was lost, handled twice or
    // answered with another's number.
    EXPECT_EQ(answers, (std::set<int> { 1, 2, 3, 4, 5, 6, 7, 8, 9 }));
}

TEST_F(SingleApplicationKit, KilledPrimaryLeavesAStaleSocketThatTheNextProbeTakesOver)
{
    const QString runtime = newRuntimeFolder();
    Probe& first = startPrimary(runtime, { "--answer", "1" });
    // A killed process cannot remove its socket file, which is the state this test needs.
    first.kill();
    const QStringList stale = socketsIn(runtime);
    ASSERT_EQ(stale.size(), 1);

    startPrimary(runtime, { "--answer", "2" });
    // The list holds full paths, so the new primary has to use the very same name, with no second
    // socket beside it.
    EXPECT_EQ(socketsIn(runtime), stale);
    Probe& secondary = start(runtime, { "/photo.jpg" });
    ASSERT_TRUE(secondary.waitForExit());
    // The two primaries answer differently, so 2 shows that the second one replied.
    EXPECT_EQ(secondary.exitCode(), 2);
}

TEST_F(SingleApplicationKit, SecondaryReportsAPrimaryThatEndsWithoutAnswering)
{
    const struct {
        const char* name;
        const char* answer;
        bool killPrimary;
    } cases[] = {
        { "primary killed while handling the message", "hang", true },
        { "primary answers nothing", "none", false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString runtime = newRuntimeFolder();
        Probe& primary = startPrimary(runtime, { "--answer", c.answer });
        Probe& secondary = start(runtime, { "/photo.jpg" });
        // The message has to be in the handler before the kill; killed earlier, the primary would
        // be lost at another stage.
        ASSERT_TRUE(primary.waitForLine("received 1"));
        if (c.killPrimary) {
            // The hanging handler has written nothing, so the secondary must still be waiting at
            // this point.
            ASSERT_TRUE(secondary.running());
            primary.kill();
        }
        ASSERT_TRUE(secondary.waitForExit());
        EXPECT_TRUE(secondary.lines().contains("lost"));
        EXPECT_EQ(secondary.exitCode(), kLostExitCode);
    }
}

TEST_F(SingleApplicationKit, SecondaryGoneWhileTheHandlerRunsAnEventLoopTakesNoAnswerAndItsSocketIsDeleted)
{
    const QString runtime = newRuntimeFolder();
    Probe& primary = startPrimary(runtime, { "--answer", "after-close" });
    Probe& secondary = start(runtime, { "/photo.jpg" });
    ASSERT_TRUE(primary.waitForLine("received 1"));
    // The kill closes the secondary's end of the connection, which lets the event loop in the
    // primary's handler finish.
    secondary.kill();
    // "checked" is the last line the probe prints, so once it is there the two lines tested below
    // have been collected as well.
    ASSERT_TRUE(primary.waitForLine("checked")) << primary.out().constData() << primary.err().constData();
    EXPECT_TRUE(primary.lines().contains("answered 0")) << primary.out().constData();
    EXPECT_TRUE(primary.lines().contains("socket gone")) << primary.out().constData();
    EXPECT_TRUE(primary.running());
}

// The primary sleeps for 5000 ms and the sender allows 100 ms, so "sent 1" cannot depend on the
// primary's GUI thread. The answer 5 comes from the handler after the sleep, well within the guard
// time.
TEST_F(SingleApplicationKit, PrimaryBusyOnItsGuiThreadStillReceivesAMessageSentWithA100msTimeout)
{
    const QString runtime = newRuntimeFolder();
    Probe& primary = startPrimary(runtime, { "--answer", "5", "--busy-ms", "5000" });
    // The probe prints "busy" just before it sleeps, so the secondary starts while the GUI thread
    // is blocked.
    ASSERT_TRUE(primary.waitForLine("busy"));
    Probe& secondary = start(runtime, { "--timeout", "100", "/photo.jpg" });
    ASSERT_TRUE(secondary.waitForExit());
    EXPECT_TRUE(secondary.lines().contains("sent 1")) << secondary.err().constData();
    EXPECT_EQ(secondary.exitCode(), 5);
}

// Sends raw frames to a single primary, one connection per case. A bad frame must get no answer
// and a warning; a good one is answered and stored. The oversized case sends its header alone, so
// the primary has to refuse it without waiting for a payload.
TEST_F(SingleApplicationKit, BadFramesAreDroppedAndThePrimaryGoesOnServing)
{
    using namespace SingleApplicationFrame;
    const QString runtime = newRuntimeFolder();
    const QString store = newStore();
    Probe& primary = startPrimary(runtime, { "--answer", "4", "--store", store });
    const QStringList sockets = socketsIn(runtime);
    ASSERT_EQ(sockets.size(), 1);

    const QByteArray full(int(kMaxPayload), 'x');
    // 11 is the number of payload bytes, the length of "/photo.jpeg".
    const QByteArray good = encodeHeader(7, 11) + "/photo.jpeg";
    const struct {
        const char* name;
        QList<QByteArray> pieces;
        // Needed where the frame announces 10 bytes and sends 3: without the end of the stream the
        // primary could not know that the rest will never come.
        bool closeAfterWrite;
        QByteArray answer;
        const char* warning; // null: accepted
        QByteArray stored;
    } cases[] = {
        { "wrong magic", { encodeHeader(Header { 0xdeadbeef, kVersion, 1, 4 }) + "abcd" }, false, "",
            "malformed header", {} },
        { "unknown version", { encodeHeader(Header { kMagic, kVersion + 1, 1, 4 }) + "abcd" }, false, "",
            "malformed header", {} },
        { "above 16 MiB", { encodeHeader(1, kMaxPayload + 1) }, false, "", "above the size limit", {} },
        { "ends before its last byte", { encodeHeader(1, 10) + "abc" }, true, "", "ended before its last byte",
            {} },
        { "header and payload in pieces", { good.left(5), good.mid(5, 10), good.mid(15) }, false, "4", nullptr,
            "/photo.jpeg" },
        { "exactly 16 MiB", { encodeHeader(1, kMaxPayload), full }, false, "4", nullptr, full },
    };
    // The probe numbers only the messages that reach its handler, so a dropped frame uses up no
    // file name. The two accepted cases become 1.msg and 2.msg.
    int accepted = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(exchange(sockets[0], c.pieces, c.closeAfterWrite), c.answer);
        if (c.warning) {
            EXPECT_TRUE(primary.waitForError(c.warning)) << primary.err().constData();
        } else {
            ++accepted;
            EXPECT_TRUE(readFile(store + QStringLiteral("/%1.msg").arg(accepted)) == c.stored);
        }
    }
    Probe& secondary = start(runtime, { "/after.jpg" });
    ASSERT_TRUE(secondary.waitForExit());
    EXPECT_EQ(secondary.exitCode(), 4);
    EXPECT_TRUE(primary.running());
    // With two frames accepted before, this message is the third and lies in 3.msg.
    EXPECT_EQ(readFile(store + QStringLiteral("/%1.msg").arg(accepted + 1)), "/after.jpg");
}

TEST_F(SingleApplicationKit, SocketAndLockLieInThePerUserRuntimeFolder)
{
    // Qt takes XDG_RUNTIME_DIR when it is the user's own folder of mode 0700
    // (making it when missing), else its fallback TMPDIR/runtime-<user>
    // under the same conditions, else nothing.
    enum Setup { Fresh, Missing, OpenToOthers, OtherOwner, NoUsableFolder };
    // Each case changes the folder before the first probe starts, then looks for where the socket
    // and lock file were made.
    const struct {
        const char* name;
        Setup setup;
        bool fallback; // the socket lies in Qt's fallback folder
    } cases[] = {
        { "fresh 0700 folder", Fresh, false },
        { "missing folder", Missing, false },
        { "folder of mode 0755", OpenToOthers, true },
        { "folder of another user", OtherOwner, true },
        { "folder and fallback of mode 0755", NoUsableFolder, false },
    };
    // Qt's fallback folder carries the name of the effective user, so the test looks up the same
    // one.
    const QString user = QString::fromLocal8Bit(::getpwuid(::geteuid())->pw_name);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.setup == OtherOwner && ::geteuid() != 0)
            continue; // only the superuser can give a folder away
        QString runtime = newRuntimeFolder();
        const QByteArray path = QFile::encodeName(runtime);
        if (c.setup == OpenToOthers || c.setup == NoUsableFolder)
            ::chmod(path.constData(), 0755);
        // Only the path is left, and the probe has to make the folder itself.
        if (c.setup == Missing)
            QDir().rmdir(runtime);
        if (c.setup == OtherOwner) {
            ASSERT_EQ(::chown(path.constData(), 65534, 65534), 0);
        }
        const QString fallback = m_tmp + QStringLiteral("/runtime-") + user;
        // Made beforehand with a mode that Qt refuses, so that the fallback is ruled out too.
        if (c.setup == NoUsableFolder) {
            ASSERT_TRUE(QDir().mkdir(fallback));
            ::chmod(QFile::encodeName(fallback).constData(), 0755);
        }

        Probe& primary = startPrimary(runtime, {});
        Probe& second = start(runtime, { "/photo.jpg" });
        if (c.setup != NoUsableFolder) {
            const QString folder = c.fallback ? fallback : runtime;
            EXPECT_EQ(second.firstLine(), "secondary");
            const QStringList sockets = socketsIn(folder);
            ASSERT_EQ(sockets.size(), 1);
            // 077 covers the bits of group and others: 0600 & 077 is 0, while 0755 & 077 is 055.
            EXPECT_EQ(modeOf(sockets[0]) & 077, 0u) << std::oct << modeOf(sockets[0]);
            EXPECT_EQ(QDir(folder).entryList({ "*.lock" }, QDir::Files).size(), 1);
            EXPECT_EQ(modeOf(folder), 0700u) << std::oct << modeOf(folder);
            if (c.fallback) {
                // The refused folder must be left without a socket, or an instance could find the
                // wrong one.
                EXPECT_TRUE(socketsIn(runtime).isEmpty());
            }
        } else {
            // No server anywhere: each instance is a primary of its own.
            EXPECT_EQ(second.firstLine(), "primary");
            EXPECT_TRUE(primary.waitForError("no per-user runtime folder")) << primary.err().constData();
            EXPECT_TRUE(socketsIn(runtime).isEmpty());
            EXPECT_TRUE(socketsIn(fallback).isEmpty());
        }
    }
}

TEST_F(SingleApplicationKit, ConnectionOfAnotherUserIsRefused)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs the superuser to act as another user";
    const QString runtime = newRuntimeFolder();
    const QString store = newStore();
    Probe& primary = startPrimary(runtime, { "--answer", "6", "--store", store });
    const QStringList sockets = socketsIn(runtime);
    ASSERT_EQ(sockets.size(), 1);

    // Another user whose file accesses still pass as root's, so that it
    // reaches the socket through the 0700 folder: only the peer check can
    // refuse it.
    // The child makes system calls only.
    const QByteArray frame = SingleApplicationFrame::encodeHeader(1, 10) + "/intruder!";
    // Worked out before the fork: when the path goes through a folder descriptor, the child
    // inherits that descriptor under the same number.
    int folder = -1;
    const sockaddr_un address = socketAddress(sockets[0], &folder);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The group goes first, since without the superuser's uid the process may no longer change
        // it. _exit leaves the child without running the exit handlers and test teardown copied
        // from the parent.
        if (::setegid(65534) != 0 || ::seteuid(65534) != 0)
            ::_exit(3);
        ::setfsuid(0);
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        if (fd < 0 || ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0)
            ::_exit(2);
        ::send(fd, frame.constData(), size_t(frame.size()), MSG_NOSIGNAL);
        pollfd wait { fd, POLLIN, 0 };
        char byte = 0;
        // A close by the primary wakes poll as well, but read then gives 0; only a real byte
        // counts as an answer.
        const bool answered = ::poll(&wait, 1, kGuardMs) > 0 && ::read(fd, &byte, 1) == 1;
        ::_exit(answered ? 1 : 0);
    }
    if (folder >= 0)
        ::close(folder);
    int status = 0;
    // Waits for the child, so its whole exchange is over before the primary's warning and store
    // are examined.
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "0 refused, 1 answered, 2 no connection, 3 could not change user";
    EXPECT_TRUE(primary.waitForError("refused a connection of another user")) << primary.err().constData();
    // The first message handled would be stored as 1.msg, so its absence shows that the frame
    // never reached the handler.
    EXPECT_FALSE(QFile::exists(store + QStringLiteral("/1.msg")));

    // The same primary must still serve its own user after the refusal.
    Probe& secondary = start(runtime, { "/photo.jpg" });
    ASSERT_TRUE(secondary.waitForExit());
    EXPECT_EQ(secondary.exitCode(), 6);
}

} // namespace
