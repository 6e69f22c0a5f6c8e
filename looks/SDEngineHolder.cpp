/*
 * Loads the engine library, probes each model file for its uid and keeps one scene engine with its
 * skin-tone engine. The constructor activates the uid remembered in the settings or falls back to
 * the default model; loadSDEngine switches later on. Both go through createEngine, which yields
 * null on failure, and releaseEngine, which also clears the pointer. m_sdEngine, m_skintoneEngine
 * and m_currentModelUid describe one state and change together, with the uid written last because
 * loadSDEngineSkintone compares against the old one.
 */
#include "SDEngineHolder.h"

#include <dlfcn.h>

#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QWriteLocker>

#include "Environment.h"
#include "IVXMAIEngine.h"

namespace {

// The leading slash joins it to the bin folder, which is therefore expected without one at its
// end.
const char kLibraryName[] = "/libVXMAIEngine.so";
const char kCreateFunction[] = "createVXMAIEngine";
const char kLastModelKey[] = "lastSdModelUid";
const int kSceneModelKind = 4;

} // namespace

SDEngineHolder::SDEngineHolder(bool enabled, const QString& extraModelDir)
    : m_extraModelDir(extraModelDir)
{
    if (!enabled) {
        qDebug() << "VXMAIEngine not enabled";
        return;
    }
    // By absolute path from the bin folder, never through the search path.
    const QString library = Environment::binDirectory() + QLatin1String(kLibraryName);
    // With an empty bin folder the path would become "/libVXMAIEngine.so", a file in the root
    // folder, so nothing is opened then.
    if (!Environment::binDirectory().isEmpty())
        m_library = dlopen(QFile::encodeName(library).constData(), RTLD_LAZY | RTLD_LOCAL);
    if (!m_library) {
        qDebug() << "FAIL to load VXMAIEngine Dll";
        Environment::reportModelFailure(library);
        return;
    }
    // The library stays open on this return and the destructor closes it. No engine exists, and
    // createEngine will keep giving null.
    if (!dlsym(m_library, kCreateFunction))
        return;

    const int remembered = QSettings().value(QLatin1String(kLastModelKey), kBuiltinModelUid).toInt();

    // The order matters when two files report the same uid: the later folder wins, both in
    // m_modelPaths and as the active engine.
    QStringList folders { Environment::presetsLocation(), Environment::resourcesDirectory() };
    if (!m_extraModelDir.isEmpty())
        folders << m_extraModelDir;
    qInfo() << "Searching these directories for models" << folders;

    // The fallback file lies in the resources folder but is not a discovered
    // model: it never enters the map.
    const QString fallback = QFileInfo(defaultSdModelPath()).absoluteFilePath();
    for (const QString& folder : folders) {
        const QFileInfoList files = QDir(folder).entryInfoList(QDir::Files, QDir::NoSort);
        for (const QFileInfo& file : files) {
            if (file.suffix().toLower() != QLatin1String("pnn"))
                continue;
            const QString path = file.absoluteFilePath();
            if (path == fallback)
                continue;
            // The uid is known only to the engine, so each candidate is loaded once to ask for it,
            // and released again unless it is the remembered model.
            IVXMAIEngine* engine = createEngine(path);
            if (!engine)
                continue;
            const VXMAIModelInfo info = engine->modelInfo(0);
            // Stays -1 for a file with invalid information or another kind; such a file is not
            // entered in the map and cannot become active.
            int uid = -1;
            if (info.valid != 0 && info.kind == kSceneModelKind) {
                uid = info.uid;
                m_modelPaths[uid] = path;
            }
            if (uid != -1 && uid == remembered) {
                // Frees the engine of an earlier file with the same uid; on the first match the
                // pointer is null and nothing happens.
                releaseEngine(m_sdEngine);
                m_sdEngine = engine;
                // Must come before m_currentModelUid is set. On a second file with the same uid
                // the skin-tone engine already loaded is kept.
                loadSDEngineSkintone(uid);
                m_currentModelUid = uid;
                Environment::setLoadedSDPath(m_modelPaths[uid]);
            } else {
                releaseEngine(engine);
            }
        }
    }

    // Reached without an engine when no file reported the remembered uid, which includes the
    // default uid when only the fallback file exists.
    if (!m_sdEngine) {
        m_sdEngine = createEngine(defaultSdModelPath());
        loadSDEngineSkintone(kBuiltinModelUid);
        m_currentModelUid = kBuiltinModelUid;
        if (!m_sdEngine) {
            qDebug() << "FAIL to load models:";
            Environment::reportModelFailure(defaultSdModelPath());
        }
    }
    // The map has no entry for the fallback file, so an empty value there means the default path
    // is the one to log.
    if (m_sdEngine)
        qInfo().noquote() << QStringLiteral("AI model loaded: ")
                + (m_modelPaths.value(m_currentModelUid).isEmpty() ? defaultSdModelPath() : m_modelPaths.value(m_currentModelUid));
    if (m_skintoneEngine)
        qInfo().noquote() << QStringLiteral("AI model loaded: skintone_%1.pnn").arg(m_currentModelUid);
    if (m_sdEngine && !m_skintoneEngine) {
        qDebug() << "FAIL to load the skin-tone model of" << m_currentModelUid;
        Environment::reportModelFailure(QStringLiteral("skintone_%1.pnn").arg(m_currentModelUid));
    }
}

SDEngineHolder::~SDEngineHolder()
{
    {
        // Scene detection on the pool reads the engines under this lock;
        // once it is ours no reader holds them, and Environment stops
        // handing them out.
        QWriteLocker lock(&Environment::m_sdEngineReloadLock);
        if (Environment::sdEngineHolder() == this)
            Environment::setSDEngineHolder(nullptr);
        releaseEngine(m_sdEngine);
        releaseEngine(m_skintoneEngine);
    }
    // Closed last, since release() runs code that lives in the library.
    if (m_library)
        dlclose(m_library);
}

QString SDEngineHolder::defaultSdModelPath()
{
    return Environment::resourcesDirectory() + QStringLiteral("/pro_and_universal_20211221.pnn");
}

IVXMAIEngine* SDEngineHolder::createEngine(const QString& path) const
{
    if (!m_library || path.isEmpty())
        return nullptr;
    // Looked up on each call, so no function pointer has to be kept in step with m_library.
    auto create = reinterpret_cast<PFN_createVXMAIEngine>(dlsym(m_library, kCreateFunction));
    if (!create)
        return nullptr;
    // The temporary byte array lives until the call returns, so the pointer is valid during the
    // call.
    return create(path.toUtf8().constData());
}

void SDEngineHolder::releaseEngine(IVXMAIEngine*& engine)
{
    if (engine)
        engine->release();
    // The parameter is a reference, so the caller's member or local variable becomes null and a
    // second release does nothing.
    engine = nullptr;
}

void SDEngineHolder::loadSDEngineSkintone(int uid)
{
    // An engine for the same uid is kept. One for another uid is released before the search, so a
    // uid without a file leaves m_skintoneEngine null.
    if (m_skintoneEngine) {
        if (m_currentModelUid == uid)
            return;
        releaseEngine(m_skintoneEngine);
    }
    if (!m_library)
        return;
    const QString name = QStringLiteral("skintone_%1.pnn").arg(uid);
    // The first existing file wins: presets, then resources, then the extra folder.
    QString path = Environment::presetsLocation() + name;
    if (!QFileInfo::exists(path)) {
        path = Environment::resourcesDirectory() + QDir::separator() + name;
        if (!QFileInfo::exists(path) && !m_extraModelDir.isEmpty())
            path = m_extraModelDir + QDir::separator() + name;
    }
    if (QFileInfo::exists(path))
        m_skintoneEngine = createEngine(path);
}

int SDEngineHolder::loadSDEngine(int uid)
{
    // 0 asks for the built-in model, so loadSDEngine(0) acts like loadSDEngine(20211221).
    if (uid == 0)
        uid = kBuiltinModelUid;
    // Nothing is reloaded for the active uid, but a missing skin-tone engine gets another try.
    if (m_sdEngine && m_currentModelUid == uid) {
        if (!m_skintoneEngine)
            loadSDEngineSkintone(uid);
        return m_currentModelUid;
    }
    const QString mapPath = m_modelPaths.value(uid);
    // A discovered file takes precedence over the fallback even for the built-in uid. Any other
    // unknown uid gives an empty path and loads nothing.
    const QString path = !mapPath.isEmpty() ? mapPath : uid == kBuiltinModelUid ? defaultSdModelPath() : QString();
    if (!path.isEmpty()) {
        // The new engine is created before the old one is released, so a failed load leaves the
        // old model active and its uid is returned.
        if (IVXMAIEngine* engine = createEngine(path)) {
            releaseEngine(m_sdEngine);
            m_sdEngine = engine;
            loadSDEngineSkintone(uid);
            m_currentModelUid = uid;
            // Passes an empty path when the fallback file was loaded.
            Environment::setLoadedSDPath(mapPath);
        }
    }
    if (m_sdEngine)
        return m_currentModelUid;
    m_currentModelUid = -1;
    return -1;
}

bool SDEngineHolder::hasModelForSDuid(int uid)
{
    return uid == kBuiltinModelUid || m_modelPaths.contains(uid);
}
