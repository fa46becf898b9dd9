// The scratch file a fuzz target writes its input to before a reader opens
// it by path: one folder of the target's own under /tmp, made once.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>
#include <unistd.h>

// "/tmp/<target>.XXXXXX", made on the first call.
inline const std::string& fuzzScratchFolder(const char* target)
{
    static const std::string folder = [target] {
        std::string dir = std::string("/tmp/") + target + ".XXXXXX";
        if (!mkdtemp(dir.data()))
            std::abort();
        return dir;
    }();
    return folder;
}

// A file `name` of that folder.
inline std::string fuzzScratchPath(const char* target, const char* name)
{
    return fuzzScratchFolder(target) + "/" + name;
}

// The bytes as the whole of the file at `path`.
inline void writeFuzzScratch(const std::string& path, const uint8_t* data, size_t size)
{
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}
