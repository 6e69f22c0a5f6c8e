/*
 * Common base of the tool panels: it remembers whether a panel is shown, fills combo boxes with
 * looks, and lets a click on a switched-off control switch it on. Such a click goes from the event
 * filter to enablerPredicate, then to switchOnFor, which picks the action by the type of the
 * group's first widget. The boolean result travels back the same way and says whether the click
 * was used up.
 */
#include "GenericToolWidget.h"

#include <QAbstractSpinBox>
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QRadioButton>
#include <QSettings>
#include <QShowEvent>
#include <QStandardItemModel>
#include <QToolButton>

#include "Look.h"
#include "LookGroup.h"
#include "ModifierButton.h"
#include "ParamHelpers.h"
#include "WidgetEventFilter.h"
#include "StoredSetting.h"

// Outside any namespace, as Q_INIT_RESOURCE requires.
static void initToolPanelResources()
{
    Q_INIT_RESOURCE(toolpanels);
}

namespace {

// These items keep the GUID one role above Qt::UserRole, so a lookup under Qt::UserRole itself
// finds nothing.
const int kGuidRole = Qt::UserRole + 1;

QStandardItem* lookItem(const QString& name, const QString& guid)
{
    auto* item = new QStandardItem(name);
    item->setData(guid, kGuidRole);
    item->setData(name, Qt::ToolTipRole);
    return item;
}

} // namespace

GenericToolWidget::GenericToolWidget(QWidget* parent)
    : QWidget(parent)
    , m_toolShown(false)
    , m_acceptClicksOnDisabled(true)
    , m_groupEnabler(nullptr)
{
    // A static local is initialised once, so the resources are registered when the first panel is
    // built and not again.
    static const bool resources = (initToolPanelResources(), true);
    Q_UNUSED(resources);
}

GenericToolWidget::~GenericToolWidget() = default;

void GenericToolWidget::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    const QString name = objectName();
    setAccessibleName(name);
    // Repeated at each show, so children created since the last one get their names too.
    const QList<QWidget*> descendants = findChildren<QWidget*>();
    for (QWidget* child : descendants)
        child->setAccessibleName(name + QLatin1Char('/') + child->objectName());
}

// The setting is read and applied before the connections exist, so setup itself stores nothing.
// Later changes are always stored under the key; storeState only decides whether m_toolShown
// follows.
void GenericToolWidget::setupShowButton(const QString& key, QAction* action, QToolButton* button, bool storeState)
{
    const bool shown = QSettings().value(key, false).toBool();
    action->setCheckable(true);
    action->setChecked(shown);
    button->setChecked(shown);
    button->setArrowType(shown ? Qt::DownArrow : Qt::RightArrow);
    if (storeState)
        m_toolShown = shown;

    connect(button, &QAbstractButton::toggled, action, &QAction::setChecked);
    // The two-way link does not loop, because toggled is emitted only when the state really
    // changes.
    connect(action, &QAction::toggled, button, &QAbstractButton::setChecked);
    connect(action, &QAction::toggled, this, [this, key, button, storeState](bool checked) {
        button->setArrowType(checked ? Qt::DownArrow : Qt::RightArrow);
        storedsetting::store(key, checked);
        if (storeState)
            m_toolShown = checked;
    });
    addAction(action);
}

bool GenericToolWidget::setBuiltinLooks(QList<LookGroup*> groups, QComboBox* combo, bool withNone)
{
    combo->clear();
    // Tells whether a real look was added; the "None" entry does not count.
    bool anyLook = false;
    const QString zero = QString::fromStdString(stringFromGuid(zeroGuid()));
    for (LookGroup* group : groups) {
        // Parented to the combo box, which deletes the model it replaces.
        auto* model = new QStandardItemModel(combo);
        if (withNone)
            model->appendRow(lookItem(tr("None"), zero));
        const QList<Look*> looks = group->looks();
        for (const Look* look : looks) {
            model->appendRow(lookItem(look->name(), look->guid()));
            anyLook = true;
        }
        combo->setModel(model);
    }
    return anyLook;
}

void GenericToolWidget::setGroupEnabler(QRadioButton* button)
{
    m_groupEnabler = button;
}

void GenericToolWidget::addEnablerGroup(QVector<QWidget*> widgets)
{
    auto* filter = new WidgetEventFilter({ QEvent::MouseButtonRelease }, this);
    filter->setParameters(widgets);
    filter->setFilter([this](QWidget* first, QWidget* watched) { return enablerPredicate(first, watched); });
}

bool GenericToolWidget::enablerPredicate(QWidget* first, QWidget* watched)
{
    // A panel that is off as a whole (no photograph to edit) switches
    // nothing on.
    if (!first || !m_acceptClicksOnDisabled || !isEnabled())
        return false;
    // A number box that the click switches on takes the keyboard, as a
    // click on a box that is on does, so that what is typed next goes into
    // it and not to the window's keys.
    auto* box = qobject_cast<QAbstractSpinBox*>(watched);
    // Read before the switch, since afterwards a box that was already on could not be told from
    // one just enabled. Only the latter gets the focus and has its text selected.
    const bool boxWasOff = box && !box->isEnabled();
    const bool consumed = switchOnFor(first);
    if (boxWasOff && box->isEnabled()) {
        box->setFocus(Qt::MouseFocusReason);
        box->selectAll();
    }
    return consumed;
}

bool GenericToolWidget::switchOnFor(QWidget* first)
{
    // Check boxes come first because they are also abstract buttons: the general case would click
    // one, and a click on a checked box would uncheck it.
    if (auto* box = qobject_cast<QCheckBox*>(first))
        return enableCheckbox(box);
    // Only the group is switched on here, and false is returned so that the click is not reported
    // as used up.
    if (qobject_cast<ModifierButton*>(first)) {
        switchGroupOn();
        return false;
    }
    if (auto* button = qobject_cast<QAbstractButton*>(first))
        return enableClickable(button);
    return enableGroup();
}

void GenericToolWidget::switchGroupOn()
{
    if (m_groupEnabler && !m_groupEnabler->isChecked())
        m_groupEnabler->setChecked(true);
}

// The group is switched on even when the box was already checked; the result is true only if the
// box itself changed.
bool GenericToolWidget::enableCheckbox(QCheckBox* box)
{
    switchGroupOn();
    if (box->isChecked())
        return false;
    box->setChecked(true);
    return true;
}

// Returns true only when this call switched the group on; without an enabler, or with the group
// already on, the click is left to the widget.
bool GenericToolWidget::enableGroup()
{
    if (!m_groupEnabler || m_groupEnabler->isChecked())
        return false;
    m_groupEnabler->setChecked(true);
    return true;
}

bool GenericToolWidget::enableClickable(QAbstractButton* button)
{
    switchGroupOn();
    // The group is on by now, so the click's handlers run with it enabled. A disabled button
    // ignores click().
    button->click();
    return true;
}
