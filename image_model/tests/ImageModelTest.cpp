/*
 * Checks how ImageModel derives its pixel rectangles and how often it signals. The cases cover
 * unset sizes, a quarter turn with and without a crop, and repeated calls with equal values. Each
 * test builds its own model, so no state carries over.
 */
#include "ImageModel.h"

#include <gtest/gtest.h>

#include <QSignalSpy>

#include "CropSettings.h"

TEST(ImageModel, WithoutSizesTheCropRectanglesStayAsTheyWere)
{
    ImageModel model;
    CropSettings crop;
    crop.rect = QRectF(0.25, 0.25, 0.5, 0.5);
    model.applyCrop(crop);
    EXPECT_EQ(model.cropRectFullRes(), QRectF(0, 0, 0, 0));
    EXPECT_EQ(model.cropRectLowRes(), QRectF(0, 0, 0, 0));
    EXPECT_TRUE(model.hasCrop());
    // A preview width of 0 alone stops the calculation, though the full size is valid and a crop
    // is set.
    model.setSize(QSize(0, 10), QSize(40, 30));
    EXPECT_EQ(model.cropRectFullRes(), QRectF(0, 0, 0, 0));
}

TEST(ImageModel, QuarterTurnSwapsTheTransformedSize)
{
    ImageModel model;
    model.setSize(QSize(400, 300), QSize(4000, 3000));
    CropSettings crop;
    crop.angle = 90;
    // Zero width and height count as no crop, so the whole turned image is expected.
    crop.rect = QRectF();
    model.applyCrop(crop);
    EXPECT_EQ(model.cropRectFullRes(), QRectF(0, 0, 3000, 4000));
    EXPECT_EQ(model.cropRectLowRes(), QRectF(0, 0, 300, 400));
    // The view transform moves the turned image back to the origin.
    const QRectF view = model.viewTransform().mapRect(QRectF(0, 0, 4000, 3000));
    EXPECT_NEAR(view.left(), 0, 1e-9);
    EXPECT_NEAR(view.top(), 0, 1e-9);

    crop.rect = QRectF(0.5, 0, 0.5, 0.5);
    model.applyCrop(crop);
    EXPECT_EQ(model.cropRectFullRes(), QRectF(1500, 0, 1500, 2000));
}

TEST(ImageModel, SignalsOnlyWhatChanged)
{
    ImageModel model;
    QSignalSpy crops(&model, &ImageModel::requestCropChange);
    QSignalSpy transforms(&model, &ImageModel::requestTransformChange);
    model.setSize(QSize(10, 10), QSize(100, 100));
    model.setSize(QSize(10, 10), QSize(100, 100));
    EXPECT_EQ(transforms.count(), 1);
    EXPECT_EQ(crops.count(), 1);

    model.setCrop(QRectF(0, 0, 1, 1));
    model.setCrop(QRectF(0, 0, 1, 1));
    // One from setSize plus two from setCrop, which emits even for an equal rectangle.
    EXPECT_EQ(crops.count(), 3);

    CropSettings turned;
    turned.angle = 90;
    model.applyCrop(turned);
    EXPECT_EQ(transforms.count(), 2);
    EXPECT_EQ(crops.count(), 5);
    model.applyCrop(turned);
    EXPECT_EQ(transforms.count(), 2);
    // The equal transform is skipped, so only setCrop adds a signal.
    EXPECT_EQ(crops.count(), 6);
}
