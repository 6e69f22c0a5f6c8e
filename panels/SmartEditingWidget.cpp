#include "SmartEditingWidget.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

#include "CategoryBroadcaster.h"
#include "DefaultParams.h"
#include "Environment.h"
#include "PresetGroup.h"
#include "SliderWrapper.h"
#include "SpinBoxWrapper.h"
#include "WheelEventFilter.h"

namespace {

const int kPanelWidth = 350;
const int kSkinMaximum = 150;
const char kSceneText[] = "<html><center>%1</center></html>";

QString tr(const char* text)
{
    return QCoreApplication::translate("SmartEditingWidget", text);
}

template <typename T>
T* named(T* widget, const char* name)
{
    widget->setObjectName(QLatin1String(name));
    return widget;
}

void pair(SliderWrapper* slider, SpinBoxWrapper* spin, int maximum)
{
    slider->setOrientation(Qt::Horizontal);
    slider->setRange(0, maximum);
    spin->setRange(0, maximum);
    spin->setFrame(false);
    spin->setButtonSymbols(QAbstractSpinBox::NoButtons);
    spin->setFixedWidth(35);
    slider->setEnabled(false);
    spin->setEnabled(false);
    QObject::connect(slider, &QSlider::valueChanged, spin, &SpinBoxWrapper::setValue);
    QObject::connect(spin, qOverload<int>(&QSpinBox::valueChanged), slider, &SliderWrapper::setValue);
}

} // namespace

// The panel's form.
class Ui_SmartEditingWidget {
public:
    QLabel* AIGroupLabel;
    QPushButton* pushButton;
    QPushButton* helpButton;
    QFrame* groupBoxDynamic;
    QCheckBox* dynamicCheckBox;
    QLabel* labelDynamic;
    QLabel* dynamicLabel;
    SliderWrapper* dynamicSlider;
    SpinBoxWrapper* dynamicSpinBox;
    QLabel* dynamicWBLabel;
    SliderWrapper* dynamicWBSlider;
    SpinBoxWrapper* dynamicWBSpinBox;
    QCheckBox* aiSkinCheckBox;
    QLabel* skinToneLabel;
    SliderWrapper* aiSkinSlider;
    SpinBoxWrapper* aiSkinSpinBox;
    QFrame* checkboxPlaceholder;
    QFrame* sdFrame;
    QLabel* sceneLabel;
    QToolButton* detectToolButton;
    QFrame* spacerFrame;

    void setupUi(QWidget* form)
    {
        form->setObjectName(QStringLiteral("SmartEditingWidget"));
        form->setWindowTitle(QStringLiteral("Form"));
        auto* column = new QVBoxLayout(form);
        column->setSpacing(0);
        column->setContentsMargins(12, 12, 8, 0);

        auto* header = new QHBoxLayout;
        AIGroupLabel = named(new QLabel(QStringLiteral("Vexmoor AI"), form), "AIGroupLabel");
        pushButton = named(new QPushButton(form), "pushButton");
        pushButton->setFlat(true);
        helpButton = named(new QPushButton(form), "helpButton");
        helpButton->setIcon(QIcon(QStringLiteral(":/Style/Images/info.svg")));
        header->addWidget(AIGroupLabel);
        header->addWidget(pushButton);
        header->addStretch();
        header->addWidget(helpButton);
        column->addLayout(header);

        groupBoxDynamic = named(new QFrame(form), "groupBoxDynamic");
        auto* grid = new QGridLayout(groupBoxDynamic);
        dynamicCheckBox = named(new QCheckBox(groupBoxDynamic), "dynamicCheckBox");
        dynamicCheckBox->setFocusPolicy(Qt::NoFocus);
        labelDynamic = named(new QLabel(tr("Dynamic On / Off"), groupBoxDynamic), "labelDynamic");
        grid->addWidget(dynamicCheckBox, 0, 0);
        grid->addWidget(labelDynamic, 0, 1);

        dynamicLabel = named(new QLabel(tr("Strength"), groupBoxDynamic), "dynamicLabel");
        dynamicLabel->setEnabled(false);
        dynamicSlider = named(new SliderWrapper(groupBoxDynamic), "dynamicSlider");
        dynamicSpinBox = named(new SpinBoxWrapper(groupBoxDynamic), "dynamicSpinBox");
        pair(dynamicSlider, dynamicSpinBox, 100);
        grid->addWidget(dynamicLabel, 1, 1);
        grid->addWidget(dynamicSlider, 1, 2);
        grid->addWidget(dynamicSpinBox, 1, 3);

        dynamicWBLabel = named(new QLabel(tr("Color"), groupBoxDynamic), "dynamicWBLabel");
        dynamicWBLabel->setEnabled(false);
        dynamicWBSlider = named(new SliderWrapper(groupBoxDynamic), "dynamicWBSlider");
        dynamicWBSpinBox = named(new SpinBoxWrapper(groupBoxDynamic), "dynamicWBSpinBox");
        pair(dynamicWBSlider, dynamicWBSpinBox, 100);
        grid->addWidget(dynamicWBLabel, 2, 1);
        grid->addWidget(dynamicWBSlider, 2, 2);
        grid->addWidget(dynamicWBSpinBox, 2, 3);

        checkboxPlaceholder = named(new QFrame(groupBoxDynamic), "checkboxPlaceholder");
        checkboxPlaceholder->setFixedSize(16, 16);
        aiSkinCheckBox = named(new QCheckBox(groupBoxDynamic), "aiSkinCheckBox");
        aiSkinCheckBox->setEnabled(false);
        skinToneLabel = named(new QLabel(tr("Skin Tone"), groupBoxDynamic), "skinToneLabel");
        aiSkinSlider = named(new SliderWrapper(groupBoxDynamic), "aiSkinSlider");
        aiSkinSpinBox = named(new SpinBoxWrapper(groupBoxDynamic), "aiSkinSpinBox");
        // The full range from the start in every build, so that a stored
        // strength above 100 is neither clamped on reading nor written back
        // clamped.
        pair(aiSkinSlider, aiSkinSpinBox, kSkinMaximum);
        aiSkinSpinBox->setSuffix(QString());
        grid->addWidget(checkboxPlaceholder, 3, 0);
        grid->addWidget(aiSkinCheckBox, 3, 0);
        grid->addWidget(skinToneLabel, 3, 1);
        grid->addWidget(aiSkinSlider, 3, 2);
        grid->addWidget(aiSkinSpinBox, 3, 3);
        column->addWidget(groupBoxDynamic);

        sdFrame = named(new QFrame(form), "sdFrame");
        auto* scene = new QHBoxLayout(sdFrame);
        sceneLabel = named(new QLabel(sdFrame), "sceneLabel");
        sceneLabel->setFixedSize(250, 34);
        sceneLabel->setProperty("buttonType", QStringLiteral("secondary"));
        sceneLabel->setToolTip(QStringLiteral("<html><body><p>Shows the scene detected by Vexmoor AI</p></body></html>"));
        sceneLabel->setEnabled(false);
        detectToolButton = named(new QToolButton(sdFrame), "detectToolButton");
        QIcon undo(QStringLiteral(":/Style/Images/undo.svg"));
        undo.addFile(QStringLiteral(":/Style/Images/undo-disabled.svg"), QSize(), QIcon::Disabled);
        detectToolButton->setIcon(undo);
        detectToolButton->setToolTip(QStringLiteral(
            "<html><body><p>Resets correction settings to originals as assigned by Vexmoor AI</p></body></html>"));
        scene->addWidget(sceneLabel);
        scene->addWidget(detectToolButton);
        column->addWidget(sdFrame);

        spacerFrame = named(new QFrame(form), "spacerFrame");
        auto* spacer = new QVBoxLayout(spacerFrame);
        spacer->addStretch();
        column->addWidget(spacerFrame);

        for (QWidget* w : std::initializer_list<QWidget*>{ dynamicSlider, dynamicSpinBox, dynamicWBSlider,
                                                           dynamicWBSpinBox })
            QObject::connect(dynamicCheckBox, &QAbstractButton::toggled, w, &QWidget::setEnabled);
        for (QWidget* w : std::initializer_list<QWidget*>{ aiSkinSlider, aiSkinSpinBox })
            QObject::connect(aiSkinCheckBox, &QAbstractButton::toggled, w, &QWidget::setEnabled);
    }
};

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
    for (SliderWrapper* slider : { ui->dynamicSlider, ui->dynamicWBSlider, ui->aiSkinSlider })
        connect(slider, qOverload<int, bool>(&SliderWrapper::valueChanged), this, moving, Qt::QueuedConnection);
    for (SpinBoxWrapper* spin : { ui->dynamicSpinBox, ui->dynamicWBSpinBox, ui->aiSkinSpinBox })
        connect(spin, qOverload<int, bool>(&SpinBoxWrapper::valueChanged), this, moving, Qt::QueuedConnection);
    connect(ui->aiSkinCheckBox, &QAbstractButton::toggled, this, [this](bool) { emit changed(false); });
    if (!m_productBuild) {
        connect(ui->aiSkinCheckBox, &QAbstractButton::toggled, this,
                [this](bool checked) { emit requestRootOrSubcategoryPreset(!checked, 1); });
    }
}

void SmartEditingWidget::setupSliderDefaults()
{
    const VXMParams& defaults = VXM::DEFAULT_PARAMS;
    m_ui->dynamicSlider->setDefault(100);
    m_ui->dynamicWBSlider->setDefault(100);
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
    ui->aiSkinCheckBox->setChecked(skinOn);
    ui->aiSkinSlider->setValue(skin);
    ui->aiSkinSpinBox->setValue(skin);
    blockSignals(wasBlocked);
}

void SmartEditingWidget::postApply(QVXMParams* params, VXMDetector* detector)
{
    if (!detector || m_productBuild)
        return;
    const bool wasBlocked = blockSignals(true);
    Ui_SmartEditingWidget* ui = m_ui;
    const bool darkSkin = detector->isDarkSkin;
    ui->aiSkinCheckBox->setEnabled(darkSkin);
    ui->aiSkinCheckBox->setCheckable(darkSkin);
    ui->aiSkinSpinBox->setEnabled(darkSkin);
    ui->aiSkinSlider->setEnabled(darkSkin);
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
