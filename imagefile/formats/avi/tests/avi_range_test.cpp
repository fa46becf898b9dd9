// AVI loads that stop part way (cancelled from the progress, or a file that
// ends before its frames) free the frames they made and leave the caller's
// target as it was; a stream header that gives no rate loads as ffmpeg
// reads it; VtSeqOpenEx (path, format, first, count, interval) from a BASIC
// macro run headless with good, too-small and wrong arguments, the frames
// it loads compared with the ffmpeg program's decoding.
#include "avi_support.h"
#include "load_probe.h"

#include <gtest/gtest.h>
#include <tiffio.h>

#include <cstdint>
#include <iterator>
#include <string>
#include <vector>

namespace avi_range_test {

using namespace avi_test;

constexpr size_t kFrameBytes = 64 * 48 * 3;
constexpr int kFrames = 30;

class AviRanges : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir = format_test::freshDir(
            std::string("avi_range_") + testing::UnitTest::GetInstance()->current_test_info()->name());
        clip = dir + "/clip.avi";
        ASSERT_TRUE(ffmpegClip(clip, "ffv1", kFrames));
        frames = ffmpegFrames(clip, "rgb24");
        ASSERT_EQ(frames.size(), kFrames * kFrameBytes);
        format_test::mainWindow();
    }

    std::string dir, clip, frames;
};

// Each way a load stops, without a target and into a target that matches
// the file: no image stays alive and the target keeps its pixels.
TEST_F(AviRanges, StoppedLoadsFreeTheirFramesAndLeaveTheTarget)
{
    const std::string bytes = format_test::readFile(clip);
    format_test::writeFile(dir + "/half.avi", bytes.substr(0, bytes.size() / 2));
    struct Stop {
        const char* name;
        std::string path;
        ProgressCallback progress;
        const char* words; // nullptr: no words at all
    };
    const Stop stops[] = {
        {"cancelled at the second frame", clip, format_test::cancelAtSecond, nullptr},
        {"the file ends early", dir + "/half.avi", nullptr, "the file ends before frame"},
    };
    for (const Stop& s : stops) {
        for (const bool intoTarget : {false, true}) {
            SCOPED_TRACE(std::string(s.name) + (intoTarget ? ", into a target" : ", new image"));
            const CORIMG target = intoTarget ? patternImage(64, 48, kFrames, IMC_RGB, patternSample) : -1;
            const std::string before = intoTarget ? imageBytes(target) : std::string();
            const LONG mark = format_test::handleMark();
            const format_test::Refusal r = format_test::loadCapturing(s.path, 0, -2, target, s.progress);
            EXPECT_EQ(r.result, STDFILE_CANNOT_OPEN);
            if (s.words) {
                EXPECT_NE(r.words.find(s.words), std::string::npos) << r.words;
                EXPECT_NE(r.words.find(s.path), std::string::npos) << r.words;
            } else {
                EXPECT_EQ(r.words, "");
            }
            EXPECT_EQ(format_test::imagesAliveAfter(mark), 0);
            if (intoTarget) {
                EXPECT_TRUE(imageBytes(target) == before) << "the target is untouched";
                CorImgFree(target);
            }
        }
    }
}

// The rate (dwRate) or the scale (dwScale) of the video stream header set
// to 0: the frames load whole, and the frame interval is the one of the
// rate ffprobe reads from the same file, or none.
TEST_F(AviRanges, StreamHeaderWithoutARateLoadsAsFfmpegReadsIt)
{
    const std::string good = format_test::readFile(clip);
    const size_t strh = good.find("strh");
    ASSERT_NE(strh, std::string::npos);
    struct Field {
        const char* name;
        size_t offset; // in the stream header's data
    };
    for (const Field f : {Field {"rate 0", 24}, Field {"scale 0", 20}}) {
        SCOPED_TRACE(f.name);
        std::string bytes = good;
        bytes.replace(strh + 8 + f.offset, 4, std::string(4, '\0'));
        const std::string path = dir + "/field" + std::to_string(f.offset) + ".avi";
        format_test::writeFile(path, bytes);
        const LONG image = format_test::load(path);
        ASSERT_GE(image, 0);
        EXPECT_EQ(frameCount(image), kFrames);
        EXPECT_TRUE(imageBytes(image) == frames);
        const std::string rate = ffprobeEntry(path, "avg_frame_rate");
        const size_t slash = rate.find('/');
        ASSERT_NE(slash, std::string::npos) << rate;
        const long num = std::stol(rate.substr(0, slash)), den = std::stol(rate.substr(slash + 1));
        const std::vector<int32_t> interval = tagValues(image, -883);
        if (num > 0 && den > 0) {
            EXPECT_EQ(interval, std::vector<int32_t> {static_cast<int32_t>(den * 1000 / num)}) << rate;
        } else {
            EXPECT_TRUE(interval.empty()) << rate;
        }
        CorImgFree(image);
    }
}

// VtSeqOpenEx: frames first, first + interval, ... of the range of count
// frames from first; an interval of 0, a negative count or a range past
// the end open nothing; a call without its interval does not run.
TEST_F(AviRanges, VtSeqOpenExWithGoodTooSmallAndWrongArguments)
{
    struct Case {
        const char* name;
        int first, count, interval;
        std::vector<int> loaded; // file frames of the image; empty: refused
    };
    const Case cases[] = {
        {"every fourth of 12 from 3", 3, 12, 4, {3, 7, 11}},
        {"every frame", 5, 3, 1, {5, 6, 7}},
        {"the whole file by 10", 0, kFrames, 10, {0, 10, 20}},
        {"the last frame", kFrames - 1, 1, 1, {kFrames - 1}},
        {"an interval of 0", 0, 6, 0, {}},
        {"a negative interval", 0, 6, -2, {}},
        {"a negative count", 0, -6, 2, {}},
        {"past the end", 25, 10, 2, {}},
    };
    std::vector<SavingCall> calls;
    for (const Case& c : cases)
        calls.push_back({c.name,
            "VtSeqOpenEx(\"" + clip + "\", \"avi\", " + std::to_string(c.first) + ", " + std::to_string(c.count) + ", "
                + std::to_string(c.interval) + ")"});
    batch_run::Outcome o;
    std::vector<std::string> results;
    ASSERT_NO_FATAL_FAILURE(runSavingCases(dir, calls, o, results));
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.name);
        const std::string& result = results[i];
        const std::string saved = savedCase(dir, i);
        if (c.loaded.empty()) {
            EXPECT_EQ(result, "-7") << o.err;
            EXPECT_FALSE(format_test::fileExists(saved));
            continue;
        }
        EXPECT_GE(std::stol(result), 0) << o.err;
        const std::vector<std::string> pages = avi_test::tiffPages(saved);
        ASSERT_EQ(pages.size(), c.loaded.size());
        for (size_t p = 0; p < pages.size(); ++p) {
            const std::string expected = frames.substr(static_cast<size_t>(c.loaded[p]) * kFrameBytes, kFrameBytes);
            EXPECT_TRUE(pages[p] == expected) << "page " << p;
        }
    }

    const batch_run::Outcome few
        = format_test::runMacro(dir, "Sub Main\r\n Print VtSeqOpenEx(\"" + clip + "\", \"avi\", 0, 6)\r\nEnd Sub\r\n");
    EXPECT_NE(few.status, 0);
    EXPECT_NE(few.err.find("Argument not optional"), std::string::npos) << few.err;
}

} // namespace avi_range_test
