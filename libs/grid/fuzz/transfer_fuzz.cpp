// Fuzz target of the grid's table transfer: the input is the target cell
// (a byte for the row, one for the column), the clipboard's text up to a
// NUL (where the clipboard's text ends), then the CSV sheet it goes into.
//
// - The clipboard's table keeps every character of the text but the row
//   ends and tabs: its rows joined again give the text back.
// - The sheet read, written and read again is the same sheet, and its text
//   then writes itself.
// - The table placed into the sheet and the sheet written and read back
//   holds the table's cells at the target and every other cell as it was.
// - The sheet's file name stays a plain name of a CSV file.
#include "sheet.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace {

const std::string& cell(const ksgrid::Table& t, size_t r, size_t c)
{
    static const std::string empty;
    return r < t.size() && c < t[r].size() ? t[r][c] : empty;
}

void checkSplit(std::string_view text, const ksgrid::Table& table)
{
    // The lines of the text: up to each LF, and a last one without it; one
    // CR ending a line is the line end's.
    std::vector<std::string_view> lines;
    for (size_t from = 0; from < text.size();) {
        const size_t lf = std::min(text.find('\n', from), text.size());
        std::string_view line = text.substr(from, lf - from);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        lines.push_back(line);
        from = lf + 1;
    }
    if (lines.size() != table.size())
        std::abort();
    for (size_t r = 0; r < table.size(); ++r) {
        std::string joined;
        for (size_t c = 0; c < table[r].size(); ++c) {
            if (table[r][c].find('\t') != std::string::npos)
                std::abort();
            joined += (c ? "\t" : "") + table[r][c];
        }
        if (table[r].empty() || joined != lines[r])
            std::abort();
    }
}

void checkFileName(const std::string& sheet)
{
    const std::string name = ksgrid::sheetFileName(sheet);
    if (name.size() < 5 || name.compare(name.size() - 4, 4, ".csv") != 0 || name[0] == '.' || name[0] == ' ')
        std::abort();
    for (char c : name)
        if (static_cast<unsigned char>(c) < 32 || std::strchr("/\\:*?\"<>|", c))
            std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2)
        return 0;
    const size_t row = 1 + data[0] % 32, col = 1 + data[1] % 16;
    const std::string_view rest(reinterpret_cast<const char*>(data) + 2, size - 2);
    const size_t nul = rest.find('\0');
    const std::string_view clip = rest.substr(0, nul);
    const std::string_view csv = nul == std::string_view::npos ? std::string_view() : rest.substr(nul + 1);

    const ksgrid::Table table = ksgrid::splitTable(clip);
    checkSplit(clip, table);
    checkFileName(std::string(clip.substr(0, clip.find('\n'))));

    const ksgrid::Table sheet = ksgrid::parseSheet(csv);
    const std::string text = ksgrid::sheetText(sheet);
    const ksgrid::Table again = ksgrid::parseSheet(text);
    if (again != sheet || ksgrid::sheetText(again) != text)
        std::abort();

    // The transfer places a table only when the clipboard holds one.
    if (table.empty())
        return 0;
    ksgrid::Table placed = sheet;
    ksgrid::placeTable(placed, table, row, col);
    const ksgrid::Table back = ksgrid::parseSheet(ksgrid::sheetText(placed));
    const size_t top = row - 1, left = col - 1;
    if (back.size() != std::max(sheet.size(), top + table.size()))
        std::abort();
    for (size_t r = 0; r < back.size(); ++r) {
        for (size_t c = 0; c < back[r].size(); ++c) {
            const bool inTable = r >= top && r - top < table.size() && c >= left && c - left < table[r - top].size();
            if (cell(back, r, c) != (inTable ? table[r - top][c - left] : cell(sheet, r, c)))
                std::abort();
        }
    }
    for (size_t r = 0; r < table.size(); ++r)
        for (size_t c = 0; c < table[r].size(); ++c)
            if (r + top >= back.size() || c + left >= back[r + top].size())
                std::abort();
    for (size_t r = 0; r < sheet.size(); ++r)
        if (back[r].size() < sheet[r].size())
            std::abort();
    return 0;
}
