/*
 * Fills a modal box of fixed size from the Designer form, with the name in the title and the
 * version, plus a processor suffix, in a label.
 */
#include "AboutDialog.h"

#include "ui_AboutDialog.h"

#include "MainWindowResources.h"

#include <QSysInfo>

AboutDialog::AboutDialog(const QString& name, const QString& version, QWidget* parent)
    : QDialog(parent)
    , ui(new Ui_AboutDialog)
{
    initMainWindowResources();
    ui->setupUi(this);
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    updateUi(name, version);
}

AboutDialog::~AboutDialog()
{
    // The form class is no QObject, so Qt's parent ownership does not free it.
    delete ui;
}

QString AboutDialog::architectureSuffix(const QString& architecture)
{
    if (architecture == QLatin1String("arm64"))
        return QStringLiteral(".a");
    if (architecture == QLatin1String("x86_64"))
        return QStringLiteral(".i.a");
    return QString();
}

void AboutDialog::updateUi(const QString& name, const QString& version)
{
    setModal(true);
    setFixedSize(700, 500);
    // The fixed spacer under the version frame is the layout's second item.
    if (QLayoutItem* spacer = ui->verticalLayout_2->itemAt(1); spacer && spacer->spacerItem()) {
        // removeItem hands the item back to the caller, hence the delete.
        ui->verticalLayout_2->removeItem(spacer);
        delete spacer;
    }
    // On x86_64, version 1.0 reads "Version 1.0.i.a".
    ui->labelVersion->setText(tr("Version ") + version + architectureSuffix(QSysInfo::currentCpuArchitecture()));
    setWindowTitle(tr("About ") + name);
}
