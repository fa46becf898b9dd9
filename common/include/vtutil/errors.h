#ifndef VTUTIL_ERRORS_H
#define VTUTIL_ERRORS_H

#include "vtsys/windows.h"

#endif /* VTUTIL_ERRORS_H */
