/*
 * Moves one tool's values between its panel and preset files, and turns file system events into
 * preset signals. Applying and writing both start by filling a temporary stack from the panel
 * through m_fill. Applying then lets m_deserialize overwrite what the file holds and hands the
 * stack back, while writing passes it to m_serialize. The watcher's list of files doubles as the
 * record of known presets: a file in the user folder that is not on it counts as new. The
 * resources have to be registered before a built-in preset is looked up, so the constructor does
 * that first.
 */
#include "ToolPresetManager.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include "Environment.h"
#include "FileUtils.h"
#include "PresetFileNameSanitizer.h"
#include "QVXMParams.h"
#include "VXMParamsFill.h"

// Outside any namespace, as Q_INIT_RESOURCE requires.
static void initToolPresetResources()
{
    // In a static library the linker may drop the object that registers the resource unless code
    // refers to it by name.
    Q_INIT_RESOURCE(toolpresets);
}

namespace {

// The finishing tools use layer 3, the highest index of the tool formats, so four layers are the
// minimum.
const int kStackLayers = 4;

QString resourceFolder(const QString& directory)
{
    return QStringLiteral(":presets/") + directory;
}

QObject* fillObject(VXMParamsFill& fill)
{
    return dynamic_cast<QObject*>(&fill);
}

} // namespace

ToolPresetManager::ToolPresetManager(Serialize serialize, Deserialize deserialize, const QString& directory,
    const QString& extension, VXMParamsFill& fill, QObject* parent)
    : QObject(parent)
    , m_serialize(std::move(serialize))
    , m_deserialize(std::move(deserialize))
    , m_directory(directory)
    , m_extension(extension)
    , m_fill(fill)
    , m_watcher(new QFileSystemWatcher(this))
{
    initToolPresetResources();
    initWatcher();
}

void ToolPresetManager::initWatcher()
{
    // The constructor already calls this; another call would connect the slots again and each
    // event would be announced twice.
    connect(m_watcher, &QFileSystemWatcher::fileChanged, this, &ToolPresetManager::onFileChanged);
    connect(m_watcher, &QFileSystemWatcher::directoryChanged, this, &ToolPresetManager::onDirectoryChanged);
    watchUserFolder();
}

void ToolPresetManager::watchUserFolder()
{
    const QString folder = userFolder();
    // A missing folder cannot be watched; savePreset() calls this again once it has made the
    // folder.
    if (!QFileInfo(folder).isDir())
        return;
    if (!m_watcher->directories().contains(folder))
        m_watcher->addPath(folder);
    const QStringList watched = m_watcher->files();
    QDirIterator it(folder, QDir::Files);
    while (it.hasNext()) {
        const QString path = it.next();
        // Files found here are recorded without a signal; getUserDefinedPresetNames() is what
        // lists them.
        if (!watched.contains(path))
            m_watcher->addPath(path);
    }
}

QString ToolPresetManager::userFolder() const
{
    // No separator is added, so presetsLocation() has to end with one.
    return Environment::presetsLocation() + m_directory;
}

QList<QStringList> ToolPresetManager::getBuiltInPresetNames() const
{
    QList<QStringList> groups;
    const QDir folder(resourceFolder(m_directory));
    for (const QFileInfo& sub : folder.entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name | QDir::IgnoreCase)) {
        const QStringList names = getPresetNames(sub.filePath());
        if (!names.isEmpty())
            groups.append(names);
    }
    const QStringList direct = getPresetNames(folder.path());
    if (!direct.isEmpty())
        groups.append(direct);
    return groups;
}

QStringList ToolPresetManager::getPresetNames(const QString& folder) const
{
    QStringList names;
    // Sorting is by whole file name, so the number prefix sets the order before it is cut off. It
    // sorts as text: "10_" would come before "2_".
    for (const QFileInfo& file : QDir(folder).entryInfoList(QDir::Files, QDir::Name | QDir::IgnoreCase)) {
        const QString base = file.baseName();
        const int underscore = base.indexOf(QLatin1Char('_'));
        names.append(underscore < 0 ? base : base.mid(underscore + 1));
    }
    return names;
}

QStringList ToolPresetManager::getUserDefinedPresetNames() const
{
    QStringList names;
    QDirIterator it(userFolder(), QDir::Files);
    while (it.hasNext()) {
        it.next();
        names.append(it.fileInfo().completeBaseName());
    }
    return names;
}

QString ToolPresetManager::userPresetPath(const QString& name) const
{
    return userFolder() + QLatin1Char('/') + name + QLatin1Char('.') + m_extension;
}

QString ToolPresetManager::builtInPresetPath(const QString& name) const
{
    // The star stands for the number prefix: "Cooler" finds "2_Cooler.finishingtools". It matches
    // any beginning, so no built-in name of a tool may be the ending of another.
    QDirIterator it(resourceFolder(m_directory), { QStringLiteral("*") + name + QLatin1Char('.') + m_extension },
        QDir::Files, QDirIterator::Subdirectories);
    return it.hasNext() ? it.next() : QString();
}

void ToolPresetManager::activatePreset(const QString& name, ToolPresetType type)
{
    applyFile(type == USER_DEFINED ? userPresetPath(name) : builtInPresetPath(name));
}

void ToolPresetManager::applyFile(const QString& path)
{
    QVXMParams stack(kStackLayers);
    // Filled first so that values the file does not mention keep the panel's current state.
    m_fill.fillParams(&stack);
    QFile file(path);
    // The path is empty when builtInPresetPath() found no match.
    if (path.isEmpty() || !file.open(QIODevice::ReadOnly | QIODevice::Text))
        return;
    QXmlStreamReader reader(&file);
    m_deserialize(&stack, reader);
    m_fill.readParams(&stack);
    // VXMParamsFill is no QObject, so the signal is reached by name; the direct call makes
    // listeners run before this returns.
    if (QObject* panel = fillObject(m_fill))
        QMetaObject::invokeMethod(panel, "changed", Qt::DirectConnection, Q_ARG(bool, false));
}

bool ToolPresetManager::writeFile(const QString& path)
{
    QVXMParams stack(kStackLayers);
    m_fill.fillParams(&stack);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text))
        return false;
    QXmlStreamWriter writer(&file);
    m_serialize(&stack, writer);
    // Flushing pushes buffered data out now, so that a late write error still counts in the
    // result.
    return file.flush() && file.error() == QFileDevice::NoError;
}

bool ToolPresetManager::savePreset(const QString& name)
{
    const QString path = userPresetPath(PresetFileNameSanitizer::sanitizeFileName(name));
    // When the folder is already watched, onDirectoryChanged() announces a new file, and a signal
    // from here would be a second one.
    const bool folderWatched = m_watcher->directories().contains(userFolder());
    if (!FileUtils::mkdirForFile(path))
        return false;
    const bool written = writeFile(path);
    if (!folderWatched && written) {
        // The folder did not exist or was not watched: from now on it is,
        // and the file the watcher could not see arrive is announced here.
        watchUserFolder();
        emit presetAdded(QFileInfo(path).completeBaseName());
    }
    return written;
}

void ToolPresetManager::deletePreset(const QString& name)
{
    QFile::remove(userPresetPath(name));
}

void ToolPresetManager::exportPreset(const QString& path)
{
    writeFile(path);
}

void ToolPresetManager::importPreset(const QString& path)
{
    applyFile(path);
}

void ToolPresetManager::onFileChanged(const QString& path)
{
    const QFileInfo file(path);
    if (file.exists()) {
        emit presetUpdated(file.completeBaseName());
    } else {
        emit presetRemoved(file.completeBaseName());
        // A file written again under the same name is watched anew.
        m_watcher->removePath(path);
    }
}

void ToolPresetManager::onDirectoryChanged(const QString& path)
{
    // The event names only the folder, so new files are found by comparing its content with the
    // watched list. One event can cover several files.
    const QStringList watched = m_watcher->files();
    QDirIterator it(path, QDir::Files);
    while (it.hasNext()) {
        const QString file = it.next();
        if (watched.contains(file, Qt::CaseSensitive))
            continue;
        emit presetAdded(it.fileInfo().completeBaseName());
        m_watcher->addPath(file);
    }
}
