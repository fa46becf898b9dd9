// Counted objects on image windows of the program itself: a main frame, grey
// images made from masks, the Count/Size tool loaded as the program loads
// it, records attached to the images as the tool keeps them, and what the
// windows show read back from their surfaces.
#pragma once

#include "blob.h"
#include "frame_fixture.h"
#include "ui/imagewin.h"
#include "ui/zoom.h"
#include "vtproto/appmsg.h"
#include "vtproto/apprequest.h"

#include "corimg.h"
#include "opxblb.h"

#include <vtsys/harness.h>
#include <vtsys/winbase.h>
#include <vtsys/wingdi.h>
#include <vtsys/winuser.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace blobdraw {

constexpr uint8_t kObjectValue = 200;

// A grey picture: 0 background, kObjectValue on the object pixels.
struct Mask {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> pixels;

    Mask(int w, int h)
        : width(w)
        , height(h)
        , pixels(static_cast<size_t>(w) * static_cast<size_t>(h), 0)
    {
    }
    bool at(int x, int y) const
    {
        return x >= 0 && y >= 0 && x < width && y < height
            && pixels[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)] != 0;
    }
    void set(int x, int y)
    {
        pixels[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)] = kObjectValue;
    }
    void box(int left, int top, int right, int bottom) // inclusive
    {
        for (int y = top; y <= bottom; ++y)
            for (int x = left; x <= right; ++x)
                set(x, y);
    }
    // Whether an object pixel has a 4-neighbour outside the object.
    bool boundary(int x, int y) const
    {
        return at(x, y) && (!at(x - 1, y) || !at(x + 1, y) || !at(x, y - 1) || !at(x, y + 1));
    }
};

// Range colours are kept as blue, green, red.
inline void setColour(blob::RangeRecord& range, COLORREF colour)
{
    range.colour[0] = GetBValue(colour);
    range.colour[1] = GetGValue(colour);
    range.colour[2] = GetRValue(colour);
}

inline COLORREF rgbOf(uint32_t bgra)
{
    return RGB((bgra >> 16) & 0xFF, (bgra >> 8) & 0xFF, bgra & 0xFF);
}

class BlobWindowFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(openImageFrame(frame));
        ShowWindow(frame, SW_SHOW);
        module = LoadLibrary("VTBLOB32");
        ASSERT_NE(module, nullptr);
        auto entries = reinterpret_cast<const blob::EngineEntries* (*)()>(GetProcAddress(module, "BlobEngineEntries"));
        ASSERT_NE(entries, nullptr);
        toolState = &entries()->tool();
        clientProc = reinterpret_cast<ToolClientProc>(GetProcAddress(module, "BlobClientProc"));
        ASSERT_NE(clientProc, nullptr);
        // A macro command the tool does not serve registers its client.
        auto macroEntry = reinterpret_cast<MacroExecFunctionProc>(GetProcAddress(module, "MacroExecFunction"));
        ASSERT_NE(macroEntry, nullptr);
        macroEntry(frame, 1, nullptr, nullptr);
        ASSERT_GE(tool().slot, 0);
    }

    // The records are the test's: taken off the images before their
    // windows close, so that closing frees nothing of them twice.
    void releaseRecords()
    {
        for (Attached& a : attached) {
            if (blobRecordOf(a.image) == a.record)
                CorImgDeleteData(a.image, BLOB_STATE_TAG);
            for (LONG set : a.record->sets)
                if (set > 0)
                    OpxBlbFreeSet(set);
            CorImgFreeMem(a.record);
        }
        attached.clear();
    }

    void closeImages()
    {
        releaseRecords();
        CloseAllImages();
    }

    void TearDown() override
    {
        releaseRecords();
        if (module) {
            blob::Tool& t = tool();
            t.splitDialog = nullptr;
            t.mainWindow = nullptr;
            t.objectWindow = nullptr;
            t.pickWaiting = false;
            t.rangeSelection = false;
            t.externalDc = nullptr;
            t.selObject = t.selRange = 0;
        }
        vtsys::harness::setPopupMenuResponder(nullptr);
        CloseAllImages();
        BroadcastToolEvent(frame, 1, TE_APP_EXIT, 0, 0);
        ClearToolEventTable();
        closeMainFrame(frame);
        if (module)
            FreeLibrary(module);
    }

    blob::Tool& tool() { return *toolState; }

    // A window showing `mask` as a grey image.
    HWND openMask(const Mask& mask, CORIMG* imageOut = nullptr)
    {
        CORIMG image = CorImgCreateEx(mask.width, mask.height, 1, IMC_GRAY, 0);
        EXPECT_GE(image, 0);
        CORAREA area = CorImgOpenArea(image, COR_ACCESS_READWRITE, nullptr);
        for (int y = 0; y < mask.height; ++y)
            CorImgWriteRow(area, y, &mask.pixels[static_cast<size_t>(y) * static_cast<size_t>(mask.width)], 0);
        CorImgCloseArea(area);
        HWND window = OpenImageWindow(nullptr, image, nullptr, 0);
        EXPECT_NE(window, nullptr);
        if (imageOut)
            *imageOut = image;
        return window;
    }

    // The objects of the image (the pixels above 100) counted into range 0
    // of a new record attached to the image, drawn in `colour`.
    blob::CountState* attachCount(CORIMG image, int outlineMode, COLORREF colour = RGB(0, 255, 0))
    {
        auto* record = static_cast<blob::CountState*>(CorImgAlloc(66, sizeof(blob::CountState)));
        EXPECT_NE(record, nullptr);
        record->rangeCount = 1;
        record->showMeasureGraphics = 1;
        record->drawScale = 1.0f;
        record->outlineMode = outlineMode;
        record->ranges[0].low[0] = 100;
        record->ranges[0].high[0] = 255;
        setColour(record->ranges[0], colour);
        const LONG set = OpxBlbCreateSet();
        EXPECT_GT(set, 0);
        double bounds[2] = {100, 255};
        OpxBlbParam(set, 13, 0, 0, bounds);
        OpxBlbParam(set, 14, 1, 0, nullptr);
        CORAREA area = CorImgOpenArea(image, COR_ACCESS_READ, nullptr);
        EXPECT_EQ(OpxBlbCount(area, set, 0), 0);
        CorImgCloseArea(area);
        record->sets[0] = set;
        CorImgSetLocalData(image, &record, static_cast<LONG>(sizeof record), BLOB_STATE_TAG, -1);
        attached.push_back({image, record});
        return record;
    }

    static blob::CountState* blobRecordOf(CORIMG image)
    {
        LONG size = 0;
        if (CorImgGetDataSize(image, BLOB_STATE_TAG, &size) != 0 || size != static_cast<LONG>(sizeof(void*)))
            return nullptr;
        blob::CountState* record = nullptr;
        CorImgGetData(image, BLOB_STATE_TAG, &record);
        return record;
    }

    // The window paints; the tool's client procedure draws over the image.
    static void repaint(HWND window)
    {
        InvalidateRect(window, nullptr, FALSE);
        UpdateWindow(window);
        vtsys::harness::pumpPending();
    }

    POINT toWindow(HWND window, POINT imagePoint) const
    {
        POINT out {};
        PointListRequest r {window, &imagePoint, &out, 1};
        SendMessage(frame, MSG_APP_REQUEST, REQ_POINTS_TO_WINDOW, reinterpret_cast<LPARAM>(&r));
        return out;
    }

    // The colour the window shows at the top-left corner of image pixel p,
    // plus (dx, dy) window pixels.
    COLORREF shownAt(HWND window, int x, int y, int dx = 0, int dy = 0) const
    {
        const POINT w = toWindow(window, POINT {x, y});
        return vtsys::harness::readPixel(window, w.x + dx, w.y + dy);
    }

    int client(HWND window, int flag, UINT event, WPARAM wParam, LPARAM lParam)
    {
        return clientProc(window, tool().slot, flag, event, wParam, lParam);
    }

    struct Attached {
        CORIMG image;
        blob::CountState* record;
    };

    HWND frame = nullptr;
    HMODULE module = nullptr;
    blob::Tool* toolState = nullptr;
    ToolClientProc clientProc = nullptr;
    std::vector<Attached> attached;
};

} // namespace blobdraw
