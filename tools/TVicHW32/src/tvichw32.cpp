/*
 * Stateless stubs whose bodies work in any call order.
 */
#include "tvichw32.h"

#include "kspfx/export.h"

PFX_EXPORT(HANDLE, OpenTVicHW, (), (), nullptr)
{
    return nullptr;
}

PFX_EXPORT(HANDLE, CloseTVicHW32, (HANDLE driver), (driver), nullptr)
{
    (void)driver;
    // Null whatever handle came in.
    return nullptr;
}
