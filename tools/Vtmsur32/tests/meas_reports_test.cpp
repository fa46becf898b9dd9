// The report objects of the measurement tool and of the distance tool: a
// table's text as a report takes it (hidden columns left out, cells
// padded), the handlers' answers for availability, the item's name and
// the tables of the window in the program (offscreen), the distances'
// list and statistics, and the registration with the report interface as
// the report generator sees it.
#include "meas_mouse_fixture.h"

#include "featurespage.h"
#include "measdialog.h"
#include "measpage.h"
#include "reports.h"
#include "kspfx/reportobject.h"
#include "report_client.h"
#include "vtmsur32_macro.h"

#include <vtsys/harness.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <type_traits>
#include <vector>

namespace {

// The kit gives the tools' report objects back through the interface's
// entry found by name, called as this type.
static_assert(std::is_same_v<decltype(&UnregisterRptObject), pfx::UnregisterReportObjectFn>);

std::string textOf(HGLOBAL block)
{
    if (!block)
        return "<none>";
    const char* p = static_cast<const char*>(GlobalLock(block));
    std::string s = p ? std::string(p, strnlen(p, GlobalSize(block))) : std::string("<unlocked>");
    GlobalUnlock(block);
    GlobalFree(block);
    return s;
}

std::vector<std::string> split(const std::string& text, char separator)
{
    std::vector<std::string> out;
    size_t from = 0;
    for (size_t at = text.find(separator); at != std::string::npos; at = text.find(separator, from)) {
        out.push_back(text.substr(from, at - from));
        from = at + 1;
    }
    out.push_back(text.substr(from));
    return out;
}

// The characters of a UTF-8 text.
size_t characters(const std::string& text)
{
    size_t n = 0;
    for (char c : text)
        n += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    return n;
}

// ---- A grid's text as a report takes it ----

TEST(ReportGridText, HiddenColumnsGoShortColumnsArePaddedAndLineEndsStay)
{
    struct Case {
        const char* name;
        std::string grid;
        std::vector<int32_t> widths;
        std::string expected;
    };
    const Case cases[] = {
        {"every column shown, padded to its longest text", "a\tbbbbb\tc\r\nlonger\tb\tc\r\n", {20, 90, 90},
            "a     \tbbbbb\tc\r\nlonger\tb    \tc\r\n"},
        {"texts of at most 3 characters padded to 3", "1\t22\tx\r\n3\t4\ty\r\n", {20, 90, 90},
            "1  \t22 \tx\r\n3  \t4  \ty\r\n"},
        {"a column of 10 pixels or less left out", "n\thidden\tv\r\n1\th\t2\r\n", {20, 10, 90}, "n  \tv\r\n1  \t2\r\n"},
        {"a column of 11 pixels shown", "n\tshown\tv\r\n", {20, 11, 90}, "n  \tshown\tv\r\n"},
        {"the last column hidden: the line still ends, no tab before it", "a\tb\tlast\r\nc\td\te\r\n", {20, 90, 3},
            "a  \tb\r\nc  \td\r\n"},
        {"cells past the columns' count are not taken", "a\tb\textra\r\n", {20, 90}, "a  \tb\r\n"},
        {"line ends kept as they stand", "a\tb\nc\td\r", {20, 90}, "a  \tb\nc  \td\r"},
        {"characters counted, not bytes", "図形\tx\r\nab\ty\r\n", {40, 90}, "図形 \tx\r\nab \ty\r\n"},
        {"nothing shown at all", "a\tb\r\n", {3, 0}, "\r\n"},
        {"empty text", "", {20, 90}, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(vtmsur::ReportGridText(c.grid, c.widths), c.expected) << c.name;
}

// ---- The distance tool's objects ----

vtmsur::DistanceList distances(std::initializer_list<double> lengths, bool showUnits)
{
    vtmsur::DistanceList list;
    list.hasSet = true;
    list.showUnits = showUnits;
    int n = 0;
    for (double length : lengths) {
        vtmsur::DistanceItem d;
        d.name = "D" + std::to_string(++n);
        d.length = length;
        d.lengthText = std::to_string(static_cast<int>(length)) + ".00";
        d.unit = "mm";
        d.from = {n, 2 * n};
        d.to = {n + 10, 2 * n + 10};
        list.items.push_back(d);
    }
    return list;
}

HGLOBAL askDistance(LONG what, DWORD format, const char* name, const vtmsur::DistanceList* list)
{
    const RptObjRequest r {what, format, name, name};
    return vtmsur::AnswerDistanceReport(&r, list);
}

TEST(DistanceReport, TheListOfDistancesWithAndWithoutUnits)
{
    const vtmsur::DistanceList with = distances({2, 4}, true);
    EXPECT_EQ(vtmsur::DistanceReportText("DistanceGrid", with), "D1\t2.00 mm\nD2\t4.00 mm\n");
    const vtmsur::DistanceList without = distances({2, 4}, false);
    EXPECT_EQ(vtmsur::DistanceReportText("DistanceGrid", without), "D1\t2.00\nD2\t4.00\n");
}

TEST(DistanceReport, TheStatisticsOfTheLengthsInTheirOrder)
{
    // Lengths 2 and 4: minimum 2, maximum 4, range 2, mean 3, deviation 1
    // (over the lengths themselves), sum 6, two samples.
    EXPECT_EQ(vtmsur::DistanceReportText("StatisticsGrid", distances({2, 4}, true)),
        "最小\t2 mm\n最大\t4 mm\nレンジ\t2 mm\n平均\t3 mm\n標準偏差\t1 mm\n合計\t6 mm\nサンプル数\t2\n");
    // Without units every line has two fields.
    const std::string plain = vtmsur::DistanceReportText("StatisticsGrid", distances({2, 4}, false));
    const std::vector<std::string> lines = split(plain, '\n');
    ASSERT_EQ(lines.size(), 8u) << plain;
    EXPECT_EQ(lines.back(), "");
    for (size_t i = 0; i < 7; ++i) {
        SCOPED_TRACE(lines[i]);
        const std::vector<std::string> fields = split(lines[i], '\t');
        ASSERT_EQ(fields.size(), 2u);
        EXPECT_EQ(fields[1].find(' '), std::string::npos);
    }
}

// The sizes the data set "Distances" gives the collector: one count, a
// column of lengths (one value for a statistic's sub-index), the names,
// the frame while there are distances, the outline points of each; none
// for another code, and nothing counted without a set.
TEST(DistanceCollector, SizesFollowTheDistancesAndTheCode)
{
    constexpr int32_t kOutlinePoints = static_cast<int32_t>(0xEE645F74u);
    const vtmsur::DistanceList three = distances({2, 4, 6}, true);
    vtmsur::DistanceList noSet = three;
    noSet.hasSet = false;
    const vtmsur::DistanceList none = distances({}, true);
    const struct {
        const char* label;
        const vtmsur::DistanceList& list;
        int32_t code;
        int16_t subIndex;
        LONG answer;
        uint16_t rows;
        uint16_t type;
    } rows[] = {
        {"count", three, 0, 0, 1, 1, DataCollectorSingle},
        {"lengths", three, 1, 0, 1, 3, DataCollectorSingle},
        {"one statistic", three, 1, 4, 1, 1, DataCollectorSingle},
        {"names", three, 2, 0, 1, 3, DataCollectorText},
        {"frame", three, 3, 0, 1, 1, DataCollectorInt32},
        {"outlines", three, kOutlinePoints, 0, 1, 3, DataCollectorInt32},
        {"unknown code", three, 99, 0, 0, 0, 0},
        {"no frame without distances", none, 3, 0, 1, 0, DataCollectorInt32},
        {"no names without distances", none, 2, 0, 1, 0, DataCollectorText},
        {"no lengths without a set", noSet, 1, 0, 1, 0, DataCollectorSingle},
        {"no frame without a set", noSet, 3, 0, 1, 0, DataCollectorInt32},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.label);
        DataCollectorRequest request {};
        request.code = r.code;
        request.subIndex = r.subIndex;
        EXPECT_EQ(vtmsur::AnswerDistanceCollector(DataCollectorSizes, &request, &r.list), r.answer);
        EXPECT_EQ(request.rows, r.rows);
        EXPECT_EQ(request.valueType, r.type);
        if (r.answer) {
            EXPECT_EQ(request.columns, 1);
        }
    }
}

TEST(DistanceReport, TheHandlerAnswersAvailabilityNameAndText)
{
    const vtmsur::DistanceList two = distances({2, 4}, true);
    vtmsur::DistanceList none;
    none.hasSet = true;
    vtmsur::DistanceList noSet;
    struct Case {
        const char* name;
        const vtmsur::DistanceList* list;
        bool available;
    };
    const Case cases[] = {
        {"DistanceGrid", &two, true},
        {"StatisticsGrid", &two, true},
        {"My DistanceGrid 2", &two, true},
        {"FeatureGrid", &two, false},
        {"DistanceGrid", &none, false},
        {"StatisticsGrid", &noSet, false},
        {"DistanceGrid", nullptr, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(askDistance(RPTREQ_AVAILABLE, 0, c.name, c.list) != nullptr, c.available);
        EXPECT_EQ(textOf(askDistance(RPTREQ_TABLE, CF_OEMTEXT, c.name, c.list)) != "<none>", c.available);
    }
    // Format 1 asks for the item's name, whatever data there is.
    EXPECT_EQ(textOf(askDistance(RPTREQ_TABLE, CF_TEXT, "DistanceGrid", &two)), "DistanceGrid");
    // A name holding both is the distance list.
    EXPECT_EQ(textOf(askDistance(RPTREQ_TABLE, CF_OEMTEXT, "StatisticsGrid DistanceGrid", &two)),
        "D1\t2.00 mm\nD2\t4.00 mm\n");
}

// ---- The measurement tool's objects in the program ----

class MeasurementReport : public meastest::MeasurementTools {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(meastest::MeasurementTools::SetUp());
        vtmsur::tool().Enter(frame, nullptr);
        view = openImage(300, 200);
    }
    void TearDown() override
    {
        vtmsur::tool().dropTask();
        meastest::MeasurementTools::TearDown();
    }
    vtmsur::MeasurementDialog* showTool()
    {
        EXPECT_EQ(vtmsur::tool().enterMenu(pfx::MenuCall {nullptr, frame, 0, 0, 0, 1, nullptr}), 0);
        task = vtmsur::tool().task(false);
        if (!task)
            return nullptr;
        vtsys::harness::pumpPending();
        return vtmsur::WindowOf(*task);
    }
    LONG command(UINT number, std::initializer_list<LONG_PTR> values) const
    {
        MacroRequest r {};
        r.size = MACRO_REQUEST_SIZE;
        r.command = number;
        for (LONG_PTR v : values)
            r.values[r.argCount++] = v;
        ProgressCallback progress = nullptr;
        return vtmsur::tool().serve(
            vtmsur32::kMacroExecFunctionHandlers, frame, static_cast<int>(number), &r, &progress);
    }
    LONG addLine(int x0, int y0, int x1, int y1) const
    {
        LONG line[] = {x0, y0, x1, y1};
        return command(14190, {4, 2, reinterpret_cast<LONG_PTR>(line)});
    }
    static HGLOBAL ask(LONG what, DWORD format, const char* name)
    {
        const RptObjRequest r {what, format, name, name};
        return vtmsur::AnswerMeasurementReport(&r);
    }
    static bool available(const char* name) { return ask(RPTREQ_AVAILABLE, 0, name) != nullptr; }
    static std::string table(const char* name) { return textOf(ask(RPTREQ_TABLE, CF_OEMTEXT, name)); }
    vtmsur::FeaturesTablePage* features() const
    {
        return dynamic_cast<vtmsur::FeaturesTablePage*>(vtmsur::FeaturesPageOf(*task));
    }
    // The lines of a text ended by CR LF, without their ends.
    static std::vector<std::string> lines(const std::string& text)
    {
        std::vector<std::string> out = split(text, '\n');
        EXPECT_EQ(out.back(), "") << "the text ends with a line end";
        out.pop_back();
        for (std::string& line : out) {
            EXPECT_FALSE(line.empty() || line.back() != '\r') << line;
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
        }
        return out;
    }

    HWND view = nullptr;
    vtmsur::MeasurementTask* task = nullptr;
};

TEST_F(MeasurementReport, NothingWithoutTheToolOrItsFeatures)
{
    for (const char* name : {"MeasurementGrid", "FeatureGrid", "StatisticsGrid"}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(available(name)) << "no tool";
        EXPECT_EQ(table(name), "<none>");
    }
    ASSERT_NE(showTool(), nullptr);
    for (const char* name : {"MeasurementGrid", "FeatureGrid", "StatisticsGrid"}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(available(name)) << "no features";
        EXPECT_EQ(table(name), "<none>");
    }
    EXPECT_FALSE(available("OtherGrid"));
    EXPECT_EQ(textOf(ask(RPTREQ_TABLE, CF_TEXT, "FeatureGrid")), "FeatureGrid") << "the name asks for no data";
}

TEST_F(MeasurementReport, AvailabilityFollowsFeaturesEntriesAndTheStatisticsShown)
{
    ASSERT_NE(showTool(), nullptr);
    task->state(false)->autoAdd = false;
    ASSERT_EQ(addLine(10, 10, 110, 10), 0);
    EXPECT_TRUE(available("FeatureGrid"));
    EXPECT_FALSE(available("MeasurementGrid")) << "no entry in the measurement table";
    ASSERT_EQ(command(14000, {0, 0}), 0); // statistics hidden
    EXPECT_FALSE(available("StatisticsGrid"));
    EXPECT_EQ(table("StatisticsGrid"), "<none>");
    // The feature table is delivered all the same.
    EXPECT_NE(table("FeatureGrid"), "<none>");
    // A name holding both names is the feature table.
    EXPECT_TRUE(available("FeatureGrid and StatisticsGrid"));
    ASSERT_EQ(command(14000, {0, 1}), 0); // statistics shown
    EXPECT_TRUE(available("StatisticsGrid"));
    ASSERT_EQ(command(14170, {0, 3, 0, 0, 0}), 0); // the line's length into the table
    EXPECT_TRUE(available("MeasurementGrid"));
}

TEST_F(MeasurementReport, TheFeatureTableHasARowPerFeatureAndLeavesHiddenColumnsOut)
{
    ASSERT_NE(showTool(), nullptr);
    ASSERT_EQ(command(14100, {5}), 0); // the advanced layout: every column shown
    ASSERT_EQ(addLine(10, 10, 110, 10), 0);
    ASSERT_EQ(addLine(10, 40, 40, 80), 1);
    vtmsur::FeaturesTablePage* page = features();
    ASSERT_NE(page, nullptr);
    const std::string centreX = vtmsur::FeatureTableText(20000);
    const std::string name0 = vtmsur::tool().task(false)->activeDocument(false)->FeatureAt(0)->name;
    ASSERT_FALSE(centreX.empty());

    const std::vector<std::string> advanced = lines(table("FeatureGrid"));
    ASSERT_EQ(advanced.size(), 3u) << "the header and one line per feature";
    for (const std::string& line : advanced)
        EXPECT_EQ(split(line, '\t').size(), 18u) << line;
    EXPECT_NE(advanced[0].find(centreX), std::string::npos) << advanced[0];
    // Row numbers (one character) padded to 3, then the feature's name.
    EXPECT_EQ(advanced[1].substr(0, 4 + name0.size()), "1  \t" + name0) << advanced[1];
    // Every column is padded: the tabs stand at the same characters in every line.
    for (size_t c = 0; c + 1 < 18; ++c) {
        SCOPED_TRACE(c);
        const size_t width = characters(split(advanced[0], '\t')[c]);
        for (const std::string& line : advanced)
            EXPECT_EQ(characters(split(line, '\t')[c]), width) << line;
    }

    // The basic layout collapses nine value columns to 3 pixels.
    task->state(false)->layout = 0;
    page->ApplyColumnWidths();
    ASSERT_EQ(page->ColumnWidths()[2], 3);
    const std::vector<std::string> basic = lines(table("FeatureGrid"));
    ASSERT_EQ(basic.size(), 3u);
    for (const std::string& line : basic)
        EXPECT_EQ(split(line, '\t').size(), 9u) << line;
    EXPECT_EQ(basic[0].find(centreX), std::string::npos) << basic[0];
}

TEST_F(MeasurementReport, TheStatisticsTableHasItsSevenRows)
{
    ASSERT_NE(showTool(), nullptr);
    ASSERT_EQ(command(14100, {5}), 0); // MEASSHOW_SHOWADVANCED
    ASSERT_EQ(command(14000, {0, 1}), 0);
    ASSERT_EQ(addLine(10, 10, 110, 10), 0);
    const std::vector<std::string> rows = lines(table("StatisticsGrid"));
    ASSERT_EQ(rows.size(), 8u) << "the header and seven statistics";
    EXPECT_NE(rows[4].find(vtmsur::StatisticsRowHeading(vtmsur::kStatMean)), std::string::npos) << rows[4];
    EXPECT_NE(rows[7].find(vtmsur::StatisticsRowHeading(vtmsur::kStatSamples)), std::string::npos) << rows[7];
}

TEST_F(MeasurementReport, TheMeasurementTableIsTakenFromItsPageAndThePageShownBeforeComesBack)
{
    vtmsur::MeasurementDialog* w = showTool();
    ASSERT_NE(w, nullptr);
    ASSERT_EQ(command(14100, {5}), 0); // MEASSHOW_SHOWADVANCED
    task->state(false)->autoAdd = false;
    ASSERT_EQ(addLine(10, 10, 110, 10), 0);
    ASSERT_EQ(addLine(10, 40, 40, 80), 1);
    ASSERT_EQ(command(14170, {0, 3, 0, 0, 0}), 0);
    ASSERT_EQ(command(14170, {1, 3, 0, 0, 0}), 1);
    ASSERT_EQ(w->CurrentPage(), vtmsur::kPageFeatures);
    takeStatements();
    const std::vector<std::string> rows = lines(table("MeasurementGrid"));
    EXPECT_EQ(takeStatements(),
        (std::vector<std::string> {"VtMeasShow(MEASSHOW_SHOWMEASUREMENTS)", "VtMeasShow(MEASSHOW_SHOWFEATURES)"}));
    EXPECT_EQ(w->CurrentPage(), vtmsur::kPageFeatures);
    ASSERT_EQ(rows.size(), 3u) << "the header and the two entries";
    auto* page = dynamic_cast<vtmsur::MeasurementTablePage*>(vtmsur::MeasurementsPageOf(*task));
    ASSERT_NE(page, nullptr);
    const size_t columns = static_cast<size_t>(vtmsur::TableColumnCount(page->ShownPassFailType()));
    for (const std::string& line : rows)
        EXPECT_EQ(split(line, '\t').size(), columns) << line;
    // Asked from its own page, nothing is switched.
    ASSERT_EQ(command(14100, {17}), 0); // MEASSHOW_SHOWMEASUREMENTS
    takeStatements();
    EXPECT_EQ(lines(table("MeasurementGrid")).size(), 3u);
    EXPECT_TRUE(takeStatements().empty());
}

TEST_F(MeasurementReport, TheObjectIsRegisteredOnceAndServedToTheGenerator)
{
    ASSERT_NE(showTool(), nullptr);
    task->state(false)->autoAdd = false;
    ASSERT_EQ(addLine(10, 10, 110, 10), 0);
    vtsys::harness::pumpPending();
    rpttest::ReportClient generator;
    // One test process may hold the tool twice, linked into the tests and
    // loaded by the program, and each copy registers its object once: a
    // second registration through the same copy lists nothing more.
    const size_t listed = generator.listed("ﾏﾆｭｱﾙ測定");
    ASSERT_GE(listed, 1u) << generator.services();
    EXPECT_TRUE(vtmsur::RegisterMeasurementReport());
    EXPECT_EQ(generator.listed("ﾏﾆｭｱﾙ測定"), listed) << generator.services();
    if (listed > 1)
        GTEST_SKIP() << "two copies of the tool in this process each serve an object of this name";
    HCONV conv = generator.object("ﾏﾆｭｱﾙ測定");
    // The object stays registered for the library's life; the servers of
    // an earlier test's frame end with that frame.
    if (!conv)
        GTEST_SKIP() << "the object was registered under an earlier frame, whose servers are shut down";
    EXPECT_EQ(generator.text(conv, "Data Objects"),
        "MeasurementGrid,ﾏﾆｭｱﾙ測定.測定値の表(&M),測定値の表,2;FeatureGrid,ﾏﾆｭｱﾙ測定.図形の表(&F),図形の表,2;"
        "StatisticsGrid,ﾏﾆｭｱﾙ測定.統計の表(&S),統計の表,2;");
    EXPECT_EQ(generator.text(conv, "FeatureGrid", RPT_FORMAT_AVAILABILITY), "True");
    EXPECT_EQ(generator.text(conv, "MeasurementGrid", RPT_FORMAT_AVAILABILITY), "False");
    EXPECT_EQ(generator.text(conv, "FeatureGrid", CF_TEXT), "FeatureGrid");
    EXPECT_EQ(lines(generator.text(conv, "FeatureGrid", CF_OEMTEXT)).size(), 2u);
    DdeDisconnect(conv);
    // Another start registers nothing again.
    vtmsur::tool().enterMenu(pfx::MenuCall {nullptr, frame, 0, 0, 0, 1, nullptr});
    EXPECT_EQ(generator.listed("ﾏﾆｭｱﾙ測定"), listed);
}

} // namespace
