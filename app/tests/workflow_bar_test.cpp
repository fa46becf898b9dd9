// The floating workflow toolbar window, driven headless as a user would:
// toolbar files written by the toolbar definition, the generated macro file
// read back, buttons clicked, the selected button dragged in edit mode.  A
// stand-in for the macro host records what the window loads and runs.
#include "ui/workflow_bar.h"

#include "batch_run.h"
#include "frame_fixture.h"
#include "model/record.h"
#include "model/settings.h"
#include "model/workflow_script.h"

#include <vtsys/harness.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>
#include <vector>

namespace workflow_bar {

namespace fs = std::filesystem;
namespace hx = vtsys::harness;

struct FakeHost {
    bool accept = true;
    std::vector<std::string> opened, runs;
    int closes = 0;
    std::string scriptAtOpen; // the generated file's text when it was loaded
};
FakeHost g_host;

LONG fakeOpen(const char* path)
{
    g_host.opened.push_back(path);
    std::ifstream in(path, std::ios::binary);
    g_host.scriptAtOpen.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return g_host.accept ? 1 : 0;
}
LONG fakeRun(const char* sub)
{
    g_host.runs.push_back(sub);
    return 1;
}
void fakeClose()
{
    ++g_host.closes;
}
const WorkflowScriptHost kFakeHost = {&fakeOpen, &fakeRun, &fakeClose};

struct ButtonSpec {
    const char* macro;
    const char* body; // the statements between the Sub line and End Sub
    int width = 80;
    int height = 24;
};

std::vector<fs::path> filesIn(const fs::path& dir)
{
    std::vector<fs::path> out;
    for (const auto& e : fs::directory_iterator(dir))
        out.push_back(e.path());
    return out;
}

class WorkflowBarTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(openMainFrame(frame));
        dir = fs::temp_directory_path() / ("vt_workflow_test_" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir / "tmp");
        fs::create_directories(dir / "bars");
        if (const char* old = std::getenv("TMPDIR"))
            savedTmp = old, hadTmp = true;
        ::setenv("TMPDIR", (dir / "tmp").c_str(), 1);
        savedCurrent = programSettings().currentToolbar;
        g_host = FakeHost {};
        SetWorkflowScriptHost(&kFakeHost);
        hx::clearShownMessageBoxes();
        SetRecordingFlag(1);
        ResetStatementBuffer();
    }
    void TearDown() override
    {
        SetRecordingFlag(0);
        ResetStatementBuffer();
        MainFloatingToolbar().Destroy();
        bar.reset();
        SetWorkflowScriptHost(nullptr);
        hx::setMessageBoxResponder(nullptr);
        programSettings().currentToolbar = savedCurrent;
        if (hadTmp)
            ::setenv("TMPDIR", savedTmp.c_str(), 1);
        else
            ::unsetenv("TMPDIR");
        closeMainFrame(frame);
        std::error_code ec;
        fs::remove_all(dir, ec);
    }

    // A toolbar file of the buttons; the old layout (version 0x05000000)
    // keeps each macro's body alone.
    fs::path writeToolbar(const std::string& name, const std::vector<ButtonSpec>& specs, bool old = false,
        const std::string& title = "Cell counting")
    {
        WorkflowToolbarDef def;
        def.title = title;
        for (const ButtonSpec& s : specs) {
            auto b = std::make_unique<CKsToolbarBtnDef>();
            b->label = s.macro;
            b->description = std::string("Runs ") + s.macro;
            if (old) {
                const std::string body = s.body;
                b->functionCode.assign(body.begin(), body.end());
                b->functionName = s.macro;
            } else {
                const std::string code = std::string("Sub ") + s.macro + "()\r\n" + s.body + "\r\nEnd Sub\r\n";
                b->SetFunctionFromText(code.data(), code.size(), s.macro);
            }
            b->SetWidth(s.width);
            b->height = s.height;
            def.AddButton(std::move(b));
        }
        std::vector<uint8_t> bytes = def.toBytes();
        if (old) {
            const uint32_t v = kToolbarOldVersion;
            for (int i = 0; i < 4; ++i)
                bytes[4 + static_cast<size_t>(i)] = static_cast<uint8_t>(v >> (8 * i));
        }
        const fs::path file = dir / "bars" / name;
        std::ofstream(file, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        return file;
    }

    CDlgToolbar& open(const fs::path& file)
    {
        bar = std::make_unique<CDlgToolbar>();
        bar->toolbarPath = file.string();
        result = bar->CreateWorkflowToolbarWindow(frame);
        return *bar;
    }

    static std::string readText(const fs::path& p)
    {
        std::ifstream in(p, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    HWND frame = nullptr;
    fs::path dir;
    std::unique_ptr<CDlgToolbar> bar;
    int result = -1;
    std::string savedTmp, savedCurrent;
    bool hadTmp = false;
};

// Three buttons sharing one macro run three subs of their own, _1 to _3,
// each the macro's text under its new name, after Option Explicit.
TEST_F(WorkflowBarTest, ButtonsSharingAMacroGetNumberedSubs)
{
    const fs::path file
        = writeToolbar("count.vtt", {{"Count", " Print 1"}, {"Count", " Print 1"}, {"Count", " Print 1"}});
    CDlgToolbar& b = open(file);
    ASSERT_EQ(result, 1);
    ASSERT_EQ(g_host.opened.size(), 1u);
    EXPECT_EQ(g_host.opened[0], b.scriptPath);
    const std::string sub = " Print 1\r\nEnd Sub\r\n\r\n";
    EXPECT_EQ(g_host.scriptAtOpen,
        "Option Explicit\r\n\r\n"
        "sub Count_1\r\n"
            + sub + "sub Count_2\r\n" + sub + "sub Count_3\r\n" + sub);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(b.definition()->buttons[static_cast<size_t>(i)]->runName, "Count_" + std::to_string(i + 1));
}

// A toolbar file of the old version keeps only the macro bodies: the sub
// line is written before each.
TEST_F(WorkflowBarTest, OldVersionFilesGetTheirSubLinesWritten)
{
    const fs::path file = writeToolbar("old.vtt", {{"Grab", " VtAcqSnap()"}, {"Save", " Print \"s\""}}, true);
    open(file);
    ASSERT_EQ(result, 1);
    EXPECT_EQ(g_host.scriptAtOpen,
        "Option Explicit\r\n\r\n"
        "sub Grab_1\r\n VtAcqSnap()\r\n"
        "sub Save_2\r\n Print \"s\"\r\n");
}

// The generated file gets a name of its own in the user's temporary
// folder: never a numbered copy beside the toolbar file, never a file that
// already carries the toolbar's name.  Opening the same toolbar twice
// leaves one generated file, and closing the window leaves none.
TEST_F(WorkflowBarTest, TheGeneratedFileIsUniqueAndLivesWithTheWindow)
{
    const fs::path file = writeToolbar("lab.vtt", {{"Count", " Print 1"}});
    const fs::path squatter = dir / "tmp" / "lab.vtm";
    std::ofstream(squatter) << "someone else's";
    CDlgToolbar& b = open(file);
    ASSERT_EQ(result, 1);
    const std::string first = b.scriptPath;
    EXPECT_EQ(fs::path(first).parent_path(), dir / "tmp");
    EXPECT_NE(fs::path(first), squatter);
    EXPECT_EQ(fs::path(first).extension(), ".vtm");
    EXPECT_EQ(fs::path(first).filename().string().rfind("lab", 0), 0u) << first;

    ASSERT_EQ(b.CreateWorkflowToolbarWindow(frame), 1);
    EXPECT_FALSE(fs::exists(first));
    EXPECT_TRUE(fs::exists(b.scriptPath));
    EXPECT_EQ(filesIn(dir / "tmp").size(), 2u) << "the squatter and one generated file";
    EXPECT_EQ(filesIn(dir / "bars").size(), 1u) << "nothing beside the toolbar file";
    EXPECT_EQ(readText(squatter), "someone else's");

    const std::string second = b.scriptPath;
    const int closesBefore = g_host.closes;
    SendMessage(b.hwnd(), WM_COMMAND, IDCANCEL, 0);
    EXPECT_EQ(b.hwnd(), nullptr);
    EXPECT_FALSE(fs::exists(second));
    EXPECT_EQ(g_host.closes, closesBefore + 1);
    EXPECT_EQ(filesIn(dir / "tmp").size(), 1u);
}

// A temporary folder that cannot be written: the window still comes, the
// script cannot be loaded, the user hears so and the window closes.
TEST_F(WorkflowBarTest, AnUnwritableTemporaryFolderEndsInTheScriptMessage)
{
    fs::create_directories(dir / "locked");
    fs::permissions(dir / "locked", fs::perms::owner_read | fs::perms::owner_exec);
    ::setenv("TMPDIR", (dir / "locked").c_str(), 1);
    // With rights that write anywhere, a folder of the kernel's takes no
    // files either.
    if (::access((dir / "locked").c_str(), W_OK) == 0)
        ::setenv("TMPDIR", "/proc", 1);
    const fs::path file = writeToolbar("lab.vtt", {{"Count", " Print 1"}});
    open(file);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(bar->hwnd(), nullptr);
    EXPECT_TRUE(g_host.opened.empty());
    ASSERT_EQ(hx::shownMessageBoxes().size(), 1u);
    EXPECT_EQ(hx::shownMessageBoxes()[0].text, "The workflow toolbar script cannot be loaded.");
    EXPECT_EQ(hx::shownMessageBoxes()[0].caption, "MyToolbar") << "the caption before the layout";
    fs::permissions(dir / "locked", fs::perms::owner_all);
}

// The macro host refusing the script: string 13984, no window, and the
// generated file removed.
TEST_F(WorkflowBarTest, AScriptTheHostRefusesClosesTheWindow)
{
    g_host.accept = false;
    const fs::path file = writeToolbar("lab.vtt", {{"Count", " Print 1"}});
    open(file);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(bar->hwnd(), nullptr);
    ASSERT_EQ(hx::shownMessageBoxes().size(), 1u);
    EXPECT_EQ(hx::shownMessageBoxes()[0].text, "The workflow toolbar script cannot be loaded.");
    EXPECT_EQ(hx::shownMessageBoxes()[0].type & MB_ICONMASK, static_cast<UINT>(MB_ICONWARNING));
    EXPECT_TRUE(filesIn(dir / "tmp").empty());
}

// A toolbar file that is not there (or not a toolbar) gives no window and
// writes nothing.
TEST_F(WorkflowBarTest, AnUnreadableToolbarFileGivesNoWindow)
{
    open(dir / "bars" / "none.vtt");
    EXPECT_EQ(result, 0);
    EXPECT_EQ(bar->hwnd(), nullptr);
    std::ofstream(dir / "bars" / "junk.vtt") << "not a toolbar";
    open(dir / "bars" / "junk.vtt");
    EXPECT_EQ(result, 0);
    EXPECT_TRUE(filesIn(dir / "tmp").empty());
    EXPECT_TRUE(g_host.opened.empty());
}

// Each button runs its own sub; the window's caption is the toolbar's
// title, the buttons stand in a column 10 pixels apart and the window fits
// them as the layout rule says.
TEST_F(WorkflowBarTest, ButtonsRunTheirSubsAndStandInAColumn)
{
    const fs::path file = writeToolbar(
        "lab.vtt", {{"Snap", " Print 1", 90, 24}, {"Count", " Print 2", 120, 30}, {"Snap", " Print 3", 60, 20}});
    CDlgToolbar& b = open(file);
    ASSERT_EQ(result, 1);
    char caption[64] = {};
    GetWindowText(b.hwnd(), caption, sizeof caption);
    EXPECT_STREQ(caption, "Cell counting");
    ASSERT_EQ(b.buttonCount(), 3);
    const int heights[] = {24, 30, 20};
    int y = 10;
    for (int i = 0; i < 3; ++i) {
        HWND button = b.buttonWindow(i);
        EXPECT_EQ(GetDlgCtrlID(button), 10000 + i);
        RECT r {};
        GetWindowRect(button, &r);
        MapWindowPoints(nullptr, b.hwnd(), reinterpret_cast<POINT*>(&r), 2);
        EXPECT_EQ(r.left, 10) << i;
        EXPECT_EQ(r.top, y) << i;
        EXPECT_EQ(r.bottom - r.top, heights[i]) << i;
        y += heights[i] + 10;
    }
    RECT w {};
    GetWindowRect(b.hwnd(), &w);
    EXPECT_EQ(w.right - w.left, 120 + 2 * GetSystemMetrics(SM_CXDLGFRAME) + 20);
    EXPECT_EQ(w.bottom - w.top,
        (24 + 30 + 20) + GetSystemMetrics(SM_CYCAPTION) + GetSystemMetrics(SM_CYDLGFRAME) + 3 * 10 + 20);

    SendMessage(b.buttonWindow(1), BM_CLICK, 0, 0);
    SendMessage(b.buttonWindow(2), BM_CLICK, 0, 0);
    SendMessage(b.buttonWindow(0), BM_CLICK, 0, 0);
    EXPECT_EQ(g_host.runs, (std::vector<std::string> {"Count_2", "Snap_3", "Snap_1"}));
    EXPECT_EQ(SendMessage(b.buttonWindow(0), BM_GETSTATE, 0, 0) & BST_PUSHED, 0) << "released after the run";
}

// The window comes back where the user left it.
TEST_F(WorkflowBarTest, ThePlacementIsKeptBetweenWindows)
{
    const fs::path file = writeToolbar("lab.vtt", {{"Count", " Print 1"}});
    CDlgToolbar& b = open(file);
    ASSERT_EQ(result, 1);
    SetWindowPos(b.hwnd(), nullptr, 321, 123, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    b.Destroy();
    ASSERT_EQ(b.CreateWorkflowToolbarWindow(frame), 1);
    RECT r {};
    GetWindowRect(b.hwnd(), &r);
    EXPECT_EQ(r.left, 321);
    EXPECT_EQ(r.top, 123);
}

// The main frame's command 664 shows the current toolbar and closes it
// again; each records VtToolbarShow.
TEST_F(WorkflowBarTest, TheFrameCommandTogglesTheToolbarAndRecordsIt)
{
    programSettings().currentToolbar = writeToolbar("lab.vtt", {{"Count", " Print 1"}}).string();
    hx::chooseMenuItem(frame, 664);
    hx::pumpPending();
    ASSERT_TRUE(FloatingToolbarExists());
    const std::string script = MainFloatingToolbar().scriptPath;
    EXPECT_TRUE(fs::exists(script));
    hx::chooseMenuItem(frame, 664);
    hx::pumpPending();
    EXPECT_FALSE(FloatingToolbarExists());
    EXPECT_FALSE(fs::exists(script));
    const std::string recorded = RecordedText();
    EXPECT_EQ(recorded, "\tret = VtToolbarShow(1)\n\tret = VtToolbarShow(0)\n");

    // The recorded statements replay headless: each answers 0, and the
    // window and its file come and go again.
    std::string replay = "Sub ReplayToolbar()\r\n Dim ret As Long\r\n VtToolbarSelect(\""
        + programSettings().currentToolbar + "\")\r\n";
    for (size_t at = 0, next; at < recorded.size(); at = next + 1) {
        next = recorded.find('\n', at);
        replay += recorded.substr(at, next - at) + "\r\n Print ret\r\n";
    }
    replay += "End Sub\r\n";
    const batch_run::Outcome o = batch_run::runMacro("ReplayToolbar", replay);
    EXPECT_EQ(o.status, 0) << o.err;
    EXPECT_EQ(o.out, " 0 \n 0 \n") << o.err;
    EXPECT_TRUE(filesIn(dir / "tmp").empty());
}

// ---- Edit mode -------------------------------------------------------------------

// The toolbar editor's preview: a press posts the button's command to the
// parent and runs nothing; the selected button gets the blue frame.
TEST_F(WorkflowBarTest, EditModeSelectsInsteadOfRunning)
{
    const fs::path file = writeToolbar("lab.vtt", {{"A", " Print 1"}, {"B", " Print 2"}});
    WorkflowToolbarDef def;
    ASSERT_EQ(def.LoadWorkflowToolbar(nullptr, file.string().c_str()), 1);
    CDlgToolbar preview(frame);
    ASSERT_TRUE(preview.CreateEditWindow(frame, &def));
    EXPECT_TRUE(g_host.opened.empty());
    EXPECT_TRUE(filesIn(dir / "tmp").empty());
    SendMessage(preview.buttonWindow(1), BM_CLICK, 0, 0);
    EXPECT_TRUE(g_host.runs.empty());
    EXPECT_EQ(preview.pressedId, 10001);
    MSG m {};
    bool posted = false;
    while (PeekMessage(&m, frame, WM_COMMAND, WM_COMMAND, PM_REMOVE))
        posted = posted || LOWORD(m.wParam) == 10001;
    EXPECT_TRUE(posted);

    preview.SelectToolbarButton(1);
    UpdateWindow(preview.hwnd());
    RECT r {};
    GetWindowRect(preview.buttonWindow(1), &r);
    MapWindowPoints(nullptr, preview.hwnd(), reinterpret_cast<POINT*>(&r), 2);
    EXPECT_EQ(preview.selectionFrame.left, r.left - 6);
    EXPECT_EQ(preview.selectionFrame.bottom, r.bottom + 6);
    EXPECT_EQ(hx::readPixel(preview.hwnd(), r.left - 3, (r.top + r.bottom) / 2), RGB(0, 0, 255));
}

struct DragCase {
    int buttons;
    int selected;
    int zones;         // drop zones offered
    int zone;          // the one dropped on
    const char* order; // the labels afterwards
};

class WorkflowDrag : public WorkflowBarTest, public ::testing::WithParamInterface<DragCase> { };

// Dragging the blue frame: the zones offered leave out the places next to
// the selection, and a drop moves the button into the gap of its zone.
TEST_P(WorkflowDrag, DropsMoveTheSelectedButtonIntoTheGap)
{
    const DragCase& c = GetParam();
    std::vector<ButtonSpec> specs;
    static const char* kNames[] = {"A", "B", "C", "D"};
    for (int i = 0; i < c.buttons; ++i)
        specs.push_back({kNames[i], " Print 1"});
    const fs::path file = writeToolbar("drag.vtt", specs);
    WorkflowToolbarDef def;
    ASSERT_EQ(def.LoadWorkflowToolbar(nullptr, file.string().c_str()), 1);
    CDlgToolbar preview(frame);
    ASSERT_TRUE(preview.CreateEditWindow(frame, &def));
    preview.SelectToolbarButton(c.selected);
    UpdateWindow(preview.hwnd());
    const RECT frameRect = preview.selectionFrame;
    // The frame's edge, outside the button itself.
    hx::mouseDown(preview.hwnd(), frameRect.left + 2, frameRect.top + 2);
    hx::pumpPending();
    if (c.zones == 0) {
        EXPECT_FALSE(preview.dragging);
        return;
    }
    ASSERT_TRUE(preview.dragging);
    ASSERT_EQ(static_cast<int>(preview.dropZones.size()), c.zones);
    const RECT z = preview.dropZones[static_cast<size_t>(c.zone)];
    hx::mouseMove(preview.hwnd(), 3, (z.top + z.bottom) / 2, MK_LBUTTON);
    hx::pumpPending();
    EXPECT_EQ(preview.dropZone, c.zone);
    hx::mouseUp(preview.hwnd(), 3, (z.top + z.bottom) / 2);
    hx::pumpPending();
    EXPECT_FALSE(preview.dragging);
    std::string order;
    for (const auto& b : def.buttons)
        order += b->label;
    EXPECT_EQ(order, c.order);
    EXPECT_EQ(def.buttons[static_cast<size_t>(preview.selected)]->label, std::string(kNames[c.selected]));
}

INSTANTIATE_TEST_SUITE_P(Zones, WorkflowDrag,
    ::testing::Values(DragCase {1, 0, 0, 0, "A"}, // a single button does not drag
        DragCase {3, 0, 2, 0, "BAC"},             // below B
        DragCase {3, 0, 2, 1, "BCA"},             // below C
        DragCase {3, 2, 2, 0, "CAB"},             // above the first
        DragCase {3, 2, 2, 1, "ACB"},             // below A
        DragCase {3, 1, 2, 0, "BAC"},             // above the first
        DragCase {3, 1, 2, 1, "ACB"},             // below C
        DragCase {4, 1, 3, 2, "ACDB"}));          // below D

// ---- From a macro run headless ----------------------------------------------------

// VtToolbarShow before any toolbar is chosen is refused; with one chosen it
// opens and closes the window (a file that cannot be read shows nothing),
// and the generated file does not outlive the run.
TEST_F(WorkflowBarTest, TheMacroCommandsShowAndCloseTheToolbar)
{
    const fs::path file = writeToolbar("macro bar.vtt", {{"Count", " Print 1"}, {"Count", " Print 2"}});
    const batch_run::Outcome o = batch_run::runMacro("ToolbarCalls",
        "Sub ToolbarCalls()\r\n"
        " Show \"none\", VtToolbarShow(1)\r\n"
        " Show \"missing\", VtToolbarSelect(\""
            + (dir / "bars" / "none.vtt").string()
            + "\")\r\n"
              " Show \"shown\", VtToolbarShow(1)\r\n"
              " Show \"select\", VtToolbarSelect(\""
            + file.string()
            + "\")\r\n"
              " Show \"shown\", VtToolbarShow(1)\r\n"
              " Show \"again\", VtToolbarShow(1)\r\n"
              // One generated file while the window is up.
              " Dim f As String: f = Dir(\""
            + (dir / "tmp").string()
            + "/*.vtm\")\r\n"
              " Print \"[\" & Left$(f, 10) & \"]\": f = Dir(): Print \"[\" & f & \"]\"\r\n"
              " Show \"closed\", VtToolbarShow(0)\r\n"
              " Show \"closed\", VtToolbarShow(0)\r\n"
              " Show \"shown\", VtToolbarShow(1)\r\n"
              "End Sub\r\n");
    EXPECT_EQ(o.status, 0) << o.err;
    EXPECT_EQ(o.out,
        "none -6\nmissing 0\nshown 0\nselect 0\nshown 0\nagain 0\n[macro bar-]\n[]\nclosed 0\nclosed 0\nshown 0\n")
        << o.err;
    EXPECT_EQ(batch_run::occurrences(o.err, "VtToolbarShow: no workflow toolbar is chosen"), 1u) << o.err;
    EXPECT_TRUE(filesIn(dir / "tmp").empty()) << "a generated file stayed behind";
}

// ---- The generated text ------------------------------------------------------------

TEST(WorkflowScript, SubNamesAndText)
{
    EXPECT_EQ(WorkflowSubName("Count_Cells", 12), "Count_Cells_12");
    EXPECT_EQ(WorkflowScriptText({}, false), "Option Explicit\r\n\r\n");
    EXPECT_EQ(WorkflowScriptText({{"A_1", "sub A_1\r\nEnd Sub\r\n"}}, false),
        "Option Explicit\r\n\r\nsub A_1\r\nEnd Sub\r\n\r\n");
    EXPECT_EQ(WorkflowScriptText({{"A_1", " x = 1"}}, true), "Option Explicit\r\n\r\nsub A_1\r\n x = 1\r\n");
}

// $TMPDIR when it names a folder (without a trailing slash), else /tmp.
TEST(WorkflowScript, TheUsersTemporaryFolder)
{
    const char* old = std::getenv("TMPDIR");
    const std::string saved = old ? old : "";
    const fs::path here = fs::temp_directory_path() / ("vt_tmpdir_" + std::to_string(::getpid()));
    fs::create_directories(here);
    const struct {
        std::string value;
        std::string folder;
    } cases[] = {{here.string(), here.string()}, {here.string() + "/", here.string()},
        {here.string() + "/none", "/tmp"}, {"", "/tmp"}};
    for (const auto& c : cases) {
        ::setenv("TMPDIR", c.value.c_str(), 1);
        EXPECT_EQ(UserTempFolder(), c.folder) << c.value;
    }
    ::unsetenv("TMPDIR");
    EXPECT_EQ(UserTempFolder(), "/tmp");
    if (old)
        ::setenv("TMPDIR", saved.c_str(), 1);
    fs::remove_all(here);
}

} // namespace workflow_bar
