// JPEG 2000 files through the library's load and save dispatchers: our
// lossless files read back exactly by us and by opj_decompress, files of
// opj_compress (tiles, resolution levels, 12 bits, codestreams, chroma at
// half resolution) read by us, palettes, the information record, damaged
// and foreign files, targets that do not match, lossy quality, and writes
// that fail or are refused without leaving a file.
#include "jp2_support.h"

#include "vtutil/datafile.h"

#include <cmath>
#include <filesystem>

namespace jp2_test {

// Fixture shared by the tests below. SetUp gives a test its own folder and the lossless quality
// setting. The static helpers load through the library and keep what it prints, and opjCodestream
// makes input with the external encoder. Tests compare the result with samples computed again from
// the pattern, with opj_decompress's reading, or with both, so a mistake shared by our writer and
// reader still shows.
class Jp2Test : public ::testing::Test {
protected:
    std::string dir;

    void SetUp() override
    {
        // The first call swaps in settingsMainProc as the window procedure. The static in window()
        // makes the swap happen once; a second swap would store settingsMainProc as its own base
        // and recurse on the first message it passes on.
        window();
        // The folder is named after the running test, so fixed file names such as "t.jp2" or
        // "good.jp2" can be used in several tests without meeting.
        dir = format_test::freshDir(
            "jp2_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        // The quality lives in the registry and outlasts a test. Without this reset, the 0 that
        // the lossy test sets last would carry over to the exact comparisons of the tests run
        // after it.
        setQuality(-75);
    }

    std::string path(const std::string& name) const { return dir + "/" + name; }

    // Loads a JPEG 2000 file of any name through the dispatcher's JPEG 2000
    // row (codestreams have other extensions).
    static LONG loadJp2(const std::string& file, LONG target = -1, ProgressCallback progress = nullptr)
    {
        // With the default target of -1 the result is a new image that the caller frees, or a
        // negative status. With an image as target, success returns that same handle, so there is
        // nothing further to free.
        LoadRequest request {};
        InitLoadRequest(window(), &request);
        std::snprintf(request.Path, sizeof request.Path, "%s", file.c_str());
        // The format is fixed here and not taken from the file's name, which lets the same helper
        // load .j2k codestreams and .jp2 files.
        request.FormatIndex = StdFileFormatIndexFromExt("jp2");
        request.FirstFrame = 0;
        request.FrameCount = -2;
        return LoadImageFile(window(), &request, target, progress);
    }

    // Loads, keeping the error output; the image (or status) and the words.
    static LONG loadCapturing(const std::string& file, std::string& words, LONG target = -1)
    {
        // GoogleTest allows one stderr capture at a time, so this must not be called while another
        // capture is open. The load may fail, but it returns normally and the capture is closed on
        // the next line but one.
        testing::internal::CaptureStderr();
        const LONG image = loadJp2(file, target);
        words = testing::internal::GetCapturedStderr();
        return image;
    }

    static LONG typeOf(CORIMG image)
    {
        // The -1 stays in place if the control call stores nothing, and then matches none of the
        // expected types.
        LONG type = -1;
        CorImgControl(image, COR_CTL_TYPE, 0, 0, &type);
        return type;
    }

    // A codestream of opj_compress from a PNM of the samples.
    std::string opjCodestream(const std::string& name, int width, int height, int channels, int maxval, const Sample& f,
        const std::string& options = "")
    {
        const std::string pnm = path(name + (channels == 3 ? ".ppm" : ".pgm"));
        writePnm(pnm, width, height, channels, maxval, f);
        const std::string out = path(name + ".j2k");
        // The encoder's default number of levels can be too many for a small image, so a fitting
        // count is added unless the options carry their own. For 12 x 5 the smaller side is 5: 5
        // >> 1 = 2 and 5 >> 2 = 1 pass, 5 >> 3 = 0 stops, giving "-n 3".
        const std::string levels = options.find("-n") == std::string::npos ? levelsOption(width, height) : "";
        // An ASSERT macro returns without a value and cannot be used in a function that returns a
        // string, so a failed run is only recorded here and the test goes on with whatever is
        // read.
        EXPECT_EQ(run("opj_compress -i '" + pnm + "' -o '" + out + "' " + options + levels), 0);
        return format_test::readFile(out);
    }
};

// ---- lossless round trips, checked by opj_decompress too

struct RoundTrip {
    const char* name;
    int type;
    int width, height;
    // Significant bits per channel, not the storage width: a 12-bit sample is held in 16 bits. It
    // sets both the range of the pattern and the maximum value expected from opj_decompress.
    int bits;
};

// Saves each image, reads it back through the dispatcher and then through opj_decompress, and
// holds both readings against the pattern. The source image is freed before the load, so the
// comparison cannot lean on its memory.
TEST_F(Jp2Test, losslessRoundTripsAreExactForUsAndForOpjDecompress)
{
    // The sizes matter as much as the types: odd sides, a single pixel, a single row and a single
    // column leave some wavelet subbands empty or uneven, where a wrong count of levels or a wrong
    // row length would show.
    const RoundTrip cases[] = {
        {"grey", IMC_GRAY, 67, 45, 8},
        {"rgb", IMC_RGB, 64, 37, 8},
        {"grey12", IMC_GRAY12, 33, 20, 12},
        {"grey16", IMC_GRAY16, 31, 17, 16},
        {"rgb36", IMC_RGB36, 19, 23, 12},
        {"rgb48", IMC_RGB48, 20, 9, 16},
        {"one", IMC_GRAY, 1, 1, 8},
        {"row", IMC_RGB, 3, 1, 8},
        {"column", IMC_GRAY, 1, 3, 8},
        {"two", IMC_GRAY16, 2, 2, 16},
    };
    for (const RoundTrip& c : cases) {
        SCOPED_TRACE(c.name);
        // The pattern wraps at the depth, so the same place gives different values per case. At x
        // = 10, y = 10, c = 0 the sum is 370 + 1010 + 1300 = 2680, which stays 2680 at 12 bits and
        // becomes 120 at 8 bits.
        const Sample f = pattern(c.bits);
        const CORIMG image = makeImage(c.type, c.width, c.height, f);
        ASSERT_GE(image, 0);
        const std::string file = path(std::string(c.name) + ".jp2");
        ASSERT_EQ(format_test::save(file, image), 0);
        CorImgFree(image);

        const LONG loaded = format_test::load(file);
        ASSERT_GE(loaded, 0);
        EXPECT_EQ(typeOf(loaded), c.type);
        EXPECT_EQ(samplesOf(loaded), samplesOf(c.width, c.height, channelsOf(c.type), f));
        CorImgFree(loaded);

        // The channel count picks the output extension, .ppm or .pgm. If the tool fails, the Pnm
        // comes back with zero sizes and no samples, so the checks below fail instead of passing
        // on old output.
        const Pnm theirs = opjDecoded(file, dir, channelsOf(c.type));
        EXPECT_EQ(theirs.width, c.width);
        EXPECT_EQ(theirs.height, c.height);
        EXPECT_EQ(theirs.maxval, (1 << c.bits) - 1);
        EXPECT_EQ(theirs.samples, samplesOf(c.width, c.height, channelsOf(c.type), f));
    }
}

// Bilevel images go as 8-bit grey of 0 and 255.
TEST_F(Jp2Test, bilevelImagesAreWrittenAsGreyOfBlackAndWhite)
{
    const CORIMG image = CorImgCreateEx(16, 4, 1, IMC_BILEVEL, 0);
    CORAREA area = CorImgOpenArea(image, COR_ACCESS_READWRITE, nullptr);
    // Only the first of the two bytes in a row is set, so columns 8 to 15 are left out of the
    // check below. The rows hold 0xA5, 0x52, 0x29 and 0x14.
    for (int y = 0; y < 4; ++y)
        static_cast<uint8_t*>(CorImgGetRowPtr(area, y))[0] = static_cast<uint8_t>(0xA5 >> y);
    CorImgCloseArea(area);
    const std::string file = path("bits.jp2");
    ASSERT_EQ(format_test::save(file, image), 0);
    CorImgFree(image);
    const Pnm theirs = opjDecoded(file, dir, 1);
    // 16 x 4 pixels make 64 samples. This must stop the test when it fails, because the loop below
    // indexes the vector without a bounds check.
    ASSERT_EQ(theirs.samples.size(), 64u);
    // The leftmost pixel is the highest bit: for x = 0, y = 0 the shift is 7 and 0xA5 >> 7 is 1,
    // so 255 is expected; for x = 1 the bit is 0. The shifts bind tighter than the &, so the bit
    // is isolated last.
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 8; ++x)
            EXPECT_EQ(theirs.samples[static_cast<size_t>(y * 16 + x)], ((0xA5 >> y) >> (7 - x) & 1) ? 255 : 0)
                << x << "," << y;
}

// ---- files of opj_compress

struct TheirFile {
    const char* name;
    int channels;
    int bits;
    int width, height;
    const char* options;
    bool codestream; // read as .j2k rather than wrapped in .jp2
    // Image type the loader must choose from the component count and depth found in the file.
    int type;
};

TEST_F(Jp2Test, filesOfOpjCompressReadToTheirSamples)
{
    // The tile sizes do not divide the images, so the edge tiles are cut. In "tiles", 100 x 70 in
    // steps of 32 gives 4 x 3 tiles, the last column 4 pixels wide and the last row 6 high;
    // "tiledrgb" ends in tiles 13 wide and 17 high.
    const TheirFile cases[] = {
        {"tiles", 1, 8, 100, 70, "-t 32,32", false, IMC_GRAY},
        {"levels", 3, 8, 90, 66, "-n 3", false, IMC_RGB},
        {"tiledrgb", 3, 8, 77, 41, "-t 16,24 -n 2", true, IMC_RGB},
        {"deep", 1, 12, 50, 30, "", false, IMC_GRAY12},
        {"deepcs", 1, 12, 21, 13, "-n 2", true, IMC_GRAY12},
        {"sixteen", 3, 16, 24, 18, "", false, IMC_RGB48},
        {"precincts", 1, 8, 64, 64, "-c [32,32],[16,16] -b 16,16 -p RPCL", true, IMC_GRAY},
    };
    for (const TheirFile& c : cases) {
        SCOPED_TRACE(c.name);
        const Sample f = pattern(c.bits);
        const std::string pnm = path(std::string(c.name) + (c.channels == 3 ? ".ppm" : ".pgm"));
        writePnm(pnm, c.width, c.height, c.channels, (1 << c.bits) - 1, f);
        const std::string file = path(std::string(c.name) + (c.codestream ? ".j2k" : ".jp2"));
        const std::string options = c.options;
        // Cases that name "-n" keep their own count. "deep" names none: its smaller side of 30
        // gives 5 levels, as 2^4 = 16 fits in 30 and 2^5 = 32 does not.
        const std::string levels = options.find("-n") == std::string::npos ? levelsOption(c.width, c.height) : "";
        ASSERT_EQ(run("opj_compress -i '" + pnm + "' -o '" + file + "' " + options + levels), 0);
        const LONG image = loadJp2(file);
        ASSERT_GE(image, 0);
        EXPECT_EQ(typeOf(image), c.type);
        EXPECT_EQ(samplesOf(image), samplesOf(c.width, c.height, c.channels, f));
        CorImgFree(image);
    }
}

// A fourth component (alpha) is left out; signed samples are moved up by
// half their range, as opj_decompress shows them.
TEST_F(Jp2Test, alphaIsLeftOutAndSignedSamplesAreCentred)
{
    std::string rgba, signedGrey;
    // Raw input holds one whole plane after another: bytes 0 to 63 are component 0, and 192 to 255
    // are the fourth component, which must not appear in the loaded image.
    for (int i = 0; i < 8 * 8 * 4; ++i)
        rgba += static_cast<char>((i * 53 + 7) % 256);
    // Values run from -128 to 127 and are stored as two's complement bytes. Sample 0 is -128 and
    // sample 1 is -99, which must load as 0 and 29.
    for (int i = 0; i < 8 * 8; ++i)
        signedGrey += static_cast<char>((i * 29) % 256 - 128);
    format_test::writeFile(path("rgba.raw"), rgba);
    format_test::writeFile(path("signed.raw"), signedGrey);
    ASSERT_EQ(run("opj_compress -i '" + path("rgba.raw") + "' -o '" + path("rgba.jp2") + "' -F 8,8,4,8,u -n 2"), 0);
    ASSERT_EQ(run("opj_compress -i '" + path("signed.raw") + "' -o '" + path("signed.j2k") + "' -F 8,8,1,8,s -n 2"), 0);

    LONG image = loadJp2(path("rgba.jp2"));
    ASSERT_GE(image, 0);
    EXPECT_EQ(typeOf(image), IMC_RGB);
    std::vector<int> want;
    // Turns planes into interleaved pixels: channel c of pixel p lies at byte c * 64 + p. The cast
    // to uint8_t matters where char is signed, as values above 127 would otherwise be expected as
    // negative numbers.
    for (int p = 0; p < 64; ++p)
        for (int c = 0; c < 3; ++c)
            want.push_back(static_cast<uint8_t>(rgba[static_cast<size_t>(c * 64 + p)])); // planes, as raw input is
    EXPECT_EQ(samplesOf(image), want);
    CorImgFree(image);

    image = loadJp2(path("signed.j2k"));
    ASSERT_GE(image, 0);
    EXPECT_EQ(typeOf(image), IMC_GRAY);
    want.clear();
    for (int p = 0; p < 64; ++p)
        want.push_back(static_cast<signed char>(signedGrey[static_cast<size_t>(p)]) + 128);
    EXPECT_EQ(samplesOf(image), want);
    EXPECT_EQ(opjDecoded(path("signed.j2k"), dir, 1).samples, want);
    CorImgFree(image);
}

// Chroma at half width and height (odd sizes too) is widened, each chroma
// sample covering its 2 x 2 pixels, and turned into RGB with the 16.16
// tables of the luma weights 0.299, 0.587, 0.114.
TEST_F(Jp2Test, halfResolutionChromaIsWidenedAndConvertedToRgb)
{
    const struct {
        int width, height;
    } sizes[] = {{32, 16}, {33, 17}, {5, 3}};
    // The red and blue weights scaled by 65536: 0.299 gives 19595 and 0.114 gives 7471. The red
    // and blue factors below are what these leave of 65536, for example 65536 - 19595 = 45941.
    const int kr = 19595, kb = 7471;
    // Green's shares of Cr and Cb, about 0.714 and 0.344, are scaled by 32768 and not 65536,
    // because they are multiplied by chroma distances that are already doubled.
    const int crG = 23401, cbG = 11276;
    for (const auto& s : sizes) {
        SCOPED_TRACE(std::to_string(s.width) + "x" + std::to_string(s.height));
        // opj_compress reads width x height / 4 samples for each chroma
        // plane of ceil(width / 2) x ceil(height / 2); the rest stays 0.
        const int cw = (s.width + 1) / 2;
        // For odd sizes this is less than the plane holds. At 33 x 17 it is 561 / 4 = 140 of 17 x
        // 9 = 153 samples, and at 5 x 3 it is 3 of 6; the lambdas below return 0 for the
        // remainder. The raw file must carry exactly this many, or the Cr plane would be read from
        // the wrong place.
        const int given = s.width * s.height / 4;
        const auto lum = [](int x, int y) { return (x * 13 + y * 29) % 256; };
        const auto cbAt = [given](int i) { return i < given ? (i * 71 + 40) % 256 : 0; };
        const auto crAt = [given](int i) { return i < given ? (i * 23 + 200) % 256 : 0; };
        const auto cb = [&](int x, int y) { return cbAt(y * cw + x); };
        const auto cr = [&](int x, int y) { return crAt(y * cw + x); };
        std::string raw;
        for (int y = 0; y < s.height; ++y)
            for (int x = 0; x < s.width; ++x)
                raw += static_cast<char>(lum(x, y));
        for (int i = 0; i < given; ++i)
            raw += static_cast<char>(cbAt(i));
        for (int i = 0; i < given; ++i)
            raw += static_cast<char>(crAt(i));
        format_test::writeFile(path("ycc.raw"), raw);
        const std::string file = path("ycc.jp2");
        // The sizes share one file name, so the file of the previous size is removed first and
        // cannot stand in for this one.
        std::remove(file.c_str());
        ASSERT_EQ(run("opj_compress -i '" + path("ycc.raw") + "' -o '" + file + "' -n 2 -F " + std::to_string(s.width)
                      + "," + std::to_string(s.height) + ",3,8,u@1x1:2x2:2x2"),
            0);
        const LONG image = loadJp2(file);
        ASSERT_GE(image, 0);
        EXPECT_EQ(typeOf(image), IMC_RGB);
        std::vector<int> want;
        const auto clip = [](long long v) { return static_cast<int>(v < 0 ? 0 : v > 255 ? 255 : v); };
        for (int y = 0; y < s.height; ++y)
            for (int x = 0; x < s.width; ++x) {
                const long long Y = lum(x, y);
                // Twice the distance from 127.5, which keeps the half in integers: a chroma of 128
                // gives 1, 255 gives 255 and 0 gives -255. Halving x and y makes pixels 0 and 1
                // share chroma sample 0, also at an odd last column or row.
                const long long ecb = 2LL * cb(x / 2, y / 2) - 255, ecr = 2LL * cr(x / 2, y / 2) - 255;
                // Adding 32768 before the shift rounds to the nearest integer. With Y = 100 and Cr
                // = 255, 45941 * 255 + 32768 = 11747723, shifted to 179, and 279 is clipped to
                // 255. Negative sums depend on the shift rounding downwards.
                want.push_back(clip(Y + (((65536LL - kr) * ecr + 32768) >> 16)));
                // Both chroma shares are added before the one shift, with a single rounding term.
                // Shifting them separately could differ by one level, and the comparison below is
                // exact.
                want.push_back(clip(Y + (((-cbG * ecb + 32768) + (-crG * ecr)) >> 16)));
                want.push_back(clip(Y + (((65536LL - kb) * ecb + 32768) >> 16)));
            }
        EXPECT_EQ(samplesOf(image), want);
        CorImgFree(image);
    }
}

// Palettes are applied: a three-column one gives RGB, a one-column one grey;
// indices past the palette's end are bounded as opj_decompress bounds them.
TEST_F(Jp2Test, palettesGiveTheirColoursAndIndicesAreBounded)
{
    const int w = 12, h = 5;
    // Indices 0..5 for a palette of 4 entries: 4 and 5 lie past its end.
    const Sample index = [](int x, int y, int) { return (x + y) % 6; };
    // One codestream of indices serves both palettes; only the header boxes around it change. The
    // indices must survive exactly, since a value off by one would select another colour.
    const std::string cs = opjCodestream("index", w, h, 1, 255, index);
    ASSERT_FALSE(cs.empty());
    const std::vector<std::vector<int>> colours = {{10, 20, 30}, {200, 0, 50}, {0, 255, 128}, {77, 88, 99}};
    const std::string rgbFile = path("pal3.jp2");
    format_test::writeFile(rgbFile, jp2File(ihdr(w, h, 1, 8) + colrEnumerated(16) + palette(colours), cs));
    const Pnm theirs = opjDecoded(rgbFile, dir, 3);
    ASSERT_EQ(theirs.samples.size(), static_cast<size_t>(w * h * 3));
    // The reference is checked before it is used: for indices inside the palette, opj_decompress
    // must give the listed colours. For 4 and 5 nothing is assumed here, and its answer becomes
    // the expected one in the full comparison below.
    for (int i = 0; i < w * h; ++i) {
        const int k = index(i % w, i / w, 0);
        if (k < 4) {
            for (int c = 0; c < 3; ++c)
                ASSERT_EQ(theirs.samples[static_cast<size_t>(i * 3 + c)],
                    colours[static_cast<size_t>(k)][static_cast<size_t>(c)]);
        }
    }
    std::string words;
    LONG image = loadCapturing(rgbFile, words);
    ASSERT_GE(image, 0) << words;
    EXPECT_EQ(typeOf(image), IMC_RGB);
    EXPECT_EQ(samplesOf(image), theirs.samples);
    CorImgFree(image);

    const std::vector<std::vector<int>> greys = {{5}, {60}, {130}, {250}};
    const std::string greyFile = path("pal1.jp2");
    format_test::writeFile(greyFile, jp2File(ihdr(w, h, 1, 8) + colrEnumerated(17) + palette(greys), cs));
    const Pnm theirGrey = opjDecoded(greyFile, dir, 1);
    image = loadCapturing(greyFile, words);
    ASSERT_GE(image, 0) << words;
    EXPECT_EQ(typeOf(image), IMC_GRAY);
    const std::vector<int> got = samplesOf(image);
    ASSERT_EQ(got.size(), static_cast<size_t>(w * h));
    // These in-range checks hold even when opj_decompress gives no output for the one-column file;
    // the comparison with its samples further down is then skipped.
    for (int i = 0; i < w * h; ++i) {
        const int k = index(i % w, i / w, 0);
        if (k < 4) {
            EXPECT_EQ(got[static_cast<size_t>(i)], greys[static_cast<size_t>(k)][0]);
        }
    }
    if (!theirGrey.samples.empty()) {
        EXPECT_EQ(got, theirGrey.samples);
    }
    CorImgFree(image);
}

// ---- what is refused, with words and no image

TEST_F(Jp2Test, foreignColourSpacesAndPaletteShapesAreRefusedWithWords)
{
    const std::string grey = opjCodestream("g", 8, 8, 1, 255, pattern(8));
    const std::string rgb = opjCodestream("c", 8, 8, 3, 255, pattern(8));
    const std::string deep = opjCodestream("d", 8, 8, 1, 65535, pattern(16));
    // Each file wraps a valid codestream, so the refusal has to come from the header boxes. The
    // two-column palette is the odd one out: its colour space is accepted, but two channels are
    // neither grey nor RGB, and the message differs.
    const struct {
        const char* name;
        std::string file;
        const char* words;
    } cases[] = {
        {"cmyk", jp2File(ihdr(8, 8, 3, 8) + colrEnumerated(12), rgb), "this JPEG 2000 colour space is not supported"},
        {"cielab",
            jp2File(
                ihdr(8, 8, 3, 8) + box("colr", std::string("\x01\x00\x00", 3) + be32(14) + std::string(28, '\0')), rgb),
            "this JPEG 2000 colour space is not supported"},
        {"esycc", jp2File(ihdr(8, 8, 3, 8) + colrEnumerated(24), rgb), "this JPEG 2000 colour space is not supported"},
        {"vendor", jp2File(ihdr(8, 8, 3, 8) + box("colr", std::string("\x04\x00\x00", 3) + std::string(16, 'v')), rgb),
            "this JPEG 2000 colour space is not supported"},
        {"ycc-grey", jp2File(ihdr(8, 8, 1, 8) + colrEnumerated(18), grey),
            "this JPEG 2000 colour space is not supported"},
        {"twocolumns", jp2File(ihdr(8, 8, 1, 8) + colrEnumerated(16) + palette({{1, 2}, {3, 4}}), grey),
            "not supported by this file format"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string file = path(std::string(c.name) + ".jp2");
        format_test::writeFile(file, c.file);
        std::string words;
        EXPECT_LT(loadCapturing(file, words), 0);
        EXPECT_NE(words.find(c.words), std::string::npos) << words;
        EXPECT_NE(words.find(file), std::string::npos) << words;
        // One newline means one message: a failure reported at two levels of the call chain would
        // print two lines and fail here.
        EXPECT_EQ(std::count(words.begin(), words.end(), '\n'), 1) << words;
        ImageInfoRecord info {};
        EXPECT_EQ(GetJp2FileInfo(window(), file.c_str(), &info), 0);
    }
    // A 16-bit grey codestream is fine: it is the depth that decides.
    const std::string file = path("deep.j2k");
    format_test::writeFile(file, deep);
    const LONG image = loadJp2(file);
    ASSERT_GE(image, 0);
    EXPECT_EQ(typeOf(image), IMC_GRAY16);
    CorImgFree(image);
}

// Damaged, truncated and foreign files: one line of words naming the
// file, no image, no information record.
TEST_F(Jp2Test, damagedTruncatedAndForeignFilesFailWithOneLineAndNoImage)
{
    const CORIMG source = makeImage(IMC_RGB, 64, 48, pattern(8));
    ASSERT_EQ(format_test::save(path("good.jp2"), source), 0);
    CorImgFree(source);
    const std::string good = format_test::readFile(path("good.jp2"));
    const std::string cs = opjCodestream("good", 40, 30, 1, 255, pattern(8));
    ASSERT_GT(good.size(), 200u);
    // These four bytes are the start-of-codestream marker followed by the size marker, so the
    // offset separates the JP2 boxes from the codestream. The cuts and patches below are measured
    // from it.
    const size_t codestreamAt = good.find("\xFF\x4F\xFF\x51");
    ASSERT_NE(codestreamAt, std::string::npos);

    // Overwrites bytes without changing the length, so the box lengths around the patch stay true
    // and only the patched field is wrong. The string is taken by value and the good file remains
    // usable for the next case.
    const auto patched
        = [](std::string s, size_t at, const std::string& bytes) { return s.replace(at, bytes.size(), bytes); };
    const struct {
        const char* name;
        std::string bytes;
        const char* words;
        // When true, the cut lies in the image data and the loop accepts either answer from
        // GetJp2FileInfo; when false, the answer must be 0.
        bool headerReadable; // the information record can still be made
    } cases[] = {
        {"empty", "", "unknown file format", false},
        {"text", "this is not a picture at all", "unknown file format", false},
        {"signature", good.substr(0, 12), "the file ends early", false},
        {"noheader", good.substr(0, 40), "the file ends early", false},
        {"halfheader", good.substr(0, codestreamAt + 20), "the file ends early", false},
        {"half", good.substr(0, good.size() / 2), "the file ends early", true},
        {"lastbytes", good.substr(0, good.size() - 3), "the file ends early", true},
        {"codestreamhalf", cs.substr(0, cs.size() / 2), "the file ends early", true},
        {"codestreamsiz", cs.substr(0, 30), "the file ends early", false},
        {"zerowidth", patched(cs, 8, std::string(4, '\0')), "a header field is damaged", false},
        {"hugebox", patched(good, 32, "\x7F\xFF\xFF\xFF"), "a header field is damaged", false},
        {"nojp2h", jp2Start() + box("jp2c", cs), "a header field is damaged", false},
        {"mainheader", patched(good, codestreamAt + 4, std::string(40, '\x5A')), "a header field is damaged", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Bare codestreams get the .jp2 name here as well, so the reader has to tell the two forms
        // apart by content and not by extension.
        const std::string file = path(std::string(c.name) + ".jp2");
        format_test::writeFile(file, c.bytes);
        std::string words;
        const LONG image = loadCapturing(file, words);
        // An image that loads against expectation is freed before the check reports it, so one
        // failing case does not leak into the next.
        if (image >= 0)
            CorImgFree(image);
        EXPECT_LT(image, 0);
        EXPECT_EQ(std::count(words.begin(), words.end(), '\n'), 1) << words;
        EXPECT_NE(words.find(file), std::string::npos) << words;
        EXPECT_NE(words.find(c.words), std::string::npos) << words;
        EXPECT_EQ(IsJp2MultiFrame(file.c_str()), 0);
        ImageInfoRecord info {};
        // Asking for information must stay silent even on a damaged file; the single line of words
        // belongs to loading.
        testing::internal::CaptureStderr();
        const LONG described = GetJp2FileInfo(window(), file.c_str(), &info);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
        if (!c.headerReadable) {
            EXPECT_EQ(described, 0);
        }
        // No device context is passed: the refusal has to come from reading the file, before
        // anything is drawn.
        EXPECT_EQ(LoadJp2Preview(window(), file.c_str(), nullptr, 0, 0, 10, 10), -1);
    }
    std::string words;
    EXPECT_LT(loadCapturing(path("missing.jp2"), words), 0);
    EXPECT_EQ(std::count(words.begin(), words.end(), '\n'), 1) << words;
}

// A header that claims a huge image in a file of a few hundred bytes is
// refused before anything is allocated for it.
TEST_F(Jp2Test, aHugeImageClaimedByATinyFileIsRefusedBeforeDecoding)
{
    std::string cs = opjCodestream("small", 40, 30, 1, 255, pattern(8));
    ASSERT_GT(cs.size(), 40u);
    // SIZ: Xsiz at byte 8, Ysiz 12, XTsiz 24, YTsiz 28 (one tile).
    cs.replace(8, 8, be32(60000) + be32(60000));
    // The tile must grow with the image. Left at 40 x 30, the header would claim 1500 x 2000 =
    // 3,000,000 tiles, and the file could be refused for its tile count and not for its image
    // size.
    cs.replace(24, 8, be32(60000) + be32(60000));
    // The same claim is made bare and wrapped. The wrapped file repeats 60000 x 60000 in its
    // header box, so the two headers agree and a mismatch between them cannot be the reason for
    // the refusal.
    const struct {
        const char* name;
        std::string bytes;
    } files[] = {{"huge.j2k", cs}, {"huge.jp2", jp2File(ihdr(60000, 60000, 1, 8) + colrEnumerated(17), cs)}};
    for (const auto& f : files) {
        SCOPED_TRACE(f.name);
        format_test::writeFile(path(f.name), f.bytes);
        std::string words;
        EXPECT_LT(loadCapturing(path(f.name), words), 0);
        EXPECT_NE(words.find("a header field is damaged"), std::string::npos) << words;
        EXPECT_EQ(LoadJp2Preview(window(), path(f.name).c_str(), nullptr, 0, 0, 10, 10), -1);
    }
}

// ---- the information record

TEST_F(Jp2Test, informationRecordDescribesTheFile)
{
    writePnm(path("i.pgm"), 40, 30, 1, 4095, pattern(12));
    ASSERT_EQ(run("opj_compress -i '" + path("i.pgm") + "' -o '" + path("theirs.jp2") + "'" + levelsOption(40, 30)), 0);
    const CORIMG rgb = makeImage(IMC_RGB, 21, 12, pattern(8));
    // Selector 1 is the horizontal and 2 the vertical resolution, here and when they are read back
    // below. Different values for the two would expose a swap.
    CorImgControl(rgb, COR_CTL_SET_RESOLUTION, 1, DpmFromDpi(300), nullptr);
    CorImgControl(rgb, COR_CTL_SET_RESOLUTION, 2, DpmFromDpi(150), nullptr);
    ASSERT_EQ(format_test::save(path("ours.jp2"), rgb), 0);
    CorImgFree(rgb);
    // bits counts the whole pixel: 24 for three 8-bit channels, 12 for the deep grey. The 12-bit
    // file is described as IMC_GRAY although loading such a file gives IMC_GRAY12. Without a
    // stored resolution the record holds 3780 per metre, which is 96 dpi (96 / 0.0254 = 3779.5).
    const struct {
        const char* file;
        int width, height;
        LONG type, bits, resX, resY;
    } cases[] = {
        {"theirs.jp2", 40, 30, IMC_GRAY, 12, 3780, 3780},
        {"ours.jp2", 21, 12, IMC_RGB, 24, DpmFromDpi(300), DpmFromDpi(150)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        ImageInfoRecord info {};
        const std::string file = path(c.file);
        ASSERT_EQ(GetJp2FileInfo(window(), file.c_str(), &info), 1);
        EXPECT_EQ(info.width, c.width);
        EXPECT_EQ(info.height, c.height);
        EXPECT_EQ(info.imageClass, c.type);
        EXPECT_EQ(info.bits, c.bits);
        EXPECT_EQ(info.resX, c.resX);
        EXPECT_EQ(info.resY, c.resY);
        EXPECT_EQ(info.resYOrig, c.resY);
        EXPECT_EQ(info.resXOrig, 0);
        EXPECT_EQ(info.resYKnown, 0);
        EXPECT_EQ(info.dpiX, DpiFromDpm(c.resX));
        EXPECT_EQ(info.dpiY, DpiFromDpm(c.resY));
        EXPECT_EQ(info.frameCount, 1);
        EXPECT_EQ(info.currentFrame, 0);
        EXPECT_EQ(info.rangeMax, 255.0);
        EXPECT_STREQ(info.fileName, file.c_str());
        EXPECT_EQ(IsJp2MultiFrame(file.c_str()), 0);
    }
    // The resolution travels with the image that is loaded.
    const LONG image = format_test::load(path("ours.jp2"));
    ASSERT_GE(image, 0);
    LONG x = 0, y = 0;
    CorImgControl(image, COR_CTL_RESOLUTION, 1, 0, &x);
    CorImgControl(image, COR_CTL_RESOLUTION, 2, 0, &y);
    EXPECT_EQ(x, DpmFromDpi(300));
    EXPECT_EQ(y, DpmFromDpi(150));
    CorImgFree(image);
}

// ---- targets

TEST_F(Jp2Test, aTargetOfAnotherSizeOrTypeIsLeftUnchanged)
{
    const Sample f = pattern(8);
    const CORIMG source = makeImage(IMC_GRAY, 20, 10, f);
    ASSERT_EQ(format_test::save(path("t.jp2"), source), 0);
    CorImgFree(source);
    const struct {
        const char* name;
        int type, width, height;
        const char* words; // "" loads
    } cases[] = {
        {"size", IMC_GRAY, 21, 10, "does not match the sequence's"},
        {"type", IMC_RGB, 20, 10, "image data format does not match"},
        {"deep", IMC_GRAY16, 20, 10, "image data format does not match"},
        {"same", IMC_GRAY, 20, 10, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A constant fill makes a partial write visible: the pattern takes many values, so rows
        // copied before the refusal would differ from 7.
        const Sample seven = [](int, int, int) { return 7; };
        const CORIMG target = makeImage(c.type, c.width, c.height, seven);
        const std::vector<int> before = samplesOf(target);
        std::string words;
        const LONG result = loadCapturing(path("t.jp2"), words, target);
        if (*c.words) {
            EXPECT_LT(result, 0);
            EXPECT_NE(words.find(c.words), std::string::npos) << words;
            EXPECT_EQ(samplesOf(target), before);
        } else {
            // The target itself is returned, so the single CorImgFree below releases the image in
            // both branches.
            EXPECT_EQ(result, target);
            EXPECT_EQ(samplesOf(target), samplesOf(20, 10, 1, f));
        }
        CorImgFree(target);
    }
}

// ---- lossy quality

double psnr(const std::vector<int>& a, const std::vector<int>& b, int top)
{
    // Both vectors must have the same length and not be empty, as b is indexed by a's size and the
    // sum is divided by it. The lossy test checks the sizes before calling.
    double sum = 0;
    for (size_t i = 0; i < a.size(); ++i)
        sum += (a[i] - b[i]) * double(a[i] - b[i]);
    const double mse = sum / static_cast<double>(a.size());
    // Identical pictures would divide by zero and get 99 instead. An error of 1 in each sample
    // gives 10 * log10(65025), about 48.1 dB. Even a single sample off by 1 among the 36864 of the
    // test picture gives about 93.8, so a result below 99 proves a difference.
    return mse == 0 ? 99.0 : 10.0 * std::log10(top * double(top) / mse);
}

TEST_F(Jp2Test, lossyQualityKeepsThePictureWithinItsSignalToNoiseRatio)
{
    // A smooth picture with some texture, as photographs are.
    const Sample f = [](int x, int y, int c) {
        // The sum stays between 128 - 100 = 28 and 128 + 100 + 10 = 238, so no sample wraps when
        // it is stored in 8 bits; a wrap would make sharp edges and spoil the ratios.
        return static_cast<int>(128 + 60 * std::sin(x / 9.0 + c) + 40 * std::cos(y / 7.0) + ((x * 7 + y * 3) % 11));
    };
    const CORIMG image = makeImage(IMC_RGB, 128, 96, f);
    const std::vector<int> want = samplesOf(image);
    setQuality(-75);
    ASSERT_EQ(format_test::save(path("lossless.jp2"), image), 0);
    // 0 and 100 must both give a lossy file of at least 45 dB. They are left out of the size
    // comparison below, which covers only 75 and 30.
    const struct {
        LONG quality;
        double atLeast; // dB
    } cases[] = {{75, 38.0}, {30, 26.0}, {100, 45.0}, {0, 45.0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.quality);
        // The save request carries no quality; the writer takes it from the setting, so this must
        // come before the save.
        setQuality(c.quality);
        const std::string file = path("q" + std::to_string(c.quality) + ".jp2");
        ASSERT_EQ(format_test::save(file, image), 0);
        const LONG loaded = format_test::load(file);
        ASSERT_GE(loaded, 0);
        const std::vector<int> got = samplesOf(loaded);
        CorImgFree(loaded);
        ASSERT_EQ(got.size(), want.size());
        const double ours = psnr(got, want, 255);
        EXPECT_GE(ours, c.atLeast);
        EXPECT_LT(ours, 99.0); // lossy
        const Pnm theirs = opjDecoded(file, dir, 3);
        // Exact equality, although the file is lossy: the loss lies in the encoding, and both
        // decoders must rebuild the same samples from it.
        EXPECT_EQ(theirs.samples, got);
        if (c.quality > 0 && c.quality < 100) {
            EXPECT_LT(format_test::readFile(file).size(), format_test::readFile(path("lossless.jp2")).size());
        }
    }
    // Higher quality, more bytes.
    EXPECT_LT(format_test::readFile(path("q30.jp2")).size(), format_test::readFile(path("q75.jp2")).size());
    CorImgFree(image);
}

// ---- writes that cannot be made

TEST_F(Jp2Test, refusedAndFailedWritesLeaveThePreviousFileAndNoOther)
{
    format_test::writeFile(path("kept.jp2"), "the file that was there before");
    const struct {
        const char* name;
        int type;
        const char* words;
    } cases[] = {
        {"float", IMC_FLOAT, "cannot hold floating-point images"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const CORIMG image = CorImgCreateEx(8, 8, 1, c.type, 0);
        testing::internal::CaptureStderr();
        EXPECT_NE(format_test::save(path("kept.jp2"), image), 0);
        const std::string words = testing::internal::GetCapturedStderr();
        EXPECT_NE(words.find(c.words), std::string::npos) << words;
        EXPECT_EQ(std::count(words.begin(), words.end(), '\n'), 1) << words;
        CorImgFree(image);
    }
    // The old content must survive byte for byte, so the refusal has to come before the existing
    // file is opened for writing or replaced.
    EXPECT_EQ(format_test::readFile(path("kept.jp2")), "the file that was there before");

    // A folder in the file's place cannot be replaced: the new bytes go.
    std::filesystem::create_directory(path("folder.jp2"));
    const CORIMG grey = makeImage(IMC_GRAY, 8, 8, pattern(8));
    testing::internal::CaptureStderr();
    EXPECT_NE(format_test::save(path("folder.jp2"), grey), 0);
    const std::string words = testing::internal::GetCapturedStderr();
    EXPECT_NE(words.find("folder.jp2"), std::string::npos) << words;
    // And a folder that does not exist gets nothing.
    testing::internal::CaptureStderr();
    EXPECT_NE(format_test::save(path("none/x.jp2"), grey), 0);
    // The words are not examined, but the capture must still be ended, or stderr would stay
    // redirected for the rest of the run.
    testing::internal::GetCapturedStderr();
    CorImgFree(grey);
    // The listing catches leftovers under names the test cannot know, such as a temporary file
    // from a failed save. Directory order is unspecified, hence the sort before comparing.
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir))
        names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string> {"folder.jp2", "kept.jp2"}));
}

// ---- progress and cancel

int g_steps = 0;
// Number of the step at which countingProgress answers 1. Steps count from 1, so 0 never matches
// and lets the work run to its end. Both globals keep their values between calls and must be set
// before each use.
int g_cancelAt = 0;

int WINAPI countingProgress(int code, LPARAM, LPARAM, LPARAM)
{
    // Only step calls are counted; other codes return 0, so they can neither cancel nor shift the
    // count.
    if (code == PROGRESS_STEP)
        return ++g_steps == g_cancelAt ? 1 : 0;
    return 0;
}

TEST_F(Jp2Test, cancellingTheProgressFreesTheImageAndWritesNothing)
{
    const CORIMG image = makeImage(IMC_GRAY, 40, 40, pattern(8));
    ASSERT_EQ(format_test::save(path("c.jp2"), image), 0);
    g_steps = 0;
    g_cancelAt = 5;
    EXPECT_LT(loadJp2(path("c.jp2"), -1, countingProgress), 0);
    // Exactly 5 shows that the loader stopped at the answer 1 and reported no further step after
    // it.
    EXPECT_EQ(g_steps, 5);

    SaveRequest request {};
    InitSaveRequest(window(), &request);
    std::snprintf(request.Path, sizeof request.Path, "%s", path("cancelled.jp2").c_str());
    g_steps = 0;
    g_cancelAt = 3;
    EXPECT_NE(SaveJp2File(window(), &request, image, nullptr, countingProgress), 0);
    EXPECT_FALSE(std::filesystem::exists(path("cancelled.jp2")));
    // The request used for the cancelled save is used again unchanged, so this also shows that
    // cancelling left it fit for another save.
    g_cancelAt = 0;
    g_steps = 0;
    EXPECT_EQ(SaveJp2File(window(), &request, image, nullptr, countingProgress), 0);
    EXPECT_EQ(g_steps, 40);
    CorImgFree(image);
}

// A preview is drawn from the file (decoded at a reduced resolution when
// the preview is small).
TEST_F(Jp2Test, previewDrawsAndRefusesWhatCannotBeRead)
{
    const CORIMG image = makeImage(IMC_RGB, 300, 200, pattern(8));
    ASSERT_EQ(format_test::save(path("p.jp2"), image), 0);
    CorImgFree(image);
    HDC dc = GetDC(nullptr);
    // The preview checks use EXPECT and not ASSERT, so a failure still reaches ReleaseDC and the
    // screen's device context is given back.
    EXPECT_EQ(LoadJp2Preview(window(), path("p.jp2").c_str(), dc, 0, 0, 64, 48), 0);
    EXPECT_EQ(LoadJp2Preview(window(), path("p.jp2").c_str(), dc, 0, 0, 300, 200), 0);
    // A preview of zero width is refused with -1 even though the file is good.
    EXPECT_EQ(LoadJp2Preview(window(), path("p.jp2").c_str(), dc, 0, 0, 0, 48), -1);
    EXPECT_EQ(LoadJp2Preview(window(), path("absent.jp2").c_str(), dc, 0, 0, 64, 48), -1);
    ReleaseDC(nullptr, dc);
}

} // namespace jp2_test

namespace jp2_test {

// A palette image is stored as the grey of its palette, which is what the
// Save As lists offer for it.
TEST_F(Jp2Test, paletteImagesAreWrittenAsTheirGrey)
{
    const CORIMG image = CorImgCreateEx(4, 2, 1, IMC_PALETTE, 0);
    ASSERT_GE(image, 0);
    uint8_t table[768] = {};
    // The palette runs backwards so that an index never equals its grey: index 10 stands for 245.
    // A writer that stored the indices themselves would be caught. All three channels are equal,
    // so the grey does not depend on the luma weights.
    for (int i = 0; i < 256; ++i)
        table[3 * i] = table[3 * i + 1] = table[3 * i + 2] = static_cast<uint8_t>(255 - i);
    ASSERT_EQ(CorImgControl(image, COR_CTL_SET_PALETTE, 0, 0, table), 0);
    const uint8_t indices[8] = {0, 1, 2, 3, 10, 100, 200, 255};
    CORAREA area = CorImgOpenArea(image, COR_ACCESS_READWRITE, nullptr);
    ASSERT_NE(area, nullptr);
    // Copied row by row through the row pointer, because rows in the image may be padded beyond
    // their 4 pixels.
    for (int y = 0; y < 2; ++y)
        std::memcpy(CorImgGetRowPtr(area, y), indices + 4 * y, 4);
    CorImgCloseArea(area);
    ASSERT_EQ(format_test::save(path("palette.jp2"), image), 0);
    CorImgFree(image);
    const Pnm theirs = opjDecoded(path("palette.jp2"), dir, 1);
    std::vector<int> want;
    for (uint8_t i : indices)
        want.push_back(255 - i);
    EXPECT_EQ(theirs.samples, want);
}

} // namespace jp2_test
