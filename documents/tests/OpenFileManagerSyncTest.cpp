// Copies from the current image to the other open images: presets, scene
// presets, crops, RAW settings and background balancing.
#include "OpenFileManager.h"

#include <gtest/gtest.h>

#include <QUndoStack>

#include "Environment.h"
#include "ImageModel.h"
#include "Preset.h"
#include "PresetGroup.h"
#include "PresetManager.h"
#include "QVXMParams.h"
#include "QVXMPlatform.h"

namespace {

// Five images with the third one current, so "forward" means indexes 3 and 4, while 0 and 1 show
// whether an operation also reached backwards.
class ApplyToAll : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The deleter posts a deferred delete, so a document goes away through the event loop and
        // not at the moment its last reference is dropped. The paths need not exist on disk.
        for (int i = 0; i < 5; ++i)
            m_images << SharedVxmImage(new VxmImage(QStringLiteral("/photos/%1.jpg").arg(i)), &QObject::deleteLater);
        m_list.addImages(m_images, false);
        m_list.setCurrentFileIndex(2);
    }
    // The switch is static and outlives the fixture. Without this reset, a test that turns it off
    // would change the ones that run after it.
    void TearDown() override { Environment::setImagesNeedCategoryPresetOnLoad(true); }

    // Undo steps per image, in list order. Comparing the whole list shows which images an
    // operation touched and also that it added no second step to one already done.
    QList<int> undoSteps() const
    {
        QList<int> steps;
        for (const SharedVxmImage& image : m_images)
            steps << image->undoStack()->count();
        return steps;
    }

    // A scene group: class 1 -> uid 10, class 2 -> uid 20; the images
    // detected as 1, 2, 1, 2, 1.
    void setUpScenes()
    {
        auto* group = new PresetGroup(QStringLiteral("Scenes"));
        for (int uid : { 10, 20 }) {
            auto preset = QSharedPointer<Preset>::create();
            preset->setUid(uid);
            // The strength repeats the uid, so the two presets differ in content as well as in
            // identity.
            preset->params(0)->iStrength = uid;
            group->appendPreset(preset);
        }
        group->setLabelsToUid({ { 1, 10 }, { 2, 20 } });
        group->setDefaultUid(10);
        m_catalogue.appendGroup(group);
        m_catalogue.setCategoryPresetGroup(group);
        // Only tests that call setUpScenes() give the list a preset manager; the others run
        // without scene presets.
        m_list.setPresetManager(&m_catalogue);
        for (int i = 0; i < m_images.size(); ++i)
            m_images[i]->setDetectedClass(VXMAIDetection { 1 + i % 2, 0, 0, 0, 1, 0 });
        m_scene[1] = group->presetByGuid(1);
        m_scene[2] = group->presetByGuid(2);
    }

    // Declared before m_list and therefore destroyed after it, so the manager handed to the list
    // outlives the list.
    PresetManager m_catalogue;
    OpenFileManager m_list { nullptr, 1 };
    QList<SharedVxmImage> m_images;
    // Indexed by detected class, so image i expects m_scene[1 + i % 2]. Slot 0 stays null.
    QSharedPointer<Preset> m_scene[3];
};

} // namespace

TEST_F(ApplyToAll, TheCurrentPresetGoesForwardOrToEveryOtherImage)
{
    auto chosen = QSharedPointer<Preset>::create();
    chosen->params(0)->iStrength = 77;
    // PUSH records the change on the undo stack, which is the single step that image 2 shows in
    // the counts below.
    m_images[2]->setPreset(chosen, QStringLiteral("settings"), PUSH);

    m_list.synchronizeCurrentPresetForward();
    EXPECT_EQ(undoSteps(), (QList<int> { 0, 0, 1, 1, 1 }));
    // Shared pointers compare by address: the images hold the same preset object, not equal
    // copies.
    EXPECT_EQ(m_images[3]->preset(), chosen);
    EXPECT_NE(m_images[1]->preset(), chosen);

    m_list.synchronizeCurrentPresetToAll();
    EXPECT_EQ(undoSteps(), (QList<int> { 1, 1, 1, 1, 1 })); // 3 and 4 hold it already
    for (const SharedVxmImage& image : m_images)
        EXPECT_EQ(image->preset(), chosen);
    // Taking over a chosen preset also clears the request for a scene preset, which would
    // otherwise still be pending.
    EXPECT_FALSE(m_images[0]->needsCategoryPreset());
}

TEST_F(ApplyToAll, InCategoryModeEachImageTakesItsOwnScenePreset)
{
    setUpScenes();
    // Image 2 is of class 1, so this is its own scene preset. A plain copy would hand the same one
    // to image 1, which is of class 2, and the loop would fail at i = 1.
    m_images[2]->setPreset(m_scene[1], QStringLiteral("settings"), PUSH);
    m_list.synchronizeCurrentPresetToAll();
    for (int i = 0; i < m_images.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(m_images[i]->preset(), m_scene[1 + i % 2]);
        // Unlike after a plain copy, the images go on following their scene.
        EXPECT_TRUE(m_images[i]->needsCategoryPreset());
    }
    EXPECT_EQ(undoSteps(), (QList<int> { 1, 1, 1, 1, 1 }));
}

TEST_F(ApplyToAll, CategoryPresetsForAllNeedTheSwitch)
{
    setUpScenes();
    Environment::setImagesNeedCategoryPresetOnLoad(false);
    m_list.setCategoryPresetToAll();
    EXPECT_EQ(undoSteps(), (QList<int> { 0, 0, 0, 0, 0 }));

    Environment::setImagesNeedCategoryPresetOnLoad(true);
    m_list.setCategoryPresetToAll();
    for (int i = 0; i < m_images.size(); ++i)
        EXPECT_EQ(m_images[i]->preset(), m_scene[1 + i % 2]);
}

TEST_F(ApplyToAll, CropsReachTheShownModelsExceptOnReset)
{
    ImageModel model;
    // The second size is the full resolution. The crop below is in fractions, so half of 400 x 300
    // gives an origin of (200, 150) and a size of 200 x 150.
    model.setSize(QSize(40, 30), QSize(400, 300));
    m_images[1]->setImageModel(&model);
    CropSettings crop;
    crop.rect = QRectF(0.5, 0.5, 0.5, 0.5);
    m_list.setCropToAll(crop);
    for (const SharedVxmImage& image : m_images)
        EXPECT_EQ(image->cropSettings(), crop);
    EXPECT_EQ(model.cropRectFullRes(), QRectF(200, 150, 200, 150));

    m_list.resetCropToAll();
    EXPECT_EQ(m_images[1]->cropSettings(), CropSettings());
    // The reset changes the stored settings but leaves the attached model at its old rectangle.
    EXPECT_EQ(model.cropRectFullRes(), QRectF(200, 150, 200, 150));
    EXPECT_EQ(undoSteps(), (QList<int> { 2, 2, 2, 2, 2 }));

    HeadCropProperties head;
    m_list.setHeadCropToAll(head);
    EXPECT_TRUE(m_images[4]->cropSettings().headCrop);
    // The model is a local variable while the images belong to the fixture, so the pointer is
    // cleared before the model goes out of scope.
    m_images[1]->setImageModel(nullptr);
}

TEST_F(ApplyToAll, RawSettingsGoForwardAsCopies)
{
    // Edited in place, without the undo stack, so image 2 still counts 0 steps afterwards.
    m_images[2]->rawParams()->fExposure = 2.0f;
    m_images[2]->rawParams()->bExposure = true;
    m_list.synchronizeCurrentRawSettingsForward();
    EXPECT_EQ(undoSteps(), (QList<int> { 0, 0, 0, 1, 1 }));
    EXPECT_FLOAT_EQ(m_images[3]->rawParams()->fExposure, 2.0f);
    // Pointer comparison: each image needs its own parameter object, or a later edit to one would
    // show up in the others.
    EXPECT_NE(m_images[3]->rawParams(), m_images[2]->rawParams());
    EXPECT_NE(m_images[3]->rawParams(), m_images[4]->rawParams());

    // The last image has nothing after it, so the second call must leave the counts as they were.
    m_list.setCurrentFileIndex(4);
    m_list.synchronizeCurrentRawSettingsForward();
    EXPECT_EQ(undoSteps(), (QList<int> { 0, 0, 0, 1, 1 }));
}

TEST_F(ApplyToAll, InitialBackgroundIsMeanPlusSpread)
{
    EXPECT_EQ(m_list.initialBG(1.0), 0u);
    // By channel the pairs are 16 and 48, 32 and 64, 48 and 80, each value 16 away from its mean.
    // The sample deviation is sqrt((256 + 256) / (2 - 1)) = 22.63, so red becomes 32 + 22.63, cut
    // to 54.
    const uint measured[] = { 0x102030, 0x304050 };
    for (int i = 0; i < 2; ++i) {
        VXMDetector* detector = QVXMPlatform::defaultDetector();
        detector->bDoneBGDetection = true;
        detector->rgbBG = measured[i];
        m_images[i]->setDetector(detector);
        if (i == 0) {
            EXPECT_EQ(m_list.initialBG(1.0), 0u); // one measurement has no spread
        }
    }
    // Channel means 32, 48, 64 plus a spread of 22.63, truncated.
    EXPECT_EQ(m_list.initialBG(1.0), uint((54 << 16) | (70 << 8) | 86));
    EXPECT_EQ(m_list.initialBG(0.0), uint((32 << 16) | (48 << 8) | 64));
    // A factor of 100 would add about 2263 to each channel, so the channels must stop at 255 and
    // not spill into their neighbours.
    EXPECT_EQ(m_list.initialBG(100.0), 0xFFFFFFu);
}

TEST_F(ApplyToAll, BackgroundBalancingSwitchesEveryImage)
{
    QVXMParams mask(4);
    mask.params[0].bgm_iTolerance = 33;
    mask.params[0].bgm_iBG = 77;
    m_list.setJobBGMaskParam(&mask);
    EXPECT_EQ(m_list.jobBGMaskParams()->params[0].bgm_iTolerance, 33);

    // With no images listed and the last argument false, the tolerance is still copied from the
    // mask but its bgm_iBG is not.
    m_list.synchronizePostprocessingBG(true, 0x405060, {}, &mask, false);
    EXPECT_TRUE(m_list.bgApplied());
    EXPECT_EQ(m_list.bgRgb(), 0x405060u);
    for (const SharedVxmImage& image : m_images) {
        const VXMParams* layer = image->preset()->params(0);
        EXPECT_TRUE(layer->bgm_bApply);
        EXPECT_EQ(layer->bgm_rgbTarget, 0x405060u);
        EXPECT_EQ(layer->bgm_iTolerance, 33);
        EXPECT_NE(layer->bgm_iBG, 77); // per-image values only on request
    }

    m_list.synchronizePostprocessingBG(true, 0x405060, { m_images[1] }, &mask, true);
    EXPECT_EQ(m_images[1]->preset()->params(0)->bgm_iBG, 77);

    // Switching off clears the apply flag in the layers and nothing else checked here: the 0
    // passed as colour does not replace the target, and the list keeps its own flag and colour
    // until the images are closed.
    m_list.synchronizePostprocessingBG(false, 0, {}, nullptr);
    for (const SharedVxmImage& image : m_images) {
        EXPECT_FALSE(image->preset()->params(0)->bgm_bApply);
        EXPECT_EQ(image->preset()->params(0)->bgm_rgbTarget, 0x405060u);
    }
    EXPECT_TRUE(m_list.bgApplied());
    EXPECT_EQ(m_list.bgRgb(), 0x405060u);

    m_list.removeAllImages();
    EXPECT_FALSE(m_list.bgApplied());
    EXPECT_EQ(m_list.bgRgb(), 0u);
}
