#ifndef VTUTIL_FILES_H
#define VTUTIL_FILES_H

#include "vtsys/windows.h"

#endif /* VTUTIL_FILES_H */
