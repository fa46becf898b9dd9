// The AOI manager's list of named areas and its list file.
//
// List file (plain text, CR LF lines), per entry in list order:
//   "<type word> 0 <count> <name>" followed by " <x> <y>" per point; once a
//   line passes 75 characters it is written out and the next pair starts a
//   new line (which therefore begins with a blank).  The "0" is ignored on
//   reading.  Rectangles and ellipses keep two points (top-left and
//   bottom-right corner), polygons their vertices.
#include "aoi_internal.h"
#include "vtbase/safefile.h"

#include "vtproto/appmsg.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <list>
#include <string>
#include <vector>

namespace {

constexpr size_t kNameMax = 32;
constexpr size_t kLineWrap = 75;
constexpr size_t kReadLineMax = 127;

// The type words are the keywords of the file format, indexed by type - 1.
constexpr const char* kTypeWords[] = {"Rectangle", "Ellipse", "Polygon"};

struct AoiListEntry {
    short type = 0;
    std::vector<POINT> points;
    std::string name;
};

std::list<AoiListEntry>& aoiList()
{
    static std::list<AoiListEntry> list;
    return list;
}

std::string listFilePath()
{
    char folder[REQ_TEXT_BUFFER_SIZE] = {};
    aoi::request(REQ_GET_MODULE_FOLDER, reinterpret_cast<LPARAM>(folder));
    std::string path(folder, strnlen(folder, sizeof folder - 1));
    if (!path.empty() && path.back() != '/' && path.back() != '\\')
        path += '/';
    return path + AOI_SETTINGS_FILE;
}

bool writeAoiList(const std::string& path)
{
    const auto& list = aoiList();
    if (list.empty()) {
        std::remove(path.c_str());
        return false;
    }
    // Written beside the old file and renamed over it, so a failed write
    // keeps the previous list.
    std::string text;
    for (const AoiListEntry& e : list) {
        char head[160];
        std::snprintf(
            head, sizeof head, "%s 0 %d %s", kTypeWords[e.type - 1], static_cast<int>(e.points.size()), e.name.c_str());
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
    return vtbase::writeFileSafely(path, text) == 0;
}

// Lines as the list reader gives them: CR dropped, at most 127 characters
// (longer ones are split), a last line without LF is not returned.
class LineReader {
public:
    explicit LineReader(std::string text)
        : m_text(std::move(text))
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
    std::string m_text;
    size_t m_pos = 0;
};

class Tokens {
public:
    explicit Tokens(const std::string& line)
        : m_line(line)
    {
    }
    bool next(std::string& token)
    {
        while (m_pos < m_line.size() && m_line[m_pos] == ' ')
            ++m_pos;
        if (m_pos >= m_line.size())
            return false;
        const size_t start = m_pos;
        while (m_pos < m_line.size() && m_line[m_pos] != ' ')
            ++m_pos;
        token = m_line.substr(start, m_pos - start);
        return true;
    }

private:
    std::string m_line;
    size_t m_pos = 0;
};

long number(const std::string& token)
{
    return token.size() > kNameMax ? 0 : std::atol(token.c_str());
}

short typeOfWord(const std::string& token)
{
    for (short t = 0; t < 3; ++t)
        if (token.compare(0, std::strlen(kTypeWords[t]), kTypeWords[t]) == 0)
            return static_cast<short>(t + 1);
    return 0;
}

// One entry from its header line (and the lines its points continue on);
// false when the entry is dropped.
bool parseEntry(LineReader& reader, const std::string& header, AoiListEntry& entry)
{
    Tokens tokens(header);
    std::string typeWord, zero, count, name;
    if (!tokens.next(typeWord))
        return false;
    entry.type = typeOfWord(typeWord);
    if (entry.type == 0 || !tokens.next(zero) || !tokens.next(count) || !tokens.next(name) || name.size() > kNameMax)
        return false;
    const long n = number(count);
    if (n < 0 || n > 1000000)
        return false;
    entry.name = name;
    entry.points.resize(static_cast<size_t>(n));
    std::string line = header;
    Tokens current = tokens;
    for (POINT& p : entry.points) {
        std::string x, y;
        while (!current.next(x)) {
            if (!reader.next(line))
                return false;
            current = Tokens(line);
        }
        if (!current.next(y))
            return false;
        p.x = static_cast<LONG>(number(x));
        p.y = static_cast<LONG>(number(y));
    }
    return true;
}

bool readAoiList(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    auto& list = aoiList();
    list.clear();
    LineReader reader(std::move(text));
    std::string line;
    while (reader.next(line)) {
        AoiListEntry entry;
        if (parseEntry(reader, line, entry))
            list.push_back(std::move(entry));
    }
    return true;
}

} // namespace

VT_EXPORT LONG AoiRestoreFromFile(HWND mainWindow)
{
    aoi::setMainWindow(mainWindow);
    return readAoiList(listFilePath()) ? 1 : 0;
}

VT_EXPORT LONG AoiSaveToFile(HWND mainWindow)
{
    aoi::setMainWindow(mainWindow);
    const bool written = writeAoiList(listFilePath());
    aoiList().clear();
    return written ? 1 : 0;
}

VT_EXPORT LONG AoiManager(HWND mainWindow)
{
    aoi::setMainWindow(mainWindow);
    return 1;
}

VT_EXPORT LONG AoiListCount(void)
{
    return static_cast<LONG>(aoiList().size());
}
