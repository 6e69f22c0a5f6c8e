#include "PageItemWidget.h"

#include <QFile>

#include "Environment.h"
#include "ImageArea.h"
#include "ModifierButton.h"
#include "Preset.h"
#include "ui_PageItemWidget.h"

// The style sheet is a resource of this static library.
static void initQuickCorrectResources()
{
    Q_INIT_RESOURCE(quickcorrect);
}

namespace {

constexpr int kMaxExposureShown = 150;

QString styleSheetText()
{
    initQuickCorrectResources();
    QFile file(QStringLiteral(":/Style/quickcorrect-styles.css"));
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(file.readAll());
}

} // namespace

PageItemWidget::PageItemWidget(QWidget* parent)
    : QWidget(parent)
    , m_ui(new Ui::PageItemWidget)
{
    m_ui->setupUi(this);
    if (Environment::aiEngine())
        m_ui->exposureButton->hide();
    setStyleSheet(styleSheetText());
    m_ui->imageArea->setDisplayMode(AbstractImageArea::DisplayMode(2));
    connectButtons();
}

PageItemWidget::~PageItemWidget()
{
    delete m_ui;
}

ImageArea* PageItemWidget::imageArea() const
{
    return m_ui->imageArea;
}

ModifierButton* PageItemWidget::button(QuickCorrectAction action) const
{
    switch (action) {
    case QC_STRENGTH:
        return m_ui->strengthButton;
    case QC_EXPOSURE:
        return m_ui->exposureButton;
    case QC_RED:
        return m_ui->redChannelButton;
    case QC_GREEN:
        return m_ui->greenChannelButton;
    case QC_BLUE:
        return m_ui->blueChannelButton;
    }
    return nullptr;
}

void PageItemWidget::connectButtons()
{
    m_ui->strengthButton->setTextFormat(QStringLiteral("%1: %2").arg(tr("S")));
    m_ui->exposureButton->setTextFormat(QStringLiteral("%1: %2").arg(tr("E")));
    for (QuickCorrectAction action : { QC_RED, QC_GREEN, QC_BLUE })
        button(action)->setTextFormat(QStringLiteral("%2"));
    for (QuickCorrectAction action : { QC_STRENGTH, QC_EXPOSURE, QC_RED, QC_GREEN, QC_BLUE }) {
        connect(button(action), qOverload<Qt::MouseButton, Qt::KeyboardModifiers>(&ModifierButton::clicked), this,
            [this, action](Qt::MouseButton mouse, Qt::KeyboardModifiers modifiers) {
                emit quickCorrectChanged(action, mouse, modifiers);
            },
            Qt::DirectConnection);
    }
}

void PageItemWidget::setVxmImage(SharedVxmImage image)
{
    if (m_image)
        m_image->disconnect(this);
    m_image = image;
    m_ui->imageArea->setVxmImage(image);
    setQuickCorrectValues(image);
}

void PageItemWidget::unloadItem()
{
    m_ui->imageArea->setVxmImage(SharedVxmImage());
}

void PageItemWidget::setQuickCorrectValues(SharedVxmImage image)
{
    if (!image)
        return;
    const QSharedPointer<Preset> preset = image->preset();
    if (!preset || !preset->paramsStack() || preset->paramsStack()->count() < 1)
        return;
    const VXMParams* p = preset->params(0);
    setQuickCorrectValue(QC_STRENGTH, p->bDynamic ? p->iDynamic : 0);
    setQuickCorrectValue(QC_EXPOSURE, image->exposureStrength());
    setQuickCorrectValue(QC_RED, p->iDeltaR);
    setQuickCorrectValue(QC_GREEN, p->iDeltaG);
    setQuickCorrectValue(QC_BLUE, p->iDeltaB);
}

void PageItemWidget::setQuickCorrectValue(QuickCorrectAction action, int value)
{
    ModifierButton* target = button(action);
    if (!target)
        return;
    if (action == QC_EXPOSURE)
        value = qMin(value, kMaxExposureShown);
    target->setValue(value);
}

int PageItemWidget::quickCorrectValue(QuickCorrectAction action) const
{
    const ModifierButton* target = button(action);
    return target ? target->value().toInt() : 0;
}

void PageItemWidget::setVisibleQuickCorrectButtons(bool visible, bool keepSpace)
{
    QSizePolicy policy = m_ui->quickCorrectButtons->sizePolicy();
    policy.setRetainSizeWhenHidden(keepSpace);
    m_ui->quickCorrectButtons->setSizePolicy(policy);
    m_ui->quickCorrectButtons->setVisible(visible);
}
