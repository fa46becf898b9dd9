// Orientation and free rotation driven as the program drives them: the
// macro commands on image windows of the program's own frame, the Rotate
// dialog with its grid turned by simulated mouse events through the client
// procedure, the statements recorded, failures injected at every step that
// allocates, and the free rotation against numpy/scipy.
#include "conv_fixture.h"
#include "rotation_fixture.h"

#include "ksedit.h"

#include <cmath>
#include <limits>

namespace rottest {
namespace {

constexpr double kPi = 3.14159265358979323846;

// VtWsOrient codes with their statements and what numpy does to the
// picture m (rows top to bottom).
struct OrientCase {
    // The argument as a macro passes it; the statement beside it is what the recorder must write
    // for it.
    int code;
    const char* statement;
    const char* numpy;
    // Set where width and height trade places, as in the transpose and the quarter turns.
    bool swapsSides;
};
// OR_ROTATE270 counts its angle counterclockwise too, which makes it the clockwise quarter turn.
// On the rows 1 2 and 3 4, code 4 gives 2 4 and 1 3, while code 5 gives 3 1 and 4 2.
const OrientCase kOrientCases[] = {
    {1, "VtWsOrient(OR_LEFTRIGHT)", "np.fliplr(m)", false},
    {2, "VtWsOrient(OR_UPDOWN)", "np.flipud(m)", false},
    {3, "VtWsOrient(OR_TRANSPOSE)", "m.T", true},
    {4, "VtWsOrient(OR_ROTATE90)", "np.rot90(m, 1)", true},   // counterclockwise
    {5, "VtWsOrient(OR_ROTATE270)", "np.rot90(m, -1)", true}, // clockwise
    {6, "VtWsOrient(OR_ROTATE180)", "np.rot90(m, 2)", false},
};

// Cuts off fractions, so it suits only pictures with whole samples.
std::vector<int> asInts(const Picture& p)
{
    return std::vector<int>(p.samples.begin(), p.samples.end());
}

class RotationOrient : public RotationTool { };

TEST_F(RotationOrient, EveryCodeOnASquareAndAWideImage)
{
    if (!convtest::numpyPresent())
        GTEST_SKIP() << "numpy is missing";
    // The square image cannot show whether width and height were exchanged; the wide one can.
    struct Source {
        int width, height;
        std::vector<int> samples;
    };
    const Source sources[] = {{2, 2, {1, 2, 3, 4}}, {3, 2, {1, 2, 3, 4, 5, 6}}};
    // All expressions go to numpy in one run. The loops below walk the sources and codes in the
    // same order, with k as the shared index, so a change to one pair of loops needs the same
    // change in the other.
    std::vector<std::pair<std::vector<int>, std::string>> questions;
    for (const Source& s : sources)
        for (const OrientCase& c : kOrientCases)
            questions.emplace_back(s.samples,
                std::string("(lambda m: ") + c.numpy + ")(a.reshape(" + std::to_string(s.height) + ", "
                    + std::to_string(s.width) + "))");
    const auto expected = convtest::oracle(questions);
    // Guards expected[k] below against a run of the oracle that returned too little.
    ASSERT_EQ(expected.size(), questions.size());
    size_t k = 0;
    for (const Source& s : sources)
        for (const OrientCase& c : kOrientCases) {
            SCOPED_TRACE(std::to_string(s.width) + " x " + std::to_string(s.height) + " " + c.statement);
            // Removes the windows of the previous round, its result included, so that the new
            // image is the only one.
            CloseAllImages();
            openImage(
                s.width, s.height, IMC_GRAY, [&](int x, int y, int) { return s.samples[size_t(y * s.width + x)]; });
            // Placed after the image is opened, so that the text compared at the end belongs to
            // the command alone.
            ResetStatementBuffer();
            const LRESULT doc = command(23210, {c.code});
            ASSERT_GE(doc, 0);
            const CORIMG made = activeImage();
            // The command's answer must be the document id of the window it opened, which is now
            // the active one.
            EXPECT_EQ(SendMessage(frame, MSG_APP_REQUEST, REQ_WINDOW_DOC_ID, 0), doc);
            const Picture p = readPicture(made);
            EXPECT_EQ(p.width, c.swapsSides ? s.height : s.width);
            EXPECT_EQ(p.height, c.swapsSides ? s.width : s.height);
            EXPECT_EQ(asInts(p), expected[k++]);
            EXPECT_EQ(RecordedText(), statement(c.statement));
        }
}

// Only the frames in the selected range may be turned, each from its own samples.
TEST_F(RotationOrient, FramesOfTheRangeTurnEach)
{
    const CORIMG image = openImage(
        3, 2, IMC_GRAY, [](int x, int y, int) { return 10 * y + x; }, 3);
    // The hundreds digit carries the frame number, so a mixed-up frame shows at once. The largest
    // sample, 212, still fits a byte.
    for (int f = 0; f < 3; ++f)
        writePixels(image, f, [f](int x, int y, int) { return 100 * f + 10 * y + x; });
    // The range begins at frame 1 and covers two frames, so frame 0 must not appear in the result.
    COR_FRAME_RANGE range {1, 2, 1};
    ASSERT_EQ(CorImgControl(image, COR_CTL_SET_FRAME_RANGE, 0, 0, &range), 0);
    ASSERT_GE(command(23210, {2}), 0);
    const CORIMG made = activeImage();
    LONG frames = 0;
    CorImgControl(made, COR_CTL_FRAME_COUNT, 0, 0, &frames);
    ASSERT_EQ(frames, 2);
    for (int f = 0; f < 2; ++f) {
        // Result frame 0 comes from source frame 1 and result frame 1 from source frame 2. Upside
        // down, the row with the tens comes first.
        const int source = f + 1;
        const std::vector<int> flipped = {
            100 * source + 10, 100 * source + 11, 100 * source + 12, 100 * source, 100 * source + 1, 100 * source + 2};
        EXPECT_EQ(asInts(readPicture(made, f)), flipped) << "frame " << f;
    }
}

// The bench's and the tool's complaint: a grey 8 x 8 image the fill tool
// filled, turned left-right by the command the program passes on.
TEST_F(RotationOrient, GreyImageOfTheProgramIsFlipped)
{
    // The source is made by another command of the tool instead of openImage, so the turn has to
    // cope with an image and window the fixture did not set up.
    ASSERT_GE(command(23110, {8, 8, 72, 1, 1}), 0);
    const int before = imageCount();
    const LRESULT doc = command(23210, {1});
    EXPECT_GE(doc, 0) << "the new window's document id";
    EXPECT_EQ(imageCount(), before + 1);
}

// The new window is named after the source window with the turn's text.
TEST_F(RotationOrient, NewWindowsAreNamedAfterTheSourceAndTheTurn)
{
    struct Case {
        UINT number;
        std::vector<LONG_PTR> args;
        const char* suffix;
    };
    // The suffixes are compared byte for byte, spaces included: code 4 has none after the 90, code
    // 5 has one. Free angles appear with their sign and two decimals.
    const std::vector<Case> cases = {
        {23210, {1}, " 左右反転"},
        {23210, {2}, " 上下反転"},
        {23210, {3}, " 転置"},
        {23210, {4}, " 90度左廻り"},
        {23210, {5}, " 90 度右廻り"},
        {23210, {6}, " 180度回転"},
        {23260, {single(-0.5f), 0}, " 回転 -0.50"},
        {23260, {single(33.25f), 1}, " 回転 33.25"},
    };
    // Asks the program for the name through a request that carries the buffer and its size; the
    // zeroed buffer leaves an empty string if nothing is written.
    auto titleOf = [&](HWND window) {
        char name[260] = {};
        WindowTextRequest r {window, name, static_cast<int32_t>(sizeof name), 0};
        SendMessage(frame, MSG_APP_REQUEST, REQ_WINDOW_TEXT, reinterpret_cast<LPARAM>(&r));
        return std::string(name);
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.suffix);
        CloseAllImages();
        openImage(4, 3, IMC_GRAY, [](int x, int y, int) { return x + y; });
        const std::string source = titleOf(view);
        // Filled by hand because command() takes an initializer list, which cannot be built from a
        // vector.
        MacroCommandArgs args {};
        for (LONG_PTR v : c.args)
            args.values[args.argCount++] = v;
        ASSERT_GE(DispatchMacroCommand(frame, c.number, reinterpret_cast<LPARAM>(&args)), 0);
        const HWND made = reinterpret_cast<HWND>(SendMessage(frame, MSG_APP_REQUEST, REQ_ACTIVE_WINDOW, 0));
        EXPECT_EQ(titleOf(made), source + c.suffix);
    }
}

class RotationRotate : public RotationTool { };

// An angle that is a quarter or half turn must give the source's samples unchanged in value, and
// be recorded as the orientation it equals.
TEST_F(RotationRotate, FixedTurnsGivenAsAnglesAreExactAndRecordedAsOrientations)
{
    struct Case {
        float degrees;
        int keep;
        const char* statement;
        std::vector<int> expected; // of [[1, 2], [3, 4]]
    };
    // Positive angles turn counterclockwise, so 90 matches code 4 of the orientation table and -90
    // matches code 5. The image is square, so keeping the size makes no difference to these
    // results.
    const Case cases[] = {
        {180, 1, "VtWsOrient(OR_ROTATE180)", {4, 3, 2, 1}},
        {90, 0, "VtWsOrient(OR_ROTATE90)", {2, 4, 1, 3}},
        {-90, 1, "VtWsOrient(OR_ROTATE270)", {3, 1, 4, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.statement);
        CloseAllImages();
        openImage(2, 2, IMC_GRAY, [](int x, int y, int) { return 1 + x + 2 * y; });
        ResetStatementBuffer();
        ASSERT_GE(command(23260, {single(c.degrees), c.keep}), 0);
        EXPECT_EQ(asInts(readPicture(activeImage())), c.expected);
        EXPECT_EQ(RecordedText(), statement(c.statement));
    }
}

TEST_F(RotationRotate, AngleStatementsKeepTheSignAndTwoDecimals)
{
    struct Case {
        float degrees;
        int keep;
        const char* statement;
    };
    // The values sit where formatting goes wrong easily. In -0.50 the whole part is 0 and cannot
    // carry the sign, 0.04 needs the zero before the 4, and 12.34 has no exact float, so its text
    // depends on rounding.
    const Case cases[] = {
        {-0.5f, 0, "VtWsRotate(-0.50, 0)"},
        {-0.5f, 1, "VtWsRotate(-0.50, 1)"},
        {12.34f, 1, "VtWsRotate(12.34, 1)"},
        {-30.25f, 0, "VtWsRotate(-30.25, 0)"},
        {0.04f, 0, "VtWsRotate(0.04, 0)"},
        {-179.99f, 1, "VtWsRotate(-179.99, 1)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.statement);
        CloseAllImages();
        openImage(9, 7, IMC_GRAY, [](int x, int y, int) { return 20 * x + y; });
        ResetStatementBuffer();
        ASSERT_GE(command(23260, {single(c.degrees), c.keep}), 0);
        EXPECT_EQ(RecordedText(), statement(c.statement));
        const Picture p = readPicture(activeImage());
        // Without keeping the size the result depends on the angle, so only the other cases have a
        // size to compare.
        if (c.keep) {
            EXPECT_EQ(p.width, 9);
            EXPECT_EQ(p.height, 7);
        }
    }
}

// A refusal must answer with its code and leave no image, no open area, no window and no recorded
// statement.
TEST_F(RotationRotate, RefusedArgumentsMakeNothing)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        const char* name;
        UINT number;
        std::vector<LONG_PTR> args;
        int result;
    };
    // 5200 degrees are about 90.8 radians, just past the limit the case names. NaN has its own row
    // because every ordered comparison with it is false, so a plain range test can miss it. An
    // empty or short list sends a smaller argument count, not zeros.
    const std::vector<Case> cases = {
        {"orientation 0", 23210, {0}, -7},
        {"orientation 7", 23210, {7}, -7},
        {"orientation -1", 23210, {-1}, -7},
        {"no orientation", 23210, {}, -7},
        {"angle NaN", 23260, {single(nan), 0}, -7},
        {"angle 1e9", 23260, {single(1e9f), 1}, -7},
        {"angle -infinity", 23260, {single(-inf), 1}, -7},
        {"angle beyond 90 radians", 23260, {single(5200.0f), 0}, -7},
        {"no keep size", 23260, {single(10.0f)}, -7},
    };
    openImage(8, 6, IMC_GRAY, [](int x, int y, int) { return x + y; });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        *e->hook() = {};
        const int before = imageCount();
        MacroCommandArgs args {};
        for (LONG_PTR v : c.args)
            args.values[args.argCount++] = v;
        ResetStatementBuffer();
        EXPECT_EQ(DispatchMacroCommand(frame, c.number, reinterpret_cast<LPARAM>(&args)), c.result);
        EXPECT_EQ(imageCount(), before);
        // Equal counts also hold when the command refused before it created anything; what matters
        // is that nothing is left over.
        EXPECT_EQ(e->hook()->created, e->hook()->freed);
        EXPECT_EQ(e->hook()->opened, e->hook()->closed);
        EXPECT_EQ(RecordedText(), "");
    }
    // The arguments now are good ones, so the answer must be the code for a missing image, not the
    // one for a wrong argument.
    CloseAllImages();
    EXPECT_EQ(command(23210, {1}), -6);
    EXPECT_EQ(command(23260, {single(10), 1}), -6);
}

class RotationEngine : public RotationTool { };

// Each allocation of each kind of rotation fails in turn: a failed call
// leaves no image and no area behind, and once nothing fails the call
// succeeds.
TEST_F(RotationEngine, InjectedFailuresLeaveNothingBehind)
{
    // The member c holds the angle in hundredths of a degree, so 1000 means 10 degrees. It is 0
    // where the orientation is fixed.
    struct Case {
        const char* name;
        int width, height;
        int orientation, c;
        bool keep;
    };
    // The 12 x 9 picture grows to about 13.4 x 10.9 at 10 degrees, so its own size can be cut out
    // of the result. The 40 x 6 picture shrinks to about 12.9 in width at 80 degrees and has to be
    // set into a black image instead.
    const Case cases[] = {
        {"flip", 5, 4, conv::kFlipUpDown, 0, false},
        {"transpose", 5, 4, conv::kTranspose, 0, false},
        {"free 10 degrees", 12, 9, conv::kFreeAngle, 1000, false},
        {"keep size 10 degrees (cut out)", 12, 9, conv::kFreeAngle, 1000, true},
        {"keep size 80 degrees of a wide image (centred on black)", 40, 6, conv::kFreeAngle, 8000, true},
    };
    // Large enough for the widest and the tallest case, which each read only their own corner of
    // it. The largest sample is 3 * 39 + 7 * 8 = 173.
    const CORIMG image = CorImgCreateEx(40, 9, 1, IMC_GRAY, 0);
    ASSERT_GE(image, 0);
    writePixels(image, 0, [](int x, int y, int) { return 3 * x + 7 * y; });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Right and bottom name the last pixel, not the one after it: a width of 5 gives 0 to 4.
        const RECT rect {0, 0, c.width - 1, c.height - 1};
        // Kind 0 makes the creation of images fail, kind 1 the opening of areas. The number n
        // picks which of them fails and rises until the call makes no more than n, at which point
        // it succeeds. A call with two creations fails for n = 0 and 1 and passes with 2, so each
        // step is tried without the test knowing how many there are.
        for (int kind = 0; kind < 2; ++kind)
            for (int n = 0;; ++n) {
                // Ends the loop if the call goes on failing for some reason other than the
                // injected one.
                ASSERT_LT(n, 20) << "never succeeds";
                *e->hook() = {};
                (kind == 0 ? e->hook()->failCreate : e->hook()->failOpen) = n;
                const CORAREA area = CorImgOpenArea(image, COR_ACCESS_READ, &rect);
                const CORIMG made = e->rotateArea(area, c.orientation, c.c, c.keep, nullptr);
                // The test's own area is closed before the counts are compared.
                CorImgCloseArea(area);
                if (made >= 0) {
                    // On success one image remains, the result, which now belongs to the caller
                    // and is freed here.
                    EXPECT_EQ(e->hook()->created, e->hook()->freed + 1);
                    CorImgFree(made);
                    break;
                }
                EXPECT_EQ(e->hook()->created, e->hook()->freed) << (kind ? "open " : "create ") << n;
                EXPECT_EQ(e->hook()->opened, e->hook()->closed) << (kind ? "open " : "create ") << n;
            }
    }
    CorImgFree(image);
}

// A frame of the range that fails ends the command: the frames built are
// freed and no window opens.
TEST_F(RotationEngine, FailedFrameFreesTheFramesBuilt)
{
    const CORIMG image = openImage(
        6, 4, IMC_GRAY, [](int x, int y, int) { return x * y; }, 3);
    // Covers all three frames.
    COR_FRAME_RANGE range {0, 3, 1};
    ASSERT_EQ(CorImgControl(image, COR_CTL_SET_FRAME_RANGE, 0, 0, &range), 0);
    // The later the creation that fails, the more frames already stand and have to be released.
    for (int failing : {0, 1, 2}) {
        SCOPED_TRACE(failing);
        *e->hook() = {};
        e->hook()->failCreate = failing;
        const int before = imageCount();
        ResetStatementBuffer();
        // A failure while working answers with the same code as a refused argument.
        EXPECT_EQ(command(23260, {single(90), 0}), -7);
        EXPECT_EQ(imageCount(), before);
        EXPECT_EQ(e->hook()->created, e->hook()->freed);
        EXPECT_EQ(e->hook()->opened, e->hook()->closed);
        EXPECT_EQ(RecordedText(), "");
    }
}

// The free rotation's points as the tool computes them: (1000, 0)-sized
// corners and truncated products.
void freePoints(int c, POINT from[4], POINT to[4])
{
    // The angle comes in hundredths of a degree. The conversion factor is deliberately left at the
    // tool's precision, because a more exact one could move a truncated corner by one unit.
    const double r = c / 100.0 * 0.017453292;
    const POINT corners[4] = {{0, 0}, {1000, 0}, {1000, 1000}, {0, 1000}};
    for (int i = 0; i < 4; ++i) {
        from[i] = corners[i];
        const double x = corners[i].x, y = corners[i].y;
        // Each product is cut before the two are added. At 10 degrees corner (1000, 1000) gets 173
        // + 984 = 1157, while cutting the sum 1158.4 would give 1158. Since y grows downwards,
        // corner (1000, 0) moves to (984, -173), a counterclockwise turn for a positive angle.
        to[i].x = static_cast<LONG>(std::trunc(y * std::sin(r)) + std::trunc(x * std::cos(r)));
        to[i].y = static_cast<LONG>(std::trunc(y * std::cos(r)) - std::trunc(x * std::sin(r)));
    }
}

// The points of the rotation that keeps the size. They differ from freePoints in three ways:
// corners ten times as far apart, a longer conversion factor, and one truncation after the sum
// instead of one per product. The two functions must not be merged.
void keepPoints(int c, POINT from[4], POINT to[4])
{
    const double r = c / 100.0 * 0.017453292520882225;
    const POINT corners[4] = {{0, 0}, {10000, 0}, {10000, 10000}, {0, 10000}};
    for (int i = 0; i < 4; ++i) {
        from[i] = corners[i];
        const double x = corners[i].x, y = corners[i].y;
        // At 10 degrees corner (10000, 10000) gives 1736.4 + 9848.0 = 11584.5, cut to 11584.
        to[i].x = static_cast<LONG>(std::trunc(x * std::cos(r) + y * std::sin(r)));
        to[i].y = static_cast<LONG>(std::trunc(y * std::cos(r) - x * std::sin(r)));
    }
}

class RotationFree : public RotationTool { };

// Bilinear with 0 beyond half a pixel off the edge (what the warp's mode 48
// does), against scipy.ndimage: the same mapping sampled by
// map_coordinates, and the picture of ndimage.rotate over the inside.
TEST_F(RotationFree, MatchesScipyForEachPixelType)
{
    if (!scipyPresent())
        GTEST_SKIP() << "numpy or scipy is missing";
    struct Case {
        const char* name;
        int type;
        double scale; // of the linear picture
        double tolerance;
    };
    // The scales use much of each type's range without leaving it. The plane reaches 185 in grey
    // and 199 in the third colour channel, so the peaks are 185 * 15 = 2775 for 12 bits and 199 *
    // 250 = 49750 for 48-bit colour. Whole-number types may differ by one level through rounding;
    // floating point has no such excuse.
    const Case cases[] = {
        {"8-bit grey", IMC_GRAY, 1, 1},
        {"16-bit grey", IMC_GRAY16, 250, 1},
        {"12-bit grey", IMC_GRAY12, 15, 1},
        {"floating point", IMC_FLOAT, 0.37, 1e-3},
        {"24-bit colour", IMC_RGB, 1, 1},
        {"48-bit colour", IMC_RGB48, 250, 1},
    };
    // Hundredths of a degree, one turn in each direction.
    const int angles[] = {1000, -3300};
    const int w = 40, h = 30;
    // A plane keeps bilinear interpolation exact, so scipy's picture differs
    // from ours only by rounding where both sample inside.
    auto plane = [](int x, int y, int ch) { return 3.0 * x + 2.0 * y + 10 + 7 * ch; };
    // Three lists filled in step, so that one index finds the question, the tool's picture and the
    // name. The script is then started only once.
    std::vector<WarpQuestion> questions;
    std::vector<Picture> ours;
    std::vector<std::string> names;
    for (const Case& c : cases)
        for (int angle : angles) {
            const CORIMG image = CorImgCreateEx(w, h, 1, c.type, 0);
            ASSERT_GE(image, 0);
            writePixels(image, 0, [&](int x, int y, int ch) { return plane(x, y, ch) * c.scale; });
            // The source is read back from the image instead of computed again, so the oracle
            // starts from the samples as stored, after they were cut or narrowed to the pixel
            // type.
            WarpQuestion q {readPicture(image), {}, {}, angle / 100.0};
            freePoints(angle, q.from, q.to);
            const CORAREA area = CorImgOpenArea(image, COR_ACCESS_READ, nullptr);
            const CORIMG made = e->rotateArea(area, conv::kFreeAngle, angle, false, nullptr);
            CorImgCloseArea(area);
            // Both the area and the source are released before the result is checked, because a
            // failing ASSERT leaves the function at once.
            CorImgFree(image);
            ASSERT_GE(made, 0) << c.name;
            ours.push_back(readPicture(made));
            CorImgFree(made);
            questions.push_back(q);
            names.push_back(std::string(c.name) + " by " + std::to_string(angle / 100) + " degrees");
        }
    const std::vector<WarpAnswer> answers = askOracle(questions);
    ASSERT_EQ(answers.size(), questions.size());
    std::printf("%-36s %12s %16s\n", "free rotation", "map_coords", "ndimage.rotate");
    size_t k = 0;
    // Must repeat the order in which the questions were collected, as k runs along with it.
    for (const Case& c : cases)
        for (size_t a = 0; a < std::size(angles); ++a, ++k) {
            SCOPED_TRACE(names[k]);
            const Picture& mine = ours[k];
            const Picture& theirs = answers[k].picture;
            // Samples are compared by their position in the list, which is meaningful only if both
            // pictures have the same shape.
            ASSERT_EQ(mine.width, theirs.width);
            ASSERT_EQ(mine.height, theirs.height);
            ASSERT_EQ(mine.samples.size(), theirs.samples.size());
            // The largest difference is kept, not the mean, so a single wrong pixel is enough to
            // fail.
            double worst = 0;
            for (size_t i = 0; i < mine.samples.size(); ++i)
                worst = std::max(worst, std::fabs(mine.samples[i] - theirs.samples[i]));
            const double rotateWorst = answers[k].rotateDiff;
            std::printf("%-36s %12.4g %16.4g\n", names[k].c_str(), worst, rotateWorst);
            EXPECT_LE(worst, c.tolerance);
            // ndimage.rotate turns about the array centre onto the output
            // centre; moved onto the oracle's picture it agrees inside but
            // for the tool's corner points truncated to 1/1000 of the side
            // (a few hundredths of a pixel across the image, times the
            // plane's slope of up to 3.6 levels a pixel).
            EXPECT_LE(rotateWorst, 0.1 * c.scale);
        }
}

class RotationKeepSize : public RotationTool { };

// A wide, low image turned by 80 degrees keeping its size: the turned
// picture is narrower than the source, so it sits in the middle of a black
// image of the source's size, its middle rows cut out.
TEST_F(RotationKeepSize, WideImageTurnedEightyDegreesIsCentredOnBlack)
{
    if (!scipyPresent())
        GTEST_SKIP() << "numpy or scipy is missing";
    // At 80 degrees the turned picture is about 60 * 0.174 + 10 * 0.985 = 20.3 pixels wide and
    // 60.8 high: too narrow for the source's size and much too high.
    const int w = 60, h = 10;
    const CORIMG image = CorImgCreateEx(w, h, 1, IMC_GRAY, 0);
    ASSERT_GE(image, 0);
    // Samples run from 40 to 235, so the picture has no black of its own, and a 0 in the middle of
    // it would mean missing picture.
    writePixels(image, 0, [](int x, int y, int) { return 40 + 3 * x + 2 * y; });
    // NaN asks for no comparison with ndimage.rotate. Only the mapped picture is needed, since the
    // cutting is done in this test.
    WarpQuestion q {readPicture(image), {}, {}, std::numeric_limits<double>::quiet_NaN()};
    keepPoints(8000, q.from, q.to);
    const CORAREA area = CorImgOpenArea(image, COR_ACCESS_READ, nullptr);
    const CORIMG made = e->rotateArea(area, conv::kFreeAngle, 8000, true, nullptr);
    CorImgCloseArea(area);
    CorImgFree(image);
    ASSERT_GE(made, 0);
    const Picture mine = readPicture(made);
    CorImgFree(made);
    const std::vector<WarpAnswer> answers = askOracle({q});
    ASSERT_EQ(answers.size(), 1u);
    const Picture& turned = answers[0].picture;
    const int W = turned.width, H = turned.height;
    // The two checks make sure the case still is the one described; otherwise the offsets below
    // would be negative or meaningless.
    ASSERT_LT(W, w) << "the turned picture is narrower";
    ASSERT_GE(H, h);
    // The crop and the offsets: centred, halves rounded up.
    const int ox = (w - W + 1) / 2;
    // The halves are taken one by one, in whole numbers: a height of 61 gives 30 - 5 = 25. Across,
    // a width of either 20 or 21 leaves an offset of 20.
    const int top = H / 2 - h / 2;
    ASSERT_EQ(mine.width, w);
    ASSERT_EQ(mine.height, h);
    double worst = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Columns beside the turned picture must be black; those inside come from its middle
            // rows.
            const double expected = x >= ox && x < ox + W ? turned.at(x - ox, top + y) : 0;
            worst = std::max(worst, std::fabs(mine.at(x, y) - expected));
        }
    EXPECT_LE(worst, 1);
    // Samples at both edges and the centre, so the test cannot pass on two pictures that are black
    // throughout.
    EXPECT_EQ(mine.at(0, h / 2), 0);
    EXPECT_EQ(mine.at(w - 1, h / 2), 0);
    EXPECT_GT(mine.at(w / 2, h / 2), 0);
}

class RotationGrid : public RotationTool { };

TEST_F(RotationGrid, LinesFollowTheClientSizeAndArrowsPointToTheNewTop)
{
    conv::PreviewGrid grid;
    // Both sizes are odd and neither divides evenly by 14, which brings out how lines and centre
    // are rounded.
    e->buildGrid(grid, 141, 71);
    for (int i = 0; i < conv::kGridLines; ++i) {
        EXPECT_EQ(grid.horizontal[i].from.y, i * 71 / 14);
        EXPECT_EQ(grid.horizontal[i].to.x, 141);
        EXPECT_EQ(grid.vertical[i].from.x, i * 141 / 14);
        EXPECT_EQ(grid.vertical[i].to.y, 71);
    }
    // Half of 141 is 70.5 and half of 71 is 35.5; both go up to a whole pixel.
    EXPECT_DOUBLE_EQ(grid.cx, 71);
    EXPECT_DOUBLE_EQ(grid.cy, 36);
    // Up at angle 0, down after half a turn, left after a quarter turn
    // counterclockwise on the screen (the angle -pi/2).
    struct Case {
        double angle;
        int dx, dy; // where the strokes' far ends lie from the tip
    };
    const Case cases[] = {{0, 0, 1}, {kPi, 0, -1}, {-kPi / 2, 1, 0}, {kPi / 2, -1, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.angle);
        // The same grid is turned again for each case, and each result must depend on the new
        // angle alone. Turns must therefore start from the unturned lines and not add up.
        e->rotateGrid(grid, c.angle);
        for (int i = 1; i <= 13; ++i) {
            POINT a, tip, b;
            e->arrowStrokes(grid, i, a, tip, b);
            EXPECT_EQ(tip.x, grid.vertical[i].shownFrom.x);
            // The scalar product with the expected direction is positive when the stroke's end
            // lies on that side of the tip. At angle 0 the direction is (0, 1), so both ends must
            // lie below the tip and the arrow points up.
            const long along = (a.x - tip.x) * c.dx + (a.y - tip.y) * c.dy;
            const long alongB = (b.x - tip.x) * c.dx + (b.y - tip.y) * c.dy;
            EXPECT_GT(along, 0);
            EXPECT_GT(alongB, 0);
        }
        // The turn about the centre, rounded half away from zero.
        const double x = 71 + std::cos(c.angle) * (0 - 71) - std::sin(c.angle) * (0 - 36);
        const double y = 36 + std::sin(c.angle) * (0 - 71) + std::cos(c.angle) * (0 - 36);
        // The start of the first line is the corner (0, 0). Half a turn about (71, 36) takes it to
        // (142, 72).
        EXPECT_EQ(grid.horizontal[0].shownFrom.x, std::lround(x));
        EXPECT_EQ(grid.horizontal[0].shownFrom.y, std::lround(y));
    }
}

class RotationDialog : public RotationTool {
protected:
    // Uses EXPECT because ASSERT cannot stand in a function that returns a value. Callers have to
    // check for null themselves.
    HWND openDialog()
    {
        EXPECT_EQ(menu(108), -1);
        conv::RotationState* s = e->state();
        EXPECT_NE(s, nullptr);
        return s ? s->dialog : nullptr;
    }
    // Reads the angle in degrees from the edit control. NaN comes back if the control does not
    // answer, and it fails any comparison.
    double shownAngle(HWND dialog)
    {
        double v = std::numeric_limits<double>::quiet_NaN();
        SendDlgItemMessage(dialog, 1051, KSM_GETVALUE, 0, reinterpret_cast<LPARAM>(&v));
        return v;
    }
};

TEST_F(RotationDialog, QuarterTurnDraggedCounterclockwiseGivesTheClockwiseTurn)
{
    openImage(3, 2, IMC_GRAY, [](int x, int y, int) { return 1 + x + 3 * y; });
    const HWND source = view;
    const HWND dialog = openDialog();
    ASSERT_NE(dialog, nullptr);
    conv::RotationState& s = *e->state();
    EXPECT_EQ(s.target, source);
    EXPECT_EQ(s.preview, 1);
    CheckDlgButton(dialog, 1003, BST_UNCHECKED);
    // An odd client size puts the centre of rotation on a pixel, so that
    // the points on the axes make exact quarter turns.
    RECT client_ {};
    GetClientRect(source, &client_);
    RECT outer {};
    GetWindowRect(source, &outer);
    // Adds one pixel where the client size is even: 300 becomes 301 while 301 stays. The frame
    // around the client area keeps its thickness, so the outer size grows by the same amount.
    SetWindowPos(source, nullptr, 0, 0, outer.right - outer.left + 1 - client_.right % 2,
        outer.bottom - outer.top + 1 - client_.bottom % 2, SWP_NOMOVE | SWP_NOZORDER);
    // Tells the tool of the new size directly, so that the grid is laid out afresh before its
    // centre is read.
    client(source, WM_SIZE, 0, 0);
    ASSERT_EQ(s.grid.cx, std::floor(s.grid.cx));
    ASSERT_EQ(s.grid.cy, std::floor(s.grid.cy));
    // The angle survives from one use of the dialog to the next, so it is set to zero to make the
    // final angle that of the drag alone.
    s.angle = 0;
    // Far from the centre, so that the rounding of the points is no angle.
    const long r = 30000 - std::lround(s.grid.cx) - 10;
    // Counterclockwise for a growing t, hence the minus for y, which runs downwards. Points above
    // the window have a negative y; the mask keeps its low 16 bits, from which the sign can be
    // recovered.
    auto at = [&](double t) {
        const long x = std::lround(s.grid.cx + r * std::cos(t)), y = std::lround(s.grid.cy - r * std::sin(t));
        return static_cast<LPARAM>((x & 0xFFFF) | ((y & 0xFFFF) << 16));
    };
    client(source, WM_LBUTTONDOWN, MK_LBUTTON, at(0));
    // The preview counts 2 while the grid is held by the mouse and 1 when it is merely shown.
    EXPECT_EQ(s.preview, 2);
    // Nine moves of 10 degrees reach the quarter turn, so that no single move is large enough to
    // leave its direction in doubt.
    for (int step = 1; step <= 9; ++step)
        client(source, WM_MOUSEMOVE, MK_LBUTTON, at(step * kPi / 18));
    client(source, WM_LBUTTONUP, 0, at(kPi / 2));
    EXPECT_EQ(s.preview, 1);
    // A drag counterclockwise on the screen makes the angle negative. The mouse points are rounded
    // to whole pixels, at this distance an error of about 0.00002 radians, hence the tolerance.
    EXPECT_NEAR(s.angle, -kPi / 2, 1e-4);
    // Lets queued messages be handled before the edit control is read.
    pump();
    EXPECT_DOUBLE_EQ(shownAngle(dialog), -90.0);
    ResetStatementBuffer();
    SendMessage(dialog, WM_COMMAND, IDOK, 0);
    EXPECT_FALSE(IsWindow(dialog));
    // The negative quarter turn is recorded as the fixed orientation, not as a free angle of -90.
    EXPECT_EQ(RecordedText(), statement("VtWsOrient(OR_ROTATE270)"));
    // The state belongs to the tool, so s can still be read after the dialog is destroyed.
    EXPECT_GE(s.macroResult, 0);
    const Picture p = readPicture(activeImage());
    EXPECT_EQ(p.width, 2);
    EXPECT_EQ(p.height, 3);
    EXPECT_EQ(asInts(p), (std::vector<int> {4, 1, 5, 2, 6, 3})) << "np.rot90 of [[1,2,3],[4,5,6]] by -1";
}

TEST_F(RotationDialog, FixedOrientationsHideTheGridAndCancelRestoresTheAngle)
{
    openImage(4, 4, IMC_GRAY, [](int x, int y, int) { return x + 4 * y; });
    HWND dialog = openDialog();
    ASSERT_NE(dialog, nullptr);
    conv::RotationState& s = *e->state();
    EXPECT_TRUE(s.gridDrawn);
    // Remembered before anything is typed, for the comparison after Cancel.
    const double saved = s.angle;
    // A click on the left-right button. Angle and size mean nothing for a fixed orientation, so
    // the grid goes and both controls are disabled.
    SendMessage(dialog, WM_COMMAND, 2347, 0);
    EXPECT_EQ(s.orientation, conv::kFlipLeftRight);
    EXPECT_EQ(s.preview, 0);
    EXPECT_FALSE(s.gridDrawn);
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(dialog, 1051)));
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(dialog, 1003)));
    // Back to the free angle: the grid and the angle control return without the dialog being
    // opened again.
    SendMessage(dialog, WM_COMMAND, 2345, 0);
    EXPECT_EQ(s.preview, 1);
    EXPECT_TRUE(s.gridDrawn);
    EXPECT_TRUE(IsWindowEnabled(GetDlgItem(dialog, 1051)));
    // The angle edit turns the grid; Cancel puts the angle back.
    double typed = 12.5;
    SendDlgItemMessage(dialog, 1051, KSM_SETVALUE, 0, reinterpret_cast<LPARAM>(&typed));
    SendMessage(dialog, WM_COMMAND, (KSN_EDITEND << 16) | 1051, 0);
    // The control holds degrees while the state keeps radians.
    EXPECT_DOUBLE_EQ(s.angle, 12.5 * 0.017453292520882225);
    SendMessage(dialog, WM_COMMAND, IDCANCEL, 0);
    EXPECT_FALSE(IsWindow(dialog));
    EXPECT_DOUBLE_EQ(s.angle, saved);
    EXPECT_EQ(RecordedText(), "");
    // Opened again, a fixed orientation is made by OK.
    dialog = openDialog();
    ASSERT_NE(dialog, nullptr);
    // The up-down button. Cancel must not have left anything behind that stops a second dialog
    // from working.
    SendMessage(dialog, WM_COMMAND, 2346, 0);
    SendMessage(dialog, WM_COMMAND, IDOK, 0);
    EXPECT_EQ(RecordedText(), statement("VtWsOrient(OR_UPDOWN)"));
    EXPECT_EQ(
        asInts(readPicture(activeImage())), (std::vector<int> {12, 13, 14, 15, 8, 9, 10, 11, 4, 5, 6, 7, 0, 1, 2, 3}));
}

TEST_F(RotationDialog, ClosingTheTargetWindowClosesTheDialog)
{
    openImage(5, 5, IMC_GRAY, [](int x, int y, int) { return x * y; });
    const HWND dialog = openDialog();
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(IsWindow(dialog));
    CloseAllImages();
    // Gives any messages that closing the window left in the queue the chance to be handled before
    // the dialog is checked.
    pump();
    EXPECT_FALSE(IsWindow(dialog));
    // The state must let go of both handles, since later events would otherwise be sent to windows
    // that no longer exist.
    EXPECT_EQ(e->state()->dialog, nullptr);
    EXPECT_EQ(e->state()->target, nullptr);
}

class RotationClient : public RotationTool { };

// Addresses in events are followed only when the event comes with the main
// window the tool serves.
TEST_F(RotationClient, AnswersThroughPointersOnlyFromTheMainWindow)
{
    openImage(5, 5, IMC_GRAY, [](int x, int y, int) { return x * y; });
    // The help context is asked for while the dialog is open.
    ASSERT_EQ(menu(108), -1);
    int context = 0;
    client(frame, TE_HELP_CONTEXT, 0, reinterpret_cast<LPARAM>(&context));
    EXPECT_EQ(context, 209);
    // Back to zero, so that the earlier answer cannot be taken for a new one.
    context = 0;
    client(view, TE_HELP_CONTEXT, 0, reinterpret_cast<LPARAM>(&context));
    EXPECT_EQ(context, 0) << "an image window is not the main window";
    // A stranger's window and address: nothing is followed, nothing breaks.
    EXPECT_EQ(client(reinterpret_cast<HWND>(0x7fff1234), TE_HELP_CONTEXT, 0, 0x10), 0);
    // Nothing can be written at address 0x10; a write there would end the test program, so coming
    // back with 0 shows that the address was left alone.
    EXPECT_EQ(client(reinterpret_cast<HWND>(0x7fff1234), TE_QUERY_CLOSE_APP, 0, 0x10, 0), 0);
    EXPECT_EQ(client(nullptr, TE_HELP_CONTEXT, 0, 0x10), 0);
    // While a macro waits for the dialog the program may not close.
    e->state()->macroWaiting = true;
    // Starts as yes, so that only an actual refusal by the tool can make it 0.
    int mayClose = 1;
    // There is no user to press a button, so the responder answers any message box at once and the
    // test cannot stall on it.
    vtsys::harness::setMessageBoxResponder([](const vtsys::harness::ShownMessageBox&) { return IDOK; });
    client(frame, TE_QUERY_CLOSE_APP, 0, reinterpret_cast<LPARAM>(&mayClose), 0);
    EXPECT_EQ(mayClose, 0);
    // The flag was set by hand, with no macro behind it, and has to be gone before TearDown sends
    // the exit event.
    e->state()->macroWaiting = false;
}

} // namespace
} // namespace rottest
