// The dialog asked when a dropped preset's name is taken in the target
// group; shown without a modal loop.
#include "PresetNameCollisionDialog.h"

#include "Environment.h"
#include "Preset.h"
#include "PresetGroup.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace {

using PresetPtr = QSharedPointer<Preset>;

PresetPtr makePreset(const QString& name)
{
    auto preset = PresetPtr::create();
    preset->setName(name, QStringLiteral("en"));
    return preset;
}

// Every test starts with a fresh group holding these four names. A test's dialogs take the group's
// address but are locals of the test body, so they are gone before the group is destroyed.
class CollisionDialog : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (const char* name : { "Sunset", "Sunset 1", "Sunset 2", "Sunset 1 1" })
            group.appendPreset(makePreset(name));
    }

    // findChild matches the object name and returns null when nothing fits, so these strings must
    // stay equal to the names set in the dialog.
    QLineEdit* lineEdit(QDialog& dialog) { return dialog.findChild<QLineEdit*>("newNameLineEdit"); }
    QPushButton* button(QDialog& dialog, const char* name) { return dialog.findChild<QPushButton*>(name); }

    PresetGroup group { QStringLiteral("Mine") };
};

} // namespace

TEST_F(CollisionDialog, ProposesAFreeNumberedName)
{
    PresetNameCollisionDialog dialog(makePreset("Sunset"), &group, nullptr);
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Duplicated preset"));
    // "Sunset 1" and "Sunset 2" are taken, so 3 is the first free number.
    EXPECT_EQ(dialog.uniqueName(), QStringLiteral("Sunset 3"));
    EXPECT_EQ(dialog.newName(), QStringLiteral("Sunset 3"));
    EXPECT_TRUE(button(dialog, "saveAsButton")->isEnabled());
    EXPECT_TRUE(button(dialog, "saveAsButton")->isDefault());

    // The number is added to the whole name instead of raising the one already there: "Sunset 1 1"
    // is taken, which gives "Sunset 1 2" and not "Sunset 3".
    PresetNameCollisionDialog numbered(makePreset("Sunset 1"), &group, nullptr);
    EXPECT_EQ(numbered.uniqueName(), QStringLiteral("Sunset 1 2"));

    // QString::arg would read %1 and %2 as place markers, so such a name must come through
    // literally. No preset here has it, so numbering starts at 1.
    PresetNameCollisionDialog percent(makePreset("50%1 %2"), &group, nullptr);
    EXPECT_EQ(percent.uniqueName(), QStringLiteral("50%1 %2 1"));
}

TEST_F(CollisionDialog, ChangeNameOnlyForAFreeName)
{
    PresetNameCollisionDialog dialog(makePreset("Sunset"), &group, nullptr);
    QPushButton* saveAs = button(dialog, "saveAsButton");
    // Names are compared with case, so "sunset" is free beside "Sunset".
    const struct {
        const char* text;
        bool enabled;
    } cases[] = {
        { "Sunset", false },
        { "Sunset 2", false },
        { "sunset", true },
        { "", false },
        { "Sunset 3", true },
    };
    for (const auto& c : cases) {
        lineEdit(dialog)->setText(c.text);
        EXPECT_EQ(saveAs->isEnabled(), c.enabled) << c.text;
        // *c.text is zero for the empty string, which is therefore refused by the button without
        // counting as a duplicate.
        EXPECT_EQ(dialog.isDuplicate(c.text), !c.enabled && *c.text);
    }
    EXPECT_TRUE(button(dialog, "skipButton")->isEnabled());
    EXPECT_TRUE(button(dialog, "overwriteButton")->isEnabled());
}

TEST_F(CollisionDialog, Answers)
{
    const struct {
        const char* button; // null: Escape
        int result;
    } cases[] = {
        { "skipButton", 0 },
        { "overwriteButton", 1 },
        { "saveAsButton", 2 },
        { nullptr, 0 },
    };
    for (const auto& c : cases) {
        PresetNameCollisionDialog dialog(makePreset("Sunset"), &group, nullptr);
        dialog.setResult(-1);
        // open() returns at once, so the test itself can send the click or key; exec() would block
        // here.
        dialog.open();
        if (c.button)
            button(dialog, c.button)->click();
        else
            QTest::keyClick(&dialog, Qt::Key_Escape);
        EXPECT_FALSE(dialog.isVisible());
        EXPECT_EQ(dialog.result(), c.result) << (c.button ? c.button : "Escape");
    }

    // The typed text is handed over as it is.
    PresetNameCollisionDialog dialog(makePreset("Sunset"), &group, nullptr);
    lineEdit(dialog)->setText(QStringLiteral("  Dusk "));
    EXPECT_EQ(dialog.newName(), QStringLiteral("  Dusk "));
}

// The product build styles the dialog from its built-in sheet.
TEST_F(CollisionDialog, CarriesTheDialogStyleSheet)
{
    PresetNameCollisionDialog dialog(makePreset("Sunset"), &group, nullptr);
    EXPECT_EQ(dialog.styleSheet(), Environment::dialogStyleSheet());
    // The sheet must be filled exactly when isLumvane() holds, so the check works in either kind
    // of build.
    EXPECT_EQ(!dialog.styleSheet().isEmpty(), Environment::isLumvane());
}
