/*
 * Keeps a private four-layer stack in step with the controls and hands it to the caller on
 * request. An edited control leads to onEdited, which writes the shown layer's corrections and
 * both masks into m_storage and only then emits changed, so a receiver that calls fillParams gets
 * the new values. In the other direction readParams copies a stack into m_storage, and updateUI
 * loads the controls from there. While controls are being loaded the panel's own signals are
 * blocked, and onEdited takes that as its sign to do nothing. m_currentLayer, 1 or 2, decides
 * which layer the correction controls stand for, so switching sides changes it first and then
 * reloads.
 */
#include "GraduatedFilterWidget.h"

#include <algorithm>

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDesktopServices>
#include <QLabel>
#include <QSettings>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include "LookDirectoryLoader.h"
#include "DefaultParams.h"
#include "Environment.h"
#include "GraduatedFilter.h"
#include "ImagePointSelectionWidget.h"
#include "LookPictureRows.h"
#include "ParamHelpers.h"
#include "Preset.h"
#include "SliderWrapper.h"
#include "SpinBoxWrapper.h"
#include "ToolPresetManager.h"
#include "ToolPresetWidget.h"
#include "VisualComboBox.h"
#include "WheelEventFilter.h"
#include "ui_GraduatedFilterWidget.h"
#include "StoredSetting.h"

const QString GraduatedFilterWidget::SETTING_GRADUATED_FILTER = QStringLiteral("ShowGraduatedFilterTool");
const QString GraduatedFilterWidget::SETTING_GRADUATED_FILTER_FINISHING_TOOLS =
    QStringLiteral("ShowGraduatedFilterFinishingToolsTool");

// Outside any namespace, as Q_INIT_RESOURCE requires.
static void initGraduatedFilterResources()
{
    // Q_INIT_RESOURCE registers resources that a linker may otherwise drop from a static library.
    // The constructor calls this before setupUi, so that the form can already find its pictures.
    Q_INIT_RESOURCE(graduatedfilter);
}

namespace {

const int kPanelWidth = 305;
// Item data role under which a look's GUID is kept as text; currentGuid and selectGuid both rely
// on it.
const int kGuidRole = Qt::UserRole + 1;
const char kInfoIcon[] = ":/Style/Images/info.svg";

// Ties the four widgets of one finishing correction to its switch and its amount in VXMParams. The
// member pointers let one loop serve any layer's record, as in params->*row.value. The widgets
// belong to the form, so a Row may be copied and thrown away freely.
struct Row {
    QCheckBox* box;
    QLabel* label;
    SliderWrapper* slider;
    SpinBoxWrapper* spin;
    bool VXMParams::*on;
    int32_t VXMParams::*value;
};

// In the order of the form's rows.
QVector<Row> rows(const Ui_GraduatedFilterWidget* ui)
{
    // Enabler groups, change connections, slider defaults and the copying to and from records all
    // loop over this table, so a correction added here is picked up by each of them. The switch
    // and the amount in a row must belong to the same correction.
    return {
        { ui->colorTempCheckbox, ui->label_3, ui->colorTempSlider, ui->colorTempSpinBox, &VXMParams::bFinishTemp,
          &VXMParams::iFinishTemp },
        { ui->tintCheckbox, ui->label_4, ui->tintSlider, ui->tintSpinBox, &VXMParams::bFinishTint,
          &VXMParams::iFinishTint },
        { ui->exposureCheckbox, ui->label_6, ui->exposureSlider, ui->exposureSpinBox, &VXMParams::bFinishExposure,
          &VXMParams::iFinishExposure },
        { ui->contrastCheckbox, ui->label_8, ui->contrastSlider, ui->contrastSpinBox, &VXMParams::bFinishContrast,
          &VXMParams::iFinishContrast },
        { ui->highlightsCheckbox, ui->label_9, ui->highlightsSlider, ui->highlightsSpinBox,
          &VXMParams::bFinishHighlights, &VXMParams::iFinishHighlights },
        { ui->shadowsCheckbox, ui->label_10, ui->shadowsSlider, ui->shadowsSpinBox, &VXMParams::bFinishShadows,
          &VXMParams::iFinishShadows },
        { ui->whitesCheckbox, ui->label_11, ui->whitesSlider, ui->whitesSpinBox, &VXMParams::bFinishWhites,
          &VXMParams::iFinishWhites },
        { ui->blacksCheckbox, ui->label_12, ui->blacksSlider, ui->blacksSpinBox, &VXMParams::bFinishBlacks,
          &VXMParams::iFinishBlacks },
        { ui->colorVibranceCheckbox, ui->label_13, ui->colorVibranceSlider, ui->colorVibranceSpinBox,
          &VXMParams::bFinishVibrancy, &VXMParams::iFinishVibrancy },
        { ui->saturationCheckbox, ui->label_14, ui->saturationSlider, ui->saturationSpinBox,
          &VXMParams::bFinishSaturation, &VXMParams::iFinishSaturation },
    };
}

// Guards the indexing of layers 1 and 2: a count of 3 is the smallest that passes, since index 2
// needs three entries.
bool hasFilterLayers(const QVXMParams* params)
{
    return params && params->params && params->masks && params->count() > 2;
}

// Sets slider and spin box explicitly, so loading a value does not depend on one of them passing
// it to the other.
template <typename Slider, typename Spin>
void showPair(Slider* slider, Spin* spin, int value)
{
    slider->setValue(value);
    spin->setValue(value);
}

// Gives the zero GUID when the combo has no current row or that row carries no GUID; selectGuid
// reads the same zero as "leave the selection alone".
VXM_GUID currentGuid(const QComboBox* combo)
{
    const QVariant data = combo->currentData(kGuidRole);
    if (data.isNull())
        return zeroGuid();
    return guidFromString(data.toString().toStdString());
}

// Selects the row carrying guid; a zero or unknown GUID keeps the selection.
void selectGuid(QComboBox* combo, const VXM_GUID& guid)
{
    if (guid == zeroGuid())
        return;
    // A built-in look named by the digest of its path is the same look.
    const QString text = LookDirectoryLoader::canonicalGuid(QString::fromStdString(stringFromGuid(guid)));
    const int row = combo->findData(text, kGuidRole, Qt::MatchExactly | Qt::MatchRecursive);
    if (row >= 0)
        combo->setCurrentIndex(row);
}

// Takes as many layers and masks as both stacks have, the crop and the
// graduated-filter flag (CopyParams needs the source to have them all).
void copyStack(QVXMParams* to, const QVXMParams* from)
{
    // With 3 layers in the source and 4 in the target the loop below copies layers 0 to 2 and
    // leaves layer 3 of the target as it was. With equal counts CopyParams does the whole job.
    if (from->count() >= to->count()) {
        to->CopyParams(from);
        return;
    }
    for (int i = 0; i < from->count(); ++i) {
        to->params[i] = from->params[i];
        to->masks[i] = from->masks[i];
    }
    // Copies the crop's contents rather than the pointer, so each stack keeps its own crop object.
    if (from->crop && to->crop)
        *to->crop = *from->crop;
    to->setGradFiltersEnabled(from->gradFiltersEnabled());
}

} // namespace

// Builds the form first, then the wiring that needs its widgets. m_storage gets four layers, of
// which the panel edits 1 and 2.
GraduatedFilterWidget::GraduatedFilterWidget(QWidget* parent)
    : GenericToolWidget(parent)
    , ui(new Ui_GraduatedFilterWidget)
    , m_storage(new QVXMParams(4))
{
    initGraduatedFilterResources();
    // The generated setupUi also connects the on_..._clicked and on_..._toggled slots by name.
    // They are therefore connected earlier than the handlers added below, and run before them when
    // both listen to the same signal.
    ui->setupUi(this);
    setFixedWidth(kPanelWidth);
    // Taken from the form's initial button state, and needed before any edit or load, because both
    // index m_storage with it.
    m_currentLayer = ui->insideButton->isChecked() ? 1 : 2;

    // One filter, owned by the panel, for every control below it.
    auto* wheelFilter = new WheelEventFilter(this);
    // findChildren returns what exists at this moment, so this has to follow setupUi; objects
    // created further down do not get the filter.
    for (QObject* object : findChildren<QObject*>())
        object->installEventFilter(wheelFilter);

    setGroupEnabler(ui->graduatedFilterRadioButton);
    for (QWidget* w : std::initializer_list<QWidget*>{ ui->resetParamsButton, ui->radialGradientButton,
                                                       ui->linearGradientButton, ui->centerButton, ui->insideButton,
                                                       ui->outsideButton, ui->toolPresetWidget })
        addEnablerGroup({ w });
    addEnablerGroup({ ui->strengthSlider, ui->strengthSpinBox });
    addEnablerGroup({ ui->shapeSlider, ui->shapeSpinBox });
    addEnablerGroup({ ui->sizeSlider, ui->sizeSpinBox });
    addEnablerGroup({ ui->featherSlider, ui->featherSpinBox });
    addEnablerGroup({ ui->rotationSlider, ui->rotationSpinBox });
    for (const Row& row : rows(ui))
        addEnablerGroup({ row.box, row.label, row.slider, row.spin });
    addEnablerGroup({ ui->skyEnhancementCheckbox, ui->label, ui->skyEnhancementStrengthSlider,
                      ui->skyEnhancementStrengthSpinBox, ui->skyEnhancementComboBox });
    addEnablerGroup({ ui->foliageEnhancementCheckBox, ui->label_2, ui->foliageEnhancement1StrengthSlider,
                      ui->foliageEnhancement1StrengthSpinBox, ui->foliageEnhancement1ComboBox,
                      ui->foliageEnhancement2StrengthSlider, ui->foliageEnhancement2StrengthSpinBox,
                      ui->foliageEnhancement2ComboBox });

    setupShowButtons();
    // Connected before the stored state is restored below, so that restoring it also turns the
    // arrow. toggled is emitted only when the checked state really changes.
    connect(ui->showButton, &QAbstractButton::toggled, this, [this](bool checked) {
        ui->showButton->setArrowType(checked ? Qt::DownArrow : Qt::RightArrow);
        storedsetting::store(QString(SETTING_GRADUATED_FILTER), checked);
    });
    // Open on the very first run.
    ui->showButton->setChecked(QSettings().value(SETTING_GRADUATED_FILTER, true).toBool());

    setupChangedConnections();
    setupSliderDefaults();
    ui->helpButton->hide();
    // No looks until the main window gives them.
    ui->skyEnhancementCheckbox->setCheckable(false);
    // Qt ignores setChecked on a button that is not checkable, so a stack read before the looks
    // arrive cannot tick these boxes.
    ui->foliageEnhancementCheckBox->setCheckable(false);

    // Both callbacks go through the panel and look at m_currentLayer when they run, not now. A
    // preset is thus saved from, or loaded into, whichever layer is shown at that time.
    auto* manager = new ToolPresetManager(
        [this](const QVXMParams* params, QXmlStreamWriter& writer) { serialize(params, writer); },
        [this](QVXMParams* params, QXmlStreamReader& reader) { deserialize(params, reader); },
        QStringLiteral("GraduatedFilter"), QStringLiteral("graduatedfilter"), *this, this);
    ui->toolPresetWidget->setManager(manager);
    connect(this, &GraduatedFilterWidget::deactivateCurrentPreset, ui->toolPresetWidget,
            &ToolPresetWidget::deactivateCurrentPreset);
}

GraduatedFilterWidget::~GraduatedFilterWidget()
{
    // Frees only the structure of widget pointers; the widgets are children of the panel and are
    // destroyed by the QWidget base class afterwards.
    delete ui;
    delete m_storage;
}

void GraduatedFilterWidget::setupShowButtons()
{
    setupShowButton(SETTING_GRADUATED_FILTER, new QAction(this), ui->showButton, true);
    setupShowButton(SETTING_GRADUATED_FILTER_FINISHING_TOOLS, new QAction(this), ui->finishingToolsShowButton, false);
}

// Routes the controls that carry a value into onEdited, each with itself as the sender, because
// onEdited treats the main switch and the geometry sliders differently. The inside and outside
// buttons are left out, as they only change which layer is shown.
void GraduatedFilterWidget::setupChangedConnections()
{
    const auto direct = [this](QObject* sender) { return [this, sender] { onEdited(sender, false); }; };
    QList<QAbstractButton*> toggles = { ui->graduatedFilterRadioButton, ui->skyEnhancementCheckbox,
                                        ui->foliageEnhancementCheckBox };
    QList<SliderWrapper*> sliders = { ui->strengthSlider, ui->shapeSlider, ui->sizeSlider, ui->featherSlider,
                                      ui->rotationSlider, ui->skyEnhancementStrengthSlider,
                                      ui->foliageEnhancement1StrengthSlider, ui->foliageEnhancement2StrengthSlider };
    QList<SpinBoxWrapper*> spins = { ui->strengthSpinBox, ui->shapeSpinBox, ui->sizeSpinBox, ui->featherSpinBox,
                                     ui->rotationSpinBox, ui->skyEnhancementStrengthSpinBox,
                                     ui->foliageEnhancement1StrengthSpinBox,
                                     ui->foliageEnhancement2StrengthSpinBox };
    for (const Row& row : rows(ui)) {
        toggles << row.box;
        sliders << row.slider;
        spins << row.spin;
    }
    // Delivered directly, so a box that updateUI ticks reaches onEdited while signals are still
    // blocked and is ignored there.
    for (QAbstractButton* button : toggles)
        connect(button, &QAbstractButton::toggled, this, direct(button));
    for (QComboBox* combo : { static_cast<QComboBox*>(ui->skyEnhancementComboBox),
                              static_cast<QComboBox*>(ui->foliageEnhancement1ComboBox),
                              static_cast<QComboBox*>(ui->foliageEnhancement2ComboBox) })
        connect(combo, qOverload<int>(&QComboBox::currentIndexChanged), this, direct(combo));
    // clicked, unlike toggled, is not emitted by setChecked, so readParamsMask can select a
    // gradient kind without causing an edit.
    for (QAbstractButton* button : std::initializer_list<QAbstractButton*>{
             ui->radialGradientButton, ui->linearGradientButton, ui->invertButton })
        connect(button, &QAbstractButton::clicked, this, direct(button));
    // Queued delivery runs onEdited from the event loop after the emitting call has returned. That
    // matters because the values are read from the sliders alone: a number typed in a spin box
    // counts only once its slider has taken it.
    for (SliderWrapper* slider : sliders)
        connect(
            slider, qOverload<int, bool>(&SliderWrapper::valueChanged), this,
            [this, slider](int, bool moving) { onEdited(slider, moving); }, Qt::QueuedConnection);
    for (SpinBoxWrapper* spin : spins)
        connect(
            spin, qOverload<int, bool>(&SpinBoxWrapper::valueChanged), this,
            [this, spin](int, bool moving) { onEdited(spin, moving); }, Qt::QueuedConnection);
    connect(ui->centerButton, &ImagePointSelectionWidget::selectedPointChanged, this,
            [this](QPointF, bool moving) { onEdited(ui->centerButton, moving); });
    // Reports the end of a drag for the same four sliders that isMaskSlider accepts; the strength
    // slider is not one of them.
    for (SliderWrapper* slider : { ui->shapeSlider, ui->sizeSlider, ui->featherSlider, ui->rotationSlider })
        connect(slider, &SliderWrapper::slidingStopped, this, &GraduatedFilterWidget::maskChangeFinished);
}

void GraduatedFilterWidget::setupSliderDefaults()
{
    for (const Row& row : rows(ui))
        row.slider->setDefault(0);
    ui->shapeSlider->setDefault(0);
    ui->rotationSlider->setDefault(0);
    // Maps 0.5 from 0..1 onto 0..100, which gives 50, the same feather that Controls starts with.
    ui->featherSlider->setDefault(GraduatedFilter::scaleLinearly(0.0f, 0.0f, 1.0f, 100.0f, 0.5f));
    ui->sizeSlider->setDefault(100);
    // The source range runs backwards, from 1 down to 0, so the value 0 sits at its far end and
    // maps to 100: a stored 0 stands for full strength.
    ui->strengthSlider->setDefault(GraduatedFilter::scaleLinearly(1.0f, 0.0f, 0.0f, 100.0f, 0.0f));
    const VXMParams& d = VXM::DEFAULT_PARAMS;
    ui->skyEnhancementStrengthSlider->setDefault(d.iBuiltinInLutSky);
    ui->foliageEnhancement1StrengthSlider->setDefault(d.iBuiltinInLutFoliageGreen);
    ui->foliageEnhancement2StrengthSlider->setDefault(d.iBuiltinInLutFoliageBrown);
}

// Accepts sliders only. A change made through a spin box, or through the strength slider, still
// emits changed but not maskChanging.
bool GraduatedFilterWidget::isMaskSlider(QObject* object) const
{
    return object == ui->shapeSlider || object == ui->sizeSlider || object == ui->featherSlider
        || object == ui->rotationSlider;
}

// Brings m_storage up to date with the controls and then tells the listeners. The corrections go
// only to the shown layer, since the controls hold nothing about the other one, while both masks
// are rewritten because they share one geometry.
void GraduatedFilterWidget::onEdited(QObject* sender, bool moving)
{
    // Stops controls that are being loaded from writing back. Without it the first box changed by
    // updateUI would store a mixture of new and old control values over the stack just read.
    if (signalsBlocked())
        return;
    fillParamsFinishingToolsFromUI(&m_storage->params[m_currentLayer]);
    fillParamsLUTFromUI(&m_storage->params[m_currentLayer]);
    fillParamsMaskFromUI(&m_storage->masks[1], 1);
    fillParamsMaskFromUI(&m_storage->masks[2], 2);
    m_storage->setGradFiltersEnabled(ui->graduatedFilterRadioButton->isChecked());
    if (moving && isMaskSlider(sender))
        emit maskChanging();
    emit changed(moving);
    // Switching the filter on or off leaves the values a preset stands for as they are, so the
    // preset stays active in that case alone.
    if (sender != ui->graduatedFilterRadioButton)
        emit deactivateCurrentPreset();
}

// Copies from m_storage rather than from the controls, because these show just one of the two
// layers. Layers other than 1 and 2 of the target are not touched.
void GraduatedFilterWidget::fillParams(QVXMParams* params)
{
    if (!hasFilterLayers(params))
        return;
    for (int layer = 1; layer <= 2; ++layer) {
        VXMParams* p = &params->params[layer];
        // Has to come before the copies below, which fill in the panel's own fields on top of the
        // initialised record.
        DefaultParams::initializeEmptyParams(p);
        fillParamsMaskFromStorage(&params->masks[layer], layer);
        fillParamsFinishingToolsFromStorage(p, layer);
        fillParamsLUTFromStorage(p, layer);
    }
    params->setGradFiltersEnabled(m_storage->gradFiltersEnabled());
}

void GraduatedFilterWidget::readParams(const QVXMParams* params)
{
    // blockSignals returns the earlier state, and that is what gets restored at the end. The calls
    // can therefore nest, as they do through updateUI and readParamsLUT, without an inner one
    // unblocking too soon.
    const bool wasBlocked = blockSignals(true);
    if (hasFilterLayers(params)) {
        // The storage is filled first because updateUI reads nothing else. A stack that fails the
        // check changes neither storage nor controls.
        copyStack(m_storage, params);
        updateUI();
    }
    blockSignals(wasBlocked);
}

void GraduatedFilterWidget::updateUI()
{
    const bool wasBlocked = blockSignals(true);
    ui->graduatedFilterRadioButton->setChecked(m_storage->gradFiltersEnabled());
    // Mask 1 is enough to set the geometry controls, as mask 2 describes the other side of the
    // same shape.
    readParamsMask(&m_storage->masks[1]);
    readParamsFinishingTools(&m_storage->params[m_currentLayer]);
    readParamsLUT(&m_storage->params[m_currentLayer]);
    blockSignals(wasBlocked);
}

// Takes the numbers from the sliders and the centre from the picker. The layer argument alone
// makes the difference between the two masks, so calls for 1 and 2 give matching sides.
void GraduatedFilterWidget::fillParamsMaskFromUI(VXMMask* mask, int layer) const
{
    const QPointF centre = ui->centerButton->selectedPoint();
    GraduatedFilter::fillParamsMaskFromUI(mask, layer, ui->radialGradientButton->isChecked(),
                                          ui->shapeSlider->value(), ui->sizeSlider->value(),
                                          ui->featherSlider->value(), ui->rotationSlider->value(), float(centre.x()),
                                          float(centre.y()), ui->strengthSlider->value());
}

void GraduatedFilterWidget::readParamsMask(const VXMMask* mask)
{
    if (!mask)
        return;
    const GraduatedFilter::Controls c = GraduatedFilter::controlsFromMask(*mask);
    // setChecked does not emit clicked, so the slot is called by hand; otherwise the side captions
    // and the shape row would still belong to the previous kind.
    if (c.radial) {
        ui->radialGradientButton->setChecked(true);
        on_radialGradientButton_clicked();
    } else {
        ui->linearGradientButton->setChecked(true);
        on_linearGradientButton_clicked();
    }
    showPair(ui->featherSlider, ui->featherSpinBox, c.feather);
    showPair(ui->rotationSlider, ui->rotationSpinBox, c.rotation);
    showPair(ui->strengthSlider, ui->strengthSpinBox, c.strength);
    ui->centerButton->setSelectedPoint(QPointF(c.centerX, c.centerY));
    showPair(ui->sizeSlider, ui->sizeSpinBox, c.size);
    showPair(ui->shapeSlider, ui->shapeSpinBox, c.shape);
}

// The switch and the amount are stored separately: with a box unticked at 30 the record holds
// false and 30, and ticking it again brings back the same 30.
void GraduatedFilterWidget::fillParamsFinishingToolsFromUI(VXMParams* params) const
{
    params->bGroupFinishing = ui->graduatedFilterRadioButton->isChecked();
    for (const Row& row : rows(ui)) {
        params->*row.on = row.box->isChecked();
        params->*row.value = row.slider->value();
    }
}

void GraduatedFilterWidget::readParamsFinishingTools(const VXMParams* params)
{
    for (const Row& row : rows(ui)) {
        row.box->setChecked(params->*row.on);
        showPair(row.slider, row.spin, params->*row.value);
    }
}

// A look's GUID is written only while its box is ticked, so unticking keeps the last chosen look
// in the record. The strengths are stored either way.
void GraduatedFilterWidget::fillParamsLUTFromUI(VXMParams* params) const
{
    params->bBuiltinInLutSky = false;
    if (ui->skyEnhancementCheckbox->isChecked()) {
        params->bBuiltinInLutSky = true;
        params->guidBuiltinInlutSky = currentGuid(ui->skyEnhancementComboBox);
    }
    params->iBuiltinInLutSky = ui->skyEnhancementStrengthSlider->value();
    params->bBuiltinInLutFoliage = false;
    if (ui->foliageEnhancementCheckBox->isChecked()) {
        params->bBuiltinInLutFoliage = true;
        params->guidBuiltinInlutFoliageGreen = currentGuid(ui->foliageEnhancement1ComboBox);
        params->guidBuiltinInlutFoliageBrown = currentGuid(ui->foliageEnhancement2ComboBox);
    }
    params->iBuiltinInLutFoliageGreen = ui->foliageEnhancement1StrengthSlider->value();
    params->iBuiltinInLutFoliageBrown = ui->foliageEnhancement2StrengthSlider->value();
    // Derived, never edited by itself: sky on and foliage off gives true, both off gives false.
    params->bGroupColor = params->bBuiltinInLutSky || params->bBuiltinInLutFoliage;
}

void GraduatedFilterWidget::readParamsLUT(const VXMParams* params)
{
    const bool wasBlocked = blockSignals(true);
    ui->skyEnhancementCheckbox->setChecked(params->bBuiltinInLutSky);
    showPair(ui->skyEnhancementStrengthSlider, ui->skyEnhancementStrengthSpinBox, params->iBuiltinInLutSky);
    // A zero or unknown GUID leaves the combo on its previous row. If layer 1 shows look A and
    // layer 2 holds a zero GUID, switching to layer 2 still displays A, and ticking the box there
    // stores A.
    selectGuid(ui->skyEnhancementComboBox, params->guidBuiltinInlutSky);
    ui->foliageEnhancementCheckBox->setChecked(params->bBuiltinInLutFoliage);
    showPair(ui->foliageEnhancement1StrengthSlider, ui->foliageEnhancement1StrengthSpinBox,
             params->iBuiltinInLutFoliageGreen);
    selectGuid(ui->foliageEnhancement1ComboBox, params->guidBuiltinInlutFoliageGreen);
    showPair(ui->foliageEnhancement2StrengthSlider, ui->foliageEnhancement2StrengthSpinBox,
             params->iBuiltinInLutFoliageBrown);
    selectGuid(ui->foliageEnhancement2ComboBox, params->guidBuiltinInlutFoliageBrown);
    blockSignals(wasBlocked);
}

// Copies the whole record, so a mask that was read and not rewritten by onEdited goes out exactly
// as it came in, without being rounded to the whole numbers of the sliders.
void GraduatedFilterWidget::fillParamsMaskFromStorage(VXMMask* mask, int layer) const
{
    *mask = m_storage->masks[layer];
}

void GraduatedFilterWidget::fillParamsFinishingToolsFromStorage(VXMParams* params, int layer) const
{
    const VXMParams& from = m_storage->params[layer];
    // Comes from the main switch and not from the stored layer, because onEdited refreshes this
    // flag for the shown layer only. This way layers 1 and 2 both follow the switch.
    params->bGroupFinishing = ui->graduatedFilterRadioButton->isChecked();
    for (const Row& row : rows(ui)) {
        params->*row.on = from.*row.on;
        params->*row.value = from.*row.value;
    }
}

void GraduatedFilterWidget::fillParamsLUTFromStorage(VXMParams* params, int layer) const
{
    const VXMParams& from = m_storage->params[layer];
    params->bBuiltinInLutSky = from.bBuiltinInLutSky;
    params->guidBuiltinInlutSky = from.guidBuiltinInlutSky;
    params->iBuiltinInLutSky = from.iBuiltinInLutSky;
    params->bBuiltinInLutFoliage = from.bBuiltinInLutFoliage;
    params->guidBuiltinInlutFoliageGreen = from.guidBuiltinInlutFoliageGreen;
    params->iBuiltinInLutFoliageGreen = from.iBuiltinInLutFoliageGreen;
    params->guidBuiltinInlutFoliageBrown = from.guidBuiltinInlutFoliageBrown;
    params->iBuiltinInLutFoliageBrown = from.iBuiltinInLutFoliageBrown;
    // Worked out again from the two copied switches instead of being copied, so it agrees with
    // them whatever the stored group flag says.
    params->bGroupColor = params->bBuiltinInLutSky || params->bBuiltinInLutFoliage;
}

// Writes one side only: mask 1 as the geometry, and the corrections of the shown layer. Nothing is
// written, not even the element, for a stack without the filter layers.
void GraduatedFilterWidget::serialize(const QVXMParams* params, QXmlStreamWriter& writer) const
{
    if (!hasFilterLayers(params))
        return;
    writer.writeStartElement(QStringLiteral("GraduatedFilterPreset"));
    Preset::writeMask(params, writer, 1);
    Preset::writeFinishingTools(params, writer, m_currentLayer);
    Preset::writeLut(params, writer, m_currentLayer);
    writer.writeEndElement();
}

// Reads the elements in whatever order they come, then brings mask 1 into a form the panel can
// show and derives mask 2 from it. The order of these last two steps matters, since mask 2 would
// otherwise inherit unusable values.
void GraduatedFilterWidget::deserialize(QVXMParams* params, QXmlStreamReader& reader) const
{
    if (!hasFilterLayers(params))
        return;
    bool maskRead = false;
    while (reader.readNextStartElement()) {
        if (Preset::readFinishingTools(params, reader, m_currentLayer) || Preset::readLut(params, reader, m_currentLayer))
            continue;
        // readMask stands first so that it runs for each element that gets here; with maskRead in
        // front, the short circuit would skip it once a mask had been found.
        maskRead = Preset::readMask(params, reader, 1) || maskRead;
    }
    // A preset without a mask changes the corrections and leaves both masks as they were.
    if (!maskRead)
        return;
    // A file value that is not finite, or a kind of mask the panel does not
    // make, would reach the engine as it is: the mask becomes what the
    // panel shows for it.
    VXMMask& first = params->masks[1];
    const bool shownKind = first.type == 0 || first.type == 2 || first.type == 3;
    if (!shownKind || !GraduatedFilter::isFinite(first)) {
        // Goes to control values and back, which replaces what the panel cannot represent. A
        // horizontal centre that is not finite, for example, comes back as the default 0.5. Finite
        // masks of the three accepted types skip this and keep their exact numbers.
        const GraduatedFilter::Controls c = GraduatedFilter::controlsFromMask(first);
        GraduatedFilter::fillParamsMaskFromUI(&first, 1, c.radial, c.shape, c.size, c.feather, c.rotation, c.centerX,
                                              c.centerY, c.strength);
    }
    // The file holds mask 1 only; mask 2 is the other side of it.
    GraduatedFilter::maskForSecondLayer(first, &params->masks[2]);
}

void GraduatedFilterWidget::setGlobalOpsManager(GlobalOperationsManager* manager)
{
    ui->centerButton->setGlobalOpsManager(manager);
}

// The picker must follow the active image area, as the centre is chosen in the image; the index is
// not needed.
void GraduatedFilterWidget::activeImageAreaChanged(int, ImageArea* newArea)
{
    ui->centerButton->setImageArea(newArea);
}

// The box can be ticked only if the combo received at least one look, so a sky look cannot be
// switched on with nothing to choose.
void GraduatedFilterWidget::setBuiltinLooksSky(QList<LookGroup*> groups)
{
    const bool any = setBuiltinLooks(groups, ui->skyEnhancementComboBox, false);
    ui->skyEnhancementCheckbox->setCheckable(any);
    LookPictureRows::set(ui->skyEnhancementComboBox, "SKYENHANCE", LookPictureRows::kSky, 6, 0);
}

void GraduatedFilterWidget::setBuiltinLooksFoliage(QList<LookGroup*> green, QList<LookGroup*> brown)
{
    // Both results are taken before they are combined. Calling the two functions inside one ||
    // would leave the green combo unfilled whenever brown looks exist.
    const bool anyBrown = setBuiltinLooks(brown, ui->foliageEnhancement2ComboBox, true);
    const bool anyGreen = setBuiltinLooks(green, ui->foliageEnhancement1ComboBox, true);
    ui->foliageEnhancementCheckBox->setCheckable(anyBrown || anyGreen);
    LookPictureRows::set(ui->foliageEnhancement2ComboBox, "BROWNFOLIAGE", LookPictureRows::kBrown, 5, 1);
    LookPictureRows::set(ui->foliageEnhancement1ComboBox, "GREENFOLIAGE", LookPictureRows::kGreen, 5, 1);
}

void GraduatedFilterWidget::pressOnKeyboard()
{
    m_toolShown = !m_toolShown;
    ui->showButton->setChecked(m_toolShown);
    // The button's toggled handler sets the arrow and the setting too, but it does not run if the
    // button already had this state, so both are written here as well.
    ui->showButton->setArrowType(m_toolShown ? Qt::DownArrow : Qt::RightArrow);
    QSettings().setValue(SETTING_GRADUATED_FILTER, m_toolShown);
}

void GraduatedFilterWidget::on_graduatedFilterRadioButton_toggled(bool checked)
{
    Q_UNUSED(checked);
    ui->helpButton->setIcon(QIcon(QLatin1String(kInfoIcon)));
}

void GraduatedFilterWidget::on_helpButton_clicked()
{
    QDesktopServices::openUrl(Environment::panelHelpUrl(QStringLiteral("graduated")));
}

// Also called directly by readParamsMask. Shape is offered for the ellipse only; the linear slot
// hides its row, yet the slider keeps its value and is still passed on when masks are written.
void GraduatedFilterWidget::on_radialGradientButton_clicked()
{
    ui->insideButton->setText(tr("INSIDE"));
    ui->outsideButton->setText(tr("OUTSIDE"));
    for (QWidget* w : std::initializer_list<QWidget*>{ ui->labelShape, ui->shapeSlider, ui->shapeSpinBox })
        w->show();
}

void GraduatedFilterWidget::on_linearGradientButton_clicked()
{
    ui->insideButton->setText(tr("TOP"));
    ui->outsideButton->setText(tr("BOTTOM"));
    for (QWidget* w : std::initializer_list<QWidget*>{ ui->labelShape, ui->shapeSlider, ui->shapeSpinBox })
        w->hide();
}

// Nothing has to be saved before the switch, because onEdited has already put the edits of the
// other side into m_storage. No change is announced, as only the view differs.
void GraduatedFilterWidget::on_insideButton_clicked()
{
    m_currentLayer = 1;
    updateUI();
}

void GraduatedFilterWidget::on_outsideButton_clicked()
{
    m_currentLayer = 2;
    updateUI();
}

void GraduatedFilterWidget::on_invertButton_clicked()
{
    // The swap comes first, then the other side is shown. With layer 1 visible, its values move to
    // layer 2 and the click on the outside button shows layer 2, so the controls keep their
    // numbers under the opposite caption.
    m_storage->swapParams(1, 2);
    if (m_currentLayer == 1)
        ui->outsideButton->click();
    else
        ui->insideButton->click();
    emit changed(false);
    emit deactivateCurrentPreset();
}

void GraduatedFilterWidget::on_resetParamsButton_clicked()
{
    // Remembered because readParams also loads the main switch from the default stack; a reset is
    // meant to clear values and not to turn the filter on or off.
    const bool on = ui->graduatedFilterRadioButton->isChecked();
    {
        QVXMParams defaults(4);
        readParams(&defaults);
    }
    // Signals are no longer blocked here, so if this flips the switch back, onEdited runs and
    // stores the flag in m_storage again.
    ui->graduatedFilterRadioButton->setChecked(on);
    emit changed(false);
    emit deactivateCurrentPreset();
}
