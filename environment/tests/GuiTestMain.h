#pragma once
// Test programs that need widgets or a GUI application link GuiTestMain.cpp,
// which makes one offscreen QApplication for the whole run.
