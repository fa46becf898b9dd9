// What the rotation tool's screen tests share: the program's frame on the
// test's X server with one image window and VTCONV32 loaded over it
// (RotateScreen), the Rotate dialog opened as its menu item opens it, the
// pictures kept in rotate-screens/ of the build's bin folder (or
// VT_SCREENSHOT_DIR), and the shared screen helpers of tool_screen.h.
//
//     rotatescreen::RotateScreen run(display);
//     if (const int code = run.open(&someImage)) return code;
//     HWND dialog = run.openDialog();
//     vttest::XwdPicture pic;
//     run.shoot("name", pic);
//     return run.result();
#pragma once

#include "tool_screen.h"
#include "vtproto/appmsg.h"

#include "rotate.h"

#include <string>

namespace rotatescreen {

using namespace toolscreen;

class RotateScreen : public ToolScreenBase {
public:
    using Client = int(WINAPI*)(HWND, int, int, UINT, WPARAM, LPARAM);
    using Table = const conv::RotationTestEntries* (*)();

    explicit RotateScreen(std::string display)
        : ToolScreenBase(std::move(display), std::string(VTCONV32_BIN_DIR) + "/rotate-screens")
    {
    }

    // 0, or what the child ends with: 2 the display could not be used, 3 no
    // frame, 4 no image window, 5 the tool or its entries missing.
    int open(CORIMG (*makeImage)())
    {
        if (const int code = openWith(makeImage, "VTCONV32"))
            return code;
        client = lookUp<Client>("ToolClient");
        const Table table = lookUp<Table>("RotationTestTable");
        if (!entry || !client || !table)
            return 5;
        e = table();
        return 0;
    }

    // The Rotate dialog as the menu item opens it; null when it did not.
    HWND openDialog()
    {
        entry(nullptr, frame, 0, 0, 0, 108, nullptr);
        vttest::settle(8);
        const conv::RotationState* s = e->state();
        return s ? s->dialog : nullptr;
    }

    // The program's exit as the tool sees it: the state goes.
    void exit() { client(frame, 0, 1, TE_APP_EXIT, 0, 0); }

    Client client = nullptr;
    const conv::RotationTestEntries* e = nullptr;
};

} // namespace rotatescreen
