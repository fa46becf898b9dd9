// The Encapsulated PostScript format module (PXFEPS32).
#ifndef PXF_EPS_H
#define PXF_EPS_H
#include "pxfkit.h"
namespace pxf::eps {
extern const Format kFormat;
}
#endif
