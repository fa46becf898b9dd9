// The macro buttons' records, their lines in the menu file and their
// entries in the menu item table.
#include "model/macro_buttons.h"

#include "model/strings_app.h"
#include "vtbase/file.h"
#include "vtbase/safefile.h"

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Turns the macro button lines of a menu file into records and back, and carries the records into
// the menu item table. Reading splits the content into lines and parses those that start with the
// keyword. Rewriting reads the file again, keeps its other lines, appends the buttons at the end
// and replaces the file through a SafeFile. Records and table entries are linked by the button's
// id, whose "USER" number also gives the next free number. The same line splitter serves to list
// the subs of a macro script.
constexpr const char kKeyword[] = "MACROBUTTON";
// The terminating zero is not counted, which leaves 11.
constexpr size_t kKeywordLength = sizeof kKeyword - 1;

// A blank does not end a field, so labels such as "Macro: Foo" stay in one piece.
bool isFieldEnd(char c)
{
    return c == ',' || c == '\t' || c == '\n' || c == '\r';
}

// One text line of the file and its terminator ("\n", "\r\n" or none at
// the end of the file).
struct FileLine {
    std::string text;
    std::string end;
};

// Joining text and end of all lines gives the content back byte for byte. "a\r\nb" gives {"a",
// "\r\n"} and {"b", ""}; empty content gives no lines.
std::vector<FileLine> splitLines(const std::string& content)
{
    std::vector<FileLine> lines;
    size_t pos = 0;
    while (pos < content.size()) {
        size_t eol = content.find('\n', pos);
        FileLine line;
        if (eol == std::string::npos) {
            line.text = content.substr(pos);
            pos = content.size();
        } else {
            size_t textEnd = eol;
            // The test against pos keeps the index from wrapping below zero when the file starts
            // with "\n".
            if (textEnd > pos && content[textEnd - 1] == '\r')
                --textEnd;
            line.text = content.substr(pos, textEnd - pos);
            line.end = content.substr(textEnd, eol + 1 - textEnd);
            pos = eol + 1;
        }
        lines.push_back(std::move(line));
    }
    return lines;
}

// A pattern with a single %s ignores b. The result is cut at 1199 characters.
std::string format(UINT id, const std::string& a, const std::string& b = {})
{
    // LoadText's buffer is shared: copy the pattern before formatting.
    const std::string pattern = LoadText(id);
    char text[1200];
    std::snprintf(text, sizeof text, pattern.c_str(), a.c_str(), b.c_str());
    return text;
}

} // namespace

// Compares only the start of the line, in any case of letters; a keyword with blanks before it
// does not count.
bool isMacroButtonLine(const std::string& line)
{
    if (line.size() < kKeywordLength)
        return false;
    for (size_t i = 0; i < kKeywordLength; ++i)
        if (std::toupper(static_cast<unsigned char>(line[i])) != kKeyword[i])
            return false;
    return true;
}

// Expects a line that isMacroButtonLine accepts, since the keyword is skipped by length and not
// checked. Fields missing at the end of the line stay empty.
MacroButton parseMacroButtonLine(const std::string& lineIn)
{
    const std::string line = lineIn.substr(0, std::min(lineIn.size(), kMacroButtonLineMax - 1));
    MacroButton b;
    std::string* fields[] = {&b.id, &b.label, &b.scriptFile, &b.flags, &b.macroName};
    size_t pos = std::min(line.size(), kKeywordLength);
    for (std::string* field : fields) {
        // A run of separators counts as one, so an empty field does not hold its place: in
        // "macrobutton USER1,,a.mac" the label becomes "a.mac".
        while (pos < line.size() && (line[pos] == ' ' || line[pos] == '\t' || line[pos] == ','))
            ++pos;
        const size_t start = pos;
        while (pos < line.size() && !isFieldEnd(line[pos]))
            ++pos;
        *field = line.substr(start, pos - start);
    }
    return b;
}

// The field order must match the order of the pointers in parseMacroButtonLine. The lower case
// keyword is found again because the test ignores case.
std::string macroButtonLine(const MacroButton& b)
{
    return "macrobutton " + b.id + "," + b.label + "," + b.scriptFile + "," + b.flags + "," + b.macroName;
}

// Reads at most two digits after an upper case "USER": "USER7" gives 7, "USER12" gives 12. An id
// of another form gives 0, which therefore means no number.
int macroButtonUserNumber(const MacroButton& button)
{
    if (button.id.size() < 5 || button.id.compare(0, 4, "USER") != 0)
        return 0;
    int n = 0;
    for (size_t i = 4; i < button.id.size() && i < 6 && std::isdigit(static_cast<unsigned char>(button.id[i])); ++i)
        n = n * 10 + (button.id[i] - '0');
    return n;
}

// Number 3 and macro "Foo" give the id "USER3" and the label "Macro: Foo".
MacroButton newMacroButton(int userNumber, const std::string& macroName, const std::string& scriptFile)
{
    return {"USER" + std::to_string(userNumber), "Macro: " + macroName, scriptFile, "0x0000", macroName};
}

std::string macroButtonListText(const MacroButton& button)
{
    return std::to_string(macroButtonUserNumber(button)) + "\t" + button.scriptFile + "\t" + button.macroName;
}

// The list is cleared only once the file has been read, so on false the caller keeps its old
// entries.
bool readMacroButtons(const std::string& menuPath, MacroButtonList& list)
{
    std::string content;
    if (vtbase::readRegularFile(menuPath, content, vtbase::kLargestMenuFile) != 0)
        return false;
    list.clear();
    for (const FileLine& line : splitLines(content))
        if (isMacroButtonLine(line.text))
            list.push_back(parseMacroButtonLine(line.text));
    return true;
}

// Button lines do not keep their places: all old ones are dropped and the list follows the last
// other line. The errors for an unreadable or a write-protected file return before anything is
// written. `temporaryPath` may be null and is set only after the temporary file has been opened.
MacroButtonWriteError rewriteMacroButtons(
    const std::string& menuPath, const MacroButtonList& list, std::string* temporaryPath)
{
    std::string content;
    if (vtbase::readRegularFile(menuPath, content, vtbase::kLargestMenuFile) != 0)
        return MacroButtonWriteError::MenuFileUnreadable;
    // A file without any write permission is one the user has protected:
    // it is not replaced (even by a user the system would let do it).
    struct stat st { };
    // When stat itself fails the check is passed over, and the later steps report the error.
    if (::stat(menuPath.c_str(), &st) == 0 && (st.st_mode & 0222) == 0)
        return MacroButtonWriteError::MenuFileReadOnly;
    const std::vector<FileLine> lines = splitLines(content);
    std::string out;
    out.reserve(content.size() + list.size() * 80);
    // New lines end as the file's own lines do.
    std::string lineEnd = "\n";
    // The first terminator found decides for all new lines, even in a file that mixes both kinds;
    // a file with none gets "\n".
    for (const FileLine& line : lines)
        if (!line.end.empty()) {
            lineEnd = line.end;
            break;
        }
    // With an empty list the last line stays without its end, so a file that has no buttons is
    // written back unchanged.
    for (const FileLine& line : lines) {
        if (isMacroButtonLine(line.text))
            continue;
        out += line.text;
        // A last line without its end gets one, so that the first button
        // does not join it.
        out += line.end.empty() && !list.empty() ? lineEnd : line.end;
    }
    for (const MacroButton& b : list)
        out += macroButtonLine(b) + lineEnd;
    vtbase::SafeFile file;
    if (file.open(menuPath) != 0)
        return MacroButtonWriteError::TemporaryFailed;
    if (temporaryPath)
        *temporaryPath = file.temporaryPath();
    file.write(out.data(), out.size());
    if (file.commit() != 0)
        return MacroButtonWriteError::ReplaceFailed;
    return MacroButtonWriteError::None;
}

// The temporary path matters only for ReplaceFailed, where it fills the first %s and the menu path
// the second. None gives an empty text.
std::string macroButtonWriteMessage(
    MacroButtonWriteError error, const std::string& menuPath, const std::string& temporaryPath)
{
    switch (error) {
    case MacroButtonWriteError::None:
        return {};
    case MacroButtonWriteError::MenuFileUnreadable:
        return format(IDS_MENU_FILE_NOT_OPENED, menuPath);
    case MacroButtonWriteError::MenuFileReadOnly:
        return format(IDS_MENU_FILE_NOT_DELETED, menuPath);
    case MacroButtonWriteError::ReplaceFailed:
        return format(IDS_MENU_FILE_NOT_RENAMED, temporaryPath, menuPath);
    case MacroButtonWriteError::TemporaryFailed:
        return format(IDS_MENU_FILE_NOT_EDITABLE, menuPath);
    }
    return {};
}

// Returns 1 on success and 0 after the user has been shown the reason.
int writeMacroButtons(const std::string& menuPath, const MacroButtonList& list, HWND owner)
{
    std::string temporary;
    const MacroButtonWriteError error = rewriteMacroButtons(menuPath, list, &temporary);
    if (error == MacroButtonWriteError::None)
        return 1;
    // The message goes through "%s" because a path in it may contain percent signs.
    ShowAppError(owner, "%s", macroButtonWriteMessage(error, menuPath, temporary).c_str());
    return 0;
}

// Finds the first gap by comparing each position with its number, so it relies on the list being
// in ascending order: USER1, USER3 gives 2. Without a gap it is one past the size, 1 for an empty
// list.
int nextMacroButtonNumber(const MacroButtonList& list)
{
    for (size_t i = 0; i < list.size(); ++i)
        if (macroButtonUserNumber(list[i]) != static_cast<int>(i) + 1)
            return static_cast<int>(i) + 1;
    return static_cast<int>(list.size()) + 1;
}

// Replaces the table's button entries by the list and returns how many buttons found no room. The
// new entries go to the end of the table, in list order.
int rebuildMacroButtonEntries(MenuItemTable& table, const MacroButtonList& list)
{
    std::vector<uint16_t> freedIds;
    // Macro entries with an empty label are not buttons and stay in the table.
    auto isButton = [](const MenuItemEntry& e) { return e.kind == MEK_MACRO && !e.label.empty(); };
    // The ids must be collected before the erase, which removes the entries that hold them.
    for (const MenuItemEntry& e : table.entries)
        if (isButton(e))
            freedIds.push_back(e.commandId);
    table.entries.erase(std::remove_if(table.entries.begin(), table.entries.end(), isButton), table.entries.end());
    int refused = 0;
    size_t reused = 0;
    for (const MacroButton& b : list) {
        // The limit counts all entries of the table, not just buttons. A refused button uses up no
        // command id.
        if (static_cast<int>(table.entries.size()) >= MenuItemTable::kMaxEntries) {
            ++refused;
            continue;
        }
        MenuItemEntry e;
        e.kind = MEK_MACRO;
        // The entry's label takes the button's id and its text the visible label; a filled label
        // is what lets the next rebuild recognize the entry.
        e.label = b.id;
        e.text = b.label;
        e.module = b.scriptFile;
        e.flags = static_cast<DWORD>(std::strtol(b.flags.c_str(), nullptr, 10));
        e.number = 0;
        e.columnIndex = 0;
        e.target = b.macroName;
        // Freed ids are handed out in their old order before new ones are drawn. With ids 500 and
        // 501 freed and three buttons, the third takes nextCommandId.
        e.commandId = reused < freedIds.size() ? freedIds[reused++] : static_cast<uint16_t>(table.nextCommandId++);
        table.buttonSection = true;
        table.entries.push_back(std::move(e));
    }
    return refused;
}

// An unreadable script gives an empty list, the same as one without subs. The keyword must start
// the line, in any case of letters, so an indented one or an "End Sub" is passed over.
std::vector<std::string> macroFileSubs(const std::string& scriptPath)
{
    std::vector<std::string> subs;
    std::string content;
    if (vtbase::readRegularFile(scriptPath, content, vtbase::kLargestMacroFile) != 0)
        return subs;
    for (const FileLine& line : splitLines(content)) {
        const std::string text = line.text.substr(0, std::min(line.text.size(), kMacroButtonLineMax - 1));
        if (text.size() < 4 || std::toupper(static_cast<unsigned char>(text[0])) != 'S'
            || std::toupper(static_cast<unsigned char>(text[1])) != 'U'
            || std::toupper(static_cast<unsigned char>(text[2])) != 'B')
            continue;
        // The character after the keyword is skipped whatever it is, then
        // blanks, tabs and commas.
        size_t pos = 4;
        while (pos < text.size() && (text[pos] == ' ' || text[pos] == '\t' || text[pos] == ','))
            ++pos;
        const size_t start = pos;
        // The name runs up to a parenthesis or blank: "Sub Foo(x)" gives "Foo".
        while (pos < text.size() && text[pos] != '(' && text[pos] != ' ')
            ++pos;
        if (pos > start)
            subs.push_back(text.substr(start, pos - start));
    }
    return subs;
}
