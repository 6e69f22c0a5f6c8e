#pragma once
// The selective colour panel: shifts the hue, saturation and luminance of
// chosen colour ranges and sets the split-colour warmth, in layer 0 of the
// current image's stack (the eight VXMP_SELECTIVECOLOR records and the
// flags and amounts beside them).
//
// The product edition shows six ranges whose ramps are shaped with the
// four-handle slider and the add and remove eyedroppers; the engine-brand
// editions show eight, shaped with range and feather sliders (the
// four-handle slider is still there, hidden). The edition is read once, at
// construction. The chosen range is kept in the settings key
// "SelectiveColorIndex"; any value found there is clamped into the
// edition's ranges before use.
//
// The hue dialog is a seam so that tests can answer it without a modal
// loop. GUI thread only.

#include <functional>
#include <memory>

#include <QColor>

#include "GenericToolWidget.h"
#include "VXMParamsFill.h"

class QPushButton;
class QXmlStreamReader;
class QXmlStreamWriter;
class ToolPresetManager;
class Ui_SelectiveColorWidget;

class SelectiveColorWidget : public GenericToolWidget, public VXMParamsFill {
    Q_OBJECT
public:
    // Shows the hue dialog at the initial hue; true with *hue set when
    // accepted.
    using HueDialogRunner = std::function<bool(int initialHue, int* hue)>;

    explicit SelectiveColorWidget(QWidget* parent = nullptr);
    ~SelectiveColorWidget() override;

    void readParams(const QVXMParams* stack) override;
    void fillParams(QVXMParams* stack) override;

    // A picked colour; only the hue (0..359) is used.
    void setColorHue(int hue, int saturation, int lightness);

    void serialize(const QVXMParams* stack, QXmlStreamWriter& writer) const;
    void deserialize(QVXMParams* stack, QXmlStreamReader& reader) const;

    void updateSelectiveColorParams();
    void updateControlsForColorIndex(int index);
    void set_SelectedButtonColor(int hue);
    void set_HueSliderBackgroundColor(int index);
    void set_SaturationSliderBackgroundColor();
    void set_LuminanceSliderBackgroundColor();

    static bool ramp2range(int r, int a, int m, int p, int* index, int* range);
    static bool ramp2rangefeather(int r, int a, int m, int p, int* index, int* range, int* feather);
    static void range2ramp(int* r, int* a, int* m, int* p, int index, int range);
    static void rangefeather2ramp(int* r, int* a, int* m, int* p, int index, int range, int feather);

    bool eventFilter(QObject* watched, QEvent* event) override;

    void EyeDropper(bool checked);
    void eyeDropperPlus(bool checked);
    void eyeDropperMinus(bool checked);

    void setHueDialogRunner(HueDialogRunner runner);
    // The number of colour ranges of this panel's edition (6 or 8).
    int rangeCount() const { return m_count; }
    // The stored index clamped into 0 .. rangeCount() - 1.
    int storedIndex() const;
    QColor currentColor() const { return m_color; }
    ToolPresetManager* toolPresetManager() const { return m_presetManager; }

public slots:
    void color_button_clicked();
    void colorButtonDoubleClicked(QPushButton* colorButton);
    void on_selectivColorCheckbox_clicked(bool checked);
    void on_resetParamsButton_clicked();

signals:
    void changed(bool moving);
    void eyedropperclicked(bool checked);
    void deactivateCurrentPreset();

private:
    void addEnableGroups();
    void connectColorButtonsGroup();
    void setupChangedConnections();
    void onRampChanged(bool byMouseEvent);
    void styleButtons(int chosen);
    QList<QPushButton*> colorButtons() const;
    int* centers() const;
    int center(int index) const { return centers()[index]; }

    std::unique_ptr<Ui_SelectiveColorWidget> m_ui;
    std::unique_ptr<QVXMParams> m_params;
    VXMP_SELECTIVECOLOR m_ranges[8];
    QColor m_color;
    const bool m_lumvane;
    const int m_count;
    ToolPresetManager* m_presetManager;
    HueDialogRunner m_hueDialog;
};
