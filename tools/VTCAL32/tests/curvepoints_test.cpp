// The points of the free-form curve editor: sorted by input with equal
// inputs in the order they were added, shown with 8 significant digits,
// recorded as vtICal assignments (9 digits, zero as 0.0) before
// VtICalSetPoints, and the fit-mode list in its order.
#include "curvepoints.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace caltest {
namespace {

using vtcal::CurvePoint;

TEST(CurvePoints, SortedByInputWithEqualInputsInTheirOrder)
{
    struct Case {
        const char* name;
        std::vector<CurvePoint> in, sorted;
    };
    // Inputs with the same value carry different outputs, so the expected lists show whether their
    // order survived: 7 comes in with outputs 3, 1, 2 and must leave as 3, 1, 2, not sorted by
    // output.
    const Case cases[] = {
        {"none", {}, {}},
        {"one", {{5, 1}}, {{5, 1}}},
        {"reversed", {{3, 0}, {2, 1}, {1, 2}}, {{1, 2}, {2, 1}, {3, 0}}},
        // The added point (10, 9) after the older (10, 2).
        {"equal inputs", {{0, 0}, {10, 2}, {20, 4}, {10, 9}}, {{0, 0}, {10, 2}, {10, 9}, {20, 4}}},
        {"three equal inputs", {{7, 3}, {7, 1}, {1, 0}, {7, 2}}, {{1, 0}, {7, 3}, {7, 1}, {7, 2}}},
        {"negative inputs", {{0.5, 1}, {-2.25, 3}, {-2.5, 4}}, {{-2.5, 4}, {-2.25, 3}, {0.5, 1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<CurvePoint> points = c.in;
        vtcal::SortByInput(points);
        EXPECT_EQ(points, c.sorted);
    }
}

// A short list can come out in a stable order by luck, so this one is long and full of ties.
TEST(CurvePoints, ManyPointsSortLikeAStableSort)
{
    std::vector<CurvePoint> points;
    // The inputs repeat every 101 points, because 37 and 101 share no factor: i = 1 and i = 102
    // both give 37. The output is i itself and so records the order in which the points were
    // added.
    for (int i = 0; i < 1000; ++i)
        points.push_back({static_cast<double>((i * 37) % 101), static_cast<double>(i)});
    vtcal::SortByInput(points);
    ASSERT_EQ(points.size(), 1000u);
    for (size_t i = 1; i < points.size(); ++i) {
        ASSERT_LE(points[i - 1].in, points[i].in) << i;
        if (points[i - 1].in == points[i].in) {
            // Strictly less, since outputs are unique: for input 37 the outputs must run 1, 102,
            // 203 and so on. An unstable sort would break this while the check on the inputs still
            // passed.
            ASSERT_LT(points[i - 1].out, points[i].out) << i;
        }
    }
}

TEST(CurvePoints, ListLinesAndRecordedAssignments)
{
    EXPECT_EQ(vtcal::PointLine({127.5, 0.5}), "127.5 \t 0.5");
    EXPECT_EQ(vtcal::PointLine({1.0 / 3.0, 2.0 / 3.0}), "0.33333333 \t 0.66666667");
    EXPECT_EQ(vtcal::PointLine({0, -1e-9}), "0 \t -1e-09");

    // Point i fills the elements 2 * i (input) and 2 * i + 1 (output), so the third point lands in
    // 4 and 5. Its third has one digit more than in the list line above, and -2.5e7 fits into 9
    // digits without an exponent.
    const std::vector<std::string> lines = vtcal::PointAssignments({{0, 0}, {255, 1}, {1.0 / 3.0, -2.5e7}});
    const std::vector<std::string> expected = {"vtICal(0) = 0.0", "vtICal(1) = 0.0", "vtICal(2) = 255", "vtICal(3) = 1",
        "vtICal(4) = 0.333333333", "vtICal(5) = -25000000"};
    EXPECT_EQ(lines, expected);
    EXPECT_TRUE(vtcal::PointAssignments({}).empty());
    EXPECT_EQ(vtcal::SetPointsStatement(2, 4), "VtICalSetPoints(vtICal(0), 2, 4)");
}

TEST(CurvePoints, UpTo128PointsGoThroughVtICalMoreThroughAnArrayOfTheirOwn)
{
    // The second argument is the fit mode, which ends the statement. The third, 7, leaves no trace
    // for a short list, as it only goes into the name of an array of its own.
    const vtcal::PointRecording two = vtcal::RecordPoints({{0, 0}, {255, 1}}, 4, 7);
    EXPECT_EQ(two.lines,
        (std::vector<std::string> {"vtICal(0) = 0.0", "vtICal(1) = 0.0", "vtICal(2) = 255", "vtICal(3) = 1"}));
    EXPECT_EQ(two.statement, "VtICalSetPoints(vtICal(0), 2, 4)");
    // 128 points need 256 values, indexes 0 to 255. At 129 the recording becomes a Dim with the
    // upper bound 257, then 258 assignments, hence 259 lines.
    for (int count : {128, 129, 1000}) {
        SCOPED_TRACE(count);
        std::vector<CurvePoint> points;
        for (int i = 0; i < count; ++i)
            points.push_back({static_cast<double>(i), 0.5});
        const vtcal::PointRecording r = vtcal::RecordPoints(points, 1, 3);
        if (count <= 128) {
            EXPECT_EQ(r.lines.size(), 2u * count);
            EXPECT_EQ(r.lines.back(), "vtICal(255) = 0.5");
            EXPECT_EQ(r.statement, "VtICalSetPoints(vtICal(0), 128, 1)");
        } else {
            ASSERT_EQ(r.lines.size(), 2u * count + 1);
            EXPECT_EQ(r.lines.front(), "Dim vtICalPoints3(" + std::to_string(2 * count - 1) + ") As Single");
            EXPECT_EQ(r.lines[1], "vtICalPoints3(0) = 0.0");
            EXPECT_EQ(r.lines.back(), "vtICalPoints3(" + std::to_string(2 * count - 1) + ") = 0.5");
            EXPECT_EQ(r.statement, "VtICalSetPoints(vtICalPoints3(0), " + std::to_string(count) + ", 1)");
        }
    }
}

TEST(CurvePoints, SharedInputsAreFound)
{
    double input = -1;
    EXPECT_FALSE(vtcal::SharedInput({}, input));
    EXPECT_FALSE(vtcal::SharedInput({{1, 0}}, input));
    // Equal outputs do not count: 1 and 2 both map to 0 here and no input is shared.
    EXPECT_FALSE(vtcal::SharedInput({{1, 0}, {2, 0}, {3, 5}}, input));
    EXPECT_TRUE(vtcal::SharedInput({{1, 0}, {2, 0}, {2, 5}, {3, 1}}, input));
    EXPECT_EQ(input, 2.0);
    EXPECT_TRUE(vtcal::SharedInput({{-0.5, 0}, {-0.5, 1}}, input));
    EXPECT_EQ(input, -0.5);
}

TEST(CurvePoints, FitListOrderAndUnknownModes)
{
    const int modes[] = {4, 5, 6, 1, 2, 3};
    const char* texts[] = {"ラグランジュ, order 1", "ラグランジュ, order 2", "ラグランジュ, order 3", "多項式, order 1",
        "多項式, order 2", "多項式, order 3"};
    // The loop indexes both tables above, so kFitEntries may not exceed their six entries, and a
    // new fit mode has to be added to each of them in list order.
    for (int entry = 0; entry < vtcal::kFitEntries; ++entry) {
        EXPECT_EQ(vtcal::FitModeOfEntry(entry), modes[entry]);
        EXPECT_EQ(vtcal::EntryOfFitMode(modes[entry]), entry);
        EXPECT_EQ(vtcal::FitEntryText(entry), texts[entry]);
    }
    // A mode the list does not hold shows the first entry, which is mode 4.
    for (int mode : {0, 7, -1, 100}) {
        EXPECT_EQ(vtcal::EntryOfFitMode(mode), 0) << mode;
        EXPECT_EQ(vtcal::FitModeOfEntry(vtcal::EntryOfFitMode(mode)), 4) << mode;
    }
}

} // namespace
} // namespace caltest
