// The lens manager in the program: its frame and image windows, the tool
// loaded by module name, a lens folder of the test's own, and the modal
// dialogs answered by steps of the test, each for the dialog of its
// caption.
#pragma once

#include "lens_fixture.h"
#include "tool_in_program.h"

#include "corimg.h"
#include "ksedit.h"
#include "numeric_typing.h"
#include "vtutil/dyes.h"

#include <vtsys/harness.h>
#include <vtsys/winctrl.h>

#include <functional>
#include <map>
#include <string>

namespace lenstest {

inline constexpr const char* kManager = "Lens Manager";
inline constexpr const char* kApplyDialog = "Apply Lens";
inline constexpr const char* kNewDialog = "New Lens";

// Controls of the manager.
enum : int {
    kLensList = 1000,
    kIndexEdit = 1002,
    kApertureEdit = 1003,
    kImmersionList = 1004,
    kMagnificationEdit = 1005,
    kDeleteButton = 1012,
    kAddButton = 1014,
    kApplyButton = 1015,
    kSaveButton = 1016,
    kFrameList = 1020,
    kNameEdit = 1031,
};

using MacroEntry = int(WINAPI*)(HWND, int, void*, ProgressCallback*);

class LensInProgram : public ToolInProgram {
protected:
    LensInProgram()
        : ToolInProgram("VtLens32")
        , lenses("lens-program")
    {
    }
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(openTool("LensManagement"));
        SetLensPath(frame, lenses.path().c_str());
        vtsys::harness::setDialogResponder([this](HWND dialog) {
            char caption[128] = {};
            GetWindowText(dialog, caption, sizeof caption);
            const auto step = steps.find(caption);
            if (step != steps.end() && step->second)
                step->second(dialog);
        });
    }
    void TearDown() override
    {
        for (CORIMG image : images)
            CorImgControl(image, COR_CTL_SET_MODIFIED, 0, 0, nullptr);
        closeTool();
        // A test's answers capture its own locals: none outlives it.
        vtsys::harness::setDialogResponder(nullptr);
        vtsys::harness::setFileDialogResponder(nullptr);
        vtsys::harness::setMessageBoxResponder(nullptr);
    }

    // The manager from its menu item; what `steps` do in it.
    int openManager() const
    {
        const auto entry = tool<InterfaceFunctionProc>("InterfaceFunction");
        return entry ? entry(nullptr, frame, 0, 0, 0, 1, nullptr) : -100;
    }

    // An 8-bit image of `frames` frames in a window of its own.
    CORIMG openImage(int frames)
    {
        const CORIMG image = CorImgCreateEx(16, 12, frames, IMC_GRAY, 0);
        EXPECT_GE(image, 0);
        EXPECT_NE(OpenImageWindow(nullptr, image, nullptr, 0), nullptr);
        images.push_back(image);
        return image;
    }

    static void press(HWND dialog, int id)
    {
        SendMessage(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(dialog, id)));
    }
    // The entry `text` of a list chosen as the user chooses it.
    static void choose(HWND dialog, int id, const std::string& text)
    {
        HWND list = GetDlgItem(dialog, id);
        const auto at
            = SendMessage(list, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(text.c_str()));
        ASSERT_GE(at, 0) << text;
        SendMessage(list, CB_SETCURSEL, static_cast<WPARAM>(at), 0);
        SendMessage(dialog, WM_COMMAND, MAKEWPARAM(id, CBN_SELCHANGE), reinterpret_cast<LPARAM>(list));
    }
    static std::string chosen(HWND dialog, int id)
    {
        HWND list = GetDlgItem(dialog, id);
        const auto at = SendMessage(list, CB_GETCURSEL, 0, 0);
        if (at < 0)
            return "(none)";
        char text[512] = {};
        SendMessage(list, CB_GETLBTEXT, static_cast<WPARAM>(at), reinterpret_cast<LPARAM>(text));
        return text;
    }
    static double value(HWND dialog, int id)
    {
        double v = -1;
        SendMessage(GetDlgItem(dialog, id), KSM_GETVALUE, 0, reinterpret_cast<LPARAM>(&v));
        return v;
    }
    static bool enabled(HWND dialog, int id) { return IsWindowEnabled(GetDlgItem(dialog, id)) != 0; }

    // The texts of the message boxes shown so far.
    static std::string messages()
    {
        std::string all;
        for (const auto& box : vtsys::harness::shownMessageBoxes())
            all += box.text + "\n";
        return all;
    }

    Folder lenses;
    std::map<std::string, std::function<void(HWND)>> steps;
    std::vector<CORIMG> images;
};

} // namespace lenstest
