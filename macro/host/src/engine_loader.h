// Finding and loading the BASIC engine module at run time.
#pragma once

#include "bapi.h"

#include <string>
#include <vector>

namespace vtbas {

// The engine module of this process: loaded once, on first use, and kept
// until the process ends (engines and the callbacks they hold live in it).
struct EngineModule {
    const vtbeng::EngineEntry* entry = nullptr;
    void* handle = nullptr;
    std::string path; // the file it was loaded from
};

// The places to try, in order (see VtBasicEnginePath): the developer's
// file from the environment, the folder of this library, the base folder,
// then the bare name for the system's search.
std::vector<std::string> engineCandidates(const std::string& baseFolder);

// The loaded module, loading it on the first call; entry is null when no
// candidate is an engine of this build.
const EngineModule& engineModule(const std::string& baseFolder);

} // namespace vtbas
