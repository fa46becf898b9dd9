// Fuzz target of the dye file reader: the input is a dye file's text.  A
// file read as a dye has an emission of 300-800 nm and reads back the same
// after it is written again with its values; a file refused leaves every
// output at -1 and the colour black.  The tint table of whatever colour was
// read ramps up to that colour.
#include "dyeapply.h"

#include "vtutil/dyes.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

namespace {

const std::string& folder()
{
    static const std::string path = [] {
        char dir[] = "/tmp/vtdye32_fuzz.XXXXXX";
        if (!mkdtemp(dir))
            std::abort();
        return std::string(dir) + "/";
    }();
    return path;
}

void writeFile(const std::string& path, const uint8_t* data, size_t size)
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
    const std::string path = folder() + "Fuzzed.vtd";
    writeFile(path, data, size);
    int emission = 7, excitation = 7, display = -1;
    BYTE colour[3] = {7, 7, 7};
    const int read = ReadDye(nullptr, path.c_str(), &emission, colour, &excitation, &display);
    if (read != 1) {
        if (read != 0 || emission != -1 || excitation != -1 || colour[0] || colour[1] || colour[2])
            std::abort();
        return 0;
    }
    if (emission < 300 || emission > 800)
        std::abort();
    const dye::Table table = dye::tintTable(colour);
    for (int c = 0; c < 3; ++c)
        if (table[static_cast<size_t>(c * 256)] != 0 || table[static_cast<size_t>(c * 256 + 255)] != colour[c])
            std::abort();

    const std::string again = folder() + "Again.vtd";
    if (!WriteDye(nullptr, again.c_str(), emission, excitation, colour, -1))
        std::abort();
    int e2 = 0, x2 = 0, d2 = -1;
    BYTE c2[3] = {};
    if (ReadDye(nullptr, again.c_str(), &e2, c2, &x2, &d2) != 1 || e2 != emission || x2 != excitation
        || std::memcmp(c2, colour, 3) != 0)
        std::abort();
    return 0;
}
