// What the filter engine (engine.cpp) keeps to itself: the hook through
// which the in-process tests make a frame of a range fail.
#ifndef VTFLT32_ENGINE_H
#define VTFLT32_ENGINE_H

#include "flt.h"

extern "C" {

// The engine's counters, the failure it is asked to simulate and an
// operation that stands in for the filters.  With failFrame at 0 or more,
// the frame of that number fails: with failCode below 0 its operation
// answers that code (after it ran), with failCode above 0 its area cannot be
// opened.  With `operation` set, the engine calls it in place of the
// filter's own operation (filter id, the open area, the new image).
struct FltEngineTestHook {
    int failFrame;
    int failCode;
    int areaOpenings;
    int operations;
    int (*operation)(int filterId, CORAREA area, CORIMG* newImage);
};

VT_EXPORT FltEngineTestHook* FltEngineTestHookForTest(void);
}

#endif // VTFLT32_ENGINE_H
