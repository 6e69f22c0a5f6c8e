#pragma once
// The face list panel (Retouch tab, first): so far only what the editing
// window uses of it. GUI thread.

#include "GenericToolWidget.h"

#include <QRect>

class QToolButton;

class FaceSelectionWidget : public GenericToolWidget {
    Q_OBJECT
public:
    explicit FaceSelectionWidget(QWidget* parent = nullptr);
    ~FaceSelectionWidget() override;

    void toggleFaceSelectionEnabled(bool enabled);
    void setSuspendFaceAddition(bool suspend);
    // Expands a collapsed panel and collapses an expanded one; the header
    // button follows and the state is stored under "ShowFaceSelectionTool".
    void pressOnKeyboard();

signals:
    void faceSelected(QRect faceRect);

private:
    QToolButton* m_showButton;
};
