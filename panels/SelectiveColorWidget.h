#pragma once
// The selective-colour panel (Finishing tab, first): so far only what the
// editing window calls. GUI thread.

#include "GenericToolWidget.h"
#include "VXMParamsFill.h"

class SelectiveColorWidget : public GenericToolWidget, public VXMParamsFill {
    Q_OBJECT
public:
    explicit SelectiveColorWidget(QWidget* parent = nullptr);
    ~SelectiveColorWidget() override;

    void fillParams(QVXMParams* params) override;
    void readParams(const QVXMParams* params) override;

    // Keeps the picked colour and announces changed(false).
    void setColorHue(int hue, int saturation, int lightness);

signals:
    void changed(bool moving);
    void eyedropperclicked(bool on);

private:
    int m_hue;
    int m_saturation;
    int m_lightness;
};
