/*
 * Joins a tree and a grid over a single model and turns what the user does in them into requests.
 * A pick runs from a view's current row through listCurrentChanged() or thumbnailPresetSelected()
 * to requestActivatePreset; setCurrentPreset() is the way back and moves both selections.
 * Catalogue changes arrive through the signals connected in setPresetManager() and are passed to
 * the model, with category rows hidden again after groups are set or added. A star switched by the
 * user is saved at once, while restored stars skip the saving step. The chosen view and the
 * folding are kept in QSettings.
 */
#include "PresetWidget.h"

#include "Environment.h"
#include "FavoritesSettings.h"
#include "Preset.h"
#include "PresetCatalogItem.h"
#include "PresetDelegate.h"
#include "PresetGroup.h"
#include "PresetGroupItem.h"
#include "PresetItem.h"
#include "PresetManager.h"
#include "PresetModel.h"
#include "PresetThumbnailCategoryView.h"
#include "PresetsFavoritesManager.h"
#include "QVXMPlatform.h"
#include "ui_PresetWidget.h"

#include <QDesktopServices>
#include <QFile>
#include <QItemSelectionModel>
#include <QMenu>
#include <QSettings>
#include <QTreeView>

static void initPresetPanelResources()
{
    Q_INIT_RESOURCE(presetpanel);
}

namespace {

// Holds 0 for the grid and 1 for the list; the two view slots write it.
const char kViewKey[] = "PresetPanelView";
const char kShowKey[] = "ShowPresetsPanel";

// An invalid index yields an empty variant and so a null pointer. Callers can therefore pass the
// result to dynamic_cast unchecked and test only what comes out.
PresetCatalogItem* catalogItem(const QModelIndex& index)
{
    return static_cast<PresetCatalogItem*>(index.data(PresetModel::CatalogItemRole).value<void*>());
}

// A file that cannot be opened gives an empty string, which leaves the panel without a style sheet
// of its own.
QString readStyleSheet(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(file.readAll());
}

} // namespace

PresetWidget::PresetWidget(QWidget* parent)
    : QWidget(parent)
    , ui(new Ui_PresetWidget)
    , m_presetModel(new PresetModel(this))
    , m_favoritesManager(new PresetsFavoritesManager(this))
    , m_dialogs(realFileDialogs())
{
    initPresetPanelResources();
    ui->setupUi(this);
    if (Environment::isLumvane())
        ui->pushButton->setText(tr("Presets"));

    // Has to exist before setupView(), which installs it on the tree.
    m_presetDelegate = new PresetDelegate(ui->presetTextView);
    setupView(ui->presetTextView);

    // click() runs the same slots as a user's click, so the views are switched and the choice is
    // stored in one place. Anything stored other than 0 selects the list.
    if (Environment::isLumvane()) {
        if (QSettings().value(QLatin1String(kViewKey), 1).toInt() == 0)
            ui->thumbnailViewButton->click();
        else
            ui->listViewButton->click();
    } else {
        ui->listViewButton->click();
        ui->thumbnailViewButton->hide();
        ui->listViewButton->hide();
    }

    ui->thumbnailCategoryView->setShowCategoryGroup(
        !(Environment::isBenchline() || Environment::isDeskLine() || Environment::isLumvane()));

    setStyleSheet(readStyleSheet(Environment::isLumvane() ? QStringLiteral(":/Style/lumvane-thumbnail-view-styles.css")
                                                          : QStringLiteral(":/Style/thumbnail-view-styles.css")));
    if (Environment::isLumvane())
        ui->buyPresetsButton->setIcon(QIcon(QStringLiteral(":/Style/Images/get_more_icon.svg")));

    ui->thumbnailCategoryView->setModel(m_presetModel);

    connect(ui->thumbnailCategoryView, &PresetThumbnailCategoryView::presetSelected, this,
        &PresetWidget::thumbnailPresetSelected);
    connect(ui->thumbnailCategoryView, &PresetThumbnailCategoryView::presetFavorited, this,
        &PresetWidget::presetFavorited);
    connect(ui->thumbnailCategoryView, &ThumbnailCategoryView::requestCategoryPreset, this,
        &PresetWidget::requestCategoryPreset);
    // setModel() gives a view a new selection model, so this connection has to come after
    // setupView(); made earlier, it would listen to the one replaced.
    connect(ui->presetTextView->selectionModel(), &QItemSelectionModel::currentChanged, this,
        [this](const QModelIndex& current) { listCurrentChanged(current); });
    connect(ui->groupNameEdit, &QLineEdit::textChanged, this,
        [this](const QString& text) { ui->okAddGroupButton->setEnabled(!groupNameTaken(text)); });
    // Return does not pass through the button and its enabled state, so the name is tested here as
    // well. If both signals fire for one key press, the second finds the edit already cleared and
    // adds nothing.
    auto addIfFree = [this] {
        if (!groupNameTaken(ui->groupNameEdit->text()))
            onPresetAdded(ui->groupNameEdit->text());
    };
    connect(ui->groupNameEdit, &QLineEdit::returnPressed, this, addIfFree);
    connect(ui->groupNameEdit, &AcceptableLineEdit::accepted, this, addIfFree);
    connect(ui->okAddGroupButton, &QPushButton::clicked, this, [this] { onPresetAdded(ui->groupNameEdit->text()); });

    ui->addGroupGroup->hide();

    connect(m_presetDelegate, &PresetDelegate::requestDeleteGroup, this, &PresetWidget::requestDeleteGroup);
    connect(m_presetDelegate, &PresetDelegate::requestDeletePreset, this, &PresetWidget::requestDeletePreset);
    connect(m_presetDelegate, &PresetDelegate::requestCategoryPreset, this, &PresetWidget::requestCategoryPreset);

    // setChecked() emits toggled only on a change, and the slot then sets the arrow, stores the
    // state and adjusts the size policy.
    const bool show = QSettings().value(QLatin1String(kShowKey), Environment::isLumvane()).toBool();
    if (ui->showButton->isChecked() != show)
        ui->showButton->setChecked(show);

    initMenu();

    connect(ui->helpButton, &QPushButton::clicked, this, &PresetWidget::helpButtonClicked);
    ui->helpButton->hide();
}

PresetWidget::~PresetWidget()
{
    // Ends a request that still waits for the grid to be shown, as its lambda uses this panel's
    // members.
    disconnect(m_waitingThumbnails);
    // Frees only the struct of pointers; the widgets are children of the panel and go with it.
    delete ui;
}

void PresetWidget::setupView(QTreeView* view)
{
    view->setItemDelegate(m_presetDelegate);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->setModel(m_presetModel);
    view->setIconSize(QSize(0, 0));
    view->setSelectionMode(QAbstractItemView::SingleSelection);
    view->setSelectionBehavior(QAbstractItemView::SelectItems);
    view->setDragEnabled(true);
    view->setAcceptDrops(true);
    view->viewport()->setAcceptDrops(true);
    view->setDropIndicatorShown(true);
    view->setDragDropMode(QAbstractItemView::InternalMove);
    // The delegate shows a row's action icon while the pointer is over it.
    view->viewport()->setAttribute(Qt::WA_Hover);
    // Keeps at most one group open: expanding the group in row 2 collapses an open one in row 0.
    // Nested rows are ignored, and collapsing does not emit expanded, so the handler does not call
    // itself.
    connect(view, &QTreeView::expanded, this, [this, view](const QModelIndex& index) {
        if (index.parent().isValid())
            return;
        for (int row = 0; row < m_presetModel->rowCount(); ++row) {
            const QModelIndex other = m_presetModel->index(row, 0);
            if (other != index && view->isExpanded(other))
                view->collapse(other);
        }
    });
}

void PresetWidget::initMenu()
{
    m_menu = new QMenu(this);
    m_menu->setObjectName(QStringLiteral("presetMenu"));
    m_menu->addAction(QIcon(QStringLiteral(":/Style/Images/save-32.svg")), tr("Export preset"), this,
        &PresetWidget::exportPreset);
    // The import icon is not among the resources: the entry has none.
    const QString importIcon = QStringLiteral(":/Style/Images/import.svg");
    m_menu->addAction(QFile::exists(importIcon) ? QIcon(importIcon) : QIcon(), tr("Import preset"), this,
        &PresetWidget::importPreset);
    m_menu->addAction(QIcon(QStringLiteral(":/Style/Images/plus.svg")), tr("Save preset"), this,
        &PresetWidget::addEditPreset);
    m_menu->addAction(QIcon(QStringLiteral(":/Style/Images/plus.svg")),
        Environment::isLumvane() ? tr("Add a group") : tr("Add a Folder"), this, &PresetWidget::addPresetGroup);
    if (!Environment::isLumvane()) {
        QAction* sdk = m_menu->addAction(tr("Export to SDK"), this, [this] { emit requestExportToApi(this); });
        // No member keeps this action; setShowExportToApi() finds it again by this name.
        sdk->setObjectName(QStringLiteral("exportToSdkAction"));
        sdk->setVisible(m_showExportToApi);
    }
    if (Environment::showBuyMore()) {
        m_menu->addAction(tr("Get more presets"), this, &PresetWidget::buyPreset);
        connect(ui->buyPresetsButton, &QPushButton::pressed, this, &PresetWidget::buyPreset);
    } else {
        ui->buyPresetsButton->hide();
    }
    if (Environment::isLumvane())
        m_menu->addAction(tr("Learn more"), this, [] {
            QDesktopServices::openUrl(Environment::productPageUrl(QStringLiteral("/redirect/learn-presets.html")));
        });
    ui->presetMenuButton->setMenu(m_menu);
    m_menu->setFixedWidth(m_menu->width() * 2);
}

// The flag is stored even when the menu has no such action, in which case the lookup gives null
// and nothing else happens.
void PresetWidget::setShowExportToApi(bool show)
{
    m_showExportToApi = show;
    if (auto* sdk = m_menu->findChild<QAction*>(QStringLiteral("exportToSdkAction")))
        sdk->setVisible(show);
}

void PresetWidget::hidePresetActionsMenu()
{
    ui->presetMenuButton->hide();
}

// Needs a manager that is not null. The member is set first because setPresetGroups(), called at
// the end for the groups already there, looks presets up through it.
void PresetWidget::setPresetManager(PresetManager* manager)
{
    m_presetManager = manager;
    connect(manager, &PresetManager::presetGroupsChanged, this, &PresetWidget::setPresetGroups);
    connect(manager, &PresetManager::presetGroupAdded, this, &PresetWidget::insertPresetGroup);
    connect(manager, &PresetManager::presetGroupAboutToBeRemoved, this, &PresetWidget::presetGroupAboutToBeRemoved);
    connect(manager, &PresetManager::presetAboutToBeRemoved, this, &PresetWidget::presetAboutToBeRemoved);
    connect(this, &PresetWidget::requestSortedAddPresetGroup, manager, &PresetManager::sortedAddGroup);
    setPresetGroups(manager->groups());
}

void PresetWidget::setPresetGroups(QList<PresetGroup*> groups)
{
    m_presetModel->setPresetGroups(groups);
    // The current preset is looked up again by name, so that the panel holds the object from the
    // new groups. When the name is gone, or there is no manager, the lookup gives null.
    if (m_currentPreset)
        setCurrentPreset(m_presetManager ? m_presetManager->preset(m_currentPreset->name(QString()))
                                         : QSharedPointer<Preset>());
    hideCategoryGroups();
    // Every new set of groups (the first load, a reload from the presets
    // folder) gets its stars back from the settings.
    if (!m_presetModel->presetGroups().isEmpty())
        loadFavorites();
}

void PresetWidget::appendPresetGroup(PresetGroup* group)
{
    m_presetModel->appendPresetGroup(group);
    hideCategoryGroups();
}

void PresetWidget::insertPresetGroup(PresetGroup* group, int position)
{
    m_presetModel->insertPresetGroup(group, position);
    hideCategoryGroups();
}

// Answers the signal sent ahead of the removal, so the model can take the rows out while the group
// object still exists.
void PresetWidget::presetGroupAboutToBeRemoved(PresetGroup* group)
{
    m_presetModel->removeGroup(group);
}

void PresetWidget::presetAboutToBeRemoved(QSharedPointer<Preset> preset)
{
    m_presetModel->removePreset(preset);
}

QList<PresetGroup*> PresetWidget::presetGroups() const
{
    return m_presetModel->presetGroups();
}

// Hiding belongs to the tree's rows and not to the model, so it has to be repeated whenever groups
// are set or added. The grid gets the same rule once, through setShowCategoryGroup() in the
// constructor.
void PresetWidget::hideCategoryGroups()
{
    if (!(Environment::isBenchline() || Environment::isDeskLine() || Environment::isLumvane()) || !m_presetManager)
        return;
    for (PresetGroup* group : m_presetManager->groups()) {
        if (!group->isCategoryGroup())
            continue;
        const QModelIndex row = m_presetModel->findGroup(group->name(QString()));
        if (row.isValid())
            ui->presetTextView->setRowHidden(row.row(), QModelIndex(), true);
    }
    // Set even when no category group was found, so that a preset of one is still refused by
    // blockedCategoryPreset().
    m_categoryGroupsHidden = true;
}

// The preset must not be null; both callers check that first. A preset without a group is not
// blocked.
bool PresetWidget::blockedCategoryPreset(const QSharedPointer<Preset>& preset) const
{
    return m_categoryGroupsHidden && preset->group() && preset->group()->isCategoryGroup();
}

// Moving onto a group row opens it, which in turn closes the others, and then stops at the cast
// because the row is no preset. For a preset row, the comparison with the current one keeps moves
// made by setCurrentPreset() from asking for the preset again.
void PresetWidget::listCurrentChanged(const QModelIndex& current)
{
    ui->presetTextView->expand(current);
    auto* item = dynamic_cast<PresetItem*>(catalogItem(current));
    if (!item || !item->preset())
        return;
    const QSharedPointer<Preset> preset = item->preset();
    if (m_currentPreset && *m_currentPreset == *preset)
        return;
    if (blockedCategoryPreset(preset))
        return;
    emit requestActivatePreset(preset);
}

void PresetWidget::thumbnailPresetSelected(const QSharedPointer<Preset>& preset)
{
    // The grid also reports the row setCurrentPreset made current: that is
    // the image's preset already, and giving it again would replace the
    // user's edits.
    if (!preset || (m_currentPreset && *m_currentPreset == *preset))
        return;
    if (blockedCategoryPreset(preset))
        return;
    emit requestActivatePreset(preset);
}

void PresetWidget::setCurrentPreset(QSharedPointer<Preset> preset)
{
    // With no groups there is no row to select, so only the stored preset is dropped.
    if (m_presetModel->presetGroups().isEmpty()) {
        m_currentPreset.reset();
        return;
    }
    const QModelIndex index = m_presetModel->indexFor(preset);
    // The member must change before the selections do: currentChanged is delivered during
    // setCurrentIndex(), and its handlers compare against this value. In the reverse order,
    // showing a preset would request its activation.
    if (index.isValid())
        m_currentPreset = preset;
    else
        m_currentPreset.reset();
    const auto flags = QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Current;
    for (QItemSelectionModel* selection :
        { ui->presetTextView->selectionModel(), ui->thumbnailCategoryView->selectionModel() }) {
        if (index.isValid())
            selection->setCurrentIndex(index, flags);
        else
            selection->clear();
    }
}

void PresetWidget::startThumbnailsProcessing(const QString& imagePath, QVXMPlatform* platform)
{
    if (ui->thumbnailCategoryView->isVisible()) {
        m_presetModel->startThumbnailsProcessing(imagePath, platform);
        return;
    }
    // Replaces a request still waiting: with images A and B given while the grid is hidden, only B
    // is rendered on showing.
    disconnect(m_waitingThumbnails);
    const QPointer<QVXMPlatform> bridge(platform);
    // Tells a call made without a bridge, which is still passed on, from one whose bridge has
    // since been destroyed. The QPointer is null in both cases.
    const bool withBridge = platform != nullptr;
    m_waitingThumbnails = connect(ui->thumbnailCategoryView, &ThumbnailCategoryView::shown, this,
        [this, imagePath, bridge, withBridge] {
            // Makes the connection one-shot; otherwise each later showing would start the
            // rendering over.
            disconnect(m_waitingThumbnails);
            // The bridge went while the grid was hidden: nothing to render on.
            if (withBridge && !bridge)
                return;
            m_presetModel->startThumbnailsProcessing(imagePath, bridge.data());
        });
}

void PresetWidget::dropThumbnails()
{
    disconnect(m_waitingThumbnails);
    m_presetModel->dropThumbnails();
}

// Folded, the panel keeps to its size hint in height; open, it takes the room its layout can give.
void PresetWidget::refreshExpandedState()
{
    QSizePolicy policy = sizePolicy();
    policy.setVerticalPolicy(ui->showButton->isChecked() ? QSizePolicy::Expanding : QSizePolicy::Fixed);
    setSizePolicy(policy);
}

void PresetWidget::on_showButton_toggled(bool checked)
{
    ui->showButton->setArrowType(checked ? Qt::DownArrow : Qt::RightArrow);
    QSettings().setValue(QLatin1String(kShowKey), checked);
    refreshExpandedState();
}

void PresetWidget::on_thumbnailViewButton_clicked()
{
    ui->presetTextView->hide();
    // Once the grid is shown, its shown signal releases a thumbnail request left waiting by
    // startThumbnailsProcessing().
    ui->thumbnailCategoryView->show();
    QSettings().setValue(QLatin1String(kViewKey), 0);
}

void PresetWidget::on_listViewButton_clicked()
{
    ui->thumbnailCategoryView->hide();
    ui->presetTextView->show();
    QSettings().setValue(QLatin1String(kViewKey), 1);
}

void PresetWidget::setGridTilesWaitForShowing(bool wait)
{
    ui->thumbnailCategoryView->setTilesWaitForShowing(wait);
}

// Without a manager no name counts as taken.
bool PresetWidget::groupNameTaken(const QString& name) const
{
    return m_presetManager && m_presetManager->findGroup(name);
}

void PresetWidget::addPresetGroup()
{
    ui->addGroupGroup->show();
    ui->groupNameEdit->setFocus(Qt::OtherFocusReason);
}

// An empty name leaves the input line open. The new group is handed on through the signal, and the
// panel keeps no pointer to it.
void PresetWidget::onPresetAdded(const QString& name)
{
    if (name.isEmpty())
        return;
    ui->groupNameEdit->clear();
    emit requestSortedAddPresetGroup(new PresetGroup(name));
    ui->addGroupGroup->hide();
}

void PresetWidget::addEditPreset()
{
    PresetGroup* target = nullptr;
    const QModelIndexList selected = ui->presetTextView->selectionModel()->selectedIndexes();
    // Only a selected group row becomes the target. With a preset or nothing selected, the request
    // carries null and the receiver has to settle the group.
    if (!selected.isEmpty())
        if (auto* item = dynamic_cast<PresetGroupItem*>(catalogItem(selected.first())))
            target = item->group();
    emit requestCreateNewPreset(target, QString());
    emit appEventGenerated("presets", "created");
}

void PresetWidget::helpButtonClicked()
{
    QDesktopServices::openUrl(Environment::panelHelpUrl(QStringLiteral("preset")));
}

void PresetWidget::buyPreset()
{
    if (!Environment::isLumvane())
        return;
    QDesktopServices::openUrl(Environment::productPageUrl(QStringLiteral("/redirect/buy_presets.html")));
}

// ---- Favourites ------------------------------------------------------------

bool PresetWidget::favoritesGroupExists() const
{
    return m_presetManager && m_presetManager->findGroup(Environment::FavoritesName());
}

// The caller must have checked m_presetManager. Position 0 puts the group at the top of the
// catalogue.
void PresetWidget::createFavoritesGroup()
{
    auto* group = new PresetGroup(Environment::FavoritesName());
    group->setReadOnly(true);
    m_presetManager->insertGroup(group, 0);
}

// Changes the stars without saving them; presetFavorited() adds the saving. The favourites group
// is made first, as the copy needs a group to go into.
void PresetWidget::addPresetToFavorites(QSharedPointer<Preset> preset, bool checked)
{
    if (!preset || !m_presetManager)
        return;
    if (checked) {
        if (!favoritesGroupExists())
            createFavoritesGroup();
        addToFavorites(preset);
    } else {
        removeFromFavorites(preset);
    }
}

void PresetWidget::addToFavorites(QSharedPointer<Preset> preset)
{
    // Looked up only now, after the favourites group may have been inserted, since a plain
    // QModelIndex should not be kept across such a change.
    const QModelIndex source = m_presetModel->indexFor(preset);
    const QModelIndex copy = m_favoritesManager->addToFavorites(source);
    if (!copy.isValid())
        return;
    // The preset now has two rows, its own and the copy, and both have to show the star.
    m_presetModel->setFavorite(source, true);
    m_presetModel->setFavorite(copy, true);
}

void PresetWidget::removeFromFavorites(QSharedPointer<Preset> preset)
{
    PresetGroup* favorites = m_presetManager->findGroup(Environment::FavoritesName());
    // The index returned is the row left to unstar once the copy is gone.
    const QModelIndex source = m_favoritesManager->removeFromFavorites(m_presetModel->indexFor(preset));
    m_presetModel->setFavorite(source, false);
    // The group lasts only as long as it holds something: removing the last star removes it, and
    // the next star makes a new one.
    if (favorites && favorites->presets().isEmpty())
        m_presetManager->removeGroup(favorites);
}

void PresetWidget::presetFavorited(QSharedPointer<Preset> preset, bool checked)
{
    addPresetToFavorites(preset, checked);
    saveFavorites();
}

// A preset the model does not know has no item and counts as not starred.
bool PresetWidget::isFavorite(const QSharedPointer<Preset>& preset) const
{
    const QModelIndex index = m_presetModel->indexFor(preset);
    auto* item = dynamic_cast<PresetItem*>(catalogItem(index));
    return item && item->isFavorite();
}

void PresetWidget::saveFavorites() const
{
    QSettings settings;
    FavoritesSettings::savePresets(settings, m_favoritesManager->getFavoritePresets());
}

void PresetWidget::loadFavorites()
{
    // Starring can insert a group into the catalogue, whose signals come back to this panel.
    // Should one lead to setPresetGroups(), the flag turns the nested call into a no-op.
    if (!m_presetManager || m_loadingFavorites)
        return;
    m_loadingFavorites = true;
    QSettings settings;
    for (const QSharedPointer<Preset>& preset : FavoritesSettings::loadPresets(settings, *m_presetManager)) {
        // Copies in the favourites group are never starred a second time.
        if (preset->group() && preset->group()->name(QString()) == Environment::FavoritesName())
            continue;
        if (!isFavorite(preset))
            addPresetToFavorites(preset, true);
    }
    m_loadingFavorites = false;
}
