// The macro commands that the main program serves itself (MSG_MACRO_COMMAND):
// dispatched by number range; what is not served here answers -4 (unknown),
// so the macro library passes it to the tool that serves it.
#include "ui/macrocmd.h"

#include "app.h"
#include "corimg.h"
#include "macromsg.h"
#include "model/aoistate.h"
#include "model/imagewin.h"
#include "model/menu.h"
#include "model/toolmod.h"
#include "model/undo.h"
#include "ui/output.h"
#include "ui/zoom.h"
#include "vtmcall32.h"
#include "vtproto/appmsg.h"
#include "vtutil/display.h"
#include "vtutil32.h"

#include <cstdint>
#include <vector>

namespace {

constexpr LRESULT kUnknown = -4;
constexpr LRESULT kNoImage = -6;
constexpr LRESULT kBadArgument = -7;

struct Args {
    const LONG_PTR* values = nullptr;
    int count = 0;
    LONG_PTR at(int i) const { return i < count ? values[i] : 0; }
    int16_t i16(int i) const { return static_cast<int16_t>(at(i)); }
    const char* text(int i) const { return reinterpret_cast<const char*>(at(i)); }
};

int documentIdOf(HWND view)
{
    const ImageWindowRecord* record = view ? GetImageWindowRecord(view) : nullptr;
    return record ? record->docId : -1;
}

// VtWsZoom: the zoom percentages of the view menu, and 1 / -1 for one step
// in or out.
LRESULT zoom(HWND active, int value)
{
    static constexpr int kAccepted[] = {1, 10, 25, 50, 100, 200, 400, 800, 1600, -1};
    bool ok = false;
    for (int v : kAccepted)
        ok = ok || v == value;
    if (!ok)
        return kBadArgument;
    ZoomByPercent(active, value);
    return 0;
}

// VtWsCreateEx (width, height, resolution, type, frames): a white image in a
// new window; its document id.
LRESULT createImage(const Args& a)
{
    const int width = a.i16(0), height = a.i16(1), resolution = a.i16(2), type = a.i16(3);
    const int frames = static_cast<int>(a.at(4));
    if (type == 0 || type == 7)
        return kBadArgument;
    const int image = CorImgCreateEx(width, height, frames, type, 0);
    if (image < 0)
        return kNoImage;
    const LONG dpm = DpmFromDpi(resolution);
    CorImgControl(image, COR_CTL_SET_RESOLUTION32, 1, dpm, nullptr);
    CorImgControl(image, COR_CTL_SET_RESOLUTION32, 2, dpm, nullptr);
    for (int f = 0; f < frames; ++f)
        if (CORAREA area = CorImgOpenFrameArea(image, COR_ACCESS_READWRITE, nullptr, f)) {
            FillInst(area, 0xFFFFFF);
            CorImgCloseArea(area);
        }
    const std::string name = NextUntitledName(nullptr, nullptr);
    return documentIdOf(OpenImageWindow(nullptr, image, name.c_str(), 0));
}

// Area-of-interest commands of the active image window; after the shape
// commands the window's area is built again.
LRESULT aoiCommand(HWND mainWindow, HWND active, UINT command, const Args& a)
{
    if (!active)
        return kNoImage;
    auto rectArg = [&](int i) {
        RECT r {};
        if (const auto* v = reinterpret_cast<const int32_t*>(a.at(i)))
            r = RECT {v[0], v[1], v[2], v[3]};
        return r;
    };
    switch (command) {
    case 2000: // VtAoiCreateBox
        ApplyRectAoi(active, rectArg(0));
        break;
    case 2010: // VtAoiCreateEllipse
        ApplyEllipseAoi(active, rectArg(0));
        break;
    case 2020: { // VtAoiCreateIrregular
        const auto* points = reinterpret_cast<const int32_t*>(a.at(0));
        const int count = a.i16(1);
        if (!points || count <= 0)
            return kBadArgument;
        std::vector<POINT> list(static_cast<size_t>(count));
        for (int i = 0; i < count; ++i)
            list[static_cast<size_t>(i)] = POINT {points[2 * i], points[2 * i + 1]};
        ApplyIrregularAoi(active, list.data(), count);
        break;
    }
    case 2070: // VtAoiMove
        MoveWindowAoi(active, a.i16(0), a.i16(1));
        break;
    case 2077: // VtAoiValidate
        break;
    default:
        return kUnknown;
    }
    SendMessage(mainWindow, MSG_APP_REQUEST, REQ_GET_AOI, reinterpret_cast<LPARAM>(active));
    return 0;
}

// Show commands: the tool's window opens through its menu item when the
// argument asks for it; otherwise the tool serves the command itself (-4
// from here).
struct ShowCommand {
    UINT command;
    int toolId;
    int item;   // the menu item's number; -1 any item of the module
    int wanted; // the argument that opens; kNonZero any but 0; kAlways
    int item3;  // the item for the argument 3 (0 none)
};
constexpr int kNonZero = -1000;
constexpr int kAlways = -1001;
constexpr ShowCommand kShowCommands[] = {
    {4020, 3, -1, 1, 0},           // VtBlbShow
    {10170, 13, 100, kNonZero, 0}, // VtFltShow
    {11110, 15, -1, kNonZero, 0},  // VtGalShow
    {14100, 18, 1, 1, 0},          // VtMeasShow
    {15060, 19, 102, 1, 101},      // VtOpShow
    {21000, 24, 101, kAlways, 0},  // VtScanShow
    {21010, 24, 102, kAlways, 0},  // VtScanSelect
    {22560, 9, -1, kNonZero, 0},   // VtSegShow
    {25000, 2, -1, 1, 0},          // VtBitShow
    {26000, 4, -1, 1, 0},          // VtSortShow
    {26100, 21, -1, kNonZero, 0},  // VtRegShow
    {27050, 32, -1, kNonZero, 0},  // VtTagShow
    {32000, 34, 103, 1, 0},        // VtFltRstrDilateShow
};

const ShowCommand* showCommand(UINT command)
{
    for (const ShowCommand& c : kShowCommands)
        if (c.command == command)
            return &c;
    return nullptr;
}

void openToolMenuItem(HWND mainWindow, int toolId, int item)
{
    const char* module = ToolModuleName(toolId);
    const int id = module ? FindMenuCommand(module, item) : 0;
    if (id > 0)
        SendMessage(mainWindow, WM_COMMAND, static_cast<WPARAM>(id), 0);
}

LRESULT showTool(HWND mainWindow, const ShowCommand& c, const Args& a)
{
    const int value = a.i16(0);
    int item = c.item;
    if (c.item3 && value == 3)
        item = c.item3;
    else if (c.wanted == kNonZero ? value == 0 : c.wanted != kAlways && value != c.wanted)
        return kUnknown;
    openToolMenuItem(mainWindow, c.toolId, item);
    return 0;
}

} // namespace

LRESULT DispatchMacroCommand(HWND mainWindow, UINT command, LPARAM arguments)
{
    const auto* block = reinterpret_cast<const MacroCommandArgs*>(arguments);
    Args a;
    if (block) {
        a.values = block->values;
        a.count = block->argCount < 0 ? 0 : block->argCount;
    }
    HWND active = GetActiveImageWindow();
    if (const ShowCommand* show = showCommand(command))
        return showTool(mainWindow, *show, a);
    if (command >= 26200 && command <= 26299)
        return OutputMacroCommand(mainWindow, command, a.values, a.count);
    switch (command) {
    case 2000:
    case 2010:
    case 2020:
    case 2070:
    case 2077:
        return aoiCommand(mainWindow, active, command, a);
    case 3150: // VtAppUpdateDoc
        SetRepaintSuspended(a.i16(0));
        return 0;
    case 24000: // VtTemplateMode
        SetTemplateMode(a.at(0) != 0 ? 1 : 0);
        return 0;
    case 8050: // restore the active image window
        if (!active)
            return kNoImage;
        SendMessage(GetParent(active) ? GetParent(active) : active, WM_SYSCOMMAND, SC_RESTORE, 0);
        return 0;
    case 23110:
        return createImage(a);
    case 23170: { // VtWsLoad (file, format)
        const char* file = a.text(0);
        if (!file || !*file)
            return kBadArgument;
        return documentIdOf(OpenImageFile(nullptr, file, nullptr, 0, a.text(1)));
    }
    case 23360:
        if (!active)
            return kNoImage;
        return zoom(active, a.i16(0));
    case 23000: // VtWsChangeDescription
    case 23010: // VtWsChangeInfo
        if (!active)
            return kNoImage;
        // Renaming the window is the main program's; other attributes
        // belong to the file library.
        if (a.i16(0) != 27)
            return kUnknown;
        SetWindowName(active, a.text(1) ? a.text(1) : "");
        return 0;
    case 23200: // VtWsMove: the image point becomes the window's origin
        if (!active)
            return kNoImage;
        SyncScrollAllWindows(active, a.i16(0), a.i16(1), 1);
        return 0;
    case 23220: // VtWsPan
        if (!active)
            return kNoImage;
        SyncScrollAllWindows(active, -a.i16(0), -a.i16(1), 0);
        return 0;
    case 23240: // an undo slot that was undone
    case 23350: // VtWsUndo and VtWsRedo
        if (!active)
            return kNoImage;
        return UndoSlotByMacro(active, a.i16(0), command == 23240 ? 1 : 0);
    default:
        return kUnknown;
    }
}
