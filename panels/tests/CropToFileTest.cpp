// A crop drawn in the crop panel's frame over a photograph and applied,
// given as the document's engine record with the photograph to the real
// engine host's file writing (the outside libraries of build/bin): the
// written file has the frame's size in image pixels, upright, turned and
// flipped.
#include "CropWidget.h"

#include "Environment.h"
#include "QVXMParams.h"
#include "QVXMPlatform.h"
#include "TestPhotos.h"

#include <QComboBox>
#include <QImage>
#include <QImageReader>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace {

const char kPhoto[] = "coffee.png";

// Joins a shown view, a real panel and an image record. The settings the panel records are fed
// back into the image, and the writing step later takes its crop from there.
class CropToFile : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string why;
        const std::string folder = vxmtest::testPhotoFolder(&why);
        VXM_NEED_TEST_PHOTOS(folder, why);
        ASSERT_TRUE(m_dir.isValid());
        Environment::initApp(QStringLiteral("Orbeline"), QStringLiteral("Crop To File Test"), QStringLiteral("1"));
        // A default-constructed QSettings finds its store by the application's organisation and
        // name, so the clearing follows initApp. It keeps values of an earlier run out of the
        // panel.
        QSettings().clear();
        Environment::setProductId("Lumvane Photo");
        Environment::setBinDirectory(QStringLiteral(LUMVANE_BIN_DIR));
        Environment::setWorkDirectory(m_dir.path());
        m_photo = QString::fromStdString(folder) + QLatin1Char('/') + QLatin1String(kPhoto);
        // An unreadable file gives an invalid size, which the assert below catches before the
        // frame arithmetic depends on it.
        m_size = QImageReader(m_photo).size();
        ASSERT_TRUE(m_size.isValid());
        m_image = SharedVxmImage::create(m_photo);
        // The sizes and the ready status are set by hand, and they are enough for drawing a frame.
        // The engine is given the photograph's path separately in written().
        m_image->setImageSizes(m_size, m_size);
        m_image->setLoadStatus(VxmImage::READY);
        m_view.resize(805, 605);
        m_view.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&m_view));
        m_panel = std::make_unique<CropWidget>();
        m_panel->setOverlayTarget(&m_view);
        // Only recorded changes are stored. Entering crop mode sends the whole image unrecorded,
        // for display, and storing that would overwrite the image's crop. With the image as
        // context object, the connection ends when the image is destroyed.
        QObject::connect(m_panel.get(), &CropWidget::requestSettingsChange, m_image.data(),
                         [this](const CropSettings& s, bool record) {
                             if (record)
                                 m_image->setCropSettings(s, NO_PUSH);
                         });
        m_panel->imageChanged(m_image);
    }

    // Draws a new frame with the mouse from a to b, in fractions of the
    // overlay's image frame, and gives the frame in image pixels.
    QSizeF draw(QPointF a, QPointF b)
    {
        CropOverlay* overlay = m_panel->overlay();
        const QRectF image = overlay->imageFrame();
        const auto at = [&](QPointF f) {
            return QPoint(qRound(image.left() + f.x() * image.width()), qRound(image.top() + f.y() * image.height()));
        };
        QTest::mousePress(overlay, Qt::LeftButton, Qt::NoModifier, at(a));
        // Four even steps, the last landing on b: from x = 0.1 to 0.7 the moves go to 0.25, 0.4,
        // 0.55 and 0.7.
        for (int i = 1; i <= 4; ++i) {
            const QPointF f = a + (b - a) * (i / 4.0);
            QMouseEvent e(QEvent::MouseMove, at(f), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(overlay, &e);
        }
        QTest::mouseRelease(overlay, Qt::LeftButton, Qt::NoModifier, at(b));
        // The frame is read back from the overlay and not computed from a and b, so the rounding
        // of the mouse positions is already part of the expected size.
        const QRectF rel = overlay->getCropRect();
        // At 90 or 270 degrees, of either sign, the picture's sides are swapped, and the fractions
        // refer to the turned picture.
        const bool quarter = std::lround(std::abs(m_panel->getCropSettings().angle)) % 180 == 90;
        const QSizeF oriented = quarter ? QSizeF(m_size.height(), m_size.width()) : QSizeF(m_size);
        return QSizeF(rel.width() * oriented.width(), rel.height() * oriented.height());
    }

    QSize written(const QString& name)
    {
        const QString out = m_dir.filePath(name);
        QVXMPlatform platform;
        QVXMParams stack(4);
        VXMSaveSettings save {};
        save.JPEGQuality = 0.95f;
        save.depth = 8;
        save.iDefaultDPI = 72;
        VXMCropSettings crop = m_image->cropSettings().toVXMSettings();
        VXMDetector detector {};
        // EXPECT and not ASSERT, because ASSERT can only return from a void function. If no file
        // was written, the size read back is invalid and the caller's comparison fails too.
        EXPECT_EQ(platform.processImageFromPath(m_photo, out, &stack, false, &save, &crop, false, QString(), nullptr, 0,
                                                0, nullptr, nullptr, {}, &detector),
                  0);
        return QImageReader(out).size();
    }

    QTemporaryDir m_dir;
    QString m_photo;
    QSize m_size;
    SharedVxmImage m_image;
    QWidget m_view;
    // Declared last and so destroyed first, while the view that holds its overlay and the image it
    // was given still exist.
    std::unique_ptr<CropWidget> m_panel;
};

TEST_F(CropToFile, TheFileHasTheFramesSize)
{
    const struct {
        const char* turn; // a button pressed first, or none
        const char* name;
    } cases[] = {
        { nullptr, "upright.png" },
        { "rotateCWButton", "turned.png" },
        { "horizontalFlipButton", "flipped.png" },
    };
    for (const auto& c : cases) {
        // The cases share one fixture, so the crop and the turn of the case before are cleared in
        // the image first and then shown to the panel.
        m_image->setCropSettings(CropSettings(), NO_PUSH);
        m_panel->imageChanged(m_image);
        // A turn leaves crop mode to the user, who enters it next.
        if (c.turn)
            m_panel->findChild<QPushButton*>(QLatin1String(c.turn))->click();
        m_panel->toggleCropMode(true, true);
        ASSERT_NE(m_panel->overlay(), nullptr) << c.name;
        m_panel->findChild<QComboBox*>(QStringLiteral("aspectRatioComboBox"))->setCurrentIndex(1);
        const QSizeF frame = draw(QPointF(0.1, 0.15), QPointF(0.7, 0.8));
        // Makes sure that a frame was really drawn; otherwise two tiny sizes could agree within
        // the tolerance below.
        ASSERT_GT(frame.width(), 50) << c.name;
        // The click sends the recorded settings straight to the connected lambda, so the image
        // already holds the crop when written() reads it.
        m_panel->findChild<QPushButton*>(QStringLiteral("applyCropButton"))->click();
        ASSERT_EQ(m_panel->overlay(), nullptr) << c.name;
        const QSize file = written(QLatin1String(c.name));
        // The frame has fractions of a pixel and the file has not, hence the tolerance of one
        // pixel.
        EXPECT_NEAR(file.width(), frame.width(), 1.0) << c.name;
        EXPECT_NEAR(file.height(), frame.height(), 1.0) << c.name;
    }
}

} // namespace
