/*
 * Drives the skin tone panel the way a user and the program would: a VXMParams record goes in
 * through an image's preset, the child widgets are found by object name and moved, and filled()
 * shows what the panel writes back. The start record handed to filled() need not be the one shown,
 * so a value that passes through can be told from one the panel wrote. What the panel shows also
 * depends on the product id, the engine directory, the stored settings and the category presets,
 * which are shared by the whole process. The tests therefore set these before the step that reads
 * them, and the fixture puts part of them back between tests.
 */
#include "SkinToolWidget.h"

#include <QCheckBox>
#include <QDir>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QToolButton>

#include <random>

#include "CategoryBroadcaster.h"
#include "DefaultParams.h"
#include "ParamsRecords.h"
#include "Preset.h"
#include "QVXMPlatform.h"
#include "RetouchTestSupport.h"

using PanelsTest::child;
using namespace RetouchTest;

namespace {

// Each test gets a fresh image whose detection result names skin type 4. Automatic mode needs that
// result, because it takes the type from the image and not from the record.
class SkinToolWidgetTest : public PanelTestBase {
protected:
    void SetUp() override
    {
        PanelTestBase::SetUp();
        // The strengths checked below come from the engine in this directory. One test points the
        // environment at an empty directory, so the path is set again before every test.
        Environment::setBinDirectory(QStringLiteral(LUMVANE_BIN_DIR));
        m_image = SharedVxmImage::create(QStringLiteral("/photos/portrait.jpg"));
        // The braces zero the members that are not assigned below, so the detection holds nothing
        // but the three values given here.
        VXMAIDetection detection {};
        detection.sceneClass = 1;
        detection.skinValue = kDetectedType;
        detection.done = 1;
        m_image->setDetectedClass(detection);
    }
    // The broadcaster is a single object that outlives the test. Clearing both presets keeps one
    // test's category from deciding which rows the next test's panel shows.
    void TearDown() override { CategoryBroadcaster::instance()->setCurrentImagePresets({}, {}); }

    // Makes p the image's preset and the image current.
    void showImage(SkinToolWidget& panel, const VXMParams& p)
    {
        // A new preset is made for each call, so a record shown earlier is not altered. It has to
        // be on the image before imageChanged(), which is the call that makes the panel load it.
        auto preset = QSharedPointer<Preset>::create();
        preset->paramsStack()->params[0] = p;
        m_image->setPreset(preset, QStringLiteral("test"));
        panel.imageChanged(m_image);
    }

    static constexpr int kDetectedType = 4;
    SharedVxmImage m_image;
};

// Builds a category preset with just the two properties these tests vary. A root of version 5
// hides the AI row and one of version 6 shows it, while dp2_bEnable marks the category as having a
// colour cast.
QSharedPointer<Preset> categoryPreset(int version, bool colorCast)
{
    auto preset = QSharedPointer<Preset>::create();
    preset->setVersion(version);
    preset->paramsStack()->params[0].dp2_bEnable = colorCast;
    return preset;
}

// What the engine answers for type.
std::pair<int, int> engineStrengths(int type)
{
    // Both start at -1 and not 0, so an output the call left untouched could not pass for the
    // zeros that the panel shows without an engine.
    int lut = -1;
    int exposure = -1;
    QVXMPlatform(QVXMPlatform::NO_PRECALC).GetAutoSkintoneParameters(type, &lut, &exposure);
    return { lut, exposure };
}

// Returns the pair in the same order as engineStrengths(), LUT first and exposure second, so the
// two results can be compared directly.
std::pair<int, int> shownStrengths(const SkinToolWidget& panel)
{
    return { child<SpinBoxWrapper>(&panel, "lutStrengthSpinBox")->value(),
             child<SpinBoxWrapper>(&panel, "skinExposureSpinBox")->value() };
}

// The values differ from one another so that a mixed-up control shows. Three of them go past a
// slider's end at 100: the strength of 120, the scale of 1.25, which is shown as 125, and the
// depth of 140.
VXMParams skinToneRecord()
{
    VXMParams p = VXM::DEFAULT_PARAMS;
    p.bGroupSkintone = true;
    p.bSkintone = true;
    p.iSkintoneAutoStrength = 120;
    p.bSkintoneAuto = false;
    p.iSkintoneType = 6;
    p.iSkintoneStrengthLut = 33;
    p.iSkintoneStrengthExposure = -7;
    p.skinToneCorrectionOn = true;
    p.fSkinToneScale = 1.25f;
    p.skinDepthOn = true;
    p.iSkinDepth = 140;
    p.skinDepthBias = 3;
    p.dp2_bEnable = false;
    p.dp2_bAuto = false;
    return p;
}

// Names the members the panel may change. The dp2 members belong here because the panel also holds
// the colour-cast section.
const QSet<QString> kOwned = { "bGroupSkintone", "bSkintone", "iSkintoneAutoStrength", "bSkintoneAuto", "iSkintoneType",
                               "iSkintoneStrengthLut", "iSkintoneStrengthExposure", "skinToneCorrectionOn",
                               "fSkinToneScale", "skinDepthOn", "iSkinDepth", "skinDepthBias", "dp2_iDeltaR",
                               "dp2_iDeltaG", "dp2_iDeltaB", "dp2_bEnable", "dp2_bAuto", "dp2_mode" };

// Goes both ways: first from record to widgets, then from changed widgets to records full of
// random values. The second half also proves that members outside kOwned are left alone.
TEST_F(SkinToolWidgetTest, ShowsAndWritesEachMemberAndNothingElse)
{
    SkinToolWidget panel;
    panel.enableDevParams(true);
    showImage(panel, skinToneRecord());
    EXPECT_TRUE(child<QRadioButton>(&panel, "skintoneRadioButton")->isChecked());
    EXPECT_EQ(child<SpinBoxWrapper>(&panel, "AiSkinToneSpinBox")->value(), 120);
    EXPECT_EQ(child<SliderWrapper>(&panel, "AiSkinToneSlider")->value(), 120);
    EXPECT_TRUE(child<QRadioButton>(&panel, "SkinToneAutoOff")->isChecked());
    // Slider position 0 stands for type -1, so a position is the type plus one: type 6 is shown at
    // 7.
    EXPECT_EQ(child<SliderWrapper>(&panel, "skin_tone_slider")->value(), 7);
    EXPECT_EQ(child<QLabel>(&panel, "detectedSkinToneLabel")->text(), "Medium (Light)");
    EXPECT_EQ(shownStrengths(panel), std::make_pair(33, -7));
    // The sliders stop at 100; the spin boxes reach the stored 125 and 140.
    EXPECT_EQ(child<SpinBoxWrapper>(&panel, "infraredSpinBox")->value(), 125);
    // The slider is clamped to 100 while the spin box keeps 125. Were the level written from the
    // slider, loading and saving this record would turn 1.25 into 1.0.
    EXPECT_EQ(child<SliderWrapper>(&panel, "infraredSlider")->value(), 100);
    EXPECT_EQ(child<SpinBoxWrapper>(&panel, "skinDepthSpinBox")->value(), 140);
    EXPECT_TRUE(child<QRadioButton>(&panel, "brightButton")->isChecked());

    // The strengths are written from the sliders, the levels from the spin boxes.
    child<SliderWrapper>(&panel, "AiSkinToneSlider")->setValue(80);
    // Position 12 is the last one here and must come back as type 11.
    child<SliderWrapper>(&panel, "skin_tone_slider")->setValue(12);
    child<SliderWrapper>(&panel, "lutStrengthSlider")->setValue(44);
    child<SliderWrapper>(&panel, "skinExposureSlider")->setValue(9);
    child<SpinBoxWrapper>(&panel, "infraredSpinBox")->setValue(150);
    child<SpinBoxWrapper>(&panel, "skinDepthSpinBox")->setValue(150);
    child<QRadioButton>(&panel, "autoBiasButton")->setChecked(true);
    // The seed is fixed, so a failure comes back with the same generator sequence on the next run.
    std::mt19937 random(62);
    for (int round = 0; round < 4; ++round) {
        // A random start makes stray writes visible. With a default record, a panel that wrote
        // defaults into foreign members would go unnoticed.
        const VXMParams start = ParamsRecords::randomRecord(random);
        const VXMParams p = filled(panel, start);
        EXPECT_TRUE(p.bGroupSkintone);
        EXPECT_EQ(p.iSkintoneAutoStrength, 80);
        EXPECT_FALSE(p.bSkintoneAuto);
        EXPECT_EQ(p.iSkintoneType, 11);
        EXPECT_EQ(p.iSkintoneStrengthLut, 44);
        EXPECT_EQ(p.iSkintoneStrengthExposure, 9);
        // The spin box counts in hundredths, so 150 is written as a scale of 1.5.
        EXPECT_FLOAT_EQ(p.fSkinToneScale, 1.5f);
        EXPECT_EQ(p.iSkinDepth, 150);
        EXPECT_EQ(p.skinDepthBias, 5);
        EXPECT_EQ(p.dp2_mode, 0);
        const QSet<QString> changed = ParamsRecords::changedMembers(start, p);
        // This is a subset test and not an equality: a random start may already hold the value the
        // panel writes, and that member then does not count as changed. On failure the message
        // lists the names outside the set.
        EXPECT_TRUE(kOwned.contains(changed)) << qPrintable(QStringList((changed - kOwned).values()).join(','));
    }

    // Automatic detection writes the detected type.
    child<QRadioButton>(&panel, "SkinToneAutoOn")->setChecked(true);
    // The record passed in has type 6 and LUT strength 33. The type becomes the detected 4, but 33
    // comes through although the slider was set to 44 above, so automatic mode leaves the record's
    // strengths alone.
    const VXMParams p = filled(panel, skinToneRecord());
    EXPECT_TRUE(p.bSkintoneAuto);
    EXPECT_EQ(p.iSkintoneType, kDetectedType);
    EXPECT_EQ(p.iSkintoneStrengthLut, 33);
}

// An unchecked row must not write its widgets. Every control is first moved away from the record,
// for example the depth from 140 to 10, so that getting 140 back can only mean the row was
// skipped.
TEST_F(SkinToolWidgetTest, RowsThatAreOffKeepTheirStoredValues)
{
    SkinToolWidget panel;
    VXMParams stored = skinToneRecord();
    showImage(panel, stored);
    child<SliderWrapper>(&panel, "skin_tone_slider")->setValue(2);
    child<SpinBoxWrapper>(&panel, "skinDepthSpinBox")->setValue(10);
    child<SpinBoxWrapper>(&panel, "infraredSpinBox")->setValue(10);
    child<QRadioButton>(&panel, "normalButton")->setChecked(true);
    for (const char* name : { "AiSkinToneCheckBox", "skinDepthBiasCheckBox", "infraredCheckBox" })
        child<QCheckBox>(&panel, name)->setChecked(false);
    const VXMParams p = filled(panel, stored);
    EXPECT_FALSE(p.bSkintone);
    EXPECT_EQ(p.iSkintoneType, 6);
    EXPECT_EQ(p.iSkintoneAutoStrength, 120);
    EXPECT_EQ(p.iSkinDepth, 140);
    EXPECT_EQ(p.skinDepthBias, 3);
    EXPECT_FLOAT_EQ(p.fSkinToneScale, 1.25f);

    // A bias the buttons do not name leaves them as they were (Normal
    // since the choice above).
    for (int32_t bias : { 0, 1 }) {
        // The record has skinDepthOn set, so loading it brings the row back into use and the fill
        // writes the button that is checked. A stored 0 or 1 therefore comes out as 2, the value
        // of normalButton.
        stored.skinDepthBias = bias;
        showImage(panel, stored);
        EXPECT_TRUE(child<QRadioButton>(&panel, "normalButton")->isChecked()) << bias;
        EXPECT_EQ(filled(panel, stored).skinDepthBias, 2) << bias;
    }
}

// Runs the same checks for both products, whose type sliders differ in length and in how a
// position maps to a type.
TEST_F(SkinToolWidgetTest, ProductsRangesTypePositionsAndTheAiRow)
{
    struct Case {
        const char* product;
        int32_t stored;
        int position;
        int32_t written;
    };
    // On kLumvane the position is the type plus one, so 11 sits at 12. On kEdition the two are
    // equal from 1 upwards, and position 0 means -1. A stored 0 thus shares position 0 with -1
    // there and is written back as -1.
    const Case cases[] = {
        { kLumvane, -1, 0, -1 }, { kLumvane, 0, 1, 0 }, { kLumvane, 11, 12, 11 },
        { kEdition, -1, 0, -1 }, { kEdition, 0, 0, -1 }, { kEdition, 5, 5, 5 }, { kEdition, 10, 10, 10 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.product << " " << c.stored);
        // The product has to be chosen before the panel is built, since ranges and texts are
        // checked straight after construction. Clearing the settings then drops the fold state
        // that the previous case's panel stored.
        Environment::setProductId(c.product);
        QSettings().clear();
        SkinToolWidget panel;
        const bool lumvane = Environment::isLumvane();
        EXPECT_EQ(child<SliderWrapper>(&panel, "skin_tone_slider")->maximum(), lumvane ? 12 : 10);
        EXPECT_EQ(child<SliderWrapper>(&panel, "AiSkinToneSlider")->maximum(), lumvane ? 150 : 100);
        EXPECT_EQ(child<SpinBoxWrapper>(&panel, "lutStrengthSpinBox")->maximum(), 150);
        EXPECT_EQ(child<SliderWrapper>(&panel, "lutStrengthSlider")->maximum(), 100);
        EXPECT_EQ(child<QLabel>(&panel, "AiSkinToneLabel")->text(), lumvane ? "Skin Tone Balance" : "AI Skin Tone");
        auto* grid = child<QGridLayout>(&panel, "gridLayout");
        int row = -1, column = -1, rowSpan = 0, columnSpan = 0;
        grid->getItemPosition(grid->indexOf(child<QWidget>(&panel, "AiSkinToneSlider")), &row, &column, &rowSpan,
                              &columnSpan);
        EXPECT_EQ(row, lumvane ? 4 : 1);
        // isHidden() reports a widget's own hidden state. The panel is never shown in this test,
        // so isVisible() would be false for all of these on either product.
        for (const char* name : { "AIWBcheckBox", "AIWBLabel", "showAIWBToolButton", "AIWBDetectionLabel" })
            EXPECT_EQ(child<QWidget>(&panel, name)->isHidden(), !lumvane) << name;
        panel.pressOnKeyboard();
        EXPECT_EQ(child<QWidget>(&panel, "aiWBGroupBox")->isHidden(), !lumvane) << "expanded";
        // Folding and opening again must not bring out the colour-cast box on the editions, nor
        // lose it on the other product.
        child<QToolButton>(&panel, "showButton")->toggle();
        child<QToolButton>(&panel, "showButton")->toggle();
        EXPECT_EQ(child<QWidget>(&panel, "aiWBGroupBox")->isHidden(), !lumvane) << "folded and opened again";

        VXMParams stored = skinToneRecord();
        stored.iSkintoneType = c.stored;
        showImage(panel, stored);
        EXPECT_EQ(child<SliderWrapper>(&panel, "skin_tone_slider")->value(), c.position);
        const VXMParams p = filled(panel, stored);
        EXPECT_EQ(p.iSkintoneType, c.written);
        // The editions have no colour-cast section to write.
        VXMParams marked = stored;
        marked.dp2_iDeltaR = 17;
        // The panel was loaded with no category preset, so its red value is 0. Where the section
        // exists, that 0 replaces the 17; elsewhere the 17 passes through.
        EXPECT_EQ(filled(panel, marked).dp2_iDeltaR, lumvane ? 0 : 17);
    }
}

// Checks that moving the type slider leaves automatic mode and fetches the strengths of the new
// type, both with an engine to ask and with an empty directory, where zeros are expected.
TEST_F(SkinToolWidgetTest, AHandPickedTypeShowsTheEnginesStrengths)
{
    int answered = 0;
    // Covers every type the slider can reach. If the engine gave zeros for all of them, the
    // comparisons below would hold without proving anything, so the test stops there.
    for (int type = -1; type <= 11; ++type) {
        const auto strengths = engineStrengths(type);
        answered += strengths.first != 0 || strengths.second != 0;
    }
    ASSERT_GT(answered, 0) << "the correction core in " << LUMVANE_BIN_DIR << " answers";

    // Declared outside the loop because the directory is deleted with the object, and the second
    // pass still needs its path.
    QTemporaryDir empty;
    for (const bool withEngine : { true, false }) {
        SCOPED_TRACE(withEngine);
        Environment::setBinDirectory(withEngine ? QStringLiteral(LUMVANE_BIN_DIR) : empty.path());
        SkinToolWidget panel;
        VXMParams stored = skinToneRecord();
        stored.bSkintoneAuto = true;
        showImage(panel, stored);
        EXPECT_TRUE(child<QRadioButton>(&panel, "SkinToneAutoOn")->isChecked());
        EXPECT_EQ(shownStrengths(panel), engineStrengths(kDetectedType)) << "automatic: the detected type's";

        QSignalSpy changed(&panel, &SkinToolWidget::changed);
        for (int position : { 0, 3, 9 }) {
            changed.clear();
            auto* slider = child<SliderWrapper>(&panel, "skin_tone_slider");
            // The qualified call runs QSlider's own setValue() and not the wrapper's. The move
            // then counts as a user's: it switches automatic off and announces a change.
            slider->QSlider::setValue(position);
            EXPECT_TRUE(child<QRadioButton>(&panel, "SkinToneAutoOff")->isChecked());
            // Position 3 asks for type 2, following the same offset of one as above.
            const auto expected = withEngine ? engineStrengths(position - 1) : std::make_pair(0, 0);
            EXPECT_EQ(shownStrengths(panel), expected) << position;
            // One move gives exactly one announcement, although the two strengths and the radio
            // buttons may change along with it.
            EXPECT_EQ(flags(changed), QList<bool>({ true }));
        }
        EXPECT_FALSE(filled(panel, stored).bSkintoneAuto);
    }
}

// Follows the colour-cast section through its states: no cast, cast shown from the image's
// detected values, edited by the user, and restored.
TEST_F(SkinToolWidgetTest, ADetectedColourCastFillsTheSectionAndCanBeRestored)
{
    SkinToolWidget panel;
    VXMParams detected = VXM::DEFAULT_PARAMS;
    detected.dp2_iDeltaR = 7;
    detected.dp2_iDeltaB = -5;
    m_image->setDetectedAicolorParams(detected);
    VXMParams stored = skinToneRecord();
    stored.dp2_bEnable = true;
    stored.dp2_bAuto = true;

    // No cast in the category presets: zeros and nothing to change.
    CategoryBroadcaster::instance()->setCurrentImagePresets(categoryPreset(6, false), {});
    // The category preset is set before the image is shown, both here and below, so that loading
    // already sees whether there is a cast. The image has detected values in both cases, yet
    // without a cast the red box shows 0 and not 7.
    showImage(panel, stored);
    EXPECT_EQ(child<QLabel>(&panel, "AIWBDetectionLabel")->text(), "No color cast detected");
    EXPECT_EQ(child<SpinBoxWrapper>(&panel, "redSpinBox")->value(), 0);
    EXPECT_FALSE(child<QGroupBox>(&panel, "aiWBGroupBox")->isEnabled());
    EXPECT_FALSE(child<QCheckBox>(&panel, "AIWBcheckBox")->isEnabled());

    CategoryBroadcaster::instance()->setCurrentImagePresets(categoryPreset(6, true), {});
    showImage(panel, stored);
    auto* restore = child<QPushButton>(&panel, "resetAIWBPushButton");
    EXPECT_EQ(child<QLabel>(&panel, "AIWBDetectionLabel")->text(), "Color cast has been detected");
    EXPECT_TRUE(child<QGroupBox>(&panel, "aiWBGroupBox")->isEnabled());
    EXPECT_TRUE(child<QCheckBox>(&panel, "AIWBcheckBox")->isChecked());
    EXPECT_EQ(child<SpinBoxWrapper>(&panel, "redSpinBox")->value(), 7);
    EXPECT_EQ(child<SpinBoxWrapper>(&panel, "blueSpinBox")->value(), -5);
    EXPECT_TRUE(restore->isChecked());

    QSignalSpy changed(&panel, &SkinToolWidget::changed);
    // Typing stands for a user's edit. It takes the section out of automatic, which shows as the
    // restore button coming unchecked and dp2_bAuto being written as false.
    typeDigit(child<SpinBoxWrapper>(&panel, "redSpinBox"), '3');
    EXPECT_EQ(flags(changed), QList<bool>({ true }));
    EXPECT_FALSE(restore->isChecked());
    EXPECT_TRUE(restore->isEnabled());
    VXMParams p = filled(panel, stored);
    EXPECT_EQ(p.dp2_iDeltaR, 3);
    EXPECT_FALSE(p.dp2_bAuto);
    // The image hands out what the user left.
    VXMParams handedOut = VXM::DEFAULT_PARAMS;
    ASSERT_TRUE(m_image->fillWithDetectedAicolorParams(&handedOut));
    EXPECT_EQ(handedOut.dp2_iDeltaR, 3);

    // Any other slider of the panel also gives up the detected values.
    child<SpinBoxWrapper>(&panel, "redSpinBox")->setValue(7);
    // Brings back the state from before the edit, with red at 7 and the button checked, so that
    // the next edit has something to give up.
    restore->setChecked(true);
    changed.clear();
    typeDigit(child<SpinBoxWrapper>(&panel, "skinDepthSpinBox"), '8');
    EXPECT_FALSE(restore->isChecked());

    changed.clear();
    child<SpinBoxWrapper>(&panel, "redSpinBox")->setValue(-2);
    restore->click();
    // The spy was cleared before red was set to -2, so the single entry is the click's. Setting
    // the spin box from code announces nothing.
    EXPECT_EQ(flags(changed), QList<bool>({ false }));
    EXPECT_EQ(child<SpinBoxWrapper>(&panel, "redSpinBox")->value(), 7);
    EXPECT_TRUE(filled(panel, stored).dp2_bAuto);
}

// The presets arrive as a root and a subcategory, and either may be null. The first part checks
// who decides on the AI row, the second who decides on the cast.
TEST_F(SkinToolWidgetTest, CategoryPresetsDecideTheAiRowAndMayBeMissing)
{
    const char* const aiControls[] = { "AiSkinToneCheckBox", "AiSkinToneLabel", "skin_tone_slider", "SkinToneAutoOn",
                                       "SkinToneAutoOff", "SkinToneGroupboxLabel", "AiSkinToneSlider",
                                       "AiSkinToneSpinBox" };
    for (const char* product : { kLumvane, kEdition }) {
        SCOPED_TRACE(product);
        Environment::setProductId(product);
        SkinToolWidget panel;
        CategoryBroadcaster* broadcaster = CategoryBroadcaster::instance();
        // The root is version 5 and the subcategory 6, and the row is hidden, so the root's
        // version counts. No image is shown here: the panel follows the broadcaster by itself.
        broadcaster->setCurrentImagePresets(categoryPreset(5, false), categoryPreset(6, false));
        for (const char* name : aiControls)
            EXPECT_TRUE(child<QWidget>(&panel, name)->isHidden()) << name;
        broadcaster->setCurrentImagePresets(categoryPreset(6, false), {});
        for (const char* name : aiControls)
            EXPECT_FALSE(child<QWidget>(&panel, name)->isHidden()) << name;
    }

    Environment::setProductId(kLumvane);
    SkinToolWidget panel;
    VXMParams stored = skinToneRecord();
    stored.dp2_iDeltaR = 4;
    const struct {
        QSharedPointer<Preset> root, subcategory;
        bool cast;
    } cases[] = {
        { {}, {}, false },
        { {}, categoryPreset(5, true), true },
        { categoryPreset(6, false), categoryPreset(6, true), false },
        { categoryPreset(6, true), {}, true },
    };
    // The root's cast flag wins when there is a root, as in the third case, where the
    // subcategory's true is ignored. Without a root the subcategory decides, and with neither
    // there is no cast. The stored red of 4 is shown only with a cast.
    for (const auto& c : cases) {
        CategoryBroadcaster::instance()->setCurrentImagePresets(c.root, c.subcategory);
        EXPECT_FALSE(child<QWidget>(&panel, "AiSkinToneSlider")->isHidden()) << "a missing root shows the AI row";
        showImage(panel, stored);
        EXPECT_EQ(child<SpinBoxWrapper>(&panel, "redSpinBox")->value(), c.cast ? 4 : 0);
    }
}

// With no image the panel must stay passive: the 120 in the record is not shown, and a fill
// returns the random record unchanged. Both ways of having no image are tried, never having been
// given one and being given a null one.
TEST_F(SkinToolWidgetTest, WithoutAnImageNothingIsShownOrWritten)
{
    SkinToolWidget panel;
    QSignalSpy changed(&panel, &SkinToolWidget::changed);
    show(panel, skinToneRecord());
    EXPECT_EQ(child<SpinBoxWrapper>(&panel, "AiSkinToneSpinBox")->value(), 0);
    std::mt19937 random(6);
    const VXMParams start = ParamsRecords::randomRecord(random);
    EXPECT_TRUE(ParamsRecords::changedMembers(start, filled(panel, start)).isEmpty());
    panel.imageChanged(SharedVxmImage());
    EXPECT_TRUE(ParamsRecords::changedMembers(start, filled(panel, start)).isEmpty());
    EXPECT_EQ(changed.count(), 0);
}

TEST_F(SkinToolWidgetTest, RemembersBothFoldsAndSwitchesOnFromADisabledRow)
{
    {
        SkinToolWidget panel;
        auto* header = child<QToolButton>(&panel, "showButton");
        EXPECT_FALSE(header->isChecked());
        EXPECT_EQ(header->arrowType(), Qt::RightArrow);
        panel.pressOnKeyboard();
        EXPECT_TRUE(QSettings().value("ShowSkinToneTool").toBool());
        // click() does nothing on a disabled button, so the group is switched on before the
        // section's header is clicked.
        child<QRadioButton>(&panel, "skintoneRadioButton")->setChecked(true);
        child<QToolButton>(&panel, "showAIWBToolButton")->click();
        EXPECT_TRUE(QSettings().value("ShowAIWBinSkinToneTool").toBool());
    }
    // The first panel was destroyed at the end of the block, so this one can know the folds only
    // from the settings.
    SkinToolWidget panel;
    EXPECT_TRUE(child<QToolButton>(&panel, "showButton")->isChecked());
    EXPECT_TRUE(child<QToolButton>(&panel, "showAIWBToolButton")->isChecked());
    EXPECT_EQ(child<QToolButton>(&panel, "showAIWBToolButton")->arrowType(), Qt::DownArrow);
    panel.show();
    VXMParams stored = skinToneRecord();
    // Both the group and the row start switched off, so the one click on the label has to turn on
    // two switches. That is why at least one change is expected below and not exactly one.
    stored.bGroupSkintone = false;
    stored.skinToneCorrectionOn = false;
    showImage(panel, stored);
    QSignalSpy changed(&panel, &SkinToolWidget::changed);
    PanelTest::click(child<QLabel>(&panel, "InfraredRemovalLabel"));
    EXPECT_TRUE(child<QRadioButton>(&panel, "skintoneRadioButton")->isChecked());
    EXPECT_TRUE(child<QCheckBox>(&panel, "infraredCheckBox")->isChecked());
    EXPECT_GE(changed.count(), 1);
}

} // namespace
