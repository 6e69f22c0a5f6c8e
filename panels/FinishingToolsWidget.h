#pragma once
// The finishing-tools panel: ten global adjustments (colour temperature,
// tint, exposure, contrast, highlights, shadows, whites, blacks, vibrance,
// saturation), each with its own switch, run by the engine as layer 3 of
// the stack on top of the main correction and blended in with mask 3's
// transparency ("Blend"). Tool presets hold the ten adjustments only.
//
// Edits layer 3 and mask 3 through VXMParamsFill; a stack without a
// layer 3 is left alone. Slider and spin-box changes reach changed() from
// the event loop. GUI thread.

#include <QString>

#include "GenericToolWidget.h"
#include "VXMParamsFill.h"

class QXmlStreamReader;
class QXmlStreamWriter;
class Ui_FinishingToolsWidget;

class FinishingToolsWidget : public GenericToolWidget, public VXMParamsFill {
    Q_OBJECT
public:
    static const QString settingFinishingTools;

    explicit FinishingToolsWidget(QWidget* parent = nullptr);
    ~FinishingToolsWidget() override;

    void fillParams(QVXMParams* params) override;
    // Shows layer 3 and mask 3 where they differ from what the panel
    // shows; emits nothing.
    void readParams(const QVXMParams* params) override;

    // Tool-preset callbacks: one "FinishingToolsPreset" element.
    void serialize(const QVXMParams* params, QXmlStreamWriter& writer) const;
    void deserialize(QVXMParams* params, QXmlStreamReader& reader) const;

    // Opens or closes the body and stores the state.
    void pressOnKeyboard();
    void setupShowButton();

signals:
    void changed(bool moving);
    void deactivateCurrentPreset();
    void skip();

private slots:
    void on_finishingToolsRadioButton_toggled(bool checked);
    void on_helpButton_clicked();
    void on_resetParamsButton_clicked();

private:
    void setupChangedConnections();
    void setupSliderDefaults();
    void setShown(bool shown);

    Ui_FinishingToolsWidget* ui;
};
