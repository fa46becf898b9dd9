// The pictures of the program's own cursors, registered once for the
// program's module so that the screen shows them instead of the arrow.
#include "ui/cursors.h"

#include "model/programinfo.h"

#include <mutex>

namespace {

// A magnifier (hot spot at the centre of its glass) and an open hand (hot
// spot in its palm), 16 x 16.
const char* const kZoomRows[] = {
    "....####........",
    "..##oooo##......",
    ".#oooooooo#.....",
    ".#oooooooo#.....",
    "#oooooooooo#....",
    "#oooooooooo#....",
    "#oooooooooo#....",
    "#oooooooooo#....",
    ".#oooooooo#.....",
    ".#oooooooo##....",
    "..##oooo####....",
    "....####..###...",
    "...........###..",
    "............###.",
    ".............###",
    "..............##",
};
const char* const kHandRows[] = {
    ".......##.......",
    "...##.#oo###....",
    "..#oo##oo#oo#...",
    "..#oo##oo#oo#.#.",
    "...#oo#oo#oo##o#",
    "...#oo#oo#oo#oo#",
    ".##.#ooooooo#oo#",
    "#oo##oooooooooo#",
    "#ooo#ooooooooo#.",
    ".#oooooooooooo#.",
    "..#ooooooooooo#.",
    "..#oooooooooo#..",
    "...#ooooooooo#..",
    "....#oooooooo#..",
    ".....#oooooo#...",
    ".....#oooooo#...",
};
const VtCursorImage kZoom {16, 16, 5, 6, kZoomRows};
const VtCursorImage kHand {16, 16, 8, 8, kHandRows};

} // namespace

HCURSOR AppCursor(LPCSTR name)
{
    static std::once_flag registered;
    std::call_once(registered, [] {
        vtsysRegisterCursorImage(AppInstance(), "ZoomCursor", &kZoom);
        vtsysRegisterCursorImage(AppInstance(), "HANDCURSOR", &kHand);
    });
    return LoadCursor(AppInstance(), name);
}
