// The plot windows: the exported functions, the list of plot windows, the
// data callback of the graph control and the window that shows a graph.
//
// A plot window exists from _VtPlotCreate on, hidden; its window is made by
// the first _VtPlotShow that shows it.  Destroying the window frees the
// plot window (the destroy message comes back to freePlot without a window).
#include "plot.h"

#include "state.h"
#include "tool.h"
#include "vtovrl32.h"

#include "ksgrid32.h"
#include "kspfx/export.h"
#include "vtfile32.h"
#include "vtproto/appmsg.h"
#include "vtutil/files.h"
#include "vtutil/menurows.h"
#include "vtutil/settings.h"

#include <vtsys/winbase.h>
#include <vtsys/winctrl.h>
#include <vtsys/wingdi.h>
#include <vtsys/winuser.h>

#include <cstdio>
#include <cstring>
#include <iterator>
#include <memory>
#include <new>
#include <string>

namespace vtovrl {

namespace {

// Keeps the macro plots, their windows and the answers to the graph control's data requests.
// createPlot builds a record with a graph and one plot, _VtPlotShow makes the window when first
// needed, and plotDataProc finds the record again from the id stored in the graph. The list in the
// tool object owns the records; other code holds ids or borrowed pointers. Teardown runs through
// freePlot, which for a plot with a window only destroys that window and does the freeing when
// WM_DESTROY calls it again.
constexpr int kPlotDialog = 1000;
constexpr int kGraphArea = 101;
constexpr UINT kSaveData = 500;
constexpr UINT kAppendData = 501;
constexpr UINT kTransferData = 503;
constexpr UINT kTransferOptions = 504;
constexpr UINT kClose = 505;
constexpr UINT kPrintGraph = 506;
constexpr UINT kCopyData = 509;
constexpr UINT kCopyGraph = 510;

// WS_VISIBLE is left out, so the dialog is created hidden and _VtPlotShow decides when it appears.
constexpr DWORD kWindowStyle = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX;

// Control 101 is never shown: it keeps the rectangle the graph is painted
// into, in the window's own client area.
const VtDlgItem kPlotItems[] = {
    {kGraphArea, "STATIC", "", SS_LEFT, 0, 0, 0, 280, 180},
};
const VtDlgTemplate kPlotTemplate
    = {nullptr, kPlotDialog, "", kWindowStyle, 40, 40, 280, 180, kPlotItems, 1, "MS Sans Serif", 8};

// Registers the template while the library's static objects are constructed, before an export can
// ask for it. The module is taken from the template's own address, and _VtPlotShow uses the same
// expression, so both name the same module.
struct TemplateRegistrar {
    TemplateRegistrar() { vtsysRegisterDialogTemplate(vtsysModuleFromAddress(&kPlotTemplate), &kPlotTemplate); }
} g_templates;

// The ids come back through WM_COMMAND and are told apart in menuCommand, so a new row needs a
// case there.
const MenuRow kFileMenu[] = {
    {kCopyGraph, "ｸﾞﾗﾌをｸﾘｯﾌﾟﾎﾞｰﾄﾞへｺﾋﾟｰ(&C)"},
    {kPrintGraph, "ｸﾞﾗﾌの印刷(&P)"},
    {0, nullptr},
    {kCopyData, "ﾃﾞｰﾀをｸﾘｯﾌﾟﾎﾞｰﾄﾞへｺﾋﾟｰ(&D)"},
    {kSaveData, "ﾃﾞｰﾀをﾌｧｲﾙに保存(&S)..."},
    {kAppendData, "ﾃﾞｰﾀをﾌｧｲﾙに追加(&A)..."},
    {0, nullptr},
    {kTransferData, "ﾃﾞｰﾀ転送(&T)"},
    {kTransferOptions, "ﾃﾞｰﾀ転送ｵﾌﾟｼｮﾝ(&O)..."},
    {0, nullptr},
    {kClose, "閉じる(&X)"},
};

// The list of plot windows and the id counter, kept by the tool object
// while the library stays loaded.
PlotList& plotList()
{
    return overlayTool().plots;
}

// The argument must not be null: plots that were not shown yet hold a null window and would match.
MacroPlot* fromWindow(HWND window)
{
    for (auto& p : plotList().plots)
        if (p->window == window)
            return p.get();
    return nullptr;
}

// Moves the ownership out before erasing the entry, so the record outlives its place in the list
// and dies with the caller's pointer. Null tells that the plot was not listed.
std::unique_ptr<MacroPlot> unlink(MacroPlot* plot)
{
    auto& plots = plotList().plots;
    for (auto it = plots.begin(); it != plots.end(); ++it) {
        if (it->get() == plot) {
            std::unique_ptr<MacroPlot> owned = std::move(*it);
            plots.erase(it);
            return owned;
        }
    }
    return nullptr;
}

// Reads the control's default plot record from a plot on a throwaway graph, since a plot can be
// created here only with a graph to hold it. False when either of them could not be created.
bool plotTemplate(GrPlot& record)
{
    HGRGRAPH probe = GrGraphCreate(nullptr);
    if (!probe)
        return false;
    HGRPLOT plot = GrPlotCreate(probe, nullptr);
    if (plot)
        GrPlotControl(plot, GRP_RECORD, 0, reinterpret_cast<LONG_PTR>(&record), nullptr);
    GrGraphDestroy(probe);
    return plot != nullptr;
}

void putTemplateText(GrText& block, const char* text)
{
    // Cuts the text to the field and terminates it; sizeof works because text is an array inside
    // the block.
    std::snprintf(block.text, sizeof block.text, "%s", text);
}

std::string cutTitle(const char* title)
{
    std::string t = title ? title : "";
    if (t.size() > kTitleChars) {
        // Steps back over UTF-8 continuation bytes (10xxxxxx) so that no character is split. If a
        // three-byte character starts one byte before the limit, the byte at the limit is a
        // continuation, n drops by one to the lead byte, and the whole character is left out.
        size_t n = kTitleChars;
        while (n > 0 && (static_cast<unsigned char>(t[n]) & 0xC0) == 0x80)
            --n;
        t.resize(n);
    }
    return t;
}

bool commaDecimal(const MacroPlot& plot)
{
    // Without a main window to ask, the decimal point is used.
    return plot.mainWindow && IsCommaDecimalPt(plot.mainWindow) != 0;
}

// ---- The window --------------------------------------------------------

HMENU createPlotMenu()
{
    return CreateMenuBar("ﾌｧｲﾙ(&F)", kFileMenu);
}

// The graph's rectangle in the window's client coordinates.
RECT areaRect(HWND window)
{
    RECT r {};
    if (HWND area = GetDlgItem(window, kGraphArea)) {
        GetClientRect(area, &r);
        // A RECT is mapped as its two corner points, hence the count of 2.
        MapWindowPoints(area, window, reinterpret_cast<POINT*>(&r), 2);
    } else {
        GetClientRect(window, &r);
    }
    return r;
}

void paintPlot(MacroPlot& plot, HWND window)
{
    PAINTSTRUCT ps;
    // BeginPaint and EndPaint run even when nothing is drawn, as for a minimized window; otherwise
    // the area would stay invalid and WM_PAINT would keep coming.
    HDC dc = BeginPaint(window, &ps);
    if (dc && !IsIconic(window)) {
        const RECT r = areaRect(window);
        GrGraphPaint(plot.graph, dc, &r, nullptr, 1);
    }
    EndPaint(window, &ps);
}

void resizePlot(MacroPlot& plot, HWND window)
{
    RECT client {};
    GetClientRect(window, &client);
    // The graph area changes by as much as the client area did: from 280 x 180 to 300 x 170 it
    // grows by 20 and shrinks by 10.
    const LONG dx = (client.right - client.left) - (plot.lastClient.right - plot.lastClient.left);
    const LONG dy = (client.bottom - client.top) - (plot.lastClient.bottom - plot.lastClient.top);
    if (HWND area = GetDlgItem(window, kGraphArea)) {
        RECT r {};
        GetWindowRect(area, &r);
        SetWindowPos(area, nullptr, 0, 0, (r.right - r.left) + dx, (r.bottom - r.top) + dy,
            SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    // Has to follow each resize, or the next one would apply the same difference again.
    plot.lastClient = client;
    InvalidateRect(window, nullptr, FALSE);
}

// Asks for the data file; false on cancel.
bool chooseDataFile(HWND window, bool append, std::string& path)
{
    PlotList& list = plotList();
    char folder[MAX_PATH] = {};
    char name[MAX_PATH] = {};
    // The dialog opens with the last folder and name chosen, which all plots share through the
    // list.
    std::snprintf(folder, sizeof folder, "%s", list.folder.c_str());
    std::snprintf(name, sizeof name, "%s", list.name.c_str());
    // The literal's own closing NUL supplies the second one that ends the filter list.
    static const char kFilter[] = "*.dat\0*.dat\0";
    FileDlgParams params {};
    params.initialDir = folder;
    params.fileName = name;
    params.title = "Save Data";
    params.filter = kFilter;
    params.flags = append ? FILEDLG_APPEND : 0;
    params.hook = FileDlgHookProc;
    // Keeps the plot window from taking another command while the dialog is open. It is enabled
    // again before the answer is looked at, so cancelling cannot leave it disabled.
    EnableWindow(window, FALSE);
    const LONG chosen = FileDlgHook(window, &params);
    EnableWindow(window, TRUE);
    if (!chosen)
        return false;
    // Remembered only after a choice; cancelling keeps the earlier folder and name.
    list.folder = folder;
    list.name = name;
    path = list.folder.empty() ? list.name : list.folder + "/" + list.name;
    return true;
}

void saveData(MacroPlot& plot, HWND window, bool append)
{
    std::string path;
    if (!chooseDataFile(window, append, path))
        return;
    HCURSOR before = SetCursor(LoadCursor(nullptr, IDC_WAIT));
    // The file gets the same decimal separator as the clipboard text, both taken from
    // commaDecimal.
    const LONG rc = writePlotDataFile(plot, path, append, commaDecimal(plot));
    SetCursor(before);
    if (rc != OVRL_OK)
        MessageBox(window, "ﾃﾞｰﾀﾌｧｲﾙを書き込めません。", "Save Data", MB_OK | MB_ICONEXCLAMATION);
}

void copyData(MacroPlot& plot, HWND window)
{
    const std::string text = plotDataText(plot, commaDecimal(plot));
    // One byte more than the text, because CF_TEXT data must end with a NUL. Clipboard memory has
    // to be movable.
    HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, text.size() + 1);
    if (!memory)
        return;
    if (void* p = GlobalLock(memory)) {
        std::memcpy(p, text.c_str(), text.size() + 1);
        GlobalUnlock(memory);
    }
    if (!OpenClipboard(window)) {
        // The clipboard never received the block, so it is still ours to free.
        GlobalFree(memory);
        return;
    }
    EmptyClipboard();
    // Once this succeeds the system owns the block and it must not be freed here.
    if (!SetClipboardData(CF_TEXT, memory))
        GlobalFree(memory);
    CloseClipboard();
}

void menuCommand(MacroPlot& plot, HWND window, UINT id)
{
    switch (id) {
    case kCopyGraph: {
        const RECT r = areaRect(window);
        GrGraphToClipboard(plot.graph, window, &r);
        break;
    }
    case kPrintGraph:
        gpmPrintGraph(window, plot.graph);
        break;
    case kCopyData:
        copyData(plot, window);
        break;
    case kTransferData:
        // The copy goes first, since DDEclipboard is given no data through arguments.
        copyData(plot, window);
        DDEclipboard();
        break;
    case kTransferOptions:
        EnableWindow(window, FALSE);
        DDEoptions(window);
        EnableWindow(window, TRUE);
        break;
    case kSaveData:
    case kAppendData:
        saveData(plot, window, id == kAppendData);
        break;
    case kClose:
        // Posted rather than sent: closing frees the plot, and the callers up the stack still hold
        // a reference to it.
        PostMessage(window, WM_CLOSE, 0, 0);
        break;
    default:
        break;
    }
}

INT_PTR CALLBACK plotWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    // Has to come before the lookup by window, because this is where the plot learns its window.
    if (message == WM_INITDIALOG) {
        auto* plot = reinterpret_cast<MacroPlot*>(lParam);
        plot->window = window;
        SetWindowText(window, plot->title.c_str());
        if (HMENU menu = createPlotMenu())
            SetMenu(window, menu);
        // Measured after the menu is set, since a menu bar takes its height from the client area.
        // resizePlot counts from this size.
        GetClientRect(window, &plot->lastClient);
        // The graph area fills the client area, menu bar or not.
        if (HWND area = GetDlgItem(window, kGraphArea))
            SetWindowPos(
                area, nullptr, 0, 0, plot->lastClient.right, plot->lastClient.bottom, SWP_NOZORDER | SWP_NOACTIVATE);
        return TRUE;
    }
    // Messages that arrive before WM_INITDIALOG or after WM_DESTROY find no plot and get the
    // default handling.
    MacroPlot* plot = fromWindow(window);
    if (!plot)
        return FALSE;
    switch (message) {
    case WM_ACTIVATE:
        pfx::Request(mainWindow(), REQ_SET_FRONT_WINDOW, reinterpret_cast<LPARAM>(window));
        return FALSE;
    case WM_SIZE:
        // Minimizing is left out, so lastClient keeps the size from before and restoring to it
        // changes nothing.
        if (wParam == SIZE_RESTORED || wParam == SIZE_MAXIMIZED)
            resizePlot(*plot, window);
        return TRUE;
    case WM_PAINT:
        paintPlot(*plot, window);
        return TRUE;
    case WM_COMMAND:
        menuCommand(*plot, window, LOWORD(wParam));
        return TRUE;
    case WM_CLOSE:
        // Closing destroys rather than hides, so the plot is freed and its id becomes unknown;
        // only _VtPlotShow with 0 keeps it.
        DestroyWindow(window);
        return TRUE;
    case WM_DESTROY:
        pfx::Request(mainWindow(), REQ_SET_FRONT_WINDOW, 0);
        // Cleared first, so that freePlot takes its freeing path instead of destroying the window
        // again. After freePlot the pointer is dead.
        plot->window = nullptr;
        freePlot(plot);
        return TRUE;
    default:
        return FALSE;
    }
}

} // namespace

// ---- The list ----------------------------------------------------------

MacroPlot* createPlot(HWND owner, HWND mainWindow, const char* title)
{
    // The unique_ptr frees the record on the early returns below. The graph is a plain handle and
    // has to be destroyed by hand when the plot cannot be created.
    auto plot = std::unique_ptr<MacroPlot>(new (std::nothrow) MacroPlot);
    if (!plot)
        return nullptr;
    plot->owner = owner ? owner : mainWindow;
    plot->mainWindow = mainWindow;
    // The control's defaults are read first, and the lines below replace only the fields that
    // differ.
    if (GrGraphTemplate(&plot->graphSettings) != GRE_OK || !plotTemplate(plot->plotSettings))
        return nullptr;
    putTemplateText(plot->graphSettings.title, "Graph");
    putTemplateText(plot->graphSettings.xLabel, "x-axis");
    putTemplateText(plot->graphSettings.yLabel, "y-axis");
    putTemplateText(plot->graphSettings.legend, "Legend");
    plot->graphSettings.type = GRT_LINE;
    plot->graphSettings.style = GRS_AXIS | GRS_MAJORTICS | GRS_LABELTICS | GRS_GRID;
    putTemplateText(plot->plotSettings.name, "Plot");
    // A line graph is drawn as a line; scattergrams draw their markers
    // whatever the marker mode.
    plot->plotSettings.markerMode = GRM_NONE;
    // Every place gets its starting data before the callback is attached, so the first request
    // already finds a record.
    for (PlotPlace& place : plot->places)
        firstDataBlock(place.data);
    plot->title = cutTitle(title);
    plot->sharedX = true;

    plot->graph = GrGraphCreate(&plot->graphSettings);
    if (!plot->graph)
        return nullptr;
    PlotList& list = plotList();
    // lastId is updated only after everything succeeded, so a failed creation uses up no id: after
    // plot 4, a failure and a success give 5.
    const int16_t id = static_cast<int16_t>(list.lastId + 1);
    plot->id = id;
    // The graph carries the id in its slot; plotDataProc reads it back to find this record.
    GrGraphControl(plot->graph, GRC_SLOT | GRC_SET, 0, id, nullptr);
    HGRPLOT first = GrPlotCreate(plot->graph, &plot->plotSettings);
    if (!first) {
        GrGraphDestroy(plot->graph);
        return nullptr;
    }
    GrPlotControl(first, GRP_CALLBACK | GRC_SET, 0, 0, reinterpret_cast<void*>(&plotDataProc));
    // The user data is the index into places, here 0 written as a null pointer.
    GrPlotControl(first, GRP_USERDATA | GRC_SET, 0, 0, nullptr);
    plot->plots[0] = first;
    plot->plotCount = 1;
    plot->activePlot = 0;
    list.lastId = id;
    list.plots.push_back(std::move(plot));
    // The local pointer is empty after the move, so the address is taken from the list.
    return list.plots.back().get();
}

MacroPlot* findPlot(int16_t id)
{
    for (auto& p : plotList().plots)
        if (p->id == id)
            return p.get();
    return nullptr;
}

void freePlot(MacroPlot* plot)
{
    if (!plot)
        return;
    if (plot->window) {
        // The window's destroy message frees the plot window.
        DestroyWindow(plot->window);
        // By now the record may already be freed through WM_DESTROY, so it must not be touched
        // again.
        return;
    }
    std::unique_ptr<MacroPlot> owned = unlink(plot);
    // An unlisted plot is left alone, because the list is the owner.
    if (!owned)
        return;
    // The plots are destroyed before the graph that holds them; unused entries are null.
    for (HGRPLOT& p : owned->plots) {
        if (p)
            GrPlotDestroy(p);
        p = nullptr;
    }
    GrGraphDestroy(owned->graph);
}

bool anyPlot()
{
    return !plotList().plots.empty();
}

void destroyAllPlots()
{
    // Each round reads the list anew, because freePlot can remove the entry through the window's
    // destroy message, which would break an iterator.
    while (!plotList().plots.empty()) {
        MacroPlot* p = plotList().plots.back().get();
        freePlot(p);
        // A window that would not go away must not keep the loop turning.
        if (!plotList().plots.empty() && plotList().plots.back().get() == p) {
            p->window = nullptr;
            freePlot(p);
        }
    }
}

LONG CALLBACK plotDataProc(LONG code, HGRPLOT plotHandle, GrPlotRequest* request)
{
    // The tick, tick text and bar colour requests take records of their own:
    // only the range and point requests receive the data record.
    if (!request || (code != GRQ_RANGE && code != GRQ_DATA))
        return 0;
    HGRGRAPH graph = nullptr;
    // The way back to the data runs from the plot handle to its graph, from the graph's slot to
    // the id, and from the plot's user data to the place. Looking the id up, rather than storing a
    // pointer, means a plot no longer listed is simply not answered.
    if (GrPlotControl(plotHandle, GRP_GRAPH, 0, 0, &graph) != GRE_OK)
        return 0;
    int32_t id = 0;
    int32_t index = 0;
    if (GrGraphControl(graph, GRC_SLOT, 0, 0, &id) != GRE_OK
        || GrPlotControl(plotHandle, GRP_USERDATA, 0, 0, &index) != GRE_OK)
        return 0;
    MacroPlot* plot = findPlot(static_cast<int16_t>(id));
    if (!plot || index < 0 || index >= kPlotPlaces)
        return 0;
    *request = plot->places[index].data;
    // With shared x, place 2 delivers its own y values but takes the x data and x range of place
    // 0.
    if (plot->sharedX && index != 0) {
        request->x = plot->places[0].data.x;
        request->xMin = plot->places[0].data.xMin;
        request->xMax = plot->places[0].data.xMax;
    }
    return 0;
}

} // namespace vtovrl

using namespace vtovrl;

PFX_EXPORT(SHORT, _VtPlotCreate, (HWND owner, const char* title), (owner, title), 0)
{
    HWND main = mainWindow();
    // The new window needs an owner, either the caller's or the main window. 0 reports failure.
    if (!owner && !main)
        return 0;
    MacroPlot* plot = createPlot(owner, main, title);
    return plot ? plot->id : 0;
}

PFX_EXPORT(LONG, _VtPlotShow, (SHORT id, WORD show), (id, show), OVRL_NOT_READY)
{
    MacroPlot* plot = findPlot(id);
    if (!plot)
        return OVRL_UNKNOWN_ID;
    if (show == 0) {
        // Hiding keeps window and plot, so a later show brings back the same window.
        if (plot->window)
            ShowWindow(plot->window, SW_HIDE);
        return OVRL_OK;
    }
    if (!plot->window) {
        // WM_INITDIALOG runs inside this call and stores the handle in plot->window, which the
        // lines below use.
        HWND window = CreateDialogParam(vtsysModuleFromAddress(&kPlotTemplate), MAKEINTRESOURCE(kPlotDialog),
            plot->owner, plotWindowProc, reinterpret_cast<LPARAM>(plot));
        if (!window)
            return OVRL_NOT_READY;
    }
    // A plot already on screen is brought to the front instead of being shown again.
    if (IsWindowVisible(plot->window))
        SetActiveWindow(plot->window);
    else
        ShowWindow(plot->window, SW_SHOW);
    return OVRL_OK;
}

PFX_EXPORT(LONG, _VtPlotUpdate, (SHORT id), (id), OVRL_NO_MEMORY)
{
    MacroPlot* plot = findPlot(id);
    if (!plot)
        return OVRL_UNKNOWN_ID;
    // A plot without a window has nothing to repaint and still answers OVRL_OK; its first paint
    // asks for the current data.
    if (plot->window)
        InvalidateRect(plot->window, nullptr, FALSE);
    return OVRL_OK;
}

PFX_EXPORT(LONG, _VtPlotDestroy, (SHORT id), (id), OVRL_OK)
{
    MacroPlot* plot = findPlot(id);
    if (!plot)
        return OVRL_UNKNOWN_ID;
    // The id is unknown from here on, whether or not the plot had a window.
    freePlot(plot);
    return OVRL_OK;
}

PFX_EXPORT(LONG, _VtPlotData, (SHORT id, WORD axis, WORD type, const void* data, WORD count),
    (id, axis, type, data, count), OVRL_NO_MEMORY)
{
    MacroPlot* plot = findPlot(id);
    if (!plot)
        return OVRL_UNKNOWN_ID;
    return setPlotData(*plot, axis, type, data, count);
}

PFX_EXPORT(LONG, _VtPlotRange, (SHORT id, WORD axis, WORD type, WORD mode, const void* values),
    (id, axis, type, mode, values), OVRL_NO_MEMORY)
{
    MacroPlot* plot = findPlot(id);
    if (!plot)
        return OVRL_UNKNOWN_ID;
    return setPlotRange(*plot, axis, type, mode, values);
}

PFX_EXPORT(LONG, _VtPlotSet, (SHORT id, const char* text), (id, text), 0)
{
    MacroPlot* plot = findPlot(id);
    if (!plot)
        return OVRL_UNKNOWN_ID;
    return applyPlotSettings(*plot, text);
}

PFX_EXPORT(LONG, _VtPlotControl, (SHORT id, LONG code, void* pointer), (id, code, pointer), OVRL_NO_MEMORY)
{
    MacroPlot* plot = findPlot(id);
    if (!plot || !pointer)
        return OVRL_UNKNOWN_ID;
    // Codes 1 and 2 copy a handle out to the caller, 3 and 4 copy a value in. The pointer must
    // reach a buffer of the field's size; memcpy makes no demand on its alignment.
    switch (code) {
    case 1:
        std::memcpy(pointer, &plot->graph, sizeof plot->graph);
        return OVRL_OK;
    case 2:
        // Gives null until _VtPlotShow has made the window.
        std::memcpy(pointer, &plot->window, sizeof plot->window);
        return OVRL_OK;
    case 3:
        // The owner is read when the window is created, so a change counts only before the first
        // show.
        std::memcpy(&plot->owner, pointer, sizeof plot->owner);
        return OVRL_OK;
    case 4:
        std::memcpy(&plot->spare, pointer, sizeof plot->spare);
        return OVRL_OK;
    default:
        return OVRL_UNKNOWN_ID;
    }
}
