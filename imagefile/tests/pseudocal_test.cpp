// What loading takes from a file beside its pixels and the TIFF tags of
// this library: the pseudo-colour palette of a grey image (this library's
// marker tag 40000, COMPIX cameras, tag 40010) and the "DISK PARAMETERS"
// calibration block at the start of PIC-extension files.  The files are
// written here byte by byte from the formats' layouts.
#include "docio_fixture.h"
#include "picheader.h"

#include "opxcal.h"
#include "vtproto/apprequest.h"

#include <cstring>

using namespace docio_test;

namespace {

// ---------------------------------------------------------------- TIFF bytes

struct Entry {
    uint16_t tag, type;
    uint32_t count;
    std::string data; // the field's bytes; up to 4 stay in the entry
};

void le16(std::string& s, unsigned v)
{
    s += char(v & 0xFF);
    s += char((v >> 8) & 0xFF);
}
void le32(std::string& s, uint32_t v)
{
    le16(s, v & 0xFFFF);
    le16(s, v >> 16);
}
std::string shortValue(unsigned v)
{
    std::string s;
    le16(s, v);
    return s;
}

// A little-endian TIFF of one IFD: "II", 42, IFD at 8, the entries in tag
// order, no next IFD, then the data of the fields longer than 4 bytes and
// the pixels (one strip).
std::string tiffFile(std::vector<Entry> entries, const std::string& pixels)
{
    entries.push_back({273, 4, 1, ""}); // strip offset, set below
    entries.push_back({279, 4, 1, ""});
    le32(entries.back().data, uint32_t(pixels.size()));
    std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.tag < b.tag; });
    std::string out = "II";
    le16(out, 42);
    le32(out, 8);
    const uint32_t dataStart = 8 + 2 + uint32_t(entries.size()) * 12 + 4;
    std::string data;
    const uint32_t pixelsAt = [&] {
        uint32_t at = dataStart;
        for (const Entry& e : entries)
            if (e.data.size() > 4)
                at += uint32_t(e.data.size() + (e.data.size() & 1));
        return at;
    }();
    for (Entry& e : entries)
        if (e.tag == 273) {
            e.data.clear();
            le32(e.data, pixelsAt);
        }
    le16(out, unsigned(entries.size()));
    for (const Entry& e : entries) {
        le16(out, e.tag);
        le16(out, e.type);
        le32(out, e.count);
        if (e.data.size() <= 4) {
            out += e.data + std::string(4 - e.data.size(), '\0');
        } else {
            le32(out, dataStart + uint32_t(data.size()));
            data += e.data;
            if (e.data.size() & 1)
                data += '\0';
        }
    }
    le32(out, 0);
    return out + data + pixels;
}

// A 2 x 1 palette image, pixels 3 and 200, whose palette entry i is
// (i, 255 - i, 0); further fields as given.
std::string paletteTiff(std::vector<Entry> more)
{
    std::string colourMap;
    for (int c = 0; c < 3; ++c)
        for (int i = 0; i < 256; ++i)
            le16(colourMap, unsigned(c == 0 ? i : c == 1 ? 255 - i : 0) * 257);
    std::vector<Entry> e = {
        {256, 3, 1, shortValue(2)}, // width
        {257, 3, 1, shortValue(1)}, // height
        {258, 3, 1, shortValue(8)}, // bits per sample
        {259, 3, 1, shortValue(1)}, // no compression
        {262, 3, 1, shortValue(3)}, // palette
        {277, 3, 1, shortValue(1)}, // samples per pixel
        {278, 3, 1, shortValue(1)}, // rows per strip
        {320, 3, 768, colourMap},
    };
    e.insert(e.end(), more.begin(), more.end());
    return tiffFile(e, std::string("\x03\xC8", 2));
}

class PseudoColour : public DocIo {
protected:
    static LONG imageClass(CORIMG image)
    {
        LONG cls = -1;
        CorImgControl(image, COR_CTL_TYPE, 0, 0, &cls);
        return cls;
    }
    // The image's pseudo-colour table (256 R, 256 G, 256 B), empty without.
    static std::vector<BYTE> table(CORIMG image)
    {
        const BYTE* p = nullptr;
        LONG size = 0;
        if (CorImgGetDataSize(image, COR_TAG_LUT_PTR, &size) != 0 || size != LONG(sizeof p)
            || CorImgGetData(image, COR_TAG_LUT_PTR, &p) != 0 || !p)
            return {};
        return std::vector<BYTE>(p, p + 768);
    }
    static std::vector<BYTE> planes(int (*red)(int), int (*green)(int), int (*blue)(int))
    {
        std::vector<BYTE> t(768);
        for (int i = 0; i < 256; ++i) {
            t[size_t(i)] = BYTE(red(i));
            t[256 + size_t(i)] = BYTE(green(i));
            t[512 + size_t(i)] = BYTE(blue(i));
        }
        return t;
    }
};

TEST_F(PseudoColour, PaletteFilesOfGreyImagesLoadAsGreyWithTheirTable)
{
    std::string table40010;
    for (int i = 0; i < 256; ++i)
        table40010 += {char(255 - i), char(i / 2), char(7)}; // R, G, B triples
    std::string make = std::string("COMPIX") + '\0', model = std::string("6000") + '\0';
    struct Case {
        const char* name;
        std::vector<Entry> fields;
        LONG cls;
        std::vector<BYTE> table; // empty: none
    } cases[] = {
        {"plain", {}, IMC_PALETTE, {}},
        {"compix", {{271, 2, 7, make}, {272, 2, 5, model}}, IMC_GRAY,
            planes([](int i) { return i; }, [](int i) { return 255 - i; }, [](int) { return 0; })},
        {"other camera", {{271, 2, 6, std::string("OTHER") + '\0'}, {272, 2, 5, model}}, IMC_PALETTE, {}},
        {"compix 5000", {{271, 2, 7, make}, {272, 2, 5, std::string("5000") + '\0'}}, IMC_PALETTE, {}},
        {"marker", {{40000, 3, 1, shortValue(0)}}, IMC_GRAY,
            planes([](int i) { return i; }, [](int i) { return 255 - i; }, [](int) { return 0; })},
        {"table tag", {{40010, 1, 768, table40010}}, IMC_GRAY,
            planes([](int i) { return 255 - i; }, [](int i) { return i / 2; }, [](int) { return 7; })},
        {"short table tag", {{40010, 1, 767, table40010.substr(0, 767)}}, IMC_PALETTE, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = write(std::string(c.name) + ".tif", paletteTiff(c.fields));
        const CORIMG image = StdFileLoad(main, path.c_str(), nullptr, nullptr);
        ASSERT_GE(image, 0);
        EXPECT_EQ(imageClass(image), c.cls);
        EXPECT_EQ(pixels(image, 0), (std::vector<BYTE> {3, 200}));
        EXPECT_EQ(table(image), c.table);
        CorImgFree(image);
    }
}

// ---------------------------------------------------------------- PIC block

// A raw format whose files keep their first 256 bytes for the block: the
// site's add-on for the extension "pic" (the Bio-Rad row is reserved away).
class PicCalibration : public PseudoColour {
protected:
    std::string ini;
    OPXCAL offered = nullptr;
    void SetUp() override
    {
        PseudoColour::SetUp();
        const std::string descriptor = dir + "/PIC16X8.DES";
        std::ofstream(descriptor, std::ios::binary) << "# Kestrane Systems Flat File Descriptor\n\n"
                                                       "PXFCL_GRAY {\n\tbits: 8\n\twidth: 16\n\theight: 8\n"
                                                       "\tstart_offset: 256\n\tline_offset: width\n}\n";
        ini = dir + "/site.ini";
        std::ofstream(ini) << "[FORMATS]\nCalibrated raw (PIC)=pxfflt32.dll\n"
                              "[Calibrated raw (PIC)]\nExt=*.pic\nOptions=0 32769 0 0 0 0 0 0\nDescriptor="
                           << descriptor << "\n[RESERVEDEXTS]\nPIC=\n";
        world().request = [this](WPARAM code, LPARAM data) -> LRESULT {
            if (code == REQ_GET_PROFILE_PATH) {
                std::strcpy(reinterpret_cast<char*>(data), ini.c_str());
                return 1;
            }
            if (code == REQ_SPATIAL_CAL) {
                offered = reinterpret_cast<OPXCAL>(data);
                return 0;
            }
            return 0;
        };
        ASSERT_EQ(InitializeStdFile(main), 1);
    }
    static std::string calText(OPXCAL cal, int code)
    {
        char text[OPXCAL_TEXT_SIZE] = {};
        OpxCalSpatialAttr(cal, code, 0, 0, text);
        return text;
    }
    static double pixelSize(OPXCAL cal, int axis)
    {
        double v = 0;
        OpxCalSpatialAttr(cal, OPXCAL_SP_PIXEL_SIZE, axis, 0, &v);
        return v;
    }
};

// The block: "DISK PARAMETERS" and a NUL, float magnification at 16, float
// pixels per unit at 20, the unit code as a 32-bit value at 24.
std::string picBlock(float magnification, float perUnit, uint32_t unit)
{
    std::string b(256, '\0');
    std::memcpy(b.data(), "DISK PARAMETERS", 16);
    std::memcpy(b.data() + 16, &magnification, 4);
    std::memcpy(b.data() + 20, &perUnit, 4);
    std::memcpy(b.data() + 24, &unit, 4);
    return b;
}

TEST_F(PicCalibration, TheBlockAtTheStartGivesTheCalibration)
{
    const std::string pixels16x8(128, '\x2A');
    struct Case {
        const char* name;
        std::string head;
        bool calibrated;
        const char* calName;
        const char* unit;
        double size;
    } cases[] = {
        {"mm", picBlock(40.0f, 4.0f, 2), true, "40X Magnification", "mm", 0.25},
        {"micrometres", picBlock(10.9f, 2.0f, 1), true, "10X Magnification", "\xC2\xB5m", 0.5},
        {"km", picBlock(2.0f, 0.5f, 6), true, "2X Magnification", "km", 2.0},
        {"unknown unit", picBlock(40.0f, 4.0f, 7), false, "", "", 0},
        {"no pixel size", picBlock(40.0f, 0.0f, 2), false, "", "", 0},
        {"no block", std::string(256, '\0'), false, "", "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        offered = nullptr;
        const std::string path = write(std::string(c.name) + ".pic", c.head + pixels16x8);
        const CORIMG image = StdFileLoad(main, path.c_str(), nullptr, nullptr);
        ASSERT_GE(image, 0);
        EXPECT_EQ(pixels(image, 0), std::vector<BYTE>(128, 0x2A));
        OPXCAL cal = OpxCalGetSpatial(image);
        EXPECT_EQ(cal != nullptr, c.calibrated);
        EXPECT_EQ(offered != nullptr, c.calibrated) << "offered to the main program";
        if (cal) {
            EXPECT_EQ(calText(cal, OPXCAL_SP_NAME), c.calName);
            EXPECT_EQ(calText(cal, OPXCAL_SP_UNIT), c.unit);
            EXPECT_DOUBLE_EQ(pixelSize(cal, 0), c.size);
            EXPECT_DOUBLE_EQ(pixelSize(cal, 1), c.size);
            OpxCalFreeSpatial(cal);
        }
        CorImgFree(image);
    }
}

TEST_F(PicCalibration, AnExportedBlockReadsBackAsTheCalibration)
{
    const CORIMG image = makeImage(IMC_GRAY, 16, 8);
    OPXCAL cal = OpxCalCreateSpatial();
    OpxCalSpatialAttr(cal, OPXCAL_SP_SET_NAME, 0, 0, const_cast<char*>("20X Plan Apo"));
    OpxCalSpatialAttr(cal, OPXCAL_SP_SET_UNIT, 0, 0, const_cast<char*>("\xC2\xB5m"));
    double size = 0.125;
    OpxCalSpatialAttr(cal, OPXCAL_SP_SET_PIXEL_SIZE, 0, 0, &size);
    OpxCalSpatialAttr(cal, OPXCAL_SP_SET_PIXEL_SIZE, 1, 0, &size);
    OpxCalSetSpatial(image, cal);
    const std::string path = dir + "/export.pic";
    ASSERT_EQ(saveUnderName(main, image, path, "pic,0"), 0);
    // What the export adds after the format's writer is done.
    ASSERT_TRUE(stdfile::writePicHeader(path, "pic", image));
    const CORIMG back = StdFileLoad(main, path.c_str(), nullptr, nullptr);
    ASSERT_GE(back, 0);
    EXPECT_EQ(pixels(back, 0), pixels(image, 0));
    OPXCAL read = OpxCalGetSpatial(back);
    ASSERT_TRUE(read);
    EXPECT_EQ(calText(read, OPXCAL_SP_NAME), "20X Magnification");
    EXPECT_EQ(calText(read, OPXCAL_SP_UNIT), "\xC2\xB5m");
    EXPECT_DOUBLE_EQ(pixelSize(read, 0), 0.125);
    EXPECT_DOUBLE_EQ(pixelSize(read, 1), 0.125);
    OpxCalFreeSpatial(read);
    OpxCalFreeSpatial(cal);
    CorImgFree(back);
    CorImgFree(image);
}

} // namespace
