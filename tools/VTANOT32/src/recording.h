// The recording of the annotation tool: what the user does to annotations
// (with the mouse, the property sheet, the menus and the tool window) as
// the macro statements that, played back, repeat it.
#ifndef VTANOT32_RECORDING_H
#define VTANOT32_RECORDING_H

#include <vtsys/windows.h>

class CkGraphObj;

namespace annot {

class CAnnotTask;

// The most vertices a recorded polyline hands to its replay: the macro
// language's point array Pts holds 32000.
inline constexpr int kRecordedVertexLimit = 32000;

// What AnnotOnNotify answers: the notification was not the tool's, or it
// was handled.
inline constexpr int kNotifyPassedOn = 0;
inline constexpr int kNotifyHandled = 1;

// One overlay notification (WM_NOTIFY of the event's image window;
// `record` is the overlay library's OverlayNotify, which begins with the
// header): the statement it records, when it is one of an annotation
// overlay's about the window of the event.
int AnnotOnNotify(CAnnotTask& task, const NMHDR& record);

// The vertex list of a new polyline: "VtListPts" with its first five
// vertices, "VtMorePts" with every further five, then
// "VtAnPolyAddPtArray(Pts(0), n)".
void RecordVertices(CkGraphObj* poly);

// The text statements of a text box's text: "VtAnText" with the first
// row, then for every further row "VtAnAddText(Chr$(10))" and "VtAnAddText"
// with it.  Nothing for a text without rows.
void RecordText(CkGraphObj* text);

} // namespace annot

#endif // VTANOT32_RECORDING_H
