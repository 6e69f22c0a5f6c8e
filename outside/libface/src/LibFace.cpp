// The face detector kit: dlib's HOG frontal face detector on the copy the
// engine hands over, searched at the roll angles of the request, with eye
// and mouth boxes from dlib's 68-point fit (or OpenCV's eye cascade when
// the landmark model is missing).

#include <algorithm>
#include <dlfcn.h>
#include <sys/stat.h>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <memory>
#include <mutex>
#include <new>
#include <sstream>
#include <stdexcept>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include <dlib/image_processing.h>
#include <dlib/image_processing/frontal_face_detector.h>
#include <dlib/image_transforms.h>

#include <opencv2/core.hpp>

#include "FaceCascade.h"
#include "RawShapeModel.h"
#include "LibFaceRecords.h"
#include "SfbRecords.h"

extern "C" const LfKit* LibFaceGetKit();

namespace {

constexpr int kMaxFaces = 64;
constexpr long kUpsampleBelow = 400; // short side
// Copies whose short side is below this are also searched enlarged four
// times for small faces, at the first roll angle (upright).
constexpr long kSmallFacesBelow = 400;
constexpr size_t kSmallFaceLevels = 4; // 4x down to about 2.3x
// Roll angles searched at the same time, at most (one thread each): the
// whole list after the first angle where the machine has the cores.
constexpr unsigned kAngleThreads = 12;
// The detector finds faces rolled this many degrees either way from the
// angle searched; an angle whose span the earlier ones already cover is
// not searched again (45 between 30 and 60).
constexpr int kRollSpan = 15;
// Detections weaker than this are mostly texture (clothing, foliage).
constexpr double kMinScore = 0.25;
// Fitted rolls beyond this many degrees are fitted again upright.
constexpr double kRefitRoll = 8.0;
constexpr const char* kDefaultModel = "/usr/share/dlib/shape_predictor_68_face_landmarks.dat";
// The raw copy of the default model, in the kit's folder.
constexpr const char* kRawModelName = "shape_predictor_68_face_landmarks.raw";
constexpr const char* kModelVariable = "LIBFACE_LANDMARK_MODEL";
constexpr double kPi = 3.14159265358979323846;

using Grey = dlib::array2d<unsigned char>;

struct Detector {
    SfbAllocator* allocator;
    LfFace* faces; // from the engine's allocator
    int count;
    std::vector<int16_t> angles;
};

void* allocate(SfbAllocator* a, size_t size)
{
    auto* view = reinterpret_cast<LfAllocatorView*>(a);
    return size > UINT32_MAX ? nullptr : view->ops->Alloc(a, uint32_t(size));
}

void give(SfbAllocator* a, void* block)
{
    reinterpret_cast<LfAllocatorView*>(a)->ops->Free(a, block);
}

// One detector and one shape predictor per process.
std::mutex dlibLock;

using FaceDetector = dlib::frontal_face_detector;

} // namespace

// dlib's frontal detector stored raw at build time (libface_detector_gen).
extern const unsigned char kLibFaceFrontalDetector[];
extern const std::size_t kLibFaceFrontalDetectorSize;

namespace {

const FaceDetector& faceDetector()
{
    static const FaceDetector detector = [] {
        FaceDetector d;
        try {
            std::istringstream in(std::string(reinterpret_cast<const char*>(kLibFaceFrontalDetector),
                kLibFaceFrontalDetectorSize));
            dlib::deserialize(d, in);
            if (d.num_detectors() > 0)
                return d;
        } catch (const dlib::serialization_error&) {
        }
        return dlib::get_frontal_face_detector();
    }();
    return detector;
}

// The same detector searching one level of its image pyramid only: the
// small-face search runs it on the top kSmallFaceLevels levels of a copy
// enlarged four times, each level on its own thread. That finds the faces
// of 20 to 40 pixels that the twice-enlarged search misses.
const FaceDetector& smallFaceDetector()
{
    static const FaceDetector detector = [] {
        const FaceDetector& full = faceDetector();
        FaceDetector::image_scanner_type scanner;
        scanner.copy_configuration(full.get_scanner());
        scanner.set_max_pyramid_levels(1);
        std::vector<FaceDetector::feature_vector_type> weights;
        for (unsigned long i = 0; i < full.num_detectors(); ++i)
            weights.push_back(full.get_w(i));
        return FaceDetector(scanner, full.get_overlap_tester(), weights);
    }();
    return detector;
}

// The 68-point fit: the raw copy beside the kit (made from dlib's model
// at build time, mapped in at disk speed) while it matches the installed
// model, else dlib's model file itself.
class LandmarkModel {
public:
    explicit LandmarkModel(std::unique_ptr<libface::RawShapeModel> raw)
        : m_raw(std::move(raw))
    {
    }
    explicit LandmarkModel(std::unique_ptr<dlib::shape_predictor> dlibs)
        : m_dlib(std::move(dlibs))
    {
    }
    dlib::full_object_detection operator()(const Grey& image, const dlib::rectangle& box) const
    {
        return m_raw ? (*m_raw)(image, box) : (*m_dlib)(image, box);
    }

private:
    std::unique_ptr<libface::RawShapeModel> m_raw;
    std::unique_ptr<dlib::shape_predictor> m_dlib;
};

// The folder of this library, or empty.
std::string kitFolder()
{
    Dl_info info{};
    if (!dladdr(reinterpret_cast<void*>(&LibFaceGetKit), &info) || !info.dli_fname)
        return {};
    char* real = realpath(info.dli_fname, nullptr);
    if (!real)
        return {};
    std::string path(real);
    std::free(real);
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

std::unique_ptr<LandmarkModel> rawModelFor(const std::string& dlibPath)
{
    struct stat st {};
    const std::string folder = kitFolder();
    if (folder.empty() || stat(dlibPath.c_str(), &st) != 0 || st.st_size <= 0)
        return nullptr;
    auto raw = libface::RawShapeModel::open(folder + "/" + kRawModelName, uint64_t(st.st_size));
    if (!raw || raw->num_parts() != 68)
        return nullptr;
    return std::make_unique<LandmarkModel>(std::move(raw));
}

// The landmark model: loaded, left out on purpose (the variable set to an
// empty name), or missing or unreadable.
struct Model {
    std::unique_ptr<LandmarkModel> fit;
    bool failed = false;
};

const Model& model()
{
    static const Model loaded = [] {
        Model m;
        const char* named = std::getenv(kModelVariable);
        const std::string path = named ? named : kDefaultModel;
        if (path.empty())
            return m;
        if (!named) {
            if (auto raw = rawModelFor(path)) {
                m.fit = std::move(raw);
                return m;
            }
        }
        try {
            auto p = std::make_unique<dlib::shape_predictor>();
            dlib::deserialize(path) >> *p;
            if (p->num_parts() != 68)
                throw std::runtime_error("not a 68-point model");
            m.fit = std::make_unique<LandmarkModel>(std::move(p));
        } catch (...) {
            m.failed = true;
        }
        return m;
    }();
    return loaded;
}

const LandmarkModel* landmarkModel()
{
    return model().fit.get();
}

bool greyOf(const LfDetectRequest* r, Grey& out)
{
    if (r->width <= 0 || r->height <= 0)
        return false;
    const uint8_t* p0 = r->planes[0].plane;
    const int stride = r->planes[0].stride ? r->planes[0].stride : r->stride;
    if (!p0)
        p0 = static_cast<const uint8_t*>(r->format == LF_FORMAT_GREY8 || r->format == LF_FORMAT_YUYV
                    || r->format == LF_FORMAT_UYVY || r->format == LF_FORMAT_RGB24 || r->format == LF_FORMAT_RGBX32
                ? r->pixels
                : (r->pixels ? static_cast<const uint8_t* const*>(r->pixels)[0] : nullptr));
    if (!p0 || stride == 0)
        return false;
    out.set_size(r->height, r->width);
    for (int y = 0; y < r->height; ++y) {
        const uint8_t* row = p0 + ptrdiff_t(y) * stride;
        for (int x = 0; x < r->width; ++x) {
            unsigned char v;
            switch (r->format) {
            case LF_FORMAT_YUYV: v = row[2 * x]; break;
            case LF_FORMAT_UYVY: v = row[2 * x + 1]; break;
            case LF_FORMAT_RGB24:
                v = uint8_t((77 * row[3 * x] + 150 * row[3 * x + 1] + 29 * row[3 * x + 2] + 128) >> 8);
                break;
            case LF_FORMAT_RGBX32:
                v = uint8_t((77 * row[4 * x + 2] + 150 * row[4 * x + 1] + 29 * row[4 * x] + 128) >> 8);
                break;
            default: v = row[x]; break;
            }
            out[y][x] = v;
        }
    }
    return true;
}

struct Found {
    dlib::drectangle box; // in the unturned copy, axis-aligned bounds
    dlib::dpoint eye1, eye2;
    double eyeSide = 0;
    dlib::drectangle mouth;
    bool hasMouth = false;
    bool eyesFromFit = false;
    bool hasEyes = false;
    double score = 0;
    int angle = 0;
};

dlib::dpoint mean(const dlib::full_object_detection& s, int first, int last)
{
    dlib::dpoint sum(0, 0);
    for (int i = first; i <= last; ++i)
        sum += dlib::dpoint(s.part(i));
    return sum / double(last - first + 1);
}

// A detection in a turned copy, in that copy's pixels.
struct Hit {
    dlib::drectangle rect;
    double score = 0;
};

// One roll angle's search: the copy turned, and the faces found in it.
struct AngleSearch {
    double degrees = 0;
    bool lookForSmall = false;
    Grey turned;
    dlib::point_transform_affine toCopy;
    std::vector<Hit> hits;
};

std::vector<Hit> hitsIn(FaceDetector& detector, const Grey& image, double scale)
{
    std::vector<dlib::rect_detection> found;
    detector(image, found, kMinScore);
    std::vector<Hit> hits;
    for (const dlib::rect_detection& h : found)
        hits.push_back({ dlib::drectangle(h.rect.left() / scale, h.rect.top() / scale, h.rect.right() / scale,
                             h.rect.bottom() / scale),
            h.detection_confidence });
    return hits;
}

// Faces of 20 to 40 pixels in turned (short side below kSmallFacesBelow):
// the top kSmallFaceLevels levels of the pyramid of a copy enlarged four
// times, searched on threads of their own (the first level, the second,
// the rest), their hits kept greedily by score as dlib keeps them.
class SmallFaceSearch {
public:
    explicit SmallFaceSearch(const Grey& twice)
    {
        Grey fourTimes;
        dlib::pyramid_up(twice, fourTimes, dlib::pyramid_down<2>());
        m_levels.resize(kSmallFaceLevels);
        m_levels[0].swap(fourTimes);
        dlib::pyramid_down<6> down;
        for (size_t k = 1; k < m_levels.size(); ++k)
            down(m_levels[k - 1], m_levels[k]);
        m_found.resize(m_levels.size());
        m_failed.resize(m_levels.size());
        const size_t groups[][2] = { { 0, 1 }, { 1, 2 }, { 2, m_levels.size() } };
        m_threads.reserve(std::size(groups)); // no allocation once threads run
        for (const auto& g : groups) {
            const size_t first = g[0], last = std::min(g[1], m_levels.size());
            if (first >= last)
                continue;
            try {
                m_threads.emplace_back([this, first, last] { searchLevels(first, last); });
            } catch (const std::system_error&) {
                searchLevels(first, last);
            }
        }
    }
    ~SmallFaceSearch()
    {
        for (std::thread& t : m_threads)
            if (t.joinable())
                t.join();
    }

    // Waits for the levels and returns their hits in the turned copy's
    // pixels; rethrows what a level threw.
    std::vector<Hit> hits()
    {
        for (std::thread& t : m_threads)
            t.join();
        for (const std::exception_ptr& e : m_failed)
            if (e)
                std::rethrow_exception(e);
        std::vector<std::pair<double, dlib::rectangle>> all;
        const dlib::pyramid_down<6> down;
        for (size_t k = 0; k < m_found.size(); ++k)
            for (const dlib::rect_detection& h : m_found[k])
                all.emplace_back(h.detection_confidence, dlib::rectangle(down.rect_up(dlib::drectangle(h.rect), unsigned(k))));
        std::stable_sort(all.begin(), all.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
        const dlib::test_box_overlap overlaps = faceDetector().get_overlap_tester();
        std::vector<Hit> kept;
        std::vector<dlib::rectangle> keptBoxes;
        for (const auto& [score, box] : all) {
            bool over = false;
            for (const dlib::rectangle& k : keptBoxes)
                over = over || overlaps(k, box);
            if (over)
                continue;
            keptBoxes.push_back(box);
            kept.push_back({ dlib::drectangle(box.left() / 4.0, box.top() / 4.0, box.right() / 4.0, box.bottom() / 4.0),
                score });
        }
        return kept;
    }

private:
    void searchLevels(size_t first, size_t last)
    {
        try {
            FaceDetector detector = smallFaceDetector();
            for (size_t k = first; k < last; ++k)
                detector(m_levels[k], m_found[k], kMinScore);
        } catch (...) {
            m_failed[first] = std::current_exception();
        }
    }

    std::vector<Grey> m_levels;
    std::vector<std::vector<dlib::rect_detection>> m_found;
    std::vector<std::exception_ptr> m_failed;
    std::vector<std::thread> m_threads;
};

// Turns the copy and finds its faces: the usual search (enlarged twice
// below kUpsampleBelow) and, when asked for a small copy, the small-face
// search beside it, whose hits over a face already found are dropped. The
// detector is this thread's own copy (a search changes its state).
void searchAngle(const Grey& copy, FaceDetector& full, AngleSearch& a)
{
    if (std::fmod(std::fabs(a.degrees), 360.0) < 1e-9) {
        dlib::assign_image(a.turned, copy);
        a.toCopy = dlib::point_transform_affine();
    } else {
        a.toCopy = dlib::inv(dlib::rotate_image(copy, a.turned, a.degrees * kPi / 180.0));
    }
    const Grey& turned = a.turned;
    const long shortSide = std::min(turned.nr(), turned.nc());
    Grey twice;
    if (shortSide < kUpsampleBelow || (a.lookForSmall && shortSide < kSmallFacesBelow))
        dlib::pyramid_up(turned, twice, dlib::pyramid_down<2>());
    std::unique_ptr<SmallFaceSearch> small;
    if (a.lookForSmall && shortSide < kSmallFacesBelow)
        small = std::make_unique<SmallFaceSearch>(twice);
    a.hits = shortSide < kUpsampleBelow ? hitsIn(full, twice, 2.0) : hitsIn(full, turned, 1.0);
    if (!small)
        return;
    const size_t known = a.hits.size();
    for (const Hit& h : small->hits()) {
        bool over = false;
        for (size_t i = 0; i < known && !over; ++i)
            over = h.rect.intersect(a.hits[i].rect).area() > 0.3 * std::min(h.rect.area(), a.hits[i].rect.area());
        if (!over)
            a.hits.push_back(h);
    }
}

// Searches the angles in order and returns the first (in the list's order)
// that holds a face, or null. The first angle (upright, where most faces
// are) is searched alone, the others kAngleThreads at a time.
AngleSearch* firstWithFaces(const Grey& copy, std::vector<AngleSearch>& angles)
{
    const unsigned threads = std::max(1u, std::min(kAngleThreads, std::thread::hardware_concurrency()));
    for (size_t first = 0, last = 0; first < angles.size(); first = last) {
        last = std::min(angles.size(), first == 0 ? size_t(1) : first + threads);
        std::vector<std::exception_ptr> failed(last - first);
        const auto run = [&](size_t i) {
            try {
                FaceDetector full = faceDetector();
                searchAngle(copy, full, angles[i]);
            } catch (...) {
                failed[i - first] = std::current_exception();
            }
        };
        std::vector<std::thread> workers;
        workers.reserve(last - first); // no allocation once threads run
        for (size_t i = first + 1; i < last; ++i) {
            try {
                workers.emplace_back(run, i);
            } catch (const std::system_error&) {
                run(i); // no thread to be had: search it here
            }
        }
        run(first);
        for (std::thread& w : workers)
            w.join();
        for (const std::exception_ptr& e : failed)
            if (e)
                std::rethrow_exception(e);
        for (size_t i = first; i < last; ++i)
            if (!angles[i].hits.empty())
                return &angles[i];
    }
    return nullptr;
}

// The angles in the list's order without those whose span (kRollSpan
// either way) the earlier ones cover whole.
std::vector<int16_t> anglesToSearch(const std::vector<int16_t>& listed)
{
    std::vector<int16_t> out;
    const auto covered = [&](int degree) {
        for (int16_t a : out) {
            const int gap = ((degree - a) % 360 + 540) % 360 - 180; // -180 .. 179
            if (std::abs(gap) <= kRollSpan)
                return true;
        }
        return false;
    };
    for (int16_t a : listed) {
        bool whole = !out.empty();
        for (int degree = a - kRollSpan; degree <= a + kRollSpan && whole; ++degree)
            whole = covered(degree);
        if (!whole)
            out.push_back(a);
    }
    return out;
}

// The faces of one searched angle, with eyes and mouth, mapped back.
void fitFaces(const AngleSearch& a, int angle, std::vector<Found>& out)
{
    const Grey& turned = a.turned;
    const dlib::point_transform_affine& toCopy = a.toCopy;
    const LandmarkModel* model = landmarkModel();
    for (const Hit& hit : a.hits) {
        const dlib::drectangle& r = hit.rect;
        Found f;
        f.score = hit.score;
        f.angle = angle;
        // Bounds of the turned box's corners in the unturned copy.
        const dlib::dpoint corners[4] = { toCopy(r.tl_corner()), toCopy(r.tr_corner()), toCopy(r.bl_corner()),
            toCopy(r.br_corner()) };
        double l = 1e9, t = 1e9, rr = -1e9, b = -1e9;
        for (const dlib::dpoint& c : corners) {
            l = std::min(l, c.x());
            t = std::min(t, c.y());
            rr = std::max(rr, c.x());
            b = std::max(b, c.y());
        }
        // The side of the upright box, centred on the mapped centre.
        const dlib::dpoint centre = toCopy(dlib::center(r));
        const double side = r.width();
        f.box = dlib::drectangle(centre.x() - side / 2, centre.y() - side / 2, centre.x() + side / 2,
            centre.y() + side / 2);
        if (model) {
            dlib::full_object_detection s = (*model)(turned, r);
            dlib::point_transform_affine toTurned;
            // A face rolled beyond what the fit follows is fitted again on
            // a copy turned upright.
            const dlib::dpoint eyes = mean(s, 42, 47) - mean(s, 36, 41);
            const double roll = std::atan2(eyes.y(), eyes.x());
            if (std::fabs(roll) > kRefitRoll * kPi / 180.0) {
                Grey upright;
                const dlib::point_transform_affine into = dlib::rotate_image(turned, upright, roll);
                const dlib::dpoint c = into(dlib::center(r));
                const dlib::drectangle ur(c.x() - r.width() / 2, c.y() - r.height() / 2, c.x() + r.width() / 2,
                    c.y() + r.height() / 2);
                s = (*model)(upright, ur);
                toTurned = dlib::inv(into);
            }
            const auto back = [&](const dlib::dpoint& p) { return toCopy(toTurned(p)); };
            f.eye1 = back(mean(s, 36, 41));
            f.eye2 = back(mean(s, 42, 47));
            double ml = 1e9, mt = 1e9, mr = -1e9, mb = -1e9;
            for (int i = 48; i <= 59; ++i) {
                const dlib::dpoint p = back(dlib::dpoint(s.part(i)));
                ml = std::min(ml, p.x());
                mt = std::min(mt, p.y());
                mr = std::max(mr, p.x());
                mb = std::max(mb, p.y());
            }
            f.mouth = dlib::drectangle(ml, mt, mr, mb);
            f.hasMouth = true;
            f.hasEyes = true;
            f.eyesFromFit = true;
        } else if (angle == 0) {
            cv::Mat grey(int(turned.nr()), int(turned.nc()), CV_8UC1);
            for (long y = 0; y < turned.nr(); ++y)
                std::memcpy(grey.ptr(int(y)), &turned[y][0], size_t(turned.nc()));
            // The cascade searches the upper part of the box it is given.
            const cv::Rect region(int(std::max(0.0, r.left())), int(std::max(0.0, r.top())), int(r.width()),
                int(r.height()));
            const cv::Rect inside = region & cv::Rect(0, 0, grey.cols, grey.rows);
            const std::vector<cv::Rect> eyes = facecascade::detectEyes(grey, inside);
            // The likeliest pair: one eye in each half of the box, level,
            // a fifth to three quarters of the box apart; the larger pair
            // wins (brows and shadows give small hits).
            const auto centre = [](const cv::Rect& e) { return dlib::dpoint(e.x + e.width / 2.0, e.y + e.height / 2.0); };
            const double mid = r.left() + r.width() / 2.0;
            double best = 0;
            for (const cv::Rect& a : eyes)
                for (const cv::Rect& b : eyes) {
                    const dlib::dpoint ca = centre(a), cb = centre(b);
                    const double dx = cb.x() - ca.x(), dy = std::fabs(cb.y() - ca.y());
                    if (ca.x() >= mid || cb.x() <= mid || dx < 0.2 * r.width() || dx > 0.75 * r.width()
                        || dy > 0.25 * dx)
                        continue;
                    const double area = double(a.area()) + b.area();
                    if (area > best) {
                        best = area;
                        f.eye1 = ca;
                        f.eye2 = cb;
                        f.hasEyes = true;
                    }
                }
        }
        if (!f.hasEyes) {
            // Typical eye places of dlib's detector boxes.
            f.eye1 = toCopy(dlib::dpoint(r.left() + 0.30 * r.width(), r.top() + 0.38 * r.height()));
            f.eye2 = toCopy(dlib::dpoint(r.left() + 0.70 * r.width(), r.top() + 0.38 * r.height()));
            f.hasEyes = true;
        }
        f.eyeSide = std::max(2.0, 0.5 * dlib::length(f.eye2 - f.eye1));
        out.push_back(f);
    }
}

int32_t detectorCreate(SfbAllocator* allocator, const LfDetectorParams* params, LfDetector** out)
{
    if (!allocator || !params || !out || params->size != int32_t(sizeof(LfDetectorParams)))
        return -4;
    void* block = allocate(allocator, sizeof(Detector));
    if (!block)
        return -3;
    auto* d = new (block) Detector{ allocator, nullptr, 0, {} };
    for (const int16_t* a = params->rollAngles; a && *a != kLfAngleListEnd && d->angles.size() < 64; ++a)
        d->angles.push_back(*a);
    if (d->angles.empty())
        d->angles.push_back(0);
    *out = reinterpret_cast<LfDetector*>(d);
    return 0;
}

int32_t detect(LfDetector* detector, const LfDetectRequest* request, void*, void*)
{
    auto* d = reinterpret_cast<Detector*>(detector);
    if (!d || !request || request->size != int32_t(sizeof(LfDetectRequest)))
        return -4;
    if (request->format == LF_FORMAT_NONE)
        return -6;
    give(d->allocator, d->faces);
    d->faces = nullptr;
    d->count = 0;
    Grey copy;
    if (!greyOf(request, copy))
        return -4;

    std::vector<Found> found;
    try {
        std::lock_guard<std::mutex> lock(dlibLock);
        const std::vector<int16_t> searched = anglesToSearch(d->angles);
        std::vector<AngleSearch> angles(searched.size());
        for (size_t i = 0; i < angles.size(); ++i) {
            angles[i].degrees = double(request->rotation) + searched[i];
            angles[i].lookForSmall = i == 0;
        }
        if (const AngleSearch* hit = firstWithFaces(copy, angles))
            fitFaces(*hit, searched[size_t(hit - angles.data())], found);
    } catch (const std::bad_alloc&) {
        return -3;
    } catch (...) {
        return -2;
    }
    std::stable_sort(found.begin(), found.end(),
        [](const Found& a, const Found& b) { return a.box.area() > b.box.area(); });
    if (found.size() > size_t(kMaxFaces))
        found.resize(kMaxFaces);
    if (found.empty())
        return 0;
    auto* faces = static_cast<LfFace*>(allocate(d->allocator, sizeof(LfFace) * found.size()));
    if (!faces)
        return -3;
    std::memset(faces, 0, sizeof(LfFace) * found.size());
    for (size_t i = 0; i < found.size(); ++i) {
        const Found& f = found[i];
        LfFace& o = faces[i];
        o.x = int32_t(std::lround(f.box.left()));
        o.y = int32_t(std::lround(f.box.top()));
        o.width = int32_t(std::lround(f.box.width()));
        o.height = int32_t(std::lround(f.box.height()));
        const dlib::dpoint e = f.eye2 - f.eye1;
        o.roll = int32_t(std::lround(std::atan2(e.y(), e.x()) * 180.0 / kPi));
        const auto eyeBox = [&](const dlib::dpoint& c, int32_t box[4]) {
            const int32_t side = int32_t(std::lround(f.eyeSide));
            box[0] = int32_t(std::lround(c.x())) - side / 2;
            box[1] = int32_t(std::lround(c.y())) - side / 2;
            box[2] = side;
            box[3] = side;
        };
        eyeBox(f.eye1, o.eye1);
        eyeBox(f.eye2, o.eye2);
        if (f.hasMouth) {
            o.mouth[0] = int32_t(std::lround(f.mouth.left()));
            o.mouth[1] = int32_t(std::lround(f.mouth.top()));
            o.mouth[2] = std::max(1, int32_t(std::lround(f.mouth.width())));
            o.mouth[3] = std::max(1, int32_t(std::lround(f.mouth.height())));
        }
        o.value108 = int32_t(std::lround(f.score * 1000.0));
        o.value36 = f.angle;
        o.reserved112 = f.eyesFromFit ? 1 : 0;
    }
    d->faces = faces;
    d->count = int(found.size());
    return 0;
}

const LfFace* nextFace(LfDetector* detector, const LfFace* previous)
{
    auto* d = reinterpret_cast<Detector*>(detector);
    if (!d || d->count == 0)
        return nullptr;
    if (!previous)
        return d->faces;
    const ptrdiff_t i = previous - d->faces + 1;
    return (i > 0 && i < d->count) ? d->faces + i : nullptr;
}

int32_t faceDetails(LfDetector*, const LfDetailsRequest* request, int32_t* value)
{
    if (!request || !request->face || !value)
        return -4;
    *value = request->face->reserved112;
    return 0;
}

void detectorRelease(LfDetector* detector)
{
    auto* d = reinterpret_cast<Detector*>(detector);
    if (!d)
        return;
    SfbAllocator* allocator = d->allocator;
    give(allocator, d->faces);
    d->~Detector();
    give(allocator, d);
}

// The landmark locator: dlib's 68-point fit mapped onto our 62 points.

// dlib's detector rectangle relative to the eyes (measured on frontal
// faces): its side and how far its centre lies below the eye midpoint, in
// eye distances.
constexpr double kRectSidePerEyeDistance = 2.1;
constexpr double kRectCentreBelowEyes = 0.6;
constexpr double kUprightFitAbove = 15.0; // degrees
constexpr double kUprightCropPerEyeDistance = 4.0; // side of the upright crop
constexpr int kMinLocatorFace = 24; // pixels
constexpr int kLocatedPoints = 62;
constexpr int kFittedPoints = 68; // with the inner lip points of the fit

struct Locator {
    SfbAllocator* allocator;
    std::vector<LfLocatorFace> faces;
    std::vector<std::vector<int32_t>> points; // per face, 2 x 62
    std::vector<int32_t> answers;
};

int32_t locatorCreate(SfbAllocator* allocator, const LfLocatorParams* params, LfLocator** out)
{
    if (!allocator || !params || !out || params->size != int32_t(sizeof(LfLocatorParams)))
        return -4;
    void* block = allocate(allocator, sizeof(Locator));
    if (!block)
        return -3;
    *out = reinterpret_cast<LfLocator*>(new (block) Locator{ allocator, {}, {}, {} });
    return 0;
}

int32_t locatorAddFace(LfLocator* locator, const LfLocatorFace* face)
{
    auto* l = reinterpret_cast<Locator*>(locator);
    if (!l || !face || face->size != int32_t(sizeof(LfLocatorFace)))
        return -4;
    l->faces.push_back(*face);
    return 0;
}

// Our 62 points from dlib's 68, then the six inner lip points, with d the
// eye distance (brow offsets downward in the face's own frame).
std::vector<int32_t> ourPoints(const std::vector<dlib::dpoint>& p, const dlib::dpoint& down, double d)
{
    const dlib::dpoint o = down * (0.055 * d);
    const auto mid = [&](int a, int b) { return (p[a] + p[b]) / 2.0; };
    std::vector<dlib::dpoint> q;
    q.reserve(kFittedPoints);
    const dlib::dpoint brow1[] = { p[21], p[20] + o, p[18] + o, p[17], p[18] - o, p[20] - o };
    const dlib::dpoint brow2[] = { p[22], p[23] - o, p[25] - o, p[26], p[25] + o, p[23] + o };
    q.insert(q.end(), std::begin(brow1), std::end(brow1));
    q.insert(q.end(), std::begin(brow2), std::end(brow2));
    for (int i : { 39, 40, 41, 36, 37, 38, 42, 43, 44, 45, 46, 47 })
        q.push_back(p[i]);
    q.push_back(p[27]);
    q.push_back(mid(28, 29));
    q.push_back(p[30]);
    for (int i : { 35, 34, 33, 32, 31 })
        q.push_back(p[i]);
    for (int i = 48; i <= 59; ++i)
        q.push_back(p[i]);
    q.push_back(mid(61, 67));
    q.push_back(mid(62, 66));
    q.push_back(mid(63, 65));
    for (int i = 1; i <= 15; ++i)
        q.push_back(p[i]);
    // Points 62-67: the inner lip contour at the mouth's left, middle and
    // right, upper lip first.
    for (int i : { 61, 62, 63, 67, 66, 65 })
        q.push_back(p[i]);
    std::vector<int32_t> out;
    for (const dlib::dpoint& v : q) {
        out.push_back(int32_t(std::lround(v.x())));
        out.push_back(int32_t(std::lround(v.y())));
    }
    return out;
}

// Without the model: the engine's 47-point face template (1/1024 of a
// 48-pixel patch whose eye centres lie at (10, 8.5) and (37, 8.5)) and a
// jaw arc, placed by the similarity that takes those centres to the face's.
constexpr int kTemplatePoints = 47;
constexpr int32_t kFaceTemplate[2 * kTemplatePoints] = {
    17384, 2162, 12063, 1310, 5132, 950, -755, 2493, 4745, -2160, 13409, -1666,
    30744, 2162, 34719, -1666, 43383, -2160, 48884, 2493, 42996, 950, 36065, 1310,
    15872, 9520, 11720, 10263, 8565, 10219, 4643, 8690, 8261, 6685, 12379, 6847,
    32256, 9520, 35749, 6847, 39867, 6685, 43485, 8690, 39563, 10219, 36408, 10263,
    24064, 9352, 24064, 16703, 24064, 24051, 31527, 27837, 28431, 26750, 24064, 28728,
    19697, 26750, 16601, 27837, 13069, 38378, 16863, 36018, 21094, 34641, 24064, 35574,
    27034, 34641, 31265, 36018, 35059, 38378, 31866, 41374, 28064, 43256, 24064, 43860,
    20064, 43256, 16262, 41374, 17871, 38159, 24064, 39739, 30257, 38159,
};
constexpr double kTemplateEye1X = 10.0, kTemplateEyeY = 8.5, kTemplateEyeDistance = 27.0;
// The jaw arc (points 47-61): half an ellipse below the eyes, in patch pixels.
constexpr double kJawCentreX = 23.5, kJawCentreY = 12.0, kJawHalfWidth = 29.0, kJawDepth = 48.0;
constexpr int kJawPoints = 15;

std::vector<int32_t> templatePoints(const dlib::dpoint& e1, const dlib::dpoint& e2)
{
    const dlib::dpoint v = (e2 - e1) / kTemplateEyeDistance; // one patch pixel along the eye line
    const auto place = [&](double x, double y) {
        const double dx = x - kTemplateEye1X, dy = y - kTemplateEyeY;
        return dlib::dpoint(e1.x() + v.x() * dx - v.y() * dy, e1.y() + v.y() * dx + v.x() * dy);
    };
    std::vector<int32_t> out;
    out.reserve(2 * kLocatedPoints);
    const auto add = [&](const dlib::dpoint& q) {
        out.push_back(int32_t(std::lround(q.x())));
        out.push_back(int32_t(std::lround(q.y())));
    };
    for (int i = 0; i < kTemplatePoints; ++i)
        add(place(kFaceTemplate[2 * i] / 1024.0, kFaceTemplate[2 * i + 1] / 1024.0));
    for (int k = 1; k <= kJawPoints; ++k) {
        const double a = kPi * k / (kJawPoints + 1);
        add(place(kJawCentreX - kJawHalfWidth * std::cos(a), kJawCentreY + kJawDepth * std::sin(a)));
    }
    return out;
}

int32_t locatorRun(LfLocator* locator, const GT_IMAGE* grey)
{
    auto* l = reinterpret_cast<Locator*>(locator);
    if (!l || !grey || !grey->planes[0].plane || grey->width == 0 || grey->height == 0)
        return -4;
    Grey copy;
    copy.set_size(grey->height, grey->width);
    for (uint32_t y = 0; y < grey->height; ++y)
        std::memcpy(&copy[y][0], grey->planes[0].plane + ptrdiff_t(y) * grey->planes[0].stride, grey->width);
    l->points.assign(l->faces.size(), {});
    l->answers.assign(l->faces.size(), 0);
    try {
        std::lock_guard<std::mutex> lock(dlibLock);
        if (model().failed)
            return LF_LANDMARK_MODEL_UNUSABLE;
        const LandmarkModel* model = landmarkModel();
        for (size_t i = 0; i < l->faces.size(); ++i) {
            const LfLocatorFace& f = l->faces[i];
            const int W = int(grey->width), H = int(grey->height);
            if (std::max(f.width, f.height) < kMinLocatorFace) {
                l->answers[i] = LF_LANDMARKS_TOO_SMALL;
                continue;
            }
            const int ix = std::max(0, std::min(W, f.x + f.width)) - std::max(0, std::min(W, f.x));
            const int iy = std::max(0, std::min(H, f.y + f.height)) - std::max(0, std::min(H, f.y));
            if (2.0 * double(ix) * iy < double(f.width) * f.height) {
                l->answers[i] = LF_LANDMARKS_OUTSIDE;
                continue;
            }
            const dlib::dpoint e1(f.eye1X, f.eye1Y), e2(f.eye2X, f.eye2Y);
            const double d = dlib::length(e2 - e1);
            const bool eyes = d > 1.0;
            if (!model) {
                if (eyes)
                    l->points[i] = templatePoints(e1, e2);
                continue;
            }
            const double roll = eyes ? std::atan2(e2.y() - e1.y(), e2.x() - e1.x()) : 0.0;
            const Grey* fitOn = &copy;
            Grey upright;
            dlib::point_transform_projective into; // identity
            if (std::fabs(roll) > kUprightFitAbove * kPi / 180.0) {
                // A crop around the face, turned upright at the copy's scale.
                const dlib::dpoint down(-(e2.y() - e1.y()) / d, (e2.x() - e1.x()) / d);
                const dlib::dpoint c = (e1 + e2) / 2.0 + down * (kRectCentreBelowEyes * d);
                const unsigned long side = (unsigned long)std::ceil(kUprightCropPerEyeDistance * d);
                const dlib::chip_details chip(dlib::centered_drect(c, double(side), double(side)),
                    dlib::chip_dims(side, side), roll);
                dlib::extract_image_chip(copy, chip, upright);
                into = dlib::get_mapping_to_chip(chip);
                fitOn = &upright;
            }
            const dlib::point_transform_projective toCopy = dlib::inv(into);
            dlib::drectangle r;
            if (eyes) {
                const dlib::dpoint mid = into((e1 + e2) / 2.0);
                const double side = kRectSidePerEyeDistance * d;
                const dlib::dpoint c(mid.x(), mid.y() + kRectCentreBelowEyes * d);
                r = dlib::drectangle(c.x() - side / 2, c.y() - side / 2, c.x() + side / 2, c.y() + side / 2);
            } else {
                r = dlib::drectangle(f.x, f.y, f.x + f.width - 1, f.y + f.height - 1);
            }
            const dlib::full_object_detection s = (*model)(*fitOn, r);
            std::vector<dlib::dpoint> p;
            for (unsigned long k = 0; k < s.num_parts(); ++k)
                p.push_back(toCopy(dlib::dpoint(s.part(k))));
            const dlib::dpoint a = (p[36] + p[37] + p[38] + p[39] + p[40] + p[41]) / 6.0;
            const dlib::dpoint b = (p[42] + p[43] + p[44] + p[45] + p[46] + p[47]) / 6.0;
            const double fitted = std::max(1.0, dlib::length(b - a));
            const dlib::dpoint across = (b - a) / fitted;
            l->points[i] = ourPoints(p, dlib::dpoint(-across.y(), across.x()), fitted);
        }
    } catch (const std::bad_alloc&) {
        return -3;
    } catch (...) {
        return -2;
    }
    return 0;
}

int32_t locatorGetLandmarks(LfLocator* locator, int32_t index, const int32_t** points, int32_t* count)
{
    auto* l = reinterpret_cast<Locator*>(locator);
    if (!l || !points || !count)
        return -4;
    if (index < 0 || size_t(index) >= l->faces.size() || size_t(index) >= l->answers.size())
        return LF_LANDMARKS_NO_FACE;
    *points = l->points[size_t(index)].empty() ? nullptr : l->points[size_t(index)].data();
    *count = int32_t(l->points[size_t(index)].size() / 2);
    return l->answers[size_t(index)];
}

void locatorRelease(LfLocator* locator)
{
    auto* l = reinterpret_cast<Locator*>(locator);
    if (!l)
        return;
    SfbAllocator* allocator = l->allocator;
    l->~Locator();
    give(allocator, l);
}

const LfKit kKit = { detectorCreate, detect, nextFace, faceDetails, detectorRelease, locatorCreate, locatorAddFace,
    locatorRun, locatorGetLandmarks, locatorRelease };

} // namespace

extern "C" __attribute__((visibility("default"))) const LfKit* LibFaceGetKit()
{
    return &kKit;
}
