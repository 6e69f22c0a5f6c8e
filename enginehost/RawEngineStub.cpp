// Stand-in until RAW development lands: no RAW file ever opens.
#include "VXMRawEngine.h"

#include <cstring>

// The handle comes from initLibRaw, which ignores the path and returns null here, and the
// destructor hands that same value to terminateLibRaw.
LibRawEngine::LibRawEngine(const char* path)
    : m_handle(initLibRaw(path))
{
}

LibRawEngine::~LibRawEngine()
{
    terminateLibRaw(m_handle);
}

void* LibRawEngine::initLibRaw(const char*) { return nullptr; }
int LibRawEngine::terminateLibRaw(void*) { return 0; }

VXMRawEngine::VXMRawEngine(int type, void* libraryHandle)
    : m_type(type)
    , m_libraryHandle(libraryHandle)
{
}

VXMRawEngine::~VXMRawEngine() = default;

bool VXMRawEngine::initWithFile(const char*) { return false; }
int VXMRawEngine::imageFinalW() { return 0; }
int VXMRawEngine::imageFinalH() { return 0; }
int VXMRawEngine::imageW() { return 0; }
int VXMRawEngine::imageH() { return 0; }
bool VXMRawEngine::getCameraModelString(char*) { return false; }
bool VXMRawEngine::getRawProperties(char*, char*) { return false; }
bool VXMRawEngine::getExif(int*, bool*, int*) { return false; }

void VXMRawEngine::setToDefault(VXMRAWParams* params)
{
    // Clearing the whole record first gives every field not named below the value zero. The
    // assignments have to come after it, and params must point to a real record.
    std::memset(params, 0, sizeof(*params));
    params->bUseRawParams = true;
    params->bLensCorrection = true;
    params->iHighlightRange = 25;
    params->dFillRange = 0.25;
    params->iRawSharpen = 3;
    params->iRawProfile = 1;
    params->iTemperature = 6500;
}

// Conversion is reported as needed whatever the parameters, while deliverImage fails for every
// request, so callers get no pixels from here.
bool VXMRawEngine::needsRawConversion(VXMRAWParams*) { return true; }
bool VXMRawEngine::deliverImage(int, int, VXMImageTransfer*, VXMRAWParams*, void*) { return false; }
const char* VXMRawEngine::filePath() const { return ""; }
