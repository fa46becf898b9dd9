// A session recorded through the insert dialogs replays in the program run
// headless: the statements parse with Option Explicit, the program of the
// run statement starts from a path with a blank and quotes and the macro waits for its
// end, and the other statements run without an error.
#include "batch_run.h"
#include "insert_tool_fixture.h"
#include "vtins32.h"

#include "ksedit.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>
#include <string>

namespace {

using insert_test::click;
using insert_test::InsertTool;
using insert_test::recorded;
namespace harness = vtsys::harness;
using insert_test::fields::setNumber;

// The program the run statement starts: it writes its mark beside itself
// after a while, so the mark is there only when the macro waited.
std::string writeMarkingProgram(const std::string& folder)
{
    mkdir(folder.c_str(), 0700);
    const std::string path = folder + "/mark \"it\".sh";
    std::ofstream(path) << "#!/bin/sh\nsleep 0.4\necho done > \"$(dirname \"$0\")/marker\"\n";
    chmod(path.c_str(), 0700);
    return path;
}

TEST_F(InsertTool, RecordedSessionReplaysHeadless)
{
    const std::string folder = batch_run::dataFolder() + "my tools";
    const std::string program = writeMarkingProgram(folder);

    // Run Program with the initial choices: wait for the program's end.
    harness::setDialogResponder([&](HWND dialog) {
        SetDlgItemText(dialog, 101, program.c_str());
        click(dialog, IDOK);
    });
    ASSERT_EQ(MacroInsertCommand(main, IDM_INSERT_RUN), 1);
    // A comment with quotes, a wait of 0.3 s, a modal message with Yes and
    // No (nobody at the screen answers it) and a timed modal pause of 0.2 s.
    harness::setDialogResponder([&](HWND dialog) {
        SetDlgItemText(dialog, 101, "check the \"mark\"");
        click(dialog, IDOK);
    });
    ASSERT_EQ(MacroInsertCommand(main, IDM_INSERT_COMMENT), 0);
    harness::setDialogResponder([&](HWND dialog) {
        setNumber(dialog, 116, 0.3);
        click(dialog, IDOK);
    });
    ASSERT_EQ(MacroInsertCommand(main, IDM_INSERT_DELAY), 1);
    harness::setDialogResponder([&](HWND dialog) {
        SetDlgItemText(dialog, 102, "Say \"cheese\"");
        SendDlgItemMessage(dialog, 6008, CB_SETCURSEL, 2, 0);
        click(dialog, IDOK);
    });
    ASSERT_EQ(MacroInsertCommand(main, IDM_INSERT_STOP), 1);
    harness::setDialogResponder([&](HWND dialog) {
        SetDlgItemText(dialog, 102, "A short pause");
        SendDlgItemMessage(dialog, 6008, CB_SETCURSEL, 0, 0);
        setNumber(dialog, 116, 0.2);
        click(dialog, IDOK);
    });
    ASSERT_EQ(MacroInsertCommand(main, IDM_INSERT_PAUSE), 1);
    harness::setMessageBoxResponder([](const harness::ShownMessageBox&) { return IDOK; });
    MacroInsertCommand(main, IDM_INSERT_REDRAW_OFF);
    MacroInsertCommand(main, IDM_INSERT_REDRAW_ON);
    ASSERT_EQ(recorded().size(), 7u);

    // The lines as the recording writes them: "ret = " in front of kind 0.
    std::string macro = "Option Explicit\r\nSub Main\r\n";
    for (const insert_test::Recorded& r : recorded())
        macro += std::string(r.kind == MACRO_KIND_RESULT ? " ret = " : " ") + r.text + "\r\n";
    macro += " Print \"mark \" & Dir(\"" + folder + "/marker\")\r\n";
    macro += " Print \"ret \" & CStr(ret)\r\nEnd Sub\r\n";
    const std::string script = batch_run::dataFolder() + "replay.vtm";
    batch_run::writeText(script, macro);
    const batch_run::Outcome o = batch_run::runProgram({"--headless", "-S", script, "-M", "Main"});
    EXPECT_EQ(o.status, 0) << macro << o.err;
    EXPECT_NE(o.out.find("mark marker\n"), std::string::npos) << macro << o.out << o.err;
    EXPECT_NE(o.out.find("ret "), std::string::npos) << o.out;
    EXPECT_EQ(o.err.find("rror"), std::string::npos) << macro << o.err;
}

// VtAppRun as the recorded statements call it, with good, too few and
// wrong arguments.
TEST(InsertReplay, VtAppRunFromAMacro)
{
    struct Case {
        const char* name;
        const char* call;
        int status;
        const char* out; // printed by the macro, empty when it cannot run
        const char* err; // a part of the error output, empty for none
    };
    const Case cases[] = {
        {"Modal", "VtAppRun(\"/bin/true\", RUN_NORMAL, RUN_MODAL)", 0, "v 1\n", ""},
        {"AutoClose", "VtAppRun(\"/bin/true\", RUN_MINIMIZED, RUN_AUTOCLOSE)", 0, "v 1\n", ""},
        {"NoFlags", "VtAppRun(\"/bin/true\", RUN_NORMAL, 0)", 0, "v 1\n", ""},
        {"Empty", "VtAppRun(\"\", RUN_NORMAL, RUN_MODAL)", 0, "v 0\n", "could not be started"},
        {"Missing", "VtAppRun(\"/no/such/program\", RUN_NORMAL, RUN_MODAL)", 0, "v 0\n", "could not be started"},
        {"TooFew", "VtAppRun(\"/bin/true\")", 3, "", "Argument not optional"},
        {"WrongType", "VtAppRun(\"/bin/true\", \"x\", RUN_MODAL)", 3, "", "Type mismatch"},
    };
    for (const Case& c : cases) {
        const batch_run::Outcome o = batch_run::runMacro(
            c.name, std::string("Sub ") + c.name + "\r\n Show \"v\", " + c.call + "\r\nEnd Sub\r\n");
        EXPECT_EQ(o.status, c.status) << c.name << "\n" << o.err;
        EXPECT_EQ(o.out, c.out) << c.name << "\n" << o.err;
        if (*c.err) {
            EXPECT_NE(o.err.find(c.err), std::string::npos) << c.name << "\n" << o.err;
        }
    }
}

} // namespace
