/*
 * Process services: INI files, global memory, modules, string tables, locale, temporary files, shared memory and mutexes, clipboard, DDE.
 */
#ifndef VTSYS_WINBASE_H
#define VTSYS_WINBASE_H

#include "vtsys/wintypes.h"

#endif /* VTSYS_WINBASE_H */
