#pragma once
// The editor window of the plug-in library: the main window over the
// host's image whose Apply hands the current image's parameters and the
// scene-group name back to the host and whose Cancel or close gives up.
// Each ends the event loop: 0 after Apply, 1 otherwise. Geometry and tool-
// bar state are kept under "VXMPluginMainWindow" and saved on a close.

#include "MainWindow.h"

class QCloseEvent;
class QVXMParams;
class QVXMPlatform;
struct MainWindowOptions;

class PluginMainWindow : public MainWindow {
    Q_OBJECT
public:
    // params wraps the host's stack, buffer is the host's 255 bytes (or
    // null); neither is owned.
    PluginMainWindow(QVXMPlatform* platform, QVXMParams* params, MainWindowOptions* options, QWidget* parent,
        char* buffer);

    // True once Apply has written into the host's records.
    bool handedBack() const { return m_handedBack; }

public slots:
    void slotApplyActivated();
    void slotCancelActivated();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    QVXMParams* m_params;
    char* m_buffer;
    bool m_handedBack = false;
};
