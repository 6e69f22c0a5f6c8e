#pragma once
// The graduated-filter panel: one gradient geometry (radial ellipse or
// linear band around a picked centre, with shape, size, feather, rotation
// and blend) and two sets of finishing corrections and sky and foliage
// looks, inside (top) in layer 1 and outside (bottom) in layer 2 of the
// stack, with masks 1 and 2. The finishing and look controls show one
// layer at a time (INSIDE/OUTSIDE or TOP/BOTTOM).
//
// The panel's own four-layer stack holds its values; every edit goes there
// at once, both masks are always written from the one geometry, and
// fillParams copies layers 1 and 2 out. Stacks without layers 1 and 2 are
// left alone. Slider and spin-box changes reach changed() from the event
// loop. The look groups passed in are not owned. GUI thread.

#include <QList>
#include <QString>

#include "GenericToolWidget.h"
#include "VXMParamsFill.h"

class GlobalOperationsManager;
class ImageArea;
class LookGroup;
class QXmlStreamReader;
class QXmlStreamWriter;
class Ui_GraduatedFilterWidget;

class GraduatedFilterWidget : public GenericToolWidget, public VXMParamsFill {
    Q_OBJECT
public:
    static const QString SETTING_GRADUATED_FILTER;
    static const QString SETTING_GRADUATED_FILTER_FINISHING_TOOLS;

    explicit GraduatedFilterWidget(QWidget* parent = nullptr);
    ~GraduatedFilterWidget() override;

    void fillParams(QVXMParams* params) override;
    void readParams(const QVXMParams* params) override;

    // Tool-preset callbacks: the geometry (mask 1) and the corrections of
    // the shown layer; loading puts them into the shown layer.
    void serialize(const QVXMParams* params, QXmlStreamWriter& writer) const;
    void deserialize(QVXMParams* params, QXmlStreamReader& reader) const;

    void setGlobalOpsManager(GlobalOperationsManager* manager);
    void setBuiltinLooksSky(QList<LookGroup*> groups);
    void setBuiltinLooksFoliage(QList<LookGroup*> green, QList<LookGroup*> brown);

    // Opens or closes the body and stores the state.
    void pressOnKeyboard();

    // The layer whose corrections are shown: 1 inside, 2 outside.
    int currentLayer() const { return m_currentLayer; }

signals:
    void changed(bool moving);
    void deactivateCurrentPreset();
    void skip();
    void maskChanging();
    void maskChangeFinished();

public slots:
    void activeImageAreaChanged(int, ImageArea* newArea);

private slots:
    void on_graduatedFilterRadioButton_toggled(bool checked);
    void on_helpButton_clicked();
    void on_radialGradientButton_clicked();
    void on_linearGradientButton_clicked();
    void on_insideButton_clicked();
    void on_outsideButton_clicked();
    void on_invertButton_clicked();
    void on_resetParamsButton_clicked();

private:
    void onEdited(QObject* sender, bool moving);
    bool isMaskSlider(QObject* object) const;
    void updateUI();
    void setupShowButtons();
    void setupChangedConnections();
    void setupSliderDefaults();

    void fillParamsMaskFromUI(VXMMask* mask, int layer) const;
    void readParamsMask(const VXMMask* mask);
    void fillParamsFinishingToolsFromUI(VXMParams* params) const;
    void readParamsFinishingTools(const VXMParams* params);
    void fillParamsLUTFromUI(VXMParams* params) const;
    void readParamsLUT(const VXMParams* params);
    void fillParamsMaskFromStorage(VXMMask* mask, int layer) const;
    void fillParamsFinishingToolsFromStorage(VXMParams* params, int layer) const;
    void fillParamsLUTFromStorage(VXMParams* params, int layer) const;

    Ui_GraduatedFilterWidget* ui;
    QVXMParams* m_storage;
    int m_currentLayer;
};
