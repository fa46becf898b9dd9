// Recording of statements into the macro and the audit log: what is
// recorded, what is logged, and that the log only ever grows.
#include "file_text.h"
#include "app.h"
#include "frame_fixture.h"
#include "vtproto/appmsg.h"
#include "ui/mainframe.h"
#include "model/menu.h"
#include "model/record.h"
#include "model/settings.h"
#include "model/strings_app.h"
#include "test_paths.h"
#include "model/toolevent.h"
#include "model/toolmod.h"

#include <vtsys/harness.h>
#include <vtutil/basicstr.h>
#include <vtutil/timeprint.h>

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// An existing folder is accepted, as the result of mkdir is not looked at. The process id in the
// name separates test processes that run side by side.
std::string makeFolder(const std::string& name)
{
    const char* base = std::getenv("XDG_DATA_HOME");
    std::string folder = std::string(base && *base ? base : "/tmp") + "/" + name + "-" + std::to_string(getpid());
    mkdir(folder.c_str(), 0700);
    return folder;
}

// Counts only lines that end in CR LF: "a\r\nb\r\nc" gives "a" and "b". An unfinished last line is
// dropped.
std::vector<std::string> crlfLines(const std::string& text)
{
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2)
        lines.push_back(text.substr(start, end - start));
    return lines;
}

// Builds the expected name from the same clock function's date, with dashes for the slashes, which
// cannot stand in a file name: yyyy/mm/dd becomes yyyy-mm-dd.log.
std::string todaysLogName()
{
    char date[32] = {};
    KsGetTime(date, sizeof date, KSTIME_DATE);
    std::string name = date;
    for (char& c : name)
        if (c == '/')
            c = '-';
    return name + ".log";
}

// "yyyy/mm/dd hh:mm:ss.mmm " in front of a log line.
bool startsWithTime(const std::string& line)
{
    // The stamp takes 24 characters: 10 for the date, a blank, 12 for the time and a blank. Asking
    // for more than 24 keeps the indexes in range and requires some text behind the stamp, which
    // the tests read with substr(24).
    return line.size() > 24 && line[4] == '/' && line[7] == '/' && line[10] == ' ' && line[13] == ':' && line[19] == '.'
        && line[23] == ' ';
}

// Each test starts with recording on, no macro running and a newly created log that holds just its
// header, so that line counts can be exact.
class Recording : public ::testing::Test {
protected:
    void SetUp() override
    {
        folder = makeFolder(std::string("record-") + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Opening appends to the day's file, so one left from an earlier run would upset the
        // counts.
        unlink((folder + "/" + todaysLogName()).c_str());
        programSettings().prfMacroLogDirectory = folder;
        programSettings().prfMacroLogFile.clear();
        SetAuditLogging(true);
        SetScriptRunFlag(0);
        SetRecordingFlag(1);
        ResetStatementBuffer();
        vtsys::harness::clearShownMessageBoxes();
        ASSERT_EQ(OpenAuditLog(1), 1);
    }
    void TearDown() override
    {
        vtsys::harness::setMessageBoxResponder(nullptr);
        // Closed while the folder setting still names the test's folder; the settings are cleared
        // after that.
        CloseAuditLog(1);
        SetRecordingFlag(0);
        programSettings().prfMacroLogDirectory.clear();
        SetAuditLogging(false);
    }
    static void send(int kind, const std::string& text)
    {
        HandleMacroRecord(nullptr, static_cast<WPARAM>(kind), reinterpret_cast<LPARAM>(text.c_str()));
    }
    // Flushes first, since lines may still wait in memory. Index 0 of the result is the header, so
    // the first statement is at index 1.
    std::vector<std::string> logLines()
    {
        FlushAuditLog();
        return crlfLines(readFile(AuditLogFileName()));
    }
    std::string folder;
};

TEST_F(Recording, AStatementIsRecordedWithItsResultAndLoggedWithTheTime)
{
    send(0, "VtX(1)");
    send(1, "Dim a");
    // 0x50001 & 0xFFFF is 1, the kind of "Dim a", so the line gets no "ret = ".
    send(0x50001, "VtY(2)"); // only the low 16 bits count: a plain line
    send(7, "VtZ(3)");       // an unknown kind is a statement
    // The macro text has a tab and a bare line feed per line; the log has the same statements
    // without the tab, behind a time stamp and with CR LF.
    EXPECT_EQ(RecordedText(), "\tret = VtX(1)\n\tDim a\n\tVtY(2)\n\tret = VtZ(3)\n");
    const auto lines = logLines();
    ASSERT_EQ(lines.size(), 5u); // header and four statements
    EXPECT_TRUE(startsWithTime(lines[1])) << lines[1];
    EXPECT_EQ(lines[1].substr(24), "ret = VtX(1)");
    EXPECT_EQ(lines[2].substr(24), "Dim a");
    EXPECT_EQ(lines[4].substr(24), "ret = VtZ(3)");
}

// Kind 2 asks before it records. The answer decides about the macro alone: the log tells what was
// done, so both statements are in it, which with the header makes 3 lines.
TEST_F(Recording, AStatementDeclinedByTheUserIsLoggedButNotRecorded)
{
    vtsys::harness::setMessageBoxResponder([](const vtsys::harness::ShownMessageBox&) { return IDNO; });
    send(2, "VtRisky(1)");
    EXPECT_EQ(RecordedText(), "");
    vtsys::harness::setMessageBoxResponder([](const vtsys::harness::ShownMessageBox&) { return IDYES; });
    send(2, "VtRisky(2)");
    EXPECT_EQ(RecordedText(), "\tret = VtRisky(2)\n");
    const auto& boxes = vtsys::harness::shownMessageBoxes();
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].text, "VtRisky(1)");
    EXPECT_EQ(boxes[0].caption, LoadText(IDS_CONFIRM_RECORD));
    const auto lines = logLines();
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_TRUE(startsWithTime(lines[1]));
    // Starts one character earlier than the other checks, to include the blank that separates time
    // and statement.
    EXPECT_EQ(lines[1].substr(23), " ret = VtRisky(1)");
}

TEST_F(Recording, ALongStatementIsRecordedWholeAndItsLogLineIsCut)
{
    // 8 characters in front, 1990 in the middle and 2 behind make exactly 2000.
    const std::string statement = "VtLong(\"" + std::string(1990, 'x') + "\")";
    ASSERT_GE(statement.size(), 2000u);
    RecordStatement("%s", statement.c_str());
    EXPECT_EQ(RecordedText(), "\tret = " + statement + "\n");
    const auto lines = logLines();
    ASSERT_EQ(lines.size(), 2u);
    // Uncut, the line would have 24 + 6 + 2000 = 2030 characters. It is cut to 1021, and since
    // crlfLines found it, the CR LF is still there after the cut.
    EXPECT_EQ(lines[1].size(), 1021u);
    EXPECT_EQ(lines[1].substr(24, 13), "ret = VtLong(");
}

TEST_F(Recording, AStatementWithALineBreakStaysOneLogLine)
{
    send(0, "VtA()\r\n2099/01/01 00:00:00.000 ret = VtForged()");
    const auto lines = logLines();
    ASSERT_EQ(lines.size(), 2u);
    // CR and LF each become a blank, hence the two blanks. Left as they were, the rest would stand
    // on a line of its own and look like a genuine entry with its own time.
    EXPECT_EQ(lines[1].substr(24), "ret = VtA()  2099/01/01 00:00:00.000 ret = VtForged()");
}

// The run flag holds back the log but not the recording: the macro gets the statement and the log
// keeps only its header.
TEST_F(Recording, NothingIsLoggedWhileAMacroRuns)
{
    SetScriptRunFlag(1);
    send(0, "InsideMacro()");
    SetScriptRunFlag(0);
    EXPECT_EQ(RecordedText(), "\tret = InsideMacro()\n");
    EXPECT_EQ(logLines().size(), 1u);
}

TEST_F(Recording, SuspendedStatementsStayOutOfTheMacroButReachTheLog)
{
    RecordStatement("VtOuter(%d)", 1);
    {
        RecordSuspension suspended;
        RecordStatement("VtInner(%d)", 2);
        {
            // Suspensions nest: the end of this inner scope must not end the outer one, which is
            // why VtInner(3) after it still stays out of the macro.
            RecordSuspension nested;
            RecordStatement("VtInnermost()");
        }
        RecordStatement("VtInner(%d)", 3);
    }
    RecordStatement("VtOuter(%d)", 4);
    EXPECT_EQ(RecordedText(), "\tret = VtOuter(1)\n\tret = VtOuter(4)\n");
    const auto lines = logLines();
    ASSERT_EQ(lines.size(), 6u);
    const char* expected[]
        = {"ret = VtOuter(1)", "ret = VtInner(2)", "ret = VtInnermost()", "ret = VtInner(3)", "ret = VtOuter(4)"};
    for (size_t i = 0; i < 5; ++i) {
        EXPECT_TRUE(startsWithTime(lines[i + 1])) << lines[i + 1];
        EXPECT_EQ(lines[i + 1].substr(24), expected[i]);
    }
    // While a macro runs, suspended statements are not logged either.
    SetScriptRunFlag(1);
    {
        RecordSuspension suspended;
        RecordStatement("VtInMacro()");
    }
    SetScriptRunFlag(0);
    EXPECT_EQ(logLines().size(), 6u);
}

// A second open on the same day goes on in the same file. The stored file name is set to something
// else to show that the name comes from the date.
TEST_F(Recording, TheLogIsAppendedToAndNeverTruncated)
{
    send(0, "First()");
    CloseAuditLog(0);
    SetAuditLogging(true);
    // A lost stored name must not make the day's file start anew.
    programSettings().prfMacroLogFile = "elsewhere.log";
    ASSERT_EQ(OpenAuditLog(0), 1);
    send(0, "Second()");
    const auto lines = logLines();
    // More than the header and the two statements, because closing and opening again add lines of
    // their own. First() still at index 1 shows that nothing before it was lost.
    ASSERT_GE(lines.size(), 5u);
    EXPECT_EQ(lines[1].substr(24), "ret = First()");
    EXPECT_EQ(lines.back().substr(24), "ret = Second()");
    EXPECT_EQ(AuditLogFileName(), folder + "/" + todaysLogName());
}

TEST_F(Recording, AWriteFailureIsReportedOnceAndRecordingGoesOn)
{
    CloseAuditLog(1);
    const std::string path = folder + "/" + todaysLogName();
    unlink(path.c_str());
    // On Linux /dev/full can be opened, but each write to it fails as if the disk were full, which
    // gives a failure after a successful open.
    ASSERT_EQ(symlink("/dev/full", path.c_str()), 0);
    SetAuditLogging(true);
    ASSERT_EQ(OpenAuditLog(1), 1);
    vtsys::harness::clearShownMessageBoxes();
    for (int i = 0; i < 3; ++i) {
        send(0, std::string(5000, 'a'));
        // Flushing in each round makes the write fail three times, so that the single message box
        // below means something.
        FlushAuditLog();
    }
    // Each line is a tab, "ret = ", 5000 characters and a line feed: 5008. The failing log takes
    // nothing away from the macro.
    EXPECT_EQ(RecordedText().size(), 3 * (5000 + 8u));
    ASSERT_EQ(vtsys::harness::shownMessageBoxes().size(), 1u);
    EXPECT_NE(vtsys::harness::shownMessageBoxes()[0].text.find(path), std::string::npos);
    CloseAuditLog(1);
    unlink(path.c_str());
}

// A missing file gives 0, which none of the tests expects as a mode, so it shows up as a failure.
mode_t fileMode(const std::string& path)
{
    struct stat st { };
    return stat(path.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0;
}

// The log tells what the user did: it is the user's alone whatever the
// umask, a day's file that an older version left readable by all is
// tightened when it is opened again, and a closed log is read-only.
TEST_F(Recording, TheLogIsTheUsersAloneOpenAndClosed)
{
    CloseAuditLog(1);
    const std::string path = folder + "/" + todaysLogName();
    // With 022 a plainly created file would be readable by all, so 0600 below has to be set by the
    // program. The mask is global to the process and is put back at the end.
    const mode_t saved = umask(022);
    for (const bool existing : {false, true}) {
        unlink(path.c_str());
        if (existing) {
            std::ofstream(path) << "older line\r\n";
            chmod(path.c_str(), 0644);
        }
        SetAuditLogging(true);
        ASSERT_EQ(OpenAuditLog(1), 1);
        EXPECT_EQ(fileMode(path), 0600u) << "existing " << existing;
        CloseAuditLog(1);
        EXPECT_EQ(fileMode(path), 0400u) << "existing " << existing;
    }
    // Reopened the same day, the read-only log is written again.
    SetAuditLogging(true);
    ASSERT_EQ(OpenAuditLog(1), 1);
    EXPECT_EQ(fileMode(path), 0600u);
    // The 12 characters were written in the last pass of the loop. They are still in front after
    // two opens and a close, so changing the mode did not cost any content.
    EXPECT_EQ(readFile(path).substr(0, 12), "older line\r\n");
    umask(saved);
}

TEST_F(Recording, TheRecordTargetNamesTheMacroRunByNameOrTheOneRecorded)
{
    char name[MAX_PATH] = "untouched";
    SetRecordingFlag(0);
    EXPECT_EQ(CopyRecordTarget(reinterpret_cast<LPARAM>(name)), 0);
    // With neither recording nor a run there is no target: the answer is 0 and the buffer is not
    // written to.
    EXPECT_STREQ(name, "untouched");
    SetRecordedMacroName("Recorded");
    SetRunByNameMacro("RunByName");
    SetRecordingFlag(1);
    EXPECT_EQ(CopyRecordTarget(reinterpret_cast<LPARAM>(name)), 1);
    EXPECT_STREQ(name, "Recorded");
    // Both flags are set now, and the running macro wins over the one being recorded. A null
    // buffer is answered with 0, even with a target at hand.
    SetScriptRunFlag(1);
    EXPECT_EQ(CopyRecordTarget(reinterpret_cast<LPARAM>(name)), 1);
    EXPECT_STREQ(name, "RunByName");
    EXPECT_EQ(CopyRecordTarget(0), 0);
    SetScriptRunFlag(0);
}

// Quotes are doubled and the line feed becomes Chr(10) outside the literal. Otherwise the file
// name would end the string early and Kill("*") would be recorded as a statement of its own.
TEST_F(Recording, QuotedUserTextStaysInsideItsLiteral)
{
    const std::string file = "C:/a\"b\".tif\nKill(\"*\")";
    RecordStatement("VtOpen(%s)", KsBasicQuote(file).c_str());
    EXPECT_EQ(RecordedText(), "\tret = VtOpen(\"C:/a\"\"b\"\".tif\" & Chr(10) & \"Kill(\"\"*\"\")\")\n");
}

TEST_F(Recording, TheBuiltInFolderMovesToTheUsersDataWhenTheProgramFolderCannotBeWritten)
{
    CloseAuditLog(1);
    ResolveProgramPaths("/nonexistent-vistrel/program");
    // Asked for after the paths were resolved, because the answer depends on whether the program
    // folder can be written.
    programSettings().prfMacroLogDirectory = GetLogsFolder();
    SetAuditLogging(true);
    ASSERT_EQ(OpenAuditLog(1), 1);
    const std::string expected = std::string(std::getenv("XDG_DATA_HOME")) + "/VistrelPrime/Logs/" + todaysLogName();
    EXPECT_EQ(AuditLogFileName(), expected);
    CloseAuditLog(1);
    // The resolved paths are global to the process, so later tests need the real program folder
    // back.
    ResolveProgramPaths(testBinaryFolder());
}

// The built-in folder is the user's, and so is a stored setting that names
// the program folder's "Logs" (the built-in value of older settings); the
// preference shows the user's folder, not the program folder.
TEST_F(Recording, AStoredProgramFolderLogsFolderMeansTheUsersFolder)
{
    CloseAuditLog(1);
    const std::string expected = std::string(std::getenv("XDG_DATA_HOME")) + "/VistrelPrime/Logs/" + todaysLogName();
    // With start position 0, rfind can match only at the very beginning, so npos means that the
    // logs folder does not lie below the program folder.
    EXPECT_EQ(GetLogsFolder().rfind(GetProgramFolder(), 0), std::string::npos) << GetLogsFolder();
    programSettings().prfMacroLogDirectory = GetProgramFolder() + "Logs";
    SetAuditLogging(true);
    ASSERT_EQ(OpenAuditLog(1), 1);
    EXPECT_EQ(AuditLogFileName(), expected);
    CloseAuditLog(1);
    programSettings().prfMacroLogDirectory = GetLogsFolder();
}

// The whole path of a headless run: the INI file turns the log on, the frame
// opens it at start, and a tool's statements end up in today's log in order.
TEST(RecordingRun, StatementsOfAToolReachTodaysLogInOrder)
{
    const std::string programFolder = makeFolder("record-run");
    // The built-in log folder is the user's, not the program folder.
    const std::string logPath = std::string(std::getenv("XDG_DATA_HOME")) + "/VistrelPrime/Logs/" + todaysLogName();
    // Other tests write to this same file in the user's folder, so it is removed to leave this
    // run's steps alone in it.
    unlink(logPath.c_str());
    {
        // The inner scope closes the stream, so the setting is in the file before the frame reads
        // it.
        std::ofstream ini(programFolder + "/vtwin32.ini");
        ini << "[" << PREFERENCES_SECTION << "]\nMacroLogging=1\n";
    }
    ResolveProgramPaths(programFolder);
    programSettings() = ProgramSettings {};
    // A fresh installation: no stored preference overrides the INI file
    // (other tests of this process may have saved one).
    HKEY stored = nullptr;
    const std::string preferences = GetRegistrySubKey() + "\\" + PREFERENCES_SECTION;
    if (RegOpenKeyEx(HKEY_CURRENT_USER, preferences.c_str(), 0, KEY_ALL_ACCESS, &stored) == ERROR_SUCCESS) {
        RegDeleteValue(stored, "PrfMacroLogging");
        RegDeleteValue(stored, "PrfMacroLogDirectory");
        RegCloseKey(stored);
    }
    // Makes the test tool record its steps. It is unset right after the command, so that it does
    // not affect later tests.
    setenv("VTTESTTOOL_RECORD", "1", 1);
    HWND frame = CreateMainFrame(AppInstance());
    ASSERT_NE(frame, nullptr);
    EXPECT_TRUE(IsAuditLogOpen());
    struct stat logStat { };
    ASSERT_EQ(stat(logPath.c_str(), &logStat), 0);
    EXPECT_EQ(logStat.st_mode & 0777, 0600u);
    // Ties command 472 to the tool's module by hand, which lets ExecuteMenuItem find it without a
    // menu file.
    MenuItemEntry entry;
    entry.module = "vttesttool.dll";
    entry.number = 1;
    entry.commandId = 472;
    // A table another test left full or with this id would hide the entry.
    menuItemTable().reset();
    menuItemTable().entries.push_back(entry);
    EXPECT_EQ(ExecuteMenuItem(frame, 472, 0), 1);
    unsetenv("VTTESTTOOL_RECORD");
    FlushAuditLog();
    const std::string log = readFile(logPath);
    struct stat programLogs { };
    EXPECT_NE(stat((programFolder + "/Logs").c_str(), &programLogs), 0);
    std::vector<std::string> steps;
    // The log holds other lines too, such as its header, so the steps are picked by name.
    // Collecting them in file order lets one comparison check both presence and order.
    for (const auto& line : crlfLines(log))
        if (line.find("VtTestStep") != std::string::npos)
            steps.push_back(line.substr(24));
    EXPECT_EQ(steps, (std::vector<std::string> {"ret = VtTestStep(1)", "ret = VtTestStep(2)", "ret = VtTestStep(3)"}));

    // There is no fixture here to clean up, so the log, the menu and event tables, the loaded
    // tools, the frame, the settings and the paths are put back by hand for the tests that follow.
    CloseAuditLog(1);
    menuItemTable().reset();
    ClearToolEventTable();
    UnloadAllTools();
    destroyMainFrame(frame);
    programSettings() = ProgramSettings {};
    ResolveProgramPaths(testBinaryFolder());
}

} // namespace
