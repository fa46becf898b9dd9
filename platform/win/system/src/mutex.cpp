// Mutexes.  A named mutex is a robust, recursive, process-shared pthread
// mutex in a small shared-memory block: the owner thread may take it again,
// a timed wait is one clocklock, and when the owner dies the kernel marks
// it so that the next owner learns of the abandonment (WAIT_ABANDONED).
// Unnamed mutexes are the same object in this process's memory.
#include "handle.h"
#include "session.h"
#include "sharedmem_segment.h"
#include "vtsys/winshare.h"

#include <cerrno>
#include <ctime>
#include <pthread.h>
#include <sys/mman.h>

namespace vtsys::mutexes {

namespace {

constexpr uint32_t kMagic = 0x56544d58; // "VTMX": the block was initialised

struct MutexBlock {
    uint32_t magic;
    uint32_t reserved;
    pthread_mutex_t mutex;
};

bool initBlock(MutexBlock* block, bool shared)
{
    pthread_mutexattr_t attr;
    if (pthread_mutexattr_init(&attr) != 0)
        return false;
    bool ok = pthread_mutexattr_settype(&attr, PTHREAD_MUTEX_RECURSIVE) == 0
        && pthread_mutexattr_setrobust(&attr, PTHREAD_MUTEX_ROBUST) == 0
        && pthread_mutexattr_setpshared(&attr, shared ? PTHREAD_PROCESS_SHARED : PTHREAD_PROCESS_PRIVATE) == 0
        && pthread_mutex_init(&block->mutex, &attr) == 0;
    pthread_mutexattr_destroy(&attr);
    if (ok)
        block->magic = kMagic;
    return ok;
}

class Mutex : public handles::KernelObject {
public:
    // Named: the block lives in the segment's one view of this process.
    explicit Mutex(std::shared_ptr<sharedmem::Segment> segment)
        : m_segment(std::move(segment))
        , m_block(nullptr)
    {
        // A block of the wrong size is not one of ours; reading past its end
        // would fault.
        if (m_segment->size() >= sizeof(MutexBlock))
            m_block = static_cast<MutexBlock*>(m_segment->sharedView());
    }
    // Unnamed.
    Mutex()
        : m_local(new MutexBlock {})
        , m_block(m_local)
    {
        if (!initBlock(m_local, false))
            m_block = nullptr;
    }
    ~Mutex() override
    {
        // A block still locked here stays on its owner's robust list, which
        // is walked through it: it is kept rather than freed.
        if (m_local && m_pins == 0) {
            pthread_mutex_destroy(&m_local->mutex);
            delete m_local;
        }
    }
    bool valid() const { return m_block && m_block->magic == kMagic; }

    DWORD wait(DWORD timeoutMs) override
    {
        if (!valid()) {
            session::setLastError(ERROR_INVALID_HANDLE);
            return WAIT_FAILED;
        }
        int rc;
        if (timeoutMs == 0) {
            rc = pthread_mutex_trylock(&m_block->mutex);
        } else if (timeoutMs == INFINITE) {
            rc = pthread_mutex_lock(&m_block->mutex);
        } else {
            timespec until {};
            clock_gettime(CLOCK_MONOTONIC, &until);
            until.tv_sec += timeoutMs / 1000;
            until.tv_nsec += static_cast<long>(timeoutMs % 1000) * 1000000L;
            if (until.tv_nsec >= 1000000000L) {
                until.tv_sec += 1;
                until.tv_nsec -= 1000000000L;
            }
            rc = pthread_mutex_clocklock(&m_block->mutex, CLOCK_MONOTONIC, &until);
        }
        switch (rc) {
        case 0:
            pin();
            return WAIT_OBJECT_0;
        case EOWNERDEAD:
            pthread_mutex_consistent(&m_block->mutex);
            // The dead owner's holds ended with it.
            m_pins = 0;
            if (m_segment)
                m_segment->pins = 0;
            pin();
            return WAIT_ABANDONED;
        case EBUSY:
        case ETIMEDOUT:
            return WAIT_TIMEOUT;
        default:
            session::setLastError(ERROR_INVALID_HANDLE);
            return WAIT_FAILED;
        }
    }

    BOOL release()
    {
        if (!valid()) {
            session::setLastError(ERROR_INVALID_HANDLE);
            return FALSE;
        }
        if (pthread_mutex_unlock(&m_block->mutex) != 0) {
            session::setLastError(ERROR_NOT_OWNER);
            return FALSE;
        }
        unpin();
        return TRUE;
    }

private:
    void pin()
    {
        ++m_pins;
        if (m_segment)
            ++m_segment->pins;
    }
    void unpin()
    {
        // Another handle of this process to the same named mutex may have
        // taken it: the counts are per block, not per handle.
        if (m_segment) {
            if (m_segment->pins > 0)
                --m_segment->pins;
        }
        if (m_pins > 0)
            --m_pins;
    }

    std::shared_ptr<sharedmem::Segment> m_segment;
    MutexBlock* m_local = nullptr;
    MutexBlock* m_block;
    int m_pins = 0;
};

bool initSharedBlock(int fd)
{
    void* p = mmap(nullptr, sizeof(MutexBlock), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (p == MAP_FAILED)
        return false;
    const bool ok = initBlock(static_cast<MutexBlock*>(p), true);
    munmap(p, sizeof(MutexBlock));
    return ok;
}

} // namespace

} // namespace vtsys::mutexes

VT_EXPORT HANDLE CreateMutex(LPSECURITY_ATTRIBUTES, BOOL bInitialOwner, LPCSTR lpName)
{
    using namespace vtsys;
    std::shared_ptr<mutexes::Mutex> mutex;
    bool existed = false;
    if (lpName && *lpName) {
        auto opened = sharedmem::Segment::open(
            sharedmem::Kind::Mutex, lpName, true, sizeof(mutexes::MutexBlock), false, mutexes::initSharedBlock);
        if (!opened.segment) {
            session::setLastError(opened.error);
            return nullptr;
        }
        existed = opened.existed;
        mutex = std::make_shared<mutexes::Mutex>(opened.segment);
    } else {
        mutex = std::make_shared<mutexes::Mutex>();
    }
    if (!mutex->valid()) {
        session::setLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    // The initial owner is the creator only: opening an existing mutex
    // by creating it again does not take it.
    if (bInitialOwner && !existed)
        mutex->wait(0);
    HANDLE h = handles::add(mutex);
    if (h)
        session::setLastError(existed ? ERROR_ALREADY_EXISTS : ERROR_SUCCESS);
    return h;
}

VT_EXPORT HANDLE OpenMutex(DWORD, BOOL, LPCSTR lpName)
{
    using namespace vtsys;
    if (!lpName || !*lpName) {
        session::setLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    auto opened = sharedmem::Segment::open(sharedmem::Kind::Mutex, lpName, false, 0, false);
    if (!opened.segment) {
        session::setLastError(opened.error);
        return nullptr;
    }
    auto mutex = std::make_shared<mutexes::Mutex>(opened.segment);
    if (!mutex->valid()) {
        session::setLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    HANDLE h = handles::add(mutex);
    if (h)
        session::setLastError(ERROR_SUCCESS);
    return h;
}

VT_EXPORT BOOL ReleaseMutex(HANDLE hMutex)
{
    using namespace vtsys;
    auto mutex = handles::getAs<mutexes::Mutex>(hMutex);
    if (!mutex) {
        session::setLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    return mutex->release();
}
