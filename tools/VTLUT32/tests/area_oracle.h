// numpy as the oracle of division areas: a Python program run with numpy
// imported as np, whose printed lines the tests compare with the tool's
// areas; and the area table read back into numbers.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace areaoracle {

inline bool haveNumpy()
{
    return std::system("/usr/bin/python3 -c 'import numpy' >/dev/null 2>&1") == 0;
}

inline std::string scratch(const std::string& name)
{
    const char* dir = std::getenv("TMPDIR");
    return std::string(dir && *dir ? dir : "/tmp") + "/pcarea-" + std::to_string(::getpid()) + "-" + name;
}

// The lines `program` prints (numpy imported as np); empty when it failed.
inline std::vector<std::string> numpyLines(const std::string& program)
{
    const std::string path = scratch("oracle.py");
    std::ofstream(path) << "import numpy as np\n" << program;
    std::string all;
    if (FILE* p = ::popen(("/usr/bin/python3 " + path + " 2>&1").c_str(), "r")) {
        char buffer[4096];
        while (size_t n = std::fread(buffer, 1, sizeof buffer, p))
            all.append(buffer, n);
        if (::pclose(p) != 0)
            all = "python failed: " + all;
    }
    std::remove(path.c_str());
    std::vector<std::string> lines;
    std::istringstream in(all);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// The tab-separated fields of each CR LF line of a table.
inline std::vector<std::vector<std::string>> tableFields(const std::string& text)
{
    std::vector<std::vector<std::string>> rows;
    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find("\r\n", at);
        if (end == std::string::npos)
            end = text.size();
        std::vector<std::string> fields;
        const std::string line = text.substr(at, end - at);
        size_t f = 0;
        for (;;) {
            const size_t tab = line.find('\t', f);
            fields.push_back(line.substr(f, tab == std::string::npos ? std::string::npos : tab - f));
            if (tab == std::string::npos)
                break;
            f = tab + 1;
        }
        rows.push_back(fields);
        at = end + 2;
    }
    return rows;
}

} // namespace areaoracle
