// The measurement features and their document: the kind tables, names
// after deletions, label texts, deletion with dependants and bad indices,
// and the statistics over the features against numpy
// (oracle/features.py).
#include "measfeatures.h"

#include "measoracle.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

using vtmsur::MeasurementDocument;
using vtmsur::MeasurementFeature;
using vtmsur::Point;

namespace features_test {

// Scales are micrometres per pixel for each axis. With 0.5 and 1.0 a step of (30, 40) px measures
// (15, 40) µm, so code that swaps the axes or skips the scaling gives another length.
vtmsur::Calibration Microns(double sx, double sy)
{
    vtmsur::Calibration c;
    c.scaleX = sx;
    c.scaleY = sy;
    c.unit = "µm";
    return c;
}

// Collects the names in list order, so one comparison checks which features are left, their order
// and their numbers. FeatureAt answers null for a bad index and is dereferenced unchecked here,
// which the bound Count() allows.
std::vector<std::string> Names(const MeasurementDocument& doc)
{
    std::vector<std::string> names;
    for (int i = 0; i < doc.Count(); ++i)
        names.push_back(doc.FeatureAt(i)->name);
    return names;
}

// ---- Kinds ----------------------------------------------------------------

TEST(MeasKinds, TableGivesPrefixConstantAndPrimaryValue)
{
    struct Case {
        int kind;
        const char* prefix;
        int constant;
        int primary;
    };
    // A prefix does not identify a kind: "R" belongs to the rectangle and the reference line, "D"
    // to the distance and the distance line. The constant -1 marks a kind without a macro
    // constant.
    const Case cases[] = {
        {vtmsur::kKindPoint, "P", 20, vtmsur::MDATA_POS},
        {vtmsur::kKindLine, "L", 4, vtmsur::MDATA_LEN},
        {vtmsur::kKindRect, "R", 21, vtmsur::MDATA_AREA},
        {vtmsur::kKindCircle, "C", 22, vtmsur::MDATA_AREA},
        {vtmsur::kKindTrace, "T", 7, vtmsur::MDATA_LEN},
        {vtmsur::kKindPolygon, "PG", 5, vtmsur::MDATA_AREA},
        {vtmsur::kKindBestFitPoint, "BP", -1, vtmsur::MDATA_POS},
        {vtmsur::kKindBestFitLine, "BL", 23, vtmsur::MDATA_LEN},
        {vtmsur::kKindBestFitCircle, "BC", 24, vtmsur::MDATA_AREA},
        {vtmsur::kKindDistance, "D", 26, vtmsur::MDATA_MINDIST},
        {vtmsur::kKindAngle, "AN", 6, vtmsur::MDATA_ANGLE},
        {vtmsur::kKindLineAngle, "AF", 27, vtmsur::MDATA_ANGLE},
        {vtmsur::kKindBestFitArc, "BA", 25, vtmsur::MDATA_LEN},
        {vtmsur::kKindHThickness, "HT", 28, vtmsur::MDATA_MINDIST},
        {vtmsur::kKindVThickness, "VT", 29, vtmsur::MDATA_MINDIST},
        {vtmsur::kKindCThickness, "CT", 30, vtmsur::MDATA_MINDIST},
        {vtmsur::kKindReferenceLine, "R", -1, vtmsur::MDATA_ANGLE},
        {vtmsur::kKindPerpPoint, "PP", -1, vtmsur::MDATA_POS},
        {vtmsur::kKindPerpDistance, "PT", 31, vtmsur::MDATA_PERPDIST},
        {vtmsur::kKindSpotCount, "CNT", 32, vtmsur::MDATA_COUNT},
        {vtmsur::kKindWriteValues, "", 33, -1},
        {vtmsur::kKindDistanceLine, "D", 0, vtmsur::MDATA_LEN},
    };
    // A kind added without a row here stops the test instead of staying unchecked.
    ASSERT_EQ(std::size(cases), static_cast<size_t>(vtmsur::kKindCount));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        EXPECT_STREQ(vtmsur::KindPrefix(c.kind), c.prefix);
        EXPECT_EQ(vtmsur::KindMacroConstant(c.kind), c.constant);
        EXPECT_EQ(vtmsur::PrimaryValue(c.kind), c.primary);
    }
    // 22 is the first number past the last kind. The null prefix tells a bad kind from a valid
    // one; the constant cannot, because three valid kinds have -1 too, and the empty prefix of
    // kKindWriteValues is a real string.
    for (int bad : {-1, 22, 1000}) {
        EXPECT_EQ(vtmsur::KindPrefix(bad), nullptr);
        EXPECT_EQ(vtmsur::KindMacroConstant(bad), -1);
        EXPECT_FALSE(vtmsur::KindHasValue(bad, 0));
    }
}

TEST(MeasKinds, MacroConstantFindsTheFirstKindFromZero)
{
    struct Case {
        int constant;
        int kind;
    };
    // -1 is kinds 6, 16 and 17 and 0 is kind 21: the first match counts.
    const Case cases[] = {{20, 0}, {4, 1}, {26, 9}, {33, 20}, {-1, 6}, {0, 21}, {100, -1}, {34, -1}};
    // -1 has two meanings here: as the argument it is a constant that kind 6 has, as the answer,
    // for 34 and 100, it says that no kind matches.
    for (const Case& c : cases)
        EXPECT_EQ(vtmsur::KindOfMacroConstant(c.constant), c.kind) << c.constant;
}

TEST(MeasKinds, ValueTableRowsOfTheKinds)
{
    struct Case {
        int kind;
        std::vector<int> codes;
    };
    // Each row is a kind number and its value codes, which must be in ascending order because the
    // loop below collects them that way. The bare numbers pin the numbering itself: a renumbered
    // kind or code shows up as a wrong row.
    const Case cases[] = {
        {0, {0, 1}},
        {1, {0, 1, 3, 5, 6, 7, 8, 9}},
        {2, {0, 1, 2, 3}},
        {3, {0, 1, 2, 3, 4}},
        {4, {0, 1, 3, 5, 6, 7, 8}},
        {5, {0, 1, 2, 3}},
        {6, {0, 1}},
        {7, {0, 1, 3, 5, 6, 7, 8, 9, 11, 12}},
        {8, {0, 1, 2, 3, 4, 11, 12}},
        {9, {0, 1, 5, 6, 7, 8, 11, 12, 13, 14}},
        {10, {0, 1, 9}},
        {11, {0, 1, 9}},
        {12, {0, 1, 3, 4, 5, 6, 7, 8, 9, 11, 12}},
        {13, {5, 6, 7, 8, 10, 11, 12}},
        {14, {5, 6, 7, 8, 10, 11, 12}},
        {15, {5, 6, 7, 8, 10, 11, 12}},
        {16, {0, 1, 3, 5, 6, 7, 8, 9}},
        {17, {0, 1}},
        {18, {0, 1, 5, 6, 7, 8, 14}},
        {19, {15}},
        {20, {}},
        {21, {0, 1, 3, 5, 6, 7, 8, 9}},
    };
    for (const Case& c : cases) {
        std::vector<int> has;
        for (int code = 0; code < vtmsur::kValueCount; ++code) {
            if (vtmsur::KindHasValue(c.kind, code))
                has.push_back(code);
        }
        EXPECT_EQ(has, c.codes) << "kind " << c.kind;
    }
}

TEST(MeasKinds, ColumnNamesFollowTheValueTable)
{
    MeasurementDocument doc;
    EXPECT_EQ(doc.ColumnName(vtmsur::kKindLine, vtmsur::MDATA_POS), "中心座標");
    // The position pair has one heading, kept under the code of its x, so the y code has an empty
    // name although a line does have a y. The area below is empty for another reason: a line has
    // no such value.
    EXPECT_EQ(doc.ColumnName(vtmsur::kKindLine, vtmsur::MDATA_POSY), "");
    EXPECT_EQ(doc.ColumnName(vtmsur::kKindLine, vtmsur::MDATA_START), "始点座標");
    EXPECT_EQ(doc.ColumnName(vtmsur::kKindLine, vtmsur::MDATA_END), "終点座標");
    EXPECT_EQ(doc.ColumnName(vtmsur::kKindLine, vtmsur::MDATA_LEN), "長さ");
    EXPECT_EQ(doc.ColumnName(vtmsur::kKindLine, vtmsur::MDATA_AREA), "");
    EXPECT_EQ(doc.ColumnName(vtmsur::kKindSpotCount, vtmsur::MDATA_COUNT), "ｶｳﾝﾄ");
    EXPECT_EQ(doc.ColumnName(22, vtmsur::MDATA_POS), "");
}

// ---- Creation and names ----------------------------------------------------

TEST(MeasFeatures, NoFeatureOfKindTwentyOrOutsideTheKinds)
{
    MeasurementDocument doc;
    // The braces turn the constant into an int, so the list has the single element type that the
    // range-for must deduce. Kind 20 has a row in the kind tables but makes no feature.
    for (int kind : {int {vtmsur::kKindWriteValues}, -1, 22, 1000}) {
        EXPECT_EQ(doc.CreateFeature(kind), nullptr) << kind;
        EXPECT_EQ(doc.Add(kind, {{0, 0}, {1, 1}}), nullptr) << kind;
    }
    EXPECT_EQ(doc.Count(), 0);
}

TEST(MeasFeatures, DeletedNumbersAreNotUsedAgain)
{
    MeasurementDocument doc;
    for (int i = 0; i < 3; ++i)
        ASSERT_NE(doc.Add(vtmsur::kKindLine, {{0, i}, {10, i}}), nullptr);
    // L2 goes, and the answer is the number of features removed. Two remain, so a number taken
    // from Count() + 1 would give a second "L3"; the next line becomes L4 because deletions do not
    // turn the numbering back.
    EXPECT_EQ(doc.Delete(1), 1);
    doc.Add(vtmsur::kKindLine, {{0, 5}, {10, 5}});
    EXPECT_EQ(Names(doc), (std::vector<std::string> {"L1", "L3", "L4"}));
    // Indices are positions: the list closed up.
    EXPECT_EQ(doc.IndexOf(doc.FeatureAt(1)), 1);
    EXPECT_EQ(doc.FeatureAt(1)->name, "L3");
}

TEST(MeasFeatures, EachKindCountsItsOwnNames)
{
    // A shape, the fourth argument, moves a point to a numbering of its own, although all the
    // points here share one kind. Shapes 7 and 3 both give "FP", so the name does not tell them
    // apart.
    MeasurementDocument doc;
    doc.Add(vtmsur::kKindPoint, {{1, 1}});
    doc.Add(vtmsur::kKindPoint, {{2, 2}}, {}, 7); // a marker with a shape: "FP"
    doc.Add(vtmsur::kKindPoint, {{3, 3}});
    doc.Add(vtmsur::kKindRect, {{0, 0}, {4, 4}});
    doc.Add(vtmsur::kKindPoint, {{4, 4}}, {}, 3);
    doc.Add(vtmsur::kKindDistanceLine, {{0, 0}, {4, 4}});
    EXPECT_EQ(Names(doc), (std::vector<std::string> {"P1", "FP1", "P2", "R1", "FP2", "D1"}));
}

TEST(MeasFeatures, FirstShapedPointOfADocumentIsFP1)
{
    MeasurementDocument doc;
    doc.Add(vtmsur::kKindPoint, {{2, 2}}, {}, 1);
    doc.Add(vtmsur::kKindPoint, {{3, 3}});
    EXPECT_EQ(Names(doc), (std::vector<std::string> {"FP1", "P1"}));
}

// ---- Labels -----------------------------------------------------------------

TEST(MeasLabels, ModeThreeIsNameColonAndTheBlankLedValue)
{
    MeasurementDocument doc;
    doc.SetCalibration(Microns(0.5, 1.0));
    // Set before Add, because a new feature takes its label mode from the document and has its
    // label composed when Add returns.
    doc.SetLabelMode(3);
    MeasurementFeature* line = doc.Add(vtmsur::kKindLine, {{0, 0}, {30, 40}});
    ASSERT_NE(line, nullptr);
    // (15, 40) µm: length sqrt(15^2 + 40^2).
    const double expected = std::sqrt(15.0 * 15.0 + 40.0 * 40.0);
    // The two blanks come from different places: one ends the "L1: " part, the other leads the
    // value text. Together these are the five characters that strtod skips below. The label holds
    // a rounded number, about 42.72, hence the tolerance.
    ASSERT_EQ(line->label.rfind("L1:  ", 0), 0u) << line->label;
    EXPECT_NEAR(std::strtod(line->label.c_str() + 5, nullptr), expected, 1e-5) << line->label;
    EXPECT_FALSE(line->labelHidden);
}

TEST(MeasLabels, EachModeComposesItsText)
{
    MeasurementDocument doc;
    doc.SetCalibration(Microns(1, 1));
    MeasurementFeature* line = doc.Add(vtmsur::kKindLine, {{0, 0}, {3, 4}}); // length 5
    ASSERT_NE(line, nullptr);
    const std::string value = line->ValueText(vtmsur::MDATA_LEN);
    ASSERT_EQ(value.rfind(' ', 0), 0u) << value;
    EXPECT_EQ(std::strtod(value.c_str(), nullptr), 5.0);
    struct Case {
        int mode;
        std::string label;
        bool hidden;
    };
    // Modes 6 and 7 are modes 2 and 3 with the unit added. Mode 0 still composes "L1", so the text
    // alone does not say whether the label shows; labelHidden does.
    const Case cases[] = {
        {0, "L1", true},
        {1, "L1", false},
        {2, value, false},
        {3, "L1: " + value, false},
        {4, "L1", false},
        {6, value + " µm", false},
        {7, "L1: " + value + " µm", false},
    };
    for (const Case& c : cases) {
        line->SetLabelMode(c.mode);
        EXPECT_EQ(line->label, c.label) << "mode " << c.mode;
        EXPECT_EQ(line->labelHidden, c.hidden) << "mode " << c.mode;
    }
}

TEST(MeasLabels, PositionsShowAsPairs)
{
    MeasurementDocument doc;
    MeasurementFeature* point = doc.Add(vtmsur::kKindPoint, {{12, 34}});
    ASSERT_NE(point, nullptr);
    point->SetLabelMode(2);
    EXPECT_EQ(point->label, "(" + point->ValueText(0) + "," + point->ValueText(1) + ")");
    EXPECT_EQ(std::strtod(point->ValueText(0).c_str(), nullptr), 12.0);
    EXPECT_EQ(std::strtod(point->ValueText(1).c_str(), nullptr), 34.0);
}

TEST(MeasLabels, AngleFeaturesShowDegreesWhateverTheCalibration)
{
    MeasurementDocument doc;
    doc.SetCalibration(Microns(0.5, 1.0));
    MeasurementFeature* a = doc.Add(vtmsur::kKindLine, {{0, 0}, {10, 0}});
    MeasurementFeature* b = doc.Add(vtmsur::kKindLine, {{0, 0}, {0, -10}});
    MeasurementFeature* angle = doc.Add(vtmsur::kKindAngle, {}, {a, b});
    ASSERT_NE(angle, nullptr);
    // The angle carries its own calibration with both scales 1, while the lines it is made from
    // keep the document's. Code that needs a feature's scale or unit has to ask the feature, not
    // the document.
    EXPECT_EQ(angle->UnitText(), "度");
    EXPECT_EQ(angle->calibration.scaleX, 1.0);
    EXPECT_EQ(angle->calibration.scaleY, 1.0);
    EXPECT_EQ(a->UnitText(), "µm");
    // Their position is in pixels too.
    angle->points = {{10, 20}, {30, 40}};
    ASSERT_EQ(angle->Recalculate(false), vtmsur::kMeasOk);
    EXPECT_EQ(angle->values[vtmsur::MDATA_POS], 20.0);
    EXPECT_EQ(angle->values[vtmsur::MDATA_POSY], 30.0);
}

TEST(MeasLabels, ThicknessLabelsShowTheThinnestAndTheThickestPlace)
{
    MeasurementDocument doc;
    doc.SetCalibration(Microns(1, 1));
    // Trace a lies on y 0. Trace b stays at y 4 up to x 10 and then climbs to y 9 at x 20, so the
    // gap in y is 4 on the left and 9 at the right end.
    MeasurementFeature* a = doc.Add(vtmsur::kKindTrace, {{0, 0}, {20, 0}});
    MeasurementFeature* b = doc.Add(vtmsur::kKindTrace, {{0, 4}, {10, 4}, {20, 9}});
    MeasurementFeature* t = doc.Add(vtmsur::kKindHThickness, {}, {a, b});
    ASSERT_NE(t, nullptr);
    ASSERT_EQ(t->values[vtmsur::MDATA_MINDIST], 4.0);
    ASSERT_EQ(t->values[vtmsur::MDATA_MAXDIST], 9.0);
    const std::string thin = t->ValueText(vtmsur::MDATA_MINDIST);
    const std::string thick = t->ValueText(vtmsur::MDATA_MAXDIST);
    struct Case {
        int mode;
        std::string main, second;
    };
    // The main label belongs to the thinnest place and the second to the thickest, both under the
    // same name. A line keeps its name in modes 0 and 4, but a thickness feature has empty texts
    // there. Those modes come last, so texts left over from mode 7 would be noticed.
    const Case cases[] = {
        {1, "HT1", "HT1"},
        {2, thin, thick},
        {3, "HT1: " + thin, "HT1: " + thick},
        {6, thin + " µm", thick + " µm"},
        {7, "HT1: " + thin + " µm", "HT1: " + thick + " µm"},
        {4, "", ""},
        {0, "", ""},
    };
    for (const Case& c : cases) {
        t->SetLabelMode(c.mode);
        EXPECT_EQ(t->label, c.main) << "mode " << c.mode;
        EXPECT_EQ(t->secondLabel, c.second) << "mode " << c.mode;
    }
}

// ---- Deletion and bad indices -------------------------------------------

TEST(MeasDocument, BadIndicesAnswerAnErrorAndChangeNothing)
{
    MeasurementDocument doc;
    MeasurementFeature* line = doc.Add(vtmsur::kKindLine, {{0, 0}, {10, 0}});
    // With one feature in the list, 1 is the first index past the end. Index 0 is left out because
    // it is the line itself. Select below is tried with 3 and not with -1, which it takes to mean
    // all features.
    for (int index : {-2, -1, 1, 5}) {
        EXPECT_EQ(doc.FeatureAt(index), nullptr) << index;
        EXPECT_EQ(doc.Delete(index), vtmsur::kMeasBadArgument) << index;
        EXPECT_EQ(line->SourceAt(index), nullptr) << index;
    }
    EXPECT_EQ(doc.Select(3, true), vtmsur::kMeasBadArgument);
    EXPECT_EQ(doc.Count(), 1);
    MeasurementFeature stranger;
    EXPECT_EQ(doc.IndexOf(&stranger), vtmsur::kNotInDocument);
    EXPECT_EQ(doc.IndexOf(nullptr), vtmsur::kNotInDocument);
}

TEST(MeasDocument, TwoSourceKindsRefuseTooFewSources)
{
    MeasurementDocument doc;
    MeasurementFeature* p = doc.Add(vtmsur::kKindPoint, {{0, 0}});
    MeasurementFeature stranger;
    struct Case {
        int kind;
        std::vector<MeasurementFeature*> sources;
    };
    // A source has to be in the document, so p with the stranger is refused although two pointers
    // are given. The best-fit line needs two sources, the best-fit circle three; their cases here
    // are one short.
    const Case cases[] = {
        {vtmsur::kKindDistance, {}},
        {vtmsur::kKindDistance, {p}},
        {vtmsur::kKindDistance, {p, &stranger}},
        {vtmsur::kKindAngle, {p}},
        {vtmsur::kKindLineAngle, {}},
        {vtmsur::kKindHThickness, {p}},
        {vtmsur::kKindCThickness, {}},
        {vtmsur::kKindPerpDistance, {p}},
        {vtmsur::kKindBestFitLine, {p}},
        {vtmsur::kKindBestFitCircle, {p, p}},
        {vtmsur::kKindBestFitArc, {p, p}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(doc.Add(c.kind, {}, c.sources), nullptr) << "kind " << c.kind << ", " << c.sources.size();
    EXPECT_EQ(doc.Count(), 1);

    // A feature that lost its sources answers an error when recomputed.
    std::unique_ptr<MeasurementFeature> orphan = doc.CreateFeature(vtmsur::kKindDistance);
    ASSERT_NE(orphan, nullptr);
    orphan->sources = {p};
    EXPECT_EQ(orphan->Recalculate(true), vtmsur::kMeasBadArgument);
    orphan->sources = {p, nullptr};
    EXPECT_EQ(orphan->Recalculate(true), vtmsur::kMeasBadArgument);
}

TEST(MeasDocument, DeletingASourceDeletesItsDependants)
{
    MeasurementDocument doc;
    MeasurementFeature* a = doc.Add(vtmsur::kKindPoint, {{0, 0}});
    MeasurementFeature* b = doc.Add(vtmsur::kKindPoint, {{3, 4}});
    MeasurementFeature* c = doc.Add(vtmsur::kKindLine, {{0, 10}, {10, 10}});
    // D1 depends on P1 and P2, D2 on P2 and L1, D3 on P1 and L1. Deleting P1 therefore spares D2,
    // and Delete answers the total with the dependants included.
    MeasurementFeature* d1 = doc.Add(vtmsur::kKindDistance, {}, {a, b});
    ASSERT_NE(d1, nullptr);
    doc.Add(vtmsur::kKindDistance, {}, {b, c});
    doc.Add(vtmsur::kKindDistance, {}, {a, c});
    EXPECT_EQ(Names(doc), (std::vector<std::string> {"P1", "P2", "L1", "D1", "D2", "D3"}));
    EXPECT_EQ(doc.Delete(0), 3); // P1, D1 and D3
    EXPECT_EQ(Names(doc), (std::vector<std::string> {"P2", "L1", "D2"}));
    // P2 had two dependants, D1 and D2. A deleted feature must also leave the lists of the sources
    // that remain, or P2 would keep a pointer to the removed D1. The pointer b itself stays good
    // when the list closes up.
    EXPECT_EQ(b->dependants.size(), 1u);
}

TEST(MeasDocument, BestFitFeaturesKeepGoingWhileTheyHaveTheirMinimum)
{
    MeasurementDocument doc;
    std::vector<MeasurementFeature*> points;
    // The middle point lies 1 px off the line through the other two, since no circle passes
    // through three points on a straight line.
    for (Point p : {Point {0, 0}, Point {10, 1}, Point {20, 0}})
        points.push_back(doc.Add(vtmsur::kKindBestFitPoint, {p}));
    MeasurementFeature* line = doc.Add(vtmsur::kKindBestFitLine, {{0, 0}, {20, 0}}, points);
    MeasurementFeature* circle = doc.Add(vtmsur::kKindBestFitCircle, {{0, 0}, {20, 20}}, points);
    ASSERT_NE(line, nullptr);
    ASSERT_NE(circle, nullptr);
    // Three points: the line keeps two (its minimum), the circle cannot.
    EXPECT_EQ(doc.Delete(1), 2);
    EXPECT_EQ(Names(doc), (std::vector<std::string> {"BP1", "BP3", "BL1"}));
    // The remaining sources keep their order. When BP1 goes next, the line is left with one
    // source, below its minimum, so that delete answers 2 as well.
    EXPECT_EQ(line->sources, (std::vector<MeasurementFeature*> {points[0], points[2]}));
    EXPECT_EQ(doc.Delete(0), 2);
    EXPECT_EQ(Names(doc), (std::vector<std::string> {"BP3"}));
}

TEST(MeasDocument, SelectedFeaturesGoTogether)
{
    MeasurementDocument doc;
    for (int i = 0; i < 4; ++i)
        doc.Add(vtmsur::kKindPoint, {{i, i}});
    EXPECT_EQ(doc.Select(1, true), vtmsur::kMeasOk);
    EXPECT_EQ(doc.Select(3, true), vtmsur::kMeasOk);
    EXPECT_EQ(doc.SelectedCount(), 2);
    // Indices 1 and 3 are P2 and P4. Once P2 is gone P4 sits at index 2, so the removal has to
    // follow the features and not the indices they were selected by.
    EXPECT_EQ(doc.DeleteSelected(), 2);
    EXPECT_EQ(Names(doc), (std::vector<std::string> {"P1", "P3"}));
    // The index -1 selects or clears all features. With nothing selected, DeleteSelected answers
    // 0, a count and not an error.
    doc.Select(-1, true);
    EXPECT_EQ(doc.SelectedCount(), 2);
    doc.Select(-1, false);
    EXPECT_EQ(doc.SelectedCount(), 0);
    EXPECT_EQ(doc.DeleteSelected(), 0);
    doc.DeleteAll();
    EXPECT_EQ(doc.Count(), 0);
    // Emptying the list does not restart the numbering: P1 to P4 were given out, so the next point
    // is P5.
    doc.Add(vtmsur::kKindPoint, {{0, 0}});
    EXPECT_EQ(Names(doc), (std::vector<std::string> {"P5"}));
}

// ---- Statistics ------------------------------------------------------------

void ExpectStatisticsOf(const MeasurementDocument& doc, int code, const std::vector<double>& answer)
{
    // The answer holds samples, mean, deviation, minimum, maximum, range and sum, in that order.
    // Extremes and range must match exactly, as they are picked values and one subtraction; mean
    // and sum depend on how the additions round and get a relative tolerance.
    const vtmsur::MeasurementStatistics& s = doc.Statistics();
    const size_t c = static_cast<size_t>(code);
    SCOPED_TRACE("code " + std::to_string(code));
    ASSERT_EQ(answer.size(), 7u);
    EXPECT_EQ(s.present[c], 1);
    EXPECT_EQ(s.samples[c], answer[0]);
    EXPECT_NEAR(s.mean[c], answer[1], 1e-9 * (1 + std::abs(answer[1])));
    // The deviation to the digits the mean leaves it.
    EXPECT_NEAR(s.sd[c], answer[2], 1e-9 * (1 + answer[2]) + 1e-13 * std::abs(answer[1]));
    EXPECT_EQ(s.minimum[c], answer[3]);
    EXPECT_EQ(s.maximum[c], answer[4]);
    EXPECT_EQ(s.range[c], answer[5]);
    EXPECT_NEAR(s.sum[c], answer[6], 1e-9 * (1 + std::abs(answer[6])));
}

TEST(MeasStatistics, EqualNumpyOverTheFeaturesThatHaveTheValue)
{
    MeasurementDocument doc;
    doc.SetCalibration(Microns(0.5, 1.0));
    doc.Add(vtmsur::kKindLine, {{0, 0}, {100, -100}});
    doc.Add(vtmsur::kKindRect, {{10, 10}, {30, 25}});
    doc.Add(vtmsur::kKindPoint, {{7, 9}});
    doc.Add(vtmsur::kKindCircle, {{0, 0}, {40, 40}});
    doc.Add(vtmsur::kKindTrace, {{0, 0}, {5, 5}, {9, 2}, {20, 30}});
    doc.Add(vtmsur::kKindLine, {{5, 5}, {6, 80}});
    doc.Add(vtmsur::kKindPolygon, {{0, 0}, {40, 0}, {40, 20}});
    // A position far from zero with a small spread: the mean of squares
    // less the squared mean would lose the deviation.
    doc.Add(vtmsur::kKindPoint, {{2000000001, 3}});
    doc.Add(vtmsur::kKindPoint, {{2000000003, 3}});
    // Statistics() gives what ComputeStatistics stored, so this call has to come after the last
    // Add.
    doc.ComputeStatistics();

    measoracle::Oracle oracle("features.py");
    // Ask answers the number of a question, kept here by code. The questions are all put before
    // the one run, and the answers are read after it.
    std::vector<size_t> asked(vtmsur::kValueCount);
    for (int code = 0; code < vtmsur::kValueCount; ++code) {
        std::ostringstream q;
        // Seventeen significant digits carry a double through text unchanged, which the exact
        // comparisons of minimum, maximum and range need.
        q.precision(17);
        q << "stats";
        for (int i = 0; i < doc.Count(); ++i) {
            const MeasurementFeature& f = *doc.FeatureAt(i);
            if (vtmsur::KindHasValue(f.kind, code))
                q << ' ' << f.values[static_cast<size_t>(code)];
        }
        asked[static_cast<size_t>(code)] = oracle.Ask(q.str());
    }
    RUN_MEAS_ORACLE(oracle);
    for (int code = 0; code < vtmsur::kValueCount; ++code) {
        const size_t c = static_cast<size_t>(code);
        // A code that none of the features has sends "stats" without numbers and gets "none"; the
        // document must then mark it as not present.
        if (oracle.Text(asked[c]) == "none") {
            EXPECT_EQ(doc.Statistics().present[c], 0) << code;
            continue;
        }
        ExpectStatisticsOf(doc, code, oracle.Answer(asked[c]));
    }
    // The extremes are found by list position: the centre of L2 is at
    // x 5 px (2.5 µm), the far points at x 2e9 px.
    const vtmsur::MeasurementStatistics& s = doc.Statistics();
    EXPECT_EQ(doc.FeatureAt(s.maximumIndex[vtmsur::MDATA_POS])->name, "P3");
    EXPECT_EQ(doc.FeatureAt(s.minimumIndex[vtmsur::MDATA_POS])->name, "L2");
}

TEST(MeasStatistics, SmallSpreadFarFromZero)
{
    // Positions near 1e9 µm that differ by about 1: the mean of the squares
    // less the squared mean keeps none of the deviation's digits.
    MeasurementDocument doc;
    doc.SetCalibration(Microns(0.5, 1.0));
    // The remainders of x by 7 are 6, 1, 2 and 5, so y also lies near 1e9 with a spread of a few
    // units. Squares near 1e18 are 128 apart in a double, far more than such a variance.
    for (int x : {2000000001, 2000000003, 2000000004, 2000000000})
        doc.Add(vtmsur::kKindPoint, {{x, 1000000000 + x % 7}});
    doc.ComputeStatistics();
    measoracle::Oracle oracle("features.py");
    std::vector<size_t> asked;
    for (int code : {vtmsur::MDATA_POS, vtmsur::MDATA_POSY}) {
        std::ostringstream q;
        q.precision(17);
        q << "stats";
        for (int i = 0; i < doc.Count(); ++i)
            q << ' ' << doc.FeatureAt(i)->values[static_cast<size_t>(code)];
        asked.push_back(oracle.Ask(q.str()));
    }
    RUN_MEAS_ORACLE(oracle);
    ExpectStatisticsOf(doc, vtmsur::MDATA_POS, oracle.Answer(asked[0]));
    ExpectStatisticsOf(doc, vtmsur::MDATA_POSY, oracle.Answer(asked[1]));
}

TEST(MeasStatistics, OneFeatureHasNoSpreadAndAbsentCodesStayZero)
{
    MeasurementDocument doc;
    doc.SetCalibration(Microns(0.5, 1.0));
    // The length is the root of 35.5 * 35.5 + 71 * 71 = 6301.25, which a double holds rounded. The
    // deviation must still be exactly 0, neither a small remainder nor the NaN of a division by
    // zero samples less one.
    doc.Add(vtmsur::kKindLine, {{0, 0}, {71, -71}});
    doc.ComputeStatistics();
    const vtmsur::MeasurementStatistics& s = doc.Statistics();
    const double length = doc.FeatureAt(0)->values[vtmsur::MDATA_LEN];
    EXPECT_EQ(s.present[vtmsur::MDATA_LEN], 1);
    EXPECT_EQ(s.sd[vtmsur::MDATA_LEN], 0.0);
    EXPECT_EQ(s.range[vtmsur::MDATA_LEN], 0.0);
    EXPECT_EQ(s.mean[vtmsur::MDATA_LEN], length);
    EXPECT_EQ(s.samples[vtmsur::MDATA_LEN], 1.0);
    // A line has none of these codes. Their statistics read as 0, so a caller has to look at
    // present to tell an absent code from a real 0.
    for (int code : {vtmsur::MDATA_AREA, vtmsur::MDATA_RADIUS, vtmsur::MDATA_COUNT}) {
        const size_t c = static_cast<size_t>(code);
        EXPECT_EQ(s.present[c], 0) << code;
        for (double v : {s.minimum[c], s.maximum[c], s.range[c], s.mean[c], s.sd[c], s.sum[c], s.samples[c]})
            EXPECT_EQ(v, 0.0) << code;
    }
}

TEST(MeasStatistics, MissingValuesAreSkipped)
{
    MeasurementDocument doc;
    doc.Add(vtmsur::kKindRect, {{0, 0}, {10, 10}});
    // No outline: the area library makes no shape, so the area is missing.
    MeasurementFeature* empty = doc.Add(vtmsur::kKindPolygon, {});
    ASSERT_NE(empty, nullptr);
    EXPECT_TRUE(empty->missing[vtmsur::MDATA_AREA]);
    EXPECT_EQ(empty->ValueText(vtmsur::MDATA_AREA), " -");
    doc.ComputeStatistics();
    const vtmsur::MeasurementStatistics& s = doc.Statistics();
    // A missing area counted as 0 would give two samples, a mean of 50 and a minimum of 0.
    EXPECT_EQ(s.samples[vtmsur::MDATA_AREA], 1.0);
    EXPECT_EQ(s.mean[vtmsur::MDATA_AREA], 100.0);
    EXPECT_EQ(s.minimum[vtmsur::MDATA_AREA], 100.0);

    // Only missing values: the code is absent.
    doc.Delete(0);
    // The new computation must start afresh: the rectangle's 100 from the run before may not stay
    // behind as the minimum.
    doc.ComputeStatistics();
    EXPECT_EQ(doc.Statistics().present[vtmsur::MDATA_AREA], 0);
    EXPECT_EQ(doc.Statistics().minimum[vtmsur::MDATA_AREA], 0.0);
}

} // namespace features_test
