// Reading and writing menu files as lists of records.
//
// Fields of each kind (F1 is the first field after the keyword):
//
//   1 columnbegin   text                      10 macroitem  text, descr, file, flags, macro
//   3 group         text [, menu, position]   12 button     icon, descr, module, flags, number
//   4 item          text, descr, module,      13 progbutton icon, descr, flags, number
//                   flags, number             14 helpitem   text, descr, help file, flags, topic
//   5 singleitem    as item, menu, position   15 macrobutton icon, descr, file, flags, macro
//   8 separator     [menu, position]          16 comitem    text, descr, module, flags, COM name
//   9 progitem      text, descr, flags, id    17 combutton  icon, descr, module, flags, COM name
//                   (text, descr, id: flags 0) 22 htmlhelpitem as helpitem
//  19 type=N, 20 level=N (or basic=N) inside hintsbegin ... endhints
//
// Fields after these are kept as read and written back after them.
#include "menu_list.h"

#include "vtbase/file.h"
#include "vtbase/safefile.h"

#include <cctype>
#include <cstdio>
#include <limits>

namespace menued {

namespace {

using namespace vtmenu;

// Texts and numbers of one line, by position.
class LineFields {
public:
    // The total is taken before the first next() call, and m_fields is declared ahead of m_count
    // because members are initialized in declaration order.
    explicit LineFields(std::string_view fields)
        : m_fields(fields)
        , m_count(m_fields.count())
    {
    }
    // The editor keeps trailing blanks; only leading ones are skipped.
    std::string text()
    {
        // Counts every call, even one past the last field, so m_used can exceed m_count; the loop
        // in rest() then does not run.
        ++m_used;
        return std::string(skipMenuBlanks(m_fields.next()));
    }
    size_t count() const { return m_count; }
    // The fields not read yet (an empty one after a last comma included).
    std::vector<std::string> rest()
    {
        // Continues where the text() calls stopped: a button line with seven fields, five of them
        // read, gives back two. Leading blanks are dropped here as well, since each field goes
        // through text().
        std::vector<std::string> out;
        while (m_used < m_count)
            out.push_back(text());
        return out;
    }

private:
    MenuFields m_fields;
    size_t m_count;
    size_t m_used = 0;
};

// Kinds whose text field can itself carry the '%' mark. fill() strips it and recordLine() adds it
// by this same test, so the two stay in step. For other kinds, such as a macro item, a leading '%'
// is ordinary text.
bool isEntryWithHiddenText(int kind)
{
    return kind == MK_ITEM || kind == MK_SINGLEITEM || kind == MK_PROGITEM || kind == MK_HELPITEM || kind == MK_COMITEM;
}

std::string numberWords(std::string_view field, const char* what)
{
    return std::string("the ") + what + " field \"" + std::string(field) + "\" is not a 32-bit number";
}

// One file being read.
class ListReader {
public:
    // Both references must outlive the reader. It only appends to them, so readMenuList empties
    // them first.
    ListReader(MenuList& list, std::string& description)
        : m_list(list)
        , m_description(description)
    {
    }
    // False when the line refuses the file (m_message says why); `stop`
    // after "end".
    bool line(std::string_view text, bool& stop);
    // Meaningful only after line() returned false; a line that is accepted does not reset it.
    const std::string& message() const { return m_message; }

private:
    bool fill(CListItem& item, const MenuStatement& s);
    // A 32-bit number field (flags may be written unsigned); false with
    // the message when the field holds none.
    template<typename T> bool field32(const std::string& field, const char* what, T& out);
    // T sets the upper limit: flags may go up to 4294967295, a number only up to 2147483647.
    bool flags(const std::string& field, uint32_t& out) { return field32(field, "flags", out); }
    bool number(const std::string& field, int32_t& out) { return field32(field, "number", out); }

    MenuList& m_list;
    std::string& m_description;
    // True until the first line that is not a comment; only comments read while it is true are
    // kept.
    bool m_header = true;
    // Handed to the lexer with each line, because keywords and fields are split differently inside
    // a hint block.
    bool m_hints = false;
    // Tells the first comment from later ones even when its text is empty, which testing the
    // description for emptiness could not.
    bool m_firstComment = true;
    std::string m_message;
};

template<typename T> bool ListReader::field32(const std::string& field, const char* what, T& out)
{
    int64_t v = 0;
    // The lower limit is that of a signed number for flags too, so -1 in a flags field is taken
    // and the cast below stores it as 0xFFFFFFFF.
    if (!parseMenuNumberChecked(field, std::numeric_limits<int32_t>::min(), std::numeric_limits<T>::max(), v)) {
        m_message = numberWords(field, what);
        return false;
    }
    out = static_cast<T>(v);
    return true;
}

// Takes the fields in file order, so the sequence of f.text() calls is the file format: swapping
// two calls swaps two fields. On false m_message is set and line() drops the half-filled record.
bool ListReader::fill(CListItem& item, const MenuStatement& s)
{
    const int kind = item.kind;
    if (kind == MK_TYPE || kind == MK_LEVEL) {
        // When the lexer finds no hint value, the whole field text is tried as the number. The
        // stored keyword comes from the kind, not from the spelling in the line.
        std::string_view value;
        if (!menuHintValue(s, value))
            value = s.fields;
        LineFields f(value);
        item.text = menuKeywordName(static_cast<MenuKind>(kind));
        item.numberText = f.text();
        if (!number(item.numberText, item.number))
            return false;
        item.extra = f.rest();
        return true;
    }
    // Inside a hint block every '=' separates fields.
    std::string fields(s.fields);
    // Works on a copy, as s.fields is only a view. "a=1,b" becomes "a,1,b" and is read as three
    // fields; the record no longer knows which comma was a '='.
    if (m_hints)
        for (char& c : fields)
            if (c == '=')
                c = ',';
    LineFields f(fields);
    switch (kind) {
    case MK_COLUMNBEGIN:
    case MK_GROUP:
        item.text = f.text();
        break;
    case MK_ITEM:
    case MK_SINGLEITEM:
    case MK_BUTTON:
    case MK_HELPITEM:
    case MK_HTMLHELPITEM: {
        (kind == MK_BUTTON ? item.icon : item.text) = f.text();
        item.description = f.text();
        item.target = f.text();
        // The flags of help entries must still parse, or the file is refused, but the value is
        // then replaced by 0.
        uint32_t flagsValue = 0;
        if (!flags(f.text(), flagsValue))
            return false;
        item.flags = kind == MK_HELPITEM || kind == MK_HTMLHELPITEM ? 0 : flagsValue;
        item.numberText = f.text();
        if (!number(item.numberText, item.number))
            return false;
        break;
    }
    case MK_PROGITEM:
    case MK_PROGBUTTON: {
        (kind == MK_PROGBUTTON ? item.icon : item.text) = f.text();
        item.description = f.text();
        // Only the field count tells the short form apart: "Open,Opens a file,57" has three
        // fields, so 57 is the number and flags stay 0. With four fields the third is the flags. A
        // progbutton gets no such exception.
        const bool oneNumber = kind == MK_PROGITEM && f.count() == 3;
        if (!oneNumber && !flags(f.text(), item.flags))
            return false;
        // The spelling is kept beside the value because menuKey builds the key of these two kinds
        // from it: "16" and "0x10" are the same number but give different keys.
        item.numberText = f.text();
        if (!number(item.numberText, item.number))
            return false;
        break;
    }
    case MK_MACROITEM:
    case MK_MACROBUTTON:
    case MK_COMITEM:
    case MK_COMBUTTON:
        ((kind == MK_MACROBUTTON || kind == MK_COMBUTTON) ? item.icon : item.text) = f.text();
        item.description = f.text();
        item.target = f.text();
        if (!flags(f.text(), item.flags))
            return false;
        // Kept with its trailing blanks, which therefore count in the key as well.
        item.entry = f.text();
        break;
    case MK_HINTSBEGIN:
        item.text = "hints";
        break;
    default:
        // Separators and end lines have no text of their own, so they show their keyword; any
        // fields they carry go to extra below.
        item.text = menuKeywordName(static_cast<MenuKind>(kind));
        break;
    }
    // Must follow the switch, since it takes whatever the kind's own calls left unread.
    item.extra = f.rest();
    // Only one '%' is taken off: "%%Save" leaves the text "%Save" with hidden set. An entry can
    // thus be hidden by this mark or by the one the lexer found before the keyword.
    if (isEntryWithHiddenText(kind) && !item.text.empty() && item.text[0] == '%') {
        item.text.erase(0, 1);
        item.hidden = true;
    }
    return true;
}

bool ListReader::line(std::string_view text, bool& stop)
{
    // Uses the hint state left by the lines before, so a hintsbegin line is still split as outside
    // the block and an endhints line as inside it.
    const MenuStatement s = splitMenuStatement(text, m_hints);
    const MenuKind kind = menuKeywordKind(s.keyword, m_hints);
    if (kind == MK_UNKNOWN) {
        m_message = s.keyword.empty() ? std::string("the line holds no keyword")
                                      : "the keyword \"" + std::string(s.keyword) + "\" is not known";
        return false;
    }
    CListItem item = clearedItem();
    item.kind = kind;
    if (kind == MK_COMMENT) {
        // Accepted but dropped: a comment after the first keyword line leaves neither a record nor
        // description text.
        if (!m_header)
            return true;
        // Header comments are stored twice, as a record for the list and as a description line.
        // Writing uses the description and skips the records.
        item.text = menuCommentText(text);
        if (!m_firstComment)
            m_description += "\r\n";
        m_description += item.text;
        m_firstComment = false;
        m_list.push_back(std::move(item));
        return true;
    }
    m_header = false;
    // Set before fill(), which may turn hidden on but does not turn it off.
    item.hidden = s.hidden;
    if (!fill(item, s))
        return false;
    // Needs the finished record: the key is built from target, number, entry or text, depending on
    // the kind.
    item.key = menuKey(item);
    m_list.push_back(std::move(item));
    // The state changes only after the record is stored, so it applies from the next line on. An
    // end line is stored too and is the last record of the list.
    if (kind == MK_HINTSBEGIN)
        m_hints = true;
    else if (kind == MK_ENDHINTS)
        m_hints = false;
    else if (kind == MK_END)
        stop = true;
    return true;
}

void appendNumber(std::string& out, int32_t value)
{
    out += std::to_string(value);
}

} // namespace

bool CListItem::sameEntry(const CListItem& other) const
{
    // Text, description and flags are left out, so a relabelled item still matches. A column or
    // group differs by its text all the same, because its key contains it. The other fields are
    // compared besides the key because different texts can have equal key sums.
    return kind == other.kind && key == other.key && target == other.target && number == other.number
        && icon == other.icon;
}

bool CListItem::isButton() const
{
    return kind == vtmenu::MK_BUTTON || kind == vtmenu::MK_PROGBUTTON || kind == vtmenu::MK_MACROBUTTON
        || kind == vtmenu::MK_COMBUTTON;
}

bool CListItem::isMenuEntry() const
{
    switch (kind) {
    case vtmenu::MK_COLUMNBEGIN:
    case vtmenu::MK_GROUP:
    case vtmenu::MK_ITEM:
    case vtmenu::MK_SINGLEITEM:
    case vtmenu::MK_PROGITEM:
    case vtmenu::MK_MACROITEM:
    case vtmenu::MK_HELPITEM:
    case vtmenu::MK_COMITEM:
    case vtmenu::MK_HTMLHELPITEM:
        return true;
    default:
        return false;
    }
}

CListItem clearedItem()
{
    return CListItem();
}

ReadResult readMenuList(std::string_view data, MenuList& list, std::string& description)
{
    list.clear();
    description.clear();
    ListReader reader(list, description);
    MenuLines lines(data, kEditorMaxLine);
    std::string_view text;
    bool stop = false;
    // The stop test comes first, so nothing after the end line is fetched or checked. A file that
    // runs out without an end line is accepted.
    while (!stop && lines.next(text)) {
        ReadResult r;
        // Tested before the reader sees the text, so a shortened line is never stored as a record.
        if (lines.cut()) {
            r.message = "the line is longer than " + std::to_string(kEditorMaxLine) + " characters";
        } else if (reader.line(text, stop)) {
            continue;
        } else {
            r.message = reader.message();
        }
        r.ok = false;
        r.line = lines.lineNumber();
        // Drops the records of the lines before the refused one, so a caller cannot go on to edit
        // or save half a menu.
        list.clear();
        return r;
    }
    return {};
}

// True means only that the file could be read; the caller must still look at result.ok. Reading
// into a local buffer is what leaves the list untouched when the file cannot be read.
bool loadMenuFile(const std::string& path, MenuList& list, std::string& description, ReadResult& result)
{
    std::string data;
    if (vtbase::readRegularFile(path, data, vtbase::kLargestMenuFile) != 0)
        return false;
    result = readMenuList(data, list, description);
    return true;
}

int saveMenuFile(const std::string& path, const MenuList& list, const std::string& description)
{
    vtbase::SafeFile out;
    if (const int err = out.open(path))
        return err;
    out.write(writeMenuList(list, description));
    return out.commit();
}

std::string flagsText(uint32_t flags)
{
    char buffer[16];
    // 0x6B0F gives "0x6B0F", 0x10000 gives "0x00010000". The longest result is ten characters, so
    // the buffer suffices.
    std::snprintf(buffer, sizeof buffer, flags >= 0x10000 ? "0x%08X" : "0x%04X", flags);
    return buffer;
}

uint32_t keyOfText(std::string_view text)
{
    uint32_t key = 0;
    // "abc" gives 97*0 + 98*1 + 99*2 = 296. The first character adds nothing, so all one-character
    // texts have key 0. The unsigned char cast keeps characters above 127 from counting as
    // negative, and the sum wraps at 32 bits.
    for (size_t i = 0; i < text.size(); ++i)
        key += static_cast<uint32_t>(static_cast<unsigned char>(text[i])) * static_cast<uint32_t>(i);
    return key;
}

uint32_t menuKey(const CListItem& item)
{
    // The "column" and "group" prefixes keep equal titles of the two kinds apart and move the
    // title off position 0, so its first character counts. Kinds with no identity of their own get
    // 0.
    switch (item.kind) {
    case MK_COLUMNBEGIN:
        return keyOfText("column" + item.text);
    case MK_GROUP:
        return keyOfText("group" + item.text);
    case MK_ITEM:
    case MK_SINGLEITEM:
    case MK_BUTTON:
    case MK_HELPITEM:
    case MK_HTMLHELPITEM:
        return keyOfText(item.target + std::to_string(item.number));
    case MK_MACROITEM:
    case MK_MACROBUTTON:
    case MK_COMITEM:
    case MK_COMBUTTON:
        return keyOfText(item.target + item.entry);
    case MK_PROGITEM:
    case MK_PROGBUTTON:
        return keyOfText(item.numberText);
    default:
        return 0;
    }
}

std::string recordLine(const CListItem& r)
{
    // On these lines a '%' that starts the text marks the entry hidden and
    // is taken off when the file is read, and the blanks before the text
    // are skipped: a hidden entry's text that starts with '%' or a blank
    // keeps it behind one more '%'.
    const bool markTaken = isEntryWithHiddenText(r.kind) && r.hidden && !r.text.empty()
        && (r.text[0] == '%' || r.text[0] == ' ' || r.text[0] == '\t');
    // For example, a hidden item with the text "%Save" is written as "%item %%Save,...": reading
    // takes one '%' off the text and gets "%Save" back.
    const std::string text = markTaken ? "%" + r.text : r.text;
    std::string out;
    const auto field = [&out](const std::string& text) {
        out += ',';
        out += text;
    };
    const char* keyword = menuKeywordName(static_cast<MenuKind>(r.kind));
    switch (r.kind) {
    case MK_COMMENT:
    case MK_CLEARED:
    case MK_UNKNOWN:
        // The empty string tells writeMenuList to skip the record, line end included.
        return {};
    case MK_COLUMNBEGIN:
    case MK_GROUP:
        out = std::string(keyword) + " " + text;
        break;
    case MK_ITEM:
    case MK_SINGLEITEM:
    case MK_BUTTON:
        out = std::string(keyword) + " " + (r.kind == MK_BUTTON ? r.icon : text);
        field(r.description);
        field(r.target);
        field(flagsText(r.flags));
        out += ',';
        // Written from the value, not from numberText, so a number read as "0x10" comes out as
        // "16".
        appendNumber(out, r.number);
        break;
    case MK_PROGITEM:
    case MK_PROGBUTTON:
        out = std::string(keyword) + " " + (r.kind == MK_PROGBUTTON ? r.icon : text);
        field(r.description);
        // Always written, so a progitem read in its three-field form is saved with four fields,
        // the third being "0x0000", and is read back by the four-field rule.
        field(flagsText(r.flags));
        out += ',';
        appendNumber(out, r.number);
        break;
    case MK_MACROITEM:
    case MK_MACROBUTTON:
    case MK_COMITEM:
    case MK_COMBUTTON:
        out = std::string(keyword) + " " + (r.kind == MK_MACROBUTTON || r.kind == MK_COMBUTTON ? r.icon : text);
        field(r.description);
        field(r.target);
        field(flagsText(r.flags));
        field(r.entry);
        break;
    case MK_HELPITEM:
    case MK_HTMLHELPITEM:
        out = std::string(keyword) + " " + text;
        field(r.description);
        field(r.target);
        // A constant rather than r.flags, matching the reader, which does not keep the flags of
        // help entries.
        field("0x0");
        out += ',';
        appendNumber(out, r.number);
        break;
    case MK_TYPE:
    case MK_LEVEL:
        out = std::string(keyword) + "=";
        appendNumber(out, r.number);
        break;
    default:
        out = keyword;
        break;
    }
    // Lines without fields of their own (a separator's menu and position)
    // start their kept fields after a blank.
    const bool bare = r.kind == MK_SEPARATOR || r.kind == MK_ENDGROUP || r.kind == MK_ENDCOLUMN || r.kind == MK_END
        || r.kind == MK_HINTSBEGIN || r.kind == MK_ENDHINTS;
    // A separator with the kept fields 3 and 2 gives "separator 3,2"; a group gives "group
    // Name,3,2".
    for (size_t i = 0; i < r.extra.size(); ++i) {
        out += bare && i == 0 ? ' ' : ',';
        out += r.extra[i];
    }
    // Goes in front of the keyword once the line is complete; it is separate from the '%' that may
    // stand before the text.
    if (r.hidden)
        out.insert(0, "%");
    return out;
}

std::string writeMenuList(const MenuList& list, const std::string& description)
{
    std::string out;
    if (!description.empty()) {
        // "A\r\nB" gives the lines "# A" and "# B". A description that ends in a line break gives
        // one more comment line without text.
        size_t pos = 0;
        for (;;) {
            const size_t eol = description.find("\r\n", pos);
            out += "# ";
            out += description.substr(pos, eol == std::string::npos ? std::string::npos : eol - pos);
            out += "\r\n";
            if (eol == std::string::npos)
                break;
            pos = eol + 2;
        }
    }
    out += "#\r\n#\r\n";
    int depth = 0;
    for (const CListItem& r : list) {
        const std::string line = recordLine(r);
        if (line.empty())
            continue;
        // An end line is moved out before it is indented, so it lines up with its opening line.
        // The depth test matters for a stray end line: a negative depth cast to size_t would ask
        // for an enormous indent.
        const bool closes = r.kind == MK_ENDCOLUMN || r.kind == MK_ENDGROUP || r.kind == MK_ENDHINTS;
        if (closes && depth > 0)
            --depth;
        out.append(static_cast<size_t>(depth), '\t');
        out += line;
        out += "\r\n";
        // These come after a keyword line, so the reader drops them and they do not pile up from
        // save to save.
        if (r.kind == MK_ENDCOLUMN || r.kind == MK_ENDHINTS)
            out += "#\r\n#\r\n";
        if (r.kind == MK_COLUMNBEGIN || r.kind == MK_GROUP || r.kind == MK_HINTSBEGIN)
            ++depth;
    }
    return out;
}

std::string listingLine(CListItem& r)
{
    char buffer[2048];
    const char* mark = r.hidden ? "%" : "";
    const std::string flags = "0x" + [&] {
        char hex[16];
        // At least four digits but no jump to eight: 0x12345 is listed as "0x12345", where
        // flagsText gives "0x00012345".
        std::snprintf(hex, sizeof hex, "%4.4X", r.flags);
        return std::string(hex);
    }();
    // Changes the record itself, which is why the parameter is not const. sameEntry compares icons
    // exactly, so a listed button may stop matching one whose icon is in lower case.
    if (r.isButton())
        for (char& c : r.icon)
            c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    const char* t = r.text.c_str();
    const char* d = r.description.c_str();
    const char* g = r.target.c_str();
    const char* e = r.entry.c_str();
    const char* f = flags.c_str();
    const char* icon = r.icon.c_str();
    // snprintf cuts a line that exceeds the buffer. The '%' mark is printed only for the kinds
    // that pass `mark`, and kept extra fields are not listed, so this text is no substitute for
    // recordLine.
    switch (r.kind) {
    case MK_COLUMNBEGIN:
        std::snprintf(buffer, sizeof buffer, "columnbegin %s", t);
        break;
    case MK_COMMENT:
        std::snprintf(buffer, sizeof buffer, "# %s", t);
        break;
    case MK_GROUP:
        std::snprintf(buffer, sizeof buffer, "group %s", t);
        break;
    case MK_ITEM:
        std::snprintf(buffer, sizeof buffer, "%sitem %s,%s,%s,%s,%d", mark, t, d, g, f, r.number);
        break;
    case MK_SINGLEITEM:
        std::snprintf(buffer, sizeof buffer, "singleitem %s,%s,%s,%s,%d", t, d, g, f, r.number);
        break;
    case MK_ENDGROUP:
    case MK_ENDCOLUMN:
    case MK_SEPARATOR:
    case MK_END:
    case MK_ENDHINTS:
        std::snprintf(buffer, sizeof buffer, "%s", menuKeywordName(static_cast<MenuKind>(r.kind)));
        break;
    case MK_PROGITEM:
        std::snprintf(buffer, sizeof buffer, "%sprogitem %s,%s,%s,%d", mark, t, d, f, r.number);
        break;
    case MK_MACROITEM:
        std::snprintf(buffer, sizeof buffer, "macroitem %s,%s,%s,%s,%s", t, d, g, f, e);
        break;
    case MK_BUTTON:
        std::snprintf(buffer, sizeof buffer, "button %s,%s,%s,%s,%d", icon, d, g, f, r.number);
        break;
    case MK_PROGBUTTON:
        std::snprintf(buffer, sizeof buffer, "progbutton %s,%s,%s,%d", icon, d, f, r.number);
        break;
    case MK_HELPITEM:
    case MK_HTMLHELPITEM:
        // Both help kinds are listed under the same word, so the listing does not tell them apart.
        std::snprintf(buffer, sizeof buffer, "%shelpitem %s,%s,%s,%s,%d", mark, t, d, g, f, r.number);
        break;
    case MK_MACROBUTTON:
        std::snprintf(buffer, sizeof buffer, "macrobutton %s,%s,%s,%s,%s", icon, d, g, f, e);
        break;
    case MK_COMITEM:
        std::snprintf(buffer, sizeof buffer, "%scomitem %s,%s,%s,%s,%s", mark, t, d, g, f, e);
        break;
    case MK_COMBUTTON:
        std::snprintf(buffer, sizeof buffer, "combutton %s,%s,%s,%s,%s", icon, d, g, f, e);
        break;
    case MK_HINTSBEGIN:
        std::snprintf(buffer, sizeof buffer, "hintsbegin");
        break;
    case MK_TYPE:
        std::snprintf(buffer, sizeof buffer, "type=%d", r.number);
        break;
    case MK_LEVEL:
        std::snprintf(buffer, sizeof buffer, "level=%d", r.number);
        break;
    default:
        return {};
    }
    return buffer;
}

} // namespace menued
