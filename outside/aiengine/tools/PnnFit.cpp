// pnn-fit: fits the scene classifier's logistic model on labelled
// photographs and writes the model's text source. A developer's step, not
// the build's: the written source is committed.
//   pnn-fit [options] <manifest> <wallpaper folder> <template source> <out source>
// The manifest names each photograph by package and path with its scene
// class and "fit" or "held" (models/manifest.txt); the wallpaper folder is
// what scripts/fetch-test-photos.sh --wallpapers prints. The template's
// lines stay, but for the normalisation and the weights, which are fitted:
// features standardised on the fitting set, multinomial logistic regression
// with an L2 penalty and class weights against the commoner labels,
// by a fixed number of full gradient steps from zero (deterministic).
// Options:
//   --cv            also print the accepted share when each fitted package
//                   (each gcompris pack) in turn is left out of the fitting
//   --augment N     also fit on N altered copies of each fitted photograph
//                   (mirrored, cropped); default kAugment
//   --surround N    also fit on each fitted cut-out seen on N plain
//                   surrounds (grey, table and cloth colours) besides white
//   --surround-only LIST  only the cut-outs of these classes (as in 58,57)
//   --fill N        also fit on each such cut-out cropped to itself on N of
//                   the surrounds, so that it fills the picture (a close-up)
//   --penalty P     the L2 penalty; default kPenalty
//   --balance B     within a class, each package's share weighs by its
//                   count to the power 1 - B; default 0 (by its count)
//   --cache FILE    keep measured features in FILE and reuse them (delete it
//                   when the feature code changes)
//   --exclude LIST  leave the features of LIST (indices and ranges, as in
//                   61-78,99) out of the fitting: their weights stay 0
//   --class-weight LIST  weigh classes more or less than the others (as in
//                   60:1.5,58:2); default all alike
//   --tie LIST      pairs of features that a mirror swaps (as in 33:35) get
//                   one weight on the raw features: the answer stays mirrored
//   --auto-below T  judge (not fit) with Auto where the top probability is
//                   under T, as the engine's threshold does
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include "Features.h"

namespace {

const std::vector<int> kLabels = { 51, 59, 58, 57, 60 };
double kPenalty = 0.01;
const double kStep = 0.5;
const int kSteps = 4000;
int kAugment = 0;
int kSurrounds = 0; // copies of each fitted cut-out on plain surrounds
int kFills = 0; // copies of each fitted cut-out cropped to itself, on plain surrounds
std::set<int> kSurroundOnly; // the classes whose cut-outs get them, every class when empty
double kGroupBalance = 0; // 0: class weights only; 1: each package's share of a class weighs alike
std::vector<bool> kExcluded; // features left out of the fitting (weights 0)
std::map<int, double> kClassWeight; // a class's weight over the others', 1 unless told
double kAutoBelow = 0; // judging only: Auto when the top probability is under it
std::vector<std::pair<int, int>> kTied; // pairs of features that a mirror swaps: one weight for both

struct Sample {
    std::string key; // path and variant
    std::string group; // package, or gcompris pack
    int label = 0;
    int also = 0; // a second class a person accepts, or 0
    bool held = false;
    int variant = 0; // 0 the photograph itself, else an altered copy
    std::vector<float> x;
};

int classIndex(int label)
{
    for (size_t i = 0; i < kLabels.size(); ++i)
        if (kLabels[i] == label)
            return int(i);
    return -1;
}

// The plain surrounds that a cut-out is seen on for --surround, RGB.
const cv::Vec3b kSurround[] = { { 128, 128, 128 }, { 200, 182, 150 }, { 92, 64, 44 }, { 108, 134, 92 },
    { 96, 112, 136 }, { 40, 38, 36 } };
const int kSurroundCount = int(sizeof(kSurround) / sizeof(kSurround[0]));

// An 8-bit RGB photograph; a cut-out (with transparency) is seen on white,
// or on `surround` (1 on) of kSurround, cropped to its opaque part and a
// tenth around it when `fill`. cutOut tells whether it is one.
cv::Mat readPhoto(const std::string& path, int surround = 0, bool* cutOut = nullptr, bool fill = false)
{
    cv::Mat img = cv::imread(path, cv::IMREAD_UNCHANGED);
    if (img.empty())
        return img;
    if (fill && img.channels() == 4) {
        std::vector<cv::Mat> planes;
        cv::split(img, planes);
        cv::Mat opaque = planes[3] > (img.depth() == CV_16U ? 32767 : 127);
        if (img.depth() != CV_8U)
            opaque.convertTo(opaque, CV_8U);
        const cv::Rect box = cv::boundingRect(opaque);
        if (box.area() > 0) {
            const int mx = box.width / 10, my = box.height / 10;
            const cv::Rect grown(box.x - mx, box.y - my, box.width + 2 * mx, box.height + 2 * my);
            img = img(grown & cv::Rect(0, 0, img.cols, img.rows)).clone();
        }
    }
    if (img.depth() != CV_8U)
        img.convertTo(img, CV_8U, img.depth() == CV_16U ? 1.0 / 257.0 : 1.0);
    cv::Mat rgb;
    if (cutOut)
        *cutOut = img.channels() == 4;
    if (img.channels() == 4) {
        const cv::Vec3b back = surround > 0 ? kSurround[surround - 1] : cv::Vec3b(255, 255, 255);
        rgb.create(img.size(), CV_8UC3);
        for (int y = 0; y < img.rows; ++y) {
            const cv::Vec4b* s = img.ptr<cv::Vec4b>(y);
            cv::Vec3b* d = rgb.ptr<cv::Vec3b>(y);
            for (int x = 0; x < img.cols; ++x) {
                const int a = s[x][3];
                for (int c = 0; c < 3; ++c)
                    d[x][c] = uint8_t((s[x][2 - c] * a + back[c] * (255 - a) + 127) / 255);
            }
        }
    } else if (img.channels() == 1) {
        cv::cvtColor(img, rgb, cv::COLOR_GRAY2RGB);
    } else {
        cv::cvtColor(img, rgb, cv::COLOR_BGR2RGB);
    }
    return rgb;
}

cv::Mat at512(const cv::Mat& img)
{
    const double f = 512.0 / std::max(img.cols, img.rows);
    cv::Mat out = img;
    if (f < 1)
        cv::resize(img, out, cv::Size(), f, f, cv::INTER_AREA);
    return out;
}

// Altered copy `variant` (1 on) of a photograph, at 512 pixels: mirrored,
// cropped to four fifths in the middle or toward a corner, measured at a
// smaller size.
cv::Mat altered(const cv::Mat& img, int variant)
{
    const int w = img.cols, h = img.rows;
    auto crop = [&](double share, double fx, double fy) {
        const int cw = int(w * share), ch = int(h * share);
        return img(cv::Rect(int((w - cw) * fx), int((h - ch) * fy), cw, ch)).clone();
    };
    cv::Mat out;
    switch (variant) {
    case 1:
        cv::flip(img, out, 1);
        break;
    case 2:
        out = crop(0.8, 0.5, 0.5);
        break;
    case 3:
        cv::flip(crop(0.8, 0.0, 0.2), out, 1);
        break;
    case 4:
        out = crop(0.8, 1.0, 0.8);
        break;
    case 5:
        out = crop(0.65, 0.5, 0.5);
        break;
    case 6: {
        cv::Mat m;
        cv::flip(img, m, 1);
        const double f = 320.0 / std::max(w, h);
        cv::resize(m, out, cv::Size(), f, f, cv::INTER_AREA);
        return out;
    }
    default:
        out = img;
    }
    return at512(out);
}

struct Fitted {
    std::vector<double> mean, scale, w;
};

void probabilities(const Fitted& m, const std::vector<float>& x, std::vector<double>* p)
{
    const int nf = aiengine::kFeatureCount, nc = int(kLabels.size());
    p->assign(nc, 0.0);
    for (int c = 0; c < nc; ++c) {
        double z = m.w[size_t(c) * (nf + 1) + nf];
        for (int i = 0; i < nf; ++i)
            z += m.w[size_t(c) * (nf + 1) + i] * (x[i] - m.mean[i]) * m.scale[i];
        (*p)[c] = z;
    }
    const double top = *std::max_element(p->begin(), p->end());
    double total = 0;
    for (double& v : *p)
        total += (v = std::exp(v - top));
    for (double& v : *p)
        v /= total;
}

// Standardisation on the fitting set, then the logistic model.
Fitted fitModel(const std::vector<const Sample*>& fit)
{
    const int nf = aiengine::kFeatureCount, nc = int(kLabels.size());
    Fitted m;
    m.mean.assign(nf, 0);
    m.scale.assign(nf, 0);
    for (const Sample* s : fit)
        for (int i = 0; i < nf; ++i)
            m.mean[i] += s->x[i] / fit.size();
    for (int i = 0; i < nf; ++i) {
        double v = 0;
        for (const Sample* s : fit)
            v += (s->x[i] - m.mean[i]) * (s->x[i] - m.mean[i]) / fit.size();
        m.scale[i] = v > 1e-8 ? 1.0 / std::sqrt(v) : 0.0;
        if (size_t(i) < kExcluded.size() && kExcluded[i])
            m.scale[i] = 0.0;
    }
    std::vector<int> count(nc, 0);
    for (const Sample* s : fit)
        ++count[classIndex(s->label)];
    // Each sample's weight: the classes weigh alike, and within a class the
    // packages weigh by their count to the power 1 - kGroupBalance.
    std::map<std::pair<std::string, int>, int> cell;
    for (const Sample* s : fit)
        ++cell[{ s->group, s->label }];
    std::vector<double> sampleWeight(fit.size());
    std::vector<double> classTotal(nc, 0.0);
    for (size_t k = 0; k < fit.size(); ++k) {
        sampleWeight[k] = std::pow(double(cell[{ fit[k]->group, fit[k]->label }]), -kGroupBalance);
        classTotal[classIndex(fit[k]->label)] += sampleWeight[k];
    }
    for (size_t k = 0; k < fit.size(); ++k) {
        const auto extra = kClassWeight.find(fit[k]->label);
        sampleWeight[k] *= double(fit.size()) / (nc * classTotal[classIndex(fit[k]->label)])
            * (extra == kClassWeight.end() ? 1.0 : extra->second);
    }
    // Standardised copies, for speed.
    std::vector<double> z(fit.size() * nf);
    for (size_t k = 0; k < fit.size(); ++k)
        for (int i = 0; i < nf; ++i)
            z[k * nf + i] = (fit[k]->x[i] - m.mean[i]) * m.scale[i];

    m.w.assign(size_t(nc) * (nf + 1), 0.0);
    std::vector<double> grad(m.w.size());
    std::vector<double> p(nc);
    for (int step = 0; step < kSteps; ++step) {
        std::fill(grad.begin(), grad.end(), 0.0);
        double weightSum = 0;
        for (size_t k = 0; k < fit.size(); ++k) {
            const int y = classIndex(fit[k]->label);
            if (count[y] == 0)
                continue;
            const double sw = sampleWeight[k];
            weightSum += sw;
            const double* xs = &z[k * nf];
            for (int c = 0; c < nc; ++c) {
                double v = m.w[size_t(c) * (nf + 1) + nf];
                for (int i = 0; i < nf; ++i)
                    v += m.w[size_t(c) * (nf + 1) + i] * xs[i];
                p[c] = v;
            }
            const double top = *std::max_element(p.begin(), p.end());
            double total = 0;
            for (double& v : p)
                total += (v = std::exp(v - top));
            for (int c = 0; c < nc; ++c) {
                const double e = sw * (p[c] / total - (c == y ? 1.0 : 0.0));
                for (int i = 0; i < nf; ++i)
                    grad[size_t(c) * (nf + 1) + i] += e * xs[i];
                grad[size_t(c) * (nf + 1) + nf] += e;
            }
        }
        for (size_t k = 0; k < m.w.size(); ++k) {
            const bool bias = k % (nf + 1) == size_t(nf);
            m.w[k] -= kStep * (grad[k] / weightSum + (bias ? 0.0 : kPenalty * m.w[k]));
        }
        // A tied pair weighs the raw features alike, so that swapping them
        // leaves the answer as it is.
        for (const auto& t : kTied)
            for (int c = 0; c < nc; ++c) {
                double& a = m.w[size_t(c) * (nf + 1) + t.first];
                double& b = m.w[size_t(c) * (nf + 1) + t.second];
                const double sa = m.scale[t.first], sb = m.scale[t.second];
                if (sa <= 0 || sb <= 0)
                    continue;
                const double u = 0.5 * (a * sa + b * sb);
                a = u / sa;
                b = u / sb;
            }
    }
    return m;
}

int predict(const Fitted& m, const Sample& s)
{
    std::vector<double> p;
    probabilities(m, s.x, &p);
    const auto top = std::max_element(p.begin(), p.end());
    return *top < kAutoBelow ? 60 : kLabels[size_t(top - p.begin())];
}

bool accepted(const Sample& s, int answer) { return answer == s.label || answer == s.also; }

// The parts of a comma-separated option.
std::vector<std::string> commaList(const char* text)
{
    std::vector<std::string> parts;
    std::istringstream r(text);
    std::string part;
    while (std::getline(r, part, ','))
        parts.push_back(part);
    return parts;
}

} // namespace

int main(int argc, char** argv)
{
    bool cv = false;
    std::string cachePath;
    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--cv")
            cv = true;
        else if (a == "--augment" && i + 1 < argc)
            kAugment = std::stoi(argv[++i]);
        else if (a == "--surround" && i + 1 < argc)
            kSurrounds = std::clamp(std::stoi(argv[++i]), 0, kSurroundCount);
        else if (a == "--fill" && i + 1 < argc)
            kFills = std::clamp(std::stoi(argv[++i]), 0, kSurroundCount);
        else if (a == "--surround-only" && i + 1 < argc) {
            for (const std::string& part : commaList(argv[++i]))
                kSurroundOnly.insert(std::stoi(part));
        }
        else if (a == "--penalty" && i + 1 < argc)
            kPenalty = std::stod(argv[++i]);
        else if (a == "--tie" && i + 1 < argc) {
            for (const std::string& part : commaList(argv[++i])) {
                const size_t colon = part.find(':');
                const int f = std::stoi(part.substr(0, colon));
                const int g = colon == std::string::npos ? -1 : std::stoi(part.substr(colon + 1));
                if (f < 0 || g < 0 || f >= aiengine::kFeatureCount || g >= aiengine::kFeatureCount) {
                    std::cerr << "--tie: no pair of features: " << part << "\n";
                    return 2;
                }
                kTied.push_back({ f, g });
            }
        } else if (a == "--auto-below" && i + 1 < argc)
            kAutoBelow = std::stod(argv[++i]);
        else if (a == "--class-weight" && i + 1 < argc) {
            for (const std::string& part : commaList(argv[++i])) {
                const size_t colon = part.find(':');
                const int label = std::stoi(part.substr(0, colon));
                const double weight = colon == std::string::npos ? -1.0 : std::stod(part.substr(colon + 1));
                if (classIndex(label) < 0 || !(weight > 0)) {
                    std::cerr << "--class-weight: no class and weight: " << part << "\n";
                    return 2;
                }
                kClassWeight[label] = weight;
            }
        } else if (a == "--balance" && i + 1 < argc)
            kGroupBalance = std::stod(argv[++i]);
        else if (a == "--exclude" && i + 1 < argc) {
            kExcluded.assign(aiengine::kFeatureCount, false);
            for (const std::string& part : commaList(argv[++i])) {
                const size_t dash = part.find('-');
                const int lo = std::stoi(part.substr(0, dash)), hi = dash == std::string::npos ? lo : std::stoi(part.substr(dash + 1));
                for (int k = lo; k <= hi && k < aiengine::kFeatureCount; ++k)
                    kExcluded[k] = true;
            }
        } else if (a == "--cache" && i + 1 < argc)
            cachePath = argv[++i];
        else
            args.push_back(a);
    }
    if (args.size() != 4) {
        std::cerr << "usage: pnn-fit [--cv] [--augment N] [--surround N] [--surround-only LIST] [--penalty P] "
                     "[--balance B] [--cache FILE] [--exclude LIST] [--class-weight LIST] [--auto-below T] [--tie LIST] "
                     "<manifest> <wallpaper folder> "
                     "<template source> <out source>\n";
        return 2;
    }
    std::map<std::string, std::vector<float>> cache;
    if (!cachePath.empty()) {
        std::ifstream in(cachePath);
        std::string line;
        while (std::getline(in, line)) {
            std::istringstream l(line);
            std::string key;
            l >> key;
            std::vector<float> x;
            float v;
            while (l >> v)
                x.push_back(v);
            if (x.size() == size_t(aiengine::kFeatureCount))
                cache[key] = x;
        }
    }
    const size_t cachedBefore = cache.size();

    std::ifstream manifest(args[0]);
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
        s.held = use == "held";
        s.group = package;
        const std::string pack = "usr/share/gcompris-qt/rcc/";
        if (path.rfind(pack, 0) == 0)
            s.group += "/" + path.substr(pack.size(), path.find('/', pack.size()) - pack.size());
        const std::string file = args[1] + "/" + package + "/" + path;
        const int variants = s.held || classIndex(s.label) < 0 ? 1 : 1 + kAugment;
        cv::Mat img;
        for (int v = 0; v < variants; ++v) {
            Sample c = s;
            c.variant = v;
            c.key = package + "/" + path + "#" + std::to_string(v);
            auto hit = cache.find(c.key);
            if (hit != cache.end()) {
                c.x = hit->second;
            } else {
                if (img.empty()) {
                    img = readPhoto(file);
                    if (img.empty()) {
                        std::cerr << file << ": cannot be read\n";
                        return 1;
                    }
                }
                c.x = aiengine::measure(v == 0 ? at512(img) : altered(img, v)).features;
                cache[c.key] = c.x;
            }
            samples.push_back(c);
        }
        // A fitted cut-out on plain surrounds as well (variants after the altered ones).
        bool cutOut = false;
        if (!s.held && classIndex(s.label) >= 0 && (kSurrounds > 0 || kFills > 0)
            && (kSurroundOnly.empty() || kSurroundOnly.count(s.label)))
            readPhoto(file, 0, &cutOut);
        // Variant k of the cut-out: on surround k, or cropped to itself on it.
        const auto addCutOut = [&](int k, bool fill) {
            Sample c = s;
            c.variant = (fill ? 200 : 100) + k;
            c.key = package + "/" + path + (fill ? "#f" : "#s") + std::to_string(k);
            auto hit = cache.find(c.key);
            if (hit != cache.end()) {
                c.x = hit->second;
            } else {
                c.x = aiengine::measure(at512(readPhoto(file, k, nullptr, fill))).features;
                cache[c.key] = c.x;
            }
            samples.push_back(c);
        };
        for (int k = 1; cutOut && k <= kSurrounds; ++k)
            addCutOut(k, false);
        for (int k = 1; cutOut && k <= kFills; ++k)
            addCutOut(k, true);
    }
    if (!cachePath.empty() && cache.size() != cachedBefore) {
        std::ofstream out(cachePath);
        char buf[32];
        for (const auto& e : cache) {
            out << e.first;
            for (float v : e.second) {
                std::snprintf(buf, sizeof(buf), " %.9g", v);
                out << buf;
            }
            out << "\n";
        }
    }

    std::vector<const Sample*> fit;
    for (const Sample& s : samples)
        if (!s.held && classIndex(s.label) >= 0)
            fit.push_back(&s);
    if (fit.empty()) {
        std::cerr << "nothing to fit on\n";
        return 1;
    }

    if (cv) {
        // Leave each fitted package out in turn; judge its photographs themselves.
        std::vector<std::string> groups;
        for (const Sample* s : fit)
            if (std::find(groups.begin(), groups.end(), s->group) == groups.end())
                groups.push_back(s->group);
        std::vector<std::map<int, std::pair<int, int>>> perGroup(groups.size());
        std::vector<std::thread> threads;
        for (size_t g = 0; g < groups.size(); ++g)
            threads.emplace_back([&, g] {
                std::vector<const Sample*> rest;
                for (const Sample* s : fit)
                    if (s->group != groups[g])
                        rest.push_back(s);
                const Fitted m = fitModel(rest);
                for (const Sample* s : fit)
                    if (s->group == groups[g] && s->variant == 0) {
                        perGroup[g][s->label].first += accepted(*s, predict(m, *s));
                        perGroup[g][s->label].second++;
                    }
            });
        for (std::thread& t : threads)
            t.join();
        std::map<int, std::pair<int, int>> perClass;
        int right = 0, total = 0;
        for (size_t g = 0; g < groups.size(); ++g) {
            std::printf("  left out %-40s", groups[g].c_str());
            for (const auto& e : perGroup[g]) {
                std::printf(" %d:%d/%d", e.first, e.second.first, e.second.second);
                perClass[e.first].first += e.second.first;
                perClass[e.first].second += e.second.second;
                right += e.second.first;
                total += e.second.second;
            }
            std::printf("\n");
        }
        double meanShare = 0;
        std::printf("leaving each package out, accepted %d of %d;", right, total);
        for (const auto& e : perClass) {
            std::printf(" %d:%d/%d", e.first, e.second.first, e.second.second);
            meanShare += double(e.second.first) / e.second.second / perClass.size();
        }
        std::printf("; mean of classes %.3f\n", meanShare);
    }

    const Fitted model = fitModel(fit);
    int right[2] = { 0, 0 }, total[2] = { 0, 0 };
    std::map<int, std::map<int, int>> heldConfusion;
    for (const Sample& s : samples) {
        if (classIndex(s.label) < 0 || s.variant != 0)
            continue;
        const int answer = predict(model, s);
        ++total[s.held];
        right[s.held] += accepted(s, answer);
        if (s.held)
            heldConfusion[s.label][answer]++;
    }
    std::printf("logistic model alone, accepted: fitting set %d of %d, held out %d of %d\n", right[0], total[0],
        right[1], total[1]);
    for (const auto& row : heldConfusion) {
        std::printf("  held %d ->", row.first);
        for (const auto& cell : row.second)
            std::printf(" %d:%d", cell.first, cell.second);
        std::printf("\n");
    }

    const int nf = aiengine::kFeatureCount, nc = int(kLabels.size());
    std::ifstream templ(args[2]);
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
        std::snprintf(buf, sizeof(buf), "mean %d %.6g\nscale %d %.6g\n", i, model.mean[i], i, model.scale[i]);
        out << buf;
    }
    for (int c = 0; c < nc; ++c) {
        for (int i = 0; i < nf; ++i) {
            const double v = model.w[size_t(c) * (nf + 1) + i];
            if (std::fabs(v) < 1e-4)
                continue;
            std::snprintf(buf, sizeof(buf), "w %d %d %.5f\n", c, i, v);
            out << buf;
        }
        std::snprintf(buf, sizeof(buf), "bias %d %.5f\n", c, model.w[size_t(c) * (nf + 1) + nf]);
        out << buf;
    }
    std::ofstream o(args[3]);
    o << out.str();
    return o ? 0 : 1;
}
