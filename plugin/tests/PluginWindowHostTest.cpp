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

// How long the host may take for one round (two windows, each shown with
// its photograph and answered); the test's whole time stays well under
// ctest's limit, so a failure still prints the host's output.
const qint64 kRoundLimitMs = 90000;

// One run of xdotool: its output, or why it failed (it could not start,
// did not end, or ended with an error). A search that finds nothing ends
// with status 1 and no message, which is no failure.
struct ToolRun {
    QString output;
    QString error;
};

ToolRun xdotool(const QStringList& arguments)
{
    QProcess tool;
    tool.start(QStringLiteral("xdotool"), arguments);
    ToolRun run;
    if (!tool.waitForStarted(10000)) {
        run.error = QStringLiteral("xdotool could not be started (scripts/setup.sh installs it): ") + tool.errorString();
        return run;
    }
    if (!tool.waitForFinished(20000)) {
        tool.kill();
        tool.waitForFinished();
        run.error = QStringLiteral("xdotool did not end: xdotool ") + arguments.join(QLatin1Char(' '));
        return run;
    }
    run.output = QString::fromUtf8(tool.readAllStandardOutput());
    const QString message = QString::fromUtf8(tool.readAllStandardError()).trimmed();
    const bool nothingFound = arguments.value(0) == QLatin1String("search") && tool.exitCode() == 1
        && message.isEmpty();
    if (tool.exitStatus() != QProcess::NormalExit || (tool.exitCode() != 0 && !nothingFound))
        run.error = QStringLiteral("xdotool %1 failed (status %2): %3")
                        .arg(arguments.join(QLatin1Char(' ')))
                        .arg(tool.exitCode())
                        .arg(message);
    return run;
}

// The host's visible window, or empty; *error says why xdotool failed.
QString hostWindow(qint64 pid, QString* error)
{
    const ToolRun run = xdotool({ QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--pid"),
        QString::number(pid) });
    *error = run.error;
    return run.output.section(QLatin1Char('\n'), 0, 0).trimmed();
}

// Clicks at a point of the top bar of the window, fromRight pixels from its
// right edge. False when the click was not made: *error says why xdotool
// failed, or is empty for a window not yet wide enough.
bool clickTopBar(const QString& window, int fromRight, QString* error)
{
    const ToolRun geometry = xdotool({ QStringLiteral("getwindowgeometry"), QStringLiteral("--shell"), window });
    *error = geometry.error;
    if (!error->isEmpty())
        return false;
    int x = 0;
    int y = 0;
    int width = 0;
    for (const QString& line : geometry.output.split(QLatin1Char('\n'))) {
        if (line.startsWith(QLatin1String("X=")))
            x = line.mid(2).toInt();
        else if (line.startsWith(QLatin1String("Y=")))
            y = line.mid(2).toInt();
        else if (line.startsWith(QLatin1String("WIDTH=")))
            width = line.mid(6).toInt();
    }
    if (width <= fromRight)
        return false;
    *error = xdotool({ QStringLiteral("mousemove"), QString::number(x + width - fromRight),
        QString::number(y + kTopBarMiddle), QStringLiteral("click"), QStringLiteral("1") })
                 .error;
    return error->isEmpty();
}

struct HostRun {
    bool finished = false;
    bool crashed = false;
    int status = -1;
    int windows = 0; // windows found and clicked that then returned
    QString toolError; // why xdotool failed, if it did
    QString output;
};

// Runs the host for rounds rounds and plays the person: for each window it
// announces, finds the host's window and clicks the button it waits for
// until the window returns. A failing xdotool ends the run at once.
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

    HostRun run;
    run.toolError = xdotool({ QStringLiteral("version") }).error;
    if (!run.toolError.isEmpty())
        return run;

    QProcess host;
    host.setProcessEnvironment(environment);
    host.setProcessChannelMode(QProcess::MergedChannels);
    host.start(QStringLiteral(WINDOW_HOST), { QStringLiteral(LUMVANE_LIBRARY), photo, QString::number(rounds) });
    if (!host.waitForStarted(30000))
        return run;
    QElapsedTimer waited;
    waited.start();
    // Windows are announced and return in turn: the n-th return answers the
    // n-th announcement, and counts only when that window was clicked.
    int clickedFor = 0; // the last announced window found and clicked
    int returned = 0;
    const auto countReturns = [&] {
        for (const int now = run.output.count(QStringLiteral("\nreturned ")); returned < now;) {
            ++returned;
            if (clickedFor == returned)
                ++run.windows;
        }
    };
    while (host.state() != QProcess::NotRunning && waited.elapsed() < kRoundLimitMs * rounds
        && run.toolError.isEmpty()) {
        host.waitForReadyRead(200);
        run.output += QString::fromLocal8Bit(host.readAll());
        const int announced = run.output.count(QStringLiteral("waiting for "));
        countReturns();
        if (announced <= returned)
            continue;
        const QString window = hostWindow(host.processId(), &run.toolError);
        if (window.isEmpty())
            continue;
        const bool cancel = run.output.lastIndexOf(QStringLiteral("waiting for cancel"))
            > run.output.lastIndexOf(QStringLiteral("waiting for apply"));
        if (clickTopBar(window, cancel ? kCancelFromRight : kApplyFromRight, &run.toolError))
            clickedFor = announced;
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
    countReturns();
    run.crashed = host.exitStatus() == QProcess::CrashExit;
    run.status = host.exitCode();
    return run;
}

} // namespace

TEST(PluginWindowHost, CancelThenApplyOnAFreshHomeAndUnloadingAndLoadingAgain)
{
    std::string why;
    const std::string photos = vxmtest::testPhotoFolder(&why);
    VXM_NEED_TEST_PHOTOS(photos, why);
    const QString photo = QString::fromStdString(photos) + QStringLiteral("/coffee.png");
    for (const int rounds : { 1, 2 }) {
        SCOPED_TRACE(rounds);
        const HostRun run = runHost(photo, rounds);
        const std::string output = run.output.toStdString();
        ASSERT_TRUE(run.toolError.isEmpty()) << run.toolError.toStdString() << "\n" << output;
        EXPECT_TRUE(run.finished) << output;
        EXPECT_FALSE(run.crashed) << output;
        EXPECT_EQ(run.status, 0) << output;
        EXPECT_EQ(run.windows, 2 * rounds) << output;
        EXPECT_TRUE(run.output.contains(QStringLiteral("round done %1").arg(rounds))) << output;
        EXPECT_TRUE(run.output.contains(QStringLiteral("host done with 0 failures"))) << output;
        EXPECT_FALSE(run.output.contains(QStringLiteral("FAILED"))) << output;
    }
}
