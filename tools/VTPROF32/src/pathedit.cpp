// Editing the path on the image window.
#include "prof.h"

namespace vtprof {

int PathMouseMessage(ProfileTask&, ProfileWindow&, UINT, WPARAM, LPARAM)
{
    return 0;
}

int PathSetCursor(ProfileWindow&)
{
    return 0;
}

} // namespace vtprof
