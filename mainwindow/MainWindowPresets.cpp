// Presets from the editing window: storing the current image's settings as
// a preset, deleting presets and groups after a confirmation, the scene
// presets the smart-editing panel asks for, and the favourites.

#include "MainWindow.h"

#include "ui_mainwindow.h"

#include "LooksViewWidget.h"
#include "NewPresetDialog.h"
#include "Preset.h"
#include "PresetGroup.h"
#include "PresetManager.h"
#include "PresetWidget.h"
#include "SceneDetectionWidget.h"

#include <QIcon>
#include <QMessageBox>
#include <QPushButton>

namespace {

const char kNoStyle[] = "QPushButton:hover {background-color: #515153; border-color: #FFFFFF;} "
                        "QPushButton{border-color: #BBBBBB; background-color: transparent; color:#BBBBBB;}";
const char kYesStyle[] = "QPushButton:hover {background-color: #515153;} "
                         "QPushButton{border-color: #E6932E; background-color: transparent; color:#E6932E;}";

// True only for an answer of Yes. The buttons exist once setStandardButtons has run, so they can
// be styled only after it.
bool confirmed(const QString& text, const QString& informative)
{
    QMessageBox box;
    box.setObjectName(QStringLiteral("largeMessageBox"));
    box.setText(text);
    box.setInformativeText(informative);
    box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
    box.button(QMessageBox::No)->setStyleSheet(QLatin1String(kNoStyle));
    box.button(QMessageBox::Yes)->setStyleSheet(QLatin1String(kYesStyle));
    return MainWindow::runModal(&box) == QMessageBox::Yes;
}

} // namespace

// Accepts choices 0 to 2; -1 or 3 leaves the parameters as they are. Parameters that already have
// ASSOn set keep their own value.
void MainWindow::applyExposureChoice(VXMParams& params, int aggressiveness)
{
    if (params.ASSOn || aggressiveness < 0 || aggressiveness > 2)
        return;
    params.ASSOn = true;
    params.aggressive = aggressiveness;
}

// Works out what the new-preset dialog should open with, from its arguments alone. A group passed
// in wins; otherwise the latest preset's group is taken if it can be written to, and failing that
// the group stays null.
MainWindow::PresetSuggestion MainWindow::suggestPreset(
    const QSharedPointer<Preset>& latest, PresetGroup* group, const QString& defaultName)
{
    PresetSuggestion result;
    PresetGroup* latestGroup = latest ? latest->group() : nullptr;
    result.group = group;
    if (!result.group && latestGroup && !latestGroup->isReadOnly())
        result.group = latestGroup;
    result.name = defaultName;
    // Tests for null, not for empty: an empty but non-null name is used as given, and no
    // description is suggested.
    if (!defaultName.isNull())
        return result;
    if (!latest) {
        result.name = tr("New preset");
    } else if (latestGroup && latestGroup->isCategoryGroup()) {
        // A variant in the category group is suggested under its root preset's name, or under its
        // own if no root is found.
        const QSharedPointer<Preset> root = latestGroup->rootCategoryPreset(latest);
        result.name = root ? root->name(QString()) : latest->name(QString());
    } else if (latest->isReadOnly()) {
        // A read-only preset called Sunset is suggested as "Sunset - edited", with the last word
        // translated.
        result.name = latest->name(QString()) + QStringLiteral(" - ") + tr("edited");
    } else {
        // Name and description stay unchanged, so accepting the dialog as it opens can update this
        // preset in createPreset instead of adding another.
        result.name = latest->name(QString());
        result.description = latest->description(QString());
    }
    return result;
}

// Saves the current image's settings under the name and group entered in a dialog. The parameters
// come from the image's preset, while m_currentPreset serves only for the suggested name,
// description and group.
void MainWindow::createPreset(PresetGroup* group, QString defaultName)
{
    if (!currentImageEditable())
        return;
    const QSharedPointer<Preset> source = m_currentImage->preset();
    // Nothing to copy from.
    if (!source)
        return;
    const QSharedPointer<Preset> latest = m_currentPreset;

    const PresetSuggestion suggestion = suggestPreset(latest, group, defaultName);
    NewPresetDialog dialog(m_presetManager.get(), false, source, this);
    dialog.setPresetGroup(suggestion.group);
    dialog.setWindowIcon(QIcon(QStringLiteral(":/images/lumvane-icon.png")));
    if (!suggestion.description.isNull())
        dialog.setPresetDescription(suggestion.description);
    dialog.setPresetName(suggestion.name);
    connect(&dialog, &NewPresetDialog::requestExportToAPI, this, &MainWindow::onExportToAPI);

    if (runModal(&dialog) != QDialog::Accepted)
        return;

    PresetGroup* chosen = m_presetManager->findGroup(dialog.presetGroup());
    // A group name not yet known creates that group, which is handed to the preset manager in
    // sorted order.
    if (!chosen) {
        chosen = new PresetGroup(dialog.presetGroup());
        m_presetManager->sortedAddGroup(chosen);
    }
    const QString enteredName = dialog.presetName();
    const QString enteredDescription = dialog.presetDescription();
    const int aggressiveness = dialog.selectedExposureAgressiveness();

    // A preset of that name in the chosen group is overwritten in place, so holders of the pointer
    // see the new values. The current image's preset is not switched in this case.
    if (const QSharedPointer<Preset> existing = chosen->preset(enteredName, QString())) {
        QMap<QString, QString> names = existing->names();
        // Replaces the user entry only; names stored under other keys are kept.
        names[QStringLiteral("user")] = enteredName;
        existing->setNames(names);
        QMap<QString, QString> descriptions = existing->descriptions();
        descriptions[QStringLiteral("user")] = enteredDescription;
        existing->setDescriptions(descriptions);
        existing->copyParams(source);
        existing->setPristine(false);
        // Has to follow copyParams, which would otherwise overwrite the choice with the source's
        // parameters.
        applyExposureChoice(*existing->params(0), aggressiveness);
        // Emitted last, so that listeners read the finished preset.
        emit existing->changed();
        return;
    }

    auto preset = QSharedPointer<Preset>::create();
    preset->copyParams(source);
    QMap<QString, QString> names = preset->names();
    names[QStringLiteral("user")] = enteredName;
    preset->setNames(names);
    QMap<QString, QString> descriptions = preset->descriptions();
    descriptions[QStringLiteral("user")] = enteredDescription;
    preset->setDescriptions(descriptions);
    preset->setReadOnly(false);
    preset->setPristine(false);
    applyExposureChoice(*preset->params(0), aggressiveness);
    chosen->appendPreset(preset);
    // Tested again because the modal dialog let other events run, and the image may have been
    // cleared meanwhile. The preset is already in its group here, so code reacting to the change
    // can ask for that group.
    if (m_currentImage)
        m_currentImage->setPreset(preset, QStringLiteral("createPreset"), PUSH);
}

void MainWindow::deletePreset(QSharedPointer<Preset> preset)
{
    // A preset in no group has nowhere to be removed from.
    if (!preset || !preset->group())
        return;
    if (!confirmed(tr("Are you sure you want to delete the preset:\n'%1'?").arg(preset->name(QString())),
            tr("This operation cannot be undone.")))
        return;
    // The group is looked up again because the preset may have left it while the confirmation was
    // open.
    if (PresetGroup* group = preset->group())
        group->removePreset(preset);
}

void MainWindow::deleteGroup(PresetGroup* group)
{
    if (!group)
        return;
    const int count = group->presets().size();
    // An empty group gets the short warning. With three presets, %n becomes 3 and selects the
    // matching plural form.
    const QString informative = count > 0
        ? tr("There are %n preset(s) in this group that will also be deleted.  This operation cannot be undone.", "",
            count)
        : tr("This operation cannot be undone.");
    if (!confirmed(tr("Are you sure you want to delete the group:\n'%1'?").arg(group->name(QString())), informative))
        return;
    m_presetManager->removeGroup(group);
}

// Switches the current image between a category preset and its variants, as an undoable step.
// Nothing happens without a category group, an editable image or a matching preset.
void MainWindow::requestRootOrSubcategoryPreset(bool root, int subcategory)
{
    PresetGroup* category = m_presetManager->categoryPresetGroup();
    if (!category || !currentImageEditable())
        return;
    QSharedPointer<Preset> start = m_presetManager->presetForCategory(m_currentImage->detectedClass().sceneClass);
    const QSharedPointer<Preset> current = m_currentImage->preset();
    // A current preset from the category group takes precedence over the one for the detected
    // scene class, so the switch stays with what the user has chosen.
    if (current && current->group() == category)
        start = category->subCategoryPreset(current, subcategory);
    if (!start)
        return;
    const QSharedPointer<Preset> chosen
        = root ? category->rootCategoryPreset(start) : category->subCategoryPreset(start, subcategory);
    if (chosen)
        m_currentImage->setPreset(chosen, QString(), PUSH);
}

void MainWindow::updateSdButton(QSharedPointer<Preset> current, QSharedPointer<Preset> aiPicked)
{
    // Disabled only when a preset is set and it is the picked one. With both null, or with two
    // different presets, the button is enabled.
    ui->tooltipResetButton->setEnabled(!(current && current == aiPicked));
}

QString MainWindow::getCategoryGroupNameIfDetectedState()
{
    return ui->sceneWidget->getCategoryGroupNameIfDetectedState();
}

void MainWindow::saveFavoritePresets()
{
    ui->presetWidget->saveFavorites();
}

void MainWindow::saveFavoriteLooks()
{
    ui->looksViewWidget->saveFavorites();
}

void MainWindow::loadFavoritePresets() {}

void MainWindow::loadFavoriteLooks() {}
