// One image file corrected into another: decoding (RAW through LibRaw),
// normalising to sRGB, correcting, drawing the output and writing it with
// the source's metadata, atomically.
#include "BitmapUtils.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "AtomicFile.h"
#include "ColorManagement.h"
#include "ExifReader.h"
#include "HostCropSettings.h"
#include "ImageFileWriter.h"
#include "ImageMetadata.h"
#include "ParametersPCStack.h"
#include "PrecalcParams.h"
#include "RowBands.h"
#include "SaveSettings.h"
#include "SourceFile.h"
#include "VXMPlatformImpl.h"
#include "VXMPlatformMac.h"
#include "VXMRawEngine.h"

namespace {

// Relative to the program's folder; proPhotoPath puts that folder and any missing slash in front.
const char kProPhotoProfile[] = "supportfiles/Profiles/ProPhotoRGB.icm";

// Each file owns an equal share of the bar and part is the fraction of that share done: file 1 of
// 4 (counted from 0) at 0.5 gives 1.5 * 100 / 4 = 37.5.
void report(ProcessingProgress* progress, int fileNum, int total, double part)
{
    if (progress && total > 0)
        progress->setDoubleValue((fileNum + part) * 100.0 / total);
}

std::string proPhotoPath(const VXMPlatformImpl* platform)
{
    // Without a platform, or with an empty folder, the result stays a relative path.
    std::string bin = platform ? platform->binDir() : std::string();
    if (!bin.empty() && bin.back() != '/')
        bin.push_back('/');
    return bin + kProPhotoProfile;
}

// Carries what the decoding stage learns to the later ones. Either the platform decoder or the RAW
// development fills it, and the second overwrites the first.
struct Decoded {
    Bitmap pixels; // 4 samples, premultiplied alpha, in the source profile
    // Empty stands for sRGB when the output profile is chosen, which is the case after a RAW
    // development.
    std::vector<uint8_t> icc;
    ColorManagement::AlphaMode alpha = ColorManagement::Opaque;
    bool hasColorSpace = false; // the source names a colour space of its own
    // Decides later whether the output is unpremultiplied and written with alpha.
    bool sourceAlpha = false;
};

// The RAW development of path, upright, 8 or 16 bits; null when the engine
// cannot develop it. *delivered tells whether development was attempted.
Bitmap developRaw(const std::string& path, VXMPlatformImpl* platform, void* rawLibHandle, VXMRAWParams* rawParams,
    bool* delivered)
{
    *delivered = false;
    std::string rawPath;
    if (!platform || !VXMPlatformMac::rawEnginePath(path.c_str(), &rawPath))
        rawPath.clear();
    std::unique_ptr<VXMRawEngine> engine(platform ? platform->createRawEngine(VXMRAWENGINE_LIBRAW, rawLibHandle)
                                                  : new VXMRawEngine(VXMRAWENGINE_LIBRAW, rawLibHandle));
    // These exits come before *delivered is set, so the caller keeps the orientation it read from
    // the file.
    if (!engine || !engine->initWithFile(rawPath.c_str()) || engine->imageFinalW() < 1 || engine->imageFinalH() < 1)
        return Bitmap();
    // Must stay at function level: rawParams may point at it until deliverImage has returned.
    VXMRAWParams defaults;
    if (!rawParams) {
        VXMRawEngine::setToDefault(&defaults);
        rawParams = &defaults;
    }
    // Zeroed so that data is null if delivery fails before filling it; the free below then does
    // nothing.
    VXMImageTransfer transfer;
    std::memset(&transfer, 0, sizeof(transfer));
    *delivered = true;
    Bitmap out;
    if (engine->deliverImage(2, 0, &transfer, rawParams, platform)) {
        // A nonzero depth means two bytes a sample, so 6 bytes a pixel are three 16-bit samples
        // and 4 bytes at depth 0 are four 8-bit ones.
        const int bytesPerSample = transfer.depth ? 2 : 1;
        const Bitmap wrapped = Bitmap::wrap(transfer.data, transfer.width, transfer.height, 8 * bytesPerSample,
            transfer.bytesPerPixel / bytesPerSample, transfer.stride, Bitmap::SRGB);
        // Four samples, in a buffer of its own.
        out = BitmapUtils::scaledImageRep(wrapped, 1, std::max(transfer.width, transfer.height), 8 * bytesPerSample,
            Bitmap::SRGB);
    }
    // Runs after a failed delivery too. It has to follow the scaled copy, because wrapped reads
    // this buffer.
    std::free(transfer.data);
    return out;
}

} // namespace

// Runs decode, sRGB conversion, turn upright, correction, turn back, crop and drawing, resize,
// encoding and commit, in that order. Returns 0 when done, and also when the extension of toPath
// names no image type; -1 when reading, converting, drawing or writing fails; and -9 or -10
// unchanged from the correction.
int BitmapUtils::processImageFromPath(const std::string& path, const std::string& toPath, ParametersPCStack* stack,
    PrecalcParams* precalc, const SaveSettings& saveSettings, const HostCropSettings& cropSettings,
    bool fixOrientation, const std::string& exifComment, const VXMImageTransfer* watermark,
    ProcessingProgress* progress, int fileNum, int fromTotal, VXMPlatformImpl* platform, void* rawLibHandle,
    VXMRAWParams* rawParams, IVXMAIEngine* aiEngineDynamic, DecodedJpeg* decoded, std::string* writeFailure,
    const AtomicFile::ReplaceCheck& replaceCheck)
{
    // Cleared first, so any text found in it after the call comes from the writing stage and not
    // from an earlier job.
    if (writeFailure)
        writeFailure->clear();
    if (toPath.empty())
        return -1;
    std::string refused;
    if (!SourceFile::check(path, &refused)) {
        qWarning("processImageFromPath: %s not read: %s", path.c_str(), refused.c_str());
        return -1;
    }
    const ImageJobScope job;
    // Resize modes 6 and 7 go through the core afterwards, from the
    // caller's settings; the drawing then keeps the cropped size.
    SaveSettings copy;
    // The private copy gets its resize, colour space and depth choices changed below, while
    // saveSettings keeps the caller's wishes for the core's resize.
    copy.makeEqualTo(saveSettings);
    if (saveSettings.bResize && (saveSettings.iResizeMode == 6 || saveSettings.iResizeMode == 7))
        copy.bResize = false;
    report(progress, fileNum, fromTotal, 0.5);

    // Decoding by the platform decoder.
    Decoded source;
    // These defaults stay in force when the platform decoder fails and only the RAW development
    // delivers: upright, ISO unknown (-1), no camera model.
    int orientation = 1;
    int iso = -1;
    bool flashNotFired = false;
    std::string cameraModel;
    ImageMetadata metadata;
    std::string type;
    DecodedImage image;
    bool inSRGB = false; // the pixels are already the sRGB conversion below
    if (ImageFileDecoder::openSource(path, &type)) {
        // A JPEG the caller has already decoded is moved out of its struct, so decoded cannot
        // serve a second call. Its pixels are sRGB already, but the profile kept beside them is
        // still needed to choose the output profile.
        if (type == "public.jpeg" && decoded && !decoded->pixels.isNull()) {
            image.pixels = std::move(decoded->pixels);
            image.iccProfile = std::move(decoded->iccProfile);
            image.alpha = decoded->alpha;
            image.model = DecodedImage::RGB;
            inSRGB = true;
        } else {
            image = type == "public.jpeg" ? CreateCGImageFromPath(path) : ImageFileDecoder::decode(path);
        }
    }
    // Not final yet: a RAW file may still be developed below, so this only warns.
    if (image.isNull()) {
        qWarning("processImageFromPath: file open failed create CGImage from %s", path.c_str());
        if (image.model == DecodedImage::Gray || image.model == DecodedImage::CMYK)
            qWarning("non-RGB source image, unsupported");
    } else {
        source.sourceAlpha = image.alpha != ColorManagement::Opaque;
        source.alpha = image.alpha;
        source.icc = image.iccProfile;
        source.hasColorSpace = true;
        // The profile still serves as input for the conversion to sRGB; only its reuse for the
        // output is ruled out.
        if (!source.icc.empty() && !ColorManagement::isOutputProfile(source.icc)) {
            qWarning("source color space does not support output");
            copy.disableOriginalColorSpace();
        }
        metadata.read(path);
        const ExifFacts exif = ExifReader::read(path);
        // EXIF defines orientations 1 to 8; a value such as 0 or 9 is treated as upright.
        orientation = exif.orientation >= 1 && exif.orientation <= 8 ? exif.orientation : 1;
        iso = exif.hasIso ? exif.iso : -1;
        flashNotFired = exif.flashNotFired;
        cameraModel = exif.cameraModel();
        source.pixels = std::move(image.pixels);
    }

    // RAW development wins over the platform decoder when it succeeds.
    bool fromRaw = false;
    // Comes after the platform decoder because ISO, flash, camera model and metadata are read
    // there and still apply to the developed pixels.
    if (isRaw(path)) {
        bool attempted = false;
        Bitmap developed = developRaw(path, platform, rawLibHandle, rawParams, &attempted);
        if (attempted)
            orientation = 1;
        if (!developed.isNull()) {
            // The developed pixels are opaque sRGB, so the profile and alpha facts of the platform
            // decoding must go with the pixels they described.
            source.pixels = developed;
            source.icc.clear();
            source.alpha = ColorManagement::Opaque;
            source.sourceAlpha = false;
            source.hasColorSpace = true;
            fromRaw = true;
        }
    }
    if (source.pixels.isNull()) {
        qWarning("processImageFromPath: file open as raw failed from %s", path.c_str());
        return -1;
    }

    // Normalised to sRGB with premultiplied alpha, at the decoded depth.
    Bitmap working;
    if (fromRaw || inSRGB) {
        working = source.pixels;
    } else if (source.pixels.bitsPerSample() == 16) {
        // 16-bit sources keep their depth, so the correction works on the full precision.
        working = ColorManagement::toSRGBA16(source.pixels, source.icc, source.alpha);
    } else {
        working = ColorManagement::toSRGBA8(source.pixels, source.icc, source.alpha, true);
    }
    // Lets go of the decoded pixels before the correction, so this function does not hold them
    // beside the converted ones.
    source.pixels = Bitmap();
    if (working.isNull())
        return -1;
    working.setColorSpace(Bitmap::SRGB);

    // Crop settings are made on the upright image; expressed here on the
    // pixels as they will be written.
    const int writtenOrientation = fixOrientation ? 1 : orientation;
    HostCropSettings caller(cropSettings);
    // Uses the size of the pixels as decoded, so it has to precede the turn below, which swaps
    // width and height for orientations 5 to 8.
    std::unique_ptr<HostCropSettings> crop = HostCropSettings::getCropSettingsForEXIFOrientation(
        writtenOrientation, &caller, QSizeF(working.width(), working.height()));

    // The correction sees an upright image; the call with true further down reverses this turn.
    bitmapExifCompensated(&working, orientation, false);
    report(progress, fileNum, fromTotal, 0.75);

    // Settled before the correction, so an unusable name costs no processing and touches no file.
    const ImageFileWriter::Type outputType = ImageFileWriter::typeForPath(toPath);
    if (outputType == ImageFileWriter::None) {
        qWarning("processImageFromPath: no image type for the extension of %s, nothing written", toPath.c_str());
        return 0;
    }
    const ImageFileWriter::Type sourceType = ImageFileWriter::typeForPath(path);
    // Judged by the extension of the source; for other types createOutputColorSpace gets null in
    // place of a source profile.
    const bool sourceProfileUsable = sourceType == ImageFileWriter::TIFF || sourceType == ImageFileWriter::JPEG;
    const std::vector<uint8_t> sourceProfile
        = source.icc.empty() ? ColorManagement::sRGBProfileData() : source.icc;
    std::vector<uint8_t> outputProfile
        = copy.createOutputColorSpace(sourceProfileUsable ? &sourceProfile : nullptr, proPhotoPath(platform));

    // Correction, then back to the stored orientation unless fixed.
    const int processed = processFullScaleImage(
        &working, stack, iso, cameraModel, flashNotFired, precalc, platform, aiEngineDynamic);
    // Only these two results end the job; after any other the pixels in working are written.
    if (processed == -9 || processed == -10)
        return processed;
    if (!fixOrientation)
        bitmapExifCompensated(&working, orientation, true);

    Bitmap output;
    EncodeOptions options;
    if (outputType == ImageFileWriter::BMP) {
        // BMP: no crop, turn, scaling, watermark or colour conversion.
        output = working;
        // Working pixels are premultiplied, while the encoder is handed straight alpha.
        if (source.sourceAlpha)
            ColorManagement::unpremultiply(output);
        // No conversion took place, so no profile may be attached.
        outputProfile.clear();
    } else {
        // JPEG output is 8 bits a sample, whatever depth the settings ask for.
        if (outputType == ImageFileWriter::JPEG)
            copy.depth = 0;
        // Depth 0 gives 8 bits and 1 gives 16; other values keep the depth of the working bitmap.
        const int bits = copy.depth == 0 ? 8 : copy.depth == 1 ? 16 : working.bitsPerSample();
        if (!crop->needCropRotate() && !copy.bResize && bits == working.bitsPerSample()) {
            // Nothing to cut, turn or scale: the working bitmap, ours alone,
            // becomes the output without another full-size copy.
            output = working;
            // Must come before the profile conversion: its tone curves are not linear, so colours
            // already multiplied by alpha would come out wrong.
            if (source.sourceAlpha)
                ColorManagement::unpremultiply(output);
            if (!ColorManagement::convertFromSRGB(output, outputProfile))
                output = Bitmap();
        } else {
            // Takes copy, not saveSettings, so resize modes 6 and 7 are not applied here as well.
            output = createCropRotatedBitmapImageRep(working, crop.get(), &copy, outputProfile);
        }
        if (output.isNull())
            return -1;
        // Drawn after the crop but before the core's resize, so in modes 6 and 7 it is scaled
        // together with the image.
        applyWatermark(watermark, &output);
    }
    working = Bitmap();
    // Needs the caller's settings, since copy may have had its resize switched off.
    applyVXMResizeAndSharp(&output, saveSettings, platform);
    if (output.isNull())
        return -1;

    // Resolution and the other properties carried over.
    ResolutionInfo dpi = metadata.imageResolution();
    ResolutionInfo tiff = metadata.tiffResolution();
    // May change both records, so the options and metadata changes are filled from them only
    // afterwards.
    copy.updateResolution(&dpi, &tiff);
    options.iccProfile = outputProfile;
    options.dpiX = dpi.dpiWidth;
    options.dpiY = dpi.dpiHeight;
    options.tiffResolutionSet = tiff.hasXResolution && tiff.hasYResolution;
    options.tiffXResolution = tiff.xResolution;
    options.tiffYResolution = tiff.yResolution;
    // 2 is the inch, the TIFF default for a file that names no unit.
    options.tiffResolutionUnit = tiff.hasResolutionUnit ? tiff.resolutionUnit : 2;
    options.software = exifComment;
    options.orientation = writtenOrientation;
    options.withAlpha = source.sourceAlpha;
    options.bitsPerSample = output.bitsPerSample();
    // Rounds to a whole percentage: 0.85 gives 85, and 0 is raised to 1.
    options.jpegQuality = std::clamp(int(std::lround(copy.getJPEGQuality() * 100)), 1, 100);

    // Describes the file being written rather than the source; after a crop the size in the old
    // metadata would be wrong.
    OutputMetadata changes;
    changes.software = exifComment;
    changes.orientation = writtenOrientation;
    changes.width = output.width();
    changes.height = output.height();
    changes.sRGB = ColorManagement::isSRGB(outputProfile);
    changes.tiff = tiff;
    // JPEG metadata goes in with the encoding; other types get it afterwards.
    bool metadataWritten = outputType == ImageFileWriter::BMP;
    if (outputType == ImageFileWriter::JPEG) {
        std::vector<JpegSegment> segments;
        std::string why;
        // If the segments cannot be built, metadataWritten stays false and the JPEG takes the
        // route of the other types after encoding.
        if (metadata.jpegSegments(changes, &segments, &why)) {
            for (JpegSegment& s : segments)
                options.jpegMarkers.emplace_back(s.app, std::move(s.payload));
            metadataWritten = true;
        }
    }

    // The common exit for failures from here on: logs the reason, hands it to the caller if
    // wanted, and yields -1.
    const auto notWritten = [&](const std::string& why) {
        qWarning("Write file %s failed: %s", toPath.c_str(), why.c_str());
        if (writeFailure)
            *writeFailure = why;
        return -1;
    };
    // Everything up to commit goes to the temporary path, so a return before it leaves an existing
    // toPath as it was.
    AtomicFile file(toPath);
    if (!file.open())
        return notWritten(file.error());
    std::string error;
    if (!ImageFileWriter::write(outputType, file.temporaryPath(), output, options, &error))
        return notWritten(error);
    if (!metadataWritten) {
        // The metadata library may write a copy and rename it over the file.
        file.allowReplacedTemporary();
        if (!metadata.writeInto(file.temporaryPath(), changes, &error)) {
            // The image matters more than its metadata: write it again without.
            qWarning("processImageFromPath: metadata not written to %s: %s", toPath.c_str(), error.c_str());
            // Encodes the whole file anew, which replaces whatever the failed metadata step left
            // behind; the job can then still end with 0.
            if (!ImageFileWriter::write(outputType, file.temporaryPath(), output, options, &error))
                return notWritten(error);
        }
    }
    // The caller's replaceCheck is consulted here, at the last step; a commit that does not go
    // through is reported like a failed write.
    if (!file.commit(replaceCheck))
        return notWritten(file.error());
    qDebug("image processed to %s", toPath.c_str());
    report(progress, fileNum, fromTotal, 0.99);
    return 0;
}
