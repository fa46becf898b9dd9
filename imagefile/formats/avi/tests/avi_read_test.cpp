// AVI files made by the ffmpeg program read by ours: whole files and ranges
// of frames against ffmpeg's own decoding, the tags a load leaves, the
// information record, the preview, the frame count, and damaged files.
#include "avi_support.h"

#include "vtsys/harness.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace avi_read_test {

using namespace avi_test;

// The clips, made once for the binary.
class AviClips : public ::testing::Test {
protected:
    // Runs once, before the first test of the suite, so the tests share these files and must leave
    // them as made. The tests that need a changed file patch a copy in memory and write it under
    // another name. The ASSERT lines may stand here because the function returns void.
    static void SetUpTestSuite()
    {
        // clip() and the tests dereference this pointer, so it has to be set before the first clip
        // is named.
        dir = new std::string(format_test::freshDir("avi_read"));
        ASSERT_TRUE(ffmpegClip(clip("mjpeg"), "mjpeg", 100));
        // testsrc gives 8-bit RGB and bgr24 only reorders the channels, so nothing is lost and
        // this clip can be compared byte for byte.
        ASSERT_TRUE(ffmpegClip(clip("rawvideo"), "rawvideo", 100, "25", "64x48", "-pix_fmt bgr24"));
        ASSERT_TRUE(ffmpegClip(clip("ffv1"), "ffv1", 100));
        // A codec with frames between its key frames: ranges start at a key
        // frame before them and decode forward.
        ASSERT_TRUE(ffmpegClip(clip("mpeg4"), "mpeg4", 100, "25", "64x48", "-g 12 -bf 0 -q:v 2"));
        ASSERT_TRUE(ffmpegClip(*dir + "/ten.avi", "ffv1", 30, "10"));
        ASSERT_TRUE(ffmpegClip(*dir + "/three.avi", "ffv1", 3));
        ASSERT_TRUE(ffmpegClip(*dir + "/one.avi", "ffv1", 1));
        ASSERT_TRUE(ffmpegClip(*dir + "/grey.avi", "ffv1", 4, "25", "64x48", "-pix_fmt gray"));
        format_test::mainWindow();
    }
    // Frees the string only; the directory and its clips stay on disk.
    static void TearDownTestSuite()
    {
        delete dir;
        dir = nullptr;
    }
    static std::string clip(const std::string& codec) { return *dir + "/" + codec + ".avi"; }

    static std::string* dir;
};

std::string* AviClips::dir = nullptr;

struct ClipCase {
    // Also the stem of the clip's file name through clip(), so a new entry needs a clip made under
    // that name in SetUpTestSuite.
    const char* codec;
    double minPsnr; // against ffmpeg's decoding; infinity: the same bytes
};

// The converters of the two programs round differently; a lossy frame is
// decoded the same by both, so their pictures stay close.
const ClipCase kClipCases[] = {
    {"rawvideo", INFINITY},
    {"ffv1", INFINITY},
    {"mjpeg", 35.0},
    {"mpeg4", 35.0},
};

TEST_F(AviClips, AllFramesAsFfmpegDecodesThemWithThePathAsName)
{
    for (const ClipCase& c : kClipCases) {
        SCOPED_TRACE(c.codec);
        const std::string path = clip(c.codec);
        const LONG image = format_test::load(path);
        ASSERT_GE(image, 0);
        EXPECT_EQ(frameCount(image), 100);
        EXPECT_EQ(imageType(image), IMC_RGB);
        EXPECT_EQ(fileNameOf(image), path);
        EXPECT_TRUE(tagValues(image, -890).empty());
        // The tag holds milliseconds: 1000 / 25 = 40.
        EXPECT_EQ(tagValues(image, -883), std::vector<int32_t> {40}) << "25 frames a second";
        const std::string ours = imageBytes(image), theirs = ffmpegFrames(path, "rgb24");
        // psnr() gives 0 for strings of different length, so a wrong frame count or size is caught
        // here, before it could pass for a bad picture.
        ASSERT_EQ(ours.size(), theirs.size());
        // Infinity marks the lossless codecs, which are compared by bytes. For the others 35 dB
        // allows a mean square error of about 65025 / 3162 = 20.6, which is some 4.5 levels per
        // sample.
        if (std::isinf(c.minPsnr))
            EXPECT_TRUE(ours == theirs);
        else
            EXPECT_GE(psnr(theirs, ours), c.minPsnr);
        CorImgFree(image);
    }
}

// Subsampled and odd-sized frames through the reader's own colour
// conversion: ffmpeg's interpolates the chroma, ours repeats it, so on
// smooth pictures the two stay close but not equal.
TEST_F(AviClips, SubsampledOddSizedFramesDecodeLikeFfmpeg)
{
    struct Subsampled {
        const char* codec;
        const char* options;
        double minPsnr;
    };
    // The 4:4:4 case has a chroma sample for each pixel and so nothing to repeat, which is why its
    // limit is 40 dB while the subsampled ones get 30 dB, about 8 levels per sample.
    for (const Subsampled& c :
        {Subsampled {"mjpeg", "-pix_fmt yuvj420p -q:v 2", 30.0}, Subsampled {"mjpeg", "-pix_fmt yuvj422p -q:v 2", 30.0},
            Subsampled {"mjpeg", "-pix_fmt yuvj444p -q:v 2", 40.0},
            Subsampled {"mpeg4", "-pix_fmt yuv420p -q:v 2", 30.0}}) {
        // The options name the case, because three of the four share one codec.
        SCOPED_TRACE(c.options);
        const std::string path = *dir + "/odd.avi";
        // Smooth colour ramps that move from frame to frame.
        ASSERT_EQ(run("ffmpeg -nostdin -loglevel error -y -f lavfi -i "
                      "\"nullsrc=size=37x23:rate=25,format=rgb24,geq=r='X*5+N*9':"
                      "g='Y*8+40':b='(X+Y)*4+20'\" -frames:v 4 -c:v "
                      + std::string(c.codec) + " " + c.options + " " + quoted(path)),
            0);
        const LONG image = format_test::load(path);
        ASSERT_GE(image, 0);
        EXPECT_EQ(imageType(image), IMC_RGB);
        const std::string ours = imageBytes(image), theirs = ffmpegFrames(path, "rgb24");
        // 4 frames of 37 x 23 pixels are 10212 bytes. A row is 111 bytes, no multiple of 4, so row
        // padding taken for pixels would shift the picture and show in the comparison.
        ASSERT_EQ(ours.size(), 4u * 37 * 23 * 3);
        ASSERT_EQ(theirs.size(), ours.size());
        EXPECT_GE(psnr(theirs, ours), c.minPsnr);
        CorImgFree(image);
    }
}

// Frames 10-19 of 100: ten frames, no file name, the range and the path as
// tags; and ranges deep in the file and behind a key frame.
TEST_F(AviClips, RangesOfFramesAreTheFramesAtThosePositions)
{
    struct Range {
        LONG first, count;
    };
    for (const ClipCase& c : kClipCases) {
        const std::string path = clip(c.codec);
        const std::string all = ffmpegFrames(path, "rgb24");
        const size_t frameBytes = 64 * 48 * 3;
        ASSERT_EQ(all.size(), 100 * frameBytes);
        // The ranges cover the start of the file, its middle and its very end (90 + 10 = 100).
        // With key frames 12 apart, as -g 12 asks for mpeg4, frame 55 lies 7 past the one at 48,
        // and the range 55 to 61 runs across the one at 60.
        for (const Range r : {Range {10, 10}, Range {55, 7}, Range {90, 10}, Range {0, 3}}) {
            SCOPED_TRACE(std::string(c.codec) + " from " + std::to_string(r.first));
            const LONG image = format_test::load(path, r.first, r.count);
            ASSERT_GE(image, 0);
            EXPECT_EQ(frameCount(image), r.count);
            // A range must not pass for the whole file, so the name stays empty and the path is
            // found under tag -927 instead. A load of the whole file does the reverse: it has the
            // name and no -890 tag.
            EXPECT_EQ(fileNameOf(image), "");
            EXPECT_EQ(tagValues(image, -890), (std::vector<int32_t> {r.first, r.count, 1}));
            EXPECT_EQ(tagText(image, -927), path);
            EXPECT_EQ(tagValues(image, -883), std::vector<int32_t> {40});
            const std::string ours = imageBytes(image);
            // A frame is 9216 bytes, so the range of 10 frames from 10 starts at byte 92160 and is
            // 92160 bytes long.
            const std::string theirs
                = all.substr(static_cast<size_t>(r.first) * frameBytes, static_cast<size_t>(r.count) * frameBytes);
            if (std::isinf(c.minPsnr)) {
                EXPECT_TRUE(ours == theirs);
            } else {
                // Frame by frame, so that a neighbour frame shows.
                for (LONG f = 0; f < r.count; ++f)
                    EXPECT_GE(psnr(theirs.substr(static_cast<size_t>(f) * frameBytes, frameBytes),
                                  ours.substr(static_cast<size_t>(f) * frameBytes, frameBytes)),
                        c.minPsnr)
                        << "frame " << f;
            }
            CorImgFree(image);
        }
    }
}

TEST_F(AviClips, FrameIntervalFollowsTheRateAndOneFrameHasNone)
{
    const LONG ten = format_test::load(*dir + "/ten.avi");
    ASSERT_GE(ten, 0);
    EXPECT_EQ(tagValues(ten, -883), std::vector<int32_t> {100}) << "10 frames a second";
    CorImgFree(ten);

    // The clip has 100 frames at 25 a second, yet the image gets no interval: what counts is the
    // number of frames loaded, not the number in the file.
    const LONG single = format_test::load(clip("ffv1"), 5, 1);
    ASSERT_GE(single, 0);
    EXPECT_EQ(frameCount(single), 1);
    EXPECT_TRUE(tagValues(single, -883).empty()) << "one frame has no interval";
    EXPECT_EQ(tagValues(single, -890), (std::vector<int32_t> {5, 1, 1}));
    CorImgFree(single);

    // One frame again, but this time it is the whole file, so the range tag is missing as well.
    const LONG whole = format_test::load(*dir + "/one.avi");
    ASSERT_GE(whole, 0);
    EXPECT_TRUE(tagValues(whole, -883).empty());
    EXPECT_TRUE(tagValues(whole, -890).empty());
    CorImgFree(whole);
}

TEST_F(AviClips, GreyFramesLoadAsGreyImagesWithResolutionAndFormat)
{
    const std::string path = *dir + "/grey.avi";
    const LONG image = format_test::load(path);
    ASSERT_GE(image, 0);
    EXPECT_EQ(imageType(image), IMC_GRAY);
    // Grey frames have one byte per pixel on both sides, so ffmpeg is asked for "gray" here and
    // not for rgb24.
    EXPECT_TRUE(imageBytes(image) == ffmpegFrames(path, "gray"));
    LONG dpmX = 0, dpmY = 0;
    CorImgControl(image, COR_CTL_RESOLUTION, 1, 0, &dpmX);
    CorImgControl(image, COR_CTL_RESOLUTION, 2, 0, &dpmY);
    // 96 / 0.0254 = 3779.5, rounded up to 3780 dots per metre.
    EXPECT_EQ(dpmX, 3780) << "no resolution in the file: 96 dots per inch";
    EXPECT_EQ(dpmY, 3780);
    char format[COR_MAX_PATH] = {};
    CorImgControl(image, COR_CTL_FORMAT, 0, sizeof format, format);
    EXPECT_STREQ(format, "avi,0");
    CorImgFree(image);
}

TEST_F(AviClips, LoadAnnouncesTheFileToTheTools)
{
    // The record of announcements is shared with the loads of other tests, so the test looks for
    // exactly one more entry instead of a fixed total.
    const size_t before = format_test::heard().loadedPaths.size();
    const LONG image = format_test::load(*dir + "/three.avi");
    ASSERT_GE(image, 0);
    ASSERT_EQ(format_test::heard().loadedPaths.size(), before + 1);
    EXPECT_EQ(format_test::heard().loadedPaths.back(), *dir + "/three.avi");
    EXPECT_EQ(format_test::heard().loadedImages.back(), image);
    CorImgFree(image);
}

TEST_F(AviClips, InformationRecordOfColourAndGreyFiles)
{
    struct InfoCase {
        const char* file;
        LONG type, bits, frames;
    };
    for (const InfoCase& c : {InfoCase {"mjpeg.avi", IMC_RGB, 24, 100}, InfoCase {"grey.avi", IMC_GRAY, 8, 4},
             InfoCase {"one.avi", IMC_RGB, 24, 1}}) {
        SCOPED_TRACE(c.file);
        const std::string path = *dir + "/" + c.file;
        ImageInfoRecord info {};
        ASSERT_EQ(GetAviFileInfo(format_test::mainWindow(), path.c_str(), &info), 1);
        EXPECT_EQ(info.width, 64);
        EXPECT_EQ(info.height, 48);
        EXPECT_EQ(info.imageClass, c.type);
        // Bits per pixel over all channels: 3 * 8 for colour, 8 for grey.
        EXPECT_EQ(info.bits, c.bits);
        EXPECT_STREQ(info.fileName, path.c_str());
        EXPECT_EQ(info.resX, 3780);
        EXPECT_EQ(info.resY, 3780);
        EXPECT_EQ(info.resXOrig, 3780);
        EXPECT_EQ(info.resYOrig, 3780);
        EXPECT_EQ(info.resYKnown, 1);
        // The same resolution as the 3780 dots per metre above, in dots per inch: 3780 * 0.0254 =
        // 96.01.
        EXPECT_EQ(info.dpiX, 96);
        EXPECT_EQ(info.dpiY, 96);
        EXPECT_EQ(info.rangeMin, 0.0);
        EXPECT_EQ(info.rangeMax, 255.0);
        EXPECT_STREQ(info.title, "");
        EXPECT_STREQ(info.comment, "");
        EXPECT_EQ(info.currentFrame, 0);
        EXPECT_EQ(info.frameCount, c.frames);
    }
    ImageInfoRecord none {};
    EXPECT_EQ(GetAviFileInfo(nullptr, (*dir + "/none.avi").c_str(), &none), 0);
}

TEST_F(AviClips, MultiFrameTestStoresTheFrameCount)
{
    EXPECT_EQ(IsAviMultiFrame(clip("mjpeg").c_str()), 1);
    EXPECT_EQ(StdFileLoadSelection()->TotalImages, 100);
    EXPECT_EQ(IsAviMultiFrame((*dir + "/three.avi").c_str()), 1);
    EXPECT_EQ(StdFileLoadSelection()->TotalImages, 3);
    // A file of one frame and a file that cannot be read both return 0. They differ in
    // TotalImages, which is set to 1 for the first and left alone for the second.
    EXPECT_EQ(IsAviMultiFrame((*dir + "/one.avi").c_str()), 0);
    EXPECT_EQ(StdFileLoadSelection()->TotalImages, 1);
    // A number that none of the clips has, so that any value stored by the next call would show.
    StdFileLoadSelection()->TotalImages = 77;
    EXPECT_EQ(IsAviMultiFrame((*dir + "/none.avi").c_str()), 0);
    EXPECT_EQ(StdFileLoadSelection()->TotalImages, 77) << "nothing stored for a file that cannot be read";
}

// The open dialog's preview draws its frame (the first, until the dialog
// chooses another) at the size it is given.
TEST_F(AviClips, PreviewDrawsTheFrame)
{
    WNDCLASS wc {};
    wc.lpfnWndProc = DefWindowProc;
    wc.lpszClassName = "VtAviPreviewCanvas";
    RegisterClass(&wc);
    // At 80 x 60 the window is larger than the 64 x 48 frame, so the whole frame fits when drawn
    // at 0, 0.
    HWND canvas = CreateWindowEx(
        0, "VtAviPreviewCanvas", "Canvas", WS_POPUP | WS_VISIBLE, 0, 0, 80, 60, nullptr, nullptr, nullptr, nullptr);
    ASSERT_TRUE(canvas);
    HDC dc = GetDC(canvas);
    const std::string path = *dir + "/three.avi";
    const std::string frames = ffmpegFrames(path, "rgb24");
    ASSERT_EQ(frames.size(), 3u * 64 * 48 * 3);
    ASSERT_EQ(LoadAviPreview(format_test::mainWindow(), path.c_str(), dc, 0, 0, 64, 48), 0);
    // Drawn at its own size: each pixel as ffmpeg decodes it.
    for (const auto& [x, y] : {std::pair {3, 3}, std::pair {40, 10}, std::pair {20, 44}}) {
        // Byte offset of the pixel in the first rgb24 frame: for 40, 10 it is (10 * 64 + 40) * 3 =
        // 2040.
        const size_t at = (static_cast<size_t>(y) * 64 + x) * 3;
        const COLORREF shown = vtsys::harness::readPixel(canvas, x, y);
        // The cast matters where char is signed: a sample of 200 would otherwise compare as -56.
        EXPECT_EQ(GetRValue(shown), static_cast<uint8_t>(frames[at])) << x << "," << y;
        EXPECT_EQ(GetGValue(shown), static_cast<uint8_t>(frames[at + 1])) << x << "," << y;
        EXPECT_EQ(GetBValue(shown), static_cast<uint8_t>(frames[at + 2])) << x << "," << y;
    }
    // Halved: still drawn.
    EXPECT_EQ(LoadAviPreview(format_test::mainWindow(), path.c_str(), dc, 0, 0, 32, 24), 0);
    // A width of 0 is refused although the file itself is good.
    EXPECT_EQ(LoadAviPreview(format_test::mainWindow(), path.c_str(), dc, 0, 0, 0, 24), -1);
    EXPECT_EQ(LoadAviPreview(format_test::mainWindow(), (*dir + "/none.avi").c_str(), dc, 0, 0, 64, 48), -1);
    // A file that exists but holds no video, as against the missing one before it; both end in -1.
    format_test::writeFile(*dir + "/words.avi", "no video");
    EXPECT_EQ(LoadAviPreview(format_test::mainWindow(), (*dir + "/words.avi").c_str(), dc, 0, 0, 64, 48), -1);
    ReleaseDC(canvas, dc);
    DestroyWindow(canvas);
}

// Reading into a target: one of the file's size, type and frames takes the
// frames; any other is left as it was, with the words why.
TEST_F(AviClips, TargetImagesMustMatchTheFile)
{
    const std::string path = *dir + "/three.avi";
    // The pattern differs from the clip's pictures, so the comparison after the load passes only
    // when the frames were really written into the target.
    const LONG target = patternImage(64, 48, 3, IMC_RGB, patternSample);
    ASSERT_GE(target, 0);
    // First frame 0 with a count of -2 takes the whole file, and a load into a target returns the
    // target's own handle.
    EXPECT_EQ(format_test::load(path, 0, -2, target), target);
    EXPECT_TRUE(imageBytes(target) == ffmpegFrames(path, "rgb24"));
    CorImgFree(target);

    struct Mismatch {
        const char* name;
        int width, height, frames, type;
        const char* words;
    };
    // Each case is wrong in one property while the others fit the file, so a refusal can come from
    // that property alone. A wrong frame count gives the same words as a wrong width.
    for (const Mismatch& m : {Mismatch {"width", 63, 48, 3, IMC_RGB, "size does not match"},
             Mismatch {"frames", 64, 48, 2, IMC_RGB, "size does not match"},
             Mismatch {"type", 64, 48, 3, IMC_GRAY, "does not match the image"}}) {
        SCOPED_TRACE(m.name);
        const LONG other = patternImage(m.width, m.height, m.frames, m.type, patternSample);
        const std::string before = imageBytes(other);
        testing::internal::CaptureStderr();
        EXPECT_EQ(format_test::load(path, 0, -2, other), STDFILE_CANNOT_OPEN);
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_NE(err.find(m.words), std::string::npos) << err;
        EXPECT_TRUE(imageBytes(other) == before) << "the target is untouched";
        CorImgFree(other);
    }
}

// The frames of a marked preview area, its edges inclusive.
TEST_F(AviClips, MarkedAreaCutsEveryFrame)
{
    const std::string path = *dir + "/three.avi";
    // The request is built here and given to LoadAviFile directly, because the marked area has to
    // be set in it; the format index must then be filled in by hand.
    LoadRequest request = format_test::loadRequest(path);
    request.FormatIndex = StdFileFormatIndexFromExt("avi");
    request.CropRect[0] = 10;
    // Left, top, right, bottom. As the edges are inclusive, the size is 29 - 10 + 1 = 20 by 14 - 5
    // + 1 = 10.
    request.CropRect[1] = 5;
    request.CropRect[2] = 29;
    request.CropRect[3] = 14;
    StdFileLoadSelection()->PreviewCrop = 1;
    const LONG image = LoadAviFile(format_test::mainWindow(), &request, -1, nullptr);
    // The selection is shared by the whole program. It is reset before the ASSERT below, which
    // would leave the test on failure and let later loads be cropped.
    StdFileLoadSelection()->PreviewCrop = 0;
    ASSERT_GE(image, 0);
    WORD size[2] = {};
    CorImgControl(image, COR_CTL_SIZE, 0, 0, size);
    EXPECT_EQ(size[0], 20);
    EXPECT_EQ(size[1], 10);
    const std::string all = ffmpegFrames(path, "rgb24");
    // Built from the full frames row by row: row 5 of frame 1 starts at byte ((48 + 5) * 64 + 10)
    // * 3 = 10206 and gives 60 bytes.
    std::string expected;
    for (int f = 0; f < 3; ++f)
        for (int y = 5; y <= 14; ++y)
            expected += all.substr(((static_cast<size_t>(f) * 48 + y) * 64 + 10) * 3, 20 * 3);
    EXPECT_TRUE(imageBytes(image) == expected);
    CorImgFree(image);
}

// Files that are no video, hold none or end early: the words, the
// dispatcher's failure, no image.
TEST_F(AviClips, DamagedFilesGiveWordsAndNoImage)
{
    const std::string good = format_test::readFile(clip("ffv1"));
    ASSERT_GT(good.size(), 4000u);
    ASSERT_EQ(run("ffmpeg -nostdin -loglevel error -y -f lavfi -i sine=duration=0.2 -c:a pcm_s16le "
                  + quoted(*dir + "/sound.avi")),
        0);
    // The length field of the video stream header (strh + 8 + 32) beyond
    // any file.
    std::string huge = good;
    // A RIFF chunk is a 4-byte name, a 4-byte size and then its data, so the header's fields are
    // counted from strh + 8.
    const size_t strh = huge.find("strh");
    ASSERT_NE(strh, std::string::npos);
    // Little-endian 0x7fffffff, the largest positive 32-bit number.
    huge.replace(strh + 8 + 32, 4, std::string("\xff\xff\xff\x7f", 4));
    // The first frame's data overwritten.
    std::string scrambled = good;
    const size_t movi = scrambled.find("movi");
    ASSERT_NE(movi, std::string::npos);
    // Starting 12 bytes on skips the word movi and the name and size of the first chunk. The file
    // structure stays readable and the damage reaches the decoder.
    for (size_t i = movi + 12; i < movi + 400 && i < scrambled.size(); ++i)
        scrambled[i] = static_cast<char>(i * 37);
    struct Damage {
        const char* name;
        std::string bytes; // empty: the file as made
        const char* words;
    };
    // The names are also keys: the loop below picks the path and the checks by comparing them, so
    // a renamed case must be renamed there too.
    const std::vector<Damage> cases = {
        {"empty", std::string(), "not a video file"},
        {"text", "This is no video at all, only words.\n", "not a video file"},
        {"riff header only", good.substr(0, 12), "not a video file"},
        {"headers only", good.substr(0, movi), "not a video file"},
        {"half", good.substr(0, good.size() / 2), "the file ends before frame"},
        {"length beyond the file", huge, ""},
        {"data scrambled", scrambled, "cannot be decoded"},
        {"no video stream", "", "the file holds no video stream"},
        {"missing", "", "the file cannot be opened"},
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        const Damage& c = cases[i];
        SCOPED_TRACE(c.name);
        std::string path = *dir + "/damaged" + std::to_string(i) + ".avi";
        if (std::string(c.name) == "no video stream")
            path = *dir + "/sound.avi";
        else if (std::string(c.name) == "missing")
            path = *dir + "/none.avi";
        else
            format_test::writeFile(path, c.bytes);
        testing::internal::CaptureStderr();
        const LONG image = format_test::load(path);
        const std::string err = testing::internal::GetCapturedStderr();
        // These two keep their headers, so either outcome is accepted: an image with at least one
        // frame, which skips the checks on the words, or a refusal that has to pass them.
        if (std::string(c.name) == "length beyond the file" || std::string(c.name) == "data scrambled") {
            // The frames that are there may decode; what is given must be
            // whole frames of the file's size.
            if (image >= 0) {
                EXPECT_GE(frameCount(image), 1);
                CorImgFree(image);
                continue;
            }
        }
        EXPECT_EQ(image, STDFILE_CANNOT_OPEN);
        EXPECT_NE(err.find("Cannot open " + path + ": "), std::string::npos) << err;
        EXPECT_NE(err.find(c.words), std::string::npos) << err;
        // The first line break has to be the last character. On an empty text both sides would be
        // equal too, so this relies on the check for "Cannot open" above.
        EXPECT_EQ(err.find('\n'), err.size() - 1) << "one line: " << err;
        ImageInfoRecord info {};
        // In these three files the stream header can still be found, so the information record may
        // be filled although the frames are bad; its result is not tested for them.
        if (std::string(c.name) != "half" && std::string(c.name) != "data scrambled"
            && std::string(c.name) != "length beyond the file") {
            EXPECT_EQ(GetAviFileInfo(nullptr, path.c_str(), &info), 0);
        }
    }
}

// A video stream that says its frames change format is refused without
// words, as a choice refused.
TEST_F(AviClips, StreamThatChangesFormatIsRefusedWithoutWords)
{
    std::string bytes = format_test::readFile(*dir + "/three.avi");
    const size_t strh = bytes.find("strh");
    ASSERT_NE(strh, std::string::npos);
    // dwFlags starts at byte 8 of the header data and is little-endian, so its third byte, at 10,
    // holds bits 16 to 23. The OR leaves the other flags as they were.
    bytes[strh + 8 + 10] = static_cast<char>(bytes[strh + 8 + 10] | 0x01); // dwFlags bit 16
    const std::string path = *dir + "/changes.avi";
    format_test::writeFile(path, bytes);
    testing::internal::CaptureStderr();
    // The result is the same as for a damaged file; only the empty error output tells the two
    // apart.
    EXPECT_EQ(format_test::load(path), STDFILE_CANNOT_OPEN);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

// A range beyond the file is refused by the frame choice: no words.
TEST_F(AviClips, RangeBeyondTheFileIsRefused)
{
    testing::internal::CaptureStderr();
    // Frame 2 exists, but 2 + 5 = 7 goes past the 3 frames. The range is refused as a whole and
    // not cut down to the frame that is there.
    EXPECT_EQ(format_test::load(*dir + "/three.avi", 2, 5), STDFILE_CANNOT_OPEN);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

} // namespace avi_read_test
