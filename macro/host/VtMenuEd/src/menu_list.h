// The menu editor's model of a menu file: one record per line, comment lines
// of the file's header included, read and written through the lexer the
// main program reads menu files with (vtutil/menulex.h).
//
//   menued::MenuList list;
//   std::string description;
//   const menued::ReadResult r = menued::readMenuList(bytes, list, description);
//   if (!r.ok) report(r.message);             // the list is empty then
//   ...edit list...
//   const std::string text = menued::writeMenuList(list, description);
//
// The reader keeps what the main program drops (trailing blanks of fields,
// the two characters "\t" of an accelerator text) and writes numbers and
// flags in one form: decimal numbers, flags as "0x" and four or eight
// upper-case hexadecimal digits.  Comment lines after the first keyword
// line are not kept, so they vanish when the file is written again.
#pragma once

#include "vtutil/menulex.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace menued {

using vtmenu::MenuKind;

// The image-type bits of the flags word (any of them set: the entry needs
// an image of a listed type).
constexpr uint32_t kTypeMask = 0x6B0F;

// One line of a menu file.
struct CListItem {
    int kind = vtmenu::MK_CLEARED;
    bool hidden = false;
    std::string icon;        // F1 of a toolbar button
    std::string text;        // F1 of a menu entry; the keyword of kinds 6, 7, 8, 11, 18-21
    std::string description; // F2
    std::string target;      // module, macro file or help file
    std::string entry;       // macro or COM name
    int32_t number = 0;      // tool number, command id, help topic, hint value
    uint32_t flags = 0;
    uint32_t key = 0;               // identity of the entry (menuKey)
    std::string numberText;         // the number field as written (key of kinds 9 and 13)
    std::vector<std::string> extra; // fields after the listed ones, as read

    // Editor state.
    bool present = false; // reference records: the edited menu holds the entry
    int referenceIndex = -1;
    int depth = 0;
    void* treeItem = nullptr;

    // Same key, target, number and icon, and the same kind.
    bool sameEntry(const CListItem& other) const;
    bool isButton() const;    // kinds 12, 13, 15, 17
    bool isMenuEntry() const; // kinds 1, 3, 4, 5, 9, 10, 14, 16, 22
};

using MenuList = std::vector<CListItem>;

struct ReadResult {
    bool ok = true;
    size_t line = 0;     // the line that refused the file
    std::string message; // why, in words
};

// Reads a whole menu file.  The list is emptied first; on a refusal (an
// unknown keyword, a line longer than 1023 characters, a number or flags
// field that is not a 32-bit number) it is left empty, and the description
// keeps the comment lines read so far.
ReadResult readMenuList(std::string_view data, MenuList& list, std::string& description);

// The file's text: the description as comment lines, then one line per
// record (comments are not written), nested lines indented with tabs.
std::string writeMenuList(const MenuList& list, const std::string& description);

// The line of one record as writeMenuList writes it, without indent and
// line end ("" for records that are not written).
std::string recordLine(const CListItem& item);

// Flags as written: "0x" and four upper-case hexadecimal digits, eight from
// 0x10000 on.
std::string flagsText(uint32_t flags);

// The identity of a record read from a file: the sum of (character code) x
// (position from 0) over its key text.
uint32_t keyOfText(std::string_view text);
uint32_t menuKey(const CListItem& item);

// The line of the check listing (the icon of a toolbar button is made upper
// case in the record); "" for kinds with no listing line.
std::string listingLine(CListItem& item);

// A cleared record: kind 23, no texts, all numbers 0, reference index -1.
CListItem clearedItem();

// Reads the file at `path` into the list; false when it cannot be opened
// (the list and description are then left as they were).  `result` says
// whether the file was taken.
bool loadMenuFile(const std::string& path, MenuList& list, std::string& description, ReadResult& result);
// Replaces the file at `path` with the list: written whole beside it and
// renamed over it, so a failed write leaves the old file as it was.  0, or
// the errno of the failure.
int saveMenuFile(const std::string& path, const MenuList& list, const std::string& description);

} // namespace menued
