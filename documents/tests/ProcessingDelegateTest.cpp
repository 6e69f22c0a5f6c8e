/*
 * Checks who owns the OpenGL delegate and how it behaves where no context can be made. A declining
 * delegate must return false and leave the pixels as they were, because runDynamicStep() then
 * corrects that same buffer in software. Its image must equal the one from DoDynamic() byte for
 * byte.
 */
#include "AutoVXMProcessingDelegate.h"
#include "DynamicTestData.h"
#include "Environment.h"
#include "ProcessingDelegateDynamic.h"

#include <gtest/gtest.h>

namespace {

TEST(AutoVXMProcessingDelegate, MakesTheOpenGLDelegateOnlyWhenAsked)
{
    {
        AutoVXMProcessingDelegate none(false);
        EXPECT_EQ(none.delegate(), nullptr);
    }
    {
        AutoVXMProcessingDelegate owner(true);
        ASSERT_NE(owner.delegate(), nullptr);
        EXPECT_NE(dynamic_cast<ProcessingDelegateDynamic*>(owner.delegate()), nullptr);
        // Registered while the owner lives; the end of this block deletes the owner, which must
        // also clear the registration.
        Environment::setProcessingDelegate(owner.delegate());
    }
    EXPECT_EQ(Environment::processingDelegate(), nullptr) << "a deleted delegate stays registered";
}

// Offscreen, no OpenGL context can be made: the delegate must decline, so
// that the engine host's own step gives the image.
TEST(ProcessingDelegateWithoutOpenGL, DeclinesAndTheSoftwareStepRuns)
{
    // With a context the delegate would do the work itself and the expectations below would not
    // hold.
    ASSERT_FALSE(Environment::isOpenGLAvailable()) << "this test needs a platform without OpenGL";
    ProcessingDelegateDynamic delegate;
    const TestModels m = TestModels::smooth(1);
    for (bool is16 : { false, true })
        for (int channels : { 3, 4 }) {
            TestPixels p = makePixels(40, 30, is16, channels);
            const std::vector<uint8_t> before = p.bytes;
            EXPECT_FALSE(delegate.processDynamic(p.bytes.data(), is16, 0, channels == 4, p.width, p.height, p.stride,
                m.global.data(), m.local.data(), m.fusion.data(), 80, 40));
            EXPECT_EQ(p.bytes, before);

            // Copied after the declined call, which left p unchanged, so both software runs start
            // from the same pixels.
            TestPixels expected = p;
            VexmoorImageTransfer d = p.descriptor();
            // The same delegate is offered again, so true here means that the step went on without
            // it.
            EXPECT_TRUE(runDynamicStep(&d, m.view(), &delegate, 80, 40));
            VexmoorImageTransfer e = expected.descriptor();
            ASSERT_TRUE(DoDynamic(&e, m.view(), 80, false, 40));
            EXPECT_EQ(p.bytes, expected.bytes) << is16 << " " << channels;
        }
}

TEST(ProcessingDelegateWithoutOpenGL, StrengthZeroAndMissingModelsNeedNoContext)
{
    ProcessingDelegateDynamic delegate;
    const TestModels m = TestModels::smooth(2);
    struct Case {
        const char* name;
        int strength;
        bool global, local, fusion;
        bool done;
    };
    // Strength 0 asks for no change, so the untouched image counts as done. A missing model at
    // strength 100 is declined instead, which leaves the work to the caller.
    const Case cases[] = {
        { "strength 0", 0, true, true, true, true },
        { "no fusion map", 100, true, true, false, false },
        { "no local model", 100, true, false, true, false },
        { "no global model", 100, false, true, true, false },
    };
    for (const Case& c : cases) {
        TestPixels p = makePixels(16, 8, false, 4);
        const std::vector<uint8_t> before = p.bytes;
        EXPECT_EQ(delegate.processDynamic(p.bytes.data(), 0, 0, 1, p.width, p.height, p.stride,
                      c.global ? m.global.data() : nullptr, c.local ? m.local.data() : nullptr,
                      c.fusion ? m.fusion.data() : nullptr, c.strength, 50),
            c.done)
            << c.name;
        EXPECT_EQ(p.bytes, before) << c.name;
    }
}

} // namespace
