#pragma once
// Owner of the process's processing delegate. The entry point makes one at
// start-up with the GPU choice (a user setting, else whether OpenGL is
// available), hands delegate() to Environment::setProcessingDelegate and
// keeps the owner until it returns. Construct and destroy on the GUI thread.

class IVXMProcessingDelegate;
class QSettings;

class AutoVXMProcessingDelegate {
public:
    // useOpenGL: make the OpenGL delegate; otherwise there is none and the
    // engine host runs the software step.
    explicit AutoVXMProcessingDelegate(bool useOpenGL);
    // Deletes the delegate, and clears Environment's slot when it still
    // holds it.
    ~AutoVXMProcessingDelegate();
    AutoVXMProcessingDelegate(const AutoVXMProcessingDelegate&) = delete;
    AutoVXMProcessingDelegate& operator=(const AutoVXMProcessingDelegate&) = delete;

    // The owned delegate, or null.
    IVXMProcessingDelegate* delegate() const { return m_delegate; }

    // The OpenGL choice: the stored "useDynamicOpenGL", else the detection.
    // Logs what it found.
    static bool useDynamicOpenGL(QSettings& settings);
    // Logs whether Environment holds a delegate, and the choice.
    static void logChoice(bool useOpenGL);

private:
    IVXMProcessingDelegate* m_delegate;
};
