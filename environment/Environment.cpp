// Product identity, per-product constants and folders.

#include "Environment.h"

#include <QCoreApplication>
#include <QDir>
#include <QResource>
#include <QStandardPaths>

#include <cstring>

QByteArray Environment::m_productId;
QString Environment::m_workDir;
QString Environment::m_binDir;
// Null, not merely empty, means unset: resourcesDirectory() then falls back to the bin folder.
QString Environment::m_resourcesDir;
bool Environment::m_lumvaneResourceLoaded = false;

namespace {

const char kLumvaneId[] = "Lumvane Photo";
const char kLumvaneManagerId[] = "Lumvane Manager";
const char kDeskLineId[] = "Vexmoor Deskline v3";
const char kBenchlineId[] = "Vexmoor Benchline v3";
const char kPaxtelPluginId[] = "VexmoorPaxtelPlugin";
// Compared with the Qt application name, not with the product id as the five above are.
const char kCorelPspApplication[] = "Vexmoor LX for Corel PSP";

// False while no id is set, so isLumvane() and its siblings all answer false and the shared paths
// take their Vexmoor forms.
bool productIdIs(const char* id)
{
    const char* current = Environment::productId();
    return current && std::strcmp(current, id) == 0;
}

QString writable(QStandardPaths::StandardLocation location)
{
    return QStandardPaths::writableLocation(location);
}

} // namespace

namespace {

// A copy whose characters Qt owns: a literal's text lives in the binary that
// made it, and a plug-in library that made it may be unloaded long before
// Qt lets go of the name.
QString ownedCopy(const QString& text)
{
    return QString(text.constData(), text.size());
}

} // namespace

// Qt derives the app-data and cache folders from the organisation and application names, so a path
// asked for before this call can differ from one asked for after it.
void Environment::initApp(const QString& organisation, const QString& application, const QString& version)
{
    QCoreApplication::setOrganizationName(ownedCopy(organisation));
    QCoreApplication::setApplicationName(ownedCopy(application));
    QCoreApplication::setApplicationVersion(ownedCopy(version));
}

void Environment::setProductId(const char* id)
{
    Q_ASSERT(id);
    // The assertion is gone in release builds; there a null id leaves the previous one in place.
    if (!id)
        return;
    // A null QByteArray means "no id"; an empty id is still an id.
    m_productId = QByteArray(id, int(std::strlen(id)));
}

// The pointer leads into m_productId, so it must not be kept across another setProductId call.
const char* Environment::productId()
{
    return m_productId.isNull() ? nullptr : m_productId.constData();
}

QString Environment::getVXMProductID()
{
    if (m_productId.isNull())
        return QStringLiteral("unsupported");
    return QString::fromUtf8(m_productId);
}

bool Environment::isLumvane()
{
    return productIdIs(kLumvaneId);
}

bool Environment::isLumvaneSHC()
{
    return productIdIs(kLumvaneManagerId);
}

bool Environment::isDeskLine()
{
    return productIdIs(kDeskLineId);
}

bool Environment::isBenchline()
{
    return productIdIs(kBenchlineId) || productIdIs(kPaxtelPluginId);
}

bool Environment::useSHC()
{
    return QCoreApplication::applicationName() != QLatin1String(kCorelPspApplication);
}

QString Environment::windowTitle()
{
    if (isLumvane())
        return QStringLiteral("Lumvane Photo");
    return QCoreApplication::applicationName();
}

QSize Environment::thumbnailSize()
{
    return isLumvane() ? QSize(112, 112) : QSize(172, 112);
}

QString Environment::presetExtension()
{
    return isLumvane() ? QStringLiteral(".lumvane") : QStringLiteral(".preset");
}

int Environment::pcversion()
{
    return 6;
}

QString Environment::cropPresetExtension()
{
    return QStringLiteral(".crop");
}

QString Environment::FavoritesName()
{
    // Translated at each call, so the text follows the translator installed at that moment and is
    // no stable key for stored data.
    return QObject::tr("Favorites");
}

QString Environment::preclonedLumvaneGroupName()
{
    return QObject::tr("My Smart Presets");
}

QString Environment::vexmoorSharedlocation(bool allUsers)
{
    // The app manager gets the product's folder name, so both programs work on the same presets
    // and looks.
    const QString folderName = (isLumvane() || isLumvaneSHC()) ? QStringLiteral("/Lumvane Photo")
                                                               : QStringLiteral("/Vexmoor Shared");
    if (allUsers) {
        const QStringList locations = QStandardPaths::standardLocations(QStandardPaths::AppDataLocation);
        // Entry 0 is the user's own writable folder; entry 1 is the next place Qt searches, a
        // system-wide one.
        QString base = locations.value(1);
        // Cuts the last path component: "/usr/share/Org/App" becomes "/usr/share/Org", to which
        // the folder name is added.
        base.truncate(qMax(0, base.lastIndexOf(QLatin1Char('/'))));
        return base + folderName;
    }
    // The parent is taken by name, so the answer does not change once the
    // folders are created.
    return QFileInfo(QDir::cleanPath(writable(QStandardPaths::AppDataLocation))).absolutePath() + folderName;
}

QString Environment::presetsLocation()
{
    if (isLumvane() || isLumvaneSHC())
        return vexmoorSharedlocation(false) + QStringLiteral("/Presets/");
    return vexmoorSharedlocation(false) + QStringLiteral("/presets-v3/");
}

QString Environment::looksLocation()
{
    // This form has no closing "/", unlike the shared one below, so code that appends a file name
    // has to cope with both.
    if (QCoreApplication::applicationName() == QLatin1String(kCorelPspApplication))
        return binDirectory() + QStringLiteral("/Looks");
    return vexmoorSharedlocation(false) + QStringLiteral("/Looks/");
}

QString Environment::rawCacheLocation()
{
    return vexmoorSharedlocation(false) + QStringLiteral("/rawengine");
}

QString Environment::pendingUploadsLocation()
{
    return vexmoorSharedlocation(false) + QStringLiteral("/PendingUploads/");
}

QString Environment::appTrackLocation()
{
    // The generic cache folder is not specific to a program, so the organisation name is added by
    // hand. The application name is left out, so programs of one organisation share this folder.
    return genericCacheLocation() + QLatin1Char('/') + QCoreApplication::organizationName()
        + QStringLiteral("/apptrack/");
}

QString Environment::dataLocation()
{
    return writable(QStandardPaths::AppDataLocation);
}

QString Environment::cacheLocation()
{
    return writable(QStandardPaths::CacheLocation);
}

QString Environment::genericCacheLocation()
{
    return writable(QStandardPaths::GenericCacheLocation);
}

QString Environment::workDirectory()
{
    // The first call fixes the folder for later ones; setting an empty text brings the temporary
    // folder back at the next call. Only that fallback is created here, while a folder given to
    // setWorkDirectory is returned unchecked.
    if (m_workDir.isEmpty()) {
        m_workDir = writable(QStandardPaths::TempLocation);
        QDir dir(m_workDir);
        if (!dir.exists())
            dir.mkpath(QStringLiteral("."));
    }
    return m_workDir;
}

void Environment::setWorkDirectory(const QString& dir)
{
    m_workDir = dir;
}

QString Environment::binDirectory()
{
    return m_binDir;
}

void Environment::setBinDirectory(const QString& dir)
{
    m_binDir = dir;
}

QString Environment::resourcesDirectory()
{
    // Tests for null rather than empty: an empty but non-null text counts as set and is returned
    // as it stands.
    if (m_resourcesDir.isNull())
        return binDirectory();
    return m_resourcesDir;
}

void Environment::setResourcesDirectory(const QString& dir)
{
    m_resourcesDir = dir;
}

QString Environment::resourcesDirectoryOf(const QString& binFolder)
{
    // cleanPath resolves the ".." in the text alone, without looking at the disk, and drops a
    // closing slash, which is why one is added afterwards. "/opt/app/bin" gives "/opt/app/share/",
    // then the resources name and "/".
    return QDir::cleanPath(binFolder + QStringLiteral("/../share/") + QStringLiteral(LUMVANE_RESOURCES_NAME))
        + QLatin1Char('/');
}

QString Environment::productHelpLocation(const QString& name)
{
    const QString path = QDir(genericCacheLocation() + QLatin1Char('/') + QCoreApplication::organizationName()
                             + QStringLiteral("/help/") + name)
                             .absolutePath();
    // The result is ignored: the path is returned even when the folder could not be made, so
    // callers must still expect a missing one.
    QDir().mkpath(path);
    return path;
}

QString Environment::productResourceLocation(const QString& name)
{
    const QString path = QDir(genericCacheLocation() + QLatin1Char('/') + QCoreApplication::organizationName()
                             + QStringLiteral("/resources/") + name)
                             .absolutePath();
    QDir().mkpath(path);
    return path;
}

// Looking up a file also creates the product's help folder, through productHelpLocation.
QPair<int, QFileInfo> Environment::findHelpFile(const QString& name)
{
    const QDir dir(productHelpLocation(name));
    // Oldest first, so that on equal numbers the older file stays.
    const QFileInfoList entries = dir.entryInfoList({ QStringLiteral("*.rcc") }, QDir::Files | QDir::NoDotAndDotDot,
                                                    QDir::Time | QDir::Reversed);
    // Starting at 0 with a strict comparison rules out "0.rcc" and negative numbers, and leaves
    // the pair (0, empty) when nothing qualifies.
    int best = 0;
    QFileInfo chosen;
    for (const QFileInfo& entry : entries) {
        bool ok = false;
        // Compared as numbers, so "12.rcc" beats "9.rcc", which a text order would reverse. A name
        // such as "guide.rcc" fails the conversion and is skipped. baseName() ends at the first
        // dot, so "12.1.rcc" counts as 12.
        const int number = entry.baseName().toInt(&ok);
        if (ok && number > best) {
            best = number;
            chosen = entry;
        }
    }
    return qMakePair(best, chosen);
}

QString Environment::channelsLocation()
{
    return dataLocation() + QStringLiteral("/channels.xml");
}

QString Environment::demoChannelsFile()
{
    return QStringLiteral(":/demo_channels.xml");
}

QString Environment::getLastPresetFilePath()
{
    // The suffix follows the product id, so the file is "lastused.lumvane" for the product and
    // "lastused.preset" otherwise.
    return dataLocation() + QStringLiteral("/lastused") + presetExtension();
}

QString Environment::signatureBundlePath()
{
    return vexmoorSharedlocation(false) + QStringLiteral("/lumvane-signature.bundle");
}

bool Environment::loadSignatureBundle()
{
    // The bundle's contents appear under ":/lumvane-bundle". The flag holds the outcome of the
    // latest call, false when the file is missing or unreadable, and hasSignatureBundle() only
    // repeats it.
    m_lumvaneResourceLoaded = QResource::registerResource(signatureBundlePath(), QStringLiteral("/lumvane-bundle"));
    return m_lumvaneResourceLoaded;
}

bool Environment::hasSignatureBundle()
{
    return m_lumvaneResourceLoaded;
}

// Needs the product id and the application names set first, because the paths depend on them.
// mkpath also makes missing parents and accepts folders that exist, so running this at every start
// does no harm.
void Environment::ensurePathsExist()
{
    // App data first: the shared folder is found by stepping up from it.
    QDir dir;
    dir.mkpath(cacheLocation());
    dir.mkpath(dataLocation());
    dir.mkpath(genericCacheLocation());
    dir.mkpath(appTrackLocation());
    dir.mkpath(presetsLocation());
    dir.mkpath(looksLocation());
    dir.mkpath(rawCacheLocation());
    // Only the other products get this folder at start-up; for these two, pendingUploadsLocation()
    // still returns a path, but nothing here creates it.
    if (!isLumvane() && !isLumvaneSHC())
        dir.mkpath(pendingUploadsLocation());
}
