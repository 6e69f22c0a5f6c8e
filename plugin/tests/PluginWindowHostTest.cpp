// A person at the plug-in library's window: plugin_window_host (a host that
// links nothing of Qt or of the library) runs as a process of its own on
// this test's virtual X server with a fresh home; the test presses Cancel
// and then Apply with real clicks (xdotool) and checks that the host ends
// with status 0 after unloading the library, also after loading it again.
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <string>

#include "TestPhotos.h"

namespace {

// The buttons at the right of the window's top bar, from its right edge,
// at the height of the bar's middle.
const int kCancelFromRight = 175;
const int kApplyFromRight = 73;
const int kTopBarMiddle = 25;

QString xdotool(const QStringList& arguments)
{
    QProcess tool;
    tool.start(QStringLiteral("xdotool"), arguments);
    if (!tool.waitForFinished(30000))
        tool.kill();
    return QString::fromUtf8(tool.readAllStandardOutput());
}

// The host's visible window, or empty.
QString hostWindow(qint64 pid)
{
    return xdotool({ QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--pid"),
                       QString::number(pid) })
        .section(QLatin1Char('\n'), 0, 0)
        .trimmed();
}

// Clicks at a point of the top bar of the window, fromRight pixels from its
// right edge.
void clickTopBar(const QString& window, int fromRight)
{
    int x = 0;
    int y = 0;
    int width = 0;
    for (const QString& line : xdotool({ QStringLiteral("getwindowgeometry"), QStringLiteral("--shell"), window })
                                   .split(QLatin1Char('\n'))) {
        if (line.startsWith(QLatin1String("X=")))
            x = line.mid(2).toInt();
        else if (line.startsWith(QLatin1String("Y=")))
            y = line.mid(2).toInt();
        else if (line.startsWith(QLatin1String("WIDTH=")))
            width = line.mid(6).toInt();
    }
    if (width <= fromRight)
        return;
    xdotool({ QStringLiteral("mousemove"), QString::number(x + width - fromRight), QString::number(y + kTopBarMiddle),
        QStringLiteral("click"), QStringLiteral("1") });
}

struct HostRun {
    bool finished = false;
    bool crashed = false;
    int status = -1;
    int windows = 0; // windows that returned after a click
    QString output;
};

// Runs the host for rounds rounds and plays the person: for each window it
// announces, clicks the button it waits for until the window returns.
HostRun runHost(const QString& photo, int rounds)
{
    QTemporaryDir home;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const auto& [name, folder] : { std::pair<const char*, const char*>("HOME", ""), { "XDG_CONFIG_HOME", "/config" },
             { "XDG_DATA_HOME", "/data" }, { "XDG_CACHE_HOME", "/cache" }, { "XDG_RUNTIME_DIR", "/runtime" },
             { "TMPDIR", "/tmp" } }) {
        const QString path = home.path() + QLatin1String(folder);
        QDir().mkpath(path);
        environment.insert(QLatin1String(name), path);
    }
    QFile::setPermissions(home.path() + QStringLiteral("/runtime"), QFileDevice::ReadOwner | QFileDevice::WriteOwner
            | QFileDevice::ExeOwner);
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));

    QProcess host;
    host.setProcessEnvironment(environment);
    host.setProcessChannelMode(QProcess::MergedChannels);
    host.start(QStringLiteral(WINDOW_HOST), { QStringLiteral(LUMVANE_LIBRARY), photo, QString::number(rounds) });
    HostRun run;
    if (!host.waitForStarted(30000))
        return run;
    QElapsedTimer waited;
    waited.start();
    const qint64 limit = 300000LL * rounds;
    while (host.state() != QProcess::NotRunning && waited.elapsed() < limit) {
        host.waitForReadyRead(200);
        run.output += QString::fromLocal8Bit(host.readAll());
        const int announced = run.output.count(QStringLiteral("waiting for "));
        const int returned = run.output.count(QStringLiteral("\nreturned "));
        run.windows = returned;
        if (announced <= returned)
            continue;
        const QString window = hostWindow(host.processId());
        if (window.isEmpty())
            continue;
        const bool cancel = run.output.lastIndexOf(QStringLiteral("waiting for cancel"))
            > run.output.lastIndexOf(QStringLiteral("waiting for apply"));
        clickTopBar(window, cancel ? kCancelFromRight : kApplyFromRight);
        // The window needs a moment to show the photograph and enable Apply.
        QThread::msleep(500);
    }
    if (host.state() != QProcess::NotRunning) {
        host.kill();
        host.waitForFinished();
    } else {
        run.finished = true;
    }
    run.output += QString::fromLocal8Bit(host.readAll());
    run.windows = run.output.count(QStringLiteral("\nreturned "));
    run.crashed = host.exitStatus() == QProcess::CrashExit;
    run.status = host.exitCode();
    return run;
}

} // namespace

TEST(PluginWindowHost, CancelThenApplyOnAFreshHomeAndUnloadingAndLoadingAgain)
{
    std::string why;
    const std::string photos = vxmtest::testPhotoFolder(&why);
    if (photos.empty())
        GTEST_SKIP() << why;
    const QString photo = QString::fromStdString(photos) + QStringLiteral("/coffee.png");
    for (const int rounds : { 1, 2 }) {
        SCOPED_TRACE(rounds);
        const HostRun run = runHost(photo, rounds);
        const std::string output = run.output.toStdString();
        EXPECT_TRUE(run.finished) << output;
        EXPECT_FALSE(run.crashed) << output;
        EXPECT_EQ(run.status, 0) << output;
        EXPECT_EQ(run.windows, 2 * rounds) << output;
        EXPECT_TRUE(run.output.contains(QStringLiteral("round done %1").arg(rounds))) << output;
        EXPECT_TRUE(run.output.contains(QStringLiteral("host done with 0 failures"))) << output;
        EXPECT_FALSE(run.output.contains(QStringLiteral("FAILED"))) << output;
    }
}
