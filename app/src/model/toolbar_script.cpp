// The workflow toolbar script and its button entries.
#include "model/toolbar_script.h"

#include "model/record_buffer.h"
#include "vtbas32.h"
#include "vtutil/basicstr.h"

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <string>
#include <strings.h>
#include <vector>

namespace {

constexpr const char* kFlagsMark = "' Flags=";
constexpr const char* kTitleBar = "______";

// Lines that markLines has given a toolbar kind no longer count as comments. Null is accepted, so
// line->next can be passed at the buffer's end.
bool isComment(const MacroRecordLine* line)
{
    return line && line->kind == MACRO_LINE_COMMENT;
}

std::string trimmed(const std::string& text)
{
    const size_t start = text.find_first_not_of(" \t");
    if (start == std::string::npos)
        return {};
    return text.substr(start, text.find_last_not_of(" \t") - start + 1);
}

// The comment's text without its "'" (and what stands before it).
std::string commentText(const char* text)
{
    const std::string t = text;
    const size_t quote = t.find('\'');
    return quote == std::string::npos ? t : t.substr(quote + 1);
}

// A group title is a comment "'______" + title + "______" whose title does
// not itself start with '_'; the title is what lies between the bars,
// without surrounding blanks.
bool groupTitle(const char* text, std::string& title)
{
    const std::string t = trimmed(text);
    const size_t bar = std::strlen(kTitleBar);
    if (t.size() < 1 + 2 * bar || t[0] != '\'' || t.compare(1, bar, kTitleBar) != 0 || t[1 + bar] == '_'
        || t.compare(t.size() - bar, bar, kTitleBar) != 0)
        return false;
    // For "'______Files________" this takes 7 characters, "Files__": the closing bar may be longer
    // than six, and the next step strips the rest of it.
    std::string inner = t.substr(1 + bar, t.size() - 1 - 2 * bar);
    const size_t end = inner.find_last_not_of('_');
    inner = end == std::string::npos ? std::string() : inner.substr(0, end + 1);
    title = trimmed(inner);
    return true;
}

// The text after "' Flags=" up to a comma or the line's end, blanks
// removed: binary after "0b", hexadecimal after "0x", else decimal.
int32_t flagsValue(const char* text)
{
    std::string value;
    // The mark must be in `text`; markLines tests that before it calls.
    for (const char* p = std::strstr(text, kFlagsMark) + std::strlen(kFlagsMark); *p && *p != ','; ++p)
        if (*p != ' ' && *p != '\t')
            value += *p;
    int base = 10;
    if (value.size() > 1 && value[0] == '0' && (value[1] == 'b' || value[1] == 'B'))
        base = 2;
    else if (value.size() > 1 && value[0] == '0' && (value[1] == 'x' || value[1] == 'X'))
        base = 16;
    // strtol then sees digits only: "0b101" becomes "101" in base 2, which is 5, and "0x1F"
    // becomes "1F", which is 31. No digits give 0.
    if (base != 10)
        value.erase(0, 2);
    return static_cast<int32_t>(std::strtol(value.c_str(), nullptr, base));
}

std::string descriptionText(const char* text)
{
    std::string t = commentText(text);
    if (!t.empty() && t[0] == ' ')
        t.erase(0, 1);
    return t;
}

struct Entry {
    std::string name;
    std::string description;
    int32_t isTitle = 0;
    int32_t flags = 0;
    int32_t hotKey = 0;
};

// Gives the lines of the buffer their toolbar kinds and collects the
// entries in file order.
std::vector<Entry> markLines(MacroRecordBuffer& buffer)
{
    // One pass that looks ahead from a Sub or title line and marks a description by changing its
    // kind. When the loop reaches that line it is no longer a comment and falls to the default
    // case, so it is not examined again as a title.
    std::vector<Entry> entries;
    bool inSub = false;
    bool inHeader = false; // from a Sub line to its first statement
    for (MacroRecordLine* line = buffer.firstLine; line; line = line->next) {
        switch (line->kind) {
        case MACRO_LINE_SUB:
        case MACRO_LINE_PROCEDURE: {
            inSub = inHeader = true;
            // A procedure switches the states like a Sub but gives no entry.
            if (line->kind == MACRO_LINE_PROCEDURE)
                break;
            Entry entry;
            entry.name = SubLineName(line->text);
            MacroRecordLine* next = line->next;
            // The hot key line, if there is one, must follow the Sub line directly, and the
            // description comes right after it. A comment with the flags mark is left for the loop
            // to handle.
            if (next && next->kind == MACRO_LINE_HOTKEY) {
                entry.hotKey = std::atoi(commentText(next->text).c_str());
                next = next->next;
            }
            if (isComment(next) && !std::strstr(next->text, kFlagsMark)) {
                next->kind = TOOLBAR_LINE_DESCRIPTION;
                entry.description = descriptionText(next->text);
            }
            entries.push_back(entry);
            break;
        }
        case MACRO_LINE_END_SUB:
            inSub = inHeader = false;
            break;
        case MACRO_LINE_COMMENT: {
            std::string title;
            if (inHeader && std::strstr(line->text, kFlagsMark)) {
                line->kind = TOOLBAR_LINE_FLAGS;
                if (!entries.empty() && !entries.back().isTitle)
                    entries.back().flags = flagsValue(line->text);
            } else if (!inSub && groupTitle(line->text, title)) {
                line->kind = TOOLBAR_LINE_GROUP_TITLE;
                Entry entry;
                entry.name = title;
                entry.isTitle = 1;
                // entry.name is already copied, so `title` may be overwritten here. A title
                // directly after a title is no description and makes its own entry on the next
                // turn.
                if (isComment(line->next) && !groupTitle(line->next->text, title)) {
                    line->next->kind = TOOLBAR_LINE_GROUP_DESCRIPTION;
                    entry.description = descriptionText(line->next->text);
                }
                entries.push_back(entry);
            }
            break;
        }
        case MACRO_LINE_STATEMENT:
            inHeader = false;
            break;
        default:
            break;
        }
    }
    return entries;
}

} // namespace

int ParseToolbarScript(const char* fileName, ToolbarButtonEntry** result)
{
    if (result)
        *result = nullptr;
    // The shared buffer keeps its marked lines after the return, and ToolbarMacroText searches
    // them, so a script must be read before its macros are fetched.
    MacroRecordBuffer& buffer = ToolbarScriptBuffer();
    if (!fileName || !*fileName || !result || ReadMacroBuffer(buffer, fileName) != 1)
        return 0;
    const std::vector<Entry> entries = markLines(buffer);
    if (entries.empty())
        return 0;
    // The 2 counts the closing zeros of name and description: "Open" and "Opens" need 4 + 5 + 2 =
    // 11 bytes.
    size_t textBytes = 0;
    for (const Entry& e : entries)
        textBytes += e.name.size() + e.description.size() + 2;
    const size_t head = entries.size() * sizeof(ToolbarButtonEntry);
    // One block holds the array and, behind it, the texts its pointers lead to, so one free() of
    // the result releases it all and no name may be freed alone.
    auto* block = static_cast<char*>(std::calloc(1, head + textBytes));
    if (!block)
        return 0;
    auto* out = reinterpret_cast<ToolbarButtonEntry*>(block);
    char* text = block + head;
    // Must copy the same strings that were counted in textBytes, since it does not check the room
    // left.
    auto place = [&text](const std::string& s) {
        std::memcpy(text, s.c_str(), s.size() + 1);
        const char* at = text;
        text += s.size() + 1;
        return at;
    };
    for (size_t i = 0; i < entries.size(); ++i) {
        out[i].name = place(entries[i].name);
        out[i].description = place(entries[i].description);
        out[i].isTitle = entries[i].isTitle;
        out[i].flags = entries[i].flags;
        out[i].hotKey = entries[i].hotKey;
    }
    *result = out;
    return static_cast<int>(entries.size());
}

char* ToolbarMacroText(const char* macroName, LONG* length)
{
    if (length)
        *length = 0;
    if (!macroName)
        return nullptr;
    // Names compare without regard to case and the first match wins. Procedures are not found, as
    // their kind differs.
    const MacroRecordLine* line = ToolbarScriptBuffer().firstLine;
    while (line && !(line->kind == MACRO_LINE_SUB && strcasecmp(SubLineName(line->text).c_str(), macroName) == 0))
        line = line->next;
    if (!line)
        return nullptr;
    std::string text;
    for (; line; line = line->next) {
        text += line->text;
        text += "\r\n";
        // The End Sub line is part of the text; without one the copy runs to the end of the
        // buffer.
        if (line->kind == MACRO_LINE_END_SUB)
            break;
    }
    // Allocated with malloc, so the caller must free() it. The length given back leaves out the
    // closing zero.
    auto* block = static_cast<char*>(std::malloc(text.size() + 1));
    if (!block)
        return nullptr;
    std::memcpy(block, text.c_str(), text.size() + 1);
    if (length)
        *length = static_cast<LONG>(text.size());
    return block;
}

LONG EditButtonFunction(const char* scriptPath, HWND notifyWindow, LONG savedId, LONG cancelledId)
{
    return VtBasicEditButtonFunction(scriptPath, notifyWindow, savedId, cancelledId);
}

std::string ToolbarSelectStatement(std::string_view path)
{
    return "VtToolbarSelect(" + KsBasicQuote(path) + ")";
}
