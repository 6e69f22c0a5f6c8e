// The built-in presets over the real sky and foliage trees of the bin
// folder: every look a preset names is the one its panel's picker shows,
// and stays in the parameters after the next edit.

#include "ColorWidget.h"
#include "GraduatedFilterWidget.h"

#include <memory>

#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QPushButton>
#include <QSettings>

#include <gtest/gtest.h>

#include "BuiltInPresets.h"
#include "BuiltinLookIds.h"
#include "BuiltinToolPresetTable.h"
#include "Environment.h"
#include "FakeAIEngine.h"
#include "LookDirectoryLoader.h"
#include "LookGroup.h"
#include "PanelsTestHelpers.h"
#include "ParamHelpers.h"
#include "Preset.h"
#include "PresetFile.h"
#include "PresetGroup.h"
#include "QVXMParams.h"
#include "SliderWrapper.h"
#include "ToolPresetWidget.h"

namespace {

using PanelsTest::child;

// The pickers keep a look's identifier as a string under Qt::UserRole + 1, so the tests compare
// identifiers in text form throughout.
QString text(const VXM_GUID& guid) { return QString::fromStdString(stringFromGuid(guid)); }

// The three trees as the main window loads them.
struct Trees {
    // The loaders end with this constructor, while the groups taken from them live on in the three
    // lists and are deleted by the destructor.
    Trees()
    {
        const QString bin = QStringLiteral(LUMVANE_BIN_DIR);
        LookDirectoryLoader skyLoader(bin + QStringLiteral("/lut/sky"));
        skyLoader.load(QString());
        LookDirectoryLoader greenLoader(bin + QStringLiteral("/lut/foliage/green"));
        greenLoader.load(QStringLiteral("foliage/"));
        LookDirectoryLoader brownLoader(bin + QStringLiteral("/lut/foliage/brown"));
        brownLoader.load(QStringLiteral("foliage/"));
        sky = skyLoader.groups();
        green = greenLoader.groups();
        brown = brownLoader.groups();
    }
    // The trees are a member of the fixture and the panels are locals of the test bodies, so a
    // panel is gone before the looks its pickers were given are deleted.
    ~Trees()
    {
        qDeleteAll(sky);
        qDeleteAll(green);
        qDeleteAll(brown);
    }
    // One empty tree is enough to say no, since a picker without looks could not show what a
    // preset names.
    bool complete() const { return !sky.isEmpty() && !green.isEmpty() && !brown.isEmpty(); }
    QList<LookGroup*> sky, green, brown;
};

class BuiltinLookIdsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Environment::initApp(QStringLiteral("Orbeline"), QStringLiteral("Panels Test"), QStringLiteral("1"));
        Environment::setProductId("Lumvane Photo");
        QSettings().clear();
        // Presets stored in this folder by an earlier run could otherwise appear beside the
        // built-in ones or in their place.
        QDir(Environment::presetsLocation() + QStringLiteral("GraduatedFilter")).removeRecursively();
        // A fatal failure in SetUp keeps googletest from running the test body, so missing look
        // files are reported once here and not as many wrong picker rows.
        ASSERT_TRUE(trees.complete()) << "no built-in looks under " LUMVANE_BIN_DIR "/lut";
    }
    Trees trees;
};

// What a parameter layer says about looks. Green and brown foliage share one switch but have an
// identifier each, so either of them may be zero while foliage is on.
struct LookSlots {
    bool sky;
    bool foliage;
    QString skyGuid, greenGuid, brownGuid;
};

LookSlots slotsOf(const VXMParams& p)
{
    return { p.bBuiltinInLutSky, p.bBuiltinInLutFoliage, text(p.guidBuiltinInlutSky),
        text(p.guidBuiltinInlutFoliageGreen), text(p.guidBuiltinInlutFoliageBrown) };
}

// For every preset that switches on a look, the panel reads its parameters, has to show the named
// rows, and has to write the same identifiers after an unrelated edit. A look missing from the
// trees would leave the picker on another row, and the edit would then replace the preset's look.
TEST_F(BuiltinLookIdsTest, ScenePresetsShowTheirLooksAndKeepThemAfterAnEdit)
{
    ColorWidget panel;
    panel.setBuiltinLooksSky(trees.sky);
    panel.setBuiltinLooksFoliage(trees.green, trees.brown);
    auto* skyCombo = child<QComboBox>(&panel, "comboBoxSky");
    auto* greenCombo = child<QComboBox>(&panel, "comboBoxFoliage");
    auto* brownCombo = child<QComboBox>(&panel, "comboBoxFoliageBrown");
    auto* strength = child<SliderWrapper>(&panel, "skyEnhancementSlider");

    // The scene groups are read only while a scene engine is installed.
    FakeAIEngine scenes;
    Environment::setAiEngine(&scenes);
    int withLooks = 0;
    for (const QString& path : BuiltInPresets::files()) {
        const QList<PresetGroup*> groups = PresetFile::fromFile(path, true, false).groups();
        for (PresetGroup* group : groups)
            for (const QSharedPointer<Preset>& preset : group->presets()) {
                const VXMParams& p = preset->paramsStack()->params[0];
                // Presets with both switches off name no look that could be compared; they are not
                // counted either.
                if (!p.bBuiltinInLutSky && !p.bBuiltinInLutFoliage)
                    continue;
                SCOPED_TRACE((path + QLatin1Char(' ') + preset->name(QStringLiteral("en"))).toStdString());
                ++withLooks;
                const LookSlots named = slotsOf(p);
                // Something else shown first, so that a look not found shows.
                for (QComboBox* combo : { skyCombo, greenCombo, brownCombo })
                    combo->setCurrentIndex(combo->count() - 1);
                QVXMParams shown(4);
                shown.params[0] = p;
                panel.readParams(&shown);
                // Identifiers are compared only where the switch is on, as the panel need not show
                // a look that is switched off.
                if (named.sky)
                    EXPECT_EQ(skyCombo->currentData(Qt::UserRole + 1).toString(), named.skyGuid);
                if (named.foliage) {
                    EXPECT_EQ(greenCombo->currentData(Qt::UserRole + 1).toString(), named.greenGuid);
                    EXPECT_EQ(brownCombo->currentData(Qt::UserRole + 1).toString(), named.brownGuid);
                }
                // A slider announces nothing when it is set to the value it already has. Switching
                // between 50 and 51 makes this a real change for each preset.
                strength->setValue(strength->value() == 50 ? 51 : 50);
                // Starts from the preset's own values again, so an identifier that differs after
                // the fill can only have been changed by the panel.
                QVXMParams edited(4);
                edited.params[0] = p;
                panel.fillParams(&edited);
                const LookSlots kept = slotsOf(edited.params[0]);
                if (named.sky)
                    EXPECT_EQ(kept.skyGuid, named.skyGuid);
                if (named.foliage) {
                    EXPECT_EQ(kept.greenGuid, named.greenGuid);
                    EXPECT_EQ(kept.brownGuid, named.brownGuid);
                }
            }
        // The group list belongs to this test; p and preset point into the groups, so they go only
        // after the last comparison.
        qDeleteAll(groups);
    }
    // The engine is a local object, so its pointer must be withdrawn before the test returns. The
    // loop above uses EXPECT only; a failing ASSERT would return early and skip this line.
    Environment::setAiEngine(nullptr);
    // Without a lower bound the test would also pass if no preset had been found or none named a
    // look.
    EXPECT_GT(withLooks, 10);
}

// Same check for the gradient tool, except that the preset is activated through the panel's own
// preset list. The table entry is first applied to a separate stack to learn which looks it names.
TEST_F(BuiltinLookIdsTest, GradientPresetsShowTheirLooksAndKeepThemAfterAnEdit)
{
    GraduatedFilterWidget panel;
    panel.setBuiltinLooksSky(trees.sky);
    panel.setBuiltinLooksFoliage(trees.green, trees.brown);
    auto* skyCombo = child<QComboBox>(&panel, "skyEnhancementComboBox");
    auto* greenCombo = child<QComboBox>(&panel, "foliageEnhancement1ComboBox");
    auto* brownCombo = child<QComboBox>(&panel, "foliageEnhancement2ComboBox");
    auto* exposure = child<SliderWrapper>(&panel, "exposureSlider");
    auto* presets = child<ToolPresetWidget>(&panel, "toolPresetWidget");

    int withLooks = 0;
    for (const BuiltinToolPreset& preset : builtinToolPresets()) {
        if (preset.tool != Tool::GraduatedFilter)
            continue;
        QVXMParams table(4);
        preset.apply(&table);
        // The table entries write their gradient values into layer 1, which is why the looks are
        // read from there and not from layer 0.
        const VXMParams& t = table.params[1];
        if (!t.bBuiltinInLutSky && !t.bBuiltinInLutFoliage)
            continue;
        // Takes the shown name out of the file path: the part after the last slash, then after its
        // first underscore, then up to the first dot. A path such as "Tool/03_Blue Sky.xml" would
        // give "Blue Sky"; a dot inside the name would cut it short.
        const QString name = preset.relativePath.section(QLatin1Char('/'), -1).section(QLatin1Char('_'), 1)
                                 .section(QLatin1Char('.'), 0, 0);
        SCOPED_TRACE(name.toStdString());
        ++withLooks;
        const LookSlots named = slotsOf(t);
        // Every preset starts from a fresh stack with gradient filters enabled, so that nothing of
        // the preset before it is left in the panel.
        QVXMParams start(4);
        start.setGradFiltersEnabled(true);
        panel.readParams(&start);
        for (QComboBox* combo : { skyCombo, greenCombo, brownCombo })
            combo->setCurrentIndex(combo->count() - 1);
        const int index = presets->comboBox()->findText(name);
        // A name that is not in the list gives -1, which must not go on to activatePreset.
        ASSERT_GE(index, 0);
        presets->activatePreset(index);
        if (named.sky)
            EXPECT_EQ(skyCombo->currentData(Qt::UserRole + 1).toString(), named.skyGuid);
        if (named.foliage) {
            // A zero identifier means that the preset names no look for this picker, so the row
            // shown there is left open.
            if (named.greenGuid != text(zeroGuid()))
                EXPECT_EQ(greenCombo->currentData(Qt::UserRole + 1).toString(), named.greenGuid);
            if (named.brownGuid != text(zeroGuid()))
                EXPECT_EQ(brownCombo->currentData(Qt::UserRole + 1).toString(), named.brownGuid);
        }
        exposure->setValue(exposure->value() + 3);
        // Lets work that the edit has queued run before the panel is asked for its parameters.
        QCoreApplication::processEvents();
        QVXMParams edited(4);
        panel.fillParams(&edited);
        bool found = false;
        // The panel may write the gradient into another layer than the table did, so both
        // candidates are searched for one whose two switches match the preset's.
        for (int layer = 1; layer <= 2; ++layer) {
            const LookSlots kept = slotsOf(edited.params[layer]);
            if (kept.sky != named.sky || kept.foliage != named.foliage)
                continue;
            found = true;
            if (named.sky)
                EXPECT_EQ(kept.skyGuid, named.skyGuid);
            if (named.foliage) {
                if (named.greenGuid != text(zeroGuid()))
                    EXPECT_EQ(kept.greenGuid, named.greenGuid);
                if (named.brownGuid != text(zeroGuid()))
                    EXPECT_EQ(kept.brownGuid, named.brownGuid);
            }
        }
        // If neither layer matched, the loop would have compared nothing; this turns that case
        // into a failure.
        EXPECT_TRUE(found);
    }
    EXPECT_GE(withLooks, 3);
}

// Files written before named a look with a fixed identifier by the digest
// of its path: the picker shows that look and the next edit writes the
// look's own identifier.
TEST_F(BuiltinLookIdsTest, PathDigestsOfStoredFilesShowTheSameLook)
{
    ColorWidget panel;
    panel.setBuiltinLooksSky(trees.sky);
    panel.setBuiltinLooksFoliage(trees.green, trees.brown);
    auto* skyCombo = child<QComboBox>(&panel, "comboBoxSky");
    auto* greenCombo = child<QComboBox>(&panel, "comboBoxFoliage");
    int checked = 0;
    for (const BuiltinLookId& look : kBuiltinLookIds) {
        const bool sky = QByteArray(look.path).startsWith("sky/");
        // Entries under other paths are passed over, the brown foliage among them, as only the sky
        // and green pickers are looked at here.
        if (!QByteArray(look.path).startsWith("sky/") && !QByteArray(look.path).startsWith("foliage/green/"))
            continue;
        SCOPED_TRACE(look.path);
        // Recomputes the digest from the path, so an entry whose two columns do not belong
        // together fails here and not as a puzzling picker row.
        EXPECT_EQ(LookDirectoryLoader::calculateGuid(QLatin1String(look.path)), QLatin1String(look.pathDigest));
        QComboBox* combo = sky ? skyCombo : greenCombo;
        // Goes back to the first row, so that the look shown for the previous entry is not still
        // standing when this one is read.
        combo->setCurrentIndex(0);
        QVXMParams stored(4);
        VXMParams& p = stored.params[0];
        (sky ? p.bBuiltinInLutSky : p.bBuiltinInLutFoliage) = true;
        (sky ? p.guidBuiltinInlutSky : p.guidBuiltinInlutFoliageGreen) = guidFromString(look.pathDigest);
        panel.readParams(&stored);
        EXPECT_EQ(combo->currentData(Qt::UserRole + 1).toString(), QLatin1String(look.id));
        // A fresh stack without the digest: the identifier found in it afterwards was written by
        // the panel.
        QVXMParams edited(4);
        panel.fillParams(&edited);
        EXPECT_EQ(text(sky ? edited.params[0].guidBuiltinInlutSky : edited.params[0].guidBuiltinInlutFoliageGreen),
            QLatin1String(look.id));
        ++checked;
    }
    // The number of table entries under the two paths. It has to be raised when a sky or green
    // look is added to the table, and it catches a loop that skipped too much.
    EXPECT_EQ(checked, 11);
}

} // namespace
