// The profile window.
#include "prof.h"

namespace vtprof {

bool CreateProfileWindow(ProfileTask&, ProfileWindow&)
{
    return true;
}

void DestroyProfileWindow(ProfileWindow&)
{
}

void RefreshProfileView(ProfileWindow&)
{
}

void UpdateStatsPanel(ProfileWindow&)
{
}

void SetProfileDisplayMode(ProfileWindow& w, int mode)
{
    w.displayMode = static_cast<WORD>(mode);
}

void EnableDeleteFreeForm(ProfileWindow&, bool)
{
}

void ShowReferenceCheck(ProfileWindow&, bool)
{
}

void RaiseProfileWindow(ProfileWindow&)
{
}

} // namespace vtprof
