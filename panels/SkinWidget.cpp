/*
 * Loads the skin group of a parameter stack into the panel's controls and writes it back. The
 * constructor wires the controls to one another, so a level's slider and spin box follow each
 * other and its check box enables both. readParams fills them from layer 0 while the panel's own
 * signals are blocked; a later edit emits changed, and fillParams copies the controls into a stack
 * when called. The open or closed state is no parameter and lives in QSettings.
 */
#include "SkinWidget.h"

#include <QDesktopServices>
#include <QSettings>

#include <cmath>

#include "DefaultParams.h"
#include "Environment.h"
#include "PickerImages.h"
#include "RetouchPictures.h"
#include "WheelEventFilter.h"
#include "ui_SkinWidget.h"

namespace {

const char kShowKey[] = "ShowSkinTool";
const char kInfoIcon[] = ":/Style/Images/info.svg";
const int kPanelWidth = 305;

// The infrared row belongs to parameter versions before 6.
bool infraredRow()
{
    return Environment::pcversion() <= 5;
}

void showPair(SliderWrapper* slider, SpinBoxWrapper* spin, int value)
{
    // The spin box is set last because fillParams reads the level from it; where the slider has
    // already passed the value on, the second call changes nothing.
    slider->setValue(value);
    spin->setValue(value);
}

// Index of value in combo, or -1 when it has no such item.
int indexFor(const QComboBox* combo, int value)
{
    // With the two areas, 0 and 1 map to themselves and 2 gives -1, which clears the picker;
    // fillParams then leaves the stored 2 alone.
    return value >= 0 && value < combo->count() ? value : -1;
}

} // namespace

SkinWidget::SkinWidget(QWidget* parent)
    : GenericToolWidget(parent)
    , m_ui(new Ui_SkinWidget)
{
    Ui_SkinWidget* ui = m_ui;
    ui->setupUi(this);
    setFixedWidth(kPanelWidth);

    connect(ui->skinRadioButton, &QAbstractButton::toggled, ui->groupBox, &QWidget::setEnabled);
    connect(ui->skinRadioButton, &QAbstractButton::toggled, ui->resetParamsButton, &QWidget::setEnabled);
    connect(ui->showButton, &QAbstractButton::toggled, ui->groupBox, &QWidget::setVisible);
    connect(ui->pushButton, &QAbstractButton::clicked, ui->showButton, &QAbstractButton::click);
    const struct {
        QCheckBox* box;
        SliderWrapper* slider;
        SpinBoxWrapper* spin;
    } rows[] = {
        { ui->smoothCheckBox, ui->smoothSlider, ui->smoothSpinBox },
        { ui->blemishCheckBox, ui->blemishSlider, ui->blemishSpinBox },
        { ui->shineCheckBox, ui->shineSlider, ui->shineSpinBox },
        { ui->infraredCheckBox, ui->infraredSlider, ui->infraredSpinBox },
    };
    for (const auto& row : rows) {
        connect(row.box, &QAbstractButton::toggled, row.slider, &QWidget::setEnabled);
        connect(row.box, &QAbstractButton::toggled, row.spin, &QWidget::setEnabled);
        // These two connections form a loop that ends by itself, because Qt emits valueChanged
        // only when the value really changes.
        connect(row.slider, qOverload<int>(&QSlider::valueChanged), row.spin, &SpinBoxWrapper::setValue);
        connect(row.spin, qOverload<int>(&QSpinBox::valueChanged), row.slider, &SliderWrapper::setValue);
    }
    connect(ui->smoothCheckBox, &QAbstractButton::toggled, ui->typeComboBox, &QWidget::setEnabled);
    connect(ui->smoothCheckBox, &QAbstractButton::toggled, ui->areaComboBox, &QWidget::setEnabled);

    // findChildren searches the whole tree below the panel but finds just the objects that exist
    // now; a control created later needs the filter installed separately.
    auto* wheelFilter = new WheelEventFilter(this);
    for (QObject* object : findChildren<QObject*>())
        object->installEventFilter(wheelFilter);

    populateVisualCombobox();

    if (Environment::isLumvane()) {
        ui->pushButton->setText(tr("Skin"));
        ui->smoothLabel->setText(tr("Smooth"));
    }

    setGroupEnabler(ui->skinRadioButton);
    addEnablerGroup({ ui->smoothCheckBox, ui->smoothLabel, ui->smoothSlider, ui->smoothSpinBox, ui->areaComboBox,
                      ui->typeComboBox });
    addEnablerGroup({ ui->blemishCheckBox, ui->label_4, ui->blemishSlider, ui->blemishSpinBox });
    addEnablerGroup({ ui->infraredCheckBox, ui->infraredLabel, ui->infraredSlider, ui->infraredSpinBox });
    addEnablerGroup({ ui->shineCheckBox, ui->label_6, ui->shineSlider, ui->shineSpinBox });
    // The casts give the braced list one element type, which the loop needs. The test agrees with
    // infraredRow(): version 5 shows the row, version 6 hides it, and fillParams and readParams
    // then skip its fields.
    for (QWidget* w : { static_cast<QWidget*>(ui->infraredCheckBox), static_cast<QWidget*>(ui->infraredLabel),
                        static_cast<QWidget*>(ui->infraredSlider), static_cast<QWidget*>(ui->infraredSpinBox) })
        w->setVisible(Environment::pcversion() < 6);

    // Restored before the lambda below is connected, so start-up does not write the setting back.
    setShown(QSettings().value(QLatin1String(kShowKey), false).toBool());
    connect(ui->showButton, &QAbstractButton::toggled, this, [this](bool checked) {
        m_ui->showButton->setArrowType(checked ? Qt::DownArrow : Qt::RightArrow);
        QSettings().setValue(QLatin1String(kShowKey), checked);
        m_toolShown = checked;
    });
    connect(ui->skinRadioButton, &QAbstractButton::toggled, this, &SkinWidget::groupRadioButtonToggled);

    setupChangedConnections();
    setupSliderDefaults();

    connect(ui->helpButton, &QAbstractButton::clicked, this, &SkinWidget::helpButtonClicked);
    ui->helpButton->hide();
    ui->resetParamsButton->hide();
}

SkinWidget::~SkinWidget()
{
    // The form object just holds pointers. The widgets are children of the panel and go with it in
    // the base class destructor, after this line.
    delete m_ui;
}

void SkinWidget::setShown(bool shown)
{
    // toggled fires only when the button's state changes, so the group box, arrow and flag are set
    // here as well; otherwise a panel whose button already has the wanted state would keep
    // whatever the form gave it.
    m_ui->showButton->setChecked(shown);
    m_ui->groupBox->setVisible(shown);
    m_ui->showButton->setArrowType(shown ? Qt::DownArrow : Qt::RightArrow);
    m_toolShown = shown;
}

void SkinWidget::populateVisualCombobox()
{
    initRetouchPictures();
    // The item order is part of the stored value: fillParams writes the index itself, so Face Only
    // is 0 and Full Body is 1 in fbSmoothMode. The same goes for the types below; an item put in
    // between would shift the meaning of stored numbers.
    PickerImages::fill(m_ui->areaComboBox,
                       { { tr("Face Only"), QStringLiteral("VxM_UIDropdown_Images_SKINTONINGAREA_Face") },
                         { tr("Full Body"), QStringLiteral("VxM_UIDropdown_Images_SKINTONINGAREA_FullBody") } });
    // The first two items show each other's pictures.
    PickerImages::fill(m_ui->typeComboBox,
                       { { tr("Subtle"), QStringLiteral("VxM_UIDropdown_Images_SKINSMOOTHINGTYPE_Default") },
                         { tr("Default"), QStringLiteral("VxM_UIDropdown_Images_SKINSMOOTHINGTYPE_Subtle") },
                         { tr("Super Smooth"), QStringLiteral("VxM_UIDropdown_Images_SKINSMOOTHINGTYPE_Smooth") } });
}

void SkinWidget::setupChangedConnections()
{
    Ui_SkinWidget* ui = m_ui;
    // The wrapper's flag is passed through, while switches and pickers report false, as they
    // change in one step.
    const auto moving = [this](int, bool isMoving) { emit changed(isMoving); };
    const auto toggled = [this](bool) { emit changed(false); };
    connect(ui->skinRadioButton, &QAbstractButton::toggled, this, toggled);
    for (SliderWrapper* slider : { ui->smoothSlider, ui->blemishSlider, ui->infraredSlider, ui->shineSlider })
        connect(slider, qOverload<int, bool>(&SliderWrapper::valueChanged), this, moving);
    for (SpinBoxWrapper* spin : { ui->smoothSpinBox, ui->blemishSpinBox, ui->infraredSpinBox, ui->shineSpinBox })
        connect(spin, qOverload<int, bool>(&SpinBoxWrapper::valueChanged), this, moving);
    for (QCheckBox* box : { ui->smoothCheckBox, ui->blemishCheckBox, ui->infraredCheckBox, ui->shineCheckBox })
        connect(box, &QAbstractButton::toggled, this, toggled);
    for (QComboBox* combo : { static_cast<QComboBox*>(ui->areaComboBox), static_cast<QComboBox*>(ui->typeComboBox) })
        connect(combo, qOverload<int>(&QComboBox::currentIndexChanged), this, [this](int) { emit changed(false); });
}

void SkinWidget::setupSliderDefaults()
{
    const VXMParams& defaults = VXM::DEFAULT_PARAMS;
    m_ui->smoothSlider->setDefault(defaults.iFlawraSmooth);
    m_ui->blemishSlider->setDefault(defaults.iBlemish);
    // The parameter is a fraction and the slider counts hundredths: 0.25 becomes 25.
    if (infraredRow())
        m_ui->infraredSlider->setDefault(defaults.fSkinToneScale * 100.0f);
    m_ui->shineSlider->setDefault(defaults.iDeflash);
}

void SkinWidget::fillParams(QVXMParams* params)
{
    VXMParams* p = layer0(params);
    if (!p)
        return;
    const Ui_SkinWidget* ui = m_ui;
    p->bGroupSkin = ui->skinRadioButton->isChecked();
    p->fbSmoothOn = ui->smoothCheckBox->isChecked();
    if (p->fbSmoothOn) {
        p->iFlawraSmooth = ui->smoothSpinBox->value();
        // An area or type the pickers could not show stays as stored.
        if (ui->areaComboBox->currentIndex() >= 0)
            p->fbSmoothMode = ui->areaComboBox->currentIndex();
        if (ui->typeComboBox->currentIndex() >= 0)
            p->fbSmoothType = ui->typeComboBox->currentIndex();
    }
    p->fbBlemishOn = ui->blemishCheckBox->isChecked();
    if (p->fbBlemishOn)
        p->iBlemish = ui->blemishSpinBox->value();
    if (infraredRow()) {
        p->skinToneCorrectionOn = ui->infraredCheckBox->isChecked();
        if (p->skinToneCorrectionOn)
            p->fSkinToneScale = float(double(ui->infraredSpinBox->value()) / 100.0);
    }
    p->fbDeflashOn = ui->shineCheckBox->isChecked();
    if (p->fbDeflashOn)
        p->iDeflash = ui->shineSpinBox->value();
}

void SkinWidget::readParams(const QVXMParams* params)
{
    const VXMParams* p = layer0(params);
    if (!p)
        return;
    // Blocks the panel's own signals, not those of its controls: the rows still enable, disable
    // and follow each other while changed stays silent. The earlier state is put back at the end,
    // so a caller that had already blocked the panel finds it still blocked.
    const bool wasBlocked = blockSignals(true);
    Ui_SkinWidget* ui = m_ui;
    ui->skinRadioButton->setChecked(p->bGroupSkin);
    ui->smoothCheckBox->setChecked(p->fbSmoothOn);
    showPair(ui->smoothSlider, ui->smoothSpinBox, p->iFlawraSmooth);
    ui->areaComboBox->setCurrentIndex(indexFor(ui->areaComboBox, p->fbSmoothMode));
    ui->typeComboBox->setCurrentIndex(indexFor(ui->typeComboBox, p->fbSmoothType));
    ui->blemishCheckBox->setChecked(p->fbBlemishOn);
    showPair(ui->blemishSlider, ui->blemishSpinBox, p->iBlemish);
    if (infraredRow()) {
        ui->infraredCheckBox->setChecked(p->skinToneCorrectionOn);
        // The fraction is cut, not rounded: 0.375 shows as 37.
        showPair(ui->infraredSlider, ui->infraredSpinBox, int(std::trunc(p->fSkinToneScale * 100.0f)));
    }
    ui->shineCheckBox->setChecked(p->fbDeflashOn);
    showPair(ui->shineSlider, ui->shineSpinBox, p->iDeflash);
    blockSignals(wasBlocked);
}

void SkinWidget::helpButtonClicked()
{
    QDesktopServices::openUrl(Environment::panelHelpUrl(QStringLiteral("skin")));
}

void SkinWidget::groupRadioButtonToggled(bool checked)
{
    Q_UNUSED(checked);
    m_ui->helpButton->setIcon(QIcon(QLatin1String(kInfoIcon)));
}

// setupUi connects this slot by its name, so renaming it or the button breaks the link without a
// compile error. The defaults are loaded through readParams, the group switch is put back as the
// user had it, and the closing emit reports the change even when restoring the switch toggled
// nothing.
void SkinWidget::on_resetParamsButton_clicked()
{
    const bool groupOn = m_ui->skinRadioButton->isChecked();
    {
        QVXMParams defaults(4);
        readParams(&defaults);
    }
    m_ui->skinRadioButton->setChecked(groupOn);
    emit changed(false);
}

void SkinWidget::pressOnKeyboard()
{
    setShown(!m_toolShown);
    // setShown has updated m_toolShown by now, so this stores the new state, not the one before
    // the key press.
    QSettings().setValue(QLatin1String(kShowKey), m_toolShown);
}
