// The image views on screens of a fractional device pixel ratio: their
// background covers every device pixel of the view up to its edges, with
// no lighter seam along an edge or between the two views of the two-up
// view.

#include <QByteArray>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <ostream>

#include "DoubleImageArea.h"
#include "SingleImageArea.h"

namespace {

// Set before the application object exists.
const bool kFractionalScreens = [] {
    qputenv("QT_SCALE_FACTOR", "1.25");
    return true;
}();

const QColor kBackground(QStringLiteral("#201D22"));

struct Case {
    const char* name;
    std::function<QWidget*(QWidget*)> make;
    QRect geometry;
};

void PrintTo(const Case& c, std::ostream* os)
{
    *os << c.name;
}

// Without an image, and without the split slider over the background.
QWidget* singleView(QWidget* parent)
{
    auto* view = new SingleImageArea(parent);
    view->setDisplayMode(AbstractImageArea::DISPLAY_EDITED);
    return view;
}

class FractionalScale : public ::testing::TestWithParam<Case> { };

TEST_P(FractionalScale, BackgroundFillsTheViewToItsEdges)
{
    const Case& c = GetParam();
    QWidget frame;
    QPalette palette = frame.palette();
    palette.setColor(QPalette::Window, Qt::white);
    frame.setPalette(palette);
    frame.setAutoFillBackground(true);
    frame.resize(c.geometry.right() + 8, c.geometry.bottom() + 8);
    QWidget* view = c.make(&frame);
    view->setGeometry(c.geometry);
    frame.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&frame));
    QTest::qWait(50);

    const QImage shot = frame.grab().toImage().convertToFormat(QImage::Format_RGB32);
    const qreal ratio = shot.devicePixelRatio();
    ASSERT_GT(ratio, 1.0);
    ASSERT_NE(ratio, qRound(ratio));
    // Every device pixel whose centre lies in the view.
    const QRectF device(QPointF(c.geometry.topLeft()) * ratio, QSizeF(c.geometry.size()) * ratio);
    int wrong = 0;
    QPoint first(-1, -1);
    QColor firstColour;
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x) {
            if (!device.contains(QPointF(x + 0.5, y + 0.5)))
                continue;
            const QColor p = shot.pixelColor(x, y);
            if (qAbs(p.red() - kBackground.red()) > 2 || qAbs(p.green() - kBackground.green()) > 2
                || qAbs(p.blue() - kBackground.blue()) > 2) {
                if (wrong++ == 0) {
                    first = QPoint(x, y);
                    firstColour = p;
                }
            }
        }
    EXPECT_EQ(wrong, 0) << "first at (" << first.x() << ", " << first.y() << "): rgb(" << firstColour.red() << ", "
                        << firstColour.green() << ", " << firstColour.blue() << ")";
}

INSTANTIATE_TEST_SUITE_P(Views, FractionalScale,
    ::testing::Values(Case { "single", singleView, QRect(1, 1, 162, 122) },
        Case { "twoUp", [](QWidget* parent) -> QWidget* { return new DoubleImageArea(parent); },
            QRect(1, 1, 242, 122) }),
    [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

} // namespace
