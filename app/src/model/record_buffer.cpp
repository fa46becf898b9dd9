// Macro files in memory: every line of a buffer lives in one image-core
// block, a header followed by its text, the next header right behind the
// text (rounded up so that the header's pointers stay aligned).
#include "model/record_buffer.h"
#include "vtbase/safefile.h"
#include "model/state.h"

#include "corimg.h"
#include "vtbase/file.h"
#include "vtbase/text.h"

#include <strings.h>
#include <sys/stat.h>

#include <cctype>
#include <cerrno>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

RecordBufferContext& buffers()
{
    return Model().recordBuffers;
}

constexpr size_t kAlign = alignof(MacroRecordLine);

// Integer division does the rounding, so an offset that is already aligned stays as it is. With an
// alignment of 8, 101 becomes 108 / 8 * 8 = 104, and 104 stays 104.
size_t alignUp(size_t offset)
{
    return (offset + kAlign - 1) / kAlign * kAlign;
}

char* blockOf(const MacroRecordBuffer& buffer)
{
    return reinterpret_cast<char*>(buffer.firstLine);
}

// The bytes a line's text holds in the block (its reservation).
size_t reservation(const MacroRecordLine* line)
{
    const size_t length = std::strlen(line->text);
    // A short Sub line counts as 80 bytes however little it uses: "Sub A()" has 7 characters and
    // holds 80 bytes, a statement of 7 characters holds 8. This must agree with the room
    // AppendBufferLineAfter gives the line, or the next header would land inside the reserved
    // bytes.
    if ((line->kind == MACRO_LINE_SUB || line->kind == MACRO_LINE_PROCEDURE) && length < kSubLineReserve - 1)
        return kSubLineReserve;
    return length + 1;
}

// Null for an empty buffer. The walk covers the whole chain, so a loop that adds many lines should
// carry the last line along, as ReadMacroBuffer does.
MacroRecordLine* lastLine(const MacroRecordBuffer& buffer)
{
    MacroRecordLine* line = buffer.firstLine;
    while (line && line->next)
        line = line->next;
    return line;
}

// A larger block with every line at the same offset, relinked.
bool growBlock(MacroRecordBuffer& buffer, size_t used, size_t needed)
{
    // by whole steps, at least half again as large: a long file is read in
    // time linear in its length
    size_t capacity = static_cast<size_t>(buffer.capacity);
    // Half the old size, rounded up to whole steps. From 65535 bytes the block grows by one step
    // to 131070, then to 196605, and then by two steps to 327675.
    const size_t half = (capacity / 2 + kMacroBlockStep - 1) / kMacroBlockStep * kMacroBlockStep;
    capacity += std::max(half, static_cast<size_t>(kMacroBlockStep));
    // One very long line can need more than the usual growth. The comparison also refuses an exact
    // fit, so needed stays below capacity.
    while (needed >= capacity)
        capacity += kMacroBlockStep;
    // The capacity is kept as an int32_t, so a larger block could not be described. The old block
    // is still untouched here, and a failure leaves the buffer valid.
    if (capacity > 0x7FFFFFFF)
        return false;
    char* block = static_cast<char*>(CorImgAlloc(COR_MEM_MOVEABLE | COR_MEM_ZEROINIT, static_cast<DWORD>(capacity)));
    if (!block)
        return false;
    char* old = blockOf(buffer);
    std::memcpy(block, old, used);
    // Translates a pointer into the old block to the same offset in the new one and keeps null as
    // null, which the last line's next needs.
    auto moved
        = [&](auto* p) { return p ? reinterpret_cast<decltype(p)>(block + (reinterpret_cast<char*>(p) - old)) : p; };
    // The copied headers still point into the old block. The step to the next line reads next
    // after the body has moved it, so the walk stays in the new block.
    for (auto* line = reinterpret_cast<MacroRecordLine*>(block); line; line = line->next) {
        line->text = moved(line->text);
        line->next = moved(line->next);
    }
    // Freed only after the relinking, whose offsets are measured from the old address. Pointers to
    // lines that a caller still holds are invalid from here on.
    CorImgFreeMem(old);
    buffer.firstLine = reinterpret_cast<MacroRecordLine*>(block);
    buffer.capacity = static_cast<int32_t>(capacity);
    return true;
}

std::string trimmed(const std::string& text)
{
    const size_t start = text.find_first_not_of(" \t");
    if (start == std::string::npos)
        return "";
    const size_t end = text.find_last_not_of(" \t\r");
    return text.substr(start, end - start + 1);
}

// The name of a "Sub name(...)" line, and whether it takes arguments.
std::string subName(const std::string& line, bool* hasArguments)
{
    std::string rest = trimmed(line.substr(4));
    const size_t open = rest.find('(');
    std::string name = trimmed(rest.substr(0, open));
    if (hasArguments) {
        *hasArguments = false;
        if (open != std::string::npos) {
            const size_t close = rest.find(')', open);
            *hasArguments
                = !trimmed(rest.substr(open + 1, close == std::string::npos ? std::string::npos : close - open - 1))
                       .empty();
        }
    }
    return name;
}

} // namespace

MacroRecordBuffer& CurrentMacroBuffer()
{
    return buffers().current;
}
MacroRecordBuffer& ToolbarScriptBuffer()
{
    return buffers().toolbar;
}
MacroRecordBuffer& MacroBufferForTarget(int target)
{
    // Only 1 selects the toolbar script; other values fall back to the current script.
    return target == 1 ? buffers().toolbar : buffers().current;
}

int AppendBufferLine(MacroRecordBuffer& buffer, const char* text, int kind, bool indent)
{
    // Finds the end of the chain for each call, which suits single lines.
    return AppendBufferLineAfter(buffer, lastLine(buffer), text, kind, indent) ? 1 : 0;
}

MacroRecordLine* AppendBufferLineAfter(
    MacroRecordBuffer& buffer, MacroRecordLine* last, const char* text, int kind, bool indent)
{
    // The text is copied before the block can grow, so a caller may pass text that lies in this
    // same buffer. A null text counts as an empty line, and with indent it becomes a single tab.
    const std::string body
        = indent && (!text || text[0] != '\t') ? "\t" + std::string(text ? text : "") : std::string(text ? text : "");
    // a Sub line keeps its reservation, inside the block
    const bool sub = kind == MACRO_LINE_SUB || kind == MACRO_LINE_PROCEDURE;
    // The terminating NUL is part of the room, and a Sub line gets at least 80 bytes, so that
    // RenameSubLine can later write a longer name without moving the lines behind it.
    const size_t room = sub ? std::max(body.size() + 1, kSubLineReserve) : body.size() + 1;
    size_t at = 0;
    // The first line creates the block and sits at offset 0; last is not looked at in this case.
    // Otherwise last must be the buffer's real last line, because the new header is placed right
    // behind it.
    if (!buffer.firstLine) {
        const size_t needed = sizeof(MacroRecordLine) + room;
        size_t capacity = kMacroBlockStep;
        while (needed >= capacity)
            capacity += kMacroBlockStep;
        if (capacity > 0x7FFFFFFF)
            return nullptr;
        void* block = CorImgAlloc(COR_MEM_MOVEABLE | COR_MEM_ZEROINIT, static_cast<DWORD>(capacity));
        if (!block)
            return nullptr;
        buffer.firstLine = static_cast<MacroRecordLine*>(block);
        buffer.capacity = static_cast<int32_t>(capacity);
    } else {
        // Growing frees the block that last points into, so its position is kept as an offset and
        // turned back into a pointer afterwards.
        const size_t lastOffset = static_cast<size_t>(reinterpret_cast<char*>(last) - blockOf(buffer));
        const size_t textOffset = static_cast<size_t>(last->text - blockOf(buffer));
        const size_t used = textOffset + reservation(last);
        // Where a header takes 24 bytes and is aligned to 8, a first line "Sub A()" has its text
        // at 24 and its reservation up to 104. The second header then starts at 104 and its text
        // at 128.
        at = alignUp(used);
        // A line longer than one growth step gets a block large enough for it.
        const size_t needed = at + sizeof(MacroRecordLine) + room;
        if (needed >= static_cast<size_t>(buffer.capacity) && !growBlock(buffer, used, needed))
            return nullptr;
        last = reinterpret_cast<MacroRecordLine*>(blockOf(buffer) + lastOffset);
        // The chain is extended only once the space is certain. An earlier return leaves the old
        // last line still ending the chain.
        last->next = reinterpret_cast<MacroRecordLine*>(blockOf(buffer) + at);
    }
    auto* line = reinterpret_cast<MacroRecordLine*>(blockOf(buffer) + at);
    line->text = reinterpret_cast<char*>(line + 1);
    // Copies the NUL too, since the text's length is not stored and is found again with strlen.
    std::memcpy(line->text, body.c_str(), body.size() + 1);
    line->kind = static_cast<int16_t>(kind);
    line->next = nullptr;
    return line;
}

// The name goes with the lines, so a caller that wants to keep the path copies it first, as
// PrepareRecordTarget does. Clearing an empty buffer is allowed.
void ClearMacroBuffer(MacroRecordBuffer& buffer)
{
    if (buffer.firstLine)
        CorImgFreeMem(buffer.firstLine);
    buffer = MacroRecordBuffer {};
}

// Appending does not touch the counts, so they are stale until this runs. Two macros and one
// procedure with arguments give a subCount of 3 and a macroCount of 2.
void RecountMacroBuffer(MacroRecordBuffer& buffer)
{
    buffer.subCount = 0;
    buffer.macroCount = 0;
    for (auto* line = buffer.firstLine; line; line = line->next) {
        if (line->kind == MACRO_LINE_SUB || line->kind == MACRO_LINE_PROCEDURE)
            ++buffer.subCount;
        if (line->kind == MACRO_LINE_SUB)
            ++buffer.macroCount;
    }
}

int MacroBufferLineCount(const MacroRecordBuffer& buffer)
{
    int count = 0;
    for (auto* line = buffer.firstLine; line; line = line->next)
        ++count;
    return count;
}

int RenameSubLine(MacroRecordLine* line, const char* name)
{
    if (!line || !name || (line->kind != MACRO_LINE_SUB && line->kind != MACRO_LINE_PROCEDURE))
        return 0;
    const std::string text = "Sub " + std::string(name) + "()";
    // The new text must fit the bytes the line already holds, since the next header follows them.
    // In an 80-byte reservation "Sub ", "()" and the NUL take 7 bytes, which leaves 73 characters
    // for the name.
    if (text.size() + 1 > reservation(line))
        return 0;
    // Written in place, so no pointer to a line changes. The function sees only the line, and
    // marking the buffer dirty is left to the caller.
    std::memcpy(line->text, text.c_str(), text.size() + 1);
    return 1;
}

int WriteMacroBuffer(MacroRecordBuffer& buffer)
{
    if (!buffer.path[0])
        return 0;
    const std::string path = buffer.path;
    // Replacing through a temporary file would need only the folder's
    // permission: a file the user may not write is never replaced.
    if (vtbase::isWriteProtected(path))
        return 0;
    vtbase::SafeFile out;
    std::FILE* file = out.open(path) == 0 ? out.stream() : nullptr;
    if (!file)
        return 0;
    bool ok = true;
    int previous = -1;
    // The previous kind is carried along because a number comment counts as a hot key only
    // directly after a macro's Sub line; elsewhere it is written as it stands.
    for (auto* line = buffer.firstLine; line && ok; previous = line->kind, line = line->next) {
        // Hot keys are held as "' code" and written in their text form.
        const std::string text = line->kind == MACRO_LINE_HOTKEY && previous == MACRO_LINE_SUB
            ? "'" + HotKeyText(std::atoi(trimmed(line->text).c_str() + 1))
            : std::string(line->text);
        ok = std::fputs(text.c_str(), file) >= 0 && std::fputs("\r\n", file) >= 0;
    }
    if (!ok)
        out.fail();
    if (out.commit() != 0)
        return 0;
    // Reached only after the commit succeeded, so a failed write leaves the buffer marked as it
    // was.
    buffer.dirty = 0;
    return 1;
}

std::string SubLineName(const char* text)
{
    std::string t = text;
    const size_t start = t.find_first_not_of(" \t");
    t = start == std::string::npos ? std::string() : t.substr(start + 4);
    const size_t nameStart = t.find_first_not_of(" \t");
    if (nameStart == std::string::npos)
        return {};
    t = t.substr(nameStart);
    const size_t end = t.find_first_of(" \t(");
    return end == std::string::npos ? t : t.substr(0, end);
}

void CreateParentFolders(const std::string& path)
{
    // The search starts at 1 to pass over the leading slash of an absolute path. "/a/b/c.vtm"
    // creates "/a" and then "/a/b", parents first; the last part is the file and is not created.
    // Results are ignored, as a folder that exists is the normal case.
    for (size_t slash = path.find('/', 1); slash != std::string::npos; slash = path.find('/', slash + 1))
        mkdir(path.substr(0, slash).c_str(), 0755);
}

namespace {

bool isWordChar(char c)
{
    // The cast matters: isalnum is undefined for negative values, which a plain char holds for
    // bytes above 127 where char is signed.
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
}

bool containsNoCase(const std::string& text, const char* word)
{
    return strcasestr(text.c_str(), word) != nullptr;
}

// Splits at CR LF, LF CR, CR or LF; a NUL or Ctrl-Z ends the text.
std::vector<std::string> splitLines(const std::string& data)
{
    std::vector<std::string> lines;
    std::string line;
    bool any = false;
    for (size_t i = 0; i < data.size(); ++i) {
        const char c = data[i];
        if (c == '\0' || c == 0x1A)
            break;
        if (c == '\r' || c == '\n') {
            lines.push_back(line);
            line.clear();
            any = false;
            const char other = c == '\r' ? '\n' : '\r';
            // The second character of a pair belongs to the same line end, so CR LF makes one line
            // while LF LF makes two.
            if (i + 1 < data.size() && data[i + 1] == other)
                ++i;
            continue;
        }
        line += c;
        any = true;
    }
    // Text after the last line end is still a line, but a line end at the very end of the data
    // adds no empty one: "a\r\nb" and "a\r\nb\r\n" both give two lines.
    if (any)
        lines.push_back(line);
    return lines;
}

} // namespace

bool ConvertPrintStatements(std::string& line)
{
    // Scans word by word and remembers whether the next word would begin a statement. "If a Then
    // Print b: Print #1, c" becomes "If a Then Debug.Print b: Print #1, c": Then and the colon
    // each open a statement, and the # keeps the file print.
    bool changed = false;
    bool statementStart = true;
    size_t i = 0;
    while (i < line.size()) {
        const char c = line[i];
        if (c == '"') {
            // Jumps over the whole string, so colons and apostrophes in it mean nothing. A doubled
            // quote reads as two strings side by side, which covers the same characters, and an
            // unclosed string runs to the end of the line.
            const size_t close = line.find('"', i + 1);
            i = close == std::string::npos ? line.size() : close + 1;
            statementStart = false;
            continue;
        }
        if (c == '\'')
            break;
        if (c == ' ' || c == '\t') {
            ++i;
            continue;
        }
        if (c == ':') {
            statementStart = true;
            ++i;
            continue;
        }
        if (!isWordChar(c)) {
            statementStart = false;
            ++i;
            continue;
        }
        size_t end = i;
        while (end < line.size() && isWordChar(line[end]))
            ++end;
        const std::string word = line.substr(i, end - i);
        // A member name (Debug.Print, obj.Print) follows a dot: no statement.
        const bool afterDot = i > 0 && line[i - 1] == '.';
        if (statementStart && !afterDot && strcasecmp(word.c_str(), "print") == 0) {
            size_t next = end;
            while (next < line.size() && (line[next] == ' ' || line[next] == '\t'))
                ++next;
            if (next >= line.size() || line[next] != '#') {
                line.insert(i, "Debug.");
                // The word has moved right by the six characters of "Debug."; without this the
                // scan would resume inside the inserted text.
                end += 6;
                changed = true;
            }
        }
        // Rem begins a comment only where a statement may start, and nothing behind it is changed.
        if (statementStart && strcasecmp(word.c_str(), "rem") == 0)
            break;
        statementStart = !afterDot && (strcasecmp(word.c_str(), "then") == 0 || strcasecmp(word.c_str(), "else") == 0);
        i = end;
    }
    return changed;
}

int HotKeyFromText(const std::string& text)
{
    int modifiers = 0;
    int key = 0;
    size_t i = 0;
    while (i < text.size()) {
        const char c = text[i];
        // Modifiers may stand before or after the key and in either order, with blanks between
        // them. This test comes before the one for a second key, so "<c>F5" and "F5<c>" give the
        // same code.
        if (c == ' ' || c == '\t') {
            ++i;
        } else if (text.compare(i, 3, "<c>") == 0 || text.compare(i, 3, "<C>") == 0) {
            modifiers |= 0x100;
            i += 3;
        } else if (text.compare(i, 3, "<s>") == 0 || text.compare(i, 3, "<S>") == 0) {
            modifiers |= 0x200;
            i += 3;
        } else if (key) {
            return 0; // a second key: an ordinary comment
        } else if ((c == 'F' || c == 'f') && i + 1 < text.size()
            && std::isdigit(static_cast<unsigned char>(text[i + 1]))) {
            size_t end = i + 1;
            while (end < text.size() && std::isdigit(static_cast<unsigned char>(text[end])))
                ++end;
            const int n = std::atoi(text.substr(i + 1, end - i - 1).c_str());
            if (n < 1 || n > 12)
                return 0;
            // F1 to F12 map to 112 to 123, so "F5" gives 116 and "<c><s>F5" gives 116 + 0x300 =
            // 884. An F without a digit behind it falls through to the letters.
            key = 111 + n;
            i = end;
        } else if (std::isalnum(static_cast<unsigned char>(c))) {
            key = std::toupper(static_cast<unsigned char>(c));
            ++i;
        } else {
            return 0;
        }
    }
    const int code = key | modifiers;
    // Modifiers without a key are no hot key, nor is a lone 0, whose code is 48; with Ctrl or
    // Shift the 0 is accepted.
    if ((code & 0xFF) == 0 || code == 48)
        return 0;
    return code;
}

std::string HotKeyText(int code)
{
    std::string text;
    if (code & 0x100)
        text += "<c>";
    if (code & 0x200)
        text += "<s>";
    const int key = code & 0xFF;
    // The inverse of the key mapping in HotKeyFromText. A key outside these ranges gives the whole
    // code as a decimal number, without the modifier marks, and ReadMacroBuffer takes such a
    // number back as a code.
    if (key >= 112 && key <= 123)
        text += "F" + std::to_string(key - 111);
    else if ((key >= 'A' && key <= 'Z') || (key >= '0' && key <= '9'))
        text += static_cast<char>(key);
    else
        return std::to_string(code);
    return text;
}

int ReadMacroBuffer(MacroRecordBuffer& buffer, const std::string& path, bool* changedOut, std::string* runTextOut)
{
    std::string data;
    // Only a file that is not there starts anew: one that is there but
    // cannot be read is never taken for a new one (and replaced).
    switch (vtbase::readRegularFile(path, data, vtbase::kLargestMacroFile)) {
    case 0:
        break;
    case ENOENT:
    case ENOTDIR:
        return -1;
    case vtbase::kFileTooLarge:
        return -3;
    default:
        return -2;
    }
    if (data.size() <= 3)
        return -1;
    const std::vector<std::string> lines = splitLines(data);
    bool changed = false;
    const bool hasOption = containsNoCase(data, "Option Explicit");
    bool optionPlaced = hasOption;
    // The file is built up aside, so the caller's buffer keeps its lines when an append fails
    // halfway.
    MacroRecordBuffer fresh {};
    MacroRecordLine* last = nullptr; // the lines go in at the end, in one pass
    int previous = -1;
    bool ok = true;
    // The text the macros run as keeps the file's line numbers: the added
    // option shares the line it stands before.
    std::string run;
    bool optionShares = false;
    for (size_t n = 0; ok && n < lines.size(); ++n) {
        std::string line = lines[n];
        const std::string t = trimmed(line);
        const bool comment = !t.empty() && t[0] == '\'';
        // Leading comments stay above the option, while an empty line is not a comment and gets it
        // in front. For the lines "' note" and "Sub Main()" the buffer holds three lines, but the
        // run text has "Option Explicit: Sub Main()" as its second.
        if (!optionPlaced && !comment) {
            last = AppendBufferLineAfter(fresh, last, "Option Explicit", MACRO_LINE_STATEMENT, false);
            ok = last != nullptr;
            optionPlaced = true;
            optionShares = true;
            changed = true;
        }
        int kind = MACRO_LINE_STATEMENT;
        bool arguments = false;
        if (vtbase::startsWithNoCase(t, "Sub ")) {
            const std::string name = subName(t, &arguments);
            // Arguments or a leading underscore make a procedure: "Sub Main()" is a macro, "Sub
            // Calc(x)" and "Sub _Help()" are not.
            kind = arguments || (!name.empty() && name[0] == '_') ? MACRO_LINE_PROCEDURE : MACRO_LINE_SUB;
        } else if (vtbase::startsWithNoCase(t, "End Sub")) {
            kind = MACRO_LINE_END_SUB;
        } else if (comment) {
            const std::string rest = trimmed(t.substr(1));
            // A comment of digits alone is already a code and is kept as that number, wherever it
            // stands. The text form is tried only directly after a macro's Sub line, so ordinary
            // comments elsewhere are not mistaken for keys.
            const bool number = !rest.empty() && rest.find_first_not_of("0123456789") == std::string::npos;
            const int hotKey = previous == MACRO_LINE_SUB ? HotKeyFromText(t.substr(1)) : 0;
            if (hotKey && !number) {
                line = "' " + std::to_string(hotKey);
                kind = MACRO_LINE_HOTKEY;
            } else if (number) {
                line = "' " + std::to_string(std::atoi(rest.c_str()));
                kind = MACRO_LINE_HOTKEY;
            } else {
                kind = MACRO_LINE_COMMENT;
            }
        } else if (line.find("Print") != std::string::npos || line.find("print") != std::string::npos) {
            if (ConvertPrintStatements(line))
                changed = true;
        }
        if (ok) {
            last = AppendBufferLineAfter(fresh, last, line.c_str(), kind, false);
            ok = last != nullptr;
        }
        if (runTextOut) {
            if (optionShares)
                run += "Option Explicit: ";
            run += line;
            run += "\r\n";
        }
        optionShares = false;
        previous = kind;
    }
    if (!ok) {
        ClearMacroBuffer(fresh);
        return -3;
    }
    if (!optionPlaced) {
        // Only comments: the option goes last.
        if (!AppendBufferLine(fresh, "Option Explicit", MACRO_LINE_STATEMENT, false)) {
            ClearMacroBuffer(fresh);
            return -3;
        }
        run += "Option Explicit\r\n";
        changed = true;
    }
    std::snprintf(fresh.path, sizeof fresh.path, "%s", path.c_str());
    RecountMacroBuffer(fresh);
    ClearMacroBuffer(buffer);
    // A plain copy of the struct hands the block over to the caller's buffer, so fresh must not be
    // cleared afterwards. The old lines were freed just before.
    buffer = fresh;
    if (changedOut)
        *changedOut = changed;
    if (runTextOut)
        *runTextOut = std::move(run);
    return 1;
}

bool MacroBufferHasSub(const MacroRecordBuffer& buffer, const std::string& name)
{
    for (auto* line = buffer.firstLine; line; line = line->next)
        if ((line->kind == MACRO_LINE_SUB || line->kind == MACRO_LINE_PROCEDURE)
            && strcasecmp(subName(trimmed(line->text), nullptr).c_str(), subName("Sub " + name, nullptr).c_str()) == 0)
            return true;
    return false;
}

const MacroRecordLine* MacroBufferHotKeySub(const MacroRecordBuffer& buffer, int code)
{
    const MacroRecordLine* previous = nullptr;
    // Only the line directly behind a Sub line counts, and the first match wins. The pointer
    // returned leads into the block and lasts until the buffer grows or is cleared.
    for (auto* line = buffer.firstLine; line; previous = line, line = line->next)
        if (line->kind == MACRO_LINE_HOTKEY && previous && previous->kind == MACRO_LINE_SUB
            && std::atoi(trimmed(line->text).c_str() + 1) == code)
            return previous;
    return nullptr;
}

bool MacroBufferHotKeyUsed(const MacroRecordBuffer& buffer, int code)
{
    // Code 0 means no hot key, so it is never reported as taken, even if a comment "' 0" follows a
    // Sub line.
    return code != 0 && MacroBufferHotKeySub(buffer, code);
}
