// The data-collector source of the tool: the data sets registered with the
// data collector (VTDATA32, reached by module name when it is installed),
// and the handler that describes, fetches, enables and shows them.  Nothing
// of a request is trusted: the value type and the number of values it
// carries must be those of the description before anything is written.
#include "blob.h"
#include "kspfx/collectorsource.h"
#include "kspfx/export.h"

#include "kspfx/host.h"
#include "collector.h"
#include "histogram.h"
#include "popdens.h"

#include "ksgrid_grid.h"
#include "vtproto/apprequest.h"

#include <vtsys/winbase.h>
#include <vtsys/winuser.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

namespace blob {

namespace {

const VtStringEntry kStrings[] = {
    {20207, "ｶｳﾝﾄ/ｻｲｽﾞ"},
    {20208, "ｶｳﾝﾄ数"},
    {20209, "ｵﾌﾞｼﾞｪｸﾄ合計数"},
    {20210, "分類"},
    {20211, "ｸﾗｽ別ｵﾌﾞｼﾞｪｸﾄ数"},
    {20212, "ｸﾗｽ別比率"},
    {20213, "ﾚﾝｼﾞ"},
    {20214, "Number of"},
    {20215, "ﾚﾝｼﾞ別ｵﾌﾞｼﾞｪｸﾄ数"},
    {20216, "ﾚﾝｼﾞ別比率"},
    {20217, "値"},
    {20218, "最小値"},
    {20219, "最大値"},
    {20220, "平均値"},
    {20221, "範囲"},
    {20222, "標準偏差"},
    {20223, "合計"},
    {20224, "ｸﾗｽ平均"},
    {20225, "ｸﾗｽ合計"},
    {20226, "ﾚﾝｼﾞ平均"},
    {20227, "ﾚﾝｼﾞ合計"},
    {20303, "測定フレーム"},
    {20306, "ｸﾗｽﾀ"},
    {20308, "Pop. Density Sites"},
    {20309, "Pop. Density Objects"},
    {20310, "Pop. Density Area"},
    {20311, "Pop. Raw Density"},
    {20312, "Pop. Corr. Density"},
    {20330, "データ収集には最初の 60000 個のｵﾌﾞｼﾞｪｸﾄの値だけが渡されました"},
};
const StringTable g_strings(kStrings);

constexpr const char* kSource = "Count_Size";
constexpr LONG kInRange = 0xFF00;     // objects kept by the filters and not excluded
constexpr LONG kFilteredOut = 0x4000; // the filter ranges dropped the object
constexpr int kDataListGrid = 1068;
constexpr UINT kDataListRefresh = 1034;
constexpr int kOutlinePoints = 32000;

// A text of the table, or the given one while the file that owns it has
// not registered it.
std::string textOr(UINT id, const char* fallback)
{
    std::string s = text(id);
    return s.empty() ? std::string(fallback) : s;
}

// A sub-label list: the texts one after another, each ended by NUL, and
// the empty text at the end.
std::string subLabels(const std::vector<std::string>& texts)
{
    std::string list;
    for (const std::string& t : texts) {
        list += t;
        list.push_back('\0');
    }
    list.push_back('\0');
    return list;
}

DataCollectorMeasDesc descriptor(
    int32_t kind, int32_t id, const std::string& label, const char* name, const std::string* subs)
{
    return pfx::collectorItem(kind, id, label, name, subs ? subs->c_str() : nullptr);
}

DataCollectRegisterProc collectRegister(bool load = true)
{
    return reinterpret_cast<DataCollectRegisterProc>(optionalEntry("VTDATA32", "DataCollectRegister", load));
}

int rangesOf(const CountState& record)
{
    return std::clamp<int>(record.rangeCount, 0, kRanges);
}

LONG inRangeOfSet(LONG set, LONG parameter)
{
    if (!validSet(set))
        return 0;
    return std::max<LONG>(OpxBlbObjectAttr(set, 30, 0, parameter, nullptr), 0);
}

LONG objectsInRange(const CountState& record)
{
    return CountInRange(&record, kInRange);
}

// ---- Describing -----------------------------------------------------------

struct Shape {
    uint16_t type;
    uint16_t columns;
    uint16_t rows;
    size_t values() const { return size_t(columns) * rows; }
};

uint16_t dimension(LONG n)
{
    return static_cast<uint16_t>(std::clamp<LONG>(n, 0, 65535));
}

bool popResults(const CountState& record)
{
    return record.popData && record.popSiteCount > 0;
}

std::optional<Shape> describe(const CountState& record, int32_t kind, int32_t id, int sub)
{
    const uint16_t single = DataCollectorSingle, integer = DataCollectorInt32;
    if (kind == kOutlineKind)
        return Shape {integer, 1, dimension(std::min(objectsInRange(record), kMaxCollectedObjects))};
    switch (kind) {
    case 0:
        if (id < 0 || id >= kMeas)
            return std::nullopt;
        if (sub == 0)
            return Shape {single, 1, dimension(std::min(objectsInRange(record), kMaxCollectedObjects))};
        if (sub >= 1 && sub <= 6)
            return Shape {single, 1, 1};
        if (sub == 7 || sub == 8)
            return Shape {single, dimension(record.classCount), 1};
        if (sub == 9 || sub == 10)
            return Shape {single, dimension(rangesOf(record)), 1};
        if (sub == 11)
            return Shape {integer, dimension(record.histBins), 1};
        return std::nullopt;
    case 1:
    case 3: {
        const LONG n = std::max<LONG>(kind == 1 ? record.classCount : rangesOf(record), 1);
        if (sub == 0)
            return Shape {integer, 1, 1};
        if (sub == 1 || sub == 2)
            return Shape {sub == 1 ? integer : single, dimension(n), 1};
        return std::nullopt;
    }
    case 2:
        if (id >= 0 && id <= 2)
            return Shape {integer, 1, 1};
        return std::nullopt;
    case 4:
        if (!record.clusterValid || sub < 0 || sub > 5)
            return std::nullopt;
        return Shape {sub == 5 ? single : integer, 1, 1};
    case 6:
        if (!popResults(record))
            return std::nullopt;
        if (id == 0)
            return Shape {integer, 1, 1};
        if (id >= 1 && id <= 4 && sub == 0)
            return Shape {single, 1, dimension(record.popSiteCount)};
        if (id >= 1 && id <= 4 && sub >= 1 && sub <= 4)
            return Shape {single, 1, 1};
        return std::nullopt;
    default:
        return std::nullopt;
    }
}

// ---- Fetching ---------------------------------------------------------------

// The values of a fetch as 32-bit words of the described type; a slot
// marked `skip` is left as the collector gave it.
struct Values {
    std::vector<uint32_t> words;
    std::vector<char> skip;
    void add(int32_t v)
    {
        uint32_t w;
        std::memcpy(&w, &v, sizeof w);
        words.push_back(w);
        skip.push_back(0);
    }
    void add(float v)
    {
        uint32_t w;
        std::memcpy(&w, &v, sizeof w);
        words.push_back(w);
        skip.push_back(0);
    }
    void leave()
    {
        words.push_back(0);
        skip.push_back(1);
    }
};

// The in-range objects' values of measurement `id`, range by range, at most
// 60000 in all; `more` tells whether there were more.
bool objectValues(const CountState& record, int id, Values& out, bool& more)
{
    more = false;
    for (LONG set : record.sets) {
        const LONG n = inRangeOfSet(set, kInRange);
        if (n <= 0)
            continue;
        std::vector<WORD> list(static_cast<size_t>(n));
        const LONG listed = std::clamp<LONG>(OpxBlbObjectAttr(set, 31, 0, kInRange, list.data()), 0, n);
        std::vector<float> values(static_cast<size_t>(listed));
        if (listed > 0 && OpxBlbGetValues(set, id, list.data(), listed, values.data()) < 0)
            return false;
        for (float v : values) {
            if (static_cast<LONG>(out.words.size()) == kMaxCollectedObjects) {
                more = true;
                return true;
            }
            out.add(v);
        }
    }
    return true;
}

void reportValueLimit()
{
    const std::string message = text(20330);
    statusText(message);
    std::fprintf(stderr, "%s\n", message.c_str());
}

float statisticOf(const OPXBLB_STATS& s, int sub)
{
    switch (sub) {
    case 1:
        return s.min;
    case 2:
        return s.max;
    case 3:
        return s.mean;
    case 4:
        return s.stddev;
    case 5:
        return s.range;
    default:
        return s.sum;
    }
}

bool measurementValues(CountState& record, int id, int sub, Values& out)
{
    OPXBLB_STATS s {};
    if (sub == 0) {
        if (!record.measEnabled[id])
            return false;
        bool more = false;
        if (!objectValues(record, id, out, more))
            return false;
        if (more)
            reportValueLimit();
        return true;
    }
    if (sub >= 1 && sub <= 6) {
        Statistics(&record, s, id, 0, -1, nullptr);
        out.add(statisticOf(s, sub));
        return true;
    }
    if (sub == 7 || sub == 8) {
        if (record.classesStale)
            UpdateStaleClasses(&record);
        for (LONG c = 1; c <= record.classCount; ++c) {
            Statistics(&record, s, id, static_cast<int>(c), -1, nullptr);
            out.add(sub == 7 ? s.mean : s.sum);
        }
        return true;
    }
    if (sub == 9 || sub == 10) {
        for (int r = 0; r < rangesOf(record); ++r) {
            Statistics(&record, s, id, 0, r, nullptr);
            out.add(sub == 9 ? s.mean : s.sum);
        }
        return true;
    }
    // sub 11: the histogram's counts of this measurement, computed for it
    // when the histogram showed another one (the window follows).
    const bool changed = record.xMeasurement != id;
    record.xMeasurement = id;
    const LONG* counts = HistogramCounts(record);
    if (changed && tool().histogram)
        RefreshHistogram(tool().histogram, &record);
    if (!counts)
        return false;
    for (LONG b = 0; b < record.histBins; ++b)
        out.add(static_cast<int32_t>(counts[b]));
    return true;
}

// Kinds 1 and 3: the number of classes or ranges, the in-range objects of
// each, or their percentage of all in-range objects.
bool groupValues(const CountState& record, int32_t kind, int sub, Values& out)
{
    const LONG groups = kind == 1 ? record.classCount : rangesOf(record);
    if (sub == 0) {
        out.add(static_cast<int32_t>(groups));
        return true;
    }
    const LONG total = objectsInRange(record);
    if (sub == 2 && total <= 0)
        return false;
    for (LONG g = 0; g < std::max<LONG>(groups, 1); ++g) {
        LONG n = 0;
        if (g >= groups) {
            out.leave();
            continue;
        }
        if (kind == 1) {
            n = CountInRange(&record, ((g + 1) << 16) | kInRange);
        } else {
            if (!validSet(record.sets[g])) {
                out.leave();
                continue;
            }
            n = inRangeOfSet(record.sets[g], kInRange);
        }
        if (sub == 1)
            out.add(static_cast<int32_t>(n));
        else
            out.add(static_cast<float>(100.0 * n / total));
    }
    return true;
}

bool countValues(const CountState& record, int32_t id, Values& out)
{
    LONG n = 0;
    if (id == 0) {
        n = objectsInRange(record);
    } else if (id == 1) {
        for (LONG set : record.sets)
            if (validSet(set))
                n += std::max<LONG>(OpxBlbObjectCount(set), 0);
    } else {
        n = record.countFrame;
    }
    out.add(static_cast<int32_t>(n));
    return true;
}

bool clusterValues(const CountState& record, int sub, Values& out)
{
    if (sub == 5)
        out.add(static_cast<float>(record.clusterTypicalSize));
    else
        out.add(static_cast<int32_t>(record.clusterResults[sub]));
    return true;
}

// The population table: N site rows, then mean, sum, background and total,
// four columns (count, area, raw density, corrected density) a row.
bool popValues(const CountState& record, int32_t id, int sub, Values& out)
{
    const LONG sites = record.popSiteCount;
    if (id == 0) {
        out.add(static_cast<int32_t>(sites));
        return true;
    }
    const size_t column = static_cast<size_t>(id - 1);
    const auto at = [&](LONG row) { return record.popData[static_cast<size_t>(row) * popdens::kColumns + column]; };
    if (sub == 0) {
        for (LONG i = 0; i < sites; ++i)
            out.add(at(i));
    } else {
        out.add(at(sites + popdens::kMeanRow + sub - 1));
    }
    return true;
}

// The id-th in-range object counted over all ranges in order.
bool nthInRange(const CountState& record, LONG n, LONG& set, LONG& object)
{
    for (LONG s : record.sets) {
        const LONG count = inRangeOfSet(s, kInRange);
        if (count <= 0)
            continue;
        if (n < count) {
            std::vector<WORD> list(static_cast<size_t>(count));
            const LONG listed = std::clamp<LONG>(OpxBlbObjectAttr(s, 31, 0, kInRange, list.data()), 0, count);
            if (n >= listed)
                return false;
            set = s;
            object = list[static_cast<size_t>(n)];
            return true;
        }
        n -= count;
    }
    return false;
}

// The outline of one object, the first point again at the end, as
// 2 x (points + 1) integers; the request must have room for them.
LONG fetchOutline(const CountState& record, DataCollectorRequest& request)
{
    if ((request.valueType & 0xFF) != DataCollectorInt32 || !request.data || request.param < 0)
        return 0;
    LONG set = 0, object = 0;
    if (!nthInRange(record, request.param, set, object))
        return 0;
    std::vector<POINT> points(kOutlinePoints + 1);
    const LONG n = std::clamp<LONG>(OpxBlbGetOutline(set, object, points.data(), kOutlinePoints, 0), 0, kOutlinePoints);
    if (n <= 0)
        return 0;
    points[static_cast<size_t>(n)] = points[0];
    const size_t capacity = size_t(request.columns) * request.rows;
    const size_t needed = 2 * (static_cast<size_t>(n) + 1);
    if (needed > capacity || n + 1 > 65535)
        return 0;
    auto* out = static_cast<int32_t*>(request.data);
    for (LONG i = 0; i <= n; ++i) {
        out[2 * i] = static_cast<int32_t>(points[static_cast<size_t>(i)].x);
        out[2 * i + 1] = static_cast<int32_t>(points[static_cast<size_t>(i)].y);
    }
    request.columns = 2;
    request.rows = static_cast<uint16_t>(n + 1);
    return 1;
}

LONG fetch(CountState& record, DataCollectorRequest& request)
{
    const int32_t kind = request.code;
    if (kind == kOutlineKind)
        return fetchOutline(record, request);
    const int sub = request.subIndex;
    const std::optional<Shape> shape = describe(record, kind, request.param, sub);
    if (!shape || !request.data || (request.valueType & 0xFF) != shape->type
        || size_t(request.columns) * request.rows != shape->values())
        return 0;
    Values values;
    bool ok = false;
    switch (kind) {
    case 0:
        ok = measurementValues(record, request.param, sub, values);
        break;
    case 1:
    case 3:
        ok = groupValues(record, kind, sub, values);
        break;
    case 2:
        ok = countValues(record, request.param, values);
        break;
    case 4:
        ok = clusterValues(record, sub, values);
        break;
    case 6:
        ok = popValues(record, request.param, sub, values);
        break;
    default:
        break;
    }
    // What was computed must fit what the request carries (the classes or
    // the histogram may have changed since the description).
    if (!ok || values.words.size() > shape->values())
        return 0;
    auto* out = static_cast<uint32_t*>(request.data);
    for (size_t i = 0; i < values.words.size(); ++i)
        if (!values.skip[i])
            out[i] = values.words[i];
    return 1;
}

// ---- Showing ------------------------------------------------------------------

// The image window of `image`, or null.
HWND windowOfImage(CORIMG image)
{
    for (const pfx::ImageWindow& w : pfx::ImageWindows(tool().app))
        if (w.image == image)
            return w.window;
    return nullptr;
}

bool activateImage(CORIMG image)
{
    HWND window = windowOfImage(image);
    if (!window)
        return false;
    using DocFn = LONG (*)(LONG);
    const auto doc = static_cast<LONG>(
        static_cast<uint16_t>(pfx::Request(tool().app, REQ_WINDOW_DOC_ID, reinterpret_cast<LPARAM>(window))));
    auto select = reinterpret_cast<DocFn>(optionalEntry("VTMCALL32", "VtAppSelectDoc"));
    auto update = reinterpret_cast<DocFn>(optionalEntry("VTMCALL32", "VtAppUpdateDoc"));
    if (select)
        select(doc);
    if (update)
        update(-3);
    if (tool().dataList)
        SendMessage(tool().dataList, kDataListRefresh, 0, 0);
    return true;
}

// The (range, object) of a row: rows count the objects the filter ranges
// kept, range by range.
bool objectOfRow(const CountState& record, LONG row, LONG& range, LONG& object)
{
    if (row < 0)
        return false;
    for (int r = 0; r < rangesOf(record); ++r) {
        const LONG set = record.sets[r];
        if (!validSet(set))
            continue;
        const LONG count = OpxBlbObjectCount(set);
        for (LONG o = 0; o < count; ++o) {
            if (OpxBlbObjectAttr(set, 7, o, 0, nullptr) & kFilteredOut)
                continue;
            if (row-- == 0) {
                range = r;
                object = o;
                return true;
            }
        }
    }
    return false;
}

LONG show(DataCollectorRequest& request)
{
    if (request.code != 0 || request.rows == 0 || !request.data)
        return 0;
    ObjectRef ref;
    std::memcpy(&ref, request.data, sizeof ref);
    if (ref.image != activeImage() && !activateImage(ref.image))
        return 0;
    const CountState* record = recordOf(ref.image);
    LONG range = 0, object = 0;
    if (!record || !objectOfRow(*record, ref.row, range, object))
        return 0;
    HWND list = tool().dataList;
    if (!list) {
        ShowObject(object, range, 1, 1, 1, 0);
        return 1;
    }
    if (record->sortedIndex && record->sortedRange)
        for (LONG i = 0; i < record->sortedCount; ++i)
            if (record->sortedIndex[i] == object && record->sortedRange[i] == range) {
                int rows[1] = {static_cast<int>(i)};
                SendDlgItemMessage(list, kDataListGrid, GM_SELROWS, 1, reinterpret_cast<LPARAM>(rows));
                break;
            }
    return 1;
}

// ---- Registration -----------------------------------------------------------

// The five data sets, in the order the collector lists them.
struct DataSets {
    std::vector<std::string> lists;
    std::vector<std::vector<DataCollectorMeasDesc>> sets;
};

void buildDataSets(DataSets& d)
{
    d.lists.reserve(8);
    d.lists.push_back(subLabels({text(20214), text(20211), text(20212)}));
    const std::string* classes = &d.lists.back();
    d.lists.push_back(subLabels({text(20214), text(20215), text(20216)}));
    const std::string* ranges = &d.lists.back();
    d.lists.push_back(subLabels({textOr(20191, "Initial count"), textOr(20192, "Single objects"),
        textOr(20193, "Clusters"), textOr(20194, "Objects in clusters"), textOr(20195, "Total objects"),
        textOr(20196, "Typical object size")}));
    const std::string* clusters = &d.lists.back();
    d.lists.push_back(subLabels({text(20217), textOr(20279, "Mean"), textOr(20280, "Sum"), textOr(20281, "Background"),
        textOr(20282, "Total")}));
    const std::string* pop = &d.lists.back();
    std::vector<std::string> stats {text(20217)};
    for (UINT id : {20218u, 20219u, 20220u, 20222u, 20221u, 20223u, 20224u, 20225u, 20226u, 20227u})
        stats.push_back(text(id));
    d.lists.push_back(subLabels(stats));
    const std::string* meas = &d.lists.back();

    d.sets.push_back({descriptor(2, 0, text(20208), "Count", nullptr),
        descriptor(2, 1, text(20209), "Total_Count", nullptr),
        descriptor(2, 2, text(20303), "MeasurementFrame", nullptr), descriptor(1, 0, text(20210), "Classes", classes)});
    d.sets.push_back({descriptor(3, 0, text(20213), "Ranges", ranges)});
    d.sets.push_back({descriptor(4, 0, text(20306), "Clusters", clusters)});
    d.sets.push_back({descriptor(6, 0, text(20308), "PopDensNumSites", nullptr),
        descriptor(6, 1, text(20309), "PopDensObjCount", pop), descriptor(6, 2, text(20310), "PopDensArea", pop),
        descriptor(6, 3, text(20311), "PopDensRaw", pop), descriptor(6, 4, text(20312), "PopDensCorr", pop)});
    std::vector<DataCollectorMeasDesc> measurements;
    for (int row = 0; row < kMeas; ++row) {
        const int id = measRowToId(row);
        if (id < 0)
            continue;
        const std::string name = std::string("BLBM_") + kMeasKeyword[id];
        measurements.push_back(descriptor(0, id, measName(id), name.c_str(), meas));
    }
    d.sets.push_back(std::move(measurements));
}

// Gives the collector the tool's data sets with the handler that answers
// for them (null: the collector forgets the handler).
void registerDataSets(DataCollectRegisterProc reg, DataCollectorHandlerProc handler)
{
    DataSets d;
    buildDataSets(d);
    const std::string title = text(20207);
    for (const auto& set : d.sets)
        reg(title.c_str(), kSource, set.data(), static_cast<LONG>(set.size()), handler);
}

// Whether the data sets are registered with the collector.
struct Registered {
    bool done = false;
};

bool& registered()
{
    return tool().collectorPart.as<Registered>().done;
}

// The registration stays until the library goes: the collector is then
// told to forget the handler that leaves with it.  Made after the
// registration, so that it goes before whatever the collector made for it.
struct Withdraw {
    ~Withdraw()
    {
        try {
            if (DataCollectRegisterProc reg = collectRegister(false))
                registerDataSets(reg, nullptr);
        } catch (...) {
        }
    }
};

} // namespace

void* optionalEntry(const char* module, const char* name, bool load)
{
    HMODULE m = GetModuleHandle(module);
    if (!m && load)
        m = LoadLibrary(module);
    return m ? reinterpret_cast<void*>(GetProcAddress(m, name)) : nullptr;
}

bool RegisterDataCollectorSets()
{
    try {
        if (registered())
            return true;
        DataCollectRegisterProc reg = collectRegister();
        if (!reg)
            return false;
        registerDataSets(reg, &DataCollectorHandler);
        registered() = true;
        static const Withdraw withdraw;
        return true;
    } catch (...) {
        return false;
    }
}

LONG TellDataCollectorRow(const CountState* record, LONG object, LONG range)
{
    try {
        if (!record || range < 0 || range >= rangesOf(*record) || !validSet(record->sets[range]) || object < 0
            || object >= OpxBlbObjectCount(record->sets[range]))
            return -1;
        LONG row = 0;
        for (LONG r = 0; r < range; ++r)
            row += inRangeOfSet(record->sets[r], kFilteredOut);
        const LONG set = record->sets[range];
        for (LONG o = 0; o < object; ++o)
            if (!(OpxBlbObjectAttr(set, 7, o, 0, nullptr) & kFilteredOut))
                ++row;
        if (DataCollectRegisterProc reg = collectRegister()) {
            DataCollectorMeasDesc d = descriptor(0, 0, std::to_string(row), "SELECT_OBJ", nullptr);
            reg(text(20207).c_str(), kSource, &d, 1, nullptr);
        }
        return row;
    } catch (...) {
        return -1;
    }
}

} // namespace blob

using namespace blob;

PFX_EXPORT(LONG, DataCollectorHandler, (LONG call, DataCollectorRequest* request), (call, request), 0)
{
    if (!request)
        return 0;
    const CORIMG image = activeImage();
    request->image = image >= 0 ? image : -1;
    if (call == DataCollectorSelectObjects)
        return show(*request);
    CountState* record = image >= 0 ? recordOf(image) : nullptr;
    if (!record)
        return 0;
    switch (call) {
    case DataCollectorSizes: {
        const std::optional<Shape> shape = describe(*record, request->code, request->param, request->subIndex);
        if (!shape)
            return 0;
        request->valueType = shape->type;
        request->columns = shape->columns;
        request->rows = shape->rows;
        return 1;
    }
    case DataCollectorValues:
        return fetch(*record, *request);
    case DataCollectorSelected:
        if (request->code != 0 || request->param < 0 || request->param >= kMeas)
            return 0;
        record->measEnabled[request->param] = 1;
        return 1;
    default:
        return 0;
    }
}

PFX_EXPORT(const CollectorEntries*, BlobCollectorEntries, (), (), nullptr)
{
    static const CollectorEntries entries {&RegisterReportObjects, &RegisterDataCollectorSets, &TellDataCollectorRow};
    return &entries;
}
