/*
 * Prepares what a test needs to run the program as a process of its own: an environment with
 * private user folders, helper programs with a time-out, a search for the window, and files for
 * handing over by name. findWindow asks through tool, and handedFiles builds its table on
 * runningFolder and callingFolder, so the relative names fit only processes started in those two
 * folders. Nothing here asserts. Failures come back as an empty value or through made, and the
 * caller has to check them.
 */
#include "ProgramTestSupport.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QThread>

#include <sys/stat.h>
#include <unistd.h>

namespace ProgramTest {

QByteArray readAll(const QString& path)
{
    QFile f(path);
    // An empty file gives the same result as an unreadable one.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QString tool(const QString& program, const QStringList& arguments, int timeoutMs)
{
    QProcess p;
    p.start(program, arguments);
    // The exit status and code mean something only once the process has finished, so the wait is
    // tested first. After a time-out the destructor of p kills the program.
    if (!p.waitForFinished(timeoutMs) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return QString();
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

QProcessEnvironment programEnvironment(const QString& home, bool* made)
{
    const QDir dir(home);
    bool all = true;
    // mkpath stands before "&& all" so that a failed folder does not keep the later ones from
    // being made.
    for (const char* folder : { "runtime", "config", "data", "cache" })
        all = QDir().mkpath(dir.filePath(QLatin1String(folder))) && all;
    if (made)
        *made = all;
    ::chmod(QFile::encodeName(dir.filePath(QStringLiteral("runtime"))).constData(), 0700);
    // Starting from the inherited environment keeps entries such as PATH and DISPLAY; each insert
    // below replaces an inherited value.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), dir.filePath(QStringLiteral("runtime")));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), dir.filePath(QStringLiteral("config")));
    env.insert(QStringLiteral("XDG_DATA_HOME"), dir.filePath(QStringLiteral("data")));
    env.insert(QStringLiteral("XDG_CACHE_HOME"), dir.filePath(QStringLiteral("cache")));
    // xdotool sees X11 windows only, so findWindow depends on this platform.
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    return env;
}

QString findWindow(const QProcess& process, int timeoutMs, int pollMs)
{
    QString window;
    QElapsedTimer clock;
    clock.start();
    // The process must already be Running at the call, or the result is empty at once. The clock
    // is read between searches only, so the last search can overrun timeoutMs by its own 5 s
    // limit.
    while (window.isEmpty() && clock.elapsed() < timeoutMs && process.state() == QProcess::Running) {
        // Of several windows the first line is kept: "101\n102" gives "101".
        window = tool(QStringLiteral("xdotool"),
            { QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--pid"),
                QString::number(process.processId()) }, 5000)
                     .section(QLatin1Char('\n'), 0, 0);
        if (window.isEmpty())
            QThread::msleep(pollMs);
    }
    return window;
}

// This folder and callingFolder each have a sibling named other, so "../other/up.jpg" names a
// different file from each.
QString runningFolder(const QString& root)
{
    return QDir(root).filePath(QStringLiteral("running/deep"));
}

QString callingFolder(const QString& root)
{
    return QDir(root).filePath(QStringLiteral("calling/sub"));
}

// The folders come first, then the link, then the files, since each step needs the one before.
// root must be fresh: on a second call symlink fails on the existing name and the result is empty.
std::vector<HandedFile> handedFiles(const QString& root, const std::function<bool(const QString&)>& write)
{
    const QDir top(root);
    const QString running = runningFolder(root), calling = callingFolder(root);
    const QString accented = QStringLiteral("\u00e9t\u00e9 \u30d5\u30a9\u30c8.jpg");
    // through is a link to inner itself, so through/.. is the calling folder
    // to the system; the path cleaned would name the decoy in inner.
    const QString through = calling + QStringLiteral("/inner/through");
    const std::vector<HandedFile> cases {
        { "a bare name", QStringLiteral("z.jpg"), calling + QStringLiteral("/z.jpg"), running + QStringLiteral("/z.jpg") },
        { "./name", QStringLiteral("./dot.jpg"), calling + QStringLiteral("/dot.jpg"), running + QStringLiteral("/dot.jpg") },
        { "../other/name", QStringLiteral("../other/up.jpg"), top.filePath(QStringLiteral("calling/other/up.jpg")),
            top.filePath(QStringLiteral("running/other/up.jpg")) },
        { "an absolute name", through + QStringLiteral("/../abs.jpg"), calling + QStringLiteral("/abs.jpg"),
            calling + QStringLiteral("/inner/abs.jpg") },
        { "a name that is not ASCII", accented, calling + QLatin1Char('/') + accented,
            running + QLatin1Char('/') + accented },
        // Split at "::", the tail would name the file of the running folder.
        { "a name holding \"::\"", QStringLiteral("a::b.jpg"), calling + QStringLiteral("/a::b.jpg"),
            running + QStringLiteral("/b.jpg") },
        // The JPEG is made beside the name as given, not beside the file the
        // link names: the name arrives byte for byte.
        { "an absolute name of a BMP through a link", calling + QStringLiteral("/scan.bmp"),
            calling + QStringLiteral("/scan.jpg"), top.filePath(QStringLiteral("calling/other/real.jpg")) },
    };
    // mkpath makes the parents too, so calling/sub comes with calling/sub/inner.
    for (const char* folder : { "running/deep", "running/other", "calling/sub/inner", "calling/other" }) {
        if (!QDir().mkpath(top.filePath(QLatin1String(folder))))
            return {};
    }
    // The system resolves the target "." from the folder that holds the link, which is inner.
    if (::symlink(".", QFile::encodeName(through).constData()) != 0)
        return {};
    for (const HandedFile& c : cases) {
        // Neither JPEG of this case may exist beforehand, or a test could not tell which one the
        // program made.
        if (c.argument.endsWith(QLatin1String(".bmp")))
            continue;
        if (!write(c.reached) || !write(c.decoy))
            return {};
    }
    // The BMP lies in another folder, its JPEG not made yet.
    const QString bmp = top.filePath(QStringLiteral("calling/other/real.bmp"));
    QImage scan(96, 64, QImage::Format_RGB32);
    scan.fill(qRgb(120, 90, 60));
    if (!scan.save(bmp, "BMP") || ::symlink(QFile::encodeName(bmp).constData(),
                                       QFile::encodeName(calling + QStringLiteral("/scan.bmp")).constData()) != 0)
        return {};
    return cases;
}

} // namespace ProgramTest
