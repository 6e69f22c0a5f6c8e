#pragma once
// Owns the GL thread and the ProcessingDelegateOpenGL that lives on it, and
// turns a call on any other thread into a blocking cross-thread signal.
// Construct on the GUI thread; destruction releases the GL objects on the
// GL thread and joins it.

#include <QObject>

class QThread;
class ProcessingDelegateOpenGL;

class ConnectorGL : public QObject {
    Q_OBJECT
public:
    ConnectorGL();
    ~ConnectorGL() override;

public slots:
    // Runs one pass on the GL thread and waits for it; true when the pass
    // was done. Declines (false) when called on the GL thread itself, where
    // the blocking signal would wait on its own thread.
    bool slotProcessDynamicRGBA(uchar* pixels, int depth16, int bgr, int alpha, int width, int height, int stride,
        const int* global, const int* local, const int* fusion, int strength, int wb);

signals:
    void signalProcessDynamicRGBA(uchar* pixels, int depth16, int bgr, int alpha, int width, int height, int stride,
        const int* global, const int* local, const int* fusion, int strength, int wb, int* result);
    void cleanUp();

private:
    ProcessingDelegateOpenGL* m_delegateGL;
    QThread* m_thread;
};
