// The small naming dialogs: the group-name collision, the new scene group
// and the tool-preset name, driven through their widgets.
#include "GroupNameCollisionDialog.h"
#include "NewSceneGroupDialog.h"
#include "SaveToolPresetDialog.h"

#include "Environment.h"
#include "Preset.h"
#include "PresetGroup.h"
#include "PresetManager.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace {

// Restores the product id a test switched.
class ScopedProduct {
public:
    // The old id is copied into m_saved before the switch, so it does not depend on the buffer
    // behind productId(). A null m_saved records that there was no id.
    explicit ScopedProduct(const char* id)
        : m_saved(Environment::productId() ? QByteArray(Environment::productId()) : QByteArray())
    {
        Environment::setProductId(id);
    }
    // With no earlier id, an empty string is set, as constData() of a null array could not tell
    // the two cases apart.
    ~ScopedProduct() { Environment::setProductId(m_saved.isNull() ? "" : m_saved.constData()); }

private:
    QByteArray m_saved;
};

// Each group holds one preset called "Sunset", so a preset name is at hand that must not count as
// a group name. The caller gets a raw pointer and either appends it to a manager or wraps it in a
// unique_ptr.
PresetGroup* makeGroup(const QString& name, bool readOnly = false)
{
    auto* group = new PresetGroup(name);
    group->setReadOnly(readOnly);
    auto preset = QSharedPointer<Preset>::create();
    preset->setName(QStringLiteral("Sunset"), QStringLiteral("en"));
    group->appendPreset(preset);
    return group;
}

// Reports a missing widget by its name and then returns null; ASSERT is not possible in a function
// with a result.
template <class T>
T* child(QWidget& parent, const char* name)
{
    T* found = parent.findChild<T*>(name);
    EXPECT_TRUE(found) << name;
    return found;
}

class NamingDialogs : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The numbers leave a gap at 2, so a search for a free name has to find it and not simply
        // go on after the highest number.
        for (const char* name : { "Travel", "Travel 1", "Travel 3", "Portraits" })
            manager.appendGroup(makeGroup(name));
        manager.appendGroup(makeGroup(QStringLiteral("Locked"), true));
    }

    PresetManager manager;
};

} // namespace

TEST_F(NamingDialogs, GroupCollisionProposesAFreeGroupName)
{
    // Preset names in the groups play no part: "Sunset 1" is free as a group.
    std::unique_ptr<PresetGroup> travel(makeGroup(QStringLiteral("Travel")));
    GroupNameCollisionDialog dialog(travel.get(), manager.group("Travel"), &manager, nullptr);
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Duplicated preset"));
    // "Travel" and "Travel 1" are taken and "Travel 2" is free, so the search stops there, before
    // "Travel 3". The proposal is also what the name field starts with.
    EXPECT_EQ(dialog.uniqueName(), QStringLiteral("Travel 2"));
    EXPECT_EQ(dialog.newName(), QStringLiteral("Travel 2"));

    std::unique_ptr<PresetGroup> sunset(makeGroup(QStringLiteral("Sunset")));
    GroupNameCollisionDialog other(sunset.get(), nullptr, &manager, nullptr);
    // No group is called "Sunset" here, yet the proposal still carries a number, and the presets
    // of that name do not push it on to 2.
    EXPECT_EQ(other.uniqueName(), QStringLiteral("Sunset 1"));

    // Names are compared with regard to case, so "travel" is free beside "Travel". Blanks are not
    // trimmed: two spaces count as a name, while an empty text does not.
    const struct {
        const char* text;
        bool changeName;
    } cases[] = {
        { "Travel", false },
        { "Travel 3", false },
        { "Locked", false },
        { "", false }, // an empty name would leave the group without one
        { "travel", true },
        { "Travel 2", true },
        { "  ", true },
    };
    auto* saveAs = child<QPushButton>(dialog, "saveAsButton");
    for (const auto& c : cases) {
        child<QLineEdit>(dialog, "newNameLineEdit")->setText(c.text);
        EXPECT_EQ(saveAs->isEnabled(), c.changeName) << '"' << c.text << '"';
    }
    // Combining and skipping do not depend on the typed name, which at this point is two spaces.
    EXPECT_TRUE(child<QPushButton>(dialog, "combineButton")->isEnabled());
    EXPECT_TRUE(child<QPushButton>(dialog, "skipButton")->isEnabled());
}

TEST_F(NamingDialogs, GroupCollisionAnswers)
{
    std::unique_ptr<PresetGroup> incoming(makeGroup(QStringLiteral("Locked")));
    {
        GroupNameCollisionDialog locked(incoming.get(), manager.group("Locked"), &manager, nullptr);
        // What counts is the existing group, which is read-only and cannot take in presets; the
        // incoming one of the same name is writable.
        EXPECT_FALSE(child<QPushButton>(locked, "combineButton")->isEnabled());
    }
    // The results are the dialog's own codes: 0 skip, 1 combine, 2 save under the new name. Escape
    // rejects the dialog, and QDialog's code for that is 0, the same as skip.
    const struct {
        const char* button; // null: Escape
        int result;
    } cases[] = {
        { "skipButton", 0 },
        { "combineButton", 1 },
        { "saveAsButton", 2 },
        { nullptr, 0 },
    };
    for (const auto& c : cases) {
        GroupNameCollisionDialog dialog(incoming.get(), manager.group("Portraits"), &manager, nullptr);
        dialog.setResult(-1);
        // open() returns at once, unlike exec(), so the test can go on to press the buttons.
        dialog.open();
        if (c.button)
            child<QPushButton>(dialog, c.button)->click();
        else
            QTest::keyClick(&dialog, Qt::Key_Escape);
        EXPECT_FALSE(dialog.isVisible());
        EXPECT_EQ(dialog.result(), c.result) << (c.button ? c.button : "Escape");
    }
    GroupNameCollisionDialog dialog(incoming.get(), manager.group("Portraits"), &manager, nullptr);
    dialog.open();
    // Closing the window counts as skipping, like Escape.
    dialog.close();
    EXPECT_EQ(dialog.result(), 0);
}

TEST_F(NamingDialogs, SceneGroupNameMustBeNewAndNotEmpty)
{
    NewSceneGroupDialog dialog(nullptr);
    // The manager supplies the group names that a new name is checked against.
    dialog.setPresetManager(&manager);
    auto* save = child<QPushButton>(dialog, "okButton");
    EXPECT_FALSE(save->isEnabled());
    // Being the default button, it is also pressed by Return in the name field, which the end of
    // this test relies on.
    EXPECT_TRUE(save->isDefault());
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("New AI Preset Group"));

    const struct {
        const char* name;
        bool enabled;
    } cases[] = {
        { "", false },
        { "Travel", false },
        { "Locked", false },
        { "travel", true },
        { "   ", true },
        { "Evenings", true },
    };
    for (const auto& c : cases) {
        dialog.setGroupName(c.name);
        EXPECT_EQ(save->isEnabled(), c.enabled) << '"' << c.name << '"';
        // The name comes back exactly as entered, with its blanks, even while saving is disabled.
        EXPECT_EQ(dialog.groupName(), QString(c.name));
    }

    dialog.setGroupName(QStringLiteral("Evenings"));
    dialog.open();
    QTest::keyClick(child<QLineEdit>(dialog, "groupNameLineEdit"), Qt::Key_Return);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);

    // This dialog gets no preset manager; cancelling works without one.
    NewSceneGroupDialog cancelled(nullptr);
    cancelled.open();
    child<QPushButton>(cancelled, "cancelPushButton")->click();
    EXPECT_EQ(cancelled.result(), QDialog::Rejected);
}

TEST_F(NamingDialogs, SceneGroupDialogLabelsPerProduct)
{
    const struct {
        const char* product;
        const char* heading;
        const char* label;
    } cases[] = {
        { "Lumvane Photo", "Create a new Smart Preset Collection", "New Collection Name:" },
        { "Vexmoor Deskline v3", "Create a new AI Preset Group", "New Group Name:" },
    };
    for (const auto& c : cases) {
        // The product is switched before the dialog is built, since the labels depend on it; being
        // declared first, it is restored after the dialog is gone.
        ScopedProduct product(c.product);
        NewSceneGroupDialog dialog(nullptr);
        EXPECT_EQ(child<QLabel>(dialog, "fileSettingsLabel")->text(), QString(c.heading)) << c.product;
        EXPECT_EQ(child<QLabel>(dialog, "label")->text(), QString(c.label)) << c.product;
        // The window title is the same for both products; the heading and the label differ.
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("New AI Preset Group"));
        EXPECT_EQ(dialog.styleSheet(), Environment::dialogStyleSheet());
    }
}

TEST(SaveToolPresetDialogTest, RefusesAsksOrAccepts)
{
    // "Shared" is both a built-in and a user preset, to show which check comes first; "ab" is
    // there for the name "a/b", which leads to the same file.
    const QList<QStringList> builtIns { { "Soft", "Warm" }, { "Sky", "Shared" } };
    const QStringList users { "Sunset", "Shared", "ab" };
    // None marks the cases where no question may come up; the callback would treat it like No.
    enum Answer { None, Yes, No };
    // A built-in name is refused with a message, a user's name leads to a question, and any other
    // name is accepted at once. Names also clash when they differ just in characters left out of
    // the file name, such as "?" and "/", but "sunset" and "Sunset" do not.
    const struct {
        const char* name;
        Answer answer;
        bool refused;
        bool asked;
        bool accepted;
    } cases[] = {
        { "Warm", None, true, false, false },
        { "Shared", Yes, true, false, false }, // built-in wins over a user name
        { "Sky?", None, true, false, false }, // would be listed as the built-in
        { "Sunset", Yes, false, true, true },
        { "Sunset", No, false, true, false },
        { "Sunset?", Yes, false, true, true }, // written to the file of "Sunset"
        { "a/b", No, false, true, false }, // written to the file of "ab"
        { "sunset", None, false, false, true },
        { "Dusk", None, false, false, true },
    };
    for (const auto& c : cases) {
        SaveToolPresetDialog dialog(builtIns, users, nullptr);
        int informed = 0;
        int asked = 0;
        // These callbacks stand in for the message boxes, which would otherwise wait for someone
        // to close them; they count the calls and give the answer of the case.
        dialog.setMessageBoxes([&](QWidget*, const QString&, const QString&) { ++informed; },
            [&](QWidget*, const QString&, const QString& text) {
                ++asked;
                // The question quotes the name as typed, so for "Sunset?" it has to contain
                // 'Sunset?' with the question mark.
                EXPECT_TRUE(text.contains(QString("'%1'").arg(c.name)));
                return c.answer == Yes;
            });
        dialog.open();
        dialog.nameEdit()->setText(c.name);
        child<QPushButton>(dialog, "okButton")->click();
        EXPECT_EQ(informed, c.refused ? 1 : 0) << c.name;
        EXPECT_EQ(asked, c.asked ? 1 : 0) << c.name;
        EXPECT_EQ(dialog.result() == QDialog::Accepted, c.accepted) << c.name;
        // After a refusal or a No the dialog stays open with the text unchanged, so another name
        // can be tried.
        EXPECT_EQ(dialog.isVisible(), !c.accepted) << c.name;
        EXPECT_EQ(dialog.presetName(), QString(c.name));
    }
}

TEST(SaveToolPresetDialogTest, SaveOnlyWithAName)
{
    SaveToolPresetDialog dialog({}, {}, nullptr);
    auto* save = child<QPushButton>(dialog, "okButton");
    EXPECT_FALSE(save->isEnabled());
    // A single blank is enough to enable saving, so the text is not trimmed before the check.
    dialog.nameEdit()->setText(QStringLiteral(" "));
    EXPECT_TRUE(save->isEnabled());
    dialog.nameEdit()->clear();
    EXPECT_FALSE(save->isEnabled());
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Save preset"));
}
