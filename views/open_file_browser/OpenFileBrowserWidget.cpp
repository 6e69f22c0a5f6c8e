/*
 * Shows the open files as a combo box of file names, with previous and next buttons and a label
 * that counts the position. setOpenFiles fills the path list and the combo box together, so an
 * index means the same file in both, and setCurrentFileIndex relies on that. Combo box changes and
 * button clicks go on to the members connected in the constructor.
 */
#include "OpenFileBrowserWidget.h"

#include <QFileInfo>

#include "Environment.h"
#include "ui_OpenFileBrowserWidget.h"

// Outside any namespace, as Q_INIT_RESOURCE requires.
static void initNavigationResources()
{
    Q_INIT_RESOURCE(navigation);
}

namespace {

// The paragraph tag makes Qt treat the tip as rich text, which lets a long path wrap.
QString toolTipFor(const QString& path)
{
    return OpenFileBrowserWidget::tr("<p>%1</p>").arg(path);
}

} // namespace

OpenFileBrowserWidget::OpenFileBrowserWidget(QWidget* parent)
    : QWidget(parent)
    , m_ui(new Ui_OpenFileBrowserWidget)
{
    // A static local is initialised once, so the resources are registered by the first widget
    // only, before setupUi.
    static const bool resources = (initNavigationResources(), true);
    Q_UNUSED(resources);
    m_ui->setupUi(this);
    // currentIndexChanged also fires when code changes the index; activated fires only on a user's
    // choice.
    connect(m_ui->filenameComboBox, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
        &OpenFileBrowserWidget::requestSetCurrentFileIndex);
    connect(m_ui->filenameComboBox, QOverload<int>::of(&QComboBox::activated), this,
        &OpenFileBrowserWidget::filenameComboBoxChanged);
    connect(m_ui->previousButton, &QPushButton::clicked, this, &OpenFileBrowserWidget::requestPreviousPage);
    connect(m_ui->nextButton, &QPushButton::clicked, this, &OpenFileBrowserWidget::requestNextPage);
}

OpenFileBrowserWidget::~OpenFileBrowserWidget()
{
    delete m_ui;
}

void OpenFileBrowserWidget::appendEntry(const QString& path)
{
    QComboBox* combo = m_ui->filenameComboBox;
    combo->addItem(QFileInfo(path).fileName());
    combo->setItemData(combo->count() - 1, toolTipFor(path), Qt::ToolTipRole);
}

void OpenFileBrowserWidget::showCounter(int position)
{
    m_ui->fileslabel->setText(tr("%1 of %2").arg(position).arg(m_openFiles.size()));
}

void OpenFileBrowserWidget::setOpenFiles(QStringList openFiles, bool bAppend)
{
    // Blocks this widget's own signals, not the combo box's, while clearing and adding entries
    // move the current index. The former state is put back at the end, so a caller's own block
    // survives.
    const bool wasBlocked = blockSignals(true);
    if (bAppend) {
        m_openFiles << openFiles;
        for (const QString& path : qAsConst(openFiles))
            appendEntry(path);
    } else {
        m_openFiles = openFiles;
        m_ui->filenameComboBox->clear();
        for (const QString& path : qAsConst(m_openFiles))
            appendEntry(path);
    }
    if (m_openFiles.isEmpty())
        m_ui->fileslabel->setText(QString());
    else
        showCounter(m_ui->filenameComboBox->currentIndex() + 1);
    blockSignals(wasBlocked);
}

void OpenFileBrowserWidget::setCurrentFileIndex(int index)
{
    // An index out of range, which includes any index into an empty list, leaves everything as it
    // is.
    if (index < 0 || index >= m_openFiles.size())
        return;
    m_ui->filenameComboBox->setCurrentIndex(index);
    m_ui->filenameComboBox->setToolTip(toolTipFor(m_openFiles.at(index)));
    // For index 1 of 5 files this product shows "2/5", the others "2 of 5" or its translation.
    if (Environment::getVXMProductID() == QLatin1String("VexmoorPaxtelPlugin"))
        m_ui->fileslabel->setText(QStringLiteral("%1/%2").arg(index + 1).arg(m_openFiles.size()));
    else
        showCounter(index + 1);
}
