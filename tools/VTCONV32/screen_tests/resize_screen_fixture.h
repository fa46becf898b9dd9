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

#include "tool_screen.h"
#include "vtproto/appmsg.h"
#include "vtproto/apprequest.h"

#include <functional>
#include <string>

namespace resizescreen {

using namespace toolscreen;

// The Resize dialog's caption.
inline constexpr const char* kCaption = "ｻｲｽﾞ変更";

class ToolScreen : public ToolScreenBase {
public:
    explicit ToolScreen(std::string display)
        : ToolScreenBase(std::move(display), std::string(VTCONV32_BIN_DIR) + "/resize-screens")
    {
    }

    ~ToolScreen()
    {
        if (area)
            CorImgCloseArea(area);
    }

    // 0, or what the child ends with: 2 the display could not be used, 3 no
    // frame, 4 no image window, 5 the tool or its entry missing, 6 no area.
    int open(CORIMG (*makeImage)())
    {
        if (const int code = openWith(makeImage, "VTCONV32"))
            return code;
        entry = lookUp<Entry>("InterfaceFunction");
        if (!entry)
            return 5;
        area = CorImgOpenArea(image, COR_ACCESS_READWRITE, nullptr);
        return area ? 0 : 6;
    }

    // `drive` runs in the Resize dialog once it is up.
    void withDialog(std::function<void(HWND)> drive)
    {
        pending = {kCaption, std::move(drive)};
        SetTimer(nullptr, 0, 100, onDialogUp);
    }

    // The menu command as the program calls it: the new image, or -1.
    int command(int code) { return entry(tool, frame, 0, reinterpret_cast<LPARAM>(area), 0, code, nullptr); }

    using Entry = int(WINAPI*)(HINSTANCE, HWND, UINT, LPARAM, LPARAM, int, ProgressCallback);

    Entry entry = nullptr;
    CORAREA area = nullptr;
};

} // namespace resizescreen
