/*
 * Checks the face region analysis on a drawn face, from single measuring functions up to
 * SfbAnalyzeFaceRegions over several faces. The full run takes its strengths from the core and
 * writes its findings and a feature mask into the records at core->faceAnalyses, so a test sets up
 * both before the call and reads the records before the core is released. Core, records and
 * analysis share one counting allocator, which lets the fixture look for leaks after each of its
 * tests. Tests that need a clean core per case swap one in and put the fixture's own back
 * afterwards.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "CountingAllocator.h"
#include "SfbCore.h"
#include "SfbFaceRegionParts.h"
#include "SfbRegionAnalysis.h"
#include "SfbThreads.h"
#include "SyntheticFace.h"

namespace {

class SfbRegions : public ::testing::Test {
protected:
    CountingAllocator allocator;
    SfbCore* core = nullptr;

    void SetUp() override { ASSERT_EQ(SfbCoreCreate(allocator.get(), &core), SFB_OK); }
    void TearDown() override
    {
        // Releasing comes first: the core and its record array count as live blocks until then,
        // and the live count must end at 0.
        core->ops->Release(core);
        EXPECT_EQ(allocator.damaged.load(), 0);
        EXPECT_EQ(allocator.live.load(), 0);
    }
    // A zeroed record array of n slots, freed with the core.
    void records(int n)
    {
        // An array already on the core is not freed here, so a test that needs a bigger one has to
        // free the old one itself.
        core->faceAnalyses = static_cast<SfbFaceAnalysis*>(SfbAlloc(allocator.get(), uint32_t(n * sizeof(SfbFaceAnalysis))));
        std::memset(core->faceAnalyses, 0, size_t(n) * sizeof(SfbFaceAnalysis));
        core->faceAnalysisCount = n;
    }
};

TEST(SfbRegionParts, OrientationAndEyePairTables)
{
    // Each pair is a roll angle and the orientation it snaps to. The limits are not symmetric
    // around the diagonals: 45 still counts as upright while 46 is 90, and 134 is still 90 while
    // 135 is already 180. Negative angles mirror this.
    const int32_t rolls[][2] = { { 0, 0 }, { 45, 0 }, { 46, 90 }, { 134, 90 }, { 135, 180 }, { -135, 180 },
        { -134, -90 }, { -46, -90 }, { -45, 0 }, { 180, 180 } };
    for (const auto& r : rolls)
        EXPECT_EQ(SfbImageOrientation(r[0]), r[1]) << r[0];

    // Two irises pair up when their radii are similar and their distance fits the radii. Radii 10
    // and 14 pass but 10 and 20 do not; with both at 10, a distance of 70 passes while 60 is too
    // near and 140 too far. A radius of 0 never makes a pair here.
    struct Pair {
        int32_t r1, r2, distance;
        int ok;
    } pairs[] = { { 10, 14, 100, 1 }, { 10, 20, 100, 0 }, { 10, 10, 70, 1 }, { 10, 10, 140, 0 }, { 10, 10, 60, 0 },
        { 0, 10, 70, 0 } };
    for (const Pair& p : pairs) {
        SfbEyeMeasure a{}, b{};
        a.irisRadius = p.r1;
        b.irisRadius = p.r2;
        a.irisX = 20;
        b.irisX = 20 + p.distance;
        EXPECT_EQ(SfbEyePairOk(&a, &b), p.ok) << p.r1 << "/" << p.r2 << " at " << p.distance;
    }
}

TEST(SfbRegionParts, CheeksLieBelowAndOutsideTheEyes)
{
    SyntheticFace drawn;
    SfbCoreFace face = drawn.face();
    SfbBox c1{}, c2{};
    SfbCheekBoxes(&face, &c1, &c2);
    // Eye distance 68: 0.6 of it down (41), a quarter out (17).
    EXPECT_EQ(c1.width, face.eyeBox1.width);
    // A box stores its corner, so the centre is the corner plus half the size. The eyes are
    // centred at x 94 and 162 on row 106, which puts the cheeks at x 77 and 179 on row 147.
    EXPECT_EQ(c1.y + c1.height / 2, 106 + 41);
    EXPECT_EQ(c2.y + c2.height / 2, 106 + 41);
    EXPECT_EQ(c1.x + c1.width / 2, 94 - 17);
    EXPECT_EQ(c2.x + c2.width / 2, 162 + 17);
}

TEST(SfbRegionParts, EyeMeasureFindsTheIrisInEveryOrientation)
{
    CountingAllocator allocator;
    // The turn is given twice, once to draw the face and once to the measuring function, and the
    // expected iris centre goes through the same mapping into the turned image.
    for (int32_t turn : { 0, 90, -90, 180 }) {
        SyntheticFace drawn(turn);
        const SfbCoreFace face = drawn.face();
        const SfbBox boxes[2] = { face.eyeBox1, face.eyeBox2 };
        for (int eye = 0; eye < 2; ++eye) {
            SfbEyeMeasure m{};
            ASSERT_EQ(SfbMeasureEye(allocator.get(), &drawn.image, turn, &boxes[eye], &m), SFB_OK)
                << turn << " eye " << eye;
            const SfbPoint want = drawn.toImage(SyntheticFace::irisCentre(eye));
            EXPECT_NEAR(m.irisX, want.x, 3) << turn << " eye " << eye;
            EXPECT_NEAR(m.irisY, want.y, 3) << turn << " eye " << eye;
            EXPECT_NEAR(m.irisRadius, SyntheticFace::kIrisRadius, 2) << turn << " eye " << eye;
            // The lids run across the eye: y values upright, x values on the side.
            const int32_t centre = turn == 90 || turn == -90 ? m.irisX : m.irisY;
            // At 90 and 180 degrees the forehead side has the larger coordinate, so the upper lid
            // lies above the iris centre in value and the lower lid below it. The two comparisons
            // swap their operands for these turns.
            const bool flipped = turn == 90 || turn == 180;
            EXPECT_LT(flipped ? centre : m.upperLid, flipped ? m.upperLid : centre) << turn;
            EXPECT_LT(flipped ? m.lowerLid : centre, flipped ? centre : m.lowerLid) << turn;
        }
    }
    EXPECT_EQ(allocator.live.load(), 0);

    SyntheticFace drawn;
    SfbEyeMeasure m{};
    // A box without width and one placed at the image's edge are both refused as invalid
    // arguments, while a good box on an image of another format gives the unsupported error
    // instead.
    const SfbBox empty{ 10, 10, 0, 10 }, outside{ 250, 10, 20, 20 };
    EXPECT_EQ(SfbMeasureEye(allocator.get(), &drawn.image, 0, &empty, &m), SFB_ERR_INVALID_ARGUMENT);
    EXPECT_EQ(SfbMeasureEye(allocator.get(), &drawn.image, 0, &outside, &m), SFB_ERR_INVALID_ARGUMENT);
    GT_IMAGE rgb = drawn.image;
    rgb.format = 0x50000001u;
    const SfbBox box = SyntheticFace::eyeBox(0);
    EXPECT_EQ(SfbMeasureEye(allocator.get(), &rgb, 0, &box, &m), SFB_ERR_UNSUPPORTED);
}

// mirrorSimilarity answers first for the two irises, then for every
// searched position.
struct Script {
    int32_t first, others;
    int calls = 0;
};
// The mirror function is a plain function without state of its own, so it reaches the current
// case's script through this pointer.
Script* script = nullptr;
int32_t scriptedMirror(SfbCore*, const GT_IMAGE*, const SfbBox*, const SfbBox*)
{
    return script->calls++ == 0 ? script->first : script->others;
}
// Answering 1 makes the first eye the reference, so the second eye is the one that may move.
int32_t firstIsDarker(SfbCore*, const GT_IMAGE*, const SfbBox*, const SfbBox*) { return 1; }

TEST_F(SfbRegions, CatchlightAlignmentFollowsTheMirrorScores)
{
    // A score of 204 between the two irises ends in nothing to do even when the search finds 900,
    // while 205 can succeed. The search matters too: 205 fails when it finds 409, 300 is accepted
    // in place when it finds 450, and 300 against 800 moves the eye.
    struct Case {
        int32_t first, others;
        SfbResult result;
        bool moved;
    } cases[] = { { 204, 100, SFB_NOTHING_TO_DO, false }, { 205, 100, SFB_OK, false },
        { 205, 409, SFB_NOTHING_TO_DO, false }, { 300, 450, SFB_OK, false }, { 300, 800, SFB_OK, true },
        { 204, 900, SFB_NOTHING_TO_DO, false } };
    SyntheticFace drawn;
    const SfbCoreFace face = drawn.face();
    for (const Case& c : cases) {
        Script s{ c.first, c.others };
        script = &s;
        core->mirrorSimilarity = scriptedMirror;
        core->darkerOfTwoBoxes = firstIsDarker;
        SfbFaceAnalysis record{};
        record.eyesFound = 1;
        // The iris sits at 36, 68 with radius 8 and the second one at 104, 68. The checks below
        // compare against these numbers, and the box width of 17 is the radius on both sides plus
        // the centre column.
        record.eyeMeasure1 = { { 12, 52, 48, 32 }, 1, 36, 68, 8, 60, 76 };
        record.eyeMeasure2 = { { 80, 52, 48, 32 }, 1, 104, 68, 8, 60, 76 };
        EXPECT_EQ(SfbAlignCatchlights(core, &drawn.image, &face, &record), c.result) << c.first << "/" << c.others;
        // The part is marked done whatever the outcome, but aligned only on success.
        EXPECT_EQ(record.catchlightDone, 1);
        EXPECT_EQ(record.catchlightAligned, c.result == SFB_OK ? 1 : 0);
        EXPECT_EQ(record.catchlightEye1.irisX, 36) << "the reference eye stays";
        EXPECT_EQ(record.catchlightEye2.irisX != 104 || record.catchlightEye2.irisY != 68, c.moved)
            << c.first << "/" << c.others;
        EXPECT_EQ(record.catchlightEye1.box.width, 17);
        // This holds for the low first scores as well, so a bad start does not cut the search
        // short.
        EXPECT_GT(s.calls, 1) << "the other eye was searched";
    }
    // The pointer still refers to a script that went out of scope with the loop, so it is cleared.
    script = nullptr;
}

TEST_F(SfbRegions, FeatureMaskFollowsTheModeAndStrengths)
{
    SyntheticFace drawn;
    SfbCoreFace face = drawn.face();
    // A single strength has to set its own bit and no other: smoothing needs 0x1, and 0x1fffe
    // covers the remaining bits up to 0x10000. Two rows leave bits open on purpose of the masks:
    // analyse all does not check 0x4, 0x10, 0x40 and 0x80, and the catchlight row does not check
    // 0x80. A bit can also be set while the result is 97, as for deflash.
    struct Case {
        const char* what;
        int analyseAll;
        int32_t SfbCore::*strength;
        uint32_t bits; // bits that must be set
        uint32_t absent; // bits that must not be
        SfbResult result; // 97 when no part ran
    } cases[] = {
        { "analyse all", 1, nullptr, 0x10009 | 0x7022 | 0x8000 | 0x100 | 0x400 | 0x800, 0x200, SFB_OK },
        { "smoothing", 0, &SfbCore::smoothingStrength, 0x1, 0x1fffe, SFB_OK },
        { "skin toning", 0, &SfbCore::skinToningStrength, 0x8, 0x1fff7, SFB_OK },
        { "blemish", 0, &SfbCore::blemishStrength, 0x10000, 0xffff, SFB_OK },
        { "blush", 0, &SfbCore::blushStrength, 0x100, 0x1feff, SFB_OK },
        { "deflash", 0, &SfbCore::deflashStrength, 0x20, 0x1ffdf, SFB_NOTHING_TO_DO },
        { "eye enhancement", 0, &SfbCore::eyeEnhancementStrength, 0x2, 0x1fffd, SFB_NOTHING_TO_DO },
        { "lip sharpening", 0, &SfbCore::lipSharpenStrength, 0x4000, 0x1bfff, SFB_NOTHING_TO_DO },
        { "eye circles", 0, &SfbCore::eyeCircleStrength, 0x8000, 0x17fff, SFB_NOTHING_TO_DO },
        { "feature 400", 0, &SfbCore::feature0400Strength, 0x400, 0x1fbff, SFB_NOTHING_TO_DO },
        { "feature 200 without landmarks", 0, &SfbCore::feature0200Strength, 0, 0x1ffff, SFB_NOTHING_TO_DO },
        { "eye enlargement", 0, &SfbCore::eyeEnlargementStrength, 0x10, 0x1ffef, SFB_OK },
        { "teeth", 0, &SfbCore::teethWhiteningStrength, 0x4, 0x1fffb, SFB_OK },
        { "catchlight without core functions", 0, &SfbCore::catchlightStrength, 0x10, 0x1ff6f, SFB_OK },
    };
    for (const Case& c : cases) {
        // The fixture's core waits in k while a fresh one takes its place, because records() works
        // on the member. A fresh core also keeps strengths and finished parts of one case out of
        // the next.
        SfbCore* k = nullptr;
        ASSERT_EQ(SfbCoreCreate(allocator.get(), &k), SFB_OK);
        std::swap(core, k);
        records(1);
        if (c.strength)
            core->*c.strength = 128;
        const SfbResult r = SfbAnalyzeFaceRegions(core, &drawn.image, &face, 1, c.analyseAll);
        EXPECT_EQ(r, c.result) << c.what;
        const uint32_t mask = core->faceAnalyses[0].featureMask;
        EXPECT_EQ(mask & c.bits, c.bits) << c.what << std::hex << " mask " << mask;
        EXPECT_EQ(mask & c.absent, 0u) << c.what << std::hex << " mask " << mask;
        // The release has to come before the swap back, while core still names the loop's own
        // core; otherwise the fixture's core would be freed here and again in TearDown.
        core->ops->Release(core);
        std::swap(core, k);
    }
}

TEST_F(SfbRegions, DonePartsOnlyGainTheirBit)
{
    SyntheticFace drawn;
    SfbCoreFace face = drawn.face(5);
    records(1);
    core->teethWhiteningStrength = 200;
    ASSERT_EQ(SfbAnalyzeFaceRegions(core, &drawn.image, &face, 1, 0), SFB_OK);
    SfbFaceAnalysis& a = core->faceAnalyses[0];
    ASSERT_EQ(a.faceId, 5u);
    ASSERT_EQ(a.mouth.found, 1);
    const int requests = allocator.requests.load();
    // With the mask cleared but the record kept, a bit seen after the second run can only come
    // from that run. The mouth found earlier is reused, which the unchanged request count shows.
    a.featureMask = 0;
    EXPECT_EQ(SfbAnalyzeFaceRegions(core, &drawn.image, &face, 1, 0), SFB_NOTHING_TO_DO) << "no part ran";
    EXPECT_EQ(allocator.requests.load(), requests) << "no patch was read again";
    EXPECT_EQ(a.featureMask, 0x4u);
}

TEST_F(SfbRegions, RecordsIdsAndTheCallsResult)
{
    SyntheticFace drawn;
    // All three start with id 0, so the ids 1 and 2 checked below are the assigned ones. The
    // second face gets its id although its box is refused.
    SfbCoreFace faces[3] = { drawn.face(0), drawn.face(0), drawn.face(0) };
    faces[1].faceBox.x = 200; // runs past the image: fails the box check
    records(2); // one face too many: the third is skipped
    core->assignFaceIds = 1;
    core->blushStrength = 10;
    EXPECT_EQ(SfbAnalyzeFaceRegions(core, &drawn.image, faces, 3, 0), SFB_ERR_INVALID_ARGUMENT);
    EXPECT_EQ(core->faceAnalyses[0].faceId, 1u);
    EXPECT_EQ(core->faceAnalyses[1].faceId, 2u);
    EXPECT_EQ(core->faceAnalyses[0].cheeksFound, 1) << "the good face goes on";
    EXPECT_EQ(core->faceAnalyses[1].cheeksFound, 0);

    // Nothing to do: 97 while the last face has eyes, 0 when it has none.
    SfbCoreFace plain = drawn.face(9);
    SfbCoreFace blind = plain;
    blind.eyeBox2 = {};
    // Clearing the records removes the ids and finished parts of the first run, so the next calls
    // start from empty records.
    std::memset(core->faceAnalyses, 0, 2 * sizeof(SfbFaceAnalysis));
    core->assignFaceIds = 0;
    core->blushStrength = 0;
    EXPECT_EQ(SfbAnalyzeFaceRegions(core, &drawn.image, &plain, 1, 0), SFB_NOTHING_TO_DO);
    EXPECT_EQ(SfbAnalyzeFaceRegions(core, &drawn.image, &blind, 1, 0), SFB_OK);
    // A face count of 0 gives nothing to do even with analyse all switched on.
    EXPECT_EQ(SfbAnalyzeFaceRegions(core, &drawn.image, &plain, 0, 1), SFB_NOTHING_TO_DO);

    // A failure stays the result: neither a later "nothing to do", a later
    // success nor a last face without eyes hides it.
    SfbCoreFace outside = drawn.face(21);
    outside.faceBox.x = 200;
    // The order matters: the failing face comes first, then one that succeeds, then one without
    // eyes, which alone would have returned 0.
    SfbCoreFace later[3] = { outside, drawn.face(22), blind };
    later[2].faceId = 23;
    std::memset(core->faceAnalyses, 0, 2 * sizeof(SfbFaceAnalysis));
    // The old array has only two slots and three faces follow. It is freed first because records()
    // overwrites the pointer, and a lost block would break the live count in TearDown.
    SfbFree(allocator.get(), core->faceAnalyses);
    records(3);
    core->blushStrength = 10;
    EXPECT_EQ(SfbAnalyzeFaceRegions(core, &drawn.image, later, 3, 0), SFB_ERR_INVALID_ARGUMENT);
    EXPECT_EQ(core->faceAnalyses[1].cheeksFound, 1);
}

TEST_F(SfbRegions, RefusedEyeWorkersFailTheEyePart)
{
    SyntheticFace drawn;
    SfbCoreFace face = drawn.face(4);
    // With 2 the first worker does start, yet the eyes must still count as not found and bit 0x10
    // must stay clear: one measured eye is not enough.
    for (int refused : { 1, 2 }) { // the first worker's thread, then the second's
        SfbCore* k = nullptr;
        ASSERT_EQ(SfbCoreCreate(allocator.get(), &k), SFB_OK);
        std::swap(core, k);
        records(1);
        core->eyeEnlargementStrength = 50;
        SfbFailThreadStartForTesting(refused);
        EXPECT_EQ(SfbAnalyzeFaceRegions(core, &drawn.image, &face, 1, 0), SFB_ERR_FAILED) << refused;
        // The refusal is lifted before the next core is used, so it cannot reach thread starts
        // outside this call.
        SfbFailThreadStartForTesting(0);
        EXPECT_EQ(core->faceAnalyses[0].eyesFound, 0);
        EXPECT_EQ(core->faceAnalyses[0].featureMask & 0x10u, 0u);
        core->ops->Release(core);
        std::swap(core, k);
    }
}

TEST_F(SfbRegions, AllocationFailuresLeaveNothingBehind)
{
    SyntheticFace drawn;
    SfbCoreFace face = drawn.face(3);
    // Each round refuses one request later than the round before. Once the number passes what the
    // analysis asks for, nothing is refused and the run may simply succeed.
    for (int refuse = 1; refuse < 40; ++refuse) {
        SfbCore* k = nullptr;
        ASSERT_EQ(SfbCoreCreate(allocator.get(), &k), SFB_OK);
        std::swap(core, k);
        records(1);
        // Counted from the requests made so far, so creating the core and its record is not
        // affected: after 5 requests, a refuse of 1 hits the sixth.
        allocator.refuseAt = allocator.requests + refuse;
        const SfbResult r = SfbAnalyzeFaceRegions(core, &drawn.image, &face, 1, 1);
        allocator.refuseAt = 0;
        EXPECT_TRUE(r == SFB_OK || r == SFB_ERR_OUT_OF_MEMORY || r == SFB_NOTHING_TO_DO || r == SFB_ERR_FAILED)
            << refuse << ": " << r;
        // The grey working image must be gone from the core after a failed run as well as after a
        // good one.
        EXPECT_EQ(core->analysisGrey.planes[0].plane, nullptr);
        core->ops->Release(core);
        std::swap(core, k);
        EXPECT_EQ(allocator.live.load(), 1) << "only the core stays after refusal " << refuse;
    }
}

TEST_F(SfbRegions, MouthAndSlimmingQuadOfTheDrawnFace)
{
    SyntheticFace drawn;
    SfbCoreFace face = drawn.face(1);
    records(1);
    ASSERT_EQ(SfbAnalyzeFaceRegions(core, &drawn.image, &face, 1, 1), SFB_OK);
    const SfbFaceAnalysis& a = core->faceAnalyses[0];
    ASSERT_EQ(a.mouth.found, 1);
    // The span's ends may stop one column past the opening.
    EXPECT_LT(a.mouth.startColumn, a.mouth.patchWidth / 3);
    EXPECT_GT(a.mouth.endColumn, 2 * a.mouth.patchWidth / 3);
    // Both end columns are left out because the curves may meet there. In between, curve C must
    // run strictly between A above and B below.
    for (int32_t c = a.mouth.startColumn + 1; c < a.mouth.endColumn; ++c) {
        EXPECT_LT(a.mouth.curveA[c], a.mouth.curveC[c]) << c;
        EXPECT_LT(a.mouth.curveC[c], a.mouth.curveB[c]) << c;
    }
    EXPECT_EQ(a.eyesFound, 1);
    ASSERT_EQ(a.slimQuad.valid, 1);
    EXPECT_NE(a.featureMask & 0x40u, 0u);
    // The quad covers the lower face, inside the face box grown by half.
    const SfbBox& box = face.faceBox;
    for (const auto& corner : a.slimQuad.corners) {
        EXPECT_GE(corner[0], -box.width / 4);
        EXPECT_LE(corner[0], box.width + box.width / 4);
        // Corners count from the face box's corner, not from the image's, so the eye row 106 is
        // reduced by box.y; 2 pixels of slack are allowed.
        EXPECT_GE(corner[1], 106 - box.y - 2) << "not above the eye line";
        EXPECT_LE(corner[1], box.height + box.height / 4);
    }
    // Corner 2 lies below corner 0 and corner 1 to its right. Minimum height and width keep a
    // collapsed quad from passing the range checks above.
    EXPECT_GT(a.slimQuad.corners[2][1] - a.slimQuad.corners[0][1], box.height / 3);
    EXPECT_GT(a.slimQuad.corners[1][0] - a.slimQuad.corners[0][0], box.width / 2);
}

TEST_F(SfbRegions, OverlappingQuadsAreBothDropped)
{
    SyntheticFace drawn(0, -45, 45);
    SfbCoreFace faces[2] = { drawn.face(1), drawn.face(2) };
    // Box and eyes move together by 90, so both faces stay consistent in themselves while their
    // lower parts overlap.
    faces[1].faceBox.x += 90;
    faces[1].eyeBox1.x += 90;
    faces[1].eyeBox2.x += 90;
    // Both boxes are kept inside the image, since a box running past it fails the box check and
    // would leave the quad invalid for a different reason.
    faces[0].faceBox.x = std::max(0, faces[0].faceBox.x);
    faces[1].faceBox.width = std::min(faces[1].faceBox.width, SyntheticFace::kSize - faces[1].faceBox.x);
    records(2);
    core->faceSlimmingStrength = 100;
    SfbAnalyzeFaceRegions(core, &drawn.image, faces, 2, 0);
    EXPECT_EQ(core->faceAnalyses[0].slimQuad.valid, 0);
    EXPECT_EQ(core->faceAnalyses[1].slimQuad.valid, 0);
    EXPECT_EQ(core->faceAnalyses[0].featureMask & 0x40u, 0u);
    EXPECT_EQ(core->faceAnalyses[1].featureMask & 0x40u, 0u);
}

} // namespace
