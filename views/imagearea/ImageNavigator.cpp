/*
 * Draws the document's low-resolution corrected picture, cut to the crop and centred in the
 * widget, and outlines in it the region last reported by the followed image area. The document
 * supplies the picture, the image model the crop and transforms, and the area the region; a change
 * in one of them ends in update(). paintEvent builds the matrix from full-resolution image
 * coordinates to the widget and stores its inverse, which the mouse handlers use through
 * mapToImage, so clicks are read against the last completed painting.
 */
#include "ImageNavigator.h"

#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QScreen>

#include "ImageArea.h"
#include "ImageModel.h"

namespace {

// Position and size are rounded separately, so the right edge may differ from the rounded
// original: x 0.4 with width 1.4 gives 0 and 1, though the edge at 1.8 would round to 2.
QRect rounded(const QRectF& r)
{
    return QRect(qRound(r.x()), qRound(r.y()), qRound(r.width()), qRound(r.height()));
}

} // namespace

ImageNavigator::ImageNavigator(QWidget* parent)
    : QWidget(parent)
{
}

// Hides the overloads of QWidget::update, so that &ImageNavigator::update names a single function
// in connect.
void ImageNavigator::update()
{
    QWidget::update();
}

void ImageNavigator::setImageArea(ImageArea* area, bool disconnectPrevious)
{
    // With disconnectPrevious false the earlier area stays connected and its regions still arrive
    // here. With true, the earlier area must still exist.
    if (disconnectPrevious && m_imageArea)
        disconnect(m_imageArea, &ImageArea::shownRegionChanged, this, &ImageNavigator::regionShownChanged);
    // A null area keeps the last region, so the frame is still drawn while the mouse handlers do
    // nothing.
    m_imageArea = area;
    if (area) {
        connect(area, &ImageArea::shownRegionChanged, this, &ImageNavigator::regionShownChanged);
        // shownRegion() is a view-space region; the frame is drawn from
        // untransformed image coordinates, as shownRegionChanged gives them.
        QRectF region = area->shownRegion();
        if (ImageModel* model = area->imageModel())
            region = model->viewTransform().inverted().mapRect(region);
        m_shownRegion = region;
    }
    update();
}

void ImageNavigator::activeImageAreaChanged(ImageArea* newArea, ImageArea* oldArea)
{
    // oldArea serves only as a flag; what gets disconnected is the stored m_imageArea.
    setImageArea(newArea, oldArea != nullptr);
    setImageModel(newArea ? newArea->imageModel() : nullptr);
}

void ImageNavigator::regionShownChanged(QRectF region)
{
    m_shownRegion = region;
    update();
}

void ImageNavigator::setVxmImage(SharedVxmImage image)
{
    if (m_image) {
        disconnect(m_image.data(), &VxmImage::requestImageModelChange, this, &ImageNavigator::setImageModel);
        // The null method removes the lambda connection, which can't be named; it is found through
        // its context object, this.
        disconnect(m_image.data(), &VxmImage::requestImageChange, this, nullptr);
    }
    m_image = image;
    if (m_image) {
        connect(m_image.data(), &VxmImage::requestImageChange, this, [this] { update(); });
        connect(m_image.data(), &VxmImage::requestImageModelChange, this, &ImageNavigator::setImageModel);
        setImageModel(m_image->imageModel());
    } else {
        setImageModel(nullptr);
    }
}

void ImageNavigator::setImageModel(ImageModel* model)
{
    // This also removes the destroyed handler. Left in place, the end of the old model would clear
    // the pointer to the new one.
    if (m_imageModel)
        disconnect(m_imageModel, nullptr, this, nullptr);
    m_imageModel = model;
    if (model) {
        connect(model, &QObject::destroyed, this, [this] { m_imageModel = nullptr; });
        connect(model, &ImageModel::requestCropChange, this, &ImageNavigator::update);
        connect(model, &ImageModel::requestTransformChange, this, &ImageNavigator::update);
    }
    update();
}

QPoint ImageNavigator::mapToImage(const QPoint& widgetPoint) const
{
    // Rounds to whole image pixels. Before the first completed painting the matrix is the
    // identity.
    return m_widgetToImage.map(widgetPoint);
}

void ImageNavigator::paintEvent(QPaintEvent*)
{
    if (!m_image || !m_imageModel)
        return;
    const QImage image = m_image->image(VxmImage::CORRECTED_LOWRES);
    if (image.width() < 1 || image.height() < 1)
        return;
    const QTransform v = m_imageModel->viewTransform();
    const QTransform r = m_imageModel->transform();
    const QRectF cl = m_imageModel->cropRectLowRes();
    const QRectF cf = m_imageModel->cropRectFullRes();
    // Guards the divisions below; the full-resolution height is not checked because only the width
    // goes into k.
    if (cl.width() <= 0 || cl.height() <= 0 || cf.width() <= 0)
        return;
    const double w = width();
    const double h = height();
    QScreen* screen = QGuiApplication::primaryScreen();
    const double ratio = screen ? screen->devicePixelRatio() : 1.0;

    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);

    // A rotation can move the picture's box off the origin: a quarter turn of 400 x 300 may put
    // its left edge at -300. Subtracting this corner brings the box back to 0, 0.
    const QPointF ef = v.mapRect(QRectF(0, 0, image.width(), image.height())).topLeft();
    // The smaller ratio fits the whole crop: a 400 x 400 crop at 0, 0 in a 200 x 100 widget gives
    // 0.25, so 100 x 100 shifted right by 50.
    const double s = qMin(w / cl.width(), h / cl.height());
    const QRectF m(cl.x() * s, cl.y() * s, cl.width() * s, cl.height() * s);
    const QTransform t0 = QTransform::fromScale(s, s)
        * QTransform::fromTranslate(w / 2 - (m.x() + m.width() / 2), h / 2 - (m.y() + m.height() / 2));
    painter.setClipRect(rounded(t0.mapRect(cl)));
    // Qt applies the leftmost matrix first: view transform, shift to the origin, then scaling and
    // centring.
    const QTransform t1 = v * QTransform::fromTranslate(-ef.x(), -ef.y()) * t0;
    const QRectF d = t1.mapRect(QRectF(0, 0, image.width(), image.height()));
    // Sized in device pixels to stay sharp: 100 x 75 at ratio 2 becomes 200 x 150, drawn again at
    // 100 x 75.
    const QRect deviceSize = rounded(QRectF(0, 0, ratio * d.width(), ratio * d.height()));
    QImage drawn = image.transformed(r, Qt::FastTransformation)
                       .scaled(deviceSize.size(), Qt::KeepAspectRatio, Qt::SmoothTransformation);
    drawn.setDevicePixelRatio(ratio);
    painter.drawImage(d.topLeft(), drawn);

    // Takes full-resolution coordinates to low-resolution ones, for example 400 / 4000 = 0.1,
    // since the shown region comes in full-resolution pixels.
    const double k = cl.width() / cf.width();
    const QTransform t2 = QTransform::fromScale(k, k) * t1;
    // Has to be computed while the crop clip is still set, because the clip bounds are part of the
    // intersection.
    const QRectF frame = t2.mapRect(m_shownRegion) & painter.clipBoundingRect() & QRectF(0, 0, w, h);
    const QRect frameSize = rounded(QRectF(0, 0, ratio * frame.width(), ratio * frame.height()));
    if (frameSize.width() > 0 && frameSize.height() > 0) {
        QPixmap pixmap(frameSize.size());
        pixmap.setDevicePixelRatio(ratio);
        pixmap.fill(Qt::transparent);
        {
            QPainter framePainter(&pixmap);
            framePainter.setPen(QPen(Qt::red, 1));
            // A one-pixel pen draws one pixel past the rectangle's width, so a 50-pixel pixmap
            // takes a 49-wide rectangle to keep its right and bottom lines.
            if (ratio == 1.0)
                framePainter.drawRect(QRectF(0, 0, pixmap.width() - 1, pixmap.height() - 1));
            else
                framePainter.drawRect(QRectF(0, 0, pixmap.width() / ratio, pixmap.height() / ratio));
        }
        painter.setClipping(false);
        painter.drawPixmap(frame.topLeft(), pixmap);
    }
    m_widgetToImage = t2.inverted();
}

void ImageNavigator::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The last region the area reported stays.
    update();
}

void ImageNavigator::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    m_mousePressed = true;
    if (m_imageArea)
        m_imageArea->setCenterOn(mapToImage(event->pos()));
}

void ImageNavigator::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_mousePressed)
        return;
    if (m_imageArea)
        m_imageArea->setCenterOn(mapToImage(event->pos()));
}

void ImageNavigator::mouseReleaseEvent(QMouseEvent*)
{
    m_mousePressed = false;
}

void ImageNavigator::leaveEvent(QEvent* event)
{
    m_mousePressed = false;
    QWidget::leaveEvent(event);
}
