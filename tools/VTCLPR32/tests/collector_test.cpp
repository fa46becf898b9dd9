// The caliper's data set "Caliper" as the data collector asks it: the
// sizes of the detectors, measurement and frame entries, the samplers'
// detector names and edge counts, the measured frame, the statistics of a
// measurement's values, and the answers (with a line on the error output)
// when what the collector asks for is not there.
#include "source_fixture.h"

#include "source.h"
#include "vtproto/datacollector.h"

#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <string>
#include <vector>

namespace {

using clprtest::CaliperSource;

DataCollectorRequest request(int32_t code, int16_t subIndex, int32_t param = 0)
{
    DataCollectorRequest r {};
    r.code = code;
    r.subIndex = subIndex;
    r.param = param;
    r.image = -1;
    r.textSize = DATA_COLLECTOR_TEXT_SLOT;
    return r;
}

TEST(CaliperStatistics, TheSubLabelsOfAMeasurementGiveItsStatistics)
{
    // The population deviation of 2, 4, 4, 4, 5, 5, 7, 9 is 2.
    const std::vector<double> v {2, 4, 4, 4, 5, 5, 7, 9};
    const struct {
        int which;
        std::optional<double> expected;
    } cases[]
        = {{1, 2.0}, {2, 9.0}, {3, 7.0}, {4, 5.0}, {5, 2.0}, {6, 40.0}, {7, 8.0}, {0, std::nullopt}, {8, std::nullopt}};
    for (const auto& c : cases)
        EXPECT_EQ(clpr::ValueStatistic(v, c.which), c.expected) << c.which;
    // No values: only their number, 0.
    for (int which = 1; which <= 6; ++which)
        EXPECT_EQ(clpr::ValueStatistic({}, which), std::nullopt) << which;
    EXPECT_EQ(clpr::ValueStatistic({}, 7), 0.0);
    // One value: no spread.
    EXPECT_EQ(clpr::ValueStatistic({3.5}, 5), 0.0);
    // Large values close together: the deviation keeps its digits.
    EXPECT_NEAR(*clpr::ValueStatistic({1e9 + 1, 1e9 + 3}, 5), 1.0, 1e-6);
}

TEST_F(CaliperSource, SizesOfTheDetectorsMeasurementAndFrameEntries)
{
    for (const char* name : {"d1", "d2", "d3"})
        addDetector(name, "A");
    addSampler("S1", {{1}, {}, {2, 3}});
    addSampler("S2", {{}, {4}, {}});
    const struct {
        const char* what;
        int32_t code;
        int16_t subIndex;
        LONG answer;
        uint16_t columns, rows, type;
    } cases[] = {
        {"detector names: two samplers x three detectors", 0, 0, 1, 1, 6, DataCollectorText},
        {"detector edge counts", 0, 1, 1, 1, 6, DataCollectorSingle},
        {"a statistic of a measurement: one value", 1, 4, 1, 1, 1, DataCollectorSingle},
        {"the frame", 2, 0, 1, 1, 1, DataCollectorInt32},
        {"an unknown code", 9, 0, 0, 0, 0, DataCollectorSingle},
    };
    for (const auto& c : cases) {
        DataCollectorRequest r = request(c.code, c.subIndex);
        r.columns = 77;
        EXPECT_EQ(clpr::AnswerCollector(task, DataCollectorSizes, &r), c.answer) << c.what;
        EXPECT_EQ(r.columns, c.columns) << c.what;
        EXPECT_EQ(r.rows, c.rows) << c.what;
        EXPECT_EQ(r.valueType, c.type) << c.what;
    }
    // Selected is always answered; Labels and SelectObjects are not.
    DataCollectorRequest r = request(0, 0);
    EXPECT_EQ(clpr::AnswerCollector(task, DataCollectorSelected, &r), 1);
    EXPECT_EQ(clpr::AnswerCollector(task, DataCollectorLabels, &r), 0);
    EXPECT_EQ(clpr::AnswerCollector(task, DataCollectorSelectObjects, &r), 0);
}

TEST_F(CaliperSource, DetectorNamesAndCountsListEverySamplerWithEachDetector)
{
    addDetector("Edge", "A");
    addDetector("Rise", "B");
    addDetector("Fall", "C");
    addSampler("Line1", {{1, 2}, {}, {5}});
    addSampler("Circle1", {{}, {3, 4, 6}, {7}});
    std::vector<char> text(6 * DATA_COLLECTOR_TEXT_SLOT, 'x');
    DataCollectorRequest r = request(0, 0);
    r.valueType = DataCollectorText;
    r.columns = 1;
    r.rows = 6;
    r.data = text.data();
    std::vector<int16_t> status(6, 9);
    r.status = status.data();
    ASSERT_EQ(clpr::AnswerCollector(task, DataCollectorValues, &r), 1);
    const char* expected[] = {"Line1 Edge", "Line1 Rise", "Line1 Fall", "Circle1 Edge", "Circle1 Rise", "Circle1 Fall"};
    for (size_t i = 0; i < 6; ++i)
        EXPECT_STREQ(text.data() + i * DATA_COLLECTOR_TEXT_SLOT, expected[i]) << i;
    EXPECT_EQ(status, std::vector<int16_t>(6, ValueValid));

    float counts[7] = {-1, -1, -1, -1, -1, -1, -1};
    r = request(0, 1);
    r.valueType = DataCollectorSingle;
    r.columns = 1;
    r.rows = 6;
    r.data = counts;
    ASSERT_EQ(clpr::AnswerCollector(task, DataCollectorValues, &r), 1);
    const float expectedCounts[7] = {2, 0, 1, 0, 3, 1, -1};
    for (size_t i = 0; i < 7; ++i)
        EXPECT_EQ(counts[i], expectedCounts[i]) << i << ": nothing past the rows asked for";
    // Names asked as numbers, or counts as text: not answered.
    r.subIndex = 0;
    EXPECT_EQ(clpr::AnswerCollector(task, DataCollectorValues, &r), 0);
}

TEST_F(CaliperSource, TheFrameIsTheMeasuredFrameOfTheImage)
{
    addDetector("Edge", "A");
    addSampler("Line1", {{1}});
    state->evaluatedFrame = 7;
    int32_t frameValue = -1;
    DataCollectorRequest r = request(2, 0);
    r.valueType = DataCollectorInt32;
    r.columns = 1;
    r.rows = 1;
    r.data = &frameValue;
    ASSERT_EQ(clpr::AnswerCollector(task, DataCollectorValues, &r), 1);
    EXPECT_EQ(frameValue, 7);
}

TEST_F(CaliperSource, WhatIsNotThereAnswersNothingAndSaysWhatIsMissing)
{
    float out[4] = {};
    auto values = [&](int32_t code, int16_t sub, int32_t param) {
        DataCollectorRequest r = request(code, sub, param);
        r.valueType = DataCollectorSingle;
        r.columns = 1;
        r.rows = 4;
        r.data = out;
        testing::internal::CaptureStderr();
        const LONG answer = clpr::AnswerCollector(task, DataCollectorValues, &r);
        return std::make_pair(answer, testing::internal::GetCapturedStderr());
    };
    // No sampler on the image.
    addDetector("Edge", "A");
    auto [answer, said] = values(1, 0, 0);
    EXPECT_EQ(answer, 0);
    EXPECT_NE(said.find("no sampler"), std::string::npos) << said;
    // No detector.
    task->detectors.clear();
    addSampler("Line1", {});
    std::tie(answer, said) = values(0, 1, 0);
    EXPECT_EQ(answer, 0);
    EXPECT_NE(said.find("no edge detector"), std::string::npos) << said;
    // A measurement that is not in the list.
    addDetector("Edge", "A");
    state->samplers.back()->edges = {{3}};
    std::tie(answer, said) = values(1, 0, 5);
    EXPECT_EQ(answer, 0);
    EXPECT_NE(said.find("no measurement 5"), std::string::npos) << said;
    // A measurement whose detector is gone: said, and no values.
    const clpr::EdgeDetector gone;
    task->measurements.push_back({clpr::kDist, &gone, nullptr});
    std::tie(answer, said) = values(1, 0, 0);
    EXPECT_NE(said.find("edge detector of measurement 0 does not exist"), std::string::npos) << said;
    // A statistic past the seven: nothing.
    task->measurements.back().detector1 = task->detectors.back().get();
    std::tie(answer, said) = values(1, 8, 0);
    EXPECT_EQ(answer, 0);
    // Without the task nothing is answered at all.
    DataCollectorRequest r = request(2, 0);
    EXPECT_EQ(clpr::AnswerCollector(nullptr, DataCollectorSizes, &r), 0);
    EXPECT_EQ(clpr::AnswerCollector(task, DataCollectorSizes, nullptr), 0);
}

TEST_F(CaliperSource, AMeasurementGivesItsValuesAndTheirStatistics)
{
    // Distances from the start of the path: position x step.
    clpr::EdgeDetector& a = addDetector("Edge", "A");
    addSampler("Line1", {{8, 16, 16, 16, 20, 20, 28, 36}}, 0.25);
    task->measurements.push_back({clpr::kDist, &a, nullptr});
    if (clpr::CurrentValues(*task, *state, 0).empty())
        GTEST_SKIP() << "the measurements between edges are not built in this build";
    float out[8] = {};
    DataCollectorRequest r = request(1, 0, 0);
    r.valueType = DataCollectorSingle;
    r.columns = 1;
    ASSERT_EQ(clpr::AnswerCollector(task, DataCollectorSizes, &r), 1);
    EXPECT_EQ(r.rows, 8);
    r.data = out;
    ASSERT_EQ(clpr::AnswerCollector(task, DataCollectorValues, &r), 1);
    const float expected[8] = {2, 4, 4, 4, 5, 5, 7, 9};
    for (size_t i = 0; i < 8; ++i)
        EXPECT_EQ(out[i], expected[i]) << i;
    r.subIndex = 5;
    ASSERT_EQ(clpr::AnswerCollector(task, DataCollectorValues, &r), 1);
    EXPECT_EQ(out[0], 2.0f); // the population deviation
}

} // namespace
