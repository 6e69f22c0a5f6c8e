// Revealing a file: a fake file manager on a private session bus receives
// the file as one URI, whatever the name holds; without the service the
// file's folder is opened. Run under dbus-run-session.

#include "MainWindow.h"

#include "Environment.h"

#include <QApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

namespace {

// Stands in for the desktop's file manager. The class info makes Qt export the slot under the
// standard interface name, and each call's list is kept whole, so a test can tell one call with
// one URI from several.
class FakeFileManager : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.FileManager1")
public:
    QList<QStringList> calls;
public slots:
    void ShowItems(const QStringList& uris, const QString& startupId)
    {
        Q_UNUSED(startupId);
        calls << uris;
    }
};

class UrlCatcher : public QObject {
    Q_OBJECT
public:
    QList<QUrl> urls;
public slots:
    void open(const QUrl& url) { urls << url; }
};

const char kService[] = "org.freedesktop.FileManager1";
const char kPath[] = "/org/freedesktop/FileManager1";

class Reveal : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_bus = QDBusConnection::sessionBus();
        ASSERT_TRUE(m_bus.isConnected()) << "no session bus; run under dbus-run-session";
        // Takes over file URLs for the whole process, so opening a folder lands in m_urls rather
        // than starting a desktop program.
        QDesktopServices::setUrlHandler(QStringLiteral("file"), &m_urls, "open");
    }

    void TearDown() override
    {
        // The handler must go before m_urls does. Giving up the service name lets the fallback
        // test find none, whichever test runs first.
        QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
        m_bus.unregisterObject(QLatin1String(kPath));
        m_bus.unregisterService(QLatin1String(kService));
    }

    QString makeFile(const QString& name)
    {
        const QString path = m_dir.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        return path;
    }

    QTemporaryDir m_dir;
    // QDBusConnection has no default constructor; this unconnected one holds the place until SetUp
    // assigns the session bus.
    QDBusConnection m_bus { QString() };
    UrlCatcher m_urls;
};

} // namespace

TEST_F(Reveal, FileManagerGetsOneUriWhateverTheName)
{
    FakeFileManager manager;
    // The object goes up before the name, so nobody can find the service without it.
    ASSERT_TRUE(m_bus.registerObject(QLatin1String(kPath), &manager, QDBusConnection::ExportAllSlots));
    ASSERT_TRUE(m_bus.registerService(QLatin1String(kService)));

    const QStringList names { QStringLiteral("with space.jpg"), QStringLiteral("quote\"d 'it'.jpg"),
        QStringLiteral("-dash.jpg"), QStringLiteral("ünïcødé ß.jpg"), QStringLiteral("semi;colon $(x).jpg") };
    for (const QString& name : names) {
        SCOPED_TRACE(name.toStdString());
        manager.calls.clear();
        const QString path = makeFile(name);
        MainWindow::revealFile(path);
        QCoreApplication::processEvents();
        ASSERT_EQ(manager.calls.size(), 1);
        ASSERT_EQ(manager.calls.first().size(), 1);
        const QUrl uri(manager.calls.first().first());
        EXPECT_EQ(uri.scheme(), QStringLiteral("file"));
        // toLocalFile undoes percent escapes: a URI ending in with%20space.jpg compares as "with
        // space.jpg".
        EXPECT_EQ(uri.toLocalFile(), QFileInfo(path).canonicalFilePath());
    }
    // A fallback to the folder would have left a URL here.
    EXPECT_TRUE(m_urls.urls.isEmpty());
}

TEST_F(Reveal, WithoutAFileManagerTheFolderOpens)
{
    ASSERT_FALSE(m_bus.interface()->isServiceRegistered(QLatin1String(kService)).value());
    const QString path = makeFile(QStringLiteral("one photo.jpg"));
    MainWindow::revealFile(path);
    ASSERT_EQ(m_urls.urls.size(), 1);
    // The folder is expected, not the file: for <dir>/one photo.jpg the URL names <dir>.
    EXPECT_EQ(m_urls.urls.first(), QUrl::fromLocalFile(QFileInfo(path).canonicalPath()));
}

#include "RevealFileTest.moc"
