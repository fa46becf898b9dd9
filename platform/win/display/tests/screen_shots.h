// What the screen tests of the display share: where their pictures are kept
// for a person to look at, and a pump of both message loops.
#ifndef VTDISPLAY_TESTS_SCREEN_SHOTS_H
#define VTDISPLAY_TESTS_SCREEN_SHOTS_H

#include "vtsys/windows.h"
#include "vttest/screen_child.h"

#include <QCoreApplication>

#include <chrono>
#include <climits>
#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace screen_shots {

// VT_SCREENSHOT_DIR, else display-screens beside the test binary (made
// when missing).
inline std::string folder()
{
    if (const char* dir = std::getenv("VT_SCREENSHOT_DIR"))
        return dir;
    char exe[PATH_MAX] = "";
    const ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
    std::string path = n > 0 ? std::string(exe, static_cast<size_t>(n)) : std::string("/tmp/x");
    path.resize(path.rfind('/'));
    path += "/display-screens";
    mkdir(path.c_str(), 0755);
    return path;
}

// The system layer's messages and Qt's events, `rounds` times over, with a
// pause after each round.
inline void pump(int rounds = 50, std::chrono::milliseconds pause = std::chrono::milliseconds(0))
{
    vttest::pumpMessages(rounds, pause);
}

} // namespace screen_shots

#endif
