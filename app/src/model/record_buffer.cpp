// Macro files in memory: every line of a buffer lives in one image-core
// block, a header followed by its text, the next header right behind the
// text (rounded up so that the header's pointers stay aligned).
#include "model/record_buffer.h"
#include "model/state.h"

#include "corimg.h"
#include "vtbase/text.h"

#include <strings.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <vector>

namespace {

RecordBufferContext& buffers()
{
    return Model().recordBuffers;
}

constexpr size_t kAlign = alignof(MacroRecordLine);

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
    if ((line->kind == MACRO_LINE_SUB || line->kind == MACRO_LINE_PROCEDURE) && length < kSubLineReserve - 1)
        return kSubLineReserve;
    return length + 1;
}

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
    size_t capacity = static_cast<size_t>(buffer.capacity);
    do
        capacity += kMacroBlockStep;
    while (needed >= capacity);
    if (capacity > 0x7FFFFFFF)
        return false;
    char* block = static_cast<char*>(CorImgAlloc(COR_MEM_MOVEABLE | COR_MEM_ZEROINIT, static_cast<DWORD>(capacity)));
    if (!block)
        return false;
    char* old = blockOf(buffer);
    std::memcpy(block, old, used);
    auto moved
        = [&](auto* p) { return p ? reinterpret_cast<decltype(p)>(block + (reinterpret_cast<char*>(p) - old)) : p; };
    for (auto* line = reinterpret_cast<MacroRecordLine*>(block); line; line = line->next) {
        line->text = moved(line->text);
        line->next = moved(line->next);
    }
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

bool startsWithNoCase(const std::string& text, const char* prefix)
{
    return vtbase::startsWithNoCase(text, prefix);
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
    return target == 1 ? buffers().toolbar : buffers().current;
}

int AppendBufferLine(MacroRecordBuffer& buffer, const char* text, int kind, bool indent)
{
    const std::string body
        = indent && (!text || text[0] != '\t') ? "\t" + std::string(text ? text : "") : std::string(text ? text : "");
    size_t at = 0;
    if (!buffer.firstLine) {
        const size_t needed = sizeof(MacroRecordLine) + body.size() + 1;
        size_t capacity = kMacroBlockStep;
        while (needed >= capacity)
            capacity += kMacroBlockStep;
        if (capacity > 0x7FFFFFFF)
            return 0;
        void* block = CorImgAlloc(COR_MEM_MOVEABLE | COR_MEM_ZEROINIT, static_cast<DWORD>(capacity));
        if (!block)
            return 0;
        buffer.firstLine = static_cast<MacroRecordLine*>(block);
        buffer.capacity = static_cast<int32_t>(capacity);
    } else {
        MacroRecordLine* last = lastLine(buffer);
        const size_t textOffset = static_cast<size_t>(last->text - blockOf(buffer));
        const size_t used = textOffset + reservation(last);
        at = alignUp(used);
        // A line longer than one growth step gets a block large enough for it.
        const size_t needed = at + sizeof(MacroRecordLine) + body.size() + 1;
        if (needed >= static_cast<size_t>(buffer.capacity) && !growBlock(buffer, used, needed))
            return 0;
        last = lastLine(buffer);
        last->next = reinterpret_cast<MacroRecordLine*>(blockOf(buffer) + at);
    }
    auto* line = reinterpret_cast<MacroRecordLine*>(blockOf(buffer) + at);
    line->text = reinterpret_cast<char*>(line + 1);
    std::memcpy(line->text, body.c_str(), body.size() + 1);
    line->kind = static_cast<int16_t>(kind);
    line->next = nullptr;
    return 1;
}

void ClearMacroBuffer(MacroRecordBuffer& buffer)
{
    if (buffer.firstLine)
        CorImgFreeMem(buffer.firstLine);
    buffer = MacroRecordBuffer {};
}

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
    if (text.size() + 1 > reservation(line))
        return 0;
    std::memcpy(line->text, text.c_str(), text.size() + 1);
    return 1;
}

int WriteMacroBuffer(MacroRecordBuffer& buffer)
{
    if (!buffer.path[0])
        return 0;
    const std::string path = buffer.path;
    const std::string temp = path + ".tmp";
    std::FILE* file = std::fopen(temp.c_str(), "wb");
    if (!file)
        return 0;
    bool ok = true;
    for (auto* line = buffer.firstLine; line && ok; line = line->next)
        ok = std::fputs(line->text, file) >= 0 && std::fputs("\r\n", file) >= 0;
    ok = std::fclose(file) == 0 && ok;
    if (!ok || std::rename(temp.c_str(), path.c_str()) != 0) {
        unlink(temp.c_str());
        return 0;
    }
    buffer.dirty = 0;
    return 1;
}

int ReadMacroBuffer(MacroRecordBuffer& buffer, const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return -1;
    MacroRecordBuffer fresh {};
    std::string line;
    int previous = -1;
    bool ok = true;
    while (ok && std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        const std::string t = trimmed(line);
        int kind = MACRO_LINE_STATEMENT;
        bool arguments = false;
        if (startsWithNoCase(t, "Sub ")) {
            subName(t, &arguments);
            kind = arguments ? MACRO_LINE_PROCEDURE : MACRO_LINE_SUB;
        } else if (startsWithNoCase(t, "End Sub")) {
            kind = MACRO_LINE_END_SUB;
        } else if (!t.empty() && t[0] == '\'') {
            const std::string rest = trimmed(t.substr(1));
            const bool number = !rest.empty() && rest.find_first_not_of("0123456789") == std::string::npos;
            kind = previous == MACRO_LINE_SUB && number ? MACRO_LINE_HOTKEY : MACRO_LINE_COMMENT;
        }
        ok = AppendBufferLine(fresh, line.c_str(), kind, false) == 1;
        previous = kind;
    }
    if (!ok) {
        ClearMacroBuffer(fresh);
        return -3;
    }
    std::snprintf(fresh.path, sizeof fresh.path, "%s", path.c_str());
    RecountMacroBuffer(fresh);
    ClearMacroBuffer(buffer);
    buffer = fresh;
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

bool MacroBufferHotKeyUsed(const MacroRecordBuffer& buffer, int code)
{
    if (code == 0)
        return false;
    const MacroRecordLine* previous = nullptr;
    for (auto* line = buffer.firstLine; line; previous = line, line = line->next)
        if (line->kind == MACRO_LINE_HOTKEY && previous && previous->kind == MACRO_LINE_SUB
            && std::atoi(trimmed(line->text).c_str() + 1) == code)
            return true;
    return false;
}
