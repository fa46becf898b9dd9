// The change stamp of a frame (CorImgChangeStamp): the same while nothing
// may have written the frame, another after every way its samples change,
// refused while a writer's area is open, and answered with an error for a
// bad image, frame or pointer.
#include "corimg.h"
#include "corimg_changes.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <vector>

namespace {

// Reads the stamp of one frame; -1 stands for the current frame. The check inside doesn't stop the
// test, so a refused call is reported and the 0 set beforehand may be what comes back.
uint64_t stampOf(CORIMG image, int frame = -1)
{
    uint64_t stamp = 0;
    EXPECT_EQ(CorImgChangeStamp(image, frame, &stamp), 0);
    return stamp;
}

// The area is closed before returning because a stamp is refused while a writer is open. The 16
// bytes fill one row of the 16-pixel grey images used below.
void writeRow(CORIMG image, int frame, BYTE value)
{
    CORAREA area = CorImgOpenFrameArea(image, COR_ACCESS_READWRITE, nullptr, frame);
    ASSERT_NE(area, nullptr);
    std::vector<BYTE> row(16, value);
    ASSERT_EQ(CorImgWriteRow(area, 2, row.data(), 0), 0);
    CorImgCloseArea(area);
}

TEST(ChangeStamp, EveryWayTheSamplesChangeGivesAnotherStamp)
{
    struct Case {
        const char* name;
        std::function<void(CORIMG)> change;
        // Whether the stamp of the current frame must differ afterwards. Opening for writing
        // counts even if nothing is written.
        bool changes;
    };
    const Case cases[] = {
        {"a read-only area opened and closed",
            [](CORIMG image) { CorImgCloseArea(CorImgOpenArea(image, COR_ACCESS_READ, nullptr)); }, false},
        {"the image's tags and text", [](CORIMG image) { CorImgControl(image, 24, 1, 0, nullptr); }, false},
        {"a row written", [](CORIMG image) { writeRow(image, 0, 9); }, true},
        {"a writable area opened and closed unwritten",
            [](CORIMG image) { CorImgCloseArea(CorImgOpenArea(image, COR_ACCESS_READWRITE, nullptr)); }, true},
        {"an undo state restored",
            [](CORIMG image) {
                const LONG state = CorImgUndoSave(image, nullptr, 0);
                ASSERT_GT(state, 0);
                // The comma runs the write first, so this is the stamp of the frame holding 77s.
                // The restored frame must match neither this stamp nor the one from before the
                // save, although its samples are back.
                const uint64_t written = (writeRow(image, 0, 77), stampOf(image));
                ASSERT_EQ(CorImgUndoRestore(state, nullptr), 0);
                EXPECT_NE(stampOf(image), written);
                CorImgUndoFree(image, state);
            },
            true},
        {"another frame made current",
            [](CORIMG image) { ASSERT_EQ(CorImgControl(image, COR_CTL_SET_CURRENT_FRAME, 1, 0, nullptr), 0); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const CORIMG image = CorImgCreate(16, 8, IMC_GRAY, 0);
        ASSERT_GE(image, 0);
        // Gives the last case a second frame to make current.
        ASSERT_EQ(CorImgInsertFrames(image, 1, 1, 0), 0);
        const uint64_t before = stampOf(image);
        EXPECT_EQ(stampOf(image, 0), before);
        // Both frames are blank, yet their stamps differ: equal samples don't mean equal stamps.
        // That is why switching frames changes the stamp read through -1.
        EXPECT_NE(stampOf(image, 1), before);
        // An ASSERT inside the lambda leaves only the lambda; this wrapper ends the test as well.
        ASSERT_NO_FATAL_FAILURE(c.change(image));
        if (c.changes) {
            EXPECT_NE(stampOf(image), before);
        } else {
            EXPECT_EQ(stampOf(image), before);
        }
        CorImgFree(image);
    }
}

TEST(ChangeStamp, RefusedWhileAWriterIsOpenAndForBadArguments)
{
    const CORIMG image = CorImgCreate(16, 8, IMC_RGB, 0);
    ASSERT_GE(image, 0);
    uint64_t stamp = 0;
    CORAREA writer = CorImgOpenArea(image, COR_ACCESS_READWRITE, nullptr);
    ASSERT_NE(writer, nullptr);
    EXPECT_EQ(CorImgChangeStamp(image, -1, &stamp), COR_ERR_BAD_OPERATION);
    CorImgCloseArea(writer);
    // Closing the writer lifts the refusal, so the errors that follow come from the arguments
    // alone.
    EXPECT_EQ(CorImgChangeStamp(image, -1, &stamp), 0);
    // With one frame, 1 is just past the end, and -2 is just below the accepted -1.
    EXPECT_EQ(CorImgChangeStamp(image, 1, &stamp), COR_ERR_BAD_PARAMETER);
    EXPECT_EQ(CorImgChangeStamp(image, -2, &stamp), COR_ERR_BAD_PARAMETER);
    EXPECT_EQ(CorImgChangeStamp(image, 0, nullptr), COR_ERR_BAD_PARAMETER);
    CorImgFree(image);
    EXPECT_EQ(CorImgChangeStamp(image, -1, &stamp), COR_ERR_BAD_IMAGE);
}

} // namespace
