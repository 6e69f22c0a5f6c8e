#pragma once
// The values of the built-in tool presets, from which the generator writes
// resources/presets and against which the tests check the files; and the
// serialize and deserialize callbacks of the three tools, made from the
// preset record's fragment writers and readers.

#include <functional>
#include <vector>

#include <QString>

class QVXMParams;
class QXmlStreamReader;
class QXmlStreamWriter;

struct ToolPresetFormat {
    QString directory;
    QString extension;
    std::function<void(const QVXMParams*, QXmlStreamWriter&)> serialize;
    std::function<void(QVXMParams*, QXmlStreamReader&)> deserialize;
};

enum class Tool { FinishingTools, GraduatedFilter, SelectiveColor };

// Layer 3 holds the finishing tools, layer 0 the selective colour, layer 1 the
// graduated filter's mask, finishing values and looks.
const ToolPresetFormat& toolPresetFormat(Tool tool);

struct BuiltinToolPreset {
    Tool tool;
    QString relativePath; // under resources/presets, with the extension
    QString intent; // one line, written as a comment into the file
    // Sets the values the file holds; every other value is left alone.
    std::function<void(QVXMParams*)> apply;
    int selectiveColorIndex = -1; // selective colour only
};

const std::vector<BuiltinToolPreset>& builtinToolPresets();
