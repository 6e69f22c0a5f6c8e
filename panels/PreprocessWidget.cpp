/*
 * Runs the pre-processing panel: neutral density, a corrective filter picked from a tree of looks,
 * and an exposure value with a stored form of its own. Edits lead to changed(), mostly by way of
 * the event loop; fillParams() and readParams() move the values to and from layer 0, with
 * encodeExposure() and decodeExposure() converting the exposure. The filter's check box is
 * checkable only while there are looks, and Qt ignores setChecked() on a button that is not.
 * setInputLooks() therefore has to run before readParams() for a stored filter to show as switched
 * on.
 */
#include "PreprocessWidget.h"

#include <cmath>

#include <QAction>
#include <QCheckBox>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>

#include "DefaultParams.h"
#include "DoubleSpinBoxWrapper.h"
#include "Environment.h"
#include "Look.h"
#include "LookGroup.h"
#include "ParamHelpers.h"
#include "SliderWrapper.h"
#include "SpinBoxWrapper.h"
#include "TreeComboBox.h"
#include "ui_PreprocessWidget.h"

namespace {

const char kShowKey[] = "ShowPreprocessTool";
const char kInfoIcon[] = ":/Style/Images/info.svg";
const int kPanelWidth = 305;
// Slider steps per stop: position 30 is 1.5 stops.
const double kExposureSteps = 20.0;

} // namespace

PreprocessWidget::PreprocessWidget(QWidget* parent)
    : GenericToolWidget(parent)
    , m_ui(new Ui_PreprocessWidget)
    , m_showAction(new QAction(this))
{
    Ui_PreprocessWidget* ui = m_ui;
    ui->setupUi(this);
    setFixedWidth(kPanelWidth);
    // Runs before the connections are made, so zeroing the exposure here sends no changed().
    enableDevParams(false);
    // No input looks yet.
    ui->lutCheckBox->setCheckable(false);

    setGroupEnabler(ui->preprocessRadioButton);
    addEnablerGroup({ ui->evCheckBox, ui->evSlider, ui->evDoubleSpinBox, ui->evLabel });
    addEnablerGroup({ ui->ndCheckBox, ui->ndStrengthSlider, ui->ndStrengthSpinBox });
    addEnablerGroup({ ui->lutCheckBox, ui->lutComboBox, ui->lutStrengthSlider, ui->lutStrengthSpinBox,
                      ui->lutStrengthLabel });

    m_showAction->setShortcut(QKeySequence(Qt::Key_P));
    m_showAction->setShortcutContext(Qt::WindowShortcut);
    setupShowButton(QLatin1String(kShowKey), m_showAction, ui->showButton, true);

    connect(ui->preprocessRadioButton, &QAbstractButton::toggled, this,
            &PreprocessWidget::preprocessRadioButtonToggled);
    // fillParams() reads the exposure from the spin box, so a slider move counts only once the
    // event loop has delivered this call.
    connect(
        ui->evSlider, qOverload<int, bool>(&SliderWrapper::valueChanged), this,
        [this](int value, bool) { m_ui->evDoubleSpinBox->setValue(value / kExposureSteps); }, Qt::QueuedConnection);

    // Has to come after the connection above. Both react to the exposure slider through the event
    // queue, which keeps the order of connection, so the spin box is up to date by the time
    // changed() goes out.
    setupChangedConnections();
    setupSliderDefaults();

    connect(ui->helpButton, &QAbstractButton::clicked, this, &PreprocessWidget::helpButtonClicked);
    ui->helpButton->hide();
    for (QWidget* w : std::initializer_list<QWidget*>{ ui->evCheckBox, ui->evSlider, ui->evLabel,
                                                       ui->evDoubleSpinBox })
        w->hide();
}

PreprocessWidget::~PreprocessWidget()
{
    delete m_ui;
}

void PreprocessWidget::setupChangedConnections()
{
    Ui_PreprocessWidget* ui = m_ui;
    const auto toggled = [this](bool) { emit changed(false); };
    for (QAbstractButton* button : std::initializer_list<QAbstractButton*>{
             ui->preprocessRadioButton, ui->evCheckBox, ui->lutCheckBox, ui->ndCheckBox })
        connect(button, &QAbstractButton::toggled, this, toggled);
    const auto moving = [this](int, bool isMoving) { emit changed(isMoving); };
    for (SliderWrapper* slider : { ui->ndStrengthSlider, ui->lutStrengthSlider, ui->evSlider })
        connect(slider, qOverload<int, bool>(&SliderWrapper::valueChanged), this, moving, Qt::QueuedConnection);
    for (SpinBoxWrapper* spin : { ui->lutStrengthSpinBox, ui->ndStrengthSpinBox })
        connect(spin, qOverload<int, bool>(&SpinBoxWrapper::valueChanged), this, moving, Qt::QueuedConnection);
    // Delivered directly, unlike the sliders and the integer spin boxes above.
    connect(ui->evDoubleSpinBox, qOverload<double, bool>(&DoubleSpinBoxWrapper::valueChanged), this,
            [this](double, bool isMoving) { emit changed(isMoving); });
    connect(ui->lutComboBox, qOverload<int>(&QComboBox::currentIndexChanged), this,
            [this](int) { emit changed(false); });
}

void PreprocessWidget::setupSliderDefaults()
{
    const VXMParams& defaults = VXM::DEFAULT_PARAMS;
    m_ui->ndStrengthSlider->setDefault(defaults.iNeutralDensity);
    m_ui->lutStrengthSlider->setDefault(defaults.iInLUTstrength);
    // The slider counts twentieths of a stop, so the stored default is decoded first and then
    // scaled.
    m_ui->evSlider->setDefault(int(decodeExposure(defaults.iPreprocessEV) * kExposureSteps));
}

// The sign is reversed and the value moved one stop away from zero: 1.5 gives 2.5 × -20 = -50,
// -0.5 gives -1.5 × -20 = 30, and 0 gives -20. Finer steps are lost: 0.33 gives -26.6, stored as
// -26, which reads back as 0.3.
int32_t PreprocessWidget::encodeExposure(double stops)
{
    return int32_t((stops >= 0.0 ? stops + 1.0 : stops - 1.0) * -kExposureSteps);
}

// Undoes encodeExposure(): -50 becomes 2.5 and then 1.5 stops, 30 becomes -1.5 and then -0.5. Both
// 20 and -20 come out as 0, and so does 10, which lies inside the gap at x = -0.5.
double PreprocessWidget::decodeExposure(int32_t stored)
{
    const double x = stored / -kExposureSteps;
    if (x >= 1.0)
        return x - 1.0;
    if (x <= -1.0)
        return x + 1.0;
    return 0.0;
}

void PreprocessWidget::fillParams(QVXMParams* params)
{
    VXMParams* p = layer0(params);
    if (!p)
        return;
    const Ui_PreprocessWidget* ui = m_ui;
    p->bGroupPreprocess = ui->preprocessRadioButton->isChecked();
    p->bPreprocessEV = ui->evCheckBox->isChecked();
    // While the exposure is off its stored value survives, so switching it off and filling does
    // not lose it.
    if (p->bPreprocessEV)
        p->iPreprocessEV = encodeExposure(ui->evDoubleSpinBox->value());
    p->bNeutralDensity = ui->ndCheckBox->isChecked();
    p->iNeutralDensity = ui->ndStrengthSpinBox->value();
    // Without input looks the box cannot be checked, which says nothing
    // about the image's filter: keep it.
    if (ui->lutCheckBox->isCheckable()) {
        p->binLUT = ui->lutCheckBox->isChecked();
        if (p->binLUT) {
            // Cleared first, so an entry without an id, or no current entry, stores the zero id
            // and not the previous look.
            p->inLUT = zeroGuid();
            const QVariant data = ui->lutComboBox->currentData(Qt::UserRole);
            if (!data.isNull())
                p->inLUT = guidFromString(data.toString().toStdString());
        }
    }
    p->iInLUTstrength = ui->lutStrengthSpinBox->value();
}

void PreprocessWidget::readParams(const QVXMParams* params)
{
    const VXMParams* p = layer0(params);
    if (!p)
        return;
    // Blocks this panel's signals, not those of the controls, which keep reacting to one another.
    const bool wasBlocked = blockSignals(true);
    Ui_PreprocessWidget* ui = m_ui;
    ui->preprocessRadioButton->setChecked(p->bGroupPreprocess);
    ui->evCheckBox->setChecked(p->bPreprocessEV);
    const double stops = decodeExposure(p->iPreprocessEV);
    ui->evDoubleSpinBox->setValue(stops);
    ui->evSlider->setValue(int(stops * kExposureSteps));
    ui->ndCheckBox->setChecked(p->bNeutralDensity);
    ui->ndStrengthSpinBox->setValue(p->iNeutralDensity);
    ui->ndStrengthSlider->setValue(p->iNeutralDensity);
    ui->lutCheckBox->setChecked(p->binLUT);
    ui->lutStrengthSpinBox->setValue(p->iInLUTstrength);
    ui->lutStrengthSlider->setValue(p->iInLUTstrength);
    if (p->inLUT != zeroGuid()) {
        const QString text = QString::fromStdString(stringFromGuid(p->inLUT));
        // The id is kept as text under Qt::UserRole, the same data fillParams() reads. The search
        // has to be recursive because the looks sit below their groups in the tree.
        const QModelIndex index = ui->lutComboBox->findIndex(text, Qt::UserRole, Qt::MatchRecursive);
        if (index.isValid())
            ui->lutComboBox->selectIndex(index);
    }
    blockSignals(wasBlocked);
}

void PreprocessWidget::postApply(QVXMParams* params, VXMDetector* detector)
{
    Q_UNUSED(params);
    Q_UNUSED(detector);
}

// Only the pointers are kept, so the groups have to outlive their use here. An empty list makes
// the check box uncheckable, and fillParams() then leaves binLUT and inLUT alone.
void PreprocessWidget::setInputLooks(QList<LookGroup*> groups)
{
    m_inputLooks = groups;
    m_ui->lutComboBox->setLookGroups(groups);
    m_ui->lutCheckBox->setCheckable(!groups.isEmpty());
}

void PreprocessWidget::enableDevParams(bool on)
{
    Ui_PreprocessWidget* ui = m_ui;
    for (QWidget* w : std::initializer_list<QWidget*>{ ui->evCheckBox, ui->evLabel, ui->evLabel2, ui->evSlider })
        w->setVisible(on);
    // Sets the value but not evCheckBox, so fillParams() writes an exposure only once that box is
    // ticked.
    ui->evDoubleSpinBox->setValue(on ? 1.0 : 0.0);
    ui->evSlider->setFixedHeight(on ? 40 : 0);
}

void PreprocessWidget::helpButtonClicked()
{
    QDesktopServices::openUrl(Environment::panelHelpUrl(QStringLiteral("preprocess")));
}

// The same icon is set whether the group is on or off.
void PreprocessWidget::preprocessRadioButtonToggled(bool on)
{
    Q_UNUSED(on);
    m_ui->helpButton->setIcon(QIcon(QLatin1String(kInfoIcon)));
}
