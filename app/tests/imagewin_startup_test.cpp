// A file named on the command line opens in an image window at start-up.
#include "app.h"
#include "corimg.h"
#include "frame_fixture.h"
#include "settings.h"
#include "test_paths.h"
#include "vtfile32.h"

#include <vtutil/settings.h>
#include <vtutil/timeprint.h>

#include <gtest/gtest.h>

#include <csignal>
#include <fstream>
#include <spawn.h>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

std::string todaysLog(const std::string& folder)
{
    char date[32] = {};
    KsGetTime(date, sizeof date, KSTIME_DATE);
    std::string name = date;
    for (char& c : name)
        if (c == '/')
            c = '-';
    return folder + "/" + name + ".log";
}

std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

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
    const LONG rect[4] = {0, 0, 19, 9};
    ASSERT_EQ(StdFilePut(frame, 0, image, rect, nullptr), 0);
    CorImgFree(image);
    ASSERT_NO_FATAL_FAILURE(setLogging(frame, 1, folder));
    const std::string logPath = todaysLog(folder);
    unlink(logPath.c_str());

    std::string program = testBinaryFolder() + "VTWIN32";
    std::string argument = sample;
    char* argv[] = {program.data(), argument.data(), nullptr};
    pid_t pid = -1;
    ASSERT_EQ(posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv, environ), 0);
    std::string log;
    // Bounded: a broken start must not hang the run.
    for (int i = 0; i < 2000 && log.find("' New workspace document ID is 0") == std::string::npos; ++i) {
        usleep(10000);
        log = readFile(logPath);
    }
    kill(pid, SIGTERM);
    int status = 0;
    for (int i = 0; i < 3000 && waitpid(pid, &status, WNOHANG) == 0; ++i)
        usleep(10000);
    if (waitpid(pid, &status, WNOHANG) == 0) {
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
    }
    log = readFile(logPath);
    setLogging(frame, 0, "");
    closeMainFrame(frame);

    EXPECT_NE(log.find(" ' New workspace document ID is 0\r\n"), std::string::npos) << log;
    EXPECT_EQ(log.find("VtWsLoad"), std::string::npos) << log;
    EXPECT_EQ(log.find("VtAppSelectDoc"), std::string::npos) << log;
}

} // namespace
