// TIFF files of every common layout opened by a macro run headless
// (VtWsLoad): the pixels loaded are the ones tifffile reads from the same
// file.  tifffile writes the files and prints, for a few rows of each (the
// first, the last, the middle and rows on either side of a 4 MB band), the
// sum of the row's samples and its lowest and highest sample (numpy); the
// macro prints the same of the rows it loaded.  Files whose rows lie
// uncompressed in one run are read straight from the file, on several
// threads with pread and on one through mapped windows of the file (the
// program is run both ways); the others strip by strip or tile by tile
// through libtiff.
#include "batch_run.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

using batch_run::dataFolder;
using batch_run::Outcome;
using batch_run::runProgram;
using batch_run::writeText;

// name, numpy type, samples a pixel, tifffile's options.
const char* kWriter = R"(import sys
import numpy as np, tifffile
folder = sys.argv[1]
W, H = 1536, 1400
cases = [
    ("grey8_strips", np.uint8, 1, dict(rowsperstrip=64)),
    ("grey16_one_strip", np.uint16, 1, dict()),
    ("grey16_big_endian", np.uint16, 1, dict(byteorder=">")),
    ("grey16_deflate", np.uint16, 1, dict(compression="zlib", rowsperstrip=16)),
    ("grey16_tiles", np.uint16, 1, dict(tile=(256, 256))),
    ("float_one_strip", np.float32, 1, dict()),
    ("rgb8_strips", np.uint8, 3, dict(photometric="rgb", rowsperstrip=40)),
    ("grey16_three_pages", np.uint16, 1, dict(photometric="minisblack")),
]
rows = [0, 1, 682, 683, 684, H - 2, H - 1]
rng = np.random.default_rng(11)
for name, dtype, spp, options in cases:
    shape = (H, W) if spp == 1 else (H, W, spp)
    top = 250 if dtype == np.uint8 else 4000 if dtype == np.float32 else 65000
    img = (rng.integers(1, top, shape) + 3).astype(dtype)
    path = "%s/%s.tif" % (folder, name)
    if name.endswith("three_pages"):
        tifffile.imwrite(path, np.stack([img, img // 2 + 1, img // 3 + 1]), **options)
    else:
        tifffile.imwrite(path, img, **options)
    back = tifffile.imread(path, key=0)
    line = [name]
    for y in rows:
        r = back[y].astype(np.float64)
        line.append("%d:%d:%d:%d" % (y, int(r.sum()), int(r.min()), int(r.max())))
    print(" ".join(line))
)";

// Prints the same line for the image a file loads into: its sampled rows'
// sums, lowest and highest samples (16-bit samples as unsigned, floats as
// the integers they hold).
constexpr const char* kMacro = "Sub Rows(ByVal f As String, ByVal name As String, ByVal samples As Long, "
                               "ByVal floats As Integer)\r\n"
                               " Dim d As Long, h As Long, r As Long, i As Integer, x As Long\r\n"
                               " Dim s As String, sum As Double, v As Double, lo As Double, hi As Double\r\n"
                               " Dim ys(0 To 6) As Long\r\n"
                               " Dim words(0 To 4607) As Integer, singles(0 To 4607) As Single\r\n"
                               " ys(0) = 0: ys(1) = 1: ys(2) = 682: ys(3) = 683: ys(4) = 684: ys(5) = 1398: "
                               "ys(6) = 1399\r\n"
                               " d = VtWsLoad(f, \"\")\r\n"
                               " If d < 0 Then\r\n"
                               "  Print name & \" refused\"\r\n"
                               "  Exit Sub\r\n"
                               " End If\r\n"
                               " h = VtDocOpenAoi(-3, 1)\r\n"
                               " s = name\r\n"
                               " For i = 0 To 6\r\n"
                               "  If floats Then r = VtDocGetLine(h, ys(i), singles(0)) Else r = "
                               "VtDocGetLine(h, ys(i), words(0))\r\n"
                               "  If r <> 0 Then s = s & \" row \" & CStr(ys(i)) & \" failed\"\r\n"
                               "  sum = 0: lo = 1E+30: hi = -1E+30\r\n"
                               "  For x = 0 To samples - 1\r\n"
                               "   If floats Then v = singles(x) Else v = words(x): If v < 0 Then v = v + 65536\r\n"
                               "   sum = sum + v\r\n"
                               "   If v < lo Then lo = v\r\n"
                               "   If v > hi Then hi = v\r\n"
                               "  Next x\r\n"
                               "  s = s & \" \" & CStr(ys(i)) & \":\" & CStr(CLng(sum)) & \":\" & CStr(CLng(lo)) & "
                               "\":\" & CStr(CLng(hi))\r\n"
                               " Next i\r\n"
                               " r = VtDocCloseVri(h)\r\n"
                               " Print s\r\n"
                               " VtDocClose\r\n"
                               "End Sub\r\n";

std::string capture(const std::string& command, int& status)
{
    std::string out;
    FILE* p = ::popen(command.c_str(), "r");
    if (!p) {
        status = -1;
        return out;
    }
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0)
        out.append(buf, n);
    status = ::pclose(p);
    return out;
}

TEST(TiffOpen, everyLayoutLoadsTheSamplesTifffileReads)
{
    if (std::system("/usr/bin/python3 -c 'import tifffile' 2>/dev/null") != 0)
        GTEST_SKIP() << "python3-tifffile is not installed";
    const std::string folder = dataFolder() + "tiffopen";
    std::system(("mkdir -p '" + folder + "'").c_str());
    writeText(folder + "/write.py", kWriter);
    int status = 0;
    const std::string expected = capture("/usr/bin/python3 '" + folder + "/write.py' '" + folder + "'", status);
    ASSERT_EQ(status, 0) << expected;
    struct Case {
        const char* name;
        int samples; // a row's samples
        bool floats;
    };
    const Case cases[] = {{"grey8_strips", 1536, false}, {"grey16_one_strip", 1536, false},
        {"grey16_big_endian", 1536, false}, {"grey16_deflate", 1536, false}, {"grey16_tiles", 1536, false},
        {"float_one_strip", 1536, true}, {"rgb8_strips", 4608, false}, {"grey16_three_pages", 1536, false}};
    std::string body;
    for (const Case& c : cases)
        body += std::string(" Rows \"") + folder + "/" + c.name + ".tif\", \"" + c.name + "\", "
            + std::to_string(c.samples) + ", " + (c.floats ? "1" : "0") + "\r\n";
    const std::string script = folder + "/open.vtm";
    writeText(script, std::string(kMacro) + "Sub Main()\r\n" + body + "End Sub\r\n");
    for (const char* threads : {"", "1"}) {
        SCOPED_TRACE(std::string("VISTREL_THREADS=") + threads);
        const Outcome o = runProgram({"--headless", "-S", script, "-M", "Main"}, -1, 120000,
            *threads ? std::vector<std::string> {std::string("VISTREL_THREADS=") + threads}
                     : std::vector<std::string> {});
        EXPECT_EQ(o.status, 0) << o.err;
        EXPECT_EQ(o.out, expected) << o.err;
    }
}

} // namespace
