// The report objects of the measurement tool ("MeasurementGrid",
// "FeatureGrid", "StatisticsGrid": the text of the window's tables) and of
// the distance tool ("DistanceGrid", "StatisticsGrid"), registered with the
// report interface by module name.  Without the interface nothing is
// registered and the registration is tried again at the next start.
#include "kspfx/host.h"
#include "reports.h"

#include "featurespage.h"
#include "kspfx/export.h"
#include "kspfx/reportobject.h"
#include "kspfx/reportregister.h"
#include "meas.h"
#include "measdialog.h"
#include "measpage.h"
#include "meastable.h"

#include "ksgrid_grid.h"
#include "vtutil/files.h"

#include <vtsys/winbase.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <span>
#include <string>
#include <vector>

// Both handlers are declared at global scope ahead of the namespace because the registration
// functions take their addresses, while the bodies stand at the end, after the answer functions
// they call.
VT_EXPORT HGLOBAL WINAPI RptObjHandler(const RptObjRequest* request, HWND owner);
VT_EXPORT HGLOBAL WINAPI RptObjHandler2(const RptObjRequest* request, HWND owner);

namespace vtmsur {

namespace {

// The comparison includes the limit: a width of 10 is hidden, 11 is shown.
constexpr int32_t kHiddenWidth = 10; // pixels: a column this narrow is not shown
// The least width, in characters, to which a column that is not last is padded.
constexpr size_t kShortestColumn = 3;

// The position of an entry is the item number itemOf returns, so the order must stay that of
// MeasurementItem.
constexpr pfx::ReportItemText kMeasurementItems[] = {
    {"MeasurementGrid", "測定値の表(&M)", "測定値の表", RPT_KIND_TABLE},
    {"FeatureGrid", "図形の表(&F)", "図形の表", RPT_KIND_TABLE},
    {"StatisticsGrid", "統計の表(&S)", "統計の表", RPT_KIND_TABLE},
};
// DistanceReportText takes position 0 as the distances and the other one as the statistics, so
// this order is fixed too.
constexpr pfx::ReportItemText kDistanceItems[] = {
    {"DistanceGrid", "距離データ表（&D）", "距離データ表", RPT_KIND_TABLE},
    {"StatisticsGrid", "統計の表(&S)", "統計の表", RPT_KIND_TABLE},
};

// The registered objects.  Once registered an object stays until the
// library goes: its handler then leaves with it.
struct Registered {
    pfx::ReportObject measurement;
    pfx::ReportObject distance;
};

// Built on the first call and shared by both registration functions, so the handles outlast a
// single call.
Registered& registered()
{
    static Registered r;
    return r;
}

LONG registerObject(const char* title, std::span<const pfx::ReportItemText> items, RptObjHandlerProc handler)
{
    return pfx::registerReportObject<RptObjectDesc, RptItem, RptObjHandlerProc>(
        title, items, handler, tool().mainWindow());
}

// The first of the names that occurs in the requested one, -1 for none.
template<size_t N> int itemOf(const RptObjRequest& request, const pfx::ReportItemText (&items)[N])
{
    // A null name is treated as empty and matches no item. Callers rely on this: an item number of
    // 0 or more proves that requestedName is not null.
    const char* requested = request.requestedName ? request.requestedName : "";
    // The match is a case-sensitive substring search, so text around the name does no harm. If
    // several names occur, the earliest in the table wins, not the earliest in the request.
    for (size_t i = 0; i < N; ++i)
        if (std::strstr(requested, items[i].name))
            return static_cast<int>(i);
    return -1;
}

// The value 1 is only a yes mark and not a memory block, so it must never be locked or freed.
HGLOBAL available(bool yes)
{
    return yes ? reinterpret_cast<HGLOBAL>(static_cast<intptr_t>(1)) : nullptr;
}

// The characters of an 8-bit text holding UTF-8: the bytes that begin one.
size_t characters(const std::string& text)
{
    // Continuation bytes have the form 10xxxxxx and are left out. For example, "測定値" is nine bytes
    // but counts as three characters, which keeps the padding right for Japanese text.
    return static_cast<size_t>(
        std::count_if(text.begin(), text.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

// ---- The measurement tool's tables ----

enum MeasurementItem : int { kMeasurementGrid = 0, kFeatureGrid = 1, kStatisticsGrid = 2 };

// The measurement table depends on its own rows, the other two on the document having features.
// Statistics also need the features page to exist and show them.
bool hasData(MeasurementTask& task, int item)
{
    MeasurementDocument* d = TableDocument(task);
    if (!d)
        return false;
    if (item == kMeasurementGrid)
        return !TableRowsOf(task, d).empty();
    if (d->Count() == 0)
        return false;
    if (item == kFeatureGrid)
        return true;
    const auto* page = dynamic_cast<const FeaturesTablePage*>(FeaturesPageOf(task));
    return page && page->StatisticsShown();
}

std::string blockText(HGLOBAL block)
{
    std::string text;
    if (const char* p = static_cast<const char*>(GlobalLock(block))) {
        // The length is bounded by the block's size, so a text without a terminator is not read
        // past its end. The block stays the caller's to free.
        text.assign(p, strnlen(p, GlobalSize(block)));
        GlobalUnlock(block);
    }
    return text;
}

// The text of a table, its page shown for it and the page shown before
// shown again; empty when the page or its grid is not there.
std::string tableText(MeasurementTask& task, int item)
{
    MeasurementDialog* window = WindowOf(task);
    if (!window)
        return {};
    const int page = item == kMeasurementGrid ? kPageMeasurements : kPageFeatures;
    // The returned page is kept so that it can be shown again below. A negative value means there
    // is none to go back to.
    const int was = window->SwitchPage(page);
    HWND grid = nullptr;
    std::vector<int32_t> widths;
    if (item == kMeasurementGrid) {
        auto* p = dynamic_cast<MeasurementTablePage*>(MeasurementsPageOf(task));
        if (p && p->Window()) {
            grid = p->Grid();
            const ColumnWidths all = p->Widths();
            // The number of columns depends on the pass/fail type shown. Clamping it to 0 to 8
            // keeps the copied range within the widths.
            const size_t shown = static_cast<size_t>(std::clamp(TableColumnCount(p->ShownPassFailType()), 0, 8));
            widths.assign(all.begin(), all.begin() + static_cast<std::ptrdiff_t>(shown));
        }
    } else {
        auto* p = dynamic_cast<FeaturesTablePage*>(FeaturesPageOf(task));
        if (p && p->Window()) {
            grid = item == kFeatureGrid ? p->FeatureGrid() : p->StatisticsGrid();
            // The feature and statistics tables both use the page's one set of column widths.
            widths.assign(p->ColumnWidths().begin(), p->ColumnWidths().end());
        }
    }
    std::string text;
    if (grid && IsWindow(grid))
        if (HGLOBAL raw = GridToHandle(grid, GRID_SAVE_NO_PADDING)) {
            // The text is copied out before the block is freed; the grid's block belongs to this
            // function.
            text = blockText(raw);
            GlobalFree(raw);
        }
    // Runs after the grid has been read, and also when no grid was found, so a failed request does
    // not leave the user on another page.
    if (was >= 0 && was != page)
        window->SwitchPage(was);
    return text.empty() ? std::string() : ReportGridText(text, widths);
}

// ---- The distance tool's tables ----

std::string formatted(double value, bool comma)
{
    char buffer[48] = {};
    ftoa(value, buffer, static_cast<WORD>(9 | (comma ? FTOA_COMMA : 0)));
    return buffer;
}

} // namespace

// Splits the text into cells, measures each column, then writes the shown columns padded to equal
// length. With widths 50, 10, 60 the line "ab", "x", "cde" loses "x"; "ab" is padded to three
// characters and followed by a tab, and "cde" ends the line bare.
std::string ReportGridText(const std::string& gridText, const std::vector<int32_t>& widths)
{
    // The lines, each its cells and the line end that follows them.
    struct Line {
        std::vector<std::string> cells;
        std::string end;
    };
    std::vector<Line> lines;
    const size_t columns = widths.size();
    size_t at = 0;
    while (at < gridText.size()) {
        const size_t stop = gridText.find_first_of("\r\n", at);
        const std::string body = gridText.substr(at, stop == std::string::npos ? std::string::npos : stop - at);
        Line line;
        // Cells beyond the known widths are dropped. This keeps every later index into widths and
        // longest in range; with no widths at all, only the line ends are left.
        for (size_t from = 0; line.cells.size() < columns;) {
            const size_t tab = body.find('\t', from);
            line.cells.push_back(body.substr(from, tab == std::string::npos ? std::string::npos : tab - from));
            if (tab == std::string::npos)
                break;
            from = tab + 1;
        }
        if (stop == std::string::npos) {
            at = gridText.size();
        } else {
            // A whole run of CR and LF is taken as one line end and written back unchanged.
            // "a\r\n\r\nb" thus gives two lines, the first ending in "\r\n\r\n", and the blank
            // line survives.
            const size_t endStop = gridText.find_first_not_of("\r\n", stop);
            line.end = gridText.substr(stop, endStop == std::string::npos ? std::string::npos : endStop - stop);
            at = endStop == std::string::npos ? gridText.size() : endStop;
        }
        lines.push_back(std::move(line));
    }
    // Each maximum covers all lines, so the unsigned subtraction in the padding below cannot wrap.
    std::vector<size_t> longest(columns, kShortestColumn);
    for (const Line& line : lines)
        for (size_t c = 0; c < line.cells.size(); ++c)
            longest[c] = std::max(longest[c], characters(line.cells[c]));
    std::string out;
    for (const Line& line : lines) {
        size_t last = line.cells.size();
        // Hidden columns at the end are cut first, so that the last shown cell gets neither
        // padding nor a trailing tab. Hidden columns further left are skipped in the loop.
        while (last > 0 && widths[last - 1] <= kHiddenWidth)
            --last;
        for (size_t c = 0; c < last; ++c) {
            if (widths[c] <= kHiddenWidth)
                continue;
            out += line.cells[c];
            if (c + 1 < last) {
                out.append(longest[c] - characters(line.cells[c]), ' ');
                out += '\t';
            }
        }
        out += line.end;
    }
    return out;
}

// A positive handle means registered, and further calls then do nothing. Otherwise the result is
// stored again, so a failed attempt can be repeated.
bool RegisterMeasurementReport()
{
    Registered& r = registered();
    if (r.measurement.handle <= 0)
        r.measurement.handle = registerObject("ﾏﾆｭｱﾙ測定", kMeasurementItems, &RptObjHandler);
    return r.measurement.handle > 0;
}

HGLOBAL AnswerMeasurementReport(const RptObjRequest* request)
{
    if (!request)
        return nullptr;
    // Passing false, unlike the registration side's needs, keeps a mere report request from
    // creating a task; without one there is nothing to report.
    MeasurementTask* task = tool().task(false);
    if (!task || !PartsOf(*task, false))
        return nullptr;
    const int item = itemOf(*request, kMeasurementItems);
    if (item < 0)
        return nullptr;
    const bool has = hasData(*task, item);
    // Availability is answered before any text is built, so asking for it does not switch the
    // window's pages.
    if (request->request == RPTREQ_AVAILABLE)
        return available(has);
    // In this format the answer is the requested name itself, not the table, and it is given even
    // when there is no data.
    if (request->format == CF_TEXT)
        return pfx::ReportTextBlock(request->requestedName);
    if (!has)
        return nullptr;
    const std::string text = tableText(*task, item);
    return text.empty() ? nullptr : pfx::ReportTextBlock(text);
}

std::string DistanceReportText(const std::string& requested, const DistanceList& list)
{
    // A request is made up from the name so that itemOf can be used. It points into requested,
    // which outlives it.
    RptObjRequest request {RPTREQ_TABLE, CF_OEMTEXT, requested.c_str(), ""};
    const int item = itemOf(request, kDistanceItems);
    if (item < 0 || !list.hasSet || list.items.empty())
        return {};
    std::string text;
    if (item == 0) {
        // A distance named "L1" with the text "2.50" and the unit "mm" gives "L1", a tab and "2.50
        // mm", or just "2.50" when units are off.
        for (const DistanceItem& d : list.items)
            text += d.name + "\t" + d.lengthText + (list.showUnits ? " " + d.unit : std::string()) + "\n";
        return text;
    }
    // Entries 1 to 7 are printed in the order below; entry 0 is not. The sample count is marked as
    // having no unit.
    const std::array<double, 8> st = DistanceStatistics(list);
    const struct {
        const char* label;
        double value;
        bool unit;
    } rows[] = {
        {"最小", st[1], true},
        {"最大", st[2], true},
        {"レンジ", st[3], true},
        {"平均", st[4], true},
        {"標準偏差", st[5], true},
        {"合計", st[6], true},
        {"サンプル数", st[7], false},
    };
    // The first distance's unit stands for the whole list. Reading it needs a list that is not
    // empty, which was checked above.
    const std::string& unit = list.items.front().unit;
    for (const auto& row : rows)
        text += std::string(row.label) + "\t" + formatted(row.value, list.commaDecimal)
            + (list.showUnits && row.unit ? " " + unit : std::string()) + "\n";
    return text;
}

// A null list means there are no distances to report, and even the availability question is then
// answered with null.
HGLOBAL AnswerDistanceReport(const RptObjRequest* request, const DistanceList* list)
{
    if (!request || !list)
        return nullptr;
    const int item = itemOf(*request, kDistanceItems);
    if (item < 0)
        return nullptr;
    // The same condition as in DistanceReportText, so availability and the text agree; keep the
    // two in step.
    const bool has = list->hasSet && !list->items.empty();
    if (request->request == RPTREQ_AVAILABLE)
        return available(has);
    if (request->format == CF_TEXT)
        return pfx::ReportTextBlock(request->requestedName);
    // The name is not null here, because itemOf found an item in it; a string could not be built
    // from null.
    const std::string text = DistanceReportText(request->requestedName, *list);
    return text.empty() ? nullptr : pfx::ReportTextBlock(text);
}

// The distance tool has its own handle and handler, so either report can be registered while the
// other has failed.
bool RegisterDistanceReport()
{
    Registered& r = registered();
    if (r.distance.handle <= 0)
        r.distance.handle = registerObject("距離", kDistanceItems, &RptObjHandler2);
    return r.distance.handle > 0;
}

} // namespace vtmsur

PFX_EXPORT(
    HGLOBAL, RptObjHandler, (const RptObjRequest* request, [[maybe_unused]] HWND owner), (request, owner), nullptr)
{
    return vtmsur::AnswerMeasurementReport(request);
}

PFX_EXPORT(
    HGLOBAL, RptObjHandler2, (const RptObjRequest* request, [[maybe_unused]] HWND owner), (request, owner), nullptr)
{
    // The list lives only for this call and is filled afresh for each request. When the active
    // image yields no distances, null is passed on in its place.
    vtmsur::DistanceList list;
    return vtmsur::AnswerDistanceReport(request, vtmsur::ActiveImageDistances(list) ? &list : nullptr);
}
