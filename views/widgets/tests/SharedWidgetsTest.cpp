// The small shared widgets, offscreen, on screens of device pixel ratio 2.
#include "FilmStripWidget.h"
#include "FloatingWidget.h"
#include "QColorPickingEventFilter.h"
#include "ThumbnailGroup.h"
#include "VisualComboBox.h"

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QFrame>
#include <QGridLayout>
#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QSvgRenderer>
#include <QTest>

#include "Environment.h"
#include "StrengthWidget.h"

namespace {

// Before the application object exists.
const bool kScaledScreens = [] {
    // Qt reads this variable while the application object is built, so it is set during static
    // initialisation, ahead of main.
    qputenv("QT_SCALE_FACTOR", "2");
    return true;
}();

// Uses one point as local, window and screen position. The set of held buttons is empty for a move
// and equals the given button for the other types.
QMouseEvent mouse(QEvent::Type type, QPoint at, Qt::MouseButton button = Qt::LeftButton)
{
    return QMouseEvent(type, at, at, at, button, type == QEvent::MouseMove ? Qt::NoButton : button, Qt::NoModifier);
}

} // namespace

// Calls the filter directly first, to see its return value as well as the signal, then installs it
// on a widget to check the same rule with delivered events.
TEST(ColorPickingFilter, PicksOnPressesOnly)
{
    ASSERT_TRUE(kScaledScreens);
    struct Case {
        const char* name;
        QEvent::Type type;
        bool consumed;
    };
    const Case cases[] = {
        { "press", QEvent::MouseButtonPress, true },
        { "release", QEvent::MouseButtonRelease, false },
        { "move", QEvent::MouseMove, false },
        { "double-click", QEvent::MouseButtonDblClick, false },
        { "key", QEvent::KeyPress, false },
    };
    QWidget target;
    QColorPickingEventFilter filter(nullptr);
    QSignalSpy picked(&filter, &QColorPickingEventFilter::colorPicked);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The spy is shared by the cases, so it is emptied to make each count stand for one event.
        picked.clear();
        if (c.type == QEvent::KeyPress) {
            QKeyEvent key(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier);
            EXPECT_FALSE(filter.eventFilter(&target, &key));
        } else {
            QMouseEvent event = mouse(c.type, QPoint(3, 4));
            EXPECT_EQ(filter.eventFilter(&target, &event), c.consumed);
        }
        EXPECT_EQ(picked.count(), c.consumed ? 1 : 0);
    }
    // Through the event system: the press never reaches the widget.
    target.installEventFilter(&filter);
    picked.clear();
    // A click is a press followed by a release, so a count of 1 also shows that the release picked
    // nothing.
    QTest::mouseClick(&target, Qt::LeftButton);
    EXPECT_EQ(picked.count(), 1);
}

// Checks how an entry is stored, then paints single rows into an image and probes pixels, and last
// opens the real popup to compare its frame with the box.
TEST(VisualComboBoxTest, EntriesArePicturesWithCaptionBands)
{
    // The delegate multiplies its width of 150 by this ratio, which is where the 300 in the size
    // hint below comes from.
    ASSERT_EQ(QGuiApplication::primaryScreen()->devicePixelRatio(), 2.0);
    QWidget window;
    VisualComboBox box(&window);
    QPixmap normal(40, 20);
    normal.fill(Qt::red);
    QPixmap active(40, 20);
    active.fill(Qt::green);
    const QString dir = QDir::tempPath();
    const QString normalPath = dir + "/visual-normal.png";
    const QString activePath = dir + "/visual__Active.png";
    ASSERT_TRUE(normal.save(normalPath));
    ASSERT_TRUE(active.save(activePath));
    box.addVisualItem("Round", activePath, normalPath);
    // A plain entry carries no Qt::UserRole data and so drives the delegate's path without a
    // picture.
    box.addItem("Plain");
    ASSERT_EQ(box.count(), 2);
    EXPECT_TRUE(box.itemIcon(0).isNull());
    EXPECT_EQ(box.itemData(0, Qt::UserRole).value<QIcon>().availableSizes(QIcon::Active).size(), 1);

    QAbstractItemDelegate* delegate = box.itemDelegate();
    ASSERT_TRUE(qobject_cast<VisualComboBoxDelegate*>(delegate));
    QStyleOptionViewItem option;
    EXPECT_EQ(delegate->sizeHint(option, box.model()->index(0, 0)), QSize(300, 50));

    struct Case {
        const char* name;
        int row;
        bool hovered;
        // Zero cannot clash with a real colour, since qRgb sets the alpha to 255.
        QRgb centre; // 0: the background stays
    };
    const Case cases[] = {
        { "picture", 0, false, qRgb(255, 0, 0) },
        { "hovered picture", 0, true, qRgb(0, 255, 0) },
        { "no user data", 1, false, 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The 40 by 20 picture is centred in this row without being enlarged, so it covers x 130
        // to 169 and y 15 to 34. The probe at (150, 18) therefore hits it above the band, which
        // starts at y 25.
        QImage image(300, 50, QImage::Format_RGB32);
        image.fill(qRgb(255, 255, 255));
        option.rect = QRect(0, 0, 300, 50);
        option.state = c.hovered ? QStyle::State_MouseOver : QStyle::State_None;
        {
            QPainter painter(&image);
            delegate->paint(&painter, option, box.model()->index(c.row, 0));
        }
        // The picture sits in the middle above the band.
        EXPECT_EQ(image.pixel(150, 18), c.centre ? c.centre : qRgb(255, 255, 255));
        // The band darkens to rgb(42, 42, 42) at the bottom.
        if (!c.hovered)
            EXPECT_LT(qRed(image.pixel(200, 49)), 60);
        // Both probes lie inside the band and clear of the hover frame, so this holds for hovered
        // rows too. Row 49 does not: the frame's lower edge covers it there with a red of 80,
        // above the limit of 60.
        EXPECT_LT(qRed(image.pixel(200, 44)), qRed(image.pixel(200, 28)));
        // The band starts 2 pixels in from the left, so column 1 keeps the white background.
        EXPECT_EQ(image.pixel(1, 49), qRgb(255, 255, 255));
        // The caption is drawn light on the band.
        int caption = 0;
        for (int y = 30; y < 50; ++y)
            for (int x = 6; x < 80; ++x)
                if (qGray(image.pixel(x, y)) > 150 && qGray(image.pixel(x, y)) < 235)
                    ++caption;
        EXPECT_GT(caption, 5);
        // The hover frame in rgb(80, 192, 235).
        EXPECT_EQ(image.pixel(4, 20) == qRgb(80, 192, 235), c.hovered);
    }

    // The box is 200 wide while an entry asks for 300, and its x is not zero, so a list left at
    // its own size or at the window's edge would not match.
    box.setGeometry(37, 10, 200, 30);
    window.resize(500, 400);
    window.show();
    // Global positions are compared below, so the window has to be on screen first.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    box.showPopup();
    QFrame* container = box.findChild<QFrame*>();
    ASSERT_TRUE(container);
    EXPECT_EQ(container->width(), box.width());
    EXPECT_EQ(container->x(), box.mapToGlobal(QPoint(0, 0)).x());
    box.hidePopup();
}

// Runs the same expectations under two product ids: setters change the values without signals, and
// the visibility of the looks control decides the height.
TEST(FloatingWidgetTest, LooksControlSetsTheHeightAndSettersStaySilent)
{
    for (const char* product : { "Lumvane Photo", "Vexmoor Editor" }) {
        SCOPED_TRACE(product);
        Environment::setProductId(product);
        // Floating over the window that owns it.
        QWidget window;
        window.resize(600, 400);
        // The window is the parent and deletes the widget at the end of each round, so the
        // reference must not outlive it.
        auto& widget = *new FloatingWidget(&window);
        widget.resize(312, 88);
        window.show();
        auto* looks = widget.findChild<StrengthWidget*>("looksStrength");
        ASSERT_TRUE(looks);
        EXPECT_FALSE(looks->isVisible());

        QSignalSpy uber(&widget, &FloatingWidget::uberChanged);
        QSignalSpy looksChanged(&widget, &FloatingWidget::looksChanged);
        widget.setUber(140);
        widget.setLooks(60);
        // Lets queued work run before the counts are read, so a signal emitted late would be
        // caught as well.
        QApplication::processEvents();
        EXPECT_EQ(uber.count(), 0);
        EXPECT_EQ(looksChanged.count(), 0);
        EXPECT_EQ(widget.findChild<StrengthWidget*>("uberStrength")->value(), 140);
        EXPECT_EQ(looks->value(), 60);

        // With the looks control the widget is 88 high, without it 44; the width of 312 must
        // survive both changes.
        widget.setLooksVisible(true);
        EXPECT_EQ(widget.height(), 88);
        EXPECT_TRUE(looks->isVisible());
        widget.setLooksVisible(false);
        EXPECT_EQ(widget.height(), 44);
        EXPECT_EQ(widget.width(), 312);
        EXPECT_FALSE(looks->isVisible());
    }
}

// Clicks at the edges of the title row, which spans y 0 to 14, and expects one request per left
// click there and none elsewhere.
TEST(ThumbnailGroupTest, TitleClicksOnlyAskForTheChange)
{
    struct Case {
        const char* name;
        bool showTitle;
        bool checked;
        int y;
        Qt::MouseButton button;
        bool emits;
    };
    const Case cases[] = {
        { "collapsed, last title row", true, false, 14, Qt::LeftButton, true },
        { "expanded, first row", true, true, 0, Qt::LeftButton, true },
        { "below the title", true, false, 15, Qt::LeftButton, false },
        { "right button", true, false, 5, Qt::RightButton, false },
        { "no title", false, true, 5, Qt::LeftButton, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ThumbnailGroup group;
        group.resize(300, 200);
        group.setExpanded(c.checked);
        group.setShowTitle(c.showTitle);
        group.show();
        // The spies are attached after the set-up calls, so they count only what the click causes.
        QSignalSpy asked(&group, &ThumbnailGroup::expandedChanged);
        QSignalSpy chosen(&group, &ThumbnailGroup::selected);
        QTest::mouseClick(&group, c.button, Qt::NoModifier, QPoint(40, c.y));
        EXPECT_EQ(asked.count(), c.emits ? 1 : 0);
        EXPECT_EQ(chosen.count(), c.emits ? 1 : 0);
        if (c.emits)
            EXPECT_EQ(asked.at(0).at(0).toBool(), !c.checked);
        // The click asks for the opposite state, but the box keeps its own until setExpanded is
        // called.
        EXPECT_EQ(group.isChecked(), c.checked);
    }

    // Without title the box cannot be collapsed.
    ThumbnailGroup group;
    // A new box starts collapsed, so the checked state and the margins seen next come from
    // setShowTitle(false).
    EXPECT_FALSE(group.isChecked());
    group.setShowTitle(false);
    EXPECT_TRUE(group.isChecked());
    EXPECT_EQ(group.layout()->contentsMargins(), ThumbnailGroup::expandedGroupMargins);
    EXPECT_EQ(group.property("showTitle").toBool(), false);
}

// Follows the button through changes of title, size and expanded state. The group is shown at the
// start because isVisible() is false for a child of a hidden parent.
TEST(ThumbnailGroupTest, ApplyButtonShowsExactlyWithTheTitle)
{
    ThumbnailGroup group;
    group.resize(300, 100);
    group.show();
    EXPECT_EQ(group.findChild<QPushButton*>(), nullptr);
    // The title is hidden before the button exists, so the button must take the current title
    // state when it is created.
    group.setShowTitle(false);
    group.setIsCategoryItem(true);
    auto* apply = group.findChild<QPushButton*>();
    ASSERT_TRUE(apply);
    EXPECT_FALSE(apply->isVisible());
    group.setShowTitle(true);
    EXPECT_TRUE(apply->isVisible());
    // The button is 20 wide and sits at the right edge: 300 - 20 = 280, and after the resize 360 -
    // 20 = 340.
    EXPECT_EQ(apply->geometry(), QRect(280, 0, 20, 20));
    group.resize(360, 100);
    EXPECT_EQ(apply->pos(), QPoint(340, 0));

    // Collapsed, the box disables its children; the button stays usable.
    group.collapse();
    EXPECT_TRUE(apply->isEnabled());
    QSignalSpy requested(&group, &ThumbnailGroup::requestCategoryPreset);
    // click() does nothing on a disabled button, so the signal also proves that it is usable while
    // collapsed.
    apply->click();
    EXPECT_EQ(requested.count(), 1);
    group.setShowTitle(false);
    EXPECT_FALSE(apply->isVisible());
}

// Item i belongs in row i / 2, column i % 2, so item 4 lands in (2, 0). The same table serves
// before and after the removal, since the order of the remaining items is kept.
TEST(ThumbnailGroupTest, RepositionCompactsTheGridInOrder)
{
    ThumbnailGroup group;
    std::vector<QWidget*> items;
    for (int i = 0; i < 5; ++i) {
        items.push_back(new QWidget);
        items.back()->setObjectName(QString::number(i));
        group.addPreviewItem(items.back());
    }
    auto* grid = group.findChild<QGridLayout*>("gridLayout");
    ASSERT_TRUE(grid);
    auto cellOf = [grid](QWidget* widget) {
        // A widget missing from the grid leaves row and column at -1, which matches no expected
        // cell.
        int row = -1, column = -1, rows = 0, columns = 0;
        grid->getItemPosition(grid->indexOf(widget), &row, &column, &rows, &columns);
        return std::make_pair(row, column);
    };
    const std::pair<int, int> cells[] = { { 0, 0 }, { 0, 1 }, { 1, 0 }, { 1, 1 }, { 2, 0 } };
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(cellOf(items[size_t(i)]), cells[i]) << i;

    // Deleting a widget takes it out of the layout but leaves its cell (0, 1) empty; reposition()
    // then moves item 2 there, item 3 to (1, 0) and item 4 to (1, 1).
    delete items[1];
    // The pointer is dangling now and has to go before the list is used again.
    items.erase(items.begin() + 1);
    group.reposition();
    ASSERT_EQ(grid->count(), 4);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(cellOf(items[size_t(i)]), cells[i]) << items[size_t(i)]->objectName().toStdString();
}

// Loads each path straight from the resources and renders it, so a missing file and a picture that
// draws next to nothing both fail.
TEST(ResourceIcons, EveryNamedIconRenders)
{
    // Their users bring the resources in.
    FilmStripWidget strip;
    ThumbnailGroup group;
    auto* open = strip.findChild<QPushButton*>("openPushButton");
    ASSERT_TRUE(open);
    EXPECT_FALSE(open->icon().pixmap(24, 24).isNull());
    for (const char* path : { ":/Style/Images/loading.svg", ":/Style/Images/save.svg", ":/Style/Images/close.svg",
             ":/Style/Images/folder_icon.svg", ":/Style/Images/plus.svg", ":/Style/Images/play-orange.svg" }) {
        SCOPED_TRACE(path);
        QSvgRenderer renderer{ QString::fromLatin1(path) };
        ASSERT_TRUE(renderer.isValid());
        QImage image(32, 32, QImage::Format_ARGB32);
        image.fill(Qt::transparent);
        {
            QPainter painter(&image);
            renderer.render(&painter);
        }
        // Counts the pixels that are no longer fully transparent; more than 20 of the 1024 must be
        // touched, which a valid but empty picture would not reach.
        int painted = 0;
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 32; ++x)
                painted += qAlpha(image.pixel(x, y)) > 0;
        EXPECT_GT(painted, 20);
    }
}
