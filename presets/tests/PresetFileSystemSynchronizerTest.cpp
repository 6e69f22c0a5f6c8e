#include "PresetFileSystemSynchronizer.h"

#include "BuiltInPresets.h"
#include "Environment.h"
#include "Preset.h"
#include "PresetDirectorySaver.h"
#include "PresetFile.h"
#include "PresetGroup.h"
#include "PresetManager.h"
#include "PresetTestSupport.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThread>

#include <memory>

using namespace PresetTest;

namespace {

using PresetPtr = QSharedPointer<Preset>;

// Short enough for tests, long enough that a busy machine delivers the
// watcher's reports of the synchroniser's own writes while it is silenced.
const int kStartDelay = 400;
const int kUnblockDelay = 300;

class FolderSync : public ::testing::Test {
protected:
    void SetUp() override
    {
        useTestSettings();
        useProduct(kProductBuild);
        ASSERT_TRUE(m_dir.isValid());
        m_sync.setBuiltInPresetFiles(BuiltInPresets::files());
        m_sync.setWatchedDirectory(m_dir.path());
        m_sync.setSynchronizedPresetManager(&m_manager);
        m_sync.setDelays(kStartDelay, kUnblockDelay);
    }

    QString path(const QString& name) const { return QDir::cleanPath(m_dir.filePath(name)); }
    QStringList files() const { return QDir(m_dir.path()).entryList(QDir::Files, QDir::Name); }

    // A group file written as another program (or instance) would.
    void writeGroupFile(const QString& name, int uid = 1)
    {
        PresetGroup group(name);
        auto p = PresetPtr::create();
        p->setUid(uid);
        p->setName(QStringLiteral("%1 preset").arg(name), QStringLiteral("en"));
        group.appendPreset(p);
        PresetFile file;
        file.setGroups({ &group });
        ASSERT_TRUE(file.save(path(name + ".lumvane"), true));
    }

    QStringList groupNames() const
    {
        QStringList names;
        for (const PresetGroup* g : m_manager.groups())
            names << g->name(QString());
        return names;
    }

    QStringList folderGroupNames() const
    {
        QStringList names;
        for (const PresetGroup* g : m_manager.groups())
            if (!g->isBuiltIn())
                names << g->name(QString());
        return names;
    }

    static void spin(int ms)
    {
        QElapsedTimer timer;
        timer.start();
        while (timer.elapsed() < ms) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
            QThread::msleep(5);
        }
    }

    // Processes events until the condition holds or the time is up.
    static bool waitFor(const std::function<bool()>& condition, int ms = 5000)
    {
        QElapsedTimer timer;
        timer.start();
        while (!condition()) {
            if (timer.elapsed() > ms)
                return false;
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
            QThread::msleep(5);
        }
        return true;
    }

    void startWatching()
    {
        m_sync.watch();
        ASSERT_TRUE(waitFor([this] { return m_sync.isWatching(); }));
        spin(50);
    }

    QTemporaryDir m_dir;
    PresetManager m_manager;
    PresetFileSystemSynchronizer m_sync;
};

} // namespace

TEST_F(FolderSync, WatchFillsTheCatalogue)
{
    writeGroupFile("Zeta");
    writeGroupFile("alpha", 2);
    writeGroupFile("Beta", 3);
    QFile::copy(":/presets/basis.lumvane", path("My basis.lumvane")); // a built-in file copied by hand

    m_sync.watch();
    // Without a scene-detection engine the five ordinary built-in groups
    // come first, then the folder's groups in name order.
    EXPECT_EQ(groupNames(), QStringList({ "Lumvane Basis", "Lumvane Landscape", "Lumvane Lifestyle", "Lumvane Portrait",
                                          "Lumvane Cats", "Beta", "Lumvane Basis", "Zeta", "alpha" }));
    for (const PresetGroup* g : m_manager.groups()) {
        const bool builtIn = g->isBuiltIn();
        EXPECT_EQ(g->isReadOnly(), builtIn) << g->name(QString()).toStdString();
        EXPECT_EQ(g->isErasable(), !builtIn);
        for (const PresetPtr& p : g->presets())
            EXPECT_EQ(p->isReadOnly() || p->isReadOnly4() || p->isReadOnly5(), builtIn);
    }
    // Loading wrote nothing back.
    EXPECT_EQ(files(), QStringList({ "Beta.lumvane", "My basis.lumvane", "Zeta.lumvane", "alpha.lumvane" }));
    EXPECT_EQ(m_manager.categoryPresetGroup(), nullptr);

    // A second watch() while watching does nothing.
    ASSERT_TRUE(waitFor([this] { return m_sync.isWatching(); }));
    QSignalSpy loaded(&m_sync, &PresetFileSystemSynchronizer::presetsLoaded);
    m_sync.watch();
    EXPECT_EQ(loaded.count(), 0);
}

TEST_F(FolderSync, EngineBrandFolderGroupsKeepTheirReadOnlyState)
{
    useProduct(kEngineBrand);
    PresetGroup group(QStringLiteral("Locked"));
    auto p = PresetPtr::create();
    p->setVersion(5);
    p->setReadOnly(true);
    p->setReadOnly5(true);
    group.appendPreset(p);
    PresetFile file;
    file.setGroups({ &group });
    ASSERT_TRUE(file.save(path("Locked.preset"), false));

    m_sync.setBuiltInPresetFiles({});
    m_sync.watch();
    ASSERT_EQ(m_manager.groups().size(), 1);
    EXPECT_TRUE(m_manager.groups().at(0)->isErasable());
    EXPECT_TRUE(m_manager.groups().at(0)->presets().at(0)->isReadOnly5());
    useProduct(kProductBuild);
}

TEST_F(FolderSync, SceneGroupChoice)
{
    const SceneEngineInstalled engine;
    QSignalSpy changed(&m_manager, &PresetManager::categoryPresetGroupChanged);

    struct Case {
        const char* lastName;
        const char* chosen;
    };
    const Case cases[] = {
        { "Lumvane Photo - Subtle", "Lumvane Photo - Subtle" },
        { "No such group", "Lumvane Photo - Pro" },
        { "", "Lumvane Photo - Pro" },
        { "Lumvane Basis", "Lumvane Photo - Pro" }, // not a scene group
    };
    for (const Case& c : cases) {
        QSettings().setValue("lastSdGroupName", c.lastName);
        m_sync.loadPresets();
        ASSERT_TRUE(m_manager.categoryPresetGroup()) << c.lastName;
        EXPECT_EQ(m_manager.categoryPresetGroup()->name(QString()), c.chosen) << c.lastName;
        EXPECT_TRUE(m_manager.groups().contains(m_manager.categoryPresetGroup()));
        EXPECT_EQ(QSettings().value("lastSdModelUid").toString(), "20211221");
    }
    EXPECT_EQ(changed.count(), 0);
    EXPECT_FALSE(m_manager.signalsBlocked());
    EXPECT_EQ(groupNames().mid(0, 3),
              QStringList({ "Lumvane Photo - Pro", "Lumvane Photo - Subtle", "Lumvane Photo - Finish" }));
    EXPECT_EQ(m_manager.presetForCategory(102)->name(), "People");
}

TEST_F(FolderSync, EditsAreSaved)
{
    writeGroupFile("Mine");
    m_sync.setBuiltInPresetFiles({});
    startWatching();
    QSignalSpy loaded(&m_sync, &PresetFileSystemSynchronizer::presetsLoaded);
    PresetGroup* mine = m_manager.findGroup("Mine");
    ASSERT_TRUE(mine);

    // A changed preset is written back into its file.
    const PresetPtr p = mine->presets().at(0);
    p->params(0)->iTCC = 123;
    emit p->changed();
    {
        std::unique_ptr<PresetGroup> onDisk(PresetFile::fromFile(path("Mine.lumvane"), false, true).groups().value(0));
        ASSERT_TRUE(onDisk);
        EXPECT_EQ(onDisk->presets().at(0)->params(0)->iTCC, 123);
    }

    // New groups get files; a renamed group stays in its file, and removing
    // it removes that file.
    PresetGroup* added = new PresetGroup(QStringLiteral("Added"));
    m_manager.sortedAddGroup(added);
    EXPECT_EQ(files(), QStringList({ "Added.lumvane", "Mine.lumvane" }));
    mine->setName(QStringLiteral("Renamed"), QStringLiteral("user"));
    emit p->changed();
    EXPECT_EQ(files(), QStringList({ "Added.lumvane", "Mine.lumvane" }));
    m_manager.removeGroup(mine);
    EXPECT_EQ(files(), QStringList({ "Added.lumvane" }));

    // None of this reloads: the synchroniser's own writes are not reported.
    spin(kUnblockDelay * 3);
    EXPECT_EQ(loaded.count(), 0);
    EXPECT_EQ(groupNames(), QStringList({ "Added" }));
}

TEST_F(FolderSync, OutsideChangesReload)
{
    writeGroupFile("Mine");
    m_sync.setBuiltInPresetFiles({});
    m_sync.watch();

    // During the start delay nothing on disk is reported.
    writeGroupFile("Early", 2);
    spin(kStartDelay / 3);
    EXPECT_EQ(folderGroupNames(), QStringList({ "Mine" }));
    ASSERT_TRUE(waitFor([this] { return m_sync.isWatching(); }));

    // A new file in the folder.
    writeGroupFile("Later", 3);
    ASSERT_TRUE(waitFor([this] { return folderGroupNames() == QStringList({ "Early", "Later", "Mine" }); }))
        << folderGroupNames().join(", ").toStdString();

    // A watched file changed in place.
    {
        QFile file(path("Mine.lumvane"));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        QByteArray bytes = file.readAll();
        file.close();
        bytes.replace("Mine preset", "Edited preset");
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
    }
    ASSERT_TRUE(waitFor([this] {
        const PresetGroup* g = m_manager.findGroup("Mine");
        return g && g->presets().value(0) && g->presets().at(0)->name() == "Edited preset";
    }));

    // An own save, then an outside change after the pause, reloads again:
    // the files replaced by the save are watched once more.
    emit m_manager.findGroup("Mine")->presets().at(0)->changed();
    spin(kUnblockDelay * 3);
    QFile::remove(path("Early.lumvane"));
    ASSERT_TRUE(waitFor([this] { return folderGroupNames() == QStringList({ "Later", "Mine" }); }))
        << folderGroupNames().join(", ").toStdString();

    // Stopped, it reports nothing.
    m_sync.stop();
    writeGroupFile("After stop", 4);
    spin(kUnblockDelay * 2);
    EXPECT_EQ(folderGroupNames(), QStringList({ "Later", "Mine" }));
}

TEST_F(FolderSync, ReadOnlyModeTouchesNoFile)
{
    writeGroupFile("Mine");
    m_sync.setBuiltInPresetFiles({});
    m_sync.setReadOnly(true);
    m_sync.watch();
    const QByteArray before = [this] {
        QFile f(path("Mine.lumvane"));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    PresetGroup* mine = m_manager.findGroup("Mine");
    ASSERT_TRUE(mine);
    mine->presets().at(0)->params(0)->iTCC = 99;
    emit mine->presets().at(0)->changed();
    m_manager.sortedAddGroup(new PresetGroup(QStringLiteral("New")));
    m_sync.deleteGroup(mine);
    EXPECT_EQ(files(), QStringList({ "Mine.lumvane" }));
    QFile f(path("Mine.lumvane"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), before);
}

TEST_F(FolderSync, ABadFileStopsNothingAndIsNeverOverwritten)
{
    writeGroupFile("Good");
    const QByteArray broken = "<?xml version=\"1.0\"?><lumvaneProfiles><group><names><name lang=\"user\">Mine</name>"
                              "</names><profile><uid>1</uid><PCVersion>9</PCVersion></profile></group>"
                              "</lumvaneProfiles>";
    {
        QFile file(path("Mine.lumvane"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(broken);
    }
    m_sync.setBuiltInPresetFiles({});
    m_sync.watch();
    EXPECT_EQ(folderGroupNames(), QStringList({ "Good" }));

    // A new group of the same name gets a file of its own; the bad file
    // stays as it was through every save.
    m_manager.sortedAddGroup(new PresetGroup(QStringLiteral("Mine")));
    emit m_manager.findGroup("Good")->presets().at(0)->changed();
    EXPECT_EQ(files(), QStringList({ "Good.lumvane", "Mine 2.lumvane", "Mine.lumvane" }));
    QFile file(path("Mine.lumvane"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), broken);
}

// A group file holding a preset older than the format is read whole and
// written back only once the user changes that group, which then leaves the
// old preset out.
TEST_F(FolderSync, AGroupWithAnOldPresetKeepsItsFileUntilChanged)
{
    writeGroupFile("Good");
    const QByteArray old = "<?xml version=\"1.0\"?><lumvaneProfiles><group><names><name lang=\"user\">Mine</name>"
                           "</names><profile><uid>1</uid><PCVersion>1</PCVersion></profile>"
                           "<profile><uid>2</uid><PCVersion>6</PCVersion></profile></group></lumvaneProfiles>";
    {
        QFile file(path("Mine.lumvane"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(old);
    }
    const auto onDisk = [this] {
        QFile file(path("Mine.lumvane"));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    m_sync.setBuiltInPresetFiles({});
    m_sync.watch();
    EXPECT_EQ(folderGroupNames(), QStringList({ "Good", "Mine" }));
    PresetGroup* mine = m_manager.findGroup("Mine");
    ASSERT_TRUE(mine);
    ASSERT_EQ(mine->presets().size(), 2);
    EXPECT_EQ(onDisk(), old);

    // Saves for changes elsewhere leave the file alone.
    emit m_manager.findGroup("Good")->presets().at(0)->changed();
    m_manager.sortedAddGroup(new PresetGroup(QStringLiteral("Added")));
    EXPECT_EQ(files(), QStringList({ "Added.lumvane", "Good.lumvane", "Mine.lumvane" }));
    EXPECT_EQ(onDisk(), old);

    // A change of the group itself is written, without the old preset.
    const PresetPtr kept = mine->presets().at(1);
    const int32_t before = kept->params(0)->iTCC;
    kept->params(0)->iTCC = 77;
    emit kept->changed();
    std::unique_ptr<PresetGroup> written(PresetFile::fromFile(path("Mine.lumvane"), false, true).groups().value(0));
    ASSERT_TRUE(written);
    ASSERT_EQ(written->presets().size(), 1);
    EXPECT_EQ(written->presets().at(0)->uid(), 2);
    EXPECT_EQ(written->presets().at(0)->params(0)->iTCC, 77);

    // Once written, the file follows the group again, a change undone too.
    kept->params(0)->iTCC = before;
    emit kept->changed();
    written.reset(PresetFile::fromFile(path("Mine.lumvane"), false, true).groups().value(0));
    ASSERT_TRUE(written);
    EXPECT_EQ(written->presets().at(0)->params(0)->iTCC, before);
}
