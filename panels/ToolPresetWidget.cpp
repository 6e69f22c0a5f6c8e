/*
 * Fills a combo box with preset names and sends picks, saves, deletions, exports and imports to
 * the manager handed to setManager. Rows carry their preset type as item data, and separators
 * divide the groups. The name last applied or saved is kept per image path, so that a change of
 * image can restore the selection. While a preset is being applied, m_activating is set, and
 * deactivateCurrentPreset does nothing. Commands that need the manager return early until one is
 * set.
 */
#include "ToolPresetWidget.h"

#include <QAbstractItemView>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontMetrics>
#include <QListView>
#include <QLoggingCategory>
#include <QMenu>
#include <QSettings>
#include <QStandardPaths>

#include "PresetFileNameSanitizer.h"
#include "SaveToolPresetDialog.h"
#include "ToolPresetManager.h"
#include "ui_ToolPresetWidget.h"

ToolPresetWidget::ToolPresetWidget(QWidget* parent)
    : QWidget(parent)
    , m_ui(std::make_unique<Ui_ToolPresetWidget>())
{
    m_ui->setupUi(this);
    initComboBox();
    initMenu();
    // The activated signal comes from a choice by the user, not from setCurrentIndex, so code here
    // can change the selection without applying a preset.
    connect(m_ui->comboBox, QOverload<int>::of(&QComboBox::activated), this, &ToolPresetWidget::activatePreset);
    m_ui->comboBox->view()->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // Default dialogs, in place until setDialogs swaps them. The name is written only on
    // acceptance, so a cancelled dialog leaves the caller's string as it was.
    m_nameDialog = [](QWidget* parent, const QList<QStringList>& groups, const QStringList& users, QString* name) {
        SaveToolPresetDialog dialog(groups, users, parent);
        if (dialog.exec() != QDialog::Accepted)
            return false;
        *name = dialog.presetName();
        return true;
    };
    m_saveFileDialog = [](QWidget* parent, const QString& title, const QString& start, const QString& filter) {
        return QFileDialog::getSaveFileName(parent, title, start, filter);
    };
    m_openFileDialog = [](QWidget* parent, const QString& title, const QString& start, const QString& filter) {
        return QFileDialog::getOpenFileName(parent, title, start, filter);
    };
}

// Defined here, where Ui_ToolPresetWidget is a complete type: the header only declares it, and the
// unique_ptr needs the full type to delete it.
ToolPresetWidget::~ToolPresetWidget() = default;

QComboBox* ToolPresetWidget::comboBox() const
{
    return m_ui->comboBox;
}

void ToolPresetWidget::setDialogs(NameDialog nameDialog, FileDialog saveFileDialog, FileDialog openFileDialog)
{
    m_nameDialog = std::move(nameDialog);
    m_saveFileDialog = std::move(saveFileDialog);
    m_openFileDialog = std::move(openFileDialog);
}

void ToolPresetWidget::initComboBox()
{
    auto* list = qobject_cast<QListView*>(m_ui->comboBox->view());
    if (!list)
        return;
    // Keeps the drop-down list wide enough for its longest name, even where the closed box is
    // narrower. A longest name of 120 pixels gives a minimum of 160. It runs again on each
    // insertion and removal, so the list can also become narrower.
    auto adjust = [this, list] {
        const QFontMetrics metrics(list->font());
        int widest = 0;
        for (int i = 0; i < m_ui->comboBox->count(); ++i)
            widest = qMax(widest, metrics.horizontalAdvance(m_ui->comboBox->itemText(i)));
        list->setMinimumWidth(widest + 40);
    };
    QAbstractItemModel* model = m_ui->comboBox->model();
    connect(model, &QAbstractItemModel::rowsInserted, this, adjust);
    connect(model, &QAbstractItemModel::rowsRemoved, this, adjust);
    adjust();
}

void ToolPresetWidget::initMenu()
{
    m_menu = new QMenu(this);
    m_menu->setObjectName(QStringLiteral("presetMenu"));
    connect(m_menu, &QMenu::aboutToShow, this, &ToolPresetWidget::rebuildMenu);
    m_ui->presetMenuButton->setMenu(m_menu);
    m_menu->setFixedWidth(m_menu->width() * 2);
}

// Runs each time the menu is about to open, so the enabled states follow the selection of that
// moment. Saving is offered only with no preset selected, which is the state
// deactivateCurrentPreset leaves. Deleting needs a selected preset of the user's.
void ToolPresetWidget::rebuildMenu()
{
    m_menu->clear();
    const int current = m_ui->comboBox->currentIndex();
    QAction* save = m_menu->addAction(tr("Save preset..."), this, &ToolPresetWidget::savePreset);
    save->setEnabled(current < 0);
    QAction* remove = m_menu->addAction(tr("Delete preset"), this, &ToolPresetWidget::deletePreset);
    // The index is tested first because index -1 has no data and would read as type 0.
    remove->setEnabled(current >= 0 && getToolPresetType(current) == USER_DEFINED);
    m_menu->addAction(tr("Export preset..."), this, &ToolPresetWidget::exportPreset);
    m_menu->addAction(tr("Import preset..."), this, &ToolPresetWidget::importPreset);
}

void ToolPresetWidget::setManager(ToolPresetManager* manager)
{
    m_manager = manager;
    setPresetNames(manager->getBuiltInPresetNames(), manager->getUserDefinedPresetNames());
    connect(manager, &ToolPresetManager::presetAdded, this, &ToolPresetWidget::onPresetAdded);
    connect(manager, &ToolPresetManager::presetRemoved, this, &ToolPresetWidget::onPresetRemoved);
    connect(manager, &ToolPresetManager::presetUpdated, this, &ToolPresetWidget::onPresetUpdated);
}

// Appends to what the combo box already holds. A separator goes in only between non-empty parts:
// groups {A, B}, {} and {C} with user name D give A, B, separator, C, separator, D, which is six
// rows with C at row 3.
void ToolPresetWidget::setPresetNames(const QList<QStringList>& groups, const QStringList& userNames)
{
    QComboBox* combo = m_ui->comboBox;
    for (const QStringList& group : groups) {
        if (combo->count() > 0 && !group.isEmpty())
            combo->insertSeparator(combo->count());
        for (const QString& name : group)
            combo->addItem(name, int(BUILT_IN));
    }
    if (combo->count() > 0 && !userNames.isEmpty())
        combo->insertSeparator(combo->count());
    for (const QString& name : userNames)
        combo->addItem(name, int(USER_DEFINED));
    // A combo box selects the first item added to it when it was empty; this undoes that, so no
    // preset looks active before one is picked.
    combo->setCurrentIndex(-1);
}

void ToolPresetWidget::setCurrentImageFilePath(const QString& path)
{
    m_currentImageFilePath = path;
    const auto it = m_lastPresets.constFind(path);
    // A remembered name that is no longer in the list gives -1 from findText, which clears the
    // selection just as an image without an entry does. Only the display changes; no preset is
    // applied.
    m_ui->comboBox->setCurrentIndex(
        it == m_lastPresets.constEnd() ? -1 : m_ui->comboBox->findText(it.value(), Qt::MatchExactly | Qt::MatchCaseSensitive));
}

void ToolPresetWidget::deactivateCurrentPreset()
{
    // Applying a preset may change the panel's controls, and that must not count as a manual edit
    // that drops the preset being applied.
    if (m_activating)
        return;
    m_ui->comboBox->setCurrentIndex(-1);
    m_lastPresets.remove(m_currentImageFilePath);
}

// The name is stored under the current image path after the manager has applied the preset. The
// flag covers both steps, so a deactivation arriving in between cannot clear the selection.
void ToolPresetWidget::activatePreset(int index)
{
    if (index < 0 || !m_manager)
        return;
    const QString name = m_ui->comboBox->itemText(index);
    m_activating = true;
    m_manager->activatePreset(name, ToolPresetType(getToolPresetType(index)));
    m_lastPresets.insert(m_currentImageFilePath, name);
    m_activating = false;
}

void ToolPresetWidget::onPresetAdded(const QString& name)
{
    // The name may already have a row, so it is looked up first to avoid a duplicate.
    if (m_ui->comboBox->findText(name, Qt::MatchExactly | Qt::MatchCaseSensitive) < 0)
        addComboBoxItem(name);
}

void ToolPresetWidget::addComboBoxItem(const QString& name)
{
    QComboBox* combo = m_ui->comboBox;
    // The last row tells whether the user's part has begun. If it is not a user preset, a
    // separator starts that part; further user presets follow without one.
    if (combo->count() > 0 && getToolPresetType(combo->count() - 1) != USER_DEFINED)
        combo->insertSeparator(combo->count());
    combo->addItem(name, int(USER_DEFINED));
}

void ToolPresetWidget::onPresetRemoved(const QString& name)
{
    const int index = m_ui->comboBox->findText(name, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (index < 0)
        return;
    // Noted before the removal, because removeItem can move the current index to a neighbouring
    // row, which would then show a preset that was not applied.
    const bool selected = index == m_ui->comboBox->currentIndex();
    m_ui->comboBox->removeItem(index);
    if (selected)
        m_ui->comboBox->setCurrentIndex(-1);
}

// Applies the updated preset again and remembers it for the current image, under the same flag as
// activatePreset. The combo box selection is left alone.
void ToolPresetWidget::onPresetUpdated(const QString& name)
{
    if (!m_manager)
        return;
    m_activating = true;
    m_manager->activatePreset(name, USER_DEFINED);
    m_lastPresets.insert(m_currentImageFilePath, name);
    m_activating = false;
}

int ToolPresetWidget::getToolPresetType(int index) const
{
    // Separator rows and index -1 carry no data under this role and give 0, so callers must rule
    // them out where 0 would mislead.
    return m_ui->comboBox->itemData(index, Qt::UserRole).toInt();
}

void ToolPresetWidget::selectName(const QString& name)
{
    m_ui->comboBox->setCurrentIndex(m_ui->comboBox->findText(name, Qt::MatchExactly | Qt::MatchCaseSensitive));
    m_lastPresets.insert(m_currentImageFilePath, name);
}

// Adds a row only for a name that was not known, then selects it. The row must exist first, or
// selectName would find nothing and clear the selection.
void ToolPresetWidget::rememberSaved(const QString& name, bool wasUserName)
{
    if (!wasUserName)
        addComboBoxItem(name);
    selectName(name);
}

void ToolPresetWidget::savePreset()
{
    if (!m_manager)
        return;
    // Taken before the save, so that it tells whether the name already existed. The combo box is
    // searched again after the save, because a presetAdded signal may have added the row by then.
    const QStringList userNames = m_manager->getUserDefinedPresetNames();
    QString typed;
    if (!m_nameDialog(this, m_manager->getBuiltInPresetNames(), userNames, &typed))
        return;
    const QString name = PresetFileNameSanitizer::sanitizeFileName(typed);
    if (!m_manager->savePreset(name)) {
        qWarning() << "Tool preset not saved:" << name;
        return;
    }
    rememberSaved(name, userNames.contains(name) || m_ui->comboBox->findText(name, Qt::MatchExactly | Qt::MatchCaseSensitive) >= 0);
}

void ToolPresetWidget::deletePreset()
{
    const int index = m_ui->comboBox->currentIndex();
    if (index < 0 || !m_manager)
        return;
    const QString name = m_ui->comboBox->itemText(index);
    // The name was copied first, since the index no longer refers to it after this line. With the
    // row gone before the manager is told, onPresetRemoved finds nothing and returns.
    m_ui->comboBox->removeItem(index);
    m_ui->comboBox->setCurrentIndex(-1);
    m_manager->deletePreset(name);
}

// Needs a manager; exportPreset and importPreset check for one before they call it. The preset
// directory is part of the key, so managers with different directories remember their paths
// separately.
QString ToolPresetWidget::savePathKey() const
{
    return m_manager->getPresetDirectory() + QStringLiteral("PresetSavePath");
}

void ToolPresetWidget::exportPreset()
{
    if (!m_manager)
        return;
    const QString extension = m_manager->getPresetFileExtension();
    const QString filter = QStringLiteral("*.") + extension;
    const QString selected = m_ui->comboBox->currentText();
    const QString suggested = PresetFileNameSanitizer::sanitizeFileName(selected.isEmpty() ? tr("Preset") : selected);
    const QFileInfo last(QSettings().value(savePathKey()).toString());
    // Starts in the folder of the last file if that file still exists, otherwise on the desktop.
    // An empty setting counts as not existing.
    const QString start = last.exists() ? QFileInfo(last.canonicalFilePath()).absolutePath()
                                        : QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    QString path = m_saveFileDialog(this, tr("Export to file\u2026"), start + QLatin1Char('/') + suggested, filter);
    if (path.isEmpty())
        return;
    // The comparison is case-sensitive and looks at the end only: with extension "abc", "look"
    // becomes "look.abc" and "look.xml" becomes "look.xml.abc".
    if (!path.endsWith(QLatin1Char('.') + extension))
        path += QLatin1Char('.') + extension;
    m_manager->exportPreset(path);
    // Stored after the export because canonicalFilePath returns an empty string for a file that
    // does not exist. If no file was written, the next export starts on the desktop again.
    QSettings().setValue(savePathKey(), QFileInfo(path).canonicalFilePath());
}

void ToolPresetWidget::importPreset()
{
    if (!m_manager)
        return;
    const QString start = QSettings()
                              .value(savePathKey(), QStandardPaths::writableLocation(QStandardPaths::DesktopLocation))
                              .toString();
    const QString filter = QStringLiteral("*.") + m_manager->getPresetFileExtension() + QStringLiteral(" *.xml");
    const QString path = m_openFileDialog(nullptr, tr("Import preset"), start, filter);
    if (path.isEmpty())
        return;
    // The chosen file becomes the starting point for the next import or export, whether or not the
    // save below succeeds.
    QSettings().setValue(savePathKey(), QFileInfo(path).canonicalFilePath());
    m_manager->importPreset(path);
    // The complete base name, so that "my.look" stays "my.look".
    const QString name = PresetFileNameSanitizer::sanitizeFileName(QFileInfo(path).completeBaseName());
    const QStringList userNames = m_manager->getUserDefinedPresetNames();
    // The import is followed by a save under the file's name, which makes it a user preset. If
    // that fails, the list and the selection stay as they were.
    if (!m_manager->savePreset(name)) {
        qWarning() << "Imported tool preset not saved:" << name;
        return;
    }
    rememberSaved(name, userNames.contains(name) || m_ui->comboBox->findText(name, Qt::MatchExactly | Qt::MatchCaseSensitive) >= 0);
}
