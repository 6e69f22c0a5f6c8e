#pragma once
// Interface of the correction core library (libVexmoorPro_x64[_AVX].so).
// The engine host opens the library at run time and looks every function
// up by name; it never links it. All functions use C linkage and return 0
// for success unless stated otherwise. Pointers passed in stay the
// caller's; profiles, background profiles and engines are released with
// their own release functions.

#include <cstdint>

extern "C" {

// Pixel formats of VXMIMAGE.
enum VXMPIXELFORMAT : int32_t {
    VXM_FMT_BGR8 = 0,
    VXM_FMT_RGB8 = 1,
    VXM_FMT_RGBA8 = 2,
    VXM_FMT_BGR16 = 3,
    VXM_FMT_BGRA16 = 4,
    VXM_FMT_BGRA8 = 5,
    VXM_FMT_RGB16 = 6,
    VXM_FMT_RGBA16 = 7,
};

// An interleaved image handed to the core. A fourth sample, when the
// format has one, is never changed.
struct VXMIMAGE {
    int32_t width;
    int32_t height;
    int32_t stride; // bytes per row
    int32_t format; // VXMPIXELFORMAT
    uint8_t* pixels;
};
static_assert(sizeof(VXMIMAGE) == 24, "VXMIMAGE size");

// The core's correction parameters; zeroed, then filled by the engine host.
// Switches are 32-bit 0/1. Every automatic step measures the image (from
// the profile) and corrects toward a well-exposed, neutral, usual result;
// its strength scales that correction and 0 leaves the step out.
// doCorrection 0 runs only noise removal and image repair (the host's
// separate noise and repair passes); all switches off leave the pixels.
struct VXMPARAM {
    int32_t doCorrection; // 0
    int32_t tintOn; // 4
    int32_t tintMethod; // 8: 0 aggressive, 1 default, 2 conservative, 3 strongest (trusts any estimate)
    float tintScale; // 12: 0 .. 1.5, share of the measured cast removed (above 1 overshoots)
    int32_t blackEnhance; // 16: 0 .. 100; 12 and more remove the measured black lift, above 12 also deepen the darkest tones
    int32_t tccOn; // 20: vibrancy
    int32_t tcc; // 24: 0 .. 200, vibrancy (low-saturation colours more, skin protected)
    int32_t exposureStrength; // 28: manual strength in (100 = the measured correction, up to 150); the strength used out
    int32_t contrastOn; // 32
    int32_t contrastMode; // 36: 0 high contrast, else high definition
    int32_t contrast; // 40: 0 .. 100, scaled by how flat the image is
    int32_t skinDepthBias; // 44: 0 none, 1..3 preferences, 5 automatic
    float skinDepth; // 48: 0 .. 1, pull of skin brightness toward the preference of skinDepthBias
    int32_t highlightPreservation; // 52: 0 .. 100, softness of the highlight shoulder
    int32_t highlightPreservationOn; // 56
    int32_t reserved60; // 60
    float sharpenScale; // 64: carried; sharpening is VXM_Sharpen's
    int32_t autoExposure; // 68: choose the exposure strength automatically
    int32_t faceAwareExposure; // 72
    int32_t aggressive; // 76: 0 conservative, 1 moderate, 2 aggressive (errors below 0.3, 0.12, 0 stops are left alone)
    int32_t governor; // 80: maximum automatic strength
    int32_t skinToneCorrectionOn; // 84
    float skinToneScale; // 88: 0 .. 1
    int32_t lightDiffusionOn; // 92
    float lightDiffusion; // 96: 0 .. 1
    int32_t dynamicRange; // 100: lift deep shadows of dark-keyed scenes with exposure
    int32_t dcfOn; // 104: colour fidelity
    int32_t dcf; // 108: 0 standard (keep the input's colour ratios), else vivid (also richer foliage and sky)
    float fidelity; // 112: 0 .. 1
    int32_t localContrast; // 116: not read: local contrast is the wide-radius VXM_Sharpen the host runs when it is on
    int32_t reserved120; // 120
    int32_t minStrength; // 124: minimum automatic strength
    int32_t reserved128[2]; // 128
    int32_t skintoneExposure; // 136: exposure shift, 200 = one stop brighter
    int32_t reserved140[4]; // 140
    int32_t selectiveColorOn; // 156
    int32_t selectiveColor[8][7]; // 160: r, a, m, p (hue ramp, degrees), H (-60..60 degrees), S, L (-100..100) per range
    int32_t reserved384[33]; // 384
    int32_t noiseRemovalOn; // 516
    int32_t noisePreset; // 520: 0 default, 1 light, 2 medium, 3 strong, 4 strongest
    int32_t noiseStrength; // 524: offset, -30 .. 30
    int32_t noiseDetail; // 528: offset, -3 .. 9; each step gives back 5% more luma detail
    int32_t reserved532; // 532
    int32_t repairDensity; // 536: image repair: density, 25 = one stop darker
    int32_t repairDeltaR; // 540: red gain in percent (-20 .. 20)
    int32_t repairDeltaG; // 544
    int32_t repairDeltaB; // 548
    float repairGamma; // 552: 1 = unchanged
    int32_t repairContrast; // 556: percent
    int32_t repairSaturation; // 560: percent
    int32_t repairMode; // 564: reserved, 0
    int32_t repairAuto; // 568: restore faded colours from the measurements instead of the values above
    int32_t repairEnable; // 572
};
static_assert(sizeof(VXMPARAM) == 576, "VXMPARAM size");
static_assert(__builtin_offsetof(VXMPARAM, selectiveColor) == 160, "VXMPARAM::selectiveColor");
static_assert(__builtin_offsetof(VXMPARAM, noiseRemovalOn) == 516, "VXMPARAM::noiseRemovalOn");
static_assert(__builtin_offsetof(VXMPARAM, repairDensity) == 536, "VXMPARAM::repairDensity");
static_assert(__builtin_offsetof(VXMPARAM, repairEnable) == 572, "VXMPARAM::repairEnable");

// Feature bits of VXM_Calc.
enum : uint32_t {
    VXM_CALC_BASE = 0x1081, // tone, colour and face analysis; always set
    VXM_CALC_NOISE = 0x2,
    VXM_CALC_EXTREME = 0x20, // extreme aspect ratio
};

// Every profile begins with this header; the rest is the core's own.
struct VXMProfileHeader {
    uint32_t flags; // VXM_PROFILE_* bits
    int32_t status; // with VXM_PROFILE_ERROR: 5 image unusable, 7 out of memory, else other
};

enum : uint32_t {
    VXM_PROFILE_ERROR = 0x1, // the analysis failed; status tells why
    VXM_PROFILE_NO_NOISE_DATA = 0x2, // noise findings are not available
};

// A face of the face-aware exposure analysis, in pixels of an image
// analysisWidth pixels wide: the face box first, then the boxes of the left
// and the right eye, each x, y, width, height.
struct VXM_FAE_FACE_RECT {
    int32_t coords[12];
    int32_t analysisWidth;
    int32_t confidence; // 0..100
    int32_t eyesConfidence; // 0..100
};

// Background-mask request of VXM_FillBGMask (68 bytes).
struct VXM_BGMASK_REQUEST {
    int32_t kind; // 0: 7
    int32_t reserved4[3];
    int32_t paramA; // 16: bgm_iMaskParamA
    int32_t scale; // 20: 100
    uint8_t enable; // 24: 1
    uint8_t reserved25[7];
    uint8_t smooth; // 32: 1
    uint8_t reserved33[3];
    int32_t paramB; // 36: bgm_iMaskParamB
    int32_t passes; // 40: 4
    int32_t reserved44[6];
};
static_assert(sizeof(VXM_BGMASK_REQUEST) == 68, "VXM_BGMASK_REQUEST size");
static_assert(__builtin_offsetof(VXM_BGMASK_REQUEST, paramB) == 36, "VXM_BGMASK_REQUEST::paramB");

typedef void* VXM_ENGINE;
typedef void* VXM_PROFILE; // points at a VXMProfileHeader
typedef void* VXM_BGPROFILE;

// Engine, threads and models.
VXM_ENGINE VXM_CreateEngine();
int VXM_DestroyEngine(VXM_ENGINE engine);
int VXM_SetSingleThreadedEngine(VXM_ENGINE engine, bool singleThreaded);
// Sets an engine option (id, value); unknown ids return non-zero.
// Ids: 1 maximum worker threads (0 = every core), 2 face detection (0 off).
int VXM_SetParam(VXM_ENGINE engine, int id, int value);
// Loads the core's own models of the given kind from a folder; a folder
// without models is not an error. The core ships no models; face cascades
// in <folder>/haarcascades are preferred to Debian's opencv-data ones.
int VXM_LoadAIEngine(VXM_ENGINE engine, int kind, const char* folder);

// Analysis. Returns a profile (check its header) or null for bad input.
// The image is analysed on a copy at most about 1000 pixels on its long side.
VXM_PROFILE VXM_Calc(const VXMIMAGE* image, int reserved1, VXM_ENGINE engine, uint32_t features, int iso,
    const char* cameraModel, int reserved2, int reserved3, int extra, VXM_ENGINE engine2);
int VXM_ReleaseProfile(VXM_PROFILE profile);
// mode 0: noise at the default preset; mode 3 or 4: noise for the strongest preset
// (a lower level counts). Returns 1 or 0; 0 without noise findings.
int VXM_IsNoiseDetected(VXM_PROFILE profile, int mode);
// mode: tint method 0..3. Returns 1 when the cast is beyond what the method tolerates.
int VXM_AbnormalTintDetected(VXM_PROFILE profile, int mode);
int VXM_FAEFaceCount(VXM_PROFILE profile);
// The face after previous (null for the first), or null after the last.
const VXM_FAE_FACE_RECT* VXM_EnumFAEFaceRect(VXM_PROFILE profile, const VXM_FAE_FACE_RECT* previous);
// Returns the number of clip-art descriptors (90) and fills the scalars;
// fills the 90 descriptors too when the buffer is not null. Any scalar
// pointer may be null.
int VXM_GetCartoonDetectionDescriptors(VXM_PROFILE profile, float* descriptors, float* threshold, float* value,
    int* monolith, int* version);

// Correction in place from the profile and the parameters; the chosen
// exposure strength is written back into param->exposureStrength. The last
// three arguments are passed as 0, 100 and 0.
int VXM_Apply(VXMIMAGE* image, VXM_ENGINE engine, VXM_PROFILE profile, VXMPARAM* param, int reserved1, int scale,
    int reserved2);

// Good-quality resampling of src into dst (same format; dst owns its pixels).
int VXM_Resize(const VXMIMAGE* src, VXMIMAGE* dst);
// Makes dst a view into src's pixels (no copy) of the largest centred area
// with the aspect *width : *height; width and height stay as requested.
int VXM_CropToFill(const VXMIMAGE* src, VXMIMAGE* dst, int* width, int* height);
// Proposes a sharpening amount 0..150 from the image's own sharpness;
// edgeDensity and blur (0..1) describe what it measured.
int VXM_CalcAutoSharpness(const VXMIMAGE* image, int reserved1, float* proposed, float* edgeDensity, float* blur,
    int reserved2);
// Unsharp mask in place: amount in percent, threshold in 8-bit levels,
// radius in pixels (25 to 50 serves local contrast).
int VXM_Sharpen(VXMIMAGE* image, int amount, int threshold, float radius);

// Background balancing.
VXM_BGPROFILE VXM_CreateBGProfile();
int VXM_ReleaseBGProfile(VXM_BGPROFILE profile);
// Measures the background colour of the image into the profile.
int VXM_BGSyncCalc(const VXMIMAGE* image, VXM_ENGINE engine, VXM_BGPROFILE profile, int mode);
int VXM_RGBFromBGProfile(VXM_BGPROFILE profile, double* r, double* g, double* b);
// Fills mask (width x height bytes, 255 = background) for the image: pixels
// within request->paramA levels of the border colour that touch the border,
// closed and opened request->passes times and feathered by request->paramB
// percent when request->smooth is set. The profile may be null.
int VXM_FillBGMask(const VXMIMAGE* image, VXM_ENGINE engine, VXM_PROFILE profile, uint8_t* mask,
    const VXM_BGMASK_REQUEST* request);
// Moves the background (through mask, as from VXM_FillBGMask at the image's
// size; null: by closeness to the measured colour within tolerance x 6
// levels) from the measured colour (r, g, b, 8-bit levels) toward the target:
// background and foreground are the shares (percent) of the move for mask
// 255 and 0; exposure adds 100 = one stop to the background.
int VXM_BGSyncApply(VXMIMAGE* image, const uint8_t* mask, VXM_ENGINE engine, int reserved, int exposure,
    int tolerance, int background, int foreground, int targetR, int targetG, int targetB, double r, double g,
    double b);

// For a skin-tone type (0 .. 11, palest first), the 32-hex-digit identifier
// of a built-in look and two strengths; null for an unknown type. The
// identifiers are the MD5 of the look folder's "skintone/typeNN.cube".
const char* VXM_GetAutoSkintoneParameters(int type, int* lutStrength, int* exposureStrength);

} // extern "C"

// Function pointer types, as the engine host keeps them.
typedef int (*PFN_VXM_FAEFaceCount)(VXM_PROFILE);
typedef const VXM_FAE_FACE_RECT* (*PFN_VXM_EnumFAEFaceRect)(VXM_PROFILE, const VXM_FAE_FACE_RECT*);
typedef int (*PFN_VXM_AbnormalTintDetected)(VXM_PROFILE, int);
typedef int (*PFN_VXM_IsNoiseDetected)(VXM_PROFILE, int);
typedef int (*PFN_VXM_SetParam)(VXM_ENGINE, int, int);
typedef int (*PFN_VXM_Apply)(VXMIMAGE*, VXM_ENGINE, VXM_PROFILE, VXMPARAM*, int, int, int);
typedef VXM_PROFILE (*PFN_VXM_Calc)(const VXMIMAGE*, int, VXM_ENGINE, uint32_t, int, const char*, int, int, int,
    VXM_ENGINE);
typedef VXM_ENGINE (*PFN_VXM_CreateEngine)();
typedef int (*PFN_VXM_DestroyEngine)(VXM_ENGINE);
typedef int (*PFN_VXM_ReleaseProfile)(VXM_PROFILE);
typedef int (*PFN_VXM_SetSingleThreadedEngine)(VXM_ENGINE, bool);
typedef int (*PFN_VXM_BGSyncCalc)(const VXMIMAGE*, VXM_ENGINE, VXM_BGPROFILE, int);
typedef int (*PFN_VXM_BGSyncApply)(VXMIMAGE*, const uint8_t*, VXM_ENGINE, int, int, int, int, int, int, int, int,
    double, double, double);
typedef int (*PFN_VXM_GetCartoonDetectionDescriptors)(VXM_PROFILE, float*, float*, float*, int*, int*);
typedef VXM_BGPROFILE (*PFN_VXM_CreateBGProfile)();
typedef int (*PFN_VXM_ReleaseBGProfile)(VXM_BGPROFILE);
typedef int (*PFN_VXM_RGBFromBGProfile)(VXM_BGPROFILE, double*, double*, double*);
typedef int (*PFN_VXM_FillBGMask)(const VXMIMAGE*, VXM_ENGINE, VXM_PROFILE, uint8_t*, const VXM_BGMASK_REQUEST*);
typedef int (*PFN_VXM_LoadAIEngine)(VXM_ENGINE, int, const char*);
typedef int (*PFN_VXM_Resize)(const VXMIMAGE*, VXMIMAGE*);
typedef int (*PFN_VXM_CalcAutoSharpness)(const VXMIMAGE*, int, float*, float*, float*, int);
typedef int (*PFN_VXM_Sharpen)(VXMIMAGE*, int, int, float);
typedef int (*PFN_VXM_CropToFill)(const VXMIMAGE*, VXMIMAGE*, int*, int*);
typedef const char* (*PFN_VXM_GetAutoSkintoneParameters)(int, int*, int*);
