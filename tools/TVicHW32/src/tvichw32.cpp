#include "tvichw32.h"

VT_EXPORT HANDLE OpenTVicHW(void)
{
    return nullptr;
}

VT_EXPORT HANDLE CloseTVicHW32(HANDLE /*driver*/)
{
    return nullptr;
}
