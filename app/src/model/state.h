// The model's part of the application context (context.h), grouped by
// concern.  Reached through Model(); never includes a user-interface header.
#ifndef VTWIN32_MODEL_STATE_H
#define VTWIN32_MODEL_STATE_H

#include "vtsys/windows.h"

struct ModelState { };

// The model's part of the current application context.
ModelState& Model();

#endif
