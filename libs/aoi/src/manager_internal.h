// The AOI manager's list of named areas, its list file, and the actions
// that the manager dialog and the macro commands share.
#ifndef VTAOI32_MANAGER_INTERNAL_H
#define VTAOI32_MANAGER_INTERNAL_H

#include "vtaoi32.h"

#include <cstdint>
#include <list>
#include <string>
#include <string_view>
#include <vector>

namespace aoimgr {

// Names of entries hold at most this many characters, in memory and in
// the list file alike.
constexpr size_t kNameMax = 32;
// Point counts of an entry, in memory and in the list file.
constexpr long kMostPoints = 32000;
// The largest list file read.  An entry takes at most about 770 KB (32,000
// points of " -2147483648 -2147483648"), a box with a 32-character name
// under 80 bytes: 256 MB hold 300 of the largest polygons or 3 million
// boxes, more than any list made by hand or by macro, and the list read
// from them still fits in memory.
constexpr uint64_t kLargestListFile = uint64_t(256) << 20;

struct Entry {
    short type = 0; // 1 rectangle, 2 ellipse, 3 polygon
    std::vector<POINT> points;
    std::string name;
};

// Newest first.  Changed only through the functions below, which keep the
// indexes that make adding, finding by name and making a default name take
// the same time however long the list is.
const std::list<Entry>& entries();
// At the head of the list.
void addFirst(Entry entry);
void removeEntry(const Entry& entry);
void removeAll();
// Replaces the whole list (entries in list order).
void replaceAll(std::list<Entry> list);
void setName(Entry& entry, const std::string& name);
// The position of an entry from the head (0 newest), -1 for none.
long positionOf(const Entry& entry);

// ---- The list file ----------------------------------------------------------
// The text of a list in the file's form.
std::string listText(const std::list<Entry>& list);
// Reads the entries of a list file's text in file order; malformed lines
// and entries are skipped and counted in `skipped`.
std::list<Entry> parseListText(std::string_view text, int& skipped);
// 1 written, 0 for an empty list (the file is removed), negative when the
// file cannot be written (nothing of the old file is lost).
int writeListFile(const std::string& path);
// The number of entries read (the list is replaced), or negative when the
// file cannot be read (the list is kept).  Skipped entries are reported on
// the output window.  why (when given) receives the reason of a failure.
int readListFile(const std::string& path, std::string* why = nullptr);

// The helpers the file's reader uses, for the rest of the manager.
bool startsWithWord(std::string_view text, std::string_view word);
bool decimalIn(std::string_view token, long low, long high, long& value);

// ---- Entries ----------------------------------------------------------------
// True for a name that entries may carry: 1 to kNameMax characters, none
// of them blank or a control character.
bool validName(std::string_view name);
Entry* findByName(std::string_view name);
Entry* findByIndex(long index);
std::string defaultName(short type);
std::string typeWord(short type);

// The results of the actions: 0 done, negative failures.
constexpr int kDone = 0;
constexpr int kNoEntry = AOI_MGR_NO_ENTRY;
constexpr int kNoImage = AOI_MGR_NO_IMAGE;
constexpr int kBadArgument = AOI_MGR_BAD_ARGUMENT;
constexpr int kCancelled = -8;
constexpr int kFileFailed = AOI_MGR_FILE_FAILED;

// Adds the active window's AOI under name (empty: a default name) at the
// head of the list; ask asks before adding a shape the list holds already.
int addCurrentAoi(const std::string& name, bool ask);
int applyEntry(const Entry& entry);
int deleteEntry(Entry& entry);
void deleteAll();
int renameEntry(Entry& entry, const std::string& newName);

// Records a statement of the manager (a macro statement with "ret = ").
void record(const std::string& statement);
// The argument list of a macro command as the main program hands it over
// (the count, then one pointer-wide slot per argument).
struct MacroArgs {
    SHORT argCount;
    WORD reserved;
    LONG_PTR values[20];
};

// Says a failure: on the error output when no one sees the screen.
void sayFailure(const std::string& what);
// A line on the output window.
void outputLine(const std::string& text);

// ---- The dialog ---------------------------------------------------------------
HWND dialog();
void openDialog();
void closeDialog();
// The list box refilled from the list, the buttons updated.
void refreshDialog();
// After an entry was added at the head of the list: shown and selected.
void dialogEntryAdded(const std::string& name);
// After the entry at that position was removed: taken out of the shown
// list, the head selected.
void dialogEntryRemoved(long position);

} // namespace aoimgr

#endif
