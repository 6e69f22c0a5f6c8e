#pragma once
// The engine's automatic retouching settings: one fixed configuration for
// every face, handed out as the caller's settings record.

#include "SfbCore.h"

struct SfbEngine;

// The automatic configuration (every sub-record present).
SfbCoreConfig SfbAutoCoreConfig();
// The caller's settings from a configuration: the inverse of
// SfbCoreConfigFromSettings (variants are not carried).
_SFB_ENGINE_CFG SfbSettingsFromCoreConfig(const SfbCoreConfig& c);

// Fills count configurations with the automatic one; -4 for a null core,
// faces or count 0, and the last face's check: -4 when its box leaves the
// image, else 0.
SfbResult SfbCoreGetAutoSettings(SfbCore* core, const GT_IMAGE* image, const SfbCoreFace* faces, int count,
    SfbCoreConfig* configs);
// The analysed feature mask of a face; without analysis records the
// configured features and -4.
SfbResult SfbCoreGetFaceFeatureMask(SfbCore* core, int32_t id, uint32_t* mask);

// The engine's operation: settings written only when every face passes.
SfbResult SfbGetAutoSettings(
    SfbEngine* engine, const GT_IMAGE* image, SFB_FACE* faces, int count, _SFB_ENGINE_CFG* settings);
