// The program as a batch runner of macros, end to end: VTWIN32 --headless
// -S FILE -M NAME in a process of its own, its output on standard output,
// error texts on standard error and its exit status; a macro that never
// yields still ends on the program's stop; and a recorded session replays
// to the same image.
#include "batch_run.h"
#include "file_text.h"
#include "frame_fixture.h"
#include "sample_image_fixture.h"
#include "test_paths.h"

#include "corimg.h"
#include "model/aoistate.h"
#include "model/imagewin.h"
#include "model/record.h"
#include "ui/toolbar.h"
#include "ui/zoom.h"
#include "vtaoi32.h"
#include "vtfile32.h"
#include "vtbase/file.h"
#include "vtproto/appmsg.h"

#include <vtsys/harness.h>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace {

using batch_run::dataFolder;
using batch_run::Outcome;
using batch_run::runProgram;
using batch_run::writeText;

constexpr const char* kDemo = "Sub Main()\r\n"
                              " Print \"hello\"; 1 + 2\r\n"
                              " Dim i As Long\r\n"
                              " For i = 1 To 2\r\n"
                              "  Print \"line\"; i\r\n"
                              " Next i\r\n"
                              "End Sub\r\n"
                              "Sub Bad()\r\n"
                              " Print \"before\"\r\n"
                              " Dim d As Long\r\n"
                              " d = 1 / 0\r\n"
                              "End Sub\r\n"
                              "Sub Forever()\r\n"
                              " Dim i As Long\r\n"
                              " Print \"looping\"\r\n"
                              " Do\r\n"
                              "  i = (i + 1) Mod 9\r\n"
                              " Loop\r\n"
                              "End Sub\r\n";

// A first instance of the program (this process, as far as the start-up
// test goes): the batch run must not hand its macro over to it.
class BatchRun : public ::testing::Test {
protected:
    void SetUp() override
    {
        folder = dataFolder();
        script = folder + "demo.vtm";
        writeText(script, kDemo);
    }
    std::string folder, script;
};

TEST_F(BatchRun, printOutputGoesToStandardOutputAndTheProgramEndsWithTheMacro)
{
    HWND frame = nullptr;
    ASSERT_NO_FATAL_FAILURE(openMainFrame(frame));
    ASSERT_EQ(PublishMainWindow(frame), 1);
    const Outcome o = runProgram({"--headless", "-S", script, "-M", "Main"});
    EXPECT_EQ(o.status, 0) << o.err;
    EXPECT_EQ(o.out, "hello 3 \nline 1 \nline 2 \n"); // a number prints with a space after it
    EXPECT_EQ(o.err.find("File:"), std::string::npos) << o.err;
    // The macros ran as the program reads them; the file stays as it was.
    EXPECT_EQ(readFile(script), kDemo);
    // The running instance was not asked to run anything.
    MSG msg;
    EXPECT_FALSE(PeekMessage(&msg, frame, MSG_OPEN_SCRIPT_ATOM, MSG_OPEN_SCRIPT_ATOM, PM_NOREMOVE));
    WithdrawMainWindow();
    closeMainFrame(frame);
}

TEST_F(BatchRun, anErrorGoesToStandardErrorWithFileAndLineAndFailsTheRun)
{
    const Outcome o = runProgram({"--headless", "-S", script, "-M", "Bad"});
    EXPECT_EQ(o.status, 3) << o.err;
    EXPECT_EQ(o.out, "before\n");
    // The line of the file: the "Option Explicit" reading adds moves none.
    EXPECT_NE(o.err.find("Division by zero\nFile: " + script + ", Line: 11"), std::string::npos) << o.err;
}

TEST_F(BatchRun, aMissingMacroOrFileFailsTheRun)
{
    Outcome o = runProgram({"--headless", "-S", script, "-M", "NoSuchMacro"});
    EXPECT_EQ(o.status, 3) << o.err;
    EXPECT_NE(o.err.find("NoSuchMacro"), std::string::npos) << o.err;
    const std::string missing = folder + "missing.vtm";
    o = runProgram({"--headless", "-S", missing, "-M", "Main"});
    EXPECT_EQ(o.status, 3) << o.err;
    EXPECT_FALSE(vtbase::fileExists(missing)) << "a batch run makes no file";
}

// A macro that loops without ever calling DoEvents: the program still
// serves its messages, so a close (here the signal's) stops the macro and
// ends the program as after a stop.
TEST_F(BatchRun, aMacroThatNeverYieldsStillEndsOnTheProgramsStop)
{
    const Outcome o = runProgram({"--headless", "-S", script, "-M", "Forever"}, 300, 20000);
    EXPECT_EQ(o.status, 0) << o.err;
    EXPECT_EQ(o.out, "looping\n");
}

TEST(BatchHelp, helpListsTheBatchOptions)
{
    const Outcome o = runProgram({"--help"});
    EXPECT_EQ(o.status, 0);
    EXPECT_NE(o.out.find("--headless -S FILE -M NAME"), std::string::npos) << o.out;
}

// ---- A recorded session replays to the same image

using sample_image::drag;
using sample_image::kHeight;
using sample_image::kWidth;
using sample_image::sample;
constexpr int kRowWords = 64; // the row buffer of the checking macro

// The checksum the macro below computes: rows of the active window's area
// of interest, each padded with zeros to kRowWords values.
std::string areaChecksum(int image, const RECT& area)
{
    long sum = 0, rows = 0;
    CORAREA a = CorImgOpenArea(image, COR_ACCESS_READ, &area);
    if (!a)
        return "no area";
    const int width = area.right - area.left + 1;
    std::vector<uint16_t> row(kRowWords);
    for (int y = 0; y <= area.bottom - area.top; ++y) {
        std::fill(row.begin(), row.end(), 0);
        CorImgReadRow(a, y, row.data(), 0);
        ++rows;
        for (int x = 0; x < kRowWords; ++x)
            sum = (sum * 31 + (x < width ? row[static_cast<size_t>(x)] : 0)) % 1000003;
    }
    CorImgCloseArea(a);
    return "sum " + std::to_string(sum) + " rows " + std::to_string(rows) + "\n";
}

constexpr const char* kCheck = "Sub Check()\r\n"
                               " Dim h As Long, y As Integer, x As Integer, r As Long\r\n"
                               " Dim s As Long, v As Long, rows As Long\r\n"
                               " Dim row(0 To 63) As Integer\r\n"
                               " h = VtDocOpenAoi(-3, 1)\r\n"
                               " If h <= 0 Then\r\n"
                               "  Print \"no area\"\r\n"
                               "  Exit Sub\r\n"
                               " End If\r\n"
                               " For y = 0 To 1000\r\n"
                               "  For x = 0 To 63: row(x) = 0: Next x\r\n"
                               "  r = VtDocGetLine(h, y, row(0))\r\n"
                               "  If r <> 0 Then Exit For\r\n"
                               "  rows = rows + 1\r\n"
                               "  For x = 0 To 63\r\n"
                               "   v = row(x)\r\n"
                               "   If v < 0 Then v = v + 65536\r\n"
                               "   s = (s * 31 + v) Mod 1000003\r\n"
                               "  Next x\r\n"
                               " Next y\r\n"
                               " ret = VtDocCloseVri(h)\r\n"
                               " Print \"sum \" & CStr(s) & \" rows \" & CStr(rows)\r\n"
                               "End Sub\r\n"
                               "Sub Main()\r\n"
                               " Replay\r\n"
                               " Check\r\n"
                               "End Sub\r\n";

class RecordAndReplay : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(openImageFrame(frame));
        folder = dataFolder();
        SetScriptRunFlag(0);
    }
    void TearDown() override
    {
        vtsys::harness::setFileDialogResponder(nullptr);
        SetRecordingFlag(0);
        ClearToolEventTable();
        closeMainFrame(frame);
        SetImageWindowHooks({});
    }
    std::string writeSample()
    {
        const std::string path = folder + "sample16.tif";
        return sample_image::writeSampleFile(frame, path);
    }
    HWND frame = nullptr;
    std::string folder;
};

TEST_F(RecordAndReplay, theRecordedMacroGivesTheSameAreaChecksum)
{
    const std::string sample = writeSample();
    ASSERT_FALSE(sample.empty());
    SetRecordingFlag(1);
    ResetStatementBuffer();

    // The user's session: File Open, zoom 2:1, a rectangle drawn.
    vtsys::harness::setFileDialogResponder(
        [sample](const vtsys::harness::ShownFileDialog&) { return std::vector<std::string> {sample}; });
    SendMessage(frame, WM_COMMAND, 102, 0);
    HWND view = GetActiveImageWindow();
    ASSERT_NE(view, nullptr);
    SendMessage(view, WM_COMMAND, ZoomCommandForFactor(2), 0);
    SendMessage(frame, WM_COMMAND, TOOL_CMD_RECT, 0);
    drag(view, POINT {5, 4}, POINT {20, 15});
    ASSERT_TRUE(GetWindowRectFlag(view));
    const ImageWindowRecord* record = GetImageWindowRecord(view);
    ASSERT_NE(record, nullptr);
    const std::string expected = areaChecksum(record->image, GetWindowAoiRect(view));
    SetRecordingFlag(0);

    const std::string recorded = RecordedText();
    ASSERT_NE(recorded.find("VtWsLoad("), std::string::npos) << recorded;
    ASSERT_NE(recorded.find("VtWsZoom(200)"), std::string::npos) << recorded;
    ASSERT_NE(recorded.find("VtAoiCreateBox(vtRect)"), std::string::npos) << recorded;
    std::string macro = "Sub Replay()\r\n";
    for (size_t start = 0, end; (end = recorded.find('\n', start)) != std::string::npos; start = end + 1)
        macro += recorded.substr(start, end - start) + "\r\n";
    macro += "End Sub\r\n";
    macro += kCheck;
    const std::string script = folder + "replay.vtm";
    writeText(script, macro);

#if !defined(__SANITIZE_ADDRESS__) && defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VT_TEST_UNDER_ASAN 1
#endif
#elif defined(__SANITIZE_ADDRESS__)
#define VT_TEST_UNDER_ASAN 1
#endif
#ifdef VT_TEST_UNDER_ASAN
    // LeakSanitizer's own tracer has crashed at the end of this run in the
    // full sanitizer suite ("Tracer caught signal 11"); the run's leaks are
    // checked by the other headless runs of the suite.
    const char* asan = std::getenv("ASAN_OPTIONS");
    const std::string savedAsan = asan ? asan : "";
    setenv(
        "ASAN_OPTIONS", (savedAsan.empty() ? std::string("detect_leaks=0") : savedAsan + ":detect_leaks=0").c_str(), 1);
    const Outcome o = runProgram({"--headless", "-S", script, "-M", "Main"});
    if (asan)
        setenv("ASAN_OPTIONS", savedAsan.c_str(), 1);
    else
        unsetenv("ASAN_OPTIONS");
#else
    const Outcome o = runProgram({"--headless", "-S", script, "-M", "Main"});
#endif
    EXPECT_EQ(o.status, 0) << o.err << "\n" << macro;
    EXPECT_EQ(o.out, expected) << o.err << "\n" << macro;
    EXPECT_EQ(expected.compare(0, 4, "sum "), 0);
    EXPECT_NE(expected.find(" rows 12\n"), std::string::npos) << expected;
}

// A macro in the dialect users write: a record filled inside With, a
// ParamArray sum, named arguments, RSet and LSet, a GoSub, Option Compare
// Text for =, <, InStr and Select Case, Empty and vbCrLf (a line break:
// the output shows two lines).  The expected text follows
// from the language's rules.
constexpr const char* kLanguage
    = "Option Explicit\r\n"
      "Option Compare Text\r\n"
      "Type Sample\r\n"
      "    Name As String * 8\r\n"
      "    Value As Double\r\n"
      "End Type\r\n"
      "Function Total(ParamArray xs()) As Double\r\n"
      "    Dim v As Variant\r\n"
      "    For Each v In xs\r\n"
      "        Total = Total + v\r\n"
      "    Next\r\n"
      "End Function\r\n"
      "Function Describe(s As Sample, Optional unit As String = \"px\") As String\r\n"
      "    Describe = Trim$(s.Name) & \"=\" & s.Value & unit\r\n"
      "End Function\r\n"
      "Sub Main()\r\n"
      "    Dim s As Sample, label As String, n As Long, e As Variant\r\n"
      "    With s\r\n"
      "        .Name = \"Area\"\r\n"
      "        .Value = Total(1.5, 2, 3.5)\r\n"
      "        Print Describe(unit:=\" um\", s:=s)\r\n"
      "    End With\r\n"
      "    label = \"xxxxxxxx\"\r\n"
      "    RSet label = \"42\"\r\n"
      "    Print \"[\" & label & \"]\"\r\n"
      "    LSet label = \"left\"\r\n"
      "    Print \"[\" & label & \"]\"\r\n"
      "    n = 1\r\n"
      "    GoSub Twice\r\n"
      "    GoSub Twice\r\n"
      "    Print \"n=\" & n & \" \" & Total() & \" \" & Year(#3/4/2005#)\r\n"
      "    Print (Trim$(s.Name) = \"AREA\") & \" \" & InStr(s.Name, \"RE\") & \" \" & (\"apple\" < \"Banana\")\r\n"
      "    Select Case \"yes\"\r\n"
      "        Case \"YES\": Print \"case YES\"\r\n"
      "        Case Else: Print \"case else\"\r\n"
      "    End Select\r\n"
      "    Print IsEmpty(e) & \" \" & VarType(Empty) & \" \" & Len(vbCrLf) & Asc(vbCrLf) & vbCrLf & \"second\"\r\n"
      "    Exit Sub\r\n"
      "Twice:\r\n"
      "    n = n * 2\r\n"
      "    Return\r\n"
      "End Sub\r\n";

TEST_F(BatchRun, aMacroInTheDialectUsersWritePrintsWhatTheRulesGive)
{
    const std::string language = folder + "language.vtm";
    writeText(language, kLanguage);
    const Outcome o = runProgram({"--headless", "-S", language, "-M", "Main"});
    EXPECT_EQ(o.status, 0) << o.err;
    EXPECT_EQ(o.out, "Area=7 um\n[      42]\n[left    ]\nn=4 0 2005\nTrue 2 True\ncase YES\nTrue 0 213\nsecond\n")
        << o.err;
}

} // namespace
