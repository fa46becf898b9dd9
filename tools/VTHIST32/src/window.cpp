// The histogram window.
#include "hist.h"

namespace vthist {

bool CreateHistoWindow(HistoTask&, HistoWindow&)
{
    return true;
}

void DestroyHistoWindow(HistoWindow&)
{
}

void RefreshHistoView(HistoWindow&)
{
}

void UpdateHistoPanel(HistoWindow&)
{
}

} // namespace vthist
