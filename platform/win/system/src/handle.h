// The table of kernel handles (file mappings, mutexes): what CloseHandle
// and WaitForSingleObject act on.
#pragma once

#include "vtsys/wintypes.h"

#include <memory>

namespace vtsys::handles {

class KernelObject {
public:
    virtual ~KernelObject() = default;
    // WaitForSingleObject on this kind of object; objects that cannot be
    // waited on fail with ERROR_INVALID_HANDLE.
    virtual DWORD wait(DWORD timeoutMs);
};

// A new handle for the object; null when the table is full.  The object
// lives until its last handle is closed (and whatever else holds it).
HANDLE add(std::shared_ptr<KernelObject> object);
std::shared_ptr<KernelObject> get(HANDLE handle);
template<typename T> std::shared_ptr<T> getAs(HANDLE handle)
{
    return std::dynamic_pointer_cast<T>(get(handle));
}
// Removes the handle; false when it is not open.
bool remove(HANDLE handle);

} // namespace vtsys::handles
