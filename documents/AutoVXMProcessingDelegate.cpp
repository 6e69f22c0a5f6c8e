/*
 * Makes an OpenGL delegate or none, owns it and logs the choice. useDynamicOpenGL supplies the
 * flag for the constructor; logChoice reads Environment's slot, so it has to run after the
 * delegate was installed there to report it as enabled.
 */
#include "AutoVXMProcessingDelegate.h"

#include <QSettings>
#include <QtDebug>

#include "Environment.h"
#include "ProcessingDelegateDynamic.h"

AutoVXMProcessingDelegate::AutoVXMProcessingDelegate(bool useOpenGL)
    : m_delegate(useOpenGL ? new ProcessingDelegateDynamic : nullptr)
{
}

AutoVXMProcessingDelegate::~AutoVXMProcessingDelegate()
{
    // No engine host made later may be handed a deleted delegate.
    if (m_delegate && Environment::processingDelegate() == m_delegate)
        Environment::setProcessingDelegate(nullptr);
    delete m_delegate;
}

bool AutoVXMProcessingDelegate::useDynamicOpenGL(QSettings& settings)
{
    bool detected = true;
    // OpenGL is probed only when no setting is stored, and the result then serves as the fallback
    // of value() below; a stored false wins without a probe.
    if (!settings.contains(QStringLiteral("useDynamicOpenGL"))) {
        detected = Environment::isOpenGLAvailable();
        qInfo() << "No user specified setting for opengl found";
    }
    qInfo().noquote() << QStringLiteral("OpenGL auto-detected as ")
            + (detected ? QStringLiteral("available") : QStringLiteral("unavailable"));
    return settings.value(QStringLiteral("useDynamicOpenGL"), detected).toBool();
}

void AutoVXMProcessingDelegate::logChoice(bool useOpenGL)
{
    qInfo().noquote() << QStringLiteral("DynamicOpenGL is ")
            + (Environment::processingDelegate() ? QStringLiteral("enabled") : QStringLiteral("disabled"))
            + QStringLiteral(" registry/defaults useDynamicOpenGL is") + (useOpenGL ? QStringLiteral("true") : QStringLiteral("false"));
}
