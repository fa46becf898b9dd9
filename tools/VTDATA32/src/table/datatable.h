// The data collector's table: rows of typed cells grouped into blocks (one
// block per collection), the statistics table of seven rows per column, the
// colours of blocks, and the addressing of one measurement's values that
// charts and statistics functions use.
//
// Plain data: no window, no source and no main program.  Every allocation
// that can fail answers whether it succeeded, and the table counts the
// refused ones (failedAllocations), so a collection can tell that it lost
// values instead of losing them without a word.
//
//     vtdata::DataTable table;
//     const int block = table.startBlock();
//     vtdata::DataRow* row = table.ensureRow(table.lastBlockFirstRow(), 3);
//     if (!row || !row->setDouble(0, 2.5))
//         ...                                   // out of memory: say so
//     table.computeStatistics(stats);
#ifndef VTDATA32_DATATABLE_H
#define VTDATA32_DATATABLE_H

#include "corimg.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vtdata {

class DataTable;

// The missing value of lookups, user-defined measurements and statistics
// functions.
inline constexpr double kNoData = 1.23e-12; // the protocol's NO_DATA

enum class CellType : uint16_t {
    Empty = 0,
    Int16 = 1,
    Int32 = 2,
    Single = 3, // kept as a double
    Double = 4,
    Text = 5,
};

// Bits of a cell's mark byte.
enum CellMark : uint8_t {
    kMarkSelected = 1, // set by the user's and the charts' selections
    kMarkSource = 2,   // the source delivered the value marked
};

// The colours of blocks (0x00BBGGRR), the newest block first.
inline constexpr uint32_t kBlockColours[12] = {0x0000C4, 0x00C400, 0xC40000, 0xC400C4, 0x00C4C4, 0xC4C400, 0x000062,
    0x006200, 0x620000, 0x620062, 0x006262, 0x626200};

// Entry |n| mod 12 of the block colours.
uint32_t blockColourEntry(int n);

// One measurement's place in the table: `columns` adjacent table columns
// from `firstColumn`, `rows` values per column delivered at its last fetch.
struct ColumnSpan {
    int firstColumn = 0;
    int columns = 1;
    int rows = 0;
};

// An object a selected cell stands for: the core image handle of its block
// and its row within that block (0 = the block's first row).  The 8-byte
// record of a SelectObjects request.
struct ObjectRef {
    int32_t image;
    int32_t row;
};
static_assert(sizeof(ObjectRef) == 8, "object reference layout");

// One table row: `cellCount` typed cells (0 for a blank separator row, on
// which every cell operation does nothing and every read finds no value).
// A row and its cells, types and marks are one allocation.
class DataRow {
public:
    // A row of `cells` empty cells, or null when it cannot be allocated.
    static std::unique_ptr<DataRow> create(int cells);
    ~DataRow();
    DataRow(const DataRow&) = delete;
    DataRow& operator=(const DataRow&) = delete;
    // The row's one allocation given back.
    static void operator delete(void* row) noexcept;

    int cellCount() const { return m_cellCount; }
    bool isBlank() const { return m_cellCount == 0; }
    int block() const { return m_block; }
    void setBlock(int block) { m_block = block; }

    // The cell the cursor operations address.
    int cursor() const { return m_cursor; }
    void setCursor(int cell) { m_cursor = cell; }

    // Reads of cell i: Empty, 0 and "" outside the row.  The number of a
    // text cell is the decimal number its text starts with (0 without one).
    CellType type(int i) const { return inside(i) ? m_types[i] : CellType::Empty; }
    double number(int i) const;
    std::string_view text(int i) const;
    uint8_t mark(int i) const { return inside(i) ? m_marks[i] : 0; }

    // Writes of cell i: each first frees a previous text.  False outside the
    // row, and for a text that cannot be allocated (the cell is then empty).
    bool setInt16(int i, int16_t value)
    {
        if (!inside(i))
            return false;
        storeInt16(i, value);
        return true;
    }
    bool setInt32(int i, int32_t value)
    {
        if (!inside(i))
            return false;
        storeInt32(i, value);
        return true;
    }
    bool setSingle(int i, float value)
    {
        if (!inside(i))
            return false;
        storeSingle(i, value);
        return true;
    }
    bool setDouble(int i, double value)
    {
        if (!inside(i))
            return false;
        storeDouble(i, value);
        return true;
    }
    bool setText(int i, std::string_view text);
    void setEmpty(int i)
    {
        if (inside(i))
            storeEmpty(i);
    }

    void setMark(int i, uint8_t mark) // the whole byte
    {
        if (inside(i))
            m_marks[i] = mark;
    }
    void addMark(int i, uint8_t bits) // bits set
    {
        if (inside(i))
            m_marks[i] |= bits;
    }
    void clearMark(int i, uint8_t bits) // bits cleared
    {
        if (inside(i))
            m_marks[i] &= static_cast<uint8_t>(~bits);
    }
    void toggleMark(int i, uint8_t bits)
    {
        if (inside(i))
            m_marks[i] ^= bits;
    }

    // The writes above for a loop that keeps i within 0..cellCount - 1
    // itself: the same without the check of i.
    void storeInt16(int i, int16_t value)
    {
        freeText(i);
        m_values[i].real = 0;
        m_values[i].int16 = value;
        m_types[i] = CellType::Int16;
        changed(i);
    }
    void storeInt32(int i, int32_t value)
    {
        freeText(i);
        m_values[i].real = 0;
        m_values[i].int32 = value;
        m_types[i] = CellType::Int32;
        changed(i);
    }
    void storeSingle(int i, float value)
    {
        freeText(i);
        m_values[i].real = value;
        m_types[i] = CellType::Single;
        changed(i);
    }
    void storeDouble(int i, double value)
    {
        freeText(i);
        m_values[i].real = value;
        m_types[i] = CellType::Double;
        changed(i);
    }
    void storeEmpty(int i)
    {
        freeText(i);
        m_values[i].real = 0;
        m_types[i] = CellType::Empty;
        changed(i);
    }
    void storeMark(int i, uint8_t mark) { m_marks[i] = mark; }

    // The same at the cursor.
    CellType cursorType() const { return type(m_cursor); }
    double cursorNumber() const { return number(m_cursor); }
    std::string_view cursorText() const { return text(m_cursor); }
    bool setCursorInt16(int16_t value) { return setInt16(m_cursor, value); }
    bool setCursorInt32(int32_t value) { return setInt32(m_cursor, value); }
    bool setCursorSingle(float value) { return setSingle(m_cursor, value); }
    bool setCursorDouble(double value) { return setDouble(m_cursor, value); }
    bool setCursorText(std::string_view value) { return setText(m_cursor, value); }
    void setCursorEmpty() { setEmpty(m_cursor); }

    // A cell counts in statistics when it holds a number (types 1 to 4).
    bool holdsNumber(int i) const
    {
        return i >= 0 && i < m_cellCount && m_types[i] != CellType::Empty && m_types[i] != CellType::Text;
    }

private:
    union Cell {
        double real;
        int32_t int32;
        int16_t int16;
        char* text; // owned, NUL-terminated
    };
    friend class DataTable;

    DataRow(int cells, unsigned char* storage);
    // Bytes of a row of `cells` cells with its arrays.
    static size_t bytesOf(int cells);
    bool inside(int i) const { return i >= 0 && i < m_cellCount; }
    // Told to the table that holds the row (its change count, its kept
    // columns) after cell i changed.
    void changed(int i)
    {
        if (m_table)
            tellTable(i);
    }
    void tellTable(int i);
    void freeText(int i)
    {
        if (m_types[i] == CellType::Text)
            releaseText(i);
    }
    void releaseText(int i);
    // The value of a cell known to hold a number (types 1 to 4).
    double numberOf(int i) const
    {
        switch (m_types[i]) {
        case CellType::Int16:
            return m_values[i].int16;
        case CellType::Int32:
            return m_values[i].int32;
        default:
            return m_values[i].real;
        }
    }

    int m_cellCount = 0;
    int m_cursor = 0;
    int m_block = 0;
    // The three arrays follow the row in its block of memory.
    Cell* m_values = nullptr;
    CellType* m_types = nullptr;
    uint8_t* m_marks = nullptr;
    // The table that holds the row and the row's slot in it; null, -1
    // outside one.
    DataTable* m_table = nullptr;
    int m_row = -1;
};

struct DataBlock {
    int firstRow = 0;
    int32_t pixelSum = 0; // image signature; 0 = not computed
    double valueSum = 0;  // weighted value sum; 0 = not computed
    int32_t image = -1;   // core image handle active at the collection
};

// The rows of the statistics table, one statistic of every column each.
enum StatisticRow {
    kStatMinimum = 0,   // double
    kStatMaximum = 1,   // double
    kStatMean = 2,      // double
    kStatDeviation = 3, // double, population form
    kStatSum = 4,       // double
    kStatCount = 5,     // 32-bit integer
    kStatBlocks = 6,    // 16-bit integer
    kStatRows = 7,
};

// One measurement's share of a column read (DataTable::readValues):
// `columns` adjacent cells from `firstColumn` in each row, row after row,
// as many values as `out` holds.
struct ColumnRead {
    int firstColumn = 0;
    int columns = 1;
    std::span<double> out;
};

// The modes of measurement value addressing.
enum AddressMode {
    kFromLastBlock = -1, // the last block's rows to the end of the table
    kWholeTable = -2,    // every row
    kOneBlock = -3,      // the rows of block b; the linear index is the first argument
    kBlockFirst = -4,    // the rows of block n; the linear index is the block argument
};

// Where a located value stands.
struct CellRef {
    int row = -1;
    int cell = -1;
    bool found() const { return row >= 0; }
};

// What the table's half of a selection in the data list gives its caller:
// whether every index was located (false: the caller answers 0), the
// objects the located cells stand for, in the order of the indexes, and
// the first located row (to scroll to).
struct CellSelection {
    bool located = false;
    std::vector<ObjectRef> objects;
    int firstRow = -1;
};

class DataTable {
public:
    // The data table starts with 1000 slots growing by 1000; the statistics
    // table is made with (7, 1).
    explicit DataTable(int capacity = 1000, int growth = 1000);
    DataTable(const DataTable&) = delete;
    DataTable& operator=(const DataTable&) = delete;

    // ---- Fields ----------------------------------------------------------
    int capacity() const { return static_cast<int>(m_rows.size()); }
    int growth() const { return m_growth; }
    int lastRow() const { return m_lastRow; }
    int rowCount() const { return m_lastRow + 1; }
    bool empty() const { return m_lastRow < 0; }
    int blockCapacity() const { return static_cast<int>(m_blocks.size()); }
    int lastBlock() const { return m_lastBlock; }
    int blockCount() const { return m_lastBlock + 1; }
    int readColumn() const { return m_readColumn; }
    void setReadColumn(int column) { m_readColumn = column; }
    int readRow() const { return m_readRow; }
    void setReadRow(int row) { m_readRow = row; }
    bool commaDecimal() const { return m_commaDecimal; }
    void setCommaDecimal(bool comma) { m_commaDecimal = comma; }
    // Allocations refused since the table was made (rows, the row array,
    // the block array, texts): a collection compares the count before and
    // after itself to learn that it lost values.
    int failedAllocations() const { return m_failedAllocations; }
    // A count that moves on with every change of what the rows hold (a
    // cell's value or type, a row stored, freed or moved; not marks, not
    // blocks' fields): while it stays, every read of values gives what it
    // gave, so a reader may keep what it read.
    uint64_t changes() const { return m_changes; }

    // ---- Rows ------------------------------------------------------------
    // Deletes every row and frees both arrays: capacity 0, lastRow -1,
    // lastBlock -1, readColumn 0, readRow 0; the growth step stays.
    void clear();
    // Stores `row` in slot `index` (a row already there is freed), growing
    // the row array to capacity + growth or to index + 1 when that is more;
    // the row gets the block that holds `index`.  False, with the table
    // unchanged and the row dropped, for an index below 0, a null row or a
    // row array that cannot grow.
    bool insertRow(std::unique_ptr<DataRow> row, int index);
    // The row in slot `index`, or one of `cells` empty cells made and stored
    // there; null when it cannot be made or stored (or index is below 0).
    DataRow* ensureRow(int index, int cells);
    // Rows first .. first + rows.size() - 1 as ensureRow gives them, into
    // `rows`; how many were given from `first` on (fewer when one cannot be
    // made or stored: the rows before it stay).
    int ensureRows(int first, int cells, std::span<DataRow*> rows);
    // Takes now the memory of the row array that rows first .. first +
    // count - 1, stored one by one, will grow it to, so that storing them
    // moves no row; capacity() does not change.  Refused, nothing happens:
    // the array then grows one step at a time.  The kept columns (see
    // keepColumns) take theirs too.
    void reserveRows(int first, int count);
    // A row of `cells` empty cells (null when it cannot be allocated); the
    // table counts a refusal.
    std::unique_ptr<DataRow> makeRow(int cells);
    // Null for an empty slot or an index outside 0..lastRow.
    DataRow* row(int index);
    const DataRow* row(int index) const;
    // The largest cellCount of all rows (0 when empty).
    int columnCount() const;
    // Clears the selected bit of every cell.
    void clearSelection();

    // ---- Blocks ----------------------------------------------------------
    // Appends a block at lastRow + 1 unless the last block is still empty
    // (then it is reused); the index of the last block (-1 when there is
    // none because the block array could not grow).
    int startBlock();
    // Writes both into the last block (nothing when there is none).
    void setBlockSource(int32_t image, int32_t pixelSum);
    // Null outside 0..lastBlock.
    const DataBlock* block(int b) const;
    // The last block whose firstRow is not above `row`; 0 without blocks.
    int blockOfRow(int row) const;
    // b = -1: the last block; 0 when b is outside the blocks.
    int firstRowOfBlock(int b) const;
    // 0 when there is no block.
    int lastBlockFirstRow() const;
    // -1 when b is outside the blocks.
    int32_t imageOfBlock(int b) const;
    // Rows of block b from its firstRow to the next block's (the last block:
    // to lastRow); 0 outside the blocks.
    int rowsOfBlock(int b) const;
    // Going back from block lastBlock + start (start 0 or below) at most
    // `count` blocks, the first whose image (when image >= 0), pixel sum
    // (when non-zero) and value sum (when non-zero) match; -1.
    int findBlock(int32_t image, int32_t pixelSum, double valueSum, int start, int count) const;
    // Frees the rows of the last block and drops it.
    void deleteLastBlock();
    // Frees the rows of block 0 and moves every later row and block up.
    void removeOldestBlock();
    // Sum of (number of cell x k) over the last block's cells in table
    // order, k counting the cells from 1 (blank rows add nothing and do not
    // count); stored in the last block.  0 without blocks.
    double weightedValueSum();
    // The colour of block b, the newest first; the first colour for b < 0.
    uint32_t blockColour(int b) const;

    // ---- Reads for the commands --------------------------------------------
    // Non-empty cells of `column` in block b (b >= 0) or from `firstRow` to
    // the end (b < 0); 0 when the table is empty, the column is outside
    // columnCount or the block does not exist.
    int countValues(int column, int firstRow, int b) const;
    // From readRow down, the numbers of the non-empty, non-text cells of
    // `column`, at most out.size(), as single values; how many were read.
    int readNumbers(int column, std::span<float> out) const;
    // Every read's values in one pass over the rows from `firstRow` on:
    // value i of a read is cell firstColumn + i % columns of row firstRow +
    // i / columns, as a double (a text gives the number it starts with); a
    // row or cell that is not there and an empty cell give `missing`.
    void readValues(int firstRow, std::span<const ColumnRead> reads, double missing) const;
    // Keeps the values of the reads' columns beside the rows, column after
    // column (what readValues gives with missing = kNoData, for every row),
    // and keeps them up to date through every change, so that a later
    // readValues of them with kNoData copies them instead of visiting the
    // rows.  At most kKeptColumns columns (the one read longest ago gives
    // way); one that cannot be allocated is not kept.  Not to be called
    // while a readValues runs on another thread.
    // `reader`, when given, reads the rows for the columns not kept yet as
    // readValues(firstRow, reads, kNoData) would (in bands on several
    // threads, say).
    static constexpr size_t kKeptColumns = 8;
    using RowsReader = std::function<void(int firstRow, std::span<const ColumnRead> reads)>;
    void keepColumns(std::span<const ColumnRead> reads, const RowsReader& reader = {}) const;
    // The columns kept now, in no order.
    std::vector<int> keptColumns() const;
    // The version of kept column `column`: the change count when its
    // values last changed (a value written again as it was is no change);
    // 0 when the column is not kept.
    uint64_t keptVersion(int column) const;
    // The rows whose kept value in `column` changed after its version
    // `since`, into `rows` (repeats possible); false when the column is
    // not kept or not every such row is known (then it changed whole:
    // rows freed or moved, or too many rows changed).
    bool keptChangesSince(int column, uint64_t since, std::vector<int>& rows) const;
    // The readRow cell of `column` as text of at most length - 1 bytes
    // (length 0 means 130), cut at a character boundary: a text as it is, a
    // number by ftoa with `digits` and the comma when commaDecimal is set,
    // empty for an empty cell or outside the table.
    std::string readText(int column, int length, int digits) const;

    // ---- Statistics ----------------------------------------------------------
    // Rebuilds `stats` (cleared, then seven rows of columnCount cells): per
    // column with values the minimum, maximum, mean, standard deviation
    // (population), sum, number of values and number of blocks; columns
    // without values stay empty.  False when a row of `stats` could not be
    // made (stats then holds what was made).
    bool computeStatistics(DataTable& stats) const;

    // ---- One measurement's values ------------------------------------------
    // `entry` is the measurement's place; n the linear index, o the object
    // offset (-1: derived from n), m the mode, b the block argument.
    int rowsInBlock(const ColumnSpan& entry, int b) const;
    CellRef locateValue(const ColumnSpan& entry, int n, int o, int m, int b) const;
    int valueCount(const ColumnSpan& entry, int n, int m, int b) const;
    // kNoData when there is no value.
    double valueAt(const ColumnSpan& entry, int n, int o, int m, int b) const;
    bool valueSelected(const ColumnSpan& entry, int n, int o, int m, int b) const;
    // The cell of the located row that lies as far from `label`'s first
    // column as the located cell lies from entry's: a text as it is, a
    // number by ftoa with `digits` (significant digits + 4), empty else.
    std::string valueText(
        const ColumnSpan& entry, int n, int o, int m, int b, const ColumnSpan& label, int digits) const;
    // Whether value n of the entry in block b (b < 0: the last block) is a
    // text; no block, a missing row or a missing cell count as text.
    bool isTextValue(const ColumnSpan& entry, int n, int b) const;

    // The table's half of selecting values in the data list: clears the
    // selected bits first when `clearFirst`; locates every index (stopping
    // at the first one not found); sets (`setOnly`) or toggles the selected
    // bit in the located column of every row when the entry has fewer rows
    // than columns, in every cell of the located row when o < 0, else in
    // the located cell; and gives the objects the located cells stand for.
    CellSelection selectCells(
        const ColumnSpan& entry, int o, int m, int b, std::span<const int> indexes, bool setOnly, bool clearFirst);

private:
    friend class DataRow;
    // A cell of row `row` changed (DataRow::changed).
    void cellChanged(int row, int cell);
    struct KeptColumn {
        int column = 0;
        std::vector<double> values; // by row; kNoData past the end
        uint64_t used = 0;          // when keepColumns asked for it last
        // The change count at the values' last change, and since when the
        // rows changed (with the count then) are all in `log`.
        uint64_t version = 0;
        uint64_t since = 0;
        std::vector<std::pair<uint64_t, int>> log;
        // Forgets the rows changed: from now on all of it changed.
        void changedWhole(uint64_t now)
        {
            version = since = now;
            log.clear();
        }
    };
    // Rows of a kept column's log; past it the column changed whole.
    static constexpr size_t kLoggedRows = 256;
    const KeptColumn* kept(int column) const;
    KeptColumn* keptColumn(int column) const;
    // Cell `cell` of `row` as readValues reads it.
    static double cellValue(const DataRow& row, int cell, double missing);
    // readValues from the rows themselves.
    void readRows(int firstRow, std::span<const ColumnRead> reads, double missing) const;
    // The read's rows whose cells are all kept, copied; false (nothing
    // written) when one of its columns is not kept.
    bool readKept(int firstRow, const ColumnRead& read) const;
    // The kept values of slot `index` from the row now there (`each`);
    // false when k's values cannot grow to it.
    bool keepCell(KeptColumn& k, int index, const DataRow* each);
    void keepRow(int index);
    // The first and one past the last row that mode m searches in block
    // `blockArg` (modes -3 and -4), or false.
    bool modeRows(int m, int blockArg, int& first, int& end) const;
    void markCell(DataRow& row, int cell, bool setOnly);

    std::vector<std::unique_ptr<DataRow>> m_rows; // size() is the capacity
    int m_growth = 1000;
    int m_lastRow = -1;
    std::vector<DataBlock> m_blocks; // size() is the block capacity
    int m_lastBlock = -1;
    int m_readColumn = 0;
    int m_readRow = 0;
    bool m_commaDecimal = false;
    int m_failedAllocations = 0;
    uint64_t m_changes = 0;
    mutable std::vector<KeptColumn> m_kept;
    mutable uint64_t m_keptAsks = 0;
};

// The signature of an image: the wrapping 32-bit sum of the bytes at even
// offsets of its even rows; 0 for a handle below 0 or an image whose area
// cannot be opened.
int32_t pixelSum(CORIMG image);

} // namespace vtdata

#endif // VTDATA32_DATATABLE_H
