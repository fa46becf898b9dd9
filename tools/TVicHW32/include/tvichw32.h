/*
 * TVicHW32, the port input/output driver.  There is no such driver on this
 * platform: OpenTVicHW answers a null handle ("not present") and
 * CloseTVicHW32 accepts it, so the program runs on without port access.
 */
#ifndef TVICHW32_H
#define TVICHW32_H

#include "vtsys/wintypes.h"

VT_EXPORT HANDLE OpenTVicHW(void);
VT_EXPORT HANDLE CloseTVicHW32(HANDLE driver);

#endif /* TVICHW32_H */
