// The mouse tools' cursors.  A cursor of a module is named by the module and
// its resource id, so both are the library's own whichever tool library
// shows them; the system's arrow and cross are taken where they are meant.
#include "tool_cursors.h"

#include "ovr_internal.h"

namespace {

// The pictures the screen shows for the two cursors: an open hand pointing
// up (hot spot at the index finger's tip) and a pencil writing down to the
// left (hot spot at its point).
const char* const kHandRows[] = {
    "......##........",
    ".....#oo#.......",
    ".....#oo#.......",
    ".....#oo#.......",
    ".....#oo###.....",
    ".....#oo#oo###..",
    "..##.#oo#oo#oo#.",
    ".#oo##oo#oo#oo#.",
    ".#ooo#oooooooo#.",
    "..#oo#oooooooo#.",
    "...#oooooooooo#.",
    "...#ooooooooo#..",
    "....#oooooooo#..",
    ".....#oooooo#...",
    ".....#oooooo#...",
    ".....########...",
};
const char* const kPencilRows[] = {
    "...........###..",
    "..........#ooo#.",
    ".........#o#oo#.",
    "........#o#oo#..",
    ".......#o#oo#...",
    "......#o#oo#....",
    ".....#o#oo#.....",
    "....#o#oo#......",
    "...#o#oo#.......",
    "..#o#oo#........",
    "..##oo#.........",
    ".#.##o#.........",
    ".#..##..........",
    "#.##............",
    "##..............",
    "#...............",
};
const VtCursorImage kHand {16, 16, 6, 0, kHandRows};
const VtCursorImage kPencil {16, 16, 0, 15, kPencilRows};

struct ToolCursors {
    HCURSOR hand = nullptr;
    HCURSOR pencil = nullptr;
};

ToolCursors& cursors()
{
    static ToolCursors loaded;
    return loaded;
}

} // namespace

namespace ksovr {

void loadToolCursors()
{
    ToolCursors& c = cursors();
    if (c.hand == nullptr) {
        vtsysRegisterCursorImage(ownModule(), MAKEINTRESOURCE(IDC_OVR_HAND), &kHand);
        vtsysRegisterCursorImage(ownModule(), MAKEINTRESOURCE(IDC_OVR_PENCIL), &kPencil);
    }
    if (c.hand == nullptr)
        c.hand = LoadCursor(ownModule(), MAKEINTRESOURCE(IDC_OVR_HAND));
    if (c.pencil == nullptr)
        c.pencil = LoadCursor(ownModule(), MAKEINTRESOURCE(IDC_OVR_PENCIL));
}

HCURSOR handCursor()
{
    loadToolCursors();
    return cursors().hand;
}

HCURSOR pencilCursor()
{
    loadToolCursors();
    return cursors().pencil;
}

} // namespace ksovr
