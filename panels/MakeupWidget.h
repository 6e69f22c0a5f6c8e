#pragma once
// The make-up panel (Retouch tab): skin toning with its area, type and
// foundation colour, and blush with its colour (layer 0, group
// bGroupMakeup). Every member is written on each fill, switched on or not.
// Each user action emits one changed(bool); readParams emits nothing. GUI
// thread.

#include <QColor>

#include "GenericToolWidget.h"
#include "VXMParamsFill.h"

class Ui_MakeupWidget;

class MakeupWidget : public GenericToolWidget, public VXMParamsFill {
    Q_OBJECT
public:
    explicit MakeupWidget(QWidget* parent = nullptr);
    ~MakeupWidget() override;

    // A colour the panel has not been given yet, and an area the picker
    // could not show, stay as the stack holds them.
    void fillParams(QVXMParams* params) override;
    // Stored alpha is ignored: colours are shown opaque.
    void readParams(const QVXMParams* params) override;

    // Expands a collapsed panel and collapses an expanded one; the state
    // is stored under "ShowMakeupTool".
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

    Ui_MakeupWidget* m_ui;
    // Last chosen or shown; invalid until the first readParams or choice.
    QColor m_foundationColor;
    QColor m_blushColor;
};
