// The pseudo-colour area statistics window.
#include "pcarea.h"

#include "vtmcall32_codes.h"

namespace vtlut {

int ShowAreaStatistics(HWND, PseudoColorState&)
{
    return MCR_UNKNOWN_COMMAND;
}

} // namespace vtlut
