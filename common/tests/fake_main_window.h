// A stand-in for the main program's main window in tests of the utility
// library: it answers the application requests the library sends (registry
// key, INI path, macro file and macro names), serves the channel's
// commands, and remembers recorded statements and forwarded keys.
#ifndef VTUTIL_TESTS_FAKE_MAIN_WINDOW_H
#define VTUTIL_TESTS_FAKE_MAIN_WINDOW_H

#include "vtproto/appmsg.h"
#include "vtutil32.h"

#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

namespace vttest {

// Command ids the fake main window maps to PassPluginMsgToFrame.
constexpr UINT kCmdAskMacroFile = 0x1502;
constexpr UINT kCmdAskMacroName = 0x1503;

struct FakeMainState {
    std::string registryKey = "Software\\Vistrel\\UtilTest";
    std::string iniPath;
    std::string macroFile = "C:\\macros\\demo.vtm";
    std::vector<std::string> macroNames {"First", "Second"};
    std::mutex lock;
    std::vector<std::string> recorded; // MSG_MACRO_RECORD texts
    std::vector<WPARAM> recordedKinds;
    std::vector<WPARAM> forwardedKeys; // MSG_KEY_FORWARD
    int requestsSeen = 0;
};

inline FakeMainState& fakeMain()
{
    static FakeMainState state;
    return state;
}

inline LRESULT fakeMainProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    FakeMainState& s = fakeMain();
    switch (msg) {
    case MSG_APP_REQUEST:
        ++s.requestsSeen;
        switch (wParam) {
        case REQ_GET_REGISTRY_KEY:
            if (!lParam)
                return 0;
            std::strncpy(reinterpret_cast<char*>(lParam), s.registryKey.c_str(), REQ_REGISTRY_KEY_SIZE - 1);
            return 1;
        case REQ_GET_PROFILE_PATH:
            std::strncpy(reinterpret_cast<char*>(lParam), s.iniPath.c_str(), MAX_PATH - 1);
            return 0;
        case REQ_MACRO_FILE:
            if (lParam)
                std::strncpy(reinterpret_cast<char*>(lParam), s.macroFile.c_str(), REQ_TEXT_BUFFER_SIZE - 1);
            return 1;
        case REQ_MACRO_NAME: {
            auto* request = reinterpret_cast<MacroNameRequest*>(lParam);
            const bool known = request->index >= 0 && request->index < static_cast<int>(s.macroNames.size());
            std::strncpy(request->buffer, known ? s.macroNames[request->index].c_str() : "", REQ_TEXT_BUFFER_SIZE - 1);
            return 1;
        }
        default:
            return 0;
        }
    case MSG_MACRO_RECORD: {
        std::lock_guard guard(s.lock);
        s.recorded.emplace_back(reinterpret_cast<const char*>(lParam));
        s.recordedKinds.push_back(wParam);
        return 0;
    }
    case MSG_KEY_FORWARD: {
        std::lock_guard guard(s.lock);
        s.forwardedKeys.push_back(wParam);
        return 0;
    }
    case WM_COMMAND:
        switch (LOWORD(wParam)) {
        case CMD_MACRO_RECORD_LINE:
            return PassMacroToFrame(hwnd, static_cast<DWORD>(lParam));
        case kCmdAskMacroFile:
            return PassPluginMsgToFrame(hwnd, 'Y', 0);
        case kCmdAskMacroName:
            return PassPluginMsgToFrame(hwnd, '[', 0);
        default:
            return DefWindowProc(hwnd, msg, wParam, lParam);
        }
    default:
        return DefWindowProc(hwnd, msg, wParam, lParam);
    }
}

// Creates the fake main window (registering its class once per process).
inline HWND createFakeMainWindow(const std::string& iniPath = std::string())
{
    static bool registered = false;
    if (!registered) {
        WNDCLASS wc {};
        wc.lpfnWndProc = fakeMainProc;
        wc.lpszClassName = "VtFakeMainWindow";
        RegisterClass(&wc);
        registered = true;
    }
    fakeMain().iniPath = iniPath;
    return CreateWindowEx(
        0, "VtFakeMainWindow", "Fake main", WS_OVERLAPPEDWINDOW, 0, 0, 800, 600, nullptr, nullptr, nullptr, nullptr);
}

// The private folder of this test process (set by the shared test main).
inline std::string testRoot()
{
    const char* root = std::getenv("VT_TEST_ROOT");
    return root ? root : "/tmp";
}

} // namespace vttest

#endif
