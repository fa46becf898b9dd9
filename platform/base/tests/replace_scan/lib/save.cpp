// A hand-written replacement of a file, which the scan must report.
#include <cstdio>
#include <string>

bool save(const std::string& path)
{
    const std::string temp = path + ".tmp";
    std::FILE* f = std::fopen(temp.c_str(), "wb");
    if (!f)
        return false;
    std::fclose(f);
    return std::rename(temp.c_str(), path.c_str()) == 0;
}
