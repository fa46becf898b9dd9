// What a hook of a file dialog sees while the harness drives it: the
// notifications of a selection, a folder change and a type change in the
// order they happen, the file dialog's answers to CDM_ queries at each of
// them, its type list, a dialog made from the caller's template, a choice
// too long for the record, and the file type after OK.
#include "vtsys/commdlg.h"
#include "vtsys/harness.h"
#include "vtsys/windows.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

// Named: the tests are compiled together with others of the same names.
namespace filedialog_state {
namespace {

using vtsys::harness::ShownFileDialog;

constexpr const char kFilter[] = "TIFF\0*.tif\0JPEG\0*.jpg\0All files\0*.*\0";
constexpr int kInfoButton = 100;
constexpr int kPreviewButton = 101;
constexpr int kContrastBox = 370;
constexpr int kTemplateId = 7301;
constexpr const char* kTemplateName = "FILEDLG_EXTRAS";

// The answer of the file dialog to a CDM_ text query: first the size
// query, then the text in a buffer of exactly that size ("-" when there is
// nothing to give, "bad" when the two disagree).
std::string queryText(HWND fileDialog, UINT message)
{
    const LRESULT need = SendMessage(fileDialog, message, 0, 0);
    if (need < 0)
        return "-";
    if (need == 0)
        return "bad";
    std::string buffer(static_cast<size_t>(need), 'x');
    const LRESULT again = SendMessage(fileDialog, message, buffer.size(), reinterpret_cast<LPARAM>(buffer.data()));
    if (again != need || buffer.back() != '\0' || std::strlen(buffer.c_str()) + 1 != buffer.size())
        return "bad";
    buffer.pop_back();
    return buffer;
}

struct HookLog {
    // One line per notification: its name and what the file dialog says then.
    std::vector<std::string> lines;
    std::vector<int> commands;
    // Run at CDN_INITDONE with the hook's dialog.
    std::function<void(HWND hookDialog)> atInitDone;
    // The type list as WM_INITDIALOG finds it.
    std::vector<std::string> typeTexts;
    LRESULT typeSelected = -2;
    // The whole CDM_GETSPEC text at CDN_FILEOK.
    std::string specAtOk;
};
HookLog g_log;

const char* codeName(UINT code)
{
    return code == CDN_INITDONE    ? "INITDONE"
        : code == CDN_SELCHANGE    ? "SELCHANGE"
        : code == CDN_FOLDERCHANGE ? "FOLDERCHANGE"
        : code == CDN_TYPECHANGE   ? "TYPECHANGE"
        : code == CDN_FILEOK       ? "FILEOK"
                                   : "OTHER";
}

UINT_PTR CALLBACK loggingHook(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    HWND fileDialog = GetParent(dialog);
    switch (message) {
    case WM_INITDIALOG: {
        HWND types = GetDlgItem(fileDialog, FILEDLG_TYPE_LIST);
        const LRESULT count = types ? SendMessage(types, CB_GETCOUNT, 0, 0) : 0;
        for (LRESULT i = 0; i < count; ++i) {
            char text[64] = "";
            SendMessage(types, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
            g_log.typeTexts.emplace_back(text);
        }
        g_log.typeSelected = types ? SendMessage(types, CB_GETCURSEL, 0, 0) : -2;
        return TRUE;
    }
    case WM_NOTIFY: {
        const auto* n = reinterpret_cast<const OFNOTIFYA*>(lParam);
        if (n->hdr.code == CDN_INITDONE && g_log.atInitDone)
            g_log.atInitDone(dialog);
        if (n->hdr.code == CDN_FILEOK)
            g_log.specAtOk = queryText(n->hdr.hwndFrom, CDM_GETSPEC);
        const LRESULT listed = SendDlgItemMessage(fileDialog, FILEDLG_TYPE_LIST, CB_GETCURSEL, 0, 0);
        g_log.lines.push_back(std::string(codeName(n->hdr.code)) + " spec=" + queryText(n->hdr.hwndFrom, CDM_GETSPEC)
            + " path=" + queryText(n->hdr.hwndFrom, CDM_GETFILEPATH)
            + " folder=" + queryText(n->hdr.hwndFrom, CDM_GETFOLDERPATH)
            + " type=" + std::to_string(n->lpOFN->nFilterIndex) + " list=" + std::to_string(listed));
        return 0;
    }
    case WM_COMMAND:
        g_log.commands.push_back(LOWORD(wParam));
        return TRUE;
    default:
        return 0;
    }
}

class FileDialogState : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_log = HookLog {};
        vtsys::harness::clearShownFileDialogs();
        file.assign(4096, '\0');
        std::strcpy(file.data(), "scan");
        ofn = OPENFILENAMEA {};
        ofn.lStructSize = sizeof ofn;
        ofn.lpstrFilter = kFilter;
        ofn.nFilterIndex = 1;
        ofn.lpstrFile = file.data();
        ofn.nMaxFile = static_cast<DWORD>(file.size());
        ofn.lpstrInitialDir = "/data/imgs";
        ofn.Flags = OFN_ENABLEHOOK | OFN_EXPLORER | OFN_HIDEREADONLY | OFN_ALLOWMULTISELECT;
        ofn.lpfnHook = &loggingHook;
    }
    void TearDown() override
    {
        vtsys::harness::setFileDialogResponder(nullptr);
        vtsys::harness::clearShownFileDialogs();
    }

    std::vector<char> file;
    OPENFILENAMEA ofn {};
};

// Each row: what the user does before OK, the answer, and the lines the
// hook writes (see loggingHook).
TEST_F(FileDialogState, NotificationsAndAnswersFollowWhatTheUserDoes)
{
    struct Case {
        const char* name;
        std::function<void(const ShownFileDialog&)> act;
        std::vector<std::string> answer;
        std::vector<std::string> lines;
        DWORD typeAfter;
    };
    const Case cases[] = {
        {"nothing done: the initial name and folder", [](const ShownFileDialog&) {}, {"/data/imgs/scan.tif"},
            {"INITDONE spec=scan path=/data/imgs/scan folder=/data/imgs type=1 list=0",
                "FILEOK spec=scan.tif path=/data/imgs/scan.tif folder=/data/imgs type=1 list=0"},
            1},
        {"one file", [](const ShownFileDialog& d) { d.select({"/data/imgs/a.tif"}); }, {"/data/imgs/a.tif"},
            {"INITDONE spec=scan path=/data/imgs/scan folder=/data/imgs type=1 list=0",
                "SELCHANGE spec=a.tif path=/data/imgs/a.tif folder=/data/imgs type=1 list=0",
                "FILEOK spec=a.tif path=/data/imgs/a.tif folder=/data/imgs type=1 list=0"},
            1},
        {"three files, one with a blank",
            [](const ShownFileDialog& d) {
                d.select({"/data/imgs/a.tif"});
                d.select({"/data/imgs/a.tif", "/data/imgs/b b.tif", "/data/imgs/c.tif"});
            },
            {"/data/imgs/a.tif", "/data/imgs/b b.tif", "/data/imgs/c.tif"},
            {"INITDONE spec=scan path=/data/imgs/scan folder=/data/imgs type=1 list=0",
                "SELCHANGE spec=a.tif path=/data/imgs/a.tif folder=/data/imgs type=1 list=0",
                R"(SELCHANGE spec="a.tif" "b b.tif" "c.tif" path=/data/imgs/"a.tif" "b b.tif" "c.tif" folder=/data/imgs type=1 list=0)",
                R"(FILEOK spec="a.tif" "b b.tif" "c.tif" path=/data/imgs/"a.tif" "b b.tif" "c.tif" folder=/data/imgs type=1 list=0)"},
            1},
        {"another folder, then a file in it", [](const ShownFileDialog& d) { d.select({"/data/other/x.tif"}); },
            {"/data/other/x.tif"},
            {"INITDONE spec=scan path=/data/imgs/scan folder=/data/imgs type=1 list=0",
                "FOLDERCHANGE spec=- path=- folder=/data/other type=1 list=0",
                "SELCHANGE spec=x.tif path=/data/other/x.tif folder=/data/other type=1 list=0",
                "FILEOK spec=x.tif path=/data/other/x.tif folder=/data/other type=1 list=0"},
            1},
        {"entering a folder only, written with a final separator",
            [](const ShownFileDialog& d) { d.select({"/data/other/"}); }, {"/data/other/y.tif"},
            {"INITDONE spec=scan path=/data/imgs/scan folder=/data/imgs type=1 list=0",
                "FOLDERCHANGE spec=- path=- folder=/data/other type=1 list=0",
                "FILEOK spec=y.tif path=/data/other/y.tif folder=/data/other type=1 list=0"},
            1},
        {"a type change; the same type again and positions outside the filter change nothing",
            [](const ShownFileDialog& d) {
                d.chooseType(3);
                d.chooseType(3);
                d.chooseType(0);
                d.chooseType(4);
                d.chooseType(2);
            },
            {"/data/imgs/p.jpg"},
            {"INITDONE spec=scan path=/data/imgs/scan folder=/data/imgs type=1 list=0",
                "TYPECHANGE spec=scan path=/data/imgs/scan folder=/data/imgs type=3 list=2",
                "TYPECHANGE spec=scan path=/data/imgs/scan folder=/data/imgs type=2 list=1",
                "FILEOK spec=p.jpg path=/data/imgs/p.jpg folder=/data/imgs type=2 list=1"},
            2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        const auto act = c.act;
        const auto answer = c.answer;
        vtsys::harness::setFileDialogResponder([act, answer](const ShownFileDialog& shown) {
            act(shown);
            return answer;
        });
        ASSERT_TRUE(GetOpenFileName(&ofn)) << CommDlgExtendedError();
        EXPECT_EQ(g_log.lines, c.lines);
        EXPECT_EQ(ofn.nFilterIndex, c.typeAfter);
        EXPECT_EQ(g_log.typeTexts, (std::vector<std::string> {"TIFF", "JPEG", "All files"}));
        EXPECT_EQ(g_log.typeSelected, 0);
    }
}

// A single-selection dialog keeps one name; a full initial name opens its
// folder; the type list starts at nFilterIndex.
TEST_F(FileDialogState, SingleSelectionAndInitialPlaces)
{
    ofn.Flags &= ~static_cast<DWORD>(OFN_ALLOWMULTISELECT);
    std::strcpy(file.data(), "/data/start/first.jpg");
    ofn.nFilterIndex = 2;
    vtsys::harness::setFileDialogResponder([](const ShownFileDialog& shown) {
        shown.select({"/data/start/a.jpg", "/data/start/b.jpg"});
        return std::vector<std::string> {"/data/start/a.jpg"};
    });
    ASSERT_TRUE(GetOpenFileName(&ofn));
    EXPECT_EQ(g_log.lines,
        (std::vector<std::string> {
            "INITDONE spec=first.jpg path=/data/start/first.jpg folder=/data/start type=2 list=1",
            "SELCHANGE spec=a.jpg path=/data/start/a.jpg folder=/data/start type=2 list=1",
            "FILEOK spec=a.jpg path=/data/start/a.jpg folder=/data/start type=2 list=1"}));
    EXPECT_EQ(g_log.typeSelected, 1);
}

// What fits a short buffer is copied and ended; the answer is still the
// size needed.
TEST_F(FileDialogState, ShortBufferGetsWhatFitsAndTheNeededSize)
{
    struct Answer {
        UINT message;
        LRESULT need;
        const char* inFour; // the text in a buffer of 4 bytes
    };
    std::vector<Answer> got;
    g_log.atInitDone = [&got](HWND hookDialog) {
        for (UINT message : {CDM_GETSPEC, CDM_GETFILEPATH, CDM_GETFOLDERPATH}) {
            char four[8] = "zzzzzzz";
            const LRESULT need = SendMessage(GetParent(hookDialog), message, 4, reinterpret_cast<LPARAM>(four));
            got.push_back({message, need, four[3] == '\0' && four[4] == 'z' ? "ok" : "overrun"});
            EXPECT_EQ(std::string(four), std::string(message == CDM_GETSPEC ? "sca" : "/da"));
        }
    };
    vtsys::harness::setFileDialogResponder([](const ShownFileDialog&) { return std::vector<std::string> {}; });
    EXPECT_FALSE(GetOpenFileName(&ofn));
    ASSERT_EQ(got.size(), 3u);
    EXPECT_EQ(got[0].need, 5);                                              // "scan"
    EXPECT_EQ(got[1].need, static_cast<LRESULT>(sizeof "/data/imgs/scan")); // with its NUL
    EXPECT_EQ(got[2].need, static_cast<LRESULT>(sizeof "/data/imgs"));
    for (const Answer& a : got)
        EXPECT_STREQ(a.inFour, "ok");
}

// 5,000 names: too many for the record's 5,200 characters, so the call
// fails with FNERR_BUFFERTOOSMALL and the needed size in the buffer, but
// the hook hears CDN_FILEOK and reads the whole selection; without a hook
// the call fails the same way.
TEST_F(FileDialogState, SelectionTooLongForTheRecordStillReachesTheHook)
{
    std::vector<std::string> paths;
    std::string spec;
    size_t need = sizeof "/data/big"; // the folder and its NUL
    for (int i = 0; i < 5000; ++i) {
        const std::string name = "image " + std::to_string(10000 + i) + ".tif";
        paths.push_back("/data/big/" + name);
        spec += (i ? " \"" : "\"") + name + "\"";
        need += name.size() + 1;
    }
    need += 1; // the empty text that ends the list
    // Two bytes hold at most 0xFFFF.
    const WORD needStored = static_cast<WORD>(std::min<size_t>(need, 0xFFFF));

    for (const bool hooked : {true, false}) {
        SCOPED_TRACE(hooked);
        SetUp();
        ofn.nMaxFile = 5200;
        if (!hooked)
            ofn.Flags &= ~static_cast<DWORD>(OFN_ENABLEHOOK);
        std::string specAtSelect;
        vtsys::harness::setFileDialogResponder([&](const ShownFileDialog& shown) {
            shown.select(paths);
            if (shown.dialog)
                specAtSelect = queryText(shown.dialog, CDM_GETSPEC);
            return paths;
        });
        EXPECT_FALSE(GetOpenFileName(&ofn));
        EXPECT_EQ(CommDlgExtendedError(), static_cast<DWORD>(FNERR_BUFFERTOOSMALL));
        WORD stored = 0;
        std::memcpy(&stored, file.data(), sizeof stored);
        EXPECT_EQ(stored, needStored);
        EXPECT_EQ(specAtSelect, hooked ? spec : "");
        EXPECT_EQ(g_log.specAtOk, hooked ? spec : "");
    }

    // With room enough the same selection is laid out whole.
    SetUp();
    file.assign(need, '\x7f');
    ofn.lpstrFile = file.data();
    ofn.nMaxFile = static_cast<DWORD>(need);
    vtsys::harness::setFileDialogResponder([&](const ShownFileDialog&) { return paths; });
    ASSERT_TRUE(GetOpenFileName(&ofn)) << CommDlgExtendedError();
    EXPECT_STREQ(file.data(), "/data/big");
    EXPECT_EQ(ofn.nFileOffset, sizeof "/data/big");
    EXPECT_STREQ(file.data() + ofn.nFileOffset, "image 10000.tif");
    EXPECT_EQ(file[need - 1], '\0');
    EXPECT_EQ(file[need - 2], '\0');
    EXPECT_EQ(g_log.specAtOk, spec);
}

// The file dialog hides or renames the controls it maps and the hook's
// own controls on it, and says no for an id it does not know.
TEST_F(FileDialogState, HidesAndRenamesItsControls)
{
    constexpr int kOwnButton = 1400;
    std::vector<LRESULT> answers;
    HWND own = nullptr;
    g_log.atInitDone = [&](HWND hookDialog) {
        HWND fileDialog = GetParent(hookDialog);
        own = CreateWindowEx(0, "BUTTON", "Own", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, 4, 4, 60, 20, fileDialog,
            reinterpret_cast<HMENU>(static_cast<INT_PTR>(kOwnButton)), nullptr, nullptr);
        answers.push_back(SendMessage(fileDialog, CDM_HIDECONTROL, IDOK, 0));
        answers.push_back(SendMessage(fileDialog, CDM_HIDECONTROL, FILEDLG_TYPE_LIST, 0));
        answers.push_back(SendMessage(
            fileDialog, CDM_SETCONTROLTEXT, IDOK, reinterpret_cast<LPARAM>(static_cast<const char*>("Add"))));
        answers.push_back(SendMessage(
            fileDialog, CDM_SETCONTROLTEXT, kOwnButton, reinterpret_cast<LPARAM>(static_cast<const char*>("Mine"))));
        answers.push_back(SendMessage(fileDialog, CDM_HIDECONTROL, kOwnButton, 0));
        answers.push_back(SendMessage(fileDialog, CDM_HIDECONTROL, 4321, 0));
    };
    bool ownVisible = true;
    std::string ownText;
    vtsys::harness::setFileDialogResponder([&](const ShownFileDialog&) {
        ownVisible = IsWindowVisible(own) != FALSE;
        char text[32] = "";
        GetWindowText(own, text, sizeof text);
        ownText = text;
        return std::vector<std::string> {};
    });
    EXPECT_FALSE(GetOpenFileName(&ofn));
    EXPECT_EQ(answers, (std::vector<LRESULT> {TRUE, TRUE, TRUE, TRUE, TRUE, FALSE}));
    EXPECT_FALSE(ownVisible);
    EXPECT_EQ(ownText, "Mine");
    ASSERT_EQ(vtsys::harness::shownFileDialogs().size(), 1u);
    // The type list belongs to the file dialog, not to what the hook made.
    for (const auto& c : vtsys::harness::shownFileDialogs().front().hookControls)
        EXPECT_NE(c.id, FILEDLG_TYPE_LIST);
}

// The file type the user chose last is nFilterIndex after OK, also
// without a hook; a cancel leaves the choice in the record.
TEST_F(FileDialogState, TypeChosenBecomesTheFilterIndexWithoutAHook)
{
    ofn.Flags = OFN_EXPLORER | OFN_HIDEREADONLY;
    ofn.lpfnHook = nullptr;
    vtsys::harness::setFileDialogResponder([](const ShownFileDialog& shown) {
        EXPECT_EQ(shown.dialog, nullptr);
        shown.chooseType(3);
        shown.select({"/data/imgs/q.jpg"});
        return std::vector<std::string> {"/data/imgs/q.jpg"};
    });
    ASSERT_TRUE(GetOpenFileName(&ofn));
    EXPECT_EQ(ofn.nFilterIndex, 3u);
    EXPECT_STREQ(file.data(), "/data/imgs/q.jpg");
    EXPECT_TRUE(g_log.lines.empty());

    // The functions the responder kept do nothing once the dialog is gone.
    ASSERT_EQ(vtsys::harness::shownFileDialogs().size(), 1u);
    vtsys::harness::shownFileDialogs().front().chooseType(1);
    vtsys::harness::shownFileDialogs().front().select({"/x/y.tif"});
    EXPECT_EQ(ofn.nFilterIndex, 3u);
}

// ---- Dialogs made from the caller's template ------------------------------

const VtDlgItem kExtrasItems[] = {
    {kInfoButton, "BUTTON", "Info", WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 0, 4, 4, 50, 14},
    {kPreviewButton, "BUTTON", "Preview", WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 0, 4, 22, 50, 14},
    {kContrastBox, "BUTTON", "Auto contrast", WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX, 0, 4, 40, 70, 12},
};
// Written as a popup with a caption, as templates for other dialogs are:
// the file dialog still makes it its child.
const VtDlgTemplate kExtras {kTemplateName, kTemplateId, "Extras", WS_POPUP | WS_CAPTION | DS_MODALFRAME | DS_SETFONT,
    10, 10, 80, 56, kExtrasItems, 3, "MS Sans Serif", 8};

class FileDialogTemplate : public FileDialogState {
protected:
    void SetUp() override
    {
        FileDialogState::SetUp();
        vtsysRegisterDialogTemplate(nullptr, &kExtras);
        ofn.Flags |= OFN_ENABLETEMPLATE;
        ofn.lpTemplateName = kTemplateName;
    }
};

// By name and by MAKEINTRESOURCE id, with and without a hook: the
// template's controls are on the hook's dialog inside the file dialog with
// their ids, the responder sees them, and a click reaches the hook (when
// there is one).
TEST_F(FileDialogTemplate, ControlsOfTheTemplateShowAndTheirCommandsReachTheHook)
{
    struct Case {
        LPCSTR templateName;
        bool hooked;
    };
    const Case cases[] = {
        {kTemplateName, true},
        {MAKEINTRESOURCE(kTemplateId), true},
        {"filedlg_extras", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.hooked ? "hooked" : "template only");
        SetUp();
        ofn.lpTemplateName = c.templateName;
        if (!c.hooked)
            ofn.Flags &= ~static_cast<DWORD>(OFN_ENABLEHOOK);
        bool child = false, inside = false;
        std::vector<std::string> classes;
        vtsys::harness::setFileDialogResponder([&](const ShownFileDialog& shown) {
            child = shown.hookDialog && GetParent(shown.hookDialog) == shown.dialog
                && (GetWindowLongPtr(shown.hookDialog, GWL_STYLE) & WS_CHILD)
                && !(GetWindowLongPtr(shown.hookDialog, GWL_STYLE) & WS_CAPTION);
            RECT panel {}, box {};
            GetWindowRect(shown.dialog, &panel);
            GetWindowRect(GetDlgItem(shown.hookDialog, kContrastBox), &box);
            inside = box.right > box.left && box.left >= panel.left && box.right <= panel.right
                && box.bottom <= panel.bottom;
            SendDlgItemMessage(shown.hookDialog, kPreviewButton, BM_CLICK, 0, 0);
            SendDlgItemMessage(shown.hookDialog, kContrastBox, BM_CLICK, 0, 0);
            return std::vector<std::string> {"/data/imgs/a.tif"};
        });
        ASSERT_TRUE(GetOpenFileName(&ofn)) << CommDlgExtendedError();
        EXPECT_TRUE(child);
        EXPECT_TRUE(inside);
        ASSERT_EQ(vtsys::harness::shownFileDialogs().size(), 1u);
        const auto& controls = vtsys::harness::shownFileDialogs().front().hookControls;
        ASSERT_EQ(controls.size(), 3u);
        const int ids[] = {kInfoButton, kPreviewButton, kContrastBox};
        for (size_t i = 0; i < 3; ++i) {
            EXPECT_EQ(controls[i].id, ids[i]);
            EXPECT_TRUE(controls[i].onHookDialog);
            EXPECT_STRCASEEQ(controls[i].className.c_str(), "BUTTON");
        }
        EXPECT_EQ(controls[0].text, "Info");
        EXPECT_EQ(g_log.commands, c.hooked ? (std::vector<int> {kPreviewButton, kContrastBox}) : std::vector<int> {});
        EXPECT_STREQ(file.data(), "/data/imgs/a.tif");
    }
}

// A template that is not registered, or no name at all, fails the call
// before anything is shown.
TEST_F(FileDialogTemplate, MissingTemplateFailsWithFindResFailure)
{
    const LPCSTR names[] = {"NO_SUCH_TEMPLATE", MAKEINTRESOURCE(4711), nullptr};
    for (LPCSTR name : names) {
        SCOPED_TRACE(IS_INTRESOURCE(name) ? "id" : name ? name : "null");
        SetUp();
        ofn.lpTemplateName = name;
        bool asked = false;
        vtsys::harness::setFileDialogResponder([&](const ShownFileDialog&) {
            asked = true;
            return std::vector<std::string> {"/data/imgs/a.tif"};
        });
        EXPECT_FALSE(GetOpenFileName(&ofn));
        EXPECT_EQ(CommDlgExtendedError(), static_cast<DWORD>(CDERR_FINDRESFAILURE));
        EXPECT_FALSE(asked);
        EXPECT_TRUE(g_log.lines.empty());
        EXPECT_TRUE(vtsys::harness::shownFileDialogs().empty());
        EXPECT_STREQ(file.data(), "scan");
    }
}

} // namespace
} // namespace filedialog_state
