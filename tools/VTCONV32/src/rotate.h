// Orientation and free rotation: the rotation state shared by the Rotate
// dialog, the client procedure and the macro commands; the preview grid;
// the rotation of one area and of an image window's frames.
#ifndef VTCONV32_ROTATE_H
#define VTCONV32_ROTATE_H

#include "engine.h"
#include "tool.h"

#include <string>

namespace conv {

// Orientations of the state (the dialog's buttons); the macro codes of
// VtWsOrient are another numbering (OR_ constants).
enum Orientation {
    kFreeAngle = 0,
    kFlipUpDown = 1,
    kFlipLeftRight = 2,
    kTurn180 = 3,
    kTurnClockwise = 4,
    kTurnCounterclockwise = 5,
    kTranspose = 6,
};

// The preview grid: 15 horizontal and 15 vertical lines, each kept as its
// unrotated and its current end points.
constexpr int kGridLines = 15;
struct GridLine {
    POINT from, to;           // unrotated
    POINT shownFrom, shownTo; // rotated by the angle
};
struct PreviewGrid {
    GridLine horizontal[kGridLines];
    GridLine vertical[kGridLines];
    double cx = 0, cy = 0; // centre of rotation
};

struct RotationState {
    HWND app = nullptr;
    int clientSlot = -1;
    double angle = 0;      // radians; positive turns the image counterclockwise
    double savedAngle = 0; // restored by Cancel
    int keepSize = 1;
    int orientation = kFreeAngle;
    int preview = 0; // 0 no grid, 1 grid shown and armed, 2 dragging
    HWND target = nullptr;
    HWND dialog = nullptr;
    HDC dc = nullptr;
    bool macroWaiting = false;
    int macroResult = -1000;
    bool gridDrawn = false; // the XOR picture is on the window now
    PreviewGrid grid;
    POINT last {0, 0}; // last drag position (client coordinates)
    std::string caption;
    bool settingsRead = false; // KeepSize and the angle read on the dialog's first use
};

// The state of the loaded library, or null before the first use.
RotationState* FindRotationState();
RotationState* GetOrCreateRotationState(HWND app);
void ReleaseRotationState();

// Hundredths of a degree of an angle in radians, rounded half away from 0.
int Hundredths(double radians);
// The fixed orientation an angle in hundredths stands for (90, 180 and -90
// degrees), else kFreeAngle.
int OrientationOfHundredths(int c);

// One area rotated into a new image: by `orientation`, or for kFreeAngle
// by c / 100 degrees, keeping the area's size or growing to hold the turn.
// `record` is a ProgressRecord or null.  Negative on failure; nothing the
// call made is left behind then.
CORIMG RotateArea(CORAREA area, int orientation, int c, bool keepSize, const ProgressRecord* record);

// The image of `window` rotated frame by frame over its frame range (else
// its current frame); the statement recorded.  `c` in/out: hundredths of a
// degree (set to the turn of a fixed orientation).  Negative on failure:
// kNoMemory when the memory for the result could not be had.
CORIMG ApplyRotation(HWND app, HWND window, int orientation, int& c, bool keepSize, ProgressCallback callback);

// The statement of a rotation made.
std::string RotationStatement(int orientation, int c, bool keepSize);
// The title of the new window from the source title.
std::string RotationTitle(HWND app, const std::string& source, int orientation, int c, bool keepSize);
// Opens the window of a new image with its title while recording is off;
// answers its document id, or -1 (the image freed).
int OpenRotatedWindow(HWND app, HWND source, CORIMG image, int orientation, int c, bool keepSize);

// The grid: built for a client size, rotated by an angle, drawn by XOR.
void BuildGrid(PreviewGrid& grid, int width, int height);
void RotateGrid(PreviewGrid& grid, double angle);
void DrawGrid(HDC dc, const PreviewGrid& grid);
// The two strokes of the arrowhead on vertical line i (1-13): from
// tip - u to tip and from tip to tip - v.
void ArrowStrokes(const PreviewGrid& grid, int i, POINT& a, POINT& tip, POINT& b);

// The dialog: open (modeless), and the grid shown or removed.
HWND OpenRotateDialog(RotationState& s);
void ToggleGrid(RotationState& s);

// What the tests reach inside the library.
struct RotationTestEntries {
    TestHook* (*hook)();
    RotationState* (*state)();
    CORIMG (*rotateArea)(CORAREA, int, int, bool, const ProgressRecord*);
    void (*buildGrid)(PreviewGrid&, int, int);
    void (*rotateGrid)(PreviewGrid&, double);
    void (*arrowStrokes)(const PreviewGrid&, int, POINT&, POINT&, POINT&);
    int (*hundredths)(double);
    std::string (*statement)(int, int, bool);
};

} // namespace conv

#endif // VTCONV32_ROTATE_H
