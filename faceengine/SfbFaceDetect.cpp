/*
 * Finds faces on a copy of at most 320 pixels and reports them in the pixels of the full image.
 * SfbDetectFaces makes the copy, runs the kit's detector and walks its chain of faces twice, first
 * to count and then to fill a list kept sorted by area. SfbScaleBack carries each coordinate from
 * the copy to the image, and SfbEstimateMouthBox supplies a mouth point where the detector has
 * none. The detector and the copy live until the list is complete and are released together.
 */
#include "SfbFaceDetect.h"

#include <cstdlib>
#include <cstring>

#include "SfbCore.h"
#include "SfbEngine.h"
#include "SfbFaceKit.h"
#include "SfbImage.h"

namespace {

constexpr uint32_t kDetectionLongSide = 320;
constexpr uint32_t kMinimumSide = 64;
// The detector gets this list as a bare pointer without a length, so the end mark must stay last.
const int16_t kRollAngles[] = { 0, 90, -90, 30, -30, 60, -60, 45, -45, 135, -135, 180, kLfAngleListEnd };

int32_t kitFormat(uint32_t format)
{
    switch (format) {
    case GT_GREY8: return LF_FORMAT_GREY8;
    case GT_YUYV: return LF_FORMAT_YUYV;
    case GT_UYVY: return LF_FORMAT_UYVY;
    case GT_RGBX32: return LF_FORMAT_RGBX32;
    case GT_RGB24: return LF_FORMAT_RGB24;
    case GT_YUV422_P3: return LF_FORMAT_YUV422_P3;
    case GT_YUV420_P3: return LF_FORMAT_YUV420_P3;
    case GT_YUV420_P2: return LF_FORMAT_YUV420_P2;
    case GT_YVU420_P2: return LF_FORMAT_YVU420_P2;
    default: return LF_FORMAT_NONE;
    }
}

// Codes -6 to -2 have the same meaning on both sides and pass through; any other value, a positive
// one included, becomes SFB_ERR_FAILED.
SfbResult detectorCode(int32_t code)
{
    return (code >= -6 && code <= -2) ? SfbResult(code) : SFB_ERR_FAILED;
}

// The detector's boxes are x, y, width, height in this order, which the centre calculations in
// SfbDetectFaces rely on as well.
SfbBox boxOf(const int32_t b[4])
{
    return { b[0], b[1], b[2], b[3] };
}

} // namespace

int32_t SfbScaleBack(int32_t v, int32_t factor)
{
    // The product is formed unsigned, so that a large one wraps instead of being undefined. With
    // factor 12800, 100 gives 1280000, then 2500 after the shift by 9, and 1250. The extra -1
    // makes negative halves round away from zero like positive ones: with factor 1536, 1 gives 2
    // and -1 gives -2.
    const int32_t p = int32_t(uint32_t(v) * uint32_t(factor));
    return (((p < 0 ? p - 1 : p) >> 9) + 1) >> 1;
}

// Places the mouth on the perpendicular through the middle of the eye line, 1142/1024 of the eye
// distance away. For eye centres (100, 100) and (140, 100) at roll 0 the point is (120, 145) and
// the size 44 x 28. A roll outside -180 to 180 gives the point (0, 0).
void SfbEstimateMouthBox(const SfbBox* face, const SfbBox* eye1, const SfbBox* eye2, int roll,
    int32_t point[2], int32_t size[2])
{
    if (!face || !eye1 || !eye2 || face->width == 0 || face->height == 0 || eye1->width == 0
        || eye1->height == 0 || eye2->width == 0 || eye2->height == 0)
        return;
    const int32_t c1x = eye1->x + (eye1->width - 1) / 2;
    const int32_t c1y = eye1->y + (eye1->height - 1) / 2;
    const int32_t c2x = eye2->x + (eye2->width - 1) / 2;
    const int32_t c2y = eye2->y + (eye2->height - 1) / 2;
    const int64_t dx = int64_t(c2x) - c1x;
    const int64_t dy = int64_t(c2y) - c1y;
    const int64_t d = SfbIsqrt64(dx * dx + dy * dy);
    // The magnitude alone, rounded to nearest; the direction comes from the roll branches below,
    // not from the order of the eyes.
    const auto k = [](int64_t v) { return int32_t((((std::llabs(v) * 1142) >> 9) + 1) >> 1); };
    const int32_t sx = c1x + c2x;
    const int32_t sy = c1y + c2y;
    // Halves of a coordinate sum: for 241, A gives 121 and H gives 120. A goes with the branches
    // that subtract the offset, H with those that add it.
    const auto A = [](int32_t s) { return (s + 1) / 2; };
    const auto H = [](int32_t s) { return s / 2; };
    int32_t px = 0;
    int32_t py = 0;
    if (roll >= 0 && roll <= 89) {
        px = A(sx) - k(dy);
        py = H(sy) + k(dx);
    } else if (roll >= 90 && roll <= 180) {
        px = A(sx) - k(dy);
        py = A(sy) - k(dx);
    } else if (roll >= -90 && roll <= -1) {
        px = H(sx) + k(dy);
        py = H(sy) + k(dx);
    } else if (roll >= -180 && roll <= -91) {
        px = H(sx) + k(dy);
        py = A(sy) - k(dx);
    }
    if (point) {
        point[0] = px;
        point[1] = py;
    }
    if (size) {
        size[0] = int32_t(11 * d / 10);
        size[1] = int32_t(70 * d / 100);
    }
}

SfbResult SfbDetectFaces(SfbEngine* engine, const GT_IMAGE* image, SFB_FACE** faces, int* count)
{
    if (!engine || !SfbImageUsable(image) || image->width < kMinimumSide || image->height < kMinimumSide || !faces
        || !count)
        return SFB_ERR_INVALID_ARGUMENT;
    engine->usage |= SFB_USED_DETECT_FACES;

    GT_IMAGE copy;
    std::memset(&copy, 0, sizeof(copy));
    const SfbResult copied = SfbImageScaledCopy(engine->allocator, image, kDetectionLongSide, &copy);
    if (copied != SFB_OK)
        return copied;
    const uint32_t imageLong = image->width > image->height ? image->width : image->height;
    const uint32_t copyLong = copy.width > copy.height ? copy.width : copy.height;
    // Taken from the copy's real long side rather than from 320, as the copy can be smaller than
    // that. An image of 4000 and a copy of 320 give 12800.
    const int32_t factor = copyLong ? int32_t(uint64_t(imageLong) * 1024 / copyLong) : 1024;

    const LfKit* kit = SfbFaceKit();
    // FaceDetails is not demanded here; it is optional and tested where it is called.
    if (!kit || !kit->DetectorCreate || !kit->Detect || !kit->NextFace || !kit->DetectorRelease) {
        SfbImageFree(engine->allocator, &copy);
        return SFB_ERR_FAILED;
    }

    LfDetectorParams params;
    std::memset(&params, 0, sizeof(params));
    params.size = sizeof(LfDetectorParams);
    params.options = 0x0A22;
    params.value16 = 100;
    params.value20 = 100;
    params.rollAngles = kRollAngles;
    LfDetector* detector = nullptr;
    const int32_t created = kit->DetectorCreate(engine->allocator, &params, &detector);
    if (created != 0 || !detector) {
        SfbImageFree(engine->allocator, &copy);
        return created != 0 ? detectorCode(created) : SFB_ERR_FAILED;
    }
    // Each exit after the detector exists goes through here. The LfFace pointers come from the
    // detector, so they must not be read afterwards.
    const auto finish = [&](SfbResult result) {
        kit->DetectorRelease(detector);
        SfbImageFree(engine->allocator, &copy);
        return result;
    };

    // Bits 20 and 21 of the format hold the number of planes less one. That allows up to four, so
    // the loop below also stops at three.
    const uint32_t planeCount = 1 + ((copy.format >> 20) & 3);
    const uint8_t* planeList[3] = {};
    LfDetectRequest request;
    std::memset(&request, 0, sizeof(request));
    request.size = sizeof(LfDetectRequest);
    request.width = int32_t(copy.width);
    request.height = int32_t(copy.height);
    request.stride = copy.planes[0].stride;
    request.format = kitFormat(copy.format);
    for (uint32_t p = 0; p < 3 && p < planeCount; ++p) {
        planeList[p] = copy.planes[p].plane;
        request.planes[p].stride = copy.planes[p].stride;
        request.planes[p].plane = copy.planes[p].plane;
    }
    // A planar image is passed as a list of plane pointers, a packed one as its pixels. The list
    // and the request are locals that must outlast the FaceDetails calls, which refer to the
    // request again.
    request.pixels = planeCount > 1 ? static_cast<const void*>(planeList) : copy.planes[0].plane;
    request.rotation = engine->rotation;
    const int32_t detected = kit->Detect(detector, &request, nullptr, nullptr);
    if (detected != 0)
        return finish(detectorCode(detected));

    uint64_t found = 0;
    for (const LfFace* f = kit->NextFace(detector, nullptr); f; f = kit->NextFace(detector, f))
        ++found;
    if (found == 0)
        return finish(SFB_OK);
    const uint64_t bytes = found * sizeof(SFB_FACE);
    // The count is returned as an int and the allocator takes a 32-bit size, so both limits are
    // checked before the casts.
    if (found > uint64_t(INT32_MAX) || bytes > UINT32_MAX)
        return finish(SFB_ERR_OUT_OF_MEMORY);
    auto* list = static_cast<SFB_FACE*>(SfbAlloc(engine->allocator, uint32_t(bytes)));
    if (!list)
        return finish(SFB_ERR_OUT_OF_MEMORY);
    std::memset(list, 0, size_t(bytes));

    int filled = 0;
    // The bound on filled keeps the second walk inside the list even if it yields more faces than
    // the first.
    for (const LfFace* f = kit->NextFace(detector, nullptr); f && uint64_t(filled) < found;
         f = kit->NextFace(detector, f)) {
        SFB_FACE face;
        std::memset(&face, 0, sizeof(face));
        LfDetailsRequest details;
        std::memset(&details, 0, sizeof(details));
        details.size = sizeof(LfDetailsRequest);
        details.request = &request;
        details.face = f;
        details.roll = f->roll;
        int32_t value3 = 0;
        if (kit->FaceDetails)
            kit->FaceDetails(detector, &details, &value3);

        // The id is given before sorting, so it tells the detector's order and not the position in
        // the list.
        face.id = filled + 1;
        face.x = SfbScaleBack(f->x, factor);
        face.y = SfbScaleBack(f->y, factor);
        face.width = SfbScaleBack(f->width, factor);
        face.height = SfbScaleBack(f->height, factor);
        face.roll = f->roll;
        face.detectorValue1 = f->value108;
        face.detectorValue2 = f->value36;
        face.detectorValue3 = value3;
        // The centre is taken in the copy's pixels and scaled once, which avoids adding up two
        // roundings.
        face.eye1X = SfbScaleBack(f->eye1[0] + f->eye1[2] / 2, factor);
        face.eye1Y = SfbScaleBack(f->eye1[1] + f->eye1[3] / 2, factor);
        face.eye2X = SfbScaleBack(f->eye2[0] + f->eye2[2] / 2, factor);
        face.eye2Y = SfbScaleBack(f->eye2[1] + f->eye2[3] / 2, factor);
        // A mouth box of zero width and height means that none was found. The estimate uses the
        // unscaled boxes, so its point is scaled like the others.
        if (f->mouth[2] == 0 && f->mouth[3] == 0) {
            const SfbBox box = { f->x, f->y, f->width, f->height };
            const SfbBox e1 = boxOf(f->eye1);
            const SfbBox e2 = boxOf(f->eye2);
            int32_t point[2] = { 0, 0 };
            SfbEstimateMouthBox(&box, &e1, &e2, f->roll, point, nullptr);
            face.mouthX = SfbScaleBack(point[0], factor);
            face.mouthY = SfbScaleBack(point[1], factor);
        } else {
            face.mouthX = SfbScaleBack(f->mouth[0] + f->mouth[2] / 2, factor);
            face.mouthY = SfbScaleBack(f->mouth[1] + f->mouth[3] / 2, factor);
        }

        // Before the first record of strictly smaller area.
        const int64_t area = int64_t(face.width) * face.height;
        // Areas 900 and 400 with a new 600 give position 1; a new 400 goes to the end, behind its
        // equal.
        int at = filled;
        for (int i = 0; i < filled; ++i)
            if (int64_t(list[i].width) * list[i].height < area) {
                at = i;
                break;
            }
        // The ranges overlap, hence memmove. The list has room for found records and filled is
        // still below that, so the shift by one stays inside.
        std::memmove(list + at + 1, list + at, sizeof(SFB_FACE) * size_t(filled - at));
        list[at] = face;
        ++filled;
    }
    *faces = list;
    *count = filled;
    return finish(SFB_OK);
}
