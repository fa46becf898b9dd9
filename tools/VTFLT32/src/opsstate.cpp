// The image operations' tool state, stored settings and client procedure.
//
// The tool state of a main window is one configuration block of the window
// ("OPSENVPTRLO"), made zero-filled on first use.  Each open dialog owns a
// record allocated with new: the state points to it while the dialog lives,
// and the dialog's destruction writes its settings, deletes the record and
// clears the state's pointer.
#include "opshook.h"
#include "kspfx/host.h"
#include "kspfx/tool.h"

#include "vtproto/apprequest.h"
#include "vtutil/imageprops.h"
#include "vtutil/placement.h"

#include <vtsys/winbase.h>
#include <vtsys/winuser.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <new>

// Keeps one state block per main window, opens the image operation and background dialogs on it,
// and passes program events on to whichever of them is open. OpenOpsTool finds or makes the block,
// fills a new record from the profile, creates the dialog and registers this procedure once as a
// client. From then on each event looks the state up again from the window and reaches the dialogs
// through the records it points to. ReleaseOpsState undoes this in order: dialogs, client slot,
// then the block itself, so nothing may use the state pointer afterwards.
VT_EXPORT int WINAPI OpsClientProc(HWND window, int slot, int flag, UINT event, WPARAM wParam, LPARAM lParam);

namespace flt {

namespace {

// Finding, creating and destroying the block all go by this one key, so the three must keep using
// the same constant.
constexpr const char* kStateName = "OPSENVPTRLO";

constexpr LPCSTR kIniSection = "OPSLIB";
constexpr int kNumberFlags = 16393;
constexpr int kOpsHelpContext = 176;
constexpr int kBackHelpContext = 19;

// A number of the file; `fallback` when the text is no finite number.
double readReal(const char* key, const char* fallbackText, double fallback, const std::string& ini)
{
    // A longer text is cut to 63 characters. Trailing letters are tolerated, so "12abc" reads as
    // 12, while "abc", "nan" and an overflowing "1e999" give the fallback.
    char text[64] = {};
    GetPrivateProfileString(kIniSection, key, fallbackText, text, sizeof text, ini.c_str());
    char* end = nullptr;
    const double value = std::strtod(text, &end);
    return end != text && std::isfinite(value) ? value : fallback;
}

void writeInt(const char* key, int value, const std::string& ini)
{
    pfx::WriteProfileInt(ini, kIniSection, key, value);
}

bool dialogOpen(const OpsSettings* r)
{
    // IsWindow catches a handle whose window has gone while the record still holds it.
    return r && r->dialog && IsWindow(r->dialog);
}

// The dialog closed as its Close button closes it; a record left without a
// window is freed here.
void closeDialog(OpsSettings*& record)
{
    // The parameter is a reference to the state's own pointer. DestroyWindow runs the dialog's
    // destruction before it returns, which can delete the record and null that pointer, so the
    // next test must read it afresh; with a copy the record would be deleted twice.
    if (dialogOpen(record))
        DestroyWindow(record->dialog);
    if (record && !dialogOpen(record)) {
        delete record;
        record = nullptr;
    }
}

void refreshOpsDialog(OpsToolState& s, int event)
{
    OpsSettings* r = s.ops;
    if (!dialogOpen(r))
        return;
    // At a close event with one image window or none counted, the tool closes instead of
    // refreshing. The record may be deleted by then, so r must not be used after closeDialog.
    if (event == TE_IMAGE_CLOSED && pfx::ImageWindowCount(s.app) <= 1) {
        closeDialog(s.ops);
        return;
    }
    FillOperandLists(r->dialog, *r, event);
    UpdateOpsDialog(r->dialog, *r, true);
    BuildOperationLabel(r->dialog, *r);
}

} // namespace

OpsSettings DefaultOpsSettings()
{
    // The empty braces initialise the fields not set below too, so the dialog handle starts as no
    // window rather than as garbage.
    OpsSettings s {};
    s.operation = kDefaultOperation;
    s.destination = kToFirstOperand;
    s.scale = 1;
    s.backMethod = 1;
    return s;
}

OpsToolState* FindOpsState(HWND app)
{
    return FindState<OpsToolState>(app, kStateName);
}

OpsToolState* GetOrCreateOpsState(HWND app)
{
    // The slot needs -1 explicitly: the block starts zero-filled, and 0 would count as a
    // registered slot in RegisterOpsClient and ReleaseOpsState.
    return FindOrCreateState<OpsToolState>(app, kStateName, [](OpsToolState& s) { s.clientSlot = -1; });
}

void ReleaseOpsState(HWND app)
{
    OpsToolState* s = FindOpsState(app);
    if (!s)
        return;
    // The dialogs go first because their destruction still writes to the state, which
    // DestroyStateBlock takes away at the end.
    closeDialog(s->ops);
    closeDialog(s->back);
    if (s->clientSlot != -1)
        pfx::Request(app, REQ_UNREGISTER_CLIENT, s->clientSlot);
    s->clientSlot = -1;
    DestroyStateBlock(app, kStateName);
}

void ReadOpsSettings(HWND app, OpsSettings& r)
{
    // Without a profile path the record keeps what the caller put in it, which for OpenOpsTool is
    // the defaults.
    const std::string ini = ProfilePath(app);
    if (ini.empty())
        return;
    // A hand-edited file may hold anything: what names no operation or
    // destination falls back to the default.
    const int operation = static_cast<int>(GetPrivateProfileInt(kIniSection, "OpsId", kDefaultOperation, ini.c_str()));
    r.operation = RowOfButton(operation) >= 0 ? operation : kDefaultOperation;
    r.numberMode = GetPrivateProfileInt(kIniSection, "Monadic", 0, ini.c_str()) != 0 ? 1 : 0;
    const int destination
        = static_cast<int>(GetPrivateProfileInt(kIniSection, "OpsDest", kToFirstOperand, ini.c_str()));
    // The range test relies on the destination constants being consecutive from kToFirstOperand to
    // kToFloatImage.
    r.destination = destination >= kToFirstOperand && destination <= kToFloatImage ? destination : kToFirstOperand;
    const int integer = static_cast<int>(GetPrivateProfileInt(kIniSection, "iValue", 0, ini.c_str()));
    // Clamped before the cast, which would otherwise wrap: 70000 becomes 65535 here, not 4464, and
    // -5 becomes 0.
    const auto value = static_cast<uint16_t>(integer < 0 ? 0 : integer > 65535 ? 65535 : integer);
    r.intValues[0] = r.intValues[1] = r.intValues[2] = value;
    const double real = readReal("dValue", "0", 0, ini);
    r.realValues[0] = r.realValues[1] = r.realValues[2] = real;
    r.offset = readReal("Offset", "0", 0, ini);
    r.scale = readReal("Scale", "1", 1, ini);
    r.direct = GetPrivateProfileInt(kIniSection, "bAsIs", 0, ini.c_str()) != 0 ? 1 : 0;
}

void WriteOpsSettings(HWND app, const OpsSettings& r)
{
    const std::string ini = ProfilePath(app);
    if (ini.empty())
        return;
    writeInt("OpsId", r.operation, ini);
    writeInt("Monadic", r.numberMode, ini);
    writeInt("OpsDest", r.destination, ini);
    // One value stands for all three elements: if they differ, only the first is stored, and
    // ReadOpsSettings copies it to the other two.
    writeInt("iValue", r.intValues[0], ini);
    WritePrivateProfileString(kIniSection, "dValue", Number(r.realValues[0], kNumberFlags).c_str(), ini.c_str());
    WritePrivateProfileString(kIniSection, "Offset", Number(r.offset, kNumberFlags).c_str(), ini.c_str());
    WritePrivateProfileString(kIniSection, "Scale", Number(r.scale, kNumberFlags).c_str(), ini.c_str());
    writeInt("bAsIs", r.direct, ini);
}

void RegisterOpsClient(OpsToolState& s)
{
    // Both dialogs share one registration, so opening the second one does not register again.
    if (s.clientSlot == -1)
        s.clientSlot = RegisterClient(s.app, &OpsClientProc);
}

void OpsMessage(HWND app, HWND dialog, UINT textId)
{
    // The main window is enabled again only if it was enabled before, so a caller that had already
    // disabled it finds it still disabled.
    const bool wasEnabled = app && IsWindowEnabled(app);
    if (app)
        EnableWindow(app, FALSE);
    Message(app, dialog, textId, MB_OK | MB_ICONEXCLAMATION);
    if (app && wasEnabled)
        EnableWindow(app, TRUE);
}

int OpenOpsTool(HWND app, int code, ProgressCallback callback)
{
    OpsToolState* s = GetOrCreateOpsState(app);
    if (!s)
        return -1;
    // The callback is replaced even when the dialog turns out to be open already.
    s->progress = callback;
    const bool operations = code == 102;
    // A reference to the state's pointer, so the assignment of the new record below is at once
    // visible to the dialog code through the state.
    OpsSettings*& record = operations ? s->ops : s->back;
    if (record) {
        // An existing record means no second dialog: its window is brought forward and the
        // settings are not read again.
        if (dialogOpen(record))
            SetActiveWindow(record->dialog);
        return -1;
    }
    record = new (std::nothrow) OpsSettings(DefaultOpsSettings());
    if (!record)
        return -1;
    // The settings are read before the dialog is created, so that it can show them as it comes up.
    if (operations)
        ReadOpsSettings(app, *record);
    else
        ReadBackSettings(app, *record);
    const HWND dialog = operations ? CreateOpsDialog(*s) : CreateBackDialog(*s);
    if (!dialog) {
        // The dialog's destruction may have taken the record already.
        delete (operations ? s->ops : s->back);
        (operations ? s->ops : s->back) = nullptr;
        return -1;
    }
    // Recorded only once the dialog exists, so a failed opening leaves no statement in the macro.
    pfx::Record(app, operations ? "VtOpShow(1)" : "VtOpShow(3)", MACRO_KIND_CONFIRM);
    RegisterOpsClient(*s);
    return -1;
}

void OpsDialogActivated(HWND dialog, const OpsToolState& state, WPARAM wParam, int lastActive)
{
    if (LOWORD(wParam) == WA_INACTIVE)
        return;
    // The flag lives in the operations record even when the background dialog is the one
    // activated. OpsClientProc reads it to choose the help context and to decide on passing colour
    // changes.
    if (state.ops)
        state.ops->lastActive = lastActive;
    FrontToolDialog(dialog, state.app, state.clientSlot);
}

} // namespace flt

using namespace flt;

// Declared through the tool kit: nothing leaves it by exception.
PFX_CLIENT_PROC_BODY(OpsClientProc)
{
    // Events 10 and 2004 come with the main window itself.
    const HWND app = event == WM_ENABLE || event == TE_APP_EXIT ? window : ClientMainWindow(window);
    OpsToolState* s = FindOpsState(app);
    if (!s)
        return 0;
    switch (event) {
    case WM_ENABLE:
        if (dialogOpen(s->ops))
            EnableWindow(s->ops->dialog, static_cast<BOOL>(wParam));
        BackDialogEvent(*s, static_cast<int>(event), wParam, lParam);
        break;
    case WM_SYSCOLORCHANGE:
        if (dialogOpen(s->ops) && s->ops->lastActive)
            SendMessage(s->ops->dialog, WM_SYSCOLORCHANGE, wParam, lParam);
        BackDialogEvent(*s, static_cast<int>(event), wParam, lParam);
        break;
    case 546:
        // An event that names the receiving window itself in wParam is ignored.
        if (window == reinterpret_cast<HWND>(wParam))
            break;
        refreshOpsDialog(*s, static_cast<int>(event));
        BackDialogEvent(*s, static_cast<int>(event), wParam, lParam);
        break;
    case TE_IMAGE_CLOSED:
        refreshOpsDialog(*s, static_cast<int>(event));
        BackDialogEvent(*s, static_cast<int>(event), wParam, lParam);
        break;
    case TE_APP_EXIT:
        // The state is gone after this call, so s must not be touched again in this event.
        ReleaseOpsState(app);
        break;
    case TE_SEQUENCE_UPDATE:
        // A sequence update matters only when it concerns the active image window.
        if (reinterpret_cast<HWND>(lParam) == ActiveWindow(app)) {
            if (dialogOpen(s->ops))
                BuildOperationLabel(s->ops->dialog, *s->ops);
            BackDialogEvent(*s, static_cast<int>(event), wParam, lParam);
        }
        break;
    case TE_CLOSE_TOOLS:
        closeDialog(s->ops);
        closeDialog(s->back);
        break;
    case TE_HELP_CONTEXT:
        // The answer goes back through the pointer. The operations dialog wins if it was the last
        // active one; when neither branch applies, the caller's value stays.
        if (auto* context = reinterpret_cast<int*>(lParam)) {
            if (dialogOpen(s->ops) && s->ops->lastActive)
                *context = kOpsHelpContext;
            else if (dialogOpen(s->back))
                *context = kBackHelpContext;
        }
        break;
    default:
        break;
    }
    return 0;
}
