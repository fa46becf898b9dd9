// The two AutoQuant volume layouts read by the library.
//
// DEB/AVZ: a raw voxel file (planes one after another, rows top to bottom,
// no header) beside a text header named after the data file's full name
// with ".aqh" appended (cells.deb -> cells.deb.aqh).  The header holds
// bracketed keys, each followed on the next line by its value:
//     [width - x]\r\n  256\r\n  [height - y]\r\n  256\r\n ...
// The voxel type follows from the data file's size: size / voxels == 4 is
// 32-bit float, size == voxels is 8-bit grey.
//
// HDR: a 220-byte header of 32-bit floats (little-endian as AutoQuant
// writes them; a big-endian header is known by its check value and read as
// well) that names a series of TIFF files, one per plane:
//     0 emission wavelength   4 numerical aperture   8 refractive index
//     12 pixel width (um)     16 pixel height (um)   20 plane spacing
//     136 width   140 height   144 planes   148 0: float planes, else 8-bit
//     184 check value 9.0
// Plane k of cells.0.tif.hdr is cells.k.tif in the same folder.
#pragma once

#include "readerkit.h"

#include <string>

namespace autoquant {

// Statuses of the header readers (as the readers' statuses: -1 the header
// file was not found, -3 not this format, -5 no memory, -7 damaged, -8 the
// file cannot be opened).
struct AqhHeader {
    LONG width = 0, height = 0, depth = 0;
    double pixelWidth = 0, pixelHeight = 0; // micrometres
    double spacing = 0;                     // as found, nanometres or micrometres
    double wavelength = 0, aperture = 0, refractiveIndex = 0;
};

// Parses the header text: 0, or -7 when a key is missing or its value is
// not a number (sizes must be whole numbers of at least 1, the others
// numbers not below 0).
LONG parseAqhText(const std::string& text, AqhHeader& header);
// Reads the header file: 0; -1 when it is missing (string 1118 with the
// header path shown when `tell`); -7 unreadable or damaged.
LONG readAqhHeader(HWND window, bool tell, const std::string& headerPath, AqhHeader& header);

// The voxel type of a data file of `bytes` bytes: IMC_FLOAT, IMC_GRAY, or
// -1 when the size fits neither.
int debVoxelType(const AqhHeader& header, uint64_t bytes);

// The open dialog's record of a volume: 96 dots per inch, the range of an
// 8-bit image, no texts.
void fillVolumeInfo(ImageInfoRecord& info, LPCSTR path, LONG width, LONG height, int type, LONG frames);

constexpr size_t kHdrBytes = 220;

struct HdrHeader {
    double wavelength = 0, aperture = 0, refractiveIndex = 0;
    double pixelWidth = 0, pixelHeight = 0, spacing = 0;
    LONG width = 0, height = 0, planes = 0;
    int type = IMC_GRAY;
};

// Decodes the 220 header bytes of the file `path` (whose name decides
// whether plane files can be named): 0, -3 check value not 9.0, -7 a size
// below 1 or beyond the core's, or a name with fewer than three dots.
LONG decodeHdrHeader(const uint8_t* bytes, const std::string& path, HdrHeader& header);
// Opens and decodes: 0, -8 the file cannot be opened, -7 shorter than the
// header, or decodeHdrHeader's status.
LONG readHdrHeader(const std::string& path, HdrHeader& header);
// The file of plane `plane` of the HDR file `path`.
std::string hdrPlanePath(const std::string& path, LONG plane);

} // namespace autoquant
