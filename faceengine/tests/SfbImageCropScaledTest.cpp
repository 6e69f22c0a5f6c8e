/*
 * Crops a box out of a patterned 320 x 320 source and scales it so that the longer side becomes n,
 * then checks status, format, size and first sample for each row of a case table. A fresh counting
 * allocator per case shows whether the call and the matching free give back what they took. The
 * source does not come from that allocator, so its live count covers the crop alone.
 */
#include "SfbImage.h"

#include "CountingAllocator.h"
#include "GuardedImage.h"

#include <gtest/gtest.h>

namespace {

TEST(SfbImageCropScaled, SizesFormatsAndRefusals)
{
    struct Case {
        uint32_t format;
        SfbRegion box;
        int32_t n;
        SfbResult result;
        // The expected size follows the box's longer side: 300 x 100 at n = 100 gives 100 x 100 *
        // 100 / 300 = 33. A direction with halved chroma needs an even size, so 4:2:0 expects 34,
        // while 4:4:4 keeps 33.
        uint32_t width;
        uint32_t height;
    };
    const Case cases[] = {
        { GT_YUV420_P3, { 0, 0, 300, 100 }, 100, SFB_OK, 100, 34 }, // 33 rounded up to even
        { GT_YUV422_P3, { 10, 0, 100, 300 }, 100, SFB_OK, 34, 100 },
        { GT_YUV444_P3, { 10, 0, 100, 300 }, 100, SFB_OK, 33, 100 },
        { GT_YUYV, { 0, 10, 150, 150 }, 75, SFB_OK, 76, 75 }, // 4:2:2 keeps an odd height
        { GT_GREY8, { 0, 0, 200, 50 }, 100, SFB_OK, 100, 25 },
        { GT_YUV420_P2, { 40, 40, 100, 60 }, 50, SFB_OK, 50, 30 },
        { GT_YUV420_P3, { 0, 0, 0, 0 }, 100, SFB_ERR_INVALID_ARGUMENT, 0, 0 }, // zero box: zero height
        { GT_YUV420_P3, { 0, 0, 100, 100 }, 0, SFB_ERR_INVALID_ARGUMENT, 0, 0 },
        { GT_YUV420_P3, { 250, 0, 100, 100 }, 50, SFB_ERR_INVALID_ARGUMENT, 0, 0 }, // leaves the image
        { GT_RGB24, { 0, 0, 100, 100 }, 50, SFB_ERR_UNSUPPORTED, 0, 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.box.width);
        CountingAllocator alloc;
        GuardedImage source(c.format, 320, 320);
        for (int p = 0; p < 3; ++p)
            for (size_t r = 0; r < source.planes[p].rows; ++r)
                for (size_t i = 0; i < source.planes[p].rowBytes; ++i)
                    source.row(p, r)[i] = uint8_t(r + i);
        GT_IMAGE out;
        // Garbage in the output beforehand makes the null plane expected after an unsupported
        // format something the call itself must have written.
        std::memset(&out, 0xCC, sizeof(out));
        EXPECT_EQ(SfbImageCropScaled(alloc.get(), &c.box, &source.image, c.n, &out), c.result);
        if (c.result == SFB_OK) {
            EXPECT_EQ(out.format, c.format);
            EXPECT_EQ(out.width, c.width);
            EXPECT_EQ(out.height, c.height);
            // The crop starts at the box's corner.
            if (c.format != GT_YUYV) {
                EXPECT_EQ(out.planes[0].plane[0], source.at(0, size_t(c.box.x), size_t(c.box.y)));
            }
            SfbImageFree(alloc.get(), &out);
        } else if (c.result == SFB_ERR_UNSUPPORTED) {
            EXPECT_EQ(out.planes[0].plane, nullptr); // allocated, then given back
        }
        EXPECT_EQ(alloc.live.load(), 0);
    }
    SfbRegion box = { 0, 0, 10, 10 };
    GT_IMAGE out = {};
    EXPECT_EQ(SfbImageCropScaled(nullptr, &box, nullptr, 10, &out), SFB_ERR_INVALID_ARGUMENT);
}

} // namespace
