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
// are ignored; `end` stops reading.  Lines, keywords, fields and numbers
// come from the lexer the menu editor reads with (vtutil/menulex.h).
#include "model/menu.h"
#include "model/port.h"
#include "vtbase/file.h"
#include "vtutil/menulex.h"

#include <vtsys/winctrl.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string_view>

namespace {

// Turns the lines of a menu file into a menu bar and a table of entries, tied together by command
// ids. readMenuFile clears the table and hands each line to a MenuBuilder, which splits it into
// keyword and fields and acts on the keyword. Columns and groups are built as loose popups and
// joined to their parent only at their end line, so the builder owns whatever is still open.
// Column counter, next id and button section live in the table, and together with the hints mode
// they make the meaning of a line depend on the lines before it.
constexpr size_t kMaxEntryText = 99;
constexpr size_t kMaxAccelerator = 59;
constexpr size_t kMaxGroupTitle = 29;
constexpr size_t kMaxColumnTitle = 99;

std::string toLower(std::string s)
{
    // tolower is undefined for negative values, so a byte above 127 has to pass through unsigned
    // char first.
    for (char& c : s)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// Tool module of `item`, `singleitem` and `button` lines: lower case with ".dll".
std::string toolModuleName(const std::string& field)
{
    // "MyTool" becomes "mytool.dll", while "MYTOOL.DLL" only changes case. Lowering first lets a
    // single search find the extension in any case.
    std::string m = toLower(field);
    if (m.find(".dll") == std::string::npos)
        m += ".dll";
    return m;
}

// COM library of `comitem` and `combutton` lines.
std::string comModuleName(const std::string& field)
{
    // The name keeps its case here, unlike in toolModuleName, so both spellings of the extension
    // are looked for.
    if (field.find(".dll") == std::string::npos && field.find(".DLL") == std::string::npos)
        return field + ".dll";
    return field;
}

// Reads the fields of one line after its keyword.
class FieldReader {
public:
    explicit FieldReader(std::string_view rest)
        : m_fields(rest)
    {
    }

    // Each call consumes one field, so the order of the calls must be the order of the fields on
    // the line.
    std::string text() { return std::string(vtmenu::cutMenuBlanks(vtmenu::skipMenuBlanks(m_fields.next()))); }

    // Text of the first field of an entry line, with its accelerator text
    // joined by a real tab.
    std::string entryText()
    {
        // The two characters backslash and t split the field: "Open\tCtrl+O" splits at 4, the
        // accelerator starts at 6, and the result is "Open", a real tab and "Ctrl+O".
        std::string t = text();
        const size_t split = t.find("\\t");
        if (split == std::string::npos)
            return t.substr(0, kMaxEntryText);
        std::string accel = t.substr(split + 2).substr(0, kMaxAccelerator);
        std::string out = t.substr(0, split) + '\t' + accel;
        // The whole text is cut again after joining, so a long label takes room from the
        // accelerator: 60 characters of label and the tab leave 38 for it.
        return out.substr(0, kMaxEntryText);
    }

    // An empty field gives -1, which callers use as "not given", for example for menu positions.
    int32_t number() { return vtmenu::parseMenuNumberLenient(m_fields.next()); }

private:
    vtmenu::MenuFields m_fields;
};

// A group between its begin and end lines. The popup is attached to nothing yet, so title and
// position wait here until endGroup needs them.
struct OpenGroup {
    HMENU menu = nullptr;
    std::string title;
    // Used only for an outermost group outside a column; a negative value means no menu was named.
    int32_t menuPos = -1;
    int32_t itemPos = -1;
};

// One load of a menu file into a table and a new menu bar.
class MenuBuilder {
public:
    explicit MenuBuilder(MenuItemTable& table)
        : m_table(table)
    {
        // The destructor leaves the bar alone: it passes to the caller of readMenuFile, even when
        // the file could not be read.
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

    // Still owned by nobody else until the caller takes it, so it must be fetched on every way out
    // of readMenuFile.
    HMENU bar() const { return m_bar; }

    // Returns false at `end`.
    bool line(std::string_view text);

private:
    void keywordLine(vtmenu::MenuKind kind, bool hidden, FieldReader& f);
    void hintsLine(const vtmenu::MenuStatement& statement, vtmenu::MenuKind kind);

    // The menu that `item`-like lines append to.
    HMENU placeTarget() const
    {
        // The innermost open group wins, then the open column; with neither open, the item goes
        // directly onto the bar.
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

    // Must outlive the builder, which keeps only a reference and writes to it as lines arrive.
    MenuItemTable& m_table;
    HMENU m_bar = nullptr;
    // Null between columns. Once endColumn has attached the popup, this is cleared so that the
    // destructor does not destroy a menu the bar owns.
    HMENU m_column = nullptr;
    std::string m_columnTitle;
    // Nested open groups, the innermost last; their popups belong to the builder until endGroup
    // takes them off.
    std::vector<OpenGroup> m_groups;
    // Handed to the lexer as well, because "=" ends a keyword only inside the hints section.
    bool m_inHints = false;
};

// The id is returned separately because the entry is moved into the table, and because a full
// table still needs an id for the menu item.
UINT MenuBuilder::addEntry(MenuItemEntry e, bool takesNextId)
{
    // Past the limit the entry is dropped without an error, and reading goes on.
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

// An unavailable tool is marked, not removed: the entry keeps its place and id, while
// FindMenuCommand and autoStartCommands pass over it.
void MenuBuilder::checkToolAvailability(MenuItemEntry& e)
{
    if (!IsModulePresent(e.module.c_str())) {
        e.flags |= MIF_UNAVAILABLE;
        return;
    }
    // The image database is asked about only when the module is present and either the flag or the
    // module name calls for it.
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
        // Without this the table would keep the handle of a menu destroyed just below.
        if (m_table.windowMenu == m_column)
            m_table.windowMenu = nullptr;
        DestroyMenu(m_column);
    }
    m_column = CreatePopupMenu();
    m_columnTitle = title.substr(0, kMaxColumnTitle);
    // reset starts the counter at -1, so the first column is 0 and entries ahead of any column
    // carry -1. A dropped column has used up its number too.
    ++m_table.columnCounter;
    // The match is case-sensitive and looks at the title after the cut; if several titles contain
    // "&W", the last column begun is kept.
    if (m_columnTitle.find("&W") != std::string::npos)
        m_table.windowMenu = m_column;
}

void MenuBuilder::endColumn()
{
    // An end line without an open column is ignored.
    if (!m_column)
        return;
    // Groups left open inside the column are not attached to it, so they have to be destroyed
    // separately.
    for (OpenGroup& g : m_groups)
        DestroyMenu(g.menu);
    m_groups.clear();
    // From here on the bar owns the popup, and GetSubMenu can find it by position for `singleitem`
    // lines and groups placed later.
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
    // Taken off before attaching, so that the last element is now the parent group.
    m_groups.pop_back();
    const auto popup = reinterpret_cast<UINT_PTR>(g.menu);
    if (!m_groups.empty()) {
        AppendMenu(m_groups.back().menu, MF_POPUP, popup, g.title.c_str());
    } else if (m_column) {
        AppendMenu(m_column, MF_POPUP, popup, g.title.c_str());
    } else {
        // Outside any column the group goes into a column already finished: menuPos 1 and itemPos
        // 3 put it into the second menu of the bar, ahead of the item at index 3.
        HMENU top = g.menuPos >= 0 ? GetSubMenu(m_bar, g.menuPos) : nullptr;
        if (!top || !InsertMenu(top, static_cast<UINT>(g.itemPos), MF_BYPOSITION | MF_POPUP, popup, g.title.c_str()))
            DestroyMenu(g.menu);
    }
}

// Looks for its place in the same order as endGroup. With no group, no column and no valid menuPos
// nothing is added, whereas place would fall back to the bar.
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

void MenuBuilder::hintsLine(const vtmenu::MenuStatement& statement, vtmenu::MenuKind kind)
{
    // A second begin line inside the section discards the hints gathered so far.
    if (kind == vtmenu::MK_HINTSBEGIN) {
        m_table.hintsValue = 0;
        return;
    }
    if (kind == vtmenu::MK_ENDHINTS) {
        m_inHints = false;
        return;
    }
    if (kind != vtmenu::MK_TYPE && kind != vtmenu::MK_LEVEL)
        return;
    // "type = 3": the value follows the equals sign.
    std::string_view text;
    if (!vtmenu::menuHintValue(statement, text))
        return;
    const int32_t value = vtmenu::parseMenuNumberLenient(vtmenu::skipMenuBlanks(vtmenu::MenuFields(text).next()));
    if (kind == vtmenu::MK_TYPE) {
        // Values are combined by OR, so several type lines add their bits; anything outside 0 to 7
        // is ignored.
        if (value >= 0 && value <= 7)
            m_table.hintsValue |= static_cast<DWORD>(value);
    } else if (value > 0) {
        // Only whether the level is positive is kept, not its size: "type = 3" with "level = 2"
        // gives 0x13.
        m_table.hintsValue |= 0x10;
    }
}

bool MenuBuilder::line(std::string_view text)
{
    // Only a "#" in the very first position makes a comment; the test comes before blanks are
    // skipped.
    if (!text.empty() && text[0] == '#')
        return true;
    const vtmenu::MenuStatement statement = vtmenu::splitMenuStatement(text, m_inHints);
    const vtmenu::MenuKind kind = vtmenu::menuKeywordKind(statement.keyword, m_inHints);
    // Tested ahead of the hints branch, which would otherwise swallow the statement.
    if (kind == vtmenu::MK_END)
        return false;
    if (m_inHints) {
        hintsLine(statement, kind);
        return true;
    }
    FieldReader f(statement.fields);
    keywordLine(kind, statement.hidden, f);
    return true;
}

void MenuBuilder::keywordLine(vtmenu::MenuKind kind, bool hidden, FieldReader& f)
{
    using namespace vtmenu;
    // Stamps the entry with the column current at this line, so it must run after the column's
    // begin line has been handled.
    auto entryBase = [&](uint16_t kind) {
        MenuItemEntry e;
        e.kind = kind;
        e.columnIndex = static_cast<int16_t>(m_table.columnCounter);
        return e;
    };

    if (kind == MK_COLUMNBEGIN) {
        beginColumn(f.text());
    } else if (kind == MK_ENDCOLUMN) {
        endColumn();
    } else if (kind == MK_GROUP) {
        const std::string title = f.text();
        // Read into locals first, since C++ leaves the evaluation order of call arguments open and
        // the fields could be swapped.
        const int32_t menuPos = f.number();
        const int32_t itemPos = f.number();
        beginGroup(title, menuPos, itemPos);
    } else if (kind == MK_ENDGROUP) {
        endGroup();
    } else if (kind == MK_ITEM || kind == MK_SINGLEITEM || kind == MK_HELPITEM || kind == MK_HTMLHELPITEM) {
        // For example "item Open, Opens a file, MyTool, 0, 5" gives the module "mytool.dll", flags
        // 0 and number 5.
        const std::string t = f.entryText();
        MenuItemEntry e = entryBase(MEK_TOOL);
        e.text = f.text();
        const std::string m = f.text();
        e.flags = static_cast<DWORD>(f.number());
        e.number = f.number();
        // Hiding affects only the menu. The entry is still added and still takes an id, so the ids
        // of later lines do not depend on it.
        bool show = !hidden;
        if (kind == MK_HELPITEM) {
            e.kind = MEK_WINHELP;
            e.module = "winhelp.exe";
            e.target = m;
        } else if (kind == MK_HTMLHELPITEM) {
            e.kind = MEK_HTMLHELP;
            e.target = m;
        } else {
            e.module = toolModuleName(m);
            // With a full table the entry is about to be dropped, so the module lookup is spared.
            if (static_cast<int>(m_table.entries.size()) < MenuItemTable::kMaxEntries)
                checkToolAvailability(e);
            if (kind == MK_ITEM && (e.flags & MIF_HIDE_IF_MISSING) && show)
                show = !IsModuleFileMissing(e.module.c_str());
        }
        if (kind == MK_SINGLEITEM) {
            // `singleitem` has two more fields, read only here because they follow the number.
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
    } else if (kind == MK_SEPARATOR) {
        // After the first button line a separator belongs to the toolbar and becomes a table
        // entry. Its command id 0 is the one FindMenuEntryByCommand turns away.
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
    } else if (kind == MK_PROGITEM) {
        const std::string t = f.entryText();
        MenuItemEntry e = entryBase(MEK_TOOL);
        e.text = f.text();
        int32_t flags = f.number();
        int32_t id = f.number();
        // "..., 120" reads as 120 and -1 and ends up as id 120 with flags 0; "..., 4, 120" keeps
        // flags 4 and id 120.
        if (id == -1) {
            // One number only: it is the command id.
            id = flags;
            flags = 0;
        }
        e.flags = static_cast<DWORD>(flags);
        e.number = -1;
        e.commandId = static_cast<uint16_t>(id);
        addEntry(std::move(e), false);
        // The same narrowing as in the entry, so that the menu item and the entry agree on the id.
        if (!hidden)
            place(t, static_cast<uint16_t>(id));
    } else if (kind == MK_MACROITEM || kind == MK_COMITEM) {
        const std::string t = f.entryText();
        MenuItemEntry e = entryBase(kind == MK_MACROITEM ? MEK_MACRO : MEK_COM);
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
            // An unregistered class marks the entry; the menu item disappears only if the flag
            // asks for that.
            if (!IsComClassRegistered(e.target.c_str())) {
                e.flags |= MIF_UNAVAILABLE;
                if (e.flags & MIF_HIDE_IF_MISSING)
                    show = false;
            }
        }
        const UINT id = addEntry(std::move(e), true);
        if (show)
            place(t, id);
    } else if (kind == MK_BUTTON || kind == MK_PROGBUTTON || kind == MK_MACROBUTTON || kind == MK_COMBUTTON) {
        // Set before the hidden test, so even a hidden button turns later separators into toolbar
        // entries.
        m_table.buttonSection = true;
        MenuItemEntry e = entryBase(MEK_TOOL);
        e.label = f.entryText();
        e.text = f.text();
        if (kind == MK_BUTTON) {
            // Unlike a hidden `item` line, a hidden `button` leaves no entry and uses no id.
            if (hidden)
                return;
            e.module = toolModuleName(f.text());
            e.flags = static_cast<DWORD>(f.number());
            e.number = f.number();
            if (static_cast<int>(m_table.entries.size()) < MenuItemTable::kMaxEntries)
                checkToolAvailability(e);
            addEntry(std::move(e), true);
        } else if (kind == MK_PROGBUTTON) {
            e.flags = static_cast<DWORD>(f.number());
            e.number = -1;
            e.commandId = static_cast<uint16_t>(f.number());
            addEntry(std::move(e), false);
        } else {
            const std::string m = f.text();
            e.flags = static_cast<DWORD>(f.number());
            e.number = 0;
            // Replaces the running column number that entryBase filled in; `button` and
            // `progbutton` entries keep theirs.
            e.columnIndex = 0;
            e.target = f.text();
            if (kind == MK_MACROBUTTON) {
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
    } else if (kind == MK_HINTSBEGIN) {
        // Later lines go to hintsLine until the section ends.
        m_inHints = true;
        m_table.hintsValue = 0;
    }
}

bool readWholeFile(const std::string& path, std::string& out)
{
    return vtbase::readRegularFile(path, out, vtbase::kLargestMenuFile) == 0;
}

} // namespace

int32_t parseMenuNumber(const std::string& field)
{
    return vtmenu::parseMenuNumberLenient(field);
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
    // Cleared before the file is opened, so a failed read leaves an empty table and an empty bar,
    // not the previous menu.
    table.reset();
    MenuBuilder builder(table);
    std::string content;
    if (!readWholeFile(path, content)) {
        Beep();
        return builder.bar();
    }
    vtmenu::MenuLines lines(content, vtmenu::kProgramMaxLine);
    std::string_view text;
    while (lines.next(text))
        if (!builder.line(text))
            break;
    // Counted after the last line, when the items the file puts there have been added.
    if (table.windowMenu)
        table.windowMenuItemCount = GetMenuItemCount(table.windowMenu);
    return builder.bar();
}

HMENU MenuFileReader(const char* path)
{
    return readMenuFile(menuItemTable(), path ? path : "");
}

// Does for a macro button what a `macrobutton` line does. It must come after the menu file is
// read, because reading resets the table.
void AddMacroButtonEntry(
    const char* label, const char* description, const char* macroFile, DWORD flags, const char* macroName)
{
    MenuItemTable& table = menuItemTable();
    // A full table takes neither the button nor an id, and the caller is not told.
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
