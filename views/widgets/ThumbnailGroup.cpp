/*
 * Shows a titled group of thumbnails in a two-column grid that expands and collapses under its
 * title row. The group box's checked state doubles as the expanded state, and a title click only
 * announces the wanted state: the group changes when setExpanded() is called. Look variants are
 * dynamic properties for the style, and a category item also gets an apply button, pinned to the
 * top right corner and shown only along with the title.
 */
#include "ThumbnailGroup.h"

#include <QGridLayout>
#include <QIcon>
#include <QMouseEvent>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionGroupBox>
#include <QStylePainter>

#include "ui_ThumbnailGroup.h"

// Outside any namespace, as Q_INIT_RESOURCE requires.
static void initThumbnailGroupResources()
{
    Q_INIT_RESOURCE(thumbnailgroups);
}

const QMargins ThumbnailGroup::expandedGroupMargins(0, 15, 0, 0);
const QMargins ThumbnailGroup::collapsedGroupMargins(0, 1, 0, 0);

namespace {

// The title row is 15 pixels high.
const int kTitleBottom = 14;

} // namespace

ThumbnailGroup::ThumbnailGroup(QWidget* parent)
    : QGroupBox(parent)
    , m_ui(new Ui_ThumbnailGroup)
{
    // Runs before setupUi(), so that resources the form may refer to are already registered.
    initThumbnailGroupResources();
    m_ui->setupUi(this);
    setExpanded(false);
}

ThumbnailGroup::~ThumbnailGroup()
{
    delete m_ui;
}

void ThumbnailGroup::addPreviewItem(QWidget* item)
{
    // The position follows from the item count alone: with 5 items present the next goes to row 2,
    // column 1.
    const int n = m_ui->gridLayout->count();
    m_ui->gridLayout->addWidget(item, n / 2, n % 2);
}

// Closes gaps left by removed items. The widgets are collected first because emptying the grid
// deletes the layout items, though not the widgets; the grid must be empty before refilling, as
// addPreviewItem() counts from it.
void ThumbnailGroup::reposition()
{
    QGridLayout* grid = m_ui->gridLayout;
    QList<QWidget*> widgets;
    for (int i = 0; i < grid->count(); ++i)
        if (QWidget* widget = grid->itemAt(i)->widget())
            widgets << widget;
    while (QLayoutItem* item = grid->takeAt(0))
        delete item;
    for (QWidget* widget : qAsConst(widgets))
        addPreviewItem(widget);
}

void ThumbnailGroup::setExpanded(bool expanded)
{
    m_ui->verticalLayout->setContentsMargins(expanded ? expandedGroupMargins : collapsedGroupMargins);
    m_ui->contentsFrame->setVisible(expanded);
    setChecked(expanded);
    // An unchecked, checkable QGroupBox disables its children; the apply button has to stay usable
    // while collapsed.
    if (m_applyButton)
        m_applyButton->setEnabled(true);
}

void ThumbnailGroup::setShowTitle(bool show)
{
    setStyleProperty("showTitle", show);
    // Without a title there is no row to click, so a collapsed group could not be opened by mouse.
    if (!show)
        setExpanded(true);
    if (m_applyButton)
        m_applyButton->setVisible(show);
    m_showTitle = show;
}

void ThumbnailGroup::setPreInstalled(bool preInstalled)
{
    m_preInstalled = preInstalled;
    setStyleProperty("preinstalled", preInstalled);
}

void ThumbnailGroup::setSelected(bool selected)
{
    setStyleProperty("itemSelected", selected);
}

void ThumbnailGroup::setIsCategoryItem(bool category)
{
    setStyleProperty("categoryItem", category);
    // The button is made at most once, so repeated calls cannot connect the click twice.
    if (!category || m_applyButton)
        return;
    m_applyButton = new QPushButton(this);
    m_applyButton->show();
    m_applyButton->setEnabled(true);
    m_applyButton->raise();
    m_applyButton->setWhatsThis(QStringLiteral("Apply button"));
    m_applyButton->setToolTip(tr("<p>Click to apply the Scene Detection Preset</p>"));
    m_applyButton->resize(20, 20);
    m_applyButton->setIcon(QIcon(QStringLiteral(":/Style/Images/play-orange.svg")));
    m_applyButton->setStyleSheet(QStringLiteral("background:transparent"));
    connect(m_applyButton, &QPushButton::clicked, this, &ThumbnailGroup::requestCategoryPreset);
    m_applyButton->move(width() - m_applyButton->width(), 0);
    // Follows the current title state, so this method and setShowTitle() may be called in either
    // order.
    m_applyButton->setVisible(m_showTitle);
}

// Touches only the frame; margins and the checked state stay as they are.
void ThumbnailGroup::toggleGridVisibility(bool visible)
{
    m_ui->contentsFrame->setVisible(visible);
}

void ThumbnailGroup::setStyleProperty(const char* name, bool value)
{
    setProperty(name, value);
    // Style sheet rules that select on a property are not evaluated again when it changes;
    // polishing anew applies them.
    style()->unpolish(this);
    style()->polish(this);
}

void ThumbnailGroup::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    event->accept();
    // Rounded y 0 to 14 is the title: 14.4 counts, 14.5 rounds to 15 and does not. Left presses
    // below it are accepted without a signal.
    if (m_showTitle && qRound(event->localPos().y()) <= kTitleBottom) {
        emit expandedChanged(!isChecked());
        emit selected();
    }
}

void ThumbnailGroup::mouseReleaseEvent(QMouseEvent* event)
{
    event->ignore();
}

// The base QWidget handler would treat the double-click as another press and toggle a second time.
void ThumbnailGroup::mouseDoubleClickEvent(QMouseEvent* event)
{
    event->ignore();
}

void ThumbnailGroup::resizeEvent(QResizeEvent*)
{
    if (m_applyButton)
        m_applyButton->move(width() - m_applyButton->width(), 0);
}

void ThumbnailGroup::paintEvent(QPaintEvent*)
{
    QStylePainter painter(this);
    QStyleOptionGroupBox option;
    initStyleOption(&option);
    painter.drawComplexControl(QStyle::CC_GroupBox, option);
}
