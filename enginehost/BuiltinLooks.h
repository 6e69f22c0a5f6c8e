#pragma once
// The looks that ship in the bin folder's "lut" folder: colour adjustments
// the correction names by fixed identifiers (vibrancy, neutral density,
// dark skin, finishing saturation, temperature, tint and vibrance, split
// colour), the sky and foliage looks of the colour and graduated-filter
// panels and one skin-tone look per skin type. Every table is computed
// here; the build writes them as .cube files with a manifest that maps the
// fixed identifiers to the files.

#include <string>
#include <vector>

#include <QString>

struct LutContext;

struct BuiltinLook {
    std::string relativePath; // under the "lut" folder, "/" separated
    std::string intent; // what the look does, for the manifest
    std::vector<std::string> aliases; // fixed identifiers that name this look
    void (*map)(float rgb[3]); // the colour change, components 0..1
};

// Name of the manifest file in the "lut" folder. Each line holds an
// identifier (32 lower-case hexadecimal digits) and a relative path; "#"
// starts a comment.
extern const char* const kBuiltinLookManifest;

// Number of skin types that have a skin-tone look (types 0 .. 11).
constexpr int kSkinToneTypes = 12;

const std::vector<BuiltinLook>& builtinLooks();

// The relative path and identifier of the skin-tone look of a type; empty
// for a type without one.
std::string skinToneLookPath(int type);
std::string skinToneLookIdentifier(int type);

// A 16-point table of the look; the caller frees it with deleteLutContext.
LutContext* buildBuiltinLook(const BuiltinLook& look);

// Writes every look and the manifest under lutRoot (created when missing),
// each file replaced atomically. Returns false with a message on failure.
bool writeBuiltinLooks(const QString& lutRoot, QString* error);
