// Named POSIX shared-memory objects that live while any process holds them.
//
// Every process that holds an object keeps a shared flock on a companion
// file in the runtime folder ("objects/<kind>.<name>").  Creating, opening
// and the last close of an object in a process happen under one exclusive
// flock on "objects.lock", so they never interleave between processes.
// Whoever can take the companion's flock exclusively knows that nobody
// holds the object any more: the last closer removes it, and a creator that
// finds a block left by crashed holders (the kernel drops a dead process's
// flocks) removes it and starts afresh instead of mistaking it for a live
// one.  Nothing is counted in the block itself, so a crash can never leave
// a count that is wrong forever.
#pragma once

#include "vtsys/wintypes.h"

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

namespace vtsys::sharedmem {

enum class Kind : char { Mapping = 'f', Mutex = 'm' };

class Segment {
public:
    struct Opened {
        std::shared_ptr<Segment> segment;
        bool existed = false;
        DWORD error = 0; // when segment is null
    };
    // Opens the named object of this session, creating it with `size` bytes
    // (zero-filled, memory reserved at once) when `create` is set and it does
    // not exist.  `readOnly` makes a created object refuse write access to
    // every later opener.  `init` prepares a new object before any other
    // process can open it.
    static Opened open(Kind kind, std::string_view name, bool create, uint64_t size, bool readOnly,
        const std::function<bool(int fd)>& init = {});
    // A process-local object without a name.
    static Opened anonymous(uint64_t size, bool readOnly, const std::function<bool(int fd)>& init = {});

    ~Segment();
    Segment(const Segment&) = delete;
    Segment& operator=(const Segment&) = delete;

    int fd() const { return m_fd; }
    uint64_t size() const { return m_size; }
    bool writable() const { return m_writable; }

    // One read-write view of the whole object kept for the segment's life
    // (mutex blocks: one address per process).  Null on failure.
    void* sharedView();
    // While non-zero the shared view is never unmapped: a locked robust
    // mutex stays on its owner thread's list, which must stay addressable.
    std::atomic<int> pins {0};

private:
    Segment() = default;
    std::string m_key;
    std::string m_shmName;
    std::string m_refPath;
    int m_fd = -1;
    int m_refFd = -1;
    uint64_t m_size = 0;
    bool m_writable = false;
    void* m_view = nullptr;
    std::mutex m_viewMutex;
};

} // namespace vtsys::sharedmem
