/*
 * The whole system layer in one include.
 */
#ifndef VTSYS_WINDOWS_H
#define VTSYS_WINDOWS_H

#include "vtsys/wintypes.h"
#include "vtsys/winuser.h"
#include "vtsys/winctrl.h"
#include "vtsys/winbase.h"
#include "vtsys/winreg.h"
#include "vtsys/wingdi.h"
#include "vtsys/imagelist.h"
#include "vtsys/winshare.h"
#include "vtsys/shellapi.h"

#endif /* VTSYS_WINDOWS_H */
