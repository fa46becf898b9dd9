// A file named on the command line opens in an image window at start-up.
#include "app.h"
#include "corimg.h"
#include "file_text.h"
#include "frame_fixture.h"
#include "model/settings.h"
#include "test_paths.h"
#include "vtfile32.h"

#include <vtutil/settings.h>

#include <gtest/gtest.h>

#include <csignal>
#include <dirent.h>
#include <fstream>
#include <spawn.h>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

// Saves a small TIFF and turns on macro logging in the settings, then spawns the program with the
// picture's path as its only argument and polls the log until the document appears there. The two
// processes share only the settings and the private folder, so picture and settings must be in
// place before the spawn. After the child has stopped, the log is read once more, logging is
// switched off, and the text is checked for the new document and for the absence of two statement
// names.
extern char** environ;

namespace {

// The program names its log by the date it opened it: read whatever log the
// private folder holds, so a run across midnight finds it too.
std::string readLogs(const std::string& folder)
{
    std::string text;
    if (DIR* dir = opendir(folder.c_str())) {
        while (const dirent* entry = readdir(dir)) {
            const std::string name = entry->d_name;
            // The length test keeps compare() from starting before the name's first character; it
            // also passes over a file called just ".log".
            if (name.size() > 4 && name.compare(name.size() - 4, 4, ".log") == 0)
                text += readFile(folder + "/" + name);
        }
        closedir(dir);
    }
    return text;
}

// A failed ASSERT here leaves only this helper, so the caller wraps the call in
// ASSERT_NO_FATAL_FAILURE when it must stop as well.
void setLogging(HWND frame, int on, const std::string& folder)
{
    HKEY root = OpenRootKey(frame, 1, KEY_ALL_ACCESS);
    ASSERT_NE(root, nullptr);
    SetRegistryInt(PREFERENCES_SECTION, "PrfMacroLogging", on, root);
    SetRegistryString(PREFERENCES_SECTION, "PrfMacroLogDirectory", folder.c_str(), root);
    CloseRootKey(root);
}

TEST(StartUp, AFileOnTheCommandLineOpensWithoutARecordedStatement)
{
    ResolveProgramPaths(testBinaryFolder());
    ReadStartupSettings();
    HWND frame = nullptr;
    ASSERT_NO_FATAL_FAILURE(openMainFrame(frame));
    const char* base = std::getenv("XDG_DATA_HOME");
    const std::string folder = std::string(base && *base ? base : "/tmp") + "/startup-" + std::to_string(getpid());
    mkdir(folder.c_str(), 0700);
    const std::string sample = folder + "/sample.tif";
    const int image = CorImgCreate(20, 10, IMC_GRAY, 0);
    CorImgControl(image, COR_CTL_SET_FILE_NAME, 0, 0, const_cast<char*>(sample.c_str()));
    CorImgControl(image, COR_CTL_SET_FORMAT, 0, 0, const_cast<char*>("tif,0"));
    // The corners are inclusive: 0..19 by 0..9 covers the whole 20 x 10 image.
    const LONG rect[4] = {0, 0, 19, 9};
    ASSERT_EQ(StdFilePut(frame, 0, image, rect, nullptr), 0);
    CorImgFree(image);
    ASSERT_NO_FATAL_FAILURE(setLogging(frame, 1, folder));

    std::string program = testBinaryFolder() + "VTWIN32";
    std::string argument = sample;
    char* argv[] = {program.data(), argument.data(), nullptr};
    pid_t pid = -1;
    ASSERT_EQ(posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv, environ), 0);
    // Bounded, but generously: a machine busy with a parallel test run can
    // start the program slowly.  A program that ends early ends the wait.
    std::string log;
    int status = 0;
    bool ended = false;
    // Each round sleeps 10 ms, so 12000 rounds wait at least two minutes. The condition looks at
    // the text read at the end of the previous round.
    for (int i = 0; i < 12000 && log.find("' New workspace document ID is 0\r\n") == std::string::npos; ++i) {
        if (waitpid(pid, &status, WNOHANG) == pid) {
            ended = true;
            break;
        }
        usleep(10000);
        log = readLogs(folder);
    }
    if (!ended) {
        kill(pid, SIGTERM);
        for (int i = 0; i < 3000 && waitpid(pid, &status, WNOHANG) == 0; ++i)
            usleep(10000);
        // If the loop above has already reaped the child, waitpid returns -1 here rather than 0,
        // and no SIGKILL is sent. Only a child still running after some 30 seconds is killed, and
        // then reaped by a blocking wait.
        if (waitpid(pid, &status, WNOHANG) == 0) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
        }
    }
    EXPECT_FALSE(ended) << "the program ended before it opened the file, status " << status;
    log = readLogs(folder);
    setLogging(frame, 0, "");
    closeMainFrame(frame);

    EXPECT_NE(log.find(" ' New workspace document ID is 0\r\n"), std::string::npos) << log;
    EXPECT_EQ(log.find("VtWsLoad"), std::string::npos) << log;
    EXPECT_EQ(log.find("VtAppSelectDoc"), std::string::npos) << log;
}

} // namespace
