// What the large filters' screen tests share: the program's frame on the
// test's X server with one image window and VtLrg32 loaded over it, the
// tool opened from its menu as the program opens it, its modeless dialog
// driven by its controls, the pictures kept in lrg-screens/ of the build's
// bin folder (or VT_SCREENSHOT_DIR), and the screen helpers of
// tool_screen.h.
#pragma once

#include "lrg_dialog.h"
#include "tool_screen.h"
#include "vtproto/appmsg.h"
#include "vtproto/toolproto.h"

#include <string>

namespace lrgscreen {

using namespace toolscreen;

using lrgtest::kCaption;

class ToolScreen : public ToolScreenBase, public lrgtest::DialogDriver {
public:
    explicit ToolScreen(std::string display)
        : ToolScreenBase(std::move(display), std::string(VTLRG32_BIN_DIR) + "/lrg-screens")
    {
    }

    // 0, or what the child ends with: 2 the display could not be used, 3 no
    // frame, 4 no image window, 5 the tool or its entry missing, 6 no dialog.
    int open(CORIMG (*makeImage)())
    {
        if (const int code = openWith(makeImage, "VtLrg32"))
            return code;
        auto entry = lookUp<InterfaceFunctionProc>("InterfaceFunction");
        if (!entry)
            return 5;
        if (entry(tool, frame, 0, 0, 0, 1, nullptr) != 0)
            return 6;
        dialog = FindWindow(nullptr, kCaption);
        return dialog ? 0 : 6;
    }
};

} // namespace lrgscreen
