// What the conversion tool's screen tests share: the program's frame on the
// test's X server with one image window and VTCONV32 loaded over it
// (ToolScreen), a menu command run on an image as the program runs it, the
// pictures kept in conv-screens/ of the build's bin folder (or
// VT_SCREENSHOT_DIR), and the shared screen helpers of tool_screen.h.
//
//     convscreen::ToolScreen run(display);
//     if (const int code = run.open(&someImage)) return code;
//     run.showModal(caption, "name", {430, 10}, IDCANCEL, [&] { run.menu(image, 1); });
//     return run.result();
#pragma once

#include "tool_screen.h"
#include "vtproto/appmsg.h"

#include "opxaoi.h"

#include <string>

namespace convscreen {

using namespace toolscreen;

class ToolScreen : public ToolScreenBase {
public:
    explicit ToolScreen(std::string display)
        : ToolScreenBase(std::move(display), std::string(VTCONV32_BIN_DIR) + "/conv-screens")
    {
    }

    // 0, or what the child ends with: 2 the display could not be used, 3 no
    // frame, 4 no image window, 5 the tool or its entry missing.
    int open(CORIMG (*makeImage)())
    {
        if (const int code = openWith(makeImage, "VTCONV32"))
            return code;
        return entry ? 0 : 5;
    }

    // The menu command `code` on `image` (the area over its area of
    // interest, as the program gives it); the new image, or the code.
    int menu(CORIMG image, int code)
    {
        CORAREA area = OpxAoiOpenFrameArea(image, COR_ACCESS_READWRITE, nullptr, 0);
        const int result = entry ? entry(nullptr, frame, 0, reinterpret_cast<LPARAM>(area), 0, code, nullptr) : -1;
        if (area)
            OpxAoiCloseArea(area);
        if (result >= 0)
            CorImgFree(result);
        return result;
    }
};

// The tool's screen over an image whose whole area stays open read-write
// for the menu commands, as the program keeps the active image's area; the
// pictures in `folder` of the build's bin folder.
class AreaToolScreen : public ToolScreenBase {
public:
    AreaToolScreen(std::string display, const std::string& folder)
        : ToolScreenBase(std::move(display), std::string(VTCONV32_BIN_DIR).append("/").append(folder))
    {
    }
    ~AreaToolScreen()
    {
        if (area)
            CorImgCloseArea(area);
    }
    AreaToolScreen(const AreaToolScreen&) = delete;
    AreaToolScreen& operator=(const AreaToolScreen&) = delete;

    // 0, or what the child ends with: 2 the display could not be used, 3 no
    // frame, 4 no image window, 5 the tool or its entry missing, 6 no area.
    int open(CORIMG (*makeImage)())
    {
        if (const int code = openWith(makeImage, "VTCONV32"))
            return code;
        if (!entry)
            return 5;
        area = CorImgOpenArea(image, COR_ACCESS_READWRITE, nullptr);
        return area ? 0 : 6;
    }

    CORAREA area = nullptr;
};

} // namespace convscreen
