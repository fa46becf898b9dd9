// A tool library built only for tests.  It speaks the tool protocol the way
// a real tool does (version handshake, client registration) and records
// everything it receives, so tests can see what the main program sent.
//
// Behaviour switches (environment, read at each call):
//   VTTESTTOOL_EXPECT_VERSION   version the tool accepts (default 41)
//   VTTESTTOOL_REFUSE_CLOSE     "1": the client refuses TE_QUERY_CLOSE_APP
//   VTTESTTOOL_SEND_CLOSE       "1": the tool closes the main window from its call
//   VTTESTTOOL_LOG              file that receives a copy of every record
//   VTTESTTOOL_RECORD           "1": the tool sends three statements
//                               (MSG_MACRO_RECORD, kind 0) when it is started
//   VTTESTTOOL_AREA             "write": fills the area it is given with 200
//                               and sets the area's change mark;
//                               "unmodify": clears the active image's
//                               modified flag without touching the area
//   VTTESTTOOL_RESULT           "image": returns a new 8 x 6 grey image
//   VTTESTTOOL_TRANSIENT        "1": registers no client procedure (the
//                               program frees a transient tool after its call)
#include "vtproto/appmsg.h"
#include "corimg.h"
#include "vtproto/toolproto.h"
#include "vtsys/windows.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

std::string g_log;
int g_slot = -1;

void record(const char* format, ...) __attribute__((format(printf, 1, 2)));
void record(const char* format, ...)
{
    char line[256];
    va_list args;
    va_start(args, format);
    vsnprintf(line, sizeof line, format, args);
    va_end(args);
    g_log += line;
    g_log += '\n';
    if (const char* path = std::getenv("VTTESTTOOL_LOG"); path && *path) {
        if (std::FILE* f = std::fopen(path, "a")) {
            std::fprintf(f, "%s\n", line);
            std::fclose(f);
        }
    }
}

int expectedVersion()
{
    const char* v = std::getenv("VTTESTTOOL_EXPECT_VERSION");
    return v && *v ? std::atoi(v) : TOOL_INTERFACE_VERSION;
}

} // namespace

extern "C" __attribute__((visibility("default"))) int WINAPI Task1ClientProc(
    HWND, int slot, int flag, UINT event, WPARAM wParam, LPARAM lParam)
{
    record("client slot=%d flag=%d event=%u wParam=%lu lParam=%ld", slot, flag, event,
        static_cast<unsigned long>(wParam), static_cast<long>(lParam));
    if (event == TE_QUERY_CLOSE_APP && lParam) {
        const char* refuse = std::getenv("VTTESTTOOL_REFUSE_CLOSE");
        if (refuse && std::strcmp(refuse, "1") == 0)
            *reinterpret_cast<int*>(lParam) = 0;
    }
    return 0;
}

extern "C" __attribute__((visibility("default"))) int WINAPI InterfaceFunction(
    HINSTANCE, HWND mainWindow, UINT commandId, LPARAM area, LPARAM, int code, ProgressCallback progress)
{
    record("interface command=%u code=%d area=%ld progress=%d", commandId, code, static_cast<long>(area),
        progress ? 1 : 0);
    if (area) {
        RECT r {};
        CorImgAreaInfo(reinterpret_cast<CORAREA>(area), COR_CTL_AREA_RECT, 0, 0, &r);
        record("area rect %ld %ld %ld %ld", static_cast<long>(r.left), static_cast<long>(r.top),
            static_cast<long>(r.right), static_cast<long>(r.bottom));
    }
    const char* areaAction = std::getenv("VTTESTTOOL_AREA");
    if (areaAction && std::strcmp(areaAction, "write") == 0 && area) {
        const CORAREA a = reinterpret_cast<CORAREA>(area);
        RECT r {};
        CorImgAreaInfo(a, COR_CTL_AREA_RECT, 0, 0, &r);
        std::string row(static_cast<size_t>(r.right - r.left + 1), static_cast<char>(200));
        for (LONG y = 0; y <= r.bottom - r.top; ++y)
            CorImgWriteRow(a, y, row.data(), 0);
        CorImgAreaInfo(a, COR_CTL_AREA_SET_CHANGED, 1, 0, nullptr);
    } else if (areaAction && std::strcmp(areaAction, "unmodify") == 0) {
        const LRESULT image = SendMessage(mainWindow, MSG_APP_REQUEST, REQ_ACTIVE_IMAGE, 0);
        if (image >= 0)
            CorImgControl(static_cast<CORIMG>(image), COR_CTL_SET_MODIFIED, 0, 0, nullptr);
    }
    if (const char* result = std::getenv("VTTESTTOOL_RESULT"); result && std::strcmp(result, "image") == 0)
        return CorImgCreate(8, 6, IMC_GRAY, 0);
    const LRESULT version = SendMessage(mainWindow, MSG_APP_REQUEST, REQ_INTERFACE_VERSION, 1);
    if (version != expectedVersion()) {
        record("refused version=%ld", static_cast<long>(version));
        return -1;
    }
    if (const char* send = std::getenv("VTTESTTOOL_RECORD"); send && std::strcmp(send, "1") == 0) {
        static const char* const statements[] = {"VtTestStep(1)", "VtTestStep(2)", "VtTestStep(3)"};
        for (const char* statement : statements)
            SendMessage(mainWindow, MSG_MACRO_RECORD, 0, reinterpret_cast<LPARAM>(statement));
        record("recorded 3");
    }
    if (const char* close = std::getenv("VTTESTTOOL_SEND_CLOSE"); close && std::strcmp(close, "1") == 0) {
        SendMessage(mainWindow, WM_CLOSE, 0, 0);
        record("close sent, main window %s", IsWindow(mainWindow) ? "open" : "gone");
        return 0;
    }
    const char* transient = std::getenv("VTTESTTOOL_TRANSIENT");
    if (g_slot < 0 && !(transient && std::strcmp(transient, "1") == 0)) {
        ClientRegistration registration {CLIENT_TYPE_ALL, &Task1ClientProc};
        g_slot = static_cast<int>(
            SendMessage(mainWindow, MSG_APP_REQUEST, REQ_REGISTER_CLIENT, reinterpret_cast<LPARAM>(&registration)));
        record("registered slot=%d", g_slot);
    }
    return 0;
}

// Copies the record of calls; returns its full length.
extern "C" __attribute__((visibility("default"))) int VtTestToolLog(char* buffer, int size)
{
    if (buffer && size > 0) {
        const size_t n = std::min(g_log.size(), static_cast<size_t>(size - 1));
        std::memcpy(buffer, g_log.data(), n);
        buffer[n] = 0;
    }
    return static_cast<int>(g_log.size());
}

extern "C" __attribute__((visibility("default"))) void VtTestToolReset()
{
    g_log.clear();
    g_slot = -1;
}
