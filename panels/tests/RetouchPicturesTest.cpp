/*
 * Checks that the pictures behind the retouch pickers can be loaded, first by name through
 * PickerImages::path and then through the icons stored in the combo boxes of the three panels. The
 * first test compares sizes and states of the files; the second proves that the pickers' items
 * lead to pictures.
 */
#include "EyesWidget.h"
#include "MakeupWidget.h"
#include "SkinWidget.h"

#include <QIcon>
#include <QImage>

#include <memory>

#include "PickerImages.h"
#include "RetouchPictures.h"
#include "RetouchTestSupport.h"
#include "VisualComboBox.h"

using namespace RetouchTest;

namespace {

class RetouchPicturesTest : public PanelTestBase {
};

TEST_F(RetouchPicturesTest, EveryPictureLoadsInBothSizes)
{
    // Comes before any picture is loaded in this test.
    initRetouchPictures();
    const char* const names[] = { "EYES_Umbrella",         "EYES_Ringlight",          "EYES_Softbox",
                                  "EYES_BeautyDish",       "EYES_Outdoors",           "SKINTONINGAREA_Face",
                                  "SKINTONINGAREA_FullBody", "SKINSMOOTHINGTYPE_Subtle", "SKINSMOOTHINGTYPE_Default",
                                  "SKINSMOOTHINGTYPE_Smooth" };
    for (const char* name : names) {
        const QString base = QStringLiteral("VxM_UIDropdown_Images_") + QLatin1String(name);
        for (bool active : { false, true }) {
            const QImage single(PickerImages::path(base, active, false));
            const QImage twice(PickerImages::path(base, active, true));
            // Stops here because a null QImage has size 0 x 0, and twice that is still 0 x 0, so
            // the size check below would pass.
            ASSERT_FALSE(single.isNull()) << qPrintable(PickerImages::path(base, active, false));
            ASSERT_FALSE(twice.isNull()) << qPrintable(PickerImages::path(base, active, true));
            EXPECT_EQ(twice.size(), single.size() * 2) << name;
        }
        EXPECT_NE(QImage(PickerImages::path(base, false, false)), QImage(PickerImages::path(base, true, false)))
            << "the hovered picture differs";
    }
    EXPECT_FALSE(QIcon(QStringLiteral(":/Style/Images/info.svg")).pixmap(16, 16).isNull());
}

TEST_F(RetouchPicturesTest, EachPickerItemShowsPictures)
{
    std::unique_ptr<QWidget> panels[] = { std::make_unique<EyesWidget>(), std::make_unique<SkinWidget>(),
                                          std::make_unique<MakeupWidget>() };
    int items = 0;
    for (const auto& panel : panels) {
        for (VisualComboBox* combo : panel->findChildren<VisualComboBox*>()) {
            for (int i = 0; i < combo->count(); ++i) {
                // An item without an icon under this role gives a default QIcon, whose pixmap is
                // null, and so fails below.
                const QIcon icon = combo->itemData(i, Qt::UserRole).value<QIcon>();
                EXPECT_FALSE(icon.pixmap(QSize(150, 50), QIcon::Normal).isNull()) << qPrintable(combo->itemText(i));
                EXPECT_FALSE(icon.pixmap(QSize(150, 50), QIcon::Active).isNull()) << qPrintable(combo->itemText(i));
                ++items;
            }
        }
    }
    // The loops pass without checking anything if a panel has no picker or a picker is empty, so
    // the total of 12 items is what proves they ran. It has to be changed when a picker gains or
    // loses an item.
    EXPECT_EQ(items, 5 + 2 + 3 + 2);
}

} // namespace
