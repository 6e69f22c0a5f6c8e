/*
 * Runs the make-up panel and carries its values to and from layer 0 of a parameter stack. An edit
 * ends in changed(bool), after which fillParams() can collect the controls; readParams() goes the
 * other way with the panel's own signals blocked. The foundation and blush colours live in two
 * members rather than being read back from the controls, because a colour wheel and a sampler both
 * feed each of them. The expanded state is kept in the settings and restored in the constructor
 * before the handler that saves it is connected.
 */
#include "MakeupWidget.h"

#include <QDesktopServices>
#include <QKeySequence>
#include <QListView>
#include <QPushButton>
#include <QSettings>

#include "ColorSamplerWidget.h"
#include "DefaultParams.h"
#include "Environment.h"
#include "HsbColorWidget.h"
#include "PickerImages.h"
#include "RetouchPictures.h"
#include "WheelEventFilter.h"
#include "ui_MakeupWidget.h"

namespace {

const char kShowKey[] = "ShowMakeupTool";
const char kInfoIcon[] = ":/Style/Images/info.svg";
const int kPanelWidth = 305;
// The foundation sampler's row whose colour is colorSkinToning.
const int kFoundationRow = 4;

// Sets both controls directly, so their agreement does not depend on the mirroring connections.
void showPair(SliderWrapper* slider, SpinBoxWrapper* spin, int value)
{
    slider->setValue(value);
    spin->setValue(value);
}

// The three-argument QColor has alpha 255: 0x40FF8000 becomes (255, 128, 0), opaque. When
// fillParams() writes it back it is 0xFFFF8000.
QColor opaque(uint32_t argb)
{
    return QColor(qRed(argb), qGreen(argb), qBlue(argb));
}

// Looks up a control inside the sampler by object name. findChild() returns null when nothing has
// that name, so the names passed in have to follow the sampler's own form.
QWidget* samplerPart(ColorSamplerWidget* sampler, const char* name)
{
    return sampler->findChild<QWidget*>(QLatin1String(name));
}

} // namespace

MakeupWidget::MakeupWidget(QWidget* parent)
    : GenericToolWidget(parent)
    , m_ui(new Ui_MakeupWidget)
{
    Ui_MakeupWidget* ui = m_ui;
    ui->setupUi(this);
    setFixedWidth(kPanelWidth);
    ui->showButton->setShortcut(QKeySequence(tr("Ctrl+S, Ctrl+W")));

    connect(ui->makeupRadioButton, &QAbstractButton::toggled, ui->groupBox, &QWidget::setEnabled);
    connect(ui->makeupRadioButton, &QAbstractButton::toggled, ui->resetParamsButton, &QWidget::setEnabled);
    connect(ui->showButton, &QAbstractButton::toggled, ui->groupBox, &QWidget::setVisible);
    connect(ui->pushButton, &QAbstractButton::clicked, ui->showButton, &QAbstractButton::click);
    // Slider and spin box drive each other. Qt sends valueChanged(int) only when the value really
    // changes, so the echo stops after one round.
    connect(ui->toningSlider, qOverload<int>(&QSlider::valueChanged), ui->toningSpinBox, &SpinBoxWrapper::setValue);
    connect(ui->toningSpinBox, qOverload<int>(&QSpinBox::valueChanged), ui->toningSlider, &SliderWrapper::setValue);
    connect(ui->blushSlider, qOverload<int>(&QSlider::valueChanged), ui->blushSpinBox, &SpinBoxWrapper::setValue);
    connect(ui->blushSpinBox, qOverload<int>(&QSpinBox::valueChanged), ui->blushSlider, &SliderWrapper::setValue);
    for (QWidget* w : std::initializer_list<QWidget*>{ ui->toningSlider, ui->areaLabel, ui->toningSpinBox,
                                                       ui->areaComboBox, ui->foundationColorLabel, ui->skinHsv,
                                                       ui->skinSampler })
        connect(ui->toningCheckBox, &QAbstractButton::toggled, w, &QWidget::setEnabled);
    for (QWidget* w : std::initializer_list<QWidget*>{ ui->blushColorLabel, ui->blushSpinBox, ui->blushSlider,
                                                       ui->blushHsv, ui->blushSampler })
        connect(ui->blushCheckBox, &QAbstractButton::toggled, w, &QWidget::setEnabled);

    // The filter reaches the objects that exist at this point; a control created later needs its
    // own installEventFilter().
    auto* wheelFilter = new WheelEventFilter(this);
    for (QObject* object : findChildren<QObject*>())
        object->installEventFilter(wheelFilter);

    populateVisualComboBox();

    setGroupEnabler(ui->makeupRadioButton);
    addEnablerGroup({ ui->toningCheckBox, ui->label, ui->toningSlider, ui->toningSpinBox, ui->areaComboBox,
                      ui->skinHsv, ui->skinSampler, samplerPart(ui->skinSampler, "showButton"),
                      samplerPart(ui->skinSampler, "currentColorLabel") });
    addEnablerGroup({ ui->blushCheckBox, ui->label_2, ui->blushSlider, ui->blushSpinBox, ui->blushHsv,
                      ui->blushSampler, samplerPart(ui->blushSampler, "showButton"),
                      samplerPart(ui->blushSampler, "currentColorLabel") });

    // Comes before the handler below is connected, so restoring the state does not write it back.
    // Without a stored value the panel starts collapsed.
    setShown(QSettings().value(QLatin1String(kShowKey), false).toBool());
    connect(ui->showButton, &QAbstractButton::toggled, this, [this](bool checked) {
        m_ui->showButton->setArrowType(checked ? Qt::DownArrow : Qt::RightArrow);
        QSettings().setValue(QLatin1String(kShowKey), checked);
        m_toolShown = checked;
    });
    connect(ui->makeupRadioButton, &QAbstractButton::toggled, this, &MakeupWidget::groupRadioButtonToggled);

    setupChangedConnections();
    setupSliderDefaults();

    connect(ui->helpButton, &QAbstractButton::clicked, this, &MakeupWidget::helpButtonClicked);
    // Hidden only after the wiring, so the buttons keep their connections.
    ui->helpButton->hide();
    ui->resetParamsButton->hide();
}

MakeupWidget::~MakeupWidget()
{
    // The form object has no parent that would free it. The widgets it points to are children of
    // the panel and go with it.
    delete m_ui;
}

// Sets visibility and arrow itself, because setChecked() sends no toggled when the button already
// has that state, as with a stored "collapsed" on an unchecked button.
void MakeupWidget::setShown(bool shown)
{
    m_ui->showButton->setChecked(shown);
    m_ui->groupBox->setVisible(shown);
    m_ui->showButton->setArrowType(shown ? Qt::DownArrow : Qt::RightArrow);
    m_toolShown = shown;
}

void MakeupWidget::populateVisualComboBox()
{
    initRetouchPictures();
    // The order is the stored value: fillParams() writes the index as fbSkinToningMode, so 0 is
    // the face and 1 the full body. New areas belong at the end.
    PickerImages::fill(m_ui->areaComboBox,
                       { { tr("Face Only"), QStringLiteral("VxM_UIDropdown_Images_SKINTONINGAREA_Face") },
                         { tr("Full Body"), QStringLiteral("VxM_UIDropdown_Images_SKINTONINGAREA_FullBody") } });
    m_ui->areaComboBox->setCurrentIndex(0);
}

void MakeupWidget::setupChangedConnections()
{
    Ui_MakeupWidget* ui = m_ui;
    const auto moving = [this](int, bool isMoving) { emit changed(isMoving); };
    const auto toggled = [this](bool) { emit changed(false); };
    connect(ui->makeupRadioButton, &QAbstractButton::toggled, this, toggled);
    for (SliderWrapper* slider : { ui->toningSlider, ui->blushSlider })
        connect(slider, qOverload<int, bool>(&SliderWrapper::valueChanged), this, moving);
    for (SpinBoxWrapper* spin : { ui->toningSpinBox, ui->blushSpinBox })
        connect(spin, qOverload<int, bool>(&SpinBoxWrapper::valueChanged), this, moving);
    connect(ui->blushHsv, &HsbColorWidget::currentColorChanged, this, [this](QColor color, bool isMoving) {
        // Stored before the signal goes out, so a listener that calls fillParams() from changed()
        // gets the new colour.
        m_blushColor = color;
        emit changed(isMoving);
    });
    connect(ui->blushSampler, &ColorSamplerWidget::currentColorChanged, this, [this](QColor color) {
        m_blushColor = color;
        emit changed(false);
    });
    connect(ui->skinHsv, &HsbColorWidget::currentColorChanged, this, [this](QColor color, bool isMoving) {
        // A picked colour is a foundation of its own.
        if (m_ui->skinSampler->currentRow() != kFoundationRow)
            m_ui->skinSampler->setCurrentRow(kFoundationRow);
        // Has to follow the row change. If selecting the row makes the sampler report that row's
        // colour, the handler below puts it in m_foundationColor, and this assignment replaces it
        // with the picked one.
        m_foundationColor = color;
        emit changed(isMoving);
    });
    connect(ui->skinSampler, &ColorSamplerWidget::currentColorChanged, this, [this](QColor color) {
        m_foundationColor = color;
        emit changed(false);
    });
    for (QCheckBox* box : { ui->toningCheckBox, ui->blushCheckBox })
        connect(box, &QAbstractButton::toggled, this, toggled);
    connect(ui->areaComboBox, qOverload<int>(&QComboBox::currentIndexChanged), this,
            [this](int) { emit changed(false); });
}

void MakeupWidget::setupSliderDefaults()
{
    const VXMParams& defaults = VXM::DEFAULT_PARAMS;
    m_ui->toningSlider->setDefault(defaults.iSkinToning);
    m_ui->blushSlider->setDefault(defaults.iBlush);
}

void MakeupWidget::fillParams(QVXMParams* params)
{
    VXMParams* p = layer0(params);
    if (!p)
        return;
    const Ui_MakeupWidget* ui = m_ui;
    p->bGroupMakeup = ui->makeupRadioButton->isChecked();
    p->fbSkinToningOn = ui->toningCheckBox->isChecked();
    p->iSkinToning = ui->toningSlider->value();
    // The index is -1 after readParams() met an area that is not in the list. With two entries a
    // stored 5 shows as no selection, and 5 is still there after the fill.
    if (ui->areaComboBox->currentIndex() >= 0)
        p->fbSkinToningMode = ui->areaComboBox->currentIndex();
    const int row = ui->skinSampler->currentRow();
    // No selected row means a colour of its own, so -1 is stored as row 4.
    p->fbSkinToningType = row >= 0 ? row : kFoundationRow;
    // The colour is written for the sampler's other rows too, where it is the row's own colour.
    if (m_foundationColor.isValid())
        p->colorSkinToning = m_foundationColor.rgba();
    p->fbBlushOn = ui->blushCheckBox->isChecked();
    p->iBlush = ui->blushSpinBox->value();
    if (m_blushColor.isValid())
        p->colorBlush = m_blushColor.rgba();
}

void MakeupWidget::readParams(const QVXMParams* params)
{
    const VXMParams* p = layer0(params);
    if (!p)
        return;
    // Silences the panel's changed() only. The child controls still signal, so the mirroring, the
    // enabling and the colour handlers run during the read.
    const bool wasBlocked = blockSignals(true);
    Ui_MakeupWidget* ui = m_ui;
    ui->makeupRadioButton->setChecked(p->bGroupMakeup);
    ui->toningCheckBox->setChecked(p->fbSkinToningOn);
    showPair(ui->toningSlider, ui->toningSpinBox, p->iSkinToning);
    const int mode = p->fbSkinToningMode;
    ui->areaComboBox->setCurrentIndex(mode >= 0 && mode < ui->areaComboBox->count() ? mode : -1);
    // Row 4 takes its colour from the record. For another row the colour comes from the sampler
    // and colorSkinToning is not looked at, so the row must be selected before currentColor() is
    // asked.
    if (p->fbSkinToningType == kFoundationRow) {
        m_foundationColor = opaque(p->colorSkinToning);
        ui->skinSampler->setCurrentColor(m_foundationColor);
    } else {
        ui->skinSampler->setCurrentRow(p->fbSkinToningType);
        m_foundationColor = ui->skinSampler->currentColor();
    }
    ui->skinHsv->setCurrentColor(m_foundationColor);
    ui->blushCheckBox->setChecked(p->fbBlushOn);
    showPair(ui->blushSlider, ui->blushSpinBox, p->iBlush);
    m_blushColor = opaque(p->colorBlush);
    ui->blushSampler->setCurrentColor(m_blushColor);
    ui->blushHsv->setCurrentColor(m_blushColor);
    // Puts back the earlier state instead of unblocking, so a caller that had already blocked the
    // panel keeps it silent.
    blockSignals(wasBlocked);
}

void MakeupWidget::helpButtonClicked()
{
    QDesktopServices::openUrl(Environment::panelHelpUrl(QStringLiteral("makeup")));
}

// The icon is the same for both states, so the argument does not matter.
void MakeupWidget::groupRadioButtonToggled(bool checked)
{
    Q_UNUSED(checked);
    m_ui->helpButton->setIcon(QIcon(QLatin1String(kInfoIcon)));
}

// Not connected by hand: the name follows the on_object_signal pattern that Qt's
// connectSlotsByName() looks for, so renaming the slot or the button would cut the link without a
// compile error.
void MakeupWidget::on_resetParamsButton_clicked()
{
    // The group switch is not part of the reset. readParams() overwrites it with the default, so
    // its state is saved here and put back afterwards.
    const bool groupOn = m_ui->makeupRadioButton->isChecked();
    {
        QVXMParams defaults(4);
        readParams(&defaults);
    }
    m_ui->makeupRadioButton->setChecked(groupOn);
    // readParams() ran silently, so listeners learn of the new values from this signal.
    emit changed(false);
}

void MakeupWidget::pressOnKeyboard()
{
    setShown(!m_toolShown);
    // setShown() has already updated m_toolShown, so this stores the new state.
    QSettings().setValue(QLatin1String(kShowKey), m_toolShown);
}
