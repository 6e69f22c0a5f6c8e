/*
 * Moves the skin tone and colour cast settings of a stack's layer 0 into a form of controls and
 * back. readParams loads the controls while the widget's own signals are blocked, fillParams
 * copies them out again, and edits are announced through changed(moving). Both methods return at
 * once unless imageChanged has supplied an image. The colour cast controls also depend on two
 * pieces of shared state: the flag set by categoryPresetsChanged and the values detected in the
 * image, kept in m_aiColorParams. Skin types and slider positions are numbered differently, so
 * they pass through positionForType and typeForPosition.
 */
#include "SkinToolWidget.h"

#include <QButtonGroup>
#include <QSettings>

#include <cmath>
#include <cstring>

#include "CategoryBroadcaster.h"
#include "DefaultParams.h"
#include "Environment.h"
#include "Preset.h"
#include "QVXMPlatform.h"
#include "WheelEventFilter.h"
#include "ui_SkinToolWidget.h"

namespace {

const char kShowKey[] = "ShowSkinToneTool";
const char kShowColorCastKey[] = "ShowAIWBinSkinToneTool";
const int kPanelWidth = 305;
// The values stored in skinDepthBias. readParams leaves the three buttons as they were for a value
// outside this set, and fillParams leaves the stored value alone when no button is checked.
const int kBiasNormal = 2;
const int kBiasBright = 3;
const int kBiasAuto = 5;

// Indexed by slider position, not by stored skin type. The 13 entries match positions 0 to 12, the
// wider of the two slider ranges set in the constructor. The macro only marks the text for
// translation; readParams calls tr() on it.
const char* const kSkinTypeNames[] = {
    QT_TRANSLATE_NOOP("SkinToolWidget", "none"),
    QT_TRANSLATE_NOOP("SkinToolWidget", "Pale 2"),
    QT_TRANSLATE_NOOP("SkinToolWidget", "Pale"),
    QT_TRANSLATE_NOOP("SkinToolWidget", "Pale (Light)"),
    QT_TRANSLATE_NOOP("SkinToolWidget", "Light (Pale)"),
    QT_TRANSLATE_NOOP("SkinToolWidget", "Light"),
    QT_TRANSLATE_NOOP("SkinToolWidget", "Light (Medium)"),
    QT_TRANSLATE_NOOP("SkinToolWidget", "Medium (Light)"),
    QT_TRANSLATE_NOOP("SkinToolWidget", "Medium"),
    QT_TRANSLATE_NOOP("SkinToolWidget", "Medium (Dark)"),
    QT_TRANSLATE_NOOP("SkinToolWidget", "Dark (Medium)"),
    QT_TRANSLATE_NOOP("SkinToolWidget", "Dark"),
    QT_TRANSLATE_NOOP("SkinToolWidget", "Dark 2"),
};
const int kSkinTypeCount = int(sizeof(kSkinTypeNames) / sizeof(kSkinTypeNames[0]));

// The constructor mirrors each slider and its spin box, but a slider that already holds the value
// sends no signal. Setting both makes the pair agree in that case too.
void showPair(SliderWrapper* slider, SpinBoxWrapper* spin, int value)
{
    slider->setValue(value);
    spin->setValue(value);
}

// Gives null for a missing preset. The result does not keep the preset alive, so hold the shared
// pointer for as long as the result is read.
const VXMParams* layer0Of(const QSharedPointer<Preset>& preset)
{
    return preset ? layer0(preset->paramsStack()) : nullptr;
}

} // namespace

SkinToolWidget::SkinToolWidget(QWidget* parent)
    : GenericToolWidget(parent)
    , m_ui(new Ui_SkinToolWidget)
    , m_colorCastDetected(false)
{
    Ui_SkinToolWidget* ui = m_ui;
    ui->setupUi(this);
    // Zeroed because imageChanged calls readParams before it fills this for the first image, and
    // readParams may show these values.
    std::memset(&m_aiColorParams, 0, sizeof(m_aiColorParams));
    ui->helpButton->hide();

    // A click on this button is passed on to showButton, so the open state is kept and stored in
    // one place.
    connect(ui->pushButton, &QAbstractButton::clicked, ui->showButton, &QAbstractButton::click);
    connect(ui->showButton, &QAbstractButton::toggled, ui->groupBox, &QWidget::setVisible);
    // The editions have no colour-cast section to show.
    connect(ui->showButton, &QAbstractButton::toggled, this, [this](bool shown) {
        if (Environment::isLumvane())
            m_ui->aiWBGroupBox->setVisible(shown);
    });
    connect(ui->showAIWBToolButton, &QAbstractButton::toggled, ui->aiWBGroupBox, &QWidget::setVisible);
    for (QWidget* w : std::initializer_list<QWidget*>{ ui->groupBox, ui->SkinToneGroup, ui->resetParamsButton })
        connect(ui->skintoneRadioButton, &QAbstractButton::toggled, w, &QWidget::setEnabled);
    const std::initializer_list<std::pair<SliderWrapper*, SpinBoxWrapper*>> pairs = {
        { ui->AiSkinToneSlider, ui->AiSkinToneSpinBox },   { ui->skinExposureSlider, ui->skinExposureSpinBox },
        { ui->lutStrengthSlider, ui->lutStrengthSpinBox }, { ui->skinDepthBiasSlider, ui->skinDepthSpinBox },
        { ui->infraredSlider, ui->infraredSpinBox },       { ui->redSlider, ui->redSpinBox },
        { ui->greenSlider, ui->greenSpinBox },             { ui->blueSlider, ui->blueSpinBox },
    };
    // Mirrors both ways. The loop ends because Qt sends valueChanged only when the value really
    // changes. Both ends need the same range: with a slider at 50 that stops at 100, typing 120
    // would move the slider to 100 and the box would be pulled back to 100.
    for (const auto& pair : pairs) {
        connect(pair.first, qOverload<int>(&QSlider::valueChanged), pair.second, &SpinBoxWrapper::setValue);
        connect(pair.second, qOverload<int>(&QSpinBox::valueChanged), pair.first, &SliderWrapper::setValue);
    }
    const struct {
        QCheckBox* box;
        std::initializer_list<QWidget*> widgets;
    } rows[] = {
        { ui->AiSkinToneCheckBox,
          { ui->AiSkinToneLabel, ui->AiSkinToneSpinBox, ui->AiSkinToneSlider, ui->SkinToneGroup, ui->SkinToneAutoOn,
            ui->SkinToneAutoOff, ui->skin_tone_slider } },
        { ui->skinDepthBiasCheckBox,
          { ui->skinDepthBiasSlider, ui->skinDepthLabel, ui->skinDepthSpinBox, ui->skinDepthGroup, ui->autoBiasButton,
            ui->brightButton, ui->normalButton } },
        { ui->infraredCheckBox, { ui->InfraredRemovalLabel, ui->infraredSpinBox, ui->infraredSlider } },
        { ui->AIWBcheckBox,
          { ui->redSlider, ui->blueSlider, ui->greenSlider, ui->redSpinBox, ui->greenSpinBox, ui->blueSpinBox } },
    };
    for (const auto& row : rows) {
        for (QWidget* w : row.widgets) {
            connect(row.box, &QAbstractButton::toggled, w, &QWidget::setEnabled);
            // The toggled signal comes only with a change, so the starting state has to be applied
            // by hand.
            w->setEnabled(row.box->isChecked());
        }
    }

    auto* wheelFilter = new WheelEventFilter(this);
    // Reaches the widgets that exist now, at any depth. A control created later needs the filter
    // installed separately.
    for (QWidget* widget : findChildren<QWidget*>())
        widget->installEventFilter(wheelFilter);

    enableDevParams(false);
    setGroupEnabler(ui->skintoneRadioButton);

    // Done before the connection below that stores the key, so restoring the state does not write
    // it back. It also gives m_toolShown its first value, which the colour cast section tests
    // further down.
    setShown(QSettings().value(QLatin1String(kShowKey), false).toBool());

    addEnablerGroup({ ui->AiSkinToneCheckBox, ui->AiSkinToneLabel, ui->skin_tone_slider, ui->SkinToneAutoOn,
                      ui->SkinToneAutoOff, ui->SkinToneGroupboxLabel });
    addEnablerGroup({ ui->skinDepthBiasCheckBox, ui->skinDepthLabel, ui->skinDepthBiasSlider, ui->skinDepthSpinBox,
                      ui->normalButton, ui->brightButton, ui->autoBiasButton });
    addEnablerGroup({ ui->infraredCheckBox, ui->InfraredRemovalLabel, ui->infraredSlider, ui->infraredSpinBox });
    addEnablerGroup({ ui->lutStrengthLabel, ui->lutStrengthSlider, ui->lutStrengthSpinBox });
    addEnablerGroup({ ui->AiSkinToneLabel, ui->skinExposureLabel, ui->lutStrengthLabel, ui->skinDepthLabel });
    addEnablerGroup({ ui->skinDepthBiasSlider, ui->skinExposureSlider, ui->infraredSlider });
    addEnablerGroup({ ui->lutStrengthSpinBox, ui->skinExposureSpinBox, ui->skinDepthSpinBox, ui->infraredSpinBox });
    addEnablerGroup({ ui->redSlider, ui->redSpinBox });
    addEnablerGroup({ ui->greenSlider, ui->greenSpinBox });
    addEnablerGroup({ ui->blueSlider, ui->blueSpinBox });

    connect(ui->resetAIWBPushButton, &QAbstractButton::toggled, this, [this](bool checked) {
        // Checking the button brings back the detected values; unchecking leaves the shown ones.
        // updateToVXMParams blocks this button's signals, so the handler does not call itself.
        if (checked)
            updateToVXMParams(&m_aiColorParams, true);
        emit changed(false);
    });
    connect(ui->showAIWBToolButton, &QAbstractButton::toggled, this, [this](bool open) {
        QSettings().setValue(QLatin1String(kShowColorCastKey), open);
        setColorCastOpen(open);
    });
    if (m_toolShown) {
        const bool open = QSettings().value(QLatin1String(kShowColorCastKey), false).toBool();
        // Blocked so that restoring the state does not store it again. The toggled handlers
        // therefore do not run, and setColorCastOpen has to be called directly.
        const bool wasBlocked = ui->showAIWBToolButton->blockSignals(true);
        ui->showAIWBToolButton->setChecked(open);
        ui->showAIWBToolButton->blockSignals(wasBlocked);
        setColorCastOpen(open);
    }

    connect(ui->showButton, &QAbstractButton::toggled, this, [this](bool checked) {
        m_ui->showButton->setArrowType(checked ? Qt::DownArrow : Qt::RightArrow);
        QSettings().setValue(QLatin1String(kShowKey), checked);
        m_toolShown = checked;
    });
    connect(CategoryBroadcaster::instance(), &CategoryBroadcaster::currentPresetsChanged, this,
            &SkinToolWidget::categoryPresetsChanged);

    setFixedWidth(kPanelWidth);
    setupChangedConnections();
    ui->skinDepthBiasSlider->setDefault(VXM::DEFAULT_PARAMS.iSkinDepth);
    // The stored scale is a fraction and the slider shows hundredths, so a scale of 0.25 stands at
    // 25.
    ui->infraredSlider->setDefault(VXM::DEFAULT_PARAMS.fSkinToneScale * 100.0f);

    // The rows above have just disabled this slider if its check box starts unchecked. This
    // enables it again until the box is next toggled.
    ui->skin_tone_slider->setEnabled(true);
    if (Environment::isLumvane()) {
        // The slider and the spin box must get the same limits, or the mirroring between them
        // would cut values off.
        ui->AiSkinToneSlider->setRange(0, 150);
        ui->AiSkinToneSpinBox->setRange(0, 150);
        // Positions 0 to 12 stand for types -1 to 11 here; in the other editions 0 to 10 stand for
        // -1 and 1 to 10.
        ui->skin_tone_slider->setRange(0, 12);
        ui->AiSkinToneLabel->setText(tr("Skin Tone Balance"));
        ui->gridLayout->addWidget(ui->AiSkinToneCheckBox, 4, 0);
        ui->gridLayout->addWidget(ui->AiSkinToneLabel, 4, 1);
        ui->gridLayout->addWidget(ui->AiSkinToneSlider, 4, 2);
        ui->gridLayout->addWidget(ui->AiSkinToneSpinBox, 4, 3);
        // Above the empty frame that shares their cells.
        for (QWidget* w : std::initializer_list<QWidget*>{ ui->AiSkinToneCheckBox, ui->AiSkinToneLabel,
                                                           ui->AiSkinToneSlider, ui->AiSkinToneSpinBox })
            w->raise();
        ui->gridLayout->setSpacing(7);
    } else {
        ui->AiSkinToneSlider->setRange(0, 100);
        ui->AiSkinToneSpinBox->setRange(0, 100);
        ui->skin_tone_slider->setRange(0, 10);
        for (QWidget* w : std::initializer_list<QWidget*>{ ui->AiSkinToneCheckBox, ui->AiSkinToneLabel,
                                                           ui->resetAIWBPushButton, ui->aiWBGroupBox,
                                                           ui->showAIWBToolButton, ui->AIWBLabel, ui->AIWBcheckBox,
                                                           ui->AIWBDetectionLabel })
            w->hide();
    }
    ui->skin_tone_slider->setSingleStep(1);
    ui->resetParamsButton->hide();
    // No cast is flagged yet, so this puts the colour cast controls into their empty, disabled
    // state.
    updateToVXMParams(&m_aiColorParams, false);
}

SkinToolWidget::~SkinToolWidget()
{
    // Frees only the struct of pointers. The controls are children of this widget and are
    // destroyed by QWidget.
    delete m_ui;
}

void SkinToolWidget::setShown(bool shown)
{
    m_ui->showButton->setChecked(shown);
    // Set directly as well, because setChecked sends no signal when the button already has this
    // state. At start-up with a stored false, the box would otherwise stay visible.
    m_ui->groupBox->setVisible(shown);
    if (Environment::isLumvane())
        m_ui->aiWBGroupBox->setVisible(shown);
    m_ui->showButton->setArrowType(shown ? Qt::DownArrow : Qt::RightArrow);
    m_toolShown = shown;
}

void SkinToolWidget::setColorCastOpen(bool open)
{
    // The arrow is set in all editions; only the section itself is limited to one.
    m_ui->showAIWBToolButton->setArrowType(open ? Qt::DownArrow : Qt::LeftArrow);
    if (!Environment::isLumvane())
        return;
    m_ui->aiWBGroupBox->setVisible(open);
    m_ui->resetAIWBPushButton->setVisible(open);
}

void SkinToolWidget::setupChangedConnections()
{
    Ui_SkinToolWidget* ui = m_ui;
    connect(ui->skin_tone_slider, qOverload<int>(&QSlider::valueChanged), this, &SkinToolWidget::onChangeFancySlider);
    for (QAbstractSlider* control : std::initializer_list<QAbstractSlider*>{ ui->lutStrengthSlider, ui->skinExposureSlider })
        connect(control, qOverload<int>(&QAbstractSlider::valueChanged), this, &SkinToolWidget::onChangeRuravoTool);
    for (QSpinBox* control : std::initializer_list<QSpinBox*>{ ui->lutStrengthSpinBox, ui->skinExposureSpinBox })
        connect(control, qOverload<int>(&QSpinBox::valueChanged), this, &SkinToolWidget::onChangeRuravoTool);

    const auto toggled = [this](bool) { emit changed(false); };
    for (QAbstractButton* button : std::initializer_list<QAbstractButton*>{
             ui->skintoneRadioButton, ui->skinDepthBiasCheckBox, ui->infraredCheckBox, ui->AiSkinToneCheckBox,
             ui->AIWBcheckBox })
        connect(button, &QAbstractButton::toggled, this, toggled);
    // buttonClicked comes from a user's click and not from setChecked, so readParams can set these
    // buttons without starting this handler.
    for (QButtonGroup* group : { ui->FAEButtonGroup, ui->skinDepthButtonGroup })
        connect(group, qOverload<QAbstractButton*>(&QButtonGroup::buttonClicked), this,
                [this](QAbstractButton*) { emit changed(false); });

    const auto moved = [this](int, bool moving) {
        if (m_colorCastDetected) {
            // The button's own toggled handler would emit changed(false) first and report a drag
            // as finished. With its signals blocked, only changed(moving) below goes out.
            const bool wasBlocked = m_ui->resetAIWBPushButton->blockSignals(true);
            m_ui->resetAIWBPushButton->setChecked(false);
            m_ui->resetAIWBPushButton->setEnabled(true);
            m_ui->resetAIWBPushButton->blockSignals(wasBlocked);
        }
        emit changed(moving);
    };
    for (SliderWrapper* slider : { ui->skinDepthBiasSlider, ui->infraredSlider, ui->AiSkinToneSlider, ui->redSlider,
                                   ui->greenSlider, ui->blueSlider })
        connect(slider, qOverload<int, bool>(&SliderWrapper::valueChanged), this, moved);
    for (SpinBoxWrapper* spin : { ui->skinDepthSpinBox, ui->infraredSpinBox, ui->skinExposureSpinBox,
                                  ui->lutStrengthSpinBox, ui->AiSkinToneSpinBox, ui->redSpinBox, ui->greenSpinBox,
                                  ui->blueSpinBox })
        connect(spin, qOverload<int, bool>(&SpinBoxWrapper::valueChanged), this, moved);
}

// Type -1, no skin type, stands at position 0. In the Lumvane edition the rest shift by one, so
// type 4 stands at 5. Elsewhere a positive type is its own position, and type 0 shares position 0
// with -1.
int SkinToolWidget::positionForType(int type) const
{
    if (Environment::isLumvane())
        return type + 1;
    return type < 0 ? 0 : type;
}

// Reverses positionForType: position 5 gives type 4 in the Lumvane edition and type 5 elsewhere.
// Position 0 gives -1 in both. A change to one function needs the matching change in the other.
int SkinToolWidget::typeForPosition(int position) const
{
    if (Environment::isLumvane())
        return position - 1;
    return position == 0 ? -1 : position;
}

int SkinToolWidget::detectedSkinType() const
{
    // Without an image the answer is the same -1 that stands for no skin type.
    return m_image ? m_image->detectedClass().skinValue : -1;
}

void SkinToolWidget::showAutoStrengths(int type)
{
    // Start at 0 so that the sliders get defined values even if the call leaves these untouched.
    int lut = 0;
    int exposure = 0;
    QVXMPlatform platform(QVXMPlatform::NO_PRECALC);
    platform.GetAutoSkintoneParameters(type, &lut, &exposure);
    showPair(m_ui->lutStrengthSlider, m_ui->lutStrengthSpinBox, lut);
    showPair(m_ui->skinExposureSlider, m_ui->skinExposureSpinBox, exposure);
}

void SkinToolWidget::onChangeFancySlider(int position)
{
    // Picking a type by hand ends automatic mode. The strengths are then refilled for the new
    // type, replacing any set by hand before, and in manual mode fillParams stores the type and
    // both strengths.
    m_ui->SkinToneAutoOff->setChecked(true);
    showAutoStrengths(typeForPosition(position));
    emit changed(true);
}

void SkinToolWidget::onChangeRuravoTool(int value)
{
    // The number is not needed, because fillParams reads the controls themselves. Touching a
    // strength is enough to select manual mode.
    Q_UNUSED(value);
    m_ui->SkinToneAutoOff->setChecked(true);
    emit changed(true);
}

void SkinToolWidget::readParams(const QVXMParams* params)
{
    const VXMParams* p = layer0(params);
    if (!p || !m_image)
        return;
    // Holds back changed while the controls are loaded. The controls still send their own signals,
    // so mirroring and enabling go on working.
    const bool wasBlocked = blockSignals(true);
    Ui_SkinToolWidget* ui = m_ui;
    // Its handler would take this move for a choice made by hand, select manual mode and refill
    // the strengths.
    const bool sliderBlocked = ui->skin_tone_slider->blockSignals(true);
    ui->skintoneRadioButton->setChecked(p->bGroupSkintone);
    ui->AiSkinToneCheckBox->setChecked(p->bSkintone);
    showPair(ui->AiSkinToneSlider, ui->AiSkinToneSpinBox, p->iSkintoneAutoStrength);
    ui->SkinToneAutoOn->setChecked(p->bSkintoneAuto);
    ui->SkinToneAutoOff->setChecked(!p->bSkintoneAuto);
    if (p->bSkintoneAuto) {
        // In automatic mode the type comes from the current image and the strengths from the
        // platform, not from the stored fields.
        const int type = detectedSkinType();
        ui->skin_tone_slider->setValue(positionForType(type));
        showAutoStrengths(type);
    } else {
        ui->skin_tone_slider->setValue(positionForType(p->iSkintoneType));
        showPair(ui->skinExposureSlider, ui->skinExposureSpinBox, p->iSkintoneStrengthExposure);
        showPair(ui->lutStrengthSlider, ui->lutStrengthSpinBox, p->iSkintoneStrengthLut);
    }
    ui->infraredCheckBox->setChecked(p->skinToneCorrectionOn);
    // Parts below a whole hundredth are dropped: 0.256 shows as 25.
    showPair(ui->infraredSlider, ui->infraredSpinBox, int(std::trunc(p->fSkinToneScale * 100.0f)));
    ui->skinDepthBiasCheckBox->setChecked(p->skinDepthOn);
    showPair(ui->skinDepthBiasSlider, ui->skinDepthSpinBox, p->iSkinDepth);
    if (p->skinDepthBias == kBiasAuto)
        ui->autoBiasButton->setChecked(true);
    else if (p->skinDepthBias == kBiasBright)
        ui->brightButton->setChecked(true);
    else if (p->skinDepthBias == kBiasNormal)
        ui->normalButton->setChecked(true);
    // The position is the table index, so Lumvane type 4, at position 5, reads "Light". The bound
    // keeps the index inside the table whatever range the slider has.
    const int position = qBound(0, ui->skin_tone_slider->value(), kSkinTypeCount - 1);
    ui->detectedSkinToneLabel->setText(tr(kSkinTypeNames[position]));
    // An enabled automatic correction shows the values detected in the image instead of the stored
    // deltas. This comes last because signals from the sliders set above can reach the handler
    // that unchecks the automatic button.
    if (p->dp2_bEnable && p->dp2_bAuto)
        updateToVXMParams(&m_aiColorParams, true);
    else
        updateToVXMParams(p, false);
    ui->skin_tone_slider->blockSignals(sliderBlocked);
    blockSignals(wasBlocked);
}

void SkinToolWidget::fillParams(QVXMParams* params)
{
    VXMParams* p = layer0(params);
    if (!p || !m_image)
        return;
    const Ui_SkinToolWidget* ui = m_ui;
    p->bGroupSkintone = ui->skintoneRadioButton->isChecked();
    p->bSkintone = ui->AiSkinToneCheckBox->isChecked();
    // A section that is switched off keeps its stored details: only its on/off flag is written, so
    // switching it on again can bring them back.
    if (p->bSkintone) {
        p->iSkintoneAutoStrength = ui->AiSkinToneSlider->value();
        if (ui->SkinToneAutoOn->isChecked()) {
            p->bSkintoneAuto = true;
            // Automatic mode records the detected type but leaves the two stored strengths as they
            // were.
            p->iSkintoneType = detectedSkinType();
        } else {
            p->bSkintoneAuto = false;
            p->iSkintoneType = typeForPosition(ui->skin_tone_slider->value());
            p->iSkintoneStrengthExposure = ui->skinExposureSlider->value();
            p->iSkintoneStrengthLut = ui->lutStrengthSlider->value();
        }
    }
    p->skinDepthOn = ui->skinDepthBiasCheckBox->isChecked();
    if (p->skinDepthOn) {
        p->iSkinDepth = ui->skinDepthSpinBox->value();
        if (ui->normalButton->isChecked())
            p->skinDepthBias = kBiasNormal;
        else if (ui->brightButton->isChecked())
            p->skinDepthBias = kBiasBright;
        else if (ui->autoBiasButton->isChecked())
            p->skinDepthBias = kBiasAuto;
    }
    p->skinToneCorrectionOn = ui->infraredCheckBox->isChecked();
    if (p->skinToneCorrectionOn)
        p->fSkinToneScale = float(double(ui->infraredSpinBox->value()) / 100.0);
    // The other editions leave the dp2 fields of the stack untouched. Here the deltas are written
    // even when the check box is off, unlike the sections above.
    if (Environment::isLumvane()) {
        p->dp2_iDeltaR = ui->redSpinBox->value();
        p->dp2_iDeltaG = ui->greenSpinBox->value();
        p->dp2_iDeltaB = ui->blueSpinBox->value();
        m_image->keepAicolorDeltas(p->dp2_iDeltaR, p->dp2_iDeltaG, p->dp2_iDeltaB);
        p->dp2_bEnable = ui->AIWBcheckBox->isChecked();
        p->dp2_bAuto = ui->resetAIWBPushButton->isChecked();
        p->dp2_mode = 0;
    }
}

// Only reads params and shows them in the colour cast controls. With automatic set, the automatic
// button is checked whatever dp2_bAuto says. When no cast is flagged, the deltas show as 0 and the
// box is unchecked regardless of params, and a following fillParams in the Lumvane edition stores
// just that.
void SkinToolWidget::updateToVXMParams(const VXMParams* params, bool automatic)
{
    if (!params)
        return;
    // readParams calls this with signals already blocked, so the earlier state is put back at the
    // end rather than a plain unblock.
    const bool wasBlocked = blockSignals(true);
    Ui_SkinToolWidget* ui = m_ui;
    // Set here as shown values, not as a user's choice.
    const bool resetBlocked = ui->resetAIWBPushButton->blockSignals(true);
    // This also silences the wiring that enables the delta controls, which is why the loop near
    // the end does it.
    const bool castBlocked = ui->AIWBcheckBox->blockSignals(true);
    if (m_colorCastDetected) {
        ui->AIWBDetectionLabel->setText(tr("Color cast has been detected"));
        ui->AIWBcheckBox->setChecked(params->dp2_bEnable);
        ui->AIWBcheckBox->setEnabled(true);
        showPair(ui->redSlider, ui->redSpinBox, params->dp2_iDeltaR);
        showPair(ui->greenSlider, ui->greenSpinBox, params->dp2_iDeltaG);
        showPair(ui->blueSlider, ui->blueSpinBox, params->dp2_iDeltaB);
        // Set after the deltas, since a change signal from their sliders can uncheck and enable
        // the button. While checked it is disabled, so it is released by moving a value, not by a
        // second click.
        const bool isAuto = automatic || params->dp2_bAuto;
        ui->resetAIWBPushButton->setChecked(isAuto);
        ui->resetAIWBPushButton->setEnabled(!isAuto);
        ui->aiWBGroupBox->setEnabled(true);
    } else {
        ui->AIWBDetectionLabel->setText(tr("No color cast detected"));
        showPair(ui->redSlider, ui->redSpinBox, 0);
        showPair(ui->greenSlider, ui->greenSpinBox, 0);
        showPair(ui->blueSlider, ui->blueSpinBox, 0);
        ui->resetAIWBPushButton->setChecked(false);
        ui->resetAIWBPushButton->setEnabled(false);
        ui->aiWBGroupBox->setEnabled(false);
        ui->AIWBcheckBox->setChecked(false);
        ui->AIWBcheckBox->setEnabled(false);
    }
    // The check box's own wiring enables its sliders.
    for (QWidget* w : std::initializer_list<QWidget*>{ ui->redSlider, ui->blueSlider, ui->greenSlider, ui->redSpinBox,
                                                       ui->greenSpinBox, ui->blueSpinBox })
        w->setEnabled(ui->AIWBcheckBox->isChecked());
    ui->AIWBcheckBox->blockSignals(castBlocked);
    ui->resetAIWBPushButton->blockSignals(resetBlocked);
    blockSignals(wasBlocked);
}

// The exposure and lut controls still carry values while hidden: showAutoStrengths sets them and
// fillParams stores them in manual mode.
void SkinToolWidget::enableDevParams(bool on)
{
    Ui_SkinToolWidget* ui = m_ui;
    for (QWidget* w : std::initializer_list<QWidget*>{ ui->skinExposureLabel, ui->skinExposureSlider,
                                                       ui->skinExposureSpinBox, ui->lutStrengthLabel,
                                                       ui->lutStrengthSlider, ui->lutStrengthSpinBox, ui->skinToneLabel,
                                                       ui->detectedSkinToneLabel })
        w->setVisible(on);
    for (QWidget* w : std::initializer_list<QWidget*>{ ui->skinExposureSlider, ui->skinExposureSpinBox,
                                                       ui->lutStrengthSlider, ui->lutStrengthSpinBox })
        w->setEnabled(on);
}

void SkinToolWidget::imageChanged(SharedVxmImage image)
{
    // Stored first because readParams tests it. With a null image the controls keep what they
    // show, and reading and filling do nothing until another image arrives.
    m_image = image;
    if (!m_image)
        return;
    const QSharedPointer<Preset> preset = m_image->preset();
    const VXMParams* p = layer0Of(preset);
    if (p)
        readParams(preset->paramsStack());
    m_image->fillWithDetectedAicolorParams(&m_aiColorParams);
    // readParams ran before the detected values of this image were filled in, so an automatic
    // correction is shown again from the fresh ones.
    if (p && p->dp2_bAuto && m_aiColorParams.dp2_bEnable)
        updateToVXMParams(&m_aiColorParams, true);
}

void SkinToolWidget::categoryPresetsChanged(QSharedPointer<Preset> root, QSharedPointer<Preset> subcategory)
{
    // Either preset may be missing: the one present decides.
    const VXMParams* rootParams = layer0Of(root);
    const VXMParams* subParams = layer0Of(subcategory);
    // A root with a layer 0 decides alone: if its dp2_bEnable is off, no cast is flagged even when
    // the subcategory has it on. With neither present the flag is false. The colour cast controls
    // follow at the next updateToVXMParams.
    m_colorCastDetected = rootParams ? rootParams->dp2_bEnable : (subParams && subParams->dp2_bEnable);

    Ui_SkinToolWidget* ui = m_ui;
    // A missing root counts as new enough; a root of version 5 hides these controls.
    const bool aiControls = !root || root->version() >= 6;
    for (QWidget* w : std::initializer_list<QWidget*>{ ui->AiSkinToneCheckBox, ui->AiSkinToneLabel,
                                                       ui->skin_tone_slider, ui->SkinToneAutoOn, ui->SkinToneAutoOff,
                                                       ui->SkinToneGroupboxLabel, ui->AiSkinToneSlider,
                                                       ui->AiSkinToneSpinBox })
        w->setVisible(aiControls);
}

// The name follows the pattern that Qt's connectSlotsByName looks for, so renaming the slot or the
// button breaks the link without a compile error.
void SkinToolWidget::on_skintoneRadioButton_toggled(bool on)
{
    if (!m_image || !m_colorCastDetected)
        return;
    m_ui->aiWBGroupBox->setEnabled(on);
    // In Qt, a child disabled by its own call stays disabled when its parent is enabled, so the
    // children are set one by one.
    for (QWidget* w : m_ui->aiWBGroupBox->findChildren<QWidget*>())
        w->setEnabled(on);
}

void SkinToolWidget::on_resetParamsButton_clicked()
{
    // readParams overwrites the group switch with the default, so the user's choice is saved first
    // and put back afterwards. Without an image readParams does nothing, but changed is still
    // sent.
    const bool groupOn = m_ui->skintoneRadioButton->isChecked();
    {
        QVXMParams defaults(4);
        readParams(&defaults);
    }
    m_ui->skintoneRadioButton->setChecked(groupOn);
    emit changed(false);
}

void SkinToolWidget::pressOnKeyboard()
{
    setShown(!m_toolShown);
    // setShown has already updated m_toolShown, so the new state is the one stored.
    QSettings().setValue(QLatin1String(kShowKey), m_toolShown);
}
