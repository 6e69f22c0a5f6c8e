/*
 * Measures parts of a face in an image: the iris and lids of an eye, the cheek boxes, the lines of
 * the mouth and the catchlights of both eyes. The eye and mouth code samples its region into a
 * small patch, searches that patch by rows and columns with integer arithmetic, and the eye code
 * then maps its finds back to image pixels. The catchlight step starts from the two eye measures
 * already stored in the face record, so those must be filled in first. Mouth curves end up owned
 * by the record, while scratch blocks go back to the allocator on every return.
 */
#include "SfbFaceRegionParts.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "SfbComponents.h"
#include "SfbCore.h"
#include "SfbFaceDetect.h"
#include "SfbImage.h"
#include "SfbRegionGeometry.h"
#include "SfbRegionMeasure.h"
#include "SfbRotatedPatch.h"

namespace {

// Eye patches have this many columns whatever the eye's size, so a column index is also a
// percentage of the eye's length.
constexpr int kPatchWidth = 100;

int32_t roundQ10(int64_t v) { return int32_t(SfbRoundShift64(v, 10)); }
int32_t roundQ16(int64_t v) { return int32_t(SfbRoundShift64(v, 16)); }

// Buffers from the allocator, given back when the holder goes.
class Blocks {
public:
    explicit Blocks(SfbAllocator* a)
        : allocator_(a)
    {
    }
    ~Blocks()
    {
        for (void* p : blocks_)
            SfbFree(allocator_, p);
    }
    // The size is worked out in 64 bits because SfbAlloc takes a 32-bit count. A request for
    // nothing, a too large request and a failed allocation all give null, so callers need one test
    // only.
    template <typename T>
    T* take(size_t count)
    {
        const uint64_t bytes = uint64_t(count) * sizeof(T);
        if (bytes == 0 || bytes > UINT32_MAX)
            return nullptr;
        void* p = SfbAlloc(allocator_, uint32_t(bytes));
        if (p)
            blocks_.push_back(p);
        return static_cast<T*>(p);
    }
    // Takes over a block that other code got from the same allocator, so that it is freed with the
    // rest.
    void adopt(void* p) { blocks_.push_back(p); }
    // Hands the block to the caller without freeing it. Without this call the destructor would
    // free memory that has found a longer-lived owner.
    void release(void* p) { blocks_.erase(std::remove(blocks_.begin(), blocks_.end(), p), blocks_.end()); }

private:
    SfbAllocator* allocator_;
    std::vector<void*> blocks_;
};

// The luma byte of pixel (x, y), or -1 when the format has no luma plane
// read here.
struct LumaReader {
    // Stays null when the constructor meets a format it does not read, which is how usable()
    // reports it.
    const uint8_t* plane = nullptr;
    int64_t stride = 0;
    int step = 1, offset = 0;
    explicit LumaReader(const GT_IMAGE& image)
    {
        const uint32_t f = image.format;
        if (f == GT_YUYV || f == GT_UYVY) {
            // Packed 4:2:2 data has a luma byte in every second place: pixel 3 is byte 6 of a YUYV
            // row and byte 7 of a UYVY row.
            step = 2;
            offset = f == GT_UYVY ? 1 : 0;
        } else if (f != GT_YUV420_P3 && f != GT_YUV420_P2 && f != GT_YVU420_P2 && f != GT_YUV422_P3
            && f != GT_YUV444_P3 && f != GT_YUV422_P2 && f != GT_GREY8) {
            return;
        }
        plane = image.planes[0].plane;
        stride = image.planes[0].stride;
    }
    bool usable() const { return plane && stride != 0; }
    // There is no bounds check, so x and y must lie inside the image and usable() must have been
    // true.
    uint8_t at(int32_t x, int32_t y) const { return plane[int64_t(y) * stride + int64_t(x) * step + offset]; }
};

// Maps a patch position (along the eye, across it, both in image pixels
// from the box's top edge in the upright frame) into the image.
SfbPoint toImage(const SfbBox& b, int32_t orientation, int32_t along, int32_t across)
{
    // Across position 0 is the upright top edge in each case. For a box at x 10 with width 40 and
    // orientation 90, that is image column 49, the right edge. At 180 only the across direction is
    // flipped, so along still runs from left to right.
    switch (orientation) {
    case 90:
        return { b.x + b.width - 1 - across, b.y + along };
    case -90:
        return { b.x + across, b.y + b.height - 1 - along };
    case 180:
        return { b.x + along, b.y + b.height - 1 - across };
    default:
        return { b.x + along, b.y + across };
    }
}

bool sideways(int32_t orientation) { return orientation == 90 || orientation == -90; }

// Index of the darkest window of values, first on ties.
int32_t darkestIndex(const int32_t* v, int32_t n)
{
    // Reads v[0] at once, so n must be at least 1.
    int32_t best = 0;
    for (int32_t i = 1; i < n; ++i)
        if (v[i] < v[best])
            best = i;
    return best;
}

// Column means over rows from..to of an eye patch, pixels above level held
// at it, smoothed over five columns.
void smoothedColumns(const uint8_t* patch, int32_t from, int32_t to, int32_t level, uint8_t* columns)
{
    // Needs to >= from, since the row count is the divisor below.
    int32_t raw[kPatchWidth];
    for (int32_t c = 0; c < kPatchWidth; ++c) {
        int32_t s = 0;
        for (int32_t r = from; r <= to; ++r) {
            const int32_t v = patch[r * kPatchWidth + c];
            s += v < level ? v : level;
        }
        raw[c] = s / (to - from + 1);
    }
    for (int32_t c = 0; c < kPatchWidth; ++c) {
        int32_t s = 0;
        // Columns past an edge repeat the edge column, so column 0 becomes (3 * raw[0] + raw[1] +
        // raw[2]) / 5.
        for (int32_t k = -2; k <= 2; ++k)
            s += raw[std::min(std::max(c + k, 0), kPatchWidth - 1)];
        columns[c] = uint8_t(s / 5);
    }
}

// Window sums of a column profile: sums5[c] over five columns about c for
// c = 0 .. kPatchWidth - 2, sums4[c] over four for c = 1 .. kPatchWidth - 2
// (sums4 holds kPatchWidth + 2). False when they cannot be taken.
bool columnWindows(const uint8_t* columns, int32_t* sums5, int32_t* sums4)
{
    // The output pointer for the four-column sums is moved on by one so that sums4[c] belongs to
    // column c. Entries 0 and 99 stay unset, and callers must not read them.
    return SfbWindowSums(columns, columns + kPatchWidth, sums5, 0, kPatchWidth - 2, 5) == SFB_OK
        && SfbWindowSums(columns, columns + kPatchWidth, sums4 + 1, 1, kPatchWidth - 2, 4) == SFB_OK;
}

} // namespace

// Sorts a roll in degrees into four quarter turns: -45 gives 0 and -46 gives -90. The angle is not
// wrapped first, so whatever lies beyond 134 either way, even 360, gives 180.
int32_t SfbImageOrientation(int32_t roll)
{
    if (roll >= -45 && roll <= 45)
        return 0;
    if (roll >= 46 && roll <= 134)
        return 90;
    if (roll >= -134 && roll <= -46)
        return -90;
    return 180;
}

// Judges whether two irises can belong to one face, by the likeness of their radii and by their
// distance measured in radii. Null or a radius that is not positive gives 0.
int SfbEyePairOk(const SfbEyeMeasure* a, const SfbEyeMeasure* b)
{
    if (!a || !b || a->irisRadius <= 0 || b->irisRadius <= 0)
        return 0;
    const int64_t dx = int64_t(a->irisX) - b->irisX, dy = int64_t(a->irisY) - b->irisY;
    const uint64_t square = uint64_t(dx * dx + dy * dy);
    // The squared distance is capped to fit the 32-bit root, which is harmless here because so
    // large a distance fails the upper limit for ordinary radii.
    const uint64_t d = SfbIsqrt32(square > UINT32_MAX ? UINT32_MAX : uint32_t(square));
    // With this divisor, spread is 200 times the radius difference over the radius sum, and apart
    // is the distance in mean radii. Radii 10 and 12 at distance 100 give S = 110, spread = 18 and
    // apart = 9, which passes. Whole-number division means that apart must be 7 to 13.
    const uint64_t S = 5 * (uint64_t(a->irisRadius) + uint64_t(b->irisRadius));
    const uint64_t spread = uint64_t(std::abs(int64_t(a->irisRadius) - b->irisRadius)) * 1000 / S;
    const uint64_t apart = d * 10 / S;
    return spread <= 59 && apart > 6 && apart < 14 ? 1 : 0;
}

// Works in three stages: trim the brow from the patch, find the iris by dark columns and then dark
// rows, and find the lids by vertical gradient. Nothing is written to out until the iris is known.
// The lids come last, so SFB_NOTHING_TO_DO can be returned with found already 1 and the iris
// filled in.
SfbResult SfbMeasureEye(SfbAllocator* allocator, const GT_IMAGE* image, int32_t orientation, const SfbBox* eyeBox,
    SfbEyeMeasure* out)
{
    if (!allocator || !image || !eyeBox || !out || eyeBox->width <= 0 || eyeBox->height <= 0)
        return SFB_ERR_INVALID_ARGUMENT;
    const SfbBox box = *eyeBox;
    // The sums are 64-bit so that a huge box cannot wrap round and pass. The unchecked pixel reads
    // below rely on this test.
    if (box.x < 0 || box.y < 0 || int64_t(box.x) + box.width > int64_t(image->width)
        || int64_t(box.y) + box.height > int64_t(image->height))
        return SFB_ERR_INVALID_ARGUMENT;
    const LumaReader luma(*image);
    if (!luma.usable())
        return SFB_ERR_UNSUPPORTED;
    // Along: the eye's extent in its upright frame; across: the other one.
    const int32_t along = sideways(orientation) ? box.height : box.width;
    const int32_t across = sideways(orientation) ? box.width : box.height;
    // Rows get nearly the same scale as columns, and the count is made even. An eye 80 along and
    // 60 across gives 768, then 75, then 74 rows. A very flat box gives 0 and is refused.
    const int32_t n = int32_t(((int64_t(across) * 1024 / along) * kPatchWidth / 1024) & ~int64_t(1));
    if (n <= 0)
        return SFB_ERR_INVALID_ARGUMENT;
    Blocks blocks(allocator);
    auto* patch = blocks.take<uint8_t>(size_t(kPatchWidth) * size_t(n));
    auto* rowSums = blocks.take<int32_t>(size_t(n));
    if (!patch || !rowSums)
        return SFB_ERR_OUT_OF_MEMORY;
    // Steps carry 16 fraction bits and are rounded down, so the last sample stays in the box. For
    // 80 pixels the step is 52428, and column 99 reads pixel 79.
    const int64_t stepAlong = int64_t(along) * 65536 / kPatchWidth;
    const int64_t stepAcross = int64_t(across) * 65536 / n;
    for (int32_t i = 0; i < n; ++i)
        for (int32_t j = 0; j < kPatchWidth; ++j) {
            const int32_t a = int32_t((j * stepAlong) >> 16), c = int32_t((i * stepAcross) >> 16);
            const SfbPoint p = toImage(box, orientation, a, c);
            patch[i * kPatchWidth + j] = luma.at(p.x, p.y);
        }
    for (int32_t i = 0; i < n; ++i) {
        int32_t s = 0;
        for (int32_t j = 0; j < kPatchWidth; ++j)
            s += patch[i * kPatchWidth + j];
        rowSums[i] = s;
    }
    // The eye's dark row is sought between two fifths and four fifths of the height, which keeps a
    // dark brow near the top from winning. With 74 rows that is rows 29 to 58.
    int32_t darkest = 2 * n / 5;
    for (int32_t i = 2 * n / 5; i < 4 * n / 5; ++i)
        if (rowSums[i] < rowSums[darkest])
            darkest = i;
    if (darkest <= 20)
        return SFB_NOTHING_TO_DO;

    // The brow: the topmost bright row with its ten rows above and nine
    // below no brighter, clearly brighter than the darkest row.
    int32_t brow = 0;
    // Going upwards and overwriting brow at each hit leaves the topmost peak. Stopping at row 11
    // keeps the ten rows above inside the patch, and the test on r + 9 does the same below.
    for (int32_t r = darkest - 1; r >= 11; --r) {
        if (r + 9 >= n)
            continue;
        // The row must be more than a quarter brighter than the darkest one: a darkest sum of 8000
        // needs over 10000 here.
        bool peak = int64_t(rowSums[darkest]) * 5 < int64_t(rowSums[r]) * 4;
        for (int32_t k = r - 10; k <= r + 9 && peak; ++k)
            peak = k == r || rowSums[r] >= rowSums[k];
        if (peak)
            brow = r;
    }
    // At least 14 rows are left after the cut. The later clamp of the iris row to 1 .. m - 2 needs
    // that range not to be empty.
    brow = std::max(0, std::min(brow, n - 14));
    // Patch rows become image pixels at along / 100 pixels a row. With along 80, n 74 and brow 20,
    // the cut is 16 pixels and 42 are kept.
    const int32_t cut = roundQ10(int64_t(brow) * along * 1024 / kPatchWidth);
    const int32_t keep = std::max(1, roundQ10(int64_t(n - 1 - brow) * along * 1024 / kPatchWidth));
    SfbBox cutBox = box;
    // The brow lies at the upright top, so the orientation decides which image side loses the cut.
    // The smaller of keep and what remains is used, so rounding cannot push the new box outside
    // the old one.
    switch (orientation) {
    case 90:
        cutBox.width = std::min(keep, box.width - cut);
        cutBox.x = box.x + box.width - cut - cutBox.width;
        break;
    case -90:
        cutBox.x = box.x + cut;
        cutBox.width = std::min(keep, box.width - cut);
        break;
    case 180:
        cutBox.height = std::min(keep, box.height - cut);
        cutBox.y = box.y + box.height - cut - cutBox.height;
        break;
    default:
        cutBox.y = box.y + cut;
        cutBox.height = std::min(keep, box.height - cut);
    }
    if (cutBox.width <= 0 || cutBox.height <= 0)
        return SFB_NOTHING_TO_DO;
    const int32_t m = n - brow; // rows of the cut patch
    const uint8_t* cp = patch + size_t(brow) * kPatchWidth;

    // Highlights: the level with more than 14 pixels at or above it.
    int32_t histogram[256] = {};
    for (int32_t i = 0; i < m * kPatchWidth; ++i)
        ++histogram[cp[i]];
    // With 10 pixels at 255 and 6 at 240, the count first passes 14 at 240, so level is 240. A few
    // glint pixels then cannot brighten the dark iris.
    int32_t level = 255, above = 0;
    for (; level > 0; --level) {
        above += histogram[level];
        if (above > 14)
            break;
    }
    // Rows here count from the brow cut, not from the top of the whole patch.
    const auto value = [&](int32_t r, int32_t c) {
        const int32_t v = cp[r * kPatchWidth + c];
        return v < level ? v : level;
    };
    // Column means with highlights held at the level, smoothed over 5.
    uint8_t columns[kPatchWidth];
    smoothedColumns(cp, 0, m - 1, level, columns);
    // The iris: the darkest five-column window, widened while four-column
    // windows stay darker than two thirds of the way to the brightest column.
    int32_t sums5[kPatchWidth], sums4[kPatchWidth + 2];
    if (!columnWindows(columns, sums5, sums4))
        return SFB_NOTHING_TO_DO;
    const int32_t centreColumn = darkestIndex(sums5, kPatchWidth - 1);
    const int32_t brightest = *std::max_element(columns, columns + kPatchWidth);
    // The factor 4 matches the four-column sums this is compared with. For a dark mean of 60 and a
    // brightest column of 150, the limit per column is 120 and the threshold 480.
    const int32_t threshold = 4 * (sums5[centreColumn] / 5 + 2 * (brightest - sums5[centreColumn] / 5) / 3);
    int32_t left = centreColumn, right = centreColumn;
    // The limits 1 and 98 are the first and last entries that sums4 holds.
    while (left > 1 && sums4[left - 1] < threshold)
        --left;
    while (right < kPatchWidth - 2 && sums4[right + 1] < threshold)
        ++right;
    int32_t irisColumn = (left + right) / 2;
    // Half the width in columns, rounded up: left 40 and right 60 span 21 columns and give 11.
    int32_t radius = std::max(1, (right - left + 2) / 2);
    // The iris row: the middle of the dark run of rows over the iris
    // columns, around the darkest of them.
    std::vector<int32_t> rows(size_t(m), 0);
    for (int32_t r = 0; r < m; ++r) {
        for (int32_t c = left; c <= right; ++c)
            rows[size_t(r)] += value(r, c);
        rows[size_t(r)] /= (right - left + 1);
    }
    const int32_t darkRow = darkestIndex(rows.data(), m);
    const int32_t brightRow = *std::max_element(rows.begin(), rows.end());
    // Rows count as dark below the halfway point between the darkest and the brightest row mean.
    // This is stricter than the two thirds used for columns.
    const int32_t rowThreshold = rows[size_t(darkRow)] + (brightRow - rows[size_t(darkRow)]) / 2;
    int32_t top = darkRow, low = darkRow;
    while (top > 0 && rows[size_t(top - 1)] < rowThreshold)
        --top;
    while (low + 1 < m && rows[size_t(low + 1)] < rowThreshold)
        ++low;
    // One row is kept free on each side because the gradient below reads the rows above and below.
    const int32_t irisRow = std::min(std::max((top + low) / 2, 1), m - 2);
    // An iris wider than half the eye: the width again over the rows of the
    // iris alone, each side against its own brightest column (the skin
    // under the lid and a shadowed corner widen a small iris in the whole
    // patch). Only a narrower iris is taken.
    if (radius > kPatchWidth / 4) {
        const int32_t band = std::max(2, n / 8);
        const int32_t from = std::max(0, irisRow - band), to = std::min(m - 1, irisRow + band);
        uint8_t narrow[kPatchWidth];
        smoothedColumns(cp, from, to, level, narrow);
        int32_t n5[kPatchWidth], n4[kPatchWidth + 2];
        if (columnWindows(narrow, n5, n4)) {
            const int32_t lo = std::max(left - 2, 0), hi = std::min(right - 2, kPatchWidth - 5);
            int32_t middle = lo;
            for (int32_t c = lo; c <= hi; ++c)
                if (n5[c] < n5[middle])
                    middle = c;
            // Each side gets its own limit. With dark 60, 120 as the brightest on the left and 180
            // on the right, the limits are 400 and 560, so a dim corner does not borrow the bright
            // side's threshold.
            const int32_t dark = n5[middle] / 5;
            const int32_t brightLeft = *std::max_element(narrow, narrow + middle + 1);
            const int32_t brightRight = *std::max_element(narrow + middle, narrow + kPatchWidth);
            const int32_t limitLeft = 4 * (dark + 2 * (brightLeft - dark) / 3);
            const int32_t limitRight = 4 * (dark + 2 * (brightRight - dark) / 3);
            int32_t l = middle, r = middle;
            while (l > 1 && n4[l - 1] < limitLeft)
                --l;
            while (r < kPatchWidth - 2 && n4[r + 1] < limitRight)
                ++r;
            const int32_t narrowRadius = std::max(1, (r - l + 2) / 2);
            // Only the column and the radius are replaced; the iris row stays as found over the
            // wider run.
            if (narrowRadius < radius) {
                radius = narrowRadius;
                irisColumn = (l + r) / 2;
            }
        }
    }
    radius = std::min(radius, std::max(1, m / 2));

    out->box = cutBox;
    out->found = 1;
    const int32_t cutAcross = sideways(orientation) ? cutBox.width : cutBox.height;
    const SfbPoint centre = toImage(cutBox, orientation, int32_t(int64_t(along) * irisColumn / kPatchWidth),
        int32_t(int64_t(irisRow) * cutAcross / m));
    out->irisX = centre.x;
    out->irisY = centre.y;
    // Scales the radius from patch to image units, rounded to nearest. With cutAcross 42, m 54 and
    // radius 11 this is 978 / 108 = 9.
    out->irisRadius = std::max(1, int32_t((2 * int64_t(cutAcross) * radius + m) / (2 * m)));

    // Lids: vertical gradient (highlights held at the level) summed around
    // the centre.
    const int32_t k = std::min({ 3 * radius / 2, irisColumn - 1, kPatchWidth - 2 - irisColumn, irisRow - 1,
        m - 2 - irisRow });
    // k reaches one and a half radii at most and leaves a border of one pixel for the 3 x 3
    // gradient. An iris too near the patch edge leaves no room, and the lid fields are then not
    // written.
    if (k <= 0)
        return SFB_NOTHING_TO_DO;
    std::vector<int32_t> gradient(size_t(2 * k + 1), 0);
    for (int32_t r = irisRow - k; r <= irisRow + k; ++r) {
        int32_t s = 0;
        // Weighted row below minus row above: negative where it gets darker going down, as at an
        // upper lid, and positive where it gets brighter, as at a lower one.
        for (int32_t c = irisColumn - k; c <= irisColumn + k; ++c)
            s += (value(r + 1, c - 1) + 2 * value(r + 1, c) + value(r + 1, c + 1))
                - (value(r - 1, c - 1) + 2 * value(r - 1, c) + value(r - 1, c + 1));
        gradient[size_t(r - irisRow + k)] = s;
    }
    const auto lid = [&](bool upper) {
        int32_t at = -1, extreme = 0, weakest = INT32_MAX;
        // From half a radius out: the iris's own shading is not a lid.
        for (int32_t d = std::max(1, std::min(k, radius / 2)); d <= k; ++d) {
            const int32_t r = upper ? irisRow - d : irisRow + d;
            const int32_t g = gradient[size_t(r - irisRow + k)];
            weakest = std::min(weakest, std::abs(g));
            if (upper ? g < extreme : g > extreme) {
                extreme = g;
                at = r;
            }
        }
        // The edge must be over five times the weakest gradient on its side, so 30 needs more than
        // 150. Otherwise the lid is put one radius from the iris row. When only one row was looked
        // at, weakest equals the extreme and this fallback is taken.
        if (at < 0 || int64_t(std::abs(extreme)) <= int64_t(5) * weakest)
            at = upper ? irisRow - radius : irisRow + radius;
        return at;
    };
    // Returns an image x for orientations 90 and -90 and an image y for the others, so readers of
    // the lid fields must know the orientation.
    const auto place = [&](int32_t row) {
        const int32_t v = int32_t(int64_t(row) * along / kPatchWidth);
        switch (orientation) {
        case 90:
            return cutBox.x + cutBox.width - 1 - v;
        case -90:
            return cutBox.x + v;
        case 180:
            return cutBox.y + cutBox.height - 1 - v;
        default:
            return cutBox.y + v;
        }
    };
    out->upperLid = place(lid(true));
    out->lowerLid = place(lid(false));
    return SFB_OK;
}

// Moves each eye box down the face and outwards along the eye line, keeping its size. The results
// are not clipped to the image.
void SfbCheekBoxes(const SfbCoreFace* face, SfbBox* cheek1, SfbBox* cheek2)
{
    int32_t a = 0, d = 0;
    SfbBoxAngle(&face->eyeBox1, &face->eyeBox2, face->rollAngle, &a, &d);
    const int k = SfbAngleIndex(a);
    const int64_t C = SfbCos16[k], S = SfbSin16[k];
    // The factors are about 0.6 and 0.25 of d. For d = 100 and angle 0, cheek 1 is centred 60
    // below and 25 to the left of eye 1, and cheek 2 is 60 below and 25 to the right of eye 2.
    const int64_t p = roundQ10(int64_t(d) * 614), q = roundQ10(int64_t(d) * 256);
    const SfbBox& e1 = face->eyeBox1;
    const SfbBox& e2 = face->eyeBox2;
    const int32_t x1 = e1.x + e1.width / 2, y1 = e1.y + e1.height / 2;
    const int32_t x2 = e2.x + e2.width / 2, y2 = e2.y + e2.height / 2;
    *cheek1 = { x1 + roundQ16(p * S) - roundQ16(C * q) - e1.width / 2,
        y1 + roundQ16(S * q) + roundQ16(C * p) - e1.height / 2, e1.width, e1.height };
    *cheek2 = { x2 + roundQ16(C * q) + roundQ16(p * S) - e2.width / 2,
        y2 + roundQ16(C * p) - e2.height / 2 - roundQ16(S * q), e2.width, e2.height };
}

namespace {

// Patch rows of one possible mouth: a dark valley and the bright rows chosen above and below it.
struct Candidate {
    int32_t valley, upper, lower;
};

struct Traces {
    // Each holds one patch row for every patch column.
    std::vector<int32_t> slit, upper, lower;
    int32_t start = 0, end = 0;
    // The mean colour ratio over start .. end, in 1/1024; the lowest wins.
    int64_t score = 0;
};

// The walk of one trace from (startColumn, startRow) to both sides, each
// step to the darkest (or brightest) of the three rows around the last.
std::vector<int32_t> walk(const uint8_t* patch, int32_t w, int32_t h, int32_t startColumn, int32_t startRow,
    bool brightest, bool lastOfEqual)
{
    // The start column keeps startRow, and both sides are walked outwards from it, so a line moves
    // by at most one row a column. startRow must lie inside the patch.
    std::vector<int32_t> rows(size_t(w), startRow);
    const auto stepTo = [&](int32_t column, int32_t from) {
        int32_t best = -1, bestValue = 0;
        for (int32_t r = std::max(from - 1, 0); r <= std::min(from + 1, h - 1); ++r) {
            const int32_t v = patch[r * w + column];
            // On equal values the upper row is kept, unless lastOfEqual asks for the lower one.
            // That flag has no effect on a search for the darkest row.
            const bool better = best < 0 || (brightest ? (lastOfEqual ? v >= bestValue : v > bestValue) : v < bestValue);
            if (better) {
                best = r;
                bestValue = v;
            }
        }
        return best;
    };
    for (int32_t c = startColumn + 1; c < w; ++c)
        rows[size_t(c)] = stepTo(c, rows[size_t(c - 1)]);
    for (int32_t c = startColumn - 1; c >= 0; --c)
        rows[size_t(c)] = stepTo(c, rows[size_t(c + 1)]);
    return rows;
}

// Decides from the band's height and the depth of its valley whether a candidate is worth tracing.
// The flatter the band, the shallower its valley may be.
bool keepBand(const int32_t* P, int32_t w, int32_t h, const Candidate& c)
{
    const int32_t d = w - P[c.valley] / w + 20;
    const int32_t e1 = d ? P[c.upper] / d : 0, e2 = d ? P[c.lower] / d : 0;
    const int64_t lo = std::min(e1, e2), hi = std::max(e1, e2);
    const int64_t V = d ? 100 * int64_t(P[c.valley] / d) : 0;
    const int64_t T = 100 * int64_t(c.lower - c.upper);
    // T compares the band height with a percentage of h, and V the valley with percentages of the
    // dimmer and brighter side. A valley of 39 between 50 and 80 fails 75% of 50 but passes 80% of
    // 50 and 66% of 80, so a band under 48% of h is kept.
    if (T < 48 * h && (V < 75 * lo || (V < 80 * lo && V < 66 * hi)))
        return true;
    if (T < 38 * h && (V < 77 * lo || (V < 82 * lo && V < 70 * hi)))
        return true;
    if (T < 30 * h && (V < 80 * lo || (V < 88 * lo && V < 78 * hi)))
        return true;
    // The band survives if one bracket is false as a whole, meaning that both its height and its
    // valley are under their limits. Bands up to 66% of h can pass this way if the valley is deep.
    const bool drop = (T >= 56 * h || V >= 56 * lo) && (T >= 53 * h || V >= 70 * lo) && (T >= 66 * h || V >= 58 * lo);
    return !drop;
}

} // namespace

// Finds dark rows with brighter rows on both sides, traces three lines through each such band and
// stores the one with the best colour score. The record is left alone until a winner exists and
// its arrays are allocated.
SfbResult SfbTraceMouth(SfbCore* core, const GT_IMAGE* image, const SfbCoreFace* face, SfbFaceAnalysis* record)
{
    const int32_t W = int32_t(image->width), H = int32_t(image->height);
    const int32_t s = SfbMouthPatchStep(W, H);
    int32_t angle = 0, distance = 0;
    SfbBoxAngle(&face->eyeBox1, &face->eyeBox2, face->rollAngle, &angle, &distance);
    if (angle >= -7 && angle <= 7)
        angle = 0;
    int32_t centre[2] = { 0, 0 }, size[2] = { 0, 0 };
    SfbEstimateMouthBox(&face->faceBox, &face->eyeBox1, &face->eyeBox2, angle, centre, size);
    // Converts image pixels to patch steps with ten fraction bits: 150 pixels at step 2 give
    // 76800, which roundQ10 turns into 75.
    const auto units = [&](int32_t v) { return int64_t(v) * 1024 / s; };
    const SfbPoint c = { roundQ10(units(centre[0])), roundQ10(units(centre[1])) };
    const SfbPoint sz = { roundQ10(units(size[0])), roundQ10(units(size[1])) };
    bool planes = false;
    for (const GT_PLANE& p : image->planes)
        planes = planes || (p.plane && p.stride != 0);
    if (!planes || units(centre[0]) < -512 || units(centre[1]) < -512 || c.x >= W || c.y >= H || sz.x < 3 || sz.y < 5)
        return SFB_NOTHING_TO_DO;
    const uint32_t f = image->format;
    const bool readable = f == GT_YUYV || f == GT_UYVY || f == GT_YUV444_P3 || f == GT_YUV422_P3
        || f == GT_YUV420_P2 || f == GT_YVU420_P2 || f == GT_YUV420_P3;
    if (!readable)
        return SFB_ERR_UNSUPPORTED;
    Blocks blocks(core->allocator);
    uint8_t* luma = nullptr;
    uint8_t* cr = nullptr;
    SfbResult r = SfbExtractRotatedPatch(0, core->allocator, image, c, sz, angle, s, &luma);
    if (r != SFB_OK)
        return r;
    // Adopted at once, so the block is also freed if fetching the second patch fails.
    blocks.adopt(luma);
    r = SfbExtractRotatedPatch(2, core->allocator, image, c, sz, angle, s, &cr);
    if (r != SFB_OK)
        return r;
    blocks.adopt(cr);
    const int32_t w = sz.x, h = sz.y;
    auto* P = blocks.take<int32_t>(size_t(h));
    auto* smooth = blocks.take<uint8_t>(size_t(w) * size_t(h));
    if (!P || !smooth)
        return SFB_ERR_OUT_OF_MEMORY;
    for (int32_t i = 0; i < h; ++i) {
        int32_t sum = 0;
        for (int32_t j = 0; j < w; ++j)
            sum += luma[i * w + j];
        // Sums are taken relative to 128, so a row with mean 140 in a patch 60 wide gives 720.
        // Ratios between rows below are ratios of these offsets, not of brightness, and the values
        // can be negative.
        P[i] = sum - 128 * w;
    }
    std::vector<Candidate> candidates;
    if (units(size[0]) > 511 && units(size[1]) > 511) {
        const int32_t rr = std::max(1, h / 10);
        // Ties do not disqualify a row, so every row of a flat stretch can pass.
        const auto extreme = [&](int32_t i, bool smallest) {
            for (int32_t k = std::max(0, i - rr); k <= std::min(h - 1, i + rr); ++k)
                if (smallest ? P[k] < P[i] : P[k] > P[i])
                    return false;
            return true;
        };
        for (int32_t i = rr; i < h - rr; ++i) {
            // Of a flat valley only the first row makes a candidate; the others would repeat it.
            if (!extreme(i, true) || (i > rr && P[i - 1] == P[i] && extreme(i - 1, true)))
                continue;
            Candidate cand{ i, -1, -1 };
            // Takes the nearest peak above that leaves the valley under nine tenths of it: 600
            // against 700 passes, as 6000 < 6300. If there is none, the brightest row above is
            // used.
            for (int32_t j = i - 1; j >= rr && cand.upper < 0; --j)
                if (extreme(j, false) && int64_t(P[i]) * 10 < int64_t(P[j]) * 9)
                    cand.upper = j;
            if (cand.upper < 0) {
                cand.upper = i > 0 ? 0 : i;
                for (int32_t j = 0; j < i; ++j)
                    if (P[j] > P[cand.upper])
                        cand.upper = j;
            }
            for (int32_t j = i + 1; j < h - rr && cand.lower < 0; ++j)
                if (extreme(j, false) && int64_t(P[i]) * 10 < int64_t(P[j]) * 9)
                    cand.lower = j;
            if (cand.lower < 0) {
                cand.lower = i < h - 1 ? h - 1 : i;
                // Scanning upwards with >= gives ties to the topmost row, the one nearest the
                // valley.
                for (int32_t j = h - 1; j > i; --j)
                    if (P[j] >= P[cand.lower])
                        cand.lower = j;
            }
            if (keepBand(P, w, h, cand))
                candidates.push_back(cand);
        }
    }
    if (candidates.empty())
        return SFB_NOTHING_TO_DO;

    // The copy supplies the two rows at the top and bottom that the five-row mean cannot reach.
    std::memcpy(smooth, luma, size_t(w) * size_t(h));
    for (int32_t i = 2; i <= h - 3; ++i)
        for (int32_t j = 0; j < w; ++j) {
            int32_t sum = 0;
            for (int32_t k = -2; k <= 2; ++k)
                sum += luma[(i + k) * w + j];
            smooth[i * w + j] = uint8_t(sum / 5);
        }
    // Traces start in the middle three fifths of the patch, away from its sides.
    const int32_t from = w / 5, to = 4 * w / 5;
    const int64_t mouthWidthUnits = units(size[0]);
    bool have = false;
    Traces best;
    for (const Candidate& cand : candidates) {
        Traces t;
        int32_t start = from;
        for (int32_t j = from; j <= to; ++j)
            if (smooth[cand.valley * w + j] < smooth[cand.valley * w + start])
                start = j;
        t.slit = walk(smooth, w, h, start, cand.valley, false, false);
        // Only columns where the slit lies on the proper side of the row may start a lip line, so
        // that it does not begin across the slit. If there are none, the slit's own start column
        // serves.
        const auto brightestStart = [&](int32_t row, bool below) {
            int32_t at = -1;
            for (int32_t j = from; j <= to; ++j) {
                const bool ok = below ? t.slit[size_t(j)] > row : t.slit[size_t(j)] < row;
                if (ok && (at < 0 || smooth[row * w + j] > smooth[row * w + at]))
                    at = j;
            }
            return at < 0 ? start : at;
        };
        // Ties go to the lower row for the upper line and to the upper row for the lower line, so
        // both lean towards the slit.
        t.upper = walk(smooth, w, h, brightestStart(cand.upper, true), cand.upper, true, true);
        t.lower = walk(smooth, w, h, brightestStart(cand.lower, false), cand.lower, true, false);

        std::vector<int64_t> score = std::vector<int64_t>(size_t(w), 0);
        std::vector<int32_t> drop(size_t(w), 0), rise(size_t(w), 0);
        const auto inOpening = [&](int32_t j) {
            return t.upper[size_t(j)] < t.slit[size_t(j)] && t.slit[size_t(j)] < t.lower[size_t(j)];
        };
        int32_t first = -1, last = -1;
        for (int32_t j = 0; j < w; ++j) {
            const int32_t cu = cr[t.upper[size_t(j)] * w + j], cl = cr[t.lower[size_t(j)] * w + j];
            const int32_t darker = std::min(cu, cl);
            const int32_t cs = cr[t.slit[size_t(j)] * w + j];
            // The slit's offset from neutral 128 over that of the weaker lip line, in 1/1024. Slit
            // 140 with lines at 150 and 148 gives 12 * 1024 / 20 = 614. A neutral lip would divide
            // by zero and counts as 1024.
            score[size_t(j)] = darker == 128 ? 1024 : (int64_t(cs) * 1024 - 131072) / (darker - 128);
            for (int32_t i = t.upper[size_t(j)]; i <= t.slit[size_t(j)]; ++i)
                drop[size_t(j)] = std::max(drop[size_t(j)], 128 - int32_t(cr[i * w + j]));
            for (int32_t i = t.slit[size_t(j)]; i <= t.lower[size_t(j)]; ++i)
                rise[size_t(j)] = std::max(rise[size_t(j)], int32_t(cr[i * w + j]) - 128);
            if (inOpening(j)) {
                if (first < 0)
                    first = j;
                last = j;
            }
        }
        if (first < 0)
            continue;
        int32_t a = mouthWidthUnits >= 1536 ? first : 0;
        int32_t b = mouthWidthUnits >= 2560 ? last : std::max(0, w - 2);
        const int32_t maxDrop = *std::max_element(drop.begin(), drop.end());
        const int32_t maxRise = *std::max_element(rise.begin(), rise.end());
        const auto weak = [&](int32_t j) {
            // A column is weak only if both values are within two thirds of their maximum. The a <
            // b tests below keep at least one column even if all are weak.
            return drop[size_t(j)] <= 2 * maxDrop / 3 && rise[size_t(j)] <= 2 * maxRise / 3;
        };
        while (a < b && weak(a))
            ++a;
        while (b > a && weak(b))
            --b;
        // 819 is about 0.8 in 1/1024. Both ends move outwards while the ratio stays above it; the
        // right side tests the next column and the left the current one, hence the extra column
        // added to b.
        if (score[size_t(a)] > 819)
            while (a > 0 && inOpening(a - 1) && score[size_t(a)] > 819)
                --a;
        if (score[size_t(b)] > 819) {
            while (b + 1 < w && inOpening(b + 1) && score[size_t(b + 1)] > 819)
                ++b;
            b = std::min(b + 1, w - 1);
        }
        int64_t sum = 0;
        for (int32_t j = a; j <= b; ++j)
            sum += score[size_t(j)];
        t.start = a;
        t.end = b;
        t.score = sum / (b - a + 1);
        // The strict comparison keeps the earlier, higher candidate when scores are equal.
        if (!have || t.score < best.score) {
            best = std::move(t);
            have = true;
        }
    }
    if (!have)
        return SFB_NOTHING_TO_DO;
    int32_t* arrays[3] = { blocks.take<int32_t>(size_t(w)), blocks.take<int32_t>(size_t(w)),
        blocks.take<int32_t>(size_t(w)) };
    if (!arrays[0] || !arrays[1] || !arrays[2])
        return SFB_ERR_OUT_OF_MEMORY;
    std::memcpy(arrays[0], best.upper.data(), sizeof(int32_t) * size_t(w));
    std::memcpy(arrays[1], best.lower.data(), sizeof(int32_t) * size_t(w));
    std::memcpy(arrays[2], best.slit.data(), sizeof(int32_t) * size_t(w));
    // The arrays now pass to the record, so the holder must let go of them before it is destroyed.
    for (int32_t* a : arrays)
        blocks.release(a);
    SfbMouthContours& m = record->mouth;
    // The old curves are freed only here, after all allocations have succeeded, so a failure above
    // leaves the record's earlier mouth usable.
    SfbFree(core->allocator, m.curveA);
    SfbFree(core->allocator, m.curveB);
    SfbFree(core->allocator, m.curveC);
    m.curveA = arrays[0];
    m.curveB = arrays[1];
    m.curveC = arrays[2];
    m.startColumn = best.start;
    m.endColumn = best.end;
    m.patchWidth = w;
    m.faceWidth = roundQ10(units(face->faceBox.width));
    // A trace one column long is stored but reported as not found.
    m.found = best.start < best.end ? 1 : 0;
    return m.found ? SFB_OK : SFB_NOTHING_TO_DO;
}

// Compares the two eyes as mirror images and, if a clearly better match lies nearby, moves the
// centre of one eye to it. The catchlight fields are filled in whatever the result, and the
// original eye measures stay unchanged.
SfbResult SfbAlignCatchlights(SfbCore* core, const GT_IMAGE* image, const SfbCoreFace* face, SfbFaceAnalysis* record)
{
    record->catchlightEye1 = record->eyeMeasure1;
    record->catchlightEye2 = record->eyeMeasure2;
    record->catchlightFaceWidth = record->eyesFaceWidth;
    record->catchlightAligned = 0;
    const int32_t W = int32_t(image->width), H = int32_t(image->height);
    const int32_t fx = face->faceBox.x, fy = face->faceBox.y;
    // The record holds positions relative to the face box; the comparisons need image coordinates.
    SfbPoint centre[2] = { { record->eyeMeasure1.irisX + fx, record->eyeMeasure1.irisY + fy },
        { record->eyeMeasure2.irisX + fx, record->eyeMeasure2.irisY + fy } };
    const int32_t radius[2] = { record->eyeMeasure1.irisRadius, record->eyeMeasure2.irisRadius };
    const auto inside = [&](const SfbBox& b) {
        return b.x >= 0 && b.y >= 0 && b.width > 0 && b.height > 0 && int64_t(b.x) + b.width <= W
            && int64_t(b.y) + b.height <= H;
    };
    // The odd side puts the centre pixel in the middle: radii 9 and 11 give h 10 and side 21.
    const int32_t h = (radius[0] + radius[1]) / 2, side = (radius[0] + radius[1]) | 1;
    const SfbBox square1 = { centre[0].x - h, centre[0].y - h, side, side };
    const SfbBox square2 = { centre[1].x - h, centre[1].y - h, side, side };
    SfbResult result = SFB_NOTHING_TO_DO;
    if (core->mirrorSimilarity && core->darkerOfTwoBoxes && inside(square1) && inside(square2)) {
        const int32_t s0 = core->mirrorSimilarity(core, image, &square1, &square2);
        // The eye chosen here stays fixed as the reference, and only the other one can be moved.
        const int ref = core->darkerOfTwoBoxes(core, image, &square1, &square2) == 2 ? 1 : 0;
        const int other = 1 - ref;
        const int32_t R = radius[ref] + radius[other];
        const SfbBox reference = { centre[ref].x - R / 2, centre[ref].y - R / 2, R + 1, R + 1 };
        // Window corners start R before the other eye's centre and run about R further, which
        // shifts the window's own centre by roughly R / 2 each way. With R = 20 the step is 2,
        // giving 11 positions an axis if nothing is clamped by the image edge.
        const int32_t x0 = std::max(0, std::min(centre[other].x - R, W - (R + 2)));
        const int32_t y0 = std::max(0, std::min(centre[other].y - R, H - (R + 2)));
        const int32_t x1 = std::min(x0 + R + 1, W - (R + 1)), y1 = std::min(y0 + R + 1, H - (R + 1));
        const int32_t step = std::max(1, (R + 1) / 10);
        // If no window fits, this start value makes the measured position win below.
        int32_t b = INT32_MIN;
        SfbPoint at = { x0, y0 };
        for (int32_t y = y0; y <= y1; y += step)
            for (int32_t x = x0; x <= x1; x += step) {
                const SfbBox search = { x, y, R + 1, R + 1 };
                if (!inside(search))
                    continue;
                const int32_t score = core->mirrorSimilarity(core, image, &reference, &search);
                if (score > b) {
                    b = score;
                    at = { x, y };
                }
            }
        if (s0 >= b) {
            result = s0 >= 205 ? SFB_OK : SFB_NOTHING_TO_DO;
        } else if (s0 >= 205 && b >= 410) {
            result = SFB_OK;
            // A move needs both a high score and a clear gain. Scores of 300 measured and 700 best
            // move the centre; 500 and 700 leave it, though the result is still SFB_OK.
            if (b > 676 && b - s0 > 205)
                centre[other] = { at.x + R / 2, at.y + R / 2 };
        }
    }
    SfbEyeMeasure* out[2] = { &record->catchlightEye1, &record->catchlightEye2 };
    for (int e = 0; e < 2; ++e) {
        const int32_t cx = centre[e].x - fx, cy = centre[e].y - fy, r = radius[e];
        out[e]->irisX = cx;
        out[e]->irisY = cy;
        out[e]->irisRadius = r;
        // The box is cut at the face box: its corner is not below 0 and its size does not pass the
        // right or bottom edge.
        const int32_t x = std::max(0, cx - r), y = std::max(0, cy - r);
        out[e]->box = { x, y, std::min(2 * r + 1, face->faceBox.width - x), std::min(2 * r + 1, face->faceBox.height - y) };
    }
    // Set even when the eyes did not match; catchlightAligned tells the two outcomes apart.
    record->catchlightDone = 1;
    if (result != SFB_OK)
        return result;
    record->catchlightAligned = 1;
    if (SfbFormatBytesPerPixel(image->format) == 1 && image->planes[0].plane) {
        GT_IMAGE grey{};
        grey.format = GT_GREY8;
        grey.width = image->width;
        grey.height = image->height;
        // The grey image borrows the first plane without copying, so it must not outlive the
        // source image.
        grey.planes[0] = image->planes[0];
        SfbPoint spots[2];
        const SfbEyeMeasure* eyes[2] = { &record->eyeMeasure1, &record->eyeMeasure2 };
        bool both = true;
        for (int e = 0; e < 2 && both; ++e) {
            const SfbBox box = { eyes[e]->box.x + fx, eyes[e]->box.y + fy, eyes[e]->box.width, eyes[e]->box.height };
            both = SfbFindBrightSpot(core, &grey, &box, &spots[e]) == SFB_OK;
        }
        // Spots are stored as x, y for eye 1 and then eye 2, relative to the face box, and only as
        // a pair. If either is missing, the earlier values stay and the call still succeeds.
        if (both)
            for (int e = 0; e < 2; ++e) {
                record->existingSpots[2 * e] = spots[e].x - fx;
                record->existingSpots[2 * e + 1] = spots[e].y - fy;
            }
    }
    return SFB_OK;
}
