// MetaMorph stacks: one page whose planes follow one another in the file,
// described by the UIC tags, opens as one frame per plane with its Z,
// wavelength, stage position and time; damaged records leave a plain image.
#include "docio_fixture.h"

#include "opxcal.h"

#include <array>
#include <utility>
#include <cstdint>

using namespace docio_test;

namespace {

// A one-page TIFF written byte by byte in either byte order: the layout of
// a MetaMorph stack, which no TIFF writer produces.
class StackBuilder {
public:
    // The byte order is fixed for the builder's life. The public fields below may be changed until
    // build() is called, because it reads them only then.
    explicit StackBuilder(bool big)
        : m_big(big)
    {
    }

    // At 5 x 3 pixels of 16 bits a plane takes 30 bytes, the size the tests expect of a frame. A
    // change here must be carried into those checks.
    uint32_t width = 5, height = 3, planes = 20;
    bool withUic3 = true, withUic4 = true;
    // Changes only the count stated in the UIC2 directory entry. The table itself still holds one
    // record per plane, so a large value here claims records the file does not have.
    uint32_t uic2Count = 0;     // 0: the planes
    // Must not exceed planes: build() subtracts the two as unsigned numbers, and a larger value
    // would wrap round to a huge plane count.
    uint32_t missingPlanes = 0; // planes cut off the end of the file

    // Gives planes values that do not overlap: with 15 pixels i * 7 reaches 98, well below the
    // step of 1000. Plane 19, pixel 14 is 19000 + 98 = 19098. The result fits 16 bits up to plane
    // 65.
    static uint16_t sample(uint32_t plane, uint32_t i) { return uint16_t(plane * 1000 + i * 7); }

    std::string build()
    {
        // Starting from an empty string lets build() run again, and makes pos() equal to the file
        // offset, on which the table addresses below depend.
        m_out.clear();
        m_out += m_big ? "MM" : "II";
        put16(42);
        put32(0); // directory offset, patched below
        // UIC2: per plane Z distance (p + 1) / 2, creation day and time,
        // modification day and time.
        const uint32_t uic2 = pos();
        for (uint32_t p = 0; p < planes; ++p) {
            // Six 32-bit values, 24 bytes per plane. Z is the rational (p + 1) / 2, so plane 0 has
            // 1/2 and plane 1 has 2/2. 2451545 is the Julian day of 1 January 2000, and the time
            // of day is in milliseconds, so plane p was created p seconds after midnight.
            put32(p + 1), put32(2), put32(2451545), put32(p * 1000), put32(0), put32(0);
        }
        // One rational per plane: 500 / 1 for plane 0, up to 519 / 1 for plane 19.
        const uint32_t uic3 = pos();
        for (uint32_t p = 0; p < planes; ++p)
            put32(500 + p), put32(1);
        const uint32_t uic4 = pos();
        // Unlike the other tables this one opens with a 16-bit id and is closed by a 16-bit 0.
        // Between them stand two rationals per plane, x = p * 10 and y = 5.
        put16(28);
        for (uint32_t p = 0; p < planes; ++p)
            put32(p * 10), put32(1), put32(5), put32(1);
        put16(0);
        // Pairs of id and value, six in all, which is the count given for tag 33628 in the
        // directory. The rational written after them is not part of that count.
        const uint32_t uic1 = pos();
        put32(0), put32(1);     // autoscale
        put32(1), put32(100);   // display minimum
        put32(2), put32(20000); // display maximum
        put32(3), put32(1);     // calibrated
        // Two pairs of 8 bytes are still to be written before the rational, hence 16. Another pair
        // added after this line would need 8 more, or the calibration would point into the pairs.
        const uint32_t calPos = pos() + 16;
        put32(4), put32(calPos); // x calibration at calPos
        put32(5), put32(calPos); // y the same
        put32(1), put32(2);      // a rational 1/2 at calPos
        // TIFF requires a directory to begin on an even offset.
        if (pos() & 1)
            m_out += '\0';
        const uint32_t ifd = pos();
        patch32(4, ifd);
        // Each row is tag, type, count and value, where types 3, 4 and 5 are SHORT, LONG and
        // RATIONAL. The rows stay in ascending tag order, as TIFF requires. The strip size in 279
        // covers a single plane, 30 bytes; the further planes are announced only by the UIC tags.
        std::vector<std::array<uint32_t, 4>> entries = {
            {256, 3, 1, width},
            {257, 3, 1, height},
            {258, 3, 1, 16},
            {259, 3, 1, 1},
            {262, 3, 1, 1},
            {273, 4, 1, 0},
            {277, 3, 1, 1},
            {278, 3, 1, height},
            {279, 4, 1, width * height * 2},
            {33628, 4, 6, uic1},
            {33629, 5, uic2Count ? uic2Count : planes, uic2},
        };
        // Appending keeps the tag order, since 33630 and 33631 follow 33629. Both must be in the
        // list before pixelStart is worked out, because the length of the directory depends on the
        // number of entries.
        if (withUic3)
            entries.push_back({33630, 5, planes, uic3});
        if (withUic4)
            entries.push_back({33631, 4, planes, uic4});
        // The pixels of every plane follow the directory, one plane after
        // the other, to the end of the file.
        const uint32_t pixelStart = ifd + 2 + 12 * uint32_t(entries.size()) + 4;
        // Index 5 is the strip offset, tag 273, left at 0 until the directory's length was known.
        // With all 13 entries the pixels start at ifd + 2 + 156 + 4. A row inserted above it would
        // shift this index.
        entries[5][3] = pixelStart;
        put16(uint16_t(entries.size()));
        for (const auto& e : entries) {
            put16(uint16_t(e[0]));
            put16(uint16_t(e[1]));
            put32(e[2]);
            // The difference shows only in big-endian files: width 5 must be stored as 00 05 00
            // 00, while put32 would store 00 00 00 05 and the SHORT would read as 0.
            if (e[1] == 3 && e[2] == 1)
                put16(uint16_t(e[3])), put16(0); // a SHORT sits at the start of its field
            else
                put32(e[3]);
        }
        // A next-directory offset of 0 ends the chain, so the file has one page however many
        // planes follow.
        put32(0);
        for (uint32_t p = 0; p < planes - missingPlanes; ++p)
            for (uint32_t i = 0; i < width * height; ++i)
                put16(sample(p, i));
        return m_out;
    }

private:
    // The offset at which the next byte will land.
    uint32_t pos() const { return uint32_t(m_out.size()); }
    void put16(uint16_t v)
    {
        m_out += char(m_big ? v >> 8 : v & 0xFF);
        m_out += char(m_big ? v & 0xFF : v >> 8);
    }
    void put32(uint32_t v)
    {
        for (int i = 0; i < 4; ++i)
            m_out += char(m_big ? v >> (24 - 8 * i) : v >> (8 * i));
    }
    // Overwrites four bytes already written and leaves the length alone, so offsets taken earlier
    // with pos() stay valid.
    void patch32(size_t at, uint32_t v)
    {
        for (int i = 0; i < 4; ++i)
            m_out[at + size_t(i)] = char(m_big ? v >> (24 - 8 * i) : v >> (8 * i));
    }
    bool m_big;
    std::string m_out;
};

class Metadata : public DocIo { };

TEST_F(Metadata, OnePageStackOpensAsOneFramePerPlane)
{
    for (bool big : {false, true}) {
        SCOPED_TRACE(big ? "big-endian" : "little-endian");
        StackBuilder stack(big);
        const std::string path = write("stack.stk", stack.build());
        const LONG image = StdFileLoad(main, path.c_str(), nullptr, nullptr);
        // A failed load gives a negative number. ASSERT leaves the test at once, so the calls
        // below do not run on an invalid image.
        ASSERT_GE(image, 0);
        LONG frames = 0, cls = 0;
        CorImgControl(image, COR_CTL_FRAME_COUNT, 0, 0, &frames);
        CorImgControl(image, COR_CTL_TYPE, 0, 0, &cls);
        ASSERT_EQ(frames, 20);
        EXPECT_EQ(cls, IMC_GRAY16);
        // The first, second and last planes. Frame 1 shows that the step from plane to plane is
        // right, and frame 19 that it holds to the end of the file.
        for (int f : {0, 1, 19}) {
            const std::vector<BYTE> px = pixels(image, f);
            ASSERT_EQ(px.size(), 30u);
            const auto* words = reinterpret_cast<const WORD*>(px.data());
            EXPECT_EQ(words[0], StackBuilder::sample(f, 0)) << "frame " << f;
            EXPECT_EQ(words[14], StackBuilder::sample(f, 14)) << "frame " << f;
            double z = 0, wave = 0, x = 0, y = 0;
            EXPECT_EQ(CorImgGetFrameData(image, -880, f, &z), 0);
            // UIC2 holds distances, not positions, so a frame's Z adds up those of the planes up
            // to and including its own: frame 0 gives 0.5, frame 1 gives 0.5 + 1 = 1.5 and frame
            // 19 gives 20 * 21 / 4 = 105.
            EXPECT_DOUBLE_EQ(z, (f + 1) * (f + 2) / 4.0) << "the running sum of (p + 1) / 2";
            EXPECT_EQ(CorImgGetFrameData(image, -879, f, &wave), 0);
            EXPECT_EQ(wave, 500.0 + f);
            EXPECT_EQ(CorImgGetFrameData(image, -882, f, &x), 0);
            EXPECT_EQ(CorImgGetFrameData(image, -881, f, &y), 0);
            EXPECT_EQ(x, f * 10.0);
            EXPECT_EQ(y, 5.0);
            int64_t created = 0;
            ASSERT_EQ(CorImgControl(image, COR_CTL_FRAME_DATE, 2, f, &created), 0);
            // The constant is midnight of 1 January 2000 in 100-ns units since 1601. The
            // milliseconds of the UIC2 record are multiplied by 10000 to reach the same unit.
            EXPECT_EQ(created, 125911584000000000LL + int64_t(f) * 1000 * 10000) << "1 January 2000 plus f seconds";
        }
        COR_DISPLAY_RANGE display {};
        CorImgControl(image, COR_CTL_DISPLAY_RANGE, 0, 0, &display);
        // The limits come from ids 1 and 2 of the UIC1 table, and the pixel size of 0.5 below from
        // the rational 1/2 that ids 4 and 5 point to.
        EXPECT_EQ(display.low, 100);
        EXPECT_EQ(display.high, 20000);
        OPXCAL cal = OpxCalGetSpatial(image);
        ASSERT_TRUE(cal);
        double size = 0;
        OpxCalSpatialAttr(cal, OPXCAL_SP_PIXEL_SIZE, 0, 0, &size);
        EXPECT_EQ(size, 0.5);
        COR_FRAME_RANGE range {};
        CorImgControl(image, COR_CTL_FRAME_RANGE, 0, 0, &range);
        EXPECT_EQ(range.count, 20);
        CorImgFree(image);
    }
}

TEST_F(Metadata, ReloadingAOnePageStackReadsEveryPlaneAgain)
{
    StackBuilder stack(false);
    const std::string path = write("reload.stk", stack.build());
    const LONG image = StdFileLoad(main, path.c_str(), nullptr, nullptr);
    ASSERT_GE(image, 0);
    // Frames changed in memory are read back from the file.
    for (int f : {0, 7, 19}) {
        CORAREA area = CorImgOpenFrameArea(image, COR_ACCESS_READWRITE, nullptr, f);
        ASSERT_TRUE(area);
        // Clears one row, 5 pixels of 2 bytes. After the reload frames 7 and 19 must show 7000 and
        // 19000 again in place of these zeros.
        std::memset(CorImgGetRowPtr(area, 0), 0, 10);
        CorImgCloseArea(area);
    }
    // The reload goes into the existing image, so the same number must come back and the frame
    // count must remain 20 rather than grow.
    ASSERT_EQ(StdFileLoadInVri(main, path.c_str(), 0, image, nullptr), image);
    LONG frames = 0;
    CorImgControl(image, COR_CTL_FRAME_COUNT, 0, 0, &frames);
    ASSERT_EQ(frames, 20);
    for (int f : {0, 7, 19}) {
        const std::vector<BYTE> px = pixels(image, f);
        ASSERT_EQ(px.size(), 30u);
        const auto* words = reinterpret_cast<const WORD*>(px.data());
        EXPECT_EQ(words[0], StackBuilder::sample(f, 0)) << "frame " << f;
        double z = 0;
        EXPECT_EQ(CorImgGetFrameData(image, -880, f, &z), 0);
        EXPECT_DOUBLE_EQ(z, (f + 1) * (f + 2) / 4.0);
    }
    // A range over the planes asked for explicitly loads them too; one
    // past them does not.
    const LONG again = SequenceFileLoadEx(main, -1, path.c_str(), nullptr, 0, 20, 1, 0, nullptr);
    ASSERT_GE(again, 0);
    CorImgControl(again, COR_CTL_FRAME_COUNT, 0, 0, &frames);
    EXPECT_EQ(frames, 20);
    CorImgFree(again);
    // A range one plane too long is refused as a whole, not shortened to 20 frames. The result is
    // negative, so there is no image to free.
    EXPECT_LT(SequenceFileLoadEx(main, -1, path.c_str(), nullptr, 0, 21, 1, 0, nullptr), 0);
    CorImgFree(image);
}

TEST_F(Metadata, RecordsThatDoNotFitTheFileLeaveAPlainImage)
{
    struct Case {
        const char* what;
        // Applied to a fresh builder before build(), so a case describes only what differs from an
        // intact stack.
        std::function<void(StackBuilder&)> damage;
        LONG frames;
    };
    // With 3 planes cut off, 17 are still complete, yet the result is 1 frame and not 17: a stack
    // is taken in full or not at all. The last case damages nothing essential, as UIC2 alone is
    // enough to give 20 frames.
    const Case cases[] = {
        {"planes cut off the end", [](StackBuilder& s) { s.missingPlanes = 3; }, 1},
        {"a plane count beyond the file", [](StackBuilder& s) { s.uic2Count = 0x7FFFFFF0; }, 1},
        {"no wavelengths or stage", [](StackBuilder& s) { s.withUic3 = s.withUic4 = false; }, 20},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        StackBuilder stack(false);
        c.damage(stack);
        const std::string path = write("damaged.stk", stack.build());
        const LONG image = StdFileLoad(main, path.c_str(), nullptr, nullptr);
        ASSERT_GE(image, 0);
        LONG frames = 0;
        CorImgControl(image, COR_CTL_FRAME_COUNT, 0, 0, &frames);
        EXPECT_EQ(frames, c.frames);
        // Whatever was damaged, the first plane can still be read through the ordinary strip tags.
        EXPECT_EQ(pixels(image, 0).size(), 30u);
        CorImgFree(image);
    }
}

// A FluoView header (tag 34361) with x and y dimension records.
std::vector<uint8_t> fluoViewHeader(double x, double y, bool yFirst)
{
    // Zero filling matters: the names and units are copied in without their terminators, and the
    // zeros after them end the strings.
    std::vector<uint8_t> header(1456, 0);
    // Dimension records are 100 bytes long and start at 284, with the name at 0, the step as a
    // double at 28 and the unit at 36. The step of record 1 therefore lies at 284 + 100 + 28 =
    // 412.
    auto dimension = [&](int d, const char* name, double resolution) {
        std::memcpy(&header[284 + size_t(d) * 100], name, std::strlen(name));
        std::memcpy(&header[284 + size_t(d) * 100 + 28], &resolution, 8);
        std::memcpy(&header[284 + size_t(d) * 100 + 36], "um", 2);
    };
    // With yFirst the two records trade places, so a reader that goes by position instead of name
    // would swap the pixel sizes.
    dimension(0, yFirst ? "Y" : "X", yFirst ? y : x);
    dimension(1, yFirst ? "X" : "Y", yFirst ? x : y);
    return header;
}

// Channel 0 gets the range 100 to 4000 and a red ramp, later ones 50 to 3000 and a green ramp.
// Maps and tables count channels from 0 but the dye line counts from 1, so "Channel 1 Dye" belongs
// to Ch0. The blanks after DAPI are deliberate test input.
std::string fluoViewText(int channels)
{
    std::string text = "[Version Info]\r\nFlowViewVersion=3.0\r\n[Intensity Mapping]\r\n";
    for (int c = 0; c < channels; ++c)
        text += "Map Ch" + std::to_string(c) + ": Range=" + (c ? "00050 to 03000" : "00100 to 04000") + "\r\n";
    for (int c = 0; c < channels; ++c) {
        text += "[LUT Ch" + std::to_string(c) + "]\r\n";
        for (int i = 0; i < 256; ++i)
            text += "RGB " + std::to_string(i) + "=" + std::to_string(c ? 0 : i) + " " + std::to_string(c ? i : 0)
                + " 0\r\n";
    }
    text += "[Acquisition Parameters]\r\nChannel 1 Dye=DAPI   \r\n";
    return text;
}

TEST_F(Metadata, FluoViewTablesRangeNamesAndCalibration)
{
    for (int channels : {1, 2}) {
        SCOPED_TRACE(channels);
        const std::string path = dir + "/fluoview.tif";
        // Two channels get two frames apiece, which makes it visible how frames are assigned to
        // channels.
        const int frames = channels == 1 ? 1 : 4;
        const CORIMG image = makeImage(IMC_GRAY16, 6, 4, frames);
        if (frames > 1) {
            COR_FRAME_RANGE range {0, frames, 1};
            CorImgControl(image, COR_CTL_SET_FRAME_RANGE, 0, 0, &range);
        }
        const std::string text = fluoViewText(channels);
        CorImgControl(image, COR_CTL_SET_COMMENT, 0, 0, const_cast<char*>(text.c_str()));
        const std::vector<uint8_t> header = fluoViewHeader(0.2, 0.3, channels == 2);
        // No display range of our own (tag 40002) to take precedence.
        COR_DISPLAY_RANGE none {0, 0, 0, 1, 0, 255};
        CorImgControl(image, COR_CTL_SET_DISPLAY_RANGE, 0, 0, &none);
        // The header goes on the first page, as FluoView writes it.
        const LONG loaded = saveTaggedAndLoad(image, path, [&](DOCFILEIO& r) {
            EXPECT_EQ(StdFileWriteTag(0, r.handle, 34361, header.data(), LONG(header.size())), 1);
        });
        ASSERT_GE(loaded, 0);
        COR_DISPLAY_RANGE display {};
        CorImgControl(loaded, COR_CTL_DISPLAY_RANGE, 0, 0, &display);
        // With two channels the image's range spans both: the lower of 100 and 50, and the higher
        // of 4000 and 3000.
        EXPECT_EQ(display.low, channels == 1 ? 100 : 50);
        EXPECT_EQ(display.high, 4000);
        OPXCAL cal = OpxCalGetSpatial(loaded);
        ASSERT_TRUE(cal);
        double x = 0, y = 0;
        OpxCalSpatialAttr(cal, OPXCAL_SP_PIXEL_SIZE, 0, 0, &x);
        OpxCalSpatialAttr(cal, OPXCAL_SP_PIXEL_SIZE, 1, 0, &y);
        EXPECT_DOUBLE_EQ(x, 0.2) << "x is the dimension named X";
        EXPECT_DOUBLE_EQ(y, 0.3);
        if (channels == 1) {
            void* lut = nullptr;
            ASSERT_EQ(CorImgGetData(loaded, COR_TAG_LUT_PTR, &lut), 0);
            // The table is stored by colour, 256 bytes of red and then 256 of green, so 256 + 200
            // is green entry 200.
            EXPECT_EQ(static_cast<BYTE*>(lut)[200], 200) << "red ramp";
            EXPECT_EQ(static_cast<BYTE*>(lut)[256 + 200], 0);
        } else {
            char name[100] = {};
            // Frames count from 0 and a channel's frames are adjacent: frame 1 still belongs to
            // the first channel, while frames 2 and 3 belong to the second. That one has no dye in
            // the text and gets a numbered name.
            EXPECT_EQ(CorImgGetFrameData(loaded, -878, 1, name), 0);
            EXPECT_STREQ(name, "DAPI") << "trailing blanks removed";
            EXPECT_EQ(CorImgGetFrameData(loaded, -878, 2, name), 0);
            EXPECT_STREQ(name, "Channel 2");
            void* lut = nullptr;
            ASSERT_EQ(CorImgGetFrameData(loaded, COR_TAG_LUT_PTR, 3, &lut), 0);
            EXPECT_EQ(static_cast<BYTE*>(lut)[256 + 200], 200) << "the second channel's green ramp";
        }
        CorImgFree(loaded);
        CorImgFree(image);
    }
}

// FluoView Z and T: the header's dimensions 2 and 3 are "Z" (step 0.5 um)
// and "Time" (step 2, unit "Sec"); page i stamps (tag 34362, one double per
// dimension) {0, 0, i, 10 i}.  Frame i's Z is i x 0.5; its time the image's
// creation time plus 10 i x 2 seconds.
TEST_F(Metadata, FluoViewStampsGiveEachFrameItsZAndTime)
{
    const std::string path = dir + "/fluoviewzt.tif";
    const int frames = 3;
    const CORIMG image = makeImage(IMC_GRAY16, 6, 4, frames);
    COR_FRAME_RANGE range {0, frames, 1};
    CorImgControl(image, COR_CTL_SET_FRAME_RANGE, 0, 0, &range);
    const std::string text = fluoViewText(1);
    CorImgControl(image, COR_CTL_SET_COMMENT, 0, 0, const_cast<char*>(text.c_str()));
    CorImgControl(image, COR_CTL_SET_DATE, 0, 0, const_cast<char*>("2024:05:06 07:08:09"));
    std::vector<uint8_t> header = fluoViewHeader(0.2, 0.2, false);
    auto dimension = [&](int d, const char* name, double step, const char* unit) {
        std::memcpy(&header[284 + size_t(d) * 100], name, std::strlen(name));
        std::memcpy(&header[284 + size_t(d) * 100 + 28], &step, 8);
        std::memcpy(&header[284 + size_t(d) * 100 + 36], unit, std::strlen(unit));
    };
    dimension(2, "Z", 0.5, "um");
    dimension(3, "Time", 2.0, "Sec");
    // Runs while the file is being written. The first check lets through only the per-frame calls
    // of a TIFF save; the header then goes on frame 0 alone and the stamps on each frame.
    world().tool = [&](WPARAM kind, DOCFILEIO& r) {
        if (kind != DOCFILEIO_TIFF || !r.writing || !r.perFrame || r.frame < 0)
            return;
        if (r.frame == 0) {
            EXPECT_EQ(StdFileWriteTag(0, r.handle, 34361, header.data(), LONG(header.size())), 1);
        }
        // Positions match the header's dimension records: index 2 is Z and index 3 is Time. Frame
        // 2 stamps {0, 0, 2, 20}, which gives Z 2 * 0.5 = 1 and time 20 * 2 = 40 seconds.
        const double stamps[4] = {0, 0, double(r.frame), 10.0 * r.frame};
        EXPECT_EQ(StdFileWriteTag(0, r.handle, 34362, stamps, LONG(sizeof stamps)), 1);
    };
    ASSERT_EQ(saveAs(image, path, "tif,6"), 0);
    // The hook refers to local variables such as header, so it must not outlive this test.
    world().tool = nullptr;
    const LONG loaded = StdFileLoad(main, path.c_str(), nullptr, nullptr);
    ASSERT_GE(loaded, 0);
    FILETIME created {};
    ASSERT_GE(CorImgControl(loaded, COR_CTL_DATE, 3, 0, &created), 0);
    // The high half is widened before the shift; shifting a 32-bit value by 32 would be undefined.
    const uint64_t start = uint64_t(created.dwHighDateTime) << 32 | created.dwLowDateTime;
    for (int i = 0; i < frames; ++i) {
        SCOPED_TRACE(i);
        double z = -1;
        ASSERT_EQ(CorImgGetFrameData(loaded, -880, i, &z), 0);
        EXPECT_DOUBLE_EQ(z, 0.5 * i);
        FILETIME time {};
        ASSERT_EQ(CorImgGetFrameData(loaded, -863, i, &time), 0);
        const uint64_t at = uint64_t(time.dwHighDateTime) << 32 | time.dwLowDateTime;
        // 100-ns units; the day fractions the times travel as round to a
        // few microseconds.
        EXPECT_NEAR(double(at - start), 20.0 * i * 1e7, 100.0);
        LONG numbered = 0;
        EXPECT_EQ(CorImgGetFrameData(loaded, -838, i, &numbered), 0);
        EXPECT_EQ(numbered, 1);
    }
    CorImgFree(loaded);
    CorImgFree(image);
}

// The camera parameter record of tag 34988 (with its mark, tag 34987).
std::vector<uint8_t> cameraRecord(const std::vector<std::pair<uint16_t, uint32_t>>& entries)
{
    // A 16-bit count followed by 12-byte entries with the id at 0 and the value at 8; the bytes
    // between stay zero. The second entry starts at 2 + 12 = 14.
    std::vector<uint8_t> out(2 + entries.size() * 12, 0);
    const uint16_t n = uint16_t(entries.size());
    std::memcpy(out.data(), &n, 2);
    for (size_t i = 0; i < entries.size(); ++i) {
        std::memcpy(&out[2 + i * 12], &entries[i].first, 2);
        std::memcpy(&out[2 + i * 12 + 8], &entries[i].second, 4);
    }
    return out;
}

TEST_F(Metadata, CameraRecordGivesCalibrationDisplayRangeGammaAndDepth)
{
    const std::string path = dir + "/camera_7.tif";
    const CORIMG image = makeImage(IMC_GRAY16, 6, 4);
    COR_DISPLAY_RANGE none {0, 0, 0, 1, 0, 255};
    CorImgControl(image, COR_CTL_SET_DISPLAY_RANGE, 0, 0, &none);
    const float scale = 0.5f;
    uint32_t scaleBits = 0;
    // Copies the bit pattern, as the record stores a float in a 32-bit field. Plain assignment
    // would convert 0.5 to 0.
    std::memcpy(&scaleBits, &scale, 4);
    const std::vector<uint8_t> record = cameraRecord(
        {{10020, 6000}, {10021, 10}, {10022, 50}, {10033, 12}, {10044, scaleBits}, {10057, 0}, {10062, 4}});
    const LONG loaded = saveTaggedAndLoad(image, path, [&](DOCFILEIO& r) {
        const uint32_t mark = 1;
        EXPECT_EQ(StdFileWriteTag(0, r.handle, 34987, &mark, 4), 1);
        EXPECT_EQ(StdFileWriteTag(0, r.handle, 34988, record.data(), LONG(record.size())), 1);
    });
    ASSERT_GE(loaded, 0);
    OPXCAL cal = OpxCalGetSpatial(loaded);
    ASSERT_TRUE(cal);
    char name[OPXCAL_TEXT_SIZE] = {}, unit[OPXCAL_TEXT_SIZE] = {};
    OpxCalSpatialAttr(cal, OPXCAL_SP_NAME, 0, 0, name);
    OpxCalSpatialAttr(cal, OPXCAL_SP_UNIT, 0, 0, unit);
    EXPECT_STREQ(name, "camera") << "the file name cut at its first '_'";
    EXPECT_STREQ(unit, "mm");
    double size = 0;
    // Asks for the y axis: the record has one scale, and it must apply there too. 0.5 is exact as
    // a float, so an exact comparison holds.
    OpxCalSpatialAttr(cal, OPXCAL_SP_PIXEL_SIZE, 1, 0, &size);
    EXPECT_EQ(size, 0.5);
    // Contrast 6000 and brightness 10 at 12 bits: tan(6000 x 1.57 / 9000)
    // x 128 / 4096 per level, 5 levels of brightness.
    COR_DISPLAY_RANGE display {};
    CorImgControl(loaded, COR_CTL_DISPLAY_RANGE, 0, 0, &display);
    EXPECT_EQ(display.low, 0);
    EXPECT_EQ(display.high, 2256);
    COR_DISPLAY_RECORD* response = nullptr;
    ASSERT_EQ(CorImgControl(loaded, COR_CTL_DISPLAY_RECORD, 0, 0, &response), 0);
    EXPECT_EQ(response->gamma, CorImgGammaToIndex(20000)) << "gamma 50 is 100 / 50";
    LONG depth = 0;
    // The depth is the 12 from entry 10033, not the 16 bits of the pixel type.
    EXPECT_EQ(CorImgGetData(loaded, -836, &depth), 0);
    EXPECT_EQ(depth, 12);
    CorImgFree(loaded);
    CorImgFree(image);
}

} // namespace
