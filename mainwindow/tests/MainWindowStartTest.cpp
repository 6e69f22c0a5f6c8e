/*
 * Builds MainWindow objects against a cleared settings and preset store and checks what they show
 * and do after construction, signals, answered dialogs and preset changes. The fixture puts
 * process-wide hooks in place first: a fake scene engine, a runner that answers modal dialogs
 * without a user, and a message handler that keeps the log. A fixture test usually writes small
 * photographs into a temporary folder, hands their paths over through MainWindowOptions, and reads
 * the result back through form(), fileManager() and presetManager(). Hooks, product id and
 * settings belong to the whole process, so they have to be set before a window is made. The last
 * two tests need no window and run the set-up of the user's scene group on hand-built catalogues.
 */
#include "MainWindow.h"

#include "ui_mainwindow.h"

#include "BaseCommand.h"
#include "Environment.h"
#include "ImageArea.h"
#include "JobPostprocessingWidget.h"
#include "PageGridView.h"
#include "PageItemWidget.h"
#include "FakeAIEngine.h"
#include "FakeEngineHost.h"
#include "MainWindowOptions.h"
#include "OpenFileManager.h"
#include "NewPresetDialog.h"
#include "Preset.h"
#include "PresetGroup.h"
#include "PresetManager.h"
#include "QVXMParams.h"
#include "QVXMPlatform.h"
#include "SmartEditingWidget.h"
#include "VxmImageState.h"

#include <QDialog>
#include <QGuiApplication>
#include <QScreen>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QMessageBox>
#include <QPushButton>
#include <QSettings>
#include <QSignalBlocker>
#include <QTemporaryDir>
#include <QTest>
#include <QThreadPool>
#include <QTranslator>
#include <QUndoGroup>
#include <QUndoStack>
#include <QXmlStreamWriter>

#include <functional>
#include <memory>
#include <QComboBox>

#include <gtest/gtest.h>

namespace {

// Global because a Qt message handler is a plain function pointer and cannot carry a fixture's
// state. The fixture empties it before every test, and some tests empty it again per case.
QStringList g_log;
QtMessageHandler g_previous = nullptr;

// Stores the text first and then passes the message on, so the output of a run still reaches the
// handler that was installed before.
void keepMessage(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    g_log << message;
    if (g_previous)
        g_previous(type, context, message);
}

// Matches a substring, so a test can look for the fixed start of a message such as "Chosen preset
// not found:" without knowing the name that follows it.
bool logged(const QString& text)
{
    for (const QString& line : g_log)
        if (line.contains(text))
            return true;
    return false;
}

using Options = std::function<void(MainWindowOptions&)>;
using Answer = std::function<int(QDialog*)>;

// Fixture for the tests that build a window. Googletest makes a new object for each test, so
// m_texts and m_answer start empty, while the Environment settings outlive the test and are set
// anew in SetUp().
class MainWindowStartTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A default-constructed QSettings opens the store named by the application's organisation
        // and name, so the application has to be set up before the clear() below.
        Environment::initApp(QStringLiteral("Orbeline"), QStringLiteral("Main Window Start Test"), QStringLiteral("1"));
        Environment::setProductId("Lumvane Photo");
        QSettings().clear();
        // Removes presets and the last-used preset that an earlier test may have left on disk.
        // Each test thereby begins as a first start, which the tests of the start preset and of
        // the user's scene group depend on.
        QDir(Environment::presetsLocation()).removeRecursively();
        QFile::remove(Environment::getLastPresetFilePath());
        Environment::setImagesNeedCategoryPresetOnLoad(true);
        Environment::setSupportedFileTypes({ QStringLiteral("JPEG"), QStringLiteral("TIF") });
        // Scene groups load only while a scene engine is installed.
        Environment::setAiEngine(&m_sceneEngine);
        // Stands in for running a dialog modally, which would block the test. The text of a
        // message box is recorded before the answer is asked for, so m_texts also holds boxes that
        // were declined. Without an m_answer, dialogs count as rejected.
        MainWindow::setModalRunner([this](QDialog* dialog) {
            if (auto* box = qobject_cast<QMessageBox*>(dialog))
                m_texts << box->text();
            return m_answer ? m_answer(dialog) : int(QDialog::Rejected);
        });
        g_log.clear();
        g_previous = qInstallMessageHandler(keepMessage);
    }

    void TearDown() override
    {
        qInstallMessageHandler(g_previous);
        // The runner captures this fixture and the engine is one of its members, so both are
        // unhooked here, before the fixture is destroyed.
        MainWindow::setModalRunner({});
        Environment::setAiEngine(nullptr);
        // Objects given to deleteLater() are deleted by the event loop, and none runs between two
        // tests. Sending the events by hand deletes them here instead of in the middle of the next
        // test.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // The two null arguments are the platform and the parameters of a host image, so the window
    // starts on files and not in single-image mode. The caller's function runs after the defaults
    // and can override them. The options go to the window by pointer and are not deleted by the
    // tests.
    std::unique_ptr<MainWindow> makeWindow(const Options& set = {})
    {
        auto* options = new MainWindowOptions;
        options->allowUpdateCheck = false;
        options->companionMode = true;
        options->multiImageSession = true;
        if (set)
            set(*options);
        return std::make_unique<MainWindow>(nullptr, nullptr, options);
    }

    // Writes a plain 32 by 24 JPEG, small enough to load quickly. The format is given explicitly
    // and does not depend on the name. The file goes away with m_photos.
    QString photo(const QString& name)
    {
        const QString path = QDir(m_photos.path()).filePath(name);
        QImage image(32, 24, QImage::Format_RGB32);
        image.fill(QColor(120, 90, 60));
        image.save(path, "JPEG");
        return path;
    }

    // damaged: the preset is followed by a "profile" cut short.
    static void writeLastUsed(const QSharedPointer<Preset>& preset, bool damaged = false)
    {
        QDir().mkpath(QFileInfo(Environment::getLastPresetFilePath()).absolutePath());
        QFile file(Environment::getLastPresetFilePath());
        // A fatal assertion returns from the function it stands in, which is why this helper
        // returns void. It ends the helper alone; the calling test goes on.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        QXmlStreamWriter writer(&file);
        writer.writeStartDocument();
        if (damaged)
            writer.writeStartElement(QStringLiteral("presets"));
        preset->toXml(writer, true);
        if (damaged) {
            // Written to the file directly, past the XML writer. Returning before
            // writeEndDocument() matters, because that call would close the open "presets"
            // element; as it is, both "presets" and "profile" stay unclosed behind a complete
            // preset.
            file.write("<profile><name>cut");
            return;
        }
        writer.writeEndDocument();
    }

    // Waits until the open-file manager has a current image.
    static SharedVxmImage waitForCurrent(MainWindow* window)
    {
        // Polls up to 100 times 20 ms, about two seconds, and qWait() lets the event loop deliver
        // the load meanwhile. On a timeout the result is null, so callers assert it before use.
        for (int i = 0; i < 100 && !window->currentImage(); ++i)
            QTest::qWait(20);
        return window->currentImage();
    }

    // Registered with Environment by address. Windows are locals of the test bodies and are gone
    // before TearDown() unregisters the engine, so it outlives them.
    FakeAIEngine m_sceneEngine;
    QTemporaryDir m_photos;
    // Texts of the message boxes in the order they came up. Comparing the whole list also proves
    // that no further box appeared.
    QStringList m_texts;
    // Decides the result of a dialog and may fill it in first. Lambdas stored here capture locals
    // by reference, so a test can change the answer between two calls without replacing the
    // function.
    Answer m_answer;
};

TEST_F(MainWindowStartTest, SessionStartPicksTheStartPresetAndOpensTheSupportedFiles)
{
    // Taken from the catalogue of a probe window. The shared pointer keeps the preset alive after
    // the probe is gone, but windows made later load their own catalogue, in which the same preset
    // is a different object.
    QSharedPointer<Preset> catalogued;
    QString firstName;
    QString sceneGroup;
    {
        auto probe = makeWindow();
        PresetManager* manager = probe->presetManager();
        ASSERT_GE(manager->groups().size(), 3);
        // The size check above covers at(2). value(1) gives a null pointer for a group with fewer
        // than two presets, which the next assertion reports.
        catalogued = manager->groups().at(2)->presets().value(1);
        ASSERT_TRUE(catalogued);
        firstName = manager->theVeryFirstPreset()->name(QString());
        for (PresetGroup* group : manager->groups())
            if (group->isCategoryGroup() && group->isReadOnly() && sceneGroup.isEmpty())
                sceneGroup = group->name(QString());
    }
    ASSERT_FALSE(sceneGroup.isEmpty());
    const QString jpeg = photo(QStringLiteral("a.jpg"));
    const QString jpeg2 = photo(QStringLiteral("b.jpg"));
    // Just a path; no file is written there.
    const QString odd = QDir(m_photos.path()).filePath(QStringLiteral("notes.xyz"));

    // One start of the window and what it should lead to. An empty message means that no box may
    // appear, and the button text is compared when the window can run. The two last-used flags
    // shape the file written before the start.
    struct Case {
        const char* name;
        QStringList files;
        QString presetName;
        bool lastUsedChanged; // the last-used preset matches nothing
        bool canRun;
        int open;
        QString message;
        QString apply;
        bool lastUsedDamaged = false; // a damaged "profile" follows it
    };
    // In "one unsupported" three paths go in and one is refused: two images open, one box appears,
    // the window can still run and the button reads "Save all". With the odd path alone nothing
    // opens and canRun() turns false, yet a default preset is still chosen and checked below.
    const Case cases[] = {
        { "last used matches", { jpeg }, {}, false, true, 1, {}, "Save" },
        { "last used matches nothing", { jpeg }, {}, true, true, 1, {}, "Save" },
        { "one unsupported", { jpeg, odd, jpeg2 }, {}, false, true, 2, "One or more files are in unsupported format",
            "Save all" },
        { "only unsupported", { odd }, {}, false, false, 0,
            "Files are in unsupported format, the application will close", "" },
        { "named preset", { jpeg }, catalogued->name(QString()), false, true, 1, {}, "Save" },
        { "missing preset", { jpeg }, QStringLiteral("No Such Preset"), false, true, 1, {}, "Save" },
        { "named scene group", { jpeg }, sceneGroup, false, true, 1, {}, "Save" },
        { "last used damaged", { jpeg }, {}, true, true, 1, {}, "Save", true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto lastUsed = QSharedPointer<Preset>::create();
        // Works on a copy, because the disturbed cases change values and later cases compare
        // against the catalogued preset again.
        lastUsed->copyValues(catalogued);
        if (c.lastUsedChanged) {
            // The two changes make the values match no catalogued preset. The strength of 57 is
            // also the mark by which the checks below recognise that the window took over this
            // very preset.
            lastUsed->params(0)->ASSOn = false;
            lastUsed->params(0)->iStrength = 57;
        }
        // Has to be on disk before the window is built, since the start preset is looked at right
        // after construction. It is rewritten per case, which also replaces the damaged or changed
        // file of another case.
        writeLastUsed(lastUsed, c.lastUsedDamaged);
        m_texts.clear();
        g_log.clear();
        auto window = makeWindow([&c](MainWindowOptions& o) {
            o.files = c.files;
            o.presetName = c.presetName;
        });
        EXPECT_EQ(window->canRun(), c.canRun);
        EXPECT_EQ(window->fileManager()->files().size(), c.open);
        EXPECT_EQ(m_texts, c.message.isEmpty() ? QStringList() : QStringList({ c.message }));
        if (c.canRun)
            EXPECT_EQ(window->form()->applyButton->text(), c.apply);

        PresetManager* manager = window->presetManager();
        // The preset given to images that bring none of their own. The branches below follow its
        // sources: a name from the options first, then the last-used file, then the first preset
        // of the catalogue.
        const QSharedPointer<Preset> chosen = window->fileManager()->defaultPreset();
        ASSERT_TRUE(chosen);
        if (!c.presetName.isEmpty() && c.presetName == catalogued->name(QString())) {
            // Compared with this window's catalogue by pointer. The probe's object could not be
            // equal, so only its name is used.
            EXPECT_EQ(chosen, manager->preset(c.presetName));
        } else if (c.presetName == QLatin1String("No Such Preset")) {
            EXPECT_TRUE(logged(QStringLiteral("Chosen preset not found:")));
            // An unknown name does not stop the start: it is logged and the first preset is used.
            // That the last-used file holds a good preset makes no difference here.
            EXPECT_EQ(chosen->name(QString()), firstName);
        } else if (c.presetName == sceneGroup) {
            // Naming a scene group selects the group whose presets are assigned by scene, so the
            // group is checked here and not the default preset.
            ASSERT_TRUE(manager->categoryPresetGroup());
            EXPECT_EQ(manager->categoryPresetGroup()->name(QString()), sceneGroup);
        } else if (c.lastUsedDamaged) {
            // This case sets both last-used flags, so the branch must come before the one for a
            // changed preset. The preset before the cut is complete, with strength 57, but the
            // broken rest makes the whole file count for nothing.
            EXPECT_EQ(chosen, manager->theVeryFirstPreset());
        } else if (c.lastUsedChanged) {
            // Values that match nothing in the catalogue are kept as a preset of their own that is
            // not persistent, so the user's last settings survive without adding an entry.
            EXPECT_FALSE(chosen->isPersistent());
            EXPECT_EQ(chosen->params(0)->iStrength, 57);
        } else {
            EXPECT_TRUE(chosen->isPersistent());
            // Compared by values, since the match comes from this window's catalogue and the
            // original from the probe's.
            EXPECT_TRUE(chosen->paramsStack()->IsEqual(catalogued->paramsStack()));
        }
    }
}

// Relies on the emptied presets folder from SetUp(): the group is expected to be created while the
// window is built, without any call from the test.
TEST_F(MainWindowStartTest, FirstStartAddsTheUserSceneGroupAsWritableCopiesOfTheProGroup)
{
    auto window = makeWindow();
    PresetManager* manager = window->presetManager();
    PresetGroup* pro = manager->group(QStringLiteral("Lumvane Photo - Pro"));
    ASSERT_TRUE(pro);
    PresetGroup* user = manager->group(QStringLiteral("My Smart Presets"));
    ASSERT_TRUE(user);
    EXPECT_TRUE(user->isCategoryGroup());
    EXPECT_FALSE(user->isReadOnly());
    EXPECT_TRUE(user->isErasable());
    EXPECT_FALSE(user->isAppendable());
    // Fatal, because the loop below indexes both groups with the same counter.
    ASSERT_EQ(user->presets().size(), pro->presets().size());
    for (int i = 0; i < user->presets().size(); ++i) {
        EXPECT_FALSE(user->presets()[i]->isReadOnly()) << i;
        // The copies keep the uid of their source. Later starts compare uids to find built-in
        // presets the user's group still lacks, so a changed uid would bring in duplicates.
        EXPECT_EQ(user->presets()[i]->uid(), pro->presets()[i]->uid()) << i;
    }

    // Names only where the translation has text.
    QMap<QString, QString> expected { { QStringLiteral("en"), QStringLiteral("My Smart Presets") } };
    for (const char* code : { "de", "fr", "es", "zh", "ru", "ko", "ja", "nl", "pt" }) {
        // The translator belongs to the caller and may be null. A translator without this text
        // returns an empty string, and both cases leave the language out of the expected map.
        std::unique_ptr<QTranslator> translator(Environment::loadTranslation(QLocale(QLatin1String(code))));
        const QString text = translator ? translator->translate("QObject", "My Smart Presets") : QString();
        if (!text.isEmpty())
            expected.insert(QLatin1String(code), text);
    }
    // Compares the complete maps, so a language without text has to be absent and may not appear
    // with an empty name.
    EXPECT_EQ(user->names(), expected);
    for (const QString& name : user->names())
        EXPECT_FALSE(name.isEmpty());
    EXPECT_EQ(manager->groups().count(user), 1);
    EXPECT_TRUE(window->canRun());
}

TEST_F(MainWindowStartTest, PagingSyncAndUndoGroupFollowTheOpenFiles)
{
    // The engine of the build reads the photographs: a photograph that
    // cannot be read offers no sync.
    Environment::setBinDirectory(QStringLiteral(LUMVANE_BIN_DIR));
    const QStringList files = { photo(QStringLiteral("1.jpg")), photo(QStringLiteral("2.jpg")),
        photo(QStringLiteral("3.jpg")) };
    auto window = makeWindow([&files](MainWindowOptions& o) { o.files = files; });
    Ui_MainWindow* ui = window->form();
    OpenFileManager* manager = window->fileManager();
    ASSERT_EQ(manager->images().size(), 3);

    // The undo group holds exactly the open images' stacks.
    QList<QUndoStack*> stacks;
    for (const SharedVxmImage& image : manager->images())
        stacks << image->undoStack();
    // Compares lists, so the stacks must also stand in the order of the images.
    EXPECT_EQ(window->undoGroup()->stacks(), stacks);

    // The steps build on each other: starting where the last one ended, the index goes 2, 0, 1, 0,
    // 1, 2. Sync is off at index 2, the last of the three images, and on at 0 and 1, while sync
    // all stays on with three images open. Reordering the rows changes what they test.
    const struct {
        const char* name;
        std::function<void()> act;
        int index;
        bool sync;
        bool syncAll;
    } steps[] = {
        { "last", [ui] { ui->actionLastImage->trigger(); }, 2, false, true },
        { "first", [ui] { ui->actionFirstImage->trigger(); }, 0, true, true },
        { "next", [ui] { ui->actionNextPage->trigger(); }, 1, true, true },
        { "previous", [ui] { ui->actionPreviousPage->trigger(); }, 0, true, true },
        { "browser next", [ui] { emit ui->openFileBrowser->requestNextPage(); }, 1, true, true },
        { "browser index", [ui] { emit ui->openFileBrowser->requestSetCurrentFileIndex(2); }, 2, false, true },
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.name);
        step.act();
        // Changing the image may need the event loop, so the index gets up to one second. If it
        // does not arrive, the comparison below reports the index reached instead.
        for (int i = 0; i < 50 && manager->currentFileIndex() != step.index; ++i)
            QTest::qWait(20);
        EXPECT_EQ(manager->currentFileIndex(), step.index);
        EXPECT_EQ(ui->syncButton->isEnabled(), step.sync);
        EXPECT_EQ(ui->actionSync->isEnabled(), step.sync);
        EXPECT_EQ(ui->syncAllButton->isEnabled(), step.syncAll);
        EXPECT_EQ(ui->actionSyncAll->isEnabled(), step.syncAll);
    }

    // A page of six: the texts of the paging controls.
    emit window->pageSizeChanged(6);
    EXPECT_EQ(ui->closeAndSaveButton->text(), QStringLiteral("Save/Next Page"));
    // The page size is passed as the plural count, so the expected text goes through the same
    // translation rule as the text of the action.
    EXPECT_EQ(ui->actionNextPage->text(), QCoreApplication::translate("MainWindow", "Next Image(s)", "", 6));
    EXPECT_EQ(manager->pageSize(), 6);
    emit window->pageSizeChanged(1);
    EXPECT_EQ(ui->closeAndSaveButton->text(), QStringLiteral("Close and Save"));

    // No images: both sync controls off, and the actions that need an
    // image as well.
    EXPECT_TRUE(ui->actionSave->isEnabled());
    // The save action was enabled a moment ago, so the disabled state found below is the effect of
    // removing the images and not how the window started.
    manager->removeAllImages();
    EXPECT_TRUE(window->undoGroup()->stacks().isEmpty());
    EXPECT_FALSE(ui->syncButton->isEnabled());
    EXPECT_FALSE(ui->syncAllButton->isEnabled());
    for (QAction* action : { ui->actionSave, ui->actionClose, ui->actionPrint, ui->actionTwoZoom })
        EXPECT_FALSE(action->isEnabled()) << action->objectName().toStdString();
    EXPECT_FALSE(ui->applyButton->isEnabled());
    // Opening needs no image and must remain possible, otherwise an emptied window could not be
    // filled again.
    EXPECT_TRUE(ui->actionOpen->isEnabled());
}

TEST_F(MainWindowStartTest, ExposureChoiceOfTheDialog)
{
    // Choices 0 to 2 switch the correction on and become its aggressiveness: with it off, choice 2
    // turns 0 into 2. Choices outside that range, here -1 and 3, change neither field. When the
    // correction is on already its own value wins, so choice 2 leaves the 1 in the last row.
    const struct {
        bool on;
        int aggressive;
        int choice;
        bool onAfter;
        int aggressiveAfter;
    } cases[] = {
        { false, 1, -1, false, 1 },
        { false, 1, 0, true, 0 },
        { false, 0, 1, true, 1 },
        { false, 0, 2, true, 2 },
        { false, 1, 3, false, 1 },
        { true, 1, 2, true, 1 },
    };
    for (const auto& c : cases) {
        // Value initialisation sets every field to zero, so the two fields assigned next are the
        // only ones that differ between the cases.
        VXMParams params {};
        params.ASSOn = c.on;
        params.aggressive = c.aggressive;
        MainWindow::applyExposureChoice(params, c.choice);
        EXPECT_EQ(params.ASSOn, c.onAfter) << c.choice;
        EXPECT_EQ(params.aggressive, c.aggressiveAfter) << c.choice;
    }
}

TEST_F(MainWindowStartTest, SuggestedPresetNameFollowsTheLatestPreset)
{
    auto window = makeWindow();
    PresetManager* manager = window->presetManager();
    PresetGroup* category = nullptr;
    PresetGroup* readOnly = nullptr;
    for (PresetGroup* group : manager->groups()) {
        // Takes the first group of each kind that holds a preset. Empty groups are passed over
        // because first() and last() below need an element.
        if (group->isCategoryGroup() && !category && !group->presets().isEmpty())
            category = group;
        if (!group->isCategoryGroup() && group->isReadOnly() && !readOnly && !group->presets().isEmpty())
            readOnly = group;
    }
    ASSERT_TRUE(category);
    ASSERT_TRUE(readOnly);
    auto* mine = new PresetGroup(QStringLiteral("Mine"));
    manager->sortedAddGroup(mine);
    auto userPreset = QSharedPointer<Preset>::create();
    userPreset->setName(QStringLiteral("Warm"));
    QMap<QString, QString> descriptions;
    descriptions.insert(QStringLiteral("en"), QStringLiteral("warm light"));
    userPreset->setDescriptions(descriptions);
    mine->appendPreset(userPreset);

    const QSharedPointer<Preset> categoryPreset = category->presets().last();
    const QSharedPointer<Preset> builtIn = readOnly->presets().first();
    // Set explicitly so that the read-only case does not depend on how the catalogue marks its
    // presets when loading.
    builtIn->setReadOnly(true);
    // A read-only preset cannot be overwritten, so its name gets " - edited" and no group is
    // proposed. A scene preset proposes the name of its root preset, and its group if that is
    // writable. A preset of the user's own comes back with name, description and group unchanged,
    // ready to be overwritten.
    const struct {
        const char* name;
        QSharedPointer<Preset> latest;
        QString suggested;
        QString description;
        PresetGroup* group;
    } cases[] = {
        { "none", {}, QStringLiteral("New preset"), QString(), nullptr },
        { "category", categoryPreset, category->rootCategoryPreset(categoryPreset)->name(QString()), QString(),
            category->isReadOnly() ? nullptr : category },
        { "read-only", builtIn, builtIn->name(QString()) + QStringLiteral(" - edited"), QString(), nullptr },
        { "user", userPreset, QStringLiteral("Warm"), userPreset->description(QString()), mine },
    };
    for (const auto& c : cases) {
        const MainWindow::PresetSuggestion s = MainWindow::suggestPreset(c.latest, nullptr, QString());
        EXPECT_EQ(s.name, c.suggested) << c.name;
        EXPECT_EQ(s.description, c.description) << c.name;
        EXPECT_EQ(s.group, c.group) << c.name;
    }
    // A given name and group win.
    const MainWindow::PresetSuggestion given = MainWindow::suggestPreset(userPreset, readOnly, QStringLiteral("X"));
    EXPECT_EQ(given.name, QStringLiteral("X"));
    EXPECT_EQ(given.group, readOnly);
}

TEST_F(MainWindowStartTest, CreatePresetOverwritesOrAddsAndMakesANewPresetTheImagesPreset)
{
    auto window = makeWindow([this](MainWindowOptions& o) { o.files = QStringList(photo(QStringLiteral("c.jpg"))); });
    const SharedVxmImage image = waitForCurrent(window.get());
    ASSERT_TRUE(image);
    PresetManager* manager = window->presetManager();
    auto source = QSharedPointer<Preset>::create();
    // The source gets the values of a catalogued preset and then a strength of 42, by which the
    // stored results below can be traced back to the image. It belongs to no group.
    source->copyValues(manager->theVeryFirstPreset());
    source->params(0)->iStrength = 42;
    // NO_PUSH keeps this assignment out of the undo history, so the steps counted below come from
    // createPreset().
    image->setPreset(source, QString(), NO_PUSH);

    auto* mine = new PresetGroup(QStringLiteral("Mine"));
    manager->sortedAddGroup(mine);
    auto existing = QSharedPointer<Preset>::create();
    existing->setName(QStringLiteral("Old"));
    mine->appendPreset(existing);

    // Captured by reference in the answer below, so setting these two is enough to steer the next
    // dialog.
    QString group;
    QString name;
    m_answer = [&group, &name](QDialog* dialog) {
        // Any other dialog that comes up is declined, so it cannot be mistaken for the preset
        // dialog.
        auto* presetDialog = qobject_cast<NewPresetDialog*>(dialog);
        if (!presetDialog)
            return int(QDialog::Rejected);
        // Typed into the dialog as a person would.
        presetDialog->findChild<QComboBox*>(QStringLiteral("newGroupComboBox"))->setEditText(group);
        // Both boxes are found by object name. Renaming one of them in the dialog would make
        // findChild() return null here.
        presetDialog->findChild<QComboBox*>(QStringLiteral("nameComboBox"))->setEditText(name);
        presetDialog->setPresetDescription(QStringLiteral("typed"));
        return int(QDialog::Accepted);
    };

    // An existing name: overwritten, the image keeps its preset.
    const int commands = image->undoStack()->count();
    group = QStringLiteral("Mine");
    name = QStringLiteral("Old");
    window->createPreset();
    EXPECT_EQ(mine->presets().size(), 1);
    // Text typed by the user is stored under the key "user", apart from the entries that are kept
    // by language.
    EXPECT_EQ(existing->names().value(QStringLiteral("user")), QStringLiteral("Old"));
    EXPECT_EQ(existing->descriptions().value(QStringLiteral("user")), QStringLiteral("typed"));
    EXPECT_EQ(existing->params(0)->iStrength, 42);
    EXPECT_FALSE(existing->isPristine());
    EXPECT_EQ(image->preset()->params(0)->iStrength, 42);
    // Overwriting a catalogued preset is not an edit of the image and leaves no undo step, in
    // contrast to the new preset below.
    EXPECT_EQ(image->undoStack()->count(), commands);

    // A new name in a new group: the group is added, the preset becomes the
    // image's preset as one undo step.
    group = QStringLiteral("Brand New");
    name = QStringLiteral("Fresh");
    window->createPreset();
    PresetGroup* added = manager->findGroup(QStringLiteral("Brand New"));
    ASSERT_TRUE(added);
    ASSERT_EQ(added->presets().size(), 1);
    const QSharedPointer<Preset> fresh = added->presets().first();
    EXPECT_FALSE(fresh->isReadOnly());
    EXPECT_FALSE(fresh->isPristine());
    EXPECT_EQ(fresh->params(0)->iStrength, 42);
    EXPECT_EQ(image->undoStack()->count(), commands + 1);
    // The stack hands out its commands as const QUndoCommand pointers; the cast to the
    // application's command type gives access to cmdId(). The newest command is at count - 1.
    const auto* command = dynamic_cast<const BaseCommand<VxmImageState>*>(
        image->undoStack()->command(image->undoStack()->count() - 1));
    ASSERT_TRUE(command);
    EXPECT_EQ(command->cmdId(), QStringLiteral("createPreset"));
    // The same object and not a copy, so the image now refers to the entry in the catalogue.
    EXPECT_EQ(image->preset(), fresh);

    // A declined dialog changes nothing; neither does an image without preset.
    m_answer = {};
    // With the answer emptied, the fixture's runner rejects the dialog. The number of groups is
    // taken again because the group "Brand New" has been added since.
    const int groups = manager->groups().size();
    window->createPreset();
    EXPECT_EQ(manager->groups().size(), groups);
    image->setPreset({}, QString(), NO_PUSH);
    window->createPreset();
    EXPECT_EQ(manager->groups().size(), groups);
}

TEST_F(MainWindowStartTest, DeleteConfirmationsAndTheirAnswers)
{
    auto window = makeWindow();
    PresetManager* manager = window->presetManager();
    auto* three = new PresetGroup(QStringLiteral("Three"));
    manager->sortedAddGroup(three);
    for (int i = 0; i < 3; ++i) {
        auto preset = QSharedPointer<Preset>::create();
        preset->setName(QStringLiteral("P%1").arg(i));
        three->appendPreset(preset);
    }
    auto* empty = new PresetGroup(QStringLiteral("Empty"));
    manager->sortedAddGroup(empty);

    QStringList informative;
    QStringList objectNames;
    QStringList styles;
    // Read by reference when a box appears, so assigning Yes further down changes the answer for
    // all later questions.
    int answer = QMessageBox::No;
    // Runs for each box after the fixture has recorded its text. It expects a message box that has
    // both a Yes and a No button and reads their styles through those roles.
    m_answer = [&](QDialog* dialog) {
        auto* box = qobject_cast<QMessageBox*>(dialog);
        informative << box->informativeText();
        objectNames << box->objectName();
        // Joins both styles into one entry, so there is one entry per question and a colour can be
        // looked up without tying it to a button.
        styles << box->button(QMessageBox::Yes)->styleSheet() + QLatin1Char('|')
                + box->button(QMessageBox::No)->styleSheet();
        return answer;
    };

    // "No" changes nothing.
    window->deletePreset(three->presets().first());
    window->deleteGroup(three);
    window->deleteGroup(empty);
    EXPECT_EQ(three->presets().size(), 3);
    EXPECT_TRUE(manager->groups().contains(three));
    EXPECT_TRUE(manager->groups().contains(empty));
    EXPECT_EQ(m_texts,
        QStringList({ "Are you sure you want to delete the preset:\n'P0'?",
            "Are you sure you want to delete the group:\n'Three'?",
            "Are you sure you want to delete the group:\n'Empty'?" }));
    // The warning counts the presets that would go with the group: three for "Three". For the
    // empty group the sentence is left out and not written with a zero.
    EXPECT_EQ(informative,
        QStringList({ "This operation cannot be undone.",
            "There are 3 preset(s) in this group that will also be deleted.  This operation cannot be undone.",
            "This operation cannot be undone." }));
    EXPECT_EQ(objectNames, QStringList({ "largeMessageBox", "largeMessageBox", "largeMessageBox" }));
    ASSERT_EQ(styles.size(), 3);
    EXPECT_TRUE(styles[0].contains(QLatin1String("#E6932E")));
    EXPECT_TRUE(styles[0].contains(QLatin1String("#BBBBBB")));

    // "Yes" removes.
    answer = QMessageBox::Yes;
    window->deletePreset(three->presets().first());
    EXPECT_EQ(three->presets().size(), 2);
    window->deleteGroup(empty);
    // After the deletion the pointer serves for comparison alone; the group behind it must not be
    // accessed any more.
    EXPECT_FALSE(manager->groups().contains(empty));

    // Null or groupless arguments ask nothing.
    m_texts.clear();
    window->deleteGroup(nullptr);
    window->deletePreset({});
    // This preset exists but belongs to no group. The answer is still Yes, so a question asked by
    // mistake would show up in m_texts.
    window->deletePreset(QSharedPointer<Preset>::create());
    EXPECT_TRUE(m_texts.isEmpty());
}

TEST_F(MainWindowStartTest, SceneResetButtonFollowsTheAnnouncedPresets)
{
    auto window = makeWindow();
    // Nothing is set on either preset, so it is their identity that tells them apart and not a
    // value.
    auto a = QSharedPointer<Preset>::create();
    auto b = QSharedPointer<Preset>::create();
    // The reset button is off in one case, when the picked preset is the current one and there is
    // nothing to go back to. Two null presets do not count as equal in that sense and leave the
    // button on.
    const struct {
        const char* name;
        QSharedPointer<Preset> current;
        QSharedPointer<Preset> picked;
        bool enabled;
    } cases[] = {
        { "null", {}, {}, true },
        { "equal", a, a, false },
        { "different", a, b, true },
        { "picked only", {}, b, true },
    };
    for (const auto& c : cases) {
        window->updateSdButton(c.current, c.picked);
        EXPECT_EQ(window->form()->tooltipResetButton->isEnabled(), c.enabled) << c.name;
    }
}

TEST_F(MainWindowStartTest, BackgroundBalancingActionsAgainstTheOpenImages)
{
    const QStringList files = { photo(QStringLiteral("1.jpg")), photo(QStringLiteral("2.jpg")),
        photo(QStringLiteral("3.jpg")) };
    auto window = makeWindow([&files](MainWindowOptions& o) {
        o.files = files;
        o.hideBackgroundBalancing = false;
    });
    ASSERT_TRUE(waitForCurrent(window.get()));
    OpenFileManager* manager = window->fileManager();
    const QSharedPointer<Preset> base = window->presetManager()->theVeryFirstPreset();
    // Gives every image a preset object of its own with balancing switched on. With one shared
    // object, a change meant for the current image would show on all three and the last row of the
    // table could not be told from a change to all.
    const auto reset = [&] {
        for (const SharedVxmImage& image : manager->images()) {
            auto preset = QSharedPointer<Preset>::create();
            preset->copyValues(base);
            preset->params(0)->bgm_bApply = true;
            image->setPreset(preset, QString(), NO_PUSH);
        }
    };
    const auto applied = [&] {
        QList<bool> result;
        for (const SharedVxmImage& image : manager->images())
            result << bool(image->preset()->params(0)->bgm_bApply);
        return result;
    };
    // The first image is current; no image has a measured background.
    const struct {
        // Cast to the action type when the signal is emitted. From three times true, action 3
        // switches all images off and action 5 just the current one, at index 0. The other actions
        // leave the values standing, as no image has a measured background to work with.
        int action;
        QList<bool> after;
    } cases[] = {
        { 0, { true, true, true } },
        { 1, { true, true, true } },
        { 2, { true, true, true } },
        { 3, { false, false, false } },
        { 4, { true, true, true } },
        { 5, { false, true, true } },
    };
    for (const auto& c : cases) {
        // Needed before every case, since actions 3 and 5 leave images switched off.
        reset();
        emit window->form()->jobPostprocessingWidget->jobPostprocessingAction(JobPostrpocessAction(c.action));
        EXPECT_EQ(applied(), c.after) << c.action;
        // The mask parameters of the job must exist after each action, also after those that
        // change no image.
        EXPECT_TRUE(manager->jobBGMaskParams()) << c.action;
    }
}

TEST_F(MainWindowStartTest, ViewWiringZoomSpaceAndCategoryGroup)
{
    auto window = makeWindow([this](MainWindowOptions& o) { o.files = QStringList(photo(QStringLiteral("v.jpg"))); });
    const SharedVxmImage image = waitForCurrent(window.get());
    ASSERT_TRUE(image);
    Ui_MainWindow* ui = window->form();
    ASSERT_TRUE(ui->pageGridView->activeItem());
    ImageArea* area = ui->pageGridView->activeItem()->imageArea();
    ASSERT_TRUE(area);

    // The slider shows percent of device pixels.
    const double ratio = QGuiApplication::screens().first()->devicePixelRatio();
    emit ui->zoomSlider->valueChanged(200, false);
    // 200 percent of device pixels is a zoom of 2.0 divided by the pixel ratio: on a screen with
    // ratio 2 the area ends up at 1.0. The comparison tolerates float rounding.
    EXPECT_FLOAT_EQ(area->zoom(), float(2.0 / ratio));

    // Space outside text fields shows the original, its release the split.
    window->show();
    QTest::qWaitForWindowExposed(window.get());
    // Press and release are sent separately because the original is shown for as long as the key
    // is held. The grid receives the key, as it is no text field.
    QTest::keyPress(ui->pageGridView, Qt::Key_Space);
    EXPECT_EQ(area->displayMode(), AbstractImageArea::DISPLAY_ORIGINAL);
    QTest::keyRelease(ui->pageGridView, Qt::Key_Space);
    EXPECT_EQ(area->displayMode(), AbstractImageArea::DISPLAY_SPLIT);

    // A new category group reaches the images once the event loop turns.
    PresetManager* presets = window->presetManager();
    // The loop does not stop at a match, so the last fitting group is taken. It must differ from
    // the current scene group, or setting it would be no change, and must hold presets to assign.
    PresetGroup* other = nullptr;
    for (PresetGroup* group : presets->groups())
        if (group->isCategoryGroup() && group != presets->categoryPresetGroup() && !group->presets().isEmpty())
            other = group;
    ASSERT_TRUE(other);
    // A preset outside the catalogue, used as a mark: as soon as the image holds any other object,
    // the scene group has reached it.
    auto marker = QSharedPointer<Preset>::create();
    marker->copyValues(presets->theVeryFirstPreset());
    image->setPreset(marker, QString(), NO_PUSH);
    presets->setCategoryPresetGroup(other);
    // Checked before the event loop runs, which pins down that the change is deferred. The loop
    // below then grants it up to one second.
    EXPECT_EQ(image->preset(), marker);
    for (int i = 0; i < 50 && image->preset() == marker; ++i)
        QTest::qWait(20);
    EXPECT_NE(image->preset(), marker);
}

TEST_F(MainWindowStartTest, TheFirstStartFileIsReadWhileTheWindowIsBuiltAndItsScenePicksThePreset)
{
    // Describes the fake model's input and fixes its answer. The leading 3 of the detection is the
    // scene class expected on the image further down.
    m_sceneEngine.info.needsResize = 1;
    m_sceneEngine.info.squareInput = 1;
    m_sceneEngine.info.inputSize = 32;
    m_sceneEngine.result = VXMAIDetection { 3, 0, 0, 0, 1, 0 };
    // Over the build's engine host and resources, on a first start (no
    // looks installed yet).
    const QString bin = Environment::binDirectory();
    const QString resources = Environment::resourcesDirectory();
    Environment::setBinDirectory(QStringLiteral(LUMVANE_BIN_DIR));
    Environment::setResourcesDirectory(QStringLiteral(LUMVANE_BIN_DIR "/../share/LumvaneLR/"));
    // Set before the looks folder is asked for and cleared, so that the test works on its
    // temporary folder.
    Environment::setWorkDirectory(m_photos.path());
    QDir(Environment::looksLocation()).removeRecursively();
    // One look of the user's own: a platform lists the folder when it is
    // made and again only while it knows no look at all.
    const QString own = Environment::looksLocation() + QStringLiteral("/Input/Mine");
    ASSERT_TRUE(QDir().mkpath(own));
    QFile cube(own + QStringLiteral("/own.cube"));
    ASSERT_TRUE(cube.open(QIODevice::WriteOnly));
    // A cube of size 2 has 2 x 2 x 2 = 8 rows with red changing fastest. Each row repeats its own
    // input colour, so the look alters nothing and merely has to be a valid file.
    cube.write("LUT_3D_SIZE 2\n0 0 0\n1 0 0\n0 1 0\n1 1 0\n0 0 1\n1 0 1\n0 1 1\n1 1 1\n");
    // Closing writes the buffered text out, so the look is complete before the window lists the
    // folder.
    cube.close();
    const QString file = photo(QStringLiteral("early.jpg"));
    auto window = makeWindow([&file](MainWindowOptions& o) { o.files = QStringList(file); });
    ASSERT_EQ(window->fileManager()->images().size(), 1);
    const SharedVxmImage image = window->fileManager()->images().first();
    // Before the event loop turns the document has not been loaded, yet its
    // file has been read and its scene found.
    QThreadPool::globalInstance()->waitForDone();
    // waitForDone() blocks without turning the event loop. The worker has therefore finished its
    // reading, while the steps of the load that need the loop are still to come.
    EXPECT_NE(image->loadStatus(), VxmImage::LOADED);
    EXPECT_NE(image->loadStatus(), VxmImage::READY);
    // The number of engine runs caused by the early read. A load that read the file again instead
    // of using that result would raise it, which the count below would show.
    const size_t runs = m_sceneEngine.calls.size();
    EXPECT_GT(runs, size_t(0));

    for (int i = 0; i < 200 && image->loadStatus() != VxmImage::READY; ++i)
        QTest::qWait(10);
    ASSERT_EQ(image->loadStatus(), VxmImage::READY);
    // The load takes the early read's scene. The shown image is then raised
    // to full resolution, which reads the file anew with a scene run of its
    // own, at a moment of its own: counted once it has ended.
    for (int i = 0; i < 1500 && !image->availableImages().testFlag(VxmImage::ORIGINAL_FULLRES); ++i)
        QTest::qWait(10);
    // If the full resolution has not arrived after 1500 waits of 10 ms, it is taken as not raised
    // and no extra run is expected; otherwise exactly one is added.
    const size_t raised = image->availableImages().testFlag(VxmImage::ORIGINAL_FULLRES) ? 1 : 0;
    EXPECT_EQ(m_sceneEngine.calls.size(), runs + raised) << "the file was read again";
    EXPECT_EQ(image->detectedClass().sceneClass, 3);
    PresetManager* manager = window->presetManager();
    const QSharedPointer<Preset> expected = manager->presetForCategory(3);
    ASSERT_TRUE(expected);
    // The same object as in the catalogue, chosen through scene class 3. With it assigned, the
    // image no longer asks for a scene preset.
    EXPECT_EQ(image->preset(), expected);
    EXPECT_FALSE(image->needsCategoryPreset());
    // As a QObject child of the image, the platform is deleted together with it, wherever it was
    // created.
    EXPECT_EQ(image->platform()->parent(), image.data());
    // The platform made while the window was built knows the shipped looks
    // the window installs.
    const QStringList looks = image->platform()->getListOfLutGuids();
    EXPECT_GT(looks.size(), 1);
    // Made now, it lists the folder as it stands after the installation. Equal lists show that the
    // early platform is not stuck with the single look that was there when it was made.
    QVXMPlatform later;
    EXPECT_EQ(looks, later.getListOfLutGuids());
    // The window goes first and the pool is drained next, so that no job is still running with the
    // build's directories when they are set back.
    window.reset();
    QThreadPool::globalInstance()->waitForDone();
    Environment::setBinDirectory(bin);
    Environment::setResourcesDirectory(resources);
}

TEST_F(MainWindowStartTest, SmartEditingAsksForTheRootOrASubCategoryPreset)
{
    auto window = makeWindow([this](MainWindowOptions& o) { o.files = QStringList(photo(QStringLiteral("s.jpg"))); });
    const SharedVxmImage image = waitForCurrent(window.get());
    ASSERT_TRUE(image);
    PresetManager* presets = window->presetManager();
    // A scene group whose preset 5 has a first sub-category (uid 1005).
    auto* category = new PresetGroup(QStringLiteral("Scenes"));
    // The group is not flagged as a scene group here; the uuid leads to that, and the assertion
    // after appending confirms it.
    category->setUuid(QStringLiteral("20211221"));
    const QSharedPointer<Preset> root = QSharedPointer<Preset>::create();
    root->setUid(5);
    const QSharedPointer<Preset> variant = QSharedPointer<Preset>::create();
    variant->setUid(1005);
    // Gives the variant a value of its own, so it is not merely the root under another uid.
    variant->params(0)->iStrength = 61;
    category->appendPreset(root);
    category->appendPreset(variant);
    category->setDefaultUid(5);
    presets->appendGroup(category);
    {
        // Announcing the new scene group would make the window assign scene presets to its images
        // once the event loop turns, over the preset set below. The braces end the blocking right
        // after the call.
        const QSignalBlocker blocker(presets);
        presets->setCategoryPresetGroup(category);
    }
    ASSERT_TRUE(category->isCategoryGroup());
    image->setPreset(root, QString(), NO_PUSH);

    // Run in order, starting from the root: variant, root, variant. Every request thus changes the
    // preset, and each has to add exactly one undo step.
    const struct {
        bool root;
        int subcategory;
        QSharedPointer<Preset> expected;
    } cases[] = {
        { false, 1, variant },
        { true, 1, root },
        { false, 1, variant },
    };
    for (const auto& c : cases) {
        const int commands = image->undoStack()->count();
        emit window->form()->smartEditingWidget->requestRootOrSubcategoryPreset(c.root, c.subcategory);
        EXPECT_EQ(image->preset(), c.expected) << c.root;
        EXPECT_EQ(image->undoStack()->count(), commands + 1) << c.root;
    }
}

TEST_F(MainWindowStartTest, EditionDecidesTheSaveControlsAndTheExternalEditor)
{
    // The external editor action needs two things at once, the deskline edition and a configured
    // path. The first row has just the path, the second just the edition, and the third has both.
    const struct {
        const char* product;
        const char* editor;
        bool deskline;
        bool action;
    } cases[] = {
        { "Lumvane Photo", "/bin/true", false, false },
        { "Vexmoor Deskline v3", "", true, false },
        { "Vexmoor Deskline v3", "/bin/true", true, true },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.product) + " " + c.editor);
        Environment::setProductId(c.product);
        // Product and editor path are in place before the window is made, and every row gets a new
        // window, so no state carries over from the row before.
        QSettings().setValue(QStringLiteral("PhotoshopPath"), QString::fromLatin1(c.editor));
        auto window = makeWindow([](MainWindowOptions& o) { o.showMenuBar = true; });
        Ui_MainWindow* ui = window->form();
        // No deliverable gives the window's save job a destination: Close
        // And Save, which would write nothing, is offered in no edition, and
        // Save and Save As keep the File menu and Ctrl+S.
        EXPECT_TRUE(ui->closeAndSaveButton->isHidden());
        EXPECT_FALSE(ui->actionSaveAndClose->isVisible());
        // isHidden() reports what was set on the widget itself. The window is not shown here, so
        // isVisible() would be false for all its widgets and prove nothing.
        EXPECT_EQ(ui->applyButton->isHidden(), c.deskline);
        EXPECT_EQ(ui->learnButton->isHidden(), c.deskline);
        EXPECT_TRUE(ui->menuFile->actions().contains(ui->actionSave));
        EXPECT_TRUE(ui->menuFile->actions().contains(ui->actionSaveAs));
        QAction* editor = window->externalEditorAction();
        // Compares presence with the expectation of the row. Being fatal, it makes sure that a
        // missing action cannot skip the checks below unnoticed.
        ASSERT_EQ(editor != nullptr, c.action);
        if (editor) {
            EXPECT_EQ(editor->objectName(), QStringLiteral("actionOpen_In_External_Editor"));
            EXPECT_EQ(editor->text(), QStringLiteral("Edit Original in Photoshop"));
            EXPECT_EQ(editor->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_E));
            EXPECT_TRUE(ui->menuEdit->actions().contains(editor));
        }
    }
    // Tests outside the fixture do not run SetUp(), so the usual product id is restored here.
    Environment::setProductId("Lumvane Photo");
}

TEST_F(MainWindowStartTest, SingleImageModeGivesTheHostImageItsStartPreset)
{
    FakeAIEngine scene(4);
    scene.info.needsResize = 1;
    scene.info.squareInput = 1;
    scene.info.inputSize = 32;
    scene.result = VXMAIDetection { 3, 0, 0, 0, 1, 0 };
    Environment::setNeedSkintoneDetection(false);

    // The catalogue as the window loads it, for the expected presets.
    QSharedPointer<Preset> categoryPreset;
    QString sceneGroup;
    {
        auto probe = makeWindow();
        PresetManager* manager = probe->presetManager();
        for (PresetGroup* group : manager->groups())
            if (group->isCategoryGroup() && group->isReadOnly() && !group->presets().isEmpty() && !categoryPreset) {
                categoryPreset = group->presets().last();
                sceneGroup = group->name(QString());
            }
    }
    ASSERT_TRUE(categoryPreset);
    // Replaces the fixture's engine after the probe has loaded the catalogue, so the windows below
    // detect scenes with this one.
    Environment::setAiEngine(&scene);

    // How the parameters of the host relate to the catalogue: not imposed at all, equal to a
    // catalogued preset, or imposed but equal to none.
    enum Forced { NotForced, EqualToPreset, MatchesNothing };
    const struct {
        const char* name;
        Forced forced;
        QString presetName;
    } cases[] = {
        { "not forced", NotForced, {} },
        { "scene group named", NotForced, sceneGroup },
        { "forced preset", EqualToPreset, {} },
        { "forced, no match", MatchesNothing, {} },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        g_log.clear();
        // Host, platform and parameters are declared before the window. Locals are destroyed in
        // reverse order, so the window goes first, while what it points to still exists.
        FakeEngineHost host;
        host.original = FakeEngineHost::Picture::pattern(60, 40, 3);
        QVXMPlatform platform(&host, true);
        QVXMParams params(categoryPreset->paramsStack());
        // An opacity of -1 marks the parameters as not imposed, and the scene then picks the
        // preset. The forced cases put the catalogued opacity back, which is what turns the logged
        // bIsForcedPreset to true.
        params.params[0].pcOpacity = -1;
        if (c.forced != NotForced)
            params.params[0].pcOpacity = categoryPreset->params(0)->pcOpacity;
        if (c.forced == MatchesNothing) {
            // Two changed values are enough to keep the catalogue from finding a match.
            params.params[0].ASSOn = false;
            params.params[0].iStrength = 57;
        }
        auto* options = new MainWindowOptions;
        options->allowUpdateCheck = false;
        options->companionMode = true;
        options->presetName = c.presetName;
        MainWindow window(&platform, &params, options);

        EXPECT_TRUE(window.isSingleImageMode());
        EXPECT_TRUE(window.form()->filmStripWidget->isHidden());
        EXPECT_FALSE(window.form()->actionSync->isVisible());
        ASSERT_EQ(window.fileManager()->images().size(), 1);
        const SharedVxmImage image = window.fileManager()->images().first();
        // Holds directly after the constructor, without a turn of the event loop, unlike images
        // opened from files.
        EXPECT_EQ(image->loadStatus(), VxmImage::LOADED);
        const VxmImage::ImageTypes originals = VxmImage::ORIGINAL_LOWRES | VxmImage::ORIGINAL_FULLRES;
        // Masks the other image types out, so that the test asks for both originals and tolerates
        // further images.
        EXPECT_EQ(image->availableImages() & originals, originals);
        // The start preset is the state the image begins with. If it were an undo step, undoing
        // would take the image back to having none.
        EXPECT_EQ(image->undoStack()->count(), 0);
        EXPECT_TRUE(logged(QStringLiteral("bIsForcedPreset ")
            + QLatin1String(c.forced == NotForced ? "false" : "true")));
        PresetManager* manager = window.presetManager();
        ASSERT_TRUE(image->preset());
        switch (c.forced) {
        case NotForced: {
            EXPECT_EQ(image->detectedClass().sceneClass, 3);
            // The scene group in use may have no preset for class 3. In that case the window's
            // default preset is the expected one.
            QSharedPointer<Preset> expected = manager->presetForCategory(3);
            if (!expected)
                expected = window.fileManager()->defaultPreset();
            EXPECT_EQ(image->preset(), expected);
            // The line must be logged when a group is named and must be absent otherwise, so both
            // directions are covered by comparing two booleans.
            EXPECT_EQ(logged(QStringLiteral("is forced SD group: ")), !c.presetName.isEmpty());
            if (!c.presetName.isEmpty()) {
                ASSERT_TRUE(manager->categoryPresetGroup());
                EXPECT_EQ(manager->categoryPresetGroup()->name(QString()), sceneGroup);
            }
            break;
        }
        case EqualToPreset: {
            const QSharedPointer<Preset> match = manager->findMatchingToParams(&params);
            ASSERT_TRUE(match);
            EXPECT_EQ(image->preset(), match);
            // A match found inside a scene group also makes that group the current one, so later
            // scene choices come from the same set.
            if (match->group()->isCategoryGroup())
                EXPECT_EQ(manager->categoryPresetGroup(), match->group());
            break;
        }
        case MatchesNothing:
            EXPECT_FALSE(image->preset()->isPersistent());
            // The host's values are carried over unchanged, in a preset that is not persistent and
            // does not enter the catalogue.
            EXPECT_TRUE(image->preset()->paramsStack()->IsEqual(&params));
            break;
        }
    }
}

} // namespace

namespace {

// Read-only like a built-in preset; tests that need a preset of the user's own lift that
// afterwards.
QSharedPointer<Preset> scenePreset(int uid, const QString& name)
{
    auto preset = QSharedPointer<Preset>::create();
    preset->setUid(uid);
    preset->setName(name);
    preset->setReadOnly(true);
    return preset;
}

// Builds a group the way the catalogue knows scene groups. The caller owns the result until it is
// appended to a manager.
PresetGroup* sceneGroup(const QString& name, bool readOnly, const QList<QSharedPointer<Preset>>& presets)
{
    auto* group = new PresetGroup(name);
    // A scene model's uid makes it a scene group in the catalogue.
    group->setUuid(QStringLiteral("20211221"));
    group->setCategoryGroup(true);
    // Maps each label to the same number, so a scene class n leads to the preset with uid n.
    QMap<int32_t, int32_t> labels;
    for (const QSharedPointer<Preset>& preset : presets)
        labels.insert(preset->uid(), preset->uid());
    group->setLabelsToUid(labels);
    // The callers below all include a preset with uid 1, so the default refers to a member of the
    // group.
    group->setDefaultUid(1);
    // Set before the presets go in: the flag does not keep appendPreset() from filling the group.
    group->setReadOnly(readOnly);
    for (const QSharedPointer<Preset>& preset : presets)
        group->appendPreset(preset);
    return group;
}

TEST(UserSceneGroup, LaterStartsAppendTheBuiltInPresetsNewByUidOnly)
{
    // A catalogue made by hand, without window or files, so that the outcome depends on the two
    // groups below alone.
    PresetManager manager;
    PresetGroup* builtIn = sceneGroup(QStringLiteral("Built in"), true,
        { scenePreset(1, QStringLiteral("A")), scenePreset(2, QStringLiteral("B")), scenePreset(3, QStringLiteral("C")) });
    const QSharedPointer<Preset> mineA = scenePreset(1, QStringLiteral("My A"));
    mineA->setReadOnly(false);
    const QSharedPointer<Preset> mineB = scenePreset(2, QStringLiteral("My B"));
    mineB->setReadOnly(false);
    PresetGroup* user = sceneGroup(QStringLiteral("Mine"), false, { mineA, mineB });
    manager.appendGroup(builtIn);
    manager.appendGroup(user);

    // The built-in group has the uids 1, 2 and 3, the user's has 1 and 2, so exactly the preset
    // with uid 3 is added at the end.
    MainWindow::setUpUserCategoryGroup(&manager);
    ASSERT_EQ(user->presets().size(), 3);
    // The user's own object stays in place. Its name differs from the built-in "A", which shows
    // that a known uid is enough to leave a preset alone.
    EXPECT_EQ(user->presets()[0], mineA);
    EXPECT_EQ(user->presets()[0]->name(QString()), QStringLiteral("My A"));
    EXPECT_EQ(user->presets()[1], mineB);
    const QSharedPointer<Preset> added = user->presets()[2];
    EXPECT_EQ(added->uid(), 3);
    EXPECT_EQ(added->name(QString()), QStringLiteral("C"));
    EXPECT_FALSE(added->isReadOnly());
    // The addition is a copy. Sharing the object would make the built-in preset writable along
    // with the user's.
    EXPECT_NE(added, builtIn->presets()[2]);
    EXPECT_TRUE(builtIn->presets()[2]->isReadOnly());

    // A second run finds nothing new.
    MainWindow::setUpUserCategoryGroup(&manager);
    // The uid 3 added in the first run is now found, which keeps repeated starts from piling up
    // copies.
    EXPECT_EQ(user->presets().size(), 3);
}

TEST(UserSceneGroup, WithoutABuiltInSceneGroupNothingIsCopied)
{
    QStringList messages;
    // Static so that the handler can reach it: a lambda converted to a function pointer may not
    // capture. It has to point at this test's list before the handler is installed.
    static QStringList* sink = nullptr;
    sink = &messages;
    const QtMessageHandler previous = qInstallMessageHandler(
        [](QtMsgType, const QMessageLogContext&, const QString& message) { *sink << message; });
    PresetManager manager;
    const QSharedPointer<Preset> mine = scenePreset(1, QStringLiteral("My A"));
    PresetGroup* user = sceneGroup(QStringLiteral("Mine"), false, { mine });
    // The only group is writable, so no read-only scene group is there to copy from.
    manager.appendGroup(user);
    MainWindow::setUpUserCategoryGroup(&manager);
    // Restored before the checks and before the list goes out of scope, so no later message is
    // written through the pointer.
    qInstallMessageHandler(previous);
    // The same single object is still there; the user's group is neither emptied nor replaced when
    // the source is missing.
    EXPECT_EQ(user->presets(), QList<QSharedPointer<Preset>>({ mine }));
    EXPECT_EQ(manager.groups().size(), 1);
    // contains() on a string list compares whole entries, so the message has to have exactly this
    // text, unlike with logged(). On failure everything collected is printed.
    EXPECT_TRUE(messages.contains(QStringLiteral("MISSING defaultUniversalGroup"))) << messages.join('\n').toStdString();
}

} // namespace
