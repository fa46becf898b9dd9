// Images the machine has no memory for, asked for from BASIC macros run
// headless through the program: each is refused before a byte of it is
// taken, with the answer and the words of "not enough memory", at once; the
// program keeps running and the next image that fits is made.  The machine
// is made small for the run with VISTREL_MEMORY_MB (256 MB), and what the
// program held at most (its peak resident set, from the system's account of
// the child) shows that nothing was allocated.
#include "batch_run.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace memory_bound_tests {

using batch_run::occurrences;
using batch_run::Outcome;

const std::vector<std::string> kSmallMachine = {"VISTREL_MEMORY_MB=256"};

// What the program holds at most with one small image: some 80 MB, more in
// a sanitizer build.  On the small machine it can hold no more than 256 MB
// of images beside that (those that fit in this file's runs take 150 MB);
// one of the refused images alone (1 GiB and more) would pass the bound.
long peakBoundKb()
{
    static const long baseline = [] {
        const Outcome o = batch_run::runMacro("Baseline",
            "Sub Baseline()\r\n If VtWsCreate(8, 8, 72, IMC_GRAY) >= 0 Then Print \"made\"\r\nEnd Sub\r\n",
            kSmallMachine);
        EXPECT_EQ(o.out, "made\n") << o.err;
        return o.peakKb;
    }();
    return baseline + 256L * 1024;
}
// Making and filling 8 GB takes some ten seconds; a refusal takes nothing.
constexpr long kPromptMs = 8000;

struct Case {
    const char* call;
    const char* answer; // "new": a document id, 0 or more
    const char* said;   // the line on the error output; null: none
};

// The call as a BASIC string: its quotes doubled.
std::string quoted(const std::string& text)
{
    std::string out = "\"";
    for (const char ch : text)
        out += ch == '"' ? std::string("\"\"") : std::string(1, ch);
    return out + "\"";
}

// Each call prints "CALL -> new" for a document id, else "CALL -> ANSWER".
std::string answersOf(const char* name, const std::vector<Case>& cases)
{
    std::string body = std::string("Sub ") + name + "()\r\n Dim r As Long\r\n";
    for (const Case& c : cases)
        body += std::string(" r = ") + c.call + "\r\n If r >= 0 Then\r\n  Print "
            + quoted(std::string(c.call) + " -> new") + "\r\n Else\r\n  Show " + quoted(std::string(c.call) + " ->")
            + ", r\r\n End If\r\n";
    return body + "End Sub\r\n";
}

void expectAnswers(const Outcome& run, const std::vector<Case>& cases)
{
    for (const Case& c : cases) {
        SCOPED_TRACE(c.call);
        EXPECT_NE(run.out.find(std::string(c.call) + " -> " + c.answer + "\n"), std::string::npos)
            << run.out << run.err;
        if (!c.said)
            continue;
        // Said once for each call that says it.
        size_t calls = 0;
        for (const Case& other : cases)
            calls += other.said && std::string(other.said) == c.said;
        EXPECT_EQ(occurrences(run.err, std::string(c.said) + "\n"), calls) << run.err;
    }
}

TEST(MemoryBound, ImagesBeyondTheMemoryAreRefusedAtOnceAndTheProgramGoesOn)
{
    // 32767 x 32767 pixels: 1 GiB of grey, 3 GiB of colour, 4 GiB of float.
    const std::vector<Case> cases = {
        {"VtWsCreate(32767, 32767, 72, IMC_GRAY)", "-6",
            "Vistrel Prime: VtWsCreateEx: an image of 32767 x 32767 pixels and 1 frame does not fit in the memory; no "
            "image was made (-6)"},
        {"VtWsCreate(32767, 32767, 72, IMC_RGB)", "-6",
            "Vistrel Prime: VtWsCreateEx: an image of 32767 x 32767 pixels and 1 frame does not fit in the memory; no "
            "image was made (-6)"},
        {"VtWsCreate(32767, 32767, 72, IMC_FLOAT)", "-6",
            "Vistrel Prime: VtWsCreateEx: an image of 32767 x 32767 pixels and 1 frame does not fit in the memory; no "
            "image was made (-6)"},
        // 16 frames of 16 MB: 256 MB, more than the machine leaves.
        {"VtWsCreateEx(4096, 4096, 72, IMC_GRAY, 16)", "-6",
            "Vistrel Prime: VtWsCreateEx: an image of 4096 x 4096 pixels and 16 frames does not fit in the memory; "
            "no image was made (-6)"},
        // Too small: no image has no pixels.
        {"VtWsCreate(0, 48, 72, IMC_GRAY)", "-7",
            "Vistrel Prime: VtWsCreateEx: the size is wrong: 0 x 48 pixels and 1 frame (width, height and frames "
            "must each be 1 or more) (-7)"},
        {"VtWsCreate(64, -1, 72, IMC_FLOAT)", "-7", nullptr},
        // 128 MB fit, and then serve as the image to work on; 128 MB more
        // do not.
        {"VtWsCreate(4096, 8192, 72, IMC_FLOAT)", "new", nullptr},
        {"VtWsScale(32767, 32767, 0)", "-7",
            "Conversion: VtWsScale: an image of 32767 x 32767 pixels does not fit in the memory; no image was made "
            "(-7)"},
        {"VtWsDuplicate()", "-999", "Conversion: VtWsDuplicate: not enough memory for the result (-999)"},
        {"VtWsRotate(45, 0)", "-7",
            "Conversion: VtWsRotate: the rotated image does not fit in the memory; no image was made (-7)"},
        {"VtWsOrient(OR_ROTATE90)", "-7",
            "Conversion: VtWsOrient: the rotated image does not fit in the memory; no image was made (-7)"},
        {"VtWsCopyFrames(0, 1)", "-8",
            "Vistrel Prime: VtWsCopyFrames: the frames do not fit in the memory; nothing was copied (-8)"},
        {"VtWsScale(0, 5, 0)", "-7", "Conversion: VtWsScale: the size is out of range (1 to 65535 pixels a side) (-7)"},
        {"VtWsScale(2048, 2048, 0)", "new", nullptr},
        {"VtWsCreate(640, 480, 72, IMC_GRAY)", "new", nullptr},
    };
    const Outcome run = batch_run::runMacro("Bounds", answersOf("Bounds", cases), kSmallMachine);
    ASSERT_EQ(run.status, 0) << run.err;
    expectAnswers(run, cases);
    EXPECT_EQ(occurrences(run.err, "fit in the memory"), 8u) << run.err;
    EXPECT_LT(run.peakKb, peakBoundKb());
    EXPECT_LT(run.elapsedMs, kPromptMs);
    RecordProperty("peakKb", std::to_string(run.peakKb));
    RecordProperty("baselinePeakKb", std::to_string(peakBoundKb() - 256L * 1024));
    RecordProperty("elapsedMs", std::to_string(run.elapsedMs));
}

// A TIFF file of one strip, built by hand: little-endian, one IFD of short
// and long fields, the strip's bytes after it.
std::string handBuiltTiff(uint32_t width, uint32_t height, uint16_t compression, const std::string& strip)
{
    struct Field {
        uint16_t tag, type;
        uint32_t value;
    };
    const uint32_t count = 11, stripAt = 8 + 2 + 12 * count + 4;
    const Field fields[]
        = {{256, 4, width}, {257, 4, height}, {258, 3, 32}, {259, 3, compression}, {262, 3, 1}, {273, 4, stripAt},
            {277, 3, 1}, {278, 4, height}, {279, 4, static_cast<uint32_t>(strip.size())}, {284, 3, 1}, {339, 3, 3}};
    std::string file = "II";
    const auto put = [&](uint32_t v, int bytes) {
        for (int i = 0; i < bytes; ++i)
            file += static_cast<char>((v >> (8 * i)) & 0xFF);
    };
    put(42, 2);
    put(8, 4);
    put(count, 2);
    for (const Field& f : fields) {
        put(f.tag, 2);
        put(f.type, 2);
        put(1, 4);
        put(f.value, f.type == 3 ? 2 : 4);
        if (f.type == 3)
            put(0, 2);
    }
    put(0, 4);
    return file + strip;
}

// A file whose header claims 60000 x 60000 float pixels (14.4 GB) in one
// zstd strip of 8 KB is refused before the image is made, with the file
// library's words for want of memory (not as damaged data, which it would
// be found to be while read); one that claims no width is a damaged header;
// a small one of real samples loads.
TEST(MemoryBound, AFileThatClaimsAnEnormousImageIsRefusedBeforeItIsMade)
{
    const std::string folder = batch_run::dataFolder();
    const std::string huge = folder + "huge-float.tif", empty = folder + "no-width.tif",
                      small = folder + "small-float.tif";
    batch_run::writeText(huge, handBuiltTiff(60000, 60000, 50000, std::string(8192, '\0')));
    batch_run::writeText(empty, handBuiltTiff(0, 48, 1, std::string(64, '\0')));
    batch_run::writeText(small, handBuiltTiff(64, 48, 1, std::string(64 * 48 * 4, '\0')));
    const auto load = [](const std::string& path) { return "VtWsLoad(\"" + path + "\", \"tif\")"; };
    const std::string calls[] = {load(huge), load(empty), load(small), "VtWsCreate(640, 480, 72, IMC_FLOAT)"};
    const std::vector<Case> cases = {
        {calls[0].c_str(), "-1", "Vistrel Prime: Out of memory."},
        {calls[1].c_str(), "-1", nullptr},
        {calls[2].c_str(), "new", nullptr},
        {calls[3].c_str(), "new", nullptr},
    };
    const Outcome run = batch_run::runMacro("Claims", answersOf("Claims", cases), kSmallMachine);
    ASSERT_EQ(run.status, 0) << run.err;
    expectAnswers(run, cases);
    EXPECT_EQ(occurrences(run.err, "Vistrel Prime: " + empty + ": a header field is damaged. (7)\n"), 1u) << run.err;
    EXPECT_EQ(occurrences(run.err, "corrupt"), 0u) << run.err;
    EXPECT_LT(run.peakKb, peakBoundKb());
    EXPECT_LT(run.elapsedMs, kPromptMs);
    RecordProperty("peakKb", std::to_string(run.peakKb));
    RecordProperty("baselinePeakKb", std::to_string(peakBoundKb() - 256L * 1024));
    RecordProperty("elapsedMs", std::to_string(run.elapsedMs));
}

} // namespace memory_bound_tests
