#pragma once
// The skimage photographs for the tests: fetched once into the build tree
// by scripts/fetch-test-photos.sh (run without a shell).

#include <string>

namespace vxmtest {

// The folder with the photographs, or empty with the reason in *why.
std::string testPhotoFolder(std::string* why);

} // namespace vxmtest
