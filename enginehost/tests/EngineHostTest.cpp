/*
 * Runs platform objects through their public calls and checks the return codes, the image records
 * and the counters that the fake engine libraries keep. The fixture resets those process-wide
 * counters before each test, writes its pictures to a temporary folder and afterwards releases the
 * objects it still owns. A typical test loads a picture, which decodes it and analyses it at once
 * or through a queue, and then reads the stored images, faces, histogram or fingerprint. Settings
 * for the fakes, such as a face count or a delay, must be in place before the load or apply that
 * should see them.
 */
#include "IVXMPlatform.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

#include <QCoreApplication>

#include <libyuv/cpu_id.h>

#include "EngineHostTesting.h"
#include "SerialQueue.h"
#include "TestFiles.h"
#include "VXMPlatformImpl.h"
#include "VXMPlatformMac.h"

using namespace testing_support;
using testimages::gradient;

namespace {

// The record is input as well as output: a null data pointer makes CopyImageResizedForAI report
// only a size, and CreateThumbnail may reuse the buffer it finds. Each record therefore has to
// start zeroed and not with whatever was on the stack.
VXMImageTransfer emptyTransfer()
{
    VXMImageTransfer t;
    std::memset(&t, 0, sizeof(t));
    return t;
}

// Colours are 0xRRGGBB. The red patch covers stored pixels 0 to 19 in both directions, and
// elsewhere red is only 0x20, so the red byte alone tells where the stored corner went, even after
// lossy JPEG coding.
uint32_t markedCorner(int x, int y)
{
    return x < 20 && y < 20 ? 0xFF0000u : 0x204060u;
}

class EngineHost : public ::testing::Test {
protected:
    void SetUp() override { resetFakes(); }
    // Releasing here and not at the end of a test also covers tests that a failed ASSERT leaves
    // early. The temporary folder is a member and still exists at this point.
    void TearDown() override
    {
        for (IVXMPlatform* p : m_objects)
            p->Release();
    }

    // Defaults to both libraries, full-resolution analysis and mode 0. The object is owned by the
    // fixture, so a test that releases it must call forget first, or TearDown releases it a second
    // time.
    IVXMPlatform* create(const char* bin = "full", bool lowRes = false, int precalcMode = 0)
    {
        IVXMPlatform* p = VxmPlatformCreate("Lumvane", fakeBin(bin).c_str(), m_dir.path().toUtf8().constData(),
            m_dir.path().toUtf8().constData(), true, lowRes, precalcMode);
        m_objects.push_back(p);
        return p;
    }
    // Hands the object back to the test, which releases it itself.
    void forget(IVXMPlatform* p) { m_objects.erase(std::remove(m_objects.begin(), m_objects.end(), p), m_objects.end()); }

    std::string path(const char* name) const { return tempPath(m_dir, name); }
    // EXIF goes in after the pixels because the file has to exist first. EXPECT is used because
    // ASSERT returns without a value and does not compile in a function that returns a string.
    std::string jpeg(const char* name, int w, int h, const std::map<std::string, std::string>& exif = {},
        const testimages::PixelFn& pixel = gradient)
    {
        const std::string file = path(name);
        EXPECT_TRUE(testimages::writeJpeg(file, w, h, pixel));
        if (!exif.empty()) {
            EXPECT_TRUE(testimages::writeExif(file, exif));
        }
        return file;
    }
    // The preview size limits the longer side: an upright 2000 x 3000 picture loaded with 2400
    // gets a 1600 x 2400 preview. The result is 0 on success and -1 on failure.
    static int load(IVXMPlatform* p, const std::string& file, int previewSize = 2400, float* scaling = nullptr)
    {
        return p->LoadImageFromPath(file.c_str(), nullptr, previewSize, scaling, nullptr, nullptr, nullptr);
    }

    QTemporaryDir m_dir;
    std::vector<IVXMPlatform*> m_objects;
};

} // namespace

TEST_F(EngineHost, ObjectsWithoutBothLibrariesAreDisabled)
{
    const std::string file = jpeg("a.jpg", 64, 64);
    for (const char* bin : { "nore", "nocore", "empty" }) {
        IVXMPlatform* p = create(bin);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(load(p, file), -1) << bin;
        CallerStack s;
        EXPECT_EQ(p->ProcessImageFromPath(file.c_str(), path("out.jpg").c_str(), &s.stack, true, nullptr, nullptr,
                      false, nullptr, nullptr, nullptr, nullptr, 0, 1, nullptr, nullptr, nullptr, nullptr),
            -1);
        EXPECT_EQ(p->toLowRes(), 0);
        // Starting at 1 shows that the failing call itself sets the width to 0.
        int w = 1, h = 1;
        EXPECT_EQ(p->GetImageProperties(nullptr, nullptr, nullptr, &w, &h), -1);
        EXPECT_EQ(w, 0);
    }
    // This object bypasses create, so the fixture does not know it and the test releases it.
    IVXMPlatform* noBin = VxmPlatformCreate("Lumvane", nullptr, nullptr, nullptr, true, false, 0);
    EXPECT_EQ(load(noBin, file), -1);
    noBin->Release();

    // Without the red-eye library the core is still opened completely.
    auto* noRedEye = static_cast<VXMPlatformImpl*>(create("nore"));
    const void* entries[] = { (void*)noRedEye->VXM_FAEFaceCount, (void*)noRedEye->VXM_EnumFAEFaceRect,
        (void*)noRedEye->VXM_AbnormalTintDetected, (void*)noRedEye->VXM_IsNoiseDetected,
        (void*)noRedEye->VXM_SetParam, (void*)noRedEye->VXM_Apply, (void*)noRedEye->VXM_Calc,
        (void*)noRedEye->VXM_CreateEngine, (void*)noRedEye->VXM_DestroyEngine, (void*)noRedEye->VXM_ReleaseProfile,
        (void*)noRedEye->VXM_SetSingleThreadedEngine, (void*)noRedEye->VXM_BGSyncCalc,
        (void*)noRedEye->VXM_BGSyncApply, (void*)noRedEye->VXM_GetCartoonDetectionDescriptors,
        (void*)noRedEye->VXM_CreateBGProfile, (void*)noRedEye->VXM_ReleaseBGProfile,
        (void*)noRedEye->VXM_RGBFromBGProfile, (void*)noRedEye->VXM_FillBGMask, (void*)noRedEye->VXM_LoadAIEngine,
        (void*)noRedEye->VXM_Resize, (void*)noRedEye->VXM_CalcAutoSharpness, (void*)noRedEye->VXM_Sharpen,
        (void*)noRedEye->VXM_CropToFill, (void*)noRedEye->VXM_GetAutoSkintoneParameters };
    for (const void* e : entries)
        EXPECT_NE(e, nullptr);
    // Disabled does not mean without an engine: the missing red-eye library alone disables the
    // object, while its core engine exists.
    EXPECT_TRUE(noRedEye->isDisabled());
    EXPECT_NE(noRedEye->getVXM_Engine(), nullptr);
    // The red-eye pointer stays callable without its library and answers with a fixed code, so
    // this call does not go through a null pointer.
    EXPECT_EQ(noRedEye->fnReListEmpty(nullptr), VXMPlatformImpl::kRedEyeMissing);

    // The values start at 9 so that the zeros written by the failing call can be seen.
    int lut = 9, exposure = 9;
    EXPECT_EQ(create("nocore")->GetAutoSkintoneParameters(1, &lut, &exposure), nullptr);
    EXPECT_EQ(lut, 0);
    EXPECT_EQ(exposure, 0);
    // This query needs only the core, so the disabled object still answers it.
    EXPECT_STREQ(noRedEye->GetAutoSkintoneParameters(1, &lut, &exposure), "64ee352e66c75c1cc76fdd4a17c54db4");
    EXPECT_EQ(lut, 40);
}

TEST_F(EngineHost, EachObjectHasItsOwnEngineUntilReleased)
{
    // The count of live engines survives resetFakes, so the test compares with a starting value
    // and does not assume zero.
    const int before = fakeCore()->liveEngines;
    IVXMPlatform* a = VxmPlatformCreate("Lumvane", fakeBin("full").c_str(), "", "", true, false, 0);
    IVXMPlatform* b = VxmPlatformCreate("Lumvane", fakeBin("full").c_str(), "", "", true, false, 0);
    EXPECT_EQ(fakeCore()->liveEngines, before + 2);
    a->setSingleThreaded(true);
    EXPECT_EQ(fakeCore()->singleThreaded, 1);
    a->Release();
    b->Release();
    EXPECT_EQ(fakeCore()->liveEngines, before);
}

TEST_F(EngineHost, LoadsATurnedJpegIntoPreviewAndFullSize)
{
    // Orientation 6 asks for a quarter turn clockwise on display, so 3000 x 2000 stored pixels
    // become 2000 x 3000 upright ones.
    const std::string file = jpeg("turned.jpg", 3000, 2000, { { "Exif.Image.Orientation", "6" } }, markedCorner);
    IVXMPlatform* p = create();
    float scaling = 0;
    ASSERT_EQ(load(p, file, 2400, &scaling), 0);
    // The scale is preview size over the longer side: 2400 / 3000 = 0.8.
    EXPECT_FLOAT_EQ(scaling, 0.8f);

    bool isRaw = true;
    std::string make, model;
    int w = 0, h = 0;
    ASSERT_EQ(p->GetImageProperties(&isRaw, &make, &model, &w, &h), 0);
    EXPECT_FALSE(isRaw);
    EXPECT_EQ(w, 2000);
    EXPECT_EQ(h, 3000);

    VXMImageTransfer full = emptyTransfer();
    ASSERT_EQ(p->GetImage(&full, true, true), 0);
    EXPECT_EQ(full.width, 2000);
    EXPECT_EQ(full.height, 3000);
    EXPECT_EQ(full.stride, 8000);
    EXPECT_EQ(full.bytesPerPixel, 4);
    EXPECT_TRUE(full.hasAlpha);
    EXPECT_FALSE(full.isBGR);
    EXPECT_EQ(full.data2, full.data + 1);
    // The stored top-left corner is the upright top-right corner.
    const uint8_t* corner = full.data + 5 * full.stride + 1990 * 4;
    EXPECT_GT(corner[0], 200);
    EXPECT_LT(corner[1], 60);
    const uint8_t* other = full.data + 5 * full.stride + 5 * 4;
    EXPECT_LT(other[0], 60);

    VXMImageTransfer preview = emptyTransfer();
    ASSERT_EQ(p->GetImage(&preview, true, false), 0);
    EXPECT_EQ(preview.width, 1600);
    EXPECT_EQ(preview.height, 2400);
    // Before any correction has run, the corrected preview shows the same pixels as the original.
    VXMImageTransfer corrected = emptyTransfer();
    p->GetImage(&corrected, false, false);
    EXPECT_EQ(corrected.width, 1600);
    EXPECT_EQ(std::memcmp(corrected.data, preview.data, size_t(preview.stride) * 2400), 0);

    // Analysed off the main thread at once, on the full-size image.
    EXPECT_EQ(fakeCore()->calcCalls, 1);
    EXPECT_EQ(fakeCore()->lastWidth, 2000);
    EXPECT_EQ(fakeCore()->lastHeight, 3000);
    std::string fingerprint;
    // The first 16 digits are the width and height of the analysed image in hexadecimal, eight
    // digits each: 0x7d0 is 2000 and 0xbb8 is 3000. They show which resolution the analysis used.
    ASSERT_EQ(p->GetImageFingerprint(&fingerprint), 0);
    EXPECT_EQ(fingerprint.substr(0, 16), "000007d000000bb8");
}

// An ISO of 6400 reaches the core as 3200, and a file without the tag gives -1. Bit 0 of the EXIF
// flash value says that the flash fired: 16 has it clear, 1 has it set.
TEST_F(EngineHost, IsoFlashAndCameraReachTheAnalysis)
{
    IVXMPlatform* p = create();
    ASSERT_EQ(load(p,
                  jpeg("iso.jpg", 64, 64,
                      { { "Exif.Photo.ISOSpeedRatings", "6400" }, { "Exif.Photo.Flash", "16" },
                          { "Exif.Image.Make", "Acme" }, { "Exif.Image.Model", "Z 9" } })),
        0);
    EXPECT_EQ(fakeCore()->lastIso, 3200);
    EXPECT_STREQ(fakeCore()->lastCameraModel, "Acme Z 9");
    EXPECT_EQ(fakePupilo()->detectCalls, 0) << "no red eyes without flash";

    // Loading into the same object shows that the ISO and camera name of the first picture do not
    // carry over to one without these tags.
    ASSERT_EQ(load(p, jpeg("flash.jpg", 64, 64, { { "Exif.Photo.Flash", "1" } })), 0);
    EXPECT_EQ(fakeCore()->lastIso, -1);
    EXPECT_STREQ(fakeCore()->lastCameraModel, "");
    EXPECT_EQ(fakePupilo()->detectCalls, 2);
}

TEST_F(EngineHost, RefusedFilesFailWithTheirLogLine)
{
    IVXMPlatform* p = create();
    const std::string gray = path("gray.jpg");
    ASSERT_TRUE(testimages::writeJpeg(gray, 64, 64, gradient, 1));
    const std::string good = jpeg("good.jpg", 64, 64);
    std::vector<uint8_t> bytes = testimages::readAll(good);
    // Keeping the first two thirds leaves a valid start of the file, so the failure comes from
    // missing picture data and not from an unknown type.
    bytes.resize(bytes.size() * 2 / 3);
    ASSERT_TRUE(testimages::writeAll(path("cut.jpg"), bytes));
    ASSERT_TRUE(testimages::writeAll(path("zero.png"), {}));
    ASSERT_TRUE(testimages::writeAll(path("words.tif"), { 'n', 'o', 't', ' ', 'a', 'n', ' ', 'i' }));
    const struct {
        std::string file;
        const char* line;
    } cases[] = {
        { gray, "invalid or non-RGB source image, unsupported" },
        { path("cut.jpg"), "invalid or non-RGB source image, unsupported" },
        { path("zero.png"), "invalid or non-RGB source image, unsupported" },
        { path("words.tif"), "invalid or non-RGB source image, unsupported" },
        { path("missing.jpg"), "Plugin: file open failed create CGImage from" },
    };
    for (const auto& c : cases) {
        // A new log for each case keeps a line from an earlier case from satisfying this check.
        MessageLog log;
        EXPECT_EQ(load(p, c.file), -1) << c.file;
        EXPECT_TRUE(log.contains(c.line)) << c.file;
        VXMImageTransfer t = emptyTransfer();
        p->GetImage(&t, true, false);
        EXPECT_EQ(t.width, 0) << "the previous image is gone";
    }
    // Failed loads leave the object usable for the next file.
    EXPECT_EQ(load(p, good), 0);
}

TEST_F(EngineHost, QueriesWithoutAnImage)
{
    IVXMPlatform* p = create();
    VXMImageTransfer t = emptyTransfer();
    // A non-zero width shows that GetImage clears the record. It still returns 0 without an image,
    // so callers have to look at the data pointer and not at the result.
    t.width = 5;
    EXPECT_EQ(p->GetImage(&t, true, true), 0);
    EXPECT_EQ(t.width, 0);
    EXPECT_EQ(t.data, nullptr);
    int w = 0, h = 0;
    EXPECT_EQ(p->GetImageProperties(nullptr, nullptr, nullptr, &w, &h), -1);
    VXM_HISTOGRAM hist;
    ASSERT_EQ(p->GetHistogram(&hist, nullptr, true, 0), 0);
    EXPECT_EQ(hist.histLuma[0], 255) << "no pixels: infinite scale";
    // The fingerprint is appended to the string and does not replace its content, so the x stays
    // in front. A string that is used again has to be cleared first.
    std::string fp = "x";
    EXPECT_EQ(p->GetImageFingerprint(&fp), 0);
    EXPECT_EQ(fp, "x00000000000000000000000000000000");
    EXPECT_EQ(p->GetImageFingerprint(nullptr), -1);
    EXPECT_EQ(p->GetFinishingLut(nullptr, nullptr, 1, 2, 3, 4), -1);
    EXPECT_TRUE(p->GetListOfLuts().empty());
    VXMImageTransfer ai = emptyTransfer();
    EXPECT_EQ(p->CopyImageResizedForAI(&ai, true, 256, true), -1);
    VXMDetector detector;
    std::memset(&detector, 0, sizeof(detector));
    CallerStack s;
    EXPECT_EQ(p->ApplyCorrection(&s.stack, &detector, false), -1);
}

TEST_F(EngineHost, FaceEditsNeedAnAnalysis)
{
    IVXMPlatform* p = create();
    VXM_FACE face;
    std::memset(&face, 0, sizeof(face));
    VXM_FACE* faces = nullptr;
    VXM_FACE_FD* boxes = nullptr;
    int count = 0;
    EXPECT_EQ(p->AddFaces(&face, 1), -1);
    EXPECT_EQ(p->ResetFaces(), -1);
    EXPECT_EQ(p->ReplaceFace(&face), -1);
    EXPECT_EQ(p->GetFaceList(&faces, &count), -1);
    EXPECT_EQ(p->GetFaceListFD(&boxes, &count), -1);

    // The fake reports faces while it analyses, and the analysis runs inside the load, so the
    // count is set before it.
    fakeCore()->faceCount = 2;
    ASSERT_EQ(load(p, jpeg("faces.jpg", 500, 300)), 0);
    ASSERT_EQ(p->GetFaceListFD(&boxes, &count), 0);
    ASSERT_EQ(count, 2);
    EXPECT_EQ(boxes[1].coords[0], 100);
}

TEST_F(EngineHost, Histogram)
{
    // Pixel x of every row is (x, x / 2, 0).
    const std::string file = path("ramp.png");
    // PNG is lossless, so each value falls into exactly the expected bin; JPEG would smear the
    // counts.
    ASSERT_TRUE(testimages::writePng(file, 256, 4, [](int x, int) { return uint32_t(x) << 16 | uint32_t(x / 2) << 8; }));
    IVXMPlatform* p = create();
    ASSERT_EQ(load(p, file), 0);
    VXM_HISTOGRAM hist;
    ASSERT_EQ(p->GetHistogram(&hist, nullptr, true, 0), 0);
    // The flattest colour table (red: 4 a bin) sets the scale for all three.
    for (int i = 0; i < 256; ++i)
        ASSERT_EQ(hist.histRed[i], 254) << i;
    // Green has 8 pixels in each of the bins 0 to 127 and blue has all 1024 in bin 0. With red's 4
    // pixels scaled to 254, both overshoot and are clipped to 255.
    EXPECT_EQ(hist.histGreen[0], 255);
    EXPECT_EQ(hist.histBlue[0], 255);
    EXPECT_EQ(hist.histBlue[1], 0);
    EXPECT_EQ(hist.histLuma[255], 0);

    // A crop from column 100 on counts only those columns.
    VXMCropSettings crop;
    std::memset(&crop, 0, sizeof(crop));
    // Crop values are fractions of the image around a centre: 178 - 156 / 2 = 100 and 178 + 78 =
    // 256, so columns 100 to 255 remain. Each of them still holds 4 pixels, which keeps red at
    // 254.
    crop.crop_center_x = 178.0f / 256;
    crop.crop_center_y = 0.5f;
    crop.crop_w = 156.0f / 256;
    crop.crop_h = 1;
    ASSERT_EQ(p->GetHistogram(&hist, &crop, true, 0), 0);
    EXPECT_EQ(hist.histRed[99], 0);
    EXPECT_EQ(hist.histRed[100], 254);
    EXPECT_EQ(hist.histRed[255], 254);

    // With a last argument of 1 the tallest bin of all four tables sets the scale, so the highest
    // value is 254 and nothing is clipped.
    ASSERT_EQ(p->GetHistogram(&hist, nullptr, true, 1), 0);
    int highest = 0;
    for (int i = 0; i < 256; ++i)
        highest = std::max({ highest, int(hist.histRed[i]), int(hist.histGreen[i]), int(hist.histBlue[i]),
            int(hist.histLuma[i]) });
    EXPECT_EQ(highest, 254);
}

TEST_F(EngineHost, ResizedCopyForAI)
{
    IVXMPlatform* p = create();
    ASSERT_EQ(load(p, jpeg("ai.jpg", 1200, 800)), 0);
    VXMImageTransfer out = emptyTransfer();
    // With the aspect ratio kept, the given size is the shorter side: 1200 x 800 scaled by 256 /
    // 800 gives 384 x 256. Without it, as for 224 below, the result is a square.
    ASSERT_EQ(p->CopyImageResizedForAI(&out, true, 256, true), 0);
    EXPECT_EQ(out.width, 384);
    EXPECT_EQ(out.height, 256);
    EXPECT_EQ(out.bytesPerPixel, 4);
    EXPECT_EQ(out.stride, 384 * 4);
    EXPECT_EQ(fakeCore()->resizeCalls, 0) << "a record without pixels only learns the size";
    // Copying takes two calls: the first fills in size and stride, then the caller allocates
    // stride times height bytes and calls again with the buffer set.
    std::vector<uint8_t> pixels(size_t(out.stride) * size_t(out.height));
    out.data = pixels.data();
    ASSERT_EQ(p->CopyImageResizedForAI(&out, false, 256, true), 0);
    EXPECT_EQ(fakeCore()->resizeCalls, 1);
    VXMImageTransfer square = emptyTransfer();
    ASSERT_EQ(p->CopyImageResizedForAI(&square, true, 224, false), 0);
    EXPECT_EQ(square.width, 224);
    EXPECT_EQ(square.height, 224);
}

TEST_F(EngineHost, MaskOverlays)
{
    IVXMPlatform* p = create();
    CallerStack s;
    VXMImageTransfer a = emptyTransfer();
    VXMImageTransfer b = emptyTransfer();
    // Layer indices run from 0 to 3, so 4 and -1 lie outside the stack, and layers 1 and 2 still
    // have mask type 0 here. A refused call leaves both outputs without a buffer.
    for (const auto& layers : { std::pair<int, int>(1, 1), { 1, 4 }, { -1, 2 }, { 0, 4 } }) {
        EXPECT_EQ(p->CreateMask(&a, &b, &s.stack, layers.first, layers.second, 1.5f, 128, 1), -1);
        EXPECT_EQ(a.data, nullptr);
        EXPECT_EQ(b.data, nullptr);
    }
    s.masks[1].type = 3;
    s.masks[1].invert = true;
    s.masks[2].type = 3;
    // No image is loaded: the overlay size comes from the arguments alone, 1.5 x 128 = 192 columns
    // by 128 rows.
    ASSERT_EQ(p->CreateMask(&a, &b, &s.stack, 2, 1, 1.5f, 128, 1), 0);
    EXPECT_EQ(a.width, 192);
    EXPECT_EQ(a.height, 128);
    EXPECT_EQ(a.stride, 192 * 4);
    EXPECT_TRUE(a.hasAlpha);
    // Layer 2 (not inverted) in the first output, blue; layer 1 (inverted)
    // in the second, red.
    EXPECT_EQ(a.data[0], 0);
    // The blue byte equals the alpha byte, as in premultiplied colour, where full blue at alpha
    // 127 is stored as 127 and not 255.
    EXPECT_EQ(a.data[2], 127);
    EXPECT_EQ(a.data[3], 127);
    EXPECT_EQ(b.data[0], 0);
    EXPECT_EQ(b.data[3], 0);
    EXPECT_EQ(p->ReleaseThumbnail(&a), 0);
    EXPECT_EQ(a.data, nullptr);
    EXPECT_NE(b.data, nullptr);
    forget(p);
    // Release clears the data pointer in the caller's own record, so the object remembers where
    // that record is. The record must stay alive until it is given back or the object is gone.
    p->Release();
    EXPECT_EQ(b.data, nullptr) << "released with the object";
}

TEST_F(EngineHost, Thumbnails)
{
    IVXMPlatform* p = create();
    const std::string turned = jpeg("t.jpg", 600, 400, { { "Exif.Image.Orientation", "6" } });
    VXMImageTransfer thumb = emptyTransfer();
    int orientation = 1;
    // The limit applies to the longer side after turning: 600 x 400 becomes 400 x 600 and then 200
    // x 300.
    ASSERT_EQ(p->CreateThumbnail(turned.c_str(), 300, &thumb, &orientation, nullptr), 0);
    EXPECT_EQ(thumb.width, 200);
    EXPECT_EQ(thumb.height, 300);
    EXPECT_EQ(thumb.bytesPerPixel, 4);
    EXPECT_TRUE(thumb.hasAlpha);
    // A buffer that is large enough is reused.
    uint8_t* buffer = thumb.data;
    // The new 100 x 150 thumbnail fits into the buffer of the 200 x 300 one, so the pointer stays
    // the same.
    ASSERT_EQ(p->CreateThumbnail(turned.c_str(), 150, &thumb, &orientation, nullptr), 0);
    EXPECT_EQ(thumb.data, buffer);
    EXPECT_EQ(thumb.width, 100);
    EXPECT_EQ(p->ReleaseThumbnail(&thumb), 0);
    EXPECT_EQ(thumb.data, nullptr);

    // Other types go through the fallback decoder.
    const std::string png = path("t.png");
    ASSERT_TRUE(testimages::writePng(png, 90, 60, gradient));
    VXMImageTransfer pngThumb = emptyTransfer();
    ASSERT_EQ(p->CreateThumbnail(png.c_str(), 45, &pngThumb, &orientation, nullptr), 0);
    EXPECT_EQ(pngThumb.width, 45);
    EXPECT_EQ(pngThumb.height, 30);
    p->ReleaseThumbnail(&pngThumb);

    VXMImageTransfer none = emptyTransfer();
    EXPECT_EQ(p->CreateThumbnail(path("missing.jpg").c_str(), 100, &none, &orientation, nullptr), -1);
    EXPECT_EQ(none.data, nullptr);

    // A record that was never handed out keeps its buffer.
    std::vector<uint8_t> own(16);
    // Giving back a buffer the object did not allocate returns 0 but does nothing, so the result
    // does not tell whether memory was freed.
    VXMImageTransfer foreign = emptyTransfer();
    foreign.data = own.data();
    EXPECT_EQ(p->ReleaseThumbnail(&foreign), 0);
    EXPECT_EQ(foreign.data, own.data());
}

TEST_F(EngineHost, LowResolutionModes)
{
    const std::string file = jpeg("low.jpg", 3000, 2000);
    IVXMPlatform* p = create();
    ASSERT_EQ(load(p, file), 0);
    EXPECT_EQ(p->toLowRes(), 0);
    // Switching again changes nothing and also succeeds.
    EXPECT_EQ(p->toLowRes(), 0);
    VXMImageTransfer t = emptyTransfer();
    p->GetImage(&t, true, true);
    EXPECT_EQ(t.width, 2400) << "full size is the preview in low-resolution mode";
    int w = 0, h = 0;
    // The properties keep reporting the size of the picture, not that of the reduced image.
    EXPECT_EQ(p->GetImageProperties(nullptr, nullptr, nullptr, &w, &h), 0);
    EXPECT_EQ(w, 3000);

    // Analysis mode bit 1: no analysis, low resolution.
    resetFakes();
    IVXMPlatform* none = create("full", false, 2);
    ASSERT_EQ(load(none, file), 0);
    EXPECT_EQ(fakeCore()->calcCalls, 0);
    t = emptyTransfer();
    none->GetImage(&t, true, true);
    EXPECT_EQ(t.width, 2400);
    std::string fp;
    none->GetImageFingerprint(&fp);
    EXPECT_EQ(fp, "00000000000000000000000000000000");

    // Low-resolution analysis analyses the preview.
    resetFakes();
    IVXMPlatform* preview = create("full", true, 1);
    // The preview of 3000 x 2000 at 1200 is 1200 x 800, and the fingerprint below starts with
    // these sizes: 0x4b0 and 0x320.
    ASSERT_EQ(load(preview, file, 1200), 0);
    EXPECT_EQ(fakeCore()->calcCalls, 1);
    EXPECT_EQ(fakeCore()->lastWidth, 1200);
    EXPECT_EQ(fakeCore()->lastHeight, 800);
    fp.clear();
    preview->GetImageFingerprint(&fp);
    EXPECT_EQ(fp.substr(0, 16), "000004b000000320");
}

TEST_F(EngineHost, LoadOnTheMainThreadQueuesTheAnalysis)
{
    int argc = 1;
    char name[] = "test";
    char* argv[] = { name, nullptr };
    // With an application object living on this thread, the load treats it as the main thread and
    // queues the analysis instead of running it before it returns.
    QCoreApplication app(argc, argv);
    IVXMPlatform* p = create();
    // The delay has to stay above the 250 ms limit below: a load that analysed at once would take
    // at least 300 ms and fail the check. The measured time also includes writing the small JPEG.
    fakeCore()->calcDelayMs = 300;
    const auto start = std::chrono::steady_clock::now();
    ASSERT_EQ(load(p, jpeg("queued.jpg", 200, 100)), 0);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(250));
    EXPECT_EQ(fakeCore()->calcCalls, 0);
    std::string fp;
    // Asking for the fingerprint waits for the queued analysis, so the count is 1 once it returns.
    // 0xc8 is 200 and 0x64 is 100.
    ASSERT_EQ(p->GetImageFingerprint(&fp), 0);
    EXPECT_EQ(fakeCore()->calcCalls, 1);
    EXPECT_EQ(fp.substr(0, 16), "000000c800000064");
}

TEST_F(EngineHost, SynchronousApply)
{
    IVXMPlatform* p = create();
    ASSERT_EQ(load(p, jpeg("apply.jpg", 300, 200)), 0);
    CallerStack s;
    VXMDetector detector;
    std::memset(&detector, 0, sizeof(detector));
    // The detector carries values in both directions: the scene label and skin flag come from the
    // caller and must survive, while the done, tint and cartoon flags are results.
    detector.sceneLabel = 12;
    detector.isDarkSkin = true;
    fakeCore()->tint = 1;
    EXPECT_EQ(p->ApplyCorrection(&s.stack, &detector, false), 0);
    // The corrected preview has pixels of its own, reset to the original.
    VXMImageTransfer original = emptyTransfer();
    VXMImageTransfer corrected = emptyTransfer();
    p->GetImage(&original, true, false);
    p->GetImage(&corrected, false, false);
    ASSERT_NE(corrected.data, original.data);
    EXPECT_EQ(std::memcmp(corrected.data, original.data, size_t(original.stride) * size_t(original.height)), 0);
    EXPECT_TRUE(detector.bDone);
    EXPECT_TRUE(detector.bTintDetected);
    EXPECT_EQ(detector.sceneLabel, 12);
    EXPECT_TRUE(detector.isDarkSkin);
    EXPECT_TRUE(detector.CartoonDetected) << "no descriptors: detected";
    // The same stack again: nothing to do, the last detection is copied out.
    std::memset(&detector, 0, sizeof(detector));
    // Here -1 means that nothing had to be done, yet the detector is filled in. A missing stack
    // gives the same -1, so the result alone does not tell the two apart.
    EXPECT_EQ(p->ApplyCorrection(&s.stack, &detector, false), -1);
    EXPECT_TRUE(detector.bDone);
    // A background request always runs.
    detector.bDoBGDetection = true;
    EXPECT_EQ(p->ApplyCorrection(&s.stack, &detector, false), 0);
    EXPECT_EQ(p->ApplyCorrection(&s.stack, &detector, true), 0);
    EXPECT_EQ(p->ApplyCorrection(&s.stack, nullptr, false), -1);
    EXPECT_EQ(p->ApplyCorrection(nullptr, &detector, false), -1);
}

namespace {

// Collects progress calls that arrive on another thread, so the list and the thread id are written
// under the mutex. The object must outlive the operation that holds its address as context.
struct Reports {
    std::mutex mutex;
    std::vector<std::pair<int, int>> calls;
    std::thread::id thread;
    // Static, so that it can be passed as a plain function pointer; the context leads back to the
    // object. It returns false, and the run goes on to its last step.
    static bool callback(int done, int total, void* context)
    {
        auto* r = static_cast<Reports*>(context);
        std::lock_guard<std::mutex> lock(r->mutex);
        r->calls.emplace_back(done, total);
        r->thread = std::this_thread::get_id();
        return false;
    }
    size_t count()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return calls.size();
    }
    // Polls every 5 ms, so 2000 ms means up to 400 rounds; sleeps may overrun, which makes the
    // limit approximate. The count is read once more at the end to catch a late report.
    bool waitFor(size_t n, int limitMs = 2000)
    {
        for (int i = 0; i < limitMs / 5 && count() < n; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        return count() >= n;
    }
};

} // namespace

TEST_F(EngineHost, AsynchronousApplyReportsFromItsQueue)
{
    IVXMPlatform* idle = create();
    CallerStack s;
    Reports none;
    // The call returns 0 although nothing will run, so success only means that the request was
    // accepted.
    EXPECT_EQ(idle->ApplyCorrectionFullAsync(&s.stack, Reports::callback, &none, nullptr), 0);
    EXPECT_FALSE(none.waitFor(1, 200)) << "no analysis: nothing runs";

    IVXMPlatform* p = create();
    ASSERT_EQ(load(p, jpeg("async.jpg", 300, 200)), 0);
    Reports reports;
    EXPECT_EQ(p->ApplyCorrectionFullAsync(&s.stack, Reports::callback, &reports, nullptr), 0);
    ASSERT_TRUE(reports.waitFor(8));
    {
        std::lock_guard<std::mutex> lock(reports.mutex);
        // Progress moves in jumps: 2, 3, 9 and 10 are not reported. A caller has to use the done
        // value as a position and not count the calls.
        const std::vector<std::pair<int, int>> expected
            = { { 0, 11 }, { 1, 11 }, { 4, 11 }, { 5, 11 }, { 6, 11 }, { 7, 11 }, { 8, 11 }, { 11, 11 } };
        EXPECT_EQ(reports.calls, expected);
        EXPECT_NE(reports.thread, std::this_thread::get_id());
    }

    // A callback without user data is never called.
    static std::atomic<int> calls { 0 };
    const ProgressCallback counting = [](int, int, void*) {
        ++calls;
        return false;
    };
    // Changes the stack, so that an unchanged stack cannot be the reason why no call arrives.
    s.params[0].tintOn = true;
    EXPECT_EQ(p->ApplyCorrectionFullAsync(&s.stack, counting, nullptr, nullptr), 0);
    p->toLowRes(); // waits for the apply queue
    EXPECT_EQ(calls, 0);
}

TEST_F(EngineHost, CopiesTakeTheSourceImagesAndAnalyseThem)
{
    IVXMPlatform* source = create();
    ASSERT_EQ(load(source, jpeg("copy.jpg", 1000, 800)), 0);
    const int calls = fakeCore()->calcCalls;
    IVXMPlatform* copy = VxmPlatformCreateCopy(source, 1200, false, false);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(fakeCore()->calcCalls, calls + 1);
    VXMImageTransfer a = emptyTransfer();
    VXMImageTransfer b = emptyTransfer();
    source->GetImage(&a, true, false);
    copy->GetImage(&b, true, false);
    ASSERT_EQ(b.width, a.width);
    ASSERT_NE(b.data, a.data);
    EXPECT_EQ(std::memcmp(a.data, b.data, size_t(a.stride) * size_t(a.height)), 0);
    // The source goes away before the copy's full-size image is read, which shows that the copy
    // does not depend on it. Forgetting it first keeps TearDown from releasing it again.
    forget(source);
    source->Release();
    VXMImageTransfer full = emptyTransfer();
    copy->GetImage(&full, true, true);
    EXPECT_EQ(full.width, 1000);
    EXPECT_EQ(full.data[0], b.data[0]);
    std::string fp;
    copy->GetImageFingerprint(&fp);
    EXPECT_EQ(fp.substr(0, 16), "000003e800000320");
    // The copy was not made through create, so the test has to release it.
    copy->Release();
}

// The AVX core file holds AVX2 and FMA instructions: a processor with AVX
// alone gets the plain file.
TEST(EngineHostCoreFile, AvxFileNeedsAvx2AndFma)
{
    using namespace libyuv;
    // The flags are passed in and not read from the processor, so every row is checked on any
    // machine. Each AVX feature appears without its partner to show that neither AVX2 nor FMA is
    // enough alone.
    const struct {
        const char* what;
        int flags;
        const char* file;
    } cases[] = {
        { "no flags", 0, "libVexmoorPro_x64.so" },
        { "SSE4.2", kCpuHasX86 | kCpuHasSSE2 | kCpuHasSSE42, "libVexmoorPro_x64.so" },
        { "AVX only", kCpuHasX86 | kCpuHasAVX, "libVexmoorPro_x64.so" },
        { "AVX and FMA without AVX2", kCpuHasX86 | kCpuHasAVX | kCpuHasFMA3, "libVexmoorPro_x64.so" },
        { "AVX2 without FMA", kCpuHasX86 | kCpuHasAVX | kCpuHasAVX2, "libVexmoorPro_x64.so" },
        { "AVX2 and FMA", kCpuHasX86 | kCpuHasAVX | kCpuHasAVX2 | kCpuHasFMA3, "libVexmoorPro_x64_AVX.so" },
        { "AVX-512 too", kCpuHasX86 | kCpuHasAVX | kCpuHasAVX2 | kCpuHasFMA3 | kCpuHasAVX512BW,
            "libVexmoorPro_x64_AVX.so" },
    };
    for (const auto& c : cases)
        EXPECT_STREQ(VXMPlatformImpl::coreFileForCpu(c.flags), c.file) << c.what;
}

TEST(EngineHostPaths, OverLongRawPathsAreRefused)
{
    MessageLog log;
    std::string out;
    // 511 bytes is the longest accepted path. The refused one has 1 + 511 + 4 = 516.
    const std::string fits(511, 'a');
    EXPECT_TRUE(VXMPlatformMac::rawEnginePath(fits.c_str(), &out));
    EXPECT_EQ(out, fits);
    const std::string tooLong = "/" + std::string(511, 'b') + ".dng";
    EXPECT_FALSE(VXMPlatformMac::rawEnginePath(tooLong.c_str(), &out));
    EXPECT_TRUE(log.contains("path longer than 511 bytes refused"));
    std::string make, model;
    int handle = 0;
    EXPECT_FALSE(VxmPlatformRawIsSupported(tooLong.c_str(), &make, &model, &handle));
    // A null output is refused like a path that is too long, and make stays empty through both
    // calls.
    EXPECT_FALSE(VxmPlatformRawIsSupported("a.dng", nullptr, &model, &handle));
    EXPECT_TRUE(make.empty());
}

// A queued operation that waits for the image while a load holds it gives
// up once its queue is cancelled, so a load that cancels and waits for that
// queue can never wait for it forever.
TEST_F(EngineHost, QueuedReadersGiveUpWhenCancelled)
{
    IVXMPlatform* p = create();
    const std::string file = jpeg("held.jpg", 200, 100);
    ASSERT_EQ(load(p, file), 0);
    // Set after the first load, so only the load on the other thread is slow.
    fakeCore()->calcDelayMs = 600;
    std::atomic<bool> loading { false };
    std::thread loader([&] {
        loading = true;
        load(p, file); // analyses at once, holding the image the whole time
    });
    while (!loading)
        std::this_thread::yield();
    // The flag is set just before the load starts, so this pause gives the loader time to take
    // hold of the image.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));

    SerialQueue queue;
    std::atomic<bool> returned { false };
    VXMImageTransfer seen = emptyTransfer();
    queue.addOperation([&] {
        p->GetImage(&seen, true, false);
        returned = true;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(returned) << "waits while the load runs";
    // About 150 ms of the 600 ms analysis have passed here. A reader that returns within the next
    // 200 ms therefore gave up and did not just wait for the load to end.
    const auto cancelled = std::chrono::steady_clock::now();
    queue.cancelAllOperations();
    // The operation writes to locals by reference, so it has to finish before they are read or
    // destroyed.
    queue.waitUntilAllOperationsAreFinished();
    // EXPECT and not ASSERT: leaving the test before join would destroy a running std::thread,
    // which ends the whole process.
    EXPECT_LT(std::chrono::steady_clock::now() - cancelled, std::chrono::milliseconds(200));
    EXPECT_TRUE(returned);
    EXPECT_EQ(seen.data, nullptr);
    loader.join();
}
