// Pictures of the graph as they leave the program: the metafile replayed as
// SVG and as a bitmap.  No Qt type crosses this header.
#pragma once

#include "graph_internal.h"

#include <string>
#include <vector>

namespace ksgrph {

// The drawing of a metafile as an SVG document of width x height pixels
// (vtsysMetaFileToSvg); the metafile's window extent is fitted to that
// size.  Empty when the metafile cannot be read or the size is not positive.
std::string metafileToSvg(HMETAFILE metafile, int width, int height);

// The drawing of a metafile played on a white width x height bitmap, as a
// packed 24-bit device-independent bitmap (header, rows bottom-up).  Empty
// when it cannot be made.
std::vector<unsigned char> metafileToDib(HMETAFILE metafile, int width, int height);

// The drawing as a PNG file's bytes (the bitmap above); empty when it
// cannot be made.
std::string metafileToPng(HMETAFILE metafile, int width, int height);

// Prints copies of the graph as one document on a printer context: a
// page per copy.  A page that cannot be started or ended abandons the
// whole document (nothing is printed).  Returns the pages printed.
KSGRPH_TESTED int printCopies(HDC dc, HGRGRAPH graph, int copies, const char* documentName);

} // namespace ksgrph
