// Writes the samples that fit-cast-model.py fits the learned cast model
// on: every photograph of a list (and four overlapping crops of it), each
// under a series of lights drawn from those of real scenes, with the
// light, the photograph's number, the core's grey-surface estimate and
// its uncertainty, and the histograms the core counts for it.
//   vxm-cast-samples <photo list> <output> [lights per picture] [folder]
// The list holds one path a line; '#' starts a comment. Relative paths are
// read under the folder (the one scripts/fetch-test-photos.sh --wallpapers
// prints). PNG and JPEG are read as the tests read them, anything else
// (WebP) by OpenCV; a picture with transparent parts is refused.

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include <opencv2/core.hpp>
#include <opencv2/imgcodecs.hpp>

#include "CastModel.h"
#include "ImageQuality.h"
#include "PhotoIO.h"

using namespace vxmtest;

namespace {

Rgb8 crop(const Rgb8& in, int x0, int y0, int w, int h)
{
    Rgb8 out;
    out.width = w;
    out.height = h;
    out.pixels.resize(size_t(w) * h * 3);
    for (int y = 0; y < h; ++y)
        std::copy_n(&in.pixels[3 * (size_t(y0 + y) * in.width + x0)], size_t(w) * 3, &out.pixels[3 * size_t(y) * w]);
    return out;
}

// A light as log(red / green), log(blue / green): along the line from
// open shade to tungsten, a little off it, more often toward green
// (fluorescent) than magenta; some pictures keep their own balance.
void drawLight(std::mt19937& rng, double* u, double* v)
{
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    if (unit(rng) < 0.15) {
        *u = *v = 0;
        return;
    }
    const double along = -0.8 + 1.65 * unit(rng); // warm > 0
    double off = std::normal_distribution<double>(0.0, 0.06)(rng); // magenta > 0
    if (unit(rng) < 0.25)
        off = -0.55 + 0.75 * unit(rng);
    *u = 0.6 * along + 0.8 * off;
    *v = -0.8 * along + 0.6 * off;
}

bool endsWith(std::string s, const std::string& tail)
{
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

bool load(const std::string& path, Rgb8* out, std::string* error)
{
    if (endsWith(path, ".png") || endsWith(path, ".jpg") || endsWith(path, ".jpeg"))
        return loadPhoto(path, out, error);
    const cv::Mat m = cv::imread(path, cv::IMREAD_UNCHANGED);
    if (m.empty() || m.depth() != CV_8U || (m.channels() != 3 && m.channels() != 4)) {
        *error = "not an 8-bit colour picture OpenCV can read";
        return false;
    }
    out->width = m.cols;
    out->height = m.rows;
    out->pixels.resize(size_t(m.cols) * m.rows * 3);
    const int n = m.channels();
    size_t clear = 0;
    for (int y = 0; y < m.rows; ++y) {
        const uint8_t* s = m.ptr<uint8_t>(y);
        uint8_t* d = &out->pixels[3 * size_t(y) * m.cols];
        for (int x = 0; x < m.cols; ++x, s += n, d += 3) {
            d[0] = s[2];
            d[1] = s[1];
            d[2] = s[0];
            clear += n == 4 && s[3] < 250;
        }
    }
    if (clear > size_t(m.cols) * m.rows / 200) {
        *error = "has transparent parts";
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s <photo list> <output> [lights per picture] [folder]\n", argv[0]);
        return 2;
    }
    const int lights = argc > 3 ? std::atoi(argv[3]) : 40;
    const std::string folder = argc > 4 ? std::string(argv[4]) + "/" : std::string();
    std::ifstream list(argv[1]);
    if (!list) {
        std::fprintf(stderr, "cannot read %s\n", argv[1]);
        return 1;
    }
    std::vector<std::string> paths;
    for (std::string line; std::getline(list, line);) {
        line = line.substr(0, line.find('#'));
        while (!line.empty() && std::isspace(static_cast<unsigned char>(line.back())))
            line.pop_back();
        if (!line.empty())
            paths.push_back(line[0] == '/' ? line : folder + line);
    }
    const std::string out = argv[2], temp = out + ".part";
    std::FILE* f = std::fopen(temp.c_str(), "wb");
    if (!f) {
        std::fprintf(stderr, "cannot write %s\n", temp.c_str());
        return 1;
    }
    std::mt19937 rng(20);
    uint32_t count = 0;
    constexpr uint32_t kFields = 6;
    const uint32_t header[4] = {0, uint32_t(vxm::kCastBins), uint32_t(vxm::kCastChannels), kFields};
    std::fwrite("VXCS", 1, 4, f);
    std::fwrite(header, sizeof header, 1, f);
    for (size_t index = 0; index < paths.size(); ++index) {
        const std::string& path = paths[index];
        Rgb8 photo;
        std::string error;
        if (!load(path, &photo, &error)) {
            std::fprintf(stderr, "%s: %s\n", path.c_str(), error.c_str());
            std::fclose(f);
            return 1;
        }
        photo = reduced(photo, 640);
        const int w = photo.width, h = photo.height, cw = w * 2 / 3, ch = h * 2 / 3;
        const Rgb8 pictures[5] = {photo, crop(photo, 0, 0, cw, ch), crop(photo, w - cw, 0, cw, ch),
            crop(photo, 0, h - ch, cw, ch), crop(photo, w - cw, h - ch, cw, ch)};
        for (const Rgb8& picture : pictures)
            for (int k = 0; k < lights; ++k) {
                double u, v;
                drawLight(rng, &u, &v);
                // The exposure varies as well: brighter pictures clip more.
                const double exposure = std::exp2(std::uniform_real_distribution<double>(-0.7, 0.4)(rng));
                const double g[3] = {std::exp(u), 1.0, std::exp(v)};
                const double y = 0.2126 * g[0] + 0.7152 * g[1] + 0.0722 * g[2];
                const double gain[3] = {g[0] / y * exposure, g[1] / y * exposure, g[2] / y * exposure};
                const Rgb8 lit = underLight(picture, gain);
                const vxm::CastHistograms hist = vxm::castHistograms(vxm::linearPicture(lit.pixels.data(), lit.width, lit.height));
                const vxm::CastEstimate grey = vxm::estimateCast(lit.pixels.data(), lit.width, lit.height);
                const float fields[kFields] = {float(u), float(v), float(index), grey.light[0], grey.light[1], grey.uncertainty};
                std::fwrite(fields, sizeof fields, 1, f);
                for (const auto& channel : hist.h)
                    std::fwrite(channel.data(), sizeof(float), channel.size(), f);
                ++count;
            }
        std::fprintf(stderr, "%s\n", path.c_str());
    }
    std::fseek(f, 4, SEEK_SET);
    std::fwrite(&count, sizeof count, 1, f);
    if (std::fclose(f) != 0 || std::rename(temp.c_str(), out.c_str()) != 0) {
        std::fprintf(stderr, "cannot write %s\n", out.c_str());
        return 1;
    }
    std::printf("%u samples\n", count);
    return 0;
}
