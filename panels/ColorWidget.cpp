/*
 * Moves the colour settings between the panel's widgets and layer 0 of a parameter stack.
 * readParams shows a stack in the widgets and fillParams writes them back, so each offset or scale
 * applied in one is undone in the other. Edits by the user end in changed(), wired up in
 * setupChangedConnections. The look pickers start empty, and their checkboxes can be switched on
 * only after a setter has supplied looks; fillParams relies on that to leave stored looks alone.
 */
#include "ColorWidget.h"

#include <cmath>

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QSettings>
#include <QStandardItemModel>

#include "LookDirectoryLoader.h"
#include "DefaultParams.h"
#include "Environment.h"
#include "Look.h"
#include "LookGroup.h"
#include "LookPictureRows.h"
#include "ParamHelpers.h"
#include "SliderWrapper.h"
#include "SpinBoxWrapper.h"
#include "TreeComboBox.h"
#include "VisualComboBox.h"
#include "WheelEventFilter.h"
#include "ui_ColorWidget.h"

namespace {

// Settings key for the unfolded state, read in the constructor and written by the show button and
// by pressOnKeyboard.
const char kShowKey[] = "ShowColorTool";
const char kInfoIcon[] = ":/Style/Images/info.svg";
const int kPanelWidth = 305;
// Tint scale per spin-box step: 50 on the panel is stored as 0.75.
const double kTintStep = 0.015;
// Role under which the sky and foliage rows carry their GUID text; the filter tree uses
// Qt::UserRole instead.
const int kGuidRole = Qt::UserRole + 1;

// comboBoxTint index -> tintMethod.
const int kTintMethods[] = { 2, 1, 0, 3 };
// Shown for a method that is not in the table. Index 1 is method 1, which is also what fillParams
// writes when no valid row is selected.
const int kDefaultTintIndex = 1;

template <typename Slider, typename Spin>
void showPair(Slider* slider, Spin* spin, int value)
{
    slider->setValue(value);
    spin->setValue(value);
}

// Turns a stored tint scale back into the panel's number, the inverse of kTintStep: 0.75 becomes
// 75 percent, and 75 / 1.5 gives 50. Fractions are cut off, not rounded.
int shownTint(float scale)
{
    const float percent = scale * 100.0f;
    return int(double(percent) / 1.5);
}

// The GUID the current row holds under role. No current row, or a row without such data, gives the
// zero GUID.
VXM_GUID currentGuid(const QComboBox* combo, int role)
{
    const QVariant data = combo->currentData(role);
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

// Keeps a word-wrapped label at least as tall as its lines at the width
// it is given. The panel's width is fixed, but the layout above it asks
// for its height at its own, wider width, where the captions take fewer
// lines; without this the rows are squeezed and cut.
class WrappedLinesHeight : public QObject {
public:
    using QObject::QObject;
    // Works from the label's actual width after each resize. It returns false so that the label
    // still handles the event itself.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Resize)
            if (auto* label = qobject_cast<QLabel*>(watched))
                label->setMinimumHeight(label->heightForWidth(label->width()));
        return false;
    }
};

} // namespace

// The order matters: setupUi creates the widgets that everything below uses, and the saved fold
// state is restored before the show button is connected.
ColorWidget::ColorWidget(QWidget* parent)
    : GenericToolWidget(parent)
    , m_ui(new Ui_ColorWidget)
    , m_productBuild(Environment::isLumvane())
{
    Ui_ColorWidget* ui = m_ui;
    ui->setupUi(this);
    // The ids match the DCF values that fillParams stores: 0 for standard, 1 for vivid.
    ui->fidelityButtonGroup->setId(ui->standardButton, 0);
    ui->fidelityButtonGroup->setId(ui->vividButton, 1);
    setFixedWidth(kPanelWidth);
    enableDevParams(false);
    for (const char* caption : { "Minimum", "Default", "Stronger", "Maximum" })
        ui->comboBoxTint->addItem(tr(caption));

    // findChildren sees only objects that exist already, so this has to follow setupUi; widgets
    // added to the panel later would not get the filter.
    auto* wheelFilter = new WheelEventFilter(this);
    for (QObject* object : findChildren<QObject*>())
        object->installEventFilter(wheelFilter);
    auto* linesHeight = new WrappedLinesHeight(this);
    // Only word-wrapped labels are watched, since a height that depends on the width has no
    // meaning for the others.
    for (QLabel* label : ui->groupBox->findChildren<QLabel*>())
        if (label->wordWrap())
            label->installEventFilter(linesHeight);

    setGroupEnabler(ui->colorRadioButton);
    addEnablerGroup({ ui->vibrancyCheckBox, ui->label_2, ui->vibrancySlider, ui->vibrancySpinBox });
    addEnablerGroup({ ui->fidelityCheckBox, ui->fidelityFrame, ui->label_4, ui->standardButton, ui->vividButton,
                      ui->fidelitySlider, ui->fidelitySpinBox });
    addEnablerGroup({ ui->tintCorrectionCheckBox, ui->tintCorrectionLabel, ui->tintCorrectionSlider,
                      ui->tintCorrectionSpinBox, ui->comboBoxTint });
    addEnablerGroup({ ui->colorVibrancyCheckBox, ui->colorVibrancyLabel, ui->colorVibrancySlider,
                      ui->colorVibrancySpinBox });
    addEnablerGroup({ ui->skyEnhancementCheckBox, ui->label_6, ui->skyEnhancementSpinBox, ui->skyEnhancementSlider,
                      ui->comboBoxSky });
    addEnablerGroup({ ui->foliageEnhancementCheckBox, ui->FoliageLabel, ui->foliageEnhancementSpinBox,
                      ui->foliageEnhancementSlider, ui->comboBoxFoliage, ui->foliageEnhancementSpinBoxBrown,
                      ui->foliageEnhancementSliderBrown, ui->comboBoxFoliageBrown });
    if (m_productBuild)
        addEnablerGroup({ ui->lutCheckBox, ui->lutLabel, ui->lutComboBox, ui->lutStrengthSlider,
                          ui->lutStrengthSpinBox, ui->lutStrengthLabel });

    // Restored before the connection below exists, so that reading the setting does not write it
    // back.
    setShown(QSettings().value(QLatin1String(kShowKey), false).toBool());
    connect(ui->showButton, &QAbstractButton::toggled, this, [this](bool checked) {
        m_ui->showButton->setArrowType(checked ? Qt::DownArrow : Qt::RightArrow);
        QSettings().setValue(QLatin1String(kShowKey), checked);
        m_toolShown = checked;
    });

    setupChangedConnections();
    setupSliderDefaults();

    connect(ui->colorRadioButton, &QAbstractButton::toggled, this, &ColorWidget::groupRadioButtonToggled);
    connect(ui->helpButton, &QAbstractButton::clicked, this, &ColorWidget::helpButtonClicked);
    ui->helpButton->hide();
    setCorrectiveWidgetsVisible(m_productBuild);
    // Shows the developer rows that enableDevParams(false) hid above, and renames three captions
    // for this build.
    if (m_productBuild) {
        enableDevParams(true);
        ui->label_2->setText(tr("Color Contrast"));
        ui->label_6->setText(tr("Sky Toning"));
        ui->FoliageLabel->setText(tr("Foliage Toning"));
    }
    ui->resetParamsButton->hide();
    // The pickers have no looks until the main window fills them.
    for (QCheckBox* box : { ui->skyEnhancementCheckBox, ui->foliageEnhancementCheckBox, ui->lutCheckBox })
        box->setCheckable(false);
}

ColorWidget::~ColorWidget()
{
    // The Ui object only holds pointers; the widgets are children of the panel and are destroyed
    // with it.
    delete m_ui;
}

QString ColorWidget::picturePath(const QString& set, const QString& name, bool active, bool doubleSize)
{
    return LookPictureRows::path(set, name, active, doubleSize);
}

// Sets the arrow and m_toolShown itself rather than relying on the toggled handler, which is not
// yet connected on the constructor's call and does not run when the state is unchanged.
void ColorWidget::setShown(bool shown)
{
    m_ui->showButton->setChecked(shown);
    m_ui->showButton->setArrowType(shown ? Qt::DownArrow : Qt::RightArrow);
    m_toolShown = shown;
}

// Routes each control of the panel to changed(). Sliders and spin boxes pass on whether a drag is
// still going on; switches, pickers and buttons always report false, a finished change. A new
// control has to be added to one of these lists, or its edits go unreported.
void ColorWidget::setupChangedConnections()
{
    Ui_ColorWidget* ui = m_ui;
    const auto moving = [this](int, bool isMoving) { emit changed(isMoving); };
    const auto plain = [this] { emit changed(false); };
    connect(ui->colorRadioButton, &QAbstractButton::toggled, this, plain);
    QList<SliderWrapper*> sliders = { ui->vibrancySlider, ui->tintCorrectionSlider, ui->fidelitySlider,
                                      ui->colorVibrancySlider, ui->skyEnhancementSlider,
                                      ui->foliageEnhancementSlider, ui->foliageEnhancementSliderBrown };
    QList<SpinBoxWrapper*> spins = { ui->vibrancySpinBox, ui->tintCorrectionSpinBox, ui->fidelitySpinBox,
                                     ui->colorVibrancySpinBox, ui->skyEnhancementSpinBox,
                                     ui->foliageEnhancementSpinBox, ui->foliageEnhancementSpinBoxBrown };
    QList<QCheckBox*> boxes = { ui->vibrancyCheckBox, ui->fidelityCheckBox, ui->tintCorrectionCheckBox,
                                ui->colorVibrancyCheckBox, ui->skyEnhancementCheckBox,
                                ui->foliageEnhancementCheckBox };
    QList<QComboBox*> combos = { ui->comboBoxSky, ui->comboBoxFoliage, ui->comboBoxFoliageBrown, ui->comboBoxTint };
    // The filter row is hidden in other builds, so its controls are connected only here.
    if (m_productBuild) {
        sliders << ui->lutStrengthSlider;
        spins << ui->lutStrengthSpinBox;
        boxes << ui->lutCheckBox;
        combos << ui->lutComboBox;
    }
    for (SliderWrapper* slider : sliders)
        connect(slider, qOverload<int, bool>(&SliderWrapper::valueChanged), this, moving, Qt::QueuedConnection);
    for (SpinBoxWrapper* spin : spins)
        connect(spin, qOverload<int, bool>(&SpinBoxWrapper::valueChanged), this, moving, Qt::QueuedConnection);
    for (QCheckBox* box : boxes)
        connect(box, &QAbstractButton::toggled, this, plain);
    for (QComboBox* combo : combos)
        connect(combo, qOverload<int>(&QComboBox::currentIndexChanged), this, plain);
    // idClicked comes from clicks only, so setChecked in readParams does not trigger it.
    connect(ui->fidelityButtonGroup, &QButtonGroup::idClicked, this, plain);
}

// Gives each slider its default in panel units, with the same conversions as readParams: iTCC is
// shown one higher, and the tint scale is multiplied by 66.67, which is 1 / 0.015.
void ColorWidget::setupSliderDefaults()
{
    const VXMParams& d = VXM::DEFAULT_PARAMS;
    m_ui->vibrancySlider->setDefault(d.iTCC + 1);
    m_ui->tintCorrectionSlider->setDefault(double(d.fTintScale) * 66.66666666666667);
    m_ui->fidelitySlider->setDefault(d.iFidelity);
    m_ui->colorVibrancySlider->setDefault(d.iBuiltinOutLutVibrancy);
    m_ui->skyEnhancementSlider->setDefault(d.iBuiltinInLutSky);
    m_ui->foliageEnhancementSlider->setDefault(d.iBuiltinInLutFoliageGreen);
    m_ui->foliageEnhancementSliderBrown->setDefault(d.iBuiltinInLutFoliageBrown);
    m_ui->lutStrengthSlider->setDefault(d.iInLUTstrength);
}

// Writes the panel into layer 0, or does nothing when there is no such layer. Most values behind a
// switch are written only while it is on, so switching a row off keeps its last stored value. The
// sky, foliage and filter strengths are written either way.
void ColorWidget::fillParams(QVXMParams* params)
{
    VXMParams* p = layer0(params);
    if (!p)
        return;
    const Ui_ColorWidget* ui = m_ui;
    p->bGroupColor = ui->colorRadioButton->isChecked();
    p->TCCOn = ui->vibrancyCheckBox->isChecked();
    // The panel counts from one above the stored value: 3 in the spin box is stored as 2, and
    // readParams shows 3 again.
    if (p->TCCOn)
        p->iTCC = ui->vibrancySpinBox->value() - 1;
    p->DCFOn = ui->fidelityCheckBox->isChecked();
    if (p->DCFOn) {
        // With neither button checked, DCF keeps its value.
        if (ui->standardButton->isChecked())
            p->DCF = 0;
        else if (ui->vividButton->isChecked())
            p->DCF = 1;
        p->iFidelity = ui->fidelitySpinBox->value();
    }
    p->tintOn = ui->tintCorrectionCheckBox->isChecked();
    if (p->tintOn) {
        p->fTintScale = float(ui->tintCorrectionSpinBox->value() * kTintStep);
        const int index = ui->comboBoxTint->currentIndex();
        // Rows are not in method order: the first, Minimum, is method 2 and Stronger is method 0.
        // An index of -1, no selection, gives method 1.
        p->tintMethod = index >= 0 && index < 4 ? kTintMethods[index] : 1;
    }
    p->bBuiltinOutLutVibrancy = ui->colorVibrancyCheckBox->isChecked();
    if (p->bBuiltinOutLutVibrancy)
        p->iBuiltinOutLutVibrancy = ui->colorVibrancySpinBox->value();

    // A row that cannot be switched on for want of looks says nothing about
    // the image: its switch and look stay as they were.
    if (ui->skyEnhancementCheckBox->isCheckable()) {
        p->bBuiltinInLutSky = ui->skyEnhancementCheckBox->isChecked();
        if (p->bBuiltinInLutSky)
            p->guidBuiltinInlutSky = currentGuid(ui->comboBoxSky, kGuidRole);
    }
    p->iBuiltinInLutSky = ui->skyEnhancementSlider->value();
    if (ui->foliageEnhancementCheckBox->isCheckable()) {
        p->bBuiltinInLutFoliage = ui->foliageEnhancementCheckBox->isChecked();
        if (p->bBuiltinInLutFoliage) {
            p->guidBuiltinInlutFoliageGreen = currentGuid(ui->comboBoxFoliage, kGuidRole);
            p->guidBuiltinInlutFoliageBrown = currentGuid(ui->comboBoxFoliageBrown, kGuidRole);
        }
    }
    p->iBuiltinInLutFoliageGreen = ui->foliageEnhancementSlider->value();
    p->iBuiltinInLutFoliageBrown = ui->foliageEnhancementSliderBrown->value();
    if (m_productBuild) {
        if (ui->lutCheckBox->isCheckable()) {
            p->binLUT = ui->lutCheckBox->isChecked();
            if (p->binLUT) {
                // The filter also needs its preprocess group on. Switching the filter off does not
                // clear that flag here.
                p->bGroupPreprocess = true;
                p->inLUT = currentGuid(ui->lutComboBox, Qt::UserRole);
            }
        }
        p->iInLUTstrength = ui->lutStrengthSpinBox->value();
    }
}

// Shows layer 0 in the widgets, and leaves them alone when there is no such layer. The panel's own
// signals are blocked meanwhile, so that switches and pickers set here do not report a change the
// user never made.
void ColorWidget::readParams(const QVXMParams* params)
{
    const VXMParams* p = layer0(params);
    if (!p)
        return;
    const bool wasBlocked = blockSignals(true);
    Ui_ColorWidget* ui = m_ui;
    ui->colorRadioButton->setChecked(p->bGroupColor);
    ui->vibrancyCheckBox->setChecked(p->TCCOn);
    showPair(ui->vibrancySlider, ui->vibrancySpinBox, p->iTCC + 1);

    ui->fidelityCheckBox->setChecked(p->DCFOn);
    // Any other DCF value leaves the two buttons as they are.
    if (p->DCF == 1)
        ui->vividButton->setChecked(true);
    else if (p->DCF == 0)
        ui->standardButton->setChecked(true);
    showPair(ui->fidelitySlider, ui->fidelitySpinBox, p->iFidelity);

    // setChecked has no effect on a box that is not checkable.
    ui->tintCorrectionCheckBox->setCheckable(true);
    ui->tintCorrectionCheckBox->setChecked(p->tintOn);
    showPair(ui->tintCorrectionSlider, ui->tintCorrectionSpinBox, shownTint(p->fTintScale));
    int tintIndex = kDefaultTintIndex;
    // Looks up the row for the stored method: method 2 gives row 0, method 0 gives row 2.
    for (int i = 0; i < 4; ++i)
        if (kTintMethods[i] == p->tintMethod)
            tintIndex = i;
    ui->comboBoxTint->setCurrentIndex(tintIndex);

    ui->colorVibrancyCheckBox->setChecked(p->bBuiltinOutLutVibrancy);
    showPair(ui->colorVibrancySlider, ui->colorVibrancySpinBox, p->iBuiltinOutLutVibrancy);

    // While there are no sky looks the box is not checkable and this does nothing; fillParams then
    // skips the switch, so the stored one survives. The foliage and filter boxes work the same
    // way.
    ui->skyEnhancementCheckBox->setChecked(p->bBuiltinInLutSky);
    showPair(ui->skyEnhancementSlider, ui->skyEnhancementSpinBox, p->iBuiltinInLutSky);
    selectGuid(ui->comboBoxSky, p->guidBuiltinInlutSky);

    ui->foliageEnhancementCheckBox->setChecked(p->bBuiltinInLutFoliage);
    showPair(ui->foliageEnhancementSlider, ui->foliageEnhancementSpinBox, p->iBuiltinInLutFoliageGreen);
    // Without a stored look the picker goes to its first row. selectGuid alone would keep the look
    // selected for the previous parameters. The brown picker below does the same.
    if (p->guidBuiltinInlutFoliageGreen == zeroGuid())
        ui->comboBoxFoliage->setCurrentIndex(0);
    else
        selectGuid(ui->comboBoxFoliage, p->guidBuiltinInlutFoliageGreen);
    showPair(ui->foliageEnhancementSliderBrown, ui->foliageEnhancementSpinBoxBrown, p->iBuiltinInLutFoliageBrown);
    if (p->guidBuiltinInlutFoliageBrown == zeroGuid())
        ui->comboBoxFoliageBrown->setCurrentIndex(0);
    else
        selectGuid(ui->comboBoxFoliageBrown, p->guidBuiltinInlutFoliageBrown);

    if (m_productBuild) {
        ui->lutCheckBox->setChecked(p->binLUT);
        showPair(ui->lutStrengthSlider, ui->lutStrengthSpinBox, p->iInLUTstrength);
        if (p->inLUT != zeroGuid()) {
            // The filters sit in a tree, where a row number alone does not identify an entry, so
            // the search returns a model index. An unknown GUID keeps the selection.
            const QModelIndex index = ui->lutComboBox->findIndex(QString::fromStdString(stringFromGuid(p->inLUT)),
                                                                 Qt::UserRole, Qt::MatchRecursive);
            if (index.isValid())
                ui->lutComboBox->selectIndex(index);
        }
    }
    // Puts back the earlier state instead of plain false, so a caller that had already blocked the
    // signals keeps them blocked.
    blockSignals(wasBlocked);
}

// Updates the tint verdict after the engine has run. Without a detector the last verdict stays on
// show.
void ColorWidget::postApply(QVXMParams* params, VXMDetector* detector)
{
    Q_UNUSED(params);
    if (!detector)
        return;
    const bool wasBlocked = blockSignals(true);
    m_ui->tintDetectionLabel->setText(detector->bTintDetected ? tr("Tint has been detected")
                                                              : tr("No tint detected."));
    // While the method picker is shown, tint correction is available only if a tint was found;
    // with the picker hidden it is always available. isHidden asks about the picker itself,
    // whereas isVisible would also be false whenever the panel is off screen.
    m_ui->tintCorrectionCheckBox->setEnabled(m_ui->comboBoxTint->isHidden() || detector->bTintDetected);
    blockSignals(wasBlocked);
}

// Folds or unfolds the panel like a click on the show button. setShown has already updated
// m_toolShown when it is saved.
void ColorWidget::pressOnKeyboard()
{
    setShown(!m_toolShown);
    QSettings().setValue(QLatin1String(kShowKey), m_toolShown);
}

// Shows or hides the vibrancy and tint rows. Hiding comboBoxTint also affects postApply, which
// then no longer ties tint correction to a detected tint.
void ColorWidget::enableDevParams(bool show)
{
    Ui_ColorWidget* ui = m_ui;
    for (QWidget* w : std::initializer_list<QWidget*>{
             ui->colorVibrancyCheckBox, ui->colorVibrancyLabel, ui->colorVibrancySlider, ui->colorVibrancySpinBox,
             ui->tintCorrectionCheckBox, ui->tintCorrectionLabel, ui->tintCorrectionSlider,
             ui->tintCorrectionSpinBox, ui->tintDetectionLabel, ui->comboBoxTint })
        w->setVisible(show);
}

void ColorWidget::setCorrectiveWidgetsVisible(bool show)
{
    Ui_ColorWidget* ui = m_ui;
    for (QWidget* w : std::initializer_list<QWidget*>{ ui->lutCheckBox, ui->lutStrengthLabel, ui->lutLabel,
                                                       ui->lutComboBox, ui->lutStrengthSlider,
                                                       ui->lutStrengthSpinBox })
        w->setVisible(show);
}

// Keeps the group pointers without owning them. An empty list makes the filter box uncheckable,
// which also clears it; once groups arrive it stays off until a click or the next readParams.
void ColorWidget::setInputLooks(QList<LookGroup*> groups)
{
    m_inputLooks = groups;
    m_ui->lutComboBox->setLookGroups(groups);
    m_ui->lutCheckBox->setCheckable(!groups.isEmpty());
}

void ColorWidget::setBuiltinLooksSky(QList<LookGroup*> groups)
{
    const bool any = setBuiltinLooks(groups, m_ui->comboBoxSky, false);
    m_ui->skyEnhancementCheckBox->setCheckable(any);
    LookPictureRows::set(m_ui->comboBoxSky, "SKYENHANCE", LookPictureRows::kSky, 6, 0);
}

// One picker with looks is enough to make the shared foliage switch available.
void ColorWidget::setBuiltinLooksFoliage(QList<LookGroup*> green, QList<LookGroup*> brown)
{
    const bool anyBrown = setBuiltinLooks(brown, m_ui->comboBoxFoliageBrown, true);
    const bool anyGreen = setBuiltinLooks(green, m_ui->comboBoxFoliage, true);
    m_ui->foliageEnhancementCheckBox->setCheckable(anyBrown || anyGreen);
    LookPictureRows::set(m_ui->comboBoxFoliageBrown, "BROWNFOLIAGE", LookPictureRows::kBrown, 5, 1);
    LookPictureRows::set(m_ui->comboBoxFoliage, "GREENFOLIAGE", LookPictureRows::kGreen, 5, 1);
}

void ColorWidget::helpButtonClicked()
{
    QDesktopServices::openUrl(Environment::panelHelpUrl(QStringLiteral("color")));
}

void ColorWidget::groupRadioButtonToggled(bool b)
{
    Q_UNUSED(b);
    m_ui->helpButton->setIcon(QIcon(QLatin1String(kInfoIcon)));
}

// Connected by setupUi through its name, so renaming the slot or the button breaks the link. Loads
// default parameters into the widgets but keeps the group switch as the user had it. readParams
// holds back the panel's signals, so the change is reported explicitly at the end.
void ColorWidget::on_resetParamsButton_clicked()
{
    const bool groupOn = m_ui->colorRadioButton->isChecked();
    QVXMParams defaults(4);
    readParams(&defaults);
    m_ui->colorRadioButton->setChecked(groupOn);
    emit changed(false);
}
