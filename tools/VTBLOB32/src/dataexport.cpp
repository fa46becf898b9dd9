// Data files, the clipboard copy of the data, saving and copying the tool's
// tables, and the file dialog of the tool's files.
//
// A data file is text with CR LF line ends; with the header option it
// starts
//     #Total Count:<sep>N                      objects in range, all ranges
//     <empty line>
//      Obj# (Rge)<sep>     AREA<sep>   CENTRX  names "%9s"; " (Rge)" only
//     <empty line>                             with more than one range
// and then holds one line per object in range (no flag bit of 0xFF00),
// range after range in set order: "%5d" (index + 1) or "%5d (%2d)" (index
// + 1, range + 1) with the row-label option, then the values, each `ftoa`
// in at most 9 characters right-aligned in 9.  The measurements and their
// order are those the first range set measures.
//
// Every file is written whole to a temporary file beside the target and
// renamed over it (vtbase::SafeFile); appending copies the old content into
// the temporary file first, so a failed write leaves the old file as it
// was and a new file never half-written.
#include "kspfx/host.h"
#include "kspfx/export.h"
#include "dataexport.h"

#include "macroargs.h"

#include "ksgrid32.h"
#include "ksgrid_grid.h"
#include "vtbase/file.h"
#include "kspfx/cliptext.h"
#include "vtbase/safeappend.h"
#include "vtbase/safefile.h"
#include "vtimg/threadpool.h"
#include "vtproto/apprequest.h"
#include "vtutil/files.h"
#include "vtutil/placement.h"
#include "vtutil/settings.h"

#include <vtsys/commdlg.h>
#include <vtsys/winbase.h>
#include <vtsys/winctrl.h>
#include <vtsys/winuser.h>

#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <vector>

namespace blob {

namespace {

constexpr UINT kSaveDataTitle = 20027;
constexpr UINT kAppendDataTitle = 20028;
constexpr UINT kHeaderBoxText = 20277;
constexpr UINT kLegendBoxText = 20278;
constexpr UINT kWriteErrorText = 20470;
constexpr UINT kCopyErrorText = 20471;

const VtStringEntry kExportStrings[] = {
    {20027, "データを保存"},
    {20028, "データをアペンド"},
    {20029, "アウトラインの読込"},
    {20030, "アウトラインの保存"},
    {20033, "サイトのアウトラインファイル"},
    {20034, "統計を保存"},
    {20035, "統計をアペンド"},
    {20036, "個体群密度を保存"},
    {20037, "個体群密度をアペンド"},
    {20038, "クラスを保存"},
    {20185, "ｸﾗｽﾀ情報をｱﾍﾟﾝﾄﾞ"},
    {20186, "ｸﾗｽﾀ情報を保存"},
    {20277, "ヘッダー"},
    {20278, "凡例"},
    {20294, "スキャンリスト"},
    {20295, "アウトライン"},
    {20296, "テキスト形式のアウトライン"},
    {20297, "テキストデータ"},
    {20298, "すべてのファイル"},
    {20470, "データファイルに書き込めません: "},
    {20471, "データをクリップボードにコピーできません"},
};

const StringTable g_exportStrings(kExportStrings);

// The CSV filter's description.  Its string id in the filter table is one
// of the class table's headings, so the text is kept here.
constexpr const char* kCsvFilterText = "CSVデータ";

constexpr int kNothingInRange = -985;
constexpr int kFileError = -992;
constexpr int kNoMemory = -999;
constexpr int kNotMade = -1000;
constexpr int kCancelled = -12;
constexpr int kGridItem = 1068;
constexpr LONG kSkippedFlags = 0xFF00;
constexpr LONG kOptionsHook = 0x8000;
constexpr int kHeaderBox = 1234;
constexpr int kLegendBox = 1235;
constexpr int kPrintCommand = 118;
constexpr int kSaveCommand = 7000;
constexpr int kAppendCommand = 7001;

// ---- The text of a data file ----------------------------------------------------------

char separatorFor(int mode, const char* file)
{
    if (mode == -1) {
        const size_t n = file ? std::strlen(file) : 0;
        return n >= 5 && strcasecmp(file + n - 4, ".csv") == 0 ? ',' : '\t';
    }
    return mode == 2 ? '\t' : ',';
}

int firstSetRange(const CountState& record, int ranges)
{
    for (int r = 0; r < ranges; ++r)
        if (validSet(record.sets[r]))
            return r;
    return -1;
}

// The in-range objects of a set (those with no skipped flag), in order, the
// flags read once; none where the set is not valid or its flags cannot be
// read.
std::vector<LONG> inRangeObjects(LONG set)
{
    std::vector<LONG> objects;
    const LONG n = validSet(set) ? OpxBlbObjectCount(set) : 0;
    if (n <= 0)
        return objects;
    std::vector<LONG> objectFlags(static_cast<size_t>(n));
    if (OpxBlbGetObjectData(set, 1, 0, n - 1, objectFlags.data()) != n)
        return objects;
    for (LONG o = 0; o < n; ++o)
        if ((objectFlags[static_cast<size_t>(o)] & kSkippedFlags) == 0)
            objects.push_back(o);
    return objects;
}

// The record's data as the file holds it (after any leading line ends of
// an append), in pieces to be joined in order (the header, then bands of
// lines): 0, or -985 with nothing in range.
int buildDataParts(char sep, const CountState* record, LONG flags, std::vector<std::string>& parts)
{
    parts.clear();
    std::string out; // the header
    if (!record)
        return kNothingInRange;
    const int ranges = static_cast<int>(std::clamp<LONG>(record->rangeCount, 0, kRanges));
    const int first = firstSetRange(*record, ranges);
    if (first < 0)
        return kNothingInRange;

    LONG ids[kMeas] = {};
    const LONG measured = std::clamp<LONG>(OpxBlbParam(record->sets[first], 11, 0, 0, ids), 0, kMeas);

    // The in-range objects of every range, their flags read once per set.
    struct RangeRows {
        int range;
        LONG set;
        std::vector<LONG> objects;
    };
    std::vector<RangeRows> rows;
    size_t total = 0;
    for (int r = 0; r < ranges; ++r) {
        const LONG set = record->sets[r];
        RangeRows rr {r, set, inRangeObjects(set)};
        if (rr.objects.empty())
            continue;
        total += rr.objects.size();
        rows.push_back(std::move(rr));
    }
    if (total == 0)
        return kNothingInRange;

    const bool labels = (flags & S_Y_AXIS) != 0;
    const bool several = ranges > 1;
    const WORD format = static_cast<WORD>(FTOA_FORMAT(10, 0) | (tool().decimalComma ? FTOA_COMMA : 0));
    char field[64];
    if (flags & S_HEADER) {
        std::snprintf(field, sizeof field, "#Total Count:%c%zu\r\n\r\n", sep, total);
        out += field;
        if (labels) {
            out += several ? " Obj# (Rge)" : " Obj#";
            out += sep;
        }
        for (LONG m = 0; m < measured; ++m) {
            if (m > 0)
                out += sep;
            std::snprintf(field, sizeof field, "%9s", measName(static_cast<int>(ids[m])).c_str());
            out += field;
        }
        out += "\r\n\r\n";
    }
    // The values first, all on this thread and a measurement of a range at
    // a time (a set serves one thread at a time), then the lines formatted
    // in bands of rows on several threads; the bands are kept in order, so
    // the text is the same whatever the number of threads.
    struct Row {
        LONG set, object;
        int range;
    };
    std::vector<Row> list;
    list.reserve(total);
    for (const RangeRows& rr : rows)
        for (LONG o : rr.objects)
            list.push_back({rr.set, o, rr.range});
    const size_t columns = static_cast<size_t>(measured);
    std::vector<double> values(list.size() * columns, 0.0);
    {
        std::vector<double> column;
        size_t firstRow = 0;
        for (const RangeRows& rr : rows) {
            const size_t n = rr.objects.size();
            column.resize(n);
            for (size_t m = 0; m < columns; ++m) {
                // A measurement the set cannot give is written as 0.
                if (OpxBlbMeasureObjects(
                        rr.set, static_cast<int>(ids[m]), rr.objects.data(), static_cast<LONG>(n), column.data())
                    != 0)
                    continue;
                for (size_t i = 0; i < n; ++i)
                    values[(firstRow + i) * columns + m] = column[i];
            }
            firstRow += n;
        }
    }
    const auto formatRows = [&](size_t first, size_t last, std::string& text) {
        // A line: the label (at most 31 characters), at most 16 a value with
        // its separator, the line end.
        std::vector<char> line(48 + columns * 16);
        text.reserve((last - first) * (columns * 10 + 14));
        char value[32];
        for (size_t i = first; i < last; ++i) {
            char* p = line.data();
            if (labels) {
                const long number = static_cast<long>(list[i].object) + 1;
                const int n = several ? std::snprintf(p, 32, "%5ld (%2d)%c", number, list[i].range + 1, sep)
                                      : std::snprintf(p, 32, "%5ld%c", number, sep);
                p += std::clamp(n, 0, 31);
            }
            for (size_t m = 0; m < columns; ++m) {
                ftoa(values[i * columns + m], value, format);
                const size_t len = strnlen(value, 15);
                if (m > 0)
                    *p++ = sep;
                for (size_t k = len; k < 9; ++k)
                    *p++ = ' ';
                std::memcpy(p, value, len);
                p += len;
            }
            *p++ = '\r';
            *p++ = '\n';
            text.append(line.data(), static_cast<size_t>(p - line.data()));
        }
    };
    constexpr size_t kBandRows = 1024;
    const size_t bands = (list.size() + kBandRows - 1) / kBandRows;
    parts.resize(1 + bands);
    parts[0] = std::move(out);
    // Each band into a string of its own: neighbouring strings of `parts`
    // share cache lines.
    std::atomic<bool> failed {false};
    vtimg::forEachBand(static_cast<int>(list.size()), static_cast<int>(kBandRows), [&](int band, int y0, int y1) {
        try {
            std::string text;
            formatRows(static_cast<size_t>(y0), static_cast<size_t>(y1), text);
            parts[1 + static_cast<size_t>(band)] = std::move(text);
        } catch (...) {
            failed = true;
        }
    });
    if (failed)
        throw std::bad_alloc();
    return 0;
}

// The record's data as one text: 0, or -985 with nothing in range.
int buildDataText(char sep, const CountState* record, LONG flags, std::string& out)
{
    std::vector<std::string> parts;
    const int r = buildDataParts(sep, record, flags, parts);
    out.clear();
    size_t size = 0;
    for (const std::string& part : parts)
        size += part.size();
    out.reserve(size);
    for (const std::string& part : parts)
        out += part;
    return r;
}

// Opens the safe writer on `file`; with `append` and an existing file its
// content comes first, then two line ends when `gap` asks.  False on any
// failure (nothing is left behind).
bool openForOutput(vtbase::SafeFile& out, const char* file, bool append, bool gap)
{
    if (!file || !*file)
        return false;
    return vtbase::openAfterExisting(out, file, append, gap ? "\r\n\r\n" : "") == 0;
}

int writeDataFile(int separatorMode, const char* file, const CountState* record, LONG flags)
{
    std::vector<std::string> parts;
    if (const int r = buildDataParts(separatorFor(separatorMode, file), record, flags, parts))
        return r;
    vtbase::SafeFile out;
    if (!openForOutput(out, file, (flags & S_APPEND) != 0, (flags & S_HEADER) != 0))
        return kFileError;
    for (const std::string& part : parts)
        out.write(part);
    return out.commit() == 0 ? 0 : kFileError;
}

// ---- The clipboard ---------------------------------------------------------------------

// The data as text (tab-separated) on the clipboard, and to the
// spreadsheet with S_DDE: 0, -985, or -999 when the clipboard took nothing.
int copyDataText(const CountState* record, LONG flags)
{
    WaitCursor wait;
    std::string text;
    if (const int r = buildDataText('\t', record, flags & ~S_APPEND, text))
        return r;
    if (!pfx::putTextOnClipboard(tool().app, text))
        return kNoMemory;
    if (flags & S_DDE)
        DDEclipboard();
    return 0;
}

// ---- Tables -------------------------------------------------------------------------------

LONG gridOptions(LONG flags)
{
    return GridOptionsFromOutputFlags(flags) | (tool().decimalComma ? GRID_SAVE_DECIMAL_COMMA : 0);
}

// A grid of the record's in-range objects in a hidden window of its own, as
// the data list shows them: one row per object, one column per measured
// measurement.  Used to print the data when no data list is open.
class TemporaryDataGrid {
public:
    explicit TemporaryDataGrid(const CountState& record)
    {
        const int ranges = static_cast<int>(std::clamp<LONG>(record.rangeCount, 0, kRanges));
        const int first = firstSetRange(record, ranges);
        if (first < 0)
            return;
        LONG ids[kMeas] = {};
        const LONG measured = std::clamp<LONG>(OpxBlbParam(record.sets[first], 11, 0, 0, ids), 0, kMeas);
        for (LONG m = 0; m < measured; ++m) {
            m_columnData.push_back(static_cast<int>(ids[m]));
            m_columnNames.push_back(measName(static_cast<int>(ids[m])));
        }
        for (int r = 0; r < ranges; ++r) {
            const LONG set = record.sets[r];
            for (LONG o : inRangeObjects(set)) {
                char title[32];
                if (ranges > 1)
                    std::snprintf(title, sizeof title, "%5ld (%2d)", static_cast<long>(o) + 1, r + 1);
                else
                    std::snprintf(title, sizeof title, "%5ld", static_cast<long>(o) + 1);
                m_rowNames.emplace_back(title);
                for (int id : m_columnData) {
                    double v = 0.0;
                    OpxBlbMeasure(set, id, o, &v);
                    m_values.push_back(static_cast<float>(v));
                }
            }
        }
        if (m_rowNames.empty() || m_columnData.empty())
            return;
        for (const std::string& s : m_columnNames)
            m_columnTitles.push_back(s.c_str());
        for (const std::string& s : m_rowNames)
            m_rowTitles.push_back(s.c_str());
        m_caption = text(ranges > 1 ? 20107 : 20106);
        if (m_caption.empty())
            m_caption = ranges > 1 ? "Obj.# (Rge)" : "Obj.#";
        m_window = CreateWindowEx(0, "STATIC", text(kSaveDataTitle).c_str(), WS_POPUP, 0, 0, 600, 400, tool().app,
            nullptr, tool().instance, nullptr);
        if (!m_window)
            return;
        CreateWindowEx(0, "STATIC", "", WS_CHILD, 0, 0, 600, 400, m_window,
            reinterpret_cast<HMENU>(static_cast<INT_PTR>(kGridItem)), tool().instance, nullptr);
        GridDesc d {};
        d.columns = static_cast<int>(m_columnData.size());
        d.rows = static_cast<int>(m_rowNames.size());
        d.cellWidth = 13;
        d.rowTitleWidth = ranges > 1 ? 11 : 6;
        d.values = m_values.data();
        d.columnTitles = m_columnTitles.data();
        d.columnData = m_columnData.data();
        d.rowTitles = m_rowTitles.data();
        d.rowFlags = 0x105;
        d.caption = m_caption.c_str();
        m_item = GridCreate(m_window, kGridItem, &d);
    }
    ~TemporaryDataGrid()
    {
        if (m_item)
            GridDestroy(m_item);
        if (m_window)
            DestroyWindow(m_window);
    }
    TemporaryDataGrid(const TemporaryDataGrid&) = delete;
    TemporaryDataGrid& operator=(const TemporaryDataGrid&) = delete;
    HWND item() const { return m_item; }

private:
    std::vector<int> m_columnData;
    std::vector<std::string> m_columnNames, m_rowNames;
    std::vector<const char*> m_columnTitles, m_rowTitles;
    std::vector<float> m_values;
    std::string m_caption;
    HWND m_window = nullptr;
    HWND m_item = nullptr;
};

// 0 when printed, -985 with nothing in range, -1000 when it failed.
int printDataGrid(const CountState& record)
{
    WaitCursor wait;
    TemporaryDataGrid grid(record);
    if (!grid.item())
        return kNothingInRange;
    return GridPrint(grid.item()) == 1 ? 0 : kNotMade;
}

// ---- The file dialog ------------------------------------------------------------------------

struct Filter {
    UINT textId; // 0: kCsvFilterText
    const char* pattern;
};

std::vector<Filter> filtersFor(UINT titleId)
{
    switch (titleId) {
    case 20027:
    case 20028:
        return {{20297, "*.cnt;*.txt"}, {0, "*.csv"}};
    case 20029:
        return {{20294, "*.scl"}, {20295, "*.out"}, {20298, "*.*"}};
    case 20033:
        return {{20294, "*.scl"}, {20295, "*.out"}};
    case 20030:
        return {{20294, "*.scl"}, {20295, "*.out"}, {20296, "*.txt"}};
    case 20031:
    case 20032:
        return {{20291, "*.env"}};
    case 20034:
    case 20035:
    case 20036:
    case 20037:
    case 20038:
    case 20185:
    case 20186:
        return {{20297, "*.cnt"}};
    default:
        return {};
    }
}

// The last name chosen in the dialog, without folder and extension.
struct ExportChoices {
    std::string lastName = "data";
    LONG outputFlags = 0x8900;
};

ExportChoices& choices()
{
    return tool().dataExportPart.as<ExportChoices>();
}

std::string& lastName()
{
    return choices().lastName;
}

std::string withoutExtension(std::string name)
{
    const size_t slash = name.find_last_of("/\\");
    if (slash != std::string::npos)
        name.erase(0, slash + 1);
    if (const size_t dot = name.find_last_of('.'); dot != std::string::npos && dot > 0)
        name.resize(dot);
    return name;
}

// ---- The options hook -----------------------------------------------------------------------

constexpr UINT kInitDoneNotification = static_cast<UINT>(-601); // CDN_INITDONE
constexpr UINT kFileOkNotification = static_cast<UINT>(-606);   // CDN_FILEOK
constexpr int kBoxHeight = 16;
constexpr int kBoxWidth = 110;
constexpr int kExplorerGrowth = 41;

RECT childRect(HWND parent, HWND child)
{
    RECT r {};
    GetWindowRect(child, &r);
    POINT a {r.left, r.top}, b {r.right, r.bottom};
    ScreenToClient(parent, &a);
    ScreenToClient(parent, &b);
    return RECT {a.x, a.y, b.x, b.y};
}

void addBox(HWND parent, int id, UINT textId, int x, int y, bool checked)
{
    HWND box
        = CreateWindowEx(0, "BUTTON", text(textId).c_str(), WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX, x, y,
            kBoxWidth, kBoxHeight, parent, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), tool().instance, nullptr);
    if (!box)
        return;
    if (HFONT font = reinterpret_cast<HFONT>(SendMessage(parent, WM_GETFONT, 0, 0)))
        SendMessage(box, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
    SendMessage(box, BM_SETCHECK, checked ? BST_CHECKED : BST_UNCHECKED, 0);
}

void growWindow(HWND window, int dy)
{
    RECT r {};
    GetWindowRect(window, &r);
    SetWindowPos(window, nullptr, 0, 0, r.right - r.left, r.bottom - r.top + dy, SWP_NOMOVE | SWP_NOZORDER);
}

// The old-style dialog: the boxes below OK and Cancel, one under the other.
void addBoxesOldStyle(HWND dialog)
{
    HWND ok = GetDlgItem(dialog, IDOK);
    HWND cancel = GetDlgItem(dialog, IDCANCEL);
    RECT a = ok ? childRect(dialog, ok) : RECT {8, 8, 80, 30};
    RECT b = cancel ? childRect(dialog, cancel) : a;
    const int x = std::min(a.left, b.left);
    const int y = std::max(a.bottom, b.bottom) + 6;
    const LONG flags = dataOutputFlags();
    addBox(dialog, kHeaderBox, kHeaderBoxText, x, y, (flags & S_HEADER) != 0);
    addBox(dialog, kLegendBox, kLegendBoxText, x, y + kBoxHeight + 4, (flags & S_Y_AXIS) != 0);
    RECT client {};
    GetClientRect(dialog, &client);
    const int needed = y + 2 * kBoxHeight + 12 - client.bottom;
    if (needed > 0)
        growWindow(dialog, needed);
}

// The Explorer-style dialog: it grows by 41 pixels and the boxes sit below
// its Cancel button, side by side.
void addBoxesExplorer(HWND hook)
{
    HWND dialog = GetParent(hook) ? GetParent(hook) : hook;
    HWND cancel = GetDlgItem(dialog, IDCANCEL);
    RECT client {};
    GetClientRect(dialog, &client);
    RECT c = cancel ? childRect(dialog, cancel)
                    : RECT {client.right - 88, client.bottom - 30, client.right - 8, client.bottom - 8};
    growWindow(dialog, kExplorerGrowth);
    const int y = c.bottom + (kExplorerGrowth - kBoxHeight) / 2;
    const int right = c.right;
    const LONG flags = dataOutputFlags();
    addBox(dialog, kHeaderBox, kHeaderBoxText, right - 2 * kBoxWidth - 8, y, (flags & S_HEADER) != 0);
    addBox(dialog, kLegendBox, kLegendBoxText, right - kBoxWidth, y, (flags & S_Y_AXIS) != 0);
}

void toggle(int id)
{
    dataOutputFlags() ^= id == kHeaderBox ? S_HEADER : S_Y_AXIS;
}

// The Explorer-style boxes live on the dialog, whose commands the hook
// does not see: their states are taken when the user confirms.
void takeBoxStates(HWND dialog)
{
    LONG& flags = dataOutputFlags();
    static const std::pair<int, LONG> kBoxes[] = {{kHeaderBox, S_HEADER}, {kLegendBox, S_Y_AXIS}};
    for (const auto& [id, bit] : kBoxes)
        if (HWND box = GetDlgItem(dialog, id)) {
            const bool on = SendMessage(box, BM_GETCHECK, 0, 0) == BST_CHECKED;
            flags = on ? (flags | bit) : (flags & ~bit);
        }
}

UINT_PTR fileOptionsHook(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    const bool explorer = GetGuiStyle() == VT_GUISTYLE_WIN95;
    switch (message) {
    case WM_INITDIALOG:
        if (!explorer)
            addBoxesOldStyle(dialog);
        return TRUE;
    case WM_NOTIFY: {
        const auto* header = reinterpret_cast<const NMHDR*>(lParam);
        if (!explorer || !header)
            return 0;
        if (header->code == kInitDoneNotification)
            addBoxesExplorer(dialog);
        else if (header->code == kFileOkNotification)
            takeBoxStates(GetParent(dialog) ? GetParent(dialog) : dialog);
        return 0;
    }
    case WM_COMMAND:
        if ((LOWORD(wParam) == kHeaderBox || LOWORD(wParam) == kLegendBox) && HIWORD(wParam) == BN_CLICKED) {
            toggle(LOWORD(wParam));
            return TRUE;
        }
        return 0;
    default:
        return 0;
    }
}

// ---- The macro command ---------------------------------------------------------------------

HWND messageOwner()
{
    Tool& t = tool();
    return t.mainWindow ? t.mainWindow : t.app;
}

void reportWriteError(const std::string& file)
{
    messageBox(messageOwner(), text(kWriteErrorText) + file, MB_OK | MB_ICONEXCLAMATION);
}

LONG saveDataCommand(const MacroCall& c)
{
    const std::string file = argText(c, 0);
    const LONG flags = argU16(c, 1);
    if (!activeWindow())
        return sayNoObjects("VtBlbSaveData", kNoWindow);
    CountState* record = activeRecord();
    if (!hasValidSet(record))
        return sayNoObjects("VtBlbSaveData", kNoSet);
    Tool& t = tool();
    const bool stats = (flags & S_STATS) != 0;
    const bool list = !stats && (flags & S_RANGE) == 0;
    const bool printer = (flags & S_PRINTER) != 0;
    const bool copy = (flags & (S_CLIPBOARD | S_DDE)) != 0;
    const bool asking = templateMode();
    HWND& slotOf = stats ? t.statistics : list ? t.dataList : t.rangeStatistics;
    const bool wasOpen = slotOf != nullptr;
    if (!wasOpen) {
        if (stats)
            OpenStatisticsList();
        else if (list)
            OpenDataList();
        else
            ShowClassTable(record, 2);
    }
    HWND window = slotOf;
    LONG result = 0;
    if (printer) {
        if (window)
            SendMessage(window, WM_COMMAND, kPrintCommand, 0);
        else
            result = list ? printDataGrid(*record) : kNotMade;
    } else if (copy) {
        if (list) {
            result = copyDataText(record, flags);
        } else if (window && CopyTable(window, kGridItem, flags) == 0) {
            if (flags & S_DDE)
                DDEclipboard();
        } else {
            result = kNotMade;
        }
    } else if (asking) {
        const bool append = (flags & S_APPEND) != 0;
        if (window) {
            SendMessage(window, WM_COMMAND, append ? kAppendCommand : kSaveCommand, flags);
        } else if (list) {
            std::string name = file;
            int mode = -1;
            if (!ChooseDataFile(messageOwner(), name, append ? kAppendDataTitle : kSaveDataTitle,
                    kOptionsHook | (append ? 2u : 0u), &mode))
                result = kCancelled;
            else
                result = WriteDataFile(
                    mode, name.c_str(), record, (dataOutputFlags() & ~kOptionsHook) | (flags & S_APPEND));
            if (result == kFileError)
                reportWriteError(name);
        } else {
            result = kNotMade;
        }
    } else if (file.empty()) {
        result = sayFailure("VtBlbSaveData", kBadArgument, "no file name is given");
    } else if (list) {
        result = WriteDataFile(-1, file.c_str(), record, flags);
        if (result == kFileError)
            reportWriteError(file);
    } else {
        result = window ? SaveTable(window, file.c_str(), flags) : kNotMade;
        if (result == kFileError)
            reportWriteError(file);
    }
    if (!wasOpen && (printer || stats || (flags & S_RANGE) || asking) && slotOf)
        SendMessage(slotOf, WM_CLOSE, 0, 0);
    // Objects, but none of them in range: nothing to save, copy or print,
    // as without objects.
    if (result == kNothingInRange)
        return sayFailure("VtBlbSaveData", kNoSet, "no counted object is in range; nothing was written");
    return result == kFileError ? fileRefused(result) : result;
}

void printFromMenu()
{
    CountState* r = activeRecord();
    if (!hasValidSet(r))
        return;
    if (printDataGrid(*r) == 0)
        RecordSaveData("", S_PRINTER);
}

} // namespace

LONG& dataOutputFlags()
{
    return choices().outputFlags;
}

void RecordSaveData(const char* file, LONG flags)
{
    static const std::pair<LONG, const char*> kNames[]
        = {{S_APPEND, "S_APPEND"}, {S_STATS, "S_STATS"}, {S_DATA, "S_DATA"}, {S_RANGE, "S_RANGE"},
            {S_CLIPBOARD, "S_CLIPBOARD"}, {S_HEADER, "S_HEADER"}, {S_LEGEND, "S_LEGEND"}, {S_X_AXIS, "S_X_AXIS"},
            {S_Y_AXIS, "S_Y_AXIS"}, {S_DDE, "S_DDE"}, {S_PRINTER, "S_PRINTER"}};
    std::string names;
    for (const auto& [bit, name] : kNames)
        if (flags & bit) {
            names += '+';
            names += name;
        }
    if (names.empty())
        names = "0";
    else
        names[0] = ' ';
    record("VtBlbSaveData(\"" + std::string(file ? file : "") + "\", " + names + ")");
}

LONG GridOptionsFromOutputFlags(LONG flags)
{
    LONG options = (flags & (S_HEADER | S_LEGEND)) ? 0x03 : 0x0B;
    if (flags & (S_LEGEND | S_X_AXIS))
        options &= ~0x01;
    if (flags & (S_LEGEND | S_Y_AXIS))
        options &= ~0x02;
    return options;
}

int WriteDataFile(int separatorMode, const char* file, const CountState* record, LONG flags)
{
    try {
        return writeDataFile(separatorMode, file, record, flags);
    } catch (...) {
        return kNoMemory;
    }
}

int SaveData(CountState* record, const char* file, LONG flags, int separatorMode)
{
    WaitCursor wait;
    const int r = WriteDataFile(separatorMode, file, record, flags);
    // A save that failed is not a statement to repeat.
    if (r == 0)
        RecordSaveData(file, (flags & S_APPEND) ? flags : (flags | S_DATA));
    return r;
}

int CopyData(CountState* record, LONG flags)
{
    int r = kNoMemory;
    try {
        r = copyDataText(record, flags);
    } catch (...) {
        r = kNoMemory;
    }
    if (r == 0)
        RecordSaveData("", (flags & S_DDE) ? (S_HEADER | S_Y_AXIS | S_DDE) : (S_CLIPBOARD | S_HEADER | S_Y_AXIS));
    return r;
}

int SaveTable(HWND dialog, const char* file, LONG flags)
{
    HWND item = dialog ? GetDlgItem(dialog, kGridItem) : nullptr;
    if (!item)
        return kFileError;
    WaitCursor wait;
    vtbase::SafeFile out;
    if (!openForOutput(out, file, (flags & S_APPEND) != 0, true))
        return kFileError;
    if (GridSave(item, out.fd(), gridOptions(flags)) != 1)
        out.fail();
    return out.commit() == 0 ? 0 : kFileError;
}

int CopyTable(HWND dialog, int gridId, LONG flags)
{
    HWND item = dialog ? GetDlgItem(dialog, gridId) : nullptr;
    if (!item)
        return kFileError;
    WaitCursor wait;
    return GridToClipboard(item, gridOptions(flags)) == 1 ? 0 : kFileError;
}

bool ChooseDataFile(HWND owner, std::string& name, UINT titleId, UINT flags, int* separatorMode)
{
    if (separatorMode)
        *separatorMode = -1;
    const std::vector<Filter> filters = filtersFor(titleId);
    if (filters.empty())
        return false;
    std::string filter;
    for (const Filter& f : filters) {
        filter += f.textId ? text(f.textId) : std::string(kCsvFilterText);
        filter += " (";
        filter += f.pattern;
        filter += ')';
        filter.push_back('\0');
        filter += f.pattern;
        filter.push_back('\0');
    }
    filter.push_back('\0');
    // The default extension: the first pattern's, unless it is "*.*".
    std::string extension = filters.front().pattern;
    extension
        = extension.substr(2, extension.find(';') == std::string::npos ? std::string::npos : extension.find(';') - 2);
    if (extension == "*")
        extension.clear();

    const std::string folder = fileDialogFolder();
    char file[1024] = {};
    std::snprintf(file, sizeof file, "%s", withoutExtension(lastName()).c_str());
    const std::string title = text(titleId);
    OPENFILENAMEA ofn {};
    ofn.lStructSize = sizeof ofn;
    ofn.hwndOwner = owner;
    ofn.hInstance = tool().instance;
    ofn.lpstrFilter = filter.c_str();
    ofn.nFilterIndex = 1;
    ofn.lpstrFile = file;
    ofn.nMaxFile = sizeof file;
    ofn.lpstrInitialDir = folder.empty() ? nullptr : folder.c_str();
    ofn.lpstrTitle = title.c_str();
    ofn.lpstrDefExt = extension.empty() ? nullptr : extension.c_str();
    const bool open = (flags & 1) != 0;
    const bool append = (flags & 2) != 0;
    ofn.Flags = OFN_PATHMUSTEXIST | OFN_HIDEREADONLY;
    if (open)
        ofn.Flags |= OFN_FILEMUSTEXIST;
    else if (!append)
        ofn.Flags |= OFN_OVERWRITEPROMPT;
    if (flags & kOptionsHook) {
        ofn.Flags |= OFN_ENABLEHOOK | (GetGuiStyle() == VT_GUISTYLE_WIN95 ? OFN_EXPLORER : 0);
        ofn.lpfnHook = &dlgFileOptions;
    }
    const bool wasEnabled = owner && IsWindowEnabled(owner);
    if (wasEnabled)
        EnableWindow(owner, FALSE);
    const BOOL ok = open ? GetOpenFileName(&ofn) : GetSaveFileName(&ofn);
    if (wasEnabled)
        EnableWindow(owner, TRUE);
    if (!ok || !file[0])
        return false;
    name.assign(file, strnlen(file, sizeof file));
    lastName() = withoutExtension(name);
    const size_t slash = name.find_last_of("/\\");
    if (slash != std::string::npos)
        storeFileDialogFolder(name.substr(0, slash));
    return true;
}

void DataCommand(HWND owner, UINT id)
{
    CountState* r = activeRecord();
    const LONG options = dataOutputFlags() & ~kOptionsHook;
    switch (id) {
    case 2000:
    case 2005: {
        if (!hasValidSet(r) || CountInRange(r, kSkippedFlags) <= 0)
            return;
        const bool append = id == 2005;
        std::string name;
        int mode = -1;
        if (!ChooseDataFile(
                owner, name, append ? kAppendDataTitle : kSaveDataTitle, kOptionsHook | (append ? 2u : 0u), &mode))
            return;
        // The options hook may have changed the data options meanwhile.
        const LONG flags = (dataOutputFlags() & ~kOptionsHook) | (append ? S_APPEND : 0);
        if (SaveData(r, name.c_str(), flags, mode) == kFileError)
            messageBox(owner, text(kWriteErrorText) + name, MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    case 2006:
    case 2007:
        if (!hasValidSet(r))
            return;
        if (const int e = CopyData(r, options | (id == 2007 ? S_DDE : 0)); e != 0 && e != kNothingInRange)
            messageBox(owner, kCopyErrorText, MB_OK | MB_ICONEXCLAMATION);
        return;
    case 2008: {
        HWND app = tool().app;
        const bool wasEnabled = owner && IsWindowEnabled(owner);
        if (wasEnabled)
            EnableWindow(owner, FALSE);
        DDEoptions(app);
        if (wasEnabled)
            EnableWindow(owner, TRUE);
        return;
    }
    case 117:
        printFromMenu();
        return;
    default:
        return;
    }
}

namespace {

int dataTextEntry(int separatorMode, const char* file, const CountState* record, LONG flags, std::string& out)
{
    try {
        return buildDataText(separatorFor(separatorMode, file), record, flags, out);
    } catch (...) {
        return kNoMemory;
    }
}

const DataExportEntries kExportEntries {&dataOutputFlags, &RecordSaveData, &GridOptionsFromOutputFlags, &WriteDataFile,
    &SaveData, &CopyData, &SaveTable, &CopyTable, &ChooseDataFile, &DataCommand, &dataTextEntry};

} // namespace

} // namespace blob

PFX_TABLE_EXPORT(blob::DataExportEntries, BlobDataExportEntries, blob::kExportEntries)

PFX_EXPORT(UINT_PTR, dlgFileOptions, (HWND dialog, UINT message, WPARAM wParam, LPARAM lParam),
    (dialog, message, wParam, lParam), 0)
{
    return blob::fileOptionsHook(dialog, message, wParam, lParam);
}

LONG vtblob32::serveVtBlbSaveData(const MacroCall& c)
{
    try {
        return blob::saveDataCommand(c);
    } catch (...) {
        return blob::kNoMemory;
    }
}
