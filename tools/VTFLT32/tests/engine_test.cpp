// ApplyFilter on one frame: the undo state it keeps and its mark, the new
// images of the filters that make one, the redraw, and what it leaves alone
// (no image, an id that names no filter, a failure).
#include "flt_engine_fixture.h"

namespace flttest {
namespace engine_cases {

using FilterEngineFrame = FilterEngine;

// Within 8 bits on every image of these tests.
const PixelRule kRamp = [](int x, int y, int) { return (10 * x + 3 * y) % 256; };

std::string text(HMODULE module, UINT id)
{
    char buffer[256] = {};
    LoadString(reinterpret_cast<HINSTANCE>(module), id, buffer, sizeof buffer);
    return buffer;
}

TEST_F(FilterEngineFrame, WithoutAnImageNothingIsOpenedOrRecorded)
{
    standIn();
    apply(params(flt::kSobel));
    EXPECT_EQ(state().lastResult, 0);
    EXPECT_EQ(hook->areaOpenings, 0);
    EXPECT_EQ(RecordedText(), "");
}

// Every filter that writes into its image keeps the rectangle first, and the
// main program's Undo brings the pixels back.
TEST_F(FilterEngineFrame, AnAreaIsKeptForUndoBeforeItIsFilteredAndMarked)
{
    for (int id : {flt::kLoPass, flt::kSobel, flt::kErode, flt::kThin, flt::kGauss, flt::kSculpt, flt::kUserMorph}) {
        SCOPED_TRACE(id);
        const CORIMG image = openImage(8, 6, IMC_GRAY, kRamp);
        const std::vector<double> before = readPixels(image);
        standIn();
        apply(params(id));
        EXPECT_EQ(state().lastResult, 0);
        EXPECT_EQ(readPixels(image), inverted(before));
        ASSERT_NE(record(), nullptr);
        EXPECT_EQ(record()->undoSlots[0].kind, 1);
        ASSERT_NE(record()->undoSlots[0].menuText, nullptr);
        EXPECT_EQ(std::string(record()->undoSlots[0].menuText), text(module, 10403));
        EXPECT_EQ(record()->undoSlots[1].kind, -1);
        EXPECT_TRUE(undoMark(image));
        EXPECT_EQ(state().lastFrame, 0);
        EXPECT_EQ(UndoCommand(UNDO_COMMAND_FIRST, record()), 1);
        EXPECT_EQ(readPixels(image), before);
        CloseAllImages();
    }
}

// The entry in the Undo menu is named after the radio button of the page
// that applied the filter (at most 31 bytes).
TEST_F(FilterEngineFrame, TheUndoEntryIsNamedAfterThePagesButton)
{
    struct Case {
        std::string button;
        std::string entry;
    };
    const Case cases[] = {
        {"ﾛｰﾊﾟｽ", "ﾛｰﾊﾟｽ"},
        {std::string(40, 'L'), std::string(31, 'L')},
        {"", text(module, 10403)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        HWND page = CreateWindow("STATIC", "", WS_POPUP, 0, 0, 100, 100, frame, nullptr, nullptr, nullptr);
        ASSERT_NE(page, nullptr);
        HWND button = CreateWindow("BUTTON", c.button.c_str(), WS_CHILD | BS_AUTORADIOBUTTON, 0, 0, 80, 20, page,
            reinterpret_cast<HMENU>(static_cast<INT_PTR>(flt::kLoPass)), nullptr, nullptr);
        ASSERT_NE(button, nullptr);
        const CORIMG image = openImage(4, 4, IMC_GRAY, kRamp);
        ASSERT_GE(image, 0);
        standIn();
        apply(params(flt::kLoPass), nullptr, page);
        ASSERT_NE(record()->undoSlots[0].menuText, nullptr);
        EXPECT_EQ(std::string(record()->undoSlots[0].menuText), c.entry);
        DestroyWindow(page);
        CloseAllImages();
    }
}

TEST_F(FilterEngineFrame, WithoutUndoBuffersTheImageCarriesNoUndoMark)
{
    programSettings().prfUndoBuffers = 0;
    const CORIMG image = openImage(8, 6, IMC_GRAY, kRamp);
    const std::vector<double> before = readPixels(image);
    standIn();
    apply(params(flt::kLoPass));
    EXPECT_EQ(readPixels(image), inverted(before));
    EXPECT_EQ(record()->undoSlots[0].kind, -1);
    EXPECT_FALSE(undoMark(image));
}

// Reduce, the distance map and the extracted background go to a new image
// with a window of its own; the source keeps its pixels and takes no undo.
TEST_F(FilterEngineFrame, FiltersThatMakeAnImageLeaveTheSourceAsItWas)
{
    struct Case {
        int id;
        std::string statement;
    };
    // The creation defaults: background 1, object width 20, threshold 128,
    // reduce type 0, distance type 0.
    const Case cases[] = {
        {flt::kExtractBkgnd, "VtFltExtractBkgnd(1, 20)"},
        {flt::kReduce, "VtFltReduce(128, 0)"},
        {flt::kDistance, "VtFltDistance(128, 0)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        ResetStatementBuffer();
        const CORIMG image = openImage(8, 6, IMC_GRAY, kRamp);
        const std::vector<double> before = readPixels(image);
        const int images = imageCount();
        standIn();
        apply(params(c.id));
        EXPECT_EQ(state().lastResult, 0);
        EXPECT_EQ(imageCount(), images + 1);
        EXPECT_EQ(readPixels(image), before);
        EXPECT_EQ(record()->undoSlots[0].kind, -1);
        EXPECT_FALSE(undoMark(image));
        const CORIMG made = static_cast<CORIMG>(SendMessage(frame, MSG_APP_REQUEST, REQ_ACTIVE_IMAGE, 0));
        EXPECT_NE(made, image);
        EXPECT_EQ(readPixels(made), before);
        EXPECT_EQ(RecordedText(), statement(c.statement));
        CloseAllImages();
    }
}

// Only the filtered rectangle is redrawn, converted to window coordinates.
TEST_F(FilterEngineFrame, TheFilteredRectangleIsInvalidated)
{
    openImage(64, 48, IMC_GRAY, kRamp);
    setRectAoi(10, 8, 29, 23);
    SendMessage(frame, MSG_APP_REQUEST, REQ_GET_AOI, 0);
    ValidateRect(view, nullptr);
    standIn();
    apply(params(flt::kSobel));
    POINT imagePoints[2] = {{10, 8}, {30, 24}};
    POINT windowPoints[2] = {};
    PointListRequest request {view, imagePoints, windowPoints, 2};
    SendMessage(frame, MSG_APP_REQUEST, REQ_POINTS_TO_WINDOW, reinterpret_cast<LPARAM>(&request));
    RECT updated {};
    ASSERT_TRUE(GetUpdateRect(view, &updated, FALSE));
    EXPECT_EQ(updated.left, windowPoints[0].x);
    EXPECT_EQ(updated.top, windowPoints[0].y);
    EXPECT_EQ(updated.right, windowPoints[1].x);
    EXPECT_EQ(updated.bottom, windowPoints[1].y);
}

// A floating-point image whose intensity range moved is redrawn whole: every
// pixel's display value changed.
TEST_F(FilterEngineFrame, AFloatImageWhoseRangeMovedIsRedrawnWhole)
{
    const CORIMG image = openImage(64, 48, IMC_FLOAT, kRamp);
    const double range[2] = {0.0, 100.0};
    CorImgControl(image, COR_CTL_SET_INTENSITY_RANGE, 0, 0, const_cast<double*>(range));
    setRectAoi(10, 8, 29, 23);
    SendMessage(frame, MSG_APP_REQUEST, REQ_GET_AOI, 0);
    ValidateRect(view, nullptr);
    hook->operation = [](int, CORAREA area, CORIMG*) {
        double wider[2] = {-50.0, 500.0};
        return CorImgControl(CorImgAreaImage(area), COR_CTL_SET_INTENSITY_RANGE, 0, 0, wider);
    };
    apply(params(flt::kSobel));
    RECT updated {};
    RECT client {};
    ASSERT_TRUE(GetUpdateRect(view, &updated, FALSE));
    GetClientRect(view, &client);
    EXPECT_TRUE(EqualRect(&updated, &client));
}

TEST_F(FilterEngineFrame, AnIdThatNamesNoFilterChangesNothing)
{
    for (int id : {0, 102, 999, 1310, 5000, -1}) {
        SCOPED_TRACE(id);
        ResetStatementBuffer();
        const CORIMG image = openImage(8, 6, IMC_GRAY, kRamp);
        const std::vector<double> before = readPixels(image);
        ValidateRect(view, nullptr);
        standIn();
        apply(params(id));
        EXPECT_EQ(state().lastResult, 0);
        EXPECT_EQ(hook->operations, 0);
        EXPECT_EQ(readPixels(image), before);
        EXPECT_EQ(record()->undoSlots[0].kind, -1);
        EXPECT_FALSE(undoMark(image));
        EXPECT_EQ(RecordedText(), "");
        RECT updated {};
        EXPECT_FALSE(GetUpdateRect(view, &updated, FALSE));
        CloseAllImages();
    }
}

// A failed filter records nothing; the undo state it kept brings the frame
// back.
TEST_F(FilterEngineFrame, AFailedFilterRecordsNothingAndCanBeUndone)
{
    const CORIMG image = openImage(8, 6, IMC_GRAY, kRamp);
    const std::vector<double> before = readPixels(image);
    standIn();
    hook->failFrame = 0;
    hook->failCode = COR_ERR_NO_MEMORY;
    apply(params(flt::kMedian));
    EXPECT_EQ(state().lastResult, COR_ERR_NO_MEMORY);
    EXPECT_EQ(RecordedText(), "");
    EXPECT_EQ(record()->undoSlots[0].kind, 1);
    EXPECT_EQ(UndoCommand(UNDO_COMMAND_FIRST, record()), 1);
    EXPECT_EQ(readPixels(image), before);
}

// An area that cannot be opened ends the application with a failure (not
// with success and nothing done), before any undo state is kept.
TEST_F(FilterEngineFrame, AnAreaThatCannotBeOpenedIsAFailure)
{
    const CORIMG image = openImage(8, 6, IMC_GRAY, kRamp);
    const std::vector<double> before = readPixels(image);
    standIn();
    hook->failFrame = 0;
    hook->failCode = 1;
    apply(params(flt::kLoPass));
    EXPECT_EQ(state().lastResult, -8);
    EXPECT_EQ(hook->operations, 0);
    EXPECT_EQ(readPixels(image), before);
    EXPECT_EQ(record()->undoSlots[0].kind, -1);
    EXPECT_FALSE(undoMark(image));
    EXPECT_EQ(RecordedText(), "");
}

// With the range off, the library calls get the callback and the filter's
// progress text; the engine itself reports nothing around a single frame.
TEST_F(FilterEngineFrame, OneFrameHandsTheProgressToTheOperation)
{
    openImage(8, 6, IMC_GRAY, kRamp);
    standIn();
    apply(params(flt::kLoPass), &recordProgress);
    EXPECT_TRUE(engineLog().progress.empty());
    EXPECT_EQ(engineLog().operatedFrames, std::vector<int>({0}));
}

// ---- The filters' own operations through the engine ----------------------------

TEST_F(FilterEngineFrame, SobelThroughTheLibraryChangesTheImageAndRecords)
{
    if (!operationsBuilt())
        GTEST_SKIP() << "the filters' operations are not in the library yet";
    const CORIMG image = openImage(16, 12, IMC_GRAY, [](int x, int, int) { return x < 8 ? 20 : 200; });
    const std::vector<double> before = readPixels(image);
    apply(params(flt::kSobel));
    EXPECT_EQ(state().lastResult, 0);
    const std::vector<double> after = readPixels(image);
    EXPECT_NE(after, before);
    // Flat on both sides of the step: no edge there.
    EXPECT_EQ(after[size_t(6 * 16 + 2)], 0);
    EXPECT_GT(after[size_t(6 * 16 + 8)], 0);
    LONG modified = 0;
    CorImgControl(image, COR_CTL_MODIFIED, 0, 0, &modified);
    EXPECT_NE(modified, 0);
    EXPECT_EQ(RecordedText(), statement("VtFltSobel()"));
}

// Failures of the filters themselves end the application without a
// statement: a kernel file in neither folder (after its message), the
// watershed on a floating-point image.
TEST_F(FilterEngineFrame, AFilterThatCannotRunRecordsNothing)
{
    if (!operationsBuilt())
        GTEST_SKIP() << "the filters' operations are not in the library yet";
    struct Case {
        const char* name;
        int id;
        int type;
        int result;
        size_t messages;
    };
    const Case cases[] = {
        {"kernel file missing", flt::kUserConvolve, IMC_GRAY, -1, 1},
        {"watershed on floating point", flt::kWatershed, IMC_FLOAT, -7, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ResetStatementBuffer();
        vtsys::harness::clearShownMessageBoxes();
        std::strcpy(state().kernelName, "no such kernel.3x3");
        std::strcpy(state().kernelPath, "/nonexistent/kernels");
        const CORIMG image = openImage(8, 6, c.type, kRamp);
        const std::vector<double> before = readPixels(image);
        apply(params(c.id));
        EXPECT_EQ(state().lastResult, c.result);
        EXPECT_EQ(readPixels(image), before);
        EXPECT_EQ(RecordedText(), "");
        EXPECT_EQ(vtsys::harness::shownMessageBoxes().size(), c.messages);
        CloseAllImages();
    }
}

// A distance map of a colour image is made from its grey values: a grey
// image in a new window, the colour image unchanged and without undo.
TEST_F(FilterEngineFrame, ADistanceMapOfAColourImageIsAGreyImage)
{
    if (!operationsBuilt())
        GTEST_SKIP() << "the filters' operations are not in the library yet";
    const CORIMG image = openImage(
        21, 21, IMC_RGB, [](int x, int y, int) { return x >= 6 && x <= 14 && y >= 6 && y <= 14 ? 255 : 0; });
    const std::vector<double> before = readPixels(image);
    flt::FilterParams p = params(flt::kDistance);
    p.threshold = 50;
    p.distanceType = 2;
    apply(p);
    EXPECT_EQ(state().lastResult, 0);
    const CORIMG map = static_cast<CORIMG>(SendMessage(frame, MSG_APP_REQUEST, REQ_ACTIVE_IMAGE, 0));
    ASSERT_NE(map, image);
    LONG mapType = -1;
    CorImgControl(map, COR_CTL_TYPE, 0, 0, &mapType);
    EXPECT_NE(channelsOf(static_cast<int>(mapType)), 3);
    const std::vector<double> values = readPixels(map);
    ASSERT_EQ(values.size(), size_t(21 * 21));
    EXPECT_EQ(values[0], 0);
    EXPECT_GT(values[size_t(10 * 21 + 10)], values[size_t(10 * 21 + 6)]);
    EXPECT_EQ(readPixels(image), before);
    EXPECT_EQ(record()->undoSlots[0].kind, -1);
    EXPECT_EQ(RecordedText(), statement("VtFltDistance(50, 2)"));
}

} // namespace engine_cases
} // namespace flttest
