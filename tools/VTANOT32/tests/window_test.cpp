// The annotation tool window: its tool bar's buttons and what they show,
// the show and keep-text boxes, the image window's context menu with the
// annotation popup, help contexts, and closing.
#include "anotwin_fixture.h"

#include "menu.h"
#include "model/toolevent.h"
#include "vtproto/toolproto.h"

#include <algorithm>

namespace anotwintest {
namespace {

using Statements = std::vector<std::string>;

constexpr COLORREF kDefaultPen = 0xFFFF; // the settings' default: yellow

class ToolWindow : public AnnotInProgram {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(start());
        view = openImage();
        ASSERT_NO_FATAL_FAILURE(openFromMenu());
        takeStatements();
    }
    void TearDown() override
    {
        vtsys::harness::setDialogResponder(nullptr);
        finish();
    }

    // A rectangle drawn with the rectangle tool, the tool ended after it.
    void drawRect(POINT from, POINT to) const
    {
        press(annot::ID_TOOL_RECT);
        drag(view, {from, to});
        press(annot::ID_TOOL_RECT);
    }
    // Pixels of the view's client area in the pen colour.
    int penPixels(HWND window) const
    {
        RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
        vtsys::harness::pumpPending();
        std::vector<uint32_t> pixels;
        int w = 0, h = 0;
        if (!vtsys::harness::windowImageBGRA(window, pixels, w, h))
            return -1;
        const uint32_t yellow = 0xFFFF00;
        return static_cast<int>(std::count(pixels.begin(), pixels.end(), yellow));
    }
    int helpContext() const
    {
        auto client = tool<ToolClientProc>("Task1ClientProc");
        int context = -1;
        if (client)
            client(view, 0, 1, TE_HELP_CONTEXT, 0, reinterpret_cast<LPARAM>(&context));
        return context;
    }
    // What the image window's context menu shows for a right click at the
    // image point: the text of its first item, and the popup under it.
    struct Shown {
        int count = 0;
        std::string first;
        std::vector<std::pair<UINT, bool>> items; // command, greyed
    };
    Shown rightClick(POINT at, UINT choose = 0) const
    {
        Shown shown;
        vtsys::harness::setPopupMenuResponder([&](HMENU menu) -> UINT {
            ++shown.count;
            char text[64] = {};
            GetMenuString(menu, 0, text, sizeof text, MF_BYPOSITION);
            shown.first = text;
            if (HMENU ours = GetSubMenu(menu, 0))
                for (int i = 0; i < GetMenuItemCount(ours); ++i) {
                    const UINT id = GetMenuItemID(ours, i);
                    if (id != 0 && id != static_cast<UINT>(-1))
                        shown.items.emplace_back(id, (GetMenuState(ours, id, MF_BYCOMMAND) & MF_GRAYED) != 0);
                }
            return choose;
        });
        const POINT p = toClient(view, at);
        vtsys::harness::click(view, p.x, p.y, 1);
        vtsys::harness::pumpPending();
        vtsys::harness::setPopupMenuResponder(nullptr);
        return shown;
    }

    void drawRectWithoutTool() const { drawRect({20, 20}, {80, 60}); }
    void emptyClipboard() const
    {
        if (OpenClipboard(toolWindow())) {
            EmptyClipboard();
            CloseClipboard();
        }
    }

    HWND view = nullptr;
};

// The window as it opens: the tool bar in five rows at the top, the two
// boxes under it, the window no larger than its controls.
TEST_F(ToolWindow, OpensWithTheToolBarInFiveRowsAndTheBoxesUnderIt)
{
    HWND window = toolWindow();
    ASSERT_TRUE(IsWindowVisible(window));
    EXPECT_EQ(SendMessage(toolbar(), pfx::kTbGetRows, 0, 0), 5);
    EXPECT_EQ(SendMessage(toolbar(), pfx::kTbButtonCount, 0, 0), 15); // 14 buttons and a separator
    RECT bar {}, show {}, keep {}, client {};
    GetWindowRect(toolbar(), &bar);
    GetWindowRect(GetDlgItem(window, annot::kShowBox), &show);
    GetWindowRect(GetDlgItem(window, annot::kKeepTextBox), &keep);
    EXPECT_EQ(show.top, bar.bottom + 4);
    EXPECT_EQ(keep.top, show.bottom + 4);
    MapWindowPoints(nullptr, window, reinterpret_cast<POINT*>(&keep), 2);
    GetClientRect(window, &client);
    EXPECT_EQ(client.bottom, keep.bottom + 2);
    EXPECT_TRUE(IsDlgButtonChecked(window, annot::kShowBox));
    EXPECT_FALSE(IsDlgButtonChecked(window, annot::kKeepTextBox));
    // Every button has its place and its tip; no two overlap.
    std::vector<RECT> rects;
    for (UINT id : {33001u, 33002u, 33003u, 33004u, 33005u, 33006u, 33007u, 33008u, 33020u, 33021u, 33022u, 33023u,
             34007u, 34008u}) {
        SCOPED_TRACE(id);
        const RECT r = buttonRect(id);
        EXPECT_GT(r.right - r.left, 0);
        for (const RECT& o : rects)
            EXPECT_TRUE(r.left >= o.right || r.right <= o.left || r.top >= o.bottom || r.bottom <= o.top);
        rects.push_back(r);
        char tip[128] = {};
        EXPECT_GT(SendMessage(toolbar(), pfx::kTbGetButtonText, id, reinterpret_cast<LPARAM>(tip)), 0);
    }
    // Nothing to burn, select, cut or paste yet; the tools are there.
    for (UINT id : {33008u, 33020u, 33021u, 33022u, 33023u, 34007u, 34008u})
        EXPECT_FALSE(enabled(id)) << id;
    for (UINT id : {33001u, 33002u, 33007u})
        EXPECT_TRUE(enabled(id)) << id;
}

// A tool button shows whether its tool is on; pressed again it ends the
// tool, and choosing a tool records nothing.
TEST_F(ToolWindow, TheLineButtonPressedTwiceEndsTheToolWithoutAStatement)
{
    press(annot::ID_TOOL_LINE);
    EXPECT_TRUE(checked(annot::ID_TOOL_LINE));
    EXPECT_FALSE(checked(annot::ID_TOOL_SELECT));
    press(annot::ID_TOOL_ELLIPSE);
    EXPECT_FALSE(checked(annot::ID_TOOL_LINE));
    EXPECT_TRUE(checked(annot::ID_TOOL_ELLIPSE));
    press(annot::ID_TOOL_LINE);
    press(annot::ID_TOOL_LINE);
    for (UINT id : {33001u, 33002u, 33003u, 33004u, 33005u, 33006u, 33007u})
        EXPECT_FALSE(checked(id)) << id;
    EXPECT_EQ(takeStatements(), Statements {});
    // With no tool a drag over the image makes nothing.
    drag(view, {{20, 20}, {60, 60}});
    EXPECT_EQ(takeStatements(), Statements {});
}

// Unchecking "show" hides the annotations of every image and disables
// every button; the objects stay and show again with the box.
TEST_F(ToolWindow, UncheckingShowHidesTheAnnotationsAndDisablesTheButtons)
{
    drawRect({20, 20}, {80, 60});
    HWND second = openImage(120, 90);
    press(annot::ID_TOOL_ELLIPSE);
    drag(second, {{10, 10}, {60, 50}});
    press(annot::ID_TOOL_ELLIPSE);
    const int drawnFirst = penPixels(view), drawnSecond = penPixels(second);
    EXPECT_GT(drawnFirst, 100);
    EXPECT_GT(drawnSecond, 50);
    takeStatements();

    SendDlgItemMessage(toolWindow(), annot::kShowBox, BM_CLICK, 0, 0);
    EXPECT_FALSE(IsDlgButtonChecked(toolWindow(), annot::kShowBox));
    EXPECT_EQ(takeStatements(), Statements {"VtAnShowAnnot(0)"});
    EXPECT_EQ(penPixels(view), 0);
    EXPECT_EQ(penPixels(second), 0);
    for (UINT id : {33001u, 33002u, 33003u, 33004u, 33005u, 33006u, 33007u, 33008u, 33020u, 33021u, 33022u, 33023u,
             34007u, 34008u})
        EXPECT_FALSE(enabled(id)) << id;

    SendDlgItemMessage(toolWindow(), annot::kShowBox, BM_CLICK, 0, 0);
    EXPECT_EQ(takeStatements(), Statements {"VtAnShowAnnot(1)"});
    EXPECT_EQ(penPixels(view), drawnFirst);
    EXPECT_EQ(penPixels(second), drawnSecond);
    EXPECT_TRUE(enabled(annot::ID_BURN));
    EXPECT_TRUE(enabled(annot::ID_TOOL_LINE));
}

// The buttons follow what the active image's annotations allow: burn,
// select all and delete all with objects, cut, copy and delete with a
// selection, paste with annotations on the clipboard.
TEST_F(ToolWindow, TheButtonsFollowTheObjectsTheSelectionAndTheClipboard)
{
    emptyClipboard();
    drawRect({20, 20}, {80, 60});
    for (UINT id : {33008u, 34007u, 34008u})
        EXPECT_TRUE(enabled(id)) << id;
    press(annot::ID_TOOL_SELECT);
    clickAt(view, {50, 20});
    for (UINT id : {33020u, 33021u, 33023u})
        EXPECT_TRUE(enabled(id)) << id;
    press(annot::ID_BAR_COPY);
    EXPECT_TRUE(enabled(annot::ID_BAR_PASTE));
    takeStatements();
    press(annot::ID_BAR_DELETE);
    EXPECT_EQ(takeStatements(), Statements {"VtAnDeleteObj()"});
    EXPECT_FALSE(enabled(annot::ID_BAR_DELETE));
    EXPECT_FALSE(enabled(annot::ID_BURN));
}

// Select all selects every object and records one statement; delete all
// deletes them and records one statement, also with no image open.
TEST_F(ToolWindow, SelectAllAndDeleteAllRecordOneStatementEach)
{
    drawRect({20, 20}, {80, 60});
    drawRect({100, 20}, {150, 60});
    press(annot::ID_TOOL_LINE);
    drag(view, {{10, 100}, {150, 120}});
    press(annot::ID_TOOL_LINE);
    takeStatements();
    press(annot::ID_SELECT_ALL);
    EXPECT_EQ(takeStatements(), Statements {"VtAnActivateAll()"});
    EXPECT_TRUE(enabled(annot::ID_BAR_DELETE));
    press(annot::ID_DELETE_ALL);
    EXPECT_EQ(takeStatements(), Statements {"VtAnDeleteAll()"});
    EXPECT_EQ(penPixels(view), 0);
    EXPECT_FALSE(enabled(annot::ID_DELETE_ALL));
    // Nothing left: the buttons are off, and sent anyway they record nothing.
    SendMessage(toolWindow(), WM_COMMAND, annot::ID_SELECT_ALL, 0);
    SendMessage(toolWindow(), WM_COMMAND, annot::ID_DELETE_ALL, 0);
    EXPECT_EQ(takeStatements(), Statements {});
    VtDocClose(view);
    takeStatements();
    SendMessage(toolWindow(), WM_COMMAND, annot::ID_DELETE_ALL, 0);
    EXPECT_EQ(takeStatements(), Statements {"VtAnDeleteAll()"});
}

// A right click with an annotation tool on puts the annotation popup at
// the top of the image window's menu, greyed by what can be done; with no
// annotation tool the program's own menu shows alone.
TEST_F(ToolWindow, TheContextMenuCarriesTheAnnotationPopupOnlyWhileAToolIsOn)
{
    emptyClipboard();
    drawRect({20, 20}, {80, 60});
    Shown plain = rightClick({50, 40});
    EXPECT_EQ(plain.count, 1);
    EXPECT_NE(plain.first, kCaption);
    for (const auto& [id, greyed] : plain.items)
        EXPECT_FALSE(annot::IsEditCommand(id)) << id;

    press(annot::ID_TOOL_SELECT);
    clickAt(view, {150, 120}); // nothing there: the selection cleared
    Shown none = rightClick({150, 120});
    EXPECT_EQ(none.first, kCaption);
    const std::vector<UINT> order {33201, 33202, 33203, 33204, 33205, 33206, 33207, 33208, 33209};
    ASSERT_EQ(none.items.size(), order.size());
    for (size_t i = 0; i < order.size(); ++i) {
        EXPECT_EQ(none.items[i].first, order[i]);
        EXPECT_TRUE(none.items[i].second) << order[i] << ": nothing selected, nothing copied";
    }

    clickAt(view, {50, 20});
    drawRect({100, 20}, {150, 60});
    press(annot::ID_TOOL_SELECT);
    clickAt(view, {50, 20});
    Shown one = rightClick({50, 20});
    const auto greyed = [&](UINT id) {
        for (const auto& [i, g] : one.items)
            if (i == id)
                return g;
        return true;
    };
    for (UINT id : {33201u, 33202u, 33204u, 33205u, 33207u, 33209u})
        EXPECT_FALSE(greyed(id)) << id;
    for (UINT id : {33203u, 33206u, 33208u})
        EXPECT_TRUE(greyed(id)) << id << ": nothing copied, already at the back";

    // Chosen: the command acts on the selected object.
    takeStatements();
    rightClick({50, 20}, annot::kMoveToFront);
    rightClick({50, 20}, annot::kEditClear);
    EXPECT_EQ(takeStatements(), Statements {"VtAnDeleteObj()"});
    EXPECT_FALSE(enabled(annot::ID_BAR_DELETE));
}

// Help for the window is context 6; after a double click on an object, 7;
// activating the window gives 6 again.
TEST_F(ToolWindow, HelpContextIsSixAndSevenAfterADoubleClick)
{
    EXPECT_EQ(helpContext(), 6);
    drawRect({20, 20}, {80, 60});
    press(annot::ID_TOOL_SELECT);
    vtsys::harness::setDialogResponder([](HWND sheet) { SendDlgItemMessage(sheet, IDCANCEL, BM_CLICK, 0, 0); });
    doubleClickAt(view, {50, 20});
    vtsys::harness::setDialogResponder(nullptr);
    EXPECT_EQ(helpContext(), 7);
    SendMessage(toolWindow(), WM_ACTIVATE, WA_CLICKACTIVE, 0);
    EXPECT_EQ(helpContext(), 6);
}

// Closing the last image window hides the tool window (recorded); closing
// another leaves it.
TEST_F(ToolWindow, ClosingTheLastImageWindowHidesTheToolWindow)
{
    const auto hides = [](const Statements& s) { return std::count(s.begin(), s.end(), "VtAnShow(0)"); };
    HWND second = openImage(64, 48);
    VtDocClose(second);
    EXPECT_TRUE(IsWindowVisible(toolWindow()));
    EXPECT_EQ(hides(takeStatements()), 0);
    VtDocClose(view);
    ASSERT_NE(toolWindow(), nullptr);
    EXPECT_FALSE(IsWindowVisible(toolWindow()));
    EXPECT_EQ(hides(takeStatements()), 1);
}

// Escape ends the window (recorded as hiding it) and gives up the tool;
// the menu item makes a new one.
TEST_F(ToolWindow, EscapeEndsTheWindowAndTheMenuItemMakesANewOne)
{
    press(annot::ID_TOOL_RECT);
    SendMessage(toolWindow(), WM_COMMAND, IDCANCEL, 0);
    EXPECT_EQ(toolWindow(), nullptr);
    EXPECT_EQ(takeStatements(), Statements {"VtAnShow(0)"});
    drag(view, {{20, 20}, {60, 60}});
    EXPECT_EQ(takeStatements(), Statements {}) << "no tool any more";
    ASSERT_NO_FATAL_FAILURE(openFromMenu());
    EXPECT_EQ(takeStatements(), Statements {"VtAnShow(1)"});
    EXPECT_FALSE(checked(annot::ID_TOOL_RECT));
}

// "Keep text": a new text box starts with the last text, kept over the
// window's end in the settings.
TEST_F(ToolWindow, KeepTextStartsANewTextBoxWithTheLastText)
{
    SendDlgItemMessage(toolWindow(), annot::kKeepTextBox, BM_CLICK, 0, 0);
    vtsys::harness::setDialogResponder([](HWND sheet) {
        SetDlgItemText(currentPage(sheet), kSheetTextEdit, "Nucleus");
        SendDlgItemMessage(sheet, IDOK, BM_CLICK, 0, 0);
    });
    press(annot::ID_TOOL_TEXT);
    drag(view, {{20, 20}, {90, 50}});
    std::string offered;
    vtsys::harness::setDialogResponder([&](HWND sheet) {
        char text[64] = {};
        GetDlgItemText(currentPage(sheet), kSheetTextEdit, text, sizeof text);
        offered = text;
        SendDlgItemMessage(sheet, IDOK, BM_CLICK, 0, 0);
    });
    drag(view, {{20, 80}, {90, 110}});
    vtsys::harness::setDialogResponder(nullptr);
    EXPECT_EQ(offered, "Nucleus");
    SendMessage(toolWindow(), WM_COMMAND, IDCANCEL, 0);
    ASSERT_NO_FATAL_FAILURE(openFromMenu());
    EXPECT_TRUE(IsDlgButtonChecked(toolWindow(), annot::kKeepTextBox));
}

// Active, the window asks to stay above the main window and to get the
// image windows' mouse first; destroyed, it gives both back.
TEST_F(ToolWindow, ActiveTheWindowGetsTheMouseFirstAndGivesItBackWhenItEnds)
{
    SetActiveToolSlot(-1);
    SetFrontToolWindow(nullptr);
    SendMessage(toolWindow(), WM_ACTIVATE, WA_ACTIVE, 0);
    EXPECT_EQ(GetFrontToolWindow(), toolWindow());
    const int slot = GetActiveToolSlot();
    EXPECT_GE(slot, 0);
    // The slot is the tool's: a press on the image window reaches the
    // overlay's tool before the program's own area-of-interest tools.
    press(annot::ID_TOOL_RECT);
    drag(view, {{20, 20}, {60, 50}});
    EXPECT_EQ(takeStatements().front(), "VtAnCreateObj(GO_OBJ_RECT)");
    SendMessage(toolWindow(), WM_COMMAND, IDCANCEL, 0);
    EXPECT_EQ(GetFrontToolWindow(), nullptr);
    EXPECT_NE(GetActiveToolSlot(), slot);
}

// The tool bar's messages: states of known buttons only, a click on a
// disabled button sends nothing, rows as asked with the separator
// beginning a row of its own.
TEST_F(ToolWindow, TheToolBarKeepsItsButtonsStatesAndRows)
{
    HWND bar = toolbar();
    EXPECT_EQ(SendMessage(bar, pfx::kTbCheckButton, 4242, MAKELONG(1, 0)), FALSE) << "no such button";
    EXPECT_EQ(SendMessage(bar, pfx::kTbIsButtonChecked, 4242, 0), -1);
    EXPECT_EQ(SendMessage(bar, pfx::kTbCommandToIndex, 0, 0), -1) << "the separator has no command";
    EXPECT_EQ(SendMessage(bar, pfx::kTbCommandToIndex, annot::ID_BAR_CUT, 0), 9);
    struct Rows {
        int asked, rows, columns;
    };
    for (const Rows& r : {Rows {1, 2, 14}, Rows {5, 5, 3}, Rows {14, 14, 1}}) {
        SCOPED_TRACE(r.asked);
        RECT outer {};
        SendMessage(bar, pfx::kTbSetRows, MAKEWPARAM(r.asked, TRUE), reinterpret_cast<LPARAM>(&outer));
        EXPECT_EQ(SendMessage(bar, pfx::kTbGetRows, 0, 0), r.rows);
        EXPECT_EQ(outer.bottom - outer.top, r.rows * pfx::ButtonBar::kButtonHeight);
        EXPECT_EQ(outer.right - outer.left, std::min(r.columns, 8) * pfx::ButtonBar::kButtonWidth);
        // The separator ends the burn button's row: cut begins the next.
        EXPECT_EQ(buttonRect(annot::ID_BAR_CUT).left, 0);
        EXPECT_GT(buttonRect(annot::ID_BAR_CUT).top, buttonRect(annot::ID_BURN).top);
    }
    SendMessage(bar, pfx::kTbSetRows, MAKEWPARAM(5, TRUE), 0);
    // Disabled: clicking it does nothing.
    ASSERT_FALSE(enabled(annot::ID_DELETE_ALL));
    drawRectWithoutTool();
    SendMessage(bar, pfx::kTbEnableButton, annot::ID_DELETE_ALL, MAKELONG(0, 0));
    takeStatements();
    const RECT r = buttonRect(annot::ID_DELETE_ALL);
    vtsys::harness::click(bar, (r.left + r.right) / 2, (r.top + r.bottom) / 2);
    vtsys::harness::pumpPending();
    EXPECT_EQ(takeStatements(), Statements {});
    SendMessage(bar, pfx::kTbEnableButton, annot::ID_DELETE_ALL, MAKELONG(1, 0));
    vtsys::harness::click(bar, (r.left + r.right) / 2, (r.top + r.bottom) / 2);
    vtsys::harness::pumpPending();
    EXPECT_EQ(takeStatements(), Statements {"VtAnDeleteAll()"});
}

// The program's exit ends the task and its window; the window going
// makes nothing again, also over an image without annotations.
TEST_F(ToolWindow, TheProgramsExitEndsTheWindowForGood)
{
    HWND plain = openImage(64, 48);
    ASSERT_NE(plain, nullptr);
    auto client = tool<ToolClientProc>("Task1ClientProc");
    ASSERT_NE(client, nullptr);
    client(frame, 0, 1, TE_APP_EXIT, 0, 0);
    vtsys::harness::pumpPending();
    EXPECT_EQ(toolWindow(), nullptr);
    EXPECT_EQ(takeStatements(), Statements {"VtAnShow(0)"});
    // A later event finds no task and does nothing.
    EXPECT_EQ(client(plain, 0, 1, WM_LBUTTONDOWN, 0, 0), 0);
    EXPECT_EQ(toolWindow(), nullptr);
}

} // namespace
} // namespace anotwintest
