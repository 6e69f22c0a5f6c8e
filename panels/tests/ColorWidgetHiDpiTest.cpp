// The look pictures on a screen of device pixel ratio 2: the "@2x" files.

#include "ColorWidget.h"

#include <QGuiApplication>
#include <QScreen>
#include <QSettings>

#include <gtest/gtest.h>

#include "Environment.h"
#include "Look.h"
#include "LookGroup.h"
#include "VisualComboBox.h"

namespace {

// Before the application object is made.
const bool kScaled = qputenv("QT_SCALE_FACTOR", "2");

// Qt reads the scale factor when the application object is created, so the variable is set during
// static initialisation and this test needs a process of its own.
TEST(ColorWidgetHiDpiTest, PicturesAreTakenAtTwiceTheSize)
{
    ASSERT_TRUE(kScaled);
    // A platform that ignores the factor fails here and not with a puzzling picture size below.
    ASSERT_GE(QGuiApplication::primaryScreen()->devicePixelRatio(), 2.0);
    Environment::initApp(QStringLiteral("Orbeline"), QStringLiteral("Panels Test"), QStringLiteral("1"));
    QSettings().clear();
    LookGroup sky(QStringLiteral("Sky"), nullptr);
    auto* look = new Look;
    look->setNames({ { QStringLiteral("user"), QStringLiteral("Blue") } });
    look->setGuid(QStringLiteral("000102030405060708090a0b0c0d0e0f"));
    sky.appendLook(look);
    ColorWidget panel;
    panel.setBuiltinLooksSky({ &sky });
    auto* combo = panel.findChild<VisualComboBox*>(QStringLiteral("comboBoxSky"));
    ASSERT_NE(combo, nullptr);
    const QIcon icon = combo->itemData(0, Qt::UserRole).value<QIcon>();
    // The only look is called Blue yet gets the Royal picture, because pictures go by row and not
    // by name.
    const QImage expected(ColorWidget::picturePath(QStringLiteral("SKYENHANCE"), QStringLiteral("Royal"), false, true));
    ASSERT_EQ(expected.size(), QSize(300, 100));
    EXPECT_EQ(icon.availableSizes(QIcon::Normal), QList<QSize>{ QSize(300, 100) });
    // Images of different formats can compare as unequal, so the pixmap is converted first.
    EXPECT_EQ(icon.pixmap(QSize(300, 100), QIcon::Normal).toImage().convertToFormat(expected.format()), expected);
}

} // namespace
