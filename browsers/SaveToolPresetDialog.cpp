/*
 * Runs the name check behind the OK button. The typed name and its file-name form are compared
 * with the built-in names, which block saving, and then with the user's names, which need a yes;
 * only then is the dialog accepted. Both message boxes are replaceable functions, so this path
 * also runs without modal windows.
 */
#include "SaveToolPresetDialog.h"

#include "ui_SaveToolPresetDialog.h"

#include <QMessageBox>

#include "Environment.h"
#include "PresetFileNameSanitizer.h"

static void initToolPresetDialogResources()
{
    // Q_INIT_RESOURCE does not work inside a namespace, so it sits in a function at global scope.
    Q_INIT_RESOURCE(thumbnailview);
}

SaveToolPresetDialog::SaveToolPresetDialog(const QList<QStringList>& builtInGroups, const QStringList& userNames,
    QWidget* parent)
    : QDialog(parent)
    , m_ui(new Ui_SaveToolPresetDialog)
    , m_builtInGroups(builtInGroups)
    , m_userNames(userNames)
{
    initToolPresetDialogResources();
    m_ui->setupUi(this);
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    setStyleSheet(Environment::dialogStyleSheet());
    m_ui->presetNameLineEdit->setAttribute(Qt::WA_MacShowFocusRect, false);

    connect(m_ui->cancelButton, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_ui->okButton, &QPushButton::clicked, this, &SaveToolPresetDialog::savePreset);
    connect(m_ui->presetNameLineEdit, &QLineEdit::textChanged, this,
        [this](const QString& text) { m_ui->okButton->setEnabled(!text.isEmpty()); });
    // An empty field sends no textChanged at the start, so the button has to be disabled by hand.
    m_ui->okButton->setEnabled(false);

    m_information = [](QWidget* parent, const QString& title, const QString& text) {
        QMessageBox::information(parent, title, text);
    };
    m_question = [](QWidget* parent, const QString& title, const QString& text) {
        return QMessageBox::question(parent, title, text, QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
    };
}

SaveToolPresetDialog::~SaveToolPresetDialog()
{
    delete m_ui;
}

QString SaveToolPresetDialog::presetName() const
{
    return m_ui->presetNameLineEdit->text();
}

QLineEdit* SaveToolPresetDialog::nameEdit() const
{
    return m_ui->presetNameLineEdit;
}

void SaveToolPresetDialog::setMessageBoxes(Information information, Question question)
{
    // Both functions replace the defaults and must be callable, since savePreset() invokes them
    // without a check.
    m_information = std::move(information);
    m_question = std::move(question);
}

void SaveToolPresetDialog::savePreset()
{
    const QString name = presetName();
    // The manager writes the file under the sanitised name: "Sunset?" lands
    // on the file of "Sunset".
    const QString fileName = PresetFileNameSanitizer::sanitizeFileName(name);
    const auto taken = [&](const QStringList& names) { return names.contains(name) || names.contains(fileName); };

    // Built-in names come first: a name found in both lists is refused without a question about
    // replacing.
    for (const QStringList& group : m_builtInGroups) {
        if (taken(group)) {
            m_information(this, windowTitle(),
                tr("A built-in preset with the name '%1' already exists. Please enter a different name.").arg(name));
            return;
        }
    }
    // The question is asked only when the name is taken. Answering No leaves the dialog open for
    // another name.
    if (taken(m_userNames)
        && !m_question(this, windowTitle(),
            tr("A preset with the name '%1' already exists. Do you want to replace the existing preset with a new "
               "one?")
                .arg(name)))
        return;
    accept();
}
