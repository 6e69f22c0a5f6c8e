/*
 * Checks the built-in preset files from several sides: the resource bytes against what
 * BuiltinPresetSources writes, the names, uids and read-only flags after parsing, and the
 * parameter values behind each preset's promise. Tests get a group through readGroup, or walk
 * BuiltInPresets::files() and wrap the raw group pointer in a unique_ptr themselves. Scene files
 * give no groups without a scene engine, so tests that parse them create a SceneEngineInstalled
 * first.
 */
#include "BuiltInPresets.h"
#include "BuiltinPresetSources.h"

#include "Environment.h"
#include "ParamHelpers.h"
#include "Preset.h"
#include "PresetFile.h"
#include "PresetGroup.h"
#include "PresetTestSupport.h"

#include <gtest/gtest.h>

#include <QFile>

#include <algorithm>
#include <cstdlib>
#include <memory>

using namespace PresetTest;

namespace {

using PresetPtr = QSharedPointer<Preset>;
using Groups = std::vector<std::unique_ptr<PresetGroup>>;

class BuiltinPresets : public ::testing::Test {
protected:
    void SetUp() override
    {
        useTestSettings();
        useProduct(kProductBuild);
    }

    // The one group of a built-in file, read as the synchroniser reads it.
    static std::unique_ptr<PresetGroup> readGroup(const QString& name)
    {
        // The same arguments are used wherever these tests parse a built-in file, so all of them
        // see the groups as the synchroniser would.
        const PresetFile file = PresetFile::fromFile(":/presets/" + name + ".lumvane", true, true);
        EXPECT_FALSE(file.hasError()) << name.toStdString() << ": " << file.errorString().toStdString();
        // Non-fatal checks only, since gtest's ASSERT macros return without a value and cannot be
        // used in a function that returns one.
        EXPECT_LE(file.groups().size(), 1);
        EXPECT_TRUE(file.ungroupedPresets().isEmpty());
        // value(0) gives a null pointer for an empty list, so a file without groups yields an
        // empty unique_ptr instead of an out-of-range access.
        std::unique_ptr<PresetGroup> group(file.groups().value(0));
        // Groups beyond the first are deleted here, so a failed size check above does not leak
        // them as well.
        for (int i = 1; i < file.groups().size(); ++i)
            delete file.groups().at(i);
        return group;
    }

    // Keeps the order of the group, so comparing the result checks the sequence as well as the
    // names.
    static QStringList presetNames(const PresetGroup& group)
    {
        QStringList names;
        for (const PresetPtr& p : group.presets())
            names << p->name(QStringLiteral("en"));
        return names;
    }

    static const QStringList& sceneNames()
    {
        // The order matters: entry i here belongs to the uid at position i of kSceneUids.
        static const QStringList names { "Auto Lumvane", "Landscape", "Landscape - Night", "Landscape - Winter",
                                         "People", "People - Night", "People - White Background",
                                         "People - Dark Background", "People - Light Background", "People - Groups",
                                         "Newborn & Baby", "Animals", "Food & Drink", "Flowers & Plants",
                                         "Underwater", "Black & White Image" };
        return names;
    }
};

// Runs parallel to sceneNames(): 60 is Auto Lumvane, 51 is Landscape, 1 is People and 100 is Black
// & White Image. This is the order of the presets in the file, not a numerical one.
const QList<int> kSceneUids { 60, 51, 53, 52, 1, 9, 8, 4, 5, 7, 2, 57, 58, 59, 91, 100 };

} // namespace

TEST_F(BuiltinPresets, ResourcesAreWhatTheSourceWrites)
{
    const QStringList files = BuiltInPresets::files();
    // Three scene files and five ordinary ones, the same split as the case tables of SceneGroups
    // and OrdinaryGroups.
    ASSERT_EQ(files.size(), 8);
    // The scene files have to come first in files(), and in the same order as in sceneFiles().
    EXPECT_EQ(BuiltInPresets::sceneFiles(), files.mid(0, 3));
    EXPECT_EQ(BuiltinPresetSources::fileNames().size(), 8);
    for (const QString& name : BuiltinPresetSources::fileNames()) {
        const QString path = ":/presets/" + name + ".lumvane";
        // As both lists hold eight entries, finding every distinct source name among the files
        // also shows that no resource lacks a source.
        EXPECT_TRUE(files.contains(path)) << path.toStdString();
        QFile resource(path);
        ASSERT_TRUE(resource.open(QIODevice::ReadOnly)) << path.toStdString();
        // Regenerate with build/bin/lumvane_presetgen resources/presets.
        EXPECT_TRUE(resource.readAll() == BuiltinPresetSources::file(name))
            << name.toStdString() << ".lumvane differs from what BuiltinPresetSources writes";
    }
}

TEST_F(BuiltinPresets, SceneGroups)
{
    // Has to exist before readGroup runs, because reading a scene file without an engine gives no
    // group.
    const SceneEngineInstalled engine;
    BuiltInPresets::registerResources();
    struct Case {
        const char* file;
        QMap<QString, QString> names;
    };
    const QString pro = "Lumvane Photo - Pro";
    const QString finish = "Lumvane Photo - Finish";
    const Case cases[] = {
        { "core", { { "de", pro }, { "en", pro }, { "es", pro }, { "fr", pro }, { "pt", pro } } },
        { "subtle",
          { { "de", "Lumvane Photo - Dezent" }, { "en", "Lumvane Photo - Subtle" }, { "es", "Lumvane Photo - Sutil" },
            { "fr", "Lumvane Photo - Subtil" }, { "pt", "Lumvane Photo - Sutil" } } },
        { "finish", { { "de", finish }, { "en", finish }, { "es", finish }, { "fr", finish }, { "pt", finish } } },
    };
    // Scene labels that have no preset of their own: 3, 6 and 102 lead to People (1), and 54 to 56
    // lead to Auto Lumvane (60). The loop below adds the 16 presets under their own uids, which
    // makes 22 entries.
    QMap<int32_t, int32_t> labels { { 3, 1 }, { 6, 1 }, { 54, 60 }, { 55, 60 }, { 56, 60 }, { 102, 1 } };
    for (int uid : kSceneUids)
        labels[uid] = uid;

    for (const Case& c : cases) {
        const std::unique_ptr<PresetGroup> group = readGroup(c.file);
        ASSERT_TRUE(group) << c.file;
        EXPECT_EQ(group->names(), c.names) << c.file;
        // The three scene groups share this uuid, the default uid and the label map; what tells
        // them apart here is their names.
        EXPECT_EQ(group->uuid(), "20211221");
        EXPECT_EQ(group->defaultUid(), 60);
        EXPECT_TRUE(group->isReadOnly());
        EXPECT_TRUE(group->isBuiltIn());
        EXPECT_EQ(group->labelsToUid(), labels) << c.file;
        EXPECT_EQ(presetNames(*group), sceneNames()) << c.file;
        QList<int> uids;
        for (const PresetPtr& p : group->presets()) {
            uids << p->uid();
            EXPECT_EQ(p->version(), 6);
            // The group is read-only but its presets carry none of the read-only flags, the
            // reverse of what OrdinaryGroups expects of its presets.
            EXPECT_FALSE(p->isReadOnly() || p->isReadOnly4() || p->isReadOnly5());
        }
        EXPECT_EQ(uids, kSceneUids);

        // Scene labels pick their presets.
        group->setCategoryGroup(true);
        // Label 3 maps to uid 1, and that uid belongs to People.
        EXPECT_EQ(group->presetByGuid(3)->name(), "People");
        EXPECT_EQ(group->presetByGuid(55)->name(), "Auto Lumvane");
        // No label 999 exists, so the result is the preset of the default uid 60 and not null.
        EXPECT_EQ(group->presetByGuid(999)->name(), "Auto Lumvane");
    }

    // Without a scene-detection engine the scene groups are dropped.
    Environment::setAiEngine(nullptr);
    // This part has to stay after the loop over the cases, which needs the engine to get any scene
    // group at all.
    for (const QString& file : BuiltInPresets::sceneFiles())
        EXPECT_TRUE(PresetFile::fromFile(file, true, true).groups().isEmpty()) << file.toStdString();
}

TEST_F(BuiltinPresets, OrdinaryGroups)
{
    BuiltInPresets::registerResources();
    struct Case {
        const char* file;
        const char* name;
        QStringList presets;
    };
    const Case cases[] = {
        { "basis", "Lumvane Basis",
          { "Balanced", "Boost Color", "Rich Color", "Fill Flash", "Increased Details", "Noise Buster", "Smartphone",
            "Classic B&W" } },
        { "landscape", "Lumvane Landscape",
          { "Outdoor Light", "Midafternoon", "Outdoor Sunlight", "Magic Hour", "Blue Sky", "Fields of Color",
            "Fields of Color (Natural)", "Sunny Desert Booster" } },
        { "lifestyle", "Lumvane Lifestyle",
          { "Outdoor Portrait", "Soft Color", "City at Night", "Social Media Makeover", "Party Photos",
            "Morning Coffee", "Picture Postcard", "Vacation Photos" } },
        { "portrait", "Lumvane Portrait",
          { "Light Powder", "Clear Skin", "Balanced Portrait", "Balanced Portrait Plus", "Studio",
            "Natural Catchlight", "Middle Age", "Rugged Skin" } },
        { "cats", "Lumvane Cats",
          { "Spooky Cat", "Kitty Cat", "Space Cat", QString::fromUtf8("Neighbor\u2019s Cat"), "Alley Cat", "Fat Cat",
            "Scaredy Cat", "Tom Cat" } },
    };
    // Unlike SceneGroups, this test creates no SceneEngineInstalled: the ordinary files are
    // expected to give their group without one.
    for (const Case& c : cases) {
        const std::unique_ptr<PresetGroup> group = readGroup(c.file);
        ASSERT_TRUE(group) << c.file;
        EXPECT_EQ(group->names(), (QMap<QString, QString> { { "en", c.name } }));
        // Ordinary groups have no uuid and name no default preset, which shows as an empty text
        // and -1.
        EXPECT_TRUE(group->uuid().isEmpty());
        EXPECT_EQ(group->defaultUid(), -1);
        EXPECT_TRUE(group->isReadOnly());
        EXPECT_EQ(presetNames(*group), c.presets) << c.file;

        // Presets with the same uid write the same entry, so this map can hold fewer entries than
        // the group has presets.
        QMap<int32_t, int32_t> identity;
        QList<int> uids;
        for (const PresetPtr& p : group->presets()) {
            identity[p->uid()] = p->uid();
            uids << p->uid();
            EXPECT_EQ(p->version(), 5);
            EXPECT_TRUE(p->isReadOnly() && p->isReadOnly4() && p->isReadOnly5()) << p->name().toStdString();
        }
        EXPECT_EQ(group->labelsToUid(), identity) << c.file;
        // std::unique drops only adjacent duplicates, so the list has to be sorted first.
        std::sort(uids.begin(), uids.end());
        // Expects at least one uid to be used twice within the group: uids 5, 5, 7 leave two
        // distinct values out of three, and 2 < 3 passes. The text at the end describes the
        // failing case, a group where every uid is distinct.
        EXPECT_LT(std::unique(uids.begin(), uids.end()) - uids.begin(), uids.size()) << c.file << " shares no uid";
    }
}

TEST_F(BuiltinPresets, EveryPresetHasItsLayersAndNoExtras)
{
    // files() includes the scene files, whose groups would be missing without an engine and would
    // stop the test at the size assertion.
    const SceneEngineInstalled engine;
    for (const QString& file : BuiltInPresets::files()) {
        const PresetFile read = PresetFile::fromFile(file, true, true);
        ASSERT_EQ(read.groups().size(), 1) << file.toStdString();
        // Takes ownership of the raw pointer, after the assertion above has made sure that index 0
        // exists.
        std::unique_ptr<PresetGroup> group(read.groups().at(0));
        for (const PresetPtr& p : group->presets()) {
            const std::string what = file.toStdString() + " " + p->name().toStdString();
            // Layers 1 and 2 must be present in every preset. Layer 3 is left out here;
            // PresetsKeepTheirPromises requires it of the finishing group.
            EXPECT_NE(p->paramsStack()->masks[1].type, 0u) << what;
            EXPECT_NE(p->paramsStack()->masks[2].type, 0u) << what;
            EXPECT_FALSE(p->paramsStack()->gradFiltersEnabled()) << what;
            EXPECT_TRUE(p->iconRepresentations().isEmpty()) << what;
            EXPECT_FALSE(p->isCurrent()) << what;
            EXPECT_EQ(p->params(0)->redeye, 0) << what;
            EXPECT_FALSE(p->description(QStringLiteral("en")).isEmpty()) << what;
            // Tone, colour and details always run; looks named are known.
            const VXMParams& l0 = *p->params(0);
            EXPECT_TRUE(l0.bGroupTone && l0.bGroupColor && l0.bGroupDetails && l0.exposureOn) << what;
            EXPECT_EQ(l0.pcOpacity, 100) << what;
            // The GUID matters only while the look is switched on; 32 zeros are the text of the
            // zero GUID, which names no look.
            if (l0.bBuiltinInLutSky) {
                EXPECT_NE(stringFromGuid(l0.guidBuiltinInlutSky), std::string(32, '0')) << what;
            }
        }
    }
}

// The presets do what their names promise, read from the shipped files.
TEST_F(BuiltinPresets, PresetsKeepTheirPromises)
{
    // Needed for the core, subtle and finish groups read further down; portrait and landscape are
    // not scene groups.
    const SceneEngineInstalled engine;
    const std::unique_ptr<PresetGroup> portrait = readGroup("portrait");
    for (const PresetPtr& p : portrait->presets()) {
        const VXMParams& l = *p->params(0);
        const std::string what = p->name().toStdString();
        EXPECT_TRUE(l.skinDepthOn && l.bGroupTone && l.bFAE && l.bGroupSkintone) << what << ": skin-aware exposure";
        // Having the skin group on is not enough: at least one of smoothing, blemish removal or
        // deflash has to be on too.
        EXPECT_TRUE(l.bGroupSkin && (l.fbSmoothOn || l.fbBlemishOn || l.fbDeflashOn)) << what << ": retouching";
        // Pairs each switch with its strength, and only strengths that are switched on are held to
        // the limit. The first pair spells out its type so that the braced list can be deduced;
        // the others rely on it.
        for (const auto& [on, strength] : { std::pair<bool, int>(l.fbSmoothOn, l.iFlawraSmooth),
                                            { l.fbBlemishOn, l.iBlemish }, { l.fbDeflashOn, l.iDeflash },
                                            { l.fbTeethOn, l.iTeeth }, { l.fbEyeEnhanceOn, l.iEyeenh },
                                            { l.fbEyeCirclesOn, l.iEyecirc }, { l.fbCatchlightOn, l.iCatchlight },
                                            { l.fbSkinToningOn, l.iSkinToning } })
            if (on) {
                EXPECT_LE(strength, 45) << what << ": gentle";
            }
        EXPECT_FALSE(l.fbFaceSlimOn || l.fbEyeEnlargeOn) << what << ": no reshaping";
    }

    const std::unique_ptr<PresetGroup> landscape = readGroup("landscape");
    for (const PresetPtr& p : landscape->presets()) {
        const VXMParams& l = *p->params(0);
        EXPECT_GT(l.iTCC, 20) << p->name().toStdString() << ": more vibrancy than the automatic correction";
        EXPECT_TRUE(l.bLocalContrast && l.iLocalContrast >= 10) << p->name().toStdString() << ": local contrast";
    }

    // Subtle presets are their full-strength scene presets, gentler.
    const std::unique_ptr<PresetGroup> core = readGroup("core");
    const std::unique_ptr<PresetGroup> subtle = readGroup("subtle");
    // The loop uses one index for both groups, so they must have the same length. Presets are
    // paired by position, which works because SceneGroups requires the same order of names in each
    // scene group.
    ASSERT_EQ(core->presets().size(), subtle->presets().size());
    for (int i = 0; i < core->presets().size(); ++i) {
        const VXMParams& full = *core->presets().at(i)->params(0);
        const VXMParams& soft = *subtle->presets().at(i)->params(0);
        const std::string what = subtle->presets().at(i)->name().toStdString();
        // Half of the full value, plus one to leave room for rounding, and never a limit below 0:
        // a full value of 41 allows 21, while -10 would give -4 and so allows 0.
        EXPECT_LE(soft.iTCC, std::max(full.iTCC / 2 + 1, 0)) << what;
        EXPECT_LE(soft.fContrast, 0.21f) << what;
        // The small margin lets equal values pass the strict comparison.
        EXPECT_LT(soft.fTintScale, full.fTintScale + 0.001f) << what;
        EXPECT_LE(soft.shrp_scal_1, full.shrp_scal_1) << what;
        // This and the next limits are fixed numbers, independent of what the full-strength preset
        // uses.
        EXPECT_LE(soft.iLocalContrast, 12) << what;
        EXPECT_LE(soft.governor, 50) << what;
        EXPECT_LE(soft.aggressive, 1) << what;
        for (int32_t strength : { soft.iFlawraSmooth, soft.iBlemish, soft.iDeflash, soft.iTeeth, soft.iEyeenh })
            EXPECT_LE(strength, 25) << what;
    }

    // The finishing group adds a finishing layer on top of the full presets.
    const std::unique_ptr<PresetGroup> finish = readGroup("finish");
    for (int i = 0; i < finish->presets().size(); ++i) {
        const PresetPtr& p = finish->presets().at(i);
        EXPECT_EQ(p->paramsStack()->masks[3].type, 1u) << p->name().toStdString();
        EXPECT_TRUE(p->params(3)->bGroupFinishing) << p->name().toStdString();
        // The whole record of layer 0 must equal that of the core preset at the same position, so
        // whatever the finishing group adds lies outside layer 0. A change to a core preset
        // therefore has to be made in the finish preset too.
        EXPECT_TRUE(*p->params(0) == *core->presets().at(i)->params(0)) << p->name().toStdString();
    }

    // Beyond these, photographs get halos, blown highlights round bright
    // objects, sharpened noise or a large jump in brightness.
    for (const QString& file : BuiltInPresets::files()) {
        const PresetFile read = PresetFile::fromFile(file, true, true);
        ASSERT_EQ(read.groups().size(), 1) << file.toStdString();
        std::unique_ptr<PresetGroup> group(read.groups().at(0));
        for (const PresetPtr& p : group->presets()) {
            const std::string what = file.toStdString() + " " + p->name().toStdString();
            const VXMParams& l = *p->params(0);
            // The strength is limited only while its switch is on; the sharpening limit below
            // holds regardless of switches.
            if (l.bLocalContrast) {
                EXPECT_LE(l.iLocalContrast, 20) << what;
            }
            EXPECT_LE(l.shrp_scal_1, 0.7f) << what;
            const VXMParams& f = *p->params(3);
            // Finishing exposure counts only with both the group and its own switch on. The limit
            // applies in both directions, so -2 to 2 passes.
            if (f.bGroupFinishing && f.bFinishExposure) {
                EXPECT_LE(std::abs(f.iFinishExposure), 2) << what;
            }
        }
    }

    const std::unique_ptr<PresetGroup> lifestyle = readGroup("lifestyle");
    const PresetPtr soft = lifestyle->preset(QStringLiteral("Soft Color"), QStringLiteral("en"));
    // Asserted because a preset that was renamed or removed gives a null pointer, which the next
    // line would dereference.
    ASSERT_TRUE(soft);
    const VXMParams& muted = *soft->params(3);
    // A negative strength alone would have no effect, so the group switch and the vibrancy switch
    // are checked along with it.
    EXPECT_TRUE(muted.bGroupFinishing && muted.bFinishVibrancy && muted.iFinishVibrancy < 0) << "colours muted";

    const std::unique_ptr<PresetGroup> basis = readGroup("basis");
    const PresetPtr bw = basis->preset(QStringLiteral("Classic B&W"), QStringLiteral("en"));
    ASSERT_TRUE(bw);
    EXPECT_TRUE(bw->params(3)->bFinishSaturation);
    // Black and white comes from removing all saturation in the finishing layer.
    EXPECT_EQ(bw->params(3)->iFinishSaturation, -100);
    const PresetPtr noise = basis->preset(QStringLiteral("Noise Buster"), QStringLiteral("en"));
    EXPECT_GE(noise->params(0)->presetNumber, 3);
}
