// Kernel handles.  Values are multiples of 4 counted up from 0x1000 and
// reused only after the counter wraps, so a handle closed twice fails
// instead of closing an unrelated object that took its number.
#include "handle.h"

#include "id_table.h"
#include "session.h"
#include "vtsys/winshare.h"

namespace vtsys::handles {

namespace {

constexpr uint32_t kFirst = 0x1000;
constexpr uint32_t kLast = 0x3ffffffc;

using Table = IdTable<std::shared_ptr<KernelObject>>;

Table& table()
{
    static auto* t = new Table(kFirst, kLast, 4); // handles may be closed from static destructors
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
    const uint32_t id = table().add(std::move(object));
    if (!id) {
        session::setLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    return vtHandleFromId<HANDLE>(id);
}

std::shared_ptr<KernelObject> get(HANDLE handle)
{
    return table().find(vtHandleId(handle));
}

bool remove(HANDLE handle)
{
    return table().take(vtHandleId(handle)) != nullptr; // destroyed outside the lock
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
