// A main frame with one image window made by hand: a view whose class keeps
// 20 extra bytes with the record in word 0, made the active image window.
#pragma once

#include "model/aoistate.h"
#include "app.h"
#include "frame_fixture.h"
#include "model/imagewin.h"
#include "model/record.h"
#include "model/settings.h"
#include "model/undo.h"

#include "corimg.h"
#include "opxaoi.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

// Gives each test a main frame, a view on a one-frame gray image and that view's record, and takes
// them down again afterwards. openView notes its windows in a list, so extra ones opened by a test
// are closed as well. The frame carries no image record, which lets tests use it for the refusal
// cases. The record pointer is valid only until TearDown closes the view.
class ImageWindowFixture : public ::testing::Test {
protected:
    static constexpr int kWidth = 64;
    static constexpr int kHeight = 48;

    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(openMainFrame(frame));
        saved = programSettings();
        // A window class stays registered for the whole process while each test gets a new fixture
        // object, so a second RegisterClass of this name would fail.
        static bool registered = false;
        if (!registered) {
            WNDCLASS wc {};
            wc.lpfnWndProc = DefWindowProc;
            wc.cbWndExtra = 20;
            wc.hInstance = AppInstance();
            wc.lpszClassName = "AoiUndoTestView";
            ASSERT_NE(RegisterClass(&wc), 0);
            registered = true;
        }
        view = openView(1);
        ASSERT_NE(view, nullptr);
        record = GetImageWindowRecord(view);
        ASSERT_NE(record, nullptr);
        SetActiveImageWindow(view);
        SetRecordingFlag(0);
        ResetStatementBuffer();
    }

    void TearDown() override
    {
        SetRecordingFlag(0);
        // Done before the views go, or the active window would name a destroyed one.
        SetActiveImageWindow(nullptr);
        for (HWND v : views)
            closeView(v);
        views.clear();
        programSettings() = saved;
        closeMainFrame(frame);
    }

    HWND openView(int frames)
    {
        const CORIMG image = CorImgCreateEx(kWidth, kHeight, frames, IMC_GRAY, 0);
        if (image < 0)
            return nullptr;
        ImageWindowRecord* r = AllocImageWindowRecord();
        if (!r) {
            CorImgFree(image);
            return nullptr;
        }
        HWND v = CreateWindowEx(
            0, "AoiUndoTestView", "", WS_CHILD | WS_VISIBLE, 0, 0, 200, 150, frame, nullptr, AppInstance(), nullptr);
        r->image = image;
        r->view = v;
        r->opening = 0;
        // Set only after creation, so messages sent during CreateWindowEx find no record in word
        // 0.
        SetWindowLongPtr(v, 0, reinterpret_cast<LONG_PTR>(r));
        views.push_back(v);
        return v;
    }

    static void closeView(HWND v)
    {
        ImageWindowRecord* r = GetImageWindowRecord(v);
        if (r) {
            // Undo data, AOI and image are freed while the record still exists. Word 0 is cleared
            // before DestroyWindow so that its messages cannot reach the record, which goes last.
            FreeAllUndo(r);
            FreeWindowAoi(r);
            CorImgFree(r->image);
            r->image = -1;
        }
        SetWindowLongPtr(v, 0, 0);
        DestroyWindow(v);
        FreeImageWindowRecord(r);
    }

    // Pixel of the window's image at (x, y) of a frame.
    int pixel(int x, int y, int frameIndex = 0)
    {
        const RECT one {x, y, x, y};
        CORAREA area = CorImgOpenFrameArea(record->image, COR_ACCESS_READ, &one, frameIndex);
        unsigned char value = 0;
        CorImgReadRow(area, 0, &value, 0);
        CorImgCloseArea(area);
        return value;
    }
    void fill(const RECT& r, unsigned char value, int frameIndex = 0)
    {
        CORAREA area = CorImgOpenFrameArea(record->image, COR_ACCESS_READWRITE, &r, frameIndex);
        // Both edges belong to the rectangle: left 2 and right 5 need 4 bytes. Rows are counted
        // from the area's top, not the image's.
        std::vector<unsigned char> row(static_cast<size_t>(r.right - r.left + 1), value);
        for (int y = 0; y <= r.bottom - r.top; ++y)
            CorImgWriteRow(area, y, row.data(), 0);
        CorImgCloseArea(area);
    }

    HWND frame = nullptr;
    HWND view = nullptr;
    ImageWindowRecord* record = nullptr;
    std::vector<HWND> views;
    ProgramSettings saved;
};
