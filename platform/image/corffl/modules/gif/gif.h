// The GIF format module (PXFGIF32).
#ifndef PXF_GIF_H
#define PXF_GIF_H
#include "pxfkit.h"
namespace pxf::gif {
extern const Format kFormat;
}
#endif
