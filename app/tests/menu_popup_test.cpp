// Enabling of the menu items when a menu opens, the record-macro item, the
// refresh request of the command groups and the tool-facing requests that
// switch the tools toolbar.
#include "aoiundo_fixture.h"
#include "own_process.h"

#include "appfw/app.h"
#include "appfw/bars.h"
#include "appfw/frame.h"

#include "vtproto/appmsg.h"
#include "ui/command.h"
#include "ui/macromsg.h"
#include "ui/mainframe.h"
#include "model/menu.h"
#include "model/strings_app.h"
#include "ui/toolbar.h"
#include "model/toolevent.h"

#include <vtsys/winctrl.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Command ids of the menu file below.
enum : UINT {
    kPlain = 901,     // no flags: always enabled
    kGrey8 = 902,     // grey 8-bit images
    kRgb = 903,       // RGB images
    kSequence = 904,  // grey 8-bit sequences
    kNoTag = 905,     // any image without tag -920
    kOtherMenu = 906, // in the second column
    kReload = 112,    // file menu: enabled when the image has a file name
    kRecord = 750,    // macro column
    kMacros = 751,
};

class MenuPopup : public ImageWindowFixture {
protected:
    void SetUp() override
    {
        ImageWindowFixture::SetUp();
        dir = fs::temp_directory_path()
            / ("vtpopup_" + std::to_string(getpid()) + "_"
                + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(dir);
        const fs::path file = dir / "popup.mnu";
        std::ofstream out(file, std::ios::binary);
        for (const char* line : {
                 "columnbegin &File",
                 "progitem &Plain, plain, 0, 901",
                 "progitem &Grey, grey, 0x2, 902",
                 "progitem &Rgb, rgb, 0x8, 903",
                 "progitem &Sequence, sequence, 0x10002, 904",
                 "progitem &NoTag, no tag, 0x86B0F, 905",
                 "progitem &Reload, reload, 0x6B0F, 112",
                 "endcolumn",
                 "columnbegin &Macro",
                 "progitem &Other, other, 0x8, 906",
                 "progitem &Record Macro, record, 750",
                 "progitem &Macros..., macros, 751",
                 "progitem &First macro, first macro, 5000",
                 "endcolumn",
                 "columnbegin &Window",
                 "progitem &Cascade, cascade, 602",
                 "endcolumn",
             })
            out << line << "\r\n";
        out.close();
        bar = readMenuFile(menuItemTable(), file.string());
        ASSERT_NE(bar, nullptr);
        SetMenu(frame, bar);
        SetMacroRunningFlag(0);
    }
    void TearDown() override
    {
        SetMacroRunningFlag(0);
        // The selected frame tool and its slot last as long as the process:
        // a test leaves none selected.
        if (SelectedAoiFrameTool() != -1) {
            SetActiveImageWindow(view);
            SendMessage(frame, MSG_APP_REQUEST, REQ_AOI_TOOL, MAKELPARAM(1, 0));
        }
        SetMenu(frame, nullptr);
        DestroyMenu(bar);
        menuItemTable().reset();
        fs::remove_all(dir);
        ImageWindowFixture::TearDown();
    }
    // The menu opens as the system opens it: WM_INITMENUPOPUP to the frame.
    void open(int index)
    {
        SendMessage(frame, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(GetSubMenu(bar, index)), index);
    }
    bool enabled(UINT id) const { return !(GetMenuState(bar, id, MF_BYCOMMAND) & MF_GRAYED); }
    std::string text(UINT id) const
    {
        char buffer[100] = {};
        GetMenuString(bar, id, buffer, sizeof buffer, MF_BYCOMMAND);
        return buffer;
    }

    fs::path dir;
    HMENU bar = nullptr;
};

TEST_F(MenuPopup, ItemsFollowTheTypeAndFramesOfTheActiveImage)
{
    // A single grey 8-bit frame.
    open(0);
    EXPECT_TRUE(enabled(kPlain));
    EXPECT_TRUE(enabled(kGrey8));
    EXPECT_FALSE(enabled(kRgb));
    EXPECT_FALSE(enabled(kSequence));
    EXPECT_TRUE(enabled(kNoTag));
    EXPECT_FALSE(enabled(kReload)); // no file name

    // Tag -920 greys the items that must not run on such an image.
    const LONG marker = 1;
    ASSERT_EQ(CorImgSetData(record->image, &marker, sizeof marker, -920), 0);
    open(0);
    EXPECT_FALSE(enabled(kNoTag));
    EXPECT_TRUE(enabled(kGrey8));

    // Only the items of the opening column change.
    EXPECT_TRUE(enabled(kOtherMenu));
    open(1);
    EXPECT_FALSE(enabled(kOtherMenu));
}

TEST_F(MenuPopup, ASequenceWithItsFrameRangeInUseEnablesTheSequenceItems)
{
    HWND sequenceView = openView(3);
    ASSERT_NE(sequenceView, nullptr);
    SetActiveImageWindow(sequenceView);
    const int image = GetImageWindowRecord(sequenceView)->image;
    COR_FRAME_RANGE range {0, 3, 0};
    CorImgControl(image, COR_CTL_SET_FRAME_RANGE, 0, 0, &range);
    open(0);
    EXPECT_FALSE(enabled(kSequence)) << "the range is not in use";
    range.on = 1;
    CorImgControl(image, COR_CTL_SET_FRAME_RANGE, 0, 0, &range);
    open(0);
    EXPECT_TRUE(enabled(kSequence));
}

TEST_F(MenuPopup, WithoutAnImageOrWhileAMacroPlaysOnlyImageFreeItemsAreEnabled)
{
    SetActiveImageWindow(nullptr);
    open(0);
    EXPECT_TRUE(enabled(kPlain));
    for (UINT id : {kGrey8, kRgb, kSequence, kNoTag, kReload})
        EXPECT_FALSE(enabled(id)) << id;

    SetActiveImageWindow(view);
    SetMacroRunningFlag(1);
    open(0);
    EXPECT_TRUE(enabled(kPlain));
    // With an active window the image type still decides.
    EXPECT_TRUE(enabled(kGrey8));
    EXPECT_FALSE(enabled(kRgb));
}

TEST_F(MenuPopup, TheRecordItemNamesWhatItWillDo)
{
    open(1);
    EXPECT_EQ(text(kRecord), LoadText(IDS_RECORD_MACRO_ITEM));
    EXPECT_TRUE(enabled(kRecord));
    EXPECT_TRUE(enabled(kMacros));

    SetRecordingFlag(1);
    open(1);
    EXPECT_EQ(text(kRecord), LoadText(IDS_STOP_RECORDING_ITEM));
    EXPECT_FALSE(enabled(kMacros));

    SetRecordingFlag(0);
    SetMacroRunningFlag(1);
    open(1);
    EXPECT_EQ(text(kRecord), LoadText(IDS_RECORD_MACRO_ITEM));
    EXPECT_FALSE(enabled(kRecord));
    EXPECT_FALSE(enabled(kMacros));
    EXPECT_FALSE(enabled(5000)) << "the macro items follow the playing state";
    SetMacroRunningFlag(0);
    open(1);
    EXPECT_TRUE(enabled(5000));
}

TEST_F(MenuPopup, RefreshRequestUpdatesTheCommandGroupsWithoutAMenuOpening)
{
    // Greyed by an opening without image, then the request alone brings the
    // grey 8-bit items of the first two groups back.
    SetActiveImageWindow(nullptr);
    open(0);
    open(1);
    ASSERT_FALSE(enabled(kGrey8));
    SetActiveImageWindow(view);
    EXPECT_EQ(SendMessage(frame, MSG_APP_REQUEST, REQ_REFRESH_TOOLBARS, 0), 0);
    EXPECT_TRUE(enabled(kGrey8));
    EXPECT_FALSE(enabled(kOtherMenu)); // RGB only, in group 1
}

// ---- Requests that switch the tools toolbar ------------------------------------

int WINAPI slotClient(HWND, int, int, UINT, WPARAM, LPARAM)
{
    return 0;
}

TEST_F(MenuPopup, AoiToolRequestSelectsTheToolOfTheShape)
{
    ASSERT_NE(CreateToolsToolbar(frame), nullptr);
    // Shape 1 (rectangle), state 1: the rectangle tool; the result is the
    // window's AOI type before the call.
    EXPECT_EQ(SendMessage(frame, MSG_APP_REQUEST, REQ_AOI_TOOL, MAKELPARAM(1, 1)), 0);
    EXPECT_EQ(SelectedAoiFrameTool(), TOOL_CMD_RECT);
    EXPECT_EQ(SendMessage(frame, MSG_APP_REQUEST, REQ_AOI_TOOL, MAKELPARAM(1, 0)), 1);
    EXPECT_EQ(SelectedAoiFrameTool(), -1);
    // Without an active image window nothing is selected and the result is 0.
    SetActiveImageWindow(nullptr);
    EXPECT_EQ(SendMessage(frame, MSG_APP_REQUEST, REQ_AOI_TOOL, MAKELPARAM(1, 1)), 0);
    EXPECT_EQ(SelectedAoiFrameTool(), -1);
}

TEST_F(MenuPopup, ActiveSlotBeyondTheTableGoesBackToTheToolbarTool)
{
    // The tools toolbar keeps the slot of its selected tool for the whole
    // process: the test starts from a process that selected none.
    inOwnProcess([&] {
        ASSERT_NE(CreateToolsToolbar(frame), nullptr);
        const int other = RegisterToolClient(view, CLIENT_TYPE_ALL, &slotClient);
        ASSERT_GE(other, 0);
        SendMessage(frame, MSG_APP_REQUEST, REQ_AOI_TOOL, MAKELPARAM(1, 1));
        const int rectSlot = CurrentAoiToolState();
        ASSERT_GE(rectSlot, 0);
        ASSERT_NE(rectSlot, other);

        SendMessage(frame, MSG_APP_REQUEST, REQ_SET_ACTIVE_SLOT, other);
        EXPECT_EQ(GetActiveToolSlot(), other);
        SendMessage(frame, MSG_APP_REQUEST, REQ_SET_ACTIVE_SLOT, 350);
        EXPECT_EQ(GetActiveToolSlot(), rectSlot);

        // No tool selected: no slot.
        SendMessage(frame, MSG_APP_REQUEST, REQ_AOI_TOOL, MAKELPARAM(1, 0));
        SendMessage(frame, MSG_APP_REQUEST, REQ_SET_ACTIVE_SLOT, 0xFFFF);
        EXPECT_EQ(GetActiveToolSlot(), -1);
    });
}

std::vector<std::pair<UINT, WPARAM>> g_seen;
int WINAPI eventClient(HWND, int, int, UINT event, WPARAM wParam, LPARAM)
{
    g_seen.emplace_back(event, wParam);
    return 0;
}

TEST_F(MenuPopup, ViewOperationBroadcastResetsTheFrameToolFirst)
{
    // As above: from a process that selected no tool.
    inOwnProcess([&] {
        ASSERT_NE(CreateToolsToolbar(frame), nullptr);
        SendMessage(frame, MSG_APP_REQUEST, REQ_AOI_TOOL, MAKELPARAM(1, 1));
        ASSERT_EQ(SelectedAoiFrameTool(), TOOL_CMD_RECT);
        ASSERT_GE(RegisterToolClient(view, CLIENT_TYPE_ALL, &eventClient), 0);
        g_seen.clear();
        EXPECT_EQ(SendMessage(frame, MSG_APP_REQUEST, REQ_VIEW_OP_BROADCAST, 7), 0);
        EXPECT_EQ(SelectedAoiFrameTool(), -1);
        ASSERT_FALSE(g_seen.empty());
        EXPECT_EQ(g_seen.back(), std::make_pair(static_cast<UINT>(TE_IMAGE_CHANGED), static_cast<WPARAM>(7)));
    });
}

TEST_F(MenuPopup, NextUntitledNameRequestTellsTheNameTheNextWindowGets)
{
    programSettings().prfWsPrefix = "New";
    struct {
        char prefix[REQ_TEXT_BUFFER_SIZE];
        uint16_t number;
    } request {};
    const auto* first = reinterpret_cast<const char*>(
        SendMessage(frame, MSG_APP_REQUEST, REQ_NEXT_UNTITLED_NAME, reinterpret_cast<LPARAM>(&request)));
    ASSERT_NE(first, nullptr);
    const std::string firstName = first;
    EXPECT_STREQ(request.prefix, "New");
    EXPECT_EQ(firstName, NextUntitledName(nullptr, nullptr));
    char expected[32];
    std::snprintf(expected, sizeof expected, "New%03u", static_cast<unsigned>(request.number));
    EXPECT_EQ(firstName, expected);
    // Asking does not use the name up.
    const auto* again = reinterpret_cast<const char*>(SendMessage(frame, MSG_APP_REQUEST, REQ_NEXT_UNTITLED_NAME, 0));
    EXPECT_EQ(firstName, again);
}

// ---- The Window menu ------------------------------------------------------------

class WindowMenu : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(openMainFrame(frame));
        // Only visible windows are listed.
        ShowWindow(frame, SW_SHOW);
        RegisterImageDocumentTemplates();
        dir = fs::temp_directory_path() / ("vtwinmenu_" + std::to_string(getpid()));
        fs::create_directories(dir);
        const fs::path file = dir / "window.mnu";
        std::ofstream out(file, std::ios::binary);
        for (const char* line : {"columnbegin &File", "progitem &Open, open, 0, 100", "endcolumn", "columnbegin &Edit",
                 "progitem &Undo, undo, 3001", "endcolumn", "columnbegin &Window", "progitem &Cascade, cascade, 602",
                 "progitem &Tile, tile, 601", "endcolumn", "columnbegin &Help", "progitem &Contents, contents, 700",
                 "endcolumn"})
            out << line << "\r\n";
        out.close();
        bar = readMenuFile(menuItemTable(), file.string());
        ASSERT_NE(bar, nullptr);
        auto* mdi = dynamic_cast<appfw::MdiFrameWnd*>(appfw::Window::fromHandle(frame));
        ASSERT_NE(mdi, nullptr);
        mdi->mdiSetMenu(bar, nullptr);
        client = mdi->mdiClient();
        ASSERT_NE(client, nullptr);
        SubclassMdiClient(client);
        windowMenu = GetSubMenu(bar, 2);
        ASSERT_EQ(windowMenu, menuItemTable().windowMenu);
    }
    void TearDown() override
    {
        CloseAllImages();
        closeMainFrame(frame);
        menuItemTable().reset();
        fs::remove_all(dir);
        SetImageWindowHooks({});
        SetOpenImageFileHook(nullptr);
    }
    HWND openWindow() { return OpenImageWindow(nullptr, CorImgCreate(16, 16, IMC_GRAY, 0), nullptr, 0); }
    std::vector<UINT> ids(HMENU menu) const
    {
        std::vector<UINT> out;
        for (int i = 0; i < GetMenuItemCount(menu); ++i)
            out.push_back(GetMenuItemID(menu, i));
        return out;
    }

    HWND frame = nullptr;
    HWND client = nullptr;
    HMENU bar = nullptr;
    HMENU windowMenu = nullptr;
    fs::path dir;
};

TEST_F(WindowMenu, TwelveWindowsGiveItems606To615AndTheWindowListItem)
{
    for (int i = 0; i < 12; ++i)
        ASSERT_NE(openWindow(), nullptr) << i;
    EXPECT_EQ(SendMessage(client, WM_MDIREFRESHMENU, 0, 0), 1);
    std::vector<UINT> expected {602, 601, 0};
    for (UINT id = 606; id <= 616; ++id)
        expected.push_back(id);
    EXPECT_EQ(ids(windowMenu), expected);
    char text[300] = {};
    GetMenuString(windowMenu, 606, text, sizeof text, MF_BYCOMMAND);
    EXPECT_EQ(std::string(text).substr(0, 3), "&1 ");
    GetMenuString(windowMenu, 616, text, sizeof text, MF_BYCOMMAND);
    EXPECT_STREQ(text, LoadText(IDS_IMAGE_WINDOWS_ITEM));
    // No menu of the bar carries the MDI client's own numbering (popups
    // have no id).
    for (int m = 0; m < GetMenuItemCount(bar); ++m)
        for (UINT id : ids(GetSubMenu(bar, m))) {
            if (id != static_cast<UINT>(-1)) {
                EXPECT_LT(id, 0xFF00u);
            }
        }
}

TEST_F(WindowMenu, TheListFollowsTheWindowsAndItsItemsActivateThem)
{
    HWND first = openWindow();
    ASSERT_NE(first, nullptr);
    // Opening a window updates the list by itself.
    EXPECT_EQ(ids(windowMenu), (std::vector<UINT> {602, 601, 0, 606, 616}));
    HWND second = openWindow();
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(ids(windowMenu), (std::vector<UINT> {602, 601, 0, 606, 607, 616}));
    // A new title shows in the list.
    SetWindowName(first, "Renamed");
    char text[300] = {};
    GetMenuString(windowMenu, 607, text, sizeof text, MF_BYCOMMAND);
    EXPECT_NE(std::string(text).find("Renamed"), std::string::npos) << text;
    // The second item in z-order is the window opened first.
    ASSERT_EQ(GetActiveImageWindow(), second);
    SendMessage(frame, WM_COMMAND, 607, 0);
    EXPECT_EQ(GetActiveImageWindow(), first);
    CloseAllImages();
    EXPECT_EQ(ids(windowMenu), (std::vector<UINT> {602, 601}));
}

// ---- The bar state ----------------------------------------------------------------

TEST(DockState, TheToolsToolbarsPlaceIsSavedWithTheFrameAndRestoredByTheNext)
{
    appfw::Application application;
    application.setRegistryKey("Kestrane Systems Test\\DockState-" + std::to_string(getpid()));
    application.setProfileName("vtwin32.ini");
    ResolveProgramPaths(testBinaryFolder());

    HWND frame = CreateMainFrame(AppInstance());
    ASSERT_NE(frame, nullptr);
    auto* bar = dynamic_cast<appfw::ControlBar*>(appfw::Window::fromHandle(GetAoiToolbar()));
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->dockSide(), appfw::CBRS_ALIGN_TOP);
    bar->setDockSide(appfw::CBRS_ALIGN_LEFT);
    destroyMainFrame(frame);
    EXPECT_EQ(application.getProfileInt("DockState-Summary", "Bars", 0), 1);
    EXPECT_EQ(application.getProfileInt("DockState-Bar0", "Docking", 0), static_cast<int>(appfw::CBRS_ALIGN_LEFT));

    frame = CreateMainFrame(AppInstance());
    ASSERT_NE(frame, nullptr);
    bar = dynamic_cast<appfw::ControlBar*>(appfw::Window::fromHandle(GetAoiToolbar()));
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->dockSide(), appfw::CBRS_ALIGN_LEFT);
    destroyMainFrame(frame);
    menuItemTable().reset();
}

} // namespace
