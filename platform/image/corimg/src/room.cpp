// Image core: the memory the machine can still give, which every pixel
// buffer is checked against before it is allocated.
//
// Linux grants almost any allocation and backs it page by page only when it
// is first written, so an image larger than the memory left is not refused
// by the allocator: the process is killed later, as it fills the pixels.
// The room is therefore read from the system:
//   - MemAvailable of /proc/meminfo;
//   - the memory controller of the process's cgroup and of each cgroup above
//     it: the limit less the use, the page cache that can be dropped added
//     back (v2: memory.max, memory.current, inactive_file of memory.stat;
//     v1: memory.limit_in_bytes, memory.usage_in_bytes, total_inactive_file);
//   - the address space and data limits of the process (RLIMIT_AS less
//     VmSize, RLIMIT_DATA less VmData of /proc/self/status);
//   - VISTREL_MEMORY_MB, when set: the machine taken to have at most that
//     many megabytes for images, less what the core holds already.
// Pixels the core handed out that were never written are not in memory yet
// and will be: they count against the first two.
//
// A request may take the room less a margin for the rest of the program (a
// sixteenth of the room, at least 64 MB).  Reading a file of /proc or of a
// cgroup costs tens of microseconds, so a reading serves the requests that
// follow (what they take counted off it) for a quarter of a second or until
// a quarter of what it allowed is granted; a request that does not fit
// reads afresh.  The cgroups that have a limit are found once a minute.
#include "corimg_internal.h"
#include "corimg_room.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <sys/resource.h>

namespace corimg {

namespace {

constexpr uint64_t kNoBound = UINT64_MAX;
constexpr uint64_t kMiB = uint64_t(1) << 20;
constexpr uint64_t kSmallestMargin = 64 * kMiB;
constexpr auto kReadingLife = std::chrono::milliseconds(250);

std::atomic<int64_t> heldBytes {0};

} // namespace

std::string readFile(const std::string& path)
{
    std::string text;
    if (FILE* f = std::fopen(path.c_str(), "re")) {
        char buffer[4096];
        size_t n = 0;
        while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0 && text.size() < (size_t(1) << 22))
            text.append(buffer, n);
        std::fclose(f);
    }
    return text;
}

namespace {

// The number that starts `text` at `at` (blanks skipped), or -1.
int64_t numberAt(const std::string& text, size_t at)
{
    while (at < text.size() && (text[at] == ' ' || text[at] == '\t'))
        ++at;
    if (at >= text.size() || text[at] < '0' || text[at] > '9')
        return -1;
    uint64_t value = 0;
    for (; at < text.size() && text[at] >= '0' && text[at] <= '9'; ++at) {
        if (value > (UINT64_MAX - 9) / 10)
            return INT64_MAX;
        value = value * 10 + static_cast<uint64_t>(text[at] - '0');
    }
    return value > INT64_MAX ? INT64_MAX : static_cast<int64_t>(value);
}

// The value of the line that starts with `key` (such as "MemAvailable:" or
// "inactive_file "), or -1.
int64_t field(const std::string& text, const char* key)
{
    const size_t length = std::strlen(key);
    for (size_t at = 0; at < text.size();) {
        if (text.compare(at, length, key) == 0)
            return numberAt(text, at + length);
        const size_t end = text.find('\n', at);
        if (end == std::string::npos)
            break;
        at = end + 1;
    }
    return -1;
}

// A "Key:  N kB" line of /proc/meminfo or /proc/self/status, in bytes.
int64_t kilobyteField(const std::string& text, const char* key)
{
    const int64_t kb = field(text, key);
    return kb < 0 ? -1 : (kb > INT64_MAX / 1024 ? INT64_MAX : kb * 1024);
}

std::vector<std::string> splitOn(const std::string& text, char separator)
{
    std::vector<std::string> parts;
    size_t at = 0;
    for (;;) {
        const size_t end = text.find(separator, at);
        parts.push_back(text.substr(at, end == std::string::npos ? std::string::npos : end - at));
        if (end == std::string::npos)
            return parts;
        at = end + 1;
    }
}

// A path of /proc/self/mountinfo: blanks and the like come as \ooo.
std::string unescapeMountPath(const std::string& path)
{
    std::string out;
    for (size_t i = 0; i < path.size(); ++i) {
        if (path[i] == '\\' && i + 3 < path.size()) {
            const std::string digits = path.substr(i + 1, 3);
            if (digits.find_first_not_of("01234567") == std::string::npos) {
                out += static_cast<char>(std::stoi(digits, nullptr, 8));
                i += 3;
                continue;
            }
        }
        out += path[i];
    }
    return out;
}

struct CgroupMount {
    std::string root;       // the part of the hierarchy the mount shows
    std::string mountPoint; // where it shows it
};

// The mounts of the cgroup v2 hierarchy and of the v1 memory controller.
void findCgroupMounts(const std::string& mountinfo, CgroupMount& v2, CgroupMount& v1)
{
    for (const std::string& line : splitOn(mountinfo, '\n')) {
        const size_t dash = line.find(" - ");
        if (dash == std::string::npos)
            continue;
        const std::vector<std::string> before = splitOn(line.substr(0, dash), ' ');
        const std::vector<std::string> after = splitOn(line.substr(dash + 3), ' ');
        if (before.size() < 5 || after.empty())
            continue;
        const CgroupMount mount {unescapeMountPath(before[3]), unescapeMountPath(before[4])};
        if (after[0] == "cgroup2" && v2.mountPoint.empty())
            v2 = mount;
        if (after[0] == "cgroup" && after.size() >= 3 && v1.mountPoint.empty()) {
            for (const std::string& option : splitOn(after[2], ','))
                if (option == "memory")
                    v1 = mount;
        }
    }
}

// The folder of the process's cgroup under the mount, or "" when the
// process's cgroup lies outside what the mount shows.
std::string cgroupFolder(const CgroupMount& mount, const std::string& path)
{
    std::string relative = path;
    if (mount.root != "/") {
        if (path.compare(0, mount.root.size(), mount.root) != 0
            || (path.size() > mount.root.size() && path[mount.root.size()] != '/'))
            return {};
        relative = path.substr(mount.root.size());
    }
    std::string folder = mount.mountPoint;
    if (!relative.empty() && relative != "/")
        folder += relative;
    return folder;
}

// One cgroup on the way from the process's own to the top of its hierarchy.
struct CgroupLevel {
    std::string folder;
    bool v2 = false;
};

// The limit of one cgroup, -1 for none.
int64_t cgroupLimit(const FileReader& read, const CgroupLevel& level)
{
    const int64_t limit = numberAt(read(level.folder + (level.v2 ? "/memory.max" : "/memory.limit_in_bytes")), 0);
    // "max" reads as -1; v1 writes "no limit" as the largest page-aligned
    // 63-bit number.
    return !level.v2 && limit >= (int64_t(1) << 62) ? -1 : limit;
}

// What the limit of one cgroup leaves: the limit less the use, the file
// cache that can be dropped counted as free; kNoBound without a limit.
uint64_t cgroupLevelRoom(const FileReader& read, const CgroupLevel& level)
{
    const int64_t limit = cgroupLimit(read, level);
    if (limit < 0)
        return kNoBound;
    const bool v2 = level.v2;
    const int64_t used = numberAt(read(level.folder + (v2 ? "/memory.current" : "/memory.usage_in_bytes")), 0);
    if (used < 0)
        return kNoBound;
    const std::string stat = read(level.folder + "/memory.stat");
    int64_t cache = field(stat, v2 ? "inactive_file " : "total_inactive_file ");
    if (cache < 0 && !v2)
        cache = field(stat, "inactive_file ");
    const int64_t inUse = used - std::clamp<int64_t>(cache, 0, used);
    return limit > inUse ? static_cast<uint64_t>(limit - inUse) : 0;
}

// The cgroup at `folder` and each one above it up to the mount point.
void addLevels(std::vector<CgroupLevel>& levels, const CgroupMount& mount, const std::string& folder, bool v2)
{
    const std::string& top = mount.mountPoint;
    std::string at = folder;
    while (!at.empty()) {
        levels.push_back({at, v2});
        if (at.size() <= top.size())
            break;
        const size_t slash = at.rfind('/');
        if (slash == std::string::npos || slash < top.size())
            at = top;
        else
            at = at.substr(0, slash);
    }
}

// The cgroups of the process's memory controllers (v2 and v1) and those
// above them.
std::vector<CgroupLevel> cgroupLevels(const FileReader& read)
{
    CgroupMount v2, v1;
    findCgroupMounts(read("/proc/self/mountinfo"), v2, v1);
    std::vector<CgroupLevel> levels;
    for (const std::string& line : splitOn(read("/proc/self/cgroup"), '\n')) {
        // "id:controllers:path"; the v2 line is "0::path".
        const size_t first = line.find(':');
        const size_t second = first == std::string::npos ? first : line.find(':', first + 1);
        if (second == std::string::npos)
            continue;
        const std::string controllers = line.substr(first + 1, second - first - 1);
        const std::string path = line.substr(second + 1);
        const bool isV2 = line.compare(0, first, "0") == 0 && controllers.empty();
        bool isMemory = false;
        for (const std::string& c : splitOn(controllers, ','))
            isMemory = isMemory || c == "memory";
        const CgroupMount& mount = isV2 ? v2 : v1;
        if ((!isV2 && !isMemory) || mount.mountPoint.empty())
            continue;
        const std::string folder = cgroupFolder(mount, path);
        if (!folder.empty())
            addLevels(levels, mount, folder, isV2);
    }
    return levels;
}

uint64_t levelsRoom(const FileReader& read, const std::vector<CgroupLevel>& levels)
{
    uint64_t room = kNoBound;
    for (const CgroupLevel& level : levels)
        room = std::min(room, cgroupLevelRoom(read, level));
    return room;
}

uint64_t meminfoRoom(const FileReader& read)
{
    const int64_t available = kilobyteField(read("/proc/meminfo"), "MemAvailable:");
    return available < 0 ? kNoBound : static_cast<uint64_t>(available);
}

// The cgroups of this process that have a limit, found again once a
// minute (a process is seldom moved, a limit seldom set): each file read
// costs tens of microseconds, and most levels have none.
constexpr auto kLevelsLife = std::chrono::seconds(60);

struct LimitedLevels {
    std::mutex lock;
    bool found = false;
    std::chrono::steady_clock::time_point at;
    std::vector<CgroupLevel> levels;
};

uint64_t liveCgroupsRoom()
{
    static LimitedLevels* cache = new LimitedLevels;
    std::lock_guard guard(cache->lock);
    const auto now = std::chrono::steady_clock::now();
    if (!cache->found || now - cache->at > kLevelsLife) {
        cache->levels.clear();
        for (CgroupLevel& level : cgroupLevels(readFile))
            if (cgroupLimit(readFile, level) >= 0)
                cache->levels.push_back(std::move(level));
        cache->found = true;
        cache->at = now;
    }
    return levelsRoom(readFile, cache->levels);
}

// A resource limit of the process; kNoBound for none.
uint64_t resourceLimit(int resource)
{
    rlimit limit {};
    if (getrlimit(resource, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY)
        return kNoBound;
    return static_cast<uint64_t>(limit.rlim_cur);
}

// What a limit leaves beside what the process holds of it.
uint64_t limitRoom(uint64_t limit, int64_t used)
{
    if (limit == kNoBound || used < 0)
        return kNoBound;
    return limit > static_cast<uint64_t>(used) ? limit - static_cast<uint64_t>(used) : 0;
}

uint64_t less(uint64_t room, uint64_t part)
{
    return room == kNoBound ? room : (room > part ? room - part : 0);
}

// Megabytes of VISTREL_MEMORY_MB, or 0 when it is not set to a number.
uint64_t megabytesFromEnvironment()
{
    const char* text = std::getenv("VISTREL_MEMORY_MB");
    if (!text)
        return 0;
    char* end = nullptr;
    const unsigned long long mb = std::strtoull(text, &end, 10);
    return end != text && *end == '\0' && mb < (uint64_t(1) << 40) ? mb : 0;
}

uint64_t readMachineRoom(uint64_t megabytes, uint64_t addressLimit, uint64_t dataLimit)
{
    const int64_t held = heldBytes.load(std::memory_order_relaxed);
    const bool needStatus = held > 0 || addressLimit != kNoBound || dataLimit != kNoBound;
    const std::string status = needStatus ? readFile("/proc/self/status") : std::string();
    // Pixels handed out but never written are not counted as used by the
    // system yet.  The process's anonymous memory holds those written (and
    // the rest of the program), so what the core holds beyond it is the
    // least that is still to come.
    const int64_t resident = kilobyteField(status, "RssAnon:");
    const uint64_t toCome = resident >= 0 && held > resident ? static_cast<uint64_t>(held - resident) : 0;
    uint64_t room = less(std::min(meminfoRoom(readFile), liveCgroupsRoom()), toCome);
    room = std::min(room, limitRoom(addressLimit, kilobyteField(status, "VmSize:")));
    room = std::min(room, limitRoom(dataLimit, kilobyteField(status, "VmData:")));
    if (megabytes)
        room = std::min(room, less(megabytes * kMiB, static_cast<uint64_t>(std::max<int64_t>(held, 0))));
    return room;
}

uint64_t marginOf(uint64_t room)
{
    return std::max(kSmallestMargin, room / 16);
}

uint64_t usable(uint64_t room)
{
    return room == kNoBound ? room : less(room, marginOf(room));
}

struct Reading {
    std::mutex lock;
    bool valid = false;
    uint64_t room = 0;
    uint64_t granted = 0; // bytes granted since the reading
    // What it was read under: VISTREL_MEMORY_MB and the limits of the
    // process (another program may change them).
    uint64_t megabytes = 0, addressLimit = 0, dataLimit = 0;
    std::chrono::steady_clock::time_point at;
};

Reading& reading()
{
    static Reading* instance = new Reading; // used while static destructors free images
    return *instance;
}

} // namespace

uint64_t machineRoomFrom(const FileReader& read)
{
    return std::min(meminfoRoom(read), levelsRoom(read, cgroupLevels(read)));
}

uint64_t machineRoom()
{
    return usable(readMachineRoom(megabytesFromEnvironment(), resourceLimit(RLIMIT_AS), resourceLimit(RLIMIT_DATA)));
}

bool machineCanGive(uint64_t bytes)
{
    Reading& r = reading();
    std::lock_guard guard(r.lock);
    const auto now = std::chrono::steady_clock::now();
    // A reading serves until a quarter of what it allowed has been granted
    // on it, or for a while: memory freed meanwhile is found when a request
    // does not fit.
    const uint64_t megabytes = megabytesFromEnvironment();
    const uint64_t addressLimit = resourceLimit(RLIMIT_AS), dataLimit = resourceLimit(RLIMIT_DATA);
    bool fresh = !r.valid || now - r.at > kReadingLife || r.granted + bytes > usable(r.room) / 4
        || megabytes != r.megabytes || addressLimit != r.addressLimit || dataLimit != r.dataLimit;
    for (;;) {
        if (fresh) {
            r.room = readMachineRoom(megabytes, addressLimit, dataLimit);
            r.granted = 0;
            r.megabytes = megabytes;
            r.addressLimit = addressLimit;
            r.dataLimit = dataLimit;
            r.at = now;
            r.valid = true;
        }
        if (bytes <= usable(less(r.room, r.granted))) {
            r.granted += bytes;
            return true;
        }
        // The frame mapping kept for reuse is given back before a request
        // is refused.
        if (fresh && !releaseSpareMapping())
            return false;
        fresh = true; // memory freed since the reading may make it fit
    }
}

void noteHeld(int64_t bytes)
{
    heldBytes.fetch_add(bytes, std::memory_order_relaxed);
}

} // namespace corimg

VT_EXPORT ULONGLONG CorImgMemoryRoom(void)
{
    return corimg::machineRoom();
}

VT_EXPORT ULONGLONG CorImgMemoryRoomUnder(const char* root)
{
    if (!root)
        return 0;
    const std::string folder = root;
    return corimg::machineRoomFrom([&](const std::string& path) { return corimg::readFile(folder + path); });
}
