// The 256-byte calibration block at the start of files exported with a
// format whose extension is "PIC" (layout in picheader.cpp).
#pragma once

#include "corimg.h"
#include "vtfile32.h"

#include <string>

namespace stdfile {

// Writes the block of the image's spatial calibration over the first 256
// bytes of the file at path, only when the format's writer left them
// reserved (all zero) and the calibration can be expressed (known unit,
// square pixels, a magnification at the start of its name).  True when
// written; every other case leaves the file as it is.
bool writePicHeader(const std::string& path, const std::string& extension, CORIMG image);

// When the file at path begins with "DISK PARAMETERS", gives the image the
// spatial calibration of its block (offered to the main program through
// `window`, which may answer an equal one it keeps).  True when a
// calibration was attached; a file without the block, or a block whose
// unit code or pixel size is unusable, leaves the image as it is.
bool calibrationFromPicHeader(HWND window, CORIMG image, const std::string& path);

} // namespace stdfile
