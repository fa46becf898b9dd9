// Editing counted objects inside the program: excluding and restoring,
// deleting, holes, smoothing, splitting, drawn objects, classes by bounds,
// and the statements each records.
#include "engine_fixture.h"

#include <cmath>

namespace {

using enginetest::Box;
using enginetest::boxes;
using enginetest::CountTool;

using ObjectEditing = CountTool;

// Two discs of radius r whose centres lie d apart on a row: touching discs
// make one object that splitting cuts in two.
enginetest::PixelRule twoDiscs(double r, double d)
{
    // Captured by value, because the rule is called after this function has returned. With r = 8
    // and d = 14 the centres lie at 23 and 37; as 14 is less than 2 * 8 the discs overlap, joined
    // at x = 30 by a neck 7 pixels high.
    return [r, d](int x, int y) {
        const double ax = 30 - d / 2, bx = 30 + d / 2, c = 30;
        const bool in = std::hypot(x - ax, y - c) <= r || std::hypot(x - bx, y - c) <= r;
        return in ? 200.0 : 0.0;
    };
}

// Mode 3 turns the exclusion over, but the statement records the outcome: a last argument of 0 for
// excluded and 1 for restored. Replaying it thus does not depend on the state the object is in.
TEST_F(ObjectEditing, TogglingTwiceRestoresAndRecordsExcludeThenRestore)
{
    openSquare();
    ASSERT_EQ(e->countObjects(-1, -1), 0);
    const LONG set = record()->sets[0];
    ResetStatementBuffer();
    ASSERT_EQ(e->setObjectExclusion(3), 1);
    EXPECT_NE(flags(set, 0) & OPXBLB_FLAG_EXCLUDED, 0);
    // The excluded object no longer counts as in range, although it is still in the set and its
    // flags can be read.
    EXPECT_EQ(e->countInRange(record(), OPXBLB_FLAG_OUT), 0);
    ASSERT_EQ(e->setObjectExclusion(3), 1);
    EXPECT_EQ(flags(set, 0) & OPXBLB_FLAG_EXCLUDED, 0);
    EXPECT_EQ(e->countInRange(record(), OPXBLB_FLAG_OUT), 1);
    EXPECT_EQ(RecordedText(), statement("VtBlbHideObject(0, 0, 0)") + statement("VtBlbHideObject(0, 0, 1)"));
}

TEST_F(ObjectEditing, ExclusionModesSetClearAndKeepTheClass)
{
    openSquare();
    ASSERT_EQ(e->countObjects(-1, -1), 0);
    const LONG set = record()->sets[0];
    struct Case {
        LONG before;
        int mode;
        LONG after;
    };
    // The low bits hold the class, 3 or 5 here, and no mode touches them. Mode 0 sets 0x2000 and
    // mode 1 clears it, each harmless when repeated; mode 2 clears 0x4000 as well, so 0x6005
    // becomes 0x0005.
    const Case cases[] = {
        {0x0003, 0, 0x2003}, {0x2003, 0, 0x2003}, {0x2003, 1, 0x0003}, {0x0003, 1, 0x0003},
        {0x6005, 2, 0x0005}, // every exclusion flag goes, the filter's too
        {0x4000, 1, 0x4000}, // restoring keeps the filter's verdict
    };
    for (const Case& c : cases) {
        // Writes the flags straight into object 0, so each case starts from its own value and not
        // from the result of the one before.
        OpxBlbObjectAttr(set, 16, 0, c.before, nullptr);
        ASSERT_EQ(e->setObjectExclusion(c.mode), 1);
        EXPECT_EQ(flags(set, 0), c.after) << std::hex << c.before << " mode " << c.mode;
    }
}

TEST_F(ObjectEditing, ModeTwoBringsAFilteredObjectBackIntoRange)
{
    openSquare();
    // The filter has to be set in the defaults before the count, which takes its options from
    // them. The square's area of 100 lies below the bound of 1000, so the object is counted but
    // marked as filtered.
    defaults().filterObjects = 1;
    defaults().filterRange[OPXBLB_M_AREA][0] = 1000; // the square is too small
    ASSERT_EQ(e->countObjects(-1, -1), 0);
    const LONG set = record()->sets[0];
    ASSERT_NE(flags(set, 0) & OPXBLB_FLAG_FILTERED, 0);
    ASSERT_EQ(e->countInRange(record(), OPXBLB_FLAG_OUT), 0);
    ASSERT_EQ(e->setObjectExclusion(2), 1);
    EXPECT_EQ(flags(set, 0) & OPXBLB_FLAG_OUT, 0);
    EXPECT_EQ(e->countInRange(record(), OPXBLB_FLAG_OUT), 1);
    // Until the next filter.
    e->filterAgain(record());
    // Mode 2 changes the object's flags and not the filter's range, so the next run finds the area
    // too small again and sets the mark anew.
    EXPECT_NE(flags(set, 0) & OPXBLB_FLAG_FILTERED, 0);
}

TEST_F(ObjectEditing, ExclusionNeedsAnExistingObject)
{
    openSquare();
    EXPECT_EQ(e->setObjectExclusion(0), 0) << "no count yet";
    ASSERT_EQ(e->countObjects(-1, -1), 0);
    ResetStatementBuffer();
    struct Case {
        LONG object, range;
        int mode;
    };
    // The only object is number 0 in range 0. Refused are an object past the end or negative, a
    // range without a set, past the last or negative, and modes on either side of 0..3.
    for (const Case c : {Case {1, 0, 0}, Case {-1, 0, 0}, Case {0, 1, 0}, Case {0, 16, 0}, Case {0, -1, 0},
             Case {0, 0, 4}, Case {0, 0, -1}}) {
        // The object to change is not an argument: it is taken from the tool's selection, so the
        // test sets that directly.
        e->tool().selObject = c.object;
        e->tool().selRange = c.range;
        EXPECT_EQ(e->setObjectExclusion(c.mode), 0) << c.object << " " << c.range << " " << c.mode;
    }
    EXPECT_EQ(RecordedText(), "");
}

TEST_F(ObjectEditing, DeletingExcludedObjectsPurgesAndRecords)
{
    openImage(40, 20, IMC_GRAY, boxes({{2, 2, 6, 6, 200}, {20, 5, 24, 9, 200}}));
    ASSERT_EQ(e->countObjects(-1, -1), 0);
    ResetStatementBuffer();
    // None excluded: nothing deleted, still recorded.
    EXPECT_EQ(e->deleteExcludedObjects(nullptr), 0);
    EXPECT_EQ(objects(), 2);
    EXPECT_EQ(RecordedText(), statement("VtBlbUpdate(4)"));
    ResetStatementBuffer();
    // The objects are numbered from the left here: 1 is the square at 20..24, and the one at 2..6
    // must survive.
    e->tool().selObject = 1;
    ASSERT_EQ(e->setObjectExclusion(0), 1);
    // Drops the statement the exclusion itself recorded, so that only the deletion's is compared.
    ResetStatementBuffer();
    // A null owner means that no question is asked. The return value is the number of objects
    // deleted, 0 in the first call and 1 here.
    EXPECT_EQ(e->deleteExcludedObjects(nullptr), 1);
    EXPECT_EQ(objects(), 1);
    // The middle of columns 2..6 is 4; the deleted square would give 22.
    EXPECT_DOUBLE_EQ(measure(record()->sets[0], OPXBLB_M_CENTRX, 0), 4.0) << "the first square stays";
    EXPECT_EQ(RecordedText(), statement("VtBlbUpdate(4)"));
}

TEST_F(ObjectEditing, DeletingExcludedObjectsAsksFirstWithAnOwner)
{
    openImage(40, 20, IMC_GRAY, boxes({{2, 2, 6, 6, 200}, {20, 5, 24, 9, 200}}));
    ASSERT_EQ(e->countObjects(-1, -1), 0);
    ASSERT_EQ(e->setObjectExclusion(0), 1);
    ResetStatementBuffer();
    vtsys::harness::setMessageBoxResponder([](const vtsys::harness::ShownMessageBox&) { return IDNO; });
    // A refusal returns 0 just as a deletion that finds nothing does, but it records no statement,
    // while the latter records one.
    EXPECT_EQ(e->deleteExcludedObjects(frame), 0);
    EXPECT_EQ(objects(), 2);
    EXPECT_EQ(RecordedText(), "");
    vtsys::harness::setMessageBoxResponder([](const vtsys::harness::ShownMessageBox&) { return IDYES; });
    EXPECT_EQ(e->deleteExcludedObjects(frame), 1);
    EXPECT_EQ(objects(), 1);
    ASSERT_FALSE(vtsys::harness::shownMessageBoxes().empty());
    EXPECT_NE(vtsys::harness::shownMessageBoxes().back().text.find("ｵﾌﾞｼﾞｪｸﾄを削除しますか"), std::string::npos);
}

TEST_F(ObjectEditing, DeletingAllObjectsKeepsTheRecordAttached)
{
    const CORIMG image = openSquare();
    // With overwrite off a count adds its objects to those already there, which the two counts at
    // the end make visible.
    defaults().overwrite = 0;
    ASSERT_EQ(e->countObjects(-1, -1), 0);
    blob::CountState* r = record();
    ResetStatementBuffer();
    e->deleteAllObjects(nullptr);
    EXPECT_EQ(e->recordOf(image), r);
    // Every range loses its set, but the record stays attached to the image, so the pointer r is
    // still valid.
    for (LONG set : r->sets)
        EXPECT_EQ(set, 0);
    EXPECT_EQ(RecordedText(), "") << "only the asked deletion records";
    // A later count starts from that record's options (here: adding).
    ASSERT_EQ(e->countObjects(-1, -1), 0);
    EXPECT_EQ(record(), r);
    EXPECT_EQ(objects(), 1);
    ASSERT_EQ(e->countObjects(-1, -1), 0);
    // The first count after the deletion filled an empty record with 1 object; this one adds the
    // same square again.
    EXPECT_EQ(objects(), 2);
}

TEST_F(ObjectEditing, DeletingAllObjectsWithAnOwnerAsksAndRecords)
{
    openSquare();
    ASSERT_EQ(e->countObjects(-1, -1), 0);
    ResetStatementBuffer();
    vtsys::harness::setMessageBoxResponder([](const vtsys::harness::ShownMessageBox&) { return IDNO; });
    vtsys::harness::clearBeeps();
    e->deleteAllObjects(frame);
    EXPECT_EQ(vtsys::harness::beepCount(), 1u) << "a beep before the question";
    ASSERT_EQ(vtsys::harness::shownMessageBoxes().size(), 1u);
    EXPECT_EQ(vtsys::harness::shownMessageBoxes()[0].text, "カウント結果を破棄しますか?");
    EXPECT_EQ(objects(), 1);
    EXPECT_EQ(RecordedText(), "");
    vtsys::harness::setMessageBoxResponder([](const vtsys::harness::ShownMessageBox&) { return IDYES; });
    e->deleteAllObjects(frame);
    // With the sets gone objects() answers -1, while the record is kept as it is without an owner.
    // The difference lies in the question and the recorded statement.
    EXPECT_EQ(objects(), -1);
    EXPECT_NE(record(), nullptr);
    EXPECT_EQ(RecordedText(), statement("VtBlbDelete()"));
}

TEST_F(ObjectEditing, FillingHolesFillsTheRingAndRecords)
{
    // A 10 x 10 square with a 4 x 4 hole.
    openImage(30, 30, IMC_GRAY, [](int x, int y) {
        const bool square = x >= 5 && x <= 14 && y >= 5 && y <= 14;
        const bool hole = x >= 8 && x <= 11 && y >= 8 && y <= 11;
        return square && !hole ? 200.0 : 0.0;
    });
    // Without a count there is nothing to fill: the call returns an error and leaves no statement.
    EXPECT_EQ(e->fillObjectHoles(), OPXBLB_ERR_NO_OBJECTS) << "nothing counted";
    EXPECT_EQ(RecordedText(), "");
    ASSERT_EQ(e->countObjects(-1, -1), 0);
    // The square's 100 pixels less the 16 of the hole make 84. Filling brings the area to 100, so
    // the outline has not moved.
    ASSERT_DOUBLE_EQ(measure(record()->sets[0], OPXBLB_M_AREA, 0), 84.0);
    ResetStatementBuffer();
    EXPECT_EQ(e->fillObjectHoles(), 0);
    EXPECT_DOUBLE_EQ(measure(record()->sets[0], OPXBLB_M_AREA, 0), 100.0);
    EXPECT_EQ(RecordedText(), statement("VtBlbRemoveHoles()"));
}

TEST_F(ObjectEditing, SmoothingOpensTheObjectsAndRecordsTheAmount)
{
    // A square with a one-pixel spur: one opening removes the spur.
    openImage(30, 30, IMC_GRAY, boxes({{5, 5, 14, 14, 200}, {15, 9, 17, 9, 200}}));
    EXPECT_EQ(e->smoothObjects(1), OPXBLB_ERR_NO_OBJECTS);
    ASSERT_EQ(e->countObjects(-1, -1), 0);
    // The spur adds columns 15..17 of row 9, so the area is 100 + 3. One opening takes exactly
    // those three away and keeps the corners of the square.
    ASSERT_DOUBLE_EQ(measure(record()->sets[0], OPXBLB_M_AREA, 0), 103.0);
    ResetStatementBuffer();
    EXPECT_EQ(e->smoothObjects(1), 0);
    EXPECT_DOUBLE_EQ(measure(record()->sets[0], OPXBLB_M_AREA, 0), 100.0);
    EXPECT_EQ(RecordedText(), statement("VtBlbSmoothObjects(1)"));
}

TEST_F(ObjectEditing, AutomaticSplitCutsTouchingDiscs)
{
    openImage(60, 60, IMC_GRAY, twoDiscs(8, 14));
    ASSERT_EQ(e->countObjects(-1, -1), 0);
    ASSERT_EQ(objects(), 1);
    ResetStatementBuffer();
    e->splitObjectsAuto();
    EXPECT_EQ(objects(), 2);
    EXPECT_EQ(RecordedText(), statement("VtBlbSplitObjects(0)"));
}

TEST_F(ObjectEditing, LinesCutObjectsInPieces)
{
    openImage(40, 20, IMC_GRAY, boxes({{5, 5, 24, 14, 200}}));
    ASSERT_EQ(e->countObjects(-1, -1), 0);
    ASSERT_EQ(objects(), 1);
    // The line runs over the full height of the image, so it crosses the bar's rows 5..14
    // completely and leaves pieces on both sides of x = 15.
    POINT line[2] = {{15, 0}, {15, 19}};
    // An entry holds the points, their number and the next entry; null ends the list. Entry and
    // points are locals here, so they stay the caller's and the split must not free them.
    blob::DrawnLine entry {line, 2, nullptr};
    ResetStatementBuffer();
    e->splitObjectsByLines(&entry);
    EXPECT_EQ(objects(), 2);
    EXPECT_EQ(RecordedText(), "");
}

TEST_F(ObjectEditing, WatershedRecordsTheErosionLimitAndRestoresTheOptions)
{
    // The limits 0 and 5 must split alike; they differ only in the statement recorded.
    for (const int erosions : {0, 5}) {
        openImage(60, 60, IMC_GRAY, twoDiscs(8, 14));
        ASSERT_EQ(e->countObjects(-1, -1), 0);
        ASSERT_EQ(objects(), 1);
        blob::CountState* r = record();
        // Options the watershed changes while it runs.
        r->autoRange = 1;
        r->overwrite = 0;
        r->smoothing = 2;
        // The discs have the value 200, inside 130..250. The bounds, the name and the three
        // options above are set to recognisable values so that a field left changed shows up.
        r->ranges[0].low[0] = 130;
        r->ranges[0].high[0] = 250;
        std::strcpy(r->ranges[0].name, "mine");
        ResetStatementBuffer();
        e->splitObjectsWatershed(erosions);
        // Fatal, because the checks below read through r and would mean nothing if the split had
        // put another record in its place.
        ASSERT_EQ(record(), r);
        EXPECT_EQ(objects(), 2) << "the discs come apart";
        EXPECT_EQ(r->autoRange, 1);
        EXPECT_EQ(r->overwrite, 0);
        EXPECT_EQ(r->smoothing, 2);
        EXPECT_EQ(r->ranges[0].low[0], 130.0f);
        EXPECT_EQ(r->ranges[0].high[0], 250.0f);
        EXPECT_STREQ(r->ranges[0].name, "mine");
        // The limit is recorded plus one, 0 as 1 and 5 as 6. This keeps 0 free for the automatic
        // split, which records VtBlbSplitObjects(0).
        EXPECT_EQ(RecordedText(), statement("VtBlbSplitObjects(" + std::to_string(erosions + 1) + ")"));
        // The separated objects are measured on the image, not on the mask.
        EXPECT_DOUBLE_EQ(measure(r->sets[0], OPXBLB_M_DENSITY, 0), 200.0);
    }
}

TEST_F(ObjectEditing, DrawnShapesOnAnUncountedImageMakeRangeOne)
{
    openSquare();
    POINT square[4] = {{40, 40}, {49, 40}, {49, 49}, {40, 49}};
    POINT triangle[3] = {{2, 2}, {8, 2}, {2, 8}};
    // The entries are built back to front, since each needs the address of the one that follows
    // it.
    blob::DrawnLine second {triangle, 3, nullptr};
    blob::DrawnLine first {square, 4, &second};
    e->addDrawnObjects(&first);
    blob::CountState* r = record();
    ASSERT_NE(r, nullptr);
    EXPECT_GE(r->rangeCount, 1);
    ASSERT_EQ(objects(), 2);
    double areas = measure(r->sets[0], OPXBLB_M_AREA, 0) + measure(r->sets[0], OPXBLB_M_AREA, 1);
    // Both areas are added so that the order of the two objects does not matter. The square covers
    // 40..49 both ways, 100 pixels, so anything above that comes from the triangle.
    EXPECT_GT(areas, 100.0) << "the 10 x 10 square and the triangle";
    EXPECT_EQ(RecordedText(), statement("VtBlbFromAoi(2)"));
    // Drawn objects join those counted.
    POINT more[4] = {{20, 50}, {25, 50}, {25, 55}, {20, 55}};
    blob::DrawnLine third {more, 4, nullptr};
    e->addDrawnObjects(&third);
    EXPECT_EQ(objects(), 3);
}

// A list entry counts its points in 16 bits, and the object library reads a
// count of 65535 as "an AOI shape": such an entry is drawn without its last
// point, never taken for a shape.
TEST_F(ObjectEditing, RegressionDrawnEntryOf65535PointsIsAPolygon)
{
    openSquare();
    // The outline of the 40 x 40 square 10..49, each of its 156 boundary
    // pixels repeated, clockwise.
    std::vector<POINT> boundary;
    // Each of the four loops stops one pixel before its corner and the next one starts there, so
    // no corner comes twice: 4 * 39 = 156.
    for (int x = 10; x < 49; ++x)
        boundary.push_back(POINT {x, 10});
    for (int y = 10; y < 49; ++y)
        boundary.push_back(POINT {49, y});
    for (int x = 49; x > 10; --x)
        boundary.push_back(POINT {x, 49});
    for (int y = 49; y > 10; --y)
        boundary.push_back(POINT {10, y});
    ASSERT_EQ(boundary.size(), 156u);
    std::vector<POINT> points(0xFFFF);
    // Spreads the 65535 points evenly and in order over the outline, about 420 for each pixel; the
    // last index is 65534 * 156 / 65535 = 155. As the last point repeats its neighbour, leaving it
    // out does not change the shape.
    for (size_t i = 0; i < points.size(); ++i)
        points[i] = boundary[i * boundary.size() / points.size()];
    blob::DrawnLine entry {points.data(), 0xFFFF, nullptr};
    e->addDrawnObjects(&entry);
    ASSERT_EQ(objects(), 1);
    // 40 * 40: the outline's own pixels belong to the object.
    EXPECT_DOUBLE_EQ(measure(record()->sets[0], OPXBLB_M_AREA, 0), 1600.0);
}

TEST_F(ObjectEditing, DrawnListsWithoutPointsAddNothing)
{
    openSquare();
    // The entry claims four points but has none to read, so the pointer has to be tested and not
    // just the number.
    blob::DrawnLine empty {nullptr, 4, nullptr};
    e->addDrawnObjects(&empty);
    e->addDrawnObjects(nullptr);
    // Not even an empty record may be attached to the image, or it would look as if it had been
    // counted.
    EXPECT_EQ(record(), nullptr);
    EXPECT_EQ(RecordedText(), "");
}

TEST_F(ObjectEditing, ClassesByBoundsPutAValueOnABoundInTheLowerClass)
{
    // Bars of 10, 20, 30 and 40 pixels and one of 5, below the first bound;
    // a sixth of 20 pixels is excluded.
    openImage(60, 30, IMC_GRAY,
        boxes({{1, 1, 10, 1, 200}, {1, 4, 20, 4, 200}, {1, 7, 30, 7, 200}, {1, 10, 40, 10, 200}, {1, 13, 5, 13, 200},
            {1, 16, 20, 16, 200}}));
    ASSERT_EQ(e->countObjects(-1, -1), 0);
    const LONG set = record()->sets[0];
    ASSERT_EQ(OpxBlbObjectCount(set), 6);
    // Object 5 starts excluded and in class 7. The assignment clears the class and keeps the
    // exclusion, and its area of 20 puts it in no class.
    OpxBlbObjectAttr(set, 16, 5, OPXBLB_FLAG_EXCLUDED | 7, nullptr);
    // Four bounds enclose three classes, and 3 is what is passed. An area of 10 falls in 8..10 and
    // gets class 1, 20 gets class 2 and 30 class 3; 40 lies above the last bound and 5 below the
    // first, so both get 0.
    const float bounds[4] = {8, 10, 20, 30};
    ASSERT_EQ(e->assignClassesByBounds(set, OPXBLB_M_AREA, bounds, 3), 0);
    const LONG expected[6] = {1, 2, 3, 0, 0, OPXBLB_FLAG_EXCLUDED};
    for (LONG i = 0; i < 6; ++i)
        EXPECT_EQ(flags(set, i), expected[i]) << "object " << i;
    EXPECT_EQ(e->assignClassesByBounds(0, OPXBLB_M_AREA, bounds, 3), OPXBLB_ERR_NO_OBJECTS);
    EXPECT_EQ(e->assignClassesByBounds(set, OPXBLB_M_AREA, bounds, 0), OPXBLB_ERR_BAD_ARGUMENT);
    // The number of classes has to be checked before the bounds are read, as the array here holds
    // only four values.
    EXPECT_EQ(e->assignClassesByBounds(set, OPXBLB_M_AREA, bounds, 17), OPXBLB_ERR_BAD_ARGUMENT);
    EXPECT_EQ(e->assignClassesByBounds(set, 56, bounds, 3), OPXBLB_ERR_BAD_ARGUMENT);
}

TEST_F(ObjectEditing, FlatteningTakesTheShadingOutOfTheBackground)
{
    // A background rising 2 a column, and a bright 4 x 4 square on it.
    const CORIMG image = openImage(64, 64, IMC_GRAY,
        [](int x, int y) { return x >= 30 && x <= 33 && y >= 30 && y <= 33 ? 250.0 : 20.0 + 2.0 * x; });
    // Opens the area anew for each pixel, so a read after the flattening sees the changed image
    // and no pointer outlives its area. -1 stands for an area that could not be opened.
    const auto pixel = [image](int x, int y) {
        CORAREA area = CorImgOpenArea(image, COR_ACCESS_READ, nullptr);
        const int v = area ? static_cast<const uint8_t*>(CorImgGetRowPtr(area, y))[x] : -1;
        if (area)
            CorImgCloseArea(area);
        return v;
    };
    // Both pixels lie on the bare background in row 10, clear of the square in rows 30..33; the
    // ramp between them is 2 * (58 - 5) = 106.
    const int spreadBefore = pixel(58, 10) - pixel(5, 10);
    ASSERT_EQ(spreadBefore, 106);
    blob::CountState options = defaults();
    options.brightObjects = 1;
    options.featureSize = 8;
    e->flattenBackground(options);
    EXPECT_LT(std::abs(pixel(58, 10) - pixel(5, 10)), 20) << "the shading is gone";
    // Both pixels are in row 31, where the background at column 20 was 60 and the square 250.
    // Removing the shading must leave most of that difference of 190.
    EXPECT_GT(pixel(31, 31) - pixel(20, 31), 100) << "the bright square stays";
    EXPECT_EQ(RecordedText(), statement("VtFltFlatten(1, 8)"));
}

TEST_F(ObjectEditing, IrregularAoiPointsGoToTheImageAndBack)
{
    const CORIMG image = openSquare();
    LONG count = -1;
    EXPECT_EQ(e->getIrregularAoiPoints(image, &count), nullptr);
    // The number is set to 0 even when no points are returned, so a caller need not clear it
    // first.
    EXPECT_EQ(count, 0);
    const POINT points[3] = {{1, 2}, {30, 4}, {12, 40}};
    e->setIrregularAoiPoints(image, points, 3);
    // -1 in place of the handle reaches the same open image here.
    POINT* back = e->getIrregularAoiPoints(-1, &count);
    ASSERT_NE(back, nullptr);
    ASSERT_EQ(count, 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(back[i].x, points[i].x);
        EXPECT_EQ(back[i].y, points[i].y);
    }
    CorImgFreeMem(back);
    // One point is no line; none clears.
    e->setIrregularAoiPoints(image, points, 1);
    // Neither the single point nor the three stored earlier come back.
    EXPECT_EQ(e->getIrregularAoiPoints(image, &count), nullptr);
    e->setIrregularAoiPoints(image, nullptr, 0);
    EXPECT_EQ(e->getIrregularAoiPoints(image, &count), nullptr);
}

TEST_F(ObjectEditing, TheImageAoiComesBackAsAClosedPolygon)
{
    const CORIMG image = openSquare();
    LONG count = -1;
    EXPECT_EQ(e->getImageAoiPoints(image, &count), nullptr);
    ApplyRectAoi(view, RECT {4, 5, 20, 30});
    // The rectangle was applied to the view; this request to the frame comes before the shape is
    // read from the image.
    SendMessage(frame, MSG_APP_REQUEST, REQ_GET_AOI, 0);
    AOISHAPE shape = OpxAoiGetImageAoi(image);
    ASSERT_NE(shape, nullptr);
    const LONG n = OpxAoiGetInfo(shape, AOI_INFO_COUNT, 0, 0, nullptr);
    ASSERT_GT(n, 0);
    POINT* points = e->getImageAoiPoints(-1, &count);
    ASSERT_NE(points, nullptr);
    // One more than the shape stores: the first point is repeated at the end, which closes the
    // polygon for code that joins the points in order.
    EXPECT_EQ(count, n + 1);
    EXPECT_EQ(points[count - 1].x, points[0].x);
    EXPECT_EQ(points[count - 1].y, points[0].y);
    CorImgFreeMem(points);
}

} // namespace
