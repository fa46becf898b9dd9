// Editing the path on the image window: the ends of a line, the edges of a
// band and the handles of a circle dragged, any path moved whole, a
// free-form path drawn by clicks and closed with a double click, the path
// nudged with the arrow keys.  Every finished edit records the statement
// that repeats it.
#ifndef VTPROF32_PATHEDIT_H
#define VTPROF32_PATHEDIT_H

#include <vtsys/windows.h>

#include <span>
#include <string>
#include <vector>

namespace vtprof {

struct ProfileWindow;
class ProfileTask;

// The mouse adds free-form vertices only while fewer than this many exist
// (the record holds one more, which a macro may give).
inline constexpr int kMouseVertexCap = 31999;

// The state of an edit beside the record.
struct PathEdit {
    bool dragging
        = false; // from the button down to its release; a free-form path from its first click to the double click
    bool buttonDown = false; // the left button is held
    bool rubberBand = false; // an inverted segment to the mouse is drawn (free-form being drawn)
    WORD hit = 0;            // the part of the path under the mouse (HitTestPath)
    POINT last {};           // the last mouse point of a drag, image coordinates
    POINT previous {};       // the last point drawn of a free-form path, image coordinates
    POINT rubberEnd {};      // where the drawn rubber band ends
    RECT edit {};            // the path as the drag leaves it, image coordinates
};

// A mouse message of the image window (client procedure); 1 when the edit
// took it.
int PathMouseMessage(ProfileTask& task, ProfileWindow& record, UINT message, WPARAM wParam, LPARAM lParam);
// WM_SETCURSOR over the image window: 1 when the edit set the cursor.
int PathSetCursor(ProfileWindow& record);

// The part of the record's path at the mouse: window coordinates for lines,
// bands and circles, image coordinates for free-form paths.
WORD HitTestProfilePath(ProfileWindow& record, POINT window, POINT image);

// The mouse on the image window, at `window` (client coordinates) and
// `image` (the same point in image coordinates); `shift` held.  1 when the
// edit took the message.
int MouseDown(ProfileTask& task, ProfileWindow& record, POINT window, POINT image);
int MouseMove(ProfileTask& task, ProfileWindow& record, POINT window, POINT image, bool shift);
int MouseUp(ProfileTask& task, ProfileWindow& record);
int DoubleClick(ProfileTask& task, ProfileWindow& record);

// The cursor for a hit code: 0 for a miss (the image window's own), else 1
// after setting it.
int PathCursor(WORD hit, int thickType, bool dragging, int geometry);

// An arrow key: the path moved by (dx, dy), back inside the image.
void MovePathByKey(ProfileTask& task, ProfileWindow& record, int dx, int dy);
// The arrow key let go: the profile sampled again, shown and the move
// recorded.
void FinishKeyMove(ProfileTask& task, ProfileWindow& record);

// The statements that give a free-form path back: the vertices ten to a
// line ("VtListPts(Pts(0), \"x y x y ...\")", then "VtMorePts(...)"), then
// the geometry.
std::vector<std::string> FreeFormStatements(std::span<const POINT> vertices);

} // namespace vtprof

#endif // VTPROF32_PATHEDIT_H
