// The tool state of a main window, the main program's requests, the
// tool's texts, message boxes, recording and the output line.
#include "flt.h"

#include "opxaoi.h"
#include "vtproto/apprequest.h"
#include "vtutil/files.h"
#include "vtutil/imageprops.h"
#include "vtmcall32.h"

#include <vtsys/winuser.h>

#include <cstdio>
#include <cstring>

namespace flt {

namespace {

LPCSTR g_stateName = "FLTENVPTRLO";

const VtStringEntry kStateStrings[] = {
    {10678, "ﾊﾞｰｼﾞｮﾝが違います"},
};

const StringTable g_stateStrings(kStateStrings);

} // namespace

void SetCreationDefaults(FilterToolState& s)
{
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
    s.clientSlot = -1;
    s.previewSource = -1;
    s.previewImage = -1;
    s.optionTemplate = -1;
    s.lastFrame = -1;
    s.lastResult = 0;
}

FilterToolState* FindFilterState(HWND app)
{
    return app ? static_cast<FilterToolState*>(GetCnf(app, &g_stateName)) : nullptr;
}

FilterToolState* GetOrCreateFilterState(HWND app)
{
    if (!app)
        return nullptr;
    if (FilterToolState* s = FindFilterState(app))
        return s;
    auto* s = static_cast<FilterToolState*>(CreateCnf(app, &g_stateName, sizeof(FilterToolState)));
    if (!s)
        return nullptr;
    s->app = app;
    s->instance = Module();
    SetCreationDefaults(*s);
    return s;
}

void ReleaseFilterState(HWND app)
{
    if (app)
        DestroyCnf(app, &g_stateName);
}

HINSTANCE Module()
{
    static HINSTANCE instance = reinterpret_cast<HINSTANCE>(GetModuleHandle("VTFLT32"));
    return instance;
}

LRESULT AppRequest(HWND app, UINT code, LPARAM argument)
{
    if (!app || !IsWindow(app))
        return 0;
    return SendMessage(app, MSG_APP_REQUEST, code, argument);
}

HWND ActiveWindow(HWND app)
{
    const LRESULT w = AppRequest(app, REQ_ACTIVE_WINDOW, 0);
    return w > 0 ? vtHandleFromId<HWND>(static_cast<uint32_t>(w)) : nullptr;
}

CORIMG ActiveImage(HWND app)
{
    const LRESULT image = AppRequest(app, REQ_ACTIVE_IMAGE, 0);
    return image > 0 ? static_cast<CORIMG>(image) : -1;
}

CORIMG WindowImage(HWND app, HWND window)
{
    if (!window)
        return -1;
    const LRESULT image = AppRequest(app, REQ_WINDOW_IMAGE, reinterpret_cast<LPARAM>(window));
    return image > 0 ? static_cast<CORIMG>(image) : -1;
}

int ImageType(CORIMG image)
{
    if (image < 0)
        return -1;
    LONG type = -1;
    if (CorImgControl(image, COR_CTL_TYPE, 0, 0, &type) != 0)
        return -1;
    return static_cast<int>(type);
}

LONG FrameCount(CORIMG image)
{
    LONG count = 0;
    return image >= 0 && CorImgControl(image, COR_CTL_FRAME_COUNT, 0, 0, &count) == 0 ? count : 0;
}

void ScopedArea::close()
{
    if (m_area)
        OpxAoiCloseArea(m_area);
    m_area = nullptr;
}

bool MacroRunning(HWND app)
{
    return AppRequest(app, REQ_MACRO_RUNNING, 0) != 0;
}

bool TemplateMode(HWND app)
{
    return AppRequest(app, REQ_TEMPLATE_RUNNING, 0) != 0;
}

std::string Text(UINT id)
{
    char buffer[1024];
    const int n = LoadString(Module(), id, buffer, sizeof buffer);
    if (n <= 0)
        return {};
    return std::string(buffer, static_cast<size_t>(n));
}

int Message(HWND app, HWND owner, const std::string& message, UINT flags, UINT captionId)
{
    const UINT buttons = flags & 0x0F;
    if (!app || MacroRunning(app)) {
        // Nobody is there to answer while a macro runs: say it on the error
        // output, and a question counts as No.
        std::fprintf(stderr, "Filters: %s\n", message.c_str());
        return buttons == MB_YESNO || buttons == MB_YESNOCANCEL ? IDNO : IDCANCEL;
    }
    if (captionId != 0)
        return MessageBox(owner ? owner : app, message.c_str(), Text(captionId).c_str(), flags);
    char caption[REQ_TEXT_BUFFER_SIZE] = "Vistrel Prime";
    AppRequest(app, REQ_GET_CAPTION, reinterpret_cast<LPARAM>(caption));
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
    const std::string textLine = line + "\r\n";
    MacroCommandArgs args {};
    args.argCount = 2;
    args.values[0] = reinterpret_cast<LONG_PTR>(textLine.c_str());
    args.values[1] = -1;
    SendMessage(app, MSG_MACRO_COMMAND, static_cast<WPARAM>(26230), reinterpret_cast<LPARAM>(&args));
}

void Record(HWND app, const std::string& statement, int kind)
{
    if (app)
        SendMessage(app, MSG_MACRO_RECORD, static_cast<WPARAM>(kind), reinterpret_cast<LPARAM>(statement.c_str()));
}

std::string Number(double value, int flags)
{
    char buffer[64] = {};
    ftoa(value, buffer, static_cast<WORD>(flags & ~FTOA_COMMA));
    return buffer;
}

} // namespace flt
