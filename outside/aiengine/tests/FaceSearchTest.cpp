// The face searches of the scene engine when one place's check by dlib's
// detector fails (cv::resize refuses a degenerate crop): only that place is
// lost, the other faces are still found.
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <opencv2/imgproc.hpp>

#include "Features.h"
#include "PhotoIO.h"
#include "TestPhotos.h"

namespace {

int g_checks = 0;
int g_failing = -1;

// Counts the checks and fails the one numbered g_failing.
void failingCheck(double, double, double)
{
    if (g_checks++ == g_failing)
        throw cv::Exception(cv::Error::StsBadSize, "degenerate crop", __func__, __FILE__, __LINE__);
}

cv::Mat load(const std::string& path)
{
    vxmtest::Rgb8 img;
    std::string error;
    EXPECT_TRUE(vxmtest::loadPhoto(path, &img, &error)) << path << ": " << error;
    return cv::Mat(img.height, img.width, CV_8UC3, img.pixels.data()).clone();
}

cv::Mat longSide512(const cv::Mat& img)
{
    const double k = 512.0 / std::max(img.cols, img.rows);
    cv::Mat out;
    cv::resize(img, out, cv::Size(), k, k, cv::INTER_AREA);
    return out;
}

// Five copies of the astronaut's head before coffee, each face a tenth of
// the short side: too small at the search's size for its eye search, so
// that dlib's detector confirms each.
cv::Mat fiveHeads(const cv::Mat& astronaut, const cv::Mat& coffee)
{
    cv::Mat img;
    cv::resize(coffee, img, cv::Size(768, 512), 0, 0, cv::INTER_AREA);
    cv::Mat head;
    const int h = int(img.rows * 0.10 * 180 / 99);
    cv::resize(astronaut(cv::Rect(140, 20, 170, 180)), head, cv::Size(h * 170 / 180, h), 0, 0, cv::INTER_AREA);
    const int gap = (img.cols - 5 * head.cols) / 6;
    for (int i = 0; i < 5; ++i)
        head.copyTo(
            img(cv::Rect(gap + i * (head.cols + gap), img.rows / 3 + (i % 2) * head.rows / 3, head.cols, head.rows)));
    return img;
}

TEST(FaceSearch, AFailedCheckLosesOnlyItsOwnPlace)
{
    std::string why;
    const std::string skimage = vxmtest::testPhotoFolder(&why);
    VXM_NEED_TEST_PHOTOS(skimage, why);
    const std::string faces = vxmtest::facePhotoFolder(&why);
    VXM_NEED_TEST_PHOTOS(faces, why);

    const cv::Mat heads = fiveHeads(load(skimage + "/astronaut.png"), load(skimage + "/coffee.png"));
    const cv::Mat couple = longSide512(load(faces + "/2009_004587.jpg"));
    const cv::Mat family = longSide512(load(faces + "/2008_002506.jpg"));
    const std::function<int(const cv::Mat&)> portraitSearch
        = [](const cv::Mat& img) { return int(aiengine::findFaces(img).size()); };
    const std::function<int(const cv::Mat&)> skinPatchSearch = aiengine::countSkinPatchFaces;
    struct Case {
        const char* what;
        const cv::Mat* picture;
        const std::function<int(const cv::Mat&)>* search;
    };
    const Case cases[] = {
        { "face search, five heads", &heads, &portraitSearch },
        { "skin patches, a couple", &couple, &skinPatchSearch },
        { "skin patches, a family", &family, &skinPatchSearch },
    };
    aiengine::faceCheckHook = failingCheck;
    for (const Case& c : cases) {
        g_checks = 0;
        g_failing = -1;
        const int all = (*c.search)(*c.picture);
        const int checks = g_checks;
        ASSERT_GE(all, 2) << c.what;
        ASSERT_GE(checks, all) << c.what;
        for (int failing = 0; failing < checks; ++failing) {
            g_checks = 0;
            g_failing = failing;
            EXPECT_GE((*c.search)(*c.picture), all - 1)
                << c.what << ", check " << failing << " of " << checks << " failed";
        }
    }
    aiengine::faceCheckHook = nullptr;
}

} // namespace
