// The group headers of the Detailed Edit tool list: every title starts at
// the left of its title button and where the Tone panel's title starts.
#include "ColorWidget.h"
#include "DetailsWidget.h"
#include "SkinToolWidget.h"
#include "ToneWidget.h"

#include <QApplication>
#include <QImage>
#include <QPushButton>
#include <QSettings>
#include <QTest>

#include <functional>
#include <memory>

#include <gtest/gtest.h>

#include "Environment.h"

namespace {

// The first pixel column of the button's picture, drawn over white, that
// holds text: a pixel far from the background at the button's left edge.
// -1 when none does.
int firstTextColumn(QPushButton* button)
{
    QImage shot(button->size(), QImage::Format_RGB32);
    shot.fill(Qt::white);
    button->render(&shot);
    const int background = qGray(shot.pixel(0, shot.height() / 2));
    for (int x = 0; x < shot.width(); ++x)
        for (int y = 0; y < shot.height(); ++y)
            if (std::abs(qGray(shot.pixel(x, y)) - background) > 40)
                return x;
    return -1;
}

TEST(PanelHeadersTest, TitlesStartAtTheLeftOfTheirButtons)
{
    Environment::initApp(QStringLiteral("Orbeline"), QStringLiteral("Panels Test"), QStringLiteral("1"));
    Environment::setProductId("Lumvane Photo");
    QSettings().clear();
    const struct {
        const char* name;
        std::function<QWidget*()> make;
        bool startsWithTone;
    } panels[] = {
        { "Tone", [] { return new ToneWidget; }, true },
        { "Color", [] { return new ColorWidget; }, false },
        { "Skin Tone", [] { return new SkinToolWidget; }, true },
        { "Details", [] { return new DetailsWidget; }, true },
    };
    int toneStart = -1;
    for (const auto& p : panels) {
        SCOPED_TRACE(p.name);
        std::unique_ptr<QWidget> panel(p.make());
        panel->resize(305, panel->sizeHint().height());
        panel->show();
        QApplication::processEvents();
        auto* title = panel->findChild<QPushButton*>(QStringLiteral("pushButton"));
        ASSERT_TRUE(title);
        EXPECT_EQ(title->text(), QString::fromUtf8(p.name));
        const int column = firstTextColumn(title);
        ASSERT_GE(column, 0);
        // Centred, the title would start some way into a wide button.
        EXPECT_LT(column, 12) << "button width " << title->width();
        // And as far from the panel's left edge as the Tone title.
        const int start = title->mapTo(panel.get(), QPoint(0, 0)).x() + column;
        if (toneStart < 0)
            toneStart = start;
        if (p.startsWithTone)
            EXPECT_NEAR(start, toneStart, 3);
    }
}

} // namespace
