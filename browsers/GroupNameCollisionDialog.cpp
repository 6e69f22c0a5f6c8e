/*
 * Offers three ways out, each a button that closes the dialog with its own result code. The name
 * field starts with a free name from uniqueName(), and each edit of it runs validateButtons(),
 * which asks the manager through isDuplicate().
 */
#include "GroupNameCollisionDialog.h"

#include "ui_GroupNameCollisionDialog.h"

#include "Environment.h"
#include "PresetGroup.h"
#include "PresetManager.h"

// Q_INIT_RESOURCE must not be used inside a namespace. Repeated calls are allowed, so each dialog
// can make one.
static void initGroupDialogResources()
{
    Q_INIT_RESOURCE(thumbnailview);
}

GroupNameCollisionDialog::GroupNameCollisionDialog(
    PresetGroup* incoming, PresetGroup* existing, PresetManager* manager, QWidget* parent)
    : QDialog(parent)
    , m_ui(new Ui_GroupNameCollisionDialog)
    , m_group(incoming)
    , m_manager(manager)
{
    initGroupDialogResources();
    m_ui->setupUi(this);
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    m_ui->newNameLineEdit->setText(uniqueName());
    setStyleSheet(Environment::dialogStyleSheet());
    if (existing && existing->isReadOnly())
        m_ui->combineButton->setEnabled(false);

    connect(m_ui->skipButton, &QPushButton::clicked, this, [this] { done(0); });
    connect(m_ui->combineButton, &QPushButton::clicked, this, [this] { done(1); });
    connect(m_ui->saveAsButton, &QPushButton::clicked, this, [this] { done(2); });
    connect(m_ui->newNameLineEdit, &QLineEdit::textChanged, this, &GroupNameCollisionDialog::validateButtons);
    // The first setText ran before textChanged was connected, so the button's initial state is set
    // here.
    validateButtons();
}

GroupNameCollisionDialog::~GroupNameCollisionDialog()
{
    delete m_ui;
}

QString GroupNameCollisionDialog::newName() const
{
    return m_ui->newNameLineEdit->text();
}

QString GroupNameCollisionDialog::uniqueName() const
{
    const QString base = m_group ? m_group->name(QString()) : QString();
    // With "Film 1" taken, "Film" gives "Film 2". Without a manager no name counts as taken, so
    // the first candidate is returned.
    for (qint64 n = 1;; ++n) {
        const QString candidate = base + QLatin1Char(' ') + QString::number(n);
        if (!isDuplicate(candidate))
            return candidate;
    }
}

bool GroupNameCollisionDialog::isDuplicate(const QString& name) const
{
    return m_manager && m_manager->group(name) != nullptr;
}

void GroupNameCollisionDialog::validateButtons()
{
    // An empty name would give the newcomer no name at all.
    const QString name = m_ui->newNameLineEdit->text();
    m_ui->saveAsButton->setEnabled(!name.isEmpty() && !isDuplicate(name));
}
