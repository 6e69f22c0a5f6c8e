#pragma once
// The quick-correct button a press came from.

#include <QMetaType>

enum QuickCorrectAction {
    QC_STRENGTH = 0, // page items only
    QC_EXPOSURE = 1,
    QC_RED = 2,
    QC_GREEN = 3,
    QC_BLUE = 4,
};

Q_DECLARE_METATYPE(QuickCorrectAction)
