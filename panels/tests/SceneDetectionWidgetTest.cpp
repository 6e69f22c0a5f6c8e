// The AI preset panel over a catalogue of made-up scene groups, with a
// counting scene-engine holder, under the offscreen platform. The modal
// steps are answered through the panel's handlers.

#include "SceneDetectionWidget.h"

#include "CategoryBroadcaster.h"
#include "Environment.h"
#include "Preset.h"
#include "PresetFile.h"
#include "PresetFileNameSanitizer.h"
#include "PresetGroup.h"
#include "PresetManager.h"
#include "PresetModel.h"
#include "PresetThumbnailCategoryView.h"
#include "QVXMPlatform.h"
#include "SDEngineHolderBase.h"
#include "ThumbnailWidget.h"
#include "VxmImage.h"

#include <QAction>
#include <QComboBox>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QItemSelectionModel>
#include <QMenu>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QSvgRenderer>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QTreeView>
#include <QUrl>

#include <gtest/gtest.h>

#include <memory>
#include <thread>
#include <vector>

namespace {

// The panel's texts, menu and views differ between these two product ids. The tests set the id
// before they build the panel.
const char kProduct[] = "Lumvane Photo";
const char kEngineEdition[] = "Vexmoor Deskline v3";

// Whether another thread is kept from reading under the engine-reload lock.
bool reloadLockHeld()
{
    // The try runs in a second thread because a recursive lock would let its own holder in again.
    // It returns at once instead of waiting, so a held lock cannot hang the test. A lock held only
    // for reading lets the probe in and counts as not held.
    bool held = false;
    std::thread probe([&held] {
        held = !Environment::m_sdEngineReloadLock.tryLockForRead();
        // A successful try took the lock, and the thread that took it has to give it back.
        if (!held)
            Environment::m_sdEngineReloadLock.unlock();
    });
    // The result may be read only after the join, which is also why a plain bool is enough.
    probe.join();
    return held;
}

// Records each requested uid together with the state of the reload lock at that moment, and
// reports success by returning the uid. It claims a model for every uid, so no engine files are
// needed.
class CountingHolder : public SDEngineHolderBase {
public:
    int loadSDEngine(int uid) override
    {
        loads.push_back(uid);
        lockHeldAtLoad.push_back(reloadLockHeld());
        return uid;
    }
    bool hasModelForSDuid(int) override { return true; }

    std::vector<int> loads;
    std::vector<bool> lockHeldAtLoad;
};

QSharedPointer<Preset> makePreset(const QString& name, int uid, int version)
{
    auto preset = QSharedPointer<Preset>::create();
    preset->setName(name, QStringLiteral("user"));
    preset->setUid(uid);
    preset->setVersion(version);
    return preset;
}

// A scene group of the model uuid: roots 1 and 2, variant 1 of root 1.
PresetGroup* sceneGroup(const QString& name, const QString& uuid, int version, bool readOnly)
{
    // The uuid names the scene model, so groups with equal uuids can share a loaded engine. The
    // version goes to the presets, not to the group.
    auto* group = new PresetGroup(name);
    group->setUuid(uuid);
    group->appendPreset(makePreset(name + QStringLiteral(" Landscape"), 1, version));
    group->appendPreset(makePreset(name + QStringLiteral(" Portrait"), 2, version));
    group->appendPreset(makePreset(name + QStringLiteral(" Landscape at dusk"), 1001, version));
    group->setReadOnly(readOnly);
    return group;
}

// makeCatalogue() builds the manager and makePanel() the panel over it, in this order, since the
// panel is handed the manager's plain pointer. Questions and thumbnail starts go to handlers that
// record them, so no dialog opens and nothing is rendered. The tests then work the panel's own
// controls and compare these records with the manager's state.
class SceneDetectionPanel : public ::testing::Test {
protected:
    void SetUp() override
    {
        Environment::initApp(QStringLiteral("Orbeline"), QStringLiteral("Scene Panel Test"), QStringLiteral("1"));
        Environment::setProductId(kEngineEdition);
        QSettings().clear();
        Environment::setSDEngineHolder(&holder);
        // This flag is static and would carry over from one test to the next.
        Environment::setImagesNeedCategoryPresetOnLoad(false);
    }
    void TearDown() override
    {
        // The panel goes before the manager it points to. The holder is a member of the fixture,
        // so Environment must let go of it before the fixture is destroyed.
        panel.reset();
        manager.reset();
        Environment::setSDEngineHolder(nullptr);
    }

    // Two plain groups around which clones are sorted, then the scenes.
    void makeCatalogue()
    {
        manager = std::make_unique<PresetManager>();
        // Has a model but no presets, for the case where no preset's version can be looked at.
        auto* empty = new PresetGroup(QStringLiteral("Scenes Empty"));
        empty->setUuid(QStringLiteral("9"));
        empty->setReadOnly(true);
        // Alpha and Zed get no uuid and stay out of the panel's combo box. The scene groups appear
        // there in this order, so Scenes B is entry 0 and Scenes A entry 1.
        manager->setPresetGroups({ new PresetGroup(QStringLiteral("Alpha")), new PresetGroup(QStringLiteral("Zed")),
            sceneGroup(QStringLiteral("Scenes B"), QStringLiteral("7"), 6, false),
            sceneGroup(QStringLiteral("Scenes A"), QStringLiteral("20211221"), 5, true),
            sceneGroup(QStringLiteral("Scenes A6"), QStringLiteral("20211221"), 6, true),
            sceneGroup(QStringLiteral("Scenes A too"), QStringLiteral("20211221"), 4, true), empty });
        // Chosen before a panel exists, so the combo box starts on it without a question.
        manager->setCategoryPresetGroup(group("Scenes A"));
    }

    void makePanel()
    {
        panel = std::make_unique<SceneDetectionWidget>();
        // The handler reads the answer member when it is called, so a test can change the answer
        // after the panel is made.
        panel->setQuestionHandler([this](QWidget*, const QString& title, const QString& text) {
            questions << title + QLatin1Char('|') + text;
            return answer;
        });
        panel->setThumbnailStarter([this](const QString& path, QVXMPlatform* platform) {
            thumbnailStarts.push_back({ path, platform });
        });
        // Comes after the handlers, so that whatever filling the panel sets off already reaches
        // them.
        panel->setPresetManager(manager.get());
        combo = panel->findChild<QComboBox*>(QStringLiteral("groupComboBox"));
        detect = panel->findChild<QPushButton*>(QStringLiteral("sdDetectButton"));
        list = panel->findChild<QTreeView*>(QStringLiteral("presetTextView"));
        grid = panel->findChild<PresetThumbnailCategoryView*>(QStringLiteral("thumbnailCategoryView"));
        // Object names are the only link to the panel's inner widgets; a renamed one is caught
        // here instead of crashing a test later.
        ASSERT_TRUE(combo && detect && list && grid);
    }

    // The panel over the product's catalogue, shown in its list view: the
    // thumbnail grid hidden and no thumbnails asked for yet.
    void showInTheListView()
    {
        // Replaces the edition chosen by SetUp(). With no view stored in the settings, this
        // product opens in the list view.
        Environment::setProductId(kProduct);
        makeCatalogue();
        makePanel();
        panel->show();
        // A failed ASSERT leaves only this helper, so its callers wrap the call in
        // ASSERT_NO_FATAL_FAILURE to stop as well.
        ASSERT_TRUE(grid->isHidden());
        thumbnailStarts.clear();
    }

    PresetGroup* group(const char* name) const { return manager->group(QLatin1String(name)); }

    QStringList comboTexts() const
    {
        QStringList texts;
        for (int i = 0; i < combo->count(); ++i)
            texts << combo->itemText(i);
        return texts;
    }

    // Finds an entry by its exact text, which depends on the product; null when the menu has no
    // such entry.
    QAction* menuEntry(const QString& text) const
    {
        const QList<QAction*> actions = panel->menu()->actions();
        for (QAction* action : actions)
            if (action->text() == text)
                return action;
        return nullptr;
    }

    // The arguments of one call to the thumbnail starter. The platform is kept for comparing
    // addresses only.
    struct ThumbnailStart {
        QString path;
        QVXMPlatform* platform;
    };

    // Declared first, and so destroyed last, after the panel and the manager.
    CountingHolder holder;
    std::unique_ptr<PresetManager> manager;
    std::unique_ptr<SceneDetectionWidget> panel;
    QComboBox* combo = nullptr;
    QPushButton* detect = nullptr;
    QTreeView* list = nullptr;
    PresetThumbnailCategoryView* grid = nullptr;
    QMessageBox::StandardButton answer = QMessageBox::Yes;
    QStringList questions;
    std::vector<ThumbnailStart> thumbnailStarts;
};

TEST_F(SceneDetectionPanel, GroupChangeSwitchesTheModelOnlyWhenTheGroupNeedsAnother)
{
    // Each case starts on Scenes A, model 20211221 with version 5 presets, unless withCurrent is
    // false. Version 4 counts as the same class as 5, so Scenes A too needs neither a load nor a
    // reset. Version 6 does not: Scenes A6 has the same model and loads nothing, yet resets the
    // detection.
    const struct {
        const char* name;
        const char* target;
        bool withCurrent;
        QMessageBox::StandardButton answer;
        // The uids handed to the holder are the groups' uuids read as numbers: "7" becomes 7.
        std::vector<int> loads;
        bool resets; // requestResetSDdetectionAll emitted
        // True for the two targets with version 6 presets. A group without presets needs no skin
        // tones.
        bool skintone; // the skin-tone need afterwards
        const char* current; // the scene group afterwards
    } cases[] = {
        { "declined", "Scenes B", true, QMessageBox::No, {}, false, false, "Scenes A" },
        { "same model and version class", "Scenes A too", true, QMessageBox::Yes, {}, false, false,
            "Scenes A too" },
        { "same model, other version class", "Scenes A6", true, QMessageBox::Yes, {}, true, true, "Scenes A6" },
        { "other model", "Scenes B", true, QMessageBox::Yes, { 7 }, true, true, "Scenes B" },
        { "other model, group without presets", "Scenes Empty", true, QMessageBox::Yes, { 9 }, true, false,
            "Scenes Empty" },
        { "no current group", "Scenes A", false, QMessageBox::Yes, { 20211221 }, true, false, "Scenes A" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        holder.loads.clear();
        holder.lockHeldAtLoad.clear();
        questions.clear();
        thumbnailStarts.clear();
        answer = c.answer;
        // Has to be false beforehand, or the declined case could not show that the flag is left
        // alone.
        Environment::setImagesNeedCategoryPresetOnLoad(false);
        makeCatalogue();
        if (!c.withCurrent)
            manager->setCategoryPresetGroup(nullptr);
        makePanel();
        // Set after the panel is built, so the value checked at the end stems from the group
        // change alone.
        Environment::setNeedSkintoneDetection(false);
        // Without a current group the combo box rests on its first entry, Scenes B. Picking Scenes
        // A is therefore still a change of index and sends the signal.
        EXPECT_EQ(combo->currentText(), c.withCurrent ? QStringLiteral("Scenes A") : QStringLiteral("Scenes B"));
        // Emptied so that the text found later must have been written by the group change.
        detect->setText(QString());

        // The lambdas run inside the emit, as sender and receiver live in the same thread, and so
        // catch the lock's state at that moment. The engine is loaded under the lock, but both
        // signals must come after its release, or a listener reading under it would block.
        std::vector<bool> lockAtReset;
        std::vector<bool> lockAtGroupChange;
        QObject::connect(panel.get(), &SceneDetectionWidget::requestResetSDdetectionAll, panel.get(),
            [&] { lockAtReset.push_back(reloadLockHeld()); });
        QObject::connect(manager.get(), &PresetManager::categoryPresetGroupChanged, panel.get(),
            [&] { lockAtGroupChange.push_back(reloadLockHeld()); });
        auto image = QSharedPointer<VxmImage>::create(QStringLiteral("/photos/dusk.jpg"));
        panel->setCurrentImage(image);
        // Setting the image may ask for thumbnails on its own; only the group change's request is
        // to be counted.
        thumbnailStarts.clear();

        // Acts like the user's choice and runs the whole switch before it returns, so the checks
        // can follow directly.
        combo->setCurrentIndex(combo->findText(QLatin1String(c.target)));

        // Also covers the declined case, where putting the combo box back must not raise a second
        // question.
        EXPECT_EQ(questions.size(), 1);
        EXPECT_EQ(holder.loads, c.loads);
        // One true for each expected load; without loads both lists are empty.
        EXPECT_EQ(holder.lockHeldAtLoad, std::vector<bool>(c.loads.size(), true));
        EXPECT_EQ(lockAtReset, c.resets ? std::vector<bool> { false } : std::vector<bool> {});
        EXPECT_EQ(combo->currentText(), QLatin1String(c.current));
        const bool accepted = c.answer == QMessageBox::Yes;
        if (!accepted) {
            EXPECT_EQ(manager->categoryPresetGroup(), group("Scenes A"));
            EXPECT_FALSE(Environment::imagesNeedCategoryPresetOnLoad());
            EXPECT_TRUE(lockAtGroupChange.empty());
            EXPECT_TRUE(thumbnailStarts.empty());
            continue;
        }
        EXPECT_EQ(manager->categoryPresetGroup(), group(c.current));
        EXPECT_EQ(lockAtGroupChange, std::vector<bool> { false });
        EXPECT_EQ(Environment::needSkintoneDetection(), c.skintone);
        EXPECT_TRUE(Environment::imagesNeedCategoryPresetOnLoad());
        EXPECT_EQ(detect->text(), QStringLiteral("Detect"));
        ASSERT_EQ(thumbnailStarts.size(), 0u) << "the grid is hidden: the request waits";
        // The grid counts as visible only when its parents are, so the panel is shown too. That
        // showing releases the one request held back.
        panel->show();
        grid->show();
        ASSERT_EQ(thumbnailStarts.size(), 1u);
        EXPECT_EQ(thumbnailStarts[0].path, QStringLiteral("/photos/dusk.jpg"));
        // An image with a path is passed on by that path alone, without its platform.
        EXPECT_EQ(thumbnailStarts[0].platform, nullptr);
    }
}

TEST_F(SceneDetectionPanel, QuestionTextsAndThumbnailSourceFollowTheBuildAndTheImage)
{
    const struct {
        const char* product;
        const char* expected;
    } builds[] = {
        { kProduct, "Change Smart Preset Collection|Changing the preset collection will apply new presets to all "
                    "loaded photos. Do you wish to continue?" },
        { kEngineEdition, "Change AI Preset Group|Changing the preset group will apply new presets to all loaded "
                          "photos. Do you wish to continue?" },
    };
    for (const auto& build : builds) {
        SCOPED_TRACE(build.product);
        Environment::setProductId(build.product);
        // A stored view or fold state from the build before must not decide how this panel opens.
        QSettings().clear();
        questions.clear();
        makeCatalogue();
        makePanel();
        panel->show();
        // With the grid visible, each request reaches the starter at once.
        grid->show();
        // An image without a path: its platform renders the thumbnails.
        auto image = QSharedPointer<VxmImage>::create(QString());
        panel->setCurrentImage(image);
        thumbnailStarts.clear();
        // Scenes A too shares model and version class with Scenes A, so no engine is loaded, but
        // the thumbnails are asked for again.
        combo->setCurrentIndex(combo->findText(QStringLiteral("Scenes A too")));
        ASSERT_EQ(questions.size(), 1);
        EXPECT_EQ(questions[0], QLatin1String(build.expected));
        ASSERT_EQ(thumbnailStarts.size(), 1u);
        EXPECT_TRUE(thumbnailStarts[0].path.isEmpty());
        EXPECT_EQ(thumbnailStarts[0].platform, image->platform());

        // Without an image the group change still starts the thumbnails, with neither a path nor a
        // platform.
        panel->setCurrentImage(SharedVxmImage());
        thumbnailStarts.clear();
        combo->setCurrentIndex(combo->findText(QStringLiteral("Scenes A")));
        ASSERT_EQ(thumbnailStarts.size(), 1u);
        EXPECT_TRUE(thumbnailStarts[0].path.isEmpty());
        EXPECT_EQ(thumbnailStarts[0].platform, nullptr);
        // Lets go of the panel before the next round's makeCatalogue() replaces the manager it
        // points to.
        panel.reset();
    }
}

TEST_F(SceneDetectionPanel, ComboListsTheSceneGroupsAndFollowsTheCatalogue)
{
    makeCatalogue();
    makePanel();
    EXPECT_EQ(comboTexts(),
        QStringList({ "Scenes B", "Scenes A", "Scenes A6", "Scenes A too", "Scenes Empty" }));
    EXPECT_EQ(combo->currentText(), QStringLiteral("Scenes A"));
    EXPECT_TRUE(questions.isEmpty()) << "the initial fill asks nothing";
    // The entries carry the group's pointer, so a chosen group is known by more than its text.
    EXPECT_EQ(combo->itemData(1, Qt::UserRole).value<PresetGroup*>(), group("Scenes A"));

    // Removing the selected group moves to the first entry without asking;
    // removing another, even one before it, leaves the selection alone.
    const struct {
        const char* selected; // chosen first (answered Yes); null: as it is
        const char* removed;
        const char* selectedAfter;
        std::vector<int> loads;
        QStringList left;
    } cases[] = {
        { nullptr, "Scenes A", "Scenes B", { 7 }, { "Scenes B", "Scenes A6", "Scenes A too", "Scenes Empty" } },
        { "Scenes Empty", "Scenes A6", "Scenes Empty", {}, { "Scenes B", "Scenes A too", "Scenes Empty" } },
        { nullptr, "Scenes B", "Scenes Empty", {}, { "Scenes A too", "Scenes Empty" } },
        { nullptr, "Scenes Empty", "Scenes A too", { 20211221 }, { "Scenes A too" } },
        { nullptr, "Scenes A too", "", {}, {} },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.removed);
        if (c.selected)
            combo->setCurrentIndex(combo->findText(QLatin1String(c.selected)));
        // Cleared after the selection step, whose own question and load are not part of what is
        // checked.
        holder.loads.clear();
        questions.clear();
        manager->removeGroup(group(c.removed));
        EXPECT_TRUE(questions.isEmpty());
        EXPECT_EQ(comboTexts(), c.left);
        EXPECT_EQ(combo->currentText(), QLatin1String(c.selectedAfter));
        EXPECT_EQ(holder.loads, c.loads);
        // An empty name means that no group is left to compare with.
        if (*c.selectedAfter)
            EXPECT_EQ(manager->categoryPresetGroup(), group(c.selectedAfter));
    }
}

TEST_F(SceneDetectionPanel, MenuRemovesOnlyWritableGroupsAndClonesAnEditableCopy)
{
    makeCatalogue();
    makePanel();
    // The panel only asks for a deletion. Nothing here answers the signal, so Scenes B stays in
    // the catalogue and can be cloned further down.
    QSignalSpy deletes(panel.get(), &SceneDetectionWidget::requestDeleteGroup);
    QAction* remove = menuEntry(QStringLiteral("Remove current group"));
    ASSERT_NE(remove, nullptr);
    remove->trigger();
    EXPECT_EQ(deletes.count(), 0) << "Scenes A is read-only";
    combo->setCurrentIndex(combo->findText(QStringLiteral("Scenes B")));
    remove->trigger();
    ASSERT_EQ(deletes.count(), 1);
    EXPECT_EQ(deletes[0][0].value<PresetGroup*>(), group("Scenes B"));

    PresetGroup* source = group("Scenes B");
    // The flags are set on the source so that finding them false in the copy shows that cloning
    // clears them.
    for (const QSharedPointer<Preset>& preset : source->presets()) {
        preset->setReadOnly(true);
        preset->setReadOnly4(true);
        preset->setReadOnly5(true);
    }
    QAction* clone = menuEntry(QStringLiteral("Clone this Group"));
    ASSERT_NE(clone, nullptr);
    const int before = manager->groups().size();
    // Returning false means the name dialog was cancelled; no group may be added then.
    panel->setGroupNameHandler([](QWidget*, PresetManager*, QString*) { return false; });
    clone->trigger();
    EXPECT_EQ(manager->groups().size(), before) << "cancelled";

    panel->setGroupNameHandler([](QWidget*, PresetManager* m, QString* name) {
        EXPECT_NE(m, nullptr);
        *name = QStringLiteral("Mine");
        return true;
    });
    clone->trigger();
    ASSERT_EQ(manager->groups().size(), before + 1);
    // Clones are sorted in by name: Mine belongs between Alpha at 0 and Zed.
    PresetGroup* copy = manager->groups().at(1);
    // The copy has the typed name as its only one and takes over none of the source's names.
    EXPECT_EQ(copy->names(), (QMap<QString, QString> { { QStringLiteral("user"), QStringLiteral("Mine") } }));
    EXPECT_FALSE(copy->isAppendable());
    EXPECT_TRUE(copy->isCategoryGroup());
    EXPECT_TRUE(copy->isErasable());
    EXPECT_FALSE(copy->isReadOnly());
    // The clone keeps the uuid and with it the scene model, 7, of its source.
    EXPECT_EQ(copy->uuid(), QStringLiteral("7"));
    ASSERT_EQ(copy->presets().size(), 3);
    for (const QSharedPointer<Preset>& preset : copy->presets()) {
        EXPECT_FALSE(preset->isReadOnly() || preset->isReadOnly4() || preset->isReadOnly5()) << preset->name().toStdString();
    }
    for (const QSharedPointer<Preset>& preset : source->presets())
        EXPECT_TRUE(preset->isReadOnly()) << "the source keeps its flags";
    EXPECT_TRUE(comboTexts().contains(QStringLiteral("Mine")));
}

TEST_F(SceneDetectionPanel, ExportWritesTheGroupOrWarnsWithoutReportingSuccess)
{
    makeCatalogue();
    // The name contains characters that file names cannot hold on some systems; the slash would
    // even be taken for a folder.
    group("Scenes B")->setNames({ { QStringLiteral("user"), QStringLiteral("Scenes: B/*?") } });
    manager->setCategoryPresetGroup(group("Scenes A"));
    makePanel();
    // The group was renamed directly, so the combo box is filled anew before the export.
    panel->updateSceneGroups();
    // With its signals blocked, the combo box moves to entry 0 without the question and the model
    // switch. The manager's current group remains Scenes A, so the export below shows that the
    // combo box's entry is the one written.
    combo->blockSignals(true);
    combo->setCurrentIndex(0);
    combo->blockSignals(false);
    PresetGroup* exported = manager->group(QStringLiteral("Scenes: B/*?"));
    ASSERT_NE(exported, nullptr);

    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString extension = Environment::presetExtension();
    std::vector<std::pair<std::string, std::string>> events;
    QObject::connect(panel.get(), &SceneDetectionWidget::appEventGenerated, panel.get(),
        [&](std::string category, std::string name) { events.emplace_back(category, name); });
    QStringList warnings;
    panel->setWarningHandler([&](QWidget*, const QString&, const QString& text) { warnings << text; });

    // The typed path is what the save dialog returns, and an empty one means cancelled. The
    // extension is added only where it is lacking. The last path lies in a folder that does not
    // exist, so the write fails.
    const struct {
        const char* name;
        QString typed;
        QString written; // empty: nothing written
    } cases[] = {
        { "cancelled", QString(), QString() },
        { "extension appended", dir.filePath(QStringLiteral("mine")), dir.filePath(QStringLiteral("mine")) + extension },
        { "extension kept", dir.filePath(QStringLiteral("kept")) + extension,
            dir.filePath(QStringLiteral("kept")) + extension },
        { "unwritable", dir.filePath(QStringLiteral("missing/folder/x")), QString() },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        events.clear();
        warnings.clear();
        // Declared anew in each round, so a handler that was not called leaves them empty and the
        // checks below fail.
        QString proposed;
        QString filter;
        panel->setSaveFileHandler([&](QWidget*, const QString&, const QString& p, const QString& f) {
            proposed = p;
            filter = f;
            return c.typed;
        });
        panel->exportSdPresetGroup();
        // The desktop folder, the cleaned group name and the extension, in this order.
        EXPECT_EQ(proposed,
            QStandardPaths::writableLocation(QStandardPaths::DesktopLocation) + QLatin1Char('/')
                + PresetFileNameSanitizer::sanitizeFileName(QStringLiteral("Scenes: B/*?")) + extension);
        EXPECT_FALSE(QFileInfo(proposed).fileName().contains(QLatin1Char('/')));
        EXPECT_EQ(filter, QLatin1Char('*') + extension);
        if (!c.written.isEmpty()) {
            ASSERT_EQ(events.size(), 1u);
            EXPECT_EQ(events[0], std::make_pair(std::string("presets"), std::string("export")));
            EXPECT_TRUE(warnings.isEmpty());
            // Scene groups are read only while a scene engine is installed.
            int engine = 0;
            // The pointer only signals that an engine is present. It leads to no engine object, so
            // it is taken back right after the read and before the ASSERT, which could leave the
            // function early.
            holder.m_sdEngine = reinterpret_cast<IVXMAIEngine*>(&engine);
            PresetFile file = PresetFile::fromFile(c.written, false, false);
            holder.m_sdEngine = nullptr;
            ASSERT_EQ(file.groups().size(), 1);
            // Compares the group's contents, so the export must survive being read back, not just
            // produce a file.
            EXPECT_TRUE(*file.groups()[0] == *exported);
            // The groups read from the file belong to the caller.
            qDeleteAll(file.groups());
        } else if (!c.typed.isEmpty()) {
            EXPECT_TRUE(events.empty());
            ASSERT_EQ(warnings.size(), 1);
            // The warning names the path with the extension added, not the text as typed.
            EXPECT_EQ(warnings[0], QStringLiteral("The preset group could not be saved to %1.").arg(c.typed + extension));
        } else {
            // A cancelled dialog is neither a success nor a failure, so it is passed over in
            // silence.
            EXPECT_TRUE(events.empty());
            EXPECT_TRUE(warnings.isEmpty());
        }
    }
}

TEST_F(SceneDetectionPanel, DetectButtonShowsWhetherTheImageCarriesTheDetectedPreset)
{
    makeCatalogue();
    makePanel();
    QSignalSpy requests(panel.get(), &SceneDetectionWidget::requestCategoryPreset);
    const QSharedPointer<Preset> picked = group("Scenes A")->presets().at(0);
    // Agrees with the picked preset in name, uid and version, but is an object of its own.
    const QSharedPointer<Preset> equalCopy = makePreset(picked->name(), picked->uid(), picked->version());

    // Both presets are the same object, which would count as detected; the button stays hidden all
    // the same while the holder has no engine.
    CategoryBroadcaster::instance()->setCurrentImagePresets(picked, picked);
    EXPECT_TRUE(detect->isHidden()) << "no scene engine loaded";

    int engine = 0;
    holder.m_sdEngine = reinterpret_cast<IVXMAIEngine*>(&engine);
    // Detected means that the applied preset is the very object the engine picked. Equal contents
    // are not enough, and two null pointers do not count although they compare equal.
    const struct {
        const char* name;
        QSharedPointer<Preset> current;
        QSharedPointer<Preset> aiPicked;
        bool detected;
    } cases[] = {
        { "same object", picked, picked, true },
        { "equal but another object", equalCopy, picked, false },
        { "nothing applied", QSharedPointer<Preset>(), QSharedPointer<Preset>(), false },
        { "another preset", group("Scenes A")->presets().at(1), picked, false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        requests.clear();
        // The panel hears of the change through this shared broadcaster; it is not called
        // directly.
        CategoryBroadcaster::instance()->setCurrentImagePresets(c.current, c.aiPicked);
        EXPECT_FALSE(detect->isHidden());
        EXPECT_EQ(detect->text(), c.detected ? QStringLiteral("Detected") : QStringLiteral("Detect"));
        EXPECT_EQ(detect->toolTip(), c.detected ? QString()
                                                : QStringLiteral("<html><p>Click to select the detected scene again</p></html>"));
        EXPECT_EQ(detect->isChecked(), c.detected);
        // Once detected there is nothing left to ask for, so the button is locked in its checked
        // state.
        EXPECT_EQ(detect->isEnabled(), !c.detected);
        EXPECT_EQ(panel->getCategoryGroupNameIfDetectedState(),
            c.detected ? QStringLiteral("Scenes A") : QString());
        if (!c.detected) {
            // A click toggles a checkable button by itself. The panel has to undo that, since only
            // newly broadcast presets may change what the button shows.
            detect->click();
            EXPECT_EQ(requests.count(), 1);
            EXPECT_FALSE(detect->isChecked()) << "the click itself changes nothing";
            EXPECT_EQ(detect->text(), QStringLiteral("Detect"));
        }
    }
    // The pointer to the local variable must not outlast this function, as the panel is destroyed
    // later, in TearDown().
    holder.m_sdEngine = nullptr;
}

TEST_F(SceneDetectionPanel, ListAndGridShowTheRootPresetsAndAskOnlyForAnotherOne)
{
    Environment::setProductId(kProduct);
    makeCatalogue();
    makePanel();
    PresetGroup* scenes = group("Scenes A");
    const QSharedPointer<Preset> landscape = scenes->presets().at(0);
    const QSharedPointer<Preset> portrait = scenes->presets().at(1);
    const QSharedPointer<Preset> dusk = scenes->presets().at(2);

    QAbstractItemModel* model = list->model();
    // The group has three presets, but the variant gets no row of its own.
    ASSERT_EQ(model->rowCount(), 2);
    EXPECT_EQ(model->index(0, 0).data().toString(), landscape->name());
    EXPECT_EQ(model->index(0, 0).data(257).value<QSharedPointer<Preset>>(), landscape);
    // Role 257 holds the row's root preset and role 258 its variant. Preset 1001 belongs to root
    // 1, so it hangs on the landscape row; root 2 has no variant, and its role 258 is invalid.
    EXPECT_EQ(model->index(0, 0).data(258).value<QSharedPointer<Preset>>(), dusk);
    EXPECT_EQ(model->index(1, 0).data(257).value<QSharedPointer<Preset>>(), portrait);
    EXPECT_FALSE(model->index(1, 0).data(258).isValid());

    QSignalSpy activations(panel.get(), &SceneDetectionWidget::requestActivatePreset);
    const QSharedPointer<Preset> elsewhere = group("Scenes B")->presets().at(1);
    const QModelIndex landscapeTile = panel->presetModel()->indexFor(landscape);
    // A variant marks the row of its root, so with dusk applied the landscape row is current and
    // picking it asks for nothing. A preset from another group has no row here: both selections
    // are cleared, and picking landscape asks for it.
    const struct {
        const char* name;
        QSharedPointer<Preset> applied;
        QModelIndex listCurrent; // after setCurrentPreset; invalid: cleared
        QModelIndex gridCurrent;
        bool asks; // picking the landscape root asks for it
    } cases[] = {
        { "its variant applied", dusk, model->index(0, 0), landscapeTile, false },
        { "the root itself applied", landscape, model->index(0, 0), landscapeTile, false },
        { "another root applied", portrait, model->index(1, 0), panel->presetModel()->indexFor(portrait), true },
        { "another group's preset applied", elsewhere, QModelIndex(), QModelIndex(), true },
        { "nothing applied", QSharedPointer<Preset>(), QModelIndex(), QModelIndex(), true },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        panel->setCurrentPreset(c.applied);
        // Marking the applied preset changes the selection from code, which must not be taken for
        // the user's choice, or applying a preset would ask for it again.
        EXPECT_EQ(activations.count(), 0) << "marking asks for nothing";
        EXPECT_EQ(list->selectionModel()->currentIndex(), c.listCurrent);
        EXPECT_EQ(list->selectionModel()->selectedIndexes().size(), c.listCurrent.isValid() ? 1 : 0);
        EXPECT_EQ(grid->selectionModel()->currentIndex(), c.gridCurrent);
        EXPECT_EQ(grid->selectionModel()->hasSelection(), c.gridCurrent.isValid());

        // The list: the landscape row made current.
        list->selectionModel()->clear();
        // The selection was cleared first, so this counts as a change even where row 0 was current
        // already.
        list->selectionModel()->setCurrentIndex(model->index(0, 0), QItemSelectionModel::ClearAndSelect);
        ASSERT_EQ(activations.count(), c.asks ? 1 : 0);
        if (c.asks)
            EXPECT_EQ(activations[0][0].value<QSharedPointer<Preset>>(), landscape);
        // The click on the grid below is counted on its own.
        activations.clear();

        // The grid: the landscape tile clicked.
        grid->selectionModel()->clear();
        const QList<ThumbnailWidget*> tiles = grid->findChildren<ThumbnailWidget*>();
        ASSERT_EQ(tiles.size(), 2);
        // There are two tiles, one for each root, and the first belongs to landscape.
        QTest::mouseClick(tiles[0], Qt::LeftButton);
        ASSERT_EQ(activations.count(), c.asks ? 1 : 0);
        if (c.asks)
            EXPECT_EQ(activations[0][0].value<QSharedPointer<Preset>>(), landscape);
        activations.clear();
    }
}

TEST_F(SceneDetectionPanel, HiddenGridDefersThumbnailsToItsNextShowingKeepingTheLatestRequest)
{
    ASSERT_NO_FATAL_FAILURE(showInTheListView());
    panel->startThumbnailsProcessing(QStringLiteral("/photos/first.jpg"), nullptr);
    // Replaces the first request, so only one start is waiting while the grid is hidden.
    panel->startThumbnailsProcessing(QStringLiteral("/photos/second.jpg"), nullptr);
    EXPECT_TRUE(thumbnailStarts.empty());
    // Switching to the thumbnail view shows the grid, which sends the waiting request off.
    panel->findChild<QPushButton*>(QStringLiteral("thumbnailViewButton"))->click();
    ASSERT_EQ(thumbnailStarts.size(), 1u);
    EXPECT_EQ(thumbnailStarts[0].path, QStringLiteral("/photos/second.jpg"));
    // Hiding and showing again must find nothing waiting, or the thumbnails would be rendered a
    // second time.
    grid->hide();
    grid->show();
    EXPECT_EQ(thumbnailStarts.size(), 1u) << "a request is made once";
    panel->startThumbnailsProcessing(QStringLiteral("/photos/third.jpg"), nullptr);
    ASSERT_EQ(thumbnailStarts.size(), 2u) << "the grid is visible: at once";
    EXPECT_EQ(thumbnailStarts[1].path, QStringLiteral("/photos/third.jpg"));
}

TEST_F(SceneDetectionPanel, AWaitingStartIsDroppedWhenItsBridgeGoes)
{
    ASSERT_NO_FATAL_FAILURE(showInTheListView());
    // Created on the heap so that it can be deleted while the request still waits with its
    // pointer.
    auto* doomed = new QVXMPlatform(nullptr, true);
    panel->startThumbnailsProcessing(QStringLiteral("/photos/first.jpg"), doomed);
    delete doomed;
    panel->findChild<QPushButton*>(QStringLiteral("thumbnailViewButton"))->click();
    EXPECT_TRUE(thumbnailStarts.empty()) << "nothing renders on a deleted bridge";

    // The counterpart with a platform that lives on: a held request keeps its path and its
    // platform. It also shows that the dropped one does not block later requests.
    QVXMPlatform live(nullptr, true);
    grid->hide();
    panel->startThumbnailsProcessing(QStringLiteral("/photos/second.jpg"), &live);
    grid->show();
    ASSERT_EQ(thumbnailStarts.size(), 1u);
    EXPECT_EQ(thumbnailStarts[0].path, QStringLiteral("/photos/second.jpg"));
    EXPECT_EQ(thumbnailStarts[0].platform, &live);
}

// Collects links instead of letting a browser open them. QDesktopServices calls the handler by its
// name, so open() has to be a slot of a Q_OBJECT class.
class UrlCatcher : public QObject {
    Q_OBJECT
public slots:
    void open(const QUrl& url) { urls << url; }

public:
    QList<QUrl> urls;
};

TEST_F(SceneDetectionPanel, BuildsAndSettingsChooseTheMenuViewsAndExpandedState)
{
    const QString web = QStringLiteral("https://") + QStringLiteral(LUMVANE_PRODUCT_WEB_HOST);
    const struct {
        const char* product;
        // For the Lumvane product 0 means the grid and 1 the list; an unknown value such as 7, or
        // none at all, also gives the list. The other edition has no view buttons and shows the
        // list even when 0 is stored.
        QVariant view; // "SDPresetPanelView"; invalid: not stored
        bool expanded; // "SceneDetectionTool"
        bool showsGrid;
        QStringList menu;
        const char* title;
    } cases[] = {
        { kProduct, 0, true, true,
            { "Export smart preset collection", "Import smart preset collection", "Save preset", "Learn more" },
            "Smart Presets" },
        { kProduct, 1, true, false,
            { "Export smart preset collection", "Import smart preset collection", "Save preset", "Learn more" },
            "Smart Presets" },
        { kProduct, 7, false, false,
            { "Export smart preset collection", "Import smart preset collection", "Save preset", "Learn more" },
            "Smart Presets" },
        { kProduct, QVariant(), true, false,
            { "Export smart preset collection", "Import smart preset collection", "Save preset", "Learn more" },
            "Smart Presets" },
        { kEngineEdition, 0, true, false,
            { "Export Preset Group", "Import Preset Group", "Clone this Group", "Save preset", "Remove current group",
                "Export to SDK" },
            "AI Preset Selection" },
        { kEngineEdition, 1, false, false,
            { "Export Preset Group", "Import Preset Group", "Clone this Group", "Save preset", "Remove current group",
                "Export to SDK" },
            "AI Preset Selection" },
    };
    UrlCatcher catcher;
    // Catches each https link opened from here on, until the handler is unset at the end.
    QDesktopServices::setUrlHandler(QStringLiteral("https"), &catcher, "open");
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.product) + " view " + c.view.toString().toStdString());
        Environment::setProductId(c.product);
        QSettings().clear();
        if (c.view.isValid())
            QSettings().setValue(QStringLiteral("SDPresetPanelView"), c.view);
        // Stored before the panel is made, since refreshExpandedState() is to find it there.
        QSettings().setValue(QStringLiteral("SceneDetectionTool"), c.expanded);
        // No preset manager is given: the menu, the views and the fold state do not depend on a
        // catalogue.
        panel = std::make_unique<SceneDetectionWidget>();
        panel->refreshExpandedState();
        // The conversion to std::string makes this a comparison of the text and not of two
        // addresses.
        const bool product = std::string(c.product) == kProduct;

        QStringList texts;
        for (QAction* action : panel->menu()->actions())
            texts << action->text();
        EXPECT_EQ(texts, c.menu);
        auto* title = panel->findChild<QPushButton*>(QStringLiteral("pushButton"));
        EXPECT_EQ(title->text(), QLatin1String(c.title));
        EXPECT_EQ(title->toolTip(), product
                ? QStringLiteral("&lt;p&gt;Each Smart Preset Collection contains a number of presets that are "
                                 "automatically applied based on the image scene.&lt;/p&gt;")
                : QStringLiteral("<p>Each AI Preset Group contains a number of presets that are automatically "
                                 "applied based on the image scene.</p>"));
        // isHidden() tells whether the widget itself was hidden. isVisible() would be false
        // throughout, as the panel is never shown here.
        EXPECT_EQ(panel->findChild<QWidget*>(QStringLiteral("thumbnailCategoryView"))->isHidden(), !c.showsGrid);
        EXPECT_EQ(panel->findChild<QWidget*>(QStringLiteral("presetTextView"))->isHidden(), c.showsGrid);
        EXPECT_EQ(panel->findChild<QWidget*>(QStringLiteral("listViewButton"))->isHidden(), !product);
        EXPECT_EQ(panel->findChild<QWidget*>(QStringLiteral("thumbnailViewButton"))->isHidden(), !product);
        // Hidden in both products, because the holder has no engine.
        EXPECT_EQ(panel->findChild<QWidget*>(QStringLiteral("sdDetectButton"))->isHidden(), true);
        auto* show = panel->findChild<QToolButton*>(QStringLiteral("showButton"));
        EXPECT_EQ(show->isChecked(), c.expanded);
        EXPECT_EQ(show->arrowType(), c.expanded ? Qt::DownArrow : Qt::RightArrow);
        EXPECT_EQ(panel->findChild<QWidget*>(QStringLiteral("frame_2"))->isHidden(), !c.expanded);
        EXPECT_EQ(panel->sizePolicy().verticalPolicy(), c.expanded ? QSizePolicy::Expanding : QSizePolicy::Fixed);
        EXPECT_EQ(panel->sizePolicy().horizontalPolicy(), QSizePolicy::Preferred);
        if (c.view.isValid() && c.view.toInt() == 1 && product)
            EXPECT_EQ(QSettings().value(QStringLiteral("SDPresetPanelView")).toInt(), 1);

        // Folding through the title row's button is stored.
        show->click();
        // The new state is written at the click, so a panel made later would open the same way.
        EXPECT_EQ(QSettings().value(QStringLiteral("SceneDetectionTool")).toBool(), !c.expanded);
        // An open panel takes the spare height, while a folded one keeps to its own.
        EXPECT_EQ(panel->sizePolicy().verticalPolicy(), c.expanded ? QSizePolicy::Fixed : QSizePolicy::Expanding);
        EXPECT_EQ(show->arrowType(), c.expanded ? Qt::RightArrow : Qt::DownArrow);

        if (product) {
            catcher.urls.clear();
            // indexOf() gives -1 for a missing entry. Nothing is triggered then, and the check of
            // the caught links fails instead of at() being called out of range.
            texts.indexOf(QStringLiteral("Learn more")) >= 0
                ? panel->menu()->actions().at(texts.indexOf(QStringLiteral("Learn more")))->trigger()
                : void();
            ASSERT_EQ(catcher.urls.size(), 1);
            EXPECT_EQ(catcher.urls[0], QUrl(web + QStringLiteral("/redirect/learn-smart-presets.html")));
        } else {
            // The SDK export is the last entry of this edition's menu. It is hidden and shown
            // again in place, so the pointer stays usable throughout.
            QAction* sdk = panel->menu()->actions().last();
            EXPECT_TRUE(sdk->isVisible());
            panel->setShowExportToApi(false);
            EXPECT_FALSE(sdk->isVisible());
            QSignalSpy exports(panel.get(), &SceneDetectionWidget::requestExportToApi);
            panel->setShowExportToApi(true);
            sdk->trigger();
            ASSERT_EQ(exports.count(), 1);
            // The panel passes itself along as the widget.
            EXPECT_EQ(exports[0][0].value<QWidget*>(), panel.get());
        }
        // Goes before the next case switches the product and rewrites the settings it was built
        // from.
        panel.reset();
    }
    // The catcher is local, so the handler must not stay registered once it is gone.
    QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
}

TEST_F(SceneDetectionPanel, StyleAndIconResourcesLoad)
{
    panel = std::make_unique<SceneDetectionWidget>();
    // Covers both style sheets in one run. A path missing from the resources fails to open, and an
    // empty file is caught by the check after it.
    for (const char* path : { ":/Style/thumbnail-view-styles.css", ":/Style/lumvane-thumbnail-view-styles.css" }) {
        QFile file { QString::fromLatin1(path) };
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << path;
        EXPECT_FALSE(file.readAll().isEmpty()) << path;
    }
    for (const char* name : { "undo", "grid-off", "grid-on", "list-off", "list-on", "save-32", "import", "plus" }) {
        const QString path = QStringLiteral(":/Style/Images/") + QLatin1String(name) + QStringLiteral(".svg");
        // A renderer is valid only after the file was found and parsed, so this catches missing
        // icons as well as broken ones.
        EXPECT_TRUE(QSvgRenderer(path).isValid()) << name;
    }
}

} // namespace

#include "SceneDetectionWidgetTest.moc"
