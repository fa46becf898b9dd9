#ifndef VTUTIL_SHAREDMEM_H
#define VTUTIL_SHAREDMEM_H

#include "vtsys/windows.h"

#endif /* VTUTIL_SHAREDMEM_H */
