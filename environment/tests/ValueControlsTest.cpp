/*
 * Sends mouse, wheel and key events to the slider and spin box wrappers and checks the resulting
 * values and signals. The two-argument valueChanged is the signal watched most; on the slider its
 * flag is true during a drag and false for a click or a restored default. The Slider fixture shows
 * a widget of fixed size and range, so a click position maps to a known value. Spies are created
 * after the silent setup calls or cleared before the step under test, so their counts belong to
 * that step.
 */
#include "DoubleSpinBoxWrapper.h"
#include "SliderWrapper.h"
#include "SpinBoxWrapper.h"

#include <QApplication>
#include <QLineEdit>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTest>
#include <QWheelEvent>

#include <functional>

#include <gtest/gtest.h>

namespace {

// Delivers the event synchronously, so results can be checked right after the call. The buttons
// argument is the state after the event: the left button for a press or drag, none for a release.
void sendMouse(QWidget* w, QEvent::Type type, const QPointF& pos, Qt::MouseButtons buttons)
{
    // A move is not caused by a button; a press or release here is always the left one.
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, pos, w->mapToGlobal(pos.toPoint()), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(w, &event);
}

void sendWheel(QWidget* w)
{
    // An angle delta of 120 is one notch of a common mouse wheel.
    QWheelEvent event(QPointF(5, 5), QPointF(w->mapToGlobal(QPoint(5, 5))), QPoint(), QPoint(0, 120),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(w, &event);
}

class Slider : public ::testing::Test {
protected:
    void SetUp() override
    {
        slider.setOrientation(Qt::Horizontal);
        slider.setRange(0, 100);
        slider.resize(201, 24);
        slider.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&slider));
    }

    // Fills the style option by hand because the slider's own initStyleOption is protected, then
    // asks the style where the handle is. The answer follows the current value, so call this after
    // setValue.
    QPoint handleCenter()
    {
        QStyleOptionSlider option;
        option.initFrom(&slider);
        option.orientation = slider.orientation();
        option.minimum = slider.minimum();
        option.maximum = slider.maximum();
        option.sliderPosition = slider.sliderPosition();
        option.sliderValue = slider.value();
        return slider.style()
            ->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, &slider)
            .center();
    }

    SliderWrapper slider;
};

TEST_F(Slider, ClickJumpsToTheValueUnderTheCursor)
{
    QSignalSpy changed(&slider, qOverload<int, bool>(&SliderWrapper::valueChanged));
    sendMouse(&slider, QEvent::MouseButtonPress, QPointF(100.4, 12), Qt::LeftButton);
    sendMouse(&slider, QEvent::MouseButtonRelease, QPointF(100.4, 12), Qt::NoButton);
    // Position 100.4 would give 49.95 and 100 gives 49.75; both truncate to 49, while rounding
    // would give 50.
    EXPECT_EQ(slider.value(), 49) << "100 / 201 * 100, truncated";
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed.at(0).at(0).toInt(), 49);
    EXPECT_FALSE(changed.at(0).at(1).toBool());
}

TEST_F(Slider, DragReportsMovingThenStops)
{
    slider.setValue(20);
    QSignalSpy changed(&slider, qOverload<int, bool>(&SliderWrapper::valueChanged));
    QSignalSpy stopped(&slider, &SliderWrapper::slidingStopped);
    // Taken after setValue(20), which moved the handle.
    const QPoint start = handleCenter();
    sendMouse(&slider, QEvent::MouseButtonPress, start, Qt::LeftButton);
    ASSERT_TRUE(slider.isSliderDown()) << "the press hit the handle";
    // The press may already have sent signals, so only those from this index on are expected to
    // carry the moving flag.
    const int afterPress = changed.count();
    sendMouse(&slider, QEvent::MouseMove, start + QPoint(30, 0), Qt::LeftButton);
    sendMouse(&slider, QEvent::MouseMove, start + QPoint(60, 0), Qt::LeftButton);
    ASSERT_GT(changed.count(), afterPress);
    for (int i = afterPress; i < changed.count(); ++i)
        EXPECT_TRUE(changed.at(i).at(1).toBool()) << "signal " << i;
    EXPECT_EQ(stopped.count(), 0);
    sendMouse(&slider, QEvent::MouseButtonRelease, start + QPoint(60, 0), Qt::NoButton);
    EXPECT_EQ(stopped.count(), 1);
    // The exact value depends on the handle size of the style, so only the direction is checked.
    EXPECT_GT(slider.value(), 20);
}

TEST_F(Slider, WheelStepEndsASlide)
{
    QSignalSpy stopped(&slider, &SliderWrapper::slidingStopped);
    sendWheel(&slider);
    // A wheel step has no release to end it, so the step itself reports the stop.
    EXPECT_EQ(stopped.count(), 1);
}

TEST_F(Slider, DoubleClickRestoresTheDefault)
{
    QSignalSpy changed(&slider, qOverload<int, bool>(&SliderWrapper::valueChanged));
    QSignalSpy doubleClicked(&slider, &SliderWrapper::sliderDoubleClicked);

    slider.setValue(30);
    QTest::mouseDClick(&slider, Qt::LeftButton, Qt::NoModifier, handleCenter());
    EXPECT_EQ(doubleClicked.count(), 1) << "no default: only the signal";

    slider.setDefault(30);
    changed.clear();
    // Sent alone, without the press and release that QTest::mouseDClick adds, so the signals
    // counted below come from the double click only.
    QMouseEvent dbl(QEvent::MouseButtonDblClick, QPointF(handleCenter()), Qt::LeftButton, Qt::LeftButton,
                    Qt::NoModifier);
    QApplication::sendEvent(&slider, &dbl);
    EXPECT_EQ(changed.count(), 0) << "default equals the value";
    EXPECT_EQ(doubleClicked.count(), 2);

    slider.setDefault(75);
    // The same event is used again although the handle may be elsewhere: the value comes from the
    // default, not from the position.
    QApplication::sendEvent(&slider, &dbl);
    EXPECT_EQ(slider.value(), 75);
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed.at(0).at(0).toInt(), 75);
    EXPECT_FALSE(changed.at(0).at(1).toBool());
    EXPECT_EQ(doubleClicked.count(), 3);
}

// Enables the slider when a release reaches it, as a group's switch does
// for a click on its greyed control; on the slider's release it is asked
// after the slider's own filter.
class EnableOnRelease : public QObject {
public:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (on && event->type() == QEvent::MouseButtonRelease)
            static_cast<QWidget*>(watched)->setEnabled(true);
        // Lets the event go on to the other filters and the widget.
        return false;
    }
    bool on = false;
};

// A click on a disabled slider is kept until its release: applied when that
// release enables the slider, dropped at the release otherwise, whatever
// enables the slider before or after it.
TEST_F(Slider, AClickOnADisabledSliderCountsOnlyWhenItsReleaseEnablesIt)
{
    // The rows differ in when the slider gets enabled: by the release itself, while the button is
    // held, by a call that is queued before the release but runs after it, or directly after the
    // release.
    const struct {
        const char* name;
        std::function<void()> beforeRelease;
        bool releaseEnables;
        bool enableAfter;
        bool applied;
    } cases[] = {
        { "the release switches the group on", {}, true, false, true },
        { "enabled while the button is held", [&] { slider.setEnabled(true); }, false, false,
            false },
        { "enabled by a call queued before the release",
            [&] {
                QMetaObject::invokeMethod(&slider, [&] { slider.setEnabled(true); }, Qt::QueuedConnection);
            },
            false, false, false },
        { "released in a disabled panel, enabled later", {}, false, true, false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Puts the slider back to an enabled, then disabled state at value 0, so that no row
        // depends on the one before.
        slider.setEnabled(true);
        slider.setValue(0);
        slider.setEnabled(false);
        EnableOnRelease enabler;
        // Installed after the slider's own filter, as the panels do.
        slider.installEventFilter(&enabler);
        QSignalSpy changed(&slider, qOverload<int, bool>(&SliderWrapper::valueChanged));
        // A disabled widget ignores mouse events itself, but its event filters still see them.
        sendMouse(&slider, QEvent::MouseButtonPress, QPointF(150, 12), Qt::LeftButton);
        if (c.beforeRelease)
            c.beforeRelease();
        enabler.on = c.releaseEnables;
        sendMouse(&slider, QEvent::MouseButtonRelease, QPointF(150, 12), Qt::NoButton);
        enabler.on = false;
        // At once, before anything queued runs.
        if (c.enableAfter)
            slider.setEnabled(true);
        // Runs the call queued by the third row, which enables the slider too late for the click.
        QApplication::processEvents();
        slider.removeEventFilter(&enabler);
        // All four rows end with an enabled slider, so the final state cannot explain why only the
        // first applies the click.
        EXPECT_TRUE(slider.isEnabled());
        if (c.applied) {
            EXPECT_EQ(slider.value(), 74) << "150 / 201 * 100, truncated";
            ASSERT_EQ(changed.count(), 1);
            EXPECT_FALSE(changed.at(0).at(1).toBool());
        } else {
            EXPECT_EQ(slider.value(), 0);
            EXPECT_EQ(changed.count(), 0);
        }

        // The click is used up either way.
        slider.setEnabled(false);
        // Becoming enabled again gives a click that was still kept another chance to be applied;
        // the count must stay as it was.
        slider.setEnabled(true);
        EXPECT_EQ(changed.count(), c.applied ? 1 : 0) << "the kept click was used again";
    }
}

TEST(ValueControls, SetValueEmitsNothing)
{
    SliderWrapper slider;
    SpinBoxWrapper spin;
    DoubleSpinBoxWrapper doubleSpin;
    QSignalSpy sliderChanged(&slider, qOverload<int, bool>(&SliderWrapper::valueChanged));
    // The inherited signal is watched too, since setValue has to keep both overloads silent.
    QSignalSpy sliderBase(&slider, qOverload<int>(&QSlider::valueChanged));
    QSignalSpy spinChanged(&spin, qOverload<int, bool>(&SpinBoxWrapper::valueChanged));
    slider.setValue(12);
    spin.setValue(12);
    EXPECT_EQ(slider.value(), 12);
    EXPECT_EQ(spin.value(), 12);
    EXPECT_EQ(sliderChanged.count(), 0);
    EXPECT_EQ(sliderBase.count(), 0);
    EXPECT_EQ(spinChanged.count(), 0);

    // Blocking is restored as it was.
    slider.blockSignals(true);
    slider.setValue(13);
    // The signals were blocked before setValue, so it must not unblock them on its way out.
    EXPECT_TRUE(slider.signalsBlocked());
    slider.blockSignals(false);

    // The double spin box differs from the other two: its setValue does emit, with the flag true.
    QSignalSpy doubleChanged(&doubleSpin, qOverload<double, bool>(&DoubleSpinBoxWrapper::valueChanged));
    doubleSpin.setValue(1.5);
    ASSERT_EQ(doubleChanged.count(), 1);
    EXPECT_EQ(doubleChanged.at(0).at(0).toDouble(), 1.5);
    EXPECT_TRUE(doubleChanged.at(0).at(1).toBool());
}

TEST(ValueControls, SpinBoxFilterSwallowsWheelAndSelectsOnClick)
{
    SpinBoxWrapper spin;
    spin.setRange(0, 100);
    spin.setValue(10);
    spin.installEventFilter(&spin);
    spin.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&spin));
    QSignalSpy changed(&spin, qOverload<int, bool>(&SpinBoxWrapper::valueChanged));

    sendWheel(&spin);
    // A plain QSpinBox would step to 11 on this notch.
    EXPECT_EQ(spin.value(), 10);
    EXPECT_EQ(changed.count(), 0);

    spin.setFocus();
    QTest::keyClick(&spin, Qt::Key_Up);
    EXPECT_EQ(spin.value(), 11);
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed.at(0).at(0).toInt(), 11);
    EXPECT_TRUE(changed.at(0).at(1).toBool());

    QLineEdit* edit = spin.findChild<QLineEdit*>();
    ASSERT_NE(edit, nullptr);
    // Drops any selection left by the focus or the key step, so the one found below must come from
    // the click.
    edit->deselect();
    sendMouse(&spin, QEvent::MouseButtonPress, QPointF(4, 4), Qt::LeftButton);
    sendMouse(&spin, QEvent::MouseButtonRelease, QPointF(4, 4), Qt::NoButton);
    // Lets work queued by the click run before the selection is read.
    QApplication::processEvents();
    EXPECT_EQ(edit->selectedText(), QStringLiteral("11"));
}

} // namespace
