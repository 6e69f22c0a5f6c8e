/*
 * Scans the look folders for .cube files into two maps from identifier to path, then loads tables
 * on request and keeps them. A lookup goes from the cache to the map to the disk, and a table it
 * loads enters the cache under the identifier asked for. The maps and the cache share one
 * non-recursive mutex: the public methods that touch them take it, and the Locked methods expect
 * it held. GetListOfLuts fills the user map when needed, but no lookup fills a map, so
 * fillMapLutPaths(true) has to run before a built-in look can be found on disk.
 */
#include "LookCatalogue.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <QStringList>

#include "BuiltinLooks.h"
#include "Lut3D.h"
#include "MD5.h"
#include "ParametersPCStack.h"

namespace {

// Counted in UTF-8 bytes, not characters: a relative path of 511 bytes is catalogued, one of 512
// is skipped with a warning.
constexpr int kMaxRelativePathBytes = 511;

QString joined(const QString& root, const QString& sub) { return sub.isEmpty() ? root : root + QLatin1Char('/') + sub; }

// Accepts lowercase digits only, so the manifest reader lowers the text first. Thirty-two zeros
// fit the pattern but are refused.
bool isIdentifier(const QString& text)
{
    static const QRegularExpression hex(QStringLiteral("^[0-9a-f]{32}$"));
    return hex.match(text).hasMatch() && text != QString(32, QLatin1Char('0'));
}

} // namespace

// cleanPath drops trailing and doubled separators. fillLocked relies on this when it cuts the root
// and one slash off a file path to get the relative path it hashes.
LookCatalogue::LookCatalogue(const QString& binFolder, const QString& lookFolder)
    : m_builtInRoot(QDir::cleanPath(joined(binFolder, QStringLiteral("lut"))))
    , m_userRoot(QDir::cleanPath(lookFolder))
{
}

LookCatalogue::~LookCatalogue() { DestroyLuts(); }

bool LookCatalogue::fillMapLutPaths(bool builtIn)
{
    std::lock_guard<std::mutex> guard(m_lock);
    return fillLocked(builtIn);
}

// Starts from an empty map, so files gone from disk drop out of the catalogue, while tables
// already loaded stay in the cache. The caller holds m_lock.
bool LookCatalogue::fillLocked(bool builtIn)
{
    QMap<QString, QString>& map = builtIn ? m_mapLutPathsBuiltIn : m_mapLutPaths;
    map.clear();
    const QString root = builtIn ? m_builtInRoot : m_userRoot;
    // The empty entry makes the folders directly under the built-in root the groups, foliage among
    // them; the second entry adds the groups inside foliage. Both foliage/a.cube and
    // foliage/group/a.cube are therefore catalogued.
    const QStringList subFolders = builtIn ? QStringList { QString(), QStringLiteral("foliage") }
                                           : QStringList { getLutRootFolder(true), getLutRootFolder(false) };
    const QString rootPrefix = root + QLatin1Char('/');
    for (const QString& sub : subFolders) {
        const QDir folder(joined(root, sub));
        for (const QFileInfo& group : folder.entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) {
            const QDir groupDir(group.filePath());
            for (const QFileInfo& file : groupDir.entryInfoList(QDir::Files, QDir::Name)) {
                if (file.suffix().toLower() != QLatin1String("cube"))
                    continue;
                QString relative = groupDir.filePath(file.fileName());
                relative.remove(rootPrefix);
                const QByteArray utf8 = relative.toUtf8();
                if (utf8.size() > kMaxRelativePathBytes) {
                    qWarning("Look %s: path too long, not catalogued", utf8.constData());
                    continue;
                }
                // The hash covers the relative path, not the contents: moving the whole root or
                // editing a table keeps its identifier, while renaming the file or its group gives
                // a new one.
                map.insert(QString::fromStdString(md5(utf8.toStdString())), relative);
            }
        }
    }
    const bool found = !map.isEmpty();
    if (builtIn && found)
        readManifestLocked();
    return found;
}

// Adds the manifest's fixed identifiers for catalogued built-in files.
void LookCatalogue::readManifestLocked()
{
    QFile file(joined(m_builtInRoot, QString::fromLatin1(kBuiltinLookManifest)));
    if (!file.exists())
        return;
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        qWarning("Cannot read the look manifest %s", qUtf8Printable(file.fileName()));
        return;
    }
    // Collected once before the loop. The insertions below only add identifiers for paths already
    // in this set, so it stays complete.
    QSet<QString> catalogued;
    for (auto it = m_mapLutPathsBuiltIn.cbegin(); it != m_mapLutPathsBuiltIn.cend(); ++it)
        catalogued.insert(it.value());
    static const QRegularExpression space(QStringLiteral("\\s+"));
    int number = 0;
    while (!file.atEnd()) {
        ++number;
        QString line = QString::fromUtf8(file.readLine());
        // Everything from # on is dropped, and white space separates the fields, so a path that
        // contains either cannot be named in the manifest.
        const int hash = line.indexOf(QLatin1Char('#'));
        if (hash >= 0)
            line.truncate(hash);
        const QStringList fields = line.split(space, Qt::SkipEmptyParts);
        if (fields.isEmpty())
            continue;
        const QString id = fields.value(0).toLower();
        if (fields.size() != 2 || !isIdentifier(id)) {
            qWarning("Look manifest line %d: expected an identifier and a path", number);
            continue;
        }
        if (!catalogued.contains(fields[1])) {
            qWarning("Look manifest line %d: %s is not a catalogued look", number, qUtf8Printable(fields[1]));
            continue;
        }
        // Adds another key for the path instead of renaming the file's entry. insert replaces an
        // existing key, so when two lines give the same identifier the later one wins.
        m_mapLutPathsBuiltIn.insert(id, fields[1]);
    }
}

std::vector<std::string> LookCatalogue::GetListOfLuts()
{
    std::lock_guard<std::mutex> guard(m_lock);
    // An empty catalogue is scanned again on each call; once it has an entry, new files show up
    // only after fillMapLutPaths(false).
    if (m_mapLutPaths.isEmpty())
        fillLocked(false);
    std::vector<std::string> ids;
    ids.reserve(size_t(m_mapLutPaths.size()));
    for (auto it = m_mapLutPaths.cbegin(); it != m_mapLutPaths.cend(); ++it)
        ids.push_back(it.key().toStdString());
    return ids;
}

QString LookCatalogue::getLutRootFolder(bool input) { return input ? QStringLiteral("Input") : QStringLiteral("Output"); }

QString LookCatalogue::getLutFolder(bool input) const { return joined(m_userRoot, getLutRootFolder(input)); }

std::string LookCatalogue::stringFromGuid(const VXM_GUID& guid) { return ParametersPC::stringFromGuid(guid); }

LutContext* LookCatalogue::getLutWithGuid(const VXM_GUID* guid, bool builtIn)
{
    if (!guid)
        return nullptr;
    return getLut(stringFromGuid(*guid), builtIn);
}

LutContext* LookCatalogue::getLut(const std::string& identifier, bool builtIn)
{
    std::lock_guard<std::mutex> guard(m_lock);
    return getLutLocked(identifier, builtIn);
}

// The cache is searched by identifier alone, so a hit ignores builtIn and needs no map entry; that
// is how tables from cacheLut are found. The caller holds m_lock, also while the file is read, so
// other threads wait for the load.
LutContext* LookCatalogue::getLutLocked(const std::string& identifier, bool builtIn)
{
    for (const auto& entry : m_luts)
        if (entry.first == identifier)
            return entry.second;

    const QMap<QString, QString>& map = builtIn ? m_mapLutPathsBuiltIn : m_mapLutPaths;
    const auto it = map.constFind(QString::fromStdString(identifier));
    if (it == map.cend())
        return nullptr;
    const QString path = joined(builtIn ? m_builtInRoot : m_userRoot, it.value());
    const QFileInfo info(path);
    // The map may be older than the folder, so the file is checked again before a context is made.
    if (!info.isFile())
        return nullptr;
    LutContext* ctx = createLutContext(nullptr);
    if (!ctx)
        return nullptr;
    const QByteArray utf8 = path.toUtf8();
    const QByteArray ext = info.suffix().toLower().toUtf8();
    // A context that fails to load is deleted here and not remembered, so the next request tries
    // the disk again.
    if (!setLutContextPath(ctx, utf8.constData()) || lut3d_init(ctx, ext.constData()) != kLutOk) {
        deleteLutContext(ctx);
        return nullptr;
    }
    m_luts.emplace_back(identifier, ctx);
    return ctx;
}

// The context must not be in the cache already, because DestroyLuts deletes each entry once. If
// the identifier is taken, lookups keep returning the earlier entry.
void LookCatalogue::cacheLut(LutContext* context, const std::string& identifier)
{
    if (!context)
        return;
    std::lock_guard<std::mutex> guard(m_lock);
    m_luts.emplace_back(identifier, context);
}

// The path maps are kept, so a later lookup loads its table from disk again.
void LookCatalogue::DestroyLuts()
{
    std::lock_guard<std::mutex> guard(m_lock);
    for (auto& entry : m_luts)
        deleteLutContext(entry.second);
    m_luts.clear();
}

// Holds the lock for the whole stack, so no other thread can free a table between two slots.
// Lookups go through getLutLocked because getLut would lock the same mutex a second time.
void LookCatalogue::fillLutContextsInParams(ParametersPCStack* stack, SkinToneLookFn skinTone)
{
    if (!stack)
        return;
    std::lock_guard<std::mutex> guard(m_lock);
    const auto builtIn = [this](bool on, const std::string& id) { return on ? getLutLocked(id, true) : nullptr; };
    // Picks one look by the sign of the value: 30 takes plus, -30 takes minus, and 0 leaves the
    // slot null.
    const auto pair = [&](bool on, int value, const std::string& plus, const std::string& minus) -> LutContext* {
        if (!on || value == 0)
            return nullptr;
        return getLutLocked(value > 0 ? plus : minus, true);
    };
    // A count of 3 with 10 entries fills 3 layers, a count of 12 fills 10, and a negative count
    // fills none.
    const size_t layers = std::min(stack->params.size(), size_t(std::max(stack->count, 0)));
    for (size_t i = 0; i < layers; ++i) {
        ParametersPC& p = stack->params[i];
        p.lutIn = getLutLocked(stringFromGuid(p.inLUT), false);
        p.lutOut = getLutLocked(stringFromGuid(p.outLUT), false);
        p.lutSky = builtIn(p.bBuiltinInLutSky, stringFromGuid(p.guidBuiltinInlutSky));
        p.lutFoliageGreen = builtIn(p.bBuiltinInLutFoliage, stringFromGuid(p.guidBuiltinInlutFoliageGreen));
        p.lutFoliageBrown = builtIn(p.bBuiltinInLutFoliage, stringFromGuid(p.guidBuiltinInlutFoliageBrown));
        p.lutVibrancy = builtIn(p.bBuiltinOutLutVibrancy, ParametersPC::GetVibrancyLutGuid());
        p.lutNeutralDensity = builtIn(p.bNeutralDensity, ParametersPC::GetNeutralDensityLutGuid());
        p.lutDarkSkin = builtIn(p.bDarkSkin, ParametersPC::GetSkinToneLutGuid());
        p.lutSkintone = nullptr;
        // The helper has to be given both strength pointers, but the two values are not used here;
        // only the identifier decides the slot.
        if (p.iSkintoneStrengthLut >= 1 && skinTone) {
            int lutStrength = 0, exposureStrength = 0;
            const char* id = skinTone(p.iSkintoneType, &lutStrength, &exposureStrength);
            if (id && *id)
                p.lutSkintone = getLutLocked(id, true);
        }
        p.lutSplitWarm = pair(p.bSplitColor, p.iSplitColorWarm, ParametersPC::GetSplitColorWarmPlusGuid(),
            ParametersPC::GetSplitColorWarmMinusGuid());
        p.lutSplitCold = pair(p.bSplitColor, p.iSplitColorCold, ParametersPC::GetSplitColorColdPlusGuid(),
            ParametersPC::GetSplitColorColdMinusGuid());
        // Unlike the split colours, one switch loads both the minus and the plus look, whatever
        // the sign of the setting.
        p.lutFinishSaturationMinus = builtIn(p.bFinishSaturation, ParametersPC::GetFinishingSaturationMinusLutGuid());
        p.lutFinishSaturationPlus = builtIn(p.bFinishSaturation, ParametersPC::GetFinishingSaturationPlusLutGuid());
        p.lutFinishTempMinus = builtIn(p.bFinishTemp, ParametersPC::GetFinishingTempMinusLutGuid());
        p.lutFinishTempPlus = builtIn(p.bFinishTemp, ParametersPC::GetFinishingTempPlusLutGuid());
        p.lutFinishTintMinus = builtIn(p.bFinishTint, ParametersPC::GetFinishingTintMinusLutGuid());
        p.lutFinishTintPlus = builtIn(p.bFinishTint, ParametersPC::GetFinishingTintPlusLutGuid());
        p.lutFinishVibranceMinus = builtIn(p.bFinishVibrancy, ParametersPC::GetFinishingVibranceMinusLutGuid());
        p.lutFinishVibrancePlus = builtIn(p.bFinishVibrancy, ParametersPC::GetFinishingVibrancePlusLutGuid());
    }
}
