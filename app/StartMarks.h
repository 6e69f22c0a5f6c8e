#pragma once
// Start-up marks for whole-process benchmarks: when the environment
// variable LUMVANE_START_MARK_FD holds the number of an open file
// descriptor, the program writes "window\n" there at the main window's
// first paint and "corrected\n" at the first paint of an image area that
// shows a ready image's corrected preview. Without the variable nothing is
// installed.

#include <QObject>

class StartMarks : public QObject {
public:
    // Installs the marks on the application when the variable is set.
    static void installFromEnvironment();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit StartMarks(int fd);
    void mark(const char* line);

    int m_fd;
    bool m_window = false;
    bool m_corrected = false;
};
