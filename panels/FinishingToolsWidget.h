#pragma once
// The finishing-tools panel (Finishing tab, third; layer 3): so far only
// what the editing window uses of it. fillParams and readParams change
// nothing yet. GUI thread.

#include "GenericToolWidget.h"
#include "VXMParamsFill.h"

class QToolButton;

class FinishingToolsWidget : public GenericToolWidget, public VXMParamsFill {
    Q_OBJECT
public:
    explicit FinishingToolsWidget(QWidget* parent = nullptr);
    ~FinishingToolsWidget() override;

    void fillParams(QVXMParams* params) override;
    void readParams(const QVXMParams* params) override;

    // Expands a collapsed panel and collapses an expanded one; the header
    // button's check and arrow follow and the state is stored under
    // "ShowFinishingToolsTool".
    void pressOnKeyboard();

signals:
    void changed(bool moving);

private:
    QToolButton* m_showButton;
};
