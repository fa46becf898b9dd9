// The other process of the image exchange tests: it opens a named mapping
// as a separate program would and reads or writes its bytes.
//
//   exchange_peer read NAME COUNT           prints COUNT bytes as hex pairs
//   exchange_peer write NAME OFFSET HEX     writes the bytes HEX at OFFSET
//
// Exit status: 0 done, 1 bad arguments, 2 no such mapping, 3 cannot map.
#include <vtsys/winshare.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

std::vector<unsigned char> fromHex(const char* hex)
{
    std::vector<unsigned char> bytes;
    for (size_t i = 0; hex[i] && hex[i + 1]; i += 2) {
        const char pair[3] = {hex[i], hex[i + 1], 0};
        bytes.push_back(static_cast<unsigned char>(std::strtoul(pair, nullptr, 16)));
    }
    return bytes;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 4)
        return 1;
    const std::string verb = argv[1];
    const char* name = argv[2];
    if (verb == "read") {
        const DWORD count = static_cast<DWORD>(std::strtoul(argv[3], nullptr, 10));
        HANDLE mapping = OpenFileMapping(FILE_MAP_READ, FALSE, name);
        if (!mapping)
            return 2;
        const auto* view = static_cast<const unsigned char*>(MapViewOfFile(mapping, FILE_MAP_READ, 0, 0, count));
        if (!view)
            return 3;
        for (DWORD i = 0; i < count; ++i)
            std::printf("%02x", view[i]);
        std::printf("\n");
        UnmapViewOfFile(view);
        CloseHandle(mapping);
        return 0;
    }
    if (verb == "write" && argc >= 5) {
        const DWORD offset = static_cast<DWORD>(std::strtoul(argv[3], nullptr, 10));
        const std::vector<unsigned char> bytes = fromHex(argv[4]);
        HANDLE mapping = OpenFileMapping(FILE_MAP_ALL_ACCESS, FALSE, name);
        if (!mapping)
            return 2;
        auto* view = static_cast<unsigned char*>(
            MapViewOfFile(mapping, FILE_MAP_ALL_ACCESS, 0, 0, offset + static_cast<DWORD>(bytes.size())));
        if (!view)
            return 3;
        std::memcpy(view + offset, bytes.data(), bytes.size());
        UnmapViewOfFile(view);
        CloseHandle(mapping);
        return 0;
    }
    return 1;
}
