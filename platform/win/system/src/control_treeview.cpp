// The tree-view control "SysTreeView32": an outline of items, each with
// its children, which show while it is expanded.
//
// Items live in a table keyed by their handle's id; each knows its parent
// and the ordered ids of its children, the roots being the children of no
// item.  Ids come from a counter that skips the ids still in use, so a
// handle never names two living items.  The rows shown are worked out from
// the outline whenever they are asked for (hit tests, rectangles, keys),
// so that a change of items, expansion, size or font can never leave a
// stale layout behind; `top` is the first row shown.
//
// The parent hears of the user's changes (and of TVM_SELECTITEM) through
// WM_NOTIFY; it may delete items or destroy the control while it answers,
// so every step after a notification checks that the control and the items
// still exist.
#include "control_internal.h"

#include "vtbase/text.h"
#include "vtsys/wingdi.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

namespace vtsys::controls {
namespace {

// Window messages enter through handleTree, which turns handles into ids and passes them to
// helpers that work on one TreeState per control. Mouse and keyboard input goes through press and
// key, which end in select or expand; these ask the parent, change the item's state bits and then
// tell the parent again. Geometry starts from rowsOf, whose index is the row number, and from the
// text widths and font height measured beforehand. A change to the outline ends in changed, which
// brings the scroll bar and `top` into line and asks for a repaint. Pointers to items must be
// looked up again after a notification, and the state itself is read again only once stillThere
// has agreed.
constexpr int kDefaultIndent = 19;
constexpr int kMinRowHeight = 16;
constexpr int kTextGap = 3;  // indent to the label
constexpr int kLabelPad = 2; // text to the label's edges
constexpr int kButtonSize = 9;
// Ids start well above 0, because 0 stands for "no item" as a parent, a selection or a search
// result.
constexpr uint32_t kFirstId = 0x100;
constexpr uint32_t kLastId = 0x7FFFFFF0u; // below the TVI_ values

struct TreeItem {
    std::string text;
    LPARAM param = 0;
    UINT state = 0;
    // Lets a parent window show a button first and add the real children when TVN_ITEMEXPANDING
    // arrives.
    int children = 0; // TVIF_CHILDREN: 1 shows a button without children
    // 0 for a root. This must agree with the list that holds the id, as walks up use this field
    // and walks down use the lists.
    uint32_t parent = 0;
    std::vector<uint32_t> kids;
    // Label width in pixels as last measured, without kLabelPad. It depends on the text and the
    // font, so a change of either calls for measureText.
    int textWidth = 0;
};

struct TreeState {
    std::unordered_map<uint32_t, TreeItem> items;
    std::vector<uint32_t> roots;
    uint32_t next = kFirstId;
    // Id of the selected item or 0. The item carries TVIS_SELECTED as well, and select changes the
    // two together.
    uint32_t sel = 0;
    int top = 0; // first row shown
    int indent = kDefaultIndent;
    HFONT font = nullptr;
    // Stands in until measureFont gets a height above zero, so row heights work even without a
    // device context.
    int fontHeight = 13;
    HANDLE imageList = nullptr;
};

uint32_t idOf(HTREEITEM h)
{
    return vtHandleId(h);
}

HTREEITEM handleOf(uint32_t id)
{
    return vtHandleFromId<HTREEITEM>(id);
}

// Null for an id not in the table, 0 included. The pointer survives the insertion of other items,
// even a rehash, but not the erasure of its own.
TreeItem* find(TreeState* s, uint32_t id)
{
    auto it = s->items.find(id);
    return it == s->items.end() ? nullptr : &it->second;
}

// A parent other than 0 must exist: operator[] would otherwise create a blank item under that id.
// Callers look the parent up first or take it from a living item.
std::vector<uint32_t>& siblingsOf(TreeState* s, uint32_t parent)
{
    return parent ? s->items[parent].kids : s->roots;
}

bool hasChildren(const TreeItem& item)
{
    return !item.kids.empty() || item.children != 0;
}

bool expanded(const TreeItem& item)
{
    return (item.state & TVIS_EXPANDED) != 0;
}

// A root has depth 0 and its child depth 1, since only steps to a parent are counted.
int depthOf(TreeState* s, uint32_t id)
{
    int d = 0;
    for (const TreeItem* it = find(s, id); it && it->parent; it = find(s, it->parent))
        ++d;
    return d;
}

// Whether every parent of the item is expanded.
bool shown(TreeState* s, uint32_t id)
{
    // The item's own expansion does not matter here, and a root counts as shown because it has no
    // parent to check.
    const TreeItem* it = find(s, id);
    if (!it)
        return false;
    for (const TreeItem* p = find(s, it->parent); p; p = find(s, p->parent))
        if (!expanded(*p))
            return false;
    return true;
}

// Appends each item before its children and goes down only into expanded ones, so the order is
// that of the screen from top to bottom. An expanded item inside a collapsed one keeps its bit but
// adds no rows.
void addRows(TreeState* s, const std::vector<uint32_t>& ids, std::vector<uint32_t>& rows)
{
    for (uint32_t id : ids) {
        rows.push_back(id);
        const TreeItem& it = s->items[id];
        if (expanded(it))
            addRows(s, it.kids, rows);
    }
}

std::vector<uint32_t> rowsOf(TreeState* s)
{
    std::vector<uint32_t> rows;
    rows.reserve(s->items.size());
    addRows(s, s->roots, rows);
    return rows;
}

// Gives -1 for an item hidden under a collapsed parent as well as for an unknown id.
int rowOf(const std::vector<uint32_t>& rows, uint32_t id)
{
    auto it = std::find(rows.begin(), rows.end(), id);
    return it == rows.end() ? -1 : static_cast<int>(it - rows.begin());
}

// A font height of 13 gives 16 and one of 20 gives 23. The result is never zero, so pageRows and
// hitTest can divide by it.
int rowHeight(const TreeState* s)
{
    return std::max(kMinRowHeight, s->fontHeight + 3);
}

void measureFont(HWND hwnd, TreeState* s)
{
    // A failed measurement keeps the previous height.
    if (const int height = MeasureDC(hwnd, s->font).fontHeight(); height > 0)
        s->fontHeight = height;
}

void measureText(HWND hwnd, TreeState* s, TreeItem& item)
{
    if (const MeasureDC dc(hwnd, s->font); dc)
        item.textWidth = dc.textWidth(item.text);
}

void measureAll(HWND hwnd, TreeState* s)
{
    for (auto& [id, item] : s->items)
        measureText(hwnd, s, item);
}

RECT clientOf(HWND hwnd)
{
    RECT rc {};
    GetClientRect(hwnd, &rc);
    return rc;
}

// Rows that fit whole in the client area (at least one).
int pageRows(HWND hwnd, const TreeState* s)
{
    const RECT rc = clientOf(hwnd);
    // A client height of 100 with rows of 16 gives 6; the partly visible seventh row is not
    // counted. The minimum of one keeps paging and scrolling moving in a tiny window.
    return std::max(1, static_cast<int>(rc.bottom - rc.top) / rowHeight(s));
}

// The largest `top` that still fills the page: 30 rows with 10 to a page give 20, and a tree that
// fits whole gives 0.
int maxTop(HWND hwnd, TreeState* s, int rowCount)
{
    return std::max(0, rowCount - pageRows(hwnd, s));
}

void updateScrollBar(HWND hwnd, TreeState* s)
{
    if (styleOf(hwnd) & TVS_NOSCROLL)
        return;
    const int count = static_cast<int>(rowsOf(s).size());
    s->top = std::clamp(s->top, 0, maxTop(hwnd, s, count));
    SCROLLINFO si {};
    si.cbSize = sizeof si;
    si.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
    si.nMin = 0;
    // The range ends at the last row's index, not at the count: ten rows give 0 to 9, and an empty
    // tree gives 0 to 0.
    si.nMax = std::max(0, count - 1);
    si.nPage = static_cast<UINT>(pageRows(hwnd, s));
    si.nPos = s->top;
    SetScrollInfo(hwnd, SB_VERT, &si, TRUE);
    // Showing or hiding the bar changes the height: the page again.
    s->top = std::clamp(s->top, 0, maxTop(hwnd, s, count));
}

// Call this after the rows or the client size may have changed. The scroll bar comes first, since
// it may move `top`, which the repaint depends on.
void changed(HWND hwnd, TreeState* s)
{
    updateScrollBar(hwnd, s);
    InvalidateRect(hwnd, nullptr, FALSE);
}

// Left edge of the content at a depth. TVS_LINESATROOT shifts every level by one indent to make
// room for root buttons: with the default of 19, depth 1 starts at 38 with the style and at 19
// without.
int levelStart(HWND hwnd, const TreeState* s, int depth)
{
    return (depth + ((styleOf(hwnd) & TVS_LINESATROOT) ? 1 : 0)) * s->indent;
}

// The row's rectangle, or its label's.
RECT itemRect(HWND hwnd, TreeState* s, int row, uint32_t id, bool label)
{
    const RECT rc = clientOf(hwnd);
    const int h = rowHeight(s);
    // Rows above `top` get negative coordinates. With `top` 2 and a height of 16, row 5 covers 48
    // up to 64.
    RECT r {rc.left, (row - s->top) * h, rc.right, (row - s->top + 1) * h};
    if (label) {
        r.left = levelStart(hwnd, s, depthOf(s, id)) + kTextGap;
        // Padding counts on both sides: a root label 40 pixels wide, without TVS_LINESATROOT, runs
        // from 3 to 47.
        r.right = r.left + s->items[id].textWidth + 2 * kLabelPad;
    }
    return r;
}

// The button's square of an item at `depth` on the row from `y`.
RECT buttonRect(HWND hwnd, const TreeState* s, int depth, int y)
{
    // The button sits in the indent column just left of the item's content. Content starting at 38
    // with an indent of 19 gives a column at 19 and a button from 24 to 33.
    const int column = levelStart(hwnd, s, depth) - s->indent;
    const int left = column + (s->indent - kButtonSize) / 2;
    const int h = rowHeight(s);
    const int topY = y + (h - kButtonSize) / 2;
    return RECT {left, topY, left + kButtonSize, topY + kButtonSize};
}

bool showsButton(HWND hwnd, TreeState* s, uint32_t id)
{
    const DWORD style = styleOf(hwnd);
    const TreeItem& it = s->items[id];
    // Without TVS_LINESATROOT a root's content starts at 0, so its button column would lie left of
    // the client area; hence roots need that style too.
    return (style & TVS_HASBUTTONS) && hasChildren(it) && (it.parent || (style & TVS_LINESATROOT));
}

// Returns the id on the row hit, or 0 with flags telling where the point lies. Outside the client
// area two flags may combine, such as above and to the left; inside, exactly one is set.
uint32_t hitTest(HWND hwnd, TreeState* s, POINT pt, UINT& flags)
{
    const RECT rc = clientOf(hwnd);
    flags = 0;
    if (pt.y < rc.top)
        flags |= TVHT_ABOVE;
    if (pt.y >= rc.bottom)
        flags |= TVHT_BELOW;
    if (pt.x < rc.left)
        flags |= TVHT_TOLEFT;
    if (pt.x >= rc.right)
        flags |= TVHT_TORIGHT;
    if (flags)
        return 0;
    const std::vector<uint32_t> rows = rowsOf(s);
    // With `top` 2 and rows of 16, a y of 40 gives row 2 + 2 = 4.
    const int row = s->top + pt.y / rowHeight(s);
    if (pt.y < 0 || row >= static_cast<int>(rows.size())) {
        flags = TVHT_NOWHERE;
        return 0;
    }
    const uint32_t id = rows[static_cast<size_t>(row)];
    const RECT label = itemRect(hwnd, s, row, id, true);
    if (pt.x >= label.right)
        flags = TVHT_ONITEMRIGHT;
    else if (pt.x >= label.left)
        flags = TVHT_ONITEMLABEL;
    else {
        flags = TVHT_ONITEMINDENT;
        if (showsButton(hwnd, s, id)) {
            const RECT b = buttonRect(hwnd, s, depthOf(s, id), label.top);
            // Undoes the centring done in buttonRect to get back the column's left edge. The whole
            // indent column at full row height counts as the button, not just its 9-pixel square.
            const int column = b.left - (s->indent - kButtonSize) / 2;
            if (pt.x >= column && pt.x < column + s->indent)
                flags = TVHT_ONITEMBUTTON;
        }
    }
    return id;
}

void scrollTo(HWND hwnd, TreeState* s, int top)
{
    // Callers may pass a target out of range, such as a negative row from the wheel; an unchanged
    // result causes no repaint.
    const int clamped = std::clamp(top, 0, maxTop(hwnd, s, static_cast<int>(rowsOf(s).size())));
    if (clamped != s->top) {
        s->top = clamped;
        changed(hwnd, s);
    }
}

// Expands the parents of the item and scrolls it into the rows shown.
bool ensureVisible(HWND hwnd, TreeState* s, uint32_t id)
{
    TreeItem* it = find(s, id);
    if (!it)
        return false;
    // Parents are opened without notifications and without TVIS_EXPANDEDONCE. This must come
    // before rowsOf, or a hidden item would have no row.
    for (TreeItem* p = find(s, it->parent); p; p = find(s, p->parent))
        p->state |= TVIS_EXPANDED;
    const std::vector<uint32_t> rows = rowsOf(s);
    const int row = rowOf(rows, id);
    const int page = pageRows(hwnd, s);
    // Scrolls no further than needed. With `top` 0 and a page of 10, row 12 makes `top` 3, so the
    // item becomes the last full row.
    if (row < s->top)
        s->top = row;
    else if (row >= s->top + page)
        s->top = row - page + 1;
    changed(hwnd, s);
    return true;
}

// An id of 0, or one already deleted, gives a zeroed structure with no mask bits, which tells the
// parent that there is no such item. The text is not included.
TVITEM describe(TreeState* s, uint32_t id)
{
    TVITEM out {};
    if (TreeItem* it = find(s, id)) {
        out.mask = TVIF_HANDLE | TVIF_STATE | TVIF_PARAM;
        out.hItem = handleOf(id);
        out.state = it->state;
        out.stateMask = 0xFFFF;
        out.lParam = it->param;
    }
    return out;
}

// The result is the parent's answer, where nonzero refuses a change about to happen; without a
// parent it is 0, which means consent. The parent may have destroyed the control by the time this
// returns, so callers must check before using `s`.
LRESULT notifyTree(HWND hwnd, UINT code, UINT action, TreeState* s, uint32_t oldId, uint32_t newId)
{
    HWND parent = GetParent(hwnd);
    if (!parent)
        return 0;
    NMTREEVIEW nm {};
    nm.hdr.hwndFrom = hwnd;
    nm.hdr.idFrom = static_cast<UINT_PTR>(GetDlgCtrlID(hwnd));
    nm.hdr.code = code;
    nm.action = action;
    nm.itemOld = describe(s, oldId);
    nm.itemNew = describe(s, newId);
    return SendMessage(parent, WM_NOTIFY, nm.hdr.idFrom, reinterpret_cast<LPARAM>(&nm));
}

// Selects the item (0 for none), telling the parent, which may refuse.
bool select(HWND hwnd, TreeState* s, uint32_t id, UINT action)
{
    if (id && !find(s, id))
        return false;
    // Selecting the current item again sends nothing, but still opens its parents and scrolls to
    // it.
    if (id == s->sel) {
        if (id)
            ensureVisible(hwnd, s, id);
        return true;
    }
    const uint32_t old = s->sel;
    // The order matters: stillThere has to run before the next use of `s`, which the parent's
    // answer may have ended.
    if (notifyTree(hwnd, TVN_SELCHANGING, action, s, old, id) != 0 || !stillThere(hwnd, s))
        return false;
    if (id && !find(s, id))
        return false; // the parent took the item away meanwhile
    // Takes the mark from the item selected now rather than from `old`, because the parent may
    // have moved the selection while answering.
    if (TreeItem* o = find(s, s->sel))
        o->state &= ~static_cast<UINT>(TVIS_SELECTED);
    s->sel = id;
    if (TreeItem* n = find(s, id)) {
        n->state |= TVIS_SELECTED;
        ensureVisible(hwnd, s, id);
    }
    InvalidateRect(hwnd, nullptr, FALSE);
    // Nothing reads `s` after this call, as the parent may destroy the control here too. Callers
    // that go on must check for themselves.
    notifyTree(hwnd, TVN_SELCHANGED, action, s, find(s, old) ? old : 0, id);
    return true;
}

// An item is not its own ancestor, so collapsing the selected item leaves the selection alone.
bool isAncestor(TreeState* s, uint32_t ancestor, uint32_t id)
{
    for (const TreeItem* it = find(s, id); it && it->parent; it = find(s, it->parent))
        if (it->parent == ancestor)
            return true;
    return false;
}

// Expands or collapses; `user` sends the notifications first.  A collapse
// that hides the selection selects the collapsed item.
bool expand(HWND hwnd, TreeState* s, uint32_t id, UINT action, bool user)
{
    TreeItem* it = find(s, id);
    if (!it)
        return false;
    // Keeps the two bits that hold collapse, expand or toggle; other flags in the action are
    // ignored. Toggle is then resolved to a direction, so that the notification names what will
    // happen.
    UINT what = action & 3;
    if (what == TVE_TOGGLE)
        what = expanded(*it) ? TVE_COLLAPSE : TVE_EXPAND;
    if (what != TVE_EXPAND && what != TVE_COLLAPSE)
        return false;
    if (!hasChildren(*it))
        return false;
    const bool opening = what == TVE_EXPAND;
    // Already in the wanted state: a success, with no notification and no repaint.
    if (opening == expanded(*it))
        return true;
    if (user) {
        if (notifyTree(hwnd, TVN_ITEMEXPANDING, what, s, 0, id) != 0 || !stillThere(hwnd, s))
            return false;
        // The parent may have added or deleted items, so the old pointer cannot be trusted.
        // Children added in that answer appear as soon as the bit below is set.
        it = find(s, id);
        if (!it)
            return false;
    }
    if (opening)
        it->state |= TVIS_EXPANDED | TVIS_EXPANDEDONCE;
    else
        it->state &= ~static_cast<UINT>(TVIS_EXPANDED);
    changed(hwnd, s);
    if (user) {
        notifyTree(hwnd, TVN_ITEMEXPANDED, what, s, 0, id);
        if (!stillThere(hwnd, s))
            return true;
    }
    // If the parent deleted this item during the last notification, its descendants went with it,
    // so isAncestor finds nothing and no selection is tried.
    if (!opening && s->sel && isAncestor(s, id, s->sel))
        select(hwnd, s, id, TVC_UNKNOWN);
    return true;
}

// Hands out `next` or the first free id after it and steps on, so a freed id is not reused at
// once. On reaching kLastId the counter returns to kFirstId, which makes kLastId - 1 the highest
// id given.
uint32_t newId(TreeState* s)
{
    uint32_t id = s->next;
    while (s->items.count(id))
        id = id + 1 >= kLastId ? kFirstId : id + 1;
    s->next = id + 1 >= kLastId ? kFirstId : id + 1;
    return id;
}

// Copies only the fields named in the mask, so it serves both for new items and for changes to
// existing ones. Null text becomes an empty label.
void fillItem(TreeItem& item, const TVITEM& in)
{
    if (in.mask & TVIF_TEXT)
        item.text = in.pszText ? in.pszText : "";
    if (in.mask & TVIF_PARAM)
        item.param = in.lParam;
    if (in.mask & TVIF_STATE) {
        // The selected bit is left out of the mask: set from here, it could disagree with `sel`.
        // Other bits outside stateMask keep their values.
        const UINT mask = in.stateMask & ~static_cast<UINT>(TVIS_SELECTED);
        item.state = (item.state & ~mask) | (in.state & mask);
    }
    if (in.mask & TVIF_CHILDREN)
        item.children = in.cChildren != 0 ? 1 : 0;
}

HTREEITEM insert(HWND hwnd, TreeState* s, const TVINSERTSTRUCT* in)
{
    if (!in)
        return nullptr;
    uint32_t parent = idOf(in->hParent);
    if (in->hParent == TVI_ROOT)
        parent = 0;
    else if (parent && !find(s, parent))
        return nullptr;
    TreeItem item;
    fillItem(item, in->item);
    item.parent = parent;
    const uint32_t id = newId(s);
    std::vector<uint32_t>& sibs = siblingsOf(s, parent);
    size_t at = sibs.size();
    if (in->hInsertAfter == TVI_FIRST)
        at = 0;
    else if (in->hInsertAfter == TVI_SORT) {
        at = 0;
        // Passes siblings that compare equal, so a new item lands after its equals: "apple" put
        // into "Apple", "Pear" goes to position 1. This relies on the siblings being in order
        // already.
        while (at < sibs.size() && vtbase::compareNoCase(item.text, s->items[sibs[at]].text) >= 0)
            ++at;
    } else if (in->hInsertAfter && in->hInsertAfter != TVI_LAST) {
        auto it = std::find(sibs.begin(), sibs.end(), idOf(in->hInsertAfter));
        // An unknown sibling makes the insertion fail, which is why nothing has been put in the
        // table or the list up to this point.
        if (it == sibs.end())
            return nullptr;
        at = static_cast<size_t>(it - sibs.begin()) + 1;
    }
    // The row shown at the top stays there when items come above it.
    const std::vector<uint32_t> before = rowsOf(s);
    const uint32_t topId = s->top < static_cast<int>(before.size()) ? before[static_cast<size_t>(s->top)] : 0;
    sibs.insert(sibs.begin() + static_cast<std::ptrdiff_t>(at), id);
    // The item must be in the table before rowsOf runs again, since addRows would create a blank
    // item for an id it finds only in a list.
    TreeItem& placed = s->items[id] = std::move(item);
    measureText(hwnd, s, placed);
    if (topId) {
        // With `top` 3, an item inserted above moves the old top item to row 4, and `top` follows.
        // If the whole tree fits, changed brings `top` back to 0.
        const int row = rowOf(rowsOf(s), topId);
        if (row >= 0)
            s->top = row;
    }
    changed(hwnd, s);
    return handleOf(id);
}

// Erases the children before the item, and drops the selection without a notification if it was
// among them. The id stays in the parent's list, which is the caller's to mend.
void eraseTree(TreeState* s, uint32_t id)
{
    TreeItem* it = find(s, id);
    if (!it)
        return;
    const std::vector<uint32_t> kids = it->kids;
    for (uint32_t k : kids)
        eraseTree(s, k);
    if (s->sel == id)
        s->sel = 0;
    s->items.erase(id);
}

bool remove(HWND hwnd, TreeState* s, HTREEITEM h)
{
    // A null handle or TVI_ROOT empties the whole tree.
    if (!h || h == TVI_ROOT) {
        s->items.clear();
        s->roots.clear();
        s->sel = 0;
        s->top = 0;
        changed(hwnd, s);
        return true;
    }
    const uint32_t id = idOf(h);
    TreeItem* it = find(s, id);
    if (!it)
        return false;
    std::vector<uint32_t>& sibs = siblingsOf(s, it->parent);
    // The id leaves the surviving list first; once eraseTree has run, `it` dangles and the parent
    // can no longer be read from it.
    sibs.erase(std::remove(sibs.begin(), sibs.end(), id), sibs.end());
    eraseTree(s, id);
    changed(hwnd, s);
    return true;
}

// The first switch answers requests that can do without a starting item; the second needs one that
// exists. 0 means there is no such item.
uint32_t nextItem(TreeState* s, UINT what, uint32_t id)
{
    switch (what) {
    case TVGN_ROOT:
        return s->roots.empty() ? 0 : s->roots.front();
    case TVGN_CARET:
        return s->sel;
    case TVGN_FIRSTVISIBLE: {
        const std::vector<uint32_t> rows = rowsOf(s);
        return s->top < static_cast<int>(rows.size()) ? rows[static_cast<size_t>(s->top)] : 0;
    }
    case TVGN_LASTVISIBLE: {
        const std::vector<uint32_t> rows = rowsOf(s);
        // The last row of the expanded outline, which may lie below the client area.
        return rows.empty() ? 0 : rows.back();
    }
    case TVGN_CHILD:
        if (!id)
            return s->roots.empty() ? 0 : s->roots.front();
        if (const TreeItem* it = find(s, id))
            return it->kids.empty() ? 0 : it->kids.front();
        return 0;
    default:
        break;
    }
    const TreeItem* it = find(s, id);
    if (!it)
        return 0;
    switch (what) {
    case TVGN_PARENT:
        return it->parent;
    case TVGN_NEXT:
    case TVGN_PREVIOUS: {
        const std::vector<uint32_t>& sibs = siblingsOf(s, it->parent);
        const auto at = std::find(sibs.begin(), sibs.end(), id) - sibs.begin();
        // Signed on purpose: before the first sibling this is -1, which the range check turns into
        // 0.
        const auto want = what == TVGN_NEXT ? at + 1 : at - 1;
        return want >= 0 && want < static_cast<std::ptrdiff_t>(sibs.size()) ? sibs[static_cast<size_t>(want)] : 0;
    }
    case TVGN_NEXTVISIBLE:
    case TVGN_PREVIOUSVISIBLE: {
        // A hidden item has row -1, and adding 1 would wrongly name the first row as its
        // successor.
        if (!shown(s, id))
            return 0;
        const std::vector<uint32_t> rows = rowsOf(s);
        const int row = rowOf(rows, id) + (what == TVGN_NEXTVISIBLE ? 1 : -1);
        return row >= 0 && row < static_cast<int>(rows.size()) ? rows[static_cast<size_t>(row)] : 0;
    }
    default:
        return 0;
    }
}

void press(HWND hwnd, TreeState* s, LPARAM lParam, bool doubleClick)
{
    if (!IsWindowEnabled(hwnd))
        return;
    if (GetFocus() != hwnd) {
        SetFocus(hwnd);
        if (!stillThere(hwnd, s))
            return;
    }
    const POINT pt {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    UINT flags = 0;
    // Done after the focus change, since handlers running then may alter the outline and so the
    // row under the point.
    const uint32_t id = hitTest(hwnd, s, pt, flags);
    if (doubleClick) {
        // A nonzero answer to NM_DBLCLK suppresses the toggle. The id is looked up again because
        // the parent may have deleted the item.
        if (notifyParentBare(hwnd, NM_DBLCLK) != 0 || !stillThere(hwnd, s))
            return;
        if (id && find(s, id) && (flags & (TVHT_ONITEMLABEL | TVHT_ONITEMBUTTON)))
            expand(hwnd, s, id, TVE_TOGGLE, true);
        return;
    }
    // A click on the button toggles without selecting; a click on the label selects without
    // toggling.
    if (id && (flags & TVHT_ONITEMBUTTON))
        expand(hwnd, s, id, TVE_TOGGLE, true);
    else if (id && (flags & TVHT_ONITEMLABEL))
        select(hwnd, s, id, TVC_BYMOUSE);
    if (stillThere(hwnd, s))
        notifyParentBare(hwnd, NM_CLICK);
}

void key(HWND hwnd, TreeState* s, WPARAM vk, LPARAM lParam)
{
    // A false result ends the key before `s` is touched. The rows are computed only afterwards, so
    // they include changes the parent made while answering.
    if (!notifyKeyDown<NMTVKEYDOWN>(hwnd, s, TVN_KEYDOWN, vk, lParam))
        return;
    const std::vector<uint32_t> rows = rowsOf(s);
    if (rows.empty())
        return;
    const int count = static_cast<int>(rows.size());
    // -1 means no selection, or one hidden under a collapsed parent. Down then goes to row 0, and
    // Up and Page Up ask for row 0 outright.
    const int row = s->sel ? rowOf(rows, s->sel) : -1;
    // The clamp makes Up on the first row select it again, which just scrolls it into view. The
    // control may be gone when select returns, so the cases below do nothing more with `s`.
    auto go = [&](int target) {
        target = std::clamp(target, 0, count - 1);
        select(hwnd, s, rows[static_cast<size_t>(target)], TVC_BYKEYBOARD);
    };
    const int page = pageRows(hwnd, s);
    switch (vk) {
    case VK_UP:
        go(row < 0 ? 0 : row - 1);
        break;
    case VK_DOWN:
        go(row + 1);
        break;
    case VK_HOME:
        go(0);
        break;
    case VK_END:
        go(count - 1);
        break;
    case VK_PRIOR:
        // One row of the old page stays in view: a page of 10 moves by 9. The minimum of 1 keeps
        // the key working when only one row fits.
        go(row < 0 ? 0 : row - std::max(1, page - 1));
        break;
    case VK_NEXT:
        go(row + std::max(1, page - 1));
        break;
    case VK_LEFT:
        // Left closes an open item first; on a closed or childless one it moves to the parent, and
        // on such a root it does nothing.
        if (row < 0)
            go(0);
        else if (TreeItem* it = find(s, s->sel); it && expanded(*it) && hasChildren(*it))
            expand(hwnd, s, s->sel, TVE_COLLAPSE, true);
        else if (it && it->parent)
            select(hwnd, s, it->parent, TVC_BYKEYBOARD);
        break;
    case VK_RIGHT:
        if (row < 0)
            go(0);
        else if (TreeItem* it = find(s, s->sel); it && hasChildren(*it)) {
            // Right opens a closed item, and a second press moves to its first child. An item that
            // only claims children through TVIF_CHILDREN has none to move to.
            if (!expanded(*it))
                expand(hwnd, s, s->sel, TVE_EXPAND, true);
            else if (!it->kids.empty())
                select(hwnd, s, it->kids.front(), TVC_BYKEYBOARD);
        }
        break;
    case VK_ADD:
        if (s->sel)
            expand(hwnd, s, s->sel, TVE_EXPAND, true);
        break;
    case VK_SUBTRACT:
        if (s->sel)
            expand(hwnd, s, s->sel, TVE_COLLAPSE, true);
        break;
    default:
        break;
    }
}

void scrollBy(HWND hwnd, TreeState* s, WPARAM wParam)
{
    int top = s->top;
    // The item count includes hidden items, so it can exceed the number of rows; scrollTo cuts the
    // target down to the real limit.
    if (vtsysScrollTarget(LOWORD(wParam), s->top, pageRows(hwnd, s), HIWORD(wParam), 0,
            static_cast<int>(s->items.size()), TRUE, &top))
        scrollTo(hwnd, s, top);
}

LRESULT getItem(TreeState* s, TVITEM* out)
{
    if (!out)
        return FALSE;
    const TreeItem* it = find(s, idOf(out->hItem));
    if (!it)
        return FALSE;
    // Text goes into the caller's buffer, with cchTextMax handed on as its size; a null or
    // zero-sized buffer is passed over and the other fields are still filled.
    if ((out->mask & TVIF_TEXT) && out->pszText && out->cchTextMax > 0)
        copyOut(it->text, out->pszText, static_cast<size_t>(out->cchTextMax));
    if (out->mask & TVIF_PARAM)
        out->lParam = it->param;
    if (out->mask & TVIF_STATE)
        out->state = it->state & out->stateMask;
    if (out->mask & TVIF_CHILDREN)
        out->cChildren = hasChildren(*it) ? 1 : 0;
    return TRUE;
}

Answer handleTree(HWND hwnd, TreeState* s, UINT msg, WPARAM wParam, LPARAM lParam)
{
    switch (msg) {
    case WM_CREATE:
        measureFont(hwnd, s);
        updateScrollBar(hwnd, s);
        return 0;
    case WM_SETFONT:
        s->font = reinterpret_cast<HFONT>(wParam);
        // Row height and label widths both depend on the font, so they are measured before the
        // scroll bar works out its page.
        measureFont(hwnd, s);
        measureAll(hwnd, s);
        updateScrollBar(hwnd, s);
        if (LOWORD(lParam))
            InvalidateRect(hwnd, nullptr, FALSE);
        return 0;
    case WM_GETFONT:
        return reinterpret_cast<LRESULT>(s->font);
    case WM_GETDLGCODE:
        // Asks a dialog to leave the arrow keys and characters to the tree instead of using them
        // to move the focus.
        return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_SIZE:
        changed(hwnd, s);
        return 0;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
    case WM_ENABLE:
        InvalidateRect(hwnd, nullptr, FALSE);
        return 0;
    case WM_LBUTTONDOWN:
        press(hwnd, s, lParam, false);
        return 0;
    case WM_LBUTTONDBLCLK:
        press(hwnd, s, lParam, true);
        return 0;
    case WM_KEYDOWN:
        key(hwnd, s, wParam, lParam);
        return 0;
    case WM_VSCROLL:
        scrollBy(hwnd, s, wParam);
        return 0;
    case WM_MOUSEWHEEL: {
        const int delta = static_cast<SHORT>(HIWORD(wParam));
        // The cast to SHORT keeps the sign. One notch forward, 120, moves up three rows; -240
        // moves down six.
        scrollTo(hwnd, s, s->top - delta / 120 * 3);
        return 0;
    }
    case TVM_INSERTITEM:
        return reinterpret_cast<LRESULT>(insert(hwnd, s, reinterpret_cast<const TVINSERTSTRUCT*>(lParam)));
    case TVM_DELETEITEM:
        return remove(hwnd, s, reinterpret_cast<HTREEITEM>(lParam)) ? TRUE : FALSE;
    case TVM_EXPAND:
        return expand(hwnd, s, idOf(reinterpret_cast<HTREEITEM>(lParam)), static_cast<UINT>(wParam), false) ? TRUE
                                                                                                            : FALSE;
    case TVM_GETNEXTITEM:
        return reinterpret_cast<LRESULT>(
            handleOf(nextItem(s, static_cast<UINT>(wParam), idOf(reinterpret_cast<HTREEITEM>(lParam)))));
    case TVM_SELECTITEM: {
        const uint32_t id = idOf(reinterpret_cast<HTREEITEM>(lParam));
        if (wParam == TVGN_CARET)
            return select(hwnd, s, id, TVC_UNKNOWN) ? TRUE : FALSE;
        if (wParam == TVGN_FIRSTVISIBLE) {
            // Unlike TVM_ENSUREVISIBLE this opens no parents, so a hidden item is refused. Near
            // the end the item may not reach the top: with 30 rows and a page of 10, row 25 gives
            // `top` 20.
            const int row = rowOf(rowsOf(s), id);
            if (row < 0)
                return FALSE;
            scrollTo(hwnd, s, row);
            return TRUE;
        }
        return FALSE;
    }
    case TVM_GETITEM:
        return getItem(s, reinterpret_cast<TVITEM*>(lParam));
    case TVM_SETITEM: {
        const auto* in = reinterpret_cast<const TVITEM*>(lParam);
        TreeItem* it = in ? find(s, idOf(in->hItem)) : nullptr;
        if (!it)
            return FALSE;
        fillItem(*it, *in);
        if (in->mask & TVIF_TEXT)
            measureText(hwnd, s, *it);
        // State bits may have opened or closed the item, so the row count can differ even when the
        // text did not change.
        changed(hwnd, s);
        return TRUE;
    }
    case TVM_GETITEMSTATE: {
        const TreeItem* it = find(s, idOf(reinterpret_cast<HTREEITEM>(wParam)));
        return it ? static_cast<LRESULT>(it->state & static_cast<UINT>(lParam)) : 0;
    }
    case TVM_GETCOUNT:
        return static_cast<LRESULT>(s->items.size());
    case TVM_ENSUREVISIBLE:
        return ensureVisible(hwnd, s, idOf(reinterpret_cast<HTREEITEM>(lParam))) ? TRUE : FALSE;
    case TVM_HITTEST: {
        auto* info = reinterpret_cast<TVHITTESTINFO*>(lParam);
        if (!info)
            return 0;
        const uint32_t id = hitTest(hwnd, s, info->pt, info->flags);
        info->hItem = handleOf(id);
        return reinterpret_cast<LRESULT>(info->hItem);
    }
    case TVM_GETITEMRECT: {
        auto* rc = reinterpret_cast<RECT*>(lParam);
        if (!rc)
            return FALSE;
        HTREEITEM h = nullptr;
        // The caller passes the item's handle in the first bytes of the rectangle that receives
        // the result, so it has to be read before the rectangle is written. memcpy avoids reading
        // a RECT through a pointer of another type.
        std::memcpy(&h, rc, sizeof h);
        const uint32_t id = idOf(h);
        if (!shown(s, id))
            return FALSE;
        *rc = itemRect(hwnd, s, rowOf(rowsOf(s), id), id, wParam != 0);
        return TRUE;
    }
    case TVM_GETINDENT:
        return s->indent;
    case TVM_SETINDENT:
        // At least 11, which leaves the 9-pixel button a pixel on each side.
        s->indent = std::max(kButtonSize + 2, static_cast<int>(wParam));
        InvalidateRect(hwnd, nullptr, FALSE);
        return 0;
    case TVM_GETITEMHEIGHT:
        return rowHeight(s);
    case TVM_GETVISIBLECOUNT:
        return pageRows(hwnd, s);
    case TVM_SETIMAGELIST:
        return exchangeImageList(s->imageList, lParam);
    case TVM_GETIMAGELIST:
        return reinterpret_cast<LRESULT>(s->imageList);
    }
    // No value means the message was not answered here, as opposed to an answer of 0.
    return std::nullopt;
}

} // namespace

// A const at namespace scope would be private to this source without `extern`.
extern const WNDPROC treeViewProc = controlProc<TreeState, handleTree>;

} // namespace vtsys::controls
