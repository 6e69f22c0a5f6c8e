/*
 * Exercises the widgets for choosing a colour: the gradient slider, the hue, saturation and
 * brightness editor built from such sliders, the hue dialog, the list sampler and the two fixed
 * cosmetic palettes. Inner controls are found by object name and operated, and the outcome is read
 * from the widget, its model or a signal spy. A recurring rule is that a colour set by code is
 * taken over silently, while an edit or click in the controls is announced.
 */
#include <QApplication>
#include <QListView>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include "ColorSamplerWidget.h"
#include "ColorSlider.h"
#include "Environment.h"
#include "HsbColorWidget.h"
#include "HueDialog.h"
#include "PanelsTestHelpers.h"
#include "SpinBoxWrapper.h"

using PanelsTest::child;

namespace {

// Hue runs upwards through the 360 wrap: from 300 to 60 is a way of 120 degrees, so 0.25 gives
// 330, 0.5 gives 360 and thus 0, and 0.75 gives 30. Positions outside 0 to 1 stay at the nearer
// end.
TEST(ColorPickersTest, ColorSliderGradient)
{
    ColorSlider slider;
    EXPECT_FALSE(slider.getColor(0.5).isValid()) << "no model, no colour";
    slider.setColorSpec(QColor::Hsl);
    slider.setVariableComponent(ColorSlider::Hue);
    slider.setColorRange(QColor::fromHsl(300, 255, 128), QColor::fromHsl(60, 255, 128));
    const struct {
        double t;
        int hue;
    } hues[] = { { 0, 300 }, { 0.25, 330 }, { 0.5, 0 }, { 0.75, 30 }, { 1, 60 }, { 1.5, 60 }, { -0.5, 300 } };
    // The remainder folds a hue of 360 to 0 before the comparison, and the tolerance of 1 allows
    // for rounding in the colour conversion.
    for (const auto& c : hues)
        EXPECT_NEAR(slider.getColor(c.t).hslHue() % 360, c.hue, 1) << c.t;
    slider.setColorRange(QColor::fromHsl(0, 255, 128), QColor::fromHsl(0, 255, 128));
    EXPECT_NEAR(slider.getColor(0.5).hslHue(), 180, 1) << "equal ends give the whole circle";
}

TEST(ColorPickersTest, HsbColorWidget)
{
    HsbColorWidget widget;
    QSignalSpy changed(&widget, &HsbColorWidget::currentColorChanged);
    widget.setCurrentColor(QColor(200, 40, 90));
    auto* hSlider = child<ColorSlider>(&widget, "hSlider");
    auto* sSlider = child<ColorSlider>(&widget, "sSlider");
    auto* sSpin = child<SpinBoxWrapper>(&widget, "sSpinBox");
    const int hue = hSlider->value();
    EXPECT_EQ(hue, QColor(200, 40, 90).hue());
    // The same RGB with another alpha and spec changes nothing.
    QColor same = QColor(200, 40, 90).toHsl();
    same.setAlpha(10);
    // Serves as a mark: if the next call were treated as a new colour, the hue would jump back
    // from 0 to that of the red.
    hSlider->setValue(0);
    widget.setCurrentColor(same);
    EXPECT_EQ(hSlider->value(), 0);
    EXPECT_EQ(changed.count(), 0);

    // QColor reports a hue of -1 for greys, which a slider for angles cannot use, hence the 0.
    widget.setCurrentColor(QColor(128, 128, 128));
    EXPECT_EQ(hSlider->value(), 0) << "grey puts hue at 0";
    EXPECT_EQ(child<SpinBoxWrapper>(&widget, "hSpinBox")->value(), 0);
    EXPECT_EQ(changed.count(), 0);

    hSlider->setValue(120);
    widget.setCurrentColor(QColor(10, 200, 30));
    // Typing into the spin box reaches the colour through the slider.
    sSpin->QSpinBox::setValue(77);
    ASSERT_GE(changed.count(), 1);
    const QColor emitted = changed.last().at(0).value<QColor>();
    // Only the saturation was edited, so hue and brightness are taken from their sliders and the
    // announced colour must be fully opaque.
    EXPECT_EQ(emitted, QColor::fromHsv(hSlider->value(), 77, child<ColorSlider>(&widget, "bSlider")->value(), 255));
    EXPECT_EQ(sSlider->value(), 77);
    EXPECT_EQ(widget.currentColor(), emitted);
}

TEST(ColorPickersTest, HueDialog)
{
    Environment::setProductId("Lumvane Photo");
    {
        HueDialog dialog(360);
        EXPECT_EQ(child<ColorSlider>(&dialog, "hueSlider")->value(), 360);
        EXPECT_EQ(child<SpinBoxWrapper>(&dialog, "hueSpinBox")->value(), 360);
        // 360 and 0 are the same angle. The controls keep the 360 they were given, and only the
        // result is folded into the range below 360.
        EXPECT_EQ(dialog.hue(), 0);
        EXPECT_EQ(dialog.windowTitle(), QLatin1String("Select Hue"));
        EXPECT_TRUE(dialog.styleSheet().contains(QLatin1String("buttonType")));
    }
    HueDialog dialog(90);
    dialog.show();
    child<QPushButton>(&dialog, "okButton")->click();
    EXPECT_EQ(dialog.result(), int(QDialog::Accepted));
    EXPECT_EQ(dialog.hue(), 90);
}

TEST(ColorPickersTest, ColorSampler)
{
    ColorSamplerWidget sampler;
    // Three colours but one name: the list of names may be shorter, and the rows beyond it then
    // show an empty text, as row 1 does below.
    sampler.setColors({ Qt::red, Qt::green, Qt::blue }, { QStringLiteral("Red") });
    sampler.show();
    auto* list = child<QListView>(&sampler, "colorList");
    auto* arrow = child<QToolButton>(&sampler, "showButton");
    EXPECT_TRUE(list->isHidden());
    arrow->click();
    EXPECT_FALSE(list->isHidden());
    EXPECT_EQ(arrow->arrowType(), Qt::DownArrow);
    child<QPushButton>(&sampler, "currentColorLabel")->click();
    EXPECT_TRUE(list->isHidden());
    EXPECT_EQ(arrow->arrowType(), Qt::LeftArrow);
    arrow->click();
    // Lets the list that was just opened be laid out, since the click below is aimed at the
    // rectangle of a row.
    QApplication::processEvents();

    EXPECT_EQ(list->model()->index(0, 0).data().toString(), QLatin1String("Red"));
    EXPECT_TRUE(list->model()->index(1, 0).data().toString().isEmpty());

    QSignalSpy changed(&sampler, &ColorSamplerWidget::currentColorChanged);
    const QRect second = list->visualRect(list->model()->index(1, 0));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, second.center());
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed.at(0).at(0).value<QColor>(), QColor(Qt::green));
    EXPECT_EQ(sampler.currentRow(), 1);

    // A row beyond the three colours clears the selection: the row becomes -1 and the colour
    // black.
    sampler.setCurrentRow(99);
    EXPECT_EQ(sampler.currentRow(), -1);
    EXPECT_EQ(sampler.currentColor(), QColor(Qt::black));
    sampler.setCurrentColor(QColor(1, 2, 3));
    EXPECT_TRUE(child<QPushButton>(&sampler, "currentColorLabel")->styleSheet().contains(QLatin1String("rgb(1, 2, 3)")));
    // Still the one announcement of the mouse click; neither setCurrentRow nor setCurrentColor
    // added another.
    EXPECT_EQ(changed.count(), 1);
}

TEST(ColorPickersTest, BlushAndFoundationColours)
{
    BlushWidget blush;
    QAbstractItemModel* model = blush.listView()->model();
    ASSERT_EQ(model->rowCount(), 12);
    // For the blush only the row count and the two ends of the palette are compared; the
    // foundation below is compared row by row.
    EXPECT_EQ(model->index(0, 0).data(Qt::BackgroundRole).value<QBrush>().color(), QColor(0xe3, 0x81, 0x5c));
    EXPECT_EQ(model->index(11, 0).data(Qt::BackgroundRole).value<QBrush>().color(), QColor(0xe4, 0x78, 0x9a));

    FoundationWidget foundation;
    model = foundation.listView()->model();
    const char* names[] = { "White", "Pale", "Warm", "Tan", "Foundation" };
    // Runs parallel to names: entry i of both arrays describes row i of the list, so they have to
    // be changed together.
    const QColor colors[] = { QColor(0xf6, 0xd5, 0xd3), QColor(0xd6, 0x9b, 0x92), QColor(0xfc, 0x88, 0x6e),
                              QColor(0xb0, 0x54, 0x49), QColor(0xe4, 0x90, 0x70) };
    ASSERT_EQ(model->rowCount(), 5);
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(model->index(i, 0).data().toString(), QLatin1String(names[i]));
        EXPECT_EQ(model->index(i, 0).data(Qt::BackgroundRole).value<QBrush>().color(), colors[i]);
    }
}

} // namespace
