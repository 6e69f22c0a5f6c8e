#pragma once
// Free functions over the engine parameter record shared by documents,
// presets, panels and looks: the overall ("master") strength, correction
// groups, the face-list test, the text form of look GUIDs and the value
// buckets of the analytics text.
//
// All are pure: no state, nothing touched but the arguments and results;
// any thread. Callers own the records they pass.

#include <string>

#include "VXMParams.h"

// The master-strength settings an image's undoable state keeps.
struct UberSettings {
    UberSettings();

    VXMParams params; // the base record, before the master strength
    int32_t value = 100; // master strength slider, 0..200, neutral 100
    int32_t offset = 0; // -100..100; moves the neutral slider position to 100 + offset
};

// The largest value of the parameter named by the key (exact match); 100
// for any other key.
float paramMax(const char* key);

// One value moved by a master amount (clamped to -100..100): towards
// maximum for amounts above 0, towards minimum otherwise.
float uber(float value, float minimum, float maximum, int amount);

// The master slider value with its neutral point moved to 100 + offset:
// 0, 100 + offset and 200 map to 0, 100 and 200, linearly between.
int uberWithOffset(int value, int offset);

// Writes into out the settings' base record with the master strength
// applied to the strength members.
void uberParams(VXMParams* out, const UberSettings& settings);
VXMParams uberParams(const UberSettings& settings);

// True when the record switches on a correction that needs the face list.
bool dependsOnFacelist(const VXMParams* params);

// Whether the named tool-panel group ("Tone", "Color", "Details", "Face",
// "Eyes", "Skin", "Makeup", "Looks", "Preprocess", "QuickCorrect",
// "Skintone") has a correction switched on. The group switches themselves
// are not consulted.
bool groupIsOn(const char* group, const VXMParams* params);

// The all-zero GUID, meaning "no look".
VXM_GUID zeroGuid();
// 32 lower-case hexadecimal digits, byte 0 first.
std::string stringFromGuid(VXM_GUID guid);
// Sixteen hexadecimal fields of one or two digits (either case), byte 0
// first; the zero GUID when fewer than sixteen can be read.
VXM_GUID guidFromString(const std::string& text);

// The bucket of a value against its maximum for the analytics text: "off"
// when not enabled or the value is 0; otherwise value / maximum (single
// precision, compared widened to double) gives "1-32" below 0.33, "33-66"
// below 0.67, "67-99" below 1 and "100" from 1 on. Negative values are
// "1-32".
std::string getBucketFromValue(float value, bool enabled, float maximum);
