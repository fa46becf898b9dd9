// Seams between module loading and the per-module string tables.
#pragma once

#include <cstdint>

namespace vtsys::sys {

// The id of the module containing the address (registered on first use);
// 0 when the address lies in no loaded object.
uint32_t moduleIdFromAddress(const void* address);
uint32_t executableModuleId();

// Called when a module is really unloaded: its tables point into it.
void dropStringTables(uint32_t moduleId);
// Its menu templates, toolbars and bitmaps (resources.cpp).
void dropResources(uint32_t moduleId);

} // namespace vtsys::sys
