// The utility commands that run in the caller's process: VtStAutoName,
// VtStSearchDir, VtListPts and VtMorePts.  Paths may separate their parts
// with '\' or '/'.
#include "failure.h"
#include "localutil.h"
#include "capacity.h"
#include "macrostub.h"

#include "vtimg/exportguard.h"
#include "vtsys/commdlg.h"
#include "vtutil/files.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <mutex>
#include <string>
#include <vector>

namespace {

constexpr size_t kMaxPath = 259; // characters of a name, without the NUL

bool isSeparator(char c)
{
    return c == '\\' || c == '/';
}

// Copies at most kMaxPath characters and a NUL; false, writing nothing,
// when the caller's buffer is known to be too small for them.
bool putName(char* destination, const std::string& name)
{
    return vtmcall::putCallerText(destination, name, kMaxPath + 1) == 0;
}

std::string limited(const char* text)
{
    if (!text)
        return {};
    return std::string(text, strnlen(text, kMaxPath));
}

// The folder of a path without a trailing separator: a path that names an
// existing file loses its last part.
std::string folderOf(std::string path)
{
    if (waccess(path.c_str())) {
        const size_t last = path.find_last_of("\\/");
        path.erase(last == std::string::npos ? 0 : last);
    }
    if (!path.empty() && isSeparator(path.back()))
        path.pop_back();
    return path;
}

// ---- The point list --------------------------------------------------------
// The library keeps every point itself (VtProfSetAttr sends that copy) and
// writes each into the caller's array while the array has room for it.
struct PointList {
    std::mutex lock;
    bool started = false;
    LONG* array = nullptr;    // written while the call that gave it runs
    uint32_t kept = 0;        // a macro's array, written in later calls
    size_t capacity = 0;      // values (two per point) the caller's array holds
    bool strict = false;      // a text that does not fit is refused whole
    size_t touched = 0;       // values of the array the last parse reached
    std::vector<LONG> points; // x, y of every complete point
};

PointList& pointList()
{
    static PointList list;
    return list;
}

void store(PointList& list, size_t index, int coordinate, LONG value)
{
    const size_t at = 2 * index + static_cast<size_t>(coordinate);
    list.touched = std::max(list.touched, at + 1);
    if (at >= list.capacity)
        return;
    if (list.array)
        list.array[at] = value;
    else
        vtmcall::writeKeptArray(list.kept, at * sizeof(LONG), &value, sizeof value);
}

// Tokens of at most 30 characters separated by spaces and tabs, up to the
// end of the first line; they alternate x and y.  A trailing x without its
// y is dropped (the next call overwrites it in the caller's array).
void parsePoints(PointList& list, const char* text)
{
    constexpr size_t kTokenMax = 30;
    char token[kTokenMax + 1];
    size_t length = 0;
    bool haveX = false;
    LONG x = 0;
    auto finish = [&] {
        token[length] = '\0';
        length = 0;
        const LONG v = std::atoi(token);
        const size_t index = list.points.size() / 2;
        if (!haveX) {
            x = v;
            haveX = true;
            store(list, index, 0, v);
        } else {
            list.points.push_back(x);
            list.points.push_back(v);
            store(list, index, 1, v);
            haveX = false;
        }
    };
    for (const char* p = text ? text : ""; *p && *p != '\r' && *p != '\n'; ++p) {
        if (*p == ' ' || *p == '\t') {
            if (length > 0)
                finish();
        } else if (length == kTokenMax) {
            finish(); // the 31st character ends the token and is dropped
        } else {
            token[length++] = *p;
        }
    }
    if (length > 0 && haveX)
        finish();
}

// True when parsing text from the list's present end writes nothing past
// the caller's array.
bool textFits(const PointList& list, const char* text)
{
    PointList probe;
    probe.points = list.points;
    parsePoints(probe, text);
    return probe.touched <= list.capacity;
}

LONG publish(PointList& list)
{
    MacroPointList& shared = macroPointList();
    const size_t total = list.points.size() / 2;
    shared.start = list.points.empty() ? nullptr : list.points.data();
    shared.total = static_cast<LONG>(std::min<size_t>(total, std::numeric_limits<LONG>::max()));
    shared.write = nullptr; // points are added through VtMorePts only
    return shared.total;
}

} // namespace

namespace {
constexpr const char* kNoRoom = "the name does not fit in the string the macro passed";
} // namespace

VT_EXPORT LONG VtStAutoName(const char* templ, LONG number, char* destination)
{
    if (!destination)
        return 0;
    const std::string name = limited(templ);
    const int n = static_cast<SHORT>(number);
    char digits[16];
    std::string result;
    const size_t hash = name.rfind('#');
    if (hash != std::string::npos) {
        size_t first = hash;
        while (first > 0 && name[first - 1] == '#')
            --first;
        const size_t run = hash - first + 1;
        if (run <= 8)
            std::snprintf(digits, sizeof digits, "%0*d", static_cast<int>(run), n);
        else
            std::snprintf(digits, sizeof digits, "%d", n);
        result = name.substr(0, first) + digits + name.substr(hash + 1);
    } else {
        std::snprintf(digits, sizeof digits, "%d", n);
        const size_t dot = name.rfind('.');
        if (dot != std::string::npos && !isSeparator(name[dot + 1 < name.size() ? dot + 1 : dot]))
            result = name.substr(0, dot) + digits + name.substr(dot);
        else
            result = name + digits;
    }
    return putName(destination, result) ? 0 : vtmcall::sayFailure("VtStAutoName", MCR_DOES_NOT_FIT, kNoRoom);
}

VT_EXPORT LONG VtStSearchDir(const char* folder, const char* pattern, LONG index, char* destination)
try {
    const std::string base = limited(folderOf(limited(folder)).c_str());
    const char separator = base.find('\\') != std::string::npos ? '\\' : '/';
    const std::string search = base + separator + (pattern && *pattern ? limited(pattern) : std::string("*.*"));
    if (search.size() > kMaxPath)
        return 0;
    const int wanted = static_cast<SHORT>(index);
    WIN32_FIND_DATA found {};
    HANDLE find = FindFirstFile(search.c_str(), &found);
    if (find == INVALID_HANDLE_VALUE)
        return 0;
    WIN32_FIND_DATA entry = found;
    bool have = wanted == 0 || wanted == -1;
    for (int seen = 0; wanted != 0 && FindNextFile(find, &found);) {
        ++seen;
        if (wanted == -1 || seen == wanted) {
            entry = found;
            have = true;
            if (wanted != -1)
                break;
        }
    }
    FindClose(find);
    if (!have)
        return 0;
    if (destination && !putName(destination, base + separator + entry.cFileName))
        return vtmcall::sayFailure("VtStSearchDir", MCR_DOES_NOT_FIT, kNoRoom);
    return (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) ? 2 : 1;
}
VT_EXPORT_GUARD(0)

VT_EXPORT LONG VtStGetName(const char* title, const char* path, const char* pattern, char* destination)
try {
    // The filter's texts are separated by '|' here and by NULs in the
    // dialog's record: the chosen pattern first, then all files.
    static const char kAllFiles[] = "All files (*.*)|*.*";
    std::string filter = pattern && *pattern ? std::string(pattern, strnlen(pattern, 80)) + "|"
            + std::string(pattern, strnlen(pattern, 80)) + "|" + kAllFiles
                                             : kAllFiles;
    filter.resize(std::min<size_t>(filter.size(), 255));
    filter.push_back('\0');
    filter.push_back('\0');
    for (char& c : filter)
        if (c == '|')
            c = '\0';
    const std::string folder = folderOf(limited(path));
    char file[kMaxPath + 1] = "";
    char fileTitle[kMaxPath + 1] = "";
    OPENFILENAME ofn {};
    ofn.lStructSize = sizeof ofn;
    ofn.hwndOwner = GetActiveWindow();
    ofn.lpstrFilter = filter.c_str();
    ofn.lpstrFile = file;
    ofn.nMaxFile = sizeof file;
    ofn.lpstrFileTitle = fileTitle;
    ofn.nMaxFileTitle = sizeof fileTitle;
    ofn.lpstrInitialDir = folder.empty() ? nullptr : folder.c_str();
    ofn.lpstrTitle = title;
    if (!GetOpenFileName(&ofn))
        return 0;
    file[kMaxPath] = '\0';
    if (destination && !putName(destination, file))
        return MCR_DOES_NOT_FIT;
    return GetFileAttributes(file) != INVALID_FILE_ATTRIBUTES ? 2 : 1;
}
VT_EXPORT_GUARD(0)

namespace {

// values: the LONGs the caller's array holds; strict: a text whose points
// do not all fit there is refused (-7) and changes nothing.
LONG startList(void* points, size_t values, bool strict, const char* text)
{
    PointList& list = pointList();
    std::lock_guard guard(list.lock);
    if (strict && points) {
        PointList probe;
        probe.capacity = values;
        if (!textFits(probe, text))
            return MCR_DOES_NOT_FIT;
    }
    list.started = true;
    list.array = static_cast<LONG*>(points);
    list.capacity = points ? values : 0;
    list.strict = strict && points;
    list.points.clear();
    // A macro's array may reach this call as a copy made for it (an
    // element of an array of records): later calls write into the macro's
    // array itself, not the address.
    vtmcall::releaseKeptArray(list.kept);
    list.kept = strict ? vtmcall::keepCallerArray(points) : 0;
    parsePoints(list, text);
    const LONG count = publish(list);
    if (strict) // a macro's address lives for this call only
        list.array = nullptr;
    return count;
}

} // namespace

VT_EXPORT LONG VtListPtsCapacity(void* points, size_t capacity, const char* text)
try {
    return startList(points, capacity > std::numeric_limits<size_t>::max() / 2 ? capacity : 2 * capacity, false, text);
}
VT_EXPORT_GUARD(0)

VT_EXPORT LONG VtListPts(void* points, const char* text)
try {
    // A macro's array is as large as the engine says; without a size
    // the array holds what the texts give (see the header).
    const int64_t room = vtmcall::callerCapacity(points);
    if (room >= 0)
        return startList(points, static_cast<size_t>(room) / sizeof(LONG), true, text);
    return startList(points, std::numeric_limits<size_t>::max(), false, text);
}
VT_EXPORT_GUARD(0)

VT_EXPORT LONG VtMorePts(const char* text)
try {
    PointList& list = pointList();
    std::lock_guard guard(list.lock);
    if (!list.started)
        return 0;
    if (list.strict && !textFits(list, text))
        return MCR_DOES_NOT_FIT;
    parsePoints(list, text);
    return publish(list);
}
VT_EXPORT_GUARD(0)
