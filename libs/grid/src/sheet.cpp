// The transfer's tables as text (sheet.h).
#include "sheet.h"

#include <algorithm>
#include <cstring>

namespace ksgrid {

namespace {

// Converts between table text and rows of strings, keeping no state between calls. splitTable
// reads the tab-separated lines, parseSheet the CSV sheet, placeTable copies the one over the
// other, and sheetText writes the result with csvField quoting each cell. What sheetText writes,
// parseSheet reads back as the same cells, except that a row without cells returns as one empty
// cell.
std::string csvField(const std::string& field)
{
    // An empty field is tested first, since front() and back() need at least one character.
    if (field.find_first_of(",\"\r\n") == std::string::npos
        && (field.empty() || (field.front() != ' ' && field.back() != ' ')))
        return field;
    std::string out = "\"";
    for (char c : field) {
        if (c == '"')
            out += '"';
        out += c;
    }
    return out + '"';
}

} // namespace

std::string sheetFileName(const std::string& sheet)
{
    std::string name = sheet;
    // "[Book1]Sheet2": the sheet Sheet2 of the book Book1.
    if (!name.empty() && name[0] == '[') {
        const size_t close = name.find(']');
        // "[Book1]Sheet2" becomes "Book1-Sheet2" and "[Book1]" just "Book1"; without a closing
        // bracket the name stays whole.
        if (close != std::string::npos)
            name = name.substr(1, close - 1) + (close + 1 < name.size() ? "-" + name.substr(close + 1) : "");
    }
    // The cast keeps bytes from 128 up, as in multi-byte characters, from counting as negative and
    // so as control characters.
    for (char& c : name)
        if (static_cast<unsigned char>(c) < 32 || std::strchr("/\\:*?\"<>|", c))
            c = '_';
    const size_t start = name.find_first_not_of(". ");
    name = start == std::string::npos ? std::string() : name.substr(start);
    if (name.empty())
        name = "Sheet1";
    return name + ".csv";
}

Table splitTable(std::string_view text)
{
    Table table;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        const size_t next = end == std::string_view::npos ? text.size() : end + 1;
        if (end == std::string_view::npos)
            end = text.size();
        if (end > start && text[end - 1] == '\r')
            --end;
        Row row;
        std::string_view line = text.substr(start, end - start);
        // A line always gives at least one cell: "a\t" gives "a" and an empty one, an empty line a
        // single empty cell.
        for (size_t at = 0;;) {
            const size_t tab = line.find('\t', at);
            row.emplace_back(line.substr(at, tab == std::string_view::npos ? std::string_view::npos : tab - at));
            if (tab == std::string_view::npos)
                break;
            at = tab + 1;
        }
        table.push_back(std::move(row));
        start = next;
    }
    return table;
}

Table parseSheet(std::string_view text)
{
    Table table;
    Row row;
    std::string field;
    // any tells whether characters followed the last row end, so "a," still gives a row of two
    // cells while a final line end adds none.
    bool quoted = false, any = false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        any = true;
        if (quoted) {
            if (c == '"' && i + 1 < text.size() && text[i + 1] == '"') {
                field += '"';
                ++i;
            } else if (c == '"') {
                quoted = false;
            } else {
                field += c;
            }
        } else if (c == '"') {
            quoted = true;
        } else if (c == ',') {
            row.push_back(std::move(field));
            field.clear();
        } else if (c == '\n' || c == '\r') {
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
                ++i;
            row.push_back(std::move(field));
            field.clear();
            table.push_back(std::move(row));
            row.clear();
            any = false;
        } else {
            field += c;
        }
    }
    if (any) {
        row.push_back(std::move(field));
        table.push_back(std::move(row));
    }
    return table;
}

std::string sheetText(const Table& sheet)
{
    std::string out;
    for (const Row& row : sheet) {
        for (size_t c = 0; c < row.size(); ++c) {
            if (c)
                out += ',';
            out += csvField(row[c]);
        }
        out += "\r\n";
    }
    return out;
}

void placeTable(Table& sheet, const Table& table, size_t row, size_t col)
{
    // row and col must be at least 1, as 0 would wrap round. A 2 x 2 table at (2, 3) of an empty
    // sheet gives three rows: an empty one, then two of four cells whose first two are empty.
    const size_t top = row - 1, left = col - 1;
    if (sheet.size() < top + table.size())
        sheet.resize(top + table.size());
    for (size_t r = 0; r < table.size(); ++r) {
        Row& target = sheet[top + r];
        if (target.size() < left + table[r].size())
            target.resize(left + table[r].size());
        std::copy(table[r].begin(), table[r].end(), target.begin() + static_cast<std::ptrdiff_t>(left));
    }
}

} // namespace ksgrid
