/*
 * Dialogs, standard controls, message boxes and menus.
 */
#ifndef VTSYS_WINCTRL_H
#define VTSYS_WINCTRL_H

#include "vtsys/wintypes.h"

#endif /* VTSYS_WINCTRL_H */
