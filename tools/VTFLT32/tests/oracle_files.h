// What the tests that compare with a Python oracle of tests/oracle/ share:
// the Python that has the modules the oracle needs, the oracle's script
// and the raw files of doubles it reads and writes.
#pragma once

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace flttest {

// The first Python that imports `modules` ("numpy", "numpy, scipy.ndimage");
// empty when none does.
inline std::string pythonWith(const std::string& modules)
{
    for (const char* p : {"/usr/bin/python3", "python3"}) {
        const std::string probe = std::string(p) + " -c 'import " + modules + "' >/dev/null 2>&1";
        if (std::system(probe.c_str()) == 0)
            return p;
    }
    return "";
}

// The oracle script `name` of tests/oracle/.
inline std::string oracleScript(const std::string& name)
{
    const std::string here = __FILE__;
    return here.substr(0, here.find_last_of('/') + 1) + "oracle/" + name;
}

inline void writeDoubles(const std::string& path, const std::vector<double>& v)
{
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(v.data()), std::streamsize(v.size() * sizeof(double)));
}

// The `n` doubles of a raw file; empty when it holds fewer.
inline std::vector<double> readDoubles(const std::string& path, size_t n)
{
    std::vector<double> v(n);
    std::ifstream in(path, std::ios::binary);
    if (!in.read(reinterpret_cast<char*>(v.data()), std::streamsize(n * sizeof(double))))
        return {};
    return v;
}

} // namespace flttest
