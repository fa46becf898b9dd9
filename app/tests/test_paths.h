// Helpers shared by the main program's tests.
#pragma once

#include <string>
#include <unistd.h>

inline std::string testBinaryFolder()
{
    char path[4096] = {};
    const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    std::string s(path, n > 0 ? static_cast<size_t>(n) : 0);
    return s.substr(0, s.find_last_of('/') + 1);
}
