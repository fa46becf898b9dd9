// The image-window rows of the application requests on a window that is an
// image window, and on one that is not.
#include "vtproto/appmsg.h"
#include "vtproto/apprequest.h"
#include "request_fixture.h"
#include "requests/imagewin.h"
#include "test_paths.h"

#include <vttest/serving_run.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace {

class ImageWindowRequests : public ImageWindowRequestFixture { };

TEST_F(ImageWindowRequests, HandlesAndIdsOfTheActiveAndOfANamedWindow)
{
    record->docId = 0x8001;
    record->zoom = -4;
    record->originX = 12;
    record->originY = 34;
    EXPECT_EQ(send(REQ_ACTIVE_IMAGE), record->image);
    EXPECT_EQ(send(REQ_WINDOW_IMAGE, view), record->image);
    EXPECT_EQ(send(REQ_WINDOW_ZOOM, 0), -4);
    EXPECT_EQ(send(REQ_WINDOW_DOC_ID, 0), 0x8001); // zero-extended
    EXPECT_EQ(send(REQ_WINDOW_ORIGIN, view), (34 << 16) | 12);
    EXPECT_EQ(send(REQ_VIEW_GEOMETRY, 0), reinterpret_cast<LRESULT>(&record->originX));
    // The frame window carries no record.
    for (WPARAM code : {REQ_WINDOW_IMAGE, REQ_WINDOW_ZOOM, REQ_WINDOW_DOC_ID, REQ_WINDOW_ORIGIN})
        EXPECT_EQ(send(code, frame), -1) << code;
    EXPECT_EQ(send(REQ_VIEW_GEOMETRY, frame), 0);
}

// The addresses these requests answer mean nothing to another process and
// would show it where our code and data lie: it gets the failure value.
TEST_F(ImageWindowRequests, AddressAnswersAreNotGivenToAnotherProcess)
{
    const std::string peer = "'" + testBinaryFolder() + "wire_peer' send " + std::to_string(vtHandleId(frame)) + " "
        + std::to_string(MSG_APP_REQUEST) + " ";
    for (const WPARAM code : {REQ_VIEW_GEOMETRY, REQ_GET_PROGRESS_CALLBACK}) {
        int status = -1;
        EXPECT_EQ(vttest::runServing(peer + std::to_string(code) + " 0", 20, &status), "1 0 \n") << code;
        EXPECT_EQ(status, 0);
    }
    // Inside the process they are answered.
    EXPECT_EQ(send(REQ_VIEW_GEOMETRY, 0), reinterpret_cast<LRESULT>(&record->originX));
    EXPECT_NE(send(REQ_GET_PROGRESS_CALLBACK, 0), 0);
}

TEST_F(ImageWindowRequests, WindowRectTellsWhetherThereIsAnAoi)
{
    struct {
        HWND window;
        RECT rect;
    } request {nullptr, {}};
    EXPECT_EQ(send(REQ_WINDOW_RECT, &request), 0);
    EXPECT_EQ(request.rect.right, kWidth - 1);
    SetWindowAoiType(view, 1);
    SetWindowRect(view, RECT {2, 3, 4, 5});
    EXPECT_EQ(send(REQ_WINDOW_RECT, &request), 1);
    EXPECT_EQ(request.rect.right, 4);
    RECT active {};
    send(REQ_ACTIVE_IMAGE_RECT, &active);
    EXPECT_EQ(active.bottom, 5);
}

TEST_F(ImageWindowRequests, UndoRequestsSaveAndReportSlots)
{
    programSettings().prfUndoBuffers = 4;
    struct {
        const char* name;
        RECT area;
        HWND window;
    } save {"Filter", {0, 0, 7, 7}, nullptr};
    EXPECT_EQ(send(REQ_SAVE_UNDO, &save), 0);
    EXPECT_EQ(record->undoSlots[0].kind, 1);
    EXPECT_EQ(send(REQ_UNDO_SLOT_STATE, 0), 0); // saved, not undone
    EXPECT_EQ(send(REQ_UNDO_SLOT_STATE, 5), -3);
    EXPECT_EQ(send(REQ_UNDO_SLOT_VALID, 0), 1);
    EXPECT_EQ(send(REQ_UNDO_SLOT_VALID, 1), 0);
    save.window = frame; // not an image window: nothing saved
    send(REQ_SAVE_UNDO_EX, &save);
    EXPECT_EQ(record->undoSlots[1].kind, -1);
    EXPECT_EQ(send(REQ_CLEAR_UNDO, view), 0);
    EXPECT_EQ(record->undoSlots[0].kind, -1);
}

TEST_F(ImageWindowRequests, OffsetsAndPrintSettingsCopyTheRecord)
{
    record->displayRect = RECT {1, 2, 3, 4};
    int32_t offsets[4] = {};
    EXPECT_EQ(send(REQ_WINDOW_OFFSETS, offsets), 0);
    EXPECT_EQ(offsets[3], 4);
    uint32_t block[18];
    for (uint32_t i = 0; i < 18; ++i)
        block[i] = i * 3;
    send(REQ_SET_PRINT_SETTINGS, block);
    uint32_t back[18] = {};
    send(REQ_GET_PRINT_SETTINGS, back);
    EXPECT_EQ(back[17], 51u);
}

TEST_F(ImageWindowRequests, WithoutAnActiveImageWindowTheFailureAnswersStay)
{
    SetActiveImageWindow(nullptr);
    EXPECT_EQ(send(REQ_ACTIVE_IMAGE), -1);
    EXPECT_EQ(send(REQ_UNDO_SLOT_STATE, 0), -1);
    EXPECT_EQ(send(REQ_WINDOW_OFFSETS, 0), -1);
    EXPECT_EQ(send(REQ_GET_AOI), 0);
    // A named window still answers.
    EXPECT_EQ(send(REQ_WINDOW_IMAGE, view), record->image);
}

} // namespace
