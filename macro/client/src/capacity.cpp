// The room behind a caller's buffer, as the macro host's engine reports it.
#include "capacity.h"

#include <algorithm>
#include <atomic>
#include <cstring>

namespace {

// Answers how much room a caller's buffer has, by asking callbacks that the macro host registers,
// and copies texts back within that room. Without a query the capacity is -1, which callerHolds
// takes as enough; without a keeper no array can be kept. CallerTexts is used in two steps:
// substitute before a command runs, deliver after it.
std::atomic<VtArgCapacityQuery> g_query {nullptr};

struct Keeper {
    VtArgKeep keep;
    VtKeptWrite write;
    VtKeptRelease release;
};
std::atomic<const Keeper*> g_keeper {nullptr};

} // namespace

namespace vtmcall {

int64_t callerCapacity(const void* p)
{
    const VtArgCapacityQuery query = g_query.load();
    return query && p ? query(p) : -1;
}

uint32_t keepCallerArray(const void* p)
{
    const Keeper* k = g_keeper.load();
    return k && p ? k->keep(p) : 0;
}

bool writeKeptArray(uint32_t id, size_t offset, const void* data, size_t size)
{
    const Keeper* k = g_keeper.load();
    return k && id != 0 && k->write(id, offset, data, size) == 0;
}

void releaseKeptArray(uint32_t id)
{
    const Keeper* k = g_keeper.load();
    if (k && id != 0)
        k->release(id);
}

LONG putCallerText(char* destination, const std::string& text, size_t limit)
{
    if (!destination || limit == 0)
        return MCR_DOES_NOT_FIT;
    // The limit includes the NUL: "hello" with limit 4 becomes "hel" and needs 4 bytes.
    const size_t length = std::min(text.size(), limit - 1);
    if (!callerHolds(destination, length + 1))
        return MCR_DOES_NOT_FIT;
    std::memcpy(destination, text.data(), length);
    destination[length] = '\0';
    return 0;
}

char* CallerTexts::substitute(char* p, size_t size)
{
    const int64_t room = callerCapacity(p);
    if (!p || size == 0 || room < 0 || static_cast<uint64_t>(room) >= size)
        return p;
    // make_unique zeroes the buffer, so the text copied into it stays terminated.
    auto buffer = std::make_unique<char[]>(size);
    if (room > 0)
        std::memcpy(buffer.get(), p, strnlen(p, static_cast<size_t>(room) - 1));
    char* address = buffer.get();
    m_copies.push_back({p, static_cast<size_t>(room), size, std::move(buffer)});
    return address;
}

LONG CallerTexts::deliver(LONG result)
{
    // A command that failed wrote no answer: the caller's texts stay as
    // they were, not emptied by the blank buffers it was given.
    if (result < 0)
        return result;
    // All texts are checked before any is written, so one that does not fit leaves every caller's
    // buffer alone. Eight characters do not fit in a room of 8, because the NUL needs a ninth
    // byte.
    for (const Copy& c : m_copies)
        if (strnlen(c.buffer.get(), c.size) >= c.room)
            return MCR_DOES_NOT_FIT;
    for (const Copy& c : m_copies) {
        const size_t length = strnlen(c.buffer.get(), c.size);
        std::memcpy(c.caller, c.buffer.get(), length);
        c.caller[length] = '\0';
    }
    return result;
}

} // namespace vtmcall

VT_EXPORT void VtMcallSetArgCapacityQuery(VtArgCapacityQuery query)
{
    g_query.store(query);
}

VT_EXPORT void VtMcallSetArgKeeper(VtArgKeep keep, VtKeptWrite write, VtKeptRelease release)
{
    // The host sets it once, before any macro runs.
    static Keeper keeper;
    if (!keep || !write || !release) {
        g_keeper.store(nullptr);
        return;
    }
    // Filled before its address is stored, so a reader never meets the first keeper half set.
    keeper = {keep, write, release};
    g_keeper.store(&keeper);
}

VT_EXPORT int64_t VtMcallArgCapacity(const void* address)
{
    return vtmcall::callerCapacity(address);
}
