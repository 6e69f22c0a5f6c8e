// What every parameter panel of this folder owes the fill interface: a
// fill writes only the panel's own members, a read followed by a fill
// gives back what was read, and a read never announces a change.

#include <functional>
#include <memory>
#include <random>

#include <QApplication>
#include <QSettings>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include "AIWidget.h"
#include "ColorWidget.h"
#include "DetailsWidget.h"
#include "FaceWidget.h"
#include "DefaultParams.h"
#include "Environment.h"
#include "ParamsRecords.h"
#include "PreprocessWidget.h"
#include "SmartEditingWidget.h"
#include "ToneWidget.h"

namespace {

// Ids for Environment::setProductId, set before a panel is built. The table below pairs them with
// the members expected of each variant.
const char kProduct[] = "Lumvane Photo";
const char kEdition[] = "Vexmoor Deskline v3";

// The names must be spelled as in VXM_PARAMS_MEMBERS, because changedMembers reports them that
// way. A misspelt name makes the write test complain about a rightful write, but in a mapped set
// it silently takes the member out of the round trip.
const QSet<QString> kToneMembers = {
    "bGroupTone", "exposureOn", "iStrength", "aggressive", "ASSOn", "governor", "MinStrength", "bFAE",
    "contrastOn", "fContrast", "contrastMode", "lightDiffusionOn", "iLightDiffusion", "iBlackEnhance",
    "bFinishPositiveContrast", "iFinishPositiveContrast", "bLocalContrast", "iLocalContrast",
    "iHighlightPreservation", "bHighlightPreservation", "bToneWhitePoint", "iToneWhitePoint", "bToneBlackPoint",
    "iToneBlackPoint", "iDynamicRangeMode",
};
// Added to the tone members only for the panel that is built with format 5.
const QSet<QString> kSkinDepthMembers = { "skinDepthOn", "iSkinDepth", "skinDepthBias" };
// Sets may overlap, as this one does with the tone members: each panel is built and checked alone,
// against its own sets.
const QSet<QString> kAIMembers = {
    "bDynamic", "exposureOn", "iStrength", "ASSOn", "aggressive", "governor", "contrastOn", "fContrast",
    "contrastMode", "lightDiffusionOn", "iLightDiffusion", "bBuiltinOutLutVibrancy", "iBuiltinOutLutVibrancy",
};
// The group flags the AI panel raises and the switches it clears.
const QSet<QString> kAIGroupMembers = {
    "bGroupTone", "bGroupColor", "bGroupSkintone", "skinToneCorrectionOn", "skinDepthOn", "bFinishPositiveContrast",
    "bHighlightPreservation", "bLocalContrast", "TCCOn", "DCFOn", "tintOn", "bBuiltinInLutSky",
    "bBuiltinInLutFoliage",
};

const QSet<QString> kPreprocessMembers = {
    "bGroupPreprocess", "bNeutralDensity", "iNeutralDensity", "binLUT", "inLUT", "iInLUTstrength", "bPreprocessEV",
    "iPreprocessEV",
};

const QSet<QString> kSmartEditingMembers = { "bDynamic", "iDynamic", "iDynamicWB" };
// The two skin sets exclude each other: the smart editing panel writes the first in the product
// build and the second in the other edition.
const QSet<QString> kProductSkinMembers = { "bSkintone", "iSkintoneAutoStrength" };
const QSet<QString> kDarkSkinMembers = { "bDarkSkin", "iDarkSkin" };

const QSet<QString> kColorMembers = {
    "bGroupColor", "TCCOn", "iTCC", "DCFOn", "DCF", "iFidelity", "tintOn", "fTintScale", "tintMethod",
    "bBuiltinOutLutVibrancy", "iBuiltinOutLutVibrancy", "bBuiltinInLutSky", "guidBuiltinInlutSky",
    "iBuiltinInLutSky", "bBuiltinInLutFoliage", "guidBuiltinInlutFoliageGreen", "guidBuiltinInlutFoliageBrown",
    "iBuiltinInLutFoliageGreen", "iBuiltinInLutFoliageBrown",
};
// In the product build the colour panel also writes these members, which the pre-processing panel
// owns as well.
const QSet<QString> kColorProductMembers = { "binLUT", "inLUT", "iInLUTstrength", "bGroupPreprocess" };

const QSet<QString> kDetailsMembers = {
    "bGroupDetails", "sharpenOn", "shrp_scal_1", "noiseRemovalOn", "presetNumber", "noiseStrength", "noiseDetail",
    "fSharpenRadius", "iSharpenThreshold",
};
const QSet<QString> kFaceMembers = {
    "bGroupFace", "fbFaceSlimOn", "iFaceslim", "fbTeethOn", "iTeeth", "fbLipSharpOn", "iLipSharpen", "fbLipSharpType",
};

// Both pointers lead to the same object. The widget pointer owns it; fill is borrowed and must not
// be used once the widget is gone.
struct Panel {
    std::unique_ptr<QWidget> widget;
    VXMParamsFill* fill;
};

// One row of the table that the tests walk through. Set productId first and call make afterwards,
// so that the panel is built as the wanted variant.
struct PanelKind {
    const char* name;
    const char* productId;
    std::function<Panel()> make;
    QSet<QString> owned; // members a fill may write
    // A subset of owned. It is smaller for the AI panel, whose group flags are raised or cleared
    // by the panel itself and so need not come back as read.
    QSet<QString> mapped; // members shown and written back by the controls
};

// Further arguments follow the parent in the constructor call, as the 5 does for the tone panel.
template <typename T, typename... Args>
Panel makePanel(Args... args)
{
    // Built without a parent, so that the unique_ptr is the only owner.
    auto* panel = new T(nullptr, args...);
    // The same pointer converts to both base classes, so T has to derive from QWidget and from
    // VXMParamsFill.
    return { std::unique_ptr<QWidget>(panel), panel };
}

const std::vector<PanelKind>& panelKinds()
{
    // Built once, at the first call. The rows hold only functions that make panels, so no widget
    // exists until a test calls make.
    static const std::vector<PanelKind> kinds = {
        { "tone, product build", kProduct, [] { return makePanel<ToneWidget>(); }, kToneMembers, kToneMembers },
        { "tone, other edition", kEdition, [] { return makePanel<ToneWidget>(); }, kToneMembers, kToneMembers },
        { "tone, format 5", kProduct, [] { return makePanel<ToneWidget>(5); }, kToneMembers + kSkinDepthMembers,
          kToneMembers + kSkinDepthMembers },
        { "AI, product build", kProduct, [] { return makePanel<AIWidget>(); }, kAIMembers + kAIGroupMembers,
          kAIMembers },
        { "AI, other edition", kEdition, [] { return makePanel<AIWidget>(); }, kAIMembers + kAIGroupMembers,
          kAIMembers },
        { "pre-processing, product build", kProduct, [] { return makePanel<PreprocessWidget>(); },
          kPreprocessMembers, kPreprocessMembers },
        { "pre-processing, other edition", kEdition, [] { return makePanel<PreprocessWidget>(); },
          kPreprocessMembers, kPreprocessMembers },
        { "smart editing, product build", kProduct, [] { return makePanel<SmartEditingWidget>(); },
          kSmartEditingMembers + kProductSkinMembers, kSmartEditingMembers + kProductSkinMembers },
        { "smart editing, other edition", kEdition, [] { return makePanel<SmartEditingWidget>(); },
          kSmartEditingMembers + kDarkSkinMembers, kSmartEditingMembers + kDarkSkinMembers },
        { "colour, product build", kProduct, [] { return makePanel<ColorWidget>(); },
          kColorMembers + kColorProductMembers, kColorMembers + kColorProductMembers },
        { "colour, other edition", kEdition, [] { return makePanel<ColorWidget>(); }, kColorMembers,
          kColorMembers },
        { "details", kProduct, [] { return makePanel<DetailsWidget>(); }, kDetailsMembers, kDetailsMembers },
        { "face, product build", kProduct, [] { return makePanel<FaceWidget>(); }, kFaceMembers, kFaceMembers },
        { "face, other edition", kEdition, [] { return makePanel<FaceWidget>(); }, kFaceMembers, kFaceMembers },
    };
    return kinds;
}

// The product id is not set here, because each test changes it from row to row.
class ParamsFillTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Environment::initApp(QStringLiteral("Orbeline"), QStringLiteral("Panels Test"), QStringLiteral("1"));
        QSettings().clear();
    }
};

QString names(const QSet<QString>& set)
{
    QStringList list = set.values();
    // A QSet has no fixed order; sorting keeps the failure messages the same from run to run.
    list.sort();
    return list.join(QStringLiteral(", "));
}

TEST_F(ParamsFillTest, FillWritesOnlyThePanelsOwnMembers)
{
    // The fixed seed repeats the records on every run of a build. One generator serves all rows,
    // so a new row changes the records of the rows after it.
    std::mt19937 random(20211221);
    for (const PanelKind& kind : panelKinds()) {
        SCOPED_TRACE(kind.name);
        Environment::setProductId(kind.productId);
        Panel panel = kind.make();
        for (int round = 0; round < 40; ++round) {
            // Controls in the state of one random record, filled into another.
            QVXMParams shown(4);
            shown.params[0] = ParamsRecords::randomRecord(random);
            panel.fill->readParams(&shown);
            QVXMParams stack(4);
            stack.params[0] = ParamsRecords::randomRecord(random);
            // Kept because the fill works in place. Writes are found by comparing bytes, so a
            // stray write of the value already there goes unseen, an even chance for a flag; 40
            // rounds with fresh records make it all but certain to show.
            const VXMParams before = stack.params[0];
            panel.fill->fillParams(&stack);
            // What remains was written without being owned: if the tone panel changed iStrength
            // and TCCOn, only TCCOn would be left.
            const QSet<QString> outside = ParamsRecords::changedMembers(before, stack.params[0]) - kind.owned;
            EXPECT_TRUE(outside.isEmpty()) << "round " << round << " wrote " << names(outside).toStdString();
        }
    }
}

// Records with every switch of the panels on, or off, and values inside
// the controls' ranges that differ from member to member.
std::vector<VXMParams> roundTripRecords()
{
    std::vector<VXMParams> records;
    for (int variant = 0; variant < 4; ++variant) {
        // The switches are on in records 0 and 2 and off in 1 and 3. Automatic strength is on in 0
        // and 1 instead, so the four records hold every pairing of the two.
        const bool on = variant % 2 == 0;
        VXMParams p = VXM::DEFAULT_PARAMS;
        // Record 3 has the groups on while their switches are off; record 1 has both off.
        p.bGroupTone = p.bGroupColor = p.bGroupSkintone = on || variant == 3;
        p.exposureOn = p.contrastOn = p.lightDiffusionOn = p.skinDepthOn = on;
        p.bFinishPositiveContrast = p.bLocalContrast = p.bHighlightPreservation = on;
        p.bToneWhitePoint = p.bToneBlackPoint = p.bBuiltinOutLutVibrancy = p.bDynamic = on;
        // Automatic strength on with face-aware exposure, or off without it
        // (off, the face-aware buttons show neither state).
        p.ASSOn = p.bFAE = variant < 2;
        // Three choices over four records: 0, 1, 2 and 0 again.
        p.aggressive = variant % 3;
        p.iStrength = 37 + variant;
        // Counts down from 120 to 117 while the strength counts up from 37 to 40. Two controls
        // mixed up in a panel would show as a difference in both members.
        p.governor = 120 - variant;
        p.MinStrength = 30 + variant;
        // From 0.56 to 0.59. Records are compared byte by byte, so the panel must give back the
        // very same float and not merely a close one.
        p.fContrast = float((56 + variant) / 100.0);
        p.contrastMode = variant % 2;
        p.iSkinDepth = 41 + variant;
        p.skinDepthBias = variant < 2 ? 3 : 5;
        p.iLightDiffusion = 45 + variant;
        p.iBlackEnhance = 7 + variant;
        p.iFinishPositiveContrast = 150 + variant;
        p.iLocalContrast = 21 + variant;
        p.iHighlightPreservation = 63 + variant;
        p.iToneWhitePoint = 71 + variant;
        p.iToneBlackPoint = 13 + variant;
        p.iDynamicRangeMode = variant % 3;
        p.iBuiltinOutLutVibrancy = 33 + variant;
        p.bGroupPreprocess = p.bNeutralDensity = p.binLUT = p.bPreprocessEV = on;
        p.iNeutralDensity = 81 + variant;
        p.iInLUTstrength = 140 - variant;
        // Exposures the slider's twentieths show exactly.
        p.iPreprocessEV = -30 - 10 * variant;
        // Both skin switches are set although a variant maps only one of them; the mapped set
        // picks the one that is checked.
        p.bSkintone = p.bDarkSkin = on;
        p.iDynamic = 55 + variant;
        p.iDynamicWB = 66 + variant;
        p.iSkintoneAutoStrength = 120 + variant;
        p.iDarkSkin = 130 + variant;
        p.TCCOn = p.DCFOn = p.tintOn = p.bBuiltinInLutSky = p.bBuiltinInLutFoliage = on;
        // The last record holds -1 in place of 153, which has to come back unchanged too.
        p.iTCC = variant == 3 ? -1 : 150 + variant;
        p.DCF = variant % 2;
        p.iFidelity = 44 + variant;
        // Strengths the tint slider's steps show exactly.
        p.fTintScale = float((50 + variant) * 0.015);
        p.tintMethod = variant;
        p.iBuiltinInLutSky = 61 + variant;
        p.iBuiltinInLutFoliageGreen = 72 + variant;
        p.iBuiltinInLutFoliageBrown = 83 + variant;
        p.bGroupDetails = p.bGroupFace = on || variant == 3;
        p.sharpenOn = p.noiseRemovalOn = on;
        p.shrp_scal_1 = float((121 + variant) / 100.0);
        p.presetNumber = variant + 1;
        // Signed ranges are covered here: the strength runs from -12 to -9 and the detail from -2
        // through zero to 1.
        p.noiseStrength = variant - 12;
        p.noiseDetail = variant - 2;
        p.fSharpenRadius = float((23 + variant) / 10.0);
        p.iSharpenThreshold = 200 + variant;
        p.fbFaceSlimOn = p.fbTeethOn = p.fbLipSharpOn = on;
        p.iFaceslim = 11 + variant;
        p.iTeeth = 52 + variant;
        p.iLipSharpen = 73 + variant;
        p.fbLipSharpType = variant % 3;
        records.push_back(p);
    }
    return records;
}

TEST_F(ParamsFillTest, ReadThenFillGivesBackWhatWasRead)
{
    for (const PanelKind& kind : panelKinds()) {
        Environment::setProductId(kind.productId);
        // One panel takes all four records in turn, so whatever a record leaves in the controls
        // has to be replaced by the next read.
        Panel panel = kind.make();
        int index = 0;
        for (const VXMParams& record : roundTripRecords()) {
            SCOPED_TRACE(testing::Message() << kind.name << ", record " << index++);
            QVXMParams read(4);
            read.params[0] = record;
            panel.fill->readParams(&read);
            QVXMParams filled(4);
            // The target starts out equal to the record. A member that the fill leaves alone
            // therefore counts as given back, and only a wrong value written over it fails.
            filled.params[0] = record;
            panel.fill->fillParams(&filled);
            // Changes outside the mapped members are dropped here; the write test judges those.
            const QSet<QString> differ = ParamsRecords::changedMembers(record, filled.params[0]) & kind.mapped;
            EXPECT_TRUE(differ.isEmpty()) << names(differ).toStdString();
        }
    }
}

TEST_F(ParamsFillTest, ReadingAnnouncesNothingAndAStackWithoutRecordsIsLeftAlone)
{
    std::mt19937 random(7);
    for (const PanelKind& kind : panelKinds()) {
        SCOPED_TRACE(kind.name);
        Environment::setProductId(kind.productId);
        Panel panel = kind.make();
        // The string form is needed because the widget is held as a plain QWidget, which does not
        // declare this signal.
        QSignalSpy changed(panel.widget.get(), SIGNAL(changed(bool)));
        for (int round = 0; round < 10; ++round) {
            QVXMParams stack(4);
            stack.params[0] = ParamsRecords::randomRecord(random);
            panel.fill->readParams(&stack);
        }
        // A panel may announce a change from the event loop, as the pre-processing panel does for
        // its sliders, so pending events have to run before counting.
        QApplication::processEvents();
        EXPECT_EQ(changed.count(), 0);

        // A stack with no layers at all, so there is no layer 0 to read or write.
        QVXMParams empty(0);
        QVXMParams before(4);
        // The state of the controls is captured as a fill into a default stack, once before and
        // once after the calls below. Equal fills mean that those calls moved none of the mapped
        // controls.
        panel.fill->fillParams(&before);
        panel.fill->readParams(&empty);
        panel.fill->readParams(nullptr);
        panel.fill->fillParams(&empty);
        panel.fill->fillParams(nullptr);
        // postApply has to put up with an empty stack and a null second argument as well.
        panel.fill->postApply(&empty, nullptr);
        QVXMParams after(4);
        panel.fill->fillParams(&after);
        EXPECT_TRUE(ParamsRecords::changedMembers(before.params[0], after.params[0]).isEmpty())
            << "the controls are as they were";
        QApplication::processEvents();
        // The spy has been counting since the panel was built, so this covers the random reads and
        // the empty calls together.
        EXPECT_EQ(changed.count(), 0);
    }
}

} // namespace
