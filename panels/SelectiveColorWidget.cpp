/*
 * Edits hue, saturation, luminance and a hue ramp for each of six or eight colour ranges, plus a
 * warm and cool split, and moves them between the controls and a parameter stack. readParams
 * copies a stack into m_params, m_ranges and the controls; fillParams writes back the controls of
 * the chosen range together with the remembered records of the others. The chosen range lives in
 * QSettings, not in a member, so a colour must be selected before its values are read or written.
 * Picked hues, ramp moves and the hue dialog update the range's record or centre and then emit
 * changed.
 */
#include "SelectiveColorWidget.h"

#include <algorithm>

#include <QCursor>
#include <QMouseEvent>
#include <QSettings>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include "ColorScale.h"
#include "ColorSlider.h"
#include "Environment.h"
#include "FourHandleSlider.h"
#include "HueDialog.h"
#include "HueRamp.h"
#include "Preset.h"
#include "SliderWrapper.h"
#include "SpinBoxWrapper.h"
#include "ToolPresetManager.h"
#include "ToolPresetWidget.h"
#include "ui_SelectiveColorWidget.h"

namespace {

const char kShowKey[] = "ShowSelectiveColorTool";
const char kIndexKey[] = "SelectiveColorIndex";
const char kIndexProperty[] = "index";
const int kPanelWidth = 305;
const int kStackLayers = 4;

// The marker takes the hue of the button's range. The light border marks the chosen colour, the
// dark one the rest.
const char kChosenStyle[] = "background-color: hsl(%1, 255, 128); margin: 7px; border-radius: 3px; border: 3px solid #C6C6C7; ";
const char kOtherStyle[] = "background-color: hsl(%1, 255, 128); margin: 7px; border-radius: 3px; border: 3px solid #252730; ";
const char kEditedStyle[] = "background-color: hsl(%1, 255, 128); margin: 7px; border-radius: 3px; border: 3px solid #C6C6C7";

// The corners appear in ramp order: 345, 0, 30 and 45 give 345°/0° – 30°\45°. Each arg call fills
// the lowest marker left, so the call order must follow the marker numbers.
QString rampText(int r, int a, int m, int p, bool enDash)
{
    const QString text = enDash ? QString::fromUtf8("%1°/%2° – %3°\\%4°") : QString::fromUtf8("%1°/%2° -- %3°\\%4°");
    return text.arg(r).arg(a).arg(m).arg(p);
}

// The middle of a record's full-weight part, halves rounded up.
int fullWeightMiddle(int a, int m)
{
    // The distance from a to m is taken modulo 360 before halving, so a part that crosses 0 works:
    // a = 350 and m = 10 are 20 apart and give 350 + 10 = 0. An odd distance rounds up: 10 and 15
    // give 13.
    const int middle = (a + ((m - a + 360) % 360 + 1) / 2) % 360;
    // Records of a file may hold any numbers; a centre stays a hue.
    return (middle % 360 + 360) % 360;
}

// A button without the property yields 0, the first range, because an invalid QVariant converts to
// 0.
int buttonIndex(const QObject* button)
{
    return button->property(kIndexProperty).toInt();
}

// Runs modally and writes *hue only when the dialog is accepted, so a caller must not read it
// after false.
bool runHueDialog(int initialHue, int* hue)
{
    HueDialog dialog(initialHue, nullptr);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    *hue = dialog.hue();
    return true;
}

} // namespace

// m_count is computed from m_lumvane, so m_lumvane must stay declared before it: members are
// initialised in declaration order, not in the order of this list.
SelectiveColorWidget::SelectiveColorWidget(QWidget* parent)
    : GenericToolWidget(parent)
    , m_ui(new Ui_SelectiveColorWidget)
    , m_params(new QVXMParams(kStackLayers))
    , m_ranges{}
    , m_color(QStringLiteral("#f50707"))
    , m_lumvane(Environment::isLumvane())
    , m_count(m_lumvane ? 6 : 8)
    , m_presetManager(nullptr)
    , m_hueDialog(runHueDialog)
{
    FourHandleSlider::initResources();

    m_ui->setupUi(this);
    setFixedWidth(kPanelWidth);

    // Connected before the saved state is applied below, so that a restored state that differs
    // from the form's also turns the arrow.
    connect(m_ui->showButton, &QAbstractButton::toggled, this, [this](bool on) {
        m_ui->showButton->setArrowType(on ? Qt::DownArrow : Qt::RightArrow);
        QSettings().setValue(QLatin1String(kShowKey), on);
    });
    m_ui->showButton->setChecked(QSettings().value(QLatin1String(kShowKey), true).toBool());

    m_ui->helpButton->hide();

    // stateChanged also fires when code sets the box, so readParams and EyeDropper trigger the
    // colour selection just as a user's click does.
    connect(m_ui->selectivColorCheckbox, &QCheckBox::stateChanged, this,
            [this](int state) { on_selectivColorCheckbox_clicked(state != 0); });

    addEnableGroups();
    connectColorButtonsGroup();
    setupChangedConnections();

    QPushButton* const buttons[] = { m_ui->colorButton_1, m_ui->colorButton_2, m_ui->colorButton_3,
        m_ui->colorButton_4, m_ui->colorButton_5, m_ui->colorButton_6, m_ui->colorButton_7, m_ui->colorButton_8 };
    for (int i = 0; i < 8; ++i)
        buttons[i]->setProperty(kIndexProperty, i);
    // With six ranges the shown buttons are renumbered without gaps, so that an index fits the
    // centres and records: colorButton_3 becomes 1 and colorButton_8 becomes 5. The two hidden
    // buttons keep 1 and 6, which is why the loops over buttons go through colorButtons() and not
    // through the form.
    if (m_lumvane) {
        m_ui->colorButton_2->hide();
        m_ui->colorButton_7->hide();
        const QList<QPushButton*> shown = colorButtons();
        for (int i = 0; i < shown.size(); ++i)
            shown[i]->setProperty(kIndexProperty, i);
        // Prepared for translation; no control carries it.
        Q_UNUSED(tr("Color Style"));
    }

    m_ui->eyedropper_button->setCheckable(true);
    m_ui->eyeDropperPlusButton->setCheckable(true);
    m_ui->eyeDropperMinusButton->setCheckable(true);

    set_HueSliderBackgroundColor(1);
    set_SaturationSliderBackgroundColor();
    set_LuminanceSliderBackgroundColor();

    m_ui->hueSlider->setDefault(0);
    m_ui->selectiveWidgetSaturationSlider->setDefault(0);
    m_ui->luminanceSlider->setDefault(0);
    m_ui->rangeSlider->setDefault(15);
    m_ui->featherSlider->setDefault(15);
    m_ui->coolSlider->setDefault(0);
    m_ui->warmSlider->setDefault(0);

    m_ui->colorScale->setHueOffset(0.5);

    connect(m_ui->eyedropper_button, &QAbstractButton::clicked, this, &SelectiveColorWidget::EyeDropper);
    connect(m_ui->eyeDropperPlusButton, &QAbstractButton::clicked, this, &SelectiveColorWidget::eyeDropperPlus);
    connect(m_ui->eyeDropperMinusButton, &QAbstractButton::clicked, this, &SelectiveColorWidget::eyeDropperMinus);

    m_ui->warmSlider->setStyleSheet(QStringLiteral(
        "QSlider::groove:horizontal {background: QLinearGradient(x1: 0, y1: 0, x2: 1, y2: 0, stop: 0 #69924d, stop: 1 #af924f);}"));
    m_ui->coolSlider->setStyleSheet(QStringLiteral(
        "QSlider::groove:horizontal {background: QLinearGradient(x1: 0, y1: 0, x2: 1, y2: 0, stop: 0 #63a898, stop: 1 #9346e4);}"));

    connect(m_ui->fourHandleSlider, &FourHandleSlider::changed, this, &SelectiveColorWidget::onRampChanged);

    // Each new panel starts at the first range. From here on the setting is the live selection
    // that storedIndex reads, so it has to be reset before the first fillParams or readParams.
    QSettings().setValue(QLatin1String(kIndexKey), 0);

    // The two editions edit a ramp differently: one shows the four handles and the plus and minus
    // eyedroppers, the other the range and feather sliders. The hidden controls still exist and
    // are still used; updateSelectiveColorParams takes its corners from fourHandleSlider in both.
    if (m_lumvane) {
        for (QWidget* w : { static_cast<QWidget*>(m_ui->rangeLabel), static_cast<QWidget*>(m_ui->rangeSlider),
                 static_cast<QWidget*>(m_ui->rangeSpinBox), static_cast<QWidget*>(m_ui->featherLabel),
                 static_cast<QWidget*>(m_ui->featherSlider), static_cast<QWidget*>(m_ui->featherSpinBox) })
            w->hide();
    } else {
        for (QWidget* w : { static_cast<QWidget*>(m_ui->eyeDropperPlusButton),
                 static_cast<QWidget*>(m_ui->eyeDropperMinusButton), static_cast<QWidget*>(m_ui->colorScale),
                 static_cast<QWidget*>(m_ui->fourHandleSlider) })
            w->hide();
    }

    m_presetManager = new ToolPresetManager(
        [this](const QVXMParams* stack, QXmlStreamWriter& writer) { serialize(stack, writer); },
        [this](QVXMParams* stack, QXmlStreamReader& reader) { deserialize(stack, reader); },
        QStringLiteral("SelectiveColor"), QStringLiteral("selectivecolor"), *this, this);
    m_ui->toolPresetWidget->setManager(m_presetManager);
    connect(this, &SelectiveColorWidget::deactivateCurrentPreset, m_ui->toolPresetWidget,
            &ToolPresetWidget::deactivateCurrentPreset);
}

SelectiveColorWidget::~SelectiveColorWidget() = default;

// The returned array is writable and is not owned by the panel: readParams, setColorHue and
// colorButtonDoubleClicked change it in place. Only the first m_count entries are addressed here.
int* SelectiveColorWidget::centers() const
{
    return m_lumvane ? kLumvaneHueRangeCenters : kHueRangeCenters;
}

int SelectiveColorWidget::storedIndex() const
{
    // A settings file, an older setting or a preset of the other edition
    // can hold any number here.
    const int index = QSettings().value(QLatin1String(kIndexKey), 0).toInt();
    // Clamped because the result indexes m_ranges, the centres and the records directly: with six
    // ranges a stored 7 becomes 5, and a negative number becomes 0.
    return std::min(std::max(index, 0), m_count - 1);
}

// The position in the list equals the button's index property in both editions. The insertions
// must stay in this order: colorButton_7 lands at 6, just before colorButton_8, only because
// colorButton_2 has already shifted the list by one.
QList<QPushButton*> SelectiveColorWidget::colorButtons() const
{
    QList<QPushButton*> buttons { m_ui->colorButton_1, m_ui->colorButton_3, m_ui->colorButton_4,
        m_ui->colorButton_5, m_ui->colorButton_6, m_ui->colorButton_8 };
    if (!m_lumvane) {
        buttons.insert(1, m_ui->colorButton_2);
        buttons.insert(6, m_ui->colorButton_7);
    }
    return buttons;
}

void SelectiveColorWidget::addEnableGroups()
{
    setGroupEnabler(m_ui->selectiveRadioButton);
    addEnablerGroup({ m_ui->eyedropper_button });
    addEnablerGroup({ m_ui->eyeDropperPlusButton });
    addEnablerGroup({ m_ui->eyeDropperMinusButton });
    addEnablerGroup({ m_ui->resetParamsButton });
    addEnablerGroup({ m_ui->selectivColorCheckbox, m_ui->toolPresetWidget, m_ui->hueLabel, m_ui->hueSlider,
        m_ui->hueSpinBox, m_ui->saturationLabel, m_ui->selectiveWidgetSaturationSlider, m_ui->saturationSpinBox,
        m_ui->rangeLabel, m_ui->rangeSlider, m_ui->rangeSpinBox, m_ui->luminanceSlider, m_ui->luminanceLabel,
        m_ui->luminanceSpinBox, m_ui->colorButton_1, m_ui->colorButton_2, m_ui->colorButton_3, m_ui->colorButton_4,
        m_ui->colorButton_5, m_ui->colorButton_6, m_ui->colorButton_7, m_ui->colorButton_8,
        m_ui->selectiveColorLabel, m_ui->allColorsSlider, m_ui->featherLabel, m_ui->featherSlider,
        m_ui->featherSpinBox });
    addEnablerGroup({ m_ui->splitColorWarmthCheckbox, m_ui->coolLabel, m_ui->coolSlider, m_ui->coolSpinBox,
        m_ui->warmLabel, m_ui->warmSlider, m_ui->warmSpinBox, m_ui->warmthColorLabel });
}

void SelectiveColorWidget::connectColorButtonsGroup()
{
    const QList<QPushButton*> buttons = m_ui->colorButtonGroup->findChildren<QPushButton*>();
    for (QPushButton* button : buttons) {
        connect(button, &QAbstractButton::clicked, this, &SelectiveColorWidget::color_button_clicked);
        // Double clicks have no signal on a push button, so eventFilter catches them to open the
        // hue dialog.
        button->installEventFilter(this);
    }
}

void SelectiveColorWidget::setupChangedConnections()
{
    for (QAbstractButton* button : { static_cast<QAbstractButton*>(m_ui->selectiveRadioButton),
             static_cast<QAbstractButton*>(m_ui->selectivColorCheckbox),
             static_cast<QAbstractButton*>(m_ui->splitColorWarmthCheckbox) }) {
        // Switching the whole group on or off changes the result but not the tool's values, so it
        // alone leaves the current tool preset active.
        const bool groupSwitch = button == m_ui->selectiveRadioButton;
        connect(button, &QAbstractButton::toggled, this, [this, groupSwitch](bool) {
            emit changed(false);
            if (!groupSwitch)
                emit deactivateCurrentPreset();
        });
    }
    // Passes on whether the control is still moving, so a listener can tell a drag from a final
    // value. Sliders and spin boxes are both connected, so either one reports an edit.
    const auto announce = [this](int, bool moving) {
        emit changed(moving);
        emit deactivateCurrentPreset();
    };
    for (SliderWrapper* slider : { static_cast<SliderWrapper*>(m_ui->coolSlider),
             static_cast<SliderWrapper*>(m_ui->hueSlider), static_cast<SliderWrapper*>(m_ui->luminanceSlider),
             static_cast<SliderWrapper*>(m_ui->rangeSlider), static_cast<SliderWrapper*>(m_ui->warmSlider),
             static_cast<SliderWrapper*>(m_ui->selectiveWidgetSaturationSlider),
             static_cast<SliderWrapper*>(m_ui->featherSlider) })
        connect(slider, qOverload<int, bool>(&SliderWrapper::valueChanged), this, announce);
    for (SpinBoxWrapper* spin : { m_ui->hueSpinBox, m_ui->coolSpinBox, m_ui->warmSpinBox, m_ui->luminanceSpinBox,
             m_ui->rangeSpinBox, m_ui->saturationSpinBox, m_ui->featherSpinBox })
        connect(spin, qOverload<int, bool>(&SpinBoxWrapper::valueChanged), this, announce);
}

void SelectiveColorWidget::styleButtons(int chosen)
{
    const QList<QPushButton*> buttons = colorButtons();
    for (QPushButton* button : buttons) {
        const int index = buttonIndex(button);
        const char* style = index == chosen ? kChosenStyle : kOtherStyle;
        button->setStyleSheet(QString::fromLatin1(style).arg(center(index)));
    }
}

void SelectiveColorWidget::color_button_clicked()
{
    const QObject* button = sender();
    if (!button)
        return;
    const int d = std::min(std::max(buttonIndex(button), 0), m_count - 1);
    styleButtons(d);
    m_color = QColor::fromHsl(center(d), 255, 128);
    // Stored before the controls are loaded, because their setters can emit signals whose
    // handlers, such as setColorHue, look up the chosen range through storedIndex. With the old
    // index they would alter the range just left.
    QSettings().setValue(QLatin1String(kIndexKey), d);
    set_HueSliderBackgroundColor(d);
    set_SaturationSliderBackgroundColor();
    set_LuminanceSliderBackgroundColor();
    updateControlsForColorIndex(d);
}

// Reads m_params, not the controls or m_ranges, so readParams has to copy a foreign stack there
// first. Slider and spin box are each set explicitly.
void SelectiveColorWidget::updateControlsForColorIndex(int index)
{
    const VXMParams* p = layer0(m_params.get());
    if (!p)
        return;
    const int i = std::min(std::max(index, 0), m_count - 1);
    const VXMP_SELECTIVECOLOR& record = p->selectiveColor[i];
    m_ui->hueSlider->setValue(record.H);
    m_ui->hueSpinBox->setValue(record.H);
    m_ui->selectiveWidgetSaturationSlider->setValue(record.S);
    m_ui->saturationSpinBox->setValue(record.S);
    m_ui->luminanceSlider->setValue(record.L);
    m_ui->luminanceSpinBox->setValue(record.L);
    if (m_lumvane) {
        m_ui->fourHandleSlider->setRamp(record.r, record.a, record.m, record.p);
        return;
    }
    // Corners are measured from r, which removes the wrap at 0: a record of 330, 345, 15 and 30
    // becomes 15, 45 and 60.
    const int a = (record.a - record.r + 360) % 360;
    const int m = (record.m - record.r + 360) % 360;
    const int pEnd = (record.p - record.r + 360) % 360;
    int range = 0;
    int feather = 0;
    // Only corners in rising order describe a range. Anything else, such as a record of four
    // zeros, shows range 0 and feather 0.
    if (m - a > 0 && m < pEnd && a >= 1) {
        range = m - a;
        // The two slopes share one feather value, their average rounded down. Offsets 15, 45 and
        // 60 give range 30 and feather 15; offsets 10, 45 and 60 have slopes of 10 and 15 and give
        // range 35 and feather 12.
        feather = (pEnd - range) / 2;
    }
    m_ui->rangeSpinBox->setValue(range);
    m_ui->rangeSlider->setValue(range);
    m_ui->featherSpinBox->setValue(feather);
    m_ui->featherSlider->setValue(feather);
    m_ui->rampLabel->setText(rampText(record.r, record.a, record.m, record.p, false));
    // The same centre rule as readParams, so that choosing a range again
    // gives back the ramp it had.
    m_ui->fourHandleSlider->setCenter(fullWeightMiddle(record.a, record.m));
}

// The controls describe only the chosen range, so only that entry of m_ranges is refreshed; the
// others keep what readParams last loaded. Calling this before any readParams would therefore
// write zeroed records for the other ranges. A stack without a first layer is left untouched.
void SelectiveColorWidget::fillParams(QVXMParams* stack)
{
    VXMParams* p = layer0(stack);
    if (!p)
        return;
    p->bSelectiveColor = m_ui->selectivColorCheckbox->isChecked();
    const int c = storedIndex();
    p->bGroupSelectiveColor = m_ui->selectiveRadioButton->isChecked();
    VXMP_SELECTIVECOLOR& range = m_ranges[c];
    range.H = m_ui->hueSpinBox->value();
    range.S = m_ui->saturationSpinBox->value();
    range.L = m_ui->luminanceSpinBox->value();
    FourHandleSlider* slider = m_ui->fourHandleSlider;
    if (m_lumvane) {
        range.a = slider->a();
        range.m = slider->m();
        range.p = slider->p();
        range.r = slider->r();
    } else {
        int r, a, m, pEnd;
        HueRamp::rangefeather2ramp(&r, &a, &m, &pEnd, c, m_ui->rangeSlider->value(), m_ui->featherSlider->value(),
                                   m_lumvane);
        range.r = r;
        range.a = a;
        range.m = m;
        range.p = pEnd;
    }
    std::copy(std::begin(m_ranges), std::end(m_ranges), p->selectiveColor);
    p->bSplitColor = m_ui->splitColorWarmthCheckbox->isChecked();
    p->iSplitColorWarm = m_ui->warmSpinBox->value();
    p->iSplitColorCold = m_ui->coolSpinBox->value();
    m_ui->rampLabel->setText(rampText(range.r, range.a, range.m, range.p, false));
    // While plus or minus is armed the ramp must stay put, since the next picked hue is to extend
    // or cut it.
    if (!m_ui->eyeDropperPlusButton->isChecked() && !m_ui->eyeDropperMinusButton->isChecked() && m_lumvane)
        slider->setCenter(FourHandleSlider::getCenter(range.a, range.m));
}

void SelectiveColorWidget::readParams(const QVXMParams* stack)
{
    // Blocks this widget's own signals, not its children's: the setters below still run the
    // connected handlers, but the changed and deactivateCurrentPreset they emit reach nobody.
    // Otherwise loading a stack would be announced as an edit. The former state is restored at the
    // end, so a caller's own block survives.
    const bool wasBlocked = blockSignals(true);
    if (stack && stack != m_params.get())
        m_params->CopyParams(stack);
    const VXMParams* p = layer0(stack);
    if (p) {
        m_ui->selectivColorCheckbox->setChecked(p->bSelectiveColor);
        // Read only after the checkbox is set: switching it on runs
        // on_selectivColorCheckbox_clicked, which stores another index when the cursor is over a
        // different colour button.
        const int i = storedIndex();
        m_ui->selectiveRadioButton->setChecked(p->bGroupSelectiveColor);
        // The stack may be m_params itself, which the next calls change.
        const VXMParams shown = *p;
        updateControlsForColorIndex(i);
        m_ui->splitColorWarmthCheckbox->setChecked(shown.bSplitColor);
        m_ui->warmSpinBox->setValue(shown.iSplitColorWarm);
        m_ui->warmSlider->setValue(shown.iSplitColorWarm);
        m_ui->coolSpinBox->setValue(shown.iSplitColorCold);
        m_ui->coolSlider->setValue(shown.iSplitColorCold);
        // The centres follow the loaded records, and must do so before styleButtons colours the
        // buttons from them.
        int* c = centers();
        for (int k = 0; k < m_count; ++k) {
            m_ranges[k] = shown.selectiveColor[k];
            c[k] = fullWeightMiddle(m_ranges[k].a, m_ranges[k].m);
        }
        styleButtons(i);
    }
    blockSignals(wasBlocked);
}

void SelectiveColorWidget::onRampChanged(bool byMouseEvent)
{
    FourHandleSlider* slider = m_ui->fourHandleSlider;
    m_ui->rampLabel->setText(rampText(slider->r(), slider->a(), slider->m(), slider->p(), true));
    // With an eyedropper armed, setColorHue would take the slider's centre for a picked hue and
    // change the ramp again, so it is called only when none is checked. It then just records the
    // new centre and colour.
    if (!m_ui->eyeDropperPlusButton->isChecked() && !m_ui->eyeDropperMinusButton->isChecked()
        && !m_ui->eyedropper_button->isChecked())
        setColorHue(slider->center(), 0, 0);
    if (byMouseEvent)
        emit deactivateCurrentPreset();
}

// Receives a picked hue, or the slider's centre from onRampChanged. Plus and minus take precedence
// over the plain eyedropper; each picks once and then releases its button.
void SelectiveColorWidget::setColorHue(int hue, int saturation, int lightness)
{
    Q_UNUSED(saturation);
    Q_UNUSED(lightness);
    FourHandleSlider* slider = m_ui->fourHandleSlider;
    if (m_ui->eyeDropperPlusButton->isChecked()) {
        // The slider changes while the button is still checked, so that a changed signal from it
        // finds onRampChanged's guard closed. Unchecking first would let that handler treat the
        // new centre as a separate edit.
        slider->add(hue);
        m_ui->eyeDropperPlusButton->setChecked(false);
        updateSelectiveColorParams();
        emit changed(false);
        emit deactivateCurrentPreset();
        return;
    }
    if (m_ui->eyeDropperMinusButton->isChecked()) {
        slider->subtract(hue);
        m_ui->eyeDropperMinusButton->setChecked(false);
        updateSelectiveColorParams();
        emit changed(false);
        emit deactivateCurrentPreset();
        return;
    }
    const bool hasHue = hue >= 0 && hue < 360;
    if (m_ui->eyedropper_button->isChecked() && hasHue) {
        slider->setCenter(hue);
        updateSelectiveColorParams();
        emit deactivateCurrentPreset();
    }
    // Released even when the pick was a grey. setChecked emits toggled but not clicked, so
    // eyedropperclicked is not sent.
    m_ui->eyedropper_button->setChecked(false);
    // A grey has no hue (-1): it keeps the range's ramp, centre and colour.
    if (hasHue) {
        // Written after updateSelectiveColorParams, whose readParams recomputes the centres from
        // the corners. This keeps the exact hue picked, whatever the rounding of the middle gives.
        centers()[storedIndex()] = hue;
        m_color = QColor::fromHsl(hue, 255, 128);
        set_SelectedButtonColor(hue);
    }
    emit changed(false);
}

// Takes the slider's corners into the chosen record and reloads everything from m_params. The
// reload also refreshes m_ranges, which fillParams later writes out; changing the record alone
// would not reach it.
void SelectiveColorWidget::updateSelectiveColorParams()
{
    VXMParams* p = layer0(m_params.get());
    if (!p)
        return;
    VXMP_SELECTIVECOLOR& record = p->selectiveColor[storedIndex()];
    record.r = m_ui->fourHandleSlider->r();
    record.a = m_ui->fourHandleSlider->a();
    record.m = m_ui->fourHandleSlider->m();
    record.p = m_ui->fourHandleSlider->p();
    readParams(m_params.get());
}

// Callers set the centre and m_color first: the hue slider is coloured from the centre, the other
// two from m_color.
void SelectiveColorWidget::set_SelectedButtonColor(int hue)
{
    const int i = storedIndex();
    const QList<QPushButton*> buttons = colorButtons();
    for (QPushButton* button : buttons) {
        if (buttonIndex(button) == i)
            button->setStyleSheet(QString::fromLatin1(kEditedStyle).arg(hue));
    }
    set_HueSliderBackgroundColor(i);
    set_SaturationSliderBackgroundColor();
    set_LuminanceSliderBackgroundColor();
}

void SelectiveColorWidget::set_HueSliderBackgroundColor(int index)
{
    if (index < 0 || index >= m_count)
        return;
    const int c = center(index);
    ColorSlider* slider = m_ui->hueSlider;
    slider->setColorSpec(QColor::Hsl);
    // The groove spans 60 degrees either side of the centre, and both ends must stay within 0 to
    // 359 for QColor. A centre of 30 gives 330 to 90, and 330 gives 270 to 30.
    slider->setColorRange(QColor::fromHsl(c < 60 ? c + 300 : c - 60, 255, 128),
                          QColor::fromHsl(c < 300 ? c + 60 : c - 300, 255, 128));
    slider->setVariableComponent(ColorSlider::Hue);
}

void SelectiveColorWidget::set_SaturationSliderBackgroundColor()
{
    // m_color is only ever built with full saturation, so it has a real hue and not the -1 of a
    // grey.
    const int h = m_color.hslHue();
    ColorSlider* slider = m_ui->selectiveWidgetSaturationSlider;
    slider->setColorSpec(QColor::Hsl);
    slider->setColorRange(QColor::fromHsl(h, 0, 128), QColor::fromHsl(h, 255, 128));
    slider->setVariableComponent(ColorSlider::Saturation);
}

void SelectiveColorWidget::set_LuminanceSliderBackgroundColor()
{
    const int h = m_color.hslHue();
    ColorSlider* slider = m_ui->luminanceSlider;
    slider->setColorSpec(QColor::Hsl);
    slider->setColorRange(QColor::fromHsl(h, 255, 0), QColor::fromHsl(h, 255, 255));
    slider->setVariableComponent(ColorSlider::Lightness);
}

bool SelectiveColorWidget::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseButtonDblClick) {
        auto* button = qobject_cast<QPushButton*>(watched);
        if (button && button->isEnabled() && colorButtons().contains(button))
            colorButtonDoubleClicked(button);
    }
    // The double click is passed on, not consumed, so the button still handles it as usual.
    return GenericToolWidget::eventFilter(watched, event);
}

// Relies on the first click of the pair having already made this button the stored range, because
// updateSelectiveColorParams and set_SelectedButtonColor work on storedIndex, not on i. A
// cancelled dialog, an empty runner or a hue outside 0 to 359 changes nothing.
void SelectiveColorWidget::colorButtonDoubleClicked(QPushButton* colorButton)
{
    const int i = std::min(std::max(buttonIndex(colorButton), 0), m_count - 1);
    int h = 0;
    if (!m_hueDialog || !m_hueDialog(center(i), &h))
        return;
    if (h < 0 || h >= 360)
        return;
    m_ui->fourHandleSlider->setCenter(h);
    updateSelectiveColorParams();
    // Set after the reload for the same reason as in setColorHue: readParams has just recomputed
    // this entry.
    centers()[i] = h;
    m_color = QColor::fromHsl(h, 255, 128);
    set_SelectedButtonColor(h);
    emit changed(false);
    emit deactivateCurrentPreset();
}

void SelectiveColorWidget::on_selectivColorCheckbox_clicked(bool checked)
{
    if (!checked)
        return;
    const QList<QPushButton*> buttons = colorButtons();
    for (QPushButton* button : buttons) {
        if (button->isVisible() && button->rect().contains(button->mapFromGlobal(QCursor::pos()))) {
            // Emitting the button's signal runs color_button_clicked with the button as sender(),
            // which a direct call would not provide. The button under the cursor wins over the
            // stored range.
            emit button->clicked(true);
            return;
        }
    }
    const int i = storedIndex();
    for (QPushButton* button : buttons) {
        if (buttonIndex(button) == i) {
            emit button->clicked(true);
            return;
        }
    }
}

void SelectiveColorWidget::EyeDropper(bool checked)
{
    if (checked)
        m_ui->selectivColorCheckbox->setChecked(true);
    emit eyedropperclicked(checked);
}

void SelectiveColorWidget::eyeDropperPlus(bool checked)
{
    emit eyedropperclicked(checked);
}

void SelectiveColorWidget::eyeDropperMinus(bool checked)
{
    emit eyedropperclicked(checked);
}

// The constructor makes no connection for this method; its name has the form Qt's connect-by-name
// matches, so renaming it or the button can cut the link.
void SelectiveColorWidget::on_resetParamsButton_clicked()
{
    HueRamp::resetCenters();
    const bool groupOn = m_ui->selectiveRadioButton->isChecked();
    QVXMParams defaults(kStackLayers);
    const int e = storedIndex();
    QPushButton* chosen = nullptr;
    const QList<QPushButton*> buttons = colorButtons();
    // Every range is selected in turn and announced on its own, because a listener that answers
    // changed with fillParams gets only the selected range from the controls.
    for (QPushButton* button : buttons) {
        emit button->clicked(true);
        readParams(&defaults);
        emit changed(false);
        emit deactivateCurrentPreset();
        if (buttonIndex(button) == e)
            chosen = button;
    }
    // The loop leaves the last button selected, so the former one is clicked again. The group
    // switch is also put back, since readParams overwrote it with the default.
    if (chosen)
        emit chosen->clicked(true);
    m_ui->selectiveRadioButton->setChecked(groupOn);
    emit changed(false);
    emit deactivateCurrentPreset();
}

void SelectiveColorWidget::serialize(const QVXMParams* stack, QXmlStreamWriter& writer) const
{
    if (!layer0(stack))
        return;
    writer.writeStartElement(QStringLiteral("SelectiveColorPreset"));
    Preset::writeSelectiveColor(stack, writer);
    writer.writeEndElement();
}

// Stops at the end of the root or at a reading error; what was read before an error stays in the
// stack.
void SelectiveColorWidget::deserialize(QVXMParams* stack, QXmlStreamReader& reader) const
{
    if (!layer0(stack) || !reader.readNextStartElement())
        return;
    // Into the root, then each of its elements; unknown ones are skipped.
    while (reader.readNextStartElement()) {
        // A false result has to leave the reader on the element's start, as skipCurrentElement
        // skips to the end of the element it is in.
        if (!Preset::readSelectiveColor(stack, reader))
            reader.skipCurrentElement();
    }
}

void SelectiveColorWidget::setHueDialogRunner(HueDialogRunner runner)
{
    m_hueDialog = std::move(runner);
}

// This and the next three conversions ask Environment for the edition and use no state of the
// panel.
bool SelectiveColorWidget::ramp2range(int r, int a, int m, int p, int* index, int* range)
{
    return HueRamp::ramp2range(r, a, m, p, index, range, Environment::isLumvane());
}

bool SelectiveColorWidget::ramp2rangefeather(int r, int a, int m, int p, int* index, int* range, int* feather)
{
    return HueRamp::ramp2rangefeather(r, a, m, p, index, range, feather, Environment::isLumvane());
}

void SelectiveColorWidget::range2ramp(int* r, int* a, int* m, int* p, int index, int range)
{
    HueRamp::range2ramp(r, a, m, p, index, range, Environment::isLumvane());
}

void SelectiveColorWidget::rangefeather2ramp(int* r, int* a, int* m, int* p, int index, int range, int feather)
{
    HueRamp::rangefeather2ramp(r, a, m, p, index, range, feather, Environment::isLumvane());
}
