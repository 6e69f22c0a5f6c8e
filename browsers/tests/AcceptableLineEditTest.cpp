// The line edit that reports the keypad Enter key.
#include "AcceptableLineEdit.h"

#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTest>

// returnPressed() comes for Return and keypad Enter alike, so the table checks both signals:
// accepted() has to tell the two keys apart without taking the usual signal away.
TEST(AcceptableLineEdit, ReportsOnlyTheKeypadEnter)
{
    struct Case {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        int accepted;
        int returnPressed;
    };
    const Case cases[] = {
        { Qt::Key_Enter, Qt::KeypadModifier, 1, 1 },
        { Qt::Key_Return, Qt::NoModifier, 0, 1 },
        { Qt::Key_A, Qt::NoModifier, 0, 0 },
        { Qt::Key_Escape, Qt::NoModifier, 0, 0 },
    };
    for (const Case& c : cases) {
        // A new edit for each case keeps text and signal counts from carrying over.
        AcceptableLineEdit edit;
        QSignalSpy accepted(&edit, &AcceptableLineEdit::accepted);
        QSignalSpy returnPressed(&edit, &QLineEdit::returnPressed);
        // keyClick() sends a press and a release, so this loop cannot show which of them reports.
        QTest::keyClick(&edit, c.key, c.modifiers);
        EXPECT_EQ(accepted.count(), c.accepted) << c.key;
        EXPECT_EQ(returnPressed.count(), c.returnPressed) << c.key;
    }

    // Only the release reports it.
    AcceptableLineEdit edit;
    QSignalSpy accepted(&edit, &AcceptableLineEdit::accepted);
    QTest::keyPress(&edit, Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_EQ(accepted.count(), 0);
    QTest::keyRelease(&edit, Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_EQ(accepted.count(), 1);
}
