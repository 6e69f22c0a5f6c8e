#pragma once
// The make-up panel (Retouch tab, fifth): so far only what the editing
// window uses of it. fillParams and readParams change nothing yet. GUI
// thread.

#include "GenericToolWidget.h"
#include "VXMParamsFill.h"

class QToolButton;

class MakeupWidget : public GenericToolWidget, public VXMParamsFill {
    Q_OBJECT
public:
    explicit MakeupWidget(QWidget* parent = nullptr);
    ~MakeupWidget() override;

    void fillParams(QVXMParams* params) override;
    void readParams(const QVXMParams* params) override;

    // Expands a collapsed panel and collapses an expanded one; the header
    // button's check and arrow follow and the state is stored under
    // "ShowMakeupTool".
    void pressOnKeyboard();

signals:
    void changed(bool moving);

private:
    QToolButton* m_showButton;
};
