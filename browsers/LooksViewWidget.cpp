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
#include "SliderWrapper.h"
#include "SpinBoxWrapper.h"
#include "StrengthWidget.h"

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
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(file.readAll());
}

template <typename W>
W* named(W* widget, const char* name, const char* accessible = nullptr)
{
    widget->setObjectName(QLatin1String(name));
    if constexpr (std::is_base_of_v<QWidget, W>) {
        if (accessible)
            widget->setAccessibleName(QLatin1String(accessible));
    }
    return widget;
}

void setVerticalPolicy(QWidget* widget, QSizePolicy::Policy vertical)
{
    QSizePolicy policy = widget->sizePolicy();
    policy.setVerticalPolicy(vertical);
    widget->setSizePolicy(policy);
}

void setupOutputSlider(SliderWrapper* slider)
{
    slider->setEnabled(false);
    slider->setFixedWidth(134);
    slider->setMinimumHeight(24);
    slider->setOrientation(Qt::Horizontal);
    slider->setRange(-100, 100);
    slider->setValue(0);
}

void setupOutputSpinBox(SpinBoxWrapper* spinBox)
{
    spinBox->setEnabled(false);
    spinBox->setFixedWidth(30);
    spinBox->setFrame(false);
    spinBox->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    spinBox->setButtonSymbols(QAbstractSpinBox::NoButtons);
    spinBox->setAccelerated(true);
    spinBox->setRange(-100, 100);
    spinBox->setValue(0);
}

} // namespace

LooksViewWidget::LooksViewWidget(QWidget* parent)
    : QWidget(parent)
    , m_favoritesManager(new LooksFavoritesManager(this))
    , m_model(new LooksModel(this))
{
    buildForm();
    setFixedWidth(305);

    m_looksTextView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_looksTextView->setIconSize(QSize(0, 0));
    m_looksTextView->setSelectionMode(QAbstractItemView::SingleSelection);
    m_looksTextView->setSelectionBehavior(QAbstractItemView::SelectItems);

    if (QSettings().value(QLatin1String(kViewKey), 0).toInt() == 0)
        m_thumbnailViewButton->click();
    else
        m_listViewButton->click();

    m_buyLooksButton->setVisible(Environment::isLumvane());
    setStyleSheet(readStyleSheet(Environment::isLumvane() ? QStringLiteral(":/Style/lumvane-thumbnail-view-styles.css")
                                                          : QStringLiteral(":/Style/thumbnail-view-styles.css")));
    if (Environment::isLumvane())
        m_buyLooksButton->setIcon(QIcon(QStringLiteral(":/Style/Images/get_more_icon.svg")));

    m_thumbnailCategoryView->setModel(m_model);
    m_looksTextView->setStyleSheet(QStringLiteral("font-size: 12px;"));

    connect(m_model, &LooksModel::currentLookChanged, this, &LooksViewWidget::currentLookReaction);
    connect(m_thumbnailCategoryView, &LooksThumbnailCategoryView::lookFavorited, this,
        &LooksViewWidget::addLookToFavorites);

    // Queued: the partner control and changed follow once the input event
    // is handled. setValue emits nothing, so a pair never loops.
    connect(m_lookStrength, &StrengthWidget::valueChanged, this,
        [this](int, bool moving) { emit changed(moving); }, Qt::QueuedConnection);
    auto pair = [this](auto* from, auto* to) {
        connect(from, &std::remove_pointer_t<decltype(from)>::valueChanged, this,
            [this, to](int value, bool moving) {
                to->setValue(value);
                emit changed(moving);
            },
            Qt::QueuedConnection);
    };
    pair(m_contrastSpinBox, m_contrastSlider);
    pair(m_saturationSpinBox, m_saturationSlider);
    pair(m_contrastSlider, m_contrastSpinBox);
    pair(m_saturationSlider, m_saturationSpinBox);
    connect(m_lookStrength, &StrengthWidget::valueChanged, this, &LooksViewWidget::strengthChanged);

    m_lookStrength->setDefault(VXM::DEFAULT_PARAMS.iOutLUTstrength);
    m_saturationSlider->setDefault(VXM::DEFAULT_PARAMS.iOutLUTsaturation);
    m_contrastSlider->setDefault(VXM::DEFAULT_PARAMS.iOutLUTcontrast);

    // The menu and the buy link.
    if (!Environment::showBuyMore()) {
        m_looksMenuButton->hide();
    } else {
        auto* menu = new QMenu(this);
        menu->setObjectName(QStringLiteral("looksMenu"));
        QAction* buy = menu->addAction(tr("Buy more"));
        connect(buy, &QAction::triggered, this, &LooksViewWidget::buyLook);
        m_looksMenuButton->setMenu(menu);
        connect(m_buyLooksButton, &QPushButton::pressed, this, &LooksViewWidget::buyLook);
    }

    connect(m_showButton, &QToolButton::toggled, this, [this](bool checked) {
        m_showButton->setArrowType(checked ? Qt::DownArrow : Qt::RightArrow);
        QSettings().setValue(QLatin1String(kShowKey), checked);
    });
    connect(m_showButton, &QToolButton::toggled, this, &LooksViewWidget::on_showButton_toggled);
    m_showButton->setChecked(QSettings().value(QLatin1String(kShowKey), true).toBool());

    connect(m_looksRadioButton, &QRadioButton::toggled, this, [this] { emit changed(false); });

    m_looksModeFrame->hide();
    m_placeholderRadioButton->hide();

    if (Environment::isLumvane()) {
        m_titleButton->setText(tr("Color Grading"));
        m_titleButton->setEnabled(false);
        m_showButton->hide();
        QSettings().setValue(QLatin1String(kShowKey), true);
        setVerticalPolicy(this, QSizePolicy::Fixed);
    } else {
        for (QWidget* control : std::initializer_list<QWidget*> { m_saturationLabel, m_saturationSlider,
                 m_saturationSpinBox, m_contrastLabel, m_contrastSlider, m_contrastSpinBox })
            control->hide();
    }
}

LooksViewWidget::~LooksViewWidget()
{
    if (m_favoritesGroup) {
        m_model->removeGroup(m_favoritesGroup);
        delete m_favoritesGroup;
    }
}

void LooksViewWidget::buildForm()
{
    setObjectName(QStringLiteral("LooksViewWidget"));
    setAccessibleName(QStringLiteral("looksViewWidget"));
    resize(333, 536);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);

    auto* outer = named(new QVBoxLayout(this), "verticalLayout_3");
    outer->setSpacing(0);
    outer->setContentsMargins(12, 16, 0, 0);
    auto* main = named(new QGroupBox(this), "groupBoxMain");
    main->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Minimum);
    outer->addWidget(main);
    auto* mainLayout = named(new QVBoxLayout(main), "verticalLayout_2");
    mainLayout->setSpacing(0);
    mainLayout->setContentsMargins(0, 0, 0, 16);

    auto* head = named(new QFrame(main), "frameHead");
    head->setFrameShape(QFrame::NoFrame);
    head->setLineWidth(0);
    head->setProperty("isGroup", true);
    auto* headLayout = named(new QHBoxLayout(head), "horizontalLayout");
    headLayout->setSpacing(8);
    headLayout->setContentsMargins(0, 0, 0, 0);

    m_showButton = named(new QToolButton(head), "showButton", "LooksViewWidget/showButton");
    m_showButton->setFixedHeight(20);
    m_showButton->setStyleSheet(QStringLiteral("text-align: left; border: none;"));
    m_showButton->setIconSize(QSize(10, 10));
    m_showButton->setCheckable(true);
    m_showButton->setChecked(true);
    m_showButton->setArrowType(Qt::DownArrow);
    m_titleButton = named(new QPushButton(tr("Looks"), head), "pushButton", "LooksViewWidget/pushButton");
    QSizePolicy titlePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    titlePolicy.setHorizontalStretch(1);
    m_titleButton->setSizePolicy(titlePolicy);
    m_titleButton->setStyleSheet(QStringLiteral("background:transparent;border:0;"));
    m_titleButton->setFlat(true);
    m_titleButton->setAutoDefault(false);
    m_resetParamsButton = named(new QToolButton(head), "resetParamsButton");
    m_resetParamsButton->setFixedSize(20, 20);
    m_resetParamsButton->setEnabled(false);
    m_looksRadioButton = named(new QRadioButton(head), "looksRadioButton");
    m_looksRadioButton->setFixedWidth(32);
    m_looksRadioButton->setLayoutDirection(Qt::RightToLeft);
    m_looksRadioButton->setIconSize(QSize(20, 20));
    m_looksModeFrame = named(new QFrame(head), "looksModeFrame");
    m_looksModeFrame->setFrameShape(QFrame::NoFrame);
    m_looksModeFrame->setLineWidth(0);
    auto* modeLayout = named(new QHBoxLayout(m_looksModeFrame), "horizontalLayout_2");
    modeLayout->setSpacing(0);
    modeLayout->setContentsMargins(0, 0, 0, 8);
    auto viewButton = [this](const char* name, const char* accessible, const char* off, const char* on) {
        auto* button = named(new QPushButton(m_looksModeFrame), name, accessible);
        button->setFixedSize(24, 16);
        QIcon icon;
        icon.addFile(QLatin1String(off), QSize(), QIcon::Normal, QIcon::Off);
        icon.addFile(QLatin1String(on), QSize(), QIcon::Normal, QIcon::On);
        button->setIcon(icon);
        button->setCheckable(true);
        button->setAutoExclusive(true);
        button->setFlat(true);
        return button;
    };
    m_thumbnailViewButton = viewButton("thumbnailViewButton", "LooksViewWidget/thumbnailViewButton",
        ":/Style/Images/grid-off.svg", ":/Style/Images/grid-on.svg");
    m_thumbnailViewButton->setChecked(true);
    m_thumbnailViewButton->setToolTip(tr("Browse LOOKs visually"));
    m_listViewButton = viewButton("listViewButton", "LooksViewWidget/listViewButton", ":/Style/Images/list-off.svg",
        ":/Style/Images/list-on.svg");
    m_listViewButton->setToolTip(tr("Browse LOOks in a list"));
    m_looksMenuButton = named(new QToolButton(m_looksModeFrame), "looksMenuButton", "LooksViewWidget/looksMenuButton");
    m_looksMenuButton->setPopupMode(QToolButton::InstantPopup);
    modeLayout->addWidget(m_thumbnailViewButton);
    modeLayout->addWidget(m_listViewButton);
    modeLayout->addWidget(m_looksMenuButton);
    m_placeholderRadioButton = named(new QRadioButton(head), "placeholderRadioButton");
    m_placeholderRadioButton->setFixedWidth(32);
    m_placeholderRadioButton->setLayoutDirection(Qt::RightToLeft);
    m_placeholderRadioButton->setIconSize(QSize(20, 20));
    for (QWidget* widget : std::initializer_list<QWidget*> { m_showButton, m_titleButton, m_resetParamsButton,
             m_looksRadioButton, m_looksModeFrame, m_placeholderRadioButton })
        headLayout->addWidget(widget);
    mainLayout->addWidget(head);

    m_groupBox1 = named(new QFrame(main), "groupBox1");
    m_groupBox1->setFrameShape(QFrame::NoFrame);
    m_groupBox1->setFrameShadow(QFrame::Raised);
    m_groupBox1->setLineWidth(0);
    mainLayout->addWidget(m_groupBox1);
    auto* grid = named(new QGridLayout(m_groupBox1), "gridLayout");
    grid->setVerticalSpacing(0);
    grid->setContentsMargins(0, 0, 0, 0);

    m_lookStrength = named(new StrengthWidget(m_groupBox1), "lookStrength", "LooksViewWidget/lookStrength");
    m_lookStrength->setEnabled(false);
    m_lookStrength->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    m_lookStrength->setMinimumHeight(40);
    m_lookStrength->setProperty("LOOKs", QString());
    grid->addWidget(m_lookStrength, 0, 0, 1, 4);

    auto* frame = named(new QFrame(m_groupBox1), "frame");
    frame->setFrameShape(QFrame::StyledPanel);
    frame->setFrameShadow(QFrame::Raised);
    grid->addWidget(frame, 1, 0, 1, 4);
    auto* frameGrid = named(new QGridLayout(frame), "gridLayout_2");
    frameGrid->setHorizontalSpacing(1);
    frameGrid->setVerticalSpacing(5);
    frameGrid->setContentsMargins(8, 0, 8, 10);
    auto label = [frame](const QString& text, const char* name) {
        auto* l = named(new QLabel(text, frame), name);
        l->setEnabled(false);
        l->setMinimumHeight(24);
        l->setIndent(0);
        return l;
    };
    m_saturationLabel = label(tr("Saturation"), "outLUTSaturationLabel");
    m_saturationSlider = named(new SliderWrapper(frame), "outLUTSaturationSlider");
    m_saturationSpinBox = named(new SpinBoxWrapper(frame), "outLUTSaturationSpinBox");
    m_contrastLabel = label(tr("Contrast"), "outLUTContrastLabel");
    m_contrastSlider = named(new SliderWrapper(frame), "outLUTContrastSlider");
    m_contrastSpinBox = named(new SpinBoxWrapper(frame), "outLUTContrastSpinBox");
    setupOutputSlider(m_saturationSlider);
    setupOutputSlider(m_contrastSlider);
    setupOutputSpinBox(m_saturationSpinBox);
    setupOutputSpinBox(m_contrastSpinBox);
    frameGrid->addWidget(m_saturationLabel, 0, 0);
    frameGrid->addWidget(m_saturationSlider, 0, 1);
    frameGrid->addWidget(m_saturationSpinBox, 0, 2);
    frameGrid->addWidget(m_contrastLabel, 1, 0);
    frameGrid->addWidget(m_contrastSlider, 1, 1);
    frameGrid->addWidget(m_contrastSpinBox, 1, 2);

    m_looksTextView = named(new DeselectableTreeView(m_groupBox1), "looksTextView", "LooksViewWidget/looksTextView");
    QSizePolicy listPolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    listPolicy.setVerticalStretch(1);
    m_looksTextView->setSizePolicy(listPolicy);
    m_looksTextView->setHeaderHidden(true);
    grid->addWidget(m_looksTextView, 4, 0, 1, 4);
    m_thumbnailCategoryView = named(new LooksThumbnailCategoryView(m_groupBox1), "thumbnailCategoryView",
        "LooksViewWidget/thumbnailCategoryView");
    m_thumbnailCategoryView->setMinimumSize(0, 0);
    grid->addWidget(m_thumbnailCategoryView, 5, 0, 1, 4);
    auto* buyLayout = named(new QHBoxLayout, "horizontalLayout_3");
    buyLayout->setSpacing(0);
    buyLayout->setContentsMargins(0, 0, 0, 0);
    m_buyLooksButton = named(new QPushButton(tr("Get More LOOKs"), m_groupBox1), "buyLooksButton");
    m_buyLooksButton->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    m_buyLooksButton->setLayoutDirection(Qt::RightToLeft);
    m_buyLooksButton->setIconSize(QSize(24, 16));
    m_buyLooksButton->setFlat(true);
    m_buyLooksButton->setProperty("buttonType", QStringLiteral("secondary"));
    buyLayout->addWidget(m_buyLooksButton);
    grid->addLayout(buyLayout, 6, 0, 1, 4);

    connect(m_showButton, &QToolButton::toggled, m_groupBox1, &QWidget::setVisible);
    connect(m_titleButton, &QPushButton::clicked, m_showButton, &QToolButton::click);
    connect(m_looksRadioButton, &QRadioButton::toggled, m_resetParamsButton, &QWidget::setEnabled);
    connect(m_thumbnailViewButton, &QPushButton::clicked, this, &LooksViewWidget::on_thumbnailViewButton_clicked);
    connect(m_listViewButton, &QPushButton::clicked, this, &LooksViewWidget::on_listViewButton_clicked);
    connect(m_resetParamsButton, &QToolButton::clicked, this, &LooksViewWidget::on_resetParamsButton_clicked);
}

// ---- Parameters --------------------------------------------------------------

void LooksViewWidget::fillParams(QVXMParams* params)
{
    if (!params || !params->params || params->count() <= 0)
        return;
    VXMParams& layer = params->params[0];
    const QModelIndex current = m_model->currentLook();
    layer.bGroupLooks = m_looksRadioButton->isChecked();
    layer.boutLUT = current.isValid() && m_looksRadioButton->isChecked();
    layer.outLUT = zeroGuid();
    if (current.isValid())
        if (const Look* look = current.data(kObjectRole).value<Look*>())
            layer.outLUT = guidFromString(look->guid().toStdString());
    layer.iOutLUTstrength = m_lookStrength->value();
    layer.iOutLUTcontrast = m_contrastSpinBox->value();
    layer.iOutLUTsaturation = m_saturationSpinBox->value();
}

void LooksViewWidget::readParams(const QVXMParams* params)
{
    const QSignalBlocker blocker(this);
    if (!params || !params->params || params->count() <= 0 || !m_model) {
        m_lookStrength->setEnabled(false);
        return;
    }
    const VXMParams& layer = params->params[0];
    const bool noLook = layer.outLUT == zeroGuid();
    const bool enable = m_model->currentLook().isValid() && !noLook;

    m_lookStrength->setEnabled(enable);
    m_lookStrength->setValue(layer.iOutLUTstrength);
    m_looksRadioButton->setChecked(layer.bGroupLooks);
    for (QWidget* control : std::initializer_list<QWidget*> {
             m_contrastSpinBox, m_contrastSlider, m_saturationSpinBox, m_saturationSlider })
        control->setEnabled(enable);
    m_contrastSpinBox->setValue(layer.iOutLUTcontrast);
    m_contrastSlider->setValue(layer.iOutLUTcontrast);
    m_saturationSpinBox->setValue(layer.iOutLUTsaturation);
    m_saturationSlider->setValue(layer.iOutLUTsaturation);

    if (noLook)
        return;
    const QList<QModelIndex> rows = m_model->indexForGuid(QString::fromStdString(stringFromGuid(layer.outLUT)));
    if (rows.isEmpty())
        return;
    const QModelIndex current = m_model->currentLook();
    if (!current.isValid())
        m_model->setCurrentLook(rows.first());
    else if (!rows.contains(current))
        m_model->setCurrentLook(rows.last());
}

void LooksViewWidget::on_resetParamsButton_clicked()
{
    const bool wasChecked = m_looksRadioButton->isChecked();
    const QVXMParams defaults(4);
    readParams(&defaults);
    const QPersistentModelIndex current = m_model->currentLook();
    if (current.isValid()) {
        const auto flags = QItemSelectionModel::Clear | QItemSelectionModel::Deselect;
        if (QItemSelectionModel* list = m_looksTextView->selectionModel())
            list->setCurrentIndex(current, flags);
        if (QItemSelectionModel* grid = m_thumbnailCategoryView->selectionModel())
            grid->setCurrentIndex(current, flags);
    }
    m_looksRadioButton->setChecked(wasChecked);
    emit changed(false);
}

int LooksViewWidget::strength() const
{
    return m_lookStrength->value();
}

void LooksViewWidget::setStrength(int value, bool moving)
{
    {
        const QSignalBlocker blocker(m_lookStrength);
        m_lookStrength->setValue(value);
    }
    emit changed(moving);
}

// ---- The looks and the two views ---------------------------------------------

void LooksViewWidget::setOutputLooks(QList<LookGroup*> groups)
{
    m_model->setGroups(groups);
    m_looksTextView->setModel(m_model);
    QItemSelectionModel* selection = m_looksTextView->selectionModel();
    connect(selection, &QItemSelectionModel::currentChanged, this, &LooksViewWidget::listCurrentChanged,
        Qt::UniqueConnection);
    connect(selection, &QItemSelectionModel::selectionChanged, this, &LooksViewWidget::listSelectionChanged,
        Qt::UniqueConnection);
    for (LookGroup* group : qAsConst(groups))
        if (group)
            group->collapse();
    if (!m_model->groups().isEmpty())
        m_model->groups().last()->expand();
    // Once the groups are in the model, the stored favourites come back.
    loadFavorites();
}

void LooksViewWidget::listCurrentChanged(const QModelIndex& current)
{
    if (current.data(kObjectRole).value<LookGroup*>())
        return;
    if (current != m_model->currentLook())
        m_model->setCurrentLook(current);
}

void LooksViewWidget::listSelectionChanged(const QItemSelection& selected, const QItemSelection& deselected)
{
    const QModelIndex current = m_looksTextView->selectionModel()->currentIndex();
    if (selected.contains(current) && current.parent().isValid() && current != m_model->currentLook())
        m_model->setCurrentLook(current);
    if (deselected.contains(current))
        m_model->setCurrentLook(QModelIndex());
}

void LooksViewWidget::currentLookReaction()
{
    {
        const QSignalBlocker blocker(m_looksRadioButton);
        if (m_model->currentLook().isValid()) {
            m_looksRadioButton->setChecked(true);
            m_resetParamsButton->setEnabled(true);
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
        = { m_looksTextView->selectionModel(), m_thumbnailCategoryView->selectionModel() };
    for (QItemSelectionModel* selection : selections) {
        if (!selection || selection->model() != m_model)
            continue;
        if (current.isValid()) {
            selection->setCurrentIndex(current, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Current);
        } else {
            for (const QModelIndex& index : selection->selectedIndexes())
                if (index.parent().isValid())
                    selection->select(index, QItemSelectionModel::Deselect);
        }
    }
    emit changed(false);
}

void LooksViewWidget::startThumbnailsProcessing(const QString& filePath, QVXMPlatform* platform)
{
    if (m_thumbnailCategoryView->isVisible()) {
        m_model->startThumbnailsProcessing(filePath, platform);
        return;
    }
    disconnect(m_thumbnailCategoryView, &ThumbnailCategoryView::shown, this, nullptr);
    connect(m_thumbnailCategoryView, &ThumbnailCategoryView::shown, this, [this, filePath, platform] {
        disconnect(m_thumbnailCategoryView, &ThumbnailCategoryView::shown, this, nullptr);
        m_model->startThumbnailsProcessing(filePath, platform);
    });
}

void LooksViewWidget::on_thumbnailViewButton_clicked()
{
    m_looksTextView->hide();
    m_thumbnailCategoryView->show();
    QSettings().setValue(QLatin1String(kViewKey), 0);
}

void LooksViewWidget::on_listViewButton_clicked()
{
    m_thumbnailCategoryView->hide();
    m_looksTextView->show();
    QSettings().setValue(QLatin1String(kViewKey), 1);
}

void LooksViewWidget::on_showButton_toggled(bool checked)
{
    setVerticalPolicy(this, checked || Environment::isLumvane() ? QSizePolicy::Expanding : QSizePolicy::Fixed);
}

void LooksViewWidget::refreshExpandedState()
{
    on_showButton_toggled(m_showButton->isChecked());
}

void LooksViewWidget::pressOnKeyboard()
{
    m_showButton->toggle();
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
        if (!favoritesGroupExists())
            createFavoritesGroup();
        addToFavorites(look);
    } else {
        removeFromFavorites(look);
    }
}

bool LooksViewWidget::favoritesGroupExists() const
{
    return m_model->findGroup(Environment::FavoritesName()).isValid();
}

void LooksViewWidget::createFavoritesGroup()
{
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
    const QPersistentModelIndex source(row);
    const QModelIndex copy = m_favoritesManager->addToFavorites(row);
    if (copy.isValid()) {
        m_model->setFavorite(source, true);
        m_model->setFavorite(copy, true);
    }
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
    if (looks.isEmpty())
        return;
    for (Look* look : looks) {
        if (look->isFavorite())
            continue;
        if (!favoritesGroupExists())
            createFavoritesGroup();
        addToFavorites(look, false);
    }
    saveFavorites();
}
