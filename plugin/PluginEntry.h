#pragma once
// The plug-in library's boundary: six functions a host-side filter plug-in
// binds by name (the first three plain, the other three by their C++
// names). All run on the host's main thread.

#include <QString>

class IVXMAIEngine;
class IVXMPlatform;
struct VXMParamsStack;

extern "C" {

// Shows the editor modally over the host's image: 1 when the user applied
// (stack and buffer then hold the result), 0 otherwise. buffer: 255 bytes,
// a group name in, the scene-group name out.
__attribute__((visibility("default"))) int DoUI(const char* productId, void* unused2, void* unused3, int flags,
    IVXMPlatform* host, VXMParamsStack* stack, void* unused7, void* unused8, IVXMAIEngine* sceneEngine,
    IVXMAIEngine* dynamicEngine, IVXMAIEngine* skintoneEngine, IVXMAIEngine* aicolorEngine, char* buffer);

// Without a window: the scene preset of groupName for the host's image
// and the automatic values into the host's stack.
__attribute__((visibility("default"))) int CalcAutoSDParameters(const char* productId, void* unused2,
    void* unused3, IVXMPlatform* host, VXMParamsStack* stack, IVXMAIEngine* sceneEngine,
    IVXMAIEngine* skintoneEngine, IVXMAIEngine* aicolorEngine, const char* groupName);

// The about box, modally: 1 when its loop ended normally.
__attribute__((visibility("default"))) int DoAbout(const char* productId, void* unused2, void* unused3,
    const char* version);
}

// Resources, product identity and logging of the process; the application
// style sheet.
__attribute__((visibility("default"))) QString configureApp(const char* productId);

// An application object that outlives the call, for a host that keeps one.
__attribute__((visibility("default"))) void startQApplicationWin(const char* pluginsPath, const char* binDirectory,
    const char* productId);

// Adds "<library file>/../../PlugIns/" to Qt's library paths; the folder two
// levels above the library file with "/Frameworks" (empty when the file is
// unknown).
__attribute__((visibility("default"))) QString addQtPluginsPathOrbeline();
