/*
 * Forwards each dynamic tone pass to the ConnectorGL it owns and returns its success flag, letting
 * one caller through at a time.
 */
#include "ProcessingDelegateDynamic.h"

#include "ConnectorGL.h"

#include <QDebug>
#include <QMutexLocker>

ProcessingDelegateDynamic::ProcessingDelegateDynamic()
    : m_connectorGL(std::make_unique<ConnectorGL>())
{
}

// Defaulted here, where ConnectorGL is a complete type, as unique_ptr needs for deleting it.
ProcessingDelegateDynamic::~ProcessingDelegateDynamic() = default;

bool ProcessingDelegateDynamic::processDynamic(unsigned char* pixels, int depth16, int bgr, int alpha, int width,
    int height, int stride, const int* global, const int* local, const int* fusion, int strength, int wb)
{
    // Held until return, so a second caller waits for the pass and its log line.
    QMutexLocker lock(&m_mutex);
    const bool done = m_connectorGL->slotProcessDynamicRGBA(
        pixels, depth16, bgr, alpha, width, height, stride, global, local, fusion, strength, wb);
    qInfo("m_connectorGL->slotProcessDynamicRGB: %s", done ? "true" : "false");
    return done;
}
