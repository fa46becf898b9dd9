// AVI files whose pictures are stored out of the order they are shown in
// (the B-frames of MPEG-4 Part 2 and H.264): frame n of ours is the n-th
// picture the ffmpeg program shows (its "select=eq(n,N)"), for a whole
// file, a range of frames, a frame alone, and the loads of a BASIC macro
// run headless through the program.
#include "avi_support.h"
#include "load_probe.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace avi_order_test {

using namespace avi_test;

constexpr int kFrames = 30;
constexpr size_t kFrameBytes = 64 * 48 * 3;

struct OrderClip {
    const char* name;
    const char* options; // the encoder and its options
    double minPsnr;      // against ffmpeg's picture; infinity: the same bytes
};

// Colour ramps whose level jumps from frame to frame, so that a picture one
// frame off is far from the right one; B-frames forced between the key
// frames (every 12th).
const OrderClip kClips[] = {
    {"mpeg4", "-c:v mpeg4 -bf 2 -g 12 -q:v 2", 30.0},
    {"h264", "-c:v libx264 -bf 3 -g 12 -crf 10 -pix_fmt yuv420p -x264-params b-adapt=0:scenecut=0", 30.0},
    // Planar RGB: both programs turn the decoded pictures into the same bytes.
    {"h264rgb", "-c:v libx264rgb -bf 2 -g 12 -qp 4 -x264-params b-adapt=0:scenecut=0", INFINITY},
};

std::string clipPath(const std::string& dir, const OrderClip& c)
{
    return dir + "/" + c.name + ".avi";
}

// Frame n as the ffmpeg program picks it from the pictures it shows.
std::string ffmpegFrame(const std::string& path, int n)
{
    return format_test::commandOutput("ffmpeg -nostdin -loglevel error -i " + quoted(path) + " -vf 'select=eq(n\\,"
        + std::to_string(n) + ")' -frames:v 1 -f rawvideo -pix_fmt rgb24 - 2>/dev/null");
}

// Whether `ours` is picture n of `all` (ffmpeg's pictures one after the
// other): the same bytes for an exact clip, else within the clip's PSNR of
// picture n and nearer to it than to every other.
testing::AssertionResult isFrame(const std::string& ours, const std::string& all, int n, double minPsnr)
{
    const std::string theirs = all.substr(static_cast<size_t>(n) * kFrameBytes, kFrameBytes);
    if (ours.size() != kFrameBytes)
        return testing::AssertionFailure() << "a picture of " << ours.size() << " bytes";
    if (std::isinf(minPsnr))
        return ours == theirs ? testing::AssertionSuccess() : testing::AssertionFailure() << "not ffmpeg's frame " << n;
    const double own = psnr(theirs, ours);
    if (own < minPsnr)
        return testing::AssertionFailure() << own << " dB from ffmpeg's frame " << n;
    for (int other = 0; other * kFrameBytes < all.size(); ++other) {
        if (other == n)
            continue;
        const double d = psnr(all.substr(static_cast<size_t>(other) * kFrameBytes, kFrameBytes), ours);
        if (d >= own)
            return testing::AssertionFailure() << "nearer to ffmpeg's frame " << other << " (" << d
                                               << " dB) than to frame " << n << " (" << own << " dB)";
    }
    return testing::AssertionSuccess();
}

class AviOrder : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        dir = new std::string(format_test::freshDir("avi_order"));
        for (const OrderClip& c : kClips) {
            const std::string path = clipPath(*dir, c);
            ASSERT_EQ(run("ffmpeg -nostdin -loglevel error -y -f lavfi -i \"nullsrc=size=64x48:rate=25,format=rgb24,"
                          "geq=r='40+X*2+mod(N*37\\,120)':g='30+Y*3+mod(N*53\\,110)':b='90+X+mod(N*29\\,100)'\""
                          " -frames:v "
                          + std::to_string(kFrames) + " " + c.options + " " + quoted(path)),
                0)
                << c.name;
            // The clip must hold pictures out of order, or nothing is tried.
            const std::string types = format_test::commandOutput(
                "ffprobe -v error -select_streams v:0 -show_entries frame=pict_type -of csv=p=0 " + quoted(path));
            ASSERT_NE(types.find('B'), std::string::npos) << c.name << ": " << types;
            ffmpegAll().push_back(ffmpegFrames(path, "rgb24"));
            ASSERT_EQ(ffmpegAll().back().size(), kFrames * kFrameBytes) << c.name;
        }
        format_test::mainWindow();
    }
    static void TearDownTestSuite()
    {
        delete dir;
        dir = nullptr;
        ffmpegAll().clear();
    }
    static std::vector<std::string>& ffmpegAll()
    {
        static std::vector<std::string> all;
        return all;
    }

    static std::string* dir;
};

std::string* AviOrder::dir = nullptr;

TEST_F(AviOrder, AllFramesAreTheOnesFfmpegShowsInItsOrder)
{
    for (size_t k = 0; k < std::size(kClips); ++k) {
        const OrderClip& c = kClips[k];
        SCOPED_TRACE(c.name);
        const LONG image = format_test::load(clipPath(*dir, c));
        ASSERT_GE(image, 0);
        ASSERT_EQ(frameCount(image), kFrames);
        const std::string ours = imageBytes(image);
        for (int f = 0; f < kFrames; ++f)
            EXPECT_TRUE(
                isFrame(ours.substr(static_cast<size_t>(f) * kFrameBytes, kFrameBytes), ffmpegAll()[k], f, c.minPsnr))
                << "frame " << f;
        CorImgFree(image);
    }
}

// Frames alone (each a fresh reader, so reached without the frames before
// them having been asked for) against ffmpeg's pick of that frame, and
// ranges (first k, m frames) against ffmpeg's frames k .. k + m - 1.
TEST_F(AviOrder, FramesAloneAndRangesStartAtFfmpegsFrame)
{
    struct Range {
        LONG first, count;
    };
    for (size_t k = 0; k < std::size(kClips); ++k) {
        const OrderClip& c = kClips[k];
        const std::string path = clipPath(*dir, c);
        for (const int n : {0, 5, 10, 13, kFrames - 1}) {
            SCOPED_TRACE(std::string(c.name) + " frame " + std::to_string(n));
            const std::string picked = ffmpegFrame(path, n);
            ASSERT_EQ(picked, ffmpegAll()[k].substr(static_cast<size_t>(n) * kFrameBytes, kFrameBytes))
                << "ffmpeg's pick is its n-th picture";
            const LONG image = format_test::load(path, n, 1);
            ASSERT_GE(image, 0);
            EXPECT_EQ(frameCount(image), 1);
            EXPECT_TRUE(isFrame(imageBytes(image), ffmpegAll()[k], n, c.minPsnr));
            CorImgFree(image);
        }
        for (const Range r : {Range {0, 3}, Range {5, 4}, Range {10, 10}, Range {13, 7}, Range {26, 4}}) {
            SCOPED_TRACE(std::string(c.name) + " from " + std::to_string(r.first));
            const LONG image = format_test::load(path, r.first, r.count);
            ASSERT_GE(image, 0);
            ASSERT_EQ(frameCount(image), r.count);
            EXPECT_EQ(tagValues(image, -890), (std::vector<int32_t> {r.first, r.count, 1}));
            const std::string ours = imageBytes(image);
            for (LONG f = 0; f < r.count; ++f)
                EXPECT_TRUE(isFrame(ours.substr(static_cast<size_t>(f) * kFrameBytes, kFrameBytes), ffmpegAll()[k],
                    r.first + f, c.minPsnr))
                    << "frame " << f << " of the range";
            CorImgFree(image);
        }
    }
}

// An MPEG-4 clip of Xvid with packed B-frames: each chunk that holds a P
// and a B picture is followed by a placeholder chunk without one, and
// ffmpeg's decoder gives fewer pictures than the file has chunks.  The
// pictures it gives are frames 0, 1, ... in its order; the positions past
// the last picture show the last one, so that the whole file still loads.
TEST_F(AviOrder, PackedBFramesGiveFfmpegsPicturesAndRepeatTheLast)
{
    const std::string path = *dir + "/xvid.avi";
    if (run("ffmpeg -nostdin -loglevel error -y -f lavfi -i \"nullsrc=size=64x48:rate=25,format=rgb24,"
            "geq=r='40+X*2+mod(N*37\\,120)':g='30+Y*3+mod(N*53\\,110)':b='90+X+mod(N*29\\,100)'\" -frames:v "
            + std::to_string(kFrames) + " -c:v libxvid -bf 2 -g 12 -q:v 2 " + quoted(path))
        != 0)
        GTEST_SKIP() << "the ffmpeg program has no Xvid encoder";
    // ffmpeg's pictures in the order it shows them, none repeated for time.
    const std::string pictures = format_test::commandOutput("ffmpeg -nostdin -loglevel error -i " + quoted(path)
        + " -fps_mode passthrough -f rawvideo -pix_fmt rgb24 - 2>/dev/null");
    const int shown = static_cast<int>(pictures.size() / kFrameBytes);
    ASSERT_EQ(ffprobeEntry(path, "nb_frames"), std::to_string(kFrames));
    ASSERT_GT(shown, kFrames / 2);
    ASSERT_LT(shown, kFrames) << "placeholder chunks without pictures";

    const LONG image = format_test::load(path);
    ASSERT_GE(image, 0);
    ASSERT_EQ(frameCount(image), kFrames);
    const std::string ours = imageBytes(image);
    CorImgFree(image);
    auto frame = [&](const std::string& bytes, int n) {
        return bytes.substr(static_cast<size_t>(n) * kFrameBytes, kFrameBytes);
    };
    for (int f = 0; f < shown; ++f)
        EXPECT_TRUE(isFrame(frame(ours, f), pictures, f, 30.0)) << "frame " << f;
    for (int f = shown; f < kFrames; ++f)
        EXPECT_TRUE(frame(ours, f) == frame(ours, shown - 1)) << "frame " << f << " repeats the last picture";

    // The same frames alone and in a range to the end.
    const LONG last = format_test::load(path, kFrames - 1, 1);
    ASSERT_GE(last, 0);
    EXPECT_TRUE(imageBytes(last) == frame(ours, shown - 1));
    CorImgFree(last);
    const LONG tail = format_test::load(path, 20, kFrames - 20);
    ASSERT_GE(tail, 0);
    EXPECT_TRUE(imageBytes(tail) == ours.substr(20 * kFrameBytes)) << "frames 20 to the end";
    CorImgFree(tail);
}

// A clip cut off half way still ends with the words why, not with its
// last picture repeated: its last chunks are missing, not left out.
TEST_F(AviOrder, FileCutOffHalfWayIsRefusedWithWords)
{
    for (const OrderClip& c : kClips) {
        SCOPED_TRACE(c.name);
        const std::string bytes = format_test::readFile(clipPath(*dir, c));
        const std::string half = *dir + "/half-" + c.name + ".avi";
        format_test::writeFile(half, bytes.substr(0, bytes.size() / 2));
        const LONG mark = format_test::handleMark();
        const format_test::Refusal r = format_test::loadCapturing(half);
        EXPECT_EQ(r.result, STDFILE_CANNOT_OPEN);
        EXPECT_NE(r.words.find("the file ends before frame"), std::string::npos) << r.words;
        EXPECT_EQ(format_test::imagesAliveAfter(mark), 0);
    }
}

// VtSeqOpen (path, format, first, count) and VtWsLoad from one macro run
// headless: each image saved as TIFF by the macro, its pages ffmpeg's
// frames first .. first + count - 1; a range past the end opens nothing.
TEST_F(AviOrder, MacroLoadsGiveFfmpegsFrames)
{
    struct Case {
        std::string call;
        int first, count; // count 0: refused
    };
    std::vector<std::pair<size_t, Case>> cases;
    for (size_t k = 0; k < std::size(kClips); ++k) {
        const std::string path = clipPath(*dir, kClips[k]);
        auto seq = [&](int first, int count) {
            return "VtSeqOpen(\"" + path + "\", \"avi\", " + std::to_string(first) + ", " + std::to_string(count) + ")";
        };
        cases.push_back({k, {"VtWsLoad(\"" + path + "\", \"avi\")", 0, kFrames}});
        cases.push_back({k, {seq(0, 1), 0, 1}});
        cases.push_back({k, {seq(5, 1), 5, 1}});
        cases.push_back({k, {seq(10, 1), 10, 1}});
        cases.push_back({k, {seq(10, 10), 10, 10}});
        cases.push_back({k, {seq(27, 3), 27, 3}});
        cases.push_back({k, {seq(27, 4), 0, 0}});
    }
    std::string macro = "Sub Main\r\n Dim r As Long\r\n";
    for (size_t i = 0; i < cases.size(); ++i) {
        macro += " Print \"[" + std::to_string(i) + "]\"\r\n";
        macro += " r = " + cases[i].second.call + "\r\n";
        macro += " Print \"r \" & CStr(r)\r\n";
        macro += " If r >= 0 Then\r\n";
        macro
            += "  Print \"saved \" & CStr(VtWsSaveAs(\"" + *dir + "/out" + std::to_string(i) + ".tif\", \"tif\"))\r\n";
        macro += "  r = VtDocClose()\r\n";
        macro += " End If\r\n";
    }
    macro += "End Sub\r\n";
    const batch_run::Outcome o = format_test::runMacro(*dir, macro);
    ASSERT_EQ(o.status, 0) << o.out << o.err;
    for (size_t i = 0; i < cases.size(); ++i) {
        const auto& [k, c] = cases[i];
        SCOPED_TRACE(std::string(kClips[k].name) + ": " + c.call);
        const std::string head = "[" + std::to_string(i) + "]\nr ";
        const size_t at = o.out.find(head);
        ASSERT_NE(at, std::string::npos) << o.out;
        const size_t from = at + head.size();
        const std::string result = o.out.substr(from, o.out.find('\n', from) - from);
        const std::string saved = *dir + "/out" + std::to_string(i) + ".tif";
        if (c.count == 0) {
            EXPECT_EQ(result, "-7") << o.err;
            EXPECT_FALSE(format_test::fileExists(saved));
            continue;
        }
        EXPECT_GE(std::stol(result), 0) << o.err;
        const std::vector<std::string> pages = avi_test::tiffPages(saved);
        ASSERT_EQ(pages.size(), static_cast<size_t>(c.count));
        for (int p = 0; p < c.count; ++p)
            EXPECT_TRUE(isFrame(pages[static_cast<size_t>(p)], ffmpegAll()[k], c.first + p, kClips[k].minPsnr))
                << "page " << p;
    }
}

} // namespace avi_order_test
