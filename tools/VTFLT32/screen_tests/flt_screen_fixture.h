// What the filter tool's screen tests share: the program's frame on the
// test's X server with one image window and VTFLT32 loaded over it
// (ToolScreen), the pictures kept in flt-screens/ of the build's bin folder
// (or VT_SCREENSHOT_DIR), and the shared screen helpers of tool_screen.h.
//
//     fltscreen::ToolScreen run(display);
//     if (const int code = run.open(&screenImage)) return code;
//     run.openSheet();                       // the filter sheet (menu code 100)
//     vttest::XwdPicture pic;
//     if (run.shoot("name", pic) && fltscreen::darkPixels(pic, r) < 100) run.fail("...");
//     return run.result();
#pragma once

#include "tool_screen.h"
#include "vtproto/appmsg.h"
#include "vtproto/apprequest.h"

#include "flt.h"
#include "testentries.h"

#include <string>

namespace fltscreen {

using namespace toolscreen;

// The picture kept as `name`.png; the path in *path when asked.
inline bool save(const vttest::XwdPicture& pic, const std::string& name, std::string* path = nullptr)
{
    return savePicture(pic, std::string(VTFLT32_BIN_DIR) + "/flt-screens", name, path);
}

// The frame and image window with the filter tool loaded over them.
class ToolScreen : public ToolScreenBase {
public:
    explicit ToolScreen(std::string display)
        : ToolScreenBase(std::move(display), std::string(VTFLT32_BIN_DIR) + "/flt-screens")
    {
    }

    // 0, or what the child ends with: 2 the display could not be used, 3 no
    // frame, 4 no image window, 5 the tool or its entries missing.
    int open(CORIMG (*makeImage)())
    {
        if (const int code = openWith(makeImage, "VTFLT32"))
            return code;
        using Table = const flt::TestEntries* (*)();
        auto table = lookUp<Table>("FltTestEntries");
        entry = lookUp<Entry>("InterfaceFunction");
        if (!table || !entry)
            return 5;
        e = table();
        return 0;
    }

    // The filter sheet opened as the Filters menu item opens it; its window
    // (null when it did not open).
    HWND openSheet()
    {
        if (!entry)
            return nullptr;
        entry(nullptr, frame, 0, 0, 0, 100, nullptr);
        vttest::settle(8);
        flt::FilterToolState* s = e ? e->findState(frame) : nullptr;
        return s ? s->sheet : nullptr;
    }

    // A page of the test's own, made from `tmpl` with `procedure` over the
    // frame and moved to (440, 20), and the frame's tool state: 0, else 6
    // (no page) or 7 (no state).
    int openPage(const VtDlgTemplate& tmpl, DLGPROC procedure, HWND& page, flt::FilterToolState*& state)
    {
        page = CreateDialogIndirectParam(nullptr, &tmpl, frame, procedure, 0);
        if (!page)
            return 6;
        moveTo(page, 440, 20);
        state = e ? e->getOrCreateState(frame) : nullptr;
        return state ? 0 : 7;
    }

    // `dialog` moved to (x, y) on the screen; false, a failure of the run,
    // when it did not open.
    bool place(HWND dialog, int x, int y)
    {
        if (!dialog) {
            fail("the dialog did not open");
            return false;
        }
        moveTo(dialog, x, y);
        vttest::settle(8);
        return true;
    }

    // Closes `dialog` with its Close button (a failure when it stays open)
    // and, given the tool's client procedure `clientProc`, ends the tool as
    // the program's exit does.
    void closeDialog(HWND dialog, const char* clientProc = nullptr)
    {
        SendMessage(dialog, WM_COMMAND, IDCANCEL, 0);
        vttest::settle(4);
        if (IsWindow(dialog))
            fail("Close left the dialog open");
        if (!clientProc)
            return;
        if (auto client = lookUp<int(WINAPI*)(HWND, int, int, UINT, WPARAM, LPARAM)>(clientProc))
            client(frame, 0, 1, TE_APP_EXIT, 0, 0);
    }

    // The tool state of the frame (null when there is none yet).
    flt::FilterToolState* state() const { return e ? e->findState(frame) : nullptr; }

    using Entry = int(WINAPI*)(HINSTANCE, HWND, UINT, LPARAM, LPARAM, int, ProgressCallback);

    Entry entry = nullptr;
    const flt::TestEntries* e = nullptr;
};

} // namespace fltscreen
