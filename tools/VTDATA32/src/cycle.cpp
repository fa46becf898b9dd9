// The collection cycle: when a block is added, from which image, whether it
// replaces or gives way to an earlier block, the blank row after it, how
// many blocks are kept, and the event that tells the tools a collection
// happened.
#include "collector.h"
#include "window/window.h"

#include "kspfx/host.h"
#include "vtmcall32.h"
#include "vtproto/apprequest.h"

#include <cstdio>

namespace vtdata {

namespace {

constexpr int kRecentBlocksCompared = 29;

HWND appOf(const CollectorTool& t)
{
    return t.mainWindow() ? t.mainWindow() : t.MainWindow();
}

} // namespace

CollectOutcome CollectorTool::collect(CollectorTask& task, bool automatic)
{
    CollectOutcome outcome;
    DataTable& table = task.table;
    const CollectSettings& s = task.settings;
    const int failedBefore = table.failedAllocations();
    PfxRecordFunction("VtDcSet(DC_AUTO, %d)", s.autoState());
    const int32_t image = pfx::ActiveImage(appOf(*this));
    const bool hadRows = !table.empty();
    int before = table.rowCount();
    int32_t signature = 0;
    bool replaced = false;
    // Expressions see the column list as it is and this collection's block.
    rebuildExpressions(task);
    if (before == 0) {
        layoutAsking(task);
        signature = pixelSum(image);
    }
    if (before != 0 && automatic && !s.collectAnyImage && table.findBlock(image, 0, 0, 0, 1) < 0)
        return outcome;
    const bool conditional = s.autoState() == 2;
    if (conditional) {
        if (s.collectBitmap)
            signature = pixelSum(image);
        if (s.collectImage && table.lastBlock() >= 0
            && table.findBlock(image, signature, 0, 0, 1) == table.lastBlock()) {
            table.deleteLastBlock();
            before = table.rowCount();
            replaced = true;
        }
    }
    if (table.startBlock() < 0) {
        sayLostValues("a collection");
        outcome.lostValues = true;
        return outcome;
    }
    table.setBlockSource(image, signature);
    const int cellCount = task.columns.columnCount();
    // The sources' values are asked entry by entry and stored together; a
    // user-defined measurement, whose expression reads the other columns,
    // finds the values asked before it stored.
    std::vector<FetchedValues> fetched;
    for (const auto& e : task.columns.entries()) {
        if (e->isUserColumn())
            continue;
        if (automatic && !e->mark && !e->userMeasurement)
            continue;
        if (hadRows)
            askSizes(*e, true);
        if (e->valueType() < DataCollectorInt16 || e->valueType() > DataCollectorText)
            continue;
        if (e->userMeasurement) {
            storeValues(task, fetched, cellCount, outcome.lostValues);
            fetchEntry(task, *e, cellCount, outcome.lostValues);
            continue;
        }
        fetched.emplace_back();
        if (!task.spareBuffers.empty()) {
            fetched.back() = std::move(task.spareBuffers.back());
            task.spareBuffers.pop_back();
        }
        if (!requestValues(*e, fetched.back(), outcome.lostValues)) {
            task.spareBuffers.push_back(std::move(fetched.back()));
            fetched.pop_back();
        }
    }
    storeValues(task, fetched, cellCount, outcome.lostValues);
    if (before == 0) {
        table.weightedValueSum();
    } else if (conditional && s.collectPrior) {
        const double sum = table.weightedValueSum();
        if (!replaced && table.findBlock(image, signature, sum, -1, kRecentBlocksCompared) >= 0)
            table.deleteLastBlock();
    }
    if (table.rowCount() > before && s.skipLine)
        table.insertRow(table.makeRow(0), table.lastRow() + 1);
    if (s.retainLast)
        while (table.blockCount() > 0 && table.blockCount() > std::max(s.bufferLength, 0))
            table.removeOldestBlock();
    outcome.collected = true;
    outcome.lostValues = outcome.lostValues || table.failedAllocations() != failedBefore;
    BroadcastRequest event {static_cast<int16_t>(kDataCollectedEvent), 0, 0};
    request(REQ_BROADCAST, &event);
    return outcome;
}

bool CollectorTool::collectNow(CollectorTask& task)
{
    const CollectOutcome outcome = collect(task, false);
    // One word for the collection, whatever part of it ran short.
    const bool lost = !refresh(task, false) || outcome.lostValues;
    if (lost)
        sayLostValues("the collection");
    WriteAutoSaveLog(task);
    record("VtDcUpdate(DC_FETCH)");
    return lost;
}

void CollectorTool::reset(CollectorTask& task)
{
    task.table.clear();
    refresh(task);
    record("VtDcUpdate(DC_RESET)");
}

void CollectorTool::resetLast(CollectorTask& task)
{
    task.table.deleteLastBlock();
    refresh(task);
    record("VtDcUpdate(DC_RESETLAST)");
}

bool CollectorTool::refresh(CollectorTask& task, bool say)
{
    const bool ok = task.table.computeStatistics(task.stats);
    if (!ok && say)
        sayLostValues("the statistics");
    if (CollectorWindow* w = WindowOf(task, false))
        for (int i = 0; i < kPageCount; ++i)
            if (CollectorPage* p = w->page(i))
                p->refresh();
    notifyCharts(task, CHART_UPDATE_CONTENTS);
    RefreshGrids(task);
    return ok;
}

void CollectorTool::sayLostValues(const char* what) const
{
    const std::string text
        = std::string("Data Collector: ") + what + " lost values: there was not enough memory for all of its rows.";
    pfx::SayOnOutput(appOf(*this), text);
}

} // namespace vtdata
