// What a tool library on the tool kit leaves to the kit: the places in a
// tool's sources that talk to the main program, or declare an entry of the
// tool protocol, by hand instead of through the kit (kspfx/host.h,
// kspfx/tool.h).
#pragma once

#include "file_text.h"

#include <algorithm>
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

namespace kit_use {

// One hand-written place: the file, its line and what it does.
struct Place {
    std::string file;
    int line = 0;
    std::string what;
};

// Every hand-written place in the .cpp and .h files of `folder`: an
// application request or a recorded statement sent to the main window
// (the kit's Request and Record), a macro dispatch of its own (the kit's
// macro entries serve the generated table), and a definition of an entry
// of the tool protocol (the kit's PFX_ macros declare and guard them).
inline std::vector<Place> handWritten(const std::string& folder)
{
    struct Rule {
        std::regex pattern;
        const char* what;
    };
    const Rule rules[] = {
        {std::regex(R"(SendMessage\s*\([^;]*MSG_APP_REQUEST)"), "an application request of its own"},
        {std::regex(R"(SendMessage\s*\([^;]*MSG_MACRO_RECORD)"), "a recorded statement of its own"},
        {std::regex(R"(\bdispatch\w*MacroExecFunction\s*\(|\bdispatchMacroCommand\s*\()"),
            "a macro dispatch of its own"},
        {std::regex(
             R"(VT_EXPORT\s+int\s+WINAPI\s+(InterfaceFunction|\w*MacroExecFunction|ResourceFunction)\s*\([^;{]*\)\s*\{)"),
            "an entry of the tool protocol outside the kit"},
    };
    std::vector<Place> found;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        const std::string ext = entry.path().extension().string();
        if (ext != ".cpp" && ext != ".h")
            continue;
        const std::string text = readFile(entry.path().string());
        for (const Rule& rule : rules)
            for (auto it = std::sregex_iterator(text.begin(), text.end(), rule.pattern); it != std::sregex_iterator();
                 ++it) {
                const auto at = text.begin() + it->position();
                found.push_back({entry.path().filename().string(),
                    1 + static_cast<int>(std::count(text.begin(), at, '\n')), rule.what});
            }
    }
    return found;
}

} // namespace kit_use
