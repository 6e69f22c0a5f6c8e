#pragma once
// The astronaut photograph and her measured face for a test; the allocator
// the test runs with is checked for damaged and live blocks at its end.

#include <string>

#include <gtest/gtest.h>

#include "CountingAllocator.h"
#include "FacePhotos.h"
#include "TestPhotos.h"

namespace sfbtest {

class AstronautTest : public ::testing::Test {
protected:
    CountingAllocator allocator;
    vxmtest::Rgb8 photo;
    MeasuredFace measured;

    void SetUp() override
    {
        std::string why;
        const std::string folder = vxmtest::testPhotoFolder(&why);
        VXM_NEED_TEST_PHOTOS(folder, why);
        ASSERT_TRUE(vxmtest::loadPhoto(folder + "/astronaut.png", &photo));
        ASSERT_TRUE(astronautFace(&measured, &why)) << why;
    }
    void TearDown() override
    {
        EXPECT_EQ(allocator.damaged.load(), 0);
        EXPECT_EQ(allocator.live.load(), 0);
    }
};

} // namespace sfbtest
