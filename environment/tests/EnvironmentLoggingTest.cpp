/*
 * Checks the log file that Environment writes once initLogging has routed Qt's messages to it: its
 * place, its size limit at start-up, the line format and the behaviour with several threads. The
 * tests write messages, then read the file back as lines and compare their number and form.
 * Because initLogging itself logs, tests that count lines delete the file after calling it. The
 * message handler is process-wide, so the fixture removes it after each test.
 */
#include "Environment.h"

#include "QtPrinters.h"
#include "TestHome.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSettings>

#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>
#include <thread>
#include <vector>

namespace {

// Keeps the deliberate abort in the death test from leaving a core file. It is called inside the
// child process, so the limits of the test program itself stay as they are.
void disableCoreDumps()
{
    rlimit none;
    none.rlim_cur = 0;
    none.rlim_max = 0;
    setrlimit(RLIMIT_CORE, &none);
}

// Date and time to the second, without fraction or zone; a regular expression part shared by the
// format checks.
const char kStamp[] = "\\d{4}-\\d{2}-\\d{2}T\\d{2}:\\d{2}:\\d{2}";

class EnvironmentLogging : public ::testing::Test {
protected:
    void SetUp() override
    {
        Environment::initApp(QStringLiteral("Orbeline"), QStringLiteral("Lumvane Photo LR"),
                             QStringLiteral("1.4.1.500"));
        Environment::setProductId("Lumvane Photo");
        // The name is needed before logFilePath is used, and the folder must exist because logging
        // does not create it. Removing the old log lets each test count lines from zero.
        Environment::setLogFileName(QStringLiteral("LumvaneLR"));
        Environment::ensurePathsExist();
        QFile::remove(Environment::logFilePath());
    }
    // A null handler brings back Qt's default one, so messages of later tests do not go to this
    // log.
    void TearDown() override { qInstallMessageHandler(nullptr); }

    static QStringList logLines()
    {
        QFile file(Environment::logFilePath());
        if (!file.open(QIODevice::ReadOnly))
            return {};
        QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
        // The newline after the last line leaves an empty piece at the end of the split; dropping
        // it makes the list size the number of lines.
        if (!lines.isEmpty() && lines.last().isEmpty())
            lines.removeLast();
        return lines;
    }

    static void writeLogOfSize(qint64 size)
    {
        QFile file(Environment::logFilePath());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // Sets the length without writing the content byte by byte.
        ASSERT_TRUE(file.resize(size));
    }
};

TEST_F(EnvironmentLogging, LogLivesInTheSharedFolder)
{
    EXPECT_EQ(Environment::logFilePath(),
              TestHome::root() + QStringLiteral("/data/Orbeline/Lumvane Photo/LumvaneLR.log"));
}

TEST_F(EnvironmentLogging, LogOfExactlyTheLimitSurvivesStartUp)
{
    writeLogOfSize(1000000);
    Environment::initLogging();
    // At exactly 1000000 bytes the file is kept, and growing beyond that shows the start-up lines
    // were appended to it.
    EXPECT_GT(QFileInfo(Environment::logFilePath()).size(), 1000000);
}

TEST_F(EnvironmentLogging, LogOverTheLimitIsDeletedAtStartUp)
{
    // One byte over the limit: the old content goes and only the few start-up lines remain, well
    // below 1000 bytes.
    writeLogOfSize(1000001);
    Environment::initLogging();
    const qint64 size = QFileInfo(Environment::logFilePath()).size();
    EXPECT_GT(size, 0) << "start-up lines begin a new log";
    EXPECT_LT(size, 1000);
}

TEST_F(EnvironmentLogging, StartUpLines)
{
    // The temporary QSettings object ends with the statement and writes the value out, so it is
    // stored before logging starts.
    QSettings(QStringLiteral("Orbeline"), QStringLiteral("Lumvane Photo"))
        .setValue(QStringLiteral("SelectedLocale"), QStringLiteral("fr"));
    Environment::initLogging();
    const QStringList lines = logLines();
    ASSERT_EQ(lines.size(), 2);
    EXPECT_TRUE(lines[0].contains(QStringLiteral(" Debug: LOCALE from settings \"fr\" (")));
    EXPECT_TRUE(lines[1].contains(QStringLiteral(" Debug: Product Patchset unknown (")));
    // Removed for the second half below, and so that no later test finds a French locale.
    QSettings(QStringLiteral("Orbeline"), QStringLiteral("Lumvane Photo")).remove(QStringLiteral("SelectedLocale"));

    QFile::remove(Environment::logFilePath());
    Environment::initLogging();
    EXPECT_EQ(logLines().size(), 1) << "no locale line without a stored locale";
}

TEST_F(EnvironmentLogging, LineFormatPerMessageType)
{
    struct Case {
        QtMsgType type;
        const char* word;
    };
    const Case cases[] = {
        { QtDebugMsg, "Debug" },
        { QtInfoMsg, "Info" },
        { QtWarningMsg, "Warning" },
        { QtCriticalMsg, "Critical" },
    };
    // A default context has no file, function or line, which the log shows as (null):0, (null).
    const QMessageLogContext none;
    // The category given here must not show up: the anchored pattern below has no room for it.
    const QMessageLogContext known("Loader.cpp", 42, "void Loader::load()", "core.lib");
    for (const Case& c : cases) {
        QFile::remove(Environment::logFilePath());
        // Called directly, without installing it as the handler, so the test chooses the context
        // itself. The fatal type is left to its own test because it aborts.
        Environment::redirectMessageOutput(c.type, none, QStringLiteral("x"));
        Environment::redirectMessageOutput(c.type, known, QString::fromUtf8("Grüße"));
        const QStringList lines = logLines();
        ASSERT_EQ(lines.size(), 2) << c.word;
        const QRegularExpression plain(QStringLiteral("^%1 %2: x \\(\\(null\\):0, \\(null\\)\\)$")
                                           .arg(QLatin1String(kStamp), QLatin1String(c.word)));
        EXPECT_TRUE(plain.match(lines[0]).hasMatch()) << lines[0].toStdString();
        const QRegularExpression located(
            QStringLiteral("^%1 %2: Grüße \\(Loader\\.cpp:42, void Loader::load\\(\\)\\)$")
                .arg(QLatin1String(kStamp), QLatin1String(c.word)));
        EXPECT_TRUE(located.match(lines[1]).hasMatch()) << lines[1].toStdString();
    }
}

TEST_F(EnvironmentLogging, QtMessagesReachTheFileWithoutTheirCategory)
{
    Environment::initLogging();
    QFile::remove(Environment::logFilePath());
    qInfo() << "hello" << QStringLiteral("world") << 3;
    qCWarning(Environment::CoreLibrary) << "Can't find file:" << QStringLiteral("/a/b");
    qWarning("two\nlines");
    const QStringList lines = logLines();
    // Three messages give four lines because the last contains a newline. Its first half carries
    // the stamp and type, its second half the location.
    ASSERT_EQ(lines.size(), 4);
    EXPECT_TRUE(lines[0].contains(QStringLiteral(" Info: hello \"world\" 3 (")));
    EXPECT_TRUE(lines[1].contains(QStringLiteral(" Warning: Can't find file: \"/a/b\" (")));
    EXPECT_FALSE(lines[1].contains(QStringLiteral("core.lib")));
    EXPECT_TRUE(lines[2].endsWith(QStringLiteral(" Warning: two")));
    EXPECT_TRUE(lines[3].startsWith(QStringLiteral("lines (")));
}

TEST_F(EnvironmentLogging, FatalMessageIsWrittenThenAborts)
{
    ::testing::FLAGS_gtest_death_test_style = "threadsafe";
    // The statement runs in a child process. In the threadsafe style the child starts this test
    // afresh, so its SetUp clears the log and what remains for the parent to read is the child's
    // output.
    EXPECT_EXIT(
        {
            disableCoreDumps();
            Environment::initLogging();
            qFatal("the end");
        },
        ::testing::KilledBySignal(SIGABRT), "");
    const QStringList lines = logLines();
    ASSERT_FALSE(lines.isEmpty());
    EXPECT_TRUE(lines.last().contains(QStringLiteral(" Fatal: the end (")));
}

TEST_F(EnvironmentLogging, MissingLogFolderDropsMessages)
{
    // The name points into a folder that ensurePathsExist, called earlier in SetUp, did not
    // create.
    Environment::setLogFileName(QStringLiteral("no-such-folder/LumvaneLR"));
    Environment::initLogging();
    qWarning("lost");
    EXPECT_FALSE(QFileInfo::exists(Environment::logFilePath()));
    // Neither the file nor its folder may appear: the message is dropped without an attempt to
    // make room for it.
    EXPECT_FALSE(QFileInfo::exists(QFileInfo(Environment::logFilePath()).absolutePath()));
}

TEST_F(EnvironmentLogging, LinesFromManyThreadsStayWhole)
{
    Environment::initLogging();
    QFile::remove(Environment::logFilePath());
    const int threads = 8;
    const int perThread = 100;
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t)
        workers.emplace_back([t] {
            for (int i = 0; i < perThread; ++i)
                qInfo("thread %d line %d", t, i);
        });
    // All writers must have ended before the file is read, or the count would depend on timing.
    for (std::thread& w : workers)
        w.join();
    const QStringList lines = logLines();
    // The count of 8 times 100 lines shows lost or split lines; the pattern shows mixed ones. A
    // single digit for the thread is enough for 0 to 7.
    ASSERT_EQ(lines.size(), threads * perThread);
    const QRegularExpression whole(
        QStringLiteral("^%1 Info: thread \\d line \\d+ \\(.*\\)$").arg(QLatin1String(kStamp)));
    for (const QString& line : lines)
        ASSERT_TRUE(whole.match(line).hasMatch()) << line.toStdString();
}

} // namespace
