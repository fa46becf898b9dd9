// The tool as a source of the data collector: what it registers with the
// collector VTDATA32, read back through the collector's commands, and its
// handler asked the way the collector asks (describe, fetch, enable, show)
// over objects drawn into images, the expected values worked out from the
// drawn figures.
#include "collector.h"
#include "datalist.h"
#include "engine_fixture.h"
#include "maindlg_fixture.h"
#include "vtmcall32_commands.h"
#include "vtproto/datacollector.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numeric>
#include <set>

namespace {

using CollectorRequest = DataCollectorRequest;
using enginetest::Box;
using enginetest::boxes;

// The two value types that the tests use, both one 32-bit word wide, which is why every buffer
// here is a vector of uint32_t read back through single() or integer(). Type 4 in the refusal
// table takes two words a value.
constexpr uint16_t kInt = 2, kSingle = 3;
// Fills a buffer before each fetch, so that a word the handler did not write can be told from a
// written one. As an integer it is negative and as a float hugely negative, so no count or area
// expected here can equal it.
constexpr uint32_t kUntouched = 0xDEADBEEF;

// Reaches the tool by two ways: the VtDc calls go through the collector's own table, while handler
// and entries call the tool's exports directly. The collector keeps its selections outside this
// object, so they outlast a test unless TearDown takes them away.
class CollectorSource : public enginetest::CountTool {
protected:
    void SetUp() override
    {
        // An ASSERT that fails inside a called function only leaves that function. The wrapper
        // makes SetUp stop as well, instead of going on to look up exports with the base half set
        // up.
        ASSERT_NO_FATAL_FAILURE(CountTool::SetUp());
        // The tool reached the collector by module name when it started.
        collector = GetModuleHandle("VTDATA32");
        // GetModuleHandle neither loads a library nor adds a reference to it. A handle therefore
        // proves that the collector was already in the process, and TearDown has nothing to
        // release.
        ASSERT_NE(collector, nullptr);
        handler = reinterpret_cast<DataCollectorHandlerProc>(GetProcAddress(module, "DataCollectorHandler"));
        ASSERT_NE(handler, nullptr);
        using Entries = const blob::CollectorEntries* (*)();
        // The export is a getter: it is called here once and the table of functions it returns is
        // what the tests keep. The table belongs to the tool and is not freed here.
        entries = reinterpret_cast<Entries>(GetProcAddress(module, "BlobCollectorEntries"))();
        ASSERT_NE(entries, nullptr);
    }

    // Everything not set here is zero, so the request has no buffer, type or dimensions until the
    // caller adds them. The image starts at -1 so that a test can see the handler write the active
    // image into it.
    static CollectorRequest requestOf(int32_t kind, int32_t id, int sub)
    {
        CollectorRequest r {};
        r.code = kind;
        r.param = id;
        r.subIndex = static_cast<int16_t>(sub);
        r.image = -1;
        r.textSize = 130;
        return r;
    }

    // Describe: the result with the type and dimensions written.
    LONG describe(CollectorRequest& r) { return handler(0, &r); }

    // A fetch into a buffer of `values` words (filled with kUntouched) with
    // the given type and dimensions.
    LONG fetch(int32_t kind, int32_t id, int sub, uint16_t type, uint16_t columns, uint16_t rows,
        std::vector<uint32_t>& buffer, size_t values = 0)
    {
        // With values left at 0 the buffer has exactly columns x rows words. A larger number gives
        // room for guard words or for wider values, as 14 words for 1 x 7 doubles. The cast makes
        // the product a size_t; two uint16_t would multiply as int and could overflow.
        buffer.assign(values ? values : size_t(columns) * rows, kUntouched);
        CollectorRequest r = requestOf(kind, id, sub);
        r.valueType = type;
        r.columns = columns;
        r.rows = rows;
        r.data = buffer.data();
        // The request is local, so whatever the handler writes back into it is lost to the caller.
        // A test that needs the dimensions after a fetch, as the outline test does, has to build
        // its own request.
        return handler(2, &r);
    }

    // A fetch with the dimensions the description gives.
    LONG fetchDescribed(int32_t kind, int32_t id, int sub, std::vector<uint32_t>& buffer)
    {
        // Returns -1 when the description is refused and otherwise the answer of the fetch, so a 0
        // means that the data set was described but gave no values. After a -1 the buffer still
        // holds what it held before.
        CollectorRequest r = requestOf(kind, id, sub);
        if (describe(r) != 1)
            return -1;
        return fetch(kind, id, sub, r.valueType, r.columns, r.rows, buffer);
    }

    static float single(uint32_t w)
    {
        float f;
        // Copies the bits instead of converting the number: the word 0x3F800000 has to become 1.0,
        // where a cast would make it 1065353216.0. Reading through a float pointer would break the
        // aliasing rules.
        std::memcpy(&f, &w, sizeof f);
        return f;
    }
    static int32_t integer(uint32_t w) { return static_cast<int32_t>(w); }

    // Squares of sides 2..6 (areas 4, 9, 16, 25, 36) at 200 in range 1 and
    // two of sides 3 and 5 (9, 25) at 75 in range 2.
    void countTwoRanges()
    {
        // Both corners of a box belong to it, so {2, 2, 3, 3} is 2 x 2 = 4 pixels and {36, 2, 41,
        // 7} is 6 x 6 = 36.
        openImage(80, 30, IMC_GRAY,
            boxes({{2, 2, 3, 3, 200}, {8, 2, 10, 4, 200}, {16, 2, 19, 5, 200}, {26, 2, 30, 6, 200}, {36, 2, 41, 7, 200},
                {2, 15, 4, 17, 75}, {20, 15, 24, 19, 75}}));
        // Only the second range gets bounds; the first keeps the fixture's defaults, which have to
        // take grey 200 and leave 75 out. The counts of 5 and 2 below confirm that. The defaults
        // are set before the count, which works from them.
        defaults().rangeCount = 2;
        defaults().ranges[1].low[0] = 50;
        defaults().ranges[1].high[0] = 100;
        ASSERT_EQ(e->countObjects(-1, -1), 0);
        ASSERT_EQ(objects(0), 5);
        ASSERT_EQ(objects(1), 2);
    }

    // The object of a set whose area is `area`.
    static LONG objectOfArea(LONG set, double area)
    {
        // Comparing doubles for equality works because the drawn areas are whole pixel counts. The
        // areas within one range all differ in countTwoRanges, so the first match is the only one.
        for (LONG o = 0; o < OpxBlbObjectCount(set); ++o)
            if (measure(set, OPXBLB_M_AREA, o) == area)
                return o;
        return -1;
    }

    static void setFlags(LONG set, LONG object, LONG flags) { OpxBlbObjectAttr(set, 16, object, flags, nullptr); }

    // The collector's table emptied and its columns removed: the next test
    // starts from none.
    void TearDown() override
    {
        // Done before the base takes its part down, while the tool that the collector's selections
        // refer to is still set up.
        VtDcUpdate(1);
        VtDcUnSelect("<all>", "", 0);
        CountTool::TearDown();
    }

    // The header of table column `column` and its cell, as the collector
    // gives them.
    static std::string header(int column)
    {
        // The column is chosen with setting 50 first and its text is read after that. A refusal
        // gives a visible word rather than an empty string, so a failed comparison shows which of
        // the two happened.
        char text[4096] = {};
        VtDcSet(50, column);
        return VtDcGetStr(50, sizeof text, text) >= 0 ? text : "<refused>";
    }
    static float cell(int column, int row)
    {
        // Column and row are both chosen before the read, and only an answer of exactly one value
        // counts. Every failure gives -1, which no value compared in these tests has.
        float value = -1;
        VtDcSet(50, column);
        VtDcSet(51, row);
        return VtDcGet(107, 1, &value) == 1 ? value : -1.0f;
    }

    HMODULE collector = nullptr;
    DataCollectorHandlerProc handler = nullptr;
    const blob::CollectorEntries* entries = nullptr;
};

// Serves as the expected last line of the headers and also as the source name when a test
// registers with the collector itself, so it has to match the tool's own title character for
// character.
constexpr const char* kTitle = "ｶｳﾝﾄ/ｻｲｽﾞ";

// A header as the collector makes it with source titles shown: the label,
// the variant in parentheses, the source's title.
std::string headerOf(const std::string& label, const std::string& variant)
{
    // An empty variant drops its whole line, parentheses included. With "Number of" the header has
    // three lines, the label, (Number of) and the title; with "" it has two.
    return label + (variant.empty() ? "" : "\n(" + variant + ")") + "\n" + kTitle;
}

// Goes through the real collector: select by name, update, then compare headers and first cells.
// The record is filled by hand with a frame of 3, a cluster result of 11 and 2 sites, so that a
// cell can be traced to the field it came from.
TEST_F(CollectorSource, RegistersItsDataSetsWithTheCollector)
{
    ASSERT_NO_FATAL_FAILURE(countTwoRanges());
    blob::CountState& r = *record();
    r.countFrame = 3;
    r.clusterValid = 1;
    r.clusterResults[0] = 11;
    // Laid out as the population results are: one row of four floats per site, here 2, followed by
    // four summary rows. The test owns the memory and the record only borrows it, so the pointer
    // is cleared at the end.
    std::vector<float> pop((2 + 4) * 4, 0.0f);
    r.popData = pop.data();
    r.popSiteCount = 2;
    // One bin keeps the histogram variant of the area, number 11, to a single column.
    r.histBins = 1;
    struct Expected {
        const char* name;
        int sub;
        const char* label;
        const char* variant; // "" none
        float value;         // the first cell (-1: not compared)
    };
    // The order of the entries is the order of selection and so the order of the columns that the
    // loop below walks through.
    const Expected table[] = {
        {"Count", 0, "ｶｳﾝﾄ数", "", 7},
        {"Total_Count", 0, "ｵﾌﾞｼﾞｪｸﾄ合計数", "", 7},
        {"MeasurementFrame", 0, "測定フレーム", "", 3},
        {"Classes", 0, "分類", "Number of", 0},
        {"Ranges", 0, "ﾚﾝｼﾞ", "Number of", 2},
        {"Clusters", 0, "ｸﾗｽﾀ", "元のｶｳﾝﾄ数", 11},
        {"PopDensNumSites", 0, "Pop. Density Sites", "", 2},
        {"PopDensObjCount", 4, "Pop. Density Objects", "総計", 0},
        {"PopDensArea", 0, "Pop. Density Area", "値", 0},
        {"PopDensRaw", 0, "Pop. Raw Density", "値", 0},
        {"PopDensCorr", 0, "Pop. Corr. Density", "値", 0},
        // The eleventh statistic is the last variant: a twelfth is none.
        {"BLBM_AREA", 0, "面積", "値", -1},
        {"BLBM_AREA", 10, "面積", "ﾚﾝｼﾞ合計", -1},
        {"BLBM_AREA", 11, "面積", "", -1},
    };
    EXPECT_EQ(VtDcSet(13, 1), 0) << "source titles in the headers";
    for (const Expected& x : table)
        ASSERT_EQ(VtDcSelect("Count_Size", x.name, x.sub), 0) << x.name;
    ASSERT_EQ(VtDcUpdate(0), 0);
    int column = 0;
    for (const Expected& x : table) {
        SCOPED_TRACE(testing::Message() << x.name << " " << x.sub);
        // The range sums have a column per range, numbered in the header.
        const bool perRange = std::string(x.name) == "BLBM_AREA" && x.sub == 10;
        // The range sums take two columns, one per range, and the header of the first one is
        // compared, hence the 1. The column counter therefore runs ahead of the table: number 10
        // of the area is at columns 12 and 13, number 11 at column 14.
        EXPECT_EQ(header(column),
            perRange ? std::string(x.label) + "\n(" + x.variant + ")\n1\n" + kTitle : headerOf(x.label, x.variant));
        if (x.value >= 0) {
            EXPECT_EQ(cell(column, 0), x.value);
        }
        column += perRange ? 2 : 1;
    }
    // The measurements: every id under its keyword's name, labelled with its
    // display name; a name the tool does not register is no measurement.
    ASSERT_EQ(VtDcUpdate(1), 0);
    // The table is emptied and the old selections are dropped before the second round, so that
    // column i belongs to ids[i] again.
    ASSERT_EQ(VtDcUnSelect("<all>", "", 0), 0);
    std::vector<int> ids;
    // Ids run from 0 to 55 with gaps, where the keyword is null or empty. The null test has to
    // come first, before the keyword is read.
    for (int id = 0; id < 56; ++id)
        if (blobtest::kKeywords[id] && *blobtest::kKeywords[id]) {
            ASSERT_EQ(VtDcSelect("Count_Size", (std::string("BLBM_") + blobtest::kKeywords[id]).c_str(), 0), 0);
            ids.push_back(id);
        }
    // The collector accepts an unknown name without an error and gives it no column, so the column
    // count below must equal the number of real measurements.
    ASSERT_EQ(VtDcSelect("Count_Size", "BLBM_NOSUCH", 0), 0);
    ASSERT_EQ(VtDcUpdate(0), 0);
    LONG columns = 0;
    ASSERT_EQ(VtDcGet(101, 0, &columns), 0);
    EXPECT_EQ(columns, static_cast<LONG>(ids.size())) << "a placeholder has no column";
    std::set<std::string> labels;
    const std::string tail = std::string("\n(値)\n") + kTitle;
    for (size_t i = 0; i < ids.size(); ++i) {
        SCOPED_TRACE(blobtest::kKeywords[ids[i]]);
        const std::string h = header(static_cast<int>(i));
        // Guards the subtraction below: with a header shorter than the tail the unsigned
        // difference would wrap round and substr would throw.
        ASSERT_GT(h.size(), tail.size());
        EXPECT_EQ(h.substr(h.size() - tail.size()), tail);
        // The insert fails for a label already in the set, so two measurements sharing a display
        // name are caught here.
        EXPECT_TRUE(labels.insert(h.substr(0, h.size() - tail.size())).second) << "labels differ: " << h;
    }
    const auto area = std::find(ids.begin(), ids.end(), OPXBLB_M_AREA);
    ASSERT_NE(area, ids.end());
    EXPECT_EQ(header(static_cast<int>(area - ids.begin())), headerOf("面積", "値"));
    // The vector is about to go out of scope, and the record must not be left pointing into it.
    r.popData = nullptr;
    r.popSiteCount = 0;
}

TEST_F(CollectorSource, ASecondStartRegistersNothingAgain)
{
    // Count withdrawn from the collector behind the tool's back: a second
    // start that registered again would bring it back.
    auto reg = reinterpret_cast<DataCollectRegisterProc>(GetProcAddress(collector, "DataCollectRegister"));
    ASSERT_NE(reg, nullptr);
    DataCollectorMeasDesc count {};
    count.code = 2;
    std::strcpy(count.name, "Count");
    // Registering an existing name with a null handler withdraws the data set. The collector's
    // registrations outlast the test, so the same entry is put back with its handler at the end.
    reg(kTitle, "Count_Size", &count, 1, nullptr);
    // The call reports success although it registers nothing this time; the column count further
    // down shows that Count did not come back.
    EXPECT_TRUE(entries->registerDataCollectorSets());
    using Start = int(WINAPI*)(HINSTANCE, HWND, UINT, LPARAM, LPARAM, int, ProgressCallback);
    auto start = reinterpret_cast<Start>(GetProcAddress(module, "InterfaceFunction"));
    ASSERT_EQ(start(nullptr, frame, 0, 0, 0, -1, nullptr), 1);
    ASSERT_NO_FATAL_FAILURE(countTwoRanges());
    EXPECT_EQ(VtDcSet(13, 1), 0) << "source titles in the headers";
    ASSERT_EQ(VtDcSelect("Count_Size", "Count", 0), 0);
    ASSERT_EQ(VtDcSelect("Count_Size", "Total_Count", 0), 0);
    ASSERT_EQ(VtDcUpdate(0), 0);
    LONG columns = 0;
    ASSERT_EQ(VtDcGet(101, 0, &columns), 0);
    EXPECT_EQ(columns, 1) << "Count stays withdrawn: a placeholder without a column";
    // Total_Count was selected second but is column 0, because the withdrawn Count before it takes
    // no column.
    EXPECT_EQ(header(0), headerOf("ｵﾌﾞｼﾞｪｸﾄ合計数", ""));
    // Registered again as the tool registers it, for the tests after this.
    ASSERT_EQ(VtDcUpdate(1), 0);
    ASSERT_EQ(VtDcUnSelect("<all>", "", 0), 0);
    count.param = 0;
    std::strcpy(count.label, "ｶｳﾝﾄ数");
    // The code and param of the entry are the kind and id the handler is asked with: 2 and 0 are
    // the count of objects, as in the describe table.
    reg(kTitle, "Count_Size", &count, 1, handler);
}

TEST_F(CollectorSource, AnswersNothingWithoutACountedActiveImage)
{
    openSquare(); // not counted: no record
    for (LONG call : {0, 2, 3}) {
        // Built anew for each call, so that image is -1 every time and a value written by an
        // earlier call cannot satisfy the check.
        CollectorRequest r = requestOf(2, 0, 0);
        EXPECT_EQ(handler(call, &r), 0) << call;
        EXPECT_EQ(r.image, images.back()) << "the active image is written in any case";
    }
}

// The sizes are all different, 7 objects, 3 classes, 2 ranges and 12 bins, so a wrong dimension
// shows which number was taken instead. For a refused request only the answer and the image are
// compared.
TEST_F(CollectorSource, DescribesEachDataSetAsItsTableSays)
{
    ASSERT_NO_FATAL_FAILURE(countTwoRanges());
    blob::CountState& r = *record();
    r.classCount = 3;
    r.histBins = 12;
    struct Case {
        int32_t kind, id;
        int sub;
        LONG result;
        uint16_t type, columns, rows;
    };
    // For a measurement, variant 0 has a row per object, 1 to 6 are single numbers, 7 and 8 have a
    // column per class, 9 and 10 one per range, and 11 is the histogram in integers. Id 56 is one
    // past the last measurement.
    const Case table[] = {
        {0, OPXBLB_M_AREA, 0, 1, kSingle, 1, 7},
        {0, OPXBLB_M_AREA, 1, 1, kSingle, 1, 1},
        {0, OPXBLB_M_AREA, 6, 1, kSingle, 1, 1},
        {0, OPXBLB_M_AREA, 7, 1, kSingle, 3, 1},
        {0, OPXBLB_M_AREA, 8, 1, kSingle, 3, 1},
        {0, OPXBLB_M_AREA, 9, 1, kSingle, 2, 1},
        {0, OPXBLB_M_AREA, 10, 1, kSingle, 2, 1},
        {0, OPXBLB_M_AREA, 11, 1, kInt, 12, 1},
        {0, OPXBLB_M_AREA, 12, 0, 0, 0, 0},
        {0, 56, 0, 0, 0, 0, 0},
        {0, -1, 0, 0, 0, 0, 0},
        {1, 0, 0, 1, kInt, 1, 1},
        {1, 0, 1, 1, kInt, 3, 1},
        {1, 0, 2, 1, kSingle, 3, 1},
        {3, 0, 0, 1, kInt, 1, 1},
        {3, 0, 1, 1, kInt, 2, 1},
        {3, 0, 2, 1, kSingle, 2, 1},
        {2, 0, 0, 1, kInt, 1, 1},
        {2, 1, 0, 1, kInt, 1, 1},
        {2, 2, 0, 1, kInt, 1, 1},
        {2, 3, 0, 0, 0, 0, 0},
        {4, 0, 0, 0, 0, 0, 0}, // no cluster estimate
        {4, 0, 5, 0, 0, 0, 0},
        {6, 0, 0, 0, 0, 0, 0}, // no population density results
        {6, 1, 0, 0, 0, 0, 0},
        {blob::kOutlineKind, 0, 0, 1, kInt, 1, 7},
        {5, 0, 0, 0, 0, 0, 0},
    };
    for (const Case& c : table) {
        SCOPED_TRACE(testing::Message() << "kind " << c.kind << " id " << c.id << " sub " << c.sub);
        CollectorRequest q = requestOf(c.kind, c.id, c.sub);
        EXPECT_EQ(describe(q), c.result);
        EXPECT_EQ(q.image, images.back());
        if (c.result) {
            EXPECT_EQ(q.valueType, c.type);
            EXPECT_EQ(q.columns, c.columns);
            EXPECT_EQ(q.rows, c.rows);
        }
    }
}

TEST_F(CollectorSource, DescribesClustersAndPopulationOnceTheyExist)
{
    ASSERT_NO_FATAL_FAILURE(countTwoRanges());
    blob::CountState& r = *record();
    r.clusterValid = 1;
    // Three sites and four summary rows of four floats. The zeros do for the descriptions, since
    // these depend on the results being there and on the number of sites, not on the values.
    std::vector<float> pop((3 + 4) * 4, 0.0f);
    r.popData = pop.data();
    r.popSiteCount = 3;
    struct Case {
        int32_t kind, id;
        int sub;
        uint16_t type, columns, rows;
    };
    const Case table[] = {
        {4, 0, 0, kInt, 1, 1},
        {4, 0, 4, kInt, 1, 1},
        {4, 0, 5, kSingle, 1, 1},
        {6, 0, 0, kInt, 1, 1},
        {6, 1, 0, kSingle, 1, 3},
        {6, 4, 0, kSingle, 1, 3},
        {6, 2, 3, kSingle, 1, 1},
    };
    for (const Case& c : table) {
        SCOPED_TRACE(testing::Message() << "kind " << c.kind << " id " << c.id << " sub " << c.sub);
        CollectorRequest q = requestOf(c.kind, c.id, c.sub);
        ASSERT_EQ(describe(q), 1);
        EXPECT_EQ(q.valueType, c.type);
        EXPECT_EQ(q.columns, c.columns);
        EXPECT_EQ(q.rows, c.rows);
    }
    // Values: sites' rows then mean, sum, background, total; column id - 1.
    for (size_t i = 0; i < pop.size(); ++i)
        pop[i] = float(i);
    std::vector<uint32_t> out;
    ASSERT_EQ(fetchDescribed(6, 2, 0, out), 1);
    EXPECT_EQ(
        (std::vector<float> {single(out[0]), single(out[1]), single(out[2])}), (std::vector<float> {1.0f, 5.0f, 9.0f}));
    ASSERT_EQ(fetchDescribed(6, 3, 3, out), 1); // background row (3 + 2), column 2
    EXPECT_EQ(single(out[0]), float((3 + 2) * 4 + 2));
    ASSERT_EQ(fetchDescribed(6, 0, 0, out), 1);
    EXPECT_EQ(integer(out[0]), 3);
    r.clusterResults[0] = 11;
    // The variant is the index into the results, so 0 reads 11 and 3 reads 4. Variant 5 is the
    // typical size, which is the only one that comes as a single.
    r.clusterResults[3] = 4;
    r.clusterTypicalSize = 12.5;
    ASSERT_EQ(fetchDescribed(4, 0, 0, out), 1);
    EXPECT_EQ(integer(out[0]), 11);
    ASSERT_EQ(fetchDescribed(4, 0, 3, out), 1);
    EXPECT_EQ(integer(out[0]), 4);
    ASSERT_EQ(fetchDescribed(4, 0, 5, out), 1);
    EXPECT_EQ(single(out[0]), 12.5f);
    r.popData = nullptr;
    r.popSiteCount = 0;
}

TEST_F(CollectorSource, FetchesCountsClassesAndRanges)
{
    ASSERT_NO_FATAL_FAILURE(countTwoRanges());
    blob::CountState& r = *record();
    // The 36-pixel square dropped by the filters, the 4-pixel one excluded.
    setFlags(r.sets[0], objectOfArea(r.sets[0], 36), OPXBLB_FLAG_FILTERED);
    setFlags(r.sets[0], objectOfArea(r.sets[0], 4), OPXBLB_FLAG_EXCLUDED);
    r.countFrame = 7;
    std::vector<uint32_t> out;
    // Id 0 leaves out both the filtered and the excluded object, 7 - 2 = 5. Id 1 counts them all
    // the same, and id 2 is the frame number set above.
    const std::pair<int32_t, int32_t> counts[] = {{0, 5}, {1, 7}, {2, 7}};
    for (auto [id, expected] : counts) {
        ASSERT_EQ(fetchDescribed(2, id, 0, out), 1) << id;
        EXPECT_EQ(integer(out[0]), expected) << id;
    }
    // Classes by area: class 1 up to 10, class 2 up to 30 (a value on a
    // bound belongs to the lower class).
    const float bounds[] = {0, 10, 30};
    // Three bounds make two classes. The call works on one set, so it is made for each range, and
    // the class count is then set in the record by hand. The in-range areas 9 and 9 fall into
    // class 1, and 16, 25 and 25 into class 2.
    for (int g = 0; g < 2; ++g)
        ASSERT_EQ(e->assignClassesByBounds(r.sets[g], OPXBLB_M_AREA, bounds, 2), 0);
    r.classCount = 2;
    // In range: range 1 areas 9, 16, 25; range 2 areas 9, 25.
    ASSERT_EQ(fetchDescribed(1, 0, 0, out), 1);
    EXPECT_EQ(integer(out[0]), 2);
    ASSERT_EQ(fetchDescribed(1, 0, 1, out), 1);
    EXPECT_EQ((std::vector<int32_t> {integer(out[0]), integer(out[1])}), (std::vector<int32_t> {2, 3}));
    ASSERT_EQ(fetchDescribed(1, 0, 2, out), 1);
    EXPECT_FLOAT_EQ(single(out[0]), 100.0f * 2 / 5);
    EXPECT_FLOAT_EQ(single(out[1]), 100.0f * 3 / 5);
    // Ranges: 3 in range 1, 2 in range 2; a third range without a set is
    // left as it was.
    ASSERT_EQ(fetchDescribed(3, 0, 1, out), 1);
    EXPECT_EQ((std::vector<int32_t> {integer(out[0]), integer(out[1])}), (std::vector<int32_t> {3, 2}));
    r.rangeCount = 3;
    ASSERT_EQ(fetchDescribed(3, 0, 0, out), 1);
    EXPECT_EQ(integer(out[0]), 3);
    ASSERT_EQ(fetchDescribed(3, 0, 2, out), 1);
    ASSERT_EQ(out.size(), 3u);
    EXPECT_FLOAT_EQ(single(out[0]), 60.0f);
    EXPECT_FLOAT_EQ(single(out[1]), 40.0f);
    // The fetch succeeds and still leaves the slot of the range without a set alone, so a caller
    // can't take every slot as written after an answer of 1. The shares of the other two remain 3
    // / 5 and 2 / 5.
    EXPECT_EQ(out[2], kUntouched);
    r.rangeCount = 2;
}

TEST_F(CollectorSource, ARatioWithoutObjectsInRangeGivesNothing)
{
    ASSERT_NO_FATAL_FAILURE(countTwoRanges());
    blob::CountState& r = *record();
    for (int g = 0; g < 2; ++g)
        for (LONG o = 0; o < OpxBlbObjectCount(r.sets[g]); ++o)
            setFlags(r.sets[g], o, OPXBLB_FLAG_FILTERED);
    // Two classes and two ranges make 2 x 1 the right size for both kinds, so a refusal below
    // comes from the missing objects and not from the dimensions.
    r.classCount = 2;
    std::vector<uint32_t> out;
    for (int32_t kind : {1, 3}) {
        EXPECT_EQ(fetch(kind, 0, 2, kSingle, 2, 1, out), 0) << kind;
        EXPECT_EQ(out, std::vector<uint32_t>(2, kUntouched)) << kind;
    }
    // Plain counts need no division, so with nothing in range they are still answered and zeros
    // are written.
    ASSERT_EQ(fetch(3, 0, 1, kInt, 2, 1, out), 1);
    EXPECT_EQ((std::vector<int32_t> {integer(out[0]), integer(out[1])}), (std::vector<int32_t> {0, 0}));
}

TEST_F(CollectorSource, StatisticsCoverAllRanges)
{
    ASSERT_NO_FATAL_FAILURE(countTwoRanges());
    const std::vector<double> areas {4, 9, 16, 25, 36, 9, 25};
    const double n = double(areas.size());
    const double sum = std::accumulate(areas.begin(), areas.end(), 0.0);
    const double mean = sum / n;
    double squares = 0;
    for (double a : areas)
        squares += (a - mean) * (a - mean);
    // The deviation divides by n and not by n - 1: for these seven areas that is about 10.58
    // against 11.43, far more than the tolerance of 0.001.
    const double sd = std::sqrt(squares / n);
    // Indexed by variant: smallest, largest, mean, deviation, span (36 - 4 = 32) and sum. Entry 0
    // is only a filler, because variant 0 gives the values of the objects.
    const double expected[] = {0, 4, 36, mean, sd, 32, sum};
    std::vector<uint32_t> out;
    for (int sub = 1; sub <= 6; ++sub) {
        ASSERT_EQ(fetchDescribed(0, OPXBLB_M_AREA, sub, out), 1) << sub;
        EXPECT_NEAR(single(out[0]), expected[sub], 1e-3) << sub;
    }
    // Per range: means and sums.
    ASSERT_EQ(fetchDescribed(0, OPXBLB_M_AREA, 9, out), 1);
    EXPECT_NEAR(single(out[0]), 90.0 / 5, 1e-4);
    EXPECT_NEAR(single(out[1]), 17.0, 1e-4);
    ASSERT_EQ(fetchDescribed(0, OPXBLB_M_AREA, 10, out), 1);
    EXPECT_NEAR(single(out[0]), 90.0, 1e-4);
    EXPECT_NEAR(single(out[1]), 34.0, 1e-4);
    // Per class over both ranges.
    blob::CountState& r = *record();
    // The upper bound of 40 takes in the 36 as well, so all seven objects have a class: 4, 9 and 9
    // in the first, 16, 25, 36 and 25 in the second.
    const float bounds[] = {0, 10, 40};
    for (int g = 0; g < 2; ++g)
        ASSERT_EQ(e->assignClassesByBounds(r.sets[g], OPXBLB_M_AREA, bounds, 2), 0);
    r.classCount = 2;
    r.classesStale = 0;
    ASSERT_EQ(fetchDescribed(0, OPXBLB_M_AREA, 7, out), 1);
    EXPECT_NEAR(single(out[0]), (4 + 9 + 9) / 3.0, 1e-4);
    EXPECT_NEAR(single(out[1]), (16 + 25 + 36 + 25) / 4.0, 1e-4);
    ASSERT_EQ(fetchDescribed(0, OPXBLB_M_AREA, 8, out), 1);
    EXPECT_NEAR(single(out[0]), 22.0, 1e-4);
    EXPECT_NEAR(single(out[1]), 102.0, 1e-4);
}

TEST_F(CollectorSource, HistogramCountsAreOfTheRequestedMeasurement)
{
    ASSERT_NO_FATAL_FAILURE(countTwoRanges());
    blob::CountState& r = *record();
    // Starts on another measurement, so the area's histogram can only come out right if the fetch
    // switches to the area. The last check shows that the switch stays in the record afterwards.
    r.xMeasurement = OPXBLB_M_CENTRX;
    r.histBins = 4;
    r.classRange[0] = r.classRange[1] = 0;
    // Areas 4, 9, 16, 25, 36, 9, 25 over [4, 36]: bin trunc((v - 4) x 3 / 32).
    std::vector<uint32_t> out;
    ASSERT_EQ(fetchDescribed(0, OPXBLB_M_AREA, 11, out), 1);
    ASSERT_EQ(out.size(), 4u);
    // Worked out: 4 and both 9s give 0 to 0.47 and go to bin 0; 16 gives 1.125 and both 25s give
    // 1.97, so bin 1; 36 gives exactly 3. With a factor of bins - 1, only the largest value
    // reaches the last bin.
    EXPECT_EQ((std::vector<int32_t> {integer(out[0]), integer(out[1]), integer(out[2]), integer(out[3])}),
        (std::vector<int32_t> {3, 3, 0, 1}));
    EXPECT_EQ(r.xMeasurement, OPXBLB_M_AREA);
}

TEST_F(CollectorSource, PerObjectValuesComeRangeByRangeInRangeOnly)
{
    ASSERT_NO_FATAL_FAILURE(countTwoRanges());
    blob::CountState& r = *record();
    setFlags(r.sets[0], objectOfArea(r.sets[0], 16), OPXBLB_FLAG_FILTERED);
    // The expected order: each range's in-range objects by their index.
    std::vector<float> expected;
    // The expected list is read from the library in index order, so the test need not assume in
    // which order the objects were found. The sorted copies then check which areas are in it.
    for (int g = 0; g < 2; ++g)
        for (LONG o = 0; o < OpxBlbObjectCount(r.sets[g]); ++o)
            if (!(flags(r.sets[g], o) & OPXBLB_FLAG_OUT))
                expected.push_back(float(measure(r.sets[g], OPXBLB_M_AREA, o)));
    ASSERT_EQ(expected.size(), 6u);
    std::vector<float> range1(expected.begin(), expected.begin() + 4), range2(expected.begin() + 4, expected.end());
    std::sort(range1.begin(), range1.end());
    std::sort(range2.begin(), range2.end());
    EXPECT_EQ(range1, (std::vector<float> {4, 9, 25, 36}));
    EXPECT_EQ(range2, (std::vector<float> {9, 25}));
    std::vector<uint32_t> out;
    ASSERT_EQ(fetchDescribed(0, OPXBLB_M_AREA, 0, out), 1);
    std::vector<float> got;
    for (uint32_t w : out)
        got.push_back(single(w));
    EXPECT_EQ(got, expected);
    // A measurement that is not enabled has no values; enabling it (call 3)
    // sets its flag.
    ASSERT_EQ(r.measEnabled[OPXBLB_M_PERIMETER], 0);
    // An answer of 0 and not -1 means the data set is still described, with six rows, and only the
    // fetch is refused.
    EXPECT_EQ(fetchDescribed(0, OPXBLB_M_PERIMETER, 0, out), 0);
    EXPECT_EQ(out, std::vector<uint32_t>(6, kUntouched));
    CollectorRequest enable = requestOf(0, OPXBLB_M_PERIMETER, 0);
    EXPECT_EQ(handler(3, &enable), 1);
    EXPECT_EQ(r.measEnabled[OPXBLB_M_PERIMETER], 1);
    CollectorRequest bad = requestOf(0, 56, 0);
    EXPECT_EQ(handler(3, &bad), 0);
    CollectorRequest notMeasurement = requestOf(2, 0, 0);
    EXPECT_EQ(handler(3, &notMeasurement), 0);
}

TEST_F(CollectorSource, ARequestOfAnotherTypeOrSizeWritesNothing)
{
    ASSERT_NO_FATAL_FAILURE(countTwoRanges());
    struct Case {
        int32_t kind, id;
        int sub;
        uint16_t type, columns, rows;
        size_t buffer;
    };
    // The last number is the room really given. Where a wrongly accepted request would need more
    // than its stated size, as two ranges in one slot, the buffer is larger, so a stray write
    // lands inside it and is seen. The case with 0 rows needs it to have a buffer at all.
    const Case table[] = {
        {0, OPXBLB_M_AREA, 0, kInt, 1, 7, 7},             // integers asked for singles
        {0, OPXBLB_M_AREA, 0, kSingle, 1, 6, 7},          // one value short
        {0, OPXBLB_M_AREA, 0, kSingle, 1, 8, 8},          // one too many
        {0, OPXBLB_M_AREA, 0, 4, 1, 7, 14},               // doubles
        {0, OPXBLB_M_AREA, 3, kSingle, 1, 0, 1},          // no room
        {2, 0, 0, kSingle, 1, 1, 1},                      // a count as a single
        {3, 0, 1, kInt, 1, 1, 2},                         // two ranges in one slot
        {0, OPXBLB_M_AREA, 9, kSingle, 3, 1, 3},          // three range means
        {blob::kOutlineKind, 0, 0, kSingle, 1, 400, 400}, // points are integers
    };
    for (const Case& c : table) {
        SCOPED_TRACE(testing::Message() << "kind " << c.kind << " sub " << c.sub << " type " << c.type);
        std::vector<uint32_t> out;
        EXPECT_EQ(fetch(c.kind, c.id, c.sub, c.type, c.columns, c.rows, out, c.buffer), 0);
        EXPECT_EQ(out, std::vector<uint32_t>(c.buffer, kUntouched));
    }
    // Without a buffer nothing is written either.
    CollectorRequest r = requestOf(2, 0, 0);
    r.valueType = kInt;
    r.columns = r.rows = 1;
    EXPECT_EQ(handler(2, &r), 0);
}

TEST_F(CollectorSource, MoreThan60000ObjectsGive60000ValuesAndSaySo)
{
    // One isolated pixel at every other column and row: 250 x 250 objects,
    // neither outlined nor labelled.
    defaults().outlineMode = 0;
    defaults().labelMode = 0;
    // The lit pixels are two apart in both directions and do not touch even at the corners, so
    // each one is an object of area 1.
    openImage(500, 500, IMC_GRAY, [](int x, int y) { return x % 2 == 0 && y % 2 == 0 ? 200.0 : 0.0; });
    ASSERT_EQ(e->countObjects(-1, -1), 0);
    ASSERT_EQ(objects(0), 62500);
    CollectorRequest q = requestOf(0, OPXBLB_M_AREA, 0);
    ASSERT_EQ(describe(q), 1);
    EXPECT_EQ(q.columns, 1);
    EXPECT_EQ(q.rows, 60000);
    std::vector<uint32_t> out;
    testing::internal::CaptureStderr();
    // The buffer has one word more than the request admits to, and that word must stay untouched.
    const LONG result = fetch(0, OPXBLB_M_AREA, 0, kSingle, 1, 60000, out, 60001);
    // Ends the capture before any ASSERT can leave the test; otherwise stderr would stay
    // redirected for the tests that follow.
    const std::string said = testing::internal::GetCapturedStderr();
    ASSERT_EQ(result, 1);
    EXPECT_TRUE(std::all_of(out.begin(), out.begin() + 60000, [](uint32_t w) { return single(w) == 1.0f; }));
    EXPECT_EQ(out[60000], kUntouched);
    EXPECT_NE(said.find("60000"), std::string::npos) << said;
    // Below the limit nothing is said.
    testing::internal::CaptureStderr();
    // The limit applies to the values per object, not to the count, which still gives all 62500.
    ASSERT_EQ(fetchDescribed(2, 0, 0, out), 1);
    EXPECT_EQ(integer(out[0]), 62500);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

TEST_F(CollectorSource, TheOutlineRequestClosesTheOutline)
{
    // A 4 x 3 rectangle in range 2 after two squares in range 1 that the
    // filters dropped: the first object in range overall.
    openImage(40, 20, IMC_GRAY, boxes({{2, 2, 4, 4, 200}, {10, 2, 12, 4, 200}, {20, 10, 23, 12, 75}}));
    defaults().rangeCount = 2;
    defaults().ranges[1].low[0] = 50;
    defaults().ranges[1].high[0] = 100;
    ASSERT_EQ(e->countObjects(-1, -1), 0);
    blob::CountState& r = *record();
    ASSERT_EQ(objects(0), 2);
    setFlags(r.sets[0], 0, OPXBLB_FLAG_FILTERED); // both squares out
    setFlags(r.sets[0], 1, OPXBLB_FLAG_FILTERED);
    std::vector<uint32_t> out(400, kUntouched);
    // The id counts the objects in range over all ranges together. With both squares filtered out,
    // id 0 is the rectangle of range 2.
    CollectorRequest q = requestOf(blob::kOutlineKind, 0, 0);
    q.valueType = kInt;
    q.columns = 1;
    // On the way in, columns x rows is the room in words, here 400. On the way out the handler has
    // changed them to 2 columns and one row per point, so the request must be filled in again
    // before it is used once more.
    q.rows = 400;
    q.data = out.data();
    ASSERT_EQ(handler(2, &q), 1);
    EXPECT_EQ(q.columns, 2);
    // A rectangle has four corners, and the first point repeated at the end makes five.
    ASSERT_GE(q.rows, 5);
    const size_t points = q.rows;
    EXPECT_EQ(out[0], out[2 * (points - 1)]);
    EXPECT_EQ(out[1], out[2 * (points - 1) + 1]);
    for (size_t i = 0; i < points; ++i) {
        const int32_t x = integer(out[2 * i]), y = integer(out[2 * i + 1]);
        // The box covers the pixels 20 to 23 by 10 to 12. One more is allowed on the right and at
        // the bottom, for outlines that run along the outer pixel edges.
        EXPECT_TRUE(x >= 20 && x <= 24 && y >= 10 && y <= 13) << x << "," << y;
        EXPECT_TRUE(x == 20 || x == 23 || x == 24 || y == 10 || y == 12 || y == 13) << x << "," << y;
    }
    EXPECT_EQ(out[2 * points], kUntouched);
    // A buffer without room for the closed outline, or an id past the last
    // object in range, gives nothing.
    std::vector<uint32_t> small(2 * (points - 1), kUntouched);
    q = requestOf(blob::kOutlineKind, 0, 0);
    q.valueType = kInt;
    q.columns = 1;
    q.rows = static_cast<uint16_t>(small.size());
    q.data = small.data();
    EXPECT_EQ(handler(2, &q), 0);
    EXPECT_EQ(small, std::vector<uint32_t>(small.size(), kUntouched));
    q = requestOf(blob::kOutlineKind, 1, 0);
    q.valueType = kInt;
    q.columns = 1;
    q.rows = 400;
    q.data = out.data();
    EXPECT_EQ(handler(2, &q), 0);
}

TEST_F(CollectorSource, TellsTheRowOfAnObjectCountingKeptObjectsOnly)
{
    ASSERT_NO_FATAL_FAILURE(countTwoRanges());
    blob::CountState& r = *record();
    // Two of range 1 dropped by the filters, one excluded (still a row).
    setFlags(r.sets[0], 0, OPXBLB_FLAG_FILTERED);
    setFlags(r.sets[0], 2, OPXBLB_FLAG_FILTERED);
    setFlags(r.sets[0], 3, OPXBLB_FLAG_EXCLUDED);
    struct Case {
        LONG object, range, row;
    };
    // Filtered objects take no row, so objects 1, 3 and 4 of range 1 have rows 0, 1 and 2, and
    // range 2 goes on at 3. Object 0 is filtered itself and gets the number of kept objects before
    // it, the same 0 as object 1.
    const Case table[] = {{0, 0, 0}, {1, 0, 0}, {3, 0, 1}, {4, 0, 2}, {0, 1, 3}, {1, 1, 4}};
    // The selection reaches the collector's table, which changes neither
    // its columns nor its rows.
    ASSERT_EQ(VtDcSelect("Count_Size", "BLBM_AREA", 0), 0);
    ASSERT_EQ(VtDcUpdate(0), 0);
    LONG rows = 0;
    for (const Case& c : table) {
        SCOPED_TRACE(testing::Message() << "object " << c.object << " range " << c.range);
        EXPECT_EQ(entries->tellDataCollectorRow(&r, c.object, c.range), c.row);
        ASSERT_EQ(VtDcGet(100, -1, &rows), 0);
        // Fewer than the five rows numbered above: the excluded object counts when a row is told,
        // but has no value in the measurement's column.
        EXPECT_EQ(rows, 4); // the objects in range: two of range 1, two of range 2
    }
    // Range index 1 has only two objects, there is no range index 2, and the null record has none
    // at all; each gives -1.
    EXPECT_EQ(entries->tellDataCollectorRow(&r, 5, 1), -1);
    EXPECT_EQ(entries->tellDataCollectorRow(&r, 0, 2), -1);
    EXPECT_EQ(entries->tellDataCollectorRow(nullptr, 0, 0), -1);
}

TEST_F(CollectorSource, ShowMapsRowsToKeptObjects)
{
    ASSERT_NO_FATAL_FAILURE(countTwoRanges());
    blob::CountState& r = *record();
    setFlags(r.sets[0], 0, OPXBLB_FLAG_FILTERED);
    // Six rows are kept: four of range 1 and two of range 2.
    ObjectRef ref {images.back(), 5};
    CollectorRequest q = requestOf(0, OPXBLB_M_AREA, 0);
    q.columns = 1;
    q.rows = 1;
    q.data = &ref;
    EXPECT_EQ(handler(4, &q), 1);
    ref.row = 6;
    EXPECT_EQ(handler(4, &q), 0);
    ref.row = -1;
    EXPECT_EQ(handler(4, &q), 0);
    // The row is made valid again before the next refusal is tried, and so are the rows of the
    // request after it, so that each call has only one reason to fail.
    ref.row = 0;
    q.rows = 0;
    EXPECT_EQ(handler(4, &q), 0) << "no reference";
    q.rows = 1;
    q.code = 2;
    EXPECT_EQ(handler(4, &q), 0) << "only measurements show objects";
}

TEST_F(CollectorSource, ShowSelectsTheRowOfAnOpenDataList)
{
    ASSERT_NO_FATAL_FAILURE(countTwoRanges());
    blob::CountState& r = *record();
    setFlags(r.sets[0], 0, OPXBLB_FLAG_FILTERED);
    using Entries = const blob::DataListEntries* (*)();
    auto lists = reinterpret_cast<Entries>(GetProcAddress(module, "BlobDataListEntries"));
    ASSERT_NE(lists, nullptr);
    lists()->openDataList();
    HWND list = e->tool().dataList;
    ASSERT_NE(list, nullptr);
    ASSERT_NE(r.sortedIndex, nullptr);
    // Row 4 of the kept objects: the first of range 2.
    ObjectRef ref {images.back(), 4};
    CollectorRequest q = requestOf(0, OPXBLB_M_AREA, 0);
    q.columns = 1;
    q.rows = 1;
    q.data = &ref;
    EXPECT_EQ(handler(4, &q), 1);
    int selected[4] = {-1, -1, -1, -1};
    // The list has its own sorted order, so the selected line is not the row asked for. It is
    // traced back to its object through sortedRange and sortedIndex.
    ASSERT_EQ(SendDlgItemMessage(list, 1068, GM_GETSELROWS, 4, reinterpret_cast<LPARAM>(selected)), 1);
    ASSERT_GE(selected[0], 0);
    ASSERT_LT(selected[0], r.sortedCount);
    EXPECT_EQ(r.sortedRange[selected[0]], 1);
    EXPECT_EQ(r.sortedIndex[selected[0]], 0);
    DestroyWindow(list);
}

TEST_F(CollectorSource, ShowForAnotherImageActivatesItsWindow)
{
    ASSERT_NO_FATAL_FAILURE(countTwoRanges());
    const CORIMG counted = images.back();
    // Opening a second image makes it the active one, so the reference now names an image in the
    // background.
    const CORIMG other = openSquare();
    ASSERT_NE(other, counted);
    ObjectRef ref {counted, 1};
    CollectorRequest q = requestOf(0, OPXBLB_M_AREA, 0);
    q.columns = 1;
    q.rows = 1;
    q.data = &ref;
    EXPECT_EQ(handler(4, &q), 1);
    // The image is written before the window is switched, so the request names the old active
    // image while the frame already answers with the new one.
    EXPECT_EQ(q.image, other) << "the image active when asked";
    EXPECT_EQ(SendMessage(frame, MSG_APP_REQUEST, REQ_ACTIVE_IMAGE, 0), counted);
}

TEST_F(CollectorSource, ShowForAnImageWhoseWindowWasClosedDoesNothing)
{
    ASSERT_NO_FATAL_FAILURE(countTwoRanges());
    const CORIMG counted = images.back();
    // Saved before the second image is opened, because view then stands for the new window.
    HWND countedView = view;
    // A second image becomes the active one; the first one's window closes.
    const CORIMG other = openSquare();
    ASSERT_NE(other, counted);
    blob::CountState* kept = e->recordOf(counted);
    ASSERT_NE(kept, nullptr);
    // Takes the record off the image before the window closes. From here on the test holds the
    // only pointer to it and frees it itself at the end.
    CorImgDeleteData(counted, BLOB_STATE_TAG);
    VtDocClose(countedView);
    // The image went with its window, so it must not stay in the fixture's list of open ones.
    images.erase(std::find(images.begin(), images.end(), counted));
    // Row 0 would be a valid object if the image still had its window, so the refusal is due to
    // the closed window alone.
    ObjectRef ref {counted, 0};
    CollectorRequest q = requestOf(0, OPXBLB_M_AREA, 0);
    q.columns = 1;
    q.rows = 1;
    q.data = &ref;
    EXPECT_EQ(handler(4, &q), 0);
    EXPECT_EQ(SendMessage(frame, MSG_APP_REQUEST, REQ_ACTIVE_IMAGE, 0), other);
    e->freeCountState(kept);
}

} // namespace
