#ifndef VTUTIL_TIMEPRINT_H
#define VTUTIL_TIMEPRINT_H

#include "vtsys/windows.h"

#endif /* VTUTIL_TIMEPRINT_H */
