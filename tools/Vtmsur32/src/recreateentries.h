// The re-creation's operations for the in-process tests, in one table
// (MeasRecreateEntries): the tests fill the templates as the file reader
// does, start the re-creation, act as the creation prompt's buttons and
// as the armed tool's drawing, and read what was made.
#ifndef VTMSUR32_RECREATEENTRIES_H
#define VTMSUR32_RECREATEENTRIES_H

#include "meas.h"

#include <vector>

namespace vtmsur {

struct RecreateEntries {
    // The tool's state, made with the task when there is none (null
    // before any entry call named the main window).
    ToolState* (*state)();
    // The document of the active image, null when it has none.
    MeasurementDocument* (*document)();
    // The measurement table.
    const std::vector<MeasurementRow>* (*rows)();
    // StartTemplates over the templates the state holds.
    void (*start)(bool interactive);
    // The creation prompt's skip and cancel buttons.
    void (*skip)();
    void (*cancel)();
    bool (*idle)();
    // What the user's drawing with `tool` armed hands to the creation
    // rule: a new object of the tool's class through `points` (a point:
    // the first; a line, rectangle or circle: two, the circle's centre
    // first; an outline: all of them), completed on the active image.  The
    // feature made, or null.
    MeasurementFeature* (*draw)(int tool, const POINT* points, int count);
    // ImportThicknessRecord.
    void (*thickness)(const POINT* points, int count, int number);
    // The overlay of the active image, null when it has none.
    CkGraphOverlay* (*overlay)();
};

} // namespace vtmsur

#endif // VTMSUR32_RECREATEENTRIES_H
