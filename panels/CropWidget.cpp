/*
 * Runs crop mode and the turns and flips of the current image, and hands the outcome on through
 * requestSettingsChange. Two rectangles, in fractions of the oriented image, carry the state:
 * m_appliedRect is what getCropSettings reports, and m_cropRect holds the crop kept while the
 * overlay is open and m_appliedRect is the whole image. toggleCropMode starts and ends the mode;
 * openOverlay sets up the overlay, and leaving brings m_cropRect back unless Apply has replaced
 * it. m_cropOperation places the mode on a shared operation stack, which can suspend and resume
 * it. imageWillChange and imageChanged enclose a change of image.
 */
#include "CropWidget.h"
#include "ui_CropWidget.h"

#include "AppStateManager.h"
#include "CropCustomAspectRatioDialog.h"
#include "CropWidgetUtils.h"
#include "Environment.h"
#include "Histogram.h"
#include "SFBFacesModel.h"

#include <QAction>
#include <QFile>
#include <QSettings>
#include <QSignalBlocker>

#include <cmath>

static const QString SETTINGS_KEY_OVERLAY_STYLE = QStringLiteral("CropOverlayStyle");

namespace {

const char kShowAutoCropKey[] = "ShowAutoCropTool";
// In fractions, so it also stands for "nothing cropped" whatever the size or orientation of the
// image.
const QRectF kWholeImage(0, 0, 1, 1);

bool fuzzyEqual(const QRectF& a, const QRectF& b)
{
    // An absolute tolerance suits fractions between 0 and 1: on an image 6000 pixels wide it is
    // 0.006 of a pixel.
    const double eps = 1e-6;
    return std::abs(a.x() - b.x()) <= eps && std::abs(a.y() - b.y()) <= eps
        && std::abs(a.width() - b.width()) <= eps && std::abs(a.height() - b.height()) <= eps;
}

bool askCustomRatio(QWidget* parent, double* ratio)
{
    // The dialog starts at 1 : 1. On cancel *ratio is left untouched, so callers must check the
    // result before they use it.
    CropCustomAspectRatioDialog dialog(1, 1, parent);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    *ratio = dialog.aspectRatio();
    return true;
}

QRectF documentHeadCropRect(const VxmImage& image, const HeadCropProperties& request)
{
    return image.getHeadCropRect(request, false);
}

} // namespace

CropWidget::CropWidget(QWidget* parent)
    : GenericToolWidget(parent)
    , m_ui(new Ui::CropWidget)
    , m_cropOperation(new GlobalOperationsManager::GlobalOperation)
    , m_customRatioQuestion(&askCustomRatio)
    , m_headCropRect(&documentHeadCropRect)
{
    // The generated setupUi also connects the slots named on_object_signal by name. Renaming a
    // widget or such a slot breaks the link without a compile error.
    m_ui->setupUi(this);
    // The stored number is clamped because it indexes the four style buttons below: a stored 7
    // becomes 3.
    m_frameStyle = qBound(int(CropOverlay::Grid),
                          QSettings().value(SETTINGS_KEY_OVERLAY_STYLE, int(CropOverlay::Thirds)).toInt(),
                          int(CropOverlay::GoldenSpiral));

    QFile css(QStringLiteral(":/Style/crop-tool-styles.css"));
    if (css.open(QIODevice::ReadOnly)) {
        QByteArray text = css.readAll();
        // The style sheet ends at the first zero byte, if there is one; what follows is not
        // parsed.
        const int zero = text.indexOf('\0');
        if (zero >= 0)
            text.truncate(zero);
        setStyleSheet(QString::fromUtf8(text));
    }

    QSizePolicy keep = m_ui->resetCropButton->sizePolicy();
    // The hidden button keeps its space, so the layout does not jump when crop mode shows or hides
    // it.
    keep.setRetainSizeWhenHidden(true);
    m_ui->resetCropButton->setSizePolicy(keep);
    m_ui->resetCropButton->hide();
    m_ui->applyCropButton->hide();
    m_ui->startCroppingButton->show();
    m_ui->cropGroupBox->hide();
    m_ui->histoGroupBox->hide();
    connect(m_ui->showHistButton, &QAbstractButton::toggled, m_ui->histoGroupBox, &QWidget::setVisible);
    connect(m_ui->showCropButton, &QAbstractButton::toggled, m_ui->cropGroupBox, &QWidget::setVisible);
    if (Environment::isLumvane())
        m_ui->cropModePushButton->hide();
    if (Environment::isPhotoshopPlugin()) {
        m_ui->showCropButton->hide();
        m_ui->verticalFlipButton->hide();
        m_ui->horizontalFlipButton->hide();
        m_ui->rotateCWButton->hide();
    }

    // The actions do the work and the buttons only trigger them, so a click and the shortcut take
    // the same path through transform().
    m_rotateAction = new QAction(tr("Rotate"), this);
    m_rotateAction->setShortcut(QKeySequence(Qt::ALT + Qt::Key_R));
    m_rotateAction->setShortcutContext(Qt::WindowShortcut);
    m_flipHAction = new QAction(tr("Flip Horizontally"), this);
    m_flipVAction = new QAction(tr("Flip Vertically"), this);
    addAction(m_rotateAction);
    addAction(m_flipHAction);
    addAction(m_flipVAction);
    connect(m_rotateAction, &QAction::triggered, this, [this] { transform([](TransformModel& m) { m.rotate(90); }); });
    connect(m_flipHAction, &QAction::triggered, this, [this] { transform([](TransformModel& m) { m.flipH(); }); });
    connect(m_flipVAction, &QAction::triggered, this, [this] { transform([](TransformModel& m) { m.flipV(); }); });
    connect(m_ui->rotateCWButton, &QAbstractButton::clicked, m_rotateAction, &QAction::trigger);
    connect(m_ui->horizontalFlipButton, &QAbstractButton::clicked, m_flipHAction, &QAction::trigger);
    connect(m_ui->verticalFlipButton, &QAbstractButton::clicked, m_flipVAction, &QAction::trigger);

    // The saved state is put in place before the connection below is made, so that restoring it
    // does not write the setting back.
    const bool autoCropShown = QSettings().value(QLatin1String(kShowAutoCropKey), false).toBool();
    m_ui->showButton_2->setChecked(autoCropShown);
    m_ui->showButton_2->setArrowType(autoCropShown ? Qt::DownArrow : Qt::LeftArrow);
    m_ui->autoCropGroupBox->setVisible(autoCropShown);
    connect(m_ui->showButton_2, &QAbstractButton::toggled, this, [this](bool on) {
        m_ui->showButton_2->setArrowType(on ? Qt::DownArrow : Qt::LeftArrow);
        m_ui->autoCropGroupBox->setVisible(on);
        QSettings().setValue(QLatin1String(kShowAutoCropKey), on);
    });

    QAbstractButton* const styleButtons[] = { m_ui->gridFrameButton, m_ui->thirdsFrameButton,
                                              m_ui->goldenRatioFrameButton, m_ui->goldenSpiralFrameButton };
    // The array follows the order of CropOverlay::FrameStyle, whose value is used as the index
    // both here and in the loop.
    styleButtons[m_frameStyle]->setChecked(true);
    for (int style = 0; style < 4; ++style) {
        connect(styleButtons[style], &QAbstractButton::clicked, this,
                [this, style] { setFrameStyle(CropOverlay::FrameStyle(style)); });
    }

    // Accepting and cancelling go through the buttons, so they act as if the user had clicked.
    // Unchecking the crop button runs toggleCropMode(false, true), which restores the kept crop.
    m_cropOperation->accept = [this] { m_ui->applyCropButton->click(); };
    m_cropOperation->cancel = [this] { m_ui->cropModePushButton->setChecked(false); };
    // Suspended, the operation stays below the one on top so that it
    // resumes when that one ends.
    m_cropOperation->suspend = [this] {
        // Set before the toggle, which would otherwise take the operation off the stack. As the
        // toggle is not by the user, the wish for crop mode is kept.
        m_suspended = true;
        toggleCropMode(false, false);
    };
    m_cropOperation->resume = [this] {
        // Cleared first, since toggleCropMode opens no overlay while the mode is suspended.
        m_suspended = false;
        toggleCropMode(true, false);
    };

    connect(m_ui->checkBoxWhites, &QCheckBox::toggled, this, &CropWidget::clippingChanged);
    connect(m_ui->checkBoxBlacks, &QCheckBox::toggled, this, &CropWidget::clippingChanged);
    m_ui->HistoContent->clear();

    m_ui->headSize_doubleSpinBox->setValue(3.0);
    m_ui->headPosX_doubleSpinBox->setValue(0);
    m_ui->headPosY_doubleSpinBox->setValue(0);
    connect(m_ui->autoCropPushButton, &QAbstractButton::clicked, this, &CropWidget::autoCrop);
    connect(m_ui->autoCropAllPushButton, &QAbstractButton::clicked, this, &CropWidget::autoCropAll);

    m_ui->autoCropAllPushButton->hide();
    m_ui->autoCropPushButton->hide();
    m_ui->frame_5->hide();
    m_ui->autoCropGroupBox->hide();
}

CropWidget::~CropWidget()
{
    delete m_ui;
    m_ui = nullptr;
    // The manager holds a bare pointer to the operation, so it has to let go before the operation
    // is destroyed along with this widget.
    if (m_globalOpsManager)
        m_globalOpsManager->removeOperation(m_cropOperation.get());
    // The overlay is a child of the view and not of this widget, so it would stay on the view if
    // it were not deleted here.
    delete m_overlay.data();
}

void CropWidget::setGlobalOpsManager(GlobalOperationsManager* manager)
{
    if (manager == m_globalOpsManager)
        return;
    // An operation that is on the old manager's stack moves to the new one; one that is not on it
    // stays off. With a null manager, addOperation does nothing.
    const bool registered = m_globalOpsManager && m_globalOpsManager->operations().contains(m_cropOperation.get());
    if (registered)
        m_globalOpsManager->removeOperation(m_cropOperation.get());
    m_globalOpsManager = manager;
    if (registered)
        addOperation();
}

void CropWidget::setOverlayTarget(QWidget* view)
{
    if (view) {
        m_overlayTarget = view;
        if (m_overlay) {
            // The frame as drawn so far moves to the new view.
            const QRectF frame = m_overlay->getCropRect();
            // QWidget::setParent hides the widget, hence the show() below. Showing it also fits
            // the overlay to the size of the new view.
            m_overlay->setParent(view);
            m_overlay->setCropRect(RectFrame(frame));
            m_overlay->show();
        } else if (m_cropModeOn && !m_suspended) {
            // Crop mode can be on without a view to draw on; the overlay is then opened once a
            // view arrives.
            openOverlay();
        }
        return;
    }
    // The frame goes with its view; the view shows the kept crop again and
    // the operation leaves the stack until a new view comes.
    if (m_overlay) {
        // m_overlay is not cleared by hand: the tests elsewhere rely on it reading as null once
        // the overlay is gone.
        delete m_overlay.data();
        if (!fuzzyEqual(m_cropRect, m_appliedRect)) {
            m_appliedRect = m_cropRect;
            emit requestSettingsChange(getCropSettings(), false);
        }
    }
    removeOperation();
    m_overlayTarget = nullptr;
}

void CropWidget::setClippingButtonsState(bool whites, bool blacks)
{
    // A box whose state changes emits toggled, so one call can send changed() twice, the first
    // time with only the whites updated.
    m_ui->checkBoxWhites->setChecked(whites);
    m_ui->checkBoxBlacks->setChecked(blacks);
}

void CropWidget::clippingChanged()
{
    emit changed(m_ui->checkBoxWhites->isChecked(), m_ui->checkBoxBlacks->isChecked());
}

void CropWidget::imageWillChange()
{
    // Not by the user, so m_cropModeRequested survives and imageChanged can reopen crop mode for
    // the next image.
    toggleCropMode(false, false);
}

void CropWidget::imageChanged(SharedVxmImage image)
{
    m_image = image;
    m_imageSize = image ? image->sizeFullRes() : QSize(-1, -1);
    // The new settings must be in place before crop mode is switched on again, because openOverlay
    // takes its starting frame from m_appliedRect.
    setCropSettings(image ? image->cropSettings() : CropSettings());
    toggleCropMode(m_cropModeRequested, false);
    SFBFacesModel* faces = image ? image->sfbFacesModel() : nullptr;
    if (faces && !faces->faces().isEmpty()) {
        m_ui->showButton_2->setEnabled(true);
    } else {
        // The section is opened before its button is disabled, as a disabled button ignores
        // click().
        if (!m_ui->showButton_2->isChecked())
            m_ui->showButton_2->click();
        m_ui->showButton_2->setEnabled(false);
    }
}

void CropWidget::setCropSettings(const CropSettings& settings)
{
    if (isCropModeOn()) {
        // The end of crop mode is announced here by hand. The toggle below runs with this widget's
        // signals blocked, so it cannot send out the old crop while new settings are coming in.
        emit requestCropModeChange(false, false);
        const QSignalBlocker blocker(this);
        toggleCropMode(false, false);
    }
    if (getCropSettings() == settings)
        return;
    {
        const QSignalBlocker blocker(m_ui->cropModePushButton);
        // The button is also checked for an image that merely has a crop, turn or flip, with no
        // overlay open. The blocker keeps this from starting crop mode.
        m_ui->cropModePushButton->setChecked(settings != CropSettings());
    }
    m_appliedRect = settings.rect;
    m_transformModel = TransformModel(settings);
}

CropSettings CropWidget::getCropSettings() const
{
    CropSettings settings;
    settings.flipH = m_transformModel.isFlipH();
    settings.flipV = m_transformModel.isFlipV();
    settings.angle = m_transformModel.rotationAngle();
    // While the overlay is open this is the whole image, so the picture is shown uncropped around
    // the frame.
    settings.rect = m_appliedRect;
    return settings;
}

void CropWidget::hideFD()
{
    m_ui->faceDetectButton->hide();
}

void CropWidget::ActivateWidget()
{
    m_ui->showCropButton->setChecked(true);
    // The request counts as the user's, so crop mode will also come back after a change of image.
    toggleCropMode(true, true);
}

bool CropWidget::isCropModeOn() const
{
    // Both parts are needed: the button alone can be checked just because the image has settings
    // of its own.
    return m_ui->cropModePushButton->isChecked() && m_overlay;
}

QSizeF CropWidget::orientedSize() const
{
    if (m_imageSize.width() <= 0 || m_imageSize.height() <= 0)
        return QSizeF(0, 0);
    // The full size after turns and flips: 6000 x 4000 turned by 90 degrees gives 4000 x 6000. The
    // 1 is added because QRect::right() and bottom() lie one less than the width and height beyond
    // the origin.
    const QRect oriented = m_transformModel.getTransformation().mapRect(QRect(QPoint(0, 0), m_imageSize));
    return QSizeF(oriented.right() - oriented.left() + 1, oriented.bottom() - oriented.top() + 1);
}

void CropWidget::toggleCropMode(bool on, bool byUser)
{
    // Remembers what the user asked for, apart from whether the mode is on now; imageChanged reads
    // it.
    if (byUser)
        m_cropModeRequested = on;
    emit requestCropModeChange(on, byUser);
    {
        // Without the blocker the button's toggled signal would call this method again, as if the
        // user had clicked.
        const QSignalBlocker blocker(m_ui->cropModePushButton);
        m_ui->cropModePushButton->setChecked(on);
    }
    m_ui->resetCropButton->setVisible(on);
    m_ui->applyCropButton->setVisible(on);
    m_ui->startCroppingButton->setVisible(!on);
    m_cropModeOn = on;
    if (on) {
        // An overlay that is already open is kept with its frame, so switching on twice does no
        // harm to what the user has drawn.
        if (!m_overlay && !m_suspended)
            openOverlay();
        return;
    }
    if (m_overlay) {
        m_overlay->hide();
        delete m_overlay.data();
        // While the overlay was open m_appliedRect was the whole image; the kept crop now comes
        // back. When both agree, as after Apply, no change of settings is sent.
        if (!fuzzyEqual(m_cropRect, m_appliedRect)) {
            m_appliedRect = m_cropRect;
            emit requestSettingsChange(getCropSettings(), byUser);
        }
    }
    // A suspended operation has to stay on the stack, or it could not be resumed.
    if (!m_suspended)
        removeOperation();
}

void CropWidget::leaveCropMode()
{
    // Unlike imageWillChange this also drops the user's request, so the next image does not reopen
    // crop mode.
    m_cropModeRequested = false;
    toggleCropMode(false, false);
}

void CropWidget::openOverlay()
{
    // m_cropModeOn stays set, so setOverlayTarget can open the overlay later. Until then there is
    // nothing for an operation to act on.
    if (!m_overlayTarget) {
        removeOperation();
        return;
    }
    // Puts the current crop aside and reports the whole image, so that the user sees what lies
    // outside the frame. The order matters, as the next line overwrites the value being kept.
    m_cropRect = m_appliedRect;
    m_appliedRect = kWholeImage;
    emit requestSettingsChange(getCropSettings(), false);

    m_overlay = new CropOverlay(m_overlayTarget);
    m_overlay->setFrameStyle(CropOverlay::FrameStyle(m_frameStyle));
    m_overlay->show();
    const QSizeF size = orientedSize();
    // The frame is placed in terms of the image's shape, so the size must be set before the
    // rectangle.
    m_overlay->setMaxCropSize(size);
    m_overlay->setCropRect(RectFrame(m_cropRect));
    if ((m_cropRect.width() == 0 && m_cropRect.height() == 0) || fuzzyEqual(m_cropRect, kWholeImage)) {
        setOverlayAspectRatio(size);
        // Nothing was cropped: leaving crop mode without applying keeps the
        // whole picture, whatever frame the chosen ratio draws.
        m_cropRect = kWholeImage;
    } else {
        // Fractions alone do not give the shape, so they are multiplied by the image size: half by
        // half of 6000 x 4000 is 3000 x 2000, a ratio of 1.5.
        const double ratio = (m_cropRect.width() * size.width()) / (m_cropRect.height() * size.height());
        const AspectRatio choice = CropWidgetUtils::realToAspectRatio(ratio, size);
        {
            // Shows the choice that matches the existing crop. Unblocked, the change of index
            // would apply the ratio a second time, or ask for a custom one.
            const QSignalBlocker blocker(m_ui->aspectRatioComboBox);
            m_ui->aspectRatioComboBox->setCurrentIndex(choice);
        }
        if (choice == FreeResize)
            m_overlay->setFreeResizeMode();
        else
            m_overlay->setAspectRatioMode(ratio);
    }
    addOperation();
}

void CropWidget::addOperation()
{
    // Resuming passes through here with the operation still on the stack, so it is added only when
    // absent.
    if (m_globalOpsManager && !m_globalOpsManager->operations().contains(m_cropOperation.get()))
        m_globalOpsManager->addOperation(m_cropOperation.get());
}

void CropWidget::removeOperation()
{
    if (m_globalOpsManager)
        m_globalOpsManager->removeOperation(m_cropOperation.get());
}

void CropWidget::setOverlayAspectRatio(const QSizeF& imageSize)
{
    if (!m_overlay)
        return;
    const int index = m_ui->aspectRatioComboBox->currentIndex();
    if (index == Custom) {
        // The question runs a modal dialog, during which the overlay can go away, so m_overlay is
        // tested again afterwards. If the user cancels, the overlay keeps the mode and ratio it
        // had.
        double ratio = 0;
        if (m_customRatioQuestion && m_customRatioQuestion(this, &ratio) && m_overlay)
            m_overlay->setAspectRatioMode(ratio);
    } else if (index == FreeResize) {
        m_overlay->setFreeResizeMode();
    } else {
        m_overlay->setAspectRatioMode(CropWidgetUtils::aspectRatioToReal(AspectRatio(index), imageSize));
    }
}

void CropWidget::setFrameStyle(CropOverlay::FrameStyle style)
{
    QSettings().setValue(SETTINGS_KEY_OVERLAY_STYLE, int(style));
    // Kept for the next overlay too, since one is created anew each time crop mode opens.
    m_frameStyle = style;
    if (m_overlay)
        m_overlay->setFrameStyle(style);
}

void CropWidget::applyTransformationsToCrop(const QTransform& previous)
{
    // QTransform products apply from left to right: this undoes the old orientation, then applies
    // the new one.
    const QTransform map = previous.inverted() * m_transformModel.getTransformation();
    // A turn moves the unit square off its place; a quarter turn clockwise puts it at x from -1 to
    // 0. Subtracting this corner brings it back, so a crop at (0.1, 0.2) sized 0.3 x 0.4 lands at
    // (0.4, 0.1) sized 0.4 x 0.3.
    const QPointF origin = map.mapRect(kWholeImage).topLeft();
    const auto mapped = [&](const QRectF& r) {
        return map.mapRect(r).translated(-origin).intersected(kWholeImage);
    };
    m_appliedRect = mapped(m_appliedRect);
    m_cropRect = mapped(m_cropRect);
    if (m_overlay) {
        // The frame must be read before the new size is set, since a change of shape makes the
        // overlay reset its frame.
        const QRectF frame = mapped(m_overlay->getCropRect());
        m_overlay->setMaxCropSize(orientedSize());
        m_overlay->setCropRect(RectFrame(frame));
    }
}

void CropWidget::transform(const std::function<void(TransformModel&)>& change)
{
    // Taken before the change, as the crops can only be carried over with both orientations at
    // hand.
    const QTransform previous = m_transformModel.getTransformation();
    change(m_transformModel);
    applyTransformationsToCrop(previous);
    // The crop in force, turned with the picture: in crop mode the one kept
    // from before it, else the applied one.
    CropSettings settings = getCropSettings();
    settings.rect = m_overlay ? m_cropRect : m_appliedRect;
    // The button shows that the picture is turned or flipped, as for the
    // settings of an image; a turn is no request for crop mode, which would
    // change the view and follow the user to the next image.
    {
        const QSignalBlocker blocker(m_ui->cropModePushButton);
        m_ui->cropModePushButton->setChecked(true);
    }
    emit requestSettingsChange(settings, true);
}

void CropWidget::fill(QVXMPlatform* platform, bool original, VXMCropSettings* crop)
{
    m_ui->HistoContent->fill(platform, original, crop);
}

void CropWidget::clear()
{
    m_ui->HistoContent->clear();
}

Histogram* CropWidget::histogram() const
{
    return m_ui->HistoContent;
}

void CropWidget::on_cropModePushButton_toggled(bool checked)
{
    // Changes made in code are blocked from reaching this slot, apart from the operation's cancel,
    // which is meant to count as the user's.
    toggleCropMode(checked, true);
}

void CropWidget::on_aspectRatioComboBox_currentIndexChanged(int)
{
    // Choosing a ratio outside crop mode starts it. openOverlay then reads the chosen ratio if
    // nothing was cropped; otherwise it sets the box to match the existing crop.
    if (!isCropModeOn())
        toggleCropMode(true, true);
    else
        setOverlayAspectRatio(orientedSize());
}

void CropWidget::on_applyCropButton_clicked()
{
    if (!m_overlay) {
        toggleCropMode(false, true);
        return;
    }
    m_appliedRect = m_overlay->getCropRect();
    const double w = m_appliedRect.width();
    const double h = m_appliedRect.height();
    // A frame below 1% of the image in either direction is not applied. It is reset to the whole
    // image and crop mode stays on, so the user can draw again.
    if ((w == 0 && h == 0) || w < 0.01f || h < 0.01f) {
        m_overlay->resetCrop();
        m_appliedRect = m_overlay->getCropRect();
        m_ui->aspectRatioComboBox->setCurrentIndex(Original);
        return;
    }
    // Makes both rectangles agree, so that the toggle below finds nothing to restore and the emit
    // at the end is the one request that carries the new crop.
    m_cropRect = m_appliedRect;
    const CropSettings settings = getCropSettings();
    toggleCropMode(false, true);
    emit requestSettingsChange(settings, true);
}

void CropWidget::on_resetCropButton_clicked()
{
    if (!m_overlay)
        return;
    m_overlay->resetCrop();
    // m_cropRect is left as it was, so leaving crop mode without Apply still brings back the crop
    // from before.
    m_appliedRect = m_overlay->getCropRect();
    m_ui->aspectRatioComboBox->setCurrentIndex(Original);
}

void CropWidget::on_startCroppingButton_clicked()
{
    toggleCropMode(true, true);
}

void CropWidget::on_faceDetectButton_toggled(bool on)
{
    // Code that blocks this widget's signals can thus set the button without changing the
    // application's face state.
    if (!signalsBlocked())
        AppStateManager::instance()->setFaceState(true, false, on);
}

void CropWidget::on_headSize_slider_valueChanged(int value)
{
    // The slider counts in tenths: 30 stands for 3.0. The slider and the box set each other, which
    // ends because setValue emits nothing when the value is unchanged. The two position pairs
    // below work the same way.
    m_ui->headSize_doubleSpinBox->setValue(value / 10.0);
}

void CropWidget::on_headSize_doubleSpinBox_valueChanged(double value)
{
    m_ui->headSize_slider->setValue(int(value * 10));
}

void CropWidget::on_headPosX_slider_valueChanged(int value)
{
    m_ui->headPosX_doubleSpinBox->setValue(value / 10.0);
}

void CropWidget::on_headPosX_doubleSpinBox_valueChanged(double value)
{
    m_ui->headPosX_slider->setValue(int(value * 10));
}

void CropWidget::on_headPosY_slider_valueChanged(int value)
{
    m_ui->headPosY_doubleSpinBox->setValue(value / 10.0);
}

void CropWidget::on_headPosY_doubleSpinBox_valueChanged(double value)
{
    m_ui->headPosY_slider->setValue(int(value * 10));
}

HeadCropProperties CropWidget::headCropRequest() const
{
    HeadCropProperties request;
    request.headSize = m_ui->headSize_doubleSpinBox->value();
    // The offsets run opposite to the boxes: 0 in the box gives 100 and 25 gives 75.
    request.horizontalOffset = 100 - m_ui->headPosX_doubleSpinBox->value();
    request.verticalOffset = 100 - m_ui->headPosY_doubleSpinBox->value();
    const QPair<int, int> pair
        = CropWidgetUtils::aspectRatioToHeadRatio(AspectRatio(m_ui->aspectRatioComboBox->currentIndex()));
    request.ratioWidth = pair.first;
    request.ratioHeight = pair.second;
    request.headTop = 0;
    return request;
}

void CropWidget::autoCrop()
{
    if (!m_image)
        return;
    // The head position is only asked for once the image is in one of these two load states;
    // before that a click has no effect.
    const VxmImage::LoadStatus status = m_image->loadStatus();
    if (status != VxmImage::LOADED && status != VxmImage::READY)
        return;
    // The section can be hidden although its button is checked, as after construction. A click
    // would then uncheck the button, so the section is shown directly.
    if (m_ui->autoCropGroupBox->isHidden()) {
        if (m_ui->showButton_2->isChecked())
            m_ui->autoCropGroupBox->show();
        else
            m_ui->showButton_2->click();
    }
    const QRectF rect = m_headCropRect ? m_headCropRect(*m_image, headCropRequest()) : QRectF();
    // Written as a negated test so that a NaN size is turned away as well as an empty one.
    if (!(rect.width() > 0) || !(rect.height() > 0))
        return;
    toggleCropMode(true, true);
    // Shown in the frame only: leaving without applying still restores the
    // crop that was in force before.
    if (m_overlay)
        m_overlay->setCropRect(RectFrame(rect));
}

void CropWidget::autoCropAll()
{
    // Crops the current image first, in its overlay. The request is built after that, so it uses
    // the ratio the box shows once crop mode has opened.
    m_ui->autoCropPushButton->click();
    emit requestHeadCropToAll(headCropRequest());
}
