// The calibration block of PIC-extension exports: its layout, and that it
// never overwrites bytes the format's writer did not leave for it.
#include "picheader.h"

#include "opxcal.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

namespace {

// Holds what the tests share: an emptied directory, a 64 x 48 grey image and the calibration
// attached to it, which meets the conditions for a block. A test changes cal afterwards without
// attaching it again, so the image has to see later changes through the same handle.
class PicHeader : public ::testing::Test {
protected:
    std::string dir;
    CORIMG image = -1;
    OPXCAL cal = nullptr;
    void SetUp() override
    {
        const char* base = std::getenv("VISTREL_RUNTIME_DIR");
        dir = std::string(base ? base : "/tmp") + "/pic";
        (void)std::system(("rm -rf '" + dir + "' && mkdir -p '" + dir + "'").c_str());
        image = CorImgCreate(64, 48, IMC_GRAY, 0);
        cal = OpxCalCreateSpatial();
        OpxCalSpatialAttr(cal, OPXCAL_SP_SET_NAME, 0, 0, const_cast<char*>("10X Plan"));
        OpxCalSpatialAttr(cal, OPXCAL_SP_SET_UNIT, 0, 0, const_cast<char*>("\xC2\xB5m"));
        double size = 0.5;
        OpxCalSpatialAttr(cal, OPXCAL_SP_SET_PIXEL_SIZE, 0, 0, &size);
        OpxCalSpatialAttr(cal, OPXCAL_SP_SET_PIXEL_SIZE, 1, 0, &size);
        OpxCalSetSpatial(image, cal);
    }
    void TearDown() override
    {
        CorImgFree(image);
        OpxCalFreeSpatial(cal);
    }
    std::string file(const std::string& name, const std::string& bytes)
    {
        const std::string path = dir + "/" + name;
        // The temporary stream closes at the end of this statement, so the bytes are on disk
        // before a caller opens the path.
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }
    static std::string readAll(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }
};

TEST_F(PicHeader, ReservedBytesReceiveTheBlock)
{
    // The 256 zero bytes are the space left for the block; the text behind them shows whether
    // anything past byte 255 was touched.
    std::string content(256, '\0');
    content.append("pixels");
    const std::string path = file("a.pic", content);
    ASSERT_TRUE(stdfile::writePicHeader(path, "pic", image));
    const std::string bytes = readAll(path);
    ASSERT_EQ(bytes.size(), 262u);
    // The explicit length of 16 keeps the NUL after the 15 letters in the comparison.
    EXPECT_EQ(bytes.substr(0, 16), std::string("DISK PARAMETERS\0", 16));
    float mag = 0, perPixel = 0;
    std::memcpy(&mag, &bytes[16], 4);
    std::memcpy(&perPixel, &bytes[20], 4);
    EXPECT_EQ(mag, 10.0f);
    // Stored as pixels per unit, the inverse of the pixel size: 1 / 0.5 = 2.
    EXPECT_EQ(perPixel, 2.0f);
    EXPECT_EQ(bytes[24], 1);
    // 64 - 1 and 48 - 1: the last column and row of the image, not its width and height.
    EXPECT_EQ(uint8_t(bytes[36]), 63);
    EXPECT_EQ(uint8_t(bytes[38]), 47);
    EXPECT_EQ(bytes.substr(256), "pixels");
}

TEST_F(PicHeader, NothingIsWrittenWhereItDoesNotBelong)
{
    // A writer whose own header fills the first bytes keeps it.
    std::string own(300, 'h');
    const std::string path = file("own.pic", own);
    EXPECT_FALSE(stdfile::writePicHeader(path, "pic", image));
    EXPECT_EQ(readAll(path), own);
    // A file shorter than the block is not extended.
    const std::string shortPath = file("short.pic", std::string(100, '\0'));
    EXPECT_FALSE(stdfile::writePicHeader(shortPath, "PIC", image));
    EXPECT_EQ(readAll(shortPath).size(), 100u);
    // Other extensions, names without a magnification, unknown units,
    // oblong pixels.
    const std::string reserved = file("r.pic", std::string(256, '\0'));
    // This file does have room for the block, so the mixed-case extension alone causes the
    // refusal.
    EXPECT_FALSE(stdfile::writePicHeader(reserved, "Pic", image));
    OpxCalSpatialAttr(cal, OPXCAL_SP_SET_NAME, 0, 0, const_cast<char*>("plain"));
    EXPECT_FALSE(stdfile::writePicHeader(reserved, "pic", image));
    // The name starts like a magnification, but a factor of 0 counts as none.
    OpxCalSpatialAttr(cal, OPXCAL_SP_SET_NAME, 0, 0, const_cast<char*>("0X none"));
    EXPECT_FALSE(stdfile::writePicHeader(reserved, "pic", image));
    OpxCalSpatialAttr(cal, OPXCAL_SP_SET_NAME, 0, 0, const_cast<char*>("20X"));
    OpxCalSpatialAttr(cal, OPXCAL_SP_SET_UNIT, 0, 0, const_cast<char*>("furlong"));
    EXPECT_FALSE(stdfile::writePicHeader(reserved, "pic", image));
    OpxCalSpatialAttr(cal, OPXCAL_SP_SET_UNIT, 0, 0, const_cast<char*>("mm"));
    // Only the second axis changes, which leaves pixels of 0.5 x 0.25.
    double h = 0.25;
    OpxCalSpatialAttr(cal, OPXCAL_SP_SET_PIXEL_SIZE, 1, 0, &h);
    EXPECT_FALSE(stdfile::writePicHeader(reserved, "pic", image));
    EXPECT_EQ(readAll(reserved), std::string(256, '\0'));
    // Making the first axis 0.25 as well gives square pixels, and the same file now takes the
    // block with unit code 2 for mm.
    OpxCalSpatialAttr(cal, OPXCAL_SP_SET_PIXEL_SIZE, 0, 0, &h);
    EXPECT_TRUE(stdfile::writePicHeader(reserved, "pic", image));
    EXPECT_EQ(readAll(reserved)[24], 2);
}

} // namespace
