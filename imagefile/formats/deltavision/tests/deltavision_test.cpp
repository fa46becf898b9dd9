// The DeltaVision reader on files written by the tests' own generator in
// both byte orders: the order of the frames, the image type from the
// header's maxima, the frame tags, the display range, the calibration and
// what the program is told, the target checks, progress and cancel, the
// open dialog's information, preview and frame count, and damaged headers
// that must fail with words and leave nothing behind.
#include "dv_writer.h"
#include "format_support.h"
#include "load_probe.h"

#include "opxcal.h"
#include "vtutil/dyes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace dv_reader_test {

using format_test::frameCount;
using format_test::frameDouble;
using format_test::frameText;
using format_test::hasFrameTag;
using format_test::imageType;

using dv_test::DvFile;

// Frame tags of the format's description.
constexpr LONG kChannelName = -878, kWavelength = -879, kColourTable = -926, kZ = -880, kTime = -863;
using dv_test::sampleAt;

std::string writeDv(const std::string& dir, const std::string& name, const DvFile& f)
{
    const std::string path = dir + "/" + name;
    format_test::writeFile(path, f.bytes());
    return path;
}

// The loader called directly (no dispatcher), all frames.
LONG loadDirect(const std::string& path, LONG target = -1, ProgressCallback progress = nullptr)
{
    return format_test::loadWith(LoadDeltaVisionFile, path, target, progress);
}

class DeltaVisionReader : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override
    {
        format_test::mainWindow();
        dir = format_test::freshDir(std::string("dv_reader_") + (GetParam() ? "big" : "little"));
    }
    std::string dir;
};

// Wavelength varies fastest in the file, then Z, then time; the image holds
// wavelength 1 first, each wavelength time point by time point, each time
// point plane by plane.  The pixels say which section each frame came from.
TEST_P(DeltaVisionReader, OrdersFramesByWavelengthTimeAndPlane)
{
    const std::string path = writeDv(dir, "order.dv", dv_test::twelveSections(GetParam()));
    const CORIMG image = format_test::load(path);
    ASSERT_GE(image, 0);
    ASSERT_EQ(frameCount(image), 12);
    EXPECT_EQ(imageType(image), IMC_GRAY12);
    // The examples of the format's description.
    EXPECT_EQ(sampleAt(image, 0, 0, 0), 0);   // section 0
    EXPECT_EQ(sampleAt(image, 1, 0, 0), 200); // section 2
    EXPECT_EQ(sampleAt(image, 3, 0, 0), 600); // section 6
    EXPECT_EQ(sampleAt(image, 6, 0, 0), 100); // section 1
    for (int p = 0; p < 12; ++p) {
        SCOPED_TRACE(p);
        const int w = p / 6, t = (p % 6) / 3, z = p % 3;
        const int s = w + 2 * (z + 3 * t);
        EXPECT_EQ(sampleAt(image, p, 0, 0), 100 * s);
        EXPECT_EQ(sampleAt(image, p, 3, 2), 100 * s + 23);
        EXPECT_EQ(frameText(image, p, kChannelName), "Channel " + std::to_string(w + 1));
        EXPECT_EQ(frameDouble(image, p, kWavelength), w == 0 ? 520.0 : 600.0);
        EXPECT_TRUE(hasFrameTag(image, p, kColourTable));
        EXPECT_NEAR(frameDouble(image, p, kZ), 1.5 + z * 0.2, 1e-6);
        FILETIME when {};
        LONG size = 0;
        ASSERT_EQ(CorImgGetFrameDataSize(image, kTime, p, &size), 0);
        ASSERT_EQ(size, 8);
        CorImgGetFrameData(image, kTime, p, &when);
        // t seconds after the start of 1601, in 100-nanosecond steps.
        const uint64_t ticks = static_cast<uint64_t>(when.dwHighDateTime) << 32 | when.dwLowDateTime;
        EXPECT_EQ(ticks, static_cast<uint64_t>(t) * 10000000u);
    }
    CorImgFree(image);
}

// Both byte orders give the same numbers from every field the reader uses:
// sizes, counts, floats (calibration, Z) and pixels.
TEST_P(DeltaVisionReader, ReadsEveryFieldInTheFilesByteOrder)
{
    DvFile f;
    f.big = GetParam();
    f.width = 5;
    f.height = 2;
    f.sections = 3;
    f.zStep = 0.75f;
    f.zOrigin = -2.0f;
    f.pixelWidth = 0.125f;
    f.pixelHeight = 0.375f;
    f.extended = 96;
    f.maximum[0] = 60000;
    f.minimum[0] = 300;
    f.pixel = [](int s, int x, int y) { return 0x0102 * (s + 1) + 0x1000 * x + y; };
    const std::string path = writeDv(dir, "fields.dv", f);
    const CORIMG image = format_test::load(path);
    ASSERT_GE(image, 0);
    ASSERT_EQ(frameCount(image), 3);
    EXPECT_EQ(imageType(image), IMC_GRAY16);
    WORD size[2] = {};
    CorImgControl(image, COR_CTL_SIZE, 0, 0, size);
    EXPECT_EQ(size[0], 5);
    EXPECT_EQ(size[1], 2);
    for (int s = 0; s < 3; ++s)
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 5; ++x)
                EXPECT_EQ(sampleAt(image, s, x, y), 0x0102 * (s + 1) + 0x1000 * x + y) << s << " " << x << " " << y;
    EXPECT_DOUBLE_EQ(frameDouble(image, 2, kZ), -2.0 + 2 * 0.75);
    EXPECT_FALSE(hasFrameTag(image, 0, kTime)); // one time point
    OPXCAL cal = OpxCalGetSpatial(image);
    ASSERT_NE(cal, nullptr);
    double width = 0, height = 0;
    OpxCalSpatialAttr(cal, OPXCAL_SP_PIXEL_SIZE, 0, 0, &width);
    OpxCalSpatialAttr(cal, OPXCAL_SP_PIXEL_SIZE, 1, 0, &height);
    EXPECT_DOUBLE_EQ(width, 0.125);
    EXPECT_DOUBLE_EQ(height, 0.375);
    COR_DISPLAY_RANGE range {};
    CorImgControl(image, COR_CTL_DISPLAY_RANGE, 0, 0, &range);
    EXPECT_EQ(range.noRange, 0);
    EXPECT_EQ(range.low, 300);
    EXPECT_EQ(range.high, 60000);
    CorImgFree(image);
}

INSTANTIATE_TEST_SUITE_P(DeltaVision, DeltaVisionReader, ::testing::Values(false, true),
    [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "BigEndian" : "LittleEndian"; });

class DeltaVisionFile : public format_test::ReaderTest {
protected:
    DeltaVisionFile()
        : ReaderTest("dv_file")
    {
    }
};

// No maximum above 4095 gives a 12-bit image; 4096 on any of the first five
// wavelengths a 16-bit one.  A sixth wavelength's range is not in the header.
TEST_F(DeltaVisionFile, TypeFollowsTheLargestMaximum)
{
    struct Case {
        const char* name;
        int wavelengths;
        float maxima[5];
        LONG type;
    };
    const Case cases[] = {
        {"4095", 1, {4095, 0, 0, 0, 0}, IMC_GRAY12},
        {"4096", 1, {4096, 0, 0, 0, 0}, IMC_GRAY16},
        {"4095.9 truncated", 1, {4095.9f, 0, 0, 0, 0}, IMC_GRAY12},
        {"second wavelength 4096", 2, {100, 4096, 0, 0, 0}, IMC_GRAY16},
        {"fifth wavelength 4096", 5, {100, 100, 100, 100, 4096}, IMC_GRAY16},
        {"not counted wavelength", 1, {100, 9000, 0, 0, 0}, IMC_GRAY12},
        {"all small", 3, {4000, 1, 4095, 0, 0}, IMC_GRAY12},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DvFile f;
        f.wavelengths = static_cast<int16_t>(c.wavelengths);
        f.sections = c.wavelengths;
        std::copy(std::begin(c.maxima), std::end(c.maxima), f.maximum);
        f.pixel = [](int s, int x, int y) { return 4000 + s + x + y; };
        const std::string path = writeDv(dir, "type.dv", f);
        const CORIMG image = format_test::load(path);
        ASSERT_GE(image, 0);
        EXPECT_EQ(imageType(image), c.type);
        EXPECT_EQ(sampleAt(image, 0, 1, 1), 4002);
        ImageInfoRecord info {};
        ASSERT_EQ(GetDeltaVisionFileInfo(nullptr, path.c_str(), &info), 1);
        EXPECT_EQ(info.imageClass, c.type);
        EXPECT_EQ(info.bits, c.type == IMC_GRAY12 ? 12 : 16);
        CorImgFree(image);
    }
}

// Pixels beyond what the header promises are held in the image type's
// range; a signed file's negative values read as 0.
TEST_F(DeltaVisionFile, HoldsPixelsInTheTypesRange)
{
    DvFile f;
    f.mode = 1;
    f.pixel = [](int, int x, int) { return x == 0 ? 0xFFFF /* -1 */ : x == 1 ? 5000 : x == 2 ? 0x7FFF : 7; };
    const CORIMG twelve = format_test::load(writeDv(dir, "signed12.dv", f));
    ASSERT_GE(twelve, 0);
    EXPECT_EQ(imageType(twelve), IMC_GRAY12);
    EXPECT_EQ(sampleAt(twelve, 0, 0, 0), 0);
    EXPECT_EQ(sampleAt(twelve, 0, 1, 0), 4095);
    EXPECT_EQ(sampleAt(twelve, 0, 3, 0), 7);
    CorImgFree(twelve);
    f.maximum[0] = 32767;
    const CORIMG sixteen = format_test::load(writeDv(dir, "signed16.dv", f));
    ASSERT_GE(sixteen, 0);
    EXPECT_EQ(sampleAt(sixteen, 0, 0, 0), 0);
    EXPECT_EQ(sampleAt(sixteen, 0, 2, 0), 0x7FFF);
    CorImgFree(sixteen);
    f.mode = 6; // unsigned: every value stands
    const CORIMG unsignedImage = format_test::load(writeDv(dir, "unsigned16.dv", f));
    ASSERT_GE(unsignedImage, 0);
    EXPECT_EQ(sampleAt(unsignedImage, 0, 0, 0), 0xFFFF);
    CorImgFree(unsignedImage);
}

// Wavelengths outside 300-800 nm get no wavelength and no colour table,
// but every frame is named after its channel; one plane gives no Z tag.
TEST_F(DeltaVisionFile, TagsOnlyVisibleWavelengths)
{
    DvFile f;
    f.wavelengths = 3;
    f.sections = 3;
    f.wavelength[0] = 250;
    f.wavelength[1] = 300;
    f.wavelength[2] = 801;
    const CORIMG image = format_test::load(writeDv(dir, "uv.dv", f));
    ASSERT_GE(image, 0);
    for (int w = 0; w < 3; ++w) {
        SCOPED_TRACE(w);
        EXPECT_EQ(frameText(image, w, kChannelName), "Channel " + std::to_string(w + 1));
        EXPECT_EQ(hasFrameTag(image, w, kWavelength), w == 1);
        EXPECT_EQ(hasFrameTag(image, w, kColourTable), w == 1);
        EXPECT_FALSE(hasFrameTag(image, w, kZ));
        EXPECT_FALSE(hasFrameTag(image, w, kTime));
    }
    CorImgFree(image);
}

// The colour table: each colour a ramp from 0 growing by its byte / 255,
// truncated entry by entry (written here from that rule).
TEST_F(DeltaVisionFile, ColourTableIsTheWavelengthsRamp)
{
    const CORIMG image = format_test::load(writeDv(dir, "ramp.dv", DvFile {}));
    ASSERT_GE(image, 0);
    void* table = nullptr;
    LONG size = 0;
    ASSERT_EQ(CorImgGetFrameDataSize(image, kColourTable, 0, &size), 0);
    ASSERT_EQ(size, static_cast<LONG>(sizeof table));
    CorImgGetFrameData(image, kColourTable, 0, &table);
    ASSERT_NE(table, nullptr);
    const auto* bytes = static_cast<const uint8_t*>(table);
    BYTE colour[3] = {};
    DyeWavelengthToRGB(520, colour);
    for (int c = 0; c < 3; ++c) {
        double value = 0.0;
        for (int i = 0; i < 256; ++i) {
            EXPECT_EQ(bytes[c * 256 + i], static_cast<int>(value)) << c << " " << i;
            value += colour[c] / 255.0;
        }
    }
    CorImgFree(image);
}

// A range of 0 to 65535 is the full range: no display range is set.
TEST_F(DeltaVisionFile, SetsADisplayRangeOnlyWhenNarrower)
{
    struct Case {
        float low, high;
        bool set;
        int rangeLow, rangeHigh;
    };
    const Case cases[] = {{0, 65535, false, 0, 0}, {1, 65535, true, 1, 65535}, {0, 1000, true, 0, 1000},
        {12.7f, 3000.9f, true, 12, 3000}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.high);
        DvFile f;
        f.minimum[0] = c.low;
        f.maximum[0] = c.high;
        const std::string path = writeDv(dir, "range.dv", f);
        const CORIMG image = format_test::load(path);
        ASSERT_GE(image, 0);
        COR_DISPLAY_RANGE range {};
        CorImgControl(image, COR_CTL_DISPLAY_RANGE, 0, 0, &range);
        EXPECT_EQ(range.noRange == 0, c.set);
        if (c.set) {
            EXPECT_EQ(range.low, c.rangeLow);
            EXPECT_EQ(range.high, c.rangeHigh);
            EXPECT_EQ(range.outHigh, 255);
        }
        ImageInfoRecord info {};
        ASSERT_EQ(GetDeltaVisionFileInfo(nullptr, path.c_str(), &info), 1);
        EXPECT_EQ(info.rangeMin, std::trunc(c.low));
        EXPECT_EQ(info.rangeMax, std::trunc(c.high));
        CorImgFree(image);
    }
}

// With the library's stretch option on, the display range is the best fit
// of the pixels, not the header's range.
TEST_F(DeltaVisionFile, StretchOptionFitsTheDisplayRange)
{
    DvFile f;
    f.minimum[0] = 1;
    f.maximum[0] = 4000;
    f.pixel = [](int, int x, int y) { return 500 + 100 * y + x; };
    const std::string path = writeDv(dir, "stretch.dv", f);
    LoadSelection& selection = *StdFileLoadSelection();
    const LONG kept = selection.Stretch;
    selection.Stretch = 1;
    const CORIMG image = format_test::load(path);
    selection.Stretch = kept;
    ASSERT_GE(image, 0);
    COR_DISPLAY_RANGE range {};
    CorImgControl(image, COR_CTL_DISPLAY_RANGE, 0, 0, &range);
    EXPECT_EQ(range.noRange, 0);
    EXPECT_EQ(range.low, 500);
    EXPECT_EQ(range.high, 703);
    CorImgFree(image);
}

// The calibration is named after the file, in micrometres; the program
// hears of the load (event 2018 with the path) and the image is numbered
// as a group of its own.
TEST_F(DeltaVisionFile, OffersCalibrationAndAnnouncesTheLoad)
{
    const std::string path = writeDv(dir, "cells.dv", DvFile {});
    format_test::Heard& heard = format_test::heard();
    const int offered = heard.calibrationsOffered;
    const size_t events = heard.loadedPaths.size();
    const CORIMG image = format_test::load(path);
    ASSERT_GE(image, 0);
    EXPECT_EQ(heard.calibrationsOffered, offered + 1);
    ASSERT_EQ(heard.loadedPaths.size(), events + 1);
    EXPECT_EQ(heard.loadedPaths.back(), path);
    EXPECT_EQ(heard.loadedImages.back(), image);
    const format_test::Calibration cal = format_test::calibrationOf(image);
    ASSERT_TRUE(cal.present);
    EXPECT_EQ(cal.name, "cells");
    EXPECT_EQ(cal.unit, "um");
    LONG marker = 0, group = 0;
    ASSERT_EQ(CorImgGetData(image, -838, &marker), 0);
    ASSERT_EQ(CorImgGetData(image, -837, &group), 0);
    EXPECT_EQ(marker, 1);
    EXPECT_EQ(group, heard.counter);
    char fileName[300] = {};
    CorImgControl(image, COR_CTL_FILE_NAME, sizeof fileName, 0, fileName);
    EXPECT_EQ(std::string(fileName), path);
    CorImgFree(image);
}

// A range of the sequence: output positions first .. first + count - 1.
TEST_F(DeltaVisionFile, LoadsAChosenRange)
{
    const std::string path = writeDv(dir, "range12.dv", dv_test::twelveSections(false));
    const CORIMG image = format_test::load(path, 5, 3);
    ASSERT_GE(image, 0);
    ASSERT_EQ(frameCount(image), 3);
    // Positions 5, 6, 7: sections 10 (w0 t1 z2), 1 (w1 t0 z0), 3 (w1 t0 z1).
    EXPECT_EQ(sampleAt(image, 0, 0, 0), 1000);
    EXPECT_EQ(sampleAt(image, 1, 0, 0), 100);
    EXPECT_EQ(sampleAt(image, 2, 0, 0), 300);
    EXPECT_EQ(frameText(image, 1, kChannelName), "Channel 2");
    CorImgFree(image);
    EXPECT_LT(format_test::load(path, 10, 5), 0); // beyond the last section
}

// A target must match in size, hold at least the frames and have the
// type; a refused one keeps its pixels.
TEST_F(DeltaVisionFile, ChecksTheTarget)
{
    const std::string path = writeDv(dir, "target.dv", dv_test::twelveSections(false));
    struct Case {
        const char* name;
        int width, height, frames, type;
        const char* words; // nullptr: loaded
    };
    const Case cases[] = {
        {"matching", 4, 3, 12, IMC_GRAY12, nullptr},
        {"more frames", 4, 3, 13, IMC_GRAY12, nullptr},
        {"two frames", 4, 3, 2, IMC_GRAY12, "does not match the sequence's"},
        {"wider", 5, 3, 12, IMC_GRAY12, "does not match the sequence's"},
        {"16-bit", 4, 3, 12, IMC_GRAY16, "does not match the image it is loaded into"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const CORIMG target = CorImgCreateEx(c.width, c.height, c.frames, c.type, 0);
        ASSERT_GE(target, 0);
        {
            CORAREA area = CorImgOpenFrameArea(target, COR_ACCESS_READWRITE, nullptr, 1);
            static_cast<uint16_t*>(CorImgGetRowPtr(area, 0))[0] = 77;
            CorImgCloseArea(area);
        }
        testing::internal::CaptureStderr();
        const LONG got = loadDirect(path, target);
        const std::string err = testing::internal::GetCapturedStderr();
        if (c.words) {
            EXPECT_EQ(got, -1);
            EXPECT_NE(err.find(c.words), std::string::npos) << err;
            EXPECT_EQ(sampleAt(target, 1, 0, 0), 77);
            LONG type = -1;
            EXPECT_EQ(CorImgControl(target, COR_CTL_TYPE, 0, 0, &type), 0) << "the target was freed";
        } else {
            EXPECT_EQ(got, target);
            EXPECT_EQ(sampleAt(target, 1, 0, 0), 200);
        }
        CorImgFree(target);
    }
}

struct ProgressLog {
    std::vector<std::pair<int, long>> calls;
    int cancelAt = -1; // the step count that cancels
};
ProgressLog g_progress;

int WINAPI recordProgress(int code, LPARAM a, LPARAM b, LPARAM)
{
    g_progress.calls.emplace_back(code, code == PROGRESS_RANGE ? static_cast<long>(b) : static_cast<long>(a));
    return code == PROGRESS_STEP && a == g_progress.cancelAt ? 1 : 0;
}

// A one-section file reports rows, a sequence frames; a cancel returns -1,
// frees the image the reader made and ends the progress.
TEST_F(DeltaVisionFile, ReportsProgressAndCancels)
{
    DvFile one;
    one.height = 7;
    const std::string single = writeDv(dir, "single.dv", one);
    const std::string twelve = writeDv(dir, "twelve.dv", dv_test::twelveSections(false));
    struct Case {
        std::string path;
        long range;
        int cancelAt;
    };
    for (const Case& c : {Case {single, 7, -1}, Case {twelve, 12, -1}, Case {single, 7, 3}, Case {twelve, 12, 5}}) {
        SCOPED_TRACE(c.path + " " + std::to_string(c.cancelAt));
        g_progress = ProgressLog {};
        g_progress.cancelAt = c.cancelAt;
        format_test::LeftBehind watch;
        const LONG image = loadDirect(c.path, -1, recordProgress);
        ASSERT_FALSE(g_progress.calls.empty());
        EXPECT_EQ(g_progress.calls.front().first, PROGRESS_BEGIN);
        EXPECT_EQ(g_progress.calls.back().first, PROGRESS_END);
        int steps = 0;
        for (const auto& [code, value] : g_progress.calls) {
            if (code == PROGRESS_RANGE) {
                EXPECT_EQ(value, c.range);
            }
            steps += code == PROGRESS_STEP ? 1 : 0;
        }
        if (c.cancelAt < 0) {
            ASSERT_GE(image, 0);
            EXPECT_EQ(steps, c.range);
            CorImgFree(image);
        } else {
            EXPECT_EQ(image, -1);
            EXPECT_EQ(steps, c.cancelAt);
            EXPECT_EQ(watch.count(), 0);
        }
    }
}

// The open dialog's calls: information, frame count and preview.
TEST_F(DeltaVisionFile, DescribesAndPreviewsTheFile)
{
    const std::string path = writeDv(dir, "dialog.dv", dv_test::twelveSections(true));
    ImageInfoRecord info {};
    ASSERT_EQ(GetDeltaVisionFileInfo(nullptr, path.c_str(), &info), 1);
    EXPECT_EQ(info.width, 4);
    EXPECT_EQ(info.height, 3);
    EXPECT_EQ(info.frameCount, 12);
    EXPECT_EQ(info.currentFrame, 0);
    EXPECT_EQ(info.imageClass, IMC_GRAY12);
    EXPECT_EQ(info.resX, 3780);
    EXPECT_EQ(info.resY, 3780);
    EXPECT_EQ(info.resXOrig, 0);
    EXPECT_EQ(info.dpiX, 96);
    EXPECT_EQ(info.dpiY, 96);
    EXPECT_EQ(info.rangeMin, 10.0);
    EXPECT_EQ(info.rangeMax, 4095.0);
    EXPECT_STREQ(info.fileName, path.c_str());
    EXPECT_EQ(info.title[0], '\0');

    StdFileLoadSelection()->TotalImages = 0;
    EXPECT_EQ(IsDeltaVisionMultiFrame(path.c_str()), 1);
    EXPECT_EQ(StdFileLoadSelection()->TotalImages, 12);
    const std::string single = writeDv(dir, "one.dv", DvFile {});
    EXPECT_EQ(IsDeltaVisionMultiFrame(single.c_str()), 0);
    EXPECT_EQ(StdFileLoadSelection()->TotalImages, 1);

    format_test::LeftBehind watch;
    EXPECT_EQ(LoadDeltaVisionPreview(nullptr, path.c_str(), nullptr, 0, 0, 4, 3), 0);
    EXPECT_EQ(LoadDeltaVisionPreview(nullptr, path.c_str(), nullptr, 0, 0, 40, 30), 0);
    EXPECT_EQ(LoadDeltaVisionPreview(nullptr, single.c_str(), nullptr, 0, 0, 2, 2), 0);
    EXPECT_EQ(LoadDeltaVisionPreview(nullptr, (dir + "/none.dv").c_str(), nullptr, 0, 0, 4, 3), -8);
    EXPECT_EQ(watch.count(), 0);
}

// A damaged header: each field that sizes an allocation at 0, at its
// largest and pointing past the end of the file.  Each is refused with
// words and leaves no image; the dialog's calls describe nothing.
TEST_F(DeltaVisionFile, RefusesDamagedHeaders)
{
    const std::string damaged = "a header field is damaged";
    const std::string early = "the file ends early";
    const std::string large = "invalid or unsupported width or height";
    const std::string mode = "data mode";
    struct Case {
        const char* name;
        std::function<void(DvFile&)> change;
        const std::string& words;
        LONG status;     // of the loader itself
        size_t cut = 0;  // bytes cut from the end of the file
        size_t keep = 0; // else the bytes kept (0: all)
    };
    const auto twelve = [](DvFile& f) { f = dv_test::twelveSections(false); };
    const std::vector<Case> cases = {
        {"width 0", [](DvFile& f) { f.width = 0; }, damaged, -1},
        {"width negative", [](DvFile& f) { f.width = -4; }, damaged, -1},
        {"width largest", [](DvFile& f) { f.width = 0x7FFFFFFF; }, large, -1},
        {"width 65536", [](DvFile& f) { f.width = 65536; }, large, -1},
        {"width past the end",
            [](DvFile& f) {
                f.width = 4000;
                f.sectionsWritten = 0;
            },
            early, -1},
        {"height 0", [](DvFile& f) { f.height = 0; }, damaged, -1},
        {"height negative", [](DvFile& f) { f.height = -1; }, damaged, -1},
        {"height largest", [](DvFile& f) { f.height = 0x7FFFFFFF; }, large, -1},
        {"height past the end",
            [](DvFile& f) {
                f.height = 30000;
                f.sectionsWritten = 0;
            },
            early, -1},
        {"sections 0", [](DvFile& f) { f.sections = 0; }, damaged, -1},
        {"sections negative", [](DvFile& f) { f.sections = -12; }, damaged, -1},
        {"sections largest",
            [](DvFile& f) {
                f.sections = 0x7FFFFFFF;
                f.sectionsWritten = 1;
            },
            early, -1},
        {"sections past the end",
            [](DvFile& f) {
                f.sections = 2;
                f.sectionsWritten = 1;
            },
            early, -1},
        {"overflowing product",
            [](DvFile& f) {
                f.width = 65535;
                f.height = 65535;
                f.sections = 0x7FFFFFFF;
            },
            early, -1},
        {"wavelengths 0", [](DvFile& f) { f.wavelengths = 0; }, damaged, -1},
        {"wavelengths negative", [](DvFile& f) { f.wavelengths = -2; }, damaged, -1},
        {"wavelengths largest", [](DvFile& f) { f.wavelengths = 0x7FFF; }, damaged, -1},
        {"time points 0", [](DvFile& f) { f.timePoints = 0; }, damaged, -1},
        {"time points negative", [](DvFile& f) { f.timePoints = -1; }, damaged, -1},
        {"time points largest", [](DvFile& f) { f.timePoints = 0x7FFF; }, damaged, -1},
        {"sections not a multiple",
            [&](DvFile& f) {
                twelve(f);
                f.sections = 11;
            },
            damaged, -1},
        {"extended header negative", [](DvFile& f) { f.extended = -1; }, damaged, -1},
        {"extended header largest", [](DvFile& f) { f.extended = 0x7FFFFFFF; }, early, -1},
        {"extended header past the end", [](DvFile& f) { f.extended = 25; }, early, -1, 0, 1024 + 10},
        {"last section short", twelve, early, -1, 1},
        {"wrong identifier", [](DvFile& f) { f.identifier = 0x1234; }, damaged, -7},
        {"header short", [](DvFile&) {}, damaged, -7, 0, 1000},
        {"mode 0 (bytes)", [](DvFile& f) { f.mode = 0; }, mode, -1},
        {"mode 2 (floats)", [](DvFile& f) { f.mode = 2; }, mode, -1},
        {"mode negative", [](DvFile& f) { f.mode = -6; }, mode, -1},
    };
    format_test::Heard& heard = format_test::heard();
    for (const bool big : {false, true})
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (big ? " big-endian" : ""));
            DvFile f;
            c.change(f);
            f.big = big;
            std::string bytes = f.bytes();
            bytes.resize(c.keep ? c.keep : bytes.size() - std::min(c.cut, bytes.size()));
            const std::string path = dir + "/damaged.dv";
            format_test::writeFile(path, bytes);
            const size_t events = heard.loadedPaths.size();
            format_test::LeftBehind watch;
            format_test::expectDamaged(LoadDeltaVisionFile, path, "damaged.dv", c.status, c.words);
            ImageInfoRecord info {};
            EXPECT_EQ(GetDeltaVisionFileInfo(nullptr, path.c_str(), &info), 0);
            EXPECT_EQ(IsDeltaVisionMultiFrame(path.c_str()), 0);
            EXPECT_LT(LoadDeltaVisionPreview(nullptr, path.c_str(), nullptr, 0, 0, 4, 3), 0);
            EXPECT_EQ(watch.count(), 0);
            EXPECT_EQ(heard.loadedPaths.size(), events);
        }
}

TEST_F(DeltaVisionFile, SaysWhenTheFileCannotBeOpened)
{
    testing::internal::CaptureStderr();
    EXPECT_EQ(loadDirect(dir + "/missing.dv"), -8);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("the file cannot be opened"), std::string::npos) << err;
}

} // namespace dv_reader_test
