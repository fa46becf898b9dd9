// A main frame for tests that drive the program through its window.
#pragma once

#include "app.h"
#include "ui/mainframe.h"
#include "ui/toolbar.h"
#include "ui/imagewin.h"
#include "ui/state.h"
#include "model/menu.h"
#include "test_paths.h"
#include "model/toolevent.h"
#include "vtaoi32.h"

#include <gtest/gtest.h>

#include <string>

// The shown top-level window whose caption starts with `prefix`; null
// when there is none.
inline HWND shownWindow(const std::string& prefix)
{
    struct Search {
        std::string prefix;
        HWND found = nullptr;
    } search {prefix};
    EnumWindows(
        [](HWND window, LPARAM data) -> BOOL {
            auto* s = reinterpret_cast<Search*>(data);
            char text[512] = {};
            GetWindowText(window, text, sizeof text);
            if (IsWindowVisible(window) && std::string(text).rfind(s->prefix, 0) == 0) {
                s->found = window;
                return FALSE;
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}

// Opens a main frame beside the test program's tools and makes it the main
// window, with empty client and menu item tables.  Call it under
// ASSERT_NO_FATAL_FAILURE: it stops at the first step that fails.
inline void openMainFrame(HWND& frame)
{
    ResolveProgramPaths(testBinaryFolder());
    ASSERT_TRUE(RegisterMainFrameClass(AppInstance()));
    auto* object = new CMainFrame;
    const RECT place {0, 0, 400, 300};
    ASSERT_TRUE(object->createFrame("frame", WS_OVERLAPPEDWINDOW, &place));
    frame = object->hwnd();
    ASSERT_NE(frame, nullptr);
    SetMainWindow(frame);
    ClearToolEventTable();
    menuItemTable().reset();
}

// A main frame as openMainFrame makes it, that opens image windows, with
// the tools toolbar and the AOI tools on it.  Call it under
// ASSERT_NO_FATAL_FAILURE.
inline void openImageFrame(HWND& frame)
{
    ASSERT_NO_FATAL_FAILURE(openMainFrame(frame));
    RegisterImageDocumentTemplates();
    ASSERT_NE(CreateToolsToolbar(frame), nullptr);
    AoiInit(frame, GetAoiToolbar());
}

// Deleting the object destroys the window without the closing sequence;
// what the frame left in the queue (WM_QUIT after a closing sequence) is
// dropped so that it cannot reach the next test.
// The frame's AOI tool goes with it: the next frame starts with none chosen.
inline void forgetAoiTool()
{
    Ui().toolsToolbar.selectedTool = -1;
    Ui().toolsToolbar.pressed.clear();
}

inline void closeMainFrame(HWND frame)
{
    if (IsWindow(frame))
        delete appfw::Window::fromHandle(frame);
    SetMainWindow(nullptr);
    forgetAoiTool();
    MSG msg;
    while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) { }
}

// Destroys a frame the program made (CreateMainFrame) through its whole
// destroy sequence, and drops what it left in the queue.
inline void destroyMainFrame(HWND frame)
{
    if (IsWindow(frame))
        DestroyWindow(frame);
    SetMainWindow(nullptr);
    forgetAoiTool();
    MSG msg;
    while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) { }
}
