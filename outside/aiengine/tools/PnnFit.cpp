// pnn-fit: fits the scene classifier's logistic model on labelled
// photographs and writes the model's text source. A developer's step, not
// the build's: the written source is committed.
//   pnn-fit <manifest> <wallpaper folder> <template source> <out source>
// The manifest names each photograph by package and path with its scene
// class and "fit" or "held" (models/manifest.txt); the wallpaper folder is
// what scripts/fetch-test-photos.sh --wallpapers prints. The template's
// lines stay, but for the normalisation and the weights, which are fitted:
// features standardised on the fitting set, multinomial logistic regression
// with an L2 penalty and class weights against the commoner labels,
// by a fixed number of full gradient steps from zero (deterministic).
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include "Features.h"

namespace {

const std::vector<int> kLabels = { 51, 59, 58, 57, 60 };
const double kPenalty = 0.01;
const double kStep = 0.5;
const int kSteps = 4000;

struct Sample {
    std::string path;
    int label = 0;
    int also = 0; // a second class a person accepts, or 0
    bool held = false;
    std::vector<float> x;
};

int classIndex(int label)
{
    for (size_t i = 0; i < kLabels.size(); ++i)
        if (kLabels[i] == label)
            return int(i);
    return -1;
}

// An 8-bit RGB photograph; a cut-out (with transparency) is seen on white.
cv::Mat readPhoto(const std::string& path)
{
    cv::Mat img = cv::imread(path, cv::IMREAD_UNCHANGED);
    if (img.empty())
        return img;
    if (img.depth() != CV_8U)
        img.convertTo(img, CV_8U, img.depth() == CV_16U ? 1.0 / 257.0 : 1.0);
    cv::Mat rgb;
    if (img.channels() == 4) {
        rgb.create(img.size(), CV_8UC3);
        for (int y = 0; y < img.rows; ++y) {
            const cv::Vec4b* s = img.ptr<cv::Vec4b>(y);
            cv::Vec3b* d = rgb.ptr<cv::Vec3b>(y);
            for (int x = 0; x < img.cols; ++x) {
                const int a = s[x][3];
                for (int c = 0; c < 3; ++c)
                    d[x][c] = uint8_t((s[x][2 - c] * a + 255 * (255 - a) + 127) / 255);
            }
        }
    } else if (img.channels() == 1) {
        cv::cvtColor(img, rgb, cv::COLOR_GRAY2RGB);
    } else {
        cv::cvtColor(img, rgb, cv::COLOR_BGR2RGB);
    }
    return rgb;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 5) {
        std::cerr << "usage: pnn-fit <manifest> <wallpaper folder> <template source> <out source>\n";
        return 2;
    }
    std::ifstream manifest(argv[1]);
    std::vector<Sample> samples;
    std::string line;
    while (std::getline(manifest, line)) {
        if (line.empty() || line[0] == '#')
            continue;
        std::istringstream in(line);
        std::string package, path, use;
        Sample s;
        if (!(in >> package >> path >> s.label >> use)) {
            std::cerr << "bad manifest line: " << line << "\n";
            return 1;
        }
        in >> s.also;
        s.path = std::string(argv[2]) + "/" + package + "/" + path;
        s.held = use == "held";
        cv::Mat img = readPhoto(s.path);
        if (img.empty()) {
            std::cerr << s.path << ": cannot be read\n";
            return 1;
        }
        const double f = 512.0 / std::max(img.cols, img.rows);
        if (f < 1)
            cv::resize(img, img, cv::Size(), f, f, cv::INTER_AREA);
        s.x = aiengine::measure(img).features;
        samples.push_back(s);
    }

    // Standardisation on the fitting set of the classes the model decides.
    const int nf = aiengine::kFeatureCount, nc = int(kLabels.size());
    std::vector<const Sample*> fit;
    for (const Sample& s : samples)
        if (!s.held && classIndex(s.label) >= 0)
            fit.push_back(&s);
    if (fit.empty()) {
        std::cerr << "nothing to fit on\n";
        return 1;
    }
    std::vector<double> mean(nf, 0), scale(nf, 0);
    for (const Sample* s : fit)
        for (int i = 0; i < nf; ++i)
            mean[i] += s->x[i] / fit.size();
    for (int i = 0; i < nf; ++i) {
        double v = 0;
        for (const Sample* s : fit)
            v += (s->x[i] - mean[i]) * (s->x[i] - mean[i]) / fit.size();
        scale[i] = v > 1e-8 ? 1.0 / std::sqrt(v) : 0.0;
    }
    std::vector<int> count(nc, 0);
    for (const Sample* s : fit)
        ++count[classIndex(s->label)];

    std::vector<double> w(size_t(nc) * (nf + 1), 0.0);
    auto probabilities = [&](const std::vector<float>& x, std::vector<double>* p) {
        p->assign(nc, 0.0);
        for (int c = 0; c < nc; ++c) {
            double z = w[size_t(c) * (nf + 1) + nf];
            for (int i = 0; i < nf; ++i)
                z += w[size_t(c) * (nf + 1) + i] * (x[i] - mean[i]) * scale[i];
            (*p)[c] = z;
        }
        const double top = *std::max_element(p->begin(), p->end());
        double total = 0;
        for (double& v : *p)
            total += (v = std::exp(v - top));
        for (double& v : *p)
            v /= total;
    };
    std::vector<double> grad(w.size());
    std::vector<double> p;
    for (int step = 0; step < kSteps; ++step) {
        std::fill(grad.begin(), grad.end(), 0.0);
        double weightSum = 0;
        for (const Sample* s : fit) {
            const int y = classIndex(s->label);
            const double sw = double(fit.size()) / (nc * count[y]);
            weightSum += sw;
            probabilities(s->x, &p);
            for (int c = 0; c < nc; ++c) {
                const double e = sw * (p[c] - (c == y ? 1.0 : 0.0));
                for (int i = 0; i < nf; ++i)
                    grad[size_t(c) * (nf + 1) + i] += e * (s->x[i] - mean[i]) * scale[i];
                grad[size_t(c) * (nf + 1) + nf] += e;
            }
        }
        for (size_t k = 0; k < w.size(); ++k) {
            const bool bias = k % (nf + 1) == size_t(nf);
            w[k] -= kStep * (grad[k] / weightSum + (bias ? 0.0 : kPenalty * w[k]));
        }
    }

    int right[2] = { 0, 0 }, total[2] = { 0, 0 };
    std::map<int, std::map<int, int>> heldConfusion;
    for (const Sample& s : samples) {
        const int y = classIndex(s.label);
        if (y < 0)
            continue;
        probabilities(s.x, &p);
        const int best = int(std::max_element(p.begin(), p.end()) - p.begin());
        ++total[s.held];
        right[s.held] += kLabels[best] == s.label || kLabels[best] == s.also;
        if (s.held)
            heldConfusion[s.label][kLabels[best]]++;
    }
    std::printf("logistic model alone, accepted: fitting set %d of %d, held out %d of %d\n", right[0], total[0],
        right[1], total[1]);
    for (const auto& row : heldConfusion) {
        std::printf("  held %d ->", row.first);
        for (const auto& cell : row.second)
            std::printf(" %d:%d", cell.first, cell.second);
        std::printf("\n");
    }

    std::ifstream templ(argv[3]);
    std::ostringstream out;
    while (std::getline(templ, line)) {
        std::istringstream in(line);
        std::string key;
        in >> key;
        if (key == "norm" || key == "mean" || key == "scale" || key == "w" || key == "bias"
            || line.rfind("# fitted", 0) == 0)
            continue;
        out << line << "\n";
    }
    char buf[128];
    out << "# fitted by pnn-fit on models/manifest.txt\n";
    out << "norm " << nf << "\n";
    for (int i = 0; i < nf; ++i) {
        std::snprintf(buf, sizeof(buf), "mean %d %.6g\nscale %d %.6g\n", i, mean[i], i, scale[i]);
        out << buf;
    }
    for (int c = 0; c < nc; ++c) {
        for (int i = 0; i < nf; ++i) {
            const double v = w[size_t(c) * (nf + 1) + i];
            if (std::fabs(v) < 1e-4)
                continue;
            std::snprintf(buf, sizeof(buf), "w %d %d %.5f\n", c, i, v);
            out << buf;
        }
        std::snprintf(buf, sizeof(buf), "bias %d %.5f\n", c, w[size_t(c) * (nf + 1) + nf]);
        out << buf;
    }
    std::ofstream o(argv[4]);
    o << out.str();
    return o ? 0 : 1;
}
