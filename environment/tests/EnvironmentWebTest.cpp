/*
 * Checks the web addresses and outside program paths that Environment derives from the application
 * name, version, product id, settings and an environment variable. SetUp gives each test the same
 * identity, and a test then changes the product id or application name to select other pages.
 * Addresses are compared by scheme, host, port and path, and hosts are checked against each other
 * instead of being spelled out. No page reaches a browser: a recorder registered with
 * QDesktopServices collects what would be opened.
 */
#include "Environment.h"

#include "QtPrinters.h"
#include "TestHome.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QObject>
#include <QSettings>
#include <QUrlQuery>

#include <gtest/gtest.h>

namespace {

// Receives the pages that QDesktopServices::openUrl would show in a browser.
class UrlRecorder : public QObject {
    Q_OBJECT
public:
    QList<QUrl> opened;

public slots:
    // Called by name through Qt's meta-object system, so it must remain a slot named "open" that
    // takes a QUrl. The .moc include at the end of the file supplies the meta-object code.
    void open(const QUrl& url) { opened << url; }
};

class EnvironmentWeb : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The version given here comes back as a path segment in the catalog and message
        // addresses.
        Environment::initApp(QStringLiteral("Orbeline"), QStringLiteral("Lumvane Photo LR"),
                             QStringLiteral("1.4.1.500"));
        // Tests change the product id and do not restore it, so it is set again before each one.
        Environment::setProductId("Lumvane Photo");
        // Makes scheme() start at https, whatever the surrounding shell exports.
        qunsetenv("DORNAK_APP_MANAGER_SCHEME");
    }
};

TEST_F(EnvironmentWeb, PagesByEdition)
{
    struct Case {
        const char* id;
        const char* application;
        const char* learn;
        const char* support;
        const char* manual;
    };
    // Product id and application name are varied separately. Rows three and four differ only in
    // the capitals of the application name yet get different pages, so that match is
    // case-sensitive. The last row has a learn page of its own but shares the support and manual
    // pages of rows four and six.
    const Case cases[] = {
        { "Lumvane Photo", "Lumvane Photo LR", "/redirect/Lumvane_Photo_learn.html",
          "/redirect/Lumvane_Photo_support.html", "/redirect/Lumvane_Photo_manual.html" },
        // The product build wins over the application name.
        { "Lumvane Photo", "Vexmoor Benchline v3", "/redirect/Lumvane_Photo_learn.html",
          "/redirect/Lumvane_Photo_support.html", "/redirect/Lumvane_Photo_manual.html" },
        { "Vexmoor Benchline v3", "Vexmoor Benchline v3", "/assets/redirect/vexmoorbenchlinev4-learn.html",
          "/assets/redirect/b2b-support.html", "/assets/redirect/vexmoorbenchlinev4-manual.html" },
        { "Vexmoor Benchline v3", "vexmoor benchline v3", "/assets/redirect/vexmoorsummitv4-learn.html",
          "/assets/redirect/support.html", "/assets/redirect/vexmoorsummitv4-manual.html" },
        { "Vexmoor Deskline v3", "Vexmoor DeskLine", "/assets/redirect/vexmoordesklinev4-learn.html",
          "/assets/redirect/b2b-support.html", "/assets/redirect/vexmoordesklinev4-manual.html" },
        { "Vexmoor Deskline v3", "Vexmoor Deskline v3", "/assets/redirect/vexmoorsummitv4-learn.html",
          "/assets/redirect/support.html", "/assets/redirect/vexmoorsummitv4-manual.html" },
        { "VexmoorPaxtelPlugin", "Vexmoor LX for Corel PSP", "/assets/redirect/vexmoorsummitv4-lx.html",
          "/assets/redirect/support.html", "/assets/redirect/vexmoorsummitv4-manual.html" },
    };
    for (const Case& c : cases) {
        Environment::setProductId(c.id);
        QCoreApplication::setApplicationName(QString::fromLatin1(c.application));
        EXPECT_EQ(Environment::learnMoreUrl().path(), QString::fromLatin1(c.learn)) << c.application;
        EXPECT_EQ(Environment::supportUrl().path(), QString::fromLatin1(c.support)) << c.application;
        EXPECT_EQ(Environment::userManualUrl().path(), QString::fromLatin1(c.manual)) << c.application;
        // The community and terms pages depend on neither value, so the same paths are expected
        // for each row.
        EXPECT_EQ(Environment::communityUrl().path(), QStringLiteral("/redirect/Lumvane_Photo_community.html"));
        EXPECT_EQ(Environment::termsUrl().path(), QStringLiteral("/redirect/Lumvane_Photo_terms.html"));
        EXPECT_EQ(Environment::supportUrl().scheme(), QStringLiteral("https"));
    }
}

TEST_F(EnvironmentWeb, ProductAndEngineMakersHaveTheirOwnHosts)
{
    const QString productHost = Environment::communityUrl().host();
    EXPECT_FALSE(productHost.isEmpty());
    EXPECT_EQ(Environment::learnMoreUrl().host(), productHost);
    // Changing the product id moves the learn page to another host, while the community page stays
    // where it was.
    Environment::setProductId("Vexmoor Deskline v3");
    EXPECT_NE(Environment::learnMoreUrl().host(), productHost);
    EXPECT_EQ(Environment::communityUrl().host(), productHost);
}

TEST_F(EnvironmentWeb, PanelHelpPagesLieOnTheEngineMakersSite)
{
    Environment::setProductId("Vexmoor Deskline v3");
    QCoreApplication::setApplicationName(QStringLiteral("Vexmoor DeskLine"));
    // Taken while an id is set whose learn page lies on the engine maker's host; the loop then
    // expects that host for both ids.
    const QString engineHost = Environment::learnMoreUrl().host();
    for (const char* id : { "Lumvane Photo", "Vexmoor Deskline v3" }) {
        Environment::setProductId(id);
        const QUrl help = Environment::panelHelpUrl(QStringLiteral("tone"));
        EXPECT_EQ(help.scheme(), QStringLiteral("https")) << id;
        EXPECT_EQ(help.host(), engineHost) << id;
        // The panel name becomes part of the file name with "group" added: tone gives
        // v4-help-tonegroup.html.
        EXPECT_EQ(help.path(), QStringLiteral("/assets/redirect/v4-help-tonegroup.html")) << id;
    }
}

TEST_F(EnvironmentWeb, OverrideFileRedirectsAPage)
{
    // Read before any override is loaded, because the file uses the original address as its key.
    const QUrl original = Environment::termsUrl();
    const auto loadOverride = [&original](const QByteArray& target) {
        const QString path = TestHome::root() + QStringLiteral("/files/pages.txt");
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        // ASSERT_TRUE does a plain return, so the lambda must return void. A failure leaves the
        // lambda, not the test around it.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // Writes one entry of the form "original"="target"; with both addresses in quotes.
        file.write("\"" + original.toString().toUtf8() + "\"=\"" + target + "\";\n");
        // Closing flushes the entry to disk before Environment reads the file.
        file.close();
        // The same path is passed twice with different contents, so the file has to be read again
        // even when its name is already known.
        Environment::setConfigFile(path);
    };
    loadOverride("https://mirror.example/terms");
    EXPECT_EQ(Environment::termsUrl(), QUrl(QStringLiteral("https://mirror.example/terms")));
    // A page without an entry in the file keeps its usual address.
    EXPECT_EQ(Environment::communityUrl().path(), QStringLiteral("/redirect/Lumvane_Photo_community.html"));
    loadOverride(original.toString().toUtf8()); // the page as it was, for later tests
    EXPECT_EQ(Environment::termsUrl(), original);
}

TEST_F(EnvironmentWeb, PagesOpenThroughTheDesktopServices)
{
    UrlRecorder recorder;
    QDesktopServices::setUrlHandler(QStringLiteral("https"), &recorder, "open");
    EXPECT_TRUE(QDesktopServices::openUrl(Environment::userManualUrl()));
    // Unregistered before the recorder goes out of scope, and before the ASSERT below, which could
    // leave the test early.
    QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
    // An ASSERT, because first() must not be called on an empty list.
    ASSERT_EQ(recorder.opened.size(), 1);
    EXPECT_EQ(recorder.opened.first(), Environment::userManualUrl());
}

TEST_F(EnvironmentWeb, AppManagerServerAddresses)
{
    EXPECT_EQ(Environment::server().host, Environment::qelvoServer().host);
    EXPECT_EQ(Environment::server().port, 443);
    Environment::setProductId("Lumvane Manager");
    EXPECT_EQ(Environment::server().host, Environment::lumvaneServer().host);
    // Without this, equal hosts would let the two server checks above pass whichever server was
    // chosen.
    EXPECT_NE(Environment::lumvaneServer().host, Environment::qelvoServer().host);
    EXPECT_EQ(Environment::platform(), QStringLiteral("macosx"));

    const QUrl catalog = Environment::productCatalogUrl();
    EXPECT_EQ(catalog.scheme(), QStringLiteral("https"));
    EXPECT_EQ(catalog.host(), Environment::lumvaneServer().host);
    EXPECT_EQ(catalog.port(), 443);
    // Built from a fixed word, the version from SetUp, the platform name and a closing segment.
    EXPECT_EQ(catalog.path(), QStringLiteral("/products/1.4.1.500/macosx/uid"));

    const QUrl messages = Environment::messageCatalogUrl();
    EXPECT_EQ(messages.path(), QStringLiteral("/messages/1.4.1.500/"));
    EXPECT_EQ(QUrlQuery(messages).queryItemValue(QStringLiteral("lang")), QLocale::system().name());

    EXPECT_EQ(Environment::appTrackUrl().path(), QStringLiteral("/v0.1/metrics/macosx/uid"));

    // The variable is read on each call, so the change shows at once without another initApp.
    qputenv("DORNAK_APP_MANAGER_SCHEME", "http");
    EXPECT_EQ(Environment::scheme(), QStringLiteral("http"));
    EXPECT_EQ(Environment::productCatalogUrl().scheme(), QStringLiteral("http"));
    // The appcast address ignores the variable: it stays on https, with port 20080 instead of 443.
    const QUrl cast = Environment::appCastUrl();
    EXPECT_EQ(cast.scheme(), QStringLiteral("https"));
    EXPECT_EQ(cast.port(), 20080);
    EXPECT_EQ(cast.path(), QStringLiteral("/macosx/appcast.xml"));
    EXPECT_EQ(cast.host(), Environment::lumvaneServer().host);

    // Set but empty still counts as set and gives an empty scheme; only an unset variable brings
    // https back.
    qputenv("DORNAK_APP_MANAGER_SCHEME", "");
    EXPECT_EQ(Environment::scheme(), QString());
    qunsetenv("DORNAK_APP_MANAGER_SCHEME");
    EXPECT_EQ(Environment::scheme(), QStringLiteral("https"));
}

TEST_F(EnvironmentWeb, OutsideProgramsComeFromSettings)
{
    EXPECT_TRUE(Environment::getPhotoshopPath().isEmpty());
    EXPECT_TRUE(Environment::getSHCPath().isEmpty());

    const QString dir = TestHome::root() + QStringLiteral("/programs");
    QDir().mkpath(dir);
    const QString program = dir + QStringLiteral("/editor");
    const QString plain = dir + QStringLiteral("/notes.txt");
    for (const QString& path : { program, plain }) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("#!/bin/sh\n");
    }
    // Both files have the same contents, so the execute permission is what decides between them.
    QFile::setPermissions(program, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);

    QSettings().setValue(QStringLiteral("PhotoshopPath"), program);
    EXPECT_EQ(Environment::getPhotoshopPath(), program);
    QSettings().setValue(QStringLiteral("PhotoshopPath"), plain);
    EXPECT_TRUE(Environment::getPhotoshopPath().isEmpty()) << "not executable";
    // Folders normally carry the execute bit too, so a permission check alone would let this one
    // through.
    QSettings().setValue(QStringLiteral("PhotoshopPath"), dir);
    EXPECT_TRUE(Environment::getPhotoshopPath().isEmpty()) << "a folder";
    QSettings().setValue(QStringLiteral("PhotoshopPath"), dir + QStringLiteral("/missing"));
    EXPECT_TRUE(Environment::getPhotoshopPath().isEmpty());
    // Removed so that the settings hold no program path for later tests.
    QSettings().remove(QStringLiteral("PhotoshopPath"));

    QSettings().setValue(QStringLiteral("AppManagerPath"), QStringLiteral("/opt/orbeline/manager"));
    // Returned as stored: the test never creates this file, whereas the other program path must
    // name an existing executable.
    EXPECT_EQ(Environment::getSHCPath(), QStringLiteral("/opt/orbeline/manager"));
    QSettings().remove(QStringLiteral("AppManagerPath"));

    EXPECT_TRUE(Environment::getProductInstallPath(QStringLiteral("Lumvane Photo")).isEmpty());
    EXPECT_TRUE(Environment::getRegValue(QStringLiteral("Software\\Orbeline"), QStringLiteral("Path"), false).isEmpty());
}

} // namespace

#include "EnvironmentWebTest.moc"
