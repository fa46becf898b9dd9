// Sending tables to a spreadsheet from macros and from the output window:
// VtDde with good, wrong and out-of-range arguments in a headless run, the
// output text sent twice into the CSV sheet that stands in for the
// spreadsheet, and the transfer options dialog recorded and replayed.
#include "batch_run.h"
#include "file_text.h"
#include "frame_fixture.h"
#include "ksgrid32.h"
#include "model/record.h"
#include "ui/output.h"

#include <vtsys/harness.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr const char* kXferCannotStart = "転送先のｱﾌﾟﾘｹｰｼｮﾝを起動できません｡ﾊﾟｽを確認して下さい｡";

// A data folder of its own for each run, so that sheets of other runs do
// not meet.
std::string xferMacroDataFolder(const std::string& name)
{
    std::string folder = batch_run::dataFolder() + name;
    mkdir(folder.c_str(), 0700);
    const std::string transfer = folder + "/VistrelPrime/Transfer/";
    for (const char* sheet : {"Sheet1.csv", "Run A.csv"})
        unlink((transfer + sheet).c_str());
    return folder;
}

// Runs Sub Main of the script with the data folder; standard output and
// error together.
std::string xferMacroRun(const std::string& data, const std::string& body, int* status)
{
    const std::string script = data + "/xfer.vtm";
    batch_run::writeText(script, "Sub Main()\r\n Dim ret As Long, s As String * 256\r\n" + body + "End Sub\r\n");
    // Settings of its own as well: tools that tests of this process put
    // into the shared settings must not start in this run.
    const std::string config = data + "/config";
    mkdir(config.c_str(), 0700);
    // And runtime files of its own: the test process's own main window
    // must not meet the run as another instance of the program.
    batch_run::Process p("VTWIN32", {"--headless", "-S", script, "-M", "Main"},
        {"XDG_DATA_HOME=" + data, "XDG_CONFIG_HOME=" + config, "VISTREL_RUNTIME_DIR=" + data + "/run"});
    *status = p.wait();
    return p.output();
}

// The ten lines the macros below print into the output window, as the
// table's cells land in the sheet starting at column `col`.
std::string xferMacroTenLines()
{
    return " VtOutputClear\r\n"
           " For i = 1 To 10\r\n"
           "  VtOutput \"line\" & CStr(i) & vbTab & CStr(i * 2) & vbCrLf\r\n"
           " Next i\r\n";
}

std::string xferMacroSheetRows(int col)
{
    std::string rows;
    for (int i = 1; i <= 10; ++i)
        rows += std::string(static_cast<size_t>(col - 1), ',') + "line" + std::to_string(i) + ","
            + std::to_string(i * 2) + "\r\n";
    return rows;
}

TEST(TransferMacro, VtDdeAnswersEachArgumentAndTheOutputTextLandsAtRowsFiveAndFifteen)
{
    const std::string data = xferMacroDataFolder("xfer-table");
    int status = -1;
    const std::string out = xferMacroRun(data,
        " Dim i As Integer\r\n"
        " Print \"row \" & VtDde(DDE_SET, \"row\", \"5\")\r\n"
        " Print \"row0 \" & VtDde(DDE_SET, \"row\", \"0\")\r\n"
        " Print \"rowbig \" & VtDde(DDE_SET, \"row\", \"16385\")\r\n"
        " Print \"col \" & VtDde(DDE_SET, \"COL\", \"2\")\r\n"
        " Print \"colbig \" & VtDde(DDE_SET, \"col\", \"231\")\r\n"
        " Print \"rowinc \" & VtDde(DDE_SET, \"row_inc\", \"-16384\")\r\n"
        " Print \"colinc \" & VtDde(DDE_SET, \"col_inc\", \"-231\")\r\n"
        " Print \"append3 \" & VtDde(DDE_SET, \"append\", \"3\")\r\n"
        " Print \"append \" & VtDde(DDE_SET, \"Append\", \"1\")\r\n"
        " Print \"long \" & VtDde(DDE_SET, \"topic\", String$(64, \"x\"))\r\n"
        " Print \"name \" & VtDde(DDE_SET, \"rows\", \"5\")\r\n"
        " Print \"open \" & VtDde(DDE_OPEN, \"/usr/bin/sheet\", \"system\")\r\n"
        " Print \"poke \" & VtDde(DDE_POKE, \"R1C1\", \"1\")\r\n"
        " Print \"request \" & VtDde(DDE_REQUEST, \"topics\", s)\r\n"
        " Print \"execute \" & VtDde(DDE_EXECUTE, \"[PASTE()]\", s)\r\n"
        " Print \"close \" & VtDde(DDE_CLOSE, \"\", s)\r\n"
        " Print \"code0 \" & VtDde(0, \"row\", \"5\")\r\n"
        " Print \"code7 \" & VtDde(7, \"row\", \"5\")\r\n"
            + xferMacroTenLines()
            + " Dim r1 As Long, r2 As Long\r\n"
              " r1 = VtOutputSave(\"\", S_DDE)\r\n"
              " r2 = VtOutputSave(\"\", S_DDE)\r\n"
              " Print \"saved \" & r1 & \" \" & r2\r\n",
        &status);
    EXPECT_EQ(status, 0) << out;
    // Out-of-range numbers and a 64-character value are not stored, yet
    // answer 0; an unknown name -2; no conversation opens (-2); sub-codes
    // outside 1-6 are refused by the macro library before they travel, as
    // an argument out of range (-7), saying so once each.
    for (const char* line : {"row 0\n", "row0 0\n", "rowbig 0\n", "col 0\n", "colbig 0\n", "rowinc 0\n", "colinc 0\n",
             "append3 0\n", "append 0\n", "long 0\n", "name -2\n", "open -2\n", "poke -2\n", "request -2\n",
             "execute -2\n", "close 0\n", "code0 -7\n", "code7 -7\n", "saved 0 0\n"})
        EXPECT_NE(out.find(line), std::string::npos) << line << out;

    // Mode 1 after a 10-row table at row 5 puts the next one at row 15; the
    // active sheet is Sheet1 (the long topic was not stored).
    const std::string sheet = data + "/VistrelPrime/Transfer/Sheet1.csv";
    EXPECT_EQ(readFile(sheet), "\r\n\r\n\r\n\r\n" + xferMacroSheetRows(2) + xferMacroSheetRows(2));
    EXPECT_EQ(batch_run::occurrences(out, std::string("転送ｴﾗｰ: ") + kXferCannotStart), 2u) << out;
    EXPECT_EQ(batch_run::occurrences(out, sheet), 2u) << out;
    EXPECT_EQ(
        batch_run::occurrences(out, "Vistrel Prime: VtDde: the operation is not 1 to 6 (DDE_OPEN to DDE_SET) (-7)\n"),
        2u)
        << out;
    EXPECT_EQ(batch_run::occurrences(out, "VtDde: the operation"), 2u) << out;
}

// ---- The options dialog, recorded and replayed ----

class TransferRecording : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(openMainFrame(frame));
        DDEstart(nullptr, nullptr);
        SetRecordingFlag(1);
        ResetStatementBuffer();
    }
    void TearDown() override
    {
        vtsys::harness::setDialogResponder(nullptr);
        SetRecordingFlag(0);
        ResetOutput();
        closeMainFrame(frame);
        DDEstart(nullptr, nullptr);
    }
    HWND frame = nullptr;
};

TEST_F(TransferRecording, TheOptionsChangedInTheDialogReplayToTheSameSettings)
{
    ShowOutputWindow(frame);
    ASSERT_NE(GetOutputWindow(), nullptr);
    ResetStatementBuffer();
    vtsys::harness::setDialogResponder([](HWND dialog) {
        CheckRadioButton(dialog, 1002, 1006, 1005);
        SendMessage(dialog, WM_COMMAND, MAKEWPARAM(1005, BN_CLICKED), 0);
        double row = 3, col = 4;
        SendDlgItemMessage(dialog, 1004, 1030 /* set value */, 0, reinterpret_cast<LPARAM>(&row));
        SendDlgItemMessage(dialog, 1003, 1030, 0, reinterpret_cast<LPARAM>(&col));
        SetDlgItemText(dialog, 1001, "Run A");
        SendMessage(dialog, WM_COMMAND, IDOK, 0);
    });
    SendMessage(GetOutputWindow(), WM_COMMAND, 116, 0); // the window's transfer options
    EXPECT_EQ(RecordedText(),
        "\tret = VtDde(DDE_SET, \"append\", \"2\")\n"
        "\tret = VtDde(DDE_SET, \"row\", \"3\")\n"
        "\tret = VtDde(DDE_SET, \"col\", \"4\")\n"
        "\tret = VtDde(DDE_SET, \"topic\", \"Run A\")\n");
    DdeSettings here {};
    DdeGetSettings(&here);
    EXPECT_EQ(here.append, 2);
    EXPECT_EQ(here.nextRow, 3);
    EXPECT_EQ(here.nextCol, 4);
    EXPECT_STREQ(here.sheet, "Run A");

    // The recorded lines replayed headless, then two transfers of a
    // two-column table: the first at row 3, column 4, the second to its
    // right, both in the sheet "Run A".
    const std::string data = xferMacroDataFolder("xfer-replay");
    int status = -1;
    const std::string out = xferMacroRun(data,
        RecordedText() + " Dim i As Integer\r\n" + xferMacroTenLines()
            + " VtOutputSave \"\", S_DDE\r\n VtOutputSave \"\", S_DDE\r\n",
        &status);
    EXPECT_EQ(status, 0) << out;
    std::string expected = "\r\n\r\n";
    for (int i = 1; i <= 10; ++i) {
        const std::string cells = "line" + std::to_string(i) + "," + std::to_string(i * 2);
        expected += ",,," + cells + "," + cells + "\r\n";
    }
    EXPECT_EQ(readFile(data + "/VistrelPrime/Transfer/Run A.csv"), expected) << out;
}

} // namespace
