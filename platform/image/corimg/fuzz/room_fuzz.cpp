// The reading of the memory the machine can give: /proc/meminfo,
// /proc/self/mountinfo, /proc/self/cgroup and the memory files of every
// cgroup, their texts taken from the input (parts divided by NUL bytes, in
// that order, then the limit, use and memory.stat of every cgroup the
// others lead to).  No text may crash it, and the same texts give the same
// room.
#include "corimg_internal.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

// The room's source is built in alone, without the frames: none is kept
// for reuse.
bool corimg::releaseSpareMapping()
{
    return false;
}

namespace {

bool endsWith(const std::string& text, const char* tail)
{
    const std::string t = tail;
    return text.size() >= t.size() && text.compare(text.size() - t.size(), t.size(), t) == 0;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::vector<std::string> parts(6);
    size_t part = 0;
    for (size_t i = 0; i < size; ++i) {
        if (data[i] == 0 && part + 1 < parts.size())
            ++part;
        else
            parts[part] += static_cast<char>(data[i]);
    }
    const corimg::FileReader read = [&](const std::string& path) -> std::string {
        if (path == "/proc/meminfo")
            return parts[0];
        if (path == "/proc/self/mountinfo")
            return parts[1];
        if (path == "/proc/self/cgroup")
            return parts[2];
        if (endsWith(path, "/memory.max") || endsWith(path, "/memory.limit_in_bytes"))
            return parts[3];
        if (endsWith(path, "/memory.current") || endsWith(path, "/memory.usage_in_bytes"))
            return parts[4];
        if (endsWith(path, "/memory.stat"))
            return parts[5];
        return {};
    };
    const uint64_t room = corimg::machineRoomFrom(read);
    if (corimg::machineRoomFrom(read) != room)
        std::abort();
    return 0;
}
