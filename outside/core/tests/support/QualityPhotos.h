#pragma once
// The photographs that the quality checks use.

#include <map>
#include <string>
#include <vector>

#include "PhotoIO.h"

namespace vxmtest {

inline const std::vector<std::string>& qualityPhotoNames()
{
    static const std::vector<std::string> names = {"astronaut.png", "chelsea.png", "coffee.png", "motorcycle_left.png",
        "rocket.jpg"};
    return names;
}

// Photographs of other Debian packages and skimage's five
// (data/photographs.txt, copied by scripts/fetch-wider-photos.sh), reduced
// to at most this many pixels a side for the checks.
constexpr int kWiderPhotoSide = 512;

// The listed photographs of one set: "tune" (the correction may be adjusted
// on them) or "check" (measured only); empty with the reason in *why when
// the list cannot be read.
std::vector<std::string> listedPhotoNames(const std::string& set, std::string* why = nullptr);

// The photographs of the check set (never tuned on) by name, reduced to
// kWiderPhotoSide and read once; none, with the reason in why, when they
// cannot all be read. With VXM_PHOTO_SET set to another set ("tune"),
// that set's photographs instead.
class CheckPhotos {
public:
    static const CheckPhotos& get();
    std::string why;
    std::map<std::string, Rgb8> photos;

private:
    CheckPhotos();
};

} // namespace vxmtest
