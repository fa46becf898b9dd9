// Lexer of the BASIC engine.
#include "blex.h"

#include <charconv>

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace vtbeng {

const char* const tokenText[TK_COUNT] = {
#define X(id, text) text,
    BASIC_TOKENS(X)
#undef X
};

std::string lowerCase(std::string_view s)
{
    std::string r(s);
    for (char& c : r)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return r;
}

static Tok keywordOf(const std::string& lower)
{
    // Linear over some 80 keywords: names are looked up once, at compile time.
    for (int t = FIRST_KEYWORD; t < TK_COUNT; ++t) {
        const char* k = tokenText[t];
        size_t n = std::strlen(k);
        if (n != lower.size())
            continue;
        size_t j = 0;
        while (j < n && std::tolower(static_cast<unsigned char>(k[j])) == lower[j])
            ++j;
        if (j == n)
            return Tok(t);
    }
    return TK_NAME;
}

void Lexer::skipSpace(bool& sawSpace)
{
    for (;;) {
        while (m_pos < m_text.size() && (m_text[m_pos] == ' ' || m_text[m_pos] == '\t' || m_text[m_pos] == '\r')) {
            ++m_pos;
            sawSpace = true;
        }
        // " _" at the end of a line continues the statement on the next line.
        if (m_pos < m_text.size() && m_text[m_pos] == '_' && sawSpace) {
            size_t k = m_pos + 1;
            while (k < m_text.size() && (m_text[k] == ' ' || m_text[k] == '\t' || m_text[k] == '\r'))
                ++k;
            if (k >= m_text.size() || m_text[k] == '\n') {
                m_pos = k < m_text.size() ? k + 1 : k;
                ++m_line;
                continue;
            }
        }
        return;
    }
}

Token Lexer::readNumber(int line)
{
    Token t;
    t.line = line;
    size_t start = m_pos;
    bool isFloat = false;
    while (m_pos < m_text.size() && std::isdigit(static_cast<unsigned char>(m_text[m_pos])))
        ++m_pos;
    if (m_pos < m_text.size() && m_text[m_pos] == '.') {
        isFloat = true;
        ++m_pos;
        while (m_pos < m_text.size() && std::isdigit(static_cast<unsigned char>(m_text[m_pos])))
            ++m_pos;
    }
    if (m_pos < m_text.size()
        && (m_text[m_pos] == 'e' || m_text[m_pos] == 'E' || m_text[m_pos] == 'd' || m_text[m_pos] == 'D')) {
        size_t k = m_pos + 1;
        if (k < m_text.size() && (m_text[k] == '+' || m_text[k] == '-'))
            ++k;
        if (k < m_text.size() && std::isdigit(static_cast<unsigned char>(m_text[k]))) {
            isFloat = true;
            m_pos = k;
            while (m_pos < m_text.size() && std::isdigit(static_cast<unsigned char>(m_text[m_pos])))
                ++m_pos;
        }
    }
    std::string digits(m_text.substr(start, m_pos - start));
    for (char& c : digits)
        if (c == 'd' || c == 'D')
            c = 'e';
    // from_chars reads '.' as the point whatever the C locale says
    double v = 0;
    std::from_chars(digits.data(), digits.data() + digits.size(), v);
    if (m_pos < m_text.size() && std::strchr("%&!#@", m_text[m_pos]))
        t.suffix = m_text[m_pos++];
    if (isFloat || v > 2147483647.0 || t.suffix == '!' || t.suffix == '#' || t.suffix == '@') {
        t.tok = TK_FLOATLIT;
        t.fval = v;
    } else {
        t.tok = TK_INTLIT;
        t.ival = int64_t(v);
    }
    return t;
}

// A date literal, the text between two '#' on one line:
//   [date] [time]    date: m/d/y, m-d-y or y-m-d (four-digit year first)
//   time: h:mm[:ss] [AM|PM] or h AM|PM
// Years 0-29 are 2000-2029, 30-99 are 1930-1999.  Anything else is not a
// date: the '#' is a file number or the like ("Print #1, x").
bool Lexer::readDate(Token& t)
{
    size_t end = m_pos;
    while (end < m_text.size() && end - m_pos < 40 && m_text[end] != '#' && m_text[end] != '\n')
        ++end;
    if (end >= m_text.size() || m_text[end] != '#')
        return false;
    std::string s(m_text.substr(m_pos, end - m_pos));
    size_t p = 0;
    auto spaces = [&] {
        while (p < s.size() && (s[p] == ' ' || s[p] == '\t'))
            ++p;
    };
    auto number = [&](int& v, int& digits) {
        v = 0;
        digits = 0;
        while (p < s.size() && std::isdigit(static_cast<unsigned char>(s[p])) && digits < 5)
            v = v * 10 + (s[p++] - '0'), ++digits;
        return digits > 0;
    };
    int n[3] = {}, nd[3] = {}, count = 0;
    spaces();
    if (!number(n[0], nd[0]))
        return false;
    count = 1;
    int y = 0, mo = 0, d = 0, secs = 0;
    bool hasDate = false, hasTime = false;
    if (p < s.size() && (s[p] == '/' || s[p] == '-')) {
        char sep = s[p];
        while (count < 3 && p < s.size() && s[p] == sep) {
            ++p;
            if (!number(n[count], nd[count]))
                return false;
            ++count;
        }
        if (count != 3)
            return false;
        if (nd[0] == 4)
            y = n[0], mo = n[1], d = n[2];
        else
            mo = n[0], d = n[1], y = n[2];
        if (nd[0] != 4 && nd[2] <= 2)
            y += y < 30 ? 2000 : 1900;
        static const int mdays[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
        if (y < 100 || y > 9999 || mo < 1 || mo > 12 || d < 1 || d > mdays[mo - 1])
            return false;
        if (mo == 2 && d == 29 && !(y % 4 == 0 && (y % 100 != 0 || y % 400 == 0)))
            return false;
        hasDate = true;
        spaces();
    }
    bool timeFollows = p < s.size();
    if (hasDate && timeFollows && !number(n[0], nd[0]))
        return false;
    if (timeFollows || !hasDate) {
        // a time: n[0] is the hour
        int h = n[0], mi = 0, sec = 0, dg;
        if (p < s.size() && s[p] == ':') {
            ++p;
            if (!number(mi, dg))
                return false;
            if (p < s.size() && s[p] == ':') {
                ++p;
                if (!number(sec, dg))
                    return false;
            }
        }
        spaces();
        std::string rest = lowerCase(std::string_view(s).substr(p));
        while (!rest.empty() && (rest.back() == ' ' || rest.back() == '\t'))
            rest.pop_back();
        bool colon = s.find(':') != std::string::npos;
        if (rest == "am" || rest == "pm") {
            if (h < 1 || h > 12)
                return false;
            h = h % 12 + (rest == "pm" ? 12 : 0);
        } else if (!rest.empty() || !colon) {
            return false;
        }
        if (h > 23 || mi > 59 || sec > 59)
            return false;
        secs = h * 3600 + mi * 60 + sec;
        hasTime = true;
    }
    if (!hasDate && !hasTime)
        return false;
    m_pos = end + 1;
    t.tok = TK_DATELIT;
    t.ival = hasDate ? int64_t(y) * 10000 + mo * 100 + d : 0;
    t.fval = secs;
    return true;
}

Token Lexer::next()
{
    bool space = false;
    skipSpace(space);
    Token t;
    t.spaceBefore = space;
    t.line = m_line;
    if (m_pos >= m_text.size()) {
        t.tok = TK_EOF_;
        return t;
    }
    char c = m_text[m_pos];
    if (c == '\n') {
        ++m_pos;
        ++m_line;
        t.tok = TK_EOL;
        return t;
    }
    if (c == '\'') {
        while (m_pos < m_text.size() && m_text[m_pos] != '\n')
            ++m_pos;
        return next();
    }
    if (std::isalpha(static_cast<unsigned char>(c)) || c == '_') {
        size_t start = m_pos;
        while (
            m_pos < m_text.size() && (std::isalnum(static_cast<unsigned char>(m_text[m_pos])) || m_text[m_pos] == '_'))
            ++m_pos;
        t.text = std::string(m_text.substr(start, m_pos - start));
        std::string lower = lowerCase(t.text);
        if (lower == "rem") {
            while (m_pos < m_text.size() && m_text[m_pos] != '\n')
                ++m_pos;
            return next();
        }
        if (m_pos < m_text.size() && std::strchr("%&!#$@", m_text[m_pos])) {
            // "a&b" is a & b when b follows; a suffix is followed by no name.
            char s = m_text[m_pos];
            bool nameFollows = m_pos + 1 < m_text.size()
                && (std::isalnum(static_cast<unsigned char>(m_text[m_pos + 1])) || m_text[m_pos + 1] == '_');
            if (!(s == '&' && nameFollows) && !(s == '#' && nameFollows)) {
                t.suffix = s;
                ++m_pos;
            }
        }
        t.tok = t.suffix ? TK_NAME : keywordOf(lower);
        if (t.suffix == '$') {
            // Left$, Mid$ ... are the functions Left, Mid.
            t.tok = TK_NAME;
        }
        return t;
    }
    if (std::isdigit(static_cast<unsigned char>(c))
        || (c == '.' && m_pos + 1 < m_text.size() && std::isdigit(static_cast<unsigned char>(m_text[m_pos + 1])))) {
        Token n = readNumber(m_line);
        n.spaceBefore = space;
        return n;
    }
    if (c == '"') {
        ++m_pos;
        std::string s;
        for (;;) {
            if (m_pos >= m_text.size() || m_text[m_pos] == '\n')
                throw CompileError {m_line, "Unterminated string"};
            if (m_text[m_pos] == '"') {
                if (m_pos + 1 < m_text.size() && m_text[m_pos + 1] == '"') {
                    s += '"';
                    m_pos += 2;
                    continue;
                }
                ++m_pos;
                break;
            }
            s += m_text[m_pos++];
        }
        t.tok = TK_STRLIT;
        t.text = std::move(s);
        return t;
    }
    if (c == '&' && m_pos + 1 < m_text.size()
        && (m_text[m_pos + 1] == 'H' || m_text[m_pos + 1] == 'h' || m_text[m_pos + 1] == 'O'
            || m_text[m_pos + 1] == 'o')) {
        int base = (m_text[m_pos + 1] == 'H' || m_text[m_pos + 1] == 'h') ? 16 : 8;
        size_t k = m_pos + 2;
        uint64_t v = 0;
        int digits = 0;
        while (k < m_text.size()) {
            int d;
            char h = m_text[k];
            if (h >= '0' && h <= '9')
                d = h - '0';
            else if (base == 16 && h >= 'a' && h <= 'f')
                d = h - 'a' + 10;
            else if (base == 16 && h >= 'A' && h <= 'F')
                d = h - 'A' + 10;
            else
                break;
            if (d >= base)
                break;
            v = v * base + d;
            if (v > 0xFFFFFFFFull)
                throw CompileError {m_line, "Overflow in a hexadecimal or octal number"};
            ++digits;
            ++k;
        }
        if (digits == 0)
            throw CompileError {m_line, "Malformed number"};
        m_pos = k;
        if (m_pos < m_text.size() && std::strchr("%&", m_text[m_pos]))
            t.suffix = m_text[m_pos++];
        t.tok = TK_INTLIT;
        // &HFFFF is the Integer -1; &HFFFFFFFF the Long -1, as BASIC has it.
        if (v <= 0xFFFF && digits <= 4 && t.suffix != '&')
            t.ival = int16_t(uint16_t(v));
        else
            t.ival = int32_t(uint32_t(v));
        return t;
    }
    ++m_pos;
    switch (c) {
    case ':':
        if (m_pos < m_text.size() && m_text[m_pos] == '=') {
            ++m_pos;
            t.tok = TK_COLONEQ;
            return t;
        }
        t.tok = TK_COLON;
        return t;
    case '(':
        t.tok = TK_LPAREN;
        return t;
    case ')':
        t.tok = TK_RPAREN;
        return t;
    case ',':
        t.tok = TK_COMMA;
        return t;
    case ';':
        t.tok = TK_SEMI;
        return t;
    case '.':
        t.tok = TK_DOT;
        return t;
    case '#':
        if (readDate(t))
            return t;
        t.tok = TK_HASH;
        return t;
    case '+':
        t.tok = TK_PLUS;
        return t;
    case '-':
        t.tok = TK_MINUS;
        return t;
    case '*':
        t.tok = TK_STAR;
        return t;
    case '/':
        t.tok = TK_SLASH;
        return t;
    case '\\':
        t.tok = TK_BSLASH;
        return t;
    case '^':
        t.tok = TK_CARET;
        return t;
    case '&':
        t.tok = TK_AMP;
        return t;
    case '=':
        t.tok = TK_EQ;
        return t;
    case '<':
        if (m_pos < m_text.size() && m_text[m_pos] == '>') {
            ++m_pos;
            t.tok = TK_NE;
            return t;
        }
        if (m_pos < m_text.size() && m_text[m_pos] == '=') {
            ++m_pos;
            t.tok = TK_LE;
            return t;
        }
        t.tok = TK_LT;
        return t;
    case '>':
        if (m_pos < m_text.size() && m_text[m_pos] == '=') {
            ++m_pos;
            t.tok = TK_GE;
            return t;
        }
        t.tok = TK_GT;
        return t;
    default:
        throw CompileError {m_line, std::string("Unexpected character '") + c + "'"};
    }
}

} // namespace vtbeng
