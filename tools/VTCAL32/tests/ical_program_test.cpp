// Linearising images through an intensity calibration, in the program
// (its main frame and image windows in-process): the pixels against values
// worked out by numpy, the calibration the image carries afterwards, the
// undo step the run leaves, and what a failed or cancelled run leaves (the
// pixels byte for byte as before).
#include "batch_run.h"
#include "calibration_in_program.h"

#include "linearize.h"

#include "corimg.h"
#include "model/imagewin.h"
#include "model/settings.h"
#include "model/undo.h"
#include "opxcal.h"
#include "vtmcall32_commands.h"
#include "vtproto/toolproto.h"

#include <vtsys/harness.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

namespace icaltest {
namespace {

// The tool's own hook type: the entry is called through a pointer of its
// very type.
using LinearizeHook = ICalLinearizeTestHook;

OPXCAL handle(LONG id)
{
    return vtHandleFromId<OPXCAL>(static_cast<uint32_t>(id));
}

// The numbers numpy prints for `program` (a Python program reading nothing
// and printing numbers separated by blanks); empty when python3 with numpy
// is not there.
std::vector<double> numpyValues(const std::string& program)
{
    const std::string path = "/tmp/ical_oracle_" + std::to_string(getpid()) + ".py";
    if (FILE* f = std::fopen(path.c_str(), "w")) {
        std::fputs(("import math\nimport numpy as np\n" + program).c_str(), f);
        std::fclose(f);
    }
    int status = 0;
    std::string out = batch_run::capture("/usr/bin/python3 " + path + " 2>/dev/null", status);
    std::remove(path.c_str());
    std::vector<double> values;
    std::istringstream in(out);
    for (double v; in >> v;)
        values.push_back(v);
    return values;
}

bool haveNumpy()
{
    return std::system("/usr/bin/python3 -c 'import numpy' >/dev/null 2>&1") == 0;
}

// The samples of an image's pixels, in row order.
std::vector<double> samples(CORIMG image)
{
    std::vector<double> out;
    CORAREA area = CorImgOpenArea(image, COR_ACCESS_READ, nullptr);
    if (!area)
        return out;
    WORD size[2] = {0, 0};
    CorImgControl(image, COR_CTL_SIZE, 0, 0, size);
    const int type = static_cast<int>(CorImgTypeOf(image));
    const int per = type == IMC_RGB || type == IMC_RGB36 || type == IMC_RGB48 ? 3 : 1;
    for (int y = 0; y < size[1]; ++y) {
        const void* row = CorImgGetRowPtr(area, y);
        for (int i = 0; i < size[0] * per; ++i) {
            switch (type) {
            case IMC_GRAY:
            case IMC_PALETTE:
            case IMC_RGB:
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

std::vector<uint8_t> bytes(CORIMG image)
{
    std::vector<uint8_t> out;
    CORAREA area = CorImgOpenArea(image, COR_ACCESS_READ, nullptr);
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

// Every level of a type once, row after row (16 x 16 for 8 bits, 64 x 64
// for 12 bits); the last row of a colour image's channels run the other way.
CORIMG ramp(int type, int width, int height)
{
    const CORIMG image = CorImgCreateEx(width, height, 1, type, 0);
    EXPECT_GE(image, 0);
    CORAREA area = CorImgOpenArea(image, COR_ACCESS_READWRITE, nullptr);
    EXPECT_NE(area, nullptr);
    const int per = type == IMC_RGB ? 3 : 1;
    for (int y = 0; y < height; ++y) {
        void* row = CorImgGetRowPtr(area, y);
        for (int x = 0; x < width * per; ++x) {
            const int level
                = per == 1 ? y * width + x : (x % 3 == 1 ? 255 - (y * width + x / 3) % 256 : (y * width + x / 3) % 256);
            if (type == IMC_GRAY || type == IMC_RGB || type == IMC_PALETTE)
                static_cast<uint8_t*>(row)[x] = static_cast<uint8_t>(level);
            else
                static_cast<uint16_t*>(row)[x] = static_cast<uint16_t>(level);
        }
    }
    CorImgCloseArea(area);
    return image;
}

std::string listOf(const std::vector<double>& v)
{
    std::string s = "[";
    for (size_t i = 0; i < v.size(); ++i)
        s += (i ? "," : "") + std::to_string(static_cast<long long>(v[i]));
    return s + "]";
}

class ICalInProgram : public CalibrationToolInProgram {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(startTool("Calibration"));
        ASSERT_EQ(VtICalDestroyEx(-2), 0);
        hook = tool<LinearizeHook* (*)()>("ICalLinearizeTestHookForTest")();
        ASSERT_NE(hook, nullptr);
        *hook = {0, -1};
    }
    void TearDown() override
    {
        if (hook)
            *hook = {0, -1};
        VtICalDestroyEx(-2);
        closeTool();
    }

    static HWND show(CORIMG image)
    {
        HWND view = OpenImageWindow(nullptr, image, nullptr, 0);
        EXPECT_NE(view, nullptr);
        vtsys::harness::pumpPending();
        return view;
    }

    // A calibration of optical density over the active image's range
    // (black 0, incident at the range's top), made current.
    static LONG density()
    {
        const LONG h = VtICalCreate();
        EXPECT_GT(h, 0);
        EXPECT_EQ(VtICalReset(), 0);
        EXPECT_EQ(VtICalShowFormat(1), 0);
        return h;
    }

    static std::vector<double> points(OPXCAL cal)
    {
        SHORT n = 0;
        OpxCalIntensityAttr(cal, OPXCAL_IN_POINT_COUNT, 0, 0, &n);
        std::vector<double> p(static_cast<size_t>(2 * n));
        if (n > 0)
            OpxCalIntensityAttr(cal, OPXCAL_IN_POINTS, 0, 0, p.data());
        return p;
    }

    int linearizeFromMenu(bool newImage, ProgressCallback progress)
    {
        auto entry = tool<InterfaceFunctionProc>("InterfaceFunction");
        return entry(nullptr, frame, 0, 0, 0, newImage ? 5 : 4, progress);
    }

    LinearizeHook* hook = nullptr;
};

// The density of 8-bit pixels, truncated onto 0..255: 255 / 6 x
// log10(255 / p) with p held at 255e-6 (density 6) at and below black; the
// calibrated values pass through single precision as the library gives
// them.  Inverted: 255 - that.
const char* kDensity8 = "p = np.arange(256, dtype=np.float64)\n"
                        "v = np.float32(np.log10(255.0 / np.maximum(p, 255.0 * 1e-6))).astype(np.float64)\n"
                        "lo, hi = 0.0, 6.0\n"
                        "r = (v - lo) * 255.0 / (hi - lo)\n"
                        "if INVERT: r = 255.0 - r\n"
                        "out = np.clip(np.trunc(r), 0, 255)\n"
                        "print(' '.join(str(int(x)) for x in out))\n";

TEST_F(ICalInProgram, eightBitDensityBecomesLinearInDensity)
{
    if (!haveNumpy())
        GTEST_SKIP() << "python3 with numpy is not installed";
    for (bool invert : {false, true}) {
        SCOPED_TRACE(invert ? "inverted" : "as it is");
        const CORIMG image = ramp(IMC_GRAY, 16, 16);
        show(image);
        const LONG od = density();
        double range[2] = {-1, -1};
        CorImgControl(image, COR_CTL_INTENSITY_RANGE, 0, 0, range);
        ASSERT_EQ(range[0], 0.0);
        ASSERT_EQ(range[1], 255.0);
        double outHigh = 0;
        OpxCalIntensityAttr(handle(od), OPXCAL_IN_OUT_HIGH, 0, 0, &outHigh);
        ASSERT_NEAR(outHigh, 6.0, 1e-12);

        const LONG doc = VtICalLinearize(0, invert ? 1 : 0, 0);
        EXPECT_GE(doc, 0);
        std::string program = kDensity8;
        program.replace(program.find("INVERT"), 6, invert ? "True" : "False");
        const std::vector<double> want = numpyValues(program);
        ASSERT_EQ(want.size(), 256u);
        EXPECT_EQ(listOf(samples(image)), listOf(want));

        // The image now carries the straight line from (0, output low) to
        // (255, output high), the outputs exchanged when inverted; it is
        // current and listed.
        OPXCAL carried = OpxCalGetIntensity(image);
        ASSERT_NE(carried, nullptr);
        EXPECT_NE(carried, handle(od));
        const std::vector<double> p = points(carried);
        ASSERT_EQ(p.size(), 4u);
        EXPECT_EQ(p[0], 0.0);
        EXPECT_NEAR(p[1], invert ? 6.0 : 0.0, 1e-12);
        EXPECT_EQ(p[2], 255.0);
        EXPECT_NEAR(p[3], invert ? 0.0 : 6.0, 1e-12);
        LONG current = 0;
        VtICalGetLong(0, 10, &current);
        EXPECT_EQ(handle(current), carried);
        // The calibrated value of a pixel is its density again: pixel 102
        // holds 255 / 6 x log10(255 / 1) truncated; through the line it is
        // 102 x 6 / 255.
        double in[1] = {102};
        double out[1] = {0};
        ASSERT_EQ(VtICalCalibValues(-1, 1, in, out), 0);
        EXPECT_NEAR(out[0], invert ? 6.0 - 102 * 6.0 / 255 : 102 * 6.0 / 255, 1e-9);
        CloseAllImages();
        vtsys::harness::pumpPending();
    }
}

// numpy: the density of each 12-bit level in single precision,
// log10(4095 / p) with p held at 4095e-6.
TEST_F(ICalInProgram, twelveBitIntoANewImageGivesFloatCalibratedValues)
{
    if (!haveNumpy())
        GTEST_SKIP() << "python3 with numpy is not installed";
    const CORIMG image = ramp(IMC_GRAY12, 64, 64);
    const HWND view = show(image);
    const std::vector<uint8_t> before = bytes(image);
    const LONG od = density();
    OpxCalSetIntensity(image, handle(od));
    const LONG doc = VtICalLinearize(1, 0, 0);
    ASSERT_GE(doc, 0);
    vtsys::harness::pumpPending();
    const HWND active = reinterpret_cast<HWND>(SendMessage(frame, MSG_APP_REQUEST, REQ_ACTIVE_WINDOW, 0));
    ASSERT_NE(active, view) << "the new image's window is the active one";
    const CORIMG made = static_cast<CORIMG>(SendMessage(frame, MSG_APP_REQUEST, REQ_ACTIVE_IMAGE, 0));
    ASSERT_GE(made, 0);
    ASSERT_NE(made, image);
    EXPECT_EQ(CorImgTypeOf(made), IMC_FLOAT);
    EXPECT_EQ(OpxCalGetIntensity(made), nullptr) << "it holds calibrated values, no calibration";
    const std::vector<double> want = numpyValues("p = np.arange(4096, dtype=np.float64)\n"
                                                 "v = np.float32(np.log10(4095.0 / np.maximum(p, 4095.0 * 1e-6)))\n"
                                                 "print(' '.join(repr(float(x)) for x in v))\n");
    ASSERT_EQ(want.size(), 4096u);
    const std::vector<double> got = samples(made);
    ASSERT_EQ(got.size(), 4096u);
    for (size_t i = 0; i < got.size(); ++i)
        ASSERT_FLOAT_EQ(static_cast<float>(got[i]), static_cast<float>(want[i])) << "level " << i;
    double range[2] = {0, 0};
    CorImgControl(made, COR_CTL_INTENSITY_RANGE, 0, 0, range);
    EXPECT_NEAR(range[0], 0.0, 1e-12);
    EXPECT_NEAR(range[1], 6.0, 1e-12);
    // The source is as it was, with its calibration.
    EXPECT_EQ(bytes(image), before);
    EXPECT_EQ(OpxCalGetIntensity(image), handle(od));
}

// A colour image into a new image stays colour: each channel through the
// same density table as 8-bit grey (numpy, as above); the new image
// carries the straight line, the source is as it was.
TEST_F(ICalInProgram, colourIntoANewImageStaysColour)
{
    if (!haveNumpy())
        GTEST_SKIP() << "python3 with numpy is not installed";
    const CORIMG image = ramp(IMC_RGB, 16, 16);
    show(image);
    const std::vector<double> before = samples(image);
    density();
    ASSERT_GE(VtICalLinearize(1, 0, 0), 0);
    vtsys::harness::pumpPending();
    const CORIMG made = static_cast<CORIMG>(SendMessage(frame, MSG_APP_REQUEST, REQ_ACTIVE_IMAGE, 0));
    ASSERT_GE(made, 0);
    ASSERT_NE(made, image);
    EXPECT_EQ(CorImgTypeOf(made), IMC_RGB);
    std::string program = kDensity8;
    program.replace(program.find("INVERT"), 6, "False");
    const std::vector<double> table = numpyValues(program);
    ASSERT_EQ(table.size(), 256u);
    std::vector<double> want;
    for (double v : before)
        want.push_back(table[static_cast<size_t>(v)]);
    EXPECT_EQ(listOf(samples(made)), listOf(want));
    EXPECT_EQ(points(OpxCalGetIntensity(made)).size(), 4u);
    EXPECT_EQ(samples(image), before);
}

// A float image in place: without rescaling it holds the calibrated values
// themselves (its range the calibrated range, no calibration); rescaled,
// they are spread over its range and it carries the straight line.  numpy:
// the density log10(255 / p) (p held at 255e-6) in single precision, and
// rescaled, that x 255 / 6.
TEST_F(ICalInProgram, floatImageInPlace)
{
    if (!haveNumpy())
        GTEST_SKIP() << "python3 with numpy is not installed";
    for (int rescale : {0, 1}) {
        SCOPED_TRACE(rescale ? "rescaled" : "calibrated values");
        const CORIMG image = CorImgCreateEx(16, 16, 1, IMC_FLOAT, 0);
        ASSERT_GE(image, 0);
        CORAREA area = CorImgOpenArea(image, COR_ACCESS_READWRITE, nullptr);
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x)
                static_cast<float*>(CorImgGetRowPtr(area, y))[x] = static_cast<float>(y * 16 + x);
        CorImgCloseArea(area);
        double range[2] = {0.0, 255.0};
        ASSERT_EQ(CorImgControl(image, COR_CTL_SET_INTENSITY_RANGE, 0, 0, range), 0);
        show(image);
        ASSERT_GT(VtICalCreate(), 0);
        ASSERT_EQ(VtICalSetOptDens(0.0f, 255.0f), 0);
        ASSERT_EQ(VtICalShowFormat(1), 0);
        ASSERT_GE(VtICalLinearize(0, 0, rescale), 0);
        const std::vector<double> want
            = numpyValues(std::string("p = np.arange(256, dtype=np.float64)\n"
                                      "v = np.float32(np.log10(255.0 / np.maximum(p, 255.0 * 1e-6)))\n")
                + (rescale ? "v = np.float32(v.astype(np.float64) * 255.0 / 6.0)\n" : "")
                + "print(' '.join(repr(float(x)) for x in v))\n");
        ASSERT_EQ(want.size(), 256u);
        const std::vector<double> got = samples(image);
        ASSERT_EQ(got.size(), 256u);
        for (size_t i = 0; i < got.size(); ++i)
            ASSERT_NEAR(got[i], want[i], 1e-5 * std::max(1.0, std::fabs(want[i]))) << "pixel " << i;
        CorImgControl(image, COR_CTL_INTENSITY_RANGE, 0, 0, range);
        if (rescale) {
            EXPECT_EQ(range[0], 0.0);
            EXPECT_EQ(range[1], 255.0);
            EXPECT_EQ(points(OpxCalGetIntensity(image)).size(), 4u);
        } else {
            EXPECT_NEAR(range[0], 0.0, 1e-12);
            EXPECT_NEAR(range[1], 6.0, 1e-12);
            EXPECT_EQ(OpxCalGetIntensity(image), nullptr);
        }
        CloseAllImages();
        vtsys::harness::pumpPending();
    }
}

// Two images linearised alike share the one straight line: the second run
// finds it in the list instead of making another.
TEST_F(ICalInProgram, imagesLinearisedAlikeShareTheLine)
{
    const CORIMG a = ramp(IMC_GRAY, 16, 16);
    show(a);
    const LONG od = density();
    ASSERT_GE(VtICalLinearize(0, 0, 0), 0);
    const CORIMG b = ramp(IMC_GRAY, 16, 16);
    show(b);
    ASSERT_EQ(VtICalSetLong(od, 10, 0), 0);
    ASSERT_GE(VtICalLinearize(0, 0, 0), 0);
    EXPECT_EQ(OpxCalGetIntensity(a), OpxCalGetIntensity(b));
    LONG count = 0;
    VtICalGetLong(0, 0, &count);
    EXPECT_EQ(count, 2) << "the density and one line";
}

// 16-bit pixels through a response table of 4096 samples, in place: the
// table spread over 0..65535 as numpy.interp spreads it, the values in
// single precision, spread over 0..65535 again (the table runs from 0 to
// its last value) and truncated.
TEST_F(ICalInProgram, sixteenBitThroughAResponseTable)
{
    if (!haveNumpy())
        GTEST_SKIP() << "python3 with numpy is not installed";
    const CORIMG image = CorImgCreateEx(64, 64, 1, IMC_GRAY16, 0);
    ASSERT_GE(image, 0);
    CORAREA area = CorImgOpenArea(image, COR_ACCESS_READWRITE, nullptr);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            static_cast<uint16_t*>(CorImgGetRowPtr(area, y))[x] = static_cast<uint16_t>((y * 64 + x) * 16 + x % 16);
    CorImgCloseArea(area);
    show(image);
    const LONG h = VtICalCreate();
    ASSERT_EQ(VtICalReset(), 0);
    std::vector<double> table(4096);
    for (size_t i = 0; i < table.size(); ++i)
        table[i] = 3.0 * std::sqrt(static_cast<double>(i) / 4095.0);
    ASSERT_EQ(OpxCalIntensityAttr(handle(h), OPXCAL_IN_SET_TABLE, 4096, 0, table.data()), 0);
    ASSERT_EQ(OpxCalIntensityAttr(handle(h), OPXCAL_IN_SET_TYPE, 2, 0, nullptr), 0);
    ASSERT_GE(VtICalLinearize(0, 0, 0), 0);
    const std::vector<double> want
        = numpyValues("p = np.array([(i * 16 + (i % 64) % 16) for i in range(4096)], dtype=np.float64)\n"
                      "fp = 3.0 * np.sqrt(np.arange(4096) / 4095.0)\n"
                      "v = np.float32(np.interp(p, np.linspace(0.0, 65535.0, 4096), fp)).astype(np.float64)\n"
                      "r = np.clip(np.trunc(v * 65535.0 / 3.0), 0, 65535)\n"
                      "print(' '.join(str(int(x)) for x in r))\n");
    ASSERT_EQ(want.size(), 4096u);
    const std::vector<double> got = samples(image);
    ASSERT_EQ(got.size(), 4096u);
    EXPECT_EQ(listOf(got), listOf(want));
}

// In place, the run leaves one undo step that gives the pixels back.
TEST_F(ICalInProgram, undoGivesThePixelsBack)
{
    const CORIMG image = ramp(IMC_GRAY, 16, 16);
    const HWND view = show(image);
    const std::vector<uint8_t> before = bytes(image);
    density();
    ASSERT_GE(VtICalLinearize(0, 0, 0), 0);
    ASSERT_NE(bytes(image), before);
    ImageWindowRecord* record = GetImageWindowRecord(view);
    ASSERT_NE(record, nullptr);
    ASSERT_EQ(UndoCommand(UNDO_COMMAND_FIRST, record), 1);
    EXPECT_EQ(bytes(image), before);
}

int WINAPI cancelAtRow20(int code, LPARAM a, LPARAM, LPARAM)
{
    return code == PROGRESS_STEP && a >= 20 ? 1 : 0;
}

// Whatever stops the run leaves the pixels byte for byte as they were, the
// image's calibration and the calibration list as they were: the
// conversion table that cannot be had (-8), a row that cannot be converted
// (-8), a cancel through the progress callback from the menu command.
TEST_F(ICalInProgram, aRunThatStopsLeavesTheImageAsItWas)
{
    struct Case {
        const char* what;
        int failTable;
        int failRow;
        bool menu;
        LONG result;
    };
    const Case cases[] = {
        {"no memory for the table", 1, -1, false, -8},
        {"row 30 fails", 0, 30, false, -8},
        {"cancelled at row 20", 0, -1, true, 0},
    };
    const int undoBuffers = programSettings().prfUndoBuffers;
    // With undo steps the frame is renewed and given back; without, the
    // rows are kept by the run and put back.
    for (int undoSteps : {std::max(undoBuffers, 1), 0})
        for (const Case& c : cases) {
            SCOPED_TRACE(c.what);
            SCOPED_TRACE(undoSteps ? "with undo" : "without undo");
            SetUndoBufferCount(undoSteps);
            for (int type : {IMC_GRAY, IMC_GRAY16, IMC_RGB}) {
                SCOPED_TRACE(type);
                const CORIMG image = ramp(type, 64, 64);
                const HWND view = show(image);
                const std::vector<uint8_t> before = bytes(image);
                const LONG od = density();
                OpxCalSetIntensity(image, handle(od));
                LONG count = 0;
                VtICalGetLong(0, 0, &count);
                *hook = {c.failTable, c.failRow};
                ResetStatementBuffer();
                if (c.menu) {
                    EXPECT_EQ(linearizeFromMenu(false, &cancelAtRow20), 0);
                } else {
                    EXPECT_EQ(VtICalLinearize(0, 0, 0), c.result);
                }
                *hook = {0, -1};
                EXPECT_EQ(bytes(image), before) << "the pixels byte for byte as before";
                EXPECT_EQ(OpxCalGetIntensity(image), handle(od));
                LONG after = 0;
                VtICalGetLong(0, 0, &after);
                EXPECT_EQ(after, count) << "no calibration made";
                if (c.menu) {
                    EXPECT_NE(RecordedText().find("VtICalLinearize(0, 0, 0)"), std::string::npos) << RecordedText();
                }
                // The same run without the failure goes through.
                EXPECT_GE(VtICalLinearize(0, 0, 0), 0);
                EXPECT_NE(bytes(image), before);
                SendMessage(view, WM_CLOSE, 0, 0);
                CloseAllImages();
                vtsys::harness::pumpPending();
            }
        }
    SetUndoBufferCount(undoBuffers);
}

// A palette image is refused from the menu (a warning box) and from the
// macro command, its pixels untouched; the menu records the statement
// first, the command records nothing.
TEST_F(ICalInProgram, paletteImageIsRefusedUntouched)
{
    const CORIMG image = ramp(IMC_PALETTE, 16, 16);
    show(image);
    const std::vector<uint8_t> before = bytes(image);
    density();
    ResetStatementBuffer();
    EXPECT_EQ(VtICalLinearize(0, 0, 0), -7);
    EXPECT_EQ(RecordedText(), "");
    vtsys::harness::clearShownMessageBoxes();
    EXPECT_EQ(linearizeFromMenu(true, nullptr), 0);
    EXPECT_NE(RecordedText().find("VtICalLinearize(1, 0, 0)"), std::string::npos) << RecordedText();
    EXPECT_EQ(bytes(image), before);
    ASSERT_EQ(vtsys::harness::shownMessageBoxes().size(), 1u);
    EXPECT_EQ(vtsys::harness::shownMessageBoxes()[0].text, "この画像ﾃﾞｰﾀ形式はｻﾎﾟｰﾄしていません");
}

// From the menu, a second run on the same image is refused in a warning
// box: the image's calibration is a straight line now.
TEST_F(ICalInProgram, secondRunFromTheMenuIsRefusedInABox)
{
    const CORIMG image = ramp(IMC_GRAY, 16, 16);
    show(image);
    density();
    vtsys::harness::clearShownMessageBoxes();
    EXPECT_EQ(linearizeFromMenu(false, nullptr), 0);
    EXPECT_TRUE(vtsys::harness::shownMessageBoxes().empty());
    const std::vector<uint8_t> once = bytes(image);
    EXPECT_EQ(linearizeFromMenu(false, nullptr), 0);
    EXPECT_EQ(bytes(image), once);
    ASSERT_EQ(vtsys::harness::shownMessageBoxes().size(), 1u);
    EXPECT_EQ(vtsys::harness::shownMessageBoxes()[0].text, "画像には非線形の輝度較正がなされていなければなりません");
}

// A 256-entry response table converts as numpy.interp over the table
// spread evenly on the input range, at every level.
TEST_F(ICalInProgram, responseTableEqualsNumpyInterpAtEveryLevel)
{
    if (!haveNumpy())
        GTEST_SKIP() << "python3 with numpy is not installed";
    const LONG h = VtICalCreate();
    ASSERT_GT(h, 0);
    std::vector<double> table(256);
    for (size_t i = 0; i < table.size(); ++i)
        table[i] = std::sqrt(static_cast<double>(i)) * 3.0 + (i % 7) * 0.25;
    ASSERT_EQ(OpxCalIntensityAttr(handle(h), OPXCAL_IN_SET_TABLE, 256, 0, table.data()), 0);
    ASSERT_EQ(OpxCalIntensityAttr(handle(h), OPXCAL_IN_SET_TYPE, 2, 0, nullptr), 0);
    std::vector<double> levels;
    for (int i = 0; i <= 510; ++i)
        levels.push_back(i * 0.5);
    std::vector<double> got(levels.size());
    ASSERT_EQ(VtICalCalibValues(h, static_cast<LONG>(levels.size()), levels.data(), got.data()), 0);
    const std::vector<double> want = numpyValues("fp = [math.sqrt(i) * 3.0 + (i % 7) * 0.25 for i in range(256)]\n"
                                                 "x = np.arange(511) * 0.5\n"
                                                 "print(' '.join(repr(float(v)) for v in np.interp(x, "
                                                 "np.linspace(0, 255, 256), fp)))\n");
    ASSERT_EQ(want.size(), got.size());
    for (size_t i = 0; i < got.size(); ++i)
        EXPECT_NEAR(got[i], want[i], 1e-12) << "level " << levels[i];
}

// A system calibration set by command is made for its class from then on
// (what a calibration file keeps as the class's system calibration).
TEST_F(ICalInProgram, systemCalibrationTakesItsClass)
{
    const LONG h = VtICalCreate();
    ASSERT_GT(h, 0);
    ASSERT_EQ(VtICalSetName("twelve"), 0);
    const LONG g = VtICalCreate();
    ASSERT_GT(g, 0);
    SHORT imageClass = -1;
    struct Case {
        LONG cal;
        bool byName;
        int type;
    };
    for (const Case c : {Case {h, false, IMC_GRAY12}, Case {g, false, IMC_RGB48}, Case {h, true, IMC_FLOAT}}) {
        SCOPED_TRACE(c.type);
        ASSERT_EQ(c.byName ? VtICalSetSystemByName("twelve", c.type) : VtICalSetSystem(c.cal, c.type), 0);
        ASSERT_EQ(OpxCalIntensityAttr(handle(c.cal), OPXCAL_IN_CLASS, 0, 0, &imageClass), 0);
        EXPECT_EQ(imageClass, c.type);
        EXPECT_EQ(VtICalGetSystem(c.type), c.cal);
    }
}

// Destroying a calibration takes it off every image that carries it; an
// image window opened with a calibration of its own puts it in the list.
TEST_F(ICalInProgram, destroyTakesTheCalibrationOffTheImages)
{
    const CORIMG a = ramp(IMC_GRAY, 16, 16);
    const CORIMG b = ramp(IMC_GRAY, 16, 16);
    show(a);
    const LONG h = VtICalCreate();
    ASSERT_EQ(VtICalSetLong(h, 22, 0), 0);
    show(b);
    ASSERT_EQ(VtICalSetLong(h, 22, 0), 0);
    EXPECT_EQ(OpxCalGetIntensity(a), handle(h));
    EXPECT_EQ(OpxCalGetIntensity(b), handle(h));
    ASSERT_EQ(VtICalDestroyEx(h), 0);
    EXPECT_EQ(OpxCalGetIntensity(a), nullptr);
    EXPECT_EQ(OpxCalGetIntensity(b), nullptr);

    OPXCAL own = OpxCalCreateIntensity();
    ASSERT_NE(own, nullptr);
    const CORIMG c = ramp(IMC_GRAY, 16, 16);
    ASSERT_EQ(OpxCalSetIntensity(c, own), 0);
    show(c);
    LONG count = 0, current = 0;
    VtICalGetLong(0, 0, &count);
    VtICalGetLong(0, 10, &current);
    EXPECT_EQ(count, 1);
    EXPECT_EQ(handle(current), own);
}

// The intensity task's client procedure: the help topic of the intensity
// side, the events it only accepts, and the mouse events no level picker
// takes.
TEST_F(ICalInProgram, clientProcedureAnswers)
{
    auto proc = tool<ToolClientProc>("Task2ClientProc");
    ASSERT_NE(proc, nullptr);
    int topic = -1;
    EXPECT_EQ(proc(nullptr, 0, 0, TE_HELP_CONTEXT, 0, reinterpret_cast<LPARAM>(&topic)), 0);
    EXPECT_EQ(topic, 128);
    struct Event {
        UINT event;
        int answer;
    };
    for (const Event e :
        {Event {0x20, 0}, Event {TE_DOC_FILE_IO, 0}, Event {TE_QUERY_CLOSE_APP, 0}, Event {WM_LBUTTONDBLCLK, 0},
            Event {WM_LBUTTONDOWN, 0}, Event {WM_MOUSEMOVE, 0}, Event {TE_CLOSE_TOOLS, 0}})
        EXPECT_EQ(proc(nullptr, 0, 0, e.event, 0, 0), e.answer) << e.event;
}

// The menu codes of the intensity side answer 0 headless (no dialog to
// show); the others that no window serves answer -1.
TEST_F(ICalInProgram, menuCodes)
{
    auto entry = tool<InterfaceFunctionProc>("InterfaceFunction");
    for (int code : {1, 101})
        EXPECT_EQ(entry(nullptr, frame, 0, 0, 0, code, nullptr), 0) << code;
    for (int code : {7, 99, 104})
        EXPECT_EQ(entry(nullptr, frame, 0, 0, 0, code, nullptr), -1) << code;
}

// Numbers of the intensity range that no command has answer -5.
TEST_F(ICalInProgram, numbersWithoutACommandAnswerMinus5)
{
    auto entry = tool<MacroExecFunctionProc>("MacroExecFunction");
    ASSERT_NE(entry, nullptr);
    for (int number : {5100, 5111, 5172, 5179, 5190, 5199}) {
        MacroRequest request {};
        request.size = sizeof request;
        EXPECT_EQ(entry(frame, number, &request, nullptr), -5) << number;
    }
}

// The commands record nothing (the dialog records what the user does).
TEST_F(ICalInProgram, commandsRecordNothing)
{
    const CORIMG image = ramp(IMC_GRAY, 16, 16);
    show(image);
    ResetStatementBuffer();
    const LONG h = VtICalCreate();
    EXPECT_EQ(VtICalSetName("A"), 0);
    EXPECT_EQ(VtICalSetUnitName("mV"), 0);
    EXPECT_EQ(VtICalSetOptDens(0.0f, 200.0f), 0);
    const float pts[4] = {0, 0, 255, 1};
    EXPECT_EQ(VtICalSetPoints(pts, 2, 0), 0);
    EXPECT_EQ(VtICalSetSamples(128), 0);
    EXPECT_EQ(VtICalShowFormat(1), 0);
    EXPECT_EQ(VtICalSetLong(h, 20, 0), 0);
    EXPECT_EQ(VtICalSetSystem(h, IMC_GRAY), 0);
    EXPECT_EQ(VtICalSetLong(h, 22, 0), 0);
    EXPECT_GE(VtICalLinearize(0, 0, 0), 0);
    EXPECT_EQ(VtICalDestroyEx(-2), 0);
    EXPECT_EQ(RecordedText(), "");
}

} // namespace
} // namespace icaltest
