#pragma once
// A parameter stack written out as source code that sets up the same
// correction through the correction core's SDK: assignments to the SDK's
// parameter structure ("core.", "nr.", "re.", "fb.", "v3.", three layers
// and three masks) in the C# dialect (members reached through
// "Vxm.m_Param.") or the C dialect (through "param.").
//
// Numbers follow the C locale's rules whatever the user's locale: full
// stop, no grouping. Pure: the stack is only read, nothing is kept; any
// thread that may read the stack.

#include <QString>

#include "VXMParams.h"

class QVXMParams;

// Fills out with a copy of in prepared for the export: the members of every
// correction group whose switch is clear are cleared, the red-eye mode
// becomes 1 when it was exactly 1 (with the Eyes group on) and 0 otherwise,
// each finishing value is kept only with its own switch, and the dynamic
// strength and white balance only with the dynamic switch. Returns false
// when the dynamic switch is set (the SDK has it only from v10 on), true
// otherwise. out and in may not be null; in is only read.
bool getAPIParams(VXMParams* out, const VXMParams* in);

// The export text of the stack; csharp selects the C# dialect, false the C
// dialect. The stack needs four layers and four masks: a null stack or a
// smaller one gives an empty text and a warning.
//
// Left open by the SDK's names and settled here: a tint mode outside 0..3
// writes TINTCORRECT_DEFAULT, an aggressiveness outside 0..2 MODERATE and a
// bias mode of 4 or outside 0..5 BIAS_NONE (qualified in C# as the others).
QString getAPIStringV10(const QVXMParams* stack, bool csharp);
