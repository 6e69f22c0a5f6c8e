// Copies of one image's decisions to other open images: presets, crops,
// RAW settings and the job-wide background balancing. Each touched image
// records its own undo step.
#include "OpenFileManager.h"

#include <QSet>

#include <algorithm>
#include <cmath>

#include "Environment.h"
#include "ImageModel.h"
#include "Preset.h"
#include "PresetManager.h"
#include "QVXMParams.h"

namespace {

const QString kSyncCommand = QStringLiteral("sync");
const QString kSettingsCommand = QStringLiteral("settings");

} // namespace

// The preset for the image's detected scene class; null without a preset manager, which the
// callers take as "no category preset".
QSharedPointer<Preset> OpenFileManager::categoryPreset(const SharedVxmImage& image) const
{
    if (!m_presetManager || !image)
        return {};
    return m_presetManager->presetForCategory(image->detectedClass().sceneClass);
}

void OpenFileManager::synchronizePresetTo(
    const QList<SharedVxmImage>& targets, bool categoryMode, const QSharedPointer<Preset>& currentPreset)
{
    for (const SharedVxmImage& image : targets) {
        if (categoryMode) {
            image->setPreset(categoryPreset(image), kSyncCommand, PUSH);
            image->setNeedsCategoryPreset(true);
        } else {
            image->setPreset(currentPreset, kSyncCommand, PUSH);
        }
    }
}

void OpenFileManager::synchronizeCurrentPresetForward()
{
    const SharedVxmImage current = currentImage();
    // An unreadable photograph has no settings of its own to hand on.
    if (!current || current->isUnreadable())
        return;
    const QSharedPointer<Preset> category = categoryPreset(current);
    const QSharedPointer<Preset> preset = current->preset();
    // Category mode means the current image carries the very preset object of its own class. If
    // its class maps to A and it carries A, an image whose class maps to B receives B, not A. The
    // test for null keeps a missing category preset from matching a missing preset.
    const bool categoryMode = category && preset == category;
    // Empty when the current image is the last, so nothing happens then.
    synchronizePresetTo(m_images.mid(m_currentIndex.load() + 1), categoryMode, preset);
}

void OpenFileManager::synchronizeCurrentPresetToAll()
{
    const SharedVxmImage current = currentImage();
    // An unreadable photograph has no settings of its own to hand on.
    if (!current || current->isUnreadable())
        return;
    const QSharedPointer<Preset> category = categoryPreset(current);
    const QSharedPointer<Preset> preset = current->preset();
    const bool categoryMode = category && preset == category;
    QList<SharedVxmImage> targets = m_images;
    // Outside category mode the current image already has the preset, so leaving it out spares it
    // an empty undo step. The index is valid because currentImage returned an image.
    if (!categoryMode)
        targets.removeAt(m_currentIndex.load());
    synchronizePresetTo(targets, categoryMode, preset);
}

void OpenFileManager::setCategoryPresetToAll()
{
    const SharedVxmImage current = currentImage();
    if (!current || !Environment::imagesNeedCategoryPresetOnLoad())
        return;
    // A current photograph that could not be read takes no preset; the
    // others still follow the new group.
    if (current->isUnreadable()) {
        QList<SharedVxmImage> others = m_images;
        others.removeAll(current);
        synchronizePresetTo(others, true, {});
        return;
    }
    // Must come before the call below, which chooses category mode by comparing the current
    // image's preset with the one for its class.
    current->setPreset(categoryPreset(current), kSyncCommand, PUSH);
    current->setNeedsCategoryPreset(true);
    synchronizeCurrentPresetToAll();
}

void OpenFileManager::setCropToAll(CropSettings cs)
{
    for (const SharedVxmImage& image : qAsConst(m_images)) {
        image->setCropSettings(cs, PUSH);
        // The settings are stored for each image; only those that have a model at the moment also
        // get the crop applied there.
        if (ImageModel* model = image->imageModel())
            model->applyCrop(cs);
    }
}

void OpenFileManager::setHeadCropToAll(HeadCropProperties cp)
{
    for (const SharedVxmImage& image : qAsConst(m_images))
        image->setHeadCropSettings(cp);
}

void OpenFileManager::resetCropToAll()
{
    for (const SharedVxmImage& image : qAsConst(m_images))
        image->setCropSettings(CropSettings(), PUSH);
}

void OpenFileManager::synchronizeCurrentRawSettingsForward()
{
    const SharedVxmImage current = currentImage();
    if (!current || !current->rawParams())
        return;
    const VXMRAWParams source = *current->rawParams();
    // Each image gets its own copy, so a later edit in one does not reach the others.
    for (const SharedVxmImage& image : m_images.mid(m_currentIndex.load() + 1))
        image->setCorrectionParamsRaw(QSharedPointer<VXMRAWParams>::create(source));
}

uint OpenFileManager::initialBG(double x) const
{
    int n = 0;
    double sum[3] = { 0, 0, 0 };
    double squares[3] = { 0, 0, 0 }; // squared deviations from the running mean
    for (const SharedVxmImage& image : m_images) {
        uint rgb = 0;
        // Images without a measured background are left out of n as well.
        if (!image->getDetectorBG(&rgb))
            continue;
        ++n;
        for (int c = 0; c < 3; ++c) {
            const double value = (rgb >> (16 - 8 * c)) & 0xFF;
            sum[c] += value;
            if (n >= 2) {
                // Adds the new value's share of the squared deviations without a second pass. For
                // 100 and 110: d = 2 * 110 - 210 = 10, and 100 / (2 * 1) = 50. With n = 2 the
                // spread is sqrt(50 / 1), about 7.07, so x = 1 gives 112 for this channel.
                const double d = n * value - sum[c];
                squares[c] += d * d / (double(n) * (n - 1));
            }
        }
    }
    if (n < 2)
        return 0;
    uint result = 0;
    for (int c = 0; c < 3; ++c) {
        const double mean = sum[c] / n;
        const double spread = std::sqrt(squares[c] / (n - 1));
        // The upper limit applies before the conversion to int, the lower one after it; a negative
        // x can take the sum below 0.
        const int channel = int(std::min(255.0, mean + x * spread));
        result |= uint(std::max(0, channel)) << (16 - 8 * c);
    }
    return result;
}

void OpenFileManager::setJobBGMaskParam(const QVXMParams* params)
{
    if (params)
        m_jobBGMaskParams->CopyJobBGMaskParams(params);
}

void OpenFileManager::synchronizePostprocessingBG(
    bool bDoBG, uint rgb, QList<SharedVxmImage> images, const QVXMParams* bgmaskParams, bool perImageParams)
{
    QList<SharedVxmImage> targets = images;
    // An empty list means all open images. The set keeps each image to its first place in the
    // order: page, film strip, then the rest.
    if (targets.isEmpty()) {
        // The images on screen first.
        QSet<VxmImage*> taken;
        const auto take = [&](const QList<SharedVxmImage>& list) {
            for (const SharedVxmImage& image : list) {
                if (!image || taken.contains(image.data()))
                    continue;
                taken.insert(image.data());
                targets << image;
            }
        };
        take(imagesOnCurrentPage());
        take(imagesVisibleOnFilmstrip());
        take(m_images);
    }

    for (const SharedVxmImage& image : qAsConst(targets)) {
        const QSharedPointer<Preset> preset = image ? image->preset() : QSharedPointer<Preset>();
        if (!preset)
            continue;
        // Works on a stack made for this image, so the changes below are not written into the
        // preset's own stack.
        QVXMParams stack(4);
        stack.CopyParams(preset->paramsStack());
        VXMParams& layer = stack.params[0];
        // When balancing is switched off only this flag changes in the layer; its colour and mask
        // values stay.
        layer.bgm_bApply = bDoBG;
        if (bDoBG) {
            layer.bgm_rgbTarget = rgb;
            m_bgApplied = true;
            m_bgRgb = rgb;
            stack.CopyJobBGMaskParams(bgmaskParams);
            // Runs after the job-wide copy, so these two values win for this image.
            if (perImageParams && bgmaskParams) {
                layer.bgm_iBG = bgmaskParams->params[0].bgm_iBG;
                layer.bgm_iFG = bgmaskParams->params[0].bgm_iFG;
            }
        }
        image->setCorrectionParams(layer, kSettingsCommand, PUSH);
    }
}
