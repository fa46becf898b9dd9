// The display range dialog: for now only what the tool needs to run
// headless (no window is made); the dialog fills this in.
#include "rngedlg.h"
#include "tool.h"

#include "kspfx/kspfx.h"

namespace rnge {

namespace {

RangeState* g_state = nullptr;

} // namespace

bool DialogOpen(HWND, RangeState* state)
{
    g_state = state;
    return false;
}

void DialogClose()
{
    g_state = nullptr;
}

bool DialogIsOpen()
{
    return false;
}

HWND DialogWindow()
{
    return nullptr;
}

void DialogShowState(RangeState* state)
{
    g_state = state;
}

RangeState* DialogState()
{
    return g_state;
}

void DialogRefreshTexts()
{
}

void DialogRepaint()
{
}

void DialogZoomOut()
{
    if (g_state) {
        g_state->zoomLow = 0;
        g_state->zoomHigh = g_state->bins - 1;
    }
}

void DialogMarkersMoved(bool)
{
}

void DialogEnable(bool)
{
}

void DialogSysColorChange()
{
}

int DialogStatisticsChannel()
{
    return 0;
}

bool ShowCurves()
{
    return tool().showCurves();
}

void SetShowCurves(bool show)
{
    tool().setShowCurves(show);
}

void LoadShowCurves(HWND mainWindow)
{
    tool().setShowCurves(CkSetting(mainWindow, "DisplayRange").GetInt("ShowLut", 1) != 0);
}

} // namespace rnge
