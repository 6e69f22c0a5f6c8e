#pragma once
// The "Save A Preset" dialog: so far only what the editing window calls;
// the accessors answer what the setters were given. GUI thread.

#include <QDialog>
#include <QSharedPointer>
#include <QString>

class Preset;
class PresetGroup;
class PresetManager;

class NewPresetDialog : public QDialog {
    Q_OBJECT
public:
    NewPresetDialog(PresetManager* manager, bool showExportToApi, QSharedPointer<Preset> preset,
        QWidget* parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());
    ~NewPresetDialog() override;

    // The name of the target group.
    QString presetGroup() const { return m_group; }
    QString presetName() const { return m_name; }
    QString presetDescription() const { return m_description; }
    // -1 (manual) until the aggressiveness choice exists.
    int selectedExposureAgressiveness() const;

    void setPresetGroup(PresetGroup* group);
    void setPresetName(const QString& name);
    void setPresetDescription(const QString& description);

signals:
    void requestExportToAPI(QWidget* parent);

private:
    QString m_group;
    QString m_name;
    QString m_description;
};
