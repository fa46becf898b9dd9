// Macro list files (*.mpl) and what the macro player reads from them.
//
//     vtdemo::MacroLists lists;
//     if (vtdemo::LoadMacroLists("/opt/vistrel/scripts/", lists))
//         for (const auto& e : lists.entries) ... e.macroName, e.category ...
//
// A list file names, one line each, a macro file, the macro (sub) to run, a
// category and a description, separated by tabs.  Before the list it may
// hold sections that start with a header line ":name":
//
//     :version               lines skipped up to the next header
//     :comment               the same
//     :description           the list's own description, lines joined by CR LF
//     :categories            "name<TAB>text" lines: categories of the site
//     :list                  list lines up to the end of the file
//
// A file whose first character is no ':' is a list from its first line;
// blank lines at its end are no list lines.  Reading stops at the first
// line that breaks these rules (-7): what was
// taken before stays, but the file gets no list record, so its overview page
// is not offered.  Everything read is kept as values: nothing points into
// the file's text afterwards.  No window code: the fuzzer and the tests use
// this part alone.
#ifndef VTDEMO32_MACROLIST_H
#define VTDEMO32_MACROLIST_H

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vtdemo {

// Category codes of the built-in categories.
enum : int32_t {
    kCategoryBiological = 0,
    kCategoryIndustrial = 1,
    kCategoryDisplay = 2,
    kCategoryDemos = 3, // also the filter "All Demos": everything but the macro tools
    kCategoryMacroTools = 4,
    // A category named in a list line that no "categories" section defined.
    kCategoryUndefined = -100000,
};

// Results of reading one file.
enum : int {
    kListUnreadable = 0, // not opened or not read: nothing taken
    kListRead = 1,       // read to its end inside the list section
    kListStopped = -7,   // stopped at a malformed line or inside a section
};

// A user category; its index i in MacroLists::categories is the code -(i + 1).
struct MacroCategory {
    std::string name;
    std::string text;
};

struct MacroPlayEntry {
    std::string listFile;    // full path of the list file that named the macro
    std::string macroFile;   // as written in the list
    std::string macroName;   // the sub to run; the text the player lists
    std::string description; // "\n" (backslash, n) made CR LF
    int32_t category = 0;
};

// One per file read completely.
struct MacroListRecord {
    std::string path;
    std::string title;       // file name without folder and extension
    std::string description; // the file's "description" section, or empty
};

struct MacroLists {
    std::vector<MacroCategory> categories;
    std::vector<MacroPlayEntry> entries;
    std::vector<MacroListRecord> records;

    void clear()
    {
        categories.clear();
        entries.clear();
        records.clear();
    }
    // The user category of a negative code, or null.
    const MacroCategory* userCategory(int32_t code) const;
};

// Reads the text of one list file (it ends at its first NUL byte) into
// `lists`: kListRead or kListStopped.
int ParseMacroPlayList(std::string_view bytes, const std::string& path, const std::string& title, MacroLists& lists);

// Reads the file `path`: kListUnreadable when it cannot be read, else as
// ParseMacroPlayList.
int ReadMacroPlayList(const std::string& path, const std::string& title, MacroLists& lists);

// Clears `lists` and reads every "*.mpl" file of `folder` (which ends with
// a path separator), in name order without regard to case; 1 when any file
// gave a non-zero result, else 0.
int LoadMacroLists(const std::string& folder, MacroLists& lists);

// The title of a list file: its name without folder and extension.
std::string ListTitle(const std::string& path);

} // namespace vtdemo

#endif // VTDEMO32_MACROLIST_H
