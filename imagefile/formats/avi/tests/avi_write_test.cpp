// Our AVI files: round trips through our reader and through the ffmpeg
// program's decoding, the rate ffprobe reads, key frames, the compressor
// table, and failures that leave the file that was there.
#include "avi_support.h"

#include "readerkit.h"

#include <gtest/gtest.h>

#include "vtsys/winctrl.h"

#include <dirent.h>

#include <set>
#include <string>
#include <vector>

namespace avi_write_test {

using namespace avi_test;

// Saves generated pattern images as AVI files and judges each file by its raw bytes, by what
// ffmpeg and ffprobe make of it, and by loading it back through the format's own reader. Each test
// gets a fresh directory and a main window from SetUp, builds an image, saves it and compares the
// outcome with the image's own samples. The save option is a position in the compressor list, so
// tests that need a certain compressor look up its description first, for an image like the one
// they save.
class AviWrite : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir = format_test::freshDir("avi_write");
        format_test::mainWindow();
    }

    // The options dialog's compressor list for the image, as
    // FillAviCodecList fills its combo box (item 0 selected).
    static std::vector<std::string> compressorList(LONG image)
    {
        // FillAviCodecList takes a parent window and a control number, so the combo box must be a
        // child of this popup. For a child window the menu argument carries that number, here 212.
        HWND parent = CreateWindow("STATIC", "options", WS_POPUP, 0, 0, 200, 100, nullptr, nullptr, nullptr, nullptr);
        HWND list = CreateWindow("COMBOBOX", "", WS_CHILD | CBS_DROPDOWNLIST, 0, 0, 150, 80, parent,
            reinterpret_cast<HMENU>(static_cast<INT_PTR>(212)), nullptr, nullptr);
        std::vector<std::string> names;
        // On any other result the list stays empty, which optionOf then reports as -1.
        if (FillAviCodecList(parent, 212, 0, image) == 1) {
            const LRESULT count = SendMessage(list, CB_GETCOUNT, 0, 0);
            for (LRESULT i = 0; i < count; ++i) {
                char text[256] = {};
                SendMessage(list, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
                names.emplace_back(text);
            }
            EXPECT_EQ(SendMessage(list, CB_GETCURSEL, 0, 0), 0);
        }
        // No child carries the number 213, so this call has no combo box to fill and must answer
        // 0.
        EXPECT_EQ(FillAviCodecList(parent, 213, 0, image), 0) << "no such control";
        // Destroying the parent destroys the combo box with it, so the list needs no call of its
        // own.
        DestroyWindow(parent);
        return names;
    }

    // The table entry of the compressor described so for the image; -1 when
    // this build has none.
    static LONG optionOf(LONG image, const std::string& description)
    {
        // The position in the combo box serves as the option number, so this lookup relies on the
        // list keeping the table's order. Item 0 is the uncompressed entry.
        const std::vector<std::string> names = compressorList(image);
        for (size_t i = 0; i < names.size(); ++i)
            if (names[i] == description)
                return static_cast<LONG>(i);
        return -1;
    }

    // The names come in the order readdir gives them, unsorted. That is enough for the comparisons
    // here, which expect a single name. A directory that cannot be opened gives an empty list,
    // which fails those comparisons.
    std::vector<std::string> files() const
    {
        std::vector<std::string> names;
        if (DIR* d = opendir(dir.c_str())) {
            // Only the two directory links are dropped. Other names that start with a dot are
            // kept, so a hidden temporary file left by a save would show up.
            while (const dirent* e = readdir(d))
                if (e->d_name[0] != '.' || (std::string(e->d_name) != "." && std::string(e->d_name) != ".."))
                    names.emplace_back(e->d_name);
            closedir(d);
        }
        return names;
    }

    std::string dir;
};

// One case of the round trip. type and typeBack differ where the file's decoder yields colour for
// a grey source, and the test then compares a single channel.
struct RoundTrip {
    const char* name;
    const char* compressor; // nullptr: no compression
    int type;
    double minPsnr; // infinity: exact
    LONG typeBack;  // the type our reader gives back
};

// Odd sizes: rows padded to 4 bytes and chroma of an odd column.
const RoundTrip kRoundTrips[] = {
    {"raw grey", nullptr, IMC_GRAY, INFINITY, IMC_GRAY},
    {"raw colour", nullptr, IMC_RGB, INFINITY, IMC_RGB},
    {"FFV1 grey", "FFV1 (lossless)", IMC_GRAY, INFINITY, IMC_GRAY},
    {"FFV1 colour", "FFV1 (lossless)", IMC_RGB, INFINITY, IMC_RGB},
    {"MJPEG grey", "Motion JPEG", IMC_GRAY, 36.0, IMC_RGB},
    {"MJPEG colour", "Motion JPEG", IMC_RGB, 30.0, IMC_RGB},
    {"HuffYUV colour", "HuffYUV (lossless)", IMC_RGB, INFINITY, IMC_RGB},
    {"Ut Video grey", "Ut Video (lossless)", IMC_GRAY, INFINITY, IMC_RGB},
};

TEST_F(AviWrite, RoundTripsThroughOurReaderAndFfmpeg)
{
    for (const RoundTrip& c : kRoundTrips) {
        SCOPED_TRACE(c.name);
        // An infinite limit switches the whole case to byte equality. Lossy cases get the smooth
        // pattern and a PSNR floor instead.
        const bool exact = std::isinf(c.minPsnr);
        const CORIMG image = patternImage(37, 23, 5, c.type, exact ? patternSample : smoothSample, 40);
        ASSERT_GE(image, 0);
        // A compressor missing from the list gives -1, which the next assertion turns into a
        // failure rather than a skip.
        const LONG option = c.compressor ? optionOf(image, c.compressor) : 0;
        ASSERT_GE(option, 0) << "the build has " << c.compressor;
        // The loop variable is a reference into the array, so the pointer difference is the case's
        // index and the files are named 0.avi to 7.avi.
        const std::string path = dir + "/" + std::to_string(&c - kRoundTrips) + ".avi";
        ASSERT_EQ(format_test::save(path, image, option), 0);
        const std::string source = imageBytes(image);

        // ffmpeg's decoding, in the image's own sample layout.
        std::string theirs = ffmpegFrames(path, "rgb24");
        // ffmpeg was asked for three bytes a pixel, while a grey source has one. Keeping the green
        // channel makes the sizes match, and spread bounds how far the channels may differ.
        if (c.type == IMC_GRAY) {
            int spread = 0;
            theirs = greenOf(theirs, &spread);
            EXPECT_LE(spread, exact ? 0 : 4) << "grey in every channel";
        }
        // Both sides are free of row padding: 37 x 23 x 5 is 4255 bytes for grey and 12765 for
        // colour. Equal sizes are needed before the byte or PSNR comparison means anything.
        ASSERT_EQ(theirs.size(), source.size());
        if (exact)
            EXPECT_TRUE(theirs == source);
        else
            EXPECT_GE(psnr(source, theirs), c.minPsnr);
        // The interval of 40 given to patternImage counts milliseconds: 1000 / 40 is 25 frames a
        // second.
        EXPECT_EQ(ffprobeEntry(path, "r_frame_rate"), "25/1");
        EXPECT_EQ(ffprobeEntry(path, "width"), "37");

        const LONG back = format_test::load(path);
        ASSERT_GE(back, 0);
        EXPECT_EQ(frameCount(back), 5);
        EXPECT_EQ(imageType(back), c.typeBack);
        // The interval must survive the trip as a single value for the whole sequence, not one for
        // each frame.
        EXPECT_EQ(tagValues(back, -883), std::vector<int32_t> {40});
        std::string ours = imageBytes(back);
        if (c.typeBack != c.type) {
            // Grey frames given back as colour: each channel the grey.
            int spread = 0;
            ours = greenOf(ours, &spread);
            EXPECT_LE(spread, exact ? 0 : 4);
        }
        if (exact)
            EXPECT_TRUE(ours == source);
        else
            EXPECT_GE(psnr(source, ours), c.minPsnr);
        CorImgFree(back);
        CorImgFree(image);
    }
}

TEST_F(AviWrite, UncompressedFramesAreBottomUpBitmapsFlaggedAsKeyFrames)
{
    const CORIMG image = patternImage(5, 3, 2, IMC_GRAY, patternSample);
    ASSERT_EQ(format_test::save(dir + "/raw.avi", image, 0), 0);
    const std::string bytes = format_test::readFile(dir + "/raw.avi");
    EXPECT_EQ(ffprobeEntry(dir + "/raw.avi", "codec_name"), "rawvideo");
    // strf: a BITMAPINFOHEADER of positive height, 8 bits, BI_RGB, and the
    // grey colour table after it.
    const size_t strf = bytes.find("strf");
    ASSERT_NE(strf, std::string::npos);
    // Skips the chunk's four-letter name and its four-byte size, so h points at the header itself.
    const auto* h = reinterpret_cast<const uint8_t*>(bytes.data() + strf + 8);
    EXPECT_EQ(vtfmt::le32(h + 4), 5u);
    EXPECT_EQ(vtfmt::le32(h + 8), 3u) << "positive height: bottom-up rows";
    EXPECT_EQ(vtfmt::le16(h + 14), 8u);
    EXPECT_EQ(vtfmt::le32(h + 16), 0u);
    // The colour table starts after the 40 header bytes with four bytes an entry, blue first.
    // Entry 200 therefore has its blue at byte 840 and its red at byte 842, both 200 for a grey
    // ramp.
    EXPECT_EQ(h[40 + 4 * 200], 200);
    EXPECT_EQ(h[40 + 4 * 200 + 2], 200);
    // The first frame's chunk: the bottom row first, rows of 8 bytes.
    const size_t chunk = bytes.find("00dc", bytes.find("movi"));
    // This also catches a file without a movi list, since a search that starts at npos finds
    // nothing.
    ASSERT_NE(chunk, std::string::npos);
    // Five grey pixels are padded to 8 bytes a row, and three rows make 24.
    EXPECT_EQ(vtfmt::le32(reinterpret_cast<const uint8_t*>(bytes.data() + chunk + 4)), 24u);
    // The data begins 8 bytes into the chunk, and its first byte is column 0 of row 2, the bottom
    // row.
    EXPECT_EQ(static_cast<uint8_t>(bytes[chunk + 8]), patternSample(0, 0, 2, 0));
    // Two rows of 8 bytes precede the top row, so 16 + 4 is its column 4, the last pixel before
    // the padding.
    EXPECT_EQ(static_cast<uint8_t>(bytes[chunk + 8 + 16 + 4]), patternSample(0, 4, 0, 0));
    const std::string keys = format_test::commandOutput("ffprobe -v error -select_streams v:0 -show_entries "
                                                        "packet=flags -of csv=p=0 '"
        + dir + "/raw.avi'");
    // Counting the packets keeps the flag check from passing on empty output, as the two frames
    // must give two lines.
    int packets = 0;
    for (size_t at = 0; at < keys.size(); at = keys.find('\n', at) + 1) {
        if (keys[at] == '\n')
            continue;
        ++packets;
        EXPECT_EQ(keys[at], 'K') << keys;
    }
    EXPECT_EQ(packets, 2);
    CorImgFree(image);
}

TEST_F(AviWrite, RateComesFromTheFrameInterval)
{
    // The interval is in milliseconds, and the rate is the reduced fraction as ffprobe prints it.
    struct Rate {
        long interval; // -1: no tag
        const char* rate;
    };
    // Whole divisions come out exact, as 1500 gives 1000/1500 = 2/3. An interval of 33 must read
    // as 30/1 and not 1000/33, and both a missing and a zero interval fall back to 30/1.
    for (const Rate r : {Rate {40, "25/1"}, Rate {-1, "30/1"}, Rate {0, "30/1"}, Rate {2000, "1/2"}, Rate {1000, "1/1"},
             Rate {1500, "2/3"}, Rate {33, "30/1"}, Rate {1, "1000/1"}}) {
        SCOPED_TRACE(r.interval);
        const CORIMG image = patternImage(8, 6, 2, IMC_RGB, patternSample, r.interval);
        const std::string path = dir + "/rate.avi";
        ASSERT_EQ(format_test::save(path, image, 0), 0);
        EXPECT_EQ(ffprobeEntry(path, "r_frame_rate"), r.rate);
        CorImgFree(image);
    }
}

// Key frames of a compressor with frames between them: every frame count
// below 100, else about equal stretches of at most 100.
TEST_F(AviWrite, KeyFrameIntervalFollowsTheFrameCount)
{
    struct Keys {
        int frames;
        std::vector<int> keys;
    };
    // This image only serves to ask for the compressor list, so one frame is enough.
    const CORIMG probe = patternImage(16, 16, 1, IMC_RGB, smoothSample);
    const LONG option = optionOf(probe, "MPEG-4 Part 2");
    CorImgFree(probe);
    // Which encoders exist depends on the ffmpeg libraries in use, so a missing one skips the test
    // instead of failing it.
    if (option < 0)
        GTEST_SKIP() << "no MPEG-4 encoder in this build";
    // 100 frames already split into two stretches of 50. 250 frames make three stretches of 83,
    // the whole part of 250 / 3, and the frame left over at 249 starts with a key of its own.
    for (const Keys& k : {Keys {50, {0}}, Keys {100, {0, 50}}, Keys {250, {0, 83, 166, 249}}}) {
        SCOPED_TRACE(k.frames);
        const CORIMG image = patternImage(16, 16, k.frames, IMC_RGB, smoothSample, 40);
        const std::string path = dir + "/keys.avi";
        ASSERT_EQ(format_test::save(path, image, option), 0);
        const std::string flags = format_test::commandOutput(
            "ffprobe -v error -select_streams v:0 -show_entries packet=flags -of csv=p=0 '" + path + "'");
        std::vector<int> keys;
        int i = 0;
        // Each output line is one packet, so i numbers the packets and ends as their count, which
        // must equal the number of frames saved.
        for (size_t at = 0; at < flags.size(); at = flags.find('\n', at) + 1, ++i)
            if (flags[at] == 'K')
                keys.push_back(i);
        EXPECT_EQ(i, k.frames);
        EXPECT_EQ(keys, k.keys);
        CorImgFree(image);
    }
}

// Without the working range only the current frame is written; the range
// writes its frames.
TEST_F(AviWrite, FramesWrittenAreTheWorkingRangeOrTheCurrentFrame)
{
    const CORIMG image = patternImage(8, 6, 6, IMC_GRAY, patternSample, 40);
    // Starts at frame 2 and takes three frames, so frames 2, 3 and 4 are expected. A grey frame of
    // 8 x 6 has 48 bytes, which puts them at bytes 96 to 239 of the whole image.
    COR_FRAME_RANGE range {2, 3, 1};
    CorImgControl(image, COR_CTL_SET_FRAME_RANGE, 0, 0, &range);
    ASSERT_EQ(format_test::save(dir + "/range.avi", image, 0), 0);
    const std::string all = imageBytes(image);
    EXPECT_TRUE(greenOf(ffmpegFrames(dir + "/range.avi", "rgb24")) == all.substr(2 * 48, 3 * 48));

    // The bounds stay in place and only the switch is cleared, so this shows that a range turned
    // off is ignored.
    range.on = 0;
    CorImgControl(image, COR_CTL_SET_FRAME_RANGE, 0, 0, &range);
    CorImgControl(image, COR_CTL_SET_CURRENT_FRAME, 4, 0, nullptr);
    ASSERT_EQ(format_test::save(dir + "/current.avi", image, 0), 0);
    EXPECT_TRUE(greenOf(ffmpegFrames(dir + "/current.avi", "rgb24")) == all.substr(4 * 48, 48));
    CorImgFree(image);
}

// Palette images keep their colours: the colour table goes with the frames.
TEST_F(AviWrite, PaletteImagesKeepTheirColours)
{
    const CORIMG image = patternImage(9, 4, 2, IMC_PALETTE, patternSample);
    uint8_t palette[768];
    // The three channels follow different rules so that swapped channels would be noticed: index
    // 100 becomes 100, 155 and 188, the last being 700 modulo 256.
    for (int i = 0; i < 256; ++i) {
        palette[3 * i] = static_cast<uint8_t>(i);
        palette[3 * i + 1] = static_cast<uint8_t>(255 - i);
        palette[3 * i + 2] = static_cast<uint8_t>(i * 7);
    }
    CorImgControl(image, COR_CTL_SET_PALETTE, 0, 0, palette);
    ASSERT_EQ(format_test::save(dir + "/palette.avi", image, 0), 0);
    std::string expected;
    // The index passes through uint8_t because char may be signed, and index 200 would otherwise
    // point before the palette.
    for (char index : imageBytes(image))
        expected.append(reinterpret_cast<const char*>(palette + 3 * static_cast<uint8_t>(index)), 3);
    EXPECT_TRUE(ffmpegFrames(dir + "/palette.avi", "rgb24") == expected);
    const LONG back = format_test::load(dir + "/palette.avi");
    ASSERT_GE(back, 0);
    EXPECT_EQ(imageType(back), IMC_RGB);
    EXPECT_TRUE(imageBytes(back) == expected);
    CorImgFree(back);
    CorImgFree(image);
}

// The list: no compression first, then only encoders that go into AVI,
// each once; never more than the table's 100 entries.  Each entry writes a
// file that ffmpeg decodes, with a code of its own.
TEST_F(AviWrite, CompressorListIsBoundedAndEachEntryWrites)
{
    const CORIMG image = patternImage(8, 6, 1, IMC_RGB, patternSample);
    const std::vector<std::string> names = compressorList(image);
    // The uncompressed entry, FFV1 and Motion JPEG are the least that the checks at the end of
    // this test need.
    ASSERT_GE(names.size(), 3u);
    EXPECT_LE(names.size(), 100u);
    EXPECT_EQ(names[0], "Full frames (uncompressed)");
    EXPECT_EQ(std::set<std::string>(names.begin(), names.end()).size(), names.size());
    std::set<std::string> codecs;
    // The list position is passed straight on as the option, which ties the dialog's order to what
    // the save writes.
    for (size_t i = 0; i < names.size(); ++i) {
        SCOPED_TRACE(names[i]);
        const std::string path = dir + "/entry" + std::to_string(i) + ".avi";
        ASSERT_EQ(format_test::save(path, image, static_cast<LONG>(i)), 0);
        EXPECT_EQ(ffmpegFrames(path, "rgb24").size(), 8u * 6 * 3);
        codecs.insert(ffprobeEntry(path, "codec_name"));
    }
    // As many codec names as entries means that no two entries write the same codec.
    EXPECT_EQ(codecs.size(), names.size());
    EXPECT_EQ(codecs.count("rawvideo"), 1u);
    EXPECT_EQ(codecs.count("ffv1"), 1u);
    EXPECT_EQ(codecs.count("mjpeg"), 1u);
    CorImgFree(image);
}

TEST_F(AviWrite, FailuresLeaveThePreviousFileAndNoPartialFile)
{
    // Three frames leave the cancel below a second step to stop at before the writing is complete.
    const CORIMG image = patternImage(8, 6, 3, IMC_RGB, patternSample, 40);
    const std::string path = dir + "/kept.avi";
    format_test::writeFile(path, "the previous file");

    struct Failure {
        const char* name;
        LONG option;
        std::string path;
        const char* words;
    };
    for (const Failure& f : {Failure {"option past the table", 99, path, "names no compressor"},
             Failure {"option far past the table", 70000, path, "names no compressor"},
             Failure {"no such folder", 0, dir + "/none/x.avi", "cannot be created"}}) {
        SCOPED_TRACE(f.name);
        // The capture must begin before the save, whose error message is expected on stderr.
        testing::internal::CaptureStderr();
        EXPECT_EQ(format_test::save(f.path, image, f.option), STDFILE_FAILED);
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_NE(err.find("Cannot save " + f.path + ": "), std::string::npos) << err;
        EXPECT_NE(err.find(f.words), std::string::npos) << err;
        EXPECT_EQ(format_test::readFile(path), "the previous file");
        // The exact directory listing shows that no temporary or half-written file stays behind
        // under another name.
        EXPECT_EQ(files(), std::vector<std::string> {"kept.avi"});
    }

    // A cancel while the frames are written.
    SaveRequest request {};
    InitSaveRequest(format_test::mainWindow(), &request);
    std::snprintf(request.Path, sizeof request.Path, "%s", path.c_str());
    request.FormatIndex = StdFileFormatIndexFromExt("avi");
    request.Option = 0;
    // A lambda that converts to a plain callback cannot capture a local variable, so the counter
    // is static. It is set to zero separately because a static keeps its value when the test runs
    // again in one process.
    static int steps;
    steps = 0;
    // Only step reports are counted. The second one answers 1, which asks for the cancel, and
    // every other call answers 0 to go on.
    const ProgressCallback cancelAtTwo
        = [](int code, LPARAM, LPARAM, LPARAM) -> int { return code == PROGRESS_STEP && ++steps == 2 ? 1 : 0; };
    // A cancel has its own result, distinct from the STDFILE_FAILED of the cases above.
    EXPECT_EQ(SaveAviFile(format_test::mainWindow(), &request, image, nullptr, cancelAtTwo), -2);
    EXPECT_EQ(format_test::readFile(path), "the previous file");
    EXPECT_EQ(files(), std::vector<std::string> {"kept.avi"});

    // And a save that works replaces it.
    ASSERT_EQ(format_test::save(path, image, 0), 0);
    EXPECT_TRUE(ffmpegFrames(path, "rgb24") == imageBytes(image));
    EXPECT_EQ(files(), std::vector<std::string> {"kept.avi"});
    CorImgFree(image);
}

// A deep image is written as it is shown: through its display table to 8
// bits.
TEST_F(AviWrite, SixteenBitImagesAreWrittenAsShown)
{
    const CORIMG image = CorImgCreateEx(6, 4, 1, IMC_GRAY16, 0);
    CORAREA area = CorImgOpenFrameArea(image, COR_ACCESS_READWRITE, nullptr, 0);
    for (int y = 0; y < 4; ++y) {
        auto* row = static_cast<uint16_t*>(CorImgGetRowPtr(area, y));
        // The samples rise by 2000 in reading order, from 0 to 23 x 2000 = 46000, so they fit 16
        // bits and any change of order would show.
        for (int x = 0; x < 6; ++x)
            row[x] = static_cast<uint16_t>((y * 6 + x) * 2000);
    }
    CorImgCloseArea(area);
    ASSERT_EQ(format_test::save(dir + "/deep.avi", image, 0), 0);
    const std::string grey = greenOf(ffmpegFrames(dir + "/deep.avi", "rgb24"));
    ASSERT_EQ(grey.size(), 24u);
    // Neighbours may be equal, because different 16-bit samples can fall on the same 8-bit value.
    // The casts matter as well, since a signed char would put 200 below 100.
    for (size_t i = 1; i < grey.size(); ++i)
        EXPECT_LE(static_cast<uint8_t>(grey[i - 1]), static_cast<uint8_t>(grey[i])) << "rising as the samples";
    CorImgFree(image);
}

} // namespace avi_write_test
