// The tool object: what belongs to the library as a whole and not to the
// tool state of one main window (those are the main window's configuration
// blocks: FilterToolState, OpsToolState, RstrDilateToolState,
// FillToolState).
#ifndef VTFLT32_TOOL_H
#define VTFLT32_TOOL_H

#include "backhook.h"
#include "engine.h"
#include "fillhook.h"
#include "opshook.h"

namespace flt {

struct ToolObject {
    // The hooks the in-process tests set through FltEngineTestHookForTest,
    // FltOpsTestHookForTest, FltBackTestHookForTest and FltFillTestHookForTest.
    FltEngineTestHook engineHook {-1, 0, 0, 0, nullptr};
    FltOpsTestHook opsHook {-1, 0, 0, 0};
    FltBackTestHook backHook {-1, 0, 0};
    FltFillTestHook fillHook {-1, 0};
};

// The one tool object of the library.
ToolObject& Tool();
// A message said on the error output while a macro ran, counted by the
// tool kit: a filter command that failed without one says why itself.
void CountSaid();
bool SaidInCommand();

} // namespace flt

#endif // VTFLT32_TOOL_H
