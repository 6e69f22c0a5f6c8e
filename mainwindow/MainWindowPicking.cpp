// Picking a screen colour for the selective-colour panel with the
// eyedropper.

#include "MainWindow.h"

#include "ui_mainwindow.h"

#include "PageGridView.h"
#include "QColorPickingEventFilter.h"
#include "SelectiveColorWidget.h"
#include "SingleImageArea.h"
#include "SpaceBarFilter.h"

#include <QAction>
#include <QApplication>
#include <QIcon>
#include <QMouseEvent>

namespace {

QCursor eyedropperCursor()
{
    const QPixmap pixmap = QIcon(QStringLiteral(":/Style/Images/eyedropper_cursor.svg")).pixmap(20, 20);
    // An icon may deliver a smaller pixmap than asked for. Scaling brings it to 20 pixels, so the
    // hotspot at 10, 10 lies in its middle.
    return QCursor(pixmap.scaled(20, 20, Qt::KeepAspectRatio, Qt::SmoothTransformation), 10, 10);
}

} // namespace

QColor MainWindow::grabScreenColor(const QPoint& pos, int width, int height)
{
    return SingleImageArea::grabScreenColor(pos, width, height);
}

// Null when there is no active area or it is of another class; callers test for that.
SingleImageArea* MainWindow::activeSingleImageArea() const
{
    return qobject_cast<SingleImageArea*>(ui->pageGridView->activeSingleArea());
}

// Enters or leaves the eyedropper mode. With the window as a filter on the whole application, a
// press on any of its widgets reaches eventFilter first, which passes it to mousePressEvent to
// take the colour.
void MainWindow::selectColor(bool on)
{
    m_colorPicking = on;
    if (!on) {
        endColorPicking();
        return;
    }
    // No screen-recording permission to ask for on X11.
    qApp->installEventFilter(this);
    SingleImageArea* area = activeSingleImageArea();
    // The double view keeps its drag mode. endColorPicking makes the same test before it restores
    // hand dragging, so the two must stay alike.
    if (area && !ui->doubleViewButton->isChecked())
        area->setDragMode(QGraphicsView::NoDrag);
    QApplication::setOverrideCursor(eyedropperCursor());
    if (area)
        area->setSelectiveColorMode(true);
}

// Leaves the picking mode; the caller gives the colour, if any.
void MainWindow::endColorPicking()
{
    m_colorPicking = false;
    qApp->removeEventFilter(this);
    // Installing a filter that is already present only moves it to the front, so repeated calls do
    // not add a second one.
    ui->homeScreen->installEventFilter(this);
    if (m_spaceBarFilter)
        qApp->installEventFilter(m_spaceBarFilter);
    SingleImageArea* area = activeSingleImageArea();
    if (area) {
        area->setSelectiveColorMode(false);
        if (!ui->doubleViewButton->isChecked())
            area->setDragMode(QGraphicsView::ScrollHandDrag);
    }
    if (QApplication::overrideCursor())
        QApplication::restoreOverrideCursor();
}

void MainWindow::colorSelected(int hue, int saturation, int lightness)
{
    endColorPicking();
    ui->selectiveColorWidget->setColorHue(hue, saturation, lightness);
}

// Reached from Qt and, while picking, directly from eventFilter. The event may belong to any
// widget and carry that widget's coordinates, so the global cursor position is used instead.
void MainWindow::mousePressEvent(QMouseEvent* event)
{
    if (!m_colorPicking) {
        QMainWindow::mousePressEvent(event);
        return;
    }
    // The colour is taken here; no filter is left behind on the window.
    const QColor color = grabScreenColor(QCursor::pos(), 9, 9);
    int hue = 0;
    int saturation = 0;
    int lightness = 0;
    // A pure grey has no hue, and getHsl reports -1 for it.
    color.getHsl(&hue, &saturation, &lightness);
    setCursor(Qt::ArrowCursor);
    colorSelected(hue, saturation, lightness);
}

// With several modifiers held, Shift wins over Alt and Alt over Control: Shift+Control with the
// left button triggers shiftLeftAction. Control uses one action for both buttons, and other
// modifiers alone trigger nothing.
void MainWindow::performQuickCorrect(Qt::MouseButton button, Qt::KeyboardModifiers modifiers,
    QAction* shiftLeftAction, QAction* shiftRightAction, QAction* leftAction, QAction* rightAction,
    QAction* altLeftAction, QAction* altRightAction, QAction* controlAction)
{
    if (button != Qt::LeftButton && button != Qt::RightButton)
        return;
    const bool left = button == Qt::LeftButton;
    QAction* action = nullptr;
    if (modifiers == Qt::NoModifier)
        action = left ? leftAction : rightAction;
    else if (modifiers & Qt::ShiftModifier)
        action = left ? shiftLeftAction : shiftRightAction;
    else if (modifiers & Qt::AltModifier)
        action = left ? altLeftAction : altRightAction;
    else if (modifiers & Qt::ControlModifier)
        action = controlAction;
    if (action)
        action->activate(QAction::Trigger);
}

QColor MainWindow::pickScreenColor()
{
    // Created on the first call and kept, so later calls do not install another filter.
    if (!m_pickingFilter) {
        m_pickingFilter = new QColorPickingEventFilter(this);
        installEventFilter(m_pickingFilter);
    }
    return grabScreenColor(QCursor::pos(), 9, 9);
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event)
{
    // Not taken here, the key goes on to the window's shortcuts.
    if (leavesUndoKeyToWindow(watched, event)) {
        event->ignore();
        return true;
    }
    // Returning true keeps the press from the widget under the cursor, so picking a colour over a
    // button does not click it. Moves are held back as well; other events go on.
    if (m_colorPicking) {
        if (event->type() == QEvent::MouseButtonPress) {
            mousePressEvent(static_cast<QMouseEvent*>(event));
            return true;
        }
        if (event->type() == QEvent::MouseMove)
            return true;
    }
    if (watched == ui->homeScreen && event->type() == QEvent::MouseButtonPress) {
        const QPoint pos = static_cast<QMouseEvent*>(event)->pos();
        // While the home screen is busy the click is not taken and goes on to the base class.
        if (QRect(0, 0, ui->homeScreen->width(), ui->homeScreen->height()).contains(pos) && !isHomeScreenBusy()) {
            on_actionOpen_triggered();
            return true;
        }
    }
    return QMainWindow::eventFilter(watched, event);
}
