// LumvaneLR started as a person starts it, by a path relative to the tree
// root and by its absolute path, on a landscape photograph: it finds its
// resources folder, loads all four AI models and detects the scene.

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>

#include <cstdio>

#include <gtest/gtest.h>

#include "ProgramTestSupport.h"
#include "TestPhotos.h"

namespace {

// A landscape photograph of a Debian wallpaper package, or empty.
QString landscape()
{
    for (const char* path : { "/usr/share/wallpapers/EveningGlow/contents/images/1280x800.jpg",
             "/usr/share/wallpapers/BytheWater/contents/images/1280x800.jpg" })
        if (QFileInfo::exists(QLatin1String(path)))
            return QLatin1String(path);
    return QString();
}

QString logOf(const QString& data)
{
    QDirIterator files(data, { QStringLiteral("LumvaneLR.log") }, QDir::Files, QDirIterator::Subdirectories);
    if (!files.hasNext())
        return QString();
    QFile file(files.next());
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// Whether a log line tells that the model file was loaded.
bool loaded(const QString& log, const QString& model)
{
    for (const QString& line : log.split(QLatin1Char('\n')))
        if (line.contains(QLatin1String("AI model loaded: ")) && line.contains(model))
            return true;
    return false;
}

} // namespace

TEST(LumvaneLRResources, FindsItsModelsAndDetectsTheSceneByRelativeAndAbsolutePath)
{
    const QString photo = landscape();
    VXM_NEED_TEST_DATA(!photo.isEmpty(), "no wallpaper package (scripts/setup.sh installs them)");
    const QString program = QFileInfo(QStringLiteral(LUMVANELR_PATH)).absoluteFilePath();
    const QString root = QStringLiteral(LUMVANE_SOURCE_DIR);
    const QString relative = QDir(root).relativeFilePath(program);
    ASSERT_FALSE(QDir::isAbsolutePath(relative));

    for (const QString& started : { relative, program }) {
        SCOPED_TRACE(started.toStdString());
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        bool made = false;
        const QProcessEnvironment env = ProgramTest::programEnvironment(dir.path(), &made);
        ASSERT_TRUE(made) << "the program's user folders";
        const QString copy = dir.filePath(QStringLiteral("landscape.jpg"));
        ASSERT_TRUE(QFile::copy(photo, copy));

        QProcess process;
        process.setProcessEnvironment(env);
        process.setWorkingDirectory(root);
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process.start(started, { copy });
        ASSERT_TRUE(process.waitForStarted(10000));

        static const QRegularExpression detected(QStringLiteral("detected as: photo (\\d+)"));
        QString log;
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < 60000 && process.state() == QProcess::Running) {
            log = logOf(dir.filePath(QStringLiteral("data")));
            if (detected.match(log).hasMatch())
                break;
            QThread::msleep(250);
        }
        process.kill();
        process.waitForFinished(10000);
        for (const char* model :
            { "pro_and_universal_20211221.pnn", "skintone_20211221.pnn", "aicolor.pnn", "dynamic.pnn" })
            EXPECT_TRUE(loaded(log, QLatin1String(model)))
                << model;
        EXPECT_FALSE(log.contains(QLatin1String("FAIL to load"))) << log.toStdString();
        const QRegularExpressionMatch match = detected.match(log);
        ASSERT_TRUE(match.hasMatch()) << "no scene detection in the log";
        // Class 0 is what a missing scene model leaves.
        EXPECT_GT(match.captured(1).toInt(), 0);
        // The shipped output looks reached the user's looks folder.
        bool looks = false;
        for (QDirIterator it(dir.filePath(QStringLiteral("data")), { QStringLiteral("localize.xml") }, QDir::Files,
                 QDirIterator::Subdirectories);
             it.hasNext();)
            looks = it.next().endsWith(QLatin1String("/Looks/Output/Film/localize.xml")) || looks;
        EXPECT_TRUE(looks) << "no output looks";
    }
}
