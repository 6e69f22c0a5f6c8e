// A person's journey through LumvaneLR in a real window: three photographs
// (one a BMP) opened from the command line, the corrected pictures awaited,
// the single, split and before/after views, a 1:1 crop applied, a look from
// the Looks panel, the tone panel's exposure moved, Save all; then the
// written files, the screenshots and the log.
//
// The program is driven with xdotool on the real process, started by
// relative path from the tree root. The screen is 1920x1080 (ctest sets
// LUMVANE_XVFB_SCREEN for scripts/with-xvfb.sh) and the window is sized to
// fill it, so the layout is the same on every run. Keys do what the program
// has keys for (views, modes, crop, paging); the rest is clicked at places
// read from the layout of the forms at that size: the top bar and the right
// panel are anchored to the window's right edge. Where a control shows
// something that can be found in the picture (a slider's handle, a look's
// thumbnail), it is found in the screenshot rather than assumed; a closed
// look group is opened with the keys of the looks view. Every step leaves
// its screenshot in build/test-artifacts/journey/.
//
// A baseline run first corrects copies of two of the photographs without
// any edit (Apply, Ctrl+Return), to tell what the look and the exposure
// changed.

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRect>
#include <QTemporaryDir>
#include <QThread>
#include <QDirIterator>
#include <cmath>
#include <memory>
#include <set>

#include <gtest/gtest.h>
#include <string>

#include "ProgramTestSupport.h"
#include "TestPhotos.h"

namespace {

const int kScreenWidth = 1920;
const int kScreenHeight = 1080;

// The picture of the page grid, between the side panels and above the
// film strip.
const QRect kView(420, 110, 1100, 740);
// The right panel below the top bar.
const QRect kRightPanel(1585, 60, 335, 960);
// The crop panel's aspect-ratio box (CropWidget.ui aspectRatioComboBox)
// and its Apply crop button, in Detailed Edit.
const QPoint kAspectRatioBox(1825, 261);
const QPoint kApplyCrop(1842, 348);
// The Looks tab of Color Grade (toolTabWidgetColor, first tab).
const QPoint kLooksTab(1619, 282);
// The part of the Looks panel that lists the look groups, below its
// strength, saturation and contrast rows.
const QRect kLookList(1600, 470, 290, 430);
// The row of the tone panel's exposure slider in Quick Edit
// (ToneWidget.ui exposureToneSlider) and the part of it the handle moves in.
const int kExposureRow = 206;
const int kExposureRowSlack = 6;
const int kExposureFrom = 1640;
const int kExposureTo = 1900;
// The Save all button of the top bar (applyButton).
const QPoint kSaveAll(1846, 25);

using ProgramTest::readAll;
using ProgramTest::tool;

bool xdotool(const QStringList& arguments)
{
    QProcess p;
    p.start(QStringLiteral("xdotool"), arguments);
    return p.waitForFinished(30000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

void key(const QString& keys)
{
    xdotool({ QStringLiteral("key"), QStringLiteral("--delay"), QStringLiteral("60"), keys });
    QThread::msleep(150);
}

void click(const QPoint& at)
{
    xdotool({ QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y()) });
    QThread::msleep(100);
    xdotool({ QStringLiteral("click"), QStringLiteral("1") });
    QThread::msleep(150);
}

void drag(const QPoint& from, const QPoint& to)
{
    xdotool({ QStringLiteral("mousemove"), QString::number(from.x()), QString::number(from.y()) });
    QThread::msleep(100);
    xdotool({ QStringLiteral("mousedown"), QStringLiteral("1") });
    for (int step = 1; step <= 5; ++step) {
        const QPoint at = from + (to - from) * step / 5;
        QThread::msleep(60);
        xdotool({ QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y()) });
    }
    QThread::msleep(100);
    xdotool({ QStringLiteral("mouseup"), QStringLiteral("1") });
    QThread::msleep(150);
}

// Distinct colours in a part of a picture, every third pixel.
size_t colours(const QImage& image, const QRect& part)
{
    std::set<QRgb> seen;
    const QRect r = part.intersected(image.rect());
    for (int y = r.top(); y <= r.bottom(); y += 3)
        for (int x = r.left(); x <= r.right(); x += 3)
            seen.insert(image.pixel(x, y));
    return seen.size();
}

// The share of pixels of a part that differ by more than a few levels in
// some channel between two pictures of the same size.
double changed(const QImage& a, const QImage& b, const QRect& part)
{
    if (a.size() != b.size())
        return 1.0;
    const QRect r = part.intersected(a.rect());
    long differing = 0;
    long all = 0;
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x) {
            const QRgb p = a.pixel(x, y);
            const QRgb q = b.pixel(x, y);
            ++all;
            if (std::abs(qRed(p) - qRed(q)) > 6 || std::abs(qGreen(p) - qGreen(q)) > 6
                || std::abs(qBlue(p) - qBlue(q)) > 6)
                ++differing;
        }
    return all ? double(differing) / all : 0.0;
}

// Mean absolute difference per channel of two pictures, both scaled to
// 64x64 (levels 0-255).
double meanDifference(const QImage& a, const QImage& b)
{
    const QImage x = a.convertToFormat(QImage::Format_RGB32).scaled(64, 64, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    const QImage y = b.convertToFormat(QImage::Format_RGB32).scaled(64, 64, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    double sum = 0;
    for (int j = 0; j < 64; ++j)
        for (int i = 0; i < 64; ++i) {
            const QRgb p = x.pixel(i, j);
            const QRgb q = y.pixel(i, j);
            sum += std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) + std::abs(qBlue(p) - qBlue(q));
        }
    return sum / (64 * 64 * 3);
}

double meanLevel(const QImage& image)
{
    const QImage x = image.convertToFormat(QImage::Format_RGB32).scaled(64, 64, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    double sum = 0;
    for (int j = 0; j < 64; ++j)
        for (int i = 0; i < 64; ++i)
            sum += qGray(x.pixel(i, j));
    return sum / (64 * 64);
}

// A light handle on a slider's row: the middle of the widest run of light
// pixels between from and to, or -1.
int handleOnRow(const QImage& shot, int row, int from, int to)
{
    int best = -1;
    int bestLength = 0;
    int start = -1;
    for (int x = from; x <= to + 1; ++x) {
        const bool light = x <= to && qGray(shot.pixel(x, row)) > 180;
        if (light && start < 0)
            start = x;
        if (!light && start >= 0) {
            if (x - start > bestLength) {
                bestLength = x - start;
                best = (start + x - 1) / 2;
            }
            start = -1;
        }
    }
    return bestLength >= 6 ? best : -1;
}

// The middle of the first block of a part that holds a picture (many
// colours in 24x24 pixels): a thumbnail among flat controls and text.
QPoint firstPicture(const QImage& shot, const QRect& part)
{
    for (int y = part.top(); y + 24 <= part.bottom(); y += 8)
        for (int x = part.left(); x + 24 <= part.right(); x += 8) {
            std::set<QRgb> seen;
            for (int j = 0; j < 24; j += 2)
                for (int i = 0; i < 24; i += 2)
                    seen.insert(shot.pixel(x + i, y + j));
            if (seen.size() > 90)
                return QPoint(x + 12, y + 12);
        }
    return QPoint();
}

// The first row of a part with anything drawn on its flat ground (a
// group's title), or -1.
int firstDrawnRow(const QImage& shot, const QRect& part)
{
    const QRgb ground = shot.pixel(part.right(), part.top());
    for (int y = part.top(); y <= part.bottom(); ++y)
        for (int x = part.left(); x <= part.right(); ++x) {
            const QRgb p = shot.pixel(x, y);
            if (std::abs(qGray(p) - qGray(ground)) > 60)
                return y;
        }
    return -1;
}

class Journey : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_artifacts = QStringLiteral(LUMVANE_ARTIFACTS) + QStringLiteral("/journey");
        QDir(m_artifacts).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(m_artifacts));
        const QString root = QStringLiteral(LUMVANE_SOURCE_DIR);
        m_program = QDir(root).relativeFilePath(QStringLiteral(LUMVANELR_PATH));
        ASSERT_FALSE(QDir::isAbsolutePath(m_program)) << m_program.toStdString();
        ASSERT_FALSE(m_program.startsWith(QLatin1String("../"))) << "the build tree lies inside the source tree";
    }

    void TearDown() override
    {
        if (m_process && m_process->state() != QProcess::NotRunning) {
            m_process->kill();
            m_process->waitForFinished(5000);
        }
    }

    // Starts the program from the tree root by relative path, as the README
    // does, waits for its window, sizes it to the screen and waits for the
    // first corrected picture.
    void start(const QString& home, const QStringList& files)
    {
        m_process = std::make_unique<QProcess>();
        // User folders of their own for each run.
        m_process->setProcessEnvironment(ProgramTest::programEnvironment(home));
        m_process->setWorkingDirectory(QStringLiteral(LUMVANE_SOURCE_DIR));
        m_process->setProcessChannelMode(QProcess::ForwardedChannels);
        m_process->start(m_program, files);
        ASSERT_TRUE(m_process->waitForStarted(10000)) << m_program.toStdString();

        m_window = ProgramTest::findWindow(*m_process, 60000, 200);
        ASSERT_FALSE(m_window.isEmpty()) << "no window of LumvaneLR";
        xdotool({ QStringLiteral("windowmove"), m_window, QStringLiteral("0"), QStringLiteral("0") });
        xdotool({ QStringLiteral("windowsize"), m_window, QString::number(kScreenWidth), QString::number(kScreenHeight) });
        xdotool({ QStringLiteral("windowfocus"), QStringLiteral("--sync"), m_window });

        // The spinner on its dark ground has few colours, a photograph many.
        QImage picture;
        QElapsedTimer clock;
        clock.start();
        do {
            QThread::msleep(300);
            picture = screen();
        } while ((picture.isNull() || colours(picture, kView) < 2000) && clock.elapsed() < 60000);
        ASSERT_GE(colours(picture, kView), 2000u) << "no corrected picture in the view";
        // The window has its size and has settled.
        QThread::msleep(700);
    }

    QImage screen() const
    {
        const QString path = m_dir.filePath(QStringLiteral("screen.png"));
        QFile::remove(path);
        tool(QStringLiteral("import"), { QStringLiteral("-window"), QStringLiteral("root"), path }, 30000);
        return QImage(path).convertToFormat(QImage::Format_RGB32);
    }

    // A screenshot once the window has repainted (two in a row the same,
    // after at least minimumMs), kept under its name; a blank one (one
    // colour, or hardly any) is a failure.
    QImage shot(const QString& name, int minimumMs = 500)
    {
        QThread::msleep(minimumMs);
        QImage image = screen();
        QElapsedTimer clock;
        clock.start();
        for (;;) {
            QThread::msleep(300);
            const QImage next = screen();
            if (next == image || clock.elapsed() > 10000) {
                image = next;
                break;
            }
            image = next;
        }
        EXPECT_FALSE(image.isNull()) << name.toStdString();
        if (image.isNull())
            return image;
        image.save(m_artifacts + QLatin1Char('/') + name + QStringLiteral(".png"));
        EXPECT_GT(colours(image, image.rect()), 200u) << "blank screenshot " << name.toStdString();
        EXPECT_GT(colours(image, kView), 200u) << "no picture in the view of " << name.toStdString();
        m_shots << name;
        return image;
    }

    // The program's end after Save all or Apply, with its exit code.
    int finish(int timeoutMs = 60000)
    {
        if (!m_process->waitForFinished(timeoutMs))
            return -100;
        return m_process->exitStatus() == QProcess::NormalExit ? m_process->exitCode() : -101;
    }

    // Every line of the logs under a data folder that holds "FAIL".
    static QStringList failures(const QString& dataFolder, int* logs)
    {
        QStringList lines;
        *logs = 0;
        QDirIterator it(dataFolder, { QStringLiteral("*.log") }, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            ++*logs;
            for (const QByteArray& line : readAll(it.next()).split('\n'))
                if (line.contains("FAIL"))
                    lines << QString::fromUtf8(line);
        }
        return lines;
    }

    QTemporaryDir m_dir;
    QString m_artifacts;
    QString m_program;
    QString m_window;
    QStringList m_shots;
    std::unique_ptr<QProcess> m_process;
};

} // namespace

TEST_F(Journey, ThreePhotographsViewedCroppedGivenALookExposedAndSaved)
{
    std::string why;
    const std::string folder = vxmtest::testPhotoFolder(&why);
    VXM_NEED_TEST_PHOTOS(folder, why);
    const auto photo = [&folder](const char* name) { return QImage(QString::fromStdString(folder + "/" + name)); };

    // Three photographs of python3-skimage: a JPEG to crop (600x400), a
    // JPEG for the look, a BMP for the exposure; a JPEG already beside the
    // BMP takes the name its result would otherwise get.
    const QString photos = m_dir.filePath(QStringLiteral("photos"));
    const QString baseline = m_dir.filePath(QStringLiteral("baseline"));
    ASSERT_TRUE(QDir().mkpath(photos));
    ASSERT_TRUE(QDir().mkpath(baseline));
    const QString cup = photos + QStringLiteral("/cup.jpg");
    const QString rocket = photos + QStringLiteral("/rocket.jpg");
    const QString cat = photos + QStringLiteral("/cat.bmp");
    const QString taken = photos + QStringLiteral("/cat.jpg");
    ASSERT_TRUE(photo("coffee.png").save(cup, "JPG", 92));
    ASSERT_TRUE(photo("rocket.jpg").save(rocket, "JPG", 92));
    ASSERT_TRUE(photo("chelsea.png").save(cat, "BMP"));
    ASSERT_TRUE(photo("astronaut.png").save(taken, "JPG", 80));
    const QByteArray catBefore = readAll(cat);
    const QByteArray takenBefore = readAll(taken);
    ASSERT_TRUE(QFile::copy(rocket, baseline + QStringLiteral("/rocket.jpg")));
    ASSERT_TRUE(QFile::copy(cat, baseline + QStringLiteral("/cat.bmp")));

    // The baseline: the same two corrected without an edit.
    ASSERT_NO_FATAL_FAILURE(start(m_dir.filePath(QStringLiteral("home-baseline")),
        { baseline + QStringLiteral("/rocket.jpg"), baseline + QStringLiteral("/cat.bmp") }));
    key(QStringLiteral("ctrl+Return"));
    ASSERT_EQ(finish(), 0) << "Apply in the baseline run";
    const QImage rocketPlain(baseline + QStringLiteral("/rocket.jpg"));
    const QImage catPlain(baseline + QStringLiteral("/cat.jpg"));
    ASSERT_FALSE(rocketPlain.isNull());
    ASSERT_FALSE(catPlain.isNull());

    // The journey.
    const QString home = m_dir.filePath(QStringLiteral("home"));
    ASSERT_NO_FATAL_FAILURE(start(home, { cup, rocket, cat }));
    const QImage opened = shot(QStringLiteral("01-opened"));
    EXPECT_GT(colours(opened, QRect(430, 900, 400, 100)), 1000u) << "the film strip's thumbnails";

    // The three views: single, split, before/after side by side.
    key(QStringLiteral("alt+1"));
    const QImage single = shot(QStringLiteral("02-single"));
    key(QStringLiteral("alt+3"));
    const QImage split = shot(QStringLiteral("03-split"));
    key(QStringLiteral("alt+2"));
    const QImage beforeAfter = shot(QStringLiteral("04-before-after"));
    EXPECT_GT(changed(single, split, kView), 0.002) << "Alt+3 shows the split line";
    EXPECT_GT(changed(single, beforeAfter, kView), 0.2) << "Alt+2 shows before and after side by side";
    EXPECT_GT(changed(split, beforeAfter, kView), 0.2);
    key(QStringLiteral("alt+1"));
    const QImage backToSingle = shot(QStringLiteral("05-single-again"));
    EXPECT_LT(changed(single, backToSingle, kView), 0.05) << "Alt+1 goes back to the single view";

    // Crop the cup to 1:1 and apply: C opens Detailed Edit in crop mode,
    // the frame is drawn over the picture.
    key(QStringLiteral("c"));
    const QImage cropMode = shot(QStringLiteral("06-crop-mode"));
    EXPECT_GT(changed(backToSingle, cropMode, kRightPanel), 0.1) << "the crop panel in Detailed Edit";
    // Its border, grid and handles at the least.
    EXPECT_GT(changed(backToSingle, cropMode, kView), 0.004) << "crop mode shows no frame over the picture";
    click(kAspectRatioBox);
    const QImage ratios = shot(QStringLiteral("07-aspect-ratios"));
    EXPECT_GT(changed(cropMode, ratios, QRect(1600, 250, 300, 400)), 0.2) << "the aspect ratio list is open";
    // The list's order is the form's: 1 : 1 (Square) is the tenth.
    key(QStringLiteral("Home"));
    for (int i = 0; i < 9; ++i)
        key(QStringLiteral("Down"));
    key(QStringLiteral("Return"));
    const QImage square = shot(QStringLiteral("08-crop-square"));
    EXPECT_GT(changed(cropMode, square, kView), 0.02) << "the frame does not turn square";
    click(kApplyCrop);
    const QImage cropped = shot(QStringLiteral("09-crop-applied"));
    EXPECT_GT(changed(cropMode, cropped, kRightPanel), 0.002) << "Apply crop ends crop mode";

    // The rocket gets a look: Color Grade, the Looks tab, the first look.
    key(QStringLiteral("ctrl+Right"));
    const QImage second = shot(QStringLiteral("10-second-photograph"));
    EXPECT_GT(changed(cropped, second, kView), 0.3) << "Ctrl+Right shows the next photograph";
    key(QStringLiteral("3"));
    click(kLooksTab);
    const QImage looks = shot(QStringLiteral("11-looks-panel"), 1000);
    QPoint look = firstPicture(looks, kLookList);
    if (look.isNull()) {
        // The groups may be closed: select the first by its title, then
        // open it with the Right key.
        const int title = firstDrawnRow(looks, kLookList);
        if (title >= 0) {
            click(QPoint(kLookList.center().x(), title + 6));
            look = firstPicture(shot(QStringLiteral("11-looks-group")), kLookList);
            if (look.isNull()) {
                key(QStringLiteral("Right"));
                look = firstPicture(shot(QStringLiteral("11-looks-group-open")), kLookList);
            }
        }
    }
    EXPECT_FALSE(look.isNull()) << "no look thumbnail in the Looks panel";
    if (!look.isNull())
        click(look);
    const QImage lookApplied = shot(QStringLiteral("12-look-applied"), 1000);
    EXPECT_GT(changed(looks, lookApplied, kView), 0.1) << "the look does not change the picture";

    // The cat's exposure: Quick Edit's tone panel, the handle dragged right.
    key(QStringLiteral("ctrl+Right"));
    key(QStringLiteral("1"));
    const QImage tone = shot(QStringLiteral("13-tone-panel"));
    EXPECT_GT(changed(lookApplied, tone, kView), 0.3) << "Ctrl+Right shows the third photograph";
    int row = kExposureRow - kExposureRowSlack;
    int handle = -1;
    for (; row <= kExposureRow + kExposureRowSlack && handle < 0; ++row)
        handle = handleOnRow(tone, row, kExposureFrom, kExposureTo);
    --row;
    ASSERT_GE(handle, 0) << "no handle on the exposure slider's row";
    drag(QPoint(handle, row), QPoint(kExposureTo, row));
    const QImage exposed = shot(QStringLiteral("14-exposure-moved"), 1000);
    EXPECT_GT(handleOnRow(exposed, row, kExposureFrom, kExposureTo), handle + 30) << "the handle moved";
    EXPECT_GT(meanDifference(tone.copy(kView), exposed.copy(kView)), 0.4) << "the exposure changes the picture";

    // Save all writes every photograph and closes the window.
    click(kSaveAll);
    ASSERT_EQ(finish(), 0) << "Save all";

    // The written files.
    const QImage cupSaved(cup);
    ASSERT_FALSE(cupSaved.isNull());
    EXPECT_EQ(cupSaved.width(), cupSaved.height())
        << "the cropped photograph is " << cupSaved.width() << "x" << cupSaved.height();
    const QImage rocketSaved(rocket);
    ASSERT_FALSE(rocketSaved.isNull());
    // Without the look the two are the same to the level.
    EXPECT_GT(meanDifference(rocketSaved, rocketPlain), 1.5) << "the look does not change the written pixels";

    EXPECT_EQ(readAll(cat), catBefore) << "the BMP itself is kept";
    EXPECT_EQ(readAll(taken), takenBefore) << "the JPEG beside the BMP is kept";
    const QString catSaved = photos + QStringLiteral("/cat_1.jpg");
    const QImage catResult(catSaved);
    ASSERT_FALSE(catResult.isNull()) << "the BMP's result beside it under a free name: "
                                     << QDir(photos).entryList(QDir::Files).join(QLatin1Char(' ')).toStdString();
    EXPECT_EQ(catResult.size(), QImage(cat).size());
    EXPECT_GT(meanLevel(catResult), meanLevel(catPlain) + 0.4) << "the exposure brightens the written BMP's result";

    // No blank screenshot (checked with each), the log without "FAIL".
    EXPECT_GE(m_shots.size(), 14);
    int logs = 0;
    const QStringList failed = failures(home + QStringLiteral("/data"), &logs);
    EXPECT_GT(logs, 0) << "no log file in the data folder";
    EXPECT_TRUE(failed.isEmpty()) << failed.join(QLatin1Char('\n')).toStdString();
}
