// The external-editor window's Apply on the files of the command line,
// offscreen, for the tests that start this program through
// otheruser::answerAs: the files are opened as the starting user, then
// Apply runs as the user given. Prints the text of each message the window
// shows, "\n---\n" between them. Arguments: the work folder, then the
// files.
#include <QApplication>
#include <QDialog>
#include <QMessageBox>
#include <QStringList>
#include <QThreadPool>

#include <cstdio>

#include "Environment.h"
#include "LRMainWindow.h"
#include "MainWindowOptions.h"
#include "OpenFileManager.h"
#include "OtherUser.h"

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QStringList files = QCoreApplication::arguments().mid(1);
    if (files.size() < 2)
        return 2;
    const QString work = files.takeFirst();
    Environment::setProductId("Lumvane Photo");
    Environment::initApp(QStringLiteral("Orbeline"), QStringLiteral("Lumvane Photo LR"), QStringLiteral("1.4.1.500"));
    Environment::setBinDirectory(QStringLiteral(LUMVANE_BIN_DIR));
    Environment::setWorkDirectory(work);
    Environment::setSupportedFileTypes({ QStringLiteral("JPEG"), QStringLiteral("TIF"), QStringLiteral("BMP"),
        QStringLiteral("PNG") });
    QStringList messages;
    MainWindow::setModalRunner([&messages](QDialog* dialog) {
        if (auto* box = qobject_cast<QMessageBox*>(dialog))
            messages << box->text() + QLatin1Char('\n') + box->informativeText();
        return int(QDialog::Accepted);
    });
    int result = 0;
    {
        LRMainWindow window(nullptr, nullptr, new MainWindowOptions);
        window.openFiles(files);
        QThreadPool::globalInstance()->waitForDone();
        if (window.fileManager()->images().size() != files.size())
            result = 1;
        else if (!otheruser::takeGivenIds())
            result = 3;
        else
            window.slotApplyActivated();
        QThreadPool::globalInstance()->waitForDone();
    }
    MainWindow::setModalRunner({});
    std::fputs(messages.join(QStringLiteral("\n---\n")).toUtf8().constData(), stdout);
    return result;
}
