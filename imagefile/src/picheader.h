// The 256-byte calibration block at the start of files exported with a
// format whose extension is "PIC" (layout in picheader.cpp).
#pragma once

#include "corimg.h"

#include <string>

namespace stdfile {

// Writes the block of the image's spatial calibration over the first 256
// bytes of the file at path, only when the format's writer left them
// reserved (all zero) and the calibration can be expressed (known unit,
// square pixels, a magnification at the start of its name).  True when
// written; every other case leaves the file as it is.
bool writePicHeader(const std::string& path, const std::string& extension, CORIMG image);

} // namespace stdfile
