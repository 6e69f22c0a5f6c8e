#pragma once
// Registers the main window's icons, style sheet and pictures; the window
// and the about box call it, so does anything that shows them alone.
void initMainWindowResources();
