#pragma once
// The beautification pipeline over the prepared core.

#include "SfbCore.h"

SfbResult SfbProcessPipeline(SfbCore* core, const SfbCoreFace* faces, int count);
