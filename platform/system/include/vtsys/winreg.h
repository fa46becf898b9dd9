/*
 * The registry: HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE and HKEY_CLASSES_ROOT kept in the user's and the machine's configuration folders.
 */
#ifndef VTSYS_WINREG_H
#define VTSYS_WINREG_H

#include "vtsys/wintypes.h"

#endif /* VTSYS_WINREG_H */
