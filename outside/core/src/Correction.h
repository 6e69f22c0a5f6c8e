#pragma once
// VXM_Apply: the plan of a correction (tone tables and colour steps worked
// out on the profile's planning copy) and its application in place.

#include "Engine.h"
#include "PixelFormat.h"
#include "Profile.h"

namespace vxm {

// Applies the record's steps to the image. Returns 0, or non-zero when the
// work could not be done (nothing is changed then). Writes the exposure
// strength it used into param->exposureStrength when exposure ran.
int applyCorrection(const VXMIMAGE& image, const Format& fmt, const Profile& profile, VXMPARAM* param, int threads);

} // namespace vxm
