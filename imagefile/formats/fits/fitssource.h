// An open FITS file as the reader sees it: the chosen image (the first
// image HDU holding pixels), its header cards as text and the DATE and
// ORIGIN keywords, on CFITSIO.
//
//   FitsSource source;
//   if (const int status = OpenFitsSource(path, source))
//       return FitsStatusToMessageCode(status);   // the file is closed
//   ... fits_read_img(source.file, ...) reads the chosen image ...
//   CloseFitsSource(source);                      // the destructor also does
//
// Size and pixels always come from the chosen HDU: the file stays there
// once it is open.  CFITSIO keeps no message texts after any of these
// calls (its message stack is emptied), so nothing of one file's failure
// shows in the next.
#pragma once

#include "corimg.h"
#include "vtsys/windows.h"

// The platform layer names LONGLONG already (the same 64 bits); CFITSIO
// takes that one.
#ifndef LONGLONG_TYPE
#define LONGLONG_TYPE
#endif
#include <fitsio.h>

#include <cstdint>
#include <string>
#include <vector>

namespace vtfmt {
class BinaryFile;
}

namespace vtfits {

// Image HDUs hold at most nine axes in this reader; further axes count as
// planes of none.
constexpr int kMaxAxes = 9;
// CFITSIO's own status for an allocation failure; also ours when the image
// list cannot be made.
constexpr int kStatusNoMemory = MEMORY_ALLOCATION;
// The file holds no image with pixels.
constexpr int kStatusNoImage = NOT_IMAGE;
// Its only images are tile-compressed, which this reader does not read
// (message: not supported by this file format).
constexpr int kStatusCompressed = DATA_DECOMPRESSION_ERR;

struct FitsSource {
    FitsSource() = default;
    ~FitsSource();
    FitsSource(const FitsSource&) = delete;
    FitsSource& operator=(const FitsSource&) = delete;

    fitsfile* file = nullptr;
    int hdu = 0;       // while scanning: the HDU looked at; afterwards the last one scanned
    int chosenHdu = 0; // the HDU of the chosen image (from 1)
    int64_t width = 0; // NAXIS1 of the chosen image
    int64_t height = 0;
    int64_t planes = 0; // product of NAXIS3 to NAXIS9 (1 for two axes)
    int bits = 0;       // |BITPIX|
    bool floating = false;
    int bitpix = 0;
    int equivalentType = 0; // CFITSIO's image type after BSCALE and BZERO
    uint64_t fileSize = 0;
    FILETIME date {}; // from DATE; zero when absent or in another form
    char originText[81] = {};
    char dateText[81] = {};
    std::string header; // the cards kept as text, "\r\n" after each
    // The image HDUs with pixels whose BITPIX is neither 32 nor -64, made
    // only when the file holds more than one image.
    std::vector<int64_t> listWidth, listHeight, listPlanes;
    std::vector<int> listBitpix;
};

// 0, or the CFITSIO status of the failure; the source is closed on failure.
int OpenFitsSource(const char* path, FitsSource& source);
void AppendFitsCard(FitsSource& source, const char* card);
void ParseFitsDate(const char* text, FitsSource& source);
// The file-format library's message code of a CFITSIO status.
int FitsStatusToMessageCode(int status);
void CloseFitsSource(FitsSource& source);

// How the chosen image's values are held: image type, bits reported and
// CFITSIO transfer type.
struct PixelKind {
    int type = IMC_FLOAT;
    int bits = 32;
    int dataType = TFLOAT;
};
// The kind whose values hold the chosen image's scaled values.  Signed
// 16-bit data is looked through for negative values (`status` gets a read
// failure); everything else is decided by the header.
PixelKind pixelKindOf(FitsSource& source, int& status);
// Whether the file holds the first plane of the chosen image, so that no
// image is made for data the file does not have.
bool holdsFirstPlane(FitsSource& source);

// 0 when every header of the file is sound enough for CFITSIO, else the
// status of the damaged one.  A file that ends inside a header, or an
// extension that does not begin with XTENSION, ends the walk: CFITSIO
// reports or ignores those itself.
int walkFitsHeaders(vtfmt::BinaryFile& file);

// CFITSIO's message stack emptied.
void forgetMessages();

} // namespace vtfits
