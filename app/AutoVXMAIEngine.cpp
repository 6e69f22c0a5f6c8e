/*
 * Loads an engine library at run time and has it create an engine for a model file. The
 * constructor works in stages: it makes the library name absolute, opens the library, looks up the
 * factory function and calls it. It stops at the first stage that fails, leaving m_engine null.
 * The destructor undoes the stages that were reached.
 */
#include "AutoVXMAIEngine.h"

#include <dlfcn.h>

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "Environment.h"
#include "IVXMAIEngine.h"

namespace {

const char kDefaultLibrary[] = "libVXMAIEngine.so";
const char kCreateFunction[] = "createVXMAIEngine";

// The absolute path of the library, or an empty path (with the reason)
// when a relative name has no bin folder to be taken from.
QString libraryPath(const QString& name, QString* reason)
{
    if (QFileInfo(name).isAbsolute())
        return name;
    // With a bin folder of /opt/app/bin, the default name becomes /opt/app/bin/libVXMAIEngine.so.
    const QString bin = Environment::binDirectory();
    if (bin.isEmpty()) {
        *reason = QStringLiteral("no bin folder to take %1 from").arg(name);
        return QString();
    }
    return QFileInfo(QDir(bin), name).absoluteFilePath();
}

} // namespace

AutoVXMAIEngine::AutoVXMAIEngine(const char* modelPath, bool load, const char* libraryName)
{
    const QString model = QString::fromUtf8(modelPath ? modelPath : "");
    if (!load) {
        qDebug().noquote() << QStringLiteral("VXMAIEngine not enabled ") + model + QLatin1Char('\n');
        return;
    }

    QString reason;
    const QString path = libraryPath(QString::fromUtf8(libraryName ? libraryName : kDefaultLibrary), &reason);
    if (!path.isEmpty()) {
        // Drops any earlier error, so that the text read below belongs to this dlopen().
        dlerror();
        m_libraryHandle = dlopen(QFile::encodeName(path).constData(), RTLD_LOCAL | RTLD_LAZY);
        if (!m_libraryHandle) {
            const char* error = dlerror();
            reason = QString::fromLocal8Bit(error ? error : "unknown error");
        }
    }
    if (!m_libraryHandle) {
        qDebug().noquote() << QStringLiteral("FAIL to load VXMAIEngine Dll: ") + reason + QLatin1Char('\n');
        // Without a path there is only the requested name to report.
        Environment::reportModelFailure(path.isEmpty() ? QString::fromUtf8(libraryName ? libraryName : kDefaultLibrary) : path);
        return;
    }

    auto create = reinterpret_cast<PFN_createVXMAIEngine>(dlsym(m_libraryHandle, kCreateFunction));
    if (!create)
        return;
    m_engine = create(modelPath ? modelPath : "");
    if (!m_engine) {
        qDebug().noquote() << QStringLiteral("FAIL to load models: ") + model + QLatin1Char('\n');
        Environment::reportModelFailure(model);
    }
    else
        qInfo().noquote() << QStringLiteral("AI model loaded: ") + model;
}

AutoVXMAIEngine::~AutoVXMAIEngine()
{
    // The engine's code lives in the library, so release() must run while it is still open.
    if (m_engine)
        m_engine->release();
    m_engine = nullptr;
    if (m_libraryHandle)
        dlclose(m_libraryHandle);
    m_libraryHandle = nullptr;
}
