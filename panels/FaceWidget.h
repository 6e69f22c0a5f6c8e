#pragma once
// The face panel: face contouring, teeth whitening and lip sharpening with
// a pictured type picker (layer 0, group bGroupFace). It shows nothing
// after a correction.
//
// Slider and spin-box changes reach changed() from the event loop; check
// boxes, the group switch and the picker directly. GUI thread.

#include "GenericToolWidget.h"
#include "VXMParamsFill.h"

class Ui_FaceWidget;
class WheelEventFilter;

class FaceWidget : public GenericToolWidget, public VXMParamsFill {
    Q_OBJECT
public:
    explicit FaceWidget(QWidget* parent = nullptr);
    ~FaceWidget() override;

    // Each amount only while its switch is on; the lip type too, and a
    // picker without a selection writes -1.
    void fillParams(QVXMParams* params) override;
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

    Ui_FaceWidget* m_ui;
    WheelEventFilter* m_wheelFilter;
};
