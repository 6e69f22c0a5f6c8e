#pragma once
// Registers the main window's icons and pictures and the built-in bundle
// with the application style sheet; the window and the about box call it,
// so does anything that shows them alone.
void initMainWindowResources();
