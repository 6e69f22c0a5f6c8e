// The presets panel's export to and import from preset files, with every
// modal step answered by the test: what is written for each selection,
// where the ungrouped presets of a file go, how each kind of name clash is
// settled, files that cannot be read, the result box and the files kept
// for read-only groups.
#include "PresetWidget.h"

#include "Environment.h"
#include "Preset.h"
#include "PresetDirectoryLoader.h"
#include "PresetFile.h"
#include "PresetGroup.h"
#include "PresetManager.h"
#include "PresetModel.h"
#include "PresetTestSupport.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QItemSelectionModel>
#include <QMessageBox>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTranslator>
#include <QTreeView>

#include <memory>
#include <string>

namespace {

using PresetPtr = QSharedPointer<Preset>;
using PresetTest::kEngineBrand;
using PresetTest::kProductBuild;

// One number serves as both uid and strength, so an imported preset can be told from an existing
// one of the same name, such as 99 against 10.
PresetPtr makePreset(const QString& name, int strength)
{
    auto preset = PresetPtr::create();
    preset->setName(name, QStringLiteral("en"));
    preset->setUid(strength);
    preset->params(0)->iOutLUTstrength = strength;
    return preset;
}

// The caller owns the group until it passes it on, either to a catalogue or to file(), which
// deletes it after writing.
PresetGroup* makeGroup(const QString& name, const QList<PresetPtr>& presets, const QString& uuid = QString())
{
    auto* group = new PresetGroup(name);
    for (const PresetPtr& p : presets)
        group->appendPreset(p);
    group->setUuid(uuid);
    return group;
}

// Keeps the order of the group, so comparing with a list of names also checks the order.
QStringList names(const PresetGroup* group)
{
    QStringList result;
    for (const PresetPtr& p : group->presets())
        result << p->name(QString());
    return result;
}

// A preset as an exported file writes it: equal presets give equal text.
QByteArray xml(const PresetPtr& preset)
{
    PresetFile file;
    file.setUngroupedPresets({ preset });
    return file.content(true);
}

// Asked for at each use and not stored, because make() can switch the product between two cases.
QString ext()
{
    return Environment::presetExtension();
}

class PresetFilesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Has to come before make(), which clears whatever settings QSettings() refers to at that
        // moment.
        PresetTest::useTestSettings();
        ASSERT_TRUE(dir.isValid());
        make(kProductBuild);
    }
    void TearDown() override
    {
        // The panel goes before the catalogue because it works on a plain pointer to it. make()
        // keeps the same order when it replaces both.
        panel.reset();
        catalogue.reset();
        QDir(Environment::presetsLocation()).removeRecursively();
        PresetTest::useProduct(kProductBuild);
    }

    // Mine (Warm, Cool), Other (Portrait), the scene group Scenes (People)
    // and the read-only Locked (Fixed), with a fresh panel over them.
    void make(const char* product, const QList<PresetGroup*>& extra = {})
    {
        panel.reset();
        catalogue.reset();
        QSettings().clear();
        // Settings and kept files are removed before the new catalogue exists, so no remembered
        // path or group from an earlier case reaches it.
        QDir(Environment::presetsLocation()).removeRecursively();
        PresetTest::useProduct(product);
        catalogue = std::make_unique<PresetManager>();
        auto* scenes = makeGroup("Scenes", { makePreset("People", 1) });
        auto* locked = makeGroup("Locked", { makePreset("Fixed", 30) });
        locked->setReadOnly(true);
        QList<PresetGroup*> groups = { makeGroup("Mine", { makePreset("Warm", 10), makePreset("Cool", 11) }),
            makeGroup("Other", { makePreset("Portrait", 20) }), scenes, locked };
        catalogue->setPresetGroups(groups + extra);
        // Set once the catalogue has the groups, so that taking them cannot overwrite the flag.
        scenes->setCategoryGroup(true);

        panel = std::make_unique<PresetWidget>();
        panel->setPresetManager(catalogue.get());
        events.clear();
        // The panel is also the context object, so the connection ends together with the panel
        // that make() replaces.
        QObject::connect(panel.get(), &PresetWidget::appEventGenerated, panel.get(),
            [this](std::string category, std::string name) {
                events << QString::fromStdString(category + "/" + name);
            });
        // Each handler notes what it was asked and gives an answer prepared by the test, so no
        // real dialog opens and blocks the run. They write into the fixture, which outlives the
        // panel.
        PresetWidget::FileDialogs d;
        d.saveFileName = [this](QWidget*, const QString& caption, const QString& proposed, const QString& filter) {
            saveAsked << caption + "|" + proposed + "|" + filter;
            return savePath;
        };
        d.openFileNames = [this](QWidget* parent, const QString& caption, const QString& folder,
                              const QString& filter) {
            // The suffix appears only when a parent is passed. The import test expects the text
            // without it, so a parent given to the open dialog would make that test fail.
            openAsked << caption + "|" + folder + "|" + filter + (parent ? "|parent" : "");
            return openPaths;
        };
        d.presetCollision = [this](QWidget*, PresetPtr preset, PresetGroup* group, QString* newName) {
            presetAsked << preset->name(QString()) + " in " + group->name(QString());
            // Answers are used up in order, one for each clash. When none is left the answer is 0,
            // which skips the preset.
            const auto answer = presetAnswers.isEmpty() ? qMakePair(0, QString()) : presetAnswers.takeFirst();
            *newName = answer.second;
            return answer.first;
        };
        d.groupCollision
            = [this](QWidget*, PresetGroup* incoming, PresetGroup* existing, PresetManager*, QString* newName) {
                  // Unlike the preset handler, this one gives the same answer and name to every
                  // clash of an import.
                  groupAsked << incoming->name(QString()) + " on " + existing->name(QString());
                  *newName = groupNewName;
                  return groupAnswer;
              };
        d.sceneGroupName = [this](QWidget*, PresetManager*, const QString& proposed, QString* name) {
            sceneProposed << proposed;
            *name = sceneName;
            // An empty name stands for a user who rejects the dialog.
            return !sceneName.isEmpty();
        };
        d.showResult = [this](QMessageBox& box) {
            results << box.text();
            const bool fixedDialog = box.windowType() == Qt::Dialog
                && box.windowFlags().testFlag(Qt::MSWindowsFixedSizeDialogHint);
            // Packs the properties of the box into one string, so a single comparison covers
            // object name, title, window kind, icon, number of buttons and the style of the first
            // button.
            resultBox = box.objectName() + "|" + box.windowTitle() + "|" + (fixedDialog ? "fixed dialog" : "other")
                + "|" + QString::number(int(box.icon())) + "|" + QString::number(box.buttons().size()) + "|"
                + box.buttons().value(0)->styleSheet();
        };
        d.warning = [this](QWidget*, const QString&, const QString& text) { warnings << text; };
        panel->setFileDialogs(d);
    }

    QTreeView* list() const { return panel->findChild<QTreeView*>("presetTextView"); }
    PresetPtr preset(const QString& group, const QString& name) const
    {
        return catalogue->presetInGroup(group, name);
    }
    // Replaces any earlier selection, so exactly the given row is selected and current when the
    // panel is asked to act.
    void select(const QModelIndex& index) const
    {
        list()->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
    }
    // Duplicates are kept, so a test can count how often a name occurs.
    QStringList groupNames() const
    {
        QStringList result;
        for (PresetGroup* g : catalogue->groups())
            result << g->name(QString());
        return result;
    }

    // A preset file written by the test; it deletes the groups.
    QString file(const QString& name, const QList<PresetGroup*>& groups, const QList<PresetPtr>& ungrouped = {})
    {
        PresetFile f;
        f.setGroups(groups);
        f.setUngroupedPresets(ungrouped);
        // A name with a folder in it works only if that folder already exists below the temporary
        // directory.
        const QString path = dir.filePath(name);
        EXPECT_TRUE(f.save(path, false));
        qDeleteAll(groups);
        return path;
    }
    // Writes the bytes unchanged, which allows files PresetFile would not produce. The file is
    // closed when the function returns, so its content is on disk before the panel reads it.
    QString rawFile(const QString& name, const QByteArray& bytes)
    {
        QFile f(dir.filePath(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return f.fileName();
    }
    void import(const QStringList& paths)
    {
        // The paths are set first because importPreset() asks for them through the open handler
        // while it runs.
        openPaths = paths;
        panel->importPreset();
        // Objects released with deleteLater() would otherwise live on, as no event loop runs here.
        // Deleting them now means the checks afterwards meet the final state.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // Each name is preceded by an opening list tag with no closing one. The names go in as given,
    // so a caller with special characters has to pass them already escaped.
    static QString resultText(const QStringList& items, bool scene = false)
    {
        return QString(scene ? "<p>Your preset groups have been imported into AI Preset Groups:<ul>%1</ul></p>"
                             : "<p>Your presets have been imported into the group(s):<ul>%1</ul></p>")
            .arg("<li>" + items.join("<li>"));
    }

    QTemporaryDir dir;
    std::unique_ptr<PresetManager> catalogue;
    std::unique_ptr<PresetWidget> panel;

    // From here on come the answers the test prepares. They keep their values across make(), so a
    // test with several cases sets them again where they matter.
    QString savePath;
    QStringList openPaths;
    QList<QPair<int, QString>> presetAnswers;
    int groupAnswer = 0;
    QString groupNewName;
    QString sceneName;

    // What the panel asked and reported, in order. make() clears the events and none of the
    // others, so the tests clear the rest themselves between cases.
    QStringList events, saveAsked, openAsked, presetAsked, groupAsked, sceneProposed, results, warnings;
    QString resultBox;
};

} // namespace

TEST_F(PresetFilesTest, ExportWritesTheSelectionOrAnEditableCopyOfTheCurrentPreset)
{
    // Current means that no row is selected and the panel falls back to its current preset. The
    // other two select a row.
    enum Pick { Current, PresetRow, GroupRow };
    // A selected scene preset exports its whole group, so picking "People" expects the group
    // "Scenes". The name "<?>" leaves nothing to use as a file name, and the proposal falls back
    // to a word that depends on the product.
    const struct {
        const char* product;
        Pick pick;
        const char *group, *preset;
        const char* proposed;
        QStringList groups, ungrouped;
    } cases[] = {
        { kProductBuild, Current, "Mine", "Warm", "Warm - edited", {}, { "Warm - edited" } },
        { kEngineBrand, Current, "Mine", "Warm", "Warm - edited", {}, { "Warm - edited" } },
        { kProductBuild, PresetRow, "Mine", "Cool", "Cool", {}, { "Cool" } },
        { kProductBuild, PresetRow, "Scenes", "People", "Scenes", { "Scenes" }, {} },
        { kEngineBrand, GroupRow, "Mine", "", "Mine", { "Mine" }, {} },
        { kProductBuild, GroupRow, "<?>", "", "lumvane", { "<?>" }, {} },
        { kEngineBrand, GroupRow, "<?>", "", "preset", { "<?>" }, {} },
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(QString("%1 %2 %3").arg(c.product, c.group, c.preset).toStdString());
        make(c.product, { makeGroup("<?>", { makePreset("Odd", 40) }) });
        const PresetPtr source = preset(c.group, c.preset);
        if (c.pick == Current) {
            // Read-only and named in two languages: the copy is neither
            // read-only nor left with a name that does not say "edited".
            source->setName("Warm DE", "de");
            source->setReadOnly(true);
            panel->setCurrentPreset(source);
            // Making a preset current may also select its row, and a selection would be exported
            // as it is instead of as an edited copy.
            list()->selectionModel()->clearSelection();
        } else {
            select(c.pick == GroupRow ? panel->presetModel()->findGroup(c.group)
                                      : panel->presetModel()->indexFor(source));
        }
        // The counter gives each case its own file, so the check that the file exists cannot be
        // met by an earlier one.
        savePath = dir.filePath(QString("out%1").arg(++n)); // no extension typed
        saveAsked.clear();
        panel->exportPreset();

        const QString desktop = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
        const QString caption = QString::fromUtf8("Export to file\u2026");
        // The proposal starts on the desktop because make() has cleared the remembered path.
        EXPECT_EQ(saveAsked, QStringList(caption + "|" + desktop + "/" + c.proposed + ext() + "|*" + ext()));
        const QString written = savePath + ext();
        ASSERT_TRUE(QFileInfo::exists(written));
        EXPECT_EQ(QSettings().value("presetSavePath").toString(), QFileInfo(written).canonicalFilePath());
        EXPECT_EQ(events, QStringList("presets/export"));

        // The file is read back independently of the panel. The groups it returns belong to the
        // test and are deleted at the end of the case.
        const PresetFile back = PresetFile::fromFile(written, false, true);
        QStringList groups, ungrouped;
        for (PresetGroup* g : back.groups())
            groups << g->name(QString());
        for (const PresetPtr& p : back.ungroupedPresets())
            ungrouped << p->name(QString());
        EXPECT_EQ(groups, c.groups);
        EXPECT_EQ(ungrouped, c.ungrouped);
        if (c.pick == Current) {
            const PresetPtr copy = back.ungroupedPresets().value(0);
            ASSERT_TRUE(copy);
            EXPECT_EQ(copy->names().value("de"), "Warm DE - edited");
            EXPECT_FALSE(copy->isReadOnly());
            // The copy may differ in its names, so it is given the names of the source before the
            // comparison. Any other value that changed would still show up in the text.
            const PresetPtr expected = PresetPtr::create();
            expected->copyValues(copy);
            expected->setNames(source->names());
            EXPECT_EQ(xml(expected), xml(source));
        } else if (c.pick == PresetRow && c.groups.isEmpty()) {
            EXPECT_EQ(xml(back.ungroupedPresets().value(0)), xml(source));
        } else {
            const PresetGroup* original = catalogue->findGroup(c.groups.value(0));
            // Stops the case here if the sizes differ, because the loop below reads both lists at
            // the same positions.
            ASSERT_EQ(back.groups().value(0)->presets().size(), original->presets().size());
            for (int i = 0; i < original->presets().size(); ++i)
                EXPECT_EQ(xml(back.groups().value(0)->presets().at(i)), xml(original->presets().at(i)));
        }
        qDeleteAll(back.groups());
    }
}

TEST_F(PresetFilesTest, ExportWithoutAPresetCancelledOrUnwritable)
{
    // Nothing selected and no current preset: no dialog at all.
    panel->exportPreset();
    // The save handler was not reached, so the panel gave up before asking for a path.
    EXPECT_TRUE(saveAsked.isEmpty());

    // The file has to exist, because canonicalPath() returns an empty string for a path that does
    // not. Its folder is where the next proposal is expected to start.
    const QString earlier = rawFile("earlier.lumvane", "x");
    QSettings().setValue("presetSavePath", earlier);
    select(panel->presetModel()->indexFor(preset("Mine", "Cool")));
    // An empty path is a cancelled dialog: no warning and no event. The missing folder is a real
    // failure, with one warning and no event.
    const struct {
        QString path;
        bool written;
    } cases[] = {
        { QString(), false }, // cancelled
        { dir.filePath("missing/folder/out"), false },
        { dir.filePath("named") + ext(), true }, // the extension is not doubled
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        savePath = c.path;
        saveAsked.clear();
        warnings.clear();
        events.clear();
        panel->exportPreset();
        ASSERT_EQ(saveAsked.size(), 1);
        EXPECT_TRUE(saveAsked.at(0).contains("|" + QFileInfo(earlier).canonicalPath() + "/Cool" + ext() + "|"));
        EXPECT_EQ(events.isEmpty(), !c.written);
        // The remembered path moves on a successful write alone, so a cancelled or failed export
        // leaves the earlier one in place.
        EXPECT_EQ(QSettings().value("presetSavePath").toString(),
            c.written ? QFileInfo(c.path).canonicalFilePath() : earlier);
        const bool failed = !c.path.isEmpty() && !c.written;
        ASSERT_EQ(warnings.size(), failed ? 1 : 0);
        // The warning has to name the file the panel tried to write, extension included and with
        // the separators of the platform.
        if (failed)
            EXPECT_TRUE(warnings.at(0).contains(QDir::toNativeSeparators(c.path + ext())));
        if (c.written)
            EXPECT_FALSE(QFileInfo::exists(c.path + ext()));
        // Put back so that each case starts from the same folder, whatever the case before it
        // wrote.
        QSettings().setValue("presetSavePath", earlier);
    }
}

TEST_F(PresetFilesTest, UngroupedPresetsGoToTheSelectedWritableGroupOrToImportedPresets)
{
    enum Pick { Nothing, GroupRow, PresetRow };
    // A chosen group takes the loose presets if it is an ordinary writable one, and a selected
    // preset stands for its group. Read-only and scene groups are passed over.
    const struct {
        Pick pick;
        const char* group;
        const char* target;
    } cases[] = {
        { Nothing, "", "Imported Presets" },
        { GroupRow, "Mine", "Mine" },
        { PresetRow, "Mine", "Mine" },
        { GroupRow, "Locked", "Imported Presets" },
        { GroupRow, "Scenes", "Imported Presets" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.group) + " " + std::to_string(c.pick));
        make(kProductBuild);
        if (c.pick == GroupRow)
            select(panel->presetModel()->findGroup(c.group));
        else if (c.pick == PresetRow)
            select(panel->presetModel()->indexFor(catalogue->findGroup(c.group)->presets().at(0)));
        const QStringList before = groupNames();
        // Two files in one import: their loose presets have to meet in one target, in the order of
        // the files.
        const QString a = file("a.lumvane", {}, { makePreset("A1", 7), makePreset("A2", 8) });
        const QString b = file("b.xml", {}, { makePreset("B1", 9) });
        import({ a, b });

        EXPECT_EQ(openAsked,
            QStringList("Import presets|"
                + QStandardPaths::writableLocation(QStandardPaths::DesktopLocation) + "|*.lumvane *.xml"));
        // The first path of the chosen list is remembered, not the last.
        EXPECT_EQ(QSettings().value("presetSavePath").toString(), QFileInfo(a).canonicalFilePath());
        const PresetGroup* target = catalogue->findGroup(c.target);
        ASSERT_TRUE(target);
        const QStringList got = names(target);
        // Only the last three names are compared, because Mine already holds Warm and Cool: from
        // five names mid(2) leaves the imported ones. A new group has just these three.
        EXPECT_EQ(got.mid(got.size() - 3), QStringList({ "A1", "A2", "B1" }));
        EXPECT_EQ(target->presets().last()->group(), target);
        // Into a chosen group the presets come without their uids.
        EXPECT_EQ(target->presets().last()->uid(), QString(c.target) == "Mine" ? 0 : 9);
        // The new group is created once and shared by both files, so the count grows by one at
        // most.
        EXPECT_EQ(groupNames().size(), before.size() + (QString(c.target) == "Mine" ? 0 : 1));
        EXPECT_EQ(results, QStringList(resultText({ c.target })));
        // One event is sent for each file read, while the result box appears once for the whole
        // import.
        EXPECT_EQ(events, QStringList({ "presets/import", "presets/import" }));
        openAsked.clear();
        results.clear();
    }
}

TEST_F(PresetFilesTest, ClashingPresetIsOverwrittenAddedUnderANewNameOrSkipped)
{
    // Answer 1 overwrites, 2 adds under the new name and 0 skips. A strength of 99 in Warm means
    // that the imported values arrived, 10 that the old ones stayed.
    const struct {
        int answer;
        QStringList names;
        int warmStrength;
    } cases[] = {
        { 1, { "Warm", "Cool" }, 99 },
        { 2, { "Warm", "Cool", "Warm 1" }, 10 },
        { 0, { "Warm", "Cool" }, 10 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.answer);
        make(kProductBuild);
        // Kept to compare the object itself afterwards, as the name alone would not reveal a
        // replaced preset.
        const PresetPtr warm = preset("Mine", "Warm");
        select(panel->presetModel()->findGroup("Mine"));
        // Created after make(), because a spy on the earlier catalogue would have nothing to
        // listen to.
        QSignalSpy changed(catalogue.get(), &PresetManager::presetChanged);
        presetAsked.clear();
        // The new name is supplied with every answer, so the case also checks that it has no
        // effect unless the answer is 2.
        presetAnswers = { qMakePair(c.answer, QString("Warm 1")) };
        import({ file("warm.lumvane", {}, { makePreset("Warm", 99) }) });

        EXPECT_EQ(presetAsked, QStringList("Warm in Mine"));
        const PresetGroup* mine = catalogue->findGroup("Mine");
        EXPECT_EQ(names(mine), c.names);
        EXPECT_EQ(mine->presets().at(0), warm); // changed in place, never replaced
        EXPECT_EQ(warm->params(0)->iOutLUTstrength, c.warmStrength);
        EXPECT_EQ(warm->group(), mine);
        // Overwriting changes an existing preset and is announced once. Adding or skipping must
        // not use this signal.
        EXPECT_EQ(changed.count(), c.answer == 1 ? 1 : 0);
        if (c.answer == 2)
            EXPECT_EQ(mine->presets().last()->params(0)->iOutLUTstrength, 99);
    }
}

TEST_F(PresetFilesTest, ClashingGroupIsCombinedRenamedOrSkipped)
{
    // An empty "added" means that no new group is expected. Combining reports the existing group,
    // renaming the new one, and skipping leaves nothing to report.
    const struct {
        int answer;
        QStringList mine;
        const char* added;
        QStringList reported;
    } cases[] = {
        { 1, { "Warm", "Cool", "New" }, "", { "Mine" } },
        { 2, { "Warm", "Cool" }, "Mine 1", { "Mine 1" } },
        { 0, { "Warm", "Cool" }, "", {} },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.answer);
        make(kEngineBrand);
        groupAnswer = c.answer;
        groupNewName = "Mine 1";
        presetAsked.clear();
        groupAsked.clear();
        results.clear();
        presetAnswers = { qMakePair(0, QString()) }; // Warm is skipped
        const QStringList before = groupNames();
        import({ file("mine.preset", { makeGroup("Mine", { makePreset("Warm", 99), makePreset("New", 50) }) }) });

        EXPECT_EQ(groupAsked, QStringList("Mine on Mine"));
        // Combining asks again for every clashing preset, and only then.
        EXPECT_EQ(presetAsked, c.answer == 1 ? QStringList("Warm in Mine") : QStringList());
        const PresetGroup* mine = catalogue->findGroup("Mine");
        EXPECT_EQ(names(mine), c.mine);
        for (const PresetPtr& p : mine->presets())
            EXPECT_EQ(p->group(), mine); // none points at the released group
        // The existing Warm keeps its 10 in all three cases, as the imported 99 is either skipped
        // or placed in the renamed group.
        EXPECT_EQ(preset("Mine", "Warm")->params(0)->iOutLUTstrength, 10);
        if (*c.added) {
            ASSERT_TRUE(catalogue->findGroup(c.added));
            // The renamed group arrives whole, with its own Warm, because there is nothing in a
            // new group for it to clash with.
            EXPECT_EQ(names(catalogue->findGroup(c.added)), QStringList({ "Warm", "New" }));
        }
        EXPECT_EQ(groupNames().size(), before.size() + (*c.added ? 1 : 0));
        // When nothing was imported, no result box appears at all, not even an empty one.
        EXPECT_EQ(results, c.reported.isEmpty() ? QStringList() : QStringList(resultText(c.reported)));
    }
}

TEST_F(PresetFilesTest, ClashingSceneGroupPerBuildAndARejectedNameStopsTheImport)
{
    const PresetTest::SceneEngineInstalled engine;
    // A function and not a stored path, because file() deletes the group it wrote and each import
    // needs a new one. The uuid is what sets this group apart from the ordinary groups here, which
    // have none.
    const auto sceneFile = [this] {
        return file("scenes.lumvane", { makeGroup("Scenes", { makePreset("Beach", 2) }, "7") });
    };

    // The product build replaces "My Smart Presets" without asking.
    make(kProductBuild, { makeGroup("My Smart Presets", { makePreset("Old", 3) }) });
    import({ sceneFile() });
    EXPECT_TRUE(sceneProposed.isEmpty());
    EXPECT_EQ(groupNames().count("My Smart Presets"), 1);
    // The old content is gone rather than merged: Beach is there and Old is not.
    EXPECT_EQ(names(catalogue->findGroup("My Smart Presets")), QStringList("Beach"));
    // The file's group is also called Scenes, yet the existing group of that name must stay as it
    // was.
    EXPECT_EQ(names(catalogue->findGroup("Scenes")), QStringList("People"));
    EXPECT_EQ(results, QStringList(resultText({ "My Smart Presets" }, true)));

    // The other builds propose the first free "Name-n" and take the answer.
    make(kEngineBrand, { makeGroup("Scenes-2", {}) });
    results.clear();
    sceneName = "Chosen";
    import({ sceneFile() });
    // Scenes and Scenes-2 are both taken, so the next number, 3, is proposed.
    EXPECT_EQ(sceneProposed, QStringList("Scenes-3"));
    ASSERT_TRUE(catalogue->findGroup("Chosen"));
    // The group takes the chosen name but keeps its uuid from the file.
    EXPECT_EQ(catalogue->findGroup("Chosen")->uuid(), "7");
    EXPECT_EQ(results, QStringList(resultText({ "Chosen" }, true)));

    // Rejected: nothing further is read, no event, no result box.
    make(kEngineBrand);
    results.clear();
    // Makes the name handler return false, as if the dialog had been rejected.
    sceneName.clear();
    const QStringList before = groupNames();
    // The rejected group comes first, so the ordinary group behind it and the second file with a
    // loose preset both show whether the import really stopped.
    const QString two = file("two.preset", { makeGroup("Scenes", {}, "7"), makeGroup("Second", {}) });
    import({ two, file("loose.preset", {}, { makePreset("Loose", 4) }) });
    EXPECT_EQ(groupNames(), before);
    EXPECT_TRUE(results.isEmpty());
    EXPECT_TRUE(events.isEmpty());
}

TEST_F(PresetFilesTest, UnreadableFilesAreNamedInTheResultAndMakeNoGroup)
{
    // A complete document to cut in half: the truncated file starts correctly and then ends too
    // early, unlike the file with a foreign root element.
    QByteArray whole = PresetTest::document("lumvaneProfiles", [](QXmlStreamWriter& w) {
        w.writeStartElement("group");
        w.writeTextElement("readonly5", "false");
        w.writeEndElement();
    });
    const QStringList paths = {
        file("good.lumvane", { makeGroup("Zeta & <new>", {}), makeGroup("Alpha", {}) }),
        dir.filePath("missing.lumvane"),
        rawFile("truncated.lumvane", whole.left(whole.size() / 2)),
        rawFile("other.lumvane", "<profiles><profile><uid>1</uid></profile></profiles>"),
        rawFile("empty.xml", ""),
    };
    const QStringList before = groupNames();
    import(paths);
    // The two groups of the good file are the only additions. The failed files hold nothing that
    // could call for "Imported Presets".
    EXPECT_EQ(groupNames().size(), before.size() + 2);
    EXPECT_FALSE(catalogue->findGroup("Imported Presets"));
    ASSERT_EQ(results.size(), 1);
    // Groups are listed in file order, so Zeta stays before Alpha, with special characters escaped
    // for the rich text box. Failed files follow in the order they were chosen, by file name
    // without folder.
    EXPECT_EQ(results.at(0),
        resultText({ "Zeta &amp; &lt;new&gt;", "Alpha" }) + "<p>missing.lumvane could not be read</p>"
            + "<p>truncated.lumvane could not be read</p><p>other.lumvane could not be read</p>"
            + "<p>empty.xml could not be read</p>");
    // Of the five files one could be read, and that one alone counts as an import.
    EXPECT_EQ(events, QStringList("presets/import"));
    const QString productButton = "QPushButton:hover {background-color: #515153;} QPushButton{border-color: "
                                  "#E6932E; background-color: transparent; color:#E6932E;}";
    // The 0 is QMessageBox::NoIcon and the 1 is the number of buttons, whose style is that of the
    // product build.
    EXPECT_EQ(resultBox, "smallMessageBox|Import result|fixed dialog|0|1|" + productButton);

    // Only unreadable files: the box names them alone.
    results.clear();
    import({ dir.filePath("missing.lumvane") });
    EXPECT_EQ(results, QStringList("<p>missing.lumvane could not be read</p>"));
}

TEST_F(PresetFilesTest, ReadOnlyGroupKeptOnlyUnderTheNameItWasAddedWith)
{
    // The file names below are appended directly, so this path has to end with a separator.
    const QString folder = Environment::presetsLocation();
    // file() does not create folders, so those for the two source files are made first.
    QDir(dir.path()).mkpath("sub/dir");
    QDir(dir.path()).mkpath("other");
    auto* group = makeGroup("Locked In", { makePreset("Fixed", 30) });
    group->setReadOnly(true);
    // A clone is written because file() deletes what it is given, and the group itself is still
    // needed for the calls below.
    const QString source = file("sub/dir/source.lumvane", { group->clone() });

    // Added under its own name: the source is copied by its file name only.
    EXPECT_TRUE(PresetWidget::keepImportedReadOnlyGroup(group, source, false, {}));
    QFile copy(folder + "source.lumvane");
    ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
    QFile original(source);
    ASSERT_TRUE(original.open(QIODevice::ReadOnly));
    // The kept file is a byte-for-byte copy, not the group written out again.
    EXPECT_EQ(copy.readAll(), original.readAll());
    EXPECT_EQ(group->fileName(), copy.fileName());
    // A file of that name there is never replaced.
    const QString other = file("other/source.lumvane", {}, { makePreset("Else", 1) });
    // Same file name from another folder: the call has to report failure and leave the first copy
    // untouched.
    EXPECT_FALSE(PresetWidget::keepImportedReadOnlyGroup(group, other, false, {}));
    // The comparison above read the file to its end, so without going back to the start this would
    // read nothing and the check would pass for no reason.
    copy.seek(0);
    EXPECT_FALSE(copy.readAll().contains("Else"));

    // Added under a new name: that group alone, still marked read-only, in
    // a file no group uses; the next start shows it under the new name.
    group->setName("Renamed", "user");
    auto* user = makeGroup("User", {});
    // No file of that name exists on disk; the name is merely claimed by a group. That has to be
    // enough to move the new file on to "Renamed 2".
    user->setFileName(folder + "Renamed.lumvane");
    EXPECT_TRUE(PresetWidget::keepImportedReadOnlyGroup(group, source, true, { user }));
    EXPECT_EQ(group->fileName(), folder + "Renamed 2.lumvane");
    QFile renamed(group->fileName());
    ASSERT_TRUE(renamed.open(QIODevice::ReadOnly));
    EXPECT_TRUE(renamed.readAll().contains("<readonly5>true</readonly5>"));
    // Loads the folder as the next start would. It finds the copied source with the old name and
    // the new file with the new one, so both groups appear.
    PresetDirectoryLoader loader(folder);
    loader.load();
    QStringList loaded;
    for (PresetGroup* g : loader.groups())
        loaded << g->name(QString());
    // Sorted so that the check does not depend on the order in which the folder is read.
    loaded.sort();
    EXPECT_EQ(loaded, QStringList({ "Locked In", "Renamed" }));
    // The loaded groups, like the two made in this test, were not given to a catalogue, so they
    // are deleted here.
    qDeleteAll(loader.groups());
    delete user;
    delete group;
}

TEST_F(PresetFilesTest, ExportedGroupComesBackWithEqualPresets)
{
    select(panel->presetModel()->findGroup("Mine"));
    savePath = dir.filePath("mine");
    panel->exportPreset();
    QList<PresetPtr> exported;
    for (const PresetPtr& p : catalogue->findGroup("Mine")->presets()) {
        // The values are copied into separate presets, so the comparison does not depend on
        // objects of the group that is about to be removed.
        exported << PresetPtr::create();
        exported.last()->copyValues(p);
    }
    // With the group gone the import meets no name clash, so what comes back can only stem from
    // the file.
    catalogue->removeGroup(catalogue->findGroup("Mine"));
    ASSERT_FALSE(catalogue->findGroup("Mine"));

    import({ savePath + ext() });
    const PresetGroup* back = catalogue->findGroup("Mine");
    ASSERT_TRUE(back);
    // Comes first because the loop reads both lists by position.
    ASSERT_EQ(back->presets().size(), exported.size());
    for (int i = 0; i < exported.size(); ++i)
        EXPECT_EQ(xml(back->presets().at(i)), xml(exported.at(i))) << i;
    EXPECT_EQ(results, QStringList(resultText({ "Mine" })));
}

TEST_F(PresetFilesTest, ResultTextFollowsTheNumberOfNamesInTheTranslation)
{
    // Installing a translator does not pass on ownership, so the pointer keeps it alive here and
    // deletes it after it has been removed.
    const std::unique_ptr<QTranslator> english(Environment::loadTranslation(QLocale(QLocale::English)));
    ASSERT_TRUE(english);
    QCoreApplication::installTranslator(english.get());
    import({ file("one.lumvane", { makeGroup("First", {}) }) });
    import({ file("two.lumvane", { makeGroup("Second", {}), makeGroup("Third", {}) }) });
    // Removed before the checks so that later tests get the untranslated "group(s)" text that
    // resultText() expects.
    QCoreApplication::removeTranslator(english.get());
    // The number of names picks the form: one name gives "group", two give "groups".
    EXPECT_EQ(results,
        QStringList({ "<p>Your presets have been imported into the group:<ul><li>First</ul></p>",
            "<p>Your presets have been imported into the groups:<ul><li>Second<li>Third</ul></p>" }));
}
