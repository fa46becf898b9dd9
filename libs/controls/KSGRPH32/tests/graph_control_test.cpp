// The graph's records, plot list, control codes, handles and ticks, as a
// tool reaches them through the exported functions.
#include "graph_internal.h"
#include "graph_test_support.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace {

using grtest::Canvas;
using grtest::GraphData;

TEST(GrGraphCreate, NullRecordGivesTheTemplate)
{
    // Null asks for the template record. GRC_RECORD then takes the address of the caller's record
    // in the value argument, so the buffer argument stays null in the read below.
    HGRGRAPH g = GrGraphCreate(nullptr);
    ASSERT_NE(g, nullptr);
    GrGraph rec {};
    EXPECT_EQ(GrGraphControl(g, GRC_RECORD, 0, reinterpret_cast<LONG_PTR>(&rec), nullptr), 0);
    EXPECT_STREQ(rec.title.text, "Graph");
    EXPECT_STREQ(rec.xLabel.text, "X-Axis");
    EXPECT_STREQ(rec.yLabel.text, "Y-Axis");
    EXPECT_STREQ(rec.y2Label.text, "Z-Axis");
    EXPECT_STREQ(rec.legend.text, "Legend");
    EXPECT_EQ(rec.title.colour, 0xFFFFFFFFu);
    EXPECT_EQ(rec.style, 0x00FF);
    EXPECT_EQ(rec.background, 0xFFFFFFFFu);
    // The same defaults hold for all three axes, index 0 to 2. Each starts with the range 0 to 1
    // and shows the whole of it, as its view is also 0 to 1.
    for (int a = 0; a < 3; ++a) {
        EXPECT_EQ(rec.axis[a].mode, 2u);
        EXPECT_EQ(rec.axis[a].range[0], 0.0);
        EXPECT_EQ(rec.axis[a].range[1], 1.0);
        EXPECT_EQ(rec.axis[a].ticks, 7);
        EXPECT_EQ(rec.axis[a].fraction, 1u);
        EXPECT_EQ(rec.axis[a].labelFormat, 8);
        EXPECT_EQ(rec.view[a][0], 0.0);
        EXPECT_EQ(rec.view[a][1], 1.0);
    }
    // The bytes a tool keeps: type word at 680, style at 684, x axis range at 696.
    const auto* bytes = reinterpret_cast<const unsigned char*>(&rec);
    // The fields are copied out of the raw bytes by offset and not read by name, so a change of
    // layout or packing fails here even when every named field still compiles and compares equal.
    int16_t style;
    std::memcpy(&style, bytes + 684, 2);
    EXPECT_EQ(style, 0x00FF);
    double xMax;
    // 692 + 12 is 704, the second double of the range that starts at 696, so this is the upper end
    // of the x axis.
    std::memcpy(&xMax, bytes + 692 + 12, 8);
    EXPECT_EQ(xMax, 1.0);
    GrGraphDestroy(g);
}

// A tool fills its own record from the template before it changes a few
// fields: the same bytes a new graph's record holds, the tool's bytes past
// the copied part kept.
TEST(GrGraphTemplate, WritesTheRecordOfANewGraphAndKeepsTheRest)
{
    HGRGRAPH g = GrGraphCreate(nullptr);
    ASSERT_NE(g, nullptr);
    GrGraph created {};
    // Both records get the same non-zero filler before they are written. Bytes that neither call
    // touches then compare equal in the memcmp below, and a stray zero written past the copied
    // part shows up, which it would not in a zeroed record.
    std::memset(&created, 0xA5, sizeof created);
    ASSERT_EQ(GrGraphControl(g, GRC_RECORD, 0, reinterpret_cast<LONG_PTR>(&created), nullptr), 0);
    GrGraphDestroy(g);
    GrGraph filled {};
    std::memset(&filled, 0xA5, sizeof filled);
    ASSERT_EQ(GrGraphTemplate(&filled), GRE_OK);
    EXPECT_EQ(std::memcmp(&filled, &created, sizeof filled), 0);
    EXPECT_STREQ(filled.title.text, "Graph");
    EXPECT_EQ(filled.type, GRT_LINE);
    EXPECT_EQ(filled.axis[GR_AXIS_X].range[1], 1.0);
    const auto* bytes = reinterpret_cast<const unsigned char*>(&filled);
    // GR_GRAPH_COPY is the first byte past the copied part. From there to the end of the struct
    // the caller's filler must survive.
    for (size_t i = GR_GRAPH_COPY; i < sizeof filled; ++i)
        ASSERT_EQ(bytes[i], 0xA5) << "byte " << i;
    EXPECT_EQ(GrGraphTemplate(nullptr), GRE_BADARG);
}

TEST(GrPlotCreate, NullRecordGivesAnEnabledSquareMarkerPlotWithoutData)
{
    HGRGRAPH g = GrGraphCreate(nullptr);
    HGRPLOT p = GrPlotCreate(g, nullptr);
    ASSERT_NE(p, nullptr);
    GrPlot rec {};
    GrPlotControl(p, GRP_RECORD, 0, reinterpret_cast<LONG_PTR>(&rec), nullptr);
    EXPECT_STREQ(rec.name.text, "Plot");
    EXPECT_EQ(rec.marker, GR_MARKER_SQUARE);
    EXPECT_EQ(rec.markerMode, GRM_ALL);
    EXPECT_EQ(rec.enabled, 1);
    EXPECT_EQ(rec.visible, 1);
    EXPECT_EQ(rec.callback, 0u);
    HGRGRAPH owner = nullptr;
    GrPlotControl(p, GRP_GRAPH, 0, 0, &owner);
    EXPECT_EQ(owner, g);
    // A plot without data has nothing to measure, yet it answers the usable range 0 to 1 and not
    // an error or an empty range.
    double r[2] = {};
    EXPECT_EQ(GrPlotControl(p, GRP_RANGE, 0, 0, r), 0);
    EXPECT_EQ(r[0], 0.0);
    EXPECT_EQ(r[1], 1.0);
    GrGraphDestroy(g);
}

// One row per control code: the call and the answer, with a valid and a
// rejected argument.
struct GrControlCase {
    const char* what;
    // The GRC_SET bit in the code turns a read into a write. Without it the call reads into the
    // buffer.
    LONG code;
    LONG axis;
    LONG_PTR value;
    // False passes a null buffer, which suits codes that take their value from the axis or value
    // argument and is the rejected case for those that need a buffer.
    bool withBuffer;
    LONG expected;
};

TEST(GrGraphControl, EveryCodeAcceptsAndRejects)
{
    // The rows sit on the edges of the accepted ranges. Axes run from 0 to 2, so -1 and 3 fail;
    // slots run from 0 to 16, but slot 8 cannot be set because it holds the plot list. Label lines
    // belong to no axis, so axis 9 is accepted there, and a record read to a null address is
    // accepted too.
    static const GrControlCase cases[] = {
        {"title get", GRC_TITLE, 0, 0, true, GRE_OK},
        {"title get no buffer", GRC_TITLE, 0, 0, false, GRE_BADARG},
        {"x label set", GRC_XLABEL | GRC_SET, 0, 0, true, GRE_OK},
        {"y label get", GRC_YLABEL, 0, 0, true, GRE_OK},
        {"y2 label get", GRC_Y2LABEL, 0, 0, true, GRE_OK},
        {"legend set no buffer", GRC_LEGEND | GRC_SET, 0, 0, false, GRE_BADARG},
        {"type bars", GRC_TYPE | GRC_SET, GRT_BARS, 0, false, GRE_OK},
        {"type 9", GRC_TYPE | GRC_SET, 9, 0, false, GRE_BADARG},
        {"style", GRC_STYLE | GRC_SET, 0x00FF, 0, false, GRE_OK},
        {"background", GRC_BACKGROUND | GRC_SET, 0, RGB(1, 2, 3), false, GRE_OK},
        {"axis mode y", GRC_AXISMODE | GRC_SET, 1, GRA_UNION, false, GRE_OK},
        {"axis mode axis 3", GRC_AXISMODE | GRC_SET, 3, GRA_UNION, false, GRE_BADARG},
        {"axis range get", GRC_AXISRANGE, 0, 0, true, GRE_OK},
        {"axis range axis -1", GRC_AXISRANGE, -1, 0, true, GRE_BADARG},
        {"ticks", GRC_TICKS | GRC_SET, 0, 5, false, GRE_OK},
        {"ticks axis 7", GRC_TICKS, 7, 0, true, GRE_BADARG},
        {"hline get", GRC_HLINE, 0, 0, true, GRE_OK},
        {"vline set", GRC_VLINE | GRC_SET, 0, 0, true, GRE_OK},
        {"view get", GRC_VIEW, 2, 0, true, GRE_OK},
        {"view axis 3", GRC_VIEW, 3, 0, true, GRE_BADARG},
        {"slot 16", GRC_SLOT | GRC_SET, 16, 5, false, GRE_OK},
        {"slot 17", GRC_SLOT | GRC_SET, 17, 5, false, GRE_BADARG},
        {"slot -1", GRC_SLOT, -1, 0, true, GRE_BADARG},
        {"slot 8 set (the plot list)", GRC_SLOT | GRC_SET, 8, 5, false, GRE_BADARG},
        {"top plot of an empty list", GRC_TOPPLOT | GRC_SET, 1, 0, false, GRE_NOPLOT},
        {"top plot get", GRC_TOPPLOT, 0, 0, true, GRE_OK},
        {"enum without function", GRC_ENUMPLOTS, 0, 0, false, GRE_BADARG},
        {"record get to null", GRC_RECORD, 0, 0, false, GRE_OK},
        {"next plot of the head", GRC_NEXTPLOT, 0, 0, true, GRE_OK},
        {"next plot of a stranger", GRC_NEXTPLOT, 12345, 0, true, GRE_NOPLOT},
        {"label fraction", GRC_LABELFRACTION | GRC_SET, 1, 0, false, GRE_OK},
        {"label fraction axis 5", GRC_LABELFRACTION, 5, 0, true, GRE_BADARG},
        {"label format", GRC_LABELFORMAT | GRC_SET, 0, 6, false, GRE_OK},
        {"label format axis 5", GRC_LABELFORMAT | GRC_SET, 5, 6, false, GRE_BADARG},
        {"plot rect", GRC_PLOTRECT, 0, 0, true, GRE_OK},
        {"pixel to view", GRC_PIXELTOVIEW, 0, 0, true, GRE_OK},
        {"pixel to view axis 4", GRC_PIXELTOVIEW, 4, 0, true, GRE_BADARG},
        {"view to pixel", GRC_VIEWTOPIXEL, 1, 0, true, GRE_OK},
        {"label lines", GRC_LABELLINES | GRC_SET, 0, 2, false, GRE_OK},
        {"label lines axis 9 ignored", GRC_LABELLINES | GRC_SET, 9, 2, false, GRE_OK},
        {"code 25", 25, 0, 0, true, GRE_BADCODE},
        {"code 25 set", 25 | GRC_SET, 0, 0, true, GRE_BADCODE},
    };
    for (const GrControlCase& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh graph for each row keeps the rows independent: the type or axis mode set by one
        // cannot change the answer of the next.
        HGRGRAPH g = GrGraphCreate(nullptr);
        // The one buffer stands in for texts, doubles and handles alike, hence the alignment to 8.
        // It starts with a terminated text for the rows that set a label.
        alignas(8) unsigned char buffer[1024] = {};
        std::strcpy(reinterpret_cast<char*>(buffer), "text");
        EXPECT_EQ(GrGraphControl(g, c.code, c.axis, c.value, c.withBuffer ? buffer : nullptr), c.expected);
        // The handle is judged before the code and the arguments. Even a row with an unknown code
        // or a bad axis must answer GRE_NOGRAPH here, not its own error.
        EXPECT_EQ(GrGraphControl(nullptr, c.code, c.axis, c.value, c.withBuffer ? buffer : nullptr), GRE_NOGRAPH);
        GrGraphDestroy(g);
    }
}

TEST(GrGraphControl, SetValuesComeBackFromTheirArgument)
{
    HGRGRAPH g = GrGraphCreate(nullptr);
    // Starting from -1 makes a read that writes nothing visible, since none of the values expected
    // below is -1.
    int16_t s = -1;
    // Type and style take the third argument; the others the fourth.
    EXPECT_EQ(GrGraphControl(g, 0x8005, 4, 0, nullptr), 0);
    // The same code without the 0x8000 bit reads the type back, here through a 16-bit variable.
    EXPECT_EQ(GrGraphControl(g, 0x0005, 0, 0, &s), 0);
    EXPECT_EQ(s, 4);
    // The style is kept in 16 bits, so 0x10407 loses its top bit and comes back as 0x0407. The
    // tick count below is cut the same way, from 0x10003 to 3.
    GrGraphControl(g, GRC_STYLE | GRC_SET, 0x10407, 0, nullptr);
    GrGraphControl(g, GRC_STYLE, 0, 0, &s);
    EXPECT_EQ(s, 0x0407);
    GrGraphControl(g, GRC_TICKS | GRC_SET, 1, 0x10003, nullptr);
    GrGraphControl(g, GRC_TICKS, 1, 0, &s);
    EXPECT_EQ(s, 3);
    // Slots are read as 32-bit signed words, so the variable must be wider than the one used
    // above. Slot 16 is the last one.
    int32_t w = 0;
    GrGraphControl(g, GRC_SLOT | GRC_SET, 2, -77, nullptr);
    GrGraphControl(g, GRC_SLOT, 2, 0, &w);
    EXPECT_EQ(w, -77);
    GrGraphControl(g, GRC_SLOT | GRC_SET, 16, 11, nullptr);
    GrGraphControl(g, GRC_SLOT, 16, 0, &w);
    EXPECT_EQ(w, 11);
    GrGraphDestroy(g);
}

TEST(GrGraphControl, ViewKeepsItsBounds)
{
    HGRGRAPH g = GrGraphCreate(nullptr);
    double v[2] = {0.25, 0.75};
    EXPECT_EQ(GrGraphControl(g, GRC_VIEW | GRC_SET, 0, 0, v), 0);
    // A view must satisfy 0 <= low < high <= 1. The pairs break this in turn: an empty view, a low
    // end under 0, a high end over 1, reversed ends, and an empty view at the upper edge.
    const double bad[][2] = {{0.5, 0.5}, {-0.1, 0.5}, {0.2, 1.5}, {0.8, 0.3}, {1.0, 1.0}};
    for (const auto& b : bad) {
        double copy[2] = {b[0], b[1]};
        EXPECT_EQ(GrGraphControl(g, GRC_VIEW | GRC_SET, 0, 0, copy), GRE_BADARG) << b[0] << " " << b[1];
    }
    // The first, valid view must still be there: a refused set leaves both ends as they were and
    // does not store the half that was in range.
    double got[2] = {};
    GrGraphControl(g, GRC_VIEW, 0, 0, got);
    EXPECT_EQ(got[0], 0.25);
    EXPECT_EQ(got[1], 0.75);
    GrGraphDestroy(g);
}

struct GrPlotCase {
    const char* what;
    LONG code;
    LONG index;
    LONG_PTR value;
    bool withBuffer;
    LONG expected;
};

TEST(GrPlotControl, EveryCodeAcceptsAndRejects)
{
    // The marker mode travels in the high word of the third argument and its count in the low
    // word, so (GRM_UPTO << 16) | 4 is mode GRM_UPTO with 4, and mode 7 is refused. User data has
    // the indices 0 to 7.
    static const GrPlotCase cases[] = {
        {"name get", GRP_NAME, 0, 0, true, GRE_OK},
        {"name set no buffer", GRP_NAME | GRC_SET, 0, 0, false, GRE_BADARG},
        {"line style", GRP_LINESTYLE | GRC_SET, PS_DASH | GR_LINE_DOUBLE, 0, false, GRE_OK},
        {"marker", GRP_MARKER | GRC_SET, 0, GR_MARKER_STAR, false, GRE_OK},
        {"marker mode", GRP_MARKERMODE | GRC_SET, (GRM_UPTO << 16) | 4, 0, false, GRE_OK},
        {"marker mode 7", GRP_MARKERMODE | GRC_SET, (7 << 16) | 4, 0, false, GRE_BADARG},
        {"user data 7", GRP_USERDATA | GRC_SET, 7, 1, false, GRE_OK},
        {"user data 8", GRP_USERDATA | GRC_SET, 8, 1, false, GRE_BADARG},
        {"user data -1", GRP_USERDATA, -1, 0, true, GRE_BADARG},
        {"auto range y2", GRP_AUTORANGE | GRC_SET, 2, 0, false, GRE_OK},
        {"auto range axis 3", GRP_AUTORANGE | GRC_SET, 3, 0, false, GRE_BADARG},
        {"range get", GRP_RANGE, 1, 0, true, GRE_OK},
        {"range axis 3", GRP_RANGE, 3, 0, true, GRE_BADARG},
        {"enabled", GRP_ENABLED | GRC_SET, 0, 0, false, GRE_OK},
        {"visible get", GRP_VISIBLE, 0, 0, true, GRE_OK},
        {"callback clear", GRP_CALLBACK | GRC_SET, 0, 0, false, GRE_OK},
        {"record to null", GRP_RECORD, 0, 0, false, GRE_OK},
        {"graph", GRP_GRAPH, 0, 0, true, GRE_OK},
        {"code 12", 12, 0, 0, true, GRE_BADCODE},
    };
    for (const GrPlotCase& c : cases) {
        SCOPED_TRACE(c.what);
        HGRGRAPH g = GrGraphCreate(nullptr);
        HGRPLOT p = GrPlotCreate(g, nullptr);
        alignas(8) unsigned char buffer[512] = {};
        EXPECT_EQ(GrPlotControl(p, c.code, c.index, c.value, c.withBuffer ? buffer : nullptr), c.expected);
        // As with graphs, a null handle wins over any other error, so the rows with a bad index or
        // an unknown code answer GRE_NOPLOT here.
        EXPECT_EQ(GrPlotControl(nullptr, c.code, c.index, c.value, c.withBuffer ? buffer : nullptr), GRE_NOPLOT);
        GrGraphDestroy(g);
    }
}

TEST(GrPlotControl, RecordCopyKeepsThePlotInItsGraph)
{
    HGRGRAPH g = GrGraphCreate(nullptr);
    HGRPLOT p = GrPlotCreate(g, nullptr);
    GrPlot rec {};
    std::strcpy(rec.name.text, "Copied");
    rec.graph = 999; // a stale owner from another record
    rec.enabled = 1;
    // The set copies the name and flags but must leave the plot's own links alone. If the 999 were
    // taken over, the plot would name a graph that does not hold it, and destroying it could not
    // unlink it from g.
    EXPECT_EQ(GrPlotControl(p, GRP_RECORD | GRC_SET, 0, reinterpret_cast<LONG_PTR>(&rec), nullptr), 0);
    HGRGRAPH owner = nullptr;
    GrPlotControl(p, GRP_GRAPH, 0, 0, &owner);
    EXPECT_EQ(owner, g);
    EXPECT_EQ(GrPlotDestroy(p), 0);
    // The head starts as a non-null value, so the null expected below proves that the call wrote
    // it and that the list is empty again.
    HGRPLOT head = reinterpret_cast<HGRPLOT>(1);
    GrGraphControl(g, GRC_TOPPLOT, 0, 0, &head);
    EXPECT_EQ(head, nullptr);
    GrGraphDestroy(g);
}

// Walks the list through GRC_NEXTPLOT: 0 asks for the first plot, and each plot's handle asks for
// the one after it, until null comes back.
std::vector<HGRPLOT> grctlListOf(HGRGRAPH g)
{
    std::vector<HGRPLOT> out;
    HGRPLOT p = nullptr;
    GrGraphControl(g, GRC_NEXTPLOT, 0, 0, &p);
    // The limit of 100 ends the walk if a broken link ever makes the list a ring, so the
    // comparison fails and the test does not hang.
    while (p != nullptr && out.size() < 100) {
        out.push_back(p);
        // The handle goes in through the LONG axis argument, so this works only while handle
        // values fit in 32 bits.
        GrGraphControl(g, GRC_NEXTPLOT, static_cast<LONG>(reinterpret_cast<uintptr_t>(p)), 0, &p);
    }
    return out;
}

TEST(GrGraphControl, TopPlotMovesTheLastToTheHead)
{
    HGRGRAPH g = GrGraphCreate(nullptr);
    HGRPLOT a = GrPlotCreate(g, nullptr), b = GrPlotCreate(g, nullptr), c = GrPlotCreate(g, nullptr);
    EXPECT_EQ(grctlListOf(g), (std::vector<HGRPLOT> {a, b, c}));
    // Moving c unlinks it from the tail, which makes b the last plot, and the order of a and b is
    // kept.
    EXPECT_EQ(
        GrGraphControl(g, GRC_TOPPLOT | GRC_SET, static_cast<LONG>(reinterpret_cast<uintptr_t>(c)), 0, nullptr), 0);
    EXPECT_EQ(grctlListOf(g), (std::vector<HGRPLOT> {c, a, b}));
    // Appending after the move goes to the real end.
    HGRPLOT d = GrPlotCreate(g, nullptr);
    EXPECT_EQ(grctlListOf(g), (std::vector<HGRPLOT> {c, a, b, d}));
    // This removes a plot from the middle of the list, so c must be linked on to b.
    GrPlotDestroy(a);
    EXPECT_EQ(grctlListOf(g), (std::vector<HGRPLOT> {c, b, d}));
    GrGraphDestroy(g);
}

// The callbacks are plain functions and cannot capture, so they count here. The count has to be
// reset before each enumeration, because the stopping callback compares it with 2.
int g_grctlEnumCalls = 0;
// A return of 0 ends the enumeration and any other value goes on, so the third plot is not
// visited.
LONG CALLBACK grctlStopAtSecond(HGRPLOT, LONG, LONG_PTR)
{
    return ++g_grctlEnumCalls == 2 ? 0 : 1;
}
// Destroys the very plot it is handed. The enumeration must therefore not rely on that plot, or on
// its link to the next, once the callback has returned.
LONG CALLBACK grctlDestroyEach(HGRPLOT p, LONG, LONG_PTR)
{
    ++g_grctlEnumCalls;
    // A failed destroy returns 0 and stops the enumeration, so it shows up as GRE_STOPPED and a
    // count below 3.
    return GrPlotDestroy(p) == 0;
}

TEST(GrGraphControl, EnumerationStopsAndMayDestroy)
{
    HGRGRAPH g = GrGraphCreate(nullptr);
    for (int i = 0; i < 3; ++i)
        GrPlotCreate(g, nullptr);
    g_grctlEnumCalls = 0;
    EXPECT_EQ(GrGraphControl(g, GRC_ENUMPLOTS, 0, 0, reinterpret_cast<void*>(&grctlStopAtSecond)), GRE_STOPPED);
    EXPECT_EQ(g_grctlEnumCalls, 2);
    g_grctlEnumCalls = 0;
    EXPECT_EQ(GrGraphControl(g, GRC_ENUMPLOTS, 0, 0, reinterpret_cast<void*>(&grctlDestroyEach)), 0);
    EXPECT_EQ(g_grctlEnumCalls, 3);
    EXPECT_TRUE(grctlListOf(g).empty());
    GrGraphDestroy(g);
}

TEST(GrGraphControl, RangesFollowTheAxisMode)
{
    HGRGRAPH g = GrGraphCreate(nullptr);
    GraphData d1, d2;
    d1.x = {0, 10};
    d1.y = {1, 2};
    d2.x = {5, 20};
    d2.y = {1, 2};
    HGRPLOT p1 = grtest::addPlot(g, d1), p2 = grtest::addPlot(g, d2);
    double r[2] = {};
    // No mode has been set, so the template's applies and the axis spans all enabled plots: the
    // lower of 0 and 5, and the higher of 10 and 20.
    GrGraphControl(g, GRC_AXISRANGE, 0, 0, r);
    EXPECT_EQ(r[0], 0.0);
    EXPECT_EQ(r[1], 20.0);
    // A disabled plot drops out of the range, which leaves 5 to 20 from p2 alone. With both
    // disabled the axis falls back to 0 to 1.
    GrPlotControl(p1, GRP_ENABLED | GRC_SET, 0, 0, nullptr);
    GrGraphControl(g, GRC_AXISRANGE, 0, 0, r);
    EXPECT_EQ(r[0], 5.0);
    EXPECT_EQ(r[1], 20.0);
    GrPlotControl(p2, GRP_ENABLED | GRC_SET, 0, 0, nullptr);
    GrGraphControl(g, GRC_AXISRANGE, 0, 0, r);
    EXPECT_EQ(r[0], 0.0);
    EXPECT_EQ(r[1], 1.0);
    // Mode 0 takes the first enabled plot only.
    GrPlotControl(p1, GRP_ENABLED | GRC_SET, 1, 0, nullptr);
    GrPlotControl(p2, GRP_ENABLED | GRC_SET, 1, 0, nullptr);
    // p1 was added first, so its 0 to 10 counts and the 20 of p2 is ignored although p2 is
    // enabled.
    GrGraphControl(g, GRC_AXISMODE | GRC_SET, 0, GRA_FIRST, nullptr);
    GrGraphControl(g, GRC_AXISRANGE, 0, 0, r);
    EXPECT_EQ(r[1], 10.0);
    GrGraphDestroy(g);
}

TEST(GrPlotControl, ARangeOfOneValueIsWidenedByFive)
{
    HGRGRAPH g = GrGraphCreate(nullptr);
    GraphData d;
    // Both points lie at 3, which gives a range of no width; 5 on each side makes it -2 to 8.
    d.x = {3, 3};
    d.y = {3, 3};
    HGRPLOT p = grtest::addPlot(g, d);
    double r[2] = {};
    GrPlotControl(p, GRP_RANGE, 0, 0, r);
    EXPECT_EQ(r[0], -2.0);
    EXPECT_EQ(r[1], 8.0);
    GrGraphDestroy(g);
}

// A range set from numbers that are not both finite is refused and the
// range kept, on an axis of the graph and on a plot.
TEST(GrRangeControls, NonFiniteRangesAreRefusedAndTheRangeKept)
{
    HGRGRAPH g = GrGraphCreate(nullptr);
    HGRPLOT p = GrPlotCreate(g, nullptr);
    double good[2] = {-1.5, 4.0};
    ASSERT_EQ(GrGraphControl(g, GRC_AXISRANGE | GRC_SET, 1, 0, good), GRE_OK);
    ASSERT_EQ(GrPlotControl(p, GRP_RANGE | GRC_SET, 1, 0, good), GRE_OK);
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Each kind of bad number is tried next to a finite one, at either end, so a check of only one
    // end would let a pair through.
    double bad[][2] = {{nan, 1.0}, {0.0, nan}, {-inf, 1.0}, {0.0, inf}};
    for (auto& b : bad) {
        SCOPED_TRACE(std::to_string(b[0]) + " " + std::to_string(b[1]));
        EXPECT_EQ(GrGraphControl(g, GRC_AXISRANGE | GRC_SET, 1, 0, b), GRE_BADARG);
        EXPECT_EQ(GrPlotControl(p, GRP_RANGE | GRC_SET, 1, 0, b), GRE_BADARG);
    }
    // The stored ranges are read from the records because GRC_AXISRANGE answers what the axis mode
    // works out, which need not be the range that was set.
    GrGraph graph {};
    GrGraphControl(g, GRC_RECORD, 0, reinterpret_cast<LONG_PTR>(&graph), nullptr);
    EXPECT_EQ(graph.axis[1].range[0], -1.5);
    EXPECT_EQ(graph.axis[1].range[1], 4.0);
    GrPlot plot {};
    GrPlotControl(p, GRP_RECORD, 0, reinterpret_cast<LONG_PTR>(&plot), nullptr);
    EXPECT_EQ(plot.rangeY[0], -1.5);
    EXPECT_EQ(plot.rangeY[1], 4.0);
    GrGraphDestroy(g);
}

// A destroyed graph or plot answers its error code instead of reaching
// freed memory, and its id is not handed out again at once.
TEST(GrHandles, regression_destroyed_handles_are_refused_not_reused)
{
    HGRGRAPH g = GrGraphCreate(nullptr);
    HGRPLOT p = GrPlotCreate(g, nullptr);
    // Destroying the graph takes its plots with it, so p is refused below although it was never
    // destroyed by itself.
    EXPECT_EQ(GrGraphDestroy(g), 0);
    Canvas canvas(100, 80);
    const RECT rc = canvas.rect();
    EXPECT_EQ(GrGraphPaint(g, canvas.dc(), &rc, nullptr, 1), GRE_NOGRAPH);
    EXPECT_EQ(GrGraphPaint(nullptr, canvas.dc(), &rc, nullptr, 1), GRE_NOGRAPH);
    LONG region = -1;
    EXPECT_EQ(GrGraphPointHit(g, canvas.dc(), &rc, POINT {5, 5}, &region), GRE_NOGRAPH);
    EXPECT_EQ(GrGraphControl(g, GRC_STYLE, 0, 0, &region), GRE_NOGRAPH);
    EXPECT_EQ(GrPlotControl(p, GRP_ENABLED, 0, 0, &region), GRE_NOPLOT);
    EXPECT_EQ(GrGraphDestroy(g), GRE_NOGRAPH);
    EXPECT_EQ(GrPlotDestroy(p), GRE_NOPLOT);
    EXPECT_EQ(GrPlotCreate(g, nullptr), nullptr);
    // A plot handle is not a graph handle, nor the other way round.
    HGRGRAPH g2 = GrGraphCreate(nullptr);
    HGRPLOT p2 = GrPlotCreate(g2, nullptr);
    // The error names the kind of handle the function expected: a plot passed as a graph is an
    // unknown graph, and a graph passed as a plot an unknown plot.
    EXPECT_EQ(GrGraphControl(reinterpret_cast<HGRGRAPH>(p2), GRC_STYLE, 0, 0, &region), GRE_NOGRAPH);
    EXPECT_EQ(GrPlotControl(reinterpret_cast<HGRPLOT>(g2), GRP_ENABLED, 0, 0, &region), GRE_NOPLOT);
    std::vector<HGRGRAPH> made;
    // The graphs stay alive together until the loop ends, so 50 different ids are drawn and none
    // may be that of the destroyed g.
    for (int i = 0; i < 50; ++i) {
        made.push_back(GrGraphCreate(nullptr));
        EXPECT_NE(made.back(), g);
    }
    for (HGRGRAPH m : made)
        GrGraphDestroy(m);
    GrGraphDestroy(g2);
}

// Ticks as the paint computes them, read where a plot's callback is asked
// for custom ticks (and declines).
struct GrTickCase {
    double a, b;
    int intervals;
    // The count includes the one tick beyond the end of the range, so 0 to 100 by 20 counts 7: 0
    // to 100 and 120.
    int count;
    double first, step;
};

// Paints a graph whose x axis is fixed to a..b and returns the tick table seen by the callback.
// The table holds the ticks twice, positions and then label values, so the result has two entries
// for each tick.
std::vector<double> grctlPaintedTicks(double a, double b, int intervals)
{
    HGRGRAPH g = GrGraphCreate(nullptr);
    grtest::setRange(g, 0, a, b);
    // GRA_FIXED keeps the range set above from being replaced by that of the data, and
    // GRA_CUSTOMTICKS makes the paint ask the callback with GRQ_XTICKS.
    GrGraphControl(g, GRC_AXISMODE | GRC_SET, 0, GRA_FIXED | GRA_CUSTOMTICKS, nullptr);
    GrGraphControl(g, GRC_TICKS | GRC_SET, 0, intervals, nullptr);
    GraphData d;
    std::vector<double> seen;
    // The callback only copies the table. It declines by leaving the type unchanged, as an answer
    // would have to set GR_TICKS_SUPPLIED.
    d.extra = [&seen](LONG code, GrPlotRequest* q) {
        if (code != GRQ_XTICKS)
            return;
        const auto* t = static_cast<const double*>(q->x.base);
        seen.assign(t, t + 2 * q->count);
    };
    grtest::addPlot(g, d);
    Canvas canvas(300, 200);
    const RECT rc = canvas.rect();
    EXPECT_EQ(GrGraphPaint(g, canvas.dc(), &rc, nullptr, 1), 0);
    GrGraphDestroy(g);
    return seen;
}

// The last row shows that the minimum of two intervals is applied before regularTicks, which takes
// a k of 1 as it is and would step by 100.
TEST(GrTicks, NiceNumbersWorkedByHand)
{
    // 0..100/5: nice(100)=100, 100/5=20 -> 20; 0..100 and the first beyond, 120.
    // 0..1/7: nice(1)=1, 1/7=0.14 -> 0.1; ticks 0..1 and 1.1.
    // -3.7..12.2/7: nice(15.9)=20, 20/7=2.86 -> 2; floor(-1.85)=-2 -> -4, ceil(6.1)=7 -> 14, then 16.
    // 0..1e-12/7: step 1e-13, 0..1e-12 and 1.1e-12.
    // 0..1e12/7: step 1e11.
    static const GrTickCase cases[] = {
        {0, 100, 5, 7, 0, 20}, {0, 1, 7, 12, 0, 0.1}, {-3.7, 12.2, 7, 11, -4, 2}, {0, 1e-12, 7, 12, 0, 1e-13},
        {0, 1e12, 7, 12, 0, 1e11}, {0, 100, 1, 4, 0, 50}, // at least 2 intervals: 100/2 = 50; 0, 50, 100, 150
    };
    for (const GrTickCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.a) + ".." + std::to_string(c.b));
        const std::vector<double> t = grctlPaintedTicks(c.a, c.b, c.intervals);
        ASSERT_EQ(static_cast<int>(t.size()), 2 * c.count);
        for (int i = 0; i < c.count; ++i) {
            // Exact: tick i is (first/step + i) whole steps, as the decimal numbers say.
            const double k = std::round(c.first / c.step) + i;
            // For steps below 1 the expected value is a division, as in tickAt: tick 7 by 0.1 is 7
            // / 10, exactly the double 0.7, while 7 * 0.1 comes out a hair above it. This allows
            // the exact comparison.
            const double want = c.step < 1 ? k / std::round(1 / c.step) : k * c.step;
            EXPECT_EQ(t[i], want) << i;
            EXPECT_EQ(t[c.count + i], t[i]) << "label " << i;
        }
    }
}

TEST(GrTicks, NarrowRangeFarFromZeroGivesDistinctIncreasingTicks)
{
    // In doubles b - a comes out as about 1.00009e-12, just over a power of ten, so the span is
    // rounded up to 2e-12. Divided by 7 that is 2.86e-13, which gives the step 2e-13 expected
    // below.
    const double a = 1.0, b = 1.0 + 1e-12;
    const std::vector<double> t = grctlPaintedTicks(a, b, 7);
    const size_t n = t.size() / 2;
    ASSERT_GE(n, 2u);
    ASSERT_LE(n, 49u);
    EXPECT_LE(t[0], a);
    EXPECT_GE(t[n - 1], b);
    for (size_t i = 1; i < n; ++i) {
        EXPECT_GT(t[i], t[i - 1]);
        // Doubles just above 1 lie about 2.2e-16 apart, so neighbouring ticks cannot differ by
        // exactly 2e-13; the tolerance of 1 percent covers that rounding.
        EXPECT_NEAR(t[i] - t[i - 1], 2e-13, 2e-15);
    }
    // Ends the double cannot tell apart: the axis is widened by 5 on each side.
    const std::vector<double> same = grctlPaintedTicks(1e6, 1e6 + 1e-12, 7);
    // The range becomes 999995 to 1000005. A span of 10 over 7 intervals gives step 1, so there
    // are 11 ticks and one beyond, each held twice: 24 entries.
    ASSERT_EQ(same.size(), 24u);
    EXPECT_EQ(same[0], 999995.0);
    EXPECT_EQ(same[10], 1000005.0);
    // The widest range there is: no endless loop, at most 49 ticks.
    const std::vector<double> w = grctlPaintedTicks(-1.7e308, 1.7e308, 7);
    // With these ends regularTicks finds the span of 3.4e308 infinite and works with half of it
    // and a factor of 2. The step becomes 5e307, and ticks from 2e308 outwards are skipped because
    // they are not finite.
    EXPECT_GE(w.size(), 2u);
    EXPECT_LE(w.size(), 98u);
}

TEST(GrTicks, EqualEndsGiveOneTick)
{
    // The table needs room for 49 ticks twice. Even a single tick is written to both t[0] and
    // t[1].
    double t[98];
    EXPECT_EQ(ksgrph::regularTicks(2.5, 2.5, 7, t), 1);
    EXPECT_EQ(t[0], 2.5);
}

// A callback may answer at most 49 ticks; more would have run past the
// table, so its answer is refused, the regular ticks are drawn and the
// paint says so.
TEST(GrTicks, regression_custom_ticks_beyond_the_table_are_refused)
{
    HGRGRAPH g = GrGraphCreate(nullptr);
    GrGraphControl(g, GRC_AXISMODE | GRC_SET, 1, GRA_UNION | GRA_CUSTOMTICKS, nullptr);
    GraphData d;
    d.y = {0, 1};
    d.s = 0;
    d.e = 1;
    // The callback captures this by reference, so changing it between the paints changes the count
    // it claims.
    int answer = 60;
    d.extra = [&answer](LONG code, GrPlotRequest* q) {
        if (code != GRQ_YTICKS)
            return;
        auto* t = const_cast<double*>(static_cast<const double*>(q->y.base));
        // The callback claims 60 ticks but writes no more than 49 and their 49 labels, so the test
        // stays inside the table while the claimed count is still too large.
        const int n = std::min(answer, 49);
        for (int i = 0; i < n; ++i)
            t[i] = t[n + i] = i / 48.0;
        q->y.type = GR_TICKS_SUPPLIED;
        q->count = static_cast<int16_t>(answer);
    };
    grtest::addPlot(g, d);
    Canvas canvas(300, 200);
    const RECT rc = canvas.rect();
    EXPECT_EQ(GrGraphPaint(g, canvas.dc(), &rc, nullptr, 1), GRE_BADARG);
    // 49 is the largest count accepted, so the same graph now paints without an error.
    answer = 49;
    EXPECT_EQ(GrGraphPaint(g, canvas.dc(), &rc, nullptr, 1), 0);
    GrGraphDestroy(g);
}

TEST(GrDataSource, StoredAndComputedValues)
{
    const int16_t s16[] = {-3, 4};
    const uint16_t u16[] = {65535, 1};
    const float f[] = {1.5f, 2.5f};
    EXPECT_EQ(ksgrph::sourceValue(GrDataSource {GR_SHORT, s16, 0, 2, 0, 0}, 0), -3.0);
    EXPECT_EQ(ksgrph::sourceValue(GrDataSource {GR_USHORT, u16, 0, 2, 0, 0}, 0), 65535.0);
    // The third field is an offset in bytes: 4 skips the first float, and index 0 reads 2.5.
    EXPECT_EQ(ksgrph::sourceValue(GrDataSource {GR_FLOAT, f, 4, 4, 0, 0}, 0), 2.5);
    // A stored source without a base address, and one of an unknown type, both read as 0.
    EXPECT_EQ(ksgrph::sourceValue(GrDataSource {GR_DOUBLE, nullptr, 0, 8, 0, 0}, 3), 0.0);
    EXPECT_EQ(ksgrph::sourceValue(GrDataSource {9, s16, 0, 2, 0, 0}, 0), 0.0);
    // Computed: integer types truncate start and step.
    EXPECT_EQ(ksgrph::sourceValue(GrDataSource {GR_COMPUTED | GR_LONG, nullptr, 0, 0, 2.9, -1.7}, 3), -1.0);
    // In the line above, 2.9 and -1.7 become 2 and -1, and 2 + 3 * -1 is -1. Here 0 + 1 * -1 wraps
    // round in 32 unsigned bits to 4294967295. Doubles are not cut, so 0.5 + 2 * 0.25 is 1.
    EXPECT_EQ(ksgrph::sourceValue(GrDataSource {GR_COMPUTED | GR_ULONG, nullptr, 0, 0, 0, -1}, 1), 4294967295.0);
    EXPECT_EQ(ksgrph::sourceValue(GrDataSource {GR_COMPUTED | GR_DOUBLE, nullptr, 0, 0, 0.5, 0.25}, 2), 1.0);
}

} // namespace

namespace {

// A callback that destroys its plot or graph while the graph is painted
// is refused; the paint goes on with what it holds.
TEST(GrHandles, regression_destroying_during_a_paint_is_refused)
{
    HGRGRAPH g = GrGraphCreate(nullptr);
    GraphData d;
    d.x = {0, 1, 2};
    d.y = {0, 1, 2};
    HGRPLOT p = grtest::addPlot(g, d);
    LONG plotResult = -1, graphResult = -1;
    // The callback is set after addPlot because it needs p. This works only because the plot goes
    // on using d itself, so d must outlive the paint.
    d.extra = [&](LONG code, GrPlotRequest*) {
        if (code == GRQ_XTICKS) {
            plotResult = GrPlotDestroy(p);
            graphResult = GrGraphDestroy(g);
        }
    };
    GrGraphControl(g, GRC_AXISMODE | GRC_SET, 0, GRA_UNION | GRA_CUSTOMTICKS, nullptr);
    Canvas canvas(200, 150);
    const RECT rc = canvas.rect();
    EXPECT_EQ(GrGraphPaint(g, canvas.dc(), &rc, nullptr, 1), 0);
    // Both results started at -1, so GRE_BADARG also proves that the callback ran. The data was
    // still asked for just once.
    EXPECT_EQ(plotResult, GRE_BADARG);
    EXPECT_EQ(graphResult, GRE_BADARG);
    EXPECT_EQ(d.dataCalls, 1);
    // The refusal lasts only as long as the paint: the same handle is destroyed normally
    // afterwards.
    EXPECT_EQ(GrGraphDestroy(g), 0);
}

} // namespace

namespace {

// A caller's record whose texts fill their blocks to the last byte paints
// each text cut at 127 bytes, never reading past its block.
TEST(GrGraphCreate, regression_unterminated_texts_of_a_record_stay_in_their_blocks)
{
    GrGraph rec {};
    HGRGRAPH tmpl = GrGraphCreate(nullptr);
    // The record starts from the template so that every field but the two texts is valid for
    // painting.
    GrGraphControl(tmpl, GRC_RECORD, 0, reinterpret_cast<LONG_PTR>(&rec), nullptr);
    GrGraphDestroy(tmpl);
    // Filling the whole array leaves no terminating zero in the text.
    std::memset(rec.title.text, 'W', sizeof rec.title.text);
    std::memset(rec.legend.text, 'L', sizeof rec.legend.text);
    HGRGRAPH g = GrGraphCreate(&rec);
    GrText t {};
    GrGraphControl(g, GRC_TITLE, 0, 0, &t);
    EXPECT_EQ(std::strlen(t.text), 127u);
    // A record comes in by two ways, creation and this set, and both must cut the texts. The title
    // is checked after the first and the legend after the second.
    GrGraphControl(g, GRC_RECORD | GRC_SET, 0, reinterpret_cast<LONG_PTR>(&rec), nullptr);
    GrGraphControl(g, GRC_LEGEND, 0, 0, &t);
    EXPECT_EQ(std::strlen(t.text), 127u);
    Canvas canvas(300, 200);
    const RECT rc = canvas.rect();
    EXPECT_EQ(GrGraphPaint(g, canvas.dc(), &rc, nullptr, 1), 0);
    GrGraphDestroy(g);
}

} // namespace
