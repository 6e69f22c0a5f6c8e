// The thumbnail tile and the resources of the thumbnail views, under the
// offscreen platform.
#include "ThumbnailWidget.h"

#include "PresetDelegate.h"

#include <gtest/gtest.h>

#include <QDirIterator>
#include <QFile>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QSignalSpy>
#include <QSvgRenderer>
#include <QTest>

namespace {

// Counts the repaint requests a top-level widget receives.
class UpdateCounter : public QObject {
public:
    int count = 0;
    bool eventFilter(QObject*, QEvent* event) override
    {
        // One repaint may bring both events, so the count is not a number of repaints; the test
        // only compares it with zero.
        if (event->type() == QEvent::UpdateRequest || event->type() == QEvent::Paint)
            ++count;
        return false;
    }
};

QImage filledImage(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(QColor(40, 120, 200));
    return image;
}

QLabel* child(ThumbnailWidget& tile, const char* name)
{
    return tile.findChild<QLabel*>(QString::fromLatin1(name));
}

QLabel* loadingLabel(ThumbnailWidget& tile)
{
    // The label is recognised by its movie, not by a name; null means that no direct child label
    // has one.
    for (QLabel* label : tile.findChildren<QLabel*>(QString(), Qt::FindDirectChildrenOnly)) {
        if (label->movie())
            return label;
    }
    return nullptr;
}

// Captures the warnings Qt prints while a style sheet is applied.
QStringList g_messages;
// qInstallMessageHandler takes a plain function pointer, which carries no state of its own, so the
// messages go to the global list.
void collect(QtMsgType, const QMessageLogContext&, const QString& message)
{
    g_messages << message;
}

} // namespace

TEST(ThumbnailWidget, NewTileAndPlaceholderHeights)
{
    ThumbnailWidget tile(QStringLiteral("Sunset"), nullptr);
    EXPECT_EQ(tile.labelText(), QStringLiteral("Sunset"));
    EXPECT_FALSE(tile.loadingIndicator());
    EXPECT_FALSE(tile.isStarred());
    EXPECT_FALSE(tile.property("itemSelected").isValid());
    EXPECT_TRUE(child(tile, "label")->isHidden());
    EXPECT_TRUE(tile.findChild<QPushButton*>("starButton")->isHidden());
    ASSERT_NE(loadingLabel(tile), nullptr);
    EXPECT_TRUE(loadingLabel(tile)->isHidden());
    EXPECT_EQ(child(tile, "outlineLabel")->size(), QSize(132, 110));

    struct Case {
        QSize image;
        int height;
    };
    // The tile is 132 wide and the height follows the shape of the image: 400x300 gives 132 * 300
    // / 400 = 99, 300x400 gives 132 * 400 / 300 = 176, and a square gives 132.
    for (const Case& c : { Case { { 400, 300 }, 99 }, Case { { 300, 400 }, 176 }, Case { { 1200, 1200 }, 132 } }) {
        ThumbnailWidget sized(QStringLiteral("A"), nullptr);
        sized.setThumbnail(filledImage(c.image.width(), c.image.height()));
        EXPECT_EQ(child(sized, "thumbnailPlaceholder")->height(), c.height) << c.image.width();
        EXPECT_EQ(child(sized, "label")->height(), c.height);
        EXPECT_EQ(child(sized, "outlineLabel")->height(), c.height);
        EXPECT_EQ(child(sized, "label")->width(), 132);
    }
}

TEST(ThumbnailWidget, SameImageChangesNothingAndNullKeepsSizes)
{
    ThumbnailWidget tile(QStringLiteral("A"), nullptr);
    const QImage image = filledImage(400, 300);
    tile.setThumbnail(image);
    tile.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&tile));
    // Paints caused by showing the window are worked off before the counter is installed, so they
    // cannot be charged to the second setThumbnail().
    QCoreApplication::processEvents();

    UpdateCounter counter;
    tile.installEventFilter(&counter);
    tile.setThumbnail(image);
    QCoreApplication::processEvents();
    EXPECT_EQ(counter.count, 0);

    // A different image must raise the counter, which also proves that the zero above did not come
    // from a filter that sees nothing.
    tile.setThumbnail(filledImage(300, 400));
    QCoreApplication::processEvents();
    EXPECT_GT(counter.count, 0);
    EXPECT_EQ(child(tile, "thumbnailPlaceholder")->height(), 176);

    tile.setThumbnail(QImage());
    // A null image has no shape to derive a height from, so the 176 of the 300x400 image stays.
    EXPECT_EQ(child(tile, "thumbnailPlaceholder")->height(), 176);
    EXPECT_EQ(child(tile, "label")->height(), 176);

    // The painted tile shows the thumbnail at its origin, then only the
    // background once the image is gone.
    tile.setThumbnail(filledImage(400, 300));
    // The point (10, 10) lies inside the 132x99 picture, and a single flat colour survives
    // scaling, so an exact comparison works.
    EXPECT_EQ(tile.grab().toImage().pixelColor(10, 10), QColor(40, 120, 200));
    tile.setThumbnail(QImage());
    EXPECT_NE(tile.grab().toImage().pixelColor(10, 10), QColor(40, 120, 200));
}

TEST(ThumbnailWidget, LoadingIndicatorSequence)
{
    ThumbnailWidget tile(QStringLiteral("A"), nullptr);
    tile.setLoadingIndicator(false);
    // Switching off an indicator that was never on must not reveal the label; after on and off, as
    // below, the label stays shown.
    EXPECT_TRUE(child(tile, "label")->isHidden());
    EXPECT_FALSE(tile.loadingIndicator());

    tile.setLoadingIndicator(true);
    EXPECT_TRUE(tile.loadingIndicator());
    // The tile itself is never shown, so isVisible() would be false for its children whatever they
    // were told. isHidden() reflects the child's own state and turns false once the child has been
    // asked to show.
    EXPECT_FALSE(child(tile, "label")->isHidden());
    EXPECT_FALSE(loadingLabel(tile)->isHidden());
    EXPECT_EQ(loadingLabel(tile)->geometry(), child(tile, "thumbnailPlaceholder")->geometry());

    tile.setLoadingIndicator(false);
    EXPECT_FALSE(tile.loadingIndicator());
    EXPECT_FALSE(child(tile, "label")->isHidden());
    EXPECT_TRUE(loadingLabel(tile)->isHidden());
}

TEST(ThumbnailWidget, StarAndPressSignals)
{
    ThumbnailWidget tile(QStringLiteral("A"), nullptr);
    QSignalSpy favorite(&tile, &ThumbnailWidget::favorite);
    QSignalSpy selected(&tile, &ThumbnailWidget::selected);

    tile.setStarred(true);
    EXPECT_TRUE(tile.isStarred());
    tile.setStarred(false);
    // Setting the star from code emits nothing; the click below emits favorite once with the new
    // state, here true because the star was off.
    EXPECT_EQ(favorite.count(), 0);

    tile.findChild<QPushButton*>("starButton")->click();
    ASSERT_EQ(favorite.count(), 1);
    EXPECT_TRUE(favorite.at(0).at(0).toBool());
    EXPECT_TRUE(tile.isStarred());

    for (Qt::MouseButton button : { Qt::LeftButton, Qt::RightButton, Qt::MiddleButton }) {
        selected.clear();
        QMouseEvent press(QEvent::MouseButtonPress, QPointF(20, 20), button, button, Qt::NoModifier);
        // A new event starts out accepted; clearing that first makes the later check tell whether
        // the press was really taken.
        press.ignore();
        QCoreApplication::sendEvent(&tile, &press);
        EXPECT_TRUE(press.isAccepted()) << button;
        EXPECT_EQ(selected.count(), 1) << button;
    }
}

TEST(ThumbnailWidget, EveryStarShowsTheOffAndOnPictures)
{
    ThumbnailWidget first(QStringLiteral("A"), nullptr), second(QStringLiteral("B"), nullptr);
    const QIcon one = first.findChild<QPushButton*>("starButton")->icon();
    const QIcon two = second.findChild<QPushButton*>("starButton")->icon();
    // Equal cache keys mean that both buttons hold the same icon data, so the pictures checked
    // through the second tile hold for the first too.
    EXPECT_EQ(one.cacheKey(), two.cacheKey()) << "one icon for every tile";
    for (const bool on : { false, true }) {
        SCOPED_TRACE(on ? "on" : "off");
        QSvgRenderer picture(on ? QStringLiteral(":/Style/Images/star-on.svg") : QStringLiteral(":/Style/Images/star-off.svg"));
        ASSERT_TRUE(picture.isValid());
        // Comparing two QImages also compares their formats, so the expected and the shown picture
        // are both brought to this one.
        QImage expected(12, 12, QImage::Format_ARGB32_Premultiplied);
        expected.fill(Qt::transparent);
        QPainter painter(&expected);
        picture.render(&painter, QRectF(0, 0, 12, 12));
        painter.end();
        const QImage shown = two.pixmap(QSize(12, 12), QIcon::Normal, on ? QIcon::On : QIcon::Off)
                                 .toImage()
                                 .convertToFormat(QImage::Format_ARGB32_Premultiplied);
        EXPECT_EQ(shown, expected);
    }
}

TEST(ThumbnailWidget, SelectionOutlineFromTheStyleSheet)
{
    QFile file(QStringLiteral(":/Style/lumvane-thumbnail-view-styles.css"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QWidget view;
    view.setStyleSheet(QString::fromUtf8(file.readAll()));
    auto* tile = new ThumbnailWidget(QStringLiteral("A"), &view);
    view.resize(200, 200);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));

    QLabel* outline = child(*tile, "outlineLabel");
    // Column 0 at half height falls on the left border of the outline, clear of its corners.
    const QPoint edge(0, outline->height() / 2);
    tile->select();
    EXPECT_TRUE(tile->property("itemSelected").toBool());
    EXPECT_EQ(outline->grab().toImage().pixelColor(edge), QColor(0xe6, 0x93, 0x2e));
    EXPECT_EQ(tile->labelText(), QStringLiteral("A"));

    tile->deselect();
    EXPECT_FALSE(tile->property("itemSelected").toBool());
    EXPECT_NE(outline->grab().toImage().pixelColor(edge), QColor(0xe6, 0x93, 0x2e));
}

// Every image and style sheet the browsers ship renders or parses.
TEST(ThumbnailWidget, ShippedResourcesRenderAndParse)
{
    // Neither object is used again; they are made first so that their resources are in place
    // before the lookups below.
    ThumbnailWidget registersResources(QStringLiteral("A"), nullptr);
    PresetDelegate registersPanelResources;
    const QStringList images { "star-on.svg", "star-off.svg", "bg-grad.svg", "loading.svg", "trashcan.svg", "clean.svg",
        "grid-on.svg", "grid-off.svg", "list-on.svg", "list-off.svg", "save-32.svg", "get_more_icon.svg",
        "dropdown_arrow.svg", "dropdown_arrow_right.svg", "plus.svg", "info.svg" };
    for (const QString& name : images) {
        QSvgRenderer renderer(QStringLiteral(":/Style/Images/") + name);
        EXPECT_TRUE(renderer.isValid()) << name.toStdString();
        EXPECT_FALSE(renderer.defaultSize().isEmpty()) << name.toStdString();
    }

    for (const char* sheet : { ":/Style/lumvane-thumbnail-view-styles.css", ":/Style/lumvane-dialog-styles.css" }) {
        QFile file(QString::fromLatin1(sheet));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << sheet;
        // The list is global, so messages from the first sheet must not count against the second.
        g_messages.clear();
        // The handler is process-wide and has to be put back. No ASSERT may stand between here and
        // the restoring call, since it would leave the test with collect still installed.
        const QtMessageHandler previous = qInstallMessageHandler(collect);
        {
            QWidget host;
            host.setStyleSheet(QString::fromUtf8(file.readAll()));
            // The tile, owned by host, gives the rules widgets to match; polishing and grabbing
            // then apply and draw them without a window on screen.
            new ThumbnailWidget(QStringLiteral("A"), &host);
            host.ensurePolished();
            host.grab();
        }
        qInstallMessageHandler(previous);
        EXPECT_FALSE(g_messages.join('\n').contains(QStringLiteral("Could not parse"))) << sheet;
    }
}
