#pragma once
// The tone panel: exposure with its automatic strength level and
// face-aware switch, depth (contrast in a high-contrast or high-definition
// mode), skin and depth bias (parameter format 5 and older only), light
// diffusion, super contrast and, in the product build, white and black
// point; developer controls (automatic strength limits, black enhance,
// positive contrast, highlights, dynamic range mode) stay hidden unless the
// developer view is on, and pass their values through either way.
//
// Edits layer 0 of a parameter stack through VXMParamsFill; see
// fillParams for the members it owns. Slider and spin-box changes reach
// changed() from the event loop, so the panel's own reaction to the same
// input (a press on the exposure slider switches the automatic strength
// off) is complete before the receiver fills a stack. GUI thread.

#include "Environment.h"
#include "GenericToolWidget.h"
#include "VXMParamsFill.h"

class Ui_ToneWidget;
class WheelEventFilter;

class ToneWidget : public GenericToolWidget, public VXMParamsFill {
    Q_OBJECT
public:
    // formatVersion is the parameter format the panel edits: the skin and
    // depth bias row is shown and written only for 5 and older.
    explicit ToneWidget(QWidget* parent = nullptr, int formatVersion = Environment::pcversion());
    ~ToneWidget() override;

    // Writes bGroupTone; exposureOn, and while it is on the strength, the
    // level (aggressive, unchanged without one) and ASSOn; the skin and
    // depth bias members (format 5 and older); governor, MinStrength,
    // bFAE; contrastOn, and while it is on contrast (spin / 100) and
    // contrastMode (unchanged without a mode); light diffusion, black
    // enhance, positive contrast, super contrast, highlights, white and
    // black point, dynamic range mode.
    void fillParams(QVXMParams* params) override;
    // Shows the automatic exposure strength the engine chose (while ASSOn
    // is on and the detector did automatic exposure) and remembers it for
    // readParams; otherwise forgets it. The stack is not changed.
    void postApply(QVXMParams* params, VXMDetector* detector) override;
    void readParams(const QVXMParams* params) override;

    // The main window's shortcut: toggles the panel open or closed and
    // stores the state under "ShowToneTool".
    void pressOnKeyboard();
    // Shows or hides the developer controls.
    void enableDevParams(bool show);

signals:
    void changed(bool moving);

public slots:
    // Unchecks the strength levels and the face-aware buttons; emits
    // nothing.
    void doDisableBASS();
    // Opens the tone group's help page.
    void helpButtonClicked();
    void groupRadioButtonToggled(bool b);
    // Shows the engine defaults, keeping the group switch, then emits
    // changed(false).
    void on_resetParamsButton_clicked();

private:
    void setupChangedConnections();
    void setupSliderDefaults();
    void setShown(bool shown);
    // True when a button was checked and is now unchecked.
    bool disableAutoStrength();
    void placeProductRows();

    Ui_ToneWidget* m_ui;
    WheelEventFilter* m_wheelFilter;
    const int m_formatVersion;
    const bool m_productBuild;
    bool m_hasAutoStrength;
    int32_t m_autoStrength;
};
