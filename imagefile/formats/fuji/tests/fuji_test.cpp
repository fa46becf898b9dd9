// The Fuji BAS reader on header and data pairs written here: the value
// conversion against the scanner's formula computed by Python, the scanner
// kinds, 8-bit data, the data file's two names, the target checks, the
// calibration and what the program is told, progress and cancel, the open
// dialog's calls, and damaged headers that fail with words and leave no
// image behind.
#include "format_support.h"
#include "load_probe.h"

#include "corimg.h"
#include "opxcal.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace fuji_reader_test {

// A header (the 15 lines of the format) and its data file.
struct BasPair {
    // The strings stand in the order of the file's lines, so a test spoils or changes one field by
    // its line number. Left as it is, the pair describes 16-bit data of 4 by 3 pixels, and its
    // data file holds 4 * 3 * 2 = 24 bytes, the size that the damaged pairs below count from.
    std::vector<std::string> lines = {"BAS_IMAGE_FILE", "plate", "IP", "100", "50", "16", "4", "3", "4000", "5",
        "eleven", "12", "-", "BAS1800", "a comment"};
    std::string newline = "\r\n";
    std::vector<int> stored; // row by row; empty: (y * width + x) * 997 % (M + 1)
    // Counts from 1, as the format's description does: line(6) is lines[5], the stored bits. Valid
    // numbers are 1 to 15, and the reference lets a test assign to the field directly.
    std::string& line(int number) { return lines[static_cast<size_t>(number - 1)]; }

    // std::stoi throws on text that is not a number and on a number too large for an int. A pair
    // whose size was spoiled that way can therefore still give its inf(), but not its generated
    // values() or img().
    int bits() const { return std::stoi(lines[5]); }
    int width() const { return std::stoi(lines[6]); }
    int height() const { return std::stoi(lines[7]); }
    int maxStored() const
    {
        const int b = bits();
        // A depth between two steps takes the maximum of the next one: 1 bit gives 255 and 10 bits
        // give 1023. Anything above 14 gives 65535, so even the refused depths 17 and 32 have a
        // maximum here.
        return b <= 8 ? 255 : b <= 10 ? 1023 : b <= 12 ? 4095 : b <= 14 ? 16383 : 65535;
    }
    std::vector<int> values() const
    {
        // Values set by a test win over the generated ones. They must then number width * height,
        // row by row, for the data file to fit its header.
        if (!stored.empty())
            return stored;
        std::vector<int> v;
        // The step of 997 makes neighbouring samples differ, so that swapped rows, columns or
        // bytes show up. With 16 bits the series starts 0, 997, 1994; with 8 bits it wraps at 256,
        // so the second value is 997 % 256 = 229.
        for (int i = 0; i < width() * height(); ++i)
            v.push_back(static_cast<int>(static_cast<int64_t>(i) * 997 % (maxStored() + 1)));
        return v;
    }
    std::string inf() const
    {
        std::string text;
        // Each line gets the line end, the last one too. The reader insists on that: a header
        // whose fifteenth line is not ended is among the refused cases below.
        for (const std::string& l : lines)
            text += l + newline;
        return text;
    }
    // Big-endian 16-bit values above 8 bits, else bytes.
    std::string img() const
    {
        std::string b;
        for (int v : values()) {
            // The high byte goes out first: 997 is 0x03E5 and becomes the bytes 03 E5. Up to 8
            // bits this step is skipped and a sample takes one byte, which halves the data file.
            if (bits() > 8)
                b += static_cast<char>(v >> 8 & 0xFF);
            b += static_cast<char>(v & 0xFF);
        }
        return b;
    }
    // Writes dir/name.inf and dir/name.img (or dir/name when `bare`).
    std::string write(const std::string& dir, const std::string& name, bool bare = false) const
    {
        // The header is always called name.inf, and its path is what the caller gets back, since
        // the loader, the preview and the information call are all given the header and find the
        // data file themselves.
        format_test::writeFile(dir + "/" + name + ".inf", inf());
        format_test::writeFile(dir + "/" + name + (bare ? "" : ".img"), img());
        return dir + "/" + name + ".inf";
    }
};

// Reads one sample of a 16-bit image; the row is taken as uint16_t, so the image must have that
// sample size. Failure gives -1, which cannot be mistaken for a sample because samples run from 0
// to 65535.
int sampleAt(CORIMG image, int x, int y)
{
    CORAREA area = CorImgOpenArea(image, COR_ACCESS_READ, nullptr);
    if (!area)
        return -1;
    const auto* row = static_cast<const uint16_t*>(CorImgGetRowPtr(area, y));
    // The sample is copied out before the area is closed, as the row pointer belongs to the open
    // area.
    const int v = row ? row[x] : -1;
    CorImgCloseArea(area);
    return v;
}

std::vector<int> samplesOf(CORIMG image, int width, int height)
{
    // Row by row, the same order as BasPair::values(), so the two vectors can be compared
    // directly.
    std::vector<int> v;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            v.push_back(sampleAt(image, x, y));
    return v;
}

// The conversion as the format describes it, computed by Python: scale =
// M / 10^((M / (M + 1) - 0.5) L); v -> scale x 10^((v / (M + 1) - 0.5) L),
// 0 for 0, negative 0, above 65535 65535, else truncated.
std::vector<int> pythonConversion(int maxStored, const std::string& latitude, const std::vector<int>& stored)
{
    // The stored values are pasted into the script as a Python list; the trailing comma after the
    // last one is legal there.
    std::string list;
    for (int v : stored)
        list += std::to_string(v) + ",";
    // Worked by hand for M = 65535 and L = 5: the scale is 65535 / 10^2.49992, about 207.28. The
    // stored value 32768 lies exactly at one half, its exponent is 0, and it becomes the scale
    // itself, truncated to 207. The stored 65535 cancels the scale out and comes back as about
    // 65535.
    const std::string script = "import math\n"
                               "M = float("
        + std::to_string(maxStored) + ")\nL = float('" + latitude
        + "')\n"
          "scale = M / math.pow(10.0, (M / (M + 1.0) - 0.5) * L)\n"
          "def conv(v):\n"
          "    if v == 0: return 0\n"
          "    r = scale * math.pow(10.0, (v / (M + 1.0) - 0.5) * L)\n"
          "    if r < 0: return 0\n"
          "    if r > 65535: return 65535\n"
          "    return int(math.trunc(r))\n"
          "print(' '.join(str(conv(v)) for v in ["
        + list + "]))\n";
    const std::string dir = format_test::freshDir("fuji_oracle");
    format_test::writeFile(dir + "/conv.py", script);
    // Python's own error text is dropped, so a missing interpreter or a failing script leaves no
    // numbers to read. The result is then shorter than the input, which the caller checks before
    // it compares anything.
    std::istringstream in(format_test::commandOutput("/usr/bin/python3 '" + dir + "/conv.py' 2>/dev/null"));
    std::vector<int> out;
    for (int v; in >> v;)
        out.push_back(v);
    return out;
}

// Calls the loader itself instead of going through format_test::load, for the tests that need its
// raw return value, a target image or a progress callback.
LONG loadDirect(const std::string& path, LONG target = -1, ProgressCallback progress = nullptr)
{
    return format_test::loadWith(LoadFujiInfFile, path, target, progress);
}

class FujiReader : public format_test::ReaderTest {
protected:
    FujiReader()
        : ReaderTest("fuji_reader")
    {
    }
};

// Stored values through the formula, for 16, 12 and 8 stored bits (8-bit
// bytes go through it with M = 255) and several latitudes.
TEST_F(FujiReader, ConvertsValuesByTheScannersFormula)
{
    struct Case {
        const char* bits;
        const char* latitude;
        std::vector<int> stored;
    };
    const std::vector<Case> cases = {
        {"16", "5", {0, 1, 2, 100, 1000, 20000, 32767, 32768, 40000, 65534, 65535, 7}},
        {"16", "4.5", {0, 1, 300, 30000, 65535, 12345, 54321, 2}},
        {"12", "4", {0, 1, 2047, 2048, 4094, 4095, 10, 4000}},
        {"10", "3", {0, 1, 512, 1023, 1000, 5, 6, 7}},
        {"14", "5", {0, 1, 8192, 16383, 100, 200, 300, 400}},
        {"8", "5", {0, 1, 2, 127, 128, 200, 254, 255}},
        {"1", "2", {0, 1, 2, 3, 100, 150, 255, 254}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.bits) + " bits, latitude " + c.latitude);
        BasPair pair;
        pair.line(6) = c.bits;
        pair.line(10) = c.latitude;
        // The values are laid out in two rows, so each list needs an even length: 12 values make 6
        // by 2 pixels, 8 values make 4 by 2. Using two rows also checks that the second row is
        // read from the right place.
        pair.line(7) = std::to_string(c.stored.size() / 2);
        pair.line(8) = "2";
        pair.stored = c.stored;
        const std::vector<int> want = pythonConversion(pair.maxStored(), c.latitude, c.stored);
        // An assertion rather than an expectation: without the computed values the comparison
        // below would say nothing about the reader.
        ASSERT_EQ(want.size(), c.stored.size()) << "python3 did not answer";
        const CORIMG image = format_test::load(pair.write(dir, "conv"));
        ASSERT_GE(image, 0);
        LONG type = -1;
        CorImgControl(image, COR_CTL_TYPE, 0, 0, &type);
        EXPECT_EQ(type, IMC_GRAY16);
        EXPECT_EQ(samplesOf(image, static_cast<int>(c.stored.size() / 2), 2), want);
        CorImgFree(image);
    }
}

// Line 6 = 16: M = 65535; 65535 gives 65535 within rounding, 0 gives 0.
TEST_F(FujiReader, SixteenBitsMapTheMaximumToItself)
{
    for (const char* latitude : {"4", "5", "1.5"}) {
        SCOPED_TRACE(latitude);
        BasPair pair;
        pair.line(10) = latitude;
        pair.line(7) = "2";
        pair.line(8) = "1";
        pair.stored = {65535, 0};
        const CORIMG image = format_test::load(pair.write(dir, "max"));
        ASSERT_GE(image, 0);
        // In exact arithmetic the maximum maps to 65535, but the power and the division round, and
        // the result is truncated. A value a hair below 65535 thus ends as 65534, hence the
        // tolerance of 1. Zero is a case of its own in the formula and must be exact.
        EXPECT_NEAR(sampleAt(image, 0, 0), 65535, 1);
        EXPECT_EQ(sampleAt(image, 1, 0), 0);
        CorImgFree(image);
    }
}

// "BAS" is kind 0; "FLA" or "IPR" kind 0 at sensitivity 4000, else kind 1
// (both converted alike); "LAS" keeps the stored values, 8-bit bytes too.
TEST_F(FujiReader, ConvertsByScannerKind)
{
    BasPair bas;
    bas.line(14) = "BAS1800II";
    const CORIMG reference = format_test::load(bas.write(dir, "bas"));
    ASSERT_GE(reference, 0);
    const std::vector<int> converted = samplesOf(reference, 4, 3);
    CorImgFree(reference);
    // Makes sure that converting changes the samples at all. Without it the cases below could not
    // tell kept values from converted ones.
    EXPECT_NE(converted, bas.values());
    struct Case {
        const char* scanner;
        const char* sensitivity;
        bool kept;
    };
    // The names also fix how the words are looked for: "Model LAS1000" counts although the word is
    // not at the start, and "FLA LAS" is converted although it contains LAS, so FLA goes before
    // LAS.
    const Case cases[] = {{"FLA5000", "4000", false}, {"FLA5000", "10000", false}, {"IPR scanner", "1000", false},
        {"LAS-3000", "4000", true}, {"FLA LAS", "10000", false}, {"Model LAS1000", "0", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.scanner) + " " + c.sensitivity);
        BasPair pair;
        pair.line(14) = c.scanner;
        pair.line(9) = c.sensitivity;
        const CORIMG image = format_test::load(pair.write(dir, "kind"));
        ASSERT_GE(image, 0);
        EXPECT_EQ(samplesOf(image, 4, 3), c.kept ? pair.values() : converted);
        CorImgFree(image);
    }
    BasPair bytes;
    bytes.line(14) = "LAS-1000";
    bytes.line(6) = "8";
    const CORIMG image = format_test::load(bytes.write(dir, "las8"));
    ASSERT_GE(image, 0);
    // The bytes arrive in the 16-bit image unchanged: the second sample stays 229 and is not
    // widened to the 16-bit range.
    EXPECT_EQ(samplesOf(image, 4, 3), bytes.values());
    CorImgFree(image);
}

// Lines end at CR LF, CR or LF; texts longer than their field are cut.
TEST_F(FujiReader, ReadsEveryLineEndAndCutsLongLines)
{
    for (const char* newline : {"\r\n", "\r", "\n"}) {
        BasPair pair;
        pair.newline = newline;
        pair.line(11) = std::string(500, 'e');
        pair.line(15) = std::string(300, 'c') + std::string(1000, 'd');
        const std::string path = pair.write(dir, "ends");
        const CORIMG image = format_test::load(path);
        ASSERT_GE(image, 0);
        CorImgFree(image);
        ImageInfoRecord info {};
        ASSERT_EQ(GetFujiInfFileInfo(nullptr, path.c_str(), &info), 1);
        // The comment line holds 300 times c and then 1000 times d. The record keeps the first 255
        // characters, so no d may appear.
        EXPECT_EQ(std::string(info.comment), std::string(255, 'c'));
    }
}

// The data file is x.img, or x when there is no x.img; the preview only
// takes x.img.
TEST_F(FujiReader, FindsTheDataFileByEitherName)
{
    BasPair pair;
    const std::string bare = pair.write(dir, "bare", true);
    const CORIMG image = format_test::load(bare);
    ASSERT_GE(image, 0);
    EXPECT_EQ(sampleAt(image, 0, 0), 0);
    CorImgFree(image);
    // The loader accepted this very pair a moment ago; the preview refuses it because the data
    // file lacks the .img extension. The next calls show that a proper pair is drawn, also into a
    // box of another size than the image's 4 by 3.
    EXPECT_EQ(LoadFujiInfPreview(nullptr, bare.c_str(), nullptr, 0, 0, 4, 3), -1);
    const std::string both = pair.write(dir, "both");
    EXPECT_EQ(LoadFujiInfPreview(nullptr, both.c_str(), nullptr, 0, 0, 4, 3), 0);
    EXPECT_EQ(LoadFujiInfPreview(nullptr, both.c_str(), nullptr, 0, 0, 40, 9), 0);

    format_test::writeFile(dir + "/lone.inf", pair.inf());
    // The reader's words are read back from the standard error stream. Each capture is ended
    // before the next one starts, so a message is matched with the call that caused it.
    testing::internal::CaptureStderr();
    EXPECT_EQ(loadDirect(dir + "/lone.inf"), -1);
    const std::string err = testing::internal::GetCapturedStderr();
    // With neither name present, the message names the .img form.
    EXPECT_NE(err.find("lone.img: the file cannot be opened"), std::string::npos) << err;
    testing::internal::CaptureStderr();
    EXPECT_EQ(loadDirect(dir + "/absent.inf"), -1);
    const std::string missing = testing::internal::GetCapturedStderr();
    EXPECT_NE(missing.find("absent.inf: the header file cannot be opened"), std::string::npos) << missing;
}

// The target holds exactly one frame of the header's size and is 16-bit;
// a refused one keeps its pixels.
TEST_F(FujiReader, ChecksTheTarget)
{
    const std::string path = BasPair {}.write(dir, "target");
    struct Case {
        const char* name;
        int width, height, frames, type;
        const char* words;
    };
    // Each refused target differs from the fitting one in a single property: frame count, height
    // or sample type. The words show which check refused it, and null words mark the case that
    // must succeed.
    const Case cases[] = {
        {"matching", 4, 3, 1, IMC_GRAY16, nullptr},
        {"two frames", 4, 3, 2, IMC_GRAY16, "does not match the sequence's"},
        {"taller", 4, 4, 1, IMC_GRAY16, "does not match the sequence's"},
        {"12-bit", 4, 3, 1, IMC_GRAY12, "does not match the image it is loaded into"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const CORIMG target = CorImgCreateEx(c.width, c.height, c.frames, c.type, 0);
        ASSERT_GE(target, 0);
        CORAREA area = CorImgOpenArea(target, COR_ACCESS_READWRITE, nullptr);
        // Marks one pixel to tell a written target from an untouched one. The file's sample at
        // that place is 5 * 997 = 4985, which the formula turns into 1, so a completed load cannot
        // leave 77 there.
        static_cast<uint16_t*>(CorImgGetRowPtr(area, 1))[1] = 77;
        CorImgCloseArea(area);
        testing::internal::CaptureStderr();
        const LONG got = loadDirect(path, target);
        const std::string err = testing::internal::GetCapturedStderr();
        if (c.words) {
            EXPECT_EQ(got, -1);
            EXPECT_NE(err.find(c.words), std::string::npos) << err;
            EXPECT_EQ(sampleAt(target, 1, 1), 77);
        } else {
            EXPECT_EQ(got, target);
            EXPECT_NE(sampleAt(target, 1, 1), 77);
        }
        LONG type = -1;
        // Asking for the type succeeds only while the image exists. The target belongs to the
        // caller, so the reader must not free it, neither after a refusal nor after success.
        EXPECT_EQ(CorImgControl(target, COR_CTL_TYPE, 0, 0, &type), 0) << "the target was freed";
        CorImgFree(target);
    }
}

// The calibration of lines 4 and 5 in micrometres, without a name; event
// 2018 with the header's path; the open dialog's information.
TEST_F(FujiReader, CalibratesAnnouncesAndDescribes)
{
    BasPair pair;
    pair.line(15) = "plate 7, exposure 2 h";
    const std::string path = pair.write(dir, "cal");
    format_test::Heard& heard = format_test::heard();
    // The record of what the program heard is shared and keeps growing, so the test compares with
    // the count taken before the load and looks at the last entries only.
    const int offered = heard.calibrationsOffered;
    const CORIMG image = format_test::load(path);
    ASSERT_GE(image, 0);
    EXPECT_EQ(heard.calibrationsOffered, offered + 1);
    ASSERT_FALSE(heard.loadedPaths.empty());
    EXPECT_EQ(heard.loadedPaths.back(), path);
    EXPECT_EQ(heard.loadedImages.back(), image);
    const format_test::Calibration cal = format_test::calibrationOf(image);
    ASSERT_TRUE(cal.present);
    EXPECT_EQ(cal.name, "");
    EXPECT_EQ(cal.unit, "um");
    EXPECT_DOUBLE_EQ(cal.width, 100.0);
    EXPECT_DOUBLE_EQ(cal.height, 50.0);
    CorImgFree(image);

    ImageInfoRecord info {};
    ASSERT_EQ(GetFujiInfFileInfo(nullptr, path.c_str(), &info), 1);
    EXPECT_EQ(info.width, 4);
    EXPECT_EQ(info.height, 3);
    EXPECT_EQ(info.imageClass, IMC_GRAY16);
    EXPECT_EQ(info.bits, 16);
    EXPECT_EQ(info.frameCount, 1);
    EXPECT_EQ(info.currentFrame, 0);
    EXPECT_EQ(info.resX, 3780);
    EXPECT_EQ(info.resXOrig, 0);
    EXPECT_EQ(info.dpiX, 96);
    EXPECT_EQ(info.rangeMin, 0.0);
    EXPECT_EQ(info.rangeMax, 255.0);
    EXPECT_STREQ(info.comment, "plate 7, exposure 2 h");
    EXPECT_STREQ(info.fileName, path.c_str());

    StdFileLoadSelection()->TotalImages = 9;
    EXPECT_EQ(IsFujiInfMultiFrame(path.c_str()), 0);
    EXPECT_EQ(StdFileLoadSelection()->TotalImages, 9); // stores no count
}

// What recordProgress has seen since the last reset. The -1 in range means that no range was
// announced, and the -1 in cancelAt matches no step, so a fresh log never cancels.
struct ProgressLog {
    int range = -1, steps = 0, begun = 0, ended = 0;
    int cancelAt = -1;
};
// Global because the callback is a plain function pointer and cannot carry a log of its own. Each
// run assigns a fresh ProgressLog first.
ProgressLog g_progress;

int WINAPI recordProgress(int code, LPARAM a, LPARAM b, LPARAM)
{
    // The comparisons add 1 or 0, so repeated begin or end calls would show as counts above 1.
    g_progress.begun += code == PROGRESS_BEGIN;
    g_progress.ended += code == PROGRESS_END;
    if (code == PROGRESS_RANGE)
        g_progress.range = static_cast<int>(b);
    if (code == PROGRESS_STEP) {
        ++g_progress.steps;
        // A nonzero answer to a step asks the reader to stop. The steps are numbered from 1: a
        // cancel at 4 is expected after exactly four steps.
        return a == g_progress.cancelAt ? 1 : 0;
    }
    return 0;
}

// Progress over the rows; a cancel frees the image the reader made.
TEST_F(FujiReader, ReportsRowsAndCancels)
{
    BasPair pair;
    pair.line(8) = "9";
    const std::string path = pair.write(dir, "rows");
    g_progress = ProgressLog {};
    const LONG image = loadDirect(path, -1, recordProgress);
    ASSERT_GE(image, 0);
    CorImgFree(image);
    EXPECT_EQ(g_progress.range, 9);
    EXPECT_EQ(g_progress.steps, 9);
    EXPECT_EQ(g_progress.begun, 1);
    EXPECT_EQ(g_progress.ended, 1);

    g_progress = ProgressLog {};
    g_progress.cancelAt = 4;
    // Set up after the first image was freed and before the cancelled load, so whatever it counts
    // was left by that load.
    format_test::LeftBehind watch;
    EXPECT_EQ(loadDirect(path, -1, recordProgress), -1);
    EXPECT_EQ(g_progress.steps, 4);
    // The end of the progress is still reported after a cancel, so that a progress display opened
    // at the beginning is closed again.
    EXPECT_EQ(g_progress.ended, 1);
    EXPECT_EQ(watch.count(), 0);
}

// Headers and data files that must be refused: each with one line of
// words naming the file, no image and no announcement.
TEST_F(FujiReader, RefusesDamagedPairs)
{
    const std::string damaged = "a header field is damaged";
    const std::string early = "the file ends early";
    const std::string large = "invalid or unsupported width or height";
    struct Case {
        const char* name;
        std::function<void(BasPair&)> change;
        // A reference to one of the three strings above, which therefore have to outlive the
        // table.
        const std::string& words;
        LONG status;          // of the loader itself
        size_t dataKept = 0;  // bytes of the data file kept (0: all)
        std::string inf = {}; // written in place of the header when not empty
    };
    const std::vector<Case> cases = {
        {"17 bits", [](BasPair& p) { p.line(6) = "17"; }, damaged, -7},
        {"32 bits", [](BasPair& p) { p.line(6) = "32"; }, damaged, -7},
        {"width 0", [](BasPair& p) { p.line(7) = "0"; }, damaged, -1},
        {"width negative", [](BasPair& p) { p.line(7) = "-4"; }, damaged, -1},
        {"width not a number", [](BasPair& p) { p.line(7) = "wide"; }, damaged, -1},
        {"width largest", [](BasPair& p) { p.line(7) = "9223372036854775807"; }, large, -1},
        {"width 65536", [](BasPair& p) { p.line(7) = "65536"; }, large, -1},
        {"width past the end", [](BasPair& p) { p.line(7) = "5"; }, early, -1},
        {"height 0", [](BasPair& p) { p.line(8) = "0"; }, damaged, -1},
        {"height largest", [](BasPair& p) { p.line(8) = "99999999999999999999"; }, large, -1},
        {"height past the end", [](BasPair& p) { p.line(8) = "4"; }, early, -1},
        {"8-bit rows past the end", [](BasPair& p) { p.line(6) = "8"; }, early, -1, 11},
        {"data file short by a byte", [](BasPair&) {}, early, -1, 23},
        {"data file empty", [](BasPair&) {}, early, -1, 0, ""},
        {"first line", [](BasPair& p) { p.line(1) = "BAS_IMAGE"; }, damaged, -7},
        {"first line with a blank", [](BasPair& p) { p.line(1) = "BAS_IMAGE_FILE "; }, damaged, -7},
        {"unknown scanner", [](BasPair& p) { p.line(14) = "Typhoon"; }, damaged, -7},
        {"latitude not finite", [](BasPair& p) { p.line(10) = "inf"; }, damaged, -7},
        {"last line not ended", [](BasPair&) {}, damaged, -7, 0,
            "BAS_IMAGE_FILE\r\n\r\n\r\n100\r\n50\r\n16\r\n4\r\n3\r\n4000\r\n5\r\n\r\n0\r\n\r\nBAS\r\ncomment"},
        {"fourteen lines", [](BasPair&) {}, damaged, -7, 0,
            "BAS_IMAGE_FILE\n\n\n100\n50\n16\n4\n3\n4000\n5\n\n0\n\nBAS\n"},
        {"empty header", [](BasPair&) {}, damaged, -7, 0, std::string(1, '\0')},
    };
    format_test::Heard& heard = format_test::heard();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BasPair pair;
        BasPair fitting; // the data of the unchanged header
        c.change(pair);
        // The data come from an unchanged pair, 24 bytes, since the spoiled one may hold a width
        // that cannot be turned into a number. It is also what makes the sizes wrong: a width of 5
        // needs 5 * 3 * 2 = 30 bytes and a height of 4 needs 32.
        std::string data = fitting.img();
        // A dataKept of 0 means the whole file, so the case of a truly empty data file has to be
        // recognised by its name. For 8 bits the header needs 12 bytes and 11 are kept.
        if (c.dataKept || c.name == std::string("data file empty"))
            data.resize(c.dataKept);
        const std::string path = dir + "/damaged.inf";
        // An empty inf stands for the pair's own header. The "empty header" case therefore writes
        // a single zero byte instead of nothing.
        format_test::writeFile(path, c.inf.empty() ? pair.inf() : c.inf);
        format_test::writeFile(dir + "/damaged.img", data);
        const size_t events = heard.loadedPaths.size();
        format_test::LeftBehind watch;
        format_test::expectDamaged(LoadFujiInfFile, path, "damaged.inf", c.status, c.words);
        EXPECT_EQ(LoadFujiInfPreview(nullptr, path.c_str(), nullptr, 0, 0, 4, 3), -1);
        // Status -7 marks a header that cannot be understood at all, so the information call must
        // fail as well. For the other cases the information call is not tested.
        if (c.status == -7) {
            ImageInfoRecord info {};
            EXPECT_EQ(GetFujiInfFileInfo(nullptr, path.c_str(), &info), 0);
        }
        EXPECT_EQ(watch.count(), 0);
        // A refused file must not be announced as loaded, so the number of recorded paths stays
        // what it was before the call.
        EXPECT_EQ(heard.loadedPaths.size(), events);
    }
}

} // namespace fuji_reader_test
