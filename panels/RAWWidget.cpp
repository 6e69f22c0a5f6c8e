/*
 * Runs the RAW development panel and copies its controls to and from a shared VXMRAWParams record.
 * Exposure and fill light pair an integer slider with a decimal spin box through fixed scales; the
 * other pairs are integers on both sides. Editing tint or temperature switches the white balance
 * to "Custom" and remembers the pair, and choosing "Custom" brings that pair back. Much of this
 * runs through signals between the controls, so the order in which a method sets them matters.
 * setRawProperties() should come before readParamsRaw(), which takes the group switch from the
 * support flag it sets.
 */
#include "RAWWidget.h"

#include <cmath>

#include <QAction>
#include <QApplication>
#include <QDesktopServices>
#include <QPointer>
#include <QSettings>

#include "DefaultParams.h"
#include "DoubleSpinBoxWrapper.h"
#include "Environment.h"
#include "SliderWrapper.h"
#include "SpinBoxWrapper.h"
#include "VXMRecords.h"
#include "WheelEventFilter.h"
#include "ui_RAWWidget.h"

namespace {

const char kShowKey[] = "ShowRawTool";
const char kInfoIcon[] = ":/Style/Images/info.svg";
// Slider steps per unit of the spin box: exposure 0.73 is position 73, and with the scale below a
// fill light of 1.5 is position 60.
const double kExposureScale = 100.0;
const double kFillScale = 40.0;
// Position of "Custom" in the combo. The entries before it, 0 to 6, are stored as their index,
// while "Custom" is stored as 129.
const int kCustomIndex = 7;
const int kLastPresetMode = 6;
const int32_t kTintTemperatureMode = 129;

// A slider position for a spin-box value, truncated toward zero. The spin
// boxes hold decimal steps that are not exact in binary (0.73 × 100 is
// 72.999…), so a millionth is allowed before truncating.
int sliderPosition(double value, double scale)
{
    const double x = value * scale;
    // 0.29 × 100 comes out as 28.999… and would truncate to 28; the allowance lifts it to 29, and
    // on the negative side takes -0.29 to -29. It is far too small to affect a real fraction: 73.5
    // still gives 73.
    return int(std::trunc(x + (x >= 0.0 ? 1e-6 : -1e-6)));
}

} // namespace

RAWWidget::RAWWidget(QWidget* parent)
    : GenericToolWidget(parent)
    , m_ui(new Ui_RAWWidget)
    , m_showAction(new QAction(this))
{
    Ui_RAWWidget* ui = m_ui;
    ui->setupUi(this);

    auto* wheelFilter = new WheelEventFilter(this);
    const QList<QWidget*> descendants = findChildren<QWidget*>();
    for (QWidget* w : descendants)
        w->installEventFilter(wheelFilter);

    // The order is the stored value: the first seven indexes go into iWhiteBalance unchanged, so
    // an entry added or moved here changes what records mean. QT_TR_NOOP only marks the texts;
    // tr() translates them as they are added.
    static const char* const modes[] = { QT_TR_NOOP("As Shot"), QT_TR_NOOP("Incandescent"), QT_TR_NOOP("Fluorescent"),
                                         QT_TR_NOOP("Sunny"), QT_TR_NOOP("Cloudy"), QT_TR_NOOP("Shady"),
                                         QT_TR_NOOP("Flash"), QT_TR_NOOP("Custom") };
    for (const char* mode : modes)
        ui->RawWBComboBox->addItem(tr(mode));

    // The form's own wiring: row switches enable their controls, and the
    // integer pairs mirror each other silently.
    const auto enables = [](QAbstractButton* box, std::initializer_list<QWidget*> widgets) {
        for (QWidget* w : widgets)
            connect(box, &QAbstractButton::toggled, w, &QWidget::setEnabled);
    };
    enables(ui->RawExposureCheckBox, { ui->RawExposureSlider, ui->RawExposureDoubleSpinBox });
    enables(ui->RawHighlightsCheckBox, { ui->RawHighlightsSlider, ui->RawHighlightSpinBox });
    enables(ui->RawFillCheckBox, { ui->RawFillSlider, ui->RawFillDoubleSpinBox });
    enables(ui->RawWBCheckBox,
            { ui->RawWBComboBox, ui->RawTempSlider, ui->RawTempSpinBox, ui->RawTintSlider, ui->RawTintSpinBox });
    const auto mirror = [](SliderWrapper* slider, SpinBoxWrapper* spin) {
        connect(slider, qOverload<int>(&QSlider::valueChanged), spin, &SpinBoxWrapper::setValue);
        connect(spin, qOverload<int>(&QSpinBox::valueChanged), slider, &SliderWrapper::setValue);
    };
    mirror(ui->RawHighlightsSlider, ui->RawHighlightSpinBox);
    mirror(ui->RawTempSlider, ui->RawTempSpinBox);
    mirror(ui->RawTintSlider, ui->RawTintSpinBox);
    connect(ui->showButton, &QAbstractButton::toggled, ui->groupBox, &QWidget::setVisible);
    connect(ui->pushButton, &QAbstractButton::clicked, ui->showButton, &QAbstractButton::click);

    setGroupEnabler(ui->RawRadioButton);
    addEnablerGroup({ ui->resetRawButton });
    addEnablerGroup({ ui->RawExposureCheckBox, ui->RawExposureSlider, ui->RawExposureDoubleSpinBox, ui->labelExposure });
    addEnablerGroup({ ui->RawHighlightsCheckBox, ui->RawHighlightsSlider, ui->RawHighlightSpinBox, ui->labelHi });
    addEnablerGroup({ ui->RawFillCheckBox, ui->RawFillSlider, ui->RawFillDoubleSpinBox, ui->labelFill });
    addEnablerGroup({ ui->RawWBCheckBox, ui->RawWBComboBox, ui->RawTintSlider, ui->RawTintSpinBox, ui->RawTempSlider,
                      ui->RawTempSpinBox, ui->labelTemp, ui->labelTint, ui->labelWB });
    addEnablerGroup({ ui->RawLensCheckBox });

    connect(ui->RawExposureSlider, qOverload<int, bool>(&SliderWrapper::valueChanged), this,
            [this](int v, bool) { m_ui->RawExposureDoubleSpinBox->setValue(v / kExposureScale); });
    // Leads the box's value back to the slider. Position 29 sets the box to 0.29, which maps to 29
    // again, so nothing changes and the loop ends. Plain truncation would pull the slider back to
    // 28.
    connect(ui->RawExposureDoubleSpinBox, qOverload<double>(&QDoubleSpinBox::valueChanged), this,
            [this](double d) { m_ui->RawExposureSlider->setValue(sliderPosition(d, kExposureScale)); });
    connect(ui->RawFillSlider, qOverload<int, bool>(&SliderWrapper::valueChanged), this,
            [this](int v, bool) { m_ui->RawFillDoubleSpinBox->setValue(v / kFillScale); });
    connect(ui->RawFillDoubleSpinBox, qOverload<double>(&QDoubleSpinBox::valueChanged), this,
            [this](double d) { m_ui->RawFillSlider->setValue(sliderPosition(d, kFillScale)); });
    connect(ui->RawHighlightsSlider, qOverload<int, bool>(&SliderWrapper::valueChanged), this, [this](int v, bool) {
        m_ui->RawHighlightSpinBox->setValue(v);
        emit changed();
    });
    // The spin box is set first because onTintTemperatureChanged() ignores its argument and reads
    // both boxes.
    connect(ui->RawTintSlider, qOverload<int, bool>(&SliderWrapper::valueChanged), this, [this](int v, bool) {
        m_ui->RawTintSpinBox->setValue(v);
        onTintTemperatureChanged(v);
    });
    connect(ui->RawTempSlider, qOverload<int, bool>(&SliderWrapper::valueChanged), this, [this](int v, bool) {
        m_ui->RawTempSpinBox->setValue(v);
        onTintTemperatureChanged(v);
    });
    connect(ui->resetRawButton, &QAbstractButton::clicked, this, &RAWWidget::reset);

    // Always starts open; the key only records the last state.
    m_showAction->setShortcut(QKeySequence(Qt::Key_R));
    m_showAction->setShortcutContext(Qt::WindowShortcut);
    // A plain action sends no toggled, and the R key works through that signal.
    m_showAction->setCheckable(true);
    m_showAction->setChecked(true);
    ui->showButton->setChecked(true);
    ui->showButton->setArrowType(Qt::DownArrow);
    m_toolShown = true;
    // Button and action follow each other; setting a state that is already there sends nothing, so
    // this does not loop. The opening state was set above, before these connections, and is
    // therefore not written to the settings.
    connect(ui->showButton, &QAbstractButton::toggled, m_showAction, &QAction::setChecked);
    connect(m_showAction, &QAction::toggled, ui->showButton, &QAbstractButton::setChecked);
    // Hangs on the action, which both a click on the button and the R key end up toggling.
    connect(m_showAction, &QAction::toggled, this, [this](bool checked) {
        m_ui->showButton->setArrowType(checked ? Qt::DownArrow : Qt::RightArrow);
        QSettings().setValue(QLatin1String(kShowKey), checked);
        m_toolShown = checked;
    });
    // A shortcut works only while its action belongs to a widget.
    addAction(m_showAction);

    ui->RawNotSupportedLabel->hide();
    connect(ui->RawRadioButton, &QAbstractButton::toggled, this, &RAWWidget::onGroupSwitch);
    connect(ui->helpButton, &QAbstractButton::clicked, this, &RAWWidget::helpButtonClicked);
    ui->helpButton->hide();

    const auto emitChanged = [this] { emit changed(); };
    // The group's own switch is not in this list: onGroupSwitch() sends changed() for it, and only
    // when RAW is supported.
    for (QAbstractButton* box : std::initializer_list<QAbstractButton*>{ ui->RawExposureCheckBox,
             ui->RawHighlightsCheckBox, ui->RawFillCheckBox, ui->RawWBCheckBox, ui->RawLensCheckBox })
        connect(box, &QAbstractButton::toggled, this, emitChanged);
    for (QDoubleSpinBox* spin : std::initializer_list<QDoubleSpinBox*>{ ui->RawExposureDoubleSpinBox,
             ui->RawFillDoubleSpinBox })
        connect(spin, qOverload<double>(&QDoubleSpinBox::valueChanged), this, emitChanged);
    connect(ui->RawHighlightSpinBox, qOverload<int>(&QSpinBox::valueChanged), this, emitChanged);
    connect(ui->RawTintSpinBox, qOverload<int>(&QSpinBox::valueChanged), this, &RAWWidget::onTintTemperatureChanged);
    connect(ui->RawTempSpinBox, qOverload<int>(&QSpinBox::valueChanged), this, &RAWWidget::onTintTemperatureChanged);
    // Connected after the combo was filled, because adding the first entry selects it and would
    // count as a choice.
    connect(ui->RawWBComboBox, qOverload<int>(&QComboBox::currentIndexChanged), this, &RAWWidget::onComboWBChanged);

    setupSliderDefaults();
}

RAWWidget::~RAWWidget()
{
    // The form object is not a child of the panel, so it has to be freed here.
    delete m_ui;
}

void RAWWidget::setupSliderDefaults()
{
    const VXMRAWParams& d = *VXM::DEFAULT_RAW_PARAMS;
    m_ui->RawExposureSlider->setDefault(d.fExposure);
    m_ui->RawHighlightsSlider->setDefault(d.iHighlights);
    m_ui->RawFillSlider->setDefault(d.dFillLight);
    m_ui->RawTintSlider->setDefault(d.iTint);
    m_ui->RawTempSlider->setDefault(d.iTemperature);
    // Seeds the remembered pair, so choosing "Custom" before any edit shows the defaults.
    m_customTint = d.iTint;
    m_customTemperature = d.iTemperature;
}

// Index 3 is stored as 3 and index 7 as 129. With no selection, -1 passes through as it is.
int RAWWidget::mapWBfromCombo()
{
    const int index = m_ui->RawWBComboBox->currentIndex();
    return index <= kLastPresetMode ? index : kTintTemperatureMode;
}

// Writes into the caller's record in place; a null pointer does nothing. Values are written even
// while their switches are off, so they are kept for later.
void RAWWidget::fillParamsRaw(QSharedPointer<VXMRAWParams> p)
{
    if (!p)
        return;
    const Ui_RAWWidget* ui = m_ui;
    p->bUseRawParams = ui->RawRadioButton->isChecked();
    p->bLensCorrection = ui->RawLensCheckBox->isChecked();
    p->bExposure = ui->RawExposureCheckBox->isChecked();
    p->fExposure = float(ui->RawExposureDoubleSpinBox->value());
    p->bHighlights = ui->RawHighlightsCheckBox->isChecked();
    p->iHighlights = ui->RawHighlightSpinBox->value();
    p->bFillLight = ui->RawFillCheckBox->isChecked();
    p->dFillLight = ui->RawFillDoubleSpinBox->value();
    p->bWhiteBalance = ui->RawWBCheckBox->isChecked();
    p->iWhiteBalance = mapWBfromCombo();
    p->iTint = ui->RawTintSpinBox->value();
    p->iTemperature = ui->RawTempSpinBox->value();
}

void RAWWidget::readParamsRaw(QSharedPointer<VXMRAWParams> p)
{
    // Holds back changed() only. The controls still signal each other and still call this panel's
    // slots, which the order below relies on.
    const QSignalBlocker blockSelf(this);
    Ui_RAWWidget* ui = m_ui;
    // Clearing the switches disables the controls behind them, and a disabled widget loses the
    // focus, so it is noted here and given back at the end. The QPointer turns null if the widget
    // is destroyed in between.
    const QPointer<QWidget> focused = QApplication::focusWidget();

    // Switches and values are cleared first, so a null record leaves none of the previous image's
    // values showing.
    for (QAbstractButton* box : std::initializer_list<QAbstractButton*>{ ui->RawRadioButton, ui->RawExposureCheckBox,
             ui->RawHighlightsCheckBox, ui->RawFillCheckBox, ui->RawWBCheckBox, ui->RawLensCheckBox })
        box->setChecked(false);
    ui->RawExposureSlider->setValue(0);
    ui->RawExposureDoubleSpinBox->setValue(0.0);
    ui->RawHighlightsSlider->setValue(0);
    ui->RawHighlightSpinBox->setValue(0);
    ui->RawFillSlider->setValue(0);
    ui->RawFillDoubleSpinBox->setValue(0.0);
    ui->RawWBComboBox->setCurrentIndex(-1);
    updateTintTemperatureControls(0, 5000);
    if (!p)
        return;

    // Follows the flag from setRawProperties(), so the group comes on only for an image that can
    // be developed.
    ui->RawRadioButton->setChecked(m_isRawSupported);
    ui->RawExposureCheckBox->setChecked(p->bExposure);
    // Only the box is set; its signal moves the slider, so 1.25 puts it at 125. Fill light works
    // the same way with 40 steps per unit.
    ui->RawExposureDoubleSpinBox->setValue(p->fExposure);
    ui->RawHighlightsCheckBox->setChecked(p->bHighlights);
    ui->RawHighlightsSlider->setValue(p->iHighlights);
    ui->RawHighlightSpinBox->setValue(p->iHighlights);
    ui->RawFillCheckBox->setChecked(p->bFillLight);
    ui->RawFillDoubleSpinBox->setValue(p->dFillLight);
    // Has to come before the combo is set. A changed tint or temperature runs
    // onTintTemperatureChanged(), which puts the combo on "Custom"; the record's own choice is
    // then set last and stays.
    updateTintTemperatureControls(p->iTint, p->iTemperature);
    ui->RawWBCheckBox->setChecked(p->bWhiteBalance);
    {
        // Quietly, so "Custom" shows the record's own pair and not the
        // remembered one.
        const QSignalBlocker blockCombo(ui->RawWBComboBox);
        // The reverse of mapWBfromCombo(): 3 selects entry 3, while 129, like anything from 7 up,
        // selects "Custom".
        ui->RawWBComboBox->setCurrentIndex(p->iWhiteBalance < kCustomIndex ? p->iWhiteBalance : kCustomIndex);
    }
    ui->RawLensCheckBox->setChecked(p->bLensCorrection);
    if (focused)
        focused->setFocus();
}

void RAWWidget::postApplyRaw(QSharedPointer<VXMRAWParams> p)
{
    // With mode 129 the tint and temperature are the user's own, so the controls are left alone.
    if (p && p->iWhiteBalance != kTintTemperatureMode)
        updateTintTemperatureControls(p->iTint, p->iTemperature);
}

// The pair comes in by value, and onComboWBChanged() depends on that. Setting the temperature box
// can run onTintTemperatureChanged(), which overwrites m_customTint with the tint still in the
// other box; the argument keeps the right one, and setting the tint box then remembers it again.
void RAWWidget::updateTintTemperatureControls(int iTint, int iTemperature)
{
    const QSignalBlocker blockSelf(this);
    m_ui->RawTempSpinBox->setValue(iTemperature);
    m_ui->RawTempSlider->setValue(iTemperature);
    m_ui->RawTintSpinBox->setValue(iTint);
    m_ui->RawTintSlider->setValue(iTint);
}

void RAWWidget::setRawProperties(bool supported, QString camera, QString lens)
{
    const QSignalBlocker blockSelf(this);
    Ui_RAWWidget* ui = m_ui;
    // Set before the group switch is touched, because onGroupSwitch() returns at once while RAW is
    // unsupported.
    m_isRawSupported = supported;
    if (supported) {
        ui->RawNotSupportedLabel->hide();
        ui->RawCameraLabel->setText(camera);
        ui->RawLensLabel->setText(lens);
        m_acceptClicksOnDisabled = true;
        // Covers a switch that is already on, where setChecked(true) sends no signal. If it is
        // off, the box is disabled here and onGroupSwitch() enables it a moment later.
        ui->groupBox->setEnabled(ui->RawRadioButton->isChecked());
        ui->resetRawButton->show();
        ui->RawRadioButton->setChecked(true);
    } else {
        ui->RawNotSupportedLabel->show();
        ui->RawCameraLabel->clear();
        ui->RawLensLabel->clear();
        m_acceptClicksOnDisabled = false;
        ui->groupBox->setEnabled(false);
        ui->resetRawButton->hide();
    }
}

void RAWWidget::onGroupSwitch(bool on)
{
    // For an unsupported image the controls stay disabled whatever the switch does, and no
    // changed() goes out.
    if (!m_isRawSupported)
        return;
    m_ui->groupBox->setEnabled(on);
    groupRadioButtonToggled(false);
    emit changed();
}

void RAWWidget::groupRadioButtonToggled(bool b)
{
    Q_UNUSED(b);
    m_ui->helpButton->setIcon(QIcon(QLatin1String(kInfoIcon)));
}

// Choosing "Custom" brings back the remembered pair. A preset leaves tint and temperature alone
// here; postApplyRaw() shows the record's values for it.
void RAWWidget::onComboWBChanged(int index)
{
    if (index == kCustomIndex)
        updateTintTemperatureControls(m_customTint, m_customTemperature);
    emit changed();
}

void RAWWidget::onTintTemperatureChanged(int i)
{
    Q_UNUSED(i);
    {
        const QSignalBlocker blockSelf(this);
        // The pair is stored before the combo moves. Selecting "Custom" runs onComboWBChanged(),
        // which writes the remembered pair into the controls, so an old pair would undo the edit.
        // The block keeps that inner call from sending a changed() of its own.
        m_customTint = m_ui->RawTintSpinBox->value();
        m_customTemperature = m_ui->RawTempSpinBox->value();
        m_ui->RawWBComboBox->setCurrentIndex(kCustomIndex);
    }
    emit changed();
}

// Sets exposure, fill light and highlights to zero but switches them on, together with the lens
// correction. The white balance goes to "As Shot", and its check box keeps its state.
void RAWWidget::reset()
{
    Ui_RAWWidget* ui = m_ui;
    ui->RawExposureDoubleSpinBox->setValue(0.0);
    ui->RawExposureSlider->setValue(0);
    ui->RawExposureCheckBox->setChecked(true);
    ui->RawFillSlider->setValue(0);
    ui->RawFillDoubleSpinBox->setValue(0.0);
    ui->RawFillCheckBox->setChecked(true);
    ui->RawHighlightSpinBox->setValue(0);
    ui->RawHighlightsSlider->setValue(0);
    ui->RawHighlightsCheckBox->setChecked(true);
    ui->RawLensCheckBox->setChecked(true);
    for (QWidget* w : std::initializer_list<QWidget*>{ ui->RawTintSlider, ui->RawTintSpinBox, ui->RawTempSlider,
                                                       ui->RawTempSpinBox })
        w->setEnabled(false);
    ui->RawWBComboBox->setCurrentIndex(0);
    // Sent in any case, since controls that already had these values send no signal.
    emit changed();
}

void RAWWidget::helpButtonClicked()
{
    QDesktopServices::openUrl(Environment::panelHelpUrl(QStringLiteral("raw")));
}
