// The histogram's graph.
#include "hist.h"

namespace vthist {

bool CreateHistoGraph(HistoWindow&)
{
    return true;
}

void DestroyHistoGraph(HistoWindow& w)
{
    w.graph.graph = 0;
}

bool HasHistoGraph(const HistoWindow& w)
{
    return w.graph.graph != 0;
}

void PaintHistoGraph(HistoWindow&, HDC, const RECT&)
{
}

int HistoCursorMouse(HistoWindow&, UINT, POINT)
{
    return 0;
}

bool HistoCursorHovered(const HistoWindow&)
{
    return false;
}

} // namespace vthist
