// Seams between module loading and what the modules register: string
// tables, menu templates, toolbars and bitmaps.
#pragma once

#include "vtsys/wintypes.h"

#include <cstdint>
#include <map>
#include <mutex>

namespace vtsys::sys {

// The id of the module containing the address (registered on first use);
// 0 when the address lies in no loaded object.
uint32_t moduleIdFromAddress(const void* address);
uint32_t executableModuleId();
// The module of an instance handle; null is the executable.
uint32_t moduleOfInstance(HINSTANCE instance);

// What the modules registered (string tables, menu templates, ...), by
// module id under one lock.
template<typename PerModule> struct ModuleTables {
    std::mutex mutex;
    std::map<uint32_t, PerModule> byModule;

    // The one set of tables of the process, never destroyed: modules unload
    // after static destruction.
    static ModuleTables& instance()
    {
        static auto* tables = new ModuleTables;
        return *tables;
    }
    void drop(uint32_t moduleId)
    {
        std::lock_guard lock(mutex);
        byModule.erase(moduleId);
    }
};

// Called when a module is really unloaded: its tables point into it.
void dropStringTables(uint32_t moduleId);
// Its menu templates, toolbars and bitmaps (resources.cpp).
void dropResources(uint32_t moduleId);

} // namespace vtsys::sys
