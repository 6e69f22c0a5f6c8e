#include "GraduatedFilterWidget.h"

#include <QSettings>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
const char kShowKey[] = "ShowGraduatedFilterTool";
}

GraduatedFilterWidget::GraduatedFilterWidget(QWidget* parent)
    : GenericToolWidget(parent)
    , m_showButton(new QToolButton(this))
{
    m_showButton->setObjectName(QStringLiteral("showButton"));
    m_showButton->setCheckable(true);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_showButton);
    m_toolShown = QSettings().value(QLatin1String(kShowKey), false).toBool();
    m_showButton->setChecked(m_toolShown);
    m_showButton->setArrowType(m_toolShown ? Qt::DownArrow : Qt::RightArrow);
}

GraduatedFilterWidget::~GraduatedFilterWidget() = default;

void GraduatedFilterWidget::fillParams(QVXMParams* params)
{
    Q_UNUSED(params);
}

void GraduatedFilterWidget::readParams(const QVXMParams* params)
{
    Q_UNUSED(params);
}

void GraduatedFilterWidget::setGlobalOpsManager(GlobalOperationsManager* manager)
{
    Q_UNUSED(manager);
}

void GraduatedFilterWidget::activeImageAreaChanged(int idxOnPage, ImageArea* area)
{
    Q_UNUSED(idxOnPage);
    Q_UNUSED(area);
}

void GraduatedFilterWidget::setBuiltinLooksSky(QList<LookGroup*> groups)
{
    Q_UNUSED(groups);
}

void GraduatedFilterWidget::setBuiltinLooksFoliage(QList<LookGroup*> green, QList<LookGroup*> brown)
{
    Q_UNUSED(green);
    Q_UNUSED(brown);
}

void GraduatedFilterWidget::pressOnKeyboard()
{
    m_toolShown = !m_toolShown;
    m_showButton->setChecked(m_toolShown);
    m_showButton->setArrowType(m_toolShown ? Qt::DownArrow : Qt::RightArrow);
    QSettings().setValue(QLatin1String(kShowKey), m_toolShown);
}
