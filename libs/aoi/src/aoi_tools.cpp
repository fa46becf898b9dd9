// The entries that start and stop the ellipse, irregular and multiple-AOI
// tools.  Each tool follows the image windows through a client procedure
// registered with the main window; the drawing and mouse handling of the
// shapes are the tools' own and arrive with their editors.
#include "aoi_internal.h"

#include "appmsg.h"
#include "toolproto.h"

namespace aoi {

namespace {
HWND g_mainWindow = nullptr;
} // namespace

void setMainWindow(HWND w)
{
    if (w)
        g_mainWindow = w;
}

HWND mainWindow()
{
    return g_mainWindow;
}

LRESULT request(WPARAM code, LPARAM argument)
{
    return g_mainWindow ? SendMessage(g_mainWindow, MSG_APP_REQUEST, code, argument) : 0;
}

} // namespace aoi

namespace {

constexpr LONG kNoSlot = -1;

LONG registerClient(int type, ToolClientProc procedure)
{
    ClientRegistration record{type, procedure};
    const LRESULT slot = aoi::request(REQ_REGISTER_CLIENT, reinterpret_cast<LPARAM>(&record));
    return slot >= 0 && slot < TOOL_EVENT_SLOTS && aoi::mainWindow() ? static_cast<LONG>(slot) : kNoSlot;
}

void unregisterClient(LONG& slot)
{
    if (slot != kNoSlot)
        aoi::request(REQ_UNREGISTER_CLIENT, slot);
    slot = kNoSlot;
}

void invalidateActiveWindow()
{
    const LRESULT w = aoi::request(REQ_ACTIVE_WINDOW, 0);
    if (w > 0)
        InvalidateRect(vtHandleFromId<HWND>(static_cast<uint32_t>(w)), nullptr, TRUE);
}

// ---- Ellipse tool ----------------------------------------------------------

struct EllipseTool {
    HWND notify = nullptr;
    LONG slot = kNoSlot;
    LONG phase = 1; // 1 no shape yet, 2 a shape exists
    RECT shape{};
    bool dragging = false;
};

EllipseTool& ellipse()
{
    static EllipseTool tool;
    return tool;
}

int WINAPI AoiEllipseClient(HWND, int slot, int, UINT event, WPARAM, LPARAM)
{
    EllipseTool& t = ellipse();
    if (event == TE_SLOT_FREED && slot == t.slot)
        t.slot = kNoSlot;
    return 0;
}

// ---- Irregular tool --------------------------------------------------------

struct IrregularTool {
    HWND notify = nullptr;
    LONG slot = kNoSlot;
    LONG phase = 0;
    LONG closedOutline = 1;
};

IrregularTool& irregular()
{
    static IrregularTool tool;
    return tool;
}

int WINAPI AoiIrregularClient(HWND, int slot, int, UINT event, WPARAM, LPARAM)
{
    IrregularTool& t = irregular();
    if (event == TE_SLOT_FREED && slot == t.slot)
        t.slot = kNoSlot;
    return 0;
}

// ---- Multiple AOIs ---------------------------------------------------------

struct MultipleTool {
    HWND notify = nullptr;
    LONG slot = kNoSlot;
};

MultipleTool& multiple()
{
    static MultipleTool tool;
    return tool;
}

int WINAPI AoiMultipleClient(HWND, int slot, int, UINT event, WPARAM, LPARAM)
{
    MultipleTool& t = multiple();
    if (event == TE_SLOT_FREED && slot == t.slot)
        t.slot = kNoSlot;
    return 0;
}

} // namespace

VT_EXPORT LONG AoiInit(HWND mainWindow, HWND toolbar)
{
    aoi::setMainWindow(mainWindow);
    MultipleTool& t = multiple();
    t.notify = toolbar;
    // A second start would otherwise leave the first slot behind.
    unregisterClient(t.slot);
    t.slot = registerClient(CLIENT_TYPE_FOLLOWS, AoiMultipleClient);
    return 1;
}

VT_EXPORT LONG AoiEllipse(HWND mainWindow, HWND notifyWindow, LONG command, void* record)
{
    aoi::setMainWindow(mainWindow);
    EllipseTool& t = ellipse();
    switch (command) {
    case AOI_CMD_START:
    case AOI_CMD_RESTART:
        t.dragging = false;
        t.notify = notifyWindow;
        t.phase = 1;
        // Starting twice must not cost a second slot.
        unregisterClient(t.slot);
        t.slot = registerClient(CLIENT_TYPE_BOUND, AoiEllipseClient);
        if (record && t.slot != kNoSlot) {
            t.shape = *static_cast<const RECT*>(record);
            t.phase = 2;
        }
        if (command == AOI_CMD_START)
            aoi::request(REQ_MARK_WINDOW, 0);
        return -1;
    case AOI_CMD_HIDE:
        t.dragging = false;
        t.phase = 1;
        invalidateActiveWindow();
        aoi::request(REQ_MARK_WINDOW, 0);
        return -1;
    case AOI_CMD_STOP:
        t.dragging = false;
        unregisterClient(t.slot);
        return -1;
    case AOI_CMD_DRAGSTATE:
        return t.phase;
    case AOI_CMD_SLOT:
        return t.slot;
    default:
        return -1;
    }
}

VT_EXPORT LONG AoiIrregular(HWND mainWindow, HWND notifyWindow, LONG command, void* record)
{
    aoi::setMainWindow(mainWindow);
    IrregularTool& t = irregular();
    switch (command) {
    case AOI_CMD_START:
    case AOI_CMD_RESTART:
        t.notify = notifyWindow;
        t.phase = 0;
        unregisterClient(t.slot);
        t.slot = registerClient(CLIENT_TYPE_BOUND, AoiIrregularClient);
        if (command == AOI_CMD_START) {
            if (t.slot != kNoSlot)
                aoi::request(REQ_SET_ACTIVE_SLOT, t.slot);
            aoi::request(REQ_MARK_WINDOW, 0);
        }
        return -1;
    case AOI_CMD_HIDE:
        t.phase = 0;
        invalidateActiveWindow();
        aoi::request(REQ_MARK_WINDOW, 0);
        return -1;
    case AOI_CMD_STOP:
        unregisterClient(t.slot);
        return -1;
    case 5: // closed-outline mode
        if (record)
            t.closedOutline = *static_cast<const LONG*>(record);
        return -1;
    case AOI_CMD_DRAGSTATE:
        return t.phase;
    case AOI_CMD_SLOT:
        return t.slot;
    default:
        return -1;
    }
}

VT_EXPORT LONG AoiMultiple(HWND mainWindow, HWND notifyWindow, LONG command, void* /*unused*/)
{
    aoi::setMainWindow(mainWindow);
    MultipleTool& t = multiple();
    switch (command) {
    case AOI_CMD_START:
        t.notify = notifyWindow;
        if (aoi::request(REQ_ACTIVE_IMAGE, 0) < 0 && notifyWindow)
            SendMessage(notifyWindow, AOI_MSG_NO_IMAGE, 0, 0);
        break;
    case AOI_CMD_HIDE:
    case AOI_CMD_APPEND:
        invalidateActiveWindow();
        break;
    default:
        break;
    }
    return -1;
}
