// The VtDc macro commands: the request's slots checked against the
// command's table, then the command's effect on the column list, the table
// or the settings.
#include "collector.h"
#include "macroargs.h"
#include "window/window.h"

#include "vtmcall32_codes.h"

#include <algorithm>
#include <cstring>
#include <span>
#include <vector>

namespace vtdata {

namespace {

// Words for the refusals of slotsAre; the default branch stands for Slot::OutText.
const char* slotName(Slot s)
{
    switch (s) {
    case Slot::Value:
        return "a value";
    case Slot::Text:
        return "a text";
    case Slot::In:
        return "an input block";
    case Slot::Out:
        return "an output block";
    default:
        return "an output text";
    }
}

// Reads the request's arrays at i without a check of its own: slotsAre has compared the number of
// arguments before it calls this.
bool slotIs(const MacroRequest& r, int i, Slot s)
{
    // The top four bits of the 16-bit flag word tell the kind of block, and lower bits may differ.
    // A value is stricter: its whole flag word must be MACRO_ARG_VALUE.
    const DWORD kind = r.flags[i] & 0xF000;
    switch (s) {
    case Slot::Value:
        return r.flags[i] == MACRO_ARG_VALUE;
    case Slot::Text:
        return kind == MACRO_ARG_IN_TEXT && r.values[i] != 0;
    case Slot::In:
        return kind == MACRO_ARG_IN && r.values[i] != 0;
    case Slot::Out:
        return kind == MACRO_ARG_OUT && r.values[i] != 0;
    default:
        // An output text also needs a size above 0, because answerText always writes at least the
        // terminator.
        return kind == MACRO_ARG_OUT_TEXT && r.values[i] != 0 && r.sizes[i] > 0;
    }
}

// Gives back what SayRefusal returns, so a command can report and leave in one statement.
LONG refuse(const char* command, LONG code, const std::string& why)
{
    return pfx::SayRefusal(command, code, why);
}

CollectorTask& taskOf()
{
    // beginCommand made it: a command never runs without its task.
    return *tool().collector(true);
}

// The entry that owns table column `column`, null when none does.
MeasurementEntry* entryOfColumn(CollectorTask& t, int column)
{
    // An index that belongs to no entry passes through at, which answers it with null; callers
    // test the pointer, not the index.
    return t.columns.at(t.columns.entryOfColumn(column));
}

// 0 means that there is nothing to read: the table is empty or no entry owns the column. Callers
// use it as their test for a valid column.
int kindOfColumn(CollectorTask& t, int column)
{
    if (t.table.empty())
        return 0;
    const MeasurementEntry* e = entryOfColumn(t, column);
    return e ? e->kind : 0;
}

// Copied byte by byte, as the macro's block need not be aligned for T. The caller has checked that
// the block is large enough.
template<typename T> void put(void* out, T value)
{
    std::memcpy(out, &value, sizeof value);
}

// Writes the text with its terminator and returns the length without it. The room is the smaller
// of the block and the size asked for, 130 when none is given: a block of 16 bytes and a size of
// 20 leave 15 bytes of text.
LONG answerText(const MacroCall& call, int i, std::string_view text, int size)
{
    const size_t room = std::min<size_t>(blockSize(call, i), size > 0 ? static_cast<size_t>(size) : 130);
    char* out = static_cast<char*>(blockOf(call, i));
    const std::string_view cut = cutText(text, room - 1);
    std::memcpy(out, cut.data(), cut.size());
    out[cut.size()] = '\0';
    return static_cast<LONG>(cut.size());
}

// Gives positions in the column list, in list order. Codes 108 and 109 of VtDcGet both build on
// it, so a macro can take the count and then ask for each identifier by its place.
std::vector<int> userColumns(const CollectorTask& t)
{
    std::vector<int> list;
    for (int i = 0; i < t.columns.count(); ++i)
        if (t.columns.at(i)->isUserColumn())
            list.push_back(i);
    return list;
}

// The rows a user column's values of one command go into: a new block when
// asked for or when the table is empty.  Whether the table was empty.
bool openUserBlock(CollectorTool& tl, CollectorTask& t, bool newBlock)
{
    // Read before startBlock changes the table; the caller passes it on to closeUserBlock.
    const bool wasEmpty = t.table.empty();
    const int32_t image = pfx::ActiveImage(tl.mainWindow());
    if (wasEmpty)
        tl.layoutAsking(t);
    if (newBlock || wasEmpty) {
        // The block must exist before its source is set and before the caller asks for
        // lastBlockFirstRow, which then means the new block. With neither condition true, the
        // values go into the last block there is.
        t.table.startBlock();
        t.table.setBlockSource(image, pixelSum(image));
    }
    return wasEmpty;
}

// Whether there was memory for the statistics.
bool closeUserBlock(CollectorTool& tl, CollectorTask& t, bool weigh, int rowsBefore)
{
    if (weigh)
        t.table.weightedValueSum();
    // A separator follows only when the command has added rows: growing from 5 rows to 8 appends
    // one behind the last, while writing into the 5 existing rows leaves the table's length alone.
    if (t.table.rowCount() > rowsBefore && t.settings.skipLine)
        t.table.insertRow(t.table.makeRow(0), t.table.lastRow() + 1);
    return tl.refresh(t, false);
}

} // namespace

// Each command calls this before it reads an argument. It checks number and kind, in the order of
// the list, and reports the first mismatch itself, so the command just returns kBadArgument.
bool slotsAre(const MacroCall& call, std::initializer_list<Slot> kinds, const char* command)
{
    const int needed = static_cast<int>(kinds.size());
    // More arguments than needed are accepted, fewer are not. The limit MACRO_MAX_ARGS keeps the
    // loop below within the request's arrays.
    if (!call.request || call.request->argCount < needed || needed > MACRO_MAX_ARGS) {
        refuse(command, kBadArgument,
            "the request carries " + std::to_string(call.request ? call.request->argCount : 0)
                + " arguments, the command reads " + std::to_string(needed));
        return false;
    }
    int i = 0;
    for (Slot s : kinds) {
        if (!slotIs(*call.request, i, s)) {
            // Counted from 1 for the reader of the message, while the request counts from 0.
            refuse(command, kBadArgument, "argument " + std::to_string(i + 1) + " is not " + slotName(s));
            return false;
        }
        ++i;
    }
    return true;
}

// Copies the text up to its terminator, the limit or the size in the request, whichever comes
// first, so a text without terminator is not read past its block. With a size of 4, "VtDcSet"
// gives "VtDc"; a null block gives an empty text.
std::string argText(const MacroCall& c, int i, size_t limit)
{
    const char* p = static_cast<const char*>(blockOf(c, i));
    if (!p)
        return {};
    if (c.request->sizes[i] > 0)
        limit = std::min(limit, static_cast<size_t>(c.request->sizes[i]));
    return std::string(p, strnlen(p, limit));
}

} // namespace vtdata

using namespace vtdata;

LONG vtdata32::serveVtDcShow(const MacroCall& call)
{
    if (!slotsAre(call, {Slot::Value}, "VtDcShow"))
        return kBadArgument;
    CollectorTask& t = taskOf();
    // Lives until the command returns, so it spans the whole call that shows the page.
    const ServingCommand serving(t);
    ShowCollectorPage(t, arg16(call, 0));
    return 0;
}

LONG vtdata32::serveVtDcSet(const MacroCall& call)
{
    if (!slotsAre(call, {Slot::Value, Slot::Value}, "VtDcSet"))
        return kBadArgument;
    CollectorTask& t = taskOf();
    CollectSettings& s = t.settings;
    // The code is read as 16 bits, the value as 32, since settings such as the buffer length are
    // stored without a narrower range here.
    const int code = arg16(call, 0);
    const int32_t value = arg32(call, 1);
    // The pages show the setting once it is made.
    const ShowingSettings showing(t);
    switch (code) {
    case 10: { // DC_AUTO
        const ServingCommand serving(t);
        return SetAutoCollect(t, value);
    }
    // One bit for each source: 5 means image and prior values. Without image or prior, the image
    // is switched on, so 2 collects image and bitmap and 0 the image alone.
    case 11: // DC_AUTOMODE
        s.collectImage = (value & 1) != 0;
        s.collectBitmap = (value & 2) != 0;
        s.collectPrior = (value & 4) != 0;
        s.collectAnyImage = (value & 8) != 0;
        if (!s.collectImage && !s.collectPrior)
            s.collectImage = true;
        return 0;
    case 12: // DC_BREAK
        s.skipLine = value;
        return 0;
    case 13: // DC_TOPLINE
        s.showModuleName = value;
        return 0;
    case 14: // DC_LEFTCOL
        // The low three bits are kept: 9 is stored as 1.
        s.rowTitles = value & 7;
        return 0;
    // A width outside 8 to 50 is ignored, not refused: the old width stays and the macro still
    // gets 0.
    case 15: // DC_COLWIDTH
        if (value >= 8 && value <= 50)
            s.columnWidth = value;
        return 0;
    // Treated like the width: 25 digits leave the setting as it was, and the answer is 0.
    case 16: // DC_SIGNIF
        if (value >= 5 && value <= 20)
            s.significantDigits = value;
        return 0;
    case 17: // DC_AUTO_SAVE
        s.autoSave = value != 0;
        return 0;
    case 19: // DC_RETAIN_LAST
        s.retainLast = value;
        return 0;
    case 20: // DC_BUFFER_LENGTH
        s.bufferLength = value;
        return 0;
    // Codes 50 and 51 set the read position in the table. It is not a setting of the collector:
    // VtDcGet (103, 105, 107) and VtDcGetStr read from there later.
    case 50:
        t.table.setReadColumn(value);
        return 0;
    case 51:
        t.table.setReadRow(value);
        return 0;
    default:
        return refuse("VtDcSet", kBadArgument,
            "code " + std::to_string(code) + " is none of DC_AUTO to DC_BUFFER_LENGTH (10-17, 19, 20), 50 or 51");
    }
}

LONG vtdata32::serveVtDcGet(const MacroCall& call)
{
    if (!slotsAre(call, {Slot::Value, Slot::Value, Slot::Out}, "VtDcGet"))
        return kBadArgument;
    CollectorTask& t = taskOf();
    DataTable& table = t.table;
    const int code = arg16(call, 0), param = arg16(call, 1);
    // Code 107 takes the number of values from the parameter, which must be above 0 because it
    // sizes the buffer and the needed bytes below.
    if (code < 100 || code > 109 || (code == 107 && param <= 0))
        return refuse("VtDcGet", kBadArgument,
            "code " + std::to_string(code) + " with " + std::to_string(param)
                + " is none of 100 to 109 (107 reads at least one value)");
    // Code 107 with 10 values needs 40 bytes, code 105 needs 28, the others one 32-bit number. The
    // check stands before the switch, so each case can write without one of its own.
    const size_t needed = code == 105 ? 28 : code == 107 ? 4 * static_cast<size_t>(param) : 4;
    if (blockSize(call, 2) < needed)
        return refuse("VtDcGet", kBadArgument,
            "the result variable holds " + std::to_string(blockSize(call, 2)) + " bytes, the answer needs "
                + std::to_string(needed));
    void* out = blockOf(call, 2);
    switch (code) {
    // A parameter of -1 asks for the rows of the whole table, another one for those of that block.
    case 100:
        put<int32_t>(out, param == -1 ? table.rowCount() : table.rowsOfBlock(param));
        return 0;
    case 101:
        put<int32_t>(out, table.empty() ? 0 : table.columnCount());
        return 0;
    case 102:
        put<int32_t>(out, table.blockCount());
        return 0;
    case 103:
        put<int32_t>(out, table.countValues(table.readColumn(), table.readRow(), param));
        return 0;
    // More than a question: when the column exists it also becomes the read column, so a macro can
    // test a column and read from it next. The kind is both stored and returned.
    case 104: {
        const int kind = kindOfColumn(t, param);
        put<int32_t>(out, kind);
        if (kind != 0)
            table.setReadColumn(param);
        return kind;
    }
    case 105: {
        // Cleared before the tests, so the macro finds zeros, not old values, when the table is
        // empty or the column holds no numbers.
        std::memset(out, 0, 28);
        if (table.empty())
            return kEmptyTable;
        const int kind = kindOfColumn(t, table.readColumn());
        if (kind == 0 || kind == DataCollectorText)
            return refuse("VtDcGet", kBadArgument,
                "column " + std::to_string(table.readColumn()) + " holds no numbers to make statistics of");
        // Lost values are reported, but the command goes on and answers with the rows that were
        // made.
        if (!table.computeStatistics(t.stats))
            tool().sayLostValues("the statistics");
        float values[kStatRows] = {};
        // A statistics row that is missing leaves its 0 in the answer.
        for (int k = 0; k < kStatRows; ++k)
            if (const DataRow* row = t.stats.row(k))
                values[k] = static_cast<float>(row->number(table.readColumn()));
        std::memcpy(out, values, sizeof values);
        return kStatRows;
    }
    case 106:
        put<int32_t>(out, table.firstRowOfBlock(param));
        return 0;
    case 107: {
        if (table.empty())
            return kEmptyTable;
        if (kindOfColumn(t, table.readColumn()) == 0)
            return refuse("VtDcGet", kBadArgument, "column " + std::to_string(table.readColumn()) + " is no column");
        std::vector<float> values(static_cast<size_t>(param), 0.0f);
        const int n = table.readNumbers(table.readColumn(), values);
        // Copies the n values that were read and no more: if 10 are asked for and 4 found, 16
        // bytes are written and the rest of the macro's block stays as it was.
        std::memcpy(out, values.data(), static_cast<size_t>(std::max(n, 0)) * sizeof(float));
        return n;
    }
    case 108:
        put<int32_t>(out, static_cast<int32_t>(userColumns(t).size()));
        return 0;
    // The parameter is a place among the user columns, counted from 0, not an index in the column
    // list. A place outside gives -1, which is no identifier, as those begin at 1.
    default: { // 109
        const std::vector<int> list = userColumns(t);
        put<int32_t>(
            out, param >= 0 && static_cast<size_t>(param) < list.size() ? t.columns.at(list[param])->userColumnId : -1);
        return 0;
    }
    }
}

LONG vtdata32::serveVtDcGetStr(const MacroCall& call)
{
    if (!slotsAre(call, {Slot::Value, Slot::Value, Slot::OutText}, "VtDcGetStr"))
        return kBadArgument;
    CollectorTask& t = taskOf();
    const int code = arg16(call, 0), size = arg16(call, 1);
    if (code != 50 && code != 200)
        return refuse("VtDcGetStr", kBadArgument, "code " + std::to_string(code) + " is neither 50 nor 200");
    if (t.table.empty())
        return kEmptyTable;
    // Both codes work on the column set by VtDcSet 50 or VtDcGet 104: 50 gives its heading, 200
    // the text of the cell.
    const int column = t.table.readColumn();
    const MeasurementEntry* e = entryOfColumn(t, column);
    if (code == 50)
        return answerText(call, 2, e ? e->headerText(column, t.settings.showModuleName != 0) : std::string(), size);
    if (!e || e->kind == 0)
        return 0;
    // The same length limits the making of the text and the copy into the macro's block, so both
    // must use the default of 130 when no size is given.
    const int length = size > 0 ? size : 130;
    return answerText(call, 2, t.table.readText(column, length, tool().textDigits(t)), length);
}

LONG vtdata32::serveVtDcSelect(const MacroCall& call)
{
    if (!slotsAre(call, {Slot::Text, Slot::Text, Slot::Value}, "VtDcSelect"))
        return kBadArgument;
    CollectorTask& t = taskOf();
    CollectorTool& tl = tool();
    const std::string dataSet = argText(call, 0), name = argText(call, 1);
    const int subIndex = arg16(call, 2);
    // addEntry would empty a table with rows before adding a column; refusing here keeps a macro
    // from losing its rows that way.
    if (!t.table.empty())
        return refuse("VtDcSelect", kColumnsLocked, "the table holds rows: the columns cannot change");
    if (dataSet == kUserSource) {
        // Split at the first colon: "Area:a*b" gives the name "Area" and the expression "a*b".
        // Further colons stay in the expression.
        const size_t colon = name.find(':');
        if (colon == std::string::npos)
            return refuse("VtDcSelect", kBadArgument, "a user measurement is given as \"name:expression\"");
        auto definition = std::make_unique<UserMeasurementDef>();
        definition->name = name.substr(0, colon);
        definition->expression = name.substr(colon + 1);
        const int r = tl.registry.find(kUserMeasurementName, kUserSource, -1);
        if (r >= 0)
            tl.addEntry(t, tl.registry.at(r), subIndex, std::move(definition));
        return 0;
    }
    // Selecting a column twice is no error: the list stays as it is.
    if (t.columns.find(name, dataSet.c_str(), subIndex) >= 0)
        return 0;
    // A measurement whose source has registered is copied from the registry. One that is not known
    // yet becomes a placeholder below, so a macro may select columns before their source has
    // registered.
    if (const int r = tl.registry.find(name, dataSet.c_str(), -1); r >= 0) {
        if (!tl.addEntry(t, tl.registry.at(r), subIndex, nullptr))
            return refuse("VtDcSelect", kNoMemory, "the column could not be made");
        return 0;
    }
    if (!tl.addPlaceholder(t, name, dataSet, subIndex))
        return refuse("VtDcSelect", kNoMemory, "the column could not be made");
    return 0;
}

LONG vtdata32::serveVtDcUnSelect(const MacroCall& call)
{
    if (!slotsAre(call, {Slot::Text, Slot::Text, Slot::Value}, "VtDcUnSelect"))
        return kBadArgument;
    CollectorTask& t = taskOf();
    const std::string dataSet = argText(call, 0), name = argText(call, 1);
    const int subIndex = arg16(call, 2);
    if (!t.table.empty())
        return refuse("VtDcUnSelect", kColumnsLocked, "the table holds rows: the columns cannot change");
    if (dataSet == "<all>") {
        // From the end to the start, because a removal moves the later entries down by one. User
        // columns stay; VtDcDeleteCol removes those.
        for (int i = t.columns.count() - 1; i >= 0; --i)
            if (!t.columns.at(i)->isUserColumn())
                tool().removeColumn(t, i);
        return 0;
    }
    // A column that is not in the list is no error: the answer is 0 as well.
    const int i = t.columns.findExact(name, dataSet, subIndex);
    if (i >= 0)
        tool().removeColumn(t, i);
    return 0;
}

LONG vtdata32::serveVtDcUpdate(const MacroCall& call)
{
    if (!slotsAre(call, {Slot::Value}, "VtDcUpdate"))
        return kBadArgument;
    CollectorTask& t = taskOf();
    switch (arg16(call, 0)) {
    case 0: // DC_FETCH
        // collectNow answers nonzero when something went wrong, which the macro sees as kNoMemory.
        return tool().collectNow(t) ? kNoMemory : 0;
    case 1: // DC_RESET
        tool().reset(t);
        return 0;
    case 2: // DC_RESETLAST
        tool().resetLast(t);
        return 0;
    default:
        return refuse("VtDcUpdate", kBadArgument,
            "mode " + std::to_string(arg16(call, 0)) + " is none of DC_FETCH, DC_RESET, DC_RESETLAST (0-2)");
    }
}

LONG vtdata32::serveVtDcAddCol(const MacroCall& call)
{
    if (!slotsAre(call, {Slot::Text}, "VtDcAddCol"))
        return kBadArgument;
    CollectorTask& t = taskOf();
    CollectorTool& tl = tool();
    const std::string name = argText(call, 0);
    if (name.empty())
        return refuse("VtDcAddCol", kBadArgument, "the column has no name");
    // A new column would empty the table: the rows collected stay, and the
    // macro hears why its column was not made.
    if (!t.table.empty())
        return refuse("VtDcAddCol", kColumnsLocked, "the table holds rows: the columns cannot change");
    auto e = std::make_unique<MeasurementEntry>();
    e->kind = kUserColumn;
    e->columns = 1;
    e->name = name;
    // One byte less than the slot, which leaves room for the terminator when the label goes into a
    // text slot.
    e->columnLabels.push_back(std::string(cutText(name, DATA_COLLECTOR_TEXT_SLOT - 1)));
    e->userColumnId = tl.nextUserColumnId();
    // The column notes who made it: while a macro runs, the text the host gives for
    // REQ_RECORD_TARGET, otherwise a fixed text for an outside program.
    if (tl.macroRunning()) {
        char target[MAX_PATH] = {};
        tl.request(REQ_RECORD_TARGET, target);
        // The host fills the buffer, so the last byte is set here to make sure that the text ends.
        target[sizeof target - 1] = '\0';
        e->ownerText = target;
    } else {
        e->ownerText = "外部ﾌﾟﾛｸﾞﾗﾑ";
    }
    // Kept aside because e is null once it has been moved into the list.
    const int32_t id = e->userColumnId;
    if (!t.columns.append(std::move(e)))
        return refuse("VtDcAddCol", kNoMemory, "the column could not be made");
    // The new entry gets its place in the table by the layout, so this comes before the table is
    // reset and the display told.
    t.columns.layout();
    tl.reset(t);
    ShowColumnsChanged(t);
    // The identifier is above 0. The macro hands it to VtDcAddSng, VtDcAddStr and VtDcDeleteCol to
    // name this column.
    return id;
}

// Writes n singles below each other into one user column, from the first row of the last block, or
// of a new one when asked for.
LONG vtdata32::serveVtDcAddSng(const MacroCall& call)
{
    if (!slotsAre(call, {Slot::Value, Slot::Value, Slot::Value, Slot::In}, "VtDcAddSng"))
        return kBadArgument;
    CollectorTask& t = taskOf();
    CollectorTool& tl = tool();
    const int32_t id = arg32(call, 0);
    const bool newBlock = arg16(call, 1) != 0;
    const int n = arg16(call, 2);
    if (n <= 0)
        return refuse("VtDcAddSng", kBadArgument, "the number of values is not above 0");
    // Ten values need 40 bytes; a shorter block is refused before the table is touched.
    if (blockSize(call, 3) < static_cast<size_t>(n) * 4)
        return refuse("VtDcAddSng", kBadArgument,
            "the values hold " + std::to_string(blockSize(call, 3)) + " bytes, " + std::to_string(n) + " singles need "
                + std::to_string(4 * n));
    MeasurementEntry* e = t.columns.at(t.columns.findUserColumn(id));
    if (!e)
        return refuse("VtDcAddSng", kBadArgument, "no user column has the identifier " + std::to_string(id));
    e->setValueType(DataCollectorSingle);
    // Taken before openUserBlock, so that closeUserBlock can tell whether this command made the
    // table longer.
    const int rowsBefore = t.table.rowCount();
    const bool wasEmpty = openUserBlock(tl, t, newBlock);
    const auto* values = static_cast<const unsigned char*>(blockOf(call, 3));
    // Asked for after openUserBlock, as a new block moves it.
    const int first = t.table.lastBlockFirstRow();
    bool lost = false;
    for (int i = 0; i < n; ++i) {
        // Rows that other columns have already filled are used again, so values of several user
        // columns stand side by side in one block; missing rows are made with a cell for each
        // table column.
        DataRow* row = t.table.ensureRow(first + i, t.columns.columnCount());
        if (!row) {
            lost = true;
            break;
        }
        float v;
        // Copied, not cast, as the block need not be aligned for a float.
        std::memcpy(&v, values + 4 * static_cast<size_t>(i), sizeof v);
        row->setSingle(e->firstColumn, v); // a blank separator row keeps nothing
    }
    // closeUserBlock stands first so that it runs even after a lost row: the values stored up to
    // then are still closed off and shown.
    lost = !closeUserBlock(tl, t, wasEmpty, rowsBefore) || lost;
    if (lost) {
        tl.sayLostValues("VtDcAddSng");
        return kNoMemory;
    }
    return 0;
}

LONG vtdata32::serveVtDcAddStr(const MacroCall& call)
{
    if (!slotsAre(call, {Slot::Value, Slot::Value, Slot::Value, Slot::Text}, "VtDcAddStr"))
        return kBadArgument;
    CollectorTask& t = taskOf();
    CollectorTool& tl = tool();
    const int32_t id = arg32(call, 0);
    const bool newBlock = arg16(call, 1) != 0;
    // Counted from the first row of the last block: 0 is that row itself. A negative offset would
    // reach into the block before and is refused.
    const int offset = arg16(call, 2);
    MeasurementEntry* e = t.columns.at(t.columns.findUserColumn(id));
    if (!e)
        return refuse("VtDcAddStr", kBadArgument, "no user column has the identifier " + std::to_string(id));
    if (offset < 0)
        return refuse("VtDcAddStr", kBadArgument, "the row " + std::to_string(offset) + " lies before the block");
    e->setValueType(DataCollectorText);
    const int rowsBefore = t.table.rowCount();
    const bool wasEmpty = openUserBlock(tl, t, newBlock);
    DataRow* row = t.table.ensureRow(t.table.lastBlockFirstRow() + offset, t.columns.columnCount());
    const std::string text = argText(call, 3);
    const bool stored = row && row->setText(e->firstColumn, cutText(text, 128));
    // Called whatever became of the text, so the block is closed and the display refreshed before
    // a failure is reported.
    const bool statistics = closeUserBlock(tl, t, newBlock || wasEmpty, rowsBefore);
    // A text that was not stored is a failure only if the row could have taken it. A blank
    // separator row, or a row with too few cells for this column, drops it without an error.
    if (!row || (!stored && !row->isBlank() && e->firstColumn < row->cellCount()) || !statistics) {
        tl.sayLostValues("VtDcAddStr");
        return refuse("VtDcAddStr", kNoMemory, "there was not enough memory for the text");
    }
    return 0;
}

LONG vtdata32::serveVtDcDeleteCol(const MacroCall& call)
{
    if (!slotsAre(call, {Slot::Value}, "VtDcDeleteCol"))
        return kBadArgument;
    CollectorTask& t = taskOf();
    const int32_t id = arg32(call, 0);
    // The macro's identifier is turned into the place in the list, which can change when other
    // columns go; the identifier does not.
    const int i = t.columns.findUserColumn(id);
    if (i < 0)
        return refuse("VtDcDeleteCol", kBadArgument, "no user column has the identifier " + std::to_string(id));
    t.columns.remove(i);
    ShowColumnsChanged(t);
    return 0;
}

LONG vtdata32::serveVtDcSetVarName(const MacroCall& call)
{
    if (!slotsAre(call, {Slot::Text, Slot::Text, Slot::Value, Slot::Text}, "VtDcSetVarName"))
        return kBadArgument;
    CollectorTask& t = taskOf();
    // The macro gives the data set first and the name second, while findExact wants the name
    // first. Without a match, at gives null and the command ends with 0.
    const int i = t.columns.findExact(argText(call, 1), argText(call, 0), arg16(call, 2));
    if (MeasurementEntry* e = t.columns.at(i))
        e->varName = argText(call, 3);
    return 0;
}

LONG vtdata32::serveVtDcSetStr(const MacroCall& call)
{
    if (!slotsAre(call, {Slot::Value, Slot::Text}, "VtDcSetStr"))
        return kBadArgument;
    const int code = arg16(call, 0);
    // Code 18 is the one setting that holds a text, so VtDcSet, which takes numbers, does not list
    // it.
    if (code != 18)
        return refuse("VtDcSetStr", kBadArgument, "code " + std::to_string(code) + " is not DC_LOG_NAME (18)");
    // A path of at most 259 characters, as the output page keeps it.
    const ShowingSettings showing(taskOf());
    taskOf().settings.logName = std::string(cutText(argText(call, 1), MAX_PATH - 1));
    return 0;
}

LONG vtdata32::serveVtDcCreateChart(const MacroCall& call)
{
    if (!slotsAre(call, {Slot::Value}, "VtDcCreateChart"))
        return kBadArgument;
    const int type = arg16(call, 0);
    // Checked here so that createChart gets 0, 1 or 2 and nothing else; its result goes back to
    // the macro unchanged.
    if (type < 0 || type > 2)
        return refuse("VtDcCreateChart", kBadArgument,
            "type " + std::to_string(type) + " is none of CHRT_TYPE_GRAPH, CHRT_TYPE_HIST, CHRT_TYPE_SCAT (0-2)");
    return tool().createChart(taskOf(), type);
}
