// What the resize screen tests share: the program's frame on the test's X
// server with one image window and VTCONV32 loaded over it (ToolScreen),
// the Resize dialog's menu codes 109-111 called with an area on the image
// as the program calls them, the pictures kept in resize-screens/ of the
// build's bin folder (or VT_SCREENSHOT_DIR), and the shared screen helpers
// of tool_screen.h.
//
//     resizescreen::ToolScreen run(display);
//     if (const int code = run.open(&screenImage)) return code;
//     run.withDialog([&](HWND dialog) { ...; press OK });
//     const int made = run.command(109);
//     return run.result();
#pragma once

#include "conv_screen_fixture.h"
#include "vtproto/appmsg.h"
#include "vtproto/apprequest.h"

#include <functional>
#include <string>

namespace resizescreen {

using namespace toolscreen;

// The Resize dialog's caption.
inline constexpr const char* kCaption = "ｻｲｽﾞ変更";

class ToolScreen : public convscreen::AreaToolScreen {
public:
    explicit ToolScreen(std::string display)
        : AreaToolScreen(std::move(display), "resize-screens")
    {
    }

    // `drive` runs in the Resize dialog once it is up.
    void withDialog(std::function<void(HWND)> drive)
    {
        pending = {kCaption, std::move(drive)};
        SetTimer(nullptr, 0, 100, onDialogUp);
    }

    // The menu command as the program calls it: the new image, or -1.
    int command(int code) { return entry(tool, frame, 0, reinterpret_cast<LPARAM>(area), 0, code, nullptr); }
};

} // namespace resizescreen
