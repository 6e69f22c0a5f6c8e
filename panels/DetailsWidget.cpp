/*
 * Connects the sharpening and noise controls to layer 0 of a parameter stack: readParams loads the
 * controls, fillParams writes them back, and postApply adjusts the noise controls to the
 * detector's result. Edits leave as changed(). The constructor wires the form first, then fills
 * the picker and restores the folded state, and only then connects the handlers that store that
 * state and announce edits, so those two steps set off neither. readParams and postApply block the
 * panel's own signals while the child widgets keep signalling each other.
 */
#include "DetailsWidget.h"

#include <QDesktopServices>
#include <QSettings>

#include "DefaultParams.h"
#include "Environment.h"
#include "PickerImages.h"
#include "WheelEventFilter.h"
#include "ui_DetailsWidget.h"

namespace {

const char kShowKey[] = "ShowDetailsTool";
const char kInfoIcon[] = ":/Style/Images/info.svg";
const int kPanelWidth = 305;

// Scales a stored fraction to a whole control value. The added 0.5 makes up for float error before
// the cast cuts off the decimals: 0.29f * 100 is about 28.999999, which would otherwise show as
// 28.
int shownFraction(float value, double scale)
{
    return int(double(value) * scale + 0.5);
}

// Sets both controls, because a slider already at the value emits nothing and its mirror would
// leave the spin box on an old number.
template <typename Slider, typename Spin>
void showPair(Slider* slider, Spin* spin, int value)
{
    slider->setValue(value);
    spin->setValue(value);
}

} // namespace

DetailsWidget::DetailsWidget(QWidget* parent)
    : GenericToolWidget(parent)
    , m_ui(new Ui_DetailsWidget)
    , m_wheelFilter(nullptr)
{
    Ui_DetailsWidget* ui = m_ui;
    ui->setupUi(this);
    setFixedWidth(kPanelWidth);

    // The form's own wiring.
    connect(ui->showButton, &QAbstractButton::toggled, ui->groupBoxMiddle, &QWidget::setVisible);
    connect(ui->pushButton, &QAbstractButton::clicked, ui->showButton, &QAbstractButton::click);
    connect(ui->detailsRadioButton, &QAbstractButton::toggled, ui->groupBoxMiddle, &QWidget::setEnabled);
    connect(ui->detailsRadioButton, &QAbstractButton::toggled, ui->resetParamsButton, &QWidget::setEnabled);
    // Couples a slider to its spin box and, with both set, the spin box back to the slider. The
    // loop ends because Qt's setValue emits nothing for a value already held.
    const auto mirror = [this](SliderWrapper* slider, SpinBoxWrapper* spin, bool both) {
        connect(slider, qOverload<int>(&QSlider::valueChanged), spin, &SpinBoxWrapper::setValue);
        if (both)
            connect(spin, qOverload<int>(&QSpinBox::valueChanged), slider, &SliderWrapper::setValue);
    };
    mirror(ui->strengthSlider2, ui->strengthSpinBox, true);
    mirror(ui->detailsSlider, ui->detailsSpinBox, true);
    mirror(ui->sharpeningThresholdSlider, ui->sharpeningThresholdSpinBox, true);
    mirror(ui->sharpeningSlider, ui->sharpeningSpinBox, false);
    for (QWidget* w : std::initializer_list<QWidget*>{ ui->sharpeningSlider, ui->sharpeningSpinBox })
        connect(ui->sharpeningCheckBox, &QAbstractButton::toggled, w, &QWidget::setEnabled);
    for (QWidget* w : std::initializer_list<QWidget*>{ ui->noiseComboBox, ui->strengthLabel, ui->strengthSlider2,
                                                       ui->strengthSpinBox, ui->detailsLabel, ui->detailsSlider,
                                                       ui->detailsSpinBox })
        connect(ui->noiseCheckBox, &QAbstractButton::toggled, w, &QWidget::setEnabled);

    // Collected before the filter exists: the filter becomes a child of the panel and would
    // otherwise be found and installed on itself.
    const QList<QObject*> descendants = findChildren<QObject*>();
    m_wheelFilter = new WheelEventFilter(this);
    for (QObject* object : descendants)
        object->installEventFilter(m_wheelFilter);

    populateVisualComboBox();

    setGroupEnabler(ui->detailsRadioButton);
    addEnablerGroup({ ui->sharpeningCheckBox, ui->label_2, ui->sharpeningSlider, ui->sharpeningSpinBox,
                      ui->sharpeningRadiousSlider, ui->sharpeningRadiousSpinBox, ui->sharpeningThresholdSlider,
                      ui->sharpeningThresholdSpinBox });
    addEnablerGroup({ ui->noiseCheckBox, ui->label_3, ui->noiseComboBox, ui->strengthSlider2, ui->strengthSpinBox,
                      ui->detailsSlider, ui->detailsSpinBox });

    // Restored before the next connect, so loading the stored state does not write it back.
    // Without a stored value the panel starts folded.
    setShown(QSettings().value(QLatin1String(kShowKey), false).toBool());
    connect(ui->showButton, &QAbstractButton::toggled, this, [this](bool checked) {
        m_ui->showButton->setArrowType(checked ? Qt::DownArrow : Qt::RightArrow);
        QSettings().setValue(QLatin1String(kShowKey), checked);
        m_toolShown = checked;
    });

    connect(ui->detailsRadioButton, &QAbstractButton::toggled, this, &DetailsWidget::groupRadioButtonToggled);

    setupChangedConnections();
    setupSliderDefaults();

    connect(ui->helpButton, &QAbstractButton::clicked, this, &DetailsWidget::helpButtonClicked);
    ui->helpButton->hide();
    ui->resetParamsButton->hide();
}

DetailsWidget::~DetailsWidget()
{
    // The form object has no parent to delete it; the widgets it points to belong to the panel and
    // go with it.
    delete m_ui;
}

// Sets visibility and arrow itself, because setChecked emits no toggled when the button is already
// in that state, as with false on an unchecked button.
void DetailsWidget::setShown(bool shown)
{
    m_ui->showButton->setChecked(shown);
    m_ui->groupBoxMiddle->setVisible(shown);
    m_ui->showButton->setArrowType(shown ? Qt::DownArrow : Qt::RightArrow);
    m_toolShown = shown;
}

void DetailsWidget::populateVisualComboBox()
{
    PickerImages::fill(m_ui->noiseComboBox,
                       { { tr("Default"), QStringLiteral("VxM_UIDropdown_Images_NOISE_Default") },
                         { tr("Portrait"), QStringLiteral("VxM_UIDropdown_Images_NOISE_Face") },
                         { tr("Night"), QStringLiteral("VxM_UIDropdown_Images_NOISE_NightSky") },
                         { tr("Camera Phone"), QStringLiteral("VxM_UIDropdown_Images_NOISE_CameraPhone") },
                         { tr("Strongest"), QStringLiteral("VxM_UIDropdown_Images_NOISE_Strongest") } });
}

void DetailsWidget::setupChangedConnections()
{
    Ui_DetailsWidget* ui = m_ui;
    const auto moving = [this](int, bool isMoving) { emit changed(isMoving); };
    const auto toggled = [this](bool) { emit changed(false); };
    // The radius slider counts tenths: 12 puts 1.2 in the spin box.
    connect(ui->sharpeningRadiousSlider, qOverload<int>(&QSlider::valueChanged), this,
            [this](int value) { m_ui->sharpeningRadiousSpinBox->setValue(value / 10.0); });
    connect(ui->detailsRadioButton, &QAbstractButton::toggled, this, toggled);
    // Queued, so changed() goes out after the direct slider-to-spin-box mirroring has finished;
    // fillParams reads the spin boxes and then finds the new numbers.
    for (SliderWrapper* slider : { ui->sharpeningSlider, ui->strengthSlider2, ui->detailsSlider,
                                   ui->sharpeningRadiousSlider, ui->sharpeningThresholdSlider })
        connect(slider, qOverload<int, bool>(&SliderWrapper::valueChanged), this, moving, Qt::QueuedConnection);
    for (SpinBoxWrapper* spin :
         { ui->sharpeningSpinBox, ui->strengthSpinBox, ui->detailsSpinBox, ui->sharpeningThresholdSpinBox })
        connect(spin, qOverload<int, bool>(&SpinBoxWrapper::valueChanged), this, moving, Qt::QueuedConnection);
    for (QCheckBox* box : { ui->sharpeningCheckBox, ui->noiseCheckBox })
        connect(box, &QAbstractButton::toggled, this, toggled);
    connect(ui->sharpeningRadiousSpinBox, qOverload<double>(&QDoubleSpinBox::valueChanged), this,
            [this](double) { emit changed(false); });
    connect(ui->noiseComboBox, qOverload<int>(&QComboBox::currentIndexChanged), this,
            [this](int) { emit changed(false); });
}

void DetailsWidget::setupSliderDefaults()
{
    const VXMParams& defaults = VXM::DEFAULT_PARAMS;
    m_ui->sharpeningSlider->setDefault(double(defaults.shrp_scal_1) * 100.0);
    m_ui->sharpeningRadiousSlider->setDefault(double(defaults.fSharpenRadius) * 10.0);
    m_ui->strengthSlider2->setDefault(defaults.noiseStrength);
    m_ui->detailsSlider->setDefault(defaults.noiseDetail);
    m_ui->sharpeningThresholdSlider->setDefault(defaults.iSharpenThreshold);
}

// Where a switch is off, the stack keeps its earlier amount or preset; strength, detail, radius
// and threshold are written either way. A sharpening amount of 35 is stored as 0.35.
void DetailsWidget::fillParams(QVXMParams* params)
{
    VXMParams* p = layer0(params);
    if (!p)
        return;
    const Ui_DetailsWidget* ui = m_ui;
    p->bGroupDetails = ui->detailsRadioButton->isChecked();
    p->sharpenOn = ui->sharpeningCheckBox->isChecked();
    if (p->sharpenOn)
        p->shrp_scal_1 = float(ui->sharpeningSpinBox->value() / 100.0);
    p->noiseRemovalOn = ui->noiseCheckBox->isChecked();
    if (p->noiseRemovalOn)
        p->presetNumber = ui->noiseComboBox->currentIndex();
    p->noiseStrength = ui->strengthSpinBox->value();
    p->noiseDetail = ui->detailsSpinBox->value();
    p->fSharpenRadius = float(ui->sharpeningRadiousSpinBox->value());
    p->iSharpenThreshold = ui->sharpeningThresholdSpinBox->value();
}

void DetailsWidget::readParams(const QVXMParams* params)
{
    const VXMParams* p = layer0(params);
    if (!p)
        return;
    // Blocks only the panel's own signals, so a directly connected changed() is dropped during the
    // load. The child widgets still signal, which the form's wiring needs to enable and mirror
    // controls.
    const bool wasBlocked = blockSignals(true);
    Ui_DetailsWidget* ui = m_ui;
    ui->detailsRadioButton->setChecked(p->bGroupDetails);
    ui->sharpeningCheckBox->setChecked(p->sharpenOn);
    showPair(ui->sharpeningSlider, ui->sharpeningSpinBox, shownFraction(p->shrp_scal_1, 100.0));
    ui->noiseCheckBox->setChecked(p->noiseRemovalOn);
    // A preset outside the picker's entries clears the selection: with five entries, 4 selects the
    // last and 5 gives -1.
    ui->noiseComboBox->setCurrentIndex(p->presetNumber >= 0 && p->presetNumber < ui->noiseComboBox->count()
                                           ? p->presetNumber
                                           : -1);
    showPair(ui->strengthSlider2, ui->strengthSpinBox, p->noiseStrength);
    showPair(ui->detailsSlider, ui->detailsSpinBox, p->noiseDetail);
    ui->sharpeningRadiousSpinBox->setValue(double(p->fSharpenRadius));
    ui->sharpeningRadiousSlider->setValue(shownFraction(p->fSharpenRadius, 10.0));
    showPair(ui->sharpeningThresholdSlider, ui->sharpeningThresholdSpinBox, p->iSharpenThreshold);
    blockSignals(wasBlocked);
}

void DetailsWidget::postApply(QVXMParams* params, VXMDetector* detector)
{
    if (!detector)
        return;
    // Ticking the box below would otherwise emit changed() and pass the detector's report off as a
    // user's edit.
    const bool wasBlocked = blockSignals(true);
    Ui_DetailsWidget* ui = m_ui;
    const std::initializer_list<QWidget*> noiseValues = { ui->strengthSlider2, ui->strengthSpinBox,
                                                          ui->detailsSlider, ui->detailsSpinBox };
    if (detector->bNoiseDetected) {
        ui->noiseDetectedLabel->setText(tr("Noise has been detected."));
        ui->noiseCheckBox->setEnabled(true);
        if (const VXMParams* p = layer0(params)) {
            ui->noiseCheckBox->setChecked(p->noiseRemovalOn);
            // Enabled explicitly, because setChecked emits no toggled when the tick is unchanged,
            // and an earlier run without noise may have left these disabled.
            for (QWidget* w : noiseValues)
                w->setEnabled(p->noiseRemovalOn);
        }
    } else {
        ui->noiseDetectedLabel->setText(tr("No noise has been detected."));
        ui->noiseComboBox->setEnabled(true);
        // Only disabled, not unticked: fillParams goes on writing the box's state to
        // noiseRemovalOn.
        ui->noiseCheckBox->setEnabled(false);
        for (QWidget* w : noiseValues)
            w->setEnabled(false);
    }
    blockSignals(wasBlocked);
}

void DetailsWidget::helpButtonClicked()
{
    QDesktopServices::openUrl(Environment::panelHelpUrl(QStringLiteral("details")));
}

void DetailsWidget::groupRadioButtonToggled(bool checked)
{
    Q_UNUSED(checked);
    m_ui->helpButton->setIcon(QIcon(QLatin1String(kInfoIcon)));
}

// Shows a fresh parameter stack's values but keeps the group switch as it was, since readParams
// overwrites that switch too.
void DetailsWidget::on_resetParamsButton_clicked()
{
    const bool groupOn = m_ui->detailsRadioButton->isChecked();
    QVXMParams defaults(4);
    readParams(&defaults);
    // One announcement for the whole reset.
    const bool wasBlocked = blockSignals(true);
    // readParams has ended its own blocking by now, so this change could emit a changed(false)
    // besides the one below.
    m_ui->detailsRadioButton->setChecked(groupOn);
    blockSignals(wasBlocked);
    emit changed(false);
}

void DetailsWidget::pressOnKeyboard()
{
    setShown(!m_toolShown);
    QSettings().setValue(QLatin1String(kShowKey), m_toolShown);
}
