// What the calibration tool's screen tests share: a window's own picture
// kept as a PNG file.
#ifndef VTCAL32_SCREEN_TESTS_CAL_SCREENS_H
#define VTCAL32_SCREEN_TESTS_CAL_SCREENS_H

#include "tool_screen.h"

#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>

namespace calscreens {

// The top-level X window named `title` kept as `name`.png with xwd (in
// VT_SCREENSHOT_DIR, else cal-screens beside the test); false when no such
// window shows.
inline bool keepWindow(toolscreen::ToolScreenBase& run, const std::string& title, const char* name)
{
    const std::string tree = vttest::runCommand("xwininfo -display " + run.display() + " -root -tree 2>/dev/null");
    const size_t at = tree.find("\"" + title + "\"");
    if (at == std::string::npos)
        return false;
    const size_t lineStart = tree.rfind('\n', at) + 1;
    std::istringstream line(tree.substr(lineStart, at - lineStart));
    std::string id;
    line >> id;
    const char* dir = std::getenv("VT_SCREENSHOT_DIR");
    const std::string folder = dir ? std::string(dir) : toolscreen::binFolder() + "/cal-screens";
    vttest::runCommand("mkdir -p '" + folder + "'");
    const std::string path = folder + "/" + name + ".png";
    vttest::runCommand(
        "xwd -display " + run.display() + " -silent -frame -id " + id + " | convert xwd:- '" + path + "'");
    std::fprintf(stderr, "picture: %s\n", path.c_str());
    return true;
}

} // namespace calscreens

#endif // VTCAL32_SCREEN_TESTS_CAL_SCREENS_H
