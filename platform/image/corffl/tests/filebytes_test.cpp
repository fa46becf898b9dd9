// Raw bytes of a TIFF file being read (control 0x4010), for records of
// other programs that tags only point at.
#include "corffl.h"

#include <gtest/gtest.h>
#include <tiffio.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

namespace {

// Writes a 4x2 grey TIFF with libtiff, keeps a plain copy of its bytes, then reopens it through
// CorFflOpen and compares what the file-bytes control returns with that copy. The same buffer
// carries the request in and the answer out: its first four bytes hold the offset.
TEST(FileBytes, ReadsInsideTheFileOnly)
{
    const char* base = std::getenv("VISTREL_RUNTIME_DIR");
    const std::string dir = std::string(base ? base : "/tmp") + "/filebytes";
    (void)std::system(("mkdir -p '" + dir + "'").c_str());
    const std::string path = dir + "/a.tif";
    TIFF* t = TIFFOpen(path.c_str(), "w");
    ASSERT_TRUE(t);
    TIFFSetField(t, TIFFTAG_IMAGEWIDTH, 4u);
    TIFFSetField(t, TIFFTAG_IMAGELENGTH, 2u);
    TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, 1);
    TIFFSetField(t, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISBLACK);
    const uint8_t rows[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    TIFFWriteScanline(t, const_cast<uint8_t*>(rows), 0);
    TIFFWriteScanline(t, const_cast<uint8_t*>(rows + 4), 1);
    // Closing writes out the directory, so the copy read below is the complete file.
    TIFFClose(t);
    std::ifstream in(path, std::ios::binary);
    // The extra parentheses keep this from being parsed as a function declaration.
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());

    CorFflFile f {};
    f.module = "pxftif32.dll";
    ASSERT_EQ(CorFflOpen(&f, path.c_str(), CORFFL_READ), 0);
    uint8_t buffer[16] = {};
    uint32_t offset = 0;
    std::memcpy(buffer, &offset, 4);
    ASSERT_EQ(CorFflControl(&f, CORFFL_CTL_FILE_BYTES, 0, 8, buffer), 0);
    EXPECT_EQ(std::memcmp(buffer, bytes.data(), 8), 0) << "the header";
    offset = static_cast<uint32_t>(bytes.size() - 4);
    std::memcpy(buffer, &offset, 4);
    EXPECT_EQ(CorFflControl(&f, CORFFL_CTL_FILE_BYTES, 0, 4, buffer), 0);
    EXPECT_EQ(std::memcmp(buffer, bytes.data() + offset, 4), 0) << "the last bytes";
    // The successful read replaced the offset with file data, so it has to be stored again.
    std::memcpy(buffer, &offset, 4);
    // Starting at size - 4, five bytes end one past the last.
    EXPECT_EQ(CorFflControl(&f, CORFFL_CTL_FILE_BYTES, 0, 5, buffer), CORFFL_ERR_READ) << "past the end";
    // 0xFFFFFFF0 + 16 is exactly 2^32, which wraps to 0 in 32 bits, so an end computed that way
    // would seem inside the file.
    offset = 0xFFFFFFF0u;
    std::memcpy(buffer, &offset, 4);
    EXPECT_EQ(CorFflControl(&f, CORFFL_CTL_FILE_BYTES, 0, 16, buffer), CORFFL_ERR_READ);
    EXPECT_EQ(CorFflControl(&f, CORFFL_CTL_FILE_BYTES, 0, 0, buffer), CORFFL_ERR_PARAMETER);
    EXPECT_EQ(CorFflControl(&f, CORFFL_CTL_FILE_BYTES, 0, 4, nullptr), CORFFL_ERR_PARAMETER);
    CorFflClose(&f);
}

} // namespace
