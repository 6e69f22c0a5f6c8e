#include "FaceWidget.h"

#include <QDesktopServices>
#include <QSettings>

#include "DefaultParams.h"
#include "Environment.h"
#include "PickerImages.h"
#include "WheelEventFilter.h"
#include "ui_FaceWidget.h"

namespace {

const char kShowKey[] = "ShowFaceTool";
const char kInfoIcon[] = ":/Style/Images/info.svg";
const int kPanelWidth = 305;

template <typename Slider, typename Spin>
void showPair(Slider* slider, Spin* spin, int value)
{
    slider->setValue(value);
    spin->setValue(value);
}

} // namespace

FaceWidget::FaceWidget(QWidget* parent)
    : GenericToolWidget(parent)
    , m_ui(new Ui_FaceWidget)
    , m_wheelFilter(nullptr)
{
    Ui_FaceWidget* ui = m_ui;
    ui->setupUi(this);
    setFixedWidth(kPanelWidth);

    // The form's own wiring.
    connect(ui->showButton, &QAbstractButton::toggled, ui->groupBox, &QWidget::setVisible);
    connect(ui->pushButton, &QAbstractButton::clicked, ui->showButton, &QAbstractButton::click);
    connect(ui->faceRadioButton, &QAbstractButton::toggled, ui->groupBox, &QWidget::setEnabled);
    connect(ui->faceRadioButton, &QAbstractButton::toggled, ui->resetParamsButton, &QWidget::setEnabled);
    const std::initializer_list<std::pair<SliderWrapper*, SpinBoxWrapper*>> pairs = {
        { ui->contouringSlider, ui->contouringSpinBox },
        { ui->whiteningSlider, ui->whiteningSpinBox },
        { ui->sharpeningSlider, ui->sharpeningSpinBox },
    };
    for (const auto& pair : pairs) {
        connect(pair.first, qOverload<int>(&QSlider::valueChanged), pair.second, &SpinBoxWrapper::setValue);
        connect(pair.second, qOverload<int>(&QSpinBox::valueChanged), pair.first, &SliderWrapper::setValue);
    }
    for (QWidget* w : std::initializer_list<QWidget*>{ ui->contouringSlider, ui->contouringSpinBox })
        connect(ui->contouringCheckBox, &QAbstractButton::toggled, w, &QWidget::setEnabled);
    for (QWidget* w : std::initializer_list<QWidget*>{ ui->whiteningSlider, ui->whiteningSpinBox })
        connect(ui->whiteningCheckBox, &QAbstractButton::toggled, w, &QWidget::setEnabled);
    for (QWidget* w :
         std::initializer_list<QWidget*>{ ui->sharpeningSpinBox, ui->sharpeningSlider, ui->sharpeningTypeComboBox })
        connect(ui->sharpeningCheckBox, &QAbstractButton::toggled, w, &QWidget::setEnabled);

    const QList<QObject*> descendants = findChildren<QObject*>();
    m_wheelFilter = new WheelEventFilter(this);
    for (QObject* object : descendants)
        object->installEventFilter(m_wheelFilter);

    populateVisualComboBox();

    if (Environment::isLumvane())
        ui->pushButton->setText(tr("Face"));

    setGroupEnabler(ui->faceRadioButton);
    addEnablerGroup({ ui->contouringCheckBox, ui->label, ui->contouringSlider, ui->contouringSpinBox });
    addEnablerGroup({ ui->whiteningCheckBox, ui->label_2, ui->whiteningSlider, ui->whiteningSpinBox });
    addEnablerGroup({ ui->sharpeningCheckBox, ui->label_3, ui->sharpeningSlider, ui->sharpeningSpinBox,
                      ui->sharpeningTypeComboBox });

    setShown(QSettings().value(QLatin1String(kShowKey), false).toBool());
    connect(ui->showButton, &QAbstractButton::toggled, this, [this](bool checked) {
        m_ui->showButton->setArrowType(checked ? Qt::DownArrow : Qt::RightArrow);
        QSettings().setValue(QLatin1String(kShowKey), checked);
        m_toolShown = checked;
    });

    connect(ui->faceRadioButton, &QAbstractButton::toggled, this, &FaceWidget::groupRadioButtonToggled);

    setupChangedConnections();
    setupSliderDefaults();

    connect(ui->helpButton, &QAbstractButton::clicked, this, &FaceWidget::helpButtonClicked);
    ui->helpButton->hide();
    ui->resetParamsButton->hide();
}

FaceWidget::~FaceWidget()
{
    delete m_ui;
}

void FaceWidget::setShown(bool shown)
{
    m_ui->showButton->setChecked(shown);
    m_ui->groupBox->setVisible(shown);
    m_ui->showButton->setArrowType(shown ? Qt::DownArrow : Qt::RightArrow);
    m_toolShown = shown;
}

void FaceWidget::populateVisualComboBox()
{
    PickerImages::fill(m_ui->sharpeningTypeComboBox,
                       { { tr("Fine"), QStringLiteral("VxM_UIDropdown_Images_LIPS_Fine") },
                         { tr("Medium"), QStringLiteral("VxM_UIDropdown_Images_LIPS_Medium") },
                         { tr("Coarse"), QStringLiteral("VxM_UIDropdown_Images_LIPS_Coarse") } });
}

void FaceWidget::setupChangedConnections()
{
    Ui_FaceWidget* ui = m_ui;
    const auto moving = [this](int, bool isMoving) { emit changed(isMoving); };
    const auto toggled = [this](bool) { emit changed(false); };
    connect(ui->faceRadioButton, &QAbstractButton::toggled, this, toggled);
    for (SliderWrapper* slider : { ui->contouringSlider, ui->whiteningSlider, ui->sharpeningSlider })
        connect(slider, qOverload<int, bool>(&SliderWrapper::valueChanged), this, moving, Qt::QueuedConnection);
    for (SpinBoxWrapper* spin : { ui->contouringSpinBox, ui->whiteningSpinBox, ui->sharpeningSpinBox })
        connect(spin, qOverload<int, bool>(&SpinBoxWrapper::valueChanged), this, moving, Qt::QueuedConnection);
    for (QCheckBox* box : { ui->contouringCheckBox, ui->whiteningCheckBox, ui->sharpeningCheckBox })
        connect(box, &QAbstractButton::toggled, this, toggled);
    connect(ui->sharpeningTypeComboBox, qOverload<int>(&QComboBox::currentIndexChanged), this,
            [this](int) { emit changed(false); });
}

void FaceWidget::setupSliderDefaults()
{
    const VXMParams& defaults = VXM::DEFAULT_PARAMS;
    m_ui->contouringSlider->setDefault(defaults.iFaceslim);
    m_ui->whiteningSlider->setDefault(defaults.iTeeth);
    m_ui->sharpeningSlider->setDefault(defaults.iLipSharpen);
}

void FaceWidget::fillParams(QVXMParams* params)
{
    VXMParams* p = layer0(params);
    if (!p)
        return;
    const Ui_FaceWidget* ui = m_ui;
    p->bGroupFace = ui->faceRadioButton->isChecked();
    p->fbFaceSlimOn = ui->contouringCheckBox->isChecked();
    if (p->fbFaceSlimOn)
        p->iFaceslim = ui->contouringSpinBox->value();
    p->fbTeethOn = ui->whiteningCheckBox->isChecked();
    if (p->fbTeethOn)
        p->iTeeth = ui->whiteningSpinBox->value();
    p->fbLipSharpOn = ui->sharpeningCheckBox->isChecked();
    if (p->fbLipSharpOn) {
        p->iLipSharpen = ui->sharpeningSpinBox->value();
        p->fbLipSharpType = ui->sharpeningTypeComboBox->currentIndex();
    }
}

void FaceWidget::readParams(const QVXMParams* params)
{
    const VXMParams* p = layer0(params);
    if (!p)
        return;
    const bool wasBlocked = blockSignals(true);
    Ui_FaceWidget* ui = m_ui;
    ui->faceRadioButton->setChecked(p->bGroupFace);
    ui->contouringCheckBox->setChecked(p->fbFaceSlimOn);
    showPair(ui->contouringSlider, ui->contouringSpinBox, p->iFaceslim);
    ui->whiteningCheckBox->setChecked(p->fbTeethOn);
    showPair(ui->whiteningSlider, ui->whiteningSpinBox, p->iTeeth);
    ui->sharpeningCheckBox->setChecked(p->fbLipSharpOn);
    showPair(ui->sharpeningSlider, ui->sharpeningSpinBox, p->iLipSharpen);
    const int types = ui->sharpeningTypeComboBox->count();
    ui->sharpeningTypeComboBox->setCurrentIndex(p->fbLipSharpType >= 0 && p->fbLipSharpType < types ? p->fbLipSharpType
                                                                                                     : -1);
    blockSignals(wasBlocked);
}

void FaceWidget::helpButtonClicked()
{
    QDesktopServices::openUrl(Environment::panelHelpUrl(QStringLiteral("face")));
}

void FaceWidget::groupRadioButtonToggled(bool checked)
{
    Q_UNUSED(checked);
    m_ui->helpButton->setIcon(QIcon(QLatin1String(kInfoIcon)));
}

void FaceWidget::on_resetParamsButton_clicked()
{
    const bool groupOn = m_ui->faceRadioButton->isChecked();
    QVXMParams defaults(4);
    readParams(&defaults);
    // One announcement for the whole reset.
    const bool wasBlocked = blockSignals(true);
    m_ui->faceRadioButton->setChecked(groupOn);
    blockSignals(wasBlocked);
    emit changed(false);
}

void FaceWidget::pressOnKeyboard()
{
    setShown(!m_toolShown);
    QSettings().setValue(QLatin1String(kShowKey), m_toolShown);
}
