// The dye tool in the program, as every tool library's tests drive it, over
// a dye folder of the test's own; the dialogs found by their captions.
#pragma once

#include "dye_fixture.h"
#include "tool_in_program.h"

#include "corimg.h"
#include "vtmcall32_commands.h"
#include "vtutil/dyes.h"

#include <vtsys/harness.h>

#include <functional>
#include <string>
#include <vector>

namespace dyetest {

inline std::string captionOf(HWND window)
{
    char text[256] = {};
    GetWindowText(window, text, sizeof text);
    return text;
}

class DyeToolInProgram : public ToolInProgram {
protected:
    DyeToolInProgram()
        : ToolInProgram("VtDye32")
    {
    }
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(openTool("DyeManagement"));
        folder = freshFolder("tool");
        ASSERT_FALSE(folder.empty());
        SetDyePath(frame, folder.c_str());
    }
    void TearDown() override
    {
        closeTool();
        removeFolder(folder);
        // A test's answers capture its own locals: none outlives it.
        vtsys::harness::setDialogResponder(nullptr);
        vtsys::harness::setFileDialogResponder(nullptr);
        vtsys::harness::setMessageBoxResponder(nullptr);
    }

    // An 8-bit image of `frames` frames in a window of the program.
    CORIMG openImage(int frames)
    {
        const CORIMG image = CorImgCreateEx(16, 12, frames, IMC_GRAY, 0);
        EXPECT_GE(image, 0);
        EXPECT_NE(OpenImageWindow(nullptr, image, nullptr, 0), nullptr);
        return image;
    }
    static double number(CORIMG image, LONG tag, int frame)
    {
        double v = -12345;
        LONG size = 0;
        if (CorImgGetFrameDataSize(image, tag, frame, &size) != 0 || size != 8)
            return -12345;
        CorImgGetFrameData(image, tag, frame, &v);
        return v;
    }
    static std::string text(CORIMG image, LONG tag, int frame)
    {
        LONG size = 0;
        if (CorImgGetFrameDataSize(image, tag, frame, &size) != 0 || size <= 0)
            return "(none)";
        std::vector<char> bytes(static_cast<size_t>(size) + 1, '\0');
        CorImgGetFrameData(image, tag, frame, bytes.data());
        return bytes.data();
    }
    // The address of a frame's colour table (null without one).
    static const BYTE* table(CORIMG image, int frame)
    {
        LONG size = 0;
        const BYTE* p = nullptr;
        if (CorImgGetFrameDataSize(image, -926, frame, &size) != 0 || size != sizeof p)
            return nullptr;
        CorImgGetFrameData(image, -926, frame, &p);
        return p;
    }
    static std::vector<int> tableValues(const BYTE* p) { return p ? std::vector<int>(p, p + 768) : std::vector<int>(); }

    std::string folder;
};

// A modal dialog's responder that hands each dialog to the step for its
// caption (nested dialogs too); a dialog without a step is left to end
// with its default answer.
struct Steps {
    std::vector<std::pair<std::string, std::function<void(HWND)>>> steps;
    void install()
    {
        vtsys::harness::setDialogResponder([this](HWND dialog) {
            const std::string caption = captionOf(dialog);
            for (auto& [wanted, step] : steps)
                if (wanted == caption) {
                    step(dialog);
                    return;
                }
        });
    }
};

inline void press(HWND dialog, int id)
{
    SendMessage(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(dialog, id)));
}

// The list entry `name` chosen as the user chooses it.
inline void chooseEntry(HWND dialog, int id, const std::string& name)
{
    HWND list = GetDlgItem(dialog, id);
    const auto at
        = SendMessage(list, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(name.c_str()));
    SendMessage(list, CB_SETCURSEL, static_cast<WPARAM>(at), 0);
    SendMessage(dialog, WM_COMMAND, MAKEWPARAM(id, CBN_SELCHANGE), reinterpret_cast<LPARAM>(list));
}

inline std::string selectedEntry(HWND dialog, int id)
{
    HWND list = GetDlgItem(dialog, id);
    const auto at = SendMessage(list, CB_GETCURSEL, 0, 0);
    if (at < 0)
        return {};
    char text[300] = {};
    SendMessage(list, CB_GETLBTEXT, static_cast<WPARAM>(at), reinterpret_cast<LPARAM>(text));
    return text;
}

} // namespace dyetest
