// Hosts that unload the plug-in library: each runs as a process of its own,
// offscreen and in the test's folders, and must end with status 0 after
// logging a line of its own once it has unloaded the library (and, the Qt
// host, loaded it again).
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>

#include <gtest/gtest.h>

namespace {

struct HostRun {
    int status = -1;
    bool crashed = false;
    QString output;
};

HostRun runHost(const char* program)
{
    QProcess host;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    host.setProcessEnvironment(environment);
    host.setProcessChannelMode(QProcess::MergedChannels);
    host.start(QString::fromUtf8(program), { QStringLiteral(LUMVANE_LIBRARY) });
    HostRun run;
    if (!host.waitForFinished(120000)) {
        host.kill();
        host.waitForFinished();
    }
    run.crashed = host.exitStatus() == QProcess::CrashExit;
    run.status = host.exitCode();
    run.output = QString::fromLocal8Bit(host.readAll());
    return run;
}

// The library's log, where its own messages go.
QString libraryLog()
{
    QDirIterator files(qEnvironmentVariable("LUMVANE_TEST_ROOT"), { QStringLiteral("LumvanePS.log") }, QDir::Files,
        QDirIterator::Subdirectories);
    if (!files.hasNext())
        return QString();
    QFile file(files.next());
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

} // namespace

TEST(PluginUnloading, HostsGoOnAfterTheLibraryIsUnloaded)
{
    const struct {
        const char* what;
        const char* program;
        const char* lastLine;
    } hosts[] = {
        { "plain C host", C_HOST, "host warning after unload" },
        { "Qt host", QT_HOST, "host handler: host warning after loading again" },
    };
    for (const auto& h : hosts) {
        SCOPED_TRACE(h.what);
        const HostRun run = runHost(h.program);
        EXPECT_FALSE(run.crashed) << run.output.toStdString();
        EXPECT_EQ(run.status, 0) << run.output.toStdString();
        // The library stays resident (see plugin/CMakeLists.txt).
        EXPECT_TRUE(run.output.contains(QStringLiteral("library still loaded"))) << run.output.toStdString();
        EXPECT_TRUE(run.output.contains(QLatin1String(h.lastLine))) << run.output.toStdString();
        EXPECT_FALSE(run.output.contains(QStringLiteral("FAILED"))) << run.output.toStdString();
    }
    // The library logged its own calls and none of the host's messages.
    const QString log = libraryLog();
    EXPECT_TRUE(log.contains(QStringLiteral("Version 1.4.1.500"))) << log.toStdString();
    EXPECT_FALSE(log.contains(QStringLiteral("host warning"))) << log.toStdString();
}
