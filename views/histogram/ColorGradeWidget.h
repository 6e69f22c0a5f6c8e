#pragma once
// The "Develop" block: the histogram with the two clipping check boxes laid
// over it and, below, the overall correction strength. GUI thread.

#include <QWidget>

#include "VXMRecords.h"

class QVXMPlatform;
class StrengthWidget;
class Ui_ColorGradeWidget;

class ColorGradeWidget : public QWidget {
    Q_OBJECT
public:
    explicit ColorGradeWidget(QWidget* parent = nullptr);
    ~ColorGradeWidget() override;

    void fill(QVXMPlatform* platform, bool original, VXMCropSettings* crop);
    // An empty histogram.
    void clear();
    StrengthWidget* getStrengthWidget() const;
    // Sets the strength silently, then emits uberChanged(value).
    void setDevelop(int value);
    // Whites first; each box that changes emits changed once.
    void setClippingButtonsState(bool whites, bool blacks);

signals:
    // Whether the whites and the blacks clipping boxes are checked.
    void changed(bool whites, bool blacks);
    void uberChanged(int value);

private slots:
    void clippingChanged();

private:
    Ui_ColorGradeWidget* m_ui;
};
