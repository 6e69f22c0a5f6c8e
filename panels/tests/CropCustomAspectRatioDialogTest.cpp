/*
 * Drives a real aspect ratio dialog through its child widgets and compares what it reports with
 * tables of expected results. One test types pairs of sizes into the two fields and reads the OK
 * button, the input check, the ratio and the whole-number size; the other runs the dialog modally
 * and ends it in three ways.
 */
#include "CropCustomAspectRatioDialog.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <vector>

namespace {

struct DialogParts {
    QLineEdit* width;
    QLineEdit* height;
    QPushButton* ok;
    QPushButton* cancel;
};

// findChild gives null for a name it does not find, so the first test asserts the pointers before
// using them. The widgets belong to the dialog and are valid only while it lives.
DialogParts partsOf(CropCustomAspectRatioDialog& d)
{
    return { d.findChild<QLineEdit*>(QStringLiteral("aspectRatioWidthLineEdit")),
             d.findChild<QLineEdit*>(QStringLiteral("aspectRatioHeightLineEdit")),
             d.findChild<QPushButton*>(QStringLiteral("okButton")),
             d.findChild<QPushButton*>(QStringLiteral("cancelButton")) };
}

// Replaces a field's text by typing, as a person does.
void typeInto(QLineEdit* edit, const QString& text)
{
    // With the whole text selected, one Delete empties the field. An empty text then types
    // nothing, which leaves the field empty as the "" rows need.
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Delete);
    QTest::keyClicks(edit, text);
}

TEST(CropCustomAspectRatioDialogTest, TypedSizesEnableOkAndGiveTheirRatio)
{
    CropCustomAspectRatioDialog dialog(1, 1);
    const DialogParts p = partsOf(dialog);
    ASSERT_TRUE(p.width && p.height && p.ok && p.cancel);
    EXPECT_TRUE(p.ok->isEnabled());
    EXPECT_DOUBLE_EQ(dialog.aspectRatio(), 1.0);
    EXPECT_EQ(dialog.windowFlags() & Qt::WindowContextHelpButtonHint, 0);

    struct Case {
        QString width;
        QString height;
        bool enabled;
        double ratio; // checked only when enabled
    };
    // The limits show in the neighbouring rows: 1 to 100 gives 0.01 and is accepted, 1 to 101 is
    // refused, and so is 1000 to 1.
    const std::vector<Case> cases = {
        { "1", "1", true, 1.0 },
        { "16", "9", true, 16.0 / 9.0 },
        { "1000", "1", false, 0 },
        { "1", "100", true, 0.01 },
        { "1", "101", false, 0 },
        { "", "5", false, 0 },
        { "4", "", false, 0 },
        { "0", "1", false, 0 },
        // The validator refuses a typed minus sign, so a negative number can
        // only be set; it must still disable OK.
        { "-3", "1", false, 0 },
        // Decimals are acceptable to the validator: the ratio is theirs.
        { "2.5", "1", true, 2.5 },
        { "3", "1.5", true, 2.0 },
    };
    for (const Case& c : cases) {
        if (c.width.startsWith('-'))
            p.width->setText(c.width);
        else
            typeInto(p.width, c.width);
        typeInto(p.height, c.height);
        // The trace gives the fields' real text beside the requested one, so a keystroke the
        // validator refused shows up in a failure.
        SCOPED_TRACE(QStringLiteral("%1 x %2 (typed %3 x %4)")
                         .arg(c.width, c.height, p.width->text(), p.height->text())
                         .toStdString());
        EXPECT_EQ(p.ok->isEnabled(), c.enabled);
        EXPECT_EQ(dialog.validateInputs(), c.enabled);
        if (c.enabled)
            EXPECT_NEAR(dialog.aspectRatio(), c.ratio, 1e-12);
    }
    typeInto(p.width, "16");
    typeInto(p.height, "9");
    EXPECT_EQ(dialog.aspectSize(), QSize(16, 9));
    // Only the width changes, so the fields hold 2.5 and 9: a usable ratio, but not a size in
    // whole numbers, hence 0 x 0.
    typeInto(p.width, "2.5");
    EXPECT_EQ(dialog.aspectSize(), QSize(0, 0));
}

TEST(CropCustomAspectRatioDialogTest, OkAcceptsCancelAndClosingReject)
{
    enum Action { Ok, Cancel, Close };
    const std::vector<std::pair<Action, int>> cases = {
        { Ok, QDialog::Accepted }, { Cancel, QDialog::Rejected }, { Close, QDialog::Rejected } };
    for (const auto& [action, result] : cases) {
        CropCustomAspectRatioDialog dialog(16, 9);
        const DialogParts p = partsOf(dialog);
        // exec() blocks in its own event loop, so the action is queued first and runs once that
        // loop turns. The init-capture copies action because a C++17 lambda cannot capture a
        // structured binding directly.
        QTimer::singleShot(0, &dialog, [&, action = action] {
            if (action == Ok)
                QTest::mouseClick(p.ok, Qt::LeftButton);
            else if (action == Cancel)
                QTest::mouseClick(p.cancel, Qt::LeftButton);
            else
                dialog.close();
        });
        EXPECT_EQ(dialog.exec(), result) << "action " << action;
    }
}

}  // namespace
