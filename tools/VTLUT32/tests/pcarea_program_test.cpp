// The area table of pseudo-colour divisions in the program: VtPcSaveData
// records the statement that repeats it only when the table was written,
// says why when it was not, and leaves no temporary file of a clipboard
// copy behind, in the current folder or the user's data folder.
#include "clipboard_text.h"
#include "lut_fixture.h"

#include "area_oracle.h"

#include <vtsys/winuser.h>

#include <dirent.h>
#include <filesystem>
#include <unistd.h>

namespace luttest {
namespace {

constexpr LONG kHeader = 0x0100, kXAxis = 0x0400, kStats = 0x0002, kAppend = 0x0001, kClipboard = 0x0010;

class PcAreaInProgram : public LutInProgram {
protected:
    void SetUp() override
    {
        LutInProgram::SetUp();
        std::string pattern = areaoracle::scratch("XXXXXX");
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        folder = pattern + "/";
    }
    void TearDown() override
    {
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
        LutInProgram::TearDown();
    }

    std::string dataFolder() const
    {
        char path[REQ_TEXT_BUFFER_SIZE] = {};
        SendMessage(frame, MSG_APP_REQUEST, REQ_GET_DATA_PATH, reinterpret_cast<LPARAM>(path));
        return path;
    }

    std::string folder;
};

std::vector<std::string> temporaryFilesIn(const std::string& where)
{
    std::vector<std::string> names;
    if (DIR* d = opendir(where.c_str())) {
        while (const dirent* e = readdir(d))
            if (std::string(e->d_name).rfind("TEMP$$$", 0) == 0)
                names.push_back(e->d_name);
        closedir(d);
    }
    return names;
}

// A table that cannot be written is said, answered with the file error and
// not recorded (played back, the statement would fail again); the same
// table written records the statement with the flags it was written with.
TEST_F(PcAreaInProgram, onlyAWrittenTableIsRecorded)
{
    show(randomImage(IMC_GRAY, 20, 10));
    struct Row {
        const char* name;
        std::string path;
        LONG flags;
        LONG answer;
        std::string recorded; // "" nothing
    };
    const std::string good = folder + "areas.pc";
    const Row rows[] = {
        {"a folder that does not exist", folder + "none/areas.pc", kHeader, -3008, ""},
        {"a folder in place of the file", folder, kHeader | kXAxis, -3008, ""},
        {"a new file", good, kHeader | kXAxis, 0, "VtPcSaveData(\"" + good + "\", S_HEADER + S_X_AXIS)"},
        {"appended with statistics", good, kAppend | kStats, 0, "VtPcSaveData(\"" + good + "\", S_APPEND + S_STATS)"},
        {"no options", good, 0, 0, "VtPcSaveData(\"" + good + "\", 0)"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        ResetStatementBuffer();
        // A macro's command says it on the error output.
        testing::internal::CaptureStderr();
        EXPECT_EQ(VtPcSaveData(r.path.c_str(), r.flags), r.answer);
        const std::string said = testing::internal::GetCapturedStderr();
        const std::string recorded = RecordedText();
        if (r.recorded.empty()) {
            EXPECT_EQ(recorded, "");
            EXPECT_NE(said.find("VtPcSaveData: "), std::string::npos) << said;
            EXPECT_NE(said.find(r.path), std::string::npos) << said;
        } else {
            EXPECT_NE(recorded.find(r.recorded), std::string::npos) << recorded;
            EXPECT_EQ(said, "");
        }
    }
    EXPECT_FALSE(std::filesystem::exists(folder + "none"));
}

// The clipboard copy goes through a temporary file of the user's data
// folder that is gone afterwards; the current folder is never written.
TEST_F(PcAreaInProgram, aClipboardCopyLeavesNoTemporaryFile)
{
    show(randomImage(IMC_GRAY, 20, 10));
    char cwd[4096] = {};
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    ASSERT_EQ(chdir(folder.c_str()), 0);
    ResetStatementBuffer();
    const LONG r = VtPcSaveData("", kClipboard | kHeader);
    const std::string text = clipboardText();
    EXPECT_EQ(chdir(cwd), 0);
    EXPECT_EQ(r, 0);
    EXPECT_EQ(text.rfind("     下限値\t       上限値\t      絶対面積\t%% of total\r\n", 0), 0u) << text;
    EXPECT_TRUE(temporaryFilesIn(folder).empty());
    EXPECT_TRUE(temporaryFilesIn(dataFolder()).empty()) << dataFolder();
    EXPECT_EQ(RecordedText(), "") << "a macro's clipboard copy records nothing";
}

} // namespace
} // namespace luttest
