// ApplyFilter over the working frame range of a sequence: one undo state
// for the range, progress by frames, a cancel, a frame that fails (the
// range comes back as it was), and the new images gathered frame by frame.
#include "flt_engine_fixture.h"

namespace flttest {
namespace range_cases {

using FilterEngineRange = FilterEngine;

// Every frame different from the others.
const PixelRule kFrames = [](int x, int y, int f) { return 40 * f + x + 8 * y; };

std::vector<std::vector<double>> framesOf(CORIMG image, int count)
{
    std::vector<std::vector<double>> out;
    for (int f = 0; f < count; ++f)
        out.push_back(readPixels(image, f));
    return out;
}

std::vector<int> upTo(int n)
{
    std::vector<int> out;
    for (int i = 0; i < n; ++i)
        out.push_back(i);
    return out;
}

// A frame of a range that fails leaves every frame of the range as it was
// before the Apply and records nothing, whether its filter failed or its
// area could not be opened, with or without an area of interest and frame
// undo.
TEST_F(FilterEngineRange, AFrameThatFailsLeavesTheRangeAsItWas)
{
    struct Case {
        const char* name;
        int failCode;
        bool aoi;
        bool frameUndo;
        int result;
        std::vector<int> operated;
    };
    const Case cases[] = {
        {"filter fails", COR_ERR_NO_MEMORY, false, true, COR_ERR_NO_MEMORY, {0, 1, 2, 3}},
        {"filter fails, AOI", COR_ERR_BAD_PARAMETER, true, true, COR_ERR_BAD_PARAMETER, {0, 1, 2, 3}},
        {"filter fails, no frame undo", COR_ERR_NO_MEMORY, false, false, COR_ERR_NO_MEMORY, {0, 1, 2, 3}},
        {"area fails", 1, false, true, -8, {0, 1, 2}},
        {"area fails, AOI", 1, true, true, -8, {0, 1, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        programSettings().prfFrameUndoBuffers = c.frameUndo ? 1 : 0;
        engineLog() = EngineLog {};
        ResetStatementBuffer();
        const CORIMG image = openImage(12, 10, IMC_GRAY, kFrames, 5);
        setRange(image, 0, 5);
        if (c.aoi) {
            setRectAoi(2, 3, 8, 7);
            SendMessage(frame, MSG_APP_REQUEST, REQ_GET_AOI, 0);
        }
        const auto before = framesOf(image, 5);
        standIn();
        hook->failFrame = 3;
        hook->failCode = c.failCode;
        apply(params(flt::kLoPass), &recordProgress);
        EXPECT_EQ(state().lastResult, c.result);
        EXPECT_EQ(engineLog().operatedFrames, c.operated);
        EXPECT_EQ(framesOf(image, 5), before);
        EXPECT_EQ(RecordedText(), "");
        EXPECT_EQ(record()->undoSlots[0].kind, -1);
        EXPECT_EQ(FrameUndoStateCount(), 0);
        EXPECT_FALSE(undoMark(image));
        EXPECT_EQ(progressCalls(PROGRESS_BEGIN), 1);
        EXPECT_EQ(progressCalls(PROGRESS_END), 1);
        CloseAllImages();
        resetHook();
    }
}

// A cancel stops before the frame it was asked for: the frames done stay
// filtered, the statement is recorded and Undo brings back all five.
TEST_F(FilterEngineRange, ACancelKeepsTheFramesDoneAndRecords)
{
    const CORIMG image = openImage(6, 4, IMC_GRAY, kFrames, 5);
    setRange(image, 0, 5);
    const auto before = framesOf(image, 5);
    standIn();
    engineLog().cancelAtStep = 2;
    apply(params(flt::kLoPass), &recordProgress);
    EXPECT_EQ(state().lastResult, 0);
    EXPECT_EQ(engineLog().operatedFrames, std::vector<int>({0, 1}));
    const auto after = framesOf(image, 5);
    EXPECT_EQ(after[0], inverted(before[0]));
    EXPECT_EQ(after[1], inverted(before[1]));
    for (int f = 2; f < 5; ++f)
        EXPECT_EQ(after[size_t(f)], before[size_t(f)]) << f;
    EXPECT_EQ(RecordedText(), statement("VtFltLoPass(3, 10, 1)"));
    EXPECT_EQ(record()->undoSlots[0].kind, 2);
    EXPECT_EQ(record()->undoSlots[0].frameCount, 5);
    EXPECT_TRUE(undoMark(image));
    EXPECT_EQ(progressCalls(PROGRESS_END), 1);
    EXPECT_EQ(UndoCommand(UNDO_COMMAND_FIRST, record()), 1);
    EXPECT_EQ(framesOf(image, 5), before);
}

// Ten frames: one undo state for the whole range (no state per area), ten
// areas opened, progress 0..9 of 10 with the filter's progress text.
TEST_F(FilterEngineRange, TenFramesTakeOneUndoStateAndTenAreas)
{
    const CORIMG image = openImage(
        5, 3, IMC_GRAY, [](int x, int y, int f) { return 20 * f + x + y; }, 10);
    setRange(image, 0, 10);
    const auto before = framesOf(image, 10);
    standIn();
    apply(params(flt::kMedian), &recordProgress);
    EXPECT_EQ(state().lastResult, 0);
    EXPECT_EQ(hook->areaOpenings, 10);
    EXPECT_EQ(engineLog().operatedFrames, upTo(10));
    EXPECT_EQ(FrameUndoStateCount(), 1);
    EXPECT_EQ(record()->undoSlots[0].kind, 2);
    EXPECT_EQ(record()->undoSlots[0].firstFrame, 0);
    EXPECT_EQ(record()->undoSlots[0].frameCount, 10);
    EXPECT_EQ(record()->undoSlots[1].kind, -1);
    EXPECT_TRUE(undoMark(image));
    EXPECT_EQ(state().lastFrame, -1);
    ASSERT_GE(engineLog().progress.size(), 2u);
    EXPECT_EQ(engineLog().progress.front().code, PROGRESS_BEGIN);
    char text[256] = {};
    LoadString(reinterpret_cast<HINSTANCE>(module), 10405, text, sizeof text);
    EXPECT_EQ(engineLog().progress.front().text, text);
    EXPECT_EQ(engineLog().progress[1].code, PROGRESS_RANGE);
    EXPECT_EQ(engineLog().progress[1].a, 0);
    EXPECT_EQ(engineLog().progress[1].b, 10);
    EXPECT_EQ(steps(), upTo(10));
    EXPECT_EQ(engineLog().progress.back().code, PROGRESS_END);
    EXPECT_EQ(RecordedText(), statement("VtFltMedian(3, 1)"));
    for (int f = 0; f < 10; ++f)
        EXPECT_EQ(readPixels(image, f), inverted(before[size_t(f)])) << f;
    EXPECT_EQ(UndoCommand(UNDO_COMMAND_FIRST, record()), 1);
    EXPECT_EQ(framesOf(image, 10), before);
}

// Without frame undo the range is filtered all the same; the main program
// keeps no state (it frees the copy), so the image carries no undo mark.
TEST_F(FilterEngineRange, WithoutFrameUndoARangeCarriesNoUndoMark)
{
    programSettings().prfFrameUndoBuffers = 0;
    const CORIMG image = openImage(6, 4, IMC_GRAY, kFrames, 4);
    setRange(image, 0, 4);
    const auto before = framesOf(image, 4);
    standIn();
    apply(params(flt::kLoPass));
    EXPECT_EQ(state().lastResult, 0);
    for (int f = 0; f < 4; ++f)
        EXPECT_EQ(readPixels(image, f), inverted(before[size_t(f)])) << f;
    EXPECT_EQ(record()->undoSlots[0].kind, -1);
    EXPECT_EQ(FrameUndoStateCount(), 0);
    EXPECT_FALSE(undoMark(image));
    EXPECT_EQ(RecordedText(), statement("VtFltLoPass(3, 10, 1)"));
}

// From 32000 frames on the positions are divided by count / 32000 + 1, so
// the total stays below 32000.
TEST_F(FilterEngineRange, LongRangesDivideTheProgress)
{
    struct Case {
        int frames;
        int divisor;
    };
    for (const Case c : {Case {31999, 1}, Case {32000, 2}, Case {40000, 2}}) {
        SCOPED_TRACE(c.frames);
        engineLog() = EngineLog {};
        const CORIMG image = CorImgCreateEx(1, 1, c.frames, IMC_GRAY, 0);
        ASSERT_GE(image, 0);
        view = OpenImageWindow(nullptr, image, nullptr, 0);
        ASSERT_NE(view, nullptr);
        setRange(image, 0, c.frames);
        standIn();
        apply(params(flt::kSobel), &recordProgress);
        EXPECT_EQ(state().lastResult, 0);
        ASSERT_GE(engineLog().progress.size(), 2u);
        EXPECT_EQ(engineLog().progress[1].code, PROGRESS_RANGE);
        EXPECT_EQ(engineLog().progress[1].b, c.frames / c.divisor);
        EXPECT_LT(engineLog().progress[1].b, 32000);
        const std::vector<int> positions = steps();
        ASSERT_EQ(positions.size(), size_t(c.frames));
        for (int i = 0; i < c.frames; i += 997)
            EXPECT_EQ(positions[size_t(i)], i / c.divisor) << i;
        EXPECT_EQ(positions.back(), (c.frames - 1) / c.divisor);
        CloseAllImages();
    }
}

// A range inside the sequence: its frames alone are filtered and kept for
// undo; the frames before it stay as they were.
TEST_F(FilterEngineRange, ARangeInsideTheSequenceFiltersItsFramesAlone)
{
    const CORIMG image = openImage(4, 4, IMC_GRAY, kFrames, 5);
    setRange(image, 3, 2);
    const auto before = framesOf(image, 5);
    standIn();
    apply(params(flt::kLoPass));
    EXPECT_EQ(state().lastResult, 0);
    EXPECT_EQ(engineLog().operatedFrames, std::vector<int>({3, 4}));
    EXPECT_EQ(record()->undoSlots[0].firstFrame, 3);
    EXPECT_EQ(record()->undoSlots[0].frameCount, 2);
    const auto after = framesOf(image, 5);
    for (int f = 0; f < 3; ++f)
        EXPECT_EQ(after[size_t(f)], before[size_t(f)]) << f;
    EXPECT_EQ(after[3], inverted(before[3]));
    EXPECT_EQ(after[4], inverted(before[4]));
    EXPECT_EQ(UndoCommand(UNDO_COMMAND_FIRST, record()), 1);
    EXPECT_EQ(framesOf(image, 5), before);
}

// The undo state of a range with an area of interest covers the area's
// bounds; the pixels outside stay as they were.
TEST_F(FilterEngineRange, AnAreaOfInterestLimitsTheUndoStateOfTheRange)
{
    const CORIMG image = openImage(12, 10, IMC_GRAY, kFrames, 3);
    setRange(image, 0, 3);
    setRectAoi(2, 3, 8, 7);
    SendMessage(frame, MSG_APP_REQUEST, REQ_GET_AOI, 0);
    const auto before = framesOf(image, 3);
    standIn();
    apply(params(flt::kLoPass));
    EXPECT_EQ(state().lastResult, 0);
    EXPECT_EQ(record()->undoSlots[0].kind, 2);
    const RECT& area = record()->undoSlots[0].area;
    EXPECT_EQ(area.left, 2);
    EXPECT_EQ(area.top, 3);
    EXPECT_EQ(area.right, 8);
    EXPECT_EQ(area.bottom, 7);
    for (int f = 0; f < 3; ++f) {
        const std::vector<double> now = readPixels(image, f);
        for (int y = 0; y < 10; ++y)
            for (int x = 0; x < 12; ++x) {
                const double was = before[size_t(f)][size_t(y * 12 + x)];
                const bool inside = x >= 2 && x <= 8 && y >= 3 && y <= 7;
                ASSERT_EQ(now[size_t(y * 12 + x)], inside ? 255 - was : was) << f << " " << x << "," << y;
            }
    }
    EXPECT_EQ(UndoCommand(UNDO_COMMAND_FIRST, record()), 1);
    EXPECT_EQ(framesOf(image, 3), before);
}

// The filters that make a new image gather the range's results into one
// image shown after the last frame; a cancel or a failure shows none.
TEST_F(FilterEngineRange, NewImagesOfARangeAreGatheredIntoOne)
{
    struct Case {
        const char* name;
        int cancelAt;
        int failCode;
        bool shown;
        std::string recorded;
    };
    const Case cases[] = {
        {"whole range", -1, 0, true, "VtFltReduce(128, 0)"},
        {"cancelled", 1, 0, false, "VtFltReduce(128, 0)"},
        {"filter fails", -1, COR_ERR_NO_MEMORY, false, ""},
        {"area fails", -1, 1, false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        engineLog() = EngineLog {};
        ResetStatementBuffer();
        const CORIMG image = openImage(6, 4, IMC_GRAY, kFrames, 5);
        setRange(image, 1, 3);
        const auto before = framesOf(image, 5);
        const int images = imageCount();
        standIn();
        engineLog().cancelAtStep = c.cancelAt;
        if (c.failCode) {
            hook->failFrame = 2;
            hook->failCode = c.failCode;
        }
        apply(params(flt::kReduce), &recordProgress);
        EXPECT_EQ(imageCount(), images + (c.shown ? 1 : 0));
        EXPECT_EQ(framesOf(image, 5), before);
        EXPECT_EQ(record(view)->undoSlots[0].kind, -1);
        EXPECT_EQ(RecordedText(), c.recorded.empty() ? "" : statement(c.recorded));
        if (c.shown) {
            const CORIMG made = static_cast<CORIMG>(SendMessage(frame, MSG_APP_REQUEST, REQ_ACTIVE_IMAGE, 0));
            ASSERT_NE(made, image);
            LONG frames = 0;
            CorImgControl(made, COR_CTL_FRAME_COUNT, 0, 0, &frames);
            ASSERT_EQ(frames, 3);
            for (int f = 0; f < 3; ++f)
                EXPECT_EQ(readPixels(made, f), before[size_t(f + 1)]) << f;
        }
        CloseAllImages();
        resetHook();
    }
}

// A new image takes the image's properties and, frame for frame, those of
// the source frame it was made from (here an 8-byte frame block and a
// 4-byte image block the properties carry).
TEST_F(FilterEngineRange, NewImagesTakeThePropertiesOfTheirSourceFrames)
{
    struct Case {
        const char* name;
        bool range;
        std::vector<int> sources; // the source frame of each new frame
    };
    const Case cases[] = {
        {"range 1..3", true, {1, 2, 3}},
        {"range off, current frame 2", false, {2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const CORIMG image = openImage(6, 4, IMC_GRAY, kFrames, 5);
        const LONG imageValue = 77;
        ASSERT_EQ(CorImgSetData(image, &imageValue, sizeof imageValue, -868), 0);
        for (int f = 0; f < 5; ++f) {
            const LONG frameValue[2] = {1000 + f, 2000 + f};
            ASSERT_EQ(CorImgSetFrameData(image, frameValue, sizeof frameValue, -879, f), 0);
        }
        engineLog() = EngineLog {};
        if (c.range) {
            setRange(image, 1, 3);
        } else {
            setRange(image, 0, 5, 0);
            CorImgControl(image, COR_CTL_SET_CURRENT_FRAME, 2, 0, nullptr);
        }
        standIn();
        apply(params(flt::kExtractBkgnd));
        EXPECT_EQ(state().lastResult, 0);
        const CORIMG made = static_cast<CORIMG>(SendMessage(frame, MSG_APP_REQUEST, REQ_ACTIVE_IMAGE, 0));
        ASSERT_NE(made, image);
        LONG got = 0;
        EXPECT_EQ(CorImgGetData(made, -868, &got), 0);
        EXPECT_EQ(got, imageValue);
        for (size_t k = 0; k < c.sources.size(); ++k) {
            LONG frameValue[2] = {};
            EXPECT_EQ(CorImgGetFrameData(made, -879, static_cast<int>(k), frameValue), 0) << k;
            EXPECT_EQ(frameValue[0], 1000 + c.sources[k]) << k;
            EXPECT_EQ(frameValue[1], 2000 + c.sources[k]) << k;
            EXPECT_EQ(readPixels(made, static_cast<int>(k)), readPixels(image, c.sources[k])) << k;
        }
        CloseAllImages();
    }
}

// The progress text is cut to 80 bytes, never inside a character: a kernel
// file's name of 100 three-byte characters gives 26 of them.
TEST_F(FilterEngineRange, TheProgressTextIsCutOnACharacterBoundary)
{
    std::string name;
    for (int i = 0; i < 100; ++i)
        name += "ｶ";
    std::strcpy(state().kernelName, name.c_str());
    const CORIMG image = openImage(4, 4, IMC_GRAY, kFrames, 2);
    setRange(image, 0, 2);
    standIn();
    apply(params(flt::kUserErodeFile), &recordProgress);
    ASSERT_FALSE(engineLog().progress.empty());
    EXPECT_EQ(engineLog().progress.front().code, PROGRESS_BEGIN);
    EXPECT_EQ(engineLog().progress.front().text, name.substr(0, 26 * 3));
}

// With the filters' own operations: a range of a sequence is filtered frame
// by frame with the same result as each frame alone.
TEST_F(FilterEngineRange, EachFrameOfARangeIsFilteredAsAFrameAlone)
{
    if (!operationsBuilt())
        GTEST_SKIP() << "the filters' operations are not in the library yet";
    const PixelRule spots = [](int x, int y, int f) { return (x * 7 + y * 3 + f * 5) % 11 == 0 ? 250 : 30; };
    const CORIMG single = CorImgCreateEx(9, 7, 3, IMC_GRAY, 0);
    for (int f = 0; f < 3; ++f)
        writePixels(single, 9, 7, f, IMC_GRAY, spots);
    std::vector<std::vector<double>> alone;
    for (int f = 0; f < 3; ++f) {
        CORAREA area = CorImgOpenFrameArea(single, COR_ACCESS_READWRITE, nullptr, f);
        flt::FilterParams p = params(flt::kMedian);
        CORIMG none = -1;
        ASSERT_EQ(e->runOperation(area, p, state(), nullptr, &none, flt::RunOptions {}), 0);
        CorImgCloseArea(area);
        alone.push_back(readPixels(single, f));
    }
    CorImgFree(single);
    const CORIMG image = openImage(9, 7, IMC_GRAY, spots, 3);
    setRange(image, 0, 3);
    apply(params(flt::kMedian));
    EXPECT_EQ(state().lastResult, 0);
    EXPECT_EQ(framesOf(image, 3), alone);
    EXPECT_EQ(RecordedText(), statement("VtFltMedian(3, 1)"));
}

} // namespace range_cases
} // namespace flttest
