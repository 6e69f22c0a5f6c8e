#pragma once
// Asks for the name of a tool preset: refuses a built-in name, asks before
// replacing a user preset and otherwise accepts. The caller saves the file
// under presetName() after an accepted exec().

#include <QDialog>
#include <QList>
#include <QStringList>

class QLineEdit;
class QPushButton;

class SaveToolPresetDialog : public QDialog {
    Q_OBJECT
public:
    SaveToolPresetDialog(const QList<QStringList>& builtInGroups, const QStringList& userNames, QWidget* parent);

    // The name as typed, not trimmed.
    QString presetName() const;
    QLineEdit* nameEdit() const { return m_nameEdit; }

public slots:
    void savePreset();

private:
    QList<QStringList> m_builtInGroups;
    QStringList m_userNames;
    QLineEdit* m_nameEdit;
    QPushButton* m_okButton;
};
