#pragma once
// The red, green, blue and luminance histograms of an image as four
// overlapping filled curves. It draws what the engine computed: fill() has
// the engine bridge write the record and repaints. GUI thread.

#include <QFrame>

#include "VXMRecords.h"

class QVXMPlatform;
class Ui_Histogram;

class Histogram : public QFrame {
    Q_OBJECT
public:
    explicit Histogram(QWidget* parent = nullptr);
    ~Histogram() override;

    // All bins 0, then a repaint.
    void clear();
    // The histogram of the original (or corrected) image, of the crop's
    // bounding rectangle when crop is given. Nothing without a platform;
    // when the engine has no answer the old curves stay.
    void fill(QVXMPlatform* platform, bool original, VXMCropSettings* crop);

    const VXM_HISTOGRAM& histogram() const { return m_histogram; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Ui_Histogram* m_ui;
    VXM_HISTOGRAM m_histogram;
};
