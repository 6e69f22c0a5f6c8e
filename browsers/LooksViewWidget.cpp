/*
 * Keeps one current look in step between a list, a thumbnail grid and the parameters of a layer.
 * Both views share m_model: a choice in either becomes its current look, and the model's signal
 * then runs currentLookReaction, which selects the row in both views and emits changed. fillParams
 * writes the panel's state to the first layer, and readParams loads it back without emitting
 * changed. setOutputLooks has to fill the model before readParams can find a look; it also
 * restores the stored favourites, shown in a group that this panel creates and frees.
 */
#include "LooksViewWidget.h"

#include "DefaultParams.h"
#include "DeselectableTreeView.h"
#include "Environment.h"
#include "FavoritesSettings.h"
#include "Look.h"
#include "LookGroup.h"
#include "LooksFavoritesManager.h"
#include "LooksModel.h"
#include "LooksThumbnailCategoryView.h"
#include "ParamHelpers.h"
#include "QVXMParams.h"
#include "QVXMPlatform.h"
#include "SliderWrapper.h"
#include "SpinBoxWrapper.h"
#include "StrengthWidget.h"
#include "ui_LooksViewWidget.h"

#include <QDesktopServices>
#include <QFile>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QSignalBlocker>
#include <QToolButton>
#include <QVBoxLayout>

#include <type_traits>

namespace {

const char kViewKey[] = "LooksPanelView";
const char kShowKey[] = "ShowLooksPanel";
const int kObjectRole = Qt::UserRole + 1;

QString readStyleSheet(const QString& path)
{
    // An unreadable resource gives an empty sheet, so the panel is shown without its own styling
    // instead of failing.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(file.readAll());
}

void setVerticalPolicy(QWidget* widget, QSizePolicy::Policy vertical)
{
    // sizePolicy() returns a copy, so the change takes effect only once it is set back; the
    // horizontal policy stays as it was.
    QSizePolicy policy = widget->sizePolicy();
    policy.setVerticalPolicy(vertical);
    widget->setSizePolicy(policy);
}

} // namespace

LooksViewWidget::LooksViewWidget(QWidget* parent)
    : QWidget(parent)
    , m_favoritesManager(new LooksFavoritesManager(this))
    , m_model(new LooksModel(this))
    , ui(new Ui_LooksViewWidget)
{
    ui->setupUi(this);
    setFixedWidth(305);

    // QStandardItem rows are editable by default; without this a double click would open an editor
    // on a look's name.
    ui->looksTextView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ui->looksTextView->setIconSize(QSize(0, 0));
    ui->looksTextView->setSelectionMode(QAbstractItemView::SingleSelection);
    ui->looksTextView->setSelectionBehavior(QAbstractItemView::SelectItems);

    // setupUi has connected the clicked slots by name, so click() runs the handler that shows one
    // view, hides the other and stores the choice again. With nothing stored the value is 0, the
    // grid.
    if (QSettings().value(QLatin1String(kViewKey), 0).toInt() == 0)
        ui->thumbnailViewButton->click();
    else
        ui->listViewButton->click();

    ui->buyLooksButton->setVisible(Environment::isLumvane());
    setStyleSheet(readStyleSheet(Environment::isLumvane() ? QStringLiteral(":/Style/lumvane-thumbnail-view-styles.css")
                                                          : QStringLiteral(":/Style/thumbnail-view-styles.css")));
    if (Environment::isLumvane())
        ui->buyLooksButton->setIcon(QIcon(QStringLiteral(":/Style/Images/get_more_icon.svg")));

    ui->thumbnailCategoryView->setModel(m_model);
    ui->looksTextView->setStyleSheet(QStringLiteral("font-size: 12px;"));

    connect(m_model, &LooksModel::currentLookChanged, this, &LooksViewWidget::currentLookReaction);
    connect(ui->thumbnailCategoryView, &LooksThumbnailCategoryView::lookFavorited, this,
        &LooksViewWidget::addLookToFavorites);

    // Queued: the partner control and changed follow once the input event
    // is handled. setValue emits nothing, so a pair never loops.
    connect(ui->lookStrength, &StrengthWidget::valueChanged, this,
        [this](int, bool moving) { emit changed(moving); }, Qt::QueuedConnection);
    // The signal is named through the type of from, so one lambda serves sliders and spin boxes. A
    // spin box moved to 40 sets its slider to 40 and sends one changed.
    auto pair = [this](auto* from, auto* to) {
        connect(from, &std::remove_pointer_t<decltype(from)>::valueChanged, this,
            [this, to](int value, bool moving) {
                to->setValue(value);
                emit changed(moving);
            },
            Qt::QueuedConnection);
    };
    pair(ui->outLUTContrastSpinBox, ui->outLUTContrastSlider);
    pair(ui->outLUTSaturationSpinBox, ui->outLUTSaturationSlider);
    pair(ui->outLUTContrastSlider, ui->outLUTContrastSpinBox);
    pair(ui->outLUTSaturationSlider, ui->outLUTSaturationSpinBox);
    // Not queued, unlike the connection above: strengthChanged goes out at once, before the
    // changed of the same move.
    connect(ui->lookStrength, &StrengthWidget::valueChanged, this, &LooksViewWidget::strengthChanged);

    ui->lookStrength->setDefault(VXM::DEFAULT_PARAMS.iOutLUTstrength);
    ui->outLUTSaturationSlider->setDefault(VXM::DEFAULT_PARAMS.iOutLUTsaturation);
    ui->outLUTContrastSlider->setDefault(VXM::DEFAULT_PARAMS.iOutLUTcontrast);

    // The menu and the buy link.
    if (!Environment::showBuyMore()) {
        ui->looksMenuButton->hide();
    } else {
        auto* menu = new QMenu(this);
        menu->setObjectName(QStringLiteral("looksMenu"));
        QAction* buy = menu->addAction(tr("Buy more"));
        connect(buy, &QAction::triggered, this, &LooksViewWidget::buyLook);
        ui->looksMenuButton->setMenu(menu);
        connect(ui->buyLooksButton, &QPushButton::pressed, this, &LooksViewWidget::buyLook);
    }

    connect(ui->showButton, &QToolButton::toggled, this, [this](bool checked) {
        ui->showButton->setArrowType(checked ? Qt::DownArrow : Qt::RightArrow);
        QSettings().setValue(QLatin1String(kShowKey), checked);
    });
    // Set after the connection above, so a stored state that differs from the button's also
    // updates the arrow and, through on_showButton_toggled, the height policy. toggled stays
    // silent when the state is the same.
    ui->showButton->setChecked(QSettings().value(QLatin1String(kShowKey), true).toBool());

    connect(ui->looksRadioButton, &QRadioButton::toggled, this, [this] { emit changed(false); });

    ui->looksModeFrame->hide();
    ui->placeholderRadioButton->hide();

    if (Environment::isLumvane()) {
        ui->pushButton->setText(tr("Color Grading"));
        ui->pushButton->setEnabled(false);
        ui->showButton->hide();
        // With the button hidden the user cannot unfold the panel, so a stored false is
        // overwritten and the next start reads true.
        QSettings().setValue(QLatin1String(kShowKey), true);
        setVerticalPolicy(this, QSizePolicy::Fixed);
    } else {
        // Hidden but still in use: readParams fills these controls and fillParams reads them, so
        // the contrast and saturation of a loaded layer are written back although the user cannot
        // see them.
        for (QWidget* control : std::initializer_list<QWidget*> { ui->outLUTSaturationLabel, ui->outLUTSaturationSlider,
                 ui->outLUTSaturationSpinBox, ui->outLUTContrastLabel, ui->outLUTContrastSlider, ui->outLUTContrastSpinBox })
            control->hide();
    }
}

LooksViewWidget::~LooksViewWidget()
{
    // The model is a child of this widget and still alive here, so it has to let go of the group
    // before the group is deleted.
    if (m_favoritesGroup) {
        m_model->removeGroup(m_favoritesGroup);
        delete m_favoritesGroup;
    }
    // Frees only the structure of pointers; the widgets are children of this panel and are
    // destroyed with it.
    delete ui;
}

// ---- Parameters --------------------------------------------------------------

void LooksViewWidget::fillParams(QVXMParams* params)
{
    if (!params || !params->params || params->count() <= 0)
        return;
    VXMParams& layer = params->params[0];
    const QModelIndex current = m_model->currentLook();
    layer.bGroupLooks = ui->looksRadioButton->isChecked();
    // The look applies only with a current row and the radio button on. The GUID below is written
    // for any current look, so with the button off the layer still remembers which look was
    // chosen.
    layer.boutLUT = current.isValid() && ui->looksRadioButton->isChecked();
    layer.outLUT = zeroGuid();
    if (current.isValid())
        if (const Look* look = current.data(kObjectRole).value<Look*>())
            layer.outLUT = guidFromString(look->guid().toStdString());
    layer.iOutLUTstrength = ui->lookStrength->value();
    layer.iOutLUTcontrast = ui->outLUTContrastSpinBox->value();
    layer.iOutLUTsaturation = ui->outLUTSaturationSpinBox->value();
}

void LooksViewWidget::readParams(const QVXMParams* params)
{
    // Blocks this panel's own signals only. The model's currentLookChanged still reaches
    // currentLookReaction, which moves both views, but the changed it emits is swallowed, so
    // loading parameters is not reported as an edit.
    const QSignalBlocker blocker(this);
    if (!params || !params->params || params->count() <= 0 || !m_model) {
        ui->lookStrength->setEnabled(false);
        return;
    }
    const VXMParams& layer = params->params[0];
    ui->lookStrength->setValue(layer.iOutLUTstrength);
    ui->looksRadioButton->setChecked(layer.bGroupLooks);
    ui->outLUTContrastSpinBox->setValue(layer.iOutLUTcontrast);
    ui->outLUTContrastSlider->setValue(layer.iOutLUTcontrast);
    ui->outLUTSaturationSpinBox->setValue(layer.iOutLUTsaturation);
    ui->outLUTSaturationSlider->setValue(layer.iOutLUTsaturation);

    // The look of these parameters is the current one. Without a look, or
    // with one the catalogue does not hold, none is: never the look of the
    // photograph shown before.
    const QList<QModelIndex> rows = layer.outLUT == zeroGuid()
        ? QList<QModelIndex>()
        : m_model->indexForGuid(QString::fromStdString(stringFromGuid(layer.outLUT)));
    // A look can have two rows, say its favourites copy first and the row in its own group last.
    // With no current look the copy is taken; coming from another look, the last row. If either is
    // current already, it stays, so the selection does not jump between the copies.
    const QModelIndex current = m_model->currentLook();
    if (rows.isEmpty()) {
        if (current.isValid())
            m_model->setCurrentLook(QModelIndex());
    } else if (!current.isValid()) {
        m_model->setCurrentLook(rows.first());
    } else if (!rows.contains(current)) {
        m_model->setCurrentLook(rows.last());
    }

    // Asked again because the branches above may have changed the current look.
    const bool enable = m_model->currentLook().isValid();
    ui->lookStrength->setEnabled(enable);
    for (QWidget* control : std::initializer_list<QWidget*> {
             ui->outLUTContrastSpinBox, ui->outLUTContrastSlider, ui->outLUTSaturationSpinBox, ui->outLUTSaturationSlider })
        control->setEnabled(enable);
}

void LooksViewWidget::on_resetParamsButton_clicked()
{
    // readParams overwrites the radio button with the default, so its state is kept here and put
    // back afterwards.
    const bool wasChecked = ui->looksRadioButton->isChecked();
    const QVXMParams defaults(4);
    readParams(&defaults);
    const QPersistentModelIndex current = m_model->currentLook();
    if (current.isValid()) {
        const auto flags = QItemSelectionModel::Clear | QItemSelectionModel::Deselect;
        if (QItemSelectionModel* list = ui->looksTextView->selectionModel())
            list->setCurrentIndex(current, flags);
        if (QItemSelectionModel* grid = ui->thumbnailCategoryView->selectionModel())
            grid->setCurrentIndex(current, flags);
    }
    ui->looksRadioButton->setChecked(wasChecked);
    // The blocker in readParams is released by now, so listeners learn here of the reset it kept
    // silent.
    emit changed(false);
}

int LooksViewWidget::strength() const
{
    return ui->lookStrength->value();
}

void LooksViewWidget::setStrength(int value, bool moving)
{
    {
        // With the control silent, listeners get a single changed, carrying the caller's moving
        // flag.
        const QSignalBlocker blocker(ui->lookStrength);
        ui->lookStrength->setValue(value);
    }
    emit changed(moving);
}

// ---- The looks and the two views ---------------------------------------------

void LooksViewWidget::setOutputLooks(QList<LookGroup*> groups)
{
    m_model->setGroups(groups);
    ui->looksTextView->setModel(m_model);
    // Setting the same model again keeps the view's selection model, so a second call would
    // connect these slots twice; Qt::UniqueConnection refuses the duplicate.
    QItemSelectionModel* selection = ui->looksTextView->selectionModel();
    connect(selection, &QItemSelectionModel::currentChanged, this, &LooksViewWidget::listCurrentChanged,
        Qt::UniqueConnection);
    connect(selection, &QItemSelectionModel::selectionChanged, this, &LooksViewWidget::listSelectionChanged,
        Qt::UniqueConnection);
    for (LookGroup* group : qAsConst(groups))
        if (group)
            group->collapse();
    // The model's list is sorted by name, so groups passed as A, C, B end with C open. last() must
    // not be called on an empty list.
    if (!m_model->groups().isEmpty())
        m_model->groups().last()->expand();
    // Once the groups are in the model, the stored favourites come back.
    loadFavorites();
}

void LooksViewWidget::listCurrentChanged(const QModelIndex& current)
{
    // A group row may become current without changing the look. An invalid index holds no group,
    // passes this test and clears the look.
    if (current.data(kObjectRole).value<LookGroup*>())
        return;
    // Ends the round trip: setCurrentLook leads to changeCurrentLook, which sets the same row in
    // this list again.
    if (current != m_model->currentLook())
        m_model->setCurrentLook(current);
}

void LooksViewWidget::listSelectionChanged(const QItemSelection& selected, const QItemSelection& deselected)
{
    const QModelIndex current = ui->looksTextView->selectionModel()->currentIndex();
    // Covers the current row being selected again, for which currentChanged is not emitted.
    if (selected.contains(current) && current.parent().isValid() && current != m_model->currentLook())
        m_model->setCurrentLook(current);
    // The current row can lose its selection while staying current; that counts as choosing no
    // look.
    if (deselected.contains(current))
        m_model->setCurrentLook(QModelIndex());
}

void LooksViewWidget::currentLookReaction()
{
    {
        // Checking the button would emit changed through its toggled handler, and
        // changeCurrentLook emits it anyway. A cleared look leaves the button as it is.
        const QSignalBlocker blocker(ui->looksRadioButton);
        if (m_model->currentLook().isValid()) {
            ui->looksRadioButton->setChecked(true);
            ui->resetParamsButton->setEnabled(true);
        }
    }
    changeCurrentLook();
}

void LooksViewWidget::changeCurrentLook()
{
    if (!m_model)
        return;
    const QModelIndex current = m_model->currentLook();
    const QList<QItemSelectionModel*> selections
        = { ui->looksTextView->selectionModel(), ui->thumbnailCategoryView->selectionModel() };
    for (QItemSelectionModel* selection : selections) {
        // Until setOutputLooks has run, the list has no selection model on m_model, and the
        // model's indexes would mean nothing to it.
        if (!selection || selection->model() != m_model)
            continue;
        if (current.isValid()) {
            selection->setCurrentIndex(current, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Current);
        } else {
            // Only look rows are deselected, so a selected group row stays. selectedIndexes()
            // returns a separate list, which deselecting does not disturb.
            for (const QModelIndex& index : selection->selectedIndexes())
                if (index.parent().isValid())
                    selection->select(index, QItemSelectionModel::Deselect);
            // A tile clicked next chooses its look, whichever was current.
            if (selection->currentIndex().parent().isValid())
                selection->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
        }
    }
    emit changed(false);
}

void LooksViewWidget::startThumbnailsProcessing(const QString& filePath, QVXMPlatform* platform)
{
    if (ui->thumbnailCategoryView->isVisible()) {
        m_model->startThumbnailsProcessing(filePath, platform);
        return;
    }
    // Drops a start still waiting for the grid: with paths A and then B requested while it is
    // hidden, only B is rendered.
    disconnect(ui->thumbnailCategoryView, &ThumbnailCategoryView::shown, this, nullptr);
    const QPointer<QVXMPlatform> bridge(platform);
    // Tells a null platform passed by the caller, with which the model's processor uses its own,
    // from one destroyed since; bridge is null in both cases.
    const bool withBridge = platform != nullptr;
    connect(ui->thumbnailCategoryView, &ThumbnailCategoryView::shown, this, [this, filePath, bridge, withBridge] {
        disconnect(ui->thumbnailCategoryView, &ThumbnailCategoryView::shown, this, nullptr);
        // The bridge went while the grid was hidden: nothing to render on.
        if (withBridge && !bridge)
            return;
        m_model->startThumbnailsProcessing(filePath, bridge.data());
    });
}

void LooksViewWidget::dropThumbnails()
{
    // A start still waiting would otherwise render the dropped image as soon as the grid is shown.
    disconnect(ui->thumbnailCategoryView, &ThumbnailCategoryView::shown, this, nullptr);
    m_model->dropThumbnails();
}

void LooksViewWidget::on_thumbnailViewButton_clicked()
{
    ui->looksTextView->hide();
    ui->thumbnailCategoryView->show();
    QSettings().setValue(QLatin1String(kViewKey), 0);
}

void LooksViewWidget::on_listViewButton_clicked()
{
    ui->thumbnailCategoryView->hide();
    ui->looksTextView->show();
    QSettings().setValue(QLatin1String(kViewKey), 1);
}

void LooksViewWidget::on_showButton_toggled(bool checked)
{
    setVerticalPolicy(this, checked || Environment::isLumvane() ? QSizePolicy::Expanding : QSizePolicy::Fixed);
}

void LooksViewWidget::refreshExpandedState()
{
    on_showButton_toggled(ui->showButton->isChecked());
}

void LooksViewWidget::pressOnKeyboard()
{
}

void LooksViewWidget::buyLook()
{
    if (Environment::isLumvane())
        QDesktopServices::openUrl(Environment::productPageUrl(QStringLiteral("/redirect/buy_looks.html")));
}

// ---- Favourites --------------------------------------------------------------

void LooksViewWidget::addLookToFavorites(Look* look, bool checked)
{
    if (checked) {
        // The new group goes in at row 0 and shifts the others, so it is created before
        // addToFavorites looks up the look's row.
        if (!favoritesGroupExists())
            createFavoritesGroup();
        addToFavorites(look);
    } else {
        removeFromFavorites(look);
    }
}

bool LooksViewWidget::favoritesGroupExists() const
{
    // Asks the model, not m_favoritesGroup, because setGroups can take the row away while the
    // group object lives on.
    return m_model->findGroup(Environment::FavoritesName()).isValid();
}

void LooksViewWidget::createFavoritesGroup()
{
    // Without a parent the group belongs to this panel, which frees it when replacing it, when it
    // runs empty or in the destructor.
    auto* group = new LookGroup(Environment::FavoritesName(), nullptr);
    if (m_favoritesGroup) {
        // An earlier one that left the model is freed with it.
        m_model->removeGroup(m_favoritesGroup);
        delete m_favoritesGroup;
    }
    m_favoritesGroup = group;
    m_model->insertGroup(group, 0);
}

QModelIndex LooksViewWidget::rowOf(Look* look) const
{
    return m_model->indexForLook(look);
}

void LooksViewWidget::addToFavorites(Look* look)
{
    addToFavorites(look, true);
}

void LooksViewWidget::addToFavorites(Look* look, bool save)
{
    const QModelIndex row = rowOf(look);
    // A look already favourite would get a second copy.
    if (!row.isValid() || look->isFavorite())
        return;
    // Follows its row through whatever the addition inserts, where a plain index could end up on
    // another row.
    const QPersistentModelIndex source(row);
    const QModelIndex copy = m_favoritesManager->addToFavorites(row);
    if (copy.isValid()) {
        m_model->setFavorite(source, true);
        m_model->setFavorite(copy, true);
    }
    // loadFavorites passes false and saves once at the end, so five restored looks cost one write,
    // not five.
    if (save)
        saveFavorites();
}

void LooksViewWidget::removeFromFavorites(Look* look)
{
    const QModelIndex row = rowOf(look);
    if (!row.isValid())
        return;
    m_model->setFavorite(m_favoritesManager->removeFromFavorites(row), false);
    removeFavoritesGroupIfEmpty();
}

void LooksViewWidget::removeFavoritesGroupIfEmpty()
{
    // Without such a row the index is invalid, its data is empty and group is null. The search
    // goes by name, so a group found here may not be the panel's own; that one is removed but not
    // deleted.
    const QModelIndex groupRow = m_model->findGroup(Environment::FavoritesName());
    auto* group = groupRow.data(kObjectRole).value<LookGroup*>();
    if (!group || !group->looks().isEmpty())
        return;
    m_model->removeGroup(group);
    // The panel made it; nobody else frees it.
    if (group == m_favoritesGroup)
        delete group;
}

void LooksViewWidget::saveFavorites() const
{
    QSettings settings;
    FavoritesSettings::saveLooks(settings, m_favoritesManager->getFavoriteLooks());
}

void LooksViewWidget::loadFavorites()
{
    QSettings settings;
    // Every entry is read before the first addition rewrites the group.
    const QList<Look*> looks = FavoritesSettings::loadLooks(settings, *m_model);
    // Returning before the save leaves the stored list untouched when no look could be loaded.
    if (looks.isEmpty())
        return;
    for (Look* look : looks) {
        // Tested before the group is created, so looks that are all marked already do not leave an
        // empty favourites group.
        if (look->isFavorite())
            continue;
        if (!favoritesGroupExists())
            createFavoritesGroup();
        addToFavorites(look, false);
    }
    saveFavorites();
}
