#pragma once
// The embedded preview that libraw_open_file found, checked before
// libraw_unpack_thumb reads it: LibRaw 0.20 sizes some of its preview
// buffers from one tag and reads as much as another tag says.

#include <libraw/libraw.h>

// LibRaw's preview readers in an opened library, by address; an entry is
// null when the library does not export it.
struct LibRawPreviewReaders {
    const void* jpeg = nullptr;
    const void* layer = nullptr;
    const void* rollei = nullptr;
    const void* ppm = nullptr;
    const void* ppm16 = nullptr;
    const void* kodakThumb = nullptr;
    const void* kodakYcbcr = nullptr;
    const void* kodakRgb = nullptr;
};

LibRawPreviewReaders lookUpPreviewReaders(void* library);

// True when libraw_unpack_thumb would read the preview of this opened file
// only into buffers large enough for it, from bytes inside the file, and
// libraw_dcraw_make_mem_thumb copy no more than it read. False for every
// other preview, and for one read in a way this check does not know.
bool previewReadIsBounded(const libraw_data_t* data, const LibRawPreviewReaders& readers);
