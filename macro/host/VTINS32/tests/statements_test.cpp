// The statements of the insert tool from the dialogs' choices, against the
// forms the tool records and the macro language's literal rules.
#include "statements.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using vtins::DelayChoices;
using vtins::MessageChoices;
using vtins::RunChoices;

TEST(InsertStatements, RunProgramByChoices)
{
    struct Case {
        RunChoices choices;
        const char* program;
        const char* statement;
    };
    const Case cases[] = {
        // The initial choices: wait for the end, end with the application.
        {{}, "/usr/bin/xclock", "VtAppRun(\"/usr/bin/xclock\", RUN_NORMAL, RUN_MODAL)"},
        // Waiting for the end wins over ending with the application.
        {{true, false, true}, "/usr/bin/xclock", "VtAppRun(\"/usr/bin/xclock\", RUN_MINIMIZED, RUN_MODAL)"},
        {{false, true, false}, "/usr/bin/xclock", "VtAppRun(\"/usr/bin/xclock\", RUN_NORMAL, RUN_AUTOCLOSE)"},
        {{false, false, true}, "/usr/bin/xclock", "VtAppRun(\"/usr/bin/xclock\", RUN_MINIMIZED, 0)"},
        // A blank keeps the path one word of the command line: the word is
        // quoted, and each quote doubles again inside the macro literal.
        {{}, "/opt/my tools/run", "VtAppRun(\"\"\"/opt/my tools/run\"\"\", RUN_NORMAL, RUN_MODAL)"},
        {{}, "/opt/a\"b/run", "VtAppRun(\"\"\"/opt/a\"\"\"\"b/run\"\"\", RUN_NORMAL, RUN_MODAL)"},
        {{}, "", "VtAppRun(\"\", RUN_NORMAL, RUN_MODAL)"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(vtins::runStatement(c.program, c.choices), c.statement) << c.program;
}

TEST(InsertStatements, ProgramCommandLineWord)
{
    struct Case {
        const char* path;
        const char* word;
    };
    const Case cases[] = {
        {"/bin/true", "/bin/true"},
        {"/a b/c", "\"/a b/c\""},
        {"/a\tb", "\"/a\tb\""},
        {"/a\"b", "\"/a\"\"b\""},
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(vtins::programCommandLine(c.path), c.word) << c.path;
}

TEST(InsertStatements, MessageFlags)
{
    struct Case {
        MessageChoices choices;
        bool pause;
        const char* flags;
    };
    const Case cases[] = {
        {{true, 0, 0}, false, "MS_MODAL"},
        {{true, 1, 0}, false, "MS_MODAL + MS_OKCAN"},
        {{true, 2, 0}, false, "MS_MODAL + MS_YESNO"},
        {{true, 3, 0}, false, "MS_MODAL + MS_YESNOCAN"},
        // Not modal: no buttons and no pause kind, whatever was chosen.
        {{false, 2, 1}, false, "0"},
        {{false, 3, 2}, true, "0"},
        // The pause kind counts only for a pause.
        {{true, 0, 1}, false, "MS_MODAL"},
        {{true, 0, 1}, true, "MS_MODAL + MP_WAITFORRESPONSE"},
        {{true, 2, 2}, true, "MS_MODAL + MS_YESNO + MP_RESPECTSETTING"},
        {{true, 1, 0}, true, "MS_MODAL + MS_OKCAN"},
        // A choice outside the lists adds nothing.
        {{true, 7, 9}, true, "MS_MODAL"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(vtins::messageFlags(c.choices, c.pause), c.flags)
            << c.choices.modal << " " << c.choices.buttons << " " << c.choices.pauseKind << " " << c.pause;
}

TEST(InsertStatements, StopAndPauseStatements)
{
    MessageChoices yesNo {true, 2, 0};
    EXPECT_EQ(vtins::stopStatement("Go on?", yesNo), "VtMacroStop(\"Go on?\", MS_MODAL + MS_YESNO)");
    EXPECT_EQ(vtins::stopStatement("Go on?", MessageChoices {false, 2, 0}), "VtMacroStop(\"Go on?\", 0)");
    // 1 minute 2.5 seconds, modal, Continue, waiting for a button.
    MessageChoices pause {true, 0, 1, 1.0, 2.5};
    EXPECT_EQ(vtins::pauseStatement("Look", pause), "VtMacroPause(\"Look\", MS_MODAL + MP_WAITFORRESPONSE, 62500)");
    // A quote and a line break stay text of the literal.
    EXPECT_EQ(vtins::stopStatement("Say \"cheese\"\nnow", MessageChoices {false, 0, 0}),
        "VtMacroStop(\"Say \"\"cheese\"\"\" & Chr(10) & \"now\", 0)");
}

TEST(InsertStatements, TimesAreTruncatedParts)
{
    struct Case {
        double minutes, seconds;
        long milliseconds;
        unsigned tenths;
    };
    const Case cases[] = {
        {0, 1.0, 1000, 10},
        {1, 2.5, 62500, 625},
        // Each part is truncated on its own: 1.9 minutes are 1 minute.
        {1.9, 0.0, 60000, 600},
        {0, 0.0, 0, 0},
        // Typed decimals that a double holds a hair below their value.
        {0, 0.29, 290, 2},
        {0, 59.999, 59999, 599},
        {0, 0.05, 50, 0},
        {100, 59.9, 6059900, 60599},
        {10000, 0.0, 600000000, 6000000},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(vtins::pauseMilliseconds(c.minutes, c.seconds), c.milliseconds) << c.minutes << " " << c.seconds;
        EXPECT_EQ(vtins::delayTenths(c.minutes, c.seconds), c.tenths) << c.minutes << " " << c.seconds;
    }
    EXPECT_EQ(vtins::delayStatement(DelayChoices {}), "VtMacroWait(10)");
    EXPECT_EQ(vtins::delayStatement(DelayChoices {2, 0.3}), "VtMacroWait(1203)");
}

TEST(InsertStatements, MenuSelectAndComment)
{
    EXPECT_EQ(vtins::menuSelectStatement(102, "&Open...", true), "VtAppMenuSelect(102, 0, \"&Open...\", MENU_NAME)");
    EXPECT_EQ(
        vtins::menuSelectStatement(65535, "Say \"x\"", false), "VtAppMenuSelect(65535, 0, \"Say \"\"x\"\"\", MENU_ID)");
    EXPECT_EQ(vtins::commentLine("a \"quoted\" word"), "' a \"quoted\" word");
    // A line break would end the comment and start a line of code.
    EXPECT_EQ(vtins::commentLine("one\r\nKill \"x\""), "' one  Kill \"x\"");
    EXPECT_EQ(vtins::commentLine(""), "' ");
}

TEST(InsertStatements, KeptChoicesStartAsInitial)
{
    vtins::keptChoices().run.minimized = true;
    vtins::keptChoices().message.buttons = 3;
    vtins::keptChoices().menuByName = false;
    vtins::resetKeptChoices();
    const vtins::Choices& c = vtins::keptChoices();
    EXPECT_TRUE(c.run.waitForEnd);
    EXPECT_TRUE(c.run.endWithApp);
    EXPECT_FALSE(c.run.minimized);
    EXPECT_TRUE(c.message.modal);
    EXPECT_EQ(c.message.buttons, 0);
    EXPECT_EQ(c.message.pauseKind, 0);
    EXPECT_DOUBLE_EQ(c.message.pauseMinutes, 0.0);
    EXPECT_DOUBLE_EQ(c.message.pauseSeconds, 1.0);
    EXPECT_DOUBLE_EQ(c.delay.minutes, 0.0);
    EXPECT_DOUBLE_EQ(c.delay.seconds, 1.0);
    EXPECT_TRUE(c.menuByName);
}

} // namespace
