#include "AutoVXMProcessingDelegate.h"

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
