/*
 * Checks how user settings travel to the core: SfbCoreConfigFromSettings packs an _SFB_ENGINE_CFG
 * into a record with size fields, and SfbConfigureSettings checks that record and stores it in
 * SfbCoreSettings. Feature bits follow the strengths, so a strength of 0 switches its feature off.
 * Tests often start from settings that already hold other values, so that both what is overwritten
 * and what survives can be seen. The conversion from RGB to YCbCr is checked on its own.
 */
#include "SfbCoreConfig.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

SfbCoreSettings zeroSettings()
{
    SfbCoreSettings s;
    std::memset(&s, 0, sizeof(s));
    return s;
}

// All strengths are zero, while the modes and types hold values that pass the checks. A test can
// therefore raise one strength and know that a refusal comes from what it changed itself.
_SFB_ENGINE_CFG validSettings()
{
    _SFB_ENGINE_CFG cfg;
    std::memset(&cfg, 0, sizeof(cfg));
    cfg.smoothMode = 1;
    cfg.smoothType = 1;
    cfg.skinToningMode = 1;
    cfg.skinToningType = 1;
    cfg.catchlightMode = 1;
    return cfg;
}

} // namespace

TEST(SfbCoreConfig, ColoursBecomeYCbCr)
{
    struct Case {
        uint8_t r, g, b, y, cb, cr;
    } cases[] = {
        { 255, 255, 255, 255, 128, 128 },
        { 255, 0, 0, 76, 85, 255 },
        { 0, 0, 255, 29, 255, 107 },
        { 0, 0, 0, 0, 128, 128 },
    };
    for (const Case& c : cases) {
        uint8_t out[3];
        // The expected values are those of full-range BT.601, in the order Y, Cb, Cr. Pure red
        // gives Y = 0.299 * 255 = 76, and its Cr of 128 + 127.5 has to be held at 255 instead of
        // wrapping round to 0.
        SfbRgbToYCbCr(c.r, c.g, c.b, out);
        EXPECT_EQ(out[0], c.y) << int(c.r) << "," << int(c.g) << "," << int(c.b);
        EXPECT_EQ(out[1], c.cb);
        EXPECT_EQ(out[2], c.cr);
    }
}

TEST(SfbCoreConfig, HeaderOnlyRecordSwitchesEverythingOff)
{
    SfbCoreSettings s = zeroSettings();
    // The fields are filled with other values first, so the zeros and defaults checked below must
    // have been written by the call.
    s.features = 0xFFFFFFFFu;
    s.smoothStrength = 9;
    s.smoothType = 2;
    const SfbCoreConfig header = SfbDefaultCoreConfig();
    ASSERT_EQ(SfbConfigureSettings(&s, &header), SFB_OK);
    // The mask covers the 17 feature bits. Nothing is checked about the bits above them.
    EXPECT_EQ(s.features & 0x1FFFFu, 0u);
    EXPECT_EQ(s.smoothStrength, 0);
    EXPECT_EQ(s.smoothLevel, 3);
    EXPECT_EQ(s.smoothType, 1);
    EXPECT_EQ(s.runFlags, 3u);
}

TEST(SfbCoreConfig, ShorterVersionsKeepTheLaterFeatures)
{
    SfbCoreSettings s = zeroSettings();
    _SFB_ENGINE_CFG cfg = validSettings();
    cfg.faceSlimStrength = 40;
    cfg.blemishStrength = 50;
    cfg.teethWhitenStrength = 60;
    SfbCoreConfig full = SfbCoreConfigFromSettings(cfg);
    ASSERT_EQ(SfbConfigureSettings(&s, &full), SFB_OK);
    EXPECT_EQ(s.features, uint32_t(SFB_FEATURE_FACE_SLIM | SFB_FEATURE_BLEMISH | SFB_FEATURE_TEETH));

    SfbCoreConfig shortRecord = full;
    // The size field says how long the record is, and 80 is accepted where 100 is refused in the
    // next test, so it has to match a known length. The settings are not cleared between the two
    // calls. Teeth whitening, now at strength 0, loses its bit while the other two keep theirs.
    shortRecord.size = 80;
    shortRecord.teeth.strength = 0;
    ASSERT_EQ(SfbConfigureSettings(&s, &shortRecord), SFB_OK);
    EXPECT_EQ(s.features, uint32_t(SFB_FEATURE_FACE_SLIM | SFB_FEATURE_BLEMISH));
    EXPECT_EQ(s.faceSlimStrength, 40);
    EXPECT_EQ(s.blemishStrength, 50);
}

TEST(SfbCoreConfig, ChecksAndClamps)
{
    // A wrong sub-record size refuses the record before anything is stored.
    SfbCoreSettings s = zeroSettings();
    _SFB_ENGINE_CFG cfg = validSettings();
    cfg.smoothStrength = 10;
    SfbCoreConfig c = SfbCoreConfigFromSettings(cfg);
    c.blush.size = 12;
    EXPECT_EQ(SfbConfigureSettings(&s, &c), SFB_ERR_INVALID_ARGUMENT);
    // The valid smoothing strength of 10 has not been stored, so the sizes are checked before the
    // first write.
    EXPECT_EQ(s.smoothStrength, 0);
    // The blush size is put right again so that the next refusal is due to the record's own size
    // alone.
    c.blush.size = 8;
    c.size = 100;
    EXPECT_EQ(SfbConfigureSettings(&s, &c), SFB_ERR_INVALID_ARGUMENT);
    EXPECT_EQ(SfbConfigureSettings(&s, nullptr), SFB_ERR_INVALID_ARGUMENT);

    // A smoothing sub-record with strength 0 is not checked.
    c = SfbCoreConfigFromSettings(cfg);
    c.smoothing.strength = 0;
    c.smoothing.type = 99;
    EXPECT_EQ(SfbConfigureSettings(&s, &c), SFB_OK);
    EXPECT_EQ(s.features & SFB_FEATURE_SMOOTH, 0u);

    // Only the type's low byte is checked; the whole value is stored.
    c = SfbCoreConfigFromSettings(cfg);
    // 257 is 0x101, whose low byte is the valid type 1.
    c.smoothing.type = 257;
    EXPECT_EQ(SfbConfigureSettings(&s, &c), SFB_OK);
    EXPECT_EQ(s.smoothType, 257);

    // A bad skin-toning type fails after smoothing was taken.
    s = zeroSettings();
    cfg.skinToningStrength = 30;
    cfg.skinToningType = 6;
    c = SfbCoreConfigFromSettings(cfg);
    EXPECT_EQ(SfbConfigureSettings(&s, &c), SFB_ERR_INVALID_ARGUMENT);
    // A refusal at this stage is not all or nothing: smoothing, handled first, stays in the
    // settings. A caller cannot take an error to mean that s is unchanged.
    EXPECT_EQ(s.smoothStrength, 10);
    EXPECT_EQ(s.features & SFB_FEATURE_SMOOTH, uint32_t(SFB_FEATURE_SMOOTH));
    EXPECT_EQ(s.features & SFB_FEATURE_SKIN_TONING, 0u);
    EXPECT_EQ(s.skinToningStrength, 0);

    // Styles and types out of range are clamped.
    cfg = validSettings();
    // The strengths have to be non-zero for these features to be on, while the styles below are
    // set just outside their range on one side or the other.
    cfg.eyeshadowStrength = cfg.lipSharpenStrength = cfg.mascaraStrength = cfg.eyelinerStrength = 5;
    cfg.eyeshadowStyle = 0;
    cfg.lipSharpenType = 0;
    cfg.mascaraStyle1 = 9;
    cfg.mascaraStyle2 = 0;
    cfg.eyelinerStyle = 7;
    c = SfbCoreConfigFromSettings(cfg);
    ASSERT_EQ(SfbConfigureSettings(&s, &c), SFB_OK);
    EXPECT_EQ(s.eyeshadowStyle, 1);
    EXPECT_EQ(s.lipSharpenType, 1);
    EXPECT_EQ(s.mascaraStyle1, 6);
    EXPECT_EQ(s.mascaraStyle2, 1);
    EXPECT_EQ(s.eyelinerStyle, 6);
    cfg.eyeshadowStyle = 9;
    c = SfbCoreConfigFromSettings(cfg);
    ASSERT_EQ(SfbConfigureSettings(&s, &c), SFB_OK);
    // Together with the 0 that became 1 above, this shows the range 1 to 4 for the eyeshadow
    // style. For mascara the range is 1 to 6.
    EXPECT_EQ(s.eyeshadowStyle, 4);

    // A strength of 256 reaches the core as 0.
    cfg = validSettings();
    cfg.blemishStrength = 256;
    cfg.smoothStrength = 256;
    // An old strength and both bits are planted first, to show that the 0 clears them and is not
    // merely skipped.
    s.blemishStrength = 7;
    s.features |= SFB_FEATURE_BLEMISH | SFB_FEATURE_SMOOTH;
    c = SfbCoreConfigFromSettings(cfg);
    // 256 is 0x100, whose low byte is 0. The value is already lost in the record, before
    // SfbConfigureSettings sees it.
    EXPECT_EQ(c.blemish.strength, 0);
    EXPECT_EQ(c.smoothing.strength, 0);
    ASSERT_EQ(SfbConfigureSettings(&s, &c), SFB_OK);
    EXPECT_EQ(s.features & (SFB_FEATURE_BLEMISH | SFB_FEATURE_SMOOTH), 0u);
    EXPECT_EQ(s.blemishStrength, 0);
}
