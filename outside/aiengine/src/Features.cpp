#include "Features.h"

#include <algorithm>
#include <cmath>
#include <future>
#include <mutex>
#include <sstream>
#include <string>
#include <system_error>

#include <unistd.h>

#include <opencv2/imgproc.hpp>
#include <opencv2/objdetect.hpp>

#include <dlib/image_processing/frontal_face_detector.h>
#include <dlib/opencv/cv_image.h>

#include "FaceCascade.h"

// dlib's frontal detector stored raw at build time (libface_detector_gen).
extern const unsigned char kLibFaceFrontalDetector[];
extern const std::size_t kLibFaceFrontalDetectorSize;

namespace aiengine {
namespace {

const int kMaxSide = 32768;
const int kMeasureSide = 256; // colour and texture are measured at this size
const int kFaceSide = 400; // faces are searched at most at this size
const int kCatSide = 512; // cat faces, which the cascade finds only near their own scale
const int kBodySide = 200; // bodies large enough to count
const int kSmallFaceSide = 400; // faces too small for a portrait
// The share of a quick-cascade box that dlib's detector confirms as the face.
const double kProposalToPatch = 0.8;
// The share of skin that the middle of a face of dlib's detector needs (it answers on grey textures too).
const float kDetectorFaceSkin = 0.25f;
const float kPi = 3.14159265f;

cv::Mat resizedTo(const cv::Mat& img, int side)
{
    const int longSide = std::max(img.cols, img.rows);
    if (longSide <= side)
        return img;
    const double f = double(side) / longSide;
    cv::Mat out;
    cv::resize(img, out, cv::Size(std::max(1, int(img.cols * f + 0.5)), std::max(1, int(img.rows * f + 0.5))), 0, 0,
        cv::INTER_AREA);
    return out;
}

// OpenCV fills its Lab tables on the process's first Lab conversion (some
// 150 ms), without a lock: filled once, on a thread of their own, and every
// conversion waits for that.
const std::shared_future<void>& labTables()
{
    static const std::shared_future<void> filled = [] {
        const auto fill = [] {
            const cv::Mat one(1, 1, CV_32FC3, cv::Scalar(0.5, 0.5, 0.5));
            cv::Mat lab;
            cv::cvtColor(one, lab, cv::COLOR_RGB2Lab);
        };
        try {
            return std::async(std::launch::async, fill).share();
        } catch (const std::system_error&) {
            return std::async(std::launch::deferred, fill).share();
        }
    }();
    return filled;
}

cv::Mat labOf(const cv::Mat& rgb)
{
    labTables().wait();
    cv::Mat f, lab;
    rgb.convertTo(f, CV_32FC3, 1.0 / 255.0);
    cv::cvtColor(f, lab, cv::COLOR_RGB2Lab);
    return lab;
}

float percentile(std::vector<float>& v, float p)
{
    if (v.empty())
        return 0;
    const size_t k = std::min(v.size() - 1, size_t(p * (v.size() - 1) + 0.5f));
    std::nth_element(v.begin(), v.begin() + k, v.end());
    return v[k];
}

struct BodyCascades {
    std::mutex mutex;
    bool tried = false;
    cv::CascadeClassifier upper, full, face;
};

BodyCascades& bodyCascades()
{
    static BodyCascades c;
    return c;
}

void loadCascade(cv::CascadeClassifier* c, const char* name)
{
    for (const char* dir : { "/usr/share/opencv4/haarcascades/", "/usr/share/opencv/haarcascades/",
             "/usr/share/opencv4/lbpcascades/", "/usr/share/opencv/lbpcascades/" }) {
        const std::string path = std::string(dir) + name;
        if (access(path.c_str(), R_OK) != 0)
            continue; // OpenCV complains about a missing file
        try {
            if (c->load(path))
                return;
        } catch (const cv::Exception&) {
        }
    }
}

// The first call loads the three cascades (each may stay empty); c.mutex
// is held.
void loadCascadesOnce(BodyCascades& c)
{
    if (c.tried)
        return;
    c.tried = true;
    loadCascade(&c.upper, "haarcascade_upperbody.xml");
    loadCascade(&c.full, "haarcascade_fullbody.xml");
    loadCascade(&c.face, "haarcascade_frontalface_default.xml");
}

// One cascade, loaded by the first search that needs it.
struct LoneCascade {
    std::mutex mutex;
    bool tried = false;
    cv::CascadeClassifier cascade;

    // The cascade of that file, empty when it does not load; mutex is held.
    cv::CascadeClassifier& loadedOnce(const char* name)
    {
        if (!tried) {
            tried = true;
            loadCascade(&cascade, name);
        }
        return cascade;
    }
};

LoneCascade& catCascade()
{
    static LoneCascade c;
    return c;
}

LoneCascade& proposalCascade()
{
    static LoneCascade c;
    return c;
}

// Places of frontal faces from minFace pixels up by the quick LBP cascade,
// loose enough to hold every face the Haar cascade keeps; false without
// the LBP cascade. loose, when asked for, receives every place the cascade
// answered, similar ones merged (for the finer search of small faces).
bool faceProposals(const cv::Mat& grey, int minFace, std::vector<cv::Rect>* proposals,
    std::vector<cv::Rect>* loose = nullptr)
{
    LoneCascade& c = proposalCascade();
    std::lock_guard<std::mutex> lock(c.mutex);
    cv::CascadeClassifier& lbp = c.loadedOnce("lbpcascade_frontalface.xml");
    if (lbp.empty())
        return false;
    try {
        cv::Mat eq;
        cv::equalizeHist(grey, eq);
        const int side = std::max(20, minFace);
        // One search, grouped twice: the grouping of detectMultiScale's own
        // minNeighbors 2, and a looser one.
        std::vector<cv::Rect> raw;
        lbp.detectMultiScale(eq, raw, 1.25, 0, 0, cv::Size(side, side));
        if (loose) {
            // Each answer twice, so that a lone one makes a group of its own.
            *loose = raw;
            loose->insert(loose->end(), raw.begin(), raw.end());
            cv::groupRectangles(*loose, 1, 0.2);
        }
        *proposals = raw;
        cv::groupRectangles(*proposals, 2, 0.2);
    } catch (const cv::Exception&) {
        return false;
    }
    return true;
}

// The neighbourhood of a proposed face in which the Haar cascade confirms it.
cv::Rect aroundProposal(const cv::Rect& p, const cv::Size& size)
{
    const int gx = p.width * 3 / 5, gy = p.height * 3 / 5;
    return cv::Rect(p.x - gx, p.y - gy, p.width + 2 * gx, p.height + 2 * gy) & cv::Rect(cv::Point(), size);
}

// Frontal faces of a grey picture from minFace pixels up: the LBP cascade
// proposes places, and the face kit's Haar cascade (with its eye search)
// confirms each on its neighbourhood only, at a fraction of the cost of
// its search of the whole picture, which it does without the LBP cascade.
std::vector<facecascade::Face> facesOf(const cv::Mat& grey, int minFace, std::vector<cv::Rect>* loose = nullptr)
{
    std::vector<cv::Rect> proposals;
    const bool searched = faceProposals(grey, minFace, &proposals, loose);
    if (!searched)
        return facecascade::detect(grey, minFace, true);
    std::vector<facecascade::Face> out;
    for (const cv::Rect& p : proposals) {
        bool known = false;
        for (const facecascade::Face& f : out)
            known = known || (f.box & p).area() * 2 > p.area();
        if (known)
            continue;
        const cv::Rect area = aroundProposal(p, grey.size());
        const cv::Mat crop = grey(area).clone();
        for (facecascade::Face f : facecascade::detect(crop, std::max(minFace, p.width * 2 / 3), true)) {
            const cv::Point shift = area.tl();
            f.box += shift;
            for (cv::Rect& e : f.eyes)
                if (!e.empty())
                    e += shift;
            bool same = false;
            for (const facecascade::Face& k : out)
                same = same || (k.box & f.box).area() * 2 > std::min(k.box.area(), f.box.area());
            if (!same)
                out.push_back(f);
        }
    }
    return out;
}

// Gradient energy and the share of horizontal and vertical edges of a grey picture.
void gradientOf(const cv::Mat& grey, float* energy, float* straight)
{
    cv::Mat gx, gy;
    cv::Sobel(grey, gx, CV_32F, 1, 0, 3);
    cv::Sobel(grey, gy, CV_32F, 0, 1, 3);
    double e = 0, hv = 0, all = 0;
    for (int y = 1; y + 1 < grey.rows; ++y) {
        const float* a = gx.ptr<float>(y);
        const float* b = gy.ptr<float>(y);
        for (int x = 1; x + 1 < grey.cols; ++x) {
            const float m = std::sqrt(a[x] * a[x] + b[x] * b[x]) / 1020.f;
            e += m;
            if (m > 0.08f) {
                all += m;
                const float ax = std::fabs(a[x]), ay = std::fabs(b[x]);
                // Within 11 degrees of an axis.
                if (std::min(ax, ay) < 0.2f * std::max(ax, ay))
                    hv += m;
            }
        }
    }
    const double n = std::max(1, (grey.rows - 2) * (grey.cols - 2));
    *energy = float(e / n);
    *straight = all > 0 ? float(hv / all) : 0.f;
}

// The 45-degree sector of the hue angle atan2(b, a), counted from red
// (positive a) towards yellow: comparisons instead of the angle.
int hueOctant(float a, float b)
{
    const float aa = std::fabs(a), ab = std::fabs(b);
    if (b > 0)
        return a > 0 ? (b < a ? 0 : 1) : (b > aa ? 2 : 3);
    if (b == 0)
        return a >= 0 ? 0 : 4;
    return a < 0 ? (ab < aa ? 4 : 5) : (ab > a ? 6 : 7);
}

// The orientation of the edge across a gradient (gx, gy), in sectors of 45
// degrees: 0 horizontal, 1 rising, 2 vertical, 3 falling (a vertical
// gradient is a horizontal edge).
int edgeOrientation(float gx, float gy)
{
    const float tan22 = 0.41421356f; // tan(22.5 degrees)
    const float ax = std::fabs(gx), ay = std::fabs(gy);
    if (ay < tan22 * ax)
        return 2; // a horizontal gradient: a vertical edge
    if (ax < tan22 * ay)
        return 0;
    return (gx > 0) == (gy > 0) ? 3 : 1;
}

bool skinColour(const cv::Vec3b& p)
{
    // Full-range BT.601 chroma of a plausible skin colour, loosely gated.
    const float r = p[0], g = p[1], b = p[2];
    const float cr = 128 + 0.5f * r - 0.418688f * g - 0.081312f * b;
    const float cb = 128 - 0.168736f * r - 0.331264f * g + 0.5f * b;
    const float y = 0.299f * r + 0.587f * g + 0.114f * b;
    return y > 25 && cr > 133 && cr < 180 && cb > 75 && cb < 135 && r > b;
}


// The share of skin-coloured pixels in the middle half of a face's box.
float innerSkinShare(const cv::Mat& rgb, const cv::Rect& box)
{
    const cv::Rect inner = cv::Rect(box.x + box.width / 4, box.y + box.height / 4, box.width / 2, box.height / 2)
        & cv::Rect(0, 0, rgb.cols, rgb.rows);
    int skin = 0;
    for (int y = inner.y; y < inner.y + inner.height; ++y)
        for (int x = inner.x; x < inner.x + inner.width; ++x)
            skin += skinColour(rgb.at<cv::Vec3b>(y, x)) ? 1 : 0;
    return inner.area() > 0 ? float(skin) / inner.area() : 0.f;
}

// Rotation-invariant uniform local binary patterns of a grey picture (8
// neighbours at distance 1) on its textured pixels (a neighbour differs by
// more than kFlat): the share of them with 0 to 8 neighbours at least as
// bright where the pattern has at most two changes, and of the rest. Plain
// backgrounds do not count. A mirror keeps every share.
void lbpHistogram(const cv::Mat& grey, float* out)
{
    const int kFlat = 4;
    double bins[10] = { 0 };
    double n = 0;
    for (int y = 1; y + 1 < grey.rows; ++y) {
        const uint8_t* up = grey.ptr<uint8_t>(y - 1);
        const uint8_t* row = grey.ptr<uint8_t>(y);
        const uint8_t* down = grey.ptr<uint8_t>(y + 1);
        for (int x = 1; x + 1 < grey.cols; ++x) {
            const int c = row[x];
            // The neighbours in circular order.
            const int g[8] = { up[x - 1], up[x], up[x + 1], row[x + 1], down[x + 1], down[x], down[x - 1], row[x - 1] };
            int ones = 0, changes = 0, contrast = 0;
            for (int k = 0; k < 8; ++k) {
                contrast = std::max(contrast, std::abs(g[k] - c));
                ones += g[k] >= c;
                changes += (g[k] >= c) != (g[(k + 1) & 7] >= c);
            }
            if (contrast <= kFlat)
                continue;
            bins[changes <= 2 ? ones : 9] += 1;
            n += 1;
        }
    }
    for (int k = 0; k < 10; ++k)
        out[k] = n > 0 ? float(bins[k] / n) : 0.f;
}

} // namespace

void startLabTables()
{
    labTables();
}

cv::Mat rgbFromInput(const uint8_t* pixels, int width, int height, int stride, int depth16, int bgr, int alpha)
{
    if (!pixels || width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide || (depth16 != 0 && depth16 != 1))
        return cv::Mat();
    const int channels = alpha ? 4 : 3;
    const int bytes = depth16 ? 2 : 1;
    const int64_t rowBytes = int64_t(width) * channels * bytes;
    if (stride < rowBytes)
        return cv::Mat();
    cv::Mat out(height, width, CV_8UC3);
    const int r = bgr ? 2 : 0, b = bgr ? 0 : 2;
    for (int y = 0; y < height; ++y) {
        const uint8_t* row = pixels + int64_t(y) * stride;
        cv::Vec3b* dst = out.ptr<cv::Vec3b>(y);
        if (depth16) {
            const uint16_t* s = reinterpret_cast<const uint16_t*>(row);
            for (int x = 0; x < width; ++x, s += channels)
                dst[x] = cv::Vec3b(uint8_t(s[r] >> 8), uint8_t(s[1] >> 8), uint8_t(s[b] >> 8));
        } else {
            const uint8_t* s = row;
            for (int x = 0; x < width; ++x, s += channels)
                dst[x] = cv::Vec3b(s[r], s[1], s[b]);
        }
    }
    return out;
}

namespace {

const int kDetectorFace = 64; // a face's neighbourhood is enlarged so that the face is this size
const int kDetectorLevels = 2; // faces of 80 to 96 pixels, 1.25 to 1.5 times the patch
const double kMirrorScore = -0.6; // a neighbourhood scoring this is searched mirrored too

struct PatchDetector {
    std::mutex mutex;
    bool tried = false;
    dlib::frontal_face_detector detector;
};

// The detector, read once; without filters when it does not read. mutex is held.
dlib::frontal_face_detector& loadedDetector(PatchDetector& d)
{
    if (!d.tried) {
        d.tried = true;
        try {
            std::istringstream in(
                std::string(reinterpret_cast<const char*>(kLibFaceFrontalDetector), kLibFaceFrontalDetectorSize));
            dlib::frontal_face_detector full;
            dlib::deserialize(full, in);
            // The neighbourhood is enlarged to the size of the face: the
            // detector's coarser levels would look for smaller faces.
            dlib::frontal_face_detector::image_scanner_type scanner;
            scanner.copy_configuration(full.get_scanner());
            scanner.set_max_pyramid_levels(kDetectorLevels);
            std::vector<dlib::frontal_face_detector::feature_vector_type> weights;
            for (unsigned long i = 0; i < full.num_detectors(); ++i)
                weights.push_back(full.get_w(i));
            d.detector = dlib::frontal_face_detector(scanner, full.get_overlap_tester(), weights);
        } catch (const dlib::serialization_error&) {
            d.detector = dlib::frontal_face_detector();
        }
    }
    return d.detector;
}

PatchDetector& patchDetector()
{
    static PatchDetector d;
    return d;
}

// dlib's frontal detector on the neighbourhood of a face of about `side`
// pixels centred at (cx, cy) in rgb, enlarged so that the face is
// kDetectorFace pixels; the best score (below kMirrorScore when nothing
// comes near) and, from score 0 up, the face's box in rgb. A neighbourhood
// that comes near a face is searched mirrored too, so that a mirrored
// picture gets the same answer. The detector's mutex is held.
double detectorFaceAround(dlib::frontal_face_detector& detector, const cv::Mat& rgb, double cx, double cy,
    double side, cv::Rect* face)
{
    if (faceCheckHook)
        faceCheckHook(cx, cy, side);
    const cv::Rect area = cv::Rect(int(cx - side), int(cy - side), int(2 * side + 1), int(2 * side + 1))
        & cv::Rect(0, 0, rgb.cols, rgb.rows);
    if (area.width < 4 || area.height < 4)
        return kMirrorScore - 1;
    const double up = std::min(4.0, kDetectorFace / std::max(1.0, side));
    cv::Mat grey, crop;
    cv::cvtColor(rgb(area), grey, cv::COLOR_RGB2GRAY);
    cv::resize(grey, crop, cv::Size(), up, up, up > 1 ? cv::INTER_LINEAR : cv::INTER_AREA);
    if (crop.empty())
        return kMirrorScore - 1;
    // Widened evenly to the detector's window (80) where it is smaller.
    const int padX = std::max(0, 80 - crop.cols), padY = std::max(0, 80 - crop.rows);
    if (padX > 0 || padY > 0)
        cv::copyMakeBorder(crop, crop, padY / 2, padY - padY / 2, padX / 2, padX - padX / 2, cv::BORDER_REPLICATE);
    std::vector<std::pair<double, dlib::rectangle>> found;
    detector(dlib::cv_image<unsigned char>(crop), found, kMirrorScore);
    double best = kMirrorScore - 1;
    dlib::rectangle box;
    bool mirrored = false;
    for (const auto& f : found)
        if (f.first > best) {
            best = f.first;
            box = f.second;
        }
    if (best >= kMirrorScore && best < 0) {
        cv::Mat flipped;
        cv::flip(crop, flipped, 1);
        found.clear();
        detector(dlib::cv_image<unsigned char>(flipped), found, 0);
        for (const auto& f : found)
            if (f.first >= 0 && (!mirrored || f.first > best)) {
                best = f.first;
                box = f.second;
                mirrored = true;
            }
    }
    if (best >= 0 && face) {
        double left = box.left(), right = box.right() + 1.0;
        if (mirrored) {
            left = crop.cols - (box.right() + 1.0);
            right = crop.cols - box.left();
        }
        const double x0 = left - padX / 2, y0 = double(box.top()) - padY / 2;
        *face = cv::Rect(area.x + int(x0 / up), area.y + int(y0 / up), std::max(1, int((right - left) / up)),
                    std::max(1, int((box.bottom() + 1.0 - box.top()) / up)))
            & cv::Rect(0, 0, rgb.cols, rgb.rows);
    }
    return best;
}

// detectorFaceAround, where a check that fails (cv::resize refuses a
// degenerate crop) finds nothing, so that it loses only its own place.
double checkedFaceAround(dlib::frontal_face_detector& detector, const cv::Mat& rgb, double cx, double cy,
    double side, cv::Rect* face)
{
    try {
        return detectorFaceAround(detector, rgb, cx, cy, side, face);
    } catch (const std::exception&) {
        return kMirrorScore - 1;
    }
}

} // namespace

void (*faceCheckHook)(double, double, double) = nullptr;

std::vector<cv::Rect> findFaces(const cv::Mat& rgb, FaceProposals* proposals)
{
    std::vector<cv::Rect> faces;
    if (proposals)
        *proposals = FaceProposals();
    if (rgb.empty())
        return faces;
    const cv::Mat small = resizedTo(rgb, kFaceSide);
    const double back = double(rgb.cols) / small.cols;
    cv::Mat grey;
    cv::cvtColor(small, grey, cv::COLOR_RGB2GRAY);
    const int minFace = std::max(20, int(std::min(small.cols, small.rows) * 0.07));
    std::vector<cv::Rect> loose;
    const std::vector<facecascade::Face> found = facesOf(grey, minFace, &loose);
    if (proposals && !proposalCascade().cascade.empty()) {
        proposals->searched = true;
        for (const cv::Rect& r : loose)
            proposals->places.push_back(cv::Rect(int(r.x * back), int(r.y * back), int(r.width * back),
                                            int(r.height * back))
                & cv::Rect(0, 0, rgb.cols, rgb.rows));
    }
    for (const facecascade::Face& f : found) {
        // Keep boxes with eyes or with enough skin inside: the cascade alone
        // answers on textures too.
        const bool eyes = !f.eyes[0].empty() || !f.eyes[1].empty();
        const float skinShare = innerSkinShare(small, f.box);
        if (!((eyes && skinShare > 0.25f) || (f.neighbours >= 12 && skinShare > 0.5f)))
            continue;
        faces.push_back(cv::Rect(int(f.box.x * back), int(f.box.y * back), int(f.box.width * back),
                            int(f.box.height * back))
            & cv::Rect(0, 0, rgb.cols, rgb.rows));
    }
    // Faces too small here for the eye search to confirm (most of a group's):
    // dlib's frontal detector on every other place the quick cascade answered.
    if (!loose.empty()) {
        PatchDetector& d = patchDetector();
        std::lock_guard<std::mutex> lock(d.mutex);
        dlib::frontal_face_detector& detector = loadedDetector(d);
        // Whether a box is mostly a face already found.
        const auto known = [&faces](const cv::Rect& box) {
            for (const cv::Rect& f : faces)
                if ((f & box).area() * 2 > std::min(f.area(), box.area()))
                    return true;
            return false;
        };
        for (const cv::Rect& r : loose) {
            if (detector.num_detectors() == 0)
                break;
            const cv::Rect place(int(r.x * back), int(r.y * back), int(r.width * back), int(r.height * back));
            if (known(place))
                continue;
            cv::Rect face;
            if (checkedFaceAround(detector, rgb, place.x + place.width * 0.5, place.y + place.height * 0.5,
                    place.width * kProposalToPatch, &face)
                    >= 0
                && innerSkinShare(rgb, face) > kDetectorFaceSkin && !known(face))
                faces.push_back(face);
        }
    }
    std::sort(faces.begin(), faces.end(), [](const cv::Rect& a, const cv::Rect& b) { return a.area() > b.area(); });
    return faces;
}

std::vector<cv::Rect> portraitFaces(const std::vector<cv::Rect>& faces, const cv::Size& picture)
{
    const float minSide = kPortraitFaceShare * std::min(picture.width, picture.height);
    std::vector<cv::Rect> portraits;
    for (const cv::Rect& r : faces)
        if (r.width >= minSide)
            portraits.push_back(r);
    return portraits;
}

int countBodies(const cv::Mat& rgb)
{
    if (rgb.empty())
        return 0;
    cv::Mat grey;
    cv::cvtColor(resizedTo(rgb, kBodySide), grey, cv::COLOR_RGB2GRAY);
    cv::equalizeHist(grey, grey);
    BodyCascades& c = bodyCascades();
    std::lock_guard<std::mutex> lock(c.mutex);
    loadCascadesOnce(c);
    // A person who counts in the picture: a body at least a quarter of the short side.
    const int side = std::min(grey.cols, grey.rows);
    std::vector<cv::Rect> found;
    int count = 0;
    try {
        if (!c.upper.empty() && side >= 40) {
            const int s = std::max(24, side / 3);
            // Steps of 1.2: finer ones cost twice as much and found only animals.
            c.upper.detectMultiScale(grey, found, 1.2, 4, 0, cv::Size(s * 22 / 18, s));
            count += int(found.size());
        }
        if (!c.full.empty() && side >= 64) {
            const int s = std::max(28, side * 2 / 5);
            c.full.detectMultiScale(grey, found, 1.2, 4, 0, cv::Size(s * 14 / 28, s));
            count += int(found.size());
        }
    } catch (const cv::Exception&) {
    }
    return count;
}

namespace {

// Frontal faces of the fine search, in the picture small: the Haar cascade
// at finer steps than the portrait search, on the whole picture or only
// around the given places.
std::vector<cv::Rect> smallFaceBoxes(const cv::Mat& eq, const std::vector<cv::Rect>* places)
{
    BodyCascades& c = bodyCascades();
    std::vector<cv::Rect> boxes;
    std::lock_guard<std::mutex> lock(c.mutex);
    loadCascadesOnce(c);
    if (c.face.empty())
        return boxes;
    try {
        // Down to small faces, up to what the portrait search finds anyway.
        const int largest = std::max(15, std::min(eq.cols, eq.rows) / 3);
        if (!places) {
            c.face.detectMultiScale(eq, boxes, 1.15, 4, 0, cv::Size(14, 14), cv::Size(largest, largest));
            return boxes;
        }
        for (const cv::Rect& p : *places) {
            bool known = false;
            for (const cv::Rect& b : boxes)
                known = known || (b & p).area() * 2 > p.area();
            if (known)
                continue;
            const cv::Rect area = aroundProposal(p, eq.size());
            if (area.width < 24 || area.height < 24)
                continue;
            std::vector<cv::Rect> found;
            const int least = std::max(14, p.width * 2 / 3);
            c.face.detectMultiScale(eq(area), found, 1.15, 4, 0, cv::Size(least, least),
                cv::Size(std::max(least, largest), std::max(least, largest)));
            for (cv::Rect b : found)
                boxes.push_back(b + area.tl());
        }
    } catch (const cv::Exception&) {
        boxes.clear();
    }
    return boxes;
}

} // namespace

int countSmallFaces(const cv::Mat& rgb, const FaceProposals* proposals)
{
    const bool proposed = proposals && proposals->searched;
    if (rgb.empty() || (proposed && proposals->places.empty()))
        return 0;
    const cv::Mat small = resizedTo(rgb, kSmallFaceSide);
    std::vector<cv::Rect> places;
    if (proposed) {
        // Every place the portrait search's quick cascade answered, searched
        // as the portrait search does.
        const double k = double(small.cols) / rgb.cols;
        for (const cv::Rect& r : proposals->places)
            places.push_back(cv::Rect(int(r.x * k), int(r.y * k), int(r.width * k), int(r.height * k)));
    }
    cv::Mat grey, eq;
    cv::cvtColor(small, grey, cv::COLOR_RGB2GRAY);
    cv::equalizeHist(grey, eq);
    const double back = double(rgb.cols) / small.cols;
    int count = 0;
    for (const cv::Rect& b : smallFaceBoxes(eq, proposed ? &places : nullptr)) {
        // Mostly skin inside, and eyes where the face is large enough to show them.
        if (innerSkinShare(small, b) < 0.5f)
            continue;
        if (b.width >= 50 && facecascade::detectEyes(grey, b).empty())
            continue;
        // The cascade alone answers on animals' faces too: dlib's detector confirms.
        PatchDetector& d = patchDetector();
        std::lock_guard<std::mutex> lock(d.mutex);
        dlib::frontal_face_detector& detector = loadedDetector(d);
        if (detector.num_detectors() > 0
            && checkedFaceAround(detector, rgb, (b.x + b.width * 0.5) * back, (b.y + b.height * 0.5) * back,
                   b.width * back * kProposalToPatch, nullptr)
                < 0)
            continue;
        ++count;
    }
    return count;
}

namespace {

const int kSkinPatchSide = 160; // skin patches are found at this size
const int kSkinPatchCount = 4; // the most distinct patches searched (two miss a turned face)
// Squares of mostly skin that stand out from less skin around them, from
// a twentieth to a third of the short side, the most distinct first and
// none overlapping another, in the picture small.
std::vector<cv::Rect> skinPatches(const cv::Mat& small)
{
    cv::Mat mask(small.size(), CV_8U);
    for (int y = 0; y < small.rows; ++y) {
        const cv::Vec3b* row = small.ptr<cv::Vec3b>(y);
        uint8_t* m = mask.ptr<uint8_t>(y);
        for (int x = 0; x < small.cols; ++x)
            m[x] = skinColour(row[x]) ? 1 : 0;
    }
    cv::Mat sum;
    cv::integral(mask, sum, CV_32S);
    const cv::Rect whole(0, 0, small.cols, small.rows);
    auto skinOf = [&](const cv::Rect& r) {
        return sum.at<int>(r.y + r.height, r.x + r.width) - sum.at<int>(r.y, r.x + r.width)
            - sum.at<int>(r.y + r.height, r.x) + sum.at<int>(r.y, r.x);
    };
    const int shortSide = std::min(small.cols, small.rows);
    std::vector<std::pair<float, cv::Rect>> found;
    for (int side = std::max(6, shortSide / 20); side <= shortSide / 3; side = side * 4 / 3 + 1) {
        const int step = std::max(1, side / 4);
        // The columns from both sides, so that a mirrored picture gets the
        // mirrored squares.
        std::vector<int> columns;
        for (int x = 0; x + side <= small.cols; x += step) {
            columns.push_back(x);
            columns.push_back(small.cols - side - x);
        }
        for (int y = 0; y + side <= small.rows; y += step)
            for (int x : columns) {
                const cv::Rect r(x, y, side, side);
                const float inside = float(skinOf(r)) / r.area();
                if (inside < 0.55f)
                    continue;
                const cv::Rect grown = cv::Rect(x - side / 2, y - side / 2, 2 * side, 2 * side) & whole;
                const float ring = float(skinOf(grown) - skinOf(r)) / std::max(1, grown.area() - r.area());
                if (inside - ring >= 0.25f)
                    found.push_back({ inside - ring, r });
            }
    }
    std::stable_sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    std::vector<cv::Rect> out;
    for (const auto& f : found) {
        bool apart = true;
        for (const cv::Rect& o : out)
            apart = apart && (o & f.second).area() * 4 < std::min(o.area(), f.second.area());
        if (apart)
            out.push_back(f.second);
        if (int(out.size()) >= kSkinPatchCount)
            break;
    }
    return out;
}

} // namespace

int countSkinPatchFaces(const cv::Mat& rgb)
{
    if (rgb.empty())
        return 0;
    const cv::Mat small = resizedTo(rgb, kSkinPatchSide);
    const std::vector<cv::Rect> patches = skinPatches(small);
    if (patches.empty())
        return 0;
    const double back = double(rgb.cols) / small.cols;
    PatchDetector& d = patchDetector();
    std::lock_guard<std::mutex> lock(d.mutex);
    dlib::frontal_face_detector& detector = loadedDetector(d);
    if (detector.num_detectors() == 0)
        return 0;
    int count = 0;
    for (const cv::Rect& p : patches) {
        // The patch is most of a face: its neighbourhood of twice its side.
        const double side = p.width * back;
        count += checkedFaceAround(detector, rgb, (p.x + p.width * 0.5) * back, (p.y + p.height * 0.5) * back, side,
                     nullptr)
                >= 0
            ? 1
            : 0;
    }
    return count;
}

int countCatFaces(const cv::Mat& rgb)
{
    if (rgb.empty())
        return 0;
    cv::Mat grey;
    cv::cvtColor(resizedTo(rgb, kCatSide), grey, cv::COLOR_RGB2GRAY);
    LoneCascade& c = catCascade();
    std::lock_guard<std::mutex> lock(c.mutex);
    cv::CascadeClassifier& cats = c.loadedOnce("haarcascade_frontalcatface.xml");
    if (cats.empty())
        return 0;
    // A cat portrait: the face at least 18 % of the short side.
    const int minFace = std::max(24, int(std::min(grey.cols, grey.rows) * 0.18));
    if (grey.cols < minFace || grey.rows < minFace)
        return 0;
    std::vector<cv::Rect> found;
    try {
        cats.detectMultiScale(grey, found, 1.05, 3, 0, cv::Size(minFace, minFace));
    } catch (const cv::Exception&) {
        return 0;
    }
    return int(found.size());
}

Measurement measure(const cv::Mat& input)
{
    Measurement m;
    m.features.assign(kFeatureCount, 0.f);
    if (input.empty())
        return m;
    const cv::Mat rgb = resizedTo(input, kMeasureSide);
    m.size = input.size();
    const cv::Mat lab = labOf(rgb);
    const int w = rgb.cols, h = rgb.rows;
    const float n = float(w) * h;

    cv::Mat grey;
    cv::cvtColor(rgb, grey, cv::COLOR_RGB2GRAY);
    cv::Mat gx, gy;
    cv::Sobel(grey, gx, CV_32F, 1, 0, 3);
    cv::Sobel(grey, gy, CV_32F, 0, 1, 3);

    double sum[3] = { 0, 0, 0 }, sq[3] = { 0, 0, 0 };
    double rg = 0, rg2 = 0, yb = 0, yb2 = 0;
    double hue[8] = { 0 };
    double neutral = 0, chromaSum = 0;
    double band[3][5] = { { 0 } };
    int bandCount[3] = { 0, 0, 0 };
    double gradient = 0, orient[4] = { 0, 0, 0, 0 };
    double edges = 0;
    double rgbSum[3] = { 0, 0, 0 };
    int skin = 0;
    double cL = 0, cC = 0, cE = 0, cWarm = 0, cN = 0, oL = 0, oC = 0, oE = 0;
    double saturated = 0, topBlue = 0, topN = 0, green = 0;
    std::vector<float> ls;
    ls.reserve(size_t(n));
    int dark = 0;
    // Lightness sums of every row and column; colour histograms (three
    // lightness by four by four a*, b* bins) of the middle and the rest.
    std::vector<double> rowSum(h, 0.0), rowSq(h, 0.0), colSum(w, 0.0), colSq(w, 0.0);
    const int kBins = 48;
    double centreHist[kBins] = { 0 }, outerHist[kBins] = { 0 };
    // The 3 x 3 grid: L*, a*, b* sums, edge strength by orientation, pixels.
    double cellLab[9][3] = { { 0 } }, cellEdges[9][4] = { { 0 } }, cellN[9] = { 0 };
    auto binOf = [](const cv::Vec3f& p) {
        const int l = std::clamp(int(p[0] / 34.f), 0, 2);
        const int a = std::clamp(int((p[1] + 40.f) / 20.f), 0, 3);
        const int b = std::clamp(int((p[2] + 40.f) / 20.f), 0, 3);
        return (l * 4 + a) * 4 + b;
    };
    for (int y = 0; y < h; ++y) {
        const cv::Vec3f* lrow = lab.ptr<cv::Vec3f>(y);
        const cv::Vec3b* crow = rgb.ptr<cv::Vec3b>(y);
        const float* gxr = gx.ptr<float>(y);
        const float* gyr = gy.ptr<float>(y);
        const int bi = std::min(2, y * 3 / h);
        for (int x = 0; x < w; ++x) {
            const cv::Vec3f& p = lrow[x];
            // Columns mirror exactly: the right one is the left one's mirror image.
            const int cell = bi * 3 + (2 * x < w ? std::min(1, x * 3 / w) : 2 - std::min(1, (w - 1 - x) * 3 / w));
            for (int c = 0; c < 3; ++c) {
                sum[c] += p[c];
                sq[c] += double(p[c]) * p[c];
                rgbSum[c] += crow[x][c];
            }
            const float r = crow[x][0], g = crow[x][1], b = crow[x][2];
            const float a1 = r - g, a2 = 0.5f * (r + g) - b;
            rg += a1;
            rg2 += a1 * a1;
            yb += a2;
            yb2 += a2 * a2;
            const float chroma = std::sqrt(p[1] * p[1] + p[2] * p[2]);
            chromaSum += chroma;
            if (chroma <= 10) {
                neutral += 1;
            } else {
                hue[hueOctant(p[1], p[2])] += 1;
            }
            const float gm = std::sqrt(gxr[x] * gxr[x] + gyr[x] * gyr[x]) / 1020.f;
            gradient += gm;
            const bool edge = gm > 0.08f;
            cellN[cell] += 1;
            for (int c = 0; c < 3; ++c)
                cellLab[cell][c] += p[c];
            if (edge) {
                edges += 1;
                const int o = edgeOrientation(gxr[x], gyr[x]);
                orient[o] += 1;
                cellEdges[cell][o] += gm;
            }
            double* bd = band[bi];
            bd[0] += p[0];
            bd[1] += p[1];
            bd[2] += p[2];
            bd[3] += chroma;
            bd[4] += edge ? 1 : 0;
            skin += skinColour(crow[x]) ? 1 : 0;
            const bool centre = x >= w / 4 && x < w - w / 4 && y >= h / 4 && y < h - h / 4;
            if (centre) {
                cL += p[0];
                cC += chroma;
                cE += edge ? 1 : 0;
                cWarm += (chroma > 30 && p[1] > 0 && p[2] > 0) ? 1 : 0;
                cN += 1;
            } else {
                oL += p[0];
                oC += chroma;
                oE += edge ? 1 : 0;
            }
            saturated += chroma > 40 ? 1 : 0;
            green += (chroma > 20 && p[1] < -8 && p[2] > -p[1] * 0.3f) ? 1 : 0;
            if (bi == 0) {
                topN += 1;
                topBlue += (p[2] < -10 && p[0] > 40 && std::fabs(p[1]) < -p[2]) ? 1 : 0;
            }
            ls.push_back(p[0]);
            dark += p[0] < 25 ? 1 : 0;
            rowSum[y] += p[0];
            rowSq[y] += double(p[0]) * p[0];
            colSum[x] += p[0];
            colSq[x] += double(p[0]) * p[0];
            (centre ? centreHist : outerHist)[binOf(p)] += 1;
        }
        ++bandCount[bi];
    }
    std::vector<float>& f = m.features;
    for (int c = 0; c < 3; ++c) {
        const double mean = sum[c] / n;
        f[FMeanL + c] = float(mean / 100.0);
        f[FSpreadL + c] = float(std::sqrt(std::max(0.0, sq[c] / n - mean * mean)) / 100.0);
        m.meanRgb[c] = float(rgbSum[c] / n);
    }
    const double mrg = rg / n, myb = yb / n;
    const double srg = std::sqrt(std::max(0.0, rg2 / n - mrg * mrg)), syb = std::sqrt(std::max(0.0, yb2 / n - myb * myb));
    f[FColourfulness] = float((std::sqrt(srg * srg + syb * syb) + 0.3 * std::sqrt(mrg * mrg + myb * myb)) / 100.0);
    for (int i = 0; i < 8; ++i)
        f[FHue0 + i] = float(hue[i] / n);
    f[FNeutral] = float(neutral / n);
    for (int b = 0; b < 3; ++b) {
        const double cnt = std::max(1.0, double(bandCount[b]) * w);
        f[FBand0 + 5 * b + 0] = float(band[b][0] / cnt / 100.0);
        f[FBand0 + 5 * b + 1] = float(band[b][1] / cnt / 100.0);
        f[FBand0 + 5 * b + 2] = float(band[b][2] / cnt / 100.0);
        f[FBand0 + 5 * b + 3] = float(band[b][3] / cnt / 100.0);
        f[FBand0 + 5 * b + 4] = float(band[b][4] / cnt);
    }
    m.bottomL = f[FBand0 + 10] * 100.f;
    m.bottomB = f[FBand0 + 12] * 100.f;
    m.bottomChroma = f[FBand0 + 13] * 100.f;
    f[FGradient] = float(gradient / n);
    for (int i = 0; i < 4; ++i)
        f[FOrientation0 + i] = float(edges > 0 ? orient[i] / edges : 0.0);
    {
        // The median first; the 5th percentile lies below it, the 95th above.
        auto at = [&](float q) { return std::min(ls.size() - 1, size_t(q * (ls.size() - 1) + 0.5f)); };
        const size_t k5 = at(0.05f), k50 = at(0.5f), k95 = at(0.95f);
        std::nth_element(ls.begin(), ls.begin() + k50, ls.end());
        const float median = ls[k50];
        if (k5 < k50)
            std::nth_element(ls.begin(), ls.begin() + k5, ls.begin() + k50);
        const float low = k5 < k50 ? ls[k5] : median;
        if (k95 > k50)
            std::nth_element(ls.begin() + k50 + 1, ls.begin() + k95, ls.end());
        const float high = k95 > k50 ? ls[k95] : median;
        f[FP5] = low / 100.f;
        f[FP50] = median / 100.f;
        f[FP95] = high / 100.f;
    }
    f[FDarkShare] = float(dark) / n;
    // Bright points in dark surroundings: lights at night, stars.
    {
        cv::Mat blurred;
        cv::blur(grey, blurred, cv::Size(9, 9));
        int points = 0;
        for (int y = 0; y < h; ++y) {
            const uint8_t* g = grey.ptr<uint8_t>(y);
            const uint8_t* bl = blurred.ptr<uint8_t>(y);
            for (int x = 0; x < w; ++x)
                points += (g[x] > 150 && bl[x] < 90) ? 1 : 0;
        }
        f[FBrightPoints] = float(points) / n * 100.f;
    }
    m.meanChroma = float(chromaSum / n);
    m.chromaShare = float(1.0 - neutral / n);
    f[FSkinShare] = float(skin) / n;
    {
        const double on = std::max(1.0, double(n) - cN), cn = std::max(1.0, cN);
        f[FCentreL] = float((cL / cn - oL / on) / 100.0);
        f[FCentreChroma] = float((cC / cn - oC / on) / 100.0);
        f[FCentreEdges] = float(cE / cn - oE / on);
        f[FCentreWarm] = float(cWarm / cn);
        f[FSaturated] = float(saturated / n);
        double top = 0;
        for (double v : hue)
            top = std::max(top, v);
        f[FHueConcentration] = neutral < n ? float(top / (n - neutral)) : 0.f;
        f[FTopBlue] = topN > 0 ? float(topBlue / topN) : 0.f;
        f[FGreenShare] = float(green / n);
        const double meanL = sum[0] / n;
        const double totalVar = std::max(1.0, sq[0] / n - meanL * meanL);
        double within = 0;
        for (int y = 0; y < h; ++y) {
            const double m = rowSum[y] / w;
            within += std::max(0.0, rowSq[y] / w - m * m);
        }
        f[FRowSpread] = float(std::min(1.0, within / h / totalVar));
        within = 0;
        for (int x = 0; x < w; ++x) {
            const double m = colSum[x] / h;
            within += std::max(0.0, colSq[x] / h - m * m);
        }
        f[FColumnSpread] = float(std::min(1.0, within / w / totalVar));
        double distance = 0, centreTotal = 0, outerTotal = 0;
        for (int i = 0; i < kBins; ++i) {
            centreTotal += centreHist[i];
            outerTotal += outerHist[i];
        }
        for (int i = 0; i < kBins; ++i)
            distance += std::fabs(centreHist[i] / std::max(1.0, centreTotal) - outerHist[i] / std::max(1.0, outerTotal));
        f[FCentreColours] = float(distance * 0.5);
        cv::Mat coarse;
        cv::resize(grey, coarse, cv::Size(std::max(8, w / 4), std::max(8, h / 4)), 0, 0, cv::INTER_AREA);
        float coarseEnergy = 0, straight = 0;
        gradientOf(coarse, &coarseEnergy, &straight);
        f[FCoarseGradient] = coarseEnergy;
        f[FStraightness] = straight;
        f[FFineTexture] = float(gradient / n) / std::max(0.01f, coarseEnergy);
        lbpHistogram(grey, &f[FLbp0]);
        lbpHistogram(coarse, &f[FCoarseLbp0]);
    }
    for (int r = 0; r < 3; ++r) {
        // The side columns together, then the middle one.
        const int left = r * 3, mid = r * 3 + 1, right = r * 3 + 2;
        const double sideN = std::max(1.0, cellN[left] + cellN[right]), midN = std::max(1.0, cellN[mid]);
        for (int c = 0; c < 3; ++c) {
            f[FLayout0 + r * 6 + c] = float((cellLab[left][c] + cellLab[right][c]) / sideN / 100.0);
            f[FLayout0 + r * 6 + 3 + c] = float(cellLab[mid][c] / midN / 100.0);
        }
        auto edgeShares = [&](double h0, double v0, double slanted, double cnt, float* out) {
            out[0] = float(h0 / cnt);
            out[1] = float(v0 / cnt);
            out[2] = float(slanted / cnt);
        };
        edgeShares(cellEdges[left][0] + cellEdges[right][0], cellEdges[left][2] + cellEdges[right][2],
            cellEdges[left][1] + cellEdges[right][1] + cellEdges[left][3] + cellEdges[right][3], sideN,
            &f[FEdgeGrid0 + r * 6]);
        edgeShares(cellEdges[mid][0], cellEdges[mid][2], cellEdges[mid][1] + cellEdges[mid][3], midN,
            &f[FEdgeGrid0 + r * 6 + 3]);
    }

    // Faces on the input itself (up to the face search size).
    m.faces = findFaces(input, &m.proposals);
    f[FFaceCount] = float(m.faces.size());
    if (!m.faces.empty()) {
        const cv::Rect& big = m.faces[0];
        f[FFaceShare] = float(big.area()) / (float(input.cols) * input.rows);
        f[FFaceX] = (big.x + big.width * 0.5f) / input.cols;
        f[FFaceY] = (big.y + big.height * 0.5f) / input.rows;
        // The border: everything outside the faces grown by half their size.
        cv::Mat mask(h, w, CV_8U, cv::Scalar(255));
        const float sx = float(w) / input.cols, sy = float(h) / input.rows;
        for (const cv::Rect& r : m.faces) {
            const cv::Rect grown(int((r.x - r.width * 0.75f) * sx), int((r.y - r.height * 0.5f) * sy),
                int(r.width * 2.5f * sx), int(r.height * 4.0f * sy));
            mask(grown & cv::Rect(0, 0, w, h)).setTo(0);
        }
        double bl = 0, bc = 0, cnt = 0;
        for (int y = 0; y < h; ++y) {
            const uint8_t* mr = mask.ptr<uint8_t>(y);
            const cv::Vec3f* lrow = lab.ptr<cv::Vec3f>(y);
            for (int x = 0; x < w; ++x)
                if (mr[x]) {
                    bl += lrow[x][0];
                    bc += std::sqrt(lrow[x][1] * lrow[x][1] + lrow[x][2] * lrow[x][2]);
                    cnt += 1;
                }
        }
        m.borderL = cnt > 0 ? float(bl / cnt) : f[FMeanL] * 100.f;
        m.borderChroma = cnt > 0 ? float(bc / cnt) : m.meanChroma;
    }
    return m;
}

std::vector<float> defaultSkinThresholds()
{
    return { 65.f, 55.f, 48.f, 41.f, 34.5f, 28.f, 19.f, 10.f, -10.f, -30.f, -50.f };
}

int skinType(const cv::Mat& rgb, const std::vector<cv::Rect>& faces, const std::vector<float>& thresholds, float* itaOut)
{
    if (rgb.empty() || faces.empty() || thresholds.size() != 11)
        return -1;
    const cv::Rect face = faces[0] & cv::Rect(0, 0, rgb.cols, rgb.rows);
    if (face.width < 8 || face.height < 8)
        return -1;
    // Grey-world estimate of the picture's own cast from the pixels outside
    // the face, in linear light.
    auto lin = [](float v) {
        v /= 255.f;
        return v <= 0.04045f ? v / 12.92f : std::pow((v + 0.055f) / 1.055f, 2.4f);
    };
    static float table[256];
    static std::once_flag once;
    std::call_once(once, [&] {
        for (int i = 0; i < 256; ++i)
            table[i] = lin(float(i));
    });
    // The nearly grey pixels carry the light's colour; all pixels when too
    // few are grey.
    double grey[3] = { 0, 0, 0 }, all[3] = { 0, 0, 0 };
    double greyCount = 0, allCount = 0;
    const int step = std::max(1, std::max(rgb.cols, rgb.rows) / 256);
    for (int y = 0; y < rgb.rows; y += step) {
        const cv::Vec3b* row = rgb.ptr<cv::Vec3b>(y);
        for (int x = 0; x < rgb.cols; x += step) {
            if (face.contains(cv::Point(x, y)))
                continue;
            const cv::Vec3b& p = row[x];
            const int hi = std::max({ p[0], p[1], p[2] }), lo = std::min({ p[0], p[1], p[2] });
            for (int c = 0; c < 3; ++c)
                all[c] += table[p[c]];
            allCount += 1;
            if (hi > 40 && hi < 250 && (hi - lo) * 10 < hi * 3) {
                for (int c = 0; c < 3; ++c)
                    grey[c] += table[p[c]];
                greyCount += 1;
            }
        }
    }
    const double* sums = greyCount >= 0.02 * allCount && greyCount > 0 ? grey : all;
    float gain[3] = { 1, 1, 1 };
    if (allCount > 0 && sums[0] > 0 && sums[1] > 0 && sums[2] > 0) {
        const double mean = (sums[0] + sums[1] + sums[2]) / 3.0;
        for (int c = 0; c < 3; ++c)
            gain[c] = float(std::clamp(mean / sums[c], 0.6, 1.6));
    }

    // Skin inside an ellipse of the face, eyes and mouth left out.
    std::vector<float> ls, bs;
    const float cx = face.x + face.width * 0.5f, cy = face.y + face.height * 0.55f;
    const float ax = face.width * 0.38f, ay = face.height * 0.45f;
    for (int y = face.y; y < face.y + face.height; ++y) {
        const float v = (y - face.y) / float(face.height);
        const cv::Vec3b* row = rgb.ptr<cv::Vec3b>(y);
        for (int x = face.x; x < face.x + face.width; ++x) {
            const float u = (x - face.x) / float(face.width);
            const float dx = (x - cx) / ax, dy = (y - cy) / ay;
            if (dx * dx + dy * dy > 1.f)
                continue;
            if (v > 0.2f && v < 0.48f && std::fabs(u - 0.5f) > 0.08f)
                continue; // eyes
            if (v > 0.7f && v < 0.9f && std::fabs(u - 0.5f) < 0.22f)
                continue; // mouth
            if (!skinColour(row[x]))
                continue;
            float rl = std::min(1.f, table[row[x][0]] * gain[0]);
            float gl = std::min(1.f, table[row[x][1]] * gain[1]);
            float bl = std::min(1.f, table[row[x][2]] * gain[2]);
            // Linear sRGB to XYZ (D65), then CIE L* and b*.
            const float Y = 0.2126f * rl + 0.7152f * gl + 0.0722f * bl;
            const float Z = (0.0193f * rl + 0.1192f * gl + 0.9505f * bl) / 1.08883f;
            auto fl = [](float t) { return t > 0.008856f ? std::cbrt(t) : 7.787f * t + 16.f / 116.f; };
            const float L = 116.f * fl(Y) - 16.f;
            const float b = 200.f * (fl(Y) - fl(Z));
            ls.push_back(L);
            bs.push_back(b);
        }
    }
    if (ls.size() < 30)
        return -1;
    const float L = percentile(ls, 0.5f);
    const float b = std::max(1.f, percentile(bs, 0.5f));
    const float ita = std::atan2(L - 50.f, b) * 180.f / kPi;
    if (itaOut)
        *itaOut = ita;
    int type = 0;
    for (float t : thresholds)
        type += ita < t ? 1 : 0;
    return type;
}

} // namespace aiengine
