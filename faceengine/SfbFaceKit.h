#pragma once
// The face detector kit the engine calls. Its table is filled on first use,
// once per process, from libLibFace.so in the folder of the module that
// holds the engine (never through the library search path). Without the
// library every kit entry is null and detection fails with -1.

#include "LibFaceRecords.h"

// The kit's table; entries are null when the library is missing.
const LfKit* SfbFaceKit();
// Installs another table (null: back to the library's); for tests.
void SfbSetFaceKit(const LfKit* kit);
