#pragma once
// Turns a group or preset name into a file name: whitespace simplified, the
// characters '!*,?|¡¿<>\/:;^ removed, one leading dot removed; "lumvane"
// (product build) or "preset" when nothing is left. Letter case stays and
// no length limit applies. No extension is added.

#include <QString>

class PresetFileNameSanitizer {
public:
    PresetFileNameSanitizer() = delete;

    static QString sanitizeFileName(const QString& name);
};
