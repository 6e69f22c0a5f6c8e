// Tool presets: the built-in lists and files, user presets on disk, the
// folder watcher and import.
#include "BuiltinToolPresetTable.h"
#include "Environment.h"
#include "QVXMParams.h"
#include "ToolPresetManager.h"
#include "VXMParamsFill.h"

#include <gtest/gtest.h>

#include <memory>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QSettings>
#include <QSignalSpy>
#include <QXmlStreamWriter>

namespace {

// A panel that keeps a whole stack and counts its changed signals.
class TestPanel : public QObject, public VXMParamsFill {
    Q_OBJECT
public:
    TestPanel()
        : stack(4)
    {
    }
    // Hands over the whole stack, so values that the tool does not own travel through the manager
    // as well.
    void fillParams(QVXMParams* params) override { params->CopyParams(&stack); }
    void readParams(const QVXMParams* params) override
    {
        stack.CopyParams(params);
        ++reads;
    }
    QVXMParams stack;
    // Tells an applied file from an ignored one even when the values come out equal.
    int reads = 0;
signals:
    void changed(bool moving);
};

// Compares stacks by what the tool's own format writes, so layers and fields outside the tool do
// not count.
QByteArray serialized(Tool tool, const QVXMParams* stack)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QXmlStreamWriter writer(&buffer);
    toolPresetFormat(tool).serialize(stack, writer);
    return buffer.data();
}

// Values no built-in preset holds.
void scramble(QVXMParams* stack)
{
    // All layers are marked because the tools work on different ones: finishing on 3, the filter
    // on 1, selective colour on 0.
    for (int layer = 0; layer < stack->count(); ++layer) {
        stack->params[layer].iFinishTemp = 77;
        stack->params[layer].bFinishTint = true;
        stack->params[layer].iFinishContrast = -77;
        stack->params[layer].iSplitColorCold = 33;
        // The last of the eight ranges. The table lists six per preset and blanks the rest, so a
        // file that leaves this one alone shows up.
        stack->params[layer].selectiveColor[7].r = 99;
        stack->params[layer].iBuiltinInLutSky = 12;
        stack->masks[layer].type = 1;
        stack->masks[layer].feather = 0.123f;
    }
}

struct Fixture {
    explicit Fixture(Tool tool)
        : tool(tool)
    {
        const ToolPresetFormat& format = toolPresetFormat(tool);
        // Has to come before the manager is built: its constructor would otherwise find the folder
        // and watch it, and the first save would take the other path.
        QDir(Environment::presetsLocation() + format.directory).removeRecursively();
        manager = std::make_unique<ToolPresetManager>(format.serialize, format.deserialize, format.directory,
            format.extension, panel, nullptr);
    }
    QString userFile(const QString& name) const
    {
        // Builds the path separately from the manager and takes the name as listed, without
        // sanitising it.
        return manager->userFolder() + "/" + name + "." + manager->getPresetFileExtension();
    }
    Tool tool;
    TestPanel panel;
    // Declared after panel and so destroyed before it, because the manager keeps a reference to
    // the panel. It has no QObject parent, which leaves this pointer the only owner.
    std::unique_ptr<ToolPresetManager> manager;
};

void writeFile(const QString& path, const QByteArray& content)
{
    // Goes round the manager, so to the watcher these files look like ones copied in by another
    // program. A failed assertion below leaves only this helper; the calling test runs on, marked
    // as failed.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(content);
}

} // namespace

TEST(ToolPresetManager, BuiltInLists)
{
    // One list, because the files lie directly in the tool's folder; the order comes from the
    // prefixes 1 to 9.
    const QList<QStringList> finishing { { "Boost Contrast", "Cooler", "Exposure Recovery", "Golden Hour",
        "Landscape Pop", "Landscape Softener", "Portrait Pop", "Portrait Softener", "Warmer" } };
    EXPECT_EQ(Fixture(Tool::FinishingTools).manager->getBuiltInPresetNames(), finishing);
    // Two lists, one for each subfolder. The subfolder names set the order of the groups but are
    // not returned.
    const QList<QStringList> filter {
        { "Heavy Portrait Vignette", "Light Portrait Vignette", "Brighten Edges Vignette", "Edge Depth Vignette",
            "Center Boost Vignette", "Reset Vignette" },
        { "Blue Sky Field Gradient", "Desert Landscape Gradient", "Amber Field Gradient", "Waterfront Gradient",
            "Shadow Floor Gradient", "Reset Linear Gradient" },
    };
    EXPECT_EQ(Fixture(Tool::GraduatedFilter).manager->getBuiltInPresetNames(), filter);
    const QList<QStringList> selective { { "Beach", "Bright Sky", "Desert", "Forest", "Night Sky", "Ocean",
        "Sunset", "Urban" } };
    EXPECT_EQ(Fixture(Tool::SelectiveColor).manager->getBuiltInPresetNames(), selective);
}

// Every built-in file applied through the panel gives the table's values.
TEST(ToolPresetManager, BuiltInFilesHoldTheTable)
{
    // Nine finishing presets, twelve filters and eight selective colour presets.
    ASSERT_EQ(builtinToolPresets().size(), 29u);
    for (const BuiltinToolPreset& preset : builtinToolPresets()) {
        SCOPED_TRACE(preset.relativePath.toStdString());
        Fixture f(preset.tool);
        scramble(&f.panel.stack);
        // No table entry has index 7, so the check below passes only if applying the file stored
        // the preset's own index.
        QSettings().setValue("SelectiveColorIndex", 7);
        QSignalSpy changed(&f.panel, &TestPanel::changed);
        // Cuts the name as getPresetNames() does: "1_Boost Contrast" becomes "Boost Contrast".
        const QString base = QFileInfo(preset.relativePath).baseName();
        f.manager->activatePreset(base.mid(base.indexOf('_') + 1), BUILT_IN);
        ASSERT_EQ(changed.size(), 1);
        EXPECT_EQ(changed[0][0].toBool(), false);

        QVXMParams expected(4);
        // Starting from the panel's result makes everything the table does not set equal on both
        // sides. A value missing from a file still shows: the panel would keep the scrambled 77
        // for iFinishTemp where the table sets 0.
        expected.CopyParams(&f.panel.stack);
        preset.apply(&expected);
        // Read before the serialising calls below, so that it shows what applying the preset left
        // behind.
        const int index = QSettings().value("SelectiveColorIndex").toInt();
        EXPECT_EQ(serialized(preset.tool, &f.panel.stack), serialized(preset.tool, &expected));
        if (preset.selectiveColorIndex >= 0)
            EXPECT_EQ(index, preset.selectiveColorIndex);
    }
}

TEST(ToolPresetManager, UserPresetsOnDisk)
{
    Fixture f(Tool::FinishingTools);
    // The user folder does not exist yet: the first save makes it.
    ASSERT_FALSE(QFileInfo::exists(f.manager->userFolder()));
    // Layer 3 is the one the finishing tools write; all three presets saved below hold this 42.
    f.panel.stack.params[3].iFinishTemp = 42;
    struct Case {
        QString saved;
        QString listed;
    };
    const Case cases[] = {
        { "3_Mine", "3_Mine" }, // the number prefix stays
        { "v1.2 warm", "v1.2 warm" }, // dots stay
        { "a/b?c", "abc" }, // shortened by the sanitiser
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(f.manager->savePreset(c.saved)) << c.saved.toStdString();
        // The listed name is checked on disk, which shows that the sanitiser shortened the file
        // name itself and not just the list.
        EXPECT_TRUE(QFileInfo::exists(f.userFile(c.listed))) << c.listed.toStdString();
    }
    QStringList names = f.manager->getUserDefinedPresetNames();
    // The folder is read in no fixed order.
    names.sort();
    EXPECT_EQ(names, (QStringList { "3_Mine", "abc", "v1.2 warm" }));

    // A dotted name applies and deletes by its complete name.
    f.panel.stack.params[3].iFinishTemp = 0;
    QSignalSpy changed(&f.panel, &TestPanel::changed);
    // The panel was set to 0 just before, so 42 can only come from the file.
    f.manager->activatePreset("v1.2 warm", USER_DEFINED);
    EXPECT_EQ(f.panel.stack.params[3].iFinishTemp, 42);
    EXPECT_EQ(changed.size(), 1);

    f.manager->deletePreset("a/b?c"); // not sanitised: no such file
    EXPECT_TRUE(QFileInfo::exists(f.userFile("abc")));
    f.manager->deletePreset("abc");
    f.manager->deletePreset("v1.2 warm");
    EXPECT_EQ(f.manager->getUserDefinedPresetNames(), QStringList { "3_Mine" });

    // A preset that cannot be opened changes nothing.
    f.panel.stack.params[3].iFinishTemp = 5;
    const int reads = f.panel.reads;
    f.manager->activatePreset("gone", USER_DEFINED);
    f.manager->activatePreset("No Such Preset", BUILT_IN);
    f.manager->importPreset(f.userFile("gone"));
    EXPECT_EQ(f.panel.stack.params[3].iFinishTemp, 5);
    EXPECT_EQ(f.panel.reads, reads);
    // Still the one signal from "v1.2 warm": the spy has been counting since before that preset
    // was applied.
    EXPECT_EQ(changed.size(), 1);

    // A save that cannot write reports it.
    writeFile(f.manager->userFolder() + "/blocked.finishingtools/x", "");
    // The helper made a folder named "blocked.finishingtools", so a file of that name cannot be
    // opened for writing.
    EXPECT_FALSE(f.manager->savePreset("blocked"));
}

TEST(ToolPresetManager, ImportAndExport)
{
    Fixture f(Tool::FinishingTools);
    f.panel.stack.params[3].iFinishShadows = 17;
    const QString exported = Environment::workDirectory() + "/my.look.finishingtools";
    // The path is used as given, with neither sanitising nor a change of extension.
    f.manager->exportPreset(exported);
    ASSERT_TRUE(QFileInfo::exists(exported));

    f.panel.stack.params[3].iFinishShadows = 0;
    QSignalSpy changed(&f.panel, &TestPanel::changed);
    f.manager->importPreset(exported);
    EXPECT_EQ(f.panel.stack.params[3].iFinishShadows, 17);
    ASSERT_EQ(changed.size(), 1);
    EXPECT_FALSE(changed[0][0].toBool());

    // A file that holds nothing of the tool still refreshes the panel.
    const QString foreign = Environment::workDirectory() + "/foreign.xml";
    writeFile(foreign, "<Other><iFinishShadows2>3</iFinishShadows2></Other>");
    const int reads = f.panel.reads;
    f.manager->importPreset(foreign);
    // The root's name is not checked and the unknown child is skipped, so the stack goes back as
    // the panel filled it. That is why 17 survives although readParams() ran again.
    EXPECT_EQ(f.panel.reads, reads + 1);
    EXPECT_EQ(changed.size(), 2);
    EXPECT_EQ(f.panel.stack.params[3].iFinishShadows, 17);
}

TEST(ToolPresetManager, WatcherAnnouncesChanges)
{
    Fixture f(Tool::SelectiveColor);
    QSignalSpy added(f.manager.get(), &ToolPresetManager::presetAdded);
    QSignalSpy updated(f.manager.get(), &ToolPresetManager::presetUpdated);
    QSignalSpy removed(f.manager.get(), &ToolPresetManager::presetRemoved);

    // The first save makes the folder; it and the file are watched from then on.
    ASSERT_TRUE(f.manager->savePreset("first.v2"));
    // The first save emits from inside savePreset(), before a wait could begin, so the count is
    // looked at first. Taking the signal out below leaves the spy empty for the next step.
    ASSERT_TRUE(added.size() == 1 || added.wait(5000));
    EXPECT_EQ(added.takeFirst()[0].toString(), QStringLiteral("first.v2"));

    // Two files copied in together are both announced.
    writeFile(f.userFile("a"), "<SelectiveColorPreset/>");
    writeFile(f.userFile("b.c"), "<SelectiveColorPreset/>");
    // One wait may end with one or both signals, depending on how the events are grouped; ten
    // rounds of 500 ms give five seconds at most.
    for (int i = 0; i < 10 && added.size() < 2; ++i)
        added.wait(500);
    QStringList names;
    for (const QList<QVariant>& signal : added)
        names << signal[0].toString();
    names.sort();
    EXPECT_EQ(names, (QStringList { "a", "b.c" }));

    // The folder is watched by now, so the manager emits nothing itself and the signal has to come
    // from the watched file.
    ASSERT_TRUE(f.manager->savePreset("first.v2"));
    ASSERT_TRUE(updated.size() > 0 || updated.wait(5000));
    // Truncating and writing can raise more than one event, so the number of signals is left open
    // and the last one is checked.
    EXPECT_EQ(updated.last()[0].toString(), QStringLiteral("first.v2"));

    ASSERT_TRUE(QFile::remove(f.userFile("b.c")));
    ASSERT_TRUE(removed.size() > 0 || removed.wait(5000));
    EXPECT_EQ(removed.last()[0].toString(), QStringLiteral("b.c"));
}

#include "ToolPresetManagerTest.moc"
