// The model's port: what the model asks of the screen reaches the user
// interface only through it, and without one nobody is asked.
#include "model/imagewin.h"
#include "model/port.h"
#include "model/programinfo.h"
#include "model/record_buffer.h"
#include "model/record_session.h"
#include "model/settings.h"
#include "model/strings_app.h"
#include "model/undo.h"

#include "corimg.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

struct Asked {
    HWND owner = nullptr;
    Question question;
};
std::vector<Asked> asked;
int answer = IDOK;

class ModelPortTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        asked.clear();
        answer = IDOK;
    }
    void TearDown() override { InstallModelPort(ModelPort {}); }
    static void installAskingPort()
    {
        ModelPort port;
        port.ask = [](HWND owner, const Question& question) {
            asked.push_back({owner, question});
            return answer;
        };
        InstallModelPort(port);
    }
};

// A box nobody sees takes its default button: the first one unless
// MB_DEFBUTTON2 or MB_DEFBUTTON3 names another.
TEST_F(ModelPortTest, withoutAPortAQuestionTakesItsDefaultButtonAndGoesToStandardError)
{
    const struct {
        UINT style;
        int expected;
    } cases[] = {
        {MB_OK, IDOK},
        {MB_OKCANCEL, IDOK},
        {MB_OKCANCEL | MB_DEFBUTTON2, IDCANCEL},
        {MB_YESNO | MB_ICONQUESTION, IDYES},
        {MB_YESNO | MB_DEFBUTTON2, IDNO},
        {MB_YESNOCANCEL | MB_DEFBUTTON3, IDCANCEL},
        {MB_RETRYCANCEL, IDRETRY},
        {MB_ABORTRETRYIGNORE | MB_DEFBUTTON2, IDRETRY},
    };
    for (const auto& c : cases) {
        testing::internal::CaptureStderr();
        const int got = Ask(nullptr, {"Keep the file?", "Caption", c.style});
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(got, c.expected) << "style " << c.style;
        EXPECT_EQ(err, "Caption: Keep the file?\n") << "style " << c.style;
    }
}

// The views without a port: nothing to repaint, no window takes a result.
TEST_F(ModelPortTest, withoutAPortNoViewIsTouched)
{
    EXPECT_TRUE(ImageViews().empty());
    EXPECT_FALSE(OpenResultWindow(5));
    RECT r {1, 2, 3, 4};
    WindowRectOfImage(nullptr, 0, 0, 10, 10, &r);
    EXPECT_EQ(r.right, 0);
    ProgressCallback progress = ToolProgressCallback();
    ASSERT_NE(progress, nullptr);
    EXPECT_EQ(progress(0, 0, 0, 0), 0);
}

// An error of any part reaches the user through the port, with the
// program's name as caption and an exclamation box.
TEST_F(ModelPortTest, anErrorBoxIsAskedThroughThePort)
{
    installAskingPort();
    ShowAppError(nullptr, "Cannot read %s (%d)", "a.tif", 7);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].question.text, "Cannot read a.tif (7)");
    EXPECT_EQ(asked[0].question.caption, GetAppName());
    EXPECT_EQ(asked[0].question.style, static_cast<UINT>(MB_OK | MB_ICONEXCLAMATION));
}

LONG quietEditor(LONG, LONG_PTR, LPSTR text)
{
    if (text)
        text[0] = 0;
    return 0;
}

// A recording into a macro file that does not exist asks first: the model
// returns the question, and creates the file only when told to go on.  The
// toolbar's script starts without a question.
TEST_F(ModelPortTest, aRecordingIntoAMissingFileReturnsItsQuestion)
{
    const char* base = std::getenv("XDG_DATA_HOME");
    const std::string folder
        = std::string(base && *base ? base : "/tmp") + "/port_test_" + std::to_string(getpid()) + "/";
    std::filesystem::remove_all(folder);
    const std::string previousFolder = GetUserDataFolder();
    SetUserDataFolder(folder);
    SetMacroEditorControl(&quietEditor);
    installAskingPort();
    for (int target : {0, 1})
        ClearMacroBuffer(MacroBufferForTarget(target));

    const Question create = RecordTargetQuestion(0);
    const std::string file = folder + "Scripts/Default.vtm";
    EXPECT_EQ(create.text, "The macro file " + file + " does not exist. Create it?");
    EXPECT_EQ(create.style & MB_TYPEMASK, static_cast<UINT>(MB_YESNO));
    EXPECT_FALSE(std::filesystem::exists(file)); // nothing before the answer
    ASSERT_TRUE(PrepareRecordTarget(nullptr, 0));
    std::ifstream in(file);
    std::string first;
    std::getline(in, first);
    EXPECT_EQ(first.substr(0, 15), "Option Explicit");

    EXPECT_TRUE(RecordTargetQuestion(1).text.empty());
    EXPECT_TRUE(asked.empty()); // the model asked nobody itself

    for (int target : {0, 1})
        ClearMacroBuffer(MacroBufferForTarget(target));
    ClearRecordingSession();
    SetMacroEditorControl(nullptr);
    SetUserDataFolder(previousFolder);
    std::filesystem::remove_all(folder);
}

} // namespace

// ---- Notices -----------------------------------------------------------------

struct Notice {
    std::string what;
    HWND view = nullptr;
    RECT area {};
    bool whole = true;
};
std::vector<Notice> notices;

// The undo states of a window say what changed: the undo list on each
// change of its slots, the pixels of the saved rectangle on an undo and a
// redo.  The model calls no window of its own for it.
TEST_F(ModelPortTest, undoStatesSayWhatChangedThroughThePort)
{
    ModelPort port;
    port.viewChanged = [](HWND view, const RECT* area) {
        notices.push_back({"view", view, area ? *area : RECT {}, area == nullptr});
    };
    port.undoListChanged = [](HWND view) { notices.push_back({"undo list", view}); };
    InstallModelPort(port);
    const ProgramSettings saved = programSettings();
    programSettings().prfUndoBuffers = 4;
    HWND view = CreateWindowEx(0, "STATIC", "", WS_POPUP, 0, 0, 80, 60, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(view, nullptr);
    ImageWindowRecord* record = AllocImageWindowRecord();
    ASSERT_NE(record, nullptr);
    record->image = CorImgCreate(32, 24, IMC_GRAY, 0);
    ASSERT_GE(record->image, 0);
    record->view = view;
    record->opening = 0;

    const RECT area {2, 3, 11, 12};
    const auto count = [](const char* what) {
        return std::count_if(notices.begin(), notices.end(), [&](const Notice& n) { return n.what == what; });
    };
    struct Step {
        const char* name;
        std::function<void()> run;
        bool listChanges;
        bool pixelsChange;
    };
    const std::vector<Step> steps = {
        {"save", [&] { ASSERT_EQ(SaveUndoState(record, area, 1, "&Invert"), 0); }, true, false},
        {"undo", [&] { ASSERT_EQ(UndoCommand(UNDO_COMMAND_FIRST, record), 1); }, true, true},
        {"redo", [&] { ASSERT_EQ(UndoCommand(UNDO_COMMAND_FIRST, record), 1); }, true, true},
        {"an empty slot", [&] { ASSERT_EQ(UndoCommand(UNDO_COMMAND_FIRST + 1, record), 0); }, false, false},
        {"free", [&] { FreeAllUndo(record); }, true, false},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        notices.clear();
        step.run();
        EXPECT_EQ(count("undo list") > 0, step.listChanges);
        EXPECT_EQ(count("view"), step.pixelsChange ? 1 : 0);
        for (const Notice& n : notices) {
            EXPECT_EQ(n.view, view) << n.what;
            if (n.what == "view") {
                ASSERT_FALSE(n.whole);
                EXPECT_TRUE(EqualRect(&n.area, &area));
            }
        }
    }

    CorImgFree(record->image);
    record->image = -1;
    FreeImageWindowRecord(record);
    DestroyWindow(view);
    programSettings() = saved;
}
