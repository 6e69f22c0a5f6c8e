#pragma once
// The pre-processing panel: neutral density, the corrective filter (an
// input look chosen in a tree of look groups) with its strength, and the
// developer view's exposure rescue, stored in twentieths of a stop with an
// offset of one stop (see encodeExposure).
//
// Edits layer 0 of a parameter stack through VXMParamsFill. Slider and
// spin-box changes reach changed() from the event loop. The look groups
// passed to setInputLooks are not owned. GUI thread.

#include <QList>

#include "GenericToolWidget.h"
#include "VXMParamsFill.h"

class LookGroup;
class QAction;
class Ui_PreprocessWidget;

class PreprocessWidget : public GenericToolWidget, public VXMParamsFill {
    Q_OBJECT
public:
    explicit PreprocessWidget(QWidget* parent = nullptr);
    ~PreprocessWidget() override;

    // Writes bGroupPreprocess, bNeutralDensity, iNeutralDensity,
    // iInLUTstrength; bPreprocessEV, and while it is on iPreprocessEV;
    // binLUT, and while it is on inLUT. While the corrective filter cannot
    // be switched on (no input looks) binLUT and inLUT stay as they were.
    void fillParams(QVXMParams* params) override;
    void readParams(const QVXMParams* params) override;
    // Nothing to show.
    void postApply(QVXMParams* params, VXMDetector* detector) override;

    // Replaces the corrective filter's looks with the looks of groups.
    void setInputLooks(QList<LookGroup*> groups);
    // Shows or hides the exposure rescue and sets it to one stop or none.
    void enableDevParams(bool on);

    // The stored form of an exposure of stops: (stops ± 1) × −20, truncated.
    static int32_t encodeExposure(double stops);
    // Stored values between −20 and 20 exclusive mean no exposure.
    static double decodeExposure(int32_t stored);

signals:
    void changed(bool moving);

public slots:
    void helpButtonClicked();
    void preprocessRadioButtonToggled(bool on);

private:
    void setupChangedConnections();
    void setupSliderDefaults();

    Ui_PreprocessWidget* m_ui;
    QAction* m_showAction;
    QList<LookGroup*> m_inputLooks;
};
