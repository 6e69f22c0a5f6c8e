#pragma once
// Records exchanged between the face engine and the face detector and
// landmark kit (libLibFace.so), and the kit's table of entry points. Byte
// offsets are fixed; integers little-endian, pointers 8 bytes.

#include <cstddef>
#include <cstdint>

struct SfbAllocator;

// The engine's allocator as the kit sees it (the layout of SfbAllocator).
struct LfAllocatorOps {
    void (*Release)(SfbAllocator* self);
    void* (*Alloc)(SfbAllocator* self, uint32_t size);
    void (*Free)(SfbAllocator* self, void* block);
};
struct LfAllocatorView {
    const LfAllocatorOps* ops;
};

// Kit format numbers.
enum : int32_t {
    LF_FORMAT_NONE = 0,
    LF_FORMAT_GREY8 = 1,
    LF_FORMAT_YUYV = 2,
    LF_FORMAT_UYVY = 4,
    LF_FORMAT_RGBX32 = 5,
    LF_FORMAT_RGB24 = 6,
    LF_FORMAT_YUV422_P3 = 8,
    LF_FORMAT_YUV420_P3 = 9,
    LF_FORMAT_YUV420_P2 = 15,
    LF_FORMAT_YVU420_P2 = 17,
};

// End mark of the roll-angle list.
constexpr int16_t kLfAngleListEnd = 8191;

struct LfDetectorParams {
    int32_t size; // 80
    uint32_t options; // 0x0A22
    uint64_t reserved0;
    int32_t value16; // 100
    int32_t value20; // 100
    uint64_t reserved1;
    const int16_t* rollAngles; // degrees, ended by kLfAngleListEnd
    uint8_t reserved2[40];
};

struct LfPlaneRef {
    int32_t stride;
    int32_t reserved;
    const uint8_t* plane;
};

struct LfDetectRequest {
    int32_t size; // 96
    int32_t width;
    int32_t height;
    int32_t stride; // plane 0
    int32_t format; // kit format number
    int32_t reserved20;
    // One-plane formats: plane 0; else a list of three plane pointers.
    const void* pixels;
    int32_t rotation; // degrees
    uint8_t reserved36[12];
    LfPlaneRef planes[3];
};

// The members of a detected face that the engine reads; the kit's record is
// at least this large.
struct LfFace {
    int32_t x, y, width, height;
    int32_t roll; // 16
    int32_t reserved20[4];
    int32_t value36; // 36
    int32_t reserved40[3];
    int32_t eye1[4]; // 52: x, y, width, height
    int32_t eye2[4]; // 68
    int32_t mouth[4]; // 84: width and height 0 when not found
    int32_t reserved100[2];
    int32_t value108; // 108
    int32_t reserved112;
};

struct LfDetailsRequest {
    int32_t size; // 56
    int32_t reserved4;
    const LfDetectRequest* request;
    uint64_t reserved16;
    const LfFace* face;
    int32_t roll;
    uint8_t reserved36[20];
};

struct LfLocatorParams {
    int32_t size; // 12
    int32_t reserved4;
    int32_t reserved8;
};

// A face handed to the landmark locator, in the grey copy's pixels.
struct LfLocatorFace {
    int32_t size; // 60
    int32_t x, y, width, height;
    int32_t reserved20;
    int32_t eye1X, eye1Y, eye2X, eye2Y;
    int32_t id;
    int32_t mouthX, mouthY;
    int32_t detectorValue1;
    int32_t reserved56;
};

// Landmark answers beside 0.
enum : int32_t {
    LF_LANDMARKS_TOO_SMALL = 101, // face under 24 pixels in the copy
    LF_LANDMARKS_OUTSIDE = 102, // face mostly outside the copy
    LF_LANDMARKS_NO_FACE = -102, // index never added
    LF_LANDMARK_MODEL_UNUSABLE = -103, // the landmark model is missing or unreadable (from LocatorRun)
};

struct LfDetector;
struct LfLocator;
struct GT_IMAGE;

// The kit's entry points, as the engine calls them.
struct LfKit {
    int32_t (*DetectorCreate)(SfbAllocator* allocator, const LfDetectorParams* params, LfDetector** out);
    int32_t (*Detect)(LfDetector* detector, const LfDetectRequest* request, void* reserved1, void* reserved2);
    const LfFace* (*NextFace)(LfDetector* detector, const LfFace* previous);
    int32_t (*FaceDetails)(LfDetector* detector, const LfDetailsRequest* request, int32_t* value);
    void (*DetectorRelease)(LfDetector* detector);
    int32_t (*LocatorCreate)(SfbAllocator* allocator, const LfLocatorParams* params, LfLocator** out);
    int32_t (*LocatorAddFace)(LfLocator* locator, const LfLocatorFace* face);
    int32_t (*LocatorRun)(LfLocator* locator, const GT_IMAGE* grey);
    // Points of the face added at index: (x, y) pairs owned by the locator;
    // 62, or 68 when the fit also gives the inner lip (points 62-67: upper
    // lip at the mouth's left, middle and right, then the lower lip).
    int32_t (*LocatorGetLandmarks)(LfLocator* locator, int32_t index, const int32_t** points, int32_t* count);
    void (*LocatorRelease)(LfLocator* locator);
};

// Name of the exported function that hands out the kit's table.
#define LF_KIT_ENTRY "LibFaceGetKit"
using LfGetKitFn = const LfKit* (*)();

static_assert(sizeof(LfDetectorParams) == 80, "detector parameters");
static_assert(offsetof(LfDetectorParams, value16) == 16, "detector parameters 16");
static_assert(offsetof(LfDetectorParams, rollAngles) == 32, "detector parameters 32");
static_assert(sizeof(LfDetectRequest) == 96, "detection request");
static_assert(offsetof(LfDetectRequest, pixels) == 24, "detection request 24");
static_assert(offsetof(LfDetectRequest, rotation) == 32, "detection request 32");
static_assert(offsetof(LfDetectRequest, planes) == 48, "detection request 48");
static_assert(offsetof(LfDetectRequest, planes[1].plane) == 72, "detection request 72");
static_assert(offsetof(LfDetectRequest, planes[2].plane) == 88, "detection request 88");
static_assert(offsetof(LfFace, roll) == 16, "face roll");
static_assert(offsetof(LfFace, value36) == 36, "face value 36");
static_assert(offsetof(LfFace, eye1) == 52, "face eye 1");
static_assert(offsetof(LfFace, eye2) == 68, "face eye 2");
static_assert(offsetof(LfFace, mouth) == 84, "face mouth");
static_assert(offsetof(LfFace, value108) == 108, "face value 108");
static_assert(sizeof(LfDetailsRequest) == 56, "details request");
static_assert(offsetof(LfDetailsRequest, request) == 8, "details request 8");
static_assert(offsetof(LfDetailsRequest, face) == 24, "details request 24");
static_assert(offsetof(LfDetailsRequest, roll) == 32, "details request 32");
static_assert(sizeof(LfLocatorParams) == 12, "locator parameters");
static_assert(sizeof(LfLocatorFace) == 60, "locator face");
static_assert(offsetof(LfLocatorFace, eye1X) == 24, "locator face eyes");
static_assert(offsetof(LfLocatorFace, id) == 40, "locator face id");
static_assert(offsetof(LfLocatorFace, detectorValue1) == 52, "locator face value");
