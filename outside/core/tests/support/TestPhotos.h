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

} // namespace vxmtest
