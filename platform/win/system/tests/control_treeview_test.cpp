// The tree-view control: the outline as items are inserted (first, last,
// sorted, after a sibling) and walked with TVM_GETNEXTITEM; the selection
// and its notifications; expanding and collapsing by message, mouse and
// keys; hit tests and item rectangles from the documented layout;
// deleting subtrees; handles that never name two living items.
#include "test_support.h"
#include "vtsys/harness.h"
#include "vtsys/windows.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

// Named, not anonymous: the tests are built as one unit.
namespace treeview_test {

struct Heard {
    UINT code;
    UINT action;
    HTREEITEM oldItem;
    HTREEITEM newItem;
    HTREEITEM selWhenHeard;
};
std::vector<Heard> g_heard;
LRESULT g_refuseSelection = 0;
LRESULT g_refuseExpansion = 0;
enum class OnChanging { Nothing, DeleteAll, Destroy };
OnChanging g_onChanging = OnChanging::Nothing;

LRESULT treeParentProc(HWND h, UINT m, WPARAM w, LPARAM l)
{
    if (m == WM_NOTIFY) {
        const auto* nm = reinterpret_cast<const NMHDR*>(l);
        EXPECT_EQ(w, nm->idFrom);
        Heard heard {nm->code, 0, nullptr, nullptr, TreeView_GetSelection(nm->hwndFrom)};
        if (nm->code == TVN_SELCHANGING || nm->code == TVN_SELCHANGED || nm->code == TVN_ITEMEXPANDING
            || nm->code == TVN_ITEMEXPANDED) {
            const auto* tv = reinterpret_cast<const NMTREEVIEW*>(l);
            heard.action = tv->action;
            heard.oldItem = tv->itemOld.hItem;
            heard.newItem = tv->itemNew.hItem;
        }
        g_heard.push_back(heard);
        if (nm->code == TVN_SELCHANGING) {
            if (g_onChanging == OnChanging::DeleteAll)
                TreeView_DeleteAllItems(nm->hwndFrom);
            else if (g_onChanging == OnChanging::Destroy)
                DestroyWindow(nm->hwndFrom);
            return g_refuseSelection;
        }
        if (nm->code == TVN_ITEMEXPANDING)
            return g_refuseExpansion;
        return 0;
    }
    return DefWindowProc(h, m, w, l);
}

std::vector<UINT> codes()
{
    std::vector<UINT> out;
    for (const Heard& h : g_heard)
        out.push_back(h.code);
    return out;
}

class TreeViewTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        vtsys::test::registerTestClass("TreeTestParent", treeParentProc);
        parent = vtsys::test::createTestWindow("TreeTestParent", "parent", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 600, 400);
        ASSERT_TRUE(parent);
        g_heard.clear();
        g_refuseSelection = 0;
        g_refuseExpansion = 0;
        g_onChanging = OnChanging::Nothing;
    }
    void TearDown() override
    {
        DestroyWindow(parent);
        vtsys::test::drainQueue();
    }

    HWND make(DWORD style, int cx = 200, int cy = 200)
    {
        return CreateWindowEx(0, WC_TREEVIEW, "", WS_CHILD | WS_VISIBLE | style, 10, 10, cx, cy, parent,
            reinterpret_cast<HMENU>(static_cast<intptr_t>(55)), nullptr, nullptr);
    }
    static HTREEITEM add(HWND tree, HTREEITEM parentItem, HTREEITEM after, const char* text, LPARAM param = 0)
    {
        TVINSERTSTRUCT is {};
        is.hParent = parentItem;
        is.hInsertAfter = after;
        is.item.mask = TVIF_TEXT | TVIF_PARAM;
        is.item.pszText = const_cast<char*>(text);
        is.item.lParam = param;
        return TreeView_InsertItem(tree, &is);
    }
    static std::string text(HWND tree, HTREEITEM item)
    {
        char buffer[64] = {};
        TVITEM tv {};
        tv.mask = TVIF_TEXT;
        tv.hItem = item;
        tv.pszText = buffer;
        tv.cchTextMax = sizeof buffer;
        return TreeView_GetItem(tree, &tv) ? std::string(buffer) : std::string("<none>");
    }
    // The texts met following `what` from `start`.
    static std::string walk(HWND tree, HTREEITEM start, UINT what)
    {
        std::string out;
        for (HTREEITEM i = start; i; i = TreeView_GetNextItem(tree, i, what))
            out += (out.empty() ? "" : " ") + text(tree, i);
        return out;
    }
    static std::string visibleRows(HWND tree) { return walk(tree, TreeView_GetFirstVisible(tree), TVGN_NEXTVISIBLE); }
    static RECT rectOf(HWND tree, HTREEITEM item, BOOL textOnly)
    {
        RECT r {};
        EXPECT_TRUE(TreeView_GetItemRect(tree, item, &r, textOnly)) << text(tree, item);
        return r;
    }
    static bool isExpanded(HWND tree, HTREEITEM item)
    {
        return (TreeView_GetItemState(tree, item, TVIS_EXPANDED) & TVIS_EXPANDED) != 0;
    }
    static void press(UINT vk)
    {
        vtsys::harness::keyDown(vk);
        vtsys::harness::keyUp(vk);
        vtsys::harness::pumpPending();
    }

    HWND parent = nullptr;
};

TEST_F(TreeViewTest, InsertOrdersGiveTheSiblingsWalkedBothWays)
{
    struct Case {
        const char* name;
        std::vector<std::pair<const char*, int>> inserts; // text, where: -1 first, -2 last, -3 sorted, k after k-th
        const char* forward;
        const char* backward;
    };
    const Case cases[] = {
        {"last", {{"a", -2}, {"b", -2}, {"c", -2}}, "a b c", "c b a"},
        {"first", {{"a", -1}, {"b", -1}, {"c", -1}}, "c b a", "a b c"},
        {"sorted, case-insensitive", {{"Delta", -3}, {"alpha", -3}, {"charlie", -3}, {"Bravo", -3}},
            "alpha Bravo charlie Delta", "Delta charlie Bravo alpha"},
        {"after a sibling", {{"a", -2}, {"c", -2}, {"b", 0}, {"d", 1}}, "a b c d", "d c b a"},
        {"mixed", {{"m", -2}, {"z", -1}, {"a", -3}, {"q", 2}}, "a q z m", "m z q a"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HWND tree = make(0);
        std::vector<HTREEITEM> made;
        for (const auto& [t, where] : c.inserts) {
            HTREEITEM after = where == -1 ? TVI_FIRST
                : where == -2             ? TVI_LAST
                : where == -3             ? TVI_SORT
                                          : made[static_cast<size_t>(where)];
            made.push_back(add(tree, TVI_ROOT, after, t));
            ASSERT_TRUE(made.back());
        }
        EXPECT_EQ(walk(tree, TreeView_GetRoot(tree), TVGN_NEXT), c.forward);
        HTREEITEM last = TreeView_GetRoot(tree);
        while (TreeView_GetNextSibling(tree, last))
            last = TreeView_GetNextSibling(tree, last);
        EXPECT_EQ(walk(tree, last, TVGN_PREVIOUS), c.backward);
        EXPECT_EQ(TreeView_GetCount(tree), c.inserts.size());
        DestroyWindow(tree);
    }
}

TEST_F(TreeViewTest, ChildrenParentsAndTheVisibleWalk)
{
    HWND tree = make(TVS_HASBUTTONS | TVS_HASLINES);
    HTREEITEM a = add(tree, TVI_ROOT, TVI_LAST, "A", 10);
    HTREEITEM b = add(tree, nullptr, TVI_LAST, "B", 20); // null parent: a root as well
    HTREEITEM a1 = add(tree, a, TVI_LAST, "A1");
    HTREEITEM a2 = add(tree, a, TVI_LAST, "A2");
    HTREEITEM a11 = add(tree, a1, TVI_LAST, "A11");
    HTREEITEM b1 = add(tree, b, TVI_LAST, "B1");
    ASSERT_TRUE(a && b && a1 && a2 && a11 && b1);
    EXPECT_EQ(TreeView_GetCount(tree), 6u);
    EXPECT_EQ(walk(tree, TreeView_GetRoot(tree), TVGN_NEXT), "A B");
    EXPECT_EQ(walk(tree, TreeView_GetChild(tree, a), TVGN_NEXT), "A1 A2");
    EXPECT_EQ(TreeView_GetChild(tree, nullptr), a);
    EXPECT_EQ(TreeView_GetChild(tree, a2), nullptr);
    EXPECT_EQ(walk(tree, a11, TVGN_PARENT), "A11 A1 A");
    EXPECT_EQ(TreeView_GetParent(tree, b), nullptr);
    EXPECT_EQ(TreeView_GetPrevSibling(tree, a), nullptr);
    EXPECT_EQ(TreeView_GetNextSibling(tree, a2), nullptr);

    // Collapsed by default: only the roots show.
    EXPECT_EQ(visibleRows(tree), "A B");
    EXPECT_EQ(TreeView_GetNextVisible(tree, a1), nullptr); // hidden items have no next row
    EXPECT_TRUE(TreeView_Expand(tree, a, TVE_EXPAND));
    EXPECT_EQ(visibleRows(tree), "A A1 A2 B");
    EXPECT_TRUE(TreeView_Expand(tree, a1, TVE_EXPAND));
    EXPECT_TRUE(TreeView_Expand(tree, b, TVE_TOGGLE));
    EXPECT_EQ(visibleRows(tree), "A A1 A11 A2 B B1");
    EXPECT_EQ(walk(tree, b1, TVGN_PREVIOUSVISIBLE), "B1 B A2 A11 A1 A");
    EXPECT_EQ(TreeView_GetNextItem(tree, nullptr, TVGN_LASTVISIBLE), b1);
    // Collapsing A hides its subtree but keeps A1 expanded inside it.
    EXPECT_TRUE(TreeView_Expand(tree, a, TVE_COLLAPSE));
    EXPECT_EQ(visibleRows(tree), "A B B1");
    EXPECT_TRUE(isExpanded(tree, a1));
    EXPECT_TRUE(TreeView_Expand(tree, a, TVE_TOGGLE));
    EXPECT_EQ(visibleRows(tree), "A A1 A11 A2 B B1");
    // TVM_EXPAND tells the parent nothing; an item without children cannot expand.
    EXPECT_TRUE(g_heard.empty());
    EXPECT_FALSE(TreeView_Expand(tree, a2, TVE_EXPAND));
    EXPECT_FALSE(TreeView_Expand(tree, nullptr, TVE_EXPAND));

    // Items read back, also as changed.
    TVITEM item {};
    item.mask = TVIF_PARAM | TVIF_CHILDREN | TVIF_STATE;
    item.stateMask = TVIS_EXPANDED;
    item.hItem = b;
    ASSERT_TRUE(TreeView_GetItem(tree, &item));
    EXPECT_EQ(item.lParam, 20);
    EXPECT_EQ(item.cChildren, 1);
    EXPECT_EQ(item.state, static_cast<UINT>(TVIS_EXPANDED));
    TVITEM change {};
    change.mask = TVIF_TEXT | TVIF_PARAM | TVIF_CHILDREN;
    change.hItem = a2;
    change.pszText = const_cast<char*>("Second");
    change.lParam = 99;
    change.cChildren = 1;
    ASSERT_TRUE(TreeView_SetItem(tree, &change));
    EXPECT_EQ(text(tree, a2), "Second");
    item.hItem = a2;
    ASSERT_TRUE(TreeView_GetItem(tree, &item));
    EXPECT_EQ(item.lParam, 99);
    EXPECT_EQ(item.cChildren, 1);
    // A short buffer takes what fits and the terminating zero.
    char small[4] = {'x', 'x', 'x', 'x'};
    TVITEM shortText {};
    shortText.mask = TVIF_TEXT;
    shortText.hItem = a2;
    shortText.pszText = small;
    shortText.cchTextMax = 4;
    ASSERT_TRUE(TreeView_GetItem(tree, &shortText));
    EXPECT_STREQ(small, "Sec");
}

TEST_F(TreeViewTest, BadPlacesAndHandlesAreRefused)
{
    HWND tree = make(0);
    HTREEITEM a = add(tree, TVI_ROOT, TVI_LAST, "A");
    HTREEITEM a1 = add(tree, a, TVI_LAST, "A1");
    const HTREEITEM bogus = vtHandleFromId<HTREEITEM>(0x7654321u);
    EXPECT_EQ(add(tree, bogus, TVI_LAST, "x"), nullptr);   // no such parent
    EXPECT_EQ(add(tree, TVI_ROOT, a1, "x"), nullptr);      // a1 is not a root
    EXPECT_EQ(SendMessage(tree, TVM_INSERTITEM, 0, 0), 0); // no structure
    EXPECT_EQ(TreeView_GetCount(tree), 2u);
    TVITEM item {};
    item.mask = TVIF_PARAM;
    item.hItem = bogus;
    EXPECT_FALSE(TreeView_GetItem(tree, &item));
    EXPECT_FALSE(TreeView_SetItem(tree, &item));
    EXPECT_FALSE(TreeView_DeleteItem(tree, bogus));
    EXPECT_FALSE(TreeView_SelectItem(tree, bogus));
    EXPECT_EQ(TreeView_GetNextSibling(tree, bogus), nullptr);
    RECT r {};
    EXPECT_FALSE(TreeView_GetItemRect(tree, a1, &r, FALSE)); // its parent is collapsed
    EXPECT_TRUE(g_heard.empty());
}

TEST_F(TreeViewTest, SelectionTellsTheParentOldAndNewAndMayBeRefused)
{
    HWND tree = make(TVS_HASBUTTONS);
    HTREEITEM a = add(tree, TVI_ROOT, TVI_LAST, "A", 1);
    HTREEITEM a1 = add(tree, a, TVI_LAST, "A1", 2);
    HTREEITEM b = add(tree, TVI_ROOT, TVI_LAST, "B", 3);
    EXPECT_EQ(TreeView_GetSelection(tree), nullptr);

    ASSERT_TRUE(TreeView_SelectItem(tree, a1));
    ASSERT_EQ(g_heard.size(), 2u);
    EXPECT_EQ(g_heard[0].code, TVN_SELCHANGING);
    EXPECT_EQ(g_heard[0].action, static_cast<UINT>(TVC_UNKNOWN));
    EXPECT_EQ(g_heard[0].oldItem, nullptr);
    EXPECT_EQ(g_heard[0].newItem, a1);
    EXPECT_EQ(g_heard[0].selWhenHeard, nullptr); // asked before the change
    EXPECT_EQ(g_heard[1].code, TVN_SELCHANGED);
    EXPECT_EQ(g_heard[1].newItem, a1);
    EXPECT_EQ(g_heard[1].selWhenHeard, a1); // told after it
    EXPECT_EQ(TreeView_GetSelection(tree), a1);
    EXPECT_TRUE(isExpanded(tree, a)) << "the selection is made visible";
    EXPECT_EQ(TreeView_GetItemState(tree, a1, TVIS_SELECTED), static_cast<UINT>(TVIS_SELECTED));

    g_heard.clear();
    ASSERT_TRUE(TreeView_SelectItem(tree, b));
    ASSERT_EQ(g_heard.size(), 2u);
    EXPECT_EQ(g_heard[1].oldItem, a1);
    EXPECT_EQ(g_heard[1].newItem, b);
    EXPECT_EQ(TreeView_GetItemState(tree, a1, TVIS_SELECTED), 0u);

    // The same item again: nothing to tell.
    g_heard.clear();
    EXPECT_TRUE(TreeView_SelectItem(tree, b));
    EXPECT_TRUE(g_heard.empty());

    g_refuseSelection = 1;
    EXPECT_FALSE(TreeView_SelectItem(tree, a));
    EXPECT_EQ(codes(), (std::vector<UINT> {TVN_SELCHANGING}));
    EXPECT_EQ(TreeView_GetSelection(tree), b);
    g_refuseSelection = 0;

    // Collapsing the parent of the selection selects the parent.
    ASSERT_TRUE(TreeView_SelectItem(tree, a1));
    g_heard.clear();
    EXPECT_TRUE(TreeView_Expand(tree, a, TVE_COLLAPSE));
    EXPECT_EQ(TreeView_GetSelection(tree), a);
    EXPECT_EQ(codes(), (std::vector<UINT> {TVN_SELCHANGING, TVN_SELCHANGED}));

    // A null item clears the selection.
    EXPECT_TRUE(TreeView_SelectItem(tree, nullptr));
    EXPECT_EQ(TreeView_GetSelection(tree), nullptr);
}

// The parent may take the items or the control away while it is asked.
TEST_F(TreeViewTest, AParentThatDeletesWhileAskedLeavesNothingHalfDone)
{
    HWND tree = make(0);
    HTREEITEM a = add(tree, TVI_ROOT, TVI_LAST, "A");
    add(tree, TVI_ROOT, TVI_LAST, "B");
    g_onChanging = OnChanging::DeleteAll;
    EXPECT_FALSE(TreeView_SelectItem(tree, a));
    EXPECT_EQ(TreeView_GetSelection(tree), nullptr);
    EXPECT_EQ(TreeView_GetCount(tree), 0u);
    EXPECT_EQ(codes(), (std::vector<UINT> {TVN_SELCHANGING}));

    HWND other = make(0);
    HTREEITEM item = add(other, TVI_ROOT, TVI_LAST, "only");
    const RECT r = rectOf(other, item, TRUE);
    g_onChanging = OnChanging::Destroy;
    vtsys::harness::click(other, r.left + 1, (r.top + r.bottom) / 2);
    vtsys::harness::pumpPending();
    EXPECT_FALSE(IsWindow(other));
}

TEST_F(TreeViewTest, MouseSelectsTogglesAndReportsClicks)
{
    HWND tree = make(TVS_HASBUTTONS | TVS_LINESATROOT | TVS_HASLINES);
    HTREEITEM a = add(tree, TVI_ROOT, TVI_LAST, "Alpha");
    HTREEITEM a1 = add(tree, a, TVI_LAST, "Alpha one");
    HTREEITEM b = add(tree, TVI_ROOT, TVI_LAST, "Beta");
    const RECT la = rectOf(tree, a, TRUE);
    const int midY = (la.top + la.bottom) / 2;

    // A click on the label selects by mouse, then reports the click.
    vtsys::harness::click(tree, la.left + 2, midY);
    vtsys::harness::pumpPending();
    EXPECT_EQ(codes(), (std::vector<UINT> {TVN_SELCHANGING, TVN_SELCHANGED, NM_CLICK}));
    EXPECT_EQ(g_heard[0].action, static_cast<UINT>(TVC_BYMOUSE));
    EXPECT_EQ(TreeView_GetSelection(tree), a);
    EXPECT_EQ(GetFocus(), tree);

    // A click on the button toggles without selecting.
    g_heard.clear();
    TVHITTESTINFO hit {};
    hit.pt = {19 / 2, midY}; // the button is centred in the first indent
    EXPECT_EQ(TreeView_HitTest(tree, &hit), a);
    EXPECT_EQ(hit.flags, static_cast<UINT>(TVHT_ONITEMBUTTON));
    vtsys::harness::click(tree, hit.pt.x, hit.pt.y);
    vtsys::harness::pumpPending();
    EXPECT_EQ(codes(), (std::vector<UINT> {TVN_ITEMEXPANDING, TVN_ITEMEXPANDED, NM_CLICK}));
    EXPECT_EQ(g_heard[0].action, static_cast<UINT>(TVE_EXPAND));
    EXPECT_EQ(g_heard[0].newItem, a);
    EXPECT_EQ(visibleRows(tree), "Alpha Alpha one Beta");
    EXPECT_EQ(TreeView_GetSelection(tree), a);

    // The parent may refuse an expansion.
    g_refuseExpansion = 1;
    vtsys::harness::click(tree, hit.pt.x, hit.pt.y);
    vtsys::harness::pumpPending();
    EXPECT_TRUE(isExpanded(tree, a));
    g_refuseExpansion = 0;

    // A double click on a label reports it and toggles.
    g_heard.clear();
    vtsys::harness::doubleClick(tree, la.left + 2, midY);
    vtsys::harness::pumpPending();
    EXPECT_FALSE(isExpanded(tree, a));
    const std::vector<UINT> heard = codes();
    EXPECT_NE(std::find(heard.begin(), heard.end(), NM_DBLCLK), heard.end());
    EXPECT_EQ(std::count(heard.begin(), heard.end(), TVN_ITEMEXPANDED), 1);

    // A click on the second row's label selects Beta (Alpha one is hidden now).
    const RECT lb = rectOf(tree, b, TRUE);
    EXPECT_EQ(lb.top, la.bottom);
    vtsys::harness::click(tree, lb.left + 1, (lb.top + lb.bottom) / 2);
    vtsys::harness::pumpPending();
    EXPECT_EQ(TreeView_GetSelection(tree), b);
    (void)a1;
}

TEST_F(TreeViewTest, KeysWalkExpandAndCollapse)
{
    HWND tree = make(TVS_HASBUTTONS | TVS_LINESATROOT);
    HTREEITEM a = add(tree, TVI_ROOT, TVI_LAST, "A");
    HTREEITEM a1 = add(tree, a, TVI_LAST, "A1");
    HTREEITEM a2 = add(tree, a, TVI_LAST, "A2");
    HTREEITEM b = add(tree, TVI_ROOT, TVI_LAST, "B");
    HTREEITEM c = add(tree, TVI_ROOT, TVI_LAST, "C");
    SetFocus(tree);
    EXPECT_EQ(SendMessage(tree, WM_GETDLGCODE, 0, 0) & DLGC_WANTARROWS, DLGC_WANTARROWS);
    ASSERT_TRUE(TreeView_SelectItem(tree, a));
    g_heard.clear();

    struct Step {
        UINT vk;
        HTREEITEM sel;
        bool aExpanded;
    };
    const Step steps[] = {
        {VK_RIGHT, a, true},     // expands
        {VK_RIGHT, a1, true},    // goes to the first child
        {VK_DOWN, a2, true},     // the next row
        {VK_DOWN, b, true},      // out of the subtree
        {VK_UP, a2, true},       // back
        {VK_LEFT, a, true},      // a leaf goes to its parent
        {VK_LEFT, a, false},     // an expanded item collapses
        {VK_DOWN, b, false},     // the next row is B now
        {VK_END, c, false},      // the last row
        {VK_DOWN, c, false},     // nothing below
        {VK_HOME, a, false},     // the first row
        {VK_LEFT, a, false},     // a collapsed root: nothing
        {VK_ADD, a, true},       // '+' expands
        {VK_SUBTRACT, a, false}, // '-' collapses
    };
    for (const Step& st : steps) {
        SCOPED_TRACE(st.vk);
        press(st.vk);
        EXPECT_EQ(TreeView_GetSelection(tree), st.sel);
        EXPECT_EQ(isExpanded(tree, a), st.aExpanded);
    }
    // Key moves select by keyboard, each move told once with its old and new item.
    const auto selChanged
        = std::count_if(g_heard.begin(), g_heard.end(), [](const Heard& h) { return h.code == TVN_SELCHANGED; });
    EXPECT_EQ(selChanged, 8);
    for (const Heard& h : g_heard)
        if (h.code == TVN_SELCHANGED) {
            EXPECT_EQ(h.action, static_cast<UINT>(TVC_BYKEYBOARD));
            EXPECT_NE(h.oldItem, h.newItem);
        }
    const std::vector<UINT> all = codes();
    EXPECT_EQ(std::count(all.begin(), all.end(), TVN_KEYDOWN), static_cast<long>(std::size(steps)));
}

TEST_F(TreeViewTest, RowsHitTestsAndScrolling)
{
    HWND tree = make(TVS_HASBUTTONS | TVS_HASLINES, 200, 100);
    const int h = static_cast<int>(SendMessage(tree, TVM_GETITEMHEIGHT, 0, 0));
    // The row height: the default GUI font's height and 3, at least 16.
    HDC dc = GetDC(tree);
    HGDIOBJ old = SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
    TEXTMETRIC tm {};
    GetTextMetrics(dc, &tm);
    SIZE ext {};
    GetTextExtentPoint32(dc, "Child", 5, &ext);
    SelectObject(dc, old);
    ReleaseDC(tree, dc);
    EXPECT_EQ(h, std::max(16, static_cast<int>(tm.tmHeight) + 3));
    const int indent = static_cast<int>(SendMessage(tree, TVM_GETINDENT, 0, 0));
    EXPECT_EQ(indent, 19);

    HTREEITEM root = add(tree, TVI_ROOT, TVI_LAST, "Root");
    std::vector<HTREEITEM> kids;
    for (int i = 0; i < 20; ++i)
        kids.push_back(add(tree, root, TVI_LAST, "Child"));
    TreeView_Expand(tree, root, TVE_EXPAND);

    // Depth 1 without lines at the root: the label 3 pixels past one indent.
    const RECT label = rectOf(tree, kids[0], TRUE);
    EXPECT_EQ(label.left, indent + 3);
    EXPECT_EQ(label.right, label.left + ext.cx + 4);
    EXPECT_EQ(label.top, h);
    EXPECT_EQ(label.bottom, 2 * h);
    const RECT row = rectOf(tree, kids[0], FALSE);
    EXPECT_EQ(row.left, 0);
    RECT client {};
    GetClientRect(tree, &client);
    EXPECT_EQ(row.right, client.right);

    struct Probe {
        int x, y;
        HTREEITEM item;
        UINT flags;
    };
    const Probe probes[] = {
        {label.left + 1, label.top + 1, kids[0], TVHT_ONITEMLABEL},
        {label.right + 1, label.top + 1, kids[0], TVHT_ONITEMRIGHT},
        {indent / 2, label.top + 1, kids[0], TVHT_ONITEMINDENT},
        {indent + 3 + 1, 1, root, TVHT_ONITEMLABEL}, // the root has no button without TVS_LINESATROOT
        {1, 1, root, TVHT_ONITEMINDENT},
        {-1, 1, nullptr, TVHT_TOLEFT},
        {1, -1, nullptr, TVHT_ABOVE},
    };
    for (const Probe& p : probes) {
        TVHITTESTINFO hit {};
        hit.pt = {p.x, p.y};
        SCOPED_TRACE(testing::Message() << p.x << "," << p.y);
        EXPECT_EQ(TreeView_HitTest(tree, &hit), p.item);
        EXPECT_EQ(hit.hItem, p.item);
        EXPECT_EQ(hit.flags, p.flags);
    }

    // 21 rows do not fit: the scroll bar shows and the last child can be brought into view.
    EXPECT_TRUE(GetWindowLong(tree, GWL_STYLE) & WS_VSCROLL);
    GetClientRect(tree, &client);
    const int page = static_cast<int>(client.bottom) / h;
    EXPECT_EQ(SendMessage(tree, TVM_GETVISIBLECOUNT, 0, 0), page);
    EXPECT_TRUE(TreeView_EnsureVisible(tree, kids.back()));
    const RECT lastRow = rectOf(tree, kids.back(), FALSE);
    EXPECT_GE(lastRow.top, 0);
    EXPECT_LE(lastRow.bottom, client.bottom);
    EXPECT_EQ(TreeView_GetFirstVisible(tree), kids[static_cast<size_t>(20 - page)]);
    // Rows above the top lie above the client area.
    EXPECT_LT(rectOf(tree, root, FALSE).top, 0);
    // Scrolling by the bar's messages moves the first row shown.
    SendMessage(tree, WM_VSCROLL, SB_TOP, 0);
    EXPECT_EQ(TreeView_GetFirstVisible(tree), root);
    SendMessage(tree, WM_VSCROLL, SB_LINEDOWN, 0);
    EXPECT_EQ(TreeView_GetFirstVisible(tree), kids[0]);
    TVHITTESTINFO hit {};
    hit.pt = {label.left + 1, 1};
    EXPECT_EQ(TreeView_HitTest(tree, &hit), kids[0]);
    // Selecting the last row by key scrolls it into view.
    SetFocus(tree);
    TreeView_SelectItem(tree, kids[0]);
    press(VK_END);
    EXPECT_EQ(TreeView_GetSelection(tree), kids.back());
    EXPECT_LE(rectOf(tree, kids.back(), FALSE).bottom, client.bottom);
}

TEST_F(TreeViewTest, DeletingASubtreeAndEverything)
{
    HWND tree = make(0);
    HTREEITEM a = add(tree, TVI_ROOT, TVI_LAST, "A");
    HTREEITEM a1 = add(tree, a, TVI_LAST, "A1");
    HTREEITEM a11 = add(tree, a1, TVI_LAST, "A11");
    HTREEITEM a2 = add(tree, a, TVI_LAST, "A2");
    HTREEITEM b = add(tree, TVI_ROOT, TVI_LAST, "B");
    ASSERT_TRUE(TreeView_SelectItem(tree, a11));
    g_heard.clear();

    EXPECT_TRUE(TreeView_DeleteItem(tree, a1));
    EXPECT_EQ(TreeView_GetCount(tree), 3u);
    EXPECT_EQ(walk(tree, TreeView_GetChild(tree, a), TVGN_NEXT), "A2");
    EXPECT_EQ(text(tree, a11), "<none>") << "the subtree went with it";
    EXPECT_EQ(text(tree, a1), "<none>");
    EXPECT_EQ(TreeView_GetSelection(tree), nullptr);
    EXPECT_EQ(TreeView_GetPrevSibling(tree, a2), nullptr);

    EXPECT_TRUE(TreeView_DeleteItem(tree, b));
    EXPECT_EQ(walk(tree, TreeView_GetRoot(tree), TVGN_NEXT), "A");

    EXPECT_TRUE(TreeView_DeleteAllItems(tree));
    EXPECT_EQ(TreeView_GetCount(tree), 0u);
    EXPECT_EQ(TreeView_GetRoot(tree), nullptr);
    EXPECT_EQ(TreeView_GetFirstVisible(tree), nullptr);
    EXPECT_TRUE(g_heard.empty());
    // Usable again afterwards.
    HTREEITEM again = add(tree, TVI_ROOT, TVI_LAST, "again");
    EXPECT_EQ(walk(tree, TreeView_GetRoot(tree), TVGN_NEXT), "again");
    EXPECT_TRUE(again);
}

TEST_F(TreeViewTest, HandlesNameOneLivingItemEach)
{
    HWND tree = make(0);
    std::set<HTREEITEM> alive;
    std::vector<HTREEITEM> order;
    for (int round = 0; round < 50; ++round) {
        HTREEITEM h = add(tree, TVI_ROOT, TVI_LAST, "x");
        ASSERT_TRUE(h);
        EXPECT_TRUE(alive.insert(h).second) << "a living item's handle given again";
        EXPECT_NE(h, TVI_ROOT);
        EXPECT_NE(h, TVI_FIRST);
        EXPECT_NE(h, TVI_LAST);
        EXPECT_NE(h, TVI_SORT);
        // The handle is a 32-bit id carried in the pointer.
        EXPECT_EQ(reinterpret_cast<uintptr_t>(h) >> 32, 0u);
        order.push_back(h);
        if (round % 3 == 2) { // delete an older one now and then
            HTREEITEM gone = order[static_cast<size_t>(round / 2)];
            if (alive.erase(gone)) {
                EXPECT_TRUE(TreeView_DeleteItem(tree, gone));
            }
        }
    }
    EXPECT_EQ(TreeView_GetCount(tree), alive.size());
    // Every living handle still reads back its own item.
    LPARAM k = 0;
    for (HTREEITEM h : alive) {
        TVITEM item {};
        item.mask = TVIF_PARAM;
        item.hItem = h;
        item.lParam = ++k;
        ASSERT_TRUE(TreeView_SetItem(tree, &item));
    }
    k = 0;
    for (HTREEITEM h : alive) {
        TVITEM item {};
        item.mask = TVIF_PARAM;
        item.hItem = h;
        ASSERT_TRUE(TreeView_GetItem(tree, &item));
        EXPECT_EQ(item.lParam, ++k);
    }
}

INT_PTR CALLBACK treeDialogProc(HWND, UINT, WPARAM, LPARAM)
{
    return FALSE;
}

TEST_F(TreeViewTest, WorksInADialogTemplate)
{
    const VtDlgItem items[] = {
        {101, WC_TREEVIEW, "", WS_VISIBLE | WS_BORDER | TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT, 0, 7, 7, 100,
            80},
    };
    const VtDlgTemplate tmpl {nullptr, 0, "Tree", WS_POPUP | WS_CAPTION, 0, 0, 120, 100, items, 1, nullptr, 0};
    HWND dialog = CreateDialogIndirect(nullptr, &tmpl, parent, treeDialogProc);
    ASSERT_TRUE(dialog);
    HWND tree = GetDlgItem(dialog, 101);
    ASSERT_TRUE(tree);
    char cls[32] = {};
    GetClassName(tree, cls, sizeof cls);
    EXPECT_STREQ(cls, WC_TREEVIEW);
    EXPECT_TRUE(add(tree, TVI_ROOT, TVI_LAST, "in a dialog"));
    EXPECT_EQ(TreeView_GetCount(tree), 1u);
    DestroyWindow(dialog);
}

TEST_F(TreeViewTest, SetImageListKeepsTheNewListAndAnswersTheOneBefore)
{
    HWND tree = make(0);
    ASSERT_TRUE(tree);
    add(tree, TVI_ROOT, TVI_LAST, "One");
    HIMAGELIST first = ImageList_Create(16, 16, ILC_COLOR24, 1, 1);
    HIMAGELIST second = ImageList_Create(16, 16, ILC_COLOR24, 1, 1);
    ASSERT_TRUE(first && second);
    EXPECT_EQ(SendMessage(tree, TVM_GETIMAGELIST, 0, 0), 0);
    EXPECT_EQ(SendMessage(tree, TVM_SETIMAGELIST, 0, reinterpret_cast<LPARAM>(first)), 0);
    EXPECT_EQ(
        SendMessage(tree, TVM_SETIMAGELIST, 0, reinterpret_cast<LPARAM>(second)), reinterpret_cast<LRESULT>(first));
    EXPECT_EQ(SendMessage(tree, TVM_GETIMAGELIST, 0, 0), reinterpret_cast<LRESULT>(second));
    UpdateWindow(tree);
    EXPECT_EQ(SendMessage(tree, TVM_SETIMAGELIST, 0, 0), reinterpret_cast<LRESULT>(second));
    EXPECT_EQ(SendMessage(tree, TVM_GETIMAGELIST, 0, 0), 0);
    DestroyWindow(tree);
    ImageList_Destroy(first);
    ImageList_Destroy(second);
}

} // namespace treeview_test
