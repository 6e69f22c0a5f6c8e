// The window's keyboard actions that the form does not declare: zoom, view
// toggles, modes and tool tabs, full screen, side panels, quick corrections,
// paging and the keys that accept or cancel the operation in progress.

#include "MainWindow.h"

#include "ui_mainwindow.h"

#include "ColorGradeWidget.h"
#include "CropWidget.h"
#include "FilmStripWidget.h"
#include "ImageArea.h"
#include "OpenFileManager.h"
#include "PageGridView.h"
#include "Preset.h"
#include "QuickCorrectAction.h"
#include "QuickCorrectWidget.h"
#include "StrengthWidget.h"

#include <QAbstractSpinBox>
#include <QAction>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <algorithm>

namespace {

// Bound of a colour delta in both directions. It serves the clamp in changeColorChannel and, as
// -255 and 255, the minimum and maximum steps of the three channel rows.
const int kChannelLimit = 255;

// Positions within one row of m_quickCorrectActions. setUpShortCuts appends a row in exactly this
// order, the four keyed steps first and then minimum, maximum and reset, so a change of order here
// has to be made there too, or a click runs the wrong step.
enum Step { PlusFive, MinusFive, PlusOne, MinusOne, Minimum, Maximum, Reset, StepCount };

} // namespace

// The window owns the action even when another widget carries it. The carrier still matters: Qt
// lets a window shortcut fire only while a widget holding the action is visible and enabled, so a
// key attached to a hidden panel is dead until the panel shows.
QAction* MainWindow::addWindowAction(const QKeySequence& key, QWidget* attachedTo)
{
    auto* action = new QAction(this);
    // An empty sequence leaves the action without a key; zoom in and accept are made this way and
    // then take two keys through setShortcuts.
    if (!key.isEmpty())
        action->setShortcut(key);
    action->setShortcutContext(Qt::WindowShortcut);
    (attachedTo ? attachedTo : static_cast<QWidget*>(this))->addAction(action);
    return action;
}

// With relative set, value is added to the present strength, otherwise it replaces it. The sum is
// clamped afterwards: a strength of 98 and a step of +5 give 103, stored as 100.
void MainWindow::changeDynamicStrength(int value, bool relative)
{
    if (!currentImageEditable() || !m_currentImage->preset())
        return;
    // A copy of the record, so the preset in use keeps its values until setCorrectionParams
    // receives the whole changed record.
    VXMParams params = *m_currentImage->preset()->params(0);
    params.iDynamic = std::clamp(relative ? params.iDynamic + value : value, 0, 100);
    // Set whatever the value is, so a step also switches the flag on when it was off, and a
    // strength of 0 leaves it on.
    params.bDynamic = true;
    m_currentImage->setCorrectionParams(params, QStringLiteral("dynamicStrength"), PUSH);
}

// Channels 0, 1 and 2 pick the red, green and blue delta. Another number changes no delta, yet
// still sets the group flag and submits the record. A green delta of 253 with a step of +5 gives
// 258, stored as 255.
void MainWindow::changeColorChannel(int channel, int value, bool relative)
{
    if (!currentImageEditable() || !m_currentImage->preset())
        return;
    VXMParams params = *m_currentImage->preset()->params(0);
    params.bGroupQuickCorrect = true;
    int32_t* member = channel == 0 ? &params.iDeltaR : channel == 1 ? &params.iDeltaG : channel == 2 ? &params.iDeltaB : nullptr;
    if (member)
        *member = std::clamp(relative ? *member + value : value, -kChannelLimit, kChannelLimit);
    m_currentImage->setCorrectionParams(params, QStringLiteral("color"), PUSH);
}

// A number box's text field takes the undo and redo keys for its own text
// whenever it has the focus. Once a typed value is taken (Return, or the box
// losing the focus) nothing of the typing is left to undo there, and the keys
// go to the window's undo stack, as after a slider drag.
void MainWindow::watchNumberBoxUndoKeys()
{
    // The search sees the boxes that exist at this moment, so this has to run after the form and
    // its panels are built; a box created later is not watched.
    for (QAbstractSpinBox* box : findChildren<QAbstractSpinBox*>()) {
        QLineEdit* edit = box->findChild<QLineEdit*>();
        if (!edit)
            continue;
        // Both objects are watched because leavesUndoKeyToWindow accepts either the box or its
        // text field as the receiver of the key.
        box->installEventFilter(this);
        edit->installEventFilter(this);
        // With the field as context object the connection ends when the field is destroyed, so the
        // captured pointer is not used after that.
        connect(box, &QAbstractSpinBox::editingFinished, edit, [edit] {
            // The same text again empties the field's undo history.
            if (edit->isUndoAvailable() || edit->isRedoAvailable())
                edit->setText(edit->text());
        });
    }
}

// Answers whether the text field has nothing left for this key. Qt sends ShortcutOverride to the
// focus widget before it looks for a shortcut, and a widget that accepts it keeps the key. While
// typed digits can still be undone, Ctrl+Z gives false and stays with the field; after Return has
// emptied the history it gives true, and the window's undo can have it.
bool MainWindow::leavesUndoKeyToWindow(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::ShortcutOverride)
        return false;
    const auto* key = static_cast<QKeyEvent*>(event);
    const bool undo = key->matches(QKeySequence::Undo);
    if (!undo && !key->matches(QKeySequence::Redo))
        return false;
    auto* box = qobject_cast<QAbstractSpinBox*>(watched);
    // A watched text field leads to its box through its parent. A line edit that sits in something
    // other than a number box ends with no box, and the answer is false.
    if (!box && qobject_cast<QLineEdit*>(watched))
        box = qobject_cast<QAbstractSpinBox*>(watched->parent());
    const QLineEdit* edit = box ? box->findChild<QLineEdit*>() : nullptr;
    if (!edit)
        return false;
    // The two directions are judged apart: after the field's one change is undone, undo goes to
    // the window while redo still belongs to the field.
    return undo ? !edit->isUndoAvailable() : !edit->isRedoAvailable();
}

// Hides or shows both side bars and the film strip together. If one side bar is visible, the first
// press hides all three, and the next shows all three, including one that was hidden before.
// Outside the Edit and colour grade modes the key does nothing.
void MainWindow::togglePanels()
{
    if (!ui->modeButtonEdit->isChecked() && !ui->modeButtonColorGrade->isChecked())
        return;
    bool shown = ui->left_toolbar->isVisibleTo(this) || ui->right_toolbar->isVisibleTo(this);
    // With both side bars hidden by their own flag the film strip alone decides: if it is on, this
    // press hides it instead of bringing the bars back.
    if (ui->left_toolbar->isHidden() && ui->right_toolbar->isHidden())
        shown = ui->filmStripWidget->toggled();
    const bool show = !shown;
    onLeftToolBarToggled(show);
    onRightToolBarToggled(show);
    ui->filmStripWidget->toggle(show);
    // The text names what the next press will do, so it follows the state before this one.
    m_panelsAction->setText(shown ? tr("Show Panels") : tr("Hide Panels"));
}

// Steps through three states: both bars, right only, left only, then both again. No bar at all
// also leads to both. The film strip is not part of the cycle.
void MainWindow::cyclePanels()
{
    const bool left = !ui->left_toolbar->isHidden();
    const bool right = !ui->right_toolbar->isHidden();
    if (left && right) {
        onLeftToolBarToggled(false);
    } else if (right) {
        onRightToolBarToggled(false);
        onLeftToolBarToggled(true);
    } else {
        onLeftToolBarToggled(true);
        onRightToolBarToggled(true);
    }
}

// The action number is a row index, so the values of QuickCorrectAction must follow the order of
// the quantities table in setUpShortCuts: strength, exposure, then channels 0 to 2. A number
// outside the table, or a call before the table is filled, is ignored.
void MainWindow::dispatchQuickCorrect(int action, Qt::MouseButton button, Qt::KeyboardModifiers modifiers)
{
    if (action < 0 || action >= m_quickCorrectActions.size())
        return;
    const QList<QAction*>& steps = m_quickCorrectActions.at(action);
    // The parameter order here differs from the row order, +1 and -1 coming before +5 and -5,
    // which is why the steps are picked by name.
    performQuickCorrect(button, modifiers, steps.at(PlusOne), steps.at(MinusOne), steps.at(PlusFive),
        steps.at(MinusFive), steps.at(Minimum), steps.at(Maximum), steps.at(Reset));
}

// Call once, after the form and m_fileManager exist, because connections are made to both at once.
// A second call would append the quick correction rows again and register the same keys twice,
// which Qt treats as ambiguous and does not trigger.
void MainWindow::setUpShortCuts()
{
    // Zoom.
    QAction* fitToggle = addWindowAction(QKeySequence(Qt::Key_Z));
    connect(fitToggle, &QAction::triggered, this, [this] {
        ImageArea* area = activeImageArea();
        if (!area)
            return;
        // From fit the view goes to one image pixel per screen pixel, and from any other zoom back
        // to fit. The ratio converts to logical pixels: on a display with a ratio of 2 the zoom
        // passed is 0.5.
        if (area->zoomMode() == AbstractImageArea::ZOOM_FIT)
            area->setZoom(float(1.0 / m_devicePixelRatio), QPoint());
        else
            area->setZoomMode(AbstractImageArea::ZOOM_FIT);
    });

    QAction* fill = addWindowAction(QKeySequence(Qt::Key_At), ui->zoomToFillButton);
    fill->setCheckable(true);
    connect(fill, &QAction::triggered, this, [this, fill](bool checked) {
        if (checked) {
            // The zoom lock is lifted for the change of mode and then put back to what the lock
            // button shows, so filling does not alter the user's choice.
            ui->pageGridView->toggleZoomLock(false);
            ui->pageGridView->setZoomMode(AbstractImageArea::ZOOM_FILL);
            ui->pageGridView->toggleZoomLock(ui->zoomLockButton->isChecked());
        } else {
            ui->pageGridView->setZoomMode(AbstractImageArea::ZOOM_FIT);
        }
        // setChecked emits toggled but not clicked, so bringing the button in step does not start
        // the action again through the clicked connection at the end of this method.
        ui->zoomToFillButton->setChecked(checked);
        fill->setChecked(checked);
    });

    QAction* clipping = addWindowAction(QKeySequence(Qt::Key_J), ui->clippingWarningButton);
    // Carried by the window as well as the button, so the key keeps working while the button is
    // hidden.
    addAction(clipping);
    clipping->setCheckable(true);
    connect(clipping, &QAction::triggered, this, [this, clipping](bool checked) {
        ui->cropWidget->setClippingButtonsState(checked, checked);
        onHistogramClippingChanged(checked, checked);
        // Needed for clicks on the tool bar button: they emit triggered directly, without toggling
        // the action, so its own state has to be set here.
        clipping->setChecked(checked);
        ui->colorGradeWidget->setClippingButtonsState(checked, checked);
    });
    // Checked only when both warnings are on. With just one of them on the action is unchecked,
    // and the next J turns both on. setChecked does not emit triggered, so this does not run the
    // handler above.
    auto followClipping = [clipping](bool whites, bool blacks) { clipping->setChecked(whites && blacks); };
    connect(ui->cropWidget, &CropWidget::changed, clipping, followClipping);
    connect(ui->colorGradeWidget, &ColorGradeWidget::changed, clipping, followClipping);

    QAction* fit = addWindowAction(QKeySequence(Qt::CTRL | Qt::Key_0));
    connect(fit, &QAction::triggered, this, [this] {
        if (ImageArea* area = activeImageArea())
            area->setZoomMode(AbstractImageArea::ZOOM_FIT);
    });
    QAction* hundred = addWindowAction(QKeySequence(Qt::CTRL | Qt::Key_1));
    connect(hundred, &QAction::triggered, this, [this] {
        if (ImageArea* area = activeImageArea())
            area->setZoom(float(1.0 / m_devicePixelRatio), QPoint());
    });
    QAction* twoHundred = addWindowAction(QKeySequence(Qt::CTRL | Qt::Key_2));
    connect(twoHundred, &QAction::triggered, this, [this] {
        if (ImageArea* area = activeImageArea())
            area->setZoom(float(2.0 / m_devicePixelRatio), QPoint());
    });
    QAction* zoomIn = addWindowAction(QKeySequence());
    // Plus needs Shift on many keyboards, so Ctrl with the equals key zooms in as well.
    zoomIn->setShortcuts({ QKeySequence(Qt::CTRL | Qt::Key_Plus), QKeySequence(Qt::CTRL | Qt::Key_Equal) });
    connect(zoomIn, &QAction::triggered, this, [this] {
        // While the flag is false a trigger zooms nothing and only sets it again, so exactly one
        // step is swallowed. Zoom out shares the flag, and the tool bar buttons pass through here
        // too.
        if (m_zoomShortcutArmed)
            if (ImageArea* area = activeImageArea())
                area->zoomIn(QPoint());
        m_zoomShortcutArmed = true;
    });
    m_zoomInAction = zoomIn;
    QAction* zoomOut = addWindowAction(QKeySequence(Qt::CTRL | Qt::Key_Minus));
    connect(zoomOut, &QAction::triggered, this, [this] {
        if (m_zoomShortcutArmed)
            if (ImageArea* area = activeImageArea())
                area->zoomOut(QPoint());
        m_zoomShortcutArmed = true;
    });
    m_zoomActions = { hundred, zoomIn, zoomOut, fit, fitToggle };

    QAction* lock = addWindowAction(QKeySequence(Qt::Key_Exclam), ui->zoomLockButton);
    lock->setCheckable(true);
    connect(lock, &QAction::triggered, this, [this, lock](bool checked) {
        ui->pageGridView->toggleZoomLock(checked);
        ui->zoomLockButton->setChecked(checked);
        // A button click arrives as a bare triggered signal, so the action's check mark is set by
        // hand, as for clipping.
        lock->setChecked(checked);
    });

    // Modes and tool tabs.
    connect(addWindowAction(QKeySequence(Qt::Key_1)), &QAction::triggered, ui->modeButtonSimple, &QAbstractButton::click);
    // Keys click the mode button instead of checking it, so everything connected to the button
    // runs, and a disabled button ignores the key.
    connect(addWindowAction(QKeySequence(Qt::Key_2)), &QAction::triggered, ui->modeButtonEdit, &QAbstractButton::click);
    connect(addWindowAction(QKeySequence(Qt::Key_3)), &QAction::triggered, ui->modeButtonColorGrade,
        &QAbstractButton::click);
    connect(addWindowAction(QKeySequence(Qt::Key_X)), &QAction::triggered, this, [this] {
        QTabWidget* tabs = ui->toolTabWidget->isVisible() ? ui->toolTabWidget
            : ui->toolTabWidgetColor->isVisible()          ? ui->toolTabWidgetColor
                                                           : nullptr;
        if (!tabs)
            return;
        // Wraps round at the end: with four tabs, index 3 gives 4, equal to the count, so tab 0
        // comes next.
        const int next = tabs->currentIndex() + 1;
        tabs->setCurrentIndex(next == tabs->count() ? 0 : next);
    });

    // Full screen and the side panels, also in the View menu.
    QAction* fullScreen = addWindowAction(QKeySequence(Qt::CTRL | Qt::Key_F));
    fullScreen->setText(tr("Enter Full Screen"));
    ui->menuView->addAction(fullScreen);
    connect(fullScreen, &QAction::triggered, this, [this] {
        if (windowState() == Qt::WindowFullScreen)
            showNormal();
        else
            showFullScreen();
        activateWindow();
        setFocus(Qt::OtherFocusReason);
    });
    connect(addWindowAction(QKeySequence(Qt::Key_Dollar), ui->toggleQuickCorrectButton), &QAction::triggered,
        ui->toggleQuickCorrectButton, &QAbstractButton::click);
    // Attached to the quick correction panel, so the key is live only while that panel can be
    // used. The same action is handed to the panel at the end.
    QAction* skip = addWindowAction(QKeySequence(Qt::Key_Backslash), ui->quickCorrectWidget);
    connect(skip, &QAction::triggered, this, [this] {
        if (currentImageEditable())
            m_currentImage->togleSkipped();
    });
    m_panelsAction = addWindowAction(QKeySequence(Qt::Key_Tab));
    // isHidden reads a widget's own flag, so the starting text is right even before the window is
    // on screen.
    const bool panelsShown = !ui->left_toolbar->isHidden() || !ui->right_toolbar->isHidden()
        || ui->filmStripWidget->toggled();
    m_panelsAction->setText(panelsShown ? tr("Hide Panels") : tr("Show Panels"));
    ui->menuView->addAction(m_panelsAction);
    connect(m_panelsAction, &QAction::triggered, this, [this] { togglePanels(); });
    QAction* cycle = addWindowAction(QKeySequence(Qt::SHIFT | Qt::Key_Backtab));
    // Shift+Tab usually reaches Qt as Backtab, so both spellings are registered; this list
    // replaces the single key given above.
    cycle->setShortcuts({ QKeySequence(Qt::SHIFT | Qt::Key_Backtab), QKeySequence(Qt::SHIFT | Qt::Key_Tab) });
    cycle->setText(tr("Cycle Panels"));
    ui->menuView->addAction(cycle);
    connect(cycle, &QAction::triggered, this, [this] { cyclePanels(); });

    // The operation in progress, crop, paging, Save and Close.
    QAction* accept = addWindowAction(QKeySequence());
    // Key_Enter is the keypad's key and Key_Return the main one.
    accept->setShortcuts({ QKeySequence(Qt::CTRL | Qt::Key_Enter), QKeySequence(Qt::CTRL | Qt::Key_Return) });
    connect(accept, &QAction::triggered, this, [this] { m_globalOperationsManager->accept(); });
    connect(addWindowAction(QKeySequence(Qt::Key_C)), &QAction::triggered, this, [this] {
        // The crop tool is off with the other tools on an unreadable photograph.
        if (!currentImageEditable())
            return;
        // The mode changes before the tool is activated, so C also works from another mode.
        ui->modeButtonEdit->click();
        ui->cropWidget->ActivateWidget();
    });
    connect(addWindowAction(QKeySequence(Qt::Key_Escape)), &QAction::triggered, this,
        [this] { m_globalOperationsManager->cancel(); });
    for (const auto& paging : { std::make_pair(Qt::Key_Right, &OpenFileManager::selectNextFile),
             std::make_pair(Qt::Key_Left, &OpenFileManager::selectPreviousFile) }) {
        auto* action = new QAction(this);
        action->setShortcut(QKeySequence(paging.first));
        // Plain arrows page only while the focus is in the page grid; sliders and number boxes
        // elsewhere keep them for their own steps. The Shift variants below work in the whole
        // window.
        action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        ui->pageGridView->addAction(action);
        connect(action, &QAction::triggered, m_fileManager, paging.second);
    }
    connect(addWindowAction(QKeySequence(Qt::SHIFT | Qt::Key_Right)), &QAction::triggered, m_fileManager,
        &OpenFileManager::selectNextPage);
    connect(addWindowAction(QKeySequence(Qt::SHIFT | Qt::Key_Left)), &QAction::triggered, m_fileManager,
        &OpenFileManager::selectPreviousPage);
    connect(addWindowAction(QKeySequence(Qt::SHIFT | Qt::Key_Up)), &QAction::triggered, m_fileManager,
        &OpenFileManager::selectFirstPage);
    connect(addWindowAction(QKeySequence(Qt::SHIFT | Qt::Key_Down)), &QAction::triggered, m_fileManager,
        &OpenFileManager::selectLastPage);
    ui->actionSaveAndClose->setShortcuts({ QKeySequence(Qt::CTRL | Qt::Key_S) });
    ui->actionSaveAndClose->setShortcutContext(Qt::WindowShortcut);

    // Quick corrections: per quantity +5, -5, +1, -1 with keys, then the
    // key-less minimum, maximum and reset of the mouse dispatch.
    struct Quantity {
        QKeySequence keys[4];
        int minimum, maximum;
        // The flag tells apply whether its number is a step to add (true) or a value to set
        // (false). Key steps pass true, minimum and maximum pass false.
        std::function<void(int, bool)> apply;
        std::function<void()> reset;
        QWidget* attachedTo;
    };
    const Qt::Key alt = Qt::Key(int(Qt::ALT));
    const Qt::Key altShift = Qt::Key(int(Qt::ALT | Qt::SHIFT));
    auto channel = [this](int c) {
        // The number is captured by value because the returned function is called long after this
        // scope has ended.
        return [this, c](int value, bool relative) { changeColorChannel(c, value, relative); };
    };
    auto zeroChannel = [this](int c) { return [this, c] { changeColorChannel(c, 0, false); }; };
    // The position of a row is its action number in dispatchQuickCorrect, so a new quantity has to
    // take the place its QuickCorrectAction value names.
    const Quantity quantities[] = {
        { { QKeySequence(Qt::Key_BracketRight), QKeySequence(Qt::Key_BracketLeft),
              QKeySequence(alt | Qt::Key_BracketRight), QKeySequence(alt | Qt::Key_BracketLeft) },
            0, 100, [this](int value, bool relative) { changeDynamicStrength(value, relative); },
            [this] { changeDynamicStrength(100, false); }, ui->colorGradeWidget->getStrengthWidget() },
        { { QKeySequence(Qt::Key_Apostrophe), QKeySequence(Qt::Key_Semicolon),
              QKeySequence(alt | Qt::Key_Apostrophe), QKeySequence(alt | Qt::Key_Semicolon) },
            -100, 150, [this](int value, bool relative) { changeExposure(m_currentImage, value, !relative); },
            [this] {
                // Reset returns to the strength of the latest persistent preset, not to zero, and
                // does nothing without such a preset. The last argument of changeExposure means
                // set rather than add, which is why the row's other function negates relative.
                if (currentImageEditable() && m_currentImage->latestPersistentPreset())
                    changeExposure(m_currentImage, m_currentImage->latestPersistentPreset()->params(0)->iStrength, true);
            },
            ui->quickCorrectWidget },
        { { QKeySequence(Qt::Key_Comma), QKeySequence(Qt::SHIFT | Qt::Key_Comma), QKeySequence(alt | Qt::Key_Comma),
              QKeySequence(altShift | Qt::Key_Comma) },
            -kChannelLimit, kChannelLimit, channel(0), zeroChannel(0), ui->quickCorrectWidget },
        { { QKeySequence(Qt::Key_Period), QKeySequence(Qt::SHIFT | Qt::Key_Period),
              QKeySequence(alt | Qt::Key_Period), QKeySequence(altShift | Qt::Key_Period) },
            -kChannelLimit, kChannelLimit, channel(1), zeroChannel(1), ui->quickCorrectWidget },
        { { QKeySequence(Qt::Key_Slash), QKeySequence(Qt::SHIFT | Qt::Key_Slash), QKeySequence(alt | Qt::Key_Slash),
              QKeySequence(altShift | Qt::Key_Slash) },
            -kChannelLimit, kChannelLimit, channel(2), zeroChannel(2), ui->quickCorrectWidget },
    };
    // Paired by position with keys: Alt+Shift+Comma is the fourth key of channel 0, so it adds -1,
    // and a red delta of 10 becomes 9.
    const int steps[] = { 5, -5, 1, -1 };
    for (const Quantity& q : quantities) {
        QList<QAction*> row;
        for (int i = 0; i < 4; ++i) {
            QAction* action = addWindowAction(q.keys[i], q.attachedTo);
            // Copied, since the table is gone by the time the action fires.
            const auto apply = q.apply;
            const int step = steps[i];
            connect(action, &QAction::triggered, this, [apply, step] { apply(step, true); });
            row << action;
        }
        for (const int value : { q.minimum, q.maximum }) {
            // Neither key nor widget is attached: these actions, like reset, are reached through
            // the row when a mouse click is dispatched.
            auto* action = new QAction(this);
            const auto apply = q.apply;
            connect(action, &QAction::triggered, this, [apply, value] { apply(value, false); });
            row << action;
        }
        auto* reset = new QAction(this);
        connect(reset, &QAction::triggered, this, q.reset);
        row << reset;
        m_quickCorrectActions << row;
    }
    connect(ui->pageGridView, &PageGridView::quickCorrectChanged, this,
        [this](QuickCorrectAction action, Qt::MouseButton button, Qt::KeyboardModifiers modifiers) {
            dispatchQuickCorrect(int(action), button, modifiers);
        });
    connect(ui->quickCorrectWidget, &QuickCorrectWidget::quickCorrectChanged, this,
        [this](QuickCorrectAction action, Qt::MouseButton button, Qt::KeyboardModifiers modifiers) {
            dispatchQuickCorrect(int(action), button, modifiers);
        });
    ui->quickCorrectWidget->setupActions(ui->actionSync, ui->actionCopySettings, ui->actionPasteSettings, skip);

    // The tool bar's buttons run through the same actions.
    connect(ui->zoomLockButton, &QAbstractButton::clicked, lock, &QAction::triggered);
    connect(ui->clippingWarningButton, &QAbstractButton::clicked, clipping, &QAction::triggered);
    // This button triggers the action instead, so the action toggles first and its new state, not
    // the button's, decides between fill and fit.
    connect(ui->zoomToFillButton, &QAbstractButton::clicked, this, [fill] {
        if (fill->isEnabled())
            fill->trigger();
    });
    for (const auto& routed : { std::make_pair(static_cast<QAbstractButton*>(ui->zoomInButton), zoomIn),
             std::make_pair(static_cast<QAbstractButton*>(ui->zoomOutButton), zoomOut),
             std::make_pair(static_cast<QAbstractButton*>(ui->zoomIcon), fitToggle) }) {
        QAction* action = routed.second;
        connect(routed.first, &QAbstractButton::clicked, this, [action] {
            if (action->isEnabled())
                action->trigger();
        });
    }
}
