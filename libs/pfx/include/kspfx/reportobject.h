// What the tools' report objects share: the fixed text fields of the
// descriptors they register with the report interface (VTRPT32), and the
// registered object given back when the tool's library goes, its handler
// leaving with it, and the text block a report object's answer hands over.
// The interface is reached by module name and is never loaded for this.
//
//     pfx::copyField(item.name, sizeof item.name, "GridMeas");
//     static pfx::ReportObject object;            // lives as the library does
//     object.handle = registerFn(descriptor);
#ifndef KSPFX_REPORTOBJECT_H
#define KSPFX_REPORTOBJECT_H

#include "kspfx/fieldtext.h"
#include "kspfx/host.h"

#include <string_view>

namespace pfx {

// The interface's UnregisterRptObject(LONG object), found by name.
using UnregisterReportObjectFn = LONG (*)(LONG);

// A registered report object: its handle (positive), 0 before.
struct ReportObject {
    LONG handle = 0;
    ReportObject() = default;
    ReportObject(const ReportObject&) = delete;
    ReportObject& operator=(const ReportObject&) = delete;
    ~ReportObject()
    {
        if (handle > 0)
            if (auto drop
                = reinterpret_cast<UnregisterReportObjectFn>(EntryOf("VTRPT32", "UnregisterRptObject", false)))
                drop(handle);
    }
};

// `text` as a report object's answer hands it over: a movable, shareable,
// zero-filled block of the text and two zero bytes; null when none can be
// had.
VTSYS_API HGLOBAL ReportTextBlock(std::string_view text);

} // namespace pfx

#endif
