/*
 * Runs the Qt-side bridge against a fake engine host, so that no real engine is needed. A test
 * sets pictures, face lists and status codes in the host's fields, calls the bridge, and then
 * reads back what the host recorded or what came out as a QImage. The fixture builds a fresh host
 * and bridge for its tests; the static helpers at the end need neither. The product id is shared
 * by the whole process and changes how thumbnails are cut, so a test that switches it affects the
 * code that runs after it.
 */
#include "QVXMPlatform.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <iterator>
#include <memory>
#include <vector>

#include <QDir>
#include <QFile>
#include <QStandardPaths>

#include "DefaultParams.h"
#include "Environment.h"
#include "FakeEngineHost.h"
#include "FileSizeLimit.h"
#include "QVXMParams.h"

namespace {

using Picture = FakeEngineHost::Picture;

// Builds a face from an id and two eye positions, with the other fields zeroed. Roll and x are
// filled with values that do not fit the eyes, so a test can tell whether the bridge works them
// out again or passes them through.
VXM_FACE faceWithEyes(int id, int x1, int y1, int x2, int y2)
{
    VXM_FACE face;
    std::memset(&face, 0, sizeof(face));
    face.id = id;
    face.eye1X = x1;
    face.eye1Y = y1;
    face.eye2X = x2;
    face.eye2Y = y2;
    face.roll = 3;
    face.x = 999; // not copied
    return face;
}

class BridgeOverFakeHost : public ::testing::Test {
protected:
    // Sets the id before the test body because other tests leave a different one behind.
    void SetUp() override { Environment::setProductId("Vexmoor Deskline v3"); }

    // Must stay declared before the bridge: members are destroyed in reverse order, so the host is
    // still there while the bridge is torn down.
    FakeEngineHost host;
    QVXMPlatform bridge { &host, true };
};

} // namespace

// The caller's single layer becomes layer 0 of a stack of four, and the other three layers hold
// the defaults.
TEST_F(BridgeOverFakeHost, LoadHandsOnADefaultStackWithTheCallersLayerAndFaces)
{
    VXMParams layer;
    DefaultParams::initializeDefaultParams(&layer);
    // Makes layer 0 differ from a default layer, otherwise the check could not show that the
    // caller's values arrived.
    layer.iStrength = 77;
    const QList<VXM_FACE> faces = { faceWithEyes(3, 10, 20, 30, 20), faceWithEyes(9, 50, 60, 70, 62) };

    EXPECT_EQ(bridge.loadImageFromFile(QStringLiteral("/pictures/Bild-ä.jpg"), &layer, 2400, nullptr, nullptr,
                  nullptr, faces),
        0);

    // The host takes the path as UTF-8 bytes: the one character ä arrives as the two bytes c3 a4.
    EXPECT_EQ(host.loadedPath, "/pictures/Bild-\xc3\xa4.jpg");
    EXPECT_EQ(host.loadedPreviewSize, 2400);
    EXPECT_TRUE(host.loadedWithScaling); // a local scaling stands in for a null one
    ASSERT_TRUE(host.loadStack.given);
    ASSERT_EQ(host.loadStack.count, 4);
    EXPECT_EQ(host.loadStack.params[0].iStrength, 77);
    VXMParams defaults;
    DefaultParams::initializeDefaultParams(&defaults);
    for (int i = 1; i < 4; ++i)
        EXPECT_EQ(host.loadStack.params[i].iStrength, defaults.iStrength) << i;
    EXPECT_EQ(host.loadStack.masks[0].type, 1u);
    ASSERT_EQ(host.loadStack.faces.size(), 2u);
    EXPECT_EQ(host.loadStack.faces[0].id, 3);
    EXPECT_EQ(host.loadStack.faces[0].eye2X, 30);
    // Box and angle follow from the eyes: level eyes 20 pixels apart.
    EXPECT_EQ(host.loadStack.faces[0].roll, 0);
    // The eyes are at x 10 and 30, so 20 pixels apart, and the square box is 2.2 times that: 44.
    EXPECT_EQ(host.loadStack.faces[0].width, 44);
    EXPECT_EQ(host.loadStack.faces[0].height, 44);
    EXPECT_NE(host.loadStack.faces[0].x, 999);
    EXPECT_EQ(host.loadStack.faces[1].id, 9);
    EXPECT_EQ(host.loadStack.faces[1].eye2Y, 62);

    // A failing status from the host comes back unchanged, and a null layer is accepted. The first
    // load left two recorded faces, so the empty list shows that this call handed over its own.
    host.loadStatus = -1;
    EXPECT_EQ(bridge.loadImageFromFile(QStringLiteral("/p.jpg"), nullptr, 1200), -1);
    EXPECT_TRUE(host.loadStack.faces.empty());
}

// Checks how the bridge picks the file name to write: TIFF, JPEG and PNG extensions are kept in
// the case given, other extensions are replaced by .jpg, and a name without one gets .jpg added.
TEST_F(BridgeOverFakeHost, OutputPathsGetASavedExtension)
{
    struct Case {
        const char* given;
        const char* written;
    };
    // A trailing dot counts as an empty extension, so "photo." becomes "photo.jpg" and not
    // "photo..jpg".
    const Case cases[] = {
        { "/out/photo.heic", "/out/photo.jpg" },
        { "/out/photo.TIF", "/out/photo.TIF" },
        { "/out/photo.tiff", "/out/photo.tiff" },
        { "/out/photo.JPeG", "/out/photo.JPeG" },
        { "/out/photo.png", "/out/photo.png" },
        { "/out/photo.bmp", "/out/photo.jpg" },
        { "/out/photo", "/out/photo.jpg" },
        { "/out/photo.", "/out/photo.jpg" },
        // A dot in a folder name is no extension.
        { "/out/v1.2/photo", "/out/v1.2/photo.jpg" },
        { "/out/v1.2/photo.gif", "/out/v1.2/photo.jpg" },
    };
    QVXMParams stack(4);
    for (const Case& c : cases) {
        EXPECT_EQ(bridge.processImageFromPath(QStringLiteral("/in/a.jpg"), QString::fromUtf8(c.given), &stack,
                      true, nullptr, nullptr, false, QStringLiteral("note"), nullptr, 2, 5, nullptr, nullptr, {},
                      nullptr),
            0);
        EXPECT_EQ(host.processDestination, c.written) << c.given;
    }
    EXPECT_EQ(host.processSource, "/in/a.jpg");
    EXPECT_EQ(host.processComment, "note");
    EXPECT_EQ(host.processStack.count, 4);
    EXPECT_EQ(host.processFileNumber, 2);
    EXPECT_EQ(host.processFilesTotal, 5);

    // A null stack is refused with -1 before the host is reached, so the call count stays at the
    // ten table rows.
    EXPECT_EQ(bridge.processImageFromPath(QStringLiteral("/in/a.jpg"), QStringLiteral("/out/b.jpg"), nullptr, true,
                  nullptr, nullptr, false, QString(), nullptr, 1, 1, nullptr, nullptr, {}, nullptr),
        -1);
    EXPECT_EQ(host.processCalls, int(std::size(cases)));
}

// Checks the changes made to a stack on its way to the host: graduated masks are dropped, the
// version is filled in, and the automatic skin tone of layer 0 is turned into fixed values.
TEST_F(BridgeOverFakeHost, ApplyConvertsTheStackAndResolvesLayerZero)
{
    QVXMParams stack(4);
    stack.masks[1].type = 1; // graduated filters are off: both masks go
    stack.masks[2].type = 1;
    stack.masks[3].type = 2;
    stack.params[0].iPCVersion = 0;
    stack.params[0].bSkintoneAuto = true;
    stack.params[0].iSkintoneAutoStrength = 50;
    // The host's suggestions are scaled by the layer's strength of 50 percent: 60 becomes 30 for
    // the LUT and 30 becomes 15 for the exposure.
    host.autoSkintoneLut = 60;
    host.autoSkintoneExposure = 30;
    QVXMAIDetection detection;
    detection.doneFlag = 1;
    detection.skinValue = 4;
    // The returned detector belongs to the caller; the smart pointer deletes it at the end of the
    // test.
    std::unique_ptr<VXMDetector> detector(QVXMPlatform::defaultDetector());

    EXPECT_EQ(bridge.applyCorrection(&stack, detector.get(), detection, true), 0);

    ASSERT_EQ(host.applyStack.count, 4);
    // Layer 0 keeps its mask type 1 although layers 1 and 2 lose theirs, so the filter rule must
    // skip the base layer. Type 2 on layer 3 is not affected either.
    EXPECT_EQ(host.applyStack.masks[0].type, 1u);
    EXPECT_EQ(host.applyStack.masks[1].type, 0u);
    EXPECT_EQ(host.applyStack.masks[2].type, 0u);
    EXPECT_EQ(host.applyStack.masks[3].type, 2u);
    EXPECT_EQ(host.applyStack.params[0].iPCVersion, Environment::pcversion());
    // The type comes from the detection's skinValue, and the host was asked for its suggestion
    // with the same 4.
    EXPECT_EQ(host.applyStack.params[0].iSkintoneType, 4);
    EXPECT_EQ(host.applyStack.params[0].iSkintoneStrengthLut, 30);
    EXPECT_EQ(host.applyStack.params[0].iSkintoneStrengthExposure, 15);
    EXPECT_FALSE(host.applyStack.params[0].bSkintoneAuto);
    EXPECT_EQ(host.autoSkintoneType, 4);
    EXPECT_EQ(host.applyDetector, detector.get());
    EXPECT_TRUE(host.applyFullSize);
    // The caller's stack is the one changed.
    EXPECT_FALSE(stack.params[0].bSkintoneAuto);
    // Since the stack is edited in place, a caller that needs the masks or the automatic flag
    // again has to keep its own copy.
    EXPECT_EQ(stack.masks[1].type, 0u);

    // A stack of one layer is passed on with its count and is not padded to four. The callback is
    // a plain function, so the bridge travels as its user data.
    QVXMParams single(1);
    EXPECT_EQ(bridge.applyCorrectionFullAsync(&single, detector.get(), QVXMAIDetection()), 0);
    EXPECT_EQ(host.asyncStack.count, 1);
    EXPECT_EQ(host.asyncCallback, &QVXMPlatform::correctionCallBack);
    EXPECT_EQ(host.asyncUserData, &bridge);
}

// Progress that arrives after the bridge is deleted must be dropped without touching the dead
// object.
TEST_F(BridgeOverFakeHost, ProgressReachesOnlyALiveBridge)
{
    // This is a second bridge on the same host. The fixture's bridge stays alive after this one is
    // deleted, so the callback has to recognise the particular bridge and not just that one
    // exists.
    auto* owner = new QVXMPlatform(&host, true);
    std::vector<std::pair<int, int>> seen;
    // A connection without a receiver object runs directly in the emitting call, so the vector is
    // filled by the time the callback returns.
    QObject::connect(owner, &QVXMPlatform::progress, [&](int done, int total) { seen.emplace_back(done, total); });
    QVXMParams stack(4);
    VXMDetector detector;
    std::memset(&detector, 0, sizeof(detector));
    ASSERT_EQ(owner->applyCorrectionFullAsync(&stack, &detector, QVXMAIDetection()), 0);

    // The callback returns false here and also after the deletion, so its result does not tell
    // whether the progress was delivered.
    EXPECT_FALSE(host.asyncCallback(3, 11, host.asyncUserData));
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0], std::make_pair(3, 11));

    // The host is someone else's and outlives the bridge with the
    // correction still queued.
    delete owner;
    // Deleting a bridge must not release the host, which the fixture still uses.
    EXPECT_FALSE(host.released);
    EXPECT_FALSE(host.asyncCallback(4, 11, host.asyncUserData));
    EXPECT_EQ(seen.size(), 1u);
}

// Checks that pixels survive the trip into a QImage for packed, padded, four-sample and
// reversed-order rows.
TEST_F(BridgeOverFakeHost, ImagesComeBackWithTheirRowsAndOwner)
{
    struct Case {
        const char* name;
        int width;
        int channels;
        int stride; // 0: packed
        bool bgr;
        QImage::Format format;
        const char* owned;
    };
    // The padded case has 5 * 3 = 15 bytes of pixels in a stride of 24, so code that assumes
    // packed rows would shift from the second row on. Rows already in red-green-blue order are
    // tagged "platform"; reordered ones are tagged "app".
    const Case cases[] = {
        { "packed three-sample rows", 5, 3, 0, false, QImage::Format_RGB888, "platform" },
        { "padded rows", 5, 3, 24, false, QImage::Format_RGB888, "platform" },
        { "four samples", 7, 4, 0, false, QImage::Format_RGBA8888, "platform" },
        { "blue-green-red", 5, 3, 0, true, QImage::Format_RGB888, "app" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        host.original = Picture::pattern(c.width, 4, c.channels, c.stride, c.bgr);
        QImage out;
        ASSERT_EQ(bridge.getImage(out, true, false), 0);
        EXPECT_EQ(out.size(), QSize(c.width, 4));
        EXPECT_EQ(out.format(), c.format);
        EXPECT_EQ(out.text(QStringLiteral("owned")), QString::fromUtf8(c.owned));
        int worst = 0;
        for (int y = 0; y < 4; ++y) {
            // Goes through the scan line because the rows of the QImage may be padded as well.
            const uchar* row = out.constScanLine(y);
            for (int x = 0; x < c.width; ++x)
                for (int s = 0; s < c.channels; ++s) {
                    // For reversed input, output sample 0 is compared with source sample 2, 1 with
                    // 1 and 2 with 0; a fourth sample would keep its place.
                    const int from = c.bgr && s < 3 ? 2 - s : s;
                    // Keeps the largest difference, so a broken case gives one failure and not one
                    // per sample.
                    worst = std::max(worst, std::abs(int(row[x * c.channels + s]) - host.original.sample(x, y, from)));
                }
        }
        EXPECT_LE(worst, 1); // the display conversion may round
    }

    // A corrected image the host does not hold.
    QImage out;
    EXPECT_EQ(bridge.getImage(out, false, true), -3);
    EXPECT_TRUE(out.isNull());
}

// The file name describes the layout: 64 pixels of 4 samples give the stride of 256.
TEST_F(BridgeOverFakeHost, RawDumpsReportFailedWrites)
{
    host.corrected = Picture::pattern(64, 48, 4);
    const QDir folder(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
        + QStringLiteral("/Dornak/Vexmoor Shared"));
    const QString name = QStringLiteral("low_64x48_stride=256_alpha_RGB.raw");
    // Removes what an earlier run left, otherwise the check that a failed dump leaves no file
    // would fail for the wrong reason.
    QFile::remove(folder.filePath(name));

    // A full disk: nothing is written and the dump fails.
    {
        // The dump needs 48 * 256 = 12288 bytes, so a limit of 4096 stops it part way. The limit
        // must end with this block for the second dump to succeed.
        const FileSizeLimit full(4096);
        ASSERT_TRUE(full.active());
        EXPECT_FALSE(bridge.dumpRaw(false, false));
    }
    EXPECT_FALSE(folder.exists(name));

    ASSERT_TRUE(bridge.dumpRaw(false, false));
    QFile dump(folder.filePath(name));
    ASSERT_TRUE(dump.open(QIODevice::ReadOnly));
    const QByteArray rows = dump.readAll();
    ASSERT_EQ(rows.size(), 48 * 256);
    // The file is bare rows without a header, so sample 2 of pixel 7 in row 5 is at 1280 + 28 + 2
    // = 1310.
    EXPECT_EQ(uint8_t(rows[256 * 5 + 4 * 7 + 2]), host.corrected.sample(7, 5, 2));
}

// Without a full-size image the bridge answers -3 by itself; the zero call counts show that the
// host was not asked.
TEST_F(BridgeOverFakeHost, OperationsThatNeedAnImageAnswerMinusThreeWithoutOne)
{
    VXM_HISTOGRAM histogram;
    VXM_FACE* faces = nullptr;
    VXM_FACE_FD* boxes = nullptr;
    int count = -1;
    EXPECT_FALSE(bridge.hasImage());
    EXPECT_EQ(bridge.getHistogram(&histogram, nullptr, true), -3);
    EXPECT_EQ(bridge.getFaceList(&faces, &count), -3);
    EXPECT_EQ(bridge.getFaceListFD(&boxes, &count), -3);
    EXPECT_EQ(host.histogramCalls, 0);
    EXPECT_EQ(host.faceListCalls, 0);
    EXPECT_EQ(host.faceListFDCalls, 0);
    EXPECT_EQ(bridge.lowResImageSize(), QSize(0, 0));
    EXPECT_EQ(bridge.fullResImageSize(), QSize(0, 0));

    // A preview alone is not enough.
    host.original = Picture::pattern(8, 8, 3);
    EXPECT_EQ(bridge.getHistogram(&histogram, nullptr, true), -3);

    host.originalFull = Picture::pattern(16, 16, 3);
    EXPECT_TRUE(bridge.hasImage());
    EXPECT_EQ(bridge.getHistogram(&histogram, nullptr, true), 0);
    EXPECT_EQ(bridge.getFaceList(&faces, &count), 0);
    EXPECT_EQ(bridge.getFaceListFD(&boxes, &count), 0);
    EXPECT_EQ(host.histogramCalls, 1);
    EXPECT_EQ(bridge.lowResImageSize(), QSize(8, 8));
    EXPECT_EQ(bridge.fullResImageSize(), QSize(16, 16));

    // The start values of -1 show that bgr and alpha are really written, as 0 is the expected
    // answer.
    int width = 0, height = 0, stride = 0, bgr = -1, alpha = -1;
    // The result is the host's own buffer and not a copy, so it is valid no longer than the host's
    // image.
    EXPECT_EQ(bridge.getOriginalFullBuffer8(&width, &height, &stride, &bgr, &alpha), host.originalFull.pixels.data());
    EXPECT_EQ(width, 16);
    EXPECT_EQ(stride, 48);
    EXPECT_EQ(bgr, 0);
    EXPECT_EQ(alpha, 0);
}

// The id given by the caller is replaced by one above the highest in the host's list: 1 and 5 give
// 6. An empty list gives 2 but a list that fails gives 1, so the two must be kept apart.
TEST_F(BridgeOverFakeHost, AddedFaceTakesTheNextId)
{
    struct Case {
        const char* name;
        std::vector<int> existing;
        int listStatus;
        int expectedId;
    };
    const Case cases[] = {
        { "ids 1 and 5", { 1, 5 }, 0, 6 },
        { "no faces", {}, 0, 2 },
        { "no list", {}, -1, 1 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        host.faceList.clear();
        for (int id : c.existing)
            host.faceList.push_back(faceWithEyes(id, 0, 0, 10, 0));
        host.faceListStatus = c.listStatus;
        host.addedFaces.clear();
        VXM_FACE face = faceWithEyes(0, 100, 100, 140, 100);
        EXPECT_EQ(bridge.addFaces(&face, 1), 0);
        ASSERT_EQ(host.addedFaces.size(), 1u);
        EXPECT_EQ(host.addedFaces[0].id, c.expectedId);
    }

    host.addedFaces.clear();
    // More than one face in a call is refused as a whole: neither of the two reaches the host.
    VXM_FACE two[2] = { faceWithEyes(0, 0, 0, 9, 0), faceWithEyes(0, 0, 0, 9, 0) };
    EXPECT_EQ(bridge.addFaces(two, 2), -1);
    EXPECT_TRUE(host.addedFaces.empty());
}

TEST_F(BridgeOverFakeHost, ThumbnailIsTurnedScaledAndReleased)
{
    host.thumbnail = Picture::pattern(300, 200, 3);
    host.thumbnailOrientation = 6;
    QImage out;
    ASSERT_EQ(bridge.getThumbnail(out, QStringLiteral("/p/a.jpg"), QSize(200, 300)), 0);
    // The host is asked for the longer side of the wanted size, 300 of 200 x 300.
    EXPECT_EQ(host.thumbnailSize, 300);
    // The host's picture is already released here, so the result must hold its own pixels.
    EXPECT_EQ(host.liveImages, 0);
    EXPECT_EQ(out.size(), QSize(200, 300));
    EXPECT_EQ(out.text(QStringLiteral("owned")), QStringLiteral("app"));
    // Turned a quarter clockwise: the top-left pixel was the bottom-left one.
    const QColor topLeft = out.pixelColor(0, 0);
    EXPECT_EQ(topLeft.red(), host.thumbnail.sample(0, 199, 0));
    EXPECT_EQ(topLeft.green(), host.thumbnail.sample(0, 199, 1));

    // The product build fills the size and crops around the centre.
    Environment::setProductId("Lumvane Photo");
    host.thumbnailOrientation = 1;
    ASSERT_EQ(bridge.getThumbnail(out, QStringLiteral("/p/a.jpg"), QSize(100, 100)), 0);
    EXPECT_EQ(out.size(), QSize(100, 100));
    Environment::setProductId("Vexmoor Deskline v3");
    ASSERT_EQ(bridge.getThumbnail(out, QStringLiteral("/p/a.jpg"), QSize(100, 100)), 0);
    // Here the picture fits inside the size: 300 x 200 shrinks to a width of 100, and the height
    // of 66.7 is cut to 66.
    EXPECT_EQ(out.size(), QSize(100, 66));
    EXPECT_EQ(host.liveImages, 0);

    host.thumbnailStatus = -1;
    EXPECT_EQ(bridge.getThumbnail(out, QStringLiteral("/p/b.jpg"), QSize(100, 100)), -1);
}

TEST_F(BridgeOverFakeHost, MasksAreCopiedAndReleased)
{
    host.firstMask = Picture::pattern(128, 64, 4);
    host.secondMask = Picture::pattern(128, 64, 4);
    QVXMParams stack(4);
    QImage mask;
    QImage overlay;
    ASSERT_EQ(bridge.getMask(mask, overlay, 1, 2, QSize(200, 100), &stack), 0);
    // The host gets one size and an aspect ratio: 200 x 100 is asked for as 128 with ratio 2,
    // which matches the 128 x 64 masks.
    EXPECT_EQ(host.maskSize, 128);
    EXPECT_FLOAT_EQ(host.maskAspect, 2.0f);
    EXPECT_EQ(host.liveImages, 0);
    EXPECT_EQ(mask.size(), QSize(128, 64));
    EXPECT_EQ(mask.format(), QImage::Format_ARGB32_Premultiplied);
    // Byte 5 of a row with four bytes per pixel is sample 1 of pixel 1.
    EXPECT_EQ(mask.constScanLine(1)[5], host.firstMask.sample(1, 1, 1));
    EXPECT_EQ(overlay.text(QStringLiteral("owned")), QStringLiteral("app"));
    EXPECT_EQ(mask.text(QStringLiteral("owned")), QStringLiteral("app"));

    host.maskStatus = -1;
    EXPECT_EQ(bridge.getMask(mask, overlay, 1, 2, QSize(200, 100), &stack), -1);
}

TEST_F(BridgeOverFakeHost, PointsAndRectanglesScaleBetweenPreviewAndFullSize)
{
    // With no images there is no ratio to scale by, and the answer is the origin.
    EXPECT_EQ(bridge.transformPoint(QPoint(10, 5), true), QPoint(0, 0));
    host.original = Picture::pattern(100, 50, 3);
    host.originalFull = Picture::pattern(400, 200, 3);
    EXPECT_EQ(bridge.transformPoint(QPoint(10, 5), true), QPoint(40, 20));
    // The ratio is 4, so 43 / 4 = 10.75 and 21 / 4 = 5.25 are both rounded down.
    EXPECT_EQ(bridge.transformPoint(QPoint(43, 21), false), QPoint(10, 5));
    const QRect full = bridge.transformRect(QRect(10, 5, 20, 10), true);
    EXPECT_EQ(full, QRect(40, 20, 80, 40));
    // QRect::right() is left + width - 1, here 40 + 80 - 1; scaling the right edge itself would
    // give another width.
    EXPECT_EQ(full.right(), 119);
}

TEST(QVXMPlatformStatics, ResizeTakesOnlyMatchingEightBitImages)
{
    // A source of one value gives 200 whatever the filter, so the test depends on the layout
    // alone.
    std::vector<uint8_t> from(4 * 4 * 3, 200);
    std::vector<uint8_t> to(2 * 8, 7); // two rows of 6 bytes with 2 bytes padding
    QVXMIMAGE source { 4, 4, 12, 1, 0, 0, from.data() };
    QVXMIMAGE target { 2, 2, 8, 1, 0, 0, to.data() };
    ASSERT_TRUE(QVXMPlatform::QVXM_Resize(&source, &target));
    EXPECT_EQ(to[0], 200);
    EXPECT_EQ(to[5], 200);
    EXPECT_EQ(to[6], 7); // padding untouched
    // The second row starts at the stride of 8, not at the 6 bytes of pixels.
    EXPECT_EQ(to[8], 200);

    // The refusals change one field at a time from the pair accepted above, so each shows the
    // effect of that field.
    QVXMIMAGE otherFormat = target;
    otherFormat.format = 2;
    EXPECT_FALSE(QVXMPlatform::QVXM_Resize(&source, &otherFormat));
    QVXMIMAGE withAlpha = target;
    withAlpha.alpha = 1;
    EXPECT_FALSE(QVXMPlatform::QVXM_Resize(&source, &withAlpha));
    QVXMIMAGE deep = source;
    deep.depth = 1;
    EXPECT_FALSE(QVXMPlatform::QVXM_Resize(&deep, &target));
}

TEST(QVXMPlatformStatics, DetectorsAndDefaultRecords)
{
    std::unique_ptr<VXMDetector> detector(QVXMPlatform::defaultDetector());
    const VXMDetector zero {};
    EXPECT_EQ(std::memcmp(detector.get(), &zero, sizeof(zero)), 0);
    detector->bDone = true;
    detector->iAutoexposure = 12;
    detector->isDarkSkin = true;
    detector->sceneLabel = 42;
    // The reset clears the results of a run and switches background detection on, but keeps the
    // skin and scene findings.
    QVXMPlatform::resetDetector(detector.get(), true);
    EXPECT_FALSE(detector->bDone);
    EXPECT_EQ(detector->iAutoexposure, 0);
    EXPECT_TRUE(detector->isDarkSkin);
    EXPECT_EQ(detector->sceneLabel, 42);
    EXPECT_TRUE(detector->bDoBGDetection);

    Environment::setProductId("Lumvane Photo");
    VXMParams viaBridge;
    VXMParams direct;
    QVXMPlatform::initializeDefaultParams(&viaBridge);
    DefaultParams::initializeDefaultParams(&direct);
    EXPECT_EQ(std::memcmp(&viaBridge, &direct, sizeof(direct)), 0);
    QVXMPlatform::initializeEmptyParams(&viaBridge);
    // Even empty parameters are fully opaque; a zero-filled record would not do.
    EXPECT_EQ(viaBridge.pcOpacity, 100);
    EXPECT_EQ(QVXMPlatform::defaultRawParams()->iTemperature, 6500);
}
