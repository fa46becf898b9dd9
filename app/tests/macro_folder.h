// Macro files in a folder of the test's own, run as a batch run meets them
// (VTWIN32 --headless -S FILE -M Main) from that folder, while this process
// serves its windows.
#pragma once

#include "batch_run.h"
#include "file_text.h"
#include "test_paths.h"

#include <vttest/serving_run.h>

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <utility>

class MacroFolderTest : public ::testing::Test {
protected:
    // The folder is named `name` and this process's id, below VT_TEST_ROOT
    // (the system's temporary folder when that is not set).
    explicit MacroFolderTest(std::string name)
        : m_name(std::move(name))
    {
    }

    void SetUp() override
    {
        const char* root = std::getenv("VT_TEST_ROOT");
        dir = std::filesystem::path(root ? root : std::filesystem::temp_directory_path().string())
            / (m_name + "-" + std::to_string(getpid()));
        std::filesystem::create_directories(dir);
    }
    void TearDown() override
    {
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }

    // Runs Main of the macro file, from the test's folder: its exit status,
    // standard output and error output.
    batch_run::Outcome runMain(const std::filesystem::path& script)
    {
        const std::filesystem::path errors = dir / "stderr.txt";
        batch_run::Outcome b;
        b.out = vttest::runServing("cd '" + dir.string() + "' && '" + testBinaryFolder() + "VTWIN32' --headless -S '"
                + script.string() + "' -M Main 2>'" + errors.string() + "'",
            120, &b.status);
        b.err = readFile(errors.string());
        const int exited = b.status;
        b.status = batch_run::statusBesideLeakChecker(exited, b.err);
        batch_run::dropLeakCheckerFailure(exited, b.err);
        return b;
    }

    std::filesystem::path dir;

private:
    std::string m_name;
};
