// The scene-detection engine holder with the real AI engine library and
// small test models in temporary presets, resources and extra folders.
#include <atomic>
#include <memory>
#include <thread>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QReadLocker>
#include <QSettings>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "Environment.h"
#include "IVXMAIEngine.h"
#include "SDEngineHolder.h"

namespace {

// Uid of the fallback model; the same digits stand in its file name and in that of its skin-tone
// companion.
const int kBuiltin = 20211221;

QStringList g_log;

void captureLog(QtMsgType, const QMessageLogContext&, const QString& text)
{
    g_log << text;
}

enum Folder { Presets, Resources, Extra };

// Source and stored name are separate, so scene_777_128.pnn can be stored as a.pnn; its uid then
// has to be found without help from the file name.
struct File {
    Folder folder;
    QString source; // under the test models, or "builtin:" and a built model's name
    QString name; // name in the folder
};

// 0 stands for no engine, so a missing one can be compared like a size. The sizes also tell apart
// test models that share a uid.
int inputSize(IVXMAIEngine* e)
{
    return e ? e->modelInfo(0).inputSize : 0;
}

// Points Environment at test folders before a holder is made. The two temporary folders live as
// long as the fixture object, while the presets folder comes from Environment and is emptied in
// SetUp. Tests with a case table call SetUp and TearDown again for each row.
class Holder : public ::testing::Test {
protected:
    void SetUp() override
    {
        Environment::initApp(QStringLiteral("LumvaneTest"), QStringLiteral("sdengine-test"), QStringLiteral("1"));
        Environment::setBinDirectory(QStringLiteral(AI_BIN_DIR));
        ASSERT_TRUE(m_resources.isValid() && m_extra.isValid());
        Environment::setResourcesDirectory(m_resources.path());
        m_presets = Environment::presetsLocation();
        QDir(m_presets).removeRecursively();
        QDir().mkpath(m_presets);
        // A uid remembered from an earlier run would otherwise decide which model becomes active.
        QSettings().remove(QStringLiteral("lastSdModelUid"));
        Environment::setLoadedSDPath(QString());
        g_log.clear();
        m_previousHandler = qInstallMessageHandler(captureLog);
    }
    void TearDown() override
    {
        qInstallMessageHandler(m_previousHandler);
        Environment::setSDEngineHolder(nullptr);
        QDir(m_presets).removeRecursively();
    }
    QString folder(Folder f) const
    {
        // m_presets is used as it is and must already end in a slash; QTemporaryDir::path() has
        // none, so one is added.
        return f == Presets ? m_presets : f == Resources ? m_resources.path() + QLatin1Char('/') : m_extra.path() + QLatin1Char('/');
    }
    void put(const File& f)
    {
        // The prefix "builtin:" has 8 characters, which mid(8) cuts off. QFile::copy does not
        // overwrite, so a name left over from an earlier case fails the assertion.
        const QString source = f.source.startsWith(QLatin1String("builtin:"))
            ? QStringLiteral(AI_RESOURCES_DIR "/") + f.source.mid(8)
            : QStringLiteral(AI_TEST_MODEL_DIR "/") + f.source;
        ASSERT_TRUE(QFile::copy(source, folder(f.folder) + f.name)) << source.toStdString();
    }
    void putFallback()
    {
        put({ Resources, QStringLiteral("builtin:pro_and_universal_20211221.pnn"),
            QStringLiteral("pro_and_universal_20211221.pnn") });
    }
    // The tests register the holder themselves with setSDEngineHolder, which lets one of them keep
    // two holders side by side.
    std::unique_ptr<SDEngineHolder> make(bool enabled = true)
    {
        return std::make_unique<SDEngineHolder>(enabled, m_extra.path());
    }

    QTemporaryDir m_resources;
    QTemporaryDir m_extra;
    QString m_presets;
    QtMessageHandler m_previousHandler = nullptr;
};

// Files and the remembered uid are laid out first and no load is requested, so the active model
// follows from them alone. For equal uids the extra folder wins over resources and resources over
// presets; for the skin-tone companion presets wins over resources. If the remembered uid has no
// usable model, the built-in one is active.
TEST_F(Holder, FindsAndActivatesModels)
{
    struct Case {
        const char* what;
        int remembered; // 0: setting absent
        std::vector<File> files;
        int uid; // active afterwards
        int sceneInput; // input size of the active engine
        int skinInput; // of its skin-tone engine, 0 for none
        // The built-in model is available without being listed in the map, so its rows expect an
        // empty list.
        QList<int> mapped; // uids in the map
        QList<int> available;
        QList<int> unavailable;
    };
    const QString fallback = QStringLiteral("pro_and_universal_20211221.pnn");
    // The scene file names carry uid and input size. In the second row a.pnn and b.pnn both hold
    // uid 777, with sizes 128 and 256; the expected 256 shows that the copy in resources was
    // loaded.
    const Case cases[] = {
        { "fallback alone", 0, {}, kBuiltin, 512, 0, {}, { kBuiltin }, { 777, 888, 0, -1 } },
        { "same uid in presets and resources: resources wins", 777,
            { { Presets, "scene_777_128.pnn", "a.pnn" }, { Resources, "scene_777_256.pnn", "b.pnn" } }, 777, 256, 0,
            { 777 }, { 777, kBuiltin }, { 888 } },
        { "same uid in resources and extra: extra wins", 777,
            { { Resources, "scene_777_128.pnn", "a.pnn" }, { Extra, "scene_777_256.pnn", "b.pnn" } }, 777, 256, 0,
            { 777 }, { 777 }, {} },
        { "capital suffix counts, a backup copy does not", 888,
            { { Presets, "scene_888_160.pnn", "X.PNN" }, { Presets, "scene_777_128.pnn", "x.pnn.bak" } }, 888, 160, 0,
            { 888 }, { 888 }, { 777 } },
        { "invalid, non-scene and corrupt files are not listed", 555,
            { { Presets, "nodescription.pnn", "n.pnn" }, { Presets, "noscene.pnn", "k.pnn" },
                { Presets, "corrupt_999.pnn", "c.pnn" } },
            kBuiltin, 512, 0, {}, { kBuiltin }, { 555, 999 } },
        { "skin-tone companion only in the extra folder", 777,
            { { Presets, "scene_777_128.pnn", "a.pnn" }, { Extra, "skintone_777_256.pnn", "skintone_777.pnn" } },
            777, 128, 256, { 777 }, { 777 }, {} },
        { "skin-tone companion in presets and resources: presets wins", kBuiltin,
            { { Presets, "skintone_20211221_96.pnn", "skintone_20211221.pnn" },
                { Resources, "skintone_20211221_192.pnn", "skintone_20211221.pnn" } },
            kBuiltin, 512, 96, {}, { kBuiltin }, {} },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        putFallback();
        if (c.remembered)
            QSettings().setValue(QStringLiteral("lastSdModelUid"), QString::number(c.remembered));
        for (const File& f : c.files)
            put(f);
        std::unique_ptr<SDEngineHolder> holder = make();
        Environment::setSDEngineHolder(holder.get());
        EXPECT_EQ(holder->currentModelUid(), c.uid);
        EXPECT_EQ(inputSize(Environment::aiEngine()), c.sceneInput);
        EXPECT_EQ(inputSize(Environment::aiEngineSkintone()), c.skinInput);
        EXPECT_EQ(holder->modelPaths().keys(), c.mapped);
        for (int uid : c.available)
            EXPECT_TRUE(Environment::hasModelForSDuid(uid)) << uid;
        for (int uid : c.unavailable)
            EXPECT_FALSE(Environment::hasModelForSDuid(uid)) << uid;
        if (c.uid != kBuiltin)
            EXPECT_EQ(Environment::loadedSDPath(), holder->modelPaths().value(c.uid));
        EXPECT_TRUE(g_log.contains(QStringLiteral("Searching these directories for models (\"%1\", \"%2\", \"%3\")")
                                       .arg(m_presets, m_resources.path(), m_extra.path())))
            << g_log.join(QLatin1Char('\n')).toStdString();
        holder.reset();
        EXPECT_EQ(Environment::aiEngine(), nullptr);
        TearDown();
        // TearDown clears presets but not these two folders. Leftover models would be found in the
        // next row, and putFallback could not copy over the old fallback.
        for (Folder f : { Resources, Extra })
            for (const QString& name : QDir(folder(f)).entryList(QDir::Files))
                QFile::remove(folder(f) + name);
    }
}

// The holder's loadSDEngine returns the uid that is active afterwards, not a success flag: asking
// for 4242 returns kBuiltin. Environment's function turns this into a yes or no for the requested
// uid, so 4242 gives false and 777 true.
TEST_F(Holder, SwitchesModels)
{
    putFallback();
    put({ Presets, "scene_777_128.pnn", "a.pnn" });
    put({ Presets, "skintone_777_256.pnn", "skintone_777.pnn" });
    put({ Resources, "skintone_20211221_96.pnn", "skintone_20211221.pnn" });
    std::unique_ptr<SDEngineHolder> holder = make();
    Environment::setSDEngineHolder(holder.get());
    ASSERT_EQ(holder->currentModelUid(), kBuiltin);
    EXPECT_EQ(inputSize(holder->m_skintoneEngine), 96);

    // 0 means the built-in model, which is active: the same uid comes back,
    // and Environment reports the request for 0 as failed.
    EXPECT_EQ(holder->loadSDEngine(0), kBuiltin);
    EXPECT_FALSE(Environment::loadSDEngine(0));

    // An unknown uid changes nothing.
    IVXMAIEngine* before = holder->m_sdEngine;
    EXPECT_EQ(holder->loadSDEngine(4242), kBuiltin);
    EXPECT_FALSE(Environment::loadSDEngine(4242));
    EXPECT_EQ(holder->m_sdEngine, before);

    // A known one switches both engines.
    EXPECT_TRUE(Environment::loadSDEngine(777));
    EXPECT_EQ(inputSize(Environment::aiEngine()), 128);
    EXPECT_EQ(inputSize(Environment::aiEngineSkintone()), 256);
    EXPECT_EQ(Environment::loadedSDPath(), QDir(m_presets).absoluteFilePath(QStringLiteral("a.pnn")));

    // The active uid with its skin-tone engine opens no file: with every
    // model file gone it still succeeds and keeps both engines.
    IVXMAIEngine* scene = holder->m_sdEngine;
    IVXMAIEngine* skin = holder->m_skintoneEngine;
    for (Folder f : { Presets, Resources })
        for (const QString& name : QDir(folder(f)).entryList(QDir::Files))
            ASSERT_TRUE(QFile::remove(folder(f) + name));
    EXPECT_TRUE(Environment::loadSDEngine(777));
    EXPECT_EQ(holder->m_sdEngine, scene);
    EXPECT_EQ(holder->m_skintoneEngine, skin);

    // Back to the built-in model, whose file is gone now: nothing changes.
    EXPECT_EQ(holder->loadSDEngine(kBuiltin), 777);
    // A failed load must leave the running engine in place, so the old one may not be given up
    // before the new file has opened.
    EXPECT_EQ(holder->m_sdEngine, scene);
}

// Covers four ways to end up without engines. In the first three nothing can be loaded although
// the model files are there; in the last the fallback file is missing, and the same holder
// recovers once it appears.
TEST_F(Holder, WithoutLibraryOrModelsHasNoEngines)
{
    struct Case {
        const char* what;
        bool enabled;
        QString bin;
        bool fallback;
        QString logLine; // empty: none of the holder's failure lines
    };
    const QString noLib = m_extra.path(); // a bin folder without the library
    const Case cases[] = {
        { "disabled", false, QStringLiteral(AI_BIN_DIR), true, QStringLiteral("VXMAIEngine not enabled") },
        { "library missing", true, noLib, true, QStringLiteral("FAIL to load VXMAIEngine Dll") },
        { "no creation function", true, QStringLiteral(AI_NOENTRY_BIN_DIR), true, QString() },
        { "fallback unreadable", true, QStringLiteral(AI_BIN_DIR), false, QStringLiteral("FAIL to load models:") },
    };
    const QStringList failureLines = { QStringLiteral("VXMAIEngine not enabled"),
        QStringLiteral("FAIL to load VXMAIEngine Dll"), QStringLiteral("FAIL to load models:") };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        // Must come after SetUp, which sets the normal bin folder.
        Environment::setBinDirectory(c.bin);
        if (c.fallback)
            putFallback();
        put({ Presets, "scene_777_128.pnn", "a.pnn" });
        std::unique_ptr<SDEngineHolder> holder = make(c.enabled);
        Environment::setSDEngineHolder(holder.get());
        EXPECT_EQ(Environment::aiEngine(), nullptr);
        EXPECT_EQ(Environment::aiEngineSkintone(), nullptr);
        // Checks both directions: the row's own line must be in the log and the others must not.
        // The row without a failure line demands that all three are absent.
        for (const QString& line : failureLines)
            EXPECT_EQ(g_log.contains(line), line == c.logLine) << line.toStdString();
        // Without a usable library the built-in uid still counts as available, but 777 does not,
        // though its file is in presets. Loading either gives -1 instead of a uid.
        if (c.fallback) {
            EXPECT_TRUE(Environment::hasModelForSDuid(kBuiltin));
            EXPECT_FALSE(Environment::hasModelForSDuid(777));
            EXPECT_EQ(holder->loadSDEngine(kBuiltin), -1);
            EXPECT_EQ(holder->loadSDEngine(777), -1);
        } else {
            // The fallback could not be opened: the uid stays, and the next
            // request tries the file again.
            EXPECT_EQ(holder->currentModelUid(), kBuiltin);
            putFallback();
            EXPECT_TRUE(Environment::loadSDEngine(kBuiltin));
            EXPECT_NE(Environment::aiEngine(), nullptr);
        }
        holder.reset();
        TearDown();
        for (const QString& name : QDir(folder(Resources)).entryList(QDir::Files))
            QFile::remove(folder(Resources) + name);
    }
}

TEST_F(Holder, DestructionUnregistersAfterTheReaders)
{
    putFallback();
    std::unique_ptr<SDEngineHolder> holder = make();
    Environment::setSDEngineHolder(holder.get());
    ASSERT_NE(Environment::aiEngine(), nullptr);

    // A reader uses the engine under the reload lock while the holder is
    // being destroyed: the engine stays valid until the reader lets go.
    std::atomic<bool> locked { false }, destroyed { false }, destroyedWhileHeld { false };
    // Three outcomes can be told apart: 0 if the reader stored nothing, -1 for no engine,
    // otherwise the uid read from the engine.
    std::atomic<int> uidSeen { 0 };
    std::thread reader([&] {
        // Held until the lambda returns, so destroyedWhileHeld is still stored under the lock.
        QReadLocker lock(&Environment::m_sdEngineReloadLock);
        IVXMAIEngine* engine = Environment::aiEngine();
        // Set only after lock and engine are in hand, so the destruction below cannot start too
        // early.
        locked = true;
        // Gives the main thread time to run into the destructor; if that did not wait for the
        // lock, destroyed could already be true when it is read.
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        uidSeen = engine ? engine->modelInfo(0).uid : -1;
        destroyedWhileHeld = destroyed.load();
    });
    while (!locked)
        std::this_thread::yield();
    // Has to block until the reader releases the lock; destroyed is set only once this has
    // returned.
    holder.reset();
    destroyed = true;
    reader.join();
    EXPECT_FALSE(destroyedWhileHeld);
    EXPECT_EQ(uidSeen, kBuiltin);
    EXPECT_EQ(Environment::aiEngine(), nullptr);
    EXPECT_EQ(Environment::aiEngineSkintone(), nullptr);
    EXPECT_TRUE(Environment::hasModelForSDuid(777)); // no holder: every uid counts
}

// A destructor that cleared the registration unconditionally would drop the second holder here; it
// may do so only when it is itself the registered one.
TEST_F(Holder, DestructionLeavesAnotherRegisteredHolder)
{
    putFallback();
    std::unique_ptr<SDEngineHolder> first = make();
    std::unique_ptr<SDEngineHolder> second = make();
    Environment::setSDEngineHolder(second.get());
    first.reset();
    EXPECT_EQ(Environment::sdEngineHolder(), second.get());
    EXPECT_NE(Environment::aiEngine(), nullptr);
}

} // namespace
