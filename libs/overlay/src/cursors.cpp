// The mouse tools' cursors.  A cursor of a module is named by the module and
// its resource id, so both are the library's own whichever tool library
// shows them; the system's arrow and cross are taken where they are meant.
#include "tool_cursors.h"

#include "ovr_internal.h"

namespace {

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
