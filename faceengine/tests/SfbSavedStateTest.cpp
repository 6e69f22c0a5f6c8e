/*
 * Checks the MD5 routines against known digests, then drives SaveState and LoadState through the
 * engine's function table. A saved block is a header, a face part, an analysis part and a 16 byte
 * digest of what precedes it. The SavedState fixture builds faces and analysis records on a
 * counting allocator and saves them; the tests load the block into the same engine or another one,
 * unchanged, scaled, altered or with an allocation refused. TearDown demands that nothing stays
 * allocated, so a test has to give back the face buffers it made or loaded.
 */
#include "SfbSavedState.h"

#include "CountingAllocator.h"
#include "SfbCore.h"
#include "SfbEngine.h"
#include "SfbFaceAnalysis.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Reads exactly 16 bytes, the length of an MD5 digest. buf holds two digits and the terminator
// that snprintf adds.
std::string hex(const uint8_t* d)
{
    std::string s;
    char buf[3];
    for (int i = 0; i < 16; ++i) {
        std::snprintf(buf, sizeof(buf), "%02x", d[i]);
        s += buf;
    }
    return s;
}

TEST(SfbMd5, MatchesTheReferenceVectors)
{
    struct Case {
        const char* text;
        const char* digest;
    };
    // MD5 works on 64 byte blocks and appends at least 9 bytes of padding and length. The 62
    // character text therefore spills into a second block, while the 80 character one has more
    // than a block of text itself.
    const Case cases[] = {
        { "", "d41d8cd98f00b204e9800998ecf8427e" },
        { "a", "0cc175b9c0f1b6a831c399e269772661" },
        { "abc", "900150983cd24fb0d6963f7d28e17f72" },
        { "message digest", "f96b697d7cb7938d525a2f31aaf161d0" },
        { "abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b" },
        { "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "d174ab98d277d9f5a5611c2c9f419d9f" },
        { "12345678901234567890123456789012345678901234567890123456789012345678901234567890",
            "57edf4a22be3c955ac49da2e2107b67a" },
    };
    for (const Case& c : cases) {
        uint8_t out[16];
        // The function also has to return the output pointer it was given.
        EXPECT_EQ(SfbMd5Digest(c.text, std::strlen(c.text), out), out);
        EXPECT_EQ(hex(out), c.digest) << '"' << c.text << '"';
    }
}

TEST(SfbMd5, TransformCountsBytesOfWholeBlocks)
{
    SfbMd5Context context;
    SfbMd5Init(&context);
    const std::vector<uint8_t> data(128, 7);
    SfbMd5Transform(data.data(), 128, &context);
    SfbMd5Transform(data.data(), 64, &context);
    // The transform itself advances the byte count, here by 128 and then 64, with no separate
    // update call.
    EXPECT_EQ(context.byteCount, 192u);
}

class SavedState : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(SfbEngineCreate2(alloc.get(), &engine), SFB_OK); }
    void TearDown() override
    {
        if (engine)
            engine->ops->Release(engine);
        // Releasing the engine also frees its core and the analysis arrays, so what is still live
        // here was leaked by the engine or not given back by the test.
        EXPECT_EQ(alloc.live.load(), 0);
        EXPECT_EQ(alloc.damaged.load(), 0);
    }

    // A face; with buffers, points run 3i, 3i + 1 and the attribute entry is set.
    SFB_FACE face(int id, bool buffers)
    {
        SFB_FACE f;
        std::memset(&f, 0, sizeof(f));
        f.id = id;
        f.x = 101;
        f.y = 200 + id;
        f.width = 300;
        f.height = 301;
        f.roll = 15;
        f.detectorValue1 = 77;
        f.eye1X = 151;
        f.eye1Y = 250;
        f.eye2X = 351;
        f.eye2Y = 252;
        f.mouthX = 250;
        f.mouthY = 401;
        f.featureMask = 0x30;
        f.detectorValue2 = 5;
        f.detectorValue3 = -6;
        if (buffers) {
            f.pointCount = kSfbPointSlots;
            f.landmarks = static_cast<int32_t*>(SfbAlloc(alloc.get(), kSfbLandmarkBytes));
            f.points = static_cast<int32_t*>(SfbAlloc(alloc.get(), kSfbPointBytes));
            for (int i = 0; i < 2 * kSfbPointSlots; ++i) {
                f.landmarks[i] = 3 * i;
                f.points[i] = 3 * i + 1;
            }
            // Set after the loop, which has written its run into these slots too. The attribute
            // value is not a coordinate: ScalesToTheGivenReferenceSize expects the 2 back at each
            // scale it loads with.
            f.landmarks[kSfbAttributeSlot] = 0;
            f.landmarks[kSfbAttributeSlot + 1] = 2;
            f.landmarks[kSfbFittedSlot] = 1;
        }
        return f;
    }

    // Installs analysis records; record i owns arrays of lengths[i] values
    // when lengths[i] > 0.
    void setAnalyses(SfbEngine* e, const std::vector<int>& lengths)
    {
        // Meant for an engine without records: the pointer in the core is overwritten without
        // freeing what it held. Records and arrays come from the engine's allocator because the
        // core takes them over and frees them on release.
        SfbCore* core = e->core;
        const int m = int(lengths.size());
        auto* records = static_cast<SfbFaceAnalysis*>(SfbAlloc(alloc.get(), uint32_t(sizeof(SfbFaceAnalysis) * m)));
        // With no lengths given, the request is for 0 bytes and may come back null.
        if (records)
            std::memset(records, 0, sizeof(SfbFaceAnalysis) * m);
        for (int i = 0; i < m; ++i) {
            SfbFaceAnalysis& a = records[i];
            a.faceId = uint32_t(i + 1);
            a.eyesFound = 1;
            a.cheek1 = { 4, 5, 6, 7 };
            a.featureMask = 0x11;
            if (lengths[i] > 0) {
                a.mouth.found = 1;
                a.mouth.patchWidth = lengths[i];
                int32_t** curves[3] = { &a.mouth.curveA, &a.mouth.curveB, &a.mouth.curveC };
                for (int c = 0; c < 3; ++c) {
                    *curves[c] = static_cast<int32_t*>(SfbAlloc(alloc.get(), uint32_t(4 * lengths[i])));
                    // The value depends on curve, index and record, so a swapped or shifted array
                    // shows: curve 2 of record 1 holds 204 at index 3.
                    for (int k = 0; k < lengths[i]; ++k)
                        (*curves[c])[k] = 100 * c + k + i;
                }
            }
        }
        core->faceAnalyses = records;
        core->faceAnalysisCount = m;
    }

    std::vector<uint8_t> save(int reference, const SFB_FACE* faces, int count, SfbEngine* e = nullptr)
    {
        e = e ? e : engine;
        uint32_t size = 0;
        // Without a block the call reports the needed size; the second call then gets a buffer of
        // exactly that size.
        EXPECT_EQ(e->ops->SaveState(e, reference, faces, count, nullptr, &size), SFB_OK);
        std::vector<uint8_t> block(size);
        EXPECT_EQ(e->ops->SaveState(e, reference, faces, count, block.data(), &size), SFB_OK);
        return block;
    }

    // For lists that LoadState allocated, where the array itself goes back as well. dropBuffers
    // leaves the array alone, since the test holds it on its own stack.
    void freeFaces(SFB_FACE* faces, int count) { engine->ops->FreeFaces(engine, faces, count); }
    // Gives back the buffers of faces the test made itself.
    void dropBuffers(SFB_FACE* faces, int count)
    {
        for (int i = 0; i < count; ++i) {
            SfbFree(alloc.get(), faces[i].points);
            SfbFree(alloc.get(), faces[i].landmarks);
        }
    }

    CountingAllocator alloc;
    SfbEngine* engine = nullptr;
};

int32_t read32(const std::vector<uint8_t>& b, size_t at)
{
    // Copied with memcpy, as an offset into the block need not be aligned for a 32 bit read.
    int32_t v;
    std::memcpy(&v, b.data() + at, 4);
    return v;
}
void write32(std::vector<uint8_t>& b, size_t at, int32_t v) { std::memcpy(b.data() + at, &v, 4); }
// The digest sits in the last 16 bytes and covers everything before them.
void reseal(std::vector<uint8_t>& b) { SfbMd5Digest(b.data(), b.size() - 16, b.data() + b.size() - 16); }

TEST_F(SavedState, NeededSizesAndTheSizeQuery)
{
    SFB_FACE faces[2] = { face(1, false), face(2, true) };
    struct Case {
        int count;
        std::vector<int> analyses;
        uint32_t size;
    };
    // An empty block is 16 bytes of header, 8 of size and count for each of the two parts, and 16
    // of digest: 48. A face takes 88, with buffers 4008 more, which makes 4096. An analysis record
    // takes 408 plus three arrays of 4 byte values: 3 * 5 * 4 = 60.
    const Case cases[] = {
        { 0, {}, 48 },
        { 1, {}, 48 + 88 },
        { 2, {}, 48 + 88 + 4096 },
        { 0, { 0 }, 48 + 408 },
        { 0, { 0, 5 }, 48 + 2 * 408 + 60 },
    };
    for (const Case& c : cases) {
        SfbEngine* e = nullptr;
        ASSERT_EQ(SfbEngineCreate2(alloc.get(), &e), SFB_OK);
        setAnalyses(e, c.analyses);
        uint32_t size = 0;
        EXPECT_EQ(e->ops->SaveState(e, 1000, c.count ? faces : nullptr, c.count, nullptr, &size), SFB_OK);
        EXPECT_EQ(size, c.size);
        // One byte short: only the size comes back, nothing is written.
        std::vector<uint8_t> block(c.size, 0xEE);
        size = c.size - 1;
        EXPECT_EQ(e->ops->SaveState(e, 1000, faces, c.count, block.data(), &size), SFB_OK);
        EXPECT_EQ(size, c.size);
        EXPECT_EQ(block, std::vector<uint8_t>(c.size, 0xEE));
        // size now holds the needed size, put there by the call before, so this time the block is
        // written.
        EXPECT_EQ(e->ops->SaveState(e, 1000, faces, c.count, block.data(), &size), SFB_OK);
        EXPECT_EQ(uint32_t(read32(block, 0)), c.size);
        e->ops->Release(e);
    }
    dropBuffers(faces, 2);
    uint32_t size = 0;
    // A null engine is no error here, but a missing size pointer is.
    EXPECT_EQ(engine->ops->SaveState(nullptr, 0, nullptr, 0, nullptr, &size), SFB_OK);
    EXPECT_EQ(engine->ops->SaveState(engine, 0, nullptr, 0, nullptr, nullptr), SFB_ERR_INVALID_ARGUMENT);
}

TEST_F(SavedState, RoundTripRestoresFacesBuffersAndAnalyses)
{
    SFB_FACE faces[3] = { face(1, true), face(2, false), face(3, true) };
    setAnalyses(engine, { 4, 0, 2 });
    engine->usage = 0x8;
    engine->core->usage |= 0x4000;
    const std::vector<uint8_t> block = save(800, faces, 3);

    SfbEngine* other = nullptr;
    ASSERT_EQ(SfbEngineCreate2(alloc.get(), &other), SFB_OK);
    other->usage = 0x2;
    SFB_FACE* loaded = nullptr;
    int count = 0;
    const std::vector<uint8_t> copy = block;
    ASSERT_EQ(other->ops->LoadState(other, block.data(), uint32_t(block.size()), 800, &loaded, &count), SFB_OK);
    EXPECT_EQ(block, copy);
    // Loading merges usage bits instead of replacing them: 0x2 in the target and 0x8 from the
    // block give 0xA.
    EXPECT_EQ(other->usage, 0xAu);
    EXPECT_TRUE(other->core->usage & 0x4000);
    ASSERT_EQ(count, 3);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        SFB_FACE a = faces[i], b = loaded[i];
        EXPECT_EQ(b.points != nullptr, a.points != nullptr);
        EXPECT_EQ(b.landmarks != nullptr, a.landmarks != nullptr);
        if (a.points) {
            EXPECT_EQ(std::memcmp(a.points, b.points, kSfbPointBytes), 0);
            EXPECT_EQ(std::memcmp(a.landmarks, b.landmarks, kSfbLandmarkBytes), 0);
        }
        // Field by field: the record has padding after mouthY.
        const auto fields = [](const SFB_FACE& f) {
            return std::vector<int64_t> { f.id, f.x, f.y, f.width, f.height, f.roll, f.detectorValue1, f.eye1X,
                f.eye1Y, f.eye2X, f.eye2Y, f.mouthX, f.mouthY, f.pointCount, f.featureMask, f.detectorValue2,
                f.detectorValue3 };
        };
        EXPECT_EQ(fields(a), fields(b));
    }
    const SfbCore* mine = engine->core;
    const SfbCore* theirs = other->core;
    ASSERT_EQ(theirs->faceAnalysisCount, 3);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        SfbFaceAnalysis a = mine->faceAnalyses[i], b = theirs->faceAnalyses[i];
        const int n = a.mouth.found ? a.mouth.patchWidth : 0;
        const int32_t* pa[3] = { a.mouth.curveA, a.mouth.curveB, a.mouth.curveC };
        const int32_t* pb[3] = { b.mouth.curveA, b.mouth.curveB, b.mouth.curveC };
        for (int c = 0; c < 3; ++c) {
            ASSERT_EQ(pb[c] != nullptr, n > 0);
            if (n > 0) {
                EXPECT_EQ(std::memcmp(pa[c], pb[c], size_t(4 * n)), 0);
            }
        }
        // The arrays lie at different addresses in the two engines and were compared by content
        // above. With the pointers cleared, the remaining bytes of the records must be equal.
        a.mouth.curveA = a.mouth.curveB = a.mouth.curveC = nullptr;
        b.mouth.curveA = b.mouth.curveB = b.mouth.curveC = nullptr;
        EXPECT_EQ(std::memcmp(&a, &b, sizeof(a)), 0);
    }
    other->ops->FreeFaces(other, loaded, count);
    other->ops->Release(other);
    dropBuffers(faces, 3);
}

TEST_F(SavedState, BlockCarriesNoAddresses)
{
    SFB_FACE faces[2] = { face(1, true), face(2, false) };
    setAnalyses(engine, { 3 });
    const std::vector<uint8_t> block = save(1000, faces, 2);
    // 16 bytes of header and 8 of size and count put face 0 at 24 and face 1 at 112. After both
    // records come the 4008 buffer bytes of face 0 and the 8 bytes that open the analysis part, so
    // the analysis record starts at 4216.
    const size_t face0 = 16 + 8, face1 = face0 + 88;
    const size_t analysis = 16 + 8 + 2 * 88 + 4008 + 8;
    struct Slot {
        size_t at;
        int32_t low;
    };
    // A pointer slot is 8 bytes wide. In a face it holds 1 or 0 for a buffer that is present or
    // absent; the curve slots hold 0 although this record does have arrays.
    const Slot slots[] = { { face0 + 56, 1 }, { face0 + 80, 1 }, { face1 + 56, 0 }, { face1 + 80, 0 },
        { analysis + 8, 0 }, { analysis + 16, 0 }, { analysis + 24, 0 } };
    for (const Slot& s : slots) {
        EXPECT_EQ(read32(block, s.at), s.low) << s.at;
        EXPECT_EQ(read32(block, s.at + 4), 0) << s.at;
    }
    dropBuffers(faces, 2);
}

TEST_F(SavedState, AnyChangedByteIsRefused)
{
    SFB_FACE one = face(1, false);
    setAnalyses(engine, { 2 });
    std::vector<uint8_t> block = save(1000, &one, 1);
    ASSERT_EQ(block.size(), 48u + 88 + 408 + 24);
    SFB_FACE* loaded = nullptr;
    int count = -1;
    // Covers the bytes before the digest, 552 of 568, flipping the lowest bit of one at a time and
    // flipping it back afterwards. loaded and count must come through the refusals untouched.
    for (size_t i = 0; i + 16 < block.size(); ++i) {
        block[i] ^= 0x01;
        ASSERT_EQ(engine->ops->LoadState(engine, block.data(), uint32_t(block.size()), 1000, &loaded, &count),
            SFB_ERR_BAD_STATE)
            << i;
        block[i] ^= 0x01;
    }
    EXPECT_EQ(loaded, nullptr);
    EXPECT_EQ(count, -1);
    // Also refused are a missing block, a length below the 48 bytes of an empty block, and a
    // length one short of the real one. A null engine, by contrast, gives SFB_OK.
    EXPECT_EQ(engine->ops->LoadState(engine, nullptr, 48, 1000, &loaded, &count), SFB_ERR_BAD_STATE);
    EXPECT_EQ(engine->ops->LoadState(engine, block.data(), 20, 1000, &loaded, &count), SFB_ERR_BAD_STATE);
    EXPECT_EQ(engine->ops->LoadState(engine, block.data(), uint32_t(block.size()) - 1, 1000, &loaded, &count),
        SFB_ERR_BAD_STATE);
    EXPECT_EQ(engine->ops->LoadState(nullptr, block.data(), uint32_t(block.size()), 1000, &loaded, &count), SFB_OK);
}

TEST_F(SavedState, ScalesToTheGivenReferenceSize)
{
    SFB_FACE one = face(1, true);
    const std::vector<uint8_t> block = save(1000, &one, 1);
    struct Case {
        int reference;
        int32_t x;
        int32_t eye1X;
        int32_t point3; // saved as 3 * 3 + 1 = 10
        int32_t landmark3; // saved as 9
    };
    // Coordinates scale by the given reference over the saved 1000. At 500, x = 101 becomes 50.5
    // and rounds to 51, and landmark 9 becomes 4.5 and rounds to 5.
    const Case cases[] = {
        { 500, 51, 76, 5, 5 }, // halves, rounding halves up
        { 1000, 101, 151, 10, 9 },
        { 2000, 202, 302, 20, 18 },
        { 0, 101, 151, 10, 9 }, // no usable reference: as saved
        { -5, 101, 151, 10, 9 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reference);
        SFB_FACE* loaded = nullptr;
        int count = 0;
        ASSERT_EQ(
            engine->ops->LoadState(engine, block.data(), uint32_t(block.size()), c.reference, &loaded, &count),
            SFB_OK);
        EXPECT_EQ(loaded->x, c.x);
        EXPECT_EQ(loaded->eye1X, c.eye1X);
        EXPECT_EQ(loaded->points[3], c.point3);
        EXPECT_EQ(loaded->landmarks[3], c.landmark3);
        // The angle and the attribute entry are not coordinates and keep their values at each
        // scale.
        EXPECT_EQ(loaded->roll, 15);
        EXPECT_EQ(loaded->landmarks[kSfbAttributeSlot + 1], 2);
        freeFaces(loaded, count);
    }
    dropBuffers(&one, 1);
}

TEST_F(SavedState, ScalingClampsAndAStoredZeroReferenceLoadsUnscaled)
{
    SFB_FACE one = face(1, false);
    one.x = 2000000000;
    one.y = -2000000000;
    struct Case {
        int saved;
        int given;
        int32_t x;
        int32_t y;
    };
    // 2000000000 * 1000 / 1 does not fit 32 bits and must stop at the limit instead of wrapping. A
    // saved reference of 0 gives no ratio to scale by, so the values come back as they were.
    const Case cases[] = {
        { 1, 1000, INT32_MAX, INT32_MIN },
        { 0, 1000, 2000000000, -2000000000 },
    };
    for (const Case& c : cases) {
        const std::vector<uint8_t> block = save(c.saved, &one, 1);
        SFB_FACE* loaded = nullptr;
        int count = 0;
        ASSERT_EQ(engine->ops->LoadState(engine, block.data(), uint32_t(block.size()), c.given, &loaded, &count),
            SFB_OK);
        EXPECT_EQ(loaded->x, c.x);
        EXPECT_EQ(loaded->y, c.y);
        freeFaces(loaded, count);
    }
}

TEST_F(SavedState, NoFacesLeavesTheCallersListAlone)
{
    setAnalyses(engine, { 1 });
    const std::vector<uint8_t> block = save(1000, nullptr, 0);
    // marker is not read; its address alone shows whether the list pointer was replaced.
    SFB_FACE marker;
    SFB_FACE* list = &marker;
    int count = 42;
    EXPECT_EQ(engine->ops->LoadState(engine, block.data(), uint32_t(block.size()), 1000, &list, &count), SFB_OK);
    EXPECT_EQ(list, &marker);
    EXPECT_EQ(count, 42);
    EXPECT_EQ(engine->core->faceAnalysisCount, 1);
}

TEST_F(SavedState, InconsistentInnerSizesAreRefused)
{
    SFB_FACE one = face(1, false);
    setAnalyses(engine, { 2 });
    const std::vector<uint8_t> good = save(1000, &one, 1);
    const size_t facePart = 16, faceRecord = 24, analysisPart = 16 + 96;
    struct Case {
        const char* what;
        size_t at;
        int32_t value;
    };
    // (1 << 29) + 1 faces of 88 bytes come to just 88 in 32 bit arithmetic, so a truncated product
    // would match the one face present; (1 << 30) + 1 records of 408 bytes wrap to 408 in the same
    // way. The true part sizes are 96 and 440, their 8 bytes of size and count included.
    const Case cases[] = {
        { "point count above the slots", faceRecord + 64, 251 },
        { "face count wrapping 32 bits", facePart + 4, (1 << 29) + 1 },
        { "negative face count", facePart + 4, -1 },
        { "face part size", facePart, 95 },
        { "record count wrapping 32 bits", analysisPart + 4, int32_t((1u << 30) + 1) },
        { "negative record count", analysisPart + 4, -1 },
        { "negative array length", analysisPart + 8 + 40, -2 },
        { "analysis part size", analysisPart, 408 + 8 + 24 + 4 },
        { "total size", 0, int32_t(good.size()) + 4 },
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> block = good;
        write32(block, c.at, c.value);
        // With the old digest these blocks would be refused as damaged, and the size checks would
        // go untested.
        reseal(block);
        SFB_FACE* loaded = nullptr;
        int count = 0;
        EXPECT_EQ(engine->ops->LoadState(engine, block.data(), uint32_t(block.size()), 1000, &loaded, &count),
            SFB_ERR_BAD_STATE)
            << c.what;
        EXPECT_EQ(loaded, nullptr) << c.what;
    }
    // A count of 250 is still fine.
    std::vector<uint8_t> block = good;
    write32(block, faceRecord + 64, 250);
    reseal(block);
    SFB_FACE* loaded = nullptr;
    int count = 0;
    EXPECT_EQ(engine->ops->LoadState(engine, block.data(), uint32_t(block.size()), 1000, &loaded, &count), SFB_OK);
    freeFaces(loaded, count);
}

TEST_F(SavedState, RefusedAllocationFailsOnlyItsPart)
{
    SFB_FACE faces[2] = { face(1, true), face(2, true) };
    setAnalyses(engine, { 3, 2 });
    const std::vector<uint8_t> block = save(1000, faces, 2);
    // Requests while loading: 1 digest scratch, 2 list, 3..6 buffers,
    // 7 analysis records, 8.. arrays.
    struct Case {
        int refuse;
        SfbResult result;
        bool facesLoaded;
        bool analysesLoaded;
    };
    // Two faces take two buffers each and two records three arrays each, so the load ends with
    // request 13 and refusing 14 changes nothing. Without the digest scratch the block cannot be
    // verified, hence SFB_ERR_BAD_STATE. After that the parts stand alone: with the list or a face
    // buffer refused the analyses still load, and the other way round.
    const Case cases[] = {
        { 1, SFB_ERR_BAD_STATE, false, false },
        { 2, SFB_ERR_OUT_OF_MEMORY, false, true },
        { 5, SFB_ERR_OUT_OF_MEMORY, false, true },
        { 7, SFB_ERR_OUT_OF_MEMORY, true, false },
        { 11, SFB_ERR_OUT_OF_MEMORY, true, false },
        { 14, SFB_OK, true, true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.refuse);
        SfbEngine* other = nullptr;
        ASSERT_EQ(SfbEngineCreate2(alloc.get(), &other), SFB_OK);
        setAnalyses(other, { 1 }); // kept when the analysis part fails
        const int before = alloc.live.load();
        // Restarts the count, so that refuseAt is relative to this load and not to the set-up
        // before it.
        alloc.requests = 0;
        alloc.refuseAt = c.refuse;
        SFB_FACE* loaded = nullptr;
        int count = 0;
        EXPECT_EQ(other->ops->LoadState(other, block.data(), uint32_t(block.size()), 1000, &loaded, &count),
            c.result);
        alloc.refuseAt = 0;
        EXPECT_EQ(loaded != nullptr, c.facesLoaded);
        EXPECT_EQ(count, c.facesLoaded ? 2 : 0);
        // 2 is the number of loaded records; 1 is the engine's own record, which a failed analysis
        // part must leave in place.
        EXPECT_EQ(other->core->faceAnalysisCount, c.analysesLoaded ? 2 : 1);
        // When a part was loaded the live count changes with it, so the direct comparison is made
        // when neither was. A leak in the other cases shows up in TearDown.
        if (!c.facesLoaded && !c.analysesLoaded) {
            EXPECT_EQ(alloc.live.load(), before);
        }
        other->ops->FreeFaces(other, loaded, count);
        other->ops->Release(other);
    }
    dropBuffers(faces, 2);
}

} // namespace
