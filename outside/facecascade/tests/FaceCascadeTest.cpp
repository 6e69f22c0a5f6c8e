// The cascades loaded ahead of the first search: the same faces as loaded
// on demand, and a folder added meanwhile still comes first. Each case runs
// in a process of its own (the cascades are loaded once per process).

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include <unistd.h>

#include <opencv2/imgproc.hpp>

#include "FaceCascade.h"
#include "PhotoIO.h"
#include "TestPhotos.h"

namespace {

namespace fs = std::filesystem;

const char kSystemFolder[] = "/usr/share/opencv4/haarcascades";

// The astronaut photograph in grey, 400 pixels across: one face, 75
// pixels wide; the eye cascade finds boxes of under 30 pixels in it.
cv::Mat astronaut()
{
    std::string why;
    const std::string folder = vxmtest::testPhotoFolder(&why);
    vxmtest::Rgb8 rgb;
    if (folder.empty() || !vxmtest::loadPhoto(folder + "/astronaut.png", &rgb))
        return cv::Mat();
    const cv::Mat colour(rgb.height, rgb.width, CV_8UC3, rgb.pixels.data());
    cv::Mat grey, small;
    cv::cvtColor(colour, grey, cv::COLOR_RGB2GRAY);
    cv::resize(grey, small, cv::Size(400, 400), 0, 0, cv::INTER_AREA);
    return small;
}

#define NEED_ASTRONAUT(grey)                                                                                     \
    do {                                                                                                         \
        VXM_NEED_TEST_DATA(fs::exists(std::string(kSystemFolder) + "/haarcascade_frontalface_default.xml"),     \
            "no cascades in " << kSystemFolder << " (opencv-data)");                                             \
        VXM_NEED_TEST_PHOTOS((grey).empty() ? std::string() : std::string("ok"), "no astronaut photograph");    \
    } while (0)

// The largest box found, as a share of the picture's width.
double largestShare(const std::vector<facecascade::Face>& faces, int width)
{
    double largest = 0;
    for (const facecascade::Face& f : faces)
        largest = std::max(largest, double(f.box.width) / width);
    return largest;
}

TEST(FaceCascade, PreloadedCascadesFindTheFaceAndItsEyes)
{
    const cv::Mat grey = astronaut();
    NEED_ASTRONAUT(grey);
    facecascade::preload();
    const std::vector<facecascade::Face> faces = facecascade::detect(grey, 24, true);
    ASSERT_EQ(faces.size(), 1u);
    EXPECT_GT(largestShare(faces, grey.cols), 0.15);
    EXPECT_GT(faces[0].eyes[0].width, 0);
    EXPECT_GT(faces[0].eyes[1].width, 0);
}

// A folder whose "face" cascade is the eye cascade, added after the
// preload has started (and, when asked, after it has had time to end): what
// is found then is eye-sized, not the face.
void expectTheAddedFolderFirst(bool afterThePreload)
{
    const fs::path folder = fs::path(testing::TempDir()) / ("facecascade-eyes-as-faces-" + std::to_string(getpid()));
    fs::create_directories(folder);
    fs::copy_file(std::string(kSystemFolder) + "/haarcascade_eye.xml", folder / "haarcascade_frontalface_default.xml",
        fs::copy_options::overwrite_existing);
    facecascade::preload();
    if (afterThePreload)
        std::this_thread::sleep_for(std::chrono::milliseconds(800));
    facecascade::addSearchFolder(folder.string());
    const std::vector<facecascade::Face> faces = facecascade::detect(astronaut(), 24, false);
    EXPECT_FALSE(faces.empty());
    EXPECT_LT(largestShare(faces, 400), 0.1);
    fs::remove_all(folder);
}

TEST(FaceCascade, AFolderAddedWhileThePreloadRunsIsSearchedFirst)
{
    const cv::Mat grey = astronaut();
    NEED_ASTRONAUT(grey);
    expectTheAddedFolderFirst(false);
}

TEST(FaceCascade, AFolderAddedAfterThePreloadIsSearchedFirst)
{
    const cv::Mat grey = astronaut();
    NEED_ASTRONAUT(grey);
    expectTheAddedFolderFirst(true);
}

} // namespace
