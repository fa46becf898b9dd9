// The colour channel tool library VTCOLR32: its exports on the kit, the
// macro commands 7000-7030 and the client procedure that keeps the
// property sheet with the image windows.
#include "colr.h"
#include "sheet.h"

#include "kspfx/host.h"
#include "vtcolr32_macro.h"
#include "vtproto/appmsg.h"
#include "vtproto/apprequest.h"

#include <vtsys/winuser.h>

#include <string>

namespace vtcolr {

// Serves the macro commands and the tool's menu, client and resource entry points, all working on
// one shared ColrTool object that tool() hands out. The menu opens or closes the property sheet,
// and client events go straight to SheetEvent. A macro command passes through checkCall for its
// argument count and active image, then checks its own models, channels and image types. Only
// after that does it call ExtractChannels, MergeChannels or TransformModel with a Host built from
// the call. A failed check ends in refuse, which reports the command by name and gives the handler
// its result.
ColrTool& tool()
{
    return pfx::The<ColrTool>();
}

// Answers -1 on every path, whether the sheet was opened, closed or left alone.
int ColrTool::menu(const pfx::MenuCall& call)
{
    if (call.code == 1001 && call.menuCommand == 0xFFFF) {
        CloseSheet();
        return -1;
    }
    if (call.code == -1)
        return -1;
    // The main window takes no input while the sheet is being set up. The sheet is modeless, so
    // OpenSheet returns with it still showing and the window is enabled again at once.
    EnableWindow(call.mainWindow, FALSE);
    OpenSheet(call.mainWindow, call.progress);
    EnableWindow(call.mainWindow, TRUE);
    return -1;
}

LONG ColrTool::beginCommand(const MacroCall& /*call*/)
{
    return 0;
}

// Window, slot and flag are dropped, because SheetEvent finds the main window and the sheet
// through tool().
int ColrTool::event(HWND /*window*/, int /*slot*/, int /*flag*/, UINT event, WPARAM wParam, LPARAM lParam)
{
    return SheetEvent(event, wParam, lParam);
}

namespace {

// Reads an argument as a signed 16-bit number, so low bits 0xFFFF come out as -1, the value that
// marks an unused channel in serveVtCmChannelMerge3. An argument that was not passed reads as 0.
int16_t arg(const MacroCall& call, int i)
{
    if (!call.request || i >= call.request->argCount)
        return 0;
    return static_cast<int16_t>(call.request->values[i]);
}

// Searches the same table that the macro entry below is built on, so a refusal carries the
// command's registered name. An unknown command falls back to the library's name.
const char* nameOf(const MacroCall& call)
{
    for (const MacroHandlerEntry& e : vtcolr32::kMacroExecFunctionHandlers)
        if (e.command == call.command)
            return e.name;
    return "VTCOLR32";
}

LONG refuse(const MacroCall& call, LONG code, const std::string& why)
{
    return pfx::SayRefusal(nameOf(call), code, why);
}

bool validModel(int model)
{
    return model >= 0 && model < kModels;
}

// The last field is false for macro calls and true for operations started from the sheet; see
// sheetHost.
Host hostOf(const MacroCall& call)
{
    return Host {call.mainWindow, pfx::ProgressOf(call.progress), false};
}

// The arguments every command needs: enough of them, and an active image.
LONG checkCall(const MacroCall& call, int needed, CORIMG& image)
{
    // The count is tested first, so a handler that gets past this can read its required arguments
    // without meeting arg's 0 for a missing one.
    if (!call.request || call.request->argCount < needed)
        return refuse(call, kNotGrey, "it takes " + std::to_string(needed) + " arguments");
    image = pfx::ActiveImage(call.mainWindow);
    if (image < 0)
        return refuse(call, kNoImage, "no active image window");
    return 0;
}

} // namespace

} // namespace vtcolr

namespace vtcolr32 {

using namespace vtcolr;

LONG serveVtCmChannelExtract(const MacroCall& call)
{
    CORIMG image = -1;
    if (const LONG refused = checkCall(call, 3, image))
        return refused;
    const int from = arg(call, 0), to = arg(call, 1), channel = arg(call, 2);
    if (!isColourType(typeOf(image)))
        return refuse(call, kNoImage, "the active image is not a colour image");
    // The message names the source model if that one is bad, otherwise the target: from 9 and to 1
    // reports 9.
    if (!validModel(from) || !validModel(to))
        return refuse(call, kNotGrey,
            "the colour model " + std::to_string(validModel(from) ? to : from)
                + " is none of CM_RGB, CM_HSI, CM_HSV and CM_YIQ");
    // Channels 0, 1 and 2 become the single bits 1, 2 and 4. From 9 up the mask is the value less
    // 8, so 13 gives 5, channels 0 and 2. A plain 8 would be an empty mask and is refused.
    int mask = 0;
    if (channel >= 0 && channel <= 2)
        mask = 1 << channel;
    else if (channel >= 9 && channel <= 15)
        mask = channel - 8;
    else
        return refuse(call, kNotGrey,
            "the channel " + std::to_string(channel) + " is neither 0-2 nor 8 plus a mask of channels (9-15)");
    return ExtractChannels(hostOf(call), image, from, to, mask);
}

// Puts the active grey image into one channel of another document's colour image. Only that
// channel's slot of the job is filled.
LONG serveVtCmChannelMerge(const MacroCall& call)
{
    CORIMG image = -1;
    if (const LONG refused = checkCall(call, 3, image))
        return refused;
    const int doc = arg(call, 0), model = arg(call, 1), channel = arg(call, 2);
    if (!isChannelType(typeOf(image)))
        return refuse(call, kNotGrey, "the active image is not a grey image");
    HWND window = WindowOfDoc(call.mainWindow, doc);
    const CORIMG dest = window ? pfx::WindowImage(call.mainWindow, window) : -1;
    if (dest < 0)
        return refuse(call, kNoDest, "there is no image window of the document " + std::to_string(doc));
    if (!isColourType(typeOf(dest)))
        return refuse(call, kNoDest, "the destination is not a colour image");
    if (!validModel(model) || channel < 0 || channel > 2)
        return refuse(call, kNotGrey, "the model or the channel (0-2) is out of range");
    MergeJob job;
    job.channels[size_t(channel)] = image;
    job.model = model;
    job.dest = dest;
    job.destWindow = window;
    const LONG rc = MergeChannels(hostOf(call), job);
    // Failures pass through unchanged, while any result from 0 up is reported as 0.
    return rc < 0 ? rc : 0;
}

LONG serveVtCmTransform(const MacroCall& call)
{
    CORIMG image = -1;
    if (const LONG refused = checkCall(call, 3, image))
        return refused;
    // The target model comes first here, the reverse of serveVtCmChannelExtract.
    const int to = arg(call, 0), from = arg(call, 1), newImage = arg(call, 2);
    if (!isColourType(typeOf(image)))
        return refuse(call, kNoImage, "the active image is not a colour image");
    if (!validModel(from) || !validModel(to))
        return refuse(call, kNotGrey, "the colour model is none of CM_RGB, CM_HSI, CM_HSV and CM_YIQ");
    return TransformModel(hostOf(call), pfx::ActiveWindow(call.mainWindow), to, from, newImage != 0);
}

// The arguments are the destination document, three channel documents, the model and the new-image
// flag, in the order MergePage::run records them.
LONG serveVtCmChannelMerge3(const MacroCall& call)
{
    CORIMG image = -1;
    if (const LONG refused = checkCall(call, 6, image))
        return refused;
    const int doc = arg(call, 0), model = arg(call, 4), newImage = arg(call, 5);
    if (!validModel(model))
        return refuse(call, kNotGrey, "the colour model is none of CM_RGB, CM_HSI, CM_HSV and CM_YIQ");
    MergeJob job;
    job.model = model;
    for (int i = 0; i < 3; ++i) {
        const LONG id = arg(call, 1 + i);
        if (id == -1)
            continue;
        HWND w = WindowOfDoc(call.mainWindow, id);
        const CORIMG img = w ? pfx::WindowImage(call.mainWindow, w) : -1;
        // A document without an image window counts as a channel not given, while an image of the
        // wrong type refuses the whole command.
        if (img < 0)
            continue;
        if (!isChannelType(typeOf(img)))
            return refuse(call, kNotGrey, "the image of channel " + std::to_string(i + 1) + " is not a grey image");
        job.channels[size_t(i)] = img;
    }
    // The destination document is looked up only when merging into an existing image; for a new
    // one, argument 0 is ignored.
    if (newImage == 0) {
        job.destWindow = WindowOfDoc(call.mainWindow, doc);
        job.dest = job.destWindow ? pfx::WindowImage(call.mainWindow, job.destWindow) : -1;
        if (job.dest < 0)
            return refuse(call, kNoMemory, "there is no image window of the document " + std::to_string(doc));
        if (!isColourType(typeOf(job.dest)))
            return refuse(call, kNotGrey, "the destination is not a colour image");
    }
    const LONG rc = MergeChannels(hostOf(call), job);
    // Codes below -1 go back untouched. A plain -1 is handled apart, because for a new image it is
    // turned into a refusal.
    if (rc < -1)
        return rc;
    if (newImage != 0 && rc == -1)
        return refuse(call, kNoMemory, "no channel image was given, so there is no destination");
    return newImage != 0 ? rc : DocIdOf(call.mainWindow, job.destWindow);
}

} // namespace vtcolr32

// These macros tie the exported entry points to ColrTool. ChannelToolClientProc is the procedure
// OpenSheet registers to receive application events.
PFX_INTERFACE_FUNCTION(vtcolr::ColrTool)
PFX_MACRO_ENTRY(MacroExecFunction, vtcolr::ColrTool, vtcolr32::kMacroExecFunctionHandlers)
PFX_CLIENT_PROC(ChannelToolClientProc, vtcolr::ColrTool)
PFX_RESOURCE_FUNCTION(vtcolr::ColrTool)
