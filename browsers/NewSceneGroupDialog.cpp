/*
 * Keeps the Save button in step with the name field: each text change, typed or set through
 * setGroupName(), runs readyToAccept(), which looks the name up in the catalogue.
 */
#include "NewSceneGroupDialog.h"

#include "ui_NewSceneGroupDialog.h"

#include "Environment.h"
#include "PresetManager.h"

// A global function because Q_INIT_RESOURCE cannot be used inside a namespace.
static void initSceneGroupDialogResources()
{
    Q_INIT_RESOURCE(thumbnailview);
}

NewSceneGroupDialog::NewSceneGroupDialog(QWidget* parent)
    : QDialog(parent)
    , m_ui(new Ui_NewSceneGroupDialog)
{
    initSceneGroupDialogResources();
    m_ui->setupUi(this);
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    setStyleSheet(Environment::dialogStyleSheet());
    // The connected signal only reports changes, so the state for the empty field is set by hand.
    m_ui->okButton->setEnabled(false);
    connect(m_ui->groupNameLineEdit, &QLineEdit::textChanged, this, &NewSceneGroupDialog::readyToAccept);
    m_ui->groupNameLineEdit->setFocus(Qt::OtherFocusReason);
    if (Environment::isLumvane()) {
        m_ui->fileSettingsLabel->setText(tr("Create a new Smart Preset Collection"));
        m_ui->label->setText(tr("New Collection Name:"));
    }
}

NewSceneGroupDialog::~NewSceneGroupDialog()
{
    delete m_ui;
}

void NewSceneGroupDialog::setPresetManager(PresetManager* manager)
{
    m_manager = manager;
}

void NewSceneGroupDialog::setGroupName(const QString& name)
{
    m_ui->groupNameLineEdit->setText(name);
}

QString NewSceneGroupDialog::groupName() const
{
    return m_ui->groupNameLineEdit->text();
}

// Without a manager any non-empty name passes. Setting the manager does not run this check again.
void NewSceneGroupDialog::readyToAccept()
{
    const QString name = groupName();
    m_ui->okButton->setEnabled(!name.isEmpty() && !(m_manager && m_manager->group(name)));
}
