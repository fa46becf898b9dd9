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
#include "vtbase/safefile.h"

#include "vtproto/appmsg.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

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

} // namespace

std::list<Entry>& entries()
{
    static std::list<Entry> list;
    return list;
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

int readListFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        sayFailure("the AOI list \"" + path + "\" cannot be read");
        return kFileFailed;
    }
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) {
        sayFailure("the AOI list \"" + path + "\" cannot be read");
        return kFileFailed;
    }
    int skipped = 0;
    entries() = parseListText(text, skipped);
    if (skipped > 0)
        outputLine("AOI list \"" + path + "\": " + std::to_string(skipped) + " malformed "
            + (skipped == 1 ? "entry" : "entries") + " skipped");
    return static_cast<int>(entries().size());
}

Entry* findByName(std::string_view name)
{
    for (Entry& e : entries())
        if (e.name == name)
            return &e;
    return nullptr;
}

Entry* findByIndex(long index)
{
    if (index < 0)
        return nullptr;
    for (Entry& e : entries())
        if (index-- == 0)
            return &e;
    return nullptr;
}

std::string defaultName(short type)
{
    const std::string word = typeWord(type);
    long counter = 1;
    for (const Entry& e : entries()) {
        if (!startsWithWord(e.name, word))
            continue;
        const std::string_view digits = std::string_view(e.name).substr(word.size());
        long v = 0;
        if (digits.empty() || digits.find_first_not_of("0123456789") != std::string_view::npos
            || !decimalIn(digits, 0, 1000000000L, v))
            continue;
        if (v >= counter)
            counter = v + 1;
    }
    return word + std::to_string(counter);
}

} // namespace aoimgr

VT_EXPORT LONG AoiRestoreFromFile(HWND mainWindow)
{
    aoi::setMainWindow(mainWindow);
    // No list saved yet is the usual first start, not a failure to say.
    const std::string path = aoimgr::listFilePath();
    if (!std::ifstream(path).good())
        return 0;
    return aoimgr::readListFile(path) >= 0 ? 1 : 0;
}

VT_EXPORT LONG AoiSaveToFile(HWND mainWindow)
{
    aoi::setMainWindow(mainWindow);
    const int written = aoimgr::writeListFile(aoimgr::listFilePath());
    aoimgr::entries().clear();
    return written > 0 ? 1 : 0;
}

VT_EXPORT LONG AoiListCount(void)
{
    return static_cast<LONG>(aoimgr::entries().size());
}
