// The save-preset dialog: the offered groups, validation, scene groups,
// the exposure row per build and the Return rules.
#include "NewPresetDialog.h"

#include "Preset.h"
#include "PresetGroup.h"
#include "PresetManager.h"
#include "PresetTestSupport.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStandardItemModel>
#include <QTest>

#include <memory>

namespace {

using PresetPtr = QSharedPointer<Preset>;

// The uid matters to the scene tests: with sub-category 0 the dialog resolves "People" to the
// preset with uid 1, and with sub-category 2 to the one with uid 2001.
PresetPtr makePreset(const QString& name, int uid)
{
    auto preset = PresetPtr::create();
    preset->setName(name, QStringLiteral("en"));
    preset->setUid(uid);
    return preset;
}

// Section headings carry this prefix in their item text, so the expected rows must include the
// arrow and the blank after it.
const QString kArrow = QString(QChar(0x21E8)) + " ";

class NewPresetDialogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Set before every test because ExposureRowPerBuild leaves the product build selected when
        // it ends.
        PresetTest::useProduct(PresetTest::kEngineBrand);
        scenes = new PresetGroup(QStringLiteral("Scenes"));
        scenes->appendPreset(makePreset("People", 1));
        // A variant of "People", not a scene of its own: the name list is expected to leave it out
        // as a row and to hand it out through the "People" row.
        scenes->appendPreset(makePreset("People at night", 2001));
        scenes->appendPreset(makePreset("Landscape", 2));
        scenes->setCategoryGroup(true);
        // Both a scene group and read-only, so OfferedGroups can check that being a scene group
        // does not get a locked group into the list.
        auto* lockedScenes = new PresetGroup(QStringLiteral("Locked scenes"));
        lockedScenes->setCategoryGroup(true);
        lockedScenes->setReadOnly(true);
        mine = new PresetGroup(QStringLiteral("Mine"));
        mine->appendPreset(makePreset("Warm", 10));
        PresetPtr locked = makePreset("Locked", 11);
        // A locked preset inside a writable group shows that Save looks at the preset as well as
        // at its group.
        locked->setReadOnly(true);
        mine->appendPreset(locked);
        auto* core = new PresetGroup(QStringLiteral("Core"));
        core->setReadOnly(true);
        core->appendPreset(makePreset("Natural", 20));
        auto* fixed = new PresetGroup(QStringLiteral("Fixed"));
        fixed->setAppendable(false);
        fixed->appendPreset(makePreset("Existing", 30));
        // The order here differs from the order in the dialog: Mine is appended before Scenes, yet
        // the dialog lists Scenes first, under its own heading.
        for (PresetGroup* g : { mine, core, scenes, lockedScenes, fixed })
            catalogue.appendGroup(g);
        // The catalogue sets these from the group's uuid when it takes it.
        scenes->setCategoryGroup(true);
        lockedScenes->setCategoryGroup(true);
        fixed->setAppendable(false);
    }

    static QStringList rows(QComboBox* combo)
    {
        QStringList texts;
        for (int i = 0; i < combo->count(); ++i)
            texts << combo->itemText(i);
        return texts;
    }
    static QComboBox* groups(NewPresetDialog& d) { return d.findChild<QComboBox*>("newGroupComboBox"); }
    static QComboBox* names(NewPresetDialog& d) { return d.findChild<QComboBox*>("nameComboBox"); }
    static QPushButton* save(NewPresetDialog& d) { return d.findChild<QPushButton*>("okButton"); }
    // The group goes in before the name because the name box depends on the group: a switch of
    // group can replace its rows and change whether it can be edited.
    static void type(NewPresetDialog& d, const QString& group, const QString& name)
    {
        groups(d)->setEditText(group);
        names(d)->setEditText(name);
    }

    PresetManager catalogue;
    // Plain pointers to groups the catalogue has taken. The tests use them to choose a group or
    // compare with one and do not delete them.
    PresetGroup* scenes = nullptr;
    PresetGroup* mine = nullptr;
};

} // namespace

TEST_F(NewPresetDialogTest, OfferedGroups)
{
    NewPresetDialog dialog(&catalogue, false, PresetPtr());
    QComboBox* combo = groups(dialog);
    // Core and Locked scenes are missing because they are read-only. Fixed stays although nothing
    // can be appended to it, since its existing presets can still be saved over.
    EXPECT_EQ(rows(combo), QStringList({ kArrow + "AI Preset Groups", "Scenes", kArrow + "Preset Folders", "Mine", "Fixed" }));
    auto* model = qobject_cast<QStandardItemModel*>(combo->model());
    for (int heading : { 0, 2 }) {
        // A heading stays enabled, so it is not drawn greyed out, but it cannot be selected and
        // carries no group pointer. Rows 0 and 2 are the headings, which puts Mine at row 3.
        EXPECT_FALSE(model->item(heading)->flags() & Qt::ItemIsSelectable);
        EXPECT_TRUE(model->item(heading)->isEnabled());
        EXPECT_FALSE(combo->itemData(heading).isValid());
    }
    EXPECT_EQ(combo->itemData(3).value<PresetGroup*>(), mine);
    // No group is preselected, so the user has to choose or type one before Save can become
    // enabled.
    EXPECT_TRUE(combo->currentText().isEmpty());
    // The dialog is not shown in this test, so isVisible() would be false for every child.
    // isHidden() tells whether the button itself was hidden, here because the second constructor
    // argument is false.
    EXPECT_TRUE(dialog.findChild<QPushButton*>("exportToAPIButton")->isHidden());

    // A group added to the catalogue is offered at once.
    catalogue.appendGroup(new PresetGroup(QStringLiteral("Added")));
    EXPECT_TRUE(rows(combo).contains("Added"));

    // Nothing writable: "My Presets", and saving there is allowed.
    PresetManager readOnly;
    auto* core = new PresetGroup(QStringLiteral("Core"));
    core->setReadOnly(true);
    readOnly.appendGroup(core);
    NewPresetDialog empty(&readOnly, true, PresetPtr());
    // Both headings appear even with no writable group below them, which puts the fallback "My
    // Presets" at index 2.
    EXPECT_EQ(rows(groups(empty)), QStringList({ kArrow + "AI Preset Groups", kArrow + "Preset Folders", "My Presets" }));
    EXPECT_FALSE(empty.findChild<QPushButton*>("exportToAPIButton")->isHidden());
    groups(empty)->setCurrentIndex(2);
    names(empty)->setEditText("New");
    EXPECT_TRUE(save(empty)->isEnabled());
    EXPECT_EQ(empty.presetGroup(), QStringLiteral("My Presets"));
}

TEST_F(NewPresetDialogTest, Validation)
{
    // The group comes back with outer blanks removed and inner runs reduced to one, so "  Brand
    // new " gives "Brand new". The preset name comes back exactly as typed, which is why three
    // blanks count as a name.
    const struct {
        const char* name;
        QString group, preset;
        bool enabled;
        QString groupOut;
    } cases[] = {
        { "new preset in a writable group", "Mine", "New", true, "Mine" },
        { "read-only group typed", "Core", "New", false, "Core" },
        { "read-only preset typed", "Mine", "Locked", false, "Mine" },
        { "writable preset typed", "Mine", "Warm", true, "Mine" },
        { "group not appendable, new name", "Fixed", "New", false, "Fixed" },
        { "group not appendable, existing preset", "Fixed", "Existing", true, "Fixed" },
        { "new group", "  Brand   new ", "x", true, "Brand new" },
        { "no group", "", "x", false, "" },
        { "no name", "Mine", "", false, "Mine" },
        { "a name of blanks counts", "Mine", "   ", true, "Mine" },
    };
    // One dialog serves all cases, so each case also checks that Save is worked out anew: it has
    // to switch back on after a case that disabled it.
    NewPresetDialog dialog(&catalogue, false, PresetPtr());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        type(dialog, c.group, c.preset);
        EXPECT_EQ(save(dialog)->isEnabled(), c.enabled);
        EXPECT_EQ(dialog.presetGroup(), c.groupOut);
        EXPECT_EQ(dialog.presetName(), c.preset);
    }
    // Outer white space, line breaks included, is dropped from the description.
    dialog.setPresetDescription("  Soft light \n");
    EXPECT_EQ(dialog.presetDescription(), QStringLiteral("Soft light"));
}

TEST_F(NewPresetDialogTest, SceneGroupsOfferTheVariantOfTheSourceSubCategory)
{
    const struct {
        int subCategory;
        QString expected;
    } cases[] = { { 0, "People" }, { 2, "People at night" } };
    for (const auto& c : cases) {
        PresetPtr source = makePreset("Source", 50);
        source->setSubCategory(c.subCategory);
        // The dialog is built anew for each case because the source preset, whose sub-category
        // picks the variant, is given to the constructor.
        NewPresetDialog dialog(&catalogue, false, source);
        dialog.setPresetGroup(mine);
        // Typed while an ordinary group is chosen, so the dialog has a name to remember that the
        // scene group cannot match.
        dialog.setPresetName("Unknown");
        dialog.setPresetGroup(scenes);
        QComboBox* list = names(dialog);
        EXPECT_FALSE(list->isEditable());
        // The group holds three presets but offers two rows, since the night variant is folded
        // into "People".
        EXPECT_EQ(rows(list), QStringList({ "People", "Landscape" }));
        EXPECT_EQ(list->currentIndex(), -1) << "the remembered name is no scene";
        EXPECT_TRUE(dialog.presetName().isEmpty());
        EXPECT_FALSE(save(dialog)->isEnabled());
        EXPECT_EQ(dialog.findChild<QLabel*>("label")->text(), QStringLiteral("Choose preset to save over:"));
        // Row 0 reads "People" in both cases. presetName() turns it into the stored variant, so
        // sub-category 2 gives "People at night".
        list->setCurrentIndex(0);
        EXPECT_EQ(dialog.presetName(), c.expected) << c.subCategory;
        EXPECT_TRUE(save(dialog)->isEnabled());
    }

    // A remembered name the scene group has survives the switch.
    NewPresetDialog dialog(&catalogue, false, PresetPtr());
    dialog.setPresetGroup(mine);
    // Mine has no preset of this name, so it is merely remembered text until the switch to Scenes
    // finds a row for it.
    dialog.setPresetName("Landscape");
    dialog.setPresetGroup(scenes);
    EXPECT_EQ(names(dialog)->currentText(), QStringLiteral("Landscape"));
    dialog.setPresetGroup(mine);
    EXPECT_TRUE(names(dialog)->isEditable());
}

TEST_F(NewPresetDialogTest, ExposureRowPerBuild)
{
    PresetPtr carrying = makePreset("Carrying", 60);
    // A source that already carries an exposure setting decides the result itself: the row is
    // hidden and the level 1 set here is returned in both builds.
    carrying->params(0)->ASSOn = true;
    carrying->params(0)->aggressive = 1;
    // A null button means that nothing is clicked, and -1 is the answer when no level applies.
    // With the row shown, low, medium and high give 0, 1 and 2.
    const struct {
        const char* product;
        PresetPtr source;
        bool shown;
        const char* button; // checked before reading
        int expected;
    } cases[] = {
        { PresetTest::kEngineBrand, PresetPtr(), false, nullptr, -1 },
        { PresetTest::kEngineBrand, carrying, false, nullptr, 1 },
        { PresetTest::kProductBuild, PresetPtr(), true, "manualButton", -1 },
        { PresetTest::kProductBuild, PresetPtr(), true, "lowButton", 0 },
        { PresetTest::kProductBuild, PresetPtr(), true, "medButton", 1 },
        { PresetTest::kProductBuild, PresetPtr(), true, "highButton", 2 },
        { PresetTest::kProductBuild, carrying, false, nullptr, 1 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.product) + " " + (c.button ? c.button : "-"));
        // The product has to be switched before the dialog is constructed, so that the dialog is
        // built for it from the start.
        PresetTest::useProduct(c.product);
        NewPresetDialog dialog(&catalogue, false, c.source);
        EXPECT_EQ(!dialog.findChild<QWidget*>("exposureOptionGroup")->isHidden(), c.shown);
        EXPECT_EQ(!dialog.findChild<QWidget*>("exposureLlabel")->isHidden(), c.shown);
        // Manual is checked from the beginning, so a user who ignores the row gets -1.
        if (c.shown)
            EXPECT_TRUE(dialog.findChild<QRadioButton*>("manualButton")->isChecked());
        if (c.button)
            dialog.findChild<QRadioButton*>(c.button)->setChecked(true);
        EXPECT_EQ(dialog.selectedExposureAgressiveness(), c.expected);
        EXPECT_EQ(dialog.styleSheet().isEmpty(), std::string(c.product) != PresetTest::kProductBuild);
    }
}

TEST_F(NewPresetDialogTest, ReturnRules)
{
    NewPresetDialog dialog(&catalogue, false, PresetPtr());
    dialog.show();
    // A widget has keyboard focus only inside the active window, and the hasFocus() assertion
    // below relies on that.
    QApplication::setActiveWindow(&dialog);
    type(dialog, "Mine", "New");
    ASSERT_TRUE(save(dialog)->isEnabled());

    // Presses never trigger the default button.
    QTest::keyPress(&dialog, Qt::Key_Return);
    // Keypad Enter is sent as press and release to the dialog itself. Even with Save enabled,
    // neither closes it, and the result stays 0.
    QTest::keyPress(&dialog, Qt::Key_Enter, Qt::KeypadModifier);
    QTest::keyRelease(&dialog, Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), 0);

    // Return released in the description editor: a line break, no save.
    auto* description = dialog.findChild<QPlainTextEdit*>("descriptionPlainTextEdit");
    description->setFocus();
    ASSERT_TRUE(description->hasFocus());
    QTest::keyRelease(description, Qt::Key_Return);
    EXPECT_TRUE(dialog.isVisible());

    // Save disabled: nothing.
    groups(dialog)->setFocus();
    // Core is read-only, so Save is disabled and the same key that saves at the end of this test
    // must do nothing here.
    type(dialog, "Core", "New");
    QTest::keyRelease(groups(dialog), Qt::Key_Return);
    EXPECT_TRUE(dialog.isVisible());

    type(dialog, "Mine", "New");
    // The release alone is sent, with no press before it, which shows that saving hangs on the
    // release of Return outside the description editor.
    QTest::keyRelease(groups(dialog), Qt::Key_Return);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
}
