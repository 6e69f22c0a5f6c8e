#pragma once
// Interface of the red-eye library (libPupilo.so). The engine host opens it
// at run time and looks the four functions up by name. Every function uses
// C linkage and returns 0 for success.
//
// Detected regions are kept relative to the reference size given at
// detection, so a list found on a preview can correct a larger image.

#include <cstdint>

extern "C" {

// Pixel formats of _RE_IMAGE.
enum : int32_t {
    RE_FMT_BGR8 = 2,
    RE_FMT_RGB8 = 5,
    RE_FMT_BGRA8 = 8,
    RE_FMT_BGR16 = 15,
    RE_FMT_RGB16 = 7,
    RE_FMT_RGBA16 = 23, // also used for BGRA16 after the caller swapped red and blue
    RE_FMT_RGBA8 = 24,
};

// Zero the record, then fill it. A fourth sample is never changed.
struct _RE_IMAGE {
    int32_t size; // sizeof(_RE_IMAGE) = 96
    int32_t width;
    int32_t height;
    int32_t format;
    int32_t stride;
    uint8_t* pixels; // at byte 24
    uint8_t reserved[64];
};
static_assert(sizeof(_RE_IMAGE) == 96, "_RE_IMAGE size");
static_assert(__builtin_offsetof(_RE_IMAGE, pixels) == 24, "_RE_IMAGE::pixels");

// Optional detection inputs.
struct _RE_EXTRA_INFO {
    int32_t size; // sizeof(_RE_EXTRA_INFO)
    uint32_t flags; // RE_FLAG_* bits
    const _RE_IMAGE* extraImage; // another view of the scene (may be null), used to find eyes
    int32_t referenceWidth; // size the detected regions refer to; 0 = the searched image
    int32_t referenceHeight;
};

enum : uint32_t {
    RE_FLAG_FACES = 0x1000000, // look for pupils inside detected eyes
    RE_FLAG_DISCS = 0x2000000, // look for compact saturated red discs
    RE_FLAG_STRICT = 0x4000000, // reject weak candidates
};

// A region of interest in pixels of the image it is given with.
struct _RE_ROI {
    int32_t x;
    int32_t y;
    int32_t width;
    int32_t height;
};

// One red pupil, in units of the reference size of its list.
struct RE_REGION {
    float centerX;
    float centerY;
    float radius;
    float strength; // 0..1, how red it was
    float glintX; // catchlight centre, or -1 when none
    float glintY;
    float glintRadius;
};

// A circular list of regions. The list head carries no region; an empty
// list's head points at itself both ways (RE_LIST_INIT).
struct tagRE_LIST {
    tagRE_LIST* next;
    tagRE_LIST* prev;
    RE_REGION region;
    int32_t referenceWidth; // head only: the size the regions refer to
    int32_t referenceHeight;
};

inline void RE_LIST_INIT(tagRE_LIST* list)
{
    list->next = list->prev = list;
    list->referenceWidth = list->referenceHeight = 0;
}

// Progress: return non-zero to stop.
typedef unsigned (*RE_PROGRESS)(void* context, unsigned done, unsigned total);

// Finds red pupils in image (inside roi when given) and appends them to list.
// Returns 0 when at least one was found, 1 when none, another value on bad input.
// Disc search runs only when no face was found. A stop asked through
// progress returns what was found so far.
unsigned ReDetectAutoEx(const _RE_IMAGE* image, _RE_EXTRA_INFO* extra, const _RE_ROI* roi, RE_PROGRESS progress,
    void* context, unsigned reserved, tagRE_LIST* list);
// One search of ReDetectAutoEx written into count lists (1 to 16), list i
// in units of the reference size referenceSizes[2i] x referenceSizes[2i+1]
// (extra's reference size is not used); the same as one ReDetectAutoEx per
// list. extra is required.
unsigned ReDetectAutoExInto(const _RE_IMAGE* image, _RE_EXTRA_INFO* extra, const _RE_ROI* roi, RE_PROGRESS progress,
    void* context, unsigned reserved, tagRE_LIST** lists, const int32_t* referenceSizes, int count);
// Detects and corrects in one call. flags as RE_FLAG_*; 0 selects both searches.
// Returns 0 also when nothing was found; 2 for bad input.
unsigned ReCorrectAuto(_RE_IMAGE* image, const _RE_ROI* roi, RE_PROGRESS progress, void* context, unsigned flags,
    unsigned reserved);
// Corrects the regions of list, scaled from its reference size to the image.
// Bad input returns 2; a stop asked through progress returns 0 with the
// regions done so far corrected.
unsigned ReCorrectRegions(_RE_IMAGE* image, tagRE_LIST* list, RE_PROGRESS progress, void* context, unsigned reserved);
// Frees every region of list and leaves it empty.
unsigned ReListEmpty(tagRE_LIST* list);

} // extern "C"

typedef unsigned (*PFN_ReDetectAutoEx)(const _RE_IMAGE*, _RE_EXTRA_INFO*, const _RE_ROI*, RE_PROGRESS, void*, unsigned,
    tagRE_LIST*);
typedef unsigned (*PFN_ReDetectAutoExInto)(const _RE_IMAGE*, _RE_EXTRA_INFO*, const _RE_ROI*, RE_PROGRESS, void*,
    unsigned, tagRE_LIST**, const int32_t*, int);
typedef unsigned (*PFN_ReCorrectAuto)(_RE_IMAGE*, const _RE_ROI*, RE_PROGRESS, void*, unsigned, unsigned);
typedef unsigned (*PFN_ReCorrectRegions)(_RE_IMAGE*, tagRE_LIST*, RE_PROGRESS, void*, unsigned);
typedef unsigned (*PFN_ReListEmpty)(tagRE_LIST*);
