// FITS files (astronomy and scientific cameras) on CFITSIO: the first plane
// of the first image with pixels becomes a one-frame grey, 16-bit or
// floating-point image with the header cards as its description; each
// frame written becomes a FITS file of its own.
//
// Values are read as CFITSIO scales them (BSCALE, BZERO) on every HDU, into
// the type that holds the scaled values: 8-bit data as grey, unsigned
// 16-bit data (BITPIX 16, BZERO 32768) and signed 16-bit data without
// negative values as 16-bit, everything else as floating point.  Rows go
// from the file's first row down: image row y is FITS row y + 1.
// Tile-compressed images are not read (CFITSIO's tile decompressors do not
// withstand forged tiles); a later plain image of the file is.
#include "formats.h"
#include "fitssource.h"
#include "readerkit.h"

#include "vtbase/safefile.h"
#include "stdfile_internal.h"

#include "vtutil/datafile.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <unistd.h>

namespace {

using vtfits::FitsSource;
using vtfits::PixelKind;

constexpr int64_t kLargestSide = 65535;
constexpr int kCodeNotSupported = 3;
constexpr int kCodeWriting = 0x4000;
constexpr int kPreviewDpi = 96;

// A value of 0 in any transfer type: CFITSIO then leaves undefined pixels
// (and the NaN of float data) as they are.
const unsigned char kNoNull[8] = {};

void showStatus(HWND window, int status, const char* path)
{
    vtfmt::showFileLibError(window, vtfits::FitsStatusToMessageCode(status), path);
}

// The chosen image opened, its size checked and its pixel kind decided;
// false after the message (when `showMessages`).
struct OpenedImage {
    FitsSource source;
    PixelKind kind;
};

bool openImage(HWND window, const char* path, bool showMessages, OpenedImage& opened)
{
    const auto fail = [&](int code) {
        if (showMessages)
            vtfmt::showFileLibError(window, code, path);
        return false;
    };
    if (const int status = vtfits::OpenFitsSource(path, opened.source))
        return fail(vtfits::FitsStatusToMessageCode(status));
    if (opened.source.width > kLargestSide || opened.source.height > kLargestSide)
        return fail(kCodeNotSupported);
    int status = 0;
    opened.kind = vtfits::pixelKindOf(opened.source, status);
    if (status)
        return fail(vtfits::FitsStatusToMessageCode(status));
    if (!vtfits::holdsFirstPlane(opened.source))
        return fail(vtfits::FitsStatusToMessageCode(END_OF_FILE));
    if (!vtfmt::dimensionsAllowed(static_cast<uint64_t>(opened.source.width),
            static_cast<uint64_t>(opened.source.height), 1, opened.kind.type)) {
        if (showMessages)
            vtfmt::showReadError(window, vtfmt::kStatusNoMemory, path);
        return false;
    }
    return true;
}

// Reads the chosen image's first plane into the image's only frame, row by
// row so that a cancel ends it between rows.  0, kCancelled, or a CFITSIO
// status.
constexpr int kCancelled = -1;
int readRows(FitsSource& source, const PixelKind& kind, CORIMG image, vtfmt::Progress& progress)
{
    vtfmt::Area area(CorImgOpenArea(image, COR_ACCESS_READWRITE, nullptr));
    if (!area)
        return MEMORY_ALLOCATION;
    const int64_t width = source.width;
    int status = 0;
    for (int64_t y = 0; y < source.height && status == 0; ++y) {
        void* row = CorImgGetRowPtr(area.get(), static_cast<int>(y));
        if (!row)
            break;
        int anyNull = 0;
        fits_read_img(source.file, kind.dataType, 1 + y * width, width, const_cast<unsigned char*>(kNoNull), row,
            &anyNull, &status);
        if (status == 0 && progress.report(static_cast<LONG>(y + 1)))
            return kCancelled;
    }
    return status;
}

// The pixels of a frame that has just been read put into the target's
// current frame.
bool copyInto(CORIMG target, CORIMG image, LONG width, LONG height, int type)
{
    vtfmt::Area from(CorImgOpenArea(image, COR_ACCESS_READ, nullptr));
    vtfmt::Area to(CorImgOpenArea(target, COR_ACCESS_READWRITE, nullptr));
    if (!from || !to)
        return false;
    const size_t bytes = static_cast<size_t>(vtfmt::rowBytes(width, type));
    for (LONG y = 0; y < height; ++y) {
        const void* src = CorImgGetRowPtr(from.get(), y);
        void* dst = CorImgGetRowPtr(to.get(), y);
        if (!src || !dst)
            return false;
        std::memcpy(dst, src, bytes);
    }
    return true;
}

void setAttributes(CORIMG image, FitsSource& source)
{
    if (source.originText[0])
        CorImgControl(image, COR_CTL_SET_AUTHOR, 0, 0, source.originText);
    if (!source.header.empty())
        CorImgControl(image, COR_CTL_SET_COMMENT, 0, 0, source.header.data());
    if (source.date.dwLowDateTime != 0 || source.date.dwHighDateTime != 0) {
        CorImgControl(image, COR_CTL_SET_DATE, 3, 0, &source.date);
        CorImgControl(image, COR_CTL_SET_FRAME_DATE, 3, 0, &source.date);
    }
    vtfmt::applyStretch(image);
}

void copyText(char* out, size_t size, const char* text)
{
    std::snprintf(out, size, "%s", text ? text : "");
}

// ---- writing

struct WriteKind {
    int bitpix;
    int dataType;
};

// The file's BITPIX and the transfer type by image type; false for types
// FITS does not hold here.
bool writeKindOf(LONG type, WriteKind& out)
{
    switch (type) {
    case IMC_GRAY:
        out = {BYTE_IMG, TBYTE};
        return true;
    case IMC_GRAY12:
    case IMC_GRAY16:
        out = {USHORT_IMG, TUSHORT}; // BITPIX 16 with BZERO 32768
        return true;
    case IMC_FLOAT:
        out = {FLOAT_IMG, TFLOAT};
        return true;
    default:
        return false;
    }
}

// One frame (the caller's rectangle of it) written as a FITS file at
// `name`: 0, or the CFITSIO status of the failure, in which case the file
// that was at `name` is as it was.
int writeFrame(const std::string& name, CORIMG image, int frame, const RECT* rect, const WriteKind& kind)
{
    vtfmt::Area area(CorImgOpenFrameArea(image, COR_ACCESS_READ, rect, frame));
    if (!area)
        return MEMORY_ALLOCATION;
    WORD size[2] = {};
    CorImgAreaInfo(area.get(), COR_CTL_AREA_SIZE, 0, 0, size);
    const LONGLONG width = size[0], height = size[1];

    // The file is made beside the target and renamed over it when whole;
    // CFITSIO creates it by name and refuses one that exists, so the
    // placeholder the safe writer made goes first.
    vtbase::SafeFile out;
    if (vtbase::isWriteProtected(name) || out.open(name) != 0)
        return FILE_NOT_CREATED;
    const std::string temporary = out.temporaryPath();
    ::unlink(temporary.c_str());
    fitsfile* file = nullptr;
    int status = 0;
    if (fits_create_diskfile(&file, temporary.c_str(), &status)) {
        vtfits::forgetMessages();
        return status;
    }
    long axes[2] = {static_cast<long>(width), static_cast<long>(height)};
    fits_create_img(file, kind.bitpix, 2, axes, &status);
    for (LONGLONG y = 0; y < height && status == 0; ++y) {
        void* row = CorImgGetRowPtr(area.get(), static_cast<int>(y));
        if (!row) {
            status = MEMORY_ALLOCATION;
            break;
        }
        fits_write_img(file, kind.dataType, 1 + y * width, width, row, &status);
    }
    // Closing writes what CFITSIO still buffers; it frees the file record
    // whatever the status.
    if (status) {
        int ignored = 0;
        fits_close_file(file, &ignored);
    } else {
        fits_close_file(file, &status);
    }
    vtfits::forgetMessages();
    // The target may have been made read-only while the file was written.
    if (status == 0 && (vtbase::isWriteProtected(name) || out.commit() != 0))
        status = FILE_NOT_CREATED;
    return status;
}

std::string frameFileName(const std::string& path, int index)
{
    char suffix[16];
    std::snprintf(suffix, sizeof suffix, "_%05d", index);
    return path + suffix;
}

} // namespace

VT_EXPORT LONG LoadFitsFile(HWND mainWindow, LoadRequest* request, LONG target, ProgressCallback progress)
try {
    if (!request)
        return vtfmt::kStatusCancelled;
    const char* path = request->Path;
    OpenedImage opened;
    if (!openImage(mainWindow, path, true, opened))
        return vtfmt::kStatusCancelled;
    FitsSource& source = opened.source;
    const PixelKind& kind = opened.kind;
    const LONG width = static_cast<LONG>(source.width), height = static_cast<LONG>(source.height);
    if (target >= 0 && !vtfmt::targetMatches(mainWindow, target, width, height, kind.type, vtfmt::Frames::Any, 1, path))
        return vtfmt::kStatusCancelled;

    // A target gets the pixels only once they are all read: a failure or a
    // cancel leaves it as it was.
    vtfmt::MadeImage made(CorImgCreateEx(width, height, 1, kind.type, 0));
    if (!made) {
        vtfmt::showReadError(mainWindow, vtfmt::kStatusNoMemory, path);
        return vtfmt::kStatusCancelled;
    }
    vtfmt::Progress bar(progress, path);
    bar.range(height);
    const int status = readRows(source, kind, made.get(), bar);
    bar.end();
    vtfits::forgetMessages();
    if (status == kCancelled)
        return vtfmt::kStatusCancelled;
    if (status) {
        showStatus(mainWindow, status, path);
        return vtfmt::kStatusCancelled;
    }
    CORIMG result = made.get();
    if (target >= 0) {
        if (!copyInto(target, made.get(), width, height, kind.type)) {
            vtfmt::showReadError(mainWindow, vtfmt::kStatusNoMemory, path);
            return vtfmt::kStatusCancelled;
        }
        result = target;
    }
    setAttributes(result, source);
    vtfits::CloseFitsSource(source);
    if (result != target)
        made.release();
    vtfmt::announceLoaded(mainWindow, path, result);
    return result;
} catch (...) {
    vtfits::forgetMessages();
    return vtfmt::kStatusCancelled;
}

VT_EXPORT LONG GetFitsFileInfo(HWND, LPCSTR path, ImageInfoRecord* info)
try {
    if (!info)
        return 0;
    FitsSource source;
    if (vtfits::OpenFitsSource(path, source))
        return 0;
    int status = 0;
    PixelKind kind = vtfits::pixelKindOf(source, status);
    if (status) // the values could not be looked through: the 16-bit reading
        kind = {IMC_GRAY16, 16, TUSHORT};
    const LONG dpm = DpmFromDpi(kPreviewDpi);
    info->width = static_cast<WORD>(source.width);
    info->height = static_cast<WORD>(source.height);
    info->imageClass = kind.type;
    info->bits = kind.bits;
    info->fileName = path;
    info->resX = dpm;
    info->resY = dpm;
    info->resXOrig = 0;
    info->resYOrig = dpm;
    info->resYKnown = 0;
    info->title[0] = '\0';
    copyText(info->artist, sizeof info->artist, source.originText);
    copyText(info->date, sizeof info->date, source.dateText);
    copyText(info->comment, sizeof info->comment, source.header.c_str());
    info->rangeMin = 0.0;
    info->rangeMax = 255.0;
    info->dpiX = kPreviewDpi;
    info->dpiY = kPreviewDpi;
    info->currentFrame = 0;
    info->frameCount = static_cast<LONG>(std::clamp<int64_t>(source.planes, 0, 0x7FFFFFFF));
    return 1;
} catch (...) {
    vtfits::forgetMessages();
    return 0;
}

VT_EXPORT LONG LoadFitsPreview(HWND, LPCSTR path, HDC dc, LONG left, LONG top, LONG width, LONG height)
try {
    OpenedImage opened;
    if (!openImage(nullptr, path, false, opened))
        return -1;
    FitsSource& source = opened.source;
    vtfmt::MadeImage image(
        CorImgCreateEx(static_cast<int>(source.width), static_cast<int>(source.height), 1, opened.kind.type, 0));
    if (!image)
        return -1;
    int status = 0;
    {
        vtfmt::Area area(CorImgOpenArea(image.get(), COR_ACCESS_READWRITE, nullptr));
        void* pixels = area ? CorImgGetDataPtr(area.get()) : nullptr;
        if (!pixels)
            return -1;
        int anyNull = 0;
        fits_read_img(source.file, opened.kind.dataType, 1, source.width * source.height,
            const_cast<unsigned char*>(kNoNull), pixels, &anyNull, &status);
    }
    fits_close_file(source.file, &status);
    source.file = nullptr;
    vtfits::forgetMessages();
    if (status)
        return -1;
    return vtfmt::drawPreview(dc, left, top, width, height, image.get(), vtfmt::stretchOn());
} catch (...) {
    vtfits::forgetMessages();
    return -1;
}

VT_EXPORT LONG IsFitsMultiFrame(LPCSTR path)
try {
    FitsSource source;
    if (vtfits::OpenFitsSource(path, source))
        return 0;
    return source.planes > 1 ? 1 : 0;
} catch (...) {
    vtfits::forgetMessages();
    return 0;
}

VT_EXPORT LONG SaveFitsFile(HWND mainWindow, SaveRequest* request, LONG image, const RECT* rect, ProgressCallback)
try {
    if (!request)
        return -1;
    const std::string path = request->Path;
    LONG type = -1;
    if (path.empty() || CorImgControl(image, COR_CTL_TYPE, 0, 0, &type) != 0) {
        vtfmt::showFileLibError(mainWindow, 2 | kCodeWriting, path.c_str());
        return -1;
    }
    WriteKind kind {};
    if (!writeKindOf(type, kind)) {
        vtfmt::showText(mainWindow,
            "Cannot save " + path
                + ": FITS files hold grey images of 8, 12 or 16 bits and floating-point images; convert the image"
                  " first.");
        return -1;
    }

    // The working frame range when it is on, else the frame shown.
    LONG frames = 0, current = 0;
    CorImgControl(image, COR_CTL_FRAME_COUNT, 0, 0, &frames);
    CorImgControl(image, COR_CTL_CURRENT_FRAME, 0, 0, &current);
    LONG first = current, count = 1;
    COR_FRAME_RANGE range {};
    if (CorImgControl(image, COR_CTL_FRAME_RANGE, 0, 0, &range) == 0 && range.on) {
        first = range.first;
        count = range.count;
    }
    if (first < 0 || count < 1 || first >= frames || count > frames - first) {
        vtfmt::showFileLibError(mainWindow, 2 | kCodeWriting, path.c_str());
        return -1;
    }

    // A read-only file among the targets is never replaced: nothing is
    // written then, not even the frames before it.
    for (LONG i = 0; i < count; ++i) {
        const std::string name = count == 1 ? path : frameFileName(path, static_cast<int>(i));
        if (vtbase::isWriteProtected(name)) {
            vtfmt::showFileLibError(mainWindow, 8 | kCodeWriting, name.c_str());
            return -1;
        }
    }
    for (LONG i = 0; i < count; ++i) {
        const std::string name = count == 1 ? path : frameFileName(path, static_cast<int>(i));
        const int status = writeFrame(name, image, static_cast<int>(first + i), rect, kind);
        if (status == 0)
            continue;
        std::string text
            = stdfile::fileLibErrorText(vtfits::FitsStatusToMessageCode(status) | kCodeWriting, name.c_str());
        if (i > 0)
            text += i == 1 ? " The frame written before it stays as " + frameFileName(path, 0) + "."
                           : " The frames written before it stay as " + frameFileName(path, 0) + " to "
                    + frameFileName(path, static_cast<int>(i - 1)) + ".";
        vtfmt::showText(mainWindow, text);
        return -1;
    }
    return 0;
} catch (...) {
    vtfits::forgetMessages();
    return -1;
}
