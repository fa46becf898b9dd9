// What the dye tool's tests share: a dye folder of their own, dye files
// written as a user's editor writes them, and the independent readers of
// what the tool wrote (Python's configparser for the files, numpy for the
// colour tables).
#pragma once

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace dyetest {

// A fresh folder (with its separator) under the temporary folder.
inline std::string freshFolder(const std::string& label)
{
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/vtdye-" + label + "-XXXXXX";
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    if (!mkdtemp(name.data()))
        return {};
    return std::string(name.data()) + "/";
}

inline void writeFile(const std::string& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary) << text;
}

inline bool exists(const std::string& path)
{
    struct stat st { };
    return stat(path.c_str(), &st) == 0;
}

inline void removeFolder(const std::string& folder)
{
    if (!folder.empty())
        std::system(("rm -rf '" + folder + "'").c_str());
}

// What a program prints, and its exit status.
inline std::string run(const std::string& command, int* status = nullptr)
{
    std::string out;
    FILE* p = popen(command.c_str(), "r");
    if (!p)
        return out;
    char buffer[4096];
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, p)) > 0;)
        out.append(buffer, n);
    const int rc = pclose(p);
    if (status)
        *status = rc;
    return out;
}

inline bool pythonHas(const char* module)
{
    return std::system(("/usr/bin/python3 -c 'import " + std::string(module) + "' >/dev/null 2>&1").c_str()) == 0;
}

// The file as configparser reads it: "section/key=value" lines, sorted, or
// "error: ..." when configparser refuses the file.
inline std::string configparserView(const std::string& path)
{
    const std::string script = "import configparser,sys\n"
                               "c=configparser.ConfigParser(interpolation=None)\n"
                               "c.optionxform=str\n"
                               "try:\n"
                               "  c.read(sys.argv[1])\n"
                               "except Exception as e:\n"
                               "  print('error: '+str(e)); sys.exit(0)\n"
                               "out=[s+'/'+k+'='+v for s in c.sections() for k,v in c[s].items()]\n"
                               "print('\\n'.join(sorted(out)))\n";
    const std::string file = freshFolder("py") + "view.py";
    writeFile(file, script);
    return run("/usr/bin/python3 '" + file + "' '" + path + "' 2>&1");
}

// numpy's colour table of a colour: three ramps i * c // 255 for
// i = 0..255, red, green and blue one after the other.
inline std::vector<int> numpyTable(int r, int g, int b)
{
    const std::string code = "import numpy as np\n"
                             "i=np.arange(256,dtype=np.int64)\n"
                             "t=np.concatenate([i*"
        + std::to_string(r) + "//255, i*" + std::to_string(g) + "//255, i*" + std::to_string(b)
        + "//255])\n"
          "print(' '.join(str(int(v)) for v in t))\n";
    const std::string file = freshFolder("np") + "table.py";
    writeFile(file, code);
    std::istringstream in(run("/usr/bin/python3 '" + file + "' 2>&1"));
    std::vector<int> values;
    for (int v; in >> v;)
        values.push_back(v);
    return values;
}

} // namespace dyetest
