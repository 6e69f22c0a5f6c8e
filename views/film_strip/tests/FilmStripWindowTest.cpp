// The film strip in a real window on a private virtual display: five open
// documents with solid thumbnails, the third current, grabbed from the
// screen. With LUMVANE_SCREENSHOT_DIR set the grabs are also written there.
#include "FilmStripItemDelegate.h"
#include "FilmStripWidget.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCursor>
#include <QDir>
#include <QGuiApplication>
#include <QListView>
#include <QPixmapCache>
#include <QScreen>
#include <QTest>

#include "Environment.h"
#include "OpenFileManager.h"
#include "VxmImage.h"

namespace {

// One fill colour per document, by index. None has all three channels above 200, so a bare
// thumbnail never counts as white in the button checks.
const QColor kColours[] = { QColor(200, 40, 40), QColor(40, 160, 60), QColor(50, 70, 200), QColor(170, 60, 170),
    QColor(190, 150, 30) };

// Compares channel by channel and ignores alpha. The tolerance is inclusive: with 8, a red of 200
// accepts 192 to 208.
bool near(QRgb a, QColor b, int tolerance)
{
    return std::abs(qRed(a) - b.red()) <= tolerance && std::abs(qGreen(a) - b.green()) <= tolerance
        && std::abs(qBlue(a) - b.blue()) <= tolerance;
}

// Strictly above 200 in each channel, so greys up to 200 do not count.
bool white(QRgb c)
{
    return qRed(c) > 200 && qGreen(c) > 200 && qBlue(c) > 200;
}

// QRect's right() and bottom() are the last pixels inside, hence the <= in both loops: a 16 by 16
// rectangle visits 256 pixels. The rectangle has to lie within the image.
int whitePixels(const QImage& image, const QRect& rect)
{
    int count = 0;
    for (int y = rect.top(); y <= rect.bottom(); ++y)
        for (int x = rect.left(); x <= rect.right(); ++x)
            count += white(image.pixel(x, y));
    return count;
}

class FilmStripWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The pixmap cache and the log file name are process-wide, so both are reset before and
        // after each test. The window-N paths are also reused by every case.
        QPixmapCache::clear();
        Environment::setLogFileName(QString());
    }
    void TearDown() override
    {
        // The images' deleter only posts a DeferredDelete event. Sending those events here
        // destroys the images before the next test starts.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QPixmapCache::clear();
        Environment::setLogFileName(QString());
    }

    // The strip's list as the screen shows it.
    QImage grab(QListView* list, const char* name)
    {
        // Waiting runs the event loop, so pending layout, hover and paint work reaches the screen
        // before it is read.
        QTest::qWait(150);
        QApplication::processEvents();
        QWidget* viewport = list->viewport();
        const QPoint origin = viewport->mapToGlobal(QPoint(0, 0));
        // Window 0 means the whole screen, so the viewport's origin is given in global
        // coordinates. At a device pixel ratio of 1, pixel (x, y) of the result is then viewport
        // position (x, y), which lets the test use item rectangles directly.
        const QImage shot = QGuiApplication::primaryScreen()
                                ->grabWindow(0, origin.x(), origin.y(), viewport->width(), viewport->height())
                                .toImage()
                                .convertToFormat(QImage::Format_RGB32);
        const QByteArray dir = qgetenv("LUMVANE_SCREENSHOT_DIR");
        if (!dir.isEmpty())
            shot.save(QDir(QString::fromLocal8Bit(dir)).filePath(QString::fromLatin1(name)));
        return shot;
    }
};

} // namespace

TEST_F(FilmStripWindow, ThumbnailsInOrderWithTheCurrentOutlinedAndHoverButtons)
{
    // The outline colour expected on the current item, and how many of the three button slots,
    // counted from the right, are filled on hover. The last two rows differ in the log file name
    // alone, which takes the count from 3 to 2.
    struct Case {
        const char* name;
        const char* product;
        const char* logFile;
        const char* selected;
        int buttons;
    };
    const Case cases[] = {
        { "editor", "Vexmoor Editor", "", FilmStripItemDelegate::OUTLINE_COLOR_SELECTED, 3 },
        { "product", "Lumvane Photo", "", FilmStripItemDelegate::OUTLINE_COLOR_SELECTED_LUMVANE, 3 },
        { "LR edition", "Lumvane Photo", "LumvaneLR", FilmStripItemDelegate::OUTLINE_COLOR_SELECTED_LUMVANE, 2 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Environment::setProductId(c.product);
        Environment::setLogFileName(QString::fromLatin1(c.logFile));
        const QSize thumb = Environment::thumbnailSize();
        // Declared before the strip, which is given its address, so that it is destroyed after the
        // strip.
        OpenFileManager files(nullptr, 1);
        FilmStripWidget strip;
        strip.setWindowFlag(Qt::FramelessWindowHint);
        strip.setFileManager(&files);
        strip.toggle(true);
        QList<SharedVxmImage> images;
        for (int i = 0; i < 5; ++i) {
            const QString path = QStringLiteral("/photos/window-%1.jpg").arg(i);
            images << SharedVxmImage(new VxmImage(path), &QObject::deleteLater);
            QPixmap pixmap(thumb);
            pixmap.fill(kColours[i]);
            // Stored under the image's own path before the image is added. The colour check below
            // passes only if the strip draws this pixmap.
            QPixmapCache::insert(path, pixmap);
        }
        files.addImages(images, false);
        files.setCurrentFileIndex(2);
        strip.resize(1000, 159);
        strip.move(20, 20);
        strip.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&strip));
        auto* list = strip.findChild<QListView*>("filmStrip");
        ASSERT_TRUE(list);
        // The strip covers screen rows 20 to 178, so a pointer at row 600 hovers no item during
        // the first grab.
        QCursor::setPos(0, 600);
        const QImage shot = grab(list, (QString(c.name) + "-strip.png").toLatin1().constData());

        std::vector<QRect> items;
        for (int i = 0; i < 5; ++i) {
            const QRect item = list->visualRect(list->model()->index(i, 0));
            ASSERT_TRUE(item.isValid());
            items.push_back(item);
            // The centre of the thumbnail, with 1 added for the outline: an item at left 0 with a
            // thumbnail 100 wide gives 51. The vertical counterpart takes the items to start at
            // row 0 of the viewport.
            const int midX = item.left() + 1 + thumb.width() / 2;
            const int midY = 1 + thumb.height() / 2;
            EXPECT_TRUE(near(shot.pixel(midX, midY), kColours[i], 8)) << "item " << i;
            if (i > 0)
                EXPECT_GT(item.left(), items[size_t(i) - 1].right());
            // The outline's top edge, away from the rounded corners.
            const QColor outline(i == 2 ? c.selected : FilmStripItemDelegate::OUTLINE_COLOR);
            EXPECT_TRUE(near(shot.pixel(midX, 1), outline, 24)) << "item " << i;
            // The same outline at its left edge, half way down.
            EXPECT_TRUE(near(shot.pixel(item.left() + 1, midY), outline, 24)) << "item " << i;
            // Three button slots, 16 pixels square and 20 apart. With right() at 159 they start at
            // 99, 119 and 139, and the last ends at 154. Without the pointer all must be free of
            // white.
            for (int dx : { -60, -40, -20 })
                EXPECT_EQ(whitePixels(shot, QRect(item.right() + dx, 8, 16, 16)), 0) << "item " << i;
        }

        // The pointer over the second item.
        const QRect second = items[1];
        // Row 80 is well below the button slots, which cover rows 8 to 23.
        QTest::mouseMove(list->viewport(), QPoint(second.left() + 30, 80));
        QCursor::setPos(list->viewport()->mapToGlobal(QPoint(second.left() + 30, 80)));
        QTest::qWait(200);
        const QImage hovered = grab(list, (QString(c.name) + "-hover.png").toLatin1().constData());
        // From right to left, so slot b is filled exactly when b is less than the case's count.
        // With 2 buttons, -20 and -40 are filled and -60 stays empty.
        std::vector<int> places = { -20, -40, -60 };
        for (size_t b = 0; b < places.size(); ++b) {
            const QRect button(second.right() + places[b], 8, 16, 16);
            const bool expected = int(b) < c.buttons;
            // A filled slot needs more than 4 white pixels of its 256; an empty one may have up to
            // 4.
            EXPECT_EQ(whitePixels(hovered, button) > 4, expected) << "button at right " << places[b];
        }
        // Buttons belong to the hovered item alone: the fourth item's rightmost slot must stay
        // empty.
        EXPECT_EQ(whitePixels(hovered, QRect(items[3].right() - 20, 8, 16, 16)), 0);
    }
}
