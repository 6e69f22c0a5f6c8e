#pragma once
// Frontal faces and their eyes through OpenCV's Haar cascades (Debian's
// opencv-data). Shared by the correction core and the red-eye library.
// The cascades are loaded once per process from the first folder that has
// them; without them no face is ever found.

#include <string>
#include <vector>

#include <opencv2/core.hpp>

namespace facecascade {

struct Face {
    cv::Rect box;
    cv::Rect eyes[2]; // left then right in the image; empty when not found
    int neighbours = 0; // detections merged into this face (its support)
};

// Adds a folder to search first (e.g. the program's own share folder).
void addSearchFolder(const std::string& folder);

// Starts loading the cascades on a thread of their own, for the first
// search to find them ready; a folder added meanwhile is still searched
// first. Returns at once.
void preload();

// True when the face cascade could be loaded.
bool available();

// Faces in an 8-bit grey image, eyes searched inside each face when asked.
// minFace is the smallest face side in pixels. Thread-safe.
std::vector<Face> detect(const cv::Mat& grey, int minFace, bool withEyes);

// Eyes inside the upper part of a face box of an 8-bit grey image, searched
// at several scales: every hit, overlapping ones included. Thread-safe.
std::vector<cv::Rect> detectEyes(const cv::Mat& grey, const cv::Rect& region);

} // namespace facecascade
