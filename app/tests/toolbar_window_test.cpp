// The tools toolbar as a user meets it: which buttons are enabled for the
// active image, a site menu file with more buttons than one row holds,
// labels without a picture, the AOI tool buttons and what choosing them
// records (and how that replays in a macro run headless), the floating
// bar, and the workflow toolbar buttons enabled by image type.
#include "ui/toolbar.h"

#include "aoi_macro_helpers.h"
#include "batch_run.h"
#include "frame_fixture.h"
#include "model/aoistate.h"
#include "model/imagewin.h"
#include "model/record.h"
#include "model/settings.h"
#include "ui/statusbar.h"
#include "vtproto/appmsg.h"
#include "vtproto/apprequest.h"

#include "corimg.h"
#include "vtaoi32.h"

#include <vtsys/harness.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace fs = std::filesystem;

namespace toolbar_windows {

constexpr char kViewClass[] = "ToolbarWindowTestView";
constexpr int kNoImage = -1;

MenuItemEntry buttonEntry(const char* label, UINT id, DWORD flags, const char* text = "tip")
{
    MenuItemEntry e;
    e.label = label;
    e.commandId = static_cast<uint16_t>(id);
    e.flags = flags;
    e.text = text;
    e.number = -1;
    return e;
}

std::vector<UINT> g_commands;
int WINAPI commandListener(HWND, int, int, UINT event, WPARAM wParam, LPARAM)
{
    if (event == WM_COMMAND)
        g_commands.push_back(LOWORD(wParam));
    return 0;
}

class ToolbarWindows : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(openMainFrame(frame));
        SetScriptRunFlag(0);
        SetRecordingFlag(1);
        ResetStatementBuffer();
        programSettings().prfWrapToolBar = 1;
        ASSERT_NE(CreateToolsToolbar(frame), nullptr);
        AoiInit(frame, GetAoiToolbar());
        bar = GetToolsToolbarObject();
        ASSERT_NE(bar, nullptr);
    }
    void TearDown() override
    {
        SetActiveImageWindow(nullptr);
        closeViews();
        SetRecordingFlag(0);
        closeMainFrame(frame);
    }
    void closeViews()
    {
        SetActiveImageWindow(nullptr);
        for (auto& [view, rec] : windows) {
            SetWindowLongPtr(view, 0, 0);
            DestroyWindow(view);
            CorImgFree(rec->image);
            FreeImageWindowRecord(rec);
        }
        windows.clear();
    }
    // An image window of the type, made active.
    HWND open(int type)
    {
        WNDCLASS existing {};
        if (!GetClassInfo(AppInstance(), kViewClass, &existing)) {
            WNDCLASS wc {};
            wc.lpfnWndProc = DefWindowProc;
            wc.cbWndExtra = 20;
            wc.hInstance = AppInstance();
            wc.lpszClassName = kViewClass;
            RegisterClass(&wc);
        }
        HWND view = CreateWindow(
            kViewClass, "view", WS_CHILD | WS_VISIBLE, 0, 0, 100, 100, frame, nullptr, AppInstance(), nullptr);
        ImageWindowRecord* rec = AllocImageWindowRecord();
        rec->image = CorImgCreate(32, 32, type, 0);
        rec->view = view;
        rec->opening = 0;
        SetWindowLongPtr(view, 0, reinterpret_cast<LONG_PTR>(rec));
        windows.emplace_back(view, rec);
        SetActiveImageWindow(view);
        return view;
    }
    void clickButton(int index)
    {
        const RECT r = bar->buttonRect(index);
        vtsys::harness::click(bar->hwnd(), (r.left + r.right) / 2, (r.top + r.bottom) / 2);
        vtsys::harness::pumpPending();
    }
    int indexOf(UINT id) const { return bar->commandToIndex(id); }
    RECT barClient() const
    {
        RECT r {};
        GetClientRect(bar->hwnd(), &r);
        return r;
    }

    HWND frame = nullptr;
    ToolsToolbar* bar = nullptr;
    std::vector<std::pair<HWND, ImageWindowRecord*>> windows;
};

// ---- Enabling -------------------------------------------------------------------

struct EnableCase {
    const char* name;
    DWORD flags;   // of the menu entry (toolbar) or the image type mask (workflow button)
    int imageType; // of the active image, kNoImage for none
    bool noProcessingTag;
    bool enabled;
};

// The image type bits of the menu entries: bilevel 0x1, grey 0x2, palette
// 0x4, colour 0x8, grey 12 0x100, float 0x200, grey 16 0x800, colour 36
// 0x2000, colour 48 0x4000.
const EnableCase kEnableCases[] = {
    {"any command without an image", 0, kNoImage, false, true},
    {"any command on grey", 0, IMC_GRAY, false, true},
    {"unavailable tool", MIF_UNAVAILABLE, IMC_GRAY, false, false},
    {"unavailable tool without an image", MIF_UNAVAILABLE, kNoImage, false, false},
    {"grey 12 only, no image", 0x100, kNoImage, false, false},
    {"grey 12 only on 8-bit grey", 0x100, IMC_GRAY, false, false},
    {"grey 12 only on grey 12", 0x100, IMC_GRAY12, false, true},
    {"bilevel on bilevel", 0x1, IMC_BILEVEL, false, true},
    {"grey on bilevel", 0x2, IMC_BILEVEL, false, false},
    {"palette on palette", 0x4, IMC_PALETTE, false, true},
    {"colour on colour", 0x8, IMC_RGB, false, true},
    {"colour on palette", 0x8, IMC_PALETTE, false, false},
    {"float on float", 0x200, IMC_FLOAT, false, true},
    {"grey 16 on grey 16", 0x800, IMC_GRAY16, false, true},
    {"grey 16 on grey 12", 0x800, IMC_GRAY12, false, false},
    {"colour 36 on colour 36", 0x2000, IMC_RGB36, false, true},
    {"colour 48 on colour 48", 0x4000, IMC_RGB48, false, true},
    {"colour 36 on colour 48", 0x2000, IMC_RGB48, false, false},
    {"every type on colour 48", MIF_TYPE_MASK, IMC_RGB48, false, true},
    {"every type without an image", MIF_TYPE_MASK, kNoImage, false, false},
    {"processing refused, no image", MIF_NO_TAG_920, kNoImage, false, true},
    {"processing refused, plain image", MIF_NO_TAG_920, IMC_GRAY, false, true},
    {"processing refused, marked image", MIF_NO_TAG_920, IMC_GRAY, true, false},
    {"grey and processing refused, marked grey", MIF_NO_TAG_920 | 0x2, IMC_GRAY, true, false},
    {"grey and processing refused, plain grey", MIF_NO_TAG_920 | 0x2, IMC_GRAY, false, true},
    {"a marked image for a command that does not care", 0x2, IMC_GRAY, true, true},
};

TEST_F(ToolbarWindows, ButtonsAreEnabledByTheirFlagsAndTheActiveImage)
{
    for (const EnableCase& c : kEnableCases) {
        SCOPED_TRACE(c.name);
        auto& entries = menuItemTable().entries;
        entries.clear();
        entries.push_back(buttonEntry("OPEN", 102, c.flags));
        entries.push_back(buttonEntry("NOPICTURE", 103, c.flags)); // a text button follows the same rules
        RebuildToolsToolbar();
        if (c.imageType != kNoImage) {
            HWND view = open(c.imageType);
            if (c.noProcessingTag) {
                const LONG mark = 1;
                ASSERT_EQ(CorImgSetData(GetImageWindowRecord(view)->image, &mark, sizeof mark, -920), 0);
            }
        }
        UpdateAoiToolbar();
        EXPECT_EQ(bar->isEnabled(102), c.enabled);
        EXPECT_EQ(bar->isEnabled(103), c.enabled);
        closeViews();
    }
}

// A Windows bitmap file of 2 x 2 pixels, 24 bits, bottom row first: a
// 14-byte file header, a 40-byte information header, rows padded to 4 bytes.
std::vector<uint8_t> tinyBitmapFile()
{
    std::vector<uint8_t> f(14 + 40 + 2 * 8, 0);
    auto put32 = [&f](size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i)
            f[at + static_cast<size_t>(i)] = static_cast<uint8_t>(v >> (8 * i));
    };
    f[0] = 'B';
    f[1] = 'M';
    put32(2, static_cast<uint32_t>(f.size()));
    put32(10, 54);
    put32(14, 40);
    put32(18, 2);
    put32(22, 2);
    f[26] = 1;  // planes
    f[28] = 24; // bits per pixel
    for (size_t p = 54; p < f.size(); ++p)
        f[p] = 0x40;
    return f;
}

TEST_F(ToolbarWindows, WorkflowButtonsAreEnabledByTheirImageTypes)
{
    for (const bool picture : {false, true}) {
        for (const EnableCase& c : kEnableCases) {
            // The workflow buttons know only image types.
            if (c.flags & ~MIF_TYPE_MASK)
                continue;
            SCOPED_TRACE(std::string(c.name) + (picture ? ", picture button" : ", text button"));
            CKsToolbarBtnDef def;
            def.label = "Run";
            def.width = 60;
            def.height = 24;
            def.imageTypeMask = static_cast<int>(c.flags);
            if (picture)
                def.bitmap = tinyBitmapFile();
            WorkflowButtonWindow button;
            button.Prepare(def);
            ASSERT_EQ(button.isBitmapButton(), picture);
            ASSERT_TRUE(button.Create(frame, 0, 0, 3000));
            // Start from the other state, so that the update is seen to act.
            EnableWindow(button.hwnd(), c.enabled ? FALSE : TRUE);
            if (c.imageType != kNoImage)
                open(c.imageType);
            button.UpdateEnable();
            if (c.flags == 0)
                EXPECT_EQ(IsWindowEnabled(button.hwnd()) != 0, !c.enabled) << "a button for any image is left alone";
            else
                EXPECT_EQ(IsWindowEnabled(button.hwnd()) != 0, c.enabled);
            closeViews();
        }
    }
}

// ---- More buttons than a row holds ------------------------------------------

TEST_F(ToolbarWindows, ASiteMenuFileWithSeventyButtonsShowsThemAll)
{
    // A site menu: one column, then 70 buttons - pictures the program has,
    // labels it has no picture for, and gaps.
    const char* pictures[] = {"OPEN", "SAVE", "PRINT", "CONTRAST", "FILTERS", "COUNTSIZE", "HISTOGRAM", "ZOOM"};
    const fs::path dir = fs::temp_directory_path() / ("tbwin-site-" + std::to_string(getpid()));
    fs::create_directories(dir);
    const fs::path menu = dir / "Site.mnu";
    std::vector<UINT> ids;
    {
        std::ofstream out(menu, std::ios::binary);
        out << "columnbegin &File\r\nprogitem &Open..., Opens image files, 102\r\nendcolumn\r\n";
        for (int i = 0; i < 70; ++i) {
            const UINT id = 1200 + static_cast<UINT>(i);
            ids.push_back(id);
            const std::string label = i % 5 == 4 ? "STEP" + std::to_string(i) : std::string(pictures[i % 8]);
            out << "progbutton " << label << ", Step " << i << ", 0, " << id << "\r\n";
        }
        out << "end\r\n";
    }
    HMENU menuBar = MenuFileReader(menu.string().c_str());
    ASSERT_NE(menuBar, nullptr);
    RebuildToolsToolbar();
    ASSERT_EQ(bar->count(), 70);
    for (int s = 0; s < 70; ++s)
        EXPECT_EQ(bar->slotId(s), ids[static_cast<size_t>(s)]) << "slot " << s;
    EXPECT_EQ(bar->slotText(69), "STEP69");
    EXPECT_EQ(bar->tooltipText(1269), "Step 69");

    // Every button lies inside the docked bar, none on another, in rows.
    auto checkAllShown = [this](const char* how) {
        SCOPED_TRACE(how);
        const RECT client = barClient();
        const std::vector<RECT> rects = bar->buttonRects();
        std::set<LONG> rows, columns;
        EXPECT_EQ(rects.size(), 70u);
        for (size_t i = 0; i < rects.size(); ++i) {
            const RECT& r = rects[i];
            EXPECT_TRUE(
                r.left >= client.left && r.top >= client.top && r.right <= client.right && r.bottom <= client.bottom)
                << "button " << i << " lies outside the bar";
            rows.insert(r.top);
            columns.insert(r.left);
            for (size_t j = 0; j < i; ++j) {
                RECT both {};
                EXPECT_FALSE(IntersectRect(&both, &r, &rects[j])) << "buttons " << j << " and " << i;
            }
        }
        return std::make_pair(rows.size(), columns.size());
    };
    SetWindowPos(frame, nullptr, 0, 0, 800, 400, SWP_NOZORDER | SWP_NOMOVE);
    EXPECT_GE(checkAllShown("wide frame").first, 3u) << "70 buttons need rows";
    SetWindowPos(frame, nullptr, 0, 0, 300, 600, SWP_NOZORDER | SWP_NOMOVE);
    EXPECT_GE(checkAllShown("narrow frame").first, 8u);

    // The last button is as reachable as the first.
    RegisterToolClient(frame, CLIENT_TYPE_ALL, commandListener);
    g_commands.clear();
    clickButton(69);
    clickButton(0);
    EXPECT_EQ(g_commands, (std::vector<UINT> {1269, 1200}));

    // Docked at a side, the bar takes further columns once the frame's
    // height is used up.
    bar->setDockSide(appfw::CBRS_ALIGN_LEFT);
    auto* frameObject = dynamic_cast<appfw::FrameWnd*>(appfw::Window::fromHandle(frame));
    ASSERT_NE(frameObject, nullptr);
    frameObject->recalcLayout();
    EXPECT_GE(checkAllShown("docked at the left").second, 3u);
    bar->setDockSide(appfw::CBRS_ALIGN_TOP);
    frameObject->recalcLayout();

    DestroyMenu(menuBar);
    fs::remove_all(dir);
}

// ---- Labels without a picture ------------------------------------------------

TEST_F(ToolbarWindows, ALabelWithoutPictureShowsItsText)
{
    auto& entries = menuItemTable().entries;
    entries.push_back(buttonEntry("OPEN", 102, 0, "Open"));
    entries.push_back(buttonEntry("MEASURELENGTH", 320, 0x2, "Measure a length"));
    entries.push_back(buttonEntry("SEPARATOR", 0, 0));
    entries.push_back(buttonEntry("separator", 0, 0));
    entries.push_back(buttonEntry("SAVE", 104, 0));
    RebuildToolsToolbar();
    ASSERT_EQ(bar->count(), 5);
    EXPECT_EQ(bar->slotId(1), 320u);
    EXPECT_EQ(bar->slotText(1), "MEASURELENGTH");
    EXPECT_EQ(bar->tooltipText(320), "Measure a length");
    EXPECT_EQ(bar->slotId(2), 0u) << "the separator label is a gap";
    EXPECT_EQ(bar->slotId(3), 0u);
    EXPECT_EQ(bar->slotText(0), "") << "a picture button shows its picture";

    // The text button is as wide as its text needs, and it is drawn: dark
    // text pixels on the face colour, grey ones while it is disabled.
    const RECT r = bar->buttonRect(1);
    EXPECT_GT(r.right - r.left, 27) << "wider than a picture button";
    const RECT next = bar->buttonRect(2);
    EXPECT_EQ(next.left, r.right);
    ShowWindow(frame, SW_SHOW);
    auto inkPixels = [this, &r](COLORREF ink) {
        InvalidateRect(bar->hwnd(), nullptr, TRUE);
        UpdateWindow(bar->hwnd());
        int n = 0;
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x)
                n += vtsys::harness::readPixel(bar->hwnd(), x, y) == ink ? 1 : 0;
        return n;
    };
    HWND view = open(IMC_GRAY);
    UpdateAoiToolbar();
    ASSERT_TRUE(bar->isEnabled(320));
    EXPECT_GT(inkPixels(GetSysColor(COLOR_BTNTEXT)), 20);
    SetActiveImageWindow(nullptr);
    UpdateAoiToolbar();
    ASSERT_FALSE(bar->isEnabled(320));
    EXPECT_EQ(inkPixels(GetSysColor(COLOR_BTNTEXT)), 0);
    EXPECT_GT(inkPixels(GetSysColor(COLOR_GRAYTEXT)), 20);
    SetActiveImageWindow(view);

    // A label of absurd length is cut: the button stays no wider than 160
    // pixels and the row goes on after it.
    entries.push_back(buttonEntry(std::string(5000, 'W').c_str(), 330, 0, "Long"));
    entries.push_back(buttonEntry("SAVE", 331, 0));
    RebuildToolsToolbar();
    UpdateAoiToolbar();
    const int longOne = bar->commandToIndex(330);
    ASSERT_GE(longOne, 0);
    const RECT cut = bar->buttonRect(longOne);
    EXPECT_LE(cut.right - cut.left, 160);
    EXPECT_GT(cut.right - cut.left, 27);
    const std::string shown = bar->slotText(longOne);
    ASSERT_GE(shown.size(), 4u);
    EXPECT_EQ(shown.substr(shown.size() - 3), "...");
    EXPECT_EQ(shown.substr(0, shown.size() - 3), std::string(shown.size() - 3, 'W'));
    EXPECT_EQ(bar->tooltipText(330), "Long");

    // A click on it sends its command like any button.
    UpdateAoiToolbar();
    RegisterToolClient(frame, CLIENT_TYPE_ALL, commandListener);
    g_commands.clear();
    clickButton(1);
    EXPECT_EQ(g_commands, std::vector<UINT> {320});
}

// ---- Fly-by help -------------------------------------------------------------------

TEST_F(ToolbarWindows, TheButtonUnderTheMouseIsDescribedInTheStatusBar)
{
    BindStatusBar(frame);
    ASSERT_NE(CreateStatusBar(frame), nullptr);
    auto& entries = menuItemTable().entries;
    entries.push_back(buttonEntry("OPEN", 102, 0, "Opens image files"));
    entries.push_back(buttonEntry("SEPARATOR", 0, 0));
    entries.push_back(buttonEntry("NOPICTURE", 103, 0, "Counts the cells"));
    entries.push_back(buttonEntry("SAVE", 102, 0, "Opens the files of the day")); // the same command again
    RebuildToolsToolbar();
    SetWindowPos(frame, nullptr, 0, 0, 600, 400, SWP_NOZORDER | SWP_NOMOVE);
    SetStatusText(0, "Ready");
    auto moveTo = [this](int index) {
        const RECT r = bar->buttonRect(index);
        vtsys::harness::mouseMove(bar->hwnd(), (r.left + r.right) / 2, (r.top + r.bottom) / 2);
        vtsys::harness::pumpPending();
    };
    moveTo(0);
    EXPECT_EQ(GetStatusText(0), "Opens image files");
    moveTo(2);
    EXPECT_EQ(GetStatusText(0), "Counts the cells") << "a text button is described too";
    moveTo(3);
    EXPECT_EQ(GetStatusText(0), "Opens the files of the day") << "each button says its own";
    moveTo(1);
    EXPECT_EQ(GetStatusText(0), "Ready") << "a gap has nothing to say";

    // Leaving the bar altogether: the next look finds the mouse elsewhere.
    moveTo(0);
    ASSERT_EQ(GetStatusText(0), "Opens image files");
    vtsys::harness::useManualClock(true);
    RECT frameClient {};
    GetClientRect(frame, &frameClient);
    vtsys::harness::mouseMove(frame, frameClient.right / 2, frameClient.bottom / 2);
    vtsys::harness::advanceClock(500);
    vtsys::harness::pumpPending();
    vtsys::harness::useManualClock(false);
    EXPECT_EQ(GetStatusText(0), "Ready");
}

TEST_F(ToolbarWindows, HoveringAButtonShowsItsDescriptionAsTheTip)
{
    BindStatusBar(frame);
    ASSERT_NE(CreateStatusBar(frame), nullptr);
    auto& entries = menuItemTable().entries;
    entries.push_back(buttonEntry("OPEN", 102, 0, "Opens image files"));
    entries.push_back(buttonEntry("SEPARATOR", 0, 0));
    entries.push_back(buttonEntry("NOPICTURE", 103, 0, "Counts the cells"));
    RebuildToolsToolbar();
    SetWindowPos(frame, nullptr, 0, 0, 600, 400, SWP_NOZORDER | SWP_NOMOVE);
    HWND tip = bar->tooltip();
    ASSERT_NE(tip, nullptr);
    EXPECT_EQ(SendMessage(tip, TTM_GETTOOLCOUNT, 0, 0), 2) << "one tool per button, none for the gap";
    auto shownTip = [tip] {
        char text[128] = {};
        return vtsysTooltipShownText(tip, text, sizeof text) < 0 ? std::string("<none>") : std::string(text);
    };
    auto moveTo = [this](int index) {
        const RECT r = bar->buttonRect(index);
        vtsys::harness::mouseMove(bar->hwnd(), (r.left + r.right) / 2, (r.top + r.bottom) / 2);
        vtsys::harness::pumpPending();
    };
    vtsys::harness::useManualClock(true);
    moveTo(0);
    EXPECT_EQ(shownTip(), "<none>") << "not before the mouse has rested";
    EXPECT_EQ(GetStatusText(0), "Opens image files") << "the status bar says it at once";
    vtsys::harness::advanceClock(600);
    vtsys::harness::pumpPending();
    EXPECT_EQ(shownTip(), "Opens image files");
    moveTo(2);
    vtsys::harness::advanceClock(600);
    vtsys::harness::pumpPending();
    EXPECT_EQ(shownTip(), "Counts the cells");
    // A click on the button takes the tip down.
    clickButton(2);
    EXPECT_EQ(shownTip(), "<none>");

    // The tips follow the buttons when the bar is rebuilt with other ones.
    entries.clear();
    entries.push_back(buttonEntry("NOPICTURE", 104, 0, "Draws a line"));
    RebuildToolsToolbar();
    EXPECT_EQ(SendMessage(tip, TTM_GETTOOLCOUNT, 0, 0), 1);
    moveTo(0);
    vtsys::harness::advanceClock(600);
    vtsys::harness::pumpPending();
    EXPECT_EQ(shownTip(), "Draws a line");
    vtsys::harness::useManualClock(false);
}

TEST_F(ToolbarWindows, AWorkflowButtonPassesItsMouseToTheToolbarsTooltip)
{
    HWND tip = CreateWindowEx(WS_EX_TOPMOST, TOOLTIPS_CLASS, nullptr, WS_POPUP | TTS_ALWAYSTIP | TTS_NOPREFIX,
        CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, frame, nullptr, nullptr, nullptr);
    ASSERT_NE(tip, nullptr);
    CKsToolbarBtnDef def;
    def.label = "Run";
    def.description = "Runs the counting macro";
    def.width = 60;
    def.height = 24;
    WorkflowButtonWindow button;
    button.Prepare(def);
    button.tooltip = tip;
    ASSERT_TRUE(button.Create(frame, 10, 10, 3001));
    // The toolbar window's tool for the button (not watched by the tooltip
    // itself: only the relayed messages can show it).
    TOOLINFO ti {};
    ti.cbSize = sizeof ti;
    ti.uFlags = TTF_IDISHWND;
    ti.hwnd = frame;
    ti.uId = reinterpret_cast<UINT_PTR>(button.hwnd());
    ti.lpszText = button.description.data();
    ASSERT_TRUE(SendMessage(tip, TTM_ADDTOOL, 0, reinterpret_cast<LPARAM>(&ti)));
    auto shownTip = [tip] {
        char text[128] = {};
        return vtsysTooltipShownText(tip, text, sizeof text) < 0 ? std::string("<none>") : std::string(text);
    };
    vtsys::harness::useManualClock(true);
    vtsys::harness::mouseMove(button.hwnd(), 5, 5);
    vtsys::harness::pumpPending();
    vtsys::harness::advanceClock(600);
    vtsys::harness::pumpPending();
    EXPECT_EQ(shownTip(), "Runs the counting macro");
    // A double click is not passed on; a press is, and takes the tip down.
    SendMessage(button.hwnd(), WM_LBUTTONDBLCLK, 0, MAKELPARAM(5, 5));
    EXPECT_EQ(shownTip(), "Runs the counting macro");
    SendMessage(button.hwnd(), WM_RBUTTONDOWN, 0, MAKELPARAM(5, 5));
    EXPECT_EQ(shownTip(), "<none>");
    vtsys::harness::useManualClock(false);
    DestroyWindow(tip);
}

// ---- The AOI tools ---------------------------------------------------------------

void addAoiButtons()
{
    auto& entries = menuItemTable().entries;
    entries.push_back(buttonEntry("AOIRECT", TOOL_CMD_RECT, MIF_TYPE_MASK, "Rectangle area"));
    entries.push_back(buttonEntry("AOIELLIPSE", TOOL_CMD_ELLIPSE, MIF_TYPE_MASK, "Ellipse area"));
    entries.push_back(buttonEntry("AOIIRREGULAR", TOOL_CMD_IRREGULAR, MIF_TYPE_MASK, "Irregular area"));
    entries.push_back(buttonEntry("ZOOM", TOOL_CMD_ZOOM, MIF_TYPE_MASK, "Zoom"));
}

TEST_F(ToolbarWindows, ClickingTheChosenAoiToolAgainChoosesNoToolAndRecordsItOnce)
{
    addAoiButtons();
    RebuildToolsToolbar();
    HWND view = open(IMC_GRAY);
    UpdateAoiToolbar();
    SetWindowRect(view, RECT {4, 4, 20, 20});

    clickButton(indexOf(TOOL_CMD_RECT));
    EXPECT_EQ(SelectedAoiFrameTool(), TOOL_CMD_RECT);
    EXPECT_TRUE(bar->isPressed(TOOL_CMD_RECT)) << "the chosen tool shows pressed";
    EXPECT_EQ(GetWindowAoiType(view), 1);
    EXPECT_EQ(RecordedText(), "\tret = VtAoiShow(FRAME_RECTANGLE)\n") << "the window's rectangle is shown again";

    ResetStatementBuffer();
    clickButton(indexOf(TOOL_CMD_RECT));
    EXPECT_EQ(SelectedAoiFrameTool(), -1);
    EXPECT_FALSE(bar->isPressed(TOOL_CMD_RECT));
    EXPECT_EQ(GetWindowAoiType(view), 0);
    EXPECT_EQ(RecordedText(), "\tret = VtAoiShow(FRAME_NONE)\n");

    // Ellipse, then the zoom tool: leaving the ellipse records once; the
    // zoom tool itself records nothing.
    ResetStatementBuffer();
    clickButton(indexOf(TOOL_CMD_ELLIPSE));
    EXPECT_TRUE(bar->isPressed(TOOL_CMD_ELLIPSE));
    clickButton(indexOf(TOOL_CMD_ZOOM));
    EXPECT_FALSE(bar->isPressed(TOOL_CMD_ELLIPSE));
    EXPECT_EQ(SelectedAoiFrameTool(), TOOL_CMD_ZOOM);
    EXPECT_EQ(RecordedText(), "\tret = VtAoiShow(FRAME_NONE)\n");

    // Without an image the tool buttons are disabled and a click does nothing.
    clickButton(indexOf(TOOL_CMD_ZOOM));
    ResetStatementBuffer();
    SetActiveImageWindow(nullptr);
    UpdateAoiToolbar();
    EXPECT_FALSE(bar->isEnabled(TOOL_CMD_RECT));
    clickButton(indexOf(TOOL_CMD_RECT));
    EXPECT_EQ(SelectedAoiFrameTool(), -1);
    EXPECT_EQ(RecordedText(), "");
}

TEST_F(ToolbarWindows, ToolsAskForTheAoiToolsByRequest)
{
    addAoiButtons();
    RebuildToolsToolbar();
    auto request = [this](int shape, int state) {
        return static_cast<int>(SendMessage(
            frame, MSG_APP_REQUEST, REQ_AOI_TOOL, MAKELPARAM(static_cast<WORD>(shape), static_cast<WORD>(state))));
    };
    EXPECT_EQ(request(4, 1), 0) << "no image window";
    EXPECT_EQ(SelectedAoiFrameTool(), -1);

    HWND view = open(IMC_GRAY);
    UpdateAoiToolbar();
    // Shape 4, the further tool of the irregular button: the irregular tool
    // with the window's AOI type 4.
    EXPECT_EQ(request(4, 1), 0);
    EXPECT_EQ(SelectedAoiFrameTool(), TOOL_CMD_IRREGULAR);
    EXPECT_TRUE(bar->isPressed(TOOL_CMD_IRREGULAR));
    EXPECT_EQ(GetWindowAoiType(view), 4);
    EXPECT_EQ(request(3, 1), 4) << "the irregular button is already down";
    EXPECT_EQ(GetWindowAoiType(view), 4);
    // -1 with state 0 (0xFFFF): no tool.
    EXPECT_EQ(request(-1, 0), 4);
    EXPECT_NE(SelectedAoiFrameTool(), TOOL_CMD_IRREGULAR);
    EXPECT_FALSE(bar->isPressed(TOOL_CMD_IRREGULAR));
    // Rectangle on and off again.
    request(1, 1);
    EXPECT_TRUE(bar->isPressed(TOOL_CMD_RECT));
    EXPECT_EQ(GetWindowAoiType(view), 1);
    EXPECT_EQ(request(1, 0), 1);
    EXPECT_EQ(SelectedAoiFrameTool(), -1);
    EXPECT_EQ(GetWindowAoiType(view), 0);
    EXPECT_EQ(RecordedText(), "") << "switches asked for by tools record nothing";
}

// What the toolbar recorded replays in a macro run headless: the box the
// macro made is shown by the rectangle tool and then dropped by choosing it
// again, so that a fill covers the whole 160 x 120 image.
TEST_F(ToolbarWindows, RecordedToolChoicesReplayHeadless)
{
    addAoiButtons();
    RebuildToolsToolbar();
    HWND view = open(IMC_GRAY);
    UpdateAoiToolbar();
    SetWindowRect(view, RECT {10, 10, 20, 20});
    clickButton(indexOf(TOOL_CMD_RECT));
    clickButton(indexOf(TOOL_CMD_RECT));
    const std::string recorded = RecordedText();
    ASSERT_EQ(recorded, "\tret = VtAoiShow(FRAME_RECTANGLE)\n\tret = VtAoiShow(FRAME_NONE)\n");
    std::string replay;
    for (size_t at = 0; at < recorded.size();) {
        const size_t end = recorded.find('\n', at);
        replay += " " + recorded.substr(at + 1, end - at - 1) + "\r\n Print \"ret \" & ret\r\n";
        at = end + 1;
    }

    struct Case {
        const char* name;
        std::string body;
        std::string out;
        const char* said; // on the error output, or null
    };
    const std::string box = " v(0) = 10: v(1) = 10: v(2) = 20: v(3) = 20\r\n ret = VtAoiCreateBox(v(0))\r\n";
    const std::vector<Case> cases = {
        {"no image", " ret = VtAoiShow(FRAME_NONE)\r\n Print \"ret \" & ret\r\n", "ret -6\n",
            "VtAoiShow: no image for it"},
        // The box alone: 11 x 11 pixels, its edges included.
        {"box", box + " Fill\r\n", "filled 121\n", nullptr},
        {"recorded", box + replay + " Fill\r\n", "ret 0\nret 0\nfilled 19200\n", nullptr},
        {"a frame that is none", box + " ret = VtAoiShow(7)\r\n Print \"ret \" & ret\r\n Fill\r\n",
            "ret -7\nfilled 121\n", "VtAoiShow: an argument is out of range"},
    };
    std::string script = aoimacro::kFillSub;
    std::string main = "Sub Main()\r\n";
    for (size_t i = 0; i < cases.size(); ++i) {
        const std::string sub = "Case" + std::to_string(i);
        script += "Sub " + sub + "()\r\n Dim doc As Long, ret As Long, v(0 To 3) As Long\r\n";
        script += " Print \"[" + std::string(cases[i].name) + "]\"\r\n";
        if (std::string(cases[i].name) != "no image")
            script += " doc = VtWsCreate(160, 120, 72, IMC_GRAY)\r\n";
        script += cases[i].body + "End Sub\r\n";
        main += " " + sub + "\r\n";
    }
    const batch_run::Outcome o = batch_run::runMacro("Main", script + main + "End Sub\r\n");
    ASSERT_EQ(o.status, 0) << o.err;
    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].name);
        const std::string head = "[" + std::string(cases[i].name) + "]\n";
        const size_t from = o.out.find(head);
        ASSERT_NE(from, std::string::npos) << o.out;
        const size_t to
            = i + 1 < cases.size() ? o.out.find("[" + std::string(cases[i + 1].name) + "]\n", from) : o.out.size();
        EXPECT_EQ(o.out.substr(from + head.size(), to - from - head.size()), cases[i].out) << o.err;
        if (cases[i].said) {
            EXPECT_NE(o.err.find(std::string("Vistrel Prime: ") + cases[i].said), std::string::npos) << o.err;
        }
    }
}

// At idle time the buttons follow the active image: closing the last image
// disables the buttons that need one.
TEST(ToolbarAtIdle, ButtonsFollowTheActiveImageAtIdleTime)
{
    CVtwinApp application(AppOptions {});
    HWND frame = nullptr;
    ASSERT_NO_FATAL_FAILURE(openMainFrame(frame));
    ASSERT_NE(CreateToolsToolbar(frame), nullptr);
    menuItemTable().entries.push_back(buttonEntry("AOIRECT", TOOL_CMD_RECT, MIF_TYPE_MASK));
    menuItemTable().entries.push_back(buttonEntry("OPEN", 102, 0));
    RebuildToolsToolbar();
    ToolsToolbar* bar = GetToolsToolbarObject();
    ASSERT_NE(bar, nullptr);
    application.onIdle(0);
    EXPECT_FALSE(bar->isEnabled(TOOL_CMD_RECT));

    WNDCLASS wc {};
    wc.lpfnWndProc = DefWindowProc;
    wc.cbWndExtra = 20;
    wc.hInstance = AppInstance();
    wc.lpszClassName = "ToolbarAtIdleView";
    RegisterClass(&wc);
    HWND view = CreateWindow(
        "ToolbarAtIdleView", "view", WS_CHILD | WS_VISIBLE, 0, 0, 50, 50, frame, nullptr, AppInstance(), nullptr);
    ImageWindowRecord* rec = AllocImageWindowRecord();
    rec->image = CorImgCreate(16, 16, IMC_GRAY, 0);
    rec->view = view;
    SetWindowLongPtr(view, 0, reinterpret_cast<LONG_PTR>(rec));
    SetActiveImageWindow(view);
    application.onIdle(0);
    EXPECT_TRUE(bar->isEnabled(TOOL_CMD_RECT));

    SetActiveImageWindow(nullptr);
    SetWindowLongPtr(view, 0, 0);
    DestroyWindow(view);
    CorImgFree(rec->image);
    FreeImageWindowRecord(rec);
    application.onIdle(0);
    EXPECT_FALSE(bar->isEnabled(TOOL_CMD_RECT)) << "no image any more";
    EXPECT_TRUE(bar->isEnabled(102));
    closeMainFrame(frame);
}

// ---- Floating ----------------------------------------------------------------------

TEST_F(ToolbarWindows, ADoubleClickBesideTheButtonsFloatsTheBarAndDocksItAgain)
{
    auto& entries = menuItemTable().entries;
    for (UINT id = 0; id < 15; ++id)
        entries.push_back(buttonEntry(id % 3 ? "OPEN" : "SAVE", 800 + id, 0));
    RebuildToolsToolbar();
    SetWindowPos(frame, nullptr, 0, 0, 800, 400, SWP_NOZORDER | SWP_NOMOVE);
    RECT docked {};
    GetWindowRect(bar->hwnd(), &docked);
    ASSERT_EQ(GetParent(bar->hwnd()), frame);

    // Beyond the last button of the single row.
    vtsys::harness::doubleClick(bar->hwnd(), 700, 10);
    vtsys::harness::pumpPending();
    HWND floating = bar->floatingWindow();
    ASSERT_NE(floating, nullptr);
    EXPECT_TRUE(bar->isFloating());
    EXPECT_EQ(GetParent(bar->hwnd()), floating);
    EXPECT_TRUE(IsWindowVisible(floating));
    EXPECT_EQ(GetWindowLong(floating, GWL_STYLE) & WS_CHILD, 0) << "a window of its own";
    // Rows of ten buttons: two rows for fifteen, all inside the window.
    const std::vector<RECT> rects = bar->buttonRects();
    RECT client {};
    GetClientRect(floating, &client);
    std::set<LONG> rows;
    for (const RECT& r : rects) {
        rows.insert(r.top);
        EXPECT_LE(r.right, client.right);
        EXPECT_LE(r.bottom, client.bottom);
    }
    EXPECT_EQ(rows.size(), 2u);
    // It draws its buttons there: the face colour and some ink.
    UpdateWindow(floating);
    UpdateWindow(bar->hwnd());
    int ink = 0, face = 0;
    for (int y = rects[0].top; y < rects[0].bottom; ++y)
        for (int x = rects[0].left; x < rects[0].right; ++x) {
            const COLORREF c = vtsys::harness::readPixel(bar->hwnd(), x, y);
            face += c == GetSysColor(COLOR_BTNFACE) ? 1 : 0;
            ink += c == RGB(0, 0, 0) ? 1 : 0;
        }
    EXPECT_GT(face, 100);
    EXPECT_GT(ink, 20);
    // Its buttons still send their commands to the frame.
    RegisterToolClient(frame, CLIENT_TYPE_ALL, commandListener);
    g_commands.clear();
    clickButton(12);
    EXPECT_EQ(g_commands, std::vector<UINT> {812});

    // Closing the window hides the bar; the bar command shows it again.
    SendMessage(floating, WM_CLOSE, 0, 0);
    EXPECT_FALSE(IsWindowVisible(floating));
    SendMessage(frame, WM_COMMAND, 661, 0);
    vtsys::harness::pumpPending();
    EXPECT_TRUE(IsWindowVisible(floating));

    // A double click beside the buttons docks it again, as it was.
    const RECT last = rects.back();
    vtsys::harness::doubleClick(bar->hwnd(), last.right + 20, last.top + 5);
    vtsys::harness::pumpPending();
    EXPECT_EQ(bar->floatingWindow(), nullptr);
    EXPECT_FALSE(IsWindow(floating));
    EXPECT_FALSE(bar->isFloating());
    EXPECT_EQ(GetParent(bar->hwnd()), frame);
    RECT again {};
    GetWindowRect(bar->hwnd(), &again);
    EXPECT_TRUE(EqualRect(&again, &docked));
}

TEST_F(ToolbarWindows, ABarSavedFloatingComesBackFloatingOnTheScreen)
{
    auto& entries = menuItemTable().entries;
    for (UINT id = 0; id < 25; ++id)
        entries.push_back(buttonEntry("OPEN", 900 + id, 0));
    RebuildToolsToolbar();
    // As the frame's bar state leaves it at start, before the first
    // message: floating, at a place beyond the right end of this screen.
    RECT work {};
    SystemParametersInfo(SPI_GETWORKAREA, 0, &work, 0);
    bar->setFloating(true, POINT {work.right - 20, 100});
    vtsys::harness::pumpPending();
    HWND floating = bar->floatingWindow();
    ASSERT_NE(floating, nullptr) << "the floating bar has its window";
    EXPECT_TRUE(IsWindowVisible(floating));
    RECT r {};
    GetWindowRect(floating, &r);
    EXPECT_LE(r.right, work.right) << "moved back onto the screen";
    EXPECT_GE(r.left, work.left);
    EXPECT_EQ(r.top, 100);
    // Ten buttons a row: three rows for 25.
    std::set<LONG> rows;
    for (const RECT& b : bar->buttonRects())
        rows.insert(b.top);
    EXPECT_EQ(rows.size(), 3u);
    // Moving the window moves the place the bar state keeps.
    SetWindowPos(floating, nullptr, 60, 70, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    EXPECT_EQ(bar->floatingPoint().x, 60);
    EXPECT_EQ(bar->floatingPoint().y, 70);
}

TEST_F(ToolbarWindows, AFloatingBarGoesWithItsFrame)
{
    auto& entries = menuItemTable().entries;
    entries.push_back(buttonEntry("OPEN", 102, 0));
    RebuildToolsToolbar();
    ASSERT_TRUE(bar->floatAt(POINT {50, 50}, 200));
    HWND floating = bar->floatingWindow();
    ASSERT_TRUE(IsWindow(floating));
    closeMainFrame(frame);
    EXPECT_FALSE(IsWindow(floating));
    EXPECT_EQ(GetToolsToolbarObject(), nullptr);
    ASSERT_NO_FATAL_FAILURE(openMainFrame(frame)); // for TearDown
}

} // namespace toolbar_windows
