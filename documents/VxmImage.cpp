/*
 * Keeps the record of one open picture in step with its file on disk, the engine platform and the
 * views. Opening notes the file's bytes. A write over that file goes through prepareWrite, which
 * sets those bytes aside, then the check built by writeCheck, then rememberWrite; from then on
 * reads come from the copy. Pixels travel from the platform through setImages into four slots, and
 * the deep copies of cacheImages take precedence over them in image(). m_mutex covers the read and
 * write record, the detector pointer and the detection values, and is a plain mutex, so a method
 * must release it before calling another that locks.
 */
#include "VxmImage.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QMutexLocker>
#include <QTemporaryDir>
#include <QtDebug>

#include "Environment.h"
#include "ImageModel.h"
#include "Preset.h"
#include "QVXMPlatform.h"
#include "ReadCopies.h"
#include "StackManager.h"

VxmImage::VxmImage(const QString& filePath, QObject* parent)
    : Undoable(parent)
    , m_filePath(filePath)
    , m_stackManager(new StackManager(this))
    , m_currentState(SharedVxmImageState::create())
{
    // The initialiser of a function-local static runs once per process, so later documents skip
    // it. Queued signal connections need their argument types registered.
    static const bool registered = [] {
        qRegisterMetaType<SharedVxmImageState>("SharedVxmImageState");
        qRegisterMetaType<QSharedPointer<Preset>>();
        qRegisterMetaType<QList<VXM_FACE>>();
        qRegisterMetaType<PushOption>("PushOption");
        qRegisterMetaType<SharedVxmImage>("SharedVxmImage");
        qRegisterMetaType<VxmImage::StateProperties>();
        qRegisterMetaType<VxmImage::ImageTypes>();
        qRegisterMetaType<VxmImage::LoadStatus>();
        qRegisterMetaType<VxmImage::VisibilityStatus>();
        return true;
    }();
    Q_UNUSED(registered);

    ReadCopies::removeEndedSessions();
    // Taken before any load, so that a file edited between opening and loading is already noticed
    // as different.
    rememberFileAsRead();
    // Written straight into the first state, not through setState, so a fresh document starts with
    // no undo command.
    QVXMPlatform::initializeDefaultRawParams(m_currentState->rawParams);
    // The first state is based like every state installed later, so that a
    // strength change scales the preset's own values, not an empty record.
    m_currentState->uber->params = *m_currentState->preset->params(0);
    m_aiDetection.sceneClass = 0;
}

namespace {

QString replacedText()
{
    return QCoreApplication::translate("VxmImage", "it was replaced by another file after it was opened");
}

QString changedText()
{
    return QCoreApplication::translate("VxmImage", "it was changed on disk after it was opened");
}

QString goneText()
{
    return QCoreApplication::translate("VxmImage", "it no longer exists");
}

// Why now is not expected: gone, no longer readable, another file in its
// place, or other bytes.
QString differenceOf(const FileUtils::Content& now, const FileUtils::Content& expected)
{
    // Equal content is tested first: a file swapped for another with the same bytes gives no
    // reason to refuse.
    if (now.sameBytes(expected))
        return QString();
    // A missing stamp that comes with a read error is not taken as gone; it falls through to the
    // next test, which shows the error text.
    if (!now.stamp.exists && now.readError.isEmpty())
        return goneText();
    if (!now.isRead())
        return QCoreApplication::translate("VxmImage", "it can no longer be read: %1").arg(now.readError);
    return !now.stamp.sameFile(expected.stamp) ? replacedText() : changedText();
}

QString notKeptText(const QString& why)
{
    return QCoreApplication::translate("VxmImage",
        "the picture it was opened with could not be kept after it was written (%1), so it is not written again")
        .arg(why);
}

} // namespace

void VxmImage::rememberFileAsRead()
{
    // The whole file is read before the lock is taken, so other threads don't wait on the disk.
    const FileUtils::Content read = FileUtils::contentOf(m_filePath);
    // Declared before the locker, hence destroyed after it: the old folder is deleted from disk
    // once the mutex is free again.
    std::unique_ptr<QTemporaryDir> dropped;
    QMutexLocker lock(&m_mutex);
    m_read = read;
    // Reads still running carry the earlier number, and noteSourceRead ignores them from here on.
    ++m_readGeneration;
    dropped = std::move(m_readCopyFolder);
    m_readCopy.clear();
    m_readCopyLost.clear();
    m_changedOnRead.clear();
    // With no written path, wroteOverFile() is false again and expectedContent() goes back to the
    // bytes just read.
    m_writtenPath.clear();
    m_written = FileUtils::Content();
}

void VxmImage::rememberSourceAsRead()
{
    {
        QMutexLocker lock(&m_mutex);
        // Once a copy exists, could not be made, or the window wrote over the file, the file is no
        // longer the source, and reading it here would take the window's own output for the
        // original picture.
        if (!m_readCopy.isEmpty() || !m_readCopyLost.isEmpty() || wroteOverFile())
            return;
    }
    // The block above has released the mutex, which rememberFileAsRead locks itself.
    rememberFileAsRead();
}

QString VxmImage::sourcePath() const
{
    QMutexLocker lock(&m_mutex);
    // The copy is set by prepareWrite, before the output replaces the file, so readers have moved
    // to it by then.
    return m_readCopy.isEmpty() ? m_filePath : m_readCopy;
}

int VxmImage::readGeneration() const
{
    QMutexLocker lock(&m_mutex);
    return m_readGeneration;
}

// Example: a load begun at generation 1 ends after rememberFileAsRead has raised the count to 2;
// its result is dropped, since it describes bytes that no longer count.
void VxmImage::noteSourceRead(const FileUtils::Content& found, int generation)
{
    QMutexLocker lock(&m_mutex);
    // A kept copy holds the bytes read; the file itself may not. A read
    // that found no bytes fails on its own.
    if (generation != m_readGeneration || !m_readCopy.isEmpty() || !m_read.isRead() || !found.isRead())
        return;
    // Each load says what the window shows: other bytes start a refusal,
    // the bytes read end it.
    m_changedOnRead = differenceOf(found, m_read);
}

void VxmImage::noteSourceRead(const QString& source, int generation)
{
    {
        QMutexLocker lock(&m_mutex);
        // Spares a second full read of the file where the result would be ignored anyway. The
        // other overload tests again, because the record may change while the file is read without
        // the lock.
        if (source != m_filePath || generation != m_readGeneration || !m_readCopy.isEmpty())
            return;
    }
    noteSourceRead(FileUtils::contentOf(source), generation);
}

// Returns a reference to a guarded member, so callers copy it before they release the mutex.
const FileUtils::Content& VxmImage::expectedContent() const
{
    return wroteOverFile() ? m_written : m_read;
}

QString VxmImage::fileChangedSinceRead() const
{
    FileUtils::Content expected;
    FileUtils::Content read;
    bool ownWrite = false;
    QString copy;
    {
        QMutexLocker lock(&m_mutex);
        // A difference found by a load is answered at once, without looking at the disk: the
        // window already shows other bytes than those first read.
        if (!m_changedOnRead.isEmpty())
            return m_changedOnRead;
        ownWrite = wroteOverFile();
        // Without bytes read at opening there is nothing to compare with, hence no reason to
        // refuse.
        if (!ownWrite && !m_read.isRead())
            return QString();
        // The file now holds the window's output and no copy of the original exists, so a further
        // write would have no source to start from.
        if (ownWrite && m_readCopy.isEmpty())
            return notKeptText(m_readCopyLost);
        // Copies are taken under the lock and compared after it, as the comparisons read whole
        // files.
        expected = expectedContent();
        copy = m_readCopy;
        read = m_read;
    }
    // Later writes start from the copy: it must hold the bytes read.
    if (!copy.isEmpty() && !FileUtils::contentOf(copy).sameBytes(read))
        return QCoreApplication::translate("VxmImage",
            "the copy kept of the picture it was opened with is missing or was changed, so it is not written again");
    // A missing file counts as gone only after the window's own write; without one it yields no
    // reason.
    const FileUtils::Content now = FileUtils::contentOf(m_filePath);
    // Not there when it was read: its reading fails on its own.
    if (!now.stamp.exists && !ownWrite)
        return QString();
    return differenceOf(now, expected);
}

bool VxmImage::isItsFile(const QString& path) const
{
    // Equal text answers without a look at the disk; otherwise identities are compared, so that
    // two spellings of one file, or a link to it, match. An empty path is not looked up.
    return path == m_filePath || (!path.isEmpty() && FileUtils::identityOf(path) == FileUtils::identityOf(m_filePath));
}

QString VxmImage::prepareWrite(const QString& destination)
{
    const bool over = isItsFile(destination);
    FileUtils::Content read;
    {
        QMutexLocker lock(&m_mutex);
        // True just for the first write over a file that was read and is not known to have
        // changed. Other writes, including those to another name, get the plain comparison below.
        const bool firstOver = over && m_readCopy.isEmpty() && m_readCopyLost.isEmpty() && !wroteOverFile()
            && m_changedOnRead.isEmpty() && m_read.isRead();
        if (!firstOver) {
            // Released early because fileChangedSinceRead locks the same mutex.
            lock.unlock();
            return fileChangedSinceRead();
        }
        read = m_read;
    }
    // The file is about to hold the window's output: the bytes read go
    // into a copy that later writes start from, in the same read that
    // checks them.
    QString notKept;
    std::unique_ptr<QTemporaryDir> folder = ReadCopies::newFolder(&notKept);
    const QString copy = folder ? folder->filePath(QFileInfo(m_filePath).fileName()) : QString();
    bool copied = false;
    QString copyError;
    // With no folder the copy path is empty, yet the file is still read, since the comparison
    // below is needed either way.
    const FileUtils::Content now = FileUtils::contentOf(m_filePath, copy, &copied, &copyError);
    // Nothing is left to copy. If the file is still missing at the replacement, the check from
    // writeCheck reports it as gone.
    if (!now.stamp.exists)
        return QString();
    // Returning here destroys the local folder and with it a copy of the wrong bytes; the record
    // stays as it was.
    if (!now.sameBytes(read))
        return differenceOf(now, read);
    QMutexLocker lock(&m_mutex);
    // The members are set only now, after the bytes proved to be those read. A failed copy does
    // not stop this first write; it is remembered, and fileChangedSinceRead then refuses the next
    // one.
    if (copied) {
        m_readCopyFolder = std::move(folder);
        m_readCopy = copy;
    } else {
        // The folder's own error comes first, as a failed copy would merely follow from it.
        if (notKept.isEmpty())
            notKept = copyError;
        if (notKept.isEmpty())
            notKept = QCoreApplication::translate("VxmImage", "the copy could not be made");
        qWarning().noquote() << QStringLiteral("no copy kept of %1 (%2): it is written once").arg(m_filePath, notKept);
        m_readCopyLost = notKept;
    }
    return QString();
}

std::function<QString(const QString&, const QString&)> VxmImage::writeCheck(
    const QString& destination, std::shared_ptr<FileUtils::Content> written) const
{
    const bool inPlace = isItsFile(destination);
    QMutexLocker lock(&m_mutex);
    const QString file = m_filePath;
    const FileUtils::Content expected = expectedContent();
    // False when the file could not be read at opening and was not written since; the returned
    // check then skips the comparison with it.
    const bool wasThere = wroteOverFile() || m_read.isRead();
    // Another name: where this window wrote before, only that output may be
    // replaced; where nothing was, a file found there is another
    // program's.
    const bool ownBeside = !inPlace && !m_writtenPath.isEmpty() && m_writtenPath == destination;
    const FileUtils::Content ownOutput = ownBeside ? m_written : FileUtils::Content();
    // A link counts as taken even where nothing is found behind it.
    const bool wasFree = !inPlace && !ownBeside && !FileUtils::stampOf(destination).exists
        && !QFileInfo(destination).isSymLink();
    // Everything is captured by value and no member is touched, so the check can run on another
    // thread without the mutex.
    return [file, expected, inPlace, wasThere, ownBeside, ownOutput, wasFree, written](
               const QString& replaced, const QString& writtenFile) {
        // Noted before the tests, so the caller has the written bytes even when the write is
        // refused.
        if (written)
            *written = FileUtils::contentOf(writtenFile);
        // Example: the window wrote out.png earlier. If it still holds that output it may be
        // replaced; with other bytes it is kept. A name that was free must still be free. A
        // foreign file already there when the check was built is not refused by this test.
        if (!replaced.isEmpty() && ((ownBeside && !FileUtils::contentOf(replaced).sameBytes(ownOutput)) || wasFree))
            return QCoreApplication::translate("VxmImage", "another file was put at its name; that file is kept");
        if (!wasThere)
            return QString();
        // In place, the file replaced is the one read; beside it, the file
        // read must still be what the output was made from.
        if (inPlace && replaced.isEmpty())
            return goneText();
        return differenceOf(FileUtils::contentOf(inPlace ? replaced : file), expected);
    };
}

void VxmImage::rememberWrite(const QString& destination, const FileUtils::Content& written)
{
    const bool over = isItsFile(destination);
    QMutexLocker lock(&m_mutex);
    // The document's own spelling is stored, because wroteOverFile() compares text and would miss
    // a write made through a link or another spelling.
    m_writtenPath = over ? m_filePath : destination;
    m_written = written;
}

QString VxmImage::ownOutputBeside() const
{
    QString path;
    FileUtils::Content written;
    {
        QMutexLocker lock(&m_mutex);
        if (m_writtenPath.isEmpty() || wroteOverFile())
            return QString();
        path = m_writtenPath;
        written = m_written;
    }
    return FileUtils::contentOf(path).sameBytes(written) ? path : QString();
}

VxmImage::~VxmImage()
{
    for (QImage*& cached : m_cachedImages) {
        delete cached;
        cached = nullptr;
    }
    // The document owns the detector it holds at its end, whether given by setDetector or made in
    // storeDetection.
    delete m_detector;
}

int VxmImage::slotOf(ImageType kind)
{
    switch (kind) {
    case ORIGINAL_LOWRES:
        return 0;
    case ORIGINAL_FULLRES:
        return 1;
    case CORRECTED_LOWRES:
        return 2;
    case CORRECTED_FULLRES:
        return 3;
    }
    // The kinds are bit flags, so a combination matches no case: ORIGINAL_LOWRES with
    // CORRECTED_LOWRES is 5 and gives -1, for which image() returns a null image.
    return -1;
}

// ---- Plain values -----------------------------------------------------------

VXMDetector* VxmImage::detector() const
{
    QMutexLocker lock(&m_mutex);
    return m_detector;
}

bool VxmImage::needsPostprocessBGinDetector() const
{
    QMutexLocker lock(&m_mutex);
    return m_needsPostprocessBGinDetector;
}

QUndoStack* VxmImage::undoStack() const
{
    return m_stackManager->undoStack();
}

QImage VxmImage::image(ImageType kind) const
{
    const int slot = slotOf(kind);
    if (slot < 0)
        return QImage();
    // A deep copy is preferred because it stays valid after the engine memory behind the slot's
    // image is released.
    if (m_cachedImages[slot])
        return *m_cachedImages[slot];
    return m_images[slot];
}

bool VxmImage::isPlatformOwned(const QImage& image)
{
    return image.text(QStringLiteral("owned")) == QLatin1String("platform");
}

void VxmImage::setIndex(int index)
{
    if (index == m_index)
        return;
    // Stored before the signal, so a directly connected receiver that reads the document back sees
    // the new value. The early return above also ends loops in which a receiver sets the same
    // value again.
    m_index = index;
    emit requestIndexChange(index);
}

void VxmImage::setPlatform(QVXMPlatform* platform)
{
    // No signal is sent, and images already fetched stay in their slots until the next setImages.
    m_platform = platform;
}

void VxmImage::setLoadStatus(VxmImage::LoadStatus status)
{
    if (status == m_loadStatus)
        return;
    m_loadStatus = status;
    emit requestLoadStatusChange(status);
}

void VxmImage::setAvailableImages(VxmImage::ImageTypes images)
{
    if (images == m_availableImages)
        return;
    m_availableImages = images;
    emit requestAvailableImagesChange(images);
}

void VxmImage::setVisibilityStatus(VxmImage::VisibilityStatus status)
{
    if (status == m_visibilityStatus)
        return;
    m_visibilityStatus = status;
    emit requestVisibilityStatusChange(status);
}

void VxmImage::setSFBFacesModel(SFBFacesModel* model)
{
    if (model == m_sfbFacesModel)
        return;
    m_sfbFacesModel = model;
    emit requestSFBFacesModelChange(model);
}

void VxmImage::setImageSizes(QSize fullRes, QSize lowRes)
{
    if (fullRes == m_sizeFullRes && lowRes == m_sizeLowRes)
        return;
    m_sizeFullRes = fullRes;
    m_sizeLowRes = lowRes;
    emit requestImageSizeChange();
}

void VxmImage::setShouldComputeFullRes(bool shouldCompute)
{
    // A request made while the crop panel is open is dropped, not kept for later.
    if (m_isInCropWidget || shouldCompute == m_shouldComputeFullRes)
        return;
    m_shouldComputeFullRes = shouldCompute;
    emit requestShouldComputeFullResChange(shouldCompute);
}

void VxmImage::setImageModel(ImageModel* model)
{
    if (model == m_imageModel)
        return;
    m_imageModel = model;
    if (model) {
        // Each crop or transform change renders a new film-strip thumbnail.
        connect(model, &ImageModel::requestCropChange, this, [this] { createAndCacheThumbnail(); },
            Qt::DirectConnection);
        connect(model, &ImageModel::requestTransformChange, this, [this] { createAndCacheThumbnail(); },
            Qt::DirectConnection);
    }
    emit requestImageModelChange(model);
}

void VxmImage::setSFBFaces(QList<VXM_FACE> faces)
{
    if (!faces.isSharedWith(m_sfbFaces))
        m_sfbFaces = faces;
    // Sent even when the list is the one already held, unlike the signal of setIndex.
    emit requestSfbFacesChange(faces);
}

// ---- Images -------------------------------------------------------------------

void VxmImage::setImages(VxmImage::ImageTypes changed)
{
    // CORRECTED_LOWRES comes last, so its thumbnail is rendered when the other requested kinds are
    // already in their slots.
    for (const ImageType kind : { ORIGINAL_FULLRES, ORIGINAL_LOWRES, CORRECTED_FULLRES, CORRECTED_LOWRES }) {
        if (!changed.testFlag(kind))
            continue;
        QImage& target = m_images[slotOf(kind)];
        // Emptied first, so that a missing platform or a failed fetch leaves a null image instead
        // of outdated pixels.
        target = QImage();
        if (!m_platform)
            continue;
        const bool original = kind == ORIGINAL_LOWRES || kind == ORIGINAL_FULLRES;
        const bool fullSize = kind == ORIGINAL_FULLRES || kind == CORRECTED_FULLRES;
        QImage fetched;
        // Zero means success here; another result leaves the slot null.
        if (m_platform->getImage(fetched, original, fullSize) == 0)
            target = fetched;
        if (kind == CORRECTED_LOWRES)
            createAndCacheThumbnail();
    }
    // image() prefers cached copies, so those of the changed kinds must go before receivers are
    // told, or they would be handed the old pixels.
    deleteCachedImages(changed);
    emit requestImageChange(changed);
    if (changed.testFlag(ORIGINAL_FULLRES))
        emit requestImageReadyForPrint();
}

void VxmImage::cacheImages()
{
    deleteCachedImages(ImageTypes(ORIGINAL_LOWRES | ORIGINAL_FULLRES | CORRECTED_LOWRES | CORRECTED_FULLRES));
    int made = 0;
    for (const ImageType kind : { ORIGINAL_FULLRES, ORIGINAL_LOWRES, CORRECTED_FULLRES, CORRECTED_LOWRES }) {
        const int slot = slotOf(kind);
        if (!isPlatformOwned(m_images[slot]))
            continue;
        // Plain assignment would share the engine's memory; copy() duplicates the pixels. The tag
        // is then changed so that isPlatformOwned() answers false for the duplicate.
        auto* copy = new QImage(m_images[slot].copy());
        // The copy owns its pixels.
        copy->setText(QStringLiteral("owned"), QStringLiteral("app"));
        m_cachedImages[slot] = copy;
        ++made;
    }
    // Receivers must fetch again to let go of images that still point into engine memory; when
    // nothing was copied, nothing changed for them.
    if (made > 0)
        emit requestImageChange(ImageTypes(ORIGINAL_LOWRES | ORIGINAL_FULLRES | CORRECTED_LOWRES | CORRECTED_FULLRES));
}

void VxmImage::deleteCachedImages(VxmImage::ImageTypes kinds)
{
    for (const ImageType kind : { ORIGINAL_LOWRES, ORIGINAL_FULLRES, CORRECTED_LOWRES, CORRECTED_FULLRES }) {
        if (!kinds.testFlag(kind))
            continue;
        // A reference to the array element, so that the reset below clears the slot itself and a
        // second call deletes null, which is harmless.
        QImage*& cached = m_cachedImages[slotOf(kind)];
        delete cached;
        cached = nullptr;
    }
}

// ---- Detection ----------------------------------------------------------------

void VxmImage::setDetector(VXMDetector* detector, bool needsPostprocessBGinDetector)
{
    QMutexLocker lock(&m_mutex);
    m_detector = detector;
    // Lets the next updateParamsFromDetector take the new detector's strength as the base of the
    // overall strength.
    m_strengthBaseUpdated = false;
    m_needsPostprocessBGinDetector = needsPostprocessBGinDetector;
}

bool VxmImage::getDetectorBG(uint* rgb) const
{
    QMutexLocker lock(&m_mutex);
    if (!m_detector || !m_detector->bDoneBGDetection)
        return false;
    // A null rgb merely asks whether a background was measured; on false the target is left
    // untouched.
    if (rgb)
        *rgb = m_detector->rgbBG;
    return true;
}

void VxmImage::storeDetection(const VXMAIDetection& d)
{
    // Called with the mutex held.
    m_aiDetection.sceneClass = d.sceneClass;
    m_aiDetection.skinValue = d.skinValue;
    m_aiDetection.doneFlag = d.done;
    m_aiDetection.darkSkin = d.darkSkin;
    // A scene detection may arrive before any detector was set; one is made to hold the two values
    // below.
    if (!m_detector)
        m_detector = QVXMPlatform::defaultDetector();
    m_detector->isDarkSkin = d.darkSkin != 0;
    m_detector->sceneLabel = d.sceneClass;
}

void VxmImage::setDetectedClass(VXMAIDetection detection)
{
    QMutexLocker lock(&m_mutex);
    storeDetection(detection);
}

QVXMAIDetection VxmImage::detectedClass()
{
    QVXMPlatform* platform = nullptr;
    {
        QMutexLocker lock(&m_mutex);
        // A record whose flag is not 1 is not final: each call with a platform then runs the
        // classifier again.
        if (m_aiDetection.doneFlag == 1 || !m_platform)
            return m_aiDetection;
        platform = m_platform;
    }
    // The classifier runs without the mutex; its result is stored as
    // setDetectedClass stores one.
    const VXMAIDetection found = platform->detectClass();
    QMutexLocker lock(&m_mutex);
    storeDetection(found);
    return m_aiDetection;
}

void VxmImage::setDetectedAicolorParams(VXMParams params)
{
    QMutexLocker lock(&m_mutex);
    m_aiDetection.aiColorValid = true;
    m_aiDetection.aiColorDeltaR = params.dp2_iDeltaR;
    m_aiDetection.aiColorDeltaB = params.dp2_iDeltaB;
}

bool VxmImage::fillWithDetectedAicolorParams(VXMParams* params)
{
    QMutexLocker lock(&m_mutex);
    if (!m_aiDetection.aiColorValid || !params)
        return false;
    params->dp2_bEnable = true;
    params->dp2_iDensity = 0;
    // Example: detected red 5 and blue -3 give 5, 0, -3 on the first fill. After
    // keepAicolorDeltas(7, 1, -2) later fills give 7, 1, -2, and a newer detection does not alter
    // them.
    if (!m_aiColorFilled) {
        // The first fill is remembered and reused by every later one.
        m_aiColorRed = m_aiDetection.aiColorDeltaR;
        m_aiColorGreen = 0;
        m_aiColorBlue = m_aiDetection.aiColorDeltaB;
        m_aiColorFilled = true;
        // Saturation is reset on this first fill only; later ones keep the caller's value, while
        // density, gamma and contrast are set each time.
        params->dp2_iSaturation = 0;
    }
    params->dp2_iDeltaR = m_aiColorRed;
    params->dp2_iDeltaG = m_aiColorGreen;
    params->dp2_iDeltaB = m_aiColorBlue;
    params->dp2_fGamma = 1.0f;
    params->dp2_iContrast = 0;
    return true;
}

void VxmImage::keepAicolorDeltas(int32_t red, int32_t green, int32_t blue)
{
    QMutexLocker lock(&m_mutex);
    m_aiColorRed = red;
    m_aiColorGreen = green;
    m_aiColorBlue = blue;
    // Makes these values win even before a first fill, which then leaves saturation alone. Fills
    // still return false until a colour detection has been stored.
    m_aiColorFilled = true;
}

QString VxmImage::clipartDetectorSpecimen() const
{
    QMutexLocker lock(&m_mutex);
    if (!m_detector)
        return QString();
    QString text;
    text.reserve(900);
    // The version leads, then the values with six significant digits: version 2 with 0.5 and
    // 0.123456789 gives 2,0.5,0.123457. QString::number ignores the locale, so a decimal comma
    // can't be confused with the separator.
    text += QString::number(m_detector->CartoonVersion);
    for (const float value : m_detector->CartoonDetectors) {
        text += QLatin1Char(',');
        text += QString::number(double(value), 'g', 6);
    }
    return text;
}

int VxmImage::exposureStrength() const
{
    const QSharedPointer<Preset> p = preset();
    if (!p)
        return 0;
    const VXMParams* layer = p->params(0);
    int result = layer->iStrength;
    {
        QMutexLocker lock(&m_mutex);
        // A finished automatic exposure replaces the preset's strength when ASSOn is set: 40 in
        // the preset and 65 measured give 65. A measured 0 counts too and leads to the fallback
        // below.
        if (layer->ASSOn && m_detector && m_detector->bAutoExposureDone)
            result = m_detector->iAutoexposure;
    }
    // The conditional binds more loosely than the two flags: both must be set for iFinishExposure
    // to be used, otherwise the result stays 0.
    if (result == 0 && QCoreApplication::applicationName().contains(QLatin1String("DeskLine")))
        result = layer->bGroupFinishing && layer->bFinishExposure ? layer->iFinishExposure : 0;
    return result;
}

void VxmImage::updateParamsFromDetector()
{
    const QSharedPointer<Preset> p = preset();
    if (!p)
        return;
    const int strength = exposureStrength();
    // Changes the shared preset in place, so neither an undo command nor a state signal results.
    p->params(0)->iStrength = strength;
    // The base is written once; repeated calls would otherwise overwrite it each time. setDetector
    // clears the flag.
    if (!m_strengthBaseUpdated && m_currentState->uber) {
        m_currentState->uber->params.iStrength = strength;
        m_strengthBaseUpdated = true;
    }
}
