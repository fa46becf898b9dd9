// File mappings backed by shared memory, and their views.
#include "handle.h"
#include "session.h"
#include "sharedmem_segment.h"
#include "vtsys/winshare.h"

#include <algorithm>
#include <cerrno>
#include <map>
#include <mutex>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vtsys::sharedmem {

namespace {

class Mapping : public handles::KernelObject {
public:
    Mapping(std::shared_ptr<Segment> segment, bool writable)
        : m_segment(std::move(segment))
        , m_writable(writable)
    {
    }
    const std::shared_ptr<Segment>& segment() const { return m_segment; }
    bool writable() const { return m_writable; }

private:
    std::shared_ptr<Segment> m_segment;
    bool m_writable; // what this handle may map
};

// A view keeps its object alive after the handle is closed, as the object
// lives while any handle or view of it is open.
struct View {
    std::shared_ptr<Segment> segment;
    void* mapBase = nullptr;
    size_t mapLength = 0;
    size_t length = 0; // as the caller sees it, from the returned address
};

struct Views {
    std::mutex mutex;
    std::map<uintptr_t, View> byAddress;
};

Views& views()
{
    static Views* v = new Views;
    return *v;
}

HANDLE finish(Segment::Opened opened, bool writable)
{
    if (!opened.segment) {
        session::setLastError(opened.error);
        return nullptr;
    }
    const bool existed = opened.existed;
    auto mapping = std::make_shared<Mapping>(opened.segment, writable && opened.segment->writable());
    HANDLE h = handles::add(std::move(mapping));
    if (h)
        session::setLastError(existed ? ERROR_ALREADY_EXISTS : ERROR_SUCCESS);
    return h;
}

} // namespace

} // namespace vtsys::sharedmem

using vtsys::sharedmem::Segment;

VT_EXPORT HANDLE CreateFileMapping(HANDLE hFile, LPSECURITY_ATTRIBUTES, DWORD flProtect, DWORD dwMaximumSizeHigh,
    DWORD dwMaximumSizeLow, LPCSTR lpName)
{
    using namespace vtsys;
    if (hFile != INVALID_HANDLE_VALUE) {
        // Mappings of files are not offered: the suite shares memory only.
        session::setLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    bool readOnly;
    switch (flProtect & 0xff) {
    case PAGE_READONLY:
    case PAGE_EXECUTE_READ:
        readOnly = true;
        break;
    case PAGE_READWRITE:
    case PAGE_WRITECOPY:
    case PAGE_EXECUTE_READWRITE:
        readOnly = false;
        break;
    default:
        session::setLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    const uint64_t size = (static_cast<uint64_t>(dwMaximumSizeHigh) << 32) | dwMaximumSizeLow;
    if (size == 0 || size > static_cast<uint64_t>(INT64_MAX)) {
        session::setLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    const bool named = lpName && *lpName;
    auto opened = named ? Segment::open(sharedmem::Kind::Mapping, lpName, true, size, readOnly)
                        : Segment::anonymous(size, readOnly);
    return sharedmem::finish(std::move(opened), !readOnly);
}

VT_EXPORT HANDLE OpenFileMapping(DWORD dwDesiredAccess, BOOL, LPCSTR lpName)
{
    using namespace vtsys;
    if (!lpName || !*lpName) {
        session::setLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    auto opened = Segment::open(sharedmem::Kind::Mapping, lpName, false, 0, false);
    const bool wantWrite = (dwDesiredAccess & FILE_MAP_WRITE) != 0;
    if (opened.segment && wantWrite && !opened.segment->writable()) {
        session::setLastError(ERROR_ACCESS_DENIED);
        return nullptr;
    }
    HANDLE h = sharedmem::finish(std::move(opened), wantWrite);
    if (h)
        session::setLastError(ERROR_SUCCESS);
    return h;
}

VT_EXPORT LPVOID MapViewOfFile(HANDLE hFileMappingObject, DWORD dwDesiredAccess, DWORD dwFileOffsetHigh,
    DWORD dwFileOffsetLow, SIZE_T dwNumberOfBytesToMap)
{
    using namespace vtsys;
    auto mapping = handles::getAs<sharedmem::Mapping>(hFileMappingObject);
    if (!mapping) {
        session::setLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    const bool copy = (dwDesiredAccess & FILE_MAP_COPY) != 0 && (dwDesiredAccess & FILE_MAP_WRITE) == 0;
    const bool write = (dwDesiredAccess & FILE_MAP_WRITE) != 0;
    if (write && !mapping->writable()) {
        session::setLastError(ERROR_ACCESS_DENIED);
        return nullptr;
    }
    const std::shared_ptr<Segment>& seg = mapping->segment();
    const uint64_t offset = (static_cast<uint64_t>(dwFileOffsetHigh) << 32) | dwFileOffsetLow;
    if (offset >= seg->size()) {
        session::setLastError(ERROR_ACCESS_DENIED);
        return nullptr;
    }
    const uint64_t length = dwNumberOfBytesToMap ? dwNumberOfBytesToMap : seg->size() - offset;
    if (length > seg->size() - offset) {
        // A view may not reach past the end of the object.
        session::setLastError(ERROR_ACCESS_DENIED);
        return nullptr;
    }
    // The offset need not be page-aligned: map from the page below it.
    const uint64_t page = static_cast<uint64_t>(sysconf(_SC_PAGESIZE));
    const uint64_t lead = offset % page;
    const size_t mapLength = static_cast<size_t>(length + lead);
    const int prot = write || copy ? PROT_READ | PROT_WRITE : PROT_READ;
    void* base
        = mmap(nullptr, mapLength, prot, copy ? MAP_PRIVATE : MAP_SHARED, seg->fd(), static_cast<off_t>(offset - lead));
    if (base == MAP_FAILED) {
        session::setLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    char* address = static_cast<char*>(base) + lead;
    sharedmem::Views& v = sharedmem::views();
    std::lock_guard lock(v.mutex);
    v.byAddress[reinterpret_cast<uintptr_t>(address)] = {seg, base, mapLength, static_cast<size_t>(length)};
    return address;
}

VT_EXPORT BOOL UnmapViewOfFile(LPCVOID lpBaseAddress)
{
    using namespace vtsys;
    sharedmem::View doomed; // its segment may close outside the lock
    {
        sharedmem::Views& v = sharedmem::views();
        std::lock_guard lock(v.mutex);
        auto it = v.byAddress.find(reinterpret_cast<uintptr_t>(lpBaseAddress));
        if (it == v.byAddress.end()) {
            session::setLastError(ERROR_INVALID_ADDRESS);
            return FALSE;
        }
        doomed = std::move(it->second);
        v.byAddress.erase(it);
    }
    munmap(doomed.mapBase, doomed.mapLength);
    return TRUE;
}

VT_EXPORT BOOL FlushViewOfFile(LPCVOID lpBaseAddress, SIZE_T)
{
    using namespace vtsys;
    // Shared memory has no backing file to write to: the data is already
    // where every process sees it.  Only the address is checked.
    const auto addr = reinterpret_cast<uintptr_t>(lpBaseAddress);
    sharedmem::Views& v = sharedmem::views();
    std::lock_guard lock(v.mutex);
    auto it = v.byAddress.upper_bound(addr);
    if (it != v.byAddress.begin()) {
        --it;
        if (addr < it->first + it->second.length)
            return TRUE;
    }
    session::setLastError(ERROR_INVALID_ADDRESS);
    return FALSE;
}

VT_EXPORT SIZE_T vtsysViewSize(LPCVOID lpBaseAddress)
{
    using namespace vtsys;
    sharedmem::Views& v = sharedmem::views();
    std::lock_guard lock(v.mutex);
    auto it = v.byAddress.find(reinterpret_cast<uintptr_t>(lpBaseAddress));
    return it == v.byAddress.end() ? 0 : it->second.length;
}

namespace {

// The current size of the handle's object, or 0.
uint64_t currentSize(const vtsys::sharedmem::Mapping& mapping)
{
    struct stat st { };
    if (fstat(mapping.segment()->fd(), &st) != 0 || st.st_size < 0)
        return 0;
    return static_cast<uint64_t>(st.st_size);
}

} // namespace

VT_EXPORT ULONGLONG vtsysMappingSize(HANDLE hFileMappingObject)
{
    using namespace vtsys;
    auto mapping = handles::getAs<sharedmem::Mapping>(hFileMappingObject);
    return mapping ? currentSize(*mapping) : 0;
}

VT_EXPORT SIZE_T vtsysReadMapping(HANDLE hFileMappingObject, ULONGLONG offset, LPVOID buffer, SIZE_T count)
{
    using namespace vtsys;
    auto mapping = handles::getAs<sharedmem::Mapping>(hFileMappingObject);
    if (!mapping || !buffer || offset > static_cast<uint64_t>(INT64_MAX) - count) {
        session::setLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    size_t done = 0;
    while (done < count) {
        const ssize_t n = pread(mapping->segment()->fd(), static_cast<char*>(buffer) + done, count - done,
            static_cast<off_t>(offset + done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break; // the end of the object
        done += static_cast<size_t>(n);
    }
    return done;
}

VT_EXPORT SIZE_T vtsysWriteMapping(HANDLE hFileMappingObject, ULONGLONG offset, LPCVOID buffer, SIZE_T count)
{
    using namespace vtsys;
    auto mapping = handles::getAs<sharedmem::Mapping>(hFileMappingObject);
    if (!mapping || !buffer || !mapping->writable() || offset > static_cast<uint64_t>(INT64_MAX) - count) {
        session::setLastError(mapping && !mapping->writable() ? ERROR_ACCESS_DENIED : ERROR_INVALID_PARAMETER);
        return 0;
    }
    // Only inside the object as it is now.  A shrink between this look and
    // the write makes the write grow it again, which loses nothing.
    const uint64_t size = currentSize(*mapping);
    if (offset >= size)
        return 0;
    const size_t total = static_cast<size_t>(std::min<uint64_t>(count, size - offset));
    size_t done = 0;
    while (done < total) {
        const ssize_t n = pwrite(mapping->segment()->fd(), static_cast<const char*>(buffer) + done, total - done,
            static_cast<off_t>(offset + done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        done += static_cast<size_t>(n);
    }
    return done;
}
