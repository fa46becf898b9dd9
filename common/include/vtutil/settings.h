#ifndef VTUTIL_SETTINGS_H
#define VTUTIL_SETTINGS_H

#include "vtsys/windows.h"

#endif /* VTUTIL_SETTINGS_H */
