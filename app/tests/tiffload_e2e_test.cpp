// TIFF files as macros load them (VtWsLoad, VtWsLoadSetRes in a headless
// batch run) and as File Open loads and records them: signed samples keep
// their values, every orientation loads upright, and a file whose images
// are several sizes of one picture loads the image chosen, the same in the
// recording and in its replay.  The fixtures were written by tifffile
// (data/tiffload/make_fixtures.py); the values below are the ones written.
#include "batch_run.h"
#include "frame_fixture.h"

#include "corimg.h"
#include "model/imagewin.h"
#include "model/record.h"

#include <vtsys/harness.h>
#include <vtsys/winctrl.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace {

using batch_run::dataFolder;
using batch_run::Outcome;
using batch_run::runProgram;
using batch_run::writeText;

std::string fixture(const std::string& name)
{
    const std::string here = __FILE__;
    return here.substr(0, here.find_last_of('/')) + "/data/tiffload/" + name;
}

using Rows = std::vector<std::vector<long long>>;

// Macro subs printing an image as loaded: "loaded" (or "refused") and then
// each row of the active image, its samples separated by blanks.  Grey and
// colour samples come as 16-bit values (8-bit ones widened, colour ones
// R, G, B per pixel); the fixtures hold no 0, which ends a row.  Floating
// point rows print `n` samples as doubles.
constexpr const char* kDump = "Sub DumpWords(ByVal f As String)\r\n"
                              " Dim d As Integer, h As Long, y As Integer, x As Integer, r As Long\r\n"
                              " Dim v As Long, s As String\r\n"
                              " Dim row(0 To 63) As Integer\r\n"
                              " d = VtWsLoad(f, \"\")\r\n"
                              " If d < 0 Then\r\n"
                              "  Print \"refused\"\r\n"
                              "  Exit Sub\r\n"
                              " End If\r\n"
                              " Print \"loaded\"\r\n"
                              " h = VtDocOpenAoi(-3, 1)\r\n"
                              " For y = 0 To 100\r\n"
                              "  For x = 0 To 63: row(x) = 0: Next x\r\n"
                              "  r = VtDocGetLine(h, y, row(0))\r\n"
                              "  If r <> 0 Then Exit For\r\n"
                              "  s = \"\"\r\n"
                              "  For x = 0 To 63\r\n"
                              "   v = row(x): If v < 0 Then v = v + 65536\r\n"
                              "   If v = 0 Then Exit For\r\n"
                              "   s = s & CStr(v) & \" \"\r\n"
                              "  Next x\r\n"
                              "  Print s\r\n"
                              " Next y\r\n"
                              " r = VtDocCloseVri(h)\r\n"
                              "End Sub\r\n"
                              "Sub DumpFloats(ByVal f As String, ByVal n As Integer)\r\n"
                              " Dim d As Integer, h As Long, y As Integer, x As Integer, r As Long, s As String\r\n"
                              " Dim row(0 To 63) As Single\r\n"
                              " d = VtWsLoad(f, \"\")\r\n"
                              " If d < 0 Then\r\n"
                              "  Print \"refused\"\r\n"
                              "  Exit Sub\r\n"
                              " End If\r\n"
                              " Print \"loaded\"\r\n"
                              " h = VtDocOpenAoi(-3, 1)\r\n"
                              " For y = 0 To 100\r\n"
                              "  r = VtDocGetLine(h, y, row(0))\r\n"
                              "  If r <> 0 Then Exit For\r\n"
                              "  s = \"\"\r\n"
                              "  For x = 0 To n - 1\r\n"
                              "   s = s & CStr(CDbl(row(x))) & \" \"\r\n"
                              "  Next x\r\n"
                              "  Print s\r\n"
                              " Next y\r\n"
                              " r = VtDocCloseVri(h)\r\n"
                              "End Sub\r\n";

// What the dump subs print for a loaded image.
std::string printed(const Rows& rows)
{
    std::string text = "loaded\n";
    for (const auto& row : rows) {
        for (long long v : row)
            text += std::to_string(v) + " ";
        text += "\n";
    }
    return text;
}

Outcome runMain(const std::string& name, const std::string& body)
{
    const std::string script = dataFolder() + name + ".vtm";
    writeText(script, std::string(kDump) + "Sub Main()\r\n" + body + "End Sub\r\n");
    return runProgram({"--headless", "-S", script, "-M", "Main"});
}

std::string quoted(const std::string& text)
{
    return "\"" + text + "\"";
}

// ---- Signed samples

TEST(TiffLoad, signedSamplesLoadWithTheirValuesAndSignedColourIsRefusedInWords)
{
    struct Case {
        const char* file;
        Rows rows;
    };
    const Case cases[] = {
        {"signed_s8.tif", {{-128, -100, -1, 0}, {1, 2, 100, 127}}},
        {"signed_s16.tif", {{-32768, -100, -1, 0}, {1, 1000, 30000, 32767}}},
        // Every value here is a float exactly.
        {"signed_s32.tif", {{-2147483648LL, -16777216, -100, 0}, {1, 16777216, 2147483520LL, 5}}},
    };
    std::string body, expected;
    for (const Case& c : cases) {
        body += " DumpFloats " + quoted(fixture(c.file)) + ", 4\r\n";
        expected += printed(c.rows);
    }
    body += " DumpFloats " + quoted(fixture("signed_rgb16.tif")) + ", 4\r\n";
    expected += "refused\n";
    const Outcome o = runMain("signed", body);
    EXPECT_EQ(o.status, 0) << o.err;
    EXPECT_EQ(o.out, expected) << o.err;
    EXPECT_NE(o.err.find("signed_rgb16.tif: this kind of image is not supported"), std::string::npos) << o.err;
}

// ---- Orientation

// The picture a viewer shows for samples stored as `stored` under TIFF
// orientation n, built from the tag's definition (where the stored row 0
// and column 0 lie in the picture): 1 top/left, 2 top/right, 3
// bottom/right, 4 bottom/left, and for 5-8 the stored rows run down the
// picture's columns: 5 left/top, 6 right/top, 7 right/bottom, 8
// left/bottom.
Rows viewed(const Rows& stored, int n)
{
    auto mirror = [](Rows r) {
        for (auto& row : r)
            row = std::vector<long long>(row.rbegin(), row.rend());
        return r;
    };
    auto flip = [](Rows r) { return Rows(r.rbegin(), r.rend()); };
    auto transpose = [](const Rows& r) {
        Rows t(r[0].size(), std::vector<long long>(r.size()));
        for (size_t y = 0; y < r.size(); ++y)
            for (size_t x = 0; x < r[y].size(); ++x)
                t[x][y] = r[y][x];
        return t;
    };
    switch (n) {
    case 2:
        return mirror(stored);
    case 3:
        return flip(mirror(stored));
    case 4:
        return flip(stored);
    case 5:
        return transpose(stored); // stored row 0 is the picture's left column, top down
    case 6:
        return mirror(transpose(stored)); // row 0 the right column, top down
    case 7:
        return flip(mirror(transpose(stored))); // row 0 the right column, bottom up
    case 8:
        return flip(transpose(stored)); // row 0 the left column, bottom up
    default:
        return stored;
    }
}

// Samples of a 5 x 3 picture, `at`(y, x) each (colour sample c adds 60 c);
// `inks` gives 255 minus each, the colour of cyan, magenta and yellow inks.
Rows picture(const std::function<long long(int, int)>& at, int samplesPerPixel = 1, bool inks = false)
{
    Rows rows(3);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x)
            for (int c = 0; c < samplesPerPixel; ++c)
                rows[size_t(y)].push_back(inks ? 255 - (at(y, x) + 60 * c) : at(y, x) + 60 * c);
    return rows;
}

// Pixels of `samples` samples as single values of the rows, for the
// transforms; back to samples after.
Rows packed(const Rows& rows, int samples)
{
    Rows out;
    for (const auto& row : rows) {
        out.emplace_back();
        for (size_t x = 0; x < row.size(); x += size_t(samples)) {
            long long v = 0;
            for (int c = 0; c < samples; ++c)
                v = v * 65536 + row[x + size_t(c)];
            out.back().push_back(v);
        }
    }
    return out;
}

Rows unpacked(const Rows& rows, int samples)
{
    Rows out;
    for (const auto& row : rows) {
        out.emplace_back();
        for (long long v : row)
            for (int c = samples - 1; c >= 0; --c)
                out.back().push_back(v >> (16 * c) & 0xFFFF);
    }
    return out;
}

TEST(TiffLoad, everyOrientationLoadsUprightAsViewersShowIt)
{
    struct Case {
        std::string file;
        int orientation;
        Rows stored;
        int samples;
    };
    std::vector<Case> cases;
    const Rows grey = picture([](int y, int x) { return 10 * y + x + 1; });
    for (int n = 1; n <= 8; ++n)
        cases.push_back({"orient" + std::to_string(n) + ".tif", n, grey, 1});
    cases.push_back({"orient16_7.tif", 7, picture([](int y, int x) { return 1000 * y + x + 1; }), 1});
    cases.push_back({"orient_rgb6.tif", 6, picture([](int y, int x) { return 10 * y + x + 1; }, 3), 3});
    // Through libtiff's RGBA reader: CMYK without black.
    cases.push_back({"orient_cmyk8.tif", 8, picture([](int y, int x) { return 10 * y + x + 1; }, 3, true), 3});
    std::string body, expected;
    for (const Case& c : cases) {
        body += " DumpWords " + quoted(fixture(c.file)) + "\r\n";
        expected += printed(unpacked(viewed(packed(c.stored, c.samples), c.orientation), c.samples));
    }
    const Outcome o = runMain("orientation", body);
    EXPECT_EQ(o.status, 0) << o.err;
    EXPECT_EQ(o.out, expected) << o.err;
}

// ---- Images of several sizes

const Rows kPage0 = {{1, 2, 3, 4, 5, 6}, {7, 8, 9, 10, 11, 12}, {13, 14, 15, 16, 17, 18}, {19, 20, 21, 22, 23, 24}};
const Rows kPage1 = {{101, 102, 103}, {104, 105, 106}};

TEST(TiffLoad, aFileOfTwoSizesLoadsTheImageThatLoadSetResChoseOnceThenTheFirst)
{
    const std::string file = quoted(fixture("twosizes.tif"));
    const std::string body = " DumpWords " + file + "\r\n"          // without a screen: the first image
        + " Print VtWsLoadSetRes(1)\r\n DumpWords " + file + "\r\n" // the second, this once
        + " DumpWords " + file + "\r\n"                             // the first again
        + " Print VtWsLoadSetRes(0)\r\n DumpWords " + file + "\r\n";
    const Outcome o = runMain("twosizes", body);
    EXPECT_EQ(o.status, 0) << o.err;
    // A number prints with a blank for its sign and one after it.
    EXPECT_EQ(o.out, printed(kPage0) + " 0 \n" + printed(kPage1) + printed(kPage0) + " 0 \n" + printed(kPage0))
        << o.err;
}

class TiffLoadRecorded : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(openImageFrame(frame));
        SetScriptRunFlag(0);
    }
    void TearDown() override
    {
        vtsys::harness::setFileDialogResponder(nullptr);
        vtsys::harness::setDialogResponder(nullptr);
        SetRecordingFlag(0);
        ClearToolEventTable();
        closeMainFrame(frame);
        SetImageWindowHooks({});
    }
    // File Open of the fixture as the menu does it, recorded; the rows of
    // the image it opened (empty when none), and the recording.
    Rows openRecorded(std::string& recorded)
    {
        const std::string path = fixture("twosizes.tif");
        SetRecordingFlag(1);
        ResetStatementBuffer();
        vtsys::harness::setFileDialogResponder(
            [path](const vtsys::harness::ShownFileDialog&) { return std::vector<std::string> {path}; });
        HWND before = GetActiveImageWindow();
        SendMessage(frame, WM_COMMAND, 102, 0);
        SetRecordingFlag(0);
        recorded = RecordedText();
        HWND view = GetActiveImageWindow();
        if (!view || view == before)
            return {};
        const ImageWindowRecord* record = GetImageWindowRecord(view);
        WORD size[2] = {};
        CorImgControl(record->image, COR_CTL_SIZE, 0, 0, size);
        Rows rows(size[1], std::vector<long long>(size[0]));
        std::vector<BYTE> line(size[0]);
        CORAREA area = CorImgOpenArea(record->image, COR_ACCESS_READ, nullptr);
        for (WORD y = 0; y < size[1]; ++y) {
            CorImgReadRow(area, y, line.data(), 0);
            for (WORD x = 0; x < size[0]; ++x)
                rows[y][x] = line[x];
        }
        CorImgCloseArea(area);
        return rows;
    }
    // The recording run as a macro headless, printing the image it loaded.
    Outcome replay(const std::string& recorded)
    {
        std::string body;
        for (size_t start = 0, end; (end = recorded.find('\n', start)) != std::string::npos; start = end + 1)
            body += recorded.substr(start, end - start) + "\r\n";
        body += " DumpActive\r\n";
        const std::string script = dataFolder() + "replay.vtm";
        std::string text = kDump;
        // The image the replay opened is the active one: dump it as it is.
        text += "Sub DumpActive()\r\n"
                " Dim h As Long, y As Integer, x As Integer, r As Long, v As Long, s As String\r\n"
                " Dim row(0 To 63) As Integer\r\n"
                " h = VtDocOpenAoi(-3, 1)\r\n"
                " Print \"loaded\"\r\n"
                " For y = 0 To 100\r\n"
                "  For x = 0 To 63: row(x) = 0: Next x\r\n"
                "  r = VtDocGetLine(h, y, row(0))\r\n"
                "  If r <> 0 Then Exit For\r\n"
                "  s = \"\"\r\n"
                "  For x = 0 To 63\r\n"
                "   v = row(x): If v < 0 Then v = v + 65536\r\n"
                "   If v = 0 Then Exit For\r\n"
                "   s = s & CStr(v) & \" \"\r\n"
                "  Next x\r\n"
                "  Print s\r\n"
                " Next y\r\n"
                " r = VtDocCloseVri(h)\r\n"
                "End Sub\r\n";
        text += "Sub Main()\r\n" + body + "End Sub\r\n";
        writeText(script, text);
        return runProgram({"--headless", "-S", script, "-M", "Main"});
    }
    HWND frame = nullptr;
};

TEST_F(TiffLoadRecorded, fileOpenAsksWhichSizeRecordsTheChoiceAndTheReplayLoadsTheSameImage)
{
    struct Case {
        int line; // -1: the dialog as it comes up (OK without a choice)
        const Rows* rows;
    };
    for (const Case c : {Case {1, &kPage1}, Case {-1, &kPage0}}) {
        SCOPED_TRACE(c.line);
        std::vector<std::string> lines;
        vtsys::harness::setDialogResponder([&](HWND dialog) {
            const HWND list = GetDlgItem(dialog, 250);
            const LRESULT count = SendMessage(list, LB_GETCOUNT, 0, 0);
            for (LRESULT i = 0; i < count; ++i) {
                char text[64] = {};
                SendMessage(list, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
                lines.push_back(text);
            }
            if (c.line >= 0) {
                SendMessage(list, LB_SETCURSEL, static_cast<WPARAM>(c.line), 0);
                SendMessage(dialog, WM_COMMAND, MAKEWPARAM(250, LBN_SELCHANGE), reinterpret_cast<LPARAM>(list));
                SendMessage(dialog, WM_COMMAND, IDOK, 0);
            }
        });
        std::string recorded;
        const Rows opened = openRecorded(recorded);
        EXPECT_EQ(lines, (std::vector<std::string> {"6 X 4", "3 X 2"}));
        EXPECT_EQ(opened, *c.rows);
        const std::string setRes = "VtWsLoadSetRes(" + std::to_string(c.line < 0 ? 0 : c.line) + ")";
        const size_t chosen = recorded.find(setRes), load = recorded.find("VtWsLoad(");
        ASSERT_NE(chosen, std::string::npos) << recorded;
        ASSERT_NE(load, std::string::npos) << recorded;
        EXPECT_LT(chosen, load) << "the choice comes before the load it is for\n" << recorded;
        const Outcome o = replay(recorded);
        EXPECT_EQ(o.status, 0) << o.err << "\n" << recorded;
        EXPECT_EQ(o.out, printed(*c.rows)) << o.err << "\n" << recorded;
    }
}

TEST_F(TiffLoadRecorded, cancellingTheSizeChoiceOpensNothingAndRecordsNothing)
{
    vtsys::harness::setDialogResponder([](HWND dialog) { SendMessage(dialog, WM_COMMAND, IDCANCEL, 0); });
    std::string recorded;
    EXPECT_TRUE(openRecorded(recorded).empty());
    EXPECT_EQ(recorded.find("VtWsLoad"), std::string::npos) << recorded;
}

} // namespace
