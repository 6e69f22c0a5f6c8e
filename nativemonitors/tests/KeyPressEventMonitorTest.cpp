// The zoom-in keys reach the monitor's callback once per press and nothing
// else; other keys pass on to the focused widget or its shortcuts.

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QKeySequence>
#include <QWidget>
#include <QtTest/QTest>
#include <memory>

#include <gtest/gtest.h>

#include "KeyPressEventMonitor.h"

namespace {

// A focused window with a zoom-in action on Ctrl+"+" and Ctrl+"=", the way
// the editor's window has it; it counts what reaches it.
class Target : public QWidget {
public:
    Target()
    {
        setFocusPolicy(Qt::StrongFocus);
        // Two sequences on one action, because Ctrl+"=" and Ctrl+"+" arrive as different key codes
        // and either has to trigger it.
        zoomIn.setShortcuts({ QKeySequence(Qt::CTRL + Qt::Key_Plus), QKeySequence(Qt::CTRL + Qt::Key_Equal) });
        zoomIn.setShortcutContext(Qt::WindowShortcut);
        addAction(&zoomIn);
        // Counts the presses that come through as the shortcut; keyPressEvent counts those that
        // reach the widget as plain keys.
        QObject::connect(&zoomIn, &QAction::triggered, [this] { ++zoomed; });
        resize(120, 80);
        show();
        activateWindow();
        setFocus();
    }

    void press(int key, Qt::KeyboardModifiers modifiers) { QTest::keyClick(this, Qt::Key(key), modifiers); }

    QAction zoomIn;
    int zoomed = 0;
    int pressed = 0;

protected:
    // QTest presses the modifier keys first; those are not counted.
    void keyPressEvent(QKeyEvent* event) override
    {
        const int key = event->key();
        if (key != Qt::Key_Control && key != Qt::Key_Shift && key != Qt::Key_Alt && key != Qt::Key_Meta)
            ++pressed;
    }
};

// QApplication keeps references to argc and argv, so they live beside it. Members are built in
// declaration order and destroyed in reverse: app must stay last, or it would start with unset
// arguments and outlive them.
struct Application {
    Application()
        : app(argc, argv)
    {
    }
    int argc = 1;
    char name[16] = "key-monitor";
    char* argv[2] = { name, nullptr };
    QApplication app;
};

} // namespace

TEST(KeyPressEventMonitor, TakesTheZoomInKeysOnly)
{
    Application application;
    Target target;
    // A window shortcut fires only in the active window. Without this wait a zoomed count of 0
    // could just mean that the window had no focus yet.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&target));

    int calls = 0;
    // Declared after the target and the counter, so it is destroyed before both.
    KeyPressEventMonitor monitor([&calls] { ++calls; });

    struct Case {
        const char* name;
        int key;
        Qt::KeyboardModifiers modifiers;
        bool taken;
    };
    // The first three rows are the keys the monitor takes. The others each miss something: Ctrl,
    // the right modifier or the right key. None of those is a shortcut of the action, so they must
    // show up in pressed.
    const Case cases[] = {
        { "Ctrl =", Qt::Key_Equal, Qt::ControlModifier, true },
        { "Ctrl Shift +", Qt::Key_Plus, Qt::ControlModifier | Qt::ShiftModifier, true },
        { "Ctrl keypad +", Qt::Key_Plus, Qt::ControlModifier | Qt::KeypadModifier, true },
        { "=", Qt::Key_Equal, Qt::NoModifier, false },
        { "+", Qt::Key_Plus, Qt::ShiftModifier, false },
        { "Alt =", Qt::Key_Equal, Qt::AltModifier, false },
        { "Ctrl -", Qt::Key_Minus, Qt::ControlModifier, false },
        { "Ctrl A", Qt::Key_A, Qt::ControlModifier, false },
        { "A", Qt::Key_A, Qt::NoModifier, false },
    };
    for (const Case& c : cases) {
        // Counters restart for each row. For "Ctrl =" the row ends with calls 1, zoomed 0, pressed
        // 0; for "Ctrl -" with 0, 0, 1.
        calls = target.zoomed = target.pressed = 0;
        target.press(c.key, c.modifiers);
        EXPECT_EQ(calls, c.taken ? 1 : 0) << c.name;
        EXPECT_EQ(target.zoomed, 0) << c.name << ": the action's own shortcut fired as well";
        EXPECT_EQ(target.pressed, c.taken ? 0 : 1) << c.name;
    }
}

TEST(KeyPressEventMonitor, EmptyOrDestroyedMonitorLeavesTheShortcutsAlone)
{
    Application application;
    Target target;
    ASSERT_TRUE(QTest::qWaitForWindowActive(&target));

    {
        // The inner scope ends this monitor before the next one is made, so only one exists at a
        // time.
        KeyPressEventMonitor empty { std::function<void()>() };
        target.press(Qt::Key_Equal, Qt::ControlModifier);
        EXPECT_EQ(target.zoomed, 1) << "an empty callback keeps the monitor inactive";
    }
    int calls = 0;
    auto monitor = std::make_unique<KeyPressEventMonitor>([&calls] { ++calls; });
    target.press(Qt::Key_Equal, Qt::ControlModifier);
    EXPECT_EQ(calls, 1);
    // Still 1 from the press under the empty monitor: the live monitor took this one before the
    // shortcut saw it.
    EXPECT_EQ(target.zoomed, 1);

    // Destruction has to give the keys back: the next press raises zoomed from 1 to 2 while calls
    // stays at 1.
    monitor.reset();
    target.press(Qt::Key_Equal, Qt::ControlModifier);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(target.zoomed, 2);
}
