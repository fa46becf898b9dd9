// The window list of the Window menu (item 616), driven headless as a user
// would: items clicked (with Ctrl for more than one), buttons pressed, the
// save question and the file dialog answered by the harness.
#include "ui/window_list.h"

#include "frame_fixture.h"
#include "model/programinfo.h"
#include "model/record.h"
#include "model/settings.h"
#include "model/strings_app.h"
#include "ui/imagewin.h"

#include <corimg.h>
#include <vtsys/harness.h>
#include <vtsys/winctrl.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <unistd.h>
#include <vector>

namespace winlist {

namespace {

namespace fs = std::filesystem;
namespace harness = vtsys::harness;

constexpr const char* kListTitle = "Open Images";
constexpr int kQueryCloseNo = 1009; // the save question's No: close without saving

std::string caption(HWND window)
{
    char text[300] = {};
    GetWindowText(window, text, sizeof text);
    return text;
}

std::vector<std::string> items(HWND dialog)
{
    HWND list = GetDlgItem(dialog, IDC_WINLIST_LIST);
    std::vector<std::string> out;
    const LRESULT n = SendMessage(list, LB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < n; ++i) {
        char text[300] = {};
        SendMessage(list, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
        out.push_back(text);
    }
    return out;
}

std::vector<std::string> selectedItems(HWND dialog)
{
    HWND list = GetDlgItem(dialog, IDC_WINLIST_LIST);
    const std::vector<std::string> all = items(dialog);
    std::vector<std::string> out;
    for (size_t i = 0; i < all.size(); ++i)
        if (SendMessage(list, LB_GETSEL, i, 0) > 0)
            out.push_back(all[i]);
    return out;
}

int indexOf(HWND dialog, const std::string& text)
{
    const std::vector<std::string> all = items(dialog);
    for (size_t i = 0; i < all.size(); ++i)
        if (all[i] == text)
            return static_cast<int>(i);
    ADD_FAILURE() << "no item " << text;
    return -1;
}

// The middle of item `index` in the list's client coordinates.
POINT itemPoint(HWND dialog, int index)
{
    RECT r {};
    SendMessage(
        GetDlgItem(dialog, IDC_WINLIST_LIST), LB_GETITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&r));
    return {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
}

// Clicks the items named, the first alone and the others with Ctrl held.
void clickItems(HWND dialog, const std::vector<std::string>& names)
{
    HWND list = GetDlgItem(dialog, IDC_WINLIST_LIST);
    for (size_t i = 0; i < names.size(); ++i) {
        if (i == 1)
            harness::keyDown(VK_CONTROL);
        const POINT p = itemPoint(dialog, indexOf(dialog, names[i]));
        harness::click(list, p.x, p.y);
        harness::pumpPending();
    }
    if (names.size() > 1)
        harness::keyUp(VK_CONTROL);
    harness::pumpPending();
}

void press(HWND dialog, int id)
{
    HWND button = GetDlgItem(dialog, id);
    ASSERT_TRUE(IsWindowEnabled(button)) << id;
    SendMessage(button, BM_CLICK, 0, 0);
    harness::pumpPending();
}

bool enabled(HWND dialog, int id)
{
    return IsWindowEnabled(GetDlgItem(dialog, id)) != FALSE;
}

std::string tipOf(HWND tooltip, HWND dialog, HWND tool)
{
    char text[300] = {};
    TOOLINFO ti {};
    ti.cbSize = sizeof ti;
    ti.hwnd = dialog;
    ti.uId = reinterpret_cast<UINT_PTR>(tool);
    ti.lpszText = text;
    SendMessage(tooltip, TTM_GETTEXT, sizeof text, reinterpret_cast<LPARAM>(&ti));
    return text;
}

class WindowList : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(openMainFrame(frame));
        SetScriptRunFlag(0);
        m_prompt = programSettings().prfPromptClose;
        programSettings().prfPromptClose = 1;
        harness::clearShownDialogs();
        harness::clearShownFileDialogs();
        m_folder = fs::temp_directory_path() / ("vtwinlist_" + std::to_string(getpid()));
        fs::create_directories(m_folder);
    }
    void TearDown() override
    {
        // Whatever is left closes without a question.
        harness::setDialogResponder([](HWND dialog) { SendMessage(dialog, WM_COMMAND, kQueryCloseNo, 0); });
        CloseAllImages();
        harness::setDialogResponder(nullptr);
        harness::setFileDialogResponder(nullptr);
        programSettings().prfPromptClose = m_prompt;
        ClearToolEventTable();
        closeMainFrame(frame);
        std::error_code ec;
        fs::remove_all(m_folder, ec);
    }

    HWND open(const char* title)
    {
        HWND view = OpenImageWindow(nullptr, CorImgCreate(16, 8, IMC_GRAY, 0), title, 0);
        EXPECT_NE(view, nullptr) << title;
        return view;
    }
    void openThree()
    {
        alpha = open("alpha");
        beta = open("beta");
        gamma = open("gamma");
        // The frames' captions, which the list shows: the names and the
        // frame counters.
        A = caption(FindFrameOfView(alpha));
        B = caption(FindFrameOfView(beta));
        G = caption(FindFrameOfView(gamma));
        ASSERT_EQ(A.rfind("alpha", 0), 0u) << A;
    }
    static std::string fileOf(HWND view)
    {
        char text[COR_MAX_PATH + 1] = {};
        ImageWindowRecord* record = GetImageWindowRecord(view);
        if (!record || CorImgControl(record->image, COR_CTL_FILE_NAME, 0, 0, text) < 0)
            return {};
        return text;
    }
    void markModified(HWND view)
    {
        ImageWindowRecord* record = GetImageWindowRecord(view);
        ASSERT_NE(record, nullptr);
        CorImgControl(record->image, COR_CTL_SET_MODIFIED, 1, 0, nullptr);
        LONG modified = 0;
        CorImgControl(record->image, COR_CTL_MODIFIED, 0, 0, &modified);
        ASSERT_NE(modified, 0);
    }

    // Opens the list from the Window menu and lets `drive` work in it; the
    // save question of a modified window is answered by `answerQuestion`
    // (its button id).  True when the list was shown.
    bool runList(const std::function<void(HWND)>& drive, int answerQuestion = IDCANCEL)
    {
        bool shown = false;
        harness::setDialogResponder([&](HWND dialog) {
            if (caption(dialog) != kListTitle) {
                ++m_questions;
                SendMessage(dialog, WM_COMMAND, answerQuestion, 0);
                return;
            }
            shown = true;
            drive(dialog);
        });
        SendMessage(frame, WM_COMMAND, 616, 0);
        harness::setDialogResponder(nullptr);
        return shown;
    }

    HWND frame = nullptr;
    HWND alpha = nullptr, beta = nullptr, gamma = nullptr;
    std::string A, B, G;
    int m_questions = 0;
    int m_prompt = 1;
    fs::path m_folder;
};

} // namespace

// Every window by its caption, the active one selected: Activate, Close
// and Save all enabled for it.
TEST_F(WindowList, ListsEveryImageWindowWithTheActiveOneSelected)
{
    openThree();
    ASSERT_EQ(GetActiveImageWindow(), gamma);
    std::vector<std::string> listed, selected;
    ASSERT_TRUE(runList([&](HWND dialog) {
        listed = items(dialog);
        selected = selectedItems(dialog);
        EXPECT_TRUE(enabled(dialog, IDC_WINLIST_ACTIVATE));
        EXPECT_TRUE(enabled(dialog, IDC_WINLIST_CLOSE));
        EXPECT_TRUE(enabled(dialog, IDC_WINLIST_SAVE));
        SendMessage(dialog, WM_COMMAND, IDOK, 0);
    }));
    // The MDI client's order: the window activated last comes first.
    EXPECT_EQ(listed, (std::vector<std::string> {G, B, A}));
    EXPECT_EQ(selected, (std::vector<std::string> {G}));
    EXPECT_EQ(GetImageWindowCount(), 3);
}

// Activate needs exactly one window; Close and Save take any number.
TEST_F(WindowList, ActivateIsForOneSelectedWindowCloseAndSaveForAny)
{
    openThree();
    struct Row {
        std::vector<std::string> clicked;
        bool activate, close, save;
    };
    const Row rows[] = {
        {{B}, true, true, true},
        {{B, A}, false, true, true},
        {{A, B, G}, false, true, true},
        // A second click with Ctrl takes the only selected item away.
        {{B, B}, false, false, false},
    };
    ASSERT_TRUE(runList([&](HWND dialog) {
        for (const Row& row : rows) {
            clickItems(dialog, row.clicked);
            EXPECT_EQ(enabled(dialog, IDC_WINLIST_ACTIVATE), row.activate) << row.clicked.size();
            EXPECT_EQ(enabled(dialog, IDC_WINLIST_CLOSE), row.close) << row.clicked.size();
            EXPECT_EQ(enabled(dialog, IDC_WINLIST_SAVE), row.save) << row.clicked.size();
        }
        SendMessage(dialog, WM_COMMAND, IDOK, 0);
    }));
}

TEST_F(WindowList, ActivateAndADoubleClickBringTheChosenWindowForward)
{
    openThree();
    HWND afterButton = nullptr, afterDoubleClick = nullptr;
    ASSERT_TRUE(runList([&](HWND dialog) {
        clickItems(dialog, {A});
        press(dialog, IDC_WINLIST_ACTIVATE);
        afterButton = GetActiveImageWindow();
        const POINT p = itemPoint(dialog, indexOf(dialog, B));
        harness::doubleClick(GetDlgItem(dialog, IDC_WINLIST_LIST), p.x, p.y);
        harness::pumpPending();
        afterDoubleClick = GetActiveImageWindow();
        SendMessage(dialog, WM_COMMAND, IDOK, 0);
    }));
    EXPECT_EQ(afterButton, alpha);
    EXPECT_EQ(afterDoubleClick, beta);
    EXPECT_EQ(GetImageWindowCount(), 3);
}

TEST_F(WindowList, ClosingTwoOfThreeKeepsTheThirdListed)
{
    openThree();
    std::vector<std::string> after;
    bool stillOpen = false;
    ASSERT_TRUE(runList([&](HWND dialog) {
        clickItems(dialog, {B, G});
        press(dialog, IDC_WINLIST_CLOSE);
        after = items(dialog);
        stillOpen = IsWindowVisible(dialog) != FALSE;
        SendMessage(dialog, WM_COMMAND, IDOK, 0);
    }));
    EXPECT_EQ(after, (std::vector<std::string> {A}));
    EXPECT_TRUE(stillOpen);
    EXPECT_EQ(GetImageWindowCount(), 1);
    EXPECT_NE(GetImageWindowRecord(alpha), nullptr);
    EXPECT_EQ(m_questions, 0) << "unmodified windows close without a question";
}

// The save question of a modified window answered with Cancel: that
// window stays, the unmodified one goes, and the list shows what is left.
TEST_F(WindowList, AModifiedWindowWhoseCloseIsRefusedStaysInTheRefilledList)
{
    openThree();
    ASSERT_NO_FATAL_FAILURE(markModified(alpha));
    std::vector<std::string> after, selectedAfter;
    bool stillOpen = false;
    bool closeEnabled = true;
    ASSERT_TRUE(runList(
        [&](HWND dialog) {
            clickItems(dialog, {A, B});
            press(dialog, IDC_WINLIST_CLOSE);
            after = items(dialog);
            selectedAfter = selectedItems(dialog);
            closeEnabled = enabled(dialog, IDC_WINLIST_CLOSE);
            stillOpen = IsWindowVisible(dialog) != FALSE;
            SendMessage(dialog, WM_COMMAND, IDOK, 0);
        },
        IDCANCEL));
    EXPECT_EQ(m_questions, 1);
    EXPECT_EQ(after, (std::vector<std::string> {G, A}));
    // Refilled: the active window is selected again, nothing else.
    EXPECT_EQ(selectedAfter, (std::vector<std::string> {G}));
    EXPECT_TRUE(closeEnabled);
    EXPECT_TRUE(stillOpen);
    EXPECT_EQ(GetImageWindowCount(), 2);
    EXPECT_NE(GetImageWindowRecord(alpha), nullptr);
    EXPECT_EQ(GetImageWindowRecord(beta), nullptr);
}

TEST_F(WindowList, ClosingEveryListedWindowEndsTheDialog)
{
    openThree();
    ASSERT_NO_FATAL_FAILURE(markModified(beta));
    bool hiddenAfterClose = false;
    INT_PTR result = 0;
    harness::setDialogResponder([&](HWND dialog) {
        if (caption(dialog) != kListTitle) {
            ++m_questions;
            SendMessage(dialog, WM_COMMAND, kQueryCloseNo, 0);
            return;
        }
        clickItems(dialog, {A, B, G});
        press(dialog, IDC_WINLIST_CLOSE);
        // Ended by itself: the harness's default answer is not needed.
        hiddenAfterClose = !IsWindowVisible(dialog);
    });
    result = ShowWindowListDialog(frame);
    harness::setDialogResponder(nullptr);
    EXPECT_EQ(result, IDOK);
    EXPECT_TRUE(hiddenAfterClose);
    EXPECT_EQ(m_questions, 1);
    EXPECT_EQ(GetImageWindowCount(), 0);
}

// Save on two windows without files asks for two file names, one for each
// window selected, and saves both; the list stays open with all three.
TEST_F(WindowList, SaveSavesEverySelectedWindow)
{
    openThree();
    std::vector<std::string> paths;
    harness::setFileDialogResponder([&](const harness::ShownFileDialog& shown) {
        EXPECT_TRUE(shown.save);
        const std::string path = (m_folder / ("saved" + std::to_string(paths.size()) + ".tif")).string();
        paths.push_back(path);
        return std::vector<std::string> {path};
    });
    std::vector<std::string> after;
    bool stillOpen = false;
    ASSERT_TRUE(runList([&](HWND dialog) {
        clickItems(dialog, {A, G});
        press(dialog, IDC_WINLIST_SAVE);
        after = items(dialog);
        stillOpen = IsWindowVisible(dialog) != FALSE;
        SendMessage(dialog, WM_COMMAND, IDOK, 0);
    }));
    ASSERT_EQ(paths.size(), 2u);
    for (const std::string& path : paths)
        EXPECT_GT(fs::file_size(path), 16u * 8u) << path;
    // The windows saved are the two selected: their images now name the
    // files, the third names none.
    std::vector<std::string> files;
    for (HWND view : {alpha, gamma, beta})
        files.push_back(fileOf(view));
    std::sort(files.begin(), files.begin() + 2);
    EXPECT_EQ(files, (std::vector<std::string> {paths[0], paths[1], ""}));
    EXPECT_EQ(after.size(), 3u);
    EXPECT_TRUE(stillOpen);
    EXPECT_EQ(GetImageWindowCount(), 3);
}

// Each button tells what it does; the list's tip names the item under the
// mouse in full and falls back to the list's own tip below the items.
TEST_F(WindowList, TipsNameEachButtonAndTheItemUnderTheMouse)
{
    alpha = open("alpha");
    const std::string longName = "a long name of a picture taken at the microscope on Monday";
    beta = open(longName.c_str());
    std::vector<std::pair<int, std::string>> tips;
    std::string overItem, belowItems, atStart;
    int tools = 0;
    ASSERT_TRUE(runList([&](HWND dialog) {
        HWND tooltip = WindowListTooltip(dialog);
        ASSERT_NE(tooltip, nullptr);
        tools = static_cast<int>(SendMessage(tooltip, TTM_GETTOOLCOUNT, 0, 0));
        for (int id : {int {IDOK}, int {IDC_WINLIST_ACTIVATE}, int {IDC_WINLIST_CLOSE}, int {IDC_WINLIST_SAVE}})
            tips.emplace_back(id, tipOf(tooltip, dialog, GetDlgItem(dialog, id)));
        HWND list = GetDlgItem(dialog, IDC_WINLIST_LIST);
        atStart = tipOf(tooltip, dialog, list);
        const POINT p = itemPoint(dialog, indexOf(dialog, caption(FindFrameOfView(beta))));
        harness::mouseMove(list, p.x, p.y);
        harness::pumpPending();
        overItem = tipOf(tooltip, dialog, list);
        RECT client {};
        GetClientRect(list, &client);
        harness::mouseMove(list, 4, client.bottom - 2);
        harness::pumpPending();
        belowItems = tipOf(tooltip, dialog, list);
        SendMessage(dialog, WM_COMMAND, IDOK, 0);
    }));
    EXPECT_EQ(tools, 5);
    const std::pair<int, std::string> expected[] = {
        {IDOK, "Closes the list"},
        {IDC_WINLIST_ACTIVATE, "Activates the selected image window (a double click does the same)"},
        {IDC_WINLIST_CLOSE, "Closes the selected image windows"},
        {IDC_WINLIST_SAVE, "Saves the selected image windows"},
    };
    ASSERT_EQ(tips.size(), std::size(expected));
    for (size_t i = 0; i < tips.size(); ++i)
        EXPECT_EQ(tips[i], expected[i]);
    const std::string listTip = "The open image windows: select entries to close or save them";
    EXPECT_EQ(atStart, listTip);
    EXPECT_EQ(overItem, caption(FindFrameOfView(beta)));
    EXPECT_NE(overItem.find("microscope on Monday"), std::string::npos) << overItem;
    EXPECT_EQ(belowItems, listTip);
}

// The Window menu's window list item opens the dialog even without image
// windows; nothing can be chosen then.
TEST_F(WindowList, WithoutImageWindowsTheListIsEmptyAndOnlyCloseWorks)
{
    std::vector<std::string> listed {"x"};
    bool anyEnabled = true;
    ASSERT_TRUE(runList([&](HWND dialog) {
        listed = items(dialog);
        anyEnabled = enabled(dialog, IDC_WINLIST_ACTIVATE) || enabled(dialog, IDC_WINLIST_CLOSE)
            || enabled(dialog, IDC_WINLIST_SAVE);
        SendMessage(dialog, WM_COMMAND, IDOK, 0);
    }));
    EXPECT_TRUE(listed.empty());
    EXPECT_FALSE(anyEnabled);
}

} // namespace winlist
