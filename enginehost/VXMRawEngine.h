#pragma once
// Camera RAW development through LibRaw, opened at run time from a path the
// application gives. LibRawEngine opens and closes the library;
// VXMRawEngine develops one file with an opened library. Without a library
// handle every engine reports failure, so RAW files are then read by the
// platform decoder.
//
// LibRaw is reached only through its C functions, looked up by name in the
// handle, and the members of libraw_data_t of the LibRaw version whose
// headers the build uses; a library of another major or minor version is
// refused when it is opened.
//
// Text outputs (camera make and model, lens) are buffers of at least
// kTextBufferSize bytes; the engine writes at most that many bytes,
// terminator included. An engine is used by one thread at a time.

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
    // 0 on success and for a null handle; -1 for a handle initLibRaw did
    // not open (or already closed). Only handles from initLibRaw are used
    // by the engines; any other counts as no library.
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
    // LibRaw's linear exposure for an exposure in EV: 2 to the power ev,
    // held to the 0.25 .. 8 that LibRaw takes (-2 .. +3 EV); 1 for a value
    // that is not a number.
    static float exposureFactor(float ev);
    static constexpr float kMinExposureFactor = 0.25f;
    static constexpr float kMaxExposureFactor = 8.0f;
    bool needsRawConversion(VXMRAWParams* params);
    // Modes 1 and 2 develop the whole image, any other extracts an embedded
    // bitmap thumbnail smaller than size on both sides. The transfer's
    // buffer is a malloc block (reused when large enough) that the caller
    // frees. host is the engine host object; its pipeline then applies
    // params->params to the delivered pixels.
    bool deliverImage(int mode, int size, VXMImageTransfer* transfer, VXMRAWParams* params, void* host);
    const char* filePath() const;

    struct LensInfo;
    struct Library;

private:
    void releaseImages();

    int m_type;
    void* m_processor = nullptr; // libraw_data_t*
    void* m_image = nullptr; // libraw_processed_image_t*
    void* m_thumbnail = nullptr; // libraw_processed_image_t*
    bool m_unpacked = false; // LibRaw unpacks a file once; later developments reuse it
    LensInfo* m_lens = nullptr;
    char* m_path = nullptr;
    VXMRAWParams m_lastSettings;
    void* m_libraryHandle;
    const Library* m_lib = nullptr;
};
