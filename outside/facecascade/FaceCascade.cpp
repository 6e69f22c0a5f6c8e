/*
 * Finds frontal faces and eyes with OpenCV's Haar cascades, kept in one process-wide state behind
 * a mutex. The first search or availability query settles the loading for good, either by taking
 * over what a background thread has loaded or by loading on the spot; folders added later have no
 * effect. Searches hold the mutex throughout, so they run one at a time. The last face search is
 * remembered with a copy of its image, and an identical request is answered from it. Missing
 * cascades, unsuitable images and OpenCV exceptions during a search lead to empty results, not
 * errors.
 */
#include "FaceCascade.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>

#include <opencv2/imgproc.hpp>
#include <opencv2/objdetect.hpp>

namespace facecascade {

namespace {

// Cascades loaded from the first of a list of folders that has them.
struct Cascades {
    // Kept with the result, so that ensureLoaded can tell whether a preload searched the list that
    // is wanted now.
    std::vector<std::string> folders;
    bool loaded = false;
    cv::CascadeClassifier face;
    cv::CascadeClassifier eye;
};

struct State {
    // Destroying a thread that is still joinable ends the program, so a preload that no search
    // ever collected is joined here, while the members it writes to still exist.
    ~State()
    {
        if (preloading.joinable())
            preloading.join();
    }
    std::mutex mutex;
    std::vector<std::string> folders;
    // Set by the first load attempt, successful or not. From then on the folder list is frozen and
    // no further attempt is made.
    bool tried = false;
    bool loaded = false;
    cv::CascadeClassifier face;
    cv::CascadeClassifier eye;
    // Cascades being loaded ahead of the first search, by the preloading
    // thread alone until it is joined.
    std::thread preloading;
    Cascades preloaded;
    // The last search and its answer: callers often ask about the same
    // image twice in a row.
    cv::Mat lastGrey;
    // Starts at 0, which detect never looks up because it raises the size to at least 20.
    int lastMinFace = 0;
    bool lastWithEyes = false;
    std::vector<Face> lastFaces;
};

bool samePixels(const cv::Mat& a, const cv::Mat& b)
{
    if (a.empty() || a.size() != b.size() || a.type() != b.type())
        return false;
    // Compared row by row, because a matrix that is a view into a larger one has other bytes
    // between its rows.
    const size_t rowBytes = size_t(a.cols) * a.elemSize();
    for (int y = 0; y < a.rows; ++y)
        if (std::memcmp(a.ptr(y), b.ptr(y), rowBytes) != 0)
            return false;
    return true;
}

State& state()
{
    static State s;
    return s;
}

bool fileExists(const std::string& path)
{
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f)
        return false;
    std::fclose(f);
    return true;
}

// Folders added by the program come first, in the order they were added, then the system ones.
std::vector<std::string> searchedFolders(const State& s)
{
    std::vector<std::string> folders = s.folders;
    folders.push_back("/usr/share/opencv4/haarcascades");
    folders.push_back("/usr/share/opencv/haarcascades");
    return folders;
}

void load(Cascades& c)
{
    for (const std::string& folder : c.folders) {
        const std::string facePath = folder + "/haarcascade_frontalface_default.xml";
        const std::string eyePath = folder + "/haarcascade_eye.xml";
        if (!fileExists(facePath))
            continue;
        try {
            if (c.face.load(facePath)) {
                // The eye cascade is optional: without it faces are still found, and the eye
                // searches return nothing.
                if (fileExists(eyePath))
                    c.eye.load(eyePath);
                c.loaded = true;
                break;
            }
        } catch (const cv::Exception&) {
        }
    }
}

// Call with the mutex held.
bool ensureLoaded(State& s)
{
    if (s.tried)
        return s.loaded;
    s.tried = true;
    Cascades c;
    c.folders = searchedFolders(s);
    bool ready = false;
    if (s.preloading.joinable()) {
        // Joining with the mutex held cannot deadlock, since the preloading thread never takes it.
        // The join also makes its writes to preloaded visible here.
        s.preloading.join();
        // A folder added since the preloading started is searched first.
        ready = s.preloaded.folders == c.folders;
        if (ready)
            c = std::move(s.preloaded);
        s.preloaded = Cascades();
    }
    if (!ready)
        load(c);
    s.loaded = c.loaded;
    s.face = c.face;
    s.eye = c.eye;
    return s.loaded;
}

// The eye cascade finds nothing smaller than its 20-pixel window, and what it
// finds changes with the scale: the face is searched at three widths
// (enlarged or reduced) and every hit is kept.
constexpr int kEyeSearchFaceWidths[] = { 200, 240, 300 };

// The region inside the picture and its upper part, where eyes lie; false
// when the region is too small to search.
bool eyeSearchRegion(const cv::Mat& grey, const cv::Rect& region, cv::Rect& r, cv::Rect& upper)
{
    // The box is clipped to the picture first, so callers may pass one that reaches over the edge.
    r = region & cv::Rect(0, 0, grey.cols, grey.rows);
    if (r.width < 12 || r.height < 12)
        return false;
    // The upper six tenths, but at least 12 rows: a height of 100 gives 60, a height of 15 gives
    // 12 instead of 9.
    upper = cv::Rect(r.x, r.y, r.width, std::max(12, r.height * 6 / 10)) & cv::Rect(0, 0, grey.cols, grey.rows);
    return true;
}

// One search at the picture's own scale, used by detect. Hits come back in coordinates of the
// whole picture.
std::vector<cv::Rect> eyesIn(State& s, const cv::Mat& grey, const cv::Rect& region)
{
    std::vector<cv::Rect> eyes;
    cv::Rect r, upper;
    if (s.eye.empty() || !eyeSearchRegion(grey, region, r, upper))
        return eyes;
    cv::Mat roi = grey(upper);
    // Eye sizes are bounded by the face width: a face 100 pixels wide allows 10 to 50 pixels.
    const int minEye = std::max(6, r.width / 10);
    const int maxEye = std::max(minEye + 1, r.width / 2);
    try {
        s.eye.detectMultiScale(roi, eyes, 1.1, 3, 0, cv::Size(minEye, minEye), cv::Size(maxEye, maxEye));
    } catch (const cv::Exception&) {
        eyes.clear();
    }
    for (cv::Rect& e : eyes) {
        e.x += upper.x;
        e.y += upper.y;
    }
    return eyes;
}

// Repeats the search with the face scaled to each listed width. It accepts hits with less support
// than eyesIn does (2 against 3), and does not merge what the different scales find.
std::vector<cv::Rect> eyesAtScales(State& s, const cv::Mat& grey, const cv::Rect& region)
{
    std::vector<cv::Rect> eyes;
    cv::Rect r, upper;
    if (s.eye.empty() || !eyeSearchRegion(grey, region, r, upper))
        return eyes;
    for (int width : kEyeSearchFaceWidths) {
        const double up = double(width) / r.width;
        cv::Mat roi;
        cv::resize(grey(upper), roi, cv::Size(), up, up, up > 1.0 ? cv::INTER_LINEAR : cv::INTER_AREA);
        const int minEye = std::max(6, width / 10);
        const int maxEye = std::max(minEye + 1, width / 2);
        std::vector<cv::Rect> found;
        try {
            s.eye.detectMultiScale(roi, found, 1.1, 2, 0, cv::Size(minEye, minEye), cv::Size(maxEye, maxEye));
        } catch (const cv::Exception&) {
            found.clear();
        }
        // Scales hits back and shifts them into the whole picture. For a face 100 wide searched at
        // 200, up is 2, so a hit at (40, 30) of size 50 lands 20 right of and 15 below the corner
        // of upper, 25 wide. Rounding down could reach zero, hence the minimum of 1.
        for (const cv::Rect& e : found)
            eyes.emplace_back(upper.x + int(e.x / up), upper.y + int(e.y / up), std::max(1, int(e.width / up)),
                std::max(1, int(e.height / up)));
    }
    return eyes;
}

} // namespace

void addSearchFolder(const std::string& folder)
{
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    // After the first load attempt the folder is silently ignored, so call this before any search.
    if (!s.tried)
        s.folders.push_back(folder);
}

void preload()
{
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    // A second call while a preload is pending does nothing; assigning over a joinable thread
    // would end the program.
    if (s.tried || s.preloading.joinable())
        return;
    s.preloaded = Cascades();
    // The list is copied before the thread starts, so the thread never reads s.folders, which
    // addSearchFolder may change meanwhile.
    s.preloaded.folders = searchedFolders(s);
    try {
        s.preloading = std::thread([&s] {
            try {
                load(s.preloaded);
            } catch (...) {
                // An exception leaving a thread's function would end the program, so it becomes a
                // failed load.
                s.preloaded.loaded = false;
            }
        });
    } catch (const std::system_error&) {
    }
}

bool available()
{
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    return ensureLoaded(s);
}

std::vector<Face> detect(const cv::Mat& grey, int minFace, bool withEyes)
{
    std::vector<Face> out;
    if (grey.empty() || grey.type() != CV_8UC1)
        return out;
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    if (!ensureLoaded(s))
        return out;
    // Raised before the comparison with the last search, so requests for 5 and for 20 share one
    // remembered answer.
    minFace = std::max(20, minFace);
    if (grey.cols < minFace || grey.rows < minFace)
        return out;
    if (s.lastMinFace == minFace && s.lastWithEyes == withEyes && samePixels(s.lastGrey, grey))
        return s.lastFaces;
    std::vector<cv::Rect> boxes;
    std::vector<int> support;
    try {
        cv::Mat eq;
        // Only the face search uses the equalized picture; the eyes are searched in the original
        // grey.
        cv::equalizeHist(grey, eq);
        s.face.detectMultiScale(eq, boxes, support, 1.25, 4, 0, cv::Size(minFace, minFace));
    } catch (const cv::Exception&) {
        return out;
    }
    for (size_t i = 0; i < boxes.size(); ++i) {
        Face f;
        f.box = boxes[i];
        f.neighbours = i < support.size() ? support[i] : 0;
        if (withEyes) {
            std::vector<cv::Rect> eyes = eyesIn(s, grey, f.box);
            // Keep the two largest eyes that sit side by side.
            std::sort(eyes.begin(), eyes.end(), [](const cv::Rect& a, const cv::Rect& b) { return a.area() > b.area(); });
            // Greedy, from the largest down: with areas 900, 800 and 700, where the first two
            // overlap, 900 and 700 are kept.
            std::vector<cv::Rect> kept;
            for (const cv::Rect& e : eyes) {
                bool overlaps = false;
                for (const cv::Rect& k : kept)
                    if ((e & k).area() > 0)
                        overlaps = true;
                if (!overlaps)
                    kept.push_back(e);
                if (kept.size() == 2)
                    break;
            }
            // Ordered by x for left then right. A single eye goes into eyes[0] whichever side it
            // is on, and the other stays empty.
            std::sort(kept.begin(), kept.end(), [](const cv::Rect& a, const cv::Rect& b) { return a.x < b.x; });
            for (size_t k = 0; k < kept.size(); ++k)
                f.eyes[k] = kept[k];
        }
        out.push_back(f);
    }
    // A real copy, since the caller may reuse its buffer. A search that threw has returned before
    // this, so failures are not remembered.
    grey.copyTo(s.lastGrey);
    s.lastMinFace = minFace;
    s.lastWithEyes = withEyes;
    s.lastFaces = out;
    return out;
}

// Returns raw hits for the caller to sort out, and neither reads nor changes the remembered face
// search.
std::vector<cv::Rect> detectEyes(const cv::Mat& grey, const cv::Rect& region)
{
    if (grey.empty() || grey.type() != CV_8UC1)
        return {};
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    if (!ensureLoaded(s))
        return {};
    return eyesAtScales(s, grey, region);
}

} // namespace facecascade
