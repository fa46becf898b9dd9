// What the filter engine (engine.cpp) keeps to itself: the records of the
// undo requests as the main program reads them, and the hook through which
// the in-process tests make a frame of a range fail.
#ifndef VTFLT32_ENGINE_H
#define VTFLT32_ENGINE_H

#include "flt.h"

namespace flt {

// REQ_SAVE_UNDO: the entry's text, the inclusive rectangle of the current
// frame to keep, the window (null: the active one).
struct SaveUndoRecord {
    const char* text;
    RECT area;
    HWND window;
};

// REQ_SAVE_UNDO_KIND: kind 2 keeps changed frames.  `copy` is a copy of the
// frames that the main program takes over (it frees it when it keeps no
// state), or -1 to let it make one; `area` is the rectangle the copy covers
// (null: the whole frames).  Answers 1 when a state was kept.
struct FrameUndoRecord {
    HWND window;
    int32_t kind;
    const char* text;
    int32_t copy;
    int32_t firstFrame;
    int32_t frameCount;
    RECT* area;
};

constexpr int32_t kFrameUndoChanged = 2;

} // namespace flt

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
