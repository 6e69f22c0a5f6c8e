// The red-eye library: finds red pupils inside detected eyes, or as compact
// saturated red discs, and darkens them to a natural pupil that keeps its
// catchlight. Detected regions are kept in units of a reference size.

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <new>
#include <vector>

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include "FaceCascade.h"
#include "Pupilo.h"

namespace {

// Detection and correction meet in two functions, detect and correct, which the exported calls
// wrap. detect makes a reduced RGB copy of the searched area, masks its red pixels, turns
// connected blobs into Candidates and appends them to the caller's lists in reference units. It
// looks inside eyes first and searches for free discs only when no face was found. correct scales
// the regions of a list to its image and recolours the pixels in place. List nodes are allocated
// in append and stay with the list until ReListEmpty deletes them.
constexpr unsigned kFound = 0, kNone = 1, kBadArgument = 2;

struct ReFormat {
    bool is16 = false;
    bool bgr = false;
    int channels = 3;
    // Bytes per pixel, not bits: four 16-bit channels give 8.
    int bpp() const { return channels * (is16 ? 2 : 1); }
};

// An unknown code returns false and leaves *f as it was.
bool formatOf(int32_t code, ReFormat* f)
{
    switch (code) {
    case RE_FMT_BGR8: *f = {false, true, 3}; return true;
    case RE_FMT_RGB8: *f = {false, false, 3}; return true;
    case RE_FMT_BGRA8: *f = {false, true, 4}; return true;
    case RE_FMT_RGBA8: *f = {false, false, 4}; return true;
    case RE_FMT_BGR16: *f = {true, true, 3}; return true;
    case RE_FMT_RGB16: *f = {true, false, 3}; return true;
    case RE_FMT_RGBA16: *f = {true, false, 4}; return true;
    default: return false;
    }
}

// Fills f as well as checking the record, so callers run it before they touch any pixel. The size
// field must match exactly.
bool validImage(const _RE_IMAGE* img, ReFormat* f)
{
    if (!img || img->size != int32_t(sizeof(_RE_IMAGE)) || !img->pixels || img->width <= 0 || img->height <= 0)
        return false;
    if (!formatOf(img->format, f))
        return false;
    // The product is taken in 64 bits, so a huge width cannot overflow it. Padding after a row is
    // allowed, and a negative stride fails here. A row of 100 RGBA16 pixels needs at least 800
    // bytes.
    if (img->stride < int64_t(img->width) * f->bpp())
        return false;
    // Rows are read and written through 16-bit pointers. An even base address together with an
    // even stride puts every row on an even address.
    if (f->is16 && (img->stride % 2 || reinterpret_cast<uintptr_t>(img->pixels) % 2))
        return false;
    return true;
}

// Source samples and weights of one output sample of an area-averaging
// reduction along one axis, as OpenCV's INTER_AREA weighs them.
struct AreaTap {
    // Counts pixels along the axis, not samples; the column pass multiplies it by the channel
    // count.
    int index;
    // Share of the output sample; the shares of one output sample add up to about 1.
    float weight;
};

// Output sample d covers the source span from d * scale to (d + 1) * scale, where scale is source
// samples per output sample. Reducing 5 to 2 has scale 2.5: the first output takes samples 0 and 1
// at 0.4 each and 2 at 0.2, the second takes 2 at 0.2 and 3 and 4 at 0.4 each.
std::vector<std::vector<AreaTap>> areaTaps(int sourceSize, int size, double scale)
{
    std::vector<std::vector<AreaTap>> taps(static_cast<size_t>(size));
    for (int d = 0; d < size; ++d) {
        const double f1 = d * scale, f2 = f1 + scale;
        // When the output size was rounded up, the last span runs past the source. Dividing by the
        // part that exists keeps the weights adding up to 1: 11 samples at scale 3 leave a last
        // cell of 2, not 3.
        const double cell = std::min(scale, sourceSize - f1);
        int s1 = int(std::ceil(f1)), s2 = int(std::floor(f2));
        // Keeps the closing partial sample inside the source; s1 must then not pass it either.
        s2 = std::min(s2, sourceSize - 1);
        s1 = std::min(s1, s2);
        std::vector<AreaTap>& t = taps[static_cast<size_t>(d)];
        // Partly covered sample at the start of the span. Slivers under a thousandth, such as
        // rounding leaves behind, are dropped.
        if (s1 - f1 > 1e-3)
            t.push_back({s1 - 1, float((s1 - f1) / cell)});
        for (int s = s1; s < s2; ++s)
            t.push_back({s, float(1.0 / cell)});
        // After the clamp above, f2 - s2 can exceed one whole sample, hence the limit of 1.
        if (f2 - s2 > 1e-3)
            t.push_back({s2, float(std::min(std::min(f2 - s2, 1.0), cell) / cell)});
    }
    return taps;
}

// acc[i] += w * in[i]: the bulk of the reduction's work, built for AVX2 (no
// fused multiply-adds, so the sums are the baseline's) as well as for the
// baseline, chosen when loaded.
__attribute__((target_clones("avx2", "default"))) void weighRow(float* __restrict acc, const uint8_t* __restrict in, float w, int n)
{
    // n counts samples, so all channels of a row are summed alike. The two buffers must not
    // overlap, as __restrict promises.
    for (int i = 0; i < n; ++i)
        acc[i] += w * float(in[i]);
}

// Area-averaging reduction of an 8-bit region to red, green, blue: the rows
// of each output row are summed first, over contiguous samples, then the
// columns; output rows are shared out between threads.
cv::Mat reduceArea8(const cv::Mat& part, const ReFormat& f, double scale)
{
    // Rounded as cv::resize rounds when it is given factors and no size, so both reduction paths
    // give the same dimensions.
    const cv::Size size(cvRound(part.cols * scale), cvRound(part.rows * scale));
    const double inverse = 1.0 / scale;
    const std::vector<std::vector<AreaTap>> xs = areaTaps(part.cols, size.width, inverse);
    const std::vector<std::vector<AreaTap>> ys = areaTaps(part.rows, size.height, inverse);
    // Green is sample 1 in either order; only red and blue swap. A fourth channel is summed with
    // its row but never read in the column pass.
    const int n = f.channels, ri = f.bgr ? 2 : 0, bi = f.bgr ? 0 : 2;
    const int samples = part.cols * n;
    cv::Mat rgb(size, CV_8UC3);
    // Each range has its own accumulator and writes only its own output rows. The weights are
    // shared but only read, so no lock is needed.
    cv::parallel_for_(cv::Range(0, size.height), [&](const cv::Range& range) {
        std::vector<float> acc(static_cast<size_t>(samples));
        for (int dy = range.start; dy < range.end; ++dy) {
            std::fill(acc.begin(), acc.end(), 0.0f);
            for (const AreaTap& ty : ys[static_cast<size_t>(dy)])
                weighRow(acc.data(), part.ptr<uint8_t>(ty.index), ty.weight, samples);
            uint8_t* out = rgb.ptr<uint8_t>(dy);
            for (int dx = 0; dx < size.width; ++dx, out += 3) {
                float r = 0, g = 0, b = 0;
                for (const AreaTap& tx : xs[static_cast<size_t>(dx)]) {
                    const float* p = acc.data() + static_cast<size_t>(tx.index) * n;
                    r += tx.weight * p[ri];
                    g += tx.weight * p[1];
                    b += tx.weight * p[bi];
                }
                // saturate_cast rounds to nearest and clamps, so a sum slightly over 255 does not
                // wrap to black.
                out[0] = cv::saturate_cast<uint8_t>(r);
                out[1] = cv::saturate_cast<uint8_t>(g);
                out[2] = cv::saturate_cast<uint8_t>(b);
            }
        }
    });
    return rgb;
}

// 8-bit red, green, blue copy of a region, reduced so the long side is at most maxSide.
cv::Mat rgbCopy(const _RE_IMAGE& img, const ReFormat& f, const cv::Rect& r, int maxSide, double* scale)
{
    // A view of the caller's pixels, not a copy; stride carries the row padding.
    cv::Mat src(img.height, img.width, f.is16 ? CV_16UC(f.channels) : CV_8UC(f.channels), img.pixels, size_t(img.stride));
    cv::Mat part = src(r), small;
    *scale = 1.0;
    const int longSide = std::max(r.width, r.height);
    // An area 4000 wide with maxSide 1600 gets scale 0.4, a factor of 2.5, and goes to
    // reduceArea8. One 3200 wide has the whole factor 2 and goes to cv::resize, as does any 16-bit
    // image that needs reducing.
    if (longSide > maxSide) {
        *scale = double(maxSide) / longSide;
        // OpenCV's own path for whole-number factors rounds differently.
        const double factor = 1.0 / *scale;
        if (!f.is16 && std::abs(factor - std::round(factor)) >= DBL_EPSILON)
            return reduceArea8(part, f, *scale);
        cv::resize(part, small, cv::Size(), *scale, *scale, cv::INTER_AREA);
    } else {
        small = part;
    }
    // Depth is cut only after the reduction, so 16-bit averages keep their precision. 65535 / 257
    // is exactly 255.
    cv::Mat s8;
    if (f.is16)
        small.convertTo(s8, CV_8U, 1.0 / 257.0);
    else
        s8 = small;
    cv::Mat rgb;
    if (f.channels == 4)
        cv::cvtColor(s8, rgb, f.bgr ? cv::COLOR_BGRA2RGB : cv::COLOR_RGBA2RGB);
    else if (f.bgr)
        cv::cvtColor(s8, rgb, cv::COLOR_BGR2RGB);
    else
        rgb = s8.clone();
    // The result owns its pixels on every path. Without the clone, an unreduced RGB8 area would
    // still point into the caller's image.
    return rgb;
}

// How far red stands above the stronger of green and blue, from 0 to just under 1. For (200, 80,
// 60) it is 120 / 201, about 0.6. The pixel must be in red, green, blue order.
inline float redness(const uint8_t* p)
{
    const float r = p[0], g = p[1], b = p[2];
    // In dark pixels a difference of a few levels would already look like a strong ratio, so they
    // count as not red.
    if (r < 50.0f)
        return 0.0f;
    const float other = std::max(g, b);
    return std::max(0.0f, (r - other) / (r + 1.0f));
}

// Positions and sizes are in pixels of the reduced copy, measured from the corner of the searched
// area. A negative gx means that no catchlight was found.
struct Candidate {
    float cx, cy, radius, strength;
    float gx = -1, gy = -1, gr = 0;
};

// The catchlight: bright, nearly white pixels inside the disc.
void findGlint(const cv::Mat& rgb, Candidate& c)
{
    double sx = 0, sy = 0, n = 0;
    const int r = int(std::ceil(c.radius));
    for (int y = int(c.cy) - r; y <= int(c.cy) + r; ++y)
        for (int x = int(c.cx) - r; x <= int(c.cx) + r; ++x) {
            // The square around a disc near the border reaches outside the picture.
            if (x < 0 || y < 0 || x >= rgb.cols || y >= rgb.rows)
                continue;
            if ((x - c.cx) * (x - c.cx) + (y - c.cy) * (y - c.cy) > c.radius * c.radius)
                continue;
            const uint8_t* p = rgb.ptr<uint8_t>(y) + 3 * x;
            // Testing the smallest sample requires all three to be bright, so a vivid red such as
            // (250, 60, 60) is not taken for a catchlight.
            const int mn = std::min(p[0], std::min(p[1], p[2]));
            if (mn > 170) {
                sx += x;
                sy += y;
                n += 1;
            }
        }
    if (n > 0) {
        c.gx = float(sx / n);
        c.gy = float(sy / n);
        // Radius of the circle with the same area, plus half a pixel of margin: 12 pixels give
        // about 1.95 + 0.5.
        c.gr = float(std::sqrt(n / M_PI)) + 0.5f;
    }
}

// Red blobs in a mask: centre, radius and mean redness of each compact one.
std::vector<Candidate> blobs(const cv::Mat& rgb, const cv::Mat& mask, const cv::Rect& area, float minRadius,
    float maxRadius, bool strict, bool ringTest)
{
    std::vector<Candidate> out;
    cv::Mat labels, stats, centroids;
    // Labels and centroids are relative to area, so its corner is added back below. The mask must
    // have the size of rgb.
    const int n = cv::connectedComponentsWithStats(mask(area), labels, stats, centroids, 8, CV_32S);
    // Label 0 is the background.
    for (int i = 1; i < n; ++i) {
        const int w = stats.at<int>(i, cv::CC_STAT_WIDTH), h = stats.at<int>(i, cv::CC_STAT_HEIGHT);
        const int a = stats.at<int>(i, cv::CC_STAT_AREA);
        const float radius = float(std::sqrt(a / M_PI));
        if (radius < minRadius || radius > maxRadius)
            continue;
        const float aspect = float(w) / float(std::max(1, h));
        if (aspect < 0.5f || aspect > 2.0f)
            continue;
        // A full disc covers about 0.79 of its bounding box. Thin arcs and diagonal streaks cover
        // much less and are dropped, with a higher bar in strict mode.
        const float fill = float(a) / float(std::max(1, w * h));
        if (fill < (strict ? 0.6f : 0.45f))
            continue;
        Candidate c;
        c.cx = float(centroids.at<double>(i, 0)) + area.x;
        c.cy = float(centroids.at<double>(i, 1)) + area.y;
        // The larger of the equal-area radius and half the long side, so a pupil with a hole or a
        // ragged edge is still covered, plus a tenth. 50 pixels in a 10 by 8 box give max(3.99, 5)
        // * 1.1 = 5.5.
        c.radius = std::max(radius, 0.5f * std::max(w, h)) * 1.1f;
        double red = 0;
        for (int y = 0; y < labels.rows; ++y)
            for (int x = 0; x < labels.cols; ++x)
                if (labels.at<int>(y, x) == i)
                    red += redness(rgb.ptr<uint8_t>(y + area.y) + 3 * (x + area.x));
        // Mean redness doubled and capped at 1, so a mean of 0.3 gives a strength of 0.6.
        c.strength = float(std::min(1.0, red / a * 2.0));
        if (ringTest) {
            // A pupil is surrounded by iris and white, not by more red.
            double ring = 0, count = 0;
            // 32 directions on two circles outside the blob, at most 64 samples. Those off the
            // picture are left out of both counts.
            for (int k = 0; k < 32; ++k) {
                const double t = k * M_PI / 16.0;
                for (float f : {1.7f, 2.2f}) {
                    const int x = int(c.cx + std::cos(t) * c.radius * f), y = int(c.cy + std::sin(t) * c.radius * f);
                    if (x < 0 || y < 0 || x >= rgb.cols || y >= rgb.rows)
                        continue;
                    ring += redness(rgb.ptr<uint8_t>(y) + 3 * x) > 0.25f;
                    count += 1;
                }
            }
            // With all 64 samples inside the picture, 20 red ones reject the blob, or 10 in strict
            // mode. A blob with no sample inside is rejected too, which also avoids dividing by
            // zero.
            if (count == 0 || ring / count > (strict ? 0.15 : 0.3))
                continue;
        }
        findGlint(rgb, c);
        out.push_back(c);
    }
    return out;
}

// A pixel must pass both tests: minRed sets an absolute brightness, threshold the share by which
// red leads. The mask has the size of rgb, so blobs can use one rectangle for both.
cv::Mat redMask(const cv::Mat& rgb, float threshold, int minRed)
{
    cv::Mat mask(rgb.rows, rgb.cols, CV_8U);
    for (int y = 0; y < rgb.rows; ++y) {
        const uint8_t* p = rgb.ptr<uint8_t>(y);
        uint8_t* m = mask.ptr<uint8_t>(y);
        for (int x = 0; x < rgb.cols; ++x, p += 3)
            m[x] = (p[0] >= minRed && redness(p) >= threshold) ? 255 : 0;
    }
    return mask;
}

// Checks only that the links are set, which refuses a zeroed head that never went through
// RE_LIST_INIT.
bool listValid(const tagRE_LIST* list) { return list && list->next && list->prev; }

// Inserts before the head, which is the end of the ring, so regions keep the order they were found
// in. The node is allocated before any link changes, so a failed allocation leaves the list whole.
void append(tagRE_LIST* head, const RE_REGION& region)
{
    tagRE_LIST* node = new tagRE_LIST;
    node->region = region;
    node->referenceWidth = node->referenceHeight = 0;
    node->prev = head->prev;
    node->next = head;
    // The old last node must be linked before head->prev is overwritten. In an empty list that
    // node is the head itself, so the same lines serve both cases.
    head->prev->next = node;
    head->prev = node;
}

// Without a callback nothing is ever stopped.
bool stopped(RE_PROGRESS progress, void* context, unsigned done, unsigned total)
{
    return progress && progress(context, done, total) != 0;
}

// One list to fill and the reference size its regions are given in.
struct Target {
    tagRE_LIST* list;
    // If either value is zero or less, detect replaces both with the image's size.
    int refW, refH;
};

// Shared search behind the detection calls and ReCorrectAuto. The picture is searched once however
// many targets there are; only the final conversion is repeated for each list. It may rewrite the
// reference sizes in targets.
unsigned detect(const _RE_IMAGE* image, const _RE_IMAGE* extraImage, unsigned flags, Target* targets, int count,
    const _RE_ROI* roi, RE_PROGRESS progress, void* context)
{
    ReFormat f;
    if (!validImage(image, &f) || count < 1)
        return kBadArgument;
    // Every list is checked before the search, so one bad list fails the call before any other
    // receives a region.
    for (int i = 0; i < count; ++i)
        if (!listValid(targets[i].list))
            return kBadArgument;
    cv::Rect area(0, 0, image->width, image->height);
    if (roi) {
        // Intersecting clips a region that hangs over the border: x = -10 with width 50 leaves
        // columns 0 to 39. Nothing left counts as bad input.
        area &= cv::Rect(roi->x, roi->y, roi->width, roi->height);
        if (area.width <= 0 || area.height <= 0)
            return kBadArgument;
    }
    for (int i = 0; i < count; ++i)
        if (targets[i].refW <= 0 || targets[i].refH <= 0) {
            targets[i].refW = image->width;
            targets[i].refH = image->height;
        }
    // RE_FLAG_STRICT on its own still selects both searches.
    if ((flags & (RE_FLAG_FACES | RE_FLAG_DISCS)) == 0)
        flags |= RE_FLAG_FACES | RE_FLAG_DISCS;
    const bool strict = flags & RE_FLAG_STRICT;
    if (stopped(progress, context, 0, 3))
        return kNone;

    double scale = 1.0;
    // From here on, work is done in pixels of this reduced copy; scale and area are needed again
    // to convert the results at the end.
    cv::Mat rgb = rgbCopy(*image, f, area, 1600, &scale);
    std::vector<Candidate> found;

    bool faceFound = false;
    if (flags & RE_FLAG_FACES) {
        // Eyes, found on the extra view when there is one.
        cv::Mat eyeView = rgb;
        double ex = 1.0, ey = 1.0;
        ReFormat ef;
        if (extraImage && validImage(extraImage, &ef)) {
            double es = 1.0;
            eyeView = rgbCopy(*extraImage, ef, cv::Rect(0, 0, extraImage->width, extraImage->height), 1600, &es);
            // Factors from eye view pixels to pixels of rgb. If rgb is 1600 wide and the view 800,
            // ex is 2.
            ex = double(rgb.cols) / eyeView.cols;
            ey = double(rgb.rows) / eyeView.rows;
            if (roi) {
                // The extra view shows the whole scene; look only where the region is.
                ex = double(image->width) * scale / eyeView.cols;
                // rgb holds only the region here, so its own size would give the wrong factor; the
                // whole image's size at the scale of rgb is used instead.
                ey = double(image->height) * scale / eyeView.rows;
            }
        }
        cv::Mat grey;
        cv::cvtColor(eyeView, grey, cv::COLOR_RGB2GRAY);
        // Smallest face searched for: a twentieth of the short side but at least 24 pixels, so 60
        // for a 1600 by 1200 view.
        const int minFace = std::max(24, std::min(grey.cols, grey.rows) / 20);
        const std::vector<facecascade::Face> faces = facecascade::detect(grey, minFace, true);
        // A face counts even if none of its eyes yields a pupil, and then the disc search is
        // skipped.
        faceFound = !faces.empty();
        // Lower limits than in the disc search below, since lying inside an eye already speaks for
        // a candidate.
        const cv::Mat mask = redMask(rgb, strict ? 0.3f : 0.2f, 60);
        for (const facecascade::Face& face : faces) {
            for (const cv::Rect& e : face.eyes) {
                if (e.width <= 0)
                    continue;
                cv::Rect eye(int(e.x * ex) - (roi ? int(area.x * scale) : 0), int(e.y * ey) - (roi ? int(area.y * scale) : 0),
                    int(e.width * ex), int(e.height * ey));
                // mask(area) in blobs throws if the rectangle leaves the picture, so it is clipped
                // first.
                eye &= cv::Rect(0, 0, rgb.cols, rgb.rows);
                if (eye.width < 6 || eye.height < 6)
                    continue;
                // No ring test inside an eye; the radius limit depends on the eye instead, 18
                // pixels for one 40 wide.
                std::vector<Candidate> c = blobs(rgb, mask, eye, 1.0f, eye.width * 0.45f, strict, false);
                // The pupil is the blob nearest the eye's centre.
                const float mx = eye.x + eye.width * 0.5f, my = eye.y + eye.height * 0.5f;
                auto best = std::min_element(c.begin(), c.end(), [&](const Candidate& a, const Candidate& b) {
                    return std::hypot(a.cx - mx, a.cy - my) < std::hypot(b.cx - mx, b.cy - my);
                });
                // With no blob, min_element returns the end, so an eye adds one candidate or none.
                if (best != c.end())
                    found.push_back(*best);
            }
        }
    }
    if (stopped(progress, context, 1, 3))
        return kNone;
    // No eye backs these candidates, so the colour limits are higher and the ring test is on. The
    // largest radius is a twenty-fifth of the short side, 48 pixels for 1200, and never under 3.
    if ((flags & RE_FLAG_DISCS) && !faceFound) {
        const cv::Mat mask = redMask(rgb, strict ? 0.45f : 0.35f, 90);
        const float shortSide = float(std::min(rgb.cols, rgb.rows));
        std::vector<Candidate> c = blobs(rgb, mask, cv::Rect(0, 0, rgb.cols, rgb.rows), 1.5f,
            std::max(3.0f, shortSide / 25.0f), strict, true);
        found.insert(found.end(), c.begin(), c.end());
    }
    if (stopped(progress, context, 2, 3))
        return found.empty() ? kNone : kFound;

    // Into units of each list's reference size.
    for (int i = 0; i < count; ++i) {
        tagRE_LIST* list = targets[i].list;
        // An empty list takes the size asked for. One that already holds regions keeps its own,
        // and the new regions are converted to that, because the head's size applies to all of its
        // nodes.
        if (list->next == list) {
            list->referenceWidth = targets[i].refW;
            list->referenceHeight = targets[i].refH;
        }
        // Dividing by scale undoes the reduction, and the rest goes from image to reference size.
        // Width 4000, scale 0.4 and reference 2000 give 1.25, so x = 800 in the copy becomes 1000.
        const double kx = double(list->referenceWidth) / image->width / scale;
        const double ky = double(list->referenceHeight) / image->height / scale;
        const double ox = area.x * scale, oy = area.y * scale;
        for (const Candidate& c : found) {
            RE_REGION r;
            r.centerX = float((c.cx + ox) * kx);
            r.centerY = float((c.cy + oy) * ky);
            // One radius cannot follow two different factors, so it takes their mean.
            r.radius = float(c.radius * 0.5 * (kx + ky));
            r.strength = c.strength;
            // The marker -1 is passed on as it is; scaled and shifted, it could turn into a real
            // position.
            r.glintX = c.gx >= 0 ? float((c.gx + ox) * kx) : -1.0f;
            r.glintY = c.gy >= 0 ? float((c.gy + oy) * ky) : -1.0f;
            r.glintRadius = c.gx >= 0 ? float(c.gr * 0.5 * (kx + ky)) : 0.0f;
            append(list, r);
        }
    }
    progress && progress(context, 3, 3);
    return found.empty() ? kNone : kFound;
}

// T must match the sample depth of f. sx and sy lead from reference units to image pixels, and the
// image is changed in place.
template <typename T>
void correctOne(const _RE_IMAGE& img, const ReFormat& f, const RE_REGION& r, double sx, double sy)
{
    const double cx = r.centerX * sx, cy = r.centerY * sy, rad = r.radius * 0.5 * (sx + sy);
    const double gx = r.glintX * sx, gy = r.glintY * sy, gr = r.glintRadius * 0.5 * (sx + sy);
    // Written as a negation so that a NaN radius is refused as well.
    if (!(rad > 0.0) || !std::isfinite(cx) || !std::isfinite(cy))
        return;
    const double outer = rad * 1.35;
    // Clamped to the image; for a region wholly outside it, the start lies past the end and the
    // loops do not run.
    const int x0 = std::max(0, int(std::floor(cx - outer))), x1 = std::min(img.width - 1, int(std::ceil(cx + outer)));
    const int y0 = std::max(0, int(std::floor(cy - outer))), y1 = std::min(img.height - 1, int(std::ceil(cy + outer)));
    const int ri = f.bgr ? 2 : 0, bi = f.bgr ? 0 : 2, n = f.channels;
    const double maxV = f.is16 ? 65535.0 : 255.0;
    for (int y = y0; y <= y1; ++y) {
        T* row = reinterpret_cast<T*>(img.pixels + size_t(y) * img.stride);
        for (int x = x0; x <= x1; ++x) {
            // Distances are measured to pixel centres, hence the half.
            const double d = std::hypot(x + 0.5 - cx, y + 0.5 - cy);
            if (d > outer)
                continue;
            T* p = row + size_t(x) * n;
            const double R = p[ri], G = p[1], B = p[bi];
            const double other = std::max(G, B);
            // Full effect is reached once red leads by about 40 percent of its value, so (200, 80,
            // 60) gives 1. The small term keeps the divisor above zero for black. Pixels where red
            // does not lead are left alone.
            const double red = std::clamp((R - other) / (R + maxV * 0.004) * 2.5, 0.0, 1.0);
            if (red <= 0.0)
                continue;
            // Full weight up to 0.9 of the radius, then a straight fall to zero at 1.35. With
            // radius 10 the ramp runs from 9 to 13.5, and a distance of 11.25 gives 0.5.
            double w = d <= rad * 0.9 ? 1.0 : std::max(0.0, (outer - d) / (outer - rad * 0.9));
            if (gx >= 0 && std::hypot(x + 0.5 - gx, y + 0.5 - gy) < gr)
                w *= 0.2; // keep the catchlight
            w *= red;
            // A dark pupil: red falls to the other two, all a little darker.
            const double dark = 0.5 * (G + B) * 0.85;
            const double nr = R + w * (dark - R);
            const double ng = G + w * (G * 0.85 - G);
            const double nb = B + w * (B * 0.85 - B);
            // The cast cuts off fractions, so adding a half rounds; the clamp keeps the value
            // inside the range of T.
            p[ri] = T(std::clamp(nr + 0.5, 0.0, maxV));
            p[1] = T(std::clamp(ng + 0.5, 0.0, maxV));
            p[bi] = T(std::clamp(nb + 0.5, 0.0, maxV));
        }
    }
}

unsigned correct(_RE_IMAGE* image, tagRE_LIST* list, RE_PROGRESS progress, void* context)
{
    ReFormat f;
    if (!validImage(image, &f) || !listValid(list))
        return kBadArgument;
    // A list without a reference size is taken to be in pixels of this image.
    const int refW = list->referenceWidth > 0 ? list->referenceWidth : image->width;
    const int refH = list->referenceHeight > 0 ? list->referenceHeight : image->height;
    const double sx = double(image->width) / refW, sy = double(image->height) / refH;
    // Counted first because progress needs the total. The cap also ends the walk if the links
    // never lead back to the head; regions beyond it are not corrected.
    unsigned total = 0;
    for (tagRE_LIST* n = list->next; n != list && total < 100000; n = n->next)
        ++total;
    unsigned done = 0;
    for (tagRE_LIST* n = list->next; n != list && done < total; n = n->next, ++done) {
        if (stopped(progress, context, done, total))
            return 0;
        if (f.is16)
            correctOne<uint16_t>(*image, f, n->region, sx, sy);
        else
            correctOne<uint8_t>(*image, f, n->region, sx, sy);
    }
    progress && progress(context, total, total);
    return 0;
}

// The face cascades load while the program decodes its first picture.
__attribute__((constructor)) void preloadCascades()
{
    facecascade::preload();
}

} // namespace

extern "C" {

unsigned ReDetectAutoEx(const _RE_IMAGE* image, _RE_EXTRA_INFO* extra, const _RE_ROI* roi, RE_PROGRESS progress,
    void* context, unsigned, tagRE_LIST* list)
{
    // Exceptions from OpenCV or a failed allocation must not leave a function with C linkage.
    // Regions appended before such a failure stay in the list and still belong to the caller.
    try {
        unsigned flags = 0;
        const _RE_IMAGE* extraImage = nullptr;
        int refW = 0, refH = 0;
        if (extra) {
            // A longer record is accepted and only the known fields are read, unlike _RE_IMAGE,
            // whose size must match exactly.
            if (extra->size < int32_t(sizeof(_RE_EXTRA_INFO)))
                return kBadArgument;
            flags = extra->flags;
            extraImage = extra->extraImage;
            refW = extra->referenceWidth;
            refH = extra->referenceHeight;
        }
        Target target { list, refW, refH };
        return detect(image, extraImage, flags, &target, 1, roi, progress, context);
    } catch (...) {
        return kBadArgument;
    }
}

unsigned ReDetectAutoExInto(const _RE_IMAGE* image, _RE_EXTRA_INFO* extra, const _RE_ROI* roi, RE_PROGRESS progress,
    void* context, unsigned, tagRE_LIST** lists, const int32_t* referenceSizes, int count)
{
    try {
        // The limit of 16 is the length of the fixed array below. A null entry in lists passes
        // here and is refused by detect.
        if (!extra || extra->size < int32_t(sizeof(_RE_EXTRA_INFO)) || !lists || !referenceSizes || count < 1
            || count > 16)
            return kBadArgument;
        Target targets[16];
        for (int i = 0; i < count; ++i)
            targets[i] = Target { lists[i], referenceSizes[2 * i], referenceSizes[2 * i + 1] };
        return detect(image, extra->extraImage, extra->flags, targets, count, roi, progress, context);
    } catch (...) {
        return kBadArgument;
    }
}

unsigned ReCorrectAuto(_RE_IMAGE* image, const _RE_ROI* roi, RE_PROGRESS progress, void* context, unsigned flags,
    unsigned)
{
    // Declared outside the try block so that the nodes are freed below even when detection or
    // correction throws.
    tagRE_LIST list;
    RE_LIST_INIT(&list);
    unsigned rc = kBadArgument;
    try {
        // Zero makes detect use the image's own size, so the correction runs at a factor of 1.
        Target target { &list, 0, 0 };
        rc = detect(image, nullptr, flags, &target, 1, roi, progress, context);
        // Correction gets no callback, so the caller's progress covers the detection steps only.
        if (rc == kFound)
            rc = correct(image, &list, nullptr, nullptr);
        else if (rc == kNone)
            rc = 0;
    } catch (...) {
        rc = kBadArgument;
    }
    ReListEmpty(&list);
    return rc;
}

unsigned ReCorrectRegions(_RE_IMAGE* image, tagRE_LIST* list, RE_PROGRESS progress, void* context, unsigned)
{
    try {
        return correct(image, list, progress, context);
    } catch (...) {
        return kBadArgument;
    }
}

unsigned ReListEmpty(tagRE_LIST* list)
{
    // Every node must come from append, since each one is released with delete; the head is the
    // caller's and is only reset.
    if (!listValid(list))
        return kBadArgument;
    tagRE_LIST* n = list->next;
    size_t guard = 0;
    while (n && n != list && guard++ < 10000000) {
        // The link is read before the node that holds it is deleted.
        tagRE_LIST* next = n->next;
        delete n;
        n = next;
    }
    // Also clears the reference size; the next detection sets a new one because the list is empty
    // again.
    RE_LIST_INIT(list);
    return 0;
}

} // extern "C"
