/*
 * Connects the eye retouching controls to layer 0 of a parameter stack. readParams loads the
 * controls and fillParams writes them back, translating the catchlight mode to and from the
 * picker's index. Four effects share the same pattern of check box, slider and spin box, wired
 * from one table. Edits leave as changed(), which readParams holds back by blocking the panel's
 * signals. The constructor fills the picker and restores the folded state before it connects the
 * handlers that announce edits and store that state, so those two steps set off neither.
 */
#include "EyesWidget.h"

#include <QDesktopServices>
#include <QSettings>

#include "DefaultParams.h"
#include "Environment.h"
#include "PickerImages.h"
#include "RetouchPictures.h"
#include "WheelEventFilter.h"
#include "ui_EyesWidget.h"

namespace {

const char kShowKey[] = "ShowEyesTool";
const char kInfoIcon[] = ":/Style/Images/info.svg";
const int kPanelWidth = 305;
// Must equal the number of picker entries: it sets the first selection and bounds the modes
// readParams accepts.
const int kLightSources = 5;

// The spin box is set directly as well, since a slider that already holds the value emits no
// signal to carry it over.
void showPair(SliderWrapper* slider, SpinBoxWrapper* spin, int value)
{
    slider->setValue(value);
    spin->setValue(value);
}

} // namespace

EyesWidget::EyesWidget(QWidget* parent)
    : GenericToolWidget(parent)
    , m_ui(new Ui_EyesWidget)
{
    Ui_EyesWidget* ui = m_ui;
    ui->setupUi(this);
    setFixedWidth(kPanelWidth);

    connect(ui->eyesRadioButton, &QAbstractButton::toggled, ui->groupBox, &QWidget::setEnabled);
    connect(ui->eyesRadioButton, &QAbstractButton::toggled, ui->resetParamsButton, &QWidget::setEnabled);
    connect(ui->showButton, &QAbstractButton::toggled, ui->groupBox, &QWidget::setVisible);
    // Clicks showButton instead of changing the group box itself, so visibility, arrow, saved
    // setting and m_toolShown all follow from one toggled signal.
    connect(ui->pushButton, &QAbstractButton::clicked, ui->showButton, &QAbstractButton::click);
    const struct {
        QCheckBox* box;
        SliderWrapper* slider;
        SpinBoxWrapper* spin;
    } rows[] = {
        { ui->enhanceCheckBox, ui->enhanceSlider, ui->enhanceSpinBox },
        { ui->enlargeCheckBox, ui->enlargeSlider, ui->enlargeSpinBox },
        { ui->darkCirclesCheckBox, ui->darkCirclesSlider, ui->darkCirclesSpinBox },
        { ui->catchlightsCheckBox, ui->catchlightsSlider, ui->catchlightsSpinBox },
    };
    // Slider and spin box drive each other. The loop ends because Qt's setValue emits nothing for
    // an unchanged value.
    for (const auto& row : rows) {
        connect(row.box, &QAbstractButton::toggled, row.slider, &QWidget::setEnabled);
        connect(row.box, &QAbstractButton::toggled, row.spin, &QWidget::setEnabled);
        connect(row.slider, qOverload<int>(&QSlider::valueChanged), row.spin, &SpinBoxWrapper::setValue);
        connect(row.spin, qOverload<int>(&QSpinBox::valueChanged), row.slider, &SliderWrapper::setValue);
    }
    connect(ui->catchlightsCheckBox, &QAbstractButton::toggled, ui->catchlightsComboBox, &QWidget::setEnabled);

    auto* wheelFilter = new WheelEventFilter(this);
    for (QObject* object : findChildren<QObject*>())
        object->installEventFilter(wheelFilter);

    populateVisualComboBox();

    if (Environment::isLumvane())
        ui->pushButton->setText(tr("Eyes"));

    setGroupEnabler(ui->eyesRadioButton);
    addEnablerGroup({ ui->autoRedeyeCheckBox, ui->label_5 });
    addEnablerGroup({ ui->enhanceCheckBox, ui->label, ui->enhanceSlider, ui->enhanceSpinBox });
    addEnablerGroup({ ui->enlargeCheckBox, ui->label_2, ui->enlargeSlider, ui->enlargeSpinBox });
    addEnablerGroup({ ui->darkCirclesCheckBox, ui->label_3, ui->darkCirclesSlider, ui->darkCirclesSpinBox });
    addEnablerGroup({ ui->catchlightsCheckBox, ui->label_4, ui->catchlightsSlider, ui->catchlightsSpinBox,
                      ui->catchlightsComboBox });

    setShown(QSettings().value(QLatin1String(kShowKey), false).toBool());
    // Visibility is left to the earlier connection from showButton to groupBox; this one keeps the
    // arrow, the saved setting and m_toolShown in step with it.
    connect(ui->showButton, &QAbstractButton::toggled, this, [this](bool checked) {
        m_ui->showButton->setArrowType(checked ? Qt::DownArrow : Qt::RightArrow);
        QSettings().setValue(QLatin1String(kShowKey), checked);
        m_toolShown = checked;
    });
    connect(ui->eyesRadioButton, &QAbstractButton::toggled, this, &EyesWidget::groupRadioButtonToggled);

    setupChangedConnections();
    setupSliderDefaults();

    connect(ui->helpButton, &QAbstractButton::clicked, this, &EyesWidget::helpButtonClicked);
    ui->helpButton->hide();
    ui->resetParamsButton->hide();
}

EyesWidget::~EyesWidget()
{
    delete m_ui;
}

// setChecked alone would not do: for an unchanged state it emits no toggled, and the group box and
// arrow could stay out of step with the button.
void EyesWidget::setShown(bool shown)
{
    m_ui->showButton->setChecked(shown);
    m_ui->groupBox->setVisible(shown);
    m_ui->showButton->setArrowType(shown ? Qt::DownArrow : Qt::RightArrow);
    m_toolShown = shown;
}

void EyesWidget::populateVisualComboBox()
{
    initRetouchPictures();
    PickerImages::fill(m_ui->catchlightsComboBox,
                       { { tr("Umbrella"), QStringLiteral("VxM_UIDropdown_Images_EYES_Umbrella") },
                         { tr("Ringlight"), QStringLiteral("VxM_UIDropdown_Images_EYES_Ringlight") },
                         { tr("Softbox"), QStringLiteral("VxM_UIDropdown_Images_EYES_Softbox") },
                         { tr("Beauty Dish"), QStringLiteral("VxM_UIDropdown_Images_EYES_BeautyDish") },
                         { tr("Outdoors"), QStringLiteral("VxM_UIDropdown_Images_EYES_Outdoors") } });
    // Starts on the last entry, index 4, Outdoors. In the constructor this runs before
    // setupChangedConnections and stays silent; a later call that changes the index emits
    // changed().
    m_ui->catchlightsComboBox->setCurrentIndex(kLightSources - 1);
}

void EyesWidget::setupChangedConnections()
{
    Ui_EyesWidget* ui = m_ui;
    const auto moving = [this](int, bool isMoving) { emit changed(isMoving); };
    const auto toggled = [this](bool) { emit changed(false); };
    connect(ui->eyesRadioButton, &QAbstractButton::toggled, this, toggled);
    for (QCheckBox* box : { ui->autoRedeyeCheckBox, ui->enhanceCheckBox, ui->enlargeCheckBox,
                            ui->darkCirclesCheckBox, ui->catchlightsCheckBox })
        connect(box, &QAbstractButton::toggled, this, toggled);
    // Direct connections: changed() is emitted inside the wrapper's own signal, so one raised
    // while readParams has the panel blocked is dropped.
    for (SliderWrapper* slider : { ui->enhanceSlider, ui->enlargeSlider, ui->darkCirclesSlider, ui->catchlightsSlider })
        connect(slider, qOverload<int, bool>(&SliderWrapper::valueChanged), this, moving);
    for (SpinBoxWrapper* spin :
         { ui->enhanceSpinBox, ui->enlargeSpinBox, ui->darkCirclesSpinBox, ui->catchlightsSpinBox })
        connect(spin, qOverload<int, bool>(&SpinBoxWrapper::valueChanged), this, moving);
    connect(ui->catchlightsComboBox, qOverload<int>(&QComboBox::currentIndexChanged), this,
            [this](int) { emit changed(false); });
}

void EyesWidget::setupSliderDefaults()
{
    const VXMParams& defaults = VXM::DEFAULT_PARAMS;
    m_ui->enhanceSlider->setDefault(defaults.iEyeenh);
    m_ui->enlargeSlider->setDefault(defaults.iEyeenl);
    m_ui->darkCirclesSlider->setDefault(defaults.iEyecirc);
    m_ui->catchlightsSlider->setDefault(defaults.iCatchlight);
}

// An amount is written only while its effect is on, so switching an effect off leaves the stack's
// last amount in place.
void EyesWidget::fillParams(QVXMParams* params)
{
    VXMParams* p = layer0(params);
    if (!p)
        return;
    const Ui_EyesWidget* ui = m_ui;
    p->bGroupEyes = ui->eyesRadioButton->isChecked();
    // readParams shows any nonzero redeye as ticked, and it is written back as 1.
    p->redeye = ui->autoRedeyeCheckBox->isChecked() ? 1 : 0;
    p->fbEyeEnhanceOn = ui->enhanceCheckBox->isChecked();
    if (p->fbEyeEnhanceOn)
        p->iEyeenh = ui->enhanceSpinBox->value();
    p->fbEyeEnlargeOn = ui->enlargeCheckBox->isChecked();
    if (p->fbEyeEnlargeOn)
        p->iEyeenl = ui->enlargeSpinBox->value();
    p->fbEyeCirclesOn = ui->darkCirclesCheckBox->isChecked();
    if (p->fbEyeCirclesOn)
        p->iEyecirc = ui->darkCirclesSpinBox->value();
    p->fbCatchlightOn = ui->catchlightsCheckBox->isChecked();
    if (p->fbCatchlightOn) {
        p->iCatchlight = ui->catchlightsSpinBox->value();
        // A mode the picker could not show stays as the stack holds it.
        const int index = ui->catchlightsComboBox->currentIndex();
        // Modes count from 1 and picker entries from 0: Softbox, index 2, is stored as 3.
        if (index >= 0)
            p->fbCatchlightMode = index + 1;
    }
}

void EyesWidget::readParams(const QVXMParams* params)
{
    const VXMParams* p = layer0(params);
    if (!p)
        return;
    // Only the panel is blocked. The check boxes and sliders still signal, so the constructor's
    // wiring enables and mirrors the controls as the values arrive.
    const bool wasBlocked = blockSignals(true);
    Ui_EyesWidget* ui = m_ui;
    ui->eyesRadioButton->setChecked(p->bGroupEyes);
    ui->autoRedeyeCheckBox->setChecked(p->redeye != 0);
    ui->enhanceCheckBox->setChecked(p->fbEyeEnhanceOn);
    showPair(ui->enhanceSlider, ui->enhanceSpinBox, p->iEyeenh);
    ui->enlargeCheckBox->setChecked(p->fbEyeEnlargeOn);
    showPair(ui->enlargeSlider, ui->enlargeSpinBox, p->iEyeenl);
    ui->darkCirclesCheckBox->setChecked(p->fbEyeCirclesOn);
    showPair(ui->darkCirclesSlider, ui->darkCirclesSpinBox, p->iEyecirc);
    ui->catchlightsCheckBox->setChecked(p->fbCatchlightOn);
    showPair(ui->catchlightsSlider, ui->catchlightsSpinBox, p->iCatchlight);
    const int mode = p->fbCatchlightMode;
    // Modes 1 to 5 select entries 0 to 4; 0 or 6 clears the selection, and fillParams then leaves
    // the stored mode alone.
    ui->catchlightsComboBox->setCurrentIndex(mode >= 1 && mode <= kLightSources ? mode - 1 : -1);
    // Restores the earlier state instead of false, so a caller that had blocked the panel itself
    // keeps it blocked.
    blockSignals(wasBlocked);
}

void EyesWidget::helpButtonClicked()
{
    QDesktopServices::openUrl(Environment::panelHelpUrl(QStringLiteral("eyes")));
}

void EyesWidget::groupRadioButtonToggled(bool checked)
{
    Q_UNUSED(checked);
    m_ui->helpButton->setIcon(QIcon(QLatin1String(kInfoIcon)));
}

void EyesWidget::on_resetParamsButton_clicked()
{
    // Saved because readParams also sets the group switch from the defaults; the reset is meant
    // for the values below it.
    const bool groupOn = m_ui->eyesRadioButton->isChecked();
    {
        QVXMParams defaults(4);
        readParams(&defaults);
    }
    m_ui->eyesRadioButton->setChecked(groupOn);
    emit changed(false);
}

void EyesWidget::pressOnKeyboard()
{
    setShown(!m_toolShown);
    // setShown has updated m_toolShown by now, so this stores the new state, even if the button
    // had nothing to toggle.
    QSettings().setValue(QLatin1String(kShowKey), m_toolShown);
}
