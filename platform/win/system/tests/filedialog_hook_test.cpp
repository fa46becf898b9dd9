// A file dialog's hook procedure while nobody is at the screen: it hears
// WM_INITDIALOG with the caller's record, CDN_INITDONE and CDN_FILEOK in
// the documented order, the controls it adds are seen by the harness's
// responder, clicks on them reach the hook, and a hook that refuses the
// choice keeps it from the caller.
#include "vtsys/commdlg.h"
#include "vtsys/harness.h"
#include "vtsys/windows.h"

#include <gtest/gtest.h>

#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

constexpr int kHeaderBox = 1234;
constexpr int kLegendBox = 1235;
constexpr int kOwnBox = 1300;

// What the hook heard, in order: the message, the notification code, the
// record's address it was given and the file name in the record then.
struct Heard {
    UINT message = 0;
    UINT code = 0;
    const void* record = nullptr;
    std::string file;
    HWND from = nullptr;
};

struct HookLog {
    std::vector<Heard> heard;
    std::vector<int> clicked;
    HWND hookDialog = nullptr;
    bool headerAtOk = false;
    bool refuse = false;
    bool throwAtInit = false;
    std::vector<std::string> events; // "responder" interleaved with the hook's messages
};
HookLog g_log;

HWND addCheckBox(HWND parent, int id, const char* text, int x, int y, bool checked)
{
    HWND box = CreateWindowEx(0, "BUTTON", text, WS_CHILD | WS_VISIBLE | BS_AUTOCHECKBOX, x, y, 110, 16, parent,
        reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), nullptr, nullptr);
    SendMessage(box, BM_SETCHECK, checked ? BST_CHECKED : BST_UNCHECKED, 0);
    return box;
}

// Adds a box to its own dialog at WM_INITDIALOG and two to the file dialog
// at CDN_INITDONE, below what the file dialog had (it grows it by 40).
UINT_PTR CALLBACK testHook(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_INITDIALOG: {
        const auto* ofn = reinterpret_cast<const OPENFILENAMEA*>(lParam);
        g_log.heard.push_back({message, 0, ofn, ofn && ofn->lpstrFile ? ofn->lpstrFile : "", nullptr});
        g_log.events.push_back("init");
        g_log.hookDialog = dialog;
        if (g_log.throwAtInit)
            throw std::runtime_error("hook failed");
        addCheckBox(dialog, kOwnBox, "Own", 4, 2, false);
        return TRUE;
    }
    case WM_NOTIFY: {
        const auto* n = reinterpret_cast<const OFNOTIFYA*>(lParam);
        g_log.heard.push_back({message, n->hdr.code, n->lpOFN, n->lpOFN->lpstrFile, n->hdr.hwndFrom});
        HWND parent = GetParent(dialog);
        if (n->hdr.code == CDN_INITDONE) {
            g_log.events.push_back("initdone");
            RECT r {};
            GetWindowRect(parent, &r);
            SetWindowPos(parent, nullptr, 0, 0, r.right - r.left, r.bottom - r.top + 40, SWP_NOMOVE | SWP_NOZORDER);
            RECT c {};
            GetClientRect(parent, &c);
            addCheckBox(parent, kHeaderBox, "Header", c.right - 240, c.bottom - 28, true);
            addCheckBox(parent, kLegendBox, "Legend", c.right - 120, c.bottom - 28, false);
        } else if (n->hdr.code == CDN_FILEOK) {
            g_log.events.push_back("fileok");
            g_log.headerAtOk = SendMessage(GetDlgItem(parent, kHeaderBox), BM_GETCHECK, 0, 0) == BST_CHECKED;
            if (g_log.refuse) {
                SetWindowLongPtr(dialog, DWLP_MSGRESULT, 1);
                return TRUE;
            }
        }
        return 0;
    }
    case WM_COMMAND:
        if (HIWORD(wParam) == BN_CLICKED) {
            g_log.clicked.push_back(LOWORD(wParam));
            g_log.events.push_back("click");
        }
        return TRUE;
    default:
        return 0;
    }
}

class FileDialogHook : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_log = HookLog {};
        vtsys::harness::clearShownFileDialogs();
        std::snprintf(file, sizeof file, "%s", "counts");
        ofn.lStructSize = sizeof ofn;
        ofn.lpstrFilter = "Text (*.txt)\0*.txt\0";
        ofn.nFilterIndex = 1;
        ofn.lpstrFile = file;
        ofn.nMaxFile = sizeof file;
        ofn.lpstrDefExt = "txt";
        ofn.Flags = OFN_ENABLEHOOK | OFN_EXPLORER | OFN_HIDEREADONLY;
        ofn.lpfnHook = &testHook;
    }
    void TearDown() override
    {
        vtsys::harness::setFileDialogResponder(nullptr);
        vtsys::harness::clearShownFileDialogs();
    }
    // Answers `path`, noting that it ran.
    void answer(const std::string& path)
    {
        vtsys::harness::setFileDialogResponder([path](const vtsys::harness::ShownFileDialog&) {
            g_log.events.push_back("responder");
            return std::vector<std::string> {path};
        });
    }

    char file[256] = {};
    OPENFILENAMEA ofn {};
};

std::vector<std::string> codesOf(const std::vector<Heard>& heard)
{
    std::vector<std::string> out;
    for (const Heard& h : heard)
        out.push_back(h.message == WM_INITDIALOG ? "WM_INITDIALOG"
                : h.code == CDN_INITDONE         ? "CDN_INITDONE"
                : h.code == CDN_FILEOK           ? "CDN_FILEOK"
                                                 : "other");
    return out;
}

// The order an Explorer-style hook hears: WM_INITDIALOG with the record,
// CDN_INITDONE before anybody answers, CDN_FILEOK with the choice already
// in lpstrFile; an old-style hook hears WM_INITDIALOG only.
TEST_F(FileDialogHook, HearsInitInitDoneAndFileOkInOrderWithTheRecord)
{
    struct Case {
        DWORD extra;
        std::vector<std::string> heard;
        std::vector<std::string> events;
    };
    const Case cases[] = {
        {OFN_EXPLORER, {"WM_INITDIALOG", "CDN_INITDONE", "CDN_FILEOK"}, {"init", "initdone", "responder", "fileok"}},
        {0, {"WM_INITDIALOG"}, {"init", "responder"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.extra);
        SetUp();
        ofn.Flags = OFN_ENABLEHOOK | OFN_HIDEREADONLY | c.extra;
        answer("/tmp/data/counts");
        ASSERT_TRUE(GetSaveFileName(&ofn));
        EXPECT_STREQ(file, "/tmp/data/counts.txt");
        EXPECT_EQ(codesOf(g_log.heard), c.heard);
        EXPECT_EQ(g_log.events, c.events);
        for (const Heard& h : g_log.heard)
            EXPECT_EQ(h.record, &ofn);
        ASSERT_FALSE(g_log.heard.empty());
        EXPECT_EQ(g_log.heard.front().file, "counts"); // the initial name at WM_INITDIALOG
        if (c.extra) {
            // The notifications come from the file dialog, the hook's parent.
            EXPECT_NE(g_log.heard[1].from, nullptr);
            EXPECT_EQ(g_log.heard[1].from, g_log.heard[2].from);
            EXPECT_EQ(g_log.heard[2].file, "/tmp/data/counts.txt");
        }
        // The dialogs are gone with the call.
        EXPECT_FALSE(IsWindow(g_log.hookDialog));
    }
}

// The responder sees the hook's controls as CDN_INITDONE left them, can
// click one through the live dialog, the click reaches the hook, and the
// hook reads the new state at CDN_FILEOK.
TEST_F(FileDialogHook, ResponderSeesTheHooksControlsAndItsClickReachesTheHook)
{
    bool parentIsFileDialog = false, boxesInside = false;
    vtsys::harness::setFileDialogResponder([&](const vtsys::harness::ShownFileDialog& shown) {
        parentIsFileDialog = shown.hookDialog && GetParent(shown.hookDialog) == shown.dialog;
        // The file dialog is as large as the boxes the hook put on it.
        RECT client {};
        GetClientRect(shown.dialog, &client);
        POINT corner {};
        RECT box {};
        GetWindowRect(GetDlgItem(shown.dialog, kLegendBox), &box);
        corner = POINT {box.right, box.bottom};
        ScreenToClient(shown.dialog, &corner);
        boxesInside = corner.x <= client.right && corner.y <= client.bottom && corner.y > 0;
        SendMessage(GetDlgItem(shown.dialog, kHeaderBox), BM_CLICK, 0, 0);
        return std::vector<std::string> {"/tmp/data/table.txt"};
    });
    ASSERT_TRUE(GetSaveFileName(&ofn));
    EXPECT_TRUE(parentIsFileDialog);
    EXPECT_TRUE(boxesInside);
    ASSERT_EQ(vtsys::harness::shownFileDialogs().size(), 1u);
    const auto& controls = vtsys::harness::shownFileDialogs().front().hookControls;
    ASSERT_EQ(controls.size(), 3u);
    struct Expect {
        int id;
        const char* text;
        bool checked;
        bool onHookDialog;
    };
    const Expect expected[]
        = {{kHeaderBox, "Header", true, false}, {kLegendBox, "Legend", false, false}, {kOwnBox, "Own", false, true}};
    for (size_t i = 0; i < controls.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(controls[i].id, expected[i].id);
        EXPECT_EQ(controls[i].text, expected[i].text);
        EXPECT_EQ(controls[i].checked, expected[i].checked);
        EXPECT_EQ(controls[i].onHookDialog, expected[i].onHookDialog);
        EXPECT_STRCASEEQ(controls[i].className.c_str(), "BUTTON");
    }
    EXPECT_EQ(g_log.clicked, std::vector<int> {kHeaderBox});
    EXPECT_FALSE(g_log.headerAtOk); // unchecked by the click
    EXPECT_EQ(g_log.events, (std::vector<std::string> {"init", "initdone", "click", "fileok"}));
}

// A hook that keeps the dialog open at CDN_FILEOK: nobody can choose again,
// so the call is a cancel (no error).  A choice too long for the record
// still reaches the hook at CDN_FILEOK (the record's buffer then holds the
// needed size), and the call fails.
TEST_F(FileDialogHook, RefusedOrUnfittingChoiceNeverReachesTheCaller)
{
    g_log.refuse = true;
    answer("/tmp/data/refused.txt");
    EXPECT_FALSE(GetSaveFileName(&ofn));
    EXPECT_EQ(CommDlgExtendedError(), 0u);
    EXPECT_EQ(codesOf(g_log.heard), (std::vector<std::string> {"WM_INITDIALOG", "CDN_INITDONE", "CDN_FILEOK"}));

    SetUp();
    ofn.nMaxFile = 8;
    answer("/tmp/data/much-too-long-a-name.txt");
    EXPECT_FALSE(GetSaveFileName(&ofn));
    EXPECT_EQ(CommDlgExtendedError(), static_cast<DWORD>(FNERR_BUFFERTOOSMALL));
    EXPECT_EQ(codesOf(g_log.heard), (std::vector<std::string> {"WM_INITDIALOG", "CDN_INITDONE", "CDN_FILEOK"}));
    WORD need = 0;
    std::memcpy(&need, file, sizeof need);
    EXPECT_EQ(need, std::strlen("/tmp/data/much-too-long-a-name.txt") + 2); // the path, its NUL, the list's NUL
}

// The hook is called only with OFN_ENABLEHOOK; an exception thrown by it
// stops at the dialog, which still answers.
TEST_F(FileDialogHook, CalledOnlyWhenEnabledAndItsExceptionStopsAtTheDialog)
{
    ofn.Flags = OFN_EXPLORER;
    answer("/tmp/a.txt");
    ASSERT_TRUE(GetSaveFileName(&ofn));
    EXPECT_TRUE(g_log.heard.empty());
    ASSERT_EQ(vtsys::harness::shownFileDialogs().size(), 1u);
    EXPECT_EQ(vtsys::harness::shownFileDialogs().front().dialog, nullptr);
    EXPECT_TRUE(vtsys::harness::shownFileDialogs().front().hookControls.empty());

    SetUp();
    g_log.throwAtInit = true;
    answer("/tmp/b.txt");
    ASSERT_TRUE(GetOpenFileName(&ofn));
    EXPECT_STREQ(file, "/tmp/b.txt");
    EXPECT_EQ(codesOf(g_log.heard), (std::vector<std::string> {"WM_INITDIALOG", "CDN_INITDONE", "CDN_FILEOK"}));
}

} // namespace
