// The look catalogue and cache of VXMPlatformMac, kept by a LookCatalogue
// that guards itself: synchronous applies, the apply queue and RAW
// development may resolve looks at the same time.
#include "VXMPlatformMac.h"

#include "LookCatalogue.h"
#include "VXMPlatformImpl.h"

bool VXMPlatformMac::fillMapLutPaths(bool builtIn)
{
    return m_looks && m_looks->fillMapLutPaths(builtIn);
}

std::vector<std::string> VXMPlatformMac::GetListOfLuts()
{
    return m_looks ? m_looks->GetListOfLuts() : std::vector<std::string>();
}

void VXMPlatformMac::fillLutContextsInParams(ParametersPCStack* stack)
{
    if (!stack || !m_looks)
        return;
    const SkinToneLookFn skinTone = m_platformImpl ? m_platformImpl->VXM_GetAutoSkintoneParameters : nullptr;
    m_looks->fillLutContextsInParams(stack, skinTone);
}

void VXMPlatformMac::DestroyLuts()
{
    if (m_looks)
        m_looks->DestroyLuts();
}
