// The tab control: items, the selection with and without notifications,
// clicks and arrow keys as the user gives them, where the tabs lie (item
// rectangles, hit tests, rows of a multi-line control, the scrolled single
// line) and the display area, and the control in a dialog template.
#include "test_support.h"
#include "vtsys/harness.h"
#include "vtsys/windows.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

// Named, not anonymous: the tests are built as one unit.
namespace tab_test {

// One WM_NOTIFY as the parent received it. The selection is read back from the control while the
// notification is still being handled, so a test can tell whether the control notified before or
// after it changed tabs.
struct Heard {
    UINT code;
    UINT_PTR id;
    HWND from;
    int selWhenHeard;
};
// Written by the window procedure and read by the tests. It is global because a window procedure
// has no access to the fixture; a test that checks several actions clears it between them.
std::vector<Heard> g_heard;
LRESULT g_refuse = 0; // the answer to TCN_SELCHANGING
// When set, the parent destroys the control from inside TCN_SELCHANGING, the moment at which the
// control still waits for the answer.
bool g_destroyOnChanging = false;

LRESULT tabParentProc(HWND h, UINT m, WPARAM w, LPARAM l)
{
    if (m == WM_NOTIFY) {
        const auto* nm = reinterpret_cast<const NMHDR*>(l);
        // WM_NOTIFY carries the control's id twice, in wParam and in the header; the two must
        // agree for every notification that reaches the parent.
        EXPECT_EQ(w, nm->idFrom);
        // The fields are copied because the header belongs to the sender and is valid only during
        // this call. The entry is made before the control may be destroyed below, as the selection
        // can no longer be asked for afterwards.
        g_heard.push_back(
            {nm->code, nm->idFrom, nm->hwndFrom, static_cast<int>(SendMessage(nm->hwndFrom, TCM_GETCURSEL, 0, 0))});
        if (nm->code == TCN_SELCHANGING) {
            if (g_destroyOnChanging)
                DestroyWindow(nm->hwndFrom);
            // Zero allows the change and anything else forbids it. After a destruction the answer
            // is still zero, so the control is told to go on although its window is gone.
            return g_refuse;
        }
        return 0;
    }
    return DefWindowProc(h, m, w, l);
}

// Reduces the record to the notification codes in order of arrival, so that one comparison checks
// which came, how many and in what sequence.
std::vector<UINT> codes()
{
    std::vector<UINT> out;
    for (const Heard& h : g_heard)
        out.push_back(h.code);
    return out;
}

// What a tab is as wide as, from the documented rule: the text in the
// default GUI font and 6 pixels on either side, 24 at least.
int expectedTabWidth(HWND tab, const std::string& text)
{
    HDC dc = GetDC(tab);
    // The extent depends on the font selected into the DC, so the font goes in before measuring,
    // and the old one is put back before the DC is released.
    HGDIOBJ old = SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
    SIZE ext {};
    GetTextExtentPoint32(dc, text.c_str(), static_cast<int>(text.size()), &ext);
    SelectObject(dc, old);
    ReleaseDC(tab, dc);
    // A text 10 pixels wide gives 22 and is raised to 24; one 40 pixels wide gives 52.
    return std::max(24, static_cast<int>(ext.cx) + 12);
}

// Gives each test a visible parent that records notifications. Tests put their controls into it
// with make and then work through the static helpers, which take the control's handle and so serve
// for controls made elsewhere too, such as in a dialog.
class TabControlTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        vtsys::test::registerTestClass("TabTestParent", tabParentProc);
        parent = vtsys::test::createTestWindow("TabTestParent", "parent", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 600, 400);
        // A fatal failure in SetUp keeps the test body from running, so no test works with a null
        // parent.
        ASSERT_TRUE(parent);
        // The globals outlive a fixture; without this reset a test that ends with a refusal or a
        // destruction switched on would change the next one.
        g_heard.clear();
        g_refuse = 0;
        g_destroyOnChanging = false;
    }
    void TearDown() override
    {
        // Child windows are destroyed with their parent, so tests need not destroy the controls
        // they made.
        DestroyWindow(parent);
        vtsys::test::drainQueue();
    }

    // For a child window the menu argument of CreateWindowEx is the control id, hence the cast.
    // The default 77 is the id the click test expects in its notifications.
    HWND make(DWORD style, int cx = 300, int cy = 200, int id = 77)
    {
        return CreateWindowEx(0, WC_TABCONTROL, "", WS_CHILD | WS_VISIBLE | style, 10, 10, cx, cy, parent,
            reinterpret_cast<HMENU>(static_cast<intptr_t>(id)), nullptr, nullptr);
    }
    // Answers the new index, or -1 when the control refuses. The const_cast is needed because the
    // same structure also serves for reading text, where pszText is written to.
    static int insert(HWND tab, int at, const char* text, LPARAM param = 0)
    {
        TCITEM item {};
        item.mask = TCIF_TEXT | TCIF_PARAM;
        item.pszText = const_cast<char*>(text);
        item.lParam = param;
        return static_cast<int>(
            SendMessage(tab, TCM_INSERTITEM, static_cast<WPARAM>(at), reinterpret_cast<LPARAM>(&item)));
    }
    static std::string text(HWND tab, int i, int room = 64)
    {
        // The control is told of room characters, but the buffer has 8 more and is filled with
        // 'x', so a zero that happened to be there cannot pass for the terminator the control has
        // to write.
        std::vector<char> buffer(static_cast<size_t>(room) + 8, 'x');
        TCITEM item {};
        item.mask = TCIF_TEXT;
        item.pszText = buffer.data();
        item.cchTextMax = room;
        // The marker keeps a refused index apart from an item whose text is empty.
        if (!SendMessage(tab, TCM_GETITEM, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&item)))
            return "<none>";
        return buffer.data();
    }
    static std::vector<std::string> texts(HWND tab)
    {
        std::vector<std::string> out;
        for (int i = 0; i < TabCtrl_GetItemCount(tab); ++i)
            out.push_back(text(tab, i));
        return out;
    }
    static RECT itemRect(HWND tab, int i)
    {
        RECT r {};
        // A failed call is reported with the index but does not stop the test; the caller then
        // gets an all-zero rectangle.
        EXPECT_TRUE(TabCtrl_GetItemRect(tab, i, &r)) << i;
        return r;
    }
    static void clickTab(HWND tab, int i)
    {
        // The rectangle is asked for at each click, since inserting, scrolling or selecting may
        // have moved the tab. The click goes to its centre, and pending messages are pumped so
        // that the caller sees the result.
        const RECT r = itemRect(tab, i);
        vtsys::harness::click(tab, (r.left + r.right) / 2, (r.top + r.bottom) / 2);
        vtsys::harness::pumpPending();
    }
    static int clientWidth(HWND h)
    {
        RECT rc {};
        GetClientRect(h, &rc);
        return rc.right;
    }

    HWND parent = nullptr;
};

TEST_F(TabControlTest, ItemsAreInsertedReadChangedAndDeleted)
{
    HWND tab = make(0);
    ASSERT_TRUE(tab);
    EXPECT_EQ(TabCtrl_GetItemCount(tab), 0);
    // The parameters 10 to 13 stay with their items, so later checks can recognise an item after
    // its index has changed.
    EXPECT_EQ(insert(tab, 0, "General", 10), 0);
    EXPECT_EQ(insert(tab, 1, "Colour", 11), 1);
    EXPECT_EQ(insert(tab, 99, "Font", 12), 2) << "past the end: at the end";
    // Inserting at 1 pushes "Colour" to 2 and "Font" to 3. A negative index, unlike one past the
    // end, is refused and not moved to the nearest place.
    EXPECT_EQ(insert(tab, 1, "Line", 13), 1);
    EXPECT_EQ(insert(tab, -1, "Never", 0), -1);
    EXPECT_EQ(SendMessage(tab, TCM_INSERTITEM, 0, 0), -1) << "no item";
    EXPECT_EQ(texts(tab), (std::vector<std::string> {"General", "Line", "Colour", "Font"}));

    // Text, parameter and image as asked for by the mask; a short buffer
    // gets what fits and a terminating zero.
    EXPECT_EQ(text(tab, 0, 4), "Gen");
    EXPECT_EQ(text(tab, 0, 1), "");
    EXPECT_EQ(text(tab, 4), "<none>");
    TCITEM got {};
    got.mask = TCIF_PARAM | TCIF_IMAGE;
    // Index 2 is "Colour" since "Line" went in before it, hence parameter 11. The image is -1
    // because insert never sets TCIF_IMAGE.
    ASSERT_TRUE(TabCtrl_GetItem(tab, 2, &got));
    EXPECT_EQ(got.lParam, 11);
    EXPECT_EQ(got.iImage, -1);

    TCITEM change {};
    // TCIF_PARAM is left out on purpose: the zero in change.lParam must not replace the 13 given
    // at insertion.
    change.mask = TCIF_TEXT | TCIF_IMAGE;
    change.pszText = const_cast<char*>("Pen");
    change.iImage = 3;
    EXPECT_TRUE(TabCtrl_SetItem(tab, 1, &change));
    EXPECT_FALSE(TabCtrl_SetItem(tab, 7, &change));
    // Cleared so that values from the earlier read cannot satisfy the checks if the control fills
    // nothing in.
    got = {};
    got.mask = TCIF_PARAM | TCIF_IMAGE;
    ASSERT_TRUE(TabCtrl_GetItem(tab, 1, &got));
    EXPECT_EQ(got.lParam, 13) << "what the mask leaves out is kept";
    EXPECT_EQ(got.iImage, 3);
    EXPECT_EQ(text(tab, 1), "Pen");

    EXPECT_TRUE(TabCtrl_DeleteItem(tab, 0));
    // Three items are left after the deletion, so 3 is just past the end.
    EXPECT_FALSE(TabCtrl_DeleteItem(tab, 3));
    EXPECT_EQ(texts(tab), (std::vector<std::string> {"Pen", "Colour", "Font"}));
    EXPECT_TRUE(TabCtrl_DeleteAllItems(tab));
    EXPECT_EQ(TabCtrl_GetItemCount(tab), 0);
    EXPECT_EQ(TabCtrl_GetCurSel(tab), -1);
    EXPECT_TRUE(g_heard.empty()) << "nothing of this is the user's";
}

TEST_F(TabControlTest, SetCurSelSelectsWithoutNotifyingAndFollowsInsertionsAndDeletions)
{
    HWND tab = make(0);
    EXPECT_EQ(TabCtrl_GetCurSel(tab), -1);
    insert(tab, 0, "A");
    EXPECT_EQ(TabCtrl_GetCurSel(tab), 0) << "the first item is selected";
    insert(tab, 1, "B");
    insert(tab, 2, "C");
    EXPECT_EQ(TabCtrl_SetCurSel(tab, 2), 0) << "answers the previous selection";
    EXPECT_EQ(TabCtrl_GetCurSel(tab), 2);
    EXPECT_EQ(TabCtrl_GetCurFocus(tab), 2);
    // The answer -1 for a bad index is also the answer when nothing was selected before, so the
    // selection itself is read afterwards.
    EXPECT_EQ(TabCtrl_SetCurSel(tab, 3), -1);
    EXPECT_EQ(TabCtrl_SetCurSel(tab, -1), -1);
    EXPECT_EQ(TabCtrl_GetCurSel(tab), 2) << "a bad index changes nothing";
    // The selection belongs to the item, not the index. "C" is at 2, goes to 3 when "Z" comes in
    // front, and returns to 2 when "A" at index 1 is deleted.
    insert(tab, 0, "Z");
    EXPECT_EQ(TabCtrl_GetCurSel(tab), 3) << "the selected item moved along";
    TabCtrl_DeleteItem(tab, 1);
    EXPECT_EQ(TabCtrl_GetCurSel(tab), 2);
    // The items are now Z, B, C, so this deletes the selected "C". The selection becomes empty and
    // does not pass to a neighbour.
    TabCtrl_DeleteItem(tab, 2);
    EXPECT_EQ(TabCtrl_GetCurSel(tab), -1) << "the selected item went";
    EXPECT_TRUE(g_heard.empty());
}

TEST_F(TabControlTest, ClickOnATabAsksTheParentThenSelects)
{
    HWND tab = make(0);
    for (const char* t : {"General", "Colour", "Font"})
        insert(tab, 99, t);
    // The first item inserted is already selected, so this click is a real change from 0 to 1.
    clickTab(tab, 1);
    ASSERT_EQ(codes(), (std::vector<UINT> {TCN_SELCHANGING, TCN_SELCHANGE}));
    EXPECT_EQ(g_heard[0].selWhenHeard, 0) << "SELCHANGING comes while the old tab is selected";
    EXPECT_EQ(g_heard[1].selWhenHeard, 1);
    for (const Heard& h : g_heard) {
        EXPECT_EQ(h.id, 77u);
        EXPECT_EQ(h.from, tab);
    }
    EXPECT_EQ(TabCtrl_GetCurSel(tab), 1);
    EXPECT_EQ(GetFocus(), tab) << "a click gives the control the focus";

    // The parent refuses: the selection stays.
    g_heard.clear();
    g_refuse = TRUE;
    clickTab(tab, 2);
    // After a refusal TCN_SELCHANGE must not follow, as a parent would take it to mean that the
    // selection has moved.
    EXPECT_EQ(codes(), (std::vector<UINT> {TCN_SELCHANGING}));
    EXPECT_EQ(TabCtrl_GetCurSel(tab), 1);

    // The selected tab and the pane are no change.
    g_heard.clear();
    g_refuse = 0;
    clickTab(tab, 1);
    RECT rc {};
    GetClientRect(tab, &rc);
    // The control is 200 pixels high with a single row of tabs, so a point 10 above its lower edge
    // lies in the pane.
    vtsys::harness::click(tab, rc.right / 2, rc.bottom - 10);
    vtsys::harness::pumpPending();
    EXPECT_TRUE(g_heard.empty());
    EXPECT_EQ(TabCtrl_GetCurSel(tab), 1);
}

TEST_F(TabControlTest, FocusNeverKeepsTheFocusWhereItWas)
{
    // Placed at x = 400, clear of the tab control, which spans 10 to 310 in the parent.
    HWND other
        = CreateWindowEx(0, "EDIT", "", WS_CHILD | WS_VISIBLE, 400, 10, 60, 20, parent, nullptr, nullptr, nullptr);
    HWND tab = make(TCS_FOCUSNEVER);
    insert(tab, 0, "A");
    insert(tab, 1, "B");
    // The focus has to be elsewhere before the click, otherwise there would be nothing to keep.
    // The click must still select the tab.
    SetFocus(other);
    clickTab(tab, 1);
    EXPECT_EQ(TabCtrl_GetCurSel(tab), 1);
    EXPECT_EQ(GetFocus(), other);
}

TEST_F(TabControlTest, ArrowKeysMoveTheSelectionAsTheUserDoes)
{
    HWND tab = make(0);
    for (const char* t : {"A", "B", "C"})
        insert(tab, 99, t);
    SetFocus(tab);
    // A dialog asks for this code to decide whether arrow keys go to the control; without the flag
    // it would use them to move the focus between controls.
    EXPECT_EQ(SendMessage(tab, WM_GETDLGCODE, 0, 0) & DLGC_WANTARROWS, DLGC_WANTARROWS);
    auto press = [](UINT vk) {
        vtsys::harness::keyDown(vk);
        vtsys::harness::keyUp(vk);
        vtsys::harness::pumpPending();
    };
    press(VK_RIGHT);
    // The key is reported first, then the change runs through the same question and answer as a
    // click.
    EXPECT_EQ(codes(), (std::vector<UINT> {TCN_KEYDOWN, TCN_SELCHANGING, TCN_SELCHANGE}));
    EXPECT_EQ(TabCtrl_GetCurSel(tab), 1);
    press(VK_RIGHT);
    press(VK_RIGHT); // past the last tab: nothing to go to
    EXPECT_EQ(TabCtrl_GetCurSel(tab), 2);
    g_heard.clear();
    g_refuse = TRUE;
    // A refused key press still reports TCN_KEYDOWN; only the selection and its closing
    // notification are held back.
    press(VK_LEFT);
    EXPECT_EQ(codes(), (std::vector<UINT> {TCN_KEYDOWN, TCN_SELCHANGING}));
    EXPECT_EQ(TabCtrl_GetCurSel(tab), 2);
    g_refuse = 0;
    // From 2 the first two presses reach 1 and 0; the third has nowhere to go and must not wrap
    // round to the last tab.
    press(VK_LEFT);
    press(VK_LEFT);
    press(VK_LEFT);
    EXPECT_EQ(TabCtrl_GetCurSel(tab), 0);
}

TEST_F(TabControlTest, SetCurFocusSelectsAsTheUserWould)
{
    HWND tab = make(0);
    insert(tab, 0, "A");
    insert(tab, 1, "B");
    // Unlike TCM_SETCURSEL, which is silent, this message asks the parent and notifies it,
    // although a program sends it.
    TabCtrl_SetCurFocus(tab, 1);
    EXPECT_EQ(codes(), (std::vector<UINT> {TCN_SELCHANGING, TCN_SELCHANGE}));
    EXPECT_EQ(TabCtrl_GetCurSel(tab), 1);
    EXPECT_EQ(TabCtrl_GetCurFocus(tab), 1);
}

TEST_F(TabControlTest, TabsLieInOrderWithoutOverlapAndHitTestsFindThem)
{
    HWND tab = make(0, 500);
    const std::vector<std::string> names {"General", "A", "Status bar", "Line and fill"};
    for (const std::string& n : names)
        insert(tab, 99, n.c_str());
    EXPECT_EQ(TabCtrl_GetRowCount(tab), 1);
    // Only the right edge matters: it stands for a tab ending at x = 2, where the first real tab
    // has to start, so the loop needs no special case for it.
    RECT previous {0, 0, 2, 0};
    for (int i = 0; i < 4; ++i) {
        const RECT r = itemRect(tab, i);
        EXPECT_EQ(r.left, previous.right) << "tab " << i << " follows the one before";
        EXPECT_EQ(r.right - r.left, expectedTabWidth(tab, names[static_cast<size_t>(i)])) << i;
        EXPECT_EQ(r.top, 2);
        if (i > 0) {
            EXPECT_EQ(r.bottom, previous.bottom);
        }
        previous = r;

        TCHITTESTINFO hit {};
        hit.pt = {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
        EXPECT_EQ(TabCtrl_HitTest(tab, &hit), i);
        EXPECT_EQ(hit.flags, static_cast<UINT>(TCHT_ONITEMLABEL));
        // Left and top belong to the tab, right and bottom do not. The last point inside is
        // therefore one less on both axes, and r.right is already the next tab's first column.
        hit.pt = {r.left, r.top};
        EXPECT_EQ(TabCtrl_HitTest(tab, &hit), i) << "the top left corner is the tab's";
        hit.pt = {r.right - 1, r.bottom - 1};
        EXPECT_EQ(TabCtrl_HitTest(tab, &hit), i);
    }
    TCHITTESTINFO miss {};
    // Beside the last tab but at the height of the row, so only the horizontal position makes this
    // a miss. The next point lies under a tab and misses by its height.
    miss.pt = {previous.right + 5, previous.top + 2};
    EXPECT_EQ(TabCtrl_HitTest(tab, &miss), -1);
    EXPECT_EQ(miss.flags, static_cast<UINT>(TCHT_NOWHERE));
    miss.pt = {20, previous.bottom + 10};
    EXPECT_EQ(TabCtrl_HitTest(tab, &miss), -1) << "the pane is no tab";
    RECT none {};
    EXPECT_FALSE(TabCtrl_GetItemRect(tab, 4, &none));
}

TEST_F(TabControlTest, AdjustRectGoesBetweenWindowAndDisplayArea)
{
    struct Case {
        DWORD style;
        int tabs;
        RECT window;
    };
    // Covers no tabs, tabs that fit, more than fit on one line, several rows, and rectangles whose
    // origin is shifted or negative.
    const Case cases[] = {
        {0, 0, {0, 0, 300, 200}},
        {0, 3, {10, 20, 310, 220}},
        {0, 12, {0, 0, 120, 90}},
        {TCS_MULTILINE, 12, {5, 5, 125, 305}},
        {TCS_MULTILINE, 12, {0, 0, 400, 300}},
        {TCS_MULTILINE, 1, {-40, -10, 60, 90}},
    };
    for (const Case& c : cases) {
        // The control gets the size of the rectangle because the number of rows, and so the height
        // of the header, depends on its width. The last case, from -40 to 60, gives 100.
        HWND tab = make(c.style, c.window.right - c.window.left, c.window.bottom - c.window.top);
        for (int i = 0; i < c.tabs; ++i)
            insert(tab, i, (std::string("Page ") + std::to_string(i)).c_str());
        RECT display = c.window;
        TabCtrl_AdjustRect(tab, FALSE, &display);
        // Inside the window, 4 pixels from its sides, below every tab.
        EXPECT_EQ(display.left, c.window.left + 4);
        EXPECT_EQ(display.right, c.window.right - 4);
        EXPECT_EQ(display.bottom, c.window.bottom - 4);
        int lowest = 2 + 1; // the header of a control without tabs is still one row
        // Item rectangles are relative to the control, so display.top is made relative by taking
        // off window.top before the comparison. With several rows the largest bottom is that of
        // the row next to the pane.
        for (int i = 0; i < c.tabs; ++i)
            lowest = std::max<int>(lowest, itemRect(tab, i).bottom);
        EXPECT_GT(display.top - c.window.top, lowest) << "style " << c.style << ", " << c.tabs << " tabs";
        RECT back = display;
        // The way back has to give the exact rectangle, so both directions must use the same
        // borders and header height.
        TabCtrl_AdjustRect(tab, TRUE, &back);
        EXPECT_EQ(back.left, c.window.left);
        EXPECT_EQ(back.top, c.window.top);
        EXPECT_EQ(back.right, c.window.right);
        EXPECT_EQ(back.bottom, c.window.bottom);
        DestroyWindow(tab);
    }
}

TEST_F(TabControlTest, MultiLineTabsWrapIntoRowsThatFillTheWidth)
{
    const int width = 160;
    HWND tab = make(TCS_MULTILINE, width, 200);
    const std::vector<std::string> names {"General", "Colour", "Line", "Font", "Text", "Position", "Size"};
    for (const std::string& n : names)
        insert(tab, 99, n.c_str());
    // The rows the documented rule gives: tabs from x = 2 while they end
    // within width - 2, a new row for the tab that does not.
    std::vector<int> rowOf;
    int row = 0, x = 2;
    for (const std::string& n : names) {
        const int w = expectedTabWidth(tab, n);
        // With width 160 the limit is 158: tabs of 60 end at 62 and 122, and a third would end at
        // 182 and wraps. The test x > 2 keeps a tab wider than a whole row from leaving an empty
        // row before it.
        if (x > 2 && x + w > width - 2) {
            ++row;
            x = 2;
        }
        rowOf.push_back(row);
        x += w;
    }
    const int rows = row + 1;
    // Text widths depend on the font, so the wrapping is made sure of; with one row the checks
    // below would prove nothing about the order of rows.
    ASSERT_GT(rows, 1) << "the case must wrap";
    EXPECT_EQ(TabCtrl_GetRowCount(tab), rows);

    // Checks every rectangle against the computed rows for a given selection. The selected index
    // is passed in and must match the control's own, since it decides which row lies lowest.
    auto checkRows = [&](int selected) {
        const int selRow = rowOf[static_cast<size_t>(selected)];
        std::vector<RECT> r;
        for (int i = 0; i < static_cast<int>(names.size()); ++i)
            r.push_back(itemRect(tab, i));
        const int height = r[0].bottom - r[0].top;
        for (size_t i = 0; i < r.size(); ++i) {
            // The row of the selected tab is next to the pane; the others
            // follow it round from the top.
            const int shown = (rowOf[i] + rows - 1 - selRow) % rows;
            // With three rows and the selection in row 0, row 0 is shown at (0 + 2) % 3 = 2, the
            // lowest place, row 1 at 0 and row 2 at 1.
            EXPECT_EQ(r[i].top, 2 + shown * height) << "tab " << i << ", selected " << selected;
            EXPECT_EQ(r[i].bottom - r[i].top, height);
            const bool firstOfRow = i == 0 || rowOf[i - 1] != rowOf[i];
            const bool lastOfRow = i + 1 == r.size() || rowOf[i + 1] != rowOf[i];
            if (firstOfRow) {
                EXPECT_EQ(r[i].left, 2) << i;
            } else {
                EXPECT_EQ(r[i].left, r[i - 1].right) << i;
            }
            if (lastOfRow) {
                EXPECT_EQ(r[i].right, width - 2) << "rows are widened to the full width: " << i;
            }
            EXPECT_GE(r[i].right - r[i].left, expectedTabWidth(tab, names[i]));
        }
    };
    checkRows(0);
    // The last tab is in the last row, so the rows now stand in their natural order from the top.
    TabCtrl_SetCurSel(tab, static_cast<int>(names.size()) - 1);
    checkRows(static_cast<int>(names.size()) - 1);

    // Ragged rows keep their tabs' own widths.
    SetWindowLong(tab, GWL_STYLE, GetWindowLong(tab, GWL_STYLE) | TCS_RAGGEDRIGHT);
    // The style is changed on a live control, so the widths have to be worked out afresh and not
    // kept from the widened layout.
    EXPECT_EQ(itemRect(tab, 0).right - itemRect(tab, 0).left, expectedTabWidth(tab, names[0]));

    // Wide enough for all: one row, and a single-line control never wraps.
    SetWindowPos(tab, nullptr, 0, 0, 2000, 200, SWP_NOMOVE | SWP_NOZORDER);
    EXPECT_EQ(TabCtrl_GetRowCount(tab), 1);
    HWND single = make(0, width, 200, 78);
    for (const std::string& n : names)
        insert(single, 99, n.c_str());
    EXPECT_EQ(TabCtrl_GetRowCount(single), 1);
}

TEST_F(TabControlTest, SingleLineThatDoesNotFitScrollsToTheSelectedTab)
{
    const int width = 150;
    HWND tab = make(0, width, 100);
    for (int i = 0; i < 8; ++i)
        insert(tab, i, (std::string("Page number ") + std::to_string(i)).c_str());
    // The high word tells whether the arrows show, the low word is the index of the first tab
    // shown.
    const LRESULT scroll = SendMessage(tab, TCM_VTGETSCROLL, 0, 0);
    EXPECT_EQ(HIWORD(scroll), 1) << "the arrows show";
    EXPECT_EQ(LOWORD(scroll), 0);
    // The two arrows stand side by side at the right end, each as wide as a vertical scroll bar.
    // At 17 pixels each they begin at 150 - 34 = 116.
    const int arrowsLeft = width - 2 * GetSystemMetrics(SM_CXVSCROLL);
    TabCtrl_SetCurSel(tab, 7);
    const RECT last = itemRect(tab, 7);
    EXPECT_LE(last.right, arrowsLeft) << "the selected tab is shown whole";
    EXPECT_GE(last.left, 2);
    TCHITTESTINFO hit {};
    hit.pt = {(last.left + last.right) / 2, (last.top + last.bottom) / 2};
    EXPECT_EQ(TabCtrl_HitTest(tab, &hit), 7);
    hit.pt = {arrowsLeft + 2, 5};
    EXPECT_EQ(TabCtrl_HitTest(tab, &hit), -1) << "the arrows are no tab";
    // The left arrow shows one tab more at the front.
    const int firstShown = LOWORD(SendMessage(tab, TCM_VTGETSCROLL, 0, 0));
    // There must be a tab hidden at the front, or the left arrow would have nothing to bring back
    // and firstShown - 1 would be no valid index.
    ASSERT_GT(firstShown, 0);
    vtsys::harness::click(tab, arrowsLeft + 3, 6);
    vtsys::harness::pumpPending();
    EXPECT_EQ(LOWORD(SendMessage(tab, TCM_VTGETSCROLL, 0, 0)), firstShown - 1);
    EXPECT_EQ(itemRect(tab, firstShown - 1).left, 2);
    EXPECT_TRUE(g_heard.empty()) << "scrolling selects nothing";
    TabCtrl_SetCurSel(tab, 0);
    EXPECT_EQ(LOWORD(SendMessage(tab, TCM_VTGETSCROLL, 0, 0)), 0);
}

TEST_F(TabControlTest, ParentThatDestroysTheControlWhileAskedIsSurvived)
{
    HWND tab = make(0);
    insert(tab, 0, "A");
    insert(tab, 1, "B");
    g_destroyOnChanging = true;
    // The rectangle is read before the click and the handle is not used after it, so the helper
    // copes with a control that dies on the way.
    clickTab(tab, 1);
    EXPECT_FALSE(IsWindow(tab));
    // Once its window is gone the control must neither select nor notify, so the question stays
    // the only entry.
    EXPECT_EQ(codes(), (std::vector<UINT> {TCN_SELCHANGING}));
}

// Answering FALSE to everything leaves all messages to the default dialog handling.
INT_PTR CALLBACK tabDialogProc(HWND, UINT, WPARAM, LPARAM)
{
    return FALSE;
}

TEST_F(TabControlTest, DialogTemplatesMakeTabControls)
{
    // The control is named by its class alone, so the dialog can be created only if that class is
    // registered by then.
    const VtDlgItem items[] = {
        {300, WC_TABCONTROL, "", WS_VISIBLE | WS_TABSTOP | TCS_MULTILINE, 0, 4, 4, 150, 90},
    };
    const VtDlgTemplate tmpl {nullptr, 0, "Tabs", WS_POPUP | WS_CAPTION, 0, 0, 160, 100, items, 1, nullptr, 0};
    // A modeless dialog: the call returns with the window made and its controls in place, so they
    // can be looked up by id at once and the test has to destroy it.
    HWND dlg = CreateDialogIndirect(nullptr, &tmpl, parent, tabDialogProc);
    ASSERT_TRUE(dlg);
    HWND tab = GetDlgItem(dlg, 300);
    ASSERT_TRUE(tab);
    char cls[64] = {};
    GetClassName(tab, cls, sizeof cls);
    EXPECT_STREQ(cls, WC_TABCONTROL);
    EXPECT_EQ(insert(tab, 0, "One"), 0);
    EXPECT_EQ(TabCtrl_GetItemCount(tab), 1);
    DestroyWindow(dlg);
}

TEST_F(TabControlTest, SetImageListKeepsTheNewListAndAnswersTheOneBefore)
{
    HWND tab = make(0);
    ASSERT_TRUE(tab);
    insert(tab, 0, "One");
    HIMAGELIST first = ImageList_Create(16, 16, ILC_COLOR24, 1, 1);
    HIMAGELIST second = ImageList_Create(16, 16, ILC_COLOR24, 1, 1);
    ASSERT_TRUE(first && second);
    EXPECT_EQ(SendMessage(tab, TCM_GETIMAGELIST, 0, 0), 0);
    EXPECT_EQ(SendMessage(tab, TCM_SETIMAGELIST, 0, reinterpret_cast<LPARAM>(first)), 0);
    EXPECT_EQ(
        SendMessage(tab, TCM_SETIMAGELIST, 0, reinterpret_cast<LPARAM>(second)), reinterpret_cast<LRESULT>(first));
    EXPECT_EQ(SendMessage(tab, TCM_GETIMAGELIST, 0, 0), reinterpret_cast<LRESULT>(second));
    // Carries out a pending repaint while a list is set and the only tab has no image.
    UpdateWindow(tab);
    // Zero takes the list away and hands back the one that was set.
    EXPECT_EQ(SendMessage(tab, TCM_SETIMAGELIST, 0, 0), reinterpret_cast<LRESULT>(second));
    EXPECT_EQ(SendMessage(tab, TCM_GETIMAGELIST, 0, 0), 0);
    // The control does not own its image lists. It goes first, so that no live control is left
    // with a destroyed list, and the test then frees both, including the one replaced earlier.
    DestroyWindow(tab);
    ImageList_Destroy(first);
    ImageList_Destroy(second);
}

} // namespace tab_test
