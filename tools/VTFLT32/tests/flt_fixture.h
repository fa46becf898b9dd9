// The filter tool loaded into the program as the program loads it, with a
// main frame and image windows, and the tool's inner operations reached
// through its table of entries (FltTestEntries): images drawn pixel by
// pixel, filtered, and the recorded statements read back.
#pragma once

#include "frame_fixture.h"
#include "model/record.h"
#include "requests/dispatch.h"
#include "ui/imagewin.h"
#include "vtmcall32.h"
#include "vtproto/appmsg.h"
#include "vtproto/apprequest.h"

#include "corimg.h"
#include "flt.h"
#include "opxaoi.h"
#include "testentries.h"

#include <vtsys/harness.h>
#include <vtsys/winbase.h>
#include <vtsys/winuser.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace flttest {

// One sample of an image: grey types take v, colour types v on all three
// channels.
using PixelRule = std::function<double(int x, int y, int frame)>;

inline int channelsOf(int type)
{
    return type == IMC_RGB || type == IMC_RGB36 || type == IMC_RGB48 ? 3 : 1;
}

inline void writePixels(CORIMG image, int width, int height, int frame, int type, const PixelRule& rule)
{
    CORAREA area = CorImgOpenFrameArea(image, COR_ACCESS_READWRITE, nullptr, frame);
    ASSERT_NE(area, nullptr);
    const int channels = channelsOf(type);
    for (int y = 0; y < height; ++y) {
        void* row = CorImgGetRowPtr(area, y);
        ASSERT_NE(row, nullptr);
        for (int x = 0; x < width; ++x) {
            const double v = rule(x, y, frame);
            for (int c = 0; c < channels; ++c) {
                const size_t i = size_t(x) * size_t(channels) + size_t(c);
                switch (type) {
                case IMC_GRAY:
                case IMC_RGB:
                case IMC_PALETTE:
                case IMC_BILEVEL:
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

// The samples of one frame as doubles, row after row (channels interleaved).
inline std::vector<double> readPixels(CORIMG image, int frame = 0)
{
    std::vector<double> out;
    CORAREA area = CorImgOpenFrameArea(image, COR_ACCESS_READ, nullptr, frame);
    if (!area)
        return out;
    SHORT size[2] = {};
    CorImgAreaInfo(area, 20, 0, 0, size);
    LONG type = -1;
    CorImgControl(image, COR_CTL_TYPE, 0, 0, &type);
    const int channels = channelsOf(static_cast<int>(type));
    for (int y = 0; y < size[1]; ++y) {
        const void* row = CorImgGetRowPtr(area, y);
        for (int i = 0; i < size[0] * channels; ++i) {
            switch (type) {
            case IMC_GRAY:
            case IMC_RGB:
            case IMC_PALETTE:
            case IMC_BILEVEL:
                out.push_back(static_cast<const uint8_t*>(row)[i]);
                break;
            case IMC_FLOAT:
                out.push_back(static_cast<const float*>(row)[i]);
                break;
            default:
                out.push_back(static_cast<const uint16_t*>(row)[i]);
                break;
            }
        }
    }
    CorImgCloseArea(area);
    return out;
}

class FilterTool : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(openImageFrame(frame));
        ShowWindow(frame, SW_SHOW);
        ASSERT_EQ(InitIpcPrivate(frame, nullptr), 1);
        SetMacroCommandHandler(&DispatchMacroCommand);
        module = LoadLibrary("VTFLT32");
        ASSERT_NE(module, nullptr);
        using Table = const flt::TestEntries* (*)();
        auto table = reinterpret_cast<Table>(GetProcAddress(module, "FltTestEntries"));
        ASSERT_NE(table, nullptr);
        e = table();
        SetRecordingFlag(1);
        ResetStatementBuffer();
        vtsys::harness::clearShownMessageBoxes();
    }

    void TearDown() override
    {
        vtsys::harness::setMessageBoxResponder(nullptr);
        SetRecordingFlag(0);
        if (e) {
            if (flt::FilterToolState* s = e->findState(frame))
                if (s->sheet)
                    e->closeSheet(*s);
            e->releaseState(frame);
        }
        CloseAllImages();
        SetMacroCommandHandler(nullptr);
        CloseIpc();
        ClearToolEventTable();
        closeMainFrame(frame);
        if (module)
            FreeLibrary(module);
    }

    // An image drawn by the rule, shown in a window that becomes the active
    // one.
    CORIMG openImage(int width, int height, int type, const PixelRule& rule, int frames = 1)
    {
        const CORIMG image = CorImgCreateEx(width, height, frames, type, 0);
        EXPECT_GE(image, 0);
        if (image < 0)
            return -1;
        for (int f = 0; f < frames; ++f)
            writePixels(image, width, height, f, type, rule);
        view = OpenImageWindow(nullptr, image, nullptr, 0);
        EXPECT_NE(view, nullptr);
        EXPECT_EQ(SendMessage(frame, MSG_APP_REQUEST, REQ_ACTIVE_IMAGE, 0), image);
        return image;
    }

    // Command `number` with `request` through the tool's macro entry
    // `entry`, as the macro host calls it (with a progress callback pointer
    // to null); `missing` when the tool has no such entry, a failure.
    LONG macroCommand(const char* entry, int number, MacroRequest& request, LONG missing = 0)
    {
        using Exec = int(WINAPI*)(HWND, int, void*, ProgressCallback*);
        auto exec = reinterpret_cast<Exec>(GetProcAddress(module, entry));
        EXPECT_NE(exec, nullptr) << entry;
        if (!exec)
            return missing;
        ProgressCallback progress = nullptr;
        return exec(frame, number, &request, &progress);
    }

    flt::FilterToolState& state()
    {
        flt::FilterToolState* s = e->getOrCreateState(frame);
        EXPECT_NE(s, nullptr);
        return *s;
    }

    // The statements recorded since the last reset, as the recorder keeps
    // them ("\tret = ...\n" for kind 0).
    static std::string statement(const std::string& text) { return "\tret = " + text + "\n"; }

    HWND frame = nullptr;
    HWND view = nullptr;
    HMODULE module = nullptr;
    const flt::TestEntries* e = nullptr;
};

} // namespace flttest
