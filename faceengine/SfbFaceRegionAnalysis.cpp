// SfbAnalyzeFaceRegions: the per-face parts of the region analysis and the
// face-slimming pass over all faces.

#include <algorithm>
#include <cstring>
#include <vector>

#include "SfbComponents.h"
#include "SfbCore.h"
#include "SfbFaceRegionParts.h"
#include "SfbImage.h"
#include "SfbRegionAnalysis.h"
#include "SfbRegionGeometry.h"
#include "SfbThreads.h"

namespace {

// The bits of SfbFaceAnalysis::featureMask. The loop over the faces in SfbAnalyzeFaceRegions sets
// them all except kSlimming, which slimmingPass adds once that loop is done.
enum : uint32_t {
    kSmoothing = 0x1,
    kEyeEnhancement = 0x2,
    kTeeth = 0x4,
    kSkinToning = 0x8,
    kEyeEnlargement = 0x10,
    kDeflash = 0x20,
    kSlimming = 0x40,
    kCatchlight = 0x80,
    kBlush = 0x100,
    kFeature200 = 0x200,
    kFeature400 = 0x400,
    kFeature800 = 0x800,
    kFeature1000 = 0x1000,
    kFeature2000 = 0x2000,
    kLipSharpen = 0x4000,
    kEyeCircles = 0x8000,
    kBlemish = 0x10000,
};

// Compares the bytes of the whole record, padding included, so a slot becomes free again only when
// it is zeroed completely; a single leftover value keeps it taken.
bool freeSlot(const SfbFaceAnalysis& a)
{
    static const SfbFaceAnalysis zero = {};
    return std::memcmp(&a, &zero, sizeof(a)) == 0;
}

bool present(const SfbBox& b) { return b.width != 0 && b.height != 0; }

// The call's result: a success sets 0 and a failure its code; "nothing to
// do" never hides an earlier success or failure.
void merge(SfbResult& result, SfbResult part)
{
    // A later failure replaces an earlier one: -4 followed by -3 gives -3, and a success after
    // that still leaves -3.
    if (part < 0)
        result = part;
    else if (part == SFB_OK && result >= 0)
        result = SFB_OK;
}

// What one worker needs to measure one eye. Each worker has its own instance and writes its own
// result and measure, so the two need no lock; the view is shared for reading.
struct SfbFaceRegionJobArgs {
    SfbResult result;
    int32_t eyeIndex;
    SfbAllocator* allocator;
    const SfbImageView* view;
    int32_t orientation;
    int32_t roll;
    const SfbBox* eyeBox;
    SfbEyeMeasure* measure;
};

void SfbFaceRegionJob(void* argument)
{
    auto* a = static_cast<SfbFaceRegionJobArgs*>(argument);
    a->result = SfbMeasureEye(a->allocator, &a->view->image, a->orientation, a->eyeBox, a->measure);
}

// Turns image positions into offsets from the face box, so that the kept record does not depend on
// where the face lies. The lids are single coordinates: on a face turned by 90 degrees they run
// along x, otherwise along y. With face.y = 100 an upright upper lid at 150 is stored as 50.
void relativeToFace(SfbEyeMeasure& m, const SfbBox& face, int32_t orientation)
{
    m.box.x -= face.x;
    m.box.y -= face.y;
    m.irisX -= face.x;
    m.irisY -= face.y;
    const int32_t lidOrigin = orientation == 90 || orientation == -90 ? face.x : face.y;
    m.upperLid -= lidOrigin;
    m.lowerLid -= lidOrigin;
}

// Measures both eyes at once on two workers and accepts them as a pair or not at all. It fills
// eyeMeasure1 and eyeMeasure2 and sets eyesFound, the mark by which later calls skip the work.
SfbResult measureEyes(SfbCore* core, const GT_IMAGE* image, const SfbCoreFace& face, SfbFaceAnalysis& record)
{
    record.eyesFaceWidth = face.faceBox.width;
    const int32_t orientation = SfbImageOrientation(face.rollAngle);
    SfbBox boxes[2] = { face.eyeBox1, face.eyeBox2 };
    const uint32_t family = image->format >> 28;
    for (SfbBox& b : boxes) {
        // The boxes are moved to even positions and sizes for the formats with shared chroma: x =
        // 101 becomes 100 and a width of 35 becomes 34. Family 3 needs it vertically too.
        // slimmingPass makes the sides of its copy even for the same families.
        if (family == 3 || family == 2) {
            b.x &= ~1;
            b.width &= ~1;
        }
        if (family == 3) {
            b.y &= ~1;
            b.height &= ~1;
        }
    }
    record.eyeMeasure1 = {};
    record.eyeMeasure2 = {};
    SfbImageView view{ *image, 0, 0, int32_t(image->width), int32_t(image->height) };
    SfbFaceRegionJobArgs args[2] = {
        { SFB_NOTHING_TO_DO, 0, core->allocator, &view, orientation, face.rollAngle, &boxes[0], &record.eyeMeasure1 },
        { SFB_NOTHING_TO_DO, 1, core->allocator, &view, orientation, face.rollAngle, &boxes[1], &record.eyeMeasure2 },
    };
    SfbWorker* workers[2] = { nullptr, nullptr };
    // Both workers are created before either gets a job, so if the second cannot be had, the first
    // is idle and can simply be destroyed.
    SfbResult made = SfbWorkerCreate(&workers[0]);
    if (made != SFB_OK)
        return made;
    made = SfbWorkerCreate(&workers[1]);
    if (made != SFB_OK) {
        SfbWorkerDestroy(workers[0]);
        return made;
    }
    // Both jobs are posted before the first wait, which lets them run side by side. The waits must
    // come before this function returns, because the arguments, the view and the boxes live on its
    // stack.
    SfbWorkerPost(workers[0], SfbFaceRegionJob, &args[0]);
    SfbWorkerPost(workers[1], SfbFaceRegionJob, &args[1]);
    SfbWorkerWait(workers[0]);
    SfbWorkerWait(workers[1]);
    SfbWorkerDestroy(workers[0]);
    SfbWorkerDestroy(workers[1]);
    for (const SfbFaceRegionJobArgs& a : args)
        if (a.result < 0)
            return a.result;
    // The pair is judged while both measures are still in image coordinates; the change to face
    // coordinates follows only for an accepted pair.
    if (args[0].result != SFB_OK || args[1].result != SFB_OK
        || !SfbEyePairOk(&record.eyeMeasure1, &record.eyeMeasure2)) {
        record.eyesFound = 0;
        return SFB_NOTHING_TO_DO;
    }
    relativeToFace(record.eyeMeasure1, face.faceBox, orientation);
    relativeToFace(record.eyeMeasure2, face.faceBox, orientation);
    record.eyesFound = 1;
    return SFB_OK;
}

// Luma and co-sited chroma of pixel (x, y) of the planar, semi-planar and
// packed 4:2:2 codes; false for any other code.
bool fetch(const GT_IMAGE& im, int32_t x, int32_t y, int32_t& Y, int32_t& U, int32_t& V)
{
    // The row offset is computed in 64 bits, so a tall plane with a large stride does not
    // overflow.
    const auto row = [&](int p, int32_t r) { return im.planes[p].plane + int64_t(r) * im.planes[p].stride; };
    switch (im.format) {
    case GT_YUV420_P3:
        Y = row(0, y)[x], U = row(1, y / 2)[x / 2], V = row(2, y / 2)[x / 2];
        return true;
    case GT_YUV422_P3:
        Y = row(0, y)[x], U = row(1, y)[x / 2], V = row(2, y)[x / 2];
        return true;
    case GT_YUV444_P3:
        Y = row(0, y)[x], U = row(1, y)[x], V = row(2, y)[x];
        return true;
    case GT_YUV420_P2:
    case GT_YVU420_P2: {
        // One chroma pair serves two columns and two rows: for x = 5 it starts at byte 4 of row y
        // / 2. The two formats differ only in which byte of the pair is U.
        const uint8_t* c = row(1, y / 2) + 2 * (x / 2);
        Y = row(0, y)[x];
        U = c[im.format == GT_YUV420_P2 ? 0 : 1];
        V = c[im.format == GT_YUV420_P2 ? 1 : 0];
        return true;
    }
    case GT_YUYV:
    case GT_UYVY: {
        // Four bytes hold two pixels with one U and one V. For x = 5 the group starts at byte 8,
        // and the luma is at byte 10 in YUYV and at byte 11 in UYVY.
        const uint8_t* pair = row(0, y) + 4 * (x / 2);
        const bool yuyv = im.format == GT_YUYV;
        Y = row(0, y)[2 * x + (yuyv ? 0 : 1)];
        U = pair[yuyv ? 1 : 0];
        V = pair[yuyv ? 3 : 2];
        return true;
    }
    default:
        return false;
    }
}

// Three straight lines bound the accepted area of the chroma plane, and the luma limits cut off
// very dark and very bright pixels. Y 128 with cb 110 and cr 150 passes all of them; neutral grey
// with cb and cr at 128 fails the first, as -165 is not above 0.
bool skin(int32_t Y, int32_t cb, int32_t cr)
{
    return 33 * (cb - 133) > 6272 - 49 * cr && 58 * (cb - 133) < 3542 - 22 * cr && 27 * cr - 4347 < 25 * cb - 2100
        && Y >= 51 && Y <= 219;
}

// The corners have a meaning only once made is set, so each reader tests it first.
struct Quad {
    bool made = false;
    SfbPoint corners[4]; // image pixels, clockwise from the top left
};

// The quad of one face from its skin region: the region's corners from the
// eye line to its lowest row, in the face's upright frame.
Quad quadOf(const SfbCoreFace& face, const SfbLabelling& labels, int32_t scaleX, int32_t scaleY)
{
    Quad q;
    // Face box and eye line in the copy's pixels (scale: image per copy, 10-bit).
    const auto toCopyX = [&](int64_t v) { return v * 1024 / scaleX; };
    const auto toCopyY = [&](int64_t v) { return v * 1024 / scaleY; };
    // With an image of 4000 and a copy of 320 the scale is 12800, and x = 1000 in the image
    // becomes 80 in the copy.
    const int64_t bx = toCopyX(face.faceBox.x), by = toCopyY(face.faceBox.y);
    const int64_t bw = toCopyX(face.faceBox.width), bh = toCopyY(face.faceBox.height);
    const int64_t cx = bx + bw / 2, cy = by + bh / 2;
    // Of all skin regions the one with the most pixels inside the face box is taken, and the first
    // one on a tie. A region that merely lies near the face counts nothing, and without any pixel
    // inside there is no quad.
    const SfbComponent* region = nullptr;
    int64_t most = 0;
    for (const SfbComponent* c = labels.head; c; c = c->next) {
        int64_t inside = 0;
        for (int32_t i = 0; c->members && i < c->pixelCount; ++i) {
            const SfbPoint& p = c->members[i];
            inside += p.x >= bx && p.x < bx + bw && p.y >= by && p.y < by + bh ? 1 : 0;
        }
        if (inside > most) {
            most = inside;
            region = c;
        }
    }
    if (!region)
        return q;
    // The roll angle is the starting value; SfbBoxAngle gets the eye boxes and may replace it with
    // the angle measured from them.
    int32_t angle = face.rollAngle, distance = 0;
    SfbBoxAngle(&face.eyeBox1, &face.eyeBox2, face.rollAngle, &angle, &distance);
    const int k = SfbAngleIndex(angle);
    const int64_t C = SfbCos16[k], S = SfbSin16[k];
    // Turns a point about the centre of the face box, so that the centre becomes (0, 0) and y runs
    // down the face. The tables hold 16 fraction bits, which the rounding shift removes.
    const auto upright = [&](int64_t x, int64_t y) {
        const int64_t dx = x - cx, dy = y - cy;
        return SfbPoint{ int32_t(SfbRoundShift64(dx * C - dy * S, 16)), int32_t(SfbRoundShift64(dx * S + dy * C, 16)) };
    };
    int64_t eyeLine = -bh / 10; // without eyes: a little above the centre
    if (present(face.eyeBox1) && present(face.eyeBox2)) {
        const SfbPoint e1 = upright(toCopyX(face.eyeBox1.x + face.eyeBox1.width / 2),
            toCopyY(face.eyeBox1.y + face.eyeBox1.height / 2));
        const SfbPoint e2 = upright(toCopyX(face.eyeBox2.x + face.eyeBox2.width / 2),
            toCopyY(face.eyeBox2.y + face.eyeBox2.height / 2));
        eyeLine = (int64_t(e1.y) + e2.y) / 2;
    }
    std::vector<SfbPoint> below;
    for (int32_t i = 0; i < region->pixelCount; ++i) {
        const SfbPoint u = upright(region->members[i].x, region->members[i].y);
        // Keeps pixels from the eye line down, within three quarters of the box's width to either
        // side of the centre and three quarters of its height below it. For a box 80 wide that is
        // -60 to 60. Multiplying both sides avoids the rounding of a division.
        if (u.y >= eyeLine && 4 * int64_t(std::abs(u.x)) <= 3 * bw && 4 * int64_t(u.y) <= 3 * bh)
            below.push_back(u);
    }
    // Too few pixels do not give a usable outline, so the face is left without a quad.
    if (below.size() < 8)
        return q;
    int64_t bottom = eyeLine;
    for (const SfbPoint& u : below)
        bottom = std::max<int64_t>(bottom, u.y);
    // The top and bottom edges are each measured over a quarter of the height instead of one row,
    // so a single ragged row does not decide the width. From -10 to 50 the band is 15: rows up to
    // 5 give the top edge, rows from 35 the bottom one.
    const int64_t band = std::max<int64_t>(1, (bottom - eyeLine) / 4);
    if (bottom - eyeLine < 2)
        return q;
    // The extremes start crossed over, so a band without pixels is recognised by its left end
    // lying beyond its right end.
    int64_t topL = INT32_MAX, topR = INT32_MIN, lowL = INT32_MAX, lowR = INT32_MIN;
    for (const SfbPoint& u : below) {
        if (u.y <= eyeLine + band) {
            topL = std::min<int64_t>(topL, u.x);
            topR = std::max<int64_t>(topR, u.x);
        }
        if (u.y >= bottom - band) {
            lowL = std::min<int64_t>(lowL, u.x);
            lowR = std::max<int64_t>(lowR, u.x);
        }
    }
    if (topL > topR || lowL > lowR)
        return q;
    // The corners go round the outline in order, top left, top right, bottom right, bottom left.
    // insideQuad depends on neighbours in this array sharing an edge.
    const int64_t ux[4] = { topL, topR, lowR, lowL }, uy[4] = { eyeLine, eyeLine, bottom, bottom };
    // Back into the copy's frame (the turn by the opposite angle), then to image pixels.
    const int kb = SfbAngleIndex(-angle);
    const int64_t Cb = SfbCos16[kb], Sb = SfbSin16[kb];
    for (int c = 0; c < 4; ++c) {
        const int64_t x = cx + SfbRoundShift64(ux[c] * Cb - uy[c] * Sb, 16);
        const int64_t y = cy + SfbRoundShift64(ux[c] * Sb + uy[c] * Cb, 16);
        // The reverse of the scaling above: 80 in the copy with scale 12800 gives 1000 in the
        // image.
        q.corners[c] = { int32_t(SfbRoundShift64(x * scaleX, 10)), int32_t(SfbRoundShift64(y * scaleY, 10)) };
    }
    q.made = true;
    return q;
}

// The sign tells on which side of the line from a to b the point p lies, and 0 means on it. With a
// = (0, 0), b = (10, 0) and p = (5, 5) the value is 50. The differences are widened first so that
// they cannot overflow.
int64_t cross(SfbPoint a, SfbPoint b, SfbPoint p)
{
    return (int64_t(b.x) - a.x) * (int64_t(p.y) - a.y) - (int64_t(b.y) - a.y) * (int64_t(p.x) - a.x);
}

// A point is inside when it lies on the same side of all four edges. Accepting either sign makes
// the direction of the corners irrelevant, and a point exactly on an edge counts as outside.
bool insideQuad(const Quad& q, SfbPoint p)
{
    int positive = 0, negative = 0;
    for (int e = 0; e < 4; ++e) {
        const int64_t c = cross(q.corners[e], q.corners[(e + 1) % 4], p);
        positive += c > 0 ? 1 : 0;
        negative += c < 0 ? 1 : 0;
    }
    return positive == 4 || negative == 4;
}

bool insideBox(const SfbBox& b, SfbPoint p)
{
    return p.x >= b.x && p.x < b.x + b.width && p.y >= b.y && p.y < b.y + b.height;
}

// The smallest upright box around the quad, with both end pixels included: corners from x = 10 to
// x = 19 give a width of 10.
SfbBox boundsOf(const Quad& q)
{
    int32_t x0 = q.corners[0].x, x1 = x0, y0 = q.corners[0].y, y1 = y0;
    for (const SfbPoint& c : q.corners) {
        x0 = std::min(x0, c.x);
        x1 = std::max(x1, c.x);
        y0 = std::min(y0, c.y);
        y1 = std::max(y1, c.y);
    }
    return { x0, y0, x1 - x0 + 1, y1 - y0 + 1 };
}

// Boxes that only touch do not intersect: one from x = 0 with width 10 and one starting at x = 10
// are apart.
bool intersect(const SfbBox& a, const SfbBox& b)
{
    return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

// Makes a slimming quad for each face that has a record: a small copy is turned into a skin mask,
// the mask into connected regions, and quadOf fits a quad to the region under each face. Quads
// that interfere with other faces are then rejected. The mask is kept in core->analysisGrey during
// the pass, so two passes must not run on the same core at once.
SfbResult slimmingPass(SfbCore* core, const GT_IMAGE* image, const SfbCoreFace* faces, int count,
    const std::vector<SfbFaceAnalysis*>& records)
{
    const int32_t W = int32_t(image->width), H = int32_t(image->height);
    if (W <= 0 || H <= 0)
        return SFB_ERR_INVALID_ARGUMENT;
    const int32_t longSide = std::max(W, H);
    // At most 320 pixels on the long side, never enlarged: 4000 x 3000 becomes 320 x 240. The
    // product is formed in 64 bits.
    int32_t cw = longSide > 320 ? int32_t(int64_t(W) * 320 / longSide) : W;
    int32_t ch = longSide > 320 ? int32_t(int64_t(H) * 320 / longSide) : H;
    const uint32_t family = image->format >> 28;
    if (family == 2 || family == 3)
        cw &= ~1;
    if (family == 3)
        ch &= ~1;
    if (cw < 2 || ch < 2)
        return SFB_NOTHING_TO_DO;
    GT_IMAGE copy{};
    SfbResult r = SfbImageResample(core->allocator, image, uint32_t(cw), uint32_t(ch), &copy);
    if (r != SFB_OK)
        return r;
    // From here on the size the resampler really delivered counts, as the mask and the scales must
    // agree with it.
    cw = int32_t(copy.width);
    ch = int32_t(copy.height);
    r = SfbImageAlloc(core->allocator, &core->analysisGrey, uint32_t(cw), uint32_t(ch), GT_GREY8);
    if (r != SFB_OK) {
        SfbImageFree(core->allocator, &copy);
        return r;
    }
    uint8_t* mask = core->analysisGrey.planes[0].plane;
    int32_t Y = 0, U = 0, V = 0;
    for (int32_t y = 0; y < ch; ++y)
        for (int32_t x = 0; x < cw; ++x) {
            // An unsupported format already shows at the first pixel; both images are released
            // before leaving.
            if (!fetch(copy, x, y, Y, U, V)) {
                SfbImageFree(core->allocator, &copy);
                SfbImageFree(core->allocator, &core->analysisGrey);
                return SFB_ERR_UNSUPPORTED;
            }
            mask[y * cw + x] = skin(Y, U, V) ? 1 : 0;
        }
    SfbImageFree(core->allocator, &copy);
    r = SfbDilateValue(core->allocator, mask, cw, ch, mask, 1, 0, 254);
    if (r == SFB_OK)
        r = SfbDilateValue(core->allocator, mask, cw, ch, mask, 1, 254, 0);
    if (r != SFB_OK) {
        SfbImageFree(core->allocator, &core->analysisGrey);
        return r;
    }
    // The two passes above work with 254 as a further value, so every nonzero pixel is brought
    // back to 1 before labelling.
    for (int32_t i = 0; i < cw * ch; ++i)
        mask[i] = mask[i] ? 1 : 0;
    SfbLabelling labels{};
    r = SfbLabelComponents(core, &core->analysisGrey, &labels, nullptr, 1);
    if (r == SFB_OK)
        r = SfbFinishComponents(&labels, -1);
    // The list has an entry for every face, with made false from the start, so the checks below
    // can index it even if labelling gave nothing.
    std::vector<Quad> quads = std::vector<Quad>(size_t(count));
    if (r == SFB_OK) {
        // Each axis has its own scale because the sides are rounded separately: 1000 x 701 gives a
        // copy of 320 x 224 and the scales 3200 and 3204.
        const int32_t scaleX = int32_t(int64_t(W) * 1024 / cw), scaleY = int32_t(int64_t(H) * 1024 / ch);
        for (int i = 0; i < count; ++i)
            if (records[size_t(i)])
                quads[size_t(i)] = quadOf(faces[i], labels, scaleX, scaleY);
    }
    // The quads hold their own coordinates, so the regions and the mask can go now. Clearing the
    // descriptor leaves no old plane pointer in the core.
    SfbFreeComponents(&labels);
    SfbImageFree(core->allocator, &core->analysisGrey);
    std::memset(&core->analysisGrey, 0, sizeof(core->analysisGrey));
    // Failures alone end the pass here. With "nothing to do" the loop below still runs and marks
    // the quad of each record as not valid.
    if (r < 0)
        return r;

    bool any = false;
    for (int i = 0; i < count; ++i) {
        SfbFaceAnalysis* record = records[size_t(i)];
        if (!record)
            continue;
        const Quad& q = quads[size_t(i)];
        const SfbBox& box = faces[i].faceBox;
        bool valid = q.made;
        // A quad is rejected when it contains a corner of another face box, when one of its
        // corners lies in such a box, or when its bounds meet those of a smaller face. By the last
        // rule the larger of two crowded faces gives way: 200 x 200 beside 100 x 100 loses its
        // quad, while equal areas reject neither.
        for (int j = 0; j < count && valid; ++j) {
            if (j == i)
                continue;
            const SfbBox& other = faces[j].faceBox;
            const SfbPoint corners[4] = { { other.x, other.y }, { other.x + other.width - 1, other.y },
                { other.x + other.width - 1, other.y + other.height - 1 }, { other.x, other.y + other.height - 1 } };
            for (const SfbPoint& c : corners)
                valid = valid && !insideQuad(q, c);
            for (const SfbPoint& c : q.corners)
                valid = valid && !insideBox(other, c);
            // A face without a quad, for instance one that got no record, still counts against its
            // neighbours through its face box.
            const SfbBox otherBounds = quads[size_t(j)].made ? boundsOf(quads[size_t(j)]) : other;
            const bool smaller = int64_t(other.width) * other.height < int64_t(box.width) * box.height;
            if (valid && intersect(boundsOf(q), otherBounds) && smaller)
                valid = false;
        }
        SfbFaceQuad& s = record->slimQuad;
        // The quad is stored relative to the face box together with the box's size, so it can be
        // fitted to the same face at another place or scale. A rejected quad is stored too; valid
        // tells whether it may be used.
        if (q.made) {
            s.referenceWidth = box.width;
            s.referenceHeight = box.height;
            s.centreX = box.width / 2;
            s.centreY = box.height / 2;
            for (int c = 0; c < 4; ++c) {
                s.corners[c][0] = q.corners[c].x - box.x;
                s.corners[c][1] = q.corners[c].y - box.y;
            }
            const SfbBox b = boundsOf(q);
            s.extentX = b.width / 2;
            s.extentY = b.height / 2;
        }
        s.valid = valid ? 1 : 0;
        s.validExtra = s.valid;
        if (valid) {
            record->featureMask |= kSlimming;
            any = true;
        }
    }
    return any ? SFB_OK : SFB_NOTHING_TO_DO;
}

} // namespace

// Finds or claims a kept record for each face, rebuilds its feature mask and runs the measurements
// that the wanted features need and that are not done yet. Slimming follows for all faces
// together, as it has to compare them. With analyseAll set, every feature counts as wanted
// whatever its strength.
SfbResult SfbAnalyzeFaceRegions(SfbCore* core, const GT_IMAGE* image, const SfbCoreFace* faces, int count,
    int analyseAll)
{
    if (!core || count < 1 || !faces)
        return SFB_NOTHING_TO_DO;
    if (!image)
        return SFB_ERR_INVALID_ARGUMENT;
    const int32_t W = int32_t(image->width), H = int32_t(image->height);
    bool hasPlane = false;
    for (const GT_PLANE& p : image->planes)
        hasPlane = hasPlane || (p.plane && p.stride != 0);
    SfbResult result = SFB_NOTHING_TO_DO;
    uint32_t counter = 1;
    std::vector<SfbFaceAnalysis*> records = std::vector<SfbFaceAnalysis*>(size_t(count), nullptr);
    for (int i = 0; i < count; ++i) {
        const SfbCoreFace& face = faces[i];
        SfbFaceAnalysis* record = nullptr;
        // The face's own record is looked for before an empty slot is taken, so earlier
        // measurements are found again. The freeSlot test keeps a face with id 0 from matching an
        // empty slot.
        for (int k = 0; k < core->faceAnalysisCount && !record; ++k)
            if (core->faceAnalyses[k].faceId == uint32_t(face.faceId) && !freeSlot(core->faceAnalyses[k]))
                record = &core->faceAnalyses[k];
        for (int k = 0; k < core->faceAnalysisCount && !record; ++k)
            if (freeSlot(core->faceAnalyses[k])) {
                record = &core->faceAnalyses[k];
                record->faceId = core->assignFaceIds ? counter++ : uint32_t(face.faceId);
            }
        // When all slots are taken the face is skipped and its entry in records stays null, which
        // slimmingPass tests for.
        if (!record)
            continue;
        records[size_t(i)] = record;
        SfbFaceAnalysis& a = *record;
        uint32_t& mask = a.featureMask;
        // The mask is built anew on each call, while the marks of finished measurements stay in
        // the record.
        mask = 0;
        if (analyseAll) {
            mask = kSmoothing | kSkinToning | kBlemish;
            merge(result, SFB_OK);
        } else {
            // These three need no measurement of the face, so their strength alone decides.
            const struct {
                int32_t strength;
                uint32_t bit;
            } initial[3] = { { core->smoothingStrength, kSmoothing }, { core->skinToningStrength, kSkinToning },
                { core->blemishStrength, kBlemish } };
            for (const auto& f : initial)
                if (f.strength) {
                    mask |= f.bit;
                    merge(result, SFB_OK);
                }
        }
        const bool boxesOk = SfbRectsOverlapInImage(&face.faceBox, &face.eyeBox1, &face.eyeBox2, W, H) != 0;
        const bool eyes = present(face.eyeBox1) && present(face.eyeBox2);
        // A part that runs: its bit when done already, else the checks.
        const auto run = [&](bool wanted, int32_t& done, uint32_t bit, auto&& part) {
            if (!wanted)
                return;
            if (done) {
                mask |= bit;
                return;
            }
            if (!boxesOk) {
                merge(result, SFB_ERR_INVALID_ARGUMENT);
                return;
            }
            if (!eyes) {
                merge(result, SFB_NOTHING_TO_DO);
                return;
            }
            const SfbResult r = part();
            if (r == SFB_OK)
                mask |= bit;
            merge(result, r);
        };
        // The mouth serves two features, so the second one's strength asks for it as well, and a
        // traced mouth sets the teeth bit in either case.
        run(analyseAll || core->teethWhiteningStrength || core->feature0800Strength, a.mouth.found, kTeeth,
            [&] { return SfbTraceMouth(core, image, &face, &a); });
        // This has to come before the catchlights, which need eyesFound; therefore their strength
        // asks for the eyes too.
        run(analyseAll || core->eyeEnlargementStrength || core->catchlightStrength, a.eyesFound, kEyeEnlargement,
            [&] { return measureEyes(core, image, face, a); });
        if ((analyseAll || core->catchlightStrength) && a.eyesFound == 1) {
            // Done and aligned are separate marks: an attempt that found no alignment is
            // remembered and not repeated, but it sets no bit.
            if (a.catchlightDone) {
                if (a.catchlightAligned)
                    mask |= kCatchlight;
            } else {
                run(true, a.catchlightDone, kCatchlight, [&] { return SfbAlignCatchlights(core, image, &face, &a); });
            }
        }
        run(analyseAll || core->blushStrength, a.cheeksFound, kBlush, [&] {
            SfbCheekBoxes(&face, &a.cheek1, &a.cheek2);
            a.cheeksFound = 1;
            a.cheeksFaceWidth = face.faceBox.width;
            return SFB_OK;
        });
        if (analyseAll || core->feature0200Strength) {
            // Once ready, the feature stays available for this record even if a later call brings
            // the face without eyes or landmarks; the face width is refreshed each time.
            if (a.feature200Ready || (eyes && face.landmarks)) {
                a.feature200Ready = 1;
                a.feature200FaceWidth = face.faceBox.width;
                mask |= kFeature200;
            }
        }
        // For features that need no measurement here, just usable boxes, both eyes and an image
        // with at least one filled plane. Unlike run, it leaves the call's result alone.
        const auto ready400 = [&](bool wanted, int32_t& ready, int32_t& width, uint32_t bit) {
            if (!wanted)
                return;
            if (ready || (boxesOk && hasPlane && eyes)) {
                ready = 1;
                width = face.faceBox.width;
                mask |= bit;
            }
        };
        ready400(analyseAll || core->feature0400Strength, a.feature400Ready, a.feature400FaceWidth, kFeature400);
        ready400(analyseAll || core->feature0800Strength, a.feature800Ready, a.feature800FaceWidth, kFeature800);
        if (eyes) {
            if (analyseAll) {
                // 0x7022 is kLipSharpen, kFeature2000, kFeature1000, kDeflash and kEyeEnhancement
                // together, the same bits that the other branch sets one by one.
                mask |= 0x7022 | kEyeCircles;
            } else {
                mask |= core->deflashStrength ? uint32_t(kDeflash) : 0u;
                mask |= core->eyeEnhancementStrength ? uint32_t(kEyeEnhancement) : 0u;
                mask |= core->feature1000Strength ? uint32_t(kFeature1000) : 0u;
                mask |= core->feature2000Strength ? uint32_t(kFeature2000) : 0u;
                mask |= core->lipSharpenStrength ? uint32_t(kLipSharpen) : 0u;
                mask |= core->eyeCircleStrength ? uint32_t(kEyeCircles) : 0u;
            }
        }
    }
    // This must stay behind the loop: it needs the records of all faces, and the loop would clear
    // the slimming bit again.
    if (analyseAll || core->faceSlimmingStrength)
        merge(result, slimmingPass(core, image, faces, count, records));
    if (result < 0)
        return result;
    const SfbCoreFace& last = faces[count - 1];
    // The last face decides here: if one of its eyes is missing, the call reports success even
    // where the merged result was "nothing to do". Failures have already been returned above.
    return present(last.eyeBox1) && present(last.eyeBox2) ? result : SFB_OK;
}
