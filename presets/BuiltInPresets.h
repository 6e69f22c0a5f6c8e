#pragma once
// The preset files built into the program's resources, each holding one
// group: the three scene groups (core, subtle, finish) and the five
// ordinary groups (basis, landscape, lifestyle, portrait, cats).

#include <QStringList>

namespace BuiltInPresets {

// Makes the resources reachable; the lists below call it.
void registerResources();

// All eight files in the order the main window loads them.
QStringList files();
// The scene groups' three files, for the scene-detection catalogue.
QStringList sceneFiles();

} // namespace BuiltInPresets
