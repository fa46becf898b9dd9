// The re-creation of features read from a measurement file, in the
// program: nothing for a file without features; the automatic way placing
// every plain feature at its stored coordinates under its stored name; the
// stored table entries restored for the features made; the interactive
// way stepping through the templates from the event loop, naming what the
// user draws, skipping and cancelling; and what could not be made listed
// on the output window and the error output.
#include "recreate_kit.h"

#include <gtest/gtest.h>
#include <ksovr50.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {

using namespace recreatetest;
using namespace vtmsur;

TEST_F(RecreationInProgram, AFileWithoutFeaturesStartsNothing)
{
    for (bool interactive : {false, true}) {
        SCOPED_TRACE(interactive ? "interactive" : "automatic");
        s->options.linePoints = 7;
        s->autoAdd = true;
        s->currentTool = kKindRect;
        SetStatusText(0, "before");
        s->templates.clear();
        e->start(interactive);
        EXPECT_EQ(s->templateCount, 0);
        EXPECT_EQ(s->recreationMode, 0);
        EXPECT_EQ(s->stepTimer, 0u) << "no step waits";
        EXPECT_FALSE(s->templatePrompt.exists);
        EXPECT_TRUE(e->idle());
        // Tool, options and status bar as they were.
        EXPECT_EQ(s->currentTool, kKindRect);
        EXPECT_EQ(s->options.linePoints, 7);
        EXPECT_TRUE(s->autoAdd);
        EXPECT_EQ(GetStatusText(0), "before");
        EXPECT_TRUE(features().empty());
        EXPECT_TRUE(OutputText().empty());
    }
}

TEST_F(RecreationInProgram, AutomaticPlacesPlainFeaturesAtTheirStoredCoordinates)
{
    // The corners of a stored rectangle and circle run clockwise from the
    // top left; outlines are their vertices.
    const std::vector<int> point = {10, 12};
    const std::vector<int> line = {5, 6, 45, 36};
    const std::vector<int> rect = {20, 30, 80, 30, 80, 70, 20, 70};
    const std::vector<int> circle = {100, 40, 140, 40, 140, 80, 100, 80};
    const std::vector<int> trace = {10, 100, 40, 112, 70, 100, 90, 130};
    const std::vector<int> area = {100, 100, 150, 100, 150, 140, 120, 150};
    const std::vector<int> base = {10, 140, 190, 140};
    // A spot count: the point counts of its spots, then their points.
    const std::vector<int> spots = {30, 20, 40, 20, 40, 28, 60, 10, 66, 10, 66, 16, 60, 16};
    s->templates = {Template(kKindPoint, 11, "Marker", point), Template(kKindLine, 12, "Gap", line),
        Template(kKindRect, 13, "Box", rect), Template(kKindCircle, 14, "Hole", circle),
        Template(kKindTrace, 15, "Edge", trace), Template(kKindPolygon, 16, "Grain", area),
        Template(kKindReferenceLine, 17, "Floor", base), Template(kKindSpotCount, 18, "Dots", spots, {3, 4})};
    s->options.linePoints = 9;
    s->autoAdd = true;

    measoracle::Oracle oracle("recreate.py");
    const size_t lineLength = oracle.Ask("path " + joined(line));
    const size_t box = oracle.Ask("box 20 30 80 70");
    // The circle's centre halves the sums of its corners 1 and 3; its
    // second handle lies above the centre on the first corner's row.
    const size_t radius = oracle.Ask("radius 120 60 120 40");
    const size_t traceLength = oracle.Ask("path " + joined(trace));
    const size_t perimeter = oracle.Ask("ring " + joined(area));
    RUN_MEAS_ORACLE(oracle);

    e->start(false);
    ASSERT_EQ(features().size(), 8u);
    struct Case {
        const char* name;
        int kind;
        std::vector<int> points;
    } cases[] = {{"Marker", kKindPoint, point}, {"Gap", kKindLine, line}, {"Box", kKindRect, {20, 30, 80, 70}},
        {"Hole", kKindCircle, {}}, {"Edge", kKindTrace, trace}, {"Grain", kKindPolygon, area},
        {"Floor", kKindReferenceLine, base}, {"Dots", kKindSpotCount, {30, 10, 66, 28}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const MeasurementFeature* f = named(c.name);
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(f->kind, c.kind);
        if (!c.points.empty()) {
            EXPECT_EQ(coordinates(*f), c.points);
        }
        EXPECT_NE(f->objectIds[0], 0) << "drawn on the image";
    }
    EXPECT_TRUE(named("Grain")->closed);
    EXPECT_FALSE(named("Edge")->closed);
    EXPECT_NEAR(named("Gap")->values[MDATA_LEN], oracle.Answer(lineLength)[0], 1e-9);
    EXPECT_NEAR(named("Box")->values[MDATA_AREA], oracle.Answer(box)[0], 1e-9);
    EXPECT_NEAR(named("Box")->values[MDATA_LEN], oracle.Answer(box)[1], 1e-9);
    EXPECT_NEAR(named("Hole")->values[MDATA_RADIUS], oracle.Answer(radius)[0], 0.5);
    EXPECT_NEAR(named("Hole")->values[MDATA_POS], 120, 0.5);
    EXPECT_NEAR(named("Hole")->values[MDATA_POSY], 60, 0.5);
    EXPECT_NEAR(named("Edge")->values[MDATA_LEN], oracle.Answer(traceLength)[0], 1e-9);
    EXPECT_NEAR(named("Grain")->values[MDATA_LEN], oracle.Answer(perimeter)[0], 1e-9);
    EXPECT_EQ(named("Dots")->values[MDATA_COUNT], 2);
    EXPECT_EQ(named("Dots")->spotObjectIds.size(), 2u);

    // Over at once: the templates gone, the options back, nothing said.
    EXPECT_TRUE(e->idle());
    EXPECT_EQ(s->templateCount, -1);
    EXPECT_EQ(s->recreationMode, 0);
    EXPECT_TRUE(s->templates.empty());
    EXPECT_EQ(s->options.linePoints, 9);
    EXPECT_TRUE(s->autoAdd);
    EXPECT_TRUE(e->rows()->empty()) << "auto-add is off while the features are made";
    EXPECT_TRUE(OutputText().empty()) << OutputText();
}

// Every object a load places or derives has its kind's rectangle style,
// pen and brush, as the overlay makes an object of that kind with them,
// also when the kinds were given other ones before the load.
TEST_F(RecreationInProgram, PlacedAndDerivedObjectsTakeTheirKindsParameters)
{
    // A first load gives the image its overlay.
    s->templates = {Template(kKindPoint, 9, "first", {1, 1})};
    e->start(false);
    CkGraphOverlay* overlay = e->overlay();
    ASSERT_NE(overlay, nullptr);
    for (const CRuntimeClass* cls :
        {RUNTIME_CLASS(CkGraphObjLine), RUNTIME_CLASS(CkGraphObjRect), RUNTIME_CLASS(CkGraphObjPoly)}) {
        CkGraphObj* kind = overlay->GetDefaultObj(cls, 0);
        ASSERT_NE(kind, nullptr);
        ASSERT_TRUE(kind->SetRectStyle(kind->GetRectStyle() == 2 ? 1 : 2));
        kind->SetBrushColor(RGB(10, 200, 30));
    }
    s->templates
        = {Template(kKindLine, 1, "L", {5, 6, 45, 36}), Template(kKindRect, 2, "R", {20, 30, 80, 30, 80, 70, 20, 70}),
            Template(kKindTrace, 3, "T", {10, 100, 40, 112, 70, 100, 90, 130}),
            Template(kKindPolygon, 4, "P", {100, 100, 150, 100, 150, 140, 120, 150}),
            Template(kKindDistance, 5, "D", {}, {1, 2})};
    e->start(false);
    for (const char* name : {"L", "R", "T", "P", "D"}) {
        SCOPED_TRACE(name);
        const MeasurementFeature* f = named(name);
        ASSERT_NE(f, nullptr);
        CkGraphObj* object = overlay->GetObjectA(f->objectIds[0]);
        ASSERT_NE(object, nullptr);
        CkGraphObj* model = overlay->CreateObj(object->GetRuntimeClass(), object->GetShape(), TRUE);
        ASSERT_NE(model, nullptr);
        EXPECT_EQ(object->GetRectStyle(), model->GetRectStyle());
        EXPECT_EQ(object->GetPenColor(), model->GetPenColor());
        EXPECT_EQ(object->GetPenWidth(), model->GetPenWidth());
        EXPECT_EQ(object->GetBrushColor(), model->GetBrushColor());
        EXPECT_TRUE(object->IsStyle(GOS_NOTIFY) == model->IsStyle(GOS_NOTIFY)) << "tells as its kind does";
        delete model;
    }
}

// Placed at once, every feature's label shows its stored name, its box is
// the extent of that name in the label's font (not of the object number
// it started with), and it lies where its object places it.
TEST_F(RecreationInProgram, AutomaticLabelsAreSizedToTheNamesAndPlacedByTheirObjects)
{
    s->templates = {Template(kKindLine, 1, "A much longer name of a line", {5, 6, 45, 36}),
        Template(kKindRect, 2, "B", {20, 30, 80, 30, 80, 70, 20, 70}),
        Template(kKindTrace, 3, "Edge of the grain", {10, 100, 40, 112, 70, 100, 90, 130}),
        Template(kKindPolygon, 4, "G", {100, 100, 150, 100, 150, 140, 120, 150}),
        Template(kKindDistance, 5, "Gap between them", {}, {1, 2})};
    e->start(false);
    CkGraphOverlay* overlay = e->overlay();
    ASSERT_NE(overlay, nullptr);
    EXPECT_FALSE(overlay->IsUpdating());
    HDC screen = GetDC(nullptr);
    ASSERT_NE(screen, nullptr);
    for (const char* name : {"A much longer name of a line", "B", "Edge of the grain", "G", "Gap between them"}) {
        SCOPED_TRACE(name);
        const MeasurementFeature* f = named(name);
        ASSERT_NE(f, nullptr);
        CkGraphObj* object = overlay->GetObjectA(f->objectIds[0]);
        ASSERT_NE(object, nullptr);
        CkGraphObjText* label = object->GetLabelObj();
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->GetText(), f->label);
        EXPECT_NE(f->label.find(name), std::string::npos);
        // The extent of the text, measured here in the label's font.
        LOGFONT lf {};
        label->GetLogfont(lf);
        HFONT font = CreateFontIndirect(&lf);
        HGDIOBJ old = SelectObject(screen, font);
        RECT extent {0, 0, 0, 0};
        DrawText(screen, f->label.c_str(), static_cast<int>(f->label.size()), &extent,
            DT_CALCRECT | DT_NOPREFIX | DT_SINGLELINE);
        SelectObject(screen, old);
        DeleteObject(font);
        CRect box = label->GetBoundRect();
        box.NormalizeRect();
        EXPECT_EQ(box.Width(), extent.right - extent.left);
        EXPECT_EQ(box.Height(), extent.bottom - extent.top);
        object->RepositionLabel();
        CRect again = label->GetBoundRect();
        again.NormalizeRect();
        EXPECT_EQ(again, box) << "placed where its object places it";
    }
    ReleaseDC(nullptr, screen);
}

TEST_F(RecreationInProgram, SpotOutlinesAreDrawnAtTheirPointsWithoutLabelsOfTheirOwn)
{
    // Two spots: a triangle and a square.
    const std::vector<std::vector<POINT>> spots
        = {{{30, 20}, {40, 20}, {40, 28}}, {{60, 10}, {66, 10}, {66, 16}, {60, 16}}};
    std::vector<int> points;
    std::vector<int> counts;
    for (const auto& spot : spots) {
        counts.push_back(static_cast<int>(spot.size()));
        for (const POINT& p : spot) {
            points.push_back(p.x);
            points.push_back(p.y);
        }
    }
    s->templates = {Template(kKindSpotCount, 1, "Dots", points, counts)};
    e->start(false);
    const MeasurementFeature* dots = named("Dots");
    ASSERT_NE(dots, nullptr);
    CkGraphOverlay* overlay = e->overlay();
    ASSERT_NE(overlay, nullptr);
    ASSERT_EQ(dots->spotObjectIds.size(), spots.size());
    // The kind of object the count makes its outlines of has no label.
    CkGraphObj* kind = overlay->GetDefaultObj(RUNTIME_CLASS(CkGraphObjPoly), 5);
    ASSERT_NE(kind, nullptr);
    EXPECT_FALSE(kind->IsStyle(GOS_LABEL_MASK));
    for (size_t i = 0; i < spots.size(); ++i) {
        SCOPED_TRACE(i);
        CkGraphObj* spot = overlay->GetObjectA(dots->spotObjectIds[i]);
        ASSERT_NE(spot, nullptr);
        EXPECT_TRUE(spot->IsStyle(GOS_VISIBLE));
        EXPECT_TRUE(spot->IsCreationDone());
        // An outline's label would show its object number on the image.
        EXPECT_FALSE(spot->IsStyle(GOS_LABEL_MASK));
        EXPECT_EQ(spot->GetLabelObj(), nullptr);
        ASSERT_EQ(spot->GetPointCount(), static_cast<int>(spots[i].size()));
        for (int k = 0; k < spot->GetPointCount(); ++k) {
            CPoint p;
            spot->GetPoint(k, p);
            EXPECT_EQ(p.x, spots[i][static_cast<size_t>(k)].x);
            EXPECT_EQ(p.y, spots[i][static_cast<size_t>(k)].y);
        }
    }
    // The box spans both spots: (30, 10) to (66, 28).
    CkGraphObj* box = overlay->GetObjectA(dots->objectIds[0]);
    ASSERT_NE(box, nullptr);
    CRect bound = box->GetBoundRect();
    bound.NormalizeRect();
    EXPECT_LE(bound.left, 30);
    EXPECT_LE(bound.top, 10);
    EXPECT_GE(bound.right, 66);
    EXPECT_GE(bound.bottom, 28);
    EXPECT_LE(bound.Width(), 36 + 8) << "no wider than the spots and a pen";
}

TEST_F(RecreationInProgram, StoredEntriesFollowTheirFeaturesAndWhatWasNotMadeIsListed)
{
    s->templates = {Template(kKindLine, 1, "Kept", {0, 0, 30, 40}, {}, MDATA_ANGLE),
        Template(kKindPoint, 2, "Pointless", {7}),                     // half a point
        Template(kKindDistance, 3, "Span", {}, {1, 99}),               // its second parent is in no template
        Template(kKindBestFitPoint, 4, "Stray", {50, 50}),             // no best-fit feature follows
        Template(kKindSpotCount, 5, "Spots", {1, 1, 5, 1, 5, 5}, {4}), // four points named, three given
        Template(42, 6, "Future", {1, 1}), Template(kKindWriteValues, 7, "Values", {}),
        Template(kKindBestFitLine, 8, "Pointless fit", {})}; // no fit points before it
    StoredEntry kept;
    kept.featureId = 1;
    kept.code = MDATA_LEN;
    kept.entry.nominal = 50;
    kept.entry.lower = 0.5;
    kept.entry.upper = 1.5;
    StoredEntry lost = kept;
    lost.featureId = 2;
    StoredEntry unknown = kept;
    unknown.featureId = 42;
    unknown.code = MDATA_AREA;
    s->storedEntries = {kept, lost, unknown};

    testing::internal::CaptureStderr();
    e->start(false);
    const std::string err = testing::internal::GetCapturedStderr();

    ASSERT_EQ(features().size(), 1u);
    const MeasurementFeature* line = named("Kept");
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->dataCode, MDATA_ANGLE) << "the label shows the template's measurement";
    ASSERT_EQ(e->rows()->size(), 1u);
    const MeasurementRow& row = e->rows()->front();
    EXPECT_EQ(row.featureId, line->id);
    EXPECT_EQ(row.document, e->document());
    EXPECT_EQ(row.code, MDATA_LEN);
    EXPECT_EQ(row.entry.nominal, 50);
    EXPECT_EQ(row.entry.lower, 0.5);
    EXPECT_EQ(row.entry.upper, 1.5);

    // One line each, on the output window and on the error output.
    const std::string shown = OutputText();
    for (const char* said : {"the point \"Pointless\" was not made", "the distance \"Span\" was not made",
             "the fit point \"Stray\" was not made", "the spot count \"Spots\" was not made",
             "the type 42 \"Future\" was not made", "the best-fit line \"Pointless fit\" was not made",
             "entry of feature 2 (measurement 3) was dropped", "entry of feature 42 (measurement 2) was dropped"}) {
        EXPECT_NE(shown.find(said), std::string::npos) << said << "\n" << shown;
        EXPECT_NE(err.find(said), std::string::npos) << said << "\n" << err;
    }
    EXPECT_EQ(shown.find("Kept"), std::string::npos) << shown;
    EXPECT_EQ(shown.find("Values"), std::string::npos) << "the measurement text is no feature\n" << shown;
    EXPECT_EQ(std::count(shown.begin(), shown.end(), '\n'), 8) << shown;
}

TEST_F(RecreationInProgram, InteractiveStepsNameWhatTheUserDrawsAndCancelEndsThem)
{
    s->templates = {Template(kKindPoint, 1, "Anchor", {10, 10}), Template(kKindLine, 2, "Skipped", {0, 0, 9, 9}),
        Template(kKindDistance, 3, "Between", {}, {1, 2}), Template(kKindRect, 4, "Later", {0, 0, 9, 0, 9, 9, 0, 9})};
    StoredEntry later;
    later.featureId = 4;
    s->storedEntries = {later};
    s->options.circlePoints = 5;
    s->autoAdd = true;

    e->start(true);
    EXPECT_EQ(s->recreationMode, 1);
    EXPECT_FALSE(e->idle()) << "the program may not close now";
    EXPECT_EQ(GetStatusText(0), kCreatingLoaded);
    EXPECT_TRUE(s->templatePrompt.exists);
    EXPECT_FALSE(s->autoAdd);
    // The first step comes from the event loop, not from the start.
    EXPECT_EQ(s->templatePrompt.type, -1);
    ASSERT_TRUE(pumpToStep(0));
    EXPECT_EQ(s->templatePrompt.type, kKindPoint);
    EXPECT_EQ(s->templatePrompt.name, "Anchor");
    EXPECT_EQ(s->templatePrompt.count, 4);

    // What the user draws while the step waits is the template's feature.
    const POINT click[] = {{33, 44}};
    const MeasurementFeature* drawn = e->draw(kKindPoint, click, 1);
    ASSERT_NE(drawn, nullptr);
    EXPECT_EQ(drawn->name, "Anchor");
    EXPECT_EQ(s->templates[0].created, drawn->id);
    ASSERT_TRUE(pumpToStep(1));
    EXPECT_EQ(s->templatePrompt.name, "Skipped");

    // Skip: the line is passed over; the distance is no step of its own.
    e->skip();
    ASSERT_TRUE(pumpToStep(3));
    EXPECT_EQ(s->templatePrompt.name, "Later");
    EXPECT_FALSE(e->idle());

    // Cancel at the rectangle: only the templates before it take part.
    e->cancel();
    EXPECT_TRUE(e->idle());
    EXPECT_EQ(s->recreationMode, 0);
    EXPECT_EQ(s->templateCount, -1);
    EXPECT_FALSE(s->templatePrompt.exists);
    EXPECT_EQ(s->stepTimer, 0u);
    EXPECT_EQ(GetStatusText(0), "");
    EXPECT_EQ(s->options.circlePoints, 5);
    EXPECT_TRUE(s->autoAdd);
    ASSERT_EQ(features().size(), 1u);
    const std::string shown = OutputText();
    EXPECT_NE(shown.find("the distance \"Between\" was not made"), std::string::npos) << shown;
    EXPECT_NE(shown.find("entry of feature 4"), std::string::npos) << shown;
    EXPECT_EQ(shown.find("Later\""), std::string::npos) << "a template not reached is no failure\n" << shown;

    // No step comes after the end.
    vtsys::harness::pumpPending();
    Sleep(30);
    vtsys::harness::pumpPending();
    EXPECT_EQ(s->recreationMode, 0);
    EXPECT_TRUE(features().size() == 1u);
}

TEST_F(RecreationInProgram, TheLastTemplateMadeEndsTheInteractiveWay)
{
    s->templates = {Template(kKindLine, 1, "Only", {0, 0, 9, 9})};
    e->start(true);
    ASSERT_TRUE(pumpToStep(0));
    const POINT ends[] = {{10, 20}, {60, 20}};
    const MeasurementFeature* line = e->draw(kKindLine, ends, 2);
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->name, "Only");
    EXPECT_EQ(coordinates(*line), (std::vector<int> {10, 20, 60, 20}));
    EXPECT_TRUE(e->idle());
    EXPECT_EQ(GetStatusText(0), "");
    EXPECT_TRUE(OutputText().empty()) << OutputText();
}

TEST_F(RecreationInProgram, TheInteractiveWayPassesOverATypeNoToolMakesAndSaysSo)
{
    s->templates = {Template(57, 1, "Unknown", {1, 1}), Template(kKindPoint, 2, "Known", {2, 2})};
    e->start(true);
    ASSERT_TRUE(pumpToStep(1));
    EXPECT_EQ(s->templatePrompt.name, "Known");
    const std::string shown = OutputText();
    EXPECT_NE(shown.find("the type 57 \"Unknown\" was not made"), std::string::npos) << shown;
    e->cancel();
}

TEST_F(RecreationInProgram, LineLineAngleGoesStraightToTheAngle)
{
    s->templates = {Template(kKindLine, 1, "Arm 1", {0, 0, 9, 9}), Template(kKindLine, 2, "Arm 2", {0, 9, 9, 0}),
        Template(kKindAngle, 3, "Bend", {})};
    e->start(true);
    ASSERT_TRUE(pumpToStep(2));
    EXPECT_EQ(s->templatePrompt.type, kKindAngle);
    EXPECT_EQ(s->templatePrompt.name, "Bend");
    EXPECT_EQ(s->templates[0].created, 0);
    EXPECT_EQ(s->templates[1].created, 0);
    e->cancel();
    EXPECT_TRUE(features().empty()) << "the two line templates stay without features";
}

TEST_F(RecreationInProgram, AFitRunSetsTheCountOfItsBestFitTool)
{
    // A best-fit line of exactly two points, a circle or arc of exactly
    // three, is made at the last click; longer runs wait for the double
    // click (1000 and 20 are above what a run gives).
    struct Case {
        int runLength;
        int bestFit;
        int count;
    } cases[] = {{2, kKindBestFitLine, 2}, {5, kKindBestFitLine, 1000}, {3, kKindBestFitCircle, 3},
        {4, kKindBestFitCircle, 20}, {3, kKindBestFitArc, 3}, {6, kKindBestFitArc, 20}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.runLength << " points before type " << c.bestFit);
        s->options.linePoints = 10;
        s->options.circlePoints = 3;
        s->options.arcPoints = 3;
        s->templates.clear();
        for (int i = 0; i < c.runLength; ++i)
            s->templates.push_back(Template(kKindBestFitPoint, i + 1, "FP" + std::to_string(i), {i, i}));
        s->templates.push_back(Template(c.bestFit, 100, "Fit", {}));
        e->start(true);
        ASSERT_TRUE(pumpToStep(c.runLength)) << "the fit points are no steps of their own";
        EXPECT_EQ(s->templatePrompt.name, "Fit");
        const int counts[] = {s->options.linePoints, s->options.circlePoints, s->options.arcPoints};
        const int which = c.bestFit == kKindBestFitLine ? 0 : c.bestFit == kKindBestFitCircle ? 1 : 2;
        EXPECT_EQ(counts[which], c.count);
        e->cancel();
        EXPECT_EQ(s->options.linePoints, 10);
        EXPECT_EQ(s->options.circlePoints, 3);
        EXPECT_EQ(s->options.arcPoints, 3);
    }
}

TEST_F(RecreationInProgram, AFileLoadedDuringAnInteractiveRecreationGivesBackTheOptionsFromBeforeIt)
{
    s->options.linePoints = 10;
    s->autoAdd = true;
    s->templates = {Template(kKindBestFitPoint, 1, "FP 1", {0, 0}), Template(kKindBestFitPoint, 2, "FP 2", {9, 9}),
        Template(kKindBestFitLine, 3, "Unfinished", {})};
    e->start(true);
    ASSERT_TRUE(pumpToStep(2));
    ASSERT_EQ(s->options.linePoints, 2);
    ASSERT_FALSE(s->autoAdd);

    // The next file, read while the first still waits for the user.
    s->templates = {Template(kKindPoint, 1, "Next", {5, 5})};
    s->storedEntries.clear();
    e->start(false);
    EXPECT_TRUE(e->idle());
    EXPECT_EQ(s->options.linePoints, 10);
    EXPECT_TRUE(s->autoAdd);
    ASSERT_NE(named("Next"), nullptr);
    vtsys::harness::pumpPending();
    Sleep(30);
    vtsys::harness::pumpPending();
    EXPECT_EQ(s->recreationMode, 0) << "no step of the first file comes after";
}

TEST_F(RecreationInProgram, FeaturesDrawnOnAnotherImageAreNotTheRecreationsOwn)
{
    s->templates = {Template(kKindPoint, 1, "Here", {5, 5}), Template(kKindPoint, 2, "Elsewhere", {6, 6}),
        Template(kKindDistance, 3, "Apart", {}, {1, 2})};
    StoredEntry here, elsewhere;
    here.featureId = 1;
    here.code = MDATA_POS;
    elsewhere.featureId = 2;
    elsewhere.code = MDATA_POSY;
    s->storedEntries = {here, elsewhere};
    e->start(true);
    ASSERT_TRUE(pumpToStep(0));
    const POINT a[] = {{30, 40}}, b[] = {{70, 80}};
    const MeasurementFeature* first = e->draw(kKindPoint, a, 1);
    ASSERT_NE(first, nullptr);
    const MeasurementDocument* own = first->document;
    ASSERT_TRUE(pumpToStep(1));

    // The user goes on on a second image: its first feature has the same
    // id in its own document as the first image's first.
    const CORIMG other = CorImgCreateEx(120, 90, 1, IMC_GRAY, 0);
    ASSERT_GE(other, 0);
    ASSERT_NE(OpenImageWindow(nullptr, other, nullptr, 0), nullptr);
    const MeasurementFeature* second = e->draw(kKindPoint, b, 1);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second->document, own);
    EXPECT_EQ(second->name, "Elsewhere") << "what the user draws is named all the same";
    // The distance is no step of its own: the step after the last drawn ends.
    ASSERT_TRUE(pumpUntil([&] { return e->idle(); }));

    // The entry of the first image's point goes with it; the other's is dropped.
    ASSERT_EQ(e->rows()->size(), 1u);
    EXPECT_EQ(e->rows()->front().document, own);
    EXPECT_EQ(e->rows()->front().featureId, first->id);
    EXPECT_EQ(e->rows()->front().code, MDATA_POS);
    const std::string shown = OutputText();
    EXPECT_NE(shown.find("entry of feature 2 (measurement 1) was dropped"), std::string::npos) << shown;
    EXPECT_NE(shown.find("the distance \"Apart\" was not made"), std::string::npos) << shown;
    CorImgControl(other, COR_CTL_SET_MODIFIED, 0, 0, nullptr);
}

TEST_F(RecreationInProgram, WhileAnOutlineFileIsImportedItsNamesGoToTheFeaturesMade)
{
    // Naming mode 2 with the outline's name, none, or no naming mode.
    struct Case {
        int mode;
        const char* pendingName;
        bool takesIt;
    } cases[] = {{2, "Outline 3", true}, {2, "", false}, {0, "Outline 4", false}};
    int x = 10;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.mode << " '" << c.pendingName << "'");
        s->recreationMode = c.mode;
        s->pendingName = c.pendingName;
        const POINT ends[] = {{x, 10}, {x, 60}};
        x += 20;
        const MeasurementFeature* line = e->draw(kKindLine, ends, 2);
        ASSERT_NE(line, nullptr);
        if (c.takesIt) {
            EXPECT_EQ(line->name, c.pendingName);
        } else {
            EXPECT_NE(line->name, "Outline 3");
            EXPECT_NE(line->name, "Outline 4");
            EXPECT_FALSE(line->name.empty());
        }
        EXPECT_TRUE(e->idle()) << "naming is no re-creation";
    }
    s->recreationMode = 0;
    s->pendingName.clear();
}

TEST_F(RecreationInProgram, ThicknessRecordsBecomeLinesNamedByTheirNumber)
{
    struct Case {
        int number;
        std::vector<POINT> points;
    } cases[] = {{5, {{10, 10}, {50, 10}}}, {7, {{20, 30}, {20, 90}, {60, 30}, {70, 95}}}};
    size_t before = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.number);
        e->thickness(c.points.data(), static_cast<int>(c.points.size()), c.number);
        const std::vector<const MeasurementFeature*> all = features();
        ASSERT_EQ(all.size(), before + c.points.size() / 2);
        for (size_t i = before; i < all.size(); ++i) {
            const POINT& from = c.points[2 * (i - before)];
            const POINT& to = c.points[2 * (i - before) + 1];
            EXPECT_EQ(all[i]->kind, kKindLine);
            EXPECT_EQ(all[i]->name, "T" + std::to_string(c.number));
            EXPECT_EQ(coordinates(*all[i]), (std::vector<int> {from.x, from.y, to.x, to.y}));
            EXPECT_NEAR(all[i]->values[MDATA_LEN], std::hypot(to.x - from.x, to.y - from.y), 1e-9);
        }
        before = all.size();
    }
}

} // namespace
