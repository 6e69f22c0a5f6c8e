/*
 * Binds two dynamic strengths and one skin row to layer 0 of a stack, and shows which scene was
 * detected. Which fields the skin row edits depends on m_productBuild, fixed at construction.
 * readParams loads a stack; outside the product build, postApply then unlocks or locks the row by
 * the detector's result, and fillParams writes the row's fields only while it is unlocked. The
 * scene part follows the broadcaster, and the panel asks for a preset by signal instead of
 * applying one.
 */
#include "SmartEditingWidget.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QUrl>

#include "CategoryBroadcaster.h"
#include "DefaultParams.h"
#include "Environment.h"
#include "PresetGroup.h"
#include "SliderWrapper.h"
#include "SpinBoxWrapper.h"
#include "WheelEventFilter.h"
#include "ui_SmartEditingWidget.h"

namespace {

const int kPanelWidth = 350;
const char kSceneText[] = "<html><center>%1</center></html>";

} // namespace

// The product flag is set in the initialiser list because setupChangedConnections and
// setupSliderDefaults, called from the body, already branch on it.
SmartEditingWidget::SmartEditingWidget(QWidget* parent)
    : GenericToolWidget(parent)
    , m_ui(new Ui_SmartEditingWidget)
    , m_productBuild(Environment::isLumvane())
{
    Ui_SmartEditingWidget* ui = m_ui;
    ui->setupUi(this);
    setFixedWidth(kPanelWidth);
    auto* wheelFilter = new WheelEventFilter(this);
    for (QObject* object : findChildren<QObject*>())
        object->installEventFilter(wheelFilter);

    setupChangedConnections();
    setupSliderDefaults();
    // Each row's caption is greyed out with its slider: the switches of
    // the rows are hidden, so the caption is what shows a row is off.
    for (QLabel* label : { ui->dynamicLabel, ui->dynamicWBLabel }) {
        // toggled reports changes only, so the starting state has to be copied by hand.
        label->setEnabled(ui->dynamicCheckBox->isChecked());
        connect(ui->dynamicCheckBox, &QAbstractButton::toggled, label, &QWidget::setEnabled);
    }
    ui->skinToneLabel->setEnabled(ui->aiSkinSlider->isEnabled());
    connect(ui->aiSkinCheckBox, &QAbstractButton::toggled, ui->skinToneLabel, &QWidget::setEnabled);

    // Stays off until the broadcaster has reported presets; currentPresetsChanged decides from
    // then on.
    ui->detectToolButton->setEnabled(false);
    ui->sceneLabel->setTextFormat(Qt::RichText);
    connect(ui->helpButton, &QAbstractButton::clicked, this, &SmartEditingWidget::helpButtonClicked);
    ui->dynamicCheckBox->hide();
    ui->labelDynamic->hide();
    connect(CategoryBroadcaster::instance(), &CategoryBroadcaster::currentPresetsChanged, this,
            &SmartEditingWidget::currentPresetsChanged);
    connect(ui->detectToolButton, &QAbstractButton::clicked, this, &SmartEditingWidget::requestCategoryPreset);
    ui->helpButton->hide();

    // No group switch: a click on a disabled control only checks the box.
    addEnablerGroup({ ui->dynamicCheckBox, ui->labelDynamic, ui->dynamicSlider, ui->dynamicSpinBox,
                      ui->dynamicWBSlider, ui->dynamicWBSpinBox });

    QString selection;
    if (m_productBuild) {
        selection = tr("Smart Editing Selection");
        ui->AIGroupLabel->setText(tr("Smart Editing"));
        ui->sceneLabel->setToolTip(
            tr("<html><head/><body><p>Shows the scene detected by Smart Editing</p></body></html>"));
        ui->aiSkinCheckBox->setEnabled(true);
        // Hidden but still in use: readParams keeps bSkintone in this box and fillParams reads it
        // back from there.
        ui->aiSkinCheckBox->hide();
        ui->dynamicLabel->setText(tr("Enhance"));
        ui->skinToneLabel->setText(tr("Skin Tone"));
    } else {
        selection = tr("AI Preset Selection");
        for (QWidget* w : std::initializer_list<QWidget*>{ ui->aiSkinCheckBox, ui->aiSkinSlider, ui->aiSkinSpinBox,
                                                           ui->skinToneLabel })
            w->hide();
    }
    ui->sceneLabel->setText(QString::fromLatin1(kSceneText).arg(selection));
}

SmartEditingWidget::~SmartEditingWidget()
{
    delete m_ui;
}

void SmartEditingWidget::setupChangedConnections()
{
    Ui_SmartEditingWidget* ui = m_ui;
    const auto moving = [this](int, bool isMoving) { emit changed(isMoving); };
    // Queued, so changed goes out after the code that moved the control has returned. Several
    // moves before the event loop runs still give one emission each, with its own flag, while
    // fillParams reads whatever value the control has by then.
    for (SliderWrapper* slider : { ui->dynamicSlider, ui->dynamicWBSlider, ui->aiSkinSlider })
        connect(slider, qOverload<int, bool>(&SliderWrapper::valueChanged), this, moving, Qt::QueuedConnection);
    for (SpinBoxWrapper* spin : { ui->dynamicSpinBox, ui->dynamicWBSpinBox, ui->aiSkinSpinBox })
        connect(spin, qOverload<int, bool>(&SpinBoxWrapper::valueChanged), this, moving, Qt::QueuedConnection);
    connect(ui->aiSkinCheckBox, &QAbstractButton::toggled, this, [this](bool) { emit changed(false); });
    if (!m_productBuild) {
        // Runs after the connection above, as direct slots are called in the order they were
        // connected. Checking sends (false, 1), unchecking (true, 1). Both signals belong to the
        // panel, so blockSignals in readParams and postApply holds both back.
        connect(ui->aiSkinCheckBox, &QAbstractButton::toggled, this,
                [this](bool checked) { emit requestRootOrSubcategoryPreset(!checked, 1); });
    }
}

void SmartEditingWidget::setupSliderDefaults()
{
    const VXMParams& defaults = VXM::DEFAULT_PARAMS;
    m_ui->dynamicSlider->setDefault(100);
    m_ui->dynamicWBSlider->setDefault(100);
    // The same choice of field as in fillParams and readParams, so the slider's default belongs to
    // the value it edits.
    m_ui->aiSkinSlider->setDefault(m_productBuild ? defaults.iSkintoneAutoStrength : defaults.iDarkSkin);
}

void SmartEditingWidget::fillParams(QVXMParams* params)
{
    VXMParams* p = layer0(params);
    if (!p)
        return;
    const Ui_SmartEditingWidget* ui = m_ui;
    p->bDynamic = ui->dynamicCheckBox->isChecked();
    p->iDynamic = ui->dynamicSpinBox->value();
    p->iDynamicWB = ui->dynamicWBSpinBox->value();
    if (m_productBuild) {
        p->bSkintone = ui->aiSkinCheckBox->isChecked();
        p->iSkintoneAutoStrength = ui->aiSkinSpinBox->value();
    } else if (ui->aiSkinCheckBox->isEnabled()) {
        p->bDarkSkin = ui->aiSkinCheckBox->isChecked();
        p->iDarkSkin = ui->aiSkinSpinBox->value();
    }
}

void SmartEditingWidget::readParams(const QVXMParams* params)
{
    const VXMParams* p = layer0(params);
    if (!p)
        return;
    const bool wasBlocked = blockSignals(true);
    Ui_SmartEditingWidget* ui = m_ui;
    ui->dynamicCheckBox->setChecked(p->bDynamic);
    ui->dynamicSlider->setValue(p->iDynamic);
    ui->dynamicSpinBox->setValue(p->iDynamic);
    ui->dynamicWBSlider->setValue(p->iDynamicWB);
    ui->dynamicWBSpinBox->setValue(p->iDynamicWB);
    const bool skinOn = m_productBuild ? p->bSkintone : p->bDarkSkin;
    const int32_t skin = m_productBuild ? p->iSkintoneAutoStrength : p->iDarkSkin;
    // An uncheckable box ignores setChecked, so a stored true does not show while the row is
    // locked; postApply sets it again later. The slider and spin box take values even when
    // disabled.
    ui->aiSkinCheckBox->setChecked(skinOn);
    ui->aiSkinSlider->setValue(skin);
    ui->aiSkinSpinBox->setValue(skin);
    blockSignals(wasBlocked);
}

void SmartEditingWidget::postApply(QVXMParams* params, VXMDetector* detector)
{
    if (!detector || m_productBuild)
        return;
    // Otherwise checking the box below would emit changed and ask for another preset.
    const bool wasBlocked = blockSignals(true);
    Ui_SmartEditingWidget* ui = m_ui;
    const bool darkSkin = detector->isDarkSkin;
    ui->aiSkinCheckBox->setEnabled(darkSkin);
    // In Qt, changing this property in either direction clears the checked state without a toggled
    // signal. That is why the box is set from the stack again below once dark skin is found.
    ui->aiSkinCheckBox->setCheckable(darkSkin);
    ui->aiSkinSpinBox->setEnabled(darkSkin);
    ui->aiSkinSlider->setEnabled(darkSkin);
    ui->skinToneLabel->setEnabled(darkSkin);
    const VXMParams* p = layer0(params);
    if (darkSkin && p)
        ui->aiSkinCheckBox->setChecked(p->bDarkSkin);
    blockSignals(wasBlocked);
}

void SmartEditingWidget::currentPresetsChanged(QSharedPointer<Preset> current, QSharedPointer<Preset> aiPicked)
{
    Ui_SmartEditingWidget* ui = m_ui;
    if (aiPicked) {
        QSharedPointer<Preset> root;
        // A picked subcategory shows the name of its root category. Without a group, or without a
        // root in it, the picked preset's own name is used.
        if (aiPicked->group())
            root = aiPicked->group()->rootCategoryPreset(aiPicked);
        if (!root)
            root = aiPicked;
        ui->sceneLabel->setText(QString::fromLatin1(kSceneText).arg(root->name(QString())));
        if (!m_productBuild)
            ui->sceneLabel->show();
    } else {
        ui->sceneLabel->hide();
    }
    // Pointers are compared, not contents. Current A with picked A disables the button; current A
    // with picked B, or with none, enables it, and so does having no current preset.
    ui->detectToolButton->setEnabled(!current || current != aiPicked);
    if (!m_productBuild && current) {
        const bool skinRow = current->version() < 6;
        for (QWidget* w : std::initializer_list<QWidget*>{ ui->aiSkinCheckBox, ui->aiSkinSlider, ui->aiSkinSpinBox,
                                                           ui->skinToneLabel })
            w->setVisible(skinRow);
    }
}

void SmartEditingWidget::showSDFrame(bool show)
{
    Ui_SmartEditingWidget* ui = m_ui;
    ui->sdFrame->setVisible(show);
    // In this build the scene label and its button make room for the frame; in the other they are
    // left alone, and the spacer comes and goes with the frame.
    if (m_productBuild) {
        ui->sceneLabel->setVisible(!show);
        ui->detectToolButton->setVisible(!show);
        ui->spacerFrame->hide();
    } else {
        ui->spacerFrame->setVisible(show);
    }
}

void SmartEditingWidget::helpButtonClicked()
{
    QDesktopServices::openUrl(Environment::panelHelpUrl(QStringLiteral("ai")));
}
