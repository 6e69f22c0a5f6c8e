#pragma once
// State of the test doubles of the correction core and the red-eye library.
// Tests reach it through FakeCore_State and FakePupilo_State in the very
// library instance the engine host opened.

#include <cstdint>

struct FakeCoreState {
    // Set by tests.
    uint32_t calcFlags; // profile header flags VXM_Calc returns
    int32_t calcStatus;
    int calcDelayMs; // VXM_Calc sleeps this long
    int noise0;
    int noise4;
    int tint;
    int faceCount; // face rectangles in a profile, analysis width 1000
    int cartoon; // 1: 90 descriptors
    // Recorded.
    int calcCalls;
    uint32_t lastFeatures;
    int lastIso;
    char lastCameraModel[256];
    int lastWidth;
    int lastHeight;
    int lastFormat;
    int lastExtra;
    int liveProfiles;
    int liveEngines;
    int applyCalls;
    int resizeCalls;
    int singleThreaded;
    int lastSharpenAmount;
    // Pipeline steps.
    int applyAddRed; // VXM_Apply's main correction adds this to the red of 8-bit RGB(A) pixels
    int applyExposure; // the exposure strength VXM_Apply reports back
    int applyLog[8][3]; // per VXM_Apply call: doCorrection, noiseRemovalOn, repairEnable
    int sharpenCalls;
    int sharpenAmounts[4];
    float sharpenRadii[4];
    int sharpenThresholds[4];
    int fillBGMaskCalls;
    int fillBGMaskValue; // written into every mask VXM_FillBGMask fills
    int lastFillBGMaskFormat;
    int bgSyncCalcCalls;
    int bgSyncApplyCalls;
    int lastBGMaskFirst; // first mask value VXM_BGSyncApply saw, -1 without a mask
    int lastBGTarget[3];
    int lastBGShares[4]; // exposure, tolerance, background, foreground
};

struct FakePupiloState {
    unsigned detectResult; // answer of ReDetectAutoEx (1: nothing found)
    int detectCalls;
    uint32_t lastFlags;
    int lastReferenceWidth;
    int lastReferenceHeight;
    int lastImageWidth;
    int lastExtraImageWidth;
    int listEmptyCalls;
    int correctCalls;
    int detectDelayMs; // ReDetectAutoEx sleeps this long
    int detectRegions; // ReDetectAutoEx puts one region in its list
    int detectCallsAtFirstCorrect; // searches made when ReCorrectRegions was first called
};

extern "C" {
typedef FakeCoreState* (*PFN_FakeCore_State)();
typedef FakePupiloState* (*PFN_FakePupilo_State)();
}
