/*
 * Measures one image and gathers the findings in a Profile, in two parallel rounds. The first
 * round makes a small 8-bit RGB copy and estimates the noise from the full-resolution pixels. The
 * second reads that copy for faces, for tone statistics with the clip-art score, and for the
 * colour cast. The order of the rounds matters, because the clip-art score also uses the noise
 * figure. Tasks of a round share the Profile without a lock, since each writes its own fields.
 * Failures after the Profile exists are reported through its header flags and status.
 */
#include "Analysis.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <new>

#include <opencv2/imgproc.hpp>

#include "Color.h"
#include "ColourCast.h"
#include "FaceCascade.h"
#include "SmallCopy.h"
#include "Stats.h"
#include "ThreadPool.h"

namespace vxm {

// Samples up to 24 x 24 blocks spread over the image and turns the mean absolute Laplacian
// response of each into a standard deviation in 8-bit levels. The estimate is returned without
// being marked valid when a side is shorter than 16 pixels or fewer than 8 blocks are usable.
NoiseEstimate estimateNoise(const VXMIMAGE& image, const Format& fmt, int threads)
{
    NoiseEstimate est;
    constexpr int B = 14; // block side; the Laplacian needs one more pixel on each side
    if (image.width < B + 2 || image.height < B + 2)
        return est;
    // The block count is what fits without overlap, up to 24. A width of 100 gives 98 / 14 = 7
    // blocks starting at 0, 14 .. 84, and the last one reads up to column 99.
    const int gx = std::min(24, (image.width - 2) / B), gy = std::min(24, (image.height - 2) / B);
    // Block by block, rows of blocks side by side; kept in block order.
    std::vector<float> blockY(size_t(gx) * gy), blockC(blockY.size());
    // One char per block, because tasks set neighbouring entries at the same time; the packed bits
    // of a vector<bool> would make that a data race.
    std::vector<char> used(blockY.size(), 0);
    // Brings the samples to 8-bit levels, so the limits 12 and 250 and the resulting sigmas mean
    // the same for 8-bit and 16-bit formats.
    const float scale = 255.0f;
    parallelFor(gy, threads, [&](int by) {
        std::vector<float> rows(size_t(B + 2) * (B + 2) * 3);
        std::vector<float> Y(size_t(B + 2) * (B + 2)), Cb(Y.size()), Cr(Y.size());
        for (int bx = 0; bx < gx; ++bx) {
            // Spreads the blocks evenly from edge to edge. The max avoids a division by zero when
            // a single block fits, which then starts at 0.
            const int x0 = int((int64_t(image.width - B - 2) * bx) / std::max(1, gx - 1));
            const int y0 = int((int64_t(image.height - B - 2) * by) / std::max(1, gy - 1));
            double mean = 0;
            float mx = 0;
            for (int y = 0; y < B + 2; ++y) {
                const uint8_t* row = rowPtr(image, y0 + y) + size_t(x0) * fmt.bytesPerPixel();
                float* dst = rows.data() + size_t(y) * (B + 2) * 3;
                readRowRGB(row, B + 2, fmt, dst);
                for (int x = 0; x < B + 2; ++x) {
                    const float r = dst[3 * x] * scale, g = dst[3 * x + 1] * scale, b = dst[3 * x + 2] * scale;
                    const size_t k = size_t(y) * (B + 2) + x;
                    Y[k] = 0.299f * r + 0.587f * g + 0.114f * b;
                    // Plain differences B - Y and R - Y without the usual chroma scaling factors,
                    // so the chroma sigma is on this scale.
                    Cb[k] = b - Y[k];
                    Cr[k] = r - Y[k];
                    mean += Y[k];
                    mx = std::max(mx, std::max(r, std::max(g, b)));
                }
            }
            mean /= double((B + 2) * (B + 2));
            // The mean decides for dark blocks, but a single sample above 250 is enough to drop a
            // bright one.
            if (mean < 12.0 || mx > 250.0f)
                continue; // clipped or crushed blocks hide their noise
            double sy = 0, sc = 0;
            for (int y = 1; y <= B; ++y)
                for (int x = 1; x <= B; ++x) {
                    // The weights 1 -2 1 / -2 4 -2 / 1 -2 1 cancel flat areas and even gradients,
                    // so mostly noise and fine texture remain.
                    auto lap = [&](const std::vector<float>& p) {
                        const size_t w = B + 2;
                        const size_t k = size_t(y) * w + x;
                        return p[k - w - 1] - 2 * p[k - w] + p[k - w + 1] - 2 * p[k - 1] + 4 * p[k] - 2 * p[k + 1]
                            + p[k + w - 1] - 2 * p[k + w] + p[k + w + 1];
                    };
                    sy += std::fabs(lap(Y));
                    sc += 0.5 * (std::fabs(lap(Cb)) + std::fabs(lap(Cr)));
                }
            // The squared weights add up to 36, so independent noise of sigma s gives a response
            // of sigma 6s, and the mean absolute value of a Gaussian is its sigma times sqrt(2 /
            // pi). Sigma 2 gives a mean response of about 9.57, and 9.57 x 1.2533 / 6 is 2 again.
            const double k = std::sqrt(M_PI / 2.0) / (6.0 * B * B);
            const size_t i = size_t(by) * gx + bx;
            blockY[i] = float(sy * k);
            blockC[i] = float(sc * k);
            used[i] = 1;
        }
    });
    std::vector<float> sigY, sigC;
    sigY.reserve(blockY.size());
    sigC.reserve(blockY.size());
    for (size_t i = 0; i < blockY.size(); ++i)
        if (used[i]) {
            sigY.push_back(blockY[i]);
            sigC.push_back(blockC[i]);
        }
    if (sigY.size() < 8)
        return est;
    // Flat blocks show the noise alone; textured ones add their detail.
    auto low = [](std::vector<float>& v) {
        // Takes the value one fifth of the way up the sorted blocks, index 20 of 100. Luma and
        // chroma are ranked separately and may come from different blocks; nth_element reorders
        // the vector, so the pairing is lost here.
        const size_t i = v.size() / 5;
        std::nth_element(v.begin(), v.begin() + i, v.end());
        return v[i];
    };
    est.luma = low(sigY);
    est.chroma = low(sigC);
    est.valid = true;
    return est;
}

namespace {

// Fills the 90 descriptors and derives the clip-art score from them. p->skinShare must be set
// before the call. With fewer than 4 pixels the descriptors are zero and the score, threshold and
// monolith fields are left as they were.
void cartoonDescriptors(const std::vector<uint8_t>& rgb, int width, int height, float noise, Profile* p)
{
    float* d = p->cartoon;
    std::fill(d, d + 90, 0.0f);
    const size_t n = size_t(width) * height;
    if (n < 4)
        return;
    // 0..15 hue, 16..31 saturation, 32..47 luma histograms; 48..79 gradients.
    static const std::vector<uint8_t> gradBin = [] {
        // Six absolute differences of at most 255 add up to 1530 at most, hence 1531 entries. Zero
        // has a bin of its own and the others are logarithmic, three per doubling: a sum of 60
        // gives 1 + int(17.7) = 18, counted in d[66].
        std::vector<uint8_t> t(1531);
        for (int g = 0; g <= 1530; ++g)
            t[size_t(g)] = uint8_t(g == 0 ? 0 : std::min(31, 1 + int(std::log2(double(g)) * 3.0)));
        return t;
    }();
    // Colours are counted at 4 bits per channel, which makes 16 x 16 x 16 = 4096 cells.
    std::vector<uint32_t> colours(4096);
    double flat = 0, edges = 0, sat = 0, sat2 = 0, lum = 0, lum2 = 0;
    // Every other row is enough for these shares.
    size_t counted = 0;
    for (int y = 0; y < height; y += 2) {
        for (int x = 0; x < width; ++x) {
            ++counted;
            const uint8_t* e = &rgb[3 * (size_t(y) * width + x)];
            const float r = e[0] / 255.0f, g = e[1] / 255.0f, b = e[2] / 255.0f;
            const float mx = std::max(r, std::max(g, b)), mn = std::min(r, std::min(g, b));
            const float s = mx > 0 ? (mx - mn) / mx : 0.0f;
            const float l = luma(r, g, b);
            // Hue means little in near-grey pixels, so they are left out and the hue bins may add
            // up to less than 1. The limit also keeps dd above zero for the divisions. Pure green
            // gives h = 2 and bin int(5.33) = 5.
            if (s > 0.15f) {
                float h;
                const float dd = mx - mn;
                if (mx == r)
                    h = std::fmod((g - b) / dd + 6.0f, 6.0f);
                else if (mx == g)
                    h = (b - r) / dd + 2.0f;
                else
                    h = (r - g) / dd + 4.0f;
                d[std::min(15, int(h / 6.0f * 16.0f))] += 1.0f;
            }
            // The min is for the value 1.0, which would otherwise land in bin 16, part of the next
            // histogram.
            d[16 + std::min(15, int(s * 16.0f))] += 1.0f;
            d[32 + std::min(15, int(l * 16.0f))] += 1.0f;
            colours[(e[0] >> 4) << 8 | (e[1] >> 4) << 4 | (e[2] >> 4)]++;
            sat += s;
            sat2 += s * s;
            lum += l;
            lum2 += l * l;
            // The last column and row lack a neighbour and add no gradient, yet their pixels stay
            // in the divisor. The lower neighbour is the directly adjacent row, even though the
            // loop skips that row.
            if (x + 1 < width && y + 1 < height) {
                const uint8_t* ex = e + 3;
                const uint8_t* ey = e + 3 * size_t(width);
                const int grad = std::abs(ex[0] - e[0]) + std::abs(ex[1] - e[1]) + std::abs(ex[2] - e[2])
                    + std::abs(ey[0] - e[0]) + std::abs(ey[1] - e[1]) + std::abs(ey[2] - e[2]);
                if (grad <= 3)
                    flat += 1;
                if (grad > 60)
                    edges += 1;
                d[48 + gradBin[std::min(grad, 1530)]] += 1.0f;
            }
        }
    }
    const size_t n2 = std::max<size_t>(1, counted);
    // Just the histograms are divided here; d[80] to d[89] are set below as finished shares and
    // values.
    for (int i = 0; i < 80; ++i)
        d[i] /= float(n2);
    std::vector<uint32_t> sorted(colours);
    std::partial_sort(sorted.begin(), sorted.begin() + 8, sorted.end(), std::greater<uint32_t>());
    double top8 = 0;
    size_t distinct = 0;
    for (int i = 0; i < 8; ++i)
        top8 += sorted[i];
    for (uint32_t c : colours)
        distinct += c > 0;
    const double ms = sat / n2, ml = lum / n2;
    d[80] = float(flat / n2);
    d[81] = float(distinct / 4096.0);
    d[82] = float(edges / n2);
    d[83] = float(ms);
    // Rounding can leave a tiny negative variance for a uniform image; the max keeps the square
    // root from returning NaN.
    d[84] = float(std::sqrt(std::max(0.0, sat2 / n2 - ms * ms)));
    d[85] = float(std::sqrt(std::max(0.0, lum2 / n2 - ml * ml)));
    d[86] = float(top8 / n2);
    d[87] = std::min(1.0f, noise / 10.0f);
    d[88] = p->skinShare;
    // Marks an image of practically one colour: both saturation and luma hardly vary.
    d[89] = (d[84] < 0.03f && d[85] < 0.03f) ? 1.0f : 0.0f;
    // Clip art: large flat areas, few colours, crisp edges, no noise.
    const float z = 6.0f * (d[80] - 0.35f) + 4.0f * (d[86] - 0.45f) + 3.0f * (0.25f - d[81]) - 2.0f * d[87];
    // The logistic function maps z = 0 to 0.5, exactly the threshold. Flat share 0.8, top eight
    // colours 0.9, distinct 0.02 and noise 0.05 give z = 2.7 + 1.8 + 0.69 - 0.1 = 5.09 and a score
    // of about 0.99.
    p->cartoonValue = 1.0f / (1.0f + std::exp(-z));
    p->cartoonThreshold = 0.5f;
    p->monolith = d[89] > 0.5f ? 1 : 0;
}

// Stores each face twice, as fractions of the image in faces and as pixels of the small copy in
// faceRects, at the same index in both lists. An OpenCV error empties both and counts as no faces,
// not as a failed analysis.
void detectFaces(const std::vector<uint8_t>& rgb, int width, int height, Profile* p)
{
    try {
        // The Mat wraps the vector's memory without copying. The const_cast holds because src is
        // only read.
        cv::Mat src(height, width, CV_8UC3, const_cast<uint8_t*>(rgb.data()));
        cv::Mat grey;
        cv::cvtColor(src, grey, cv::COLOR_RGB2GRAY);
        const int longSide = std::max(width, height);
        if (longSide > 400) {
            const double s = 400.0 / longSide;
            cv::resize(grey, grey, cv::Size(), s, s, cv::INTER_AREA);
        }
        // A 640 x 427 copy is searched at 400 x 267, where 267 / 12 = 22 is raised to 24 pixels.
        const int minFace = std::max(24, std::min(grey.cols, grey.rows) / 12);
        std::vector<facecascade::Face> faces = facecascade::detect(grey, minFace, true);
        for (const facecascade::Face& f : faces) {
            FaceBox b {};
            b.x = float(f.box.x) / grey.cols;
            b.y = float(f.box.y) / grey.rows;
            b.w = float(f.box.width) / grey.cols;
            b.h = float(f.box.height) / grey.rows;
            int eyes = 0;
            for (int k = 0; k < 2; ++k) {
                const cv::Rect& e = f.eyes[k];
                // A width of 0 stands for an eye that was not found; its box stays all zero.
                if (e.width > 0) {
                    b.eyes[k][0] = float(e.x) / grey.cols;
                    b.eyes[k][1] = float(e.y) / grey.rows;
                    b.eyes[k][2] = float(e.width) / grey.cols;
                    b.eyes[k][3] = float(e.height) / grey.rows;
                    ++eyes;
                }
            }
            // Five neighbours give 70; from nine upward the value is capped at 100.
            b.confidence = std::clamp(30 + 8 * f.neighbours, 0, 100);
            b.eyesConfidence = eyes == 2 ? 90 : (eyes == 1 ? 55 : 0);
            p->faces.push_back(b);

            VXM_FAE_FACE_RECT r {};
            const float fx[3][4] = {{b.x, b.y, b.w, b.h}, {b.eyes[0][0], b.eyes[0][1], b.eyes[0][2], b.eyes[0][3]},
                {b.eyes[1][0], b.eyes[1][1], b.eyes[1][2], b.eyes[1][3]}};
            // Scales by the small copy's size, not by that of the reduced grey image, to match
            // analysisWidth below.
            for (int k = 0; k < 3; ++k) {
                r.coords[4 * k + 0] = int(fx[k][0] * width);
                r.coords[4 * k + 1] = int(fx[k][1] * height);
                r.coords[4 * k + 2] = int(fx[k][2] * width);
                r.coords[4 * k + 3] = int(fx[k][3] * height);
            }
            r.analysisWidth = width;
            r.confidence = b.confidence;
            r.eyesConfidence = b.eyesConfidence;
            p->faceRects.push_back(r);
        }
    } catch (const cv::Exception&) {
        p->faces.clear();
        p->faceRects.clear();
    }
}

} // namespace

// Returns null only when the Profile itself cannot be allocated; otherwise the caller must check
// the header before using the findings. A null engine means the hardware thread count and face
// detection enabled.
Profile* analyse(const VXMIMAGE& image, const Format& fmt, uint32_t features, int iso, Engine* engine)
{
    Profile* p = new (std::nothrow) Profile;
    if (!p)
        return nullptr;
    const int threads = engine ? engine->threads() : hardwareThreads();
    try {
        p->features = features;
        p->iso = iso;
        p->sourceWidth = image.width;
        p->sourceHeight = image.height;
        p->source16 = fmt.is16;
        // Set before the early returns, so a failed profile carries this flag too.
        if (!(features & VXM_CALC_NOISE))
            p->header.flags |= VXM_PROFILE_NO_NOISE_DATA;
        if (image.width < 8 || image.height < 8) {
            p->header.flags |= VXM_PROFILE_ERROR;
            p->header.status = 5;
            return p;
        }

        // The steps are independent enough to run side by side: first the
        // small copy and the noise (at full resolution), then faces, tone
        // statistics and clip-art descriptors, and the colour cast. A task
        // that runs out of memory marks the profile; none throws.
        std::atomic<bool> outOfMemory {false};
        std::vector<uint8_t> rgb;
        int w = 0, h = 0;
        NoiseEstimate noise;
        const bool wantNoise = (features & VXM_CALC_NOISE) != 0;
        parallelFor(2, threads, [&](int task) {
            try {
                if (task == 0) {
                    if (!makeSmallCopy(image, fmt, 640, &rgb, &w, &h, threads))
                        outOfMemory = true;
                } else if (wantNoise) {
                    noise = estimateNoise(image, fmt);
                }
            } catch (const std::bad_alloc&) {
                outOfMemory = true;
            }
        });
        // Checked before the second round, whose tasks all rely on a complete small copy.
        if (outOfMemory) {
            p->header.flags |= VXM_PROFILE_ERROR;
            p->header.status = 7;
            return p;
        }
        if (wantNoise) {
            p->noiseMeasured = noise.valid;
            p->noiseSigma = noise.luma;
            p->noiseChroma = noise.chroma;
            // Too few usable blocks is not an error; the rest of the analysis goes on.
            if (!noise.valid)
                p->header.flags |= VXM_PROFILE_NO_NOISE_DATA;
        }
        p->analysedWidth = w;
        p->analysedHeight = h;

        const bool faceKit = !engine || engine->faceDetection.load() != 0;
        const bool faces = faceKit && !(features & VXM_CALC_EXTREME);
        // One flag per task, so no two tasks write the same element and no atomic is needed.
        bool failed[3] = {false, false, false};
        parallelFor(3, threads, [&](int task) {
            try {
                if (task == 0) {
                    if (faces)
                        detectFaces(rgb, w, h, p);
                } else if (task == 1) {
                    const ImageStats s = measure(rgb.data(), w, h, ChannelTables::identity());
                    for (int k = 0; k < 7; ++k)
                        p->lumaPercentile[k] = s.lumaP[k];
                    p->blackPoint = s.minP05;
                    p->whitePoint = s.maxP995;
                    p->clipLow = s.clipLow;
                    p->clipHigh = s.clipHigh;
                    p->clipWhite = s.clipWhite;
                    p->clipBright = s.clipBright;
                    p->key = s.key;
                    p->meanSaturation = s.meanSaturation;
                    p->skinShare = s.skinShare;
                    p->skinLuma = s.skinLuma;
                    // Has to follow the skinShare assignment above, because d[88] reads it.
                    cartoonDescriptors(rgb, w, h, p->noiseSigma, p);
                } else {
                    const CastEstimate cast = estimateCast(rgb.data(), w, h);
                    for (int c = 0; c < 3; ++c) {
                        p->castGain[c] = cast.gain[c];
                        p->castLearnedGain[c] = cast.learnedGain[c];
                    }
                    p->castLearnedSpread = cast.learnedSpread;
                    p->castMagnitude = cast.magnitude;
                    p->castConfidence = cast.confidence;
                    p->castUncertainty = cast.uncertainty;
                    p->castUsable = cast.usable;
                    p->dominantColour = cast.dominant;
                }
            } catch (const std::bad_alloc&) {
                failed[task] = true;
            }
        });
        // One failed task fails the whole profile, although results of the others may already be
        // in it.
        if (failed[0] || failed[1] || failed[2]) {
            p->header.flags |= VXM_PROFILE_ERROR;
            p->header.status = 7;
            return p;
        }
        // The analysis copy serves as the planning copy too.
        p->thumb = std::move(rgb);
        // The pixels are moved out just now because all three tasks read them; profiles that
        // returned early with an error have no thumb.
        p->thumbWidth = w;
        p->thumbHeight = h;
    } catch (const std::bad_alloc&) {
        // Catches allocation failures outside the tasks, so the caller still gets a profile that
        // tells why.
        p->header.flags |= VXM_PROFILE_ERROR;
        p->header.status = 7;
    }
    return p;
}

} // namespace vxm
