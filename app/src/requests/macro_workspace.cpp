// The workspace commands (VtWs...): making, loading, naming and saving
// images, their frames, zoom, rulers, moving and undo.  Conversions and
// other work on the image are passed to the tool that does them.
#include "requests/handlers.h"
#include "requests/imagewin.h"
#include "requests/macrocommand.h"
#include "requests/dispatch.h"
#include "requests/state.h"
#include "requests/uiport.h"

#include "corimg.h"
#include "model/clipboard_image.h"
#include "model/frame_edit.h"
#include "model/imagewin.h"
#include "model/undo.h"
#include "opxhst.h"
#include "model/strings_app.h"
#include "model/toolevent.h"
#include "vtproto/appmsg.h"
#include "vtutil/display.h"
#include "vtutil/settings.h"
#include "vtutil32.h"
#include "vtfile32.h"
#include "model/port.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <strings.h>

using namespace macrocmd;

namespace {

// The image window of a document id; DOCSEL_ACTIVE (-3) is the active one.
HWND documentWindow(HWND active, int doc)
{
    constexpr int kActiveDocument = -3;
    if (doc == kActiveDocument)
        return active;
    HWND view = nullptr;
    return uiPort().findWindowByDocId(&view, static_cast<int16_t>(doc)) ? view : nullptr;
}

// VtWsZoom: the zoom percentages of the view menu, and 1 / -1 for one step
// in or out.
LRESULT zoom(const RequestContext& ctx, WPARAM, LPARAM lParam)
{
    static constexpr int kAccepted[] = {1, 10, 25, 50, 100, 200, 400, 800, 1600, -1};
    if (!ctx.active)
        return kNoImage;
    const int value = CommandArgs(lParam).i16(0);
    if (std::find(std::begin(kAccepted), std::end(kAccepted), value) == std::end(kAccepted))
        return kBadArgument;
    uiPort().zoomByPercent(ctx.active, value);
    return 0;
}

// VtWsCreateEx (width, height, resolution, type, frames): a white image in a
// new window; its document id.  In template mode the new-image dialog.
LRESULT createImage(const RequestContext& ctx, WPARAM, LPARAM lParam)
{
    if (InTemplateMode()) {
        SendMessage(ctx.mainWindow, WM_COMMAND, 101, 0);
        return 0;
    }
    const CommandArgs a(lParam);
    const int width = a.i16(0), height = a.i16(1), resolution = a.i16(2), type = a.i16(3);
    const LONG frames = static_cast<LONG>(a.at(4));
    if (type == 0 || type == 7)
        return kBadArgument;
    const std::string size = std::to_string(width) + " x " + std::to_string(height) + " pixels and "
        + std::to_string(frames) + (frames == 1 ? " frame" : " frames");
    // A size no image can have is a wrong argument, not a missing image.
    if (width < 1 || height < 1 || frames < 1)
        return Refuse(
            kBadArgument, "the size is wrong: " + size + " (width, height and frames must each be 1 or more)");
    const int image = CorImgCreateEx(width, height, static_cast<int>(frames), type, 0);
    if (image == COR_ERR_NO_MEMORY)
        return Refuse(kNoImage, "an image of " + size + " does not fit in the memory; no image was made");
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
    const std::string name = uiPort().nextUntitledName(nullptr, nullptr);
    return DocumentIdOf(uiPort().openImageWindow(nullptr, image, name.c_str(), 0));
}

// VtWsCopy: the active window's image rectangle (its AOI's bounds, or the
// whole image) becomes the clipboard image.
LRESULT copyToClipboard(const RequestContext& ctx, WPARAM, LPARAM)
{
    ImageWindowRecord* record = ctx.active ? GetImageWindowRecord(ctx.active) : nullptr;
    if (!record)
        return kNoImage;
    CopyImageToClipboard(record, false, true);
    return 0;
}

// VtWsCreateFromClipboard: a new window of the clipboard's image; its
// document id, or -1 when the clipboard holds none that can be read whole.
LRESULT pasteAsNew(const RequestContext&, WPARAM, LPARAM)
{
    const int image = PasteImageFromClipboard();
    if (image < 0)
        return -1;
    const std::string name = uiPort().nextUntitledName(nullptr, nullptr);
    return DocumentIdOf(uiPort().openImageWindow(nullptr, image, name.c_str(), 0));
}

// VtWsGetName (doc, name, mode): mode 0 the window's name, 1 the file the
// image was read from or saved to (empty for an image never saved).  The
// name buffer holds kNameRoom bytes.
LRESULT documentName(const RequestContext& ctx, WPARAM, LPARAM lParam)
{
    constexpr size_t kNameRoom = 4096;
    const CommandArgs a(lParam);
    char* out = reinterpret_cast<char*>(a.at(1));
    const int mode = a.i16(2);
    if (!out || (mode != 0 && mode != 1))
        return kBadArgument;
    HWND view = documentWindow(ctx.active, a.i16(0));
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
LRESULT documentIdByName(const RequestContext&, WPARAM, LPARAM lParam)
{
    const CommandArgs a(lParam);
    auto* out = reinterpret_cast<unsigned char*>(a.at(1));
    int16_t id = -1;
    if (!out || !a.text(0))
        return kBadArgument;
    if (!uiPort().findDocIdByName(&id, a.text(0)))
        return kNoImage;
    std::memcpy(out, &id, sizeof id);
    return 0;
}

// VtWsSelectFrames (first, count): the working frame range of the active
// sequence; first -1 switches it off and keeps it, count -1 reaches to the
// last frame.  -8 for a range outside the frames.
LRESULT selectFrames(const RequestContext& ctx, WPARAM, LPARAM lParam)
{
    const ImageWindowRecord* record = ctx.active ? GetImageWindowRecord(ctx.active) : nullptr;
    if (!record)
        return kNoImage;
    const CommandArgs a(lParam);
    const auto first = static_cast<int32_t>(a.at(0));
    const auto count = static_cast<int32_t>(a.at(1));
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
    BroadcastToolEvent(ctx.mainWindow, 1, TE_SEQUENCE_UPDATE, 0, reinterpret_cast<LPARAM>(ctx.active));
    uiPort().updateStatusControls();
    return 0;
}

// VtWsCopyFrames, VtWsCutFrames (first, count): the frames (first -1 from
// the first, count -1 to the last) become the clipboard's frames; a cut
// also takes them out of the sequence, and cutting every frame closes the
// window.  -8 when the clipboard cannot be opened or the frames lie outside
// the sequence.
LRESULT copyFrames(const RequestContext& ctx, WPARAM code, LPARAM lParam)
{
    if (!ctx.active || !GetImageWindowRecord(ctx.active))
        return kNoImage;
    const CommandArgs a(lParam);
    if (!OpenClipboard(ctx.mainWindow))
        return kRefused;
    const int frames
        = CopyFrames(ctx.active, static_cast<int32_t>(a.at(0)), static_cast<int32_t>(a.at(1)), code == 23391, false);
    if (frames < 0) {
        CloseClipboard();
        if (frames == COR_ERR_NO_MEMORY)
            return Refuse(kRefused, "the frames do not fit in the memory; nothing was copied");
        return kRefused;
    }
    PutFramesOnClipboard(frames);
    return 0;
}

// VtWsPasteFrames (position): the clipboard's frames go in before frame
// position, -1 after the last.  -6 when nothing was inserted.
LRESULT pasteFrames(const RequestContext& ctx, WPARAM, LPARAM lParam)
{
    if (!ctx.active || !GetImageWindowRecord(ctx.active))
        return kNoImage;
    const int position = static_cast<int32_t>(CommandArgs(lParam).at(0));
    return PasteFramesFromClipboard(ctx.active, position) > 0 ? 0 : kNoImage;
}

// VtWsDeleteFrames (first, count): count -1 reaches to the last frame.
// Deleting every frame closes the window; otherwise the frames move into an
// image of their own that the frame undo keeps.  -8 for frames outside
// the sequence.
LRESULT deleteFrames(const RequestContext& ctx, WPARAM, LPARAM lParam)
{
    if (!ctx.active || !GetImageWindowRecord(ctx.active))
        return kNoImage;
    const CommandArgs a(lParam);
    const int deleted = DeleteFramesOrClose(ctx.active, static_cast<int32_t>(a.at(0)), static_cast<int32_t>(a.at(1)));
    return deleted < 0 ? kRefused : 0;
}

// VtWsSubSampleFrames (start, interval): a new window with every
// interval-th frame of the working range (of all frames while the range is
// off), from the range's frame start on.  -8 for a start outside the range,
// an interval below 2 or a range of fewer than 2 frames.  In template mode
// the command's dialog asks instead.
LRESULT subSampleFrames(const RequestContext& ctx, WPARAM, LPARAM lParam)
{
    const ImageWindowRecord* record = ctx.active ? GetImageWindowRecord(ctx.active) : nullptr;
    if (!record)
        return kNoImage;
    if (InTemplateMode()) {
        SendMessage(ctx.mainWindow, WM_COMMAND, 3105, 0);
        return 0;
    }
    const CommandArgs a(lParam);
    const int result = SubSampleFrames(ctx.active, static_cast<int32_t>(a.at(0)), static_cast<int32_t>(a.at(1)));
    if (result < 0)
        return kRefused;
    char title[IMAGEWIN_TITLE_MAX + 64];
    std::snprintf(title, sizeof title, LoadText(IDS_SUBSAMPLED_TITLE), record->title);
    return uiPort().openImageWindow(nullptr, result, title, 0) ? 0 : kRefused;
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
    {23030, 11, true, 0},   // VtWsConvertToBilevel: the tool refuses it
    {23130, 11, true, 0},   // VtWsDuplicate
    {23140, 14, true, 0},   // VtWsFill
    {23145, 14, true, 0},   // VtWsFillPattern
    {23190, 26, false, 0},  // VtWsLoadPreview
    {23370, 26, false, 0},  // VtWsLoadSetRes
    {23380, 26, false, 0},  // VtWsStretchLut
    {23210, 28, true, 0},   // VtWsOrient
    {23260, 28, true, 0},   // VtWsRotate
    {23310, 28, true, 111}, // VtWsScale
    {23340, 27, true, 206}, // VtWsTestStripsHalftone
};

LRESULT passToTool(const RequestContext& ctx, WPARAM code, LPARAM lParam)
{
    const auto* passed = std::find_if(std::begin(kPassedCommands), std::end(kPassedCommands),
        [&](const PassedCommand& c) { return c.command == code; });
    if (passed == std::end(kPassedCommands))
        return kUnknown;
    if (passed->needsImage && !ctx.active)
        return kNoImage;
    if (InTemplateMode() && passed->templateItem != 0) {
        OpenToolMenuItem(ctx.mainWindow, passed->toolId, passed->templateItem);
        return 0;
    }
    return CallToolMacroEntry(ctx.mainWindow, passed->toolId, static_cast<UINT>(code), lParam, true);
}

// VtWsSaveAs, VtWsSaveEx: the file library's; in template mode the save
// dialog, started with the file and format (request 169).
LRESULT save(const RequestContext& ctx, WPARAM code, LPARAM lParam)
{
    if (!ctx.active)
        return kNoImage;
    if (InTemplateMode()) {
        const CommandArgs a(lParam);
        char* block = SharedCommandBlock();
        const std::string file = a.text(0) ? a.text(0) : "", format = a.text(1) ? a.text(1) : "";
        if (file.size() + format.size() + 2 <= static_cast<size_t>(kSharedCommandBlockSize)) {
            std::memcpy(block, file.c_str(), file.size() + 1);
            std::memcpy(block + file.size() + 1, format.c_str(), format.size() + 1);
        }
        SendMessage(ctx.mainWindow, WM_COMMAND, 105, 0);
        return 0;
    }
    return CallToolMacroEntry(ctx.mainWindow, 26, static_cast<UINT>(code), lParam, true);
}

// VtWsTestStrips: the test strip tool's; in template mode its dialog.
LRESULT testStrips(const RequestContext& ctx, WPARAM code, LPARAM lParam)
{
    if (!ctx.active)
        return kNoImage;
    if (InTemplateMode()) {
        const int kind = static_cast<int>(CommandArgs(lParam).at(2));
        if (kind >= 0 && kind <= 2)
            OpenToolMenuItem(ctx.mainWindow, 27, kind == 0 ? 201 : kind == 1 ? 202 : 200);
        return 0;
    }
    return CallToolMacroEntry(ctx.mainWindow, 27, static_cast<UINT>(code), lParam, true);
}

// VtWsTestStrips2: the same with a colour choice.
LRESULT testStrips2(const RequestContext& ctx, WPARAM code, LPARAM lParam)
{
    if (!ctx.active)
        return kNoImage;
    if (!InTemplateMode())
        return CallToolMacroEntry(ctx.mainWindow, 27, static_cast<UINT>(code), lParam, true);
    const CommandArgs a(lParam);
    const LONG_PTR kind = a.at(2), colour = a.at(5);
    if (kind == 2 && colour == 0)
        OpenToolMenuItem(ctx.mainWindow, 27, 203);
    else if (kind == 2 && colour == 1)
        OpenToolMenuItem(ctx.mainWindow, 27, 204);
    else if (kind == 0 && colour == 1)
        OpenToolMenuItem(ctx.mainWindow, 27, 205);
    return 0;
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

// VtWsLoad (file, format): the document id of the new window.
LRESULT load(const RequestContext& ctx, WPARAM, LPARAM lParam)
{
    const CommandArgs a(lParam);
    const char* file = a.text(0);
    if (InTemplateMode())
        return loadInTemplateMode(ctx.mainWindow, file, a.text(1));
    if (!file || !*file)
        return kBadArgument;
    return DocumentIdOf(uiPort().openImageFile(nullptr, file, nullptr, 0, a.text(1)));
}

// VtSeqOpen (file, format, first, count) and VtSeqOpenEx (file, format,
// first, count, step): frames of a sequence file as a new image in a window
// of its own, the statements a partial load records; the document id.
LRESULT openSequencePart(const RequestContext& ctx, WPARAM code, LPARAM lParam)
{
    const CommandArgs a(lParam);
    const char* file = a.text(0);
    if (InTemplateMode())
        return loadInTemplateMode(ctx.mainWindow, file, a.text(1));
    const LONG first = static_cast<LONG>(a.at(2)), count = static_cast<LONG>(a.at(3));
    const LONG step = code == 10090 ? static_cast<LONG>(a.at(4)) : 1;
    if (!file || !*file || first < 0 || count < 0 || step <= 0)
        return kBadArgument;
    const char* format = a.text(1);
    const LONG image = SequenceFileLoadEx(
        ctx.mainWindow, -1, file, format ? format : "", first, count, step, 0, ToolProgressCallback());
    if (image < 0)
        return kBadArgument;
    HWND view = uiPort().openImageWindow(nullptr, static_cast<int>(image), nullptr, 0);
    if (!view) {
        CorImgFree(image);
        return -8;
    }
    return DocumentIdOf(view);
}

// VtWsRulerShow.
LRESULT rulerShow(const RequestContext& ctx, WPARAM, LPARAM lParam)
{
    if (!ctx.active)
        return kNoImage;
    uiPort().setRulersVisible(ctx.active, CommandArgs(lParam).i16(0) != 0 ? 1 : 0);
    return 0;
}

// VtWsRulerType: 0 cm, 1 inch, 2 pixels.
LRESULT rulerType(const RequestContext& ctx, WPARAM, LPARAM lParam)
{
    ImageWindowRecord* record = ctx.active ? GetImageWindowRecord(ctx.active) : nullptr;
    if (!record)
        return kNoImage;
    const int units = CommandArgs(lParam).i16(0);
    if (units < 0 || units > 2)
        return kBadArgument;
    if (record->rulerUnits != units) {
        record->rulerUnits = units;
        uiPort().invalidateRulers(ctx.active, 1);
    }
    return 0;
}

// VtWsChangeDescription, VtWsChangeInfo: renaming the window is the main
// program's; other attributes belong to the file library.
LRESULT changeInfo(const RequestContext& ctx, WPARAM code, LPARAM lParam)
{
    if (!ctx.active)
        return kNoImage;
    const CommandArgs a(lParam);
    if (a.i16(0) == 27) {
        uiPort().setWindowName(ctx.active, a.text(1) ? a.text(1) : "");
        return 0;
    }
    // The display range "auto" is the image's own span.
    if (a.i16(0) == 26 && a.text(1) && strcasecmp(a.text(1), "auto") == 0) {
        AutoContrastImageWindow(ctx.active);
        return 0;
    }
    const LRESULT result = CallToolMacroEntry(ctx.mainWindow, 26, static_cast<UINT>(code), lParam, true);
    if (InTemplateMode() && a.i16(0) == 25)
        SendMessage(ctx.mainWindow, WM_COMMAND, 3005, 0); // the image information
    return result;
}

// VtWsMove: the image point becomes the window's origin.
LRESULT move(const RequestContext& ctx, WPARAM, LPARAM lParam)
{
    if (!ctx.active)
        return kNoImage;
    const CommandArgs a(lParam);
    uiPort().syncScrollAllWindows(ctx.active, a.i16(0), a.i16(1), 1);
    return 0;
}

// VtWsPan.
LRESULT pan(const RequestContext& ctx, WPARAM, LPARAM lParam)
{
    if (!ctx.active)
        return kNoImage;
    const CommandArgs a(lParam);
    uiPort().syncScrollAllWindows(ctx.active, -a.i16(0), -a.i16(1), 0);
    return 0;
}

// 23240 an undo slot that was undone; 23350 VtWsUndo and VtWsRedo.
LRESULT undo(const RequestContext& ctx, WPARAM code, LPARAM lParam)
{
    if (!ctx.active)
        return kNoImage;
    return UndoSlotByMacro(ctx.active, CommandArgs(lParam).i16(0), code == 23240 ? 1 : 0);
}

constexpr RequestEntry kWorkspaceCommands[] = {
    {10090, &openSequencePart}, // VtSeqOpenEx
    {23000, &changeInfo},       // VtWsChangeDescription
    {23010, &changeInfo},       // VtWsChangeInfo
    {23020, &passToTool},       // VtWsConvertFile
    {23025, &passToTool},       // VtWsConvertImage
    {23030, &passToTool},       // VtWsConvertToBilevel
    {23040, &passToTool},       // VtWsConvertToGray
    {23050, &passToTool},       // VtWsConvertToPaletteMedian
    {23060, &passToTool},       // VtWsConvertToPaletteMColor
    {23070, &passToTool},       // VtWsConvertToRGB
    {23080, &passToTool},       // VtWsConvertToGray12
    {23090, &passToTool},       // VtWsConvertToFloat
    {23091, &passToTool},       // VtWsConvertToGray16
    {23092, &passToTool},       // VtWsConvertToGrayEx
    {23093, &passToTool},       // VtWsConvertToRGBEx
    {23095, &passToTool},       // VtWsGray12To8
    {23096, &passToTool},       // VtWsGray16To8
    {23097, &passToTool},       // VtWsConvertToRGB36
    {23098, &passToTool},       // VtWsConvertToRGB48
    {23100, &copyToClipboard},  // VtWsCopy
    {23110, &createImage},      // VtWsCreateEx
    {23120, &pasteAsNew},       // VtWsCreateFromClipboard
    {23130, &passToTool},       // VtWsDuplicate
    {23140, &passToTool},       // VtWsFill
    {23145, &passToTool},       // VtWsFillPattern
    {23150, &documentIdByName}, // VtWsGetId
    {23160, &documentName},     // VtWsGetName
    {23170, &load},             // VtWsLoad
    {23190, &passToTool},       // VtWsLoadPreview
    {23200, &move},             // VtWsMove
    {23210, &passToTool},       // VtWsOrient
    {23220, &pan},              // VtWsPan
    {23240, &undo},             // an undone undo slot
    {23260, &passToTool},       // VtWsRotate
    {23270, &rulerShow},        // VtWsRulerShow
    {23271, &rulerType},        // VtWsRulerType
    {23290, &save},             // VtWsSaveAs
    {23300, &save},             // VtWsSaveEx
    {23310, &passToTool},       // VtWsScale
    {23320, &testStrips},       // VtWsTestStrips
    {23330, &testStrips2},      // VtWsTestStrips2
    {23340, &passToTool},       // VtWsTestStripsHalftone
    {23350, &undo},             // VtWsUndo, VtWsRedo
    {23360, &zoom},             // VtWsZoom
    {23370, &passToTool},       // VtWsLoadSetRes
    {23380, &passToTool},       // VtWsStretchLut
    {23390, &copyFrames},       // VtWsCopyFrames
    {23391, &copyFrames},       // VtWsCutFrames
    {23392, &deleteFrames},     // VtWsDeleteFrames
    {23393, &pasteFrames},      // VtWsPasteFrames
    {23394, &selectFrames},     // VtWsSelectFrames
    {23395, &subSampleFrames},  // VtWsSubSampleFrames
    {32102, &openSequencePart}, // VtSeqOpen
};

} // namespace

constinit const std::span<const RequestEntry> WorkspaceCommands = kWorkspaceCommands;

void AutoContrastImageWindow(HWND view)
{
    const ImageWindowRecord* record = view ? GetImageWindowRecord(view) : nullptr;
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
    InvalidateRect(view, nullptr, FALSE);
    SendMessage(view, VIEW_REFRESH, 0, 0);
}
