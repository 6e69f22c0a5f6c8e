#pragma once
// The colour panel: colour restore, fidelity, sky and foliage looks with
// their strengths, the developer rows vibrancy and tint correction (shown
// in the product build) with the engine's tint verdict, and in the product
// build the corrective filter, an input look chosen in a tree of groups.
//
// Edits layer 0 of a parameter stack through VXMParamsFill. Slider and
// spin-box changes reach changed() from the event loop. The look groups
// passed in are not owned. GUI thread.

#include <QList>

#include "GenericToolWidget.h"
#include "VXMParamsFill.h"

class LookGroup;
class Ui_ColorWidget;

class ColorWidget : public GenericToolWidget, public VXMParamsFill {
    Q_OBJECT
public:
    explicit ColorWidget(QWidget* parent = nullptr);
    ~ColorWidget() override;

    // Writes the colour members; a look GUID only while its row is on. A
    // look row that cannot be switched on for want of looks keeps its
    // switch and GUID as they were.
    void fillParams(QVXMParams* params) override;
    // Shows whether the engine found a tint; the stack is not changed.
    void postApply(QVXMParams* params, VXMDetector* detector) override;
    void readParams(const QVXMParams* params) override;

    void pressOnKeyboard();
    void enableDevParams(bool show);
    void setCorrectiveWidgetsVisible(bool show);
    void setInputLooks(QList<LookGroup*> groups);
    void setBuiltinLooksSky(QList<LookGroup*> groups);
    void setBuiltinLooksFoliage(QList<LookGroup*> green, QList<LookGroup*> brown);

    // The picture of a picker row: set word, look name, hovered, 2x.
    static QString picturePath(const QString& set, const QString& name, bool active, bool doubleSize);

signals:
    void changed(bool moving);

public slots:
    void helpButtonClicked();
    void groupRadioButtonToggled(bool b);
    void on_resetParamsButton_clicked();

private:
    void setupChangedConnections();
    void setupSliderDefaults();
    void setShown(bool shown);

    Ui_ColorWidget* m_ui;
    const bool m_productBuild;
    QList<LookGroup*> m_inputLooks;
};
