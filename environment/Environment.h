#pragma once
// What the whole process shares: product identity, folders, settings and
// language, logging, string overrides and the registry of shared objects
// and switches. Static members only; no instance is ever made.
//
// Start-up code sets the identity, the bin and resources folders and the
// slots once on the GUI thread before any worker thread exists; afterwards
// the getters may be called from any thread. Registered objects are not
// owned and must outlive every use through Environment.

#include <QByteArray>
#include <QColorSpace>
#include <QFileInfo>
#include <QHash>
#include <QList>
#include <QLocale>
#include <QLoggingCategory>
#include <QMap>
#include <QPair>
#include <QReadWriteLock>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QtGlobal>

#include "VXMTOPHEADParams.h"

class QTranslator;
class ClipartDetectionObserver;
class SDEngineHolderBase;
class IVXMAIEngine;
class IVXMProcessingDelegate;

class Environment {
public:
    Environment() = delete;

    // ---- Identity -------------------------------------------------------

    // Sets the Qt application's organisation name, application name and
    // version, in that order.
    static void initApp(const QString& organisation, const QString& application, const QString& version);
    // Keeps a private copy of the id (UTF-8, NUL-terminated, not null).
    static void setProductId(const char* id);
    // The stored id, or null when none was set.
    static const char* productId();
    // The id as text, or "unsupported" when none was set.
    static QString getVXMProductID();

    // Exact, case-sensitive tests of the product id.
    static bool isLumvane(); // "Lumvane Photo"
    static bool isLumvaneSHC(); // "Lumvane Manager"
    static bool isDeskLine(); // "Vexmoor Deskline v3"
    static bool isBenchline(); // "Vexmoor Benchline v3" or "VexmoorPaxtelPlugin"
    // False only for the application name "Vexmoor LX for Corel PSP".
    static bool useSHC();

    static QString windowTitle();
    static QSize thumbnailSize();
    static QString presetExtension();
    // Parameter and preset format version.
    static int pcversion();
    static QString cropPresetExtension();
    static QString FavoritesName();
    static QString preclonedLumvaneGroupName();

    // ---- Folders and fixed files ----------------------------------------
    // Every path is returned whether or not it exists.

    // The folder shared by the brand's programs: the app-data folder's
    // parent plus "/Lumvane Photo" (product and app manager) or
    // "/Vexmoor Shared".
    static QString vexmoorSharedlocation(bool allUsers = false);
    static QString presetsLocation(); // ends with "/"
    static QString looksLocation();
    static QString rawCacheLocation();
    static QString pendingUploadsLocation(); // ends with "/"
    static QString appTrackLocation(); // ends with "/"
    static QString dataLocation();
    static QString cacheLocation();
    static QString genericCacheLocation();
    // The temporary folder unless one was set; created on first use.
    static QString workDirectory();
    static void setWorkDirectory(const QString& dir);
    static QString binDirectory();
    static void setBinDirectory(const QString& dir);
    // The bin folder until a resources folder is set.
    static QString resourcesDirectory();
    static void setResourcesDirectory(const QString& dir);
    // The resources folder that belongs to a bin folder, with a closing
    // "/": <bin>/../share/<program>, the same for the program, the plug-in
    // library and the build tree.
    static QString resourcesDirectoryOf(const QString& binFolder);
    // Created when missing.
    static QString productHelpLocation(const QString& name);
    static QString productResourceLocation(const QString& name);
    // The "<number>.rcc" file with the highest positive number among the
    // help files of a product; (0, empty) when none qualifies.
    static QPair<int, QFileInfo> findHelpFile(const QString& name);
    static QString channelsLocation();
    static QString demoChannelsFile();
    static QString getLastPresetFilePath();
    static QString signatureBundlePath();
    static bool loadSignatureBundle();
    static bool hasSignatureBundle();
    // Creates the start-up folders; results are ignored.
    static void ensurePathsExist();

    // ---- Settings, locale, translations, string overrides ----------------

    // The UI locale: "SelectedLocale" of the brand's language store, else
    // the system locale.
    static QLocale locale();
    // Stores the locale; translations change when next installed.
    static void setLocale(const QLocale& locale);
    // One of "en", "de", "fr", "es", "zh", "ru", "ko", "ja", "nl", "pt";
    // any other code changes nothing.
    static void setLocale(const QString& code);
    // The language part of locale() ("pt" for pt-BR).
    static QString languageIsoCode();
    // A new translator owned by the caller, or null when nothing loads.
    static QTranslator* loadTranslation(const QLocale& locale);
    static QTranslator* loadTranslation(const QLocale& locale, const QString& file, const QString& directory);
    static QTranslator* loadQtTranslation(const QLocale& locale);
    static void saveLastSaveFolder(const QString& folder);
    static QString getLastSaveFolder();
    // True at most once per interval for a key; the first call is true.
    // The time of a true answer is stored under the key.
    static bool doOnceaNumerOfMinutes(const QString& key, int minutes);
    // Adds the "key"="value"; lines of a UTF-8 file to the overrides.
    // Must run before other threads call configString.
    static void setConfigFile(const QString& path);
    // The override for the key, else the key itself.
    static QString configString(const QString& key);
    // The file's text up to its first NUL byte, or empty text (with a
    // warning in the "core.lib" category) when it cannot be read.
    static QString readFile(const QString& path);
    // The style sheet of the dialogs: ":/Style/lumvane-dialog-styles.css"
    // in the product build, else ":/Style/dialog-styles.css"; empty text,
    // without a warning, when the build ships none.
    static QString dialogStyleSheet();

    // ---- Logging --------------------------------------------------------

    static QString logFileName();
    // Must be called before initLogging.
    static void setLogFileName(const QString& name);
    static QString logFilePath();
    // Deletes a log larger than 1,000,000 bytes, installs the file handler
    // and writes the start-up lines.
    static void initLogging();
    // Appends one line to the log; a fatal message aborts after writing.
    static void redirectMessageOutput(QtMsgType type, const QMessageLogContext& context, const QString& message);
    static const QLoggingCategory& CoreLibrary();

    // ---- AI engines and the scene-detection holder ----------------------

    // The holder's engines while a holder is registered, else the ones set
    // directly.
    static IVXMAIEngine* aiEngine();
    static IVXMAIEngine* aiEngineSkintone();
    static void setAiEngine(IVXMAIEngine* engine);
    static void setAiEngineSkintone(IVXMAIEngine* engine);
    static IVXMAIEngine* aiEngineDynamic();
    static void setAiEngineDynamic(IVXMAIEngine* engine);
    static IVXMAIEngine* aiEngineAicolor();
    static void setAiEngineAicolor(IVXMAIEngine* engine);
    static IVXMAIEngine* aiEngineFDfront();
    static void setAiEngineFDfront(IVXMAIEngine* engine);
    static IVXMAIEngine* aiEngineFDback();
    static void setAiEngineFDback(IVXMAIEngine* engine);
    static IVXMAIEngine* aiEngineFacemesh();
    static void setAiEngineFacemesh(IVXMAIEngine* engine);
    // Registers the holder for the rest of the process (not owned).
    static void setSDEngineHolder(SDEngineHolderBase* holder);
    static SDEngineHolderBase* sdEngineHolder();
    // Without a holder every uid counts as available.
    static bool hasModelForSDuid(int uid);
    // True when the holder reports the requested uid as now current;
    // false without a holder. Call with m_sdEngineReloadLock held for
    // writing.
    static bool loadSDEngine(int uid);
    static QString loadedSDPath();
    static void setLoadedSDPath(const QString& path);
    // AI model files (or the engine library) that could not be loaded,
    // kept until the window tells the person and takes them.
    static void reportModelFailure(const QString& path);
    static QStringList takeModelFailures();

    // ---- Delegate, RAW library, switches --------------------------------

    static IVXMProcessingDelegate* processingDelegate();
    static void setProcessingDelegate(IVXMProcessingDelegate* delegate);
    static void* rawLibHandle();
    static void setRawLibHandle(void* handle);

    static bool isClipartDetectionEnabled();
    // Calls every observer in registration order when the value changes.
    static void setClipartDetectionEnabled(bool enabled);
    static void addClipartDetectionObserver(ClipartDetectionObserver* observer);
    // Removes every entry of the observer.
    static void removeClipartDetectionObserver(ClipartDetectionObserver* observer);

    static bool imagesNeedCategoryPresetOnLoad();
    static void setImagesNeedCategoryPresetOnLoad(bool need);
    static bool needSkintoneDetection();
    static void setNeedSkintoneDetection(bool need);
    static bool isPhotoshopPlugin();
    static void setIsPhotoshopPlugin(bool plugin);
    static bool showBuyMore();
    static void setShowBuyMore(bool show);

    // Builds the display colour space from an ICC profile of `length`
    // bytes; length 0 changes nothing, an invalid profile gives sRGB.
    static void setDisplayColorSpace(const char* profile, int length);
    static QColorSpace displayColorSpace();

    static VXMTOPHEADParams getVXMTOPHEADParams();
    static void setVXMTOPHEADParams(const VXMTOPHEADParams& params);

    // ---- File types -----------------------------------------------------

    static void setSupportedFileTypes(const QStringList& types);
    static QStringList supportedFileTypes();
    // "JPEG"/"JPG" give "jpg", "jpeg"; "TIF"/"TIFF" give "tif", "tiff";
    // other types are taken as they stand.
    static QStringList supportedExtensions();
    // Case-insensitive; true for any extension while no types are set.
    static bool isSupportedExtension(const QString& ext);
    static QStringList supportedRawExtensions();
    static bool isSupportedRawExtension(const QString& ext);

    // Whether an OpenGL 4.3 context and offscreen surface can be made.
    // GUI thread only.
    static bool isOpenGLAvailable();

    // ---- Outside applications and web pages -----------------------------

    struct ServerAddress {
        QString host;
        int port;
    };

    // The external editor named by the setting "PhotoshopPath" when it is
    // an executable file, else empty text.
    static QString getPhotoshopPath();
    // The app manager named by the setting "AppManagerPath", else empty.
    static QString getSHCPath();
    // Install path of another of the makers' applications; none is known
    // on this platform, so always empty text.
    static QString getProductInstallPath(const QString& productName);
    static QString getRegValue(const QString& path, const QString& key, bool machineWide);
    // Default addresses pass through configString, so an override file
    // may replace them.
    static QUrl learnMoreUrl();
    static QUrl supportUrl();
    static QUrl userManualUrl();
    static QUrl communityUrl();
    static QUrl termsUrl();
    // The help page of a tool-panel group on the engine maker's site:
    // "/assets/redirect/v4-help-" + group word + "group.html" ("tone"
    // gives ".../v4-help-tonegroup.html"), in every edition.
    static QUrl panelHelpUrl(const QString& groupWord);
    // A page of the product maker's site: its address + path ("/redirect/
    // buy_presets.html").
    static QUrl productPageUrl(const QString& path);
    static ServerAddress server();
    static ServerAddress lumvaneServer();
    static ServerAddress qelvoServer();
    static QString platform();
    // DORNAK_APP_MANAGER_SCHEME, or "https" when unset.
    static QString scheme();
    static QUrl productCatalogUrl();
    static QUrl messageCatalogUrl();
    static QUrl appTrackUrl();
    static QUrl appCastUrl();

    // ---- Used directly by other areas -----------------------------------

    // Width / height of each image's thumbnail, keyed by the image path
    // with native separators. No lock of its own.
    static QHash<QString, double> aspectsCache;
    static bool m_hideSubcategoryPresets;
    // Held for writing while the scene-detection engine is replaced and
    // for reading around a detection. Not recursive.
    static QReadWriteLock m_sdEngineReloadLock;

private:
    static QByteArray m_productId;
    static QString m_workDir;
    static QString m_binDir;
    static QString m_resourcesDir;
    static bool m_lumvaneResourceLoaded;

    static QMap<QString, QString> m_configMap;
    static QString m_logFileName;

    static IVXMAIEngine* m_aiEngine;
    static IVXMAIEngine* m_aiEngineSkintone;
    static IVXMAIEngine* m_aiEngineDynamic;
    static IVXMAIEngine* m_aiEngineAicolor;
    static IVXMAIEngine* m_aiEngineFDfront;
    static IVXMAIEngine* m_aiEngineFDback;
    static IVXMAIEngine* m_aiEngineFacemesh;
    static SDEngineHolderBase* m_SDEngineHolder;
    static QString m_sdModelPath;
    static IVXMProcessingDelegate* m_processingDelegate;
    static void* m_rawLibHandle;
    static bool m_doClipartDetection;
    static QList<ClipartDetectionObserver*> m_clipartDetectionObservers;
    static bool m_imagesNeedCategoryPresetOnLoad;
    static bool m_needSkintoneDetection;
    static bool m_isPhotoshopPlugin;
    static bool m_showBuyMore;
    static QColorSpace m_dislpayColorSpace;
    static VXMTOPHEADParams m_vxmtopheadParams;
    static QStringList m_supportedFileTypes;
};
