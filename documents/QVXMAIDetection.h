#pragma once
// The scene detection and AI colour values of one image as a correction
// takes them. A document builds it from the classifier's VXMAIDetection and
// the result of QVXMPlatform::detectAicolorParams.

#include <cstdint>

#include <QMetaType>

struct QVXMAIDetection {
    int32_t sceneClass = -1; // value 1 of the detection; -1: nothing detected
    int32_t skinValue = 0; // value 3: skin-tone type
    int32_t doneFlag = 0; // value 5: non-zero when the classification is valid
    int32_t darkSkin = 0; // value 6
    bool aiColorValid = false; // the two deltas below are set
    int32_t aiColorDeltaR = 0; // dp2_iDeltaR of the AI colour model
    int32_t aiColorDeltaB = 0; // dp2_iDeltaB of the AI colour model
};

Q_DECLARE_METATYPE(QVXMAIDetection)
