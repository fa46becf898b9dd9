// MetaMorph stacks: one page whose planes follow one another in the file,
// described by the UIC tags, opens as one frame per plane with its Z,
// wavelength, stage position and time; damaged records leave a plain image.
#include "docio_fixture.h"

#include "opxcal.h"

#include <array>
#include <cstdint>

using namespace docio_test;

namespace {

// A one-page TIFF written byte by byte in either byte order: the layout of
// a MetaMorph stack, which no TIFF writer produces.
class StackBuilder {
public:
    explicit StackBuilder(bool big) : m_big(big) { }

    uint32_t width = 5, height = 3, planes = 20;
    bool withUic3 = true, withUic4 = true;
    uint32_t uic2Count = 0; // 0: the planes
    uint32_t missingPlanes = 0; // planes cut off the end of the file

    static uint16_t sample(uint32_t plane, uint32_t i) { return uint16_t(plane * 1000 + i * 7); }

    std::string build()
    {
        m_out.clear();
        m_out += m_big ? "MM" : "II";
        put16(42);
        put32(0); // directory offset, patched below
        // UIC2: per plane Z distance (p + 1) / 2, creation day and time,
        // modification day and time.
        const uint32_t uic2 = pos();
        for (uint32_t p = 0; p < planes; ++p) {
            put32(p + 1), put32(2), put32(2451545), put32(p * 1000), put32(0), put32(0);
        }
        const uint32_t uic3 = pos();
        for (uint32_t p = 0; p < planes; ++p)
            put32(500 + p), put32(1);
        const uint32_t uic4 = pos();
        put16(28);
        for (uint32_t p = 0; p < planes; ++p)
            put32(p * 10), put32(1), put32(5), put32(1);
        put16(0);
        const uint32_t uic1 = pos();
        put32(0), put32(1);      // autoscale
        put32(1), put32(100);    // display minimum
        put32(2), put32(20000);  // display maximum
        put32(3), put32(1);      // calibrated
        const uint32_t calPos = pos() + 16;
        put32(4), put32(calPos); // x calibration at calPos
        put32(5), put32(calPos); // y the same
        put32(1), put32(2);      // a rational 1/2 at calPos
        if (pos() & 1)
            m_out += '\0';
        const uint32_t ifd = pos();
        patch32(4, ifd);
        std::vector<std::array<uint32_t, 4>> entries = {
            {256, 3, 1, width}, {257, 3, 1, height}, {258, 3, 1, 16}, {259, 3, 1, 1}, {262, 3, 1, 1},
            {273, 4, 1, 0}, {277, 3, 1, 1}, {278, 3, 1, height}, {279, 4, 1, width * height * 2},
            {33628, 4, 6, uic1}, {33629, 5, uic2Count ? uic2Count : planes, uic2},
        };
        if (withUic3)
            entries.push_back({33630, 5, planes, uic3});
        if (withUic4)
            entries.push_back({33631, 4, planes, uic4});
        // The pixels of every plane follow the directory, one plane after
        // the other, to the end of the file.
        const uint32_t pixelStart = ifd + 2 + 12 * uint32_t(entries.size()) + 4;
        entries[5][3] = pixelStart;
        put16(uint16_t(entries.size()));
        for (const auto& e : entries) {
            put16(uint16_t(e[0]));
            put16(uint16_t(e[1]));
            put32(e[2]);
            if (e[1] == 3 && e[2] == 1)
                put16(uint16_t(e[3])), put16(0); // a SHORT sits at the start of its field
            else
                put32(e[3]);
        }
        put32(0);
        for (uint32_t p = 0; p < planes - missingPlanes; ++p)
            for (uint32_t i = 0; i < width * height; ++i)
                put16(sample(p, i));
        return m_out;
    }

private:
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
    void patch32(size_t at, uint32_t v)
    {
        for (int i = 0; i < 4; ++i)
            m_out[at + size_t(i)] = char(m_big ? v >> (24 - 8 * i) : v >> (8 * i));
    }
    bool m_big;
    std::string m_out;
};

class Metadata : public DocIo {
protected:
    std::string write(const std::string& name, const std::string& bytes)
    {
        const std::string path = dir + "/" + name;
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }
};

TEST_F(Metadata, OnePageStackOpensAsOneFramePerPlane)
{
    for (bool big : {false, true}) {
        SCOPED_TRACE(big ? "big-endian" : "little-endian");
        StackBuilder stack(big);
        const std::string path = write("stack.stk", stack.build());
        const LONG image = StdFileLoad(main, path.c_str(), nullptr, nullptr);
        ASSERT_GE(image, 0);
        LONG frames = 0, cls = 0;
        CorImgControl(image, COR_CTL_FRAME_COUNT, 0, 0, &frames);
        CorImgControl(image, COR_CTL_TYPE, 0, 0, &cls);
        ASSERT_EQ(frames, 20);
        EXPECT_EQ(cls, IMC_GRAY16);
        for (int f : {0, 1, 19}) {
            const std::vector<BYTE> px = pixels(image, f);
            ASSERT_EQ(px.size(), 30u);
            const auto* words = reinterpret_cast<const WORD*>(px.data());
            EXPECT_EQ(words[0], StackBuilder::sample(f, 0)) << "frame " << f;
            EXPECT_EQ(words[14], StackBuilder::sample(f, 14)) << "frame " << f;
            double z = 0, wave = 0, x = 0, y = 0;
            EXPECT_EQ(CorImgGetFrameData(image, -880, f, &z), 0);
            EXPECT_DOUBLE_EQ(z, (f + 1) * (f + 2) / 4.0) << "the running sum of (p + 1) / 2";
            EXPECT_EQ(CorImgGetFrameData(image, -879, f, &wave), 0);
            EXPECT_EQ(wave, 500.0 + f);
            EXPECT_EQ(CorImgGetFrameData(image, -882, f, &x), 0);
            EXPECT_EQ(CorImgGetFrameData(image, -881, f, &y), 0);
            EXPECT_EQ(x, f * 10.0);
            EXPECT_EQ(y, 5.0);
            int64_t created = 0;
            ASSERT_EQ(CorImgControl(image, COR_CTL_FRAME_DATE, 2, f, &created), 0);
            EXPECT_EQ(created, 125911584000000000LL + int64_t(f) * 1000 * 10000) << "1 January 2000 plus f seconds";
        }
        COR_DISPLAY_RANGE display {};
        CorImgControl(image, COR_CTL_DISPLAY_RANGE, 0, 0, &display);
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

TEST_F(Metadata, RecordsThatDoNotFitTheFileLeaveAPlainImage)
{
    struct Case {
        const char* what;
        std::function<void(StackBuilder&)> damage;
        LONG frames;
    };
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
        EXPECT_EQ(pixels(image, 0).size(), 30u);
        CorImgFree(image);
    }
}

} // namespace
