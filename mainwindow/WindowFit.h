#pragma once
// Sizes a top-level window to the screen it opens on: a window larger than
// the screen's available area is made as large as that area (never smaller
// than its layout's minimum) and moved into it. Call before the first show.

class QWidget;

void fitWindowToScreen(QWidget* window);
