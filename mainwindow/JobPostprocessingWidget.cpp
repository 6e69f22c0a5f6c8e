#include "JobPostprocessingWidget.h"

#include <QAction>
#include <QSettings>

#include "QVXMPlatform.h"
#include "ui_JobPostprocessingWidget.h"

namespace {

const char kShowKey[] = "ShowBGBalTool";
const char kHaloKey[] = "ShowBGBalHaloTool";
const char kInfoIcon[] = ":/Style/Images/info.svg";
const int kPanelWidth = 305;

const char kGreen[] = "QSlider::sub-page:horizontal {background-color: green };";
const char kYellow[] = "QSlider::sub-page:horizontal {background-color: yellow };";
const char kRed[] = "QSlider::sub-page:horizontal {background-color: red };";

void mirror(QSlider* slider, QSpinBox* spin)
{
    QObject::connect(slider, &QSlider::valueChanged, spin, &QSpinBox::setValue);
    QObject::connect(spin, qOverload<int>(&QSpinBox::valueChanged), slider, &QSlider::setValue);
}

template <typename Slider, typename Spin>
void showPair(Slider* slider, Spin* spin, int value)
{
    spin->setValue(value);
    slider->setValue(value);
}

} // namespace

JobPostprocessingWidget::JobPostprocessingWidget(QWidget* parent)
    : GenericToolWidget(parent)
    , m_ui(new Ui_JobPostprocessingWidget)
    , m_syncState(0)
    , m_showAction(new QAction(this))
    , m_haloAction(new QAction(this))
{
    qRegisterMetaType<JobPostrpocessAction>("JobPostrpocessAction");
    Ui_JobPostprocessingWidget* ui = m_ui;
    ui->setupUi(this);
    setFixedWidth(kPanelWidth);
    ui->helpButton->setIcon(QIcon(QLatin1String(kInfoIcon)));
    ui->helpButton->hide();
    ui->applied_label->hide();

    connect(ui->pushButton, &QAbstractButton::clicked, ui->showButton, &QAbstractButton::click);
    connect(ui->jobPostprocessingRadioButton, &QAbstractButton::toggled, ui->groupBox, &QWidget::setEnabled);
    connect(ui->jobPostprocessingRadioButton, &QAbstractButton::toggled, ui->groupBox1, &QWidget::setEnabled);
    mirror(ui->expoSlider, ui->expoSpinBox);
    mirror(ui->deviationSlider, ui->deviationSpinBox);
    mirror(ui->BGSlider, ui->BGSpinBox);
    mirror(ui->FGSlider, ui->FGSpinBox);

    const auto resync = [this] { m_ui->SyncAllBGButton->setEnabled(true); };
    connect(ui->expoSlider, &QSlider::valueChanged, this, resync);
    connect(ui->deviationSlider, &QSlider::valueChanged, this, resync);
    connect(ui->btnToAverage, &QAbstractButton::clicked, this, resync);
    connect(ui->btnToCurrent, &QAbstractButton::clicked, this, resync);

    // The show and halo bindings: each action starts from its key, stays
    // equal to its button, moves the arrow and writes the key.
    m_showAction->setShortcut(QKeySequence(Qt::Key_B));
    m_showAction->setShortcutContext(Qt::WindowShortcut);
    m_showAction->setCheckable(true);
    addAction(m_showAction);
    m_haloAction->setCheckable(true);
    addAction(m_haloAction);
    const auto bind = [this](QAction* action, QToolButton* button, QWidget* section, const char* key, bool storeShown) {
        connect(action, &QAction::toggled, button, &QAbstractButton::setChecked);
        connect(button, &QAbstractButton::toggled, action, &QAction::setChecked);
        connect(action, &QAction::toggled, this, [this, button, section, key, storeShown](bool checked) {
            button->setArrowType(checked ? Qt::DownArrow : Qt::RightArrow);
            section->setVisible(checked);
            QSettings().setValue(QLatin1String(key), checked);
            if (storeShown)
                m_toolShown = checked;
        });
        const bool shown = QSettings().value(QLatin1String(key), false).toBool();
        action->setChecked(shown);
        button->setChecked(shown);
        button->setArrowType(shown ? Qt::DownArrow : Qt::RightArrow);
        section->setVisible(shown);
        if (storeShown)
            m_toolShown = shown;
    };
    // The show button hides both sections; the halo button its group box.
    connect(m_showAction, &QAction::toggled, ui->groupBox1, &QWidget::setVisible);
    bind(m_showAction, ui->showButton, ui->groupBox, kShowKey, true);
    ui->groupBox1->setVisible(m_showAction->isChecked());
    bind(m_haloAction, ui->showHaloControls, ui->BGImagegroupBox, kHaloKey, false);
}

JobPostprocessingWidget::~JobPostprocessingWidget()
{
    delete m_ui;
}

void JobPostprocessingWidget::fillParams(QVXMParams* params)
{
    VXMParams* p = layer0(params);
    if (!p)
        return;
    QVXMPlatform::initializeDefaultParams(p);
    p->bgm_iExposure = m_ui->expoSpinBox->value();
    p->bgm_iTolerance = m_ui->deviationSpinBox->value();
    p->bgm_iBG = m_ui->BGSpinBox->value();
    p->bgm_iFG = m_ui->FGSpinBox->value();
    p->bgm_bApply = m_ui->BGEnablecheckBox->isChecked();
}

void JobPostprocessingWidget::readParams(const QVXMParams* params)
{
    const bool wasBlocked = blockSignals(true);
    Ui_JobPostprocessingWidget* ui = m_ui;
    if (const VXMParams* p = layer0(params)) {
        showPair(ui->expoSlider, ui->expoSpinBox, p->bgm_iExposure);
        showPair(ui->deviationSlider, ui->deviationSpinBox, p->bgm_iTolerance);
        showPair(ui->BGSlider, ui->BGSpinBox, p->bgm_iBG);
        showPair(ui->FGSlider, ui->FGSpinBox, p->bgm_iFG);
        ui->BGEnablecheckBox->setChecked(p->bgm_bApply);
    } else {
        for (QWidget* w : std::initializer_list<QWidget*>{ ui->topGroup, ui->BGEnablecheckBox, ui->btnToAverage,
                                                           ui->btnToCurrent, ui->groupBox1, ui->groupBox,
                                                           ui->showHaloControls })
            w->setEnabled(false);
    }
    blockSignals(wasBlocked);
}

void JobPostprocessingWidget::postApply(QVXMParams* params, VXMDetector* detector)
{
    Q_UNUSED(params);
    Q_UNUSED(detector);
    enableControls(m_syncState < 2);
}

void JobPostprocessingWidget::enableControls(bool on)
{
    Ui_JobPostprocessingWidget* ui = m_ui;
    for (QWidget* w : std::initializer_list<QWidget*>{ ui->topGroup, ui->btnToAverage, ui->btnToCurrent,
                                                       ui->groupBox1, ui->groupBox, ui->showHaloControls })
        w->setEnabled(on);
    ui->BGEnablecheckBox->setEnabled(false);
    if (on && m_syncState == 1) {
        ui->applied_label->setText(tr("Applied"));
        ui->applied_label->setStyleSheet(QStringLiteral("color:rgba(70,210,242,255)"));
        ui->applied_label->setEnabled(true);
        ui->applied_label->setVisible(true);
        ui->BGEnablecheckBox->setEnabled(true);
    }
}

void JobPostprocessingWidget::on_btnToDefaultParametersClicked()
{
    QVXMParams defaults(4);
    QVXMPlatform::initializeDefaultParams(defaults.params);
    readParams(&defaults);
}

void JobPostprocessingWidget::toDefaultBGMParamsForMethod(QVXMParams* params, int method)
{
    Q_UNUSED(method);
    if (VXMParams* p = layer0(params))
        QVXMPlatform::initializeDefaultParams(p);
}

void JobPostprocessingWidget::on_SyncAllBGButton_clicked()
{
    Ui_JobPostprocessingWidget* ui = m_ui;
    if (m_syncState == 0) {
        ui->applied_label->setText(tr("Working..."));
        ui->applied_label->setEnabled(true);
        ui->applied_label->setVisible(true);
    }
    emit jobPostprocessingAction(ui->btnToAverage->isChecked() ? SYNC_ALL_TO_AVERAGE : SYNC_ALL_TO_CURRENT);
    ui->BGImagegroupBox->setEnabled(true);
    ui->BGEnablecheckBox->setEnabled(true);
    ui->SyncAllBGButton->setEnabled(false);
    ui->UnSyncAllBGButton->setEnabled(true);
    m_syncState = 1;
}

void JobPostprocessingWidget::showDisabled()
{
    m_ui->applied_label->setText(tr("Disabled"));
    m_ui->applied_label->setStyleSheet(QString());
    m_ui->applied_label->setEnabled(false);
}

void JobPostprocessingWidget::on_UnSyncAllBGButton_clicked()
{
    Ui_JobPostprocessingWidget* ui = m_ui;
    emit jobPostprocessingAction(DISABLE_ALL);
    ui->BGImagegroupBox->setEnabled(false);
    ui->BGEnablecheckBox->setEnabled(false);
    ui->SyncAllBGButton->setEnabled(true);
    ui->UnSyncAllBGButton->setEnabled(false);
    m_syncState = -1;
    showDisabled();
    ui->applied_label->setVisible(true);
}

void JobPostprocessingWidget::on_jobPostprocessingRadioButton_toggled(bool checked)
{
    m_ui->helpButton->setIcon(QIcon(QLatin1String(kInfoIcon)));
    if (m_syncState <= 0)
        return;
    if (checked) {
        on_SyncAllBGButton_clicked();
    } else {
        m_syncState = 2;
        emit jobPostprocessingAction(DISABLE_ALL);
        showDisabled();
    }
}

void JobPostprocessingWidget::on_BGSlider_valueChanged(int value)
{
    if (m_ui->BGEnablecheckBox->isChecked())
        emit jobPostprocessingAction(APPLY_TO_CURRENT);
    m_ui->BGSlider->setStyleSheet(QLatin1String(value > 70 ? kGreen : value > 50 ? kYellow : kRed));
}

void JobPostprocessingWidget::on_FGSlider_valueChanged(int value)
{
    if (m_ui->BGEnablecheckBox->isChecked())
        emit jobPostprocessingAction(APPLY_TO_CURRENT);
    m_ui->FGSlider->setStyleSheet(QLatin1String(value < 30 ? kGreen : value < 50 ? kYellow : kRed));
}

void JobPostprocessingWidget::on_BGEnablecheckBox_clicked(bool checked)
{
    emit jobPostprocessingAction(checked ? APPLY_TO_CURRENT : REMOVE_FROM_CURRENT);
}
