#include "NewPresetDialog.h"

#include "PresetGroup.h"

NewPresetDialog::NewPresetDialog(PresetManager* manager, bool showExportToApi, QSharedPointer<Preset> preset,
    QWidget* parent, Qt::WindowFlags flags)
    : QDialog(parent, flags)
{
    Q_UNUSED(manager);
    Q_UNUSED(showExportToApi);
    Q_UNUSED(preset);
}

NewPresetDialog::~NewPresetDialog() = default;

int NewPresetDialog::selectedExposureAgressiveness() const
{
    return -1;
}

void NewPresetDialog::setPresetGroup(PresetGroup* group)
{
    m_group = group ? group->name(QString()) : QString();
}

void NewPresetDialog::setPresetName(const QString& name)
{
    m_name = name;
}

void NewPresetDialog::setPresetDescription(const QString& description)
{
    m_description = description;
}
