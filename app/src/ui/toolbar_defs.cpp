// Button definitions of workflow toolbars and the toolbar definition that
// keeps them in order.
#include "model/strings_app.h"
#include "model/toolbar_script.h"
#include "ui/state.h"
#include "ui/toolbar.h"
#include "vtbase/file.h"
#include "vtbase/text.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// The placeholder the function header carries while stored: the button runs
// the function under a name of its own (runName), so the stored text must
// not depend on the name it had in the script.
constexpr char kSubPlaceholder[] = "<SubName>";

std::function<std::string()>& scriptProvider()
{
    return Ui().toolsToolbar.scriptProvider;
}

// One line of a text: [begin, end) without its terminator, next = start of
// the following line.
struct Line {
    size_t begin, end, next;
};

std::vector<Line> splitLines(std::string_view text)
{
    std::vector<Line> lines;
    size_t pos = 0;
    while (pos < text.size()) {
        size_t nl = text.find('\n', pos);
        size_t next = nl == std::string_view::npos ? text.size() : nl + 1;
        size_t end = nl == std::string_view::npos ? text.size() : nl;
        if (end > pos && text[end - 1] == '\r')
            --end;
        lines.push_back(Line {pos, end, next});
        pos = next;
    }
    return lines;
}

// The name of a "sub" line: after "sub " and any spaces, up to a space, an
// opening parenthesis or the end.
std::string_view subName(std::string_view line)
{
    size_t i = 4;
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t'))
        ++i;
    size_t j = i;
    while (j < line.size() && line[j] != ' ' && line[j] != '(' && line[j] != '\t')
        ++j;
    return line.substr(i, j - i);
}

} // namespace

void SetToolbarScriptProvider(std::function<std::string()> provider)
{
    scriptProvider() = std::move(provider);
}

// ---- CKsToolbarBtnDef ---------------------------------------------------------

// Button record, in the order written (little-endian):
//   u32     record version 0x05000000 (read: any from 0x05000000 up)
//   u32     record magic 0x0BADBEEF
//   u32 x4  initialWidth, width, height, mode
//   string  label, description, functionName (empty without code)
//   u32     length L of functionCode, then L bytes (no terminating zero)
//   u32     imageTypeMask
//   u32     length M of bitmap, then M bytes (a whole bitmap file)
namespace {

int readExtent(ToolbarArchive& ar, const char* field)
{
    const auto value = static_cast<int32_t>(ar.readU32(field));
    if (value < 0 || value > kToolbarButtonMaxExtent)
        throw ToolbarFormatError(std::string(field) + " " + std::to_string(value) + " is outside 0 to "
            + std::to_string(kToolbarButtonMaxExtent) + " pixels");
    return value;
}

} // namespace

void CKsToolbarBtnDef::Serialize(ToolbarArchive& ar)
{
    if (ar.isStoring()) {
        ar.writeU32(kButtonRecordVersion);
        ar.writeU32(ButtonRecordMagic);
        ar.writeU32(static_cast<uint32_t>(initialWidth));
        ar.writeU32(static_cast<uint32_t>(width));
        ar.writeU32(static_cast<uint32_t>(height));
        ar.writeU32(static_cast<uint32_t>(mode));
        ar.writeString(label);
        ar.writeString(description);
        ar.writeString(functionCode.empty() ? std::string() : functionName);
        ar.writeU32(static_cast<uint32_t>(functionCode.size()));
        ar.writeBytes(functionCode);
        ar.writeU32(static_cast<uint32_t>(imageTypeMask));
        ar.writeU32(static_cast<uint32_t>(bitmap.size()));
        ar.writeBytes(bitmap);
        return;
    }
    const uint32_t version = ar.readU32("the record version");
    if (version < kButtonRecordVersion) {
        char text[96];
        std::snprintf(text, sizeof text, "record version 0x%08X is older than 0x%08X", version, kButtonRecordVersion);
        throw ToolbarFormatError(text);
    }
    if (const uint32_t magic = ar.readU32("the record magic"); magic != ButtonRecordMagic) {
        char text[96];
        std::snprintf(
            text, sizeof text, "record magic 0x%08X is not 0x%08X (a damaged record)", magic, ButtonRecordMagic);
        throw ToolbarFormatError(text);
    }
    initialWidth = readExtent(ar, "the initial width");
    width = readExtent(ar, "the width");
    height = readExtent(ar, "the height");
    mode = static_cast<int32_t>(ar.readU32("the mode"));
    label = ar.readString("the label");
    description = ar.readString("the description");
    functionName = ar.readString("the function name");
    functionCode = ar.readBytes(ar.readU32("the function code length"), "the function code");
    imageTypeMask = static_cast<int32_t>(ar.readU32("the image types"));
    bitmap = ar.readBytes(ar.readU32("the bitmap length"), "the bitmap");
}

void CKsToolbarBtnDef::SetFunctionFromText(const char* text, size_t length, const std::string& name)
{
    functionCode.clear();
    functionName.clear();
    if (!text || !length)
        return;
    const std::string_view source(text, length);
    for (const Line& line : splitLines(source)) {
        const std::string_view content = source.substr(line.begin, line.end - line.begin);
        if (!vtbase::startsWithNoCase(content, "sub ") || !vtbase::equalNoCase(subName(content), name))
            continue;
        std::string code;
        code.reserve(length + 9 + 2);
        code.append(source.substr(0, line.begin));
        code.append("sub ").append(kSubPlaceholder).append("\r\n");
        code.append(source.substr(line.next));
        functionCode.assign(code.begin(), code.end());
        functionName = name;
        return;
    }
}

namespace {

// The lines of function `name` of a script, from its "sub" line through
// its "end sub", each ended by CR LF; empty when there is no such function.
std::string functionOfScript(const std::string& script, const std::string& name)
{
    std::string function;
    bool inside = false;
    for (const Line& line : splitLines(script)) {
        std::string_view content = std::string_view(script).substr(line.begin, line.end - line.begin);
        if (!inside) {
            if (vtbase::startsWithNoCase(content, "sub ") && vtbase::equalNoCase(subName(content), name))
                inside = true;
            else
                continue;
        }
        function.append(content).append("\r\n");
        size_t lead = content.find_first_not_of(" \t");
        if (lead != std::string_view::npos && vtbase::startsWithNoCase(content.substr(lead), "end sub"))
            break;
    }
    return function;
}

} // namespace

// The text stays as the script has it, under its own name: the button
// editor shows it for editing and hands it back through SetFunctionFromText,
// which finds the function by that name to make the template.
bool CKsToolbarBtnDef::SetFunctionFromScript(const std::string& name)
{
    functionCode.clear();
    functionName.clear();
    std::string function;
    if (scriptProvider()) {
        function = functionOfScript(scriptProvider()(), name);
    } else {
        LONG length = 0;
        if (char* text = ToolbarMacroText(name.c_str(), &length)) {
            function.assign(text, static_cast<size_t>(length));
            std::free(text);
        }
    }
    if (function.empty())
        return false;
    functionCode.assign(function.begin(), function.end());
    functionName = name;
    return true;
}

std::vector<uint8_t> CKsToolbarBtnDef::TakeFunctionCode()
{
    std::vector<uint8_t> code;
    code.swap(functionCode);
    return code;
}

std::string CKsToolbarBtnDef::GetFunctionText(const std::string& name) const
{
    if (functionCode.empty())
        return {};
    const std::string code(functionCode.begin(), functionCode.end());
    const std::string header = std::string("sub ") + kSubPlaceholder;
    for (const Line& line : splitLines(code)) {
        if (!vtbase::startsWithNoCase(std::string_view(code).substr(line.begin, line.end - line.begin), header))
            continue;
        return code.substr(0, line.begin) + "sub " + name + "\r\n" + code.substr(line.next);
    }
    return code;
}

int CKsToolbarBtnDef::LoadBitmapFile(const char* path)
{
    if (!path)
        return 0;
    // A bitmap larger than a whole toolbar file could never be saved.
    std::string text;
    if (vtbase::readRegularFile(path, text, kToolbarFileMaxBytes) != 0)
        return 0;
    try {
        std::vector<uint8_t> data(text.begin(), text.end());
        bitmap.swap(data);
    } catch (const std::bad_alloc&) {
        return 0;
    }
    return 1;
}

void CKsToolbarBtnDef::SetWidth(int w)
{
    width = w;
    if (initialWidth == 0)
        initialWidth = w;
}

// ---- WorkflowToolbarDef ---------------------------------------------------------

namespace {
constexpr int kMinWidth = 60;
constexpr int kMinHeight = 30;

void widen(CKsToolbarBtnDef& button, int to)
{
    button.width = to;
    if (button.initialWidth == 0)
        button.initialWidth = to;
}
} // namespace

WorkflowToolbarDef::WorkflowToolbarDef()
{
    Reset();
}

void WorkflowToolbarDef::Reset()
{
    buttons.clear();
    path.clear();
    title = LoadText(13977);
    maxWidth = kMinWidth;
    totalHeight = kMinHeight;
    modified = false;
}

void WorkflowToolbarDef::Recompute(bool resetWidths)
{
    if (resetWidths)
        maxWidth = kMinWidth;
    long long height = 0; // a thousand buttons of the largest size still add up
    bool widening = false;
    for (const auto& b : buttons) {
        height += b->height;
        if (b->width > maxWidth) {
            maxWidth = b->width;
            widening = true;
        }
    }
    totalHeight = static_cast<int>(std::clamp<long long>(height, kMinHeight, INT_MAX));
    if (!widening)
        return;
    // Text buttons line up at the widest button; bitmap buttons keep the
    // width of their picture.
    for (auto& b : buttons)
        if (b->bitmap.empty() && b->width < maxWidth)
            widen(*b, maxWidth);
}

void WorkflowToolbarDef::AddButton(std::unique_ptr<CKsToolbarBtnDef> definition)
{
    if (!definition)
        return;
    if (definition->width < maxWidth)
        widen(*definition, maxWidth);
    buttons.push_back(std::move(definition));
    Recompute(false);
    modified = true;
}

void WorkflowToolbarDef::RemoveButton(int index)
{
    if (index < 0 || index >= static_cast<int>(buttons.size()))
        return;
    buttons.erase(buttons.begin() + index);
    Recompute(true);
    modified = true;
}

void WorkflowToolbarDef::MoveButton(int from, int to)
{
    const int n = static_cast<int>(buttons.size());
    if (from < 0 || from >= n || to < 0 || to >= n || from == to)
        return;
    auto moving = std::move(buttons[static_cast<size_t>(from)]);
    buttons.erase(buttons.begin() + from);
    buttons.insert(buttons.begin() + to, std::move(moving));
    modified = true;
}

CKsToolbarBtnDef* WorkflowToolbarDef::FindButton(int index) const
{
    if (index < 0 || index >= static_cast<int>(buttons.size()))
        return nullptr;
    return buttons[static_cast<size_t>(index)].get();
}
