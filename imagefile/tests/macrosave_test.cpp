// Saving from a macro the way a recorded session replays it: the program
// runs a BASIC macro headless (VTWIN32 --headless -S FILE -M Main) that
// loads an image from every format it reads and saves it with VtWsSaveAs
// into every format it writes.  The files are then read back with this
// library's loader and, for TIFF, with libtiff.
#include "batch_sources.h"
#include "docio_fixture.h"
#include "vtfile32.h"

#include "vtproto/appmsg.h"
#include "corffl.h"
#include "corimg.h"

#include <gtest/gtest.h>
#include <tiffio.h>

#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

using docio_test::binaryFolder;
using docio_test::MacroRun;
using docio_test::runMacro;

// The colours of the test picture, 8 x 6 pixels: each one a colour of the
// 3-3-2 palette (red and green in 8 steps, blue in 4), so that a file that
// stores palette images only holds it exactly.
struct Rgb {
    int r, g, b;
};
Rgb patternAt(int i)
{
    const auto level = [](int l) { return (l * 3643 + 50) / 100; }; // MulDiv(l, 3643, 100)
    return {level((i * 3) % 8), level((i * 5) % 8), (i % 4) * 85};
}
constexpr int kWidth = 8, kHeight = 6;

const char* const kMakePicture = " doc = VtWsCreate(8, 6, 72, IMC_RGB)\r\n"
                                 " rect(0) = 0: rect(1) = 0: rect(2) = 7: rect(3) = 5\r\n"
                                 " For i = 0 To 47\r\n"
                                 "  a(3 * i) = (((i * 3) Mod 8) * 3643 + 50) \\ 100\r\n"
                                 "  a(3 * i + 1) = (((i * 5) Mod 8) * 3643 + 50) \\ 100\r\n"
                                 "  a(3 * i + 2) = (i Mod 4) * 85\r\n"
                                 " Next i\r\n"
                                 " rc = VtDocPutArea(doc, rect(0), a(0), 2)\r\n";

// The pixels of an image as colours (grey as three equal values, palette
// indices through the palette); empty when it has another class.
std::vector<Rgb> coloursOf(CORIMG image)
{
    const batch_test::ImageLayout layout = batch_test::layoutOf(image);
    const LONG type = layout.type;
    const WORD* size = layout.size;
    const BYTE* palette = layout.palette;
    if (type != IMC_GRAY && type != IMC_PALETTE && type != IMC_RGB)
        return {};
    const std::vector<BYTE> bytes = docio_test::framePixels(image, 0);
    const LONG line = CorImgLineBytes(size[0], type);
    std::vector<Rgb> out;
    for (int y = 0; y < size[1]; ++y)
        for (int x = 0; x < size[0]; ++x) {
            const BYTE* p = bytes.data() + size_t(y) * size_t(line);
            if (type == IMC_RGB)
                out.push_back({p[3 * x], p[3 * x + 1], p[3 * x + 2]});
            else if (type == IMC_PALETTE)
                out.push_back({palette[3 * p[x]], palette[3 * p[x] + 1], palette[3 * p[x] + 2]});
            else
                out.push_back({p[x], p[x], p[x]});
        }
    return out;
}

int greyOf(const Rgb& c)
{
    return (c.r * 299 + c.g * 587 + c.b * 114 + 500) / 1000;
}

// How far two pictures are apart, the largest difference of any sample;
// with `grey`, of their ITU-R 601 luma.
int distance(const std::vector<Rgb>& got, const std::vector<Rgb>& want, bool grey)
{
    if (got.size() != want.size())
        return 1000;
    int worst = 0;
    for (size_t i = 0; i < got.size(); ++i) {
        if (grey)
            worst = std::max(worst, std::abs(greyOf(got[i]) - greyOf(want[i])));
        else
            worst = std::max({worst, std::abs(got[i].r - want[i].r), std::abs(got[i].g - want[i].g),
                std::abs(got[i].b - want[i].b)});
    }
    return worst;
}

// The same file read by libtiff, as colours.
std::vector<Rgb> tiffColours(const std::string& path)
{
    std::vector<Rgb> out;
    TIFF* tif = TIFFOpen(path.c_str(), "r");
    if (!tif)
        return out;
    uint32_t w = 0, h = 0;
    TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &w);
    TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &h);
    std::vector<uint32_t> raster(size_t(w) * h);
    if (TIFFReadRGBAImageOriented(tif, w, h, raster.data(), ORIENTATION_TOPLEFT, 0))
        for (uint32_t v : raster)
            out.push_back({int(TIFFGetR(v)), int(TIFFGetG(v)), int(TIFFGetB(v))});
    TIFFClose(tif);
    return out;
}

// The file read by ImageMagick, as colours; empty where it is not
// installed.
std::vector<Rgb> magickColours(const std::string& path, size_t pixels)
{
    std::vector<Rgb> out;
    if (access("/usr/bin/convert", X_OK) != 0)
        return out;
    const std::string command = "/usr/bin/convert '" + path + "' -depth 8 rgb:- 2>/dev/null";
    if (FILE* pipe = popen(command.c_str(), "r")) {
        std::vector<unsigned char> bytes(pixels * 3 + 1);
        const size_t n = fread(bytes.data(), 1, bytes.size(), pipe);
        pclose(pipe);
        if (n == pixels * 3)
            for (size_t i = 0; i < pixels; ++i)
                out.push_back({bytes[3 * i], bytes[3 * i + 1], bytes[3 * i + 2]});
    }
    return out;
}

// An RGB flat file read through its descriptor, as colours.
std::vector<Rgb> flatColours(const std::string& path, const std::string& descriptor)
{
    std::vector<Rgb> out;
    CorFflFile f {};
    f.module = "pxfflt32.dll";
    if (CorFflOpenEx(&f, path.c_str(), CORFFL_READ, descriptor.c_str()) != 0)
        return out;
    std::vector<BYTE> row(size_t(f.width) * 3);
    for (LONG y = 0; f.colorModel == CORFFL_MODEL_RGB && y < f.height; ++y) {
        if (CorFflReadRows(&f, row.data(), 1) != 0)
            break;
        for (LONG x = 0; x < f.width; ++x)
            out.push_back({row[3 * x], row[3 * x + 1], row[3 * x + 2]});
    }
    CorFflClose(&f);
    return out;
}

std::string tiffDate(const std::string& path)
{
    std::string date;
    if (TIFF* tif = TIFFOpen(path.c_str(), "r")) {
        char* text = nullptr;
        if (TIFFGetField(tif, TIFFTAG_DATETIME, &text) && text)
            date = text;
        TIFFClose(tif);
    }
    return date;
}

class MacroSave : public ::testing::Test {
protected:
    HWND main = nullptr;
    std::string dir;

    void SetUp() override
    {
        main = docio_test::createMainWindow("MacroSaveTestMain", docio_test::quietMainProc);
        ASSERT_TRUE(main);
        ASSERT_EQ(InitializeStdFile(main), 1);
        dir = docio_test::freshTestDir("macrosave");
    }
    void TearDown() override { DestroyWindow(main); }

    std::vector<Rgb> loadColours(const std::string& path)
    {
        const CORIMG image = StdFileLoad(main, path.c_str(), nullptr, nullptr);
        if (image < 0)
            return {};
        std::vector<Rgb> colours = coloursOf(image);
        CorImgFree(image);
        return colours;
    }
};

// The formats read and written here.  JPEG is lossy; GIF and CUT store
// palette images only, so a colour image becomes a palette image there;
// EPS is written and not read.
const std::vector<std::string> kSources = {"tif", "seq", "jpg", "flf", "tga", "bmp", "pct", "cut", "pcx", "gif", "vtw"};
const std::vector<std::string> kTargets
    = {"tif", "seq", "jpg", "flf", "tga", "bmp", "pct", "cut", "pcx", "gif", "eps", "vtw"};

TEST_F(MacroSave, saveAsWritesAnImageOfEveryReadFormatIntoEveryWrittenFormat)
{
    std::string macro = "Sub Main()\r\n"
                        " Dim doc As Long, rc As Long, i As Integer\r\n"
                        " Dim rect(0 To 3) As Long\r\n"
                        " Dim a(0 To 143) As Integer\r\n";
    for (const std::string& s : kSources) {
        macro += kMakePicture;
        macro += " Print \"make " + s + " \" & VtWsSaveAs(\"" + dir + "/src." + s + "\", \"" + s + "\")\r\n";
        macro += " rc = VtDocClose()\r\n";
        macro += " rc = VtWsLoad(\"" + dir + "/src." + s + "\", \"\")\r\n";
        for (const std::string& d : kTargets)
            macro += " Print \"" + s + ">" + d + " \" & VtWsSaveAs(\"" + dir + "/" + s + "." + d + "\", \"" + d
                + "\")\r\n";
        macro += " rc = VtDocClose()\r\n";
    }
    macro += "End Sub\r\n";
    const MacroRun run = runMacro(dir, macro);
    ASSERT_EQ(run.status, 0) << run.err;
    std::string expected;
    for (const std::string& s : kSources) {
        expected += "make " + s + " 0\n";
        for (const std::string& d : kTargets)
            expected += s + ">" + d + " 0\n";
    }
    EXPECT_EQ(run.out, expected) << run.err;

    std::vector<Rgb> picture;
    for (int i = 0; i < kWidth * kHeight; ++i)
        picture.push_back(patternAt(i));
    const std::set<std::string> lossy = {"jpg"};
    // The formats an independent reader checks besides this library's
    // loader: libtiff for TIFF, ImageMagick (where installed) for others.
    // ImageMagick 6.9 does not read colour rows stored unpacked (pack type
    // 1) in a PICT file, which is how they are written here.
    const std::set<std::string> magickReads = {"bmp", "tga", "pcx", "gif", "jpg", "cut"};
    for (const std::string& s : kSources) {
        // The source as this library reads it: the picture itself, but
        // for the lossy format.
        const std::vector<Rgb> source = loadColours(dir + "/src." + s);
        ASSERT_EQ(source.size(), picture.size()) << s;
        // JPEG keeps the colours at half resolution: its files are
        // compared by their luma.
        EXPECT_LE(distance(source, picture, lossy.count(s) > 0), lossy.count(s) ? 40 : 0) << s;
        for (const std::string& d : kTargets) {
            if (d == "eps") {
                EXPECT_GT(docio_test::readFile(dir + "/" + s + ".eps").size(), 0u) << s;
                continue;
            }
            const std::string path = dir + "/" + s + "." + d;
            // JPEG and flat files do not store palette images: they go as
            // grey.
            const bool grey = ((d == "jpg" || d == "flf") && (s == "gif" || s == "cut")) || lossy.count(d) > 0;
            const int tolerance = lossy.count(d) ? 40 : lossy.count(s) && (d == "gif" || d == "cut") ? 43 : 0;
            EXPECT_LE(distance(loadColours(path), source, grey), tolerance) << s << " -> " << d;
            if (magickReads.count(d) && access("/usr/bin/convert", X_OK) == 0) {
                EXPECT_LE(distance(magickColours(path, source.size()), source, grey), tolerance)
                    << "ImageMagick: " << s << " -> " << d;
            }
            if (d == "tif" || d == "seq") {
                EXPECT_LE(distance(tiffColours(path), source, grey), tolerance) << "libtiff: " << s << " -> " << d;
            }
        }
    }
}

// An empty format is the one the name's extension says; an unknown one,
// or a format that cannot hold the image, fails with -1000 and says why.
TEST_F(MacroSave, saveAsTakesTheExtensionForAnEmptyFormatAndExplainsAFailure)
{
    const MacroRun run = runMacro(dir,
        std::string("Sub Main()\r\n"
                    " Dim doc As Long, rc As Long, i As Integer\r\n"
                    " Dim rect(0 To 3) As Long\r\n"
                    " Dim a(0 To 143) As Integer\r\n")
            + kMakePicture + " Print \"tif \" & VtWsSaveAs(\"" + dir + "/a.tif\", \"tif\")\r\n"
            + " Print \"empty \" & VtWsSaveAs(\"" + dir + "/b.bmp\", \"\")\r\n" + " Print \"unknown \" & VtWsSaveAs(\""
            + dir + "/c.xyz\", \"xyz\")\r\n" + " Print \"noext \" & VtWsSaveAs(\"" + dir + "/d\", \"\")\r\n"
            + " Print \"grey16 \" & VtWsCreate(4, 4, 72, IMC_GRAY16)\r\n" + " Print \"16tobmp \" & VtWsSaveAs(\"" + dir
            + "/e.bmp\", \"bmp\")\r\n" + "End Sub\r\n");
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out.substr(0, run.out.find("grey16")), "tif 0\nempty 0\nunknown -1000\nnoext -1000\n");
    EXPECT_NE(run.out.find("16tobmp -1000"), std::string::npos) << run.out;
    EXPECT_EQ(docio_test::readFile(dir + "/b.bmp").substr(0, 2), "BM");
    EXPECT_EQ(distance(loadColours(dir + "/b.bmp"), loadColours(dir + "/a.tif"), false), 0);
    EXPECT_NE(run.err.find(dir + "/c.xyz: \"xyz\" is not a known file format"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find(dir + "/d: \"\" is not a known file format"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find(dir + "/e.bmp: files of the type .bmp cannot hold 16-bit grey images"), std::string::npos)
        << run.err;
    struct stat st { };
    EXPECT_NE(stat((dir + "/c.xyz").c_str(), &st), 0);
    EXPECT_NE(stat((dir + "/e.bmp").c_str(), &st), 0);
}

// A read-only file is never replaced, whoever runs the macro (the suite
// runs as root here, who may write any file): every format refuses it with
// -1000, says so once on the error output, and leaves neither the file nor
// a temporary file changed.  A file its owner may write is replaced.
TEST_F(MacroSave, aReadOnlyTargetIsRefusedInEveryFormatAndSaidOnce)
{
    std::string macro = std::string("Sub Main()\r\n"
                                    " Dim doc As Long, rc As Long, i As Integer\r\n"
                                    " Dim rect(0 To 3) As Long\r\n"
                                    " Dim a(0 To 143) As Integer\r\n")
        + kMakePicture;
    for (const std::string& t : kTargets) {
        const std::string path = dir + "/locked." + t;
        std::ofstream(path) << "old";
        ASSERT_EQ(chmod(path.c_str(), 0444), 0);
        macro += " Print \"" + t + " \" & VtWsSaveAs(\"" + path + "\", \"" + t + "\")\r\n";
    }
    std::ofstream(dir + "/open.tif") << "old";
    chmod((dir + "/open.tif").c_str(), 0644);
    macro += " Print \"ex \" & VtWsSaveEx(\"" + dir + "/locked.tif\", \"tif\", 0, 0)\r\n";
    macro += " Print \"open \" & VtWsSaveAs(\"" + dir + "/open.tif\", \"tif\")\r\nEnd Sub\r\n";
    const MacroRun run = runMacro(dir, macro);
    ASSERT_EQ(run.status, 0) << run.err;

    std::string expected;
    for (const std::string& t : kTargets)
        expected += t + " -1000\n";
    EXPECT_EQ(run.out, expected + "ex -1000\nopen 0\n") << run.err;
    for (const std::string& t : kTargets) {
        const std::string path = dir + "/locked." + t;
        EXPECT_EQ(docio_test::readFile(path), "old") << t;
        struct stat st { };
        ASSERT_EQ(stat(path.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, 0444u) << t;
        // One line for each failed command that named the file.
        size_t lines = 0;
        for (size_t at = run.err.find(path + ":"); at != std::string::npos; at = run.err.find(path + ":", at + 1))
            ++lines;
        EXPECT_EQ(lines, t == "tif" ? 2u : 1u) << t << "\n" << run.err;
    }
    EXPECT_EQ(docio_test::readFile(dir + "/open.tif").substr(0, 2), "II");
    // No temporary file is left beside the targets.
    for (const auto& entry : std::filesystem::directory_iterator(dir))
        EXPECT_EQ(entry.path().filename().string().find(".part"), std::string::npos) << entry.path();
}

// A file without a date of its own gives the image the time it was last
// written, and that is the date a copy saved from it carries; a date that
// was never set is never written as 1 January 1601.
TEST_F(MacroSave, aBitmapSavedAsTiffCarriesTheBitmapsModificationTime)
{
    MacroRun run = runMacro(dir,
        std::string("Sub Main()\r\n"
                    " Dim doc As Long, rc As Long, i As Integer\r\n"
                    " Dim rect(0 To 3) As Long\r\n"
                    " Dim a(0 To 143) As Integer\r\n")
            + kMakePicture + " Print CStr(VtWsSaveAs(\"" + dir + "/new.tif\", \"tif\"))\r\n"
            + " Print CStr(VtWsSaveEx(\"" + dir + "/src.bmp\", \"bmp\", 0, 24))\r\n" + "End Sub\r\n");
    ASSERT_EQ(run.out, "0\n0\n") << run.err;
    // A new image has no date: its file has none.
    EXPECT_EQ(tiffDate(dir + "/new.tif"), "");

    const time_t when = 1614834367; // 2021-03-04 05:06:07 UTC
    const timeval times[2] = {{when, 0}, {when, 0}};
    ASSERT_EQ(utimes((dir + "/src.bmp").c_str(), times), 0);
    run = runMacro(dir,
        "Sub Main()\r\n"
        " Print VtWsLoad(\""
            + dir + "/src.bmp\", \"\") >= 0\r\n" + " Print CStr(VtWsSaveEx(\"" + dir
            + "/copy.tif\", \"tif\", 0, 24))\r\n" + " Print CStr(VtWsSaveAs(\"" + dir + "/copy2.tif\", \"tif\"))\r\n"
            + " Print CStr(VtWsSaveAs(\"" + dir + "/copy.jpg\", \"jpg\"))\r\n" + "End Sub\r\n");
    ASSERT_EQ(run.out, "True\n0\n0\n0\n") << run.err;
    // The date a TIFF holds is the local wall-clock time.
    std::tm local {};
    localtime_r(&when, &local);
    char text[32];
    std::strftime(text, sizeof text, "%Y:%m:%d %H:%M:%S", &local);
    EXPECT_EQ(tiffDate(dir + "/copy.tif"), text);
    EXPECT_EQ(tiffDate(dir + "/copy2.tif"), text);
    // JPEG keeps it as EXIF DateTime (306), read here by ImageMagick.
    if (access("/usr/bin/identify", X_OK) == 0) {
        std::string exif;
        if (FILE* pipe
            = popen(("/usr/bin/identify -format '%[EXIF:DateTime]' '" + dir + "/copy.jpg' 2>/dev/null").c_str(), "r")) {
            char line[64] = {};
            if (fgets(line, sizeof line, pipe))
                exif = line;
            pclose(pipe);
        }
        EXPECT_EQ(exif, text);
    }
}

} // namespace

namespace {

int tiffCompression(const std::string& path)
{
    uint16_t compression = 0;
    if (TIFF* tif = TIFFOpen(path.c_str(), "r")) {
        TIFFGetField(tif, TIFFTAG_COMPRESSION, &compression);
        TIFFClose(tif);
    }
    return compression;
}

// Within a format the compression stays as the file had it, also one the
// Save As lists do not offer for the class the image loaded as (a
// black-and-white CCITT file loads as 8-bit grey); a new format takes one
// it offers.
// A flat format whose descriptor reads the size from the file: the size is
// written where the descriptor reads it.  Where that place lies inside the
// rows or on another value, or the descriptor does not give the width or
// the height at all, the file written could not be read back to the image,
// so the save is refused with -1000 and leaves no file; places beside the
// rows are written and read back.
TEST_F(MacroSave, aFlatLayoutWhoseValuesCannotBeKeptApartIsRefused)
{
    struct Case {
        const char* ext;
        const char* items; // after "bits: 8"; the rows are 8 x 3 bytes, 6 of them
        bool saved;
    } cases[] = {
        {"fa1", "width: @0=ishort\r\n\theight: @2=ishort\r\n\tstart_offset: 4", true},
        {"fa2", "width: @200=ishort\r\n\theight: 6\r\n\tstart_offset: 0", true},
        {"fa3", "width: @0=ishort\r\n\theight: 6\r\n\tstart_offset: 0", false},
        {"fa4", "width: 8\r\n\theight: @4=ilong\r\n\tstart_offset: 6", false},
        {"fa5", "width: @2=ishort\r\n\theight: @3=ishort\r\n\tstart_offset: 8", false},
        {"fa6", "width: @143=ishort\r\n\theight: 6\r\n\tstart_offset: 0", false},
        {"fa7", "width: 8\r\n\tstart_offset: 0", false},
        {"fa8", "height: @0=ilong\r\n\tstart_offset: 4", false},
    };
    const std::string config = dir + "/config";
    std::filesystem::create_directories(config + "/VistrelPrime");
    std::string formats = "[FORMATS]\r\n", sections;
    for (const Case& c : cases) {
        const std::string des = dir + "/" + c.ext + ".des";
        std::ofstream(des, std::ios::binary)
            << "# Kestrane Systems Flat File Descriptor\r\n\nPXFCL_RGB {\r\n\tbits: 8\r\n\t" << c.items
            << "\r\n\tline_offset: width*3\r\n}\r\n";
        const std::string name = std::string("Flat ") + c.ext;
        formats += name + "=PXFFLT32.DLL\r\n";
        sections += "[" + name + "]\r\nLibraryName=PXFFLT32.DLL\r\nExt=*." + c.ext
            + "\r\nOptions=0 0 0 1025 0 0 0 0\r\nDescriptor=" + des + "\r\n";
    }
    std::ofstream(config + "/VistrelPrime/vtwin32.ini", std::ios::binary) << formats << sections;
    std::string macro = "Sub Main()\r\n"
                        " Dim doc As Long, rc As Long, i As Integer\r\n"
                        " Dim rect(0 To 3) As Long\r\n"
                        " Dim a(0 To 143) As Integer\r\n";
    macro += kMakePicture;
    for (const Case& c : cases)
        macro += std::string(" Print \"") + c.ext + " \" & VtWsSaveAs(\"" + dir + "/a." + c.ext + "\", \"" + c.ext
            + "\")\r\n";
    macro += "End Sub\r\n";
    setenv("XDG_CONFIG_HOME", config.c_str(), 1);
    const MacroRun run = runMacro(dir, macro);
    unsetenv("XDG_CONFIG_HOME");
    ASSERT_EQ(run.status, 0) << run.err;
    std::vector<Rgb> picture;
    for (int i = 0; i < kWidth * kHeight; ++i)
        picture.push_back(patternAt(i));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ext);
        const std::string path = dir + "/a." + c.ext;
        EXPECT_NE(run.out.find(std::string(c.ext) + (c.saved ? " 0\n" : " -1000\n")), std::string::npos) << run.out;
        struct stat st { };
        EXPECT_EQ(stat(path.c_str(), &st) == 0, c.saved);
        if (c.saved) {
            EXPECT_EQ(distance(flatColours(path, dir + "/" + c.ext + ".des"), picture, false), 0);
        } else {
            EXPECT_NE(run.err.find(path), std::string::npos) << run.err;
        }
    }
}

TEST_F(MacroSave, saveAsKeepsTheCompressionWithinAFormat)
{
    const MacroRun run = runMacro(dir,
        "Sub Main()\r\n"
        " Dim doc As Long\r\n"
        " doc = VtWsCreate(16, 8, 72, IMC_GRAY)\r\n"
        " Print CStr(VtWsSaveEx(\""
            + dir + "/g4.tif\", \"tif\", 5, 1))\r\n" + " Print CStr(VtDocClose())\r\n" + " Print CStr(VtWsLoad(\"" + dir
            + "/g4.tif\", \"\") >= 0)\r\n" + " Print CStr(VtWsSaveAs(\"" + dir + "/again.tif\", \"tif\"))\r\n"
            + " Print CStr(VtWsSaveAs(\"" + dir + "/other.gif\", \"gif\"))\r\n" + "End Sub\r\n");
    ASSERT_EQ(run.out, "0\n0\nTrue\n0\n0\n") << run.err;
    EXPECT_EQ(tiffCompression(dir + "/g4.tif"), COMPRESSION_CCITTFAX4);
    EXPECT_EQ(tiffCompression(dir + "/again.tif"), COMPRESSION_CCITTFAX4);
    EXPECT_EQ(docio_test::readFile(dir + "/other.gif").substr(0, 3), "GIF");
}

// VtWsSaveAs and VtWsSaveEx write what File Save As writes: the bounds of
// the area of interest (clipped to the image), or the whole image without
// one.  Read back with libtiff against the picture's own colours.
TEST_F(MacroSave, saveAsAndSaveExWriteTheAreaOfInterest)
{
    struct Case {
        const char* name;
        const char* area;   // the statements that make the area, "" for none
        const char* save;   // the save, with %D for the folder and %F for the file
        const char* answer; // what it answers
        RECT written;       // the part of the picture in the file; empty: no file
    };
    const Case cases[] = {
        {"whole", "", "VtWsSaveAs(\"%F\", \"tif\")", "0", {0, 0, 7, 5}},
        {"box", "b(0) = 2: b(1) = 1: b(2) = 5: b(3) = 4: rc = VtAoiCreateBox(b(0))", "VtWsSaveAs(\"%F\", \"tif\")", "0",
            {2, 1, 5, 4}},
        {"box, explicit options", "b(0) = 2: b(1) = 1: b(2) = 5: b(3) = 4: rc = VtAoiCreateBox(b(0))",
            "VtWsSaveEx(\"%F\", \"tif\", 0, 24)", "0", {2, 1, 5, 4}},
        {"one pixel", "b(0) = 3: b(1) = 2: b(2) = 3: b(3) = 2: rc = VtAoiCreateBox(b(0))",
            "VtWsSaveAs(\"%F\", \"tif\")", "0", {3, 2, 3, 2}},
        {"past the edge", "b(0) = 6: b(1) = 4: b(2) = 20: b(3) = 20: rc = VtAoiCreateBox(b(0))",
            "VtWsSaveAs(\"%F\", \"tif\")", "0", {6, 4, 7, 5}},
        {"ellipse", "b(0) = 1: b(1) = 1: b(2) = 6: b(3) = 4: rc = VtAoiCreateEllipse(b(0))",
            "VtWsSaveAs(\"%F\", \"tif\")", "0", {1, 1, 6, 4}},
        {"no name", "b(0) = 2: b(1) = 1: b(2) = 5: b(3) = 4: rc = VtAoiCreateBox(b(0))", "VtWsSaveAs(\"\", \"tif\")",
            "-7", {0, 0, -1, -1}},
        {"unknown format", "b(0) = 2: b(1) = 1: b(2) = 5: b(3) = 4: rc = VtAoiCreateBox(b(0))",
            "VtWsSaveAs(\"%F\", \"xyz\")", "-1000", {0, 0, -1, -1}},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string file = dir + "/area" + std::to_string(n++) + ".tif";
        std::string save = c.save;
        if (const size_t at = save.find("%F"); at != std::string::npos)
            save.replace(at, 2, file);
        const MacroRun run = runMacro(dir,
            std::string("Sub Main()\r\n"
                        " Dim doc As Long, rc As Long, i As Integer\r\n"
                        " Dim rect(0 To 3) As Long, b(0 To 3) As Long\r\n"
                        " Dim a(0 To 143) As Integer\r\n")
                + kMakePicture + " " + c.area + "\r\n Print CStr(" + save + ")\r\nEnd Sub\r\n");
        ASSERT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.out, std::string(c.answer) + "\n") << run.err;
        const RECT& r = c.written;
        if (r.right < r.left) {
            EXPECT_FALSE(std::filesystem::exists(file));
            continue;
        }
        std::vector<Rgb> want;
        for (int y = r.top; y <= r.bottom; ++y)
            for (int x = r.left; x <= r.right; ++x)
                want.push_back(patternAt(y * kWidth + x));
        uint32_t width = 0, height = 0;
        if (TIFF* tif = TIFFOpen(file.c_str(), "r")) {
            TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &width);
            TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &height);
            TIFFClose(tif);
        }
        EXPECT_EQ(width, static_cast<uint32_t>(r.right - r.left + 1));
        EXPECT_EQ(height, static_cast<uint32_t>(r.bottom - r.top + 1));
        EXPECT_EQ(distance(tiffColours(file), want, false), 0);
    }
}

} // namespace

namespace {

// Every format the save dispatcher writes an 8-bit grey image into: the
// CORFFL32 modules, the workspace and the library's own writers.
const std::vector<std::string> kGreyWriters
    = {"tif", "vtw", "seq", "jpg", "jp2", "flf", "tga", "avi", "bmp", "pct", "cut", "pcx", "gif", "eps", "fit"};

// A read-only file is refused by every writer the same way, through
// VtWsSaveAs and VtWsSaveEx alike, whoever runs the macro (root may write
// any file): -1000, the file byte for byte and still read-only, no
// temporary file, and one line on the error output for each refusal.
TEST_F(MacroSave, aReadOnlyTargetIsRefusedByEveryWriterThroughSaveAsAndSaveEx)
{
    std::string macro = "Sub Main()\r\n Dim doc As Long\r\n doc = VtWsCreate(8, 6, 72, IMC_GRAY)\r\n";
    for (const std::string& t : kGreyWriters) {
        const std::string path = dir + "/locked." + t;
        std::ofstream(path) << "old " << t;
        ASSERT_EQ(chmod(path.c_str(), 0444), 0);
        macro += " Print \"as " + t + " \" & VtWsSaveAs(\"" + path + "\", \"" + t + "\")\r\n";
        macro += " Print \"ex " + t + " \" & VtWsSaveEx(\"" + path + "\", \"" + t + "\", 0, 8)\r\n";
    }
    const MacroRun run = runMacro(dir, macro + "End Sub\r\n");
    ASSERT_EQ(run.status, 0) << run.err;
    std::string expected;
    for (const std::string& t : kGreyWriters)
        expected += "as " + t + " -1000\nex " + t + " -1000\n";
    EXPECT_EQ(run.out, expected) << run.err;
    for (const std::string& t : kGreyWriters) {
        SCOPED_TRACE(t);
        const std::string path = dir + "/locked." + t;
        EXPECT_TRUE(docio_test::readFile(path) == "old " + t) << "the file was replaced";
        struct stat st { };
        ASSERT_EQ(stat(path.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, 0444u);
        size_t lines = 0;
        for (size_t at = run.err.find(path + ":"); at != std::string::npos; at = run.err.find(path + ":", at + 1))
            ++lines;
        EXPECT_EQ(lines, 2u) << run.err;
    }
    for (const auto& entry : std::filesystem::directory_iterator(dir))
        EXPECT_EQ(entry.path().filename().string().find(".part"), std::string::npos) << entry.path();
}

// ---- A full disk

// Noise a compressor cannot shrink, as an uncompressed TIFF written with
// libtiff: `samples` samples of `bits` bits a pixel.
bool writeNoiseTiff(const std::string& path, uint32_t width, uint32_t height, int samples, int bits)
{
    TIFF* tif = TIFFOpen(path.c_str(), "w");
    if (!tif)
        return false;
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, width);
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, height);
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, bits);
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, samples);
    TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, samples == 3 ? PHOTOMETRIC_RGB : PHOTOMETRIC_MINISBLACK);
    std::vector<uint8_t> row(size_t(width) * samples * (bits / 8));
    uint32_t state = 12345;
    bool ok = true;
    for (uint32_t y = 0; y < height && ok; ++y) {
        for (uint8_t& b : row) {
            state = state * 1664525u + 1013904223u;
            b = static_cast<uint8_t>(state >> 24);
        }
        ok = TIFFWriteScanline(tif, row.data(), y, 0) >= 0;
    }
    TIFFClose(tif);
    return ok;
}

// Runs the macro in the program inside a mount namespace of its own in
// which each of `disks` is a fresh 3 MB file system holding a copy of
// `old` as old.<its name>: as root with unshare -m, else as the user in a
// user namespace (unshare -rm).  After the program, the shell lists each
// disk, compares the old file and tells the space left, into
// <dir>/after.txt.  False with `why` when no namespace can be made here.
bool runOnSmallDisks(const std::string& dir, const std::vector<std::string>& disks, const std::string& old,
    const std::string& macro, MacroRun& run, std::string& why)
{
    const std::string script = dir + "/m.vtm";
    std::ofstream(script, std::ios::binary) << macro;
    std::string shell = "set -e; ";
    for (const std::string& d : disks) {
        std::filesystem::create_directories(dir + "/" + d);
        shell += "mount -t tmpfs -o size=3m tmpfs '" + dir + "/" + d + "'; cp '" + old + "' '" + dir + "/" + d + "/old."
            + d + "'; ";
    }
    shell += "set +e; '" + binaryFolder() + "VTWIN32' --headless -S '" + script + "' -M Main > '" + dir
        + "/out.txt' 2> '" + dir + "/err.txt'; echo $? > '" + dir + "/status.txt'; ";
    for (const std::string& d : disks) {
        const std::string disk = dir + "/" + d;
        shell += "{ echo \"[" + d + "]\"; ls -A '" + disk + "'; cmp -s '" + old + "' '" + disk + "/old." + d
            + "' && echo same; echo free $(stat -f -c '%a*%S' '" + disk + "'); } >> '" + dir + "/after.txt'; ";
    }
    std::ofstream(dir + "/disks.sh") << shell;
    const std::string command = std::string(geteuid() == 0 ? "unshare -m" : "unshare -rm") + " sh '" + dir
        + "/disks.sh' > '" + dir + "/unshare.txt' 2>&1";
    const int rc = std::system(command.c_str());
    if (rc != 0 || !std::filesystem::exists(dir + "/status.txt")) {
        why = "no file system of the test's own can be mounted here: " + docio_test::readFile(dir + "/unshare.txt");
        return false;
    }
    run.status = std::atoi(docio_test::readFile(dir + "/status.txt").c_str());
    run.out = docio_test::readFile(dir + "/out.txt");
    run.err = docio_test::readFile(dir + "/err.txt");
    return true;
}

// What the shell said of one disk: its files, whether the old file is as
// it was, and its free bytes.
struct DiskAfter {
    std::vector<std::string> files;
    bool oldKept = false;
    long long freeBytes = -1;
};

DiskAfter diskAfter(const std::string& text, const std::string& disk)
{
    DiskAfter after;
    const size_t from = text.find("[" + disk + "]\n");
    if (from == std::string::npos)
        return after;
    std::istringstream lines(text.substr(from + disk.size() + 3));
    for (std::string line; std::getline(lines, line) && line.rfind("[", 0) != 0;) {
        if (line == "same")
            after.oldKept = true;
        else if (line.rfind("free ", 0) == 0) {
            const size_t star = line.find('*');
            after.freeBytes = std::atoll(line.c_str() + 5) * std::atoll(line.c_str() + star + 1);
        } else
            after.files.push_back(line);
    }
    return after;
}

// A save of a 4 MB image (27 MB for JPEG) onto a full 3 MB disk fails in every format that
// writes the file as it goes: -1000, the old file kept, no temporary file
// left, and the space it took is free again, so that a small image saved
// to the same disk later in the same run is written.
TEST_F(MacroSave, aSaveThatFillsTheDiskFreesItForTheNextSave)
{
    const std::string rgb = dir + "/noise-rgb.tif", grey16 = dir + "/noise-16.tif", old = dir + "/old.bin";
    // JPEG needs more noise to fill the disk: 3000 x 3000 pixels of it.
    const std::string large = dir + "/noise-large.tif";
    ASSERT_TRUE(writeNoiseTiff(rgb, 1200, 1200, 3, 8));
    ASSERT_TRUE(writeNoiseTiff(large, 3000, 3000, 3, 8));
    ASSERT_TRUE(writeNoiseTiff(grey16, 1448, 1448, 1, 16));
    std::string bytes(150000, '\0');
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<char>(i * 7 % 251);
    std::ofstream(old, std::ios::binary) << bytes;
    const struct {
        const char* format;
        const std::string* source; // an image of 4 MB and more
        const char* save;          // the save of it, %F the file and %T the format
        const char* small;         // the type of the small image saved after
    } cases[] = {
        {"tif", &rgb, "VtWsSaveAs(\"%F\", \"%T\")", "IMC_RGB"},
        {"seq", &rgb, "VtWsSaveAs(\"%F\", \"%T\")", "IMC_RGB"},
        {"jpg", &large, "VtWsSaveAs(\"%F\", \"%T\")", "IMC_RGB"},
        {"bmp", &rgb, "VtWsSaveAs(\"%F\", \"%T\")", "IMC_RGB"},
        {"tga", &rgb, "VtWsSaveAs(\"%F\", \"%T\")", "IMC_RGB"},
        {"pcx", &rgb, "VtWsSaveAs(\"%F\", \"%T\")", "IMC_RGB"},
        {"flf", &grey16, "VtWsSaveAs(\"%F\", \"%T\")", "IMC_GRAY16"},
        {"vtw", &rgb, "VtWsSaveAs(\"%F\", \"%T\")", "IMC_RGB"},
        {"avi", &rgb, "VtWsSaveAs(\"%F\", \"%T\")", "IMC_RGB"},
        {"fit", &grey16, "VtWsSaveAs(\"%F\", \"%T\")", "IMC_GRAY16"},
        {"jp2", &grey16, "VtWsSaveEx(\"%F\", \"%T\", 6, 16)", "IMC_GRAY16"},
    };
    std::vector<std::string> disks;
    std::string macro = "Sub Main()\r\n Dim doc As Long, rc As Long\r\n";
    for (const auto& c : cases) {
        const std::string disk = dir + "/" + c.format;
        disks.push_back(c.format);
        std::string save = c.save;
        save.replace(save.find("%F"), 2, disk + "/old." + c.format);
        save.replace(save.find("%T"), 2, c.format);
        macro += " doc = VtWsLoad(\"" + *c.source + "\", \"tif\")\r\n";
        macro += " Print \"" + std::string(c.format) + " big \" & " + save + "\r\n rc = VtDocClose()\r\n";
        macro += " doc = VtWsCreate(16, 16, 72, " + std::string(c.small) + ")\r\n";
        macro += " Print \"" + std::string(c.format) + " small \" & VtWsSaveAs(\"" + disk + "/small." + c.format
            + "\", \"" + c.format + "\")\r\n rc = VtDocClose()\r\n";
    }
    MacroRun run;
    std::string why;
    if (!runOnSmallDisks(dir, disks, old, macro + "End Sub\r\n", run, why))
        GTEST_SKIP() << why;
    ASSERT_EQ(run.status, 0) << run.err;
    std::string expected;
    for (const auto& c : cases)
        expected += std::string(c.format) + " big -1000\n" + c.format + " small 0\n";
    EXPECT_EQ(run.out, expected) << run.err;
    const std::string after = docio_test::readFile(dir + "/after.txt");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.format);
        const DiskAfter disk = diskAfter(after, c.format);
        EXPECT_TRUE(disk.oldKept) << after;
        EXPECT_EQ(
            disk.files, (std::vector<std::string> {std::string("old.") + c.format, std::string("small.") + c.format}))
            << after;
        // Nothing but the two files holds space: the old file, the small
        // one and the file system's own.
        EXPECT_GT(disk.freeBytes, 3 * 1024 * 1024 - 150000 - 200000) << after;
        EXPECT_NE(run.err.find(dir + "/" + c.format + "/old." + c.format), std::string::npos) << run.err;
    }
}

} // namespace
