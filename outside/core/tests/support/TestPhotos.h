#pragma once
// The photographs for the tests: fetched once into the build tree by
// scripts/fetch-test-photos.sh and scripts/fetch-wider-photos.sh (run
// without a shell).

#include <string>

namespace vxmtest {

// The folder with the photographs, or empty with the reason in *why.
std::string testPhotoFolder(std::string* why);

// The same for the photographs of other Debian packages
// (scripts/fetch-wider-photos.sh).
std::string widerPhotoFolder(std::string* why);

// Photographs with faces and dlib's face boxes
// (scripts/fetch-face-photos.sh).
std::string facePhotoFolder(std::string* why);

// Whether tests must have the photographs: under continuous integration
// (the environment variable CI is "true") a missing one is a failure.
bool testPhotosRequired();

} // namespace vxmtest

// In a test body or SetUp: without data or a package that scripts/setup.sh
// provides (present is false), fail where it is required and skip elsewhere,
// with the reason why (text, or a chain of << operands).
#define VXM_NEED_TEST_DATA(present, why)                                                                         \
    do {                                                                                                         \
        if (!(present)) {                                                                                        \
            if (::vxmtest::testPhotosRequired())                                                                 \
                FAIL() << why << " (CI=true requires it: scripts/setup.sh provides it)";                         \
            GTEST_SKIP() << why;                                                                                 \
        }                                                                                                        \
    } while (0)

// In a test body or SetUp: without the photographs (an empty folder), fail
// where they are required and skip elsewhere, with the reason why.
#define VXM_NEED_TEST_PHOTOS(folder, why)                                                                        \
    do {                                                                                                         \
        if ((folder).empty()) {                                                                                  \
            if (::vxmtest::testPhotosRequired())                                                                 \
                FAIL() << (why) << " (CI=true requires the photographs)";                                        \
            GTEST_SKIP() << (why);                                                                               \
        }                                                                                                        \
    } while (0)
