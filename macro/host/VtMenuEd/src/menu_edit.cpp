// The editing operations of the menu editor on its record lists.
#include "menu_edit.h"

#include <cstdio>

namespace menued {

namespace {

using namespace vtmenu;

bool opens(int kind)
{
    return kind == MK_COLUMNBEGIN || kind == MK_GROUP || kind == MK_HINTSBEGIN;
}

bool closes(int kind)
{
    return kind == MK_ENDCOLUMN || kind == MK_ENDGROUP || kind == MK_ENDHINTS;
}

// Kinds whose records name an entry of their own (a key, a target, a
// number or an icon; the end of the file is one of a kind); the others are
// known only by where they stand.
bool hasIdentity(int kind)
{
    switch (kind) {
    case MK_END:
    case MK_COLUMNBEGIN:
    case MK_GROUP:
    case MK_ITEM:
    case MK_SINGLEITEM:
    case MK_PROGITEM:
    case MK_MACROITEM:
    case MK_BUTTON:
    case MK_PROGBUTTON:
    case MK_HELPITEM:
    case MK_MACROBUTTON:
    case MK_COMITEM:
    case MK_COMBUTTON:
    case MK_HTMLHELPITEM:
        return true;
    default:
        return false;
    }
}

// Compares records that hasIdentity leaves out. A type or level also needs the same number and a
// comment the same text. For the remaining kinds, such as separators, an equal kind is enough,
// because the caller has already fixed the place where the two must meet.
bool sameByPlace(const CListItem& a, const CListItem& b)
{
    if (a.kind != b.kind)
        return false;
    if (a.kind == MK_TYPE || a.kind == MK_LEVEL)
        return a.number == b.number;
    if (a.kind == MK_COMMENT)
        return a.text == b.text;
    return true;
}

// Takes the first record that sameEntry accepts, so when a list holds the same entry twice, both
// lookups give the lower index.
int firstSame(const MenuList& list, const CListItem& item)
{
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i].sameEntry(item))
            return static_cast<int>(i);
    return -1;
}

// The opening record of every end record (-1 for end records that close
// nothing and for all other records).
std::vector<int> openers(const MenuList& list)
{
    std::vector<int> out(list.size(), -1);
    // Indexes of the records opened and not yet closed, innermost last.
    std::vector<size_t> open;
    for (size_t i = 0; i < list.size(); ++i) {
        const int kind = list[i].kind;
        if (opens(kind)) {
            open.push_back(i);
            continue;
        }
        if (!closes(kind))
            continue;
        const int wanted = kind == MK_ENDCOLUMN ? MK_COLUMNBEGIN : kind == MK_ENDGROUP ? MK_GROUP : MK_HINTSBEGIN;
        // An end of column also closes the groups left open in it.
        while (!open.empty() && list[open.back()].kind != wanted && kind == MK_ENDCOLUMN)
            open.pop_back();
        // An end record whose opener is not the innermost open one keeps -1 and leaves the stack
        // alone. For example, an MK_ENDGROUP met while only a column is open closes nothing, and
        // the column can still find its own end later.
        if (!open.empty() && list[open.back()].kind == wanted) {
            out[i] = static_cast<int>(open.back());
            open.pop_back();
        }
    }
    return out;
}

// Where each record of `from` stands in `in` (-1 when it is not there).
std::vector<int> matches(const MenuList& from, const MenuList& in)
{
    std::vector<int> out(from.size(), -1);
    const std::vector<int> opener = openers(from);
    for (size_t i = 0; i < from.size(); ++i) {
        const CListItem& r = from[i];
        if (hasIdentity(r.kind)) {
            out[i] = firstSame(in, r);
        } else if (closes(r.kind)) {
            const int o = opener[i];
            // The opener stands before its end record, so out[o] is already settled here.
            if (o >= 0 && out[o] >= 0) {
                const size_t end = blockEnd(in, static_cast<size_t>(out[o]));
                // blockEnd also answers for a block that has no end record, so the kind is checked
                // before its answer counts as a match.
                if (in[end].kind == r.kind)
                    out[i] = static_cast<int>(end);
            }
        } else if (i > 0 && out[i - 1] >= 0) {
            // A separator after an item found at 4 matches only a separator at 5. When the record
            // before it has no match, this one gets none either, even if an equal record stands
            // elsewhere.
            const size_t next = static_cast<size_t>(out[i - 1]) + 1;
            if (next < in.size() && sameByPlace(in[next], r))
                out[i] = static_cast<int>(next);
        } else if (i == 0 && !in.empty() && sameByPlace(in[0], r)) {
            out[i] = 0;
        }
    }
    return out;
}

// `from` is signed so that a caller may pass one less than its own index: for index 0 that is -1,
// the loop does not run and the answer is SIZE_MAX.
size_t searchBack(const MenuList& list, long from, int kindA, int kindB = -1)
{
    for (long i = from; i >= 0; --i)
        if (list[static_cast<size_t>(i)].kind == kindA || list[static_cast<size_t>(i)].kind == kindB)
            return static_cast<size_t>(i);
    return SIZE_MAX;
}

size_t searchForward(const MenuList& list, size_t from, int kindA, int kindB = -1)
{
    for (size_t i = from; i < list.size(); ++i)
        if (list[i].kind == kindA || list[i].kind == kindB)
            return i;
    return SIZE_MAX;
}

// Moves records [first, last] to stand before position `before` of the
// list as it was; returns where the first of them is now.
size_t moveRange(MenuList& list, size_t first, size_t last, size_t before)
{
    MenuList block(list.begin() + static_cast<long>(first), list.begin() + static_cast<long>(last) + 1);
    list.erase(list.begin() + static_cast<long>(first), list.begin() + static_cast<long>(last) + 1);
    const size_t n = last - first + 1;
    // Erasing the block shifts what stood behind it. Moving records 2 to 3 before 6 erases two
    // records, so the insertion point becomes 4, and 4 is also where the block now starts.
    if (before > last)
        before -= n;
    list.insert(list.begin() + static_cast<long>(before), block.begin(), block.end());
    return before;
}

MoveResult moved(size_t at)
{
    MoveResult r;
    r.moved = true;
    r.selected = static_cast<int>(at);
    return r;
}

// Looks only at the records before `at`, so the record at `at` does not count itself. An end of
// column sets the depth to 0 rather than one lower, which also ends groups left open in that
// column.
bool insideColumnOrGroup(const MenuList& list, size_t at)
{
    int depth = 0;
    for (size_t i = 0; i < at && i < list.size(); ++i) {
        const int kind = list[i].kind;
        if (kind == MK_COLUMNBEGIN || kind == MK_GROUP)
            ++depth;
        else if (kind == MK_ENDGROUP && depth > 0)
            --depth;
        else if (kind == MK_ENDCOLUMN)
            depth = 0;
    }
    return depth > 0;
}

// Where the records first..last go when they move one place among the
// items of the columns (SIZE_MAX: nowhere); past the edge of a column they
// go to the end of the column before or to the start of the one after.
size_t itemDestination(const MenuList& list, size_t first, size_t last, bool up)
{
    if (up) {
        if (first == 0)
            return SIZE_MAX;
        // One place means one record, not one block: an item just below an MK_ENDGROUP goes in
        // front of that end record and so becomes the last entry of the group.
        if (list[first - 1].kind != MK_COLUMNBEGIN)
            return first - 1;
        // The record found is the end of the column before, and standing in front of it means
        // being that column's last entry. The first column has no such record, and the answer is
        // SIZE_MAX.
        return first >= 2 ? searchBack(list, static_cast<long>(first) - 2, MK_ENDCOLUMN) : SIZE_MAX;
    }
    // MK_END stays behind everything that moves, so a record directly in front of it cannot go
    // down.
    if (last + 1 >= list.size() || list[last + 1].kind == MK_END)
        return SIZE_MAX;
    // Positions are those of the list before the move, so passing one record takes +2: an item at
    // 5 is put before 7, and moveRange, after taking it out, leaves it at 6.
    if (list[last + 1].kind != MK_ENDCOLUMN)
        return last + 2;
    const size_t next = searchForward(list, last + 2, MK_COLUMNBEGIN);
    return next == SIZE_MAX ? SIZE_MAX : next + 1;
}

// Drops each ampersand, doubled ones too: "A&&B" becomes "AB".
std::string withoutAmpersands(const std::string& text)
{
    std::string out;
    for (char c : text)
        if (c != '&')
            out += c;
    return out;
}

// An entry's text as the program's menus show it: the two characters
// backslash and t split it into the text and its accelerator, shown after
// a tab.  Column and group titles keep them as they are.
std::string shownEntryText(const CListItem& r)
{
    std::string text = withoutAmpersands(r.text);
    if (r.kind == MK_COLUMNBEGIN || r.kind == MK_GROUP)
        return text;
    // Only the first such pair is replaced; a second one stays in the text as it is.
    const size_t split = text.find("\\t");
    if (split != std::string::npos)
        text.replace(split, 2, "\t");
    return text;
}

} // namespace

// Depth is stored in the records, so the functions here that insert, delete or move records call
// this before they return. An end record gets the depth of its opener: column 0, group 1, item 2,
// end of group 1, end of column 0. Surplus end records cannot take the depth below 0.
void computeDepths(MenuList& list)
{
    int depth = 0;
    for (CListItem& r : list) {
        if (closes(r.kind) && depth > 0)
            --depth;
        r.depth = depth;
        if (opens(r.kind))
            ++depth;
    }
}

// Gives the index of the last record of the block, inclusive. A record that opens nothing is its
// own block, and an index past the end comes back unchanged, so callers check the range before
// they use the result.
size_t blockEnd(const MenuList& list, size_t first)
{
    if (first >= list.size())
        return first;
    const int kind = list[first].kind;
    if (!opens(kind))
        return first;
    const int end = kind == MK_COLUMNBEGIN ? MK_ENDCOLUMN : kind == MK_GROUP ? MK_ENDGROUP : MK_ENDHINTS;
    // Counts the inner blocks still open. With groups at 2 and 3 and ends at 5 and 7, the count is
    // 1 when 5 is reached, which closes the inner group, and 0 at 7, which is returned. Columns
    // are not counted: the first end of column closes them.
    int open = 0;
    for (size_t i = first + 1; i < list.size(); ++i) {
        if (kind == MK_GROUP && list[i].kind == MK_ENDCOLUMN)
            return i - 1; // a group left open ends with its column
        if (list[i].kind == kind && kind != MK_COLUMNBEGIN)
            ++open;
        else if (list[i].kind == end && open-- == 0)
            return i;
    }
    // Without an end record the block runs to the last record of the list. Callers that need a
    // real end check the kind of the record returned.
    return list.size() - 1;
}

// Links the lists both ways: `present` tells whether a reference record is in the edited menu, and
// `referenceIndex` tells which reference record an edited one corresponds to. The edited side is
// filled front to back, since end records and records known by place read the index of an earlier
// record.
void compareMenus(MenuList& reference, MenuList& edited)
{
    const std::vector<int> inEdited = matches(reference, edited);
    for (size_t i = 0; i < reference.size(); ++i)
        if (reference[i].kind != MK_ENDGROUP && reference[i].kind != MK_ENDCOLUMN)
            reference[i].present = inEdited[i] >= 0;
    const std::vector<int> opener = openers(edited);
    for (size_t i = 0; i < edited.size(); ++i) {
        CListItem& r = edited[i];
        if (hasIdentity(r.kind)) {
            r.referenceIndex = firstSame(reference, r);
        } else if (closes(r.kind)) {
            r.referenceIndex = -1;
            const int o = opener[i];
            if (o >= 0 && edited[o].referenceIndex >= 0) {
                const size_t end = blockEnd(reference, static_cast<size_t>(edited[o].referenceIndex));
                if (reference[end].kind == r.kind)
                    r.referenceIndex = static_cast<int>(end);
            }
        } else {
            // A record known only by place takes the index of the one before it. A comment after
            // an item with index 7 gets 7 too, so addFromReference, which takes the later of
            // equals, inserts behind the comment and does not part it from its item.
            r.referenceIndex = i > 0 ? edited[i - 1].referenceIndex : -1;
        }
    }
}

int addFromReference(MenuList& edited, MenuList& reference, size_t selected)
{
    if (selected >= reference.size())
        return -1;
    // The insertion places below are chosen by referenceIndex, which may be out of date after
    // earlier edits, so it is worked out again first.
    compareMenus(reference, edited);
    // Only whether an entry is negative is used later. The positions themselves stop being right
    // as soon as a record is inserted.
    const std::vector<int> inEdited = matches(reference, edited);
    const size_t last = reference[selected].kind == MK_COLUMNBEGIN || reference[selected].kind == MK_GROUP
        ? blockEnd(reference, selected)
        : selected;
    // One flag for each column or group still open in the range, telling whether its opening
    // record was copied. The end record follows that flag, so a group already in the edited menu
    // gets its missing items without a second end record.
    std::vector<bool> openerAdded;
    int first = -1;
    for (size_t i = selected; i <= last; ++i) {
        CListItem& r = reference[i];
        bool add = false;
        if (closes(r.kind) && r.kind != MK_ENDHINTS) {
            // No opener in the range: an end record selected by itself adds nothing.
            if (openerAdded.empty())
                continue;
            add = openerAdded.back();
            openerAdded.pop_back();
        } else {
            add = inEdited[i] < 0;
            if (r.kind == MK_COLUMNBEGIN || r.kind == MK_GROUP)
                openerAdded.push_back(add);
        }
        if (!add)
            continue;
        CListItem copy = r;
        copy.present = false;
        // The copy carries its reference index at once, so the next record added finds it as its
        // predecessor and a whole block keeps its order.
        copy.referenceIndex = static_cast<int>(i);
        copy.treeItem = nullptr;
        size_t at = 0;
        if (!edited.empty()) {
            // After the record of the greatest reference index below this
            // one (the later of equals); after the first record when none.
            int best = -1;
            size_t after = 0;
            for (size_t j = 0; j < edited.size(); ++j) {
                const int ri = edited[j].referenceIndex;
                if (ri >= 0 && ri < static_cast<int>(i) && ri >= best) {
                    best = ri;
                    after = j;
                }
            }
            // With edited indexes 0, 3, 8 and reference record 5 to add, the best is 3 at position
            // 1, so the copy goes to 2.
            at = after + 1;
        }
        edited.insert(edited.begin() + static_cast<long>(at), copy);
        r.present = true;
        if (first < 0)
            first = static_cast<int>(at);
    }
    computeDepths(edited);
    return first;
}

// A column or group goes with its whole contents. The index returned is that of the record that
// moved up into the gap, so the caller can select it; -1 means that nothing was deleted or that
// nothing follows.
int deleteRecord(MenuList& edited, size_t selected)
{
    if (selected >= edited.size())
        return -1;
    const int kind = edited[selected].kind;
    const size_t last = kind == MK_COLUMNBEGIN || kind == MK_GROUP ? blockEnd(edited, selected) : selected;
    edited.erase(edited.begin() + static_cast<long>(selected), edited.begin() + static_cast<long>(last) + 1);
    computeDepths(edited);
    return selected < edited.size() ? static_cast<int>(selected) : -1;
}

// The kind of the selected record decides what may be inserted next to it. Kinds not named below,
// and a selection out of range, keep all five choices.
NewChoices newEntryChoices(const MenuList& edited, size_t selected)
{
    constexpr auto bit = [](NewChoice c) { return 1u << static_cast<unsigned>(c); };
    NewChoices c;
    c.enabled = 0x1F;
    if (selected >= edited.size())
        return c;
    const CListItem& r = edited[selected];
    const bool separatorInside = r.kind == MK_SEPARATOR && insideColumnOrGroup(edited, selected);
    const bool separatorOutside = r.kind == MK_SEPARATOR && !separatorInside;
    if (r.kind == MK_COLUMNBEGIN) {
        c.preset = NewChoice::Column;
        c.enabled = bit(NewChoice::Column);
    } else if (r.kind == MK_GROUP || r.kind == MK_ITEM || r.kind == MK_PROGITEM || r.kind == MK_COMITEM
        || separatorInside) {
        c.preset = NewChoice::MacroItem;
        c.enabled = bit(NewChoice::MacroItem) | bit(NewChoice::Separator) | bit(NewChoice::Group);
    } else if (r.isButton() || separatorOutside) {
        c.preset = NewChoice::MacroButton;
        c.enabled = bit(NewChoice::MacroButton) | bit(NewChoice::Separator);
    }
    return c;
}

int newEntry(MenuList& edited, size_t selected, NewChoice choice, const NewTexts& texts,
    const std::function<uint32_t()>& randomKey)
{
    if (selected >= edited.size())
        return -1;
    const NewChoices allowed = newEntryChoices(edited, selected);
    if (!(allowed.enabled & (1u << static_cast<unsigned>(choice))))
        return -1;
    // The narrower sets hold at most three choices, so all five bits together mean that the
    // selected kind set no limit.
    const bool otherKind = allowed.enabled == 0x1F;
    CListItem r = clearedItem();
    CListItem end = clearedItem();
    switch (choice) {
    case NewChoice::MacroItem:
        r.kind = MK_MACROITEM;
        r.text = texts.macroItemText;
        r.description = texts.macroDescription;
        break;
    case NewChoice::MacroButton:
        r.kind = MK_MACROBUTTON;
        r.icon = "HAPPY";
        r.description = texts.macroDescription;
        break;
    case NewChoice::Separator:
        r.kind = MK_SEPARATOR;
        r.text = "separator";
        break;
    case NewChoice::Column:
        r.kind = MK_COLUMNBEGIN;
        r.text = texts.columnText;
        end.kind = MK_ENDCOLUMN;
        end.text = "endcolumn";
        break;
    case NewChoice::Group:
        r.kind = MK_GROUP;
        r.text = texts.groupText;
        end.kind = MK_ENDGROUP;
        end.text = "endgroup";
        break;
    }
    // A key of 0 is not accepted, so the source is asked again until it gives another value.
    // Without a source the key is 1.
    do
        r.key = randomKey ? randomKey() : 1;
    while (r.key == 0);
    size_t at = selected + 1;
    if (otherKind && choice == NewChoice::MacroButton) {
        // Buttons follow the columns.
        const size_t columnEnd = searchForward(edited, selected + 1, MK_ENDCOLUMN);
        // When no column ends after the selection, the button stays directly behind the selected
        // record.
        if (columnEnd != SIZE_MAX)
            at = columnEnd + 1;
    }
    edited.insert(edited.begin() + static_cast<long>(at), r);
    if (end.kind != MK_CLEARED)
        edited.insert(edited.begin() + static_cast<long>(at) + 1, end);
    computeDepths(edited);
    return static_cast<int>(at);
}

// Each kind has its own idea of one place: a column passes a whole column, while groups, items and
// buttons pass one record. The destination is worked out on the unchanged list, and depths are
// renewed only after a move.
MoveResult moveRecord(MenuList& list, size_t i, Direction direction)
{
    MoveResult none;
    if (i >= list.size())
        return none;
    const int kind = list[i].kind;
    const bool up = direction == Direction::Up;
    const long li = static_cast<long>(i);
    MoveResult result;
    if (kind == MK_COLUMNBEGIN) {
        const size_t end = blockEnd(list, i);
        if (up) {
            const size_t previous = i > 0 ? searchBack(list, li - 1, MK_COLUMNBEGIN) : SIZE_MAX;
            if (previous == SIZE_MAX)
                return none;
            result = moved(moveRange(list, i, end, previous));
        } else {
            const size_t next = searchForward(list, end + 1, MK_COLUMNBEGIN);
            // The next column must have its own end record. For an open one blockEnd gives the
            // last record of the list, and the column moved would land behind it.
            if (next == SIZE_MAX || list[blockEnd(list, next)].kind != MK_ENDCOLUMN)
                return none;
            result = moved(moveRange(list, i, end, blockEnd(list, next) + 1));
        }
    } else if (kind == MK_GROUP) {
        const size_t end = blockEnd(list, i);
        const size_t before = itemDestination(list, i, end, up);
        if (before == SIZE_MAX)
            return none;
        result = moved(moveRange(list, i, end, before));
    } else if (kind == MK_SINGLEITEM) {
        // The search starts past a neighbour that is itself a stop.
        const auto stop = [&](size_t at) {
            const int k = list[at].kind;
            return k == MK_COLUMNBEGIN || k == MK_SINGLEITEM || k == MK_ENDCOLUMN;
        };
        if (up) {
            if (i == 0)
                return none;
            // With MK_SINGLEITEM records at 3, 4 and 5, moving 5 up skips 4 and finds 3, so the
            // record goes to 4. A search starting at 4 would find 4 and put the record back at 5.
            const long from = stop(i - 1) ? li - 2 : li - 1;
            const size_t found = from >= 0 ? searchBack(list, from, MK_COLUMNBEGIN, MK_SINGLEITEM) : SIZE_MAX;
            if (found == SIZE_MAX)
                return none;
            result = moved(moveRange(list, i, i, found + 1));
        } else {
            if (i + 1 >= list.size())
                return none;
            const size_t from = stop(i + 1) ? i + 2 : i + 1;
            const size_t found = searchForward(list, from, MK_ENDCOLUMN, MK_SINGLEITEM);
            if (found == SIZE_MAX)
                return none;
            result = moved(moveRange(list, i, i, found + 1));
        }
    } else if (list[i].isButton()) {
        if (up) {
            if (i == 0)
                return none;
            // Buttons do not go up into a column: at its end record the move is refused and the
            // caller is told to beep.
            if (list[i - 1].kind == MK_ENDCOLUMN) {
                none.beep = true;
                return none;
            }
            result = moved(moveRange(list, i, i, i - 1));
        } else {
            if (i + 1 >= list.size() || list[i + 1].kind == MK_END)
                return none;
            result = moved(moveRange(list, i, i, i + 2));
        }
    } else {
        const size_t before = itemDestination(list, i, i, up);
        if (before == SIZE_MAX)
            return none;
        result = moved(moveRange(list, i, i, before));
    }
    computeDepths(list);
    return result;
}

// Turns the flat list into tree lines. `parent` is an index into the lines returned, not into the
// records, and a parent stands before its children, so the tree can be filled in one pass.
std::vector<TreeLine> treeLines(const MenuList& list, bool reference)
{
    std::vector<TreeLine> out;
    std::vector<int> open; // lines of the open columns and groups
    std::vector<int> openKind;
    for (size_t i = 0; i < list.size(); ++i) {
        const CListItem& r = list[i];
        switch (r.kind) {
        case MK_ENDGROUP:
            if (!openKind.empty() && openKind.back() == MK_GROUP) {
                open.pop_back();
                openKind.pop_back();
            }
            continue;
        case MK_ENDCOLUMN:
            // Also takes off the groups left open in the column, so that later lines do not hang
            // under them.
            while (!openKind.empty()) {
                const int k = openKind.back();
                open.pop_back();
                openKind.pop_back();
                if (k == MK_COLUMNBEGIN)
                    break;
            }
            continue;
        case MK_COMMENT:
        case MK_HINTSBEGIN:
        case MK_TYPE:
        case MK_LEVEL:
        case MK_ENDHINTS:
        case MK_CLEARED:
            continue;
        default:
            break;
        }
        TreeLine line;
        line.record = i;
        line.parent = open.empty() ? -1 : open.back();
        if (r.kind == MK_SEPARATOR)
            line.text = "-";
        else if (r.isButton())
            line.text = withoutAmpersands(r.description);
        else if (r.kind == MK_END)
            line.text = "end";
        else
            line.text = shownEntryText(r);
        const bool button = r.isButton();
        // Only the reference tree tells present from absent entries; lines of the edited tree get
        // the images for present ones.
        const bool shownPresent = !reference || r.present;
        if (button) {
            line.image = shownPresent ? 7 : 5;
            line.selectedImage = shownPresent ? 6 : 4;
        } else {
            line.image = shownPresent ? 3 : 1;
            line.selectedImage = shownPresent ? 2 : 0;
        }
        out.push_back(line);
        if (r.kind == MK_COLUMNBEGIN || r.kind == MK_GROUP) {
            open.push_back(static_cast<int>(out.size()) - 1);
            openKind.push_back(r.kind);
        }
    }
    return out;
}

// Gives 0 for ids that stand for no single bit, among them 2019, which the two functions below
// handle before they come here.
uint32_t checkBoxBit(int id)
{
    switch (id) {
    case 2020:
        return 0x2;
    case 2021:
        return 0x100;
    case 2022:
        return 0x800;
    case 2023:
        return 0x200;
    case 2024:
        return 0x4;
    case 2025:
        return 0x8;
    case 2026:
        return 0x2000;
    case 2027:
        return 0x4000;
    case 2035:
        return 0x400;
    case 2028:
        return 0x40000;
    case 2029:
        return 0x20000;
    case 2030:
        return 0x10000;
    case 2031:
        return 0x100000;
    case 2032:
        return 0x200000;
    default:
        return 0;
    }
}

bool checkBoxChecked(uint32_t flags, int id)
{
    // Box 2019 has no bit of its own: it is checked exactly when no bit of kTypeMask is set.
    if (id == 2019)
        return (flags & kTypeMask) == 0;
    const uint32_t bit = checkBoxBit(id);
    return bit != 0 && (flags & bit) != 0;
}

uint32_t clickCheckBox(uint32_t flags, int id, bool checked)
{
    // Checking 2019 clears the type bits. Unchecking it changes nothing, since there is no bit to
    // say which type should take its place.
    if (id == 2019)
        return checked ? flags & ~kTypeMask : flags;
    const uint32_t bit = checkBoxBit(id);
    if (!bit)
        return flags;
    // With flags 0x102, unchecking 2021 takes away 0x100 and leaves 0x2.
    return checked ? flags | bit : flags & ~bit;
}

uint32_t selectAllTypes(uint32_t flags)
{
    return flags | kTypeMask;
}

std::string pageFlagsText(uint32_t flags)
{
    // The text is ten characters and the closing zero, so it fits: 0x102 gives 0x00000102.
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "0x%08X", flags);
    return buffer;
}

PageChoice pageOf(const CListItem& item, bool inReference)
{
    PageChoice c;
    switch (item.kind) {
    case MK_COLUMNBEGIN:
    case MK_GROUP:
        c = {Page::Group, true};
        break;
    case MK_MACROITEM:
    case MK_MACROBUTTON:
        c = {Page::Item, true};
        break;
    case MK_ITEM:
    case MK_SINGLEITEM:
    case MK_PROGITEM:
    case MK_BUTTON:
    case MK_PROGBUTTON:
    case MK_HELPITEM:
    case MK_COMITEM:
    case MK_HTMLHELPITEM:
    case MK_COMBUTTON:
        c = {Page::Item, false};
        break;
    default:
        c = {Page::Empty, false};
        break;
    }
    // Entries of the reference menu are only shown, even of kinds that can be changed in the
    // edited menu.
    if (inReference)
        c.editable = false;
    return c;
}

ItemPageLayout itemPageLayout(int kind)
{
    ItemPageLayout l;
    switch (kind) {
    case MK_ITEM:
    case MK_BUTTON:
        l.kindString = 1010;
        break;
    case MK_SINGLEITEM:
        l.kindString = 1011;
        break;
    case MK_PROGITEM:
    case MK_PROGBUTTON:
        l.kindString = 1012;
        break;
    case MK_MACROITEM:
    case MK_MACROBUTTON:
        l.kindString = 1006;
        break;
    case MK_HELPITEM:
        l.kindString = 1015;
        break;
    case MK_COMITEM:
    case MK_COMBUTTON:
        l.kindString = 1009;
        break;
    case MK_HTMLHELPITEM:
        l.kindString = 1016;
        break;
    default:
        break;
    }
    l.target = kind != MK_PROGITEM && kind != MK_PROGBUTTON;
    l.number
        = kind == MK_ITEM || kind == MK_SINGLEITEM || kind == MK_PROGITEM || kind == MK_BUTTON || kind == MK_PROGBUTTON;
    l.entry = kind == MK_MACROITEM || kind == MK_MACROBUTTON || kind == MK_COMITEM || kind == MK_COMBUTTON;
    l.chooser = kind == MK_MACROITEM || kind == MK_HELPITEM || kind == MK_MACROBUTTON || kind == MK_COMITEM
        || kind == MK_COMBUTTON || kind == MK_HTMLHELPITEM;
    return l;
}

// For buttons the text is the icon's name and is stored in both fields, which keeps them equal.
// Kinds not listed, such as MK_SINGLEITEM and the help items, ignore the new text.
void storeItemText(CListItem& item, const std::string& text)
{
    switch (item.kind) {
    case MK_ITEM:
    case MK_PROGITEM:
    case MK_MACROITEM:
    case MK_COMITEM:
        item.text = text;
        break;
    case MK_BUTTON:
    case MK_PROGBUTTON:
    case MK_MACROBUTTON:
    case MK_COMBUTTON:
        item.icon = text;
        item.text = text;
        break;
    default:
        break;
    }
}

} // namespace menued
