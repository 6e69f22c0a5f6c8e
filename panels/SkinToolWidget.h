#pragma once
// The skin-tone panel (Edit tab): the AI skin tone with its strength and a
// skin type chosen by hand or by the image's detection, the colour-cast
// removal values (product build only), infrared removal and the skin and
// depth bias (layer 0, group bGroupSkintone). A skin type chosen by hand
// shows the engine's automatic strengths for it. The scene-category
// broadcaster tells whether the category presets remove a colour cast and
// whether the AI skin-tone controls apply. GUI thread.

#include "GenericToolWidget.h"
#include "VXMParamsFill.h"
#include "VxmImage.h"

class Preset;
class Ui_SkinToolWidget;

class SkinToolWidget : public GenericToolWidget, public VXMParamsFill {
    Q_OBJECT
public:
    explicit SkinToolWidget(QWidget* parent = nullptr);
    ~SkinToolWidget() override;

    // Both change nothing without a current image.
    void fillParams(QVXMParams* params) override;
    void readParams(const QVXMParams* params) override;

    // Shows the colour-cast part of params; with automatic set the values
    // count as the detected ones.
    void updateToVXMParams(const VXMParams* params, bool automatic);
    // Shows or hides the skin exposure, LUT strength and detected type rows.
    void enableDevParams(bool on);

    // Expands a collapsed panel and collapses an expanded one; the state
    // is stored under "ShowSkinToneTool".
    void pressOnKeyboard();

signals:
    void changed(bool moving);

public slots:
    void imageChanged(SharedVxmImage image);
    void onChangeFancySlider(int position);
    void onChangeRuravoTool(int value);
    void on_resetParamsButton_clicked();
    void on_skintoneRadioButton_toggled(bool on);

private:
    void categoryPresetsChanged(QSharedPointer<Preset> root, QSharedPointer<Preset> subcategory);
    void setupChangedConnections();
    void setShown(bool shown);
    void setColorCastOpen(bool open);
    void showAutoStrengths(int type);
    int positionForType(int type) const;
    int typeForPosition(int position) const;
    int detectedSkinType() const;

    Ui_SkinToolWidget* m_ui;
    SharedVxmImage m_image;
    // The image's detected colour-cast values.
    VXMParams m_aiColorParams;
    // The current category presets remove a colour cast.
    bool m_colorCastDetected;
};
