// Stand-ins until the look catalogue lands: both catalogues stay empty and
// every look slot stays null.
#include "VXMPlatformMac.h"

bool VXMPlatformMac::fillMapLutPaths(bool builtIn)
{
    (builtIn ? m_mapLutPathsBuiltIn : m_mapLutPaths).clear();
    return false;
}

std::vector<std::string> VXMPlatformMac::GetListOfLuts()
{
    return std::vector<std::string>();
}

void VXMPlatformMac::fillLutContextsInParams(ParametersPCStack* stack)
{
    if (!stack)
        return;
    for (ParametersPC& p : stack->params) {
#define VXM_CLEAR_LUT(name) p.name = nullptr;
        VXM_PC_LUT_SLOTS(VXM_CLEAR_LUT)
#undef VXM_CLEAR_LUT
    }
}

void VXMPlatformMac::DestroyLuts()
{
    m_luts.clear();
}
