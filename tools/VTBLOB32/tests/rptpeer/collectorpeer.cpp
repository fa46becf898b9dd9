// The data collector's stand-in: every registration and update kept as
// given.  See collectorpeer.h.
#include "collectorpeer.h"

#include <cstring>

namespace {

// Kept for the whole process (never destroyed), so that a source that
// withdraws while the program ends still finds it.
CollectorPeerState& state()
{
    static auto* s = new CollectorPeerState;
    return *s;
}

// A label that fills its array has no terminator, so the read stops at the array's size.
std::string fixed(const char* text, size_t size)
{
    return std::string(text, strnlen(text, size));
}

} // namespace

// Copies texts and descriptors, so the caller's memory need not outlive the call. Exceptions stay
// inside the exported function.
VT_EXPORT void DataCollectRegister(const char* title, const char* dataSet, const blob::CollectorDesc* descriptors,
    LONG count, blob::CollectorHandler handler)
{
    try {
        CollectorPeerCall call;
        call.title = title ? title : "";
        call.dataSet = dataSet ? dataSet : "";
        call.count = count;
        call.handler = handler;
        // Only the low 16 bits count descriptors: 0x10003 reads three, while call.count keeps the
        // full value.
        const int n = descriptors ? static_cast<int>(count & 0xFFFF) : 0;
        for (int i = 0; i < n; ++i) {
            const blob::CollectorDesc& d = descriptors[i];
            CollectorPeerEntry e;
            e.code = d.code;
            e.param = d.param;
            e.label = fixed(d.label, sizeof d.label);
            e.name = fixed(d.name, sizeof d.name);
            if (d.subLabels) {
                e.hasSubLabels = true;
                // Strings lie end to end until an empty one: "A\0B\0\0" gives A and B.
                for (const char* p = d.subLabels; *p; p += std::strlen(p) + 1)
                    e.subLabels.emplace_back(p);
            }
            call.entries.push_back(std::move(e));
        }
        // Stored only when complete, so a failure midway leaves no partial call.
        state().calls.push_back(std::move(call));
    } catch (...) {
    }
}

VT_EXPORT LONG WINAPI DataCollectUpdate(LPCSTR dataSet, LONG, LONG)
{
    try {
        state().updates.emplace_back(dataSet ? dataSet : "");
    } catch (...) {
    }
    return 0;
}

// Returns the live state, not a snapshot; later registrations, updates and resets change what the
// pointer shows.
VT_EXPORT CollectorPeerState* CollectorPeerLog(void)
{
    return &state();
}

VT_EXPORT void CollectorPeerReset(void)
{
    state().calls.clear();
    state().updates.clear();
}
