// Settings, UI language, translations, string overrides and whole-file
// reading.

#include "Environment.h"
#include "LanguageStore.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDebug>
#include <QFile>
#include <QHash>
#include <QMutex>
#include <QLibraryInfo>
#include <QSettings>
#include <QTextStream>
#include <QTranslator>

#include <memory>

#include <sys/stat.h>

// Outside any namespace, as Q_INIT_RESOURCE requires.
static void initTranslationResources()
{
    // Registers resources that sit in a static library, which the linker could otherwise drop;
    // without it the lookup under :/translations may find nothing.
    Q_INIT_RESOURCE(translations);
}

// Text overrides: setConfigFile adds to them, configString looks them up.
QMap<QString, QString> Environment::m_configMap { { QString(), QString() } };

namespace {

// initLogging spells the same key out as a literal, so the two must change together.
const char kSelectedLocaleKey[] = "SelectedLocale";
const char kLastSaveFolderKey[] = "sLastSaveFolder";

// The text between the first and the second double quote; false when the
// part holds fewer than two.
bool quotedText(const QString& part, QString* text)
{
    // Text outside the first pair of quotes is ignored: from a part such as "one" "two" the result
    // is one. On failure the caller's string is left untouched.
    const int open = part.indexOf(QLatin1Char('"'));
    if (open < 0)
        return false;
    const int close = part.indexOf(QLatin1Char('"'), open + 1);
    if (close < 0)
        return false;
    *text = part.mid(open + 1, close - open - 1);
    return true;
}

} // namespace

// Opens a new QSettings for each call. Its destructor writes pending changes, so a value set on
// the temporary is on disk when the caller's statement ends.
std::unique_ptr<QSettings> EnvironmentDetail::languageStore()
{
    if (Environment::isLumvane() || Environment::isLumvaneSHC())
        return std::make_unique<QSettings>(QStringLiteral("Orbeline"), QStringLiteral("Lumvane Photo"));
    return std::make_unique<QSettings>(QStringLiteral("Dornak"), QStringLiteral("Dornak Suitehub"));
}

namespace {

// What identifies one version of a settings file: a write through QSettings
// replaces the file, so its inode changes with every store.
struct FileVersion {
    bool exists = false;
    dev_t device = 0;
    ino_t inode = 0;
    qint64 size = 0;
    qint64 seconds = 0;
    long nanoseconds = 0;

    static FileVersion of(const QString& path)
    {
        FileVersion v;
        struct stat st;
        // A failed stat leaves the default value with exists false. Two such results compare
        // equal, so the system locale stays cached until a settings file appears.
        if (::stat(QFile::encodeName(path).constData(), &st) != 0)
            return v;
        v.exists = true;
        v.device = st.st_dev;
        v.inode = st.st_ino;
        v.size = st.st_size;
        v.seconds = st.st_mtim.tv_sec;
        v.nanoseconds = st.st_mtim.tv_nsec;
        return v;
    }
    bool operator==(const FileVersion& o) const
    {
        return exists == o.exists && device == o.device && inode == o.inode && size == o.size && seconds == o.seconds
            && nanoseconds == o.nanoseconds;
    }
};

// The chosen language is read for every catalogue name: read the brand's
// store again only when its file has changed since.
struct LocaleCache {
    // Guards the other fields, which locale() reads and updates as one unit.
    QMutex mutex;
    // Remembering the path saves building a QSettings just to ask for its file name.
    QHash<QString, QString> paths; // the store's file per brand
    QString brand;
    FileVersion version;
    QLocale locale;
    bool valid = false;
};

LocaleCache& localeCache()
{
    static LocaleCache cache;
    return cache;
}

} // namespace

QLocale Environment::locale()
{
    // This test must agree with the one in languageStore, or a brand would be paired with the
    // other brand's file.
    const QString brand = (isLumvane() || isLumvaneSHC()) ? QStringLiteral("lumvane") : QStringLiteral("engine");
    LocaleCache& cache = localeCache();
    // Held through the read of the store as well, so that callers arriving together do not each
    // read it.
    QMutexLocker lock(&cache.mutex);
    auto path = cache.paths.constFind(brand);
    if (path == cache.paths.constEnd())
        path = cache.paths.insert(brand, EnvironmentDetail::languageStore()->fileName());
    // Taken before the store is read and compared again afterwards. If it were taken after the
    // read, a write in between would pair the old language with the new file version, and the
    // cache would keep the wrong answer.
    const FileVersion version = FileVersion::of(*path);
    if (cache.valid && cache.brand == brand && cache.version == version)
        return cache.locale;
    const QVariant stored = EnvironmentDetail::languageStore()->value(QLatin1String(kSelectedLocaleKey));
    cache.locale = stored.isValid() ? QLocale(stored.toString()) : QLocale::system();
    cache.brand = brand;
    // A file that changed while it was read is read again next time.
    cache.valid = FileVersion::of(*path) == version;
    cache.version = version;
    return cache.locale;
}

void Environment::setLocale(const QLocale& locale)
{
    qDebug() << "setting language to" << locale.bcp47Name();
    // The cache needs no reset here: the temporary store writes its file at the end of this
    // statement, and the next locale() call sees another file version.
    EnvironmentDetail::languageStore()->setValue(QLatin1String(kSelectedLocaleKey), locale.bcp47Name());
}

void Environment::setLocale(const QString& code)
{
    qDebug() << "setting language for" << code;
    static const struct {
        const char* code;
        QLocale::Language language;
    } kLanguages[] = {
        { "en", QLocale::English }, { "de", QLocale::German },  { "fr", QLocale::French },
        { "es", QLocale::Spanish }, { "zh", QLocale::Chinese }, { "ru", QLocale::Russian },
        { "ko", QLocale::Korean },  { "ja", QLocale::Japanese }, { "nl", QLocale::Dutch },
        { "pt", QLocale::Portuguese },
    };
    // The match is exact and case-sensitive: "de" stores German, while "DE" or "de-AT" matches
    // nothing and leaves the stored language as it was.
    for (const auto& entry : kLanguages) {
        if (code == QLatin1String(entry.code)) {
            setLocale(QLocale(entry.language, QLocale::AnyCountry));
            return;
        }
    }
    qDebug() << "no localization for" << code;
}

QString Environment::languageIsoCode()
{
    // Keeps the part before the first hyphen: "pt-BR" gives "pt". A split with empty parts kept
    // has at least one element, so first() is valid.
    return locale().bcp47Name().split(QLatin1Char('-'), Qt::KeepEmptyParts).first();
}

QTranslator* Environment::loadTranslation(const QLocale& locale)
{
    // The static initialiser runs the registration once, on the first call, even when several
    // threads arrive together.
    static const bool resourcesReady = (initTranslationResources(), true);
    Q_UNUSED(resourcesReady);
    return loadTranslation(locale, QStringLiteral("language"), QStringLiteral(":/translations"));
}

QTranslator* Environment::loadTranslation(const QLocale& locale, const QString& file, const QString& directory)
{
    auto translator = std::make_unique<QTranslator>();
    // QTranslator tries the locale's names from the more specific to the more general, joining
    // file name and language with the underscore.
    if (!translator->load(locale, file, QStringLiteral("_"), directory, QStringLiteral(".qm")))
        return nullptr;
    // The translator has no parent, so the caller owns it and has to install it. A null result
    // means that no catalogue was loaded.
    return translator.release();
}

QTranslator* Environment::loadQtTranslation(const QLocale& locale)
{
    // A bundled copy beside the executable comes first; Qt's own installed
    // translations serve otherwise.
    if (QTranslator* bundled
        = loadTranslation(locale, QStringLiteral("translations/qt"), QCoreApplication::applicationDirPath()))
        return bundled;
    return loadTranslation(locale, QStringLiteral("qt"), QLibraryInfo::location(QLibraryInfo::TranslationsPath));
}

void Environment::saveLastSaveFolder(const QString& folder)
{
    // Uses the application's default store, not languageStore, so the organisation and application
    // names must be set on QCoreApplication beforehand.
    QSettings().setValue(QLatin1String(kLastSaveFolderKey), folder);
}

QString Environment::getLastSaveFolder()
{
    return QSettings().value(QLatin1String(kLastSaveFolderKey), QString()).toString();
}

bool Environment::doOnceaNumerOfMinutes(const QString& key, int minutes)
{
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    QSettings settings;
    // The time is stored as text. A missing or unreadable entry converts to 0, which makes the
    // first call for a key due at once.
    const qint64 last = settings.value(key, QString()).toString().toLongLong();
    // 64-bit, so that long intervals cannot wrap into negative ones.
    const qint64 interval = qint64(minutes) * 60000;
    // With minutes at 5 the interval is 300000 ms: a call 300000 ms after the last one returns
    // false, one at 300001 returns true and restarts the interval. A false result leaves the
    // stored time alone.
    if (now - last > interval) {
        settings.setValue(key, QString::number(now));
        return true;
    }
    return false;
}

void Environment::setConfigFile(const QString& path)
{
    // Adds to the overrides already present; a file that can't be opened changes nothing.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return;
    QTextStream in(&file);
    in.setCodec("UTF-8");
    while (!in.atEnd()) {
        QString line = in.readLine();
        // An accepted line has the form "key" = "value"; with the quote as its very first
        // character and the semicolon as its very last. Other lines are passed over.
        if (!line.startsWith(QLatin1Char('"')) || !line.endsWith(QLatin1Char(';')))
            continue;
        line.truncate(line.lastIndexOf(QLatin1Char(';')));
        const QStringList parts = line.split(QLatin1Char('='), Qt::KeepEmptyParts);
        // A further equals sign anywhere in the line, even inside the quotes, makes more than two
        // parts, and the line is skipped.
        if (parts.size() != 2)
            continue;
        QString key;
        QString value;
        // A value without its two quotes is malformed and skipped.
        if (!quotedText(parts.at(0), &key) || !quotedText(parts.at(1), &value))
            continue;
        // A repeated key replaces the earlier value, so the last line read wins.
        m_configMap.insert(key, value);
    }
}

QString Environment::configString(const QString& key)
{
    // An unknown key comes back unchanged, which lets callers pass the default text itself as the
    // key.
    const auto it = m_configMap.constFind(key);
    return it != m_configMap.constEnd() ? it.value() : key;
}

QString Environment::readFile(const QString& path)
{
    QFile file(path);
    if (!file.exists()) {
        qCWarning(Environment::CoreLibrary) << "Can't find file:" << QFileInfo(path).absoluteFilePath();
        return QString();
    }
    if (!file.open(QIODevice::ReadOnly)) {
        qCWarning(Environment::CoreLibrary) << "Can't open file:" << QFileInfo(path).absoluteFilePath();
        return QString();
    }
    QByteArray bytes = file.readAll();
    file.close();
    // The text ends at the first NUL byte: the bytes of "ab", a NUL and "cd" yield "ab".
    const int nul = bytes.indexOf('\0');
    if (nul >= 0)
        bytes.truncate(nul);
    return QString::fromUtf8(bytes);
}

QString Environment::dialogStyleSheet()
{
    const QString path = isLumvane() ? QStringLiteral(":/Style/lumvane-dialog-styles.css")
                                     : QStringLiteral(":/Style/dialog-styles.css");
    // Testing first avoids the warning readFile would log for a missing style sheet.
    return QFile::exists(path) ? readFile(path) : QString();
}
