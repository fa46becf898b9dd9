// The contrast tool in the program (its main frame and image windows
// in-process): images of known samples, their pixels and display settings
// read back, and numpy as the oracle of the pixels the display table gives.
#pragma once

#include "tool_in_program.h"

#include "apply.h"

#include "corimg.h"
#include "model/imagewin.h"
#include "model/record.h"
#include "model/settings.h"
#include "model/undo.h"
#include "ui/imagewin.h"
#include "vtmcall32_commands.h"

#include <vtsys/harness.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace luttest {

inline bool haveNumpy()
{
    return std::system("/usr/bin/python3 -c 'import numpy' >/dev/null 2>&1") == 0;
}

inline std::string scratch(const std::string& name)
{
    return "/tmp/lut_oracle_" + std::to_string(getpid()) + "_" + name;
}

inline void writeBytes(const std::string& path, const void* data, size_t n)
{
    std::ofstream(path, std::ios::binary).write(static_cast<const char*>(data), static_cast<std::streamsize>(n));
}

inline std::vector<uint8_t> readBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Runs `program` with numpy as np; it reads the files the test wrote and
// writes the file "out"; answers its bytes (empty when it failed).
inline std::vector<uint8_t> numpyBytes(const std::string& program)
{
    const std::string script = scratch("run.py"), out = scratch("out");
    std::remove(out.c_str());
    std::ofstream(script) << "import numpy as np\n" << program;
    const int status = std::system(("/usr/bin/python3 " + script).c_str());
    std::remove(script.c_str());
    if (status != 0)
        return {};
    std::vector<uint8_t> bytes = readBytes(out);
    std::remove(out.c_str());
    return bytes;
}

inline int samplesPerPixel(int type)
{
    return type == IMC_RGB || type == IMC_RGB36 || type == IMC_RGB48 ? 3 : 1;
}

// The pixel bytes of one frame, rows one after the other.
inline std::vector<uint8_t> frameBytes(CORIMG image, int frame = 0)
{
    std::vector<uint8_t> out;
    CORAREA area = CorImgOpenFrameArea(image, COR_ACCESS_READ, nullptr, frame);
    if (!area)
        return out;
    WORD size[2] = {0, 0};
    CorImgControl(image, COR_CTL_SIZE, 0, 0, size);
    const size_t rowBytes = static_cast<size_t>(CorImgLineBytes(size[0], static_cast<int>(CorImgTypeOf(image))));
    for (int y = 0; y < size[1]; ++y) {
        const auto* row = static_cast<const uint8_t*>(CorImgGetRowPtr(area, y));
        out.insert(out.end(), row, row + rowBytes);
    }
    CorImgCloseArea(area);
    return out;
}

inline void setFrameBytes(CORIMG image, int frame, const std::vector<uint8_t>& bytes)
{
    CORAREA area = CorImgOpenFrameArea(image, COR_ACCESS_READWRITE, nullptr, frame);
    ASSERT_NE(area, nullptr);
    WORD size[2] = {0, 0};
    CorImgControl(image, COR_CTL_SIZE, 0, 0, size);
    const size_t rowBytes = static_cast<size_t>(CorImgLineBytes(size[0], static_cast<int>(CorImgTypeOf(image))));
    for (int y = 0; y < size[1]; ++y)
        std::memcpy(CorImgGetRowPtr(area, y), bytes.data() + y * rowBytes, rowBytes);
    CorImgCloseArea(area);
}

// Samples of a pseudo-random stream (the same on every run).
class Samples {
public:
    explicit Samples(uint32_t seed)
        : m_state(seed)
    {
    }
    uint32_t next()
    {
        m_state = m_state * 1664525u + 1013904223u;
        return m_state >> 8;
    }

private:
    uint32_t m_state;
};

// An image of `frames` frames of pseudo-random samples: 8-bit and 16-bit
// samples over their whole range, 12-bit samples with the bits above bit
// 11 set too, floating point from -2 to 4 (its intensity range -1 to 3).
inline CORIMG randomImage(int type, int width, int height, int frames = 1, uint32_t seed = 7)
{
    const CORIMG image = CorImgCreateEx(width, height, frames, type, 0);
    EXPECT_GE(image, 0);
    Samples s(seed);
    const size_t rowBytes = static_cast<size_t>(CorImgLineBytes(width, type));
    for (int f = 0; f < frames; ++f) {
        std::vector<uint8_t> bytes(rowBytes * static_cast<size_t>(height));
        const size_t samples = static_cast<size_t>(width) * static_cast<size_t>(samplesPerPixel(type));
        for (int y = 0; y < height; ++y) {
            uint8_t* row = bytes.data() + y * rowBytes;
            for (size_t i = 0; i < samples; ++i) {
                switch (type) {
                case IMC_GRAY:
                case IMC_PALETTE:
                case IMC_RGB:
                    row[i] = static_cast<uint8_t>(s.next());
                    break;
                case IMC_FLOAT: {
                    const float v = -2.0f + 6.0f * static_cast<float>(s.next() % 100000) / 99999.0f;
                    std::memcpy(row + 4 * i, &v, 4);
                    break;
                }
                default: {
                    const auto v = static_cast<uint16_t>(s.next());
                    std::memcpy(row + 2 * i, &v, 2);
                    break;
                }
                }
            }
        }
        setFrameBytes(image, f, bytes);
    }
    if (type == IMC_FLOAT) {
        const double range[2] = {-1.0, 3.0};
        CorImgControl(image, COR_CTL_SET_INTENSITY_RANGE, 0, 0, const_cast<double*>(range));
    }
    return image;
}

// The records of every display channel at their identity values and the
// display range cleared.
inline void expectDisplayReset(CORIMG image)
{
    const int type = static_cast<int>(CorImgTypeOf(image));
    const int channels = type == IMC_RGB || type == IMC_RGB36 || type == IMC_RGB48 || type == IMC_PALETTE ? 4 : 1;
    for (int c = 0; c < channels; ++c) {
        SCOPED_TRACE(c);
        COR_DISPLAY_RECORD* r = nullptr;
        ASSERT_EQ(CorImgControl(image, COR_CTL_DISPLAY_RECORD, c, 0, &r), 0);
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(r->brightness, 50);
        EXPECT_EQ(r->contrast, 45);
        EXPECT_EQ(r->gamma, CorImgGammaSteps() / 2);
        EXPECT_EQ(r->hiShad[0].in, 0);
        EXPECT_EQ(r->hiShad[1].in, 255);
        const int four[5] = {0, 63, 127, 191, 255};
        for (int i = 0; i < 5; ++i)
            EXPECT_EQ(r->fourTones[i].out, four[i]);
        for (int i = 0; i < 256; ++i)
            ASSERT_EQ(r->freeForm[i], 0) << i;
    }
    COR_DISPLAY_RANGE range {};
    ASSERT_EQ(CorImgControl(image, COR_CTL_DISPLAY_RANGE, 0, 0, &range), 0);
    EXPECT_NE(range.noRange, 0) << "the display range is cleared";
}

class LutInProgram : public ToolInProgram {
protected:
    LutInProgram()
        : ToolInProgram("VTLUT32")
    {
    }
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(openTool("ContrastEnhancement"));
        hook = tool<vtlut::ApplyTestHook* (*)()>("LutApplyTestHookForTest")();
        ASSERT_NE(hook, nullptr);
        *hook = vtlut::ApplyTestHook {};
        // The area table's options and the area window's view are kept
        // while the library stays loaded: each test starts from the first.
        const auto resetAreas = tool<int (*)()>("PcAreaResetForTest");
        ASSERT_NE(resetAreas, nullptr);
        ASSERT_EQ(resetAreas(), 0);
        undoBuffers = programSettings().prfUndoBuffers;
        SetUndoBufferCount(std::max(undoBuffers, 1));
    }
    void TearDown() override
    {
        if (hook)
            *hook = vtlut::ApplyTestHook {};
        SetUndoBufferCount(undoBuffers);
        closeTool();
    }

    static HWND show(CORIMG image)
    {
        HWND view = OpenImageWindow(nullptr, image, nullptr, 0);
        EXPECT_NE(view, nullptr);
        vtsys::harness::pumpPending();
        return view;
    }

    static void closeAll()
    {
        closeImagesUnsaved();
        vtsys::harness::pumpPending();
    }

    vtlut::ApplyTestHook* hook = nullptr;
    int undoBuffers = 0;
};

} // namespace luttest
