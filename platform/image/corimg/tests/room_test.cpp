// The memory the machine can give: the room read from the system's files
// (built here as a folder standing for "/", the expected values worked out
// from the numbers the files hold as the kernel documents them), and images,
// frames, blocks and undo copies refused before allocation when it is short.
#include "corimg.h"
#include "corimg_room.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr uint64_t kMiB = uint64_t(1) << 20;
constexpr uint64_t kNoBound = ULLONG_MAX;

using Files = std::vector<std::pair<std::string, std::string>>;

// A folder holding the files, each at its path below it.
class FakeRoot {
public:
    explicit FakeRoot(const Files& files)
    {
        m_root = fs::temp_directory_path() / ("room-" + std::to_string(getpid()) + "-" + std::to_string(++s_count));
        for (const auto& [path, text] : files) {
            const fs::path at = m_root / path.substr(1);
            fs::create_directories(at.parent_path());
            std::ofstream(at) << text;
        }
        fs::create_directories(m_root);
    }
    ~FakeRoot() { fs::remove_all(m_root); }
    std::string path() const { return m_root.string(); }

private:
    fs::path m_root;
    static inline int s_count = 0;
};

const char* const kMeminfo = "MemTotal:        8000000 kB\nMemFree:          100000 kB\n"
                             "MemAvailable:    4000000 kB\nBuffers:           10000 kB\n";
const char* const kV2Mounts = "25 30 0:23 / /proc rw,nosuid - proc proc rw\n"
                              "30 1 0:26 / /sys/fs/cgroup rw,nosuid,nodev - cgroup2 cgroup2 rw,nsdelegate\n";
const char* const kV1Mounts = "40 36 0:36 / /sys/fs/cgroup/memory rw,relatime - cgroup cgroup rw,memory\n"
                              "41 36 0:37 / /sys/fs/cgroup/cpu rw,relatime - cgroup cgroup rw,cpu\n";

struct RoomCase {
    const char* label;
    Files files;
    uint64_t expected;
};

TEST(CorImgRoom, TheRoomIsTheLeastThatMeminfoAndTheCgroupsLeave)
{
    const std::string v2 = "/sys/fs/cgroup/app.slice/vt.scope";
    const std::string v1 = "/sys/fs/cgroup/memory/docker/abc";
    const RoomCase cases[] = {
        {"no files: no bound", {}, kNoBound},
        {"MemAvailable in kB", {{"/proc/meminfo", kMeminfo}}, 4000000ull * 1024},
        {"meminfo without MemAvailable", {{"/proc/meminfo", "MemTotal: 8000000 kB\n"}}, kNoBound},
        // v2: 1 GiB limit, 512 MiB used of which 100 MiB is file cache that
        // can be dropped: 1 GiB - 412 MiB left; the slice above has none.
        {"v2 limit less use, cache counted free",
            {{"/proc/meminfo", kMeminfo}, {"/proc/self/mountinfo", kV2Mounts},
                {"/proc/self/cgroup", "0::/app.slice/vt.scope\n"}, {v2 + "/memory.max", "1073741824\n"},
                {v2 + "/memory.current", "536870912\n"},
                {v2 + "/memory.stat", "anon 400000000\nfile 136870912\ninactive_file 104857600\n"},
                {"/sys/fs/cgroup/app.slice/memory.max", "max\n"},
                {"/sys/fs/cgroup/app.slice/memory.current", "900000000\n"}},
            1073741824ull - (536870912ull - 104857600ull)},
        // The slice above is the tighter: 600 MiB of which 590 MiB are used.
        {"v2 parent tighter",
            {{"/proc/self/mountinfo", kV2Mounts}, {"/proc/self/cgroup", "0::/app.slice/vt.scope\n"},
                {v2 + "/memory.max", "1073741824\n"}, {v2 + "/memory.current", "1000\n"},
                {"/sys/fs/cgroup/app.slice/memory.max", "629145600\n"},
                {"/sys/fs/cgroup/app.slice/memory.current", "618659840\n"}},
            10 * kMiB},
        {"v2 without a limit",
            {{"/proc/self/mountinfo", kV2Mounts}, {"/proc/self/cgroup", "0::/app.slice/vt.scope\n"},
                {v2 + "/memory.max", "max\n"}, {v2 + "/memory.current", "1000\n"}},
            kNoBound},
        {"v2 used past its limit",
            {{"/proc/self/mountinfo", kV2Mounts}, {"/proc/self/cgroup", "0::/app.slice/vt.scope\n"},
                {v2 + "/memory.max", "1000\n"}, {v2 + "/memory.current", "2000\n"}},
            0},
        // v1 memory controller: 2 GiB limit, 1.5 GiB used, 512 MiB of it
        // inactive file cache (the hierarchical figure).
        {"v1 limit less use",
            {{"/proc/meminfo", kMeminfo}, {"/proc/self/mountinfo", kV1Mounts},
                {"/proc/self/cgroup", "5:cpu:/docker/abc\n4:memory:/docker/abc\n0::/\n"},
                {v1 + "/memory.limit_in_bytes", "2147483648\n"}, {v1 + "/memory.usage_in_bytes", "1610612736\n"},
                {v1 + "/memory.stat", "cache 600000000\ninactive_file 1\ntotal_inactive_file 536870912\n"}},
            2147483648ull - (1610612736ull - 536870912ull)},
        // v1 writes "no limit" as the largest page-aligned 63-bit number.
        {"v1 without a limit",
            {{"/proc/meminfo", kMeminfo}, {"/proc/self/mountinfo", kV1Mounts},
                {"/proc/self/cgroup", "4:memory:/docker/abc\n"},
                {v1 + "/memory.limit_in_bytes", "9223372036854771712\n"},
                {v1 + "/memory.usage_in_bytes", "1610612736\n"}},
            4000000ull * 1024},
        // In a container the mount shows the container's own cgroup as its
        // root: the limit is read at the mount point itself.
        {"v1 mount of the cgroup itself",
            {{"/proc/self/mountinfo", "40 36 0:36 /docker/abc /sys/fs/cgroup/memory rw - cgroup cgroup rw,memory\n"},
                {"/proc/self/cgroup", "4:memory:/docker/abc\n"},
                {"/sys/fs/cgroup/memory/memory.limit_in_bytes", "104857600\n"},
                {"/sys/fs/cgroup/memory/memory.usage_in_bytes", "52428800\n"}},
            50 * kMiB},
        // A mount point with a blank comes escaped as \040.
        {"escaped mount point",
            {{"/proc/self/mountinfo", "30 1 0:26 / /cg\\040two rw - cgroup2 cgroup2 rw\n"},
                {"/proc/self/cgroup", "0::/a\n"}, {"/cg two/a/memory.max", "3000000\n"},
                {"/cg two/a/memory.current", "1000000\n"}},
            2000000},
        {"cgroup outside the mount",
            {{"/proc/self/mountinfo", "40 36 0:36 /other /sys/fs/cgroup/memory rw - cgroup cgroup rw,memory\n"},
                {"/proc/self/cgroup", "4:memory:/docker/abc\n"},
                {"/sys/fs/cgroup/memory/memory.limit_in_bytes", "1000\n"},
                {"/sys/fs/cgroup/memory/memory.usage_in_bytes", "0\n"}},
            kNoBound},
    };
    for (const RoomCase& c : cases) {
        SCOPED_TRACE(c.label);
        const FakeRoot root(c.files);
        EXPECT_EQ(CorImgMemoryRoomUnder(root.path().c_str()), c.expected);
    }
}

// Read into a buffer on the stack: a reader of its own on the heap would be
// counted in the figure and given back before the core reads it.
uint64_t statusKilobytes(const char* key)
{
    char text[8192];
    const int fd = open("/proc/self/status", O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return 0;
    size_t size = 0;
    for (ssize_t n; size < sizeof text - 1 && (n = read(fd, text + size, sizeof text - 1 - size)) > 0;)
        size += size_t(n);
    close(fd);
    text[size] = '\0';
    const size_t length = std::strlen(key);
    for (const char* line = text; *line; line = std::strchr(line, '\n') ? std::strchr(line, '\n') + 1 : "")
        if (std::strncmp(line, key, length) == 0)
            return std::strtoull(line + length, nullptr, 10);
    return 0;
}

// On this machine: no more than MemAvailable, read here on its own.
TEST(CorImgRoom, TheRoomOfThisMachineIsWithinMemAvailable)
{
    std::ifstream in("/proc/meminfo");
    uint64_t availableKb = 0;
    for (std::string line; std::getline(in, line);)
        if (line.rfind("MemAvailable:", 0) == 0)
            availableKb = std::strtoull(line.c_str() + 13, nullptr, 10);
    if (availableKb == 0)
        GTEST_SKIP() << "no MemAvailable";
    const uint64_t room = CorImgMemoryRoom();
    EXPECT_GT(room, 0u);
    // The reading is the later one; allow for 64 MB freed meanwhile.
    EXPECT_LE(room, availableKb * 1024 + 64 * kMiB);
}

// The machine made small for a test, whatever it ends with.
class SmallMachine {
public:
    explicit SmallMachine(const char* megabytes) { setenv("VISTREL_MEMORY_MB", megabytes, 1); }
    ~SmallMachine() { unsetenv("VISTREL_MEMORY_MB"); }
    SmallMachine(const SmallMachine&) = delete;
    SmallMachine& operator=(const SmallMachine&) = delete;
};

// Frees an image the test made, whatever it ends with.
struct Made {
    CORIMG image;
    ~Made()
    {
        if (image >= 0)
            CorImgFree(image);
    }
};

// VISTREL_MEMORY_MB stands for a machine of that much memory: what the core
// holds counts against it, a sixteenth of the room (at least 64 MB) stays
// for the rest of the program.  Set just before, it is taken at once.
TEST(CorImgRoom, ImagesFramesBlocksAndUndoCopiesBeyondTheRoomAreRefusedBeforeAllocation)
{
    // A reading made before the machine was made small.
    const CORIMG before = CorImgCreate(64, 64, IMC_GRAY, 0);
    ASSERT_GE(before, 0);
    CorImgFree(before);
    const SmallMachine small256("256");
    // 256 MB and nothing held: 192 MB may be taken.
    EXPECT_LE(CorImgMemoryRoom(), 192 * kMiB);
    EXPECT_GE(CorImgMemoryRoom(), 180 * kMiB);
    // 32767 x 32767 pixels: 1 GiB of grey, 3 GiB of colour, 4 GiB of float.
    for (const int type : {IMC_GRAY, IMC_RGB, IMC_FLOAT}) {
        const Made huge {CorImgCreate(32767, 32767, type, 0)};
        EXPECT_EQ(huge.image, COR_ERR_NO_MEMORY) << type;
    }
    const Made frames16 {CorImgCreateEx(4096, 4096, 16, IMC_GRAY, 0)}; // 256 MB in frames
    EXPECT_EQ(frames16.image, COR_ERR_NO_MEMORY);
    EXPECT_EQ(CorImgAlloc(0, 1u << 30), nullptr);

    // 128 MB fit once; then 128 MB held leave 128 MB, of which 64 MB may go.
    Made first {CorImgCreate(4096, 8192, IMC_FLOAT, 0)};
    ASSERT_GE(first.image, 0);
    const Made second {CorImgCreate(4096, 8192, IMC_FLOAT, 0)};
    EXPECT_EQ(second.image, COR_ERR_NO_MEMORY);
    EXPECT_EQ(CorImgInsertFrames(first.image, -1, 1, 0), COR_ERR_NO_MEMORY);
    EXPECT_EQ(CorImgUndoSave(first.image, nullptr, 0), -1);
    EXPECT_EQ(CorImgAlloc(0, 100u << 20), nullptr);
    LONG frames = 0;
    CorImgControl(first.image, COR_CTL_FRAME_COUNT, 0, 0, &frames);
    EXPECT_EQ(frames, 1);
    {
        const Made small {CorImgCreate(1024, 1024, IMC_FLOAT, 0)}; // 4 MB still fit
        EXPECT_GE(small.image, 0);
        void* block = CorImgAlloc(0, 1u << 20);
        EXPECT_NE(block, nullptr);
        CorImgFreeMem(block);
    }

    // Freed, the memory is there again.
    CorImgFree(first.image);
    first.image = -1;
    const Made again {CorImgCreate(4096, 8192, IMC_FLOAT, 0)};
    EXPECT_GE(again.image, 0);
}

// The address space limit of the process (as `prlimit --as` sets it) bounds
// the room beside what the process has mapped already.
TEST(CorImgRoom, TheAddressSpaceLimitBoundsTheRoom)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the sanitizer maps its shadow memory in the address space";
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
    GTEST_SKIP() << "the sanitizer maps its shadow memory in the address space";
#endif
#endif
    rlimit before {};
    ASSERT_EQ(getrlimit(RLIMIT_AS, &before), 0);
    const uint64_t mapped = statusKilobytes("VmSize:") * 1024;
    rlimit bounded = before;
    bounded.rlim_cur = mapped + 400 * kMiB;
    if (before.rlim_cur != RLIM_INFINITY && before.rlim_cur < bounded.rlim_cur)
        GTEST_SKIP() << "the address space is bounded more tightly already";
    ASSERT_EQ(setrlimit(RLIMIT_AS, &bounded), 0);
    const uint64_t room = CorImgMemoryRoom();
    const Made big {CorImgCreate(16384, 16384, IMC_FLOAT, 0)}; // 1 GiB
    const Made fits {CorImgCreate(4096, 4096, IMC_FLOAT, 0)};  // 64 MB
    setrlimit(RLIMIT_AS, &before);
    EXPECT_LE(room, 400 * kMiB - 64 * kMiB);
    EXPECT_GT(room, 100 * kMiB);
    EXPECT_EQ(big.image, COR_ERR_NO_MEMORY);
    EXPECT_GE(fits.image, 0);
}

} // namespace
