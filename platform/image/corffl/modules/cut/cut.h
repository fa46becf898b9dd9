// The Dr. Halo CUT format module (PXFCUT32).
#ifndef PXF_CUT_H
#define PXF_CUT_H
#include "pxfkit.h"
namespace pxf::cut {
extern const Format kFormat;
}
#endif
