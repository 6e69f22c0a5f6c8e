// The application object: file-open requests of the desktop as a signal.
// The test program's application object is a VXMApplication (AppTestMain).

#include <QCoreApplication>
#include <QFileOpenEvent>
#include <QStringList>
#include <QWidget>

#include <gtest/gtest.h>

#include "VXMApplication.h"

namespace {

class LanguageWatcher : public QWidget {
public:
    int changes = 0;

protected:
    void changeEvent(QEvent* event) override
    {
        if (event->type() == QEvent::LanguageChange)
            ++changes;
        QWidget::changeEvent(event);
    }
};

TEST(VXMApplication, PostedFileOpenEventGivesRequestOpenFileAndReachesQApplication)
{
    auto* app = qobject_cast<VXMApplication*>(QCoreApplication::instance());
    ASSERT_NE(app, nullptr);
    // The test program is the only instance in its runtime folder.
    EXPECT_FALSE(app->isSecondary());

    QStringList requested;
    const auto connection = QObject::connect(app, &VXMApplication::requestOpenFile,
        [&](QString& fileName) { requested << fileName; });
    const QString path = QString::fromUtf8("/Fotos/Ærø/IMG 1.jpg");
    QCoreApplication::postEvent(app, new QFileOpenEvent(path));
    QCoreApplication::sendPostedEvents(app, QEvent::FileOpen);
    EXPECT_EQ(requested, QStringList { path });

    // The answer to a file-open event is QApplication's own: not handled.
    QFileOpenEvent sent(path);
    EXPECT_FALSE(QCoreApplication::sendEvent(app, &sent));
    EXPECT_EQ(requested.size(), 2);
    QObject::disconnect(connection);

    // Other events go on to QApplication as well: a language change reaches
    // the top-level widgets.
    LanguageWatcher watcher;
    QCoreApplication::postEvent(app, new QEvent(QEvent::LanguageChange));
    QCoreApplication::sendPostedEvents(app, QEvent::LanguageChange);
    QCoreApplication::sendPostedEvents(&watcher, QEvent::LanguageChange);
    EXPECT_EQ(watcher.changes, 1);
}

} // namespace
