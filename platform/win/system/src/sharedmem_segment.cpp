#include "sharedmem_segment.h"

#include "session.h"

#include <cerrno>
#include <chrono>
#include <dirent.h>
#include <fcntl.h>
#include <map>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace vtsys::sharedmem {

namespace {

// Every process-level step on named objects runs under this mutex and the
// session-wide flock, so threads of one process also never interleave.
struct Registry {
    std::mutex mutex;
    std::map<std::string, std::weak_ptr<Segment>> open;
    int lockFd = -1;
    pid_t owner = 0;
};

Registry& registry()
{
    static Registry* r = new Registry; // segments may die in static destructors
    return *r;
}

std::string objectsDir()
{
    return session::runtimeDir() + "/objects";
}

// The session-wide lock.  Holders keep it only for a few system calls, but
// a holder stopped by a debugger must not hang everybody forever: the wait
// is bounded.
class SessionLock {
public:
    explicit SessionLock(Registry& r)
    {
        if (r.owner != getpid()) {
            r.lockFd = -1; // a forked child opens its own description
            r.owner = getpid();
        }
        if (r.lockFd < 0) {
            const std::string path = session::runtimeDir() + "/objects.lock";
            r.lockFd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        }
        if (r.lockFd < 0)
            return;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        auto pause = std::chrono::microseconds(50);
        while (flock(r.lockFd, LOCK_EX | LOCK_NB) != 0) {
            if ((errno != EWOULDBLOCK && errno != EINTR) || std::chrono::steady_clock::now() > deadline)
                return;
            std::this_thread::sleep_for(pause);
            pause = std::min(pause * 2, std::chrono::microseconds(2000));
        }
        m_fd = r.lockFd;
    }
    ~SessionLock()
    {
        if (m_fd >= 0)
            flock(m_fd, LOCK_UN);
    }
    bool held() const { return m_fd >= 0; }

private:
    int m_fd = -1;
};

DWORD errorFromErrno(int err)
{
    switch (err) {
    case ENOENT:
        return ERROR_FILE_NOT_FOUND;
    case EACCES:
    case EPERM:
        return ERROR_ACCESS_DENIED;
    case ENOSPC:
    case ENOMEM:
    case EFBIG:
        return ERROR_NOT_ENOUGH_MEMORY;
    case ENAMETOOLONG:
        return 123; // ERROR_INVALID_NAME
    default:
        return ERROR_INVALID_PARAMETER;
    }
}

bool reserve(int fd, uint64_t size)
{
    if (ftruncate(fd, static_cast<off_t>(size)) != 0)
        return false;
    // Reserve the pages now: a full /dev/shm then fails here with an error
    // instead of killing a later writer with SIGBUS.
    const int rc = posix_fallocate(fd, 0, static_cast<off_t>(size));
    if (rc != 0 && rc != EOPNOTSUPP && rc != EINVAL) {
        errno = rc;
        return false;
    }
    return true;
}

std::string shmPrefix()
{
    return "vistrel." + std::to_string(getuid()) + "." + session::sessionTag() + ".";
}

// Removes the objects that nobody holds any more: those of processes that
// crashed or were killed while they held them (their packets above all,
// which nobody would open by name again).  The same proof as in open():
// whoever takes a companion's flock exclusively knows that no process
// holds its object; and under the session lock an object without its
// companion is not being created, so it is left over too.  Only this
// user's objects of this session are looked at.  Runs under the session
// lock, once per process.
void sweepLeftovers()
{
    const std::string prefix = shmPrefix();
    if (DIR* dir = opendir(objectsDir().c_str())) {
        while (dirent* e = readdir(dir)) {
            const std::string key = e->d_name;
            if (key.size() < 3 || key[1] != '.' || (key[0] != 'f' && key[0] != 'm'))
                continue;
            const std::string ref = objectsDir() + "/" + key;
            const int fd = ::open(ref.c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW);
            if (fd < 0)
                continue;
            if (flock(fd, LOCK_EX | LOCK_NB) == 0) {
                shm_unlink(("/" + prefix + key).c_str());
                unlink(ref.c_str());
            }
            close(fd);
        }
        closedir(dir);
    }
    if (DIR* dir = opendir("/dev/shm")) {
        while (dirent* e = readdir(dir)) {
            const std::string name = e->d_name;
            if (name.compare(0, prefix.size(), prefix) != 0)
                continue;
            struct stat st { };
            const std::string ref = objectsDir() + "/" + name.substr(prefix.size());
            if (stat(ref.c_str(), &st) != 0 && errno == ENOENT)
                shm_unlink(("/" + name).c_str());
        }
        closedir(dir);
    }
}

} // namespace

Segment::Opened Segment::open(
    Kind kind, std::string_view name, bool create, uint64_t size, bool readOnly, const std::function<bool(int)>& init)
{
    Opened result;
    if (session::runtimeDir().empty()) {
        result.error = ERROR_ACCESS_DENIED;
        return result;
    }
    const std::string escaped = session::escapeName(name);
    if (escaped.empty()) {
        result.error = ERROR_INVALID_PARAMETER;
        return result;
    }
    const char kindChar = static_cast<char>(kind);
    const std::string key = std::string(1, kindChar) + "." + escaped;

    Registry& r = registry();
    std::lock_guard guard(r.mutex);
    if (auto it = r.open.find(key); it != r.open.end()) {
        if (auto live = it->second.lock()) {
            result.segment = std::move(live);
            result.existed = true;
            return result;
        }
    }

    SessionLock lock(r);
    if (!lock.held()) {
        result.error = ERROR_TIMEOUT;
        return result;
    }
    mkdir(objectsDir().c_str(), 0700);
    static pid_t swept = 0;
    if (swept != getpid()) {
        swept = getpid();
        sweepLeftovers();
    }

    std::shared_ptr<Segment> seg(new Segment);
    seg->m_key = key;
    seg->m_shmName = "/" + shmPrefix() + key;
    seg->m_refPath = objectsDir() + "/" + key;
    seg->m_refFd = ::open(seg->m_refPath.c_str(), O_RDWR | O_CLOEXEC | (create ? O_CREAT : 0), 0600);
    if (seg->m_refFd < 0) {
        result.error = errorFromErrno(errno);
        return result; // ~Segment closes what was opened
    }

    if (flock(seg->m_refFd, LOCK_EX | LOCK_NB) == 0) {
        // Nobody holds the object: whatever is there was left by processes
        // that ended without closing it.
        shm_unlink(seg->m_shmName.c_str());
        if (!create) {
            unlink(seg->m_refPath.c_str());
            result.error = ERROR_FILE_NOT_FOUND;
            return result;
        }
        seg->m_fd = shm_open(seg->m_shmName.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, readOnly ? 0400 : 0600);
        if (seg->m_fd < 0 || !reserve(seg->m_fd, size) || (init && !init(seg->m_fd))) {
            result.error = errorFromErrno(errno);
            if (seg->m_fd >= 0)
                shm_unlink(seg->m_shmName.c_str());
            unlink(seg->m_refPath.c_str());
            return result;
        }
        seg->m_size = size;
        seg->m_writable = !readOnly;
        // The protection is noted in the companion as well: file modes do
        // not stop a privileged user.
        if (ftruncate(seg->m_refFd, 0) != 0 || pwrite(seg->m_refFd, readOnly ? "r" : "w", 1, 0) != 1) {
            result.error = errorFromErrno(errno);
            shm_unlink(seg->m_shmName.c_str());
            unlink(seg->m_refPath.c_str());
            return result;
        }
        if (readOnly) {
            // Our own descriptor must not allow more than later openers get.
            const int ro = shm_open(seg->m_shmName.c_str(), O_RDONLY | O_CLOEXEC, 0);
            if (ro >= 0) {
                close(seg->m_fd);
                seg->m_fd = ro;
            }
        }
        // Nobody else can look while we hold the session lock, so the
        // downgrade need not be atomic.
        flock(seg->m_refFd, LOCK_SH);
    } else {
        flock(seg->m_refFd, LOCK_SH);
        char protection = 'w';
        if (pread(seg->m_refFd, &protection, 1, 0) != 1)
            protection = 'w';
        if (protection != 'r') {
            seg->m_fd = shm_open(seg->m_shmName.c_str(), O_RDWR | O_CLOEXEC, 0);
            seg->m_writable = seg->m_fd >= 0;
        }
        if (seg->m_fd < 0 && (protection == 'r' || errno == EACCES))
            seg->m_fd = shm_open(seg->m_shmName.c_str(), O_RDONLY | O_CLOEXEC, 0);
        struct stat st { };
        if (seg->m_fd < 0 || fstat(seg->m_fd, &st) != 0) {
            result.error = errorFromErrno(errno);
            return result;
        }
        seg->m_size = static_cast<uint64_t>(st.st_size);
        result.existed = true;
    }
    r.open[key] = seg;
    result.segment = std::move(seg);
    return result;
}

Segment::Opened Segment::anonymous(uint64_t size, bool readOnly, const std::function<bool(int)>& init)
{
    Opened result;
    std::shared_ptr<Segment> seg(new Segment);
    seg->m_fd = memfd_create("vistrel-mapping", MFD_CLOEXEC);
    if (seg->m_fd < 0 || !reserve(seg->m_fd, size) || (init && !init(seg->m_fd))) {
        result.error = errorFromErrno(errno);
        return result;
    }
    seg->m_size = size;
    seg->m_writable = !readOnly;
    result.segment = std::move(seg);
    return result;
}

void* Segment::sharedView()
{
    std::lock_guard lock(m_viewMutex);
    if (!m_view && m_fd >= 0 && m_writable && m_size > 0) {
        void* p = mmap(nullptr, m_size, PROT_READ | PROT_WRITE, MAP_SHARED, m_fd, 0);
        m_view = p == MAP_FAILED ? nullptr : p;
    }
    return m_view;
}

Segment::~Segment()
{
    if (m_view && pins.load() == 0)
        munmap(m_view, m_size);
    if (m_refFd < 0 || m_fd < 0) {
        // Anonymous, or an open that failed half-way (its caller still holds
        // the registry and has cleaned up).
        if (m_fd >= 0)
            close(m_fd);
        if (m_refFd >= 0)
            close(m_refFd);
        return;
    }
    Registry& r = registry();
    std::lock_guard guard(r.mutex);
    if (auto it = r.open.find(m_key); it != r.open.end() && it->second.expired())
        r.open.erase(it);
    {
        SessionLock lock(r);
        // Taking the companion exclusively proves that no other process
        // holds the object.  Without the session lock we cannot be sure and
        // leave it: the next creator finds it unheld and starts afresh.
        if (lock.held() && m_fd >= 0 && flock(m_refFd, LOCK_EX | LOCK_NB) == 0) {
            shm_unlink(m_shmName.c_str());
            unlink(m_refPath.c_str());
        }
    }
    if (m_fd >= 0)
        close(m_fd);
    close(m_refFd);
}

} // namespace vtsys::sharedmem
