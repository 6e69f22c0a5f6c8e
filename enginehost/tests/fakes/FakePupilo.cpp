// A test double of the red-eye library: records its calls and finds what
// the test's state says.
#include "FakeLibraries.h"
#include "Pupilo.h"

#include <chrono>
#include <thread>

namespace {
// The first value sets detectResult to 1, so a search finds nothing unless a test changes it.
FakePupiloState g_state { 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0 };
}

extern "C" {

__attribute__((visibility("default"))) FakePupiloState* FakePupilo_State()
{
    return &g_state;
}

unsigned ReDetectAutoEx(const _RE_IMAGE* image, _RE_EXTRA_INFO* extra, const _RE_ROI*, RE_PROGRESS, void*, unsigned,
    tagRE_LIST* list)
{
    if (g_state.detectRegions && list) {
        // Links a zeroed region directly after the list head. The list is circular, so the caller
        // must have initialised it: list->next has to be valid even when the list is empty, where
        // it is the head itself.
        auto* region = new tagRE_LIST {};
        region->next = list->next;
        region->prev = list;
        list->next->prev = region;
        list->next = region;
    }
    if (g_state.detectDelayMs > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(g_state.detectDelayMs));
    // Tests may look at the count while a search runs on another thread.
    __atomic_fetch_add(&g_state.detectCalls, 1, __ATOMIC_SEQ_CST);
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
    // The first correction alone saves the search count, which shows whether detection ran before
    // it.
    if (g_state.correctCalls++ == 0)
        g_state.detectCallsAtFirstCorrect = __atomic_load_n(&g_state.detectCalls, __ATOMIC_SEQ_CST);
    return 0;
}

// Frees the regions but not the head, which belongs to the caller.
unsigned ReListEmpty(tagRE_LIST* list)
{
    ++g_state.listEmptyCalls;
    for (tagRE_LIST* region = list->next; region != list;) {
        // The link is read before the region is deleted.
        tagRE_LIST* next = region->next;
        delete region;
        region = next;
    }
    // Makes the head point to itself again, so the list can be reused.
    RE_LIST_INIT(list);
    return 0;
}

} // extern "C"
