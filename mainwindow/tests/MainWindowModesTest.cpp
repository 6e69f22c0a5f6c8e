/*
 * Drives a whole MainWindow through its form's buttons, key actions, signals and settings, and
 * checks which widgets show, what is stored and which edits reach the image. The fixture clears
 * the settings and installs a fake AI engine and a runner that rejects dialogs before each test.
 * Tests of panels, keys and stored state mostly use a window without a host, while those that need
 * an image take one fed by the fixture's fake host. Windows are locals of the tests, so they are
 * gone before TearDown removes the engine and before the platform and host are destroyed. Settings
 * outlive a window within a test, which lets a test store values first and then see how a new
 * window starts.
 */
#include "MainWindow.h"

#include "ui_mainwindow.h"

#include "ColorGradeWidget.h"
#include "Environment.h"
#include "FakeAIEngine.h"
#include "FakeEngineHost.h"
#include "FloatingWidget.h"
#include "GraduatedFilterWidget.h"
#include "MainWindowOptions.h"
#include "OpenFileManager.h"
#include "ImageArea.h"
#include "PageGridView.h"
#include "PageItemWidget.h"
#include "Preset.h"
#include "QuickCorrectAction.h"
#include "CropSettings.h"
#include "CropWidget.h"
#include "DoubleImageArea.h"
#include "SingleImageArea.h"
#include "DefaultParams.h"
#include "SliderWrapper.h"
#include "WaitingSpinnerWidget.h"
#include "QVXMParams.h"
#include "QVXMPlatform.h"
#include "StrengthWidget.h"
#include "SelectiveColorWidget.h"
#include "ToneWidget.h"

#include <QAction>
#include <QApplication>
#include <QIcon>
#include <QDialog>
#include <QGraphicsPixmapItem>
#include <QGraphicsScene>
#include <QPushButton>
#include <QGridLayout>
#include <QSettings>
#include <QSignalSpy>
#include <QSpacerItem>
#include <QTest>
#include <QUndoStack>

#include <functional>
#include <memory>

#include <gtest/gtest.h>

namespace {

using Options = std::function<void(MainWindowOptions&)>;

// Holds what a window borrows by raw pointer, the engine, the host and the platform, so that these
// outlast the windows the tests create. Window creation and the small edits that several tests
// need are gathered here too.
class MainWindowModesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A default-constructed QSettings picks its store from the application's organisation and
        // name, so the names come before the clear. Without the clear, modes and tool bar states
        // stored by one test would decide how the next test's window starts.
        Environment::initApp(QStringLiteral("Orbeline"), QStringLiteral("Main Window Modes Test"), QStringLiteral("1"));
        Environment::setProductId("Lumvane Photo");
        QSettings().clear();
        // The engine is registered globally by address but lives in the fixture, so TearDown has
        // to take it out again before the fixture dies.
        Environment::setAiEngine(&m_sceneEngine);
        // A dialog that goes through the runner returns at once as cancelled. Run for real, it
        // would wait for a person and the test would hang.
        MainWindow::setModalRunner([](QDialog*) { return int(QDialog::Rejected); });
    }

    void TearDown() override
    {
        // Some tests install runners that hold references to their own local counters. Those
        // locals are dead by now, so the runner must not stay installed.
        MainWindow::setModalRunner({});
        Environment::setAiEngine(nullptr);
        // No event loop runs between tests, so objects given to deleteLater would otherwise linger
        // into the next one.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // The callback runs after the defaults are set, so a test can override one of them, as the
    // single-image case does with multiImageSession. There is no platform here, so a test that
    // needs a current image uses makeHostWindow instead.
    std::unique_ptr<MainWindow> makeWindow(const Options& set = {})
    {
        auto* options = new MainWindowOptions;
        options->allowUpdateCheck = false;
        options->companionMode = true;
        options->multiImageSession = true;
        // A default argument leaves the function empty, and calling an empty std::function throws.
        if (set)
            set(*options);
        return std::make_unique<MainWindow>(nullptr, nullptr, options);
    }

    // A one-image window over the fake engine host, with its image current.
    std::unique_ptr<MainWindow> makeHostWindow()
    {
        // The two originals have the same 3:2 shape, and the full one is twice as large in each
        // direction: 120 x 80 against 60 x 40.
        m_host.original = FakeEngineHost::Picture::pattern(60, 40, 3);
        m_host.originalFull = FakeEngineHost::Picture::pattern(120, 80, 3);
        // The window gets only a raw pointer, so the fixture keeps the platform. A second call
        // destroys the platform of the first, which means that the earlier window must be gone by
        // then; tests that call this in a loop keep the window local to the loop body.
        m_platform = std::make_unique<QVXMPlatform>(&m_host, true);
        auto* options = new MainWindowOptions;
        options->allowUpdateCheck = false;
        options->companionMode = true;
        auto window = std::make_unique<MainWindow>(m_platform.get(), nullptr, options);
        // The image arrives while events are processed. The wait lasts at most 100 x 20 ms, about
        // two seconds, and then gives up quietly, so tests that need the image assert
        // currentImage() before using it.
        for (int i = 0; i < 100 && !window->currentImage(); ++i)
            QTest::qWait(20);
        return window;
    }

    // Searches the window's descendants too, not just the actions added to the window itself, and
    // looks at all shortcuts of an action. The first match is returned even if it is disabled;
    // null means that no action has the key. Tests mostly trigger the result directly, which needs
    // neither focus nor an active window.
    static QAction* keyAction(MainWindow* window, const QKeySequence& key)
    {
        for (QAction* action : window->findChildren<QAction*>())
            if (action->shortcuts().contains(key))
                return action;
        return nullptr;
    }

    // Sets layer 0 of the current image through change.
    static void setLayer0(MainWindow* window, const std::function<void(VXMParams&)>& change)
    {
        // The change is made on a copy, so the image learns of it through setCorrectionParams and
        // not by having its values altered behind its back.
        VXMParams params = *window->currentImage()->preset()->params(0);
        change(params);
        window->currentImage()->setCorrectionParams(params, QStringLiteral("test"), PUSH);
    }

    // Shows the image's values in the tone panel with one value changed.
    static void showLocalContrast(MainWindow* window, int value)
    {
        // Copying the image's whole stack first keeps the other layers equal to the image's, so a
        // later edit differs in local contrast alone. Nothing reaches the image here: that happens
        // when the test emits the panel's changed signal.
        QVXMParams stack(4);
        stack.CopyParams(window->currentImage()->preset()->paramsStack());
        stack.params[0].bLocalContrast = true;
        stack.params[0].iLocalContrast = value;
        window->form()->toneWidget->readParams(&stack);
    }

    FakeAIEngine m_sceneEngine;
    // Members are destroyed in reverse order, so the platform goes before the host whose address
    // it was given. Keep the host declared first.
    FakeEngineHost m_host;
    std::unique_ptr<QVXMPlatform> m_platform;
};

// The tests' own name for the three modes. The window itself expresses them as three buttons and
// three separate settings keys.
enum class Mode { Simple, Edit, ColorGrade };

// Clicks through the modes in one window and compares each widget with a table of expectations, so
// a widget that a mode forgets to hide or to bring back is caught on the way from the mode before.
TEST_F(MainWindowModesTest, EachModeShowsItsPanelsAndStoresItself)
{
    auto window = makeWindow();
    Ui_MainWindow* ui = window->form();
    // One widget with the modes it is shown in. Some widgets are shared by two modes: smart
    // editing belongs to Simple and Edit, saving a preset and resetting belong to Edit and colour
    // grading.
    struct Row {
        const char* name;
        QWidget* widget;
        bool simple, edit, colorGrade;
    };
    const Row rows[] = {
        { "toolTabWidget", ui->toolTabWidget, false, true, false },
        { "toolTabWidgetColor", ui->toolTabWidgetColor, false, false, true },
        { "colorGradeWidget", ui->colorGradeWidget, false, false, true },
        { "cropWidget", ui->cropWidget, false, true, false },
        { "SavePresetButton", ui->SavePresetButton, false, true, true },
        { "ResetButton", ui->ResetButton, false, true, true },
        { "smartEditingWidget", ui->smartEditingWidget, true, true, false },
        { "lineUnderSmartEditingWidget", ui->lineUnderSmartEditingWidget, true, true, false },
        { "aiWidget", ui->aiWidget, true, false, false },
        { "lineUnderAIWidget", ui->lineUnderAIWidget, true, false, false },
    };
    // Edit comes first because a window with empty settings starts in Simple, so the first click
    // is a real change too. The spacer stretches vertically in Simple mode alone and takes no room
    // in the other two.
    const struct {
        Mode mode;
        QAbstractButton* button;
        QSize spacer;
        QSizePolicy::Policy horizontal, vertical;
    } modes[] = {
        { Mode::Edit, ui->modeButtonEdit, QSize(0, 0), QSizePolicy::Fixed, QSizePolicy::Fixed },
        { Mode::Simple, ui->modeButtonSimple, QSize(20, 40), QSizePolicy::Fixed, QSizePolicy::Expanding },
        { Mode::ColorGrade, ui->modeButtonColorGrade, QSize(0, 0), QSizePolicy::Fixed, QSizePolicy::Fixed },
    };
    for (const auto& m : modes) {
        SCOPED_TRACE(m.button->objectName().toStdString());
        m.button->click();
        EXPECT_TRUE(m.button->isChecked());
        for (const Row& row : rows) {
            SCOPED_TRACE(row.name);
            const bool shown = m.mode == Mode::Simple ? row.simple : m.mode == Mode::Edit ? row.edit : row.colorGrade;
            // The window is not shown in this test, so isVisible() would be false for every
            // widget. isHidden() tells whether the widget itself was hidden, whatever the state of
            // its parents.
            EXPECT_EQ(!row.widget->isHidden(), shown);
        }
        // The item is looked up again in each mode, so the check holds whether the window changes
        // the spacer in place or puts in another.
        QSpacerItem* spacer = ui->gridLayout_2->itemAtPosition(0, 0)->spacerItem();
        ASSERT_TRUE(spacer);
        EXPECT_EQ(spacer->sizeHint(), m.spacer);
        EXPECT_EQ(spacer->sizePolicy().horizontalPolicy(), m.horizontal);
        EXPECT_EQ(spacer->sizePolicy().verticalPolicy(), m.vertical);
        QSettings settings;
        // The mode is stored as three booleans, and exactly one of them may be true after a click.
        // A key left true by the previous mode would fail here.
        EXPECT_EQ(settings.value("SimpleMode").toBool(), m.mode == Mode::Simple);
        EXPECT_EQ(settings.value("EditMode").toBool(), m.mode == Mode::Edit);
        EXPECT_EQ(settings.value("ColorGradeMode").toBool(), m.mode == Mode::ColorGrade);
    }
}

// The first block opens a window on empty settings and pins down the defaults. The loop then
// stores nearly the opposite of each and expects a new window to take it up.
TEST_F(MainWindowModesTest, StartStateComesFromTheSettings)
{
    {
        auto window = makeWindow();
        Ui_MainWindow* ui = window->form();
        EXPECT_TRUE(ui->modeButtonSimple->isChecked());
        EXPECT_FALSE(ui->left_toolbar->isHidden());
        EXPECT_FALSE(ui->right_toolbar->isHidden());
        EXPECT_TRUE(window->floatingWidget()->isHidden());
        EXPECT_TRUE(ui->showButton->isChecked());
        EXPECT_FALSE(ui->toggleQuickCorrectButton->isChecked());
        EXPECT_EQ(ui->toolTabWidget->currentIndex(), 0);
        EXPECT_TRUE(window->windowState() & Qt::WindowMaximized);
        QSettings settings;
        EXPECT_FALSE(settings.value("ShowWhitesClipping").toBool());
        EXPECT_FALSE(settings.value("ShowBlacksClipping").toBool());
    }

    // The edit row stores both EditMode and ColorGradeMode as true and expects Edit, so Edit wins
    // when the keys disagree. The button is given as a pointer to a member of the form because no
    // window exists yet when the table is built.
    const struct {
        const char* name;
        bool simple, edit, colorGrade;
        QPushButton* Ui_MainWindow::*checked;
    } modes[] = {
        { "edit", false, true, true, &Ui_MainWindow::modeButtonEdit },
        { "colour grade", false, false, true, &Ui_MainWindow::modeButtonColorGrade },
    };
    for (const auto& m : modes) {
        SCOPED_TRACE(m.name);
        QSettings().clear();
        QSettings settings;
        settings.setValue("SimpleMode", m.simple);
        settings.setValue("EditMode", m.edit);
        settings.setValue("ColorGradeMode", m.colorGrade);
        settings.setValue("CurrentToolTab", 1);
        settings.setValue("leftToolBar", false);
        settings.setValue("rightToolBar", false);
        settings.setValue("ShowWhitesClipping", 1);
        settings.setValue("ShowBlacksClipping", 0);
        settings.setValue("ShowNavigator", 0);
        settings.setValue("ShowAllQuickCorrect", 1);
        // The values have to be in the store before the window is constructed, since it reads its
        // start state then.
        settings.sync();
        auto window = makeWindow();
        Ui_MainWindow* ui = window->form();
        EXPECT_TRUE((ui->*m.checked)->isChecked());
        EXPECT_EQ(ui->toolTabWidget->currentIndex(), 1);
        EXPECT_TRUE(ui->left_toolbar->isHidden());
        EXPECT_FALSE(ui->leftToolBarToggle->isChecked());
        EXPECT_TRUE(ui->right_toolbar->isHidden());
        // Hiding the right tool bar from the settings must also bring up the floating widget, just
        // as the toggle does at run time.
        EXPECT_FALSE(window->floatingWidget()->isHidden());
        EXPECT_FALSE(ui->showButton->isChecked());
        EXPECT_TRUE(ui->toggleQuickCorrectButton->isChecked());
        // Reads the store again after construction: taking up the stored choice must not overwrite
        // it. The numbers 1 and 0 read back as true and false.
        EXPECT_TRUE(QSettings().value("ShowWhitesClipping").toBool());
        EXPECT_FALSE(QSettings().value("ShowBlacksClipping").toBool());
    }
}

// The table pairs each key with a mode to start from, the mode it must lead to and the tab it must
// open. Some cases start in the target mode already, where just the tab has to change.
TEST_F(MainWindowModesTest, PanelKeysSwitchModeAndTab)
{
    const struct {
        Qt::Key key;
        Mode start;
        Mode result;
        bool colorTabs;
        int tab;
    } cases[] = {
        { Qt::Key_D, Mode::Simple, Mode::Edit, false, 0 },
        { Qt::Key_T, Mode::Simple, Mode::Edit, false, 0 },
        { Qt::Key_K, Mode::ColorGrade, Mode::Edit, false, 0 },
        { Qt::Key_E, Mode::Simple, Mode::Edit, false, 1 },
        { Qt::Key_F, Mode::Edit, Mode::Edit, false, 1 },
        { Qt::Key_S, Mode::Edit, Mode::Edit, false, 1 },
        { Qt::Key_A, Mode::Simple, Mode::Edit, false, 1 },
        { Qt::Key_M, Mode::ColorGrade, Mode::Edit, false, 1 },
        { Qt::Key_G, Mode::Edit, Mode::ColorGrade, true, 1 },
        { Qt::Key_V, Mode::Simple, Mode::ColorGrade, true, 1 },
        { Qt::Key_L, Mode::ColorGrade, Mode::ColorGrade, true, 0 },
    };
    // One window serves all cases, so each case first sets its own start mode and tab and does not
    // depend on the case before it.
    auto window = makeWindow();
    Ui_MainWindow* ui = window->form();
    auto button = [ui](Mode mode) -> QAbstractButton* {
        return mode == Mode::Simple ? ui->modeButtonSimple
            : mode == Mode::Edit    ? ui->modeButtonEdit
                                    : ui->modeButtonColorGrade;
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(QKeySequence(c.key).toString().toStdString());
        button(c.start)->click();
        QTabWidget* tabs = c.colorTabs ? ui->toolTabWidgetColor : ui->toolTabWidget;
        // Puts the tab widget on the other of its two tabs first: a key that should open tab 1
        // starts from 0, and the reverse. A key that did nothing would therefore fail.
        tabs->setCurrentIndex(1 - c.tab);
        QAction* action = keyAction(window.get(), QKeySequence(c.key));
        ASSERT_TRUE(action);
        action->trigger();
        EXPECT_TRUE(button(c.result)->isChecked());
        EXPECT_EQ(tabs->currentIndex(), c.tab);
        EXPECT_EQ(QSettings().value(c.result == Mode::Edit ? "EditMode" : "ColorGradeMode").toBool(), true);
    }
}

TEST_F(MainWindowModesTest, FloatingWidgetStandsInForTheRightToolBar)
{
    auto window = makeWindow();
    Ui_MainWindow* ui = window->form();
    window->resize(1200, 800);
    FloatingWidget* floating = window->floatingWidget();

    // Hiding the bar through its toggle, as a person does, has to do three things together: show
    // the floating widget, place it and make room for it beside the label.
    ui->rightToolBarToggle->setChecked(false);
    EXPECT_TRUE(ui->right_toolbar->isHidden());
    EXPECT_FALSE(floating->isHidden());
    // The widget sits against the right edge, directly below the top tool bar. In a window 1200
    // wide, a widget 50 wide would stand at x = 1150.
    EXPECT_EQ(floating->pos(), QPoint(window->width() - floating->width(), ui->top_toolbar->height()));
    // The left margin keeps the label clear of the floating widget, with two pixels to spare. It
    // must go back to 0 once the tool bar returns.
    EXPECT_EQ(ui->after_h_label->contentsMargins().left(), floating->width() + 2);
    EXPECT_EQ(ui->rightToolBarToggle->arrowType(), Qt::LeftArrow);

    window->resize(900, 700);
    // Qt holds back the resize event of a widget that is not shown, so the test sends one itself.
    // Without it the window would have no occasion to move the floating widget.
    QResizeEvent resize(QSize(900, 700), QSize(1200, 800));
    QCoreApplication::sendEvent(window.get(), &resize);
    EXPECT_EQ(floating->pos(), QPoint(window->width() - floating->width(), ui->top_toolbar->height()));

    ui->rightToolBarToggle->setChecked(true);
    EXPECT_TRUE(floating->isHidden());
    EXPECT_EQ(ui->after_h_label->contentsMargins().left(), 0);

    // Only the left tool bar's state is stored.
    ui->rightToolBarToggle->setChecked(false);
    ui->leftToolBarToggle->setChecked(false);
    EXPECT_TRUE(ui->left_toolbar->isHidden());
    EXPECT_EQ(ui->leftToolBarToggle->arrowType(), Qt::RightArrow);
    EXPECT_FALSE(QSettings().contains("rightToolBar"));
    EXPECT_FALSE(QSettings().value("leftToolBar").toBool());
}

// Follows the undo count through a final value, a repeated value, a drag and its release, and then
// undoes one step. The flag of the changed signal tells the two kinds apart: true while dragging,
// false for a final value.
TEST_F(MainWindowModesTest, PanelEditsBecomeUndoableChanges)
{
    auto window = makeHostWindow();
    const SharedVxmImage image = window->currentImage();
    ASSERT_TRUE(image);
    ASSERT_TRUE(image->preset());
    Ui_MainWindow* ui = window->form();
    QUndoStack* undo = image->undoStack();
    const int start = undo->count();
    // A copy, not a pointer to the live stack, which the edits below change.
    const QVXMParams before(image->preset()->paramsStack());

    // A final value is one command.
    const int contrast = image->preset()->params(0)->iLocalContrast;
    showLocalContrast(window.get(), contrast + 7);
    // The panel has to be the one that emits, because the window goes by the sender: the direct
    // call of onSettingsChanged further down has no sender and adds nothing.
    emit ui->toneWidget->changed(false);
    ASSERT_EQ(undo->count(), start + 1);
    EXPECT_EQ(image->preset()->params(0)->iLocalContrast, contrast + 7);

    // Equal parameters add none.
    emit ui->toneWidget->changed(false);
    EXPECT_EQ(undo->count(), start + 1);

    // A drag merges into one command, and its release adds one.
    for (int step = 1; step <= 3; ++step) {
        // The three steps show contrast + 8, + 9 and + 10. Each replaces the value of the one
        // before within the same command, so the count rises by one and not by three.
        showLocalContrast(window.get(), contrast + 7 + step);
        emit ui->toneWidget->changed(true);
    }
    EXPECT_EQ(undo->count(), start + 2);
    // The release has a value of its own, + 20, so that it counts as a change against the last
    // drag step.
    showLocalContrast(window.get(), contrast + 20);
    emit ui->toneWidget->changed(false);
    EXPECT_EQ(undo->count(), start + 3);
    EXPECT_EQ(image->preset()->params(0)->iLocalContrast, contrast + 20);

    // Layers 1 to 3 stay as they were.
    for (int layer = 1; layer < 4 && layer < before.count(); ++layer) {
        SCOPED_TRACE(layer);
        // Compares whole structures byte by byte, so a stray write to any field of another layer
        // shows, not just to the ones this test knows.
        EXPECT_EQ(0, memcmp(image->preset()->params(layer), &before.params[layer], sizeof(VXMParams)));
    }

    // Without a parameter panel as sender nothing happens.
    window->onSettingsChanged(false);
    EXPECT_EQ(undo->count(), start + 3);

    // Undo takes the edits back one by one.
    undo->undo();
    // Undoing the release leads back to the end of the drag, 7 + 3 = 10 above the start, and not
    // to the value before the drag.
    EXPECT_EQ(image->preset()->params(0)->iLocalContrast, contrast + 7 + 3);
}

// The local panels write their own layers through the window: the
// graduated filter layers 1 and 2, the finishing tools layer 3; the
// global layer 0 stays as it was.
TEST_F(MainWindowModesTest, LocalPanelEditsChangeTheirLayersAndLeaveLayerZero)
{
    // Each row names a panel and the layers it owns. A layer outside the list has to stay byte for
    // byte as it was, while of those in the list at least one must change.
    const struct {
        const char* name;
        const char* panel;
        QList<int> layers; // the layers the edit may change
    } cases[] = {
        { "graduated filter", "graduatedFilterWidget", { 1, 2 } },
        { "finishing tools", "finishingToolsWidget", { 3 } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto window = makeHostWindow();
        const SharedVxmImage image = window->currentImage();
        ASSERT_TRUE(image && image->preset());
        QWidget* panel = window->findChild<QWidget*>(QLatin1String(c.panel));
        ASSERT_TRUE(panel);
        QUndoStack* undo = image->undoStack();
        const int start = undo->count();
        const QVXMParams before(image->preset()->paramsStack());
        // The loops below index params and masks up to layer 3.
        ASSERT_GE(before.count(), 4);

        // As a person: switch the tool on, tick exposure, move its slider.
        const QString radio = QString::fromLatin1(c.panel).replace(QStringLiteral("Widget"), QStringLiteral("RadioButton"));
        // The radio button's name is derived from the panel's: graduatedFilterWidget becomes
        // graduatedFilterRadioButton.
        auto* on = panel->findChild<QAbstractButton*>(radio);
        ASSERT_TRUE(on) << radio.toStdString();
        on->setChecked(true);
        auto* exposure = panel->findChild<QAbstractButton*>(QStringLiteral("exposureCheckbox"));
        ASSERT_TRUE(exposure);
        exposure->setChecked(true);
        // The search starts at the panel and not at the window, because both panels have controls
        // with these same names.
        auto* slider = panel->findChild<SliderWrapper*>(QStringLiteral("exposureSlider"));
        ASSERT_TRUE(slider);
        slider->setValue(slider->value() + 25);
        QCoreApplication::processEvents();

        const QVXMParams* after = image->preset()->paramsStack();
        // Switching on, ticking and moving may each add commands, so the exact number is left
        // open. What matters is that there is something to undo.
        EXPECT_GT(undo->count(), start);
        EXPECT_EQ(0, memcmp(&after->params[0], &before.params[0], sizeof(VXMParams))) << "layer 0";
        bool changed = false;
        for (int layer = 1; layer < 4; ++layer) {
            // A layer counts as unchanged only if its mask is the same too; an edit could alter
            // the area while leaving the values alone.
            const bool same = memcmp(&after->params[layer], &before.params[layer], sizeof(VXMParams)) == 0
                && memcmp(&after->masks[layer], &before.masks[layer], sizeof(VXMMask)) == 0;
            if (c.layers.contains(layer))
                changed = changed || !same;
            else
                EXPECT_TRUE(same) << "layer " << layer;
        }
        EXPECT_TRUE(changed);
        bool exposureOn = false;
        // The exposure flag may sit in any of the panel's layers, so one hit among them is enough.
        for (int layer : c.layers)
            exposureOn = exposureOn || after->params[layer].bFinishExposure;
        EXPECT_TRUE(exposureOn);

        // One undo step back at a time returns to the start.
        while (undo->count() > start && undo->canUndo())
            undo->undo();
        // However many commands the edit made, undoing to the starting count has to give back the
        // whole stack, the panel's own layers included.
        EXPECT_TRUE(image->preset()->paramsStack()->IsEqual(&before));
    }
}

// Two controls feed the same value, the strength row of the colour grading panel and the floating
// widget. The two drag steps, 60 and 70, merge into one command; the final 80 from the other
// control adds the second.
TEST_F(MainWindowModesTest, StrengthControlsSetTheOverallStrength)
{
    auto window = makeHostWindow();
    const SharedVxmImage image = window->currentImage();
    ASSERT_TRUE(image);
    QUndoStack* undo = image->undoStack();
    const int start = undo->count();
    StrengthWidget* strength = window->form()->colorGradeWidget->getStrengthWidget();
    emit strength->valueChanged(60, true);
    emit strength->valueChanged(70, true);
    EXPECT_EQ(undo->count(), start + 1);
    emit window->floatingWidget()->uberChanged(80, false);
    EXPECT_EQ(undo->count(), start + 2);
}

TEST_F(MainWindowModesTest, ZoomReadOutFollowsTheZoom)
{
    auto window = makeWindow();
    Ui_MainWindow* ui = window->form();
    // The slider has to follow the zoom without emitting valueChanged. A signal here would look
    // like a person moving the slider and could feed back into the zoom.
    QSignalSpy changes(ui->zoomSlider, SIGNAL(valueChanged(int, bool)));
    window->onActiveImageAreaZoomChanged(1.5f);
    // The read-out counts device pixels: a zoom of 1.5 reads 150% at a pixel ratio of 1 and 300%
    // at a ratio of 2. Fractions are cut off, not rounded.
    const int percent = int(window->devicePixelRatioF() * 1.5 * 100.0);
    EXPECT_EQ(ui->zoomLabel->text(), QStringLiteral("%1%").arg(percent));
    EXPECT_EQ(ui->zoomIcon->text(), QStringLiteral("%1%").arg(percent));
    EXPECT_EQ(ui->zoomSlider->value(), percent);
    EXPECT_EQ(changes.count(), 0);
}

// The Save button applies directly in one combination alone: option buttons present and the
// setting off. Otherwise it asks for a custom save.
TEST_F(MainWindowModesTest, SaveButtonEmitsBySettingAndOption)
{
    const struct {
        bool saveSettings;
        bool saveOptionButtons;
        bool custom;
    } cases[] = {
        { false, false, true },
        { true, false, true },
        { true, true, true },
        { false, true, false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.saveSettings << c.saveOptionButtons);
        QSettings().setValue("bSaveSettings", c.saveSettings);
        auto window = makeWindow([&](MainWindowOptions& o) { o.saveOptionButtons = c.saveOptionButtons; });
        QSignalSpy custom(window.get(), &MainWindow::customSaveActivated);
        QSignalSpy apply(window.get(), &MainWindow::applyActivated);
        window->customSaveButton();
        EXPECT_EQ(custom.count(), c.custom ? 1 : 0);
        EXPECT_EQ(apply.count(), c.custom ? 0 : 1);

        // With the option each Save button carries a part of its own that
        // skips the settings: Save applies, Save All saves every image.
        Ui_MainWindow* ui = window->form();
        // Looks at direct children only, so a button nested deeper inside is not mistaken for the
        // options part. Null means that the Save button carries none.
        const auto optionsPart = [](QWidget* button) {
            const auto parts = button->findChildren<QPushButton*>(QString(), Qt::FindDirectChildrenOnly);
            return parts.isEmpty() ? nullptr : parts.first();
        };
        QPushButton* save = optionsPart(ui->applyButton);
        QPushButton* saveAll = optionsPart(ui->saveAllButton);
        ASSERT_EQ(save != nullptr, c.saveOptionButtons);
        ASSERT_EQ(saveAll != nullptr, c.saveOptionButtons);
        if (!c.saveOptionButtons) {
            EXPECT_EQ(ui->applyButton->minimumWidth(), 120);
            continue;
        }
        for (QPushButton* part : { save, saveAll }) {
            EXPECT_EQ(part->iconSize(), QSize(25, 25));
            EXPECT_FALSE(part->icon().pixmap(25, 25).isNull());
            // QRect::right() is one less than x + width, hence the + 1. The part reaches five
            // pixels past its button's edge: in a button 120 wide it ends at 125.
            EXPECT_EQ(part->geometry().right() + 1, part->parentWidget()->width() + 5);
        }
        QSignalSpy saveFiles(window.get(), &MainWindow::requestSaveFiles);
        // The call of customSaveButton above has already been recorded by one of the spies.
        // Clearing them lets the counts below stand for the clicks on the parts alone.
        apply.clear();
        custom.clear();
        save->click();
        EXPECT_EQ(apply.count(), 1);
        saveAll->click();
        EXPECT_EQ(saveFiles.count(), 1);
        // Checked after both clicks: neither part may go by way of the custom save.
        EXPECT_EQ(custom.count(), 0);
    }
}

TEST_F(MainWindowModesTest, FloatingLooksSliderDefaultsToTheEngineLookStrength)
{
    // On an image: with none the slider is off.
    auto window = makeHostWindow();
    ASSERT_TRUE(window->currentImage());
    auto* row = window->floatingWidget()->findChild<StrengthWidget*>(QStringLiteral("looksStrength"));
    ASSERT_TRUE(row);
    auto* looks = row->findChild<SliderWrapper*>(QStringLiteral("strengthSlider"));
    ASSERT_TRUE(looks);
    // Makes sure that half the default differs from the default; otherwise the double click below
    // could do nothing and still pass.
    ASSERT_GT(VXM::DEFAULT_PARAMS.iOutLUTstrength, 10);
    looks->setValue(VXM::DEFAULT_PARAMS.iOutLUTstrength / 2);
    QTest::mouseDClick(looks, Qt::LeftButton, Qt::NoModifier, looks->rect().center());
    EXPECT_EQ(looks->value(), VXM::DEFAULT_PARAMS.iOutLUTstrength);
}

TEST_F(MainWindowModesTest, DropPicturesForEveryLanguageAndEnglishForTheRest)
{
    auto window = makeWindow(); // registers the window's resources
    const QString english = MainWindow::dropImagePath(QStringLiteral("en"));
    EXPECT_EQ(english, QStringLiteral(":/Style/Images/drop-image_en.png"));
    const QImage englishImage(english);
    ASSERT_FALSE(englishImage.isNull());
    // Each language needs a picture that loads, has the size of the English one, so that it can
    // take its place, and differs from it in its pixels, so that a copy of the English picture
    // does not pass as a translation.
    for (const char* language : { "de", "fr", "es", "zh", "ru", "ko", "ja", "nl", "pt" }) {
        SCOPED_TRACE(language);
        const QString path = MainWindow::dropImagePath(QLatin1String(language));
        EXPECT_EQ(path, QStringLiteral(":/Style/Images/drop-image_%1.png").arg(QLatin1String(language)));
        const QImage image(path);
        ASSERT_FALSE(image.isNull());
        EXPECT_EQ(image.size(), englishImage.size());
        EXPECT_NE(image, englishImage);
    }
    // An unknown code and an empty one both have to give the English path itself rather than a
    // path to a picture that does not exist.
    for (const char* unknown : { "xx", "" })
        EXPECT_EQ(MainWindow::dropImagePath(QLatin1String(unknown)), english) << unknown;
}

TEST_F(MainWindowModesTest, HomeScreenStandsInWhileNoImageIsOpen)
{
    auto window = makeHostWindow();
    const SharedVxmImage image = window->currentImage();
    ASSERT_TRUE(image);
    Ui_MainWindow* ui = window->form();
    window->show();
    window->activateWindow();
    // QApplication::focusWidget() is null while no window of the application is active, so the
    // focus checks below need an active window.
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    EXPECT_TRUE(ui->homeScreen->isHidden());
    EXPECT_FALSE(ui->pageGridView->isHidden());

    // The test's own shared pointer keeps the image alive while the manager has none, so that the
    // same image can be added again further down.
    window->fileManager()->removeAllImages();
    EXPECT_FALSE(ui->homeScreen->isHidden());
    EXPECT_TRUE(ui->pageGridView->isHidden());
    EXPECT_EQ(QApplication::focusWidget(), ui->homeScreen);
    // The drop picture only with the menu bar (neither deliverable).
    EXPECT_FALSE(window->dropImageItem()->scene());

    window->fileManager()->addImages({ image }, true);
    EXPECT_TRUE(ui->homeScreen->isHidden());
    EXPECT_FALSE(ui->pageGridView->isHidden());
    // isAncestorOf() is false for the widget itself, so focus on the grid is accepted separately
    // from focus on something inside it.
    EXPECT_TRUE(ui->pageGridView->isAncestorOf(QApplication::focusWidget())
        || QApplication::focusWidget() == ui->pageGridView);
}

// The runner counts dialogs instead of showing them, so opening files can be told from ignoring
// the press. Of the states below, only the turning spinner blocks the press; a missing drop
// picture does not.
TEST_F(MainWindowModesTest, PressOnTheHomeScreenOpensFilesUnlessBusy)
{
    int dialogs = 0;
    MainWindow::setModalRunner([&dialogs](QDialog*) {
        ++dialogs;
        return int(QDialog::Rejected);
    });
    auto window = makeWindow([](MainWindowOptions& o) { o.showMenuBar = true; });
    Ui_MainWindow* ui = window->form();
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    ASSERT_FALSE(ui->homeScreen->isHidden());
    EXPECT_EQ(window->dropImageItem()->scene(), ui->homeScreen->scene());
    const struct {
        const char* name;
        bool dropImage;
        bool spinner;
        int dialogs;
    } cases[] = {
        { "drop picture", true, false, 1 },
        { "spinner turns", true, true, 0 },
        { "empty", false, false, 1 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        dialogs = 0;
        // The same window is put into each state in turn, so the counter goes back to 0 before the
        // press.
        window->setHomeScreenVisibility(true, c.dropImage, c.spinner);
        EXPECT_EQ(window->dropImageItem()->scene() != nullptr, c.dropImage);
        EXPECT_EQ(window->homeScreenSpinner()->isSpinning(), c.spinner);
        // The home screen is a scroll area, and its mouse events arrive at the viewport, not at
        // the outer widget. The centre hits the drop picture or the empty ground, whichever is
        // there.
        QTest::mouseClick(ui->homeScreen->viewport(), Qt::LeftButton, Qt::NoModifier,
            ui->homeScreen->viewport()->rect().center());
        EXPECT_EQ(dialogs, c.dialogs);
    }
}

TEST_F(MainWindowModesTest, ClippingChoiceIsStored)
{
    auto window = makeWindow();
    // The two values differ, so swapped arguments or keys would show.
    window->onHistogramClippingChanged(true, false);
    QSettings settings;
    EXPECT_TRUE(settings.value("ShowWhitesClipping").toBool());
    EXPECT_FALSE(settings.value("ShowBlacksClipping").toBool());
}

// Triggers the key actions with layer 0 set close to a limit or well inside the range, so both the
// size of a step and the stop at the ends are covered.
TEST_F(MainWindowModesTest, QuickCorrectKeysClampTheirValues)
{
    auto window = makeHostWindow();
    ASSERT_TRUE(window->currentImage());
    // Blue goes from 10 to 15, a plain step of 5. Red at 253 stops at 255 and at -253 stops at
    // -255, while strength is held between 0 and 100. With Alt the step is 1, as in 50 to 51 or,
    // for green, 0 to -1.
    const struct {
        const char* name;
        QKeySequence key;
        int VXMParams::*member;
        int start;
        int expected;
    } cases[] = {
        { "strength up", QKeySequence(Qt::Key_BracketRight), &VXMParams::iDynamic, 98, 100 },
        { "strength down", QKeySequence(Qt::Key_BracketLeft), &VXMParams::iDynamic, 3, 0 },
        { "strength fine", QKeySequence(Qt::ALT | Qt::Key_BracketRight), &VXMParams::iDynamic, 50, 51 },
        { "red up", QKeySequence(Qt::Key_Comma), &VXMParams::iDeltaR, 253, 255 },
        { "red down", QKeySequence(Qt::SHIFT | Qt::Key_Comma), &VXMParams::iDeltaR, -253, -255 },
        { "green fine down", QKeySequence(Qt::ALT | Qt::SHIFT | Qt::Key_Period), &VXMParams::iDeltaG, 0, -1 },
        { "blue up", QKeySequence(Qt::Key_Slash), &VXMParams::iDeltaB, 10, 15 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The value is set anew for each case, because several cases change the same field. In
        // p.*c.member the dot binds first, so this is the field of p that c.member points to.
        setLayer0(window.get(), [&](VXMParams& p) { p.*c.member = c.start; });
        QAction* action = keyAction(window.get(), c.key);
        ASSERT_TRUE(action);
        action->trigger();
        EXPECT_EQ(window->currentImage()->preset()->params(0)->*c.member, c.expected);
    }
}

// The modifiers are tried in a fixed order, which the combined cases show: Shift beats Ctrl and
// Alt beats Ctrl.
TEST_F(MainWindowModesTest, QuickCorrectClicksChooseByButtonAndModifiers)
{
    auto window = makeHostWindow();
    ASSERT_TRUE(window->currentImage());
    // From 10, a plain left click adds 5 and a right click takes 5 away; with Shift the step is 1.
    // Alt jumps to an end of the range, -255 on the left button and 255 on the right, and Ctrl
    // alone sets 0. The middle button and the Meta key leave the 10 as it is.
    const struct {
        Qt::MouseButton button;
        Qt::KeyboardModifiers modifiers;
        int expected; // red, from 10
    } cases[] = {
        { Qt::LeftButton, Qt::NoModifier, 15 },
        { Qt::LeftButton, Qt::ShiftModifier | Qt::ControlModifier, 11 },
        { Qt::LeftButton, Qt::AltModifier | Qt::ControlModifier, -255 },
        { Qt::LeftButton, Qt::ControlModifier, 0 },
        { Qt::RightButton, Qt::NoModifier, 5 },
        { Qt::RightButton, Qt::ShiftModifier, 9 },
        { Qt::RightButton, Qt::AltModifier, 255 },
        { Qt::RightButton, Qt::ControlModifier, 0 },
        { Qt::MiddleButton, Qt::NoModifier, 10 },
        { Qt::LeftButton, Qt::MetaModifier, 10 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.button) << " " << int(c.modifiers));
        setLayer0(window.get(), [](VXMParams& p) { p.iDeltaR = 10; });
        window->dispatchQuickCorrect(QC_RED, c.button, c.modifiers);
        EXPECT_EQ(window->currentImage()->preset()->params(0)->iDeltaR, c.expected);
    }
    // An unknown quantity does nothing.
    window->dispatchQuickCorrect(7, Qt::LeftButton, Qt::NoModifier);
}

// Tests the choice of the action by itself: seven recording actions stand in for the real ones, so
// the result is a name and not a changed image.
TEST_F(MainWindowModesTest, PerformQuickCorrectTriggersTheActionOfButtonAndModifiers)
{
    auto window = makeHostWindow();
    // The order is that of performQuickCorrect's action parameters, since the actions are passed
    // on by index. Moving a name here shifts the meaning of the cases.
    const char* names[] = { "shiftLeft", "shiftRight", "left", "right", "altLeft", "altRight", "control" };
    QList<QAction*> actions;
    QStringList triggered;
    for (const char* name : names) {
        auto* action = new QAction(QLatin1String(name), window.get());
        // The list is captured by reference, to collect across cases, and the name by value,
        // because the loop variable moves on.
        QObject::connect(action, &QAction::triggered, [&triggered, name] { triggered << QLatin1String(name); });
        actions << action;
    }
    // Shift wins over Alt and Ctrl, and Alt wins over Ctrl. Ctrl has a single action for both
    // buttons. Meta alone triggers nothing, and neither does a button other than left or right,
    // even with Shift held.
    const struct {
        Qt::MouseButton button;
        Qt::KeyboardModifiers modifiers;
        const char* expected; // null: nothing
    } cases[] = {
        { Qt::LeftButton, Qt::NoModifier, "left" },
        { Qt::RightButton, Qt::NoModifier, "right" },
        { Qt::LeftButton, Qt::ShiftModifier, "shiftLeft" },
        { Qt::RightButton, Qt::ShiftModifier, "shiftRight" },
        { Qt::LeftButton, Qt::ShiftModifier | Qt::AltModifier, "shiftLeft" },
        { Qt::RightButton, Qt::ShiftModifier | Qt::ControlModifier, "shiftRight" },
        { Qt::LeftButton, Qt::AltModifier, "altLeft" },
        { Qt::RightButton, Qt::AltModifier, "altRight" },
        { Qt::LeftButton, Qt::ControlModifier | Qt::AltModifier, "altLeft" },
        { Qt::LeftButton, Qt::ControlModifier, "control" },
        { Qt::RightButton, Qt::ControlModifier, "control" },
        { Qt::LeftButton, Qt::MetaModifier, nullptr },
        { Qt::MiddleButton, Qt::NoModifier, nullptr },
        { Qt::BackButton, Qt::ShiftModifier, nullptr },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.button) << " " << int(c.modifiers));
        triggered.clear();
        window->performQuickCorrect(c.button, c.modifiers, actions[0], actions[1], actions[2], actions[3], actions[4],
            actions[5], actions[6]);
        // Compares the whole list, so a second action triggered along with the right one fails as
        // well.
        EXPECT_EQ(triggered, c.expected ? QStringList { QLatin1String(c.expected) } : QStringList());
    }
    // A missing action is skipped.
    window->performQuickCorrect(Qt::LeftButton, Qt::NoModifier, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
        nullptr);
}

TEST_F(MainWindowModesTest, PanelAndTabKeys)
{
    auto window = makeWindow();
    Ui_MainWindow* ui = window->form();
    window->show();
    QAction* nextTab = keyAction(window.get(), QKeySequence(Qt::Key_X));
    QAction* panels = keyAction(window.get(), QKeySequence(Qt::Key_Tab));
    // Qt reports Shift+Tab as Key_Backtab with Shift held, so the action is registered under that
    // key and not under Key_Tab.
    QAction* cycle = keyAction(window.get(), QKeySequence(Qt::SHIFT | Qt::Key_Backtab));
    ASSERT_TRUE(nextTab && panels && cycle);

    // X wraps round the visible tab widget and does nothing in Simple mode.
    ui->modeButtonSimple->click();
    // Starts from tab 1 in Simple mode, where X must leave it. Once in Edit mode, the first X
    // wraps from 1 to 0 and the next goes on to 1.
    ui->toolTabWidget->setCurrentIndex(1);
    nextTab->trigger();
    EXPECT_EQ(ui->toolTabWidget->currentIndex(), 1);
    ui->modeButtonEdit->click();
    nextTab->trigger();
    EXPECT_EQ(ui->toolTabWidget->currentIndex(), 0);
    nextTab->trigger();
    EXPECT_EQ(ui->toolTabWidget->currentIndex(), 1);

    // Tab hides and shows the panels outside Simple mode only.
    ui->modeButtonSimple->click();
    panels->trigger();
    EXPECT_FALSE(ui->left_toolbar->isHidden());
    ui->modeButtonEdit->click();
    panels->trigger();
    EXPECT_TRUE(ui->left_toolbar->isHidden());
    EXPECT_TRUE(ui->right_toolbar->isHidden());
    // The text names what the next press will do, so it reads Show Panels while they are hidden.
    EXPECT_EQ(panels->text(), QStringLiteral("Show Panels"));
    panels->trigger();
    EXPECT_FALSE(ui->left_toolbar->isHidden());
    EXPECT_FALSE(ui->right_toolbar->isHidden());
    EXPECT_EQ(panels->text(), QStringLiteral("Hide Panels"));

    // Shift+Tab: both, right only, left only, both.
    const struct {
        bool left, right;
    } cycleSteps[] = { { false, true }, { true, false }, { true, true } };
    for (const auto& step : cycleSteps) {
        // The cycle starts with both panels shown, as the Tab check above leaves them. The
        // floating widget appears in exactly the one step that hides the right panel.
        cycle->trigger();
        EXPECT_EQ(!ui->left_toolbar->isHidden(), step.left);
        EXPECT_EQ(!ui->right_toolbar->isHidden(), step.right);
        EXPECT_EQ(window->floatingWidget()->isHidden(), step.right);
    }
}

TEST_F(MainWindowModesTest, CropModeDisablesTheZoomKeysButTwoHundredPercent)
{
    auto window = makeWindow();
    const QKeySequence off[] = { QKeySequence(Qt::Key_Z), QKeySequence(Qt::CTRL | Qt::Key_0),
        QKeySequence(Qt::CTRL | Qt::Key_1), QKeySequence(Qt::CTRL | Qt::Key_Plus),
        QKeySequence(Qt::CTRL | Qt::Key_Equal), QKeySequence(Qt::CTRL | Qt::Key_Minus) };
    // Emitted by the crop widget itself, as when crop mode is entered from the panel. The window
    // has to react to the signal; nothing else here tells it.
    emit window->form()->cropWidget->requestCropModeChange(true, true);
    for (const QKeySequence& key : off) {
        SCOPED_TRACE(key.toString().toStdString());
        QAction* action = nullptr;
        // Other actions below the window may carry the same key, so only those whose parent is the
        // window count. An enabled one among them means that crop mode left a zoom key working.
        for (QAction* candidate : window->findChildren<QAction*>())
            if (candidate->parent() == window.get() && candidate->shortcuts().contains(key) && candidate->isEnabled())
                action = candidate;
        EXPECT_FALSE(action);
    }
    // The window's own 200 % key stays usable.
    bool twoHundred = false;
    // Looks just at the actions added to the window itself, since the key has to work from there
    // while cropping.
    for (QAction* candidate : window->actions())
        twoHundred |= candidate->shortcuts().contains(QKeySequence(Qt::CTRL | Qt::Key_2)) && candidate->isEnabled();
    EXPECT_TRUE(twoHundred);
    // Leaving crop mode has to switch the same keys on again; otherwise zooming by key would be
    // lost for the rest of the session.
    emit window->form()->cropWidget->requestCropModeChange(false, true);
    for (const QKeySequence& key : off)
        EXPECT_TRUE(keyAction(window.get(), key)->isEnabled()) << key.toString().toStdString();
}

TEST_F(MainWindowModesTest, PickingTakesOnePressAndLeavesNothingBehind)
{
    auto window = makeWindow();
    Ui_MainWindow* ui = window->form();
    window->show();
    QSignalSpy clicks(ui->viewResetButton, &QAbstractButton::clicked);
    // Repeats the pick, because a leftover of the first round, such as a second override cursor or
    // a filter still swallowing presses, would show in a later one.
    for (int pick = 0; pick < 3; ++pick) {
        SCOPED_TRACE(pick);
        window->selectColor(true);
        EXPECT_TRUE(window->isColorPicking());
        ASSERT_TRUE(QApplication::overrideCursor());
        // A cursor with a pixmap is a drawn picture and not one of the standard shapes.
        EXPECT_FALSE(QApplication::overrideCursor()->pixmap().isNull());
        // The press anywhere is the pick, not a click.
        QTest::mouseClick(ui->viewResetButton, Qt::LeftButton);
        EXPECT_FALSE(window->isColorPicking());
        // Qt keeps override cursors on a stack, so null here means that each one set was also
        // taken off.
        EXPECT_FALSE(QApplication::overrideCursor());
        EXPECT_EQ(clicks.count(), 0);
    }
    // With picking over, the same press on the same button has to arrive as an ordinary click.
    QTest::mouseClick(ui->viewResetButton, Qt::LeftButton);
    EXPECT_EQ(clicks.count(), 1);

    // Ending without a colour restores the cursor as well.
    window->selectColor(true);
    window->selectColor(false);
    EXPECT_FALSE(QApplication::overrideCursor());
    EXPECT_FALSE(window->isColorPicking());
}

TEST_F(MainWindowModesTest, PickingAsksNothingAndRestoresTheDragModeOfTheSingleView)
{
    int dialogs = 0;
    // This runner accepts instead of rejecting, and counts. A permission question would be
    // answered with yes and still be noticed by the count at the end.
    MainWindow::setModalRunner([&dialogs](QDialog*) {
        ++dialogs;
        return int(QDialog::Accepted);
    });
    auto window = makeHostWindow();
    ASSERT_TRUE(window->currentImage());
    Ui_MainWindow* ui = window->form();
    window->show();
    const struct {
        const char* name;
        QAbstractButton* view;
    } cases[] = { { "single", ui->singleViewButton }, { "dual", ui->doubleViewButton } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.view->click();
        QCoreApplication::processEvents();
        QWidget* active = ui->pageGridView->activeSingleArea();
        ASSERT_TRUE(active);
        auto* single = qobject_cast<SingleImageArea*>(active);
        auto* dual = qobject_cast<DoubleImageArea*>(active);
        // Exactly one of the two casts succeeds, depending on the view. In the dual view the left
        // area is the one examined.
        ASSERT_TRUE(single || dual);
        SingleImageArea* inner = single ? single : dual->leftArea();
        // Hand dragging is set on purpose: had the area been at NoDrag from the start, a mode that
        // was never restored would go unnoticed.
        inner->setDragMode(QGraphicsView::ScrollHandDrag);
        window->selectColor(true);
        // Just the single view gives up dragging during a pick; the area inside the dual view
        // keeps its mode throughout.
        EXPECT_EQ(inner->dragMode(), single ? QGraphicsView::NoDrag : QGraphicsView::ScrollHandDrag);
        // This press is taken as the pick and ends it; where it lands does not matter.
        QTest::mouseClick(ui->zoomInButton, Qt::LeftButton);
        EXPECT_FALSE(window->isColorPicking());
        EXPECT_EQ(inner->dragMode(), QGraphicsView::ScrollHandDrag);
    }
    // No permission box on this platform, and nothing stored for it.
    EXPECT_EQ(dialogs, 0);
    EXPECT_FALSE(QSettings().contains("ShowedPermissionWindow"));
}

TEST_F(MainWindowModesTest, EyedropperCursorRendersAtTwentyPixels)
{
    auto window = makeWindow(); // registers the window's resources
    const QIcon icon(QStringLiteral(":/Style/Images/eyedropper_cursor.svg"));
    const QImage image = icon.pixmap(20, 20).toImage();
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.size(), QSize(20, 20));
    // Counts pixels that are not fully transparent, even faint ones. More than 20 of the 400 rule
    // out a picture that loads but draws nothing.
    int opaque = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            opaque += qAlpha(image.pixel(x, y)) > 0;
    EXPECT_GT(opaque, 20);
}

// Sends a real key press where other tests trigger the action, because the question is whether the
// shortcut arrives at all while the menu bar is hidden.
TEST_F(MainWindowModesTest, MenuKeysWorkWhileTheMenuBarIsHidden)
{
    const struct {
        const char* name;
        bool session;
        int dialogs;
    } cases[] = { { "session", true, 1 }, { "single image", false, 0 } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        int dialogs = 0;
        MainWindow::setModalRunner([&dialogs](QDialog*) {
            ++dialogs;
            return int(QDialog::Rejected);
        });
        auto window = makeWindow([&](MainWindowOptions& o) { o.multiImageSession = c.session; });
        Ui_MainWindow* ui = window->form();
        window->show();
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
        QTest::keyClick(window.get(), Qt::Key_O, Qt::ControlModifier);
        EXPECT_EQ(dialogs, c.dialogs);
        // Qt does not fire shortcuts of actions that sit only in hidden widgets, so the window has
        // to hold the open action itself, and does so in a session alone.
        EXPECT_EQ(window->actions().contains(ui->actionOpen), c.session);
        // The window's own keys carry fit, 100 % and 200 %.
        EXPECT_FALSE(window->actions().contains(ui->actionFitonScreen));
        // Were the menu's actions added to the window as well, two actions would share a key. Qt
        // then treats the shortcut as ambiguous and triggers neither.
        EXPECT_FALSE(window->actions().contains(ui->actionTwoZoom));
        EXPECT_EQ(ui->actionSplitView->shortcut(), QKeySequence(Qt::ALT | Qt::Key_3));
        EXPECT_TRUE(ui->actionSixUpView->shortcut().isEmpty());
    }
}

// Ctrl+Alt+S pressed in the window: Save All where the window has it,
// else the Save button, which then saves every file.
TEST_F(MainWindowModesTest, SaveAllKeySavesWithTheMenuBarHidden)
{
    const struct {
        const char* name;
        bool showSaveAll;
        int saveAll;
        int saveButton;
    } cases[] = { { "with Save All", true, 1, 0 }, { "without Save All", false, 0, 1 } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto window = makeWindow([&](MainWindowOptions& o) { o.showSaveAll = c.showSaveAll; });
        // No image is open in this window, so the save actions are enabled by hand; a disabled
        // action would not answer its key.
        window->updateMenuItemsEnabled(true);
        window->show();
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
        QSignalSpy saveFiles(window.get(), &MainWindow::requestSaveFiles);
        QSignalSpy custom(window.get(), &MainWindow::customSaveActivated);
        QSignalSpy apply(window.get(), &MainWindow::applyActivated);
        QTest::keyClick(window.get(), Qt::Key_S, Qt::ControlModifier | Qt::AltModifier);
        EXPECT_EQ(saveFiles.count(), c.saveAll);
        // Which of the two signals the Save button emits depends on settings and options and is
        // tested elsewhere. Here the sum shows that the button acted once, or not at all.
        EXPECT_EQ(custom.count() + apply.count(), c.saveButton);
    }
}

// The toggle stands for both overlays together. It is checked once both are on and has to let go
// as soon as one of them is switched off.
TEST_F(MainWindowModesTest, ClippingOverlaysAndTheirToggle)
{
    auto window = makeWindow();
    Ui_MainWindow* ui = window->form();
    QAction* toggle = keyAction(window.get(), QKeySequence(Qt::Key_J));
    ASSERT_TRUE(toggle);
    toggle->trigger();
    EXPECT_TRUE(toggle->isChecked());
    EXPECT_TRUE(QSettings().value("ShowWhitesClipping").toBool());
    EXPECT_TRUE(QSettings().value("ShowBlacksClipping").toBool());
    // A box of one panel moves the other and the toggle.
    emit ui->colorGradeWidget->changed(true, false);
    EXPECT_FALSE(toggle->isChecked());
    EXPECT_FALSE(QSettings().value("ShowBlacksClipping").toBool());
}

// An empty rectangle means that no crop is passed to the host, while a rectangle covering the
// whole image is still passed as one.
TEST_F(MainWindowModesTest, HistogramsGetTheImageCrop)
{
    auto window = makeHostWindow();
    const SharedVxmImage image = window->currentImage();
    ASSERT_TRUE(image);
    const struct {
        const char* name;
        QRectF rect;
        bool cropGiven;
    } cases[] = {
        { "a crop", QRectF(0.1, 0.2, 0.5, 0.6), true },
        { "the whole image", QRectF(0, 0, 1, 1), true },
        { "an empty rectangle", QRectF(), false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CropSettings crop = image->cropSettings();
        crop.rect = c.rect;
        image->setCropSettings(crop, NO_PUSH);
        m_host.histogramCalls = 0;
        // Starts from the opposite of what is expected, so the check passes only if the host
        // really wrote the flag during the call.
        m_host.histogramCropGiven = !c.cropGiven;
        // Opening the colour grading mode makes the window ask for a histogram, and a repeated
        // click in the later cases has to do so again.
        window->form()->modeButtonColorGrade->click();
        ASSERT_GT(m_host.histogramCalls, 0);
        EXPECT_EQ(m_host.histogramCropGiven, c.cropGiven);
        if (c.cropGiven) {
            // The expected values come from the image and not from the table, so they include
            // whatever the image made of the rectangle when it was set.
            const VXMCropSettings expected = image->cropSettings().toVXMSettings();
            EXPECT_FLOAT_EQ(m_host.histogramCrop.crop_center_x, expected.crop_center_x);
            EXPECT_FLOAT_EQ(m_host.histogramCrop.crop_center_y, expected.crop_center_y);
            EXPECT_FLOAT_EQ(m_host.histogramCrop.crop_w, expected.crop_w);
            EXPECT_FLOAT_EQ(m_host.histogramCrop.crop_h, expected.crop_h);
        }
    }
}

// Changing the view can leave another image area active. Each case goes to a different view and
// back, then speaks through the area that is active now, so connections still tied to an earlier
// area would fail.
TEST_F(MainWindowModesTest, ZoomReadOutFollowsTheActiveAreaAcrossViewChanges)
{
    auto window = makeHostWindow();
    ASSERT_TRUE(window->currentImage());
    Ui_MainWindow* ui = window->form();
    window->show();
    const struct {
        const char* name;
        QAbstractButton* away;
        float zoom;
    } cases[] = {
        { "six-up and back", ui->nUpViewButton, 1.5f },
        { "dual and back", ui->doubleViewButton, 1.25f },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.away->click();
        QCoreApplication::processEvents();
        ui->singleViewButton->click();
        QCoreApplication::processEvents();
        PageItemWidget* item = ui->pageGridView->activeItem();
        ASSERT_TRUE(item);
        emit item->imageArea()->zoomChanged(c.zoom);
        const int percent = int(window->devicePixelRatioF() * double(c.zoom) * 100.0);
        EXPECT_EQ(ui->zoomLabel->text(), QStringLiteral("%1%").arg(percent));

        // The labels follow the new area's spinner.
        ui->before_h_label->show();
        // The label is shown first, so that the spinner signal has something to hide.
        emit item->imageArea()->spinerChangedStatus(true);
        EXPECT_TRUE(ui->before_h_label->isHidden());

        // A colour picked in the new area reaches the panel.
        auto* single = qobject_cast<SingleImageArea*>(item->imageArea()->imageArea());
        ASSERT_TRUE(single);
        // Each case uses a different hue, so the colour kept from the first cannot pass for the
        // result of the second.
        const int hue = c.away == ui->nUpViewButton ? 120 : 240;
        window->selectColor(true);
        ui->selectiveColorWidget->findChild<QAbstractButton*>(QStringLiteral("eyedropper_button"))->setChecked(true);
        emit single->colorSelected(hue, 200, 100);
        EXPECT_FALSE(window->isColorPicking());
        // The hue may move by one degree when the colour is converted through whole-number RGB
        // values.
        EXPECT_NEAR(ui->selectiveColorWidget->currentColor().hslHue(), hue, 1);
    }
}

TEST_F(MainWindowModesTest, ViewButtonsSetPageSizeAndStoreTheView)
{
    // The stored view mode is 0 for single, 1 for dual and 2 for six-up. The zoom lock is enabled
    // in the six-up view alone. Single appears twice, so that it is reached once from six-up and
    // once from dual.
    auto window = makeHostWindow();
    ASSERT_TRUE(window->currentImage());
    Ui_MainWindow* ui = window->form();
    window->show();
    const struct {
        const char* name;
        QAbstractButton* button;
        int pageSize;
        int viewMode;
        bool zoomLock;
        bool beforeAfterLabels;
    } cases[] = {
        { "six-up", ui->nUpViewButton, 6, 2, true, false },
        { "single", ui->singleViewButton, 1, 0, false, true },
        { "dual", ui->doubleViewButton, 1, 1, false, false },
        { "single again", ui->singleViewButton, 1, 0, false, true },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Set to 1 before each click, so that the 0 expected in the single view must have been
        // written by the click itself.
        QSettings().setValue("CenterSplitInSingleView", 1);
        c.button->click();
        QCoreApplication::processEvents();
        EXPECT_EQ(window->fileManager()->pageSize(), c.pageSize);
        EXPECT_EQ(QSettings().value("ViewMode").toInt(), c.viewMode);
        EXPECT_EQ(ui->zoomLockButton->isEnabled(), c.zoomLock);
        // Either pair of labels counts, since which one is used depends on the stored direction.
        EXPECT_EQ(!ui->before_h_label->isHidden() || !ui->before_v_label->isHidden(), c.beforeAfterLabels);
        if (c.viewMode == 0)
            EXPECT_EQ(QSettings().value("CenterSplitInSingleView").toInt(), 0);
    }
}

TEST_F(MainWindowModesTest, BeforeAfterLabelsFollowImageAndDirection)
{
    auto window = makeHostWindow();
    ASSERT_TRUE(window->currentImage());
    // A window without an image, kept beside the first: here the labels must stay hidden whatever
    // the direction.
    auto empty = makeWindow();
    const struct {
        const char* name;
        MainWindow* window;
        bool horizontal;
        bool spinner;
        bool beforeH, afterH, beforeV, afterV;
    } cases[] = {
        { "image, side by side", window.get(), false, false, true, true, false, false },
        { "image, one above the other", window.get(), true, false, false, false, true, true },
        { "image, spinner turns", window.get(), false, true, false, false, false, false },
        { "no image", empty.get(), true, false, false, false, false, false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The windows already exist, so changeLabels has to read the direction at the time of the
        // call. The value 0 means side by side, with the h labels; 1 means one above the other,
        // with the v labels.
        QSettings().setValue("ViewsHorizontal", c.horizontal ? 1 : 0);
        Ui_MainWindow* ui = c.window->form();
        // One label of each pair is shown beforehand, so that in each case the window has at least
        // one to hide and cannot pass by leaving things alone.
        ui->before_h_label->show();
        ui->after_v_label->show();
        c.window->changeLabels(c.spinner);
        EXPECT_EQ(!ui->before_h_label->isHidden(), c.beforeH);
        EXPECT_EQ(!ui->after_h_label->isHidden(), c.afterH);
        EXPECT_EQ(!ui->before_v_label->isHidden(), c.beforeV);
        EXPECT_EQ(!ui->after_v_label->isHidden(), c.afterV);
    }
}

} // namespace
