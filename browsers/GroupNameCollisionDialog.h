#pragma once
// Asks what to do with a group whose name the catalogue already has: skip
// it (0, also on close or Escape), combine it with the existing group (1,
// disabled when that group is read-only), or add it under a new name (2).
// The line edit proposes the first free "<name> <n>"; Change name is
// enabled only for a non-empty name no group has. The dialog changes
// nothing; the caller acts on exec() and newName().

#include <QDialog>
#include <QString>

class PresetGroup;
class PresetManager;
class Ui_GroupNameCollisionDialog;

class GroupNameCollisionDialog : public QDialog {
    Q_OBJECT
public:
    // incoming, existing and manager are not owned; existing is only read
    // here.
    GroupNameCollisionDialog(PresetGroup* incoming, PresetGroup* existing, PresetManager* manager, QWidget* parent);
    ~GroupNameCollisionDialog() override;

    // The line edit's text as typed.
    QString newName() const;
    // The incoming group's name, a blank and the first number from 1 that
    // gives a name no group of the catalogue has.
    QString uniqueName() const;
    // Whether the catalogue has a group of exactly that name.
    bool isDuplicate(const QString& name) const;

private slots:
    void validateButtons();

private:
    Ui_GroupNameCollisionDialog* m_ui;
    PresetGroup* m_group;
    PresetManager* m_manager;
};
