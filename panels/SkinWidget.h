#pragma once
// The skin panel (Retouch tab, fourth): so far only what the editing window
// uses of it. fillParams and readParams change nothing yet. GUI thread.

#include "GenericToolWidget.h"
#include "VXMParamsFill.h"

class QToolButton;

class SkinWidget : public GenericToolWidget, public VXMParamsFill {
    Q_OBJECT
public:
    explicit SkinWidget(QWidget* parent = nullptr);
    ~SkinWidget() override;

    void fillParams(QVXMParams* params) override;
    void readParams(const QVXMParams* params) override;

    // Expands a collapsed panel and collapses an expanded one; the header
    // button's check and arrow follow and the state is stored under
    // "ShowSkinTool".
    void pressOnKeyboard();

signals:
    void changed(bool moving);

private:
    QToolButton* m_showButton;
};
