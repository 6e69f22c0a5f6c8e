#pragma once
// The skin-tone panel (Edit tab, fifth): so far only what the editing window
// uses of it. fillParams and readParams change nothing yet. GUI thread.

#include "GenericToolWidget.h"
#include "VXMParamsFill.h"

class SkinToolWidget : public GenericToolWidget, public VXMParamsFill {
    Q_OBJECT
public:
    explicit SkinToolWidget(QWidget* parent = nullptr);
    ~SkinToolWidget() override;

    void fillParams(QVXMParams* params) override;
    void readParams(const QVXMParams* params) override;

signals:
    void changed(bool moving);
};
