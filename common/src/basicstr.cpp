// Macro-language text literals (see vtutil/basicstr.h for the form).
#include "vtutil/basicstr.h"

#include <cstring>

std::string KsBasicQuote(std::string_view text)
{
    std::string out;
    out.reserve(text.size() + 2);
    bool inLiteral = false;
    bool anyPart = false;
    for (const char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        if (c < 0x20 || c == 0x7F) {
            if (inLiteral) {
                out += '"';
                inLiteral = false;
            }
            if (anyPart)
                out += " & ";
            out += "Chr(" + std::to_string(c) + ")";
            anyPart = true;
            continue;
        }
        if (!inLiteral) {
            if (anyPart)
                out += " & ";
            out += '"';
            inLiteral = true;
            anyPart = true;
        }
        if (c == '"')
            out += '"';
        out += ch;
    }
    if (inLiteral)
        out += '"';
    if (!anyPart)
        out = "\"\"";
    return out;
}

namespace {

void skipBlanks(std::string_view source, size_t& pos)
{
    while (pos < source.size() && (source[pos] == ' ' || source[pos] == '\t'))
        ++pos;
}

bool startsWithChr(std::string_view source, size_t pos)
{
    if (source.size() - pos < 4)
        return false;
    const auto lower = [](char c) { return static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c); };
    return lower(source[pos]) == 'c' && lower(source[pos + 1]) == 'h' && lower(source[pos + 2]) == 'r'
        && (source[pos + 3] == '(' || source[pos + 3] == ' ' || source[pos + 3] == '$');
}

// term -> '"' { char | '""' } '"' | Chr ['$'] '(' digits ')'
bool readTerm(std::string_view source, size_t& pos, std::string& text)
{
    size_t at = pos;
    if (at < source.size() && source[at] == '"') {
        std::string part;
        for (++at; at < source.size(); ++at) {
            if (source[at] == '"') {
                if (at + 1 < source.size() && source[at + 1] == '"') {
                    part += '"';
                    ++at;
                    continue;
                }
                text += part;
                pos = at + 1;
                return true;
            }
            part += source[at];
        }
        return false; // not closed
    }
    if (!startsWithChr(source, at))
        return false;
    at += 3;
    if (source[at] == '$')
        ++at;
    skipBlanks(source, at);
    if (at >= source.size() || source[at] != '(')
        return false;
    ++at;
    skipBlanks(source, at);
    int code = 0;
    size_t digits = 0;
    for (; at < source.size() && source[at] >= '0' && source[at] <= '9'; ++at, ++digits) {
        code = code * 10 + (source[at] - '0');
        if (code > 255)
            return false;
    }
    skipBlanks(source, at);
    if (digits == 0 || at >= source.size() || source[at] != ')')
        return false;
    text += static_cast<char>(code);
    pos = at + 1;
    return true;
}

} // namespace

// string -> term { '&' term }
bool KsBasicReadString(std::string_view source, size_t& pos, std::string& text)
{
    size_t at = pos;
    skipBlanks(source, at);
    std::string out;
    if (!readTerm(source, at, out))
        return false;
    for (;;) {
        size_t next = at;
        skipBlanks(source, next);
        if (next >= source.size() || source[next] != '&')
            break;
        ++next;
        skipBlanks(source, next);
        if (!readTerm(source, next, out))
            break; // '&' joins something else: the string ends before it
        at = next;
    }
    text = std::move(out);
    pos = at;
    return true;
}

VT_EXPORT int KsBasicStringLiteral(const char* text, char* buffer, int size)
{
    std::string literal;
    try {
        literal = KsBasicQuote(text ? std::string_view(text) : std::string_view());
    } catch (...) {
        if (buffer && size > 0)
            buffer[0] = 0;
        return 0;
    }
    if (buffer && size > 0) {
        // A literal that does not fit is left out whole: half of one would be
        // broken macro code.
        if (literal.size() < static_cast<size_t>(size))
            std::memcpy(buffer, literal.c_str(), literal.size() + 1);
        else
            buffer[0] = 0;
    }
    return static_cast<int>(literal.size());
}
