#pragma once
// The processing delegate that the engine host sees: runs the dynamic tone
// step on the OpenGL thread, one pass at a time from any number of engine
// host threads. Construct on the GUI thread; never call processDynamic on
// the GL thread.

#include <QMutex>

#include <memory>

#include "IVXMProcessingDelegate.h"

class ConnectorGL;

class ProcessingDelegateDynamic : public IVXMProcessingDelegate {
public:
    ProcessingDelegateDynamic();
    ~ProcessingDelegateDynamic() override;
    ProcessingDelegateDynamic(const ProcessingDelegateDynamic&) = delete;
    ProcessingDelegateDynamic& operator=(const ProcessingDelegateDynamic&) = delete;

    // False when the engine host must run its software step: no models, no
    // OpenGL context, or a failed pass. Every outcome goes to the info log.
    bool processDynamic(unsigned char* pixels, int depth16, int bgr, int alpha, int width, int height, int stride,
        const int* global, const int* local, const int* fusion, int strength, int wb) override;

private:
    std::unique_ptr<ConnectorGL> m_connectorGL;
    QMutex m_mutex;
};
