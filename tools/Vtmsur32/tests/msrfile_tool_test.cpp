// Measurement files in the program: a file of every kind the mouse tools
// make (fit points with their best fits, derived features, thicknesses and
// perpendicular distances) and table entries
// loaded, saved, loaded onto another image and saved again gives the same
// file; the saved file read by the Python reader names the document's
// features, ids, points and sources in order; a load that fails leaves
// the features, the table and the templates as they were; the statements
// recorded outside a macro.
#include "meas_tools_fixture.h"
#include "msrfile_oracle.h"
#include "msrfilecmds.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace vtmsur;
using msrtest::Record;

class MeasurementFileInProgram : public meastest::MeasTools {
protected:
    std::string folder = batch_run::freshFolder("msr-tool");
};

msrfile::Contents storedDocument()
{
    msrfile::Contents c;
    c.features = {Record(0, 11, "Marker", 0, {10, 12}), Record(1, 12, "Gap", 3, {5, 6, 45, 36}),
        Record(2, 13, "Box", 2, {20, 30, 80, 30, 80, 70, 20, 70}),
        Record(4, 15, "Edge", 3, {10, 100, 40, 112, 70, 100, 90, 130}),
        Record(5, 16, "Grain", 2, {100, 100, 150, 100, 150, 140, 120, 150}), Record(6, 21, "FP a", 0, {200, 50}),
        Record(6, 22, "FP b", 0, {260, 80}), Record(6, 23, "FP c", 0, {320, 110}),
        Record(7, 24, "Fit", 3, {}, {21, 22, 23}), Record(1, 25, "Gap 2", 3, {5, 60, 45, 90}),
        Record(9, 31, "Span", 11, {}, {11, 12}), Record(11, 32, "Bend", 9, {}, {12, 25}),
        Record(19, 18, "Dots", 15, {30, 20, 40, 20, 40, 28, 60, 10, 66, 10, 66, 16, 60, 16}, {}, {3, 4}),
        // A circle by its corners, a best-fit circle and arc with their fit
        // points, and an angle of two new lines.
        Record(3, 41, "Hole", 2, {100, 40, 140, 40, 140, 80, 100, 80}), Record(6, 42, "FP d", 0, {300, 200}),
        Record(6, 43, "FP e", 0, {340, 240}), Record(6, 44, "FP f", 0, {300, 280}),
        Record(8, 45, "Ring", 2, {}, {42, 43, 44}), Record(6, 46, "FP g", 0, {230, 260}),
        Record(6, 47, "FP h", 0, {250, 235}), Record(6, 48, "FP i", 0, {280, 227}),
        Record(6, 49, "FP j", 0, {310, 236}), Record(12, 50, "Bow", 3, {}, {46, 47, 48, 49}),
        Record(1, 51, "Arm a", 3, {30, 200, 80, 250}), Record(1, 52, "Arm b", 3, {80, 250, 133, 205}),
        Record(10, 53, "Corner", 9, {}, {51, 52}),
        // The three thicknesses, between lines and from a trace.
        Record(13, 61, "Across", 11, {}, {12, 25}), Record(14, 62, "Upright", 11, {}, {25, 12}),
        Record(15, 63, "Curved", 11, {}, {15, 12}),
        // A perpendicular base line and two points measured from it.
        Record(16, 71, "Floor", 3, {10, 140, 190, 140}), Record(17, 72, "PP a", 0, {60, 100}),
        Record(18, 73, "Drop a", 14, {}, {71, 72}), Record(17, 74, "PP b", 0, {150, 120}),
        Record(18, 75, "Drop b", 14, {}, {71, 74})};
    c.entries = {{12, 3, 1, 40.0, 0.5, 0.5}, {31, 11, 0, 7.0, 1.0, 2.0}, {61, 11, 1, 30.0, 0.25, 0.75},
        {73, 14, 1, 40.0, 0.5, 0.5}, {45, 4, 0, 41.0, 1.0, 1.0}};
    return c;
}

TEST_F(MeasurementFileInProgram, LoadedSavedAndLoadedAgainTheFileStaysTheSame)
{
    const msrfile::Contents stored = storedDocument();
    msrtest::WriteMsrFile(folder + "/stored.msr", msrfile::Encode(stored));
    ASSERT_EQ(LoadMeasurementFile(*task, folder + "/stored.msr", MLOAD_RELOAD), 1);
    MeasurementDocument& d = document();
    ASSERT_EQ(d.Count(), static_cast<int>(stored.features.size()));
    ASSERT_EQ(SaveMeasurementFile(*task, folder + "/first.msr"), 1);

    // What the document holds, as the Python reader must read it: each
    // feature's kind, id, name, data code and sources in the document's
    // order, the points of the plain kinds as they were stored.
    msrfile::Contents want;
    want.width = 400;
    want.height = 300;
    for (int i = 0; i < d.Count(); ++i) {
        const MeasurementFeature& f = *d.FeatureAt(i);
        const msrfile::FeatureRecord* from = nullptr;
        for (const msrfile::FeatureRecord& r : stored.features)
            if (r.name == f.name)
                from = &r;
        ASSERT_NE(from, nullptr) << f.name;
        msrfile::FeatureRecord r = Record(f.kind, static_cast<uint32_t>(f.id), f.name, f.dataCode, from->points);
        EXPECT_EQ(f.kind, from->kind) << f.name;
        for (const MeasurementFeature* s : f.sources)
            r.sources.push_back(static_cast<uint32_t>(s->id));
        EXPECT_EQ(r.sources.size(), from->sources.size()) << f.name;
        r.outlineSizes = from->outlineSizes;
        want.features.push_back(r);
    }
    int status = 0;
    const std::string got = msrtest::ReadWithOracle({folder + "/first.msr"}, status);
    ASSERT_EQ(status, 0) << got;
    std::istringstream gotLines(got), wantLines(msrtest::ExpectedLines(want));
    std::string gotHead, wantHead;
    std::getline(gotLines, gotHead);
    std::getline(wantLines, wantHead);
    EXPECT_EQ(gotHead, wantHead);
    size_t compared = 0;
    for (std::string a, b; std::getline(wantLines, b) && b.rfind("feature", 0) == 0; ++compared) {
        std::getline(gotLines, a);
        // Derived features store the points of their own objects, which
        // the re-creation drew: only their head and sources are compared.
        const bool derived = b.find(" sources 0 ") == std::string::npos;
        if (derived)
            EXPECT_EQ(a.substr(0, a.find(" points")) + a.substr(a.find(" sources")),
                b.substr(0, b.find(" points")) + b.substr(b.find(" sources")));
        else
            EXPECT_EQ(a, b);
    }
    EXPECT_EQ(compared, want.features.size());
    // The table's entries follow their features' new ids, in order.
    const MeasurementFeature* gap = nullptr;
    const MeasurementFeature* span = nullptr;
    for (int i = 0; i < d.Count(); ++i) {
        gap = d.FeatureAt(i)->name == "Gap" ? d.FeatureAt(i) : gap;
        span = d.FeatureAt(i)->name == "Span" ? d.FeatureAt(i) : span;
    }
    ASSERT_TRUE(gap && span);
    EXPECT_NE(got.find("entry " + std::to_string(gap->id) + " 3 1 40 0.5 0.5\nentry " + std::to_string(span->id)
                  + " 11 0 7 1 2\n"),
        std::string::npos)
        << got;
    const auto idOf = [&](const char* name) {
        for (int i = 0; i < d.Count(); ++i)
            if (d.FeatureAt(i)->name == name)
                return std::to_string(d.FeatureAt(i)->id);
        return std::string("none");
    };
    EXPECT_NE(got.find("entry " + idOf("Span") + " 11 0 7 1 2\nentry " + idOf("Across") + " 11 1 30 0.25 0.75\nentry "
                  + idOf("Drop a") + " 14 1 40 0.5 0.5\nentry " + idOf("Ring") + " 4 0 41 1 1\nvalues"),
        std::string::npos)
        << got;
    // The derived kinds come back from the features they were made from.
    struct Derived {
        const char* name;
        int kind;
        std::vector<const char*> sources;
    } derived[] = {{"Span", kKindDistance, {"Marker", "Gap"}}, {"Bend", kKindLineAngle, {"Gap", "Gap 2"}},
        {"Corner", kKindAngle, {"Arm a", "Arm b"}}, {"Across", kKindHThickness, {"Gap", "Gap 2"}},
        {"Upright", kKindVThickness, {"Gap 2", "Gap"}}, {"Curved", kKindCThickness, {"Edge", "Gap"}},
        {"Drop a", kKindPerpDistance, {"Floor", "PP a"}}, {"Drop b", kKindPerpDistance, {"Floor", "PP b"}},
        {"Fit", kKindBestFitLine, {"FP a", "FP b", "FP c"}}, {"Ring", kKindBestFitCircle, {"FP d", "FP e", "FP f"}},
        {"Bow", kKindBestFitArc, {"FP g", "FP h", "FP i", "FP j"}}};
    for (const Derived& want : derived) {
        SCOPED_TRACE(want.name);
        const MeasurementFeature* f = nullptr;
        for (int i = 0; i < d.Count(); ++i)
            f = d.FeatureAt(i)->name == want.name ? d.FeatureAt(i) : f;
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(f->kind, want.kind);
        std::vector<std::string> names, wanted(want.sources.begin(), want.sources.end());
        for (const MeasurementFeature* source : f->sources)
            names.push_back(source ? source->name : "(none)");
        EXPECT_EQ(names, wanted);
    }

    // Onto a second image of the same size, and saved again: the same bytes.
    const CORIMG second = CorImgCreateEx(400, 300, 1, IMC_GRAY, 0);
    ASSERT_GE(second, 0);
    ASSERT_NE(OpenImageWindow(nullptr, second, nullptr, 0), nullptr);
    ASSERT_EQ(LoadMeasurementFile(*task, folder + "/first.msr", MLOAD_RELOAD), 1);
    ASSERT_EQ(SaveMeasurementFile(*task, folder + "/second.msr"), 1);
    EXPECT_EQ(batch_run::readBytes(folder + "/second.msr"), batch_run::readBytes(folder + "/first.msr"));
    CorImgControl(second, COR_CTL_SET_MODIFIED, 0, 0, nullptr);
}

TEST_F(MeasurementFileInProgram, AFailedLoadLeavesEverythingAndASuccessRecordsItsStatements)
{
    ASSERT_NE(makeLine(10, 20, 110, 20), nullptr);
    meastest::TakeStatements();
    const std::string good = folder + "/good.msr";
    ASSERT_EQ(SaveMeasurementFile(*task, good), 1);
    EXPECT_EQ(meastest::TakeStatements(), std::vector<std::string> {"VtMeasSave(\"" + good + "\")"});
    const std::string whole = batch_run::readBytes(good);
    FeatureTemplate waiting;
    waiting.type = kKindPoint;
    waiting.name = "Waiting";
    waiting.points = {1, 1};
    state->templates = {waiting};
    const size_t rows = task->rows.size();
    for (size_t cut = 0; cut < whole.size(); ++cut) {
        SCOPED_TRACE(cut);
        batch_run::writeText(folder + "/cut.msr", whole.substr(0, cut));
        ClearFileError(*task);
        EXPECT_EQ(LoadMeasurementFile(*task, folder + "/cut.msr", MLOAD_RELOAD), 0);
        EXPECT_EQ(LastFileError(*task), msrfile::kFileCannotRead);
        EXPECT_EQ(document().Count(), 1);
        EXPECT_EQ(task->rows.size(), rows);
        ASSERT_EQ(state->templates.size(), 1u);
        EXPECT_EQ(state->templates[0].name, "Waiting");
    }
    meastest::TakeStatements();
    state->templates.clear();
    ClearFileError(*task);
    ASSERT_EQ(LoadMeasurementFile(*task, good, MLOAD_RELOAD), 1);
    EXPECT_EQ(LastFileError(*task), 0);
    EXPECT_EQ(document().Count(), 2);
    EXPECT_EQ(meastest::TakeStatements(),
        (std::vector<std::string> {"VtMeasAttr(MEAS_SHOWLAYOUT, 1)", "VtMeasLoad(\"" + good + "\", MLOAD_RELOAD)"}));
}

} // namespace
