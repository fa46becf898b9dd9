// A stand-in of the data collector VTDATA32 for the Count/Size tool's
// in-process tests: the two exports the tool reaches by module name
// (DataCollectRegister, DataCollectUpdate), which keep a copy of every
// call, and an entry through which a test reads the calls back and, with
// the handler a registration handed over, asks the tool as the collector
// does (see collector.h for the records).
//
// Built into testmodules/VTDATA32.so, outside the program folder: a test
// loads it by its full path (VTBLOB32_COLLECTORPEER) before the tool starts,
// after which GetModuleHandle("VTDATA32") finds it:
//
//   HMODULE peer = LoadLibrary(VTBLOB32_COLLECTORPEER);
//   auto log = reinterpret_cast<CollectorPeerLogFn>(GetProcAddress(peer, "CollectorPeerLog"));
//   for (const CollectorPeerCall& call : log()->calls) ...
#ifndef VTBLOB32_COLLECTORPEER_H
#define VTBLOB32_COLLECTORPEER_H

#include "collector.h"

#include <string>
#include <vector>

struct CollectorPeerEntry {
    int32_t code = 0;
    int32_t param = 0;
    std::string label;
    std::string name;
    bool hasSubLabels = false;
    std::vector<std::string> subLabels;
};

// One DataCollectRegister call.
struct CollectorPeerCall {
    std::string title;
    std::string dataSet;
    LONG count = 0;
    blob::CollectorHandler handler = nullptr;
    std::vector<CollectorPeerEntry> entries;
};

struct CollectorPeerState {
    std::vector<CollectorPeerCall> calls;
    std::vector<std::string> updates; // the data sets of DataCollectUpdate
};

typedef CollectorPeerState* (*CollectorPeerLogFn)(void);
// Forgets every call.
typedef void (*CollectorPeerResetFn)(void);

#endif /* VTBLOB32_COLLECTORPEER_H */
