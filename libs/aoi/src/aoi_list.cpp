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

#include <charconv>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

namespace aoimgr {

namespace {

constexpr size_t kLineWrap = 75;
constexpr size_t kReadLineMax = 127;

// Indexed by type - 1.
constexpr const char* kTypeWords[] = {"Rectangle", "Ellipse", "Polygon"};

struct LocalWord {
    short type;
    const char* word;
};
// The words of lists written by Japanese builds: Shift-JIS and UTF-8.
constexpr LocalWord kLocalWords[] = {
    {1, "\x8b\xe9\x8c\x60"},
    {2, "\x91\xc8\x89\x7e"},
    {3, "\x91\xbd\x8a\x70\x8c\x60"},
    {1, "\xe7\x9f\xa9\xe5\xbd\xa2"},
    {2, "\xe6\xa5\x95\xe5\x86\x86"},
    {3, "\xe5\xa4\x9a\xe8\xa7\x92\xe5\xbd\xa2"},
};

// Lines as the list reader gives them: CR dropped, at most 127 characters
// (longer ones are split), a last line without LF is not returned.
class LineReader {
public:
    explicit LineReader(std::string_view text)
        : m_text(text)
    {
    }
    bool next(std::string& line)
    {
        line.clear();
        while (m_pos < m_text.size()) {
            const char c = m_text[m_pos++];
            if (c == '\n')
                return true;
            if (c == '\r')
                continue;
            line += c;
            if (line.size() == kReadLineMax)
                return true;
        }
        return false;
    }

private:
    std::string_view m_text;
    size_t m_pos = 0;
};

class Tokens {
public:
    explicit Tokens(std::string_view line)
        : m_line(line)
    {
    }
    bool next(std::string_view& token)
    {
        while (m_pos < m_line.size() && (m_line[m_pos] == ' ' || m_line[m_pos] == '\t'))
            ++m_pos;
        if (m_pos >= m_line.size())
            return false;
        const size_t start = m_pos;
        while (m_pos < m_line.size() && m_line[m_pos] != ' ' && m_line[m_pos] != '\t')
            ++m_pos;
        token = m_line.substr(start, m_pos - start);
        return true;
    }

private:
    std::string_view m_line;
    size_t m_pos = 0;
};

// A whole token as a decimal number in [low, high].
bool numberIn(std::string_view token, long low, long high, long& value)
{
    const char* first = token.data();
    const char* last = first + token.size();
    if (first != last && *first == '+')
        ++first;
    const auto [end, error] = std::from_chars(first, last, value);
    return error == std::errc() && end == last && value >= low && value <= high;
}

bool startsWith(std::string_view token, std::string_view word)
{
    return token.size() >= word.size() && token.compare(0, word.size(), word) == 0;
}

short typeOfWord(std::string_view token)
{
    for (short t = 0; t < 3; ++t)
        if (startsWith(token, kTypeWords[t]))
            return static_cast<short>(t + 1);
    for (const LocalWord& w : kLocalWords)
        if (startsWith(token, w.word))
            return w.type;
    return 0;
}

bool countFitsType(short type, long count)
{
    return type == 3 ? count >= 3 : count == 2;
}

// Coordinates are 32-bit image coordinates.
constexpr long kCoordinateMin = -2147483647L - 1;
constexpr long kCoordinateMax = 2147483647L;

enum class Parsed { Entry, Skipped, Blank };

// One entry from its header line (and the lines its points continue on).
Parsed parseEntry(LineReader& reader, const std::string& header, Entry& entry)
{
    Tokens tokens(header);
    std::string_view typeToken, zero, count, name;
    if (!tokens.next(typeToken))
        return Parsed::Blank;
    entry.type = typeOfWord(typeToken);
    if (entry.type == 0 || !tokens.next(zero) || !tokens.next(count) || !tokens.next(name) || !validName(name))
        return Parsed::Skipped;
    long n = 0;
    if (!numberIn(count, 1, kMostPoints, n) || !countFitsType(entry.type, n))
        return Parsed::Skipped;
    entry.name = std::string(name);
    entry.points.resize(static_cast<size_t>(n));
    std::string line;
    Tokens current = tokens;
    for (POINT& p : entry.points) {
        std::string_view x, y;
        while (!current.next(x)) {
            if (!reader.next(line))
                return Parsed::Skipped;
            current = Tokens(line);
        }
        long vx = 0, vy = 0;
        if (!numberIn(x, kCoordinateMin, kCoordinateMax, vx) || !current.next(y)
            || !numberIn(y, kCoordinateMin, kCoordinateMax, vy))
            return Parsed::Skipped;
        p.x = static_cast<LONG>(vx);
        p.y = static_cast<LONG>(vy);
    }
    // Nothing may follow the last point on its line.
    std::string_view rest;
    return current.next(rest) ? Parsed::Skipped : Parsed::Entry;
}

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

bool validName(std::string_view name)
{
    if (name.empty() || name.size() > kNameMax)
        return false;
    for (const char c : name)
        if (static_cast<unsigned char>(c) <= ' ' || c == 0x7f)
            return false;
    return true;
}

std::string typeWord(short type)
{
    return type >= 1 && type <= 3 ? kTypeWords[type - 1] : "";
}

std::string listText(const std::list<Entry>& list)
{
    std::string text;
    for (const Entry& e : list) {
        char head[96];
        std::snprintf(head, sizeof head, "%s 0 %d %s", typeWord(e.type).c_str(), static_cast<int>(e.points.size()),
            e.name.c_str());
        std::string line = head;
        for (const POINT& p : e.points) {
            char pair[32];
            std::snprintf(pair, sizeof pair, " %d %d", static_cast<int>(p.x), static_cast<int>(p.y));
            line += pair;
            if (line.size() > kLineWrap) {
                text += line + "\r\n";
                line.clear();
            }
        }
        if (!line.empty())
            text += line + "\r\n";
    }
    return text;
}

std::list<Entry> parseListText(std::string_view text, int& skipped)
{
    std::list<Entry> list;
    skipped = 0;
    LineReader reader(text);
    std::string line;
    while (reader.next(line)) {
        Entry entry;
        switch (parseEntry(reader, line, entry)) {
        case Parsed::Entry:
            list.push_back(std::move(entry));
            break;
        case Parsed::Skipped:
            ++skipped;
            break;
        case Parsed::Blank:
            break;
        }
    }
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
        if (!startsWith(e.name, word))
            continue;
        const std::string_view digits = std::string_view(e.name).substr(word.size());
        long v = 0;
        if (digits.empty() || digits.find_first_not_of("0123456789") != std::string_view::npos
            || !numberIn(digits, 0, 1000000000L, v))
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
