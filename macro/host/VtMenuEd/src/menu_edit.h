// What the menu editor does with its two lists: the edited menu and the
// reference menu.  Every operation works on record positions, so the
// dialog only maps tree lines to positions and back.
//
//   menued::compareMenus(reference, edited);          // present flags, reference indices
//   const int at = menued::addFromReference(edited, reference, selectedReference);
//   const menued::MoveResult m = menued::moveRecord(edited, selected, menued::Direction::Up);
//   if (m.beep) MessageBeep(0);
//
// Positions are indices into the lists; -1 is "none".
#pragma once

#include "menu_list.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace menued {

// Nesting depth of every record (open columns, groups and hint blocks
// before it; an end record stands at the depth of its opening line).
void computeDepths(MenuList& list);

// Index of the record that closes the column or group at `first` (the
// nesting of groups is followed); the last record when it is never closed;
// `first` itself for records that open nothing.
size_t blockEnd(const MenuList& list, size_t first);

// The present flag of every reference record and the reference index of
// every edited record.  Records that name no entry of their own (a
// separator, the hint lines) take the index of the record before them; an
// end record the index of the reference end record that closes its block.
void compareMenus(MenuList& reference, MenuList& edited);

// Adds the reference record at `selected` (a column or group with its
// content) to the edited list; records already present are left out, and
// an end record is added only when its column or group was added.  Returns
// the position of the first record added, or -1 when nothing was.
int addFromReference(MenuList& edited, MenuList& reference, size_t selected);

// Removes the record at `selected` (a column or group up to its end
// record); returns the position of the record that followed, -1 for none.
int deleteRecord(MenuList& edited, size_t selected);

// The choices of the new-entry dialog, in its order.
enum class NewChoice { MacroItem = 0, MacroButton = 1, Separator = 2, Column = 3, Group = 4 };
struct NewChoices {
    NewChoice preset = NewChoice::MacroItem;
    unsigned enabled = 0; // bit (1 << choice)
};
NewChoices newEntryChoices(const MenuList& edited, size_t selected);

// Texts of the records the editor makes (strings of the tool).
struct NewTexts {
    std::string macroItemText;
    std::string macroDescription;
    std::string columnText;
    std::string groupText;
};
// Inserts the new record after `selected` (a column or group with its end
// record); returns the position of the new record.  `randomKey` gives the
// non-zero identity of the new entry.
int newEntry(MenuList& edited, size_t selected, NewChoice choice, const NewTexts& texts,
    const std::function<uint32_t()>& randomKey);

enum class Direction { Up, Down };
struct MoveResult {
    bool moved = false;
    bool beep = false; // a toolbar button refused to leave the toolbar
    int selected = -1; // where the moved record is now
};
MoveResult moveRecord(MenuList& edited, size_t selected, Direction direction);

// ---- Trees ---------------------------------------------------------------------
// One line of a tree: the record it shows, its parent line (-1 for a
// top-level line), its text and images.
struct TreeLine {
    size_t record = 0;
    int parent = -1;
    std::string text;
    int image = 0;
    int selectedImage = 0;
};
// The lines of a list; `reference`: images by the present flags.
std::vector<TreeLine> treeLines(const MenuList& list, bool reference);

// ---- Item page -----------------------------------------------------------------
// Check boxes of the item page and the flag bits they show (0 for the boxes
// without a bit: 2019 "any type" and 2033).
uint32_t checkBoxBit(int id);
bool checkBoxChecked(uint32_t flags, int id);
// The flags after a click on check box `id` that left it `checked`.
uint32_t clickCheckBox(uint32_t flags, int id, bool checked);
// The select-all button: every image-type bit set.
uint32_t selectAllTypes(uint32_t flags);
// The flags as the page shows them: "0x" and eight digits.
std::string pageFlagsText(uint32_t flags);

enum class Page { None, Empty, Group, Item };
struct PageChoice {
    Page page = Page::None;
    bool editable = false;
};
// The page of a record selected in the edited tree or the reference tree.
PageChoice pageOf(const CListItem& item, bool inReference);

// Texts of the item page that depend on the kind: the string id of the kind
// name; which of target, number and entry are shown; whether the chooser
// button is offered (on an editable page).
struct ItemPageLayout {
    int kindString = 0;
    bool target = false;
    bool number = false;
    bool entry = false;
    bool chooser = false;
};
ItemPageLayout itemPageLayout(int kind);

// The text of edit control 2015 stored in the record: the text of menu
// entries, icon and text of toolbar buttons.
void storeItemText(CListItem& item, const std::string& text);

} // namespace menued
