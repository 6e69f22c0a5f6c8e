#pragma once
// The colour photographs of skimage/data that the quality checks use.

#include <string>
#include <vector>

namespace vxmtest {

inline const std::vector<std::string>& qualityPhotoNames()
{
    static const std::vector<std::string> names = {"astronaut.png", "chelsea.png", "coffee.png", "motorcycle_left.png",
        "rocket.jpg"};
    return names;
}

} // namespace vxmtest
