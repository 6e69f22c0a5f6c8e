/*
 * Drives the bridge's detection and its preparation of parameters with a fake engine host and fake
 * AI engines, so that a test decides what they answer. The bridge finds the engines through
 * pointers set in Environment, which the tests aim at local objects and TearDown() clears.
 * detectClass() gives the scene class and skin value, and detectAicolorParams() turns the two
 * numbers of a colour model into shifts. updateVxmParamsForApply() takes such results and replaces
 * automatic settings in the record by fixed values before a correction.
 */
#include "QVXMPlatform.h"

#include <gtest/gtest.h>

#include <cstring>
#include <optional>

#include "Environment.h"
#include "FakeAIEngine.h"
#include "FakeEngineHost.h"

namespace {

using Picture = FakeEngineHost::Picture;

// Fills the record by position and sets the two fields it has no argument for to 0, so it depends
// on the field order of VXMAIDetection.
VXMAIDetection detection(int sceneClass, int skinValue, int done, int darkSkin)
{
    return VXMAIDetection { sceneClass, 0, skinValue, 0, done, darkSkin };
}

class AIDetection : public ::testing::Test {
protected:
    void SetUp() override
    {
        // This id keeps image repair on when the skin-tone group is off; the end of
        // AutomaticValuesAreResolvedBeforeACorrection changes it to see the other behaviour.
        Environment::setProductId("Vexmoor Deskline v3");
        host.original = Picture::pattern(60, 40, 3);
    }
    // The engines are locals of the test bodies and are gone by now, so the pointers must not stay
    // for the next test. This also runs after a failed assertion.
    void TearDown() override
    {
        Environment::setAiEngine(nullptr);
        Environment::setAiEngineSkintone(nullptr);
        Environment::setAiEngineAicolor(nullptr);
        Environment::setNeedSkintoneDetection(true);
    }

    // Must be declared before bridge, which takes its address: members are built in this order and
    // destroyed in reverse.
    FakeEngineHost host;
    QVXMPlatform bridge { &host, true };
};

} // namespace

TEST_F(AIDetection, SceneClassFollowsModelSkinToneAndDarkSkin)
{
    struct Case {
        const char* name;
        int kind;
        int valid;
        VXMAIDetection scene;
        bool wantSkintone;
        bool skinEngine;
        bool skinAccepts;
        // Answer of the skin-tone model, which carries the skin value in the sceneClass field:
        // detection(5, 0, 1, 0) changes skin value 2 to 5 and leaves scene class 7 alone.
        VXMAIDetection refined;
        int sceneClass;
        int skinValue;
        int done;
    };
    const VXMAIDetection none = detection(-1, 0, 0, 0);
    // Dark skin adds 1000 to the class, 7 becoming 1007, only while skin-tone detection is off;
    // class 100 is exempt. Once detection is wanted the class stays 7, even if no skin-tone engine
    // is set.
    const Case cases[] = {
        { "a model of kind 1 classifies nothing", 1, 1, detection(7, 2, 1, 0), false, false, false, none, -1, 0, 0 },
        { "an invalid model description", 4, 0, detection(7, 2, 1, 0), false, false, false, none, -1, 0, 0 },
        { "no result", 4, 1, detection(7, 2, 0, 0), false, false, false, none, -1, 0, 0 },
        { "plain class", 4, 1, detection(7, 2, 1, 0), false, false, false, none, 7, 2, 1 },
        { "dark skin without skin-tone detection", 4, 1, detection(7, 2, 1, 1), false, false, false, none, 1007, 2,
            1 },
        { "class 100 keeps its number", 4, 1, detection(100, 2, 1, 1), false, false, false, none, 100, 2, 1 },
        { "skin-tone detection without an engine", 4, 1, detection(7, 2, 1, 1), true, false, false, none, 7, 2, 1 },
        { "skin-tone model refines the skin value", 4, 1, detection(7, 2, 1, 1), true, true, true,
            detection(5, 0, 1, 0), 7, 5, 1 },
        { "skin-tone model without a result", 4, 1, detection(7, 2, 1, 1), true, true, true, detection(5, 0, 0, 0),
            7, 2, 1 },
        { "skin-tone model that does not apply", 4, 1, detection(7, 2, 1, 0), true, true, false,
            detection(5, 0, 1, 0), 7, 2, 1 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeAIEngine scene(c.kind);
        scene.info.valid = c.valid;
        scene.result = c.scene;
        FakeAIEngine skin(3);
        skin.info.inputSize = 32;
        // Asks for 32 x 32 although the preview is 60 x 40, so the sizes checked below show whose
        // input description was used.
        skin.info.squareInput = 1;
        skin.acceptAnswer = c.skinAccepts;
        skin.refinedResult = c.refined;
        Environment::setAiEngine(&scene);
        Environment::setAiEngineSkintone(c.skinEngine ? &skin : nullptr);
        Environment::setNeedSkintoneDetection(c.wantSkintone);

        const VXMAIDetection d = bridge.detectClass();

        EXPECT_EQ(d.sceneClass, c.sceneClass);
        EXPECT_EQ(d.skinValue, c.skinValue);
        EXPECT_EQ(d.done, c.done);
        if (!skin.calls.empty()) {
            // The skin-tone model gets its own input size and the detection.
            ASSERT_EQ(skin.calls.size(), 1u);
            EXPECT_TRUE(skin.calls[0].withDetection);
            EXPECT_EQ(skin.calls[0].width, 32);
            EXPECT_EQ(skin.calls[0].height, 32);
            // The scene model's class reaches the skin-tone model as it was given, without the
            // 1000 for dark skin.
            EXPECT_EQ(skin.calls[0].earlier.sceneClass, 7);
        }
        // Checked in both directions: the skin-tone model runs when it is set and accepts the
        // answer, and otherwise not at all.
        EXPECT_EQ(!skin.calls.empty(), c.skinEngine && c.skinAccepts);
    }
}

TEST_F(AIDetection, SceneModelRunsOnThePreviewOrOnAResizedCopy)
{
    FakeAIEngine scene(4);
    scene.result = detection(3, 1, 1, 0);
    Environment::setAiEngine(&scene);
    Environment::setNeedSkintoneDetection(false);

    EXPECT_EQ(bridge.detectClass().sceneClass, 3);
    ASSERT_EQ(scene.calls.size(), 1u);
    EXPECT_EQ(scene.calls[0].width, 60);
    EXPECT_EQ(scene.calls[0].height, 40);
    // The preview itself is passed on: 60 pixels of three bytes make 180, and no resize is asked
    // for.
    EXPECT_EQ(scene.calls[0].stride, 180);
    EXPECT_EQ(scene.calls[0].alpha, 0);
    EXPECT_EQ(host.resizeCalls, 0);

    // The aspect is kept unless the model wants a square input.
    scene.info.needsResize = 1;
    // The shorter side is brought to the input size: 60 x 40 becomes 30 x 20, with a stride of 30
    // * 3 = 90.
    scene.info.inputSize = 20;
    EXPECT_EQ(bridge.detectClass().sceneClass, 3);
    ASSERT_EQ(scene.calls.size(), 2u);
    EXPECT_EQ(scene.calls[1].width, 30);
    EXPECT_EQ(scene.calls[1].height, 20);
    EXPECT_EQ(scene.calls[1].stride, 90);
    EXPECT_EQ(scene.calls[1].firstByte, host.original.sample(0, 0, 0));
    // The count was 0 before, so this one detection called the host's resize twice.
    EXPECT_EQ(host.resizeCalls, 2);
    scene.info.squareInput = 1;
    bridge.detectClass();
    EXPECT_EQ(scene.calls[2].width, 20);
    EXPECT_EQ(scene.calls[2].height, 20);

    // A failed resize ends the detection with class -1 before the engine is reached, so its call
    // count stays at 3.
    host.resizeStatus = -1;
    EXPECT_EQ(bridge.detectClass().sceneClass, -1);
    EXPECT_EQ(scene.calls.size(), 3u);

    // Without a preview or an engine nothing runs.
    host.resizeStatus = 0;
    host.original = Picture();
    EXPECT_EQ(bridge.detectClass().sceneClass, -1);
    Environment::setAiEngine(nullptr);
    host.original = Picture::pattern(60, 40, 3);
    EXPECT_EQ(bridge.detectClass().sceneClass, -1);
    EXPECT_EQ(scene.calls.size(), 3u);
}

TEST_F(AIDetection, AiColorShiftsFromTheModelsTwoValues)
{
    struct Case {
        const char* name;
        int kind;
        // The colour model's two values travel in sceneClass and skinValue; the first gives the
        // red shift and the second the blue one.
        VXMAIDetection result;
        std::optional<std::pair<int, int>> deltas; // none: the zero record
    };
    // A value of 65025 gives no shift and 0 gives -100. The scale between is not linear: about a
    // quarter of 65025 gives -46 rather than -75, and twice as much gives 36 rather than 100.
    const Case cases[] = {
        { "neutral", 6, detection(65025, 65025, 1, 0), std::make_pair(0, 0) },
        { "no light", 6, detection(0, 0, 1, 0), std::make_pair(-100, -100) },
        { "a quarter and double", 6, detection(16256, 130050, 1, 0), std::make_pair(-46, 36) },
        { "negative values count as none", 6, detection(-5, 65025, 1, 0), std::make_pair(-100, 0) },
        { "no result", 6, detection(65025, 65025, 0, 0), std::nullopt },
        { "not a colour model", 4, detection(65025, 65025, 1, 0), std::nullopt },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeAIEngine engine(c.kind);
        engine.result = c.result;
        Environment::setAiEngineAicolor(&engine);

        const VXMParams p = bridge.detectAicolorParams();

        VXMParams expected;
        // Clears padding bytes as well as fields, because memcmp() below compares the whole record
        // and so also finds a field that was set without need.
        std::memset(&expected, 0, sizeof(expected));
        if (c.deltas) {
            expected.dp2_bEnable = true;
            expected.dp2_fGamma = 1.0f;
            expected.dp2_iDeltaR = c.deltas->first;
            expected.dp2_iDeltaB = c.deltas->second;
        }
        EXPECT_EQ(p.dp2_iDeltaR, expected.dp2_iDeltaR);
        EXPECT_EQ(p.dp2_iDeltaB, expected.dp2_iDeltaB);
        EXPECT_EQ(std::memcmp(&p, &expected, sizeof(p)), 0);
    }
    Environment::setAiEngineAicolor(nullptr);
    // With no engine set the answer is a record with image repair off.
    const VXMParams none = bridge.detectAicolorParams();
    EXPECT_FALSE(none.dp2_bEnable);
}

TEST_F(AIDetection, AutomaticValuesAreResolvedBeforeACorrection)
{
    VXMParams base;
    std::memset(&base, 0, sizeof(base));
    base.iSkintoneType = 1;
    base.iSkintoneStrengthLut = 40;
    base.iSkintoneStrengthExposure = 20;
    base.iSkintoneAutoStrength = 50;
    base.bGroupSkintone = true;
    host.autoSkintoneLut = 60;
    // An odd number shows the rounding: 31 * 50 / 100 is 15.5 and the expected exposure is 15.
    host.autoSkintoneExposure = 31;

    struct Case {
        const char* name;
        bool autoOn;
        int autoStrength;
        int done;
        int type;
        int lut;
        int exposure;
    };
    // The strengths are scaled by the auto strength as a percentage, whether auto is on or not: 40
    // and 20 at 50 give 20 and 10. With auto on and a finished detection, the host's 60 and 31
    // take the place of the manual pair, and the type follows the detected skin value even at
    // strength 0.
    const Case cases[] = {
        { "manual strengths are scaled too", false, 50, 1, 1, 20, 10 },
        { "auto strength 0 with auto off", false, 0, 1, 1, 0, 0 },
        { "auto strength 0 with auto on", true, 0, 1, 3, 0, 0 },
        { "auto without a detection keeps the type", true, 50, 0, 1, 20, 10 },
        { "auto with a detection asks the engine host", true, 50, 1, 3, 30, 15 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Marks that the host has not been asked; the check at the end of the loop expects the
        // skin value 3 only for auto with a finished detection.
        host.autoSkintoneType = -1;
        // A fresh copy for each row, since the call changes the record in place.
        VXMParams p = base;
        p.bSkintoneAuto = c.autoOn;
        p.iSkintoneAutoStrength = c.autoStrength;
        QVXMAIDetection d;
        d.doneFlag = c.done;
        d.skinValue = 3;
        bridge.updateVxmParamsForApply(&p, d);
        EXPECT_EQ(p.iSkintoneType, c.type);
        EXPECT_EQ(p.iSkintoneStrengthLut, c.lut);
        EXPECT_EQ(p.iSkintoneStrengthExposure, c.exposure);
        // The flag is cleared even when no detection was done, so what follows sees settled
        // values.
        EXPECT_FALSE(p.bSkintoneAuto);
        EXPECT_EQ(host.autoSkintoneType, c.autoOn && c.done ? 3 : -1);
    }

    // AI colour: only an enabled automatic image repair with valid values.
    VXMParams p = base;
    p.dp2_bEnable = true;
    p.dp2_bAuto = true;
    p.dp2_iDensity = 9;
    p.dp2_fGamma = 1.4f;
    p.dp2_iDeltaG = 8;
    p.dp2_iContrast = 7;
    p.dp2_iSaturation = 6;
    QVXMAIDetection d;
    d.aiColorDeltaR = -12;
    d.aiColorDeltaB = 5;
    // aiColorValid is still unset here, so the automatic flag and the manual values must survive
    // the call.
    VXMParams untouched = p;
    bridge.updateVxmParamsForApply(&untouched, d);
    EXPECT_TRUE(untouched.dp2_bAuto);
    EXPECT_EQ(untouched.dp2_iDensity, 9);

    d.aiColorValid = true;
    bridge.updateVxmParamsForApply(&p, d);
    EXPECT_EQ(p.dp2_iDeltaR, -12);
    EXPECT_EQ(p.dp2_iDeltaB, 5);
    // The manual settings are put back to neutral, gamma 1.4 to 1 and the others to 0, so that
    // only the model's two shifts act.
    EXPECT_EQ(p.dp2_iDeltaG, 0);
    EXPECT_EQ(p.dp2_iDensity, 0);
    EXPECT_EQ(p.dp2_fGamma, 1.0f);
    EXPECT_EQ(p.dp2_iContrast, 0);
    EXPECT_EQ(p.dp2_iSaturation, 0);
    EXPECT_FALSE(p.dp2_bAuto);
    EXPECT_TRUE(p.dp2_bEnable);

    // The product build switches image repair off with the skin-tone group.
    VXMParams grouped = base;
    // The automatic flag is 0 in base, so the valid AI colour in d plays no part and only the
    // group switch is tested.
    grouped.bGroupSkintone = false;
    grouped.dp2_bEnable = true;
    bridge.updateVxmParamsForApply(&grouped, d);
    EXPECT_TRUE(grouped.dp2_bEnable);
    Environment::setProductId("Lumvane Photo");
    bridge.updateVxmParamsForApply(&grouped, d);
    EXPECT_FALSE(grouped.dp2_bEnable);
}

TEST_F(AIDetection, WithoutAnEngineHostTheAutomaticPairIsZero)
{
    QVXMPlatform empty(nullptr, true);
    VXMParams p;
    std::memset(&p, 0, sizeof(p));
    p.bSkintoneAuto = true;
    p.iSkintoneAutoStrength = 100;
    p.iSkintoneStrengthLut = 40;
    QVXMAIDetection d;
    d.doneFlag = 1;
    d.skinValue = 2;
    empty.updateVxmParamsForApply(&p, d);
    EXPECT_EQ(p.iSkintoneType, 2);
    // Without a host the automatic pair is 0 and replaces the manual 40, even at auto strength
    // 100. The type still comes from the detection.
    EXPECT_EQ(p.iSkintoneStrengthLut, 0);
    EXPECT_EQ(empty.detectClass().sceneClass, -1);
}
