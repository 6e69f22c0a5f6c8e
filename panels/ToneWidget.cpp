/*
 * Edits the tone group of layer 0: exposure strength with its automatic levels, contrast, skin
 * depth and a set of finer values. The exposure strength has two sources: postApply remembers the
 * one the detector measured, and readParams shows it in place of the stored one while ASSOn is
 * set. Once the user drags or types a strength, disableAutoStrength unchecks the level buttons,
 * and the next fillParams with exposure on writes ASSOn as false, which makes the shown value the
 * manual one.
 */
#include "ToneWidget.h"

#include <QDesktopServices>
#include <QGridLayout>
#include <QSettings>

#include "DefaultParams.h"
#include "WheelEventFilter.h"
#include "ui_ToneWidget.h"

namespace {

const char kShowKey[] = "ShowToneTool";
const char kInfoIcon[] = ":/Style/Images/info.svg";
const int kPanelWidth = 305;
// Grid rows of the super contrast and light diffusion rows in the product
// build (the skin and depth bias rows above them are hidden there).
const int kProductSuperContrastRow = 7;
const int kProductLightDiffusionRow = 8;

bool hasSkinDepth(int formatVersion)
{
    // Version 5 still has the skin depth rows, version 6 does not. The constructor, the slider
    // defaults, fillParams and readParams share this test, so rows hidden by it are neither loaded
    // nor written.
    return formatVersion <= 5;
}

int shownFraction(float value)
{
    // Adding 0.5 before the cut rounds to the nearest step: 0.29 held as a float is slightly too
    // small, so a plain cut would show 28, while 28.999999 + 0.5 is cut to 29. This works from
    // zero up; -0.3 would give -29.
    return int(double(value) * 100.0 + 0.5);
}

template <typename Slider, typename Spin>
void showPair(Slider* slider, Spin* spin, int value)
{
    slider->setValue(value);
    // fillParams reads the spin boxes, so this half is the one that counts when the stack is
    // written.
    spin->setValue(value);
}

// Unchecks the buttons of an exclusive group, which Qt allows only while
// the group is not exclusive. True when one was checked.
bool uncheckAll(QButtonGroup* group, std::initializer_list<QAbstractButton*> buttons)
{
    bool unchecked = false;
    group->setExclusive(false);
    for (QAbstractButton* button : buttons) {
        if (button->isChecked()) {
            button->setChecked(false);
            unchecked = true;
        }
    }
    // Turning exclusivity back on checks no button, so the group can stay without a selection
    // until the next click.
    group->setExclusive(true);
    return unchecked;
}

} // namespace

ToneWidget::ToneWidget(QWidget* parent, int formatVersion)
    : GenericToolWidget(parent)
    , m_ui(new Ui_ToneWidget)
    , m_wheelFilter(nullptr)
    , m_formatVersion(formatVersion)
    , m_productBuild(Environment::isLumvane())
    , m_hasAutoStrength(false)
    , m_autoStrength(0)
{
    Ui_ToneWidget* ui = m_ui;
    ui->setupUi(this);
    ui->autoExposureWarningLabel->hide();
    setFixedWidth(kPanelWidth);
    enableDevParams(false);

    // Collected before the filter is created, so the filter, itself a child of the panel, is not
    // in the list.
    const QList<QObject*> descendants = findChildren<QObject*>();
    m_wheelFilter = new WheelEventFilter(this);
    for (QObject* object : descendants)
        object->installEventFilter(m_wheelFilter);

    const bool skinDepth = hasSkinDepth(m_formatVersion);
    for (QWidget* w : std::initializer_list<QWidget*>{ ui->skinDepthCheckBox, ui->skinDepthLabel, ui->skinDepthSlider,
                                                       ui->skinDepthSpinBox, ui->skinDepthGroup })
        w->setVisible(skinDepth);

    setGroupEnabler(ui->toneRadioButton);
    addEnablerGroup({ ui->exposureCheckBox, ui->exposureLlabel, ui->exposureToneSlider, ui->exposureSpinBox,
                      ui->lowButton, ui->medButton, ui->highButton, ui->blackEnhanceSlider, ui->blackEnhanceSpin,
                      ui->FAEOff, ui->FAEOn, ui->maxSlider, ui->maxSpinBox, ui->minSlider, ui->minSpinBox });
    addEnablerGroup({ ui->depthCheckBox, ui->depthLabel, ui->depthSlider, ui->depthSpinBox, ui->highContrastButton,
                      ui->highDefButton });
    addEnablerGroup({ ui->skinDepthCheckBox, ui->skinDepthLabel, ui->skinDepthSlider, ui->skinDepthSpinBox,
                      ui->normalButton, ui->brightButton, ui->autoBiasButton });
    addEnablerGroup({ ui->lightDiffusionCheckBox, ui->lightDiffusionLabel, ui->lightDiffusionSpin,
                      ui->lightDiffusionSlider });
    // A label first: a click on one only switches the group on.
    addEnablerGroup({ ui->exposureLlabel, ui->depthLabel, ui->skinDepthLabel, ui->contrastLabel, ui->hiLabel,
                      ui->localContrastLabel, ui->whitePointLabel, ui->blackPointLabel });
    addEnablerGroup({ ui->whitePointCheckBox, ui->whitePointLabel, ui->whitePointSlider, ui->whitePointSpinBox });
    addEnablerGroup({ ui->blackPointCheckBox, ui->blackPointLabel, ui->blackPointSlider, ui->blackPointSpinBox });
    addEnablerGroup({ ui->localContrastCheckBox, ui->localContrastLabel, ui->localContrastSpinBox,
                      ui->localContrastSlider });

    // The stored state is applied before the saving lambda is connected, so reading the setting
    // does not write it again.
    setShown(QSettings().value(QLatin1String(kShowKey), false).toBool());
    connect(ui->showButton, &QAbstractButton::toggled, this, [this](bool checked) {
        m_ui->showButton->setArrowType(checked ? Qt::DownArrow : Qt::RightArrow);
        QSettings().setValue(QLatin1String(kShowKey), checked);
        m_toolShown = checked;
    });

    // Builds a click handler with its own copy of the limit: Low sets 50, Medium 100, High 150,
    // and fillParams stores that as governor. clicked is not raised by setChecked, so readParams
    // can check Medium and still show a stored governor of 80.
    const auto governorFor = [this](int governor) {
        return [this, governor] {
            m_ui->maxSpinBox->setValue(governor);
            m_ui->maxSlider->setValue(governor);
        };
    };
    connect(ui->lowButton, &QAbstractButton::clicked, this, governorFor(50));
    connect(ui->medButton, &QAbstractButton::clicked, this, governorFor(100));
    connect(ui->highButton, &QAbstractButton::clicked, this, governorFor(150));

    // The levels are cleared on the press, before the first move is reported, so a listener that
    // calls fillParams on changed no longer gets a checked level.
    connect(ui->exposureToneSlider, &QAbstractSlider::sliderPressed, this, &ToneWidget::doDisableBASS);
    // A typed strength replaces the automatic one: when that unchecks a
    // level, the stack has to follow.
    connect(ui->exposureSpinBox, &QAbstractSpinBox::editingFinished, this, [this] {
        if (disableAutoStrength())
            emit changed(false);
    });
    connect(ui->toneRadioButton, &QAbstractButton::toggled, this, &ToneWidget::groupRadioButtonToggled);

    setupChangedConnections();
    setupSliderDefaults();

    connect(ui->helpButton, &QAbstractButton::clicked, this, &ToneWidget::helpButtonClicked);
    ui->helpButton->hide();

    if (m_productBuild) {
        placeProductRows();
        ui->autoExposureWarningLabel->hide();
        ui->highContrastButton->setText(tr("Contrast"));
        ui->highDefButton->setText(tr("Definition"));
    } else {
        // Hidden, yet still in use: readParams loads these values and fillParams writes them back,
        // so they have to fit the ranges of the hidden spin boxes.
        for (QWidget* w : std::initializer_list<QWidget*>{
                 ui->whitePointLabel, ui->whitePointCheckBox, ui->whitePointSlider, ui->whitePointSpinBox,
                 ui->blackPointLabel, ui->blackPointCheckBox, ui->blackPointSlider, ui->blackPointSpinBox })
            w->hide();
    }
    ui->resetParamsButton->hide();
}

ToneWidget::~ToneWidget()
{
    delete m_ui;
}

// Repacks two rows of the group box grid. The order inside each list is the column order: check
// box 0, label 1, slider 2, spin box 3. A group box whose layout is not a grid stays as the form
// laid it out.
void ToneWidget::placeProductRows()
{
    auto* grid = qobject_cast<QGridLayout*>(m_ui->groupBox->layout());
    if (!grid)
        return;
    const auto move = [grid](int row, std::initializer_list<QWidget*> widgets) {
        int column = 0;
        for (QWidget* w : widgets) {
            grid->removeWidget(w);
            grid->addWidget(w, row, column++);
        }
    };
    move(kProductSuperContrastRow, { m_ui->localContrastCheckBox, m_ui->localContrastLabel, m_ui->localContrastSlider,
                                     m_ui->localContrastSpinBox });
    move(kProductLightDiffusionRow, { m_ui->lightDiffusionCheckBox, m_ui->lightDiffusionLabel,
                                      m_ui->lightDiffusionSlider, m_ui->lightDiffusionSpin });
}

void ToneWidget::setShown(bool shown)
{
    m_ui->showButton->setChecked(shown);
    // The lambda on toggled does this too, but not when the button already has the wanted state,
    // nor during the constructor's call, which comes before that lambda is connected.
    m_ui->showButton->setArrowType(shown ? Qt::DownArrow : Qt::RightArrow);
    m_toolShown = shown;
}

void ToneWidget::setupChangedConnections()
{
    Ui_ToneWidget* ui = m_ui;
    const auto moving = [this](int, bool isMoving) { emit changed(isMoving); };
    const auto toggled = [this](bool) { emit changed(false); };
    connect(ui->toneRadioButton, &QAbstractButton::toggled, this, toggled);
    // Queued, so these reports come from the event loop after the control's own handlers have
    // finished, whereas the check boxes and button groups below report at once.
    for (SliderWrapper* slider : { ui->exposureToneSlider, ui->depthSlider, ui->skinDepthSlider,
                                   ui->blackEnhanceSlider, ui->lightDiffusionSlider, ui->positiveContrastSlider,
                                   ui->hiSlider, ui->localContrastSlider, ui->maxSlider, ui->minSlider,
                                   ui->whitePointSlider, ui->blackPointSlider })
        connect(slider, qOverload<int, bool>(&SliderWrapper::valueChanged), this, moving, Qt::QueuedConnection);
    for (SpinBoxWrapper* spin : { ui->exposureSpinBox, ui->depthSpinBox, ui->skinDepthSpinBox, ui->blackEnhanceSpin,
                                  ui->lightDiffusionSpin, ui->positiveContrastSpinBox, ui->hiSpinBox,
                                  ui->localContrastSpinBox, ui->maxSpinBox, ui->minSpinBox, ui->whitePointSpinBox,
                                  ui->blackPointSpinBox })
        connect(spin, qOverload<int, bool>(&SpinBoxWrapper::valueChanged), this, moving, Qt::QueuedConnection);
    for (QCheckBox* box : { ui->exposureCheckBox, ui->depthCheckBox, ui->skinDepthCheckBox,
                            ui->lightDiffusionCheckBox, ui->positiveContrastCheckBox, ui->hiCheckBox,
                            ui->localContrastCheckBox, ui->blackPointCheckBox, ui->whitePointCheckBox })
        connect(box, &QAbstractButton::toggled, this, toggled);
    // idClicked stands for clicks by the user; buttons checked by readParams or cleared by
    // disableAutoStrength are not reported here.
    for (QButtonGroup* group : { ui->depthButtonGroup, ui->exposureButtonGroup, ui->FAEButtonGroup,
                                 ui->skinDepthButtonGroup })
        connect(group, &QButtonGroup::idClicked, this, [this](int) { emit changed(false); });
}

void ToneWidget::setupSliderDefaults()
{
    const VXMParams& defaults = VXM::DEFAULT_PARAMS;
    m_ui->exposureToneSlider->setDefault(defaults.iStrength);
    m_ui->depthSlider->setDefault(double(defaults.fContrast) * 100.0);
    m_ui->blackPointSlider->setDefault(defaults.iToneBlackPoint);
    if (hasSkinDepth(m_formatVersion))
        m_ui->skinDepthSlider->setDefault(defaults.iSkinDepth);
    m_ui->whitePointSlider->setDefault(defaults.iToneWhitePoint);
    m_ui->lightDiffusionSlider->setDefault(defaults.iLightDiffusion);
    m_ui->positiveContrastSlider->setDefault(0);
    m_ui->localContrastSlider->setDefault(0);
}

void ToneWidget::fillParams(QVXMParams* params)
{
    VXMParams* p = layer0(params);
    if (!p)
        return;
    const Ui_ToneWidget* ui = m_ui;
    p->bGroupTone = ui->toneRadioButton->isChecked();
    p->exposureOn = ui->exposureCheckBox->isChecked();
    // While exposure is off, its strength, level and ASSOn stay as stored. The spin box may be
    // showing the detector's strength: with 40 stored and 62 measured, 62 goes into iStrength and
    // remains there if the automatic level is dropped later.
    if (p->exposureOn) {
        p->iStrength = ui->exposureSpinBox->value();
        // With no level checked, aggressive keeps its stored number and ASSOn alone tells that the
        // strength is manual. Dragging from Medium to 70 stores iStrength 70, aggressive 1 and
        // ASSOn false.
        if (ui->highButton->isChecked())
            p->aggressive = 2;
        else if (ui->medButton->isChecked())
            p->aggressive = 1;
        else if (ui->lowButton->isChecked())
            p->aggressive = 0;
        p->ASSOn = ui->lowButton->isChecked() || ui->medButton->isChecked() || ui->highButton->isChecked();
    }
    if (hasSkinDepth(m_formatVersion)) {
        p->skinDepthOn = ui->skinDepthCheckBox->isChecked();
        if (p->skinDepthOn) {
            p->iSkinDepth = ui->skinDepthSpinBox->value();
            // With no button checked the stored bias stays. The numbers must match the ones
            // readParams maps back to buttons.
            if (ui->normalButton->isChecked())
                p->skinDepthBias = 2;
            else if (ui->brightButton->isChecked())
                p->skinDepthBias = 3;
            else if (ui->autoBiasButton->isChecked())
                p->skinDepthBias = 5;
        }
    }
    p->governor = ui->maxSpinBox->value();
    p->MinStrength = ui->minSpinBox->value();
    // disableAutoStrength can leave both FAE buttons unchecked; that is written as false.
    p->bFAE = ui->FAEOn->isChecked();
    p->contrastOn = ui->depthCheckBox->isChecked();
    if (p->contrastOn) {
        p->fContrast = float(ui->depthSpinBox->value() / 100.0);
        if (ui->highContrastButton->isChecked())
            p->contrastMode = 0;
        else if (ui->highDefButton->isChecked())
            p->contrastMode = 1;
    }
    // From here on values are written whether or not their switch is on, unlike the exposure, skin
    // depth and contrast values above.
    p->lightDiffusionOn = ui->lightDiffusionCheckBox->isChecked();
    p->iLightDiffusion = ui->lightDiffusionSpin->value();
    p->iBlackEnhance = ui->blackEnhanceSpin->value();
    p->bFinishPositiveContrast = ui->positiveContrastCheckBox->isChecked();
    p->iFinishPositiveContrast = ui->positiveContrastSpinBox->value();
    p->bLocalContrast = ui->localContrastCheckBox->isChecked();
    p->iLocalContrast = ui->localContrastSpinBox->value();
    p->iHighlightPreservation = ui->hiSpinBox->value();
    p->bHighlightPreservation = ui->hiCheckBox->isChecked();
    p->bToneWhitePoint = ui->whitePointCheckBox->isChecked();
    p->iToneWhitePoint = ui->whitePointSpinBox->value();
    p->bToneBlackPoint = ui->blackPointCheckBox->isChecked();
    p->iToneBlackPoint = ui->blackPointSpinBox->value();
    p->iDynamicRangeMode = ui->DynRangeModeSpinBox->value();
}

void ToneWidget::readParams(const QVXMParams* params)
{
    const VXMParams* p = layer0(params);
    if (!p)
        return;
    // Without this, the switches set below would report edits halfway through loading, while the
    // controls are a mix of old and new values.
    const bool wasBlocked = blockSignals(true);
    Ui_ToneWidget* ui = m_ui;

    ui->toneRadioButton->setChecked(p->bGroupTone);
    ui->exposureCheckBox->setChecked(p->exposureOn);
    // With 40 stored and 62 measured, ASSOn shows 62; without a measurement, or with ASSOn clear,
    // 40 is shown.
    showPair(ui->exposureToneSlider, ui->exposureSpinBox,
             p->ASSOn && m_hasAutoStrength ? m_autoStrength : p->iStrength);
    // An exclusive group ignores unchecking its checked button, so both calls are needed: for
    // false, the first cannot release FAEOn, and the second does so by checking FAEOff.
    ui->FAEOn->setChecked(p->bFAE);
    ui->FAEOff->setChecked(!p->bFAE);

    const QList<QWidget*> limits = { ui->minSlider, ui->minSpinBox, ui->maxSlider, ui->maxSpinBox };
    if (p->ASSOn) {
        if (p->aggressive == 0)
            ui->lowButton->setChecked(true);
        else if (p->aggressive == 1)
            ui->medButton->setChecked(true);
        else if (p->aggressive == 2)
            ui->highButton->setChecked(true);
        ui->autoExposureWarningLabel->hide();
        for (QWidget* w : limits)
            w->setEnabled(true);
    } else {
        // A level left checked by the previous stack would make the next fillParams write ASSOn as
        // true. The call also clears the FAE pair set above.
        disableAutoStrength();
        ui->autoExposureWarningLabel->setVisible(!m_productBuild);
        for (QWidget* w : limits)
            w->setEnabled(false);
    }

    if (hasSkinDepth(m_formatVersion)) {
        ui->skinDepthCheckBox->setChecked(p->skinDepthOn);
        showPair(ui->skinDepthSlider, ui->skinDepthSpinBox, p->iSkinDepth);
        if (p->skinDepthBias == 5)
            ui->autoBiasButton->setChecked(true);
        else if (p->skinDepthBias == 3)
            ui->brightButton->setChecked(true);
        else if (p->skinDepthBias == 2)
            ui->normalButton->setChecked(true);
    }

    showPair(ui->maxSlider, ui->maxSpinBox, p->governor);
    showPair(ui->minSlider, ui->minSpinBox, p->MinStrength);

    ui->depthCheckBox->setChecked(p->contrastOn);
    showPair(ui->depthSlider, ui->depthSpinBox, shownFraction(p->fContrast));
    if (p->contrastMode == 1)
        ui->highDefButton->setChecked(true);
    else if (p->contrastMode == 0)
        ui->highContrastButton->setChecked(true);

    showPair(ui->blackEnhanceSlider, ui->blackEnhanceSpin, p->iBlackEnhance);
    ui->lightDiffusionCheckBox->setChecked(p->lightDiffusionOn);
    showPair(ui->lightDiffusionSlider, ui->lightDiffusionSpin, p->iLightDiffusion);
    ui->positiveContrastCheckBox->setChecked(p->bFinishPositiveContrast);
    showPair(ui->positiveContrastSlider, ui->positiveContrastSpinBox, p->iFinishPositiveContrast);
    ui->localContrastCheckBox->setChecked(p->bLocalContrast);
    showPair(ui->localContrastSlider, ui->localContrastSpinBox, p->iLocalContrast);
    ui->hiCheckBox->setChecked(p->bHighlightPreservation);
    showPair(ui->hiSlider, ui->hiSpinBox, p->iHighlightPreservation);
    ui->whitePointCheckBox->setChecked(p->bToneWhitePoint);
    showPair(ui->whitePointSlider, ui->whitePointSpinBox, p->iToneWhitePoint);
    ui->blackPointCheckBox->setChecked(p->bToneBlackPoint);
    showPair(ui->blackPointSlider, ui->blackPointSpinBox, p->iToneBlackPoint);
    showPair(ui->DynRangeModeSlider, ui->DynRangeModeSpinBox, p->iDynamicRangeMode);

    blockSignals(wasBlocked);
}

// Takes over the strength measured by the engine. It counts only when layer 0 asks for automatic
// exposure and the detector has finished it; otherwise, a null detector included, the flag is
// cleared and readParams goes back to iStrength. m_autoStrength needs no clearing, as it is read
// only together with the flag.
void ToneWidget::postApply(QVXMParams* params, VXMDetector* detector)
{
    const bool wasBlocked = blockSignals(true);
    const VXMParams* p = layer0(params);
    if (p && p->ASSOn && detector && detector->bAutoExposureDone) {
        showPair(m_ui->exposureToneSlider, m_ui->exposureSpinBox, detector->iAutoexposure);
        m_autoStrength = detector->iAutoexposure;
        m_hasAutoStrength = true;
    } else {
        m_hasAutoStrength = false;
    }
    blockSignals(wasBlocked);
}

bool ToneWidget::disableAutoStrength()
{
    // Two separate calls, because joining them with || would stop after a checked level and leave
    // the FAE buttons checked.
    const bool levels = uncheckAll(m_ui->exposureButtonGroup, { m_ui->lowButton, m_ui->medButton, m_ui->highButton });
    const bool faceAware = uncheckAll(m_ui->FAEButtonGroup, { m_ui->FAEOff, m_ui->FAEOn });
    return levels || faceAware;
}

void ToneWidget::doDisableBASS()
{
    disableAutoStrength();
}

void ToneWidget::helpButtonClicked()
{
    QDesktopServices::openUrl(Environment::panelHelpUrl(QStringLiteral("tone")));
}

void ToneWidget::groupRadioButtonToggled(bool b)
{
    Q_UNUSED(b);
    m_ui->helpButton->setIcon(QIcon(QLatin1String(kInfoIcon)));
}

// Connected by name through setupUi, like the slot of the same name in the skin panel. readParams
// loads the defaults without a report and setChecked signals only if the kept group state differs
// from the default, so the closing emit is what makes sure the change is announced.
void ToneWidget::on_resetParamsButton_clicked()
{
    const bool groupOn = m_ui->toneRadioButton->isChecked();
    QVXMParams defaults(4);
    readParams(&defaults);
    m_ui->toneRadioButton->setChecked(groupOn);
    emit changed(false);
}

void ToneWidget::pressOnKeyboard()
{
    m_toolShown = !m_toolShown;
    setShown(m_toolShown);
    QSettings().setValue(QLatin1String(kShowKey), m_toolShown);
}

void ToneWidget::enableDevParams(bool show)
{
    Ui_ToneWidget* ui = m_ui;
    // Only visibility changes: the rows keep their values, the level buttons still set the hidden
    // maximum, and fillParams still writes what the hidden spin boxes hold.
    for (QWidget* w : std::initializer_list<QWidget*>{
             ui->minLabel, ui->minSlider, ui->minSpinBox, ui->maxLabel, ui->maxSlider, ui->maxSpinBox,
             ui->blackEnhanceLabel, ui->blackEnhanceSlider, ui->blackEnhanceSpin, ui->positiveContrastCheckBox,
             ui->positiveContrastSlider, ui->positiveContrastSpinBox, ui->contrastLabel, ui->hiCheckBox,
             ui->hiSlider, ui->hiSpinBox, ui->hiLabel, ui->DynRangeModeLabel, ui->DynRangeModeSlider,
             ui->DynRangeModeSpinBox })
        w->setVisible(show);
}
