#include "PreprocessWidget.h"

#include <cmath>

#include <QAction>
#include <QCheckBox>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QStandardItemModel>
#include <QToolButton>
#include <QVBoxLayout>

#include "DefaultParams.h"
#include "DoubleSpinBoxWrapper.h"
#include "Environment.h"
#include "Look.h"
#include "LookGroup.h"
#include "ParamHelpers.h"
#include "SliderWrapper.h"
#include "SpinBoxWrapper.h"
#include "TreeComboBox.h"

namespace {

const char kShowKey[] = "ShowPreprocessTool";
const char kInfoIcon[] = ":/Style/Images/info.svg";
const int kPanelWidth = 305;
const double kExposureSteps = 20.0;

QCheckBox* makeCheckBox(QWidget* parent, const char* name)
{
    auto* box = new QCheckBox(parent);
    box->setObjectName(QLatin1String(name));
    box->setFixedSize(16, 16);
    box->setFocusPolicy(Qt::NoFocus);
    return box;
}

QLabel* makeLabel(QWidget* parent, const char* name, const QString& text)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(QLatin1String(name));
    label->setWordWrap(true);
    return label;
}

SliderWrapper* makeSlider(QWidget* parent, const char* name, int width, int minimum, int maximum, int value)
{
    auto* slider = new SliderWrapper(parent);
    slider->setObjectName(QLatin1String(name));
    slider->setOrientation(Qt::Horizontal);
    slider->setFixedWidth(width);
    slider->setRange(minimum, maximum);
    slider->setValue(value);
    slider->setEnabled(false);
    return slider;
}

template <typename Spin>
void frameless(Spin* spin, const char* name)
{
    spin->setObjectName(QLatin1String(name));
    spin->setFixedWidth(35);
    spin->setFrame(false);
    spin->setButtonSymbols(QAbstractSpinBox::NoButtons);
    spin->setAccelerated(true);
    spin->setEnabled(false);
}

SpinBoxWrapper* makeStrengthSpin(QWidget* parent, const char* name)
{
    auto* spin = new SpinBoxWrapper(parent);
    frameless(spin, name);
    spin->setRange(0, 200);
    spin->setValue(100);
    return spin;
}

} // namespace

// The panel's form.
class Ui_PreprocessWidget {
public:
    QToolButton* showButton;
    QPushButton* pushButton;
    QPushButton* helpButton;
    QRadioButton* preprocessRadioButton;
    QFrame* groupBox;
    QCheckBox* evCheckBox;
    QLabel* evLabel;
    QLabel* evLabel2;
    SliderWrapper* evSlider;
    DoubleSpinBoxWrapper* evDoubleSpinBox;
    QCheckBox* ndCheckBox;
    QLabel* label;
    SliderWrapper* ndStrengthSlider;
    SpinBoxWrapper* ndStrengthSpinBox;
    QCheckBox* lutCheckBox;
    QLabel* label_2;
    TreeComboBox* lutComboBox;
    QLabel* lutStrengthLabel;
    SliderWrapper* lutStrengthSlider;
    SpinBoxWrapper* lutStrengthSpinBox;
    QFrame* line;

    void setupUi(QWidget* form)
    {
        form->setObjectName(QStringLiteral("PreprocessWidget"));
        form->setWindowTitle(QStringLiteral("Form"));
        auto* column = new QVBoxLayout(form);
        column->setSpacing(0);
        column->setContentsMargins(12, 12, 8, 0);

        auto* header = new QHBoxLayout;
        header->setSpacing(8);
        showButton = new QToolButton(form);
        showButton->setObjectName(QStringLiteral("showButton"));
        showButton->setStyleSheet(QStringLiteral("text-align: left; border: none;"));
        showButton->setIconSize(QSize(10, 10));
        showButton->setCheckable(true);
        showButton->setChecked(true);
        showButton->setArrowType(Qt::DownArrow);
        pushButton = new QPushButton(QCoreApplication::translate("PreprocessWidget", "Preprocessing"), form);
        pushButton->setObjectName(QStringLiteral("pushButton"));
        pushButton->setFlat(true);
        pushButton->setStyleSheet(QStringLiteral("background:transparent;border:0;"));
        helpButton = new QPushButton(form);
        helpButton->setObjectName(QStringLiteral("helpButton"));
        helpButton->setFlat(true);
        helpButton->setIcon(QIcon(QLatin1String(kInfoIcon)));
        helpButton->setStyleSheet(QStringLiteral("border:none;outline:none;"));
        preprocessRadioButton = new QRadioButton(form);
        preprocessRadioButton->setObjectName(QStringLiteral("preprocessRadioButton"));
        preprocessRadioButton->setFixedWidth(32);
        preprocessRadioButton->setLayoutDirection(Qt::RightToLeft);
        preprocessRadioButton->setAutoExclusive(false);
        header->addWidget(showButton);
        header->addWidget(pushButton);
        header->addStretch();
        header->addWidget(helpButton);
        header->addWidget(preprocessRadioButton);
        column->addLayout(header);

        groupBox = new QFrame(form);
        groupBox->setObjectName(QStringLiteral("groupBox"));
        groupBox->setEnabled(false);
        auto* grid = new QGridLayout(groupBox);
        const auto tr = [](const char* text) { return QCoreApplication::translate("PreprocessWidget", text); };

        evCheckBox = makeCheckBox(groupBox, "evCheckBox");
        evLabel = makeLabel(groupBox, "evLabel", tr("Exposure Rescue"));
        evLabel->setStyleSheet(QStringLiteral("color:red"));
        evLabel2 = makeLabel(groupBox, "evLabel2", tr("Exposure Value"));
        evLabel2->setStyleSheet(QStringLiteral("color:red"));
        evLabel2->setMaximumHeight(16);
        evLabel2->setEnabled(false);
        evSlider = makeSlider(groupBox, "evSlider", 129, -100, 100, 0);
        evSlider->setSingleStep(1);
        evSlider->setPageStep(2);
        evDoubleSpinBox = new DoubleSpinBoxWrapper(groupBox);
        frameless(evDoubleSpinBox, "evDoubleSpinBox");
        evDoubleSpinBox->setDecimals(2);
        evDoubleSpinBox->setRange(-5.0, 5.0);
        evDoubleSpinBox->setSingleStep(0.05);
        evDoubleSpinBox->setValue(0.0);
        grid->addWidget(evCheckBox, 0, 0);
        grid->addWidget(evLabel, 0, 1);
        grid->addWidget(evLabel2, 1, 1);
        grid->addWidget(evSlider, 0, 2, 2, 1);
        grid->addWidget(evDoubleSpinBox, 0, 3, 2, 1);

        ndCheckBox = makeCheckBox(groupBox, "ndCheckBox");
        label = makeLabel(groupBox, "label", tr("Neutral Density"));
        ndStrengthSlider = makeSlider(groupBox, "ndStrengthSlider", 136, 0, 200, 100);
        ndStrengthSpinBox = makeStrengthSpin(groupBox, "ndStrengthSpinBox");
        grid->addWidget(ndCheckBox, 2, 0);
        grid->addWidget(label, 2, 1);
        grid->addWidget(ndStrengthSlider, 2, 2);
        grid->addWidget(ndStrengthSpinBox, 2, 3);

        lutCheckBox = makeCheckBox(groupBox, "lutCheckBox");
        label_2 = makeLabel(groupBox, "label_2", tr("Corrective Filter"));
        lutComboBox = new TreeComboBox(groupBox);
        lutComboBox->setObjectName(QStringLiteral("lutComboBox"));
        lutComboBox->setEnabled(false);
        grid->addWidget(lutCheckBox, 3, 0);
        grid->addWidget(label_2, 3, 1);
        grid->addWidget(lutComboBox, 3, 2, 1, 2);

        lutStrengthLabel = new QLabel(tr("Strength"), groupBox);
        lutStrengthLabel->setObjectName(QStringLiteral("lutStrengthLabel"));
        lutStrengthLabel->setStyleSheet(QStringLiteral("margin-left:16px;"));
        lutStrengthLabel->setEnabled(false);
        lutStrengthSlider = makeSlider(groupBox, "lutStrengthSlider", 136, 0, 200, 100);
        lutStrengthSpinBox = makeStrengthSpin(groupBox, "lutStrengthSpinBox");
        grid->addWidget(lutStrengthLabel, 4, 1);
        grid->addWidget(lutStrengthSlider, 4, 2);
        grid->addWidget(lutStrengthSpinBox, 4, 3);
        column->addWidget(groupBox);

        line = new QFrame(form);
        line->setObjectName(QStringLiteral("line"));
        line->setFixedSize(288, 2);
        line->setFrameShape(QFrame::HLine);
        line->setFrameShadow(QFrame::Sunken);
        column->addWidget(line);

        QObject::connect(showButton, &QAbstractButton::toggled, groupBox, &QWidget::setVisible);
        QObject::connect(preprocessRadioButton, &QAbstractButton::toggled, groupBox, &QWidget::setEnabled);
        QObject::connect(ndStrengthSlider, &QSlider::valueChanged, ndStrengthSpinBox, &SpinBoxWrapper::setValue);
        QObject::connect(ndStrengthSpinBox, qOverload<int>(&QSpinBox::valueChanged), ndStrengthSlider,
                         &SliderWrapper::setValue);
        QObject::connect(lutStrengthSlider, &QSlider::valueChanged, lutStrengthSpinBox, &SpinBoxWrapper::setValue);
        QObject::connect(lutStrengthSpinBox, qOverload<int>(&QSpinBox::valueChanged), lutStrengthSlider,
                         &SliderWrapper::setValue);
        for (QWidget* w : std::initializer_list<QWidget*>{ ndStrengthSlider, ndStrengthSpinBox })
            QObject::connect(ndCheckBox, &QAbstractButton::toggled, w, &QWidget::setEnabled);
        for (QWidget* w : std::initializer_list<QWidget*>{ lutComboBox, lutStrengthSlider, lutStrengthSpinBox,
                                                           lutStrengthLabel })
            QObject::connect(lutCheckBox, &QAbstractButton::toggled, w, &QWidget::setEnabled);
        for (QWidget* w : std::initializer_list<QWidget*>{ evSlider, evDoubleSpinBox, evLabel2 })
            QObject::connect(evCheckBox, &QAbstractButton::toggled, w, &QWidget::setEnabled);
        QObject::connect(pushButton, &QAbstractButton::clicked, showButton, &QAbstractButton::click);
    }
};

PreprocessWidget::PreprocessWidget(QWidget* parent)
    : GenericToolWidget(parent)
    , m_ui(new Ui_PreprocessWidget)
    , m_showAction(new QAction(this))
{
    Ui_PreprocessWidget* ui = m_ui;
    ui->setupUi(this);
    setFixedWidth(kPanelWidth);
    enableDevParams(false);
    // No input looks yet.
    ui->lutCheckBox->setCheckable(false);

    setGroupEnabler(ui->preprocessRadioButton);
    addEnablerGroup({ ui->evCheckBox, ui->evSlider, ui->evDoubleSpinBox, ui->evLabel });
    addEnablerGroup({ ui->ndCheckBox, ui->ndStrengthSlider, ui->ndStrengthSpinBox });
    addEnablerGroup({ ui->lutCheckBox, ui->lutComboBox, ui->lutStrengthSlider, ui->lutStrengthSpinBox,
                      ui->lutStrengthLabel });

    m_showAction->setShortcut(QKeySequence(Qt::Key_P));
    m_showAction->setShortcutContext(Qt::WindowShortcut);
    setupShowButton(QLatin1String(kShowKey), m_showAction, ui->showButton, true);

    connect(ui->preprocessRadioButton, &QAbstractButton::toggled, this,
            &PreprocessWidget::preprocessRadioButtonToggled);
    connect(
        ui->evSlider, qOverload<int, bool>(&SliderWrapper::valueChanged), this,
        [this](int value, bool) { m_ui->evDoubleSpinBox->setValue(value / kExposureSteps); }, Qt::QueuedConnection);

    setupChangedConnections();
    setupSliderDefaults();

    connect(ui->helpButton, &QAbstractButton::clicked, this, &PreprocessWidget::helpButtonClicked);
    ui->helpButton->hide();
    for (QWidget* w : std::initializer_list<QWidget*>{ ui->evCheckBox, ui->evSlider, ui->evLabel,
                                                       ui->evDoubleSpinBox })
        w->hide();
}

PreprocessWidget::~PreprocessWidget()
{
    delete m_ui;
}

void PreprocessWidget::setupChangedConnections()
{
    Ui_PreprocessWidget* ui = m_ui;
    const auto toggled = [this](bool) { emit changed(false); };
    for (QAbstractButton* button : std::initializer_list<QAbstractButton*>{
             ui->preprocessRadioButton, ui->evCheckBox, ui->lutCheckBox, ui->ndCheckBox })
        connect(button, &QAbstractButton::toggled, this, toggled);
    const auto moving = [this](int, bool isMoving) { emit changed(isMoving); };
    for (SliderWrapper* slider : { ui->ndStrengthSlider, ui->lutStrengthSlider, ui->evSlider })
        connect(slider, qOverload<int, bool>(&SliderWrapper::valueChanged), this, moving, Qt::QueuedConnection);
    for (SpinBoxWrapper* spin : { ui->lutStrengthSpinBox, ui->ndStrengthSpinBox })
        connect(spin, qOverload<int, bool>(&SpinBoxWrapper::valueChanged), this, moving, Qt::QueuedConnection);
    connect(ui->evDoubleSpinBox, qOverload<double, bool>(&DoubleSpinBoxWrapper::valueChanged), this,
            [this](double, bool isMoving) { emit changed(isMoving); });
    connect(ui->lutComboBox, qOverload<int>(&QComboBox::currentIndexChanged), this,
            [this](int) { emit changed(false); });
}

void PreprocessWidget::setupSliderDefaults()
{
    const VXMParams& defaults = VXM::DEFAULT_PARAMS;
    m_ui->ndStrengthSlider->setDefault(defaults.iNeutralDensity);
    m_ui->lutStrengthSlider->setDefault(defaults.iInLUTstrength);
    m_ui->evSlider->setDefault(int(decodeExposure(defaults.iPreprocessEV) * kExposureSteps));
}

int32_t PreprocessWidget::encodeExposure(double stops)
{
    return int32_t((stops >= 0.0 ? stops + 1.0 : stops - 1.0) * -kExposureSteps);
}

double PreprocessWidget::decodeExposure(int32_t stored)
{
    const double x = stored / -kExposureSteps;
    if (x >= 1.0)
        return x - 1.0;
    if (x <= -1.0)
        return x + 1.0;
    return 0.0;
}

void PreprocessWidget::fillParams(QVXMParams* params)
{
    VXMParams* p = layer0(params);
    if (!p)
        return;
    const Ui_PreprocessWidget* ui = m_ui;
    p->bGroupPreprocess = ui->preprocessRadioButton->isChecked();
    p->bPreprocessEV = ui->evCheckBox->isChecked();
    if (p->bPreprocessEV)
        p->iPreprocessEV = encodeExposure(ui->evDoubleSpinBox->value());
    p->bNeutralDensity = ui->ndCheckBox->isChecked();
    p->iNeutralDensity = ui->ndStrengthSpinBox->value();
    // Without input looks the box cannot be checked, which says nothing
    // about the image's filter: keep it.
    if (ui->lutCheckBox->isCheckable()) {
        p->binLUT = ui->lutCheckBox->isChecked();
        if (p->binLUT) {
            p->inLUT = zeroGuid();
            const QVariant data = ui->lutComboBox->currentData(Qt::UserRole);
            if (!data.isNull())
                p->inLUT = guidFromString(data.toString().toStdString());
        }
    }
    p->iInLUTstrength = ui->lutStrengthSpinBox->value();
}

void PreprocessWidget::readParams(const QVXMParams* params)
{
    const VXMParams* p = layer0(params);
    if (!p)
        return;
    const bool wasBlocked = blockSignals(true);
    Ui_PreprocessWidget* ui = m_ui;
    ui->preprocessRadioButton->setChecked(p->bGroupPreprocess);
    ui->evCheckBox->setChecked(p->bPreprocessEV);
    const double stops = decodeExposure(p->iPreprocessEV);
    ui->evDoubleSpinBox->setValue(stops);
    ui->evSlider->setValue(int(stops * kExposureSteps));
    ui->ndCheckBox->setChecked(p->bNeutralDensity);
    ui->ndStrengthSpinBox->setValue(p->iNeutralDensity);
    ui->ndStrengthSlider->setValue(p->iNeutralDensity);
    ui->lutCheckBox->setChecked(p->binLUT);
    ui->lutStrengthSpinBox->setValue(p->iInLUTstrength);
    ui->lutStrengthSlider->setValue(p->iInLUTstrength);
    if (p->inLUT != zeroGuid()) {
        const QString text = QString::fromStdString(stringFromGuid(p->inLUT));
        const QModelIndex index = ui->lutComboBox->findIndex(text, Qt::UserRole, Qt::MatchRecursive);
        if (index.isValid())
            ui->lutComboBox->selectIndex(index);
    }
    blockSignals(wasBlocked);
}

void PreprocessWidget::postApply(QVXMParams* params, VXMDetector* detector)
{
    Q_UNUSED(params);
    Q_UNUSED(detector);
}

void PreprocessWidget::setInputLooks(QList<LookGroup*> groups)
{
    TreeComboBox* combo = m_ui->lutComboBox;
    combo->clear();
    m_inputLooks = groups;
    auto* model = new QStandardItemModel(combo);
    for (LookGroup* group : groups) {
        auto* groupItem = new QStandardItem(group->name(QString()));
        groupItem->setFlags(Qt::ItemIsEnabled);
        for (Look* look : group->looks()) {
            auto* item = new QStandardItem(look->name(QString()));
            item->setData(look->guid(), Qt::UserRole);
            item->setToolTip(look->name(QString()));
            groupItem->appendRow(item);
        }
        model->appendRow(groupItem);
    }
    // The combo box deletes the model it replaces when it is the parent.
    combo->setModel(model);
    m_ui->lutCheckBox->setCheckable(!groups.isEmpty());
}

void PreprocessWidget::enableDevParams(bool on)
{
    Ui_PreprocessWidget* ui = m_ui;
    for (QWidget* w : std::initializer_list<QWidget*>{ ui->evCheckBox, ui->evLabel, ui->evLabel2, ui->evSlider })
        w->setVisible(on);
    ui->evDoubleSpinBox->setValue(on ? 1.0 : 0.0);
    ui->evSlider->setFixedHeight(on ? 40 : 0);
}

void PreprocessWidget::helpButtonClicked()
{
    QDesktopServices::openUrl(Environment::panelHelpUrl(QStringLiteral("preprocess")));
}

void PreprocessWidget::preprocessRadioButtonToggled(bool on)
{
    Q_UNUSED(on);
    m_ui->helpButton->setIcon(QIcon(QLatin1String(kInfoIcon)));
}
