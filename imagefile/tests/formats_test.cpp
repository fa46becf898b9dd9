// Saving and loading through the TIFF, JPEG and flat formats: every class
// each stores, the compressions, classes converted on the way, the
// library's own tag, and files that fail part of the way.
#include "stdformat.h"
#include "docio_fixture.h"
#include "vtfile32.h"
#include "vtfile32_load.h"
#include "vtfile32_save.h"
#include "vtfile32_sequence.h"

#include "vtproto/appmsg.h"
#include "corffl.h"
#include "corimg.h"
#include "vtsys/harness.h"
#include "vtutil/datafile.h"
#include "vtimg/threadpool.h"

#include <gtest/gtest.h>
#include <tiffio.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <string>
#include <vector>

using docio_test::readFile;
using docio_test::statusTexts;

namespace {

// Fixture behind the tests. Each test starts with a new main window and a folder from
// `freshTestDir`, builds an image with `makeImage`, writes it with `save` or `saveAsClass`, loads
// it through `StdFileLoad` and compares class and bytes through `imageClass` and `pixels`. Image
// handles are plain numbers and a negative one means failure, which is why loads are checked with
// `ASSERT_GE(handle, 0)` before the handle is used.
class Formats : public ::testing::Test {
protected:
    HWND main = nullptr;
    std::string dir;

    // The window has to exist before `InitializeStdFile` receives it. The list of shown message
    // boxes is cleared last, so a test that counts boxes does not count one raised during set-up.
    void SetUp() override
    {
        main = docio_test::createMainWindow("FormatsTestMain", docio_test::statusMainProc);
        ASSERT_TRUE(main);
        ASSERT_EQ(InitializeStdFile(main), 1);
        dir = docio_test::freshTestDir("formats");
        vtsys::harness::clearShownMessageBoxes();
    }
    // GoogleTest calls this even after a fatal failure in `SetUp`, so `main` may still be null
    // here; `DestroyWindow` then just returns FALSE.
    void TearDown() override { DestroyWindow(main); }

    // Smooth enough for JPEG, different in every sample for the others.
    static CORIMG makeImage(int type, int w, int h)
    {
        const CORIMG image = CorImgCreate(w, h, type, 0);
        // A non-fatal check, because the `ASSERT_` macros return without a value and so cannot be
        // used in a function that returns a handle.
        EXPECT_GE(image, 0);
        // The integer fills below run over the whole row length in bytes or words, not over the
        // width, so one loop serves one-channel and three-channel classes alike.
        const LONG lb = CorImgLineBytes(w, type);
        CORAREA area = CorImgOpenArea(image, COR_ACCESS_READWRITE, nullptr);
        for (int y = 0; y < h; ++y) {
            auto* row = static_cast<BYTE*>(CorImgGetRowPtr(area, y));
            if (type == IMC_FLOAT) {
                // Multiples of 0.25 and 3.5 are exact in binary floating point, so a round trip
                // can be compared byte for byte. Rows after the first also start negative: x = 0,
                // y = 1 gives -3.5.
                for (int x = 0; x < w; ++x)
                    reinterpret_cast<float*>(row)[x] = x * 0.25f - y * 3.5f;
            } else if (type == IMC_GRAY12 || type == IMC_RGB36) {
                // The modulus keeps samples within 0 to 4095, the range of 12 bits, so storing
                // them in 12 bits loses nothing. For example i = 3, y = 2 gives 111 + 22 = 133.
                for (LONG i = 0; i < lb / 2; ++i)
                    reinterpret_cast<WORD*>(row)[i] = WORD((i * 37 + y * 11) % 4096);
            } else if (type == IMC_GRAY16 || type == IMC_RGB48) {
                // The cast wraps at 65536, so i = 16 in row 0 gives 65584 - 65536 = 48. The step
                // 4099 is 0x1003, which changes the high and the low byte together, so swapped
                // bytes would show up in a comparison.
                for (LONG i = 0; i < lb / 2; ++i)
                    reinterpret_cast<WORD*>(row)[i] = WORD(i * 4099 + y * 257);
            } else if (type == IMC_BILEVEL) {
                // Whole bytes are filled, so the unused bits after the last pixel of a row are set
                // as well. A test that compares bits has to stop at the width.
                for (LONG i = 0; i < lb; ++i)
                    row[i] = BYTE(i * 29 + y * 3);
            } else {
                // Values stay within 40 to 199. In a 40 x 24 grey image the largest is 40 + 78 +
                // 69 = 187, so the pattern never wraps there; a colour row of 120 bytes does wrap,
                // falling from 198 to 40 at byte 80 of row 0.
                for (LONG i = 0; i < lb; ++i)
                    row[i] = BYTE(40 + (i * 2 + y * 3) % 160);
            }
        }
        CorImgCloseArea(area);
        if (type == IMC_PALETTE) {
            // A colour palette: a grey one loads as a grey image.
            BYTE palette[768];
            // The (i % 3) term pulls the three components of an entry apart. Entry 0 becomes (0,
            // 57, 114), clearly not grey, and larger products wrap at 256 through the cast.
            for (int i = 0; i < 768; ++i)
                palette[i] = BYTE(i * 7 + (i % 3) * 50);
            CorImgControl(image, COR_CTL_SET_PALETTE, 0, 0, palette);
        }
        return image;
    }

    // The result starts at -1 so that it is defined even if the control call writes nothing.
    static LONG imageClass(CORIMG image)
    {
        LONG type = -1;
        CorImgControl(image, COR_CTL_TYPE, 0, 0, &type);
        return type;
    }

    // Returns the image's bytes packed row after row, lb bytes a row, so two images compare equal
    // only if row length, height and contents agree. For a bilevel image the padding bits at the
    // row ends are part of the result.
    static std::vector<BYTE> pixels(CORIMG image)
    {
        WORD size[2] = {};
        CorImgControl(image, COR_CTL_SIZE, 0, 0, size);
        const LONG lb = CorImgLineBytes(size[0], imageClass(image));
        std::vector<BYTE> out(size_t(lb) * size[1]);
        CORAREA area = CorImgOpenArea(image, COR_ACCESS_READ, nullptr);
        // One copy from row 0 takes the whole image. This relies on the rows lying in memory
        // directly after one another, lb bytes apart, in order from y = 0.
        std::memcpy(out.data(), CorImgGetRowPtr(area, 0), out.size());
        CorImgCloseArea(area);
        return out;
    }

    // The format string is the extension, a comma and the option number, as in "tif,6" or "jpg,8".
    // The result is 0 on success and negative on refusal, for example -5 for a class the format
    // does not hold.
    LONG save(CORIMG image, const std::string& path, const char* format)
    {
        return docio_test::saveUnderName(main, image, path, format);
    }

    // Saved in `ext` as class `cls` through the save dispatcher.
    LONG saveAsClass(CORIMG image, const std::string& path, const char* ext, LONG cls, LONG option = 0)
    {
        // `InitSaveRequest` has to come first: it prepares the whole request, and the assignments
        // after it replace just the fields this test cares about. Unlike `save`, the caller names
        // the class to store, so the image may be converted on the way.
        SaveRequest request;
        InitSaveRequest(main, &request);
        std::strcpy(request.Path, path.c_str());
        request.FormatIndex = StdFileFormatIndexFromExt(ext);
        request.ImageClass = DWORD(cls);
        request.Option = option;
        return SaveImageFile(main, &request, image, nullptr, nullptr);
    }

    // Reads the library's own tag through the TIFF module. Instead of failing, it returns "(not
    // opened)" or "(none)", so the comparison in the calling test prints which step went wrong.
    static std::string softwareMark(const std::string& path)
    {
        CorFflFile f {};
        f.module = "pxftif32.dll";
        if (CorFflOpen(&f, path.c_str(), CORFFL_READ) != 0)
            return "(not opened)";
        LONG size = 0;
        std::string text = "(none)";
        // The size is asked for first because the data call needs a buffer of that length. The tag
        // number does not fit a signed 16-bit value: the cast turns 50288 into -15248, the same
        // bit pattern.
        if (CorFflControl(&f, CORFFL_CTL_TAG_SIZE, SHORT(50288), 0, &size) == 0 && size > 0) {
            std::vector<char> data(size_t(size) + 1, '\0');
            // Assigning with an explicit length keeps zero bytes inside the text, so a stored
            // terminator counts in the comparison. If this call fails, the text stays "(none)".
            if (CorFflControl(&f, CORFFL_CTL_TAG_DATA, SHORT(50288), size, data.data()) == 0)
                text.assign(data.data(), size_t(size));
        }
        CorFflClose(&f);
        return text;
    }
};

TEST_F(Formats, TiffEveryClassAndCompressionIsExactAndMarked)
{
    // Each class is paired with the compression numbers tried for it. The two 12-bit classes,
    // IMC_GRAY12 and IMC_RGB36, are tried without number 7.
    struct Case {
        LONG cls;
        std::vector<int> compressions;
    } cases[] = {
        {IMC_GRAY, {0, 6, 7}},
        {IMC_PALETTE, {0, 6, 7}},
        {IMC_RGB, {0, 6, 7}},
        {IMC_GRAY12, {0, 6}},
        {IMC_GRAY16, {0, 6, 7}},
        {IMC_FLOAT, {0, 6, 7}},
        {IMC_RGB36, {0, 6}},
        {IMC_RGB48, {0, 6, 7}},
    };
    for (const Case& c : cases) {
        for (int comp : c.compressions) {
            // An odd width and height make rows whose length is not a round number of words, 13
            // bytes for grey and 39 for 8-bit colour, so a writer or reader that assumes padded
            // rows would fail.
            const CORIMG image = makeImage(c.cls, 13, 7);
            const std::string path = dir + "/c" + std::to_string(c.cls) + "_" + std::to_string(comp) + ".tif";
            const std::string format = "tif," + std::to_string(comp);
            ASSERT_EQ(save(image, path, format.c_str()), 0) << path;
            // The explicit length 12 takes in the terminating zero after the 11 visible
            // characters. A plain string literal would compare as 11 characters and never match
            // the stored tag.
            EXPECT_EQ(softwareMark(path), std::string("KS TIFF 4.0", 12)) << path;
            const CORIMG back = StdFileLoad(main, path.c_str(), nullptr, nullptr);
            ASSERT_GE(back, 0) << path;
            // Class and bytes are checked separately: classes of equal sample size, such as
            // IMC_GRAY12 and IMC_GRAY16, could have the same bytes and still have been loaded as
            // the wrong class.
            EXPECT_EQ(imageClass(back), c.cls) << path;
            EXPECT_EQ(pixels(back), pixels(image)) << path;
            CorImgFree(back);
            CorImgFree(image);
        }
    }
}

TEST_F(Formats, TiffBilevelWithEveryCompressionLoadsAsItsBits)
{
    for (int comp : {0, 2, 4, 5, 6}) {
        const CORIMG image = makeImage(IMC_BILEVEL, 13, 7);
        const std::string path = dir + "/bits" + std::to_string(comp) + ".tif";
        ASSERT_EQ(save(image, path, ("tif," + std::to_string(comp)).c_str()), 0) << comp;
        EXPECT_EQ(softwareMark(path), std::string("KS TIFF 4.0", 12)) << comp;
        const CORIMG back = StdFileLoad(main, path.c_str(), nullptr, nullptr);
        ASSERT_GE(back, 0) << comp;
        // A bilevel file comes back as 8-bit grey, so the bytes cannot be compared directly with
        // those of the source. The loops below unpack the source bits instead.
        ASSERT_EQ(imageClass(back), IMC_GRAY);
        // Bit 1 (most significant first) is white, 255.
        const auto bits = pixels(image), grey = pixels(back);
        const LONG lb = CorImgLineBytes(13, IMC_BILEVEL);
        for (int y = 0; y < 7; ++y)
            for (int x = 0; x < 13; ++x) {
                // For x = 9, y = 1 this takes byte lb + 1 and mask 0x80 >> 1 = 0x40. With 13
                // pixels a row, the last 3 bits of the second byte are padding and are not looked
                // at.
                const bool on = bits[size_t(y * lb + x / 8)] & (0x80 >> (x % 8));
                ASSERT_EQ(grey[size_t(y * 13 + x)], on ? 255 : 0) << comp << " " << x << "," << y;
            }
    }
}

TEST_F(Formats, FlatEveryWritableClassIsExact)
{
    // These classes are written as they are. IMC_PALETTE is absent because the format converts it,
    // which the second half of the test covers.
    for (LONG cls : {IMC_GRAY, IMC_GRAY12, IMC_GRAY16, IMC_FLOAT, IMC_RGB, IMC_RGB48}) {
        const CORIMG image = makeImage(cls, 11, 6);
        const std::string path = dir + "/c" + std::to_string(cls) + ".flf";
        ASSERT_EQ(save(image, path, "flf,0"), 0) << cls;
        const CORIMG back = StdFileLoad(main, path.c_str(), nullptr, nullptr);
        ASSERT_GE(back, 0) << cls;
        EXPECT_EQ(imageClass(back), cls);
        EXPECT_EQ(pixels(back), pixels(image)) << cls;
    }
    // The flat format has no palette layout: a palette image goes as the
    // grey (ITU-R 601 luma) of its colours, as the Save As dialog lists it.
    const CORIMG palette = makeImage(IMC_PALETTE, 4, 4);
    EXPECT_EQ(save(palette, dir + "/p.flf", "flf,0"), 0);
    const CORIMG grey = StdFileLoad(main, (dir + "/p.flf").c_str(), nullptr, nullptr);
    ASSERT_GE(grey, 0);
    EXPECT_EQ(imageClass(grey), IMC_GRAY);
    // The colours come from the source image, since the file holds just the computed greys.
    BYTE colours[768] = {};
    CorImgControl(palette, COR_CTL_PALETTE, 0, 0, colours);
    const std::vector<BYTE> indices = pixels(palette), greys = pixels(grey);
    ASSERT_EQ(greys.size(), indices.size());
    for (size_t i = 0; i < indices.size(); ++i) {
        const BYTE* c = colours + 3 * indices[i];
        // The weights add up to 1000, so white stays 255. The tolerance of 1 accepts truncation as
        // well as rounding: colour (0, 57, 114) gives 46.455, and both 46 and 47 pass.
        EXPECT_NEAR(greys[i], (c[0] * 299 + c[1] * 587 + c[2] * 114) / 1000.0, 1.0) << i;
    }
}

TEST_F(Formats, JpegGreyAndColourWithinTheQuality)
{
    for (LONG cls : {IMC_GRAY, IMC_RGB}) {
        const CORIMG image = makeImage(cls, 40, 24);
        const std::string path = dir + "/c" + std::to_string(cls) + ".jpg";
        ASSERT_EQ(save(image, path, "jpg,8"), 0) << cls;
        const CORIMG back = StdFileLoad(main, path.c_str(), nullptr, nullptr);
        ASSERT_GE(back, 0);
        EXPECT_EQ(imageClass(back), cls);
        const auto a = pixels(image), b = pixels(back);
        // The sizes must agree before the loop, because b is indexed up to the size of a.
        ASSERT_EQ(a.size(), b.size());
        double sum = 0;
        // JPEG is lossy, so the test bounds the mean absolute difference rather than asking for
        // equal bytes. The samples become int before the subtraction so that a negative difference
        // keeps its sign for `std::abs`.
        for (size_t i = 0; i < a.size(); ++i)
            sum += std::abs(int(a[i]) - int(b[i]));
        EXPECT_LT(sum / double(a.size()), 6.0) << cls; // quality 75
    }
    // A class JPEG does not hold is refused and the old file stays.
    std::ofstream(dir + "/keep.jpg") << "old";
    // The 16-bit image is saved over a file that already exists. A save that opened and emptied
    // the target before checking the class would leave something other than the three bytes read
    // back below.
    const CORIMG deep = makeImage(IMC_GRAY16, 8, 8);
    EXPECT_EQ(save(deep, dir + "/keep.jpg", "jpg,8"), -5);
    EXPECT_EQ(readFile(dir + "/keep.jpg"), "old");
}

TEST_F(Formats, ColourSavedAsPaletteGetsTheFixedPalette)
{
    const CORIMG image = CorImgCreate(4, 1, IMC_RGB, 0);
    CORAREA area = CorImgOpenArea(image, COR_ACCESS_READWRITE, nullptr);
    // Four pixels: white, pure green, pure blue and a dark yellow (36, 36, 0). Each is an exact
    // colour of the fixed palette, so neither the palette step nor the later grey step adds an
    // error.
    const BYTE colours[12] = {255, 255, 255, 0, 255, 0, 0, 0, 255, 36, 36, 0};
    std::memcpy(CorImgGetRowPtr(area, 0), colours, sizeof colours);
    CorImgCloseArea(area);
    const std::string path = dir + "/palette.tif";
    ASSERT_EQ(saveAsClass(image, path, "tif", IMC_PALETTE), 0);

    const CORIMG back = StdFileLoad(main, path.c_str(), nullptr, nullptr);
    ASSERT_GE(back, 0);
    ASSERT_EQ(imageClass(back), IMC_PALETTE);
    BYTE palette[768] = {};
    CorImgControl(back, COR_CTL_PALETTE, 1, 0, palette);
    struct Entry {
        // The expected entries follow a layout of 3 bits red, 3 bits green and 2 bits blue. Full
        // green is 7 << 2 = 28 and full blue is 3. Index 36 is binary 001 001 00, one step of red
        // and one of green, and one step is 255 / 7, about 36.
        int index, r, g, b;
    } entries[] = {{255, 255, 255, 255}, {28, 0, 255, 0}, {3, 0, 0, 255}, {36, 36, 36, 0}, {0, 0, 0, 0}};
    for (const Entry& e : entries) {
        EXPECT_EQ(palette[e.index * 3], e.r) << e.index;
        EXPECT_EQ(palette[e.index * 3 + 1], e.g) << e.index;
        EXPECT_EQ(palette[e.index * 3 + 2], e.b) << e.index;
    }
    EXPECT_EQ(pixels(back), (std::vector<BYTE> {255, 28, 3, 36}));

    // Colour and palette as grey, grey as bilevel.
    ASSERT_EQ(saveAsClass(image, dir + "/grey.tif", "tif", IMC_GRAY), 0);
    const CORIMG grey = StdFileLoad(main, (dir + "/grey.tif").c_str(), nullptr, nullptr);
    ASSERT_GE(grey, 0);
    EXPECT_EQ(imageClass(grey), IMC_GRAY);
    // Luma rounded to the nearest value: green gives 255 x 0.587 = 149.685, stored as 150, blue
    // 29.07 as 29, and (36, 36, 0) gives 31.896 as 32. Truncation would yield 149 and 31.
    EXPECT_EQ(pixels(grey), (std::vector<BYTE> {255, 150, 29, 32}));
    // The palette version of the image has to produce the same greys as the colour original,
    // because its four colours survived the palette step unchanged.
    ASSERT_EQ(saveAsClass(back, dir + "/pgrey.tif", "tif", IMC_GRAY), 0);
    const CORIMG pgrey = StdFileLoad(main, (dir + "/pgrey.tif").c_str(), nullptr, nullptr);
    EXPECT_EQ(pixels(pgrey), (std::vector<BYTE> {255, 150, 29, 32}));
    ASSERT_EQ(saveAsClass(grey, dir + "/bits.tif", "tif", IMC_BILEVEL, 5), 0);
    const CORIMG bits = StdFileLoad(main, (dir + "/bits.tif").c_str(), nullptr, nullptr);
    // 150 falls on the white side of the threshold and 29 and 32 on the black side. Loading turns
    // the bits back into 255 and 0.
    EXPECT_EQ(pixels(bits), (std::vector<BYTE> {255, 255, 0, 0}));
}

TEST_F(Formats, DatesOfTheImageAndOfEachFrame)
{
    // 2021:03:04 05:06:07 and a day later for frame 1.
    auto fileTime = [](unsigned long long unixSeconds) {
        // A FILETIME counts 100 ns units from 1601, so the 11644473600 seconds between 1601 and
        // 1970 are added before scaling by ten million. The 64-bit result is then split into two
        // 32-bit halves.
        const unsigned long long t = (unixSeconds + 11644473600ULL) * 10000000ULL;
        return FILETIME {DWORD(t & 0xFFFFFFFF), DWORD(t >> 32)};
    };
    const FILETIME day1 = fileTime(1614834367), day2 = fileTime(1614834367 + 86400);
    // Two frames. The image has a date of its own besides one for each frame, and the first frame
    // is given the same date as the image.
    const CORIMG image = CorImgCreateEx(4, 3, 2, IMC_GRAY, 0);
    CorImgControl(image, COR_CTL_SET_DATE, 3, 0, const_cast<FILETIME*>(&day1));
    CorImgControl(image, COR_CTL_SET_FRAME_DATE, 3, 0, const_cast<FILETIME*>(&day1));
    CorImgControl(image, COR_CTL_SET_FRAME_DATE, 3, 1, const_cast<FILETIME*>(&day2));
    // With the last member 1 the range is switched on and the save writes both frames. The same
    // call with 0 further down switches it off, and then just the current frame is written.
    COR_FRAME_RANGE all {0, 2, 1};
    CorImgControl(image, COR_CTL_SET_FRAME_RANGE, 0, 0, &all);
    const std::string path = dir + "/dated.tif";
    ASSERT_EQ(save(image, path, "tif,0"), 0);

    // The file holds the texts a TIFF reader expects.
    TIFF* t = TIFFOpen(path.c_str(), "r");
    ASSERT_TRUE(t);
    const char* text = nullptr;
    // libtiff reads the file here, independently of this library's loader. The text belongs to
    // libtiff, so it is compared before the directory changes and fetched again afterwards.
    ASSERT_TRUE(TIFFGetField(t, TIFFTAG_DATETIME, &text));
    EXPECT_STREQ(text, "2021:03:04 05:06:07");
    ASSERT_TRUE(TIFFSetDirectory(t, 1));
    ASSERT_TRUE(TIFFGetField(t, TIFFTAG_DATETIME, &text));
    EXPECT_STREQ(text, "2021:03:05 05:06:07");
    TIFFClose(t);

    const CORIMG back = StdFileLoad(main, path.c_str(), nullptr, nullptr);
    ASSERT_GE(back, 0);
    FILETIME got {};
    ASSERT_EQ(CorImgControl(back, COR_CTL_DATE, 3, 0, &got), 0);
    EXPECT_EQ(got.dwLowDateTime, day1.dwLowDateTime);
    EXPECT_EQ(got.dwHighDateTime, day1.dwHighDateTime);
    ASSERT_EQ(CorImgControl(back, COR_CTL_FRAME_DATE, 3, 1, &got), 0);
    EXPECT_EQ(got.dwLowDateTime, day2.dwLowDateTime);

    // Frame 1 saved alone carries its own date.
    COR_FRAME_RANGE off {0, 2, 0};
    CorImgControl(image, COR_CTL_SET_FRAME_RANGE, 0, 0, &off);
    // The range was switched off just before; otherwise both frames would be written again. The
    // date of frame 1 has to end up in the file's single directory, although the image's own date
    // is that of frame 0.
    CorImgControl(image, COR_CTL_SET_CURRENT_FRAME, 1, 0, nullptr);
    ASSERT_EQ(save(image, dir + "/second.tif", "tif,0"), 0);
    t = TIFFOpen((dir + "/second.tif").c_str(), "r");
    ASSERT_TRUE(t);
    ASSERT_TRUE(TIFFGetField(t, TIFFTAG_DATETIME, &text));
    EXPECT_STREQ(text, "2021:03:05 05:06:07");
    EXPECT_EQ(TIFFNumberOfDirectories(t), 1);
    TIFFClose(t);

    // A file without a date gets the time it was written.
    const CORIMG plain = makeImage(IMC_GRAY, 4, 4);
    ASSERT_EQ(save(plain, dir + "/undated.flf", "flf,0"), 0);
    const CORIMG undated = StdFileLoad(main, (dir + "/undated.flf").c_str(), nullptr, nullptr);
    ASSERT_GE(undated, 0);
    ASSERT_EQ(CorImgControl(undated, COR_CTL_DATE, 3, 0, &got), 0);
    // The reverse of `fileTime`: join the halves, divide down to seconds and subtract the 1601 to
    // 1970 offset. The subtraction is done in signed numbers so that a date before 1970 would come
    // out negative and not huge. Ten minutes of slack leave room for a slow run.
    const unsigned long long ticks = (static_cast<unsigned long long>(got.dwHighDateTime) << 32) | got.dwLowDateTime;
    const long long seconds = static_cast<long long>(ticks / 10000000ULL) - 11644473600LL;
    EXPECT_LT(std::llabs(seconds - static_cast<long long>(std::time(nullptr))), 600);
}

TEST_F(Formats, DeepImagesGetTheirDisplayRangeWhenAskedFor)
{
    const CORIMG image = docio_test::makeGrey16Row({1000, 5000, 3000});
    const std::string path = dir + "/deep.tif";
    ASSERT_EQ(save(image, path, "tif,0"), 0);
    for (LONG stretch : {0, 1}) {
        // `StdFileLoad` has no argument for this. It takes the choice from the shared load
        // selection, which has to be set before the call.
        StdFileLoadSelection()->Stretch = stretch;
        const CORIMG back = StdFileLoad(main, path.c_str(), nullptr, nullptr);
        ASSERT_GE(back, 0);
        COR_DISPLAY_RANGE range {};
        CorImgControl(back, COR_CTL_DISPLAY_RANGE, 0, 0, &range);
        if (stretch) {
            EXPECT_EQ(range.low, 1000);
            EXPECT_EQ(range.high, 5000);
        } else {
            // Without the stretch, the test asks just that the range is not the fitted one; it
            // does not fix what the range is.
            EXPECT_FALSE(range.low == 1000 && range.high == 5000);
        }
    }
    // The selection outlives this load, so the stretch is switched off again for whatever loads
    // next.
    StdFileLoadSelection()->Stretch = 0;
}

// The display range fitted to a loaded image is the span of the samples
// written to the file, whether the rows are read straight from the file
// (their span taken on the way) or decoded strip by strip: the lowest and
// highest sample placed first, last, on either side of the chunks, bands and
// mapped windows the reading works in, and inside; on the pool's threads and
// on one.
TEST_F(Formats, TheFittedDisplayRangeIsTheSpanOfTheSamplesWritten)
{
    struct Case {
        const char* name;
        int bits;
        uint32_t width, height, rowsPerStrip;
        uint16_t compression;
        int64_t lowAt, highAt; // sample index, -1 the last
    };
    // In most cases the two extremes are neighbours across a border. For the chunk case, sample
    // 131071 holds the highest value and ends one chunk, and sample 131072 holds the lowest and
    // starts the next. Losing the span of either side, or a sample at the seam, changes the
    // result. For the band case the border is the start of row 1365.
    const Case cases[] = {
        {"one strip, extremes at the ends", 16, 1536, 1500, 1500, COMPRESSION_NONE, -1, 0},
        {"one strip, extremes about a chunk", 16, 1536, 1500, 1500, COMPRESSION_NONE, 131072, 131071},
        {"one strip, extremes about a band", 16, 1536, 1500, 1500, COMPRESSION_NONE, 1365 * 1536, 1365 * 1536 - 1},
        {"strips of 8 rows", 16, 1000, 999, 8, COMPRESSION_NONE, 500000, 123},
        {"deflate", 16, 1000, 999, 16, COMPRESSION_ADOBE_DEFLATE, 7, 998000},
        {"8-bit, one strip", 8, 3001, 1700, 1700, COMPRESSION_NONE, 2600000, -1},
        {"8-bit, a single row", 8, 77, 1, 1, COMPRESSION_NONE, 76, 3},
        // 2 MB windows of 16-bit samples: the second starts at sample 1048576;
        // the last ends 48 bytes past a whole 128.
        {"one strip, extremes about a window", 16, 1001, 2200, 2200, COMPRESSION_NONE, 1048576, 1048575},
        {"one strip, extreme in the last bytes", 16, 1001, 2200, 2200, COMPRESSION_NONE, 7, -1},
        {"8-bit, extremes about a window", 8, 3001, 1700, 1700, COMPRESSION_NONE, 2097151, 2097152},
    };
    // Restores the default thread count in its destructor. A failing ASSERT returns from the test
    // at once, and a plain call at the end would then be skipped, leaving later tests on one
    // thread.
    struct DefaultThreadsAfter {
        ~DefaultThreadsAfter() { vtimg::setPoolThreads(0); }
    } restore;
    for (const int threads : {0, 1})
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (threads ? ", one thread" : ", the pool's threads"));
            vtimg::setPoolThreads(threads);
            const size_t count = size_t(c.width) * c.height;
            std::vector<uint16_t> samples(count);
            const uint32_t top = c.bits == 8 ? 200 : 50000;
            // Filler values run from 30 to at most top - 1, that is 199 for 8-bit and 49999 for
            // 16-bit samples. The extremes written next, 4 and 251 or 11 and 65530, lie outside
            // that span, so each occurs at a single place and cannot be found by luck elsewhere.
            for (size_t i = 0; i < count; ++i)
                samples[i] = uint16_t(30 + (i * 7919 + i / 3) % (top - 30));
            // An index of -1 stands for the last sample. The two positions differ in each case, so
            // the second assignment never overwrites the first.
            samples[c.lowAt < 0 ? count - 1 : size_t(c.lowAt)] = c.bits == 8 ? 4 : 11;
            samples[c.highAt < 0 ? count - 1 : size_t(c.highAt)] = c.bits == 8 ? 251 : 65530;
            const uint16_t lowest = *std::min_element(samples.begin(), samples.end());
            const uint16_t highest = *std::max_element(samples.begin(), samples.end());
            const std::string path = dir + "/span.tif";
            TIFF* t = TIFFOpen(path.c_str(), "w");
            ASSERT_TRUE(t);
            TIFFSetField(t, TIFFTAG_IMAGEWIDTH, c.width);
            TIFFSetField(t, TIFFTAG_IMAGELENGTH, c.height);
            TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, uint16_t(c.bits));
            TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, uint16_t(1));
            TIFFSetField(t, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISBLACK);
            TIFFSetField(t, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
            // With rowsPerStrip equal to the height the whole image is one strip; with 8 rows a
            // strip, 999 rows make 125 strips, the last of them holding 7 rows.
            TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, c.rowsPerStrip);
            TIFFSetField(t, TIFFTAG_COMPRESSION, c.compression);
            // 8-bit rows are narrowed into this buffer before writing, since the samples are held
            // as 16-bit values for both depths.
            std::vector<uint8_t> bytes(size_t(c.width));
            for (uint32_t y = 0; y < c.height; ++y) {
                const uint16_t* row = samples.data() + size_t(y) * c.width;
                if (c.bits == 8) {
                    for (uint32_t x = 0; x < c.width; ++x)
                        bytes[x] = uint8_t(row[x]);
                    ASSERT_EQ(TIFFWriteScanline(t, bytes.data(), y, 0), 1);
                } else {
                    ASSERT_EQ(TIFFWriteScanline(t, const_cast<uint16_t*>(row), y, 0), 1);
                }
            }
            TIFFClose(t);
            const CORIMG image = StdFileLoad(main, path.c_str(), nullptr, nullptr);
            ASSERT_GE(image, 0);
            // The fit is requested after the load, not through the selection's Stretch, so the
            // result must be right whether the span was gathered while reading or is worked out
            // now.
            ASSERT_EQ(CorImgControl(image, COR_CTL_FIT_DISPLAY_RANGE, 1, 0, nullptr), 0);
            COR_DISPLAY_RANGE range {};
            ASSERT_EQ(CorImgControl(image, COR_CTL_DISPLAY_RANGE, 0, 0, &range), 0);
            EXPECT_EQ(range.low, lowest);
            EXPECT_EQ(range.high, highest);
            CorImgFree(image);
        }
}

// A pyramid: page 0 of 8 x 6 with two reduced-resolution sub-images of
// 4 x 3 and 2 x 2, as microscope and slide-scanner software write them.
TEST_F(Formats, ReducedResolutionSubImagesAreResolutionsToChooseFrom)
{
    const std::string path = dir + "/pyramid.tif";
    // An ASSERT inside a helper returns from the helper alone. This wrapper also stops the test,
    // so it does not go on with a file that was not fully written.
    ASSERT_NO_FATAL_FAILURE(docio_test::writePyramid(path));

    auto widthOf = [](CORIMG image) {
        WORD size[2] = {};
        CorImgControl(image, COR_CTL_SIZE, 0, 0, size);
        return int(size[0]);
    };
    const CORIMG first = StdFileLoad(main, path.c_str(), nullptr, nullptr);
    ASSERT_GE(first, 0);
    EXPECT_EQ(widthOf(first), 8);
    EXPECT_EQ(StdFileLoadSelection()->Pages, 1);
    EXPECT_EQ(StdFileLoadSelection()->SubImages, 2);
    WORD total = 0;
    ASSERT_EQ(CorImgGetData(first, -897, &total), 0);
    // The total counts the page and its reduced images together: 1 + 2 = 3.
    EXPECT_EQ(total, 3);

    StdFileLoadSelection()->Smallest = 1;
    const CORIMG smallest = StdFileLoad(main, path.c_str(), nullptr, nullptr);
    ASSERT_GE(smallest, 0);
    EXPECT_EQ(widthOf(smallest), 2);
    // The writer fills image n with one value, 10 x (n + 1), so the contents show which image was
    // loaded: 30 is the third, and the 2 x 2 image has 4 bytes.
    EXPECT_EQ(pixels(smallest), (std::vector<BYTE>(4, 30)));

    StdFileLoadSelection()->Ask = 0;
    // The choice counts from 1 for the full page, so 2 is the 4 x 3 image with 12 bytes of value
    // 20.
    StdFileLoadSelection()->ResolutionChoice = 2; // image 1: the first sub-image
    const CORIMG middle = StdFileLoad(main, path.c_str(), nullptr, nullptr);
    ASSERT_GE(middle, 0);
    EXPECT_EQ(widthOf(middle), 4);
    EXPECT_EQ(pixels(middle), (std::vector<BYTE>(12, 20)));
}

// The same pyramid with its reduced images in the main chain of directories,
// each marked as reduced resolution: they are sub-images, numbered as before.
TEST_F(Formats, ReducedResolutionImagesOfTheMainChainAreSubImages)
{
    const std::string path = dir + "/chained_pyramid.tif";
    // The last member `true` marks a directory as reduced resolution. Without that mark the three
    // directories would be three separate pages.
    ASSERT_NO_FATAL_FAILURE(docio_test::writeGreyTiff(path, {{8, 6}, {4, 3, 0, true}, {2, 2, 0, true}}));

    const CORIMG first = StdFileLoad(main, path.c_str(), nullptr, nullptr);
    ASSERT_GE(first, 0);
    EXPECT_EQ(pixels(first), (std::vector<BYTE>(48, 10)));
    EXPECT_EQ(StdFileLoadSelection()->Pages, 1);
    EXPECT_EQ(StdFileLoadSelection()->SubImages, 2);
    WORD total = 0;
    ASSERT_EQ(CorImgGetData(first, -897, &total), 0);
    EXPECT_EQ(total, 3);

    struct Case {
        LONG choice;
        size_t samples; // of the image chosen
        BYTE value;     // of its directory
    };
    // Choices 2 and 3 must pick the same images as in a file that keeps them as sub-images: 12
    // bytes of 20 and 4 bytes of 30.
    for (const Case& c : {Case {2, 4 * 3, 20}, Case {3, 2 * 2, 30}}) {
        SCOPED_TRACE(c.choice);
        StdFileLoadSelection()->Ask = 0;
        StdFileLoadSelection()->ResolutionChoice = c.choice;
        const CORIMG chosen = StdFileLoad(main, path.c_str(), nullptr, nullptr);
        ASSERT_GE(chosen, 0);
        EXPECT_EQ(pixels(chosen), (std::vector<BYTE>(c.samples, c.value)));
    }
}

TEST_F(Formats, AMissingResolutionReadsAs75Dpi)
{
    const std::string path = dir + "/nores.tif";
    TIFF* t = TIFFOpen(path.c_str(), "w");
    ASSERT_TRUE(t);
    // No resolution tag is set anywhere in this file, which is the point of the test.
    TIFFSetField(t, TIFFTAG_IMAGEWIDTH, 4);
    TIFFSetField(t, TIFFTAG_IMAGELENGTH, 2);
    TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, 1);
    TIFFSetField(t, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISBLACK);
    BYTE row[4] = {1, 2, 3, 4};
    for (uint32_t y = 0; y < 2; ++y)
        TIFFWriteScanline(t, row, y, 0);
    TIFFClose(t);
    const CORIMG image = StdFileLoad(main, path.c_str(), nullptr, nullptr);
    ASSERT_GE(image, 0);
    LONG x = 0, y = 0;
    CorImgControl(image, COR_CTL_RESOLUTION, 1, 0, &x);
    CorImgControl(image, COR_CTL_RESOLUTION, 2, 0, &y);
    // The expected value goes through the same conversion to dots per metre that the library uses,
    // so rounding cannot make the two differ.
    EXPECT_EQ(x, DpmFromDpi(75));
    EXPECT_EQ(y, DpmFromDpi(75));
}

// 16-bit colour with alpha is 8 bytes a pixel: a row buffer of width x 6
// bytes would be overrun.
TEST_F(Formats, regression_row_buffer_sized_from_the_file_row)
{
    const std::string path = dir + "/rgba16.tif";
    TIFF* t = TIFFOpen(path.c_str(), "w");
    ASSERT_TRUE(t);
    // A file row takes 33 x 8 = 264 bytes, whereas the loaded IMC_RGB48 row takes 33 x 6 = 198.
    const uint32_t w = 33, h = 3;
    TIFFSetField(t, TIFFTAG_IMAGEWIDTH, w);
    TIFFSetField(t, TIFFTAG_IMAGELENGTH, h);
    TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, 16);
    TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, 4);
    uint16_t extra = EXTRASAMPLE_UNASSALPHA;
    TIFFSetField(t, TIFFTAG_EXTRASAMPLES, 1, &extra);
    TIFFSetField(t, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
    TIFFSetField(t, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    std::vector<uint16_t> row(w * 4);
    for (uint32_t y = 0; y < h; ++y) {
        for (uint32_t i = 0; i < w * 4; ++i)
            row[i] = uint16_t(i % 4 == 3 ? 0xFFFF : i * 500 + y);
        TIFFWriteScanline(t, row.data(), y, 0);
    }
    TIFFClose(t);
    const CORIMG image = StdFileLoad(main, path.c_str(), nullptr, nullptr);
    ASSERT_GE(image, 0);
    ASSERT_EQ(imageClass(image), IMC_RGB48);
    const auto px = pixels(image);
    const auto* words = reinterpret_cast<const uint16_t*>(px.data());
    for (uint32_t y = 0; y < h; ++y)
        for (uint32_t x = 0; x < w; ++x)
            for (uint32_t c = 0; c < 3; ++c)
                ASSERT_EQ(words[(y * w + x) * 3 + c], uint16_t((x * 4 + c) * 500 + y)) << x << "," << y;
}

// A page that cannot be read ended the load with the frames read so far
// shown as the whole file.
TEST_F(Formats, regression_a_failed_frame_fails_the_load)
{
    const CORIMG image = makeImage(IMC_GRAY, 64, 64);
    const std::string path = dir + "/pages.tif";
    // The file is written through the module directly, because one LZW file with several pages is
    // needed and the image at hand has a single frame.
    CorFflFile f {};
    f.module = "pxftif32.dll";
    f.width = 64;
    f.height = 64;
    f.colorModel = CORFFL_MODEL_GREY;
    f.bitsPerSample = 8;
    f.compression = CORFFL_COMP_LZW;
    ASSERT_EQ(CorFflOpen(&f, path.c_str(), CORFFL_WRITE), 0);
    const auto px = pixels(image);
    for (int p = 0; p < 3; ++p) {
        if (p > 0) {
            // Moves on to the next page. It is called between pages and not before the first,
            // which the open has already begun.
            ASSERT_EQ(CorFflControl(&f, CORFFL_CTL_SELECT_IMAGE, 0, 0, nullptr), 0);
        }
        ASSERT_EQ(CorFflWriteRows(&f, px.data(), 64), 0);
    }
    // The result of closing is checked too, since a file may still be completed at that point.
    ASSERT_EQ(CorFflClose(&f), 0);
    // Page 2's coded strip overwritten with bytes no LZW coder writes.
    TIFF* t = TIFFOpen(path.c_str(), "r");
    ASSERT_TRUE(t);
    ASSERT_TRUE(TIFFSetDirectory(t, 2));
    // The place and length of the strip are read while the file is open. The damage then keeps the
    // byte count, so the directories and the first two pages stay intact and reading fails at page
    // 2 alone.
    const uint64_t offset = TIFFGetStrileOffset(t, 0), count = TIFFGetStrileByteCount(t, 0);
    TIFFClose(t);
    std::string bytes = readFile(path);
    for (uint64_t i = 0; i < count; ++i)
        bytes[size_t(offset + i)] = char(0xFF);
    std::ofstream(path, std::ios::binary) << bytes;

    vtsys::harness::clearShownMessageBoxes();
    EXPECT_LT(StdFileLoad(main, path.c_str(), nullptr, nullptr), 0);
    // Exactly one box: the failure is reported, and reported once, not again for each page or each
    // level of the call.
    EXPECT_EQ(vtsys::harness::shownMessageBoxes().size(), 1u);
}

} // namespace

TEST_F(Formats, GreyWithAPseudoColourTableSavesAsAPaletteImageAndLoadsBackGrey)
{
    const CORIMG image = CorImgCreate(4, 2, IMC_GRAY, 0);
    CORAREA area = CorImgOpenArea(image, COR_ACCESS_READWRITE, nullptr);
    const BYTE values[8] = {0, 1, 2, 255, 7, 8, 9, 10};
    // Row by row, so that the copy does not depend on how far apart the rows lie.
    std::memcpy(CorImgGetRowPtr(area, 0), values, 4);
    std::memcpy(CorImgGetRowPtr(area, 1), values + 4, 4);
    CorImgCloseArea(area);
    // 256 red, 256 green, 256 blue: entry i = (i, 255 - i, i / 2).
    auto* table = static_cast<BYTE*>(CorImgAlloc(0, 768));
    ASSERT_TRUE(table);
    for (int i = 0; i < 256; ++i) {
        table[i] = BYTE(i);
        table[256 + i] = BYTE(255 - i);
        table[512 + i] = BYTE(i / 2);
    }
    // What is handed over is the pointer, by its address. The size is therefore that of a pointer
    // and not the 768 bytes it leads to.
    ASSERT_EQ(CorImgSetData(image, &table, sizeof table, COR_TAG_LUT_PTR), 0);

    const std::string path = dir + "/pseudo.tif";
    ASSERT_EQ(save(image, path, "tif,6"), 0);
    // The file is a palette image whose palette is the table...
    CorFflFile file {};
    file.module = "pxftif32.dll";
    ASSERT_EQ(CorFflOpen(&file, path.c_str(), CORFFL_READ), 0);
    EXPECT_EQ(file.colorModel, CORFFL_MODEL_PALETTE);
    BYTE palette[768] = {};
    ASSERT_EQ(CorFflControl(&file, CORFFL_CTL_PALETTE, 0, 0, palette), 0);
    CorFflClose(&file);
    // A few entries show that the order is right: entry 127 must be (127, 128, 63). The complete
    // table is compared after loading.
    for (int i : {0, 1, 127, 255}) {
        EXPECT_EQ(palette[i * 3], i) << i;
        EXPECT_EQ(palette[i * 3 + 1], 255 - i) << i;
        EXPECT_EQ(palette[i * 3 + 2], i / 2) << i;
    }
    // ...and loads back as the grey image with its table.
    const CORIMG back = StdFileLoad(main, path.c_str(), nullptr, nullptr);
    ASSERT_GE(back, 0);
    ASSERT_EQ(imageClass(back), IMC_GRAY);
    // The grey values served as palette indices, so they must come back unchanged and not as the
    // luma of the table's colours.
    EXPECT_EQ(pixels(back), pixels(image));
    const BYTE* loaded = nullptr;
    ASSERT_EQ(CorImgGetData(back, COR_TAG_LUT_PTR, &loaded), 0);
    ASSERT_TRUE(loaded);
    // Compares contents, not addresses: the loaded image has to hold 768 equal bytes wherever its
    // table lies.
    EXPECT_EQ(std::vector<BYTE>(loaded, loaded + 768), std::vector<BYTE>(table, table + 768));

    // A format without palette images keeps the image grey.
    ASSERT_EQ(save(image, dir + "/pseudo.flf", "flf,0"), 0);
    const CORIMG flat = StdFileLoad(main, (dir + "/pseudo.flf").c_str(), nullptr, nullptr);
    ASSERT_GE(flat, 0);
    EXPECT_EQ(imageClass(flat), IMC_GRAY);
    EXPECT_EQ(pixels(flat), pixels(image));
}

TEST_F(Formats, GreyStoredAsBilevelFollowsTheMethodAndTheRequestedResolution)
{
    // An 8 x 4 ramp at 100 dpi: pixel x is x * 32 in every row.
    const CORIMG image = CorImgCreate(8, 4, IMC_GRAY, 0);
    CORAREA area = CorImgOpenArea(image, COR_ACCESS_READWRITE, nullptr);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 8; ++x)
            static_cast<BYTE*>(CorImgGetRowPtr(area, y))[x] = BYTE(x * 32);
    CorImgCloseArea(area);
    CorImgControl(image, COR_CTL_SET_RESOLUTION, 1, DpmFromDpi(100), nullptr);
    CorImgControl(image, COR_CTL_SET_RESOLUTION, 2, DpmFromDpi(100), nullptr);

    // The source values are 0, 32, ... 224. Threshold 128 turns x = 4 white, since 128 itself
    // counts as white; threshold 200 leaves 192 black and just 224 white. The size scales with the
    // requested resolution over the source's 100 dpi: 150 x 25 dpi gives 8 x 1.5 = 12 columns and
    // 4 / 4 = 1 row. A resolution of -1 keeps that of the image.
    struct Case {
        DWORD method, param;
        LONG dpiX, dpiY;
        WORD width, height;
        std::vector<BYTE> firstRow;
    } cases[] = {
        {0, 0, -1, -1, 8, 4, {0, 0, 0, 0, 255, 255, 255, 255}}, // threshold 128
        {0, 200, -1, -1, 8, 4, {0, 0, 0, 0, 0, 0, 0, 255}},     // threshold 200
        {0, 0, 50, 200, 4, 8, {0, 0, 255, 255}},                // every second pixel, rows twice
        {0, 0, 150, 25, 12, 1, {0, 0, 0, 0, 0, 0, 255, 255, 255, 255, 255, 255}},
    };
    for (const Case& c : cases) {
        // The parameter and the horizontal resolution together differ in each case, so no case
        // overwrites another's file.
        const std::string path = dir + "/bw" + std::to_string(c.param) + "_" + std::to_string(c.dpiX) + ".tif";
        SaveRequest request;
        InitSaveRequest(main, &request);
        std::strcpy(request.Path, path.c_str());
        request.FormatIndex = StdFileFormatIndexFromExt("tif");
        request.ImageClass = IMC_BILEVEL;
        request.Option = 5;
        request.BilevelMethod = c.method;
        request.BilevelParam = c.param;
        request.DpiX = c.dpiX;
        request.DpiY = c.dpiY;
        ASSERT_EQ(SaveImageFile(main, &request, image, nullptr, nullptr), 0) << path;
        const CORIMG back = StdFileLoad(main, path.c_str(), nullptr, nullptr);
        ASSERT_GE(back, 0) << path;
        WORD size[2] = {};
        CorImgControl(back, COR_CTL_SIZE, 0, 0, size);
        EXPECT_EQ(size[0], c.width) << path;
        EXPECT_EQ(size[1], c.height) << path;
        const auto grey = pixels(back);
        ASSERT_EQ(grey.size(), size_t(c.width) * c.height) << path;
        // All source rows are equal, so each row of the result must equal the first, however many
        // rows the scaling made.
        for (WORD y = 0; y < c.height; ++y)
            EXPECT_EQ(std::vector<BYTE>(grey.begin() + y * c.width, grey.begin() + (y + 1) * c.width), c.firstRow)
                << path << " row " << y;
        LONG x = 0, y = 0;
        CorImgControl(back, COR_CTL_RESOLUTION, 1, 0, &x);
        CorImgControl(back, COR_CTL_RESOLUTION, 2, 0, &y);
        // Where the case requests no resolution the file must still carry the source's 100 dpi.
        EXPECT_EQ(x, DpmFromDpi(c.dpiX > 0 ? c.dpiX : 100)) << path;
        EXPECT_EQ(y, DpmFromDpi(c.dpiY > 0 ? c.dpiY : 100)) << path;
        CorImgFree(back);
    }

    // A method the converter does not know: refused before the file is
    // touched.
    std::ofstream(dir + "/keep.tif") << "old";
    // A new request, so nothing of the cases above carries over. The class is a valid one and the
    // method alone causes the refusal.
    SaveRequest request;
    InitSaveRequest(main, &request);
    std::strcpy(request.Path, (dir + "/keep.tif").c_str());
    request.FormatIndex = StdFileFormatIndexFromExt("tif");
    request.ImageClass = IMC_BILEVEL;
    request.BilevelMethod = 9;
    EXPECT_EQ(SaveImageFile(main, &request, image, nullptr, nullptr), -5);
    EXPECT_EQ(readFile(dir + "/keep.tif"), "old");
}

namespace {

// A 16-bit grey file of another program, with or without tag 33446 (one
// LONG) saying that it holds square roots.
void writeSquareRootFile(const std::string& path, const std::vector<WORD>& samples, uint32_t width, long marker)
{
    TIFF* t = TIFFOpen(path.c_str(), "w");
    ASSERT_TRUE(t);
    // libtiff refuses to set a tag it does not know, so the field is registered on the open file
    // first.
    static const TIFFFieldInfo info[] = {{33446, 1, 1, TIFF_LONG, FIELD_CUSTOM, 1, 0, const_cast<char*>("MDScale")}};
    TIFFMergeFieldInfo(t, info, 1);
    const uint32_t height = uint32_t(samples.size() / width);
    TIFFSetField(t, TIFFTAG_IMAGEWIDTH, width);
    TIFFSetField(t, TIFFTAG_IMAGELENGTH, height);
    TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, 16);
    TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, 1);
    TIFFSetField(t, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISBLACK);
    // A negative marker leaves the tag out altogether, which differs from writing the value 0.
    if (marker >= 0) {
        // The tag is a 32-bit LONG passed through a variable argument list, where the type must
        // match exactly, hence the conversion from long.
        const uint32_t value = uint32_t(marker);
        TIFFSetField(t, 33446, value);
    }
    for (uint32_t y = 0; y < height; ++y)
        TIFFWriteScanline(t, const_cast<WORD*>(samples.data() + y * width), y, 0);
    TIFFClose(t);
}

} // namespace

TEST_F(Formats, SquareRootFilesLoadSquaredAndStretched)
{
    // The largest root is 200, and the stretch is relative to it: 200 becomes 65535, 100 becomes
    // 10000 x 65535 / 40000 = 16383.75 cut to 16383, and 7 becomes 80.28 cut to 80.
    const std::vector<WORD> roots = {0, 100, 200, 50, 7, 199};
    struct Case {
        const char* name;
        long marker;
        std::vector<WORD> loaded;
    } cases[] = {
        // s x s x 65535 / (200 x 200), truncated.
        {"roots.gel", 2, {0, 16383, 65535, 4095, 80, 64881}},
        {"roots.tif", 2, {0, 16383, 65535, 4095, 80, 64881}},
        {"other.tif", 3, roots},
        {"plain.tif", -1, roots},
    };
    for (const Case& c : cases) {
        const std::string path = dir + "/" + c.name;
        writeSquareRootFile(path, roots, 3, c.marker);
        const CORIMG image = StdFileLoad(main, path.c_str(), nullptr, nullptr);
        ASSERT_GE(image, 0) << c.name;
        ASSERT_EQ(imageClass(image), IMC_GRAY16) << c.name;
        const auto bytes = pixels(image);
        std::vector<WORD> samples(bytes.size() / 2);
        std::memcpy(samples.data(), bytes.data(), bytes.size());
        EXPECT_EQ(samples, c.loaded) << c.name;

        // Saved here, the squared samples load as they are.
        const std::string again = dir + "/again_" + c.name;
        // If the saved copy were still taken for square roots, its samples would be squared a
        // second time and the comparison below would fail.
        ASSERT_EQ(save(image, again, "tif,0"), 0) << c.name;
        const CORIMG back = StdFileLoad(main, again.c_str(), nullptr, nullptr);
        ASSERT_GE(back, 0);
        EXPECT_EQ(pixels(back), bytes) << c.name;
        CorImgFree(back);
        CorImgFree(image);
    }
}

namespace {

// A Zeiss LSM file of `pages` RGB pages, 4 x 2, whose first page carries a
// record naming `channels` channels (magic 0 writes a record that is not
// one).  Sample c of pixel (x, y) on page p is p x 100 + c x 30 + y x 4 + x,
// times 300 for 16-bit samples.
void writeLsm(const std::string& path, int pages, uint16_t bits, uint32_t channels, uint32_t magic = 0x0300494C,
    uint16_t compression = COMPRESSION_NONE)
{
    TIFF* t = TIFFOpen(path.c_str(), "w");
    ASSERT_TRUE(t);
    static const TIFFFieldInfo info[]
        = {{34412, TIFF_VARIABLE2, TIFF_VARIABLE2, TIFF_BYTE, FIELD_CUSTOM, 1, 1, const_cast<char*>("LsmInfo")}};
    // Registered with a count that is passed along, so `TIFFSetField` below takes the length first
    // and then the bytes.
    TIFFMergeFieldInfo(t, info, 1);
    for (int p = 0; p < pages; ++p) {
        TIFFSetField(t, TIFFTAG_IMAGEWIDTH, 4);
        TIFFSetField(t, TIFFTAG_IMAGELENGTH, 2);
        TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, bits);
        TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, 3);
        TIFFSetField(t, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
        TIFFSetField(t, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
        TIFFSetField(t, TIFFTAG_COMPRESSION, compression);
        if (p == 0) {
            // The mark is at byte 0 and the channel count at byte 20; the rest stays zero. Just
            // the first page gets the record, yet it applies to the pages that follow.
            std::vector<uint8_t> record(512, 0);
            std::memcpy(record.data(), &magic, 4); // little-endian host
            std::memcpy(record.data() + 20, &channels, 4);
            TIFFSetField(t, 34412, uint32_t(record.size()), record.data());
        }
        for (uint32_t y = 0; y < 2; ++y) {
            std::vector<uint16_t> row16(12);
            std::vector<uint8_t> row8(12);
            for (uint32_t x = 0; x < 4; ++x)
                for (uint32_t c = 0; c < 3; ++c) {
                    // For page 1, sample 2, y = 1, x = 3 this is 100 + 60 + 4 + 3 = 167, and 167 x
                    // 300 = 50100. With two pages, neither row type overflows.
                    const unsigned v = unsigned(p) * 100 + c * 30 + y * 4 + x;
                    row8[x * 3 + c] = uint8_t(v);
                    row16[x * 3 + c] = uint16_t(v * 300);
                }
            TIFFWriteScanline(t, bits == 8 ? static_cast<void*>(row8.data()) : row16.data(), y, 0);
        }
        // Ends the page, so the tags are set afresh at the top of the loop for the next one.
        TIFFWriteDirectory(t);
    }
    TIFFClose(t);
}

} // namespace

TEST_F(Formats, ChannelsOfAnLsmFileBecomeGreyFramesChannelByChannel)
{
    struct Case {
        const char* name;
        uint16_t bits;
        uint32_t named;
        LONG cls;
        int channels;
    } cases[] = {
        {"rgb8.lsm", 8, 3, IMC_GRAY, 3}, {"rgb16.lsm", 16, 2, IMC_GRAY16, 2}, // the third sample is no channel
        {"one.lsm", 8, 1, IMC_RGB, 1},                                        // one channel: colour stays colour
    };
    for (const Case& c : cases) {
        const std::string path = dir + "/" + c.name;
        writeLsm(path, 2, c.bits, c.named);
        const CORIMG image = SequenceFileLoadEx(main, -1, path.c_str(), nullptr, 0, -1, 1, 1, nullptr);
        ASSERT_GE(image, 0) << c.name;
        ASSERT_EQ(imageClass(image), c.cls) << c.name;
        LONG frames = 0;
        CorImgControl(image, COR_CTL_FRAME_COUNT, 0, 0, &frames);
        ASSERT_EQ(frames, 2 * c.channels) << c.name;
        // A single channel keeps its colour pages, so there are no separated samples to check.
        if (c.channels == 1)
            continue;
        for (int ch = 0; ch < c.channels; ++ch)
            for (int page = 0; page < 2; ++page) {
                // The frames run through all pages of channel 0, then of channel 1, and so on:
                // channel 1, page 1 is frame 1 x 2 + 1 = 3.
                CORAREA area = CorImgOpenFrameArea(image, COR_ACCESS_READ, nullptr, ch * 2 + page);
                ASSERT_TRUE(area);
                for (int y = 0; y < 2; ++y)
                    for (int x = 0; x < 4; ++x) {
                        const unsigned v = unsigned(page) * 100 + unsigned(ch) * 30 + unsigned(y) * 4 + unsigned(x);
                        const void* row = CorImgGetRowPtr(area, y);
                        const unsigned got
                            = c.bits == 8 ? static_cast<const BYTE*>(row)[x] : static_cast<const WORD*>(row)[x];
                        EXPECT_EQ(got, c.bits == 8 ? v : v * 300) << c.name << " channel " << ch << " page " << page;
                    }
                CorImgCloseArea(area);
            }
        CorImgFree(image);
    }
    // A file whose last page cannot be decoded (an acquisition cut short):
    // that page's channels load as zeros.
    const std::string cut = dir + "/cut.lsm";
    writeLsm(cut, 2, 8, 3, 0x0300494C, COMPRESSION_LZW);
    {
        TIFF* t = TIFFOpen(cut.c_str(), "r");
        ASSERT_TRUE(t);
        ASSERT_TRUE(TIFFSetDirectory(t, 1));
        uint64_t* offsets = nullptr;
        uint64_t* counts = nullptr;
        ASSERT_TRUE(TIFFGetField(t, TIFFTAG_STRIPOFFSETS, &offsets));
        ASSERT_TRUE(TIFFGetField(t, TIFFTAG_STRIPBYTECOUNTS, &counts));
        // The two arrays belong to libtiff, so the values are copied out before the file is
        // closed.
        const uint64_t at = offsets[0], n = counts[0];
        TIFFClose(t);
        // Opened for reading and writing, which keeps the rest of the file; a plain output stream
        // would empty it.
        std::fstream f(cut, std::ios::in | std::ios::out | std::ios::binary);
        f.seekp(std::streamoff(at));
        f << std::string(size_t(n), '\xFF');
    }
    vtsys::harness::clearShownMessageBoxes();
    const CORIMG partly = SequenceFileLoadEx(main, -1, cut.c_str(), nullptr, 0, -1, 1, 1, nullptr);
    ASSERT_GE(partly, 0);
    // Unlike a damaged page in an ordinary TIFF, which fails the load with a message, a damaged
    // page here is passed over silently.
    EXPECT_TRUE(vtsys::harness::shownMessageBoxes().empty());
    for (int ch = 0; ch < 3; ++ch)
        for (int page = 0; page < 2; ++page) {
            CORAREA area = CorImgOpenFrameArea(partly, COR_ACCESS_READ, nullptr, ch * 2 + page);
            ASSERT_TRUE(area);
            const BYTE* row = static_cast<const BYTE*>(CorImgGetRowPtr(area, 1));
            // The last pixel of row 1 on page 0 is 30 x channel + 7, so 67 for channel 2. On page
            // 1 the zero shows that the frames exist but were never filled.
            EXPECT_EQ(row[3], page == 0 ? 30 * ch + 4 + 3 : 0) << "channel " << ch << " page " << page;
            CorImgCloseArea(area);
        }

    // A split image reloads from its file: frame 3 (channel 1, page 1) as
    // it was.
    const std::string both = dir + "/reload.lsm";
    writeLsm(both, 2, 8, 3);
    const CORIMG split = SequenceFileLoadEx(main, -1, both.c_str(), nullptr, 0, -1, 1, 1, nullptr);
    ASSERT_GE(split, 0);
    // The pixel is changed first; otherwise a reload that did nothing would pass the check.
    CORAREA changed = CorImgOpenFrameArea(split, COR_ACCESS_READWRITE, nullptr, 3);
    static_cast<BYTE*>(CorImgGetRowPtr(changed, 0))[0] = 0;
    CorImgCloseArea(changed);
    // The reload fills the same image and returns its handle instead of making a new one.
    ASSERT_EQ(StdFileLoadInVri(main, both.c_str(), 0, split, nullptr), split);
    LONG splitFrames = 0;
    CorImgControl(split, COR_CTL_FRAME_COUNT, 0, 0, &splitFrames);
    EXPECT_EQ(splitFrames, 6);
    CORAREA again = CorImgOpenFrameArea(split, COR_ACCESS_READ, nullptr, 3);
    // Page 1, channel 1, pixel (0, 0) is 100 + 30 = 130.
    EXPECT_EQ(static_cast<const BYTE*>(CorImgGetRowPtr(again, 0))[0], 130);
    CorImgCloseArea(again);

    // A record without the LSM mark splits nothing.
    writeLsm(dir + "/nomark.lsm", 1, 8, 3, 0x12345678);
    const CORIMG plain = StdFileLoad(main, (dir + "/nomark.lsm").c_str(), nullptr, nullptr);
    ASSERT_GE(plain, 0);
    EXPECT_EQ(imageClass(plain), IMC_RGB);
}

namespace {

// A stream source over bytes in memory: one slot at a time.
struct MemoryStream {
    std::string bytes;
    size_t position = 0;
    bool open = false;
};
// After opening, the callbacks receive a slot number and not the source, so the stream opened last
// is remembered here. One stream at a time can be served.
MemoryStream* g_stream = nullptr;

// Returns slot 0, or -1 when the stream is missing or already open. Each opening starts again at
// the first byte, so finding the format and then loading can use the same source.
LONG streamOpen(CorFflStreamSource* source, LONG, LONG)
{
    g_stream = static_cast<MemoryStream*>(source->stream);
    if (!g_stream || g_stream->open)
        return -1;
    g_stream->open = true;
    g_stream->position = 0;
    return 0;
}
LONG streamClose(LONG slot)
{
    if (slot != 0 || !g_stream || !g_stream->open)
        return -1;
    g_stream->open = false;
    return 0;
}
// Near the end it returns fewer bytes than asked for, and 0 at the end. A negative count is
// refused first, because it would turn into a huge size in the conversion.
LONG streamRead(LONG slot, void* buffer, LONG count)
{
    if (slot != 0 || !g_stream || !g_stream->open || count < 0)
        return -1;
    const size_t n = std::min(size_t(count), g_stream->bytes.size() - g_stream->position);
    std::memcpy(buffer, g_stream->bytes.data() + g_stream->position, n);
    g_stream->position += n;
    return LONG(n);
}
// The source is for reading; a write always reports failure.
LONG streamWrite(LONG, const void*, LONG)
{
    return -1;
}
// Origin 0 counts from the start, 1 from the current position, anything else from the end. A
// target before the start or past the end is refused and leaves the position as it was; the end
// itself is allowed. Returns the new position.
LONG streamSeek(LONG slot, LONG offset, LONG origin)
{
    if (slot != 0 || !g_stream || !g_stream->open)
        return -1;
    const long long base = origin == 0 ? 0
        : origin == 1                  ? (long long)g_stream->position
                                       : (long long)g_stream->bytes.size();
    const long long to = base + offset;
    if (to < 0 || to > (long long)g_stream->bytes.size())
        return -1;
    g_stream->position = size_t(to);
    return LONG(to);
}

} // namespace

TEST_F(Formats, ImageFilesHeldInMemoryLoadAsFromDisk)
{
    struct Case {
        const char* name;
        LONG cls;
        const char* format; // null: found from the bytes
        bool exact;
    } cases[] = {
        {"mem.tif", IMC_RGB48, nullptr, true},
        {"mem.jpg", IMC_RGB, nullptr, false},
        {"named.tif", IMC_GRAY, "tif", true},
    };
    for (const Case& c : cases) {
        const CORIMG image = makeImage(c.cls, 24, 16);
        const std::string path = dir + "/" + c.name;
        ASSERT_EQ(save(image, path, c.exact ? "tif,6" : "jpg,8"), 0) << c.name;
        const CORIMG fromDisk = StdFileLoad(main, path.c_str(), nullptr, nullptr);
        ASSERT_GE(fromDisk, 0);

        MemoryStream stream {readFile(path)};
        CorFflStreamSource source {streamOpen, streamClose, streamRead, streamWrite, streamSeek, &stream};
        // This opens and must also close the stream: `streamOpen` refuses a stream left open, so
        // the load that follows would fail.
        EXPECT_STREQ(StdFileFormatFromMemory(&source), c.exact ? "tif" : "jpg") << c.name;
        const CORIMG fromMemory = SequenceMemoryLoad(main, -1, &source, c.format, 0, -1, nullptr);
        ASSERT_GE(fromMemory, 0) << c.name;
        EXPECT_FALSE(stream.open) << "the slot is closed again";
        EXPECT_EQ(imageClass(fromMemory), c.cls) << c.name;
        // Preset to a visible character, so that an empty name below proves the call wrote one.
        char name[COR_MAX_PATH] = "?";
        CorImgControl(fromMemory, COR_CTL_FILE_NAME, 0, sizeof name, name);
        EXPECT_STREQ(name, "") << "no file behind it";
        // The load from disk is the measure, since it holds for the lossy JPEG too: both ways have
        // to decode the same bytes to the same pixels.
        EXPECT_EQ(pixels(fromMemory), pixels(fromDisk)) << c.name;
        if (c.exact) {
            EXPECT_EQ(pixels(fromMemory), pixels(image)) << c.name;
        }
        CorImgFree(fromMemory);
        CorImgFree(fromDisk);
        CorImgFree(image);
    }

    // Bytes of no format: reported, -1; a stream that cannot be opened.
    MemoryStream junk {std::string(300, 'x')};
    CorFflStreamSource source {streamOpen, streamClose, streamRead, streamWrite, streamSeek, &junk};
    EXPECT_EQ(StdFileFormatFromMemory(&source), nullptr);
    vtsys::harness::clearShownMessageBoxes();
    // With no format named, it has to be found from the bytes, which fails with a single message.
    EXPECT_EQ(SequenceMemoryLoad(main, -1, &source, nullptr, 0, -1, nullptr), -1);
    EXPECT_EQ(vtsys::harness::shownMessageBoxes().size(), 1u);
    // With the format named the detection is skipped, and the TIFF reading itself has to reject
    // the bytes.
    EXPECT_LT(SequenceMemoryLoad(main, -1, &source, "tif", 0, -1, nullptr), 0);
    junk.open = true; // taken: the source's open fails
    EXPECT_LT(SequenceMemoryLoad(main, -1, &source, "tif", 0, -1, nullptr), 0);
}

TEST_F(Formats, TheStatusBarSaysTheFileIsAnalysedWhileAProgressIsShown)
{
    const CORIMG image = makeImage(IMC_GRAY, 8, 4);
    const std::string path = dir + "/status.tif";
    ASSERT_EQ(save(image, path, "tif,0"), 0);
    // Emptied after the save, so that just the texts of the loads are compared.
    statusTexts().clear();
    const CORIMG quiet = StdFileLoad(main, path.c_str(), nullptr, nullptr);
    ASSERT_GE(quiet, 0);
    EXPECT_TRUE(statusTexts().empty());
    const CORIMG shown = StdFileLoad(main, path.c_str(), nullptr, [](int, LPARAM, LPARAM, LPARAM) -> int { return 0; });
    ASSERT_GE(shown, 0);
    // A progress callback is what makes the difference between the two loads. The empty second
    // text clears the status bar again.
    EXPECT_EQ(statusTexts(), (std::vector<std::string> {"Analysing the file...", ""}));
}

TEST_F(Formats, PagesAfterOneTheModuleCannotReadAreLeftOut)
{
    // Two 8-bit grey pages, then one of floating-point colour, which no
    // image class holds.
    const std::string path = dir + "/tail.tif";
    TIFF* t = TIFFOpen(path.c_str(), "w");
    ASSERT_TRUE(t);
    for (int p = 0; p < 3; ++p) {
        const bool odd = p == 2;
        TIFFSetField(t, TIFFTAG_IMAGEWIDTH, 4);
        TIFFSetField(t, TIFFTAG_IMAGELENGTH, 2);
        TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, odd ? 32 : 8);
        TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, odd ? 3 : 1);
        TIFFSetField(t, TIFFTAG_PHOTOMETRIC, odd ? PHOTOMETRIC_RGB : PHOTOMETRIC_MINISBLACK);
        TIFFSetField(t, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
        if (odd)
            TIFFSetField(t, TIFFTAG_SAMPLEFORMAT, SAMPLEFORMAT_IEEEFP);
        // The third page needs 4 pixels x 3 samples x 4 bytes = 48 bytes a row, the others 4. The
        // fill is 1, 11 and 21, so the 11 expected in frame 1 identifies the second page.
        std::vector<uint8_t> row(odd ? 4 * 3 * 4 : 4, uint8_t(10 * p + 1));
        for (uint32_t y = 0; y < 2; ++y)
            TIFFWriteScanline(t, row.data(), y, 0);
        TIFFWriteDirectory(t);
    }
    TIFFClose(t);

    // Asking for the rest of the file (-1) and asking for three pages by number must both end with
    // the two readable ones.
    for (LONG count : {-1L, 3L}) {
        const CORIMG image = SequenceFileLoadEx(main, -1, path.c_str(), nullptr, 0, count, 1, 1, nullptr);
        ASSERT_GE(image, 0) << count;
        LONG frames = 0;
        CorImgControl(image, COR_CTL_FRAME_COUNT, 0, 0, &frames);
        EXPECT_EQ(frames, 2) << count;
        WORD total = 0;
        ASSERT_EQ(CorImgGetData(image, -897, &total), 0);
        // The total leaves the unreadable page out as well, so it agrees with the number of
        // frames.
        EXPECT_EQ(total, 2) << count;
        CORAREA area = CorImgOpenFrameArea(image, COR_ACCESS_READ, nullptr, 1);
        EXPECT_EQ(static_cast<const BYTE*>(CorImgGetRowPtr(area, 0))[0], 11);
        CorImgCloseArea(area);
        CorImgFree(image);
    }
}

namespace {

// A 16-bit file with a camera parameter record whose bit depth entry (10033)
// is `depth`, in little- or big-endian byte order.
void writeCameraFile(const std::string& path, uint16_t samples, uint32_t depth, bool bigEndian)
{
    // In libtiff's mode string "b" after "w" asks for big-endian and "l" for little-endian order.
    TIFF* t = TIFFOpen(path.c_str(), bigEndian ? "wb" : "wl");
    ASSERT_TRUE(t);
    static const TIFFFieldInfo info[] = {
        {34987, TIFF_VARIABLE2, TIFF_VARIABLE2, TIFF_BYTE, FIELD_CUSTOM, 1, 1, const_cast<char*>("CameraMark")},
        {34988, TIFF_VARIABLE2, TIFF_VARIABLE2, TIFF_BYTE, FIELD_CUSTOM, 1, 1, const_cast<char*>("CameraRecord")},
    };
    TIFFMergeFieldInfo(t, info, 2);
    TIFFSetField(t, TIFFTAG_IMAGEWIDTH, 3);
    TIFFSetField(t, TIFFTAG_IMAGELENGTH, 1);
    TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, 16);
    TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, samples);
    TIFFSetField(t, TIFFTAG_PHOTOMETRIC, samples == 3 ? PHOTOMETRIC_RGB : PHOTOMETRIC_MINISBLACK);
    TIFFSetField(t, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    const uint8_t mark = 1;
    TIFFSetField(t, 34987, uint32_t(1), &mark);
    // One entry in the file's byte order: count, then {id, 2 bytes, u32, value}.
    std::vector<uint8_t> record(2 + 12, 0);
    // The record is stored as plain bytes, which libtiff does not swap, so the writer has to order
    // them to match the file. A depth of 12 in 4 bytes becomes 0C 00 00 00 or 00 00 00 0C.
    auto put = [&](size_t at, uint32_t v, int bytes) {
        for (int i = 0; i < bytes; ++i)
            record[at + size_t(bigEndian ? bytes - 1 - i : i)] = uint8_t(v >> (8 * i));
    };
    put(0, 1, 2);
    put(2, 10033, 2);
    // The entry begins at byte 2, so its value lies 2 + 2 + 2 + 4 = 10 bytes in. The fields
    // between stay zero.
    put(10, depth, 4);
    TIFFSetField(t, 34988, uint32_t(record.size()), record.data());
    std::vector<uint16_t> row(size_t(3) * samples, 4000);
    TIFFWriteScanline(t, row.data(), 0, 0);
    TIFFClose(t);
}

} // namespace

TEST_F(Formats, ACameraRecordOfTwelveBitsLoadsTwelveBitClasses)
{
    struct Case {
        uint16_t samples;
        uint32_t depth;
        bool bigEndian;
        LONG cls;
    } cases[] = {
        {1, 12, false, IMC_GRAY12},
        {1, 12, true, IMC_GRAY12},
        {1, 10, false, IMC_GRAY12},
        {1, 16, false, IMC_GRAY16},
        {1, 16, true, IMC_GRAY16},
        {3, 12, false, IMC_RGB36},
        {3, 14, true, IMC_RGB48},
    };
    int n = 0;
    for (const Case& c : cases) {
        const std::string path = dir + "/camera" + std::to_string(n++) + ".tif";
        writeCameraFile(path, c.samples, c.depth, c.bigEndian);
        const CORIMG image = StdFileLoad(main, path.c_str(), nullptr, nullptr);
        ASSERT_GE(image, 0) << path;
        EXPECT_EQ(imageClass(image), c.cls) << path;
        const auto bytes = pixels(image);
        ASSERT_GE(bytes.size(), 2u);
        // The sample 4000 is 0x0FA0, held as A0 0F in memory. It must come back unscaled whatever
        // depth the record names, and in native order from a big-endian file too.
        EXPECT_EQ(bytes[0] | bytes[1] << 8, 4000) << path;
        CorImgFree(image);
    }
}

TEST_F(Formats, ASequenceLeavesItsReducedResolutionImagesOut)
{
    // Two 8 x 6 pages; the first has a 4 x 3 reduced-resolution image.
    const std::string path = dir + "/pages_and_pyramid.tif";
    ASSERT_NO_FATAL_FAILURE(docio_test::writeGreyTiff(path, {{8, 6, 1}, {4, 3, 0, true}, {8, 6}}));

    const CORIMG image = SequenceFileLoadEx(main, -1, path.c_str(), nullptr, 0, -1, 1, 1, nullptr);
    ASSERT_GE(image, 0);
    EXPECT_EQ(StdFileLoadSelection()->Pages, 2);
    EXPECT_EQ(StdFileLoadSelection()->SubImages, 1);
    // The reduced image is counted under SubImages but takes no part in the total, because a
    // sequence would otherwise mix frames of different sizes.
    EXPECT_EQ(StdFileLoadSelection()->TotalImages, 2);
    LONG frames = 0;
    CorImgControl(image, COR_CTL_FRAME_COUNT, 0, 0, &frames);
    EXPECT_EQ(frames, 2);
    WORD total = 0;
    ASSERT_EQ(CorImgGetData(image, -897, &total), 0);
    EXPECT_EQ(total, 2);
    CORAREA area = CorImgOpenFrameArea(image, COR_ACCESS_READ, nullptr, 1);
    // The value 30 belongs to the third image written, so frame 1 is the second page and not the
    // reduced image between them.
    EXPECT_EQ(static_cast<const BYTE*>(CorImgGetRowPtr(area, 0))[0], 30);
    CorImgCloseArea(area);
}

namespace {

// A 3 x 2 TIFF of another program whose rows the loader converts on their
// way into the image.
struct ForeignRows {
    const char* name;
    uint16_t bits, samplesPerPixel, photometric, sampleFormat;
    std::vector<uint32_t> samples; // as written, row by row
    LONG cls;
    std::vector<BYTE> loaded; // the image's pixel bytes, row by row
};

void writeForeignRows(const std::string& path, const ForeignRows& c)
{
    TIFF* t = TIFFOpen(path.c_str(), "w");
    ASSERT_TRUE(t);
    const uint32_t width = 3, height = 2;
    TIFFSetField(t, TIFFTAG_IMAGEWIDTH, width);
    TIFFSetField(t, TIFFTAG_IMAGELENGTH, height);
    TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, c.bits);
    TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, c.samplesPerPixel);
    TIFFSetField(t, TIFFTAG_PHOTOMETRIC, c.photometric);
    TIFFSetField(t, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(t, TIFFTAG_SAMPLEFORMAT, c.sampleFormat);
    // The fourth sample is declared as alpha; the photometric type accounts for just three.
    if (c.samplesPerPixel == 4) {
        const uint16_t extra[1] = {EXTRASAMPLE_UNASSALPHA};
        TIFFSetField(t, TIFFTAG_EXTRASAMPLES, 1, extra);
    }
    std::vector<uint16_t> map(256);
    if (c.photometric == PHOTOMETRIC_PALETTE) {
        // A grey ramp running backwards: index i shows grey 255 - i.
        for (int i = 0; i < 256; ++i)
            map[size_t(i)] = uint16_t((255 - i) * 257);
        TIFFSetField(t, TIFFTAG_COLORMAP, map.data(), map.data(), map.data());
    }
    const size_t rowSamples = size_t(width) * c.samplesPerPixel;
    for (uint32_t y = 0; y < height; ++y) {
        // Anything other than 8 bits is written as 4-byte values, so the samples here have to be 8
        // or 32 bits for the row length to fit.
        std::vector<BYTE> row(rowSamples * c.bits / 8);
        for (size_t i = 0; i < rowSamples; ++i) {
            const uint32_t v = c.samples[y * rowSamples + i];
            if (c.bits == 8)
                row[i] = BYTE(v);
            else
                std::memcpy(row.data() + i * 4, &v, 4);
        }
        ASSERT_EQ(TIFFWriteScanline(t, row.data(), y, 0), 1);
    }
    TIFFClose(t);
}

// Gives the bytes of the floats, so that expected values compare exactly with those from `pixels`.
std::vector<BYTE> floatBytes(const std::vector<float>& values)
{
    std::vector<BYTE> bytes(values.size() * 4);
    std::memcpy(bytes.data(), values.data(), bytes.size());
    return bytes;
}

} // namespace

// Rows of other programs' forms land converted: a grey palette maps each
// index through it, a fourth (alpha) sample of colour is dropped, and 32-bit
// unsigned integers become floats of the same value.
TEST_F(Formats, ForeignRowFormsLoadConvertedSampleBySample)
{
    // Index 200 shows grey 55. The 32-bit values are chosen to be exact as floats: 70000 does not
    // fit 16 bits, 16777216 is 2 to the power 24, and 4000000000 is above the signed 32-bit range,
    // so reading it as signed would give a negative number.
    const ForeignRows cases[] = {
        {"greypalette.tif", 8, 1, PHOTOMETRIC_PALETTE, SAMPLEFORMAT_UINT, {0, 1, 2, 200, 254, 255}, IMC_GRAY,
            {255, 254, 253, 55, 1, 0}},
        {"rgba.tif", 8, 4, PHOTOMETRIC_RGB, SAMPLEFORMAT_UINT,
            {10, 20, 30, 255, 11, 21, 31, 0, 12, 22, 32, 128, 40, 50, 60, 1, 41, 51, 61, 2, 42, 52, 62, 3}, IMC_RGB,
            {10, 20, 30, 11, 21, 31, 12, 22, 32, 40, 50, 60, 41, 51, 61, 42, 52, 62}},
        {"uint32.tif", 32, 1, PHOTOMETRIC_MINISBLACK, SAMPLEFORMAT_UINT, {0, 1, 70000, 16777216, 4000000000u, 3},
            IMC_FLOAT, floatBytes({0.0f, 1.0f, 70000.0f, 16777216.0f, 4000000000.0f, 3.0f})},
    };
    for (const ForeignRows& c : cases) {
        const std::string path = dir + "/" + c.name;
        writeForeignRows(path, c);
        const CORIMG image = StdFileLoad(main, path.c_str(), nullptr, nullptr);
        ASSERT_GE(image, 0) << c.name;
        EXPECT_EQ(imageClass(image), c.cls) << c.name;
        EXPECT_EQ(pixels(image), c.loaded) << c.name;
        CorImgFree(image);
    }
}
