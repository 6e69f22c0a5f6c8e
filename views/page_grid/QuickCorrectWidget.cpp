#include "QuickCorrectWidget.h"

#include <QAction>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QFile>
#include <QSettings>
#include <QUrl>

#include "Environment.h"
#include "ModifierButton.h"
#include "ui_QuickCorrectWidget.h"

// The style sheet is a resource of this static library.
static void initQuickCorrectResources()
{
    Q_INIT_RESOURCE(quickcorrect);
}

namespace {

const char kFoldKey[] = "ShowQuickCorrectionsTool";

void trigger(QAction* action)
{
    if (action)
        action->activate(QAction::Trigger);
}

} // namespace

QuickCorrectWidget::QuickCorrectWidget(QWidget* parent)
    : GenericToolWidget(parent)
    , m_ui(new Ui::QuickCorrectWidget)
{
    m_ui->setupUi(this);
    initQuickCorrectResources();
    QFile style(QStringLiteral(":/Style/quickcorrect-styles.css"));
    if (style.open(QIODevice::ReadOnly))
        setStyleSheet(QString::fromUtf8(style.readAll()));
    setFixedWidth(305);

    auto* fold = new QAction(this);
    fold->setCheckable(true);
    fold->setShortcutContext(Qt::WindowShortcut);
    addAction(fold);
    const bool shown = QSettings().value(QLatin1String(kFoldKey), true).toBool();
    m_ui->showButton->setChecked(shown);
    m_ui->groupBox->setVisible(shown);
    m_ui->showButton->setArrowType(shown ? Qt::DownArrow : Qt::RightArrow);
    fold->setChecked(shown);
    connect(m_ui->showButton, &QAbstractButton::toggled, fold, &QAction::setChecked);
    connect(fold, &QAction::toggled, m_ui->showButton, &QAbstractButton::setChecked);
    connect(fold, &QAction::toggled, this, [this](bool on) {
        m_ui->showButton->setArrowType(on ? Qt::DownArrow : Qt::RightArrow);
        QSettings().setValue(QLatin1String(kFoldKey), on);
    });

    connect(m_ui->quickCorrectionsRadioButton, &QAbstractButton::toggled, this, &QuickCorrectWidget::changed);
    setGroupEnabler(m_ui->quickCorrectionsRadioButton);
    for (QWidget* w : { static_cast<QWidget*>(m_ui->exposureBigButton), static_cast<QWidget*>(m_ui->redChannelButton),
             static_cast<QWidget*>(m_ui->greenChannelButton), static_cast<QWidget*>(m_ui->blueChannelButton),
             static_cast<QWidget*>(m_ui->skipButton), static_cast<QWidget*>(m_ui->syncButton),
             static_cast<QWidget*>(m_ui->copyButton), static_cast<QWidget*>(m_ui->pasteButton) })
        addEnablerGroup({ w });

    connectQCButtons();

    m_ui->helpButton->hide();
    m_ui->exposureBigButton->setVisible(Environment::aiEngine() == nullptr);
}

QuickCorrectWidget::~QuickCorrectWidget()
{
    delete m_ui;
}

void QuickCorrectWidget::connectQCButtons()
{
    struct Entry {
        ModifierButton* button;
        QString name;
        QuickCorrectAction action;
    };
    const Entry entries[] = {
        { m_ui->exposureBigButton, tr("Exposure"), QC_EXPOSURE },
        { m_ui->redChannelButton, tr("R"), QC_RED },
        { m_ui->greenChannelButton, tr("G"), QC_GREEN },
        { m_ui->blueChannelButton, tr("B"), QC_BLUE },
    };
    for (const Entry& e : entries) {
        e.button->setTextFormat(QStringLiteral("%1: %2").arg(e.name));
        const QuickCorrectAction action = e.action;
        connect(e.button, qOverload<Qt::MouseButton, Qt::KeyboardModifiers>(&ModifierButton::clicked), this,
            [this, action](Qt::MouseButton mouse, Qt::KeyboardModifiers modifiers) {
                emit quickCorrectChanged(action, mouse, modifiers);
                emit changed(false);
            },
            Qt::DirectConnection);
    }
}

void QuickCorrectWidget::setupActions(QAction* sync, QAction* copy, QAction* paste, QAction* skip)
{
    m_syncAction = sync;
    m_copyAction = copy;
    m_pasteAction = paste;
    m_skipAction = skip;
}

void QuickCorrectWidget::setImage(SharedVxmImage image)
{
    if (m_image)
        m_image->disconnect(this);
    m_image = image;
    if (m_image) {
        connect(m_image.data(), &VxmImage::requestImageChange, this, [this] {
            if (m_image)
                m_ui->skipButton->setChecked(m_image->isSkipped());
        });
    }
}

void QuickCorrectWidget::setQuickCorrectValue(QuickCorrectAction action, int value)
{
    const bool blocked = blockSignals(true);
    switch (action) {
    case QC_EXPOSURE:
        m_ui->exposureBigButton->setValue(qBound(-100, value, 150));
        break;
    case QC_RED:
        m_ui->redChannelButton->setValue(value);
        break;
    case QC_GREEN:
        m_ui->greenChannelButton->setValue(value);
        break;
    case QC_BLUE:
        m_ui->blueChannelButton->setValue(value);
        break;
    default:
        break;
    }
    blockSignals(blocked);
}

void QuickCorrectWidget::fillParams(QVXMParams* params)
{
    VXMParams* p = layer0(params);
    if (!p)
        return;
    p->bGroupQuickCorrect = m_ui->quickCorrectionsRadioButton->isChecked();
    p->iDeltaR = m_ui->redChannelButton->value().toInt();
    p->iDeltaG = m_ui->greenChannelButton->value().toInt();
    p->iDeltaB = m_ui->blueChannelButton->value().toInt();
}

void QuickCorrectWidget::readParams(const QVXMParams* params)
{
    const VXMParams* p = layer0(params);
    if (!p)
        return;
    const bool blocked = blockSignals(true);
    m_ui->quickCorrectionsRadioButton->setChecked(p->bGroupQuickCorrect);
    const bool radioBlocked = m_ui->quickCorrectionsRadioButton->blockSignals(true);

    m_ui->skipButton->setChecked(p->bSkip);
    m_ui->skipButton->setText(p->bSkip ? tr("SKIPPED") : tr("SKIP"));

    int exposure = p->ASSOn && m_autoExposureShown ? m_autoExposure : p->iStrength;
    if (exposure == 0 && QCoreApplication::applicationName().contains(QLatin1String("Deskline")))
        exposure = p->bGroupFinishing && p->bFinishExposure ? p->iFinishExposure : 0;
    setQuickCorrectValue(QC_EXPOSURE, exposure);
    setQuickCorrectValue(QC_RED, p->iDeltaR);
    setQuickCorrectValue(QC_GREEN, p->iDeltaG);
    setQuickCorrectValue(QC_BLUE, p->iDeltaB);

    m_ui->quickCorrectionsRadioButton->blockSignals(radioBlocked);
    blockSignals(blocked);
}

void QuickCorrectWidget::postApply(QVXMParams* params, VXMDetector* detector)
{
    const VXMParams* p = layer0(params);
    const bool blocked = blockSignals(true);
    if (p && p->ASSOn && detector && detector->bAutoExposureDone) {
        setQuickCorrectValue(QC_EXPOSURE, detector->iAutoexposure);
        m_autoExposure = detector->iAutoexposure;
        m_autoExposureShown = true;
    } else {
        m_autoExposureShown = false;
    }
    blockSignals(blocked);
}

void QuickCorrectWidget::on_quickCorrectionsRadioButton_toggled(bool checked)
{
    Q_UNUSED(checked);
    m_ui->helpButton->setIcon(QIcon(QStringLiteral(":/Style/Images/info.svg")));
}

void QuickCorrectWidget::on_helpButton_clicked()
{
    // The address passes through Environment::configString, so an
    // override file may replace it.
    QDesktopServices::openUrl(Environment::panelHelpUrl(QStringLiteral("quickcorrect")));
}

void QuickCorrectWidget::on_syncButton_clicked() { trigger(m_syncAction); }
void QuickCorrectWidget::on_copyButton_clicked() { trigger(m_copyAction); }
void QuickCorrectWidget::on_pasteButton_clicked() { trigger(m_pasteAction); }
void QuickCorrectWidget::on_skipButton_clicked() { trigger(m_skipAction); }
