// What the colour segmentation tool's tests share: the tool opened in the
// program for each test, images of every class made from a sample rule,
// the record of an image, the cells of its colour cube, a recorded
// statement, an oracle's answer, and the BASIC image the headless macro
// cases start from.
//
//   class SegProgram : public segsupport::SegToolTest {};
//   TEST_F(SegProgram, X) { const CORIMG image = openImage(IMC_RGB, 8, 4, rule); prop(image); ... }
//   const std::string answer = segsupport::capture("/usr/bin/python3 " + script, status);
//   const auto cells = segsupport::oracleLine(answer, "cells");
#pragma once

#include "batch_run.h"
#include "tool_in_program.h"

#include "corimg.h"
#include "model/toolevent.h"
#include "vtproto/segprop.h"
#include "vtproto/toolproto.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace segsupport {

using batch_run::capture;

// The numbers after `key` on its line of an oracle's answer ("key n n
// ..."); none without such a line.
inline std::optional<std::vector<long>> oracleLine(const std::string& answer, const std::string& key)
{
    std::istringstream lines(answer);
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream words(line);
        std::string word;
        words >> word;
        if (word != key)
            continue;
        std::vector<long> v;
        long x;
        while (words >> x)
            v.push_back(x);
        return v;
    }
    return std::nullopt;
}

inline int channelsOf(int type)
{
    return type == IMC_RGB || type == IMC_RGB36 || type == IMC_RGB48 ? 3 : 1;
}

// A sample of an image: channel `channel` of pixel (x, y), on the image's scale.
using Sample = std::function<double(int x, int y, int channel)>;

// A pixel of a picture read back from the screen or a bitmap, 0x00RRGGBB.
inline uint32_t rgb(int r, int g, int b)
{
    return uint32_t(r) << 16 | uint32_t(g) << 8 | uint32_t(b);
}

// A statement as the recorder writes it: a tab, "ret = ", the call, a new line.
inline std::string statement(const std::string& text)
{
    return "\tret = " + text + "\n";
}

// An image of `type` whose samples are `sample` (in no window).
inline CORIMG makeImage(int type, int width, int height, const Sample& sample)
{
    const CORIMG image = CorImgCreate(width, height, type, 0);
    EXPECT_GE(image, 0);
    CORAREA area = CorImgOpenArea(image, COR_ACCESS_READWRITE, nullptr);
    EXPECT_NE(area, nullptr);
    const int n = channelsOf(type);
    for (int y = 0; y < height; ++y) {
        void* row = CorImgGetRowPtr(area, y);
        for (int x = 0; x < width; ++x)
            for (int c = 0; c < n; ++c) {
                const double v = sample(x, y, c);
                const size_t i = size_t(x) * size_t(n) + size_t(c);
                if (type == IMC_FLOAT)
                    static_cast<float*>(row)[i] = float(v);
                else if (type == IMC_GRAY12 || type == IMC_GRAY16 || type == IMC_RGB36 || type == IMC_RGB48)
                    static_cast<uint16_t*>(row)[i] = uint16_t(v);
                else
                    static_cast<uint8_t*>(row)[i] = uint8_t(v);
            }
    }
    CorImgCloseArea(area);
    return image;
}

// The cells of a record's colour cube (`d` divisions) whose bit `k` is set.
inline std::vector<long> cellsOf(const CSegProp* p, int d, int k)
{
    std::vector<long> cells;
    if (!p || !p->cube)
        return cells;
    for (long i = 0; i < long(d) * d * d; ++i)
        if ((p->cube[i] >> k) & 1)
            cells.push_back(i);
    return cells;
}

// The colour segmentation tool in the program (its main frame and image
// windows in-process), opened for each test; at the test's end the
// program's exit as the program ends: the tool lets its client slot go
// before it is unloaded.
class SegToolTest : public ToolInProgram {
protected:
    SegToolTest()
        : ToolInProgram("VTSEG32")
    {
    }
    void SetUp() override { ASSERT_NO_FATAL_FAILURE(openTool("ColorSegmentation")); }
    void TearDown() override
    {
        BroadcastToolEvent(frame, 1, TE_APP_EXIT, 0, 0);
        closeTool();
    }

    // An image of `type` whose samples are `sample`, in a window of its own (active).
    CORIMG openImage(int type, int width, int height, const Sample& sample)
    {
        const CORIMG image = makeImage(type, width, height, sample);
        EXPECT_NE(OpenImageWindow(nullptr, image, nullptr, 0), nullptr);
        return image;
    }

    // An image opened as openImage opens it, with the tool's record made
    // (any command makes it); the record, and the image in `made`.
    CSegProp* openImageWithRecord(int type, int width, int height, const Sample& sample, CORIMG* made = nullptr)
    {
        const CORIMG image = openImage(type, width, height, sample);
        EXPECT_EQ(VtSegSetAttr(132, 3), 0);
        if (made)
            *made = image;
        CSegProp* p = prop(image);
        EXPECT_NE(p, nullptr);
        return p;
    }

    // The client point of image window `window` (null: the active one)
    // that shows image pixel (x, y).
    POINT clientPointOf(HWND window, int x, int y) const
    {
        POINT image {x, y}, client {};
        PointListRequest r {window, &image, &client, 1};
        SendMessage(frame, MSG_APP_REQUEST, REQ_POINTS_TO_WINDOW, reinterpret_cast<LPARAM>(&r));
        return client;
    }

    CORIMG activeImage() const { return CORIMG(SendMessage(frame, MSG_APP_REQUEST, REQ_ACTIVE_IMAGE, 0)); }

    // The tool's record of the image, or null.
    CSegProp* prop(CORIMG image) const
    {
        auto get = tool<CSegProp*(WINAPI*)(CORIMG)>("CSegGetProp");
        return get ? get(image) : nullptr;
    }
};

// The head of a headless macro: `doc` and `r`, and Sub Image(t), which
// makes the active image of class t, 8 x 4 pixels whose rows are 50, 100,
// 200 and 200 in every channel.
inline constexpr char kFourRowsImage[] = "Dim doc As Long, r As Long\r\n"
                                         "Sub Image(ByVal t As Integer)\r\n"
                                         " Dim hv As Long, i As Integer, n As Integer, whole(0 To 3) As Long, "
                                         "row(0 To 23) As Integer\r\n"
                                         " doc = VtWsCreate(8, 4, 72, t)\r\n"
                                         " n = 8: If t = IMC_RGB Then n = 24\r\n"
                                         " whole(2) = 8: whole(3) = 4\r\n"
                                         " hv = VtDocOpenVri(-3, 2, whole(0))\r\n"
                                         " For i = 0 To n - 1: row(i) = 50: Next i\r\n"
                                         " r = VtDocPutLine(hv, 0, row(0), 0)\r\n"
                                         " For i = 0 To n - 1: row(i) = 100: Next i\r\n"
                                         " r = VtDocPutLine(hv, 1, row(0), 0)\r\n"
                                         " For i = 0 To n - 1: row(i) = 200: Next i\r\n"
                                         " r = VtDocPutLine(hv, 2, row(0), 0)\r\n"
                                         " r = VtDocPutLine(hv, 3, row(0), 0)\r\n"
                                         " r = VtDocCloseVri(hv)\r\n"
                                         "End Sub\r\n";

} // namespace segsupport
