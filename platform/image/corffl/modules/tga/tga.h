// The TrueVision TGA format module (PXFTGA32).
#ifndef PXF_TGA_H
#define PXF_TGA_H
#include "pxfkit.h"
namespace pxf::tga {
extern const Format kFormat;
}
#endif
