// The program LumvaneLR as the operating system starts it: run modes and
// exit codes, the export server with its secondaries, an editor window
// taking files from later instances. Every case has its own user folders.

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QMap>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QThread>
#include <memory>
#include <vector>

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include "Environment.h"
#include "Preset.h"
#include "ProgramEntry.h"
#include "ProgramTestSupport.h"

namespace {

QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool writePicture(const QString& path)
{
    QImage image(160, 120, QImage::Format_RGB888);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, qRgb(40 + x, 30 + y, 90));
    return image.save(path, "JPG", 90);
}

class LumvaneLRProcess : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        for (const char* folder : { "runtime", "config", "data", "cache" })
            ASSERT_TRUE(QDir().mkpath(m_dir.filePath(QLatin1String(folder))));
        ::chmod(QFile::encodeName(m_dir.filePath(QStringLiteral("runtime"))).constData(), 0700);
        m_env = QProcessEnvironment::systemEnvironment();
        m_env.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_dir.filePath(QStringLiteral("runtime")));
        m_env.insert(QStringLiteral("XDG_CONFIG_HOME"), m_dir.filePath(QStringLiteral("config")));
        m_env.insert(QStringLiteral("XDG_DATA_HOME"), m_dir.filePath(QStringLiteral("data")));
        m_env.insert(QStringLiteral("XDG_CACHE_HOME"), m_dir.filePath(QStringLiteral("cache")));
        m_env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    }

    void TearDown() override
    {
        for (const auto& p : m_started) {
            if (p->state() != QProcess::NotRunning) {
                p->kill();
                p->waitForFinished(5000);
            }
        }
    }

    // Started in folder, the test's own when it is empty.
    QProcess* start(const QStringList& arguments, const QString& folder = QString(),
        const QString& program = QStringLiteral(LUMVANELR_PATH))
    {
        m_started.push_back(std::make_unique<QProcess>());
        QProcess* p = m_started.back().get();
        p->setProcessEnvironment(m_env);
        if (!folder.isEmpty())
            p->setWorkingDirectory(folder);
        p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        p->start(program, arguments);
        EXPECT_TRUE(p->waitForStarted(10000));
        return p;
    }

    // The exit code of a run that ends by itself, -100 when it does not.
    int run(const QStringList& arguments, int timeoutMs = 60000, const QString& folder = QString())
    {
        QProcess* p = start(arguments, folder);
        if (!p->waitForFinished(timeoutMs))
            return -100;
        return p->exitStatus() == QProcess::NormalExit ? p->exitCode() : -101;
    }

    // Waits until a primary listens in the runtime folder and has let go
    // of the start-up lock, that is, runs its event loop.
    bool waitForPrimary(QProcess* primary)
    {
        QElapsedTimer clock;
        clock.start();
        const QString startLock = m_dir.filePath(QStringLiteral("runtime/LumvaneLightRoomPlugin.lock"));
        while (clock.elapsed() < 60000 && primary->state() == QProcess::Running) {
            if (QFileInfo::exists(startLock)) {
                QThread::msleep(50);
                continue;
            }
            QDirIterator it(m_dir.filePath(QStringLiteral("runtime")), QDir::System | QDir::Files, QDirIterator::Subdirectories);
            while (it.hasNext()) {
                it.next();
                struct stat st;
                if (::stat(QFile::encodeName(it.filePath()).constData(), &st) == 0 && S_ISSOCK(st.st_mode))
                    return settle();
            }
            QThread::msleep(50);
        }
        return false;
    }

    static bool settle()
    {
        QThread::msleep(200);
        return true;
    }

    QString path(const QString& name) const { return m_dir.filePath(name); }

    // What the program's runs logged so far.
    QByteArray programLog() const
    {
        QByteArray log;
        QDirIterator it(m_dir.path(), { QStringLiteral("LumvaneLR.log") }, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext())
            log += readAll(it.next());
        return log;
    }

    QTemporaryDir m_dir;
    QProcessEnvironment m_env;
    std::vector<std::unique_ptr<QProcess>> m_started;
};

QString builtInPresetName()
{
    Environment::setProductId("Lumvane Photo");
    const QSharedPointer<Preset> preset = programentry::getPresetWithName(QString());
    return preset ? preset->name(QString()) : QString();
}

} // namespace

TEST_F(LumvaneLRProcess, RunModesThatEndOnTheirOwn)
{
    const struct {
        const char* name;
        QStringList arguments;
        int code;
    } cases[] = {
        { "unknown option", { QStringLiteral("--bogus") }, 1 },
        { "quality not a number", { QStringLiteral("-p"), QStringLiteral("x"), QStringLiteral("-q"), QStringLiteral("abc") }, 2 },
        { "end session as primary", { QStringLiteral("-s") }, 0 },
        { "missing list file", { QStringLiteral("-l"), path(QStringLiteral("nowhere.txt")) }, 1 },
    };
    for (const auto& c : cases)
        EXPECT_EQ(run(c.arguments), c.code) << c.name;
}

TEST_F(LumvaneLRProcess, ExportServerAnswersEachSecondaryAndEndsWithTheSession)
{
    const QString preset = builtInPresetName();
    ASSERT_FALSE(preset.isEmpty());
    const QString photo = path(QStringLiteral("export.jpg"));
    ASSERT_TRUE(writePicture(photo));
    ASSERT_EQ(::chmod(QFile::encodeName(photo).constData(), 0640), 0);
    const QByteArray before = readAll(photo);
    // A link to a private photograph in another folder.
    const QString named = path(QStringLiteral("photos/named.jpg")), link = path(QStringLiteral("link.jpg"));
    ASSERT_TRUE(QDir().mkpath(path(QStringLiteral("photos"))));
    ASSERT_TRUE(writePicture(named));
    ASSERT_EQ(::chmod(QFile::encodeName(named).constData(), 0600), 0);
    ASSERT_EQ(::symlink("photos/named.jpg", QFile::encodeName(link).constData()), 0);
    const auto modeOf = [](const QString& file) {
        struct stat st;
        return ::lstat(QFile::encodeName(file).constData(), &st) == 0 ? st.st_mode : mode_t(0);
    };

    QProcess* server = start({ QStringLiteral("-p"), preset, QStringLiteral("-q"), QStringLiteral("0.9") });
    ASSERT_TRUE(waitForPrimary(server));

    EXPECT_EQ(run({ photo }), 0);
    EXPECT_NE(readAll(photo), before);
    EXPECT_TRUE(readAll(photo).contains("VexmoorSummitLR"));
    EXPECT_EQ(modeOf(photo) & 07777, 0640u);
    EXPECT_EQ(run({ link }), 0);
    EXPECT_TRUE(S_ISLNK(modeOf(link)));
    EXPECT_TRUE(readAll(named).contains("VexmoorSummitLR"));
    EXPECT_EQ(modeOf(named) & 07777, 0600u);
    EXPECT_NE(run({ path(QStringLiteral("missing.jpg")) }), 0) << "the engine's failure code";
    // An empty argument names no file and leaves the name beside it whole.
    const QString beside = path(QStringLiteral("beside.jpg"));
    ASSERT_TRUE(writePicture(beside));
    EXPECT_EQ(run({ beside, QString() }), 0);
    EXPECT_TRUE(readAll(beside).contains("VexmoorSummitLR"));
    // A second server could never hear a message.
    EXPECT_EQ(run({ QStringLiteral("-p"), preset, QStringLiteral("-q"), QStringLiteral("0.9") }), 1);

    EXPECT_EQ(run({ QStringLiteral("-s") }), 0);
    ASSERT_TRUE(server->waitForFinished(30000));
    EXPECT_EQ(server->exitCode(), 0);
    QDirIterator it(m_dir.path(), { QStringLiteral("*.json") }, QDir::Files, QDirIterator::Subdirectories);
    EXPECT_TRUE(it.hasNext()) << "the analytics document";
}

// A name that is not a regular file is answered at once, non-zero, and
// never holds the server: the next start's photograph is corrected. A start
// that gets no answer within a minute ends the case; the test kills it and
// the server.
TEST_F(LumvaneLRProcess, ExportServerAnswersANameThatIsNotARegularFileAtOnceAndGoesOn)
{
    const QString pipe = path(QStringLiteral("pipe.jpg")), rawPipe = path(QStringLiteral("pipe.nef"));
    for (const QString& name : { pipe, rawPipe })
        ASSERT_EQ(::mkfifo(QFile::encodeName(name).constData(), 0600), 0);
    const QString folder = path(QStringLiteral("folder.jpg"));
    ASSERT_TRUE(QDir().mkpath(folder));
    const struct {
        const char* what;
        QString name;
    } cases[] = {
        { "a pipe", pipe },
        { "a pipe with a RAW file's name", rawPipe },
        { "a folder", folder },
    };
    QProcess* server = start({ QStringLiteral("-p"), builtInPresetName(), QStringLiteral("-q"), QStringLiteral("0.9") });
    ASSERT_TRUE(waitForPrimary(server));
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const int answer = run({ c.name });
        ASSERT_NE(answer, -100) << "no answer within a minute";
        EXPECT_NE(answer, 0);
        const QString photo = path(QStringLiteral("after%1.jpg").arg(n++));
        ASSERT_TRUE(writePicture(photo));
        EXPECT_EQ(run({ photo }), 0);
        EXPECT_TRUE(readAll(photo).contains("VexmoorSummitLR"));
    }
    // Nothing written at or beside the pipes.
    EXPECT_EQ(QDir(m_dir.path()).entryList({ QStringLiteral("pipe*") }, QDir::Files | QDir::System, QDir::Name),
        QStringList({ QStringLiteral("pipe.jpg"), QStringLiteral("pipe.nef") }));
    EXPECT_EQ(run({ QStringLiteral("-s") }), 0);
    EXPECT_TRUE(server->waitForFinished(30000));
    const QByteArray log = programLog();
    EXPECT_TRUE(log.contains(QFile::encodeName(pipe) + " not read: not a regular file")) << log.right(2000).constData();
}

// A later start in another folder: each name reaches the file it names
// there, never the file of that name in the server's folder.
TEST_F(LumvaneLRProcess, ExportServerCorrectsTheFileALaterStartNamesFromItsOwnFolder)
{
    const std::vector<ProgramTest::HandedFile> cases = ProgramTest::handedFiles(m_dir.path(), writePicture);
    ASSERT_FALSE(cases.empty());
    QMap<QString, QByteArray> before;
    for (const auto& c : cases)
        before[c.reached] = readAll(c.reached), before[c.decoy] = readAll(c.decoy);
    QProcess* server = start({ QStringLiteral("-p"), builtInPresetName(), QStringLiteral("-q"), QStringLiteral("0.9") },
        ProgramTest::runningFolder(m_dir.path()));
    ASSERT_TRUE(waitForPrimary(server));
    for (const auto& c : cases) {
        EXPECT_EQ(run({ c.argument }, 60000, ProgramTest::callingFolder(m_dir.path())), 0) << c.name;
        EXPECT_TRUE(readAll(c.reached).contains("VexmoorSummitLR")) << c.name;
        EXPECT_TRUE(readAll(c.decoy) == before[c.decoy]) << c.name << ": the server's file of that name";
    }

    // From a folder removed under it, a relative name has no folder to
    // stand on: read from "/" it would name this file of the test's.
    const QString rooted = path(QStringLiteral("rooted.jpg"));
    ASSERT_TRUE(writePicture(rooted));
    const QByteArray rootedBefore = readAll(rooted);
    const QString gone = path(QStringLiteral("gone"));
    ASSERT_TRUE(QDir().mkpath(gone));
    const QString said = path(QStringLiteral("said.txt"));
    QProcess* removed = start({ QStringLiteral("-c"),
        QStringLiteral("cd \"$1\" && rmdir \"$1\" && exec \"$2\" \"$3\" 2>\"$4\""), QStringLiteral("sh"), gone,
        QStringLiteral(LUMVANELR_PATH), rooted.mid(1), said }, QString(), QStringLiteral("/bin/sh"));
    ASSERT_TRUE(removed->waitForFinished(60000));
    EXPECT_FALSE(QFileInfo::exists(gone));
    EXPECT_EQ(removed->exitStatus(), QProcess::NormalExit);
    EXPECT_NE(removed->exitCode(), 0) << "a later start from a removed folder";
    EXPECT_TRUE(readAll(rooted) == rootedBefore) << "the file its name gives from \"/\"";
    EXPECT_TRUE(readAll(said).contains("the working folder cannot be determined")) << readAll(said).constData();
    EXPECT_EQ(run({ QStringLiteral("-s") }), 0);
    EXPECT_TRUE(server->waitForFinished(30000));
}

// A name that is not UTF-8 reaches the program changed (U+FFFD for what it
// cannot decode) and would name another file: every start refuses it,
// naming it as given, and the running instance stays. So does a relative
// name from a working folder whose name is not UTF-8, and a line of a list
// file that is not. The files of the names as decoded stay as they were.
TEST_F(LumvaneLRProcess, ANameThatIsNotUtf8IsRefusedByEveryStart)
{
    const QString preset = builtInPresetName();
    const QString photo = path(QStringLiteral("photo.jpg"));
    ASSERT_TRUE(writePicture(photo));
    // The names as given, and as printf %b makes them in the shell.
    const QByteArray name("caf\xe9.jpg"), listName("li\xe9.txt"), folderName("d\xe9");
    const QString shellName = QStringLiteral("caf\\0351.jpg"), shellListName = QStringLiteral("li\\0351.txt");
    const QString shellFolder = m_dir.path() + QStringLiteral("/d\\0351");
    const QByteArray folder = QFile::encodeName(m_dir.path()) + '/';
    const auto writeBytes = [](const QByteArray& file, const QByteArray& bytes) {
        const int fd = ::open(file.constData(), O_WRONLY | O_CREAT | O_EXCL, 0644);
        const bool written = fd >= 0 && ::write(fd, bytes.constData(), size_t(bytes.size())) == ssize_t(bytes.size());
        return ::close(fd) == 0 && written;
    };
    const auto listOf = [&preset](const QByteArray& line) { return "\n" + preset.toUtf8() + "\n\n1\n" + line + '\n'; };
    // Qt cannot remove what it cannot name: the temporary folder would stay.
    struct Undecodable {
        QList<QByteArray> made;
        ~Undecodable()
        {
            for (auto it = made.crbegin(); it != made.crend(); ++it)
                ::remove(it->constData());
        }
    } undecodable;
    const auto madeAs = [&](const QByteArray& file) {
        undecodable.made << file;
        const QString made = path(QStringLiteral("made.jpg"));
        return writePicture(made) && ::rename(QFile::encodeName(made).constData(), file.constData()) == 0;
    };
    ASSERT_TRUE(madeAs(folder + name));
    undecodable.made << folder + listName << folder + folderName;
    for (const QByteArray& file : { folder + "list.txt", folder + listName })
        ASSERT_TRUE(writeBytes(file, listOf(QFile::encodeName(photo))));
    ASSERT_TRUE(writeBytes(folder + "lines.txt", listOf(folder + name)));
    ASSERT_TRUE(writeBytes(folder + "relative.txt", listOf("a.jpg")));
    ASSERT_EQ(::mkdir((folder + folderName).constData(), 0755), 0);
    ASSERT_TRUE(madeAs(folder + folderName + "/a.jpg"));
    // The look-alikes: the files the names decoded with U+FFFD would reach.
    const QString replaced = QStringLiteral("\uFFFD");
    const QString aside = path(QStringLiteral("aside.jpg"));
    ASSERT_TRUE(writePicture(aside));
    ASSERT_TRUE(writePicture(path(QStringLiteral("caf%1.jpg").arg(replaced))));
    ASSERT_TRUE(QDir().mkpath(path(QStringLiteral("d%1").arg(replaced))));
    ASSERT_TRUE(writePicture(path(QStringLiteral("d%1/a.jpg").arg(replaced))));
    ASSERT_TRUE(writeBytes(QFile::encodeName(path(QStringLiteral("li%1.txt").arg(replaced))), listOf(QFile::encodeName(aside))));
    QMap<QString, QByteArray> lookAlikes;
    for (const QString& file : { aside, path(QStringLiteral("caf%1.jpg").arg(replaced)), path(QStringLiteral("d%1/a.jpg").arg(replaced)) })
        lookAlikes[file] = readAll(file);
    const QStringList server { QStringLiteral("-p"), preset, QStringLiteral("-q"), QStringLiteral("0.9") };

    const struct {
        const char* name;
        QStringList primary; // empty: the refused start is the first
        QStringList arguments;
        QString folder; // as printf %b makes it
        QByteArray refused;
    } cases[] = {
        { "first start", {}, { shellName }, m_dir.path(), name },
        { "first start of an export server", {}, server + QStringList { shellName }, m_dir.path(), name },
        { "first start with a list file", {}, { QStringLiteral("-l"), path(QStringLiteral("list.txt")), shellName },
            m_dir.path(), name },
        { "the list file's own name", {}, { QStringLiteral("-l"), shellListName }, m_dir.path(), listName },
        { "the list file's name attached", {}, { QStringLiteral("-l") + shellListName }, m_dir.path(), listName },
        { "the list file's name after \"=\"", {}, { QStringLiteral("-l=") + shellListName }, m_dir.path(), listName },
        { "the list file's name after \"--l=\"", {}, { QStringLiteral("--l=") + shellListName }, m_dir.path(),
            listName },
        { "a line of the list file", {}, { QStringLiteral("-l"), path(QStringLiteral("lines.txt")) }, m_dir.path(),
            folder + name },
        { "later start, an editor window running", { photo }, { shellName }, m_dir.path(), name },
        { "later start, an export server running", server, { shellName }, m_dir.path(), name },
        { "first start from a folder that is not UTF-8", {}, { QStringLiteral("a.jpg") }, shellFolder,
            folder + folderName + "/a.jpg" },
        { "a relative line of a list file, from that folder", {},
            { QStringLiteral("-l"), path(QStringLiteral("relative.txt")) }, shellFolder, folder + folderName + "/a.jpg" },
        { "later start from that folder, an editor window running", { photo }, { QStringLiteral("a.jpg") },
            shellFolder, folder + folderName + "/a.jpg" },
        { "later start from that folder, an export server running", server, { QStringLiteral("./a.jpg") },
            shellFolder, folder + folderName + "/./a.jpg" },
    };
    const QString said = path(QStringLiteral("said.txt"));
    // QProcess hands only text on: the shell makes the bytes.
    const auto startInShell = [&](const QString& folder, const QStringList& arguments) {
        return start(QStringList { QStringLiteral("-c"),
                         QStringLiteral("out=\"$1\"; dir=\"$(printf '%b' \"$2\")\"; program=\"$3\"; shift 3; n=$#; "
                                        "while [ $n -gt 0 ]; do set -- \"$@\" \"$(printf '%b' \"$1\")\"; shift; n=$((n-1)); done; "
                                        "cd \"$dir\" && exec \"$program\" \"$@\" 2>\"$out\""),
                         QStringLiteral("sh"), said, folder, QStringLiteral(LUMVANELR_PATH) } + arguments,
            m_dir.path(), QStringLiteral("/bin/sh"));
    };
    const auto endAll = [this](std::initializer_list<QProcess*> processes) {
        for (QProcess* p : processes) {
            if (p && p->state() != QProcess::NotRunning) {
                p->kill();
                p->waitForFinished(10000);
            }
        }
        // The next case starts with no instance and no socket.
        const QString runtime = path(QStringLiteral("runtime"));
        for (const QString& entry : QDir(runtime).entryList(QDir::System | QDir::Files | QDir::Hidden))
            QFile::remove(runtime + QLatin1Char('/') + entry);
    };
    for (const auto& c : cases) {
        QProcess* primary = nullptr;
        if (!c.primary.isEmpty()) {
            primary = start(c.primary);
            ASSERT_TRUE(waitForPrimary(primary)) << c.name;
        }
        QProcess* refused = startInShell(c.folder, c.arguments);
        EXPECT_TRUE(refused->waitForFinished(60000)) << c.name << ": it opened a window or became a server";
        EXPECT_EQ(refused->exitStatus(), QProcess::NormalExit) << c.name;
        EXPECT_NE(refused->exitCode(), 0) << c.name;
        const QByteArray err = readAll(said);
        EXPECT_TRUE(err.contains("LumvaneLR: cannot open \"" + c.refused + "\": ")) << c.name << ": " << err.constData();
        if (primary) {
            EXPECT_EQ(primary->state(), QProcess::Running) << c.name;
        }
        endAll({ primary, refused });
        for (auto it = lookAlikes.cbegin(); it != lookAlikes.cend(); ++it)
            EXPECT_TRUE(readAll(it.key()) == it.value()) << c.name << ": " << it.key().toStdString();
    }

    // An absolute name from that folder still travels.
    QProcess* running = start(server);
    ASSERT_TRUE(waitForPrimary(running));
    QProcess* absolute = startInShell(shellFolder, { photo });
    ASSERT_TRUE(absolute->waitForFinished(60000));
    EXPECT_EQ(absolute->exitCode(), 0) << readAll(said).constData();
    EXPECT_TRUE(readAll(photo).contains("VexmoorSummitLR"));
    endAll({ running });
}

TEST_F(LumvaneLRProcess, ASecondaryWhosePrimaryDiesEndsWithOne)
{
    const QString preset = builtInPresetName();
    const QString photo = path(QStringLiteral("late.jpg"));
    ASSERT_TRUE(writePicture(photo));
    QProcess* server = start({ QStringLiteral("-p"), preset, QStringLiteral("-q"), QStringLiteral("0.9") });
    ASSERT_TRUE(waitForPrimary(server));
    ::kill(pid_t(server->processId()), SIGSTOP);
    QProcess* waiting = start({ photo });
    EXPECT_FALSE(waiting->waitForFinished(1500)) << "it waits for the answer";
    ::kill(pid_t(server->processId()), SIGKILL);
    QElapsedTimer clock;
    clock.start();
    ASSERT_TRUE(waiting->waitForFinished(10000));
    EXPECT_LT(clock.elapsed(), 2000);
    EXPECT_EQ(waiting->exitCode(), 1);
}

TEST_F(LumvaneLRProcess, AnEditorWindowTakesTheFilesOfLaterInstances)
{
    const QString a = path(QStringLiteral("a.jpg")), c = path(QStringLiteral("c.jpg")), d = path(QStringLiteral("d.jpg"));
    for (const QString& f : { a, c, d })
        ASSERT_TRUE(writePicture(f));
    QProcess* window = start({ a });
    ASSERT_TRUE(waitForPrimary(window));
    EXPECT_EQ(run({ c, d }), 0);
    EXPECT_EQ(run({ QStringLiteral("-p"), builtInPresetName(), QStringLiteral("-q"), QStringLiteral("0.9") }), 1);
    EXPECT_EQ(window->state(), QProcess::Running);
    window->terminate();
    EXPECT_TRUE(window->waitForFinished(10000));
}

// A list file that never comes, never ends or is no file: the start that
// reads it ends within a bound, says why on standard error and exits 1; a
// pipe that is written is read. Its reading holds up no other start: the
// next start's photograph is corrected, also while the list is read.
TEST_F(LumvaneLRProcess, AListFileThatCannotBeReadEndsItsStartAndHoldsUpNoOther)
{
    const QString preset = builtInPresetName();
    const QString listed = path(QStringLiteral("listed.jpg"));
    ASSERT_TRUE(writePicture(listed));
    const QString silent = path(QStringLiteral("silent.txt")), written = path(QStringLiteral("written.txt"));
    for (const QString& fifo : { silent, written })
        ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString folder = path(QStringLiteral("folder.txt"));
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString zero = path(QStringLiteral("zero.txt"));
    {
        QFile list(zero);
        ASSERT_TRUE(list.open(QIODevice::WriteOnly));
        list.write("\n" + preset.toUtf8() + "\n\n1\n" + QFile::encodeName(listed) + QByteArray("\0\x1b]0;x\x07", 7) + "\n");
    }
    const QByteArray head = "\n" + preset.toUtf8() + "\n\n1\n";
    const struct {
        const char* what;
        QString list;
        QByteArray said; // on standard error; empty: the list is read
        QByteArray writes; // into the pipe, which the test holds open until the next start answered
    } rows[] = {
        { "a named pipe nobody writes to", silent, "it is a pipe that nothing was written to within 10 s", {} },
        { "an endless device", QStringLiteral("/dev/zero"), "it is a device, not a list file", {} },
        { "a folder", folder, "it is a folder, not a list file", {} },
        { "a missing file", path(QStringLiteral("missing.txt")), "No such file or directory", {} },
        // The zero and the control characters shown escaped.
        { "a line holding a zero", zero, "cannot open \"" + QFile::encodeName(listed) + "\\x00\\x1b]0;x\\x07\": ", {} },
        { "a pipe with data", written, {}, head + QFile::encodeName(listed) + "\n" },
    };
    QProcess* server = start({ QStringLiteral("-p"), preset, QStringLiteral("-q"), QStringLiteral("0.9") });
    ASSERT_TRUE(waitForPrimary(server));
    const QString said = path(QStringLiteral("said.txt"));
    int n = 0;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        // Opened for both ends, it never waits for a reader; the list start
        // reads what is there and then waits for the rest.
        int pipe = -1;
        if (!row.writes.isEmpty()) {
            pipe = ::open(QFile::encodeName(row.list).constData(), O_RDWR | O_CLOEXEC);
            ASSERT_GE(pipe, 0);
            ASSERT_EQ(::write(pipe, row.writes.constData(), 2), 2);
        }
        QFile::remove(said);
        m_started.push_back(std::make_unique<QProcess>());
        QProcess* listStart = m_started.back().get();
        listStart->setProcessEnvironment(m_env);
        listStart->setStandardErrorFile(said);
        listStart->start(QStringLiteral(LUMVANELR_PATH), { QStringLiteral("-l"), row.list });
        ASSERT_TRUE(listStart->waitForStarted(10000));

        const QString photo = path(QStringLiteral("next%1.jpg").arg(n++));
        ASSERT_TRUE(writePicture(photo));
        if (pipe >= 0) {
            // Once it logs the list's name it reads it: the next start waits
            // for nothing of it.
            const QByteArray reading = "m_inputFilePath=  \"" + QFile::encodeName(row.list) + '"';
            QElapsedTimer clock;
            clock.start();
            while (!programLog().contains(reading) && clock.elapsed() < 60000 && listStart->state() == QProcess::Running)
                QThread::msleep(50);
            ASSERT_TRUE(programLog().contains(reading)) << programLog().right(2000).constData();
            // Within the 30 s after which a start takes a held start-up
            // lock for stale.
            EXPECT_EQ(run({ photo }, 25000), 0) << "the next start, while the list is read";
            EXPECT_EQ(listStart->state(), QProcess::Running);
            const QByteArray rest = row.writes.mid(2);
            EXPECT_EQ(::write(pipe, rest.constData(), size_t(rest.size())), ssize_t(rest.size()));
            ::close(pipe);
            // Its window opens the photograph listed.
            clock.restart();
            const QByteArray opened = "Image '" + QFile::encodeName(listed) + "' detected as";
            while (!programLog().contains(opened) && clock.elapsed() < 60000 && listStart->state() == QProcess::Running)
                QThread::msleep(100);
            EXPECT_TRUE(programLog().contains(opened)) << programLog().right(2000).constData();
            listStart->kill();
            listStart->waitForFinished(10000);
        } else {
            ASSERT_TRUE(listStart->waitForFinished(40000)) << "it ends within a bound";
            EXPECT_EQ(listStart->exitStatus(), QProcess::NormalExit);
            EXPECT_EQ(listStart->exitCode(), 1);
            const QByteArray err = readAll(said);
            EXPECT_TRUE(err.contains(row.said)) << err.constData();
            EXPECT_FALSE(err.contains('\x1b')) << "nothing that steers the terminal";
            EXPECT_EQ(run({ photo }), 0) << "the next start";
        }
        EXPECT_TRUE(readAll(photo).contains("VexmoorSummitLR"));
        EXPECT_EQ(server->state(), QProcess::Running);
    }
    EXPECT_EQ(run({ QStringLiteral("-s") }), 0);
    EXPECT_TRUE(server->waitForFinished(30000));
}

// However long the runtime folder's name, later starts reach the running
// instance: the socket's name fits in a socket address.
TEST_F(LumvaneLRProcess, LaterStartsReachTheInstanceOfALongRuntimeFolder)
{
    const QString runtime = path(QStringLiteral("runtime/") + QString(120, QLatin1Char('r')));
    ASSERT_TRUE(QDir().mkpath(runtime));
    ASSERT_EQ(::chmod(QFile::encodeName(runtime).constData(), 0700), 0);
    m_env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
    const QString a = path(QStringLiteral("a.jpg")), b = path(QStringLiteral("b.jpg"));
    for (const QString& f : { a, b })
        ASSERT_TRUE(writePicture(f));
    const struct {
        const char* what;
        QStringList primary;
    } rows[] = {
        { "an editor window", { a } },
        { "an export server", { QStringLiteral("-p"), builtInPresetName(), QStringLiteral("-q"), QStringLiteral("0.9") } },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        QProcess* primary = start(row.primary);
        ASSERT_TRUE(waitForPrimary(primary));
        EXPECT_EQ(run({ b }), 0) << "the later start reaches it";
        EXPECT_EQ(primary->state(), QProcess::Running);
        primary->terminate();
        EXPECT_TRUE(primary->waitForFinished(30000));
    }
    EXPECT_TRUE(readAll(b).contains("VexmoorSummitLR")) << "corrected by the export server";
    EXPECT_FALSE(programLog().contains("takes no messages")) << programLog().right(2000).constData();
}

// A file replaced by another program while the server corrects it, or put
// at the free name chosen before the output is opened, stays as that
// program put it: the server writes nothing, its log says why, and the
// later start answers non-zero.
TEST_F(LumvaneLRProcess, ExportServerWritesNothingOverAFileReplacedWhileItIsCorrected)
{
    const QString other = path(QStringLiteral("other.jpg"));
    {
        QImage coffee(200, 90, QImage::Format_RGB888);
        coffee.fill(QColor(90, 60, 30));
        ASSERT_TRUE(coffee.save(other, "JPG", 80));
    }
    const struct {
        const char* what;
        const char* photo;
        const char* output; // where the other program's file is put
        const char* logged;
        bool beforeOpen = false; // put there before the output is opened, else as it takes the name
    } rows[] = {
        { "in place", "during.jpg", "during.jpg", "it was changed or replaced while it was corrected" },
        // Written beside as JPEG under a free name.
        { "a BMP's free name", "beside.bmp", "beside.jpg",
            "another file was put at its name while it was written; that file is kept" },
        { "a BMP's free name, before the output is opened", "early.bmp", "early.jpg",
            "another file was put at its name; that file is kept", true },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        const QString photo = path(QLatin1String(row.photo)), output = path(QLatin1String(row.output));
        {
            QImage picture(160, 120, QImage::Format_RGB888);
            picture.fill(QColor(40, 120, 90));
            ASSERT_TRUE(picture.save(photo, QFileInfo(photo).suffix() == QStringLiteral("bmp") ? "BMP" : "JPG"));
        }
        const QByteArray photoBefore = readAll(photo);
        const QProcessEnvironment plain = m_env;
        m_env.insert(QStringLiteral("LD_PRELOAD"), QStringLiteral(REPLACE_ON_RENAME));
        m_env.insert(QStringLiteral("LUMVANE_REPLACE_TARGET"), output);
        m_env.insert(QStringLiteral("LUMVANE_REPLACE_WITH"), other);
        if (row.beforeOpen)
            m_env.insert(QStringLiteral("LUMVANE_REPLACE_BEFORE_OPEN"), QStringLiteral("1"));
        // Under the address sanitizer its runtime comes after the preloaded one.
        m_env.insert(QStringLiteral("ASAN_OPTIONS"),
            m_env.value(QStringLiteral("ASAN_OPTIONS")) + QStringLiteral(":verify_asan_link_order=0"));
        QProcess* server
            = start({ QStringLiteral("-p"), builtInPresetName(), QStringLiteral("-q"), QStringLiteral("0.9") });
        m_env = plain;
        ASSERT_TRUE(waitForPrimary(server));
        EXPECT_NE(run({ photo }), 0);
        EXPECT_TRUE(readAll(output) == readAll(other)) << "the other program's file";
        if (output != photo) {
            EXPECT_TRUE(readAll(photo) == photoBefore);
        }
        const QString stem = QFileInfo(output).completeBaseName();
        QStringList expected { QFileInfo(photo).fileName() };
        if (output != photo)
            expected << QFileInfo(output).fileName();
        expected.sort();
        EXPECT_EQ(QDir(m_dir.path()).entryList({ stem + QLatin1Char('*') }, QDir::Files, QDir::Name), expected);
        EXPECT_EQ(run({ QStringLiteral("-s") }), 0);
        EXPECT_TRUE(server->waitForFinished(30000));
        const QByteArray log = programLog();
        EXPECT_TRUE(log.contains("not written: " + QFile::encodeName(output) + ": " + row.logged))
            << log.right(2000).constData();
        EXPECT_FALSE(log.contains("insufficient rights")) << "only the true reason";
    }
}
