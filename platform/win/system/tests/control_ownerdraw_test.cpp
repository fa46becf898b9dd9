// Owner-drawn combo and list boxes: what their parent is asked to measure
// and draw, and that its drawing is what the control shows.
#include "test_support.h"
#include "vtsys/harness.h"
#include "vtsys/windows.h"

#include <gtest/gtest.h>

#include <vector>

// Named, not anonymous: the tests are built as one unit.
namespace ownerdraw_test {

// Puts owner-drawn controls under a parent window that records each request to measure or draw and
// paints the item in a colour computed from its number and state. The tests then compare the
// recorded requests with the expected ones, and pixels of the control with that same colour. The
// records and the heights the parent answers are globals shared by the window procedure, the
// fixture and the tests. Heights must therefore be set before a control is created, since it asks
// for them during creation, and records must be cleared before the step whose requests are
// counted.
std::vector<MEASUREITEMSTRUCT> g_measured;
std::vector<DRAWITEMSTRUCT> g_drawn;
// The heights the parent answers: for item -1 (a combo box's field) and
// for the entries; 0 leaves the control's own.
UINT g_fieldHeight = 0;
UINT g_entryHeight = 0;

// The colour the parent paints an item in: by item and selection, so that
// a pixel tells which item was drawn where and how.
COLORREF itemColour(UINT itemId, UINT state)
{
    // Item 2 gives RGB(40, 0, 60), or RGB(40, 255, 60) when selected; no item gives a red of 200,
    // which no entry reaches because theirs ends at 180. Entries ten apart share a colour.
    const UINT base = itemId == static_cast<UINT>(-1) ? 200 : 20 * (itemId % 10);
    return RGB(base, (state & ODS_SELECTED) ? 255 : 0, 60);
}

LRESULT ownerProc(HWND h, UINT m, WPARAM w, LPARAM l)
{
    if (m == WM_MEASUREITEM) {
        auto* mis = reinterpret_cast<MEASUREITEMSTRUCT*>(l);
        EXPECT_EQ(w, mis->CtlID);
        const UINT answer = mis->itemID == static_cast<UINT>(-1) ? g_fieldHeight : g_entryHeight;
        // With 0 the structure keeps the height the control put in, which is then what gets
        // recorded.
        if (answer)
            mis->itemHeight = answer;
        // Copied after the answer, so the record shows the height the control receives.
        g_measured.push_back(*mis);
        return TRUE;
    }
    if (m == WM_DRAWITEM) {
        auto* dis = reinterpret_cast<DRAWITEMSTRUCT*>(l);
        EXPECT_EQ(w, dis->CtlID);
        // The copy outlives the message but its hDC does not, so a test may check that handle for
        // null and no more.
        g_drawn.push_back(*dis);
        HBRUSH b = CreateSolidBrush(itemColour(dis->itemID, dis->itemState));
        // The whole item rectangle is filled, so a pixel anywhere inside it identifies item and
        // state.
        FillRect(dis->hDC, &dis->rcItem, b);
        DeleteObject(b);
        return TRUE;
    }
    return DefWindowProc(h, m, w, l);
}

class OwnerDrawTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        vtsys::test::registerTestClass("OwnerDrawTestParent", ownerProc);
        parent = vtsys::test::createTestWindow(
            "OwnerDrawTestParent", "parent", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 400, 300);
        ASSERT_TRUE(parent);
        g_measured.clear();
        g_drawn.clear();
        // Field and entry heights differ, so that a control mixing them up is noticed.
        g_fieldHeight = 24;
        g_entryHeight = 20;
    }
    void TearDown() override
    {
        // This destroys the child controls as well; the queue is drained afterwards so that their
        // leftover messages do not reach the next test.
        DestroyWindow(parent);
        vtsys::test::drainQueue();
    }

    // For a child window the menu argument carries the control's id, which comes back as CtlID.
    // The measuring requests are sent before this returns.
    HWND make(const char* cls, int id, DWORD style, int width = 150, int height = 100)
    {
        return CreateWindowEx(0, cls, "", WS_CHILD | WS_VISIBLE | style, 10, 10, width, height, parent,
            reinterpret_cast<HMENU>(static_cast<intptr_t>(id)), nullptr, nullptr);
    }
    // Paints the control now and returns what its parent was asked to draw.
    static std::vector<DRAWITEMSTRUCT> paint(HWND control)
    {
        // Creation and earlier messages may have led to drawing; clearing first means the result
        // holds the requests of this one paint.
        g_drawn.clear();
        InvalidateRect(control, nullptr, TRUE);
        // Sends WM_PAINT straight to the control instead of leaving it to the message loop, so the
        // records are complete on return.
        UpdateWindow(control);
        return g_drawn;
    }
    static RECT clientOf(HWND h)
    {
        RECT rc;
        GetClientRect(h, &rc);
        return rc;
    }
    HWND parent = nullptr;
};

// The item number that stands for no entry: the field when measuring, an empty selection or an
// empty list box when drawing.
constexpr UINT kNoItem = static_cast<UINT>(-1);

TEST_F(OwnerDrawTest, OnlyOwnerDrawnBoxesAskForTheirHeightsWhenCreated)
{
    struct Case {
        const char* cls;
        DWORD style;
        std::vector<std::pair<UINT, UINT>> asked; // (type, item)
    };
    // An owner-drawn combo box asks twice, for its field and then for its entries; a list box asks
    // once. Whether the control keeps strings makes no difference, and without an owner-draw style
    // nothing is asked.
    const Case cases[] = {
        {"COMBOBOX", CBS_DROPDOWNLIST | CBS_OWNERDRAWFIXED | CBS_HASSTRINGS,
            {{ODT_COMBOBOX, kNoItem}, {ODT_COMBOBOX, 0}}},
        {"COMBOBOX", CBS_DROPDOWNLIST | CBS_OWNERDRAWFIXED, {{ODT_COMBOBOX, kNoItem}, {ODT_COMBOBOX, 0}}},
        {"COMBOBOX", CBS_DROPDOWNLIST | CBS_HASSTRINGS, {}},
        {"LISTBOX", LBS_OWNERDRAWFIXED, {{ODT_LISTBOX, 0}}},
        {"LISTBOX", LBS_OWNERDRAWFIXED | LBS_HASSTRINGS, {{ODT_LISTBOX, 0}}},
        {"LISTBOX", LBS_NOTIFY, {}},
    };
    int id = 60;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.cls << " style 0x" << std::hex << c.style);
        // Requests pile up in the record, so each case starts from none; otherwise the sizes
        // compared below would include the controls before.
        g_measured.clear();
        HWND h = make(c.cls, id, c.style);
        ASSERT_TRUE(h);
        ASSERT_EQ(g_measured.size(), c.asked.size());
        for (size_t i = 0; i < c.asked.size(); ++i) {
            EXPECT_EQ(g_measured[i].CtlType, c.asked[i].first);
            EXPECT_EQ(g_measured[i].itemID, c.asked[i].second);
            EXPECT_EQ(g_measured[i].CtlID, static_cast<UINT>(id));
            EXPECT_GT(g_measured[i].itemHeight, 0u);
        }
        DestroyWindow(h);
        // A fresh id for each control ties the recorded CtlID to the control of this case.
        ++id;
    }
}

TEST_F(OwnerDrawTest, ComboBoxTakesTheMeasuredHeightsAndTheFieldFollowsItsItem)
{
    HWND cb = make("COMBOBOX", 61, CBS_DROPDOWNLIST | CBS_OWNERDRAWFIXED | CBS_HASSTRINGS, 150, 200);
    ASSERT_TRUE(cb);
    // An index of -1 addresses the field, 0 the entries, which share one height in a fixed style.
    EXPECT_EQ(SendMessage(cb, CB_GETITEMHEIGHT, static_cast<WPARAM>(-1), 0), 24);
    EXPECT_EQ(SendMessage(cb, CB_GETITEMHEIGHT, 0, 0), 20);
    const int edge = GetSystemMetrics(SM_CYEDGE);
    RECT wr;
    GetWindowRect(cb, &wr);
    // The box was created 200 high, yet its window is only the field and an edge above and below:
    // with an edge of 2, 24 + 4 = 28.
    EXPECT_EQ(wr.bottom - wr.top, 24 + 2 * edge); // the field; the rest was the dropped list's

    // A new field height resizes the window; sizing the window later keeps
    // the field (the new height is that of field and list).
    EXPECT_EQ(SendMessage(cb, CB_SETITEMHEIGHT, static_cast<WPARAM>(-1), 30), 0);
    GetWindowRect(cb, &wr);
    EXPECT_EQ(wr.bottom - wr.top, 30 + 2 * edge);
    // Asks for the field, five entries and the edges of both parts: with an edge of 2, 30 + 100 +
    // 8 = 138. The closed box still ends up 34 high.
    MoveWindow(cb, 10, 10, 150, 30 + 5 * 20 + 4 * edge, TRUE);
    GetWindowRect(cb, &wr);
    EXPECT_EQ(wr.bottom - wr.top, 30 + 2 * edge);
    // Heights of 0 and 256 are refused and 18 is accepted, as reading it back shows.
    EXPECT_EQ(SendMessage(cb, CB_SETITEMHEIGHT, 0, 0), CB_ERR);
    EXPECT_EQ(SendMessage(cb, CB_SETITEMHEIGHT, 0, 256), CB_ERR);
    EXPECT_EQ(SendMessage(cb, CB_SETITEMHEIGHT, 0, 18), 0);
    EXPECT_EQ(SendMessage(cb, CB_GETITEMHEIGHT, 0, 0), 18);

    SendMessage(cb, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>("one"));
    const auto drawn = paint(cb);
    ASSERT_EQ(drawn.size(), 1u);
    // The item rectangle is the field alone, without the edges that the window height includes.
    EXPECT_EQ(drawn[0].rcItem.bottom - drawn[0].rcItem.top, 30);
}

TEST_F(OwnerDrawTest, ComboBoxFieldIsDrawnByTheParentWithItemStateAndData)
{
    HWND cb = make("COMBOBOX", 62, CBS_DROPDOWNLIST | CBS_OWNERDRAWFIXED | CBS_HASSTRINGS, 150, 200);
    ASSERT_TRUE(cb);
    for (const char* s : {"solid", "dash", "dot"})
        SendMessage(cb, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s));
    // Only entry 1 gets data, so the case with entry 2 expects 0.
    SendMessage(cb, CB_SETITEMDATA, 1, 0xBEEF);
    SendMessage(cb, CB_SETCURSEL, 1, 0);

    const RECT client = clientOf(cb);
    const int ex = GetSystemMetrics(SM_CXEDGE), ey = GetSystemMetrics(SM_CYEDGE);
    // The field is the client area less the edges and, at the right, the drop-down button, which
    // is as wide as a vertical scroll bar. With edges of 2 and a button of 17, a client area 150
    // wide leaves 2 to 131.
    const RECT field {ex, ey, client.right - ex - GetSystemMetrics(SM_CXVSCROLL), client.bottom - ey};

    struct Case {
        const char* what;
        int selection;
        bool focus;
        bool enabled;
        UINT item;
        UINT state;
        ULONG_PTR data;
    };
    // The current entry alone does not count as selected here: ODS_SELECTED appears in the field
    // only together with the focus. Without a selection the parent is still asked, for no item and
    // with data 0.
    const Case cases[] = {
        {"selected entry", 1, false, true, 1, ODS_COMBOBOXEDIT, 0xBEEF},
        {"with the focus", 1, true, true, 1, ODS_COMBOBOXEDIT | ODS_SELECTED | ODS_FOCUS, 0xBEEF},
        {"no selection", -1, false, true, kNoItem, ODS_COMBOBOXEDIT, 0},
        {"disabled", 2, false, false, 2, ODS_COMBOBOXEDIT | ODS_DISABLED, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A selection of -1 clears the current entry.
        SendMessage(cb, CB_SETCURSEL, static_cast<WPARAM>(c.selection), 0);
        // The focus is moved to the parent explicitly, since it would otherwise stay on the box
        // from the case before.
        SetFocus(c.focus ? cb : parent);
        EnableWindow(cb, c.enabled);
        const auto drawn = paint(cb);
        // The list is closed, so the field is the only thing to draw.
        ASSERT_EQ(drawn.size(), 1u);
        const DRAWITEMSTRUCT& d = drawn[0];
        EXPECT_EQ(d.CtlType, static_cast<UINT>(ODT_COMBOBOX));
        EXPECT_EQ(d.CtlID, 62u);
        EXPECT_EQ(d.itemID, c.item);
        EXPECT_EQ(d.itemAction, static_cast<UINT>(ODA_DRAWENTIRE));
        EXPECT_EQ(d.itemState, c.state);
        EXPECT_EQ(d.hwndItem, cb);
        EXPECT_TRUE(d.hDC);
        EXPECT_EQ(d.rcItem.left, field.left);
        EXPECT_EQ(d.rcItem.top, field.top);
        EXPECT_EQ(d.rcItem.right, field.right);
        EXPECT_EQ(d.rcItem.bottom, field.bottom);
        EXPECT_EQ(d.itemData, c.data);
        // What the parent drew is what the control shows.
        EXPECT_EQ(vtsys::harness::readPixel(cb, field.left + 1, field.top + 1), itemColour(c.item, c.state));
        // Right and bottom are exclusive, so this pixel lies one inside the field's last corner;
        // together with the one near the first corner it shows that the fill covered the field.
        EXPECT_EQ(vtsys::harness::readPixel(cb, field.right - 2, field.bottom - 2), itemColour(c.item, c.state));
    }
    // The last case leaves the box disabled.
    EnableWindow(cb, TRUE);
}

TEST_F(OwnerDrawTest, ComboBoxWithoutStringsKeepsItsItemsAsData)
{
    HWND cb = make("COMBOBOX", 63, CBS_DROPDOWNLIST | CBS_OWNERDRAWFIXED, 150, 200);
    ASSERT_TRUE(cb);
    // Without CBS_HASSTRINGS the argument is not a pointer to text but the item's value itself,
    // kept as its data. The result is the new entry's index.
    EXPECT_EQ(SendMessage(cb, CB_ADDSTRING, 0, 0x1111), 0);
    EXPECT_EQ(SendMessage(cb, CB_ADDSTRING, 0, 0x2222), 1);
    EXPECT_EQ(SendMessage(cb, CB_GETITEMDATA, 1, 0), 0x2222);
    // The search compares values for the same reason; -1 as the start makes it cover the list from
    // its first entry.
    EXPECT_EQ(SendMessage(cb, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), 0x2222), 1);
    EXPECT_EQ(SendMessage(cb, CB_SETITEMDATA, 0, 0x3333), TRUE);
    SendMessage(cb, CB_SETCURSEL, 0, 0);
    const auto drawn = paint(cb);
    ASSERT_EQ(drawn.size(), 1u);
    EXPECT_EQ(drawn[0].itemID, 0u);
    // The drawing request carries the replaced value, not the one the entry was added with.
    EXPECT_EQ(drawn[0].itemData, 0x3333u);
}

TEST_F(OwnerDrawTest, DroppedListEntriesAreDrawnByTheParentForTheScreen)
{
    HWND cb = make("COMBOBOX", 64, CBS_DROPDOWNLIST | CBS_OWNERDRAWFIXED | CBS_HASSTRINGS, 150, 200);
    ASSERT_TRUE(cb);
    for (const char* s : {"a", "b", "c"})
        SendMessage(cb, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s));
    SendMessage(cb, CB_SETITEMDATA, 2, 77);

    for (const BOOL selected : {FALSE, TRUE}) {
        SCOPED_TRACE(selected ? "highlighted" : "plain");
        // White is no colour of itemColour, so a pixel the drawing missed would stand out.
        std::vector<DWORD> pixels(50 * 20, 0xFFFFFFFF);
        VTDRAWLISTITEM req {50, 20, selected, pixels.data()};
        g_drawn.clear();
        // The picture is already in the buffer when SendMessage returns, so the request and its
        // pixels can be locals.
        ASSERT_EQ(SendMessage(cb, CB_VTDRAWLISTITEM, 2, reinterpret_cast<LPARAM>(&req)), TRUE);
        ASSERT_EQ(g_drawn.size(), 1u);
        const DRAWITEMSTRUCT& d = g_drawn[0];
        EXPECT_EQ(d.itemID, 2u);
        EXPECT_EQ(d.itemAction, static_cast<UINT>(ODA_DRAWENTIRE));
        // An entry of the list does not carry ODS_COMBOBOXEDIT, which marks the field.
        EXPECT_EQ(d.itemState, selected ? static_cast<UINT>(ODS_SELECTED) : 0u);
        EXPECT_EQ(d.hwndItem, cb);
        EXPECT_EQ(d.rcItem.left, 0);
        EXPECT_EQ(d.rcItem.top, 0);
        EXPECT_EQ(d.rcItem.right, 50);
        EXPECT_EQ(d.rcItem.bottom, 20);
        EXPECT_EQ(d.itemData, 77u);
        const COLORREF c = itemColour(2, d.itemState);
        // A COLORREF has red in its lowest byte, the buffer has blue there, so the bytes are
        // swapped for the comparison. Entry 2 plain, RGB(40, 0, 60), becomes 0x0028003C.
        const DWORD rgb = (DWORD(GetRValue(c)) << 16) | (DWORD(GetGValue(c)) << 8) | GetBValue(c);
        // The four corners of the 50 by 20 picture: indexes 0, 49, 950 and 999. A wrong row length
        // or an upside-down or partial copy is likely to miss one.
        for (size_t at : {size_t(0), size_t(49), size_t(19 * 50), pixels.size() - 1})
            EXPECT_EQ(pixels[at], rgb) << "pixel " << at;
    }

    // Requests beyond the list or without room are refused undrawn.
    std::vector<DWORD> pixels(4);
    // The first request is valid in itself, so that it fails below only through the index or the
    // control; the second has no width, the third no buffer.
    VTDRAWLISTITEM bad[] = {{2, 2, FALSE, pixels.data()}, {0, 2, FALSE, pixels.data()}, {2, 2, FALSE, nullptr}};
    g_drawn.clear();
    // Three entries have the indexes 0 to 2, so 3 is the first one beyond the list.
    EXPECT_EQ(SendMessage(cb, CB_VTDRAWLISTITEM, 3, reinterpret_cast<LPARAM>(&bad[0])), CB_ERR);
    EXPECT_EQ(SendMessage(cb, CB_VTDRAWLISTITEM, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&bad[0])), CB_ERR);
    EXPECT_EQ(SendMessage(cb, CB_VTDRAWLISTITEM, 0, reinterpret_cast<LPARAM>(&bad[1])), CB_ERR);
    EXPECT_EQ(SendMessage(cb, CB_VTDRAWLISTITEM, 0, reinterpret_cast<LPARAM>(&bad[2])), CB_ERR);
    EXPECT_EQ(SendMessage(cb, CB_VTDRAWLISTITEM, 0, 0), CB_ERR);
    EXPECT_TRUE(g_drawn.empty());

    // A combo box its own parent does not draw has no such pictures.
    HWND plain = make("COMBOBOX", 65, CBS_DROPDOWNLIST | CBS_HASSTRINGS, 150, 200);
    SendMessage(plain, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>("x"));
    // Both the request and the index are good here; the missing owner-draw style is the reason for
    // the refusal.
    EXPECT_EQ(SendMessage(plain, CB_VTDRAWLISTITEM, 0, reinterpret_cast<LPARAM>(&bad[0])), CB_ERR);
}

TEST_F(OwnerDrawTest, UserDropOpensTheOwnerDrawnList)
{
    HWND cb = make("COMBOBOX", 66, CBS_DROPDOWNLIST | CBS_OWNERDRAWFIXED, 150, 200);
    SendMessage(cb, CB_ADDSTRING, 0, 5);
    SendMessage(cb, CB_ADDSTRING, 0, 6);
    vtsys::harness::click(cb, 5, 5);
    vtsys::harness::pumpPending();
    // Without a display the open list is a state of the control.
    EXPECT_TRUE(SendMessage(cb, CB_GETDROPPEDSTATE, 0, 0));
    // Nothing is selected at first, so Down moves to entry 0, and Return takes it and closes the
    // list.
    SendMessage(cb, WM_KEYDOWN, VK_DOWN, 0);
    SendMessage(cb, WM_KEYDOWN, VK_RETURN, 0);
    EXPECT_FALSE(SendMessage(cb, CB_GETDROPPEDSTATE, 0, 0));
    EXPECT_EQ(SendMessage(cb, CB_GETCURSEL, 0, 0), 0);
}

TEST_F(OwnerDrawTest, ListBoxRowsAreDrawnByTheParent)
{
    // Has to come before the control is made, because a list box asks for its entry height only
    // while being created.
    g_entryHeight = 18;
    HWND lb = make("LISTBOX", 70, LBS_OWNERDRAWFIXED, 150, 100);
    ASSERT_TRUE(lb);
    EXPECT_EQ(SendMessage(lb, LB_GETITEMHEIGHT, 0, 0), 18);
    // The box keeps no strings, so these eight numbers are the entries' data, 100 for row 0 up to
    // 107 for row 7.
    for (LPARAM v = 100; v < 108; ++v)
        SendMessage(lb, LB_ADDSTRING, 0, v);
    SendMessage(lb, LB_SETCURSEL, 3, 0);
    const RECT client = clientOf(lb);

    // Every row that shows, from the top one, each with its data; the
    // selection marked, the caret too while the box has the focus.
    for (const bool focus : {false, true}) {
        SCOPED_TRACE(focus ? "focused" : "unfocused");
        SetFocus(focus ? lb : parent);
        const auto drawn = paint(lb);
        // Rounded up, because a row that shows only in part is drawn too: a client height of 100
        // gives 117 / 18 = 6 rows, the last from 90 to 108.
        const int rows = (client.bottom + 17) / 18;
        ASSERT_EQ(drawn.size(), static_cast<size_t>(rows));
        for (int i = 0; i < rows; ++i) {
            const DRAWITEMSTRUCT& d = drawn[static_cast<size_t>(i)];
            EXPECT_EQ(d.CtlType, static_cast<UINT>(ODT_LISTBOX));
            EXPECT_EQ(d.itemID, static_cast<UINT>(i));
            EXPECT_EQ(d.itemAction, static_cast<UINT>(ODA_DRAWENTIRE));
            // Row 3 alone is marked; the focus adds ODS_FOCUS to it and leaves the other rows at
            // 0.
            const UINT want = i == 3 ? (ODS_SELECTED | (focus ? ODS_FOCUS : 0)) : 0;
            EXPECT_EQ(d.itemState, want) << "row " << i;
            EXPECT_EQ(d.rcItem.top, i * 18);
            // The rectangle keeps its full height even where the client area cuts the last row
            // off.
            EXPECT_EQ(d.rcItem.bottom, i * 18 + 18);
            EXPECT_EQ(d.rcItem.right, client.right);
            EXPECT_EQ(d.itemData, static_cast<ULONG_PTR>(100 + i));
            // The middle of a row cut off at the bottom may lie outside the client area, where
            // there is no pixel to read.
            if (i * 18 + 9 < client.bottom) {
                EXPECT_EQ(vtsys::harness::readPixel(lb, 5, i * 18 + 9), itemColour(d.itemID, d.itemState));
            }
        }
    }

    // Scrolled and with a new item height.
    SendMessage(lb, LB_SETTOPINDEX, 2, 0);
    EXPECT_EQ(SendMessage(lb, LB_SETITEMHEIGHT, 0, 25), 0);
    const auto drawn = paint(lb);
    ASSERT_FALSE(drawn.empty());
    // Changing the height keeps the scroll position: the first request is for entry 2, at the top
    // of the client area.
    EXPECT_EQ(drawn[0].itemID, 2u);
    EXPECT_EQ(drawn[0].rcItem.top, 0);
    EXPECT_EQ(drawn[0].rcItem.bottom, 25);
    // Rounded up as before, now for rows of 25: a client height of 100 gives 124 / 25 = 4, fewer
    // than the six entries from index 2 on.
    EXPECT_EQ(drawn.size(), static_cast<size_t>((client.bottom + 24) / 25));
}

TEST_F(OwnerDrawTest, ListBoxMarksEverySelectedRowAndTheFocusOfAnEmptyBox)
{
    HWND lb = make("LISTBOX", 71, LBS_OWNERDRAWFIXED | LBS_HASSTRINGS | LBS_EXTENDEDSEL, 150, 100);
    for (const char* s : {"r", "g", "b"})
        SendMessage(lb, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s));
    // LB_SETSEL changes one row and leaves the others, so rows 0 and 2 end up selected together.
    SendMessage(lb, LB_SETSEL, TRUE, 0);
    SendMessage(lb, LB_SETSEL, TRUE, 2);
    auto drawn = paint(lb);
    ASSERT_EQ(drawn.size(), 3u);
    // Masked to the selection, so that a caret mark on a row does not matter here.
    EXPECT_EQ(drawn[0].itemState & ODS_SELECTED, static_cast<UINT>(ODS_SELECTED));
    EXPECT_EQ(drawn[1].itemState & ODS_SELECTED, 0u);
    EXPECT_EQ(drawn[2].itemState & ODS_SELECTED, static_cast<UINT>(ODS_SELECTED));

    SendMessage(lb, LB_RESETCONTENT, 0, 0);
    SetFocus(lb);
    drawn = paint(lb);
    // An empty box with the focus still sends one request, for no item and with ODA_FOCUS, so that
    // the parent can show where the focus is. Without the focus it sends none.
    ASSERT_EQ(drawn.size(), 1u);
    EXPECT_EQ(drawn[0].itemID, kNoItem);
    EXPECT_EQ(drawn[0].itemAction, static_cast<UINT>(ODA_FOCUS));
    EXPECT_EQ(drawn[0].itemState, static_cast<UINT>(ODS_FOCUS));
    SetFocus(parent);
    EXPECT_TRUE(paint(lb).empty());
}

TEST_F(OwnerDrawTest, AnOwnerDrawnButtonIsDrawnByTheParentInItsState)
{
    // Item 0 of a button: the colour tells the state the parent was given.
    HWND button = make("BUTTON", 70, BS_OWNERDRAW, 40, 30);
    ASSERT_TRUE(button);
    struct Case {
        const char* what;
        bool pushed, enabled;
        UINT state;
    };
    const Case cases[] = {
        {"raised", false, true, 0},
        {"pushed", true, true, ODS_SELECTED},
        {"disabled", false, false, ODS_DISABLED},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Sets the pushed look directly, with no mouse involved; each case sets it anew, so the
        // pushed state does not carry over into the disabled case.
        SendMessage(button, BM_SETSTATE, c.pushed ? TRUE : FALSE, 0);
        EnableWindow(button, c.enabled ? TRUE : FALSE);
        const std::vector<DRAWITEMSTRUCT> drawn = paint(button);
        ASSERT_EQ(drawn.size(), 1u);
        EXPECT_EQ(drawn[0].CtlType, static_cast<UINT>(ODT_BUTTON));
        EXPECT_EQ(drawn[0].CtlID, 70u);
        EXPECT_EQ(drawn[0].itemID, 0u);
        EXPECT_EQ(drawn[0].itemAction, static_cast<UINT>(ODA_DRAWENTIRE));
        // Only these two bits are compared, while the pixels below are checked against the full
        // state the parent received.
        EXPECT_EQ(drawn[0].itemState & (ODS_SELECTED | ODS_DISABLED), c.state);
        EXPECT_EQ(drawn[0].hwndItem, button);
        const RECT client = clientOf(button);
        EXPECT_TRUE(EqualRect(&drawn[0].rcItem, &client));
        EXPECT_EQ(vtsys::harness::readPixel(button, 2, 2), itemColour(0, drawn[0].itemState));
        // Near the corner opposite to the first pixel in a button of 40 by 30.
        EXPECT_EQ(vtsys::harness::readPixel(button, 37, 27), itemColour(0, drawn[0].itemState));
    }
    // A plain push button is the system's to draw.
    HWND plain = make("BUTTON", 71, BS_PUSHBUTTON, 40, 30);
    // The record was cleared by paint, so an empty result means the parent got no WM_DRAWITEM for
    // this button.
    EXPECT_TRUE(paint(plain).empty());
}

} // namespace ownerdraw_test
