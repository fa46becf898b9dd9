// The entries that start and stop the ellipse, irregular and multiple-AOI
// tools.  Each tool follows the image windows through a client procedure
// registered with the main window; the drawing and mouse handling of the
// shapes are the tools' own and arrive with their editors.
#include "aoi_internal.h"
#include "irregular.h"

#include "corimg.h"
#include "vtproto/appmsg.h"
#include "vtproto/toolproto.h"

namespace aoi {

namespace {
HWND g_mainWindow = nullptr;
} // namespace

void forgetToolSlots();

void setMainWindow(HWND w)
{
    if (!w || w == g_mainWindow)
        return;
    if (g_mainWindow)
        forgetToolSlots();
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
    ClientRegistration record {type, procedure};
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

// What every tool keeps: the window it tells and the event slot its client
// procedure holds.
struct ToolState {
    HWND notify = nullptr;
    LONG slot = kNoSlot;
};

struct IrregularTool : ToolState {
    LONG phase = 0;
    LONG closedOutline = 1;
    bool settingsLoaded = false;
};

struct MultipleTool : ToolState { };

template<class Tool> Tool& tool()
{
    static Tool state;
    return state;
}

} // namespace

namespace aoi {

void forgetToolSlots()
{
    tool<IrregularTool>().slot = kNoSlot;
    tool<MultipleTool>().slot = kNoSlot;
    forgetEllipseSlot();
}

} // namespace aoi

namespace {

// The client procedure of each tool: a slot the main window frees on its own
// is forgotten so that a later stop does not free someone else's.
template<class Tool> int WINAPI slotClient(HWND, int slot, int, UINT event, WPARAM, LPARAM)
{
    Tool& t = tool<Tool>();
    if (event == TE_SLOT_FREED && slot == t.slot)
        t.slot = kNoSlot;
    return 0;
}

// Takes the tool's slot afresh: starting twice must not cost a second slot.
template<class Tool> void bindClient(Tool& t, HWND notify, int type, ToolClientProc procedure = slotClient<Tool>)
{
    t.notify = notify;
    unregisterClient(t.slot);
    t.slot = registerClient(type, procedure);
}

// The irregular tool's slot also carries the window's mouse, key and paint
// events to the tool.
int WINAPI irregularClient(HWND window, int slot, int flag, UINT event, WPARAM wParam, LPARAM lParam)
{
    // The slot freed by the main window ends the tool's work there, and
    // with it the settings dialog.
    if (event == TE_SLOT_FREED && slot == tool<IrregularTool>().slot)
        aoi::closeIrregularDialog();
    slotClient<IrregularTool>(window, slot, flag, event, wParam, lParam);
    return AoiIrregProc(window, slot, flag, event, wParam, lParam);
}

// The multiple-AOI tool's client: the set's drawing, closing and workspace
// streams (aoi_multi.cpp); at program end it gives its slot back.
int WINAPI multipleClient(HWND window, int slot, int flag, UINT event, WPARAM wParam, LPARAM lParam)
{
    slotClient<MultipleTool>(window, slot, flag, event, wParam, lParam);
    MultipleTool& t = tool<MultipleTool>();
    if (event == TE_APP_EXIT) {
        unregisterClient(t.slot);
        return 0;
    }
    return aoi::multipleEvent(window, flag, event, wParam, lParam, t.notify);
}

// The active image's irregular outline holds no points any more.
void clearActiveOutline()
{
    const auto image = static_cast<LONG>(aoi::request(REQ_ACTIVE_IMAGE, 0));
    LONG size = 0;
    if (image < 0 || CorImgGetDataSize(image, AOI_TAG_OUTLINE_COUNT, &size) != 0)
        return;
    LONG none = 0;
    CorImgSetLocalData(image, &none, sizeof none, AOI_TAG_OUTLINE_COUNT, -1);
}

// Drops the shape on view and has the main window mark the image windows.
void hideShape(LONG& phase, LONG emptyPhase)
{
    phase = emptyPhase;
    invalidateActiveWindow();
    aoi::request(REQ_MARK_WINDOW, 0);
}

// The irregular tool's settings dialog for the tool the settings name (none
// without a screen); the wand is ready to pick either way.
void openIrregularSettings()
{
    aoi::openIrregularDialog();
    aoi::makeWandReady();
}

// The commands both shape tools answer alike.
template<class Tool> LONG shapeCommand(Tool& t, LONG command)
{
    switch (command) {
    case AOI_CMD_STOP:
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

} // namespace

VT_EXPORT LONG AoiInit(HWND mainWindow, HWND toolbar)
{
    aoi::setMainWindow(mainWindow);
    // A second start would otherwise leave the first slot behind.
    bindClient(tool<MultipleTool>(), toolbar, CLIENT_TYPE_FOLLOWS, multipleClient);
    return 1;
}

VT_EXPORT LONG AoiEllipse(HWND mainWindow, HWND notifyWindow, LONG command, void* record)
{
    aoi::setMainWindow(mainWindow);
    return aoi::ellipseCommand(notifyWindow, command, record);
}

VT_EXPORT LONG AoiIrregular(HWND mainWindow, HWND notifyWindow, LONG command, void* record)
{
    aoi::setMainWindow(mainWindow);
    IrregularTool& t = tool<IrregularTool>();
    switch (command) {
    case AOI_CMD_START:
    case AOI_CMD_RESTART:
        // Started while its dialog is open, the tool is at work already.
        if (command == AOI_CMD_START && aoi::irregularDialog())
            return -1;
        bindClient(t, notifyWindow, CLIENT_TYPE_BOUND, irregularClient);
        aoi::resetIrregularState(nullptr, command == AOI_CMD_START);
        t.settingsLoaded = t.settingsLoaded || command == AOI_CMD_START;
        if (command == AOI_CMD_START) {
            if (t.slot != kNoSlot)
                aoi::request(REQ_SET_ACTIVE_SLOT, t.slot);
            openIrregularSettings();
            aoi::request(REQ_MARK_WINDOW, 0);
        }
        t.phase = aoi::irregularPhase();
        return -1;
    case AOI_CMD_HIDE:
        // A new outline, begun with either tool: the active image's points
        // are let go.
        clearActiveOutline();
        hideShape(t.phase, 0);
        aoi::resetIrregularState(nullptr, true);
        if (aoi::irregularDialog())
            aoi::enableToolSwitch(true);
        else
            openIrregularSettings();
        t.phase = aoi::irregularPhase();
        return -1;
    case AOI_CMD_STOP:
        aoi::closeIrregularDialog();
        unregisterClient(t.slot);
        return -1;
    case AOI_CMD_DRAGSTATE:
        return aoi::irregularPhase();
    case 5: // closed-outline mode
        if (record)
            t.closedOutline = *static_cast<const LONG*>(record);
        aoi::setIrregularClosed(t.closedOutline);
        // An open line is traced: the wand only makes closed outlines.
        if (t.closedOutline == 0) {
            if (!t.settingsLoaded)
                t.settingsLoaded = aoi::loadTraceSettings();
            aoi::traceSettings().traceTool = 0;
            aoi::saveTraceSettings();
            aoi::enableToolSwitch(false);
        }
        return -1;
    default:
        return shapeCommand(t, command);
    }
}

namespace aoi {

void switchIrregularTool(LONG traceTool)
{
    IrregularTool& t = tool<IrregularTool>();
    HWND main = mainWindow();
    // Stopping destroys the dialog, which saves the settings that the
    // start reads back.
    traceSettings().traceTool = traceTool ? 1 : 0;
    AoiIrregular(main, t.notify, AOI_CMD_STOP, nullptr);
    traceSettings().traceTool = traceTool ? 1 : 0;
    AoiIrregular(main, t.notify, AOI_CMD_START, nullptr);
}

} // namespace aoi

VT_EXPORT LONG AoiMultiple(HWND mainWindow, HWND notifyWindow, LONG command, void* /*unused*/)
{
    aoi::setMainWindow(mainWindow);
    MultipleTool& t = tool<MultipleTool>();
    switch (command) {
    case AOI_CMD_START:
        t.notify = notifyWindow;
        if (aoi::request(REQ_ACTIVE_IMAGE, 0) < 0 && notifyWindow)
            SendMessage(notifyWindow, AOI_MSG_NO_IMAGE, 0, 0);
        break;
    case AOI_CMD_HIDE:
        aoi::freeImageList(static_cast<LONG>(aoi::request(REQ_ACTIVE_IMAGE, 0)));
        invalidateActiveWindow();
        break;
    case AOI_CMD_APPEND:
        aoi::appendCurrentAoi(static_cast<LONG>(aoi::request(REQ_ACTIVE_IMAGE, 0)));
        invalidateActiveWindow();
        break;
    default:
        break;
    }
    return -1;
}
