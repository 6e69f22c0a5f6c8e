// The tool area of the editing window: the three editing modes, the panel
// keys, the side tool bars and the floating strength widget, panel edits
// as undoable changes of the current image, the zoom read-out, the
// clipping overlays and histograms, and the UI state restored at start.

#include "MainWindow.h"

#include "ui_mainwindow.h"

#include "AIWidget.h"
#include "ColorGradeWidget.h"
#include "ColorWidget.h"
#include "CropSettings.h"
#include "CropWidget.h"
#include "DefaultParams.h"
#include "DetailsWidget.h"
#include "Environment.h"
#include "EyesWidget.h"
#include "FaceSelectionWidget.h"
#include "FaceWidget.h"
#include "FinishingToolsWidget.h"
#include "FloatingWidget.h"
#include "GraduatedFilterWidget.h"
#include "ImageArea.h"
#include "JobPostprocessingWidget.h"
#include "LooksViewWidget.h"
#include "MainWindowOptions.h"
#include "MakeupWidget.h"
#include "OpenFileManager.h"
#include "PageGridView.h"
#include "ParamHelpers.h"
#include "PreprocessWidget.h"
#include "Preset.h"
#include "PresetManager.h"
#include "QVXMParams.h"
#include "QVXMPlatform.h"
#include "QuickCorrectWidget.h"
#include "RAWAdjustmentsWidget.h"
#include "SelectiveColorWidget.h"
#include "SingleImageArea.h"
#include "SkinToolWidget.h"
#include "SkinWidget.h"
#include "SliderWrapper.h"
#include "SmartEditingWidget.h"
#include "StrengthWidget.h"
#include "ToneWidget.h"
#include "VXMParamsFill.h"
#include "StoredSetting.h"

#include <QAction>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QMenu>
#include <QMenuBar>
#include <QResizeEvent>
#include <QSettings>
#include <QSignalBlocker>
#include <QSpacerItem>
#include <algorithm>

namespace {

// Edits travel from panels to the image and back. A panel's change signal reaches
// onSettingsChanged, which has the panel fill a copy of the current stack and hands the result to
// m_currentImage; updateControls reads the image's stack back into the panels. A mode is a set of
// shown and hidden widgets, laid out and stored by its button's slot, and restoreUiState replays
// the stored choice as a click. setUpModesAndPanels makes the connections, and the zoom and label
// read-outs hang on one active area through m_activeAreaConnections, which is replaced as a set.
const char kSimpleModeKey[] = "SimpleMode";
const char kEditModeKey[] = "EditMode";
const char kColorGradeModeKey[] = "ColorGradeMode";
const char kSettingsCommand[] = "settings";

void storeMode(bool simple, bool edit, bool colorGrade)
{
    // Callers pass exactly one true flag, so a click also overwrites the keys of the two other
    // modes. restoreUiState tests the keys in the order simple, edit, colour grade, and a stale
    // true in an earlier key would win over the newer choice.
    QSettings settings;
    storedsetting::store(settings, QLatin1String(kSimpleModeKey), simple);
    storedsetting::store(settings, QLatin1String(kEditModeKey), edit);
    storedsetting::store(settings, QLatin1String(kColorGradeModeKey), colorGrade);
}

// A stored bool that older versions wrote as an int.
bool storedFlag(const char* key, int fallback)
{
    return QSettings().value(QLatin1String(key), fallback).toInt() != 0;
}

} // namespace

// ---- Editing modes ---------------------------------------------------------

void MainWindow::setBottomSpacer(int width, int height, QSizePolicy::Policy horizontal, QSizePolicy::Policy vertical)
{
    // Cell (0, 0) may be empty or hold something other than a spacer; then the layout stays as it
    // is.
    QLayoutItem* item = ui->gridLayout_2->itemAtPosition(0, 0);
    if (QSpacerItem* spacer = item ? item->spacerItem() : nullptr) {
        spacer->changeSize(width, height, horizontal, vertical);
        // changeSize alone moves nothing: the layout has to be invalidated before it works out its
        // geometry again.
        ui->gridLayout_2->invalidate();
    }
}

// Leaves only the smart editing and AI panels of the tool area. With both tab widgets hidden, the
// expanding 20 x 40 spacer takes up the free height; the other two modes shrink it to 0 x 0 to
// give the room to their tabs.
void MainWindow::on_modeButtonSimple_clicked()
{
    setBottomSpacer(20, 40, QSizePolicy::Fixed, QSizePolicy::Expanding);
    storeMode(true, false, false);
    ui->toolTabWidget->hide();
    ui->toolTabWidgetColor->hide();
    ui->colorGradeWidget->hide();
    ui->cropWidget->hide();
    ui->SavePresetButton->hide();
    ui->ResetButton->hide();
    ui->smartEditingWidget->show();
    ui->smartEditingWidget->showSDFrame(false);
    ui->lineUnderSmartEditingWidget->show();
    ui->aiWidget->show();
    ui->lineUnderAIWidget->show();
}

// The panels are set outright in each mode rather than by undoing the mode before, so the result
// does not depend on where the user comes from. A panel added to one mode therefore needs its show
// or hide in all three slots.
void MainWindow::on_modeButtonEdit_clicked()
{
    setBottomSpacer(0, 0, QSizePolicy::Fixed, QSizePolicy::Fixed);
    storeMode(false, true, false);
    ui->toolTabWidget->show();
    ui->toolTabWidgetColor->hide();
    ui->colorGradeWidget->hide();
    ui->cropWidget->show();
    ui->SavePresetButton->show();
    ui->ResetButton->show();
    ui->smartEditingWidget->show();
    ui->smartEditingWidget->showSDFrame(false);
    ui->lineUnderSmartEditingWidget->show();
    ui->aiWidget->hide();
    ui->lineUnderAIWidget->hide();
    // Inside the plugin the sync buttons keep the visibility they had; this branch only ever shows
    // them.
    if (!Environment::isPhotoshopPlugin()) {
        ui->syncAllButton->show();
        ui->syncButton->show();
    }
}

void MainWindow::on_modeButtonColorGrade_clicked(bool checked)
{
    Q_UNUSED(checked);
    setBottomSpacer(0, 0, QSizePolicy::Fixed, QSizePolicy::Fixed);
    storeMode(false, false, true);
    ui->toolTabWidget->hide();
    ui->toolTabWidgetColor->show();
    ui->colorGradeWidget->show();
    ui->cropWidget->hide();
    ui->SavePresetButton->show();
    ui->ResetButton->show();
    ui->smartEditingWidget->hide();
    ui->lineUnderSmartEditingWidget->hide();
    ui->aiWidget->hide();
    ui->lineUnderAIWidget->hide();
    // The histogram is filled on entry to this mode. fillHistogram returns at once without a
    // current image, so the click made by restoreUiState needs none.
    fillHistogram();
}

// ---- Panel keys ------------------------------------------------------------

void MainWindow::addPanelKey(
    Qt::Key key, QAbstractButton* modeButton, QTabWidget* tabs, int index, const std::function<void()>& press)
{
    // The action is added to the window itself, so its key works without a menu entry or button.
    // Give each key out once: Qt treats two enabled actions on one key as ambiguous and triggers
    // neither.
    auto* action = new QAction(this);
    action->setShortcut(QKeySequence(key));
    addAction(action);
    connect(action, &QAction::triggered, this, [modeButton, tabs, index, press] {
        // A mode that is already active is not clicked again, which spares storing it and laying
        // out the panels once more. The order is mode, tab, press, so that the panel lies on a
        // visible page by the time it gets the key.
        if (!modeButton->isChecked())
            modeButton->click();
        if (tabs->currentIndex() != index)
            tabs->setCurrentIndex(index);
        press();
    });
}

// All three panels are reached on page 0 of toolTabWidget. K pressed in the colour grade mode
// clicks modeButtonEdit, turns to page 0 and then calls colorWidget; pressed again, it only calls
// colorWidget.
void MainWindow::scrollEditAction()
{
    addPanelKey(Qt::Key_K, ui->modeButtonEdit, ui->toolTabWidget, 0, [this] { ui->colorWidget->pressOnKeyboard(); });
    addPanelKey(Qt::Key_D, ui->modeButtonEdit, ui->toolTabWidget, 0, [this] { ui->detailsWidget->pressOnKeyboard(); });
    addPanelKey(Qt::Key_T, ui->modeButtonEdit, ui->toolTabWidget, 0, [this] { ui->toneWidget->pressOnKeyboard(); });
}

// These keys lead to page 1 of the same tab widget. The page numbers are fixed here, so reordering
// the pages in the form means changing them too.
void MainWindow::scrollRetouchAction()
{
    addPanelKey(Qt::Key_E, ui->modeButtonEdit, ui->toolTabWidget, 1, [this] { ui->eyesWidget->pressOnKeyboard(); });
    addPanelKey(Qt::Key_F, ui->modeButtonEdit, ui->toolTabWidget, 1, [this] { ui->faceWidget->pressOnKeyboard(); });
    addPanelKey(Qt::Key_S, ui->modeButtonEdit, ui->toolTabWidget, 1, [this] { ui->skinWidget->pressOnKeyboard(); });
    addPanelKey(Qt::Key_A, ui->modeButtonEdit, ui->toolTabWidget, 1,
        [this] { ui->faceSelectionWidget->pressOnKeyboard(); });
    addPanelKey(Qt::Key_M, ui->modeButtonEdit, ui->toolTabWidget, 1, [this] { ui->makeupWidget->pressOnKeyboard(); });
}

// G and V switch to the colour grade mode and page 1 of its own tab widget; L, added in
// scrollLooksAction, goes to page 0 there.
void MainWindow::scrollFinishingAction()
{
    addPanelKey(Qt::Key_G, ui->modeButtonColorGrade, ui->toolTabWidgetColor, 1,
        [this] { ui->graduatedFilterWidget->pressOnKeyboard(); });
    addPanelKey(Qt::Key_V, ui->modeButtonColorGrade, ui->toolTabWidgetColor, 1,
        [this] { ui->finishingToolsWidget->pressOnKeyboard(); });
}

void MainWindow::scrollLooksAction()
{
    addPanelKey(Qt::Key_L, ui->modeButtonColorGrade, ui->toolTabWidgetColor, 0,
        [this] { ui->looksViewWidget->pressOnKeyboard(); });
}

// ---- Tool bars and the floating strength widget ----------------------------

void MainWindow::setLabelRowSpacerCollapsed()
{
    // The first spacer found is shrunk and the search ends. A later call finds the same spacer and
    // sets the same size, so both the toggle slot and the restore may call this.
    for (int i = 0; i < ui->before_after_h_layout->count(); ++i) {
        if (QSpacerItem* spacer = ui->before_after_h_layout->itemAt(i)->spacerItem()) {
            spacer->changeSize(0, 0, QSizePolicy::Preferred, QSizePolicy::Preferred);
            ui->before_after_h_layout->invalidate();
            return;
        }
    }
}

// The arrow points the way the bar will move at the next click: left to fold a shown bar away,
// right to bring it back. The state is stored under the key that restoreToolBarToggleStates reads.
void MainWindow::onLeftToolBarToggled(bool checked)
{
    ui->left_toolbar->setVisible(checked);
    ui->leftToolBarToggle->setArrowType(checked ? Qt::LeftArrow : Qt::RightArrow);
    storedsetting::store(QStringLiteral("leftToolBar"), checked);
    setLabelRowSpacerCollapsed();
}

void MainWindow::placeFloatingForRightToolBar(bool shown)
{
    // The floating widget stands in for the right tool bar, so it shows just when the bar does
    // not. Meanwhile the label gets a left margin of the widget's width plus 2: a widget 60 wide
    // gives 62, and the margin returns to 0 with the bar.
    m_floatingWidget->setVisible(!shown);
    ui->after_h_label->setContentsMargins(shown ? 0 : m_floatingWidget->width() + 2, 0, 0, 0);
}

void MainWindow::onRightToolBarToggled(bool checked)
{
    // Position and stacking are settled before the widget is made visible further down, so it does
    // not flash up at an old place or beneath its siblings.
    positionFloatingStrengthWidget();
    if (!checked)
        m_floatingWidget->raise();
    ui->right_toolbar->setVisible(checked);
    ui->rightToolBarToggle->setArrowType(checked ? Qt::RightArrow : Qt::LeftArrow);
    placeFloatingForRightToolBar(checked);
}

void MainWindow::restoreToolBarToggleStates()
{
    QSettings settings;
    const bool left = settings.value(QStringLiteral("leftToolBar"), true).toBool();
    const bool right = settings.value(QStringLiteral("rightToolBar"), true).toBool();
    setLabelRowSpacerCollapsed();
    // Bar, button and arrow are each set by hand because setChecked emits toggled only when the
    // checked state changes. Relying on the toggle slots would leave a bar out of step whenever
    // the stored value equals the button's present one. With nothing stored, both bars are shown.
    ui->left_toolbar->setVisible(left);
    ui->leftToolBarToggle->setChecked(left);
    ui->leftToolBarToggle->setArrowType(left ? Qt::LeftArrow : Qt::RightArrow);
    ui->right_toolbar->setVisible(right);
    ui->rightToolBarToggle->setChecked(right);
    ui->rightToolBarToggle->setArrowType(right ? Qt::RightArrow : Qt::LeftArrow);
    placeFloatingForRightToolBar(right);
    m_floatingWidget->raise();
}

void MainWindow::positionFloatingStrengthWidget()
{
    // Puts the widget against the right edge, just below the top tool bar: in a window 1200 wide,
    // a widget of 60 goes to x = 1140. The result holds for the present sizes only, hence the call
    // in resizeEvent.
    m_floatingWidget->move(width() - m_floatingWidget->width(), ui->top_toolbar->height());
}

void MainWindow::resizeEvent(QResizeEvent* event)
{
    QMainWindow::resizeEvent(event);
    positionFloatingStrengthWidget();
}

// ---- From a panel edit to the current image --------------------------------

void MainWindow::onSettingsChanged(bool moving)
{
    // sender() names the panel only while a signal of it is being delivered to this window. Called
    // in any other way, the slot finds no panel and drops the edit, as it does for a sender that
    // is not a VXMParamsFill.
    QObject* source = sender();
    auto* panel = dynamic_cast<VXMParamsFill*>(source);
    if (!panel || !currentImageEditable())
        return;
    const QSharedPointer<Preset> preset = m_currentImage->preset();
    if (!preset || !preset->paramsStack())
        return;
    // The panel writes into a separate stack that was first filled from the preset, so the
    // parameters it does not touch carry their present values into the edit.
    QVXMParams stack(4);
    stack.CopyParams(preset->paramsStack());
    panel->fillParams(&stack);
    // A change still in motion is pushed as mergeable, so that the steps of one drag can join; the
    // one that comes with moving false is a plain push.
    const PushOption option = moving ? PUSH_MERGEABLE : PUSH;
    // These two panels hand over the whole stack. For the others only layer 0 reaches the image,
    // and anything they wrote to further layers of the copy is lost; without a layer 0 nothing is
    // pushed. A new panel that fills other layers has to join this test.
    if (qobject_cast<GraduatedFilterWidget*>(source) || qobject_cast<FinishingToolsWidget*>(source))
        m_currentImage->setCorrectionParamsGF(&stack, QLatin1String(kSettingsCommand), option);
    else if (VXMParams* layer = layer0(&stack))
        m_currentImage->setCorrectionParams(*layer, QLatin1String(kSettingsCommand), option);
}

void MainWindow::onRawSettingsChanged()
{
    if (!currentImageEditable())
        return;
    // The panel fills a fresh record, not the one the image holds. It starts from the current
    // values, or from the defaults when the image has no RAW parameters yet, so fields the panel
    // leaves alone are still meaningful.
    auto raw = QSharedPointer<VXMRAWParams>::create();
    if (const QSharedPointer<VXMRAWParams> current = m_currentImage->rawParams())
        *raw = *current;
    else
        QVXMPlatform::initializeDefaultRawParams(raw);
    ui->RawAdjustmentsWidget->fillParamsRaw(raw);
    m_currentImage->setCorrectionParamsRaw(raw);
}

// Both strength controls end here: the floating widget and the one in the colour grade panel. An
// edit without an editable image is ignored.
void MainWindow::onUberChanged(int value, bool moving)
{
    if (currentImageEditable())
        m_currentImage->setUberValue(value, moving ? PUSH_MERGEABLE : PUSH, false);
}

void MainWindow::applyUberToControls(int value)
{
    // Values outside 0 to 200 are shown at the nearer end: 250 appears as 200 and -5 as 0. Only
    // the display is limited; the image keeps its value.
    const int shown = std::clamp(value, 0, 200);
    if (StrengthWidget* strength = ui->colorGradeWidget->getStrengthWidget()) {
        // Unblocked, valueChanged would run onUberChanged, and merely showing a value would become
        // a new edit of the image. The floating widget is blocked below for the same reason.
        const QSignalBlocker blocker(strength);
        strength->setValue(shown);
    }
    const QSignalBlocker blocker(m_floatingWidget);
    m_floatingWidget->setUber(shown);
}

QList<VXMParamsFill*> MainWindow::parameterPanels() const
{
    // One list serves both reading and resetting. A panel left out of it would go on showing the
    // values of the image before, even with its changed signal connected.
    return { ui->smartEditingWidget, ui->aiWidget, ui->toneWidget, ui->skinToolWidget, ui->colorWidget,
        ui->selectiveColorWidget, ui->looksViewWidget, ui->detailsWidget, ui->faceWidget, ui->eyesWidget,
        ui->skinWidget, ui->makeupWidget, ui->preprocessWidget, ui->pageGridView, ui->finishingToolsWidget,
        ui->graduatedFilterWidget, ui->quickCorrectWidget, ui->jobPostprocessingWidget };
}

void MainWindow::readParamsIntoPanels(const QVXMParams* stack, QSharedPointer<VXMRAWParams> raw)
{
    for (VXMParamsFill* panel : parameterPanels())
        panel->readParams(stack);
    // The count is tested first because an empty stack has no params[0]. Layer 0 alone decides
    // whether the looks part of the floating widget shows.
    const bool looks = stack->count() > 0 && !(stack->params[0].outLUT == zeroGuid());
    m_floatingWidget->setLooksVisible(looks);
    ui->RawAdjustmentsWidget->readParamsRaw(raw);
}

// Without an image, a preset or a parameter stack the panels keep what they show; clearing them is
// the work of showDefaultsInPanels.
void MainWindow::updateControls()
{
    if (!m_currentImage)
        return;
    const QSharedPointer<Preset> preset = m_currentImage->preset();
    if (!preset || !preset->paramsStack())
        return;
    readParamsIntoPanels(preset->paramsStack(), m_currentImage->rawParams());
}

void MainWindow::showDefaultsInPanels()
{
    QVXMParams defaults(4);
    // A detector that found nothing: the panels forget the automatic
    // exposure and the findings of the image before.
    VXMDetector nothing {};
    for (VXMParamsFill* panel : parameterPanels())
        panel->postApply(&defaults, &nothing);
    auto raw = QSharedPointer<VXMRAWParams>::create();
    QVXMPlatform::initializeDefaultRawParams(raw);
    // Reading comes after postApply, so the default values are the last thing the panels take in.
    readParamsIntoPanels(&defaults, raw);
    // The same 100 goes to the strength controls and to the quick correct panel, and
    // setUpModesAndPanels starts the strength controls with it too.
    const int strength = 100;
    applyUberToControls(strength);
    ui->quickCorrectWidget->setQuickCorrectValue(QuickCorrectAction(0), strength);
}

void MainWindow::setCurrentParams(QVXMParams* params)
{
    if (!currentImageEditable() || !params)
        return;
    // Parameters that match a known preset are set as that preset; otherwise the whole stack goes
    // to the image, not just layer 0. Either way it is one plain push under the same command name.
    if (const QSharedPointer<Preset> preset = m_presetManager->findMatchingToParams(params))
        m_currentImage->setPreset(preset, QStringLiteral("setCurrentParams"), PUSH);
    else
        m_currentImage->setCorrectionParamsGF(params, QStringLiteral("setCurrentParams"), PUSH);
}

// The change signals of the parameter panels, the looks panel, the RAW
// panel and the strength controls.
void MainWindow::connectPanelEdits()
{
    // These panels share one slot, which tells them apart by sender(). A further panel has to
    // implement VXMParamsFill, or its signal arrives without effect.
    connect(ui->smartEditingWidget, &SmartEditingWidget::changed, this, &MainWindow::onSettingsChanged);
    connect(ui->aiWidget, &AIWidget::changed, this, &MainWindow::onSettingsChanged);
    connect(ui->toneWidget, &ToneWidget::changed, this, &MainWindow::onSettingsChanged);
    connect(ui->colorWidget, &ColorWidget::changed, this, &MainWindow::onSettingsChanged);
    connect(ui->skinToolWidget, &SkinToolWidget::changed, this, &MainWindow::onSettingsChanged);
    connect(ui->selectiveColorWidget, &SelectiveColorWidget::changed, this, &MainWindow::onSettingsChanged);
    connect(ui->detailsWidget, &DetailsWidget::changed, this, &MainWindow::onSettingsChanged);
    connect(ui->faceWidget, &FaceWidget::changed, this, &MainWindow::onSettingsChanged);
    connect(ui->eyesWidget, &EyesWidget::changed, this, &MainWindow::onSettingsChanged);
    connect(ui->skinWidget, &SkinWidget::changed, this, &MainWindow::onSettingsChanged);
    connect(ui->makeupWidget, &MakeupWidget::changed, this, &MainWindow::onSettingsChanged);
    connect(ui->preprocessWidget, &PreprocessWidget::changed, this, &MainWindow::onSettingsChanged);
    connect(ui->pageGridView, &PageGridView::changed, this, &MainWindow::onSettingsChanged);
    connect(ui->finishingToolsWidget, &FinishingToolsWidget::changed, this, &MainWindow::onSettingsChanged);
    connect(ui->graduatedFilterWidget, &GraduatedFilterWidget::changed, this, &MainWindow::onSettingsChanged);
    connect(ui->quickCorrectWidget, &QuickCorrectWidget::changed, this, &MainWindow::onSettingsChanged);
    // Within the function object sender() is still the looks panel.
    connect(ui->looksViewWidget, &LooksViewWidget::changed, this, [this](bool moving) {
        // The floating widget gets the new strength first, and gets it even when no image is
        // editable and onSettingsChanged returns early.
        m_floatingWidget->setLooks(ui->looksViewWidget->strength());
        onSettingsChanged(moving);
    });
    // With RAW adjustments off, which is the option's default, neither the edits nor the editor
    // requests of the RAW panel are followed.
    if (!m_options->rawAdjustmentsOff) {
        connect(ui->RawAdjustmentsWidget, &RAWAdjustmentsWidget::changed, this, &MainWindow::onRawSettingsChanged);
        connect(ui->RawAdjustmentsWidget, &RAWAdjustmentsWidget::requestEditor, this,
            [this](RAWAdjustmentsWidget::EditorMode mode) { onRawEditorRequested(int(mode)); });
    }
    connect(m_floatingWidget, &FloatingWidget::uberChanged, this, &MainWindow::onUberChanged);
    StrengthWidget* strength = ui->colorGradeWidget->getStrengthWidget();
    connect(strength, &StrengthWidget::valueChanged, this, &MainWindow::onUberChanged);
    connect(strength, &StrengthWidget::strengthReset, this, [this] {
        // A reset is pushed as a step of its own, and the last argument sets it apart from a 100
        // chosen by hand, which onUberChanged passes with false.
        if (currentImageEditable())
            m_currentImage->setUberValue(100, PUSH, true);
    });
}

// The read-outs follow whichever area is active, also after its inner
// view was rebuilt.
void MainWindow::connectActiveArea(ImageArea* area)
{
    // The old connections go first. Otherwise an area left behind would keep writing to the zoom
    // read-out, and a second call for the same area would deliver each signal twice. A null area
    // thus simply leaves the set empty.
    for (const QMetaObject::Connection& c : m_activeAreaConnections)
        disconnect(c);
    m_activeAreaConnections.clear();
    if (!area)
        return;
    m_activeAreaConnections << connect(area, &ImageArea::zoomChanged, this, &MainWindow::onActiveImageAreaZoomChanged);
    m_activeAreaConnections << connect(area, &ImageArea::spinerChangedStatus, this, &MainWindow::changeLabels);
    // Picked colours come from a SingleImageArea; for another kind of inner view the cast gives
    // null and this connection is left out.
    if (auto* single = qobject_cast<SingleImageArea*>(area->imageArea()))
        m_activeAreaConnections << connect(single, &SingleImageArea::colorSelected, this, &MainWindow::colorSelected);
    // Calling the method again with the same area lets the cast above see the new inner view. That
    // call also removes and remakes this very connection.
    m_activeAreaConnections << connect(area, &ImageArea::innerViewReplaced, this, [this, area] {
        connectActiveArea(area);
    });
}

// ---- Histograms and clipping -------------------------------------------

void MainWindow::fillHistogram()
{
    if (!m_currentImage)
        return;
    const CropSettings crop = m_currentImage->cropSettings();
    // The whole-image default (0, 0, 1, 1) gives the same histogram as no crop.
    VXMCropSettings record;
    // Stays null, meaning no crop, unless both sides of the rectangle are positive: width 0 with
    // height 1 counts as no crop. When set, it points to the local record and is valid only during
    // the two fill calls.
    VXMCropSettings* passed = nullptr;
    if (crop.rect.width() > 0 && crop.rect.height() > 0) {
        record = crop.toVXMSettings();
        passed = &record;
    }
    ui->cropWidget->fill(m_currentImage->platform(), false, passed);
    ui->colorGradeWidget->fill(m_currentImage->platform(), false, passed);
}

void MainWindow::onHistogramClippingChanged(bool whites, bool blacks)
{
    // The state goes to all areas of the grid, not just the active one, and is stored for
    // restoreUiState, which calls this method with it at the next start.
    for (ImageArea* area : ui->pageGridView->imageAreas())
        area->setWhitesBlacksClipping(whites, blacks);
    QSettings settings;
    settings.setValue(QStringLiteral("ShowBlacksClipping"), blacks);
    settings.setValue(QStringLiteral("ShowWhitesClipping"), whites);
}

// ---- Zoom ------------------------------------------------------------------

void MainWindow::onActiveImageAreaZoomChanged(float zoom)
{
    // The conversion cuts off the fraction: a zoom of 0.25 at a pixel ratio of 1.5 gives 37.5 and
    // is shown as 37%.
    const int percent = int(m_devicePixelRatio * double(zoom) * 100.0);
    const QString text = QStringLiteral("%1%").arg(percent);
    ui->zoomLabel->setText(text);
    ui->zoomIcon->setText(text);
    // The slider only follows here. Without the blocker its move would be announced like one made
    // by the user, with the zoom already cut to whole percent.
    const QSignalBlocker blocker(ui->zoomSlider);
    ui->zoomSlider->setValue(percent);
}

void MainWindow::toggleZoomControls(bool enabled)
{
    for (QAction* action : m_zoomActions)
        action->setEnabled(enabled);
}

void MainWindow::applyCurrentZoomMode()
{
    // Fill wins while its button is checked; otherwise the whole grid takes over the mode of the
    // active area. With no active area there is nothing to copy and the grid is left alone.
    AbstractImageArea::ZoomMode mode = AbstractImageArea::ZOOM_FILL;
    if (!ui->zoomToFillButton->isChecked()) {
        ImageArea* area = activeImageArea();
        if (!area)
            return;
        mode = area->zoomMode();
    }
    ui->pageGridView->setZoomMode(mode);
}

void MainWindow::setViewMode()
{
    QSettings settings;
    // With nothing stored, the environment decides between 2 and 0. A stored number other than 0,
    // 1 or 2 clicks nothing and leaves the view as it is.
    const int mode = settings.value(QStringLiteral("ViewMode"), Environment::isDeskLine() ? 2 : 0).toInt();
    const int centred = settings.value(QStringLiteral("CenterSplitInSingleView"), 1).toInt();
    switch (mode) {
    case 2:
        ui->nUpViewButton->click();
        break;
    case 1:
        ui->doubleViewButton->click();
        break;
    case 0:
        if (Environment::isLumvane() && centred == 1)
            resetView(false);
        else
            ui->singleViewButton->click();
        break;
    default:
        break;
    }
}

// ---- Before/after labels ---------------------------------------------------

void MainWindow::changeLabels(bool show)
{
    // True hides all four labels, as the n-up view does. False shows nothing by itself:
    // updatelabels then picks the pair from the stored ViewsHorizontal.
    if (show || ui->nUpViewButton->isChecked()) {
        ui->before_h_label->hide();
        ui->after_h_label->hide();
        ui->before_v_label->hide();
        ui->after_v_label->hide();
        return;
    }
    updatelabels(storedFlag("ViewsHorizontal", 0));
}

void MainWindow::updatelabels(bool horizontal)
{
    // The flag picks the pair: true shows the v labels, false the h labels. Without an image or in
    // crop mode all are hidden, and the flag is cleared there so that the shared last line hides
    // after_v_label as well.
    if (m_currentImage && !m_cropMode) {
        ui->before_h_label->setVisible(!horizontal);
        ui->after_h_label->setVisible(!horizontal);
        ui->before_v_label->setVisible(horizontal);
    } else {
        ui->before_h_label->hide();
        ui->after_h_label->hide();
        ui->before_v_label->hide();
        horizontal = false;
    }
    ui->after_v_label->setVisible(horizontal);
}

void MainWindow::splitViewPositionChanged(double pos)
{
    Q_UNUSED(pos);
    const SharedVxmImage image = m_fileManager->currentImage();
    if (!image || image->loadStatus() != VxmImage::READY || m_cropMode)
        return;
    // There may be no active area, or its inner view may be of another type; both cases end as
    // null. The branches below show one pair of labels and hide nothing.
    auto* area = qobject_cast<SingleImageArea*>(activeImageArea() ? activeImageArea()->imageArea() : nullptr);
    if (!area)
        return;
    if (area->isSplitHorizontal()) {
        ui->before_h_label->show();
        ui->after_h_label->show();
    } else {
        ui->before_v_label->show();
        ui->after_v_label->show();
    }
}

// ---- Actions, save button, edition controls --------------------------------

void MainWindow::updateMenuItemsEnabled(bool enabled)
{
    // Disabling an action covers its menu entry and its key at once. The three buttons below are
    // set separately.
    const QList<QAction*> actions = { ui->actionSave, ui->actionSaveAs, ui->actionSaveAll, ui->actionSaveAndClose,
        ui->actionClose, ui->actionCloseAll, ui->actionPrint, ui->actionCopySettings, ui->actionSingleView,
        ui->actionSplitView, ui->actionDualView, ui->actionSixUpView, ui->actionFirstImage,
        ui->actionPreviousPage, ui->actionNextPage, ui->actionLastImage, ui->actionFitonScreen, ui->actionZoom,
        ui->actionTwoZoom };
    for (QAction* action : actions)
        action->setEnabled(enabled);
    ui->closeAndSaveButton->setEnabled(enabled);
    ui->saveAllButton->setEnabled(enabled);
    ui->applyButton->setEnabled(enabled);
}

void MainWindow::customSaveButton()
{
    // applyActivated goes out only when saveOptionButtons is on and bSaveSettings is not set. With
    // the default options, where saveOptionButtons is false, customSaveActivated is emitted
    // whatever is stored.
    if (QSettings().value(QStringLiteral("bSaveSettings"), false).toBool() || !m_options->saveOptionButtons)
        emit customSaveActivated();
    else
        emit applyActivated();
}

void MainWindow::saveButtonOptionsClicked()
{
    emit applyActivated();
}

void MainWindow::configureVxmControls()
{
    ui->cancelButton->hide();
    ui->saveAllButton->setVisible(m_options->showSaveAll);
    ui->applyButton->setText(QCoreApplication::translate("MainWindow", "Save"));
}

void MainWindow::removeDesklineButtons()
{
    // Clears row 1 of the button grid; a cell may be empty or hold no widget. The actions are
    // disabled too, because hiding a button does not stop the key of an action that is also
    // attached elsewhere.
    for (int column = 0; column < ui->actionButtonsGridLayout->columnCount(); ++column) {
        QLayoutItem* item = ui->actionButtonsGridLayout->itemAtPosition(1, column);
        QWidget* widget = item ? item->widget() : nullptr;
        if (!widget)
            continue;
        for (QAction* action : widget->actions())
            action->setEnabled(false);
        widget->hide();
    }
    // removeAction only takes the entries out of the menus and deletes nothing.
    // addMenuKeysToWindow walks these menus, so when it runs later it does not pick them up.
    ui->menuView->removeAction(ui->actionSixUpView);
    ui->menuFile->removeAction(ui->actionSaveAndClose);
}

void MainWindow::updateQuickCorrectButtonVisibility()
{
    if (m_options->showQuickCorrectButtons) {
        ui->quickCorrectWidget->setEnabled(true);
        ui->quickCorrectWidget->show();
        if (ui->toggleQuickCorrectButton->isChecked()) {
            ui->pageGridView->setVisibleAllQuickCorrectButtons(true, false);
        } else {
            // All items are handled first and the active one after them, as the exception; in the
            // other order the general call would come last and override it.
            ui->pageGridView->setVisibleAllQuickCorrectButtons(false, true);
            ui->pageGridView->setVisibleActiveItemQuickCorrectButtons(true, false);
        }
    } else {
        ui->pageGridView->setVisibleAllQuickCorrectButtons(false, false);
        ui->quickCorrectWidget->setEnabled(false);
        ui->quickCorrectWidget->hide();
    }
}

void MainWindow::on_toggleQuickCorrectButton_toggled(bool checked)
{
    QSettings().setValue(QStringLiteral("ShowAllQuickCorrect"), checked);
    updateQuickCorrectButtonVisibility();
}

// ---- Start state -----------------------------------------------------------

void MainWindow::restoreUiState()
{
    restoreToolBarToggleStates();
    const bool blacks = storedFlag("ShowBlacksClipping", 0);
    const bool whites = storedFlag("ShowWhitesClipping", 0);
    const bool navigator = storedFlag("ShowNavigator", 1);
    ui->cropWidget->setClippingButtonsState(whites, blacks);
    onHistogramClippingChanged(whites, blacks);
    ui->showButton->setChecked(navigator);
    ui->toggleQuickCorrectButton->setChecked(storedFlag("ShowAllQuickCorrect", 0));

    QSettings settings;
    // click() runs the whole mode slot, so the panels are laid out and the choice is stored again.
    // On a first start SimpleMode reads as true and the simple mode is taken; SimpleMode false
    // with EditMode true gives the edit mode.
    if (settings.value(QLatin1String(kSimpleModeKey), true).toBool())
        ui->modeButtonSimple->click();
    else if (settings.value(QLatin1String(kEditModeKey), true).toBool())
        ui->modeButtonEdit->click();
    else if (settings.value(QLatin1String(kColorGradeModeKey), true).toBool())
        ui->modeButtonColorGrade->click();
    ui->toolTabWidget->setCurrentIndex(settings.value(QStringLiteral("CurrentToolTab"), 0).toInt());

    const QByteArray geometry = settings.value(QStringLiteral("WindowGemetry")).toByteArray();
    const QByteArray state = settings.value(QStringLiteral("WindowState")).toByteArray();
    // Both values are needed; with only one of them the window opens maximised. The 0 given to
    // restoreState must equal the version passed to saveState, or Qt rejects the state.
    if (!geometry.isEmpty() && !state.isEmpty()) {
        restoreGeometry(geometry);
        restoreState(state, 0);
    } else {
        setWindowState(Qt::WindowMaximized);
    }
}

// Construction steps of the tool area, in the constructor's order.
void MainWindow::setUpModesAndPanels()
{
    updateQuickCorrectButtonVisibility();
    scrollEditAction();
    scrollRetouchAction();
    scrollFinishingAction();
    scrollLooksAction();
    if (!Environment::isDeskLine())
        removeDesklineButtons();
    setUpShortCuts();
    connectPanelEdits();
    connect(ui->applyButton, &QAbstractButton::clicked, this, &MainWindow::customSaveButton);
    connect(ui->selectiveColorWidget, &SelectiveColorWidget::eyedropperclicked, this, &MainWindow::selectColor);
    // The area active now is connected by hand, since activeImageAreaChanged reports only later
    // changes.
    connectActiveArea(activeImageArea());
    ui->colorGradeWidget->getStrengthWidget()->setValue(100);
    m_floatingWidget->setUber(100);
    m_floatingWidget->setLooksDefault(VXM::DEFAULT_PARAMS.iOutLUTstrength);
    connect(ui->pageGridView, &PageGridView::activeImageAreaChanged, this,
        [this](int, ImageArea* area, ImageArea*) { connectActiveArea(area); });
    connect(ui->leftToolBarToggle, &QAbstractButton::toggled, this, &MainWindow::onLeftToolBarToggled);
    connect(ui->rightToolBarToggle, &QAbstractButton::toggled, this, &MainWindow::onRightToolBarToggled);
    // The button has sent no toggled signal for its present state, so the slot is called once to
    // bring the bar, the arrow and the floating widget into line.
    onRightToolBarToggled(ui->rightToolBarToggle->isChecked());
}

void MainWindow::addMenuKeysToWindow()
{
    // One action per key: Alt+3 stays with the split view.
    ui->actionSixUpView->setShortcut(QKeySequence());
    if (!m_options->multiImageSession || m_options->showMenuBar)
        return;
    // Qt fires a key only through a visible widget of its action; the
    // window's own zoom keys already carry fit, 100 % and 200 %.
    const QList<QAction*> windowZoom = { ui->actionFitonScreen, ui->actionZoom, ui->actionTwoZoom };
    // Only the top level of each menu is walked; separators and submenu entries are passed over,
    // as are actions the window already has.
    for (QMenu* menu : { ui->menuFile, ui->menuEdit, ui->menuView, ui->menuHelp })
        for (QAction* action : menu->actions())
            if (!action->isSeparator() && !action->menu() && !windowZoom.contains(action) && !actions().contains(action))
                addAction(action);
    // Without Save All the Save button saves every open file ("Save all"),
    // so the Save All key goes to it.
    if (!ui->actionSaveAll->isVisible() && m_options->showSave) {
        // A separate action carries the copied keys because a hidden QAction does not fire its
        // own. click() then takes the same path as the mouse and does nothing while the button is
        // disabled.
        auto* saveAllKey = new QAction(this);
        saveAllKey->setShortcuts(ui->actionSaveAll->shortcuts());
        addAction(saveAllKey);
        connect(saveAllKey, &QAction::triggered, this, [this] {
            if (ui->applyButton->isVisibleTo(this))
                ui->applyButton->click();
        });
    }
}
