// The AOI manager's list of named areas and its list file.
//
// List file (plain text, CR LF lines), per entry in list order:
//   "<type word> 0 <count> <name>" followed by " <x> <y>" per point; once a
//   line passes 75 characters it is written out and the next pair starts a
//   new line (which therefore begins with a blank).  The "0" is ignored on
//   reading.  Rectangles and ellipses keep two points (top-left and
//   bottom-right corner), polygons their vertices.
//
// The type words written are always "Rectangle", "Ellipse" and "Polygon";
// reading accepts the Japanese words of older lists too, in Shift-JIS or
// UTF-8.  A name has 1 to 32 characters without blanks, a count is 1 to
// 32,000 (two points for rectangles and ellipses, at least three for
// polygons).
#include "aoi_internal.h"
#include "manager_internal.h"
#include "vtbase/file.h"
#include "vtbase/safefile.h"

#include "vtproto/appmsg.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <map>
#include <string>
#include <unordered_map>

namespace aoimgr {

namespace {

std::string listFilePath()
{
    // Beside the user's profile (the settings folder), never in the
    // program's folder.
    char profile[REQ_TEXT_BUFFER_SIZE] = {};
    aoi::request(REQ_GET_PROFILE_PATH, reinterpret_cast<LPARAM>(profile));
    std::string path(profile, strnlen(profile, sizeof profile - 1));
    const size_t slash = path.find_last_of("/\\");
    path = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
    return path + AOI_SETTINGS_FILE;
}

// The entries, newest first, and what is kept beside them so that no
// action walks the whole list: the entry of each name, and for each type
// the numbers of the names "<type word><number>" (a default name is the
// type word and one more than the largest).
struct ListStore {
    std::list<Entry> list;
    // The first entry of each name (a list file may hold a name twice) and
    // how many entries carry it.
    struct Named {
        std::list<Entry>::iterator first;
        size_t count = 0;
    };
    std::unordered_map<std::string, Named> byName;
    // Indexed by type - 1: number -> entries that carry it.
    std::map<long, size_t> numbers[3];
    // The last position asked for, so that walking the list one step at a
    // time ("<first>", "<next>", the names by index) is not a walk from the
    // head at every step.  Forgotten at every change.
    long cursorIndex = -1;
    std::list<Entry>::iterator cursor;
};

ListStore& store()
{
    static ListStore s;
    return s;
}

// The number of a name "<type word><digits>" of that type, or -1.
long numberOfName(std::string_view name, short type)
{
    const std::string word = typeWord(type);
    if (word.empty() || !startsWithWord(name, word))
        return -1;
    const std::string_view digits = name.substr(word.size());
    long v = 0;
    if (digits.empty() || digits.find_first_not_of("0123456789") != std::string_view::npos
        || !decimalIn(digits, 0, 1000000000L, v))
        return -1;
    return v;
}

void indexName(std::list<Entry>::iterator it, bool atHead)
{
    ListStore& s = store();
    auto& named = s.byName[it->name];
    if (named.count == 0 || atHead)
        named.first = it;
    ++named.count;
    for (short t = 1; t <= 3; ++t)
        if (const long v = numberOfName(it->name, t); v >= 0)
            ++s.numbers[t - 1][v];
}

void unindexName(std::list<Entry>::iterator it)
{
    ListStore& s = store();
    for (short t = 1; t <= 3; ++t) {
        if (const long v = numberOfName(it->name, t); v >= 0) {
            auto& numbers = s.numbers[t - 1];
            if (const auto n = numbers.find(v); n != numbers.end() && --n->second == 0)
                numbers.erase(n);
        }
    }
    const auto named = s.byName.find(it->name);
    if (named == s.byName.end())
        return;
    if (--named->second.count == 0) {
        s.byName.erase(named);
        return;
    }
    // Another entry of that name (only a list file gives two): the first
    // one after this one becomes the one found by name.
    if (named->second.first == it) {
        auto next = std::next(it);
        while (next != s.list.end() && next->name != it->name)
            ++next;
        named->second.first = next;
    }
}

void rebuildIndexes()
{
    ListStore& s = store();
    s.byName.clear();
    for (auto& numbers : s.numbers)
        numbers.clear();
    for (auto it = s.list.begin(); it != s.list.end(); ++it)
        indexName(it, false);
    s.cursorIndex = -1;
}

// The entry's place in the list, found by its name.
std::list<Entry>::iterator iteratorOf(const Entry& entry)
{
    ListStore& s = store();
    const auto named = s.byName.find(entry.name);
    if (named == s.byName.end())
        return s.list.end();
    for (auto it = named->second.first; it != s.list.end(); ++it)
        if (&*it == &entry)
            return it;
    return s.list.end();
}

} // namespace

const std::list<Entry>& entries()
{
    return store().list;
}

void addFirst(Entry entry)
{
    ListStore& s = store();
    s.list.push_front(std::move(entry));
    indexName(s.list.begin(), true);
    s.cursorIndex = -1;
}

void removeEntry(const Entry& entry)
{
    ListStore& s = store();
    const auto it = iteratorOf(entry);
    if (it == s.list.end())
        return;
    unindexName(it);
    s.list.erase(it);
    s.cursorIndex = -1;
}

void removeAll()
{
    replaceAll({});
}

void replaceAll(std::list<Entry> list)
{
    store().list = std::move(list);
    rebuildIndexes();
}

void setName(Entry& entry, const std::string& name)
{
    const auto it = iteratorOf(entry);
    if (it == store().list.end())
        return;
    unindexName(it);
    it->name = name;
    // Where the entry stands decides whether it is the first of its name.
    auto& named = store().byName[name];
    const bool first = named.count == 0 || positionOf(*it) < positionOf(*named.first);
    if (named.count == 0 || first)
        named.first = it;
    ++named.count;
    for (short t = 1; t <= 3; ++t)
        if (const long v = numberOfName(name, t); v >= 0)
            ++store().numbers[t - 1][v];
    store().cursorIndex = -1;
}

long positionOf(const Entry& entry)
{
    long index = 0;
    for (const Entry& e : store().list) {
        if (&e == &entry)
            return index;
        ++index;
    }
    return -1;
}

int writeListFile(const std::string& path)
{
    const auto& list = entries();
    if (list.empty()) {
        std::remove(path.c_str());
        return 0;
    }
    // Written beside the old file and renamed over it, so a failed write
    // keeps the previous list.
    if (vtbase::writeFileSafely(path, listText(list)) != 0) {
        sayFailure("the AOI list cannot be written to \"" + path + "\"");
        return kFileFailed;
    }
    return 1;
}

int readListFile(const std::string& path, std::string* why)
{
    std::string text;
    if (const int err = vtbase::readRegularFile(path, text, kLargestListFile)) {
        if (why)
            *why = vtbase::fileProblem(err, kLargestListFile);
        sayFailure(vtbase::fileReadFailure("the AOI list", path, err, kLargestListFile));
        return kFileFailed;
    }
    int skipped = 0;
    replaceAll(parseListText(text, skipped));
    if (skipped > 0)
        outputLine("AOI list \"" + path + "\": " + std::to_string(skipped) + " malformed "
            + (skipped == 1 ? "entry" : "entries") + " skipped");
    return static_cast<int>(entries().size());
}

Entry* findByName(std::string_view name)
{
    ListStore& s = store();
    const auto named = s.byName.find(std::string(name));
    return named == s.byName.end() ? nullptr : &*named->second.first;
}

Entry* findByIndex(long index)
{
    ListStore& s = store();
    if (index < 0 || index >= static_cast<long>(s.list.size()))
        return nullptr;
    // From the head, the tail or the last position, whichever is nearest.
    const long size = static_cast<long>(s.list.size());
    long at = 0;
    auto it = s.list.begin();
    if (size - 1 - index < index) {
        at = size - 1;
        it = std::prev(s.list.end());
    }
    if (s.cursorIndex >= 0 && std::labs(s.cursorIndex - index) < std::labs(at - index)) {
        at = s.cursorIndex;
        it = s.cursor;
    }
    for (; at < index; ++at)
        ++it;
    for (; at > index; --at)
        --it;
    s.cursorIndex = index;
    s.cursor = it;
    return &*it;
}

std::string defaultName(short type)
{
    const auto& numbers = store().numbers[type >= 1 && type <= 3 ? type - 1 : 0];
    const long counter = numbers.empty() ? 1 : std::max(1L, numbers.rbegin()->first + 1);
    return typeWord(type) + std::to_string(counter);
}

} // namespace aoimgr

VT_EXPORT LONG AoiRestoreFromFile(HWND mainWindow)
{
    aoi::setMainWindow(mainWindow);
    // No list saved yet is the usual first start, not a failure to say.
    const std::string path = aoimgr::listFilePath();
    if (!vtbase::pathExists(path))
        return 0;
    return aoimgr::readListFile(path) >= 0 ? 1 : 0;
}

VT_EXPORT LONG AoiSaveToFile(HWND mainWindow)
{
    aoi::setMainWindow(mainWindow);
    const int written = aoimgr::writeListFile(aoimgr::listFilePath());
    aoimgr::removeAll();
    return written > 0 ? 1 : 0;
}

VT_EXPORT LONG AoiListCount(void)
{
    return static_cast<LONG>(aoimgr::entries().size());
}
