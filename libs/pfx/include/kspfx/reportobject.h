// What the tools' report objects share: the fixed text fields of the
// descriptors they register with the report interface (VTRPT32), and the
// registered object given back when the tool's library goes, its handler
// leaving with it.  The interface is reached by module name and is never
// loaded for this.  Header only.
//
//     pfx::copyField(item.name, sizeof item.name, "GridMeas");
//     static pfx::ReportObject object;            // lives as the library does
//     object.handle = registerFn(descriptor);
#ifndef KSPFX_REPORTOBJECT_H
#define KSPFX_REPORTOBJECT_H

#include "kspfx/host.h"

#include <algorithm>
#include <cstring>
#include <string_view>

namespace pfx {

// `text` in a field of `size` bytes, cut to fit, with its terminating zero.
inline void copyField(char* to, size_t size, std::string_view text)
{
    const size_t n = std::min(size - 1, text.size());
    std::memcpy(to, text.data(), n);
    to[n] = '\0';
}

// A registered report object: its handle (positive), 0 before.
struct ReportObject {
    LONG handle = 0;
    ReportObject() = default;
    ReportObject(const ReportObject&) = delete;
    ReportObject& operator=(const ReportObject&) = delete;
    ~ReportObject()
    {
        // The interface's UnregisterRptObject(LONG object).
        using Unregister = LONG (*)(LONG);
        if (handle > 0)
            if (auto drop = reinterpret_cast<Unregister>(EntryOf("VTRPT32", "UnregisterRptObject", false)))
                drop(handle);
    }
};

} // namespace pfx

#endif
