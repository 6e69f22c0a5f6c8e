#pragma once
// Asks for the name of a tool preset: refuses a built-in name, asks before
// replacing a user preset and otherwise accepts. The caller saves the file
// under presetName() after an accepted exec(). Names are compared both as
// typed and in the file-name form the tool-preset manager writes, so a
// name that would land on an existing user file always asks first and one
// that would read as a built-in's name is refused.

#include <QDialog>
#include <QList>
#include <QStringList>

#include <functional>

class QLineEdit;
class Ui_SaveToolPresetDialog;

class SaveToolPresetDialog : public QDialog {
    Q_OBJECT
public:
    // The information box (refusal) and the replace question; the defaults
    // are the real modal boxes. The question answers true for Yes.
    using Information = std::function<void(QWidget* parent, const QString& title, const QString& text)>;
    using Question = std::function<bool(QWidget* parent, const QString& title, const QString& text)>;

    SaveToolPresetDialog(const QList<QStringList>& builtInGroups, const QStringList& userNames, QWidget* parent);
    ~SaveToolPresetDialog() override;

    // The name as typed, not trimmed.
    QString presetName() const;
    QLineEdit* nameEdit() const;

    void setMessageBoxes(Information information, Question question);

public slots:
    void savePreset();

private:
    Ui_SaveToolPresetDialog* m_ui;
    QList<QStringList> m_builtInGroups;
    QStringList m_userNames;
    Information m_information;
    Question m_question;
};
