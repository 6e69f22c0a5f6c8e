// The face glue on a real photograph, with the face kit of the bin folder.

#include "SFB.h"

#include <gtest/gtest.h>

#include <cmath>

#include "PhotoIO.h"
#include "PrecalcParams.h"
#include "SfbEngine.h"
#include "SfbFaceKit.h"
#include "TestImages.h"
#include "TestPhotos.h"

extern "C" const LfKit* LibFaceGetKit();

namespace {

TEST(SFBGlueRealFaces, AstronautFoundThroughTheGlue)
{
    std::string why;
    const std::string folder = vxmtest::testPhotoFolder(&why);
    VXM_NEED_TEST_PHOTOS(folder, why);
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

    // Landmarks fitted: the eye contours around the eye centres, the outer
    // lips' corners on the measured mouth corners, the eyes in their order.
    ASSERT_NE(faces[0].landmarks, nullptr);
    ASSERT_EQ(faces[0].pointCount, 250u);
    const int32_t* p = faces[0].landmarks;
    const auto meanOf = [p](int first, int last, int axis) {
        double s = 0;
        for (int i = first; i <= last; ++i)
            s += p[2 * i + axis];
        return s / (last - first + 1);
    };
    EXPECT_LT(std::hypot(meanOf(12, 17, 0) - 204, meanOf(12, 17, 1) - 101), 0.15 * eyes);
    EXPECT_LT(std::hypot(meanOf(18, 23, 0) - 246, meanOf(18, 23, 1) - 102), 0.15 * eyes);
    EXPECT_LT(std::hypot(p[2 * 32] - 204, p[2 * 32 + 1] - 141), 0.12 * eyes);
    EXPECT_LT(std::hypot(p[2 * 38] - 244, p[2 * 38 + 1] - 141), 0.12 * eyes);
    EXPECT_LT(p[2 * 15], p[2 * 12]) << "outer corner of the first eye left of its inner one";
    EXPECT_LT(p[2 * 18], p[2 * 21]) << "inner corner of the second eye left of its outer one";
    EXPECT_LT(meanOf(0, 5, 1), meanOf(12, 17, 1)) << "brow above the eye";
    EXPECT_GT(meanOf(47, 61, 1), meanOf(24, 26, 1) - 20) << "jaw below the nose top";
    EXPECT_EQ(faces[0].points[2 * 12], p[2 * 12]) << "eye group in the editable copy";

    // The automatic settings of the face.
    ASSERT_NE(pre.sfbAutoSettings, nullptr);
    const _SFB_ENGINE_CFG& a = pre.sfbAutoSettings[0];
    EXPECT_EQ(a.smoothStrength, 105);
    EXPECT_EQ(a.teethWhitenStrength, 50);
    EXPECT_EQ(a.eyeEnhanceStrength, 71);
    EXPECT_EQ(a.faceSlimStrength, 35);
    EXPECT_EQ(a.eyeCircleStrength, 130);
    EXPECT_EQ(a.blemishStrength, 146);
    EXPECT_EQ(a.skinToningStrength, 30);
    // Well exposed, normal contrast.
    EXPECT_EQ(pre.sfbEngine->ops->GetFaceAttribute(pre.sfbEngine, &faces[0]), 2);

    // Teeth whitening through the glue: the teeth change, a corner far from
    // the face keeps its bytes.
    ParametersPC teeth;
    teeth.fbTeethOn = true;
    teeth.iTeeth = 80;
    teeth.setDoFB(true);
    const std::vector<uint8_t> before = img.bytes;
    ASSERT_TRUE(SFB_Process(teeth, &d, false, true, true, &pre));
    const auto changedIn = [&](int x0, int y0, int x1, int y1) {
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                for (int c = 0; c < 3; ++c)
                    n += img.bytes[size_t(3 * (y * img.width + x) + c)] != before[size_t(3 * (y * img.width + x) + c)];
        return n;
    };
    EXPECT_GT(changedIn(210, 140, 240, 152), 30) << "between the mouth corners";
    EXPECT_EQ(changedIn(0, 0, 80, 80), 0);
    img.bytes = before;
    SFB_Free(&pre);

    // Darkened to a quarter: "badly exposed".
    for (uint8_t& v : img.bytes)
        v = uint8_t(v / 4);
    d = img.descriptor();
    PrecalcParams dark(nullptr);
    dark.sfbEnabled = true;
    ASSERT_TRUE(SFB_InitAnalyze(&d, nullptr, true, false, true, &dark, nullptr, 0));
    ASSERT_TRUE(SFB_GetFaceList(&dark, &faces, &count));
    ASSERT_EQ(count, 1);
    EXPECT_EQ(dark.sfbEngine->ops->GetFaceAttribute(dark.sfbEngine, &faces[0]), 4);
    SFB_Free(&dark);
    SfbSetFaceKit(nullptr);
}

} // namespace
