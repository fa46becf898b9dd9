// Kernel handles.  Values are multiples of 4 counted up from 0x1000 and
// reused only after the counter wraps, so a handle closed twice fails
// instead of closing an unrelated object that took its number.
#include "handle.h"

#include "session.h"
#include "vtsys/winshare.h"

#include <mutex>
#include <unordered_map>

namespace vtsys::handles {

namespace {

constexpr uint32_t kFirst = 0x1000;
constexpr uint32_t kLast = 0x3ffffffc;

struct Table {
    std::mutex mutex;
    std::unordered_map<uint32_t, std::shared_ptr<KernelObject>> objects;
    uint32_t next = kFirst;
};

Table& table()
{
    static Table* t = new Table; // handles may be closed from static destructors
    return *t;
}

} // namespace

DWORD KernelObject::wait(DWORD)
{
    session::setLastError(ERROR_INVALID_HANDLE);
    return WAIT_FAILED;
}

HANDLE add(std::shared_ptr<KernelObject> object)
{
    if (!object)
        return nullptr;
    Table& t = table();
    std::lock_guard lock(t.mutex);
    for (uint32_t tries = 0; tries < (kLast - kFirst) / 4 + 1; ++tries) {
        const uint32_t id = t.next;
        t.next = t.next >= kLast ? kFirst : t.next + 4;
        if (t.objects.emplace(id, object).second)
            return vtHandleFromId<HANDLE>(id);
    }
    session::setLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
}

std::shared_ptr<KernelObject> get(HANDLE handle)
{
    Table& t = table();
    std::lock_guard lock(t.mutex);
    auto it = t.objects.find(vtHandleId(handle));
    return it == t.objects.end() ? nullptr : it->second;
}

bool remove(HANDLE handle)
{
    std::shared_ptr<KernelObject> doomed; // destroyed outside the lock
    Table& t = table();
    std::lock_guard lock(t.mutex);
    auto it = t.objects.find(vtHandleId(handle));
    if (it == t.objects.end())
        return false;
    doomed = std::move(it->second);
    t.objects.erase(it);
    return true;
}

} // namespace vtsys::handles

VT_EXPORT BOOL CloseHandle(HANDLE hObject)
{
    if (!vtsys::handles::remove(hObject)) {
        vtsys::session::setLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    return TRUE;
}

VT_EXPORT DWORD WaitForSingleObject(HANDLE hHandle, DWORD dwMilliseconds)
{
    auto object = vtsys::handles::get(hHandle);
    if (!object) {
        vtsys::session::setLastError(ERROR_INVALID_HANDLE);
        return WAIT_FAILED;
    }
    return object->wait(dwMilliseconds);
}
