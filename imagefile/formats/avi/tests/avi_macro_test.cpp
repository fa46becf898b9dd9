// AVI files loaded and saved from BASIC macros run by the program headless:
// VtWsLoad, VtSeqOpen, VtWsSaveAs and VtWsSaveEx with good, too-small and
// wrong arguments, the code each answers and the words on the error output.
// What a load gave is saved by the macro as TIFF and read back with libtiff;
// what a save wrote is decoded by the ffmpeg program; both are compared with
// ffmpeg's decoding of the source.
#include "avi_support.h"

#include <gtest/gtest.h>
#include <tiffio.h>

#include <string>
#include <vector>

namespace avi_macro_test {

using namespace avi_test;

// The 8-bit pages of a TIFF file one after the other; empty when it is
// missing or cannot be read as such.
std::string tiffBytes(const std::string& path)
{
    std::string out;
    for (const std::string& page : avi_test::tiffPages(path))
        out += page;
    return out;
}

struct MacroCase {
    const char* name;
    std::string call;   // the statement whose result is printed
    std::string result; // "" any code of 0 or more
    // A load: the source frames it must hold (first, count); a save: the
    // file it writes, checked against the loaded frames.
    int first = -1, count = 0;
    std::string written = {};
    const char* codec = nullptr; // ffprobe's name of the written file's codec
    const char* words = nullptr; // on the error output
};

constexpr size_t kFrameBytes = 64 * 48 * 3;

class AviMacro : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir = format_test::freshDir("avi_macro");
        clip = dir + "/clip.avi";
        ASSERT_TRUE(ffmpegClip(clip, "ffv1", 30));
        frames = ffmpegFrames(clip, "rgb24");
        ASSERT_EQ(frames.size(), 30 * kFrameBytes);
        const std::string bytes = format_test::readFile(clip);
        format_test::writeFile(dir + "/half.avi", bytes.substr(0, bytes.size() / 2));
        format_test::writeFile(dir + "/words.avi", "no video here\n");
    }

    // Every case in one macro: its result, then, for a load, the image
    // saved as TIFF and closed.
    void runCases(const std::vector<MacroCase>& cases, const std::string& prologue = "")
    {
        std::vector<SavingCall> calls;
        for (const MacroCase& c : cases)
            calls.push_back({c.name, c.call, c.first >= 0});
        batch_run::Outcome o;
        std::vector<std::string> results;
        ASSERT_NO_FATAL_FAILURE(runSavingCases(dir, calls, o, results, prologue));
        for (size_t i = 0; i < cases.size(); ++i) {
            const MacroCase& c = cases[i];
            SCOPED_TRACE(c.name);
            const std::string& result = results[i];
            if (c.result.empty())
                EXPECT_GE(std::stol(result), 0) << o.err;
            else
                EXPECT_EQ(result, c.result) << o.err;
            if (c.words) {
                EXPECT_NE(o.err.find(c.words), std::string::npos) << o.err;
            }
            if (c.first >= 0) {
                const std::string expected = frames.substr(
                    static_cast<size_t>(c.first) * kFrameBytes, static_cast<size_t>(c.count) * kFrameBytes);
                EXPECT_TRUE(tiffBytes(savedCase(dir, i)) == expected);
            }
            if (!c.written.empty()) {
                EXPECT_EQ(ffprobeEntry(c.written, "codec_name"), c.codec);
                EXPECT_EQ(ffprobeEntry(c.written, "r_frame_rate"), "25/1");
                const std::string theirs = ffmpegFrames(c.written, "rgb24");
                if (std::string(c.codec) == "mjpeg")
                    EXPECT_GE(psnr(frames, theirs), 35.0);
                else
                    EXPECT_TRUE(theirs == frames);
            }
        }
    }

    std::string load(const std::string& file, const std::string& format = "avi") const
    {
        return "VtWsLoad(\"" + dir + "/" + file + "\", \"" + format + "\")";
    }

    std::string dir, clip, frames;
};

TEST_F(AviMacro, VtWsLoadWithGoodTooSmallAndWrongArguments)
{
    MacroCase all {"by format", load("clip.avi"), ""};
    all.first = 0;
    all.count = 30;
    MacroCase byExtension {"by extension", load("clip.avi", ""), ""};
    byExtension.first = 0;
    byExtension.count = 30;
    runCases({
        all,
        byExtension,
        {"ends early", load("half.avi"), "-1", -1, 0, "", nullptr, "the file ends before frame"},
        {"no video", load("words.avi"), "-1", -1, 0, "", nullptr, "not a video file"},
        {"missing file", load("none.avi"), "-1", -1, 0, "", nullptr, "the file cannot be opened"},
        {"empty path", "VtWsLoad(\"\", \"avi\")", "-7"},
        {"numbers", "VtWsLoad(5, 6)", "-1", -1, 0, "", nullptr, "unknown format"},
    });
}

TEST_F(AviMacro, VtWsLoadWithoutItsFormatIsRefused)
{
    const batch_run::Outcome o
        = format_test::runMacro(dir, "Sub Main\r\n Print VtWsLoad(\"" + clip + "\")\r\nEnd Sub\r\n");
    EXPECT_NE(o.status, 0);
    EXPECT_NE(o.err.find("Argument not optional"), std::string::npos) << o.err;
}

// VtSeqOpen (path, format, first, count): the part of the sequence the open
// dialog's frame choice recorded.
TEST_F(AviMacro, VtSeqOpenWithGoodTooSmallAndWrongArguments)
{
    auto seq = [&](const char* name, int first, int count, const std::string& result, int loadedFirst, int loadedCount,
                   const char* words = nullptr) {
        MacroCase c {name,
            "VtSeqOpen(\"" + clip + "\", \"avi\", " + std::to_string(first) + ", " + std::to_string(count) + ")",
            result};
        c.first = loadedFirst;
        c.count = loadedCount;
        c.words = words;
        return c;
    };
    runCases({
        seq("frames 10 to 19", 10, 10, "", 10, 10),
        seq("all frames", 0, 30, "", 0, 30),
        seq("last frame", 29, 1, "", 29, 1),
        seq("beyond the last", 25, 10, "-7", -1, 0),
        seq("negative count", 0, -2, "-7", -1, 0),
        seq("negative first", -1, 5, "-7", -1, 0),
        {"ends early", "VtSeqOpen(\"" + dir + "/half.avi\", \"avi\", 0, 20)", "-7", -1, 0, "", nullptr,
            "the file ends before frame"},
        {"missing file", "VtSeqOpen(\"" + dir + "/none.avi\", \"avi\", 0, 2)", "-7", -1, 0, "", nullptr,
            "the file cannot be opened"},
    });
}

// VtWsSaveAs keeps the file's own option (0: uncompressed); VtWsSaveEx
// names an entry of the compressor list (1 FFV1, 2 Motion JPEG for a
// colour image), and an option past the list or a folder that does not
// exist write nothing.
TEST_F(AviMacro, VtWsSaveAsAndSaveExWithGoodTooSmallAndWrongArguments)
{
    format_test::writeFile(dir + "/kept.avi", "the previous file");
    auto save = [&](const char* name, const std::string& call, const std::string& result, const std::string& written,
                    const char* codec, const char* words = nullptr) {
        MacroCase c {name, call, result};
        c.written = written;
        c.codec = codec;
        c.words = words;
        return c;
    };
    const std::string ex = "VtWsSaveEx(\"" + dir;
    runCases(
        {
            save("save as", "VtWsSaveAs(\"" + dir + "/as.avi\", \"avi\")", "0", dir + "/as.avi", "rawvideo"),
            save("uncompressed", ex + "/raw.avi\", \"avi\", 0, 0)", "0", dir + "/raw.avi", "rawvideo"),
            save("FFV1", ex + "/ffv1.avi\", \"avi\", 1, 0)", "0", dir + "/ffv1.avi", "ffv1"),
            save("Motion JPEG", ex + "/mjpeg.avi\", \"avi\", 2, 0)", "0", dir + "/mjpeg.avi", "mjpeg"),
            save("past the list", ex + "/kept.avi\", \"avi\", 99, 0)", "-1000", "", nullptr, "names no compressor"),
            save("negative", ex + "/kept.avi\", \"avi\", -5, 0)", "", "", nullptr),
            save("no such folder", ex + "/none/x.avi\", \"avi\", 0, 0)", "-1000", "", nullptr, "cannot be created"),
            save("empty path", "VtWsSaveEx(\"\", \"avi\", 0, 0)", "-7", "", nullptr),
        },
        " r = " + load("clip.avi") + "\r\n");
    EXPECT_EQ(format_test::readFile(dir + "/kept.avi").substr(0, 4), "RIFF") << "a negative option is no compression";
}

TEST_F(AviMacro, VtWsSaveExWithTooFewArgumentsIsRefused)
{
    format_test::writeFile(dir + "/kept.avi", "the previous file");
    const batch_run::Outcome o = format_test::runMacro(dir,
        "Sub Main\r\n Dim r As Long\r\n r = " + load("clip.avi") + "\r\n Print VtWsSaveEx(\"" + dir
            + "/kept.avi\", \"avi\")\r\nEnd Sub\r\n");
    EXPECT_NE(o.status, 0);
    EXPECT_NE(o.err.find("Argument not optional"), std::string::npos) << o.err;
    EXPECT_EQ(format_test::readFile(dir + "/kept.avi"), "the previous file");
}

} // namespace avi_macro_test
