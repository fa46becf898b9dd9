// Outline files in the program, as the input/output page's buttons load
// and save them: every outline type made into its features under the
// outline's name (thickness lines "T" and the index), unusable objects
// left out, one statement recorded for the load and none for the features
// it made, the armed tool and the naming state as they were; and the
// features written back with the outline type of each kind.
#include "meas_tools_fixture.h"
#include "outlinefiles.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

using namespace vtmsur;

class OutlineInProgram : public meastest::MeasTools {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(MeasTools::SetUp());
        char pattern[] = "/tmp/vtmsur-outline-program-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder = pattern;
    }
    void TearDown() override
    {
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
        MeasTools::TearDown();
    }
    static OutlineObject object(int type, std::vector<Point> points, const std::string& name, int index = 0)
    {
        OutlineObject o;
        o.type = type;
        o.points = std::move(points);
        o.name = name;
        o.index = index;
        return o;
    }
    std::string folder;
};

TEST_F(OutlineInProgram, EveryTypeBecomesItsFeaturesAndComesBack)
{
    const std::string path = folder + "/in.out";
    const std::vector<OutlineObject> objects = {
        object(kOutlineLine, {{10, 10}, {60, 10}}, "L"),
        object(kOutlineTwoLines, {{100, 100}, {150, 100}, {100, 100}, {100, 40}}, "Ang"),
        object(kOutlineThickness, {{200, 20}, {200, 80}, {220, 20}, {220, 80}}, "", 7),
        object(kOutlineThickness, {{250, 20}, {250, 80}}, "", 8),
        object(kOutlinePolygon, {{20, 150}, {80, 150}, {80, 200}, {20, 150}}, "P"),
        object(kOutlinePolyline, {{300, 150}, {320, 170}, {350, 160}}, "Tr"),
        object(9, {{1, 1}, {2, 2}}, "kept but ignored"),
        object(kOutlineLine, {{5, 5}}, "one point"),
        object(kOutlineTwoLines, {{1, 1}, {2, 2}, {3, 3}}, "three points"),
    };
    ASSERT_EQ(WriteOutlineFile(path, objects), 0);
    state->currentTool = kKindRect;
    state->pendingName = "before";
    meastest::TakeStatements();

    ASSERT_EQ(LoadOutlineFile(*task, path), OutlineLoadResult::loaded);
    EXPECT_EQ(meastest::TakeStatements(), (std::vector<std::string> {"VtMeasLoadOutline(\"" + path + "\")"}));
    EXPECT_EQ(state->currentTool, kKindRect) << "the armed tool stays";
    EXPECT_EQ(state->recreationMode, 0);
    EXPECT_EQ(state->pendingName, "before");
    EXPECT_FALSE(state->macroRunning);

    struct Made {
        int kind;
        std::string name;
        bool closed;
    };
    std::vector<Made> made;
    for (int i = 0; i < document().Count(); ++i) {
        const MeasurementFeature* f = document().FeatureAt(i);
        made.push_back({f->kind, f->name, f->closed});
    }
    // The angle's lines keep names of their own; the angle takes the outline's.
    ASSERT_EQ(made.size(), 9u);
    EXPECT_EQ(made[0].kind, kKindLine);
    EXPECT_EQ(made[0].name, "L");
    EXPECT_EQ(made[1].kind, kKindLine);
    EXPECT_EQ(made[2].kind, kKindLine);
    EXPECT_EQ(made[3].kind, kKindAngle);
    EXPECT_EQ(made[3].name, "Ang");
    // Made of the two perpendicular lines (whichever way the angle is taken).
    EXPECT_NEAR(std::fmod(document().FeatureAt(3)->values[MDATA_ANGLE], 180.0), 90, 1e-9);
    for (int i : {4, 5})
        EXPECT_EQ(made[static_cast<size_t>(i)].name, "T7");
    EXPECT_EQ(made[6].name, "T8");
    EXPECT_EQ(made[7].kind, kKindPolygon);
    EXPECT_EQ(made[7].name, "P");
    EXPECT_TRUE(made[7].closed);
    EXPECT_EQ(made[8].kind, kKindTrace);
    EXPECT_EQ(made[8].name, "Tr");
    EXPECT_GT(document().FeatureAt(7)->values[MDATA_AREA], 0);

    // Written back: the angle has no outline form; the lines are lines,
    // the polygon closed, the trace open.
    const std::string out = folder + "/out.out";
    ASSERT_EQ(SaveOutlineFile(*task, out), OutlineSaveResult::written);
    std::vector<OutlineObject> back;
    ASSERT_EQ(ReadOutlineFile(out, back).status, OutlineStatus::ok);
    std::vector<int> types;
    std::vector<std::string> names;
    for (const OutlineObject& o : back) {
        types.push_back(o.type);
        names.push_back(o.name);
    }
    EXPECT_EQ(types, (std::vector<int> {2, 2, 2, 2, 2, 2, 0, 3}));
    EXPECT_EQ(names[0], "L");
    EXPECT_EQ(names[6], "P");
    EXPECT_EQ(back[6].points, objects[4].points);
    EXPECT_EQ(back[7].points, objects[5].points);
    EXPECT_TRUE(meastest::TakeStatements().empty()) << "saving records nothing";
}

TEST_F(OutlineInProgram, FilesThatAreNoOutlinesChangeNothing)
{
    const std::string empty = folder + "/empty.out";
    // An outline file of no objects, a missing one and a measurement file
    // (its magic number and identifier).
    std::string bytes = std::string("\0\0VtWin Blob Outline \r\nv30\r\n\0\0", 30);
    FILE* f = std::fopen(empty.c_str(), "wb");
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
    const std::string measurement = folder + "/a.msr";
    f = std::fopen(measurement.c_str(), "wb");
    const std::string msr
        = std::string("\x52\x00\x55\x53\x0fMeasurementsDoc\x00\x00\x05\x04", 24) + std::string(20, '\0');
    std::fwrite(msr.data(), 1, msr.size(), f);
    std::fclose(f);
    meastest::TakeStatements();
    std::string why;
    EXPECT_EQ(LoadOutlineFile(*task, empty, &why), OutlineLoadResult::empty);
    EXPECT_EQ(LoadOutlineFile(*task, folder + "/missing.out", &why), OutlineLoadResult::notOutline);
    EXPECT_NE(why.find("missing.out"), std::string::npos) << why;
    EXPECT_EQ(LoadOutlineFile(*task, measurement, &why), OutlineLoadResult::notOutline)
        << "the caller reads it as a measurement file";
    EXPECT_EQ(document().Count(), 0);
    EXPECT_TRUE(meastest::TakeStatements().empty());
    EXPECT_EQ(SaveOutlineFile(*task, folder + "/nothing.out", &why), OutlineSaveResult::nothingToWrite);
    EXPECT_FALSE(std::filesystem::exists(folder + "/nothing.out"));
}

} // namespace
