// The head crop of an image document: crop rectangles framed around the
// primary face, and the faces the engine detected.
#include "VxmImage.h"

#include <QLineF>
#include <QPointF>
#include <QSizeF>

#include <algorithm>

#include "QVXMPlatform.h"

namespace {

const double kDetectedFaceSquare = 2.9456; // face square per eye distance, largest detected face
const double kPrimaryFaceSquare = 2.63; // the same when that face frames a head crop

// Makes the face square from the eyes when they sit in its upper half,
// then clips the face to the image.
void recalcFaceRectFromEyePos(QRectF* r, QPointF e1, QPointF e2, double width, double height, double factor)
{
    // Eyes that are swapped, outside the face or below its middle leave the engine's rectangle as
    // it came; only the clipping then applies.
    const double middle = r->y() + r->height() / 2;
    if (r->contains(e1) && r->contains(e2) && e1.x() < e2.x() && e1.y() < middle && e2.y() < middle) {
        // The square is centred half an eye distance below the midpoint of the eyes. With eyes at
        // (40, 50) and (60, 50) and factor 2.63, d is 20 and side is 52.6, so the square starts at
        // (23.7, 33.7).
        const double d = QLineF(e1, e2).length();
        const QPointF c = (e1 + e2) / 2;
        const double side = factor * d;
        *r = QRectF(c.x() - side / 2, c.y() + d / 2 - side / 2, side, side);
    }
    // Shrinking by the overhang before the move keeps the right edge in place: left -10 and width
    // 50 become left 0 and width 40.
    if (r->left() < 0) {
        r->setWidth(r->width() + r->left());
        r->moveLeft(0);
    }
    if (r->top() < 0) {
        r->setHeight(r->height() + r->top());
        r->moveTop(0);
    }
    if (r->right() > width)
        r->setRight(width);
    if (r->bottom() > height)
        r->setBottom(height);
}

} // namespace

// Returns the largest centred rectangle of the wanted ratio, in fractions of the image: 1:1 on
// 6000 x 4000 gives x 1/6, y 0, width 2/3, height 1. An unknown size or a ratio without positive
// sides gives the whole image.
QRectF VxmImage::getDefaultRegion(const HeadCropProperties& p) const
{
    const double w = m_sizeFullRes.width();
    const double h = m_sizeFullRes.height();
    if (w <= 0 || h <= 0 || p.ratioWidth <= 0 || p.ratioHeight <= 0)
        return QRectF(0, 0, 1, 1);
    const QSizeF s = QSizeF(p.ratioWidth, p.ratioHeight).scaled(QSizeF(w, h), Qt::KeepAspectRatio);
    return QRectF((w / 2 - s.width() / 2) / w, (h / 2 - s.height() / 2) / h, s.width() / w, s.height() / h);
}

// The result is in full-resolution pixels. An empty rectangle stands for no face, which the crop
// methods test with isEmpty().
QRectF VxmImage::largestDetectedFace(double eyeSquareFactor) const
{
    if (!m_platform)
        return QRectF(0, 0, 0, 0);
    VXM_FACE_FD* faces = nullptr;
    int count = 0;
    if (m_platform->getFaceListFD(&faces, &count) != 0 || !faces || count <= 0)
        return QRectF(0, 0, 0, 0);
    const VXM_FACE_FD* best = nullptr;
    for (int i = 0; i < count; ++i) {
        const int32_t* c = faces[i].coords;
        // Size means width alone here. Faces without a positive width are passed over, and the
        // first of equally wide faces wins.
        if (c[2] > 0 && (!best || c[2] > best->coords[2]))
            best = &faces[i];
    }
    if (!best)
        return QRectF(0, 0, 0, 0);
    const int32_t* c = best->coords;
    QRectF r(c[0], c[1], c[2], c[3]);
    const QPointF e1(c[4] + c[6] / 2.0, c[5] + c[7] / 2.0);
    const QPointF e2(c[8] + c[10] / 2.0, c[9] + c[11] / 2.0);
    recalcFaceRectFromEyePos(&r, e1, e2, m_sizeFullRes.width(), m_sizeFullRes.height(), eyeSquareFactor);
    return r;
}

QRectF VxmImage::getLargestFDFaceRect() const
{
    return largestDetectedFace(kDetectedFaceSquare);
}

QRectF VxmImage::getPrimaryFaceRect() const
{
    switch (m_faceSource) {
    case FACE_FROM_DETECTION:
        return largestDetectedFace(kPrimaryFaceSquare);
    case FACE_FROM_FACE_MODEL: // the face-marker model belongs to the views
    case NO_FACE_SOURCE:
        break;
    }
    return QRectF(0, 0, 0, 0);
}

// Changes headSize and the offsets in place so that the crop lies inside the image. Offsets are
// percentages of the crop's own size, measured from the face centre; without a face the properties
// stay as they were.
void VxmImage::fitHeadCropProperties(HeadCropProperties* p) const
{
    const QRectF f = getPrimaryFaceRect();
    if (!p || f.isEmpty() || p->ratioHeight == 0)
        return;
    const double W = m_sizeFullRes.width();
    const double H = m_sizeFullRes.height();
    const double fx = f.x(), fy = f.y(), fw = f.width(), fh = f.height();
    const double r = double(p->ratioWidth) / double(p->ratioHeight);
    double s = p->headSize;
    double cx = fx + fw / 2 + fw * s * r * p->horizontalOffset / 100;
    double cy = fy + fh / 2 + fh * s * p->verticalOffset / 100;
    // Shares of the image that the crop would take. A face 1000 wide with head size 5 and ratio
    // 0.8 on 3000 x 4000 gives gh 1.25 and gw 1.33, so the size drops to 3.75 and the crop is
    // centred across the full width.
    const double gh = fw * s / H;
    const double gw = fw * s * r / W;
    if (gh > 1 || gw > 1) {
        s /= std::max(gh, gw);
        p->headSize = s;
        if (gh > gw)
            cy = H / 2;
        else
            cx = W / 2;
    }
    const double halfHeight = fh * s / 2;
    const double halfWidth = fw * s * r / 2;
    if (cy - halfHeight < 0)
        cy = halfHeight;
    else if (cy + halfHeight > H)
        cy = H - halfHeight;
    if (cx - halfWidth < 0)
        cx = halfWidth;
    else if (cx + halfWidth > W)
        cx = W - halfWidth;
    p->horizontalOffset = (cx - (fx + fw / 2)) * 100 / (fw * s * r);
    p->verticalOffset = (cy - (fy + fh / 2)) * 100 / (fh * s);
}

// Works in whole pixels and returns fractions of the image. A 1000-pixel face at (1000, 1000) in a
// 3000 x 4000 image, head size 2, ratio 4:5 and no offset give 1600 x 2000 pixels from (700, 500).
QRectF VxmImage::getHeadCropRect(HeadCropProperties p, bool adjustHeadTop) const
{
    Q_UNUSED(adjustHeadTop); // the head top is never known (m_headTop stays -1)
    const QRectF f = getPrimaryFaceRect();
    if (f.isEmpty() || p.ratioHeight == 0)
        return getDefaultRegion(p);
    fitHeadCropProperties(&p);
    const int W = m_sizeFullRes.width();
    const int H = m_sizeFullRes.height();
    const int k = int(f.width());
    const int ch = int(p.headSize * k);
    const int cw = p.ratioWidth * ch / p.ratioHeight;
    const double centreX = int(f.x()) + k / 2 + p.horizontalOffset * cw / 100;
    const double centreY = int(f.y()) + k / 2 + p.verticalOffset * ch / 100;
    int left = std::max(0, int(centreX - cw / 2));
    int top = std::max(0, int(centreY - ch / 2));
    int width = cw;
    int height = ch;
    // The crop is moved back inside first; its width shrinks only when it is wider than the image.
    if (left + cw > W) {
        left = std::max(0, W - cw);
        width = W - left;
    }
    if (top + ch > H) {
        top = std::max(0, H - ch);
        height = H - top;
    }
    return QRectF(double(left) / W, double(top) / H, double(width) / W, double(height) / H);
}

// The reverse of getHeadCropRect(): the height of the crop sets the head size and its centre the
// offsets. Its width counts only towards the centre, since the ratio comes from p.
void VxmImage::updateHeadCropPropertiesForCropRect(HeadCropProperties* p, QRectF crop) const
{
    const QRectF f = getPrimaryFaceRect();
    if (!p || f.isEmpty() || p->ratioHeight == 0)
        return;
    const double W = m_sizeFullRes.width();
    const double H = m_sizeFullRes.height();
    const int k = int(f.height());
    if (k <= 0)
        return;
    p->headSize = crop.height() * H / k;
    const int ch = int(p->headSize * k);
    const int cw = p->ratioWidth * ch / p->ratioHeight;
    if (ch <= 0 || cw <= 0)
        return;
    p->horizontalOffset = ((crop.x() + crop.width() / 2) * W - (f.x() + f.width() / 2)) * 100 / cw;
    p->verticalOffset = ((crop.y() + crop.height() / 2) * H - (f.y() + f.height() / 2)) * 100 / ch;
    fitHeadCropProperties(p);
}

void VxmImage::setHeadCropSettings(HeadCropProperties p)
{
    CropSettings crop;
    crop.headCrop = true;
    crop.headCropProperties = p;
    // Without a face the rectangle keeps its default, but the request is stored, so
    // createAndCacheThumbnail() can frame it once a face is known.
    if (!getPrimaryFaceRect().isEmpty()) {
        HeadCropProperties fitted = p;
        fitHeadCropProperties(&fitted);
        crop.rect = getHeadCropRect(fitted, false);
    }
    setCropSettings(crop, PUSH);
}
