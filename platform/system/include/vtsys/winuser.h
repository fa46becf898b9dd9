/*
 * Windows and messages: classes, windows, message queues and loops, timers, hooks, input, focus, properties, atoms, FindWindow.
 */
#ifndef VTSYS_WINUSER_H
#define VTSYS_WINUSER_H

#include "vtsys/wintypes.h"

#endif /* VTSYS_WINUSER_H */
