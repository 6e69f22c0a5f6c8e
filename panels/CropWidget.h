#pragma once
// The crop panel at the top of the tool column: crops, rotates and flips
// the current image and shows its histogram. In crop mode it lays a
// CropOverlay over the image view and keeps a modal operation on the
// window's stack (Ctrl+Return applies, Esc cancels); new crop settings go
// to the window through requestSettingsChange. GUI thread.

#include "CropOverlay.h"
#include "CropSettings.h"
#include "GenericToolWidget.h"
#include "GlobalOperationsManager.h"
#include "HeadCropProperties.h"
#include "TransformModel.h"
#include "VxmImage.h"

#include <QMetaType>
#include <QPointer>
#include <QRectF>
#include <QSize>

#include <functional>
#include <memory>

class Histogram;
class QAction;
class QVXMPlatform;
struct VXMCropSettings;
namespace Ui {
class CropWidget;
}

Q_DECLARE_METATYPE(CropSettings)
Q_DECLARE_METATYPE(HeadCropProperties)

class CropWidget : public GenericToolWidget {
    Q_OBJECT
public:
    // Asks the user for a ratio of their own; false when cancelled.
    using CustomRatioQuestion = std::function<bool(QWidget* parent, double* ratio)>;
    // The current image's head-crop rectangle for a request, relative.
    using HeadCropRect = std::function<QRectF(const VxmImage& image, const HeadCropProperties& request)>;

    explicit CropWidget(QWidget* parent = nullptr);
    ~CropWidget() override;

    void setGlobalOpsManager(GlobalOperationsManager* manager);
    // The image view that receives the crop frame; null removes the frame.
    void setOverlayTarget(QWidget* view);

    // Checks or unchecks checkBoxWhites and checkBoxBlacks; each box that
    // changes announces it through changed(whites, blacks).
    void setClippingButtonsState(bool whites, bool blacks);
    void imageWillChange();
    void imageChanged(SharedVxmImage image);
    // Shows settings without sending any; leaves crop mode silently.
    void setCropSettings(const CropSettings& settings);
    CropSettings getCropSettings() const;
    void hideFD();
    // Opens the crop controls and enters crop mode as a user choice.
    void ActivateWidget();
    void toggleCropMode(bool on, bool byUser);
    // Leaves crop mode because nothing is there to crop: not a user's
    // choice (the view and the stored settings stay), but the next image
    // starts without crop mode.
    void leaveCropMode();
    void setOverlayAspectRatio(const QSizeF& imageSize);
    void setFrameStyle(CropOverlay::FrameStyle style);
    void applyTransformationsToCrop(const QTransform& previous);

    // Fills or clears the panel's histogram.
    void fill(QVXMPlatform* platform, bool original, VXMCropSettings* crop);
    void clear();

    Histogram* histogram() const;
    CropOverlay* overlay() const { return m_overlay; }
    bool isCropModeRequested() const { return m_cropModeRequested; }
    GlobalOperationsManager::GlobalOperation* cropOperation() const { return m_cropOperation.get(); }

    void setCustomRatioQuestion(CustomRatioQuestion question) { m_customRatioQuestion = std::move(question); }
    void setHeadCropRect(HeadCropRect headCropRect) { m_headCropRect = std::move(headCropRect); }

signals:
    void requestSettingsChange(CropSettings settings, bool record);
    void requestCropModeChange(bool on, bool byUser);
    void requestHeadCropToAll(HeadCropProperties properties);
    // Whites clipping first, blacks second.
    void changed(bool whites, bool blacks);

private slots:
    void on_cropModePushButton_toggled(bool checked);
    void on_aspectRatioComboBox_currentIndexChanged(int index);
    void on_applyCropButton_clicked();
    void on_resetCropButton_clicked();
    void on_startCroppingButton_clicked();
    void on_faceDetectButton_toggled(bool on);
    void on_headSize_slider_valueChanged(int value);
    void on_headSize_doubleSpinBox_valueChanged(double value);
    void on_headPosX_slider_valueChanged(int value);
    void on_headPosX_doubleSpinBox_valueChanged(double value);
    void on_headPosY_slider_valueChanged(int value);
    void on_headPosY_doubleSpinBox_valueChanged(double value);
    void clippingChanged();

private:
    bool isCropModeOn() const;
    // The full-resolution image as oriented by the transform model.
    QSizeF orientedSize() const;
    // Makes the overlay on the target and puts the operation on the stack.
    void openOverlay();
    // Deletes the overlay and takes the operation off the stack (unless
    // suspended, so that it can resume).
    void closeOverlay(bool report, bool record);
    void addOperation();
    void removeOperation();
    void transform(const std::function<void(TransformModel&)>& change);
    HeadCropProperties headCropRequest() const;
    void autoCrop();
    void autoCropAll();

    SharedVxmImage m_image;
    Ui::CropWidget* m_ui;
    QPointer<QWidget> m_overlayTarget;
    TransformModel m_transformModel;
    QPointer<CropOverlay> m_overlay;
    QSize m_imageSize { -1, -1 };
    QRectF m_appliedRect { 0, 0, 0, 0 };
    QRectF m_cropRect { 0, 0, 0, 0 };
    bool m_cropModeRequested = false;
    int m_frameStyle = CropOverlay::Thirds;
    QPointer<GlobalOperationsManager> m_globalOpsManager;
    std::unique_ptr<GlobalOperationsManager::GlobalOperation> m_cropOperation;
    bool m_cropModeOn = false;
    bool m_suspended = false;
    QAction* m_rotateAction = nullptr;
    QAction* m_flipHAction = nullptr;
    QAction* m_flipVAction = nullptr;
    CustomRatioQuestion m_customRatioQuestion;
    HeadCropRect m_headCropRect;
};
