/*
 * Objects shared between processes: named file mappings, named mutexes and the global atom table.
 */
#ifndef VTSYS_WINSHARE_H
#define VTSYS_WINSHARE_H

#include "vtsys/wintypes.h"

#endif /* VTSYS_WINSHARE_H */
