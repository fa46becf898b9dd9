// The table of live sets and the set's own bookkeeping.
#include "blbset.h"

#include <algorithm>
#include <map>
#include <mutex>

namespace opxblb {

namespace {

// The lock guards the map and the next handle, not the contents of the sets.
struct Registry {
    std::mutex lock;
    std::map<OpxBlbSet, std::unique_ptr<Set>> sets;
    OpxBlbSet next = 1;
};

Registry& registry()
{
    static Registry r;
    return r;
}

} // namespace

Set::Set()
{
    for (auto& f : filter)
        f = {0.0f, kFloatMax};
    enabled[OPXBLB_M_AREA] = 1;
}

void Set::clearMeasurements()
{
    // The image stays: values asked for later are measured on it again.
    values.clear();
    // The mask must fall together with the values, as it tells which columns of the table are
    // valid.
    measuredMask.fill(0);
    measured = false;
}

void describe(Object& o, const Run* runs, size_t n)
{
    o.area = 0;
    if (n == 0) {
        o.box = Box {};
        return;
    }
    Box b {runs[0].x0, runs[0].y, runs[0].x1, runs[0].y};
    for (size_t i = 0; i < n; ++i) {
        const Run& r = runs[i];
        b.left = std::min(b.left, r.x0);
        b.right = std::max(b.right, r.x1);
        b.top = std::min(b.top, r.y);
        b.bottom = std::max(b.bottom, r.y);
        // Both ends are inclusive: a run from 20 to 29 adds 10 pixels.
        o.area += r.x1 - r.x0 + 1;
    }
    o.box = b;
}

// Empty pieces are dropped and later objects move down: run counts 2, 0, 3 give two objects with
// first 0 and 2. Flags are looked up by piece number, before that renumbering, and default to 0.
void Set::setObjects(std::vector<std::vector<Run>>&& pieces, const std::vector<uint32_t>& flags)
{
    std::vector<Run, UnsetAllocator<Run>> all;
    std::vector<Object> list;
    size_t total = 0;
    for (const auto& p : pieces)
        total += p.size();
    all.reserve(total);
    for (size_t i = 0; i < pieces.size(); ++i) {
        if (pieces[i].empty())
            continue;
        Object o;
        o.first = uint32_t(all.size());
        o.count = uint32_t(pieces[i].size());
        o.flags = i < flags.size() ? flags[i] : 0;
        all.insert(all.end(), pieces[i].begin(), pieces[i].end());
        describe(o, all.data() + o.first, o.count);
        list.push_back(o);
    }
    // The members are replaced only once both lists are complete, so a failed allocation above
    // leaves the set unchanged.
    runs = std::move(all);
    objs = std::move(list);
    clearMeasurements();
}

// The lock covers just the look-up. The pointer outlives it because the map holds unique_ptr:
// adding or freeing other sets does not move this one.
Set* findSet(OpxBlbSet handle)
{
    Registry& r = registry();
    std::lock_guard<std::mutex> guard(r.lock);
    auto it = r.sets.find(handle);
    return it == r.sets.end() ? nullptr : it->second.get();
}

} // namespace opxblb

using namespace opxblb;

VT_EXPORT OpxBlbSet OpxBlbCreateSet(void)
try {
    Registry& r = registry();
    auto set = std::make_unique<Set>();
    std::lock_guard<std::mutex> guard(r.lock);
    if (r.next <= 0)
        r.next = 1;
    // Handles still in use are skipped, so a live set is never replaced.
    while (r.sets.count(r.next))
        ++r.next;
    const OpxBlbSet h = r.next++;
    r.sets.emplace(h, std::move(set));
    return h;
} catch (...) {
    return OPXBLB_ERR_NO_MEMORY;
}

VT_EXPORT int OpxBlbFreeSet(OpxBlbSet set)
{
    Registry& r = registry();
    // Declared outside the locked block so that the set's memory is released after the lock,
    // without holding up look-ups on other threads.
    std::unique_ptr<Set> gone;
    {
        std::lock_guard<std::mutex> guard(r.lock);
        auto it = r.sets.find(set);
        if (it == r.sets.end())
            return OPXBLB_ERR_BAD_SET;
        gone = std::move(it->second);
        r.sets.erase(it);
    }
    return 0;
}
