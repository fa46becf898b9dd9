// Second process of the cross-process window tests.
//
//   serve CLASS TITLE       creates a top-level window, prints "ready" and
//                           runs its message loop; exits with WM_QUIT's code
//   post CLASS TITLE TEXT   finds that window, adds TEXT as a global atom
//                           and posts it (WM_USER + 1); exit 3 when the
//                           window is not found
//
// The served window answers:
//   WM_USER + 1  (posted, wParam a global atom): prints "atom <text>",
//                deletes the atom and quits with code 42
//   WM_USER + 2  (sent): returns wParam * 2 + lParam
//   WM_USER + 3  (sent, wParam the sender's window): sends WM_USER + 4 with
//                lParam back to it and returns that result + 1
//   WM_USER + 5  (sent): stops answering for wParam milliseconds, returns 5
//   WM_USER + 6  (sent, wParam the sender's window): posts WM_USER + 7 with
//                lParam to it and returns 6
#include "test_support.h"
#include "vtsys/winbase.h"
#include "vtsys/winshare.h"
#include "vtsys/winuser.h"

#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>

namespace {

LRESULT CALLBACK servedProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    switch (msg) {
    case WM_USER + 1: {
        char text[256] = "";
        GlobalGetAtomName(static_cast<ATOM>(wParam), text, sizeof text);
        GlobalDeleteAtom(static_cast<ATOM>(wParam));
        printf("atom %s\n", text);
        fflush(stdout);
        PostQuitMessage(42);
        return 0;
    }
    case WM_USER + 2:
        return static_cast<LRESULT>(wParam * 2) + lParam;
    case WM_USER + 3:
        return SendMessage(vtHandleFromId<HWND>(static_cast<uint32_t>(wParam)), WM_USER + 4, 0, lParam) + 1;
    case WM_USER + 6:
        PostMessage(vtHandleFromId<HWND>(static_cast<uint32_t>(wParam)), WM_USER + 7, 0, lParam);
        return 6;
    case WM_USER + 5: {
        // A real pause (not the harness clock): the process does not answer.
        timespec pause {static_cast<time_t>(wParam / 1000), static_cast<long>(wParam % 1000) * 1000000L};
        nanosleep(&pause, nullptr);
        return 5;
    }
    case WM_DESTROY:
        PostQuitMessage(0);
        return 0;
    default:
        return DefWindowProc(hwnd, msg, wParam, lParam);
    }
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 4)
        return 2;
    const std::string cmd = argv[1];
    if (cmd == "serve") {
        vtsys::test::registerTestClass(argv[2], servedProc);
        HWND hwnd = vtsys::test::createTestWindow(argv[2], argv[3], WS_OVERLAPPEDWINDOW, 100, 100);
        if (!hwnd)
            return 3;
        printf("ready\n");
        fflush(stdout);
        MSG msg;
        while (GetMessage(&msg, nullptr, 0, 0) > 0) {
            TranslateMessage(&msg);
            DispatchMessage(&msg);
        }
        return static_cast<int>(msg.wParam);
    }
    if (cmd == "post" && argc == 5) {
        HWND target = FindWindow(argv[2], argv[3]);
        if (!target)
            return 3;
        const ATOM atom = GlobalAddAtom(argv[4]);
        if (!atom || !PostMessage(target, WM_USER + 1, atom, 0))
            return 4;
        return 0;
    }
    return 2;
}
