#pragma once
// Asks for the name of a new scene group; Save is enabled only for a
// non-empty name that no group of the catalogue has.

#include <QDialog>
#include <QString>

class PresetManager;
class Ui_NewSceneGroupDialog;

class NewSceneGroupDialog : public QDialog {
    Q_OBJECT
public:
    explicit NewSceneGroupDialog(QWidget* parent);
    ~NewSceneGroupDialog() override;

    // The catalogue the name is checked against (not owned); set it before
    // the name first changes.
    void setPresetManager(PresetManager* manager);
    void setGroupName(const QString& name);
    // The name as typed, not trimmed.
    QString groupName() const;

    void readyToAccept();

private:
    Ui_NewSceneGroupDialog* m_ui;
    PresetManager* m_manager = nullptr;
};
