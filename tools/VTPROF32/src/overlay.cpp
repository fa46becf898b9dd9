// The profile's path drawn over its image window.
#include "prof.h"

namespace vtprof {

void DrawProfileOverlay(ProfileWindow&)
{
}

void DrawRangeCursors(ProfileWindow&)
{
}

void InvalidateRangeCursors(ProfileWindow&, int)
{
}

void InvalidateProfileOverlay(ProfileWindow&)
{
}

void DrawProfileOverlayInto(ProfileWindow&, HDC)
{
}

} // namespace vtprof
