// The requests to the sources (Sizes with Labels, Values, Selected) and the
// collector's own two sources: "Image", eleven variables of the active
// image, and "UserDefModuleID", through which user-defined measurements
// take part in collections.
#include "collector.h"
#include "datetime.h"

#include "corimg.h"
#include "opxcal.h"

#include <vtsys/winbase.h>

#include <cstdio>
#include <cstring>
#include <new>
#include <span>
#include <type_traits>

namespace vtdata {

namespace {

// The width in bytes of one text value, for labels as well as values. The buffers are made with
// this stride and read back with it, so text i starts at byte i * kSlot.
constexpr int kSlot = DATA_COLLECTOR_TEXT_SLOT;

// The fields that identify an entry to its handler. Everything not set here is zero, so a handler
// that writes nothing leaves zero rows and value type 0. The entry travels along as a non-const
// pointer because userMeasurementHandler finds the definition through it.
DataCollectorRequest requestOf(const MeasurementEntry& e)
{
    DataCollectorRequest r {};
    r.code = e.code;
    r.subIndex = static_cast<int16_t>(e.subIndex);
    r.param = e.param;
    r.image = -1;
    r.textSize = kSlot;
    r.entry = const_cast<MeasurementEntry*>(&e);
    return r;
}

// Bytes one value takes in FetchedValues::values. A type not listed gives 0, which requestValues
// takes as nothing to ask for, so storeValues does not meet such a type.
size_t valueSize(int type)
{
    switch (type) {
    case DataCollectorInt16:
        return 2;
    case DataCollectorInt32:
    case DataCollectorSingle:
        return 4;
    case DataCollectorDouble:
        return 8;
    case DataCollectorText:
        return kSlot;
    default:
        return 0;
    }
}

// The rows of a block are made and written a batch at a time: each
// entry's values go into the batch while its rows are still in the cache,
// the value type chosen once an entry and batch.
constexpr int kRowBatch = 256;

// `write(row, cell, value, status)` for every value of entry `f` in rows
// b0 .. b0 + rows.size() - 1 of the block, `rows` holding those rows; the
// cells are cut to each row once.
template<typename Write>
void forEachValue(const FetchedValues& f, int b0, std::span<DataRow* const> rows, size_t size, Write write)
{
    // Read once: the cells' writes may alias whatever the loop would read.
    const MeasurementEntry& e = *f.entry;
    // Entries of one block can have different row counts. One that ends before this batch gets
    // zero or a negative count here, and the loop does not run: with 300 rows, batch 0 writes 256,
    // batch 256 writes 44 and batch 512 none.
    const int n = std::min(static_cast<int>(rows.size()), e.rows - b0);
    const int firstColumn = e.firstColumn;
    const int width = e.columns;
    // An entry may begin left of cell 0. With firstColumn -2 and width 5, j starts at 2, so its
    // third value lands in cell 0.
    const int from = std::max(0, -firstColumn);
    const unsigned char* const values = f.values.data();
    const int16_t* const status = f.status.data();
    for (int k = 0; k < n; ++k) {
        DataRow& row = *rows[static_cast<size_t>(k)];
        // Values lie row by row over the full width of the entry, including columns that are cut
        // off below. With width 3, the value in block row 257, column 2 is number 257 * 3 + 2 =
        // 773.
        const size_t first = static_cast<size_t>(b0 + k) * static_cast<size_t>(width);
        // Keeps the last cell inside the row: with 10 cells, firstColumn 8 and width 5, only j = 0
        // and 1 are written, to cells 8 and 9.
        const int columns = std::min(width, row.cellCount() - firstColumn);
        for (int j = from; j < columns; ++j) {
            const size_t at = first + static_cast<size_t>(j);
            write(row, firstColumn + j, values + at * size, status[at]);
        }
    }
}

// A number of type T: a valid or marked one stored (a marked one with the
// source's mark), any other status an empty cell.
template<typename T> void storeNumbers(const FetchedValues& f, int b0, std::span<DataRow* const> rows)
{
    forEachValue(f, b0, rows, sizeof(T), [](DataRow& row, int cell, const unsigned char* at, int16_t status) {
        if (status != ValueValid && status != ValueMarked) {
            row.storeEmpty(cell);
            return;
        }
        // The buffer is plain bytes, so the number is copied out instead of being read through a
        // cast pointer. T must match the type the values were fetched with, since sizeof(T) is
        // also the stride.
        T v;
        std::memcpy(&v, at, sizeof v);
        if constexpr (std::is_same_v<T, int16_t>)
            row.storeInt16(cell, v);
        else if constexpr (std::is_same_v<T, int32_t>)
            row.storeInt32(cell, v);
        else if constexpr (std::is_same_v<T, float>)
            row.storeSingle(cell, v);
        else
            row.storeDouble(cell, v);
        if (status == ValueMarked)
            row.storeMark(cell, kMarkSource);
    });
}

// Texts: a valid one copied, any other status an empty cell; false when a
// text could not be copied (its cell is then empty).
bool storeTexts(const FetchedValues& f, int b0, std::span<DataRow* const> rows)
{
    bool copied = true;
    forEachValue(f, b0, rows, kSlot, [&](DataRow& row, int cell, const unsigned char* at, int16_t status) {
        // Unlike a number, a marked text is not stored: only ValueValid passes.
        if (status != ValueValid) {
            row.storeEmpty(cell);
            return;
        }
        if (!row.setText(cell, slotText(reinterpret_cast<const char*>(at), kSlot)))
            copied = false;
    });
    return copied;
}

// `text` into the request's text slot `i` (cut to the slot at a character
// boundary).
void putText(DataCollectorRequest& r, int i, std::string_view text)
{
    // A request may offer slots smaller than kSlot. The slot size is also the distance between
    // slots, so it decides both where slot i starts and where the text is cut. The caller must
    // make sure that slot i lies within r.data.
    const size_t room = r.textSize > 0 ? std::min<size_t>(r.textSize, kSlot) : kSlot;
    char* slot = static_cast<char*>(r.data) + static_cast<size_t>(i) * room;
    // One byte is kept back for the terminating zero.
    const std::string_view cut = cutText(text, room - 1);
    std::memcpy(slot, cut.data(), cut.size());
    slot[cut.size()] = '\0';
}

} // namespace

// Asks the source for the entry's columns, rows and value type, then for its column labels if it
// has any. With keepColumns the entry's column count stays as it is, while rows, type and labels
// still follow the answer, so there can be more or fewer labels than columns.
void CollectorTool::askSizes(MeasurementEntry& e, bool keepColumns)
{
    if (!e.handler || e.isUserColumn())
        return;
    DataCollectorRequest r = requestOf(e);
    // The source is told the present column count and may leave it or replace it. The field has 16
    // bits, hence the clamp.
    r.columns = static_cast<uint16_t>(std::clamp(e.columns, 0, 65535));
    // Cleared before asking, so that labels from an earlier answer do not survive when the source
    // now has none or the label buffer cannot be made.
    e.columnLabels.clear();
    // The return value is not looked at. A source that refuses without touching the request leaves
    // rows 0 and type 0, and requestValues then has nothing to ask for.
    e.handler(DataCollectorSizes, &r);
    if (!keepColumns)
        e.columns = r.columns;
    e.rows = r.rows;
    // The low byte is the value type; the bits above it are flags such as
    // DATA_COLLECTOR_HAS_LABELS.
    e.setValueType(r.valueType & 0xFF);
    if ((r.valueType & DATA_COLLECTOR_HAS_LABELS) == 0 || r.columns == 0)
        return;
    const size_t n = r.columns;
    // Zeroed, so a slot the source does not fill reads as an empty label. If the memory cannot be
    // had, the entry keeps its new sizes and simply has no labels.
    std::unique_ptr<char[]> labels(new (std::nothrow) char[n * kSlot]());
    if (!labels)
        return;
    r.data = labels.get();
    e.handler(DataCollectorLabels, &r);
    e.columnLabels.reserve(n);
    for (size_t i = 0; i < n; ++i)
        e.columnLabels.push_back(slotText(labels.get() + i * kSlot, kSlot));
}

void CollectorTool::layoutAsking(CollectorTask& task)
{
    // All sizes are asked before the one layout() call, because an answer can change an entry's
    // column count.
    for (const auto& e : task.columns.entries())
        if (!e->isUserColumn())
            askSizes(*e, false);
    task.columns.layout();
}

// Tells the source about the selection by code, sub-index, parameter and value type alone. The
// request has no entry, buffers or sizes, so a handler must not count on them here.
void CollectorTool::sendSelected(MeasurementEntry& e)
{
    if (!e.handler)
        return;
    DataCollectorRequest r {};
    r.code = e.code;
    r.subIndex = static_cast<int16_t>(e.subIndex);
    r.param = e.param;
    r.valueType = static_cast<uint16_t>(e.valueType());
    e.handler(DataCollectorSelected, &r);
}

// Fills `out` with the entry's values and statuses. False means there is nothing to store: no
// values, an unknown type, no handler or no memory, and only the last of these sets `lost`. `lost`
// is never reset here, so one flag can gather the losses of several entries. `out` points to `e`,
// which must stay alive until storeValues is done.
bool CollectorTool::requestValues(MeasurementEntry& e, FetchedValues& out, bool& lost)
{
    const int type = e.valueType();
    const size_t size = valueSize(type);
    // For 3 columns and 4 rows of doubles this gives 12 statuses and 12 * 8 = 96 bytes of values.
    const size_t n = static_cast<size_t>(std::max(e.columns, 0)) * static_cast<size_t>(std::max(e.rows, 0));
    if (n == 0 || size == 0 || !e.handler)
        return false;
    out.entry = &e;
    out.type = type;
    out.size = size;
    try {
        // assign() also overwrites what a reused buffer held, so the handler starts from zeros and
        // not from another entry's values.
        out.status.assign(n, 0);
        out.values.assign(n * size, 0);
    } catch (const std::bad_alloc&) {
        out.status = {};
        out.values = {};
        lost = true;
        return false;
    }
    DataCollectorRequest r = requestOf(e);
    r.columns = static_cast<uint16_t>(e.columns);
    r.rows = static_cast<uint16_t>(e.rows);
    r.valueType = static_cast<uint16_t>(type);
    r.data = out.values.data();
    r.status = out.status.data();
    // A refusal still returns true, but with the rows set to 0 the entry adds nothing to the
    // block's height and forEachValue writes none of its cells.
    if (e.handler(DataCollectorValues, &r) == 0) {
        std::fill(out.status.begin(), out.status.end(), static_cast<int16_t>(ValueMissing));
        e.rows = 0;
    }
    return true;
}

// Writes the fetched entries side by side into the last block, which becomes as high as the
// tallest of them. The buffers then go to the task's spares and `fetched` is left empty.
void CollectorTool::storeValues(CollectorTask& task, std::vector<FetchedValues>& fetched, int cellCount, bool& lost)
{
    int rows = 0;
    for (const FetchedValues& f : fetched)
        rows = std::max(rows, f.entry->rows);
    DataTable& table = task.table;
    const int r0 = table.lastBlockFirstRow();
    table.reserveRows(r0, rows);
    DataRow* batch[kRowBatch];
    for (int b0 = 0; b0 < rows; b0 += kRowBatch) {
        // 600 rows are made as batches of 256, 256 and 88.
        const int wanted = std::min(kRowBatch, rows - b0);
        // ensureRows may give fewer rows than wanted. The span below is cut to those made, so that
        // no unset pointer in `batch` is read.
        const int made = table.ensureRows(r0 + b0, cellCount, std::span(batch, static_cast<size_t>(wanted)));
        const std::span<DataRow* const> at(batch, static_cast<size_t>(made));
        for (const FetchedValues& f : fetched) {
            switch (f.type) {
            case DataCollectorInt16:
                storeNumbers<int16_t>(f, b0, at);
                break;
            case DataCollectorInt32:
                storeNumbers<int32_t>(f, b0, at);
                break;
            case DataCollectorSingle:
                storeNumbers<float>(f, b0, at);
                break;
            case DataCollectorText:
                if (!storeTexts(f, b0, at))
                    lost = true;
                break;
            // Only doubles come here, since requestValues turns away types without a size.
            default:
                storeNumbers<double>(f, b0, at);
                break;
            }
        }
        // Checked after the values are written, so the rows that could be made keep their data;
        // the remaining rows of the block are given up.
        if (made < wanted) {
            lost = true;
            break;
        }
    }
    // Moved rather than freed, so that fetchEntry can use the allocated memory again for a later
    // entry.
    for (FetchedValues& f : fetched)
        task.spareBuffers.push_back(std::move(f));
    fetched.clear();
}

// Fetches and stores a single entry, in a spare buffer when there is one. True means that the
// values were asked for and handed to storeValues; whether some got lost is told by `lost` alone.
bool CollectorTool::fetchEntry(CollectorTask& task, MeasurementEntry& e, int cellCount, bool& lost)
{
    std::vector<FetchedValues> one(1);
    if (!task.spareBuffers.empty()) {
        one[0] = std::move(task.spareBuffers.back());
        task.spareBuffers.pop_back();
    }
    if (!requestValues(e, one[0], lost))
        return false;
    storeValues(task, one, cellCount, lost);
    return true;
}

// ---- The built-in sources ----------------------------------------------------

namespace {

struct ImageVariable {
    int32_t code;
    const char* name;
    const char* label;
    int type;
};

// In the order they are registered; the code is the source's own number.
constexpr ImageVariable kImageVariables[] = {
    {0, "Name", "名前", DataCollectorText},
    {1, "Title", "タイトル", DataCollectorText},
    {4, "Author", "作成者", DataCollectorText},
    {3, "Time", "作成時間", DataCollectorText},
    {2, "Date", "作成日付", DataCollectorText},
    {5, "Info", "情報", DataCollectorText},
    {7, "TimeVal", " (値)", DataCollectorDouble},
    {6, "DateVal", "日付 (値)", DataCollectorDouble},
    {8, "SCalVal", "空間較正 (名称)", DataCollectorText},
    {9, "ICalVal", "輝度較正 (名称)", DataCollectorText},
    {10, "FrameVal", "選択中のﾌﾚｰﾑ( 0が 1ﾌﾚｰﾑ目)", DataCollectorInt32},
};

// Builds a zeroed descriptor, so the label ends in a zero byte even when it fills its field. The
// label is cut by cutText because its Japanese characters take several bytes each, and a cut
// inside one would leave a broken character.
DataCollectorMeasDesc descriptorOf(int32_t code, const char* name, const char* label)
{
    DataCollectorMeasDesc d {};
    d.code = code;
    std::snprintf(d.name, sizeof d.name, "%s", name);
    const std::string_view cut = cutText(label, sizeof d.label - 1);
    std::memcpy(d.label, cut.data(), cut.size());
    return d;
}

int typeOfImageVariable(int32_t code)
{
    // Searched by code, because the table's order differs from the codes: its third row has code
    // 4.
    for (const ImageVariable& v : kImageVariables)
        if (v.code == code)
            return v.type;
    return 0;
}

// A text of the core image (its COR_CTL_ code); none when it cannot be read.
std::optional<std::string> imageText(CORIMG image, int code)
{
    // An answer other than 0 means failure. The last byte is set to zero below, so a text that
    // fills the whole buffer still ends.
    char text[4096] = {};
    if (CorImgControl(image, code, 0, static_cast<LONG>(sizeof text), text) != 0)
        return std::nullopt;
    text[sizeof text - 1] = '\0';
    return std::string(text);
}

// The time stamp of the image's current frame as "dd/mm/yyyy hh:mm:ss.mmm".
std::optional<std::string> frameStamp(CORIMG image)
{
    // The stamp is asked for by frame number, so the current frame has to be known first.
    LONG frame = 0;
    if (CorImgControl(image, COR_CTL_CURRENT_FRAME, 0, 0, &frame) != 0)
        return std::nullopt;
    FILETIME stamp {};
    if (CorImgControl(image, COR_CTL_FRAME_DATE, 3, frame, &stamp) != 0)
        return std::nullopt;
    // The high half is widened before the shift, as shifting a 32-bit value by 32 is undefined.
    // High 1 and low 5 give 4294967301.
    return formatFileTime((static_cast<uint64_t>(stamp.dwHighDateTime) << 32) | stamp.dwLowDateTime);
}

// Splits at the first blank only: "dd/mm/yyyy hh:mm:ss.mmm" gives the date and the time. Without a
// blank both halves are the whole text.
std::pair<std::string, std::string> splitAtBlank(const std::string& text)
{
    const size_t blank = text.find(' ');
    if (blank == std::string::npos)
        return {text, text};
    return {text.substr(0, blank), text.substr(blank + 1)};
}

// The lines of "Info": the name, the title and author when not empty, and
// the creation date and time.
std::vector<std::string> infoLines(HWND mainWindow, CORIMG image)
{
    std::vector<std::string> lines;
    // This line is added unconditionally, so the list has one to five lines. Date and time come as
    // a pair or, when the date has no blank, not at all.
    lines.push_back(pfx::WindowTitle(mainWindow, pfx::ActiveWindow(mainWindow)));
    if (const auto title = imageText(image, COR_CTL_TITLE); title && !title->empty())
        lines.push_back(*title);
    if (const auto author = imageText(image, COR_CTL_AUTHOR); author && !author->empty())
        lines.push_back(*author);
    if (const auto date = imageText(image, COR_CTL_DATE); date) {
        const size_t blank = date->find(' ');
        if (blank != std::string::npos) {
            lines.push_back(date->substr(0, blank));
            lines.push_back(date->substr(blank + 1));
        }
    }
    return lines;
}

std::string calibrationName(CORIMG image, bool spatial)
{
    // An image without the calibration gives the fixed text for none. The buffer starts zeroed, so
    // an attribute call that writes nothing gives an empty name.
    const OPXCAL cal = spatial ? OpxCalGetSpatial(image) : OpxCalGetIntensity(image);
    if (!cal)
        return "<なし>";
    char text[OPXCAL_TEXT_SIZE] = {};
    if (spatial)
        OpxCalSpatialAttr(cal, OPXCAL_SP_NAME, 0, 0, text);
    else
        OpxCalIntensityAttr(cal, OPXCAL_IN_NAME, 0, 0, text);
    text[sizeof text - 1] = '\0';
    return text;
}

// Each image variable is a single value except code 5, which takes one row per line of infoLines.
LONG imageSizes(HWND mainWindow, CORIMG image, DataCollectorRequest& r)
{
    if (r.code < 0 || r.code > 10)
        return 0;
    r.columns = 1;
    r.rows = 1;
    r.valueType = static_cast<uint16_t>(typeOfImageVariable(r.code));
    if (r.code == 5)
        r.rows = static_cast<uint16_t>(infoLines(mainWindow, image).size());
    return 1;
}

// Writes the value for the request's code into r.data and leaves r.status as the caller filled it.
// When a text or stamp cannot be read it answers 0, upon which requestValues drops the entry's
// rows; a title that is merely empty is stored as an empty text.
LONG imageValues(HWND mainWindow, CORIMG image, DataCollectorRequest& r)
{
    if (r.code < 0 || r.code > 10 || !r.data || r.columns == 0 || r.rows == 0)
        return 0;
    // The type decides how large the caller's buffer is. Writing an 8-byte double where 4-byte
    // values were planned would run past it, so a differing type is refused.
    if (static_cast<int>(r.valueType & 0xFF) != typeOfImageVariable(r.code))
        return 0;
    switch (r.code) {
    case 0:
        putText(r, 0, pfx::WindowTitle(mainWindow, pfx::ActiveWindow(mainWindow)));
        return 1;
    case 1:
    case 4: {
        const auto text = imageText(image, r.code == 1 ? COR_CTL_TITLE : COR_CTL_AUTHOR);
        if (!text)
            return 0;
        putText(r, 0, *text);
        return 1;
    }
    case 5: {
        const std::vector<std::string> lines = infoLines(mainWindow, image);
        // The lines are read anew here and may be more than when the sizes were asked, so the
        // count is held to the room in the request.
        const size_t n = std::min<size_t>(lines.size(), size_t(r.columns) * r.rows);
        for (size_t i = 0; i < n; ++i)
            putText(r, static_cast<int>(i), lines[i]);
        return 1;
    }
    case 2:
    case 3: {
        const auto stamp = frameStamp(image);
        if (!stamp)
            return 0;
        const auto [date, time] = splitAtBlank(*stamp);
        putText(r, 0, r.code == 2 ? date : time);
        return 1;
    }
    case 6:
    case 7: {
        const auto stamp = frameStamp(image);
        if (!stamp)
            return 0;
        // Codes 6 and 7 read the same stamp; the flag selects the time for 7 and the date for 6.
        const double v = parseDateTime(*stamp, r.code == 7);
        std::memcpy(r.data, &v, sizeof v);
        return 1;
    }
    case 8:
    case 9:
        putText(r, 0, calibrationName(image, r.code == 8));
        return 1;
    // Only code 10 is left after the range check. The frame number counts from 0, and stays 0 if
    // the image does not answer.
    default: {
        LONG frame = 0;
        CorImgControl(image, COR_CTL_CURRENT_FRAME, 0, 0, &frame);
        const int32_t v = frame;
        std::memcpy(r.data, &v, sizeof v);
        return 1;
    }
    }
}

} // namespace

// One handler serves all image variables and tells them apart by code. The user-defined source
// registers just one code; its handler tells measurements apart by the definition attached to the
// entry.
void CollectorTool::registerBuiltInSources()
{
    std::vector<DataCollectorMeasDesc> image;
    for (const ImageVariable& v : kImageVariables)
        image.push_back(descriptorOf(v.code, v.name, v.label));
    registerMeasurements("画像情報", kImageDataSet, image.data(), static_cast<LONG>(image.size()), &imageInfoHandler);
    const DataCollectorMeasDesc user = descriptorOf(kUserMeasurementCode, kUserMeasurementName, "UserMeasurement");
    registerMeasurements("ﾕｰｻﾞ定義測定項目", kUserSource, &user, 1, &userMeasurementHandler);
}

LONG imageInfoHandler(LONG type, DataCollectorRequest* request)
{
    if (!request)
        return 0;
    const HWND app = tool().mainWindow() ? tool().mainWindow() : tool().MainWindow();
    // Without an active window every request is refused, so an askSizes at that moment leaves the
    // image entries with no rows.
    if (!pfx::ActiveWindow(app))
        return 0;
    const CORIMG image = pfx::ActiveImage(app);
    switch (type) {
    case DataCollectorSizes:
        return imageSizes(app, image, *request);
    case DataCollectorValues:
        return imageValues(app, image, *request);
    // Requests other than sizes and values are accepted without doing anything.
    default:
        return 1;
    }
}

namespace {

// The column entries that carry values (value types 1 to 5; user columns
// filled by macros are none) with their variable names, in list order.
std::vector<expr::NamedMeasurement> variablesOf(const MeasurementList& columns)
{
    // The result holds plain pointers to the list's entries, so it is usable only while those
    // entries exist. The range test relies on the value types being consecutive; an entry whose
    // type is still 0 because its source gave no sizes is left out.
    std::vector<expr::NamedMeasurement> out;
    out.reserve(static_cast<size_t>(columns.count()));
    for (const auto& e : columns.entries())
        if (!e->isUserColumn() && e->valueType() >= DataCollectorInt16 && e->valueType() <= DataCollectorText)
            out.push_back({e.get(), e->variableName()});
    return out;
}

// For messages: name A with expression B*2 gives "A" (B*2), and without a name the expression
// stands in both places.
std::string describe(const UserMeasurementDef& d)
{
    return "\"" + (d.name.empty() ? d.expression : d.name) + "\" (" + d.expression + ")";
}

// Takes the shape from the expression and keeps it in the definition as well as in the answer.
// userValues later reads d.valueCount, so the sizes have to be asked before the values.
LONG userSizes(expr::UserExpressions& x, UserMeasurementDef& d, DataCollectorRequest& r)
{
    const expr::ExpressionShape shape = x.shape(d.expression);
    d.columns = std::clamp(shape.columns, 0, 65535);
    d.rows = std::clamp(shape.rows, 0, 65535);
    d.valueCount = d.columns * d.rows;
    r.rows = static_cast<uint16_t>(d.rows);
    r.columns = static_cast<uint16_t>(d.columns);
    r.valueType = DataCollectorDouble;
    return 1;
}

// Computes the values into the request's buffers. A failed expression is reported on the output
// but still answers 1, since 0 would make requestValues drop the rows instead of storing the
// statuses.
LONG userValues(HWND app, expr::UserExpressions& x, const UserMeasurementDef& d, DataCollectorRequest& r)
{
    if ((r.valueType & 0xFF) != DataCollectorDouble || !r.data || !r.status)
        return 0;
    const size_t room = size_t(r.columns) * r.rows;
    // The request's room and the expression's count can differ. With room for 20 values and 12
    // from the expression, 12 are computed and the last 8 are filled as missing.
    const size_t n = std::min(room, static_cast<size_t>(std::max(d.valueCount, 0)));
    double* values = static_cast<double*>(r.data);
    const std::span<double> out(values, n);
    const std::span<int16_t> status(r.status, n);
    const expr::ValuesOutcome outcome = x.values(d.expression, out, status);
    // Room the expression gives no value for holds none.
    std::fill(values + n, values + room, expr::kMissing);
    std::fill(r.status + n, r.status + room, static_cast<int16_t>(ValueMissing));
    if (!outcome.parsed)
        pfx::SayOnOutput(
            app, "Data Collector: the user-defined column " + describe(d) + " has no values: " + outcome.message);
    else if (outcome.failed > 0)
        pfx::SayOnOutput(app,
            "Data Collector: the user-defined column " + describe(d) + ": " + std::to_string(outcome.failed) + " of "
                + std::to_string(n) + " values could not be computed: " + outcome.message);
    return 1;
}

// The source's SelectObjects passed on to every measurement the
// expression reads.
void passSelection(expr::UserExpressions& x, const UserMeasurementDef& d, const DataCollectorRequest& r)
{
    for (const expr::NamedMeasurement* m : x.referenced(d.expression)) {
        auto* target = const_cast<MeasurementEntry*>(m->entry);
        // Other user-defined measurements are skipped. Their handler would come back to this
        // function, and expressions that name each other would pass the selection round without
        // end.
        if (!target->handler || target->userMeasurement)
            continue;
        // Code, sub-index, parameter and entry are the target's own, so its handler knows which
        // measurement is meant; the sizes, buffers and image are those of the original request.
        DataCollectorRequest pass = requestOf(*target);
        pass.rows = r.rows;
        pass.columns = r.columns;
        pass.valueType = r.valueType;
        pass.data = r.data;
        pass.status = r.status;
        pass.image = r.image;
        target->handler(DataCollectorSelectObjects, &pass);
    }
}

} // namespace

// Rebuilds even when the columns are the same. This is how cached statistics are dropped after the
// last block has changed, which madeFrom does not notice because it compares only the
// measurements.
void CollectorTool::rebuildExpressions(CollectorTask& task)
{
    task.expressions.rebuild(variablesOf(task.columns), &task.table);
}

// The evaluator for the task's present columns. The list is built anew on each call and compared,
// so that an added, removed or renamed column leads to a rebuild before any entry pointer kept
// from the old list is read.
expr::UserExpressions& CollectorTool::expressionsOf(CollectorTask& task)
{
    std::vector<expr::NamedMeasurement> now = variablesOf(task.columns);
    if (!task.expressions.madeFrom(now))
        task.expressions.rebuild(std::move(now), &task.table);
    return task.expressions;
}

// A user-defined measurement's sizes come from the measurements its
// expression reads, and its values from the expression.
LONG userMeasurementHandler(LONG type, DataCollectorRequest* request)
{
    if (!request || !request->entry)
        return 0;
    auto* e = static_cast<MeasurementEntry*>(request->entry);
    // Only entries with a definition of their own can be answered; the check has to come before
    // the definition is dereferenced below.
    if (!e->userMeasurement)
        return 0;
    CollectorTask* task = tool().collector(false);
    if (!task)
        return 0;
    UserMeasurementDef& d = *e->userMeasurement;
    switch (type) {
    case DataCollectorSizes:
        if (request->code != kUserMeasurementCode)
            return 0;
        return userSizes(tool().expressionsOf(*task), d, *request);
    case DataCollectorValues:
        if (request->code != kUserMeasurementCode)
            return 0;
        return userValues(
            tool().mainWindow() ? tool().mainWindow() : tool().MainWindow(), tool().expressionsOf(*task), d, *request);
    case DataCollectorSelectObjects:
        passSelection(tool().expressionsOf(*task), d, *request);
        return 1;
    default:
        return 1;
    }
}

} // namespace vtdata
