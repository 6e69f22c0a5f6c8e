// The Photoshop host's document: loading its pixels for the editor and the
// analysis, correcting them in place, and showing images as the host's
// display procedure draws them.
#include "VXMPlatformMac.h"

#include <cstdlib>
#include <cstring>
#include <vector>

#include "BGMaskManager.h"
#include "BitmapUtils.h"
#include "Pipeline.h"
#include "PhotoshopHost.h"
#include "PrecalcParams.h"
#include "SerialQueue.h"

namespace {

// Edge in pixels of the squares that applyCS4ColorCorrectionTo hands to the host one at a time,
// which bounds its work buffers whatever the image size. An image 1300 pixels wide is cut into
// columns of 512, 512 and 276.
constexpr int kTile = 512;

// In, out and mask rectangles set to the filter rectangle with planes 0..2
// requested; false when the host refuses.
bool requestFilterArea(FilterRecord* r, bool reading)
{
    const VRect filter = GetFilterRect(r);
    SetInRect(r, filter);
    SetOutRect(r, filter);
    SetMaskRect(r, filter);
    if (reading) {
        r->inLoPlane = 0;
        r->inHiPlane = 2;
        r->inputRate = 1;
        r->maskRate = 1;
    } else {
        r->outLoPlane = 0;
        r->outHiPlane = 2;
    }
    // The host sets up the buffer and its row stride while it advances, so callers read inData,
    // inRowBytes, outData and outRowBytes after this has returned true. A missing callback counts
    // as a refusal.
    return r->advanceState && r->advanceState() == 0;
}

// A packed copy of the host's in buffer (rows of width x planes samples);
// null for modes and layouts the engine cannot take (RGB colour in 8 or
// 16 bits, 3 or 4 planes). The host's 16-bit samples run 0 .. 32768; the
// copy has the engine's full range 0 .. 65535.
Bitmap copyHostPixels(const FilterRecord* r, int width, int height, int planes, int depth)
{
    if (r->imageMode != plugInModeRGBColor && r->imageMode != plugInModeRGB48) {
        qWarning("Photoshop: image mode %d is not supported", int(r->imageMode));
        return Bitmap();
    }
    // This describes the host's own memory, whose stride may be longer than the samples of a row.
    // Copying row by row below leaves that padding behind.
    const Bitmap host = Bitmap::wrap(static_cast<uint8_t*>(r->inData), width, height, depth, planes,
        r->inRowBytes, Bitmap::DeviceRGB);
    if (host.isNull())
        return host;
    Bitmap copy = Bitmap::createUninitialized(width, height, depth, planes, Bitmap::DeviceRGB);
    if (copy.isNull())
        return copy;
    const size_t rowLength = size_t(width) * size_t(planes) * size_t(depth / 8);
    for (int y = 0; y < height; ++y) {
        std::memcpy(copy.row(y), host.row(y), rowLength);
        if (depth == 16) {
            auto* s = reinterpret_cast<uint16_t*>(copy.row(y));
            // Samples below 32768 double, so 16384 becomes 32768 and 32767 becomes 65534. 32768
            // itself would double to 65536 and wrap to 0 in 16 bits, hence the pin to 65535.
            // ProcessImageForPhotoshop reverses the mapping without loss for unchanged samples.
            for (size_t i = 0; i < size_t(width) * size_t(planes); ++i)
                s[i] = s[i] >= 32768 ? 65535 : uint16_t(s[i] << 1);
        }
    }
    return copy;
}

// The result points into the pixels of b and owns nothing, so b has to outlive it. hostDepth is
// the depth the host reports, while the sample offsets come from the bitmap itself.
VXMImageTransfer describeCopy(const Bitmap& b, int hostDepth)
{
    VXMImageTransfer t;
    std::memset(&t, 0, sizeof(t));
    // A flag rather than a bit count: 0 for host depths 8 to 15, 1 for anything else.
    t.depth = hostDepth >= 8 && hostDepth <= 15 ? 0 : 1;
    t.width = b.width();
    t.height = b.height();
    t.stride = b.bytesPerRow();
    t.bytesPerPixel = b.width() > 0 ? b.bytesPerRow() / b.width() : 0;
    t.data = b.data();
    // Samples are interleaved, so the second and third channels start inside the first pixel: at
    // bytes 1 and 2 for 8-bit samples, at bytes 2 and 4 for 16-bit ones.
    t.data2 = t.data + b.bitsPerSample() / 8;
    t.data3 = t.data + 2 * (b.bitsPerSample() / 8);
    return t;
}

} // namespace

bool VXMPlatformMac::hostSupportsPSMM()
{
    // Only one other host lacks the services, and it does not run here.
    return true;
}

// Replaces the current document with the host's filter area: reads the pixels, keeps an 8-bit full
// image and a preview, then queues the analysis. True means the images are in place, not that the
// analysis has finished; ProcessImageForPhotoshop waits for that itself. After a failure the
// previous document is already gone, since Destroy runs first.
bool VXMPlatformMac::LoadImageFromPhotoshop(void* filterRecord, ParametersPCStack* detection, int previewSize,
    float* originalScaling, bool convertTo8Bits, const std::string& fingerprint, IVXMAIEngine* aiEngineDynamic)
{
    auto* r = static_cast<FilterRecord*>(filterRecord);
    if (!r)
        return false;
    // Held until the method returns, so two reloads cannot interleave their teardown and setup.
    std::lock_guard<std::timed_mutex> reload(m_reloadMutex);
    Destroy(false);
    if (detection)
        detection->setDoFB(isSFBEnabled());
    // Has to be set before the colour corrections further down, because applyCS4ColorCorrectionTo
    // takes the host's display procedure from this member and does nothing without it.
    m_filterRecord = filterRecord;
    newAnalysisQueueAndStacks();
    if (detection)
        m_detectionParams->CopyParams(detection);
    m_ISO = -1;
    m_cameraModel = "nothing";
    m_bFlashNotFired = false;

    const int planes = r->inHiPlane - r->inLoPlane + 1;
    const VRect filter = GetFilterRect(r);
    m_iFullWidth = filter.right - filter.left;
    m_iFullHeight = filter.bottom - filter.top;
    if (!requestFilterArea(r, true))
        return false;
    const int depth = r->depth < 1 ? 8 : r->depth;
    const Bitmap host = copyHostPixels(r, m_iFullWidth, m_iFullHeight, planes, depth);
    if (host.isNull())
        return false;
    // The kept images are 8 bits whatever the host's depth: the engine
    // state holds 8-bit images only; processing reads the host afresh.
    (void)convertTo8Bits;
    const int maxSide = std::max(host.width(), host.height());
    // The longest side is passed as the target size, so this step changes the depth to 8 bits and
    // keeps the dimensions.
    Bitmap full = BitmapUtils::scaledImageRep(host, 1, maxSide, 8, Bitmap::DeviceRGB);
    if (full.isNull())
        return false;
    Bitmap preview = BitmapUtils::scaledImageRep(full, 1, previewSize > 0 ? previewSize : maxSide, 8,
        Bitmap::DeviceRGB);
    if (preview.isNull())
        return false;
    // Preview width over full width: a 1000 pixel preview of a 4000 pixel image gives 0.25.
    if (originalScaling)
        *originalScaling = float(preview.width()) / float(full.width());
    initImage(preview, true);
    initImageFull(full, true);

    // The originals are shown as the host shows them.
    Bitmap shownPreview = preview.deepCopy();
    // The conversion writes into the pixels it is given. Without deep copies it would also alter
    // the images just passed to initImage and initImageFull, and the analysis and corrections
    // would start from display colours.
    Bitmap shownFull = full.deepCopy();
    applyCS4ColorCorrectionTo(shownPreview);
    applyCS4ColorCorrectionTo(shownFull);
    {
        std::lock_guard<std::mutex> bitmaps(m_bitmapMutex);
        if (!shownPreview.isNull())
            m_originalImage = shownPreview;
        if (!shownFull.isNull())
            m_originalImageFull = shownFull;
    }

    // The operation captures this request by value because the method can return before it runs.
    // The AI engine is held as a bare pointer, so it must stay alive until the operation is done,
    // and so must this object.
    PrecalcRequest request;
    request.sfb = isSFBEnabled();
    request.fingerprint = fingerprint;
    request.aiEngine = aiEngineDynamic;
    if (std::shared_ptr<SerialQueue> queue = precalcQueue())
        queue->addOperation([this, request] { doPrecalcPreview(&request); });
    return true;
}

// Corrects the host's filter area in place: read the pixels, analyse them if asked, correct a
// packed copy, then write that copy to the out buffer. With doAnalysis false it reuses the results
// of an earlier analysis and fails if there are none.
bool VXMPlatformMac::ProcessImageForPhotoshop(void* filterRecord, ParametersPCStack* stack, bool doAnalysis,
    int analysisSize, const std::string& fingerprint, IVXMAIEngine* aiEngineDynamic)
{
    auto* r = static_cast<FilterRecord*>(filterRecord);
    if (!r || !stack)
        return false;
    // The SFB switch and the look contexts are set on this copy, which leaves the caller's stack
    // as it was.
    ParametersPCStack working(4);
    working.CopyParams(stack);
    working.setDoFB(isSFBEnabled());
    const VRect filter = GetFilterRect(r);
    const int width = filter.right - filter.left;
    const int height = filter.bottom - filter.top;
    if (width <= 0 || height <= 0)
        return false;
    const ParametersPC& first = working.params[0];
    // An opacity of 0 turns off correction, noise removal and red-eye alike, so the analysis is
    // not asked for them. SFB follows its own switch.
    const bool correction = working.doPC() && first.pcOpacity > 0;
    const bool noise = first.noiseRemovalOn && first.pcOpacity > 0;
    const bool redEye = first.redeye != 0 && first.pcOpacity > 0;
    const bool sfb = working.doFB();

    if (doAnalysis) {
        // A queued analysis may still be using m_precalc, which is deleted and rebuilt below.
        waitForAnalysis();
        m_ISO = -1;
        m_cameraModel.clear();
        m_bFlashNotFired = false;
        const int planes = r->inHiPlane - r->inLoPlane + 1;
        if (!requestFilterArea(r, true))
            return false;
        const Bitmap host = copyHostPixels(r, width, height, planes, r->depth);
        if (host.isNull())
            return false;
        const Bitmap full = BitmapUtils::scaledImageRep(host, 1, std::max(width, height), host.bitsPerSample(),
            Bitmap::DeviceRGB);
        const Bitmap small = BitmapUtils::scaledImageRep(
            full, 1, analysisSize > 0 ? analysisSize : std::max(width, height), host.bitsPerSample(), Bitmap::DeviceRGB);
        if (full.isNull() || small.isNull())
            return false;
        VXMImageTransfer fullDesc = describeCopy(full, r->depth);
        VXMImageTransfer smallDesc = describeCopy(small, r->depth);
        // The mask manager was built on the old PrecalcParams, so it goes first and is created
        // again after the new one exists.
        delete m_bgMaskManager;
        m_bgMaskManager = nullptr;
        delete m_precalc;
        m_precalc = new PrecalcParams(m_platformImpl);
        m_bgMaskManager = new BGMaskManager(m_platformImpl, m_precalc);
        // At most the first 32 characters are passed on, and an empty fingerprint becomes a null
        // pointer.
        const std::string fp = fingerprint.substr(0, 32);
        const int result = m_precalc->precalculateParams(&fullDesc, &smallDesc, nullptr, -1, "", false, nullptr,
            correction, noise, redEye, sfb, false, false, false, 0, stack->facesData(), stack->faceCount,
            fp.empty() ? nullptr : fp.c_str(), aiEngineDynamic);
        if (result != 0)
            qWarning("precalculateParams failed: %d", result);
    } else {
        // Results of an analysis queued by LoadImageFromPhotoshop are complete only after this
        // wait.
        waitForAnalysis();
    }
    if (!m_precalc)
        return false;
    if (r->progressProc)
        r->progressProc(1, 10);

    // The host's rows packed without gaps into a buffer of the engine's own.
    if (!requestFilterArea(r, true))
        return false;
    const int inPlanes = r->inHiPlane - r->inLoPlane + 1;
    // Depths below 8 count as one byte: depth 1 or 8 gives 1, depth 16 gives 2.
    const int bytesPerSample = std::max(r->depth, 8) / 8;
    const size_t rowLength = size_t(bytesPerSample) * size_t(width) * size_t(inPlanes);
    // Checked before copying, because each row read takes rowLength bytes. For 100 pixels of 3
    // planes at 16 bits that is 600; a shorter or negative stride is refused.
    if (!r->inData || r->inRowBytes < 0 || size_t(r->inRowBytes) < rowLength)
        return false;
    const Bitmap packed = copyHostPixels(r, width, height, inPlanes, r->depth);
    if (packed.isNull())
        return false;

    fillLutContextsInParams(&working);
    VexmoorImageTransfer image;
    std::memset(&image, 0, sizeof(image));
    image.depth = r->depth >= 8 && r->depth <= 15 ? 0 : 1;
    image.width = width;
    image.height = height;
    image.stride = int(rowLength);
    image.bytesPerPixel = int(rowLength / size_t(width));
    // The correction writes its result through these pointers, so packed holds the corrected
    // pixels afterwards.
    image.data = packed.data();
    image.data2 = image.data + bytesPerSample;
    image.data3 = image.data + 2 * bytesPerSample;
    applyCorrectionToBufferStacked(image, nullptr, &working, m_precalc, nullptr, -1, "", filterRecord, 1, 10,
        nullptr, nullptr);

    // The out buffer is requested only now. The source pixels are already in packed, so the host
    // is free to reuse its in buffer.
    if (!requestFilterArea(r, false))
        return false;
    const int outPlanes = r->outHiPlane - r->outLoPlane + 1;
    // The smaller of the two row lengths, so a differing plane count cannot make the copy run past
    // a row on either side.
    const size_t outLength = std::min(rowLength, size_t(bytesPerSample) * size_t(width) * size_t(outPlanes));
    if (!r->outData || r->outRowBytes < 0 || size_t(r->outRowBytes) < outLength)
        return false;
    for (int y = 0; y < height; ++y)
        std::memcpy(static_cast<uint8_t*>(r->outData) + size_t(y) * size_t(r->outRowBytes),
            packed.row(y), outLength);
    // Back to the host's range, directly in its buffer: 65535 becomes 32768, and other values are
    // halved, so 40000 becomes 20000.
    if (r->depth == 16) {
        // The host's 16-bit samples run 0 .. 32768.
        const VRect out = GetOutRect(r);
        const int samples = outPlanes * (out.right - out.left);
        for (int y = 0; y < out.bottom - out.top; ++y) {
            auto* s = reinterpret_cast<uint16_t*>(static_cast<uint8_t*>(r->outData) + size_t(y) * size_t(r->outRowBytes));
            for (int i = 0; i < samples; ++i)
                s[i] = s[i] == 65535 ? 32768 : uint16_t(s[i] >> 1);
        }
    }
    return true;
}

// Converts the corrected image of one size to the host's display colours, once. Each size has its
// own flag, because a second pass would convert colours that are already converted.
void VXMPlatformMac::applyPhotoshopColorCorrection(bool fullSize)
{
    if (!m_filterRecord)
        return;
    bool& converted = fullSize ? m_isFullColorCorrected : m_isColorCorrected;
    if (converted)
        return;
    Bitmap corrected, original;
    {
        std::lock_guard<std::mutex> bitmaps(m_bitmapMutex);
        corrected = fullSize ? m_correctedImageFull : m_correctedImage;
        original = fullSize ? m_originalImageDataFull : m_originalImageData;
    }
    // A corrected image still sharing the original's pixels gets its own.
    if (!corrected.isNull() && corrected.data() == original.data()) {
        // Converting shared pixels in place would change the original too. The member is read
        // again afterwards to pick up the separated bitmap.
        ownCorrectedPixels(fullSize);
        std::lock_guard<std::mutex> bitmaps(m_bitmapMutex);
        corrected = fullSize ? m_correctedImageFull : m_correctedImage;
    }
    applyCS4ColorCorrectionTo(corrected);
    converted = true;
}

// Runs the pixels of b through the host's display procedure tile by tile and writes the result
// over them. Bitmaps without exactly 4 samples per pixel are left as they are, as is everything
// when the host offers no display procedure.
void VXMPlatformMac::applyCS4ColorCorrectionTo(const Bitmap& b)
{
    auto* r = static_cast<FilterRecord*>(m_filterRecord);
    if (!r || !r->displayPixels || b.isNull() || b.samplesPerPixel() != 4)
        return;
    const int bytesPerSample = b.bitsPerSample() / 8;
    std::vector<uint8_t> planar;
    Bitmap target;
    int tileW = 0, tileH = 0;
    for (int top = 0; top < b.height(); top += kTile) {
        for (int left = 0; left < b.width(); left += kTile) {
            const int w = std::min(b.width(), left + kTile) - left;
            const int h = std::min(b.height(), top + kTile) - top;
            // Buffers are renewed only when the tile size changes, which happens at the right and
            // bottom edges and when a new row of tiles starts after a narrower one.
            if (w != tileW || h != tileH) {
                // Three 8-bit planes in one buffer, and the meshed target.
                planar.assign(size_t(w) * size_t(h) * 3, 0);
                target = Bitmap::create(w, h, b.bitsPerSample(), 4, Bitmap::DeviceRGB);
                tileW = w;
                tileH = h;
            }
            if (target.isNull())
                return;
            const size_t planeBytes = size_t(w) * size_t(h);
            // Rows taken bottom-up; the high byte of each 16-bit sample.
            for (int y = 0; y < h; ++y) {
                // Rows go in bottom-up but are copied back top-down after drawing. The two orders
                // belong together: changing one alone would flip each tile.
                const uint8_t* in = b.row(top + h - 1 - y) + size_t(left) * size_t(4 * bytesPerSample);
                uint8_t* p0 = planar.data() + size_t(y) * size_t(w);
                for (int x = 0; x < w; ++x, in += 4 * bytesPerSample)
                    for (int c = 0; c < 3; ++c)
                        p0[size_t(c) * planeBytes + size_t(x)] = bytesPerSample == 2 ? in[2 * c + 1] : in[c];
            }
            PSPixelMap map;
            std::memset(&map, 0, sizeof(map));
            map.version = 1;
            map.bounds = VRect { 0, 0, h, w };
            map.imageMode = plugInModeRGBColor;
            map.rowBytes = w;
            map.colBytes = 1;
            // Distance from one colour plane to the next. A full 512 x 512 tile has 262144 bytes
            // per plane, so its second plane starts at byte 262144 and its third at 524288.
            map.planeBytes = int32_t(planeBytes);
            map.baseAddr = planar.data();
            const VRect source { 0, 0, h, w };
            PSPlatformContext context { target.data(), target.bytesPerRow(), target.bitsPerSample(), 4, source };
            r->displayPixels(&map, &source, 0, 0, &context);
            for (int y = 0; y < h; ++y)
                std::memcpy(b.row(top + y) + size_t(left) * size_t(4 * bytesPerSample), target.row(y),
                    size_t(4 * bytesPerSample) * size_t(w));
        }
    }
}
