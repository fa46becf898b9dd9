// The cluster estimate and its window: the ranges' estimates summed and
// their typical sizes averaged, the six numbers of the table and of the
// record, the classes switched to those of the estimate, the unit in the
// column title, and the window's macro command and statements.
//
// The expected numbers follow the object library's documented rule: the
// typical size is the median area of the in-range objects, and an object
// of at least 1.5 typical sizes is a cluster of round(area / size) objects.
#include "statslist_fixture.h"

#include "model/record.h"
#include "opxcal.h"

#include <vtsys/commdlg.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

namespace clustertest {

// The answers of the macro commands.
constexpr LONG kNoWindow = -6;
constexpr LONG kBadArgument = -7;
constexpr LONG kNoSet = -10;

using enginetest::Box;

// Five 4 x 4 singles (median 16), a 4 x 12 clump (48 = 3 x 16) and a
// 4 x 16 clump (64 = 4 x 16): 5 + 3 + 4 = 12 objects, 2 clusters holding 7.
std::vector<Box> clumps(double grey)
{
    std::vector<Box> b;
    for (int k = 0; k < 5; ++k)
        b.push_back({2 + 8 * k, 2, 5 + 8 * k, 5, grey});
    b.push_back({2, 10, 13, 13, grey});
    b.push_back({2, 18, 17, 21, grey});
    return b;
}

// Three 5 x 8 objects (typical 40) of grey 150 and three 6 x 10 (typical
// 60) of grey 250.
std::vector<Box> twoSizes()
{
    std::vector<Box> b;
    for (int k = 0; k < 3; ++k) {
        b.push_back({2 + 10 * k, 2, 6 + 10 * k, 9, 150});
        b.push_back({2 + 10 * k, 14, 7 + 10 * k, 23, 250});
    }
    return b;
}

class ClusterEstimateWindow : public tabletest::TableWindows {
protected:
    struct Sum {
        WORD total, clusters, inClusters;
        double size;
    };
    Sum sum(const blob::CountState* r)
    {
        Sum s {0, 0, 0, 0.0};
        s.total = windows->sumClusterEstimates(r, &s.clusters, &s.inClusters, &s.size);
        return s;
    }

    // The grid's six values (column 1 of rows 1..6), -1 when missing.
    std::vector<double> shown(HWND window)
    {
        std::vector<double> v;
        const auto fields = gridFields(window);
        for (size_t row = 1; row < fields.size(); ++row)
            v.push_back(fields[row].size() > 1 ? std::strtod(fields[row][1].c_str(), nullptr) : -1);
        return v;
    }

    std::string columnTitle(HWND window)
    {
        const auto fields = gridFields(window);
        return !fields.empty() && fields[0].size() > 1 ? fields[0][1] : std::string();
    }
};

TEST_F(ClusterEstimateWindow, EstimatesOfTheRangesAddUp)
{
    struct Case {
        const char* name;
        std::vector<Box> boxes;
        std::vector<std::pair<float, float>> ranges;
        Sum want;
    };
    const Case cases[] = {
        {"clumps in one range", clumps(200), {{128, 255}}, {12, 2, 7, 16.0}},
        {"typical sizes 40 and 60 average to 50", twoSizes(), {{100, 199}, {200, 255}}, {6, 0, 0, 50.0}},
        // A range that holds no object has no typical size to average.
        {"a range without objects", twoSizes(), {{100, 199}, {200, 255}, {20, 30}}, {6, 0, 0, 50.0}},
        {"clumps in both ranges",
            [] {
                std::vector<Box> b = clumps(150);
                for (Box x : clumps(250)) {
                    x.top += 30;
                    x.bottom += 30;
                    b.push_back(x);
                }
                return b;
            }(),
            {{100, 199}, {200, 255}}, {24, 4, 14, 16.0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<enginetest::Box> boxes = c.boxes;
        openImage(64, 64, IMC_GRAY, enginetest::boxes(boxes));
        defaults().rangeCount = LONG(c.ranges.size());
        for (size_t r = 0; r < c.ranges.size(); ++r) {
            defaults().ranges[r].low[0] = c.ranges[r].first;
            defaults().ranges[r].high[0] = c.ranges[r].second;
        }
        ASSERT_EQ(e->countObjects(-1, -1), 0);
        if (c.ranges.size() == 3) {
            ASSERT_EQ(objects(2), 0) << "the third range holds a set, without objects";
        }
        const Sum s = sum(record());
        EXPECT_EQ(s.total, c.want.total);
        EXPECT_EQ(s.clusters, c.want.clusters);
        EXPECT_EQ(s.inClusters, c.want.inClusters);
        EXPECT_DOUBLE_EQ(s.size, c.want.size);
    }
}

// Ranges without a set take no part: neither in the sums nor the average.
TEST_F(ClusterEstimateWindow, RangesWithoutASetAreLeftOut)
{
    openImage(64, 64, IMC_GRAY, enginetest::boxes(twoSizes()));
    defaults().rangeCount = 2;
    defaults().ranges[0].low[0] = 100;
    defaults().ranges[0].high[0] = 199;
    defaults().ranges[1].low[0] = 200;
    defaults().ranges[1].high[0] = 255;
    ASSERT_EQ(e->countObjects(-1, -1), 0);
    blob::CountState* r = record();
    const LONG first = r->sets[0];
    r->sets[0] = 0;
    Sum s = sum(r);
    EXPECT_EQ(s.total, 3);
    EXPECT_DOUBLE_EQ(s.size, 60.0);
    r->sets[0] = first;
    r->rangeCount = 3; // a third range that was never counted
    s = sum(r);
    EXPECT_EQ(s.total, 6);
    EXPECT_DOUBLE_EQ(s.size, 50.0);
    r->rangeCount = 2;
    EXPECT_EQ(sum(nullptr).total, 0);
}

// The table of one range of clumps and what the window leaves in the record.
TEST_F(ClusterEstimateWindow, TableAndRecordHoldTheEstimate)
{
    openImage(64, 64, IMC_GRAY, enginetest::boxes(clumps(200)));
    ASSERT_EQ(e->countObjects(-1, -1), 0);
    blob::CountState* r = record();
    r->classKind = 1;
    r->classCount = 5;
    r->outlineMode = 1;
    r->colourByRange = 1;
    ResetStatementBuffer();
    ASSERT_EQ(macro(4040, {1}), 0);
    HWND window = e->tool().cluster;
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(RecordedText(), statement("VtBlbShowCluster(1)"));

    // initial = singles + clusters = 5 + 2; singles = total - in clusters.
    const std::vector<double> want = {7, 5, 2, 7, 12, 16};
    EXPECT_EQ(shown(window), want);
    const auto fields = gridFields(window);
    ASSERT_EQ(fields.size(), 7u);
    EXPECT_EQ(fields[0][0], loadString(20190));
    for (int row = 0; row < 6; ++row)
        EXPECT_EQ(fields[size_t(row + 1)][0], loadString(20191 + UINT(row))) << row;
    EXPECT_EQ(columnTitle(window), "pixels");

    EXPECT_EQ(r->clusterValid, 1);
    const LONG results[5] = {7, 2, 5, 7, 12};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(r->clusterResults[i], results[i]) << i;
    EXPECT_DOUBLE_EQ(r->clusterTypicalSize, 16.0);
    float got[6] = {};
    EXPECT_EQ(macro(4190, {3005, 0, 0}, got, sizeof got), 0);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(got[i], float(results[i])) << "VtBlbData 3005, value " << i;
    EXPECT_EQ(got[5], 16.0f);

    // The classes are the estimate's: 1 the clusters, 2 the singles.
    EXPECT_EQ(r->classKind, 3);
    EXPECT_EQ(r->classCount, 2);
    EXPECT_EQ(r->outlineMode, 6) << "objects filled in class colours";
    EXPECT_EQ(r->colourByRange, 0);
    EXPECT_EQ(flags(r->sets[0], 0) & 0xFF, 2);
    EXPECT_EQ(flags(r->sets[0], 6) & 0xFF, 1);

    ResetStatementBuffer();
    EXPECT_EQ(macro(4040, {0}), 0);
    EXPECT_EQ(e->tool().cluster, nullptr);
    EXPECT_FALSE(IsWindow(window));
    EXPECT_EQ(RecordedText(), statement("VtBlbShowCluster(0)"));
}

// Outlines off stay off; class colours stay class colours.
TEST_F(ClusterEstimateWindow, OutlineModeMovesToFilledClassColours)
{
    openImage(64, 64, IMC_GRAY, enginetest::boxes(clumps(200)));
    ASSERT_EQ(e->countObjects(-1, -1), 0);
    const LONG cases[][2] = {{0, 0}, {1, 6}, {3, 6}, {5, 5}, {6, 6}, {7, 6}};
    for (const auto& c : cases) {
        record()->outlineMode = c[0];
        ASSERT_EQ(macro(4040, {1}), 0);
        EXPECT_EQ(record()->outlineMode, c[1]) << c[0];
        ASSERT_EQ(macro(4040, {0}), 0);
    }
}

// A refresh estimates again; without objects the table is removed and the
// record's results stay as they were.
TEST_F(ClusterEstimateWindow, RefreshEstimatesAgain)
{
    openImage(64, 64, IMC_GRAY, enginetest::boxes(clumps(200)));
    ASSERT_EQ(e->countObjects(-1, -1), 0);
    ASSERT_EQ(macro(4040, {1}), 0);
    HWND window = e->tool().cluster;
    ASSERT_NE(window, nullptr);
    blob::CountState* r = record();
    e->deleteAllObjects(nullptr);
    EXPECT_TRUE(gridFields(window).empty());
    EXPECT_EQ(r->clusterValid, 1);
    EXPECT_EQ(r->clusterResults[4], 12);
}

// The column title is the unit of the image's spatial calibration.
TEST_F(ClusterEstimateWindow, ColumnTitleIsTheCalibrationUnit)
{
    const CORIMG image = openImage(64, 64, IMC_GRAY, enginetest::boxes(clumps(200)));
    ASSERT_EQ(e->countObjects(-1, -1), 0);
    OPXCAL calibration = OpxCalCreateSpatial();
    ASSERT_NE(calibration, nullptr);
    char unit[] = "mm";
    ASSERT_EQ(OpxCalSpatialAttr(calibration, OPXCAL_SP_SET_UNIT, 0, 0, unit), 0);
    ASSERT_EQ(OpxCalSetSpatial(image, calibration), 0);
    ASSERT_EQ(macro(4040, {1}), 0);
    HWND window = e->tool().cluster;
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(columnTitle(window), "mm");
    EXPECT_EQ(shown(window).back(), 16.0) << "the typical size as the library gives it";
    ASSERT_EQ(macro(4040, {0}), 0);
    OpxCalSetSpatial(image, nullptr);
    OpxCalFreeSpatial(calibration);
}

// Saving, appending and copying the cluster table: the cluster titles'
// file dialog, the table with its legend, a macro's S_APPEND appending
// although the dialog was titled for saving, and the class-save statement
// with S_STATS (the file name a macro literal).
TEST_F(ClusterEstimateWindow, MenuSavesAppendsAndCopiesTheTable)
{
    openImage(64, 64, IMC_GRAY, enginetest::boxes(clumps(200)));
    ASSERT_EQ(e->countObjects(-1, -1), 0);
    ASSERT_EQ(macro(4040, {1}), 0);
    HWND window = e->tool().cluster;
    ASSERT_NE(window, nullptr);
    const std::string folder = freshFolder();
    ASSERT_FALSE(folder.empty());
    const std::string file = folder + "/say \"hi\".cnt";
    const std::string literal = "\"" + folder + "/say \"\"hi\"\".cnt\"";
    std::string chosen = file;
    vtsys::harness::setFileDialogResponder([&](const vtsys::harness::ShownFileDialog&) {
        return chosen.empty() ? std::vector<std::string> {} : std::vector<std::string> {chosen};
    });
    const std::string table = gridText(window, 0);
    ASSERT_FALSE(table.empty());

    struct Case {
        const char* name;
        UINT command;
        LPARAM flags;
        UINT title;
        bool appendDialog;
        std::string contents;
        std::string recorded;
    };
    const Case cases[] = {
        {"save", 7000, 0, 20186, false, table, "VtBlbSaveClasses(" + literal + ",  S_STATS+S_LEGEND)"},
        {"append", 7001, 0, 20185, true, table + "\r\n\r\n" + table,
            "VtBlbSaveClasses(" + literal + ",  S_APPEND+S_STATS+S_LEGEND)"},
        {"macro append", 7000, 0x1, 20186, false, table + "\r\n\r\n" + table + "\r\n\r\n" + table,
            "VtBlbSaveClasses(" + literal + ",  S_APPEND+S_STATS+S_LEGEND)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        vtsys::harness::clearShownFileDialogs();
        ResetStatementBuffer();
        SendMessage(window, WM_COMMAND, c.command, c.flags);
        ASSERT_EQ(vtsys::harness::shownFileDialogs().size(), 1u);
        const auto& d = vtsys::harness::shownFileDialogs()[0];
        EXPECT_EQ(d.title, loadString(c.title));
        EXPECT_EQ((d.flags & OFN_OVERWRITEPROMPT) == 0, c.appendDialog);
        EXPECT_EQ(fileText(file), c.contents);
        EXPECT_EQ(RecordedText(), statement(c.recorded));
    }
    chosen.clear();
    ResetStatementBuffer();
    SendMessage(window, WM_COMMAND, 7001, 0);
    EXPECT_EQ(RecordedText(), "") << "cancelled";

    chosen = folder + "/missing/cluster.cnt";
    vtsys::harness::clearShownMessageBoxes();
    ResetStatementBuffer();
    SendMessage(window, WM_COMMAND, 7000, 0);
    EXPECT_EQ(vtsys::harness::shownMessageBoxes().size(), 1u) << "the failed write is said";
    EXPECT_EQ(RecordedText(), "");

    ResetStatementBuffer();
    SendMessage(window, WM_COMMAND, 7004, 0);
    EXPECT_EQ(clipboardText(), table);
    EXPECT_EQ(RecordedText(), statement("VtBlbSaveClasses(\"\",  S_STATS+S_CLIPBOARD+S_LEGEND)"));

    expectPictureAndPrint(window, "VtBlbSaveClasses(\"\",  S_STATS+S_PRINTER)");

    std::remove(file.c_str());
    rmdir(folder.c_str());
}

// VtBlbShowCluster: -6 without an image window, -10 without objects, and
// any value but 1 closes.
TEST_F(ClusterEstimateWindow, MacroCommandAnswers)
{
    EXPECT_EQ(macro(4040, {1}), kNoWindow);
    EXPECT_EQ(macro(4040, {0}), 0);
    openImage(64, 64, IMC_GRAY, enginetest::boxes(clumps(200)));
    EXPECT_EQ(macro(4040, {1}), kNoSet);
    EXPECT_EQ(e->tool().cluster, nullptr);
    ASSERT_EQ(e->countObjects(-1, -1), 0);
    for (LONG closing : {0, 2, -1, 0x10000}) {
        ASSERT_EQ(macro(4040, {1}), 0);
        HWND window = e->tool().cluster;
        ASSERT_NE(window, nullptr);
        ResetStatementBuffer();
        ASSERT_EQ(macro(4040, {1}), 0) << "already open";
        EXPECT_EQ(e->tool().cluster, window);
        EXPECT_EQ(RecordedText(), "");
        // 0x10000 has 0 in its low 16 bits.
        EXPECT_EQ(macro(4040, {closing}), 0);
        EXPECT_EQ(e->tool().cluster, nullptr) << closing;
    }
}

} // namespace clustertest
