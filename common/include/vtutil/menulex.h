/*
 * The lexer of menu files (*.mnu), shared by every reader of the format: the
 * main program's menu builder and the menu editor read lines, keywords,
 * fields and numbers through these functions, so that both see the same
 * statements in the same bytes.
 *
 *   vtmenu::MenuLines lines(fileBytes, vtmenu::kEditorMaxLine);
 *   std::string_view line;
 *   bool hints = false;
 *   while (lines.next(line)) {
 *       const vtmenu::MenuStatement s = vtmenu::splitMenuStatement(line, hints);
 *       vtmenu::MenuFields fields(s.fields);
 *       std::string_view first = fields.next();   // up to the next comma
 *       ...
 *   }
 *
 * Grammar of one line:
 *
 *   line      -> blanks ['%'] keyword [separator fields]
 *   blanks    -> { ' ' | '\t' }
 *   keyword   -> up to ' ', '\t', ',' or the line end ('=' too in a hint block);
 *                a keyword that starts with '#' is a comment
 *   separator -> the one character that ended the keyword
 *   fields    -> field { ',' field }      (no quoting: a field holds no comma)
 *
 * Lines end with CR LF; a line ends at its CR and the LF after it is
 * skipped.  A lone LF also ends a line (files saved on this system).  The
 * readers differ in what they keep of a field (the main program cuts
 * trailing blanks, the editor keeps them) and in the longest line they
 * take; both choices are the caller's.
 */
#ifndef VTUTIL_MENULEX_H
#define VTUTIL_MENULEX_H

#include "vtsys/windows.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace vtmenu {

// The longest line of the main program's reader and of the editor's.
constexpr size_t kProgramMaxLine = 127;
constexpr size_t kEditorMaxLine = 1023;

// The kinds of menu file lines, numbered as the editor's records keep them.
enum MenuKind : int {
    MK_UNKNOWN = 0,
    MK_COLUMNBEGIN = 1,
    MK_COMMENT = 2,
    MK_GROUP = 3,
    MK_ITEM = 4,
    MK_SINGLEITEM = 5,
    MK_ENDGROUP = 6,
    MK_ENDCOLUMN = 7,
    MK_SEPARATOR = 8,
    MK_PROGITEM = 9,
    MK_MACROITEM = 10,
    MK_END = 11,
    MK_BUTTON = 12,
    MK_PROGBUTTON = 13,
    MK_HELPITEM = 14,
    MK_MACROBUTTON = 15,
    MK_COMITEM = 16,
    MK_COMBUTTON = 17,
    MK_HINTSBEGIN = 18,
    MK_TYPE = 19,
    MK_LEVEL = 20,
    MK_ENDHINTS = 21,
    MK_HTMLHELPITEM = 22,
    MK_CLEARED = 23, // not a keyword: an emptied record
};

// The kind of a keyword, compared byte for byte; "basic" is read as
// "level".  "type", "level" and "basic" are keywords only inside a hint
// block.  Comments (a keyword that begins with '#') are MK_COMMENT.
VTSYS_API MenuKind menuKeywordKind(std::string_view keyword, bool hintSection);
// The keyword a kind is written with ("" for a comment, a cleared record
// and MK_UNKNOWN).
VTSYS_API const char* menuKeywordName(MenuKind kind);

// The lines of a whole file.  A line longer than `maxLine` is cut there
// (the rest of it is skipped) and reported by cut().
class VTSYS_API MenuLines {
public:
    MenuLines(std::string_view data, size_t maxLine);
    // The next line without its line end; false when the data is used up.
    bool next(std::string_view& line);
    // 1-based number of the line next() gave last.
    size_t lineNumber() const { return m_number; }
    // The line next() gave last was longer than the limit.
    bool cut() const { return m_cut; }

private:
    std::string_view m_data;
    size_t m_max;
    size_t m_pos = 0;
    size_t m_number = 0;
    bool m_cut = false;
};

struct MenuStatement {
    bool hidden = false;      // '%' directly before the keyword
    std::string_view keyword; // may be empty (an empty line, a line of blanks)
    char separator = '\0';    // what ended the keyword ('\0' at the line end)
    std::string_view fields;  // everything after the separator
    bool comment() const { return !keyword.empty() && keyword[0] == '#'; }
};

// Splits one line (without its line end) into mark, keyword and fields.
VTSYS_API MenuStatement splitMenuStatement(std::string_view line, bool hintSection);

// The text of a comment line: what follows its '#' and one blank after it.
VTSYS_API std::string_view menuCommentText(std::string_view line);

// The value of a hint line ("type=3", "type = 3", "level= 1"): the text
// after its '='; false when the line has no '=' after the keyword.
VTSYS_API bool menuHintValue(const MenuStatement& statement, std::string_view& value);

// Reads comma-separated fields one after the other.
class MenuFields {
public:
    explicit MenuFields(std::string_view fields)
        : m_s(fields)
    {
    }
    bool atEnd() const { return m_pos >= m_s.size(); }
    // The raw next field: up to the next comma (consumed) or the end; empty
    // once the fields are used up.
    std::string_view next()
    {
        if (m_pos >= m_s.size()) {
            m_pos = m_s.size() + 1; // a field after the last one is missing
            return {};
        }
        const size_t comma = m_s.find(',', m_pos);
        const size_t end = comma == std::string_view::npos ? m_s.size() : comma;
        std::string_view out = m_s.substr(m_pos, end - m_pos);
        m_pos = comma == std::string_view::npos ? m_s.size() + 1 : comma + 1;
        return out;
    }
    // Fields in the line: commas plus one, 0 for a line without fields.
    size_t count() const
    {
        if (m_s.empty())
            return 0;
        size_t n = 1;
        for (char c : m_s)
            n += c == ',' ? 1 : 0;
        return n;
    }
    // What is left after the fields read so far.
    std::string_view rest() const { return m_pos >= m_s.size() ? std::string_view() : m_s.substr(m_pos); }

private:
    std::string_view m_s;
    size_t m_pos = 0;
};

inline bool isMenuBlank(char c)
{
    return c == ' ' || c == '\t';
}
inline std::string_view skipMenuBlanks(std::string_view s)
{
    size_t i = 0;
    while (i < s.size() && isMenuBlank(s[i]))
        ++i;
    return s.substr(i);
}
inline std::string_view cutMenuBlanks(std::string_view s)
{
    size_t n = s.size();
    while (n > 0 && isMenuBlank(s[n - 1]))
        --n;
    return s.substr(0, n);
}

// A number field as the main program reads it: spaces anywhere are
// dropped; "" is -1; "0x"/"0X" hexadecimal and "0b"/"0B" binary, where a
// character that is not a digit of the base counts as 0; anything else a
// leading decimal integer (0 when there is none); wrapped to 32 bits.
VTSYS_API int32_t parseMenuNumberLenient(std::string_view field);

// A number field read with checks (the editor's reading): blanks and tabs
// around it are allowed; "" is -1; "0x"/"0X" followed by hexadecimal digits,
// "0b"/"0B" followed by binary digits, or an optionally signed decimal
// number.  False when a character is not a digit of its base or the value
// lies outside [low, high].  Case is ignored, so 0x0040, 0X40 and 64 are
// one value.
VTSYS_API bool parseMenuNumberChecked(std::string_view field, int64_t low, int64_t high, int64_t& value);

} // namespace vtmenu

#endif /* VTUTIL_MENULEX_H */
