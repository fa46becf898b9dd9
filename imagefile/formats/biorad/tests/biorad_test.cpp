// Bio-Rad PIC files read through the load dispatcher.  A generator writes
// the layout (76-byte header, images, 96-byte notes, colour tables) with
// known pixels in either byte order; expected values come from the layout
// and, for dates, from Python's datetime.
#include "format_support.h"
#include "load_probe.h"
#include "macro_cases.h"

#include <gtest/gtest.h>
#include <tiffio.h>

#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace biorad_test {

using format_test::cancelAtSecond;
using format_test::handleMark;
using format_test::imagesAliveAfter;
using format_test::loadCapturing;
using format_test::printedWords;
using format_test::Refusal;
using format_test::tiffPages;

using format_test::frameCount;
using format_test::frameDouble;
using format_test::frameText;
using format_test::freshDir;
using format_test::heard;
using format_test::imageLong;
using format_test::imageType;
using format_test::load;
using format_test::mainWindow;
using format_test::pixelAt;
using format_test::writeFile;

// ---- the generator

uint8_t pixel8(int x, int y, int image)
{
    // The steps 11, 5 and 37 make neighbours in x, y and image differ, so exchanged axes or a
    // wrong image offset show up. The last pixel of the default file is 5 x 11 + 3 x 5 + 2 x 37 +
    // 3 = 147; larger sizes keep the low byte only.
    return static_cast<uint8_t>(x * 11 + y * 5 + image * 37 + 3);
}

uint16_t pixel16(int x, int y, int image)
{
    // Takes the same last pixel to 5000 + 300 + 15838 + 1 = 21139 (0x5293). The value fills both
    // bytes, so reading them in the wrong order gives another number.
    return static_cast<uint16_t>(x * 1000 + y * 100 + image * 7919 + 1);
}

// The fields of one 96-byte note that the tests vary; bytes() places them at offsets 8, 10, 14 and
// 16 and works out "more" from the note's place in the chain.
struct Note {
    uint16_t image = 1;
    uint16_t type = 1;
    uint16_t x14 = 0;
    std::string text;
};

// The seed is the step between entries, so tables of different seeds can be told apart. Seed 3
// gives 7, 10, 13 and so on, passing 255 at entry 83 (249 + 7 = 256, stored as 0).
std::array<uint8_t, 768> rampTable(int seed)
{
    std::array<uint8_t, 768> t {};
    for (size_t i = 0; i < t.size(); ++i)
        t[i] = static_cast<uint8_t>(i * static_cast<size_t>(seed) + 7);
    return t;
}

// A description of a file to write. The defaults give a valid little-endian 8-bit file of 76 + 6 x
// 4 x 3 = 148 bytes without trailers; a test changes just the fields it is about.
struct PicFile {
    int width = 6, height = 4, images = 3;
    uint16_t pixelField = 1; // 0: 16-bit
    uint16_t identifier = 12345;
    bool bigEndian = false;
    std::vector<Note> notes;
    bool lastNoteSaysMore = false; // a chain that runs past the end
    std::vector<std::array<uint8_t, 768>> tables;
    // Keyed by byte offset in the header. The pixel data still follows width, height, images and
    // pixelField, so an entry here makes the header disagree with the data behind it.
    std::map<size_t, uint16_t> raw16; // header fields written over the rest
    long cut = 0;                     // bytes cut from the end

    // The identifier 12345 is 0x3039: it is stored as 39 30 in little-endian order and as 30 39
    // when bigEndian is set.
    void put16(std::string& b, size_t at, uint16_t v) const
    {
        b[at + (bigEndian ? 1 : 0)] = static_cast<char>(v & 0xFF);
        b[at + (bigEndian ? 0 : 1)] = static_cast<char>(v >> 8);
    }
    void put32(std::string& b, size_t at, uint32_t v) const
    {
        for (size_t i = 0; i < 4; ++i)
            b[at + (bigEndian ? 3 - i : i)] = static_cast<char>(v >> (8 * i) & 0xFF);
    }
    std::string bytes() const
    {
        // Header bytes that nothing below sets stay 0, which for the notes and tables fields means
        // that none follow.
        std::string b(76, '\0');
        put16(b, 0, static_cast<uint16_t>(width));
        put16(b, 2, static_cast<uint16_t>(height));
        put16(b, 4, static_cast<uint16_t>(images));
        put32(b, 10, notes.empty() ? 0 : 1);
        put16(b, 14, pixelField);
        put16(b, 52, tables.empty() ? 0 : 1);
        put16(b, 54, identifier);
        // Must come after the regular fields, or they would overwrite the damaged value. It also
        // goes through put16, so it follows the file's byte order.
        for (const auto& [at, v] : raw16)
            put16(b, at, v);
        // Images, rows and pixels follow one another without padding, which lets a reader find
        // image i at 76 + i x width x height x bytes per pixel.
        for (int i = 0; i < images; ++i)
            for (int y = 0; y < height; ++y)
                for (int x = 0; x < width; ++x) {
                    if (pixelField != 0) {
                        b.push_back(static_cast<char>(pixel8(x, y, i)));
                    } else {
                        std::string p(2, '\0');
                        // The pixel is built in a two-byte string of its own because put16 writes
                        // at an offset into bytes that already exist.
                        put16(p, 0, pixel16(x, y, i));
                        b += p;
                    }
                }
        for (size_t n = 0; n < notes.size(); ++n) {
            std::string note(96, '\0');
            // The last note ends the chain with 0 unless the test wants it to promise a note that
            // is not there.
            put32(note, 2, n + 1 < notes.size() || lastNoteSaysMore ? 1 : 0);
            put16(note, 8, notes[n].image);
            put16(note, 10, notes[n].type);
            put16(note, 14, notes[n].x14);
            // Text beyond 80 bytes is dropped so that it cannot run past the note. Shorter text is
            // followed by zero bytes, not blanks, which matters to the date tests.
            std::memcpy(note.data() + 16, notes[n].text.data(), std::min<size_t>(80, notes[n].text.size()));
            b += note;
        }
        for (const auto& t : tables)
            b.append(reinterpret_cast<const char*>(t.data()), t.size());
        // Shortening comes last, so it hits whatever ends the file: a colour table if there is
        // one, else the last note, else the pixels. The cut must not exceed the file's size.
        b.resize(b.size() - static_cast<size_t>(cut));
        return b;
    }
    std::string write(const std::string& dir, const std::string& name = "stack.pic") const
    {
        const std::string path = dir + "/" + name;
        writeFile(path, bytes());
        return path;
    }
};

// Type 20 is the note type that carries axis lines; the tests put it on image 1.
Note axis(const char* text)
{
    return {1, 20, 0, text};
}

class BioRadTest : public format_test::ReaderTest {
protected:
    BioRadTest()
        : ReaderTest("biorad")
    {
    }
};

// The pixel field: 0 is 16-bit, any other value 8-bit.  Pixels, group
// tags, the event and the open dialog's record.
TEST_F(BioRadTest, LoadsEightAndSixteenBitImages)
{
    struct Case {
        uint16_t field;
        int type, bits;
        double rangeMax;
    };
    const Case cases[] = {{1, IMC_GRAY, 8, 255.0}, {0, IMC_GRAY16, 16, 65535.0}, {2, IMC_GRAY, 8, 255.0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.field);
        // The record of events outlives a load, so it is emptied for each case; otherwise the
        // count of loaded paths below would be 2 in the second case.
        heard() = format_test::Heard {};
        PicFile f;
        f.pixelField = c.field;
        const std::string path = f.write(dir);
        const LONG image = keep(load(path));
        ASSERT_GE(image, 0);
        EXPECT_EQ(imageType(image), c.type);
        ASSERT_EQ(frameCount(image), 3);
        for (int i = 0; i < 3; ++i)
            for (int y = 0; y < 4; ++y)
                for (int x = 0; x < 6; ++x) {
                    if (c.type == IMC_GRAY) {
                        ASSERT_EQ(pixelAt<uint8_t>(image, i, x, y), pixel8(x, y, i));
                    } else {
                        ASSERT_EQ(pixelAt<uint16_t>(image, i, x, y), pixel16(x, y, i));
                    }
                }
        EXPECT_EQ(imageLong(image, -838), 1);
        EXPECT_EQ(imageLong(image, -837), heard().counter);
        ASSERT_EQ(heard().loadedPaths.size(), 1u);
        EXPECT_EQ(heard().loadedPaths[0], path);
        EXPECT_EQ(heard().loadedImages[0], image);
        // These files have no notes, so there is nothing to take a pixel size or a Z position
        // from: no calibration is offered and the Z value reads as not a number.
        EXPECT_EQ(heard().calibrationsOffered, 0);
        EXPECT_FALSE(OpxCalGetSpatial(image));
        EXPECT_TRUE(std::isnan(frameDouble(image, 0, -880)));

        ImageInfoRecord info {};
        ASSERT_EQ(GetBioRadPicFileInfo(mainWindow(), path.c_str(), &info), 1);
        EXPECT_EQ(info.width, 6);
        EXPECT_EQ(info.height, 4);
        EXPECT_EQ(info.imageClass, c.type);
        EXPECT_EQ(info.bits, c.bits);
        EXPECT_EQ(info.rangeMin, 0.0);
        EXPECT_EQ(info.rangeMax, c.rangeMax);
        EXPECT_EQ(info.frameCount, 3);
        EXPECT_EQ(info.currentFrame, 0);
        EXPECT_EQ(info.resX, 3780);
        EXPECT_EQ(info.resY, 3780);
        EXPECT_EQ(info.resXOrig, 0);
        EXPECT_EQ(info.dpiX, 96);
        EXPECT_STREQ(info.fileName, path.c_str());
        EXPECT_EQ(IsBioRadPicMultiFrame(path.c_str()), 1);
        EXPECT_EQ(StdFileLoadSelection()->TotalImages, 3);
        EXPECT_EQ(LoadBioRadPicPreview(mainWindow(), path.c_str(), nullptr, 0, 0, 12, 8), 0);
    }
    PicFile one;
    one.images = 1;
    // A valid file of one image answers 0, the same as a file that is refused, so 0 alone does not
    // tell the two apart.
    EXPECT_EQ(IsBioRadPicMultiFrame(one.write(dir, "one.pic").c_str()), 0);
}

// AXIS_2 alone (or AXIS_3 alone) gives no calibration; both give one in
// the notes' unit, named after the file.  Axes that are not distances are
// passed over.
TEST_F(BioRadTest, CalibrationNeedsBothAxes)
{
    struct Case {
        std::vector<Note> notes;
        bool calibrated;
        double width, height;
        const char* unit;
    };
    // The fourth case has AXIS_3 first. Width still comes from AXIS_2 (0.125) and height from
    // AXIS_3 (0.5), but the unit is that of the note met first, "mm". Its second tokens, "=" and
    // "257", count as distances just as "001" does, while "002" does not.
    const Case cases[] = {
        {{axis("AXIS_2 001 0.000000e+00 2.500000e-01 microns")}, false, 0, 0, ""},
        {{axis("AXIS_3 001 0.000000e+00 2.500000e-01 microns")}, false, 0, 0, ""},
        {{axis("AXIS_2 001 0.000000e+00 2.500000e-01 microns"), axis("AXIS_3 001 0.000000e+00 2.500000e-01 microns")},
            true, 0.25, 0.25, "microns"},
        {{axis("AXIS_3 = 1.0 5.000000e-01 mm"), axis("AXIS_2 257 0.0 1.250000e-01 microns")}, true, 0.125, 0.5, "mm"},
        // A second token of another kind, or an increment not ended by a
        // blank, is not an axis.
        {{axis("AXIS_2 002 0.000000e+00 2.500000e-01 microns"), axis("AXIS_3 001 0.000000e+00 2.500000e-01 microns")},
            false, 0, 0, ""},
        {{axis("AXIS_2 001 0.000000e+00 2.500000e-01"), axis("AXIS_3 001 0.000000e+00 2.500000e-01 microns")}, false, 0,
            0, ""},
        {{axis("AXIS_2 001 zero 2.500000e-01 microns"), axis("AXIS_3 001 0.000000e+00 2.500000e-01 microns")}, false, 0,
            0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(&c - cases);
        heard() = format_test::Heard {};
        PicFile f;
        f.notes = c.notes;
        const LONG image = keep(load(f.write(dir, "cal-stack.pic")));
        ASSERT_GE(image, 0);
        // Checks the offer itself as well as its result: one axis alone must not even lead to an
        // offer.
        EXPECT_EQ(heard().calibrationsOffered, c.calibrated ? 1 : 0);
        const format_test::Calibration cal = format_test::calibrationOf(image);
        ASSERT_EQ(cal.present, c.calibrated);
        if (!cal.present)
            continue;
        // The name is that of the file without directory and extension.
        EXPECT_EQ(cal.name, "cal-stack");
        EXPECT_EQ(cal.unit, c.unit);
        EXPECT_DOUBLE_EQ(cal.width, c.width);
        EXPECT_DOUBLE_EQ(cal.height, c.height);
    }
}

// Z of image k is origin + k x step, k being the image in the file.
TEST_F(BioRadTest, ZPositionsForFullAndPartialLoads)
{
    PicFile f;
    f.images = 4;
    f.notes = {axis("AXIS_4 001 0.000000e+00 5.000000e-01 microns")};
    const std::string path = f.write(dir);
    const LONG all = keep(load(path));
    ASSERT_GE(all, 0);
    for (int i = 0; i < 4; ++i)
        EXPECT_DOUBLE_EQ(frameDouble(all, i, -880), 0.5 * i) << i;
    // Starts at image 2, counted from 0, and takes two. Frame 0 is therefore file image 2 at 2 x
    // 0.5 = 1.0, and frame 1 is image 3 at 1.5; counting from the first loaded frame would give
    // 0.0 and 0.5.
    const LONG partial = keep(load(path, 2, 2));
    ASSERT_GE(partial, 0);
    ASSERT_EQ(frameCount(partial), 2);
    EXPECT_DOUBLE_EQ(frameDouble(partial, 0, -880), 1.0);
    EXPECT_DOUBLE_EQ(frameDouble(partial, 1, -880), 1.5);
    EXPECT_EQ(pixelAt<uint8_t>(partial, 1, 5, 3), pixel8(5, 3, 3));
}

// A type-21 note with 17 at offset 14 dates the image; a type-1 note of
// image 1 describes it and a type-1 note's date and time stamp its frame.
TEST_F(BioRadTest, DatesAndDescriptionFromNotes)
{
    // The date note lists second, minute, hour, day, month from 0 and year from 1900, so "5 4 3 2
    // 1 99" is 2 February 1999, 03:04:05. The month has to be raised by one before it goes to a
    // function that counts from 1.
    PicFile f;
    f.notes = {
        {1, 1, 0, "Live Mon Jan 04 10:00:00 1999 first image"}, {2, 1, 0, "Merged Fri Sep 17 13:26:13 1999 "},
        {3, 1, 0, "Merged Fri Sep 17 13:26:13 1999"},             // no blank after the year: not used
        {1, 21, 17, "5 4 3 2 1 99"}, {1, 21, 16, "9 9 9 9 9 99"}, // not the date note
    };
    const std::string path = f.write(dir);
    const LONG image = keep(load(path));
    ASSERT_GE(image, 0);
    FILETIME created {};
    ASSERT_EQ(CorImgControl(image, COR_CTL_DATE, 2, 0, &created), 0);
    // A FILETIME keeps its 64-bit count in two halves, so the high half is shifted up by 32 bits
    // before the comparison.
    const uint64_t when = static_cast<uint64_t>(created.dwHighDateTime) << 32 | created.dwLowDateTime;
    EXPECT_EQ(when, 125623982450000000ull); // 1999-02-02 03:04:05
    FILETIME stamp {};
    // Notes count images from 1 and frames count from 0, so the note of image 2 stamps frame 1.
    ASSERT_EQ(CorImgControl(image, COR_CTL_FRAME_DATE, 2, 1, &stamp), 0);
    EXPECT_EQ(static_cast<uint64_t>(stamp.dwHighDateTime) << 32 | stamp.dwLowDateTime,
        125820483730000000ull); // 1999-09-17 13:26:13
    // Frame 2 must have no time at all: the year in its note is followed by a zero byte instead of
    // a blank, and the note is passed over as a date.
    EXPECT_NE(CorImgControl(image, COR_CTL_FRAME_DATE, 2, 2, &stamp), 0);
    char text[200] = {};
    CorImgControl(image, COR_CTL_COMMENT, 0, sizeof text, text);
    // Images 2 and 3 have type-1 notes too; they must not replace or extend the text from image 1.
    EXPECT_STREQ(text, "Live Mon Jan 04 10:00:00 1999 first image");

    // Images 2 and 3 loaded: the note of image 2 stamps frame 0.
    const LONG partial = keep(load(path, 1, 2));
    // With one image skipped, the frame of a note is its image number less 1 less the first image
    // loaded: 2 - 1 - 1 = 0.
    ASSERT_GE(partial, 0);
    ASSERT_EQ(CorImgControl(partial, COR_CTL_FRAME_DATE, 2, 0, &stamp), 0);
    EXPECT_EQ(static_cast<uint64_t>(stamp.dwHighDateTime) << 32 | stamp.dwLowDateTime, 125820483730000000ull);
}

// Two tables over ten images: frames 0-4 channel 1 with table 1, frames
// 5-9 channel 2 with table 2.
TEST_F(BioRadTest, ColourTablesShareTheFrames)
{
    PicFile f;
    f.images = 10;
    // The note puts 96 bytes between the images and the tables, so the tables are found only if
    // the note chain is walked first.
    f.notes = {axis("AXIS_4 001 0.0 1.0 microns")};
    f.tables = {rampTable(3), rampTable(5)};
    const std::string path = f.write(dir);
    const LONG image = keep(load(path));
    ASSERT_GE(image, 0);
    ASSERT_EQ(frameCount(image), 10);
    for (int i = 0; i < 10; ++i) {
        SCOPED_TRACE(i);
        // Ten images over two tables give five frames to each table.
        const int t = i < 5 ? 0 : 1;
        EXPECT_EQ(frameText(image, i, -878), "Channel " + std::to_string(t + 1));
        const uint8_t* lut = nullptr;
        ASSERT_EQ(CorImgGetFrameData(image, -926, i, &lut), 0);
        ASSERT_NE(lut, nullptr);
        EXPECT_EQ(std::memcmp(lut, f.tables[static_cast<size_t>(t)].data(), 768), 0);
    }
    // Three tables, fewer than 768 bytes after the last one: those bytes
    // are not a table.
    PicFile three = f;
    // Ten images over three tables give 10 / 3 = 3 frames each: 0-2, 3-5 and 6-8. Frame 9 is left
    // over and gets no channel name.
    three.tables.push_back(rampTable(7));
    // The 100 extra bytes are added by hand because the generator writes whole tables only.
    std::string bytes = three.bytes() + std::string(100, '\x01');
    writeFile(dir + "/three.pic", bytes);
    const LONG thirds = keep(load(dir + "/three.pic"));
    ASSERT_GE(thirds, 0);
    EXPECT_EQ(frameText(thirds, 0, -878), "Channel 1");
    EXPECT_EQ(frameText(thirds, 4, -878), "Channel 2");
    EXPECT_EQ(frameText(thirds, 8, -878), "Channel 3");
    EXPECT_EQ(frameText(thirds, 9, -878), "<none>");
}

// Covers files that are not readable PIC files: a wrong identifier, the other byte order, an
// incomplete header and a missing file. The information and multi-frame queries answer 0 for them
// instead of an error status.
TEST_F(BioRadTest, ForeignFilesRefusedInWords)
{
    PicFile wrongId;
    // 12346 is not 12345 in either byte order, so this takes the plain "damaged" path and not the
    // big-endian one.
    wrongId.identifier = 12346;
    std::string path = wrongId.write(dir, "id.pic");
    Refusal r = loadCapturing(path);
    EXPECT_LT(r.result, 0);
    EXPECT_NE(r.words.find(path + ": a header field is damaged"), std::string::npos) << r.words;
    // The header status is also named by the dispatcher.
    EXPECT_NE(r.words.find("Cannot open " + path + " <-7>"), std::string::npos) << r.words;
    ImageInfoRecord info {};
    EXPECT_EQ(GetBioRadPicFileInfo(nullptr, path.c_str(), &info), 0);
    EXPECT_EQ(IsBioRadPicMultiFrame(path.c_str()), 0);

    // Bio-Rad wrote little-endian files only: the other byte order is
    // refused, not misread.
    PicFile big;
    // The identifier is then stored as 30 39 and reads as 0x3930 = 14640 in little-endian order;
    // exchanging its bytes gives 12345, which selects the separate message.
    big.bigEndian = true;
    big.pixelField = 0;
    path = big.write(dir, "big.pic");
    r = loadCapturing(path);
    EXPECT_LT(r.result, 0);
    EXPECT_NE(r.words.find("big-endian"), std::string::npos) << r.words;
    EXPECT_EQ(GetBioRadPicFileInfo(nullptr, path.c_str(), &info), 0);

    // One byte short of the 76-byte header.
    writeFile(dir + "/short.pic", PicFile().bytes().substr(0, 75));
    r = loadCapturing(dir + "/short.pic");
    EXPECT_LT(r.result, 0);
    EXPECT_NE(r.words.find("a header field is damaged"), std::string::npos) << r.words;
    r = loadCapturing(dir + "/none.pic");
    EXPECT_LT(r.result, 0);
}

// Each header field that sizes an allocation at 0, at its largest and
// past the file's end, and trailers cut short: refused in words before
// anything is made.  A note chain that runs past the end stops there.
TEST_F(BioRadTest, DamagedHeadersRefused)
{
    struct Case {
        const char* what;
        std::function<void(PicFile&)> change;
        const char* words; // nullptr: loads
    };
    // The base file holds 72 pixel bytes. Values outside 1 to 32767 are damage in themselves;
    // values inside it fail on size: four images need 96 bytes, 16-bit pixels need 144, and width
    // 32767 needs 32767 x 4 x 3 = 393204.
    const Case cases[] = {
        {"width 0", [](PicFile& f) { f.raw16[0] = 0; }, "a header field is damaged"},
        {"width 32768", [](PicFile& f) { f.raw16[0] = 32768; }, "a header field is damaged"},
        {"width 65535", [](PicFile& f) { f.raw16[0] = 65535; }, "a header field is damaged"},
        {"width 32767", [](PicFile& f) { f.raw16[0] = 32767; }, "the file ends early"},
        {"height 0", [](PicFile& f) { f.raw16[2] = 0; }, "a header field is damaged"},
        {"height -1", [](PicFile& f) { f.raw16[2] = 0xFFFF; }, "a header field is damaged"},
        {"height 32767", [](PicFile& f) { f.raw16[2] = 32767; }, "the file ends early"},
        {"images 0", [](PicFile& f) { f.raw16[4] = 0; }, "a header field is damaged"},
        {"images -1", [](PicFile& f) { f.raw16[4] = 0xFFFF; }, "a header field is damaged"},
        {"images 32767", [](PicFile& f) { f.raw16[4] = 32767; }, "the file ends early"},
        {"images 4", [](PicFile& f) { f.raw16[4] = 4; }, "the file ends early"},
        {"16-bit pixels in an 8-bit file", [](PicFile& f) { f.raw16[14] = 0; }, "the file ends early"},
        {"image data cut", [](PicFile& f) { f.cut = 1; }, "the file ends early"},
        {"table cut",
            [](PicFile& f) {
                // One byte less leaves 767 of the table's 768 bytes, and the load is refused. The
                // next case sets the tables field with nothing at all behind the images, and that
                // loads.
                f.tables = {rampTable(1)};
                f.cut = 1;
            },
            "the file ends early"},
        {"tables announced, none there", [](PicFile& f) { f.raw16[52] = 1; }, nullptr},
        {"note chain past the end",
            [](PicFile& f) {
                f.notes = {axis("AXIS_4 001 0.0 2.0 microns")};
                f.lastNoteSaysMore = true;
            },
            nullptr},
        {"note cut",
            [](PicFile& f) {
                // The cut leaves 86 bytes of the second note. The axis checked below is in the
                // first note, which is whole and must still count.
                f.notes = {axis("AXIS_4 001 0.0 2.0 microns"), axis("AXIS_2 001 0.0 2.0 microns")};
                f.cut = 10;
            },
            nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PicFile f;
        c.change(f);
        const std::string path = f.write(dir);
        // Taken before the load, so that the count afterwards covers just the images this load
        // made.
        const LONG mark = handleMark();
        const Refusal r = loadCapturing(path);
        if (!c.words) {
            const LONG image = keep(r.result);
            ASSERT_GE(image, 0) << r.words;
            // The last pixel of the last image, 147, shows that the pixel data was read to its
            // end.
            EXPECT_EQ(pixelAt<uint8_t>(image, 2, 5, 3), pixel8(5, 3, 2));
            if (!f.notes.empty()) {
                // Origin 0.0 plus 1 x step 2.0. Frame 1 is used because frame 0 would be at 0
                // whatever the step.
                EXPECT_DOUBLE_EQ(frameDouble(image, 1, -880), 2.0);
            }
            continue;
        }
        EXPECT_LT(r.result, 0);
        EXPECT_NE(r.words.find(path + ": " + c.words), std::string::npos) << r.words;
        EXPECT_EQ(imagesAliveAfter(mark), 0);
        // The preview reads the first image alone: a damaged table does
        // not stop it.
        if (f.tables.empty()) {
            EXPECT_LT(LoadBioRadPicPreview(nullptr, path.c_str(), nullptr, 0, 0, 8, 8), 0);
        }
    }
}

// The widest image the header allows (32767) loads.
TEST_F(BioRadTest, WidestImageLoads)
{
    PicFile f;
    // One row and two images keep the file at 76 + 2 x 32767 = 65610 bytes. The pixel checked is
    // the very last: 32766 x 11 + 37 + 3 = 360466, of which the low byte, 18, is stored.
    f.width = 32767;
    f.height = 1;
    f.images = 2;
    const LONG image = keep(load(f.write(dir)));
    ASSERT_GE(image, 0);
    EXPECT_EQ(pixelAt<uint8_t>(image, 1, 32766, 0), pixel8(32766, 0, 1));
}

// A long chain (every note saying more) is read to the file's end.
TEST_F(BioRadTest, LongNoteChainIsBounded)
{
    PicFile f;
    for (int i = 0; i < 3000; ++i)
        f.notes.push_back({1, 5, 0, "note"});
    // The axis comes after 3000 other notes, still far below kMaxNotes, so Z is right only if the
    // whole chain was followed: 1.0 + 2 x 3.0 = 7.0 for frame 2.
    f.notes.push_back(axis("AXIS_4 001 1.0 3.0 microns"));
    // No note ends this chain with 0, so the end of the file has to.
    f.lastNoteSaysMore = true;
    const LONG image = keep(load(f.write(dir)));
    ASSERT_GE(image, 0);
    EXPECT_DOUBLE_EQ(frameDouble(image, 2, -880), 7.0);
}

// Loading into an image the caller supplies: size and pixel type must agree with the file, while
// the target may have more frames than are loaded but not fewer.
TEST_F(BioRadTest, TargetChecked)
{
    PicFile f;
    // A 16-bit file, so that the IMC_GRAY target in the last case fails on its type although its
    // size fits.
    f.pixelField = 0;
    const std::string path = f.write(dir);
    struct Case {
        int width, height, frames, type;
        const char* words;
    };
    const Case cases[] = {
        {6, 4, 3, IMC_GRAY16, nullptr},
        {6, 4, 5, IMC_GRAY16, nullptr},
        {6, 4, 2, IMC_GRAY16, "does not match the sequence"},
        {6, 5, 3, IMC_GRAY16, "does not match the sequence"},
        {6, 4, 3, IMC_GRAY, "data format does not match"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(&c - cases);
        const LONG target = keep(CorImgCreateEx(c.width, c.height, c.frames, c.type, 0));
        const Refusal r = loadCapturing(path, 0, -2, target);
        if (!c.words) {
            // Success returns the caller's own handle, not that of a new image.
            EXPECT_EQ(r.result, target) << r.words;
            EXPECT_EQ(pixelAt<uint16_t>(target, 2, 5, 3), pixel16(5, 3, 2));
        } else {
            EXPECT_LT(r.result, 0);
            EXPECT_NE(r.words.find(c.words), std::string::npos) << r.words;
            // A refused target keeps the number of frames it came with.
            EXPECT_EQ(frameCount(target), c.frames);
        }
    }
}

TEST_F(BioRadTest, CancelFreesWhatItMadeWithoutWords)
{
    PicFile f;
    // The target matches the default file in size, frames and type, so a load into it can stop
    // only because of the cancel and not because of a mismatch.
    format_test::expectCancelLeavesNothing(f.write(dir), keep(CorImgCreateEx(6, 4, 3, IMC_GRAY, 0)));
    EXPECT_TRUE(heard().loadedPaths.empty());
}

// ---- macros: the commands a user's macro calls, run by the program headless

std::string quoted(const std::string& text)
{
    // The text goes in unchanged, so it must not hold a double quote itself.
    return "\"" + text + "\"";
}

void runMacroCases(const std::string& dir, const std::vector<format_test::BodyCase>& cases)
{
    // The expected pixels are those of pixel8 at 6 x 4, so a case that compares images must use a
    // PicFile with the default width, height and pixel field.
    format_test::runBodyCases(dir, cases, pixel8, 6, 4);
}

TEST_F(BioRadTest, MacroLoadsPic)
{
    const std::string path = PicFile().write(dir);
    PicFile foreign;
    foreign.identifier = 1;
    const std::string bad = foreign.write(dir, "bad.pic");
    // Appended to a load in the same macro. Its Print adds a second output, which is why the cases
    // that save expect two results, "+" and "0".
    const std::string save = " Print VtWsSaveAs(" + quoted(dir + "/out.tif") + ", \"tif\")\r\n";
    runMacroCases(dir,
        {
            {"load", " Print VtWsLoad(" + quoted(path) + ", \"pic\")\r\n" + save, true, {"+", "0"}, "", {0, 1, 2}},
            {"too few arguments", " Print VtWsLoad(" + quoted(path) + ")\r\n", false, {}, "Argument not optional", {}},
            {"no such file", " Print VtWsLoad(" + quoted(dir + "/none.pic") + ", \"pic\")\r\n", true, {"-1"},
                "none.pic", {}},
            {"a number for the path", " Print VtWsLoad(5, \"pic\")\r\n", true, {"-1"}, "cannot be opened", {}},
            {"not a PIC file", " Print VtWsLoad(" + quoted(bad) + ", \"pic\")\r\n", true, {"-1"},
                "bad.pic: a header field is damaged", {}},
        });
}

// Images are counted from 0 here as well: the first case must give file images 1 and 2, and a
// range starting at the last image, 2, and reaching beyond it is refused with -7 and not
// shortened.
TEST_F(BioRadTest, MacroOpensRanges)
{
    const std::string path = PicFile().write(dir);
    const std::string save = " Print VtWsSaveAs(" + quoted(dir + "/out.tif") + ", \"tif\")\r\n";
    runMacroCases(dir,
        {
            {"images 1-2", " Print VtSeqOpen(" + quoted(path) + ", \"pic\", 1, 2)\r\n" + save, true, {"+", "0"}, "",
                {1, 2}},
            {"past the end", " Print VtSeqOpen(" + quoted(path) + ", \"pic\", 2, 5)\r\n", true, {"-7"}, "", {}},
            {"too few arguments", " Print VtSeqOpen(" + quoted(path) + ", \"pic\", 1)\r\n", false, {},
                "Argument not optional", {}},
        });
}

} // namespace biorad_test
