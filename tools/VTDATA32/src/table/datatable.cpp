// The data table: rows, blocks, reads for the commands and the addressing
// of one measurement's values.  The statistics are in statistics.cpp.
#include "datatable.h"

#include "opxaoi_guards.h"
#include "vtutil/files.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cstdint>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>

namespace vtdata {

namespace {

// The decimal number a text starts with (after blanks, an optional sign,
// digits with an optional fraction and exponent); 0 without one.  Neither
// "inf", "nan" nor hexadecimal forms count, as they are no decimal number.
double leadingNumber(const char* text)
{
    if (!text)
        return 0;
    while (*text == ' ' || *text == '\t')
        ++text;
    // The sign is taken by hand because std::from_chars accepts no leading plus. After one sign a
    // digit must follow, or a point and a digit, so "--5" gives 0.
    bool negative = false;
    if (*text == '+' || *text == '-')
        negative = *text++ == '-';
    // std::from_chars in its general format would also read "inf" and "nan"; asking for a digit
    // first keeps both out, and ".5" still passes through pointFirst.
    const bool digitFirst = *text >= '0' && *text <= '9';
    const bool pointFirst = *text == '.' && text[1] >= '0' && text[1] <= '9';
    if (!digitFirst && !pointFirst)
        return 0;
    double value = 0;
    const char* end = text + std::strlen(text);
    const auto parsed = std::from_chars(text, end, value, std::chars_format::general);
    // On a range error from_chars leaves `value` unchanged but sets ptr past the number, so the
    // digits themselves must tell which way it went. "1e999" has no minus after the e and starts
    // with 1, so it becomes HUGE_VAL; "1e-999" becomes 0.
    if (parsed.ec == std::errc::result_out_of_range) {
        // Beyond the doubles: infinite when too large (a negative exponent
        // or no whole part makes it too small: 0).
        const std::string_view number(text, static_cast<size_t>(parsed.ptr - text));
        const size_t e = number.find_first_of("eE");
        const bool smallExponent = e != std::string_view::npos && e + 1 < number.size() && number[e + 1] == '-';
        // Decides the case without a negative exponent: for "0.", four hundred zeros and a 1, the
        // first character that is not '0' is the point, so there is no whole part and the value is
        // 0.
        const size_t whole = number.find_first_not_of('0');
        const bool noWholePart = whole == std::string_view::npos || !(number[whole] >= '1' && number[whole] <= '9');
        value = smallExponent || noWholePart ? 0.0 : HUGE_VAL;
    } else if (parsed.ec != std::errc()) {
        return 0;
    }
    return negative ? -value : value;
}

// The longest start of `text` of at most `limit` bytes that does not end
// inside a UTF-8 character.
std::string cutAtCharacter(std::string_view text, size_t limit)
{
    if (text.size() <= limit)
        return std::string(text);
    // text[end] is the first byte dropped. While it is a continuation byte the cut lies inside a
    // character, so it moves back to that character's lead byte. With "abcé" (5 bytes) and a limit
    // of 4, byte 4 is a continuation and byte 3 a lead byte: "abc" is left.
    size_t end = limit;
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80)
        --end;
    return std::string(text.substr(0, end));
}

// A number as the table writes it: ftoa with `digits` characters (at most
// the 31 its format word holds) and the decimal comma when asked.
std::string formatNumber(double value, int digits, bool comma)
{
    char buffer[64] = {};
    // The width shares the format word with the comma flag, so it must stay within its five bits;
    // a larger number would spill into other bits.
    const int width = std::clamp(digits, 1, 31);
    ftoa(value, buffer, static_cast<WORD>(width | (comma ? FTOA_COMMA : 0)));
    return buffer;
}

// A cell's text for the reads: a text as it is, a number formatted, empty
// for an empty cell.
std::string cellText(const DataRow& row, int cell, int digits, bool comma)
{
    switch (row.type(cell)) {
    case CellType::Empty:
        return std::string();
    case CellType::Text:
        return std::string(row.text(cell));
    default:
        return formatNumber(row.number(cell), digits, comma);
    }
}

} // namespace

// The colours repeat after 12 entries and the sign of `n` does not matter: 13 and -13 both give
// entry 1. The distance is taken in long long because the absolute value of INT_MIN does not fit
// an int.
uint32_t blockColourEntry(int n)
{
    const long long distance = std::llabs(static_cast<long long>(n));
    return kBlockColours[distance % 12];
}

// ---- DataRow ---------------------------------------------------------------

size_t DataRow::bytesOf(int cells)
{
    static_assert(sizeof(DataRow) % alignof(Cell) == 0, "the cells follow the row aligned");
    // A row is one allocation: the DataRow itself, then all its values, then all its types, then
    // one mark byte for each cell. The constructor lays out its pointers by the same sum, so the
    // two must be changed together.
    const size_t bytes = sizeof(DataRow) + static_cast<size_t>(cells) * (sizeof(Cell) + sizeof(CellType) + 1);
    return (bytes + alignof(DataRow) - 1) / alignof(DataRow) * alignof(DataRow);
}

// `storage` is the memory straight after the row object, as create() passes it, and must hold the
// cells that bytesOf counted.
DataRow::DataRow(int cells, unsigned char* storage)
    : m_cellCount(cells)
{
    if (cells == 0)
        return;
    const auto n = static_cast<size_t>(cells);
    // Zero bytes are an empty cell of value 0 and a clear mark.
    std::memset(storage, 0, n * (sizeof(Cell) + sizeof(CellType) + 1));
    // The values come first because the static_assert in bytesOf guarantees their alignment at
    // this place. With 4 cells the types start at 4 * sizeof(Cell) and the marks a further 4 *
    // sizeof(CellType) on.
    m_values = reinterpret_cast<Cell*>(storage);
    m_types = reinterpret_cast<CellType*>(storage + n * sizeof(Cell));
    m_marks = storage + n * (sizeof(Cell) + sizeof(CellType));
}

// The way to make a row with its cells behind it: the memory is taken at full size and the object
// built in its front. A negative count makes a row without cells; refused memory gives null
// instead of an exception.
std::unique_ptr<DataRow> DataRow::create(int cells)
{
    cells = std::max(cells, 0);
    auto* memory = static_cast<unsigned char*>(::operator new(bytesOf(cells), std::nothrow));
    if (!memory)
        return nullptr;
    return std::unique_ptr<DataRow>(new (memory) DataRow(cells, memory + sizeof(DataRow)));
}

// Gives back the whole block that create() took from ::operator new. Without this member a delete
// could pass sizeof(DataRow) to a sized global delete, which is less than was allocated.
void DataRow::operator delete(void* row) noexcept
{
    ::operator delete(row);
}

// Only the texts are allocations of their own and need freeing one by one; values, types and marks
// lie in the row's own block and go with it.
DataRow::~DataRow()
{
    for (int i = 0; i < m_cellCount; ++i)
        freeText(i);
}

// Tests neither the index nor the type: the caller must know that the cell holds a text. The type
// is left as it was, so the caller has to set what the cell becomes.
void DataRow::releaseText(int i)
{
    delete[] m_values[i].text;
    m_values[i].text = nullptr;
}

// Answers 0 for an empty cell and for an index outside the row as well as for a real 0; callers
// that must tell them apart use DataTable::cellValue with a `missing` value of their own.
double DataRow::number(int i) const
{
    if (!inside(i))
        return 0;
    switch (m_types[i]) {
    case CellType::Empty:
        return 0;
    case CellType::Text:
        return leadingNumber(m_values[i].text);
    default:
        return numberOf(i);
    }
}

// The view points into the row's own copy and ends at its first NUL. It holds only until the cell
// is changed or the row is destroyed.
std::string_view DataRow::text(int i) const
{
    if (!inside(i) || m_types[i] != CellType::Text || !m_values[i].text)
        return {};
    return m_values[i].text;
}

// Stores a copy of `text`, which must not be a view of this same cell, since the old text is
// released before the copy is made. False means an index outside the row or refused memory.
bool DataRow::setText(int i, std::string_view text)
{
    if (!inside(i))
        return false;
    freeText(i);
    char* copy = new (std::nothrow) char[text.size() + 1];
    if (!copy) {
        // The old text is gone by now, so the cell is made properly empty rather than left with a
        // released pointer, and the change is still reported because the former value is lost.
        m_values[i].real = 0;
        m_types[i] = CellType::Empty;
        changed(i);
        return false;
    }
    if (!text.empty())
        std::memcpy(copy, text.data(), text.size());
    // text() and leadingNumber find the end by the NUL, as no length is stored.
    copy[text.size()] = '\0';
    m_values[i].text = copy;
    m_types[i] = CellType::Text;
    changed(i);
    return true;
}

// Passes a cell change on to the owning table, which brings its kept columns up to date. m_table
// and m_row are set by insertRow and m_row is corrected when rows move, so the index is the row's
// present one.
void DataRow::tellTable(int i)
{
    m_table->cellChanged(m_row, i);
}

// ---- DataTable: rows -------------------------------------------------------

DataTable::DataTable(int capacity, int growth)
    : m_growth(std::max(growth, 1))
{
    // These are empty slots, not rows: how far the table is filled is told by m_lastRow, and a
    // slot up to there may still be null.
    m_rows.resize(static_cast<size_t>(std::max(capacity, 0)));
}

// Swapping with empty vectors gives the memory back, which vector::clear need not do. m_changes is
// raised instead of reset, so that a version noted before the clearing does not come up again for
// other contents.
void DataTable::clear()
{
    std::vector<std::unique_ptr<DataRow>>().swap(m_rows);
    std::vector<DataBlock>().swap(m_blocks);
    std::vector<KeptColumn>().swap(m_kept);
    ++m_changes;
    m_lastRow = -1;
    m_lastBlock = -1;
    m_readColumn = 0;
    m_readRow = 0;
}

// The row belongs to no table until insertRow links it; a refusal is counted in
// m_failedAllocations.
std::unique_ptr<DataRow> DataTable::makeRow(int cells)
{
    std::unique_ptr<DataRow> row = DataRow::create(cells);
    if (!row)
        ++m_failedAllocations;
    return row;
}

// Takes the row over in any case: when false is returned it is destroyed with the argument. A row
// already at `index` is replaced, and slots skipped between the last row and `index` stay null.
// INT_MAX is refused because index + 1 must still fit an int.
bool DataTable::insertRow(std::unique_ptr<DataRow> row, int index)
{
    if (!row || index < 0 || index == INT_MAX)
        return false;
    if (index >= capacity()) {
        // Grows by m_growth slots, or straight to the index if that lies further: with a capacity
        // of 100 and a growth of 50, index 100 gives 150 slots and index 400 gives 401.
        const long long wanted
            = std::max(static_cast<long long>(capacity()) + m_growth, static_cast<long long>(index) + 1);
        try {
            // Strong guarantee: the slots are moved without throwing, so a
            // refused growth leaves the array as it was.
            m_rows.resize(static_cast<size_t>(std::min<long long>(wanted, INT_MAX)));
        } catch (const std::bad_alloc&) {
            ++m_failedAllocations;
            return false;
        } catch (const std::length_error&) {
            ++m_failedAllocations;
            return false;
        }
    }
    row->m_block = blockOfRow(index);
    row->m_table = this;
    row->m_row = index;
    // The order matters: the version is raised first because keepCell logs under it, and the row
    // is stored and m_lastRow raised before keepRow, which fetches the row through row(index) and
    // would otherwise find nothing.
    ++m_changes;
    m_rows[static_cast<size_t>(index)] = std::move(row);
    m_lastRow = std::max(m_lastRow, index);
    keepRow(index);
    return true;
}

// An existing row is returned as it is, even if it has another number of cells than `cells`; the
// count is used for a new row only.
DataRow* DataTable::ensureRow(int index, int cells)
{
    if (DataRow* existing = row(index))
        return existing;
    if (index < 0)
        return nullptr;
    std::unique_ptr<DataRow> made = makeRow(cells);
    // Taken before the row is moved away. The pointer stays good when the slot array grows, since
    // only the owning pointers move and not the row.
    DataRow* kept = made.get();
    if (!made || !insertRow(std::move(made), index))
        return nullptr;
    return kept;
}

// Returns how many pointers were filled, from the front of `rows`. It stops at the first row that
// cannot be made; the entries after that are left untouched, and the rows made so far stay in the
// table.
int DataTable::ensureRows(int first, int cells, std::span<DataRow*> rows)
{
    if (first < 0)
        return 0;
    const size_t n = std::min<size_t>(rows.size(), static_cast<size_t>(INT_MAX - first));
    size_t given = 0;
    for (; given < n; ++given) {
        DataRow* each = ensureRow(first + static_cast<int>(given), cells);
        if (!each)
            break;
        rows[given] = each;
    }
    return static_cast<int>(given);
}

// Only spares repeated growth while many rows are added. A refusal is passed over here because
// insertRow grows by itself and counts its own failures; no slot is added and m_lastRow stays.
void DataTable::reserveRows(int first, int count)
{
    if (first < 0 || count <= 0)
        return;
    const long long end = std::min<long long>(static_cast<long long>(first) + count, INT_MAX);
    // The capacity that insertRow reaches storing them in turn.
    long long wanted = capacity();
    // Follows insertRow's steps. With a capacity of 100, a growth of 50, first 100 and count 120
    // the end is 220, and the steps 150, 200, 250 stop at 250.
    while (wanted < end)
        wanted = std::max(wanted + m_growth, std::max<long long>(first, wanted) + 1);
    try {
        m_rows.reserve(static_cast<size_t>(std::min<long long>(wanted, INT_MAX)));
        // The kept columns grow with the row array.
        for (KeptColumn& k : m_kept)
            k.values.reserve(static_cast<size_t>(std::min<long long>(wanted, INT_MAX)));
    } catch (const std::bad_alloc&) {
    } catch (const std::length_error&) {
    }
}

// Null stands both for an index outside 0..m_lastRow and for a slot in between without a row, so
// callers that walk the rows must test each result.
DataRow* DataTable::row(int index)
{
    if (index < 0 || index > m_lastRow)
        return nullptr;
    return m_rows[static_cast<size_t>(index)].get();
}

const DataRow* DataTable::row(int index) const
{
    if (index < 0 || index > m_lastRow)
        return nullptr;
    return m_rows[static_cast<size_t>(index)].get();
}

// Rows may differ in their number of cells, so the widest one is searched for. This walks the
// whole table on each call.
int DataTable::columnCount() const
{
    int most = 0;
    for (int r = 0; r <= m_lastRow; ++r)
        if (const DataRow* each = m_rows[static_cast<size_t>(r)].get())
            most = std::max(most, each->cellCount());
    return most;
}

// Clears the selected bit alone; other mark bits stay. Marks are not values, so neither m_changes
// nor the kept columns are touched.
void DataTable::clearSelection()
{
    for (int r = 0; r <= m_lastRow; ++r)
        if (DataRow* each = m_rows[static_cast<size_t>(r)].get())
            for (int i = 0; i < each->cellCount(); ++i)
                each->m_marks[i] &= static_cast<uint8_t>(~kMarkSelected);
}

// ---- DataTable: blocks -----------------------------------------------------

int DataTable::startBlock()
{
    if (m_lastBlock >= 0 && m_blocks[static_cast<size_t>(m_lastBlock)].firstRow > m_lastRow) {
        // The last collection added no row: its block is taken again, with
        // no signature of the collection that left it.
        DataBlock& reused = m_blocks[static_cast<size_t>(m_lastBlock)];
        reused = DataBlock {reused.firstRow, 0, 0, -1};
        return m_lastBlock;
    }
    // Spare block entries are added five at a time, so m_blocks may be longer than the blocks in
    // use; m_lastBlock is what counts.
    if (m_lastBlock + 1 >= blockCapacity()) {
        try {
            m_blocks.resize(m_blocks.size() + 5);
        } catch (const std::bad_alloc&) {
            ++m_failedAllocations;
            // Without memory the previous block stays the last one, and the rows that follow are
            // counted to it.
            return m_lastBlock;
        }
    }
    ++m_lastBlock;
    // A block starts right after the present last row. This keeps the starts in rising order,
    // which the search in blockOfRow depends on.
    m_blocks[static_cast<size_t>(m_lastBlock)] = DataBlock {m_lastRow + 1, 0, 0, -1};
    return m_lastBlock;
}

// Applies to the last block only, so it has to come after startBlock, which wipes these two values
// when it takes an empty block again.
void DataTable::setBlockSource(int32_t image, int32_t signature)
{
    if (m_lastBlock < 0)
        return;
    DataBlock& last = m_blocks[static_cast<size_t>(m_lastBlock)];
    last.image = image;
    last.pixelSum = signature;
}

// The pointer leads into m_blocks and does not outlast a startBlock that enlarges it.
const DataBlock* DataTable::block(int b) const
{
    if (b < 0 || b > m_lastBlock)
        return nullptr;
    return &m_blocks[static_cast<size_t>(b)];
}

int DataTable::blockOfRow(int row) const
{
    if (m_lastBlock < 0)
        return 0;
    // Blocks start in rising row order: the last one starting at or
    // before the row.
    const auto begin = m_blocks.begin(), end = begin + (m_lastBlock + 1);
    const auto after = std::upper_bound(begin, end, row, [](int r, const DataBlock& b) { return r < b.firstRow; });
    return after == begin ? 0 : static_cast<int>(after - begin) - 1;
}

// -1 means the last block. For an unknown block, or a table without blocks, the answer is 0, the
// same as for a block that really starts at row 0.
int DataTable::firstRowOfBlock(int b) const
{
    if (b == -1)
        b = m_lastBlock;
    const DataBlock* found = block(b);
    return found ? found->firstRow : 0;
}

int DataTable::lastBlockFirstRow() const
{
    return m_lastBlock >= 0 ? m_blocks[static_cast<size_t>(m_lastBlock)].firstRow : 0;
}

int32_t DataTable::imageOfBlock(int b) const
{
    const DataBlock* found = block(b);
    return found ? found->image : -1;
}

int DataTable::rowsOfBlock(int b) const
{
    const DataBlock* found = block(b);
    if (!found)
        return 0;
    // The last block has no successor to end it, so it runs to the last row. An empty last block
    // starts at m_lastRow + 1 and gives 0.
    const int end = b == m_lastBlock ? m_lastRow + 1 : m_blocks[static_cast<size_t>(b) + 1].firstRow;
    return std::max(end - found->firstRow, 0);
}

// Searches backwards and answers the newest match or -1. `start` counts back from the last block:
// 0 includes the last block itself, -1 begins with the one before it. With last block 5, start -1
// and count 3, blocks 4, 3 and 2 are looked at.
int DataTable::findBlock(int32_t image, int32_t signature, double valueSum, int start, int count) const
{
    if (start > 0 || m_lastBlock < 0)
        return -1;
    for (int b = m_lastBlock + start, looked = 0; b >= 0 && looked < count; --b, ++looked) {
        const DataBlock& each = m_blocks[static_cast<size_t>(b)];
        // A negative image, a signature of 0 and a sum of 0 each match any block. The sums are
        // compared exactly, which works because weightedValueSum adds the same cells in the same
        // order each time.
        if ((image < 0 || image == each.image) && (signature == 0 || signature == each.pixelSum)
            && (valueSum == 0 || valueSum == each.valueSum))
            return b;
    }
    return -1;
}

void DataTable::deleteLastBlock()
{
    if (m_lastBlock < 0)
        return;
    const int first = m_blocks[static_cast<size_t>(m_lastBlock)].firstRow;
    ++m_changes;
    // The kept columns are cut to the rows that remain and marked as changed as a whole, because
    // their row log holds changed values and cannot express that rows are gone.
    for (KeptColumn& k : m_kept) {
        if (static_cast<size_t>(std::max(first, 0)) < k.values.size())
            k.values.resize(static_cast<size_t>(std::max(first, 0)));
        k.changedWhole(m_changes);
    }
    for (int r = first; r <= m_lastRow; ++r)
        m_rows[static_cast<size_t>(r)].reset();
    // With rows 0 to 19 and the last block starting at 12, the last row becomes 11. An empty block
    // starts behind the last row, and the minimum then leaves m_lastRow alone.
    m_lastRow = std::min(m_lastRow, first - 1);
    --m_lastBlock;
}

// Drops the first block and moves everything after it to the front, so row and block numbers held
// by a caller are no longer valid afterwards.
void DataTable::removeOldestBlock()
{
    if (m_lastRow < 0 || m_lastBlock < 0)
        return;
    const int first = m_blocks[0].firstRow;
    // The first block ends where the second starts, or with the table if it is the only one. With
    // starts 0, 10 and 25 and last row 39, 10 rows go; the starts become 0 and 15 and the last row
    // 29.
    const int removed = std::max(m_lastBlock >= 1 ? m_blocks[1].firstRow - first : m_lastRow - first + 1, 0);
    ++m_changes;
    for (KeptColumn& k : m_kept) {
        const size_t from = std::min(k.values.size(), static_cast<size_t>(std::max(first, 0)));
        const size_t to = std::min(k.values.size(), from + static_cast<size_t>(removed));
        k.values.erase(
            k.values.begin() + static_cast<std::ptrdiff_t>(from), k.values.begin() + static_cast<std::ptrdiff_t>(to));
        k.changedWhole(m_changes);
    }
    for (int r = first; r < first + removed && r <= m_lastRow; ++r)
        m_rows[static_cast<size_t>(r)].reset();
    // Going upwards, each target slot has already been emptied or moved from, so no row still
    // needed is overwritten. Empty slots move along as null.
    for (int r = first + removed; r <= m_lastRow; ++r) {
        std::unique_ptr<DataRow>& moved = m_rows[static_cast<size_t>(r - removed)];
        moved = std::move(m_rows[static_cast<size_t>(r)]);
        if (moved) {
            moved->m_block = std::max(moved->m_block - 1, 0);
            // The row reports its later changes under this number; left at the old one, tellTable
            // would update the wrong place in the kept columns.
            moved->m_row = r - removed;
        }
    }
    // The entries move down one place and their starts drop by the removed rows, which keeps them
    // in step with the rows moved above. m_lastRow is lowered only at the end because the row
    // loops still need the old value.
    for (int b = 1; b <= m_lastBlock; ++b) {
        m_blocks[static_cast<size_t>(b) - 1] = m_blocks[static_cast<size_t>(b)];
        m_blocks[static_cast<size_t>(b) - 1].firstRow -= removed;
    }
    --m_lastBlock;
    m_lastRow -= removed;
}

// Besides returning the sum this stores it in the last block, where findBlock compares it, so it
// has to run once the block's rows are filled.
double DataTable::weightedValueSum()
{
    if (m_lastBlock < 0)
        return 0;
    DataBlock& last = m_blocks[static_cast<size_t>(m_lastBlock)];
    double sum = 0, weight = 1;
    for (int r = last.firstRow; r <= m_lastRow; ++r) {
        const DataRow* each = m_rows[static_cast<size_t>(r)].get();
        if (!each)
            continue;
        // The weight goes on counting from row to row, so the sum depends on the order of the
        // values: 3, 5 gives 3 * 1 + 5 * 2 = 13, while 5, 3 gives 11. Empty cells use up a weight;
        // slots without a row do not.
        for (int i = 0; i < each->m_cellCount; ++i, weight += 1) {
            // An empty cell counts 0, a text its leading number.
            double v = 0;
            if (each->holdsNumber(i))
                v = each->numberOf(i);
            else if (each->m_types[i] == CellType::Text)
                v = leadingNumber(each->m_values[i].text);
            sum += v * weight;
        }
    }
    last.valueSum = sum;
    return sum;
}

// The colour goes by the distance from the last block, so the newest block has entry 0 and a
// block's colour shifts when another is added.
uint32_t DataTable::blockColour(int b) const
{
    if (b < 0)
        return kBlockColours[0];
    return blockColourEntry(m_lastBlock - b);
}

// ---- Reads for the commands ------------------------------------------------

int DataTable::countValues(int column, int firstRow, int b) const
{
    if (empty() || column < 0 || column >= columnCount())
        return 0;
    // A block number of 0 or more replaces `firstRow` by the block's own rows; `firstRow` counts
    // only when `b` is negative. Texts are counted as well as numbers.
    int from = firstRow, end = m_lastRow + 1;
    if (b >= 0) {
        const DataBlock* found = block(b);
        if (!found)
            return 0;
        from = found->firstRow;
        end = from + rowsOfBlock(b);
    }
    int count = 0;
    for (int r = std::max(from, 0); r < end; ++r)
        if (const DataRow* each = row(r); each && each->type(column) != CellType::Empty)
            ++count;
    return count;
}

// Starts at the read row and packs the numbers together: empty cells, texts and absent rows are
// skipped, so out[i] need not come from row m_readRow + i. Returns how many were written.
int DataTable::readNumbers(int column, std::span<float> out) const
{
    if (empty() || m_readRow < 0 || m_readRow > m_lastRow)
        return 0;
    size_t read = 0;
    for (int r = m_readRow; r <= m_lastRow && read < out.size(); ++r)
        if (const DataRow* each = row(r); each && each->holdsNumber(column))
            out[read++] = static_cast<float>(each->numberOf(column));
    return static_cast<int>(read);
}

// Unlike DataRow::number this lets the caller choose what an empty cell or one outside the row
// gives, so that it can be told from a stored 0.
double DataTable::cellValue(const DataRow& row, int cell, double missing)
{
    if (cell < 0 || cell >= row.m_cellCount)
        return missing;
    switch (row.m_types[cell]) {
    case CellType::Empty:
        return missing;
    case CellType::Text:
        return leadingNumber(row.m_values[cell].text);
    default:
        return row.numberOf(cell);
    }
}

// The pointer is good only until m_kept gains, loses or moves an entry.
DataTable::KeptColumn* DataTable::keptColumn(int column) const
{
    for (KeptColumn& k : m_kept)
        if (k.column == column)
            return &k;
    return nullptr;
}

const DataTable::KeptColumn* DataTable::kept(int column) const
{
    for (const KeptColumn& k : m_kept)
        if (k.column == column)
            return &k;
    return nullptr;
}

std::vector<int> DataTable::keptColumns() const
{
    std::vector<int> columns;
    for (const KeptColumn& k : m_kept)
        columns.push_back(k.column);
    return columns;
}

// A kept column is a copy of one column's values in a single array, indexed by table row, with
// kNoData where there is no value. Columns already kept are only noted as used; from then on
// insertRow and cellChanged keep the copies current.
void DataTable::keepColumns(std::span<const ColumnRead> reads, const RowsReader& reader) const
{
    // The columns asked for that are not kept yet, made in one read.
    std::vector<KeptColumn> made;
    for (const ColumnRead& read : reads)
        for (long long c = read.firstColumn; c < static_cast<long long>(read.firstColumn) + read.columns; ++c) {
            if (c < 0 || c > INT_MAX)
                continue;
            const int column = static_cast<int>(c);
            // Serves as a clock: the higher a column's `used`, the later it was asked for, which
            // decides below which one gives way.
            ++m_keptAsks;
            if (KeptColumn* k = keptColumn(column)) {
                k->used = m_keptAsks;
                continue;
            }
            if (std::any_of(made.begin(), made.end(), [&](const KeptColumn& m) { return m.column == column; }))
                continue;
            KeptColumn one;
            one.column = column;
            one.used = m_keptAsks;
            one.changedWhole(m_changes);
            try {
                one.values.assign(static_cast<size_t>(m_lastRow + 1), kNoData);
                made.push_back(std::move(one));
            } catch (const std::bad_alloc&) {
            }
        }
    if (made.empty())
        return;
    // At most kKeptColumns: the ones asked for now first.
    if (made.size() > kKeptColumns)
        made.resize(kKeptColumns);
    std::vector<ColumnRead> all;
    // The reads write directly into the new columns' arrays, so `made` must not be resized between
    // here and the end of the read. That is why it is cut to size before.
    for (KeptColumn& k : made)
        all.push_back({k.column, 1, k.values});
    // A reader passed in has to fill the values as readRows would with kNoData, since later single
    // changes are worked out by cellValue and compared with them.
    if (reader)
        reader(0, all);
    else
        readRows(0, all, kNoData);
    for (KeptColumn& k : made) {
        if (m_kept.size() < kKeptColumns) {
            try {
                m_kept.push_back(std::move(k));
            } catch (const std::bad_alloc&) {
            }
            continue;
        }
        // With all places taken, the column whose last use lies furthest back is replaced.
        const auto oldest = std::min_element(
            m_kept.begin(), m_kept.end(), [](const KeptColumn& x, const KeptColumn& y) { return x.used < y.used; });
        *oldest = std::move(k);
    }
}

// Brings one row of a kept column up to date; `each` may be null for an absent row. False means
// that the copy could not be enlarged, and the caller must then drop the column. m_changes has to
// be raised before the call, as the log entry carries it.
bool DataTable::keepCell(KeptColumn& k, int index, const DataRow* each)
{
    const size_t at = static_cast<size_t>(index);
    const double v = each ? cellValue(*each, k.column, kNoData) : kNoData;
    const double was = at < k.values.size() ? k.values[at] : kNoData;
    // Compared bit by bit: with == a NaN would differ from itself and be logged at every call, and
    // 0.0 would equal -0.0.
    if (std::memcmp(&v, &was, sizeof v) == 0)
        return true; // no change (past the end is kNoData already)
    if (at >= k.values.size()) {
        try {
            // As far as the row array reaches: one growth a step.
            k.values.resize(std::max(at + 1, m_rows.size()), kNoData);
        } catch (const std::bad_alloc&) {
            ++m_failedAllocations;
            return false;
        }
    }
    k.values[at] = v;
    // Up to kLoggedRows changes are noted row by row. When the log is full, or cannot grow, the
    // whole column is marked as changed, which costs readers a full read but loses no change.
    if (k.log.size() < kLoggedRows) {
        try {
            k.log.emplace_back(m_changes, index);
            k.version = m_changes;
            return true;
        } catch (const std::bad_alloc&) {
        }
    }
    k.changedWhole(m_changes);
    return true;
}

// The version moves only when a value of this column really changed, not with each change of the
// table. 0 is the answer for a column that is not kept.
uint64_t DataTable::keptVersion(int column) const
{
    const KeptColumn* k = kept(column);
    return k ? k->version : 0;
}

// False means that the changes cannot be listed, because the column is not kept or `since` is
// older than its log; the caller must then read it whole, and `rows` is untouched. True with no
// rows means nothing changed.
bool DataTable::keptChangesSince(int column, uint64_t since, std::vector<int>& rows) const
{
    const KeptColumn* k = kept(column);
    if (!k || since < k->since)
        return false;
    rows.clear();
    // Entries at `since` itself are already known to the caller. With log entries (5, row 2), (7,
    // row 9) and (8, row 2) and since 5, rows 9 and 2 are given; a row changed twice is listed
    // twice.
    for (const auto& [version, row] : k->log)
        if (version > since)
            rows.push_back(row);
    return true;
}

void DataTable::keepRow(int index)
{
    const DataRow* each = row(index);
    bool refused = false;
    for (KeptColumn& k : m_kept)
        if (!keepCell(k, index, each)) {
            // Kept no more: what it holds would be out of date.
            k.column = -1;
            refused = true;
        }
    if (refused)
        std::erase_if(m_kept, [](const KeptColumn& k) { return k.column < 0; });
}

void DataTable::cellChanged(int row, int cell)
{
    ++m_changes;
    // A column is kept at most once, which keepColumns sees to, so the search ends at the first
    // match. Because of that return the entry can be erased here at once.
    for (KeptColumn& k : m_kept)
        if (k.column == cell) {
            if (!keepCell(k, row, this->row(row))) {
                k.column = -1;
                std::erase_if(m_kept, [](const KeptColumn& each) { return each.column < 0; });
            }
            return;
        }
}

// All or nothing: if one of the columns is not kept, false is returned before anything is written,
// and the caller reads them all from the rows.
bool DataTable::readKept(int firstRow, const ColumnRead& read) const
{
    if (read.columns <= 0)
        return false;
    const size_t c = static_cast<size_t>(read.columns);
    std::vector<const KeptColumn*> columns;
    for (size_t k = 0; k < c; ++k) {
        const long long column = static_cast<long long>(read.firstColumn) + static_cast<long long>(k);
        const KeptColumn* each = column >= 0 && column <= INT_MAX ? kept(static_cast<int>(column)) : nullptr;
        if (!each)
            return false;
        columns.push_back(each);
    }
    double* out = read.out.data();
    const size_t n = read.out.size();
    if (c == 1) {
        // The rows from firstRow that the kept column has, copied; the
        // rest (before row 0, past its end) is kNoData.
        const std::vector<double>& values = columns[0]->values;
        const long long first = firstRow;
        // The output entries that lie before row 0. With firstRow -2, room for 5 and a column of 2
        // values, skip is 2 and have is 2: the result is kNoData twice, the two values, then
        // kNoData once.
        const size_t skip = first < 0 ? static_cast<size_t>(std::min<long long>(-first, static_cast<long long>(n))) : 0;
        std::fill(out, out + skip, kNoData);
        const size_t from = first < 0 ? 0 : static_cast<size_t>(first);
        const size_t have = from < values.size() ? std::min(values.size() - from, n - skip) : 0;
        // An empty vector may give a null pointer, which memcpy must not be handed even for 0
        // bytes.
        if (have != 0)
            std::memcpy(out + skip, values.data() + from, have * sizeof(double));
        std::fill(out + skip + have, out + n, kNoData);
        return true;
    }
    // The output runs row by row, with `c` values to a row: for 3 columns, entry 7 is the second
    // column of row firstRow + 2.
    for (size_t i = 0; i < n; ++i) {
        const long long r = static_cast<long long>(firstRow) + static_cast<long long>(i / c);
        const std::vector<double>& values = columns[i % c]->values;
        out[i] = r >= 0 && static_cast<size_t>(r) < values.size() ? values[static_cast<size_t>(r)] : kNoData;
    }
    return true;
}

void DataTable::readValues(int firstRow, std::span<const ColumnRead> reads, double missing) const
{
    // Kept columns have kNoData stored in their gaps, so they can serve only a caller who wants
    // exactly that value for a missing one; the bits are compared because == would fail for a NaN.
    if (!m_kept.empty() && std::memcmp(&missing, &kNoData, sizeof missing) == 0) {
        // The reads of kept columns copied, the others from the rows.
        std::vector<ColumnRead> rest;
        for (const ColumnRead& read : reads)
            if (!readKept(firstRow, read))
                rest.push_back(read);
        if (rest.empty())
            return;
        if (rest.size() != reads.size()) {
            readRows(firstRow, rest, missing);
            return;
        }
    }
    readRows(firstRow, reads, missing);
}

void DataTable::readRows(int firstRow, std::span<const ColumnRead> reads, double missing) const
{
    // Rows ahead of the one read whose memory is asked for: about what
    // the memory's latency covers at a few nanoseconds a row.
    constexpr long long kReadAhead = 24;
    // Rows each read takes values from: the last one may be partly taken.
    size_t rows = 0;
    // Rounded up, so that a last row taken in part still counts: room for 10 values in 3 columns
    // needs 4 rows, the last giving one value. A read without columns is filled here and skipped
    // later.
    for (const ColumnRead& read : reads)
        if (read.columns > 0)
            rows = std::max(rows, (read.out.size() + static_cast<size_t>(read.columns) - 1) / read.columns);
        else
            std::fill(read.out.begin(), read.out.end(), missing);
    // Reads of one column each (most measurements) take their value without
    // the loop over a read's columns.
    const bool single
        = std::all_of(reads.begin(), reads.end(), [](const ColumnRead& read) { return read.columns == 1; });
    for (size_t o = 0; o < rows; ++o) {
        const long long r = static_cast<long long>(firstRow) + static_cast<long long>(o);
        const bool there = r >= 0 && r <= m_lastRow;
        // The rows are allocations of their own: ask for the ones some
        // rows on while this one is read, the row's fields and the line of
        // its cells after them (a row of a few cells spans two lines).
        if (const long long ahead = r + kReadAhead; ahead >= 0 && ahead <= m_lastRow)
            if (const DataRow* later = m_rows[static_cast<size_t>(ahead)].get()) {
                // A prefetch is only a hint and changes no result.
                __builtin_prefetch(later);
                __builtin_prefetch(reinterpret_cast<const char*>(later) + 64);
            }
        const DataRow* each = there ? m_rows[static_cast<size_t>(r)].get() : nullptr;
        // Absent rows do not come this way: they fall to the general loop below, which fills in
        // `missing`.
        if (single && each) {
            const int count = each->m_cellCount;
            for (const ColumnRead& read : reads) {
                // The reads may have room for different numbers of rows, and the loop runs for the
                // longest.
                if (o >= read.out.size())
                    continue;
                const int k = read.firstColumn;
                double v = missing;
                if (k >= 0 && k < count) {
                    const CellType type = each->m_types[k];
                    if (type == CellType::Double || type == CellType::Single)
                        v = each->m_values[k].real;
                    else if (type == CellType::Text)
                        v = leadingNumber(each->m_values[k].text);
                    else if (type != CellType::Empty)
                        v = each->numberOf(k);
                }
                read.out[o] = v;
            }
            continue;
        }
        for (const ColumnRead& read : reads) {
            if (read.columns <= 0)
                continue;
            const size_t c = static_cast<size_t>(read.columns);
            const size_t from = o * c;
            if (from >= read.out.size())
                continue;
            const size_t to = std::min(read.out.size(), from + c);
            double* out = read.out.data();
            if (!each) {
                std::fill(out + from, out + to, missing);
                continue;
            }
            // Counted in long long so that a first column near INT_MAX cannot overflow before the
            // range test rejects it.
            long long cell = read.firstColumn;
            for (size_t i = from; i < to; ++i, ++cell) {
                if (cell < 0 || cell >= each->m_cellCount) {
                    out[i] = missing;
                    continue;
                }
                const int k = static_cast<int>(cell);
                switch (each->m_types[k]) {
                case CellType::Empty:
                    out[i] = missing;
                    break;
                case CellType::Text:
                    out[i] = leadingNumber(each->m_values[k].text);
                    break;
                default:
                    out[i] = each->numberOf(k);
                    break;
                }
            }
        }
    }
}

// Reads from the table's read row. At most length - 1 bytes are returned, so the 130 used for a
// length of 0 or less gives up to 129, cut back to a whole UTF-8 character.
std::string DataTable::readText(int column, int length, int digits) const
{
    if (length <= 0)
        length = 130;
    const DataRow* each = row(m_readRow);
    if (!each)
        return std::string();
    return cutAtCharacter(cellText(*each, column, digits, m_commaDecimal), static_cast<size_t>(length) - 1);
}

// ---- One measurement's values -----------------------------------------------

bool DataTable::modeRows(int m, int blockArg, int& first, int& end) const
{
    switch (m) {
    case kFromLastBlock:
        first = lastBlockFirstRow();
        end = m_lastRow + 1;
        return true;
    case kWholeTable:
        first = 0;
        end = m_lastRow + 1;
        return true;
    case kOneBlock:
    case kBlockFirst:
        if (!block(blockArg))
            return false;
        first = m_blocks[static_cast<size_t>(blockArg)].firstRow;
        end = first + rowsOfBlock(blockArg);
        return true;
    default:
        return false;
    }
}

// A negative block stands for the entry's own row count, and a number beyond the last block is
// treated as the last, unlike rowsOfBlock, which answers 0 for both.
int DataTable::rowsInBlock(const ColumnSpan& entry, int b) const
{
    if (b < 0)
        return entry.rows;
    if (b >= m_lastBlock)
        return std::max(m_lastRow - lastBlockFirstRow() + 1, 0);
    return m_blocks[static_cast<size_t>(b) + 1].firstRow - m_blocks[static_cast<size_t>(b)].firstRow;
}

// The one place that turns a measurement's index into a table cell; valueAt, valueSelected,
// valueText, isTextValue and selectCells all go through it. The result holds the row and column of
// the whole table, or is not found.
CellRef DataTable::locateValue(const ColumnSpan& entry, int n, int o, int m, int b) const
{
    // In mode -4 the first argument is the block and the block argument the
    // linear index.
    if (m == kBlockFirst)
        std::swap(n, b);
    int first = 0, end = 0;
    if (entry.columns <= 0 || !modeRows(m, b, first, end))
        return {};
    if (o < 0) {
        if (n < 0)
            return {};
        // A negative `o` makes `n` an index running through the measurement row by row: with 3
        // columns, 7 is row 2, column 1, counted from the mode's first row.
        o = n / entry.columns;
        n %= entry.columns;
    } else if (n < 0 || n >= entry.columns) {
        // A column outside the measurement would read its neighbour's.
        return {};
    }
    const long long rowIndex = static_cast<long long>(first) + o;
    // The bound is the mode's end and not the table's, so an index too large for one block does
    // not run into the next.
    if (rowIndex >= end)
        return {};
    const DataRow* each = row(static_cast<int>(rowIndex));
    const long long cell = static_cast<long long>(entry.firstColumn) + n;
    if (!each || cell < 0 || cell >= each->cellCount())
        return {};
    return CellRef {static_cast<int>(rowIndex), static_cast<int>(cell)};
}

// A negative `n` asks for all values, otherwise for the columns of one row. With 3 columns, 20
// rows and 4 blocks the whole table gives 60 or 3; kBlockFirst gives 12 or 1.
int DataTable::valueCount(const ColumnSpan& entry, int n, int m, int b) const
{
    const int c = entry.columns;
    switch (m) {
    case kBlockFirst:
        return n < 0 ? c * (m_lastBlock + 1) : 1;
    case kOneBlock:
        return n < 0 ? c * rowsInBlock(entry, b) : c;
    case kWholeTable:
        return n < 0 ? c * (m_lastRow + 1) : c;
    case kFromLastBlock:
        return n < 0 ? c * entry.rows : c;
    default:
        return 0;
    }
}

double DataTable::valueAt(const ColumnSpan& entry, int n, int o, int m, int b) const
{
    const CellRef at = locateValue(entry, n, o, m, b);
    if (!at.found())
        return kNoData;
    const DataRow* each = row(at.row);
    // An empty cell holds no value: answering 0 would put a number the
    // source never gave into expressions and charts.
    if (each->type(at.cell) == CellType::Empty)
        return kNoData;
    return each->number(at.cell);
}

bool DataTable::valueSelected(const ColumnSpan& entry, int n, int o, int m, int b) const
{
    const CellRef at = locateValue(entry, n, o, m, b);
    return at.found() && (row(at.row)->mark(at.cell) & kMarkSelected) != 0;
}

std::string DataTable::valueText(
    const ColumnSpan& entry, int n, int o, int m, int b, const ColumnSpan& label, int digits) const
{
    const CellRef at = locateValue(entry, n, o, m, b);
    if (!at.found())
        return std::string();
    // The value's place within `entry` is carried over to `label`: a value in column 5 of an entry
    // starting at 4 is answered from column 11 if the label starts at 10. The row stays the same.
    const long long cell = static_cast<long long>(label.firstColumn) + (at.cell - entry.firstColumn);
    const DataRow* each = row(at.row);
    if (cell < 0 || cell >= each->cellCount())
        return std::string();
    return cellText(*each, static_cast<int>(cell), digits, m_commaDecimal);
}

// True as well when there is no block or the value is not found, so true does not prove that a
// text exists. `n` is a linear index in the block; a negative `b` means the last one.
bool DataTable::isTextValue(const ColumnSpan& entry, int n, int b) const
{
    if (m_lastBlock < 0)
        return true;
    const CellRef at = locateValue(entry, n, -1, kOneBlock, b < 0 ? m_lastBlock : b);
    return !at.found() || row(at.row)->type(at.cell) == CellType::Text;
}

// Without setOnly a second hit on the same cell takes the mark away again.
void DataTable::markCell(DataRow& each, int cell, bool setOnly)
{
    if (setOnly)
        each.addMark(cell, kMarkSelected);
    else
        each.toggleMark(cell, kMarkSelected);
}

CellSelection DataTable::selectCells(
    const ColumnSpan& entry, int o, int m, int b, std::span<const int> indexes, bool setOnly, bool clearFirst)
{
    CellSelection out;
    if (clearFirst)
        clearSelection();
    for (const int index : indexes) {
        const CellRef at = locateValue(entry, index, o, m, b);
        // Stops at the first index that is not found. The marks set until then stay, as do the
        // objects collected, and `located` is not set.
        if (!at.found())
            return out;
        DataRow& located = *row(at.row);
        const int owner = located.block();
        // Each object is the image of the row's block together with the row counted from that
        // block's start.
        out.objects.push_back(ObjectRef {imageOfBlock(owner), at.row - firstRowOfBlock(owner)});
        if (out.firstRow < 0)
            out.firstRow = at.row;
        // What is marked depends on the measurement's shape: with fewer rows than columns, the
        // found column in every row of the table; otherwise the whole row for a linear index, or
        // the single cell if a row was given.
        if (entry.rows < entry.columns) {
            for (int r = 0; r <= m_lastRow; ++r)
                if (DataRow* each = row(r))
                    markCell(*each, at.cell, setOnly);
        } else if (o < 0) {
            for (int i = 0; i < located.cellCount(); ++i)
                markCell(located, i, setOnly);
        } else {
            markCell(located, at.cell, setOnly);
        }
    }
    out.located = true;
    return out;
}

// ---- Image signature ---------------------------------------------------------

int32_t pixelSum(CORIMG image)
{
    // 0 stands for every failure, and findBlock takes a signature of 0 as matching any block.
    if (image < 0)
        return 0;
    const opxaoi::AreaOwner area(CorImgOpenArea(image, COR_ACCESS_READ, nullptr));
    if (!area)
        return 0;
    LONG rowBytes = 0;
    DWORD size = 0;
    if (CorImgAreaInfo(area.get(), COR_CTL_ROW_BYTES_46, 0, 0, &rowBytes) != 0
        || CorImgAreaInfo(area.get(), COR_CTL_SIZE, 0, 0, &size) != 0)
        return 0;
    // The high word of the size is the number of rows: 0x01E00280 gives 480.
    const int rows = static_cast<int>(size >> 16);
    uint32_t sum = 0;
    // Every second byte of every second row is enough for a signature and costs a quarter of the
    // reads. The sum is unsigned so that it wraps without undefined behaviour; rows without a
    // pointer add nothing.
    for (int y = 0; y < rows; y += 2) {
        const auto* pixels = static_cast<const uint8_t*>(CorImgGetRowPtr(area.get(), y));
        if (!pixels)
            continue;
        for (LONG x = 0; x < rowBytes; x += 2)
            sum += pixels[x];
    }
    return static_cast<int32_t>(sum);
}

} // namespace vtdata
