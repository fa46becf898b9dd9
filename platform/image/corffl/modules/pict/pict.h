// The PICT format module (PXFPCT32).
#ifndef PXF_PICT_H
#define PXF_PICT_H
#include "pxfkit.h"
namespace pxf::pict {
extern const Format kFormat;
}
#endif
