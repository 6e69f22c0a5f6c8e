#pragma once
// The RAW editor's development panel: exposure, highlight recovery, fill
// light, white balance with temperature and tint, and lens correction of
// one VXMRAWParams record, with the camera and lens names of the image.
//
// Works on shared RAW records, not on parameter stacks. The group switch
// follows the image: a supported RAW image is always edited with the RAW
// settings on, and on any other image the switch does nothing. Tint and
// temperature edits switch the white balance to "Custom" and are
// remembered for the next time "Custom" is chosen. GUI thread.

#include <cstdint>

#include <QSharedPointer>

#include "GenericToolWidget.h"

class QAction;
class Ui_RAWWidget;
struct VXMRAWParams;

class RAWWidget : public GenericToolWidget {
    Q_OBJECT
public:
    explicit RAWWidget(QWidget* parent = nullptr);
    ~RAWWidget() override;

    // Writes the group, lens, exposure, highlight, fill-light and
    // white-balance members, tint and temperature; nothing when null.
    void fillParamsRaw(QSharedPointer<VXMRAWParams> p);
    // Shows p (the neutral state when null); emits nothing.
    void readParamsRaw(QSharedPointer<VXMRAWParams> p);
    // After a development: shows the tint and temperature the record now
    // holds, unless its white balance is tint and temperature.
    void postApplyRaw(QSharedPointer<VXMRAWParams> p);
    void setRawProperties(bool supported, QString camera, QString lens);

    // The combo's white-balance mode: the index up to 6 (none gives -1),
    // else 129.
    int mapWBfromCombo();
    void setupSliderDefaults();

signals:
    void changed();

public slots:
    void helpButtonClicked();
    void groupRadioButtonToggled(bool b);
    void onComboWBChanged(int index);
    void onTintTemperatureChanged(int i);
    void updateTintTemperatureControls(int iTint, int iTemperature);

private:
    void onGroupSwitch(bool on);
    void reset();

    Ui_RAWWidget* m_ui;
    QAction* m_showAction;
    bool m_isRawSupported = false;
    int32_t m_customTint = 0;
    int32_t m_customTemperature = 6500;
};
