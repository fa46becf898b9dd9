/*
 * Drawing: device contexts, fonts and printing.
 */
#ifndef VTSYS_WINGDI_H
#define VTSYS_WINGDI_H

#include "vtsys/wintypes.h"

#endif /* VTSYS_WINGDI_H */
