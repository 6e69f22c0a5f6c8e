#pragma once
// The skin panel (Retouch tab): skin smoothing with its area and type,
// blemish removal, shine removal and, for parameter versions below 6,
// infrared removal (layer 0, group bGroupSkin). Each user action emits one
// changed(bool); readParams emits nothing. GUI thread.

#include "GenericToolWidget.h"
#include "VXMParamsFill.h"

class Ui_SkinWidget;

class SkinWidget : public GenericToolWidget, public VXMParamsFill {
    Q_OBJECT
public:
    explicit SkinWidget(QWidget* parent = nullptr);
    ~SkinWidget() override;

    // Each level only while its switch is on, the smoothing area and type
    // too; a picker without a selection leaves the stored value.
    void fillParams(QVXMParams* params) override;
    void readParams(const QVXMParams* params) override;

    // Expands a collapsed panel and collapses an expanded one; the state
    // is stored under "ShowSkinTool".
    void pressOnKeyboard();

signals:
    void changed(bool moving);

public slots:
    void helpButtonClicked();
    void groupRadioButtonToggled(bool checked);
    void on_resetParamsButton_clicked();

private:
    void populateVisualCombobox();
    void setupChangedConnections();
    void setupSliderDefaults();
    void setShown(bool shown);

    Ui_SkinWidget* m_ui;
};
