#pragma once
// The eyes panel (Retouch tab): automatic red-eye correction, eye
// enhancement, eye enlargement, dark-circle reduction and catchlights with
// their light source (layer 0, group bGroupEyes). Each user action emits
// one changed(bool); readParams emits nothing. GUI thread.

#include "GenericToolWidget.h"
#include "VXMParamsFill.h"

class Ui_EyesWidget;

class EyesWidget : public GenericToolWidget, public VXMParamsFill {
    Q_OBJECT
public:
    explicit EyesWidget(QWidget* parent = nullptr);
    ~EyesWidget() override;

    // Each level only while its switch is on, the light source too; a
    // light-source picker without a selection leaves the stored mode.
    void fillParams(QVXMParams* params) override;
    void readParams(const QVXMParams* params) override;

    // Expands a collapsed panel and collapses an expanded one; the state
    // is stored under "ShowEyesTool".
    void pressOnKeyboard();

signals:
    void changed(bool moving);

public slots:
    void helpButtonClicked();
    void groupRadioButtonToggled(bool checked);
    void on_resetParamsButton_clicked();

private:
    void populateVisualComboBox();
    void setupChangedConnections();
    void setupSliderDefaults();
    void setShown(bool shown);

    Ui_EyesWidget* m_ui;
};
