#pragma once
// The default correction records of the two editions, the empty record the
// tool layers start from, and the RAW development defaults. The engine
// bridge offers these under the same names.
//
// Every record is zeroed first, padding included, then written member by
// member. iPCVersion takes the environment's parameter version at the
// moment of the call. Any thread, once the product id is set.

#include <QSharedPointer>

#include "VXMRecords.h"

class DefaultParams {
public:
    DefaultParams() = delete;

    // The product set when Environment::isLumvane(), else the engine-brand
    // set.
    static void initializeDefaultParams(VXMParams* params);
    static void initializeDefaultLumvaneParams(VXMParams* params);
    // All zero but pcOpacity = 100.
    static void initializeEmptyParams(VXMParams* params);
    // A new record filled by initializeDefaultParams; the caller deletes it.
    static VXMParams* defaultParams();

    // Writes the RAW defaults; the embedded correction record is left as
    // it is. A null pointer changes nothing.
    static void initializeDefaultRawParams(QSharedPointer<VXMRAWParams> raw);
    // A new record with the RAW defaults and a zeroed correction record.
    static QSharedPointer<VXMRAWParams> defaultRawParams();
};

namespace VXM {
// The engine-brand defaults, made during static initialisation (before any
// product id exists) in every deliverable; the tool panels reset their
// sliders to them. Never written afterwards.
extern const VXMParams DEFAULT_PARAMS;
// The RAW development defaults.
extern const QSharedPointer<VXMRAWParams> DEFAULT_RAW_PARAMS;
} // namespace VXM
