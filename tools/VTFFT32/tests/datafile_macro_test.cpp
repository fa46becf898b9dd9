// The Fourier data file through the macro commands VtFftSave and VtFftLoad
// of BASIC macros run headless: a spectrum of an 8 x 8 16-bit image saved,
// loaded into a new spectrum window and transformed back to the image's
// samples, and saves and loads given wrong or missing files.
#include "batch_run.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Builds one BASIC macro, runs it headless, and compares the lines it prints, the files it leaves
// and the error text it gives. The macro makes a small image, saves its spectrum, loads that file
// and transforms it back, then tries paths that cannot be loaded. The pixel formula here is
// repeated inside the macro text, so that the expected pixel line can be computed without reading
// the image. The macro steps depend on each other: the first save has to run before the forward
// transform, and the load needs the file saved just before it.
int sample(int x, int y)
{
    // For 8 x 8 the sum stays below 1000 (at most 7 * 37 + 7 * 101 = 966), so the samples run from
    // 20 to 986 and no two are equal; a swapped row or column shows up.
    return (x * 37 + y * 101) % 1000 + 20;
}

// Make16 has to keep the same formula as sample(). Dump joins all 64 values, row by row, into one
// line starting with "px", so the whole image is compared as a single string.
const char* kHelpers = "Sub Make16()\r\n"
                       " Dim h As Long, x As Integer, y As Integer, r As Long, whole(0 To 3) As Long\r\n"
                       " Dim row(0 To 7) As Integer, doc As Long\r\n"
                       " doc = VtWsCreate(8, 8, 72, IMC_GRAY16)\r\n"
                       " whole(2) = 8: whole(3) = 8\r\n"
                       " h = VtDocOpenVri(-3, 2, whole(0))\r\n"
                       " For y = 0 To 7\r\n"
                       "  For x = 0 To 7\r\n"
                       "   row(x) = (x * 37 + y * 101) Mod 1000 + 20\r\n"
                       "  Next x\r\n"
                       "  r = VtDocPutLine(h, y, row(0), 0)\r\n"
                       " Next y\r\n"
                       " r = VtDocCloseVri(h)\r\n"
                       "End Sub\r\n"
                       "Sub Dump()\r\n"
                       " Dim h As Long, x As Integer, y As Integer, r As Long, whole(0 To 3) As Long\r\n"
                       " Dim row(0 To 7) As Integer, s As String\r\n"
                       " whole(2) = 8: whole(3) = 8\r\n"
                       " h = VtDocOpenVri(-3, 1, whole(0))\r\n"
                       " s = \"px\"\r\n"
                       " For y = 0 To 7\r\n"
                       "  r = VtDocGetLine(h, y, row(0))\r\n"
                       "  For x = 0 To 7\r\n"
                       "   s = s & \" \" & CStr(row(x))\r\n"
                       "  Next x\r\n"
                       " Next y\r\n"
                       " r = VtDocCloseVri(h)\r\n"
                       " Print s\r\n"
                       "End Sub\r\n";

// The stream is a temporary, so the file is flushed and closed by the time the function returns
// and the macro can open it.
void writeBytes(const std::string& path, const std::vector<uint8_t>& bytes)
{
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// A version-4 header (markers 0, 0, version 4) with a few bytes after it.
std::vector<uint8_t> version4File()
{
    // Four little-endian 16-bit fields: 0, 0, version 4, data type 5.
    std::vector<uint8_t> b = {0, 0, 0, 0, 4, 0, 5, 0};
    // 108 is a 60-byte header plus 48 bytes, so the file does not look cut short.
    b.resize(108, 0);
    return b;
}

TEST(FftDataFileMacro, SaveLoadAndTransformBackWithGoodAndWrongFiles)
{
    const std::string dir = batch_run::dataFolder() + "fftfiles";
    fs::create_directories(dir);
    const std::string good = dir + "/spectrum.fft", notSaved = dir + "/plain.fft", v4 = dir + "/v4.fft";
    writeBytes(v4, version4File());
    // The paths are spliced into BASIC string literals. The result of the save to
    // "/no/such/folder.fft" is kept in r and not printed; that case is checked afterwards by
    // looking for the folder.
    const std::string body = std::string(kHelpers)
        + "Sub FileMain()\r\n"
          " Dim r As Long\r\n"
          " Make16\r\n"
          " Print \"plain save \" & CStr(VtFftSave(\""
        + notSaved
        + "\"))\r\n"
          " r = VtFftForward(FFT_SPECTRUM, 0)\r\n"
          " Print \"forward \" & CStr(r >= 0)\r\n"
          " Print \"save \" & CStr(VtFftSave(\""
        + good
        + "\"))\r\n"
          " r = VtFftSave(\""
        + dir
        + "/no/such/folder.fft\")\r\n"
          " r = VtFftLoad(\""
        + good
        + "\")\r\n"
          " Print \"load \" & CStr(r >= 0)\r\n"
          " r = VtFftInverse(FFT_NEWIMAGE, 1)\r\n"
          " Print \"inverse \" & CStr(r >= 0)\r\n"
          " Dump\r\n"
          " Print \"missing \" & CStr(VtFftLoad(\""
        + dir
        + "/missing.fft\"))\r\n"
          " Print \"empty path \" & CStr(VtFftLoad(\"\"))\r\n"
          " Print \"folder \" & CStr(VtFftLoad(\""
        + dir
        + "\"))\r\n"
          " Print \"version 4 \" & CStr(VtFftLoad(\""
        + v4
        + "\"))\r\n"
          "End Sub\r\n";
    const batch_run::Outcome o = batch_run::runMacro("FileMain", body);
    ASSERT_EQ(o.status, 0) << o.err;
    std::istringstream lines(o.out);
    std::vector<std::string> got;
    for (std::string line; std::getline(lines, line);)
        got.push_back(line);
    // Rows run in the outer loop, in the order in which Dump prints them.
    std::string px = "px";
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            px += " " + std::to_string(sample(x, y));
    // The plain image has no spectrum to save and gives -7, while every load that fails gives -1,
    // the version 4 file included.
    const std::vector<std::string> expected = {"plain save -7", "forward True", "save 0", "load True", "inverse True",
        px, "missing -1", "empty path -1", "folder -1", "version 4 -1"};
    EXPECT_EQ(got, expected) << o.err;
    // A half-plane spectrum of 8 x 8: 60 header bytes and 8 rows of 5
    // complex values of two floats.
    EXPECT_EQ(fs::exists(good) ? fs::file_size(good) : 0u, 60u + 8 * 5 * 8);
    // A refused save must not leave an empty file behind, nor create the folders missing from its
    // path.
    EXPECT_FALSE(fs::exists(notSaved));
    EXPECT_FALSE(fs::exists(dir + "/no"));
    // The macro sees only -1 for the version 4 file; the reason is told on the error stream.
    EXPECT_NE(o.err.find("FFT: This FFT file was written by a newer version of the program and cannot be read."),
        std::string::npos)
        << o.err;
    // With an error code the removal does not throw, so a cleanup problem cannot fail the test.
    std::error_code ec;
    fs::remove_all(dir, ec);
}

} // namespace
