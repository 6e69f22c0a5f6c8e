// What the person is told when AI models could not be loaded.

#include "MainWindow.h"

#include "Environment.h"

#include <QDir>
#include <QFileInfo>
#include <QMessageBox>

// Lists the AI model files that failed to load in one warning box, and shows nothing when the list
// taken from Environment is empty. Paths appear one per line with native separators. The box does
// not block the window, and it deletes itself on closing, so no pointer to it is kept.
void MainWindow::showModelFailures()
{
    const QStringList failures = Environment::takeModelFailures();
    if (failures.isEmpty())
        return;
    QStringList files;
    for (const QString& path : failures)
        files << QDir::toNativeSeparators(path);
    auto* box = new QMessageBox(QMessageBox::Warning, tr("AI models not loaded"),
        tr("Some AI models could not be loaded. Smart Presets, automatic skin tone, dynamic tone and AI colour "
           "correction that need them are off."),
        QMessageBox::Ok, this);
    box->setObjectName(QStringLiteral("modelFailureBox"));
    box->setInformativeText(tr("Files that could not be loaded:") + QLatin1Char('\n') + files.join(QLatin1Char('\n')));
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::NonModal);
    box->show();
}
