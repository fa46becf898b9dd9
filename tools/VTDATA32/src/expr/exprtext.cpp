#include "exprtext.h"

#include "builtins.h"

#include <algorithm>
#include <vector>

namespace vtdata::expr {

namespace {

char upperOf(char c)
{
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

char lowerOf(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool sameIgnoringCase(std::string_view a, std::string_view b)
{
    return a.size() == b.size()
        && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return upperOf(x) == upperOf(y); });
}

bool isStatisticsFunction(std::string_view word)
{
    return std::any_of(kStatisticsFunctions.begin(), kStatisticsFunctions.end(),
        [&](std::string_view f) { return sameIgnoringCase(f, word); });
}

// The spelling the evaluator knows of a function called `word`: the word
// itself when it is one (upper or lower case, or a statistics function's
// own), else the statistics function's own or the upper-case one of the
// same letters; empty for a name that is no function of ours.
std::string canonicalFunction(std::string_view word)
{
    for (std::string_view f : kStatisticsFunctions)
        if (sameIgnoringCase(f, word))
            return std::string(f);
    for (std::string_view f : kFunctionNames) {
        if (!sameIgnoringCase(f, word))
            continue;
        const bool lowerCase = std::all_of(word.begin(), word.end(), [](char c) { return c == lowerOf(c); });
        return lowerCase ? std::string(word) : std::string(f);
    }
    return std::string();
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

// Function names in the evaluator's spelling (see canonicalFunction).
std::string canonicalFunctionNames(std::string_view text)
{
    std::string out;
    size_t copied = 0;
    forEachWord(text, [&](size_t begin, size_t end) {
        const size_t next = skipBlanks(text, end);
        if (isDigit(text[begin]) || next >= text.size() || text[next] != '(')
            return end;
        const std::string name = canonicalFunction(text.substr(begin, end - begin));
        if (!name.empty()) {
            out.append(text.substr(copied, begin - copied));
            out += name;
            copied = end;
        }
        return end;
    });
    out.append(text.substr(copied));
    return out;
}

// A lone = (not part of ==, <=, >=, !=, => or =<) compares: ==.
std::string equalsCompare(std::string_view text)
{
    std::string out;
    out.reserve(text.size() + 4);
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '"') {
            const size_t end = quotedEnd(text, i);
            out.append(text.substr(i, end - i));
            i = end - 1;
            continue;
        }
        out += c;
        if (c != '=')
            continue;
        const char before = i > 0 ? text[i - 1] : ' ';
        const char after = i + 1 < text.size() ? text[i + 1] : ' ';
        if (std::string_view("<>=!").find(before) == std::string_view::npos
            && std::string_view("=<>").find(after) == std::string_view::npos)
            out += '=';
    }
    return out;
}

// The postfix factorial x! (not !=) as FACT(x), x being the number, name,
// function call or parenthesised group just before it.
std::string postfixFactorials(std::string_view text)
{
    std::string out;
    out.reserve(text.size() + 8);
    std::vector<size_t> open; // where each open group starts in out
    size_t primary = 0;       // where the operand just read starts
    bool afterOperand = false;
    for (size_t i = 0; i < text.size();) {
        const char c = text[i];
        if (c == '"') {
            const size_t end = quotedEnd(text, i);
            out.append(text.substr(i, end - i));
            i = end;
            afterOperand = false;
        } else if (isDigit(c) || (c == '.' && i + 1 < text.size() && isDigit(text[i + 1]))) {
            size_t end = i + 1;
            while (end < text.size()
                && (isNameByte(static_cast<unsigned char>(text[end])) || text[end] == '.'
                    || ((text[end] == '+' || text[end] == '-') && (text[end - 1] == 'e' || text[end - 1] == 'E'))))
                ++end;
            primary = out.size();
            out.append(text.substr(i, end - i));
            i = end;
            afterOperand = true;
        } else if (isNameByte(static_cast<unsigned char>(c))) {
            const size_t end = nameEnd(text, i);
            const size_t next = skipBlanks(text, end);
            if (next < text.size() && text[next] == '(') {
                open.push_back(out.size());
                out.append(text.substr(i, next + 1 - i));
                i = next + 1;
                afterOperand = false;
            } else {
                primary = out.size();
                out.append(text.substr(i, end - i));
                i = end;
                afterOperand = true;
            }
        } else if (c == '(') {
            open.push_back(out.size());
            out += c;
            ++i;
            afterOperand = false;
        } else if (c == ')') {
            out += c;
            ++i;
            afterOperand = !open.empty();
            if (afterOperand) {
                primary = open.back();
                open.pop_back();
            }
        } else if (c == '!' && afterOperand && !(i + 1 < text.size() && text[i + 1] == '=')) {
            out.insert(primary, "FACT(");
            out += ')';
            ++i;
        } else {
            out += c;
            ++i;
            if (c != ' ' && c != '\t' && c != '%')
                afterOperand = false;
        }
    }
    return out;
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

namespace vtdata::expr {

std::string evaluatorText(std::string_view text)
{
    return quoteStatisticsNames(postfixFactorials(equalsCompare(canonicalFunctionNames(text))));
}

} // namespace vtdata::expr
