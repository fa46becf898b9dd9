// The Count/Size tool loaded into the program as the program loads it, with
// a main frame and one image window, and the tool's engine reached through
// its table of entries (BlobEngineEntries): images drawn pixel by pixel,
// counted, edited, and the recorded statements read back.
#pragma once

#include "frame_fixture.h"
#include "tool_in_program.h"
#include "model/aoistate.h"
#include "model/record.h"
#include "requests/dispatch.h"
#include "ui/imagewin.h"
#include "vtmcall32.h"
#include "vtproto/appmsg.h"
#include "vtproto/apprequest.h"
#include "vtutil/settings.h"

#include "blob.h"
#include "corimg.h"
#include "opxaoi.h"
#include "opxblb.h"

#include <vtsys/harness.h>
#include <vtsys/winbase.h>
#include <vtsys/winreg.h>
#include <vtsys/winuser.h>

#include <gtest/gtest.h>

#include <stdlib.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace enginetest {

// The table of test entries the tool library exports under `name` (null
// when it exports none).
template<typename Entries> const Entries* testEntries(HMODULE module, const char* name)
{
    using Table = const Entries* (*)();
    auto table = reinterpret_cast<Table>(GetProcAddress(module, name));
    return table ? table() : nullptr;
}

// One sample of an image: grey types take v, colour types v on all three
// channels.
using PixelRule = std::function<double(int x, int y)>;

inline void writePixels(CORIMG image, int width, int height, int type, const PixelRule& rule)
{
    CORAREA area = CorImgOpenArea(image, COR_ACCESS_READWRITE, nullptr);
    ASSERT_NE(area, nullptr);
    const int channels = type == IMC_RGB || type == IMC_RGB36 || type == IMC_RGB48 ? 3 : 1;
    for (int y = 0; y < height; ++y) {
        void* row = CorImgGetRowPtr(area, y);
        ASSERT_NE(row, nullptr);
        for (int x = 0; x < width; ++x) {
            const double v = rule(x, y);
            for (int c = 0; c < channels; ++c) {
                const size_t i = size_t(x) * size_t(channels) + size_t(c);
                switch (type) {
                case IMC_GRAY:
                case IMC_RGB:
                    static_cast<uint8_t*>(row)[i] = uint8_t(v);
                    break;
                case IMC_FLOAT:
                    static_cast<float*>(row)[i] = float(v);
                    break;
                default:
                    static_cast<uint16_t*>(row)[i] = uint16_t(v);
                    break;
                }
            }
        }
    }
    CorImgCloseArea(area);
}

// A rule of filled rectangles (inclusive) of one value on a background.
struct Box {
    int left, top, right, bottom;
    double value;
};

inline PixelRule boxes(std::vector<Box> list, double background = 0)
{
    return [list = std::move(list), background](int x, int y) {
        for (const Box& b : list)
            if (x >= b.left && x <= b.right && y >= b.top && y <= b.bottom)
                return b.value;
        return background;
    };
}

class CountTool : public ToolInProgram {
protected:
    CountTool()
        : ToolInProgram("VTBLOB32")
    {
    }

    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(openTool());
        const auto start = tool<InterfaceFunctionProc>("InterfaceFunction");
        ASSERT_NE(start, nullptr);
        // Code -1: the once-per-process start-up, no window.
        ASSERT_EQ(start(nullptr, frame, 0, 0, 0, -1, nullptr), 1);
        e = entries<blob::EngineEntries>("BlobEngineEntries");
        ASSERT_NE(e, nullptr);
        macro = tool<MacroExecFunctionProc>("MacroExecFunction");
        ASSERT_NE(macro, nullptr);
        resetDefaults();
        ResetStatementBuffer();
    }

    void TearDown() override
    {
        // Nobody registered the tool's client procedure here, which frees
        // the records when their windows close: the test frees them.
        for (CORIMG image : images)
            if (blob::CountState* r = e ? e->recordOf(image) : nullptr) {
                CorImgDeleteData(image, BLOB_STATE_TAG);
                e->freeCountState(r);
            }
        images.clear();
        closeTool();
    }

    // A fresh folder /tmp/vtblob-<stem>-* for the files a test writes;
    // empty when none could be made.
    static std::string freshFolder(const char* stem)
    {
        std::string pattern = std::string("/tmp/vtblob-") + stem + "-XXXXXX";
        return mkdtemp(pattern.data()) ? pattern : std::string();
    }

    // After a test whose macro entry started the tool as a program does:
    // the tool's end and its stored settings are not the next test's.
    void endStartedTool()
    {
        CloseAllImages();
        images.clear();
        BroadcastToolEvent(frame, 1, TE_APP_EXIT, 0, 0);
        if (HKEY root = OpenRootKey(frame, 1, KEY_ALL_ACCESS)) {
            RegDeleteTree(root, "ObjectCounting");
            CloseRootKey(root);
        }
    }

    // The default record as the tests start from it: one manual range
    // 128-255, measuring on, filtering off, objects replaced by a count.
    void resetDefaults()
    {
        blob::CountState& d = e->tool().defaults;
        for (LONG& s : d.sets)
            s = 0;
        std::memset(d.ranges, 0, sizeof d.ranges);
        std::memset(d.measEnabled, 0, sizeof d.measEnabled);
        d.rangeCount = 1;
        d.ranges[0].low[0] = 128;
        d.ranges[0].high[0] = 255;
        d.autoRange = 0;
        d.brightObjects = 0;
        d.minArea = 0;
        d.fillHoles = 0;
        d.smoothing = 0;
        d.convexHull = 0;
        d.cleanBorder = 0;
        d.connect8 = 0;
        d.measureObjects = 1;
        d.filterObjects = 0;
        d.overwrite = 1;
        d.outlineMode = 1;
        d.labelMode = 1;
        d.showMeasureGraphics = 1;
        d.drawScale = 1.0f;
        for (int id : {OPXBLB_M_AREA, OPXBLB_M_CENTRX, OPXBLB_M_CENTRY, OPXBLB_M_DENSITY})
            d.measEnabled[id] = 1;
        for (auto& pair : d.filterRange) {
            pair[0] = 0.0f;
            pair[1] = 1e30f;
        }
        e->tool().selObject = 0;
        e->tool().selRange = 0;
        e->tool().macroRange = 0;
    }

    blob::CountState& defaults() { return e->tool().defaults; }

    // An image drawn by the rule, shown in a window that becomes the active
    // one.
    CORIMG openImage(int width, int height, int type, const PixelRule& rule)
    {
        const CORIMG image = CorImgCreateEx(width, height, 1, type, 0);
        EXPECT_GE(image, 0);
        if (image < 0)
            return -1;
        writePixels(image, width, height, type, rule);
        view = OpenImageWindow(nullptr, image, nullptr, 0);
        EXPECT_NE(view, nullptr);
        images.push_back(image);
        EXPECT_EQ(SendMessage(frame, MSG_APP_REQUEST, REQ_ACTIVE_IMAGE, 0), image);
        return image;
    }

    // The 64 x 64 image with the 10 x 10 square of 200 at 20..29.
    CORIMG openSquare() { return openImage(64, 64, IMC_GRAY, boxes({{20, 20, 29, 29, 200}})); }

    blob::CountState* record() { return e->recordOf(images.empty() ? -1 : images.back()); }

    LONG objects(int range = 0)
    {
        blob::CountState* r = record();
        return r && r->sets[range] > 0 ? OpxBlbObjectCount(r->sets[range]) : -1;
    }

    static double measure(LONG set, int id, LONG object)
    {
        double v = -1;
        EXPECT_EQ(OpxBlbMeasure(set, id, object, &v), 0) << "measurement " << id;
        return v;
    }

    static LONG flags(LONG set, LONG object)
    {
        LONG f = -1;
        OpxBlbObjectAttr(set, 7, object, 0, &f);
        return f;
    }

    // A rectangular AOI on the active window, as the AOI tool leaves it.
    void setRectAoi(RECT r) { ApplyRectAoi(view, r); }

    static std::string statement(const std::string& text) { return "\tret = " + text + "\n"; }

    HWND view = nullptr;
    const blob::EngineEntries* e = nullptr;
    MacroExecFunctionProc macro = nullptr; // the tool's macro entry
    std::vector<CORIMG> images;
};

} // namespace enginetest
