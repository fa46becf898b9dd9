// The graphics overlay class library KsOvr50: vector objects that the user
// creates, selects, moves, resizes and edits over image windows, stored
// with images and burnt into pixels.  One include for its users.
#ifndef KSOVR50_H
#define KSOVR50_H

#include "ksovr50/ovrtypes.h"
#include "ksovr50/cancel.h"
#include "ksovr50/graphobj.h"
#include "ksovr50/graphovr.h"
#include "ksovr50/graphpoint.h"
#include "ksovr50/graphpoly.h"
#include "ksovr50/graphrect.h"
#include "ksovr50/graphtext.h"
#include "ksovr50/ovrstorage.h"
#include "ksovr50/ownerdraw.h"
#include "ksovr50/graphprop.h"

#endif
