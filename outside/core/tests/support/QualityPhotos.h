#pragma once
// The photographs that the quality checks use.

#include <string>
#include <vector>

namespace vxmtest {

inline const std::vector<std::string>& qualityPhotoNames()
{
    static const std::vector<std::string> names = {"astronaut.png", "chelsea.png", "coffee.png", "motorcycle_left.png",
        "rocket.jpg"};
    return names;
}

// Photographs of other Debian packages (scripts/fetch-wider-photos.sh),
// reduced to at most this many pixels a side for the checks.
constexpr int kWiderPhotoSide = 512;

// Those the correction was tuned on...
inline const std::vector<std::string>& widerTunedPhotoNames()
{
    static const std::vector<std::string> names = {"Aqua.jpg", "Blinds.jpg", "FreshFlower.jpg", "Garden.jpg",
        "GreenMeadow.jpg", "LadyBird.jpg", "Wood.jpg"};
    return names;
}

// ...and those it is only checked on.
inline const std::vector<std::string>& unseenPhotoNames()
{
    static const std::vector<std::string> names = {"Dune.jpg", "RainDrops.jpg", "Storm.jpg", "TwoWings.jpg",
        "YellowFlower.jpg", "grace_hopper.jpg"};
    return names;
}

} // namespace vxmtest
