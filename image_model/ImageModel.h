#pragma once
// The geometry of one shown image: its preview and full-resolution sizes,
// the image transform chosen in the crop tool (flips and rotation), the
// view transform derived from it and the crop rectangle, kept in unit
// space (the transformed image as the unit square) and derived in pixels
// of both resolutions.
//
// Spaces: image space is the untransformed full-resolution image; view
// space is image space after the transform, moved so that the transformed
// image's bounding rectangle starts at (0, 0). One model per image
// document, created by the image loader with the document as parent. GUI
// thread only.

#include <QObject>
#include <QRectF>
#include <QSize>
#include <QTransform>

struct CropSettings;

class ImageModel : public QObject {
    Q_OBJECT
public:
    explicit ImageModel(QObject* parent = nullptr);

    // Flips and rotation (setTransform), then the crop rectangle (setCrop)
    // of the settings.
    void applyCrop(const CropSettings& settings);

    // The crop rectangle in transformed full-resolution / preview pixels;
    // the whole transformed image without a crop. Unchanged while either
    // size is unset.
    QRectF cropRectFullRes() const { return m_cropRectFullRes; }
    QRectF cropRectLowRes() const { return m_cropRectLowRes; }
    QTransform transform() const { return m_transform; }
    QTransform viewTransform() const { return m_viewTransform; }
    // The unit-space crop has a positive width and height.
    bool hasCrop() const;

    QSize sizeLowRes() const { return m_sizeLowRes; }
    QSize sizeFullRes() const { return m_sizeFullRes; }

public slots:
    // Emits requestCropChange always.
    void setCrop(QRectF cropRect);
    // Emits requestTransformChange, then requestCropChange, when it changes.
    void setTransform(QTransform transform);
    // As setTransform, when either size changes.
    void setSize(QSize lowRes, QSize fullRes);

signals:
    void requestCropChange();
    void requestTransformChange();

private:
    void calcViewTransform();
    void calcCroppedSizes();

    QTransform m_transform;
    QTransform m_viewTransform;
    QRectF m_crop { 0, 0, 0, 0 };
    QRectF m_cropRectLowRes { 0, 0, 0, 0 };
    QRectF m_cropRectFullRes { 0, 0, 0, 0 };
    QSize m_sizeLowRes { -1, -1 };
    QSize m_sizeFullRes { -1, -1 };
};
