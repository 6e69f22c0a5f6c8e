#pragma once
// The smart-editing panel: the strength of the AI dynamic tone correction
// and of its colour part, a skin tone row (the automatic skin tone strength
// in the product build, the dark-skin option elsewhere, editable only for
// an image in which the engine found dark skin), and the scene detected
// for the current image with a button that applies its preset again.
//
// Edits layer 0 of a parameter stack through VXMParamsFill. Slider and
// spin-box changes reach changed() from the event loop. The scene comes
// from the process-wide CategoryBroadcaster. GUI thread.

#include <QSharedPointer>

#include "GenericToolWidget.h"
#include "VXMParamsFill.h"

class Preset;
class Ui_SmartEditingWidget;

class SmartEditingWidget : public GenericToolWidget, public VXMParamsFill {
    Q_OBJECT
public:
    explicit SmartEditingWidget(QWidget* parent = nullptr);
    ~SmartEditingWidget() override;

    // Writes bDynamic, iDynamic, iDynamicWB; in the product build bSkintone
    // and iSkintoneAutoStrength; elsewhere bDarkSkin and iDarkSkin while
    // the dark-skin option is available.
    void fillParams(QVXMParams* params) override;
    void readParams(const QVXMParams* params) override;
    // Outside the product build: makes the dark-skin option available
    // exactly when the detector found dark skin.
    void postApply(QVXMParams* params, VXMDetector* detector) override;

    // Shows or hides the scene display.
    void showSDFrame(bool show);

signals:
    void changed(bool moving);
    void requestCategoryPreset();
    void requestRootOrSubcategoryPreset(bool root, int subcategory);

public slots:
    void helpButtonClicked();

private:
    void setupChangedConnections();
    void setupSliderDefaults();
    void currentPresetsChanged(QSharedPointer<Preset> current, QSharedPointer<Preset> aiPicked);

    Ui_SmartEditingWidget* m_ui;
    const bool m_productBuild;
};
