// The text form of AOI list files (the format is described in
// aoi_list.cpp): written always with the fixed type words, read with the
// checks that keep a damaged or hostile file from giving entries that do
// not hold.
#include "manager_internal.h"

#include <charconv>
#include <cstdio>
#include <string>

namespace aoimgr {

namespace {

// listText breaks a line only after a whole point, once it is longer than kLineWrap. The header
// text has at most 95 characters and a point at most 24 (" -2147483648 -2147483648"), so a written
// line stays within 119 and the reader never splits it.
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
    // False means the text ran out before a line feed; line may then hold the unfinished rest,
    // which the callers drop. When a line has exactly 127 characters, its line feed is still
    // unread and the next call returns an empty line.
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

// Splits a line at blanks and tabs. It holds only a view, so the string behind it must stay alive
// and unchanged while tokens are in use. A copy goes on from the same position.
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
    // std::from_chars takes a minus but no plus, so "+12" needs its sign removed first. The whole
    // token must be used up: "12x" fails on end. When the range test fails, value has already been
    // overwritten.
    if (first != last && *first == '+')
        ++first;
    const auto [end, error] = std::from_chars(first, last, value);
    return error == std::errc() && end == last && value >= low && value <= high;
}

bool startsWith(std::string_view token, std::string_view word)
{
    return token.size() >= word.size() && token.compare(0, word.size(), word) == 0;
}

// Compares beginnings only, so "Polygon:" still gives 3. 0 means that no word matched.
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

// Rectangles and ellipses are kept as two opposite corners, a polygon as its vertices. applyEntry
// relies on this when it reads points[0] and points[1].
bool countFitsType(short type, long count)
{
    return type == 3 ? count >= 3 : count == 2;
}

// Coordinates are 32-bit image coordinates.
constexpr long kCoordinateMin = -2147483647L - 1;
constexpr long kCoordinateMax = 2147483647L;

// Blank is a line without any token and is not counted; Skipped adds to the count the caller gets.
enum class Parsed { Entry, Skipped, Blank };

// One entry from its header line (and the lines its points continue on).
Parsed parseEntry(LineReader& reader, const std::string& header, Entry& entry)
{
    Tokens tokens(header);
    std::string_view typeToken, zero, count, name;
    if (!tokens.next(typeToken))
        return Parsed::Blank;
    entry.type = typeOfWord(typeToken);
    // The second word must be present, but its value is not looked at. "Rectangle 0 2 cell 10 20
    // 110 80" gives type 1, name "cell" and the points (10,20) and (110,80).
    if (entry.type == 0 || !tokens.next(zero) || !tokens.next(count) || !tokens.next(name) || !validName(name))
        return Parsed::Skipped;
    long n = 0;
    // The count is checked before the resize, so a number in the file cannot ask for more than
    // kMostPoints points.
    if (!numberIn(count, 1, kMostPoints, n) || !countFitsType(entry.type, n))
        return Parsed::Skipped;
    entry.name = std::string(name);
    entry.points.resize(static_cast<size_t>(n));
    std::string line;
    // Points may start on the header line right after the name, so reading goes on from where the
    // header tokens stopped.
    Tokens current = tokens;
    for (POINT& p : entry.points) {
        std::string_view x, y;
        // Between points, used-up and blank lines are passed over. A y must stand on the same line
        // as its x, since no further line is fetched for it.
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

} // namespace

bool validName(std::string_view name)
{
    if (name.empty() || name.size() > kNameMax)
        return false;
    // The cast matters where char is signed: bytes from 0x80 up, as in Shift-JIS names, would
    // otherwise be negative and refused as control characters. Blanks are refused because they
    // would split the name into two tokens.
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
        // When the last point caused a break, line is empty here and no blank line is written.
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
    // After a refused entry, reading resumes at the next unread line. Leftover point lines are
    // then tried as headers and each adds to skipped, so the number can be larger than that of the
    // damaged entries.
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

bool startsWithWord(std::string_view text, std::string_view word)
{
    return startsWith(text, word);
}

bool decimalIn(std::string_view token, long low, long high, long& value)
{
    return numberIn(token, low, high, value);
}

} // namespace aoimgr
