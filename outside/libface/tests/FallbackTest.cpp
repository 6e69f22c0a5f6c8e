// Without the landmark model the kit still finds the astronaut, with eyes
// from the eye cascade or the box, in the right order.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "LibFaceRecords.h"
#include "MallocAllocator.h"
#include "PhotoIO.h"
#include "TestPhotos.h"

extern "C" const LfKit* LibFaceGetKit();

namespace {

using mallocview::kOps;

// A detector of the kit over view, upright faces only.
void createDetector(const LfKit* kit, LfAllocatorView& view, LfDetector** d)
{
    const int16_t angles[] = { 0, kLfAngleListEnd };
    LfDetectorParams params;
    std::memset(&params, 0, sizeof(params));
    params.size = sizeof(params);
    params.rollAngles = angles;
    *d = nullptr;
    ASSERT_EQ(kit->DetectorCreate(reinterpret_cast<SfbAllocator*>(&view), &params, d), 0);
}

// The photograph's luma, one byte a pixel.
std::vector<uint8_t> greyOf(const vxmtest::Rgb8& rgb)
{
    std::vector<uint8_t> grey(size_t(rgb.width) * rgb.height);
    for (size_t i = 0; i < grey.size(); ++i)
        grey[i] = uint8_t((77 * rgb.pixels[3 * i] + 150 * rgb.pixels[3 * i + 1] + 29 * rgb.pixels[3 * i + 2]) >> 8);
    return grey;
}

// Detection over a grey picture of width x height, one byte a pixel.
void detectGrey(const LfKit* kit, LfDetector* d, const std::vector<uint8_t>& grey, int32_t width, int32_t height)
{
    LfDetectRequest r;
    std::memset(&r, 0, sizeof(r));
    r.size = sizeof(r);
    r.width = width;
    r.height = height;
    r.stride = width;
    r.format = LF_FORMAT_GREY8;
    r.pixels = grey.data();
    r.planes[0] = { width, 0, grey.data() };
    ASSERT_EQ(kit->Detect(d, &r, nullptr, nullptr), 0);
}

TEST(RealFacesWithoutModel, AstronautStillFound)
{
    setenv("LIBFACE_LANDMARK_MODEL", "", 1);
    std::string why;
    const std::string folder = vxmtest::testPhotoFolder(&why);
    VXM_NEED_TEST_PHOTOS(folder, why);
    vxmtest::Rgb8 rgb;
    ASSERT_TRUE(vxmtest::loadPhoto(folder + "/astronaut.png", &rgb));
    const std::vector<uint8_t> grey = greyOf(rgb);

    LfAllocatorView view{ &kOps };
    const LfKit* kit = LibFaceGetKit();
    LfDetector* d = nullptr;
    ASSERT_NO_FATAL_FAILURE(createDetector(kit, view, &d));
    ASSERT_NO_FATAL_FAILURE(detectGrey(kit, d, grey, rgb.width, rgb.height));
    const LfFace* f = kit->NextFace(d, nullptr);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(kit->NextFace(d, f), nullptr);
    EXPECT_LT(f->eye1[0], f->eye2[0]) << "the first eye is nearer the left edge";
    EXPECT_EQ(f->mouth[2], 0) << "no mouth box without the fit";
    EXPECT_NEAR(f->eye1[0] + f->eye1[2] / 2, 204, 20);
    EXPECT_NEAR(f->eye2[0] + f->eye2[2] / 2, 246, 20);
    // The eye cascade finds both eyes: within 0.15 eye distances of the
    // measured iris centres (204, 102) and (246, 103).
    const double eyes = std::hypot(246.0 - 204.0, 103.0 - 102.0);
    EXPECT_LT(std::hypot(f->eye1[0] + f->eye1[2] / 2.0 - 204, f->eye1[1] + f->eye1[3] / 2.0 - 102), 0.15 * eyes);
    EXPECT_LT(std::hypot(f->eye2[0] + f->eye2[2] / 2.0 - 246, f->eye2[1] + f->eye2[3] / 2.0 - 103), 0.15 * eyes);
    kit->DetectorRelease(d);
}

// The eye cascade on the face boxes of the detector, at the size of the
// photograph and of the engine's small detection copy: both eyes within
// 0.15 eye distances of the reference eyes (the astronaut's measured iris
// centres; for grace_hopper the centres of dlib's 68-point fit, checked by
// eye), never the box's typical eye places.
TEST(RealFacesWithoutModel, CascadeEyesOnTheEyes)
{
    setenv("LIBFACE_LANDMARK_MODEL", "", 1);
    std::string why;
    const std::string skimage = vxmtest::testPhotoFolder(&why);
    VXM_NEED_TEST_PHOTOS(skimage, why);
    const std::string wider = vxmtest::widerPhotoFolder(&why);
    struct Case {
        std::string path;
        double eye1[2], eye2[2]; // in the photograph's pixels
    };
    std::vector<Case> cases = { { skimage + "/astronaut.png", { 204, 102 }, { 246, 103 } } };
    if (!wider.empty())
        cases.push_back({ wider + "/Officer.jpg", { 225, 195 }, { 309, 191 } }); // grace_hopper.jpg
    for (const Case& c : cases)
        for (int side : { 0, 320 }) {
            SCOPED_TRACE(testing::Message() << c.path << " at " << side);
            vxmtest::Rgb8 photo;
            ASSERT_TRUE(vxmtest::loadPhoto(c.path, &photo));
            const vxmtest::Rgb8 rgb = side ? vxmtest::reduced(photo, side) : photo;
            const double k = double(rgb.width) / photo.width;
            const std::vector<uint8_t> grey = greyOf(rgb);
            LfAllocatorView view{ &kOps };
            const LfKit* kit = LibFaceGetKit();
            LfDetector* d = nullptr;
            ASSERT_NO_FATAL_FAILURE(createDetector(kit, view, &d));
            ASSERT_NO_FATAL_FAILURE(detectGrey(kit, d, grey, rgb.width, rgb.height));
            const LfFace* f = kit->NextFace(d, nullptr);
            ASSERT_NE(f, nullptr);
            const double eyes = k * std::hypot(c.eye2[0] - c.eye1[0], c.eye2[1] - c.eye1[1]);
            const auto off = [&](const int32_t box[4], const double eye[2]) {
                return std::hypot(box[0] + box[2] / 2.0 - k * eye[0], box[1] + box[3] / 2.0 - k * eye[1]) / eyes;
            };
            EXPECT_LT(off(f->eye1, c.eye1), 0.15);
            EXPECT_LT(off(f->eye2, c.eye2), 0.15);
            kit->DetectorRelease(d);
        }
}

// A format the kit does not know.
TEST(RealFacesWithoutModel, UnknownFormat)
{
    LfAllocatorView view{ &kOps };
    const LfKit* kit = LibFaceGetKit();
    LfDetector* d = nullptr;
    ASSERT_NO_FATAL_FAILURE(createDetector(kit, view, &d));
    uint8_t pixels[64 * 64] = {};
    LfDetectRequest r;
    std::memset(&r, 0, sizeof(r));
    r.size = sizeof(r);
    r.width = 64;
    r.height = 64;
    r.format = LF_FORMAT_NONE;
    r.pixels = pixels;
    EXPECT_EQ(kit->Detect(d, &r, nullptr, nullptr), -6);
    kit->DetectorRelease(d);
}

} // namespace
