// Second process of the data exchange tests: a server of one service on
// topic "T", run until its standard input closes.
//
//   serve SERVICE [filter | filter-none]
//                            "filter": only names registered with the name
//                            service are offered (APPCMD_FILTERINITS), and
//                            SERVICE is registered; "filter-none": the same
//                            without registering it
//
// Items it answers (any format): "echo" the text "echo from <pid>" with its
// terminator; "big<N>" N bytes, byte i being i * 7 mod 251; "stamp<N>" N
// bytes, byte i being (i + 13 k) mod 251 for its k-th request; "stall" after
// a 3 s pause in which it answers nothing.  A poke prints "poke <item>
// <text>" and is acknowledged, except item "refuse"; a poke "fire" also
// sends the data "tick" to every advise link on "adv".  It prints
// "connected", "disconnected", "advise on" and "advise off" as they happen.
#include "vtsys/winbase.h"
#include "vtsys/winuser.h"

#include <cstdio>
#include <cstring>
#include <ctime>
#include <poll.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

DWORD g_instance = 0;
HSZ g_service = nullptr;
HSZ g_topic = nullptr;

std::string textOf(HSZ hsz)
{
    char text[256] = "";
    DdeQueryString(g_instance, hsz, text, sizeof text, CP_WINANSI);
    return text;
}

void say(const std::string& line)
{
    printf("%s\n", line.c_str());
    fflush(stdout);
}

HDDEDATA CALLBACK serverCallback(UINT type, UINT format, HCONV, HSZ hsz1, HSZ hsz2, HDDEDATA data, ULONG_PTR, ULONG_PTR)
{
    switch (type) {
    case XTYP_CONNECT:
        return reinterpret_cast<HDDEDATA>(static_cast<uintptr_t>(
            DdeCmpStringHandles(hsz2, g_service) == 0 && DdeCmpStringHandles(hsz1, g_topic) == 0));
    case XTYP_CONNECT_CONFIRM:
        say("connected");
        return nullptr;
    case XTYP_DISCONNECT:
        say("disconnected");
        return nullptr;
    case XTYP_ADVSTART:
        say("advise on");
        return reinterpret_cast<HDDEDATA>(static_cast<uintptr_t>(textOf(hsz2) == "adv"));
    case XTYP_ADVSTOP:
        say("advise off");
        return nullptr;
    case XTYP_ADVREQ:
        return DdeCreateDataHandle(
            g_instance, reinterpret_cast<LPBYTE>(const_cast<char*>("tick")), 5, 0, hsz2, format, 0);
    case XTYP_REQUEST: {
        const std::string item = textOf(hsz2);
        if (item == "echo") {
            const std::string text = "echo from " + std::to_string(getpid());
            return DdeCreateDataHandle(g_instance, reinterpret_cast<LPBYTE>(const_cast<char*>(text.c_str())),
                static_cast<DWORD>(text.size() + 1), 0, hsz2, format, 0);
        }
        if (item.rfind("big", 0) == 0) {
            const size_t n = std::strtoul(item.c_str() + 3, nullptr, 10);
            std::vector<BYTE> bytes(n);
            for (size_t i = 0; i < n; ++i)
                bytes[i] = static_cast<BYTE>(i * 7 % 251);
            return DdeCreateDataHandle(g_instance, bytes.data(), static_cast<DWORD>(n), 0, hsz2, format, 0);
        }
        if (item.rfind("stamp", 0) == 0) {
            static size_t requests = 0;
            const size_t k = ++requests;
            const size_t n = std::strtoul(item.c_str() + 5, nullptr, 10);
            std::vector<BYTE> bytes(n);
            for (size_t i = 0; i < n; ++i)
                bytes[i] = static_cast<BYTE>((i + 13 * k) % 251);
            return DdeCreateDataHandle(g_instance, bytes.data(), static_cast<DWORD>(n), 0, hsz2, format, 0);
        }
        if (item == "stall") {
            timespec pause {3, 0};
            nanosleep(&pause, nullptr);
        }
        return nullptr;
    }
    case XTYP_POKE: {
        const std::string item = textOf(hsz2);
        DWORD size = 0;
        const char* bytes = reinterpret_cast<const char*>(DdeAccessData(data, &size));
        say("poke " + item + " " + std::string(bytes ? bytes : "", bytes ? strnlen(bytes, size) : 0));
        if (item == "refuse")
            return reinterpret_cast<HDDEDATA>(static_cast<uintptr_t>(DDE_FNOTPROCESSED));
        if (item == "fire") {
            HSZ adv = DdeCreateStringHandle(g_instance, "adv", CP_WINANSI);
            DdePostAdvise(g_instance, g_topic, adv);
            DdeFreeStringHandle(g_instance, adv);
        }
        return reinterpret_cast<HDDEDATA>(static_cast<uintptr_t>(DDE_FACK));
    }
    default:
        return nullptr;
    }
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 3 || std::string(argv[1]) != "serve")
        return 2;
    const std::string mode = argc > 3 ? argv[3] : "";
    const bool filter = mode == "filter" || mode == "filter-none";
    if (DdeInitialize(&g_instance, serverCallback, filter ? APPCMD_FILTERINITS : 0, 0) != DMLERR_NO_ERROR)
        return 3;
    g_service = DdeCreateStringHandle(g_instance, argv[2], CP_WINANSI);
    g_topic = DdeCreateStringHandle(g_instance, "T", CP_WINANSI);
    if (mode == "filter")
        DdeNameService(g_instance, g_service, nullptr, DNS_REGISTER);
    say("ready");
    // Runs until the test closes our input, which a timer looks at.
    const UINT_PTR timer = SetTimer(nullptr, 0, 20, nullptr);
    MSG msg;
    while (GetMessage(&msg, nullptr, 0, 0) > 0) {
        if (msg.message == WM_TIMER && msg.hwnd == nullptr && msg.wParam == timer) {
            pollfd p {0, POLLIN, 0};
            char c;
            if (poll(&p, 1, 0) > 0 && read(0, &c, 1) <= 0)
                break;
            continue;
        }
        TranslateMessage(&msg);
        DispatchMessage(&msg);
    }
    DdeUninitialize(g_instance);
    return 0;
}
