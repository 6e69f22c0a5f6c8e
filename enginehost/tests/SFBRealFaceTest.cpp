// The face glue on a real photograph, with the face kit of the bin folder.

#include "SFB.h"

#include <gtest/gtest.h>

#include <cmath>

#include "PhotoIO.h"
#include "PrecalcParams.h"
#include "SfbFaceKit.h"
#include "TestImages.h"
#include "TestPhotos.h"

extern "C" const LfKit* LibFaceGetKit();

namespace {

TEST(SFBGlueRealFaces, AstronautFoundThroughTheGlue)
{
    std::string why;
    const std::string folder = vxmtest::testPhotoFolder(&why);
    if (folder.empty())
        GTEST_SKIP() << why;
    vxmtest::Rgb8 rgb;
    ASSERT_TRUE(vxmtest::loadPhoto(folder + "/astronaut.png", &rgb));
    TestImage img;
    img.width = rgb.width;
    img.height = rgb.height;
    img.samples = 3;
    img.bytes = rgb.pixels;
    VexmoorImageTransfer d = img.descriptor();

    // Test programs live outside the bin folder: the kit's table is handed
    // over directly.
    SfbSetFaceKit(LibFaceGetKit());
    PrecalcParams pre(nullptr);
    pre.sfbEnabled = true;
    ASSERT_TRUE(SFB_InitAnalyze(&d, nullptr, true, false, true, &pre, nullptr, 0));
    SFB_FACE* faces = nullptr;
    int count = 0;
    ASSERT_TRUE(SFB_GetFaceList(&pre, &faces, &count));
    ASSERT_EQ(count, 1);
    const double eyes = std::hypot(246 - 204, 102 - 101);
    EXPECT_LT(std::hypot(faces[0].eye1X - 204, faces[0].eye1Y - 101), 0.15 * eyes);
    EXPECT_LT(std::hypot(faces[0].eye2X - 246, faces[0].eye2Y - 102), 0.15 * eyes);
    EXPECT_LT(std::hypot(faces[0].mouthX - 224, faces[0].mouthY - 141), 0.25 * eyes);
    EXPECT_EQ(faces[0].id, 1);
    SFB_Free(&pre);
    SfbSetFaceKit(nullptr);
}

} // namespace
