// A bottom-set header that reaches up into the image core and the area
// helper: the include check must name both lines.
#pragma once

#include "corimg.h"
#include "vtimg/areaview.h"
#include "vtimg/status.h"
