// The face retouch panels in real windows on a private virtual display, in
// both products, collapsed and expanded, with the group on. Each grab is
// written to LUMVANE_SCREENSHOT_DIR when set, else to the test's output
// folder, for a person to look at.
#include "EyesWidget.h"
#include "MakeupWidget.h"
#include "SkinToolWidget.h"
#include "SkinWidget.h"

#include <QApplication>
#include <QDir>
#include <QFrame>
#include <QGuiApplication>
#include <QIcon>
#include <QImage>
#include <QRadioButton>
#include <QScreen>
#include <QSettings>
#include <QTest>

#include <functional>
#include <memory>

#include <gtest/gtest.h>

#include "DefaultParams.h"
#include "Environment.h"
#include "PanelsTestHelpers.h"
#include "VisualComboBox.h"

namespace {

// Gives the folder the grabs go to and creates it with any parents, which also succeeds when it
// already exists. An empty environment variable counts as not set. A set one is decoded with the
// local 8-bit encoding.
QString outputDir()
{
    const QByteArray dir = qgetenv("LUMVANE_SCREENSHOT_DIR");
    const QString path = dir.isEmpty() ? QStringLiteral(LUMVANE_RETOUCH_SHOTS) : QString::fromLocal8Bit(dir);
    QDir().mkpath(path);
    return path;
}

// Reads the pixels from the screen instead of rendering the widget, so the widget must be shown
// and exposed first. Window 0 stands for the whole screen, which is why the origin is given in
// global coordinates. RGB32 has no transparency, so later pixel comparisons see colour alone.
QImage grabScreen(QWidget* widget, const QString& name)
{
    // Exposure does not mean that painting has finished; the wait and the event round let the last
    // paints reach the display.
    QTest::qWait(100);
    QApplication::processEvents();
    const QPoint origin = widget->mapToGlobal(QPoint(0, 0));
    const QImage shot = QGuiApplication::primaryScreen()
                            ->grabWindow(0, origin.x(), origin.y(), widget->width(), widget->height())
                            .toImage()
                            .convertToFormat(QImage::Format_RGB32);
    shot.save(QDir(outputDir()).filePath(name + QStringLiteral(".png")));
    return shot;
}

// More than one colour in the rows [top, bottom) of the image.
bool drawn(const QImage& image, int top, int bottom)
{
    // The first pixel of the top row is the reference, so top must lie inside the image; only
    // bottom is clamped to its height.
    const QRgb first = image.pixel(0, top);
    for (int y = top; y < qMin(bottom, image.height()); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) != first)
                return true;
    return false;
}

bool pictured(const QIcon& icon)
{
    // The pixmap may come out smaller than the size asked for, hence the image's own height below.
    // An icon without a picture gives a null image, and the null check keeps drawn() from reading
    // its pixels.
    const QImage image = icon.pixmap(QSize(150, 50), QIcon::Normal).toImage();
    return !image.isNull() && drawn(image, 0, image.height());
}

// A panel with the group and its rows on, collapsed or expanded.
template <typename Panel>
std::unique_ptr<QWidget> makePanel(bool expanded)
{
    auto panel = std::make_unique<Panel>();
    PanelsTest::Stack s;
    s.p().bGroupEyes = s.p().bGroupSkin = s.p().bGroupMakeup = true;
    s.p().fbCatchlightOn = s.p().fbSmoothOn = s.p().fbSkinToningOn = s.p().fbBlushOn = true;
    panel->readParams(&s.stack);
    // A new panel starts collapsed only because the test clears the settings before calling this
    // function.
    if (expanded)
        panel->pressOnKeyboard();
    return panel;
}

// One function pointer type fits the four panels because each makePanel instantiation returns its
// panel as a plain QWidget.
struct PanelCase {
    const char* name;
    std::unique_ptr<QWidget> (*make)(bool expanded);
    const char* groupSwitch;
};

class RetouchWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // QSettings without arguments goes by the application's names, so the application is set
        // up before its settings are cleared.
        Environment::initApp(QStringLiteral("Orbeline"), QStringLiteral("Retouch Window Test"), QStringLiteral("1"));
        QSettings().clear();
    }
};

TEST_F(RetouchWindowTest, PanelsShowTheirTitleBodyAndPictures)
{
    const PanelCase panels[] = {
        { "eyes", &makePanel<EyesWidget>, "eyesRadioButton" },
        { "skin", &makePanel<SkinWidget>, "skinRadioButton" },
        { "makeup", &makePanel<MakeupWidget>, "makeupRadioButton" },
        { "skin_tone", &makePanel<SkinToolWidget>, "skintoneRadioButton" },
    };
    for (const char* product : { "Lumvane Photo", "Vexmoor Deskline v3" }) {
        Environment::setProductId(product);
        const QString productName = Environment::isLumvane() ? QStringLiteral("lumvane") : QStringLiteral("edition");
        for (const PanelCase& c : panels) {
            SCOPED_TRACE(testing::Message() << product << " " << c.name);
            // Filled in the collapsed pass and read in the expanded one, so false must stay first
            // in the loop's list.
            int collapsedHeight = 0;
            for (bool expanded : { false, true }) {
                // Drops any fold state stored by the panel before, which could otherwise open this
                // one.
                QSettings().clear();
                std::unique_ptr<QWidget> panel = c.make(expanded);
                panel->findChild<QRadioButton*>(QLatin1String(c.groupSwitch))->setChecked(true);
                panel->setStyleSheet(QStringLiteral("background: #26282d; color: #e0e0e0;"));
                panel->adjustSize();
                panel->show();
                // Grabbing earlier would picture whatever else the display shows at that place.
                ASSERT_TRUE(QTest::qWaitForWindowExposed(panel.get()));
                const QImage shot = grabScreen(panel.get(), QStringLiteral("retouch_%1_%2_%3")
                                                                .arg(QLatin1String(c.name), productName,
                                                                     expanded ? QStringLiteral("expanded")
                                                                              : QStringLiteral("collapsed")));
                EXPECT_EQ(panel->width(), 305);
                // The panel's width is in logical pixels and the grab's in device pixels, so both
                // are 305 only at a scale factor of 1.
                EXPECT_EQ(shot.width(), 305);
                auto* title = panel->findChild<QWidget*>(QStringLiteral("frame"));
                ASSERT_NE(title, nullptr);
                const QRect titleRect(title->mapTo(panel.get(), QPoint(0, 0)), title->size());
                // QRect::bottom() is the last row itself and drawn() stops before it: for a top of
                // 0 and a height of 30, rows 0 to 28 are looked at.
                EXPECT_TRUE(drawn(shot, titleRect.top(), titleRect.bottom())) << "the title row";
                auto* body = panel->findChild<QWidget*>(QStringLiteral("groupBox"));
                ASSERT_NE(body, nullptr);
                EXPECT_EQ(body->isVisible(), expanded);
                if (!expanded) {
                    collapsedHeight = panel->height();
                    continue;
                }
                // The expanded panel must gain more than 50 pixels over the height kept from the
                // pass before.
                EXPECT_GT(panel->height(), collapsedHeight + 50);
                const QRect bodyRect(body->mapTo(panel.get(), QPoint(0, 0)), body->size());
                EXPECT_TRUE(drawn(shot, bodyRect.top(), bodyRect.bottom())) << "the body";
                for (VisualComboBox* combo : panel->findChildren<VisualComboBox*>()) {
                    EXPECT_TRUE(combo->isVisible()) << qPrintable(combo->objectName());
                    // Item pictures are checked in the data, since a closed combo box shows only
                    // its current entry.
                    for (int i = 0; i < combo->count(); ++i)
                        EXPECT_TRUE(pictured(combo->itemData(i, Qt::UserRole).value<QIcon>()))
                            << qPrintable(combo->itemText(i));
                }
            }
        }
    }
}

} // namespace
