// The output commands of the profile window's menu (data and statistics
// files, the clipboard, the data transfer) run on a profile of the tool
// built into this test: what each writes and the statement it records,
// and nothing recorded when the output failed.
#include "prof.h"
#include "prof_test_kit.h"
#include "tool_in_program.h"

#include "corimg.h"

#include <filesystem>

namespace proftest::output {
namespace {

// The fixture gives the output commands a small computed profile, and the tests run them directly
// through RunOutputCommand, without the menu. Each result is checked twice: by what reached the
// file or clipboard, and by the text in the statement buffer. That buffer is shared by all the
// commands of a test, so it is reset before a check that something was not recorded.
class OutputCommands : public ToolInProgram {
protected:
    OutputCommands()
        : ToolInProgram("VTPROF32")
    {
    }
    void SetUp() override
    {
        // A fatal failure inside openTool returns only from openTool; the wrapper stops SetUp as
        // well.
        ASSERT_NO_FATAL_FAILURE(openTool("LineProfile"));
        image = CorImgCreateEx(kWidth, kHeight, 1, IMC_GRAY, 0);
        ASSERT_GE(image, 0);
        CORAREA area = CorImgOpenArea(image, COR_ACCESS_READWRITE, nullptr);
        for (int y = 0; area && y < kHeight; ++y) {
            auto* row = static_cast<uint8_t*>(CorImgGetRowPtr(area, y));
            for (int x = 0; x < kWidth; ++x)
                row[x] = static_cast<uint8_t>((7 * x + 13 * y + (x * y) % 17) % 251);
        }
        if (area)
            CorImgCloseArea(area);
        view = OpenImageWindow(nullptr, image, nullptr, 0);
        ASSERT_NE(view, nullptr);
        task = std::make_unique<vtprof::ProfileTask>(frame);
        record.mainWindow = frame;
        record.imageWindow = view;
        ASSERT_EQ(vtprof::SetProfileImage(record.profile, image), vtprof::ProfileFault::None);
        // Both ends count: x 5 to 8 in row 7 are four samples, few enough to compare the whole
        // clipboard text.
        RECT line {5, 7, 8, 7};
        ASSERT_EQ(vtprof::SetProfilePath(record.profile, line), vtprof::ProfileFault::None);
        ASSERT_EQ(vtprof::ComputeProfile(record.profile), vtprof::ProfileFault::None);
        vtprof::ComputeProfileStats(record.profile);
        folder = batch_run::freshFolder("profile-output") + "/";
        // Statements recorded during the setup must not be found by the tests' searches.
        ResetStatementBuffer();
    }
    void TearDown() override
    {
        task.reset();
        CorImgControl(image, COR_CTL_SET_MODIFIED, 0, 0, nullptr);
        closeTool();
    }

    CORIMG image = -1;
    HWND view = nullptr;
    std::unique_ptr<vtprof::ProfileTask> task;
    vtprof::ProfileWindow record;
    std::string folder;
};

TEST_F(OutputCommands, AFileCommandRecordsItsSaveOnlyWhenTheFileWasWritten)
{
    struct Case {
        int command;
        unsigned fileBits;
        // The text starts with two blanks because the file form is searched with two after the
        // comma; the clipboard form has one.
        const char* flagText;
    };
    // The command chooses data or statistics and whether to append, fileBits the extras.
    // Statistics take no axis or coordinates, so 0xC00 adds nothing to 1106.
    const Case cases[] = {
        {1101, 0, "  S_DATA"},
        {1104, 0, "  S_DATA+S_APPEND"},
        {1101, 0x100, "  S_DATA+S_HEADER"},
        {1105, 0x300, "  S_STATS+S_HEADER+S_LEGEND"},
        {1106, 0xC00, "  S_STATS+S_APPEND"},
        {1101, 0xF00, "  S_DATA+S_HEADER+S_LEGEND+S_X_AXIS+S_COORDS"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flagText);
        task->fileBits = static_cast<WORD>(c.fileBits);
        const std::string file = folder + std::to_string(c.command) + ".hst";
        // 1101 runs three times on the same name; a file left by an earlier case would satisfy the
        // exists check.
        std::filesystem::remove(file);
        ResetStatementBuffer();
        EXPECT_EQ(vtprof::RunOutputCommand(*task, record, c.command, file), 0);
        EXPECT_TRUE(std::filesystem::exists(file));
        EXPECT_NE(RecordedText().find("VtProfSave(\"" + file + "\"," + c.flagText + ")"), std::string::npos)
            << RecordedText();
        // A file in a folder that is not there: -992, nothing written and
        // nothing recorded.
        ResetStatementBuffer();
        const std::string missing = folder + "none/" + std::to_string(c.command) + ".hst";
        EXPECT_EQ(vtprof::RunOutputCommand(*task, record, c.command, missing), -992);
        // The folder must stay absent for the later cases too, which count on the same path
        // failing.
        EXPECT_FALSE(std::filesystem::exists(folder + "none"));
        EXPECT_EQ(RecordedText().find("VtProfSave"), std::string::npos) << RecordedText();
    }
}

TEST_F(OutputCommands, TheClipboardAndTransferCommandsRecordWhatTheyDid)
{
    EXPECT_EQ(vtprof::RunOutputCommand(*task, record, 1107, ""), 0);
    EXPECT_NE(RecordedText().find("VtProfSave(\"\", S_CLIPBOARD)"), std::string::npos) << RecordedText();
    std::string text;
    if (OpenClipboard(frame)) {
        if (HANDLE h = GetClipboardData(CF_TEXT)) {
            // The text is copied into the string while the block is locked.
            text = static_cast<const char*>(GlobalLock(h));
            GlobalUnlock(h);
        }
        CloseClipboard();
    }
    // Pixel (5, 7) is 35 + 91 + 35 % 17 = 127, and (8, 7) is 56 + 91 + 56 % 17 = 152. If the
    // clipboard did not open, text is empty and this fails.
    EXPECT_EQ(text, "        127\r\n        141\r\n        155\r\n        152\r\n");
    // The transfer finds no program to take the data: nothing recorded.
    ResetStatementBuffer();
    task->transferBits = 0x102;
    EXPECT_EQ(vtprof::RunOutputCommand(*task, record, 1108, ""), -1);
    EXPECT_EQ(RecordedText().find("VtProfSave"), std::string::npos) << RecordedText();
    EXPECT_EQ(vtprof::SaveFlagText(0x102, false), "+S_STATS+S_HEADER");
    EXPECT_EQ(vtprof::SaveFlagText(0xF05, false), "+S_DATA+S_HEADER+S_LEGEND+S_X_AXIS+S_COORDS");
    // The same 0xF00 as above, but for statistics the axis and coordinates are left out.
    EXPECT_EQ(vtprof::SaveFlagText(0xF03, true), "+S_STATS+S_APPEND+S_HEADER+S_LEGEND");
}

} // namespace
} // namespace proftest::output
