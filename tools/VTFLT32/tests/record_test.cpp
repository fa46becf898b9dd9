// The statements the filters record: each filter id with its values, the
// shape names, the stop counts, the kernel names and the loop of user
// morphology; and the catalogue's shape names, element lists and progress
// texts.
#include "sample_macros.h"
#include "batch_run.h"
#include "flt_engine_fixture.h"

#include <sstream>

namespace flttest {
namespace record_cases {

using FilterStatements = FilterEngine;

// One row of the statement table. A null extra means the name or path of a kernel has to come from
// the tool state; a non-null one takes precedence over it, as "ring.7x7" does over "mine.5x5".
struct StatementCase {
    const char* name;
    flt::FilterParams params;
    const char* extra;
    std::string recorded; // the lines as the recorder keeps them
};

// The braces zero each field not set here, so a filter that reads a threshold, a rank or a
// background needs it added through with(). One size fills both sizeX and sizeY.
flt::FilterParams make(int id, int size, int strength, int passes)
{
    flt::FilterParams p {};
    p.filterId = id;
    p.sizeX = size;
    p.sizeY = size;
    p.strength = strength;
    p.passes = passes;
    return p;
}

// The code goes into shape and operationCopy alike. For filters 114 to 117 it is a shape code; for
// 1063 it is the operation, 1310 to 1313.
flt::FilterParams morph(int id, int shape, int passes)
{
    flt::FilterParams p = make(id, 3, 10, passes);
    p.shape = shape;
    p.operationCopy = shape;
    return p;
}

// stopAfter is the switch and stopCount the number it enables. With stopAfter 0 the count is
// ignored and -1 is recorded: stopping(118, 50, 0, 12) gives VtFltThinEx(50, -1).
flt::FilterParams stopping(int id, int threshold, int stopAfter, int stopCount)
{
    flt::FilterParams p = make(id, 3, 10, 1);
    p.threshold = threshold;
    p.stopAfter = stopAfter;
    p.stopCount = stopCount;
    return p;
}

// Works on its own copy and returns it, so calls can be nested to set several fields in one table
// row. The pointer to member reaches int fields only.
flt::FilterParams with(flt::FilterParams p, int flt::FilterParams::*field, int value)
{
    p.*field = value;
    return p;
}

// Wraps a call the way a single statement is stored: a leading tab and a bare line feed. The loops
// of user morphology are spelled out in the tables instead, because their calls have a second tab
// after "ret = ".
std::string line(const std::string& text)
{
    return "\tret = " + text + "\n";
}

// Calls the recorder directly, without applying a filter. The whole buffer is compared, so a stray
// extra line fails a row just as a wrong value does.
TEST_F(FilterStatements, EachFilterRecordsItsCommand)
{
    using P = flt::FilterParams;
    // Several rows carry values that must not show up. Median drops its strength, so (5, 9, 3)
    // gives (5, 3); variance writes sizeX twice although sizeY is 9; sculpt stays SCULPT.3x3 at
    // size 7. The other built-in kernels take their suffix from the size, so 1097 at size 9 gives
    // VERTEDGE.9x9. Rows that expect empty text cover ids without a statement of their own and
    // user morphology whose code is not an operation.
    const StatementCase cases[] = {
        {"low pass", make(101, 5, 7, 2), nullptr, line("VtFltLoPass(5, 7, 2)")},
        {"high pass", make(104, 7, 3, 1), nullptr, line("VtFltHiPass(7, 3, 1)")},
        {"sharpen", make(105, 3, 10, 4), nullptr, line("VtFltSharpen(3, 10, 4)")},
        {"laplacian", make(111, 5, 2, 1), nullptr, line("VtFltLaplacian(5, 2, 1)")},
        {"gauss", make(1085, 31, 9, 2), nullptr, line("VtFltGauss(31, 9, 2)")},
        {"despeckle", make(1333, 9, 1, 3), nullptr, line("VtFltDespeckle(9, 1, 3)")},
        {"median: no strength", make(103, 5, 9, 3), nullptr, line("VtFltMedian(5, 3)")},
        {"sobel", make(106, 5, 9, 3), nullptr, line("VtFltSobel()")},
        {"phase", make(107, 5, 9, 3), nullptr, line("VtFltPhase()")},
        {"roberts", make(112, 5, 9, 3), nullptr, line("VtFltRoberts()")},
        {"erode", morph(114, 0, 1), nullptr, line("VtFltErode(MORPHO_2x2SQUARE, 1)")},
        {"dilate", morph(115, 4, 3), nullptr, line("VtFltDilate(MORPHO_5x5OCTAGON, 3)")},
        {"open", morph(116, 6, 2), nullptr, line("VtFltOpen(MORPHO_7x7OCTAGON, 2)")},
        {"close", morph(117, 7, 5), nullptr, line("VtFltClose(MORPHO_11x11OCTAGON, 5)")},
        {"erode row", morph(114, 1, 1), nullptr, line("VtFltErode(MORPHO_3x1ROW, 1)")},
        {"dilate column", morph(115, 2, 1), nullptr, line("VtFltDilate(MORPHO_1x3COLUMN, 1)")},
        {"close cross", morph(117, 3, 1), nullptr, line("VtFltClose(MORPHO_3x3CROSS, 1)")},
        // A code without a name plays back with its number.
        {"erode unused code", morph(114, 5, 1), nullptr, line("VtFltErode(5, 1)")},
        {"open unknown code", morph(116, 99, 2), nullptr, line("VtFltOpen(99, 2)")},
        {"thin without stop", stopping(118, 50, 0, 12), nullptr, line("VtFltThinEx(50, -1)")},
        {"thin stop 65535", stopping(118, 50, 1, 65535), nullptr, line("VtFltThinEx(50, 65535)")},
        {"prune", stopping(1006, 40, 1, 7), nullptr, line("VtFltPrune(40, 7)")},
        {"prune without stop", stopping(1006, 40, 0, 7), nullptr, line("VtFltPrune(40, -1)")},
        {"watershed", stopping(601, 60, 1, 3), nullptr, line("VtFltWatershedEx(60, 3)")},
        {"watershed without stop", stopping(601, 50, 0, 3), nullptr, line("VtFltWatershedEx(50, -1)")},
        {"user kernel", make(126, 3, 4, 2), nullptr, line("VtFltConvolveKernel(\"mine.5x5\", 4, 2)")},
        {"user kernel reported", make(126, 3, 4, 2), "ring.7x7", line("VtFltConvolveKernel(\"ring.7x7\", 4, 2)")},
        {"high gauss", make(1086, 5, 6, 1), nullptr, line("VtFltConvolveKernel(\"HIGAUSS.5x5\", 6, 1)")},
        {"laplace", make(1093, 3, 10, 1), nullptr, line("VtFltConvolveKernel(\"LAPLACE.3x3\", 10, 1)")},
        {"horizontal", make(1096, 7, 10, 1), nullptr, line("VtFltConvolveKernel(\"HORZEDGE.7x7\", 10, 1)")},
        {"vertical", make(1097, 9, 10, 2), nullptr, line("VtFltConvolveKernel(\"VERTEDGE.9x9\", 10, 2)")},
        {"top hat", make(1103, 5, 8, 1), nullptr, line("VtFltConvolveKernel(\"TOPHAT.5x5\", 8, 1)")},
        {"well", make(1104, 3, 8, 1), nullptr, line("VtFltConvolveKernel(\"WELL.3x3\", 8, 1)")},
        {"sculpt any size", make(1109, 7, 5, 1), nullptr, line("VtFltConvolveKernel(\"SCULPT.3x3\", 5, 1)")},
        {"variance", with(make(128, 5, 1, 1), &P::sizeY, 9), nullptr, line("VtFltVariance(5, 5)")},
        {"flatten", with(with(make(602, 3, 1, 1), &P::background, 0), &P::objectWidth, 35), nullptr,
            line("VtFltFlatten(0, 35)")},
        {"extract", with(with(make(607, 3, 1, 1), &P::background, 1), &P::objectWidth, 80), nullptr,
            line("VtFltExtractBkgnd(1, 80)")},
        {"rank", with(with(make(1062, 5, 1, 2), &P::rankThreshold, 30), &P::rank, 70), nullptr,
            line("VtFltRank(5, 30, 70, 2)")},
        {"reduce", with(with(make(1108, 3, 1, 1), &P::threshold, 40), &P::reduceType, 2), nullptr,
            line("VtFltReduce(40, 2)")},
        {"branch and end points", with(with(make(1110, 3, 1, 1), &P::threshold, 50), &P::pointTypes, 0xF0), nullptr,
            line("VtFltBranchEnd(50, 240)")},
        {"distance", with(with(make(1113, 3, 1, 1), &P::threshold, 60), &P::distanceType, 2), nullptr,
            line("VtFltDistance(60, 2)")},
        {"user erode", morph(1063, 1311, 3), nullptr, line("VtFltUserErode(\"/k/MORPHOK/ring.5x5\", 3)")},
        {"user dilate", morph(1063, 1312, 1), "/other/disk.3x3", line("VtFltUserDilate(\"/other/disk.3x3\", 1)")},
        {"user open", morph(1063, 1313, 4), nullptr,
            "\tdim imorph As integer\n\tfor imorph = 1 to 4\n"
            "\tret = \tVtFltUserErode(\"/k/MORPHOK/ring.5x5\", 1)\n"
            "\tret = \tVtFltUserDilate(\"/k/MORPHOK/ring.5x5\", 1)\n\tnext imorph\n"},
        {"user close", morph(1063, 1310, 2), nullptr,
            "\tdim imorph As integer\n\tfor imorph = 1 to 2\n"
            "\tret = \tVtFltUserDilate(\"/k/MORPHOK/ring.5x5\", 1)\n"
            "\tret = \tVtFltUserErode(\"/k/MORPHOK/ring.5x5\", 1)\n\tnext imorph\n"},
        {"user morphology without operation", morph(1063, 3, 1), nullptr, ""},
        {"kernel file erosion", make(1311, 3, 1, 1), nullptr, ""},
        {"kernel file dilation", make(1312, 3, 1, 1), nullptr, ""},
        {"no filter", make(999, 3, 1, 1), nullptr, ""},
        {"no filter 0", make(0, 3, 1, 1), nullptr, ""},
    };
    // The state is held by reference, so the two names set here serve the rows with a null extra:
    // kernelName for filter 126, kernelPath for 1063. Filter 126 has size 3 in its rows, yet
    // "mine.5x5" is recorded unchanged.
    flt::FilterToolState& s = state();
    std::strcpy(s.kernelName, "mine.5x5");
    std::strcpy(s.kernelPath, "/k/MORPHOK/ring.5x5");
    for (const StatementCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Statements accumulate in one buffer, so without this each row would also see the text of
        // the rows before it.
        ResetStatementBuffer();
        e->recordStatement(c.params, frame, c.extra, s);
        EXPECT_EQ(RecordedText(), c.recorded);
    }
}

// Local equalisation takes its values from the tool state: window, step and
// method as whole numbers, the deviation as a decimal with at least one
// digit after the point.
TEST_F(FilterStatements, LocalEqualisationRecordsItsValuesFromTheState)
{
    struct Case {
        flt::LocalEq values;
        std::string recorded;
    };
    const Case cases[] = {
        {{30, 5, 1, 1.5}, line("VtFltLocHistEq(30, 5, 1, 1.5)")},
        {{256, 64, 6, 2.0}, line("VtFltLocHistEq(256, 64, 6, 2.0)")},
        // ftoa writes no zero before the point of a value below one.
        {{1, 1, 3, 0.1}, line("VtFltLocHistEq(1, 1, 3, .1)")},
        {{100, 10, 2, 5.0}, line("VtFltLocHistEq(100, 10, 2, 5.0)")},
    };
    flt::FilterToolState& s = state();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.recorded);
        ResetStatementBuffer();
        // The parameters passed below are the same for each case; only this assignment changes,
        // which shows that size 3 and strength 10 do not reach the statement.
        s.localEq = c.values;
        e->recordStatement(make(1087, 3, 10, 1), frame, nullptr, s);
        EXPECT_EQ(RecordedText(), c.recorded);
    }
}

// A kernel name is written as a literal of the macro language, so a quote in
// it cannot end the text early.
TEST_F(FilterStatements, AKernelNameIsWrittenAsALiteral)
{
    flt::FilterToolState& s = state();
    std::strcpy(s.kernelName, "my \"best\".3x3");
    e->recordStatement(make(126, 3, 2, 1), frame, nullptr, s);
    // Each inner quote is doubled: my "best".3x3 becomes my ""best"".3x3 between the outer quotes,
    // which the macro language reads back as the original name.
    EXPECT_EQ(RecordedText(), line("VtFltConvolveKernel(\"my \"\"best\"\".3x3\", 2, 1)"));
}

// Through the engine: the statement is that of the parameters as they were
// applied (the operation copy of user morphology, sculpt at 3 by 3).
TEST_F(FilterStatements, TheEngineRecordsWhatItApplied)
{
    struct Case {
        const char* name;
        flt::FilterParams params;
        std::string recorded;
    };
    flt::FilterParams userOpen = morph(1063, 1313, 2);
    // Undoes the copy made by morph(), leaving the operation 1313 in shape alone. The expected
    // text is still the loop of an opening, so the row fails if callers have to fill in the copy
    // themselves.
    userOpen.operationCopy = 0;
    // Thinning here has a stop count of 65535 with stopAfter 0, so -1 is expected and not the
    // count. Sculpt is asked for at size 9 and must be recorded as 3x3.
    const Case cases[] = {
        {"open octagon", morph(116, 6, 2), line("VtFltOpen(MORPHO_7x7OCTAGON, 2)")},
        {"thin until stable", stopping(118, 50, 0, 65535), line("VtFltThinEx(50, -1)")},
        {"sculpt", make(1109, 9, 4, 1), line("VtFltConvolveKernel(\"SCULPT.3x3\", 4, 1)")},
        {"user open", userOpen,
            "\tdim imorph As integer\n\tfor imorph = 1 to 2\n"
            "\tret = \tVtFltUserErode(\"/k/MORPHOK/ring.5x5\", 1)\n"
            "\tret = \tVtFltUserDilate(\"/k/MORPHOK/ring.5x5\", 1)\n\tnext imorph\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Set again for each row, so the user opening does not depend on what an earlier apply
        // left in the state.
        std::strcpy(state().kernelPath, "/k/MORPHOK/ring.5x5");
        ResetStatementBuffer();
        openImage(6, 4, IMC_GRAY, [](int x, int y, int) { return x + y; });
        standIn();
        apply(c.params);
        // A failed filter is reported here in its own right, apart from any difference in the text
        // below.
        EXPECT_EQ(state().lastResult, 0);
        EXPECT_EQ(RecordedText(), c.recorded);
        // The checks above are EXPECTs, so this is reached after a mismatch too and the next row
        // does not start with this row's image still open.
        CloseAllImages();
    }
}

TEST_F(FilterStatements, ShapesHaveTheirNamesAndElementLists)
{
    struct Case {
        int code;
        const char* name;
        std::vector<int> elements;
    };
    // The larger octagons are built from smaller shapes applied in turn, and the extents add up:
    // 3x3 then 5x5 covers 3 + 4 = 7, and a further 5x5 covers 11. Codes without a name, such as 5,
    // 8 and -1, give an empty string, not null, and pass through as their own single element.
    const Case cases[] = {
        {0, "MORPHO_2x2SQUARE", {0}},
        {1, "MORPHO_3x1ROW", {1}},
        {2, "MORPHO_1x3COLUMN", {2}},
        {3, "MORPHO_3x3CROSS", {3}},
        {4, "MORPHO_5x5OCTAGON", {4}},
        {5, "", {5}},
        {6, "MORPHO_7x7OCTAGON", {3, 4}},
        {7, "MORPHO_11x11OCTAGON", {3, 4, 4}},
        {8, "", {8}},
        {-1, "", {-1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_STREQ(e->shapeName(c.code), c.name);
        // Three slots are what the longest list, that of shape 7, takes. The filler -7 matches no
        // expected code, so a slot that is counted but not written shows up in the comparison.
        int out[3] = {-7, -7, -7};
        const int n = e->buildStructuringElement(c.code, out);
        EXPECT_EQ(std::vector<int>(out, out + n), c.elements);
    }
}

// The catalogue: the page, option dialog and texts of each filter, as the
// filter sheet and the engine look them up.
TEST_F(FilterStatements, TheCatalogueNamesEachFiltersPageOptionsAndTexts)
{
    // The last three columns are resource ids: the option dialog's template and two strings. Zero
    // stands for none.
    struct Case {
        int id;
        int page;
        int otherPage;
        int options;
        UINT description;
        UINT progress;
    };
    // Short names keep the table readable. N in the page column marks filters that sit on no page,
    // such as 111, 1311 and 1312, but must still be found by id; only 107 and 1113 have a second
    // page.
    const int E = flt::kPageEnhance, D = flt::kPageEdge, M = flt::kPageMorph, K = flt::kPageKernels,
              S = flt::kPageSpecial, N = flt::kNoPage;
    const Case cases[] = {
        {101, E, N, 300, 10634, 10404},
        {103, E, N, 300, 10641, 10405},
        {104, E, N, 300, 10635, 10406},
        {105, E, N, 300, 10653, 10407},
        {602, E, N, 600, 10640, 10419},
        {1062, E, N, 1062, 10662, 10659},
        {1085, E, N, 1119, 10636, 10441},
        {1086, E, N, 1115, 10637, 0},
        {1087, E, N, 1116, 10638, 10656},
        {1333, E, N, 303, 10681, 10680},
        {106, D, N, 0, 10627, 10408},
        {107, D, S, 0, 10631, 10409},
        {112, D, N, 0, 10628, 10412},
        {128, D, N, 616, 10630, 10411},
        {1093, D, N, 300, 10629, 0},
        {1096, D, N, 300, 10632, 0},
        {1097, D, N, 300, 10633, 0},
        {114, M, N, 200, 10642, 10413},
        {115, M, N, 200, 10643, 10414},
        {116, M, N, 200, 10654, 10415},
        {117, M, N, 200, 10655, 10416},
        {118, M, N, 500, 10648, 10417},
        {601, M, N, 601, 10647, 10418},
        {1006, M, N, 500, 10649, 10422},
        {1103, M, N, 300, 10644, 0},
        {1104, M, N, 300, 10645, 0},
        {1108, M, N, 1118, 10646, 10439},
        {1110, M, N, 1120, 10677, 10442},
        {1113, M, S, 1117, 10650, 10440},
        {126, K, N, 300, 0, 0},
        {1063, K, N, 615, 0, 0},
        {607, S, N, 600, 10652, 10419},
        {1109, S, N, 300, 10651, 0},
        {111, N, N, 300, 0, 10410},
        {1311, N, N, 0, 0, 0},
        {1312, N, N, 0, 0, 0},
    };
    // With the lookups below, this ties the table to the catalogue in both directions: a filter
    // added there needs a row here.
    EXPECT_EQ(e->catalogue().size(), std::size(cases));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        const flt::FilterInfo* info = e->findFilter(c.id);
        // An ASSERT, because info is dereferenced straight after; a missing filter ends the test.
        ASSERT_NE(info, nullptr);
        EXPECT_EQ(info->id, c.id);
        EXPECT_EQ(info->page, c.page);
        EXPECT_EQ(info->otherPage, c.otherPage);
        EXPECT_EQ(info->optionTemplate, c.options);
        EXPECT_EQ(info->descriptionId, c.description);
        EXPECT_EQ(info->progressId, c.progress);
        char text[256] = {};
        // LoadString returns the number of characters copied and 0 if the string is missing, so a
        // result above 0 shows that the id exists in the module and has text.
        if (c.description) {
            EXPECT_GT(LoadString(reinterpret_cast<HINSTANCE>(module), c.description, text, sizeof text), 0);
        }
        if (c.progress) {
            EXPECT_GT(LoadString(reinterpret_cast<HINSTANCE>(module), c.progress, text, sizeof text), 0);
        }
    }
    // Ids that must not be found. 1310 and 1313 are operations of user morphology only, whereas
    // 1311 and 1312 are also catalogue entries of their own.
    for (int id : {0, 100, 102, 113, 1310, 1313, 9999})
        EXPECT_EQ(e->findFilter(id), nullptr) << id;
}

TEST_F(FilterStatements, ProgressTextsFollowTheFilterOrItsOperation)
{
    // Expected texts are read from the module's own string table, so rewording a resource does not
    // break the test. An id that fails to load yields an empty string.
    auto text = [this](UINT id) {
        char buffer[256] = {};
        LoadString(reinterpret_cast<HINSTANCE>(module), id, buffer, sizeof buffer);
        return std::string(buffer);
    };
    flt::FilterToolState& s = state();
    std::strcpy(s.kernelName, "ring.5x5");
    EXPECT_EQ(e->progressText(make(101, 3, 1, 1), s), text(10404));
    EXPECT_EQ(e->progressText(make(1085, 3, 1, 1), s), text(10441));
    // Two ways to an empty text: 1093 is in the catalogue with progress id 0, while 999 is not in
    // it at all. 1311 and 1312 also have id 0, but show the kernel name.
    EXPECT_EQ(e->progressText(make(1093, 3, 1, 1), s), "");
    EXPECT_EQ(e->progressText(make(999, 3, 1, 1), s), "");
    EXPECT_EQ(e->progressText(make(1311, 3, 1, 1), s), "ring.5x5");
    EXPECT_EQ(e->progressText(make(1312, 3, 1, 1), s), "ring.5x5");
    // User morphology borrows the texts of the built-in erode, dilate, open and close, filters 114
    // to 117. The operation codes do not run in that order: close is 1310, the lowest, with the
    // last text.
    const std::pair<int, UINT> operations[] = {{1311, 10413}, {1312, 10414}, {1313, 10415}, {1310, 10416}};
    for (const auto& [operation, id] : operations)
        EXPECT_EQ(e->progressText(morph(1063, operation, 1), s), text(id)) << operation;
    EXPECT_EQ(e->progressText(morph(1063, 3, 1), s), "");
}

// ---- Replay -------------------------------------------------------------------------

const std::string kReplayHelpers = std::string(kPatternSub) + kDumpSub;

using batch_run::macroLines;

// The statements the engine records play back to the same pixels: shape
// constants, a stop count of -1, the decimal deviation of local
// equalisation, the point-type list, and the loop that stands for an
// opening with a kernel file (one erosion and one dilation a pass).
TEST_F(FilterStatements, WhatTheEngineRecordsPlaysBackToTheSameImage)
{
    if (!operationsBuilt())
        GTEST_SKIP() << "the filters' operations are not in the library yet";
    // The macro's Pattern call must produce these same samples, since the replay starts from them
    // and not from this image.
    const CORIMG image = openImage(16, 16, IMC_GRAY, [](int x, int y, int) { return double(patternSample(x, y)); });
    // The only reset in this test: from here on the statements must pile up in the order the
    // filters run, because the macro replays them as one sequence.
    ResetStatementBuffer();
    flt::FilterToolState& s = state();
    // Each call works on the result of the one before, so a single wrong statement in the replay
    // carries through to the final pixels.
    const auto applied = [&](const flt::FilterParams& p) {
        apply(p);
        EXPECT_EQ(s.lastResult, 0) << p.filterId;
    };
    applied(morph(flt::kOpen, flt::kShape7x7Octagon, 1));
    applied(morph(flt::kDilate, flt::kShape3x1Row, 2));
    // Has to be set before the filter is applied, since both the values and their recorded form
    // come from the state.
    s.localEq = flt::LocalEq {9, 3, 2, 0.5};
    applied(params(flt::kLocHistEq));
    applied(with(params(flt::kMedian), &flt::FilterParams::sizeX, 5));
    applied(stopping(flt::kThin, 50, 0, 0));
    // The opening with a kernel file as the loop does it, then its
    // statement.
    const std::string kernel = testBinaryFolder() + "MORPHOK/well.3x3";
    std::strcpy(s.kernelPath, kernel.c_str());
    // Each pass erodes and then dilates, the order inside the recorded loop; two erosions followed
    // by two dilations would be a different operation. These steps must add no statement
    // themselves, or the replay would carry out the opening twice.
    for (int pass = 0; pass < 2; ++pass) {
        applied(params(flt::kUserErodeFile));
        applied(params(flt::kUserDilateFile));
    }
    flt::FilterParams userOpen = morph(flt::kUserMorph, flt::kMorphOpen, 2);
    // Only writes the loop; the image already holds its effect. It has to stand between thinning
    // and the branch and end points so that the macro keeps the order in which the pixels were
    // changed.
    e->recordStatement(userOpen, frame, kernel.c_str(), s);
    applied(with(stopping(flt::kBranchEnd, 50, 0, 0), &flt::FilterParams::pointTypes, 0xF0));
    const std::vector<double> expected = readPixels(image);
    const std::string recorded = RecordedText();
    // These two checks stop the test before the macro run if the shape constant or the loop is
    // absent, so a short recording is not mistaken for a replay problem.
    ASSERT_NE(recorded.find("MORPHO_7x7OCTAGON"), std::string::npos) << recorded;
    ASSERT_NE(recorded.find("for imorph = 1 to 2"), std::string::npos) << recorded;

    // Pattern draws the starting image, the recorded statements run on it, and Dump prints the
    // samples. ret is declared here because the statements assign to it; the loop brings its own
    // declaration of imorph.
    const std::string macro = std::string(kReplayHelpers) + "Sub Main()\r\n Dim ret As Long\r\n Pattern\r\n"
        + macroLines(recorded) + " Dump\r\nEnd Sub\r\n";
    const batch_run::Outcome o = batch_run::runMacro("Main", macro);
    // The dump is worth reading only after a run with status 0; otherwise the macro and its output
    // are printed.
    ASSERT_EQ(o.status, 0) << macro << o.out << o.err;
    // Compares the count and each sample exactly, with no tolerance.
    EXPECT_EQ(dumpedSamples(o.out), expected) << recorded << o.out << o.err;
}

} // namespace record_cases
} // namespace flttest
