// Golden scripts: each tests/basic/NAME.bas runs its Sub Main and must
// print exactly tests/basic/NAME.out.  An uncaught error is printed as
// "ERROR module(line): message" and is part of the expected output.
// The .out files are written by hand from the language's rules.  A missing
// .out fails; the actual output is written beside the build
// (engine-golden/NAME.actual) for a person to compare with the rules, never
// to copy over the .out.
#include "bapi.h"
#include "testhost.h"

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
        if (e.path().extension() == ".bas")
            names.push_back(e.path().stem().string());
    std::sort(names.begin(), names.end());
    return names;
}

class Golden : public ::testing::TestWithParam<std::string> { };

TEST_P(Golden, printsItsExpectedOutput)
{
    const std::string name = GetParam();
    const fs::path dir = fs::path(VTBENG_TEST_DIR) / "basic";
    vtbeng::Options opt;
    opt.memoryLimit = size_t(64) << 20;
    TestHost host(opt, TestHost::WrittenDialogs);
    vtbeng::Engine& engine = host.engine;
    std::string& out = host.out;
    if (engine.loadFile((dir / (name + ".bas")).string()) != vtbeng::Status::Ok) {
        out += "LOAD " + engine.lastError().text() + "\n";
    } else if (engine.run("Main") != vtbeng::Status::Ok) {
        out += "ERROR " + engine.lastError().text() + "\n";
    }
    const fs::path expected = dir / (name + ".out");
    // beside the build, wherever the test runs from: never into the sources
    fs::path actualDir = fs::path(VTBENG_MODULE_DIR) / "engine-golden";
    fs::create_directories(actualDir);
    std::ofstream(actualDir / (name + ".actual"), std::ios::binary) << out;
    ASSERT_TRUE(fs::exists(expected)) << "missing golden " << expected << "; actual output in "
                                      << (actualDir / (name + ".actual"));
    EXPECT_EQ(out, readFile(expected)) << "actual output in " << (actualDir / (name + ".actual"));
}

INSTANTIATE_TEST_SUITE_P(Scripts, Golden, ::testing::ValuesIn(scripts()),
    [](const ::testing::TestParamInfo<std::string>& i) { return i.param; });

} // namespace
