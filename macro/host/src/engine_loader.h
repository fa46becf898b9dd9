// Loading the BASIC engine module at run time.
#pragma once

#include "bapi.h"

#include <string>

namespace vtbas {

// An engine module: loaded once, on first use, and kept until the process
// ends (engines and the callbacks they hold live in it).
struct EngineModule {
    const vtbeng::EngineEntry* entry = nullptr;
    void* handle = nullptr;
    std::string path;  // the file it was loaded from, or looked for
    std::string error; // why there is no entry; empty when loaded
};

// The program folder: the folder of this library, with a trailing '/'.
std::string installFolder();

// Loads the engine file of the given folder (and nothing else): entry is
// null and error says why when the file is missing, does not load, or is
// not an engine of this build.
EngineModule loadEngineFrom(const std::string& folder);

// The engine of the program folder, loaded on the first call.  Only the
// engine installed with this library is ever used: no environment
// variable, no other folder and no system search can put another file in
// its place.
const EngineModule& engineModule();

} // namespace vtbas
