#pragma once
// Asks what to do with a preset whose name is taken in the group it is
// brought into: skip it (0, also when the dialog is closed or Escape is
// pressed), overwrite the existing preset (1), or add it under a new name
// (2). The line edit proposes the first free "<name> <n>"; Change name is
// enabled only while the typed name is not empty and free in the group. The dialog
// changes nothing; the caller acts on exec() and newName().

#include <QDialog>
#include <QSharedPointer>
#include <QString>

class Preset;
class PresetGroup;
class Ui_PresetNameCollisionDialog;

class PresetNameCollisionDialog : public QDialog {
    Q_OBJECT
public:
    // group (not owned) is the target group that holds a preset of the
    // preset's name.
    PresetNameCollisionDialog(QSharedPointer<Preset> preset, PresetGroup* group, QWidget* parent);
    ~PresetNameCollisionDialog() override;

    // The line edit's text as typed.
    QString newName() const;
    // The preset's name, a blank and the first number from 1 that gives a
    // name no preset of the group has.
    QString uniqueName() const;
    // Whether the group has a preset of exactly that name.
    bool isDuplicate(const QString& name) const;

private slots:
    void validateSaveAs();

private:
    Ui_PresetNameCollisionDialog* m_ui;
    QSharedPointer<Preset> m_preset;
    PresetGroup* m_group;
};
