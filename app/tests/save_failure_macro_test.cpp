// Saves that fail, from BASIC macros run headless and from the program's
// frame while a session is recorded: VtWsSave on a full file system and
// into a folder that is not there answers the save's failure code, says
// why on the error output, keeps the file that was there and leaves no
// temporary file; a failed save records nothing and leaves the image
// unsaved.
#include "batch_run.h"
#include "small_disk.h"
#include "frame_fixture.h"
#include "model/record.h"
#include "ui/fileopen.h"

#include "corimg.h"
#include "vtmcall32.h"

#include <vtsys/harness.h>

#include <gtest/gtest.h>

#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

VT_EXPORT LONG VtWsSave(void);
VT_EXPORT LONG VtWsReload(void);
VT_EXPORT LONG VtAppMenuSelect(LONG first, LONG second, const char* text, LONG kind);

namespace save_failure_test {

std::string readBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

std::vector<std::string> namesIn(const std::string& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    return names;
}

using batch_run::freshFolder;

using batch_run::SmallDisk;

// The old file of the disk: 150,000 bytes that are no image.
const std::string& oldBytes()
{
    static const std::string bytes = [] {
        std::string b(150000, '\0');
        for (size_t i = 0; i < b.size(); ++i)
            b[i] = static_cast<char>(i * 7 % 251);
        return b;
    }();
    return bytes;
}

// VtWsSave of an image named into the place: a 400 x 400 grey image (a
// TIFF of 160,000 bytes and more) first saved where it fits, then named to
// the file of the case.  The macro prints "first", "name" and "save" with
// the answers.
std::string saveMacro(const std::string& roomy, const std::string& target)
{
    return "Sub Main()\r\n Dim doc As Long\r\n"
           " doc = VtWsCreate(400, 400, 72, IMC_GRAY)\r\n"
           " Show \"first\", VtWsSaveAs(\""
        + roomy + "/first.tif\", \"tif\")\r\n Show \"name\", VtWsChangeDescription(29, \"" + target
        + "\")\r\n Show \"save\", VtWsSave()\r\nEnd Sub\r\n";
}

TEST(SaveFailureMacro, VtWsSaveAnswersTheFailureSaysWhyAndKeepsTheOldFile)
{
    const std::string roomy = freshFolder("roomy");
    const std::string disk = freshFolder("disk");
    const std::string missing = freshFolder("missing");
    std::filesystem::remove(missing);
    struct Case {
        const char* name;
        std::string body;
        const char* out;
        const char* err; // a part of the error output, "" for none
        bool needsDisk;
    };
    const std::vector<Case> cases = {
        {"Written", saveMacro(roomy, roomy + "/again.tif"), "first 0\nname 0\nsave 0\n", "", false},
        {"FullDisk", saveMacro(roomy, disk + "/old.tif"), "first 0\nname 0\nsave -1\n", "write error", true},
        {"FolderGone", saveMacro(roomy, missing + "/lost.tif"), "first 0\nname 0\nsave -5\n",
            "lost.tif: the file cannot be created", false},
        {"NoImage", "Sub Main()\r\n Show \"save\", VtWsSave()\r\nEnd Sub\r\n", "save -6\n",
            "VtWsSave: no image to save (no image window is open) (-6)", false},
        {"NoName",
            "Sub Main()\r\n Dim doc As Long\r\n doc = VtWsCreate(8, 8, 72, IMC_GRAY)\r\n"
            " Show \"save\", VtWsSave()\r\nEnd Sub\r\n",
            "save -5\n", "it has no file name yet", false},
        {"TooManyArguments",
            "Sub Main()\r\n Dim doc As Long\r\n doc = VtWsCreate(8, 8, 72, IMC_GRAY)\r\n"
            " Show \"save\", VtWsSave(1)\r\nEnd Sub\r\n",
            "", "Too many arguments to 'VtWsSave'", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SmallDisk small(disk, "256k");
        if (c.needsDisk) {
            if (!small.mounted()) {
                std::fprintf(stderr, "skipped case %s: %s\n", c.name, small.reason().c_str());
                continue;
            }
            std::ofstream(disk + "/old.tif", std::ios::binary) << oldBytes();
        }
        const batch_run::Outcome o = batch_run::runMacro("Main", c.body);
        EXPECT_EQ(o.status, std::string(c.out).empty() ? 3 : 0) << o.err;
        EXPECT_EQ(o.out, c.out) << o.err;
        if (*c.err) {
            EXPECT_EQ(batch_run::occurrences(o.err, c.err), 1u) << "said once\n" << o.err;
        }
        if (c.needsDisk) {
            EXPECT_EQ(readBytes(disk + "/old.tif"), oldBytes()) << "the old file is kept";
            EXPECT_EQ(namesIn(disk), std::vector<std::string> {"old.tif"}) << "no temporary file is left";
        }
    }
    EXPECT_TRUE(std::filesystem::exists(roomy + "/again.tif"));
    EXPECT_FALSE(std::filesystem::exists(missing));
}

// While a session is recorded: a save (or reload) that failed records nothing and the
// image stays unsaved, through the macro command and through File Save
// alike; a save that worked records VtWsSave().
class SaveFailureRecorded : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(openImageFrame(frame));
        ASSERT_EQ(InitIpcPrivate(frame, nullptr), 1);
        folder = freshFolder("recorded");
        image = CorImgCreate(40, 30, IMC_GRAY, 0);
        ASSERT_GE(image, 0);
        view = OpenImageWindow(nullptr, image, "New000", 0);
        ASSERT_NE(view, nullptr);
        SetRecordingFlag(1);
        ResetStatementBuffer();
        vtsys::harness::clearShownMessageBoxes();
    }
    void TearDown() override
    {
        SetRecordingFlag(0);
        if (IsWindow(view))
            VtDocClose(view);
        // The transport holds one main window per process: the next test
        // takes its own.
        CloseIpc();
        closeMainFrame(frame);
    }
    // Names the image as a file of its own and marks it changed.
    void nameAndChange(const std::string& path)
    {
        CorImgControl(image, COR_CTL_SET_FILE_NAME, 0, 0, const_cast<char*>(path.c_str()));
        CorImgControl(image, COR_CTL_SET_FORMAT, 0, 0, const_cast<char*>("tif,0"));
        CorImgControl(image, COR_CTL_SET_MODIFIED, 1, 0, nullptr);
    }
    LONG modified() const
    {
        LONG flag = -1;
        CorImgControl(image, COR_CTL_MODIFIED, 0, 0, &flag);
        return flag;
    }

    HWND frame = nullptr;
    HWND view = nullptr;
    CORIMG image = -1;
    std::string folder;
};

TEST_F(SaveFailureRecorded, AFailedSaveRecordsNothingAndLeavesTheImageUnsaved)
{
    nameAndChange(folder + "/gone/a.tif");
    EXPECT_EQ(VtWsSave(), -5);
    EXPECT_EQ(RecordedText().find("VtWsSave"), std::string::npos) << RecordedText();
    EXPECT_EQ(modified(), 1);
    // The same command chosen by a macro as a menu item.
    EXPECT_EQ(VtAppMenuSelect(104, 0, nullptr, 1), -5);
    EXPECT_EQ(RecordedText().find("VtWsSave"), std::string::npos) << RecordedText();
    EXPECT_EQ(modified(), 1);

    // File Save, as the user chooses it: the failure is shown, and again
    // nothing is recorded.
    SendMessage(frame, WM_COMMAND, 104, 0);
    EXPECT_EQ(vtsys::harness::shownMessageBoxes().size(), 1u);
    EXPECT_EQ(RecordedText().find("VtWsSave"), std::string::npos) << RecordedText();
    EXPECT_EQ(modified(), 1);

    // A reload from a file that is not there fails the same way: the image
    // keeps its changes and nothing is recorded.
    EXPECT_EQ(VtWsReload(), -1);
    EXPECT_EQ(RecordedText().find("VtWsReload"), std::string::npos) << RecordedText();
    EXPECT_EQ(modified(), 1);

    nameAndChange(folder + "/a.tif");
    EXPECT_EQ(VtWsSave(), 0);
    EXPECT_NE(RecordedText().find("VtWsSave()"), std::string::npos) << RecordedText();
    EXPECT_EQ(modified(), 0);
    EXPECT_TRUE(std::filesystem::exists(folder + "/a.tif"));
}

} // namespace save_failure_test
