// The rotation tool loaded into the program as the program loads it, with a
// main frame and image windows: images drawn pixel by pixel, the macro
// commands sent as the program's macro dispatch sends them, the library's
// inner operations reached through its test table (RotationTestTable), and
// numpy/scipy as the oracle of warped samples (oracle/rotate.py).
#pragma once

#include "tool_fixture.h"
#include "model/record.h"
#include "requests/dispatch.h"
#include "ui/imagewin.h"
#include "vtmcall32.h"
#include "vtproto/appmsg.h"
#include "vtproto/apprequest.h"

#include "corimg.h"
#include "rotate.h"

#include <vtsys/harness.h>
#include <vtsys/winbase.h>
#include <vtsys/winuser.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace rottest {

using PixelRule = std::function<double(int x, int y, int channel)>;

// Samples per pixel. Any type other than the three RGB ones counts as a single plane.
inline int channelsOf(int type)
{
    return type == IMC_RGB || type == IMC_RGB36 || type == IMC_RGB48 ? 3 : 1;
}

// Fills one frame from the rule, called once per sample. Values are cut, not rounded, so 249.9 is
// stored as 249 in the integer types. The rule must stay within the type's range, since converting
// a negative or too large double to an unsigned type is undefined. The function returns void
// because ASSERT_NE needs it; a failure there ends this function only, not the calling test.
inline void writePixels(CORIMG image, int frame, const PixelRule& rule)
{
    LONG type = -1;
    CorImgControl(image, COR_CTL_TYPE, 0, 0, &type);
    CORAREA area = CorImgOpenFrameArea(image, COR_ACCESS_READWRITE, nullptr, frame);
    ASSERT_NE(area, nullptr);
    // Width, then height. Starting from zero, a query that fills nothing in leaves both loops with
    // nothing to do.
    SHORT size[2] = {};
    CorImgAreaInfo(area, COR_CTL_AREA_SIZE, 0, 0, size);
    const int channels = channelsOf(static_cast<int>(type));
    for (int y = 0; y < size[1]; ++y) {
        // The pointer is asked for row by row, so neither the padding nor the order of rows in
        // memory matters here.
        void* row = CorImgGetRowPtr(area, y);
        for (int x = 0; x < size[0]; ++x)
            for (int c = 0; c < channels; ++c) {
                // The index counts samples, not bytes, because the row is cast to its sample type
                // below: pixel 2, channel 1 of a colour row is 2 * 3 + 1 = 7.
                const size_t i = size_t(x) * size_t(channels) + size_t(c);
                const double v = rule(x, y, c);
                if (type == IMC_FLOAT)
                    static_cast<float*>(row)[i] = float(v);
                else if (type == IMC_GRAY12 || type == IMC_GRAY16 || type == IMC_RGB36 || type == IMC_RGB48)
                    static_cast<uint16_t*>(row)[i] = uint16_t(v);
                else
                    static_cast<uint8_t*>(row)[i] = uint8_t(v);
            }
    }
    CorImgCloseArea(area);
}

// A copy of a frame that outlives the image. Doubles hold 8-bit, 16-bit and float samples exactly,
// so one comparison serves the pixel types used in the tests.
struct Picture {
    int width = 0, height = 0, channels = 1;
    std::vector<double> samples; // row after row, channels interleaved
    double at(int x, int y, int c = 0) const
    {
        // In a picture 3 wide with 3 channels, at(1, 2) is sample (2 * 3 + 1) * 3 = 21. Nothing
        // checks the range: x equal to the width reads the start of the next row.
        return samples[(size_t(y) * size_t(width) + size_t(x)) * size_t(channels) + size_t(c)];
    }
};

// Counterpart of writePixels. A frame that cannot be opened gives an empty picture of size 0 x 0,
// which the size or sample checks of the caller then report.
inline Picture readPicture(CORIMG image, int frame = 0)
{
    Picture p;
    LONG type = -1;
    CorImgControl(image, COR_CTL_TYPE, 0, 0, &type);
    CORAREA area = CorImgOpenFrameArea(image, COR_ACCESS_READ, nullptr, frame);
    if (!area)
        return p;
    SHORT size[2] = {};
    CorImgAreaInfo(area, COR_CTL_AREA_SIZE, 0, 0, size);
    p.width = size[0];
    p.height = size[1];
    p.channels = channelsOf(static_cast<int>(type));
    for (int y = 0; y < p.height; ++y) {
        const void* row = CorImgGetRowPtr(area, y);
        for (int i = 0; i < p.width * p.channels; ++i) {
            if (type == IMC_FLOAT)
                p.samples.push_back(static_cast<const float*>(row)[i]);
            else if (type == IMC_GRAY12 || type == IMC_GRAY16 || type == IMC_RGB36 || type == IMC_RGB48)
                p.samples.push_back(static_cast<const uint16_t*>(row)[i]);
            else
                p.samples.push_back(static_cast<const uint8_t*>(row)[i]);
        }
    }
    CorImgCloseArea(area);
    return p;
}

// Only exit status 0 counts, so a missing interpreter and a missing module both make the tests
// skip instead of fail.
inline bool scipyPresent()
{
    return std::system("/usr/bin/python3 -c 'import numpy, scipy' >/dev/null 2>&1") == 0;
}

// Built from the path of this header as the compiler saw it: a/b/rotation_fixture.h leads to
// a/b/oracle/rotate.py.
inline std::string oracleScript()
{
    std::string here = __FILE__;
    return here.substr(0, here.find_last_of('/')) + "/oracle/rotate.py";
}

// One warp asked of the oracle: the picture through the four point pairs.
struct WarpQuestion {
    Picture source;
    POINT from[4];
    POINT to[4];
    double degrees; // for the comparison with scipy.ndimage.rotate; NaN: none
};
// The channel count is taken from the question, because the answer line starts with only the
// width, the height and the difference.
struct WarpAnswer {
    Picture picture;
    double rotateDiff = -1;
};

// Asks all questions in one run of the script, one JSON line each, and reads one line back per
// answer in the same order. When the script cannot start or stops early the result is shorter than
// the questions, so callers compare the two sizes before they index.
inline std::vector<WarpAnswer> askOracle(const std::vector<WarpQuestion>& questions)
{
    // The process id keeps test programs that run at the same time out of each other's file.
    const std::string in = "/tmp/rot_oracle_in_" + std::to_string(getpid()) + ".txt";
    if (FILE* f = std::fopen(in.c_str(), "w")) {
        for (const WarpQuestion& q : questions) {
            std::ostringstream line;
            // Seventeen significant digits bring a double back unchanged; the stream's default of
            // six would turn 0.1234567 into 0.123457.
            line.precision(17);
            line << "{\"w\":" << q.source.width << ",\"h\":" << q.source.height << ",\"c\":" << q.source.channels
                 << ",\"from\":[";
            for (int i = 0; i < 4; ++i)
                line << (i ? "," : "") << q.from[i].x << "," << q.from[i].y;
            line << "],\"to\":[";
            for (int i = 0; i < 4; ++i)
                line << (i ? "," : "") << q.to[i].x << "," << q.to[i].y;
            line << "],\"samples\":[";
            for (size_t i = 0; i < q.source.samples.size(); ++i)
                line << (i ? "," : "") << q.source.samples[i];
            line << "],\"degrees\":";
            // NaN is the one value unequal to itself. JSON has no number for it, so it goes out as
            // null.
            if (q.degrees == q.degrees)
                line << q.degrees;
            else
                line << "null";
            line << "}\n";
            std::fputs(line.str().c_str(), f);
        }
        // Closing writes out the buffered lines; the script started below must find them all in
        // the file.
        std::fclose(f);
    }
    std::vector<WarpAnswer> out;
    FILE* p = popen(("/usr/bin/python3 " + oracleScript() + " < " + in).c_str(), "r");
    if (!p)
        return out;
    std::string text;
    char buffer[65536];
    size_t n;
    // The output is drained before pclose waits for the script, which could otherwise block on a
    // full pipe and never end.
    while ((n = std::fread(buffer, 1, sizeof buffer, p)) > 0)
        text.append(buffer, n);
    pclose(p);
    std::remove(in.c_str());
    std::istringstream lines(text);
    std::string line;
    size_t k = 0;
    // The bound on k keeps questions[k] valid should the script print more lines than it was asked
    // for.
    while (std::getline(lines, line) && k < questions.size()) {
        std::istringstream values(line);
        WarpAnswer a;
        a.picture.channels = questions[k++].source.channels;
        values >> a.picture.width >> a.picture.height >> a.rotateDiff;
        for (double v; values >> v;)
            a.picture.samples.push_back(v);
        out.push_back(a);
    }
    return out;
}

// The main frame, the tool and its table.
class RotationTool : public convtest::ConvToolInProgram {
protected:
    // A fatal failure inside openTool returns from openTool only; the macro passes it on, so that
    // the table is not looked up without a tool.
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(openTool());
        e = entries<conv::RotationTestEntries>("RotationTestTable");
        ASSERT_NE(e, nullptr);
        *e->hook() = {};
    }

    // Also runs after a SetUp that failed, hence the test of e. The hook is reset first, so that a
    // failure a test injected cannot strike during the exit event.
    void TearDown() override
    {
        if (e) {
            *e->hook() = {};
            client(frame, TE_APP_EXIT, 0, 0); // frees the state as the program's exit does
        }
        // Comes last, because client() above still looks up its entry point in the loaded module.
        closeTool();
    }

    // Draws the same picture into each frame, since the rule is not told the frame number; a test
    // that needs frames to differ draws them again. The handle stays with the window opened for
    // it, and the fixture never frees it. Zero is a valid handle, so only negative values mean
    // failure.
    CORIMG openImage(int width, int height, int type, const PixelRule& rule, int frames = 1)
    {
        const CORIMG image = CorImgCreateEx(width, height, frames, type, 0);
        EXPECT_GE(image, 0);
        if (image < 0)
            return -1;
        for (int f = 0; f < frames; ++f)
            writePixels(image, f, rule);
        view = OpenImageWindow(nullptr, image, nullptr, 0);
        EXPECT_NE(view, nullptr);
        // The tests expect the next command to work on this image, so it has to be the active one.
        EXPECT_EQ(SendMessage(frame, MSG_APP_REQUEST, REQ_ACTIVE_IMAGE, 0), image);
        return image;
    }

    // A macro command as the program's macro dispatch sends it.
    LRESULT command(UINT number, std::initializer_list<LONG_PTR> values)
    {
        // The count tells how many slots were given, which lets a test send a command with
        // arguments missing. There is no check against the size of the array.
        MacroCommandArgs args {};
        for (LONG_PTR v : values)
            args.values[args.argCount++] = v;
        return DispatchMacroCommand(frame, number, reinterpret_cast<LPARAM>(&args));
    }

    // The argument slot of a Single.
    static LONG_PTR single(float v)
    {
        // The slot carries the bits of the float, not its value: 12.5f travels as 0x41480000,
        // where a plain conversion would leave 12.
        int32_t bits = 0;
        std::memcpy(&bits, &v, sizeof bits);
        return bits;
    }

    // Hands an event straight to the tool's exported procedure. The answer -99 stands for a
    // missing export and cannot be mistaken for the 0 that tests expect.
    int client(HWND window, UINT event, WPARAM wParam, LPARAM lParam, int flag = 1)
    {
        using Proc = int(WINAPI*)(HWND, int, int, UINT, WPARAM, LPARAM);
        auto proc = reinterpret_cast<Proc>(GetProcAddress(module, "ToolClient"));
        return proc ? proc(window, 0, flag, event, wParam, lParam) : -99;
    }

    // Chooses a menu item of the tool by its code. Item 108 answers -1 when it opens its dialog,
    // so a missing export needs the different value -99.
    int menu(int code)
    {
        using Proc = int(WINAPI*)(HINSTANCE, HWND, UINT, LPARAM, LPARAM, int, ProgressCallback);
        auto proc = reinterpret_cast<Proc>(GetProcAddress(module, "InterfaceFunction"));
        return proc ? proc(nullptr, frame, 0, 0, 0, code, nullptr) : -99;
    }

    CORIMG activeImage() { return static_cast<CORIMG>(SendMessage(frame, MSG_APP_REQUEST, REQ_ACTIVE_IMAGE, 0)); }
    int imageCount() { return static_cast<int>(SendMessage(frame, MSG_APP_REQUEST, REQ_LIST_IMAGES, 0)); }

    // The text the recorder stores for one call: a tab, the assignment and a line feed.
    static std::string statement(const std::string& text) { return "\tret = " + text + "\n"; }

    // Handles what is queued now and returns once the queue is empty; it does not wait for
    // messages still to come.
    static void pump()
    {
        MSG msg;
        while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessage(&msg);
        }
    }

    // The window of the latest openImage. After CloseAllImages the handle is stale until the next
    // image is opened.
    HWND view = nullptr;
    const conv::RotationTestEntries* e = nullptr;
};

} // namespace rottest
