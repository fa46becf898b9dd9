/*
 * KSGRPH32, the windowless graph: line graphs, histograms, scattergrams and
 * bar graphs drawn into a device context that the caller owns.
 *
 *     HGRGRAPH g = GrGraphCreate(nullptr);          // "Graph", axes 0..1
 *     HGRPLOT p = GrPlotCreate(g, nullptr);
 *     GrPlotControl(p, GRP_CALLBACK | GRC_SET, 0, 0, (void*)&myData);
 *     GrGraphControl(g, GRC_TYPE | GRC_SET, GRT_LINE, 0, nullptr);
 *     GrGraphPaint(g, dc, &rect, nullptr, 1);
 *     GrGraphDestroy(g);
 *
 * A plot holds no data: whenever the graph needs a plot's ranges, points,
 * custom ticks, tick label texts or bar colours it asks the plot's
 * callback, which fills a GrPlotRequest pointing at the caller's arrays.
 *
 * Records.  GrGraph and GrPlot are binary contracts: tools keep copies of
 * them in their own data and copy them in and out (GRC_RECORD, GRP_RECORD,
 * the records given to GrGraphCreate and GrPlotCreate), so every field lies
 * at a fixed byte offset (checked below).  Handles are 32-bit values in
 * this system: font handles are the drawing layer's 32-bit object ids, and
 * graphs and plots are 32-bit ids of this library (an index and a
 * generation count, so a destroyed graph's handle is refused, not reused at
 * once).  Fields that hold them keep their 32-bit width.  The plot's
 * callback field holds the library's 32-bit id of the function set with
 * GRP_CALLBACK, since a function address is wider than the field.
 * GrPlotRequest and GrDataSource never leave the process (the library
 * hands them to a callback and reads them back); they hold native
 * pointers, so on 64-bit builds they are wider than 32 and 152 bytes.
 *
 * Every function checks its handles: a null, destroyed or wrong-kind graph
 * gives GRE_NOGRAPH, a plot GRE_NOPLOT (null from the creating functions).
 * Painting, hit testing and rendering run on the caller's thread, one at a
 * time; a callback must not paint a graph.
 */
#ifndef KSGRPH32_H
#define KSGRPH32_H

#include "vtsys/windows.h"

#include <stddef.h>
#include <stdint.h>

VT_DECLARE_HANDLE(HGRGRAPH);
VT_DECLARE_HANDLE(HGRPLOT);

/* Error codes of the control functions (0 = success). */
#define GRE_OK 0
#define GRE_BADARG 2  /* bad axis, index or value; nothing changed */
#define GRE_BADCODE 6 /* code outside the table */
#define GRE_STOPPED 7 /* GRC_ENUMPLOTS: the function returned 0 */
#define GRE_NOGRAPH 8 /* null or destroyed graph */
#define GRE_NOPLOT 9  /* null or destroyed plot, or no plot to move */

/* Graph control codes (GrGraphControl); GRC_SET marks a set. */
#define GRC_SET 0x8000
#define GRC_TITLE 0
#define GRC_XLABEL 1
#define GRC_YLABEL 2
#define GRC_Y2LABEL 3
#define GRC_LEGEND 4
#define GRC_TYPE 5
#define GRC_STYLE 6
#define GRC_BACKGROUND 7
#define GRC_AXISMODE 8
#define GRC_AXISRANGE 9
#define GRC_TICKS 10
#define GRC_HLINE 11
#define GRC_VLINE 12
#define GRC_VIEW 13
#define GRC_SLOT 14
#define GRC_TOPPLOT 15
#define GRC_ENUMPLOTS 16
#define GRC_RECORD 17
#define GRC_NEXTPLOT 18
#define GRC_LABELFRACTION 19
#define GRC_LABELFORMAT 20
#define GRC_PLOTRECT 21
#define GRC_PIXELTOVIEW 22
#define GRC_VIEWTOPIXEL 23
#define GRC_LABELLINES 24

/* Slot words of GRC_SLOT: 0-7 the caller's, 8 the head plot, 9-12 the plot
 * rectangle, 13-16 the fixed metrics; others give GRE_BADARG. */
#define GR_SLOT_COUNT 17

/* Plot control codes (GrPlotControl). */
#define GRP_NAME 0
#define GRP_LINESTYLE 1
#define GRP_MARKER 2
#define GRP_MARKERMODE 3
#define GRP_USERDATA 4
#define GRP_AUTORANGE 5
#define GRP_RANGE 6
#define GRP_ENABLED 7
#define GRP_VISIBLE 8
#define GRP_CALLBACK 9
#define GRP_RECORD 10
#define GRP_GRAPH 11

#define GR_USERDATA_COUNT 8

/* Axes. */
#define GR_AXIS_X 0
#define GR_AXIS_Y 1
#define GR_AXIS_Y2 2

/* Axis mode word: the low byte selects the range, two flags add behaviour. */
#define GRA_FIRST 0
#define GRA_PERPLOT 1
#define GRA_UNION 2
#define GRA_FIXED 3
#define GRA_CUSTOMTICKS 0x4000
#define GRA_REVERSED 0x8000

/* Graph types. */
#define GRT_LINE 0
#define GRT_HISTOGRAM 1
#define GRT_SCATTERGRAM 2
#define GRT_NONE 3
#define GRT_BARS 4

/* Style flags. */
#define GRS_TITLE 0x0001
#define GRS_AXIS 0x0002
#define GRS_LABELS 0x0004
#define GRS_MAJORTICS 0x0008
#define GRS_MINORTICS 0x0010
#define GRS_LABELTICS 0x0020
#define GRS_GRID 0x0040
#define GRS_LEGEND 0x0080
#define GRS_HLINE 0x0100
#define GRS_VLINE 0x0200
#define GRS_FRAME 0x0400
#define GRS_XLABELPROC 0x0800
#define GRS_BARCALLBACK 0x1000

/* Marker modes (high half of GRP_MARKERMODE). */
#define GRM_NONE 0
#define GRM_ALL 1
#define GRM_ONE 2
#define GRM_UPTO 3

/* Marker shapes. */
#define GR_MARKER_CUSTOM 0
#define GR_MARKER_SQUARE 1
#define GR_MARKER_CIRCLE 2
#define GR_MARKER_TRIANGLE 3
#define GR_MARKER_STAR 4
#define GR_MARKER_HOUSE 5
#define GR_MARKER_CROSS 6
#define GR_MARKER_X 7
#define GR_MARKER_POINT 8

/* Line style bit: every segment drawn a second time one unit right and down. */
#define GR_LINE_DOUBLE 0x100

/* Callback codes. */
#define GRQ_RANGE 0
#define GRQ_DATA 1
#define GRQ_RELEASE 2
#define GRQ_XTICKS 3
#define GRQ_YTICKS 4
#define GRQ_XLABEL 5
#define GRQ_BARCOLOR 6

/* Reply flag of GRQ_XTICKS / GRQ_YTICKS. */
#define GR_TICKS_SUPPLIED 0x4000

/* Value types of GrDataSource (low 15 bits); GR_COMPUTED: start + i x step. */
#define GR_SHORT 0
#define GR_USHORT 1
#define GR_LONG 2
#define GR_ULONG 3
#define GR_FLOAT 4
#define GR_DOUBLE 5
#define GR_COMPUTED 0x8000

/* Tick tables: positions in the first count entries, label values after. */
#define GR_MAX_TICKS 49

/* Regions of GrGraphPointHit. */
#define GRH_NONE 0
#define GRH_TITLE 1
#define GRH_XLABEL 2
#define GRH_YLABEL 3
#define GRH_XTICKLABELS 4
#define GRH_YTICKLABELS 5
#define GRH_XTICKBAND 6
#define GRH_YTICKBAND 7
#define GRH_XAXIS 8
#define GRH_YAXIS 9
#define GRH_LEGEND 10
#define GRH_PLOTAREA 11

#pragma pack(push, 4)

/* Text block: 136 bytes. */
typedef struct GrText {
    char text[128];  /* zero-terminated */
    COLORREF colour; /* 0xFFFFFFFF: the window text colour */
    uint32_t font;   /* HFONT id; 0 = the library's default font */
} GrText;

/* Axis block: 32 bytes. */
typedef struct GrAxis {
    uint32_t mode;   /* GRA_ values, low 16 bits significant */
    double range[2]; /* minimum, maximum */
    int16_t ticks;   /* wanted tick intervals (painting uses at least 2) */
    uint16_t pad0;
    uint32_t fraction;    /* 0: tick labels show only the integer part */
    uint16_t labelFormat; /* ftoa format word */
    uint16_t pad1;
} GrAxis;

/* The graph record: 936 bytes, the first GR_GRAPH_COPY of them copyable. */
typedef struct GrGraph {
    GrText title;
    GrText xLabel;
    GrText yLabel;
    GrText y2Label; /* kept, never painted */
    GrText legend;
    int32_t type;
    uint16_t style;
    uint16_t pad0;
    COLORREF background; /* 0xFFFFFFFF: the window colour */
    GrAxis axis[3];      /* x, y, second y (kept, never painted) */
    uint32_t pad1;
    double hLine;        /* y of the horizontal reference line */
    double vLine;        /* x of the vertical reference line */
    double view[3][2];   /* first and last visible fraction per axis */
    int32_t slot[8];     /* the caller's */
    uint32_t headPlot;   /* HGRPLOT id of the head plot, 0 = none */
    int32_t plotRect[4]; /* left, top, right, bottom of the last paint */
    int32_t fixedMetrics;
    int32_t fixedCharHeight;
    int32_t fixedLineHeight;
    int32_t fixedCharWidth;
    int16_t labelLines[3]; /* lines per x tick label; y, second y kept */
    uint8_t pad2[6];
} GrGraph;

/* The plot record: 272 bytes, the first GR_PLOT_COPY of them copyable. */
typedef struct GrPlot {
    GrText name;        /* legend text, plot colour; font word unused */
    uint16_t lineStyle; /* PS_ style in the low byte, GR_LINE_DOUBLE */
    uint16_t pad0;
    int32_t marker;      /* GR_MARKER_ shape */
    int16_t markerPoint; /* the point of GRM_ONE and GRM_UPTO */
    int16_t markerMode;  /* GRM_ value */
    int32_t autoX;       /* nonzero: the range is asked of the callback */
    double rangeX[2];
    int32_t autoY;
    uint32_t pad1;
    double rangeY[2];
    int32_t autoY2;
    uint32_t pad2;
    double rangeY2[2];
    uint32_t callback;   /* the library's id of the callback, 0 = none */
    int32_t userData[8]; /* the caller's */
    int32_t enabled;     /* takes part in ranges, custom ticks, painting */
    int32_t visible;     /* painted (when also enabled) */
    uint32_t graph;      /* HGRGRAPH id of the owner */
    uint32_t next;       /* HGRPLOT id of the next plot, 0 at the end */
    uint32_t pad3;
} GrPlot;

#pragma pack(pop)

/* One coordinate of a plot's points.  Value i: stored values at
 * base + offset + i x stride read as the type; computed values (GR_COMPUTED)
 * i x trunc(step) + trunc(start) as 32-bit integers for the integer types,
 * start + i x step for float and double.  For GRQ_XTICKS / GRQ_YTICKS the
 * type word carries the reply flag and base the tick table's first entry. */
typedef struct GrDataSource {
    uint32_t type;
    const void* base;
    uint16_t offset;
    uint16_t stride;
    double start;
    double step;
} GrDataSource;

/* The request a callback fills (not cleared before a call). */
typedef struct GrPlotRequest {
    /* Points (GRQ_DATA), ticks, tick number, bar number.  Points and bar
     * numbers read as unsigned 16 bits extended by countHigh, so a plot may
     * hand out more than 32,767 points; leave countHigh 0 below 65,536. */
    int16_t count;
    uint16_t countHigh;
    COLORREF barColour; /* GRQ_BARCOLOR reply */
    double xMin;        /* GRQ_RANGE; GRQ_DATA start of the x extent; GRQ_XLABEL the value */
    union {
        double xMax;       /* GRQ_RANGE; GRQ_DATA end of the x extent */
        const char* label; /* GRQ_XLABEL reply: copied at once */
    };
    double yMin, yMax;
    double y2Min, y2Max;
    GrDataSource x;  /* GRQ_DATA; GRQ_XTICKS reply flag and table */
    GrDataSource y;  /* GRQ_DATA; GRQ_YTICKS reply flag and table */
    GrDataSource y2; /* filled by callbacks, not used by painting */
} GrPlotRequest;

/* A tick table, one per axis during a paint: positions in t[0 .. count-1],
 * the values that label them in t[count .. 2 count - 1].  GRQ_XTICKS and
 * GRQ_YTICKS hand a callback the address of t. */
typedef struct GrTickTable {
    LONG count; /* at most GR_MAX_TICKS */
    double t[2 * GR_MAX_TICKS];
} GrTickTable;

/* Texts of the library (LoadString with the library's module): the marker
 * names of shapes 1-8 and the document name of a printed graph. */
#define GR_IDS_MARKER_FIRST 1000
#define GR_IDS_DOCUMENT 1008

#define GR_GRAPH_COPY 888
#define GR_PLOT_COPY 264

#ifdef __cplusplus
static_assert(sizeof(GrText) == 136, "text block");
static_assert(sizeof(GrAxis) == 32 && offsetof(GrAxis, range) == 4 && offsetof(GrAxis, ticks) == 20
        && offsetof(GrAxis, fraction) == 24 && offsetof(GrAxis, labelFormat) == 28,
    "axis block");
static_assert(sizeof(GrGraph) == 936, "graph record");
static_assert(offsetof(GrGraph, type) == 680 && offsetof(GrGraph, style) == 684 && offsetof(GrGraph, background) == 688
        && offsetof(GrGraph, axis) == 692 && offsetof(GrGraph, hLine) == 792 && offsetof(GrGraph, vLine) == 800
        && offsetof(GrGraph, view) == 808 && offsetof(GrGraph, slot) == 856 && offsetof(GrGraph, headPlot) == 888
        && offsetof(GrGraph, plotRect) == 892 && offsetof(GrGraph, fixedMetrics) == 908
        && offsetof(GrGraph, fixedCharWidth) == 920 && offsetof(GrGraph, labelLines) == 924,
    "graph record offsets");
static_assert(sizeof(GrPlot) == 272, "plot record");
static_assert(offsetof(GrPlot, lineStyle) == 136 && offsetof(GrPlot, marker) == 140
        && offsetof(GrPlot, markerPoint) == 144 && offsetof(GrPlot, markerMode) == 146 && offsetof(GrPlot, autoX) == 148
        && offsetof(GrPlot, rangeX) == 152 && offsetof(GrPlot, autoY) == 168 && offsetof(GrPlot, rangeY) == 176
        && offsetof(GrPlot, autoY2) == 192 && offsetof(GrPlot, rangeY2) == 200 && offsetof(GrPlot, callback) == 216
        && offsetof(GrPlot, userData) == 220 && offsetof(GrPlot, enabled) == 252 && offsetof(GrPlot, visible) == 256
        && offsetof(GrPlot, graph) == 260 && offsetof(GrPlot, next) == 264,
    "plot record offsets");
static_assert(offsetof(GrPlotRequest, barColour) == 4 && offsetof(GrPlotRequest, xMin) == 8
        && offsetof(GrPlotRequest, xMax) == 16 && offsetof(GrPlotRequest, yMin) == 24
        && offsetof(GrPlotRequest, y2Min) == 40 && offsetof(GrPlotRequest, x) == 56,
    "request offsets");
#endif

/* The plot data callback: callback(code, plot, request); result ignored. */
typedef LONG(CALLBACK* GrPlotProc)(LONG code, HGRPLOT plot, GrPlotRequest* request);
/* GRC_ENUMPLOTS: function(plot, third argument, value); 0 stops the walk. */
typedef LONG(CALLBACK* GrEnumPlotsProc)(HGRPLOT plot, LONG argument, LONG_PTR value);
/* GrGraphToHandleEx: drawing added on top of the rendered graph. */
typedef void(CALLBACK* GrDrawProc)(HDC dc, LONG_PTR user);

/* A new graph from the template, the caller's first GR_GRAPH_COPY bytes
 * over it when record is not null; null when memory is short. */
VT_EXPORT HGRGRAPH GrGraphCreate(const GrGraph* record);
/* The template a new graph starts from (what GrGraphCreate(nullptr) gives),
 * written over the first GR_GRAPH_COPY bytes of record, the rest left as it
 * is; 0, or GRE_BADARG for a null record. */
VT_EXPORT LONG GrGraphTemplate(GrGraph* record);
/* Destroys the plots from the head and the graph; 0, or GRE_NOGRAPH. */
VT_EXPORT LONG GrGraphDestroy(HGRGRAPH graph);
/* A new plot appended to the graph's list; null for a bad graph or when
 * memory is short (the graph is then unchanged). */
VT_EXPORT HGRPLOT GrPlotCreate(HGRGRAPH graph, const GrPlot* record);
/* Unlinks and frees the plot; 0, or GRE_NOPLOT. */
VT_EXPORT LONG GrPlotDestroy(HGRPLOT plot);

/* Gets (code without GRC_SET) or sets one property.  value carries the
 * addresses of GRC_RECORD and GRP_RECORD, so it is pointer-wide.  Codes
 * that write a graph or a plot (GRC_TOPPLOT, GRC_NEXTPLOT, GRP_GRAPH)
 * write an HGRGRAPH or HGRPLOT into buffer; codes that take a plot as the
 * third argument (GRC_TOPPLOT, GRC_NEXTPLOT) take its 32-bit id. */
VT_EXPORT LONG GrGraphControl(HGRGRAPH graph, LONG code, LONG axis, LONG_PTR value, void* buffer);
VT_EXPORT LONG GrPlotControl(HGRPLOT plot, LONG code, LONG index, LONG_PTR value, void* buffer);

/* Paints the graph into rect of dc; erase (null = rect) is cleared first
 * when eraseFlag is nonzero.  0; GRE_NOGRAPH for a bad graph; GRE_BADARG
 * for a null dc or rect, or after a paint in which a callback's custom
 * ticks were refused for exceeding the tick table (regular ticks drawn). */
VT_EXPORT LONG GrGraphPaint(HGRGRAPH graph, HDC dc, const RECT* rect, const RECT* erase, LONG eraseFlag);
/* Draws marker shape (1-8; others but 0 draw the square) centred on (x, y)
 * with the selected pen, the 15-unit grid filling width x height.  Shape 0
 * (the caller's own segments) draws nothing.  Returns the last line's
 * result (height / 2 when no line is drawn). */
VT_EXPORT LONG GrDrawMarker(HDC dc, LONG shape, int x, int y, int width, int height);
/* Writes the GRH_ region of the graph as painted into rect under point. */
VT_EXPORT LONG GrGraphPointHit(HGRGRAPH graph, HDC dc, const RECT* rect, POINT point, LONG* region);

/* Output: a metafile picture, the clipboard, the printer (output*.cpp). */
VT_EXPORT HGLOBAL GrGraphToHandle(HGRGRAPH graph, HWND window, const RECT* rect);
VT_EXPORT HGLOBAL GrGraphToHandleEx(HGRGRAPH graph, HWND window, const RECT* rect, GrDrawProc draw, LONG_PTR user);
VT_EXPORT LONG GrGraphToClipboard(HGRGRAPH graph, HWND window, const RECT* rect);
VT_EXPORT LONG gpmPrintGraph(HWND owner, HGRGRAPH graph);
VT_EXPORT void gpmPrintGraphEx(HWND owner, HGRGRAPH graph, LONG showDialog);
/* Writes a picture of GrGraphToHandle(Ex) to a file, by the name's ending:
 * ".svg" an SVG document, ".png" or ".bmp" a bitmap of the picture's size.
 * The file is replaced whole or not at all. */
#define GR_FILE_WRITTEN 0
#define GR_FILE_BADPICTURE 1 /* not a picture, or it could not be drawn */
#define GR_FILE_BADNAME 2    /* no name, or an ending other than those */
#define GR_FILE_NOTWRITTEN 3 /* the file could not be written */
VT_EXPORT LONG GrPictureToFile(HGLOBAL picture, LPCSTR path);

#endif /* KSGRPH32_H */
