// The detector dialog for the tests on the screen (detectorentries.h).
#include "detectorentries.h"

#include "window.h"

#include "kspfx/export.h"

#include <ksovr50.h>

namespace clpr {
namespace {

// Gives the tests on the screen two plain functions into the detector dialog. runNew asks for the
// task, image state and overlay with true and answers IDCANCEL when one of them is not there; its
// detector is a local, gone on return whatever the dialog answers.
INT_PTR runNew(HWND owner)
{
    CaliperTask* task = Tool().task(true);
    CaliperImageState* state = task ? task->activeState(true) : nullptr;
    if (!state || !task->overlayOf(*state, pfx::ActiveWindow(task->MainWindow()), true))
        return IDCANCEL;
    EdgeDetector made = NewDetector(*task);
    return ShowDetectorDialog(*task, owner, made, true);
}

bool drawLine(int x0, int y0, int x1, int y1)
{
    CaliperTask* task = Tool().task(false);
    CaliperImageState* state = task ? task->activeState(false) : nullptr;
    if (!state || !state->overlay || !task->patternCapture)
        return false;
    CkGraphObj* line = state->overlay->CreateObj(RUNTIME_CLASS(CkGraphObjLine), kToolLine, TRUE);
    state->overlay->AddObj(line);
    line->MoveObjTo(CPoint(x0, y0), FALSE, FALSE);
    line->MoveHandleTo(2, CPoint(x1, y1), FALSE, FALSE);
    line->CreationDone(TRUE);
    // The sampler is a local around the new line, so a pointer to it must not be kept past this
    // call.
    Sampler drawn(*state, nullptr, line, kToolLine, "L1");
    PatternLineDrawn(*task, drawn);
    return true;
}

const DetectorEntries kEntries = {&runNew, &drawLine};

} // namespace
} // namespace clpr

PFX_TABLE_EXPORT(clpr::DetectorEntries, ClprDetectorEntries, clpr::kEntries)
