/*
 * Checks how a scene group is chosen by name and how a scene class is then turned into a preset.
 * The manager's catalogue holds the groups and one of them is the category group, which answers
 * the class lookups. Asking for a group by name can change that choice, so the order of the calls
 * matters.
 */
#include "SDGroupManager.h"

#include <gtest/gtest.h>

#include "BuiltInPresets.h"
#include "Preset.h"
#include "PresetFile.h"
#include "PresetGroup.h"
#include "PresetManager.h"

namespace {

// A catalogue with two scene groups of different models; the first is the
// category group.
class SceneCatalogue : public ::testing::Test {
protected:
    void SetUp() override
    {
        PresetManager* catalogue = m_manager.presetManager();
        // The model in use; a group is eligible if its uuid equals this one.
        catalogue->setModelUuid(QStringLiteral("20211221"));
        m_current = addGroup("Current scenes", "20211221");
        m_other = addGroup("Other model", "1234");
        m_spare = addGroup("Spare scenes", "20211221");
        catalogue->setCategoryPresetGroup(m_current);
    }

    // The groups get the same uid and label table but a preset object of their own, so comparing
    // pointers shows which group answered.
    PresetGroup* addGroup(const char* name, const char* uuid)
    {
        auto* group = new PresetGroup(QString::fromUtf8(name));
        group->setUuid(QString::fromUtf8(uuid));
        auto preset = QSharedPointer<Preset>::create();
        preset->setUid(5);
        group->appendPreset(preset);
        // Scene class 2 leads to the preset with uid 5.
        group->setLabelsToUid({ { 2, 5 } });
        group->setDefaultUid(-1);
        m_manager.presetManager()->appendGroup(group);
        return group;
    }

    SDGroupManager m_manager;
    PresetGroup* m_current = nullptr;
    PresetGroup* m_other = nullptr;
    PresetGroup* m_spare = nullptr;
};

} // namespace

TEST_F(SceneCatalogue, TheCurrentGroupsNameAnswersAtOnce)
{
    EXPECT_TRUE(m_manager.hasSDPreset());
    EXPECT_TRUE(m_manager.hasSDPresetNamed(QStringLiteral("Current scenes")));
    EXPECT_EQ(m_manager.presetManager()->categoryPresetGroup(), m_current);
}

TEST_F(SceneCatalogue, OnlyGroupsOfTheModelInUseCanBecomeTheCategoryGroup)
{
    EXPECT_FALSE(m_manager.hasSDPresetNamed(QStringLiteral("Other model")));
    EXPECT_FALSE(m_manager.hasSDPresetNamed(QStringLiteral("No such group")));
    // A refused name leaves the earlier choice in place.
    EXPECT_EQ(m_manager.presetManager()->categoryPresetGroup(), m_current);
    EXPECT_TRUE(m_manager.hasSDPresetNamed(QStringLiteral("Spare scenes")));
    EXPECT_EQ(m_manager.presetManager()->categoryPresetGroup(), m_spare);
}

TEST_F(SceneCatalogue, TheCategoryGroupMapsTheSceneClass)
{
    EXPECT_EQ(m_manager.getPresetForCategory(2), m_current->presets().first());
    // Called for its side effect: a successful question makes the named group the category group.
    m_manager.hasSDPresetNamed(QStringLiteral("Spare scenes"));
    EXPECT_EQ(m_manager.getPresetForCategory(2), m_spare->presets().first());
}

TEST(SceneCatalogueConstruction, BuiltInGroupsAreThereBeforeTheFirstQuestion)
{
    int expected = 0;
    for (const QString& file : BuiltInPresets::sceneFiles()) {
        // The groups come back as raw pointers that the caller must delete, hence the qDeleteAll
        // after counting.
        const QList<PresetGroup*> groups = PresetFile::fromFile(file, true, true).groups();
        expected += groups.size();
        qDeleteAll(groups);
    }
    // Construction alone must load the groups; nothing is asked of the manager before the count.
    SDGroupManager manager;
    EXPECT_EQ(manager.presetManager()->groups().size(), expected);
    EXPECT_EQ(manager.presetManager()->categoryPresetGroup(), nullptr); // no scene engine installed
}
