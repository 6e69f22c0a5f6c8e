// The scene-group chooser and its popup rows, rendered offscreen: colours
// and clipping are compared, not glyph shapes (the font falls back).
#include "PresetGroupComboBox.h"
#include "PresetGroupDelegate.h"

#include "PresetGroup.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QStandardItemModel>
#include <QStyleOptionViewItem>

namespace {

// Antialiased glyphs seldom cover a pixel fully: look for orange tints.
bool hasColour(const QImage& image, const QColor& colour, const QRect& area)
{
    Q_UNUSED(colour);
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            const QColor c = image.pixelColor(x, y);
            // A glyph edge blends the text colour with the white ground, so differences between
            // channels are tested, not exact values. #E7642A gives 189 and 131; at half coverage a
            // pixel still gives about 94 and 65. Black, white and grey give 0 for both and never
            // match.
            if (c.red() - c.blue() > 60 && c.red() - c.green() > 30)
                return true;
        }
    return false;
}

QImage render(QWidget& widget)
{
    widget.ensurePolished();
    QImage image(widget.size(), QImage::Format_ARGB32);
    // A new QImage holds undefined pixels. Without the fill, two renders of equal widgets could
    // differ wherever nothing is painted.
    image.fill(Qt::white);
    widget.render(&image);
    return image;
}

class GroupChooser : public ::testing::Test {
protected:
    GroupChooser()
    {
        builtIn.setBuiltIn(true);
        // Black text has no tint, so an orange pixel can't come from the platform's own text
        // colour.
        QPalette palette;
        palette.setColor(QPalette::Text, Qt::black);
        palette.setColor(QPalette::ButtonText, Qt::black);
        palette.setColor(QPalette::WindowText, Qt::black);
        chooser.setPalette(palette);
        chooser.resize(220, 30);
        chooser.addItem(QStringLiteral("Built in"), QVariant::fromValue(&builtIn));
        chooser.addItem(QStringLiteral("Mine"), QVariant::fromValue(&mine));
        chooser.addItem(QStringLiteral("No group"));
    }

    // The items hold plain pointers to these groups. Declared before the chooser, they are
    // destroyed after it.
    PresetGroup builtIn { QStringLiteral("Built in") };
    PresetGroup mine { QStringLiteral("Mine") };
    PresetGroupComboBox chooser;
};

} // namespace

TEST_F(GroupChooser, PreInstalledGroupsAreOrange)
{
    EXPECT_EQ(preInstalledPresetGroupColor, QColor(0xE7, 0x64, 0x2A));
    // Covers x from 7 to 126 of the 220 pixels, which keeps the right end of the box out of the
    // search.
    const QRect text(7, 0, 120, 30);
    chooser.setCurrentIndex(0);
    EXPECT_TRUE(hasColour(render(chooser), preInstalledPresetGroupColor, text));
    chooser.setCurrentIndex(1);
    EXPECT_FALSE(hasColour(render(chooser), preInstalledPresetGroupColor, text));
}

TEST_F(GroupChooser, ARowWithoutAGroupLooksLikeAPlainComboBox)
{
    // The third item was added without user data, so the chooser finds no group for it and has to
    // match a plain box pixel for pixel.
    chooser.setCurrentIndex(2);
    QComboBox plain;
    plain.setPalette(chooser.palette());
    plain.resize(chooser.size());
    plain.addItem(QStringLiteral("Built in"));
    plain.addItem(QStringLiteral("Mine"));
    plain.addItem(QStringLiteral("No group"));
    plain.setCurrentIndex(2);
    EXPECT_EQ(render(chooser), render(plain));
}

TEST_F(GroupChooser, LongNamesAreCutNotElided)
{
    const QString longName = QString(60, QLatin1Char('W'));
    // Only the text changes. The item keeps its built-in group, so the long name is still drawn in
    // orange.
    chooser.setItemText(0, longName);
    chooser.setCurrentIndex(0);
    const QImage image = render(chooser);
    // Letters run to the text area's right edge: their strokes reach
    // above the middle there, where an ellipsis's dots would not.
    QStyleOptionComboBox option;
    // Takes size, state and palette from the chooser, so that the style works out the edit field
    // for this very widget.
    option.initFrom(&chooser);
    const QRect field = chooser.style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, &chooser);
    // Six columns just inside the field's right edge, rows 0 to 13 of 30, so the area ends above
    // the middle.
    EXPECT_TRUE(hasColour(image, preInstalledPresetGroupColor, QRect(field.right() - 6, 0, 6, 14)));
}

TEST_F(GroupChooser, PopupRows)
{
    QStandardItemModel model;
    for (const auto& row : { std::make_pair(QStringLiteral("Built in"), QVariant::fromValue(&builtIn)),
             std::make_pair(QStringLiteral("Mine"), QVariant::fromValue(&mine)),
             std::make_pair(QStringLiteral("No group"), QVariant()) }) {
        auto* item = new QStandardItem(row.first);
        // The same role in which QComboBox::addItem stores its user data, so the delegate sees
        // rows like the chooser's own.
        item->setData(row.second, Qt::UserRole);
        model.appendRow(item);
    }
    PresetGroupDelegate delegate;
    QStyledItemDelegate plain;
    const auto paint = [&](const QStyledItemDelegate& d, int row) {
        QImage image(200, 24, QImage::Format_ARGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        QStyleOptionViewItem option;
        option.rect = image.rect();
        option.palette.setColor(QPalette::Text, Qt::black);
        option.state = QStyle::State_Enabled;
        d.paint(&painter, option, model.index(row, 0));
        return image;
    };
    EXPECT_TRUE(hasColour(paint(delegate, 0), preInstalledPresetGroupColor, QRect(0, 0, 200, 24)));
    EXPECT_FALSE(hasColour(paint(delegate, 1), preInstalledPresetGroupColor, QRect(0, 0, 200, 24)));
    EXPECT_FALSE(paint(delegate, 1) == QImage(200, 24, QImage::Format_ARGB32)); // the name is drawn
    // A row without a group must come out exactly as the standard delegate paints it.
    EXPECT_EQ(paint(delegate, 2), paint(plain, 2));
}
