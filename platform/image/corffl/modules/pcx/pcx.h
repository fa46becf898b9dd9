// The ZSoft PCX format module (PXFPCX32).
#ifndef PXF_PCX_H
#define PXF_PCX_H
#include "pxfkit.h"
namespace pxf::pcx {
extern const Format kFormat;
}
#endif
