// The colour segmentation tool library VTSEG32: the tool object, its
// entries on the kit (InterfaceFunction, MacroExecFunction, the client
// procedure) and what every part of the tool asks of the program.
#include "seg.h"
#include "segtags.h"
#include "segtool.h"

#include "appfw/dialog.h"
#include "kspfx/host.h"
#include "vtproto/appmsg.h"
#include "vtseg32_macro.h"

#include <vtsys/winuser.h>

#include <cstdio>

namespace seg {

SegTool& tool()
{
    return pfx::The<SegTool>();
}

SegTool::~SegTool()
{
    for (CSegProp* p : records) {
        CSegFreePropData(*p);
        CorImgFreeMem(p);
    }
}

HWND MainWindow()
{
    // Before the tool's first entry (the Count/Size tool asks for a record
    // first) the program's main window as the kit knows it.
    const HWND main = tool().mainWindow();
    return main && IsWindow(main) ? main : PfxMainWindow();
}

bool SheetOpen()
{
    const HWND sheet = tool().sheet;
    return sheet && IsWindow(sheet);
}

HWND CurrentPage()
{
    // PSM_GETCURRENTPAGEHWND of the open sheet.
    return SheetOpen() ? reinterpret_cast<HWND>(SendMessage(tool().sheet, 0x400 + 118, 0, 0)) : nullptr;
}

bool MacroRunning()
{
    return pfx::MacroRunning(MainWindow());
}

void Record(const std::string& statement, int kind)
{
    pfx::Record(MainWindow(), statement, kind);
}

const char* Caption()
{
    return kTextCaption;
}

void Warn(const std::string& text)
{
    const HWND owner = SheetOpen() ? tool().sheet : MainWindow();
    pfx::Message(MainWindow(), owner, Caption(), text, MB_OK | MB_ICONEXCLAMATION);
}

LONG Refuse(const char* command, LONG code, const std::string& why)
{
    return pfx::SayRefusal(command, code, why);
}

CORIMG ActiveImage()
{
    return pfx::ActiveImage(MainWindow());
}

HWND ActiveWindow()
{
    return pfx::ActiveWindow(MainWindow());
}

int TypeOf(CORIMG image)
{
    if (image < 0)
        return -1;
    return static_cast<int>(CorImgTypeOf(image));
}

int SegTool::menu(const pfx::MenuCall& call)
{
    toolCode = call.code;
    if (call.code == 1001 && call.menuCommand == 0xFFFF)
        return 0;
    return ShowSegTool(3) > 0 ? 1 : 0;
}

LONG SegTool::beginCommand(const MacroCall& call)
{
    prop = nullptr;
    const CORIMG image = ActiveImage();
    if (image < 0)
        return Refuse(CommandName(call.command), kNoImage, "no image window is open");
    if (TypeOf(image) == IMC_BILEVEL)
        return Refuse(CommandName(call.command), kNoRecord, "a bilevel image cannot be segmented");
    CSegProp* attached = AttachedProp(image);
    if (!attached || attached->image != image) {
        if (ShowSegTool(templateMode() ? 1 : 0) == 0)
            return Refuse(CommandName(call.command), kNoRecord, "no segmentation record can be made");
    }
    prop = CSegGetOrCreateProp(image);
    if (!prop)
        return Refuse(CommandName(call.command), kNoRecord, "no segmentation record can be made");
    return 0;
}

const char* CommandName(int command)
{
    for (const MacroHandlerEntry& e : vtseg32::kMacroExecFunctionHandlers)
        if (int(e.command) == command)
            return e.name;
    return "VTSEG32";
}

} // namespace seg

PFX_INTERFACE_FUNCTION(seg::SegTool)
PFX_MACRO_ENTRY(MacroExecFunction, seg::SegTool, vtseg32::kMacroExecFunctionHandlers)
PFX_CLIENT_PROC(CSegClientProc, seg::SegTool)
