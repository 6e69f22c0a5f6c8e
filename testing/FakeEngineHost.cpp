/*
 * Answers engine host calls from public fields and notes what each call was handed; nothing is
 * decoded or corrected. Pictures leave by two routes: GetImage lends pointers into the held
 * pixels, while CreateThumbnail and CreateMask hand out malloc copies that come back through
 * ReleaseThumbnail, with liveImages as the balance. Parameter stacks are copied on arrival, so a
 * test can read them after the caller's arrays are gone. The recorded fields keep the last call
 * only; the counters and the lists of added and replaced faces grow.
 */
#include "FakeEngineHost.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

// A given stride is taken as it is and must be at least width * channels, or the last row would
// run past the buffer. Width 5 with 3 channels packs to 15 bytes a row; stride 16 leaves one
// padding byte.
FakeEngineHost::Picture FakeEngineHost::Picture::pattern(int width, int height, int channels, int stride, bool bgr)
{
    Picture p;
    p.width = width;
    p.height = height;
    p.stride = stride > 0 ? stride : width * channels;
    p.alpha = channels == 4;
    p.bgr = bgr;
    p.pixels.assign(size_t(p.stride) * size_t(height), 0xEE); // row padding stays 0xEE
    // Pixel (2, 1), channel 1 gives 14 + 13 + 50 = 77; pixel (30, 10), channel 2 gives 210 + 130 +
    // 100 = 440, which wraps to 184.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            for (int c = 0; c < channels; ++c)
                p.pixels[size_t(y) * p.stride + size_t(x) * channels + c] = uint8_t((x * 7 + y * 13 + c * 50) & 0xFF);
    return p;
}

// Unchecked: the pixel must lie inside the picture. c counts bytes as stored, whatever bgr says.
// With stride 16 and 3 channels, pixel (2, 1) starts at byte 16 + 6 = 22.
uint8_t FakeEngineHost::Picture::sample(int x, int y, int c) const
{
    const int channels = alpha ? 4 : 3;
    return pixels[size_t(y) * stride + size_t(x) * channels + c];
}

FakeEngineHost::FakeEngineHost() = default;

// A null stack leaves given false, which tells it apart from a stack with no layers.
FakeEngineHost::StackCopy FakeEngineHost::copyStack(const VXMParamsStack* stack)
{
    StackCopy copy;
    if (!stack)
        return copy;
    copy.given = true;
    // Kept as handed over, even if negative; the array copies below clamp it, so -1 is recorded as
    // -1 with empty vectors.
    copy.count = stack->count;
    if (stack->params)
        copy.params.assign(stack->params, stack->params + std::max(0, int(stack->count)));
    // Masks run parallel to params and share their count; faces have a count of their own.
    if (stack->masks)
        copy.masks.assign(stack->masks, stack->masks + std::max(0, int(stack->count)));
    if (stack->crop)
        copy.crop = *stack->crop;
    if (stack->faces)
        copy.faces.assign(stack->faces, stack->faces + std::max(0, int(stack->faceCount)));
    return copy;
}

// Lends the picture's own memory, hence the non-const reference. The pointers hold until the pixel
// vector is changed, and the transfer must not go to ReleaseThumbnail, which would free memory the
// vector owns.
void FakeEngineHost::describe(Picture& picture, VXMImageTransfer* out)
{
    std::memset(out, 0, sizeof(*out));
    if (picture.isNull())
        return;
    out->width = picture.width;
    out->height = picture.height;
    out->stride = picture.stride;
    out->bytesPerPixel = picture.alpha ? 4 : 3;
    out->hasAlpha = picture.alpha;
    out->isBGR = picture.bgr;
    out->data = picture.pixels.data();
    // Pixels are interleaved, so the second and third channels begin one and two bytes in and
    // advance by bytesPerPixel.
    out->data2 = out->data + 1;
    out->data3 = out->data + 2;
}

void FakeEngineHost::handOut(const Picture& picture, VXMImageTransfer* out)
{
    std::memset(out, 0, sizeof(*out));
    out->width = picture.width;
    out->height = picture.height;
    out->stride = picture.stride;
    out->bytesPerPixel = picture.alpha ? 4 : 3;
    out->hasAlpha = picture.alpha;
    out->isBGR = picture.bgr;
    // At least one byte, because malloc(0) may return null and ReleaseThumbnail counts down only
    // for non-null data.
    out->data = static_cast<uint8_t*>(std::malloc(std::max<size_t>(1, picture.pixels.size())));
    if (!picture.pixels.empty())
        std::memcpy(out->data, picture.pixels.data(), picture.pixels.size());
    out->data2 = out->data + 1;
    out->data3 = out->data + 2;
    ++liveImages;
}

int FakeEngineHost::LoadImageFromPath(const char* path, VXMParamsStack* detectionStack, int previewSize,
    float* originalScaling, void*, VXMRAWParams*, IVXMAIEngine* aiEngineDynamic)
{
    ++loadCalls;
    loadedPath = path ? path : "";
    loadStack = copyStack(detectionStack);
    loadedPreviewSize = previewSize;
    loadedWithScaling = originalScaling != nullptr;
    loadedAiEngine = aiEngineDynamic;
    return loadStatus;
}

int FakeEngineHost::LoadImageFromPhotoshop(void*, VXMParamsStack*, int, float*, bool, const char*, IVXMAIEngine*)
{
    return -1;
}

// An empty picture is still answered with 0; the caller sees it by the null data and zero sizes.
int FakeEngineHost::GetImage(VXMImageTransfer* out, bool useOriginal, bool fullSize)
{
    if (!out)
        return -1;
    Picture& picture = useOriginal ? (fullSize ? originalFull : original) : (fullSize ? correctedFull : corrected);
    describe(picture, out);
    return 0;
}

// Leaves corrected and correctedFull as they are; a test that expects a changed image puts it
// there itself.
int FakeEngineHost::ApplyCorrection(VXMParamsStack* stack, VXMDetector* detector, bool needFullSize)
{
    ++applyCalls;
    applyStack = copyStack(stack);
    applyDetector = detector;
    applyFullSize = needFullSize;
    return applyStatus;
}

// Starts no work and never calls the callback; the test does so at a moment it chooses, through
// asyncCallback and asyncUserData.
int FakeEngineHost::ApplyCorrectionFullAsync(
    VXMParamsStack* stack, ProgressCallback callback, void* userData, VXMDetector*)
{
    ++asyncCalls;
    asyncStack = copyStack(stack);
    asyncCallback = callback;
    asyncUserData = userData;
    return 0;
}

int FakeEngineHost::ApplyPhotoshopColorCorrection(bool)
{
    ++photoshopCorrections;
    return 0;
}

// Works in two passes: with null data it only fills in the sizes, then the caller provides stride
// * height bytes and calls again. Only the preview pictures are used as the source.
int FakeEngineHost::CopyImageResizedForAI(VXMImageTransfer* out, bool useOriginal, int size, bool keepAspect)
{
    ++resizeCalls;
    if (!out || size <= 0 || resizeStatus != 0)
        return -1;
    const Picture& source = useOriginal ? original : corrected;
    if (source.isNull())
        return -1;
    int width = size;
    int height = size;
    if (keepAspect) {
        // The shorter side becomes size and the longer one grows, truncated to an int: 400x200 at
        // size 100 gives 200x100, and 200x400 gives 100x200.
        const double ratio = double(source.width) / double(source.height);
        if (ratio > 1)
            width = int(ratio * size);
        else
            height = int(size / ratio);
    }
    const int channels = source.alpha ? 4 : 3;
    // The fields are set one by one, without clearing the record, because data is the caller's
    // input here.
    out->depth = 0;
    out->width = width;
    out->height = height;
    out->bytesPerPixel = channels;
    out->stride = channels * width;
    out->hasAlpha = source.alpha;
    out->isBGR = source.bgr;
    if (!out->data)
        return 0;
    // Nearest neighbour is enough for a double.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            for (int c = 0; c < channels; ++c)
                out->data[size_t(y) * out->stride + size_t(x) * channels + c]
                    = source.sample(x * source.width / width, y * source.height / height, c);
    return 0;
}

// Touches no file; null strings are recorded as empty.
int FakeEngineHost::ProcessImageFromPath(const char* sourcePath, const char* destinationPath,
    VXMParamsStack* stack, bool, VXMSaveSettings*, VXMCropSettings*, bool, const char* exifComment,
    VXMImageTransfer*, ProgressCallback, void*, int fileNumber, int filesTotal, void*, VXMRAWParams*, IVXMAIEngine*,
    VXMDetector*)
{
    ++processCalls;
    processSource = sourcePath ? sourcePath : "";
    processDestination = destinationPath ? destinationPath : "";
    processComment = exifComment ? exifComment : "";
    processStack = copyStack(stack);
    processFileNumber = fileNumber;
    processFilesTotal = filesTotal;
    return processStatus;
}

int FakeEngineHost::ProcessImageForPhotoshop(void*, VXMParamsStack*, bool, int, const char*, IVXMAIEngine*)
{
    return -1;
}

std::vector<std::string> FakeEngineHost::GetListOfLuts()
{
    return luts;
}

// Lends faceList's storage, valid until the test changes the vector. The outputs are filled even
// when faceListStatus reports a failure.
int FakeEngineHost::GetFaceList(VXM_FACE** faces, int* count)
{
    ++faceListCalls;
    if (!faces || !count)
        return -1;
    *faces = faceList.empty() ? nullptr : faceList.data();
    *count = int(faceList.size());
    return faceListStatus;
}

int FakeEngineHost::GetFaceListFD(VXM_FACE_FD** faces, int* count)
{
    ++faceListFDCalls;
    if (!faces || !count)
        return -1;
    *faces = faceListFD.empty() ? nullptr : faceListFD.data();
    *count = int(faceListFD.size());
    return faceListFDStatus;
}

// Only recorded: faceList, and so GetFaceList's answer, stays as the test set it. The same goes
// for AddFaces and ResetFaces.
int FakeEngineHost::ReplaceFace(const VXM_FACE* face)
{
    if (!face)
        return -1;
    replacedFaces.push_back(*face);
    return replaceFaceStatus;
}

int FakeEngineHost::AddFaces(const VXM_FACE* faces, int count)
{
    if (!faces || count <= 0)
        return -1;
    if (addFacesStatus != 0)
        return addFacesStatus;
    addedFaces.insert(addedFaces.end(), faces, faces + count);
    return 0;
}

int FakeEngineHost::ResetFaces()
{
    ++resetFacesCalls;
    return 0;
}

int FakeEngineHost::GetHistogram(VXM_HISTOGRAM* out, VXMCropSettings* crop, bool original, int)
{
    ++histogramCalls;
    histogramCropGiven = crop != nullptr;
    // Reset when no crop is given, so that an earlier call's crop doesn't linger.
    histogramCrop = crop ? *crop : VXMCropSettings{};
    histogramOriginal = original;
    if (!out)
        return -1;
    if (histogramResult != 0)
        return histogramResult;
    *out = histogramAnswer;
    return 0;
}

// The size comes from originalFull; without that picture the result is -1, though the outputs are
// written all the same.
int FakeEngineHost::GetImageProperties(
    bool* isRaw, std::string* cameraMake, std::string* cameraModel, int* fullWidth, int* fullHeight)
{
    if (isRaw)
        *isRaw = propertiesRaw;
    if (cameraMake)
        *cameraMake = propertiesMake;
    if (cameraModel)
        *cameraModel = propertiesModel;
    if (fullWidth)
        *fullWidth = originalFull.width;
    if (fullHeight)
        *fullHeight = originalFull.height;
    return originalFull.width > 0 ? 0 : -1;
}

// On failure the path and size are recorded but out is left untouched and no live image is made.
int FakeEngineHost::CreateThumbnail(const char* path, int size, VXMImageTransfer* out, int* exifOrientation, void*)
{
    thumbnailPath = path ? path : "";
    thumbnailSize = size;
    if (!out || thumbnailStatus != 0 || thumbnail.isNull())
        return -1;
    handOut(thumbnail, out);
    if (exifOrientation)
        *exifOrientation = thumbnailOrientation;
    return 0;
}

int FakeEngineHost::CreateMask(VXMImageTransfer* first, VXMImageTransfer* second, VXMParamsStack*, int, int,
    float imageAspect, int size, int)
{
    // Counted before the gate, so that another thread can see a call that is being held; aspect
    // and size are recorded only once the gate lets go.
    ++maskCalls;
    if (maskGate)
        maskGate();
    maskAspect = imageAspect;
    maskSize = size;
    // Checked before either copy is made, so a failure leaves nothing to release. Success adds two
    // live images, each needing its own release.
    if (!first || !second || maskStatus != 0)
        return -1;
    handOut(firstMask, first);
    handOut(secondMask, second);
    return 0;
}

// Clearing data makes a second release of the same transfer do nothing, so liveImages drops once
// per image.
int FakeEngineHost::ReleaseThumbnail(VXMImageTransfer* image)
{
    if (image && image->data) {
        std::free(image->data);
        image->data = nullptr;
        --liveImages;
    }
    return 0;
}

int FakeEngineHost::GetFinishingLut(VXM_HISTOGRAM*, VXMParams*, int, int, int, int)
{
    return -1;
}

// Appends, so text already in the string stays in front.
int FakeEngineHost::GetImageFingerprint(std::string* out)
{
    if (!out)
        return -1;
    out->append("fake");
    return 0;
}

int FakeEngineHost::toLowRes()
{
    ++toLowResCalls;
    return 0;
}

void FakeEngineHost::setSingleThreaded(bool value)
{
    singleThreaded = value;
}

void FakeEngineHost::setProcessingDelegate(IVXMProcessingDelegate* value)
{
    delegate = value;
}

IVXMProcessingDelegate* FakeEngineHost::processingDelegate()
{
    return delegate;
}

// The answer travels through the two optional pointers; the returned name is always null.
const char* FakeEngineHost::GetAutoSkintoneParameters(int skintoneType, int* lutStrength, int* exposureStrength)
{
    autoSkintoneType = skintoneType;
    if (lutStrength)
        *lutStrength = autoSkintoneLut;
    if (exposureStrength)
        *exposureStrength = autoSkintoneExposure;
    return nullptr;
}

void FakeEngineHost::Release()
{
    released = true;
}
