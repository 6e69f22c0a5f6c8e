// The finishing-tools and graduated-filter panels in real windows on a
// private virtual display, grabbed from the screen and compared with the
// golden pictures in tests/data/golden: a channel may differ by 24, and at
// most 0.5 % of the pixels beyond that. The application font is DejaVu
// Sans 8 pt. To draw the golden pictures anew run this program under
// scripts/with-xvfb.sh with LUMVANE_UPDATE_GOLDEN=1 (they are written into
// the source tree) and look at them before committing.
#include "FinishingToolsWidget.h"
#include "GraduatedFilterWidget.h"

#include <memory>

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFont>
#include <QGroupBox>
#include <QGuiApplication>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSettings>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include "Environment.h"
#include "GraduatedFilter.h"
#include "Look.h"
#include "LookGroup.h"
#include "VisualComboBox.h"

namespace {

const int kChannelTolerance = 24;
// A share, not a percentage: in a grab of 300 by 400 pixels, 120000 in all, up to 600 may lie
// beyond the tolerance.
const double kPixelShare = 0.005;

QString goldenPath(const char* name)
{
    // The directory macro has to expand to a plain string literal, since it is joined to the slash
    // at compile time.
    return QStringLiteral(LUMVANE_GOLDEN_DIR "/") + QLatin1String(name) + QStringLiteral(".png");
}

QImage grab(QWidget* widget)
{
    // A top-level panel keeps its width and takes the height its layout asks for now, so expanded
    // or hidden parts change the picture's size. A widget inside another window keeps its size.
    if (widget->isWindow())
        widget->resize(widget->width(), widget->sizeHint().height());
    // The grab reads what the display shows, not what the widget would paint, so the resize and
    // the repaint need time to arrive there first.
    QTest::qWait(100);
    QApplication::processEvents();
    const QPoint origin = widget->mapToGlobal(QPoint(0, 0));
    // Window 0 means the whole screen, which is why the origin is in global coordinates. Whatever
    // covers the widget ends up in the picture.
    const QImage shot = QGuiApplication::primaryScreen()
                            ->grabWindow(0, origin.x(), origin.y(), widget->width(), widget->height())
                            .toImage()
                            .convertToFormat(QImage::Format_RGB32);
    // Optional copy of the grab for looking at. The file is named after the widget, so a second
    // grab of the same panel replaces the first.
    const QByteArray dir = qgetenv("LUMVANE_SCREENSHOT_DIR");
    if (!dir.isEmpty())
        shot.save(QDir(QString::fromLocal8Bit(dir)).filePath(widget->objectName() + QStringLiteral(".png")));
    return shot;
}

// Share of pixels with a channel beyond the tolerance; 1 for other sizes.
double differing(const QImage& a, const QImage& b)
{
    // Sizes are settled first because the loop reads b at the coordinates of a.
    if (a.size() != b.size())
        return 1.0;
    int count = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y);
            const QRgb q = b.pixel(x, y);
            // A channel that is off by 24 still passes and one that is off by 25 does not. A pixel
            // counts once, however many of its channels are off.
            if (std::abs(qRed(p) - qRed(q)) > kChannelTolerance || std::abs(qGreen(p) - qGreen(q)) > kChannelTolerance
                || std::abs(qBlue(p) - qBlue(q)) > kChannelTolerance)
                ++count;
        }
    // The cast keeps the fraction; with integers every share below one would become 0.
    return double(count) / (a.width() * a.height());
}

// The ASSERT macros need a void function and leave only this one, so after a failed picture the
// calling test still goes on to its next.
void expectGolden(const QImage& shot, const char* name)
{
    const QString path = goldenPath(name);
    // Being set is enough, whatever the value. No comparison takes place in such a run.
    if (qEnvironmentVariableIsSet("LUMVANE_UPDATE_GOLDEN")) {
        ASSERT_TRUE(shot.save(path)) << path.toStdString();
        return;
    }
    // Both pictures must be in the same pixel format. A file that cannot be loaded stays a null
    // image through the conversion and is caught by the next line.
    const QImage golden = QImage(path).convertToFormat(QImage::Format_RGB32);
    ASSERT_FALSE(golden.isNull()) << path.toStdString();
    EXPECT_LE(differing(shot, golden), kPixelShare) << name;
}

class PanelsWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        Environment::initApp(QStringLiteral("Orbeline"), QStringLiteral("Panels Window Test"), QStringLiteral("1"));
        // Emptied before a panel is built, so that no state stored by an earlier test shows up in
        // a picture.
        QSettings().clear();
        QApplication::setFont(QFont(QStringLiteral("DejaVu Sans"), 8));
    }
    template <typename Panel>
    std::unique_ptr<Panel> shown(const char* name)
    {
        auto panel = std::make_unique<Panel>();
        panel->setObjectName(QLatin1String(name));
        panel->move(20, 20);
        panel->show();
        // EXPECT rather than ASSERT, because this function returns a value.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(panel.get()));
        return panel;
    }
};

TEST_F(PanelsWindow, FinishingToolsOnAndOff)
{
    auto panel = shown<FinishingToolsWidget>("finishing");
    QVXMParams stack(4);
    // This panel is fed through layer 3; the other layers keep their defaults.
    stack.params[3].bGroupFinishing = false;
    panel->readParams(&stack);
    const QImage off = grab(panel.get());
    EXPECT_FALSE(panel->findChild<QWidget*>(QStringLiteral("groupBox"))->isEnabled());
    expectGolden(off, "finishing-off");

    stack.params[3].bGroupFinishing = true;
    stack.masks[3].type = 1;
    stack.masks[3].transparency = 0.25f;
    stack.params[3].bFinishExposure = true;
    stack.params[3].iFinishExposure = 40;
    // The same panel reads again, so it also has to undo the greyed state left by the first read.
    panel->readParams(&stack);
    const QImage on = grab(panel.get());
    // One percent is twice the share a golden comparison forgives.
    EXPECT_GT(differing(on, off), 0.01) << "the body is greyed while off";
    expectGolden(on, "finishing-on");
}

TEST_F(PanelsWindow, GraduatedFilterKindsAndSides)
{
    auto panel = shown<GraduatedFilterWidget>("graduated");
    QVXMParams stack(4);
    stack.setGradFiltersEnabled(true);
    // Both layers get the same filter arguments apart from the index, and opposite exposures, 60
    // and -60, so the pictures tell which layer the panel is showing.
    GraduatedFilter::fillParamsMaskFromUI(&stack.masks[1], 1, true, 30, 120, 40, 15, 0.3f, 0.4f, 80);
    GraduatedFilter::fillParamsMaskFromUI(&stack.masks[2], 2, true, 30, 120, 40, 15, 0.3f, 0.4f, 80);
    stack.params[1].bFinishExposure = true;
    stack.params[1].iFinishExposure = 60;
    stack.params[2].bFinishExposure = true;
    stack.params[2].iFinishExposure = -60;
    panel->readParams(&stack);
    panel->findChild<QToolButton*>(QStringLiteral("finishingToolsShowButton"))->click();
    EXPECT_TRUE(panel->findChild<QGroupBox*>(QStringLiteral("groupControls"))->isVisible());
    panel->findChild<QPushButton*>(QStringLiteral("insideButton"))->click();
    expectGolden(grab(panel.get()), "graduated-radial-inside");
    panel->findChild<QPushButton*>(QStringLiteral("outsideButton"))->click();
    expectGolden(grab(panel.get()), "graduated-radial-outside");

    // No side is clicked after the switch: the outside choice made before is expected to carry
    // over as the bottom, while insideButton now reads TOP.
    panel->findChild<QPushButton*>(QStringLiteral("linearGradientButton"))->click();
    EXPECT_EQ(panel->findChild<QPushButton*>(QStringLiteral("insideButton"))->text(), QStringLiteral("TOP"));
    EXPECT_FALSE(panel->findChild<QWidget*>(QStringLiteral("shapeSlider"))->isVisible());
    expectGolden(grab(panel.get()), "graduated-linear-bottom");
    panel->findChild<QPushButton*>(QStringLiteral("insideButton"))->click();
    expectGolden(grab(panel.get()), "graduated-linear-top");
}

TEST_F(PanelsWindow, LookCombosShowTheirPictures)
{
    auto panel = shown<GraduatedFilterWidget>("graduated-looks");
    LookGroup sky(QStringLiteral("Sky"), nullptr);
    for (int i = 0; i < 6; ++i) {
        auto* look = new Look;
        look->setNames({ { QStringLiteral("user"), QStringLiteral("Sky %1").arg(i) } });
        // Pads the number to 32 hexadecimal digits, so each look gets its own GUID: the first ends
        // in 100, the last in 105.
        look->setGuid(QStringLiteral("%1").arg(0x100 + i, 32, 16, QLatin1Char('0')));
        sky.appendLook(look);
    }
    panel->setBuiltinLooksSky({ &sky });
    // The order goes from the filter to its tools to the single switch, because click() does
    // nothing on a disabled button.
    panel->findChild<QRadioButton*>(QStringLiteral("graduatedFilterRadioButton"))->click();
    panel->findChild<QToolButton*>(QStringLiteral("finishingToolsShowButton"))->click();
    panel->findChild<QCheckBox*>(QStringLiteral("skyEnhancementCheckbox"))->click();
    auto* combo = panel->findChild<VisualComboBox*>(QStringLiteral("skyEnhancementComboBox"));
    combo->showPopup();
    QAbstractItemView* list = combo->view();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(list->window()));
    QTest::qWait(300);
    // Only names the optional screenshot file.
    list->setObjectName(QStringLiteral("sky-popup"));
    const QImage popup = grab(list);
    EXPECT_GE(popup.height(), 6 * 40) << "six rows of pictures";
    combo->hidePopup();
    expectGolden(popup, "graduated-sky-popup");
}

} // namespace
