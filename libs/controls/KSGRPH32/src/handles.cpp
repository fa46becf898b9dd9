// The handle table of graphs and plots, and the callback ids of plots.
//
// Callers hold graphs and plots by 32-bit ids that the records also carry
// (head plot, next plot, owner graph).  An id names a table entry and its
// generation: a destroyed graph or plot leaves its entry with a new
// generation, so its old id is refused instead of reaching freed memory,
// and a freed entry goes to the back of the free queue so the same id
// comes back as late as possible.
#include "graph_internal.h"

#include <atomic>
#include <deque>
#include <mutex>
#include <unordered_map>
#include <vector>

namespace ksgrph {
namespace {

constexpr uint32_t kIndexBits = 20;
constexpr uint32_t kIndexMask = (1u << kIndexBits) - 1;
constexpr uint32_t kMaxEntries = kIndexMask - 1;

struct Entry {
    void* object = nullptr;
    uint32_t generation = 1; // 12 bits, never 0
    bool isGraph = false;
};

struct HandleTable {
    std::mutex lock;
    std::vector<Entry> entries;
    std::deque<uint32_t> freeIndices;
    std::vector<GrPlotProc> callbacks;
    std::unordered_map<GrPlotProc, uint32_t> callbackIds;
    long skipped = 0;
};

// A plain pointer, valid through every static destructor that might still
// destroy a graph: the table outlives them.
std::atomic<HandleTable*> g_table {nullptr};

HandleTable& table()
{
    static const bool made = [] {
        g_table.store(new HandleTable);
        return true;
    }();
    (void)made;
    HandleTable* t = g_table.load();
    if (!t) { // used again after the library let its table go
        t = new HandleTable;
        g_table.store(t);
    }
    return *t;
}

// When the library is unloaded (a tool that used it goes) or the process
// ends with no graph or plot left, the table goes too: a table left behind
// by an unloaded library is memory nobody can reach or free.
struct TableAtUnload {
    ~TableAtUnload()
    {
        HandleTable* t = g_table.load();
        if (!t)
            return;
        {
            std::lock_guard<std::mutex> guard(t->lock);
            for (const Entry& e : t->entries)
                if (e.object)
                    return; // a graph still lives: it may be destroyed later
        }
        g_table.store(nullptr);
        delete t;
    }
} g_tableAtUnload;

void* lookup(uint32_t id, bool isGraph)
{
    if (id == 0)
        return nullptr;
    HandleTable& t = table();
    std::lock_guard<std::mutex> guard(t.lock);
    const uint32_t index = (id & kIndexMask) - 1;
    if (index >= t.entries.size())
        return nullptr;
    const Entry& e = t.entries[index];
    if (e.object == nullptr || e.isGraph != isGraph || e.generation != (id >> kIndexBits))
        return nullptr;
    return e.object;
}

} // namespace

uint32_t addObject(void* object, bool isGraph)
{
    HandleTable& t = table();
    std::lock_guard<std::mutex> guard(t.lock);
    uint32_t index;
    // Keep some freed entries waiting so an id is not handed out again at once.
    if (t.freeIndices.size() > 64 || (t.entries.size() >= kMaxEntries && !t.freeIndices.empty())) {
        index = t.freeIndices.front();
        t.freeIndices.pop_front();
    } else if (t.entries.size() < kMaxEntries) {
        index = static_cast<uint32_t>(t.entries.size());
        t.entries.emplace_back();
    } else {
        return 0;
    }
    Entry& e = t.entries[index];
    e.object = object;
    e.isGraph = isGraph;
    return (e.generation << kIndexBits) | (index + 1);
}

void removeObject(uint32_t id)
{
    HandleTable& t = table();
    std::lock_guard<std::mutex> guard(t.lock);
    const uint32_t index = (id & kIndexMask) - 1;
    if (id == 0 || index >= t.entries.size())
        return;
    Entry& e = t.entries[index];
    e.object = nullptr;
    e.generation = (e.generation % 4095) + 1;
    t.freeIndices.push_back(index);
}

GraphObject* findGraph(HGRGRAPH graph)
{
    return static_cast<GraphObject*>(lookup(idOf(graph), true));
}
PlotObject* findPlot(HGRPLOT plot)
{
    return static_cast<PlotObject*>(lookup(idOf(plot), false));
}
PlotObject* findPlotId(uint32_t id)
{
    return static_cast<PlotObject*>(lookup(id, false));
}

GrGraph* graphRecord(HGRGRAPH graph)
{
    GraphObject* g = findGraph(graph);
    return g ? &g->rec : nullptr;
}

GrPlotProc callbackOf(const GrPlot& plot)
{
    HandleTable& t = table();
    std::lock_guard<std::mutex> guard(t.lock);
    if (plot.callback == 0 || plot.callback > t.callbacks.size())
        return nullptr;
    return t.callbacks[plot.callback - 1];
}

uint32_t callbackId(GrPlotProc proc)
{
    if (proc == nullptr)
        return 0;
    HandleTable& t = table();
    std::lock_guard<std::mutex> guard(t.lock);
    auto it = t.callbackIds.find(proc);
    if (it != t.callbackIds.end())
        return it->second;
    t.callbacks.push_back(proc);
    const auto id = static_cast<uint32_t>(t.callbacks.size());
    t.callbackIds.emplace(proc, id);
    return id;
}

long skippedValues()
{
    return table().skipped;
}
void countSkipped(long n)
{
    table().skipped += n;
}
void resetSkipped()
{
    table().skipped = 0;
}

} // namespace ksgrph
