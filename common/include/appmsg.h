/*
 * Messages of the main window and the application request codes that tools
 * and the shared libraries send to it.
 */
#ifndef VT_APPMSG_H
#define VT_APPMSG_H

#include "vtsys/wintypes.h"

#endif /* VT_APPMSG_H */
