// The engine as the engine's tests host it.
//
//   TestHost h({}, TestHost::WrittenDialogs);
//   ASSERT_EQ(h.engine.loadModule("m", text), Status::Ok);
//   h.engine.run("Main");
//   EXPECT_EQ(h.out, "[MsgBox 4] Go on?\n 1 \n");
//
// Output lines are gathered into out, each with its line end.  Declared
// functions find the test module of the build (the program folder), and
// BASIC_SCRATCH names the test's scratch folder for programs that write
// files.  Dialogs are left to the engine's defaults unless a test asks for
// them to be written into the output, where a test can see which dialog a
// program showed: MsgBox as "[MsgBox buttons] prompt" (or "[MsgBox buttons
// title] prompt") answered Yes, InputBox as "[InputBox] prompt" answered
// with its default and "!".
#pragma once

#include "bapi.h"

#include <cstdlib>
#include <filesystem>
#include <string>

struct TestHost {
    enum Dialogs { EngineDialogs, WrittenDialogs, WrittenDialogsWithTitle };

    vtbeng::Engine engine;
    std::string out;

    explicit TestHost(vtbeng::Options opt = {}, Dialogs dialogs = EngineDialogs)
    {
        const char* root = std::getenv("VT_TEST_ROOT");
        setenv("BASIC_SCRATCH", root ? root : std::filesystem::temp_directory_path().c_str(), 1);
        opt.programFolder = VTBENG_MODULE_DIR;
        engine.setOptions(opt);
        vtbeng::HostCallbacks cb;
        cb.output = [this](const std::string& line) { out += line + "\n"; };
        if (dialogs != EngineDialogs) {
            const bool titled = dialogs == WrittenDialogsWithTitle;
            cb.msgBox = [this, titled](const std::string& prompt, int buttons, const std::string& title) {
                out += "[MsgBox " + std::to_string(buttons) + (titled ? " " + title : "") + "] " + prompt + "\n";
                return 6;
            };
            cb.inputBox
                = [this](const std::string& prompt, const std::string&, const std::string& def, std::string& answer) {
                      out += "[InputBox] " + prompt + "\n";
                      answer = def + "!";
                      return true;
                  };
        }
        engine.setCallbacks(cb);
    }
    TestHost(const TestHost&) = delete;
    TestHost& operator=(const TestHost&) = delete;
};
