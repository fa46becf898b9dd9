// A tool made as a newcomer makes one on the kit, built only for tests: one
// macro command, VtNewToolTwice(value), that answers twice its value and
// records its statement; a negative value is refused.
#include "kspfx/tool.h"
#include "vtmcall32_codes.h"
#include "vtnewtooltest_macro.h"

#include <cstdio>
#include <string>

namespace {

class NewTool : public pfx::Tool { };

} // namespace

LONG vtnewtooltest::serveVtNewToolTwice(const MacroCall& call)
{
    const LONG value = static_cast<LONG>(call.request->values[0]);
    if (value < 0) {
        std::fprintf(stderr, "VtNewToolTwice: the value %ld is negative\n", static_cast<long>(value));
        return MCR_BAD_ARGUMENT;
    }
    pfx::The<NewTool>().record("VtNewToolTwice(" + std::to_string(value) + ")");
    return 2 * value;
}

PFX_MACRO_ENTRY(MacroExecFunction1, NewTool, vtnewtooltest::kMacroExecFunction1Handlers)
