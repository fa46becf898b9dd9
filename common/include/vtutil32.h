/*
 * The shared utility library: settings store, window positions, file and
 * number helpers, shared memory and the cross-process channel, error texts
 * and dialog helpers, text printing and time helpers.
 */
#ifndef VTUTIL32_H
#define VTUTIL32_H

#include "vtsys/windows.h"

#include "vtutil/files.h"
#include "vtutil/settings.h"
#include "vtutil/placement.h"
#include "vtutil/sharedmem.h"
#include "vtutil/errors.h"
#include "vtutil/timeprint.h"
#include "vtutil/dyes.h"
#include "vtutil/datafile.h"
#include "vtutil/imageprops.h"
#include "vtutil/display.h"
#include "vtutil/basicstr.h"
#include "vtutil/huecircle.h"

#endif /* VTUTIL32_H */
