// The data list and the statistics as their grids ask for them.
#include "listgrid.h"

#include "vtutil/files.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string_view>

namespace vtdata {

namespace {

constexpr size_t kLongestColumnTitle = 63;

void putText(GridRequest& r, std::string_view text)
{
    // One byte of the record's text stays free for the terminating zero, and a longer text is cut
    // rather than written past the end.
    const std::string_view cut = cutText(text, GRID_TEXT_SIZE - 1);
    std::memcpy(r.text, cut.data(), cut.size());
    r.text[cut.size()] = '\0';
}

// Without its last character (a whole UTF-8 character).
void dropLastCharacter(std::string& text)
{
    if (text.empty())
        return;
    // Continuation bytes have the form 10xxxxxx, so the loop steps back to the lead byte. A title
    // ending in ":" loses one byte, one ending in a three-byte character loses all three.
    size_t end = text.size() - 1;
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80)
        --end;
    text.erase(end);
}

// Numbers in an order that holds with NaN among them (NaN after every
// number, whichever the direction).
bool numberBefore(double a, double b, bool descending)
{
    // Two NaN compare as equal (false both ways), and a NaN never comes before a number. A plain <
    // would break the strict ordering std::sort requires.
    const bool na = std::isnan(a), nb = std::isnan(b);
    if (na || nb)
        return !na && nb;
    return descending ? a > b : a < b;
}

} // namespace

int RowTitleWidth(int parts)
{
    // With the default parts of 3 (row and block number) this gives 3 + 3 + 4 = 10.
    return 3 + (parts & kTitleRowNumber ? 3 : 0) + (parts & kTitleBlockNumber ? 4 : 0)
        + (parts & kTitleRowInBlock ? 6 : 0);
}

std::string RowTitle(const DataTable& table, int row, int parts)
{
    const DataRow* each = table.row(row);
    if (!each || each->isBlank())
        return {};
    // Three ints of at most 11 characters, each with its colon, need 36 bytes, so n stays below
    // the size and the remaining room never wraps around. Row 11 in block 0 with parts 3 gives "
    // 12:  1:", returned without the last colon.
    char text[48] = {};
    size_t n = 0;
    const int block = table.blockOfRow(row);
    if (parts & kTitleRowNumber)
        n += static_cast<size_t>(std::snprintf(text + n, sizeof text - n, "%5d:", row + 1));
    if (parts & kTitleBlockNumber)
        n += static_cast<size_t>(std::snprintf(text + n, sizeof text - n, "%3d:", block + 1));
    if (parts & kTitleRowInBlock)
        n += static_cast<size_t>(
            std::snprintf(text + n, sizeof text - n, "%3d:", row - table.firstRowOfBlock(block) + 1));
    std::string out(text, std::min(n, sizeof text - 1));
    dropLastCharacter(out);
    return out;
}

std::string RowCaption(int parts, const std::string& row, const std::string& block, const std::string& rowInBlock)
{
    std::string text;
    if (parts & kTitleRowNumber)
        text += row;
    if (parts & kTitleBlockNumber)
        text += block;
    if (parts & kTitleRowInBlock)
        text += rowInBlock;
    dropLastCharacter(text);
    return text;
}

std::string ColumnTitle(const MeasurementList& columns, int column, bool withSourceTitle)
{
    // A table column and an entry of the list are numbered separately, so the column is first
    // mapped to its entry; headerText() still gets the table column.
    const MeasurementEntry* e = columns.at(columns.entryOfColumn(column));
    if (!e)
        return {};
    return std::string(cutText(e->headerText(column, withSourceTitle), kLongestColumnTitle));
}

std::string CellNumber(double value, int significantDigits, bool comma)
{
    char buffer[64] = {};
    // Nine digits make a width of 11. The clamp keeps the width between 1 and 31, so that a
    // setting out of range cannot spill into the higher bits of the word it shares with the comma
    // flag.
    const int width = std::clamp(significantDigits + 2, 1, 31);
    ftoa(value, buffer, static_cast<WORD>(width | (comma ? FTOA_COMMA : 0)));
    return buffer;
}

// ---- The sort ----

void ListSort::clear()
{
    m_column = -1;
    m_descending = false;
    m_numeric = true;
    // clear() alone would keep the capacity; shrink_to_fit() asks for the memory of a long list to
    // be given back.
    m_order.clear();
    m_order.shrink_to_fit();
    m_rank.clear();
    m_rank.shrink_to_fit();
}

void ListSort::sortBy(const DataTable& table, int column)
{
    // The old column and direction must be read before clear() resets them. Choosing column 2
    // three times gives descending, ascending and then no sort; choosing column 3 in between
    // starts again with descending.
    bool descending = true;
    if (m_column == column) {
        if (!m_descending) {
            clear();
            return;
        }
        descending = false;
    }
    clear();
    m_column = column;
    m_descending = descending;
    // Column and direction are already set here, so the title shows its symbol and the next click
    // goes on in the cycle, while the empty order makes tableRow() return each row unchanged.
    const DataRow* first = table.row(0);
    if (table.empty() || !first || first->isBlank())
        return;
    m_numeric = first->type(column) != CellType::Text;

    std::vector<int> rows;
    rows.reserve(static_cast<size_t>(table.rowCount()));
    // Missing rows are left out of the order, and their rank therefore stays -1.
    for (int r = 0; r <= table.lastRow(); ++r)
        if (table.row(r))
            rows.push_back(r);
    if (m_numeric) {
        struct Item {
            double value;
            int row;
        };
        // Each value is read from the table once, so the comparisons work on the items alone.
        std::vector<Item> items;
        items.reserve(rows.size());
        for (int r : rows) {
            const DataRow* each = table.row(r);
            items.push_back({each->number(column), r});
        }
        std::sort(items.begin(), items.end(),
            [descending](const Item& a, const Item& b) { return numberBefore(a.value, b.value, descending); });
        for (size_t i = 0; i < items.size(); ++i)
            rows[i] = items[i].row;
    } else {
        struct Item {
            std::string_view text;
            int row;
        };
        std::vector<Item> items;
        items.reserve(rows.size());
        for (int r : rows) {
            const DataRow* each = table.row(r);
            // A cell that holds no text counts as an empty one: last when descending, first when
            // ascending. The views point into the table, which must not change until the sort is
            // done.
            items.push_back({each->type(column) == CellType::Text ? each->text(column) : std::string_view(), r});
        }
        std::sort(items.begin(), items.end(), [descending](const Item& a, const Item& b) {
            const int c = a.text.compare(b.text);
            if (c != 0)
                return descending ? c > 0 : c < 0;
            // Equal texts are ordered by row number in the sort's direction, so ascending is the
            // exact reverse of descending.
            return descending ? a.row > b.row : a.row < b.row;
        });
        for (size_t i = 0; i < items.size(); ++i)
            rows[i] = items[i].row;
    }
    m_order = std::move(rows);
    // The rank is the inverse of the order: order {2, 0, 1} gives rank {1, 2, 0}. The writes below
    // need every sorted row to be less than rowCount().
    m_rank.assign(static_cast<size_t>(table.rowCount()), -1);
    for (size_t d = 0; d < m_order.size(); ++d)
        m_rank[static_cast<size_t>(m_order[d])] = static_cast<int>(d);
}

// ---- The answers ----

void AnswerDataList(const DataTable& table, const ListLook& look, const ListSort& sort, GridRequest& r)
{
    switch (r.code) {
    case GRQ_COLUMN_TITLE:
        if (sort.sorted() && r.column == sort.column())
            r.symbol = sort.descending() ? kSymbolDescending : kSymbolAscending;
        break;
    case GRQ_ROW_TITLE: {
        // The record itself gets the table row, so the grid's caller sees it after the answer;
        // everything below must use the converted row.
        r.row = sort.tableRow(r.row);
        const DataRow* each = table.row(r.row);
        if (!each || each->isBlank()) {
            r.text[0] = '\0';
            break;
        }
        putText(r, RowTitle(table, r.row, look.rowTitles));
        r.background = static_cast<int32_t>(table.blockColour(table.blockOfRow(r.row)));
        break;
    }
    case GRQ_CELL: {
        r.row = sort.tableRow(r.row);
        r.text[0] = '\0';
        const DataRow* each = table.row(r.row);
        if (!each)
            break;
        const int c = r.column;
        switch (each->type(c)) {
        case CellType::Empty:
            break;
        case CellType::Text:
            putText(r, each->text(c));
            break;
        default:
            putText(r, CellNumber(each->number(c), look.significantDigits, look.commaDecimal));
            break;
        }
        const uint8_t mark = each->mark(c);
        // The order matters: a selected cell takes the highlight's text colour even when its
        // source marked it, since the second assignment replaces the first.
        if (mark & kMarkSource)
            r.textColor = kSourceMarkColour;
        if (mark & kMarkSelected) {
            r.background = look.highlight;
            r.textColor = look.highlightText;
        }
        break;
    }
    case GRQ_FIRST_SAVE_ROW:
        r.rowData = table.lastBlockFirstRow();
        break;
    default:
        break;
    }
}

void AnswerStatistics(const DataTable& stats, const ListLook& look, GridRequest& r)
{
    // Other requests leave the record untouched, because the page hands its row and column titles
    // to the grid at creation.
    if (r.code != GRQ_CELL)
        return;
    r.text[0] = '\0';
    const DataRow* each = stats.row(r.row);
    if (!each)
        return;
    switch (each->type(r.column)) {
    case CellType::Empty:
        break;
    case CellType::Text:
        putText(r, each->text(r.column));
        break;
    default:
        putText(r, CellNumber(each->number(r.column), look.significantDigits, false));
        break;
    }
}

} // namespace vtdata
