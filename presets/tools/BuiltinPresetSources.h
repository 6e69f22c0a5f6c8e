#pragma once
// The source of the eight built-in preset files in resources/presets: every
// preset's parameter values and the intent they serve, one line each. The
// committed files are what this writes; a test keeps the two in step.
// Regenerate with build/bin/lumvane_presetgen resources/presets.
//
// Needs the product build (Environment::isLumvane()): its defaults are the
// starting point of every preset and its root element is written.

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace BuiltinPresetSources {

// "core", "subtle", "finish", "basis", "landscape", "lifestyle",
// "portrait", "cats".
QStringList fileNames();

// The whole file of that name (without extension); empty for another name.
QByteArray file(const QString& name);

// Writes every file as <folder>/<name>.lumvane. False with a message when
// a file cannot be written or the build is not the product build.
bool writeAll(const QString& folder, QString* error);

} // namespace BuiltinPresetSources
