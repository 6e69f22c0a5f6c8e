/*
 * Runs OpenGL processing on a thread of its own while the caller waits. Calls cross over as
 * signals on blocking queued connections, so the caller's buffers stay valid until the delegate
 * has finished, and the result returns through a pointer.
 */
#include "ConnectorGL.h"

#include "ProcessingDelegateOpenGL.h"

#include <QDebug>
#include <QMetaType>
#include <QThread>

namespace {

// The queued signal copies its arguments through the meta-type system.
void registerArgumentTypes()
{
    qRegisterMetaType<uchar*>("uchar*");
    qRegisterMetaType<const int*>("const int*");
    qRegisterMetaType<int*>("int*");
}

} // namespace

ConnectorGL::ConnectorGL()
    : QObject(nullptr)
    , m_delegateGL(new ProcessingDelegateOpenGL)
    , m_thread(new QThread(this))
{
    registerArgumentTypes();
    m_thread->setObjectName(QStringLiteral("ProcessingDelegateGL"));
    m_delegateGL->moveToThread(m_thread);
    m_thread->start(QThread::InheritPriority);
    connect(this, &ConnectorGL::signalProcessDynamicRGBA, m_delegateGL, &ProcessingDelegateOpenGL::processDynamicRGBA,
        Qt::BlockingQueuedConnection);
    connect(
        this, &ConnectorGL::cleanUp, m_delegateGL, &ProcessingDelegateOpenGL::cleanUp, Qt::BlockingQueuedConnection);
}

ConnectorGL::~ConnectorGL()
{
    // Clean-up runs on the GL thread and needs its event loop, so it comes before quit().
    emit cleanUp();
    m_thread->quit();
    m_thread->wait();
    // The thread has ended, so the delegate (and the surface it made on this
    // thread) can go here.
    delete m_delegateGL;
}

bool ConnectorGL::slotProcessDynamicRGBA(uchar* pixels, int depth16, int bgr, int alpha, int width, int height,
    int stride, const int* global, const int* local, const int* fusion, int strength, int wb)
{
    // A blocking queued signal to the caller's own thread would wait for itself forever.
    if (QThread::currentThread() == m_thread) {
        qWarning("VXMDFR: processDynamic called on the GL thread; the software step runs");
        return false;
    }
    // Starts at 0, so a delegate that writes nothing counts as failure; success is exactly 1.
    int result = 0;
    emit signalProcessDynamicRGBA(
        pixels, depth16, bgr, alpha, width, height, stride, global, local, fusion, strength, wb, &result);
    return result == 1;
}
