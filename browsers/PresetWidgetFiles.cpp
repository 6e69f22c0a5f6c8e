// Export of presets and groups to preset files, and import of such files
// into the catalogue with every name clash settled in a dialog.
#include "PresetWidget.h"

#include "Environment.h"
#include "GroupNameCollisionDialog.h"
#include "NewSceneGroupDialog.h"
#include "Preset.h"
#include "PresetCatalogItem.h"
#include "PresetDirectorySaver.h"
#include "PresetFile.h"
#include "PresetFileNameSanitizer.h"
#include "PresetGroup.h"
#include "PresetGroupItem.h"
#include "PresetItem.h"
#include "PresetManager.h"
#include "PresetModel.h"
#include "PresetNameCollisionDialog.h"
#include "PresetThumbnailCategoryView.h"
#include "ui_PresetWidget.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QItemSelectionModel>
#include <QLoggingCategory>
#include <QMessageBox>
#include <QPushButton>
#include <QSettings>
#include <QStandardPaths>
#include <QTreeView>

Q_LOGGING_CATEGORY(lcPresetImport, "presets.import")

namespace {

// Holds the full path of a file, not a folder. Export and import both read and write it, so each
// opens its file dialog where the other was last used.
const char kSavePathKey[] = "presetSavePath";
// Language key under which the names given during an import are stored, whether generated or typed
// in a dialog.
const QString kUserLanguage = QStringLiteral("user");

// The pointer travels through the model as a void*, so the cast back must name the base type;
// callers then tell groups from presets with dynamic_cast. An invalid index yields an empty
// QVariant and so null, which lets callers pass a current index without checking it first.
PresetCatalogItem* catalogItemAt(const QModelIndex& index)
{
    return static_cast<PresetCatalogItem*>(index.data(PresetModel::CatalogItemRole).value<void*>());
}

QString desktopFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
}

// The folder of the last exported or imported file, else the desktop.
QString exportFolder()
{
    const QString saved = QSettings().value(QLatin1String(kSavePathKey)).toString();
    const QFileInfo info(saved);
    // The file itself must still exist, not just its folder: once it is deleted or renamed, the
    // dialog starts on the desktop again. For an existing /data/sets/a.x the result is /data/sets.
    if (!saved.isEmpty() && info.exists())
        return info.canonicalPath();
    return desktopFolder();
}

// The preset belongs to `group` afterwards and to no other group's list.
void adopt(const QSharedPointer<Preset>& preset, PresetGroup* group)
{
    // Only takes the preset out of its former group. The caller must append it to `group` right
    // after, as importIntoGroup() does, or it ends up in no list at all.
    PresetGroup* owner = preset->group();
    if (owner && owner != group)
        owner->takePreset(preset);
}

} // namespace

// The real modal dialogs behind each hook. Import and export call only the hooks, so the flow can
// run with other answers put in through setFileDialogs().
PresetWidget::FileDialogs PresetWidget::realFileDialogs()
{
    FileDialogs d;
    d.saveFileName = [](QWidget* parent, const QString& caption, const QString& proposed, const QString& filter) {
        return QFileDialog::getSaveFileName(parent, caption, proposed, filter);
    };
    d.openFileNames = [](QWidget* parent, const QString& caption, const QString& folder, const QString& filter) {
        return QFileDialog::getOpenFileNames(parent, caption, folder, filter);
    };
    // The answer is the dialog's exec() code: importIntoGroup() takes 1 as overwrite, 2 as keep
    // under the new name and anything else as skip. newName is written whatever the answer, so it
    // means something only with 2.
    d.presetCollision = [](QWidget* parent, QSharedPointer<Preset> preset, PresetGroup* group, QString* newName) {
        PresetNameCollisionDialog dialog(preset, group, parent);
        const int answer = dialog.exec();
        *newName = dialog.newName();
        return answer;
    };
    // Same scheme for groups, read by importGroup(): 1 merges into the existing group, 2 adds the
    // group under newName, any other code drops it.
    d.groupCollision = [](QWidget* parent, PresetGroup* incoming, PresetGroup* existing, PresetManager* manager,
                           QString* newName) {
        GroupNameCollisionDialog dialog(incoming, existing, manager, parent);
        const int answer = dialog.exec();
        *newName = dialog.newName();
        return answer;
    };
    // Unlike the two collision hooks, this one leaves *name untouched when the dialog is
    // cancelled; the return value tells the cases apart.
    d.sceneGroupName = [](QWidget* parent, PresetManager* manager, const QString& proposed, QString* name) {
        NewSceneGroupDialog dialog(parent);
        dialog.setPresetManager(manager);
        dialog.setGroupName(proposed);
        if (dialog.exec() != QDialog::Accepted)
            return false;
        *name = dialog.groupName();
        return true;
    };
    d.showResult = [](QMessageBox& box) { box.exec(); };
    d.warning = [](QWidget* parent, const QString& title, const QString& text) {
        QMessageBox::warning(parent, title, text);
    };
    return d;
}

// Replaces the whole set at once. A hook left empty falls back to the real dialog and not to the
// one set before, so passing only saveFileName resets the other six. Afterwards none is empty,
// which matters because the callers invoke them without a check.
void PresetWidget::setFileDialogs(const FileDialogs& dialogs)
{
    const FileDialogs real = realFileDialogs();
    m_dialogs.saveFileName = dialogs.saveFileName ? dialogs.saveFileName : real.saveFileName;
    m_dialogs.openFileNames = dialogs.openFileNames ? dialogs.openFileNames : real.openFileNames;
    m_dialogs.presetCollision = dialogs.presetCollision ? dialogs.presetCollision : real.presetCollision;
    m_dialogs.groupCollision = dialogs.groupCollision ? dialogs.groupCollision : real.groupCollision;
    m_dialogs.sceneGroupName = dialogs.sceneGroupName ? dialogs.sceneGroupName : real.sceneGroupName;
    m_dialogs.showResult = dialogs.showResult ? dialogs.showResult : real.showResult;
    m_dialogs.warning = dialogs.warning ? dialogs.warning : real.warning;
}

// isHidden() looks at the widget's own flag. isVisible() would be false for both views while a
// parent is hidden, and the thumbnail selection would then be used even with the text view chosen.
QItemSelectionModel* PresetWidget::visibleSelectionModel() const
{
    // The view chosen, whether or not the panel is folded.
    return !ui->presetTextView->isHidden() ? ui->presetTextView->selectionModel()
                                           : ui->thumbnailCategoryView->selectionModel();
}

// ---- Export ------------------------------------------------------------------

void PresetWidget::exportPreset()
{
    // Three sources are possible: with no selection the current, perhaps edited, preset; with a
    // preset row that preset, or its whole group if it is a category group; with a group row the
    // group. Only the first selected index counts.
    const QModelIndexList selected = visibleSelectionModel()->selectedIndexes();
    PresetFile file;
    QString suggested;
    if (selected.isEmpty()) {
        if (!m_currentPreset)
            return;
        // Works on a copy, because the renaming and the cleared read-only flag below must not
        // reach the preset in use.
        auto copy = QSharedPointer<Preset>::create();
        copy->copyValues(m_currentPreset);
        copy->setReadOnly(false);
        copy->setGroup(nullptr);
        // The map is changed locally and set back as a whole. Each language gets the suffix, so
        // "Warm" is exported as "Warm - edited" in whichever language it is read.
        QMap<QString, QString> names = copy->names();
        for (QString& name : names)
            name += QStringLiteral(" - ") + tr("edited");
        copy->setNames(names);
        file.setUngroupedPresets({ copy });
        suggested = copy->name(QString());
    } else {
        const QModelIndex first = selected.first();
        PresetCatalogItem* item = catalogItemAt(first);
        if (auto* presetItem = dynamic_cast<PresetItem*>(item)) {
            const QSharedPointer<Preset> preset = presetItem->preset();
            PresetGroup* group = preset ? preset->group() : nullptr;
            // A preset of a category group stands for the group here, so the file gets the group
            // with all it holds and is named after it.
            if (group && group->isCategoryGroup()) {
                file.setGroups({ group });
                suggested = group->name(QString());
            } else if (preset) {
                file.setUngroupedPresets({ preset });
                suggested = first.data(Qt::DisplayRole).toString();
            }
        } else if (auto* groupItem = dynamic_cast<PresetGroupItem*>(item)) {
            if (groupItem->group()) {
                file.setGroups({ groupItem->group() });
                suggested = first.data(Qt::DisplayRole).toString();
            }
        }
    }

    const QString extension = Environment::presetExtension();
    // Only the name is sanitised; folder and extension are joined to it afterwards, so their
    // separators and dot are left alone.
    const QString proposed
        = exportFolder() + QLatin1Char('/') + PresetFileNameSanitizer::sanitizeFileName(suggested) + extension;
    QString path = m_dialogs.saveFileName(this, tr("Export to file\u2026"), proposed, QStringLiteral("*") + extension);
    if (path.isEmpty())
        return;
    // The dialog may return a name typed without the extension. The comparison is case-sensitive,
    // so an ending in other letter case gets the extension appended as well.
    if (!path.endsWith(extension))
        path += extension;
    if (!file.save(path, true)) {
        m_dialogs.warning(this, tr("Export preset"),
            tr("The preset file could not be written to %1.").arg(QDir::toNativeSeparators(path)));
        return;
    }
    // Stored only after a successful save: canonicalFilePath() returns an empty string for a file
    // that does not exist, and a failed export should not change the remembered place.
    QSettings().setValue(QLatin1String(kSavePathKey), QFileInfo(path).canonicalFilePath());
    emit appEventGenerated("presets", "export");
}

// ---- Import ------------------------------------------------------------------

void PresetWidget::importPreset()
{
    if (!m_presetManager)
        return;
    const QString extension = Environment::presetExtension();
    const QString start = QSettings().value(QLatin1String(kSavePathKey), desktopFolder()).toString();
    const QStringList paths = m_dialogs.openFileNames(
        nullptr, tr("Import presets"), start, QStringLiteral("*") + extension + QStringLiteral(" *.xml"));
    if (paths.isEmpty())
        return;
    // The first chosen file is remembered even if it turns out to be unreadable, since the next
    // dialog only needs a place to start.
    QSettings().setValue(QLatin1String(kSavePathKey), QFileInfo(paths.first()).canonicalFilePath());

    // These four collect results over all files, so that a single box at the end reports the whole
    // import.
    QStringList reported;
    QStringList unreadable;
    QString ungroupedTarget;
    bool sceneImported = false;
    for (const QString& path : paths) {
        qCDebug(lcPresetImport).noquote() << "Attempting to import preset file" << path;
        const PresetFile file = PresetFile::fromFile(path, false, true);
        // A file that parses but holds neither groups nor presets is reported as unreadable too.
        if (file.hasError() || (file.groups().isEmpty() && file.ungroupedPresets().isEmpty())) {
            // Nothing of a file that cannot be read whole reaches the
            // catalogue.
            qCWarning(lcPresetImport).noquote() << "Skipping preset file" << path << ": it could not be read"
                                                << file.errorString();
            // The groups are plain pointers that nothing has taken over yet, so they have to be
            // deleted here.
            qDeleteAll(file.groups());
            unreadable << QFileInfo(path).fileName();
            continue;
        }

        // A file of loose presets names no group, so the target comes from the current row: its
        // group, or the group its preset belongs to.
        if (file.groups().isEmpty()) {
            PresetGroup* candidate = nullptr;
            PresetCatalogItem* item = catalogItemAt(visibleSelectionModel()->currentIndex());
            if (auto* groupItem = dynamic_cast<PresetGroupItem*>(item))
                candidate = groupItem->group();
            else if (auto* presetItem = dynamic_cast<PresetItem*>(item))
                candidate = presetItem->preset() ? presetItem->preset()->group() : nullptr;
            // Presets go into the chosen group only if it is writable, is no category group and
            // has no uuid. In every other case, also with no current row, they go to "Imported
            // Presets".
            if (candidate && !candidate->isReadOnly() && !candidate->isCategoryGroup()
                && candidate->uuid().isEmpty()) {
                ungroupedTarget = candidate->name(QString());
                for (const QSharedPointer<Preset>& preset : file.ungroupedPresets()) {
                    // The uid read from the file is dropped before the preset joins a group of the
                    // catalogue.
                    preset->setUid(0);
                    importIntoGroup(preset, candidate);
                }
            } else {
                ungroupedTarget = tr("Imported Presets");
                appendToImportedPresets(file);
            }
        } else {
            const QList<PresetGroup*> groups = file.groups();
            for (int i = 0; i < groups.size(); ++i) {
                // importGroup() settles what becomes of groups[i] in either outcome, so it must
                // not be touched here afterwards.
                if (importGroup(groups[i], path, &reported, &sceneImported) == GroupImport::Stop) {
                    // Stop ends the entire import, including files not yet read, and no result box
                    // appears. Groups added before stay. The rest of this file's groups were never
                    // handed over and are released here: with five groups and a stop at index 1,
                    // those are 2, 3 and 4.
                    for (int j = i + 1; j < groups.size(); ++j)
                        groups[j]->deleteLater();
                    return;
                }
            }
        }
        emit appEventGenerated("presets", "import");
    }
    // Added once after the loop, so several files of loose presets going to one group give one
    // entry in the list and not one per file.
    if (!ungroupedTarget.isEmpty())
        reported << ungroupedTarget;
    showImportResult(reported, sceneImported, unreadable);
}

// Takes charge of `group`: it is either handed on through requestSortedAddPresetGroup or released
// with deleteLater(), and the caller keeps no claim to it. A free name is added as it is; on a
// clash, a group with a uuid gets a new name and one without is merged, renamed or dropped as the
// user decides.
PresetWidget::GroupImport PresetWidget::importGroup(
    PresetGroup* group, const QString& sourcePath, QStringList* reported, bool* sceneImported)
{
    // Taken before any renaming. It is the base for numbered proposals and, at the end, shows
    // whether the group still has the name that the source file gives it.
    const QString originalName = group->name(QString());
    PresetGroup* existing = m_presetManager->group(originalName);
    bool added = false;
    if (!existing) {
        emit requestSortedAddPresetGroup(group);
        *reported << originalName;
        added = true;
    } else if (!group->uuid().isEmpty()) {
        qCDebug(lcPresetImport).noquote() << "  SD group, checking for name collision";
        if (Environment::isLumvane()) {
            // Here the incoming group always gets this one fixed name. A group already holding it
            // is removed first, so the name is free when the new group is added.
            const QString smartName = Environment::preclonedLumvaneGroupName();
            if (PresetGroup* precloned = m_presetManager->group(smartName))
                m_presetManager->removeGroup(precloned);
            group->setName(smartName, kUserLanguage);
        } else {
            // Counts up until the name is free. If "Scene" and "Scene-2" exist, the proposal is
            // "Scene-3"; building each try from originalName avoids "Scene-2-3". The loop ends
            // because name(QString()) returns the name just set.
            for (int n = 2; m_presetManager->group(group->name(QString())); ++n)
                group->setName(QStringLiteral("%1-%2").arg(originalName).arg(n), kUserLanguage);
            QString chosen;
            if (!m_dialogs.sceneGroupName(this, m_presetManager, group->name(QString()), &chosen)) {
                group->deleteLater();
                return GroupImport::Stop;
            }
            group->setName(chosen, kUserLanguage);
        }
        emit requestSortedAddPresetGroup(group);
        hideCategoryGroups();
        *reported << group->name(QString());
        *sceneImported = true;
        added = true;
    } else {
        qCDebug(lcPresetImport).noquote() << "  normal group, checking for name collision";
        QString newName;
        const int answer = m_dialogs.groupCollision(this, group, existing, m_presetManager, &newName);
        if (answer == 1) {
            // Each preset can raise its own name question in importIntoGroup(). The presets are
            // held by shared pointers, so those that moved outlive the group released below.
            for (const QSharedPointer<Preset>& preset : group->presets())
                importIntoGroup(preset, existing);
            group->deleteLater();
            *reported << existing->name(QString());
        } else if (answer == 2) {
            group->setName(newName, kUserLanguage);
            emit requestSortedAddPresetGroup(group);
            *reported << newName;
            added = true;
        } else {
            group->deleteLater();
        }
    }
    // The catalogue writes no read-only group itself: only a group it took
    // gets a file in the presets folder.
    if (added && group->isReadOnly())
        keepImportedReadOnlyGroup(
            group, sourcePath, group->name(QString()) != originalName, m_presetManager->groups());
    return GroupImport::Done;
}

// Gives an added read-only group a file in the presets folder and returns whether that worked.
// With its name unchanged the source file is copied as it is; a renamed group is written anew,
// because the source still holds the old name.
bool PresetWidget::keepImportedReadOnlyGroup(
    PresetGroup* group, const QString& sourcePath, bool renamed, const QList<PresetGroup*>& catalogue)
{
    const QString folder = Environment::presetsLocation();
    QDir().mkpath(folder);
    if (!renamed) {
        // Only the file name: no folder of the chosen path reaches the
        // presets folder, and a file there is never replaced.
        const QString fileName = QFileInfo(sourcePath).fileName();
        // Joined without a separator, so the folder has to end in one.
        const QString destination = folder + fileName;
        // QFile::copy() fails if the destination exists, which is what keeps files already there
        // from being replaced.
        const bool copied = QFile::copy(sourcePath, destination);
        qCInfo(lcPresetImport).noquote() << "  Copied read-only preset" << fileName << "to" << destination
                                         << (copied ? "succeeded" : "failed");
        // Set only on success, so the group is never tied to a file that was not created for it.
        if (copied)
            group->setFileName(destination);
        return copied;
    }
    // Under its new name the group alone, with its read-only marks, so that
    // the next start shows it as it was added.
    QStringList taken;
    // Paths are cleaned so that one file written in two ways, such as a//b and a/b, counts as the
    // same. The group's own path is left out, as it must not block itself.
    for (const PresetGroup* other : catalogue)
        if (other != group && !other->fileName().isEmpty())
            taken << QDir::cleanPath(other->fileName());
    const QString destination = PresetDirectorySaver::newFilePath(folder, group, taken);
    PresetFile alone;
    alone.setGroups({ group });
    const bool written = alone.save(destination, false);
    qCInfo(lcPresetImport).noquote() << "  Wrote read-only preset group" << group->name(QString()) << "to"
                                     << destination << (written ? "succeeded" : "failed");
    if (written)
        group->setFileName(destination);
    return written;
}

void PresetWidget::showImportResult(const QStringList& reported, bool sceneImported, const QStringList& unreadable)
{
    // Happens when the user declined every group: there is nothing to tell, so no empty box
    // appears.
    if (reported.isEmpty() && unreadable.isEmpty())
        return;
    QString text;
    if (!reported.isEmpty()) {
        // Names come from the files: shown as text, never as markup.
        QStringList names;
        for (const QString& name : reported)
            names << name.toHtmlEscaped();
        // Rich text needs no closing tag for list items: A and B become "<li>A<li>B".
        const QString items = QStringLiteral("<li>") + names.join(QStringLiteral("<li>"));
        const int count = int(reported.size());
        // One scene group is enough to choose the first wording for the entire list. The count
        // selects the plural form in the translation, while %1 is filled by arg() afterwards.
        text = (sceneImported
                ? tr("<p>Your preset groups have been imported into AI Preset Groups:<ul>%1</ul></p>", "", count)
                : tr("<p>Your presets have been imported into the group(s):<ul>%1</ul></p>", "", count))
                   .arg(items);
    }
    for (const QString& name : unreadable)
        text += QStringLiteral("<p>") + tr("%1 could not be read").arg(name.toHtmlEscaped()) + QStringLiteral("</p>");

    // Lives on the stack, so the showResult hook must be done with it when it returns.
    QMessageBox box(this);
    box.setObjectName(QStringLiteral("smallMessageBox"));
    box.setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint);
    box.setIcon(QMessageBox::NoIcon);
    box.setWindowTitle(tr("Import result"));
    box.setTextFormat(Qt::RichText);
    box.setText(text);
    QPushButton* ok = box.addButton(QMessageBox::Ok);
    if (Environment::isLumvane())
        ok->setStyleSheet(QStringLiteral("QPushButton:hover {background-color: #515153;} QPushButton{border-color: "
                                         "#E6932E; background-color: transparent; color:#E6932E;}"));
    m_dialogs.showResult(box);
}

// Puts one preset into a group and asks if its name is taken there. With any answer other than 1
// or 2 nothing changes and the preset stays out of the group.
void PresetWidget::importIntoGroup(QSharedPointer<Preset> preset, PresetGroup* group)
{
    if (!preset || !group)
        return;
    const QSharedPointer<Preset> existing = group->preset(preset->name(QString()), QString());
    if (!existing) {
        adopt(preset, group);
        group->appendPreset(preset);
        return;
    }
    QString newName;
    const int answer = m_dialogs.presetCollision(this, preset, group, &newName);
    if (answer == 1) {
        preset->setGroup(existing->group());
        // Overwrites the values inside the existing object and does not swap the object, so
        // whatever points to that preset stays valid and its place in the group is kept.
        existing->copyValues(preset);
        // copyValues is silent: the views and the presets folder learn of
        // the new values from this.
        emit existing->changed();
    } else if (answer == 2) {
        // The dialog's name is used as given, with no second lookup in the group. Renaming comes
        // before appending, so the group never lists the preset under the clashing name.
        preset->setName(newName, kUserLanguage);
        adopt(preset, group);
        group->appendPreset(preset);
    }
}

// Collects loose presets in one group. If it exists, each preset goes through the clash check;
// otherwise they are added together as a new group. The lookup uses the translated name, so a
// different interface language can lead to a different group.
void PresetWidget::appendToImportedPresets(const PresetFile& file)
{
    if (!m_presetManager)
        return;
    const QString name = tr("Imported Presets");
    if (PresetGroup* group = m_presetManager->findGroup(name)) {
        for (const QSharedPointer<Preset>& preset : file.ungroupedPresets())
            importIntoGroup(preset, group);
        return;
    }
    emit requestSortedAddPresetGroup(file.ungroupedAsGroup(name));
}
