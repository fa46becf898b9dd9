/*
 * Turns the model's calls into calls through function pointers kept in the shared model state, so
 * the model needs no link to the window layer. Each wrapper tests its pointer first, which lets
 * the model run with no port or with one filled in only partly. Most wrappers then do nothing,
 * while those that owe the caller an answer or a result supply a neutral one. Two installers fill
 * two separate sets of pointers, and either can be replaced without touching the other.
 */
#include "model/port.h"
#include "model/record.h"
#include "model/state.h"

#include <cstdio>

namespace {

// A reference to the live port, fetched anew by each wrapper, so a newly installed port takes
// effect from the next call.
const ModelPort& port()
{
    return Model().port;
}

// The answer of a box nobody sees: its default button.
int defaultAnswer(UINT style)
{
    // Zero marks a button the box does not have; plain MB_OK and unlisted types keep IDOK alone.
    int buttons[3] = {IDOK, 0, 0};
    switch (style & MB_TYPEMASK) {
    case MB_OKCANCEL:
        buttons[1] = IDCANCEL;
        break;
    case MB_ABORTRETRYIGNORE:
        buttons[0] = IDABORT, buttons[1] = IDRETRY, buttons[2] = IDIGNORE;
        break;
    case MB_YESNOCANCEL:
        buttons[0] = IDYES, buttons[1] = IDNO, buttons[2] = IDCANCEL;
        break;
    case MB_YESNO:
        buttons[0] = IDYES, buttons[1] = IDNO;
        break;
    case MB_RETRYCANCEL:
        buttons[0] = IDRETRY, buttons[1] = IDCANCEL;
        break;
    default:
        break;
    }
    // The MB_DEFBUTTON bits count in steps of 0x100, so the shift gives a zero-based index:
    // MB_YESNO with MB_DEFBUTTON2 gives 1, hence IDNO. MB_DEFBUTTON4 gives 3 and is stopped before
    // the array is read; it and a missing button fall back to the first.
    const UINT which = (style & MB_DEFMASK) >> 8;
    return which < 3 && buttons[which] ? buttons[which] : buttons[0];
}

int WINAPI quietProgress(int, LPARAM, LPARAM, LPARAM)
{
    return 0;
}

} // namespace

void InstallModelPort(const ModelPort& installed)
{
    // The whole structure is overwritten, not merged: a pointer left null here switches off the
    // one installed before.
    Model().port = installed;
}

void InstallModelRequestPort(const ModelRequestPort& installed)
{
    Model().requestPort = installed;
}

void ShowAoiTool(int shape, int state)
{
    if (port().selectAoiTool)
        port().selectAoiTool(shape, state);
}

void ShowMainTitle(const char* text)
{
    if (port().showMainTitle)
        port().showMainTitle(text);
}

void WindowRectOfImage(const ImageWindowRecord* record, int left, int top, int right, int bottom, RECT* out)
{
    if (port().imageToWindowRect)
        port().imageToWindowRect(record, left, top, right, bottom, out);
    else if (out)
        *out = RECT {};
}

bool OpenResultWindow(int image)
{
    if (!port().openResultWindow)
        return false;
    port().openResultWindow(image);
    return true;
}

void RetitleSequence(HWND view)
{
    if (port().retitleSequence)
        port().retitleSequence(view);
}

void RefreshSequence(HWND view)
{
    if (port().refreshSequence)
        port().refreshSequence(view);
}

std::vector<HWND> ImageViews()
{
    return port().imageViews ? port().imageViews() : std::vector<HWND> {};
}

ProgressCallback ToolProgressCallback()
{
    // Null can come from a missing pointer or from the port's own function; both end in
    // quietProgress, so the result can be called untested.
    ProgressCallback callback = port().progress ? port().progress() : nullptr;
    return callback ? callback : &quietProgress;
}

int Ask(HWND owner, const Question& question)
{
    if (port().ask)
        return port().ask(owner, question);
    std::fprintf(stderr, "%s: %s\n", question.caption.c_str(), question.text.c_str());
    return defaultAnswer(question.style);
}

void ViewChanged(HWND view, const RECT* imageArea)
{
    if (view && port().viewChanged)
        port().viewChanged(view, imageArea);
}

void ViewReplaced(HWND view)
{
    if (view && port().viewReplaced)
        port().viewReplaced(view);
}

void AllViewsChanged()
{
    if (port().allViewsChanged)
        port().allViewsChanged();
}

void UndoListChanged(HWND view)
{
    if (view && port().undoListChanged)
        port().undoListChanged(view);
}

void CloseView(HWND view)
{
    if (view && port().closeView)
        port().closeView(view);
}

void BringViewToFront(HWND view)
{
    if (view && port().bringViewToFront)
        port().bringViewToFront(view);
}

bool DragPending(HWND view)
{
    return view && port().dragPending && port().dragPending(view);
}

void Beep()
{
    if (port().beep)
        port().beep();
}

void SendStatement(const char* statement)
{
    // The recorder takes the text as a pointer packed into an LPARAM, as a window message would
    // carry it.
    if (port().recordStatement)
        port().recordStatement(statement);
    else
        HandleMacroRecord(nullptr, 0, reinterpret_cast<LPARAM>(statement));
}

void SendMacroMessage(const char* text)
{
    if (port().macroMessage)
        port().macroMessage(text);
}

void RunScriptLater(const std::string& file, const std::string& macro)
{
    if (port().runScriptLater)
        port().runScriptLater(file, macro);
}

void CloseMainLater()
{
    if (port().closeMainLater)
        port().closeMainLater();
}

void AttachActiveAoi()
{
    if (Model().requestPort.attachActiveAoi)
        Model().requestPort.attachActiveAoi();
}

void DrawToolOverlays(HDC dc)
{
    if (Model().requestPort.drawToolOverlays)
        Model().requestPort.drawToolOverlays(dc);
}
