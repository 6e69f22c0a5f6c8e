// The busy indicator: centred on its parent, the parent disabled only
// while it spins, and lines painted in its colour.

#include <QImage>
#include <QTest>

#include <gtest/gtest.h>

#include "WaitingSpinnerWidget.h"

TEST(WaitingSpinner, CentredDisablesParentAndPaints)
{
    QWidget parent;
    parent.resize(400, 300);
    WaitingSpinnerWidget spinner(&parent);
    spinner.setColor(QColor(230, 147, 46));
    spinner.setInnerRadius(20);
    spinner.setLineLength(20);
    spinner.setLineWidth(4);
    spinner.setRevolutionsPerSecond(0.75);
    parent.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&parent));
    // Showing the parent must not bring up a spinner that was not started.
    EXPECT_FALSE(spinner.isVisible());
    EXPECT_FALSE(spinner.isSpinning());

    spinner.start();
    EXPECT_TRUE(spinner.isSpinning());
    EXPECT_TRUE(spinner.isVisible());
    EXPECT_FALSE(parent.isEnabled());
    // The 80-pixel disc starts at x = (400 - 80) / 2 = 160 and ends at 239; QRect::center() rounds
    // its centre and the parent's to 199, so they match exactly.
    EXPECT_EQ(spinner.geometry().center(), parent.rect().center());
    parent.resize(600, 500);
    QTest::qWait(10);
    EXPECT_LE((spinner.geometry().center() - parent.rect().center()).manhattanLength(), 1);

    const QImage shot = spinner.grab().toImage();
    int coloured = 0;
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x) {
            const QColor c = shot.pixelColor(x, y);
            if (c.alpha() > 200 && qAbs(c.red() - 230) < 10 && qAbs(c.green() - 147) < 10)
                ++coloured;
        }
    // One full line covers about 20 * 4 = 80 pixels, so asking for more than 20 near the set
    // colour leaves room for smoothed edges.
    EXPECT_GT(coloured, 20);

    spinner.stop();
    EXPECT_FALSE(spinner.isSpinning());
    EXPECT_FALSE(spinner.isVisible());
    EXPECT_TRUE(parent.isEnabled());
}
