// The program's pieces in one process: the preset look-up, the window
// options, the messages, the export server over the real engine host and
// the external-editor window's in-place writes.

#include <QCoreApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QMessageBox>
#include <QSettings>
#include <QTemporaryDir>
#include <QThreadPool>
#include <QAction>
#include <QCommandLineOption>
#include <QTimer>
#include <QToolButton>
#include <QUndoGroup>
#include <QUndoStack>
#include <algorithm>
#include <cmath>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <optional>

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "CropSettings.h"
#include "Environment.h"
#include "EventLoopWaits.h"
#include "LRMainWindow.h"
#include "MainWindowOptions.h"
#include "OpenFileManager.h"
#include "OtherUser.h"
#include "Preset.h"
#include "PresetFile.h"
#include "PresetGroup.h"
#include "ProgramEntry.h"
#include "ProgramMessages.h"
#include "QVXMParams.h"
#include "QVXMPlatform.h"
#include "SDGroupManager.h"
#include "TestFiles.h"
#include "TestHome.h"
#include "UnreadableFiles.h"
#include "VxmImage.h"

using testwaits::waitUntil;

namespace {

// A file that cannot be opened reads as empty bytes, just like an empty file. A changed result
// therefore does not by itself show that a picture was written, which is why many tests also look
// for a writer's mark in the bytes or decode the result.
QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A small photograph-like picture: a gradient with a warm patch.
bool writePicture(const QString& path, const char* format)
{
    // The picture depends on nothing but its coordinates, so two calls with one format give the
    // same photograph. The largest samples, at x = 159 and y = 119, are red 40 + 159 = 199, green
    // 30 + 119 = 149 and blue 60 + 278 / 4 = 129. No sample passes 255, where qRgb() would wrap.
    QImage image(160, 120, QImage::Format_RGB888);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, qRgb(40 + x, 30 + y, 60 + (x + y) / 4));
    // The patch covers x 60 to 99 and y 40 to 79, a 40 by 40 square off the centre of the picture,
    // so a crop or a turn of the picture moves it.
    for (int y = 40; y < 80; ++y)
        for (int x = 60; x < 100; ++x)
            image.setPixel(x, y, qRgb(200, 120, 70));
    // The format is given explicitly and not taken from the suffix, so a caller must keep the two
    // in agreement. Quality 90 makes the JPEG lossy; PNG and BMP keep the pixels as drawn.
    return image.save(path, format, 90);
}

// Google Test builds a new fixture object for each test, so a test starts with an empty temporary
// folder and no recorded messages. Settings, environment values and the modal runner belong to the
// whole process; SetUp() puts them in a known state and TearDown() takes the runner away again.
class Program : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure here skips the test body, so no test goes on to build paths from a
        // temporary folder that was not made.
        ASSERT_TRUE(m_dir.isValid());
        Environment::setProductId("Lumvane Photo");
        // The names are given before the settings are cleared below, because a QSettings made
        // without arguments belongs to the organisation and application named at that moment.
        Environment::initApp(QStringLiteral("Orbeline"), QStringLiteral("Lumvane Photo LR"), QStringLiteral("1.4.1.500"));
        Environment::setBinDirectory(QStringLiteral(LUMVANE_BIN_DIR));
        Environment::setWorkDirectory(m_dir.filePath(QStringLiteral("work")));
        QDir().mkpath(m_dir.filePath(QStringLiteral("work")));
        Environment::setSupportedFileTypes({ QStringLiteral("JPEG"), QStringLiteral("TIF"), QStringLiteral("BMP"),
            QStringLiteral("PNG") });
        // Settings outlive a test: preloadSizeRatio set to 7 by the window options test would
        // otherwise reach a later test that expects the default of 3.
        QSettings().clear();
        // The Apply test uses the presence of this file as evidence: absent after an Apply without
        // images, present after one with images. A file left by an earlier run would make the
        // first check fail.
        QFile::remove(Environment::getLastPresetFilePath());
        // Dialogs are answered here instead of being shown, so an error message cannot hold up a
        // test that nobody watches. The lambda keeps the fixture's address and must not stay
        // installed once the fixture is gone.
        MainWindow::setModalRunner([this](QDialog* dialog) {
            // The text and the informative text become one string with a line break between them.
            // Tests that compare a whole message depend on that form: "These files could not be
            // written:", then one line for each file. A dialog that is no message box is accepted
            // without a record.
            if (auto* box = qobject_cast<QMessageBox*>(dialog))
                m_messages << box->text() + QLatin1Char('\n') + box->informativeText();
            return int(QDialog::Accepted);
        });
    }

    void TearDown() override
    {
        // The runner goes first, as it points into this fixture and the steps below may still run
        // code of a window.
        MainWindow::setModalRunner({});
        // Workers of the global pool may still hold images or files of the test. They end before
        // the fixture is destroyed, because its temporary folder is removed with it.
        QThreadPool::globalInstance()->waitForDone();
        // Objects given to deleteLater() are normally deleted by a running event loop. None runs
        // here, so their deletion is delivered by hand, after the workers that could have queued
        // more of it.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // The name is relative to the temporary folder. An empty name gives the folder itself, which
    // several tests use to list what is in it.
    QString path(const QString& name) const { return m_dir.filePath(name); }

    QTemporaryDir m_dir;
    // One entry for each message box, in the order they came up. Tests take an empty list as
    // success and a single entry as one report for the whole run, and those that save several
    // times clear it in between.
    QStringList m_messages;
};

} // namespace

// The look-up is tested through its results: the strength tells presets of one name apart, so 37
// marks the user's own preset, 11 the user's preset under a built-in name, and the strength of the
// first look-up the built-in one.
TEST_F(Program, PresetsByNameBuiltInFirstThenTheUsersFolder)
{
    // An unknown name gives a usable preset, not null. This fallback supplies the built-in preset
    // that the rest of the test copies and compares with.
    const QSharedPointer<Preset> first = programentry::getPresetWithName(QStringLiteral("no such preset anywhere"));
    ASSERT_TRUE(first);
    const QString builtIn = first->name(QString());

    // A user preset of its own name, and one that shares a built-in name.
    QDir().mkpath(Environment::presetsLocation());
    {
        auto own = QSharedPointer<Preset>::create();
        own->copyValues(first);
        own->setName(QStringLiteral("Mine Only"), QString());
        own->params(0)->iStrength = 37;
        auto shadow = QSharedPointer<Preset>::create();
        // copyValues() brings the name along, and no setName() follows, so this preset shares the
        // built-in name. Only its strength of 11 would show that it had been chosen in place of
        // the built-in one.
        shadow->copyValues(first);
        shadow->params(0)->iStrength = 11;
        // The group is handed to the file by address and lives on the stack. It is declared before
        // the file and in the same block, so it is still there when save() walks through the
        // groups.
        PresetGroup group(QStringLiteral("Mine"));
        group.appendPreset(own);
        group.appendPreset(shadow);
        PresetFile file;
        file.setGroups({ &group });
        // The file name is appended straight to the location, so presetsLocation() has to end with
        // a separator. The file must be on disk before the look-ups below, which are to find "Mine
        // Only" in it.
        ASSERT_TRUE(file.save(Environment::presetsLocation() + QStringLiteral("Mine.lumvane"), true));
    }
    // Three ways through the look-up: a built-in name that a user preset shares gives the built-in
    // strength and not 11, a name found just in the user's folder gives 37, and a name found
    // nowhere gives the same preset as the first look-up.
    const struct {
        QString name;
        QString found;
        int strength;
    } cases[] = {
        { builtIn, builtIn, first->params(0)->iStrength },
        { QStringLiteral("Mine Only"), QStringLiteral("Mine Only"), 37 },
        { QStringLiteral("unknown"), builtIn, first->params(0)->iStrength },
    };
    for (const auto& c : cases) {
        const QSharedPointer<Preset> preset = programentry::getPresetWithName(c.name);
        ASSERT_TRUE(preset) << c.name.toStdString();
        EXPECT_EQ(preset->name(QString()), c.found) << c.name.toStdString();
        EXPECT_EQ(preset->params(0)->iStrength, c.strength) << c.name.toStdString();
        // Whether it came from the built-in set, the user's folder or the fallback, the preset
        // handed out is not a persistent one.
        EXPECT_FALSE(preset->isPersistent());
    }
}

// Files come from two sources, a list file and the command line. With both given, the list wins
// and the positional /c.jpg is left out; with an empty list, the positional files are used and
// Save All is not offered.
TEST_F(Program, WindowOptionsOfTheListFileAndThePositionalFiles)
{
    QSettings settings;
    // The options come back as a plain pointer, and no window takes them over in this test, so the
    // unique_ptr frees them.
    std::unique_ptr<MainWindowOptions> list(programentry::editorOptions(QStringLiteral("Vivid"),
        { QStringLiteral("/a.jpg"), QStringLiteral("/b.jpg") }, { QStringLiteral("/c.jpg") }, settings));
    EXPECT_EQ(list->presetName, QStringLiteral("Vivid"));
    EXPECT_EQ(list->files, QStringList({ QStringLiteral("/a.jpg"), QStringLiteral("/b.jpg") }));
    EXPECT_TRUE(list->multiImageSession);
    EXPECT_TRUE(list->preloadOnPageLoad);
    EXPECT_TRUE(list->showCrop);
    EXPECT_TRUE(list->showSaveAll);
    // Nothing is stored under preloadSizeRatio yet, since SetUp() cleared the settings, so 3 is
    // the default. The second call below reads the stored 7 instead.
    EXPECT_EQ(list->preloadSizeRatio, 3);

    settings.setValue(QStringLiteral("preloadSizeRatio"), 7);
    std::unique_ptr<MainWindowOptions> positional(
        programentry::editorOptions(QString(), {}, { QStringLiteral("/c.jpg") }, settings));
    EXPECT_TRUE(positional->presetName.isEmpty());
    EXPECT_EQ(positional->files, QStringList({ QStringLiteral("/c.jpg") }));
    EXPECT_FALSE(positional->showSaveAll);
    EXPECT_EQ(positional->preloadSizeRatio, 7);

    // A stored value decides in both directions, whatever the machine can do. Only once the key is
    // removed does the answer follow Environment::isOpenGLAvailable().
    settings.setValue(QStringLiteral("useDynamicOpenGL"), false);
    EXPECT_FALSE(programentry::useDynamicOpenGL(settings));
    settings.setValue(QStringLiteral("useDynamicOpenGL"), true);
    EXPECT_TRUE(programentry::useDynamicOpenGL(settings));
    settings.remove(QStringLiteral("useDynamicOpenGL"));
    EXPECT_EQ(programentry::useDynamicOpenGL(settings), Environment::isOpenGLAvailable());
}

// A message is a run of names, each led by "::". Names are made absolute before they are sent, so
// the start of a name can be told by "::" with a "/" right behind it. The cases below are the ones
// where that rule is put to the test.
TEST(ProgramMessages, PathsTravelAsUtf8AndListsDropEmptyParts)
{
    using namespace programmessages;
    // Letters of two and of three bytes in UTF-8 make the round trip, so a conversion through a
    // one-byte encoding would lose them.
    const QString accented = QStringLiteral("/tmp/\u00e9t\u00e9/\u30d5\u30a9\u30c8.jpg");
    const QDir sender(QStringLiteral("/home/u/photos"));
    EXPECT_EQ(filesOfMessage(messageForFiles({ accented }, sender)), QStringList({ accented }));
    EXPECT_EQ(messageForFiles({ QStringLiteral("/a"), QStringLiteral("/b") }, sender), QByteArray("::/a::/b"));
    // A relative name is joined to the sender's folder as it stands. The ".." is kept and not
    // resolved, so the receiver gets /home/u/photos/../b/y.jpg.
    EXPECT_EQ(messageForFiles({ QStringLiteral("x.jpg"), QStringLiteral("../b/y.jpg") }, sender),
        QByteArray("::/home/u/photos/x.jpg::/home/u/photos/../b/y.jpg"));
    // Between /a and /b stand two separators with nothing between them. The empty part is dropped
    // and no empty name comes out.
    EXPECT_EQ(filesOfMessage("::/a::::/b"), QStringList({ QStringLiteral("/a"), QStringLiteral("/b") }));
    // The length of 7 is given because a plain literal would end at the zero byte. Reading stops
    // there: /a comes out and "tail" is left behind.
    EXPECT_EQ(filesOfMessage(QByteArray("/a\0tail", 7)), QStringList({ QStringLiteral("/a") }));
    // A message without a separator comes out as one name. That is how the word "quit" passes
    // through the same decoder as a list of files.
    EXPECT_EQ(filesOfMessage("quit"), QStringList({ QStringLiteral("quit") }));

    // Names holding "::" come out whole, alone and among others; the
    // names that cannot are refused before anything is sent.
    const struct {
        // In each row of this table the sent text holds "::" directly before "/" just where a name
        // starts. For /A/x.jpg and /B/a.jpg:: it is "::/A/x.jpg::/B/a.jpg::"; the last "::" has no
        // "/" behind it and so stays with its name.
        const char* what;
        QStringList files;
    } whole[] = {
        { "inside, alone", { QStringLiteral("/B/a::b.jpg") } },
        { "at the start, alone", { QStringLiteral("/B/::a.jpg") } },
        { "at the end, alone", { QStringLiteral("/B/a.jpg::") } },
        { "a folder's, alone", { QStringLiteral("/B/x::y/a.jpg") } },
        { "four in a row, alone", { QStringLiteral("/B/a::::b.jpg") } },
        { "inside, among others", { QStringLiteral("/A/x.jpg"), QStringLiteral("/B/a::b.jpg"), QStringLiteral("/C/y.jpg") } },
        { "at the start, among others", { QStringLiteral("/B/::a.jpg"), QStringLiteral("/A/::x.jpg") } },
        { "at the end of the last", { QStringLiteral("/A/x.jpg"), QStringLiteral("/B/a.jpg::") } },
        { "relative, among others", { QStringLiteral("a::b.jpg"), QStringLiteral("::c.jpg"), QStringLiteral(":d.jpg") } },
        { "an empty name after", { QStringLiteral("a.jpg"), QString() } },
        { "an empty name before", { QString(), QStringLiteral("a.jpg") } },
        { "an empty name after one ending in \"::\"", { QStringLiteral("/B/a.jpg::"), QString() } },
    };
    for (const auto& c : whole) {
        // An empty name names no file: it is dropped.
        QStringList sent;
        // The expected list is built by plain joining, as the sender does it: ":d.jpg" from
        // /home/u/photos becomes /home/u/photos/:d.jpg. Cleaning the path here would hide a change
        // in what is sent.
        for (const QString& file : c.files)
            if (!file.isEmpty())
                sent << (file.startsWith(QLatin1Char('/')) ? file : sender.path() + QLatin1Char('/') + file);
        EXPECT_EQ(filesOfMessage(messageForFiles(c.files, sender)), sent) << c.what;
        EXPECT_TRUE(unsendableFiles(c.files, sender).isEmpty()) << c.what;
    }
    // These names make the start of the next name uncertain. /B/x::/a.jpg holds "::/" inside
    // itself, and /B/a.jpg: followed by /A/x.jpg gives ":::/A/x.jpg", where the separator could
    // begin at the first or the second colon. The same name at the end of a list can travel, as
    // the table above shows.
    const struct {
        const char* what;
        QStringList files;
        QString refused;
    } split[] = {
        { "\"::\" before a folder's slash", { QStringLiteral("/B/x::/a.jpg") }, QStringLiteral("/B/x::/a.jpg") },
        { "\"::\" at the end, not last", { QStringLiteral("/B/a.jpg::"), QStringLiteral("/A/x.jpg") },
            QStringLiteral("/B/a.jpg::") },
        { "\":\" at the end, not last", { QStringLiteral("/B/a.jpg:"), QStringLiteral("/A/x.jpg") },
            QStringLiteral("/B/a.jpg:") },
    };
    for (const auto& c : split) {
        // Each entry pairs the refused name with a reason to show. Exactly one entry is expected,
        // so the harmless neighbour /A/x.jpg must not be refused along with the bad name.
        const QList<QPair<QString, QString>> refused = unsendableFiles(c.files, sender);
        ASSERT_EQ(refused.size(), 1) << c.what;
        EXPECT_EQ(refused.first().first, c.refused) << c.what;
        EXPECT_FALSE(refused.first().second.isEmpty()) << c.what;
    }
    // Without a working folder a relative name has nothing to stand on; an
    // absolute one still travels.
    const QDir lost(QString{});
    // An empty result means that no absolute name can be made. The unsendableFiles() check below
    // counts on the same rule: of x.jpg and /A/y.jpg, it refuses the first alone.
    EXPECT_TRUE(absoluteName(QStringLiteral("x.jpg"), lost).isEmpty());
    EXPECT_EQ(absoluteName(QStringLiteral("/A/x.jpg"), lost), QStringLiteral("/A/x.jpg"));
    EXPECT_EQ(unsendableFiles({ QStringLiteral("x.jpg"), QStringLiteral("/A/y.jpg") }, lost).size(), 1);
    // The answer is a number written as text, with its sign kept. Text that is no number, and an
    // empty answer, both count as 0.
    const struct {
        QByteArray answer;
        int value;
    } answers[] = { { "0", 0 }, { "-3", -3 }, { "253", 253 }, { "abc", 0 }, { "", 0 } };
    for (const auto& a : answers)
        EXPECT_EQ(answerValue(a.answer), a.value) << a.answer.constData();
}

// Once a name is decoded to text, a byte that is not UTF-8 has become U+FFFD and the file can no
// longer be named. The check therefore works on the bytes given, and it must read the options the
// way the command line parser does to know which arguments are files.
TEST(ProgramMessages, NamesDecodedFromBytesThatAreNotTextAreRefusedWithTheBytesGiven)
{
    // The program's options: -l names a file, the others do not.
    const QList<QCommandLineOption> options { { QStringLiteral("l"), QString(), QStringLiteral("nothing") },
        { QStringLiteral("p"), QString(), QStringLiteral("preset") },
        { QStringLiteral("q"), QString(), QStringLiteral("quality") }, { QStringLiteral("s"), QString() } };
    // Only the value of an option in this list is judged as a file name. The values of -p and -q
    // are passed over even when their bytes are not text.
    const QStringList fileOptions { QStringLiteral("l") };
    // The rows cover each way a value can follow its option. In "-slli\xe9.txt" the flag s takes
    // no value, l takes the rest, and li\xe9.txt is reported without the letters before it. After
    // "--" nothing is an option, so -l\xe9.jpg is itself a file. In the last row the preset name
    // and the file decode to the same text, and the file, whose bytes are valid, must not be
    // refused in its place.
    const struct {
        const char* what;
        QList<QByteArray> given;
        QList<QByteArray> refused;
    } cases[] = {
        { "a byte that is not UTF-8", { "caf\xe9.jpg" }, { "caf\xe9.jpg" } },
        { "among names that are text", { "/p/caf\xc3\xa9.jpg", "/p/a\xff.jpg", "b.jpg" }, { "/p/a\xff.jpg" } },
        { "a name holding U+FFFD itself", { "caf\xef\xbf\xbd.jpg" }, {} },
        { "a UTF-8 sequence cut short", { "caf\xc3.jpg" }, { "caf\xc3.jpg" } },
        { "a list file", { "-l", "li\xe9.txt" }, { "li\xe9.txt" } },
        { "a list file attached", { "-lli\xe9.txt" }, { "li\xe9.txt" } },
        { "a list file after \"=\"", { "-l=li\xe9.txt" }, { "li\xe9.txt" } },
        { "a list file after a long option's \"=\"", { "--l=li\xe9.txt" }, { "li\xe9.txt" } },
        { "a list file after a long option", { "--l", "li\xe9.txt" }, { "li\xe9.txt" } },
        { "a list file after a flag", { "-sl", "li\xe9.txt" }, { "li\xe9.txt" } },
        { "a list file attached after a flag", { "-slli\xe9.txt" }, { "li\xe9.txt" } },
        { "a name after \"--\"", { "--", "-l\xe9.jpg" }, { "-l\xe9.jpg" } },
        // Not a file: the value of another option.
        { "a preset name", { "-p", "Cl\xe9", "/a.jpg" }, {} },
        { "a preset name attached", { "-pCl\xe9", "-q=0.9" }, {} },
        { "a preset name that reads as a file's", { "-p", "caf\xe9.jpg", "caf\xef\xbf\xbd.jpg" }, {} },
    };
    for (const auto& c : cases) {
        // The names are collected in the order they were reported, and the list comparison below
        // checks that order as well as the bytes.
        QList<QByteArray> refused;
        for (const auto& entry : programmessages::undecodableFiles(c.given, options, fileOptions)) {
            refused << entry.first;
            EXPECT_FALSE(entry.second.isEmpty()) << c.what;
        }
        EXPECT_EQ(refused, c.refused) << c.what;
    }
}

// A name shown on the terminal steers it by none of its characters: the
// control characters are escaped, everything else stands as given.
TEST(ProgramMessages, NamesAreShownOnTheTerminalWithTheirControlCharactersEscaped)
{
    // Bytes below 0x20, 0x7f and the C1 range 0x80 to 0x9f are written as a backslash, x and two
    // hex digits. A byte of the C1 range inside a valid longer character stays: c3 86 is a letter,
    // while c2 9b is the control U+009B and both its bytes are escaped. Literals such as "\x9b"
    // "31mb" are split because the hex escape would otherwise take in the digits 31.
    const struct {
        const char* what;
        // The row with a zero gives its length, 18: eight bytes of /p/a.jpg, the zero and nine
        // bytes after it. Without the length the literal would end at the zero, and the part
        // behind it would not be tested.
        QByteArray given;
        QByteArray shown;
    } cases[] = {
        { "a plain name", "/p/a b.jpg", "/p/a b.jpg" },
        { "escape and bell", "/p/\x1b]0;title\x07.jpg", "/p/\\x1b]0;title\\x07.jpg" },
        { "line ends and a tab", "a\nb\rc\td", "a\\x0ab\\x0dc\\x09d" },
        { "a zero", QByteArray("/p/a.jpg\0/../b.jpg", 18), "/p/a.jpg\\x00/../b.jpg" },
        { "delete", "a\x7f", "a\\x7f" },
        { "a C1 control in UTF-8", "a\xc2\x9b" "31mb", "a\\xc2\\x9b" "31mb" },
        { "a C1 control as a lone byte", "a\x9b" "31mb", "a\\x9b" "31mb" },
        { "text that is not ASCII", "/Fotos/\xc3\x86r\xc3\xb8/\xc4\x8d\xc4\x80\xe5\x86\x99.jpg",
            "/Fotos/\xc3\x86r\xc3\xb8/\xc4\x8d\xc4\x80\xe5\x86\x99.jpg" },
        { "bytes that are not UTF-8", "caf\xe9\xff.jpg", "caf\xe9\xff.jpg" },
        { "a sequence cut short", "caf\xc3", "caf\xc3" },
        { "a C1 control written too long", "\xe0\x82\x9b", "\xe0\\x82\\x9b" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(programmessages::shownOnTerminal(c.given), c.shown) << c.what;
}

// A relative file name can be plain text and still lead to a path that is not, because of the
// folder it starts from. This check covers that case with the folder's raw bytes next to its
// decoded form.
TEST(ProgramMessages, RelativeNamesFromAWorkingFolderThatIsNotTextAreRefused)
{
    using programmessages::undecodableFolderFiles;
    // The folder as QDir::current() decodes it from what getcwd() gives.
    const QByteArray working("/home/u/d\xe9");
    const QDir decoded(QFile::decodeName(working));
    // One name of each sort: plain relative, empty, absolute, and relative through the parent
    // folder. Only the relative ones depend on the working folder, so the empty and the absolute
    // name must not be refused.
    const QStringList files { QStringLiteral("a.jpg"), QString(), QStringLiteral("/p/b.jpg"),
        QStringLiteral("../c.jpg") };
    QList<QByteArray> refused;
    for (const auto& entry : undecodableFolderFiles(files, decoded, working)) {
        refused << entry.first;
        EXPECT_FALSE(entry.second.isEmpty());
    }
    // The refused names are joined to the folder's original bytes, so \xe9 appears as given and
    // not as U+FFFD, and ".." is not resolved.
    EXPECT_EQ(refused, QList<QByteArray>({ working + "/a.jpg", working + "/../c.jpg" }));
    // A folder that is text, one that holds U+FFFD itself, one unknown.
    for (const QByteArray& text : { QByteArray("/home/u/d\xc3\xa9"), QByteArray("/home/u/d\xef\xbf\xbd") })
        EXPECT_TRUE(undecodableFolderFiles(files, QDir(QFile::decodeName(text)), text).isEmpty()) << text.constData();
    // With the folder unknown there are no bytes to judge, so nothing is refused here. Relative
    // names without a folder are turned away by unsendableFiles(), as the test of the message
    // format shows.
    EXPECT_TRUE(undecodableFolderFiles(files, QDir(QString()), QByteArray()).isEmpty());
}

// The export server overwrites a JPEG but writes the correction of a BMP to a JPEG beside it. One
// server and one preset serve all the calls, as they do in a long-running process, so nothing may
// carry over from one file to the next.
TEST_F(Program, ExportServerCorrectsEachFileInPlaceWithItsOwnCopy)
{
    const QString jpeg = path(QStringLiteral("photo.jpg"));
    const QString bmp = path(QStringLiteral("scan.bmp"));
    ASSERT_TRUE(writePicture(jpeg, "JPG"));
    ASSERT_TRUE(writePicture(bmp, "BMP"));
    const QByteArray jpegBefore = readAll(jpeg);
    const QByteArray bmpBefore = readAll(bmp);

    const QSharedPointer<Preset> preset = programentry::getPresetWithName(QString());
    ASSERT_TRUE(preset);
    // The strength is noted before the first export and compared after the last. An export that
    // adjusted the shared preset for its picture, and not a copy, would change the result for the
    // files that follow.
    const int strength = preset->params(0)->iStrength;
    SDGroupManager scenes;
    auto* platform = new QVXMPlatform;
    programmessages::ExportServer server(platform, 0.9f, &scenes, preset->name(QString()), preset, nullptr, nullptr);

    // The answer 0 means success. The file has been written by the time the call returns, so it
    // can be read back at once.
    EXPECT_EQ(server.exportFile(jpeg), 0);
    const QByteArray written = readAll(jpeg);
    EXPECT_NE(written, jpegBefore);
    // The export server and the window leave different marks in their output, so the mark shows
    // that a file was written and also by which of the two. Decoding the picture afterwards shows
    // that the file is whole.
    EXPECT_TRUE(written.contains("VexmoorSummitLR"));
    EXPECT_FALSE(QImage(jpeg).isNull());

    // A kept name of the peer: scan.jpg beside, the BMP untouched.
    EXPECT_EQ(server.exportFile(bmp), 0);
    EXPECT_EQ(readAll(bmp), bmpBefore);
    EXPECT_TRUE(readAll(path(QStringLiteral("scan.jpg"))).contains("VexmoorSummitLR"));

    EXPECT_NE(server.exportFile(path(QStringLiteral("missing.jpg"))), 0);
    EXPECT_EQ(preset->params(0)->iStrength, strength) << "the long-lived preset never changes";

    // "quit" ends the loop with 0 and answers nothing.
    int loop = -1;
    // Quitting works on a running event loop, so the call waits in a timer until exec() has
    // started. The connection may be null because "quit" sends no answer, and handle() returns
    // false for it. The loop value starts at -1 so that the 0 has to come from exec().
    QTimer::singleShot(0, [&] { EXPECT_FALSE(server.handle("quit", nullptr)); });
    loop = QCoreApplication::exec();
    EXPECT_EQ(loop, 0);
}

TEST_F(Program, ExportServerNeverReplacesAnotherFileOfTheSameName)
{
    // A scanned BMP and a camera's RAW file, each beside an unrelated JPEG
    // of the same base name: the JPEG stays, the correction takes a free name.
    const QString bmp = path(QStringLiteral("photo.bmp"));
    const QString dng = path(QStringLiteral("camera.dng"));
    ASSERT_TRUE(writePicture(bmp, "BMP"));
    // The second source is a RAW file, the other kind of source whose format is not kept on
    // writing. Its correction has to go through the same choice of a free name as that of the BMP.
    ASSERT_TRUE(testimages::writeDng(dng.toStdString(), 96, 64, 48, 32));
    const struct {
        QString source;
        QString neighbour;
        QString written;
    } cases[] = {
        { bmp, path(QStringLiteral("photo.jpg")), path(QStringLiteral("photo_1.jpg")) },
        { dng, path(QStringLiteral("camera.jpg")), path(QStringLiteral("camera_1.jpg")) },
    };

    const QSharedPointer<Preset> preset = programentry::getPresetWithName(QString());
    ASSERT_TRUE(preset);
    SDGroupManager scenes;
    programmessages::ExportServer server(
        new QVXMPlatform, 0.9f, &scenes, preset->name(QString()), preset, nullptr, nullptr);
    for (const auto& c : cases) {
        // The neighbour is written before the export, so the first choice of name, photo.jpg, is
        // taken and the correction must go to photo_1.jpg.
        ASSERT_TRUE(writePicture(c.neighbour, "JPG"));
        const QByteArray neighbourBefore = readAll(c.neighbour);
        const QByteArray sourceBefore = readAll(c.source);
        const int answer = server.exportFile(c.source);

        // The answer is the engine's result for the file it wrote.
        EXPECT_EQ(answer, 0) << c.source.toStdString();
        // Both the unrelated JPEG and the source are compared byte by byte: a correction that went
        // into either of them would be a lost photograph.
        EXPECT_EQ(readAll(c.neighbour), neighbourBefore) << c.neighbour.toStdString();
        EXPECT_EQ(readAll(c.source), sourceBefore) << c.source.toStdString();
        EXPECT_TRUE(readAll(c.written).contains("VexmoorSummitLR")) << c.written.toStdString();
    }
    // photo.jpg and photo_1.jpg are both taken now, so this run writes photo_2.jpg. The server
    // does not reuse its own earlier output, unlike a window, which writes over the JPEG it made
    // itself.
    EXPECT_EQ(server.exportFile(bmp), 0);
    EXPECT_TRUE(QFileInfo::exists(path(QStringLiteral("photo_2.jpg")))) << "a second run takes the next name";
    QTimer::singleShot(0, [&] { server.handle("quit", nullptr); });
    QCoreApplication::exec();
}

// Only the choice of name is tested, so the sources need not exist. JPEG, TIFF and PNG names come
// back unchanged, the case and spelling of the suffix included; BMP and DNG become .jpg, with _1,
// _2 and so on until a name is free.
TEST_F(Program, InPlaceDestinationsNeverReplaceAnotherFile)
{
    ASSERT_TRUE(writePicture(path(QStringLiteral("pair.jpg")), "JPG"));
    ASSERT_TRUE(writePicture(path(QStringLiteral("pair_1.jpg")), "JPG"));
    // lost.jpg is a link to a file that does not exist. A plain existence check follows the link
    // and calls the name free, and a write would then go through it to nowhere.jpg. The name has
    // to count as taken, which gives lost_1.jpg.
    ASSERT_TRUE(QFile::link(path(QStringLiteral("nowhere.jpg")), path(QStringLiteral("lost.jpg"))));
    const struct {
        QString source;
        QString destination;
    } cases[] = {
        { path(QStringLiteral("a.jpg")), path(QStringLiteral("a.jpg")) },
        { path(QStringLiteral("a.JPEG")), path(QStringLiteral("a.JPEG")) },
        { path(QStringLiteral("a.tiff")), path(QStringLiteral("a.tiff")) },
        { path(QStringLiteral("a.png")), path(QStringLiteral("a.png")) },
        { path(QStringLiteral("a.bmp")), path(QStringLiteral("a.jpg")) },
        { path(QStringLiteral("pair.dng")), path(QStringLiteral("pair_2.jpg")) },
        { path(QStringLiteral("pair.bmp")), path(QStringLiteral("pair_2.jpg")) },
        { path(QStringLiteral("lost.bmp")), path(QStringLiteral("lost_1.jpg")) },
    };
    for (const auto& c : cases)
        EXPECT_EQ(LRMainWindow::inPlaceDestination(c.source), c.destination) << c.source.toStdString();
}

// Apply is run from a timer because it ends the event loop, which must already be running. One bad
// file does not stop the others: the rest are written, the failures come in one message, and the
// loop still ends with 0.
TEST_F(Program, ApplyCorrectsEveryFileInPlaceSaysWhichFailedAndQuits)
{
    // No images: quits at once and writes no preset file.
    {
        LRMainWindow window(nullptr, nullptr, new MainWindowOptions);
        int loop = -1;
        QTimer::singleShot(0, &window, &LRMainWindow::slotApplyActivated);
        loop = QCoreApplication::exec();
        EXPECT_EQ(loop, 0);
        EXPECT_FALSE(QFileInfo::exists(Environment::getLastPresetFilePath()));
    }

    // The three files take three paths: a.jpg is corrected in place, b.jpg cannot be read, and
    // c.bmp needs a JPEG beside it while c.jpg is already another photograph.
    const QString a = path(QStringLiteral("a.jpg")), b = path(QStringLiteral("b.jpg")), c = path(QStringLiteral("c.bmp"));
    ASSERT_TRUE(writePicture(a, "JPG"));
    ASSERT_TRUE(writePicture(c, "BMP"));
    ASSERT_TRUE(writePicture(path(QStringLiteral("c.jpg")), "JPG")); // another photograph of that name
    {
        // The first 300 bytes of a real JPEG make a file that exists, opens and has the right
        // suffix but holds no complete picture. The failure therefore comes from reading the
        // picture and not from finding the file.
        QFile truncated(b);
        ASSERT_TRUE(truncated.open(QIODevice::WriteOnly));
        truncated.write(readAll(a).left(300));
    }
    // Both are read before the window opens anything, since Apply overwrites a.jpg and must leave
    // c.jpg as it is.
    const QByteArray aBefore = readAll(a), otherBefore = readAll(path(QStringLiteral("c.jpg")));

    auto* options = new MainWindowOptions;
    options->saveQuality = 0.8f;
    LRMainWindow window(nullptr, nullptr, options);
    EXPECT_FLOAT_EQ(window.jpegQuality(), 0.8f);
    // The files come in two calls, as they do when a second start of the program sends its names
    // to the first. The second call adds to the session and leaves the first photograph current.
    window.openFiles({ a });
    window.openFiles({ b, c });
    ASSERT_EQ(window.fileManager()->images().size(), 3);
    EXPECT_EQ(window.fileManager()->currentFileIndex(), 0) << "later files do not take over";

    int loop = -1;
    QTimer::singleShot(0, &window, &LRMainWindow::slotApplyActivated);
    loop = QCoreApplication::exec();
    EXPECT_EQ(loop, 0);
    EXPECT_NE(readAll(a), aBefore);
    EXPECT_TRUE(readAll(a).contains("Lumvane Photo"));
    EXPECT_EQ(readAll(path(QStringLiteral("c.jpg"))), otherBefore);
    EXPECT_TRUE(readAll(path(QStringLiteral("c_1.jpg"))).contains("Lumvane Photo"));
    // A single message is expected for the whole run. It has to name b.jpg and must not name
    // a.jpg, which was written.
    ASSERT_EQ(m_messages.size(), 1);
    EXPECT_TRUE(m_messages.first().contains(QDir::toNativeSeparators(b))) << m_messages.first().toStdString();
    EXPECT_FALSE(m_messages.first().contains(QDir::toNativeSeparators(a)));
    // The block at the top showed that this file is absent after an Apply without images, so its
    // presence here comes from this run.
    EXPECT_TRUE(QFileInfo::exists(Environment::getLastPresetFilePath()));
}

// Files that could not be read take no part in Apply: nothing is written
// for them (not even a file at a missing path), and the message names each
// with its reason as unreadable, apart from files that could not be written.
TEST_F(Program, ApplyLeavesUnreadableFilesAloneAndSaysWhy)
{
    // The two lists run in step: the path of each unreadable file and the reason expected for it.
    // Their order is that of unreadable::kinds(), and the checks on positions 3 and 4 below depend
    // on it.
    QStringList bad;
    QStringList reasons;
    for (const unreadable::Kind& kind : unreadable::kinds()) {
        bad << unreadable::write(QDir(m_dir.path()), kind);
        ASSERT_FALSE(bad.last().isEmpty()) << kind.what;
        reasons << QString::fromUtf8(kind.reason);
    }
    const QString good = path(QStringLiteral("good.jpg")), marked = path(QStringLiteral("marked.jpg"));
    ASSERT_TRUE(writePicture(good, "JPG"));
    ASSERT_TRUE(writePicture(marked, "JPG"));
    const QByteArray goodBefore = readAll(good), markedBefore = readAll(marked), textBefore = readAll(bad.first());

    LRMainWindow window(nullptr, nullptr, new MainWindowOptions);
    window.openFiles(QStringList(bad) << good << marked);
    // Eight is the six unreadable kinds with good.jpg and marked.jpg. Unreadable files still join
    // the session; they are sorted out when Apply runs.
    ASSERT_EQ(window.fileManager()->images().size(), 8);
    // Known unreadable (its load failed): not read again at Apply.
    const SharedVxmImage markedImage = window.fileManager()->images().last();
    // The file on disk is a sound picture, and only the image object says that it failed. If Apply
    // read the file again it would succeed and write it, so unchanged bytes show that the recorded
    // failure is respected.
    markedImage->setLoadError(QStringLiteral("Its header is damaged."));
    markedImage->setLoadStatus(VxmImage::LOAD_FAILED);

    QTimer::singleShot(0, &window, &LRMainWindow::slotApplyActivated);
    EXPECT_EQ(QCoreApplication::exec(), 0);
    EXPECT_TRUE(readAll(good).contains("Lumvane Photo"));
    EXPECT_EQ(readAll(marked), markedBefore);
    EXPECT_EQ(readAll(bad.first()), textBefore);
    // Position 4 is the path where no file exists and position 3 is a folder. Writing a correction
    // there would create the one or replace the other, and the message would then speak of the
    // wrong kind of failure.
    EXPECT_FALSE(QFileInfo::exists(bad.at(4))) << "nothing at the missing path";
    EXPECT_TRUE(QFileInfo(bad.at(3)).isDir());
    // Opening a named pipe to read waits until something opens it to write. Apply would hang
    // there, so the pipe has to be recognised without being opened.
    EXPECT_EQ(unreadable::pipeReaders(), 0) << "a pipe was opened for reading";
    ASSERT_EQ(m_messages.size(), 1);
    const QString message = m_messages.first();
    // With nothing but read failures the heading for unreadable files is the main text of the box,
    // so the recorded message starts with it.
    EXPECT_TRUE(message.startsWith(QStringLiteral("These files could not be read"))) << message.toStdString();
    EXPECT_FALSE(message.contains(QStringLiteral("could not be written"))) << message.toStdString();
    EXPECT_FALSE(message.contains(QDir::toNativeSeparators(good)));
    EXPECT_TRUE(message.contains(QDir::toNativeSeparators(marked) + QStringLiteral(": Its header is damaged.")));
    // The path followed by a colon and a space shows that each file has a line with a reason. The
    // loop after this one checks that the expected reasons are there.
    for (int i = 0; i < bad.size(); ++i)
        EXPECT_TRUE(message.contains(QDir::toNativeSeparators(bad.at(i)) + QStringLiteral(": ")))
            << bad.at(i).toStdString();
    for (const QString& reason : reasons)
        EXPECT_TRUE(message.contains(reason)) << reason.toStdString();
}

// failureMessage() is static and takes nothing from a window, so no fixture is needed. It returns
// the main text first and the informative text second.
TEST(LRMainWindowMessages, UnreadableAndUnwrittenFilesAreToldApart)
{
    const QPair<QString, QString> reason { QStringLiteral("/p/a.jpg"), QStringLiteral("The file does not exist.") };
    struct Case {
        const char* name;
        // The first list holds the files that could not be read and the second those that could
        // not be written, each entry a path with its reason. With one list filled, its heading is
        // the main text; with both, the main text is general and each heading stands above its own
        // files in the informative text.
        LRMainWindow::Failures failures;
        QString text;
        QStringList informative;
        QStringList absent;
    };
    // An entry without a reason, such as /p/b.jpg here, is listed as the bare path with no colon
    // behind it.
    const Case cases[] = {
        { "read only", { { reason }, {} }, "These files could not be read, so nothing was written for them:",
            { "/p/a.jpg: The file does not exist." }, { "could not be written" } },
        { "written only", { {}, { { "/p/b.jpg", QString() } } }, "These files could not be written:", { "/p/b.jpg" },
            { "could not be read" } },
        { "both", { { reason }, { { "/p/b.jpg", QString() } } }, "Some files were not saved.",
            { "These files could not be read, so nothing was written for them:\n/p/a.jpg: The file does not exist.",
                "These files could not be written:\n/p/b.jpg" },
            {} },
    };
    for (const Case& c : cases) {
        const QPair<QString, QString> message = LRMainWindow::failureMessage(c.failures);
        EXPECT_EQ(message.first, c.text) << c.name;
        for (const QString& part : c.informative)
            EXPECT_TRUE(message.second.contains(part)) << c.name << ": " << message.second.toStdString();
        for (const QString& part : c.absent)
            EXPECT_FALSE(message.second.contains(part)) << c.name;
    }
}

// Saving by key or by Save All corrects the files as Apply does but must not end the program. The
// steps widen one at a time: no file, one of the two, then all of them.
TEST_F(Program, SaveKeysCorrectInPlaceAndTheWindowStays)
{
    const QString a = path(QStringLiteral("a.jpg")), b = path(QStringLiteral("b.jpg"));
    ASSERT_TRUE(writePicture(a, "JPG"));
    ASSERT_TRUE(writePicture(b, "JPG"));
    const QByteArray aBefore = readAll(a), bBefore = readAll(b);
    LRMainWindow window(nullptr, nullptr, new MainWindowOptions);
    window.openFiles({ a, b });
    ASSERT_EQ(window.fileManager()->images().size(), 2);

    bool quit = false;
    // The window is the context of the connection, so it is dropped with the window and cannot
    // write to the local flag after this test.
    QObject::connect(qApp, &QCoreApplication::aboutToQuit, &window, [&] { quit = true; });
    // An empty list of indices means no files and not all of them, so nothing may be written.
    window.downloadByIndex({}, false);
    EXPECT_EQ(readAll(a), aBefore);
    // The signal stands in for the key. The save is complete when emit returns, as the next line
    // already reads the result, and b.jpg, which was not in the list, must keep its bytes.
    emit window.requestSaveFiles({ window.fileManager()->images().at(0) }, false);
    EXPECT_NE(readAll(a), aBefore);
    EXPECT_EQ(readAll(b), bBefore);
    emit window.customSaveAllActivated();
    EXPECT_NE(readAll(b), bBefore);
    // A quit that had been queued would not show until events are handled. They are handled once
    // here, so the flag below covers that case too.
    QCoreApplication::processEvents();
    EXPECT_FALSE(quit);
    EXPECT_TRUE(m_messages.isEmpty());
}

// Save All with a pipe named like a photograph among the files: the pipe
// is never opened (the window would wait on it for a writer), the message
// lists it with its reason, and the photograph beside it is written.
TEST_F(Program, SaveAllListsAPipeWithItsReasonAndWritesThePhotograph)
{
    const QString pipe = path(QStringLiteral("f.jpg")), b = path(QStringLiteral("b.jpg"));
    ASSERT_TRUE(watchedpipes::make(QFile::encodeName(pipe).toStdString()));
    ASSERT_TRUE(writePicture(b, "JPG"));
    const QByteArray bBefore = readAll(b);
    // The count of readers is compared before and after, so an opening of some other pipe earlier
    // in the process does not count against this test.
    const int readersBefore = unreadable::pipeReaders();
    LRMainWindow window(nullptr, nullptr, new MainWindowOptions);
    window.openFiles({ pipe, b });
    // The pipe is taken into the session by its name. It is refused when the save comes to it, and
    // from there it reaches the message.
    ASSERT_EQ(window.fileManager()->images().size(), 2);

    emit window.customSaveAllActivated();
    EXPECT_NE(readAll(b), bBefore);
    EXPECT_TRUE(readAll(b).contains("Lumvane Photo"));
    ASSERT_EQ(m_messages.size(), 1);
    // The pipe is listed with its reason while b.jpg, which was written, must not appear. One bad
    // entry does not stop the files after it.
    EXPECT_TRUE(m_messages.first().contains(QDir::toNativeSeparators(pipe) + QStringLiteral(": ")))
        << m_messages.first().toStdString();
    EXPECT_TRUE(m_messages.first().contains(QStringLiteral("not a regular file"))) << m_messages.first().toStdString();
    EXPECT_FALSE(m_messages.first().contains(QDir::toNativeSeparators(b)));
    EXPECT_EQ(unreadable::pipeReaders(), readersBefore) << "the pipe was opened for reading";
}

// One file reached under several names, at the first start and by later
// ones, is one photograph of the session: Apply writes it once, the same
// as a copy of it opened once.
TEST_F(Program, OneFileUnderManyNamesIsOnePhotographWrittenOnce)
{
    // Each row names the same photograph by several routes. In a later name "@" stands for the
    // test's folder, which is known only when the row runs. The last row has no first name, so the
    // photograph itself arrives in a later start and then once more.
    const struct {
        const char* what;
        QStringList first;
        QStringList later; // each as a later start from the file's folder sends it
    } rows[] = {
        { "typed twice", { QStringLiteral("a.jpg"), QStringLiteral("a.jpg") }, {} },
        { "./", { QStringLiteral("a.jpg"), QStringLiteral("./a.jpg") }, {} },
        { "absolute", { QStringLiteral("a.jpg") }, { QStringLiteral("@/a.jpg") } },
        { "a symbolic link", { QStringLiteral("a.jpg") }, { QStringLiteral("la.jpg") } },
        { "a hard link", { QStringLiteral("a.jpg"), QStringLiteral("ha.jpg") }, {} },
        { "a later start, same name", { QStringLiteral("a.jpg") }, { QStringLiteral("a.jpg") } },
        { "a later start, a later again", {}, { QStringLiteral("a.jpg"), QStringLiteral("./a.jpg") } },
    };
    // The working folder belongs to the whole process. It is kept here and put back after each
    // row, before the next folder is made and before later tests use relative names.
    const QString home = QDir::currentPath();
    int n = 0;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        const QString folder = path(QStringLiteral("session%1").arg(n++));
        ASSERT_TRUE(QDir().mkpath(folder));
        const QString a = folder + QStringLiteral("/a.jpg"), copy = folder + QStringLiteral("/r.jpg");
        ASSERT_TRUE(writePicture(a, "JPG"));
        // r.jpg is a true copy with its own inode and equal bytes. It is opened once under one
        // name and serves as the measure of a single correction.
        ASSERT_TRUE(QFile::copy(a, copy));
        // The link text is the bare name a.jpg, which is resolved from the link's own folder. The
        // hard link below has no such text: it is a second name of the same inode, so comparing
        // paths alone would not reveal it.
        ASSERT_EQ(::symlink("a.jpg", QFile::encodeName(folder + QStringLiteral("/la.jpg")).constData()), 0);
        ASSERT_EQ(::link(QFile::encodeName(a).constData(), QFile::encodeName(folder + QStringLiteral("/ha.jpg")).constData()), 0);
        // The names in the rows are relative, so they find their files only with the session's
        // folder as the working folder.
        ASSERT_TRUE(QDir::setCurrent(folder));
        {
            auto* options = new MainWindowOptions;
            options->files = QStringList { QStringLiteral("r.jpg") } + row.first;
            LRMainWindow window(nullptr, nullptr, options);
            for (QString name : row.later) {
                name.replace(QLatin1Char('@'), folder);
                // The names go through the same encoding and decoding as names sent by a second
                // start, so they reach the window in the absolute form it would receive.
                window.openFiles(programmessages::filesOfMessage(programmessages::messageForFiles({ name }, QDir(folder))));
            }
            // Two photographs are expected in every row: r.jpg and a.jpg, however many names a.jpg
            // was given.
            EXPECT_EQ(window.fileManager()->images().size(), 2) << window.fileManager()->files().join(QLatin1Char(' ')).toStdString();
            QTimer::singleShot(0, &window, &LRMainWindow::slotApplyActivated);
            EXPECT_EQ(QCoreApplication::exec(), 0);
        }
        QThreadPool::globalInstance()->waitForDone();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ASSERT_TRUE(QDir::setCurrent(home));
        EXPECT_TRUE(m_messages.isEmpty()) << m_messages.join(QLatin1Char('\n')).toStdString();
        m_messages.clear();
        // Both files began with the same bytes. A second correction of a.jpg, or a second round of
        // JPEG compression, would make its pixels differ from those of r.jpg.
        const QImage once(copy), written(a);
        ASSERT_FALSE(written.isNull());
        EXPECT_TRUE(readAll(a).contains("Lumvane Photo"));
        EXPECT_TRUE(once == written) << "corrected more than once";
    }
}

namespace {

// The root mean square difference of two pictures of one size, samples
// from 0 to 1; 1 for pictures of other sizes.
double rmse(const QImage& a, const QImage& b)
{
    // 1 is also the largest value the measure can reach, black against white, so a missing or
    // wrongly sized picture fails a limit that a close match passes.
    if (a.isNull() || a.size() != b.size())
        return 1.0;
    // Both pictures are brought to three bytes a pixel so that the samples line up. The rows are
    // read through constScanLine() and only to width * 3, since QImage may pad a row to a multiple
    // of four bytes.
    const QImage x = a.convertToFormat(QImage::Format_RGB888), y = b.convertToFormat(QImage::Format_RGB888);
    double sum = 0;
    for (int row = 0; row < x.height(); ++row) {
        const uchar* p = x.constScanLine(row);
        const uchar* q = y.constScanLine(row);
        for (int i = 0; i < x.width() * 3; ++i) {
            // The subtraction is done in int, so a darker sample gives a negative difference and
            // does not wrap; squaring then removes the sign.
            const double d = (p[i] - q[i]) / 255.0;
            sum += d * d;
        }
    }
    // The mean runs over all samples. If each differs by one level of 255, the result is 1 / 255,
    // about 0.0039.
    return std::sqrt(sum / (double(x.width()) * x.height() * 3));
}

} // namespace

// Every write of a photograph writes the picture the window shows: the
// photograph as the window read it, with the settings, crop and turn it
// has now. The window's own earlier output is never corrected again.
TEST_F(Program, SavingAgainWritesThePhotographAsReadWithTheCurrentSettings)
{
    using Edit = std::function<void(const SharedVxmImage&)>;
    CropSettings square;
    // The rectangle is given in fractions of the picture: 0.75 of 160 is 120 pixels, starting 20
    // pixels from the left, by the full height of 120.
    square.rect = QRectF(0.125, 0, 0.75, 1); // 1:1 on 160 x 120
    CropSettings turned;
    turned.angle = 90;
    const auto crop = [](const CropSettings& settings) -> Edit {
        return [settings](const SharedVxmImage& image) { image->setCropSettings(settings); };
    };
    const Edit none = [](const SharedVxmImage&) {};
    const Edit stronger = [](const SharedVxmImage& image) { image->setUberValue(40); };
    const Edit undo = [](const SharedVxmImage& image) { image->undoStack()->undo(); };
    // Each row says what happens before and between the saves, and which single edit should give
    // the same picture. An edit that is undone in between must equal no edit at all, even though
    // the first save wrote the edited picture to the file.
    const struct {
        const char* what;
        Edit before; // before the first save
        Edit between; // between the two saves
        Edit single; // what a single save of the same settings is given
    } settings[] = {
        { "no edit", none, none, none },
        { "a 1:1 crop", crop(square), none, crop(square) },
        { "one turn", crop(turned), none, crop(turned) },
        { "an edit between the saves", none, stronger, stronger },
        { "an edit undone between the saves", stronger, undo, none },
    };
    // The two ways differ in how the file is written again: twice by the key and once by Apply,
    // which ends the loop, or once by the key and once by Save All. With two formats and five rows
    // this makes twenty runs.
    enum Way { SaveKeyTwiceThenApply, SaveKeyThenSaveAll };
    const auto saveKey = [](LRMainWindow& window) {
        emit window.requestSaveFiles({ window.fileManager()->images().at(0) }, false);
    };
    int n = 0;
    for (const char* format : { "JPG", "PNG" }) {
        for (const auto& row : settings) {
            for (const Way way : { SaveKeyTwiceThenApply, SaveKeyThenSaveAll }) {
                SCOPED_TRACE(std::string(format) + ", " + row.what
                    + (way == SaveKeyTwiceThenApply ? ", the Save key twice then Apply" : ", the Save key then Save all"));
                const QString folder = path(QStringLiteral("again%1").arg(n++));
                ASSERT_TRUE(QDir().mkpath(folder));
                const QString suffix = QString::fromLatin1(format).toLower();
                const QString file = folder + QStringLiteral("/p.") + suffix, once = folder + QStringLiteral("/once.") + suffix;
                ASSERT_TRUE(writePicture(file, format));
                ASSERT_TRUE(QFile::copy(file, once));
                {
                    // The reference is made by a window of its own that saves once. The window is
                    // gone before the other one opens, so nothing it loaded can be shared.
                    LRMainWindow single(nullptr, nullptr, new MainWindowOptions);
                    single.openFiles({ once });
                    ASSERT_EQ(single.fileManager()->images().size(), 1);
                    row.single(single.fileManager()->images().at(0));
                    saveKey(single);
                }
                {
                    LRMainWindow window(nullptr, nullptr, new MainWindowOptions);
                    window.openFiles({ file });
                    ASSERT_EQ(window.fileManager()->images().size(), 1);
                    // The image object is kept across the saves, because the second edit has to
                    // act on the same photograph and the same undo stack as the first.
                    const SharedVxmImage image = window.fileManager()->images().at(0);
                    row.before(image);
                    saveKey(window);
                    row.between(image);
                    if (way == SaveKeyTwiceThenApply) {
                        saveKey(window);
                        QTimer::singleShot(0, &window, &LRMainWindow::slotApplyActivated);
                        EXPECT_EQ(QCoreApplication::exec(), 0);
                    } else {
                        emit window.customSaveAllActivated();
                    }
                }
                // Work started by the two closed windows ends here, before the files are read back
                // and before the next run begins.
                QThreadPool::globalInstance()->waitForDone();
                QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
                EXPECT_TRUE(m_messages.isEmpty()) << m_messages.join(QLatin1Char('\n')).toStdString();
                m_messages.clear();
                const QImage expected(once), written(file);
                ASSERT_FALSE(expected.isNull());
                EXPECT_EQ(written.size(), expected.size());
                // The limit is below 1 / 255, so a difference of one level in every sample already
                // fails. Correcting the window's own output a second time would change tones over
                // the whole picture.
                EXPECT_LT(rmse(written, expected), 0.003);
                // The two files are the photograph and its reference. A third would mean that a
                // later save took the window's earlier output for another program's file and chose
                // a new name.
                EXPECT_EQ(QDir(folder).entryList(QDir::Files).size(), 2) << "nothing written beside";
            }
        }
    }
}

// A photograph written beside its file (a format not kept) is saved again
// over the file this window wrote for it while that is still as written;
// else under a free name.
TEST_F(Program, SavingAgainWritesOverItsOwnFileBeside)
{
    // BMP is not kept on writing, so the window's first save makes c.jpg. From then on the window
    // has to recognise that file as its own, which it does only as long as the file is as it was
    // written.
    const QString bmp = path(QStringLiteral("c.bmp")), jpg = path(QStringLiteral("c.jpg"));
    ASSERT_TRUE(writePicture(bmp, "BMP"));
    LRMainWindow window(nullptr, nullptr, new MainWindowOptions);
    window.openFiles({ bmp });
    ASSERT_EQ(window.fileManager()->images().size(), 1);
    const SharedVxmImage image = window.fileManager()->images().at(0);
    emit window.requestSaveFiles({ image }, false);
    const QByteArray first = readAll(jpg);
    ASSERT_FALSE(first.isEmpty());
    // With the first save this makes three writes of one photograph, by the key and by Save All.
    // They must leave a single JPEG, without a c_1.jpg.
    emit window.requestSaveFiles({ image }, false);
    emit window.customSaveAllActivated();
    EXPECT_EQ(QDir(path(QString())).entryList({ QStringLiteral("c*") }, QDir::Files),
        QStringList({ QStringLiteral("c.bmp"), QStringLiteral("c.jpg") }));
    EXPECT_TRUE(readAll(jpg) == first) << "the same picture written again";

    // Changed by another program since: it stays, and a free name is taken.
    QByteArray theirs = first;
    // Exclusive or with a value other than zero changes the byte for certain. The size stays the
    // same, so the change shows in the contents and not in the length.
    theirs[theirs.size() / 2] = char(theirs[theirs.size() / 2] ^ 0x55);
    {
        // Opened without truncating, the file keeps its inode and its length. The block closes it,
        // so the changed bytes are on disk before the next save looks at them.
        QFile f(jpg);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite) && f.write(theirs) == theirs.size());
    }
    emit window.requestSaveFiles({ image }, false);
    EXPECT_TRUE(readAll(jpg) == theirs);
    // The photograph has not been edited, so the file under the free name equals the first output.
    // The altered c.jpg is neither overwritten nor used as a source.
    EXPECT_TRUE(readAll(path(QStringLiteral("c_1.jpg"))) == first);
    EXPECT_TRUE(m_messages.isEmpty()) << m_messages.join(QLatin1Char('\n')).toStdString();
}

// The JPEG written beside a BMP takes its name only where nothing is, or
// where this window's own output still is: another program's file put
// there as the name is taken, or once the name is chosen and before the
// output is opened, stays, and is listed. So it is on storage without hard
// links, where the name is claimed first.
TEST_F(Program, TheJpegBesideABmpReplacesNoOtherProgramsFile)
{
    const QString other = path(QStringLiteral("other.png"));
    ASSERT_TRUE(writePicture(other, "PNG"));
    const QByteArray theirs = readAll(other);
    // The rows combine three questions: whether d.jpg is already the window's own, whether the
    // folder has hard links, and at which moment the other file arrives. In each of them the other
    // file must stay and the save must be reported as failed.
    const struct {
        const char* what;
        bool savedBefore; // the window's own .jpg is there
        bool noHardLinks; // the folder is on storage like exFAT
        bool beforeOpen; // the other file comes before the output is opened
    } rows[] = {
        { "a free name", false, false, false },
        { "its own output, saved again", true, false, false },
        { "a free name, no hard links", false, true, false },
        { "its own output, saved again, no hard links", true, true, false },
        { "a free name, before the output is opened", false, false, true },
        { "its own output, before the output is opened", true, false, true },
        { "a free name, no hard links, before the output is opened", false, true, true },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        const QString bmp = path(QStringLiteral("d.bmp")), jpg = path(QStringLiteral("d.jpg"));
        // Every row starts without d.jpg, since the row before left the other program's file
        // there.
        QFile::remove(jpg);
        ASSERT_TRUE(writePicture(bmp, "BMP"));
        if (row.noHardLinks)
            qputenv("LUMVANE_NO_HARD_LINKS", QFile::encodeName(m_dir.path()));
        LRMainWindow window(nullptr, nullptr, new MainWindowOptions);
        window.openFiles({ bmp });
        ASSERT_EQ(window.fileManager()->images().size(), 1);
        const SharedVxmImage image = window.fileManager()->images().at(0);
        if (row.savedBefore) {
            // This save makes d.jpg the window's own output, which it may normally replace. The
            // variables that bring in the other file are set after it, so this save goes through
            // undisturbed.
            emit window.requestSaveFiles({ image }, false);
            ASSERT_TRUE(readAll(jpg).contains("Lumvane Photo"));
        }
        m_messages.clear();
        // The two variables tell the program under test to put a copy of the other file at the
        // target name in the middle of its save. This places the change at a moment that a test
        // could not hit by timing.
        qputenv("LUMVANE_REPLACE_WITH", QFile::encodeName(other));
        qputenv("LUMVANE_REPLACE_TARGET", QFile::encodeName(jpg));
        if (row.beforeOpen)
            qputenv("LUMVANE_REPLACE_BEFORE_OPEN", "1");
        emit window.requestSaveFiles({ image }, false);
        qunsetenv("LUMVANE_REPLACE_BEFORE_OPEN");
        // The target variable is empty once the exchange has been made. If it were still set, the
        // other file would never have arrived and the checks below would say nothing about it.
        EXPECT_TRUE(qgetenv("LUMVANE_REPLACE_TARGET").isEmpty()) << "the other file was put there";
        // Both variables are removed whatever happened, as they would otherwise act on the save of
        // the next row.
        qunsetenv("LUMVANE_REPLACE_TARGET");
        qunsetenv("LUMVANE_NO_HARD_LINKS");
        EXPECT_TRUE(readAll(jpg) == theirs) << "the other program's file stays";
        // No d_1.jpg is expected: a file that turns up in the middle of a save makes the save
        // fail, and the window does not look for another name.
        EXPECT_EQ(QDir(path(QString())).entryList({ QStringLiteral("d*") }, QDir::Files),
            QStringList({ QStringLiteral("d.bmp"), QStringLiteral("d.jpg") }));
        ASSERT_EQ(m_messages.size(), 1);
        EXPECT_TRUE(m_messages.first().contains(QDir::toNativeSeparators(jpg))) << m_messages.first().toStdString();
        EXPECT_TRUE(m_messages.first().contains(QStringLiteral("another file was put at its name")))
            << m_messages.first().toStdString();
    }
}

// On storage without hard links or a rename that never replaces (FAT and
// exFAT camera cards, some shared folders), the JPEG beside a BMP is
// written by Ctrl+S, Apply and the export server alike.
TEST_F(Program, TheJpegBesideABmpIsWrittenOnStorageWithoutHardLinks)
{
    const QSharedPointer<Preset> preset = programentry::getPresetWithName(QString());
    ASSERT_TRUE(preset);
    SDGroupManager scenes;
    programmessages::ExportServer server(
        new QVXMPlatform, 0.9f, &scenes, preset->name(QString()), preset, nullptr, nullptr);
    // Each writes the photograph of bmp and says whether it did.
    const auto inWindow = [&](const QString& bmp, bool apply) {
        // A new window for each call has no earlier output that it could count as its own, so
        // e.jpg is a free name to it just as it is to the export server.
        LRMainWindow window(nullptr, nullptr, new MainWindowOptions);
        window.openFiles({ bmp });
        if (window.fileManager()->images().size() != 1)
            return false;
        // The save by key gives no result here, so true says only that it was asked for. The
        // checks of the file and of the messages after the call tell whether it worked.
        if (!apply) {
            emit window.requestSaveFiles({ window.fileManager()->images().at(0) }, false);
            return true;
        }
        QTimer::singleShot(0, &window, &LRMainWindow::slotApplyActivated);
        return QCoreApplication::exec() == 0;
    };
    const struct {
        const char* what;
        std::function<bool(const QString& bmp)> write;
        const char* mark; // in the file written
    } rows[] = {
        { "Ctrl+S", [&](const QString& bmp) { return inWindow(bmp, false); }, "Lumvane Photo" },
        { "Apply", [&](const QString& bmp) { return inWindow(bmp, true); }, "Lumvane Photo" },
        { "the export server", [&](const QString& bmp) { return server.exportFile(bmp) == 0; }, "VexmoorSummitLR" },
    };
    const QString bmp = path(QStringLiteral("e.bmp")), jpg = path(QStringLiteral("e.jpg"));
    ASSERT_TRUE(writePicture(bmp, "BMP"));
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        // With e.jpg left from the row before, the window or the server would take e_1.jpg, and
        // the row would test a different name.
        QFile::remove(jpg);
        m_messages.clear();
        // The variable names the folder that is to behave as if it had no hard links. It is set
        // just for the one write and removed before the results are checked.
        qputenv("LUMVANE_NO_HARD_LINKS", QFile::encodeName(m_dir.path()));
        EXPECT_TRUE(row.write(bmp));
        qunsetenv("LUMVANE_NO_HARD_LINKS");
        EXPECT_TRUE(readAll(jpg).contains(row.mark));
        // Hidden files are listed as well, so a temporary file or a claim on the name that stayed
        // behind would show up.
        EXPECT_EQ(QDir(path(QString())).entryList(QDir::Files | QDir::Hidden),
            QStringList({ QStringLiteral("e.bmp"), QStringLiteral("e.jpg") }))
            << "nothing else is left";
        EXPECT_TRUE(m_messages.isEmpty()) << m_messages.join(QLatin1Char('\n')).toStdString();
    }
    QTimer::singleShot(0, [&] { server.handle("quit", nullptr); });
    QCoreApplication::exec();
}

namespace {

bool putTimes(const QString& file, const struct stat& st)
{
    // The order is that of utimensat(): access time first, then modification time, both to the
    // nanosecond. The time of the last status change cannot be set this way and still moves.
    const struct timespec times[2] = { st.st_atim, st.st_mtim };
    return ::utimensat(AT_FDCWD, QFile::encodeName(file).constData(), times, 0) == 0;
}

// Writes bytes over the file in place (same inode).
bool rewrite(const QString& file, const QByteArray& bytes)
{
    // The file is emptied and filled again under the same inode, unlike a copy renamed over it.
    // The bytes reach the disk when the QFile is destroyed on return, before the caller goes on.
    QFile f(file);
    return f.open(QIODevice::ReadWrite | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

} // namespace

// Whether a file changed since the window read it follows its bytes: a
// file with the bytes read is written whatever happened to its times, mode
// or inode; one with other bytes (also put there while it was written) is
// left as it is, listed with the reason, whatever its times say.
TEST_F(Program, ApplyWritesNoFileThatChangedOnDiskSinceItWasRead)
{
    // The other picture differs in size and colour from the photographs, so its bytes cannot be
    // taken for theirs. It lies in the same folder, which lets a copy be renamed over a
    // photograph.
    const QString other = path(QStringLiteral("other.jpg"));
    {
        QImage coffee(200, 90, QImage::Format_RGB888);
        coffee.fill(QColor(90, 60, 30));
        ASSERT_TRUE(coffee.save(other, "JPG", 80));
    }
    const QByteArray otherBytes = readAll(other);
    const char* const replaced = "it was replaced by another file after it was opened";
    const char* const changed = "it was changed on disk after it was opened";
    using Change = std::function<bool(const QString&)>;
    // Changes the file as given, then puts its modification time back.
    const auto timesKept = [](const std::function<bool(const QString&)>& change) -> Change {
        // The times are read before the change and put back after it. The steps are joined by &&,
        // so a step that fails makes the whole change fail and the row stops the test instead of
        // checking an unchanged file.
        return [change](const QString& file) {
            struct stat st;
            return ::stat(QFile::encodeName(file).constData(), &st) == 0 && change(file) && putTimes(file, st);
        };
    };
    // A null reason means that Apply must write the file. The rows that must be written change
    // times, inode or mode and end with the bytes that were read; the others end with different
    // bytes. The last row has no change beforehand, just one that strikes during the write.
    const struct {
        const char* what;
        const char* name;
        Change change; // after the window read the file
        const char* reason; // null: written
        Change duringWrite = {}; // arms a change made as the output takes the name
    } rows[] = {
        { "touched", "touched.jpg",
            [](const QString& file) { return ::utimensat(AT_FDCWD, QFile::encodeName(file).constData(), nullptr, 0) == 0; },
            nullptr },
        { "copied and renamed back", "copied.jpg",
            [](const QString& file) {
                return QFile::copy(file, file + QStringLiteral(".new"))
                    && ::rename(QFile::encodeName(file + QStringLiteral(".new")).constData(), QFile::encodeName(file).constData()) == 0;
            },
            nullptr },
        { "restored byte for byte", "restored.jpg",
            [](const QString& file) {
                // The file passes through other contents of the same length and then gets its own
                // back. Its times have moved, but its bytes are those the window read.
                const QByteArray bytes = readAll(file);
                return rewrite(file, QByteArray(bytes.size(), 'x')) && rewrite(file, bytes);
            },
            nullptr },
        { "chmod", "chmod.jpg", [](const QString& file) { return QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::WriteOwner); },
            nullptr },
        { "replaced by another picture", "replaced.jpg",
            [&](const QString& file) {
                return QFile::copy(other, file + QStringLiteral(".new"))
                    && ::rename(QFile::encodeName(file + QStringLiteral(".new")).constData(), QFile::encodeName(file).constData()) == 0;
            },
            replaced },
        { "rewritten in place", "rewritten.jpg", [&](const QString& file) { return rewrite(file, otherBytes); }, changed },
        { "truncated", "truncated.jpg",
            [](const QString& file) { return ::truncate(QFile::encodeName(file).constData(), 200) == 0; }, changed },
        { "a byte changed, size and time put back", "byte.jpg",
            timesKept([](const QString& file) {
                QByteArray bytes = readAll(file);
                // One bit in the middle is turned over, and the time is put back afterwards. Size
                // and time then match what the window saw, so only the contents can give the
                // change away.
                bytes[bytes.size() / 2] = char(bytes[bytes.size() / 2] ^ 0x20);
                return rewrite(file, bytes);
            }),
            changed },
        { "rewritten in place with the same size", "samesize.jpg",
            [](const QString& file) {
                QByteArray bytes = readAll(file);
                // The first and last 100 bytes stay in place while those between are reversed.
                // Size, beginning and end are unchanged, so looking at the edges of the file would
                // not be enough.
                std::reverse(bytes.begin() + 100, bytes.end() - 100);
                return rewrite(file, bytes);
            },
            changed },
        { "a different size, time put back", "longer.jpg",
            timesKept([](const QString& file) { return rewrite(file, readAll(file) + QByteArray(64, '\0')); }), changed },
        { "replaced while it was written", "during.jpg", nullptr, replaced,
            [&](const QString& file) {
                // Nothing happens to the file yet: the variables are read when Apply gives its
                // output the name of this file. Apply has already found the photograph unchanged
                // by then and has to notice the exchange at the last step.
                return qputenv("LUMVANE_REPLACE_WITH", QFile::encodeName(other))
                    && qputenv("LUMVANE_REPLACE_TARGET", QFile::encodeName(file));
            } },
    };
    QStringList files;
    for (const auto& row : rows) {
        files << path(QLatin1String(row.name));
        ASSERT_TRUE(writePicture(files.last(), "JPG")) << row.what;
    }

    LRMainWindow window(nullptr, nullptr, new MainWindowOptions);
    // The window is shown so that the current photograph is loaded as it would be on screen. The
    // wait below goes on until it is ready, for at most two minutes.
    window.resize(1280, 800);
    window.show();
    window.openFiles(files);
    ASSERT_EQ(window.fileManager()->images().size(), int(std::size(rows)));
    ASSERT_TRUE(waitUntil([&] {
        const SharedVxmImage current = window.currentImage();
        return current && current->loadStatus() == VxmImage::READY;
    }, 120000));
    // Other reads may still be running after the current photograph is ready. They end first, so
    // the changes below come after the window has read the files.
    QThreadPool::globalInstance()->waitForDone();
    QStringList lines;
    std::map<QString, QByteArray> left, before;
    for (int i = 0; i < int(std::size(rows)); ++i) {
        before[files.at(i)] = readAll(files.at(i));
        if (rows[i].change)
            ASSERT_TRUE(rows[i].change(files.at(i))) << rows[i].what;
        if (rows[i].duringWrite)
            ASSERT_TRUE(rows[i].duringWrite(files.at(i))) << rows[i].what;
        if (!rows[i].reason)
            continue;
        // For the row changed during the write the file still has its old bytes here, so the other
        // picture is entered as what must be found afterwards. For the other rows it is whatever
        // the change left.
        left[files.at(i)] = rows[i].duringWrite ? otherBytes : readAll(files.at(i));
        lines << QDir::toNativeSeparators(files.at(i)) + QStringLiteral(": ") + QLatin1String(rows[i].reason);
    }

    QTimer::singleShot(0, &window, &LRMainWindow::slotApplyActivated);
    EXPECT_EQ(QCoreApplication::exec(), 0);
    qunsetenv("LUMVANE_REPLACE_TARGET");
    for (int i = 0; i < int(std::size(rows)); ++i) {
        const QString& file = files.at(i);
        if (rows[i].reason) {
            EXPECT_TRUE(readAll(file) == left[file]) << rows[i].what << ": left as it is";
        } else {
            // The bytes must differ from those before the change and also carry the window's mark,
            // so a file that was merely touched or copied does not pass as written.
            EXPECT_TRUE(readAll(file) != before[file] && readAll(file).contains("Lumvane Photo")) << rows[i].what << ": written";
        }
    }
    ASSERT_EQ(m_messages.size(), 1);
    // The whole message is compared, not parts of it. This fixes the order of the files as that of
    // the session, allows no extra line for a file that was written, and checks each reason word
    // for word.
    EXPECT_EQ(m_messages.first().toStdString(),
        (QStringLiteral("These files could not be written:\n") + lines.join(QLatin1Char('\n'))).toStdString());
}

namespace {

// What a folder holds, entry by entry: kind, mode and the bytes of a file
// or the text of a link (links that name nothing included).
QMap<QString, QByteArray> folderState(const QString& folder)
{
    QMap<QString, QByteArray> state;
    // Broken links and special files are listed only with QDir::System, and hidden files only with
    // QDir::Hidden. Without them a leftover temporary file or a vanished link would not change the
    // state.
    const QFileInfoList entries = QDir(folder).entryInfoList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    for (const QFileInfo& entry : entries) {
        struct stat st;
        const QByteArray name = QFile::encodeName(entry.absoluteFilePath());
        // lstat() describes a link itself and not what it names, so a link that was replaced by a
        // file shows a different kind.
        if (::lstat(name.constData(), &st) != 0)
            continue;
        // The mode is written in octal with the kind of entry in front: a regular file of mode 600
        // begins with "100600:". A change of kind, of permissions or of contents each gives a
        // different value.
        QByteArray value = QByteArray::number(uint(st.st_mode), 8) + ':';
        if (S_ISLNK(st.st_mode)) {
            char text[4096];
            // readlink() adds no closing zero, so the length it returns is used. A failure returns
            // -1, which becomes an empty text.
            const ssize_t size = ::readlink(name.constData(), text, sizeof(text));
            value += QByteArray(text, int(std::max<ssize_t>(size, 0)));
        } else {
            // A folder cannot be opened as a file, so readAll() gives nothing and a folder is
            // recorded by its kind and mode alone.
            value += readAll(entry.absoluteFilePath());
        }
        state.insert(entry.fileName(), value);
    }
    return state;
}

mode_t modeOf(const QString& path)
{
    struct stat st;
    // The value includes the kind of file, so comparing two of them also notices a file that
    // became a link. A missing file gives 0, which no existing file has.
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_mode : 0;
}

} // namespace

// The same photograph written over by the window's Save all and by the
// export server: a private photograph stays private, a symbolic link stays
// a link and the photograph it names is corrected, and a link that names
// nothing is an error that changes nothing.
TEST_F(Program, InPlaceWritesKeepTheModeAndFollowLinks)
{
    const QSharedPointer<Preset> preset = programentry::getPresetWithName(QString());
    ASSERT_TRUE(preset);
    SDGroupManager scenes;
    programmessages::ExportServer server(
        new QVXMPlatform, 0.9f, &scenes, preset->name(QString()), preset, nullptr, nullptr);

    // The order matters: the kinds from Link onwards are those whose given name is a link, and the
    // test for them below is a plain comparison with Link.
    enum Kind { Plain, Private, Group, Link, Dangling, BelowAFile };
    const struct {
        const char* name;
        Kind kind;
    } rows[] = {
        { "plain file", Plain },
        { "mode 600", Private },
        { "mode 640", Group },
        { "symbolic link", Link },
        { "dangling link", Dangling },
        { "link below a file", BelowAFile },
    };
    // Both ways of saving are reduced to one question, whether the file was saved without an
    // error. For the window that means that no message came up, for the server that the answer was
    // 0.
    const struct {
        const char* name;
        const char* software;
        std::function<bool(const QString&)> save;
    } ways[] = {
        { "Save all", "Lumvane Photo",
            [&](const QString& file) {
                m_messages.clear();
                {
                    // The window lives in a block of its own, so it is gone before the workers are
                    // awaited and the deferred deletions are carried out. Each row then starts
                    // with no trace of the window before.
                    LRMainWindow window(nullptr, nullptr, new MainWindowOptions);
                    window.openFiles({ file });
                    window.on_actionSaveAll_triggered();
                }
                QThreadPool::globalInstance()->waitForDone();
                QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
                return m_messages.isEmpty();
            } },
        { "export server", "VexmoorSummitLR", [&](const QString& file) { return server.exportFile(file) == 0; } },
    };

    int n = 0;
    for (const auto& way : ways) {
        for (const auto& row : rows) {
            const std::string what = std::string(way.name) + ", " + row.name;
            // The given file in one folder, a link's photograph in another.
            const QString folder = path(QStringLiteral("given%1").arg(n));
            // The counter moves on here, after both folder names have used it, so a link's folder
            // and its photograph's folder carry the same number.
            const QString photos = path(QStringLiteral("photos%1").arg(n++));
            ASSERT_TRUE(QDir().mkpath(folder) && QDir().mkpath(photos));
            const bool linked = row.kind >= Link;
            const QString photo = QDir(linked ? photos : folder).filePath(QStringLiteral("p.jpg"));
            const QString given = QDir(folder).filePath(linked ? QStringLiteral("link.jpg") : QStringLiteral("p.jpg"));
            ASSERT_TRUE(writePicture(photo, "JPG"));
            if (row.kind == Private || row.kind == Link || row.kind == Group) {
                // The photograph behind the link is private too, so that row checks the mode and
                // the link at once. The modes are set by chmod() because a new file's mode depends
                // on the process's umask.
                const mode_t wanted = row.kind == Group ? 0640 : 0600;
                ASSERT_EQ(::chmod(QFile::encodeName(photo).constData(), wanted), 0);
            }
            const QString relative = QStringLiteral("../") + QFileInfo(photos).fileName();
            // This text leads through p.jpg as if it were a folder. Such a path cannot exist or be
            // created, unlike gone.jpg, which a careless write through the link would simply
            // create in the photographs' folder.
            QString linkText = photo + QStringLiteral("/inner.jpg");
            if (row.kind == Link)
                linkText = relative + QStringLiteral("/p.jpg");
            else if (row.kind == Dangling)
                linkText = relative + QStringLiteral("/gone.jpg");
            if (linked) {
                ASSERT_EQ(::symlink(QFile::encodeName(linkText).constData(), QFile::encodeName(given).constData()), 0);
            }
            const mode_t mode = modeOf(photo);
            const QByteArray before = readAll(photo);
            // The states are taken after the link is made and the mode is set, so any difference
            // afterwards comes from the save.
            const QMap<QString, QByteArray> folderBefore = folderState(folder), photosBefore = folderState(photos);

            const bool saved = way.save(given);

            // For a link that names nothing the two folders must be the same in names, modes and
            // bytes. That excludes a new file at the end of the link as well as a leftover beside
            // it.
            if (row.kind == Dangling || row.kind == BelowAFile) {
                EXPECT_FALSE(saved) << what << ": reported";
                EXPECT_EQ(readAll(photo), before) << what;
                EXPECT_EQ(folderState(folder), folderBefore) << what << ": nothing written, nothing left";
                EXPECT_EQ(folderState(photos), photosBefore) << what;
                continue;
            }
            EXPECT_TRUE(saved) << what;
            const QByteArray after = readAll(photo);
            EXPECT_NE(after, before) << what;
            EXPECT_TRUE(after.contains(way.software)) << what;
            EXPECT_FALSE(QImage(photo).isNull()) << what;
            EXPECT_EQ(modeOf(photo), mode) << what << ": mode " << std::oct << (modeOf(photo) & 07777);
            // Only the names are compared here, because the photograph's bytes are meant to
            // change. A temporary file that was not removed would add a name.
            EXPECT_EQ(folderState(folder).keys(), folderBefore.keys()) << what << ": no temporary file stays";
            EXPECT_EQ(folderState(photos).keys(), photosBefore.keys()) << what;
            if (linked) {
                EXPECT_TRUE(QFileInfo(given).isSymLink()) << what << ": still a link";
                EXPECT_EQ(QFileInfo(given).canonicalFilePath(), QFileInfo(photo).canonicalFilePath()) << what;
                // The folder of the link holds nothing but the link, so its full state must be the
                // same: kind, mode and link text.
                EXPECT_EQ(folderState(folder), folderBefore) << what << ": the link itself unchanged";
            }
        }
    }
    QTimer::singleShot(0, [&] { server.handle("quit", nullptr); });
    QCoreApplication::exec();
}

// Apply as a user who may not write the files, in a window of its own
// process: each is listed under the file it was to write, with the reason
// that write failed. Another user's
// photograph is not read-only (its owner may write it); a BMP's JPEG is made
// beside it, in a folder the writer may not write.
TEST_F(Program, ApplyListsTheFilesItCouldNotWriteWithWhy)
{
    // Changing owners and running a process under another user's id both need the superuser. The
    // test is skipped without it, not failed.
    if (::geteuid() != 0)
        GTEST_SKIP() << "only the superuser writes as another user";
    const uid_t writer = 4242;
    const gid_t group = 4343;
    // QTemporaryDir makes its folder for its owner alone. The writer has to pass through it, or
    // every file would fail for the same reason before the cases could differ.
    ASSERT_EQ(::chmod(QFile::encodeName(m_dir.path()).constData(), 0755), 0);
    const QString open = path(QStringLiteral("open")), closed = path(QStringLiteral("closed"));
    ASSERT_TRUE(QDir().mkpath(open) && QDir().mkpath(closed));
    // The writer owns this folder but not the photograph in it, so the first case is refused
    // because of the file. The closed folder stays with the superuser, so the second case is
    // refused because of the folder.
    ASSERT_EQ(::chown(QFile::encodeName(open).constData(), writer, group), 0);
    const struct {
        const char* name;
        QString source;
        // The file listed is the one that was to be written. For the photograph it is the source
        // itself; for the BMP it is scan.jpg, which does not exist.
        QString listed;
        const char* reason;
    } cases[] = {
        { "another user's photograph", open + QStringLiteral("/theirs.jpg"), open + QStringLiteral("/theirs.jpg"),
            "no permission to write the file (it belongs to another user)" },
        { "a BMP in a folder the writer may not write", closed + QStringLiteral("/scan.bmp"),
            closed + QStringLiteral("/scan.jpg"), "no permission to write in the file's folder" },
    };
    QStringList sources, lines;
    for (const auto& c : cases) {
        // The format is taken from the suffix, so scan.bmp is written as "BMP". The temporary byte
        // array lives until the end of the whole expression, which covers the call that uses its
        // pointer.
        ASSERT_TRUE(writePicture(c.source, QFileInfo(c.source).suffix().toUpper().toLatin1().constData())) << c.name;
        sources << c.source;
        lines << QDir::toNativeSeparators(c.listed) + QStringLiteral(": ") + QString::fromUtf8(c.reason);
    }
    const QMap<QString, QByteArray> openBefore = folderState(open), closedBefore = folderState(closed);

    // The writer reaches the files through the test's private folder.
    const QByteArray home = QFile::encodeName(TestHome::root());
    // Mode 0711 lets another user pass through the folder without listing it. It is opened just
    // for the one run and closed again straight after it, before the results are checked.
    ASSERT_EQ(::chmod(home.constData(), 0711), 0);
    // The first argument is the program to run, then its work folder, then the files. Apply runs
    // in another process, so its message comes back as text and is not in m_messages.
    std::vector<std::string> apply { APPLY_PROBE, path(QStringLiteral("work")).toStdString() };
    for (const QString& source : sources)
        apply.push_back(QFile::encodeName(source).toStdString());
    const std::optional<std::string> said = otheruser::answerAs(writer, group, apply);
    ::chmod(home.constData(), 0700);
    // When no answer came, the comparison fails with "no answer" in the output, which tells a
    // process that did not report from one that gave a wrong message.
    EXPECT_EQ(said.value_or("no answer"),
        (QStringLiteral("These files could not be written:\n") + lines.join(QLatin1Char('\n'))).toStdString());
    // The states include the modes, so a writer that loosened a file's permissions before giving
    // up would be noticed too.
    EXPECT_EQ(folderState(open), openBefore) << "nothing written, nothing left";
    EXPECT_EQ(folderState(closed), closedBefore);
}

// A later instance's files join the window; Undo and Redo stay with the
// photograph being edited.
TEST_F(Program, FilesOfALaterInstanceKeepUndoOnTheCurrentPhotograph)
{
    const QString a = path(QStringLiteral("a.jpg")), b = path(QStringLiteral("b.jpg"));
    ASSERT_TRUE(writePicture(a, "JPG"));
    ASSERT_TRUE(writePicture(b, "JPG"));
    LRMainWindow window(nullptr, nullptr, new MainWindowOptions);
    window.resize(1280, 800);
    window.show();
    window.openFiles({ a });
    // The photograph being ready is not enough: its undo stack must also be the active one of the
    // group. An edit made earlier would be on a stack that the group's canUndo() does not look at.
    ASSERT_TRUE(waitUntil([&] {
        const SharedVxmImage current = window.currentImage();
        return current && current->loadStatus() == VxmImage::READY
            && window.undoGroup()->activeStack() == current->undoStack();
    }, 120000));
    const SharedVxmImage image = window.currentImage();
    const int before = image->exposureStrength();
    // The new strength must differ from the present one, or there would be nothing to undo: from
    // 40 it goes to 60, from any other value to 40.
    const int edited = before == 40 ? 60 : 40;
    window.changeExposure(image, edited, true);
    ASSERT_EQ(image->exposureStrength(), edited);
    ASSERT_TRUE(window.undoGroup()->canUndo());

    window.openFiles({ b });
    ASSERT_EQ(window.fileManager()->images().size(), 2);
    EXPECT_EQ(window.currentImage(), image) << "the later file does not take over";
    // The new file brings an undo stack of its own. If that became the active one, Undo would act
    // on a photograph the user is not looking at, or be disabled.
    EXPECT_EQ(window.undoGroup()->activeStack(), image->undoStack());
    auto* button = window.findChild<QToolButton*>(QStringLiteral("undoButton"));
    ASSERT_NE(button, nullptr);
    QAction* undo = button->defaultAction();
    ASSERT_NE(undo, nullptr);
    // A disabled action ignores trigger(), so its state is checked first. The undo that follows
    // goes through the button's own action and so tests the path the user takes.
    EXPECT_TRUE(undo->isEnabled());
    undo->trigger();
    EXPECT_EQ(image->exposureStrength(), before);
    // Redo being available shows that the edit was taken back on the same stack and can be made
    // again, and that the strength was not merely reset.
    EXPECT_TRUE(window.undoGroup()->canRedo());
}
