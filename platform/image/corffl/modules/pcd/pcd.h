// The Kodak PhotoCD format module (PXFPCD32).
#ifndef PXF_PCD_H
#define PXF_PCD_H
#include "pxfkit.h"
namespace pxf::pcd {
extern const Format kFormat;
}
#endif
