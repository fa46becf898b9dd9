// The menu file reader.
//
// Menu file grammar (plain 8-bit text, one statement per line):
//
//   line      -> '#' anything                      (comment)
//              | blanks ['%'] keyword [fields]
//   keyword   -> up to blank, tab, ',' or line end ('=' too in the hints section)
//   fields    -> field { ',' field }
//   text      -> blanks skipped, up to ',' or line end, trailing blanks cut;
//                in the first field of an entry line "\t" (backslash, t)
//                starts the accelerator text
//   number    -> up to ',' with spaces removed; "" = -1, 0x.. hex, 0b.. binary,
//                else a leading decimal integer (0 when none)
//
// Lines end with CR LF (a lone LF is accepted as well) and hold at most
// 127 characters; the rest of a longer line is ignored.  Unknown keywords
// are ignored; `end` stops reading.
#include "model/menu.h"
#include "vtbase/file.h"

#include <vtsys/winctrl.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>

namespace {

constexpr size_t kMaxLine = 127;
constexpr size_t kMaxEntryText = 99;
constexpr size_t kMaxAccelerator = 59;
constexpr size_t kMaxGroupTitle = 29;
constexpr size_t kMaxColumnTitle = 99;

bool isBlank(char c)
{
    return c == ' ' || c == '\t';
}

std::string toLower(std::string s)
{
    for (char& c : s)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// Tool module of `item`, `singleitem` and `button` lines: lower case with ".dll".
std::string toolModuleName(const std::string& field)
{
    std::string m = toLower(field);
    if (m.find(".dll") == std::string::npos)
        m += ".dll";
    return m;
}

// COM library of `comitem` and `combutton` lines.
std::string comModuleName(const std::string& field)
{
    if (field.find(".dll") == std::string::npos && field.find(".DLL") == std::string::npos)
        return field + ".dll";
    return field;
}

// Reads the fields of one line after its keyword.
class FieldReader {
public:
    explicit FieldReader(const std::string& rest)
        : m_s(rest)
    {
    }

    bool atEnd() const { return m_pos >= m_s.size(); }

    std::string text()
    {
        while (m_pos < m_s.size() && isBlank(m_s[m_pos]))
            ++m_pos;
        std::string out = raw();
        while (!out.empty() && isBlank(out.back()))
            out.pop_back();
        return out;
    }

    // Text of the first field of an entry line, with its accelerator text
    // joined by a real tab.
    std::string entryText()
    {
        std::string t = text();
        const size_t split = t.find("\\t");
        if (split == std::string::npos)
            return t.substr(0, kMaxEntryText);
        std::string accel = t.substr(split + 2).substr(0, kMaxAccelerator);
        std::string out = t.substr(0, split) + '\t' + accel;
        return out.substr(0, kMaxEntryText);
    }

    int32_t number() { return parseMenuNumber(raw()); }

private:
    // Up to the next comma (consumed) or the end.
    std::string raw()
    {
        const size_t comma = m_s.find(',', m_pos);
        std::string out;
        if (comma == std::string::npos) {
            out = m_s.substr(std::min(m_pos, m_s.size()));
            m_pos = m_s.size();
        } else {
            out = m_s.substr(m_pos, comma - m_pos);
            m_pos = comma + 1;
        }
        return out;
    }

    const std::string& m_s;
    size_t m_pos = 0;
};

struct OpenGroup {
    HMENU menu = nullptr;
    std::string title;
    int32_t menuPos = -1;
    int32_t itemPos = -1;
};

// One load of a menu file into a table and a new menu bar.
class MenuBuilder {
public:
    explicit MenuBuilder(MenuItemTable& table)
        : m_table(table)
    {
        m_bar = CreateMenu();
    }

    ~MenuBuilder()
    {
        // Groups and a column still open at the end are dropped.
        for (OpenGroup& g : m_groups)
            DestroyMenu(g.menu);
        if (m_column)
            DestroyMenu(m_column);
    }

    HMENU bar() const { return m_bar; }

    // Returns false at `end`.
    bool line(const std::string& text);

private:
    void keywordLine(const std::string& keyword, bool hidden, FieldReader& f);
    void hintsLine(const std::string& keyword, FieldReader& f);

    // The menu that `item`-like lines append to.
    HMENU placeTarget() const
    {
        if (!m_groups.empty())
            return m_groups.back().menu;
        if (m_column)
            return m_column;
        return m_bar;
    }
    void place(const std::string& text, UINT id) { AppendMenu(placeTarget(), MF_STRING, id, text.c_str()); }

    // Adds an entry unless the table is full; the command id the line's
    // menu item uses either way.
    UINT addEntry(MenuItemEntry e, bool takesNextId);
    void checkToolAvailability(MenuItemEntry& e);

    void beginColumn(const std::string& title);
    void endColumn();
    void beginGroup(const std::string& title, int32_t menuPos, int32_t itemPos);
    void endGroup();
    void separator(int32_t menuPos, int32_t itemPos);

    MenuItemTable& m_table;
    HMENU m_bar = nullptr;
    HMENU m_column = nullptr;
    std::string m_columnTitle;
    std::vector<OpenGroup> m_groups;
    bool m_inHints = false;
};

UINT MenuBuilder::addEntry(MenuItemEntry e, bool takesNextId)
{
    const bool full = static_cast<int>(m_table.entries.size()) >= MenuItemTable::kMaxEntries;
    UINT id = e.commandId;
    if (takesNextId) {
        id = m_table.nextCommandId;
        e.commandId = static_cast<uint16_t>(id);
        // A full table hands out no more ids: the items still placed carry
        // an id that no entry has.
        if (!full)
            ++m_table.nextCommandId;
    }
    if (!full)
        m_table.entries.push_back(std::move(e));
    return id;
}

void MenuBuilder::checkToolAvailability(MenuItemEntry& e)
{
    if (!IsModulePresent(e.module.c_str())) {
        e.flags |= MIF_UNAVAILABLE;
        return;
    }
    if ((e.flags & MIF_NEEDS_IMAGE_DB) || toLower(e.module).find("vtgali32") != std::string::npos)
        if (!menuImageDatabaseAvailable())
            e.flags |= MIF_UNAVAILABLE;
}

void MenuBuilder::beginColumn(const std::string& title)
{
    if (m_column) {
        // A column never ended: dropped with what is open in it.
        for (OpenGroup& g : m_groups)
            DestroyMenu(g.menu);
        m_groups.clear();
        if (m_table.windowMenu == m_column)
            m_table.windowMenu = nullptr;
        DestroyMenu(m_column);
    }
    m_column = CreatePopupMenu();
    m_columnTitle = title.substr(0, kMaxColumnTitle);
    ++m_table.columnCounter;
    if (m_columnTitle.find("&W") != std::string::npos)
        m_table.windowMenu = m_column;
}

void MenuBuilder::endColumn()
{
    if (!m_column)
        return;
    for (OpenGroup& g : m_groups)
        DestroyMenu(g.menu);
    m_groups.clear();
    AppendMenu(m_bar, MF_POPUP, reinterpret_cast<UINT_PTR>(m_column), m_columnTitle.c_str());
    m_column = nullptr;
    m_columnTitle.clear();
}

void MenuBuilder::beginGroup(const std::string& title, int32_t menuPos, int32_t itemPos)
{
    m_groups.push_back({CreatePopupMenu(), title.substr(0, kMaxGroupTitle), menuPos, itemPos});
}

void MenuBuilder::endGroup()
{
    if (m_groups.empty())
        return;
    OpenGroup g = m_groups.back();
    m_groups.pop_back();
    const auto popup = reinterpret_cast<UINT_PTR>(g.menu);
    if (!m_groups.empty()) {
        AppendMenu(m_groups.back().menu, MF_POPUP, popup, g.title.c_str());
    } else if (m_column) {
        AppendMenu(m_column, MF_POPUP, popup, g.title.c_str());
    } else {
        HMENU top = g.menuPos >= 0 ? GetSubMenu(m_bar, g.menuPos) : nullptr;
        if (!top || !InsertMenu(top, static_cast<UINT>(g.itemPos), MF_BYPOSITION | MF_POPUP, popup, g.title.c_str()))
            DestroyMenu(g.menu);
    }
}

void MenuBuilder::separator(int32_t menuPos, int32_t itemPos)
{
    if (!m_groups.empty()) {
        AppendMenu(m_groups.back().menu, MF_SEPARATOR, 0, nullptr);
    } else if (m_column) {
        AppendMenu(m_column, MF_SEPARATOR, 0, nullptr);
    } else if (HMENU top = menuPos >= 0 ? GetSubMenu(m_bar, menuPos) : nullptr) {
        InsertMenu(top, static_cast<UINT>(itemPos), MF_BYPOSITION | MF_SEPARATOR, 0, nullptr);
    }
}

void MenuBuilder::hintsLine(const std::string& keyword, FieldReader& f)
{
    if (keyword == "hintsbegin") {
        m_table.hintsValue = 0;
        return;
    }
    if (keyword == "endhints") {
        m_inHints = false;
        return;
    }
    if (keyword != "type" && keyword != "level" && keyword != "basic")
        return;
    // "type = 3": the value follows the equals sign.
    std::string rest = f.text();
    if (rest.empty() || rest[0] != '=')
        return;
    const int32_t value = parseMenuNumber(rest.substr(1));
    if (keyword == "type") {
        if (value >= 0 && value <= 7)
            m_table.hintsValue |= static_cast<DWORD>(value);
    } else if (value > 0) {
        m_table.hintsValue |= 0x10;
    }
}

bool MenuBuilder::line(const std::string& text)
{
    if (!text.empty() && text[0] == '#')
        return true;
    size_t pos = 0;
    while (pos < text.size() && isBlank(text[pos]))
        ++pos;
    bool hidden = false;
    if (pos < text.size() && text[pos] == '%') {
        hidden = true;
        ++pos;
    }
    size_t end = pos;
    while (end < text.size() && !isBlank(text[end]) && text[end] != ',' && !(m_inHints && text[end] == '='))
        ++end;
    const std::string keyword = text.substr(pos, end - pos);
    if (end < text.size() && text[end] == ',')
        ++end;
    const std::string rest = text.substr(end);
    FieldReader f(rest);
    if (keyword == "end")
        return false;
    if (m_inHints) {
        hintsLine(keyword, f);
        return true;
    }
    keywordLine(keyword, hidden, f);
    return true;
}

void MenuBuilder::keywordLine(const std::string& kw, bool hidden, FieldReader& f)
{
    auto entryBase = [&](uint16_t kind) {
        MenuItemEntry e;
        e.kind = kind;
        e.columnIndex = static_cast<int16_t>(m_table.columnCounter);
        return e;
    };

    if (kw == "columnbegin") {
        beginColumn(f.text());
    } else if (kw == "endcolumn") {
        endColumn();
    } else if (kw == "group") {
        const std::string title = f.text();
        const int32_t menuPos = f.number();
        const int32_t itemPos = f.number();
        beginGroup(title, menuPos, itemPos);
    } else if (kw == "endgroup") {
        endGroup();
    } else if (kw == "item" || kw == "singleitem" || kw == "helpitem" || kw == "htmlhelpitem") {
        const std::string t = f.entryText();
        MenuItemEntry e = entryBase(MEK_TOOL);
        e.text = f.text();
        const std::string m = f.text();
        e.flags = static_cast<DWORD>(f.number());
        e.number = f.number();
        bool show = !hidden;
        if (kw == "helpitem") {
            e.kind = MEK_WINHELP;
            e.module = "winhelp.exe";
            e.target = m;
        } else if (kw == "htmlhelpitem") {
            e.kind = MEK_HTMLHELP;
            e.target = m;
        } else {
            e.module = toolModuleName(m);
            if (static_cast<int>(m_table.entries.size()) < MenuItemTable::kMaxEntries)
                checkToolAvailability(e);
            if (kw == "item" && (e.flags & MIF_HIDE_IF_MISSING) && show)
                show = !IsModuleFileMissing(e.module.c_str());
        }
        if (kw == "singleitem") {
            const int32_t menuPos = f.number();
            const int32_t itemPos = f.number();
            const UINT id = addEntry(std::move(e), true);
            if (show)
                if (HMENU top = menuPos >= 0 ? GetSubMenu(m_bar, menuPos) : nullptr)
                    InsertMenu(top, static_cast<UINT>(itemPos), MF_BYPOSITION | MF_STRING, id, t.c_str());
            return;
        }
        const UINT id = addEntry(std::move(e), true);
        if (show)
            place(t, id);
    } else if (kw == "separator") {
        if (m_table.buttonSection) {
            MenuItemEntry e = entryBase(MEK_TOOL);
            e.number = -1;
            e.commandId = 0;
            e.label = "SEPARATOR";
            addEntry(std::move(e), false);
            return;
        }
        const int32_t menuPos = f.number();
        const int32_t itemPos = f.number();
        separator(menuPos, itemPos);
    } else if (kw == "progitem") {
        const std::string t = f.entryText();
        MenuItemEntry e = entryBase(MEK_TOOL);
        e.text = f.text();
        int32_t flags = f.number();
        int32_t id = f.number();
        if (id == -1) {
            // One number only: it is the command id.
            id = flags;
            flags = 0;
        }
        e.flags = static_cast<DWORD>(flags);
        e.number = -1;
        e.commandId = static_cast<uint16_t>(id);
        addEntry(std::move(e), false);
        if (!hidden)
            place(t, static_cast<uint16_t>(id));
    } else if (kw == "macroitem" || kw == "comitem") {
        const std::string t = f.entryText();
        MenuItemEntry e = entryBase(kw == "macroitem" ? MEK_MACRO : MEK_COM);
        e.text = f.text();
        const std::string m = f.text();
        e.flags = static_cast<DWORD>(f.number());
        e.number = 0;
        e.target = f.text();
        bool show = true;
        if (e.kind == MEK_MACRO) {
            e.module = m; // a hidden mark has no effect on macro items
        } else {
            e.module = comModuleName(m);
            show = !hidden;
            if (!IsComClassRegistered(e.target.c_str())) {
                e.flags |= MIF_UNAVAILABLE;
                if (e.flags & MIF_HIDE_IF_MISSING)
                    show = false;
            }
        }
        const UINT id = addEntry(std::move(e), true);
        if (show)
            place(t, id);
    } else if (kw == "button" || kw == "progbutton" || kw == "macrobutton" || kw == "combutton") {
        m_table.buttonSection = true;
        MenuItemEntry e = entryBase(MEK_TOOL);
        e.label = f.entryText();
        e.text = f.text();
        if (kw == "button") {
            if (hidden)
                return;
            e.module = toolModuleName(f.text());
            e.flags = static_cast<DWORD>(f.number());
            e.number = f.number();
            if (static_cast<int>(m_table.entries.size()) < MenuItemTable::kMaxEntries)
                checkToolAvailability(e);
            addEntry(std::move(e), true);
        } else if (kw == "progbutton") {
            e.flags = static_cast<DWORD>(f.number());
            e.number = -1;
            e.commandId = static_cast<uint16_t>(f.number());
            addEntry(std::move(e), false);
        } else {
            const std::string m = f.text();
            e.flags = static_cast<DWORD>(f.number());
            e.number = 0;
            e.columnIndex = 0;
            e.target = f.text();
            if (kw == "macrobutton") {
                e.kind = MEK_MACRO;
                e.module = m;
            } else {
                e.kind = MEK_COM;
                e.module = comModuleName(m);
                if (!IsComClassRegistered(e.target.c_str()))
                    e.flags |= MIF_UNAVAILABLE;
            }
            addEntry(std::move(e), true);
        }
    } else if (kw == "hintsbegin") {
        m_inHints = true;
        m_table.hintsValue = 0;
    }
}

bool readWholeFile(const std::string& path, std::string& out)
{
    return vtbase::readFile(path, out);
}

} // namespace

int32_t parseMenuNumber(const std::string& field)
{
    std::string s;
    for (char c : field)
        if (c != ' ')
            s += c;
    if (s.empty())
        return -1;
    if (s.size() >= 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X' || s[1] == 'b' || s[1] == 'B')) {
        const bool hex = s[1] == 'x' || s[1] == 'X';
        const uint32_t base = hex ? 16 : 2;
        uint32_t v = 0;
        for (size_t i = 2; i < s.size(); ++i) {
            const char c = s[i];
            uint32_t d = 0;
            if (c >= '0' && c <= '9')
                d = static_cast<uint32_t>(c - '0');
            else if (hex && c >= 'a' && c <= 'f')
                d = static_cast<uint32_t>(c - 'a' + 10);
            else if (hex && c >= 'A' && c <= 'F')
                d = static_cast<uint32_t>(c - 'A' + 10);
            if (d >= base)
                d = 0;
            v = v * base + d;
        }
        return static_cast<int32_t>(v);
    }
    // A leading decimal integer, wrapped to 32 bits.
    const char* p = s.c_str();
    while (*p == '\t' || *p == '\n' || *p == '\v' || *p == '\f' || *p == '\r')
        ++p;
    bool negative = false;
    if (*p == '+' || *p == '-')
        negative = *p++ == '-';
    uint32_t v = 0;
    while (*p >= '0' && *p <= '9')
        v = v * 10u + static_cast<uint32_t>(*p++ - '0');
    return static_cast<int32_t>(negative ? 0u - v : v);
}

void MenuItemTable::reset()
{
    entries.clear();
    nextCommandId = kFirstAutoId;
    columnCounter = -1;
    buttonSection = false;
    windowMenu = nullptr;
    windowMenuItemCount = 0;
    hintsValue = 0;
}

HMENU readMenuFile(MenuItemTable& table, const std::string& path)
{
    table.reset();
    MenuBuilder builder(table);
    std::string content;
    if (!readWholeFile(path, content)) {
        MessageBeep(0);
        return builder.bar();
    }
    size_t pos = 0;
    while (pos < content.size()) {
        size_t eol = content.find_first_of("\r\n", pos);
        if (eol == std::string::npos)
            eol = content.size();
        std::string text = content.substr(pos, std::min(eol - pos, kMaxLine));
        pos = eol;
        if (pos < content.size()) {
            // CR LF, or a lone LF of a file saved on this system.
            if (content[pos] == '\r' && pos + 1 < content.size() && content[pos + 1] == '\n')
                pos += 2;
            else
                pos += 1;
        }
        if (!builder.line(text))
            break;
    }
    if (table.windowMenu)
        table.windowMenuItemCount = GetMenuItemCount(table.windowMenu);
    return builder.bar();
}

HMENU MenuFileReader(const char* path)
{
    return readMenuFile(menuItemTable(), path ? path : "");
}

void AddMacroButtonEntry(
    const char* label, const char* description, const char* macroFile, DWORD flags, const char* macroName)
{
    MenuItemTable& table = menuItemTable();
    if (static_cast<int>(table.entries.size()) >= MenuItemTable::kMaxEntries)
        return;
    MenuItemEntry e;
    e.kind = MEK_MACRO;
    e.label = label ? label : "";
    e.text = description ? description : "";
    e.module = macroFile ? macroFile : "";
    e.flags = flags;
    e.number = 0;
    e.columnIndex = 0;
    e.target = macroName ? macroName : "";
    e.commandId = static_cast<uint16_t>(table.nextCommandId++);
    table.buttonSection = true;
    table.entries.push_back(std::move(e));
}
