// The image information sheet (command 3005), driven headless as a user
// would: the sheet opened from the main window, pages chosen, text typed
// into the description fields and the focus moved on, the report written.
#include "ui/info_sheet.h"

#include "batch_run.h"
#include "frame_fixture.h"
#include "model/programinfo.h"
#include "model/record.h"
#include "appfw/dialog.h"

#include <corimg.h>
#include <opxcal.h>
#include <vtsys/harness.h>
#include <vtsys/winctrl.h>
#include <vtutil/datafile.h>
#include <vtutil/placement.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>

namespace infosheet {

namespace {

namespace fs = std::filesystem;
namespace harness = vtsys::harness;

std::string itemText(HWND page, int id)
{
    char text[512] = {};
    GetDlgItemText(page, id, text, sizeof text);
    return text;
}

bool visible(HWND page, int id)
{
    return (GetWindowLongPtr(GetDlgItem(page, id), GWL_STYLE) & WS_VISIBLE) != 0;
}

class InfoSheetTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(openImageFrame(frame));
        SetScriptRunFlag(0);
        SetRecordingFlag(1);
        ResetStatementBuffer();
        m_folder = fs::temp_directory_path() / ("vtinfosheet_" + std::to_string(getpid()));
        fs::create_directories(m_folder);
    }
    void TearDown() override
    {
        if (HWND sheet = InfoSheetWindow())
            DestroyWindow(sheet);
        SetRecordingFlag(0);
        harness::setDialogResponder(nullptr);
        harness::setDialogResponder([](HWND dialog) { SendMessage(dialog, WM_COMMAND, 1009, 0); });
        CloseAllImages();
        harness::setDialogResponder(nullptr);
        ClearToolEventTable();
        closeMainFrame(frame);
        std::error_code ec;
        fs::remove_all(m_folder, ec);
    }

    HWND open(int width, int height, int type, int frames = 1, const char* title = "sample")
    {
        const CORIMG image = CorImgCreate(width, height, type, 0);
        if (frames > 1)
            CorImgInsertFrames(image, 1, frames - 1, 0);
        HWND view = OpenImageWindow(nullptr, image, title, 0);
        EXPECT_NE(view, nullptr);
        harness::pumpPending();
        return view;
    }
    static CORIMG imageOf(HWND view) { return GetImageWindowRecord(view)->image; }

    // The sheet opened by the menu command, on `page`.
    HWND showPage(int page)
    {
        LRESULT shown = SendMessage(frame, WM_COMMAND, 3005, 0);
        (void)shown;
        harness::pumpPending();
        HWND sheet = InfoSheetWindow();
        EXPECT_NE(sheet, nullptr);
        if (!sheet)
            return nullptr;
        SendMessage(sheet, appfw::PSM_SETCURSEL, static_cast<WPARAM>(page), 0);
        harness::pumpPending();
        HWND window = InfoSheetPage(page);
        EXPECT_NE(window, nullptr) << page;
        return window;
    }

    // Types into an edit of the page, then the edit ends (the focus leaves).
    void typeAndLeave(HWND page, int id, const std::string& text)
    {
        HWND edit = GetDlgItem(page, id);
        SetFocus(edit);
        SendMessage(edit, EM_SETSEL, 0, -1);
        harness::typeText(text);
        harness::pumpPending();
        SendMessage(page, WM_COMMAND, MAKEWPARAM(id, kInfoEditDone), reinterpret_cast<LPARAM>(edit));
        harness::pumpPending();
    }

    HWND frame = nullptr;
    fs::path m_folder;
};

TEST_F(InfoSheetTest, NotShownWithoutAnImage)
{
    EXPECT_EQ(ShowImageInfoSheet(frame, 0), 0);
    EXPECT_EQ(InfoSheetWindow(), nullptr);
}

// 768 rows of 2048 bytes: 1,572,864 bytes a frame; two frames hold 3 MB,
// shown as 3,072 KB; 396 rows of 256 bytes are 101,376 bytes, still bytes,
// and one row more is 99 KB.
TEST_F(InfoSheetTest, MemoryFiguresOfTheImagePage)
{
    const struct {
        int width, height, frames;
        const char* frame;
        const char* total;
    } kCases[] = {
        {2048, 768, 1, "1,572,864 bytes", "1,536 KB"},
        {2048, 768, 2, "1,572,864 bytes", "3,072 KB"},
        {256, 396, 1, "101,376 bytes", "101,376 bytes"},
        {256, 397, 1, "101,632 bytes", "99 KB"},
    };
    for (const auto& c : kCases) {
        HWND view = open(c.width, c.height, IMC_GRAY, c.frames);
        ASSERT_NE(view, nullptr);
        HWND page = showPage(INFO_PAGE_IMAGE);
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(itemText(page, IDC_INFO_FRAME_MEMORY), c.frame) << c.width << "x" << c.height;
        EXPECT_EQ(itemText(page, IDC_INFO_TOTAL_MEMORY), c.total) << c.width << "x" << c.height;
        EXPECT_EQ(itemText(page, IDC_INFO_FRAME_COUNT), std::to_string(c.frames));
        DestroyWindow(InfoSheetWindow());
        VtDocClose(view);
        harness::pumpPending();
    }
}

// A floating-point image edits its range in the numeric edits and may take
// its own span (auto); an 8-bit image shows the range read-only.
TEST_F(InfoSheetTest, FloatImagesEditTheirRangeAndGreyImagesShowIt)
{
    HWND grey = open(16, 8, IMC_GRAY);
    HWND page = showPage(INFO_PAGE_IMAGE);
    ASSERT_NE(page, nullptr);
    EXPECT_TRUE(visible(page, IDC_INFO_RANGE_LOW));
    EXPECT_FALSE(visible(page, IDC_INFO_FLOAT_LOW));
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(page, IDC_INFO_AUTO)));
    DestroyWindow(InfoSheetWindow());
    VtDocClose(grey);

    HWND floating = open(16, 8, IMC_FLOAT);
    page = showPage(INFO_PAGE_IMAGE);
    ASSERT_NE(page, nullptr);
    EXPECT_FALSE(visible(page, IDC_INFO_RANGE_LOW));
    EXPECT_TRUE(visible(page, IDC_INFO_FLOAT_LOW));
    EXPECT_TRUE(visible(page, IDC_INFO_FLOAT_HIGH));
    EXPECT_TRUE(IsWindowEnabled(GetDlgItem(page, IDC_INFO_AUTO)));
    ResetStatementBuffer();
    typeAndLeave(page, IDC_INFO_FLOAT_HIGH, "2.5");
    double range[2] = {};
    CorImgControl(imageOf(floating), COR_CTL_INTENSITY_RANGE, 0, 0, range);
    EXPECT_DOUBLE_EQ(range[1], 2.5);
    EXPECT_NE(RecordedText().find("VtWsChangeDescription(INF_RANGE, \""), std::string::npos) << RecordedText();
}

// Stage X without Y: both unknown, neither with a unit; Z on its own.
TEST_F(InfoSheetTest, StageXWithoutYShowsUnknown)
{
    HWND view = open(16, 8, IMC_GRAY);
    const double x = 12.5, z = 3;
    CorImgSetFrameData(imageOf(view), &x, sizeof x, -882, 0);
    CorImgSetFrameData(imageOf(view), &z, sizeof z, -880, 0);
    HWND page = showPage(INFO_PAGE_GENERAL);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(itemText(page, IDC_INFO_STAGE_X), "Unknown");
    EXPECT_EQ(itemText(page, IDC_INFO_STAGE_Y), "Unknown");
    EXPECT_EQ(itemText(page, IDC_INFO_STAGE_X_UNIT), "");
    EXPECT_EQ(itemText(page, IDC_INFO_STAGE_Y_UNIT), "");
    EXPECT_EQ(itemText(page, IDC_INFO_STAGE_Z), FormatDigits(3, 9));
    EXPECT_EQ(itemText(page, IDC_INFO_STAGE_Z_UNIT), "micron");
}

// The spatial calibration sizes the image on the general page in its unit
// and shows its pixel size both ways on the calibration page, beside the
// intensity calibration's name and kind; without calibrations the sizes
// are in pixels and the calibration page is blank.
TEST_F(InfoSheetTest, CalibrationsShowOnTheGeneralAndCalibrationPages)
{
    HWND plain = open(100, 50, IMC_GRAY);
    HWND page = showPage(INFO_PAGE_GENERAL);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(itemText(page, IDC_INFO_CAL_UNIT), "pixels");
    EXPECT_EQ(itemText(page, IDC_INFO_CAL_WIDTH), "100");
    EXPECT_EQ(itemText(page, IDC_INFO_CAL_HEIGHT), "50");
    page = showPage(INFO_PAGE_CALIBRATION);
    ASSERT_NE(page, nullptr);
    for (int id : {IDC_INFO_CAL_NAME, IDC_INFO_CAL_UNIT, IDC_INFO_UNITS_PER_PIXEL, IDC_INFO_PIXELS_PER_UNIT,
             IDC_INFO_INT_NAME, IDC_INFO_INT_TYPE})
        EXPECT_EQ(itemText(page, id), "") << id;
    DestroyWindow(InfoSheetWindow());
    VtDocClose(plain);
    harness::pumpPending();

    HWND view = open(100, 50, IMC_GRAY);
    const CORIMG image = imageOf(view);
    OPXCAL spatial = OpxCalCreateSpatial();
    ASSERT_NE(spatial, nullptr);
    OpxCalSpatialAttr(spatial, OPXCAL_SP_SET_NAME, 0, 0, const_cast<char*>("Objective 10x"));
    OpxCalSpatialAttr(spatial, OPXCAL_SP_SET_UNIT, 0, 0, const_cast<char*>("um"));
    double size = 0.5;
    OpxCalSpatialAttr(spatial, OPXCAL_SP_SET_PIXEL_SIZE, 0, 0, &size);
    size = 0.25;
    OpxCalSpatialAttr(spatial, OPXCAL_SP_SET_PIXEL_SIZE, 1, 0, &size);
    ASSERT_EQ(OpxCalSetSpatial(image, spatial), 0);
    OPXCAL intensity = OpxCalCreateIntensity();
    ASSERT_NE(intensity, nullptr);
    OpxCalIntensityAttr(intensity, OPXCAL_IN_SET_NAME, 0, 0, const_cast<char*>("Film density"));
    OpxCalIntensityAttr(intensity, OPXCAL_IN_SET_TYPE, 1, 0, nullptr);
    ASSERT_EQ(OpxCalSetIntensity(image, intensity), 0);

    page = showPage(INFO_PAGE_GENERAL);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(itemText(page, IDC_INFO_CAL_UNIT), "um");
    EXPECT_EQ(itemText(page, IDC_INFO_CAL_WIDTH), FormatDigits(50, 7));    // 100 x 0.5
    EXPECT_EQ(itemText(page, IDC_INFO_CAL_HEIGHT), FormatDigits(12.5, 7)); // 50 x 0.25
    page = showPage(INFO_PAGE_CALIBRATION);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(itemText(page, IDC_INFO_CAL_NAME), "Objective 10x");
    EXPECT_EQ(itemText(page, IDC_INFO_CAL_UNIT), "um");
    EXPECT_EQ(
        itemText(page, IDC_INFO_UNITS_PER_PIXEL), FormatDigits(0.5, 7) + " (X)    " + FormatDigits(0.25, 7) + " (Y)");
    EXPECT_EQ(itemText(page, IDC_INFO_PIXELS_PER_UNIT), FormatDigits(2, 7) + " (X)    " + FormatDigits(4, 7) + " (Y)");
    EXPECT_EQ(itemText(page, IDC_INFO_INT_NAME), "Film density");
    EXPECT_EQ(itemText(page, IDC_INFO_INT_TYPE), "Optical density");
    DestroyWindow(InfoSheetWindow());
    harness::pumpPending();
    OpxCalSetSpatial(image, nullptr);
    OpxCalFreeSpatial(spatial);
    OpxCalSetIntensity(image, nullptr);
    OpxCalFreeIntensity(intensity);
}

// 300.9 typed as the x resolution stores 300 DPI and records it; a value
// out of the field's range is refused and records nothing.
TEST_F(InfoSheetTest, TypedResolutionIsTruncatedStoredAndRecorded)
{
    HWND view = open(16, 8, IMC_GRAY);
    HWND page = showPage(INFO_PAGE_GENERAL);
    ASSERT_NE(page, nullptr);
    ResetStatementBuffer();
    typeAndLeave(page, IDC_INFO_DPIX, "300.9");
    LONG dpm = 0;
    CorImgControl(imageOf(view), COR_CTL_RESOLUTION32, 1, 0, &dpm);
    EXPECT_EQ(dpm, DpmFromDpi(300));
    EXPECT_EQ(RecordedText(), "\tret = VtWsChangeInfo(INF_DPIX, 300)\n");
    EXPECT_EQ(itemText(page, IDC_INFO_DPIX), std::to_string(DpiFromDpm(DpmFromDpi(300))));

    typeAndLeave(page, IDC_INFO_DPIY, "150");
    // 32768 and more would record a statement whose Integer overflows.
    for (const char* refused : {"0", "9.5", "32768", "40000", "100000", "dpi"}) {
        ResetStatementBuffer();
        typeAndLeave(page, IDC_INFO_DPIY, refused);
        LONG dpmY = 0;
        CorImgControl(imageOf(view), COR_CTL_RESOLUTION32, 2, 0, &dpmY);
        EXPECT_EQ(dpmY, DpmFromDpi(150)) << refused;
        EXPECT_EQ(RecordedText(), "") << refused;
        EXPECT_EQ(itemText(page, IDC_INFO_DPIY), std::to_string(DpiFromDpm(DpmFromDpi(150)))) << refused;
    }
    // The largest value the statement carries is taken.
    ResetStatementBuffer();
    typeAndLeave(page, IDC_INFO_DPIY, "32767");
    EXPECT_EQ(RecordedText(), "\tret = VtWsChangeInfo(INF_DPIY, 32767)\n");
}

// A title with quotes is stored as typed and recorded so that it reads back
// the same; renaming to the same name in another case records nothing.
TEST_F(InfoSheetTest, TitleWithQuotesAndRenaming)
{
    HWND view = open(16, 8, IMC_GRAY, 1, "sample");
    HWND page = showPage(INFO_PAGE_FILE);
    ASSERT_NE(page, nullptr);
    ResetStatementBuffer();
    typeAndLeave(page, IDC_INFO_TITLE, "The \"best\" cells");
    char title[128] = {};
    CorImgControl(imageOf(view), COR_CTL_TITLE, 0, sizeof title, title);
    EXPECT_STREQ(title, "The \"best\" cells");
    EXPECT_EQ(RecordedText(), "\tret = VtWsChangeDescription(INF_TITLE, \"The \"\"best\"\" cells\")\n");

    page = showPage(INFO_PAGE_GENERAL);
    ASSERT_NE(page, nullptr);
    ResetStatementBuffer();
    typeAndLeave(page, IDC_INFO_NAME, "SAMPLE");
    EXPECT_EQ(RecordedText(), "");
}

// What the sheet recorded, replayed by a headless macro on a new image and
// saved as TIFF, reads back through libtiff's tiffinfo with the same title
// (quotes and all) and the truncated resolution.
TEST_F(InfoSheetTest, RecordedEditsReplayHeadlessToTheSameImage)
{
    open(16, 8, IMC_GRAY, 1, "sample");
    HWND page = showPage(INFO_PAGE_FILE);
    ASSERT_NE(page, nullptr);
    ResetStatementBuffer();
    typeAndLeave(page, IDC_INFO_TITLE, "The \"best\" cells");
    typeAndLeave(page, IDC_INFO_AUTHOR, "A. Lab");
    typeAndLeave(page, IDC_INFO_COPYRIGHT_TEXT, "(c) 2026 \"Lab\"");
    page = showPage(INFO_PAGE_GENERAL);
    ASSERT_NE(page, nullptr);
    typeAndLeave(page, IDC_INFO_DPIX, "300.9");
    const std::string recorded = RecordedText();
    ASSERT_EQ(recorded,
        "\tret = VtWsChangeDescription(INF_TITLE, \"The \"\"best\"\" cells\")\n"
        "\tret = VtWsChangeDescription(INF_ARTIST, \"A. Lab\")\n"
        "\tret = VtWsChangeDescription(IDC_INFO_COPYRIGHT, \"(c) 2026 \"\"Lab\"\"\")\n"
        "\tret = VtWsChangeInfo(INF_DPIX, 300)\n");

    const std::string saved = (m_folder / "replayed.tif").string();
    std::string body = "Sub Replay()\r\n Dim ret As Long, doc As Long, s As String * 256\r\n"
                       " doc = VtWsCreate(16, 8, 72, IMC_GRAY)\r\n";
    for (size_t start = 0, end; (end = recorded.find('\n', start)) != std::string::npos; start = end + 1)
        body += recorded.substr(start, end - start) + "\r\n Show \"ret\", ret\r\n";
    // The author and the copyright notice as the image now holds them.
    for (const char* attribute : {"21", "36"})
        body += std::string(" ret = VtDocGet(") + attribute
            + ", -3, s)\r\n Print \"[\" & Left(s, InStr(s, Chr(0)) - 1) & \"]\"\r\n";
    body += " Show \"save\", VtWsSaveAs(\"" + saved + "\", \"tif\")\r\nEnd Sub\r\n";
    const batch_run::Outcome o = batch_run::runMacro("Replay", body);
    EXPECT_EQ(o.status, 0) << o.err;
    EXPECT_EQ(o.out, "ret 0\nret 0\nret 0\nret 0\n[A. Lab]\n[(c) 2026 \"Lab\"]\nsave 0\n") << o.err;
    if (system("command -v tiffinfo > /dev/null 2>&1") != 0)
        GTEST_SKIP() << "tiffinfo is not installed";
    const std::string listing = (m_folder / "listing.txt").string();
    ASSERT_EQ(system(("tiffinfo '" + saved + "' > '" + listing + "' 2>&1").c_str()), 0);
    std::ifstream in(listing);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_NE(text.str().find("The \"best\" cells"), std::string::npos) << text.str();
    EXPECT_NE(text.str().find("Resolution: 300,"), std::string::npos) << text.str();
}

// A new name renames the window, unties it from its file and is recorded;
// replayed headless it renames the new image there, which is then found
// by that name.
TEST_F(InfoSheetTest, RenamingIsRecordedAndReplays)
{
    HWND view = open(16, 8, IMC_GRAY, 1, "sample");
    CorImgControl(imageOf(view), COR_CTL_SET_FILE_NAME, 0, 0, const_cast<char*>("/tmp/sample.tif"));
    HWND page = showPage(INFO_PAGE_GENERAL);
    ASSERT_NE(page, nullptr);
    ResetStatementBuffer();
    typeAndLeave(page, IDC_INFO_NAME, "Nuclei 2");
    char name[256] = {};
    GetWindowName(view, name, sizeof name);
    EXPECT_STREQ(name, "Nuclei 2");
    char file[256] = {};
    CorImgControl(imageOf(view), COR_CTL_FILE_NAME, 0, sizeof file, file);
    EXPECT_STREQ(file, "");
    const std::string recorded = RecordedText();
    ASSERT_EQ(recorded, "\tret = VtWsChangeDescription(INF_NAME, \"Nuclei 2\")\n");
    const std::string body = "Sub Rename()\r\n Dim ret As Long, doc As Long, id As Integer\r\n"
                             " doc = VtWsCreate(16, 8, 72, IMC_GRAY)\r\n"
        + recorded.substr(1, recorded.size() - 2)
        + "\r\n Show \"ret\", ret\r\n"
          " Show \"found\", VtWsGetId(\"Nuclei 2\", id)\r\n"
          " Show \"same\", Abs(id = doc)\r\n"
          "End Sub\r\n";
    const batch_run::Outcome o = batch_run::runMacro("Rename", body);
    EXPECT_EQ(o.status, 0) << o.err;
    EXPECT_EQ(o.out, "ret 0\nfound 0\nsame 1\n") << body << o.err;
}

// The comment editor: opened over the comment, kept by its button, thrown
// away by the sheet's close, which then leaves the sheet open.
TEST_F(InfoSheetTest, CommentEditorKeepsOrDiscards)
{
    HWND view = open(16, 8, IMC_GRAY);
    HWND page = showPage(INFO_PAGE_FILE);
    ASSERT_NE(page, nullptr);
    SendDlgItemMessage(page, IDC_INFO_COMMENT_EDIT, BM_CLICK, 0, 0);
    HWND editor = GetDlgItem(page, IDC_INFO_COMMENT_EDITOR);
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(itemText(page, IDC_INFO_COMMENT_EDIT), "OK");
    SetWindowText(editor, "first line\r\nsecond");
    SendDlgItemMessage(page, IDC_INFO_COMMENT_EDIT, BM_CLICK, 0, 0);
    char comment[128] = {};
    CorImgControl(imageOf(view), COR_CTL_COMMENT, 0, sizeof comment, comment);
    EXPECT_STREQ(comment, "first line\r\nsecond");
    EXPECT_EQ(GetDlgItem(page, IDC_INFO_COMMENT_EDITOR), nullptr);

    SendDlgItemMessage(page, IDC_INFO_COMMENT_EDIT, BM_CLICK, 0, 0);
    SetWindowText(GetDlgItem(page, IDC_INFO_COMMENT_EDITOR), "thrown away");
    SendMessage(InfoSheetWindow(), WM_COMMAND, IDCANCEL, 0);
    harness::pumpPending();
    ASSERT_NE(InfoSheetWindow(), nullptr) << "the close only closed the editor";
    CorImgControl(imageOf(view), COR_CTL_COMMENT, 0, sizeof comment, comment);
    EXPECT_STREQ(comment, "first line\r\nsecond");
    SendMessage(InfoSheetWindow(), WM_COMMAND, IDCANCEL, 0);
    harness::pumpPending();
    EXPECT_EQ(InfoSheetWindow(), nullptr);
}

// The set page: a relative time point (year 1601) shows only its clock, a
// frame without tags shows unknown; opening the sheet again with the set
// page flag brings that page to the front.
TEST_F(InfoSheetTest, SetPageShowsRelativeTimesAndOpensOnRequest)
{
    HWND view = open(16, 8, IMC_GRAY);
    // 1:02:03.456 after the start of 1601, in 100-nanosecond steps.
    const uint64_t ticks = 37234560000ull;
    FILETIME when {static_cast<DWORD>(ticks & 0xFFFFFFFFu), static_cast<DWORD>(ticks >> 32)};
    CorImgSetFrameData(imageOf(view), &when, sizeof when, -863, 0);
    const double gain = 2.5;
    CorImgSetFrameData(imageOf(view), &gain, sizeof gain, -853, 0);
    ASSERT_NE(showPage(INFO_PAGE_GENERAL), nullptr);
    EXPECT_EQ(ShowImageInfoSheet(frame, 1), 1);
    harness::pumpPending();
    HWND page = InfoSheetPage(INFO_PAGE_SET);
    ASSERT_NE(page, nullptr);
    EXPECT_TRUE(IsWindowVisible(page));
    EXPECT_EQ(itemText(page, IDC_INFO_TIME_POINT), "01:02:03.456");
    EXPECT_EQ(itemText(page, IDC_INFO_GAIN), "2.5");
    EXPECT_EQ(itemText(page, IDC_INFO_EXPOSURE), "n/a");
    EXPECT_EQ(itemText(page, IDC_INFO_EMISSION), "unknown");
    EXPECT_EQ(itemText(page, IDC_INFO_SET_PLACE), "Not a member of an image set");
}

// Closing one of two windows keeps the sheet; closing the last ends it.
TEST_F(InfoSheetTest, ClosesWithTheLastImageWindow)
{
    HWND first = open(16, 8, IMC_GRAY, 1, "first");
    HWND second = open(16, 8, IMC_GRAY, 1, "second");
    ASSERT_NE(showPage(INFO_PAGE_GENERAL), nullptr);
    VtDocClose(second);
    harness::pumpPending();
    EXPECT_NE(InfoSheetWindow(), nullptr);
    VtDocClose(first);
    harness::pumpPending();
    EXPECT_EQ(InfoSheetWindow(), nullptr);
}

// A page left keeps where the sheet stands; the sheet opens again on the
// page shown last.
TEST_F(InfoSheetTest, APageLeftKeepsTheSheetsPlaceAndTheSheetReopensOnIt)
{
    HWND view = open(16, 8, IMC_GRAY);
    ASSERT_NE(showPage(INFO_PAGE_FILE), nullptr);
    HWND sheet = InfoSheetWindow();
    SetWindowPos(sheet, nullptr, 45, 35, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    SendMessage(sheet, appfw::PSM_SETCURSEL, INFO_PAGE_IMAGE, 0);
    harness::pumpPending();
    HWND probe = CreateWindowEx(0, "STATIC", "", WS_POPUP, 0, 0, 50, 20, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(probe, nullptr);
    EXPECT_TRUE(RestoreWindowPlacement(probe, GetMainWindow(), "ImageInfo", "WinPos"));
    RECT kept {};
    GetWindowRect(probe, &kept);
    DestroyWindow(probe);
    EXPECT_EQ(kept.left, 45);
    EXPECT_EQ(kept.top, 35);

    SendMessage(sheet, WM_CLOSE, 0, 0);
    harness::pumpPending();
    ASSERT_EQ(InfoSheetWindow(), nullptr);
    SetActiveWindow(view);
    SendMessage(frame, WM_COMMAND, 3005, 0);
    harness::pumpPending();
    auto* reopened = dynamic_cast<appfw::PropertySheet*>(appfw::Window::fromHandle(InfoSheetWindow()));
    ASSERT_NE(reopened, nullptr);
    EXPECT_EQ(reopened->activeIndex(), INFO_PAGE_IMAGE);
}

// The report to a file through the report page's output button, and to
// the clipboard: no temporary file is left in the folder.
TEST_F(InfoSheetTest, ReportToAFileAndToTheClipboard)
{
    open(32, 16, IMC_GRAY, 1, "report");
    const std::string path = (m_folder / "info.txt").string();
    InfoSections sections;
    ASSERT_TRUE(ExportInfoReport(frame, 1, sections, path));
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_EQ(text.str().rfind("General Information\r\n", 0), 0u) << text.str();
    EXPECT_NE(text.str().find("                Name : report\r\n"), std::string::npos);

    ASSERT_TRUE(ExportInfoReport(frame, 3, sections, path));
    ASSERT_TRUE(OpenClipboard(frame));
    HANDLE data = GetClipboardData(CF_TEXT);
    ASSERT_NE(data, nullptr);
    const std::string copied = static_cast<const char*>(GlobalLock(data));
    GlobalUnlock(data);
    CloseClipboard();
    EXPECT_EQ(copied, text.str());
    size_t files = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(m_folder))
        ++files;
    EXPECT_EQ(files, 1u);

    // A folder that is not there: message 61457, and false.
    harness::clearShownMessageBoxes();
    EXPECT_FALSE(ExportInfoReport(frame, 1, sections, (m_folder / "none" / "info.txt").string()));
    ASSERT_EQ(harness::shownMessageBoxes().size(), 1u);
    EXPECT_EQ(harness::shownMessageBoxes()[0].text, "The report file could not be written.");
}

} // namespace

} // namespace infosheet
