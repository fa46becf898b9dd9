// Golden scripts: each tests/basic/NAME.bas runs its Sub Main and must
// print exactly tests/basic/NAME.out.  An uncaught error is printed as
// "ERROR module(line): message" and is part of the expected output.
// The .out files are written by hand from the language's rules.  A missing
// .out fails; the actual output is written beside the build
// (engine-golden/NAME.actual) for a person to compare with the rules, never
// to copy over the .out.
#include "bapi.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

namespace {

std::string readFile(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

std::vector<std::string> scripts()
{
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(fs::path(VTBENG_TEST_DIR) / "basic"))
        if (e.path().extension() == ".bas") names.push_back(e.path().stem().string());
    std::sort(names.begin(), names.end());
    return names;
}

class Golden : public ::testing::TestWithParam<std::string> {};

TEST_P(Golden, printsItsExpectedOutput)
{
    const std::string name = GetParam();
    const fs::path dir = fs::path(VTBENG_TEST_DIR) / "basic";
    vtbeng::Engine engine;
    vtbeng::Options opt;
    opt.programFolder = VTBENG_MODULE_DIR;
    opt.memoryLimit = size_t(64) << 20;
    engine.setOptions(opt);
    std::string out;
    vtbeng::HostCallbacks cb;
    cb.output = [&](const std::string& line) { out += line + "\n"; };
    cb.msgBox = [&](const std::string& text, int buttons, const std::string&) {
        out += "[MsgBox " + std::to_string(buttons) + "] " + text + "\n";
        return 6;
    };
    cb.inputBox = [&](const std::string& prompt, const std::string&, const std::string& def, std::string& answer) {
        out += "[InputBox] " + prompt + "\n";
        answer = def + "!";
        return true;
    };
    engine.setCallbacks(cb);
    // a script may need a scratch folder
    const char* root = std::getenv("VT_TEST_ROOT");
    if (root) setenv("BASIC_SCRATCH", root, 1);
    else setenv("BASIC_SCRATCH", fs::temp_directory_path().c_str(), 1);
    if (engine.loadFile((dir / (name + ".bas")).string()) != vtbeng::Status::Ok) {
        out += "LOAD " + engine.lastError().text() + "\n";
    } else if (engine.run("Main") == vtbeng::Status::RuntimeError) {
        out += "ERROR " + engine.lastError().text() + "\n";
    }
    const fs::path expected = dir / (name + ".out");
    // beside the build, wherever the test runs from: never into the sources
    fs::path actualDir = fs::path(VTBENG_MODULE_DIR) / "engine-golden";
    fs::create_directories(actualDir);
    std::ofstream(actualDir / (name + ".actual"), std::ios::binary) << out;
    ASSERT_TRUE(fs::exists(expected)) << "missing golden " << expected << "; actual output in " << (actualDir / (name + ".actual"));
    EXPECT_EQ(out, readFile(expected)) << "actual output in " << (actualDir / (name + ".actual"));
}

INSTANTIATE_TEST_SUITE_P(Scripts, Golden, ::testing::ValuesIn(scripts()),
                         [](const ::testing::TestParamInfo<std::string>& i) { return i.param; });

} // namespace
