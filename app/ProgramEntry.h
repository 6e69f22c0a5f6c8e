#pragma once
// The standalone program's entry: the run mode chosen from the command
// line and the single-instance state (hidden export server, end session,
// secondary with files, editor window), and the helpers it is made of.

#include <QSharedPointer>
#include <QString>
#include <QStringList>

class Preset;
class QSettings;
struct MainWindowOptions;

namespace programentry {

// The preset of that name: the built-in files first, then the user's
// preset folder; an unknown name gives the first built-in preset. A
// detached copy; null only when no preset can be read at all.
QSharedPointer<Preset> getPresetWithName(const QString& name);

// The editor window's start-up options. listFile: the list file's preset
// name and paths (the list-file variant, used when paths is not empty);
// otherwise the positional files with no preset name and no Save All.
MainWindowOptions* editorOptions(const QString& listPreset, const QStringList& listFiles,
    const QStringList& positional, QSettings& settings);

// The OpenGL choice: the stored "useDynamicOpenGL", else the detection.
bool useDynamicOpenGL(QSettings& settings);

// The process: returns the exit code.
int run(int argc, char** argv);

} // namespace programentry
