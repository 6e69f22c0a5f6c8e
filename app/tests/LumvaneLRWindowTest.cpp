// LumvaneLR in a real window under a private X server, as the external
// editor hands it photographs: the window shows the first file, later
// instances add theirs, Ctrl+Return corrects all four in place and quits;
// started on files it cannot open, it tells so and ends without a window.
// The screenshot is left in build/test-artifacts/ for a person to look at.

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QThread>
#include <algorithm>
#include <functional>
#include <map>
#include <set>

#include <gtest/gtest.h>
#include <string>

#include "ProgramTestSupport.h"
#include "TestPhotos.h"
#include "UnreadableFiles.h"

#include <sys/stat.h>
#include <xcb/xcb.h>

#include <signal.h>

namespace {

using ProgramTest::findWindow;
using ProgramTest::programEnvironment;
using ProgramTest::readAll;
using ProgramTest::tool;

// A photograph of python3-skimage as a JPEG.
bool writePhoto(const std::string& folder, const char* name, const QString& path)
{
    const QImage photo(QString::fromStdString(folder + "/" + name));
    return !photo.isNull() && photo.save(path, "JPG", 92);
}

// Distinct colours in the middle of a screenshot: the page grid's picture
// has many, the loading spinner on its dark ground few.
size_t coloursInTheMiddle(const QImage& shot)
{
    std::set<QRgb> colours;
    for (int y = shot.height() / 5; y < shot.height() * 3 / 4; y += 3)
        for (int x = shot.width() / 3; x < shot.width() * 9 / 10; x += 3)
            colours.insert(shot.pixel(x, y));
    return colours.size();
}

// Starts LumvaneLR on files in env (in folder, when given), its error
// output passed on; whether it started.
bool startProgram(QProcess& program, const QProcessEnvironment& env, const QStringList& files,
    const QString& folder = QString())
{
    program.setProcessEnvironment(env);
    if (!folder.isEmpty())
        program.setWorkingDirectory(folder);
    program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    program.start(QStringLiteral(LUMVANELR_PATH), files);
    return program.waitForStarted(10000);
}

// The exit code of a later start on files (in folder, when given) that
// ends within a minute; -100 when it does not.
int laterStart(const QProcessEnvironment& env, const QStringList& files, const QString& folder = QString())
{
    QProcess later;
    if (!startProgram(later, env, files, folder) || !later.waitForFinished(60000))
        return -100;
    return later.exitCode();
}

// Focuses a window and types keys into it.
void keysTo(const QString& window, const QString& keys)
{
    tool(QStringLiteral("xdotool"), { QStringLiteral("windowfocus"), QStringLiteral("--sync"), window });
    tool(QStringLiteral("xdotool"), { QStringLiteral("key"), keys });
}

// The visible windows of the process other than its main window: its
// dialogs, a progress window, a tool tip.
QStringList otherWindows(const QProcess& process, const QString& window)
{
    QStringList shown = tool(QStringLiteral("xdotool"),
        { QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--pid"),
            QString::number(process.processId()) })
                            .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    shown.removeAll(window);
    return shown;
}

// A busy machine can stall one grab: a few tries, each bounded.
QImage screenshot(const QString& window, const QString& path)
{
    QImage shot;
    for (int attempt = 0; attempt < 3 && shot.isNull(); ++attempt) {
        QFile::remove(path);
        tool(QStringLiteral("import"), { QStringLiteral("-window"), window, path }, 20000);
        shot = QImage(path);
    }
    return shot;
}

// A screenshot every half second until one is ready or timeoutMs have
// passed; the last one.
QImage screenshotWhenReady(const QString& window, const QString& path, const std::function<bool(const QImage&)>& ready,
    int timeoutMs)
{
    QImage shot;
    QElapsedTimer clock;
    clock.start();
    do {
        QThread::msleep(500);
        shot = screenshot(window, path);
    } while ((shot.isNull() || !ready(shot)) && clock.elapsed() < timeoutMs);
    return shot;
}

bool isAmber(QRgb c)
{
    return qRed(c) > 200 && qGreen(c) > 120 && qGreen(c) < 170 && qBlue(c) < 80;
}

// Separate patches of the program's amber across a band of rows: runs of
// columns holding amber, at least minWidth wide, split by 6 columns
// without. The selected film-strip item's outline is one; each notice of an
// unreadable file's thumbnail is one more.
int amberPatches(const QImage& shot, int top, int bottom, int minWidth = 30)
{
    int patches = 0, run = 0, gap = 0;
    for (int x = 0; x < shot.width(); ++x) {
        bool any = false;
        for (int y = std::max(top, 0); y < std::min(bottom, shot.height()) && !any; ++y)
            any = isAmber(shot.pixel(x, y));
        if (any) {
            run += gap + 1;
            gap = 0;
        } else if (run > 0 && ++gap >= 6) {
            patches += run >= minWidth;
            run = gap = 0;
        }
    }
    return patches + (run >= minWidth);
}

int amberIn(const QImage& shot, const QRect& rect)
{
    int count = 0;
    for (int y = rect.top(); y <= rect.bottom(); ++y)
        for (int x = rect.left(); x <= rect.right(); ++x)
            count += isAmber(shot.pixel(x, y));
    return count;
}

// A folder of the test's own, the program's user folders in it.
class LumvaneLRWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_env = programEnvironment(m_dir.path());
    }

    QTemporaryDir m_dir;
    QProcessEnvironment m_env;
};

} // namespace

TEST_F(LumvaneLRWindow, PhotographsFromThreeInstancesAreCorrectedInPlaceByCtrlReturn)
{
    std::string why;
    const std::string folder = vxmtest::testPhotoFolder(&why);
    VXM_NEED_TEST_PHOTOS(folder, why);
    QStringList photos;
    QList<QByteArray> before;
    const char* sources[] = { "astronaut.png", "coffee.png", "chelsea.png", "astronaut.png" };
    for (const char* name : { "a.jpg", "b.jpg", "c.jpg", "d.jpg" }) {
        photos << m_dir.filePath(QLatin1String(name));
        ASSERT_TRUE(writePhoto(folder, sources[photos.size() - 1], photos.last()));
        before << readAll(photos.last());
    }

    QProcess primary;
    ASSERT_TRUE(startProgram(primary, m_env, { photos[0] }));

    // The window, once it is mapped and has painted its first page.
    const QString window = findWindow(primary);
    ASSERT_FALSE(window.isEmpty()) << "no window of LumvaneLR";

    // Screenshots until the corrected photograph has replaced the spinner.
    const QString artifacts = QStringLiteral(LUMVANE_ARTIFACTS);
    QDir().mkpath(artifacts);
    const QString shot = artifacts + QStringLiteral("/lumvanelr-window.png");
    const QImage picture = screenshotWhenReady(
        window, shot, [](const QImage& image) { return coloursInTheMiddle(image) >= 2000; }, 90000);
    ASSERT_FALSE(picture.isNull()) << "screenshot " << shot.toStdString();
    EXPECT_GE(coloursInTheMiddle(picture), 2000u) << "the photograph in the page grid";
    EXPECT_GE(picture.width(), 800);
    EXPECT_GE(picture.height(), 500);
    std::set<QRgb> colours;
    for (int y = 0; y < picture.height(); y += 7)
        for (int x = 0; x < picture.width(); x += 7)
            colours.insert(picture.pixel(x, y));
    EXPECT_GT(colours.size(), 50u) << "not one flat colour";

    // Two later instances hand over their files and end with the answer 0.
    for (const QStringList& files : { QStringList { photos[1] }, QStringList { photos[2], photos[3] } })
        EXPECT_EQ(laterStart(m_env, files), 0);
    QThread::sleep(2);

    keysTo(window, QStringLiteral("ctrl+Return"));
    ASSERT_TRUE(primary.waitForFinished(120000));
    EXPECT_EQ(primary.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(primary.exitCode(), 0);
    for (int i = 0; i < photos.size(); ++i) {
        const QByteArray after = readAll(photos[i]);
        EXPECT_NE(after, before[i]) << photos[i].toStdString();
        EXPECT_TRUE(after.contains("Lumvane Photo")) << photos[i].toStdString();
    }
    EXPECT_FALSE(tool(QStringLiteral("find"), { m_dir.path(), QStringLiteral("-name"), QStringLiteral("lastused.*") }).isEmpty())
        << "the last-used preset file";
}

// Later starts in another folder hand their files to the window: Ctrl+Return
// writes the file each name gives from the later start's folder, and none
// of the same name in the window's folder.
TEST_F(LumvaneLRWindow, LaterStartsInAnotherFolderAddTheFilesTheyName)
{
    const auto picture = [](const QString& path) {
        QImage image(160, 120, QImage::Format_RGB888);
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                image.setPixel(x, y, qRgb(40 + x, 30 + y, 90));
        return image.save(path, "JPG", 90);
    };
    const std::vector<ProgramTest::HandedFile> cases = ProgramTest::handedFiles(m_dir.path(), picture);
    ASSERT_FALSE(cases.empty());
    std::map<QString, QByteArray> before;
    for (const auto& c : cases)
        before[c.reached] = readAll(c.reached), before[c.decoy] = readAll(c.decoy);
    const QString running = ProgramTest::runningFolder(m_dir.path());
    ASSERT_TRUE(picture(running + QStringLiteral("/first.jpg")));

    QProcess primary;
    ASSERT_TRUE(startProgram(primary, m_env, { QStringLiteral("first.jpg") }, running));
    const QString window = findWindow(primary);
    ASSERT_FALSE(window.isEmpty()) << "no window of LumvaneLR";
    for (const auto& c : cases)
        EXPECT_EQ(laterStart(m_env, { c.argument }, ProgramTest::callingFolder(m_dir.path())), 0) << c.name;
    QThread::sleep(2);

    keysTo(window, QStringLiteral("ctrl+Return"));
    ASSERT_TRUE(primary.waitForFinished(120000));
    EXPECT_EQ(primary.exitCode(), 0);
    for (const auto& c : cases) {
        EXPECT_TRUE(readAll(c.reached).contains("Lumvane Photo")) << c.name;
        EXPECT_TRUE(readAll(c.decoy) == before[c.decoy]) << c.name << ": the window's file of that name";
    }
}

// An empty argument names no file: beside the names of the first start
// and of later ones it is dropped. A message about it would hold the
// window, which then would not take Ctrl+Return; it writes every
// photograph named.
TEST_F(LumvaneLRWindow, EmptyArgumentsAreDroppedAndTheNamesBesideThemOpen)
{
    const auto picture = [](const QString& path) {
        QImage image(160, 120, QImage::Format_RGB888);
        image.fill(QColor(150, 110, 70));
        return image.save(path, "JPG", 90);
    };
    const QString a = m_dir.filePath(QStringLiteral("a.jpg")), b = m_dir.filePath(QStringLiteral("b.jpg")),
                  c = m_dir.filePath(QStringLiteral("c.jpg"));
    for (const QString& photo : { a, b, c })
        ASSERT_TRUE(picture(photo));

    QProcess primary;
    ASSERT_TRUE(startProgram(primary, m_env, { QStringLiteral("a.jpg"), QString() }, m_dir.path()));
    const QString window = findWindow(primary);
    ASSERT_FALSE(window.isEmpty()) << "no window of LumvaneLR";
    EXPECT_EQ(laterStart(m_env, { QStringLiteral("b.jpg"), QString() }, m_dir.path()), 0);
    EXPECT_EQ(laterStart(m_env, { QString(), QStringLiteral("c.jpg") }, m_dir.path()), 0);
    QThread::sleep(2);

    keysTo(window, QStringLiteral("ctrl+Return"));
    ASSERT_TRUE(primary.waitForFinished(120000));
    EXPECT_EQ(primary.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(primary.exitCode(), 0);
    for (const QString& photo : { a, b, c })
        EXPECT_TRUE(readAll(photo).contains("Lumvane Photo")) << photo.toStdString();
}

// A later start that gives up while the window's message about its file
// is open: the window answers no one, goes on, and takes the next start's
// photograph, which Ctrl+Return writes.
TEST_F(LumvaneLRWindow, ALaterStartThatEndsBeforeItsAnswerLeavesTheWindowRunning)
{
    const auto picture = [](const QString& path) {
        QImage image(160, 120, QImage::Format_RGB888);
        image.fill(QColor(70, 110, 150));
        return image.save(path, "JPG", 90);
    };
    const QString running = ProgramTest::runningFolder(m_dir.path()), calling = ProgramTest::callingFolder(m_dir.path());
    ASSERT_TRUE(QDir().mkpath(running) && QDir().mkpath(calling));
    const QString first = running + QStringLiteral("/x.jpg"), next = calling + QStringLiteral("/next.jpg");
    ASSERT_TRUE(picture(first) && picture(next));
    const QByteArray nextBefore = readAll(next);
    {
        QFile notes(calling + QStringLiteral("/notes.txt"));
        ASSERT_TRUE(notes.open(QIODevice::WriteOnly));
        notes.write("not a picture\n");
    }

    QProcess primary;
    ASSERT_TRUE(startProgram(primary, m_env, { QStringLiteral("x.jpg") }, running));
    const QString window = findWindow(primary);
    ASSERT_FALSE(window.isEmpty()) << "no window of LumvaneLR";

    QProcess later;
    ASSERT_TRUE(startProgram(later, m_env, { QStringLiteral("notes.txt") }, calling));
    // The window's message about the file: a second window of the program.
    QString box;
    QElapsedTimer clock;
    clock.start();
    while (box.isEmpty() && clock.elapsed() < 60000 && primary.state() == QProcess::Running) {
        QThread::msleep(300);
        const QStringList shown = otherWindows(primary, window);
        if (!shown.isEmpty())
            box = shown.last();
    }
    ASSERT_FALSE(box.isEmpty()) << "no message about the text file";
    EXPECT_FALSE(later.waitForFinished(500)) << "the later start waits for its answer";
    later.terminate();
    ASSERT_TRUE(later.waitForFinished(10000));
    QThread::msleep(500);
    keysTo(box, QStringLiteral("Return"));
    EXPECT_FALSE(primary.waitForFinished(3000)) << "the window ended, code " << primary.exitCode();
    ASSERT_EQ(primary.state(), QProcess::Running);

    EXPECT_EQ(laterStart(m_env, { QStringLiteral("next.jpg") }, calling), 0);
    QThread::sleep(2);
    keysTo(window, QStringLiteral("ctrl+Return"));
    ASSERT_TRUE(primary.waitForFinished(120000));
    EXPECT_EQ(primary.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(primary.exitCode(), 0);
    EXPECT_NE(readAll(next), nextBefore);
    EXPECT_TRUE(readAll(next).contains("Lumvane Photo"));
}

// Every top-level window the program maps is seen through the root
// window's structure events: the message box, and after it nothing.
TEST_F(LumvaneLRWindow, OnlyUnsupportedFilesShowTheMessageButNeverTheWindow)
{
    const QString notes = m_dir.filePath(QStringLiteral("notes.xyz"));
    {
        QFile file(notes);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("not a picture\n");
    }

    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    ASSERT_FALSE(xcb_connection_has_error(connection));
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(connection, root, XCB_CW_EVENT_MASK, &mask);
    xcb_flush(connection);

    QProcess program;
    ASSERT_TRUE(startProgram(program, m_env, { notes }));

    std::vector<xcb_window_t> beforeAnswer;
    std::vector<xcb_window_t> afterAnswer;
    bool answered = false;
    QElapsedTimer clock;
    clock.start();
    QElapsedTimer drained;
    while (clock.elapsed() < 90000) {
        while (xcb_generic_event_t* event = xcb_poll_for_event(connection)) {
            if ((event->response_type & 0x7f) == XCB_MAP_NOTIFY) {
                const auto* map = reinterpret_cast<xcb_map_notify_event_t*>(event);
                if (!map->override_redirect)
                    (answered ? afterAnswer : beforeAnswer).push_back(map->window);
            }
            free(event);
        }
        if (program.state() == QProcess::NotRunning) {
            // Events sent just before the end still arrive.
            if (!drained.isValid())
                drained.start();
            else if (drained.elapsed() > 500)
                break;
        } else if (!answered && !beforeAnswer.empty()) {
            QThread::msleep(500);
            const QString box = QString::number(beforeAnswer.back());
            keysTo(box, QStringLiteral("Return"));
            answered = true;
        }
        program.waitForFinished(20);
    }
    xcb_disconnect(connection);

    ASSERT_EQ(program.state(), QProcess::NotRunning) << "LumvaneLR did not end";
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 1);
    EXPECT_EQ(beforeAnswer.size(), 1u) << "the message box alone";
    EXPECT_TRUE(answered);
    EXPECT_TRUE(afterAnswer.empty()) << "a window was shown after the message";
}

// Six files that cannot be read beside one photograph: as soon as their
// loads fail each thumbnail turns into a notice (no endless loading
// picture) and the view shows the current file's notice instead of a
// spinner; Ctrl+Return writes only the photograph and says which files
// could not be read. The screenshots are left in build/test-artifacts/.
TEST_F(LumvaneLRWindow, UnreadableFilesShowWhyAtOnceAndAreNotSaved)
{
    std::string why;
    const std::string folder = vxmtest::testPhotoFolder(&why);
    VXM_NEED_TEST_PHOTOS(folder, why);

    QStringList files;
    for (const unreadable::Kind& kind : unreadable::kinds()) {
        files << unreadable::write(QDir(m_dir.path()), kind);
        ASSERT_FALSE(files.last().isEmpty()) << kind.what;
    }
    const QString photo = m_dir.filePath(QStringLiteral("photo.jpg"));
    ASSERT_TRUE(writePhoto(folder, "coffee.png", photo));
    const QByteArray photoBefore = readAll(photo), textBefore = readAll(files.first());
    files << photo;

    QProcess program;
    ASSERT_TRUE(startProgram(program, m_env, files));
    const QString window = findWindow(program);
    ASSERT_FALSE(window.isEmpty()) << "no window of LumvaneLR";

    const QString artifacts = QStringLiteral(LUMVANE_ARTIFACTS);
    QDir().mkpath(artifacts);
    const QString shot = artifacts + QStringLiteral("/lumvanelr-unreadable.png");
    // The film strip lies in the lowest quarter of the window, the view
    // above it; the selected item's outline is one amber patch, each
    // notice another. A window of 1280 pixels shows four of the items.
    auto strip = [](const QImage& image) { return amberPatches(image, image.height() * 3 / 4, image.height()); };
    const QImage picture = screenshotWhenReady(window, shot, [&](const QImage& image) { return strip(image) >= 4; }, 60000);
    ASSERT_FALSE(picture.isNull());
    EXPECT_GE(strip(picture), 4) << "a notice on each unreadable file's thumbnail; see " << shot.toStdString();

    // The current file (the text file) shows its notice in the view, and
    // nothing there moves: no spinner.
    const QRect middle(picture.width() / 4, picture.height() / 5, picture.width() / 2, picture.height() / 2);
    QThread::msleep(800);
    const QImage later = screenshot(window, artifacts + QStringLiteral("/lumvanelr-unreadable-later.png"));
    EXPECT_GT(amberIn(picture, middle), 200) << "the notice in the view";
    EXPECT_EQ(later.copy(middle), picture.copy(middle)) << "the view is still (no spinner)";

    // Ctrl+Return: one message about the files that could not be read, and
    // Return answers it. The search can find the progress dialog or a tool
    // tip beside the message, and a busy machine can lose a key: every other
    // window of the program is answered, again, until the program ends.
    keysTo(window, QStringLiteral("ctrl+Return"));
    QString box;
    QImage message;
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 90000 && program.state() == QProcess::Running) {
        QThread::msleep(300);
        const QStringList others = otherWindows(program, window);
        if (others.isEmpty())
            continue;
        box = others.last();
        QThread::msleep(500);
        // The whole screen: a grab of a dialog that closes meanwhile stalls.
        message = screenshot(QStringLiteral("root"), artifacts + QStringLiteral("/lumvanelr-unreadable-message.png"));
        for (const QString& other : others)
            keysTo(other, QStringLiteral("Return"));
        program.waitForFinished(5000);
    }
    ASSERT_FALSE(box.isEmpty()) << "no message box";
    EXPECT_FALSE(message.isNull());
    ASSERT_EQ(program.state(), QProcess::NotRunning) << "the program goes on after its message";
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 0);
    EXPECT_NE(readAll(photo), photoBefore);
    EXPECT_TRUE(readAll(photo).contains("Lumvane Photo"));
    EXPECT_EQ(readAll(files.first()), textBefore);
    EXPECT_FALSE(QFileInfo::exists(files.at(4))) << "nothing written at the missing path";
    EXPECT_TRUE(QFileInfo(files.at(3)).isDir());
    EXPECT_EQ(unreadable::pipeReaders(), 0) << "the program opened the pipe for reading";
}

namespace {

// Answers every window of the program but its main window, again, until
// none is left or the program ends (within timeoutMs); whether there was
// one.
bool answerOtherWindows(QProcess& program, const QString& window, int timeoutMs)
{
    QElapsedTimer clock;
    clock.start();
    bool seen = false;
    while (clock.elapsed() < timeoutMs && !program.waitForFinished(300)) {
        const QStringList others = otherWindows(program, window);
        if (others.isEmpty()) {
            if (seen)
                break;
            continue;
        }
        seen = true;
        QThread::msleep(500);
        for (const QString& other : others)
            keysTo(other, QStringLiteral("Return"));
    }
    return seen;
}

} // namespace

// A pipe named like a photograph beside one, with nothing ever written
// into it: the window never waits on it. Save all (Ctrl+Alt+S, the Save all
// button) writes the photograph, tells of the pipe and ends the program.
// Every wait is bounded; a program that hangs is killed with its QProcess.
TEST_F(LumvaneLRWindow, APipeAmongThePhotographsHoldsNeitherTheWindowNorSaveAll)
{
    const QString pipe = m_dir.filePath(QStringLiteral("f.jpg")), photo = m_dir.filePath(QStringLiteral("b.jpg"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    {
        QImage image(160, 120, QImage::Format_RGB888);
        image.fill(QColor(110, 150, 70));
        ASSERT_TRUE(image.save(photo, "JPG", 90));
    }
    const QByteArray before = readAll(photo);

    QProcess program;
    ASSERT_TRUE(startProgram(program, m_env, { pipe, photo }));
    const QString window = findWindow(program);
    ASSERT_FALSE(window.isEmpty()) << "no window of LumvaneLR";
    QThread::sleep(2);

    keysTo(window, QStringLiteral("ctrl+alt+s"));
    QElapsedTimer clock;
    clock.start();
    while (!readAll(photo).contains("Lumvane Photo") && clock.elapsed() < 60000)
        QThread::msleep(300);
    EXPECT_TRUE(readAll(photo) != before);
    ASSERT_TRUE(readAll(photo).contains("Lumvane Photo")) << "Save All did not write the photograph";
    EXPECT_TRUE(answerOtherWindows(program, window, 60000)) << "no message about the pipe";
    if (program.state() != QProcess::NotRunning)
        program.waitForFinished(30000);
    ASSERT_EQ(program.state(), QProcess::NotRunning) << "Save all did not end the program";
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 0);
    struct stat st;
    ASSERT_EQ(::stat(QFile::encodeName(pipe).constData(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode)) << "nothing written over the pipe";
}

// The copies of the photographs a session wrote over go with the session,
// also with one that was killed: the next session removes them, and its own
// at its end.
TEST_F(LumvaneLRWindow, NoCopyOfAPhotographOutlivesItsSession)
{
    std::string why;
    const std::string folder = vxmtest::testPhotoFolder(&why);
    VXM_NEED_TEST_PHOTOS(folder, why);
    const QString a = m_dir.filePath(QStringLiteral("a.jpg")), b = m_dir.filePath(QStringLiteral("b.jpg"));
    ASSERT_TRUE(writePhoto(folder, "coffee.png", a));
    ASSERT_TRUE(writePhoto(folder, "astronaut.png", b));
    const QByteArray aBefore = readAll(a), bBefore = readAll(b);
    const QString cache = m_env.value(QStringLiteral("XDG_CACHE_HOME"));
    ASSERT_FALSE(cache.isEmpty());
    const auto copyFolders = [&] {
        return tool(QStringLiteral("find"),
            { cache, QStringLiteral("-name"), QStringLiteral("*read-*"), QStringLiteral("-type"), QStringLiteral("d") });
    };

    QProcess killed;
    ASSERT_TRUE(startProgram(killed, m_env, { a }));
    const QString first = findWindow(killed);
    ASSERT_FALSE(first.isEmpty()) << "no window of LumvaneLR";
    QElapsedTimer clock;
    clock.start();
    // A busy machine can lose a key: typed again until the file is written.
    while (readAll(a) == aBefore && clock.elapsed() < 90000) {
        keysTo(first, QStringLiteral("ctrl+s"));
        QThread::msleep(1500);
    }
    ASSERT_NE(readAll(a), aBefore) << "Ctrl+S wrote the photograph";
    ASSERT_FALSE(copyFolders().isEmpty()) << "the copy of the picture read is kept while the session runs";
    ::kill(pid_t(killed.processId()), SIGKILL);
    ASSERT_TRUE(killed.waitForFinished(30000));

    QProcess next;
    ASSERT_TRUE(startProgram(next, m_env, { b }));
    const QString second = findWindow(next);
    ASSERT_FALSE(second.isEmpty()) << "no window of LumvaneLR";
    clock.restart();
    while (next.state() == QProcess::Running && clock.elapsed() < 90000) {
        keysTo(second, QStringLiteral("ctrl+Return"));
        next.waitForFinished(3000);
    }
    ASSERT_EQ(next.state(), QProcess::NotRunning);
    EXPECT_EQ(next.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(next.exitCode(), 0);
    EXPECT_NE(readAll(b), bBefore);
    EXPECT_EQ(copyFolders(), QString()) << "no copy left in " << cache.toStdString();
}
