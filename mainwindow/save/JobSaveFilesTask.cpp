/*
 * Gives each image of a batch job its output path, then deals with the original once the save is
 * reported. getDestinationPath claims a path no other image of the job holds, creates its folder
 * and backs up the source. The fileProcessed handler later passes the result to
 * deleteOriginalFile, which removes the source only if its checks pass. The claims and the set of
 * backed-up sources link these two steps and are guarded by m_claimMutex, as they may run on
 * different threads.
 */
#include "JobSaveFilesTask.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutexLocker>
#include <QRegularExpression>

#include <cstring>

#include "Environment.h"
#include "SourceFile.h"

namespace {

// Absolute, cleaned; the file need not exist.
QString pathKey(const QString& path)
{
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

// The number goes before the last extension: "a.b.jpg" with counter 2 becomes "a.b_2.jpg".
QString numberedName(const QString& path, int counter)
{
    const QFileInfo info(path);
    return QStringLiteral("%1/%2_%3.%4").arg(info.absolutePath(), info.completeBaseName()).arg(counter).arg(
        info.suffix());
}

bool samePath(const QString& a, const QString& b)
{
    // Canonical paths resolve symbolic links but are empty for a file that does not exist, hence
    // the fallback to comparing cleaned absolute paths.
    const QString ca = QFileInfo(a).canonicalFilePath();
    const QString cb = QFileInfo(b).canonicalFilePath();
    if (!ca.isEmpty() && !cb.isEmpty())
        return ca == cb;
    return pathKey(a) == pathKey(b);
}

} // namespace

// deleteLater hands destruction to the thread the task lives in, so the last reference may be
// dropped on a pool thread.
QSharedPointer<JobSaveFilesTask> JobSaveFilesTask::create(QList<SharedVxmImage> images,
    JobConfiguration configuration, bool rememberLastFolder, QThreadPool* globalPool, int idealThreadCount)
{
    // Constructing the pointer from the new object sets the task's
    // shared-from-this link.
    return QSharedPointer<JobSaveFilesTask>(
        new JobSaveFilesTask(std::move(images), std::move(configuration), rememberLastFolder, globalPool,
            idealThreadCount),
        &QObject::deleteLater);
}

// The body reads this->images() because the images parameter has been moved from. The claims are
// filled without the lock, as no other thread knows the task yet.
JobSaveFilesTask::JobSaveFilesTask(QList<SharedVxmImage> images, JobConfiguration configuration,
    bool rememberLastFolder, QThreadPool* globalPool, int idealThreadCount)
    : SaveFilesTask(std::move(images), rememberLastFolder, globalPool, idealThreadCount)
    , m_configuration(std::move(configuration))
{
    // Each source is its own image's output at most: no other image of the
    // job may write over it before it was read.
    for (int i = 0; i < this->images().size(); ++i)
        m_claimedOutputs.insert(pathKey(this->images().at(i)->filePath()), i);

    // fileProcessed comes from pool threads: originals are deleted on the
    // task's thread.
    connect(this, &SaveFilesTask::fileProcessed, this,
        [this](int status, const QString& fromPath, const QString& toPath) {
            bool backupMade = false;
            {
                // The lock covers only the lookup, so deleting a file does not hold up threads
                // that are claiming outputs. The lookup is an exact string match: fromPath must be
                // spelled as filePath() gave it when the backup was recorded.
                QMutexLocker lock(&m_claimMutex);
                backupMade = m_backedUp.contains(fromPath);
            }
            deleteOriginalFile(m_configuration, status, fromPath, toPath, backupMade);
        });
}

QString JobSaveFilesTask::relativeToSource(const JobConfiguration& configuration, const QString& sourcePath)
{
    const QString relative = configuration.sourceDir.relativeFilePath(sourcePath);
    // With sourceDir "/p", "/p/a/x.jpg" gives "a/x.jpg", while "/q/x.jpg" gives "../q/x.jpg" and
    // falls back to "x.jpg". Testing for "../" rather than ".." keeps folders inside sourceDir
    // whose names merely begin with two dots. An absolute result occurs on Windows when the drives
    // differ.
    if (relative.isEmpty() || QDir::isAbsolutePath(relative) || relative == QLatin1String("..")
        || relative.startsWith(QLatin1String("../")))
        return QFileInfo(sourcePath).fileName();
    return relative;
}

QString JobSaveFilesTask::writtenFilePath(const QString& destination)
{
    static const QStringList kept = { QStringLiteral("jpg"), QStringLiteral("jpeg"), QStringLiteral("tif"),
        QStringLiteral("tiff"), QStringLiteral("png") };
    const QFileInfo info(destination);
    if (kept.contains(info.suffix().toLower()))
        return destination;
    // The dot is searched in the file name alone, so a dot in a folder name is not taken for an
    // extension: "out.d/photo" becomes "out.d/photo.jpg".
    const QString name = info.fileName();
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    const QString base = dot < 0 ? name : name.left(dot);
    return destination.left(destination.size() - name.size()) + base + QStringLiteral(".jpg");
}

// Claims are compared by the file that will be written, but the path is returned with its own
// extension. If "out/x.cr2" and then "out/x.nef" are asked for by two images, both would write
// "out/x.jpg", so the second gets "out/x_1.nef". Asking again with the same index and path returns
// the same answer.
QString JobSaveFilesTask::claimOutput(const QString& path, int index) const
{
    QMutexLocker lock(&m_claimMutex);
    QString candidate = path;
    for (int counter = 1;; ++counter) {
        const QString key = pathKey(writtenFilePath(candidate));
        const auto it = m_claimedOutputs.constFind(key);
        if (it == m_claimedOutputs.constEnd() || it.value() == index) {
            // An image holds one output at a time, so moving to another name frees its previous
            // one. The claim on its source, made in the constructor, is not in m_outputOfIndex and
            // stays unless the source was itself the output.
            const QString earlier = m_outputOfIndex.value(index);
            if (!earlier.isEmpty() && earlier != key && m_claimedOutputs.value(earlier, -1) == index)
                m_claimedOutputs.remove(earlier);
            m_claimedOutputs.insert(key, index);
            m_outputOfIndex.insert(index, key);
            return candidate;
        }
        candidate = numberedName(path, counter);
    }
}

bool JobSaveFilesTask::hasDestination(const JobConfiguration& configuration)
{
    return configuration.destinationMode >= 0 && configuration.destinationMode <= 2;
}

QString JobSaveFilesTask::getDestinationPath(SharedVxmImage image, int index) const
{
    const QString source = image->filePath();
    const QString fileName = QFileInfo(source).fileName();
    const JobConfiguration& c = m_configuration;
    QString path;
    switch (c.destinationMode) {
    case 0:
        // For "/p/a/x.jpg" with sourceDir "/p" and destination "/out", layout 1 gives "/out/x.jpg"
        // and the others "/out/a/x.jpg".
        if (c.layoutMode == 1)
            path = QDir(c.destination).filePath(fileName);
        else
            path = c.destination + QDir::separator() + relativeToSource(c, source);
        break;
    case 1:
        // This mode flattens whatever layoutMode says; equal file names are told apart by
        // claimOutput.
        path = QDir(c.sourceDir.absolutePath() + QDir::separator() + c.destination).filePath(fileName);
        break;
    case 2:
        path = source;
        break;
    default:
        break;
    }
    if (!path.isEmpty())
        path = claimOutput(path, index);
    createDestinationDir(path);
    // The backup must be finished before the path is returned, because in mode 2 the save goes
    // over the original.
    const bool backedUp = backupOriginalFile(c, source);
    // backupOriginalFile also returns true when no backup was asked for, so the mode is tested
    // again before a copy is recorded.
    if (backedUp && (c.originalsMode == 0 || c.originalsMode == 1)) {
        QMutexLocker lock(&m_claimMutex);
        m_backedUp.insert(source);
    }
    return path;
}

QSharedPointer<VXMRAWParams> JobSaveFilesTask::getRawParams(SharedVxmImage image) const
{
    return image->rawParams();
}

VXMSaveSettings JobSaveFilesTask::getVxmSaveSettings() const
{
    VXMSaveSettings s;
    // Fields not assigned below reach the engine as zero.
    std::memset(&s, 0, sizeof(s));
    s.bResize = m_configuration.resize;
    s.iResizeMode = m_configuration.resizeMode;
    s.JPEGQuality = 0.93f;
    s.iColorSpace = 3;
    s.iCustomW = m_configuration.customWidth;
    s.iCustomH = m_configuration.customHeight;
    s.bSharpen = m_configuration.sharpen;
    s.bAutoShapren = m_configuration.autoSharpen;
    s.iSharpen = m_configuration.sharpenAmount;
    s.iDefaultDPI = Environment::isLumvane() ? 300 : 72;
    return s;
}

void JobSaveFilesTask::createDestinationDir(const QString& path)
{
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        qWarning() << "Can't create directory for file " << path;
}

// Existing backups are not overwritten: a second copy of "x.jpg" is stored as "x_1.jpg".
bool JobSaveFilesTask::backupOriginalFile(const JobConfiguration& configuration, const QString& sourcePath)
{
    const QString fileName = QFileInfo(sourcePath).fileName();
    switch (configuration.originalsMode) {
    case 1:
        return copyFileCreateDirectoriesIfNeeded(sourcePath,
            QDir(configuration.sourceDir.absolutePath() + QDir::separator() + configuration.backupLocation)
                .filePath(fileName));
    case 0:
        if (configuration.layoutMode == 1)
            return copyFileCreateDirectoriesIfNeeded(sourcePath, QDir(configuration.backupLocation).filePath(fileName));
        return copyFileCreateDirectoriesIfNeeded(sourcePath,
            configuration.backupLocation + QDir::separator() + relativeToSource(configuration, sourcePath));
    default:
        return true;
    }
}

bool JobSaveFilesTask::copyFileCreateDirectoriesIfNeeded(QString from, QString to)
{
    const QString folder = QFileInfo(to).absolutePath();
    // QFile::copy would wait on a pipe at the name.
    std::string refused;
    if (!SourceFile::check(QFile::encodeName(from).toStdString(), &refused)) {
        qWarning() << "Can't copy file " << from << ":" << refused.c_str();
        return false;
    }
    if (!QDir().mkpath(folder)) {
        qWarning() << "Can't create directory for file " << to;
        return false;
    }
    // Qt reports an occupied target as CopyError, a code it also uses for other copy failures, so
    // the message text decides whether trying another name makes sense.
    static const QRegularExpression exists(QStringLiteral("file.*exists"), QRegularExpression::CaseInsensitiveOption);
    QString candidate = to;
    for (int counter = 1;; ++counter) {
        QFile file(from);
        if (file.copy(candidate))
            return true;
        if (file.error() != QFile::CopyError || !exists.match(file.errorString()).hasMatch())
            break;
        // Numbering starts from the original target each time, giving "x_1", "x_2" and not
        // "x_1_2".
        candidate = numberedName(to, counter);
    }
    qWarning() << "Can't copy file " << from << " to " << folder;
    return false;
}

// Every check that fails keeps the original; the file is removed only at the end.
void JobSaveFilesTask::deleteOriginalFile(const JobConfiguration& configuration, int status, const QString& fromPath,
    const QString& toPath, bool backupMade)
{
    const int mode = configuration.originalsMode;
    if (mode == 3 || configuration.destinationMode == 2 || status != 0)
        return;
    // Unknown modes keep the original.
    if (mode != 0 && mode != 1 && mode != 2)
        return;
    // toPath may still carry the source's extension, such as "x.cr2" for a written "x.jpg", so the
    // checks use the written name.
    const QString written = writtenFilePath(toPath);
    if (!QFileInfo::exists(written))
        return;
    // An output saved into the source's own folder can be the source itself, and removing it would
    // destroy the only result.
    if (samePath(written, fromPath))
        return;
    if ((mode == 0 || mode == 1) && !backupMade) {
        qWarning() << "Can't delete original file " << fromPath << " (no backup)";
        return;
    }
    QFile file(fromPath);
    if (!file.remove())
        qWarning() << "Can't delete original file " << fromPath << " (" << file.errorString() << ")";
}
