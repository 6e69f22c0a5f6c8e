/*
 * Exercises the small panel controls and the event filters on real widgets. StrengthWidget's
 * reports are queued, so its tests run the event loop before they check the final result. The
 * wheel and Space tests need an active window, because both filters look at the keyboard focus.
 * The Space filter sits on the application object just for the loop that uses it. The last two
 * tests call a filter directly and click a modifier button.
 */
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTest>
#include <QTextEdit>
#include <QToolButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include "ModifierButton.h"
#include "PanelTestSupport.h"
#include "SliderWrapper.h"
#include "SpaceBarFilter.h"
#include "SpinBoxWrapper.h"
#include "StrengthWidget.h"
#include "WheelEventFilter.h"
#include "WidgetEventFilter.h"

using PanelTest::EventCounter;

namespace {

// Finds a descendant by type and object name. A miss is recorded as a failure but does not end the
// test, so the caller then gets null.
template <typename T>
T* child(QWidget* parent, const char* name)
{
    T* found = parent->findChild<T*>(QLatin1String(name));
    EXPECT_NE(found, nullptr) << name;
    return found;
}

TEST(StrengthWidgetTest, SetValueMovesBothControlsSilently)
{
    StrengthWidget widget;
    QSignalSpy changed(&widget, &StrengthWidget::valueChanged);
    widget.setValue(150);
    // A report would be queued; without this run of the event loop the count below would be zero
    // even if one were on its way.
    QApplication::processEvents();
    EXPECT_EQ(widget.value(), 150);
    EXPECT_EQ(child<QSpinBox>(&widget, "strengthSpinBox")->value(), 150);
    EXPECT_EQ(changed.count(), 0);
    EXPECT_EQ(widget.accessibleName(), QStringLiteral("strengthWidget"));
    EXPECT_EQ(widget.size(), QSize(312, 44));
}

TEST(StrengthWidgetTest, TypedValueReachesTheSliderAndIsReportedOnce)
{
    StrengthWidget widget;
    widget.setValue(22);
    widget.show();
    auto* spinBox = child<SpinBoxWrapper>(&widget, "strengthSpinBox");
    QSignalSpy changed(&widget, &StrengthWidget::valueChanged);

    // With the old 22 selected, the first digit replaces it, giving 8 and then 80.
    spinBox->selectAll();
    QTest::keyClicks(spinBox, QStringLiteral("80"));
    EXPECT_EQ(changed.count(), 0) << "reported from the event loop";
    QApplication::processEvents();

    EXPECT_EQ(widget.value(), 80);
    // One report per value the spin box took ("8", then "80"); the slider
    // that follows adds none.
    ASSERT_EQ(changed.count(), 2);
    EXPECT_EQ(changed.at(1).at(0).toInt(), 80);
    // The report of a typed value carries the still-moving flag as true.
    EXPECT_TRUE(changed.at(1).at(1).toBool());
}

TEST(StrengthWidgetTest, DoubleClickRestoresTheDefaultThenReportsTheReset)
{
    StrengthWidget widget;
    widget.setDefault(100);
    // The value must differ from the default, or the return to 100 would be no change and give no
    // report.
    widget.setValue(40);
    widget.show();
    auto* slider = child<SliderWrapper>(&widget, "strengthSlider");
    QStringList events;
    QObject::connect(&widget, &StrengthWidget::valueChanged,
                     [&](int value, bool) { events << QStringLiteral("value %1").arg(value); });
    QObject::connect(&widget, &StrengthWidget::strengthReset,
                     [&] { events << QStringLiteral("reset at %1").arg(widget.value()); });

    // The simulated double-click may move the slider before the default is restored, so the checks
    // look at the last two events instead of the whole list.
    QTest::mouseDClick(slider, Qt::LeftButton, Qt::NoModifier, QPoint(10, slider->height() / 2));
    QApplication::processEvents();

    ASSERT_GE(events.size(), 2);
    EXPECT_EQ(events.at(events.size() - 2), QStringLiteral("value 100"));
    EXPECT_EQ(events.last(), QStringLiteral("reset at 100"));
    EXPECT_EQ(events.filter(QStringLiteral("reset")).size(), 1);
}

// A panel slider inside a scroll area that can scroll.
class WheelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        auto* content = new QWidget;
        auto* layout = new QVBoxLayout(content);
        panel = new QWidget;
        auto* panelLayout = new QVBoxLayout(panel);
        slider = new SliderWrapper(panel);
        slider->setOrientation(Qt::Horizontal);
        slider->setRange(0, 100);
        slider->setValue(50);
        panelLayout->addWidget(slider);
        layout->addWidget(panel);
        // Makes the content far taller than the 200 pixel viewport, so that the scroll bar has
        // room to move.
        layout->addSpacing(2000);
        area.setWidget(content);
        area.resize(300, 200);
        // A wheel event kept from the slider travels on to the panel, where the same filter keeps
        // it back too, and so reaches the scroll area.
        for (QObject* object : { static_cast<QObject*>(panel), static_cast<QObject*>(slider) })
            object->installEventFilter(&filter);
        area.show();
        QApplication::setActiveWindow(&area);
        // Widgets report hasFocus() just in an active window, and the filter decides by that.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&area));
    }

    QScrollArea area;
    QWidget* panel = nullptr;
    SliderWrapper* slider = nullptr;
    WheelEventFilter filter;
};

TEST_F(WheelTest, UnfocusedSliderLeavesTheWheelToTheScrollArea)
{
    area.setFocus();
    ASSERT_FALSE(slider->hasFocus());
    PanelTest::wheelDown(slider);
    EXPECT_EQ(slider->value(), 50);
    EXPECT_GT(area.verticalScrollBar()->value(), 0);
}

TEST_F(WheelTest, FocusedSliderTakesTheWheel)
{
    slider->setFocus();
    ASSERT_TRUE(slider->hasFocus());
    PanelTest::wheelDown(slider);
    // The size of one wheel step is left open; what counts is that the slider moved and the scroll
    // area did not.
    EXPECT_NE(slider->value(), 50);
    EXPECT_EQ(area.verticalScrollBar()->value(), 0);
}

TEST(SpaceBarFilterTest, WhiteListedWidgetsKeepSpaceOthersGiveTheSignals)
{
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* lineEdit = new QLineEdit;
    auto* pushButton = new QPushButton(QStringLiteral("Push"));
    auto* slider = new QSlider(Qt::Horizontal);
    auto* checkBox = new QCheckBox;
    auto* toolButton = new QToolButton;
    auto* spinBox = new QSpinBox;
    for (QWidget* w : std::initializer_list<QWidget*>{ lineEdit, pushButton, slider, checkBox, toolButton, spinBox })
        layout->addWidget(w);
    window.show();
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));

    struct Case {
        QWidget* widget;
        bool keeps;
    };
    const Case cases[] = {
        { lineEdit, true }, { pushButton, true }, { slider, false },
        { checkBox, false }, { toolButton, false }, { spinBox, false },
    };
    SpaceBarFilter filter;
    // On the application object the filter runs before filters on the widgets, so the counter in
    // the loop stays at zero for a consumed key.
    qApp->installEventFilter(&filter);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.widget->metaObject()->className());
        EXPECT_EQ(isWhiteListed(c.widget), c.keeps);
        // The filter compares a key's receiver with the focus widget. Without the focus here, a
        // release that the line edit passes to its window would count as a Space for the window
        // and emit the signal.
        c.widget->setFocus();
        EventCounter keys(c.widget, QEvent::KeyPress);
        QSignalSpy pressed(&filter, &SpaceBarFilter::spacePressed);
        QSignalSpy released(&filter, &SpaceBarFilter::spaceReleased);
        // Sends a press and a release, so a widget off the list gives each signal once.
        QTest::keyClick(c.widget, Qt::Key_Space);
        EXPECT_EQ(keys.count(), c.keeps ? 1 : 0);
        EXPECT_EQ(pressed.count(), c.keeps ? 0 : 1);
        // A line edit leaves the release to its parents, which keep quiet.
        EXPECT_EQ(released.count(), c.keeps ? 0 : 1);
    }
    qApp->removeEventFilter(&filter);
    // One key click in the loop left exactly one space, so the line edit's typing was not
    // disturbed.
    EXPECT_EQ(lineEdit->text(), QStringLiteral(" "));
    EXPECT_FALSE(checkBox->isChecked()) << "the check box never saw the key";

    // The rest of the list, and subclasses.
    QTextEdit textEdit;
    QPlainTextEdit plainTextEdit;
    QComboBox comboBox;
    QRadioButton radioButton;
    QLabel label;
    EXPECT_TRUE(isWhiteListed(&textEdit));
    EXPECT_TRUE(isWhiteListed(&plainTextEdit));
    EXPECT_TRUE(isWhiteListed(&comboBox));
    EXPECT_TRUE(isWhiteListed(&radioButton));
    // The spin box is off the list, but the editor inside it is a line edit and so is on it.
    EXPECT_TRUE(isWhiteListed(spinBox->findChild<QLineEdit*>()));
    EXPECT_FALSE(isWhiteListed(&label));
    ModifierButton modifierButton;
    EXPECT_TRUE(isWhiteListed(&modifierButton)) << "a push button";
}

TEST(WidgetEventFilterTest, ConsumesOnlyWatchedTypesWithAPredicate)
{
    QWidget a;
    QWidget b;
    QWidget unwatched;
    WidgetEventFilter filter({ QEvent::MouseButtonRelease }, nullptr);
    filter.setParameters({ &a, &b });
    // Plain QEvent objects are enough, since the filter reads nothing but the type.
    QEvent release(QEvent::MouseButtonRelease);
    QEvent press(QEvent::MouseButtonPress);
    EXPECT_FALSE(filter.eventFilter(&b, &release)) << "no predicate yet";

    QList<QWidget*> asked;
    QList<QWidget*> reached;
    filter.setFilter([&](QWidget* first, QWidget* watched) {
        asked << first;
        reached << watched;
        return true;
    });
    EXPECT_TRUE(filter.eventFilter(&b, &release));
    EXPECT_EQ(asked, QList<QWidget*>{ &a }) << "asked about the first widget";
    EXPECT_EQ(reached, QList<QWidget*>{ &b }) << "told the widget the event reached";
    EXPECT_FALSE(filter.eventFilter(&b, &press));
    EXPECT_FALSE(filter.eventFilter(&unwatched, &release));
    EXPECT_FALSE(filter.eventFilter(&filter, &release)) << "not a widget";
    // Still one question: the press, the unwatched widget and the non-widget were turned down
    // before the predicate was called.
    EXPECT_EQ(asked.size(), 1);
}

TEST(ModifierButtonTest, ReportsButtonAndModifiersInsteadOfClicking)
{
    ModifierButton button;
    // arg() fills %1 and leaves "S: %2"; setValue(12) then replaces %2, which gives "S: 12".
    button.setTextFormat(QStringLiteral("%1: %2").arg(QStringLiteral("S")));
    button.setValue(12);
    EXPECT_EQ(button.text(), QStringLiteral("S: 12"));
    EXPECT_EQ(button.value().toInt(), 12);
    button.show();

    QList<Qt::MouseButton> reported;
    // The class adds its own clicked() beside the inherited clicked(bool), so each connection has
    // to name the overload it means.
    QObject::connect(&button, qOverload<Qt::MouseButton, Qt::KeyboardModifiers>(&ModifierButton::clicked),
                     [&reported](Qt::MouseButton b, Qt::KeyboardModifiers) { reported << b; });
    QSignalSpy plain(&button, qOverload<bool>(&QAbstractButton::clicked));
    // The right button shows that the press is reported for more than the left button, which a
    // plain push button reacts to.
    QTest::mouseClick(&button, Qt::RightButton);
    EXPECT_EQ(reported, QList<Qt::MouseButton>{ Qt::RightButton });
    EXPECT_EQ(plain.count(), 0);
    EXPECT_FALSE(button.isDown());
}

} // namespace
