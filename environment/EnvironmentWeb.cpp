// Outside applications, web pages and app-manager server addresses.
//
// The web-site and server hosts are deployment settings, supplied at build
// time (see this folder's CMakeLists.txt).

#include "Environment.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QSettings>
#include <QUrlQuery>
#include <QtGlobal>

namespace {

// Both paths are only read here, from the application's default settings store.
const char kPhotoshopPathKey[] = "PhotoshopPath";
const char kAppManagerPathKey[] = "AppManagerPath";
const int kServerPort = 443;
// Used by appCastUrl alone; the other server addresses take kServerPort.
const int kAppCastPort = 20080;

QString productWebBase()
{
    // The macro must expand to a string literal, as QStringLiteral requires, and hold the host
    // without a scheme.
    return QStringLiteral("https://") + QStringLiteral(LUMVANE_PRODUCT_WEB_HOST);
}

QString engineWebBase()
{
    return QStringLiteral("https://") + QStringLiteral(LUMVANE_ENGINE_WEB_HOST);
}

QUrl page(const QString& defaultAddress)
{
    // The complete default address doubles as the key for configString, so an override line must
    // quote it exactly. Without an override the same text comes back and is used as the address.
    return QUrl(Environment::configString(defaultAddress), QUrl::TolerantMode);
}

enum class Edition { Product, Benchline, DeskLine, CorelPsp, Other };

// The product build first, then substring tests of the application name.
// The Corel edition is told apart only where a page needs it.
Edition edition(bool withCorelPsp)
{
    // Tested before the name, so that the product build gets its own pages whatever the
    // application is called.
    if (Environment::isLumvane())
        return Edition::Product;
    const QString application = QCoreApplication::applicationName();
    if (application.contains(QLatin1String("Benchline")))
        return Edition::Benchline;
    if (application.contains(QLatin1String("DeskLine")))
        return Edition::DeskLine;
    // An exact comparison, unlike the substring tests above. With withCorelPsp false, the same
    // application name falls through to Other.
    if (withCorelPsp && application == QLatin1String("Vexmoor LX for Corel PSP"))
        return Edition::CorelPsp;
    return Edition::Other;
}

QUrl serverUrl(const QString& path)
{
    const Environment::ServerAddress address = Environment::server();
    QUrl url;
    url.setScheme(Environment::scheme());
    url.setHost(address.host);
    url.setPort(address.port);
    // The path has to begin with a slash, since a QUrl that has a host is invalid with a relative
    // path.
    url.setPath(path);
    return url;
}

} // namespace

QString Environment::getPhotoshopPath()
{
    const QString path = QSettings().value(QLatin1String(kPhotoshopPathKey)).toString();
    if (path.isEmpty())
        return QString();
    const QFileInfo program(path);
    // A stored path that is gone, is a directory or can't be executed gives the same empty result
    // as no setting, so callers need a single test.
    return program.isFile() && program.isExecutable() ? program.absoluteFilePath() : QString();
}

QString Environment::getSHCPath()
{
    // Returns the stored text as it is, without the file checks made in getPhotoshopPath.
    return QSettings().value(QLatin1String(kAppManagerPathKey)).toString();
}

QString Environment::getProductInstallPath(const QString& productName)
{
    Q_UNUSED(productName);
    return QString();
}

QString Environment::getRegValue(const QString& path, const QString& key, bool machineWide)
{
    const QString root = machineWide ? QStringLiteral("HKEY_LOCAL_MACHINE") : QStringLiteral("HKEY_CURRENT_USER");
    QSettings settings(root + QLatin1Char('\\') + path, QSettings::NativeFormat);
    return settings.value(key).toString();
}

QUrl Environment::learnMoreUrl()
{
    // Passes true because this page has a separate address for the Corel edition.
    switch (edition(true)) {
    case Edition::Product:
        return page(productWebBase() + QStringLiteral("/redirect/Lumvane_Photo_learn.html"));
    case Edition::Benchline:
        return page(engineWebBase() + QStringLiteral("/assets/redirect/vexmoorbenchlinev4-learn.html"));
    case Edition::DeskLine:
        return page(engineWebBase() + QStringLiteral("/assets/redirect/vexmoordesklinev4-learn.html"));
    case Edition::CorelPsp:
        return page(engineWebBase() + QStringLiteral("/assets/redirect/vexmoorsummitv4-lx.html"));
    case Edition::Other:
        break;
    }
    return page(engineWebBase() + QStringLiteral("/assets/redirect/vexmoorsummitv4-learn.html"));
}

QUrl Environment::supportUrl()
{
    // With false the Corel edition arrives as Other and gets the default page. Its case label
    // stays so that the switch names every enumerator and a compiler can warn when a new one is
    // left out.
    switch (edition(false)) {
    case Edition::Product:
        return page(productWebBase() + QStringLiteral("/redirect/Lumvane_Photo_support.html"));
    case Edition::Benchline:
    case Edition::DeskLine:
        return page(engineWebBase() + QStringLiteral("/assets/redirect/b2b-support.html"));
    case Edition::CorelPsp:
    case Edition::Other:
        break;
    }
    return page(engineWebBase() + QStringLiteral("/assets/redirect/support.html"));
}

QUrl Environment::userManualUrl()
{
    // Benchline and DeskLine have separate manuals, though they share one support page.
    switch (edition(false)) {
    case Edition::Product:
        return page(productWebBase() + QStringLiteral("/redirect/Lumvane_Photo_manual.html"));
    case Edition::Benchline:
        return page(engineWebBase() + QStringLiteral("/assets/redirect/vexmoorbenchlinev4-manual.html"));
    case Edition::DeskLine:
        return page(engineWebBase() + QStringLiteral("/assets/redirect/vexmoordesklinev4-manual.html"));
    case Edition::CorelPsp:
    case Edition::Other:
        break;
    }
    return page(engineWebBase() + QStringLiteral("/assets/redirect/vexmoorsummitv4-manual.html"));
}

QUrl Environment::communityUrl()
{
    // Every edition gets the product site here, as the edition is not consulted.
    return page(productWebBase() + QStringLiteral("/redirect/Lumvane_Photo_community.html"));
}

QUrl Environment::termsUrl()
{
    return page(productWebBase() + QStringLiteral("/redirect/Lumvane_Photo_terms.html"));
}

QUrl Environment::panelHelpUrl(const QString& groupWord)
{
    // The word goes into the address unchanged: "color" gives v4-help-colorgroup.html. Since the
    // finished address is the override key, each group's page can be overridden separately.
    return page(engineWebBase() + QStringLiteral("/assets/redirect/v4-help-") + groupWord
                + QStringLiteral("group.html"));
}

QUrl Environment::productPageUrl(const QString& path)
{
    // Joined directly to the host, so the path needs its leading slash.
    return page(productWebBase() + path);
}

Environment::ServerAddress Environment::server()
{
    // Decided by isLumvaneSHC alone, whereas edition() tests isLumvane.
    return isLumvaneSHC() ? lumvaneServer() : qelvoServer();
}

Environment::ServerAddress Environment::lumvaneServer()
{
    return { QStringLiteral(LUMVANE_PRODUCT_APPMANAGER_HOST), kServerPort };
}

Environment::ServerAddress Environment::qelvoServer()
{
    return { QStringLiteral(LUMVANE_ENGINE_APPMANAGER_HOST), kServerPort };
}

QString Environment::platform()
{
    // The servers' catalogue name for this build's platform family.
    return QStringLiteral("macosx");
}

QString Environment::scheme()
{
    // A variable that is set wins, whatever its value. It reaches the addresses built by
    // serverUrl, but not appCastUrl, which fixes its scheme.
    if (!qEnvironmentVariableIsSet("DORNAK_APP_MANAGER_SCHEME"))
        return QStringLiteral("https");
    return qEnvironmentVariable("DORNAK_APP_MANAGER_SCHEME");
}

QUrl Environment::productCatalogUrl()
{
    // With application version 4.1.0 the path is /products/4.1.0/macosx/uid, so the version must
    // be set on QCoreApplication first.
    return serverUrl(QStringLiteral("/products/") + QCoreApplication::applicationVersion() + QLatin1Char('/')
                     + platform() + QStringLiteral("/uid"));
}

QUrl Environment::messageCatalogUrl()
{
    QUrl url = serverUrl(QStringLiteral("/messages/") + QCoreApplication::applicationVersion() + QLatin1Char('/'));
    QUrlQuery query;
    // Sends the system's locale name, such as de_DE, and not the language stored by setLocale.
    query.addQueryItem(QStringLiteral("lang"), QLocale::system().name());
    url.setQuery(query);
    return url;
}

QUrl Environment::appTrackUrl()
{
    return serverUrl(QStringLiteral("/v0.1/metrics/") + platform() + QStringLiteral("/uid"));
}

QUrl Environment::appCastUrl()
{
    // Built by hand because serverUrl would apply the common port and the scheme from the
    // environment; the host is still the one server() selects.
    QUrl url;
    url.setScheme(QStringLiteral("https"));
    url.setHost(server().host);
    url.setPort(kAppCastPort);
    url.setPath(QLatin1Char('/') + platform() + QStringLiteral("/appcast.xml"));
    return url;
}
