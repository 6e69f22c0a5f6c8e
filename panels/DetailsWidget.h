#pragma once
// The details panel: sharpening amount, radius and threshold, and noise
// removal with a pictured preset picker, a strength and a details amount
// (layer 0, group bGroupDetails). After a correction it reports whether the
// engine found noise and enables the noise controls to match.
//
// Slider and spin-box changes reach changed() from the event loop; check
// boxes, the group switch, the radius spin box and the picker directly.
// GUI thread.

#include "GenericToolWidget.h"
#include "VXMParamsFill.h"

class Ui_DetailsWidget;
class WheelEventFilter;

class DetailsWidget : public GenericToolWidget, public VXMParamsFill {
    Q_OBJECT
public:
    explicit DetailsWidget(QWidget* parent = nullptr);
    ~DetailsWidget() override;

    // The amount only while sharpening is on and the preset only while
    // noise removal is on; a picker without a selection writes -1.
    void fillParams(QVXMParams* params) override;
    // With a detector: the noise report and the enabling of the noise
    // controls. The stack is not changed.
    void postApply(QVXMParams* params, VXMDetector* detector) override;
    void readParams(const QVXMParams* params) override;

    void pressOnKeyboard();
    void populateVisualComboBox();

signals:
    void changed(bool moving);

public slots:
    void helpButtonClicked();
    void groupRadioButtonToggled(bool checked);
    void on_resetParamsButton_clicked();

private:
    void setupChangedConnections();
    void setupSliderDefaults();
    void setShown(bool shown);

    Ui_DetailsWidget* m_ui;
    WheelEventFilter* m_wheelFilter;
};
