/*
 * Carries the exposure, depth, light diffusion and vibrancy settings between layer 0 of a
 * parameter record and the panel's controls. readParams loads the controls, edits are announced
 * through changed(), and fillParams writes the controls back. After the engine has run, postApply
 * shows the strength it chose and keeps it, so that a later readParams prefers it to the stored
 * one while ASSOn is set. m_governor travels beside the level buttons: it is loaded from the
 * record, replaced by a click on a level, and written only together with a level.
 */
#include "AIWidget.h"

#include <QDesktopServices>

#include "DefaultParams.h"
#include "Environment.h"
#include "WheelEventFilter.h"
#include "ui_AIWidget.h"

namespace {

const int kPanelWidth = 350;
// The parameter format from which the skin-tone group gates skin tone.
const int kSkintoneGroupVersion = 6;

template <typename Slider, typename Spin>
void showPair(Slider* slider, Spin* spin, int value)
{
    slider->setValue(value);
    spin->setValue(value);
}

} // namespace

AIWidget::AIWidget(QWidget* parent)
    : GenericToolWidget(parent)
    , m_ui(new Ui_AIWidget)
    , m_wheelFilter(nullptr)
    , m_hasAutoStrength(false)
    , m_autoStrength(0)
    , m_governor(150)
{
    Ui_AIWidget* ui = m_ui;
    ui->setupUi(this);
    setFixedWidth(kPanelWidth);

    // Must follow setupUi, which creates the children. The list is taken before the filter exists,
    // because the filter is a child of this panel too and would otherwise be installed on itself.
    const QList<QObject*> descendants = findChildren<QObject*>();
    m_wheelFilter = new WheelEventFilter(this);
    for (QObject* object : descendants)
        object->installEventFilter(m_wheelFilter);

    setupChangedConnections();
    setupSliderDefaults();

    // setValue does not emit sliderPressed, so showing a strength from code leaves the level
    // checked; only taking hold of the slider drops it.
    connect(ui->exposureToneSlider, &QAbstractSlider::sliderPressed, this, &AIWidget::doDisableBASS);
    // A typed strength replaces the automatic one: when that unchecks a
    // level, the stack has to follow.
    connect(ui->exposureSpinBox, &QAbstractSpinBox::editingFinished, this, [this] {
        if (disableAutoStrength())
            emit changed(false);
    });

    // clicked is not emitted by setChecked, so readParams can check a level and still keep the
    // record's own governor. A button emits clicked before its group emits idClicked, so
    // m_governor is already new when changed() goes out.
    connect(ui->lowButton, &QAbstractButton::clicked, this, [this] { m_governor = 50; });
    connect(ui->medButton, &QAbstractButton::clicked, this, [this] { m_governor = 100; });
    connect(ui->highButton, &QAbstractButton::clicked, this, [this] { m_governor = 150; });

    // Though hidden, the box is still loaded by readParams and written by fillParams, which
    // carries bDynamic through unchanged.
    ui->dynamicCheckBox->hide();
    ui->labelDynamic->hide();

    addEnablerGroup({ ui->exposureCheckBox, ui->label_2, ui->exposureToneSlider, ui->exposureSpinBox, ui->lowButton,
                      ui->medButton, ui->highButton });
    addEnablerGroup({ ui->depthCheckBox, ui->label_4, ui->depthSlider, ui->depthSpinBox, ui->highContrastButton,
                      ui->highDefButton });
    addEnablerGroup({ ui->vibrancyCheckBox, ui->label_5, ui->vibrancySlider, ui->vibrancySpinBox });
    addEnablerGroup({ ui->lightDiffusionCheckBox, ui->label_3, ui->lightDiffusionSlider, ui->lightDiffusionSpin });
}

AIWidget::~AIWidget()
{
    // Frees only the struct of pointers; the widgets are children of this panel and go with it.
    delete m_ui;
}

void AIWidget::setupChangedConnections()
{
    Ui_AIWidget* ui = m_ui;
    const auto moving = [this](int, bool isMoving) { emit changed(isMoving); };
    for (SliderWrapper* slider : { ui->exposureToneSlider, ui->depthSlider, ui->vibrancySlider,
                                   ui->lightDiffusionSlider })
        connect(slider, qOverload<int, bool>(&SliderWrapper::valueChanged), this, moving, Qt::QueuedConnection);
    for (SpinBoxWrapper* spin : { ui->exposureSpinBox, ui->depthSpinBox, ui->vibrancySpinBox, ui->lightDiffusionSpin })
        connect(spin, qOverload<int, bool>(&SpinBoxWrapper::valueChanged), this, moving, Qt::QueuedConnection);
    // toggled also fires when code changes a box, whereas idClicked below needs a click.
    // Unchecking a level from code therefore announces nothing by itself.
    for (QCheckBox* box : { ui->dynamicCheckBox, ui->exposureCheckBox, ui->depthCheckBox, ui->vibrancyCheckBox,
                            ui->lightDiffusionCheckBox })
        connect(box, &QAbstractButton::toggled, this, [this](bool) { emit changed(false); });
    for (QButtonGroup* group : { ui->depthButtonGroup, ui->exposureButtonGroup })
        connect(group, &QButtonGroup::idClicked, this, [this](int) { emit changed(false); });
}

void AIWidget::setupSliderDefaults()
{
    const VXMParams& defaults = VXM::DEFAULT_PARAMS;
    m_ui->vibrancySlider->setDefault(defaults.iBuiltinOutLutVibrancy);
    m_ui->exposureToneSlider->setDefault(defaults.iStrength);
    // The record holds contrast as a fraction and the slider as a percentage: 0.25 becomes 25.
    m_ui->depthSlider->setDefault(double(defaults.fContrast) * 100.0);
}

void AIWidget::fillParams(QVXMParams* params)
{
    VXMParams* p = layer0(params);
    if (!p)
        return;
    const Ui_AIWidget* ui = m_ui;
    p->bDynamic = ui->dynamicCheckBox->isChecked();

    const bool tone = ui->exposureCheckBox->isChecked() || ui->depthCheckBox->isChecked()
        || ui->lightDiffusionCheckBox->isChecked();
    const bool colour = ui->vibrancyCheckBox->isChecked();
    const bool skintoneGroup = p->iPCVersion >= kSkintoneGroupVersion;
    // The group flags must be tested before they are raised further down. Take a record with
    // bGroupTone off and bHighlightPreservation left on: checking exposure clears that leftover
    // first, whereas raising the group first would skip the clearing and bring it into effect.
    if (skintoneGroup && !p->bGroupSkintone) {
        p->skinToneCorrectionOn = false;
        p->skinDepthOn = false;
    }
    if (tone && !p->bGroupTone) {
        p->exposureOn = false;
        p->contrastOn = false;
        p->skinDepthOn = false;
        p->lightDiffusionOn = false;
        p->bFinishPositiveContrast = false;
        p->bHighlightPreservation = false;
        p->bLocalContrast = false;
    }
    if (colour && !p->bGroupColor) {
        p->TCCOn = false;
        p->DCFOn = false;
        p->tintOn = false;
        p->bBuiltinOutLutVibrancy = false;
        p->bBuiltinInLutSky = false;
        p->bBuiltinInLutFoliage = false;
    }
    if (tone)
        p->bGroupTone = true;
    if (colour)
        p->bGroupColor = true;
    if (skintoneGroup)
        p->bGroupSkintone = true;

    p->exposureOn = ui->exposureCheckBox->isChecked();
    if (p->exposureOn) {
        p->iStrength = ui->exposureSpinBox->value();
        // -1 means no level is checked: ASSOn goes off, and aggressive and governor keep their old
        // values. With the high button checked after a click, aggressive becomes 2 and governor
        // 150.
        int level = -1;
        if (ui->highButton->isChecked())
            level = 2;
        else if (ui->medButton->isChecked())
            level = 1;
        else if (ui->lowButton->isChecked())
            level = 0;
        p->ASSOn = level >= 0;
        if (p->ASSOn) {
            p->aggressive = level;
            p->governor = m_governor;
        }
    }

    p->contrastOn = ui->depthCheckBox->isChecked();
    if (p->contrastOn) {
        p->fContrast = float(ui->depthSpinBox->value() / 100.0);
        // With neither button checked the record keeps its contrastMode.
        if (ui->highContrastButton->isChecked())
            p->contrastMode = 0;
        else if (ui->highDefButton->isChecked())
            p->contrastMode = 1;
    }

    p->bBuiltinOutLutVibrancy = ui->vibrancyCheckBox->isChecked();
    if (p->bBuiltinOutLutVibrancy)
        p->iBuiltinOutLutVibrancy = ui->vibrancySpinBox->value();

    p->lightDiffusionOn = ui->lightDiffusionCheckBox->isChecked();
    if (p->lightDiffusionOn)
        p->iLightDiffusion = ui->lightDiffusionSlider->value();
}

void AIWidget::readParams(const QVXMParams* params)
{
    const VXMParams* p = layer0(params);
    if (!p)
        return;
    // Setting a check box emits toggled at once, and its handler would announce the loading as a
    // user's edit. The previous blocking state is restored at the end, so a caller's own block
    // survives.
    const bool wasBlocked = blockSignals(true);
    Ui_AIWidget* ui = m_ui;

    ui->dynamicCheckBox->setChecked(p->bDynamic);
    ui->exposureCheckBox->setChecked(p->bGroupTone && p->exposureOn);
    // With ASSOn set, iStrength 40 and a remembered automatic strength of 55, the pair is set to
    // 55. A later fillParams takes the spin box's value, so the automatic strength then reaches
    // iStrength.
    showPair(ui->exposureToneSlider, ui->exposureSpinBox,
             p->ASSOn && m_hasAutoStrength ? m_autoStrength : p->iStrength);
    if (p->ASSOn) {
        // An aggressive value outside 0 to 2 leaves the buttons as they were.
        if (p->aggressive == 0)
            ui->lowButton->setChecked(true);
        else if (p->aggressive == 1)
            ui->medButton->setChecked(true);
        else if (p->aggressive == 2)
            ui->highButton->setChecked(true);
    } else {
        disableAutoStrength();
    }
    m_governor = p->governor;

    ui->depthCheckBox->setChecked(p->bGroupTone && p->contrastOn);
    // Adding 0.5 makes the cast round instead of truncate, for contrasts from zero up: 0.29 stored
    // as a float gives 28.9999992, which would otherwise show as 28.
    showPair(ui->depthSlider, ui->depthSpinBox, int(double(p->fContrast) * 100.0 + 0.5));
    if (p->contrastMode == 1)
        ui->highDefButton->setChecked(true);
    else if (p->contrastMode == 0)
        ui->highContrastButton->setChecked(true);

    ui->lightDiffusionCheckBox->setChecked(p->bGroupTone && p->lightDiffusionOn);
    showPair(ui->lightDiffusionSlider, ui->lightDiffusionSpin, p->iLightDiffusion);
    ui->vibrancyCheckBox->setChecked(p->bGroupColor && p->bBuiltinOutLutVibrancy);
    showPair(ui->vibrancySlider, ui->vibrancySpinBox, p->iBuiltinOutLutVibrancy);

    blockSignals(wasBlocked);
}

void AIWidget::postApply(QVXMParams* params, VXMDetector* detector)
{
    if (!detector)
        return;
    const bool wasBlocked = blockSignals(true);
    const VXMParams* p = layer0(params);
    // The record itself is not changed here. m_autoStrength is valid only while m_hasAutoStrength
    // is true.
    if (p && p->ASSOn && detector->bAutoExposureDone) {
        showPair(m_ui->exposureToneSlider, m_ui->exposureSpinBox, detector->iAutoexposure);
        m_autoStrength = detector->iAutoexposure;
        m_hasAutoStrength = true;
    } else {
        m_hasAutoStrength = false;
    }
    blockSignals(wasBlocked);
}

bool AIWidget::disableAutoStrength()
{
    bool unchecked = false;
    // An exclusive group does not let its checked button be unchecked, so exclusivity is lifted
    // for the loop and then restored.
    m_ui->exposureButtonGroup->setExclusive(false);
    for (QAbstractButton* button : { m_ui->lowButton, m_ui->medButton, m_ui->highButton }) {
        if (button->isChecked()) {
            button->setChecked(false);
            unchecked = true;
        }
    }
    m_ui->exposureButtonGroup->setExclusive(true);
    return unchecked;
}

void AIWidget::doDisableBASS()
{
    disableAutoStrength();
}

void AIWidget::helpButtonClicked()
{
    QDesktopServices::openUrl(Environment::panelHelpUrl(QStringLiteral("ai")));
}
