// Editing the path on the image window: the ends of a line, the edges of a
// band and the handles of a circle dragged, any path moved whole, a
// free-form path drawn by clicks and closed with a double click, the path
// nudged with the arrow keys.  Every finished edit records the statement
// that repeats it.
#ifndef VTPROF32_PATHEDIT_H
#define VTPROF32_PATHEDIT_H

#include <vtsys/windows.h>

namespace vtprof {

struct ProfileWindow;
class ProfileTask;

// The state of an edit beside the record.
struct PathEdit {
    bool dragging = false;
};

// A mouse message of the image window (client procedure); 1 when the edit
// took it.
int PathMouseMessage(ProfileTask& task, ProfileWindow& record, UINT message, WPARAM wParam, LPARAM lParam);
// WM_SETCURSOR over the image window: 1 when the edit set the cursor.
int PathSetCursor(ProfileWindow& record);

} // namespace vtprof

#endif // VTPROF32_PATHEDIT_H
