// The annotation tool in the program: the program's frame with image
// windows of known pixels, the tool window opened from its menu item and
// driven with the mouse (its tool bar's buttons, the image windows), and
// the statements the program recorded meanwhile.
#pragma once

#include "tool_in_program.h"

#include "corimg.h"
#include "dialog.h"
#include "model/toolevent.h"
#include "vtproto/toolproto.h"

#include <appfw/dialog.h>
#include "vtmcall32_commands.h"
#include "vtutil/settings.h"

#include <vtsys/harness.h>
#include <vtsys/winreg.h>

#include <sstream>
#include <string>
#include <vector>

#include "recorded_statements.h"

namespace anotwintest {

inline constexpr const char* kCaption = "注釈";

// The property sheet's controls (the overlay library's pages).
inline constexpr int kSheetTextEdit = 1050;
inline constexpr int kSheetTransparent = 1057;

inline HWND currentPage(HWND sheet)
{
    return reinterpret_cast<HWND>(SendMessage(sheet, appfw::PSM_GETCURRENTPAGEHWND, 0, 0));
}

class AnnotInProgram : public ToolInProgram {
protected:
    AnnotInProgram()
        : ToolInProgram("VTANOT32")
    {
    }

    void start()
    {
        ASSERT_NO_FATAL_FAILURE(openTool("Annotation"));
        vtsys::harness::clearShownDialogs();
        // Whatever test ran before: no setting of the tool ("Keep Text"
        // among them) and no annotations on the clipboard.
        if (HKEY root = OpenRootKey(frame, 1, KEY_ALL_ACCESS)) {
            RegDeleteTree(root, "Annotation");
            CloseRootKey(root);
        }
        if (OpenClipboard(frame)) {
            EmptyClipboard();
            CloseClipboard();
        }
    }
    void finish()
    {
        vtsys::harness::setPopupMenuResponder(nullptr);
        if (HWND w = toolWindow())
            DestroyWindow(w);
        // As the program's exit: the tools hear of it while the image
        // windows are still open (a modified image's close asks first).
        BroadcastToolEvent(frame, 1, TE_APP_EXIT, 0, 0);
        closeTool();
    }

    // An 8-bit grey image window of w x h, every pixel `grey`.
    static HWND openImage(int w = 200, int h = 150, BYTE grey = 40, CORIMG* made = nullptr)
    {
        const CORIMG image = CorImgCreateEx(w, h, 1, 1, 0);
        EXPECT_GE(image, 0);
        CORAREA area = CorImgOpenArea(image, COR_ACCESS_READWRITE, nullptr);
        for (int y = 0; y < h; ++y) {
            auto* row = static_cast<BYTE*>(CorImgGetRowPtr(area, y));
            for (int x = 0; x < w; ++x)
                row[x] = grey;
        }
        CorImgCloseArea(area);
        if (made)
            *made = image;
        HWND view = OpenImageWindow(nullptr, image, nullptr, 0);
        EXPECT_NE(view, nullptr);
        return view;
    }

    // Measure > Annotation: the tool's menu item.
    void openFromMenu()
    {
        auto entry = tool<InterfaceFunctionProc>("InterfaceFunction");
        ASSERT_NE(entry, nullptr);
        ASSERT_EQ(entry(nullptr, frame, 0, 0, 0, 1, nullptr), 0);
        ASSERT_NE(toolWindow(), nullptr);
    }

    static HWND toolWindow() { return FindWindow(nullptr, kCaption); }
    static HWND toolbar() { return GetDlgItem(toolWindow(), annot::kToolbarResource); }

    static RECT buttonRect(UINT command)
    {
        RECT r {};
        HWND bar = toolbar();
        const auto index = SendMessage(bar, pfx::kTbCommandToIndex, command, 0);
        SendMessage(bar, pfx::kTbGetItemRect, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&r));
        return r;
    }
    static bool checked(UINT command) { return SendMessage(toolbar(), pfx::kTbIsButtonChecked, command, 0) == TRUE; }
    static bool enabled(UINT command) { return SendMessage(toolbar(), pfx::kTbIsButtonEnabled, command, 0) == TRUE; }
    // The user clicks a button of the tool bar.
    static void press(UINT command)
    {
        const RECT r = buttonRect(command);
        vtsys::harness::click(toolbar(), (r.left + r.right) / 2, (r.top + r.bottom) / 2);
        vtsys::harness::pumpPending();
    }

    // An image point of `view` in its client coordinates.
    POINT toClient(HWND view, POINT at) const
    {
        POINT client {};
        PointListRequest request {view, &at, &client, 1};
        SendMessage(frame, MSG_APP_REQUEST, REQ_POINTS_TO_WINDOW, reinterpret_cast<LPARAM>(&request));
        return client;
    }
    // The user drags the mouse over `view` through the image points `path`.
    void drag(HWND view, const std::vector<POINT>& path) const
    {
        ASSERT_GE(path.size(), 2u);
        POINT p = toClient(view, path.front());
        vtsys::harness::mouseDown(view, p.x, p.y);
        for (size_t i = 1; i < path.size(); ++i) {
            p = toClient(view, path[i]);
            vtsys::harness::mouseMove(view, p.x, p.y, MK_LBUTTON);
        }
        vtsys::harness::mouseUp(view, p.x, p.y);
        vtsys::harness::pumpPending();
    }
    void clickAt(HWND view, POINT at) const
    {
        const POINT p = toClient(view, at);
        vtsys::harness::click(view, p.x, p.y);
        vtsys::harness::pumpPending();
    }
    void doubleClickAt(HWND view, POINT at) const
    {
        const POINT p = toClient(view, at);
        vtsys::harness::doubleClick(view, p.x, p.y);
        vtsys::harness::pumpPending();
    }

    // The statements recorded since the last look (without "ret = "), and
    // forgotten.
    static std::vector<std::string> takeStatements() { return recorded::TakeStatements(); }
};

} // namespace anotwintest
