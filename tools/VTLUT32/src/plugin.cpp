// The contrast tool library VTLUT32: its exports (InterfaceFunction,
// MacroExecFunction, LutClientProc, ResourceFunction and LutApply) on the
// kit, the library object and the tool state of each main window.
#include "apply.h"
#include "curveedit.h"
#include "lutdlg.h"
#include "lutfile.h"
#include "pcdlg.h"
#include "stretch.h"
#include "tool.h"

#include "opxaoi.h"
#include "vtutil/placement.h"
#include "vtlut32_macro.h"
#include "vtmcall32_codes.h"
#include "vtproto/appmsg.h"

#include <vtsys/winuser.h>

PFX_DECLARE_CLIENT_PROC(LutClientProc);

namespace vtlut {

LONG ServeLutData(const MacroCall& call);

namespace {

constexpr int kLutDataCommand = 13101;
constexpr int kShowCommand = 13110;
constexpr int kFirstPseudoColour = 20500, kLastPseudoColour = 20699;
// The contrast dialog's help topics at full and compact size.
constexpr int kHelpFullSize = 47, kHelpCompact = 48;

// Commands with their own image check: ContrastMacroExec opens the active image itself and refuses
// when there is none, so beginCommand lets them pass.
bool servedByStretch(int command)
{
    return command == 13020 || command == 13120 || command == 13130;
}

// The name a refusal is said under. VtLutData is answered in unknownCommand and is named here
// directly; a number found nowhere gets the library's name.
const char* commandName(int command)
{
    if (command == kLutDataCommand)
        return "VtLutData";
    for (const MacroHandlerEntry& e : vtlut32::kMacroExecFunctionHandlers)
        if (static_cast<int>(e.command) == command)
            return e.name;
    return "VTLUT32";
}

} // namespace

LutTool& tool()
{
    return pfx::The<LutTool>();
}

LutTool::~LutTool() = default;

// Finds the window's state or, with `create`, builds it on first use. Entries of destroyed windows
// are erased on the way, so a pointer kept from an earlier call is good only while its window
// exists.
ContrastToolState* LutTool::state(HWND mainWindow, bool create)
{
    if (!mainWindow)
        return nullptr;
    // The states of main windows that are gone serve nothing any more.
    for (auto it = m_states.begin(); it != m_states.end();)
        it = IsWindow(it->first) ? std::next(it) : m_states.erase(it);
    auto found = m_states.find(mainWindow);
    if (found != m_states.end())
        return found->second.get();
    if (!create)
        return nullptr;
    auto made = std::make_unique<ContrastToolState>();
    ContrastToolState& s = *made;
    s.mainWindow = mainWindow;
    s.fullSize = CkSetting(mainWindow, "ContrastEnhancement").GetInt("FullSize", 0);
    // The state goes into the map before binding and registering, so an event delivered meanwhile
    // finds it through state(main, false). Moving the unique_ptr leaves the object where it is, so
    // `s` stays valid.
    m_states.emplace(mainWindow, std::move(made));
    BindToActiveImage(s);
    ClientRegistration registration {CLIENT_TYPE_FOLLOWS, &LutClientProc};
    const LRESULT slot = pfx::Request(mainWindow, REQ_REGISTER_CLIENT, &registration);
    // Only a slot inside the event table is kept; dropState unregisters by this number and skips a
    // negative one.
    if (slot >= 0 && slot < TOOL_EVENT_SLOTS)
        s.clientSlot = static_cast<int>(slot);
    return &s;
}

void LutTool::dropState(HWND mainWindow)
{
    auto found = m_states.find(mainWindow);
    if (found == m_states.end())
        return;
    // The state leaves the map before its dialog is closed, so an event raised by the closing
    // finds no state, while `gone` keeps the object alive until the client is unregistered.
    std::unique_ptr<ContrastToolState> gone = std::move(found->second);
    m_states.erase(found);
    CloseLutDialog(*gone);
    if (gone->clientSlot >= 0)
        pfx::Request(mainWindow, REQ_UNREGISTER_CLIENT, gone->clientSlot);
}

// Answers 1 for commands finished here, 0 for codes that are not the tool's, and otherwise what
// the called function returns.
int LutTool::menu(const pfx::MenuCall& call)
{
    HWND main = call.mainWindow;
    switch (call.code) {
    case 0:
        if (ContrastToolState* s = state(main))
            ShowLutDialog(*s);
        return 1;
    case 1:
        return LutLoadColorMap(main);
    case 2:
        return LutSaveColorMap(main);
    case 3:
        return LutLoadScannerMap(main);
    case 4:
        return LutLoadPrinterMap(main);
    case 5:
        return LutSaveScannerMap(main);
    case 6:
        return LutSavePrinterMap(main);
    case 7:
        ConfirmAndApplyLut(main);
        return 1;
    case 8:
        return 1;
    case 9:
    case 10:
    case 11:
        ResetLut(main, kEveryChannel, kAllKinds, true);
        return 1;
    case 12:
        InvertLut(main, kInvertData, call.progress);
        return 1;
    case 13:
        InvertLut(main, kInvertDisplay, call.progress);
        return 1;
    default:
        break;
    }
    if ((call.code >= 101 && call.code <= 105) || call.code == 110 || call.code == 111)
        return StretchMenu(main, call.code, call.area, call.progress);
    if (call.code >= 201 && call.code <= 299)
        return PseudoColorToolCommand(call);
    // Reached by the codes of the range that no branch above took: 106-109 and 112-200.
    if (call.code >= 101 && call.code <= 299)
        return -1;
    return 0;
}

// Refuses a command that needs an image while none is open; 0 lets it go on. Pseudo-colour, the
// stretch group and the command that shows the dialog are exempt.
LONG LutTool::beginCommand(const MacroCall& call)
{
    if (call.command >= kFirstPseudoColour && call.command <= kLastPseudoColour)
        return 0;
    if (servedByStretch(call.command))
        return 0;
    if (call.command != kShowCommand && pfx::ActiveImage(call.mainWindow) < 0) {
        const LONG code = MCR_UNKNOWN_COMMAND;
        return pfx::SayRefusal(commandName(call.command), code, "no image window is open");
    }
    return 0;
}

LONG LutTool::unknownCommand(const MacroCall& call)
{
    if (call.command == kLutDataCommand)
        return ServeLutData(call);
    return Tool::unknownCommand(call);
}

// Looks the state up without creating it: events for a main window that has not used the tool yet
// are ignored.
int LutTool::event(HWND window, int, int, UINT event, WPARAM wParam, LPARAM lParam)
{
    HWND main = GetHwndAppFromWs(window);
    ContrastToolState* s = state(main, false);
    if (!s)
        return 0;
    switch (event) {
    case WM_ENABLE:
        if (s->dialog)
            EnableWindow(s->dialog, wParam != 0);
        return 0;
    case WM_MOUSEMOVE: {
        POINT at {};
        GetCursorPos(&at);
        // The point travels as y in the high and x in the low 16 bits: x 5, y 3 gives 196613. The
        // mask keeps a negative x, as on a monitor left of the main one, from overwriting y; the
        // SHORT casts below bring the signs back.
        const LRESULT packed = pfx::Request(main, REQ_SCREEN_TO_IMAGE, (at.y << 16) | (at.x & 0xFFFF));
        if (packed != -1) {
            s->cursor = POINT {static_cast<SHORT>(packed & 0xFFFF), static_cast<SHORT>((packed >> 16) & 0xFFFF)};
            LutDialogPixelReadout(*s);
        }
        return 0;
    }
    case WM_MDIACTIVATE:
        // lParam is the window being activated. When it is this one the tool binds to its image;
        // otherwise this window is losing activation and the state is cleared as for a closed
        // image, with wParam zeroed so that the dialog is disabled.
        if (reinterpret_cast<HWND>(lParam) == window) {
            BindToActiveImage(*s);
            return 0;
        }
        wParam = 0;
        [[fallthrough]];
    case TE_IMAGE_CLOSED:
        s->activeImage = -1;
        s->cursor = POINT {0, 0};
        s->record = nullptr;
        LutDialogEnable(*s, wParam != 0);
        LutDialogClearGrid(*s);
        LutDialogPixelReadout(*s, true);
        return 0;
    case 1028:
        // The image's current display map is fetched first, so that the readout and curve redraw
        // below work from a fresh table.
        if (s->activeImage >= 0)
            CorImgControl(s->activeImage, COR_CTL_DISPLAY_MAP, 0, 0, s->displayTable.data());
        if (s->externalRefresh)
            LutDialogValuesFromRecord(*s);
        LutDialogPixelReadout(*s);
        if (s->externalRefresh || s->curveKind == kFreeForm)
            CurveEditorRedraw(*s);
        // A false externalRefresh holds for one event only: it keeps the dialog values from being
        // reloaded from the record, then is set back here so that the next change is taken as
        // coming from outside.
        s->externalRefresh = true;
        return 0;
    case TE_APP_EXIT:
        dropState(main);
        return 0;
    case TE_CLOSE_TOOLS:
        CloseLutDialog(*s);
        return 0;
    case TE_HELP_CONTEXT:
        pfx::AnswerHelpContext(lParam, s->fullSize ? kHelpFullSize : kHelpCompact);
        return 0;
    default:
        return 0;
    }
}

} // namespace vtlut

PFX_INTERFACE_FUNCTION(vtlut::LutTool)
PFX_MACRO_ENTRY(MacroExecFunction, vtlut::LutTool, vtlut32::kMacroExecFunctionHandlers)
PFX_CLIENT_PROC(LutClientProc, vtlut::LutTool)
PFX_RESOURCE_FUNCTION(vtlut::LutTool)

// The display table of `area`'s image written into its pixels, for other
// tools: 1 when applied, 0 otherwise.
PFX_EXPORT(int, LutApply, (HWND mainWindow, CORAREA area, LPARAM unused), (mainWindow, area, unused), 0)
{
    (void)unused;
    // Turns the 0-for-success code into the 1 or 0 this export answers.
    return vtlut::ApplyDisplayLut(mainWindow, area, vtlut::kTextApplyingContrast, vtlut::kTextApplyContrast) == 0 ? 1
                                                                                                                  : 0;
}

// For the tests: what applying the display table meets.
PFX_EXPORT(vtlut::ApplyTestHook*, LutApplyTestHookForTest, (), (), nullptr)
{
    return &vtlut::tool().applyHook();
}
