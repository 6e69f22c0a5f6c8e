#pragma once
// Camera RAW development through LibRaw, opened at run time from a path the
// application gives. LibRawEngine opens and closes the library;
// VXMRawEngine develops one file with an opened library. Without a library
// handle every engine reports failure, so RAW files are then read by the
// platform decoder.
//
// Text outputs (camera make and model, lens) are buffers of at least
// kTextBufferSize bytes; the engine writes at most that many bytes,
// terminator included.

#include "VXMRecords.h"

enum VXMRAWENGINE_TYPE {
    VXMRAWENGINE_LIBRAW = 2,
};

class LibRawEngine {
public:
    explicit LibRawEngine(const char* path);
    ~LibRawEngine();

    LibRawEngine(const LibRawEngine&) = delete;
    LibRawEngine& operator=(const LibRawEngine&) = delete;

    void* handle() const { return m_handle; }
    // The library's handle, or null.
    static void* initLibRaw(const char* path);
    // 0 on success and for a null handle.
    static int terminateLibRaw(void* handle);

private:
    void* m_handle;
};

class VXMRawEngine {
public:
    static constexpr int kTextBufferSize = 1000;

    VXMRawEngine(int type, void* libraryHandle);
    ~VXMRawEngine();

    VXMRawEngine(const VXMRawEngine&) = delete;
    VXMRawEngine& operator=(const VXMRawEngine&) = delete;

    bool initWithFile(const char* path);
    int imageFinalW();
    int imageFinalH();
    int imageW();
    int imageH();
    bool getCameraModelString(char* buffer);
    bool getRawProperties(char* camera, char* lens);
    bool getExif(int* iso, bool* flashNotFired, int* orientation);
    static void setToDefault(VXMRAWParams* params);
    bool needsRawConversion(VXMRAWParams* params);
    // Modes 1 and 2 develop the whole image, any other extracts a thumbnail
    // of at most size pixels; host is the engine host object.
    bool deliverImage(int mode, int size, VXMImageTransfer* transfer, VXMRAWParams* params, void* host);
    const char* filePath() const;

private:
    int m_type;
    void* m_libraryHandle;
};
