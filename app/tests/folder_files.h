// Every file below a folder with its size and a digest of its bytes, for
// tests that check a run left a folder as it was.
//
//   const auto before = filesBelow(config);
//   ... the run ...
//   EXPECT_EQ(filesBelow(config), before);
#pragma once

#include "file_text.h"

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <system_error>

// Relative path to "N bytes, digest D"; a file whose relative path holds
// `leaveOut` (when it is not empty) is not listed.
inline std::map<std::string, std::string> filesBelow(const std::string& folder, const std::string& leaveOut = "")
{
    namespace fs = std::filesystem;
    std::map<std::string, std::string> files;
    std::error_code error;
    for (auto it = fs::recursive_directory_iterator(folder, error); it != fs::recursive_directory_iterator();
         it.increment(error))
        if (it->is_regular_file()) {
            const std::string name = fs::relative(it->path(), folder).string();
            if (!leaveOut.empty() && name.find(leaveOut) != std::string::npos)
                continue;
            const std::string text = readFile(it->path().string());
            files[name]
                = std::to_string(text.size()) + " bytes, digest " + std::to_string(std::hash<std::string> {}(text));
        }
    return files;
}
