#pragma once
// Made-up scenes whose colour is their own, not a cast: a sunset, a green
// forest and a blue sky over a meadow. Automatic correction should leave
// their colour nearly alone. Deterministic, with texture and light noise.

#include <string>
#include <vector>

#include "PhotoIO.h"

namespace vxmtest {

struct ColouredScene {
    const char* name;
    Rgb8 (*make)(int width, int height);
};

Rgb8 sunsetScene(int width, int height);
Rgb8 forestScene(int width, int height);
Rgb8 blueSkyScene(int width, int height);

const std::vector<ColouredScene>& colouredScenes();

} // namespace vxmtest
