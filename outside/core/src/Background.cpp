/*
 * Finds a picture's background from its border and shifts it toward a target colour. Measuring and
 * masking both work on a reduced copy and take the median border colour as reference; the mask
 * keeps similar pixels connected to the border and is then enlarged to full size. Applying works
 * on the full picture in place, row by row, with a gain per channel from measured to target
 * colour. It takes that mask or, without one, derives a weight from each pixel's distance to the
 * measured colour.
 */
#include "Background.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include <opencv2/imgproc.hpp>

#include "SmallCopy.h"
#include "Color.h"
#include "ThreadPool.h"

namespace vxm {

BGProfile* bgProfileFromHandle(void* handle)
{
    BGProfile* p = static_cast<BGProfile*>(handle);
    return (p && p->magic == BGProfile::kMagic) ? p : nullptr;
}

namespace {

// Median of the border pixels, channel by channel.
bool borderColour(const std::vector<uint8_t>& rgb, int w, int h, double out[3])
{
    // The frame is a twelfth of each side but at least one pixel: 400x300 gives strips 33 wide and
    // 25 high.
    const int bw = std::max(1, w / 12), bh = std::max(1, h / 12);
    std::vector<uint8_t> ch[3];
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            if (x >= bw && x < w - bw && y >= bh && y < h - bh)
                continue;
            const uint8_t* p = &rgb[3 * (size_t(y) * w + x)];
            for (int c = 0; c < 3; ++c)
                ch[c].push_back(p[c]);
        }
    if (ch[0].empty())
        return false;
    for (int c = 0; c < 3; ++c) {
        auto mid = ch[c].begin() + ch[c].size() / 2;
        // Partial sorting is enough to put the median in place. Channels are handled separately,
        // so the result may be a colour that no single pixel has.
        std::nth_element(ch[c].begin(), mid, ch[c].end());
        out[c] = *mid;
    }
    return true;
}

} // namespace

bool measureBackground(const VXMIMAGE& image, const Format& fmt, double rgb[3])
{
    std::vector<uint8_t> small;
    int w = 0, h = 0;
    if (!makeSmallCopy(image, fmt, 400, &small, &w, &h))
        return false;
    return borderColour(small, w, h, rgb);
}

bool backgroundMask(const VXMIMAGE& image, const Format& fmt, int tolerance, int feather, int passes, bool smooth,
    uint8_t* mask, int threads)
{
    std::vector<uint8_t> small;
    int w = 0, h = 0;
    if (!makeSmallCopy(image, fmt, 800, &small, &w, &h))
        return false;
    double bg[3];
    if (!borderColour(small, w, h, bg))
        return false;
    const float tol = float(std::clamp(tolerance, 1, 255));
    cv::Mat near(h, w, CV_8U);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const uint8_t* p = &small[3 * (size_t(y) * w + x)];
            // Straight-line distance in 8-bit levels. At tolerance 32, differences of 20, 20 and
            // 10 give 30 and pass, while 20, 20 and 20 give about 34.6 and fail.
            const float d = std::sqrt(float((p[0] - bg[0]) * (p[0] - bg[0]) + (p[1] - bg[1]) * (p[1] - bg[1])
                + (p[2] - bg[2]) * (p[2] - bg[2])));
            near.at<uint8_t>(y, x) = d <= tol ? 255 : 0;
        }
    // Keep what is connected to the border.
    cv::Mat labels;
    // Four-way connectivity: pixels that touch only at a corner do not join, so background does
    // not leak through a diagonal gap in an outline.
    const int count = cv::connectedComponents(near, labels, 4, CV_32S);
    std::vector<char> touches(size_t(std::max(count, 1)), 0);
    for (int x = 0; x < w; ++x) {
        touches[size_t(labels.at<int>(0, x))] = 1;
        touches[size_t(labels.at<int>(h - 1, x))] = 1;
    }
    for (int y = 0; y < h; ++y) {
        touches[size_t(labels.at<int>(y, 0))] = 1;
        touches[size_t(labels.at<int>(y, w - 1))] = 1;
    }
    cv::Mat m(h, w, CV_8U);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const int l = labels.at<int>(y, x);
            // The near test is needed as well: label 0 holds the pixels that failed it, and it is
            // marked as touching whenever the subject reaches the edge.
            m.at<uint8_t>(y, x) = (near.at<uint8_t>(y, x) && touches[size_t(l)]) ? 255 : 0;
        }
    if (smooth) {
        const cv::Mat k = cv::getStructuringElement(cv::MORPH_ELLIPSE, cv::Size(3, 3));
        const int n = std::clamp(passes, 0, 16);
        if (n > 0) {
            // Closing fills small holes first, then opening removes small specks; more passes
            // affect larger ones.
            cv::morphologyEx(m, m, cv::MORPH_CLOSE, k, cv::Point(-1, -1), n);
            cv::morphologyEx(m, m, cv::MORPH_OPEN, k, cv::Point(-1, -1), n);
        }
        // Feather 100 gives a sigma of 1.5 and 400 gives 6; small values are raised to 0.5. The
        // blur acts on the reduced mask, so it widens with the enlargement below.
        const double sigma = std::max(0.5, std::clamp(feather, 0, 400) / 100.0 * 1.5);
        cv::GaussianBlur(m, m, cv::Size(0, 0), sigma, sigma, cv::BORDER_REPLICATE);
    }
    cv::Mat full(image.height, image.width, CV_8U, mask);
    // The matrix already has the requested size and type, so OpenCV writes straight into the
    // caller's mask.
    cv::resize(m, full, full.size(), 0, 0, cv::INTER_LINEAR);
    (void)threads;
    return true;
}

void backgroundApply(const VXMIMAGE& image, const Format& fmt, const uint8_t* mask, int exposure, int tolerance,
    int background, int foreground, const int target[3], const double measured[3], int threads)
{
    const TransferTables& tf = transfer();
    float gain[3];
    for (int c = 0; c < 3; ++c) {
        // Raising the measured level to at least 1 keeps the divisor off the decoded value of
        // black; the gain is then held between a quarter and four times.
        const float m = tf.decode(float(std::clamp(measured[c], 1.0, 255.0) / 255.0));
        const float t = tf.decode(float(std::clamp(target[c], 0, 255)) / 255.0f);
        gain[c] = std::clamp(t / m, 0.25f, 4.0f);
    }
    // Exposure counts hundredths of a stop: 100 doubles, -100 halves.
    const float ev = std::pow(2.0f, std::clamp(exposure, -300, 300) / 100.0f);
    const float bgShare = std::clamp(background, 0, 100) / 100.0f;
    const float fgShare = std::clamp(foreground, 0, 100) / 100.0f;
    const float tol = std::max(1, tolerance) * 6.0f / 255.0f;
    const float mref[3] = {float(measured[0] / 255.0), float(measured[1] / 255.0), float(measured[2] / 255.0)};
    const int w = image.width;
    parallelRows(image.height, 32, threads, [&](int y0, int y1) {
        // Each block of rows has its own buffer and writes only its own rows, so the threads share
        // nothing they modify.
        std::vector<float> rgb(size_t(w) * 3);
        for (int y = y0; y < y1; ++y) {
            uint8_t* row = rowPtrMut(image, y);
            readRowRGB(row, w, fmt, rgb.data());
            for (int x = 0; x < w; ++x) {
                float* p = &rgb[size_t(x) * 3];
                float m;
                if (mask) {
                    m = mask[size_t(y) * w + x] / 255.0f;
                } else {
                    const float d = std::fabs(p[0] - mref[0]) + std::fabs(p[1] - mref[1]) + std::fabs(p[2] - mref[2]);
                    // The weight fades linearly and reaches 0 when the summed difference is three
                    // times tol; tolerance 10 makes tol about 0.235 and that point about 0.706.
                    m = clamp01(1.0f - d / (3.0f * tol));
                }
                // Mixes the two strengths by the mask: m 0.75 with background 80 and foreground 20
                // gives 0.6 + 0.05 = 0.65.
                const float k = m * bgShare + (1.0f - m) * fgShare;
                if (k <= 0.0f)
                    continue;
                for (int c = 0; c < 3; ++c) {
                    // The gain applies on both sides, but the exposure switches on only above m
                    // 0.5; k then blends the result with the old value.
                    const float moved = tf.encode(clamp01(tf.decode(p[c]) * gain[c] * (m > 0.5f ? ev : 1.0f)));
                    p[c] += k * (moved - p[c]);
                }
            }
            writeRowRGB(row, w, fmt, rgb.data());
        }
    });
}

} // namespace vxm
