// The lexer of menu files: lines, statements, fields and numbers.
#include "vtutil/menulex.h"

namespace vtmenu {

namespace {

struct KeywordName {
    const char* name;
    MenuKind kind;
};

// Keywords outside and inside a hint block.
constexpr KeywordName kKeywords[] = {
    {"columnbegin", MK_COLUMNBEGIN},
    {"group", MK_GROUP},
    {"item", MK_ITEM},
    {"singleitem", MK_SINGLEITEM},
    {"endgroup", MK_ENDGROUP},
    {"endcolumn", MK_ENDCOLUMN},
    {"separator", MK_SEPARATOR},
    {"progitem", MK_PROGITEM},
    {"macroitem", MK_MACROITEM},
    {"end", MK_END},
    {"button", MK_BUTTON},
    {"progbutton", MK_PROGBUTTON},
    {"helpitem", MK_HELPITEM},
    {"macrobutton", MK_MACROBUTTON},
    {"comitem", MK_COMITEM},
    {"combutton", MK_COMBUTTON},
    {"hintsbegin", MK_HINTSBEGIN},
    {"endhints", MK_ENDHINTS},
    {"htmlhelpitem", MK_HTMLHELPITEM},
};
constexpr KeywordName kHintKeywords[] = {
    {"type", MK_TYPE},
    {"level", MK_LEVEL},
    {"basic", MK_LEVEL},
};

int digitOf(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

} // namespace

MenuKind menuKeywordKind(std::string_view keyword, bool hintSection)
{
    if (!keyword.empty() && keyword[0] == '#')
        return MK_COMMENT;
    for (const KeywordName& k : kKeywords)
        if (keyword == k.name)
            return k.kind;
    if (hintSection)
        for (const KeywordName& k : kHintKeywords)
            if (keyword == k.name)
                return k.kind;
    return MK_UNKNOWN;
}

const char* menuKeywordName(MenuKind kind)
{
    if (kind == MK_TYPE)
        return "type";
    if (kind == MK_LEVEL)
        return "level";
    for (const KeywordName& k : kKeywords)
        if (k.kind == kind)
            return k.name;
    return "";
}

MenuLines::MenuLines(std::string_view data, size_t maxLine)
    : m_data(data)
    , m_max(maxLine)
{
}

bool MenuLines::next(std::string_view& line)
{
    if (m_pos >= m_data.size())
        return false;
    size_t eol = m_data.find_first_of("\r\n", m_pos);
    if (eol == std::string_view::npos)
        eol = m_data.size();
    m_cut = eol - m_pos > m_max;
    line = m_data.substr(m_pos, m_cut ? m_max : eol - m_pos);
    m_pos = eol;
    if (m_pos < m_data.size()) {
        // CR LF, or a lone LF of a file saved on this system.
        if (m_data[m_pos] == '\r' && m_pos + 1 < m_data.size() && m_data[m_pos + 1] == '\n')
            m_pos += 2;
        else
            m_pos += 1;
    }
    ++m_number;
    return true;
}

MenuStatement splitMenuStatement(std::string_view line, bool hintSection)
{
    MenuStatement s;
    size_t pos = 0;
    while (pos < line.size() && isMenuBlank(line[pos]))
        ++pos;
    if (pos < line.size() && line[pos] == '%') {
        s.hidden = true;
        ++pos;
    }
    size_t end = pos;
    while (end < line.size() && !isMenuBlank(line[end]) && line[end] != ',' && !(hintSection && line[end] == '='))
        ++end;
    s.keyword = line.substr(pos, end - pos);
    if (end < line.size()) {
        s.separator = line[end];
        s.fields = line.substr(end + 1);
    }
    return s;
}

std::string_view menuCommentText(std::string_view line)
{
    const size_t hash = line.find('#');
    if (hash == std::string_view::npos)
        return {};
    std::string_view rest = line.substr(hash + 1);
    if (!rest.empty() && isMenuBlank(rest[0]))
        rest.remove_prefix(1);
    return rest;
}

bool menuHintValue(const MenuStatement& statement, std::string_view& value)
{
    if (statement.separator == '=') {
        value = statement.fields;
        return true;
    }
    if (statement.separator != ' ' && statement.separator != '\t')
        return false;
    const std::string_view rest = skipMenuBlanks(statement.fields);
    if (rest.empty() || rest[0] != '=')
        return false;
    value = rest.substr(1);
    return true;
}

int32_t parseMenuNumberLenient(std::string_view field)
{
    std::string_view s = field;
    char buffer[kEditorMaxLine + 1];
    size_t n = 0;
    for (char c : s)
        if (c != ' ' && n < kEditorMaxLine)
            buffer[n++] = c;
    s = std::string_view(buffer, n);
    if (s.empty())
        return -1;
    if (s.size() >= 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X' || s[1] == 'b' || s[1] == 'B')) {
        const uint32_t base = s[1] == 'x' || s[1] == 'X' ? 16 : 2;
        uint32_t v = 0;
        for (size_t i = 2; i < s.size(); ++i) {
            const int d = digitOf(s[i]);
            v = v * base + (d >= 0 && static_cast<uint32_t>(d) < base ? static_cast<uint32_t>(d) : 0);
        }
        return static_cast<int32_t>(v);
    }
    // A leading decimal integer, wrapped to 32 bits.
    size_t i = 0;
    while (i < s.size() && (s[i] == '\t' || s[i] == '\n' || s[i] == '\v' || s[i] == '\f' || s[i] == '\r'))
        ++i;
    bool negative = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-'))
        negative = s[i++] == '-';
    uint32_t v = 0;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9')
        v = v * 10u + static_cast<uint32_t>(s[i++] - '0');
    return static_cast<int32_t>(negative ? 0u - v : v);
}

bool parseMenuNumberChecked(std::string_view field, int64_t low, int64_t high, int64_t& value)
{
    const std::string_view s = cutMenuBlanks(skipMenuBlanks(field));
    if (s.empty()) {
        value = -1;
        return low <= -1 && -1 <= high;
    }
    int base = 10;
    size_t i = 0;
    bool negative = false;
    if (s.size() >= 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) {
        base = 16;
        i = 2;
    } else if (s.size() >= 2 && s[0] == '0' && (s[1] == 'b' || s[1] == 'B')) {
        base = 2;
        i = 2;
    } else if (s[0] == '+' || s[0] == '-') {
        negative = s[0] == '-';
        i = 1;
    }
    if (i >= s.size())
        return false;
    // The limit keeps the sum from overflowing before the range check.
    constexpr int64_t kLimit = int64_t(1) << 40;
    int64_t v = 0;
    for (; i < s.size(); ++i) {
        const int d = digitOf(s[i]);
        if (d < 0 || d >= base)
            return false;
        v = v * base + d;
        if (v > kLimit)
            return false;
    }
    if (negative)
        v = -v;
    if (v < low || v > high)
        return false;
    value = v;
    return true;
}

} // namespace vtmenu
