#include "SaveToolPresetDialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

SaveToolPresetDialog::SaveToolPresetDialog(const QList<QStringList>& builtInGroups, const QStringList& userNames,
    QWidget* parent)
    : QDialog(parent)
    , m_builtInGroups(builtInGroups)
    , m_userNames(userNames)
    , m_nameEdit(new QLineEdit(this))
    , m_okButton(new QPushButton(tr("Save"), this))
{
    setObjectName(QStringLiteral("SaveToolPresetDialog"));
    setWindowTitle(tr("Save preset"));
    setModal(true);
    resize(610, 155);
    m_nameEdit->setObjectName(QStringLiteral("presetNameLineEdit"));
    m_okButton->setObjectName(QStringLiteral("okButton"));
    m_okButton->setAutoDefault(false);
    m_okButton->setDefault(true);
    m_okButton->setEnabled(false);
    auto* cancel = new QPushButton(tr("Cancel"), this);
    cancel->setObjectName(QStringLiteral("cancelButton"));
    cancel->setAutoDefault(false);

    auto* row = new QHBoxLayout;
    row->setSpacing(40);
    row->addWidget(new QLabel(tr("Preset Name"), this));
    row->addWidget(m_nameEdit);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cancel);
    buttons->addWidget(m_okButton);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(row);
    layout->addLayout(buttons);

    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_okButton, &QPushButton::clicked, this, &SaveToolPresetDialog::savePreset);
    connect(m_nameEdit, &QLineEdit::textChanged, this,
        [this](const QString& text) { m_okButton->setEnabled(!text.isEmpty()); });
}

QString SaveToolPresetDialog::presetName() const
{
    return m_nameEdit->text();
}

void SaveToolPresetDialog::savePreset()
{
    const QString name = presetName();
    for (const QStringList& group : m_builtInGroups) {
        if (group.contains(name)) {
            QMessageBox::information(this, windowTitle(),
                tr("A built-in preset with the name '%1' already exists. Please enter a different name.").arg(name));
            return;
        }
    }
    if (m_userNames.contains(name)
        && QMessageBox::question(this, windowTitle(),
               tr("A preset with the name '%1' already exists. Do you want to replace the existing preset with a "
                  "new one?")
                   .arg(name),
               QMessageBox::Yes | QMessageBox::No)
            != QMessageBox::Yes)
        return;
    accept();
}
