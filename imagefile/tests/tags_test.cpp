// Private tags of saved TIFF files, read with libtiff itself and through a
// load, and the tag functions tools use while they hear of a TIFF file.
#include "docio_fixture.h"

#include "corffl.h"
#include "opxcal.h"

#include <tiffio.h>

#include <cmath>

using namespace docio_test;

namespace {

// The data of a tag as libtiff reads it (unknown tags are read with their
// own type and count), or empty.
template<class T> std::vector<T> tiffTag(const std::string& path, uint32_t tag, int page = 0)
{
    // The handler belongs to the whole process, so libtiff stays silent from the first call on.
    // Otherwise it would warn about each private tag it meets on opening a file.
    TIFFSetWarningHandler(nullptr);
    TIFF* tif = TIFFOpen(path.c_str(), "r");
    // An unreadable file gives the same empty vector as a missing tag, so a test that expects an
    // empty result must first know that the save succeeded.
    if (!tif)
        return {};
    std::vector<T> out;
    // Pages count from 0. A page past the last makes TIFFSetDirectory fail and leaves the result
    // empty.
    if (TIFFSetDirectory(tif, static_cast<tdir_t>(page))) {
        // For a tag it does not know, libtiff passes back a 32-bit count and an untyped pointer. T
        // must therefore match the type stored in the file, because neither the compiler nor this
        // call checks it.
        uint32_t count = 0;
        T* data = nullptr;
        if (TIFFGetField(tif, tag, &count, &data) && data)
            out.assign(data, data + count);
    }
    // The data belongs to libtiff and ends with the handle, so it has been copied into the vector
    // before this point.
    TIFFClose(tif);
    return out;
}

std::string pageDate(const std::string& path, int page)
{
    TIFF* tif = TIFFOpen(path.c_str(), "r");
    if (!tif)
        return "<none>";
    const char* date = nullptr;
    std::string out;
    if (TIFFSetDirectory(tif, static_cast<tdir_t>(page)) && TIFFGetField(tif, TIFFTAG_DATETIME, &date) && date)
        out = date;
    // The date points into memory of the open file, which is why it is copied before the close.
    TIFFClose(tif);
    return out;
}

class Tags : public DocIo { };

// A camera's TIFF pages without frame property records: the make and model of
// each page become its frame's texts, cut to the room the record has.
TEST_F(Tags, MakeAndModelOfOtherProgramsFilesBecomeFrameTexts)
{
    const std::string path = dir + "/camera.tif";
    // Longer than the 255 characters expected back, so page 1 exercises the cut.
    const std::string longMake(300, 'm');
    TIFF* t = TIFFOpen(path.c_str(), "w");
    ASSERT_TRUE(t);
    // Page 0 gets both texts, page 1 an overlong make without a model, and page 2 neither.
    for (int page = 0; page < 3; ++page) {
        // Writing a directory starts a new, empty one, so the basic fields have to be set again
        // for each page.
        TIFFSetField(t, TIFFTAG_IMAGEWIDTH, 4);
        TIFFSetField(t, TIFFTAG_IMAGELENGTH, 2);
        TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, 8);
        TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, 1);
        TIFFSetField(t, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISBLACK);
        if (page == 0) {
            TIFFSetField(t, TIFFTAG_MAKE, "Hamamatsu");
            TIFFSetField(t, TIFFTAG_MODEL, "C11440");
        } else if (page == 1) {
            TIFFSetField(t, TIFFTAG_MAKE, longMake.c_str());
        }
        const BYTE row[4] = {1, 2, 3, 4};
        for (uint32_t y = 0; y < 2; ++y)
            TIFFWriteScanline(t, const_cast<BYTE*>(row), y, 0);
        TIFFWriteDirectory(t);
    }
    TIFFClose(t);

    // Start 0 with count -1 takes the pages up to the end of the file. The checks of frame 1 below
    // need more than the first page.
    const CORIMG image = SequenceFileLoadEx(main, -1, path.c_str(), nullptr, 0, -1, 1, 1, nullptr);
    ASSERT_GE(image, 0);
    auto frameText = [&](int frame, LONG block) {
        char text[300] = {};
        return CorImgGetFrameData(image, block, frame, text) == 0 ? std::string(text) : std::string("<none>");
    };
    EXPECT_EQ(frameText(0, -844), "Hamamatsu");
    EXPECT_EQ(frameText(0, -842), "C11440");
    // Of the 300 characters written, the first 255 remain.
    EXPECT_EQ(frameText(1, -844), longMake.substr(0, 255));
    // Page 1 has no model of its own and must not inherit "C11440" from page 0.
    EXPECT_EQ(frameText(1, -842), "<none>");
    EXPECT_EQ(frameText(2, -844), "<none>");

    // Saved by this library, the texts travel in the frame property record.
    const std::string again = dir + "/camera_again.tif";
    // StdFilePut is passed neither a path nor a format here, so both are set on the image
    // beforehand.
    CorImgControl(image, COR_CTL_SET_FILE_NAME, 0, 0, const_cast<char*>(again.c_str()));
    CorImgControl(image, COR_CTL_SET_FORMAT, 0, 0, const_cast<char*>("tif,0"));
    ASSERT_EQ(StdFilePut(main, 0, image, nullptr, nullptr), 0);
    const CORIMG back = SequenceFileLoadEx(main, -1, again.c_str(), nullptr, 0, -1, 1, 1, nullptr);
    ASSERT_GE(back, 0);
    char model[300] = {};
    // This value can come only from what the save wrote: the reload reads the new file, while the
    // first image merely stays open beside it.
    EXPECT_EQ(CorImgGetFrameData(back, -842, 0, model), 0);
    EXPECT_STREQ(model, "C11440");
    CorImgFree(back);
    CorImgFree(image);
}

// Tools hear of a loaded file of another program, or of another format, by
// its path once it is read; files of this library they heard of page by page.
TEST_F(Tags, FilesOfOtherProgramsAreAnnouncedByTheirPathAfterTheLoad)
{
    const std::string foreign = dir + "/foreign.tif";
    // Written with libtiff alone, so the file carries nothing that this library adds to its own
    // files.
    TIFF* t = TIFFOpen(foreign.c_str(), "w");
    ASSERT_TRUE(t);
    TIFFSetField(t, TIFFTAG_IMAGEWIDTH, 4);
    TIFFSetField(t, TIFFTAG_IMAGELENGTH, 1);
    TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, 1);
    TIFFSetField(t, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISBLACK);
    const BYTE row[4] = {1, 2, 3, 4};
    TIFFWriteScanline(t, const_cast<BYTE*>(row), 0, 0);
    TIFFClose(t);
    const CORIMG image = CorImgCreate(4, 2, IMC_GRAY, 0);
    const std::string own = dir + "/own.tif", flat = dir + "/other.flf";
    ASSERT_EQ(saveAs(image, own, "tif,0"), 0);
    ASSERT_EQ(saveAs(image, flat, "flf,0"), 0);
    CorImgFree(image);

    // Pairs a file with whether its load must give a notice of kind DOCFILEIO_PATH.
    struct Case {
        std::string path;
        bool byPath;
    };
    for (const Case& c : {Case {foreign, true}, Case {flat, true}, Case {own, false}}) {
        SCOPED_TRACE(c.path);
        std::vector<std::string> paths;
        // In a path notice the handle is the path text and not an open file. It is copied into a
        // string during the call.
        world().tool = [&](WPARAM kind, DOCFILEIO& r) {
            if (kind == DOCFILEIO_PATH)
                paths.push_back(static_cast<const char*>(r.handle));
        };
        // Removes the notices of the saves and of the previous round, so the last entry belongs to
        // the load below.
        world().announced.clear();
        const CORIMG loaded = StdFileLoad(main, c.path.c_str(), nullptr, nullptr);
        ASSERT_GE(loaded, 0);
        // The callback holds a reference to paths, which ends with this round of the loop, so it
        // is taken out first.
        world().tool = nullptr;
        if (c.byPath) {
            // Exactly one path notice may come. A second one, even with the same path, would make
            // the vectors differ.
            ASSERT_EQ(paths, std::vector<std::string> {c.path});
            const Announcement& last = world().announced.back();
            EXPECT_EQ(last.kind, DOCFILEIO_PATH);
            EXPECT_EQ(last.writing, 0);
            EXPECT_EQ(last.perFrame, 0);
            EXPECT_EQ(last.frame, -1);
            // The notice already carries the number that StdFileLoad returns, so a tool can work
            // on the finished image.
            EXPECT_EQ(last.image, loaded);
        } else {
            EXPECT_TRUE(paths.empty());
        }
        CorImgFree(loaded);
    }
}

TEST_F(Tags, FrameValuesFillTheMissingOnesWithMinusOne)
{
    const std::string path = dir + "/values.tif";
    const CORIMG image = makeImage(IMC_GRAY, 8, 4);
    const double v = 42.25, stageX = 1.5;
    // The setter takes data, size, block and frame, while the getter takes block, frame and
    // buffer.
    CorImgSetFrameData(image, &v, 8, -877, 0);
    CorImgSetFrameData(image, &stageX, 8, -882, 0); // X alone: no stage tag
    ASSERT_EQ(saveAs(image, path, "tif,6"), 0);
    // Three frame values share tag 50292. Only -877 was set and it fills the middle place, so the
    // places on both sides are written as -1.
    EXPECT_EQ(tiffTag<double>(path, 50292), (std::vector<double> {-1.0, 42.25, -1.0}));
    // Tag 50289 holds X and Y as a pair, so it is left out when Y is unknown. No value is filled
    // in for it, unlike in tag 50292.
    EXPECT_TRUE(tiffTag<double>(path, 50289).empty());
    EXPECT_TRUE(tiffTag<double>(path, 50290).empty());

    const LONG loaded = StdFileLoad(main, path.c_str(), nullptr, nullptr);
    ASSERT_GE(loaded, 0);
    double back = 0;
    EXPECT_EQ(CorImgGetFrameData(loaded, -877, 0, &back), 0);
    // 42.25 has an exact binary form, so the comparison needs no tolerance.
    EXPECT_EQ(back, 42.25);
    EXPECT_NE(CorImgGetFrameData(loaded, -879, 0, &back), 0) << "-1 means absent";
    EXPECT_NE(CorImgGetFrameData(loaded, -876, 0, &back), 0);
    CorImgFree(loaded);
    CorImgFree(image);
}

TEST_F(Tags, CalibrationRecordHoldsNameUnitAndDoublesAtTheirOffsets)
{
    const std::string path = dir + "/cal.tif";
    const CORIMG image = makeImage(IMC_GRAY, 8, 4);
    // The test frees this calibration itself at its end, after the images have gone.
    OPXCAL cal = OpxCalCreateSpatial();
    OpxCalSpatialAttr(cal, OPXCAL_SP_SET_NAME, 0, 0, const_cast<char*>("10X objective"));
    OpxCalSpatialAttr(cal, OPXCAL_SP_SET_UNIT, 0, 0, const_cast<char*>("um"));
    // The size is given in units per pixel. In the calls below the third argument selects the
    // axis, 0 for x and 1 for y.
    double w = 0.5, h = 0.25, ox = 3, oy = 4, angle = 30;
    OpxCalSpatialAttr(cal, OPXCAL_SP_SET_PIXEL_SIZE, 0, 0, &w);
    OpxCalSpatialAttr(cal, OPXCAL_SP_SET_PIXEL_SIZE, 1, 0, &h);
    OpxCalSpatialAttr(cal, OPXCAL_SP_SET_ORIGIN, 0, 0, &ox);
    OpxCalSpatialAttr(cal, OPXCAL_SP_SET_ORIGIN, 1, 0, &oy);
    OpxCalSpatialAttr(cal, OPXCAL_SP_SET_ANGLE, 0, 0, &angle);
    ASSERT_EQ(OpxCalSetSpatial(image, cal), 0);
    ASSERT_EQ(saveAs(image, path, "tif,6"), 0);

    const std::vector<uint8_t> rec = tiffTag<uint8_t>(path, 40001);
    // The size follows from the layout: 10 bytes of signature with its zero, 1 version byte, two
    // text fields of 128 bytes and five doubles, so 10 + 1 + 128 + 128 + 40 = 307.
    ASSERT_EQ(rec.size(), 307u);
    // The explicit length of 10 brings the terminating zero into the comparison. Without it the
    // string would end after nine characters.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(rec.data()), 10), std::string("VTWINSCAL\0", 10));
    EXPECT_EQ(rec[10], 1);
    EXPECT_STREQ(reinterpret_cast<const char*>(&rec[11]), "10X objective");
    EXPECT_STREQ(reinterpret_cast<const char*>(&rec[139]), "um");
    double values[5];
    // Offset 267 is not a multiple of 8, so the doubles are copied out and not read through a
    // double pointer.
    std::memcpy(values, &rec[267], sizeof values);
    // The record stores reciprocals of the pixel size: 1 / 0.5 = 2 in x and 1 / 0.25 = 4 in y.
    EXPECT_EQ(values[0], 2.0) << "pixels per unit in x";
    EXPECT_EQ(values[1], 4.0);
    EXPECT_EQ(values[2], 3.0);
    EXPECT_EQ(values[3], 4.0);
    EXPECT_EQ(values[4], 30.0);
    // Beside the record, this tag keeps the sizes as they were set, after the number of units in a
    // millimetre: 1000 for "um".
    EXPECT_EQ(tiffTag<double>(path, 50291), (std::vector<double> {1000.0, 0.5, 0.25}));

    const LONG loaded = StdFileLoad(main, path.c_str(), nullptr, nullptr);
    ASSERT_GE(loaded, 0);
    // The test does not free this calibration, and uses it only while the loaded image still
    // exists.
    OPXCAL back = OpxCalGetSpatial(loaded);
    ASSERT_TRUE(back);
    char name[OPXCAL_TEXT_SIZE] = {};
    OpxCalSpatialAttr(back, OPXCAL_SP_NAME, 0, 0, name);
    EXPECT_STREQ(name, "10X objective");
    double d = 0;
    OpxCalSpatialAttr(back, OPXCAL_SP_PIXEL_SIZE, 1, 0, &d);
    // The size comes back through two divisions, 0.25 to 4 to 0.25, so the comparison allows for
    // rounding.
    EXPECT_DOUBLE_EQ(d, 0.25);
    OpxCalSpatialAttr(back, OPXCAL_SP_ORIGIN, 1, 0, &d);
    EXPECT_EQ(d, 4.0);
    OpxCalSpatialAttr(back, OPXCAL_SP_ANGLE, 0, 0, &d);
    EXPECT_EQ(d, 30.0);
    CorImgFree(loaded);

    // A record of another version is not ours: ignored.
    std::string bytes = readAll(path);
    // Eleven bytes are searched: the nine letters, the zero and version 1. The explicit length
    // keeps the search from stopping at the zero.
    const size_t at = bytes.find(std::string("VTWINSCAL\0\x01", 11));
    ASSERT_NE(at, std::string::npos);
    // Offset 10 is the version byte. Everything else, the size included, stays valid, so the
    // version alone decides that the record is ignored.
    bytes[at + 10] = 2;
    // The unnamed stream is closed at the end of this statement, so the bytes are on disk before
    // the load.
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
    const LONG other = StdFileLoad(main, path.c_str(), nullptr, nullptr);
    ASSERT_GE(other, 0);
    EXPECT_FALSE(OpxCalGetSpatial(other));
    CorImgFree(other);
    CorImgFree(image);
    OpxCalFreeSpatial(cal);
}

TEST_F(Tags, CalibrationScaleFollowsTheUnitTables)
{
    struct Case {
        const char* unit;
        // How many of the unit make one millimetre: 25.4 mm are an inch, so one millimetre is 1 /
        // 25.4 inches.
        double perUnit; // 0: no tag
    };
    // The spellings vary in case and number on purpose, as the lookup must accept "Inches" as well
    // as "MICRONS". The last two have no length to convert.
    const Case cases[] = {
        {"Inches", 1 / 25.4},
        {"MICRONS", 1000.0},
        {"cm", 0.1},
        {"miles", 1 / 1609344.0}, // one mile, not three
        {"furlong", 0},
        {"pixels", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.unit);
        const std::string path = dir + "/unit.tif";
        const CORIMG image = makeImage(IMC_GRAY, 4, 4);
        OPXCAL cal = OpxCalCreateSpatial();
        // Only the unit is set, so the first value of the tag depends on nothing else.
        OpxCalSpatialAttr(cal, OPXCAL_SP_SET_UNIT, 0, 0, const_cast<char*>(c.unit));
        OpxCalSetSpatial(image, cal);
        ASSERT_EQ(saveAs(image, path, "tif,6"), 0);
        const std::vector<double> scale = tiffTag<double>(path, 50291);
        if (c.perUnit == 0) {
            EXPECT_TRUE(scale.empty());
        } else {
            ASSERT_EQ(scale.size(), 3u);
            EXPECT_DOUBLE_EQ(scale[0], c.perUnit);
        }
        CorImgFree(image);
        OpxCalFreeSpatial(cal);
    }
}

TEST_F(Tags, PagesCarryTheirOwnFrameTagsAndTheToolsHearOfEachPage)
{
    const std::string path = dir + "/pages.tif";
    const CORIMG image = makeImage(IMC_GRAY16, 6, 3, 3);
    // Start 0 and three frames, so that the file gets all three pages.
    COR_FRAME_RANGE range {0, 3, 1};
    CorImgControl(image, COR_CTL_SET_FRAME_RANGE, 0, 0, &range);
    for (int f = 0; f < 3; ++f) {
        // Each frame gets its own numbers, so a mix-up of pages shows. Frame 2 has X 12 and Y 22,
        // frame 1 has Z 0.5.
        const double xy[2] = {10.0 + f, 20.0 + f}, z = f * 0.5;
        CorImgSetFrameData(image, &xy[0], 8, -882, f);
        CorImgSetFrameData(image, &xy[1], 8, -881, f);
        CorImgSetFrameData(image, &z, 8, -880, f);
    }
    // Text sizes include the terminator: six letters and a zero make 7.
    CorImgSetFrameData(image, "second", 7, -878, 1);
    // The time counts in steps of 100 nanoseconds, so 42 seconds are 42 times 10,000,000 steps.
    int64_t time = 125911584000000000LL + 42LL * 10000000; // 1 January 2000, 00:00:42
    CorImgControl(image, COR_CTL_SET_FRAME_DATE, 3, 1, &time);
    CorImgSetFrameData(image, "only text", 10, -875, 2);
    const LONG rate = 12;
    // This value belongs to the image and not to one frame, so it is expected on the first page
    // alone.
    CorImgSetData(image, &rate, 4, -883);
    COR_DISPLAY_RANGE display {100, 4000, 0, 0, 0, 255};
    CorImgControl(image, COR_CTL_SET_DISPLAY_RANGE, 0, 0, &display);
    ASSERT_EQ(saveAs(image, path, "tif,6"), 0);

    EXPECT_EQ(tiffTag<double>(path, 50289, 2), (std::vector<double> {12.0, 22.0}));
    EXPECT_EQ(pageDate(path, 1), "2000:01:01 00:00:42") << "the frame's time in the page's date field";
    EXPECT_EQ(pageDate(path, 0), "");
    EXPECT_EQ(tiffTag<double>(path, 50290, 1), (std::vector<double> {0.5}));
    EXPECT_EQ(tiffTag<uint32_t>(path, 40105, 0), (std::vector<uint32_t> {12}));
    EXPECT_TRUE(tiffTag<uint32_t>(path, 40105, 1).empty()) << "whole-file tags are on the first page";
    // Page 0, the whole file (while page 0 is open, where loading reads
    // the tools' tags), pages 1 and 2.
    ASSERT_EQ(world().announced.size(), 4u);
    const LONG frames[4] = {0, -1, 1, 2};
    for (int j = 0; j < 4; ++j) {
        EXPECT_EQ(world().announced[j].kind, DOCFILEIO_TIFF);
        // A notice for a single frame has perFrame 1. The whole file has perFrame 0 and frame -1.
        EXPECT_EQ(world().announced[j].perFrame, frames[j] >= 0 ? 1 : 0);
        EXPECT_EQ(world().announced[j].frame, frames[j]);
    }

    // Drops the four notices of the save, so the count below covers the load alone.
    world().announced.clear();
    const LONG loaded = StdFileLoad(main, path.c_str(), nullptr, nullptr);
    ASSERT_GE(loaded, 0);
    double d = 0;
    EXPECT_EQ(CorImgGetFrameData(loaded, -881, 2, &d), 0);
    EXPECT_EQ(d, 22.0);
    EXPECT_EQ(CorImgGetFrameData(loaded, -880, 1, &d), 0);
    EXPECT_EQ(d, 0.5);
    char text[300] = {};
    EXPECT_EQ(CorImgGetFrameData(loaded, -878, 1, text), 0);
    EXPECT_STREQ(text, "second");
    // The text was set on frame 1, so frame 0 must not answer with it.
    EXPECT_NE(CorImgGetFrameData(loaded, -878, 0, text), 0);
    // A frame property record whose only value is -875 restores just that.
    EXPECT_EQ(CorImgGetFrameData(loaded, -875, 2, text), 0);
    EXPECT_STREQ(text, "only text");
    EXPECT_NE(CorImgGetFrameData(loaded, -844, 2, text), 0);
    LONG rateBack = 0;
    EXPECT_EQ(CorImgGetData(loaded, -883, &rateBack), 0);
    EXPECT_EQ(rateBack, 12);
    COR_DISPLAY_RANGE displayBack {};
    CorImgControl(loaded, COR_CTL_DISPLAY_RANGE, 0, 0, &displayBack);
    EXPECT_EQ(displayBack.low, 100);
    EXPECT_EQ(displayBack.high, 4000);
    ASSERT_EQ(world().announced.size(), 4u);
    // When loading, the notice for the whole file comes last, whereas in the save it came second.
    EXPECT_EQ(world().announced[3].frame, -1) << "a file of ours";
    CorImgFree(loaded);
    CorImgFree(image);
}

TEST_F(Tags, ToolsWriteAndReadTheirTagsThroughTheTagFunctions)
{
    const std::string path = dir + "/tool.tif";
    // Neighbouring bytes differ, so a shifted or incomplete read cannot match. The pattern repeats
    // after 256 bytes.
    std::vector<uint8_t> marker(376);
    for (size_t i = 0; i < marker.size(); ++i)
        marker[i] = uint8_t(i ^ 0x5A);
    std::vector<uint8_t> readBack;
    // Neither 376 nor 0 is the starting value, so the checks fail if the callback never ran.
    LONG sizeSeen = -1, tooSmall = -1;
    std::vector<uint8_t> small(375, 0x11);
    // One callback serves the save and the load, and r.writing selects the branch. Notices for
    // single frames are passed over, so the tag is written and read once.
    world().tool = [&](WPARAM kind, DOCFILEIO& r) {
        if (kind != DOCFILEIO_TIFF || r.perFrame)
            return;
        if (r.writing) {
            EXPECT_EQ(StdFileWriteTag(0, r.handle, 40106, marker.data(), 376), 1);
        } else {
            sizeSeen = StdFileGetTagSize(0, r.handle, 40106);
            readBack.assign(376, 0);
            EXPECT_EQ(StdFileReadTag(0, r.handle, 40106, readBack.data(), 376), 1);
            tooSmall = StdFileReadTag(0, r.handle, 40106, small.data(), 375);
            // A tag that is not in the file has size 0, which is no error.
            EXPECT_EQ(StdFileGetTagSize(0, r.handle, 40107), 0);
        }
    };
    const CORIMG image = makeImage(IMC_RGB, 5, 5);
    ASSERT_EQ(saveAs(image, path, "tif,6"), 0);
    const LONG loaded = StdFileLoad(main, path.c_str(), nullptr, nullptr);
    ASSERT_GE(loaded, 0);
    EXPECT_EQ(sizeSeen, 376);
    EXPECT_EQ(readBack, marker);
    EXPECT_EQ(tooSmall, 0);
    EXPECT_EQ(small, std::vector<uint8_t>(375, 0x11)) << "a buffer of another size is left untouched";
    // Without a file handle both functions give 0 as their failure value.
    EXPECT_EQ(StdFileGetTagSize(0, nullptr, 40106), 0);
    EXPECT_EQ(StdFileWriteTag(0, nullptr, 40106, marker.data(), 376), 0);
    CorImgFree(loaded);
    CorImgFree(image);
}

TEST_F(Tags, FloatIntensityRangeAndPseudoColourComeBack)
{
    const std::string path = dir + "/float.tif";
    const CORIMG image = makeImage(IMC_FLOAT, 6, 4);
    const double range[2] = {-2.5, 99.75};
    CorImgControl(image, COR_CTL_SET_INTENSITY_RANGE, 0, 0, const_cast<double*>(range));
    // Three runs of 256 bytes, one for each colour. The test never frees this memory and last
    // reads it before the image is freed.
    void* lut = CorImgAlloc(COR_MEM_FIXED, 768);
    // Dividing by 3 gives the colours different values: red runs from 0 to 85, green from 85 to
    // 170 and blue from 170 to 255.
    for (int i = 0; i < 768; ++i)
        static_cast<BYTE*>(lut)[i] = BYTE(i / 3);
    // The data handed over is the pointer itself, hence its address and the size of a pointer.
    CorImgSetData(image, &lut, sizeof lut, COR_TAG_LUT_PTR);
    ASSERT_EQ(saveAs(image, path, "tif,6"), 0);
    const std::vector<uint8_t> triples = tiffTag<uint8_t>(path, 40010);
    ASSERT_EQ(triples.size(), 768u);
    // Byte 31 of the tag must equal byte 266 of the table, which is 266 / 3 = 88. A tag written
    // colour by colour would hold 31 / 3 = 10 there.
    EXPECT_EQ(triples[3 * 10 + 1], static_cast<BYTE*>(lut)[256 + 10]) << "green of entry 10, stored as triples";
    const LONG loaded = StdFileLoad(main, path.c_str(), nullptr, nullptr);
    ASSERT_GE(loaded, 0);
    double back[2] = {};
    CorImgControl(loaded, COR_CTL_INTENSITY_RANGE, 0, 0, back);
    EXPECT_EQ(back[0], -2.5);
    EXPECT_EQ(back[1], 99.75);
    void* lutBack = nullptr;
    ASSERT_EQ(CorImgGetData(loaded, COR_TAG_LUT_PTR, &lutBack), 0);
    // The load turns the triples back into three separate runs, so the table matches byte for
    // byte.
    EXPECT_EQ(std::memcmp(lutBack, lut, 768), 0);
    CorImgFree(loaded);
    CorImgFree(image);
}

TEST_F(Tags, OlderFilesKeepTheDisplayRecordInTag40001WithAGammaIndex)
{
    const std::string path = dir + "/older.tif";
    const CORIMG image = makeImage(IMC_GRAY16, 6, 4);
    const COR_DISPLAY_RANGE older {10, 90, 0, 0, 0, 255};
    // The callback gets the file while it is being written and puts the older tags in by hand.
    const LONG loaded = saveTaggedAndLoad(image, path, [&](DOCFILEIO& r) {
        uint16_t gammaIndex = 7;
        // The same tag number carries the 307-byte calibration record in newer files, so a reader
        // must look at what the tag holds.
        EXPECT_EQ(StdFileWriteTag(0, r.handle, 40001, &older, sizeof older), 1);
        EXPECT_EQ(StdFileWriteTag(0, r.handle, 40002, &gammaIndex, 2), 0) << "40002 holds SHORT values";
        // One SHORT replaces the 12-byte record.
        auto* file = static_cast<CorFflFile*>(r.handle);
        // Code 3 is the TIFF type SHORT. The descriptor is set before the data, so that the value
        // is stored as one SHORT.
        CorFflTagDescriptor d {40002, 3, 1, 0};
        // CorFflControl gives 0 on success, while StdFileWriteTag gives 1.
        EXPECT_EQ(CorFflControl(file, CORFFL_CTL_TAG_DESCRIPTOR, 40002, 0, &d), 0);
        // The tag number passes through a signed 16-bit type: 40002 becomes 40002 - 65536 =
        // -25534.
        EXPECT_EQ(CorFflControl(file, CORFFL_CTL_TAG_DATA, SHORT(40002), 1, &gammaIndex), 0);
    });
    ASSERT_GE(loaded, 0);
    COR_DISPLAY_RANGE display {};
    CorImgControl(loaded, COR_CTL_DISPLAY_RANGE, 0, 0, &display);
    EXPECT_EQ(display.low, 10);
    EXPECT_EQ(display.high, 90);
    COR_DISPLAY_RECORD* record = nullptr;
    ASSERT_EQ(CorImgControl(loaded, COR_CTL_DISPLAY_RECORD, 0, 0, &record), 0);
    // The range came from tag 40001 and the gamma from tag 40002, and both end up in the image's
    // display settings.
    EXPECT_EQ(record->gamma, 7);
    EXPECT_FALSE(OpxCalGetSpatial(loaded)) << "a 12-byte tag 40001 is no calibration record";
    CorImgFree(loaded);
    CorImgFree(image);
}

} // namespace
