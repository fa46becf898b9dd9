/*
 * The chart data source protocol: how a 2D chart of VtChrt asks a data
 * source (the data collector's table, or a chart's own data set filled by
 * macros) for what it draws, one question at a time.
 *
 *     int MySource(int code, ChartDataRequest* r)
 *     {
 *         switch (code) {
 *         case CDS_POINT_COUNT: r->series = rowsOf(r->series); return 1;
 *         case CDS_SERIES_NAME: ChartCopyText(r, nameOf(r->series)); return 1;
 *         case CDS_LIST_VALUE_SERIES:
 *             for (int c : numericColumns()) { ChartRequestList(r)->Add(c); ChartRequestList(r)->Add(-1); }
 *             r->series = pairCount; return 1;
 *         }
 *         return 0;   // presets stay: the chart takes them as nothing
 *     }
 *     Chrt2DSetDataSource(chartId, MySource);
 *     ChartUpdateNotice n {CHART_UPDATE_CONTENTS, 0, 0};
 *     Chrt2DUpdate(chartId, &n);
 *
 * The request record is the chart's (one inside each chart window, reused
 * for every request); a source reads and writes it during the call and
 * keeps nothing of it.  It is 40 bytes with no pointers: the text buffer
 * and the list travel as offsets from the record's own address to storage
 * the chart lends beside it (0: none), which ChartRequestText and
 * ChartRequestList turn into addresses.  For CDS_VALUE_TEXT the list field
 * holds the label series' handle itself.
 *
 * Everything runs on the program's user-interface thread, synchronously; a
 * source may call Chrt2DUpdate from inside a request.
 */
#ifndef VTCHRT_CHARTSOURCE_H
#define VTCHRT_CHARTSOURCE_H

#include "vtsys/wintypes.h"

#include <stddef.h>
#include <stdint.h>
#include <string.h>

#ifdef __cplusplus
#include <vector>
#endif

/* A missing value, throughout the charts (the double nearest 1.23e-12). */
#define CHART_NO_VALUE 1.23e-12
/* An unset setting or series colour, and an unset text. */
#define CHART_UNSET 1234567
#define CHART_UNSET_TEXT "<Empty>"
/* Text answers: at most this many characters and the NUL. */
#define CHART_TEXT_SIZE 260

/* Request codes (2 is not used). */
enum {
    CDS_DETACH = 1,
    CDS_POINT_COUNT = 3,
    CDS_VALUE = 4,
    CDS_LIST_VALUE_SERIES = 5,
    CDS_LIST_LABEL_SERIES = 6,
    CDS_SERIES_NAME = 7,
    CDS_TOGGLE_SELECTION = 8,
    CDS_IS_SELECTED = 9,
    CDS_VALUE_TEXT = 10,
    CDS_LIST_PARTS = 11,
    CDS_HAS_BLOCKS = 12,
    CDS_FIRST_POINT = 13,
    CDS_X_MODE = 14,
    CDS_X_VALUE = 15,
    CDS_X_NAME = 16,
    CDS_SERIES_COLOR = 17
};

/* CDS_TOGGLE_SELECTION flags (in the point field). */
#define CDS_TOGGLE_ADD 0x1  /* keep earlier selections */
#define CDS_TOGGLE_MORE 0x2 /* more calls of the same gesture follow */

/* Data-block modes of a chart. */
enum {
    CHRT_BLOCKS_LAST = -1,
    CHRT_BLOCKS_ALL_IN_ONE = -2,
    CHRT_BLOCKS_ALL_SEPARATE = -3,
    CHRT_BLOCKS_ALL_SEP_BY_VAL = -4
};

/* Update reasons. */
enum { CHART_UPDATE_CONTENTS = 1, CHART_UPDATE_VALUES = 2 };

/* The request's fields lie at their natural places (the double at 24), so
 * the record keeps the double's alignment wherever a source copies it. */
typedef struct ChartDataRequest {
    int32_t chartId;   /* the asking 2D chart */
    int32_t subIndex;  /* sub-value of the series' measurement; -1 none */
    int32_t point;     /* point index; flags for CDS_TOGGLE_SELECTION; flag for CDS_SERIES_COLOR */
    int32_t part;      /* block or object number; -1 none; position for CDS_SERIES_COLOR */
    int32_t blockMode; /* the chart's CHRT_BLOCKS_ mode */
    int32_t series;    /* in: series handle; out: integer answer */
    double value;      /* out: numeric answer */
    uint32_t text;     /* offset of the lent text buffer (CHART_TEXT_SIZE), 0 none */
    int32_t list;      /* offset of the lent ChartIntList (codes 5, 6, 8, 11), 0 none;
                          the label series' handle for CDS_VALUE_TEXT */
} ChartDataRequest;

#pragma pack(push, 4)

/* What Chrt2DUpdate is told: the reason and two zeros. */
typedef struct ChartUpdateNotice {
    int32_t reason;
    int32_t unused1;
    int32_t unused2;
} ChartUpdateNotice;

/* One series as the chart keeps it. */
typedef struct ChartSeriesRef {
    int32_t handle;
    int32_t subIndex;
    int32_t part;
} ChartSeriesRef;
#pragma pack(pop)

#ifdef __cplusplus
static_assert(sizeof(ChartDataRequest) == 40 && offsetof(ChartDataRequest, series) == 20
        && offsetof(ChartDataRequest, value) == 24 && offsetof(ChartDataRequest, text) == 32
        && offsetof(ChartDataRequest, list) == 36 && alignof(ChartDataRequest) == alignof(double),
    "chart data request");
static_assert(sizeof(ChartSeriesRef) == 12 && sizeof(ChartUpdateNotice) == 12, "chart records");
#endif

/* A data source: answers 1 when it knew the code, 0 when not (the chart
 * reads only the record). */
typedef int (*ChartDataSource)(int code, ChartDataRequest* request);

/* The charting library's exports. */
VT_EXPORT void Chrt2DSetDataSource(int chartId, ChartDataSource callback);
VT_EXPORT void Chrt2DUpdate(int chartId, const ChartUpdateNotice* notice);

#ifdef __cplusplus

/* The growable list of int32 a chart lends with list requests: emptied by
 * the chart before the request, appended to by the source. */
class ChartIntList {
public:
    void Clear() { m_items.clear(); }
    void Add(int32_t value) { m_items.push_back(value); }
    int Count() const { return static_cast<int>(m_items.size()); }
    int32_t At(int i) const { return i >= 0 && i < Count() ? m_items[static_cast<size_t>(i)] : 0; }
    const int32_t* Data() const { return m_items.data(); }

private:
    std::vector<int32_t> m_items;
};

/* The storage a chart lends with its request: the record first, then the
 * text buffer and the list it points at. */
struct ChartRequestBlock {
    ChartDataRequest request;
    char text[CHART_TEXT_SIZE];
    ChartIntList list;
};

/* Where a block's text and list lie from its record: the only offsets a
 * chart lends, and the only ones followed (a label series' handle in the
 * list field of CDS_VALUE_TEXT, or any other number, leads nowhere else). */
inline constexpr uint32_t kChartTextOffset = offsetof(ChartRequestBlock, text) - offsetof(ChartRequestBlock, request);
inline constexpr int32_t kChartListOffset
    = static_cast<int32_t>(offsetof(ChartRequestBlock, list) - offsetof(ChartRequestBlock, request));

/* The request's text buffer, null when none was lent. */
inline char* ChartRequestText(ChartDataRequest* r)
{
    return r && r->text == kChartTextOffset ? reinterpret_cast<char*>(r) + r->text : nullptr;
}

/* The request's list, null when none was lent (and for CDS_VALUE_TEXT,
 * unless the label handle happens to equal the list's offset: the list,
 * empty, is then found). */
inline ChartIntList* ChartRequestList(ChartDataRequest* r)
{
    return r && r->list == kChartListOffset ? reinterpret_cast<ChartIntList*>(reinterpret_cast<char*>(r) + r->list)
                                            : nullptr;
}

/* A text answer: at most CHART_TEXT_SIZE - 1 characters and the NUL. */
inline void ChartCopyText(ChartDataRequest* r, const char* text)
{
    char* out = ChartRequestText(r);
    if (!out)
        return;
    const size_t n = text ? strnlen(text, CHART_TEXT_SIZE - 1) : 0;
    if (n)
        memcpy(out, text, n);
    out[n] = '\0';
}

/* The presets a chart writes before each request of a block it owns. */
inline void ChartPresetRequest(ChartRequestBlock& b, int chartId, int blockMode, bool lendText, bool lendList)
{
    ChartDataRequest& r = b.request;
    r.chartId = chartId;
    r.subIndex = -1;
    r.point = 0;
    r.part = -1;
    r.blockMode = blockMode;
    r.series = 0;
    r.value = CHART_NO_VALUE;
    r.text = 0;
    r.list = 0;
    if (lendText) {
        b.text[0] = '\0';
        r.text = static_cast<uint32_t>(reinterpret_cast<char*>(b.text) - reinterpret_cast<char*>(&r));
    }
    if (lendList) {
        b.list.Clear();
        r.list = static_cast<int32_t>(reinterpret_cast<char*>(&b.list) - reinterpret_cast<char*>(&r));
    }
}

#endif /* __cplusplus */

#endif /* VTCHRT_CHARTSOURCE_H */
