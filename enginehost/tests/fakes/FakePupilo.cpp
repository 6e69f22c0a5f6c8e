// A test double of the red-eye library: records its calls and finds what
// the test's state says.
#include "FakeLibraries.h"
#include "Pupilo.h"

namespace {
FakePupiloState g_state { 1, 0, 0, 0, 0, 0, 0, 0, 0 };
}

extern "C" {

__attribute__((visibility("default"))) FakePupiloState* FakePupilo_State()
{
    return &g_state;
}

unsigned ReDetectAutoEx(const _RE_IMAGE* image, _RE_EXTRA_INFO* extra, const _RE_ROI*, RE_PROGRESS, void*, unsigned,
    tagRE_LIST*)
{
    ++g_state.detectCalls;
    g_state.lastImageWidth = image ? image->width : 0;
    g_state.lastFlags = extra ? extra->flags : 0;
    g_state.lastReferenceWidth = extra ? extra->referenceWidth : 0;
    g_state.lastReferenceHeight = extra ? extra->referenceHeight : 0;
    g_state.lastExtraImageWidth = extra && extra->extraImage ? extra->extraImage->width : 0;
    return g_state.detectResult;
}

unsigned ReCorrectAuto(_RE_IMAGE*, const _RE_ROI*, RE_PROGRESS, void*, unsigned, unsigned)
{
    return 0;
}

unsigned ReCorrectRegions(_RE_IMAGE*, tagRE_LIST*, RE_PROGRESS, void*, unsigned)
{
    ++g_state.correctCalls;
    return 0;
}

unsigned ReListEmpty(tagRE_LIST* list)
{
    ++g_state.listEmptyCalls;
    RE_LIST_INIT(list);
    return 0;
}

} // extern "C"
