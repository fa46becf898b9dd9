#ifndef VTUTIL_PLACEMENT_H
#define VTUTIL_PLACEMENT_H

#include "vtsys/windows.h"

#endif /* VTUTIL_PLACEMENT_H */
