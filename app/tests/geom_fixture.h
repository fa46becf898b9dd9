// An image window made by hand for the view-geometry tests: a view whose
// class reserves the record word, below a main frame, showing a grey image.
#pragma once

#include "frame_fixture.h"
#include "model/imagewin.h"
#include "model/record.h"
#include "ui/zoom.h"

#include <corimg.h>
#include <vtsys/harness.h>

#include <gtest/gtest.h>

#include <string>

// Paints and owns one hand-made image view below a main frame. SetUp builds the frame, the view
// and a record and joins them through the view's first window word; on WM_PAINT the window
// procedure takes the record back from there and hands the update rectangle to DrawImageArea. A
// test then calls showImage for an image and a layout and reads the statements with recorded().
// TearDown cuts the link before it frees anything.
inline LRESULT CALLBACK geomViewProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_PAINT) {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(window, &ps);
        if (ImageWindowRecord* r = GetImageWindowRecord(window))
            DrawImageArea(r, dc, ps.rcPaint.left, ps.rcPaint.top, ps.rcPaint.right, ps.rcPaint.bottom);
        EndPaint(window, &ps);
        return 0;
    }
    return DefWindowProc(window, message, wParam, lParam);
}

class GeomWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(openMainFrame(frame));
        WNDCLASS wc {};
        wc.lpfnWndProc = geomViewProc;
        // GetImageWindowRecord gives null for a class with fewer than 20 extra bytes, and the view
        // would then paint nothing.
        wc.cbWndExtra = 20;
        wc.hInstance = AppInstance();
        wc.lpszClassName = "GeomTestView";
        RegisterClass(&wc);
        SetWindowPos(frame, nullptr, 0, 0, 800, 600, SWP_NOZORDER);
        ShowWindow(frame, SW_SHOW);
        view = CreateWindow(
            "GeomTestView", "", WS_CHILD | WS_VISIBLE, 0, 0, 200, 150, frame, nullptr, AppInstance(), nullptr);
        ASSERT_NE(view, nullptr);
        record = AllocImageWindowRecord();
        ASSERT_NE(record, nullptr);
        record->view = view;
        record->opening = 0;
        record->rulerUnits = 2;
        SetWindowLongPtr(view, 0, reinterpret_cast<LONG_PTR>(record));
        SetRecordingFlag(1);
        ResetStatementBuffer();
    }
    void TearDown() override
    {
        SetRecordingFlag(0);
        if (view) {
            // The word is cleared first, so messages sent during DestroyWindow find no record.
            SetWindowLongPtr(view, 0, 0);
            DestroyWindow(view);
        }
        if (record) {
            // A test that never calls showImage leaves the -1 of the allocation here, and there is
            // nothing to free.
            if (record->image >= 0)
                CorImgFree(record->image);
            FreeImageWindowRecord(record);
        }
        closeMainFrame(frame);
    }
    // A grey image whose pixel (x, y) holds (x + 3 * y) & 255.
    void showImage(int width, int height, int type = IMC_GRAY)
    {
        record->image = CorImgCreate(width, height, type, 0);
        ASSERT_GE(record->image, 0);
        if (type == IMC_GRAY) {
            CORAREA area = CorImgOpenArea(record->image, COR_ACCESS_READWRITE, nullptr);
            for (int y = 0; y < height; ++y) {
                auto* row = static_cast<BYTE*>(CorImgGetRowPtr(area, y));
                // The sum wraps at 256: pixel (5, 10) holds 35, pixel (255, 1) holds 258 & 255 =
                // 2.
                for (int x = 0; x < width; ++x)
                    row[x] = static_cast<BYTE>((x + 3 * y) & 255);
            }
            CorImgCloseArea(area);
        }
        UpdateViewLayout(view, record, 0);
    }
    std::string recorded() const { return RecordedText(); }
    HWND frame = nullptr;
    HWND view = nullptr;
    ImageWindowRecord* record = nullptr;
};
