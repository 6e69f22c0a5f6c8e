/*
 * Connects a combo of category groups, a text list and a thumbnail grid to the preset manager. The
 * manager's group fills both views through setCategoryGroup(); a pick in either view is sent out
 * as a request, and setCurrentPreset() brings the applied preset back and moves both selections.
 * m_currentPreset links the two directions: a pick that matches it, or has it as a variant,
 * requests nothing. Code that moves the combo itself blocks its signals or clears
 * m_handleGroupChange, so the question about changing groups is kept for the user's own choice.
 */
#include "SceneDetectionWidget.h"
#include "ui_SceneDetectionWidget.h"

#include "CategoryBroadcaster.h"
#include "Environment.h"
#include "NewSceneGroupDialog.h"
#include "Preset.h"
#include "PresetFile.h"
#include "PresetFileNameSanitizer.h"
#include "PresetGroup.h"
#include "PresetManager.h"
#include "PresetModel.h"
#include "PresetThumbnailCategoryView.h"
#include "QVXMPlatform.h"
#include "SceneDetectionDelegate.h"

#include <QAction>
#include <QDesktopServices>
#include <QFile>
#include <QFileDialog>
#include <QItemSelectionModel>
#include <QMenu>
#include <QPointer>
#include <QSettings>
#include <QStandardItemModel>
#include <QStandardPaths>
#include <QUrl>
#include <QWriteLocker>

// Outside any namespace, as Q_INIT_RESOURCE requires.
static void initSceneDetectionResources()
{
    // Registers the resource explicitly, since a linker may drop the automatic registration of one
    // in a static library.
    Q_INIT_RESOURCE(scenedetection);
}

namespace {

const char kExpandedKey[] = "SceneDetectionTool";
const char kViewKey[] = "SDPresetPanelView";
// A list row keeps its root preset here and the variant of subcategory n at this role plus n. The
// list's delegate reads the root under the same number.
const int kPresetRole = Qt::UserRole + 1;

// A missing or empty group needs no skin-tone detection.
bool needsSkintone(const PresetGroup* group)
{
    if (!group)
        return false;
    // value(0) gives a null pointer for an empty list. The first preset speaks for the whole
    // group: version 5 gives false, version 6 true.
    const QSharedPointer<Preset> first = group->presets().value(0);
    return first && first->version() > 5;
}

QMessageBox::StandardButton askWithBox(QWidget* parent, const QString& title, const QString& text)
{
    QMessageBox box(QMessageBox::Question, title, text, QMessageBox::Yes | QMessageBox::No, parent);
    box.setDefaultButton(static_cast<QPushButton*>(nullptr));
    // exec() returns the value of the standard button pressed; the caller takes anything but Yes
    // as a refusal.
    return static_cast<QMessageBox::StandardButton>(box.exec());
}

QString askSaveFileName(QWidget* parent, const QString& caption, const QString& proposed, const QString& filter)
{
    return QFileDialog::getSaveFileName(parent, caption, proposed, filter);
}

bool askGroupName(QWidget* parent, PresetManager* manager, QString* name)
{
    NewSceneGroupDialog dialog(parent);
    dialog.setPresetManager(manager);
    // On cancel the name is left untouched, so callers must test the result before using it.
    if (dialog.exec() != QDialog::Accepted)
        return false;
    *name = dialog.groupName();
    return true;
}

void warnWithBox(QWidget* parent, const QString& title, const QString& text)
{
    QMessageBox::warning(parent, title, text);
}

} // namespace

// The dialogs and the thumbnail start are held as callables, and the methods below go through
// these members instead of opening a dialog directly. setupUi() has to run before the menu, the
// views and the connections, which all use its widgets.
SceneDetectionWidget::SceneDetectionWidget(QWidget* parent)
    : QWidget(parent)
    , m_ui(new Ui_SceneDetectionWidget)
    , m_presetModel(new PresetModel(this))
    , m_askQuestion(askWithBox)
    , m_askSaveFile(askSaveFileName)
    , m_askGroupName(askGroupName)
    , m_warn(warnWithBox)
    , m_startThumbnails([this](const QString& filePath, QVXMPlatform* platform) {
        m_presetModel->startThumbnailsProcessing(filePath, platform);
    })
{
    initSceneDetectionResources();
    m_ui->setupUi(this);
    initMenu();
    const bool product = Environment::isLumvane();
    if (product) {
        m_ui->pushButton->setText(tr("Smart Presets"));
        m_ui->pushButton->setToolTip(tr("&lt;p&gt;Each Smart Preset Collection contains a number of presets that "
                                        "are automatically applied based on the image scene.&lt;/p&gt;"));
    }
    setupTextView();

    m_ui->thumbnailCategoryView->setModel(m_presetModel);
    m_ui->thumbnailCategoryView->setShowTitle(false);
    connect(m_ui->thumbnailCategoryView, &PresetThumbnailCategoryView::presetSelected, this,
        &SceneDetectionWidget::gridPresetSelected);
    connect(m_ui->thumbnailCategoryView, &PresetThumbnailCategoryView::presetFavorited, this,
        &SceneDetectionWidget::presetFavorited);
    m_ui->frame->setContentsMargins(0, 0, 6, 0);
    connect(m_ui->sdDetectButton, &QPushButton::toggled, this, &SceneDetectionWidget::detectToggled);
    // The broadcaster is shared and is not owned here; naming this widget as receiver ends the
    // connection when the widget is destroyed.
    connect(CategoryBroadcaster::instance(), &CategoryBroadcaster::currentPresetsChanged, this,
        &SceneDetectionWidget::updateSdButton);

    setStyleSheet(Environment::readFile(product ? QStringLiteral(":/Style/lumvane-thumbnail-view-styles.css")
                                                : QStringLiteral(":/Style/thumbnail-view-styles.css")));

    m_expandAction = new QAction(this);
    m_expandAction->setCheckable(true);
    // The shortcut works while the focus is in this panel or one of its children, which requires
    // the action to be added to the widget.
    m_expandAction->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    addAction(m_expandAction);
    // The stored state is put into the button and the action before they are connected, so
    // restoring it does not call setExpanded() and write the setting again. The size policy is
    // therefore not touched here; refreshExpandedState() derives it from the button.
    const bool expanded = QSettings().value(QLatin1String(kExpandedKey), true).toBool();
    m_ui->showButton->setChecked(expanded);
    m_ui->showButton->setArrowType(expanded ? Qt::DownArrow : Qt::RightArrow);
    m_expandAction->setChecked(expanded);
    // The two connections mirror each other without looping, because toggled is emitted only when
    // the checked state really changes.
    connect(m_ui->showButton, &QToolButton::toggled, m_expandAction, &QAction::setChecked);
    connect(m_expandAction, &QAction::toggled, m_ui->showButton, &QToolButton::setChecked);
    connect(m_expandAction, &QAction::toggled, this, &SceneDetectionWidget::setExpanded);

    // The detect button stays hidden until updateSdButton() finds an AI engine. The grid is hidden
    // before the view choice below, which may show it again.
    m_ui->sdDetectButton->hide();
    m_ui->thumbnailCategoryView->hide();

    if (product) {
        connect(m_ui->listViewButton, &QPushButton::clicked, this, [this] {
            m_ui->presetTextView->show();
            m_ui->thumbnailCategoryView->hide();
            QSettings().setValue(QLatin1String(kViewKey), 1);
        });
        connect(m_ui->thumbnailViewButton, &QPushButton::clicked, this, [this] {
            m_ui->thumbnailCategoryView->show();
            m_ui->presetTextView->hide();
            QSettings().setValue(QLatin1String(kViewKey), 0);
        });
        // The stored view is restored by clicking its button, so start-up and user take the same
        // path. A missing setting, or a value other than 0, selects the list.
        if (QSettings().value(QLatin1String(kViewKey), 1).toInt() == 0)
            m_ui->thumbnailViewButton->click();
        else
            m_ui->listViewButton->click();
    } else {
        // Without the switch buttons the grid stays hidden, so thumbnail requests wait in
        // m_deferredThumbnails.
        m_ui->listViewButton->click();
        m_ui->thumbnailViewButton->hide();
        m_ui->listViewButton->hide();
    }
}

SceneDetectionWidget::~SceneDetectionWidget()
{
    // The generated form class is no QObject and has no parent to delete it; the widgets it
    // created belong to this widget.
    delete m_ui;
}

void SceneDetectionWidget::setExpanded(bool expanded)
{
    QSettings().setValue(QLatin1String(kExpandedKey), expanded);
    m_ui->showButton->setArrowType(expanded ? Qt::DownArrow : Qt::RightArrow);
    QSizePolicy policy = sizePolicy();
    // Fixed holds the collapsed panel at its size hint, while Expanding lets the open one take
    // spare height from the layout.
    policy.setVerticalPolicy(expanded ? QSizePolicy::Expanding : QSizePolicy::Fixed);
    setSizePolicy(policy);
}

void SceneDetectionWidget::initMenu()
{
    const bool product = Environment::isLumvane();
    m_menu = new QMenu(this);
    m_menu->setObjectName(QStringLiteral("presetMenu"));
    // Adds an entry and returns it for connecting; an empty icon path gives an entry without an
    // icon.
    auto add = [this](const QString& text, const QString& icon) {
        QAction* action = m_menu->addAction(text);
        if (!icon.isEmpty()) {
            action->setIcon(QIcon(icon));
            action->setIconVisibleInMenu(true);
        }
        return action;
    };
    const QString saveIcon = QStringLiteral(":/Style/Images/plus.svg");
    connect(add(product ? tr("Export smart preset collection") : tr("Export Preset Group"),
                QStringLiteral(":/Style/Images/save-32.svg")),
        &QAction::triggered, this, &SceneDetectionWidget::exportSdPresetGroup);
    connect(add(product ? tr("Import smart preset collection") : tr("Import Preset Group"),
                QStringLiteral(":/Style/Images/import.svg")),
        &QAction::triggered, this, &SceneDetectionWidget::importPreset);
    if (!product)
        connect(add(tr("Clone this Group"), QString()), &QAction::triggered, this,
            &SceneDetectionWidget::cloneCurrentGroup);
    connect(add(tr("Save preset"), saveIcon), &QAction::triggered, this, &SceneDetectionWidget::addEditPreset);
    if (product)
        connect(add(tr("Learn more"), QString()), &QAction::triggered, this, &SceneDetectionWidget::openLearnMore);
    if (!product) {
        connect(add(tr("Remove current group"), saveIcon), &QAction::triggered, this,
            &SceneDetectionWidget::removeCurrentGroup);
        // This entry is made in one of the two variants only, so code that uses the pointer
        // elsewhere has to test it first.
        m_exportToApiAction = add(tr("Export to SDK"), QString());
        m_exportToApiAction->setVisible(m_showExportToApi);
        connect(m_exportToApiAction, &QAction::triggered, this, [this] { emit requestExportToApi(this); });
    }
    m_ui->presetMenuButton->setMenu(m_menu);
    m_menu->setFixedWidth(m_menu->width() * 2);
}

void SceneDetectionWidget::setupTextView()
{
    QTreeView* view = m_ui->presetTextView;
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // A view does not take ownership of its delegate, so the view is also passed as its parent.
    view->setItemDelegate(new SceneDetectionDelegate(view));
    view->setIconSize(QSize(0, 0));
    view->setSelectionMode(QAbstractItemView::SingleSelection);
    view->setSelectionBehavior(QAbstractItemView::SelectItems);
    // Rows stand for the presets of the group in a fixed order, so dragging and dropping is turned
    // off for the view and for its viewport.
    view->setDragEnabled(false);
    view->setAcceptDrops(false);
    view->viewport()->setAcceptDrops(false);
    view->setDropIndicatorShown(false);
    view->setDragDropMode(QAbstractItemView::NoDragDrop);
}

void SceneDetectionWidget::openLearnMore()
{
    const QString address = QStringLiteral("https://") + QStringLiteral(LUMVANE_PRODUCT_WEB_HOST)
        + QStringLiteral("/redirect/learn-smart-presets.html");
    QDesktopServices::openUrl(QUrl(Environment::configString(address), QUrl::TolerantMode));
}

void SceneDetectionWidget::refreshExpandedState()
{
    // Applies the same policy as setExpanded() but leaves the stored setting and the arrow alone.
    QSizePolicy policy = sizePolicy();
    policy.setVerticalPolicy(m_ui->showButton->isChecked() ? QSizePolicy::Expanding : QSizePolicy::Fixed);
    setSizePolicy(policy);
}

void SceneDetectionWidget::setShowExportToApi(bool show)
{
    // The wish is remembered even when the menu has no such entry.
    m_showExportToApi = show;
    if (m_exportToApiAction)
        m_exportToApiAction->setVisible(show);
}

void SceneDetectionWidget::setPresetManager(PresetManager* manager)
{
    // A null manager just clears the pointer; the combo and the views keep their content, and
    // methods that need a manager test for it.
    m_presetManager = manager;
    if (!manager)
        return;
    connect(manager, &PresetManager::presetGroupAdded, this, &SceneDetectionWidget::updateSceneGroups);
    connect(manager, &PresetManager::presetGroupsChanged, this, &SceneDetectionWidget::updateSceneGroups);
    // The combo is filled before setCategoryGroup() runs below, because that method can only
    // select an entry that is already there.
    updateSceneGroups();
    startThumbnailsProcessing(QString(), nullptr);
    connect(manager, &PresetManager::presetGroupAboutToBeRemoved, this,
        &SceneDetectionWidget::groupAboutToBeRemoved);
    connect(manager, &PresetManager::categoryPresetGroupChanged, this, &SceneDetectionWidget::setCategoryGroup);
    // Signals report later changes, so the group that is current now has to be fetched once by
    // hand.
    setCategoryGroup(manager->categoryPresetGroup());
    connect(m_ui->groupComboBox, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
        &SceneDetectionWidget::groupChanged);
}

void SceneDetectionWidget::setCurrentImage(SharedVxmImage image)
{
    m_currentImage = image;
}

PresetGroup* SceneDetectionWidget::selectedGroup() const
{
    // An empty combo gives an invalid variant, which converts to null. The entries hold plain
    // pointers, so an entry must go before its group is deleted; groupAboutToBeRemoved() sees to
    // that.
    return m_ui->groupComboBox->currentData(Qt::UserRole).value<PresetGroup*>();
}

int SceneDetectionWidget::comboIndexOf(PresetGroup* group) const
{
    if (!group)
        return -1;
    // Entries are matched by pointer, so two groups with the same name stay distinct. The result
    // is -1 when the group is not listed.
    return m_ui->groupComboBox->findData(QVariant::fromValue(group), Qt::UserRole);
}

void SceneDetectionWidget::updateSceneGroups()
{
    if (!m_presetManager)
        return;
    QComboBox* combo = m_ui->groupComboBox;
    const QSignalBlocker blocker(combo);
    // Read before clear(), which drops the data of the selected entry.
    PresetGroup* remembered = selectedGroup();
    combo->clear();
    const QList<PresetGroup*> groups = m_presetManager->groups();
    for (PresetGroup* group : groups) {
        if (group->isCategoryGroup())
            combo->addItem(group->name(QString()), QVariant::fromValue(group));
    }
    // If the remembered group is gone, the combo stays on the first entry, which it selected
    // itself while being filled. The blocker keeps groupChanged() out of all this.
    const int index = comboIndexOf(remembered);
    if (index >= 0)
        combo->setCurrentIndex(index);
}

void SceneDetectionWidget::setCategoryGroup(PresetGroup* group)
{
    // Null keeps the group shown so far.
    if (!group)
        return;
    const QSignalBlocker blocker(m_ui->groupComboBox);
    const int index = comboIndexOf(group);
    if (index >= 0)
        m_ui->groupComboBox->setCurrentIndex(index);
    // Runs before either view reads the group's presets.
    group->expand();
    m_presetModel->setPresetGroups({ group });

    auto* model = new QStandardItemModel(this);
    const QList<QSharedPointer<Preset>> presets = group->presets();
    for (const QSharedPointer<Preset>& preset : presets) {
        // Variants get no row of their own; they travel with their root preset.
        if (!group->isRootCategoryPreset(preset))
            continue;
        auto* item = new QStandardItem(preset->name(QString()));
        item->setData(QVariant::fromValue(preset), kPresetRole);
        const QList<int32_t> subcategories = group->presetSubcategories(preset);
        // The variant for n = 3 is stored under role 260, next to the root under 257. This lets
        // the list compare variants without asking the group for them again.
        for (int32_t n : subcategories)
            item->setData(QVariant::fromValue(group->subCategoryPreset(preset, n)), kPresetRole + n);
        model->appendRow(item);
    }
    QAbstractItemModel* old = m_ui->presetTextView->model();
    QItemSelectionModel* oldSelection = m_ui->presetTextView->selectionModel();
    m_ui->presetTextView->setModel(model);
    // setModel() gives the view a new selection model and does not delete the previous one.
    delete oldSelection;
    // The parent test limits the deletion to models created here. deleteLater() waits for the
    // event loop, in case a call from the old model is still running.
    if (old && old->parent() == this)
        old->deleteLater();
    // The connection belongs to one selection model, so it has to be made again after each
    // setModel().
    connect(m_ui->presetTextView->selectionModel(), &QItemSelectionModel::currentChanged, this,
        [this](const QModelIndex& current) { listCurrentChanged(current); });
}

void SceneDetectionWidget::updateSdButton(QSharedPointer<Preset> current, QSharedPointer<Preset> aiPicked)
{
    QPushButton* button = m_ui->sdDetectButton;
    // This compares pointers, not preset values: both must be the same object. Two null pointers
    // mean "not detected", which groupChanged() uses to reset the button.
    if (current && current == aiPicked) {
        button->setText(tr("Detected"));
        button->setToolTip(QString());
        m_detected = true;
    } else {
        button->setText(tr("Detect"));
        button->setToolTip(tr("<html><p>Click to select the detected scene again</p></html>"));
        m_detected = false;
    }
    {
        // Without the blocker, setChecked() would call detectToggled() and request a detection.
        // The button is disabled while detected, so a click can only come from the "Detect" state.
        const QSignalBlocker blocker(button);
        button->setChecked(m_detected);
        button->setEnabled(!m_detected);
    }
    if (Environment::aiEngine())
        button->show();
}

void SceneDetectionWidget::detectToggled(bool checked)
{
    {
        // The click has already flipped the button, so it is flipped back silently. Its checked
        // state follows updateSdButton() alone, and stays unchanged if the request leads to
        // nothing.
        const QSignalBlocker blocker(m_ui->sdDetectButton);
        m_ui->sdDetectButton->setChecked(!checked);
    }
    emit requestCategoryPreset();
}

QString SceneDetectionWidget::getCategoryGroupNameIfDetectedState()
{
    // An empty name means that the current preset is not the detected one, or that no group is
    // set.
    if (!m_detected || !m_presetManager || !m_presetManager->categoryPresetGroup())
        return QString();
    return m_presetManager->categoryPresetGroup()->name(QString());
}

bool SceneDetectionWidget::appliedOrVariantApplied(const QSharedPointer<Preset>& preset) const
{
    if (!preset || !m_currentPreset)
        return false;
    // Presets are compared by value here, so another object with equal content counts as applied.
    if (*preset == *m_currentPreset)
        return true;
    PresetGroup* group = preset->group();
    if (!group)
        return false;
    const QList<int32_t> subcategories = group->presetSubcategories(preset);
    for (int32_t n : subcategories) {
        // The applied preset may be a variant of the root the user picked; requesting the root
        // again would replace that variant.
        const QSharedPointer<Preset> variant = group->subCategoryPreset(preset, n);
        if (variant && *variant == *m_currentPreset)
            return true;
    }
    return false;
}

void SceneDetectionWidget::gridPresetSelected(QSharedPointer<Preset> preset)
{
    if (appliedOrVariantApplied(preset))
        return;
    emit requestActivatePreset(preset);
}

void SceneDetectionWidget::listCurrentChanged(const QModelIndex& index)
{
    const QSharedPointer<Preset> preset = index.data(kPresetRole).value<QSharedPointer<Preset>>();
    // Clearing the current row arrives here with an invalid index, which yields no preset and
    // therefore no request.
    if (!preset)
        return;
    if (m_currentPreset) {
        if (*preset == *m_currentPreset)
            return;
        const QList<int32_t> subcategories
            = preset->group() ? preset->group()->presetSubcategories(preset) : QList<int32_t>();
        for (int32_t n : subcategories) {
            // Same test as appliedOrVariantApplied(), but with the variants taken from the row's
            // own roles.
            const QSharedPointer<Preset> variant = index.data(kPresetRole + n).value<QSharedPointer<Preset>>();
            if (variant && *variant == *m_currentPreset)
                return;
        }
    }
    emit requestActivatePreset(preset);
}

void SceneDetectionWidget::setCurrentPreset(QSharedPointer<Preset> preset)
{
    if (m_presetModel->presetGroups().isEmpty()) {
        m_currentPreset.reset();
        return;
    }
    const QModelIndex gridIndex = preset ? m_presetModel->indexFor(preset) : QModelIndex();
    // A preset that the grid does not hold counts as none. The member is set before the selections
    // move, so that the signals they raise find the preset already applied and request nothing.
    m_currentPreset = gridIndex.isValid() ? preset : QSharedPointer<Preset>();
    if (QItemSelectionModel* selection = m_ui->thumbnailCategoryView->selectionModel()) {
        if (gridIndex.isValid())
            selection->setCurrentIndex(gridIndex, QItemSelectionModel::ClearAndSelect);
        else
            selection->clear();
    }

    QAbstractItemModel* model = m_ui->presetTextView->model();
    QItemSelectionModel* listSelection = m_ui->presetTextView->selectionModel();
    if (!model || !listSelection)
        return;
    if (preset) {
        for (int row = 0; row < model->rowCount(); ++row) {
            const QModelIndex index = model->index(row, 0);
            const QSharedPointer<Preset> root = index.data(kPresetRole).value<QSharedPointer<Preset>>();
            if (!root)
                continue;
            // A row matches through its root or through one of its variants, so an applied variant
            // highlights the row of its root. The first match ends the search.
            bool matches = *root == *preset;
            if (!matches && root->group()) {
                const QList<int32_t> subcategories = root->group()->presetSubcategories(root);
                for (int32_t n : subcategories) {
                    const QSharedPointer<Preset> variant
                        = index.data(kPresetRole + n).value<QSharedPointer<Preset>>();
                    if (variant && *variant == *preset) {
                        matches = true;
                        break;
                    }
                }
            }
            if (matches) {
                listSelection->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
                // Whether a preset can be reverted is no model data, so the view is told to
                // repaint and the delegate decides about the icon anew.
                m_ui->presetTextView->viewport()->update();
                return;
            }
        }
    }
    listSelection->clearSelection();
    // clearSelection() keeps the current index. It is reset as well, or a click on the same row
    // would not count as a change and would request nothing.
    listSelection->setCurrentIndex(QModelIndex(), QItemSelectionModel::Clear);
    m_ui->presetTextView->viewport()->update();
}

void SceneDetectionWidget::startThumbnailsProcessing(const QString& filePath, QVXMPlatform* platform)
{
    // Drops a request still waiting for the grid, so the latest one wins.
    disconnect(m_deferredThumbnails);
    if (m_ui->thumbnailCategoryView->isVisible()) {
        m_startThumbnails(filePath, platform);
        return;
    }
    const QPointer<QVXMPlatform> bridge(platform);
    // Tells "no platform was given" from "the platform has been destroyed since": the guarded
    // pointer is null in both cases, but only the first may still start.
    const bool withBridge = platform != nullptr;
    m_deferredThumbnails = connect(m_ui->thumbnailCategoryView, &ThumbnailCategoryView::shown, this,
        [this, filePath, bridge, withBridge] {
            // Makes the connection work once, or each later showing of the grid would start the
            // thumbnails again.
            disconnect(m_deferredThumbnails);
            // The bridge went while the grid was hidden: nothing to render on.
            if (withBridge && !bridge)
                return;
            m_startThumbnails(filePath, bridge.data());
        });
}

void SceneDetectionWidget::dropThumbnails()
{
    // A waiting request is cancelled too, or the next showing of the grid would bring the
    // thumbnails back.
    disconnect(m_deferredThumbnails);
    m_presetModel->dropThumbnails();
}

void SceneDetectionWidget::selectCurrentSceneGroup()
{
    // Blocked because this undoes a choice the user declined; the signal would ask the same
    // question again.
    const QSignalBlocker blocker(m_ui->groupComboBox);
    const int index = m_presetManager ? comboIndexOf(m_presetManager->categoryPresetGroup()) : -1;
    if (index >= 0)
        m_ui->groupComboBox->setCurrentIndex(index);
}

void SceneDetectionWidget::groupChanged(int index)
{
    if (!m_presetManager)
        return;
    // The flag is off while groupAboutToBeRemoved() moves the combo, so that switch runs without a
    // question.
    if (m_handleGroupChange) {
        const bool product = Environment::isLumvane();
        const QString title = product ? tr("Change Smart Preset Collection") : tr("Change AI Preset Group");
        const QString text = product ? tr("Changing the preset collection will apply new presets to all loaded "
                                          "photos. Do you wish to continue?")
                                     : tr("Changing the preset group will apply new presets to all loaded "
                                          "photos. Do you wish to continue?");
        if (m_askQuestion(this, title, text) != QMessageBox::Yes) {
            selectCurrentSceneGroup();
            return;
        }
    }
    // The combo reports -1 when nothing is selected.
    if (index < 0 || index >= m_ui->groupComboBox->count())
        return;
    PresetGroup* group = m_ui->groupComboBox->itemData(index, Qt::UserRole).value<PresetGroup*>();
    if (!group)
        return;
    PresetGroup* current = m_presetManager->categoryPresetGroup();

    Environment::setImagesNeedCategoryPresetOnLoad(true);
    // Without a current group the model counts as another one.
    const bool sameModel = current && group->uuid() == current->uuid();
    const bool newNeed = needsSkintone(group);
    const bool oldNeed = needsSkintone(current);
    // The two conditions are separate: with equal uuids and a first preset of version 6 instead of
    // 5, the skin-tone need changes while the engine stays loaded.
    if (!sameModel || newNeed != oldNeed) {
        // Only the switch itself is locked: listeners of the signals below
        // may classify, and detection takes the lock for reading.
        {
            QWriteLocker locker(&Environment::m_sdEngineReloadLock);
            // The uuid is read as a decimal number, so "12" loads 12; text that is no number gives
            // 0.
            if (!sameModel)
                Environment::loadSDEngine(group->uuid().toInt(nullptr, 10));
            Environment::setNeedSkintoneDetection(newNeed);
        }
        emit requestResetSDdetectionAll();
    }
    // The manager learns of the group after the engine is switched, so code that reacts to the
    // change meets the new engine.
    m_presetManager->setCategoryPresetGroup(group);

    updateSdButton(QSharedPointer<Preset>(), QSharedPointer<Preset>());
    if (m_currentImage) {
        const QString path = m_currentImage->filePath();
        // The platform is passed only for an image without a file path; otherwise the path is
        // enough.
        startThumbnailsProcessing(path, path.isEmpty() ? m_currentImage->platform() : nullptr);
    } else {
        startThumbnailsProcessing(QString(), nullptr);
    }
}

void SceneDetectionWidget::groupAboutToBeRemoved(PresetGroup* group)
{
    QComboBox* combo = m_ui->groupComboBox;
    const int index = comboIndexOf(group);
    // Groups that are not category groups have no entry, so their removal ends here.
    if (index < 0)
        return;
    if (index == combo->currentIndex()) {
        // The first entry that stays becomes current, without a question.
        const int next = index == 0 ? 1 : 0;
        if (next < combo->count()) {
            m_handleGroupChange = false;
            combo->setCurrentIndex(next);
            m_handleGroupChange = true;
        }
    }
    // Removing an entry can renumber the current one; that is no change.
    const QSignalBlocker blocker(combo);
    combo->removeItem(index);
}

void SceneDetectionWidget::removeCurrentGroup()
{
    PresetGroup* group = selectedGroup();
    // A read-only group is left alone without a message. Otherwise this only asks for the removal;
    // the combo changes when the manager announces it.
    if (!group || group->isReadOnly())
        return;
    emit requestDeleteGroup(group);
}

void SceneDetectionWidget::cloneCurrentGroup()
{
    PresetGroup* group = selectedGroup();
    if (!group || !m_presetManager)
        return;
    QString name;
    // The name is asked for before cloning, so a cancelled dialog leaves no copy behind.
    if (!m_askGroupName(this, m_presetManager, &name))
        return;
    PresetGroup* copy = group->clone();
    QMap<QString, QString> names;
    names.insert(QStringLiteral("user"), name);
    // Replaces the whole name table, so the copy carries just the entered name under "user".
    copy->setNames(names);
    copy->setAppendable(false);
    copy->setCategoryGroup(true);
    copy->setErasable(true);
    copy->setReadOnly(false);
    const QList<QSharedPointer<Preset>> presets = copy->presets();
    for (const QSharedPointer<Preset>& preset : presets) {
        // Each preset has read-only flags of its own, so opening the group alone would not make
        // its presets editable.
        preset->setReadOnly(false);
        preset->setReadOnly4(false);
        preset->setReadOnly5(false);
    }
    // Added last, so listeners of the manager see the copy with its final name and flags.
    m_presetManager->sortedAddGroup(copy);
}

void SceneDetectionWidget::exportSdPresetGroup()
{
    PresetGroup* group = selectedGroup();
    if (!group)
        return;
    const QString extension = Environment::presetExtension();
    // The group name is free text, so it is sanitised before it becomes part of a path.
    const QString proposed = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation) + QLatin1Char('/')
        + PresetFileNameSanitizer::sanitizeFileName(group->name(QString())) + extension;
    QString path = m_askSaveFile(this, tr("Export to file…"), proposed, QLatin1Char('*') + extension);
    if (path.isEmpty())
        return;
    // A name typed without the extension gets it appended; the comparison is case-sensitive.
    if (!path.endsWith(extension))
        path += extension;
    PresetFile file;
    file.setGroups({ group });
    if (!file.save(path, true)) {
        m_warn(this, tr("Export to file…"), tr("The preset group could not be saved to %1.").arg(path));
        return;
    }
    // Reached after a successful save only; cancelling or failing reports no event.
    emit appEventGenerated("presets", "export");
}
