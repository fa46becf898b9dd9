// Fuzz target of the INI file reader and writer: the input is an INI
// file's text.  Every reading call runs over it, then a write must keep a
// value that reads back exactly.
#include "vtsys/winbase.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

namespace {

std::string iniPath()
{
    static const std::string path = [] {
        char dir[] = "/tmp/vtsys_ini_fuzz.XXXXXX";
        if (!mkdtemp(dir))
            std::abort();
        return std::string(dir) + "/fuzz.ini";
    }();
    return path;
}

void writeText(const std::string& path, const uint8_t* data, size_t size)
{
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        std::abort();
    if (size && std::fwrite(data, 1, size, f) != size)
        std::abort();
    std::fclose(f);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string path = iniPath();
    writeText(path, data, size);
    const char* file = path.c_str();

    char names[4096];
    const DWORD n = GetPrivateProfileSectionNames(names, sizeof names, file);
    if (n >= sizeof names)
        std::abort();
    // Every section by name, its keys, and each key's value.
    for (const char* section = names; *section && section < names + n; section += std::strlen(section) + 1) {
        char body[4096];
        GetPrivateProfileSection(section, body, sizeof body, file);
        char keys[4096];
        const DWORD k = GetPrivateProfileString(section, nullptr, "", keys, sizeof keys, file);
        for (const char* key = keys; *key && key < keys + k; key += std::strlen(key) + 1) {
            char value[256];
            GetPrivateProfileString(section, key, "", value, sizeof value, file);
            GetPrivateProfileInt(section, key, 0, file);
        }
    }
    // Small buffers take the truncation paths.
    char tiny[2];
    GetPrivateProfileSectionNames(tiny, sizeof tiny, file);
    GetPrivateProfileString(names[0] ? names : "x", nullptr, "", tiny, sizeof tiny, file);

    // A write keeps what it wrote.
    if (!WritePrivateProfileString("Fuzz Section", "Fuzz Key", "kept value", file))
        std::abort();
    char back[64];
    GetPrivateProfileString("Fuzz Section", "Fuzz Key", "", back, sizeof back, file);
    if (std::strcmp(back, "kept value") != 0)
        std::abort();
    unlink(file);
    return 0;
}
