// The recording of what the user does to annotations: macro statements
// built from the overlay notifications that reach the task.
#ifndef VTANOT32_RECORDING_H
#define VTANOT32_RECORDING_H

#include <vtsys/windows.h>

namespace annot {

class CAnnotTask;

// What AnnotOnNotify answers: the notification was not the tool's, or it
// was handled.
inline constexpr int kNotifyPassedOn = 0;
inline constexpr int kNotifyHandled = 1;

// One overlay notification (WM_NOTIFY of an image window; `record` is the
// overlay library's OverlayNotify, which begins with the header).
int AnnotOnNotify(CAnnotTask& task, const NMHDR& record);

} // namespace annot

#endif // VTANOT32_RECORDING_H
