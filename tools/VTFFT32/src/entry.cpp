// The tool object and its entries: InterfaceFunction (the menu item),
// MacroExecFunction (the commands 9000-9090, through the generated table)
// and the client procedure fftClientProc, declared through the tool kit.
#include "fftimages.h"
#include "vtfft32_macro.h"

#include "kspfx/tool.h"

#include "vtfile32.h"
#include "vtproto/appmsg.h"
#include "vtproto/apprequest.h"

#include <vtsys/winuser.h>

#include <cstdio>
#include <optional>
#include <string>

PFX_DECLARE_CLIENT_PROC(fftClientProc);

namespace fft {

// The library's tool object: the tool's state, the menu item, the macro
// commands' first use and the client procedure's events.
class FftTool : public pfx::Tool {
public:
    ToolState state;

    int menu(const pfx::MenuCall& call) override;
    LONG beginCommand(const MacroCall& call) override;
    int event(HWND window, int slot, int flag, UINT event, WPARAM wParam, LPARAM lParam) override;
};

ToolState& Tool()
{
    return pfx::The<FftTool>().state;
}

namespace {

// The first use: the settings, and the client procedure registered as a
// client that follows the active image window.
void firstUse(HWND app)
{
    ToolState& t = Tool();
    t.app = app;
    t.options.mainWindow = app;
    if (t.clientSlot != -1)
        return;
    ReadSettings(app);
    ClientRegistration registration {CLIENT_TYPE_FOLLOWS, &fftClientProc};
    const LRESULT slot = pfx::Request(app, REQ_REGISTER_CLIENT, &registration);
    if (slot >= 0 && slot < TOOL_EVENT_SLOTS)
        t.clientSlot = static_cast<int>(slot);
}

// A refusal of a command said in words on the error output.
LONG said(const char* command, LONG code, const char* why)
{
    std::fprintf(stderr, "FFT: %s: %s (%ld)\n", command, why, static_cast<long>(code));
    return code;
}

// A command that needs the active spectrum finds none: -6 without an active
// image, -7 when the active image is no spectrum.  Said; answers the code.
LONG noSpectrum(HWND app, const char* command)
{
    if (WindowImage(app, ActiveWindow(app)) < 0)
        return said(command, -6, "no active image window");
    return said(command, -7, "the active image is not a spectrum");
}

std::string chosenPath(HWND app, UINT title, LONG flags)
{
    ToolState& t = Tool();
    static const char kFilter[] = "(*.FFT)\0*.fft\0";
    const std::string caption = Text(title);
    if (FileDlg(app, t.folder, t.name, caption.c_str(), kFilter, flags) <= 0 || !t.name[0])
        return {};
    std::string path = t.folder;
    if (!path.empty() && path.back() != '/')
        path += '/';
    return path + t.name;
}

// The file a load or save names: the command's text, or in template mode
// the file the user chooses; none when the user cancels.
std::optional<std::string> commandPath(const MacroCall& c, UINT title, LONG flags)
{
    if (!pfx::The<FftTool>().templateMode())
        return Args {c.request}.text(0);
    std::string path = chosenPath(c.mainWindow, title, flags);
    if (path.empty())
        return std::nullopt;
    return path;
}

// The cross-section of a command: Hanning or rectangular.
int windowOf(int value)
{
    return value == kHanning ? kHanning : kNotch;
}

LONG filter(const MacroCall& c, const char* command, int kind)
{
    const Args a {c.request};
    SpectrumRecord& o = Tool().options;
    o.filterKind = kind;
    o.window = windowOf(a.i16(0));
    // The transition shares the flags' low byte: 0-50 as the dialog allows.
    o.transition = std::clamp(a.i16(1), 0, 50);
    if (kind == kHighPass)
        o.keepZero = a.i16(2) != 0;
    if (kind == kSpikeCut || kind == kSpikeBoost)
        o.symmetric = a.i16(2) != 0;
    o.boost = kind == kSpikeBoost ? 1 : 0;
    CORIMG image = -1;
    SpectrumRecord* record = ActiveSpectrum(c.mainWindow, &image);
    if (!record)
        return said(command, -7, "the active image is not a spectrum");
    const int rc = ApplyFilter(c.mainWindow, record, image);
    if (rc < 0)
        return said(command, rc, rc == -7 ? "the spectrum has no data to filter" : "the display cannot be rewritten");
    return 0;
}

// The menu item's entry, also reached by VtFftShow.  The tool's own call
// goes here and not to the exported InterfaceFunction: every tool library
// exports one, and the system's loader may bind a call by that name to
// another library's (the file library's, which the program loads first).
int openFromMenu(HWND mainWindow, int code, ProgressCallback progress)
{
    if (code != 100)
        return -1;
    firstUse(mainWindow);
    Tool().progress = progress;
    OpenToolWindow(mainWindow);
    return -1;
}

} // namespace

} // namespace fft

using namespace fft;

namespace vtfft32 {

LONG serveVtFftForward(const MacroCall& c)
{
    const Args a {c.request};
    SpectrumRecord& o = Tool().options;
    static const int kKinds[6][2] = {{0, 0}, {kPhase, 0}, {kMagnitude, 0}, {kPhase, 1}, {kMagnitude, 1}, {kBoth, 1}};
    const int mode = a.i16(0);
    if (mode >= 1 && mode <= 5) {
        o.displayKind = kKinds[mode][0];
        o.floatData = kKinds[mode][1];
    }
    o.halfPlane = a.i16(1) != 0 ? 0 : 1;
    const int rc = Forward(c.mainWindow);
    switch (rc) {
    case -6:
        return said("VtFftForward", rc, "no active image window");
    case -7:
        return said("VtFftForward", rc, "the area cannot be opened");
    case -8:
        return said("VtFftForward", rc, "the transform or the display failed");
    default:
        return rc;
    }
}

LONG serveVtFftHiPass(const MacroCall& c)
{
    return filter(c, "VtFftHiPass", kHighPass);
}

LONG serveVtFftLoPass(const MacroCall& c)
{
    return filter(c, "VtFftLoPass", kLowPass);
}

LONG serveVtFftSpikeCut(const MacroCall& c)
{
    return filter(c, "VtFftSpikeCut", kSpikeCut);
}

LONG serveVtFftSpikeBoost(const MacroCall& c)
{
    return filter(c, "VtFftSpikeBoost", kSpikeBoost);
}

LONG serveVtFftInverse(const MacroCall& c)
{
    const Args a {c.request};
    CORIMG image = -1;
    SpectrumRecord* record = ActiveSpectrum(c.mainWindow, &image);
    if (!record)
        return noSpectrum(c.mainWindow, "VtFftInverse");
    SpectrumRecord& o = Tool().options;
    const int destination = a.i16(0);
    if (destination == -1) {
        record->outputWindow = record->sourceWindow;
    } else if (destination == -2 || destination == -3) {
        record->outputWindow = nullptr;
    } else if (destination >= 0) {
        const HWND window = reinterpret_cast<HWND>(
            pfx::Request(c.mainWindow, REQ_WINDOW_BY_DOC_ID, static_cast<LPARAM>(destination)));
        if (!window || WindowImage(c.mainWindow, window) < 0)
            return said("VtFftInverse", -1, "no image window has that document id");
        record->outputWindow = window;
    }
    if (destination >= -3)
        o.floatOutput = destination == -3 ? 1 : 0;
    o.keepData = a.i16(1) != 0 ? 1 : 0;
    record->floatOutput = o.floatOutput;
    record->keepData = o.keepData;
    const int rc = Inverse(c.mainWindow, record, image);
    switch (rc) {
    case -1:
        return said("VtFftInverse", rc, "no window resulted");
    case -6:
        return said("VtFftInverse", rc, "the spectrum has no Fourier data");
    case -7:
        return said("VtFftInverse", rc, "the size of the Fourier data is unknown");
    case -8:
        return said("VtFftInverse", rc, "an image, area or transform failed");
    default:
        return rc;
    }
}

LONG serveVtFftLoad(const MacroCall& c)
{
    const std::optional<std::string> path = commandPath(c, kStrLoadTitle, FILEDLG_OPEN);
    if (!path)
        return 0;
    const int rc = Load(c.mainWindow, *path);
    if (rc < 0)
        return said("VtFftLoad", rc, ("the file \"" + *path + "\" could not be read").c_str());
    return rc;
}

LONG serveVtFftSave(const MacroCall& c)
{
    CORIMG image = -1;
    SpectrumRecord* record = ActiveSpectrum(c.mainWindow, &image);
    if (!record)
        return noSpectrum(c.mainWindow, "VtFftSave");
    if (record->partner < 0)
        return said("VtFftSave", -6, "the spectrum has no Fourier data; nothing was saved");
    const std::optional<std::string> path = commandPath(c, kStrSaveTitle, 0);
    if (!path)
        return 0;
    const int rc = SaveData(image, *record, *path);
    if (rc < 0)
        return said("VtFftSave", rc, ("the file \"" + *path + "\" could not be written").c_str());
    return 0;
}

LONG serveVtFftShow(const MacroCall& c)
{
    const Args a {c.request};
    ToolState& t = Tool();
    if (a.i16(0) == 0) {
        if (t.dialog && IsWindow(t.dialog))
            SendMessage(t.dialog, WM_COMMAND, IDCANCEL, 0);
        return 0;
    }
    if (!t.dialog || !IsWindow(t.dialog))
        openFromMenu(c.mainWindow, 100, t.progress);
    return 0;
}

LONG serveVtFftTag(const MacroCall& c)
{
    const Args a {c.request};
    const int rc = Tag(c.mainWindow, a.i16(0), a.i16(1), a.i16(2));
    switch (rc) {
    case -2:
        return said("VtFftTag", rc, "no active image, or no image window has that document id");
    case -7:
        return said("VtFftTag", rc,
            "the images must be floating point of one size with power-of-two sides, one phase (1) and one magnitude "
            "(2)");
    case -8:
        return said("VtFftTag", rc, "no memory for a spectrum record");
    case -9:
        return said("VtFftTag", rc, "an image already is a spectrum");
    default:
        return rc;
    }
}

} // namespace vtfft32

namespace fft {

int FftTool::menu(const pfx::MenuCall& call)
{
    return openFromMenu(call.mainWindow, call.code, call.progress);
}

LONG FftTool::beginCommand(const MacroCall& call)
{
    firstUse(call.mainWindow);
    state.progress = pfx::ProgressOf(call.progress);
    return 0;
}

int FftTool::event(HWND window, int, int, UINT event, WPARAM wParam, LPARAM lParam)
{
    ToolState& t = state;
    const HWND app = t.app;
    switch (event) {
    case TE_IMAGE_CLOSED:
        ReleaseSpectrum(app, WindowImage(app, window));
        return 0;
    case TE_APP_EXIT: {
        WriteSettings(app);
        ResetActivePattern(app);
        if (t.dialog && IsWindow(t.dialog))
            DestroyWindow(t.dialog);
        t.dialog = nullptr;
        const int slot = t.clientSlot;
        t.clientSlot = -1;
        if (slot >= 0)
            pfx::Request(app, REQ_UNREGISTER_CLIENT, slot);
        return 0;
    }
    case TE_AOI_CHANGED:
        if ((wParam == REQ_SET_AOI || wParam == REQ_AOI_TOOL) && lParam != 0)
            UpdateFrame();
        return 0;
    case TE_CLOSE_TOOLS:
        if (t.dialog && IsWindow(t.dialog))
            DestroyWindow(t.dialog);
        t.dialog = nullptr;
        return 0;
    case TE_HELP_CONTEXT:
        pfx::AnswerHelpContext(lParam, kHelpContext);
        return 0;
    case WM_ENABLE:
    case WM_PAINT:
    case WM_MOUSEMOVE:
    case WM_MDIACTIVATE:
        return static_cast<int>(WindowMessage(window, event, wParam, lParam));
    default:
        return 0;
    }
}

} // namespace fft

PFX_INTERFACE_FUNCTION(FftTool)
PFX_MACRO_ENTRY(MacroExecFunction, FftTool, vtfft32::kMacroExecFunctionHandlers)
PFX_CLIENT_PROC(fftClientProc, FftTool)

// For the tests in the program: the records alive, and a copy of an image's
// spectrum record (1), or 0 when the image is not a spectrum.
PFX_EXPORT(int, FftCoreRecordCount, (), (), -1)
{
    return RecordCount();
}

PFX_EXPORT(int, FftCoreSpectrumOf, (CORIMG image, SpectrumRecord* out), (image, out), 0)
{
    const SpectrumRecord* record = RecordOf(image);
    if (!record)
        return 0;
    if (out)
        *out = *record;
    return 1;
}
