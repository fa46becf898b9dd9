// The workspace file (*.vtw): one image or a range of its frames in a
// compound file, with what the image core keeps beside the pixels, and the
// streams that tools add when they hear of it (tool event 2018).
//
// The pixels of each frame are a complete TIFF (lossless) or JPEG (lossy)
// file that CORFFL32 writes to a scratch file, which is then copied into
// the frame's stream (and the other way on reading).
#include "docio_internal.h"
#include "vtbase/bytes.h"
#include "workspace_format.h"

#include "corimg_guards.h"
#include "vtbase/staletemp.h"
#include "vtimg/exportguard.h"
#include "vtproto/appmsg.h"
#include "vtproto/apprequest.h"
#include "vtproto/toolproto.h"
#include "vtstorage/storage.h"
#include "vtutil/datafile.h"
#include "vtutil/display.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <unistd.h>

namespace stdfile {
namespace {

using ws::kBadImage;
using ws::kCancelled;
using ws::kCannotOpen;
using ws::kNoMemory;
using ws::kReadFailure;
using ws::kWriteFailure;

// Moved as exactly four raw bytes in both directions: saving writes the FrameRate stream only when
// the block has that size, and readFrameRate ignores a stream of another length.
constexpr LONG kTagFrameRate = -883;
// The two stage blocks travel as a pair of eight-byte values at offsets 8 and 16 of the frame
// record, with one presence word at offset 4 for both. A frame that has only one of them is stored
// without either.
constexpr LONG kTagStageX = -882;
constexpr LONG kTagStageY = -881;
// The stored display response records as last read, kept with the image
// (process-local) so that what the core does not hold is written back as
// it was.
constexpr LONG kTagResponseRecords = -861;
// The overlay picture's metafile bits as last read (process-local), written
// back as they are when the image is saved lossy again.
constexpr LONG kTagOverlayBits = -859;
// The module has to match the stream: ImageTIFF is written and read with this one, ImageJPEG with
// the other.
constexpr const char kTiffModule[] = "pxftif32.dll";
constexpr const char kJpegModule[] = "pxfjpg32.dll";

// A failure inside a workspace transfer: the code shown.
struct Failure {
    // Holds one of the ws codes or whatever CorFflOpen returned. Zero means that the user has
    // already been told, so loadWorkspaceStorage ends without a second message.
    int code;
};

// Index 12 gives "ImageFrame0000000012". Ten digits hold the largest 32-bit index, and with the
// terminator the name takes 21 of the 32 characters. Saving counts from 0 within the saved range,
// not by the image's own frame numbers: frames 5 to 7 become storages 0 to 2.
std::string frameStorageName(uint32_t index)
{
    char name[32];
    std::snprintf(name, sizeof name, "ImageFrame%010lu", static_cast<unsigned long>(index));
    return name;
}

// The whole stream.  Memory grows with the bytes actually read, never with
// a size a damaged directory claims.
std::vector<uint8_t> readWhole(vtstg::Stream& s)
{
    // A negative size and one above 2 GiB are refused before anything is allocated.
    const int64_t size = s.size();
    if (size < 0 || size > (int64_t(1) << 31))
        throw Failure {kReadFailure};
    // Rewinds first, so the result does not depend on where the stream stood.
    if (s.seek(0, vtstg::Origin::Begin) != 0)
        throw Failure {kReadFailure};
    constexpr size_t kPiece = 1 << 20;
    std::vector<uint8_t> bytes;
    // A stream of 2.5 MiB is read as 1 MiB, 1 MiB and 0.5 MiB. The buffer grows by one piece
    // before each read, and a short read throws, so a returned vector holds the full size.
    while (bytes.size() < static_cast<size_t>(size)) {
        const size_t n = std::min(kPiece, static_cast<size_t>(size) - bytes.size());
        const size_t at = bytes.size();
        bytes.resize(at + n);
        if (s.read(bytes.data() + at, n) != static_cast<int64_t>(n))
            throw Failure {kReadFailure};
    }
    return bytes;
}

// The stream's bytes, or false when there is no such stream.
bool readStream(vtstg::Storage& st, const char* name, std::vector<uint8_t>& out)
{
    // An absent stream and a damaged one are kept apart: absence returns false and leaves `out` as
    // it was, which lets callers try another stream or go on without it, while a read error throws
    // from readWhole.
    auto s = st.openStream(name);
    if (!s)
        return false;
    out = readWhole(*s);
    return true;
}

void writeStream(vtstg::Storage& st, const char* name, const void* data, size_t size)
{
    // A short write counts as a failure. While saving, the exception reaches saveWorkspaceFile,
    // which drops the storage without committing it.
    auto s = st.createStream(name);
    if (!s || s->write(data, size) != static_cast<int64_t>(size))
        throw Failure {kWriteFailure};
}

// A scratch file for one pixel file, removed when dropped.
struct ScratchFile {
    std::string path;
    ScratchFile()
    {
        const char* base = std::getenv("TMPDIR");
        std::string pattern = std::string(base && *base ? base : "/tmp") + "/vtwpixelsXXXXXX";
        // mkstemp replaces the X characters in place, so it needs a writable, terminated buffer
        // rather than the string's constant text.
        std::vector<char> name(pattern.begin(), pattern.end());
        name.push_back('\0');
        // Creates the file and thereby reserves its name. The descriptor is not needed further,
        // because CorFflOpen and the file streams all work from the path.
        const int fd = ::mkstemp(name.data());
        if (fd < 0)
            throw Failure {kCannotOpen};
        ::close(fd);
        path = name.data();
    }
    ~ScratchFile() { ::unlink(path.c_str()); }
    // A copy would unlink the same path a second time, and the first of the two to go would take
    // the file away from the other.
    ScratchFile(const ScratchFile&) = delete;
    ScratchFile& operator=(const ScratchFile&) = delete;
};

// Covers the exits by exception: a file that is still open, shown by `internal`, is discarded and
// then closed. Both users declare it after their ScratchFile, so it is destroyed first and the
// pixel file is closed before its path is unlinked.
struct FileCloser {
    CorFflFile* file;
    ~FileCloser()
    {
        if (file->internal) {
            CorFflControl(file, CORFFL_CTL_DISCARD, 0, 0, nullptr);
            CorFflClose(file);
        }
    }
};

// A missing callback never cancels; otherwise an answer of 1 does. Only the low 16 bits of the
// position are passed on, which is why the frame loops divide their index first.
bool progressCancelled(ProgressCallback progress, LONG position)
{
    return progress && progress(PROGRESS_STEP, position & 0xFFFF, 0, 0) == 1;
}

LONG imageClass(CORIMG image)
{
    // Stays at -1 when the core fills in nothing; writePixelStream takes a negative class as a bad
    // image.
    LONG cls = -1;
    CorImgControl(image, COR_CTL_TYPE, 0, 0, &cls);
    return cls;
}

// Zero means that the class has no response records: none are written for it, and readImageInfo
// does not look for the stream. Writer and reader both size ImageResponse by this count, so they
// must keep sharing it.
int responseChannels(LONG cls)
{
    return cls == IMC_RGB ? 3 : (cls == IMC_GRAY || cls == IMC_FLOAT) ? 1 : 0;
}

// ---- pseudo-colour tables: a pointer block (-926) of the image (frame -1)
// or of one frame, owning 768 bytes of core memory.

void setLut(CORIMG image, int frame, const uint8_t* table)
{
    // Where the failure lands depends on the caller. From readImageInfo it merely ends the
    // optional information; from a frame's property record it ends the whole load.
    if (!attachLut(image, frame, table))
        throw Failure {kNoMemory};
}

// ---- frame properties

bool frameBlock(CORIMG image, int frame, LONG tag, std::vector<uint8_t>& out)
{
    // Asks for the size first and then fetches the block into a buffer of that size. When the
    // second call fails, `out` is left sized but without valid contents, so callers have to go by
    // the result.
    LONG size = 0;
    if (CorImgGetFrameDataSize(image, tag, frame, &size) != 0 || size < 0)
        return false;
    out.assign(static_cast<size_t>(size), 0);
    return CorImgGetFrameData(image, tag, frame, out.data()) == 0;
}

// Stores the least significant byte first whatever the host's byte order, to match getLE32 on
// reading: 0x01020304 becomes 04 03 02 01. The caller must leave four bytes of room from `at`.
void putU32(std::vector<uint8_t>& record, size_t at, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        record[at + size_t(i)] = uint8_t(v >> (8 * i));
}

// The frame's record, or an empty vector when the frame has none of the
// blocks.
std::vector<uint8_t> buildFrameProperties(CORIMG image, int frame)
{
    // The record starts as zeros, so a property that is not set below reads back as absent. The 1
    // in the first word is what applyFrameProperties demands before it uses the rest.
    std::vector<uint8_t> record(ws::kFramePropertiesSize, 0);
    putU32(record, 0, 1);
    bool any = false;
    std::vector<uint8_t> x, y, block;
    if (frameBlock(image, frame, kTagStageX, x) && frameBlock(image, frame, kTagStageY, y) && x.size() >= 8
        && y.size() >= 8) {
        putU32(record, 4, 1);
        std::memcpy(&record[8], x.data(), 8);
        std::memcpy(&record[16], y.data(), 8);
        any = true;
    }
    for (const ws::FramePropertySlot& slot : ws::framePropertySlots()) {
        // The core's block holds just a pointer, which would mean nothing in a file, so the 768
        // table bytes it leads to are stored instead.
        if (slot.tag == COR_TAG_LUT_PTR) {
            uint8_t lut[kLutBytes];
            if (!lutOf(image, frame, lut))
                continue;
            block.assign(lut, lut + kLutBytes);
        } else if (!frameBlock(image, frame, slot.tag, block)) {
            continue;
        }
        // Texts keep room for their terminator; longer data is cut.
        const size_t n = std::min<size_t>(block.size(), slot.text ? slot.size - 1 : slot.size);
        // The presence word and the value are set together. A text slot of 32 bytes, for example,
        // takes at most 31 bytes of text, and the zero fill of the record then ends it.
        putU32(record, slot.presence, 1);
        std::memcpy(&record[slot.value], block.data(), n);
        any = true;
    }
    // An empty result tells writeFrameStorage to create no FrameProperties stream at all.
    if (!any)
        record.clear();
    return record;
}

void applyFrameProperties(CORIMG image, int frame, const std::vector<uint8_t>& record)
{
    // The size check is what allows the fixed offsets below to be indexed. A short record, or one
    // with another first word, is passed over: the frame keeps its pixels and the load goes on.
    if (record.size() < ws::kFramePropertiesSize || vtbase::getLE32(&record[0]) != 1)
        return;
    if (vtbase::getLE32(&record[4]) == 1) {
        CorImgSetFrameData(image, &record[8], 8, kTagStageX, frame);
        CorImgSetFrameData(image, &record[16], 8, kTagStageY, frame);
    }
    for (const ws::FramePropertySlot& slot : ws::framePropertySlots()) {
        if (vtbase::getLE32(&record[slot.presence]) != 1)
            continue;
        const uint8_t* value = &record[slot.value];
        if (slot.tag == COR_TAG_LUT_PTR) {
            setLut(image, frame, value);
        } else if (slot.text) {
            // The stored text may lack its terminator: it ends at the slot.
            const size_t n = strnlen(reinterpret_cast<const char*>(value), slot.size - 1);
            // The text is copied so that a terminator can be added after it, and the size given to
            // the core includes that terminator. An empty text is thus set as one zero byte.
            std::vector<char> text(reinterpret_cast<const char*>(value), reinterpret_cast<const char*>(value) + n);
            text.push_back('\0');
            CorImgSetFrameData(image, text.data(), static_cast<LONG>(text.size()), slot.tag, frame);
        } else {
            // The full slot is handed over, even if the block was shorter when it was saved; the
            // remainder is then the zeros left by buildFrameProperties.
            CorImgSetFrameData(image, value, static_cast<LONG>(slot.size), slot.tag, frame);
        }
    }
}

// ---- pixels

struct PixelForm {
    // A layout of -1 means that no layout is requested and the module keeps its default; writer
    // and reader both test for `layout >= 0`.
    LONG model, bits, compression, layout;
};

// Maps an image class to the sample format of its pixel file. IMC_RGB48, for example, is kept
// lossless as 16-bit RGB words with LZW, but lossy as 8-bit RGB with JPEG. The reader calls this
// too, with `lossy` false, to ask for rows in the layout the image stores, so a change to a layout
// here affects both directions.
PixelForm pixelForm(LONG cls, bool lossy)
{
    if (lossy)
        return {cls == IMC_RGB || cls == IMC_PALETTE || cls == IMC_RGB36 || cls == IMC_RGB48 ? CORFFL_MODEL_RGB
                                                                                             : CORFFL_MODEL_GREY,
            8, CORFFL_COMP_JPEG, -1};
    switch (cls) {
    case IMC_BILEVEL:
        return {CORFFL_MODEL_BILEVEL, 1, CORFFL_COMP_CCITTG3, CORFFL_LAYOUT_FLOAT};
    case IMC_PALETTE:
        return {CORFFL_MODEL_PALETTE, 8, CORFFL_COMP_LZW, -1};
    case IMC_RGB:
        return {CORFFL_MODEL_RGB, 8, CORFFL_COMP_LZW, -1};
    case IMC_GRAY12:
        return {CORFFL_MODEL_GREY, 12, CORFFL_COMP_LZW, CORFFL_LAYOUT_WORDS};
    case IMC_FLOAT:
        return {CORFFL_MODEL_GREY, 32, CORFFL_COMP_LZW, CORFFL_LAYOUT_FLOAT};
    case IMC_GRAY16:
        return {CORFFL_MODEL_GREY, 16, CORFFL_COMP_LZW, CORFFL_LAYOUT_WORDS};
    case IMC_RGB36:
        return {CORFFL_MODEL_RGB, 12, CORFFL_COMP_LZW, CORFFL_LAYOUT_WORDS};
    case IMC_RGB48:
        return {CORFFL_MODEL_RGB, 16, CORFFL_COMP_LZW, CORFFL_LAYOUT_WORDS};
    // Takes 8-bit grey and also a class not listed above, which is then written as 8-bit grey.
    default:
        return {CORFFL_MODEL_GREY, 8, CORFFL_COMP_LZW, -1};
    }
}

// One row of a frame as 8-bit samples for a lossy stream: deep samples
// through the image's display range (intensity range for floats), palette
// through the palette, bilevel bits as 0 and 255.
void toEightBit(LONG cls, const BYTE* src, BYTE* dst, LONG width, const BYTE* palette, double lo, double hi)
{
    // With lo 0 and hi 510 the scale is 0.5: a sample of 100 gives 50.5 and is stored as 50, and
    // 600 is clamped to 255. The added 0.5 rounds to the nearest value. An empty or reversed range
    // makes the scale 0, so the samples come out black and nothing is divided by zero.
    const double scale = hi > lo ? 255.0 / (hi - lo) : 0.0;
    auto map = [&](double v) { return BYTE(std::clamp((v - lo) * scale + 0.5, 0.0, 255.0)); };
    switch (cls) {
    case IMC_BILEVEL:
        // The leftmost pixel sits in the highest bit: x = 10 tests mask 0x20 of byte 1.
        for (LONG x = 0; x < width; ++x)
            dst[x] = (src[x >> 3] & (0x80 >> (x & 7))) ? 255 : 0;
        break;
    case IMC_PALETTE:
        // One index becomes three samples, so `dst` needs three times the width. Index 200 copies
        // palette bytes 600 to 602.
        for (LONG x = 0; x < width; ++x)
            std::memcpy(dst + x * 3, palette + src[x] * 3, 3);
        break;
    case IMC_GRAY12:
    case IMC_GRAY16:
        for (LONG x = 0; x < width; ++x)
            dst[x] = map(reinterpret_cast<const WORD*>(src)[x]);
        break;
    case IMC_RGB36:
    case IMC_RGB48:
        // The three samples of a pixel go through the same range, which is why the row can be
        // treated as one run of width * 3 values.
        for (LONG x = 0; x < width * 3; ++x)
            dst[x] = map(reinterpret_cast<const WORD*>(src)[x]);
        break;
    case IMC_FLOAT:
        for (LONG x = 0; x < width; ++x)
            dst[x] = map(reinterpret_cast<const float*>(src)[x]);
        break;
    default:
        std::memcpy(dst, src, size_t(width) * (cls == IMC_RGB ? 3 : 1));
        break;
    }
}

// Writes the pixels of `frame` as a pixel stream into the storage and
// fills the head.
void writePixelStream(vtstg::Storage& st, CORIMG image, int frame, bool lossy, ws::ImageHead& head)
{
    const LONG cls = imageClass(image);
    WORD size[2] = {};
    CorImgControl(image, COR_CTL_SIZE, 0, 0, size);
    const LONG width = size[0], height = size[1];
    // The core reports the size in 16-bit words, so a width or height that passes here also fits
    // the 16-bit fields of the head.
    if (cls < 0 || width <= 0 || height <= 0)
        throw Failure {kBadImage};
    const PixelForm form = pixelForm(cls, lossy);
    LONG dpmX = 0, dpmY = 0;
    CorImgControl(image, COR_CTL_RESOLUTION, 1, 0, &dpmX);
    CorImgControl(image, COR_CTL_RESOLUTION, 2, 0, &dpmY);
    // A resolution that comes out as zero is raised to 1 dpi, so neither the pixel file nor the
    // head carries a zero.
    LONG dpiX = std::max<LONG>(1, DpiFromDpm(dpmX)), dpiY = std::max<LONG>(1, DpiFromDpm(dpmY));

    ScratchFile scratch;
    CorFflFile file {};
    file.module = lossy ? kJpegModule : kTiffModule;
    file.width = width;
    file.height = height;
    file.colorModel = form.model;
    file.bitsPerSample = form.bits;
    file.compression = form.compression;
    FileCloser closer {&file};
    // The file-format library's own code says why (a missing JPEG module,
    // a full disk).
    if (const LONG rc = CorFflOpen(&file, scratch.path.c_str(), CORFFL_WRITE); rc != 0)
        throw Failure {static_cast<int>(rc)};
    // Needed twice: a lossless palette file stores it, and a lossy save expands the indexes
    // through it row by row. A lossless palette file without its colours would be useless, so
    // there a refusal ends the save.
    BYTE palette[768] = {};
    CorImgControl(image, COR_CTL_PALETTE, 1, 0, palette);
    if (lossy)
        CorFflControl(&file, CORFFL_CTL_JPEG_QUALITY, 0, 75, nullptr);
    else if (cls == IMC_PALETTE && CorFflControl(&file, CORFFL_CTL_PALETTE, 0, 0, palette) != 0)
        throw Failure {kWriteFailure};
    if (!lossy && cls == IMC_FLOAT)
        CorFflControl(&file, CORFFL_CTL_FLOAT_SAMPLES, 1, 0, nullptr);
    // Axis 1 is horizontal and axis 2 vertical. A module that cannot hold a resolution is
    // accepted, as the head filled at the end carries the same two values; other errors stop the
    // save.
    for (int axis = 1; axis <= 2; ++axis) {
        const LONG rc = CorFflControl(&file, CORFFL_CTL_RESOLUTION, axis, 0, axis == 1 ? &dpiX : &dpiY);
        if (rc != 0 && rc != CORFFL_ERR_UNSUPPORTED && rc != CORFFL_ERR_CORE_UNSUPPORTED)
            throw Failure {kWriteFailure};
    }
    // Has to come before the first row, because lossless rows are passed straight from the image's
    // memory in this layout.
    if (form.layout >= 0)
        CorFflControl(&file, CORFFL_CTL_LAYOUT, form.layout, 0, nullptr);

    double lo = 0, hi = 255;
    if (lossy) {
        if (cls == IMC_FLOAT) {
            // Preset to 0 to 1, which stays in force when the core supplies no intensity range.
            double range[2] = {0, 1};
            CorImgControl(image, COR_CTL_INTENSITY_RANGE, 0, 0, range);
            lo = range[0];
            hi = range[1];
        } else if (cls == IMC_GRAY12 || cls == IMC_GRAY16 || cls == IMC_RGB36 || cls == IMC_RGB48) {
            COR_DISPLAY_RANGE range {};
            CorImgControl(image, COR_CTL_DISPLAY_RANGE, 0, 0, &range);
            lo = range.low;
            // When the stored range is empty or reversed, the top falls back to the largest sample
            // of the class. A 12-bit image with low and high both 0 is therefore mapped from 0 to
            // 4095 rather than to plain black.
            hi = range.high > range.low ? range.high : (cls == IMC_GRAY12 || cls == IMC_RGB36 ? 4095 : 65535);
        }
    }
    // 8-bit grey and RGB rows already have the form the JPEG module is given, so they are passed
    // on without a copy. For the rest, the buffer is sized for three samples per pixel; the grey
    // classes fill only its first third.
    const bool convert = lossy && cls != IMC_GRAY && cls != IMC_RGB;
    std::vector<BYTE> row(convert ? size_t(width) * 3 : 0);
    corimg::AreaOwner area(CorImgOpenFrameArea(image, COR_ACCESS_READ, nullptr, frame));
    if (!area)
        throw Failure {kBadImage};
    for (LONG y = 0; y < height; ++y) {
        const auto* src = static_cast<const BYTE*>(CorImgGetRowPtr(area.get(), y));
        if (!src)
            throw Failure {kBadImage};
        if (convert)
            toEightBit(cls, src, row.data(), width, palette, lo, hi);
        if (CorFflWriteRows(&file, convert ? row.data() : src, 1) != 0)
            throw Failure {kWriteFailure};
    }
    // Closed here and not left to FileCloser, which ignores the result. The scratch file is read
    // back next, so its last data must be written and an error in doing so must count.
    if (CorFflClose(&file) != 0)
        throw Failure {kWriteFailure};

    std::ifstream in(scratch.path, std::ios::binary);
    const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Also catches a scratch file that could not be opened, since reading from it yields no bytes.
    if (bytes.empty())
        throw Failure {kWriteFailure};
    writeStream(st, lossy ? "ImageJPEG" : "ImageTIFF", bytes.data(), bytes.size());

    head.width = static_cast<uint16_t>(width);
    head.height = static_cast<uint16_t>(height);
    // The head describes the stored pixels, not the image in memory: IMC_RGB48 saved lossy is
    // recorded as IMC_RGB with 8 bits, saved lossless as itself with 16.
    head.imageClass = static_cast<uint16_t>(lossy ? (form.model == CORFFL_MODEL_RGB ? IMC_RGB : IMC_GRAY) : cls);
    head.bits = static_cast<uint16_t>(form.bits);
    head.dpiX = static_cast<uint32_t>(dpiX);
    head.dpiY = static_cast<uint32_t>(dpiY);
}

// The same streams go into a frame's sub-storage or, for a single image, straight into the root,
// so readFrameStorage can serve both cases as well.
void writeFrameStorage(vtstg::Storage& st, CORIMG image, int frame, bool lossy, ws::ImageHead& head)
{
    writePixelStream(st, image, frame, lossy, head);
    const std::vector<uint8_t> record = buildFrameProperties(image, frame);
    if (!record.empty())
        writeStream(st, "FrameProperties", record.data(), record.size());
}

// Writes what belongs to the image as a whole, once and into the root. It needs a head that
// writePixelStream has already filled, so it runs after the frames.
void writeImageInfo(vtstg::Storage& st, CORIMG image, bool lossy, const ws::ImageHead& head)
{
    const std::string texts[4] = {imageText(image, COR_CTL_TITLE), imageText(image, COR_CTL_COMMENT),
        imageText(image, COR_CTL_AUTHOR), imageText(image, COR_CTL_DATE)};
    const std::vector<uint8_t> info = ws::buildImageInfo(head, texts);
    writeStream(st, "ImageInfo", info.data(), info.size());

    const LONG cls = imageClass(image);
    if (const int channels = responseChannels(cls); channels > 0 && !lossy) {
        // Starts from zeros, then takes over the records kept from the last load if their size
        // still fits the channel count. Only the first six bytes of each record are replaced
        // below, so the remainder survives a load followed by a save.
        std::vector<uint8_t> records(ws::kResponseSize * size_t(channels), 0);
        LONG kept = 0;
        if (CorImgGetDataSize(image, kTagResponseRecords, &kept) == 0 && kept == static_cast<LONG>(records.size()))
            CorImgGetData(image, kTagResponseRecords, records.data());
        for (int c = 0; c < channels; ++c) {
            COR_DISPLAY_RECORD* core = nullptr;
            if (CorImgControl(image, COR_CTL_DISPLAY_RECORD, c, 0, &core) != 0 || !core)
                continue;
            uint8_t* r = &records[ws::kResponseSize * size_t(c)];
            // Three 16-bit values, low byte first: a gamma of 0x0102 is stored as 02 01 in bytes 4
            // and 5 of the record. readImageInfo takes them apart in the same order.
            const WORD fields[3] = {core->brightness, core->contrast, core->gamma};
            for (int i = 0; i < 3; ++i) {
                r[2 * i] = uint8_t(fields[i]);
                r[2 * i + 1] = uint8_t(fields[i] >> 8);
            }
        }
        writeStream(st, "ImageResponse", records.data(), records.size());
    }
    if (!lossy) {
        // Stored as the bare structure; the reader accepts the stream only if it has exactly that
        // size.
        COR_DISPLAY_RANGE range {};
        if (CorImgControl(image, COR_CTL_DISPLAY_RANGE, 0, 0, &range) == 0)
            writeStream(st, "ImageDisplayRange", &range, sizeof range);
        if (cls == IMC_FLOAT) {
            double values[2] = {};
            CorImgControl(image, COR_CTL_INTENSITY_RANGE, 0, 0, values);
            writeStream(st, "ImageFloatRange", values, sizeof values);
        }
    }
    uint8_t lut[kLutBytes];
    if (lutOf(image, -1, lut))
        writeStream(st, "ImagePseudoColor", lut, sizeof lut);
}

// ---- reading pixels

// Reads the pixel stream of a storage into frame `frame` of *image,
// creating the image (one frame) when *image is -1.
void readPixelStream(vtstg::Storage& st, CORIMG& image, int frame, bool& lossy)
{
    std::vector<uint8_t> bytes;
    lossy = false;
    // The name of the stream that exists decides between the two formats, and `lossy` then picks
    // the module. With neither stream there are no pixels, which is a failure.
    if (!readStream(st, "ImageTIFF", bytes)) {
        if (!readStream(st, "ImageJPEG", bytes))
            throw Failure {kReadFailure};
        lossy = true;
    }
    ScratchFile scratch;
    {
        // The enclosing block ends the stream's life, so its buffer is flushed and the file closed
        // before CorFflOpen reads the same path.
        std::ofstream out(scratch.path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        if (!out)
            throw Failure {kReadFailure};
    }
    bytes.clear();
    CorFflFile file {};
    file.module = lossy ? kJpegModule : kTiffModule;
    FileCloser closer {&file};
    if (const LONG rc = CorFflOpen(&file, scratch.path.c_str(), CORFFL_READ); rc != 0)
        throw Failure {static_cast<int>(rc)};
    // The core gives image sizes as 16-bit words, so larger files are refused before an image is
    // created.
    if (file.width <= 0 || file.height <= 0 || file.width > 0xFFFF || file.height > 0xFFFF)
        throw Failure {kBadImage};
    const bool bilevel = file.colorModel == CORFFL_MODEL_BILEVEL;
    const LONG cls = bilevel ? IMC_BILEVEL : imageClassFromFileInfo(file);
    if (cls < 0 || file.colorModel == CORFFL_MODEL_RGBX)
        throw Failure {kBadImage};
    // The new handle goes to the caller through the reference before the later steps can throw. An
    // image that exists already must have the file's class, because rows are copied into it
    // without conversion.
    if (image < 0) {
        image = CorImgCreate(file.width, file.height, cls, 0);
        if (image < 0)
            throw Failure {kNoMemory};
    } else if (imageClass(image) != cls) {
        throw Failure {kBadImage};
    }
    WORD size[2] = {};
    CorImgControl(image, COR_CTL_SIZE, 0, 0, size);
    // Only the part common to both is filled: an 800 x 600 file read into a 640 x 480 frame gives
    // its top left 640 x 480 pixels.
    const LONG width = std::min<LONG>(file.width, size[0]), height = std::min<LONG>(file.height, size[1]);

    if (file.colorModel == CORFFL_MODEL_PALETTE) {
        BYTE palette[768] = {};
        const LONG rc = CorFflControl(&file, CORFFL_CTL_PALETTE, 0, 0, palette);
        if (rc == 0)
            CorImgControl(image, COR_CTL_SET_PALETTE, 0, 0, palette);
    }
    // A file without a horizontal resolution counts as 75 dpi, and a missing vertical one follows
    // the horizontal. The values are then held to at least 25, so 10 dpi is set as 25.
    LONG dpiX = 75, dpiY = 0;
    if (CorFflControl(&file, CORFFL_CTL_RESOLUTION, 1, 0, &dpiX) != 0)
        dpiX = 75;
    if (CorFflControl(&file, CORFFL_CTL_RESOLUTION, 2, 0, &dpiY) != 0)
        dpiY = dpiX;
    CorImgControl(image, COR_CTL_SET_RESOLUTION, 1, DpmFromDpi(std::clamp<LONG>(dpiX, 25, 1000000)), nullptr);
    CorImgControl(image, COR_CTL_SET_RESOLUTION, 2, DpmFromDpi(std::clamp<LONG>(dpiY, 25, 1000000)), nullptr);
    // The lossless table is right for JPEG streams too: just the layout is used, and `cls` already
    // describes the decoded samples.
    const PixelForm form = pixelForm(cls, false);
    if (bilevel)
        CorFflControl(&file, CORFFL_CTL_LAYOUT, CORFFL_LAYOUT_BILEVEL_BYTES, 0, nullptr);
    else if (form.layout >= 0)
        CorFflControl(&file, CORFFL_CTL_LAYOUT, form.layout, 0, nullptr);
    LONG rowBytes = 0;
    // Asked after the layout has been set, since the layout decides how rows are delivered;
    // bilevel rows, for one, come as a byte per pixel.
    if (CorFflControl(&file, CORFFL_CTL_ROW_BYTES, 0, 0, &rowBytes) != 0 || rowBytes <= 0)
        throw Failure {kBadImage};
    const LONG lineBytes = CorImgLineBytes(width, cls);
    // Keeps the memcpy below from reading past the row buffer. Bilevel rows are exempt because
    // their loop checks `rowBytes` itself.
    if (!bilevel && rowBytes < lineBytes)
        throw Failure {kBadImage};
    std::vector<BYTE> row(static_cast<size_t>(rowBytes));
    corimg::AreaOwner area(CorImgOpenFrameArea(image, COR_ACCESS_READWRITE, nullptr, frame));
    if (!area)
        throw Failure {kBadImage};
    // Rows are fetched one after another, so those outside the image are read and then dropped.
    // With row order 1 the file starts at the bottom: in a file of 100 rows, the first one read
    // goes to row 99.
    for (LONG y = 0; y < file.height; ++y) {
        if (CorFflReadRows(&file, row.data(), 1) != 0)
            throw Failure {kBadImage};
        const LONG target = file.rowOrder == 1 ? file.height - 1 - y : y;
        if (target >= height)
            continue;
        auto* dst = static_cast<BYTE*>(CorImgGetRowPtr(area.get(), target));
        if (!dst)
            throw Failure {kBadImage};
        if (bilevel) {
            // Delivered as bytes 0 and 255; the image holds bits, 1 white.
            std::memset(dst, 0, static_cast<size_t>(lineBytes));
            // The line was cleared first, so only white pixels need a bit: x = 9 sets 0x40 in byte
            // 1.
            for (LONG x = 0; x < width && x < rowBytes; ++x)
                if (row[size_t(x)])
                    dst[x >> 3] |= BYTE(0x80 >> (x & 7));
        } else {
            std::memcpy(dst, row.data(), static_cast<size_t>(lineBytes));
        }
    }
}

// The pixels must come first, because the image may not exist until readPixelStream has created
// it. A frame without a property record is normal.
void readFrameStorage(vtstg::Storage& st, CORIMG& image, int frame, bool& lossy)
{
    readPixelStream(st, image, frame, lossy);
    std::vector<uint8_t> record;
    if (readStream(st, "FrameProperties", record))
        applyFrameProperties(image, frame, record);
}

// Groups of optional information: each stops at its first failing stream.
void readImageInfo(vtstg::Storage& st, CORIMG image)
{
    // Failures end here, so damaged optional information cannot undo a load that already has its
    // pixels. What was applied before the failure stays in force.
    try {
        std::vector<uint8_t> bytes;
        if (!readStream(st, "ImageInfo", bytes))
            return;
        ws::ImageHead head;
        std::string texts[4];
        if (!ws::parseImageInfo(bytes, head, texts))
            return;
        const int codes[4] = {COR_CTL_SET_TITLE, COR_CTL_SET_COMMENT, COR_CTL_SET_AUTHOR, COR_CTL_SET_DATE};
        // An empty text is not set, so an image that is being loaded into keeps its own text in
        // that place.
        for (int i = 0; i < 4; ++i)
            if (!texts[i].empty())
                CorImgControl(image, codes[i], 0, 0, const_cast<char*>(texts[i].c_str()));
        const LONG cls = imageClass(image);
        if (const int channels = responseChannels(cls); channels > 0) {
            if (!readStream(st, "ImageResponse", bytes) || bytes.size() < ws::kResponseSize * size_t(channels))
                return;
            // Trimmed to the exact size, because writeImageInfo takes the kept block back only
            // when its size matches the channel count.
            bytes.resize(ws::kResponseSize * size_t(channels));
            for (int c = 0; c < channels; ++c) {
                COR_DISPLAY_RECORD* core = nullptr;
                if (CorImgControl(image, COR_CTL_DISPLAY_RECORD, c, 0, &core) != 0 || !core)
                    continue;
                const uint8_t* r = &bytes[ws::kResponseSize * size_t(c)];
                // Written straight into the core's own record through the pointer it returned,
                // hence the redraw request afterwards. Bytes 2C 01 give a brightness of 0x012C, or
                // 300.
                core->brightness = WORD(r[0] | r[1] << 8);
                core->contrast = WORD(r[2] | r[3] << 8);
                core->gamma = WORD(r[4] | r[5] << 8);
            }
            CorImgSetLocalData(image, bytes.data(), static_cast<LONG>(bytes.size()), kTagResponseRecords, -1);
            CorImgControl(image, COR_CTL_REDRAW, 0, 0, nullptr);
        }
        // The bytes are passed on as a structure, so a stream of another size is ignored.
        if (readStream(st, "ImageDisplayRange", bytes) && bytes.size() == sizeof(COR_DISPLAY_RANGE))
            CorImgControl(image, COR_CTL_SET_DISPLAY_RANGE, 0, 0, bytes.data());
        if (cls == IMC_FLOAT) {
            if (!readStream(st, "ImageFloatRange", bytes) || bytes.size() != 2 * sizeof(double))
                return;
            CorImgControl(image, COR_CTL_SET_INTENSITY_RANGE, 0, 0, bytes.data());
        }
        if (readStream(st, "ImagePseudoColor", bytes) && bytes.size() == kLutBytes)
            setLut(image, -1, bytes.data());
    } catch (const Failure&) {
    }
}

// The bits of a memory metafile; empty when there is none.
std::vector<uint8_t> metafileBits(HMETAFILE metafile)
{
    // Takes over the metafile: a non-null handle is deleted here, whether or not its bits could be
    // fetched, and callers must not use it again. If the second call delivers a different size
    // than the first announced, the result is empty.
    std::vector<uint8_t> bits;
    if (!metafile)
        return bits;
    const UINT size = GetMetaFileBitsEx(metafile, 0, nullptr);
    if (size > 0) {
        bits.resize(size);
        if (GetMetaFileBitsEx(metafile, size, bits.data()) != size)
            bits.clear();
    }
    DeleteMetaFile(metafile);
    return bits;
}

// A lossy workspace keeps a picture of the overlays, which its JPEG pixels
// cannot: the picture read with the image when there is one, else what the
// tools draw into a metafile when asked (tool event 2019 through the main
// program).  Nothing is written when no tool drew anything.
void writeOverlay(HWND window, vtstg::Storage& st, CORIMG image)
{
    // Bits kept from loading win over asking the tools, and in that case no message is sent.
    LONG kept = 0;
    if (CorImgGetDataSize(image, kTagOverlayBits, &kept) == 0 && kept > 0) {
        std::vector<uint8_t> bits(static_cast<size_t>(kept));
        if (CorImgGetData(image, kTagOverlayBits, bits.data()) == 0) {
            writeStream(st, "ImageOverlay", bits.data(), bits.size());
            return;
        }
    }
    if (!window || !IsWindow(window))
        return;
    // Even a blank metafile has a header, so its bits are not empty. One is made for comparison,
    // and the tools' picture is stored only if it is larger than that.
    const std::vector<uint8_t> empty = metafileBits(CloseMetaFile(CreateMetaFile(nullptr)));
    HDC dc = CreateMetaFile(nullptr);
    if (!dc)
        return;
    // The receiver gets the address of this local block, so it is good only during the call;
    // SendMessage returns after the window has handled it. The field order is part of the message
    // and must stay.
    struct {
        WORD event;
        WORD unused;
        DWORD zero;
        HDC dc;
    } block {TE_DRAW_OVERLAY, 0, 0, dc};
    SendMessage(window, MSG_APP_REQUEST, REQ_NOTIFY_2012, reinterpret_cast<LPARAM>(&block));
    // Closing turns the drawing context into a metafile, so this has to wait until the tools have
    // drawn, and `dc` is no longer usable afterwards.
    const std::vector<uint8_t> bits = metafileBits(CloseMetaFile(dc));
    if (!bits.empty() && bits.size() > empty.size())
        writeStream(st, "ImageOverlay", bits.data(), bits.size());
}

void readOverlay(vtstg::Storage& st, CORIMG image)
{
    try {
        std::vector<uint8_t> bytes;
        // The core takes sizes as a signed LONG, hence the upper limit.
        if (!readStream(st, "ImageOverlay", bytes) || bytes.empty() || bytes.size() > 0x7FFFFFFF)
            return;
        CorImgSetLocalData(image, bytes.data(), static_cast<LONG>(bytes.size()), kTagOverlayBits, -1);
        // The picture's bits, kept as they are for whoever draws them.
        void* copy = CorImgAlloc(COR_MEM_FIXED, static_cast<DWORD>(bytes.size()));
        if (!copy)
            return;
        std::memcpy(copy, bytes.data(), bytes.size());
        // Stores the pointer itself, not the bits behind it. On success the memory stays with the
        // image; on failure nothing refers to it, so it is freed here.
        if (CorImgSetData(image, &copy, sizeof copy, COR_TAG_MEMORY_PTR) != 0)
            CorImgFreeMem(copy);
    } catch (const Failure&) {
    }
}

void readFrameRate(vtstg::Storage& st, CORIMG image)
{
    try {
        std::vector<uint8_t> bytes;
        if (readStream(st, "FrameRate", bytes) && bytes.size() == 4)
            CorImgSetData(image, bytes.data(), 4, kTagFrameRate);
    } catch (const Failure&) {
    }
}

// Describes one step of a transfer to the tools. `perFrame` is set for the message that follows a
// frame's pixels and clear for the last one, sent when the image-wide streams are done. The handle
// is the root and not the frame's sub-storage; it is lent, so the storage has to stay open until
// the announcement returns.
DOCFILEIO docRecord(
    HWND window, vtstg::Storage* root, bool writing, bool lossy, CORIMG image, LONG docId, bool perFrame, LONG frame)
{
    DOCFILEIO record {};
    record.window = window;
    record.handle = root;
    record.writing = writing ? 1 : 0;
    record.option = lossy ? 1 : 0;
    record.image = image;
    record.docId = docId;
    record.perFrame = perFrame ? 1 : 0;
    record.frame = frame;
    return record;
}

// The library's message for a failure code; 0x4000 marks a save.
void showWorkspaceError(HWND window, int code, const char* path)
{
    // The save mark is masked off, so a cancelled save and a cancelled load are both recognised;
    // the mark then just picks the wording.
    if ((code & ~0x4000) == kCancelled) {
        const std::string op = (code & 0x4000) ? "Saving " : "Loading ";
        showError(window, op + (path ? path : "") + " was cancelled. (20)");
        return;
    }
    showFileLibError(window, code, path);
}

void announce(HWND window, DOCFILEIO record)
{
    announceDocFileIo(window, DOCFILEIO_WORKSPACE, record);
}

} // namespace

// Builds the storage step by step and makes it final with commit at the end. A Failure on the way
// drops the storage, shows the message and returns STDFILE_CANNOT_OPEN, for a cancelled save too.
// Zero means saved.
int saveWorkspaceFile(HWND window, SaveRequest& request, CORIMG image, ProgressCallback progress)
{
    std::string path = request.Path;
    // The storage gets a path with forward slashes, while messages show the path as the caller
    // gave it.
    for (char& c : path)
        if (c == '\\')
            c = '/';
    std::string error;
    auto root = vtstg::Storage::create(path, &error);
    if (!root) {
        showFileLibError(window, kCannotOpen | 0x4000, request.Path);
        return STDFILE_CANNOT_OPEN;
    }
    const bool lossy = request.Option == CORFFL_COMP_JPEG;
    try {
        // The frame range when it is on, else the current frame.
        COR_FRAME_RANGE range {};
        LONG first = 0, count = 1;
        // A range that is on but holds one frame is saved in the single-image form, without
        // sub-storages. If the range is off or empty, the current frame is taken.
        if (CorImgControl(image, COR_CTL_FRAME_RANGE, 0, 0, &range) == 0 && range.on && range.count > 0) {
            first = range.first;
            count = range.count;
        } else {
            CorImgControl(image, COR_CTL_CURRENT_FRAME, 0, 0, &first);
        }
        const std::vector<uint8_t> contents = ws::buildContents(count > 1 ? static_cast<uint32_t>(count) : 0);
        writeStream(*root, "CONTENTS", contents.data(), contents.size());
        if (progress) {
            const std::string text = "Saving\n" + fileNameOnly(path);
            progress(PROGRESS_BEGIN, 0, 0, reinterpret_cast<LPARAM>(text.c_str()));
        }
        ws::ImageHead head, frameHead;
        if (count > 1) {
            // Keeps the progress positions within the 16 bits that progressCancelled passes. For
            // 100000 frames the divisor is 131999 / 32000 = 4, so the range is 25000 and the
            // positions run from 0 to 24999.
            const LONG divisor = count < 32000 ? 1 : (count + 31999) / 32000;
            if (progress)
                progress(PROGRESS_RANGE, 0, count / divisor, 0);
            WORD size[2] = {};
            CorImgControl(image, COR_CTL_SIZE, 0, 0, size);
            uint8_t info[16] = {};
            // Width, height and class, low byte first, fill six of the 16 bytes and the others
            // stay zero. This is the class of the image in memory, which a lossy pixel stream does
            // not share when its samples were converted.
            const uint16_t fields[3] = {size[0], size[1], static_cast<uint16_t>(imageClass(image))};
            for (int i = 0; i < 3; ++i) {
                info[2 * i] = uint8_t(fields[i]);
                info[2 * i + 1] = uint8_t(fields[i] >> 8);
            }
            writeStream(*root, "FrameInfo", info, sizeof info);
            for (LONG i = 0; i < count; ++i) {
                if (progressCancelled(progress, i / divisor))
                    throw Failure {kCancelled};
                auto sub = root->createStorage(frameStorageName(static_cast<uint32_t>(i)));
                if (!sub)
                    throw Failure {kCannotOpen};
                // The first frame's head goes on to ImageInfo; the heads of later frames are
                // filled and not used.
                writeFrameStorage(*sub, image, first + i, lossy, i == 0 ? head : frameHead);
                // Closes the frame's storage before the tools are told, as they are handed the
                // root that contains it.
                sub.reset();
                announce(window, docRecord(window, root.get(), true, lossy, image, request.DocId, true, i));
            }
        } else {
            writeFrameStorage(*root, image, first, lossy, head);
            announce(window, docRecord(window, root.get(), true, lossy, image, request.DocId, true, -1));
        }
        writeImageInfo(*root, image, lossy, head);
        if (lossy)
            writeOverlay(window, *root, image);
        if (count > 1) {
            LONG size = 0;
            BYTE rate[4] = {};
            if (CorImgGetDataSize(image, kTagFrameRate, &size) == 0 && size == 4
                && CorImgGetData(image, kTagFrameRate, rate) == 0)
                writeStream(*root, "FrameRate", rate, sizeof rate);
        }
        // Tools now write their own streams.
        announce(window, docRecord(window, root.get(), true, lossy, image, request.DocId, false, -1));
        if (progress)
            progress(PROGRESS_END, 0, 0, 0);
        // Comes after the last announcement, so that the streams written by the tools are
        // committed with the rest.
        if (!root->commit())
            throw Failure {kWriteFailure};
    } catch (const Failure& failure) {
        if (progress)
            progress(PROGRESS_END, 0, 0, 0);
        root.reset(); // a dropped storage removes its partial file
        showWorkspaceError(window, failure.code | 0x4000, request.Path);
        return STDFILE_CANNOT_OPEN;
    }
    // A lossy file does not hold the exact pixels, so the image still counts as modified after
    // such a save.
    if (!lossy)
        CorImgControl(image, COR_CTL_SET_MODIFIED, 0, 0, nullptr);
    return 0;
}

// Only opens the file; loadWorkspaceStorage does the reading and also accepts a storage that is
// already open.
int loadWorkspaceFile(HWND window, LoadRequest& request, int targetImage, ProgressCallback progress)
{
    std::string path = request.Path;
    for (char& c : path)
        if (c == '\\')
            c = '/';
    auto root = vtstg::Storage::open(path);
    if (!root) {
        showFileLibError(window, kCannotOpen, request.Path);
        return STDFILE_CANNOT_OPEN;
    }
    return loadWorkspaceStorage(window, std::move(root), request, targetImage, progress);
}

// Takes over the open storage and returns the handle of the loaded image. A negative `targetImage`
// asks for a new image, otherwise the given one is overwritten in place. Cancelling returns
// STDFILE_FAILED without a message; other failures give STDFILE_CANNOT_OPEN.
int loadWorkspaceStorage(
    HWND window, std::unique_ptr<vtstg::Storage> root, LoadRequest& request, int targetImage, ProgressCallback progress)
{
    const std::string path = request.Path;
    // Set only for an image made here. The failure path frees that one and leaves the caller's
    // target image alone.
    CORIMG created = -1;
    bool lossy = false;
    try {
        std::vector<uint8_t> bytes;
        ws::Contents contents;
        if (!readStream(*root, "CONTENTS", bytes) || !ws::parseContents(bytes, contents))
            throw Failure {kReadFailure};
        if (progress) {
            const std::string text = "Loading\n" + fileNameOnly(path);
            progress(PROGRESS_BEGIN, 0, 0, reinterpret_cast<LPARAM>(text.c_str()));
        }
        CORIMG image = targetImage;
        if (contents.frames > 1) {
            const LONG total = static_cast<LONG>(std::min<uint32_t>(contents.frames, 0x7FFFFFFF));
            LONG first = 0, count = total;
            if (targetImage < 0 && request.FirstFrame >= 0 && request.FrameCount != -1) {
                first = request.FirstFrame;
                // A count of -2 means up to the end, and -1 skips this branch and loads all
                // frames. With 50 frames and a first frame of 10, -2 gives 40, while 45 is refused
                // because only 40 remain. Comparing with `total - first` avoids a sum that could
                // overflow.
                count = request.FrameCount == -2 ? total - first : request.FrameCount;
                if (first >= total || count < 1 || count > total - first) {
                    showError(window,
                        "The frames asked for lie beyond the " + std::to_string(total) + " frames of "
                            + std::string(request.Path) + ".");
                    // The message above has been shown; code 0 carries out the cleanup without
                    // another one.
                    throw Failure {0};
                }
            }
            if (!readStream(*root, "FrameInfo", bytes) || bytes.size() < 16)
                throw Failure {kReadFailure};
            const LONG width = bytes[0] | bytes[1] << 8, height = bytes[2] | bytes[3] << 8;
            const LONG cls = bytes[4] | bytes[5] << 8;
            if (width == 0 || height == 0)
                throw Failure {kBadImage};
            // Frames are made only for sub-storages that are there.
            if (!root->openStorage(frameStorageName(static_cast<uint32_t>(first + count - 1))))
                throw Failure {kCannotOpen};
            if (image < 0) {
                // The pixel streams hold the class (a lossy workspace keeps
                // 8-bit samples whatever the image was): the first frame
                // decides it.
                auto sub = root->openStorage(frameStorageName(static_cast<uint32_t>(first)));
                if (!sub)
                    throw Failure {kCannotOpen};
                readFrameStorage(*sub, created, 0, lossy);
                image = created;
                // Reading the first frame created an image of one frame, so a sequence of 50 needs
                // 49 more before the loop can fill them.
                if (count > 1 && CorImgInsertFrames(image, -1, count - 1, 0) != 0)
                    throw Failure {kNoMemory};
            } else {
                if (imageClass(image) != cls)
                    throw Failure {kBadImage};
                CorImgDeleteData(image, -913);
                LONG have = 0;
                CorImgControl(image, COR_CTL_FRAME_COUNT, 0, 0, &have);
                // No frames are added to an existing image: 50 stored frames loaded into an image
                // of 30 fill those 30.
                count = std::min(count, have);
            }
            const LONG divisor = count < 32000 ? 1 : (count + 31999) / 32000;
            if (progress)
                progress(PROGRESS_RANGE, 0, count / divisor, 0);
            for (LONG i = 0; i < count; ++i) {
                if (progressCancelled(progress, i / divisor))
                    throw Failure {kCancelled};
                // In a new image frame 0 has been read already, so the loop only announces it. In
                // an existing image it is read here like the others.
                if (i > 0 || created < 0) {
                    auto sub = root->openStorage(frameStorageName(static_cast<uint32_t>(first + i)));
                    if (!sub)
                        throw Failure {kCannotOpen};
                    bool frameLossy = false;
                    readFrameStorage(*sub, image, i, frameLossy);
                    lossy = lossy || frameLossy;
                }
                announce(window, docRecord(window, root.get(), false, lossy, image, 0, true, i));
            }
            // The range of a new sequence spans the frames just loaded. saveWorkspaceFile goes by
            // this range when it chooses what to write.
            if (targetImage < 0 && count > 1) {
                COR_FRAME_RANGE fr {0, count, 1};
                CorImgControl(image, COR_CTL_SET_FRAME_RANGE, 0, 0, &fr);
            }
        } else {
            if (image >= 0)
                CorImgDeleteData(image, -913);
            readFrameStorage(*root, image, 0, lossy);
            // Noted only for a new image, so that a later failure never frees the caller's target.
            if (targetImage < 0)
                created = image;
            announce(window, docRecord(window, root.get(), false, lossy, image, 0, true, 0));
        }
        // Needs the finished image, since its class decides which streams are expected. The root
        // stays open until the tools have been told.
        readImageInfo(*root, image);
        readOverlay(*root, image);
        if (contents.frames > 1)
            readFrameRate(*root, image);
        // Tools now read their own streams.
        announce(window, docRecord(window, root.get(), false, lossy, image, 0, false, -1));
        if (progress)
            progress(PROGRESS_END, 0, 0, 0);
        root.reset();
        CorImgControl(image, COR_CTL_SET_FILE_NAME, 0, 0, const_cast<char*>(request.Path));
        const std::string format = std::string("VTW,") + (lossy ? "8" : "6");
        CorImgControl(image, COR_CTL_SET_FORMAT, 0, 0, const_cast<char*>(format.c_str()));
        // Cleared after the steps above have set data and texts, so a freshly loaded image starts
        // out as unmodified.
        CorImgControl(image, COR_CTL_SET_MODIFIED, 0, 0, nullptr);
        if (targetImage >= 0)
            CorImgControl(image, COR_CTL_REDRAW, 0, 0, nullptr);
        return image;
    } catch (const Failure& failure) {
        if (progress)
            progress(PROGRESS_END, 0, 0, 0);
        if (created >= 0)
            CorImgFree(created);
        if (failure.code == kCancelled)
            return STDFILE_FAILED;
        if (failure.code)
            showWorkspaceError(window, failure.code, request.Path);
        return STDFILE_CANNOT_OPEN;
    }
}

} // namespace stdfile

using namespace stdfile;

VT_EXPORT LONG IsWorkspaceFile(LPCSTR path)
try {
    if (!path)
        return 0;
    // Storage::open looks at the signature before anything else.
    auto root = vtstg::Storage::open(path);
    // ImageInfo lies in the root for single images and sequences alike, so its presence tells a
    // workspace from other compound files.
    return root && root->openStream("ImageInfo") ? 1 : 0;
}
VT_EXPORT_GUARD(0)

VT_EXPORT LONG IsWorkspaceSequence(LPCSTR path)
try {
    if (!path)
        return 0;
    auto root = vtstg::Storage::open(path);
    if (!root)
        return 0;
    std::vector<uint8_t> bytes;
    ws::Contents contents;
    if (!readStream(*root, "CONTENTS", bytes) || !ws::parseContents(bytes, contents))
        return 0;
    return contents.frames > 1 ? 1 : 0;
}
// readStream can throw a Failure that nothing in the function body catches, so the handler
// supplied here is what deals with a damaged CONTENTS stream.
VT_EXPORT_GUARD(0)

namespace stdfile {

// Returned by reference so that a caller can set the frame to preview. The value is shared by the
// whole process and is not checked here; LoadWorkspacePreview brings it into range.
LONG& workspacePreviewFrame()
{
    static LONG frame = 0;
    return frame;
}

} // namespace stdfile

// Works from the CONTENTS and ImageInfo streams alone and decodes no pixels. The caller's record
// is written only after both have been read and parsed, so it is unchanged when 0 is returned for
// a failure there.
VT_EXPORT LONG GetWorkspaceFileInfo(HWND mainWindow, LPCSTR path, ImageInfoRecord* info)
try {
    const HWND window = libraryWindow(mainWindow);
    if (!path || !info)
        return 0;
    auto root = vtstg::Storage::open(path);
    if (!root) {
        showFileLibError(window, kCannotOpen, path);
        return 0;
    }
    std::vector<uint8_t> bytes;
    ws::Contents contents;
    ws::ImageHead head;
    std::string texts[4];
    try {
        if (!readStream(*root, "CONTENTS", bytes) || !ws::parseContents(bytes, contents)
            || !readStream(*root, "ImageInfo", bytes) || !ws::parseImageInfo(bytes, head, texts)) {
            showFileLibError(window, kReadFailure, path);
            return 0;
        }
    } catch (const Failure& failure) {
        showFileLibError(window, failure.code, path);
        return 0;
    }
    *info = ImageInfoRecord {};
    info->width = head.width;
    info->height = head.height;
    info->imageClass = head.imageClass;
    info->bits = head.bits;
    info->fileName = path;
    // The stored value is unsigned with 32 bits; the cap keeps a large one from turning negative
    // as a LONG.
    const LONG dpiX = static_cast<LONG>(std::min<uint32_t>(head.dpiX, 0x7FFFFFFF));
    const LONG dpiY = static_cast<LONG>(std::min<uint32_t>(head.dpiY, 0x7FFFFFFF));
    info->dpiX = dpiX;
    info->dpiY = dpiY;
    info->resX = info->resXOrig = DpmFromDpi(dpiX);
    info->resY = info->resYOrig = DpmFromDpi(dpiY);
    info->resYKnown = 1;
    switch (head.imageClass) {
    case IMC_BILEVEL:
        info->rangeMax = 1;
        break;
    case IMC_GRAY12:
    case IMC_RGB36:
        info->rangeMax = 4095;
        break;
    case IMC_GRAY16:
    case IMC_RGB48:
        info->rangeMax = 65535;
        break;
    // Covers the 8-bit classes, and floats as well.
    default:
        info->rangeMax = 255;
        break;
    }
    // Title, description, artist and date as stored, each cut to its field.
    char* fields[4] = {info->title, info->comment, info->artist, info->date};
    const size_t sizes[4] = {sizeof info->title, sizeof info->comment, sizeof info->artist, sizeof info->date};
    for (int i = 0; i < 4; ++i) {
        // One byte is kept for the terminator, so a field of 32 bytes, for example, shows at most
        // 31 characters.
        const size_t n = std::min(texts[i].size(), sizes[i] - 1);
        std::memcpy(fields[i], texts[i].data(), n);
        fields[i][n] = '\0';
    }
    info->currentFrame = 0;
    // A single image is saved with a frame count of 0 in CONTENTS and is reported as one frame.
    info->frameCount = static_cast<LONG>(std::min<uint32_t>(std::max<uint32_t>(contents.frames, 1), 0x7FFFFFFF));
    return 1;
}
VT_EXPORT_GUARD(0)

VT_EXPORT LONG LoadWorkspacePreview(HWND dialog, LPCSTR path, HDC dc, LONG x, LONG y, LONG width, LONG height)
try {
    const HWND window = libraryWindow(dialog);
    if (!path || width <= 0 || height <= 0)
        return STDFILE_FAILED;
    auto root = vtstg::Storage::open(path);
    if (!root) {
        showFileLibError(window, kCannotOpen, path);
        return STDFILE_FAILED;
    }
    CORIMG image = -1;
    // Refers to the variable and not to a copy, because the handle is set later, inside
    // readPixelStream. The image is thus freed on the exits by return and by exception alike.
    struct Freer {
        CORIMG& image;
        ~Freer()
        {
            if (image >= 0)
                CorImgFree(image);
        }
    } freer {image};
    try {
        std::vector<uint8_t> bytes;
        ws::Contents contents;
        if (!readStream(*root, "CONTENTS", bytes) || !ws::parseContents(bytes, contents))
            return STDFILE_FAILED;
        std::unique_ptr<vtstg::Storage> frameStorage;
        vtstg::Storage* pixels = root.get();
        if (contents.frames > 1) {
            const LONG last = static_cast<LONG>(std::min<uint32_t>(contents.frames, 0x7FFFFFFF)) - 1;
            // In a file of 10 frames, a requested frame of 25 shows the last one, 9, and a
            // negative one shows the first.
            const LONG frame = std::clamp<LONG>(workspacePreviewFrame(), 0, last);
            frameStorage = root->openStorage(frameStorageName(static_cast<uint32_t>(frame)));
            if (!frameStorage)
                return STDFILE_FAILED;
            pixels = frameStorage.get();
        }
        // Looks for a pixel stream beforehand, so that a workspace without one fails silently;
        // readPixelStream would throw and a message would appear.
        if (!pixels->openStream("ImageTIFF") && !pixels->openStream("ImageJPEG"))
            return STDFILE_FAILED;
        bool lossy = false;
        readPixelStream(*pixels, image, 0, lossy);
        // The display range, intensity range and pseudo-colour table of the
        // workspace make the picture's display table.
        readImageInfo(*root, image);
    } catch (const Failure& failure) {
        if (failure.code == kNoMemory)
            return STDFILE_FAILED;
        showFileLibError(window, failure.code, path);
        return 0;
    }
    const LONG cls = imageClass(image);
    WORD size[2] = {};
    CorImgControl(image, COR_CTL_SIZE, 0, 0, size);
    std::vector<BYTE> table;
    LONG tableBytes = 0;
    // The size of the table depends on the image, so it is asked for first. If either call fails
    // the table stays empty and DisplayLineOpen is given a null pointer in its place.
    if (CorImgControl(image, COR_CTL_TABLE_BYTES, 0, 0, &tableBytes) == 0 && tableBytes > 0) {
        table.resize(static_cast<size_t>(tableBytes));
        if (CorImgControl(image, COR_CTL_DISPLAY_TABLE, 0, 0, table.data()) != 0)
            table.clear();
    }
    BYTE palette[768] = {};
    const bool havePalette = cls == IMC_PALETTE && CorImgControl(image, COR_CTL_PALETTE, 0, 0, palette) == 0;
    DisplayLineHandle line = DisplayLineOpen(dc, static_cast<int>(cls), size[0], x, y, x + width, y + height,
        table.empty() ? nullptr : table.data(), havePalette ? palette : nullptr);
    if (!line)
        return STDFILE_FAILED;
    corimg::AreaOwner area(CorImgOpenArea(image, COR_ACCESS_READ, nullptr));
    if (area) {
        // Output line l shows source row l x rows / height: rows are skipped
        // when shrinking and drawn again when enlarging.
        for (LONG l = 0; l < height; ++l) {
            const LONG source = static_cast<LONG>(int64_t(l) * size[1] / height);
            if (const void* row = CorImgGetRowPtr(area.get(), static_cast<int>(source)))
                DisplayLine(line, row, static_cast<int>(l));
        }
    }
    // Reached even when the pixel area could not be opened, so the display handle is released in
    // that case too.
    DisplayLineClose(line);
    return 0;
}
VT_EXPORT_GUARD(STDFILE_FAILED)
