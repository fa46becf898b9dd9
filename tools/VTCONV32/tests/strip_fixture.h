// The test strip builder and commands driven as the program drives them:
// the conversion tool loaded into the program with a main frame and image
// windows, its strip parts reached through ConvStripTestEntries, images
// drawn pixel by pixel, and numpy as the oracle of what each cell shows.
#pragma once

#include "conv_fixture.h"
#include "tool_fixture.h"
#include "model/record.h"
#include "requests/dispatch.h"
#include "ui/imagewin.h"
#include "vtmcall32.h"
#include "vtproto/appmsg.h"

#include "corimg.h"
#include "engine.h"
#include "strip.h"

#include <vtsys/harness.h>
#include <vtsys/winbase.h>
#include <vtsys/winuser.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace striptest {

using PixelRule = std::function<int(int x, int y, int channel)>;

inline int channelsOf(int type)
{
    return type == IMC_RGB || type == IMC_RGB36 || type == IMC_RGB48 ? 3 : 1;
}

inline int bytesOf(int type)
{
    return type == IMC_GRAY12 || type == IMC_GRAY16 || type == IMC_RGB36 || type == IMC_RGB48 ? 2
        : type == IMC_FLOAT                                                                   ? 4
                                                                                              : 1;
}

// One sample of an image (channel c of pixel x of row y), row by row.
inline int sampleAt(CORIMG image, int x, int y, int c = 0)
{
    LONG type = -1;
    CorImgControl(image, COR_CTL_TYPE, 0, 0, &type);
    const CORAREA area = CorImgOpenArea(image, COR_ACCESS_READ, nullptr);
    const auto* row = static_cast<const BYTE*>(CorImgGetRowPtr(area, y));
    int v = -1;
    if (row) {
        const size_t i = static_cast<size_t>(x) * channelsOf(type) + c;
        if (type == IMC_BILEVEL) {
            LONG bit = 0;
            CorImgAreaInfo(area, COR_AREA_BIT_OFFSET, 0, 0, &bit);
            const size_t b = static_cast<size_t>(bit) + static_cast<size_t>(x);
            v = (row[b / 8] >> (7 - b % 8)) & 1;
        } else if (bytesOf(type) == 2) {
            v = reinterpret_cast<const uint16_t*>(row)[i];
        } else if (type == IMC_FLOAT) {
            v = static_cast<int>(reinterpret_cast<const float*>(row)[i] * 1000.0f + 0.5f);
        } else {
            v = row[i];
        }
    }
    CorImgCloseArea(area);
    return v;
}

inline void fillImage(CORIMG image, int width, int height, int type, const PixelRule& rule)
{
    const CORAREA area = CorImgOpenArea(image, COR_ACCESS_READWRITE, nullptr);
    ASSERT_NE(area, nullptr);
    const int channels = channelsOf(type);
    for (int y = 0; y < height; ++y) {
        void* row = CorImgGetRowPtr(area, y);
        ASSERT_NE(row, nullptr);
        for (int x = 0; x < width; ++x)
            for (int c = 0; c < channels; ++c) {
                const size_t i = static_cast<size_t>(x) * channels + c;
                const int v = rule(x, y, c);
                if (type == IMC_BILEVEL) {
                    // Rows of bits from the area's first bit (0 on a whole image).
                    auto* bits = static_cast<BYTE*>(row);
                    const BYTE mask = static_cast<BYTE>(0x80 >> (x % 8));
                    bits[x / 8] = static_cast<BYTE>(v ? bits[x / 8] | mask : bits[x / 8] & ~mask);
                } else if (bytesOf(type) == 2)
                    static_cast<uint16_t*>(row)[i] = static_cast<uint16_t>(v);
                else if (type == IMC_FLOAT)
                    static_cast<float*>(row)[i] = static_cast<float>(v) / 255.0f;
                else
                    static_cast<BYTE*>(row)[i] = static_cast<BYTE>(v);
            }
    }
    CorImgCloseArea(area);
}

using convtest::numpyPresent;

// Runs a numpy script and answers its output lines, each read as integers.
inline std::vector<std::vector<long long>> numpyLines(const std::string& body)
{
    return convtest::pythonLines<long long>("import numpy as np\n" + body, "strip_oracle");
}

// Progress as the program's callback sees it; cancels at a position when
// asked to.
struct ProgressLog {
    int begun = 0, ended = 0;
    long long rangeEnd = -1;
    int lastStep = -1;
    int cancelAt = -1; // the first step at or past it answers 1
};
inline ProgressLog& progressLog()
{
    static ProgressLog log;
    return log;
}
inline int WINAPI recordProgress(int code, LPARAM a, LPARAM b, LPARAM)
{
    ProgressLog& log = progressLog();
    switch (code) {
    case PROGRESS_BEGIN:
        ++log.begun;
        break;
    case PROGRESS_END:
        ++log.ended;
        break;
    case PROGRESS_RANGE:
        log.rangeEnd = static_cast<long long>(b);
        break;
    case PROGRESS_STEP:
        log.lastStep = static_cast<int>(a);
        return log.cancelAt >= 0 && a >= log.cancelAt ? 1 : 0;
    default:
        break;
    }
    return 0;
}

class StripTool : public convtest::ConvToolInProgram {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(openTool());
        e = entries<conv::StripTestEntries>("ConvStripTestEntries");
        ASSERT_NE(e, nullptr);
        exec = tool<MacroExecFunctionProc>("MacroExecFunction");
        ASSERT_NE(exec, nullptr);
        e->engineHook() = {};
        e->stripHook() = {};
        progressLog() = {};
        vtsys::harness::setMessageBoxResponder(nullptr);
    }

    void TearDown() override
    {
        if (e) {
            e->engineHook() = {};
            e->stripHook() = {};
            e->releaseEnvironment(frame);
        }
        for (CORIMG i : m_free)
            CorImgFree(i);
        closeTool();
    }

    // An image drawn by the rule, shown in a window that becomes the active
    // one.
    CORIMG openImage(int width, int height, int type, const PixelRule& rule)
    {
        const CORIMG image = CorImgCreate(width, height, type, 0);
        EXPECT_GE(image, 0);
        if (image < 0)
            return -1;
        fillImage(image, width, height, type, rule);
        EXPECT_NE(OpenImageWindow(nullptr, image, nullptr, 0), nullptr);
        return image;
    }

    // An image of the test's own, freed at the end.
    CORIMG makeImage(int width, int height, int type, const PixelRule& rule)
    {
        const CORIMG image = CorImgCreate(width, height, type, 0);
        EXPECT_GE(image, 0);
        if (image >= 0) {
            fillImage(image, width, height, type, rule);
            m_free.push_back(image);
        }
        return image;
    }

    CORIMG keep(CORIMG image)
    {
        if (image >= 0)
            m_free.push_back(image);
        return image;
    }

    // Builds the strip of the record from the whole of the image.
    CORIMG build(CORIMG image, int kind, conv::TestStripRecord& record, ProgressCallback progress = &recordProgress)
    {
        WORD size[2] = {};
        CorImgControl(image, COR_CTL_SIZE, 0, 0, size);
        const CORAREA area = CorImgOpenArea(image, COR_ACCESS_READWRITE, nullptr);
        conv::StripEnvironment* environment = e->getEnvironment(frame);
        const CORIMG strip = e->build(frame, area, 0, 0, size[0] - 1, size[1] - 1, kind, record, progress, environment);
        CorImgCloseArea(area);
        return strip;
    }

    // The layout the builder takes for a record on a source of aw x ah.
    conv::StripLayout layoutOf(int kind, const conv::TestStripRecord& record, const std::string& sampleLabel, int aw,
        int ah, const std::string& title)
    {
        conv::StripEnvironment* environment = e->getEnvironment(frame);
        return e->layout(
            kind, record, aw, ah, 0, e->measureText(title, environment), e->measureText(sampleLabel, environment));
    }

    // A macro command as the program hands it to the tool.
    int command(int number, const std::vector<LONG_PTR>& values, ProgressCallback progress = &recordProgress)
    {
        return convtest::handMacroCommand(exec, frame, number, values, progress);
    }

    static std::string statement(const std::string& text) { return "\tret = " + text + "\n"; }

    const conv::StripTestEntries* e = nullptr;
    MacroExecFunctionProc exec = nullptr;

private:
    std::vector<CORIMG> m_free;
};

} // namespace striptest
