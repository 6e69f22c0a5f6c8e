/*
 * Fills the line edit with a free name, ties each button to its result code and checks the typed
 * name again on every change. The proposal and the enabled state of the save button both rest on
 * isDuplicate(), so a proposed name is also one the button accepts. The group is only read.
 */
#include "PresetNameCollisionDialog.h"

#include "ui_PresetNameCollisionDialog.h"

#include "Environment.h"
#include "Preset.h"
#include "PresetGroup.h"

// Outside any namespace, as Q_INIT_RESOURCE requires.
static void initDialogResources()
{
    Q_INIT_RESOURCE(thumbnailview);
}

PresetNameCollisionDialog::PresetNameCollisionDialog(
    QSharedPointer<Preset> preset, PresetGroup* group, QWidget* parent)
    : QDialog(parent)
    , m_ui(new Ui_PresetNameCollisionDialog)
    , m_preset(std::move(preset))
    , m_group(group)
{
    initDialogResources();
    m_ui->setupUi(this);
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    m_ui->newNameLineEdit->setText(uniqueName());
    setStyleSheet(Environment::dialogStyleSheet());

    connect(m_ui->skipButton, &QPushButton::clicked, this, [this] { done(0); });
    connect(m_ui->overwriteButton, &QPushButton::clicked, this, [this] { done(1); });
    connect(m_ui->saveAsButton, &QPushButton::clicked, this, [this] { done(2); });
    connect(m_ui->newNameLineEdit, &QLineEdit::textChanged, this, &PresetNameCollisionDialog::validateSaveAs);
    // The proposal was set before textChanged was connected, so the button's first state has to be
    // worked out by hand.
    validateSaveAs();
}

PresetNameCollisionDialog::~PresetNameCollisionDialog()
{
    delete m_ui;
}

QString PresetNameCollisionDialog::newName() const
{
    return m_ui->newNameLineEdit->text();
}

QString PresetNameCollisionDialog::uniqueName() const
{
    const QString base = m_preset ? m_preset->name(QString()) : QString();
    // With "Warm 1" and "Warm 2" taken, a preset named "Warm" gets "Warm 3". Without a group the
    // first candidate is returned.
    for (qint64 n = 1;; ++n) {
        const QString candidate = base + QLatin1Char(' ') + QString::number(n);
        if (!isDuplicate(candidate))
            return candidate;
    }
}

bool PresetNameCollisionDialog::isDuplicate(const QString& name) const
{
    return m_group && !m_group->preset(name, QString()).isNull();
}

void PresetNameCollisionDialog::validateSaveAs()
{
    // An empty name would give the newcomer no name at all.
    const QString name = m_ui->newNameLineEdit->text();
    m_ui->saveAsButton->setEnabled(!name.isEmpty() && !isDuplicate(name));
}
