// Zeiss LSM files: the record of tag 34412 gives the calibration from the
// voxel sizes, each frame's Z and time, and the channels' names and colour
// ramps from the channel block or the scan information; damaged records
// leave a plain image.
#include "docio_fixture.h"

#include "opxcal.h"
#include "vtutil/timeprint.h"

#include <array>
#include <cstdint>

using namespace docio_test;

namespace {

// A little-endian multi-page TIFF written byte by byte, with the LSM record
// in the first page and the blocks it points at.
class LsmBuilder {
public:
    // One page holds 4 x 2 x 1 = 8 samples, and the four pages are the two Z planes at the two
    // time points. A test that changes one of these numbers has to keep pages equal to zPlanes x
    // timePoints.
    uint32_t width = 4, height = 2, pages = 4, samples = 1;
    uint32_t magic = 0x0400494C;
    // build() fills fields up to byte 136 of the record, so a smaller count needs other blocks
    // written behind it for those writes to stay inside the buffer.
    uint32_t recordBytes = 512; // count of tag 34412
    uint32_t zPlanes = 2, channels = 1, timePoints = 2;
    // The voxel sizes are x, y and z in metres; 0.5e-6 is expected back as 0.5 um, and the third
    // one is the step between Z planes.
    double voxel[3] = {0.5e-6, 0.25e-6, 2e-6};
    // Seconds from one time point to the next, which give the frame times when no stamps are
    // written.
    double interval = 30;
    // The channel block: colours and names (none: no block).
    std::vector<uint32_t> colours;
    // The names are independent of the colours, so a test can make the two counts disagree.
    std::vector<std::string> names;
    // The block is still written, but the record points at an offset far past the end of the file.
    bool channelBlockOutside = false;
    // The scan information, as raw bytes (empty: none).
    std::string scan;
    // The time stamps: count form, or {size, count} form; none when empty.
    std::vector<double> stamps;
    // When set, the block's size in bytes comes before the count; two stamps give 8 + 8 x 2 = 24.
    bool sizedStamps = false;
    uint32_t stampCount = 0; // 0: the stamps' number
    // A thumbnail after every page, as the microscope writes them: a
    // reduced-resolution RGB image 2 x 1 of the value kThumb.
    bool thumbnails = false;
    // 0xEE is 238, while the largest page sample is 3 x 40 + 23 = 143, so a thumbnail taken for a
    // page cannot pass the pixel checks.
    static constexpr uint8_t kThumb = 0xEE;

    // Pages lie 40 apart and hold at most 24 samples here, so a value names its page and its
    // place: page 0 has 0 to 23, page 1 has 40 to 63.
    static uint8_t sample(uint32_t page, uint32_t i) { return uint8_t(page * 40 + i); }

    // A scan-information head and its data.
    static std::string entry(uint32_t id, uint32_t type, const std::string& data)
    {
        // The head is twelve bytes: id, type and the length of the data. The length comes from the
        // string itself, so a text must already contain its final NUL.
        std::string out;
        put32To(out, id), put32To(out, type), put32To(out, uint32_t(data.size()));
        return out + data;
    }
    // The NUL is part of the data and counts in the entry's length: "Ch1" takes 4 bytes.
    static std::string text(const std::string& s) { return s + std::string(1, '\0'); }
    static std::string word(uint32_t v)
    {
        std::string out;
        put32To(out, v);
        return out;
    }

    // Lays the blocks down one after the other and notes where each begins. The LSM record comes
    // first but points at later blocks, so it is reserved as zeros and patched once their offsets
    // are known; the directories come last because they need the offsets of the pixels.
    std::string build()
    {
        // Starting empty lets a test change a setting and build again with the same object.
        m_out.clear();
        m_out += "II";
        put16(42);
        put32(0); // first directory, patched below
        // The LSM record.
        const uint32_t record = pos();
        // Fields that are not patched below stay zero, and an offset of zero stands for a block
        // that is not there.
        m_out.append(recordBytes, '\0');
        // The channel block.
        uint32_t channelAt = 0;
        if (!colours.empty() || !names.empty()) {
            channelAt = pos();
            std::string namesText;
            for (const std::string& n : names)
                namesText += n + std::string(1, '\0');
            // The colours follow a head of six 32-bit numbers. One colour puts the names at 24 + 4
            // = 28, and "GFP" with its NUL ends the block at 32, the size written first.
            const uint32_t colourOffset = 24, nameOffset = 24 + 4 * uint32_t(colours.size());
            put32(nameOffset + uint32_t(namesText.size()));
            put32(uint32_t(colours.size())), put32(uint32_t(names.size())), put32(colourOffset), put32(nameOffset);
            put32(0);
            for (uint32_t c : colours)
                put32(c);
            m_out += namesText;
            if (channelBlockOutside)
                channelAt = 0x7FFFFF00;
        }
        uint32_t scanAt = 0;
        if (!scan.empty()) {
            scanAt = pos();
            m_out += scan;
        }
        uint32_t stampsAt = 0;
        if (!stamps.empty()) {
            stampsAt = pos();
            // stampCount changes the number declared, not the number of stamps written, which is
            // how the two are made to disagree.
            const uint32_t count = stampCount ? stampCount : uint32_t(stamps.size());
            if (sizedStamps)
                put32(8 + 8 * count);
            put32(count);
            for (double s : stamps)
                putDouble(s);
        }
        // From here the offsets collected above go into the record, relative to its own start.
        patch32(record, magic);
        patch32(record + 16, zPlanes);
        patch32(record + 20, channels);
        patch32(record + 24, timePoints);
        for (int i = 0; i < 3; ++i)
            patchDouble(record + 40 + 8 * uint32_t(i), voxel[i]);
        patch32(record + 108, channelAt);
        patchDouble(record + 112, interval);
        patch32(record + 124, scanAt);
        patch32(record + 132, stampsAt);
        // The pixels of every page, then the directories.
        const uint32_t pageBytes = width * height * samples;
        std::vector<uint32_t> pixelsAt;
        for (uint32_t p = 0; p < pages; ++p) {
            pixelsAt.push_back(pos());
            for (uint32_t i = 0; i < pageBytes; ++i)
                m_out += char(sample(p, i));
        }
        uint32_t bitsAt = 0;
        // Three 16-bit values take 6 bytes and do not fit the 4-byte value field of a directory
        // entry, so they are stored apart; RGB pages and thumbnails share them.
        if (samples == 3 || thumbnails) {
            bitsAt = pos();
            put16(8), put16(8), put16(8);
        }
        // Six bytes are the two RGB pixels of one thumbnail, and all thumbnails point at these
        // same bytes.
        const uint32_t thumbAt = pos();
        if (thumbnails)
            m_out.append(6, char(kThumb));
        // TIFF wants a directory to begin at an even offset.
        if (pos() & 1)
            m_out += '\0';
        // link is the place of the offset that must name the next directory: first the one at byte
        // 4 of the header, then the one at the end of the directory just written. The last stays
        // zero, which ends the chain.
        uint32_t link = 4;
        for (uint32_t p = 0; p < pages; ++p) {
            const uint32_t ifd = pos();
            patch32(link, ifd);
            // An entry is tag, type (3 is 16 bits, 4 is 32 bits), count, and value or offset. TIFF
            // asks for the tags in ascending order, so a new one must be put in its place.
            std::vector<std::array<uint32_t, 4>> entries = {
                {256, 3, 1, width},
                {257, 3, 1, height},
                samples == 3 ? std::array<uint32_t, 4> {258, 3, 3, bitsAt} : std::array<uint32_t, 4> {258, 3, 1, 8},
                {259, 3, 1, 1},
                {262, 3, 1, samples == 3 ? 2u : 1u},
                {273, 4, 1, pixelsAt[p]},
                {277, 3, 1, samples},
                {278, 3, 1, height},
                {279, 4, 1, pageBytes},
            };
            // The first page alone carries the record. Its tag number is higher than the others,
            // so adding it at the end keeps the order.
            if (p == 0)
                entries.push_back({34412, 1, recordBytes, record});
            putEntries(entries.data(), entries.data() + entries.size());
            link = pos();
            put32(0);
            if (thumbnails) {
                // Tag 254 with the value 1 marks a reduced-resolution image, which is what tells a
                // thumbnail from a page.
                const std::array<uint32_t, 4> thumb[]
                    = {{254, 4, 1, 1}, {256, 3, 1, 2}, {257, 3, 1, 1}, {258, 3, 3, bitsAt}, {259, 3, 1, 1},
                        {262, 3, 1, 2}, {273, 4, 1, thumbAt}, {277, 3, 1, 3}, {278, 3, 1, 1}, {279, 4, 1, 6}};
                // The thumbnail is linked in behind its page, and link moves on to it, so the
                // chain runs page, thumbnail, page, thumbnail.
                patch32(link, pos());
                putEntries(thumb, thumb + std::size(thumb));
                link = pos();
                put32(0);
            }
        }
        return m_out;
    }

private:
    void putEntries(const std::array<uint32_t, 4>* begin, const std::array<uint32_t, 4>* end)
    {
        // A directory begins with its number of entries, each of which then takes 12 bytes.
        put16(uint16_t(end - begin));
        for (const auto* e = begin; e != end; ++e) {
            put16(uint16_t((*e)[0]));
            put16(uint16_t((*e)[1]));
            put32((*e)[2]);
            // A single 16-bit value fills the first half of the value field and the rest is zero.
            // Other entries write all 32 bits, be it a number or the offset of data stored
            // elsewhere.
            if ((*e)[1] == 3 && (*e)[2] == 1)
                put16(uint16_t((*e)[3])), put16(0);
            else
                put32((*e)[3]);
        }
    }
    static void put32To(std::string& out, uint32_t v)
    {
        // Shifting writes the low byte first whatever the byte order of the machine running the
        // test.
        for (int i = 0; i < 4; ++i)
            out += char(v >> (8 * i));
    }
    uint32_t pos() const { return uint32_t(m_out.size()); }
    void put16(uint16_t v) { m_out += char(v & 0xFF), m_out += char(v >> 8); }
    void put32(uint32_t v) { put32To(m_out, v); }
    void putDouble(double v)
    {
        uint64_t bits = 0;
        // Copies the bits of the double unchanged, so they can be shifted out as an integer.
        std::memcpy(&bits, &v, 8);
        for (int i = 0; i < 8; ++i)
            m_out += char(bits >> (8 * i));
    }
    void patch32(size_t at, uint32_t v)
    {
        // Overwrites bytes that already exist and never lengthens the buffer, so the place must
        // have been written before.
        for (int i = 0; i < 4; ++i)
            m_out[at + size_t(i)] = char(v >> (8 * i));
    }
    void patchDouble(size_t at, double v)
    {
        uint64_t bits = 0;
        std::memcpy(&bits, &v, 8);
        for (int i = 0; i < 8; ++i)
            m_out[at + size_t(i)] = char(bits >> (8 * i));
    }
    std::string m_out;
};

// Loads built files and reads back what is attached to each frame by number: -880 the Z position,
// -863 the time, -878 the channel name and -926 the colour table.
class Lsm : public DocIo {
protected:
    static bool has(CORIMG image, int frame, LONG tag)
    {
        LONG size = 0;
        // An entry of size zero counts as absent, as does a failed call.
        return CorImgGetFrameDataSize(image, tag, frame, &size) == 0 && size > 0;
    }

    static std::string frameText(CORIMG image, int frame, LONG tag)
    {
        char text[300] = {};
        if (CorImgGetFrameData(image, tag, frame, text) != 0)
            return "<none>";
        return text;
    }

    static double frameDouble(CORIMG image, int frame, LONG tag)
    {
        // No Z position in these tests is negative, so a value that was never filled in does not
        // match.
        double v = -1;
        CorImgGetFrameData(image, tag, frame, &v);
        return v;
    }

    static FILETIME fileTimeOfSeconds(double seconds)
    {
        FILETIME t {};
        // The stamps are in seconds while KsDateToFileTime is given days, hence the division by
        // 86400.
        EXPECT_TRUE(KsDateToFileTime(seconds / 86400, &t));
        return t;
    }

    static bool sameTime(CORIMG image, int frame, FILETIME expected)
    {
        FILETIME t {};
        return CorImgGetFrameData(image, -863, frame, &t) == 0 && t.dwLowDateTime == expected.dwLowDateTime
            && t.dwHighDateTime == expected.dwHighDateTime;
    }

    // The 768-byte table behind the frame's pointer block; empty without.
    static std::vector<uint8_t> table(CORIMG image, int frame)
    {
        // The data of this tag is itself a pointer, so its size is checked against a pointer's
        // before it is fetched. The 768 bytes are copied, and the result stays usable after the
        // image is freed.
        void* p = nullptr;
        LONG size = 0;
        if (CorImgGetFrameDataSize(image, -926, frame, &size) != 0 || size != LONG(sizeof p)
            || CorImgGetFrameData(image, -926, frame, &p) != 0 || !p)
            return {};
        const auto* bytes = static_cast<const uint8_t*>(p);
        return std::vector<uint8_t>(bytes, bytes + 768);
    }
};

TEST_F(Lsm, OneChannelGivesCalibrationZTimeNameAndColourRamp)
{
    LsmBuilder lsm;
    // The colour has red in the low byte, green in the next and blue in the third.
    lsm.colours = {0x0000FF00}; // green
    lsm.names = {"GFP"};
    lsm.stamps = {100.0, 160.0};
    // The same stamps are written in both forms and must give the same times.
    for (bool sized : {false, true}) {
        SCOPED_TRACE(sized ? "sized time stamps" : "counted time stamps");
        lsm.sizedStamps = sized;
        const std::string path = write("lsmgrey.lsm", lsm.build());
        const CORIMG image = StdFileLoad(main, path.c_str(), nullptr, nullptr);
        ASSERT_GE(image, 0);
        LONG frames = 0;
        CorImgControl(image, COR_CTL_FRAME_COUNT, 0, 0, &frames);
        ASSERT_EQ(frames, 4);
        // Sample 1 of page 3 is 3 x 40 + 1 = 121, which shows that the last frame has its own
        // page's pixels.
        EXPECT_EQ(pixels(image, 3)[1], LsmBuilder::sample(3, 1));

        OPXCAL cal = OpxCalGetSpatial(image);
        ASSERT_TRUE(cal);
        char name[260] = {}, unit[260] = {};
        OpxCalSpatialAttr(cal, OPXCAL_SP_NAME, 0, sizeof name, name);
        OpxCalSpatialAttr(cal, OPXCAL_SP_UNIT, 0, sizeof unit, unit);
        // The calibration takes the file's name without folder and extension.
        EXPECT_STREQ(name, "lsmgrey");
        EXPECT_STREQ(unit, "um");
        double x = 0, y = 0;
        OpxCalSpatialAttr(cal, OPXCAL_SP_PIXEL_SIZE, 0, 0, &x);
        OpxCalSpatialAttr(cal, OPXCAL_SP_PIXEL_SIZE, 1, 0, &y);
        EXPECT_DOUBLE_EQ(x, 0.5);
        EXPECT_DOUBLE_EQ(y, 0.25);

        // Two Z planes of 2 um at two time points.
        const double z[4] = {0, 2, 0, 2};
        // The planes run fastest: pages 0 and 1 are the two planes at 100 s, pages 2 and 3 the
        // same planes at 160 s.
        const double seconds[4] = {100, 100, 160, 160};
        for (int f = 0; f < 4; ++f) {
            SCOPED_TRACE(f);
            EXPECT_DOUBLE_EQ(frameDouble(image, f, -880), z[f]);
            EXPECT_TRUE(sameTime(image, f, fileTimeOfSeconds(seconds[f])));
            EXPECT_EQ(frameText(image, f, -878), "GFP");
            // The table is 256 red values, then 256 green, then 256 blue. Green alone rises, one
            // step per grey level, so entry 128 is 128.
            const std::vector<uint8_t> ramp = table(image, f);
            ASSERT_EQ(ramp.size(), 768u);
            EXPECT_EQ(ramp[255], 0);         // red
            EXPECT_EQ(ramp[256 + 255], 255); // green
            EXPECT_EQ(ramp[256 + 128], 128);
            EXPECT_EQ(ramp[512 + 255], 0); // blue
            LONG counted = 0;
            EXPECT_EQ(CorImgGetFrameData(image, -838, f, &counted), 0);
            EXPECT_EQ(counted, 1);
        }
        CorImgFree(image);
    }
}

TEST_F(Lsm, ThumbnailsBetweenThePagesAreLeftOut)
{
    struct Case {
        const char* what;
        uint32_t samples, channels;
    };
    // In the second case the pages have three samples but the record counts two channels; the
    // third sample must not become frames, so 8 are expected and not 12.
    const Case cases[] = {{"grey pages", 1, 1}, {"two channels stored as RGB", 3, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LsmBuilder lsm;
        lsm.thumbnails = true;
        lsm.samples = c.samples;
        lsm.channels = c.channels;
        lsm.stamps = {100.0, 160.0};
        const std::string path = write("thumbs.lsm", lsm.build());
        const CORIMG image = StdFileLoad(main, path.c_str(), nullptr, nullptr);
        ASSERT_GE(image, 0);
        LONG frames = 0, cls = 0;
        CorImgControl(image, COR_CTL_FRAME_COUNT, 0, 0, &frames);
        CorImgControl(image, COR_CTL_TYPE, 0, 0, &cls);
        EXPECT_EQ(cls, IMC_GRAY);
        // Every page, channel by channel: channel k of page p is frame k x 4 + p.
        ASSERT_EQ(frames, LONG(4 * c.channels));
        // This counts the pages of one channel: it stays 4 when two channels make 8 frames.
        WORD total = 0;
        ASSERT_EQ(CorImgGetData(image, -897, &total), 0);
        EXPECT_EQ(total, 4);
        const double z[4] = {0, 2, 0, 2};
        const double seconds[4] = {100, 100, 160, 160};
        for (int f = 0; f < frames; ++f) {
            SCOPED_TRACE(f);
            // Frame 5 is page 1 of channel 1, because 5 % 4 = 1 and 5 / 4 = 1.
            const uint32_t page = uint32_t(f % 4), channel = uint32_t(f / 4);
            const std::vector<BYTE> got = pixels(image, f);
            ASSERT_EQ(got.size(), 8u);
            // The samples of a pixel lie side by side in the file: pixel 2 of frame 5 is sample 2
            // x 3 + 1 = 7 of page 1, so 47.
            for (uint32_t i = 0; i < 8; ++i)
                EXPECT_EQ(got[i], LsmBuilder::sample(page, i * c.samples + channel)) << i;
            EXPECT_DOUBLE_EQ(frameDouble(image, f, -880), z[page]);
            EXPECT_TRUE(sameTime(image, f, fileTimeOfSeconds(seconds[page])));
        }
        // A reload reads the same pages again.
        ASSERT_EQ(StdFileLoadInVri(main, path.c_str(), 0, image, nullptr), image);
        LONG reloaded = 0;
        CorImgControl(image, COR_CTL_FRAME_COUNT, 0, 0, &reloaded);
        EXPECT_EQ(reloaded, frames);
        // The last pixel of the last frame depends on both page and channel: with two channels it
        // is sample 7 x 3 + 1 = 22 of page 3, so 142.
        EXPECT_EQ(pixels(image, frames - 1)[7], LsmBuilder::sample(3, 7 * c.samples + c.channels - 1));
        CorImgFree(image);
    }
}

TEST_F(Lsm, ScanInformationNamesTheChannelsOfEachTrack)
{
    using B = LsmBuilder;
    LsmBuilder lsm;
    lsm.samples = 3;
    lsm.channels = 2;
    lsm.pages = 2;
    lsm.zPlanes = 1;
    lsm.timePoints = 2;
    // No stamps are given, so the times must come from this interval: 0 s for the first page and
    // 30 s for the second.
    lsm.interval = 30;
    // Recording, then two tracks each with one channel (name and colour);
    // a dark colour gives no ramp.
    lsm.scan = B::entry(0x10000000, 0, "") + B::entry(0x20000000, 0, "") + B::entry(0x40000000, 0, "")
        + B::entry(0xD0000001, 2, B::text("Ch1")) + B::entry(0xD0000004, 4, B::word(0x000000FF))
        + B::entry(0xFFFFFFFF, 0, "") + B::entry(0x20000000, 0, "") + B::entry(0x40000000, 0, "")
        + B::entry(0xD0000001, 2, B::text("Ch2")) + B::entry(0xD0000004, 4, B::word(0x00000020))
        + B::entry(0xFFFFFFFF, 0, "")
        + B::entry(0xFFFFFFFF, 0, "")
        // Past the end of the walk: never read.
        + B::entry(0xD0000001, 2, B::text("After"));
    const std::string path = write("tracks.lsm", lsm.build());
    const CORIMG image = StdFileLoad(main, path.c_str(), nullptr, nullptr);
    ASSERT_GE(image, 0);
    LONG frames = 0, cls = 0;
    CorImgControl(image, COR_CTL_FRAME_COUNT, 0, 0, &frames);
    CorImgControl(image, COR_CTL_TYPE, 0, 0, &cls);
    // The checks follow the class the loader chose, since names and ramps belong to a frame just
    // when a frame is one channel.
    if (cls == IMC_GRAY) {
        // The loader split the channels: channel c of page i is frame c x 2 + i.
        ASSERT_EQ(frames, 4);
        // The track's number, counted from 1, goes before the channel's own name, and both pages
        // of a channel get the same text.
        const char* names[4] = {"Track 1 Ch1", "Track 1 Ch1", "Track 2 Ch2", "Track 2 Ch2"};
        for (int f = 0; f < 4; ++f) {
            SCOPED_TRACE(f);
            EXPECT_EQ(frameText(image, f, -878), names[f]);
            EXPECT_DOUBLE_EQ(frameDouble(image, f, -880), 0);
            EXPECT_TRUE(sameTime(image, f, fileTimeOfSeconds(30.0 * (f % 2))));
            // The second track's colour is 0x20 in red, too dark for a ramp, so its frames have no
            // table.
            EXPECT_EQ(table(image, f).size(), f < 2 ? 768u : 0u);
        }
        EXPECT_EQ(table(image, 0)[255], 255);
    } else {
        // Colour pages: the frames get Z and time, no channel of their own.
        ASSERT_EQ(cls, IMC_RGB);
        ASSERT_EQ(frames, 2);
        for (int f = 0; f < 2; ++f) {
            EXPECT_EQ(frameText(image, f, -878), "<none>");
            EXPECT_TRUE(sameTime(image, f, fileTimeOfSeconds(30.0 * f)));
        }
    }
    CorImgFree(image);
}

TEST_F(Lsm, RecordsThatDoNotFitLeaveWhatCanBeRead)
{
    using B = LsmBuilder;
    struct Case {
        const char* what;
        std::function<void(LsmBuilder&)> damage;
        // The three flags are separate because damage to one block must not take away what the
        // others give.
        bool calibrated; // the record stands
        bool named;      // the channel's name was read
        bool stamped;    // frame 2 has the time stamp 160 s
    };
    // Each row changes one thing in an otherwise intact file, so a lost property can be traced to
    // that change.
    const Case cases[] = {
        {"intact", [](LsmBuilder&) {}, true, true, true},
        {"another magic", [](LsmBuilder& b) { b.magic = 0x0400494D; }, false, false, false},
        {"an old version", [](LsmBuilder& b) { b.magic = 0x0200494C; }, false, false, false},
        {"a record too short", [](LsmBuilder& b) { b.recordBytes = 100; }, false, false, false},
        {"a channel block outside the file", [](LsmBuilder& b) { b.channelBlockOutside = true; }, true, false, true},
        {"more colours than channels", [](LsmBuilder& b) { b.colours.push_back(0xFF); }, true, false, true},
        {"a stamp count other than the time points", [](LsmBuilder& b) { b.stampCount = 3; }, true, true, false},
        {"stamps cut off the end",
            [](LsmBuilder& b) {
                // The count still says two, as the time points do, but one stamp is written; the
                // page pixels follow at once, so the bytes read as a second stamp are not 160 s.
                b.stamps.pop_back();
                b.stampCount = 2;
            },
            true, true, false},
        {"a scan entry too large",
            [](LsmBuilder& b) {
                // Without colours and names no channel block is written, which leaves the scan
                // information as the one source of a name. Its text of 1001 bytes must be refused.
                b.colours.clear(), b.names.clear();
                b.scan = B::entry(0x20000000, 0, "") + B::entry(0xD0000001, 2, std::string(1001, 'x'));
            },
            true, false, true},
        {"a scan entry cut off",
            [](LsmBuilder& b) {
                // The first entry is complete and its name stays; the three bytes after it are too
                // few for a twelve-byte head and end the walk. No track entry comes before the
                // name, so it reads "GFP" without a track number.
                b.colours.clear(), b.names.clear();
                b.scan = B::entry(0xD0000001, 2, B::text("GFP")) + std::string("\x01\x00\x00", 3);
            },
            true, true, true},
        {"infinite voxels", [](LsmBuilder& b) { b.voxel[0] = 1.0 / 0.0; }, false, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LsmBuilder lsm;
        lsm.colours = {0x00FFFFFF};
        lsm.names = {"GFP"};
        lsm.stamps = {100.0, 160.0};
        // The damage comes after the defaults, so it can replace or clear them.
        c.damage(lsm);
        const std::string path = write("damaged.lsm", lsm.build());
        const CORIMG image = StdFileLoad(main, path.c_str(), nullptr, nullptr);
        // Whatever is damaged, the file still loads with its four frames; what may go missing is
        // the extra data.
        ASSERT_GE(image, 0);
        LONG frames = 0;
        CorImgControl(image, COR_CTL_FRAME_COUNT, 0, 0, &frames);
        ASSERT_EQ(frames, 4);
        EXPECT_EQ(OpxCalGetSpatial(image) != nullptr, c.calibrated);
        // The infinite size is that of x, so the calibration is refused while the Z step is still
        // good and the frames keep their Z.
        EXPECT_EQ(has(image, 1, -880), c.calibrated || std::string(c.what) == "infinite voxels");
        EXPECT_EQ(frameText(image, 0, -878) == "GFP", c.named);
        // Frame 2 is the first page of the second time point, the earliest one to carry the second
        // stamp.
        EXPECT_EQ(sameTime(image, 2, fileTimeOfSeconds(160)), c.stamped);
        CorImgFree(image);
    }
}

} // namespace
