// The DM3 handle interface: handles independent, consecutive and never
// reused, the handles of a closed file's images dead at once, the status of
// every wrong number, buffers one element short left untouched, and files
// that cannot be opened answered with words that say why.
#include "dm3model_support.h"

#include <unistd.h>

#include <climits>
#include <fstream>

namespace {

using dm3model_test::Dm3File;
using dm3model_test::Dm3Image;
using dm3model_test::generate;
using vtfmt::dm3::dm3LastOpenError;

// googletest makes a new object of this class for each test, so no path or file passes from one
// test to the next. Only the handle counters, which belong to the process, carry on from test to
// test.
class Dm3HandleTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The running test's name is part of the folder's name, so the child process started
        // further down, which runs a test of another name, works in a folder of its own.
        m_dir = format_test::freshDir(
            std::string("dm3handles_") + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    }
    // The tests count on these numbers: image 0 is 6 x 4 of a 2-byte type, so 48 bytes, with two
    // axis units and a description of 11 characters; image 1 is 3 x 2 and has neither description
    // nor calibrations. A second call in one test writes the same path again.
    std::string twoImages()
    {
        return generate(m_dir, "two", R"({"images": [{"dims": [6, 4], "type": 10, "units": ["nm", "nm"],
            "scale": [1, 1], "origin": [0, 0], "brightness": {"units": "counts", "scale": 1, "origin": 0},
            "description": "first image"}, {"dims": [3, 2], "type": 2}]})");
    }
    std::string m_dir;
};

TEST_F(Dm3HandleTest, SameFileTwiceGivesIndependentHandles)
{
    const std::string path = twoImages();
    DWORD a = 0, b = 0;
    ASSERT_EQ(dm3model_test::openDm3(path, &a), DM3_OK);
    ASSERT_EQ(dm3model_test::openDm3(path, &b), DM3_OK);
    EXPECT_NE(a, b);
    DWORD imageA = 0, imageB = 0;
    ASSERT_EQ(Dm3GetImage(a, 0, &imageA), DM3_OK);
    ASSERT_EQ(Dm3GetImage(b, 0, &imageB), DM3_OK);
    EXPECT_NE(imageA, imageB);

    // imageA has not been released when its file closes, so the close itself has to end it.
    ASSERT_EQ(Dm3CloseFile(a), DM3_OK);
    // The closed file's image is gone at once, for every call.
    Dm3ImageRecord record {};
    // 6 * 4 * 2 = 48 bytes, exactly what image 0 needs, so the later read of imageB has no spare
    // room.
    std::vector<uint8_t> buffer(48);
    uint64_t written = 0;
    uint16_t text[64];
    DWORD length = 0, counts[2] = {};
    EXPECT_EQ(Dm3GetImageInfo(imageA, &record), DM3_BAD_HANDLE);
    EXPECT_EQ(Dm3ReadImageData(imageA, buffer.data(), buffer.size(), &written), DM3_BAD_HANDLE);
    EXPECT_EQ(Dm3GetImageText(imageA, DM3_TEXT_DESCRIPTION, text, 64, &length, 0), DM3_BAD_HANDLE);
    EXPECT_EQ(Dm3ReleaseImage(imageA), DM3_BAD_HANDLE);
    EXPECT_EQ(Dm3GetImageCount(a, counts), DM3_BAD_HANDLE);
    EXPECT_EQ(Dm3GetImage(a, 0, &imageA), DM3_BAD_HANDLE);
    EXPECT_EQ(Dm3CloseFile(a), DM3_BAD_HANDLE);

    // The other open of the same file goes on.
    ASSERT_EQ(Dm3GetImageInfo(imageB, &record), DM3_OK);
    EXPECT_EQ(record.dimensions[0], 6u);
    ASSERT_EQ(Dm3ReadImageData(imageB, buffer.data(), buffer.size(), &written), DM3_OK);
    EXPECT_EQ(written, 48u);
    ASSERT_EQ(Dm3GetImageText(imageB, DM3_TEXT_DESCRIPTION, text, 64, &length, 0), DM3_OK);
    // The interface gives a length and promises no closing zero, so the string is built from both.
    EXPECT_EQ(std::u16string(reinterpret_cast<char16_t*>(text), length), u"first image");
    ASSERT_EQ(Dm3GetImageCount(b, counts), DM3_OK);
    EXPECT_EQ(counts[0], 2u);
    EXPECT_EQ(Dm3ReleaseImage(imageB), DM3_OK);
    EXPECT_EQ(Dm3ReleaseImage(imageB), DM3_BAD_HANDLE);
    EXPECT_EQ(Dm3CloseFile(b), DM3_OK);
}

TEST_F(Dm3HandleTest, HandlesAreConsecutiveAndUsedUpByFailures)
{
    const std::string path = twoImages();
    DWORD first = 0, second = 0, third = 0;
    ASSERT_EQ(dm3model_test::openDm3(path, &first), DM3_OK);
    ASSERT_EQ(Dm3CloseFile(first), DM3_OK);
    ASSERT_EQ(dm3model_test::openDm3(path, &second), DM3_OK);
    EXPECT_EQ(second, first + 1); // not the closed one again
    DWORD unused = 0;
    // The two failing opens take second + 1 and second + 2, although neither gives its number to
    // the caller.
    EXPECT_EQ(dm3model_test::openDm3(m_dir + "/missing.dm3", &unused), DM3_CANNOT_OPEN);
    EXPECT_EQ(Dm3OpenFile(reinterpret_cast<const uint16_t*>(u""), &unused), DM3_CANNOT_OPEN);
    ASSERT_EQ(dm3model_test::openDm3(path, &third), DM3_OK);
    EXPECT_EQ(third, second + 3); // both failed opens used a handle up

    // Images have a counter of their own, shared by all open files: i2 comes from one file and i3
    // from another, yet both lie in one row of numbers.
    DWORD i1 = 0, i2 = 0, i3 = 0;
    ASSERT_EQ(Dm3GetImage(second, 0, &i1), DM3_OK);
    ASSERT_EQ(Dm3ReleaseImage(i1), DM3_OK);
    ASSERT_EQ(Dm3GetImage(second, 0, &i2), DM3_OK);
    EXPECT_EQ(i2, i1 + 1);
    // Number 2 is one past the last image. This failure and the next one, with an unknown file,
    // take i2 + 1 and i2 + 2, so the image of the third file gets i2 + 3.
    EXPECT_EQ(Dm3GetImage(second, 2, &unused), DM3_BAD_IMAGE);
    EXPECT_EQ(Dm3GetImage(12345678, 0, &unused), DM3_BAD_HANDLE);
    ASSERT_EQ(Dm3GetImage(third, 1, &i3), DM3_OK);
    EXPECT_EQ(i3, i2 + 3);
    // Closing one file releases only its own images.
    ASSERT_EQ(Dm3CloseFile(second), DM3_OK);
    Dm3ImageRecord record {};
    // The caller never released i2; the close of its file ended it, while i3 hangs on the file
    // still open.
    EXPECT_EQ(Dm3GetImageInfo(i2, &record), DM3_BAD_HANDLE);
    EXPECT_EQ(Dm3GetImageInfo(i3, &record), DM3_OK);
    EXPECT_EQ(Dm3CloseFile(third), DM3_OK);
    EXPECT_EQ(Dm3GetImageInfo(i3, &record), DM3_BAD_HANDLE);
}

// Run only in a process of its own (below): there the first handles are 1.
TEST_F(Dm3HandleTest, DISABLED_FirstHandlesOfAProcess)
{
    const std::string path = twoImages();
    DWORD file = 0, image = 0;
    ASSERT_EQ(dm3model_test::openDm3(path, &file), DM3_OK);
    // Holds only when nothing was opened earlier in the process. The image handle below is 1 as
    // well, since files and images are counted apart.
    EXPECT_EQ(file, 1u);
    ASSERT_EQ(Dm3GetImage(file, 0, &image), DM3_OK);
    EXPECT_EQ(image, 1u);
    Dm3CloseFile(file);
}

// Starts this same program again with a filter for the disabled test above, for in this process
// other tests may already have used up handles. The test's name stands in the filter as text, so
// the two must be changed together.
TEST_F(Dm3HandleTest, FirstFileAndImageHandleOfAProcessAreOne)
{
    // readlink writes no closing zero; the zero-filled array and the one byte held back keep self
    // a proper string.
    char self[PATH_MAX] = {};
    ASSERT_GT(readlink("/proc/self/exe", self, sizeof self - 1), 0);
    const std::string said = format_test::commandOutput(dm3model_test::shellQuoted(self)
        + " --gtest_also_run_disabled_tests --gtest_filter=Dm3HandleTest.DISABLED_FirstHandlesOfAProcess"
          " </dev/null 2>&1");
    // The printed words decide, not an exit status. A filter that matched nothing would report 0
    // tests and fail here.
    EXPECT_NE(said.find("[  PASSED  ] 1 test"), std::string::npos) << said;
}

TEST_F(Dm3HandleTest, ImageNumbersFromTheCount)
{
    const std::string none = generate(m_dir, "none", R"({"images": []})");
    const std::string onlyThumb = generate(m_dir, "thumb", R"({"images": [{"dims": [2, 2], "type": 6}],
                                                              "thumbnails": [0]})");
    const std::string two = twoImages();
    // images is both the expected count and the first number past the last image: 0 is already
    // wrong for a file without images, 2 for the file with two.
    struct Case {
        std::string path;
        DWORD images;
    } const cases[] = {{none, 0}, {onlyThumb, 0}, {two, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        Dm3File file(c.path);
        ASSERT_EQ(file.status, DM3_OK);
        EXPECT_EQ(file.images(), c.images);
        DWORD image = 0;
        EXPECT_EQ(Dm3GetImage(file.handle, c.images, &image), DM3_BAD_IMAGE);
        // Taken as a signed number this would be -1 and lie below every count.
        EXPECT_EQ(Dm3GetImage(file.handle, 0xFFFFFFFF, &image), DM3_BAD_IMAGE);
    }
}

TEST_F(Dm3HandleTest, ReadBufferOneByteShortIsLeftUntouched)
{
    Dm3File file(twoImages());
    ASSERT_EQ(file.status, DM3_OK);
    Dm3Image image(file.handle, 0); // 6 x 4 unsigned 16-bit
    ASSERT_EQ(image.status, DM3_OK);
    // A known filling, so that even a partial copy made before the refusal would show.
    std::vector<uint8_t> buffer(48, 0xAB);
    uint64_t written = 77;
    EXPECT_EQ(Dm3ReadImageData(image.handle, buffer.data(), 47, &written), DM3_SMALL_BUFFER);
    EXPECT_EQ(written, 77u);
    for (uint8_t b : buffer)
        ASSERT_EQ(b, 0xAB);
    // Enough room is claimed but there is no buffer; the status is the one for a buffer that is
    // too short.
    EXPECT_EQ(Dm3ReadImageData(image.handle, nullptr, 48, &written), DM3_SMALL_BUFFER);
    ASSERT_EQ(Dm3ReadImageData(image.handle, buffer.data(), 48, &written), DM3_OK);
    EXPECT_EQ(written, 48u);
    uint16_t second;
    std::memcpy(&second, buffer.data() + 2, 2);
    EXPECT_EQ(second, 3u); // the generator's ramp: 3 per step along a row
}

TEST_F(Dm3HandleTest, TextKindsAxesAndCapacities)
{
    Dm3File file(twoImages());
    ASSERT_EQ(file.status, DM3_OK);
    Dm3Image image(file.handle, 0);
    ASSERT_EQ(image.status, DM3_OK);
    uint16_t text[32];
    DWORD length = 99;
    // A two-dimensional image has axes 0 and 1, so 2 is the first wrong one.
    EXPECT_EQ(Dm3GetImageText(image.handle, DM3_TEXT_AXIS_UNITS, text, 32, &length, 2), DM3_BAD_AXIS);
    EXPECT_EQ(Dm3GetImageText(image.handle, DM3_TEXT_AXIS_UNITS, text, 32, &length, 1), DM3_OK);
    EXPECT_EQ(length, 2u);
    EXPECT_EQ(Dm3GetImageText(image.handle, 0, text, 32, &length, 0), DM3_BAD_KIND);
    EXPECT_EQ(Dm3GetImageText(image.handle, 6, text, 32, &length, 0), DM3_BAD_KIND);
    EXPECT_EQ(Dm3GetImageText(image.handle, -1, text, 32, &length, 0), DM3_BAD_KIND);

    // "first image" is 11 characters: exactly 11 fit, without a zero after.
    std::fill(std::begin(text), std::end(text), 0xABCD);
    // Capacities count 16-bit units, not bytes. With room for 10 of the 11 characters the call
    // fails and length keeps its 99, so the caller is not told how much room is needed.
    length = 99;
    EXPECT_EQ(Dm3GetImageText(image.handle, DM3_TEXT_DESCRIPTION, text, 10, &length, 0), DM3_SMALL_BUFFER);
    EXPECT_EQ(length, 99u);
    EXPECT_EQ(text[0], 0xABCD);
    ASSERT_EQ(Dm3GetImageText(image.handle, DM3_TEXT_DESCRIPTION, text, 11, &length, 0), DM3_OK);
    EXPECT_EQ(length, 11u);
    EXPECT_EQ(text[0], u'f');
    EXPECT_EQ(text[10], u'e');
    // The twelfth unit keeps its filling, so callers must go by length and not look for a zero.
    EXPECT_EQ(text[11], 0xABCD);

    // An empty text needs no room.
    Dm3Image plain(file.handle, 1);
    ASSERT_EQ(plain.status, DM3_OK);
    // length still holds 11 from above, so the 0 checked next shows that it is written even when
    // there is no buffer.
    EXPECT_EQ(Dm3GetImageText(plain.handle, DM3_TEXT_DESCRIPTION, nullptr, 0, &length, 0), DM3_OK);
    EXPECT_EQ(length, 0u);
    EXPECT_EQ(Dm3GetImageText(plain.handle, DM3_TEXT_INTENSITY_UNITS, text, 0, &length, 0), DM3_OK);
    EXPECT_EQ(length, 0u);
    EXPECT_EQ(plain.narrowText(DM3_TEXT_DATA_TYPE), "Real 4");
    // Axis 1 exists in this 3 x 2 image, so its missing units give an empty text and not a status.
    EXPECT_EQ(plain.narrowText(DM3_TEXT_AXIS_UNITS, 1), "");
}

TEST_F(Dm3HandleTest, FilesThatCannotBeOpenedSayWhy)
{
    const std::string good = twoImages();
    const std::string bytes = format_test::readFile(good);
    // Makes sure that the cut at 150 bytes really takes something away.
    ASSERT_GT(bytes.size(), 200u);
    format_test::writeFile(m_dir + "/cut.dm3", bytes.substr(0, 150));
    format_test::writeFile(m_dir + "/zeros.dm3", std::string(64, '\0'));
    format_test::writeFile(m_dir + "/text.dm3", "This is a text file, not a DigitalMicrograph file.\n");
    // The root group's count claims more entries than the file can hold.
    std::string counted = bytes;
    // Byte 14 is the highest byte of that count, which becomes at least 0x7F000000, about 2.1
    // thousand million entries.
    counted[14] = '\x7F';
    format_test::writeFile(m_dir + "/counted.dm3", counted);

    // Only a part of each message is looked for, so the rest of its wording can change without
    // touching this table.
    struct Case {
        std::string path;
        const char* words;
    } const cases[] = {
        {m_dir + "/missing.dm3", "No such file or directory"},
        {m_dir, "no regular file"},
        {m_dir + "/cut.dm3", "damaged at byte"},
        {m_dir + "/counted.dm3", "damaged at byte"},
        {m_dir + "/zeros.dm3", "holds no tags"},
        {m_dir + "/text.dm3", "damaged"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        DWORD file = 0xDEAD;
        EXPECT_EQ(dm3model_test::openDm3(c.path, &file), DM3_CANNOT_OPEN);
        EXPECT_EQ(file, 0xDEADu);
        // The words belong to the latest open, so they have to be read before the next open
        // replaces them.
        EXPECT_NE(dm3LastOpenError().find(c.words), std::string::npos) << dm3LastOpenError();
    }
    DWORD file = 0;
    EXPECT_EQ(Dm3OpenFile(reinterpret_cast<const uint16_t*>(u""), &file), DM3_CANNOT_OPEN);
    EXPECT_EQ(Dm3OpenFile(nullptr, &file), DM3_CANNOT_OPEN);
    EXPECT_FALSE(dm3LastOpenError().empty());
    // A success clears the words.
    Dm3File opened(good);
    EXPECT_EQ(opened.status, DM3_OK);
    EXPECT_EQ(dm3LastOpenError(), "");
}

TEST_F(Dm3HandleTest, PathsAreWideTextMadeAbsolute)
{
    // A name outside Latin-1 and one found from the current folder.
    const std::string made = twoImages();
    // The system knows the file by UTF-8 bytes, two for the first character and three for the
    // second, while the interface takes one UTF-16 unit for each; the open succeeds only if the
    // path is converted.
    const std::string utf8Name = m_dir + "/\xCE\xBC\xE2\x82\xAC.dm3"; // "μ€.dm3"
    ASSERT_EQ(std::rename(made.c_str(), utf8Name.c_str()), 0);
    // wide() widens byte by byte and suits ASCII only, so the name is given as a UTF-16 literal
    // and openDm3() is not used here.
    const std::u16string wideName = dm3model_test::wide(m_dir) + u"/\u03bc\u20ac.dm3";
    DWORD file = 0;
    ASSERT_EQ(Dm3OpenFile(reinterpret_cast<const uint16_t*>(wideName.c_str()), &file), DM3_OK) << dm3LastOpenError();
    EXPECT_EQ(Dm3CloseFile(file), DM3_OK);

    char cwd[PATH_MAX];
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    // The current folder belongs to the whole process. The status is kept in a variable and the
    // folder put back before it is checked, since a failing ASSERT leaves the test at once and
    // later tests would run in the wrong folder.
    ASSERT_EQ(chdir(m_dir.c_str()), 0);
    const LONG relative = Dm3OpenFile(reinterpret_cast<const uint16_t*>(u"\u03bc\u20ac.dm3"), &file);
    ASSERT_EQ(chdir(cwd), 0);
    ASSERT_EQ(relative, DM3_OK) << dm3LastOpenError();
    EXPECT_EQ(Dm3CloseFile(file), DM3_OK);

    // The first half of a surrogate pair followed by x is not valid UTF-16 and has no UTF-8 form.
    const std::u16string lone = dm3model_test::wide(m_dir) + u"/\xD800x.dm3";
    EXPECT_EQ(Dm3OpenFile(reinterpret_cast<const uint16_t*>(lone.c_str()), &file), DM3_CANNOT_OPEN);
    std::u16string tooLong = dm3model_test::wide(m_dir) + u"/";
    tooLong.append(PATH_MAX, u'a');
    EXPECT_EQ(Dm3OpenFile(reinterpret_cast<const uint16_t*>(tooLong.c_str()), &file), DM3_CANNOT_OPEN);
    EXPECT_NE(dm3LastOpenError().find("too long"), std::string::npos) << dm3LastOpenError();
}

TEST_F(Dm3HandleTest, DamageMetWhileOpeningAnImageFailsThatImageOnly)
{
    // Version-1 groups stay in the file until first used: the damage in
    // the first image's group shows when that image is opened.
    const std::string path = generate(m_dir, "v1", R"({"version": 1, "tree": {"group": [["ImageList", {"list": [
        {"group": [["ImageData", {"group": [["DataType", {"value": 6, "type": "long"}],
                   ["Dimensions", {"list": [{"value": 2, "type": "long"}, {"value": 2, "type": "long"}]}]]}],
                   ["Zap", {"value": 1, "type": "long"}]]},
        {"group": [["ImageData", {"group": [["DataType", {"value": 6, "type": "long"}],
                   ["Dimensions", {"list": [{"value": 3, "type": "long"}]}]]}]]}]}]]}})");
    std::string bytes = format_test::readFile(path);
    const size_t zap = bytes.find("Zap");
    // Without this check npos + 3 would wrap round to 2, and the replacement would land at the
    // start of the file.
    ASSERT_NE(zap, std::string::npos);
    // The chunk after the label becomes an unknown one longer than the file.
    bytes.replace(zap + 3, 8, std::string("\0\0\0\x09\x7F\xFF\xFF\xF0", 8));
    format_test::writeFile(path, bytes);

    Dm3File file(path);
    // Neither the open nor the count of images reaches into the damaged group, so both succeed.
    ASSERT_EQ(file.status, DM3_OK) << dm3LastOpenError();
    ASSERT_EQ(file.images(), 2u);
    DWORD image = 0xDEAD;
    // Here the group is read at last. The failure leaves the file's handle usable, as the open of
    // image 1 shows.
    EXPECT_EQ(Dm3GetImage(file.handle, 0, &image), DM3_CANNOT_OPEN);
    EXPECT_EQ(image, 0xDEADu);
    Dm3Image second(file.handle, 1);
    ASSERT_EQ(second.status, DM3_OK);
    EXPECT_EQ(second.record.dimensionCount, 1u);
    EXPECT_EQ(second.record.dimensions[0], 3u);
    EXPECT_EQ(second.narrowText(DM3_TEXT_FORMAT), "Spectrum");
}

// Each call gets room and arguments that would do for a live handle, so the handle alone is
// refused.
TEST_F(Dm3HandleTest, UnknownHandlesChangeNothing)
{
    Dm3ImageRecord record {};
    uint16_t text[4];
    DWORD length = 0, counts[2] = {};
    uint64_t written = 0;
    const DWORD unknown = 0xFFFFFFF0;
    EXPECT_EQ(Dm3CloseFile(unknown), DM3_BAD_HANDLE);
    EXPECT_EQ(Dm3GetImageCount(unknown, counts), DM3_BAD_HANDLE);
    EXPECT_EQ(Dm3ReleaseImage(unknown), DM3_BAD_HANDLE);
    EXPECT_EQ(Dm3GetImageInfo(unknown, &record), DM3_BAD_HANDLE);
    EXPECT_EQ(Dm3ReadImageData(unknown, text, sizeof text, &written), DM3_BAD_HANDLE);
    EXPECT_EQ(Dm3GetImageText(unknown, DM3_TEXT_FORMAT, text, 4, &length, 0), DM3_BAD_HANDLE);
    // Handles start at 1, so a variable still at 0 names no file.
    EXPECT_EQ(Dm3CloseFile(0), DM3_BAD_HANDLE);
}

} // namespace
