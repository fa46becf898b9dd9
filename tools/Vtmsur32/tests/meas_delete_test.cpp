// Deleting measurement features in the program: a fit point taken out of
// its best-fit line (refitted against numpy's SVD line,
// tests/oracle/derived.py) or taking the line with it, a parent taking
// what is derived from it, the selection and everything with the
// statements recorded, and the user's questions before deleting.
#include "meas_tools_fixture.h"

#include "measoracle.h"
#include "model/record.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace meastest {
namespace {

using namespace vtmsur;

// The fixture adds a builder for best-fit lines and a search of the recorded statements. The tests
// build features with the tools, note object IDs, delete, and then compare the document's feature
// count, the overlay's objects and the recorded text. IDs are noted before deleting because a
// deleted object's pointer can no longer be asked for its ID.
class Deletion : public MeasTools {
protected:
    // A best-fit line of the points (the line fit-point count set to their number).
    MeasurementFeature* bestFitLine(const std::vector<int>& xy, std::vector<CkGraphObj*>& points)
    {
        // xy is a flat list of x, y pairs, so ten numbers are five points. With the count set to
        // exactly that, the last point completes the line.
        state->options.linePoints = static_cast<int>(xy.size() / 2);
        state->currentTool = kKindBestFitLine;
        MeasurementFeature* made = nullptr;
        for (size_t i = 0; i < xy.size(); i += 2) {
            points.push_back(point(xy[i], xy[i + 1]));
            // A point that does not complete the fit returns its own feature, so made is
            // overwritten until the last call returns the line.
            made = make(points.back());
        }
        // No feature kind is -1, so no creation tool stays armed for the deletions that follow.
        state->currentTool = -1;
        return made;
    }
    static bool recordedHas(const std::string& text) { return RecordedText().find(text) != std::string::npos; }
};

TEST_F(Deletion, OneOfFiveFitPointsGoesAndTheLineIsRefittedWithFour)
{
    // Index 2 is the point (180, 95). The oracle's request further down lists the other four, in
    // the same order.
    const std::vector<int> xy = {30, 100, 110, 120, 180, 95, 260, 130, 340, 118};
    std::vector<CkGraphObj*> points;
    MeasurementFeature* fit = bestFitLine(xy, points);
    ASSERT_NE(fit, nullptr);
    ASSERT_EQ(fit->kind, kKindBestFitLine);
    const long gone = points[2]->GetID();
    // Building the line may record statements too. Emptying the buffer here leaves just those of
    // the deletion to be searched.
    ResetStatementBuffer();
    DeleteOne(*task, points[2]);

    measoracle::Oracle oracle("derived.py");
    const size_t q = oracle.Ask("bfline 30 100 110 120 260 130 340 118");
    RUN_MEAS_ORACLE(oracle);
    const std::vector<double> want = oracle.Answer(q);
    // The line is refitted in place: the document still holds the same feature, with one source
    // fewer, so the pointer taken before the deletion stays usable.
    ASSERT_TRUE(holds(fit));
    EXPECT_EQ(fit->sources.size(), 4u);
    EXPECT_EQ(countKind(kKindBestFitPoint), 4);
    EXPECT_EQ(overlay->GetObjectA(gone), nullptr);
    const std::vector<CPoint> ends = pointsOf(objectOf(*fit));
    // The object's ends are whole pixels and the oracle's are real numbers, hence the tolerance of
    // one pixel.
    EXPECT_NEAR(ends[0].x, want[0], 1);
    EXPECT_NEAR(ends[0].y, want[1], 1);
    EXPECT_NEAR(ends[1].x, want[2], 1);
    EXPECT_NEAR(ends[1].y, want[3], 1);
    // A foot rounded to a pixel is off by up to 0.5 in x and in y, which is sqrt(0.5) = 0.71 px in
    // distance, just inside the 0.75 allowed.
    EXPECT_NEAR(fit->values[MDATA_MAXDIST], want[4], 0.75);
    // The third feature of the list was deleted.
    EXPECT_TRUE(recordedHas("VtMeasDelete(2)")) << RecordedText();
}

TEST_F(Deletion, OneOfTwoFitPointsTakesTheLineAndTheOtherPoint)
{
    std::vector<CkGraphObj*> points;
    // Two points are the fewest a line can be fitted to. With one of them gone no refit is
    // possible, so the line goes, and the remaining fit point goes with it.
    MeasurementFeature* fit = bestFitLine({40, 60, 300, 200}, points);
    ASSERT_NE(fit, nullptr);
    ASSERT_EQ(fit->kind, kKindBestFitLine);
    const long line = objectOf(*fit)->GetID();
    const long other = points[1]->GetID();
    DeleteOne(*task, points[0]);
    EXPECT_EQ(document().Count(), 0);
    EXPECT_EQ(overlay->GetObjectA(line), nullptr);
    EXPECT_EQ(overlay->GetObjectA(other), nullptr);
}

// What goes with a deleted feature, by the feature deleted.
TEST_F(Deletion, AParentTakesWhatIsDerivedFromItButNotTheOtherWayRound)
{
    // left names the features that must survive; the others of the four must be gone from the
    // overlay.
    struct Case {
        const char* deleted;
        std::vector<const char*> left;
    };
    // Both the distance and the angle have the first line as a source, so deleting it takes both
    // and leaves one feature of four. Deleting a derived feature leaves three, the parents among
    // them.
    const Case cases[] = {
        {"first", {"second"}},
        {"distance", {"first", "second", "angle"}},
        {"angle", {"first", "second", "distance"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.deleted);
        // The cases share one document, so the survivors of the case before must go or the counts
        // below would be too high.
        DeleteAll(*task);
        std::map<std::string, MeasurementFeature*> f;
        f["first"] = makeLine(50, 50, 300, 80);
        f["second"] = makeLine(60, 200, 320, 150);
        f["distance"] = derive(kKindDistance, f["first"], f["second"]);
        f["angle"] = derive(kKindLineAngle, f["first"], f["second"]);
        for (const auto& [name, feature] : f)
            ASSERT_NE(feature, nullptr) << name;
        // Objects are looked up by these IDs afterwards, for the deleted features as well as the
        // surviving ones.
        std::map<std::string, long> objects;
        for (const auto& [name, feature] : f)
            objects[name] = objectOf(*feature)->GetID();
        DeleteOne(*task, objectOf(*f[c.deleted]));
        EXPECT_EQ(document().Count(), static_cast<int>(c.left.size()));
        // The pair is split into ordinary references because the lambda below captures name, and
        // C++17 does not let a lambda capture a structured binding.
        for (const auto& entry : f) {
            const std::string& name = entry.first;
            MeasurementFeature* feature = entry.second;
            const bool stays
                = std::find_if(c.left.begin(), c.left.end(), [&](const char* n) { return name == n; }) != c.left.end();
            EXPECT_EQ(overlay->GetObjectA(objects[name]) != nullptr, stays) << name;
            // A feature that went is not touched through its pointer; its missing object is the
            // whole check.
            if (stays) {
                EXPECT_TRUE(holds(feature)) << name;
                for (const MeasurementFeature* d : feature->dependants)
                    EXPECT_TRUE(holds(d)) << name << " keeps a deleted dependant";
            }
        }
    }
}

TEST_F(Deletion, DeletingTheSelectionRecordsTagOrAll)
{
    struct Case {
        bool everything;
        const char* recorded;
    };
    // Selecting two of the three features must be recorded as the tagged ones, and selecting all
    // three as everything.
    for (const Case& c : {Case {false, "VtMeasDelete(MEAS_TAG)"}, Case {true, "VtMeasDelete(MEAS_ALL)"}}) {
        SCOPED_TRACE(c.recorded);
        DeleteAll(*task);
        MeasurementFeature* a = makeLine(50, 50, 300, 80);
        MeasurementFeature* b = makeLine(60, 200, 320, 150);
        MeasurementFeature* d = derive(kKindDistance, a, b);
        ASSERT_NE(d, nullptr);
        // The parent and the distance derived from it, selected together
        // with the selection arrow.
        state->selectionArrow = false;
        SelectArrow(*task);
        overlay->Select(objectOf(*a), TRUE);
        overlay->Select(objectOf(*d), TRUE);
        if (c.everything)
            overlay->Select(objectOf(*b), TRUE);
        ResetStatementBuffer();
        // The result says that something was deleted and is no count: two or three features go
        // here, and it is 1 both times.
        EXPECT_EQ(DeleteSelected(*task), 1);
        // The distance is selected and also goes as a dependant of its parent. It must be removed
        // once, leaving the second line alone.
        EXPECT_EQ(document().Count(), c.everything ? 0 : 1);
        if (!c.everything) {
            EXPECT_TRUE(holds(b));
            EXPECT_TRUE(b->dependants.empty());
        }
        EXPECT_TRUE(recordedHas(c.recorded)) << RecordedText();
        // Statements number features from 0, so this would be the first line deleted on its own.
        // The selection has to be one statement, not one for each feature.
        EXPECT_FALSE(recordedHas("VtMeasDelete(0)")) << RecordedText();
        EXPECT_TRUE(overlay->GetSelList().empty());
    }
    // The last pass left neither features nor a selection, and then the result is 0.
    EXPECT_EQ(DeleteSelected(*task), 0);
}

TEST_F(Deletion, ASelectedBaseTakesItsMeasuredPoints)
{
    state->currentTool = kKindPerpDistance;
    // The first line given to the perpendicular tool becomes the base that the points after it are
    // measured from.
    MeasurementFeature* base = make(line(50, 200, 350, 220));
    ASSERT_NE(base, nullptr);
    ASSERT_NE(make(point(100, 100, 16)), nullptr);
    ASSERT_NE(make(point(300, 250, 16)), nullptr);
    EndPerpendicular(*task);
    MeasurementFeature* other = makeLine(10, 10, 60, 10);
    // Six are the base, two measured points, their two perpendicular distances and the unrelated
    // line.
    ASSERT_EQ(document().Count(), 6);
    overlay->Select(objectOf(*base), TRUE);
    // Just the base is selected, yet five features go, since the points and distances hang on it.
    EXPECT_EQ(DeleteSelected(*task), 1);
    EXPECT_EQ(document().Count(), 1);
    EXPECT_TRUE(holds(other));
}

TEST_F(Deletion, TheUserIsAskedBeforeTheSelectionGoes)
{
    struct Case {
        bool arrow;
        int answer;
        int left;
    };
    // Without the arrow even a yes deletes nothing, so both lines stay.
    const Case cases[] = {{true, IDYES, 1}, {true, IDNO, 2}, {false, IDYES, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.arrow) + " " + std::to_string(c.answer));
        DeleteAll(*task);
        makeLine(50, 50, 300, 80);
        MeasurementFeature* b = makeLine(60, 200, 320, 150);
        overlay->Select(objectOf(*b), TRUE);
        state->currentTool = -1;
        state->selectionArrow = c.arrow;
        std::vector<std::string> captions;
        vtsys::harness::setMessageBoxResponder([&](const vtsys::harness::ShownMessageBox& box) {
            captions.push_back(box.caption);
            return c.answer;
        });
        UserDeleteSelected(*task);
        EXPECT_EQ(document().Count(), c.left);
        // One question comes up in all three cases, also without the arrow, where the caption is
        // left unchecked.
        ASSERT_EQ(captions.size(), 1u);
        if (c.arrow) {
            EXPECT_EQ(captions.front(), "図形を削除しますか?");
        }
    }
}

TEST_F(Deletion, DeletingEverythingTakesTheMeasurementTextToo)
{
    // The refusal runs first and leaves its three features in place, so the pass after it has to
    // start by clearing them.
    for (const int answer : {IDNO, IDYES}) {
        SCOPED_TRACE(answer);
        DeleteAll(*task);
        MeasurementFeature* a = makeLine(50, 50, 300, 80);
        MeasurementFeature* b = makeLine(60, 200, 320, 150);
        derive(kKindDistance, a, b);
        // The value text is written from features with this flag, which is separate from the
        // overlay's selection.
        a->selected = true;
        state->currentTool = kKindWriteValues;
        WriteValueText(*task, false);
        ASSERT_NE(overlay->GetObjectA(GO_NOLABELS, 0, RUNTIME_CLASS(CkGraphObjText), kShapeValueText), nullptr);
        vtsys::harness::setMessageBoxResponder([&](const vtsys::harness::ShownMessageBox&) { return answer; });
        state->selectionArrow = true;
        ResetStatementBuffer();
        UserDeleteAll(*task);
        // Three are the two lines and their distance. The text is an overlay object but no
        // feature, so it is not counted and is looked up separately below.
        EXPECT_EQ(document().Count(), answer == IDYES ? 0 : 3);
        EXPECT_EQ(overlay->GetObjectA(GO_NOLABELS, 0, RUNTIME_CLASS(CkGraphObjText), kShapeValueText) != nullptr,
            answer == IDNO);
        EXPECT_EQ(recordedHas("VtMeasDelete(MEAS_ALL)"), answer == IDYES) << RecordedText();
    }
}

// A feature's other objects go with it: a spot count's spot outlines and
// a thickness's second line.
TEST_F(Deletion, TheFeaturesOtherObjectsGoWithIt)
{
    state->currentTool = kKindSpotCount;
    CkGraphObj* box = overlay->CreateObj(RUNTIME_CLASS(CkGraphObjRect), 26, TRUE);
    overlay->AddObj(box);
    // The rectangle is placed first and then stretched by its handle 5. The other way round, the
    // move would carry the stretched corner along.
    box->MoveObjTo(CPoint(20, 20), FALSE, FALSE);
    box->MoveHandleTo(5, CPoint(120, 90), FALSE, FALSE);
    MeasurementFeature* count = make(finished(box));
    ASSERT_NE(count, nullptr);
    std::vector<long> spots;
    for (int i = 0; i < 2; ++i) {
        auto* spot = static_cast<CkGraphObjPoly*>(overlay->CreateObj(RUNTIME_CLASS(CkGraphObjPoly), 5, TRUE));
        // The triangles start at x = 30 and x = 70, so both lie inside the box.
        const POINT outline[] = {{30 + 40 * i, 30}, {50 + 40 * i, 30}, {40 + 40 * i, 60}};
        // The spot's outline is the count's own, as the tool makes it: the
        // creation rule passes it by.
        spot->SetUserData(static_cast<DWORD>(count->id));
        overlay->AddObj(spot);
        spot->AddPointArray(outline, 3, FALSE);
        spots.push_back(spot->GetID());
    }
    // The tool is not run for the spots, so the test enters the outlines' IDs in the feature by
    // hand.
    count->spotObjectIds = spots;
    MeasurementFeature* a = makeLine(50, 150, 350, 150);
    MeasurementFeature* b = makeLine(50, 200, 350, 230);
    MeasurementFeature* thickness = derive(kKindVThickness, a, b);
    ASSERT_NE(thickness, nullptr);
    // Index 1 is the thickness's second line. Its ID is needed later, when the feature can no
    // longer be asked.
    const long second = objectOf(*thickness, 1)->GetID();

    DeleteOne(*task, box);
    for (long id : spots)
        EXPECT_EQ(overlay->GetObjectA(id), nullptr);
    DeleteOne(*task, objectOf(*thickness));
    EXPECT_EQ(overlay->GetObjectA(second), nullptr);
    // The two parent lines remain; deleting the thickness does not reach up to them.
    EXPECT_EQ(document().Count(), 2);
}

TEST_F(Deletion, UpdatingRecomputesEveryFeature)
{
    MeasurementFeature* a = makeLine(50, 50, 150, 50);
    // A wrong value is planted, so the length of 150 - 50 = 100 can come back only through a
    // recomputation.
    a->values[MDATA_LEN] = 0;
    UpdateAll(*task);
    EXPECT_NEAR(a->values[MDATA_LEN], 100, 1e-9);
}

} // namespace
} // namespace meastest
