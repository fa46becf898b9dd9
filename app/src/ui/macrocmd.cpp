// The macro commands that the main program serves itself (MSG_MACRO_COMMAND):
// dispatched by number range; what is not served here answers -4 (unknown),
// so the macro library passes it to the tool that serves it.
#include "ui/macrocmd.h"

#include "model/programinfo.h"
#include "corcnv.h"
#include "corimg.h"
#include "ui/macromsg.h"
#include "model/aoistate.h"
#include "ui/imagewin.h"
#include "model/menu.h"
#include "model/toolmod.h"
#include "model/undo.h"
#include "model/toolevent.h"
#include "ui/output.h"
#include "ui/statusbar.h"
#include "ui/state.h"
#include "ui/toolbar.h"
#include "ui/progress.h"
#include "model/strings_app.h"
#include "requests/state.h"
#include "ksgrid32.h"
#include "opxhst.h"
#include "model/settings.h"
#include "vtutil/settings.h"
#include "ui/zoom.h"
#include "vtmcall32.h"
#include "vtproto/appmsg.h"
#include "vtutil/display.h"
#include "vtutil/imageprops.h"
#include "vtutil32.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <strings.h>
#include <vector>

namespace {

constexpr LRESULT kUnknown = -4;
constexpr LRESULT kNoImage = -6;
constexpr LRESULT kBadArgument = -7;
constexpr LRESULT kNoModule = -3;
constexpr LRESULT kNotSupported = -1000;
constexpr size_t kMostKeptModules = 100;
constexpr LONG kDdeReplySize = 4096;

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

// The image window of a document id; DOCSEL_ACTIVE (-3) is the active one.
HWND documentWindow(HWND active, int doc)
{
    constexpr int kActiveDocument = -3;
    if (doc == kActiveDocument)
        return active;
    HWND view = nullptr;
    return FindWindowByDocId(&view, static_cast<int16_t>(doc)) ? view : nullptr;
}

// VtWsGetName (doc, name, mode): mode 0 the window's name, 1 the file the
// image was read from or saved to (empty for an image never saved).  The
// name buffer holds kNameRoom bytes.
LRESULT documentName(HWND active, const Args& a)
{
    constexpr size_t kNameRoom = 4096;
    char* out = reinterpret_cast<char*>(a.at(1));
    const int mode = a.i16(2);
    if (!out || (mode != 0 && mode != 1))
        return kBadArgument;
    HWND view = documentWindow(active, a.i16(0));
    const ImageWindowRecord* record = view ? GetImageWindowRecord(view) : nullptr;
    if (!record)
        return kNoImage;
    std::string name;
    if (mode == 0) {
        name = record->title;
    } else {
        char file[COR_MAX_PATH + 1] = "";
        if (CorImgControl(record->image, COR_CTL_FILE_NAME, 0, 0, file) >= 0) {
            file[COR_MAX_PATH] = '\0';
            name = file;
        }
    }
    const size_t n = std::min(name.size(), kNameRoom - 1);
    std::memcpy(out, name.data(), n);
    out[n] = '\0';
    return 0;
}

// VtWsGetId (title, id): the document id of the window of that name.
LRESULT documentIdByName(const Args& a)
{
    auto* out = reinterpret_cast<unsigned char*>(a.at(1));
    int16_t id = -1;
    if (!out || !a.text(0))
        return kBadArgument;
    if (!FindDocIdByName(&id, a.text(0)))
        return kNoImage;
    std::memcpy(out, &id, sizeof id);
    return 0;
}

// VtWsSelectFrames (first, count): the working frame range of the active
// sequence; first -1 switches it off and keeps it, count -1 reaches to the
// last frame.  -8 for a range outside the frames.
LRESULT selectFrames(HWND mainWindow, HWND active, const Args& a)
{
    const ImageWindowRecord* record = active ? GetImageWindowRecord(active) : nullptr;
    if (!record)
        return kNoImage;
    const auto first = static_cast<int32_t>(a.at(0));
    const auto count = static_cast<int32_t>(a.at(1));
    constexpr LRESULT kRefused = -8;
    COR_FRAME_RANGE range {};
    LONG frames = 0;
    if (CorImgControl(record->image, COR_CTL_FRAME_RANGE, 0, 0, &range) < 0
        || CorImgControl(record->image, COR_CTL_FRAME_COUNT, 0, 0, &frames) < 0)
        return kRefused;
    if (first == -1) {
        range.on = 0;
    } else {
        if (first < 0 || first >= frames || count < -1 || count == 0)
            return kRefused;
        range.first = first;
        range.count = count == -1 ? frames - first : count;
        range.on = 1;
    }
    if (CorImgControl(record->image, COR_CTL_SET_FRAME_RANGE, 0, 0, &range) < 0)
        return kRefused;
    BroadcastToolEvent(mainWindow, 1, TE_SEQUENCE_UPDATE, 0, reinterpret_cast<LPARAM>(active));
    UpdateStatusControls();
    return 0;
}

int frameCountOf(int image)
{
    LONG frames = 0;
    return CorImgControl(image, COR_CTL_FRAME_COUNT, 0, 0, &frames) < 0 ? 0 : static_cast<int>(frames);
}

// VtWsDeleteFrames (first, count): count -1 reaches to the last frame.
// Deleting every frame closes the window; otherwise the frames move into an
// image of their own that the frame undo keeps.  -8 for frames outside
// the sequence.
LRESULT deleteFrames(HWND active, const Args& a)
{
    constexpr LRESULT kRefused = -8;
    ImageWindowRecord* record = active ? GetImageWindowRecord(active) : nullptr;
    if (!record)
        return kNoImage;
    const int image = record->image;
    const int frames = frameCountOf(image);
    int first = static_cast<int32_t>(a.at(0));
    int count = static_cast<int32_t>(a.at(1));
    if (count == -1)
        count = frames - first;
    if (first < 0 || first >= frames || count <= 0 || count > frames - first)
        return kRefused;
    if (count == frames) {
        HWND frame = FindFrameOfView(active);
        PostMessage(frame ? frame : active, WM_CLOSE, 0, 0);
        return 0;
    }
    LONG type = 0;
    WORD size[2] = {};
    if (CorImgControl(image, COR_CTL_TYPE, 0, 0, &type) < 0 || CorImgControl(image, COR_CTL_SIZE, 0, 0, size) < 0)
        return kRefused;
    const int extracted = CorImgCreateEx(size[0], size[1], 0, static_cast<int>(type), 0);
    if (extracted < 0)
        return kRefused;
    if (CorImgCopyFrames(extracted, image, first, count, -1) < 0) {
        CorImgFree(extracted);
        return kRefused;
    }
    const LONG remaining = frameCountOf(image);
    COR_FRAME_RANGE all {0, remaining, 1};
    CorImgControl(image, COR_CTL_SET_FRAME_RANGE, 0, 0, &all);
    CorImgControl(image, COR_CTL_SET_MODIFIED, 1, 0, nullptr);
    InvalidateRect(active, nullptr, FALSE);
    RefreshSequenceWindow(active);
    // The undo takes the extracted image (and frees it when frame undo is off).
    SaveFrameUndo(record, 3, extracted, first, count, nullptr, LoadText(IDS_DELETE_FRAMES));
    return 0;
}

// VtWsSubSampleFrames (start, interval): a new window with every
// interval-th frame of the working range (of all frames while the range is
// off), from the range's frame start on.  -8 for a start outside the range,
// an interval below 2 or a range of fewer than 2 frames.
LRESULT subSampleFrames(HWND active, const Args& a)
{
    constexpr LRESULT kRefused = -8;
    const ImageWindowRecord* record = active ? GetImageWindowRecord(active) : nullptr;
    if (!record)
        return kNoImage;
    const int image = record->image;
    COR_FRAME_RANGE range {};
    CorImgControl(image, COR_CTL_FRAME_RANGE, 0, 0, &range);
    int runFirst = 0, runCount = frameCountOf(image);
    if (range.on) {
        runFirst = range.first;
        runCount = range.count;
    }
    const int start = static_cast<int32_t>(a.at(0));
    const int interval = static_cast<int32_t>(a.at(1));
    if (runCount < 2 || start < 0 || start >= runCount || interval < 2)
        return kRefused;
    LONG type = 0;
    CorImgControl(image, COR_CTL_TYPE, 0, 0, &type);
    CORAREA source = CorImgOpenArea(image, COR_ACCESS_READ, nullptr);
    if (!source)
        return kRefused;
    int result = -1;
    int taken = 0;
    for (int f = runFirst + start; f < runFirst + runCount; f += interval, ++taken) {
        const int one = CorCnvToTypeEx(source, static_cast<int>(type), f, 1, nullptr);
        if (one < 0) {
            taken = -1;
            break;
        }
        if (result < 0) {
            result = one;
            KsCopyImageProperties(result, image, TRUE);
        } else if (CorImgCopyFrames(result, one, 0, 1, -1) < 0) {
            CorImgFree(one);
            taken = -1;
            break;
        } else {
            CorImgFree(one);
        }
        KsCopyFrameProperties(result, taken, image, f);
    }
    CorImgCloseArea(source);
    if (taken < 0) {
        if (result >= 0)
            CorImgFree(result);
        return kRefused;
    }
    CorImgControl(result, COR_CTL_SET_MODIFIED, 1, 0, nullptr);
    char title[IMAGEWIN_TITLE_MAX + 64];
    std::snprintf(title, sizeof title, LoadText(IDS_SUBSAMPLED_TITLE), record->title);
    return OpenImageWindow(nullptr, result, title, 0) ? 0 : kRefused;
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

// VtAoiShow (10): an AOI that lies wholly outside the visible part of the
// image moves so that its left-top corner is 10 pixels inside that part.
void bringAoiIntoView(HWND view)
{
    const ImageWindowRecord* record = GetImageWindowRecord(view);
    if (!record)
        return;
    RECT bounds {};
    switch (record->aoiType) {
    case 1:
        if (!record->rectSet)
            return;
        bounds = record->aoiRect;
        break;
    case 2:
        if (!record->ellipseSet)
            return;
        bounds = record->ellipseRect;
        break;
    case 3:
        if (!record->irregularSet)
            return;
        bounds = record->irregularBounds;
        break;
    default:
        return;
    }
    const RECT& shown = record->displayRect;
    const LONG left = record->originX, top = record->originY;
    const LONG right = left + ZoomUnscale(shown.right - shown.left, record->zoom);
    const LONG bottom = top + ZoomUnscale(shown.bottom - shown.top, record->zoom);
    const bool outside = bounds.right <= left || bounds.left >= right || bounds.bottom <= top || bounds.top >= bottom;
    if (outside)
        MoveWindowAoi(view, left + 10 - bounds.left, top + 10 - bounds.top);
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
constexpr UINT kScanShow = 21000;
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

// False when the menus hold no such item of the tool.
bool openToolMenuItem(HWND mainWindow, int toolId, int item)
{
    const char* module = ToolModuleName(toolId);
    const int id = module ? FindMenuCommand(module, item) : 0;
    if (id <= 0)
        return false;
    SendMessage(mainWindow, WM_COMMAND, static_cast<WPARAM>(id), 0);
    return true;
}

LRESULT showTool(HWND mainWindow, const ShowCommand& c, const Args& a)
{
    const int value = a.i16(0);
    int item = c.item;
    if (c.item3 && value == 3)
        item = c.item3;
    else if (c.wanted == kNonZero ? value == 0 : c.wanted != kAlways && value != c.wanted)
        return kUnknown;
    // VtScanShow returns when the scan has ended: the scanner ends the wait
    // as it ends a macro message.  Without the scanner's item nothing was
    // opened, and nothing would ever end the wait.
    if (openToolMenuItem(mainWindow, c.toolId, item) && c.command == kScanShow)
        SendMessage(mainWindow, MSG_MACRO_MESSAGE, 0, 0);
    return 0;
}

// Commands passed to a tool's macro entry; in template mode some open the
// tool's dialog through its menu item instead.
struct PassedCommand {
    UINT command;
    int toolId;
    bool needsImage;
    int templateItem; // 0: passed on in template mode too; -1 any item
};
constexpr PassedCommand kPassedCommands[] = {
    {23020, 1, false, -1},  // VtWsConvertFile
    {23025, 11, true, 0},   // VtWsConvertImage
    {23040, 11, true, 0},   // VtWsConvertToGray
    {23050, 11, true, 2},   // VtWsConvertToPaletteMedian
    {23060, 11, true, 0},   // VtWsConvertToPaletteMColor
    {23070, 11, true, 0},   // VtWsConvertToRGB
    {23080, 11, true, 0},   // VtWsConvertToGray12
    {23090, 11, true, 0},   // VtWsConvertToFloat
    {23091, 11, true, 0},   // VtWsConvertToGray16
    {23092, 11, true, 1},   // VtWsConvertToGrayEx
    {23093, 11, true, 3},   // VtWsConvertToRGBEx
    {23095, 11, true, 1},   // VtWsGray12To8
    {23096, 11, true, 1},   // VtWsGray16To8
    {23097, 11, true, 0},   // VtWsConvertToRGB36
    {23098, 11, true, 0},   // VtWsConvertToRGB48
    {23130, 11, true, 0},   // VtWsDuplicate
    {23140, 14, true, 0},   // VtWsFill
    {23145, 14, true, 0},   // VtWsFillPattern
    {23190, 26, false, 0},  // VtWsLoadPreview
    {23370, 26, false, 0},  // VtWsLoadSetRes
    {23380, 26, false, 0},  // VtWsStretchLut
    {23210, 28, true, 0},   // VtWsOrient
    {23260, 28, true, 0},   // VtWsRotate
    {23310, 28, true, 111}, // VtWsScale
};

const PassedCommand* passedCommand(UINT command)
{
    for (const PassedCommand& c : kPassedCommands)
        if (c.command == command)
            return &c;
    return nullptr;
}

MacroCommandContext& commands()
{
    return Ui().macroCommands;
}

// Template mode: the open dialog starts on the file's folder and format;
// both settings are restored afterwards.
LRESULT loadInTemplateMode(HWND mainWindow, const char* file, const char* format)
{
    constexpr const char* kSection = "FilePreferences";
    SettingHandle* setting = OpenSetting(mainWindow, 1, KEY_ALL_ACCESS);
    char path[MAX_PATH] = {}, kind[64] = {};
    if (setting) {
        GetSettingString(kSection, "LastOpenPath", "", path, sizeof path, setting);
        GetSettingString(kSection, "LastOpenFormat", "", kind, sizeof kind, setting);
        std::string folder = file ? file : "";
        const size_t slash = folder.find_last_of("/\\");
        folder = slash == std::string::npos ? std::string() : folder.substr(0, slash);
        SetSettingString(kSection, "LastOpenPath", folder.c_str(), setting);
        SetSettingString(kSection, "LastOpenFormat", format ? format : "", setting);
    }
    SendMessage(mainWindow, WM_COMMAND, 102, 0);
    if (setting) {
        SetSettingString(kSection, "LastOpenPath", path, setting);
        SetSettingString(kSection, "LastOpenFormat", kind, setting);
        CloseSetting(setting);
    }
    return 0;
}

// VtPal...: the two paint brushes (six values: red, green, blue, palette
// index, grey value, and one the requests set) and the palette of the
// active palette image.
LRESULT paintCommand(HWND mainWindow, HWND active, UINT command, const Args& a, LPARAM arguments)
{
    auto& settings = programSettings();
    auto& brush = (a.at(0) != 0 ? settings.foreColor : settings.backColor).values;
    switch (command) {
    case 17000: // VtPalShow: the colour pick tool
        return CallToolMacroEntry(mainWindow, 8, command, arguments, false);
    case 17010: { // VtPalSetPaletteColor (index, red, green, blue)
        const ImageWindowRecord* record = active ? GetImageWindowRecord(active) : nullptr;
        const int index = static_cast<int>(a.at(0));
        LONG type = -1;
        if (!record || CorImgControl(record->image, COR_CTL_TYPE, 0, 0, &type) < 0 || type != IMC_PALETTE)
            return 0;
        if (index < 0 || index > 255)
            return kBadArgument;
        unsigned char palette[768] = {};
        if (CorImgControl(record->image, COR_CTL_PALETTE, 0, 0, palette) < 0)
            return 0;
        palette[3 * index] = static_cast<unsigned char>(a.at(1));
        palette[3 * index + 1] = static_cast<unsigned char>(a.at(2));
        palette[3 * index + 2] = static_cast<unsigned char>(a.at(3));
        CorImgControl(record->image, COR_CTL_SET_PALETTE, 0, 0, palette);
        InvalidateRect(active, nullptr, FALSE);
        return 0;
    }
    case 17020: // VtPalSetGrayBrush (which, value)
        brush[4] = static_cast<int32_t>(a.at(1));
        return 0;
    case 17030: // VtPalSetPaletteBrush (which, index)
        brush[3] = static_cast<int32_t>(a.at(1));
        return 0;
    case 17040: // VtPalSetRGBBrush (which, red, green, blue)
        brush[0] = static_cast<int32_t>(a.at(1));
        brush[1] = static_cast<int32_t>(a.at(2));
        brush[2] = static_cast<int32_t>(a.at(3));
        return 0;
    default:
        return kUnknown;
    }
}

// VtToolbar...: the name of the macro file the floating toolbar shows.
LRESULT toolbarCommand(HWND mainWindow, UINT command, const Args& a)
{
    std::string& name = programSettings().currentToolbar;
    switch (command) {
    case 32200: // VtToolbarShow
        if (name.empty() || !mainWindow)
            return kNoImage;
        // The floating macro toolbar is not part of this program yet.
        return kNotSupported;
    case 32201: // VtToolbarSelect
        name = a.text(0) ? a.text(0) : "";
        return 0;
    case 32202: { // VtToolbarGetStr (what, out)
        char* out = reinterpret_cast<char*>(a.at(1));
        if (a.at(0) != 1 || !out)
            return kBadArgument;
        const size_t n = std::min(name.size(), static_cast<size_t>(255));
        std::memcpy(out, name.data(), n);
        out[n] = '\0';
        return 0;
    }
    default:
        return kUnknown;
    }
}

} // namespace

namespace {

// Set when a tool's macro entry answered the command being served: the
// tool says why it failed itself.
bool toolAnswered = false;

struct CommandName {
    UINT number;
    const char* name;
};
constexpr CommandName kCommandNames[] = {
#include "command_names.inc"
};

std::string commandName(UINT command)
{
    for (const CommandName& c : kCommandNames)
        if (c.number == command)
            return c.name;
    return "macro command " + std::to_string(command);
}

// Why the program refused a command, in words; null for the answers that
// are not failures of the command (-4 passes it on to a tool).
const char* refusalReason(LRESULT result)
{
    switch (result) {
    case kNoImage:
        return "no image for it (no image window is open, the document id names none, or the image could not be "
               "made)";
    case kBadArgument:
        return "an argument is out of range";
    case kNoModule:
        return "the tool that serves it is not installed";
    case kNotSupported:
        return "not supported by this program";
    default:
        return nullptr;
    }
}

} // namespace

LRESULT CallToolMacroEntry(HWND mainWindow, int toolId, UINT command, LPARAM arguments, bool transient)
{
    const char* module = ToolModuleName(toolId);
    if (!module || !IsPlainModuleName(module))
        return kNoModule;
    MacroCommandContext& c = commands();
    HMODULE handle = transient ? nullptr : GetModuleHandle(module);
    bool loadedHere = false;
    if (!handle) {
        handle = LoadLibraryEx(module, nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
        if (!handle)
            return kNoModule;
        loadedHere = true;
    }
    auto entry = reinterpret_cast<MacroExecFunctionProc>(GetProcAddress(handle, TOOL_EXPORT_MACRO_EXEC));
    if (!entry) {
        if (loadedHere)
            FreeLibrary(handle);
        return kUnknown;
    }
    bool keep = false;
    if (loadedHere && !transient && c.keptModules.size() < kMostKeptModules) {
        c.keptModules.push_back(handle);
        keep = true;
    }
    ProgressCallback callback = GetProgressCallback() ? GetProgressCallback() : &AppProgressCallback;
    toolAnswered = true;
    const LRESULT result = entry(mainWindow, static_cast<int>(command), reinterpret_cast<void*>(arguments), &callback);
    if (loadedHere && !keep)
        FreeLibrary(handle);
    return result;
}

void ReleaseMacroCommandModules()
{
    for (HMODULE module : commands().keptModules)
        FreeLibrary(module);
    commands().keptModules.clear();
}

void AutoContrastActiveImage()
{
    HWND active = GetActiveImageWindow();
    const ImageWindowRecord* record = active ? GetImageWindowRecord(active) : nullptr;
    if (!record || record->image < 0)
        return;
    const CORAREA area = CorImgOpenArea(record->image, COR_ACCESS_READ, nullptr);
    if (!area)
        return;
    double range[2] = {};
    const bool measured = OpxHstFloatRange(area, range) >= 0;
    CorImgCloseArea(area);
    if (!measured)
        return;
    CorImgControl(record->image, COR_CTL_SET_INTENSITY_RANGE, 0, 0, range);
    InvalidateRect(active, nullptr, FALSE);
    SendMessage(active, VIEW_REFRESH, 0, 0);
}

namespace {

LRESULT serveMacroCommand(HWND mainWindow, UINT command, LPARAM arguments)
{
    const auto* block = reinterpret_cast<const MacroCommandArgs*>(arguments);
    Args a;
    if (block) {
        a.values = block->values;
        a.count = block->argCount < 0 ? 0 : block->argCount;
    }
    HWND active = GetActiveImageWindow();
    const bool templateMode = GetTemplateMode() != 0;
    if (command >= 26400 && command <= 26499) // VtDde: the grid library's spreadsheet exchange
        return DdeMacroCommand(mainWindow, static_cast<LONG>(command), static_cast<LONG>(a.at(0)), a.text(1),
            reinterpret_cast<LPSTR>(a.at(2)), kDdeReplySize);
    if (const ShowCommand* show = showCommand(command))
        return showTool(mainWindow, *show, a);
    if (const PassedCommand* passed = passedCommand(command)) {
        if (passed->needsImage && !active)
            return kNoImage;
        if (templateMode && passed->templateItem != 0) {
            openToolMenuItem(mainWindow, passed->toolId, passed->templateItem);
            return 0;
        }
        return CallToolMacroEntry(mainWindow, passed->toolId, command, arguments, true);
    }
    if (command >= 17000 && command <= 17199)
        return paintCommand(mainWindow, active, command, a, arguments);
    if (command >= 32200 && command <= 32299)
        return toolbarCommand(mainWindow, command, a);
    if (command >= 26200 && command <= 26299)
        return OutputMacroCommand(mainWindow, command, a.values, a.count);
    switch (command) {
    case 2000:
    case 2010:
    case 2020:
    case 2070:
    case 2077:
        return aoiCommand(mainWindow, active, command, a);
    case 2040: // VtAoiShow: the kind of AOI frame
        if (!active)
            return kNoImage;
        if (a.i16(0) == 10)
            bringAoiIntoView(active);
        else
            SelectAoiShape(active, a.i16(0));
        SendMessage(mainWindow, MSG_APP_REQUEST, REQ_GET_AOI, reinterpret_cast<LPARAM>(active));
        return 0;
    case 2075: // VtAoiMultAppend
    case 2076: // VtAoiMultShow
        if (!active)
            return kNoImage;
        return MultipleAoiByMacro(mainWindow, active, command == 2075, a.at(0) != 0);
    case 2050: // VtAoiManager
    case 2060: // VtAoiChangeName
    case 2080: // VtAoiGet
        if (!active)
            return kNoImage;
        return CallToolMacroEntry(mainWindow, 0, command, arguments, false);
    case 5010: // VtCalLoad, VtCalSave, VtCalSaveAll: in template mode the
    case 5020: // calibration tool's dialogs
    case 5030:
        if (!templateMode)
            return kUnknown;
        openToolMenuItem(mainWindow, 5, command == 5010 ? 2 : command == 5020 ? 3 : 6);
        return 0;
    case 23030: // VtWsConvertToBilevel
    case 23340: // VtWsTestStripsHalftone
        return kNotSupported;
    case 23290: // VtWsSaveAs
    case 23300: // VtWsSaveEx
        if (!active)
            return kNoImage;
        if (templateMode) {
            // The save dialog starts with these (request 169).
            char* block = SharedCommandBlock();
            const std::string file = a.text(0) ? a.text(0) : "", format = a.text(1) ? a.text(1) : "";
            if (file.size() + format.size() + 2 <= static_cast<size_t>(kSharedCommandBlockSize)) {
                std::memcpy(block, file.c_str(), file.size() + 1);
                std::memcpy(block + file.size() + 1, format.c_str(), format.size() + 1);
            }
            SendMessage(mainWindow, WM_COMMAND, 105, 0);
            return 0;
        }
        return CallToolMacroEntry(mainWindow, 26, command, arguments, true);
    case 23320: // VtWsTestStrips
        if (!active)
            return kNoImage;
        if (templateMode) {
            const int kind = static_cast<int>(a.at(2));
            if (kind >= 0 && kind <= 2)
                openToolMenuItem(mainWindow, 27, kind == 0 ? 201 : kind == 1 ? 202 : 200);
            return 0;
        }
        return CallToolMacroEntry(mainWindow, 27, command, arguments, true);
    case 23330: { // VtWsTestStrips2
        if (!active)
            return kNoImage;
        if (!templateMode)
            return CallToolMacroEntry(mainWindow, 27, command, arguments, true);
        const LONG_PTR kind = a.at(2), colour = a.at(5);
        if (kind == 2 && colour == 0)
            openToolMenuItem(mainWindow, 27, 203);
        else if (kind == 2 && colour == 1)
            openToolMenuItem(mainWindow, 27, 204);
        else if (kind == 0 && colour == 1)
            openToolMenuItem(mainWindow, 27, 205);
        return 0;
    }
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
        if (templateMode) {
            SendMessage(mainWindow, WM_COMMAND, 101, 0); // the new-image dialog
            return 0;
        }
        return createImage(a);
    case 23170: { // VtWsLoad (file, format)
        const char* file = a.text(0);
        if (templateMode)
            return loadInTemplateMode(mainWindow, file, a.text(1));
        if (!file || !*file)
            return kBadArgument;
        return documentIdOf(OpenImageFile(nullptr, file, nullptr, 0, a.text(1)));
    }
    case 23360:
        if (!active)
            return kNoImage;
        return zoom(active, a.i16(0));
    case 23270: // VtWsRulerShow
        if (!active)
            return kNoImage;
        SetRulersVisible(active, a.i16(0) != 0 ? 1 : 0);
        return 0;
    case 23271: { // VtWsRulerType: 0 cm, 1 inch, 2 pixels
        ImageWindowRecord* record = active ? GetImageWindowRecord(active) : nullptr;
        if (!record)
            return kNoImage;
        const int units = a.i16(0);
        if (units < 0 || units > 2)
            return kBadArgument;
        if (record->rulerUnits != units) {
            record->rulerUnits = units;
            InvalidateRulers(active, 1);
        }
        return 0;
    }
    case 23150:
        return documentIdByName(a);
    case 23160:
        return documentName(active, a);
    case 23392:
        return deleteFrames(active, a);
    case 23394:
        return selectFrames(mainWindow, active, a);
    case 23395:
        return subSampleFrames(active, a);
    case 23000: // VtWsChangeDescription
    case 23010: // VtWsChangeInfo
        if (!active)
            return kNoImage;
        // Renaming the window is the main program's; other attributes
        // belong to the file library.
        if (a.i16(0) == 27) {
            SetWindowName(active, a.text(1) ? a.text(1) : "");
            return 0;
        }
        // The display range "auto" is the image's own span.
        if (a.i16(0) == 26 && a.text(1) && strcasecmp(a.text(1), "auto") == 0) {
            AutoContrastActiveImage();
            return 0;
        }
        {
            const LRESULT result = CallToolMacroEntry(mainWindow, 26, command, arguments, true);
            if (templateMode && a.i16(0) == 25)
                SendMessage(mainWindow, WM_COMMAND, 3005, 0); // the image information
            return result;
        }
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

} // namespace

LRESULT DispatchMacroCommand(HWND mainWindow, UINT command, LPARAM arguments)
{
    toolAnswered = false;
    const LRESULT result = serveMacroCommand(mainWindow, command, arguments);
    // Headless nobody sees a refusal but in the result: it is said once on
    // the error output.  What a tool answered, the tool has said itself.
    const bool fromTool = toolAnswered;
    toolAnswered = false;
    if (!fromTool && IsHeadless())
        if (const char* reason = refusalReason(result))
            std::fprintf(stderr, "%s: %s: %s (%ld)\n", GetAppName().c_str(), commandName(command).c_str(), reason,
                static_cast<long>(result));
    return result;
}
