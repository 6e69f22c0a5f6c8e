/*
 * Keeps the overlay flags in one function-local static object and hands them out by value. Setters
 * store first and emit afterwards, so a slot that the signal calls directly already reads the new
 * flags.
 */
#include "AppStateManager.h"

AppStateManager* AppStateManager::instance()
{
    static AppStateManager manager;
    return &manager;
}

bool AppStateManager::cropOn() const
{
    return m_state.cropOn;
}

bool AppStateManager::faceSelectionOn() const
{
    return m_state.faceSelectionOn;
}

bool AppStateManager::controlPointsOn() const
{
    return m_state.controlPointsOn;
}

bool AppStateManager::faceDetectionOn() const
{
    return m_state.faceDetectionOn;
}

void AppStateManager::setCropOn(bool on)
{
    m_state.cropOn = on;
    emit cropStateChanged();
}

void AppStateManager::setFaceState(bool faceSelection, bool controlPoints, bool faceDetection)
{
    m_state.faceSelectionOn = faceSelection;
    m_state.controlPointsOn = controlPoints;
    m_state.faceDetectionOn = faceDetection;
    // Sent once, after all three writes, so no listener sees a half-updated set.
    emit faceStateChanged();
}

void AppStateManager::setFaceDetectionOn(bool on)
{
    m_state.faceDetectionOn = on;
    emit faceStateChanged();
}
