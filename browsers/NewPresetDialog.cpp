/*
 * Runs the save form around two combo boxes, where the group text decides what the name box
 * offers. A change of the group text refills the name box through setPresetGroupName(), and a
 * change of either text lets readyToAccept() decide anew whether Save is enabled. The setters
 * write to the same widgets and so pass through the same checks. The accessors read the widgets
 * directly, which leaves nothing to commit on accept.
 */
#include "NewPresetDialog.h"

#include "Environment.h"
#include "Preset.h"
#include "PresetGroup.h"
#include "PresetManager.h"
#include "ui_NewPresetDialog.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QStandardItemModel>
#include <QStyle>

namespace {

const QChar kArrow(0x21E8);

QString overwriteLabel()
{
    return NewPresetDialog::tr("Choose preset to save over or type new preset name:");
}

QString sceneLabel()
{
    return NewPresetDialog::tr("Choose preset to save over:");
}

} // namespace

NewPresetDialog::NewPresetDialog(PresetManager* manager, bool exportToApi, QSharedPointer<Preset> preset,
    QWidget* parent, Qt::WindowFlags flags)
    : QDialog(parent, flags)
    , m_ui(new Ui_NewPresetDialog)
    , m_manager(manager)
    , m_preset(std::move(preset))
{
    m_ui->setupUi(this);
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);

    // Filled before anything is connected, so no slot of the dialog sees this first fill. Clearing
    // the edit text below empties the group box, though its current row stays 0, a heading.
    populatePresetGroup();

    m_ui->newGroupComboBox->setEditable(true);
    m_ui->newGroupComboBox->clearEditText();
    m_ui->newGroupComboBox->lineEdit()->setPlaceholderText(QObject::tr("<choose or create group>"));
    m_ui->nameComboBox->setVisible(true);
    m_ui->nameComboBox->setEditable(true);
    m_ui->nameComboBox->clearEditText();
    m_ui->nameComboBox->lineEdit()->setPlaceholderText(QObject::tr("<create preset>"));

    if (!exportToApi)
        m_ui->exportToAPIButton->hide();

    setStyleSheet(Environment::dialogStyleSheet());

    if (m_manager)
        connect(m_manager, &PresetManager::presetGroupAdded, this, &NewPresetDialog::presetGroupAdded);
    connect(m_ui->okButton, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_ui->cancelButton, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_ui->nameComboBox, &QComboBox::currentTextChanged, this, &NewPresetDialog::readyToAccept);
    // Slots run in the order of connection: Save is first judged with the old names, then again
    // when the refill by setPresetGroupName() changes the name text.
    connect(m_ui->newGroupComboBox, &QComboBox::currentTextChanged, this, &NewPresetDialog::readyToAccept);
    connect(m_ui->exportToAPIButton, &QPushButton::clicked, this, [this] { emit requestExportToAPI(this); });
    connect(m_ui->newGroupComboBox, &QComboBox::currentTextChanged, this, &NewPresetDialog::setPresetGroupName);

    readyToAccept();
    m_ui->exposureLlabel->hide();
    m_ui->exposureOptionGroup->hide();

    if (Environment::isLumvane()) {
        m_ui->newGroupComboBox->setToolTip(tr("Pick a preset collection, or type a new collection name here"));
        setExposureAgressiveness();
    }
}

NewPresetDialog::~NewPresetDialog()
{
    delete m_ui;
}

// A heading is an ordinary row without item data, made unselectable through the combo's model. It
// still counts as a row, so combo rows do not match positions in m_offeredGroups.
void NewPresetDialog::appendHeading(const QString& text)
{
    QComboBox* combo = m_ui->newGroupComboBox;
    combo->addItem(QIcon(), QStringLiteral("%1 %2").arg(kArrow, text));
    if (auto* model = qobject_cast<QStandardItemModel*>(combo->model()))
        if (QStandardItem* item = model->item(combo->count() - 1))
            item->setFlags(item->flags() & ~Qt::ItemIsSelectable);
}

// Lists the groups that are not read-only, scene groups first. With none of them, or no manager,
// the plain row "My Presets" offers a name but carries no group pointer.
void NewPresetDialog::populatePresetGroup()
{
    QComboBox* combo = m_ui->newGroupComboBox;
    combo->clear();
    m_offeredGroups.clear();
    m_ui->okButton->setEnabled(false);

    const QList<PresetGroup*> groups = m_manager ? m_manager->groups() : QList<PresetGroup*>();
    appendHeading(Environment::isLumvane() ? tr("Smart Preset Collections") : tr("AI Preset Groups"));
    for (PresetGroup* group : groups) {
        if (group && group->isCategoryGroup() && !group->isReadOnly()) {
            combo->addItem(group->name(QString()), QVariant::fromValue(group));
            m_offeredGroups << group;
        }
    }
    appendHeading(tr("Preset Folders"));
    for (PresetGroup* group : groups) {
        if (group && !group->isCategoryGroup() && !group->isReadOnly()) {
            combo->addItem(group->name(QString()), QVariant::fromValue(group));
            m_offeredGroups << group;
        }
    }
    if (m_offeredGroups.isEmpty())
        combo->addItem(tr("My Presets"));

    combo->setCurrentIndex(0);
    // Row 0 became current when it entered the empty combo, so setCurrentIndex(0) has no change to
    // report and the signal is sent by hand.
    emit combo->currentIndexChanged(0);
}

void NewPresetDialog::presetGroupAdded(PresetGroup*)
{
    populatePresetGroup();
}

void NewPresetDialog::setPresetGroupName(QString name)
{
    PresetGroup* group = m_manager ? m_manager->group(name) : nullptr;
    QComboBox* names = m_ui->nameComboBox;
    // Read before clear(), which empties the edit text too; otherwise a typed name would be lost
    // at each letter typed into the group box.
    const QString remembered = names->currentText();
    names->clear();

    if (group) {
        names->setEditable(!group->isCategoryGroup());
        const int subCategory = m_preset ? m_preset->subCategory() : 0;
        for (const QSharedPointer<Preset>& preset : group->presets()) {
            if (!group->isRootCategoryPreset(preset))
                continue;
            const QSharedPointer<Preset> variant = group->subCategoryPreset(preset, subCategory);
            // The row shows the root preset's name and carries the variant's name as data, which
            // presetName() returns while the box is not editable.
            names->addItem(preset->name(QString()), (variant ? variant : preset)->name(QString()));
        }
        if (group->isCategoryGroup()) {
            m_ui->label->setText(sceneLabel());
            // The first row added became current by itself. If the remembered name is not in this
            // group, -1 takes that choice back, so presetName() is empty and Save stays off until
            // a scene is picked.
            if (group->preset(remembered, QString()))
                names->setCurrentText(remembered);
            else
                names->setCurrentIndex(-1);
        } else {
            m_ui->label->setText(overwriteLabel());
            // Replaces the first preset's name, which the refill put into the edit line; with
            // nothing remembered the box ends up empty instead of naming a preset to save over.
            names->setCurrentText(remembered);
        }
    } else {
        names->setEditable(true);
        m_ui->label->setText(overwriteLabel());
        names->setCurrentText(remembered);
    }
    names->style()->unpolish(names);
    names->style()->polish(names);
}

// Both texts must be filled, and an unknown group name is accepted as a new group. In a known
// group that is not read-only, an existing preset must be writable, while a new name needs a group
// that is appendable. Without a manager only the two texts count.
void NewPresetDialog::readyToAccept()
{
    const QString groupName = presetGroup();
    const QString name = presetName();
    bool ok = !groupName.isEmpty() && !name.isEmpty();
    if (ok && m_manager) {
        if (PresetGroup* group = m_manager->findGroup(groupName)) {
            if (group->isReadOnly()) {
                ok = false;
            } else if (const QSharedPointer<Preset> existing = group->preset(name, QString())) {
                ok = !existing->isReadOnly();
            } else {
                ok = group->isAppendable();
            }
        }
    }
    m_ui->okButton->setEnabled(ok);
}

// The label follows the group even when it is not offered. Selecting its row changes the group
// text, which makes the connected slots refill the names.
void NewPresetDialog::setPresetGroup(PresetGroup* group)
{
    if (group) {
        m_ui->label->setText(group->isCategoryGroup() ? sceneLabel() : overwriteLabel());
    } else {
        m_ui->newGroupComboBox->setEditText(QString());
        m_ui->label->setText(overwriteLabel());
    }
    if (!group || !m_offeredGroups.contains(group))
        return;
    QComboBox* combo = m_ui->newGroupComboBox;
    for (int row = 0; row < combo->count(); ++row) {
        if (combo->itemData(row).value<PresetGroup*>() == group) {
            combo->setCurrentIndex(row);
            return;
        }
    }
}

void NewPresetDialog::setPresetName(QString name)
{
    m_ui->nameComboBox->setCurrentText(name);
}

void NewPresetDialog::setPresetDescription(QString description)
{
    m_ui->descriptionPlainTextEdit->setPlainText(description);
}

QString NewPresetDialog::presetGroup() const
{
    return m_ui->newGroupComboBox->currentText().simplified();
}

QString NewPresetDialog::presetName() const
{
    QComboBox* names = m_ui->nameComboBox;
    if (names->isEditable())
        return names->currentText();
    return names->itemData(names->currentIndex()).toString();
}

QString NewPresetDialog::presetDescription() const
{
    return m_ui->descriptionPlainTextEdit->toPlainText().trimmed();
}

bool NewPresetDialog::sourceCarriesAggressiveness() const
{
    return m_preset && m_preset->params(0)->ASSOn;
}

void NewPresetDialog::setExposureAgressiveness()
{
    if (sourceCarriesAggressiveness())
        return;
    m_ui->exposureLlabel->show();
    m_ui->exposureOptionGroup->show();
    m_ui->manualButton->setChecked(true);
}

int NewPresetDialog::selectedExposureAgressiveness() const
{
    // The source's own value goes first: the choice stays hidden in that case, so the buttons say
    // nothing.
    if (sourceCarriesAggressiveness())
        return m_preset->params(0)->aggressive;
    if (m_ui->manualButton->isChecked())
        return -1;
    if (m_ui->highButton->isChecked())
        return 2;
    if (m_ui->medButton->isChecked())
        return 1;
    if (m_ui->lowButton->isChecked())
        return 0;
    return -1;
}

void NewPresetDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
}

void NewPresetDialog::keyPressEvent(QKeyEvent* event)
{
    // Neither press may trigger the default button.
    if (event->key() == Qt::Key_Return
        || (event->key() == Qt::Key_Enter && (event->modifiers() & Qt::KeypadModifier))) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

// Return saves on release because its press was swallowed. With the focus in the description the
// key belongs to the text and the dialog stays open. Keypad Enter is swallowed on press too, but
// does nothing here.
void NewPresetDialog::keyReleaseEvent(QKeyEvent* event)
{
    if (event->key() != Qt::Key_Return) {
        QWidget::keyReleaseEvent(event);
        return;
    }
    event->accept();
    if (!m_ui->okButton->isEnabled() || m_ui->descriptionPlainTextEdit->hasFocus())
        return;
    accept();
    QWidget::keyReleaseEvent(event);
}
