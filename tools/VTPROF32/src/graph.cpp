// The profile's graph and data table.
#include "prof.h"

namespace vtprof {

bool CreateProfileGraph(ProfileWindow&)
{
    return true;
}

void DestroyProfileGraph(ProfileWindow& w)
{
    w.graph.graph = 0;
}

bool HasProfileGraph(const ProfileWindow& w)
{
    return w.graph.graph != 0;
}

void NameCurves(ProfileWindow&)
{
}

std::string LiveCurveName(const ProfileWindow&, int)
{
    return {};
}

bool LiveCurveShown(const ProfileWindow& w, int channel)
{
    return w.channelShown[static_cast<size_t>(channel)];
}

void SetLiveCurveShown(ProfileWindow& w, int channel, bool shown)
{
    w.channelShown[static_cast<size_t>(channel)] = shown;
}

void SetFrozenCurvesShown(ProfileWindow&, bool)
{
}

void SetCalibratedAxis(ProfileWindow&, int, bool)
{
}

void RotateCurves(ProfileWindow&)
{
}

bool ShowCurveOrderDialog(ProfileWindow&)
{
    return false;
}

bool ShowProfileTable(ProfileWindow& w, bool on)
{
    w.tableShown = on;
    return true;
}

bool BuildProfileTable(ProfileWindow&)
{
    return true;
}

void PaintProfileGraph(ProfileWindow&, HDC, const RECT&)
{
}

int GraphCursorMouse(ProfileWindow&, UINT, POINT)
{
    return 0;
}

bool GraphCursorHovered(const ProfileWindow&)
{
    return false;
}

bool CopyGraphToClipboard(ProfileWindow&)
{
    return false;
}

} // namespace vtprof
