#pragma once
// The RAW adjustments panel, first in the Edit tab: so far its two switches
// (use the RAW settings, lens correction), moved to and from the RAW
// parameters. GUI thread.

#include "GenericToolWidget.h"

#include <QSharedPointer>

class QCheckBox;
struct VXMRAWParams;

class RAWAdjustmentsWidget : public GenericToolWidget {
    Q_OBJECT
public:
    enum EditorMode { CURRENT_IMAGE = 0, ALL_RAW_IMAGES = 1 };
    Q_ENUM(EditorMode)

    explicit RAWAdjustmentsWidget(QWidget* parent = nullptr);
    ~RAWAdjustmentsWidget() override;

    // The two check boxes into the first two flags; nothing when null.
    void fillParamsRaw(QSharedPointer<VXMRAWParams> params);
    // The first two flags into the check boxes, signals blocked; nothing
    // when null.
    void readParamsRaw(QSharedPointer<VXMRAWParams> params);

signals:
    void changed();
    void requestEditor(RAWAdjustmentsWidget::EditorMode mode);

private:
    QCheckBox* m_useRaw;
    QCheckBox* m_lensCorrection;
};
