// EXIF values of JPEG files: make and model, exposure time and tag 41991
// become frame data blocks, in either byte order of the EXIF block.
#include "docio_fixture.h"

#include <cstdint>

using namespace docio_test;

namespace {

// An APP1 segment "Exif" with IFD 0 {Make, Model, EXIF pointer} and the
// EXIF IFD {ExposureTime, 41991}, rationals as given.
std::string exifSegment(bool big, bool withExifIfd)
{
    std::string t;
    auto put16 = [&](uint16_t v) {
        t += char(big ? v >> 8 : v & 0xFF);
        t += char(big ? v & 0xFF : v >> 8);
    };
    auto put32 = [&](uint32_t v) {
        for (int i = 0; i < 4; ++i)
            t += char(big ? v >> (24 - 8 * i) : v >> (8 * i));
    };
    auto entry = [&](uint16_t tag, uint16_t type, uint32_t count, uint32_t value) {
        put16(tag), put16(type), put32(count), put32(value);
    };
    t += big ? "MM" : "II";
    put16(42);
    put32(8);
    // IFD 0 at 8: three entries (2 + 36 + 4 bytes), then its data at 50.
    const uint32_t make = 50, model = make + 10, exifIfd = model + 10;
    put16(withExifIfd ? 3 : 2);
    entry(271, 2, 10, make);
    entry(272, 2, 10, model);
    if (withExifIfd)
        entry(34665, 4, 1, exifIfd);
    put32(0);
    t.resize(make, '\0');
    t += std::string("Microcam\0\0", 10);
    t += std::string("MC-7\0\0\0\0\0\0", 10);
    if (withExifIfd) {
        // The EXIF IFD: two entries, then the rationals.
        const uint32_t values = exifIfd + 2 + 24 + 4;
        put16(2);
        entry(33434, 5, 1, values);
        entry(41991, 5, 1, values + 8);
        put32(0);
        put32(1), put32(250);
        put32(3), put32(2);
    }
    std::string segment = "\xFF\xE1";
    const size_t length = 2 + 6 + t.size();
    segment += char(length >> 8);
    segment += char(length & 0xFF);
    segment += std::string("Exif\0\0", 6);
    return segment + t;
}

class Exif : public DocIo {
protected:
    static std::string frameText(CORIMG image, LONG tag)
    {
        char text[300] = {};
        return CorImgGetFrameData(image, tag, 0, text) == 0 ? std::string(text) : "<none>";
    }
    static double frameDouble(CORIMG image, LONG tag)
    {
        double v = -1;
        return CorImgGetFrameData(image, tag, 0, &v) == 0 ? v : -1;
    }
};

TEST_F(Exif, MakeModelExposureAndGainBecomeFrameBlocks)
{
    const CORIMG image = makeImage(IMC_GRAY, 8, 8);
    const std::string plain = dir + "/plain.jpg";
    CorImgControl(image, COR_CTL_SET_FILE_NAME, 0, 0, const_cast<char*>(plain.c_str()));
    CorImgControl(image, COR_CTL_SET_FORMAT, 0, 0, const_cast<char*>("jpg,0"));
    if (StdFilePut(main, 0, image, nullptr, nullptr) != 0) {
        CorImgFree(image);
        GTEST_SKIP() << "no JPEG module";
    }
    CorImgFree(image);
    std::string bytes;
    {
        std::ifstream in(plain, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), {});
    }
    ASSERT_GT(bytes.size(), 2u);

    // Without EXIF nothing is set.
    CORIMG loaded = StdFileLoad(main, plain.c_str(), nullptr, nullptr);
    ASSERT_GE(loaded, 0);
    EXPECT_EQ(frameText(loaded, -844), "<none>");
    CorImgFree(loaded);

    for (bool big : {false, true}) {
        SCOPED_TRACE(big ? "Motorola order" : "Intel order");
        const std::string path = dir + "/exif.jpg";
        std::ofstream(path, std::ios::binary) << bytes.substr(0, 2) + exifSegment(big, true) + bytes.substr(2);
        loaded = StdFileLoad(main, path.c_str(), nullptr, nullptr);
        ASSERT_GE(loaded, 0);
        EXPECT_EQ(frameText(loaded, -844), "Microcam");
        EXPECT_EQ(frameText(loaded, -842), "MC-7");
        EXPECT_DOUBLE_EQ(frameDouble(loaded, -854), 1.0 / 250);
        EXPECT_DOUBLE_EQ(frameDouble(loaded, -853), 1.5);
        CorImgFree(loaded);
    }
    // Make and model alone, without the EXIF directory, are not taken.
    const std::string path = dir + "/make.jpg";
    std::ofstream(path, std::ios::binary) << bytes.substr(0, 2) + exifSegment(false, false) + bytes.substr(2);
    loaded = StdFileLoad(main, path.c_str(), nullptr, nullptr);
    ASSERT_GE(loaded, 0);
    EXPECT_EQ(frameText(loaded, -844), "<none>");
    EXPECT_EQ(frameDouble(loaded, -854), -1);
    CorImgFree(loaded);
}

} // namespace
