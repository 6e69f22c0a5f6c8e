#pragma once
// The pipeline's eye enhancement: both eyes of every usable region.

#include "SfbCore.h"

// 97 without regions or when no region qualified; the first result other
// than 0 and 97 ends the pass; else the result of the last eye.
SfbResult SfbEyeEnhancementPass(SfbCore* core);
