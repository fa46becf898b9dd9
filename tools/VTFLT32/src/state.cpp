// The tool state of a main window, the main program's requests, the
// tool's texts, message boxes, recording and the output line.
#include "kspfx/host.h"
#include "flt.h"
#include "tool.h"

#include "opxaoi.h"
#include "vtproto/apprequest.h"
#include "vtutil/files.h"
#include "vtutil/imageprops.h"
#include "vtutil/placement.h"
#include "vtmcall32.h"

#include "ksedit.h"

#include <vtsys/winuser.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>

namespace flt {

namespace {

// Keeps one FilterToolState per main window in a named configuration block and holds the helpers
// the tool's dialogs and commands share. FindFilterState, GetOrCreateFilterState and
// ReleaseFilterState must use the same block name, or they would miss each other's state. The
// helpers reach the main program through requests and window messages, so they take its window as
// app. A null app means there is no main program: the block calls then find or create nothing, and
// Message answers without showing a box.
constexpr const char* kStateName = "FLTENVPTRLO";

const VtStringEntry kStateStrings[] = {
    {kStrSelectOperation, "演算を選択"},
    {kStrSourceError, "ｿｰｽ画像ｵｰﾌﾟﾝ時のｴﾗｰ"},
    {kStrSecondError, "第2の画像ｵｰﾌﾟﾝ時のｴﾗｰ"},
    {kStrOutOfMemory, "ﾒﾓﾘ不足です"},
    {kStrSequence, "ｼｰｹﾝｽに適用"},
    {kStrDisplayedFrame, "現在の表示ﾌﾚｰﾑに適用"},
    {10678, "ﾊﾞｰｼﾞｮﾝが違います"},
};

const StringTable g_stateStrings(kStateStrings);

} // namespace

void SetCreationDefaults(FilterToolState& s)
{
    // Clears the whole set first, so a field not named below cannot keep a value from earlier use.
    s.current = FilterParams {};
    s.current.filterId = kLoPass;
    s.current.sizeX = 3;
    s.current.sizeY = 3;
    s.current.strength = 10;
    s.current.passes = 1;
    s.current.threshold = 128;
    s.current.shape = kShape3x3Cross;
    s.current.background = 1;
    s.current.objectWidth = 20;
    s.current.distanceType = 0;
    s.localEq = LocalEq {30, 5, 1, 1.5};
    // Slots and image handles count from 0, so "none" has to be -1; RegisterClient returns the
    // same value when it gets no slot.
    s.clientSlot = -1;
    s.previewSource = -1;
    s.previewImage = -1;
    s.optionTemplate = -1;
    s.lastFrame = -1;
    s.lastResult = 0;
}

FilterToolState* FindFilterState(HWND app)
{
    return FindState<FilterToolState>(app, kStateName);
}

FilterToolState* GetOrCreateFilterState(HWND app)
{
    return FindOrCreateState<FilterToolState>(app, kStateName, [](FilterToolState& s) {
        // SetCreationDefaults leaves instance alone, so it is set here.
        s.instance = Module();
        SetCreationDefaults(s);
    });
}

void ReleaseFilterState(HWND app)
{
    DestroyStateBlock(app, kStateName);
}

HINSTANCE Module()
{
    return reinterpret_cast<HINSTANCE>(GetModuleHandle("VTFLT32"));
}

int ImageType(CORIMG image)
{
    return CorImgTypeOf(image);
}

LONG FrameCount(CORIMG image)
{
    LONG count = 0;
    // A negative handle is never passed on. It gives 0, as a failed query does, so callers cannot
    // tell the two apart.
    return image >= 0 && CorImgControl(image, COR_CTL_FRAME_COUNT, 0, 0, &count) == 0 ? count : 0;
}

void ScopedArea::close()
{
    if (m_area)
        OpxAoiCloseArea(m_area);
    // Cleared so that a second close does not hand the same area back again.
    m_area = nullptr;
}

std::string Text(UINT id)
{
    return vtutil::LoadText(Module(), id);
}

int Message(HWND app, HWND owner, const std::string& message, UINT flags, UINT captionId)
{
    // The low four bits hold the button set; icon bits would spoil the comparison below. MB_YESNO
    // with MB_ICONQUESTION is 0x24, and 0x24 & 0x0F leaves 4, MB_YESNO.
    const UINT buttons = flags & 0x0F;
    if (!app || pfx::MacroRunning(app)) {
        // Nobody is there to answer while a macro runs: say it on the error
        // output, and a question counts as No.
        std::fprintf(stderr, "Filters: %s\n", message.c_str());
        CountSaid();
        // Even a plain MB_OK box answers IDCANCEL here, so a caller must not wait for IDOK.
        return buttons == MB_YESNO || buttons == MB_YESNOCANCEL ? IDNO : IDCANCEL;
    }
    if (captionId != 0)
        return MessageBox(owner ? owner : app, message.c_str(), Text(captionId).c_str(), flags);
    // The preset text remains if the request writes nothing. The request carries no length, so the
    // buffer must keep the agreed REQ_TEXT_BUFFER_SIZE.
    char caption[REQ_TEXT_BUFFER_SIZE] = "Vistrel Prime";
    pfx::Request(app, REQ_GET_CAPTION, reinterpret_cast<LPARAM>(caption));
    caption[sizeof caption - 1] = '\0';
    return MessageBox(owner ? owner : app, message.c_str(), caption, flags);
}

int Message(HWND app, HWND owner, UINT textId, UINT flags)
{
    return Message(app, owner, Text(textId), flags);
}

// Headless, the output window's text goes to standard output.
void OutputLine(HWND app, const std::string& line)
{
    if (!app) {
        std::fprintf(stderr, "Filters: %s\n", line.c_str());
        return;
    }
    // A named string, because args carries only its address and the text must live until
    // SendMessage returns.
    const std::string textLine = line + "\r\n";
    MacroCommandArgs args {};
    args.argCount = 2;
    args.values[0] = reinterpret_cast<LONG_PTR>(textLine.c_str());
    args.values[1] = -1;
    SendMessage(app, MSG_MACRO_COMMAND, static_cast<WPARAM>(26230), reinterpret_cast<LPARAM>(&args));
}

std::string Number(double value, int flags)
{
    char buffer[64] = {};
    ftoa(value, buffer, static_cast<WORD>(flags & ~FTOA_COMMA));
    return buffer;
}

// Returns the longest length up to limit at which UTF-8 text can be cut.
size_t CharacterBoundary(const std::string& text, size_t limit)
{
    // A cut never splits a character, and a character the end of the text
    // left incomplete is dropped.
    const auto continuation = [&](size_t i) { return (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80; };
    // Steps back from a continuation byte to its lead byte. For 61 E3 81 82 and limit 3, bytes 3
    // and 2 are continuations and byte 1 is a lead, so the cut is at 1.
    if (limit < text.size()) {
        while (limit > 0 && continuation(limit))
            --limit;
        return limit;
    }
    // The whole text fits, so only its last character is checked. For 61 E3 81 the lead E3 at
    // index 1 needs 3 bytes, 1 + 3 exceeds 3, and the result is 1.
    size_t start = text.size();
    while (start > 0 && text.size() - start < 4 && continuation(start - 1))
        --start;
    if (start == 0)
        return text.size();
    const auto lead = static_cast<unsigned char>(text[start - 1]);
    const size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
    return start - 1 + length <= text.size() ? text.size() : start - 1;
}

std::string WindowTitle(HWND app, HWND window, int room)
{
    std::string title = pfx::WindowTitle(app, window);
    // A negative room becomes 0; cast directly to size_t it would be a huge limit and nothing
    // would be cut.
    title.resize(CharacterBoundary(title, static_cast<size_t>(std::max(room, 0))));
    return title;
}

void AddWindowItems(HWND dialog, int id, HWND app, std::span<const HWND> windows)
{
    for (HWND window : windows) {
        const std::string title = WindowTitle(app, window);
        // The answer is the index where the item landed, which in a sorted box need not be the
        // last. A negative answer is an error, and that window gets no item data.
        const LRESULT item = SendDlgItemMessage(dialog, id, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(title.c_str()));
        if (item >= 0)
            SendDlgItemMessage(dialog, id, CB_SETITEMDATA, static_cast<WPARAM>(item), reinterpret_cast<LPARAM>(window));
    }
}

// Keeps operand if its window is still listed, otherwise replaces it with windows[fallback], or
// null when fallback is past the end.
void FillWindowList(HWND dialog, int id, HWND app, const std::vector<HWND>& windows, size_t fallback, HWND& operand)
{
    SendDlgItemMessage(dialog, id, CB_RESETCONTENT, 0, 0);
    AddWindowItems(dialog, id, app, windows);
    int selected = -1;
    // Searches by item data, since an item's index in the box may differ from its index in
    // windows.
    const auto selectOperand = [&] {
        for (LRESULT i = 0, n = SendDlgItemMessage(dialog, id, CB_GETCOUNT, 0, 0); operand && i < n; ++i)
            if (reinterpret_cast<HWND>(SendDlgItemMessage(dialog, id, CB_GETITEMDATA, static_cast<WPARAM>(i), 0))
                == operand)
                selected = static_cast<int>(i);
    };
    selectOperand();
    if (selected < 0) {
        operand = fallback < windows.size() ? windows[fallback] : nullptr;
        selectOperand();
    }
    // With no match selected is still -1, which clears the box's selection.
    SendDlgItemMessage(dialog, id, CB_SETCURSEL, static_cast<WPARAM>(selected), 0);
}

bool WaitForUser(HWND app, UINT textId)
{
    const std::string text = Text(textId);
    return SendMessage(app, MSG_MACRO_MESSAGE, 0, reinterpret_cast<LPARAM>(text.c_str())) != 0;
}

void EndToolDialog(HWND dialog, HWND app, const char* section, const char* key, const char* statement,
    const std::function<void()>& free)
{
    // The placement is read while the dialog's window still exists, and the main program lets go
    // of the dialog before free runs. The statement is recorded last, so it must not point into
    // anything free releases.
    SaveWindowPlacement(dialog, app, section, key);
    pfx::Request(app, REQ_SET_FRONT_WINDOW, 0);
    pfx::Request(app, REQ_SET_ACTIVE_SLOT, -1);
    free();
    ReleaseMacroWait(app);
    pfx::Record(app, statement, MACRO_KIND_RESULT);
}

void CloseToolDialog(HWND dialog, HWND app, const char* section, const char* key)
{
    if (!dialog || !IsWindow(dialog))
        return;
    SaveWindowPlacement(dialog, app, section, key);
    DestroyWindow(dialog);
}

void FrontToolDialog(HWND dialog, HWND app, int slot)
{
    // EndToolDialog undoes both requests with 0 and -1.
    pfx::Request(app, REQ_SET_FRONT_WINDOW, reinterpret_cast<LPARAM>(dialog));
    pfx::Request(app, REQ_SET_ACTIVE_SLOT, slot);
}

HWND ClientMainWindow(HWND window)
{
    const HWND app = GetHwndAppFromWs(window);
    return app ? app : window;
}

void ReleaseMacroWait(HWND app)
{
    // The same message as in WaitForUser, but with -1 and no text.
    if (app)
        SendMessage(app, MSG_MACRO_MESSAGE, static_cast<WPARAM>(-1), 0);
}

int RegisterClient(HWND app, ToolClientProc procedure)
{
    ClientRegistration registration {CLIENT_TYPE_FOLLOWS, procedure};
    const LRESULT slot = pfx::Request(app, REQ_REGISTER_CLIENT, reinterpret_cast<LPARAM>(&registration));
    // An answer outside 0 to TOOL_EVENT_SLOTS - 1 becomes -1, so a caller has one failure value to
    // test.
    return slot >= 0 && slot < TOOL_EVENT_SLOTS ? static_cast<int>(slot) : -1;
}

double FieldValue(HWND dialog, int id)
{
    return KseValue(dialog, id);
}

void SetFieldValue(HWND dialog, int id, double value)
{
    KseSetValue(dialog, id, value);
}

// The configuration-block calls take the name's address; each call hands
// its own copy.
void* FindStateBlock(HWND app, const char* name)
{
    LPCSTR key = name;
    return app ? GetCnf(app, &key) : nullptr;
}

void* CreateStateBlock(HWND app, const char* name, DWORD size)
{
    LPCSTR key = name;
    return app ? CreateCnf(app, &key, size) : nullptr;
}

void DestroyStateBlock(HWND app, const char* name)
{
    LPCSTR key = name;
    if (app)
        DestroyCnf(app, &key);
}

} // namespace flt
