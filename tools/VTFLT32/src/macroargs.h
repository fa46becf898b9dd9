// The arguments of the filter tool's macro commands.  A slot the
// vocabulary marks `I` carries a 16-bit value in its low half (read
// unsigned: -1 arrives as 65535), `F` the bits of a single, `S` the address
// of a text; the kit reads them (kspfx/slotargs.h).
#ifndef VTFLT32_MACROARGS_H
#define VTFLT32_MACROARGS_H

#include "kspfx/slotargs.h"
#include "vtflt32_macro.h"

namespace flt {

// A workspace command (VtWsFill, VtWsFillPattern) the main program passed on
// as its own argument block, as a request record kept in `storage`; any
// other call as it is (entry.cpp).
MacroCall AsRequest(const MacroCall& call, MacroRequest& storage);

using pfx::argFloat;
using pfx::argText;
using pfx::argU16;
using pfx::hasSlot;
using pfx::slot;

} // namespace flt

#endif // VTFLT32_MACROARGS_H
