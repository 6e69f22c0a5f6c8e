#pragma once
// The parameter-fill interface of the tool panels and of the views that
// edit correction values: the main window, the tool presets and the page
// grid move values between such a widget and a parameter stack through it,
// without knowing the widget's type. A widget lists it as its second base,
// after its widget base. It is never used to destroy a widget, so its
// destructor is protected and not virtual.
//
// All calls come on the GUI thread. A stack without a layer-0 record
// (null, or no layers) is left alone by all three operations.

#include "QVXMParams.h"
#include "VXMRecords.h"

class VXMParamsFill {
public:
    // Writes the widget's current values into layer 0 of params. Only the
    // members the widget owns are written; every other member keeps what
    // the stack held.
    virtual void fillParams(QVXMParams* params) = 0;
    // Shows the values of layer 0 of params. The widget's own signals are
    // blocked for the whole call (and restored afterwards), so no change
    // signal follows.
    virtual void readParams(const QVXMParams* params) = 0;
    // Called after a correction was applied, to show what the engine chose
    // (detector may be null). The default does nothing.
    virtual void postApply(QVXMParams* params, VXMDetector* detector)
    {
        Q_UNUSED(params);
        Q_UNUSED(detector);
    }

protected:
    ~VXMParamsFill() = default;
};

// Layer 0 of a stack, or null when the stack holds no record.
inline VXMParams* layer0(QVXMParams* params)
{
    return params && params->params && params->count() > 0 ? params->params : nullptr;
}

inline const VXMParams* layer0(const QVXMParams* params)
{
    return params && params->params && params->count() > 0 ? params->params : nullptr;
}
