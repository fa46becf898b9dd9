// FITS files read and written by the library, checked against astropy (the
// independent reader and writer) and fitsverify: round trips of every
// class the writer holds, files astropy wrote read by ours, the header
// text and dates kept, damaged files refused cleanly, targets and cancels
// left untouched, and writes that fail leaving the file that was there.
#include "fits_support.h"

#include "vtfile32_codes.h"

#ifndef LONGLONG_TYPE
#define LONGLONG_TYPE // the platform's LONGLONG, the same 64 bits
#endif
#include <fitsio.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <ctime>
#include <filesystem>

namespace fits_file_test {

using fits_test::AstropyImage;
using fits_test::astropyRead;
using fits_test::astropyWrite;
using fits_test::fitsverifyClean;
using HandleProbe = format_test::LeftBehind;
using fits_test::imageSize;
using fits_test::imageType;
using fits_test::makeImage;
using fits_test::pixelsOf;
using fits_test::sameValues;

// A directory iterator gives its entries in no defined order, so the names are sorted and tests
// can compare the result with a literal list. Sub-folders are listed like files, which
// failureAfterSomeFramesSaysWhichFilesStay relies on.
std::vector<std::string> filesIn(const std::string& dir)
{
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir))
        names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// The values as the image type keeps them (floats as 32-bit floats).
std::vector<double> asStored(const std::vector<double>& values, LONG type)
{
    std::vector<double> out;
    // Python prints the scaled value as a double, while a float image holds the nearest 32-bit
    // value: -2.0e-3 has no exact float form, so a plain comparison would fail. Narrowing and
    // widening again gives the same rounding as the image; values for the integer types pass
    // unchanged.
    for (double v : values)
        out.push_back(type == IMC_FLOAT ? static_cast<double>(static_cast<float>(v)) : v);
    return out;
}

// ---- round trips

struct RoundTripCase {
    const char* name;
    int type;
    int width, height;
    int bitpix;      // BITPIX astropy reads
    double bzero;    // BZERO astropy reads
    LONG loadedType; // the type our reader gives the file back
    // Receives the image's size as well, so a pattern can tell where the last sample lies or how
    // many samples there are.
    double (*value)(int x, int y, int w, int h);
};

// The last sample is forced to 255, so the top of the range occurs at every size, even 1x1. For
// 3x1 the samples are 0, 53 and 255.
double grey8(int x, int y, int w, int h)
{
    if (x == w - 1 && y == h - 1)
        return 255;
    return (x * 53 + y * 29) % 256;
}
// Images of six samples or more begin with values at the edges of the type. With BZERO 32768 the
// file holds value - 32768 as a signed number, so 0, 32767, 32768 and 65535 are stored as -32768,
// -1, 0 and 32767, which covers both ends and the change of sign. The 2x2 case is too small for
// the list and gets 0, 7919, 10429 and 18348 from the formula.
double grey16(int x, int y, int w, int h)
{
    static const double extremes[] = {0, 1, 32767, 32768, 65534, 65535};
    const int i = y * w + x;
    return i < 6 && w * h >= 6 ? extremes[i] : (x * 7919 + y * 10429) % 65536;
}
// Stays within the 12 bits of 0 to 4095. In the 5x3 case the last sample is 14 * 271 = 3794, so
// all fifteen values differ and a swapped or shifted sample shows.
double grey12(int x, int y, int w, int)
{
    return (y * w + x) * 271 % 4096;
}
// The listed values fit the normal range of a 32-bit float; makeImage rounds them when it stores
// them. A 1x3 image uses only the first three. Past the sixth sample the formula takes over: at
// (0, 1) of a 6-wide image it gives -2.5 * 1000 / 2 + 0.125 = -1249.875.
double floats(int x, int y, int w, int)
{
    static const double special[] = {-1.0e30, 1.0e-30, -7.25, 123456.789, 0.1, 3.0e38};
    const int i = y * w + x;
    return i < 6 ? special[i] : (x - 2.5) * 1000.0 / (y + 1) + 0.125;
}

// GoogleTest finds this overload through the argument's namespace and prints the case's name in
// failure messages in place of the struct's raw bytes. It has to stay in the same namespace as the
// struct.
void PrintTo(const RoundTripCase& c, std::ostream* os)
{
    *os << c.name;
}

// Each name becomes part of a test name and of a folder name, so it must be unique and made of
// letters, digits and underscores only. Grey12 has no class of its own in the file: it is written
// as unsigned 16-bit and comes back as IMC_GRAY16 with the same numbers.
const RoundTripCase kRoundTrips[] = {
    {"grey8", IMC_GRAY, 7, 5, 8, 0, IMC_GRAY, grey8},
    {"grey8_1x1", IMC_GRAY, 1, 1, 8, 0, IMC_GRAY, grey8},
    {"grey8_3x1", IMC_GRAY, 3, 1, 8, 0, IMC_GRAY, grey8},
    {"grey8_1x3", IMC_GRAY, 1, 3, 8, 0, IMC_GRAY, grey8},
    {"grey16", IMC_GRAY16, 9, 4, 16, 32768, IMC_GRAY16, grey16},
    {"grey16_2x2", IMC_GRAY16, 2, 2, 16, 32768, IMC_GRAY16, grey16},
    {"grey12", IMC_GRAY12, 5, 3, 16, 32768, IMC_GRAY16, grey12},
    {"float", IMC_FLOAT, 6, 4, -32, 0, IMC_FLOAT, floats},
    {"float_1x3", IMC_FLOAT, 1, 3, -32, 0, IMC_FLOAT, floats},
};

class FitsRoundTrip : public testing::TestWithParam<RoundTripCase> { };

TEST_P(FitsRoundTrip, writtenFileIsValidAndAstropyAndOurReaderGetTheSamePixels)
{
    const RoundTripCase& c = GetParam();
    const std::string dir = format_test::freshDir(std::string("fits_roundtrip_") + c.name);
    // The pattern functions take the size where makeImage passes a frame number, so the lambda
    // drops the frame and supplies the case's width and height.
    const CORIMG image
        = makeImage(c.width, c.height, c.type, 1, [&](int x, int y, int) { return c.value(x, y, c.width, c.height); });
    ASSERT_GE(image, 0);
    // The expected pixels are read back from the image, not computed again from the pattern, so
    // they already carry the rounding of the image type and can be compared exactly with both
    // readers.
    const std::vector<double> written = pixelsOf(image);
    const std::string path = dir + "/a.fits";
    ASSERT_EQ(format_test::save(path, image), 0);
    CorImgFree(image);

    std::string report;
    EXPECT_TRUE(fitsverifyClean(path, &report)) << report;
    const AstropyImage theirs = astropyRead(dir, path);
    EXPECT_EQ(theirs.bitpix, c.bitpix) << theirs.output;
    EXPECT_EQ(theirs.bzero, c.bzero) << theirs.output;
    // astropy gives the slowest axis first, so the 7 wide, 5 high image has shape {5, 7}. A writer
    // that swapped NAXIS1 and NAXIS2 would fail here even if the samples came in the right order.
    EXPECT_EQ(theirs.shape, (std::vector<long> {c.height, c.width})) << theirs.output;
    std::string where;
    EXPECT_TRUE(sameValues(theirs.values, written, &where)) << where << "\n" << theirs.output;

    // The written image has been freed by now; the pixels compared below can come only from the
    // file.
    const LONG loaded = format_test::load(path);
    ASSERT_GE(loaded, 0);
    EXPECT_EQ(imageType(loaded), c.loadedType);
    EXPECT_EQ(imageSize(loaded), std::make_pair(c.width, c.height));
    EXPECT_TRUE(sameValues(pixelsOf(loaded), written, &where)) << where;
    CorImgFree(loaded);
}

INSTANTIATE_TEST_SUITE_P(FitsClasses, FitsRoundTrip, testing::ValuesIn(kRoundTrips),
    [](const testing::TestParamInfo<RoundTripCase>& info) { return std::string(info.param.name); });

// ---- files astropy wrote

struct ForeignCase {
    const char* name;
    const char* build; // Python setting h to an HDUList
    LONG type;         // the type our reader makes
    // This is the count GetFitsFileInfo gives, not the number of frames loaded: the five-plane
    // case reports 5 here but loads as a single frame.
    LONG frames;       // planes the information reports
};

void PrintTo(const ForeignCase& c, std::ostream* os)
{
    *os << c.name;
}

// The expected type follows the values as well as BITPIX: a 16-bit signed image without negative
// samples becomes IMC_GRAY16, and one with negatives becomes IMC_FLOAT. Signed bytes, scaled,
// 32-bit integer and 64-bit float images also become IMC_FLOAT. The int32 samples go no higher
// than 16777216, which is 2 to the 24th and still exact in a float. In the scaled case 1000.5 is
// stored as (1000.5 - 10) / 0.5 = 1981, so it scales back without loss.
const ForeignCase kForeign[] = {
    {"uint16_bzero32768",
        "h = fits.HDUList([fits.PrimaryHDU(np.array([[0, 1, 2, 32767], [32768, 40000, 65534, 65535], [5, 6, 7, 8]],"
        " dtype=np.uint16))])",
        IMC_GRAY16, 1},
    {"uint8", "h = fits.HDUList([fits.PrimaryHDU(np.array([[0, 1, 127], [128, 254, 255]], dtype=np.uint8))])", IMC_GRAY,
        1},
    {"int8_bzero_minus128",
        "h = fits.HDUList([fits.PrimaryHDU(np.array([[-128, -1, 0], [1, 100, 127]], dtype=np.int8))])", IMC_FLOAT, 1},
    {"int16_non_negative",
        "h = fits.HDUList([fits.PrimaryHDU(np.array([[0, 1, 4095], [32767, 12, 13]], dtype=np.int16))])", IMC_GRAY16,
        1},
    {"int16_negative",
        "h = fits.HDUList([fits.PrimaryHDU(np.array([[-32768, -1, 0], [1, 32767, -300]], dtype=np.int16))])", IMC_FLOAT,
        1},
    {"int16_scaled",
        "p = fits.PrimaryHDU(np.array([[0.5, 10.0, 11.5], [-100.0, 200.0, 1000.5]], dtype=np.float32))\n"
        "p.scale('int16', bscale=0.5, bzero=10)\nh = fits.HDUList([p])",
        IMC_FLOAT, 1},
    {"int32", "h = fits.HDUList([fits.PrimaryHDU(np.array([[-100000, 0, 16777216], [7, -7, 65536]], dtype=np.int32))])",
        IMC_FLOAT, 1},
    {"float64",
        "h = fits.HDUList([fits.PrimaryHDU(np.array([[0.5, -1.25, 1e10], [3.0, -2.0e-3, 65535.75]],"
        " dtype=np.float64))])",
        IMC_FLOAT, 1},
    {"naxis3_five_planes",
        "h = fits.HDUList([fits.PrimaryHDU((np.arange(60, dtype=np.uint16) * 1000).reshape(5, 3, 4))])", IMC_GRAY16, 5},
    {"empty_primary_and_16bit_extension",
        "h = fits.HDUList([fits.PrimaryHDU(), fits.ImageHDU(np.array([[0, 33000, 65535], [1, 2, 3]],"
        " dtype=np.uint16))])",
        IMC_GRAY16, 1},
    // The first image with pixels is chosen; a later image of another size
    // must not lend it its size.
    {"int32_extension_then_uint16_extension",
        "h = fits.HDUList([fits.PrimaryHDU(), fits.ImageHDU(np.arange(12, dtype=np.int32).reshape(3, 4) - 5),"
        " fits.ImageHDU(np.arange(30, dtype=np.uint16).reshape(5, 6))])",
        IMC_FLOAT, 1},
    // Tile-compressed images are passed over for the next plain one.
    {"compressed_then_plain",
        "h = fits.HDUList([fits.PrimaryHDU(), fits.CompImageHDU(np.arange(64, dtype=np.int16).reshape(8, 8)),"
        " fits.ImageHDU(np.array([[5, 6, 7]], dtype=np.uint8))])",
        IMC_GRAY, 1},
    {"table_before_the_image",
        "t = fits.BinTableHDU.from_columns([fits.Column(name='a', format='J', array=np.array([1, 2, 3]))])\n"
        "h = fits.HDUList([fits.PrimaryHDU(), t, fits.ImageHDU(np.array([[9, 8], [7, 6]], dtype=np.uint8))])",
        IMC_GRAY, 1},
};

class FitsForeign : public testing::TestWithParam<ForeignCase> { };

TEST_P(FitsForeign, loadsTheFirstPlaneOfTheFirstImageAsAstropyScalesIt)
{
    const ForeignCase& c = GetParam();
    const std::string dir = format_test::freshDir(std::string("fits_foreign_") + c.name);
    const std::string path = dir + "/a.fits";
    // A failed ASSERT inside a helper returns from the helper only. This wrapper ends the test
    // too, so it does not go on with a file that was never written.
    ASSERT_NO_FATAL_FAILURE(astropyWrite(dir, path, c.build));
    const AstropyImage theirs = astropyRead(dir, path);
    // The two lines below take the last two axes, so a shorter shape, such as one left empty by a
    // failed script, has to stop the test first. For five planes the shape is {5, 3, 4}, which
    // gives width 4 and height 3.
    ASSERT_GE(theirs.shape.size(), 2u) << theirs.output;
    const int width = static_cast<int>(theirs.shape.back());
    const int height = static_cast<int>(theirs.shape[theirs.shape.size() - 2]);

    const LONG image = format_test::load(path);
    ASSERT_GE(image, 0);
    EXPECT_EQ(imageType(image), c.type);
    EXPECT_EQ(imageSize(image), std::make_pair(width, height));
    // One plane is loaded even when the file has several; the other planes show only in the
    // information record checked further down.
    EXPECT_EQ(fits_test::frameCount(image), 1);
    std::string where;
    EXPECT_TRUE(sameValues(pixelsOf(image), asStored(theirs.values, c.type), &where)) << where << "\n" << theirs.output;
    CorImgFree(image);

    ImageInfoRecord info {};
    // The return values differ between the entry points: the information call answers 1 for
    // success and 0 for failure, while the preview call below answers 0 for success and -1 for
    // failure.
    ASSERT_EQ(GetFitsFileInfo(nullptr, path.c_str(), &info), 1);
    EXPECT_EQ(info.width, width);
    EXPECT_EQ(info.height, height);
    EXPECT_EQ(info.imageClass, c.type);
    EXPECT_EQ(info.frameCount, c.frames);
    EXPECT_EQ(info.currentFrame, 0);
    EXPECT_EQ(IsFitsMultiFrame(path.c_str()), c.frames > 1 ? 1 : 0);
    EXPECT_EQ(LoadFitsPreview(nullptr, path.c_str(), nullptr, 0, 0, 16, 12), 0);
}

INSTANTIATE_TEST_SUITE_P(FitsFiles, FitsForeign, testing::ValuesIn(kForeign),
    [](const testing::TestParamInfo<ForeignCase>& info) { return std::string(info.param.name); });

TEST(FitsForeignInfo, recordHoldsTheFixedResolutionsTheTypeAndTheTexts)
{
    const std::string dir = format_test::freshDir("fits_info");
    const std::string path = dir + "/a.fits";
    ASSERT_NO_FATAL_FAILURE(astropyWrite(dir, path,
        "p = fits.PrimaryHDU(np.zeros((3, 4), dtype=np.float32))\n"
        "p.header['ORIGIN'] = 'Observatory'\np.header['DATE'] = '2004-05-06T07:08:09.5'\nh = fits.HDUList([p])"));
    // The image is all zeros and its header says nothing of resolution or range, so those fields
    // must come from fixed values. The two resolution units agree: 96 dots per inch divided by
    // 0.0254 metre is 3779.5 per metre, rounded to 3780. The title stays empty, while the author,
    // date and comment come from the header's cards.
    ImageInfoRecord info {};
    ASSERT_EQ(GetFitsFileInfo(nullptr, path.c_str(), &info), 1);
    EXPECT_EQ(info.imageClass, IMC_FLOAT);
    EXPECT_EQ(info.bits, 32);
    EXPECT_STREQ(info.fileName, path.c_str());
    EXPECT_EQ(info.resX, 3780);
    EXPECT_EQ(info.resY, 3780);
    EXPECT_EQ(info.resXOrig, 0);
    EXPECT_EQ(info.resYOrig, 3780);
    EXPECT_EQ(info.resYKnown, 0);
    EXPECT_EQ(info.dpiX, 96);
    EXPECT_EQ(info.dpiY, 96);
    EXPECT_EQ(info.rangeMin, 0.0);
    EXPECT_EQ(info.rangeMax, 255.0);
    EXPECT_STREQ(info.title, "");
    EXPECT_STREQ(info.artist, "Observatory");
    EXPECT_STREQ(info.date, "2004-05-06T07:08:09.5");
    EXPECT_NE(std::string(info.comment).find("ORIGIN  = 'Observatory'"), std::string::npos) << info.comment;
    // A path that cannot be opened gives 0, the same answer as an image the information call does
    // not describe.
    EXPECT_EQ(GetFitsFileInfo(nullptr, (dir + "/missing.fits").c_str(), &info), 0);
}

TEST(FitsForeignInfo, widthAbove65535IsRefusedWithNotSupportedButDescribed)
{
    const std::string dir = format_test::freshDir("fits_wide");
    const std::string path = dir + "/wide.fits";
    ASSERT_NO_FATAL_FAILURE(
        astropyWrite(dir, path, "h = fits.HDUList([fits.PrimaryHDU(np.zeros((1, 70000), dtype=np.uint8))])"));
    // Created before the first load, so the count checked below covers what that load did.
    const HandleProbe probe;
    testing::internal::CaptureStderr();
    EXPECT_EQ(format_test::load(path), STDFILE_CANNOT_OPEN);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("not supported by this file format"), std::string::npos) << err;
    EXPECT_NE(err.find("wide.fits"), std::string::npos) << err;
    // One failed load reports itself in exactly one line. A second message, say from a lower layer
    // as well as the loader, would fail here.
    EXPECT_EQ(fits_test::linesOf(err).size(), 1u) << err;
    EXPECT_EQ(probe.count(), 0);
    EXPECT_EQ(LoadFitsPreview(nullptr, path.c_str(), nullptr, 0, 0, 16, 12), -1);
    ImageInfoRecord info {};
    // The size limit binds loading and previewing, not describing: the record can still be filled
    // for an image that is too wide to open.
    EXPECT_EQ(GetFitsFileInfo(nullptr, path.c_str(), &info), 1);
}

TEST(FitsForeignInfo, tileCompressedImageIsRefusedAsNotSupported)
{
    const std::string dir = format_test::freshDir("fits_compressed");
    const std::string path = dir + "/rice.fits";
    ASSERT_NO_FATAL_FAILURE(astropyWrite(dir, path,
        "h = fits.HDUList([fits.PrimaryHDU(), fits.CompImageHDU(np.arange(64, dtype=np.int16).reshape(8, 8))])"));
    testing::internal::CaptureStderr();
    EXPECT_EQ(format_test::load(path), STDFILE_CANNOT_OPEN);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("rice.fits: not supported by this file format"), std::string::npos) << err;
    ImageInfoRecord info {};
    // Unlike the too-wide image, this file gives no record at all, because the search passes over
    // the compressed extension and the primary HDU has no pixels.
    EXPECT_EQ(GetFitsFileInfo(nullptr, path.c_str(), &info), 0);
}

// ---- header text, origin and date

TEST(FitsHeader, descriptionHoldsTheCardsButTheStructuralOnesAndOriginIsTheAuthor)
{
    // The array has three axes, so NAXIS1, NAXIS2 and NAXIS3 all have to be left out of the
    // description. A blank card is appended to check that cards of spaces only add no empty line,
    // and the comment and history cards must be kept.
    const std::string dir = format_test::freshDir("fits_header");
    const std::string path = dir + "/a.fits";
    ASSERT_NO_FATAL_FAILURE(astropyWrite(dir, path,
        "p = fits.PrimaryHDU(np.zeros((2, 3, 4), dtype=np.uint16))\n"
        "p.header['OBJECT'] = 'M31'\np.header['EXPTIME'] = (1.5, 'seconds')\np.header['ORIGIN'] = 'Test bench'\n"
        "p.header.add_comment('a comment')\np.header.add_history('made by astropy')\n"
        "p.header.append(fits.Card('', ''), bottom=True)\nh = fits.HDUList([p])"));
    // The rule applied by Python to the file's own 80-byte cards.
    const std::string expected = fits_test::python(dir, R"(
raw = open(sys.argv[1], 'rb').read().decode('latin-1')
out = ''
for i in range(0, len(raw), 80):
    card = raw[i:i + 80]
    if card.startswith('END     '):
        break
    if card[:8] in ('SIMPLE  ', 'BITPIX  ', 'NAXIS   ') or (card[:5] == 'NAXIS' and card[5] in '12345678' and card[6:8] == '  '):
        continue
    card = card.rstrip(' ')
    if card:
        out += card + '\r\n'
sys.stdout.write(out)
)",
        fits_test::quoted(path));
    // The helper returns errors as well as normal output. This check makes sure the script really
    // produced cards, so the loader's text is not compared with a Python traceback.
    ASSERT_NE(expected.find("OBJECT  = 'M31"), std::string::npos) << expected;

    const LONG image = format_test::load(path);
    ASSERT_GE(image, 0);
    // A full card takes at most 82 bytes here, 80 and the line end, so the buffer has room for 49
    // of them. A test header with more cards needs a larger one, or the comparison could see a cut
    // text.
    char text[4096] = {};
    CorImgControl(image, COR_CTL_COMMENT, 0, sizeof text, text);
    EXPECT_EQ(std::string(text), expected);
    char author[256] = {};
    CorImgControl(image, COR_CTL_AUTHOR, 0, sizeof author, author);
    EXPECT_STREQ(author, "Test bench");
    CorImgFree(image);
}

// Writers that leave Latin-1 letters in comments are read as they are.
TEST(FitsHeader, letterAbove127InACommentIsRead)
{
    const std::string dir = format_test::freshDir("fits_latin1");
    const std::string path = dir + "/a.fits";
    ASSERT_NO_FATAL_FAILURE(astropyWrite(dir, path,
        "p = fits.PrimaryHDU(np.array([[1, 2]], dtype=np.uint8))\np.header.add_comment('cafe')\nh = "
        "fits.HDUList([p])"));
    std::string bytes = format_test::readFile(path);
    const size_t at = bytes.find("cafe");
    ASSERT_NE(at, std::string::npos);
    // FITS headers are limited to printable ASCII, so the letter is put in after astropy has
    // written the file. One byte replaces one byte, which keeps the cards on their 80-byte places
    // and the data where it was.
    bytes[at + 3] = '\xE9';
    format_test::writeFile(path, bytes);
    const LONG image = format_test::load(path);
    ASSERT_GE(image, 0);
    EXPECT_EQ(pixelsOf(image), (std::vector<double> {1, 2}));
    CorImgFree(image);
}

struct DateCase {
    const char* text;
    int year, month, day, hour, minute, second, ms; // year 0: no date
};

// The accepted forms are the ISO date with or without a time, with an optional fraction of a
// second, and the older day/month/two-digit-year form, whose year counts from 1900: 06/05/04 is 6
// May 1904. Two dates lie before 1970 and need negative Unix seconds. The refused ones include 29
// February in a common year, month 13, hour 25, and a date without leading zeros.
const DateCase kDates[] = {
    {"2004-05-06T07:08:09.5", 2004, 5, 6, 7, 8, 9, 500},
    {"06/05/04", 1904, 5, 6, 0, 0, 0, 0},
    {"2004-05-06", 2004, 5, 6, 0, 0, 0, 0},
    {"1999-12-31T23:59:59.999", 1999, 12, 31, 23, 59, 59, 999},
    {"2000-02-29T12:00:00", 2000, 2, 29, 12, 0, 0, 0},
    {"1899-12-30T12:00:00", 1899, 12, 30, 12, 0, 0, 0},
    {"1850-06-15T06:30:00.25", 1850, 6, 15, 6, 30, 0, 250},
    {"2001-02-29", 0, 0, 0, 0, 0, 0, 0},
    {"2004-13-06", 0, 0, 0, 0, 0, 0, 0},
    {"2004-05-06T25:00:00", 0, 0, 0, 0, 0, 0, 0},
    {"May 6 2004", 0, 0, 0, 0, 0, 0, 0},
    {"2004-5-6", 0, 0, 0, 0, 0, 0, 0},
};

// Builds the expected FILETIME value, counted in 100-nanosecond ticks from 1601, independently of
// the library. timegm reads the fields as UTC, so the machine's time zone has no effect. For
// 1899-12-30T12:00:00 it gives -2209118400; adding the 11644473600 seconds between 1601 and 1970
// gives 9435355200. The sum is made in signed arithmetic and cast afterwards, so dates before 1970
// work, but a date before 1601 would wrap.
uint64_t ticksOf(const DateCase& c)
{
    std::tm tm {};
    tm.tm_year = c.year - 1900;
    tm.tm_mon = c.month - 1;
    tm.tm_mday = c.day;
    tm.tm_hour = c.hour;
    tm.tm_min = c.minute;
    tm.tm_sec = c.second;
    const long long seconds = static_cast<long long>(timegm(&tm)) + 11644473600LL;
    return static_cast<uint64_t>(seconds) * 10000000ULL + static_cast<uint64_t>(c.ms) * 10000ULL;
}

uint64_t ticksOf(const FILETIME& ft)
{
    // The high half is widened before the shift, since shifting a 32-bit value by 32 places is
    // undefined.
    return static_cast<uint64_t>(ft.dwHighDateTime) << 32 | ft.dwLowDateTime;
}

TEST(FitsDate, dateKeywordGivesTheCreationDateAndTheFirstFrameTime)
{
    const std::string dir = format_test::freshDir("fits_dates");
    // All the files are written by a single script, which saves starting Python and importing
    // astropy for each date. File d0.fits belongs to kDates[0], d1.fits to kDates[1] and so on;
    // the loop below depends on that numbering.
    std::string build = "import os\n";
    for (size_t i = 0; i < std::size(kDates); ++i)
        build += "p = fits.PrimaryHDU(np.zeros((2, 2), dtype=np.uint8))\np.header['DATE'] = '"
            + std::string(kDates[i].text) + "'\np.writeto(os.path.join(sys.argv[1], 'd" + std::to_string(i)
            + ".fits'))\n";
    ASSERT_NE(fits_test::python(dir, build + "print('written')\n", fits_test::quoted(dir)).find("written"),
        std::string::npos);
    for (size_t i = 0; i < std::size(kDates); ++i) {
        const DateCase& c = kDates[i];
        SCOPED_TRACE(c.text);
        const LONG image = format_test::load(dir + "/d" + std::to_string(i) + ".fits");
        ASSERT_GE(image, 0);
        FILETIME created {}, frame {};
        const int createdRc = CorImgControl(image, COR_CTL_DATE, 3, 0, &created);
        const int frameRc = CorImgControl(image, COR_CTL_FRAME_DATE, 3, 0, &frame);
        // A date that cannot be read must not stop the load: the image has opened by this point,
        // and only the two date queries report that there is nothing to give.
        if (c.year == 0) {
            EXPECT_NE(createdRc, 0);
            EXPECT_NE(frameRc, 0);
        } else {
            ASSERT_EQ(createdRc, 0);
            ASSERT_EQ(frameRc, 0);
            EXPECT_EQ(ticksOf(created), ticksOf(c));
            EXPECT_EQ(ticksOf(frame), ticksOf(c));
        }
        CorImgFree(image);
    }
}

// ---- loading into a target, cancelling, the announcement

class FitsLoad : public testing::Test {
protected:
    // Every test of this fixture starts from the same file, 4 wide and 3 high, with sample i equal
    // to i * 5000, so the largest is 55000 and fits 16 bits. If writing it fails fatally,
    // GoogleTest does not run the test body.
    void SetUp() override
    {
        dir = format_test::freshDir("fits_load");
        path = dir + "/a.fits";
        ASSERT_NO_FATAL_FAILURE(astropyWrite(
            dir, path, "h = fits.HDUList([fits.PrimaryHDU(np.arange(12, dtype=np.uint16).reshape(3, 4) * 5000)])"));
    }
    std::string dir, path;
};

TEST_F(FitsLoad, targetOfTheSameSizeAndTypeGetsThePixelsInItsCurrentFrame)
{
    // Both frames are filled with 7, and the second is made current. A load that always wrote to
    // frame 0, or to every frame, would then show in the two pixel checks.
    const CORIMG target = makeImage(4, 3, IMC_GRAY16, 2, [](int, int, int) { return 7; });
    CorImgControl(target, COR_CTL_SET_CURRENT_FRAME, 1, 0, nullptr);
    // When a target is given, success is reported with the target's own handle, not with a new
    // image.
    EXPECT_EQ(format_test::load(path, 0, -2, target), target);
    std::vector<double> expected;
    for (int i = 0; i < 12; ++i)
        expected.push_back(i * 5000.0);
    EXPECT_EQ(pixelsOf(target, 1), expected);
    EXPECT_EQ(pixelsOf(target, 0), std::vector<double>(12, 7.0));
    CorImgFree(target);
}

TEST_F(FitsLoad, targetOfAnotherSizeOrTypeIsRefusedAndUntouched)
{
    struct Case {
        int width, height, type;
        const char* words;
    };
    // Each case differs from the 4x3 16-bit file in one property only, so the words of the message
    // show which check refused the target.
    const Case cases[] = {
        {5, 3, IMC_GRAY16, "does not match the sequence"},
        {4, 3, IMC_GRAY, "image data format does not match"},
    };
    for (const Case& c : cases) {
        const CORIMG target = makeImage(c.width, c.height, c.type, 1, [](int, int, int) { return 7; });
        testing::internal::CaptureStderr();
        EXPECT_EQ(format_test::load(path, 0, -2, target), STDFILE_CANNOT_OPEN);
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_NE(err.find(c.words), std::string::npos) << err;
        EXPECT_EQ(pixelsOf(target), std::vector<double>(size_t(c.width) * c.height, 7.0));
        CorImgFree(target);
    }
}

// Lets every other progress code pass and answers 1 at the first step, which the loader takes as a
// request to stop.
int WINAPI cancelAtFirstRow(int code, LPARAM, LPARAM, LPARAM)
{
    return code == PROGRESS_STEP ? 1 : 0;
}

TEST_F(FitsLoad, cancelFromTheProgressReturnsMinusOneSilentlyAndLeavesNothing)
{
    // The request is filled by hand because these calls have to pass their own progress function
    // to LoadFitsFile.
    LoadRequest request {};
    InitLoadRequest(format_test::mainWindow(), &request);
    std::snprintf(request.Path, sizeof request.Path, "%s", path.c_str());
    const HandleProbe probe;
    testing::internal::CaptureStderr();
    EXPECT_EQ(LoadFitsFile(format_test::mainWindow(), &request, -1, cancelAtFirstRow), -1);
    // Checked before the target is made, while the cancelled load is the only work the probe has
    // seen; the target stays alive until the end of the test.
    EXPECT_EQ(probe.count(), 0);
    const CORIMG target = makeImage(4, 3, IMC_GRAY16, 1, [](int, int, int) { return 7; });
    EXPECT_EQ(LoadFitsFile(format_test::mainWindow(), &request, target, cancelAtFirstRow), -1);
    // The capture covers both cancelled loads. Stopping on request is not an error, so neither may
    // print anything, unlike the refusals in the other tests.
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    // The cancel comes after progress has begun, so no row may have reached the caller's image by
    // then.
    EXPECT_EQ(pixelsOf(target), std::vector<double>(12, 7.0));
    CorImgFree(target);
}

TEST_F(FitsLoad, loadedFileIsAnnouncedToTheToolsAndNamedOnTheImage)
{
    // Only the growth of the list is compared, so announcements recorded earlier in the same
    // process do not disturb the test.
    const size_t before = format_test::heard().loadedPaths.size();
    const LONG image = format_test::load(path);
    ASSERT_GE(image, 0);
    ASSERT_EQ(format_test::heard().loadedPaths.size(), before + 1);
    EXPECT_EQ(format_test::heard().loadedPaths.back(), path);
    EXPECT_EQ(format_test::heard().loadedImages.back(), image);
    char name[COR_MAX_PATH] = {};
    CorImgControl(image, COR_CTL_FILE_NAME, 0, sizeof name, name);
    EXPECT_EQ(std::string(name), path);
    CorImgFree(image);
}

// CFITSIO's extended names ("file[ext]", "!file", "file+1") are not
// applied: the path names the file.
TEST_F(FitsLoad, pathIsTakenLiterallyWhenReadingAndWriting)
{
    const std::string odd = dir + "/odd[1]+2.fits";
    ASSERT_NO_FATAL_FAILURE(
        astropyWrite(dir, odd, "h = fits.HDUList([fits.PrimaryHDU(np.array([[1, 2], [3, 4]], dtype=np.uint8))])"));
    const LONG image = format_test::load(odd);
    ASSERT_GE(image, 0);
    EXPECT_EQ(pixelsOf(image), (std::vector<double> {1, 2, 3, 4}));
    const std::string written = dir + "/!out[2].fits";
    EXPECT_EQ(format_test::save(written, image), 0);
    CorImgFree(image);
    // astropy opens the file by its exact name, so this also proves that the output was created
    // with the exclamation mark and the brackets in its name.
    EXPECT_EQ(astropyRead(dir, written).values, (std::vector<double> {1, 2, 3, 4}));
}

// ---- damaged files

struct DamageCase {
    const char* name;
    // Takes the bytes of a valid file and returns the damaged ones. It is a plain function
    // pointer, so the lambdas in the table cannot capture anything.
    std::string (*damage)(const std::string& good);
};

// Overwrites the card where the keyword is first found and keeps the file's length, so what
// follows stays in place. The value is set flush right in a 20-character field after the equals
// sign; it must be no longer than 20 characters, because the subtraction is unsigned. The search
// does not look for card starts, so the caller picks the text with care: "NAXIS " with its space
// finds NAXIS and not NAXIS1. A keyword that is not there leaves the file as it was.
std::string replaceCard(std::string file, const std::string& keyword, const std::string& value)
{
    const size_t at = file.find(keyword);
    if (at == std::string::npos)
        return file;
    std::string card = keyword;
    card.resize(8, ' ');
    card += "= " + std::string(20 - value.size(), ' ') + value;
    card.resize(80, ' ');
    return file.replace(at, 80, card);
}

void PrintTo(const DamageCase& c, std::ostream* os)
{
    *os << c.name;
}

// The good file is 16x16 with 16-bit samples: a 2880-byte header block, then 512 bytes of pixels
// padded to another block. So 1000 bytes cut the header block, 2880 leave no pixels, and 100 bytes
// more leave part of them. The forged size of 60000 by 60000 keeps each side below 65536 but
// claims 7.2 billion bytes, more than 32 bits can count, so the loader has to compare the claim
// with the real file.
const DamageCase kDamage[] = {
    {"empty", [](const std::string&) { return std::string(); }},
    {"not_fits", [](const std::string&) { return std::string("hello, this is a text file and no image\n"); }},
    {"gzip_bytes",
        [](const std::string&) { return std::string("\x1f\x8b\x08\x00\x00\x00\x00\x00", 8) + std::string(3000, 'x'); }},
    {"header_cut", [](const std::string& good) { return good.substr(0, 1000); }},
    {"no_data", [](const std::string& good) { return good.substr(0, 2880); }},
    {"data_cut", [](const std::string& good) { return good.substr(0, 2880 + 100); }},
    {"forged_size",
        [](const std::string& good) { return replaceCard(replaceCard(good, "NAXIS1", "60000"), "NAXIS2", "60000"); }},
    {"bitpix_7", [](const std::string& good) { return replaceCard(good, "BITPIX", "7"); }},
    {"naxis_minus_one", [](const std::string& good) { return replaceCard(good, "NAXIS ", "-1"); }},
    {"no_end",
        [](const std::string& good) {
            std::string bad = good;
            // Changing three letters leaves a card of the right length with an unknown keyword, so
            // the header has no END although nothing has moved.
            const size_t at = bad.find("END     ");
            return at == std::string::npos ? bad : bad.replace(at, 3, "XND");
        }},
    // A control character in the value of a size keyword: CFITSIO would
    // size its tables from what it makes of it.
    {"control_character_in_a_size",
        [](const std::string& good) {
            std::string bad = good;
            const size_t at = bad.find("NAXIS2  =");
            // Position 12 lies in the blank padding before the digits of the value, so the digits
            // stay readable and only the control character makes the card invalid.
            if (at != std::string::npos)
                bad[at + 12] = '\x01';
            return bad;
        }},
    // Cards no longer on their 80-byte places.
    {"cards_shifted",
        [](const std::string& good) { return good.substr(0, 80) + std::string(7, ' ') + good.substr(80); }},
    {"size_not_an_integer", [](const std::string& good) { return replaceCard(good, "NAXIS2", "1.5E3"); }},
    {"no_image",
        [](const std::string& good) {
            std::string bad = replaceCard(good, "NAXIS ", "0");
            // With NAXIS 0 there is no pixel data, so the file is cut after its header block; what
            // remains is complete but holds no image.
            return bad.substr(0, 2880);
        }},
};

class FitsDamaged : public testing::TestWithParam<DamageCase> { };

TEST_P(FitsDamaged, failsWithOneLineNamingTheFileAndLeavesNoImageAndTheTargetUntouched)
{
    const DamageCase& c = GetParam();
    const std::string dir = format_test::freshDir(std::string("fits_damaged_") + c.name);
    const std::string good = dir + "/good.fits";
    ASSERT_NO_FATAL_FAILURE(astropyWrite(
        dir, good, "h = fits.HDUList([fits.PrimaryHDU(np.arange(256, dtype=np.uint16).reshape(16, 16))])"));
    const std::string path = dir + "/" + c.name + ".fits";
    format_test::writeFile(path, c.damage(format_test::readFile(good)));

    const HandleProbe probe;
    testing::internal::CaptureStderr();
    EXPECT_EQ(format_test::load(path), STDFILE_CANNOT_OPEN);
    // The target has the size and type of the undamaged file, so a refusal cannot come from a
    // mismatch and must come from the damage.
    const CORIMG target = makeImage(16, 16, IMC_GRAY16, 1, [](int, int, int) { return 7; });
    EXPECT_EQ(format_test::load(path, 0, -2, target), STDFILE_CANNOT_OPEN);
    const std::string err = testing::internal::GetCapturedStderr();
    const std::vector<std::string> lines = fits_test::linesOf(err);
    // Two loads failed inside the capture, one without a target and one with it, and each owes
    // exactly one line.
    ASSERT_EQ(lines.size(), 2u) << err;
    for (const std::string& line : lines)
        EXPECT_NE(line.find(c.name), std::string::npos) << line;
    EXPECT_EQ(pixelsOf(target), std::vector<double>(256, 7.0));
    CorImgFree(target);
    // The target is freed first, so the count covers only what the two failed loads and the
    // target's own life left behind.
    EXPECT_EQ(probe.count(), 0);
    EXPECT_EQ(LoadFitsPreview(nullptr, path.c_str(), nullptr, 0, 0, 8, 8), -1);
    EXPECT_EQ(IsFitsMultiFrame(path.c_str()), 0);
    // CFITSIO keeps no message of the failure for whoever uses it next.
    char message[FLEN_ERRMSG] = {};
    // Returns 0 when CFITSIO's error stack is empty; if a message was left, it appears in the
    // failure text.
    EXPECT_EQ(fits_read_errmsg(message), 0) << message;
}

INSTANTIATE_TEST_SUITE_P(FitsFiles, FitsDamaged, testing::ValuesIn(kDamage),
    [](const testing::TestParamInfo<DamageCase>& info) { return std::string(info.param.name); });

// A compressed image whose tile or axis holds no pixels (a missing ZTILEn
// takes ZNAXISn) is a damaged file: CFITSIO divides by the tile's length
// when it only moves to the extension.
TEST(FitsForeignInfo, aCompressedImageWithATileOrAxisOfNoPixelsIsRefusedAsDamaged)
{
    const std::string dir = format_test::freshDir("fits_compressed_zero");
    const std::string good = dir + "/rice.fits";
    ASSERT_NO_FATAL_FAILURE(astropyWrite(dir, good,
        "h = fits.HDUList([fits.PrimaryHDU(), fits.CompImageHDU(np.arange(64, dtype=np.int16).reshape(8, 8))])"));
    const std::string bytes = format_test::readFile(good);
    ASSERT_NE(bytes.find("ZTILE1  ="), std::string::npos);
    // Sets the axis to 0 and blanks the tile card instead of removing it, so every later card
    // keeps its 80-byte place. The check above makes sure the card exists, which the replace call
    // needs for a valid position.
    const std::string withoutTile1 = [&] {
        std::string b = replaceCard(bytes, "ZNAXIS1", "0");
        const size_t at = b.find("ZTILE1  =");
        return b.replace(at, 80, std::string(80, ' ')); // ZTILE1 gone: the tile is ZNAXIS1 long
    }();
    const struct {
        const char* name;
        std::string file;
    } cases[] = {{"tile_of_zero", replaceCard(bytes, "ZTILE1", "0")}, {"axis_of_zero", withoutTile1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = dir + "/" + c.name + ".fits";
        format_test::writeFile(path, c.file);
        testing::internal::CaptureStderr();
        EXPECT_EQ(format_test::load(path), STDFILE_CANNOT_OPEN);
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_NE(err.find(c.name), std::string::npos) << err;
        ImageInfoRecord info {};
        // Reading the information and counting the planes also have to visit the extension, so
        // both must refuse these files and not only the loader.
        EXPECT_EQ(GetFitsFileInfo(nullptr, path.c_str(), &info), 0);
        EXPECT_EQ(IsFitsMultiFrame(path.c_str()), 0);
    }
}

// ---- writing

class FitsWrite : public testing::Test {
protected:
    void SetUp() override
    {
        // The folder is named after the running test, so the listings compared with filesIn hold
        // only what that test wrote.
        dir = format_test::freshDir(
            std::string("fits_write_") + testing::UnitTest::GetInstance()->current_test_info()->name());
    }
    std::string dir;
};

// The digits show where a sample came from: 30204 is frame 3, row 2, column 4. This holds for
// fewer than 100 columns and rows, and frames up to 5 are certain to fit 16 bits.
double frameValue(int x, int y, int f)
{
    return f * 10000 + y * 100 + x;
}

// Row by row from the top, the order in which astropyRead lists a plane, so the two vectors can be
// compared directly.
std::vector<double> frameValues(int width, int height, int f)
{
    std::vector<double> out;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            out.push_back(frameValue(x, y, f));
    return out;
}

TEST_F(FitsWrite, frameRangeOfThreeGivesThreeNumberedFilesEachValid)
{
    const CORIMG image = makeImage(5, 4, IMC_GRAY16, 4, frameValue);
    // The range starts at frame 1, takes three frames and is switched on by the last member. The
    // image has four frames, so an export that ignored the start would write frame 0 and be
    // noticed.
    COR_FRAME_RANGE range {1, 3, 1};
    ASSERT_EQ(CorImgControl(image, COR_CTL_SET_FRAME_RANGE, 0, 0, &range), 0);
    const std::string path = dir + "/x.fits";
    EXPECT_EQ(format_test::save(path, image), 0);
    CorImgFree(image);
    EXPECT_EQ(filesIn(dir), (std::vector<std::string> {"x.fits_00000", "x.fits_00001", "x.fits_00002"}));
    for (int i = 0; i < 3; ++i) {
        const std::string name = path + "_0000" + std::to_string(i);
        std::string report;
        EXPECT_TRUE(fitsverifyClean(name, &report)) << report;
        // File numbers count from 0 within the range, not by frame: x.fits_00000 holds frame 1,
        // hence the i + 1.
        const AstropyImage theirs = astropyRead(dir, name);
        EXPECT_EQ(theirs.values, frameValues(5, 4, i + 1)) << theirs.output;
    }
}

TEST_F(FitsWrite, oneFrameSaveWritesTheCurrentFrameUnderThePathItself)
{
    const CORIMG image = makeImage(5, 4, IMC_GRAY16, 3, frameValue);
    // No frame range is set, so only the current frame is written and the name gets no number.
    CorImgControl(image, COR_CTL_SET_CURRENT_FRAME, 2, 0, nullptr);
    const std::string path = dir + "/x.fits";
    EXPECT_EQ(format_test::save(path, image), 0);
    CorImgFree(image);
    EXPECT_EQ(filesIn(dir), std::vector<std::string> {"x.fits"});
    EXPECT_TRUE(fitsverifyClean(path));
    EXPECT_EQ(astropyRead(dir, path).values, frameValues(5, 4, 2));
}

TEST_F(FitsWrite, savedAreaIsTheCallersRectangle)
{
    const CORIMG image = makeImage(6, 5, IMC_GRAY, 1, [](int x, int y, int) { return y * 10 + x; });
    // Right and bottom are included here: columns 1 to 3 and rows 2 to 3, which makes 3 by 2
    // samples. The first is 2 * 10 + 1 = 21 and the last 3 * 10 + 3 = 33.
    const RECT rect {1, 2, 3, 3};
    SaveRequest request {};
    InitSaveRequest(format_test::mainWindow(), &request);
    const std::string path = dir + "/part.fits";
    std::snprintf(request.Path, sizeof request.Path, "%s", path.c_str());
    EXPECT_EQ(SaveFitsFile(format_test::mainWindow(), &request, image, &rect, nullptr), 0);
    CorImgFree(image);
    const AstropyImage theirs = astropyRead(dir, path);
    EXPECT_EQ(theirs.shape, (std::vector<long> {2, 3})) << theirs.output;
    EXPECT_EQ(theirs.values, (std::vector<double> {21, 22, 23, 31, 32, 33})) << theirs.output;
}

TEST_F(FitsWrite, colourImageIsRefusedInWordsAndNothingIsWritten)
{
    const CORIMG image = CorImgCreate(4, 4, IMC_RGB, 0);
    testing::internal::CaptureStderr();
    EXPECT_EQ(format_test::save(dir + "/c.fits", image), STDFILE_FAILED);
    const std::string err = testing::internal::GetCapturedStderr();
    CorImgFree(image);
    EXPECT_NE(err.find("c.fits"), std::string::npos) << err;
    EXPECT_NE(err.find("FITS files hold grey images"), std::string::npos) << err;
    EXPECT_EQ(fits_test::linesOf(err).size(), 1u) << err;
    // The refusal has to come before any output file is created, so not even an empty one may
    // remain.
    EXPECT_TRUE(filesIn(dir).empty());
}

TEST_F(FitsWrite, failedWriteLeavesThePreviousFileAndNoOther)
{
    const std::string path = dir + "/x.fits";
    const CORIMG small = makeImage(4, 4, IMC_GRAY, 1, [](int x, int y, int) { return x + y; });
    ASSERT_EQ(format_test::save(path, small), 0);
    CorImgFree(small);
    const std::string before = format_test::readFile(path);
    // The small file takes 5760 bytes, two FITS blocks, while this one has 80000 bytes of samples,
    // so the 8000-byte limit below is reached while it is being written. It is made before the
    // fork so that the child has its own copy.
    const CORIMG big = makeImage(200, 200, IMC_GRAY16, 1, [](int x, int y, int) { return x * y; });
    // The file size limit of a child process makes the disk refuse the
    // larger file part way, as a full disk would.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Going over the limit raises SIGXFSZ, which ends the process by default. With the signal
        // ignored, the write call fails with an error and the library's own handling of it runs.
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit {8000, 8000};
        setrlimit(RLIMIT_FSIZE, &limit);
        // The child's messages go to a file because the parent could not otherwise read them. The
        // file is created in the tested folder and has to be removed before the listing is
        // compared.
        const int fd = ::open((dir + "/err.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(fd, 2);
        // Leaves at once, without running the test program's exit handlers or flushing output
        // buffers copied from the parent. The exit code carries the result, which the parent reads
        // from the wait status.
        _exit(format_test::save(path, big) == STDFILE_FAILED ? 0 : 1);
    }
    int status = 0;
    waitpid(child, &status, 0);
    CorImgFree(big);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    const std::string err = format_test::readFile(dir + "/err.txt");
    EXPECT_NE(err.find("x.fits"), std::string::npos) << err;
    std::filesystem::remove(dir + "/err.txt");
    EXPECT_EQ(format_test::readFile(path), before);
    // A partly written temporary file left in the folder would show in this listing, even though
    // the old file is intact.
    EXPECT_EQ(filesIn(dir), std::vector<std::string> {"x.fits"});
}

TEST_F(FitsWrite, missingFolderFailsInWords)
{
    const CORIMG image = makeImage(4, 4, IMC_GRAY, 1, [](int, int, int) { return 1; });
    testing::internal::CaptureStderr();
    EXPECT_EQ(format_test::save(dir + "/no/such/folder/x.fits", image), STDFILE_FAILED);
    const std::string err = testing::internal::GetCapturedStderr();
    CorImgFree(image);
    EXPECT_NE(err.find("no/such/folder/x.fits"), std::string::npos) << err;
    EXPECT_NE(err.find("cannot be created"), std::string::npos) << err;
}

TEST_F(FitsWrite, failureAfterSomeFramesSaysWhichFilesStay)
{
    const CORIMG image = makeImage(5, 4, IMC_GRAY16, 3, frameValue);
    COR_FRAME_RANGE range {0, 3, 1};
    CorImgControl(image, COR_CTL_SET_FRAME_RANGE, 0, 0, &range);
    const std::string path = dir + "/x.fits";
    // A folder where the second frame's file should go.
    std::filesystem::create_directory(path + "_00001");
    testing::internal::CaptureStderr();
    EXPECT_EQ(format_test::save(path, image), STDFILE_FAILED);
    const std::string err = testing::internal::GetCapturedStderr();
    CorImgFree(image);
    EXPECT_NE(err.find("x.fits_00001"), std::string::npos) << err;
    EXPECT_NE(err.find("stays as " + path + "_00000"), std::string::npos) << err;
    // The second name is the folder made above. There is no x.fits_00002, so the save stopped at
    // the failure and did not go on to the third frame.
    EXPECT_EQ(filesIn(dir), (std::vector<std::string> {"x.fits_00000", "x.fits_00001"}));
    EXPECT_TRUE(fitsverifyClean(path + "_00000"));
}

// Each file of a frame range counts as a target: a read-only one among them
// (root may write it, so the refusal is the program's own) stops the save
// before any frame is written; the files stay byte for byte, read-only,
// and the error output names the file.  One read-only file of one frame is
// refused the same way.
TEST_F(FitsWrite, aReadOnlyTargetAmongTheFramesIsRefusedAndNothingIsWritten)
{
    const CORIMG image = makeImage(5, 4, IMC_GRAY16, 3, frameValue);
    const std::string path = dir + "/x.fits";
    const struct {
        const char* name;
        bool range;
        std::string locked;
    } cases[] = {
        {"range, second file", true, path + "_00001"},
        {"range, first file", true, path + "_00000"},
        {"one frame", false, path},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears the read-only file of the previous case; it may be deleted because that depends
        // on the folder's permissions, not on the file's own.
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        // The last member switches the range off for the one-frame case. It has to be set each
        // time because the same image serves all cases and would keep the previous setting.
        COR_FRAME_RANGE range {0, 3, c.range ? 1 : 0};
        CorImgControl(image, COR_CTL_SET_FRAME_RANGE, 0, 0, &range);
        format_test::writeFile(c.locked, "old");
        ASSERT_EQ(chmod(c.locked.c_str(), 0444), 0);
        testing::internal::CaptureStderr();
        EXPECT_EQ(format_test::save(path, image), STDFILE_FAILED);
        const std::string err = testing::internal::GetCapturedStderr();
        // The colon ties the message to the exact file. In the one-frame case a name with a frame
        // number would not match.
        EXPECT_NE(err.find(c.locked + ":"), std::string::npos) << err;
        EXPECT_EQ(fits_test::linesOf(err).size(), 1u) << err;
        EXPECT_TRUE(format_test::readFile(c.locked) == "old") << "the file was replaced";
        struct stat st { };
        ASSERT_EQ(stat(c.locked.c_str(), &st), 0);
        // The mask removes the file type bits and keeps the permissions, so a save that made the
        // file writable would be caught even if its contents stayed.
        EXPECT_EQ(st.st_mode & 07777, 0444u);
        // Cuts the folder and the slash from the path. With the second file locked, this also
        // shows that the first frame, whose own target was free, was not written before the
        // refusal.
        EXPECT_EQ(filesIn(dir), std::vector<std::string> {c.locked.substr(dir.size() + 1)});
    }
    CorImgFree(image);
}

} // namespace fits_file_test
