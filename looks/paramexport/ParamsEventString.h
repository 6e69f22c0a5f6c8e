#pragma once
// The analytics text of a saved image's preset: "file|", the preset field
// and 48 fields, each ending with "|". Strengths appear only as buckets
// ("off", "1-32", "33-66", "67-99", "100"; see getBucketFromValue), mode
// numbers as signed decimals, looks as 32-digit GUID text or "off", and
// three facts as "on" or "off". Plain ASCII, the same in every locale.
//
// Pure: reads the preset (layer 0 of its stack, and the stack's finishing
// and graduated-filter switches) and touches nothing; any thread that may
// read the preset.

#include <QSharedPointer>

#include <string>

class Preset;

// The preset field is the uid of a stored preset ("1" for uid 0) or "0" for
// one that is not stored; flag is written as field 44. A null preset is a
// programmer error: asserted, and in release builds an empty text with a
// warning.
std::string getEventStringForParams(const QSharedPointer<Preset>& preset, bool flag);
