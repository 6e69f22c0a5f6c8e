// The graduated filter's look pictures on a screen of device pixel ratio 2:
// all sixteen are the "@2x" files.

#include "GraduatedFilterWidget.h"

#include <QGuiApplication>
#include <QScreen>
#include <QSettings>

#include <gtest/gtest.h>

#include "Environment.h"
#include "Look.h"
#include "LookGroup.h"
#include "LookPictureRows.h"
#include "VisualComboBox.h"

namespace {

// Before the application object is made.
const bool kScaled = qputenv("QT_SCALE_FACTOR", "2");

// Adds count looks numbered from first. The name shows the number in decimal and the guid shows it
// as 32 hexadecimal digits, so 0x100 gives "Look 256" and a guid of zeros ending in 100. Callers
// use ranges that do not overlap, which keeps the guids distinct.
void addLooks(LookGroup& group, int first, int count)
{
    for (int i = 0; i < count; ++i) {
        auto* look = new Look;
        look->setNames({ { QStringLiteral("user"), QStringLiteral("Look %1").arg(first + i) } });
        look->setGuid(QStringLiteral("%1").arg(first + i, 32, 16, QLatin1Char('0')));
        group.appendLook(look);
    }
}

// The sky, green and brown foliage looks the panels show pictures for.
struct BuiltinLooks {
    LookGroup sky { QStringLiteral("Sky"), nullptr }, green { QStringLiteral("Green"), nullptr },
        brown { QStringLiteral("Brown"), nullptr };

    BuiltinLooks()
    {
        // Six, five and five looks, matching the counts in kLists, so there is a row for each of
        // the sixteen pictures.
        addLooks(sky, 0x100, 6);
        addLooks(green, 0x200, 5);
        addLooks(brown, 0x300, 5);
    }

    // The foliage call takes green and brown as separate lists, in that order, because each fills
    // a combo of its own.
    void giveTo(GraduatedFilterWidget& panel)
    {
        panel.setBuiltinLooksSky({ &sky });
        panel.setBuiltinLooksFoliage({ &green }, { &brown });
    }
};

// Each combo of looks with pictures: its look kind, the picture names and
// the index of its first look.
const struct {
    const char* combo;
    const char* kind;
    const char* const* names;
    int count;
    // Picture i belongs to combo row first + i. The foliage looks start at row 1, so the last
    // brown picture, i = 4, is in row 5.
    int first;
} kLists[] = {
    { "skyEnhancementComboBox", "SKYENHANCE", LookPictureRows::kSky, 6, 0 },
    { "foliageEnhancement1ComboBox", "GREENFOLIAGE", LookPictureRows::kGreen, 5, 1 },
    { "foliageEnhancement2ComboBox", "BROWNFOLIAGE", LookPictureRows::kBrown, 5, 1 },
};

// Calls check(list, i, icon) with the icon of every row with a picture.
template <typename Check>
void forEachPicture(const GraduatedFilterWidget& panel, Check check)
{
    for (const auto& list : kLists) {
        auto* combo = panel.findChild<VisualComboBox*>(QLatin1String(list.combo));
        // A failed ASSERT leaves only this function. The remaining lists are then skipped while
        // the calling test goes on.
        ASSERT_NE(combo, nullptr);
        for (int i = 0; i < list.count; ++i) {
            SCOPED_TRACE(list.names[i]);
            check(list, i, combo->itemData(list.first + i, Qt::UserRole).value<QIcon>());
        }
    }
}

TEST(GraduatedFilterHiDpiTest, EveryPictureIsTheDoubleSizeFile)
{
    // The variable is set during static initialisation, before main creates the application,
    // because Qt reads the scale factor at that point. This confirms that setting it worked.
    ASSERT_TRUE(kScaled);
    ASSERT_GE(QGuiApplication::primaryScreen()->devicePixelRatio(), 2.0);
    Environment::initApp(QStringLiteral("Orbeline"), QStringLiteral("Panels Test"), QStringLiteral("1"));
    QSettings().clear();
    // Declared before the panel and so destroyed after it, since the panel is given pointers to
    // these groups.
    BuiltinLooks looks;
    GraduatedFilterWidget panel;
    looks.giveTo(panel);
    int pictures = 0;
    forEachPicture(panel, [&](const auto& list, int i, const QIcon& icon) {
        const QImage expected(
            LookPictureRows::path(QLatin1String(list.kind), QLatin1String(list.names[i]), false, true));
        // Also stops the test when a file cannot be loaded. An empty image would otherwise be
        // compared with whatever the icon holds.
        ASSERT_EQ(expected.size(), QSize(300, 100));
        EXPECT_EQ(icon.availableSizes(QIcon::Normal), QList<QSize>{ QSize(300, 100) });
        // Going through a pixmap can change the pixel format, and images of different formats do
        // not compare equal, so the result is converted back first.
        EXPECT_EQ(icon.pixmap(QSize(300, 100), QIcon::Normal).toImage().convertToFormat(expected.format()),
                  expected);
        ++pictures;
    });
    // Shows that no row was skipped, 6 + 5 + 5 = 16, which the checks inside the callback cannot
    // tell.
    EXPECT_EQ(pictures, 16);
}

TEST(GraduatedFilterHiDpiTest, PanelsShareThePicturesOfEachRow)
{
    ASSERT_TRUE(kScaled);
    Environment::initApp(QStringLiteral("Orbeline"), QStringLiteral("Panels Test"), QStringLiteral("1"));
    BuiltinLooks looks;
    GraduatedFilterWidget first, second;
    for (GraduatedFilterWidget* panel : { &first, &second })
        looks.giveTo(*panel);
    for (const auto& list : kLists) {
        auto* a = first.findChild<VisualComboBox*>(QLatin1String(list.combo));
        auto* b = second.findChild<VisualComboBox*>(QLatin1String(list.combo));
        ASSERT_TRUE(a && b);
        for (int i = 0; i < list.count; ++i) {
            SCOPED_TRACE(list.names[i]);
            const QIcon one = a->itemData(list.first + i, Qt::UserRole).value<QIcon>();
            const QIcon two = b->itemData(list.first + i, Qt::UserRole).value<QIcon>();
            // Equal keys mean that both icons share the same data. Icons built separately from the
            // same files would look alike but have different keys.
            EXPECT_EQ(one.cacheKey(), two.cacheKey());
            for (const bool active : { false, true }) {
                const QImage expected(
                    LookPictureRows::path(QLatin1String(list.kind), QLatin1String(list.names[i]), active, true));
                const QIcon::Mode mode = active ? QIcon::Active : QIcon::Normal;
                // Drawn from the second panel's icon, so the shared icon is shown to hold both the
                // normal and the active picture.
                EXPECT_EQ(two.pixmap(expected.size(), mode).toImage().convertToFormat(expected.format()), expected);
            }
        }
    }
}

// Pictures read ahead on their own thread make the same icons as the files
// read when the rows are filled.
TEST(GraduatedFilterHiDpiTest, PicturesReadAheadMakeTheIconsOfTheFiles)
{
    ASSERT_TRUE(kScaled);
    Environment::initApp(QStringLiteral("Orbeline"), QStringLiteral("Panels Test"), QStringLiteral("1"));
    // Comes before the rows are filled, so that the icons can be made from the pictures read
    // ahead.
    LookPictureRows::prefetch();
    BuiltinLooks looks;
    GraduatedFilterWidget panel;
    looks.giveTo(panel);
    forEachPicture(panel, [&](const auto& list, int i, const QIcon& icon) {
        // The reference icon, built directly from the two files of the row.
        QIcon files;
        for (const bool active : { true, false })
            files.addFile(LookPictureRows::path(QLatin1String(list.kind), QLatin1String(list.names[i]), active, true),
                QSize(), active ? QIcon::Active : QIcon::Normal, QIcon::Off);
        // Only Normal and Active have a file. Selected and Disabled are derived by the icon, and
        // have to come out the same as well.
        for (const QIcon::Mode mode : { QIcon::Normal, QIcon::Active, QIcon::Selected, QIcon::Disabled }) {
            EXPECT_EQ(icon.availableSizes(mode), files.availableSizes(mode)) << mode;
            // The full size, half of it and a small one, all three times as wide as high, so
            // scaled pictures are compared along with the unscaled ones.
            for (const QSize size : { QSize(300, 100), QSize(150, 50), QSize(96, 32) }) {
                EXPECT_EQ(icon.actualSize(size, mode), files.actualSize(size, mode)) << mode;
                const QPixmap a = icon.pixmap(size, mode), b = files.pixmap(size, mode);
                EXPECT_EQ(a.devicePixelRatio(), b.devicePixelRatio()) << mode;
                EXPECT_EQ(a.toImage(), b.toImage()) << mode << " " << size.width();
            }
        }
    });
}

} // namespace
