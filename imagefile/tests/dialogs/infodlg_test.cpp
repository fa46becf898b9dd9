// The image information dialog in the program: a file's information from
// the open dialog's Info button (read only), and an image's texts and
// resolution edited, set and recorded, the recorded statements replayed by
// the program headless.
#include "info_fixture.h"

#include "model/record.h"

#include <sys/wait.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <utility>

#include <tiffio.h>

namespace infodlg_test {

using namespace infotest;

constexpr int kFileName = 137, kFormat = 127, kBits = 128, kResX = 129, kResY = 130, kResUnit = 126, kWidthUnits = 134,
              kHeightUnits = 135, kBytes = 133, kFrames = 390, kRangeMin = 225, kRangeMax = 207, kTitle = 110,
              kArtist = 102, kDate = 109, kComment = 136, kInfoButton = 100;

std::string binaryFolder()
{
    char path[4096] = {};
    const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    std::string s(path, n > 0 ? static_cast<size_t>(n) : 0);
    return s.substr(0, s.find_last_of('/') + 1);
}

std::string text(CORIMG image, int code)
{
    char buffer[1024] = {};
    CorImgControl(image, code, 0, sizeof buffer, buffer);
    return buffer;
}

LONG resolution(CORIMG image, int axis)
{
    LONG v = 0;
    CorImgControl(image, COR_CTL_RESOLUTION, axis, 0, &v);
    return v;
}

// What a person reads in the dialog.
struct Shown {
    std::string fileName, format, bits, resX, resY, resUnit, widthUnits, heightUnits, bytes, frames, title, artist,
        date, comment;
    bool resYEnabled = false, textsEnabled = false, rangeEnabled = false;
};
Shown read(HWND d)
{
    Shown s;
    s.fileName = itemText(d, kFileName);
    s.format = itemText(d, kFormat);
    s.bits = itemText(d, kBits);
    s.resX = itemText(d, kResX);
    s.resY = itemText(d, kResY);
    s.resUnit = itemText(d, kResUnit);
    s.widthUnits = itemText(d, kWidthUnits);
    s.heightUnits = itemText(d, kHeightUnits);
    s.bytes = itemText(d, kBytes);
    s.frames = itemText(d, kFrames);
    s.title = itemText(d, kTitle);
    s.artist = itemText(d, kArtist);
    s.date = itemText(d, kDate);
    s.comment = itemText(d, kComment);
    s.resYEnabled = enabled(d, kResY);
    s.textsEnabled = enabled(d, kTitle) && enabled(d, kArtist) && enabled(d, kDate) && enabled(d, kComment);
    s.rangeEnabled = enabled(d, kRangeMin) && enabled(d, kRangeMax);
    return s;
}

class ImageInfoDialog : public FileLibraryInProgram {
protected:
    void SetUp() override
    {
        // The unit is read once per run: these tests show inches.
        WriteProfileString("intl", "iMeasure", "1");
        ASSERT_NO_FATAL_FAILURE(FileLibraryInProgram::SetUp());
        ResetStatementBuffer();
    }

    // The image of a TIFF written with a resolution of 75 dots per inch
    // and texts, loaded as File Open loads it.
    CORIMG greyImage()
    {
        TiffContents contents;
        contents.width = 40;
        contents.height = 30;
        contents.dpiX = contents.dpiY = 75;
        contents.artist = "Ann Lee";
        contents.description = "Cells, first day";
        contents.date = "2026:01:02 03:04:05";
        source = file("grey.tif", contents);
        return load(source);
    }

    std::string source;
};

// File mode: a TIFF without resolution tags shows 75 dots per inch, the
// vertical field and the texts disabled; OK changes nothing.
TEST_F(ImageInfoDialog, FileWithoutResolutionShowsSeventyFiveDpiReadOnly)
{
    TiffContents contents;
    contents.width = 640;
    contents.height = 480;
    contents.artist = "Ann";
    const std::string path = file("plain.tif", contents);
    Shown shown;
    bool dialogShown = false;
    answer({[&](HWND d) {
        dialogShown = true;
        shown = read(d);
        clickButton(d, IDOK); // acts as Cancel
    }});
    vtsys::harness::setFileDialogResponder([&](const vtsys::harness::ShownFileDialog& d) {
        d.select({path});
        if (d.hookDialog)
            SendMessage(GetDlgItem(d.hookDialog, kInfoButton), BM_CLICK, 0, 0);
        return std::vector<std::string> {};
    });
    char chosen[MAX_PATH] = {}, module[16] = {};
    LONG crop[4] = {};
    EXPECT_EQ(StdFileSelect(frame, chosen, module, crop), STDFILE_FAILED);
    ASSERT_TRUE(dialogShown) << "the Info button of the open dialog showed no information";
    EXPECT_EQ(shown.fileName, path);
    EXPECT_EQ(shown.format, "Grey scale");
    EXPECT_EQ(shown.bits, "8");
    EXPECT_EQ(shown.resX, "75");
    EXPECT_EQ(shown.resY, "75");
    EXPECT_EQ(shown.resUnit, "Dots per inch:");
    EXPECT_EQ(shown.widthUnits, "8.53"); // 640 / 75 inches
    EXPECT_EQ(shown.heightUnits, "6.40");
    EXPECT_EQ(shown.bytes, "307,200");
    EXPECT_EQ(shown.frames, "1");
    EXPECT_EQ(shown.artist, "Ann");
    EXPECT_FALSE(shown.resYEnabled);
    EXPECT_FALSE(shown.textsEnabled);
    EXPECT_FALSE(shown.rangeEnabled);
    EXPECT_EQ(RecordedText(), "");

    // A file that cannot be examined: a beep and words, no dialog.
    const std::string broken = dir + "/broken.tif";
    std::ofstream(broken, std::ios::binary) << "II*\0 this is no image";
    dialogShown = false;
    vtsys::harness::clearBeeps();
    vtsys::harness::clearShownMessageBoxes();
    vtsys::harness::setFileDialogResponder([&](const vtsys::harness::ShownFileDialog& d) {
        d.select({broken});
        if (d.hookDialog)
            SendMessage(GetDlgItem(d.hookDialog, kInfoButton), BM_CLICK, 0, 0);
        return std::vector<std::string> {};
    });
    StdFileSelect(frame, chosen, module, crop);
    EXPECT_FALSE(dialogShown);
    EXPECT_GE(vtsys::harness::beepCount(), 1u);
    ASSERT_FALSE(vtsys::harness::shownMessageBoxes().empty());
    EXPECT_NE(vtsys::harness::shownMessageBoxes().back().text.find("broken.tif"), std::string::npos);
}

// Image mode: 2953 dots per metre shows 75 in inches; OK without a change
// records nothing and returns 1, Cancel returns 0.
TEST_F(ImageInfoDialog, UnchangedImageShowsItsValuesAndRecordsNothing)
{
    const CORIMG image = greyImage();
    ASSERT_GE(image, 0);
    ASSERT_EQ(resolution(image, 1), 2953);
    Shown shown;
    answer({[&](HWND d) {
        shown = read(d);
        clickButton(d, IDOK);
    }});
    EXPECT_EQ(ImageInfoFromImgMgr(frame, image, 0), 1);
    EXPECT_EQ(shown.resX, "75");
    EXPECT_EQ(shown.resY, "75");
    EXPECT_TRUE(shown.resYEnabled);
    EXPECT_TRUE(shown.textsEnabled);
    EXPECT_FALSE(shown.rangeEnabled);    // only floating-point images
    EXPECT_EQ(shown.widthUnits, "0.53"); // 40 / 75 inches
    EXPECT_EQ(shown.heightUnits, "0.40");
    EXPECT_EQ(shown.bytes, "1,200");
    EXPECT_EQ(shown.frames, "1/1");
    EXPECT_EQ(shown.artist, "Ann Lee");
    EXPECT_EQ(shown.comment, "Cells, first day");
    EXPECT_EQ(shown.date, "2026:01:02 03:04:05");
    EXPECT_EQ(RecordedText(), "");

    answer({[&](HWND d) {
        SetDlgItemText(d, kTitle, "Not kept");
        clickButton(d, IDCANCEL);
    }});
    EXPECT_EQ(ImageInfoFromImgMgr(frame, image, 0), 0);
    EXPECT_EQ(text(image, COR_CTL_TITLE), "");
    EXPECT_EQ(RecordedText(), "");
    EXPECT_EQ(ImageInfoFromImgMgr(frame, -1, 0), 0);

    // Nobody at the screen: the dialog takes its default, OK, unchanged.
    vtsys::harness::setDialogResponder(nullptr);
    EXPECT_EQ(ImageInfoFromImgMgr(frame, image, 0), 1);
    EXPECT_EQ(RecordedText(), "");
}

// A resolution outside 25-32767 dots per inch (what the recorded
// VtWsChangeInfo carries) is refused with the message and the dialog stays
// open (a value typed after the refusal is the one taken); the typed value
// follows into the sizes.
TEST_F(ImageInfoDialog, ResolutionOutOfRangeIsRefused)
{
    const CORIMG image = greyImage();
    ASSERT_GE(image, 0);
    struct Case {
        const char* typed;
        bool refused;
        const char* width; // 40 pixels in inches
    };
    const Case cases[] = {
        {"24", true, "1.67"},
        {"32768", true, "0.00"},
        {"1000000", true, "0.00"},
        {"25", false, "1.60"},
        {"32767", false, "0.00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        vtsys::harness::clearShownMessageBoxes();
        std::string width;
        answer({[&](HWND d) {
            SetDlgItemText(d, kResX, c.typed);
            width = itemText(d, kWidthUnits);
            clickButton(d, IDOK);
            if (c.refused) {
                // Still open after a refusal: 150 typed now is taken.
                SetDlgItemText(d, kResX, "150");
                clickButton(d, IDOK);
            }
        }});
        EXPECT_EQ(ImageInfoFromImgMgr(frame, image, 0), 1);
        EXPECT_EQ(width, c.width);
        const auto& boxes = vtsys::harness::shownMessageBoxes();
        if (c.refused) {
            ASSERT_EQ(boxes.size(), 1u);
            EXPECT_EQ(boxes[0].text, "The resolution must be between 25 and 32767.");
            EXPECT_EQ(resolution(image, 1), 5906); // 150 dpi, (150 x 3937 + 50) / 100
        } else {
            EXPECT_TRUE(boxes.empty());
            // 25 dpi = 984.25 dots per metre; 32767 dpi = 1,290,036.8,
            // both by the dialog's rounding of hundredths of a unit factor.
            EXPECT_EQ(resolution(image, 1), std::string(c.typed) == "25" ? 984 : 1290037);
        }
        EXPECT_EQ(resolution(image, 2), 2953);
    }
}

std::string statement(const std::string& s)
{
    return "\tret = " + s + "\n";
}

// Changing only the title of a grey image sets it and records artist,
// description, title, date and both resolutions in this order; the
// statements replayed by the program headless give the same attributes.
TEST_F(ImageInfoDialog, TitleChangeRecordsEveryFieldAndReplays)
{
    const CORIMG image = greyImage();
    ASSERT_GE(image, 0);
    const std::string title = "Day \"3\" \xC3\xA9tude";
    answer({[&](HWND d) {
        SetDlgItemText(d, kTitle, title.c_str());
        clickButton(d, IDOK);
    }});
    ASSERT_EQ(ImageInfoFromImgMgr(frame, image, 0), 1);
    EXPECT_EQ(text(image, COR_CTL_TITLE), title);
    EXPECT_EQ(text(image, COR_CTL_AUTHOR), "Ann Lee");
    EXPECT_EQ(resolution(image, 1), 2953);
    EXPECT_EQ(resolution(image, 2), 2953);
    LONG modified = 0;
    CorImgControl(image, COR_CTL_MODIFIED, 0, 0, &modified);
    EXPECT_NE(modified, 0);
    const std::string recorded = RecordedText();
    EXPECT_EQ(recorded,
        statement("VtWsChangeDescription(INF_ARTIST,\"Ann Lee\")")
            + statement("VtWsChangeDescription(INF_DESCRIPTION,\"Cells, first day\")")
            + statement("VtWsChangeDescription(INF_TITLE,\"Day \"\"3\"\" \xC3\xA9tude\")")
            + statement("VtWsChangeDescription(INF_DATE,\"2026:01:02 03:04:05\")")
            + statement("VtWsChangeInfo(INF_DPIX,75)") + statement("VtWsChangeInfo(INF_DPIY,75)"));

    // The replay: the source loaded, the statements, the result saved.
    const std::string replayed = dir + "/replayed.tif";
    const std::string script = dir + "/replay.vtm";
    std::ofstream(script, std::ios::binary)
        << "Sub Main()\r\n Dim ret As Long\r\n ret = VtWsLoad(\"" << source << "\", \"\")\r\n"
        << recorded << " ret = VtWsSaveAs(\"" << replayed << "\", \"tif\")\r\nEnd Sub\r\n";
    const std::string command
        = "'" + binaryFolder() + "VTWIN32' --headless -S '" + script + "' -M Main > '" + dir + "/out.txt' 2>&1";
    const int rc = std::system(command.c_str());
    std::ifstream out(dir + "/out.txt");
    std::stringstream log;
    log << out.rdbuf();
    ASSERT_TRUE(WIFEXITED(rc) && WEXITSTATUS(rc) == 0) << log.str();
    const CORIMG back = load(replayed);
    ASSERT_GE(back, 0) << log.str();
    for (int code : {COR_CTL_TITLE, COR_CTL_AUTHOR, COR_CTL_COMMENT})
        EXPECT_EQ(text(back, code), text(image, code)) << code;
    // The date a file keeps.
    FILETIME set {}, replayedDate {};
    ASSERT_EQ(CorImgControl(image, COR_CTL_DATE, 3, 0, &set), 0);
    ASSERT_EQ(CorImgControl(back, COR_CTL_DATE, 3, 0, &replayedDate), 0);
    EXPECT_EQ(set.dwLowDateTime, replayedDate.dwLowDateTime);
    EXPECT_EQ(set.dwHighDateTime, replayedDate.dwHighDateTime);
    EXPECT_EQ(resolution(back, 1), resolution(image, 1));
    EXPECT_EQ(resolution(back, 2), resolution(image, 2));
}

// What the program prints and its status when it runs the macro file's
// Main headless.
struct Headless {
    int status = -1;
    std::string output;
};
Headless runHeadless(const std::string& dir, const std::string& name, const std::string& macro)
{
    const std::string script = dir + "/" + name + ".vtm";
    std::ofstream(script, std::ios::binary) << macro;
    const std::string log = dir + "/" + name + ".txt";
    const std::string command
        = "'" + binaryFolder() + "VTWIN32' --headless -S '" + script + "' -M Main > '" + log + "' 2>&1";
    const int rc = std::system(command.c_str());
    std::ifstream out(log);
    std::stringstream text;
    text << out.rdbuf();
    return {WIFEXITED(rc) ? WEXITSTATUS(rc) : -1, text.str()};
}

// The resolution of a TIFF file as libtiff reads it: x and y in dots per
// inch (rounded), 0 when the file has none.
std::pair<long, long> tiffDpi(const std::string& path)
{
    TIFF* tif = TIFFOpen(path.c_str(), "r");
    if (!tif)
        return {-1, -1};
    float x = 0, y = 0;
    uint16_t unit = RESUNIT_INCH;
    TIFFGetField(tif, TIFFTAG_XRESOLUTION, &x);
    TIFFGetField(tif, TIFFTAG_YRESOLUTION, &y);
    TIFFGetFieldDefaulted(tif, TIFFTAG_RESOLUTIONUNIT, &unit);
    TIFFClose(tif);
    const double perInch = unit == RESUNIT_CENTIMETER ? 2.54 : 1.0;
    return {std::lround(x * perInch), std::lround(y * perInch)};
}

// The largest resolution the dialog takes is the largest VtWsChangeInfo
// carries (a macro Integer of dots per inch): 40000 is refused with the
// range, 32767 is recorded, and the recording replays headless to a file
// that libtiff reads at 32767 dots per inch.
TEST_F(ImageInfoDialog, LargestResolutionRecordedReplaysHeadless)
{
    const CORIMG image = greyImage();
    ASSERT_GE(image, 0);
    std::vector<std::string> refusals;
    answer({[&](HWND d) {
        SetDlgItemText(d, kResX, "40000");
        clickButton(d, IDOK);
        for (const auto& box : vtsys::harness::shownMessageBoxes())
            refusals.push_back(box.text);
        SetDlgItemText(d, kResX, "32767");
        clickButton(d, IDOK);
    }});
    ASSERT_EQ(ImageInfoFromImgMgr(frame, image, 0), 1);
    ASSERT_EQ(refusals.size(), 1u);
    EXPECT_EQ(refusals[0], "The resolution must be between 25 and 32767.");
    const std::string recorded = RecordedText();
    EXPECT_NE(recorded.find(statement("VtWsChangeInfo(INF_DPIX,32767)")), std::string::npos) << recorded;

    const std::string replayed = dir + "/largest.tif";
    const Headless run = runHeadless(dir, "largest",
        "Sub Main()\r\n Dim ret As Long\r\n ret = VtWsLoad(\"" + source + "\", \"\")\r\n" + recorded
            + " ret = VtWsSaveAs(\"" + replayed + "\", \"tif\")\r\nEnd Sub\r\n");
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(run.output.find("Overflow"), std::string::npos) << run.output;
    EXPECT_EQ(tiffDpi(replayed), std::make_pair(32767L, 75L)) << run.output;
}

// VtWsChangeInfo from a macro run headless, one macro a case: the
// resolution set is read back from the saved TIFF by libtiff (75 dots per
// inch where it is not set); a value the command refuses answers -7 with
// words, one the macro language cannot pass stops the macro with its error.
TEST_F(ImageInfoDialog, ChangeInfoFromAHeadlessMacro)
{
    TiffContents contents;
    contents.width = 8;
    contents.height = 4;
    contents.dpiX = contents.dpiY = 75;
    const std::string plain = file("plain75.tif", contents);
    struct Case {
        const char* name;
        const char* arguments;
        int status;         // of the program: 3 after a macro error
        const char* answer; // printed; "" when the macro stops first
        long x, y;          // dots per inch of the saved file; -1 none saved
        const char* words;  // in the output
    };
    const Case cases[] = {
        {"x300", "INF_DPIX, 300", 0, "0", 300, 75, ""},
        {"y150", "INF_DPIY, 150", 0, "0", 75, 150, ""},
        {"largest", "INF_DPIX, 32767", 0, "0", 32767, 75, ""},
        {"least", "INF_DPIY, 1", 0, "0", 75, 1, ""},
        {"zero", "INF_DPIX, 0", 0, "-7", 75, 75, "between 1 and 32767 dots per inch, not 0"},
        {"negative", "INF_DPIY, -5", 0, "-7", 75, 75, "between 1 and 32767 dots per inch, not -5"},
        {"toolarge", "INF_DPIX, 32768", 3, "", -1, -1, "Overflow"},
        {"muchtoolarge", "INF_DPIX, 1000000", 3, "", -1, -1, "Overflow"},
        {"axis", "INF_TITLE, 300", 0, "-7", 75, 75, ""},
        {"text", "INF_DPIX, \"wide\"", 3, "", -1, -1, "Type mismatch"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string saved = dir + "/" + c.name + ".tif";
        const Headless run = runHeadless(dir, c.name,
            "Sub Main()\r\n Dim ret As Long\r\n ret = VtWsLoad(\"" + plain + "\", \"\")\r\n Print \"answer \" & "
                + "VtWsChangeInfo(" + c.arguments + ")\r\n ret = VtWsSaveAs(\"" + saved
                + "\", \"tif\")\r\nEnd Sub\r\n");
        EXPECT_EQ(run.status, c.status) << run.output;
        if (*c.answer)
            EXPECT_NE(run.output.find(std::string("answer ") + c.answer + "\n"), std::string::npos) << run.output;
        else
            EXPECT_EQ(run.output.find("answer "), std::string::npos) << run.output;
        EXPECT_NE(run.output.find(c.words), std::string::npos) << run.output;
        if (c.x < 0)
            EXPECT_FALSE(std::filesystem::exists(saved));
        else
            EXPECT_EQ(tiffDpi(saved), std::make_pair(c.x, c.y)) << run.output;
    }
}

// Floating-point images: the range is editable, each field bounds the
// other, and a change records the range first; the gallery's prefix.
TEST_F(ImageInfoDialog, FloatRangeIsEditedAndRecordedFirst)
{
    const CORIMG image = CorImgCreateEx(8, 4, 1, IMC_FLOAT, 0);
    ASSERT_GE(image, 0);
    images.push_back(image);
    CorImgControl(image, COR_CTL_SET_RESOLUTION, 0, 11811, nullptr); // 300 dots per inch
    double range[2] = {0, 1};
    CorImgControl(image, COR_CTL_SET_INTENSITY_RANGE, 0, 0, range);
    Shown shown;
    double minBoundOfMax = 0, maxBoundOfMin = 0;
    answer({[&](HWND d) {
        shown = read(d);
        typeNumber(d, kRangeMin, -0.5);
        typeNumber(d, kRangeMax, 2.25);
        minBoundOfMax = editNumber(d, kRangeMax, KSM_GETMIN);
        maxBoundOfMin = editNumber(d, kRangeMin, KSM_GETMAX);
        clickButton(d, IDOK);
    }});
    ASSERT_EQ(ImageInfoFromImgMgr(frame, image, 1), 1);
    EXPECT_TRUE(shown.rangeEnabled);
    EXPECT_EQ(shown.format, "Floating point");
    EXPECT_EQ(shown.bits, "32");
    EXPECT_EQ(shown.resX, "300");
    EXPECT_EQ(shown.bytes, "128");
    EXPECT_EQ(minBoundOfMax, -0.5);
    EXPECT_EQ(maxBoundOfMin, 2.25);
    CorImgControl(image, COR_CTL_INTENSITY_RANGE, 0, 0, range);
    EXPECT_EQ(range[0], -0.5);
    EXPECT_EQ(range[1], 2.25);
    EXPECT_EQ(RecordedText(),
        statement("VtGalChangeDescription(INF_RANGE,\"-0.5, 2.25\")")
            + statement("VtGalChangeDescription(INF_ARTIST,\"\")")
            + statement("VtGalChangeDescription(INF_DESCRIPTION,\"\")")
            + statement("VtGalChangeDescription(INF_TITLE,\"\")") + statement("VtGalChangeDescription(INF_DATE,\"\")")
            + statement("VtGalChangeInfo(INF_DPIX,300)") + statement("VtGalChangeInfo(INF_DPIY,300)"));
}

} // namespace infodlg_test
