/*
 * Stands in for the detector and locator behind the engine's kit table. The table's functions are
 * static and reach the test's object through current(), so one kit can be active at a time. They
 * store what the engine passes in and answer from the scripted fields. The handles are real blocks
 * from the engine's allocator, which lets blocksHeld show a handle that was never released.
 */
#pragma once
// A face kit for engine tests: each test scripts the codes and the faces it
// answers and reads back the requests it was given. Install it with
// ScriptedFaceKit::Installed, which puts the previous kit back.

#include <cstring>
#include <vector>

#include "SfbAllocator.h"
#include "SfbFaceKit.h"

struct ScriptedFaceKit {
    int32_t createCode = 0;
    int32_t detectCode = 0;
    std::vector<LfFace> faces;
    int32_t detailsValue = 0;
    // Seen by the kit.
    LfDetectorParams params{};
    LfDetectRequest request{};
    // The caller's list is copied up to, but without, its end marker, so it can be read after the
    // call.
    std::vector<int16_t> angles;
    int creates = 0;
    int releases = 0;
    int blocksHeld = 0; // the detector's own block, through the engine's allocator
    // Locator: per added face its answer and its points ((x, y) pairs).
    int32_t locatorCreateCode = 0;
    int32_t runCode = 0;
    std::vector<int32_t> answers; // missing entries answer 0
    std::vector<std::vector<int32_t>> points;
    std::vector<int32_t> pointCounts; // reported counts, when not the pairs'
    // Cleared by locatorCreate(), so after a run it holds the faces of the latest locator.
    std::vector<LfLocatorFace> added;
    std::vector<int> asked; // indices asked for landmarks
    GT_IMAGE grey{};

    // The static local gives one shared slot although this is a header. It must be set before any
    // callback runs, since they use the pointer unchecked.
    static ScriptedFaceKit*& current()
    {
        static ScriptedFaceKit* kit = nullptr;
        return kit;
    }

    // Keeps the allocator so that release() gives the block back to the one it came from. Locator
    // handles use the same struct.
    struct Detector {
        SfbAllocator* allocator;
    };

    static int32_t create(SfbAllocator* allocator, const LfDetectorParams* params, LfDetector** out)
    {
        ScriptedFaceKit* k = current();
        // The call is recorded before createCode is looked at, so a scripted failure still counts
        // and its parameters can be checked. No block is taken in that case and *out is not
        // written.
        ++k->creates;
        k->params = *params;
        k->angles.clear();
        for (const int16_t* a = params->rollAngles; a && *a != kLfAngleListEnd; ++a)
            k->angles.push_back(*a);
        if (k->createCode != 0)
            return k->createCode;
        auto* d = static_cast<Detector*>(SfbAlloc(allocator, sizeof(Detector)));
        if (!d)
            return -3;
        d->allocator = allocator;
        ++k->blocksHeld;
        *out = reinterpret_cast<LfDetector*>(d);
        return 0;
    }
    static int32_t detect(LfDetector*, const LfDetectRequest* request, void*, void*)
    {
        current()->request = *request;
        return current()->detectCode;
    }
    // Walks faces by pointer: the index comes from the distance to f.data(), so faces must not
    // change during a walk. With two faces, passing &f[1] gives index 2 and ends the walk with
    // null.
    static const LfFace* next(LfDetector*, const LfFace* previous)
    {
        std::vector<LfFace>& f = current()->faces;
        if (f.empty())
            return nullptr;
        if (!previous)
            return &f[0];
        const size_t i = size_t(previous - f.data()) + 1;
        return i < f.size() ? &f[i] : nullptr;
    }
    static int32_t details(LfDetector*, const LfDetailsRequest*, int32_t* value)
    {
        *value = current()->detailsValue;
        return 0;
    }
    static void release(LfDetector* detector)
    {
        auto* d = reinterpret_cast<Detector*>(detector);
        ++current()->releases;
        --current()->blocksHeld;
        SfbFree(d->allocator, d);
    }
    static int32_t locatorCreate(SfbAllocator* allocator, const LfLocatorParams*, LfLocator** out)
    {
        ScriptedFaceKit* k = current();
        // Cleared before the scripted failure, so even a failed creation forgets the faces and
        // requests of the run before.
        k->added.clear();
        k->asked.clear();
        if (k->locatorCreateCode != 0)
            return k->locatorCreateCode;
        auto* d = static_cast<Detector*>(SfbAlloc(allocator, sizeof(Detector)));
        if (!d)
            return -3;
        d->allocator = allocator;
        ++k->blocksHeld;
        *out = reinterpret_cast<LfLocator*>(d);
        return 0;
    }
    static int32_t addFace(LfLocator*, const LfLocatorFace* face)
    {
        current()->added.push_back(*face);
        return 0;
    }
    static int32_t run(LfLocator*, const GT_IMAGE* grey)
    {
        current()->grey = *grey;
        return current()->runCode;
    }
    static int32_t landmarks(LfLocator*, int32_t index, const int32_t** out, int32_t* count)
    {
        ScriptedFaceKit* k = current();
        // Noted before the range check, so refused indices show up in asked too. A refusal leaves
        // both outputs unwritten.
        k->asked.push_back(index);
        if (index < 0 || size_t(index) >= k->added.size())
            return -102;
        // A count in pointCounts wins over the real one, which lets a test report 70 or -5 points.
        // Otherwise 124 values count as 62 points, and a face without points answers null and 0.
        const size_t i = size_t(index);
        *out = i < k->points.size() && !k->points[i].empty() ? k->points[i].data() : nullptr;
        *count = i < k->pointCounts.size() ? k->pointCounts[i]
            : i < k->points.size()         ? int32_t(k->points[i].size() / 2)
                                           : 0;
        return i < k->answers.size() ? k->answers[i] : 0;
    }
    // Shares release(), so releases counts locators as well as detectors.
    static void locatorRelease(LfLocator* locator)
    {
        release(reinterpret_cast<LfDetector*>(locator));
    }
    // The entries are positional and must follow the member order of LfKit.
    static constexpr LfKit kTable
        = { create, detect, next, details, release, locatorCreate, addFace, run, landmarks, locatorRelease };

    // Sets current() before handing the table to the engine, so a callback finds its kit. The
    // destructor clears both, so the kit must outlive this object.
    struct Installed {
        explicit Installed(ScriptedFaceKit* kit)
        {
            current() = kit;
            SfbSetFaceKit(&kTable);
        }
        ~Installed()
        {
            SfbSetFaceKit(nullptr);
            current() = nullptr;
        }
    };

    // Fields not set here are zero.
    static LfFace face(int x, int y, int w, int h)
    {
        LfFace f;
        std::memset(&f, 0, sizeof(f));
        f.x = x;
        f.y = y;
        f.width = w;
        f.height = h;
        return f;
    }
};
