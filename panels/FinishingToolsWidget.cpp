/*
 * Connects the form's ten adjustment rows, group switch and blend slider with layer 3 and mask 3
 * of a parameter stack. User edits arrive as control signals and leave as changed(), after which
 * the values can be collected with fillParams(). In the other direction, readParams() first has
 * fillParams() write the controls' state into a scratch copy, then sets the controls where that
 * copy and the incoming stack differ. Both directions go through the table built by rows(), so
 * switches, sliders and spin boxes stay paired with the same members. Stacks too short to hold
 * layer 3 are skipped throughout.
 */
#include "FinishingToolsWidget.h"

#include <cmath>

#include <QAction>
#include <QCheckBox>
#include <QDesktopServices>
#include <QSettings>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include "DefaultParams.h"
#include "Environment.h"
#include "Preset.h"
#include "SliderWrapper.h"
#include "SpinBoxWrapper.h"
#include "ToolPresetManager.h"
#include "ToolPresetWidget.h"
#include "WheelEventFilter.h"
#include "ui_FinishingToolsWidget.h"
#include "StoredSetting.h"

const QString FinishingToolsWidget::settingFinishingTools = QStringLiteral("ShowFinishingToolsTool");

namespace {

// Zero-based, so a stack needs at least four entries before this index may be used.
const int kLayer = 3;
const int kPanelWidth = 305;
const int kDefaultBlend = 100;
const char kInfoIcon[] = ":/Style/Images/info.svg";

// Ties one line of the form to its two members through pointers to members, which lets the loops
// below treat all adjustments alike. A new adjustment needs an entry in rows() to be filled,
// shown, compared and reset.
struct Row {
    QCheckBox* box;
    SliderWrapper* slider;
    SpinBoxWrapper* spin;
    bool VXMParams::*on;
    int32_t VXMParams::*value;
};

// In the order of the form's rows.
QVector<Row> rows(const Ui_FinishingToolsWidget* ui)
{
    return {
        { ui->colorTempCheckbox, ui->colorTempSlider, ui->colorTempSpinBox, &VXMParams::bFinishTemp,
          &VXMParams::iFinishTemp },
        { ui->tintCheckbox, ui->tintSlider, ui->tintSpinBox, &VXMParams::bFinishTint, &VXMParams::iFinishTint },
        { ui->exposureCheckbox, ui->exposureSlider, ui->exposureSpinBox, &VXMParams::bFinishExposure,
          &VXMParams::iFinishExposure },
        { ui->contrastCheckbox, ui->contrastSlider, ui->contrastSpinBox, &VXMParams::bFinishContrast,
          &VXMParams::iFinishContrast },
        { ui->highlightsCheckbox, ui->highlightsSlider, ui->highlightsSpinBox, &VXMParams::bFinishHighlights,
          &VXMParams::iFinishHighlights },
        { ui->shadowsCheckbox, ui->shadowsSlider, ui->shadowsSpinBox, &VXMParams::bFinishShadows,
          &VXMParams::iFinishShadows },
        { ui->whitesCheckbox, ui->whitesSlider, ui->whitesSpinBox, &VXMParams::bFinishWhites,
          &VXMParams::iFinishWhites },
        { ui->blacksCheckbox, ui->blacksSlider, ui->blacksSpinBox, &VXMParams::bFinishBlacks,
          &VXMParams::iFinishBlacks },
        { ui->colorVibranceCheckbox, ui->colorVibranceSlider, ui->colorVibranceSpinBox, &VXMParams::bFinishVibrancy,
          &VXMParams::iFinishVibrancy },
        { ui->saturationCheckbox, ui->saturationSlider, ui->saturationSpinBox, &VXMParams::bFinishSaturation,
          &VXMParams::iFinishSaturation },
    };
}

// Guards each access to index 3: the parameter array and the mask array must both exist, and
// count() must be 4 or more.
bool hasLayer(const QVXMParams* params)
{
    return params && params->params && params->masks && params->count() > kLayer;
}

// The members the panel shows, one by one (the stack's equality skips
// switches of a group that is off).
bool sameShownLayer(const VXMParams& a, const VXMParams& b, const VXMMask& ma, const VXMMask& mb,
                    const QVector<Row>& rows)
{
    // The blend is left out here because readParams() compares it separately with a tolerance; a
    // changed blend alone therefore does not rewrite the rows.
    if (a.bGroupFinishing != b.bGroupFinishing || ma.type != mb.type)
        return false;
    for (const Row& row : rows)
        if (a.*row.on != b.*row.on || a.*row.value != b.*row.value)
            return false;
    return true;
}

// Relative comparison: the difference may be at most a hundred-thousandth of the smaller
// magnitude. For 0.5 and 0.500004 the left side is about 0.4, below 0.5, so they match; 0 matches
// nothing but 0. A value that is not finite never matches, which makes readParams() set the blend
// controls again.
bool sameTransparency(float a, float b)
{
    if (!std::isfinite(a) || !std::isfinite(b))
        return false;
    return std::fabs(a - b) * 100000.0f <= std::min(std::fabs(a), std::fabs(b));
}

// Blend of a mask transparency; one that is not finite shows the default.
int blendOf(float transparency)
{
    if (!std::isfinite(transparency))
        return kDefaultBlend;
    // Transparency runs against the blend: 0.25 gives 75. Clamping comes before rounding, so 1.2
    // gives 0 instead of -20 and huge values cannot overflow the int.
    const double blend = (1.0 - double(transparency)) * 100.0;
    return qRound(std::min(100.0, std::max(0.0, blend)));
}

} // namespace

FinishingToolsWidget::FinishingToolsWidget(QWidget* parent)
    : GenericToolWidget(parent)
    , ui(new Ui_FinishingToolsWidget)
{
    ui->setupUi(this);
    setFixedWidth(kPanelWidth);

    // One filter, owned by the panel, for every control below it.
    auto* wheelFilter = new WheelEventFilter(this);
    // Has to follow setupUi(), since findChildren() finds just the objects that exist at this
    // moment; controls added later would not get the filter.
    for (QObject* object : findChildren<QObject*>())
        object->installEventFilter(wheelFilter);

    setGroupEnabler(ui->finishingToolsRadioButton);
    addEnablerGroup({ ui->resetParamsButton });
    addEnablerGroup({ ui->toolPresetWidget });
    // Box, slider and spin box of a row form one enabler group, separate from those of the other
    // rows.
    for (const Row& row : rows(ui))
        addEnablerGroup({ row.box, row.slider, row.spin });
    addEnablerGroup({ ui->strengthLabel, ui->strengthSlider, ui->strengthSpinBox });

    // The qualified name is required: this class's own setupShowButton() without arguments hides
    // the base class's version.
    GenericToolWidget::setupShowButton(settingFinishingTools, new QAction(this), ui->showButton, true);
    connect(ui->showButton, &QAbstractButton::toggled, this, [this](bool checked) {
        ui->showButton->setArrowType(checked ? Qt::DownArrow : Qt::RightArrow);
        storedsetting::store(settingFinishingTools, checked);
        m_toolShown = checked;
    });
    // Open on the very first run.
    setShown(QSettings().value(settingFinishingTools, true).toBool());

    setupChangedConnections();
    setupSliderDefaults();
    ui->helpButton->hide();

    // Both callbacks capture this panel, so they may be called only while it is alive.
    auto* manager = new ToolPresetManager(
        [this](const QVXMParams* params, QXmlStreamWriter& writer) { serialize(params, writer); },
        [this](QVXMParams* params, QXmlStreamReader& reader) { deserialize(params, reader); },
        QStringLiteral("FinishingTools"), QStringLiteral("finishingtools"), *this, this);
    ui->toolPresetWidget->setManager(manager);
    connect(this, &FinishingToolsWidget::deactivateCurrentPreset, ui->toolPresetWidget,
            &ToolPresetWidget::deactivateCurrentPreset);
}

FinishingToolsWidget::~FinishingToolsWidget()
{
    // Frees just the structure of pointers; the widgets it points to are children of the panel and
    // are deleted by Qt.
    delete ui;
}

void FinishingToolsWidget::setShown(bool shown)
{
    // setChecked() emits toggled() only when the state really changes. Arrow and m_toolShown are
    // therefore set here as well, so that they are right even when the button already had the
    // wanted state.
    ui->showButton->setChecked(shown);
    ui->showButton->setArrowType(shown ? Qt::DownArrow : Qt::RightArrow);
    m_toolShown = shown;
}

void FinishingToolsWidget::setupShowButton()
{
    GenericToolWidget::setupShowButton(settingFinishingTools, new QAction(this), ui->showButton, true);
}

void FinishingToolsWidget::setupChangedConnections()
{
    connect(ui->finishingToolsRadioButton, &QAbstractButton::toggled, this,
            [this](bool checked) { emit changed(checked); });
    // Shared by sliders and spin boxes: passes on whether the control is still moving and drops
    // the active preset, whose values no longer match the panel.
    const auto edited = [this](int, bool moving) {
        emit changed(moving);
        emit deactivateCurrentPreset();
    };
    for (const Row& row : rows(ui)) {
        connect(row.box, &QAbstractButton::toggled, this, [this] {
            emit changed(false);
            emit deactivateCurrentPreset();
        });
        connect(row.slider, qOverload<int, bool>(&SliderWrapper::valueChanged), this, edited,
                Qt::QueuedConnection);
        connect(row.spin, qOverload<int, bool>(&SpinBoxWrapper::valueChanged), this, edited,
                Qt::QueuedConnection);
    }
    connect(ui->strengthSlider, qOverload<int, bool>(&SliderWrapper::valueChanged), this, edited,
            Qt::QueuedConnection);
    connect(ui->strengthSpinBox, qOverload<int, bool>(&SpinBoxWrapper::valueChanged), this, edited,
            Qt::QueuedConnection);
}

void FinishingToolsWidget::setupSliderDefaults()
{
    for (const Row& row : rows(ui))
        row.slider->setDefault(0);
    // Full blend is the neutral position here, whereas the adjustments rest at 0.
    ui->strengthSlider->setDefault(kDefaultBlend);
}

void FinishingToolsWidget::fillParams(QVXMParams* params)
{
    if (!hasLayer(params))
        return;
    VXMParams& p = params->params[kLayer];
    // Must come before the assignments below, which would otherwise be overwritten by the initial
    // values. Members of the layer that the panel does not show keep what this call gives them.
    DefaultParams::initializeEmptyParams(&p);
    p.bGroupFinishing = ui->finishingToolsRadioButton->isChecked();
    for (const Row& row : rows(ui)) {
        p.*row.on = row.box->isChecked();
        // The slider is the source of the value; the spin box is not read.
        p.*row.value = row.slider->value();
    }
    VXMMask& mask = params->masks[kLayer];
    // Type and transparency are the two mask members written here; the others stay as the caller
    // had them. A blend of 75 becomes transparency 0.25.
    mask.type = p.bGroupFinishing ? 1 : 0;
    mask.transparency = float(1.0 - double(ui->strengthSlider->value()) / 100.0);
}

void FinishingToolsWidget::readParams(const QVXMParams* params)
{
    if (!hasLayer(params))
        return;
    // Box and switch toggles reach changed() directly, so the panel's own signals are held back
    // while the controls are set. The earlier state is kept and restored at the end, so a caller's
    // own block survives.
    const bool wasBlocked = blockSignals(true);
    // Starts as a copy of the incoming stack, then gets layer 3 replaced by the controls' state.
    // Both sides of the comparison then have the same form.
    QVXMParams shown(4);
    shown.CopyParams(params);
    fillParams(&shown);

    const VXMParams& p = params->params[kLayer];
    const VXMMask& mask = params->masks[kLayer];
    const QVector<Row> all = rows(ui);
    if (!sameShownLayer(shown.params[kLayer], p, shown.masks[kLayer], mask, all)) {
        ui->finishingToolsRadioButton->setChecked(p.bGroupFinishing);
        for (const Row& row : all) {
            row.box->setChecked(p.*row.on);
            row.slider->setValue(p.*row.value);
            row.spin->setValue(p.*row.value);
        }
    }
    if (!sameTransparency(shown.masks[kLayer].transparency, mask.transparency)) {
        const int blend = blendOf(mask.transparency);
        ui->strengthSlider->setValue(blend);
        ui->strengthSpinBox->setValue(blend);
    }
    blockSignals(wasBlocked);
}

void FinishingToolsWidget::serialize(const QVXMParams* params, QXmlStreamWriter& writer) const
{
    if (!hasLayer(params))
        return;
    writer.writeStartElement(QStringLiteral("FinishingToolsPreset"));
    Preset::writeFinishingTools(params, writer, kLayer);
    writer.writeEndElement();
}

void FinishingToolsWidget::deserialize(QVXMParams* params, QXmlStreamReader& reader) const
{
    if (!hasLayer(params))
        return;
    // Stops at the end tag of the current element or on a read error, so the preset reader has to
    // consume each child element completely.
    while (reader.readNextStartElement())
        Preset::readFinishingTools(params, reader, kLayer);
}

void FinishingToolsWidget::pressOnKeyboard()
{
    // setShown() has already flipped m_toolShown when the next line stores it.
    setShown(!m_toolShown);
    QSettings().setValue(settingFinishingTools, m_toolShown);
}

void FinishingToolsWidget::on_finishingToolsRadioButton_toggled(bool checked)
{
    Q_UNUSED(checked);
    ui->helpButton->setIcon(QIcon(QLatin1String(kInfoIcon)));
}

void FinishingToolsWidget::on_helpButton_clicked()
{
    QDesktopServices::openUrl(Environment::panelHelpUrl(QStringLiteral("graduated")));
}

// Shows layer 3 of a fresh stack through readParams(), which also overwrites the group switch; the
// switch is therefore saved first and put back. Since readParams() is silent, the change is
// announced explicitly at the end.
void FinishingToolsWidget::on_resetParamsButton_clicked()
{
    const bool on = ui->finishingToolsRadioButton->isChecked();
    {
        QVXMParams defaults(4);
        readParams(&defaults);
    }
    ui->finishingToolsRadioButton->setChecked(on);
    emit changed(false);
    emit deactivateCurrentPreset();
}
