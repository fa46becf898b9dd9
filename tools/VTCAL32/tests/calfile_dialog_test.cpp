// The calibration file dialogs in the program: a file name of -1 (the
// tool's menu commands) asks the user; a cancelled dialog answers -12 and
// writes, reads and remembers nothing; a file chosen in the dialog is
// written, recorded with its path, and its folder becomes the dialogs'
// starting folder.
#include "calibration_in_program.h"
#include "vtproto/toolproto.h"
#include "vtutil/settings.h"

#include <vtsys/winreg.h>

#include "vtmcall32_commands.h"

#include <vtsys/harness.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace caldialogtest {
namespace {

using vtsys::harness::ShownFileDialog;

// Gives the whole content of the file, or the text <missing> when it cannot be opened, so a failed
// comparison shows an absent file apart from an empty one.
std::string readBytes(const std::string& path)
{
    // Binary mode keeps the CR LF pairs as they are in the file, which the searches for "\r\n"
    // rely on.
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return "<missing>";
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

class CalibrationFileDialogs : public CalibrationToolInProgram {
protected:
    void SetUp() override
    {
        // A fatal assertion inside startTool ends only that function; this wrapper ends SetUp as
        // well.
        ASSERT_NO_FATAL_FAILURE(startTool("Calibration"));
        // Starts from an empty list, so that the one calibration made below gives the count of 1
        // the tests expect.
        ASSERT_EQ(VtSCalDestroyEx(-3), 0);
        // The process id keeps two runs at the same time out of each other's folder.
        folder = std::filesystem::temp_directory_path().string() + "/vtcal32-dialogs-" + std::to_string(getpid());
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        // A calibrated image titled "Sample.tif".
        image = CorImgCreateEx(64, 48, 1, 1, 0);
        ASSERT_GE(image, 0);
        view = OpenImageWindow(nullptr, image, "Sample.tif", 0);
        ASSERT_NE(view, nullptr);
        ASSERT_GT(VtSCalCreate(), 0);
        ASSERT_EQ(VtSCalSetUnit(2.0f, 1.0f), 0);
        ASSERT_EQ(VtSCalSetName("Obj10"), 0);
        ASSERT_EQ(VtSCalSelect("Obj10"), 0);
        // Last in the setup, so that the dialogs and statements a test counts are its own.
        vtsys::harness::clearShownFileDialogs();
        ResetStatementBuffer();
    }
    void TearDown() override
    {
        // The responders capture locals of the test body by reference, and those are gone by now,
        // so the responder goes before anything else is called.
        vtsys::harness::setFileDialogResponder(nullptr);
        VtSCalDestroyEx(-3);
        closeTool();
        std::filesystem::remove_all(folder);
    }
    // A directory iterator gives its entries in no fixed order, so compare the whole list only
    // where at most one name is expected.
    std::vector<std::string> files() const
    {
        std::vector<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator(folder))
            names.push_back(e.path().filename().string());
        return names;
    }
    std::string folder;
    CORIMG image = -1;
    HWND view = nullptr;
};

TEST_F(CalibrationFileDialogs, ACancelledDialogAnswersMinus12AndWritesNothing)
{
    // The file has the name the dialog proposes, Sample with the extension cal, so that the
    // folder's listing stays at one name if nothing is written.
    const std::string old = "[SPATIAL]\r\nCalibName=old\r\nPixPerUnit=3, 3\r\n";
    std::ofstream(folder + "/Sample.cal", std::ios::binary) << old;
    std::vector<ShownFileDialog> shown;
    vtsys::harness::setFileDialogResponder([&](const ShownFileDialog& d) {
        shown.push_back(d);
        return std::vector<std::string> {};
    });
    struct Case {
        const char* name;
        LONG (*command)(const char*);
        bool save;
    };
    const Case cases[] = {
        {"VtCalSave", &VtCalSave, true},
        {"VtCalSaveAll", &VtCalSaveAll, true},
        {"VtCalLoad", &VtCalLoad, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The responder holds this same vector by reference; emptied here, a size of 1 means one
        // dialog for this command.
        shown.clear();
        LONG listed = 0;
        EXPECT_EQ(c.command("-1"), -12);
        // Fatal, because the lines below index the first element.
        ASSERT_EQ(shown.size(), 1u) << "one dialog";
        EXPECT_EQ(shown[0].save, c.save);
        EXPECT_EQ(shown[0].fileName, "Sample") << "the window's title without its extension";
        EXPECT_EQ(shown[0].defaultExtension, "cal");
        EXPECT_EQ(VtSCalGetLong(0, 0, &listed), 0);
        EXPECT_EQ(listed, 1) << "nothing read";
    }
    EXPECT_EQ(readBytes(folder + "/Sample.cal"), old);
    EXPECT_EQ(files(), std::vector<std::string> {"Sample.cal"}) << "nothing written";
    EXPECT_EQ(RecordedText(), "") << "nothing recorded";
    char remembered[MAX_PATH] = {};
    GetPrivateProfileString("Calibration", "CalibrationsFolder", "", remembered, sizeof remembered, ini.c_str());
    EXPECT_STRNE(remembered, (folder + "/").c_str()) << "the folder is not remembered";
}

TEST_F(CalibrationFileDialogs, AChosenFileIsWrittenRecordedAndItsFolderRemembered)
{
    const std::string path = folder + "/chosen.cal";
    vtsys::harness::setFileDialogResponder([&](const ShownFileDialog&) { return std::vector<std::string> {path}; });
    EXPECT_EQ(VtCalSave("-1"), 0);
    EXPECT_NE(readBytes(path).find("[SPATIAL]\r\nCalibName=Obj10\r\n"), std::string::npos) << readBytes(path);
    EXPECT_NE(RecordedText().find("VtCalSave(\"" + path + "\")"), std::string::npos) << RecordedText();
    // Drops the statement of the save, so that an empty text afterwards speaks for the load alone.
    ResetStatementBuffer();
    EXPECT_GT(VtCalLoad("-1"), 0);
    EXPECT_EQ(RecordedText(), "") << "a load records nothing";
    ASSERT_FALSE(vtsys::harness::shownFileDialogs().empty());
    // The last dialog is the one of the load; it starts where the save's file was chosen, with a
    // slash at the end of the folder.
    EXPECT_EQ(vtsys::harness::shownFileDialogs().back().initialDir, folder + "/") << "the folder of the last dialog";
}

// Before any dialog chose a folder, the first one starts in the user's data
// folder as the program names it.
TEST_F(CalibrationFileDialogs, TheFirstDialogStartsInTheUsersDataFolder)
{
    char data[REQ_TEXT_BUFFER_SIZE] = {};
    SendMessage(frame, MSG_APP_REQUEST, REQ_GET_DATA_PATH, reinterpret_cast<LPARAM>(data));
    ASSERT_NE(data[0], '\0');
    // A task of its own, made with the settings as a fresh start has them.
    auto proc = tool<ToolClientProc>("Task1ClientProc");
    ASSERT_NE(proc, nullptr);
    // The exit call comes before the settings are wiped, so whatever it may store is wiped with
    // them.
    proc(nullptr, 0, 1, TE_APP_EXIT, 0, 0);
    // A null key name deletes the whole section, not one entry.
    WritePrivateProfileString("Calibration", nullptr, nullptr, ini.c_str());
    // The same settings are cleared under the registry root; a root that does not open is passed
    // over.
    if (HKEY root = OpenRootKey(frame, 1, KEY_ALL_ACCESS)) {
        RegDeleteTree(root, "Calibration");
        CloseRootKey(root);
    }
    vtsys::harness::setFileDialogResponder([](const ShownFileDialog&) { return std::vector<std::string> {}; });
    EXPECT_EQ(VtCalLoad("-1"), -12);
    ASSERT_EQ(vtsys::harness::shownFileDialogs().size(), 1u);
    EXPECT_EQ(vtsys::harness::shownFileDialogs().back().initialDir, std::string(data));
}

// The path chosen in the dialog is recorded as a string literal of the
// macro language: a quote in a file name is doubled.
TEST_F(CalibrationFileDialogs, AChosenPathWithAQuoteIsRecordedAsALiteral)
{
    const std::string path = folder + "/say \"hi\".cal";
    std::string literal = "\"";
    // Doubles each quote and copies every other character: say "hi".cal becomes say ""hi"".cal,
    // and the quotes around the whole are added before and after the loop.
    for (char c : path)
        literal += c == '"' ? std::string("\"\"") : std::string(1, c);
    literal += "\"";
    vtsys::harness::setFileDialogResponder([&](const ShownFileDialog&) { return std::vector<std::string> {path}; });
    const struct {
        const char* command;
        LONG (*save)(const char*);
    } cases[] = {{"VtCalSave", &VtCalSave}, {"VtCalSaveAll", &VtCalSaveAll}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.command);
        // Emptied for each command, so that the second one cannot pass on the statement of the
        // first.
        ResetStatementBuffer();
        EXPECT_EQ(c.save("-1"), 0);
        EXPECT_NE(readBytes(path).find("CalibName=Obj10\r\n"), std::string::npos);
        EXPECT_NE(RecordedText().find(std::string(c.command) + "(" + literal + ")"), std::string::npos)
            << RecordedText();
    }
}

} // namespace
} // namespace caldialogtest
