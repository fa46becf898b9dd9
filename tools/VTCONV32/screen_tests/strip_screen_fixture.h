// What the test strip screen tests share: the program's frame on the
// test's X server with one image window and VTCONV32 loaded over it
// (ToolScreen), the menu codes 200-206 called with an area on the image as
// the program calls them, the pictures kept in strip-screens/ of the
// build's bin folder (or VT_SCREENSHOT_DIR), and the shared screen helpers
// of tool_screen.h.
//
//     stripscreen::ToolScreen run(display);
//     if (const int code = run.open(&screenImage)) return code;
//     run.withDialog(run.title(200), [&](HWND dialog) { ...; press OK });
//     const int strip = run.command(200);
//     return run.result();
#pragma once

#include "conv_screen_fixture.h"
#include "vtproto/appmsg.h"
#include "vtproto/apprequest.h"

#include <functional>
#include <string>

namespace stripscreen {

using namespace toolscreen;

// The frame and image window with the conversion tool loaded over them.
class ToolScreen : public convscreen::AreaToolScreen {
public:
    explicit ToolScreen(std::string display)
        : AreaToolScreen(std::move(display), "strip-screens")
    {
    }

    // The kind's title: the dialog's caption.
    std::string title(int code) const
    {
        char text[256] = {};
        LoadString(tool, static_cast<UINT>(1830 + code), text, sizeof text);
        return text;
    }

    // `drive` runs in the modal dialog of `caption` once it is up (the
    // caption is kept until then).
    void withDialog(const std::string& caption, std::function<void(HWND)> drive)
    {
        m_caption = caption;
        pending = {m_caption.c_str(), std::move(drive)};
        SetTimer(nullptr, 0, 100, onDialogUp);
    }

    // The menu command as the program calls it: the strip, or -1.
    int command(int code) { return entry(tool, frame, 0, reinterpret_cast<LPARAM>(area), 0, code, nullptr); }

private:
    std::string m_caption;
};

} // namespace stripscreen
