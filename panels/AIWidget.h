#pragma once
// The short panel of the automatic (AI) group, below the smart-editing
// panel: exposure with its automatic strength level, depth (contrast or
// definition), light diffusion and vibrancy, plus a hidden switch for the
// dynamic tone step. Exposure, depth and light diffusion belong to the
// record's tone group (bGroupTone), vibrancy to its colour group
// (bGroupColor): switching one on while its group is off first clears the
// group's other switches, then raises the group (see fillParams).
//
// No header of its own: no expand button, settings key, group switch,
// reset or help button. Slider and spin-box changes reach changed() from
// the event loop. GUI thread.

#include "GenericToolWidget.h"
#include "VXMParamsFill.h"

class Ui_AIWidget;
class WheelEventFilter;

class AIWidget : public GenericToolWidget, public VXMParamsFill {
    Q_OBJECT
public:
    explicit AIWidget(QWidget* parent = nullptr);
    ~AIWidget() override;

    // Writes bDynamic; clears the skin-tone switches of a format-6 record
    // whose skin-tone group is off, and the other tone or colour switches
    // when a control of that group is on while its group is off; raises
    // the groups concerned (never lowers one); then exposureOn (with the
    // strength, and the level as ASSOn, aggressive and governor while it is
    // on), contrastOn (contrast, contrastMode), vibrancy and light
    // diffusion, each value only while its switch is on.
    void fillParams(QVXMParams* params) override;
    // Switches are shown on only while their group is on as well.
    void readParams(const QVXMParams* params) override;
    // With a detector: shows and remembers the automatic exposure strength
    // the engine chose while ASSOn is on, else forgets it. Without one
    // nothing changes.
    void postApply(QVXMParams* params, VXMDetector* detector) override;

    // Unchecks the strength levels; emits nothing.
    void doDisableBASS();

signals:
    void changed(bool moving);

public slots:
    // Opens the AI group's help page (nothing in the panel calls it).
    void helpButtonClicked();

private:
    void setupChangedConnections();
    void setupSliderDefaults();
    // True when a level was checked and is now unchecked.
    bool disableAutoStrength();

    Ui_AIWidget* m_ui;
    WheelEventFilter* m_wheelFilter;
    bool m_hasAutoStrength;
    int32_t m_autoStrength;
    // Written to governor together with a strength level.
    int32_t m_governor;
};
