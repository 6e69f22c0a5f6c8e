// The RAW panel in a real window on a private virtual display, grabbed
// from the screen: a supported image with its controls and names, then an
// image the decoder does not support. With LUMVANE_SCREENSHOT_DIR set the
// grabs are also written there.
#include "RAWWidget.h"

#include <QApplication>
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QScreen>
#include <QSettings>
#include <QTest>

#include <gtest/gtest.h>

#include "DefaultParams.h"
#include "Environment.h"
#include "PanelsTestHelpers.h"
#include "VXMRecords.h"

namespace {

using PanelsTest::child;

// Copies the widget's area from the screen, not from the widget, so the picture shows what was
// really displayed there. Window id 0 stands for the whole screen, which is why the origin is
// first mapped to global coordinates.
QImage grabScreen(QWidget* widget, const QString& name)
{
    // Gives pending layout and paint events time to reach the screen. The second grab needs this
    // too, as it follows setRawProperties on a window already shown.
    QTest::qWait(100);
    QApplication::processEvents();
    const QPoint origin = widget->mapToGlobal(QPoint(0, 0));
    const QImage shot = QGuiApplication::primaryScreen()
                            ->grabWindow(0, origin.x(), origin.y(), widget->width(), widget->height())
                            .toImage()
                            .convertToFormat(QImage::Format_RGB32);
    const QByteArray dir = qgetenv("LUMVANE_SCREENSHOT_DIR");
    if (!dir.isEmpty())
        shot.save(QDir(QString::fromLocal8Bit(dir)).filePath(name + QStringLiteral(".png")));
    return shot;
}

// Distinct colours inside rect of shot: a blank area has one or two.
int colours(const QImage& shot, const QRect& rect)
{
    QSet<QRgb> seen;
    // Clipping keeps pixel() inside the image. A rectangle wholly outside becomes empty, the loops
    // do not run and the result is 0, which fails the callers' checks.
    const QRect r = rect.intersected(shot.rect());
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            seen.insert(shot.pixel(x, y));
    return seen.size();
}

// Gives w's area in the panel's coordinates, which are also those of the grabbed picture. mapTo
// requires panel to be an ancestor of w.
QRect within(QWidget* panel, QWidget* w)
{
    return QRect(w->mapTo(panel, QPoint(0, 0)), w->size());
}

} // namespace

TEST(RAWWidgetWindow, ShowsTheControlsOfASupportedImageAndTheLineForOthers)
{
    Environment::initApp(QStringLiteral("Orbeline"), QStringLiteral("Panels Test"), QStringLiteral("1"));
    QSettings().clear();
    RAWWidget panel;
    // Without a frame no title bar or border takes part in placing the panel.
    panel.setWindowFlag(Qt::FramelessWindowHint);
    panel.move(20, 20);
    panel.resize(320, 520);
    panel.setRawProperties(true, QStringLiteral("Lumvane Test CFA"), QStringLiteral("EF 50mm f/1.8"));
    auto raw = QSharedPointer<VXMRAWParams>::create(*VXM::DEFAULT_RAW_PARAMS);
    raw->fExposure = 1.5f;
    raw->iHighlights = 40;
    panel.readParamsRaw(raw);
    panel.show();
    // Nothing can be grabbed before the window is on the screen, so a timeout ends the test here.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&panel));

    const QImage supported = grabScreen(&panel, QStringLiteral("raw_panel_supported"));
    for (const char* name : { "RawExposureSlider", "RawWBComboBox", "RawTempSlider", "RawCameraLabel",
                              "resetRawButton" }) {
        QWidget* w = child<QWidget>(&panel, name);
        EXPECT_TRUE(w->isVisible()) << name;
        // isVisible alone does not prove that something was painted; more than three colours does.
        EXPECT_GT(colours(supported, within(&panel, w)), 3) << name;
    }
    EXPECT_FALSE(child<QLabel>(&panel, "RawNotSupportedLabel")->isVisible());

    panel.setRawProperties(false, QString(), QString());
    QWidget* line = child<QLabel>(&panel, "RawNotSupportedLabel");
    // Grabbed before the visibility checks, so the panel has had time to lay itself out again.
    const QImage other = grabScreen(&panel, QStringLiteral("raw_panel_not_supported"));
    EXPECT_TRUE(line->isVisible());
    EXPECT_GT(colours(other, within(&panel, line)), 3);
    EXPECT_FALSE(child<QWidget>(&panel, "resetRawButton")->isVisible());
}
