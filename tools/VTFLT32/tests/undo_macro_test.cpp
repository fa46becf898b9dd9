// Undo of the filter and image-operation commands from BASIC macros run
// headless: the image after VtWsUndo is the image before the command (the
// same state redoes through the Edit menu, not by macro: the image core's
// tests restore each state twice), for each command with no area of
// interest and with a rectangle, an ellipse and an irregular one, on an
// image of one frame and of three with the working range on (the range's
// frame copy is the undo state) and off (the undo state holds every frame).
// In a second run of each case the image is changed by a direct row write
// (which keeps no undo state of its own) after the command and before the
// undo: the undo state holds the pixels of the rectangle it was saved for,
// so the undo takes that change back too inside the rectangle.
#include "sample_macros.h"
#include "batch_run.h"

#include <gtest/gtest.h>
#include <tiffio.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace fltundo {
namespace {

using flttest::kDumpSub;
using flttest::kWritePatternSub;

// Sub Make(frames): a new 16 x 16 grey image of `frames` frames (a
// negative count: that many, with the working range off) whose current
// frame holds the pattern samples.  Sub Change: samples 6 .. 9 of
// row 6 set to 3, 5, 7, 9 through a direct row access.
const std::string kHelpers = std::string(kDumpSub) + kWritePatternSub
    + "Sub Make(ByVal frames As Integer)\r\n"
      " Dim r As Long, doc As Long\r\n"
      " If frames = 1 Then\r\n"
      "  doc = VtWsCreate(16, 16, 72, IMC_GRAY)\r\n"
      " Else\r\n"
      "  doc = VtWsCreateEx(16, 16, 72, IMC_GRAY, Abs(frames))\r\n"
      " End If\r\n"
      " If frames < 0 Then r = VtWsSelectFrames(-1, 0)\r\n"
      " WritePatternSamples\r\n"
      "End Sub\r\n"
      "Sub Change()\r\n"
      " Dim h As Long, r As Long, part(0 To 3) As Long, row(0 To 3) As Integer\r\n"
      " part(0) = 6: part(1) = 6: part(2) = 9: part(3) = 6\r\n"
      " row(0) = 3: row(1) = 5: row(2) = 7: row(3) = 9\r\n"
      " h = VtDocOpenVri(-3, 2, part(0))\r\n"
      " r = VtDocPutLine(h, 0, row(0), 0)\r\n"
      " r = VtDocCloseVri(h)\r\n"
      "End Sub\r\n";

struct Command {
    const char* name;
    const char* statement;
};

struct Aoi {
    const char* name;
    const char* statements; // make it the image's area of interest
};

// The samples of every "px" line of a case, in order.
std::vector<std::string> dumps(const std::string& out, const std::string& head)
{
    std::vector<std::string> lines;
    size_t at = out.find("[" + head + "]\n");
    if (at == std::string::npos)
        return lines;
    at += head.size() + 3;
    const size_t end = out.find("\n[", at);
    while (at < out.size() && (end == std::string::npos || at < end)) {
        const size_t eol = out.find('\n', at);
        const std::string line = out.substr(at, eol == std::string::npos ? std::string::npos : eol - at);
        if (line.rfind("px", 0) == 0 || line.rfind("r ", 0) == 0)
            lines.push_back(line);
        if (eol == std::string::npos)
            break;
        at = eol + 1;
    }
    return lines;
}

TEST(FilterUndoByMacro, UndoGivesTheImageBeforeTheCommand)
{
    const Command commands[] = {
        {"median", "VtFltMedian(3, 1)"},
        {"gauss", "VtFltGauss(3, 10, 1)"},
        {"sobel", "VtFltSobel()"},
        {"erode", "VtFltErode(MORPHO_3x3CROSS, 1)"},
        {"number arithmetics", "VtOpNumberArithmetics(40, OPA_ADD, 0)"},
        {"number logic", "VtOpNumberLogic(85, OPL_XOR, 0)"},
    };
    const Aoi aois[] = {
        {"no aoi", ""},
        {"rectangle", " b(0) = 3: b(1) = 2: b(2) = 12: b(3) = 11: r = VtAoiCreateBox(b(0))\r\n"},
        {"ellipse", " b(0) = 2: b(1) = 3: b(2) = 13: b(3) = 12: r = VtAoiCreateEllipse(b(0))\r\n"},
        {"irregular",
            " r = VtListPts(Pts(0), \"4 2 13 5 11 13 5 12 2 7\")\r\n"
            " r = VtAoiCreateIrregular(Pts(0), 5)\r\n"},
    };
    std::string script = kHelpers;
    std::string main = "Sub Main()\r\n";
    std::vector<std::string> names;
    for (const Command& c : commands)
        for (const Aoi& a : aois)
            for (int frames : {1, 3, -3})
                for (int changed : {0, 1}) {
                    const std::string name = std::string(c.name) + ", " + a.name + ", "
                        + (frames == 1       ? "1 frame"
                                : frames > 0 ? "3 frames"
                                             : "3 frames, range off")
                        + (changed ? ", changed before the undo" : "");
                    const std::string sub = "Case" + std::to_string(names.size());
                    names.push_back(name);
                    script += "Sub " + sub + "()\r\n Dim r As Long, b(0 To 3) As Long\r\n";
                    script += " Make " + std::to_string(frames) + "\r\n" + a.statements;
                    script += " Print \"[" + name + "]\"\r\n Dump\r\n";
                    script += " r = " + std::string(c.statement) + "\r\n Print \"r \" & CStr(r >= 0)\r\n Dump\r\n";
                    if (changed)
                        script += " Change\r\n Dump\r\n";
                    script += " Print \"r \" & CStr(VtWsUndo(0))\r\n Dump\r\n";
                    script += " r = VtDocClose()\r\nEnd Sub\r\n";
                    main += " " + sub + "\r\n";
                }
    const batch_run::Outcome o = batch_run::runMacro("Main", script + main + "End Sub\r\n");
    ASSERT_EQ(o.status, 0) << o.out << o.err;
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        const bool changed = name.find("changed") != std::string::npos;
        const std::vector<std::string> lines = dumps(o.out, name);
        // before, r, after[, changed], r, undone
        ASSERT_EQ(lines.size(), changed ? 6u : 5u) << o.out;
        const std::string& before = lines[0];
        EXPECT_EQ(lines[1], "r True");
        EXPECT_NE(lines[2], before) << "the command changed the image";
        if (changed) {
            EXPECT_NE(lines[3], lines[2]) << "the row write changed the image";
        }
        EXPECT_EQ(lines[changed ? 4 : 3], "r 0");
        EXPECT_EQ(lines[changed ? 5 : 4], before) << "after the undo";
    }
}

// The samples of a 16-bit grey TIFF file, row after row; empty when it is
// not one of `width` x `height`.
std::vector<uint16_t> samples16(const std::string& path, uint32_t width, uint32_t height)
{
    std::vector<uint16_t> out;
    TIFFSetWarningHandler(nullptr);
    TIFF* tif = TIFFOpen(path.c_str(), "r");
    if (!tif)
        return out;
    uint32_t w = 0, h = 0;
    uint16_t bits = 0, spp = 1;
    TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &w);
    TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &h);
    TIFFGetFieldDefaulted(tif, TIFFTAG_BITSPERSAMPLE, &bits);
    TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLESPERPIXEL, &spp);
    if (w == width && h == height && bits == 16 && spp == 1) {
        out.resize(size_t(w) * h);
        for (uint32_t y = 0; y < h; ++y)
            if (TIFFReadScanline(tif, &out[size_t(y) * w], y) < 0) {
                out.clear();
                break;
            }
    }
    TIFFClose(tif);
    return out;
}

// A 16-bit grey TIFF of a pattern with edges, ramps and noise-like
// samples, written through libtiff.
bool writePattern16(const std::string& path, uint32_t width, uint32_t height)
{
    TIFF* tif = TIFFOpen(path.c_str(), "w");
    if (!tif)
        return false;
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, width);
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, height);
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 16);
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 1);
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISBLACK);
    TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, 64);
    std::vector<uint16_t> row(width);
    bool ok = true;
    for (uint32_t y = 0; y < height && ok; ++y) {
        for (uint32_t x = 0; x < width; ++x)
            row[x] = uint16_t((x * 37 + y * 11 + ((x * 2654435761u) ^ (y * 40503u)) % 3000) & 0xFFFF);
        ok = TIFFWriteScanline(tif, row.data(), y) >= 0;
    }
    TIFFClose(tif);
    return ok;
}

// The first states of a session on an image of several megabytes: each
// save takes memory no state used before (until the program holds as many
// states as it keeps, four by default) and the rows are kept as the
// command first writes them, or the command's new frame takes the place of
// the old one.  Five commands in turn, each undone: after every undo the
// image saved is the image before, sample for sample, with no area of
// interest and with a rectangle (the program saves the rectangle then).
TEST(FilterUndoByMacro, TheFirstStatesOfALargeImageGiveItBackWhole)
{
    const Command commands[] = {
        {"median", "VtFltMedian(3, 1)"},
        {"gauss", "VtFltGauss(7, 10, 1)"},
        {"number arithmetics", "VtOpNumberArithmetics(3, OPA_ADD, 0)"},
    };
    struct Box {
        const char* name;
        bool on;
        uint32_t left, top, right, bottom; // inclusive
    };
    // 2048 x 2560 x 2 bytes: 10 MB a state.
    const uint32_t width = 2048, height = 2560;
    const Box boxes[] = {{"no aoi", false, 0, 0, width - 1, height - 1}, {"rectangle", true, 100, 300, 1900, 2200}};
    const int rounds = 5;
    const std::string folder = batch_run::dataFolder();
    const std::string pattern = folder + "large16.tif";
    ASSERT_TRUE(writePattern16(pattern, width, height));
    const std::vector<uint16_t> original = samples16(pattern, width, height);
    ASSERT_FALSE(original.empty());
    std::string script;
    std::string main = "Sub Main()\r\n";
    std::vector<std::string> names;
    std::vector<const Box*> caseBoxes;
    for (const Command& c : commands)
        for (const Box& box : boxes) {
            const std::string name = std::string(c.name) + ", " + box.name;
            const std::string sub = "Case" + std::to_string(names.size());
            const std::string file = folder + sub + "-";
            names.push_back(name);
            caseBoxes.push_back(&box);
            script += "Sub " + sub + "()\r\n Dim r As Long, k As Integer, doc As Long, b(0 To 3) As Long\r\n";
            script += " doc = VtWsLoad(\"" + pattern + "\", \"tif\")\r\n";
            if (box.on)
                script += " b(0) = " + std::to_string(box.left) + ": b(1) = " + std::to_string(box.top)
                    + ": b(2) = " + std::to_string(box.right) + ": b(3) = " + std::to_string(box.bottom)
                    + ": r = VtAoiCreateBox(b(0))\r\n";
            script += " Print \"[" + name + "]\"\r\n";
            script += " For k = 1 To " + std::to_string(rounds) + "\r\n";
            script += "  r = " + std::string(c.statement) + "\r\n  Print \"r \" & CStr(r >= 0)\r\n";
            script += "  If k = 1 Then Print \"s \" & CStr(VtWsSaveAs(\"" + file + "changed.tif\", \"tif\"))\r\n";
            script += "  Print \"u \" & CStr(VtWsUndo(0))\r\n";
            script += "  Print \"s \" & CStr(VtWsSaveAs(\"" + file + "\" & CStr(k) & \".tif\", \"tif\"))\r\n";
            script += " Next\r\n r = VtDocClose()\r\nEnd Sub\r\n";
            main += " " + sub + "\r\n";
        }
    const batch_run::Outcome o = batch_run::runMacro("Main", script + main + "End Sub\r\n");
    ASSERT_EQ(o.status, 0) << o.out << o.err;
    for (size_t i = 0; i < names.size(); ++i) {
        SCOPED_TRACE(names[i]);
        std::string expected = "[" + names[i] + "]\n";
        for (int k = 1; k <= rounds; ++k)
            expected += k == 1 ? "r True\ns 0\nu 0\ns 0\n" : "r True\nu 0\ns 0\n";
        EXPECT_NE(o.out.find(expected), std::string::npos) << o.out << o.err;
        // The part of the pattern the program saves.
        const Box& box = *caseBoxes[i];
        const uint32_t w = box.right - box.left + 1, h = box.bottom - box.top + 1;
        std::vector<uint16_t> before;
        for (uint32_t y = box.top; y <= box.bottom; ++y)
            before.insert(before.end(), original.begin() + std::ptrdiff_t(size_t(y) * width + box.left),
                original.begin() + std::ptrdiff_t(size_t(y) * width + box.right + 1));
        const std::string file = folder + "Case" + std::to_string(i) + "-";
        const std::vector<uint16_t> changed = samples16(file + "changed.tif", w, h);
        EXPECT_EQ(changed.size(), before.size());
        EXPECT_FALSE(changed == before) << "the command changed the image";
        std::remove((file + "changed.tif").c_str());
        for (int k = 1; k <= rounds; ++k) {
            const std::string undone = file + std::to_string(k) + ".tif";
            const std::vector<uint16_t> back = samples16(undone, w, h);
            EXPECT_EQ(back.size(), before.size()) << undone;
            EXPECT_TRUE(back == before) << "after the undo of command " << k;
            std::remove(undone.c_str());
        }
    }
    std::remove(pattern.c_str());
}

} // namespace
} // namespace fltundo
