// A landmark model that cannot be read is a failure of the landmark fit,
// never a quiet switch to the coarse template: the locator answers
// LF_LANDMARK_MODEL_UNUSABLE for a missing file and for a file that is no
// model. (The model is read once per process: one case per run, chosen by
// the test's name.)

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

#include "LibFaceRecords.h"
#include "MallocAllocator.h"
#include "SfbRecords.h"

extern "C" const LfKit* LibFaceGetKit();

namespace {

using mallocview::kOps;

int32_t fitAnswer()
{
    LfAllocatorView view{ &kOps };
    auto* allocator = reinterpret_cast<SfbAllocator*>(&view);
    const LfKit* kit = LibFaceGetKit();
    const LfLocatorParams params = { int32_t(sizeof(LfLocatorParams)), 0, 0 };
    LfLocator* l = nullptr;
    EXPECT_EQ(kit->LocatorCreate(allocator, &params, &l), 0);
    LfLocatorFace face;
    std::memset(&face, 0, sizeof(face));
    face.size = sizeof(face);
    face.x = 20, face.y = 20, face.width = 60, face.height = 60;
    face.eye1X = 35, face.eye1Y = 40, face.eye2X = 65, face.eye2Y = 40;
    EXPECT_EQ(kit->LocatorAddFace(l, &face), 0);
    std::vector<uint8_t> pixels(100 * 100, 128);
    GT_IMAGE grey;
    std::memset(&grey, 0, sizeof(grey));
    grey.format = 0x40000001u;
    grey.width = grey.height = 100;
    grey.planes[0].stride = 100;
    grey.planes[0].plane = pixels.data();
    const int32_t answer = kit->LocatorRun(l, &grey);
    kit->LocatorRelease(l);
    return answer;
}

TEST(BrokenLandmarkModel, MissingFileIsReported)
{
    setenv("LIBFACE_LANDMARK_MODEL", "/nonexistent/shape_predictor_68_face_landmarks.dat", 1);
    EXPECT_EQ(fitAnswer(), LF_LANDMARK_MODEL_UNUSABLE);
}

TEST(BrokenLandmarkModel, UnreadableFileIsReported)
{
    char path[] = "/tmp/libface-model-XXXXXX";
    const int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    const char junk[] = "not a shape predictor";
    ASSERT_EQ(write(fd, junk, sizeof(junk)), ssize_t(sizeof(junk)));
    close(fd);
    setenv("LIBFACE_LANDMARK_MODEL", path, 1);
    EXPECT_EQ(fitAnswer(), LF_LANDMARK_MODEL_UNUSABLE);
    unlink(path);
}

} // namespace
