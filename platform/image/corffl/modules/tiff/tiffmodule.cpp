// The TIFF format module of CORFFL32, on libtiff.
//
// Reading decodes one strip (or one row of tiles) at a time into a band
// buffer and hands rows out of it; a request that covers whole strips of a
// file whose stored layout is the delivered one is decoded straight into the
// caller's buffer.  Layouts the caller cannot take as stored are converted
// here, once per row: bilevel and grey below 8 bits to bytes, 12-bit samples
// to 16-bit words, min-is-white to min-is-black.  Photometric
// interpretations without a direct layout (YCbCr, CMYK, Lab, separate
// planes, 16-bit palettes) go through libtiff's RGBA reader and are
// delivered as RGB with a fourth byte (model 5).
//
// Every buffer the module allocates, and every allocation libtiff makes for
// it, is bounded twice: by the image memory limit of the core, and by what
// the file can hold.  A strip or tile decodes to at most its stored bytes
// times the largest expansion of its codec, and must lie inside the file; a
// header that declares more is damaged and is refused before anything is
// allocated.  Strips larger than a few megabytes are decoded row by row
// (libtiff reads their stored bytes in pieces), so opening a file costs
// about the image and not the image plus a copy of a strip.  libtiff reads
// the file without mapping it (a mapped file counts against memory as
// well); an uncompressed image whose rows lie in one run, read on one
// thread, passes through a mapped window of 2 to 16 MB at a time.
//
// Rows are delivered upright whatever the file's Orientation tag says, as
// every viewer shows them: a mirrored row order is undone per row, a file
// stored bottom-up says so in its row order (the loader places the rows),
// and the four orientations whose rows are the picture's columns are turned
// once, the whole image at the first read, because no row of the picture
// can be had without reading every stored row.
//
// Signed integer samples (SampleFormat 2) have no image class of their own;
// grey ones are delivered as 32-bit floating point holding their values
// (exact for 8 and 16 bits, rounded to 24 significant bits beyond 2^24 for
// 32 bits), so a sample of -100 loads as -100.  Other kinds of samples the
// image core cannot hold are refused.
//
// Writing collects rows in a strip buffer (libtiff may change the data it
// encodes in place: predictor, byte order) and encodes whole strips.
#include "corffl_module.h"
#include "../kit/pxflimit.h"

#include "corimg.h"
#include "corimg_span.h"

#include "vtimg/threadpool.h"

#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <tiffio.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csetjmp>
#include <csignal>
#include <mutex>

#if defined(__linux__)
#define TIFF_MAPPED_RUN 1
#endif

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <deque>
#include <memory>
#include <new>
#include <string>
#include <vector>

namespace {

// Strips of about this size when writing: large enough for the codecs to
// run at speed, small enough to keep memory low.
constexpr uint32_t kStripBytes = 256 * 1024;
// A strip that decodes to more than this is read a row at a time.
constexpr uint64_t kBandBytes = 8u << 20;

int onTiffMessage(TIFF*, void* user, const char*, const char* fmt, va_list ap);

struct TiffFile {
    TIFF* tif = nullptr;
    bool writing = false;
    std::string lastError;
    std::vector<uint64_t> subIfds; // reduced-resolution images of page 0
    // Directories of the main chain: the pages, and the reduced-resolution
    // images between them (the thumbnails a Zeiss LSM file keeps after each
    // image), which count as sub-images after subIfds.  Both empty when
    // every directory is a page.
    std::vector<tdir_t> pageDirs, reducedDirs;

    // ---- reading: the current image's stored form
    uint32_t width = 0, height = 0;
    uint16_t bps = 0, spp = 1, photometric = 0, planar = PLANARCONFIG_CONTIG, sampleFormat = SAMPLEFORMAT_UINT;
    uint16_t compression = COMPRESSION_NONE, predictor = 1, orientation = ORIENTATION_TOPLEFT;
    bool tiled = false;
    bool separate = false;   // colour in separate planes, interleaved here
    bool greyExtra = false;  // grey with further samples (alpha): the first is delivered
    bool scanline = false;   // strips read a row at a time
    uint32_t scanRow = 0;    // next row libtiff decodes in scanline mode
    bool rgba = false;       // delivered through the RGBA reader
    bool signedInts = false; // signed grey samples, delivered as floats
    bool mirror = false;     // rows stored right to left (orientations 2, 3)
    bool turned = false;     // rows stored as the picture's columns (5-8)
    // The turned image, made at the first read (uninitialised until then:
    // every byte is written).
    std::unique_ptr<uint8_t[]> upright;
    uint32_t uprightRow = 0; // next row of it to deliver
    uint64_t fileSize = 0;
    LONG model = 0;
    LONG bitsOut = 0;          // bits per delivered sample (8, 16, 32)
    size_t storedRowBytes = 0; // one row as stored (packed)
    size_t rowBytes = 0;       // one row as delivered
    uint32_t bandRows = 0;     // rows per strip or tile row
    std::vector<uint8_t> band; // decoded band
    int64_t bandStart = -1;    // first row held in band, -1 none
    uint32_t nextRow = 0;
    // Uncompressed rows stored as delivered, one after the other from this
    // offset to the image's end: read straight from the file (readRawRows);
    // -1 otherwise.
    int64_t rawOffset = -1;
    // The lowest and highest sample of the rows read straight from the
    // file from the first on, in order (8-bit and 16-bit unsigned samples):
    // spanRows rows so far; UINT32_MAX once rows came otherwise.
    uint32_t spanRows = 0;
    uint32_t spanLow = UINT32_MAX, spanHigh = 0;
    TIFFRGBAImage rgbaImage {};
    bool rgbaOpen = false;

    // ---- writing
    CorFflFile record {}; // fields of the pages being written
    uint32_t rowsPerStrip = 0;
    uint32_t pageRow = 0; // rows written to the current page
    std::vector<uint8_t> strip;
    uint32_t stripRows = 0; // rows collected in strip
    bool floatSamples = false;
    int jpegQuality = 75;
    std::vector<uint16_t> colormap;
    LONG writeLayout = -1; // CORFFL_LAYOUT_ of the rows handed in

    ~TiffFile()
    {
        if (rgbaOpen)
            TIFFRGBAImageEnd(&rgbaImage);
        if (tif)
            TIFFClose(tif);
    }
};

int onTiffMessage(TIFF*, void* user, const char*, const char* fmt, va_list ap)
{
    if (auto* f = static_cast<TiffFile*>(user)) {
        char text[512];
        std::vsnprintf(text, sizeof text, fmt, ap);
        f->lastError = text;
    }
    return 1; // handled: nothing goes to standard error
}

int onTiffWarning(TIFF*, void*, const char*, const char*, va_list)
{
    return 1;
}

TIFF* openTiff(const char* path, const char* mode, TiffFile* owner)
{
    TIFFOpenOptions* opts = TIFFOpenOptionsAlloc();
    if (!opts)
        return nullptr;
    // What libtiff allocates while reading (stored strips, the tiles and
    // strips of the RGBA reader) is bounded by what the file can hold too:
    // no codec expands a byte to more than 64 KB.
    uint64_t limit = pxf::byteLimit();
    struct stat st { };
    if (mode[0] == 'r' && ::stat(path, &st) == 0)
        limit = std::clamp<uint64_t>(uint64_t(st.st_size) << 16, 16u << 20, limit);
    TIFFOpenOptionsSetMaxSingleMemAlloc(opts, tmsize_t(limit));
    TIFFOpenOptionsSetErrorHandlerExtR(opts, onTiffMessage, owner);
    TIFFOpenOptionsSetWarningHandlerExtR(opts, onTiffWarning, owner);
    TIFF* tif = TIFFOpenExt(path, mode, opts);
    TIFFOpenOptionsFree(opts);
    return tif;
}

LONG compressionCode(uint16_t c, uint16_t predictor)
{
    switch (c) {
    case COMPRESSION_NONE:
        return CORFFL_COMP_NONE;
    case COMPRESSION_PACKBITS:
        return CORFFL_COMP_RLE;
    case COMPRESSION_CCITTRLE:
    case COMPRESSION_CCITTFAX3:
        return CORFFL_COMP_CCITTG3;
    case COMPRESSION_CCITTFAX4:
        return CORFFL_COMP_CCITTG4;
    case COMPRESSION_LZW:
        return predictor > 1 ? CORFFL_COMP_LZW_DIFF : CORFFL_COMP_LZW;
    case COMPRESSION_JPEG:
    case COMPRESSION_OJPEG:
        return CORFFL_COMP_JPEG;
    case COMPRESSION_ADOBE_DEFLATE:
    case COMPRESSION_DEFLATE:
        return predictor > 1 ? CORFFL_COMP_LZW_DIFF : CORFFL_COMP_LZW;
    default:
        return CORFFL_COMP_NONE;
    }
}

// ---------------------------------------------------------------- reading

// Copies `count` samples of `Bytes` bytes, `srcStep` bytes apart, to places
// `dstStep` bytes apart: the planes of a row interleaved, or the grey of
// grey with alpha.  The sample size is chosen once per row (strideCopyFor),
// so the copy of each sample has a fixed size.
template<size_t Bytes> void strideCopy(uint8_t* dst, size_t dstStep, const uint8_t* src, size_t srcStep, size_t count)
{
    for (size_t x = 0; x < count; ++x)
        std::memcpy(dst + x * dstStep, src + x * srcStep, Bytes);
}

using StrideCopy = void (*)(uint8_t*, size_t, const uint8_t*, size_t, size_t);

// Samples are 1, 2 or 4 bytes where strided copies are taken.
StrideCopy strideCopyFor(size_t bytes)
{
    return bytes == 1 ? strideCopy<1> : bytes == 2 ? strideCopy<2> : strideCopy<4>;
}

// The most bytes one stored byte of a strip or tile can decode to.  LZW
// codes of at least 9 bits name strings of at most 4096 bytes; deflate
// expands at most 1032 times; one bit of CCITT G4 can stand for a whole row
// (8 rows a byte).  Codecs without a known bound get a generous one.
uint64_t expansionBound(uint16_t compression, uint64_t rowBytes)
{
    const uint64_t perRow = 8 * std::max<uint64_t>(rowBytes, 1);
    switch (compression) {
    case COMPRESSION_NONE:
        return 1;
    case COMPRESSION_PACKBITS:
        return 128;
    case COMPRESSION_LZW:
        return 4096;
    case COMPRESSION_ADOBE_DEFLATE:
    case COMPRESSION_DEFLATE:
        return 1032;
    case COMPRESSION_CCITTRLE:
    case COMPRESSION_CCITTRLEW:
    case COMPRESSION_CCITTFAX3:
    case COMPRESSION_CCITTFAX4:
        return std::max<uint64_t>(perRow, 1 << 16);
    default:
        return std::max<uint64_t>(perRow, 1 << 20);
    }
}

// Checks that strip or tile `chunk` lies inside the file and can hold
// `decoded` bytes; CORFFL_ERR_CORRUPT when not.
LONG checkChunk(const TiffFile& f, uint32_t chunk, uint64_t decoded)
{
    const uint64_t count = TIFFGetStrileByteCount(f.tif, chunk);
    const uint64_t offset = TIFFGetStrileOffset(f.tif, chunk);
    if (count == 0 || offset > f.fileSize || count > f.fileSize - offset)
        return CORFFL_ERR_CORRUPT;
    const uint64_t bound = expansionBound(f.compression, f.storedRowBytes);
    if (count < (decoded + bound - 1) / bound)
        return CORFFL_ERR_CORRUPT;
    return 0;
}

// Where the rows of an uncompressed image lie in one run in the file, each
// row stored as it is delivered (whole-byte samples of one plane in the
// host's byte order, nothing to invert or mirror), every strip holding
// exactly its rows and the next starting where it ends; -1 for any other
// file (libtiff reads it strip by strip).  libtiff cuts a large single strip
// into strips of a few rows, which such a run joins again.
int64_t rawRunOffset(const TiffFile& f)
{
    if (f.compression != COMPRESSION_NONE || f.rgba || f.tiled || f.separate || f.greyExtra || f.bps < 8 || f.bps == 12
        || f.photometric == PHOTOMETRIC_MINISWHITE || f.signedInts || f.mirror || f.storedRowBytes != f.rowBytes
        || f.bandRows == 0 || (f.bps > 8 && TIFFIsByteSwapped(f.tif)))
        return -1;
    const uint32_t strips = TIFFNumberOfStrips(f.tif);
    if (strips != (uint64_t(f.height) + f.bandRows - 1) / f.bandRows)
        return -1;
    const uint64_t first = TIFFGetStrileOffset(f.tif, 0);
    uint64_t next = first;
    for (uint32_t s = 0; s < strips; ++s) {
        const uint64_t rows = std::min<uint64_t>(f.bandRows, uint64_t(f.height) - uint64_t(s) * f.bandRows);
        if (TIFFGetStrileOffset(f.tif, s) != next || TIFFGetStrileByteCount(f.tif, s) != rows * f.storedRowBytes)
            return -1;
        next += rows * f.storedRowBytes;
    }
    if (next > f.fileSize || next > uint64_t(INT64_MAX))
        return -1;
    return static_cast<int64_t>(first);
}

// Checks the whole image against the bytes its strips or tiles hold.
LONG checkImageFits(const TiffFile& f)
{
    const uint32_t chunks = f.tiled ? TIFFNumberOfTiles(f.tif) : TIFFNumberOfStrips(f.tif);
    if (chunks == 0)
        return CORFFL_ERR_BAD_HEADER;
    uint64_t stored = 0;
    for (uint32_t i = 0; i < chunks; ++i) {
        const uint64_t count = TIFFGetStrileByteCount(f.tif, i);
        stored += std::min(count, f.fileSize);
        if (stored >= f.fileSize) {
            stored = f.fileSize; // strips may share bytes; none hold more than the file
            break;
        }
    }
    // The samples as stored, whatever the planes and the delivered layout.
    const uint64_t rowBytes = (uint64_t(f.width) * f.spp * f.bps + 7) / 8;
    const uint64_t bound = expansionBound(f.compression, rowBytes);
    const uint64_t declared = uint64_t(f.height) * rowBytes;
    if (stored == 0 || declared / bound > stored)
        return CORFFL_ERR_CORRUPT;
    return 0;
}

// Reads the current directory's fields into the file and the record.
LONG describeImage(TiffFile& f, CorFflFile* record)
{
    f.rawOffset = -1;
    if (f.rgbaOpen) {
        TIFFRGBAImageEnd(&f.rgbaImage);
        f.rgbaOpen = false;
    }
    TIFF* tif = f.tif;
    f.width = f.height = 0;
    if (!TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &f.width) || !TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &f.height))
        return CORFFL_ERR_BAD_HEADER;
    if (f.width == 0 || f.height == 0 || f.width > 0x7FFFFFF || f.height > 0x7FFFFFF)
        return CORFFL_ERR_BAD_SIZE;
    TIFFGetFieldDefaulted(tif, TIFFTAG_BITSPERSAMPLE, &f.bps);
    TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLESPERPIXEL, &f.spp);
    TIFFGetFieldDefaulted(tif, TIFFTAG_PLANARCONFIG, &f.planar);
    TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLEFORMAT, &f.sampleFormat);
    TIFFGetFieldDefaulted(tif, TIFFTAG_COMPRESSION, &f.compression);
    TIFFGetFieldDefaulted(tif, TIFFTAG_PREDICTOR, &f.predictor);
    TIFFGetFieldDefaulted(tif, TIFFTAG_ORIENTATION, &f.orientation);
    if (!TIFFGetField(tif, TIFFTAG_PHOTOMETRIC, &f.photometric))
        f.photometric = f.spp >= 3 ? PHOTOMETRIC_RGB : PHOTOMETRIC_MINISBLACK;
    if (f.spp == 0 || f.bps == 0)
        return CORFFL_ERR_BAD_HEADER;
    if (!TIFFIsCODECConfigured(f.compression))
        return f.compression == COMPRESSION_LZW ? CORFFL_ERR_NO_LZW : CORFFL_ERR_UNSUPPORTED;
    f.tiled = TIFFIsTiled(tif) != 0;
    f.scanline = false;
    f.scanRow = 0;
    struct stat st { };
    f.fileSize = fstat(TIFFFileno(tif), &st) == 0 ? uint64_t(st.st_size) : 0;

    const bool grey = (f.photometric == PHOTOMETRIC_MINISBLACK || f.photometric == PHOTOMETRIC_MINISWHITE);
    const bool contig = f.planar == PLANARCONFIG_CONTIG || f.spp == 1;
    f.rgba = false;
    f.separate = false;
    f.greyExtra = grey && f.spp > 1 && contig && (f.bps == 8 || f.bps == 16 || f.bps == 32);
    f.signedInts = f.sampleFormat == SAMPLEFORMAT_INT;
    if (f.sampleFormat != SAMPLEFORMAT_UINT && f.sampleFormat != SAMPLEFORMAT_INT
        && f.sampleFormat != SAMPLEFORMAT_IEEEFP && f.sampleFormat != SAMPLEFORMAT_VOID)
        return CORFFL_ERR_CORE_UNSUPPORTED; // complex samples
    if (f.signedInts) {
        // Only grey signed samples have a class that holds their values.
        if (!(grey && (f.spp == 1 || f.greyExtra) && (f.bps == 8 || f.bps == 16 || f.bps == 32)))
            return CORFFL_ERR_CORE_UNSUPPORTED;
        f.model = CORFFL_MODEL_GREY;
    } else if (f.sampleFormat == SAMPLEFORMAT_IEEEFP) {
        if (!(grey && (f.spp == 1 || f.greyExtra) && f.bps == 32))
            return CORFFL_ERR_CORE_UNSUPPORTED; // only grey 32-bit floats have an image class
        f.model = CORFFL_MODEL_GREY;
    } else if (f.greyExtra) {
        // Grey with alpha keeps its depth as grey; the alpha is left out.
        f.model = CORFFL_MODEL_GREY;
    } else if (grey && f.spp == 1 && f.bps == 1) {
        f.model = CORFFL_MODEL_BILEVEL;
    } else if (grey && f.spp == 1 && (f.bps <= 8 || f.bps == 12 || f.bps == 16 || f.bps == 32)) {
        f.model = CORFFL_MODEL_GREY;
    } else if (f.photometric == PHOTOMETRIC_PALETTE && f.spp == 1 && f.bps <= 8) {
        f.model = CORFFL_MODEL_PALETTE;
    } else if (f.photometric == PHOTOMETRIC_RGB && contig && (f.spp == 3 || f.spp == 4)
        && (f.bps == 8 || f.bps == 12 || f.bps == 16) && f.compression != COMPRESSION_OJPEG) {
        f.model = f.spp == 3 ? CORFFL_MODEL_RGB : CORFFL_MODEL_RGBX;
    } else if (f.photometric == PHOTOMETRIC_RGB && !contig && !TIFFIsTiled(tif) && (f.spp == 3 || f.spp == 4)
        && (f.bps == 8 || f.bps == 16) && f.compression != COMPRESSION_OJPEG && f.compression != COMPRESSION_JPEG) {
        // Planes of whole-byte samples keep their depth: the strips of the
        // planes are interleaved here (the RGBA reader would give 8 bits).
        f.model = f.spp == 3 ? CORFFL_MODEL_RGB : CORFFL_MODEL_RGBX;
        f.separate = true;
    } else {
        char message[1024] = "";
        if (!TIFFRGBAImageOK(tif, message))
            return CORFFL_ERR_UNSUPPORTED;
        if (!TIFFRGBAImageBegin(&f.rgbaImage, tif, 0, message))
            return CORFFL_ERR_CORRUPT;
        f.rgbaOpen = true;
        f.rgba = true;
        f.model = CORFFL_MODEL_RGBX;
    }

    const int samples = f.rgba ? 4 : f.greyExtra ? 1 : f.spp;
    if (f.rgba) {
        f.bitsOut = 8;
    } else if (f.signedInts) {
        f.bitsOut = 32;
    } else if (f.model == CORFFL_MODEL_BILEVEL || f.bps < 8) {
        f.bitsOut = 8;
    } else if (f.bps == 12) {
        f.bitsOut = 16;
    } else {
        f.bitsOut = f.bps;
    }
    f.storedRowBytes = f.rgba ? size_t(f.width) * 4 : (size_t(f.width) * f.spp * f.bps + 7) / 8;
    f.rowBytes = size_t(f.width) * samples * (f.bitsOut / 8);
    if (!f.rgba && !f.tiled) {
        // A row as libtiff decodes it: the whole pixel, or one plane's
        // samples for separate planes.
        const uint64_t expected = f.separate ? uint64_t(f.width) * (f.bps / 8) : f.storedRowBytes;
        if (TIFFScanlineSize64(tif) != expected)
            return CORFFL_ERR_BAD_HEADER;
    }
    if (LONG rc = checkImageFits(f); rc != 0)
        return rc;
    uint64_t tileRowBytes = 0;
    if (f.rgba) {
        f.bandRows = 64;
    } else if (f.tiled) {
        uint32_t th = 0, tw = 0;
        TIFFGetField(tif, TIFFTAG_TILELENGTH, &th);
        TIFFGetField(tif, TIFFTAG_TILEWIDTH, &tw);
        if (th == 0 || tw == 0)
            return CORFFL_ERR_BAD_HEADER;
        f.bandRows = th;
        tileRowBytes = (uint64_t(tw) * f.spp * f.bps + 7) / 8;
        // The buffers are sized from our arithmetic; libtiff's must agree,
        // or a decoder would write past them.
        if (!f.rgba && TIFFTileRowSize64(tif) != tileRowBytes)
            return CORFFL_ERR_BAD_HEADER;
    } else {
        uint32_t rps = 0;
        TIFFGetFieldDefaulted(tif, TIFFTAG_ROWSPERSTRIP, &rps);
        f.bandRows = rps == 0 || rps > f.height ? f.height : rps;
        // Large strips a row at a time; JPEG strips are decoded whole.
        f.scanline = !f.separate && uint64_t(f.bandRows) * f.storedRowBytes > kBandBytes
            && f.compression != COMPRESSION_JPEG && f.compression != COMPRESSION_OJPEG;
    }
    // A band, and a tile's rows inside the image, must be affordable; a
    // header that claims otherwise is damaged.
    const uint64_t rowsHeld = f.scanline ? 1 : std::min(f.bandRows, f.height);
    const uint64_t bandBytes = rowsHeld * std::max(f.storedRowBytes, f.rowBytes);
    if (bandBytes > pxf::byteLimit() || rowsHeld * tileRowBytes > pxf::byteLimit())
        return CORFFL_ERR_BAD_SIZE;
    f.band.clear();
    f.bandStart = -1;
    f.nextRow = 0;
    f.upright.reset();
    f.uprightRow = 0;
    // The RGBA reader is asked for the stored order too, so that every
    // layout is turned upright by the same steps below.
    if (f.orientation < ORIENTATION_TOPLEFT || f.orientation > ORIENTATION_LEFTBOT)
        f.orientation = ORIENTATION_TOPLEFT;
    if (f.rgba)
        f.rgbaImage.req_orientation = f.orientation;
    f.mirror = f.orientation == ORIENTATION_TOPRIGHT || f.orientation == ORIENTATION_BOTRIGHT;
    f.turned = f.orientation >= ORIENTATION_LEFTTOP;
    if (f.turned && uint64_t(f.height) * f.rowBytes > pxf::byteLimit())
        return CORFFL_ERR_BAD_SIZE;

    f.rawOffset = rawRunOffset(f);
    f.spanRows = 0;
    f.spanLow = UINT32_MAX;
    f.spanHigh = 0;
    record->width = static_cast<LONG>(f.turned ? f.height : f.width);
    record->height = static_cast<LONG>(f.turned ? f.width : f.height);
    record->colorModel = f.model;
    record->bitsPerSample = f.rgba ? 8 : f.signedInts ? 32 : f.bps;
    record->compression = compressionCode(f.compression, f.predictor);
    record->option = record->compression;
    record->rowOrder = f.orientation == ORIENTATION_BOTLEFT || f.orientation == ORIENTATION_BOTRIGHT ? 1 : 0;
    record->samplesPerPixel = samples;
    return 0;
}

// Decodes the band that holds `row` into f.band (stored layout; RGBA
// bands are already in the delivered layout).
LONG loadBand(TiffFile& f, uint32_t row)
{
    if (f.scanline) {
        if (f.bandStart == int64_t(row))
            return 0;
        f.bandStart = -1;
        // Most codecs cannot skip rows: a row out of sequence is reached
        // by decoding from the start of its strip.
        const uint32_t stripStart = row - row % f.bandRows;
        uint32_t from = f.scanRow > stripStart && f.scanRow <= row ? f.scanRow : stripStart;
        f.band.resize(f.storedRowBytes);
        for (; from <= row; ++from) {
            if (TIFFReadScanline(f.tif, f.band.data(), from, 0) < 0) {
                f.scanRow = 0;
                return CORFFL_ERR_CORRUPT;
            }
            f.scanRow = from + 1;
        }
        f.bandStart = row;
        return 0;
    }
    const uint32_t start = row - row % f.bandRows;
    if (f.bandStart == int64_t(start))
        return 0;
    const uint32_t rows = std::min(f.bandRows, f.height - start);
    f.bandStart = -1;
    if (f.rgba) {
        f.band.resize(size_t(f.bandRows) * f.width * 4);
        f.rgbaImage.row_offset = static_cast<int>(start);
        f.rgbaImage.col_offset = 0;
        if (!TIFFRGBAImageGet(&f.rgbaImage, reinterpret_cast<uint32_t*>(f.band.data()), f.width, rows))
            return CORFFL_ERR_CORRUPT;
        // The raster holds A,B,G,R in one 32-bit value: R first in memory on
        // little-endian hosts, which is the delivered order.
    } else if (f.tiled) {
        uint32_t tw = 0;
        TIFFGetField(f.tif, TIFFTAG_TILEWIDTH, &tw);
        if (tw == 0)
            return CORFFL_ERR_BAD_HEADER;
        // Only the tile rows inside the image are decoded: a tile may
        // reach far below the last row.
        const size_t tileRowBytes = (size_t(tw) * f.spp * f.bps + 7) / 8;
        const tmsize_t tileBytes = tmsize_t(tileRowBytes * rows);
        std::vector<uint8_t> tile;
        f.band.assign(size_t(rows) * f.storedRowBytes, 0);
        for (uint32_t x = 0; x < f.width; x += tw) {
            const uint32_t index = TIFFComputeTile(f.tif, x, start, 0, 0);
            if (LONG rc = checkChunk(f, index, uint64_t(tileBytes)); rc != 0)
                return rc;
            tile.resize(size_t(tileBytes));
            if (TIFFReadEncodedTile(f.tif, index, tile.data(), tileBytes) < 0)
                return CORFFL_ERR_CORRUPT;
            // Tiles start on byte boundaries only for whole-byte samples or
            // tile widths that are multiples of 8 pixels, as TIFF requires.
            const size_t offset = (size_t(x) * f.spp * f.bps) / 8;
            const size_t n = std::min(tileRowBytes, f.storedRowBytes - offset);
            for (uint32_t r = 0; r < rows; ++r)
                std::memcpy(&f.band[r * f.storedRowBytes + offset], &tile[r * tileRowBytes], n);
        }
    } else if (f.separate) {
        // One strip per plane; each sample goes to its place in the row.
        const size_t bytes = f.bps / 8;
        const size_t planeRow = size_t(f.width) * bytes;
        const tmsize_t want = tmsize_t(rows * planeRow);
        std::vector<uint8_t> plane(static_cast<size_t>(want));
        const StrideCopy copy = strideCopyFor(bytes);
        f.band.resize(size_t(rows) * f.storedRowBytes);
        for (uint16_t s = 0; s < f.spp; ++s) {
            const uint32_t strip = TIFFComputeStrip(f.tif, start, s);
            if (LONG rc = checkChunk(f, strip, uint64_t(want)); rc != 0)
                return rc;
            if (TIFFReadEncodedStrip(f.tif, strip, plane.data(), want) < want)
                return CORFFL_ERR_CORRUPT;
            for (uint32_t r = 0; r < rows; ++r)
                copy(&f.band[r * f.storedRowBytes + s * bytes], f.spp * bytes, &plane[r * planeRow], bytes, f.width);
        }
    } else {
        const tmsize_t want = tmsize_t(rows * f.storedRowBytes);
        const uint32_t strip = TIFFComputeStrip(f.tif, start, 0);
        if (LONG rc = checkChunk(f, strip, uint64_t(want)); rc != 0)
            return rc;
        f.band.resize(size_t(rows) * f.storedRowBytes);
        const tmsize_t got = TIFFReadEncodedStrip(f.tif, strip, f.band.data(), want);
        if (got < want)
            return CORFFL_ERR_CORRUPT;
    }
    f.bandStart = start;
    return 0;
}

// Signed samples of `Bytes` bytes, `step` samples apart, as floats.
template<typename T> void signedToFloat(const uint8_t* src, size_t step, float* dst, size_t n)
{
    for (size_t i = 0; i < n; ++i) {
        T v;
        std::memcpy(&v, src + i * step * sizeof(T), sizeof v);
        dst[i] = static_cast<float>(v);
    }
}

// Pixels are moved as fixed-size blocks, the size chosen once per row or
// image (pixelMover), so that each move is a plain load and store.
template<size_t N> void mirrorPixels(uint8_t* row, size_t pixels)
{
    uint8_t swap[N];
    for (size_t a = 0, b = pixels ? pixels - 1 : 0; a < b; ++a, --b) {
        std::memcpy(swap, row + a * N, N);
        std::memcpy(row + a * N, row + b * N, N);
        std::memcpy(row + b * N, swap, N);
    }
}

// Row y of the turned picture (H x W pixels of N bytes) from the stored
// image (W x H): see turnUpright.  Blocks of 32 x 32 pixels keep both
// images' rows in the cache.
template<size_t N>
void turnPixels(const uint8_t* stored, uint8_t* out, size_t W, size_t H, bool fromBottom, bool fromRight)
{
    constexpr size_t kBlock = 32;
    for (size_t y0 = 0; y0 < W; y0 += kBlock)
        for (size_t x0 = 0; x0 < H; x0 += kBlock)
            for (size_t y = y0; y < std::min(W, y0 + kBlock); ++y) {
                const size_t c = fromRight ? W - 1 - y : y;
                uint8_t* o = out + y * H * N;
                for (size_t x = x0; x < std::min(H, x0 + kBlock); ++x) {
                    const size_t r = fromBottom ? H - 1 - x : x;
                    std::memcpy(o + x * N, stored + (r * W + c) * N, N);
                }
            }
}

struct PixelMover {
    void (*mirror)(uint8_t*, size_t);
    void (*turn)(const uint8_t*, uint8_t*, size_t, size_t, bool, bool);
};

template<size_t N> constexpr PixelMover moverOf()
{
    return {mirrorPixels<N>, turnPixels<N>};
}

// Delivered pixels are 1, 2, 3, 4, 6 or 8 bytes (RGB with a fourth 16-bit
// sample); 8 is the largest.
PixelMover pixelMover(size_t bytes)
{
    switch (bytes) {
    case 1:
        return moverOf<1>();
    case 2:
        return moverOf<2>();
    case 3:
        return moverOf<3>();
    case 4:
        return moverOf<4>();
    case 6:
        return moverOf<6>();
    case 8:
        return moverOf<8>();
    default:
        return {nullptr, nullptr};
    }
}

// Reverses the order of the pixels of a delivered row.
void mirrorRow(uint8_t* row, size_t pixels, size_t pixelBytes)
{
    if (const auto mirror = pixelMover(pixelBytes).mirror)
        mirror(row, pixels);
}

void deliverStoredRow(const TiffFile& f, const uint8_t* src, uint8_t* dst);

// One stored row into the delivered layout, in the picture's left-to-right
// order.
void deliverRow(const TiffFile& f, const uint8_t* src, uint8_t* dst)
{
    deliverStoredRow(f, src, dst);
    if (f.mirror)
        mirrorRow(dst, f.width, f.rowBytes / f.width);
}

void deliverStoredRow(const TiffFile& f, const uint8_t* src, uint8_t* dst)
{
    const size_t n = size_t(f.width) * (f.greyExtra ? 1 : f.spp); // samples delivered
    const bool invert = f.photometric == PHOTOMETRIC_MINISWHITE;
    if (f.signedInts) {
        // Grey only; further samples (alpha) are skipped.
        auto* out = reinterpret_cast<float*>(dst);
        if (f.bps == 8)
            signedToFloat<int8_t>(src, f.spp, out, f.width);
        else if (f.bps == 16)
            signedToFloat<int16_t>(src, f.spp, out, f.width);
        else
            signedToFloat<int32_t>(src, f.spp, out, f.width);
        return;
    }
    if (f.rgba) {
        std::memcpy(dst, src, f.rowBytes);
        return;
    }
    if (f.bps < 8) {
        // Bits to bytes, most significant first.  Grey is stretched to 0..255
        // (bilevel: 0 or 255); palette indices stay indices.
        const unsigned bits = f.bps, mask = (1u << bits) - 1;
        const bool scale = f.model != CORFFL_MODEL_PALETTE;
        const unsigned factor = 255 / mask;
        for (size_t i = 0; i < n; ++i) {
            // 3-, 5-, 6- and 7-bit samples may straddle two bytes; the
            // second is read only then, so the row's end is never passed.
            const size_t bit = i * bits;
            const unsigned end = unsigned(bit & 7) + bits;
            unsigned word = src[bit >> 3];
            if (end > 8)
                word = (word << 8) | src[(bit >> 3) + 1];
            unsigned v = (word >> ((end > 8 ? 16 : 8) - end)) & mask;
            if (invert)
                v = mask - v;
            dst[i] = static_cast<uint8_t>(scale ? v * factor : v);
        }
        return;
    }
    if (f.bps == 12) {
        // Two samples in three bytes, big-endian bit order.
        auto* out = reinterpret_cast<uint16_t*>(dst);
        for (size_t i = 0; i < n; ++i) {
            const size_t b = (i * 12) >> 3;
            uint16_t v
                = (i & 1) ? uint16_t(((src[b] & 0x0F) << 8) | src[b + 1]) : uint16_t((src[b] << 4) | (src[b + 1] >> 4));
            out[i] = invert ? uint16_t(4095 - v) : v;
        }
        return;
    }
    if (f.greyExtra) {
        const size_t bytes = f.bps / 8;
        strideCopyFor(bytes)(dst, bytes, src, bytes * f.spp, f.width);
    } else {
        std::memcpy(dst, src, f.rowBytes);
    }
    if (invert && f.sampleFormat != SAMPLEFORMAT_IEEEFP) {
        if (f.bps == 8) {
            for (size_t i = 0; i < n; ++i)
                dst[i] = uint8_t(255 - dst[i]);
        } else if (f.bps == 16) {
            auto* p = reinterpret_cast<uint16_t*>(dst);
            for (size_t i = 0; i < n; ++i)
                p[i] = uint16_t(65535 - p[i]);
        } else if (f.bps == 32) {
            auto* p = reinterpret_cast<uint32_t*>(dst);
            for (size_t i = 0; i < n; ++i)
                p[i] = 0xFFFFFFFFu - p[i];
        }
    }
}

bool storedIsDelivered(const TiffFile& f)
{
    return !f.rgba && !f.tiled && !f.scanline && !f.separate && !f.greyExtra && f.bps >= 8 && f.bps != 12
        && f.photometric != PHOTOMETRIC_MINISWHITE && !f.signedInts && !f.mirror;
}

LONG readStoredRows(TiffFile& f, uint8_t* out, LONG rows);

// Builds the upright picture of a file whose stored rows are its columns:
// row y of the picture, pixel x, is stored row r, pixel c with
//   5 (left-top):     r = x,         c = y
//   6 (right-top):    r = H - 1 - x, c = y
//   7 (right-bottom): r = H - 1 - x, c = W - 1 - y
//   8 (left-bottom):  r = x,         c = W - 1 - y
// (W x H the stored size; the picture is H x W).
LONG turnUpright(TiffFile& f)
{
    const size_t W = f.width, H = f.height, px = f.rowBytes / f.width;
    const auto turn = pixelMover(px).turn;
    if (!turn || f.rowBytes != W * px)
        return CORFFL_ERR_CORE_UNSUPPORTED;
    // Both images are written whole before they are read: no clearing.
    const size_t bytes = H * f.rowBytes;
    std::unique_ptr<uint8_t[]> stored(new (std::nothrow) uint8_t[bytes]);
    if (!stored)
        return CORFFL_ERR_NO_MEMORY;
    f.nextRow = 0;
    if (LONG rc = readStoredRows(f, stored.get(), static_cast<LONG>(H)); rc != 0)
        return rc;
    f.band.clear();
    f.band.shrink_to_fit();
    f.bandStart = -1;
    f.upright.reset(new (std::nothrow) uint8_t[bytes]);
    if (!f.upright)
        return CORFFL_ERR_NO_MEMORY;
    const bool fromBottom = f.orientation == ORIENTATION_RIGHTTOP || f.orientation == ORIENTATION_RIGHTBOT;
    const bool fromRight = f.orientation == ORIENTATION_RIGHTBOT || f.orientation == ORIENTATION_LEFTBOT;
    turn(stored.get(), f.upright.get(), W, H, fromBottom, fromRight);
    return 0;
}

LONG readRows(TiffFile& f, uint8_t* out, LONG rows)
{
    if (!f.turned)
        return readStoredRows(f, out, rows);
    const size_t rowBytes = size_t(f.height) * (f.rowBytes / f.width);
    if (uint64_t(f.uprightRow) + uint64_t(rows) > f.width)
        return CORFFL_ERR_READ;
    if (!f.upright)
        if (LONG rc = turnUpright(f); rc != 0)
            return rc;
    std::memcpy(out, &f.upright[f.uprightRow * rowBytes], size_t(rows) * rowBytes);
    f.uprightRow += uint32_t(rows);
    return 0;
}

// `want` bytes of the run from file offset `at` into `dst` with pread,
// their samples' span taken a chunk at a time (sampleBytes 1 or 2, 0 for
// none) while the chunk is still in the processor's cache.  False when the
// file ends before them or cannot be read, or once `failed` is set.
bool preadRun(int fd, uint8_t* dst, size_t want, uint64_t at, int sampleBytes, DWORD& lo, DWORD& hi,
    const std::atomic<bool>& failed)
{
    constexpr size_t kChunkBytes = size_t(256) << 10; // whole samples, well inside a core's cache
    for (size_t chunk = 0; chunk < want;) {
        if (failed.load(std::memory_order_relaxed))
            return false;
        const size_t end = sampleBytes ? std::min(want, chunk + kChunkBytes) : want;
        for (size_t done = chunk; done < end;) {
            const ssize_t n = ::pread(fd, dst + done, end - done, static_cast<off_t>(at + done));
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                return false;
            done += size_t(n);
        }
        if (sampleBytes)
            CorImgSampleSpan(dst + chunk, (end - chunk) / size_t(sampleBytes), sampleBytes, &lo, &hi);
        chunk = end;
    }
    return true;
}

#ifdef TIFF_MAPPED_RUN
// On one thread the run is copied out of a mapped window of the file
// instead (see readMappedRun), by the image core's copy that stores past
// the cache and takes the span from the registers it loads
// (CorImgCopySampleSpan).

// A bus error in a mapped window (the file cut short by another program
// while it is read) ends the copy of this thread's window; any other comes
// again on return, to the handler that was there before.
thread_local sigjmp_buf* t_windowJump = nullptr;
struct sigaction g_formerBusAction { };

void onBusError(int, siginfo_t*, void*)
{
    if (sigjmp_buf* jump = t_windowJump)
        siglongjmp(*jump, 1);
    sigaction(SIGBUS, &g_formerBusAction, nullptr);
}

// True while the handler is the process's: it is set up at the first
// mapped read, and a window is mapped only while it stays.
bool guardBusErrors()
{
    static std::once_flag once;
    std::call_once(once, [] {
        struct sigaction action { };
        action.sa_sigaction = onBusError;
        action.sa_flags = SA_SIGINFO;
        sigemptyset(&action.sa_mask);
        sigaction(SIGBUS, &action, &g_formerBusAction);
    });
    struct sigaction now { };
    return sigaction(SIGBUS, nullptr, &now) == 0 && (now.sa_flags & SA_SIGINFO) && now.sa_sigaction == onBusError;
}

// Copies one window of the file, mapped at `window` with the run's bytes
// from `skip` on, to dst.  Answers false when the window's pages could not
// be read.
bool copyWindow(uint8_t* dst, const uint8_t* window, size_t skip, size_t n, int sampleBytes, DWORD& lo, DWORD& hi)
{
    sigjmp_buf jump;
    if (sigsetjmp(jump, 1) != 0) {
        t_windowJump = nullptr;
        return false;
    }
    t_windowJump = &jump;
    CorImgCopySampleSpan(dst, window + skip, n, sampleBytes, &lo, &hi);
    t_windowJump = nullptr;
    return true;
}

// The run's `want` bytes from file offset `at` through windows of the file
// mapped one after the other, each unmapped before the next (so the file's
// pages add at most a window to what the process holds).  Mapping pays
// only while the system maps the file's cache and the image's memory in
// large pages, a few faults a window; after a window that took more, the
// next windows are read with pread, twice as many after each such window
// in a row (at most 64), before a window is mapped again.  Answers the
// bytes copied, `want` unless the file cannot be mapped (the caller reads
// the rest), and sets `cut` when the file ended before them.  Windows are
// `windowBytes` long, a multiple of 2 MB.
size_t readMappedRun(int fd, uint8_t* dst, size_t want, uint64_t at, size_t windowBytes, int sampleBytes, DWORD& lo,
    DWORD& hi, bool& cut)
{
    constexpr size_t kLargePage = size_t(2) << 20;
    cut = false;
    const long pageSize = sysconf(_SC_PAGESIZE);
    if (pageSize <= 0 || !guardBusErrors())
        return 0;
    const uint64_t page = uint64_t(pageSize);
    const std::atomic<bool> never {false};
    int backoff = 0, readLeft = 0; // windows to read before mapping again
    size_t done = 0;
    while (done < want) {
        // Windows end on 2 MB of the file, so that the system can map each
        // large page of the file's cache at once, and hold whole samples.
        const uint64_t pos = at + done;
        size_t n = windowBytes - size_t(pos % kLargePage);
        if (n < kLargePage / 32)
            n += kLargePage;
        if (n >= want - done)
            n = want - done;
        else if (sampleBytes == 2)
            n &= ~size_t(1);
        if (readLeft > 0) {
            --readLeft;
            if (!preadRun(fd, dst + done, n, pos, sampleBytes, lo, hi, never)) {
                cut = true;
                return done;
            }
            done += n;
            continue;
        }
        const uint64_t base = pos / page * page;
        const size_t skip = size_t(pos - base);
        void* window = mmap(nullptr, skip + n, PROT_READ, MAP_PRIVATE, fd, static_cast<off_t>(base));
        if (window == MAP_FAILED)
            return done;
        rusage before {}, after {};
        getrusage(RUSAGE_THREAD, &before);
        const bool copied = copyWindow(dst + done, static_cast<const uint8_t*>(window), skip, n, sampleBytes, lo, hi);
        getrusage(RUSAGE_THREAD, &after);
        munmap(window, skip + n);
        if (!copied) {
            cut = true;
            return done;
        }
        done += n;
        // A large page of the file and one of the image each 2 MB, and the
        // pages either side: in small pieces it takes 32 or more.
        const long fewFaults = 4 * long(n / kLargePage + 1);
        if ((after.ru_minflt + after.ru_majflt) - (before.ru_minflt + before.ru_majflt) > fewFaults) {
            backoff = std::min(backoff ? 2 * backoff : 1, 64);
            readLeft = backoff;
        } else {
            backoff = 0;
        }
    }
    // A file cut inside a window's last page reads as zeros past its end.
    struct stat st { };
    if (fstat(fd, &st) != 0 || uint64_t(st.st_size) < at + done)
        cut = true;
    return done;
}
#endif

// Rows of a file whose rows lie in one run (rawRunOffset): read with one
// pread a band, the bands on the image libraries' pool, so that the copy
// out of the page cache and the first touch of fresh memory run on every
// thread.  Bands of about 4 MB keep each thread on large pages of its own.
// On one thread the run is copied out of mapped windows of the file instead
// (readMappedRun).  Rows read in order from the first have their samples'
// span taken on the way, while they are still in the processor's cache or
// registers, so that no one need read the image again to find it.
LONG readRawRows(TiffFile& f, uint8_t* out, LONG rows)
{
    const size_t rowBytes = f.rowBytes;
    const int fd = TIFFFileno(f.tif);
    const uint64_t start = uint64_t(f.rawOffset) + uint64_t(f.nextRow) * rowBytes;
    const int band = static_cast<int>(std::clamp<size_t>((size_t(4) << 20) / rowBytes, 1, size_t(rows)));
    const int sampleBytes = f.sampleFormat == SAMPLEFORMAT_UINT && (f.bps == 8 || f.bps == 16) ? f.bps / 8 : 0;
    const bool spanned = sampleBytes > 0 && f.spanRows == f.nextRow;
    std::atomic<bool> failed {false};
    std::atomic<uint32_t> low {f.spanLow}, high {f.spanHigh};
    if (vtimg::poolThreads() == 1) {
        const size_t want = size_t(rows) * rowBytes;
        DWORD lo = f.spanLow, hi = f.spanHigh;
        size_t done = 0;
        bool cut = false;
#ifdef TIFF_MAPPED_RUN
        // Windows of about a 64th of the image, from 2 MB to 16 MB: few
        // mappings, and little beside the image.
        const size_t window
            = std::clamp<uint64_t>(uint64_t(f.height) * rowBytes / 64, 2u << 20, 16u << 20) & ~((size_t(2) << 20) - 1);
        done = readMappedRun(fd, out, want, start, window, spanned ? sampleBytes : 0, lo, hi, cut);
#endif
        if (cut || !preadRun(fd, out + done, want - done, start + done, spanned ? sampleBytes : 0, lo, hi, failed))
            failed.store(true);
        low.store(lo);
        high.store(hi);
    } else {
        vtimg::forEachBand(static_cast<int>(rows), band, [&](int, int y0, int y1) {
            DWORD lo = UINT32_MAX, hi = 0;
            if (!preadRun(fd, out + size_t(y0) * rowBytes, size_t(y1 - y0) * rowBytes, start + uint64_t(y0) * rowBytes,
                    spanned ? sampleBytes : 0, lo, hi, failed)) {
                failed.store(true, std::memory_order_relaxed);
                return;
            }
            if (!spanned)
                return;
            uint32_t was = low.load();
            while (lo < was && !low.compare_exchange_weak(was, lo))
                continue;
            was = high.load();
            while (hi > was && !high.compare_exchange_weak(was, hi))
                continue;
        });
    }
    if (failed.load())
        return CORFFL_ERR_CORRUPT;
    f.nextRow += uint32_t(rows);
    if (spanned) {
        f.spanRows += uint32_t(rows);
        f.spanLow = low.load();
        f.spanHigh = high.load();
    } else {
        f.spanRows = UINT32_MAX;
    }
    return 0;
}

LONG readStoredRows(TiffFile& f, uint8_t* out, LONG rows)
{
    if (uint64_t(f.nextRow) + uint64_t(rows) > f.height)
        return CORFFL_ERR_READ;
    if (f.rawOffset >= 0 && rows > 0)
        return readRawRows(f, out, rows);
    while (rows > 0) {
        const uint32_t row = f.nextRow;
        // Whole strips straight into the caller's buffer.
        if (storedIsDelivered(f) && row % f.bandRows == 0
            && (uint32_t(rows) >= f.bandRows || row + uint32_t(rows) == f.height)) {
            const uint32_t n = std::min(f.bandRows, f.height - row);
            if (uint32_t(rows) >= n) {
                const tmsize_t want = tmsize_t(n * f.rowBytes);
                const uint32_t strip = TIFFComputeStrip(f.tif, row, 0);
                if (LONG rc = checkChunk(f, strip, uint64_t(want)); rc != 0)
                    return rc;
                if (TIFFReadEncodedStrip(f.tif, strip, out, want) < want)
                    return CORFFL_ERR_CORRUPT;
                out += want;
                rows -= static_cast<LONG>(n);
                f.nextRow += n;
                continue;
            }
        }
        if (LONG rc = loadBand(f, row); rc != 0)
            return rc;
        const uint32_t inBand = row - static_cast<uint32_t>(f.bandStart);
        const uint32_t avail = std::min<uint32_t>((f.scanline ? 1 : f.bandRows) - inBand, f.height - row);
        const uint32_t n = std::min<uint32_t>(avail, static_cast<uint32_t>(rows));
        const size_t stride = f.rgba ? f.rowBytes : f.storedRowBytes;
        for (uint32_t r = 0; r < n; ++r) {
            deliverRow(f, &f.band[(inBand + r) * stride], out);
            out += f.rowBytes;
        }
        rows -= static_cast<LONG>(n);
        f.nextRow += n;
    }
    return 0;
}

// ---------------------------------------------------------------- writing

// Sets the fields of a new page from the record.
LONG beginPage(TiffFile& f)
{
    const CorFflFile& r = f.record;
    TIFF* tif = f.tif;
    if (r.width <= 0 || r.height <= 0)
        return CORFFL_ERR_BAD_SIZE;
    uint16_t bps = 0, spp = 1, photometric = PHOTOMETRIC_MINISBLACK;
    switch (r.colorModel) {
    case CORFFL_MODEL_BILEVEL:
        bps = 1;
        break;
    case CORFFL_MODEL_GREY:
        if (r.bitsPerSample != 8 && r.bitsPerSample != 12 && r.bitsPerSample != 16 && r.bitsPerSample != 32)
            return CORFFL_ERR_UNSUPPORTED;
        bps = static_cast<uint16_t>(r.bitsPerSample);
        break;
    case CORFFL_MODEL_PALETTE:
        if (r.bitsPerSample != 8)
            return CORFFL_ERR_UNSUPPORTED;
        bps = 8;
        photometric = PHOTOMETRIC_PALETTE;
        break;
    case CORFFL_MODEL_RGB:
        if (r.bitsPerSample != 8 && r.bitsPerSample != 12 && r.bitsPerSample != 16)
            return CORFFL_ERR_UNSUPPORTED;
        bps = static_cast<uint16_t>(r.bitsPerSample);
        spp = 3;
        photometric = PHOTOMETRIC_RGB;
        break;
    default:
        return CORFFL_ERR_UNSUPPORTED;
    }
    const bool isFloat = bps == 32 && f.floatSamples;
    uint16_t compression = COMPRESSION_NONE, predictor = 1;
    switch (r.compression) {
    case CORFFL_COMP_NONE:
        break;
    case CORFFL_COMP_RLE:
        compression = COMPRESSION_PACKBITS;
        break;
    case CORFFL_COMP_CCITTG3:
    case CORFFL_COMP_CCITTG4:
        if (bps != 1)
            return CORFFL_ERR_UNSUPPORTED;
        compression = r.compression == CORFFL_COMP_CCITTG3 ? COMPRESSION_CCITTFAX3 : COMPRESSION_CCITTFAX4;
        break;
    case CORFFL_COMP_LZW:
        compression = COMPRESSION_LZW;
        break;
    case CORFFL_COMP_LZW_DIFF:
        compression = COMPRESSION_LZW;
        // Differencing helps whole-byte samples; bilevel and 12-bit rows
        // are stored without it.
        predictor = (bps == 8 || bps == 16 || bps == 32) ? (isFloat ? 3 : 2) : 1;
        break;
    case CORFFL_COMP_JPEG:
        if (bps != 8 || photometric == PHOTOMETRIC_PALETTE)
            return CORFFL_ERR_UNSUPPORTED;
        compression = COMPRESSION_JPEG;
        break;
    default:
        return CORFFL_ERR_UNSUPPORTED;
    }
    if (!TIFFIsCODECConfigured(compression))
        return compression == COMPRESSION_LZW ? CORFFL_ERR_NO_LZW : CORFFL_ERR_UNSUPPORTED;

    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, uint32_t(r.width));
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, uint32_t(r.height));
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, bps);
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, spp);
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, photometric);
    TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tif, TIFFTAG_ORIENTATION, ORIENTATION_TOPLEFT);
    TIFFSetField(tif, TIFFTAG_SAMPLEFORMAT, isFloat ? SAMPLEFORMAT_IEEEFP : SAMPLEFORMAT_UINT);
    TIFFSetField(tif, TIFFTAG_COMPRESSION, compression);
    if (predictor > 1)
        TIFFSetField(tif, TIFFTAG_PREDICTOR, predictor);
    if (compression == COMPRESSION_JPEG) {
        TIFFSetField(tif, TIFFTAG_JPEGQUALITY, f.jpegQuality);
    }
    if (photometric == PHOTOMETRIC_PALETTE) {
        if (f.colormap.empty()) {
            // A grey ramp until the caller gives the palette.
            f.colormap.resize(768);
            for (int i = 0; i < 256; ++i)
                f.colormap[i] = f.colormap[256 + i] = f.colormap[512 + i] = uint16_t(i * 257);
        }
        TIFFSetField(tif, TIFFTAG_COLORMAP, &f.colormap[0], &f.colormap[256], &f.colormap[512]);
    }
    const size_t rowBytes = (size_t(r.width) * spp * bps + 7) / 8;
    uint32_t rps = static_cast<uint32_t>(std::max<size_t>(1, kStripBytes / std::max<size_t>(rowBytes, 1)));
    if (compression == COMPRESSION_JPEG)
        rps = std::max<uint32_t>(16, rps - rps % 16);
    rps = std::min<uint32_t>(rps, uint32_t(r.height));
    TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, rps);
    f.rowsPerStrip = rps;
    f.storedRowBytes = rowBytes;
    f.bps = bps;
    f.spp = spp;
    f.width = uint32_t(r.width);
    f.height = uint32_t(r.height);
    f.strip.assign(size_t(rps) * rowBytes, 0);
    f.stripRows = 0;
    f.pageRow = 0;
    return 0;
}

// Bytes of one row as the caller hands it.
size_t inputRowBytes(const TiffFile& f)
{
    const size_t n = size_t(f.width) * f.spp;
    if (f.bps == 1)
        return f.writeLayout == CORFFL_LAYOUT_BILEVEL_BYTES ? n : (n + 7) / 8;
    if (f.bps == 12)
        return n * 2;
    return n * (f.bps / 8);
}

void storeRow(const TiffFile& f, const uint8_t* src, uint8_t* dst)
{
    const size_t n = size_t(f.width) * f.spp;
    if (f.bps == 1 && f.writeLayout == CORFFL_LAYOUT_BILEVEL_BYTES) {
        std::memset(dst, 0, f.storedRowBytes);
        for (size_t i = 0; i < n; ++i)
            if (src[i])
                dst[i >> 3] |= uint8_t(0x80 >> (i & 7));
    } else if (f.bps == 12) {
        const auto* in = reinterpret_cast<const uint16_t*>(src);
        for (size_t i = 0; i < n; i += 2) {
            const uint16_t a = std::min<uint16_t>(in[i], 4095);
            const uint16_t b = i + 1 < n ? std::min<uint16_t>(in[i + 1], 4095) : 0;
            uint8_t* o = dst + (i / 2) * 3;
            o[0] = uint8_t(a >> 4);
            o[1] = uint8_t(((a & 0x0F) << 4) | (b >> 8));
            if (i + 1 < n)
                o[2] = uint8_t(b & 0xFF);
        }
    } else {
        std::memcpy(dst, src, f.storedRowBytes);
    }
}

LONG flushStrip(TiffFile& f)
{
    if (f.stripRows == 0)
        return 0;
    const uint32_t first = f.pageRow - f.stripRows;
    const tmsize_t bytes = tmsize_t(f.stripRows * f.storedRowBytes);
    if (TIFFWriteEncodedStrip(f.tif, TIFFComputeStrip(f.tif, first, 0), f.strip.data(), bytes) < 0)
        return CORFFL_ERR_WRITE;
    f.stripRows = 0;
    return 0;
}

LONG writeRows(TiffFile& f, const uint8_t* in, LONG rows)
{
    if (f.strip.empty()) {
        if (LONG rc = beginPage(f); rc != 0)
            return rc;
    }
    if (uint64_t(f.pageRow) + uint64_t(rows) > f.height)
        return CORFFL_ERR_PARAMETER;
    const size_t inBytes = inputRowBytes(f);
    for (LONG r = 0; r < rows; ++r) {
        storeRow(f, in, &f.strip[f.stripRows * f.storedRowBytes]);
        in += inBytes;
        ++f.stripRows;
        ++f.pageRow;
        if (f.stripRows == f.rowsPerStrip || f.pageRow == f.height) {
            if (LONG rc = flushStrip(f); rc != 0)
                return rc;
        }
    }
    return 0;
}

// Ends the page: every row must have been written.
LONG endPage(TiffFile& f)
{
    if (f.strip.empty()) {
        if (LONG rc = beginPage(f); rc != 0)
            return rc;
    }
    if (f.pageRow != f.height)
        return CORFFL_ERR_WRITE;
    if (!TIFFWriteDirectory(f.tif))
        return CORFFL_ERR_WRITE;
    f.strip.clear();
    return 0;
}

// ---------------------------------------------------------------- texts

ttag_t textTag(LONG code)
{
    switch (code) {
    case CORFFL_CTL_DESCRIPTION:
        return TIFFTAG_IMAGEDESCRIPTION;
    case CORFFL_CTL_SOFTWARE:
        return TIFFTAG_SOFTWARE;
    case CORFFL_CTL_ARTIST:
        return TIFFTAG_ARTIST;
    case CORFFL_CTL_TITLE:
        return TIFFTAG_DOCUMENTNAME;
    case CORFFL_CTL_DATE:
        return TIFFTAG_DATETIME;
    default:
        return 0;
    }
}

// Names of the private tags declared while writing; libtiff keeps the
// pointers, so they live as long as the module.
std::deque<std::string>& tagNames()
{
    static auto* names = new std::deque<std::string>;
    return *names;
}

// Bytes of one value of a field type; 0 for a type no TIFF file may hold
// (a damaged file can declare any number, which libtiff keeps as it is).
size_t fieldTypeSize(int type)
{
    if (type < TIFF_BYTE || type > TIFF_IFD8)
        return 0;
    const int w = TIFFDataWidth(static_cast<TIFFDataType>(type));
    return w > 0 ? size_t(w) : 1;
}

LONG tagControl(TiffFile& f, LONG code, LONG index, LONG parameter, void* data)
{
    const uint32_t tag = uint16_t(index);
    if (code == CORFFL_CTL_TAG_DESCRIPTOR && f.writing) {
        auto* d = static_cast<CorFflTagDescriptor*>(data);
        if (!d || d->tag == 0)
            return CORFFL_ERR_PARAMETER;
        const TIFFDataType type = d->type ? static_cast<TIFFDataType>(d->type) : TIFF_BYTE;
        if (const TIFFField* known = TIFFFindField(f.tif, d->tag, TIFF_ANY)) {
            // Data of another type than the field's would be read with the
            // field's value size, past the caller's buffer.
            return static_cast<int>(TIFFFieldDataType(known)) == static_cast<int>(type) ? 0 : CORFFL_ERR_PARAMETER;
        }
        auto& names = tagNames();
        names.push_back("Private" + std::to_string(d->tag));
        TIFFFieldInfo info {};
        info.field_tag = d->tag;
        info.field_readcount = TIFF_VARIABLE2;
        info.field_writecount = TIFF_VARIABLE2;
        info.field_type = type;
        info.field_bit = FIELD_CUSTOM;
        info.field_oktochange = 1;
        info.field_passcount = 1;
        info.field_name = const_cast<char*>(names.back().c_str());
        return TIFFMergeFieldInfo(f.tif, &info, 1) == 0 ? 0 : CORFFL_ERR_PARAMETER;
    }
    const TIFFField* field = TIFFFindField(f.tif, tag, TIFF_ANY);
    // Texts libtiff keeps without a count (Make, Model) are read as their
    // characters and the NUL.
    const bool text = field && !TIFFFieldPassCount(field) && !f.writing && TIFFFieldDataType(field) == TIFF_ASCII;
    if (!field || (!TIFFFieldPassCount(field) && !text))
        return CORFFL_ERR_UNSUPPORTED;
    // The type is taken as a number: it may be outside the enumeration.
    const int type = static_cast<int>(TIFFFieldDataType(field));
    const size_t unit = fieldTypeSize(type);
    if (unit == 0)
        return CORFFL_ERR_UNSUPPORTED;
    if (f.writing) {
        if (code != CORFFL_CTL_TAG_DATA || !data || parameter <= 0)
            return CORFFL_ERR_PARAMETER;
        return TIFFSetField(f.tif, tag, uint32_t(parameter), data) ? 0 : CORFFL_ERR_PARAMETER;
    }
    uint32_t count = 0;
    void* values = nullptr;
    if (text) {
        char* chars = nullptr;
        if (!TIFFGetField(f.tif, tag, &chars) || !chars)
            return CORFFL_ERR_UNSUPPORTED;
        count = uint32_t(std::strlen(chars) + 1);
        values = chars;
    } else if (TIFFFieldReadCount(field) == TIFF_VARIABLE2) {
        if (!TIFFGetField(f.tif, tag, &count, &values))
            return CORFFL_ERR_UNSUPPORTED;
    } else {
        uint16_t c16 = 0;
        if (!TIFFGetField(f.tif, tag, &c16, &values))
            return CORFFL_ERR_UNSUPPORTED;
        count = c16;
    }
    const size_t bytes = size_t(count) * unit;
    if (code == CORFFL_CTL_TAG_SIZE)
        return CorFflAnswerLong(data, static_cast<LONG>(bytes));
    if (code == CORFFL_CTL_TAG_DESCRIPTOR) {
        auto* d = static_cast<CorFflTagDescriptor*>(data);
        if (!d)
            return CORFFL_ERR_PARAMETER;
        d->tag = uint16_t(tag);
        d->type = uint16_t(type);
        d->count = count;
        d->value = 0;
        return 0;
    }
    if (!data || (parameter > 0 && size_t(parameter) < bytes))
        return CORFFL_ERR_PARAMETER;
    if (values && bytes)
        std::memcpy(data, values, bytes);
    return 0;
}

LONG textControl(TiffFile& f, LONG code, LONG parameter, void* data)
{
    const bool length = (code & CORFFL_CTL_LENGTH) != 0;
    const ttag_t tag = textTag(code & ~CORFFL_CTL_LENGTH);
    if (!tag)
        return CORFFL_ERR_UNSUPPORTED;
    if (!data)
        return CORFFL_ERR_PARAMETER;
    if (f.writing) {
        const char* text = static_cast<const char*>(data);
        if (tag == TIFFTAG_DATETIME && std::strlen(text) != 19)
            return CORFFL_ERR_PARAMETER; // TIFF dates are "YYYY:MM:DD HH:MM:SS"
        return TIFFSetField(f.tif, tag, text) ? 0 : CORFFL_ERR_PARAMETER;
    }
    const char* text = nullptr;
    if (!TIFFGetField(f.tif, tag, &text) || !text)
        return CORFFL_ERR_UNSUPPORTED;
    const size_t n = std::strlen(text);
    if (length) {
        *static_cast<LONG*>(data) = static_cast<LONG>(n);
        return 0;
    }
    const size_t room = parameter > 0 ? size_t(parameter) : n + 1;
    const size_t copy = std::min(n, room - 1);
    std::memcpy(data, text, copy);
    static_cast<char*>(data)[copy] = '\0';
    return 0;
}

// ---------------------------------------------------------------- entry

// Sorts the main chain into pages and reduced-resolution images by their
// NewSubfileType.  Directory 0 is always the first page: it is the image an
// open describes.  A directory that cannot be read ends the walk, and it and
// the rest stay pages, as they would be without the sorting.  Directory 0 is
// current again after.
void sortDirectories(TiffFile& f)
{
    const tdir_t n = TIFFNumberOfDirectories(f.tif);
    if (n < 2)
        return;
    std::vector<tdir_t> pages {0}, reduced;
    tdir_t d = 1;
    for (; d < n && TIFFReadDirectory(f.tif); ++d) {
        uint32_t kind = 0;
        if (TIFFGetField(f.tif, TIFFTAG_SUBFILETYPE, &kind) && (kind & FILETYPE_REDUCEDIMAGE))
            reduced.push_back(d);
        else
            pages.push_back(d);
    }
    for (; d < n; ++d)
        pages.push_back(d);
    TIFFSetDirectory(f.tif, 0);
    if (!reduced.empty()) {
        f.pageDirs = std::move(pages);
        f.reducedDirs = std::move(reduced);
    }
}

int probe(const unsigned char* head, size_t size)
{
    if (size < 4)
        return 0;
    const bool le = head[0] == 'I' && head[1] == 'I' && (head[2] == 42 || head[2] == 43) && head[3] == 0;
    const bool be = head[0] == 'M' && head[1] == 'M' && head[2] == 0 && (head[3] == 42 || head[3] == 43);
    return le || be;
}

LONG openFile(CorFflFile* record, const char* path, LONG mode, void** state)
{
    auto f = std::make_unique<TiffFile>();
    f->writing = mode == CORFFL_WRITE;
    if (f->writing) {
        f->record = *record;
        if (record->width <= 0 || record->height <= 0)
            return CORFFL_ERR_BAD_SIZE;
        f->tif = openTiff(path, "w", f.get());
        if (!f->tif)
            return CORFFL_ERR_OPEN;
        record->rowOrder = 0;
        *state = f.release();
        return 0;
    }
    // "m": read the file instead of mapping it, which would double the
    // memory an open costs.
    f->tif = openTiff(path, "rm", f.get());
    if (!f->tif) {
        // Only a failed open looks at the signature, to tell a file of
        // another kind from a damaged one.
        unsigned char head[8] = {};
        FILE* in = std::fopen(path, "rb");
        if (!in)
            return CORFFL_ERR_OPEN;
        const size_t got = std::fread(head, 1, sizeof head, in);
        std::fclose(in);
        return probe(head, got) ? CORFFL_ERR_BAD_HEADER : CORFFL_ERR_UNKNOWN_FORMAT;
    }
    sortDirectories(*f);
    if (LONG rc = describeImage(*f, record); rc != 0)
        return rc;
    // Reduced-resolution images of the first page (a pyramid), where the
    // file says they are; offsets outside the file are left out.
    uint16_t count = 0;
    uint64_t* offsets = nullptr;
    if (TIFFGetField(f->tif, TIFFTAG_SUBIFD, &count, &offsets) && offsets)
        for (uint16_t i = 0; i < count && f->subIfds.size() < 64; ++i)
            if (offsets[i] >= 8 && offsets[i] < f->fileSize)
                f->subIfds.push_back(offsets[i]);
    *state = f.release();
    return 0;
}

LONG closeFile(void* state, int discard)
{
    std::unique_ptr<TiffFile> f(static_cast<TiffFile*>(state));
    if (!f)
        return CORFFL_ERR_PARAMETER;
    LONG rc = 0;
    if (f->writing && !discard) {
        rc = endPage(*f);
        if (rc == 0 && !TIFFFlush(f->tif))
            rc = CORFFL_ERR_WRITE;
    }
    if (f->rgbaOpen) {
        TIFFRGBAImageEnd(&f->rgbaImage);
        f->rgbaOpen = false;
    }
    if (f->writing && discard) {
        // Nothing more may reach the file: libtiff would write the pending
        // directory on close.  TIFFCleanup frees libtiff's record alone; the
        // descriptor is closed here, else the abandoned file keeps its
        // blocks for as long as the program runs.
        const TIFFCloseProc closeProc = TIFFGetCloseProc(f->tif);
        const thandle_t handle = TIFFClientdata(f->tif);
        TIFFCleanup(f->tif);
        f->tif = nullptr;
        if (closeProc)
            (void)closeProc(handle);
    } else {
        TIFFClose(f->tif);
        f->tif = nullptr;
    }
    return rc;
}

LONG readRowsEntry(void* state, CorFflFile*, void* buffer, LONG rows)
{
    auto* f = static_cast<TiffFile*>(state);
    return readRows(*f, static_cast<uint8_t*>(buffer), rows);
}

LONG writeRowsEntry(void* state, CorFflFile*, const void* buffer, LONG rows)
{
    auto* f = static_cast<TiffFile*>(state);
    return writeRows(*f, static_cast<const uint8_t*>(buffer), rows);
}

LONG seekRowEntry(void* state, CorFflFile*, LONG row)
{
    auto* f = static_cast<TiffFile*>(state);
    if (f->writing || row < 0 || uint32_t(row) >= (f->turned ? f->width : f->height))
        return CORFFL_ERR_SEEK;
    (f->turned ? f->uprightRow : f->nextRow) = uint32_t(row);
    return 0;
}

LONG controlEntry(void* state, CorFflFile* record, LONG code, LONG index, LONG parameter, void* data)
{
    auto* f = static_cast<TiffFile*>(state);
    TIFF* tif = f->tif;
    switch (code) {
    case CORFFL_CTL_ROW_BYTES:
        if (!data)
            return CORFFL_ERR_PARAMETER;
        if (f->writing) {
            if (f->strip.empty())
                if (LONG rc = beginPage(*f); rc != 0)
                    return rc;
            *static_cast<LONG*>(data) = static_cast<LONG>(inputRowBytes(*f));
        } else {
            // A turned picture's rows are the stored columns.
            const size_t bytes = f->turned ? size_t(f->height) * (f->rowBytes / f->width) : f->rowBytes;
            *static_cast<LONG*>(data) = static_cast<LONG>(bytes);
        }
        return 0;
    case CORFFL_CTL_PALETTE: {
        if (!data)
            return CORFFL_ERR_PARAMETER;
        auto* rgb = static_cast<uint8_t*>(data);
        if (f->writing) {
            if (f->record.colorModel != CORFFL_MODEL_PALETTE)
                return CORFFL_ERR_UNSUPPORTED;
            f->colormap.resize(768);
            for (int i = 0; i < 256; ++i)
                for (int c = 0; c < 3; ++c)
                    f->colormap[c * 256 + i] = uint16_t(rgb[i * 3 + c] * 257);
            if (!f->strip.empty())
                TIFFSetField(tif, TIFFTAG_COLORMAP, &f->colormap[0], &f->colormap[256], &f->colormap[512]);
            return 0;
        }
        if (f->model != CORFFL_MODEL_PALETTE)
            return CORFFL_ERR_UNSUPPORTED;
        uint16_t *r = nullptr, *g = nullptr, *b = nullptr;
        if (!TIFFGetField(tif, TIFFTAG_COLORMAP, &r, &g, &b))
            return CORFFL_ERR_UNSUPPORTED;
        // Some writers store 8-bit values in the 16-bit entries.
        const int entries = 1 << f->bps;
        bool eightBit = true;
        for (int i = 0; i < entries; ++i)
            if (r[i] > 255 || g[i] > 255 || b[i] > 255)
                eightBit = false;
        std::memset(rgb, 0, 768);
        for (int i = 0; i < entries && i < 256; ++i) {
            rgb[i * 3] = uint8_t(eightBit ? r[i] : r[i] >> 8);
            rgb[i * 3 + 1] = uint8_t(eightBit ? g[i] : g[i] >> 8);
            rgb[i * 3 + 2] = uint8_t(eightBit ? b[i] : b[i] >> 8);
        }
        return 0;
    }
    case CORFFL_CTL_LAYOUT:
        if (index < CORFFL_LAYOUT_FLOAT || index > CORFFL_LAYOUT_BILEVEL_BYTES)
            return CORFFL_ERR_PARAMETER;
        // Rows read are delivered in one layout per image class; only the
        // rows written may come as bytes per pixel.
        if (f->writing)
            f->writeLayout = index;
        return 0;
    case CORFFL_CTL_RESOLUTION: {
        if (!data || (index != 1 && index != 2))
            return CORFFL_ERR_PARAMETER;
        const ttag_t tag = index == 1 ? TIFFTAG_XRESOLUTION : TIFFTAG_YRESOLUTION;
        if (f->writing) {
            const LONG dpi = *static_cast<const LONG*>(data);
            if (dpi <= 0)
                return CORFFL_ERR_PARAMETER;
            TIFFSetField(tif, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
            return TIFFSetField(tif, tag, float(dpi)) ? 0 : CORFFL_ERR_PARAMETER;
        }
        float value = 0;
        uint16_t unit = RESUNIT_INCH;
        if (!TIFFGetField(tif, tag, &value) || !(value > 0) || value > 1e9f)
            return CORFFL_ERR_UNSUPPORTED;
        TIFFGetFieldDefaulted(tif, TIFFTAG_RESOLUTIONUNIT, &unit);
        if (unit == RESUNIT_NONE)
            return CORFFL_ERR_UNSUPPORTED; // an aspect ratio, not a resolution
        const double dpi = unit == RESUNIT_CENTIMETER ? value * 2.54 : value;
        *static_cast<LONG*>(data) = static_cast<LONG>(dpi + 0.5);
        return 0;
    }
    case CORFFL_CTL_RAW_RESOLUTION: {
        auto* r = static_cast<CorFflResolution*>(data);
        if (!r)
            return CORFFL_ERR_PARAMETER;
        if (f->writing) {
            if (r->unit < RESUNIT_NONE || r->unit > RESUNIT_CENTIMETER || !(r->x > 0) || !(r->y > 0))
                return CORFFL_ERR_PARAMETER;
            return TIFFSetField(tif, TIFFTAG_RESOLUTIONUNIT, uint16_t(r->unit))
                    && TIFFSetField(tif, TIFFTAG_XRESOLUTION, r->x) && TIFFSetField(tif, TIFFTAG_YRESOLUTION, r->y)
                ? 0
                : CORFFL_ERR_PARAMETER;
        }
        float x = 0, y = 0;
        uint16_t unit = RESUNIT_INCH;
        if (!TIFFGetField(tif, TIFFTAG_XRESOLUTION, &x) || !TIFFGetField(tif, TIFFTAG_YRESOLUTION, &y) || !(x > 0)
            || !(y > 0))
            return CORFFL_ERR_UNSUPPORTED;
        TIFFGetFieldDefaulted(tif, TIFFTAG_RESOLUTIONUNIT, &unit);
        r->unit = unit;
        r->x = x;
        r->y = y;
        return 0;
    }
    case CORFFL_CTL_SAMPLE_SPAN:
        if (!data)
            return CORFFL_ERR_PARAMETER;
        // Known once every row came straight from the file, in order.
        if (f->writing || f->rawOffset < 0 || f->turned || f->spanRows != f->height || f->height == 0)
            return CORFFL_ERR_UNSUPPORTED;
        static_cast<LONG*>(data)[0] = static_cast<LONG>(f->spanLow);
        static_cast<LONG*>(data)[1] = static_cast<LONG>(f->spanHigh);
        return 0;
    case CORFFL_CTL_FILLS_ROWS:
        if (!data)
            return CORFFL_ERR_PARAMETER;
        if (f->writing)
            return CORFFL_ERR_UNSUPPORTED;
        // Rows read straight from the file fill the whole block or fail.
        *static_cast<LONG*>(data) = f->rawOffset >= 0 && !f->turned ? 1 : 0;
        return 0;
    case CORFFL_CTL_STORED_FORM: {
        if (!data)
            return CORFFL_ERR_PARAMETER;
        if (f->writing)
            return CORFFL_ERR_UNSUPPORTED;
        LONG form = 0;
        if (f->model == CORFFL_MODEL_RGBX)
            form |= CORFFL_FORM_ALPHA;
        if (f->photometric == PHOTOMETRIC_SEPARATED) {
            form |= CORFFL_FORM_CMYK;
            // CMYK's fourth sample is black, not alpha; a fifth would be.
            if (f->spp <= 4)
                form &= ~CORFFL_FORM_ALPHA;
        } else if (f->rgba) {
            // The RGBA reader's fourth byte is alpha only when the file has one.
            uint16_t extra = 0;
            uint16_t* kinds = nullptr;
            const int colours = f->photometric == PHOTOMETRIC_MINISBLACK || f->photometric == PHOTOMETRIC_MINISWHITE
                    || f->photometric == PHOTOMETRIC_PALETTE
                ? 1
                : 3;
            if (!TIFFGetField(tif, TIFFTAG_EXTRASAMPLES, &extra, &kinds) && f->spp <= colours)
                form &= ~CORFFL_FORM_ALPHA;
            else if (extra == 0 && f->spp <= colours)
                form &= ~CORFFL_FORM_ALPHA;
        }
        *static_cast<LONG*>(data) = form;
        return 0;
    }
    case CORFFL_CTL_IMAGE_COUNT:
        if (!data)
            return CORFFL_ERR_PARAMETER;
        if (f->writing)
            return CORFFL_ERR_UNSUPPORTED;
        if (index == 0) {
            // Counting walks the directory chain without leaving the current
            // image: re-reading it would reset the decoders of an open page.
            const tdir_t n = f->pageDirs.empty() ? TIFFNumberOfDirectories(tif) : tdir_t(f->pageDirs.size());
            *static_cast<LONG*>(data) = static_cast<LONG>(n ? n : 1);
        } else {
            *static_cast<LONG*>(data) = static_cast<LONG>(f->subIfds.size() + f->reducedDirs.size());
        }
        return 0;
    case CORFFL_CTL_SELECT_IMAGE:
        if (f->writing) {
            if (LONG rc = endPage(*f); rc != 0)
                return rc;
            f->record = *record;
            return beginPage(*f);
        }
        if (parameter < 0 || (index != 0 && index != 256))
            return CORFFL_ERR_UNSUPPORTED;
        if (index == 256) {
            const size_t sub = size_t(parameter), reduced = sub - std::min(sub, f->subIfds.size());
            if (sub < f->subIfds.size()) {
                if (!TIFFSetSubDirectory(tif, f->subIfds[sub]))
                    return CORFFL_ERR_PARAMETER;
            } else if (reduced >= f->reducedDirs.size() || !TIFFSetDirectory(tif, f->reducedDirs[reduced])) {
                return CORFFL_ERR_PARAMETER;
            }
        } else {
            const size_t page = size_t(parameter);
            if (!f->pageDirs.empty() && page >= f->pageDirs.size())
                return CORFFL_ERR_PARAMETER;
            if (!TIFFSetDirectory(tif, f->pageDirs.empty() ? tdir_t(page) : f->pageDirs[page]))
                return CORFFL_ERR_PARAMETER;
        }
        return describeImage(*f, record);
    case CORFFL_CTL_SYSTEM_HANDLE:
        return CorFflAnswerLong(data, TIFFFileno(tif));
    case CORFFL_CTL_FLOAT_SAMPLES:
        if (f->writing) {
            if (index != 1)
                return CORFFL_ERR_PARAMETER;
            f->floatSamples = true;
            if (!f->strip.empty())
                TIFFSetField(tif, TIFFTAG_SAMPLEFORMAT, SAMPLEFORMAT_IEEEFP);
            return 0;
        }
        return CorFflAnswerLong(data, f->sampleFormat == SAMPLEFORMAT_IEEEFP || f->signedInts ? 1 : 0);
    case CORFFL_CTL_BIG_ENDIAN:
        return CorFflAnswerLong(data, TIFFIsBigEndian(tif) ? 1 : 0);
    case CORFFL_CTL_FILE_BYTES: {
        // Raw bytes of the file being read, for the records of other
        // programs that tags only point at: the buffer's first 32-bit word
        // holds the offset, parameter the count; the range lies in the file.
        if (f->writing || !data || parameter <= 0)
            return CORFFL_ERR_PARAMETER;
        uint32_t offset = 0;
        std::memcpy(&offset, data, sizeof offset);
        if (uint64_t(offset) + uint64_t(parameter) > f->fileSize)
            return CORFFL_ERR_READ;
        const ssize_t got = ::pread(TIFFFileno(tif), data, size_t(parameter), off_t(offset));
        return got == ssize_t(parameter) ? 0 : CORFFL_ERR_READ;
    }
    case CORFFL_CTL_JPEG_QUALITY:
        if (!f->writing)
            return CORFFL_ERR_UNSUPPORTED;
        f->jpegQuality = std::clamp<LONG>(parameter > 0 ? parameter : (data ? *static_cast<LONG*>(data) : 75), 1, 100);
        return 0;
    case CORFFL_CTL_TAG_DESCRIPTOR:
    case CORFFL_CTL_TAG_DATA:
    case CORFFL_CTL_TAG_SIZE:
        return tagControl(*f, code, index, parameter, data);
    default:
        if (textTag(code & ~CORFFL_CTL_LENGTH))
            return textControl(*f, code, parameter, data);
        return CORFFL_ERR_UNSUPPORTED;
    }
}

} // namespace

CORFFL_DEFINE_MODULE_ENTRY(probe, openFile, closeFile, readRowsEntry, writeRowsEntry, seekRowEntry, controlEntry)
