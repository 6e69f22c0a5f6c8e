// The Photoshop host path with a fake host: a filter record over a document
// buffer, an advanceState that hands out the requested rectangles, and a
// displayPixels that draws inverted colours.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "EngineHostTesting.h"
#include "FileTesting.h"
#include "PhotoshopHost.h"
#include "VXMPlatformImpl.h"
#include "VXMPlatformMac.h"

using namespace testing_support;
using namespace filetesting;

namespace {

// State shared by the test body and the callbacks below: the tests fill the buffers and set
// refuse, and the callbacks read them and log what they were asked to do.
struct FakeHost {
    int width = 0;
    int height = 0;
    int planes = 3;
    int depth = 8;
    std::vector<uint8_t> document;
    std::vector<uint8_t> output;
    FilterRecord record;
    BigDocumentStruct big;
    int advanceCalls = 0;
    bool refuse = false;
    // One entry per displayPixels call, in call order, so its size also counts the conversions.
    std::vector<int> tileWidths;
    std::vector<int> progress;

    // Samples are interleaved and rows carry no padding: 1000 pixels of 8 bits take 3000 bytes, 64
    // pixels of 16 bits take 384.
    int rowBytes() const { return width * planes * depth / 8; }
};

// advanceState and progressProc get no context argument, so they reach the fake host through this
// pointer. It must be set before a platform call can invoke them; the fixture's SetUp does that.
FakeHost* g_host = nullptr;

// Serves a request without copying: inData points straight into the document at the first
// requested row, with the full row stride. The document vector must therefore not be resized while
// a call is using the record.
int16_t advanceState()
{
    FakeHost& h = *g_host;
    ++h.advanceCalls;
    // The call is counted before the refusal. The tests expect the platform to turn this non-zero
    // result into -1.
    if (h.refuse)
        return -30;
    const VRect in = GetInRect(&h.record);
    h.record.inData = h.document.data() + size_t(in.top) * size_t(h.rowBytes());
    h.record.inRowBytes = h.rowBytes();
    h.record.outData = h.output.data();
    h.record.outRowBytes = h.rowBytes();
    return 0;
}

// Stores whole percent, rounded down, so 1 of 10 becomes 10. total must not be zero.
void progressProc(int32_t done, int32_t total)
{
    g_host->progress.push_back(done * 100 / total);
}

// Draws each planar pixel inverted into the meshed target.
int16_t displayPixels(const PSPixelMap* map, const VRect* rect, int32_t, int32_t, void* platformContext)
{
    auto* target = static_cast<PSPlatformContext*>(platformContext);
    // The rectangle gives only the size here; reading starts at the beginning of each plane and
    // its left and top are not added.
    const int w = rect->right - rect->left, h = rect->bottom - rect->top;
    g_host->tileWidths.push_back(w);
    const auto* planes = static_cast<const uint8_t*>(map->baseAddr);
    for (int y = 0; y < h; ++y) {
        // The planar rows come bottom-up.
        uint8_t* out = target->pixels + size_t(h - 1 - y) * size_t(target->rowBytes);
        for (int x = 0; x < w; ++x)
            for (int c = 0; c < 3; ++c) {
                // Plane c starts c * planeBytes into the buffer, and its rows are map->rowBytes
                // apart. A sample of 20 comes out as 235.
                const uint8_t v = uint8_t(255 - planes[size_t(c) * size_t(map->planeBytes) + size_t(y) * map->rowBytes + x]);
                if (target->bitsPerSample == 8) {
                    out[4 * x + c] = v;
                    out[4 * x + 3] = 255;
                } else {
                    auto* o = reinterpret_cast<uint16_t*>(out);
                    // Multiplying by 257 spreads 8 bits over the full 16-bit range: 255 becomes
                    // 65535 and 235 becomes 60395.
                    o[4 * x + c] = uint16_t(v * 257);
                    o[4 * x + 3] = 65535;
                }
            }
    }
    return 0;
}

// Gives each test a fresh fake host and takes care of the platform objects. Objects made with
// create() are released in TearDown, so the tests must not release them themselves.
class PhotoshopHost : public ::testing::Test {
protected:
    void SetUp() override
    {
        resetFakes();
        g_host = &m_host;
    }
    void TearDown() override
    {
        // Release leaves the memory of an object that served the host to
        // the host, which frees it.
        for (IVXMPlatform* p : m_objects) {
            auto* impl = static_cast<VXMPlatformImpl*>(p);
            // This has to be read before Release, because an object that did not serve the host
            // may not be touched afterwards. An object that never loaded an image can have no
            // image state, hence the null check.
            const bool hostKeeps = impl->imageState() && impl->imageState()->isPhotoshopPlugin();
            p->Release();
            if (!hostKeeps)
                continue;
            EXPECT_EQ(p->LoadImageFromPhotoshop(&m_host.record, nullptr, 10, nullptr, true, "", nullptr), -1)
                << "a released object refuses work";
            // Takes the host's part and frees the memory that Release left behind, through the
            // implementation type.
            delete impl;
        }
        g_host = nullptr;
    }

    IVXMPlatform* create()
    {
        IVXMPlatform* p = VxmPlatformCreate("Lumvane", fakeBin("full").c_str(), "", "", true, false, 0);
        m_objects.push_back(p);
        return p;
    }

    // Builds the document and a matching record. A value of 0 selects a pattern; any other value
    // fills all samples with it. The callback logs and the refuse flag are left as they are.
    void makeDocument(int width, int height, int depth, uint16_t value = 0)
    {
        m_host.width = width;
        m_host.height = height;
        m_host.depth = depth;
        m_host.document.assign(size_t(m_host.rowBytes()) * height, 0);
        m_host.output.assign(m_host.document.size(), 0);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width * 3; ++x) {
                // x counts samples, not pixels. The pattern stays within 20 to 219, so inverted
                // values (235 down to 36) differ from the zeros of an untouched buffer.
                const uint16_t v = value ? value : uint16_t((x + y) % 200 + 20);
                if (depth == 8)
                    m_host.document[size_t(y) * m_host.rowBytes() + x] = uint8_t(v);
                else
                    reinterpret_cast<uint16_t*>(m_host.document.data() + size_t(y) * m_host.rowBytes())[x] = v;
            }
        // Clearing the record also leaves bigDocumentData null, so the rectangle functions use the
        // classic 16-bit fields, and width and height must fit in int16_t.
        std::memset(&m_host.record, 0, sizeof(m_host.record));
        FilterRecord& r = m_host.record;
        r.imageSize = Point16 { int16_t(height), int16_t(width) };
        r.filterRect = Rect16 { 0, 0, int16_t(height), int16_t(width) };
        r.inLoPlane = 0;
        r.inHiPlane = 2;
        r.imageMode = depth == 16 ? plugInModeRGB48 : plugInModeRGBColor;
        r.depth = depth;
        r.advanceState = advanceState;
        r.progressProc = progressProc;
        r.displayPixels = displayPixels;
    }

    FakeHost m_host;
    std::vector<IVXMPlatform*> m_objects;
};

} // namespace

TEST(PhotoshopRecord, ClassicAndBigDocumentRectangles)
{
    FilterRecord r;
    std::memset(&r, 0, sizeof(r));
    r.filterRect = Rect16 { -1, 2, 300, 400 };
    EXPECT_EQ(GetFilterRect(&r).top, -1);
    EXPECT_EQ(GetFilterRect(&r).right, 400);
    SetInRect(&r, VRect { 0, 0, 70000, 5 });
    // 70000 - 65536 leaves 4464 in the classic field.
    EXPECT_EQ(r.inRect.bottom, int16_t(70000 & 0xFFFF)); // cut to 16 bits

    BigDocumentStruct big;
    std::memset(&big, 0, sizeof(big));
    big.filterRect32 = VRect { 0, 0, 50000, 60000 };
    // The pointer alone does not switch to the 32-bit rectangles; the next two checks show that
    // the flag is needed as well.
    r.bigDocumentData = &big;
    EXPECT_EQ(GetFilterRect(&r).right, 400); // flag clear: classic fields
    big.PluginUsing32BitCoordinates = 1;
    EXPECT_EQ(GetFilterRect(&r).right, 60000);
    SetOutRect(&r, VRect { 1, 2, 40000, 50000 });
    EXPECT_EQ(big.outRect32.bottom, 40000);
    // The classic field keeps the zero from the memset, so the setter wrote just one of the two
    // forms.
    EXPECT_EQ(r.outRect.bottom, 0);
}

TEST_F(PhotoshopHost, LoadingShowsTheDocumentAsTheHostDoes)
{
    makeDocument(1000, 300, 8);
    IVXMPlatform* p = create();
    float scaling = 0;
    ASSERT_EQ(p->LoadImageFromPhotoshop(&m_host.record, nullptr, 500, &scaling, true, "", nullptr), 0);
    // 1000 pixels across are fitted into the requested 500.
    EXPECT_FLOAT_EQ(scaling, 0.5f);
    VXMImageTransfer full;
    ASSERT_EQ(p->GetImage(&full, true, true), 0);
    EXPECT_EQ(full.width, 1000);
    EXPECT_EQ(full.height, 300);
    // The shown original went through the host's display procedure.
    EXPECT_EQ(full.data[0], 255 - m_host.document[0]);
    // The last pixel checks the row order too: displayPixels flips the rows, so the caller must
    // have handed them over bottom-up. The sample here is (2997 + 299) % 200 + 20 = 116, shown as
    // 139.
    EXPECT_EQ(full.data[size_t(full.stride) * 299 + 4 * 999], 255 - m_host.document[size_t(m_host.rowBytes()) * 299 + 3 * 999]);
    // Tiles of 512 and 488 pixels across, the helpers remade for the second.
    const std::vector<int> fullTiles(m_host.tileWidths.end() - 2, m_host.tileWidths.end());
    // Only the last two entries are compared, as the load may have drawn other tiles earlier.
    EXPECT_EQ(fullTiles, (std::vector<int> { 512, 488 }));

    m_host.refuse = true;
    EXPECT_EQ(p->LoadImageFromPhotoshop(&m_host.record, nullptr, 500, &scaling, true, "", nullptr), -1);
}

TEST_F(PhotoshopHost, CorrectionWritesTheHostsOutput)
{
    makeDocument(120, 80, 8);
    IVXMPlatform* p = create();
    CallerStack s;
    // Nothing analysed yet and no analysis asked for: refused.
    EXPECT_EQ(p->ProcessImageForPhotoshop(&m_host.record, &s.stack, false, 100, "", nullptr), -1);
    ASSERT_EQ(p->LoadImageFromPhotoshop(&m_host.record, nullptr, 60, nullptr, true, "", nullptr), 0);
    ASSERT_EQ(p->ProcessImageForPhotoshop(&m_host.record, &s.stack, false, 100, "", nullptr), 0);
    EXPECT_EQ(m_host.progress.front(), 10);
    EXPECT_EQ(m_host.record.outLoPlane, 0);
    // The record was zeroed, so the 2 can only have been written by the correction.
    EXPECT_EQ(m_host.record.outHiPlane, 2);
    // The output started as zeros, so a single non-zero byte proves that something was written.
    EXPECT_NE(m_host.output, std::vector<uint8_t>(m_host.output.size(), 0));

    // With a fresh analysis of the host's pixels.
    std::fill(m_host.output.begin(), m_host.output.end(), 0);
    ASSERT_EQ(p->ProcessImageForPhotoshop(&m_host.record, &s.stack, true, 100, "", nullptr), 0);
    EXPECT_NE(m_host.output, std::vector<uint8_t>(m_host.output.size(), 0));

    m_host.refuse = true;
    EXPECT_EQ(p->ProcessImageForPhotoshop(&m_host.record, &s.stack, false, 100, "", nullptr), -1);
}

// The host's 16-bit samples run from 0 to 32768, not to 65535. A document filled with the maximum
// must come back with no sample above it and at least one exactly on it.
TEST_F(PhotoshopHost, SixteenBitSamplesGoBackInTheHostsRange)
{
    makeDocument(64, 48, 16, 32768);
    IVXMPlatform* p = create();
    CallerStack s;
    // No image was loaded before; asking for the analysis makes the call work without one.
    ASSERT_EQ(p->ProcessImageForPhotoshop(&m_host.record, &s.stack, true, 64, "", nullptr), 0);
    const auto* out = reinterpret_cast<const uint16_t*>(m_host.output.data());
    size_t atMaximum = 0;
    for (size_t i = 0; i < m_host.output.size() / 2; ++i) {
        ASSERT_LE(out[i], 32768) << i;
        atMaximum += out[i] == 32768;
    }
    EXPECT_GT(atMaximum, 0u);
}

TEST_F(PhotoshopHost, ShownCorrectionsAreConvertedOnce)
{
    makeDocument(100, 100, 8);
    IVXMPlatform* p = create();
    ASSERT_EQ(p->LoadImageFromPhotoshop(&m_host.record, nullptr, 100, nullptr, true, "", nullptr), 0);
    CallerStack s;
    VXMDetector detector;
    std::memset(&detector, 0, sizeof(detector));
    ASSERT_EQ(p->ApplyCorrection(&s.stack, &detector, false), 0);
    // Loading has already drawn tiles, so the count is compared with this starting point. The 100
    // by 100 image fits in one tile: the first call adds one entry and the repeated call adds
    // none.
    const size_t before = m_host.tileWidths.size();
    EXPECT_EQ(p->ApplyPhotoshopColorCorrection(false), 0);
    EXPECT_EQ(m_host.tileWidths.size(), before + 1);
    EXPECT_EQ(p->ApplyPhotoshopColorCorrection(false), 0);
    EXPECT_EQ(m_host.tileWidths.size(), before + 1);
    // The data original itself is not converted.
    VXMImageTransfer corrected;
    ASSERT_EQ(p->GetImage(&corrected, false, false), 0);
    // 20 inverted once is 235; a second conversion would have brought back 20.
    EXPECT_EQ(corrected.data[0], 255 - m_host.document[0]);
}

namespace {

int g_convertCalls = 0;
// Number of successful conversions before one fails. -1 never matches the count, so nothing fails.
int g_failAfter = -1;

// Halves samples 1 to 3 of each four and leaves sample 0 alone, so the caller has to put the alpha
// first. The count goes up only when both colour spaces match, and it is compared before it is
// raised.
int32_t convert8(int32_t source, int32_t result, uint8_t* colors, int16_t count)
{
    if (source != kColorSpaceRGB || result != kColorSpaceMonitorRGB || g_convertCalls++ == g_failAfter)
        return -1;
    for (int i = 0; i < count; ++i)
        for (int c = 1; c < 4; ++c)
            colors[4 * i + c] = uint8_t(colors[4 * i + c] / 2);
    return 0;
}

PSColorSpaceSuite1 g_suite { convert8 };
int g_released = 0;

// Hands out the suite for the exact name and version 1; otherwise *suite stays unwritten.
int32_t acquireSuite(const char* name, int32_t version, const void** suite)
{
    if (std::strcmp(name, kPSColorSpaceSuite) != 0 || version != 1)
        return -1;
    *suite = &g_suite;
    return 0;
}

int32_t releaseSuite(const char*, int32_t)
{
    ++g_released;
    return 0;
}

} // namespace

TEST(PhotoshopRecord, ColourSpaceSuiteConvertsRowByRow)
{
    SPBasicSuite basic { acquireSuite, releaseSuite };
    FilterRecord r;
    std::memset(&r, 0, sizeof(r));
    Bitmap b = Bitmap::create(3, 4, 8, 4, Bitmap::SRGB);
    std::memset(b.data(), 200, b.byteCount());
    EXPECT_FALSE(ConvertToDeviceColorSpace32bitHost8(&r, b)); // no suite broker
    r.sSPBasic = &basic;
    g_convertCalls = 0;
    // The calls for rows 0 and 1 succeed and the third, for row 2, fails.
    g_failAfter = 2;
    EXPECT_FALSE(ConvertToDeviceColorSpace32bitHost8(&r, b));
    EXPECT_EQ(b.row(1)[0], 100); // rows before the failing call are converted
    EXPECT_EQ(b.row(1)[3], 200); // alpha untouched
    EXPECT_EQ(b.row(2)[0], 200);
    // The suite is given back even though the conversion failed.
    EXPECT_EQ(g_released, 1);
    g_failAfter = -1;
    EXPECT_TRUE(ConvertToDeviceColorSpace32bitHost8(&r, b));
    // Row 3 was not reached by the failed pass, so it is halved once, from 200 to 100; row 1 has
    // been halved twice by now.
    EXPECT_EQ(b.row(3)[2], 100);
}
