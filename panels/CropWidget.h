#pragma once
// The crop panel of the right column: so far its two clipping check boxes
// and its histogram, and the rest of what the editing window calls, with
// empty bodies. GUI thread.

#include "GenericToolWidget.h"
#include "HeadCropProperties.h"

class GlobalOperationsManager;
class Histogram;
class QCheckBox;
class QVXMPlatform;
struct VXMCropSettings;

class CropWidget : public GenericToolWidget {
    Q_OBJECT
public:
    explicit CropWidget(QWidget* parent = nullptr);
    ~CropWidget() override;

    void setGlobalOpsManager(GlobalOperationsManager* manager);
    // Checks or unchecks checkBoxWhites and checkBoxBlacks; each box that
    // changes announces it through changed(whites, blacks).
    void setClippingButtonsState(bool whites, bool blacks);
    void imageWillChange();
    void imageChanged();
    void hideFD();
    // Asks for the crop mode: requestCropModeChange(true, true).
    void ActivateWidget();
    // Fills the panel's histogram from the platform's image within crop.
    void fill(QVXMPlatform* platform, bool original, VXMCropSettings* crop);

    Histogram* histogram() const { return m_histogram; }

signals:
    void requestCropModeChange(bool enabled, bool userTriggered);
    void requestHeadCropToAll(HeadCropProperties properties);
    // Whites clipping first, blacks second.
    void changed(bool whites, bool blacks);

private:
    void announceClipping();

    QCheckBox* m_whites;
    QCheckBox* m_blacks;
    Histogram* m_histogram;
};
