#include "exprtext.h"

#include <algorithm>

namespace vtdata::expr {

namespace {

bool isStatisticsFunction(std::string_view word)
{
    return std::find(kStatisticsFunctions.begin(), kStatisticsFunctions.end(), word) != kStatisticsFunctions.end();
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

size_t skipBlanks(std::string_view text, size_t at)
{
    while (at < text.size() && (text[at] == ' ' || text[at] == '\t'))
        ++at;
    return at;
}

size_t nameEnd(std::string_view text, size_t at)
{
    while (at < text.size() && isNameByte(static_cast<unsigned char>(text[at])))
        ++at;
    return at;
}

// The end of the quoted text starting at `at` (past its closing quote; the
// text's end when it has none).  A backslash keeps the next character.
size_t quotedEnd(std::string_view text, size_t at)
{
    for (++at; at < text.size(); ++at) {
        if (text[at] == '\\' && at + 1 < text.size())
            ++at;
        else if (text[at] == '"')
            return at + 1;
    }
    return text.size();
}

// Walks the text, calling word(begin, end) for every name outside quoted
// texts; word answers where the walk goes on.
template<typename Word> void forEachWord(std::string_view text, Word word)
{
    size_t i = 0;
    while (i < text.size()) {
        const char c = text[i];
        if (c == '"') {
            i = quotedEnd(text, i);
        } else if (isNameByte(static_cast<unsigned char>(c))) {
            const size_t end = nameEnd(text, i);
            i = word(i, end);
        } else {
            ++i;
        }
    }
}

} // namespace

bool occursAsWord(std::string_view text, std::string_view name)
{
    if (name.empty())
        return false;
    for (size_t at = text.find(name); at != std::string_view::npos; at = text.find(name, at + 1)) {
        const bool before = at > 0 && isNameByte(static_cast<unsigned char>(text[at - 1]));
        const size_t end = at + name.size();
        const bool after = end < text.size() && isNameByte(static_cast<unsigned char>(text[end]));
        if (!before && !after)
            return true;
    }
    return false;
}

bool callsStatistics(std::string_view text)
{
    bool calls = false;
    forEachWord(text, [&](size_t begin, size_t end) {
        const size_t next = skipBlanks(text, end);
        if (!isDigit(text[begin]) && next < text.size() && text[next] == '('
            && isStatisticsFunction(text.substr(begin, end - begin)))
            calls = true;
        return end;
    });
    return calls;
}

std::string quoteStatisticsNames(std::string_view text)
{
    std::string out;
    out.reserve(text.size() + 8);
    size_t copied = 0;
    forEachWord(text, [&](size_t begin, size_t end) {
        if (isDigit(text[begin]) || !isStatisticsFunction(text.substr(begin, end - begin)))
            return end;
        const size_t open = skipBlanks(text, end);
        if (open >= text.size() || text[open] != '(')
            return end;
        const size_t first = skipBlanks(text, open + 1);
        if (first >= text.size() || isDigit(text[first]) || !isNameByte(static_cast<unsigned char>(text[first])))
            return open + 1;
        const size_t last = nameEnd(text, first);
        const size_t next = skipBlanks(text, last);
        if (next >= text.size() || (text[next] != ',' && text[next] != ')'))
            return open + 1;
        out.append(text.substr(copied, first - copied));
        out += '"';
        out.append(text.substr(first, last - first));
        out += '"';
        copied = last;
        return last;
    });
    out.append(text.substr(copied));
    return out;
}

} // namespace vtdata::expr
