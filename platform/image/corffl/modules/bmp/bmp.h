// The Windows bitmap format module (PXFBMP32).
#ifndef PXF_BMP_H
#define PXF_BMP_H
#include "pxfkit.h"
namespace pxf::bmp {
extern const Format kFormat;
}
#endif
