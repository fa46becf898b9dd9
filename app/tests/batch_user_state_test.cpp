// What a run leaves of the user's: a batch run (VTWIN32 --headless -S FILE
// -M NAME) is nobody's session and leaves the user's settings and data as
// they were; the user's data lives in one folder, the scripts and the
// recovered images together.  Each run is a process of its own with a home,
// data, settings and runtime folder of its own.
#include "batch_run.h"
#include "folder_files.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <initializer_list>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using batch_run::Process;

// The folder name earlier versions kept the recovered images and the logs
// in, beside the data folder of the scripts.
constexpr const char* kEarlierFolder = "Vistrel Prime 6.1";

struct UserFolders {
    std::string root, home, data, config;
    std::vector<std::string> env;
};

UserFolders freshUser(const std::string& name)
{
    const char* base = std::getenv("VT_TEST_ROOT");
    UserFolders u;
    u.root = std::string(base && *base ? base : "/tmp") + "/user-state-" + std::to_string(getpid()) + "/" + name;
    fs::remove_all(u.root);
    u.home = u.root + "/home";
    u.data = u.root + "/data";
    u.config = u.root + "/config";
    for (const std::string& folder : {u.home, u.data, u.config, u.root + "/run"})
        fs::create_directories(folder);
    u.env = {"HOME=" + u.home, "XDG_DATA_HOME=" + u.data, "XDG_CONFIG_HOME=" + u.config,
        "VISTREL_RUNTIME_DIR=" + u.root + "/run"};
    return u;
}

std::string readText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// A macro request from vtmacro, a process of its own with the user's
// folders, to the program the user runs; retried (bounded) while the
// program is still starting.
std::string requestFromAnotherProcess(const UserFolders& u, const std::vector<std::string>& args)
{
    std::vector<std::string> all = {"VTMCALL32", "MacroExecFunction"};
    all.insert(all.end(), args.begin(), args.end());
    std::string out;
    for (int attempt = 0; attempt < 300; ++attempt) {
        Process peer("vtmacro", all, u.env);
        peer.wait();
        out = peer.output();
        if (out.rfind("result -1\n", 0) != 0)
            return out;
        usleep(100000);
    }
    return out;
}

// The user's settings file (VistrelPrime/vtwin32.ini below the settings
// folder) holding `text`.
void writeUserSettings(const UserFolders& u, const std::string& text)
{
    fs::create_directories(u.config + "/VistrelPrime");
    std::ofstream(u.config + "/VistrelPrime/vtwin32.ini", std::ios::binary) << text;
}

// Sub Main of `text`, written as `name`.vtm into the user's root and run as
// a batch run with the user's folders, exits 0 and prints each of `lines`;
// the settings folder, the data folder, each folder of `kept` and the
// macro file are byte for byte as they were before the run.
void expectBatchRunKeepsTheUsersState(const UserFolders& u, const std::string& name, const std::string& text,
    std::initializer_list<const char*> lines, const std::vector<std::string>& kept = {})
{
    const auto configBefore = filesBelow(u.config);
    const auto dataBefore = filesBelow(u.data);
    std::vector<std::map<std::string, std::string>> keptBefore;
    for (const std::string& folder : kept)
        keptBefore.push_back(filesBelow(folder));

    const std::string script = u.root + "/" + name + ".vtm";
    batch_run::writeText(script, text);
    Process batch("VTWIN32", {"--headless", "-S", script, "-M", "Main"}, u.env);
    ASSERT_EQ(batch.wait(), 0) << batch.output();
    for (const char* line : lines)
        EXPECT_NE(batch.output().find(line), std::string::npos) << line << batch.output();

    EXPECT_EQ(filesBelow(u.config), configBefore) << batch.output();
    EXPECT_EQ(filesBelow(u.data), dataBefore) << batch.output();
    for (size_t i = 0; i < kept.size(); ++i)
        EXPECT_EQ(filesBelow(kept[i]), keptBefore[i]) << kept[i] << "\n" << batch.output();
    EXPECT_EQ(readText(script), text);
}

// A batch run that changes the transfer settings, adds an area to the AOI
// list, counts and leaves the counting tool's data list open (the tool
// writes its settings and window places at the end) finds the user's
// settings file and data folder byte for byte as they were, and makes none.
TEST(BatchUserState, aBatchRunLeavesTheUsersSettingsAndDataAsTheyWere)
{
    const UserFolders u = freshUser("settings");
    writeUserSettings(u, "[DDEEXCEL]\r\nSheet=Lab\r\nTargetProgram=Excel\r\nProgramPath=\r\nAppend=1\r\n");
    fs::create_directories(u.data + "/VistrelPrime/Scripts");
    std::ofstream(u.data + "/VistrelPrime/Scripts/Mine.vtm", std::ios::binary) << "Sub Mine()\r\nEnd Sub\r\n";
    expectBatchRunKeepsTheUsersState(u, "batch",
        "Sub Main()\r\n"
        " Dim r(0 To 3) As Long, n As Long, h As Long, y As Integer, x As Integer\r\n"
        " Dim row(0 To 199) As Integer\r\n"
        " Print \"topic \" & VtDde(DDE_SET, \"topic\", \"Batch\")\r\n"
        " Print \"append \" & VtDde(DDE_SET, \"append\", \"2\")\r\n"
        " n = VtWsCreate(200, 100, 72, IMC_GRAY)\r\n"
        " r(0) = 0: r(1) = 0: r(2) = 200: r(3) = 100\r\n"
        " h = VtDocOpenVri(-3, 2, r(0))\r\n"
        " For y = 0 To 99\r\n"
        "  For x = 0 To 199\r\n"
        "   row(x) = 0\r\n"
        "   If x >= 20 And x <= 29 And y >= 20 And y <= 29 Then row(x) = 200\r\n"
        "  Next x\r\n"
        "  n = VtDocPutLine(h, y, row(0), 0)\r\n"
        " Next y\r\n"
        " n = VtDocCloseVri(h)\r\n"
        " r(0) = 10: r(1) = 10: r(2) = 60: r(3) = 40\r\n"
        " n = VtAoiCreateBox(r(0))\r\n"
        " Print \"add \" & VtAoiManager(AOIADD, \"batchArea\")\r\n"
        " n = VtBlbSetRange(100, 255)\r\n"
        " Print \"count \" & VtBlbCount()\r\n"
        " Print \"data \" & VtBlbShowData(1)\r\n"
        "End Sub\r\n",
        {"topic 0\n", "append 0\n", "add 0\n", "count 1\n", "data 0\n"});
}

// A batch run that ends with the local zoom window open (its zoom and
// cross changed, the window moved) after the dye and lens managers were
// chosen in and their folders set exits 0, finds the user's settings and
// data as they were, and leaves its macro file as it was.
TEST(BatchUserState, aBatchRunEndingWithTheDyeLensAndLocalZoomWindowsLeavesTheUsersStateAsItWas)
{
    const UserFolders u = freshUser("smalltools");
    writeUserSettings(u, "[DDEEXCEL]\r\nSheet=Lab\r\n");
    const std::string dyes = u.root + "/dyes/", lenses = u.root + "/lenses/";
    fs::create_directories(dyes);
    fs::create_directories(lenses);
    std::ofstream(dyes + "T520.vtd", std::ios::binary) << "[Definition]\r\nWavelength=520\r\n";
    std::ofstream(lenses + "Plan 10x.vtl", std::ios::binary)
        << "[LensDefinition]\r\nMagnification=10\r\nNumericAperture=0.25\r\nRefractiveIndex=1\r\n";
    const std::string text = "Sub Main()\r\n Dim s As String, n As Integer\r\n"
                             " Print \"dyes \" & VtDyeSetStr(\"\", DYE_FOLDER, \""
        + dyes + "\")\r\n Print \"lenses \" & VtLensSetStr(LENS_FOLDER, \"" + lenses
        + "\")\r\n s = \"T520\" & Space$(300)\r\n Print \"dye \" & VtDyeSelect(s)\r\n"
          " vtStrFixed = \"Plan 10x\"\r\n Print \"lens \" & VtLensSelect(vtStrFixed)\r\n"
          " n = VtWsCreate(64, 48, 72, IMC_GRAY)\r\n"
          " Print \"zoom \" & VtLocZoomShow(1)\r\n Print \"set \" & VtLocZoomSet(VT_LZ_ZOOM, 400)\r\n"
          " Print \"cross \" & VtLocZoomSet(VT_LZ_CROSS, 1)\r\n Print \"move \" & VtLocZoomMove(40, 50)\r\n"
          " Print \"pos \" & VtLocZoomSetPos(10, 10)\r\n"
          " n = 0\r\n Print \"open \" & VtLocZoomGet(102, n) & \" \" & n\r\n"
          "End Sub\r\n";
    expectBatchRunKeepsTheUsersState(u, "smalltools", text,
        {"dyes 0\n", "lenses 0\n", "dye 0\n", "lens 0\n", "zoom 0\n", "set 0\n", "cross 0\n", "move 0\n", "pos 0\n",
            "open 0 1\n"},
        {u.root + "/dyes", u.root + "/lenses"});
}

// A batch run that ends with the contrast dialog, the display range dialog
// and the colour channel sheet open (each keeps its place and settings as
// it closes at the program's end) exits 0, finds the user's settings and
// data as they were, and leaves its macro file as it was.
TEST(BatchUserState, aBatchRunEndingWithTheContrastRangeAndChannelWindowsLeavesTheUsersStateAsItWas)
{
    const UserFolders u = freshUser("contrasttools");
    writeUserSettings(u, "[DDEEXCEL]\r\nSheet=Lab\r\n");
    expectBatchRunKeepsTheUsersState(u, "contrasttools",
        "Sub Main()\r\n Dim n As Long, v As Long\r\n"
        " n = VtWsCreate(64, 48, 72, IMC_RGB)\r\n"
        " Print \"contrast \" & VtLutShow(1)\r\n"
        " Print \"range \" & VtDrShow(1)\r\n"
        " Print \"menu \" & VtAppMenuSelect(0, 0, \"Colour &Channels...\", MENU_NAME)\r\n"
        " Print \"sheet \" & VtAppWindow(\"Colour Channels\", v, 3)\r\n"
        "End Sub\r\n",
        {"contrast 0\n", "range 0\n", "menu 0\n", "sheet 0\n"});
}

// The user's scripts and the images a signal keeps are in one folder
// ($XDG_DATA_HOME/VistrelPrime), and nothing is made in a second one.
TEST(UserDataFolder, theRecoveredImagesAreBesideTheScripts)
{
    const UserFolders u = freshUser("recovery");
    Process program("VTWIN32", {"--headless"}, u.env);
    // A modified image: two frames, one deleted.
    ASSERT_EQ(requestFromAnotherProcess(u, {"23110", "i:64", "i:48", "i:72", "i:1", "i:2"}).substr(0, 9), "result 0\n")
        << program.output();
    ASSERT_EQ(requestFromAnotherProcess(u, {"23392", "i:0", "i:1"}).substr(0, 9), "result 0\n") << program.output();
    kill(program.pid(), SIGTERM);
    ASSERT_EQ(program.wait(), 0) << program.output();

    const std::string folder = u.data + "/VistrelPrime/";
    EXPECT_TRUE(fs::exists(folder + "Scripts/Default.vtm")) << program.output();
    std::vector<std::string> recovered;
    for (const auto& [path, bytes] : filesBelow(u.data))
        if (path.find("/Recovery/") != std::string::npos)
            recovered.push_back(path);
    ASSERT_EQ(recovered.size(), 1u) << program.output();
    EXPECT_EQ(recovered[0].rfind("VistrelPrime/Recovery/", 0), 0u) << recovered[0];
    EXPECT_EQ(fs::path(recovered[0]).filename(), "New000.tif");
    EXPECT_FALSE(fs::exists(u.data + "/" + kEarlierFolder)) << program.output();
}

// What an earlier version kept in the second folder (recovered images,
// audit logs) moves into the one folder at the user's next start; an entry
// whose name is taken there stays where it was, so nothing is lost or
// overwritten.  A batch run moves nothing.
TEST(UserDataFolder, anEarlierVersionsRecoveredImagesAndLogsMoveIntoTheOneFolder)
{
    const UserFolders u = freshUser("earlier");
    const std::string earlier = u.data + "/" + kEarlierFolder + "/";
    const std::string folder = u.data + "/VistrelPrime/";
    fs::create_directories(earlier + "Recovery/2020-01-02_03-04-05");
    fs::create_directories(earlier + "Logs");
    fs::create_directories(folder + "Logs");
    std::ofstream(earlier + "Recovery/2020-01-02_03-04-05/Cells.tif", std::ios::binary) << "old image";
    std::ofstream(earlier + "Logs/20200102.log", std::ios::binary) << "old log";
    std::ofstream(earlier + "Logs/20200103.log", std::ios::binary) << "earlier of the day";
    std::ofstream(folder + "Logs/20200103.log", std::ios::binary) << "this version's of the day";
    const auto before = filesBelow(u.data);

    const std::string script = u.root + "/batch.vtm";
    batch_run::writeText(script, "Sub Main()\r\n Print \"ran\"\r\nEnd Sub\r\n");
    Process batch("VTWIN32", {"--headless", "-S", script, "-M", "Main"}, u.env);
    ASSERT_EQ(batch.wait(), 0) << batch.output();
    EXPECT_EQ(filesBelow(u.data), before);

    Process program("VTWIN32", {"--headless"}, u.env);
    ASSERT_EQ(requestFromAnotherProcess(u, {"3170", "o:256"}).substr(0, 9), "result 0\n") << program.output();
    kill(program.pid(), SIGTERM);
    ASSERT_EQ(program.wait(), 0) << program.output();

    EXPECT_EQ(readText(folder + "Recovery/2020-01-02_03-04-05/Cells.tif"), "old image");
    EXPECT_EQ(readText(folder + "Logs/20200102.log"), "old log");
    EXPECT_EQ(readText(folder + "Logs/20200103.log"), "this version's of the day");
    EXPECT_EQ(readText(earlier + "Logs/20200103.log"), "earlier of the day");
    EXPECT_FALSE(fs::exists(earlier + "Recovery"));
    EXPECT_NE(program.output().find("20200103.log stays where it is"), std::string::npos) << program.output();
}

} // namespace
