#pragma once
// Reading image files into bitmaps and moving pixels between bitmaps and
// the engine's image descriptors. Stateless; every method may be called
// from any thread that owns the objects it is given.
//
// Results: a null Bitmap or DecodedImage, or false, reports a failure, with
// a log line where a file could not be read. Bitmaps made here are 8 or 16
// bits per sample with 4 samples (alpha last, premultiplied) unless stated.
// EXIF orientation is 1..8 as the standard defines it; a negative value -n
// stands for the inverse of n (an upright image drawn back into the stored
// orientation n).

#include <memory>
#include <string>
#include <vector>

#include <QImage>
#include <QSize>

#include "AtomicFile.h"
#include "Bitmap.h"
#include "IVXMAIEngine.h"
#include "ImageFileDecoder.h"
#include "VXMRecords.h"
#include "VexmoorCore.h"

class HostCropSettings;
class ParametersPCStack;
class PrecalcParams;
class SaveSettings;
class VXMPlatformImpl;

// Receives the progress of file processing in percent.
class ProcessingProgress {
public:
    virtual ~ProcessingProgress() = default;
    virtual void setDoubleValue(double percent) = 0;
};

class BitmapUtils {
public:
    // True unless the extension, in lower case, is jpg, jpeg, tif, tiff,
    // bmp, png or gif; a path without extension counts as RAW.
    static bool isRaw(const std::string& path);

    // Image 0 of the file. JPEG pixels come from libjpeg-turbo with their
    // embedded profile; grayscale and CMYK JPEG files are refused with a log
    // line. Null when the file cannot be decoded.
    static DecodedImage CreateCGImageFromPath(const std::string& path);

    // An 8-bit RGBA copy of the image in sRGB (premultiplied alpha), tagged
    // sRGB. The image's pixels may be reused; it is left empty.
    static Bitmap sRGBA8FromCGImageRef(DecodedImage&& image);

    // Decodes the file into 8-bit sRGB RGBA and reports its EXIF facts. The
    // ISO is written only when the file has one. The camera model is
    // replaced (empty when the file names no camera). Non-RGB images are
    // refused with "invalid or non-RGB source image, unsupported".
    static Bitmap sRGBA8imageFromFileName(const std::string& path, int* iso, int* orientation,
        bool* flashNotFired, std::string* cameraModel);

    // A JPEG file's bytes with what decoding them gave besides the pixels:
    // enough to know a file as the same one later and to use its decode.
    struct JpegSource {
        std::vector<uint8_t> bytes;
        std::vector<uint8_t> iccProfile;
        ColorManagement::AlphaMode alpha = ColorManagement::Opaque;
    };
    // The same, and for a JPEG file also its bytes as decoded, read once;
    // source is left empty for other files.
    static Bitmap sRGBA8imageFromFileName(const std::string& path, int* iso, int* orientation,
        bool* flashNotFired, std::string* cameraModel, JpegSource* source);

    // The decode of a JPEG file, converted to 8-bit sRGB as
    // sRGBA8imageFromFileName gives it and in a buffer of its own, with the
    // file's profile and alpha: processImageFromPath starts from it instead
    // of decoding the file again.
    struct DecodedJpeg {
        Bitmap pixels;
        std::vector<uint8_t> iccProfile;
        ColorManagement::AlphaMode alpha = ColorManagement::Opaque;
    };

    // Orientation (default 1) and ISO (-1 when absent) of the file; false,
    // with the outputs untouched, when the file cannot be opened.
    static bool getExifOrientation(int* orientation, int* iso, const std::string& path);

    // A new bitmap showing b as EXIF orientation o prescribes, scaled so
    // that neither side exceeds maxDim (never enlarged), with bps bits per
    // sample, 4 samples and the given colour space.
    static Bitmap scaledImageRep(const Bitmap& b, int orientation, int maxDim, int bps, Bitmap::ColorSpace space);

    // Replaces b by its upright form (or, with invert, by the stored form);
    // orientation 1 leaves it as it is.
    static void bitmapExifCompensated(Bitmap* b, int orientation, bool invert);

    // Drawing surfaces over caller memory: with alpha (premultiplied, last)
    // of the given bytes per row, or without alpha (8 bits per channel
    // only). Null, with "Memory not allocated!" or "Context not created!" on
    // standard error, when they cannot be made.
    static std::unique_ptr<QImage> CreateARGBBitmapContext(QSize size, bool hasColorSpace, uint8_t* data,
        int bitsPerChannel, int bytesPerRow);
    static std::unique_ptr<QImage> CreateRGBBitmapContext(QSize size, bool hasColorSpace, uint8_t* data,
        int bitsPerChannel);

    // A resized copy of t, newWidth wide, with its own malloc'd pixels and
    // t's sample layout; null on failure. Free it with deleteTransfer.
    static VXMImageTransfer* allocScaledTransfer(const VXMImageTransfer* t, int newWidth);
    static void deleteTransfer(VXMImageTransfer* t);

    static void fillVXMIMAGE(VXMIMAGE* image, const Bitmap& b);

    // A bitmap over a descriptor's pixels (not copied).
    static Bitmap bitmapForTransfer(const VXMImageTransfer& t, Bitmap::ColorSpace space);

    // --- Correction and output drawing (BitmapUtilsOutput.cpp). Bitmaps
    // are 4 samples, alpha last.

    // Analyses a copy of at most 1200 pixels a side (or reuses precalc for
    // 8-bit bitmaps) and, when the analysis succeeds, corrects b in place
    // with the whole stack. Returns the analysis' result (0, -1, -9, -10);
    // -1 without a stack.
    static int processFullScaleImage(Bitmap* b, ParametersPCStack* stack, int iso, const std::string& cameraModel,
        bool flashNotFired, PrecalcParams* precalc, VXMPlatformImpl* platform, IVXMAIEngine* aiEngineDynamic);
    // A new bitmap with the crop cut out, turned by its quarter turns,
    // mirrored, scaled to the save settings' size and converted from sRGB
    // into the output profile (empty: sRGB). b has premultiplied alpha; the
    // result has straight alpha. Bits per sample from the save settings'
    // depth (0 eight, 1 sixteen, other: b's; 8 without settings). Null on
    // failure. The crop's remaining angle beyond quarter turns is not applied.
    static Bitmap createCropRotatedBitmapImageRep(const Bitmap& b, HostCropSettings* crop, const SaveSettings* save,
        const std::vector<uint8_t>& outputProfile);
    // The same in sRGB without save settings; the whole image when crop is null.
    static Bitmap createCropRotatedBitmapImageRepWithCurrentSettings(const Bitmap& b, HostCropSettings* crop);
    // Stamps an 8-bit RGBA watermark (alpha flag set) into the bottom-right
    // corner, a third of the width or height; nothing without alpha or when
    // it does not fit.
    static void applyWatermark(const VXMImageTransfer* watermark, Bitmap* b);
    // Resize modes 6 (fill, cropped) and 7 (fit) through the core, then
    // sharpening; b becomes null when the resize fails.
    static void applyVXMResizeAndSharp(Bitmap* b, const SaveSettings& settings, VXMPlatformImpl* platform);
    static Bitmap createVXMResizedBitmap(const Bitmap& b, int width, int height, bool fill, VXMPlatformImpl* platform);
    static bool applyVXMSharpen(const Bitmap& b, int sharpen, bool autoSharp, VXMPlatformImpl* platform);

    // --- One file corrected into another (BitmapUtilsProcessing.cpp).

    // Decodes path (RAW files through LibRaw when rawLibHandle is given),
    // corrects it with stack and writes toPath as TIFF, JPEG, PNG or BMP by
    // its extension, with the source's metadata and the output profile.
    // The output is written to a temporary file beside toPath and renamed
    // into place, so an existing file is replaced only by a complete one.
    // Returns 0 (also for an extension of none of the four types, where
    // nothing is written), -1 on failure, or the analysis' refusal -9/-10
    // (nothing written). precalc may be null; progress may be null.
    // decoded, when given, is the decode of the JPEG file at path as it is
    // now; its pixels are taken over (and corrected). writeFailure, when
    // given, receives why toPath was not written when writing it failed,
    // and is emptied otherwise. replaceCheck, when given, is asked as the
    // output takes its name (see AtomicFile::commit); its refusal is the
    // write failure.
    static int processImageFromPath(const std::string& path, const std::string& toPath, ParametersPCStack* stack,
        PrecalcParams* precalc, const SaveSettings& saveSettings, const HostCropSettings& cropSettings,
        bool fixOrientation, const std::string& exifComment, const VXMImageTransfer* watermark,
        ProcessingProgress* progress, int fileNum, int fromTotal, VXMPlatformImpl* platform, void* rawLibHandle,
        VXMRAWParams* rawParams, IVXMAIEngine* aiEngineDynamic, DecodedJpeg* decoded = nullptr,
        std::string* writeFailure = nullptr, const AtomicFile::ReplaceCheck& replaceCheck = {});
};
