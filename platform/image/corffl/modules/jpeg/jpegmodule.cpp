// The JPEG format module of CORFFL32, on libjpeg-turbo, with the EXIF block
// read through libexif.
//
// Reading decodes scanlines straight into the caller's buffer (grey one
// byte a pixel, colour R,G,B); CMYK and YCCK files are converted to RGB a
// row at a time.  Before anything is decoded the image must fit the core's
// memory limit, and libjpeg's own memory is capped at the same limit, so a
// small file that declares a huge image fails cleanly.
//
// Writing collects nothing: each row goes straight to the compressor,
// which starts at the first row so that quality, resolution and comment
// given before it count.
//
// libjpeg reports errors through a callback that must not return: it
// jumps back to the setjmp of the call in progress.  The functions that
// hold a setjmp keep only plain data on their frames.
#include "corffl_module.h"
#include "../kit/pxflimit.h"

#include "corimg.h"

#include <libexif/exif-data.h>
#include <libexif/exif-loader.h>

#include <algorithm>
#include <csetjmp>
#include <cstdlib>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <vector>

#include <jpeglib.h>
#include <jerror.h>

namespace {

constexpr int kExifMarker = JPEG_APP0 + 1;
// Corrupt data makes libjpeg warn and go on; this many warnings end the
// read (a damaged file must not decode garbage for minutes).
constexpr long kMaxWarnings = 1000;

struct ErrorManager {
    jpeg_error_mgr pub;
    jmp_buf jump;
    long warnings;
};

void onError(j_common_ptr cinfo)
{
    auto* err = reinterpret_cast<ErrorManager*>(cinfo->err);
    std::longjmp(err->jump, 1);
}

void onMessage(j_common_ptr cinfo, int level)
{
    auto* err = reinterpret_cast<ErrorManager*>(cinfo->err);
    // A file that ends early is missing rows (baseline) or the scans that
    // refine every row (progressive, whose scans are all read before the
    // first row): libjpeg would fill the gap and go on as if it were whole.
    if (level < 0 && err->pub.msg_code == JWRN_JPEG_EOF)
        std::longjmp(err->jump, 1);
    if (level < 0 && ++err->warnings > kMaxWarnings)
        std::longjmp(err->jump, 1);
}

void onOutput(j_common_ptr)
{
}

struct JpegFile {
    bool writing = false;
    FILE* fp = nullptr;
    ErrorManager err {};
    jpeg_decompress_struct in {};
    jpeg_compress_struct out {};
    bool created = false;
    bool started = false; // decompress or compress started
    // ---- reading
    int components = 0; // delivered: 1 grey, 3 RGB
    bool cmyk = false;  // stored as CMYK or YCCK, converted to RGB
    bool invertedCmyk = false;
    std::vector<uint8_t> cmykRow;
    ExifData* exif = nullptr;
    std::string comment;
    uint16_t densityUnit = 0, densityX = 0, densityY = 0;
    // ---- writing
    CorFflFile record {};
    int quality = 75;
    LONG dpiX = 0, dpiY = 0;
    std::string writeComment;
    std::string writeTexts[4]; // EXIF texts: description, software, artist, date
    uint32_t rowsWritten = 0;

    ~JpegFile()
    {
        if (exif)
            exif_data_unref(exif);
        if (created) {
            if (writing)
                jpeg_destroy_compress(&out);
            else
                jpeg_destroy_decompress(&in);
        }
        if (fp)
            std::fclose(fp);
    }
};

void setupErrors(JpegFile& f)
{
    jpeg_std_error(&f.err.pub);
    f.err.pub.error_exit = onError;
    f.err.pub.emit_message = onMessage;
    f.err.pub.output_message = onOutput;
    f.err.warnings = 0;
}

// ---------------------------------------------------------------- reading

// Header and decompression start; 0 or a CORFFL_ERR_ code.
LONG startReading(JpegFile& f, uint64_t fileSize)
{
    if (setjmp(f.err.jump))
        return CORFFL_ERR_CORRUPT;
    f.in.err = &f.err.pub;
    jpeg_create_decompress(&f.in);
    f.created = true;
    f.in.mem->max_memory_to_use = static_cast<long>(std::min<uint64_t>(pxf::byteLimit(), LONG_MAX));
    jpeg_stdio_src(&f.in, f.fp);
    jpeg_save_markers(&f.in, kExifMarker, 0xFFFF);
    jpeg_save_markers(&f.in, JPEG_COM, 0xFFFF);
    if (jpeg_read_header(&f.in, TRUE) != JPEG_HEADER_OK)
        return CORFFL_ERR_BAD_HEADER;
    const uint64_t w = f.in.image_width, h = f.in.image_height;
    if (w == 0 || h == 0)
        return CORFFL_ERR_BAD_SIZE;
    if (f.in.num_components == 1) {
        f.in.out_color_space = JCS_GRAYSCALE;
        f.components = 1;
    } else if (f.in.num_components == 3) {
        f.in.out_color_space = JCS_RGB;
        f.components = 3;
    } else if (f.in.num_components == 4 && (f.in.jpeg_color_space == JCS_CMYK || f.in.jpeg_color_space == JCS_YCCK)) {
        f.in.out_color_space = JCS_CMYK;
        f.components = 3;
        f.cmyk = true;
        // Adobe's writers store CMYK inverted; the marker says so.
        f.invertedCmyk = f.in.saw_Adobe_marker;
    } else {
        return CORFFL_ERR_CORE_UNSUPPORTED;
    }
    // The decoded image, and what libjpeg keeps of it (a progressive file
    // holds every coefficient: two bytes a sample), must be affordable.
    const uint64_t samples = w * h * uint64_t(f.in.num_components);
    if (samples > pxf::byteLimit() || (f.in.progressive_mode && samples * 2 > pxf::byteLimit()))
        return CORFFL_ERR_BAD_SIZE;
    // Even an all-flat image costs a few bits per 8 x 8 block of every
    // component; a file far too short for its blocks is damaged.
    const uint64_t blocks = ((w + 7) / 8) * ((h + 7) / 8);
    if (!f.in.progressive_mode && fileSize * 8 * 64 < blocks)
        return CORFFL_ERR_CORRUPT;
    f.densityUnit = f.in.saw_JFIF_marker ? f.in.density_unit : 0;
    f.densityX = f.in.X_density;
    f.densityY = f.in.Y_density;
    for (jpeg_saved_marker_ptr m = f.in.marker_list; m; m = m->next) {
        if (m->marker == kExifMarker && !f.exif && m->data_length > 6 && std::memcmp(m->data, "Exif\0\0", 6) == 0)
            f.exif = exif_data_new_from_data(m->data, m->data_length);
        else if (m->marker == JPEG_COM && f.comment.empty())
            f.comment.assign(reinterpret_cast<const char*>(m->data),
                strnlen(reinterpret_cast<const char*>(m->data), m->data_length));
    }
    if (f.cmyk)
        f.cmykRow.resize(size_t(w) * 4);
    jpeg_start_decompress(&f.in);
    f.started = true;
    return 0;
}

LONG readScanlines(JpegFile& f, uint8_t* out, LONG rows, size_t rowBytes)
{
    if (setjmp(f.err.jump))
        return CORFFL_ERR_CORRUPT;
    for (LONG r = 0; r < rows; ++r) {
        JSAMPROW row = f.cmyk ? f.cmykRow.data() : out + size_t(r) * rowBytes;
        if (jpeg_read_scanlines(&f.in, &row, 1) != 1)
            return CORFFL_ERR_CORRUPT;
        if (f.cmyk) {
            uint8_t* dst = out + size_t(r) * rowBytes;
            const uint8_t* src = f.cmykRow.data();
            const uint32_t w = f.in.output_width;
            for (uint32_t x = 0; x < w; ++x) {
                unsigned c = src[4 * x], m = src[4 * x + 1], y = src[4 * x + 2], k = src[4 * x + 3];
                if (!f.invertedCmyk) {
                    c = 255 - c;
                    m = 255 - m;
                    y = 255 - y;
                    k = 255 - k;
                }
                // Inverted values: c is 255 - cyan, so red = c * (255 - black) / 255.
                dst[3 * x] = uint8_t((c * k + 127) / 255);
                dst[3 * x + 1] = uint8_t((m * k + 127) / 255);
                dst[3 * x + 2] = uint8_t((y * k + 127) / 255);
            }
        }
    }
    return 0;
}

size_t deliveredRowBytes(const JpegFile& f)
{
    return size_t(f.in.output_width) * size_t(f.components);
}

LONG readRows(void* state, CorFflFile*, void* buffer, LONG rows)
{
    auto& f = *static_cast<JpegFile*>(state);
    if (f.writing || !f.started)
        return CORFFL_ERR_PARAMETER;
    if (uint64_t(f.in.output_scanline) + uint64_t(rows) > f.in.output_height)
        return CORFFL_ERR_READ;
    return readScanlines(f, static_cast<uint8_t*>(buffer), rows, deliveredRowBytes(f));
}

LONG seekRow(void* state, CorFflFile*, LONG row)
{
    auto& f = *static_cast<JpegFile*>(state);
    if (f.writing || !f.started || uint32_t(row) >= f.in.output_height)
        return CORFFL_ERR_SEEK;
    // JPEG rows decode in order: rows ahead are skipped by decoding them.
    if (uint32_t(row) < f.in.output_scanline)
        return CORFFL_ERR_SEEK;
    std::vector<uint8_t> scratch(deliveredRowBytes(f));
    while (f.in.output_scanline < uint32_t(row))
        if (LONG rc = readScanlines(f, scratch.data(), 1, scratch.size()); rc != 0)
            return rc;
    return 0;
}

// ---------------------------------------------------------------- EXIF

ExifEntry* exifEntry(const JpegFile& f, LONG ifd, LONG tag)
{
    if (!f.exif || ifd < 0 || ifd >= EXIF_IFD_COUNT)
        return nullptr;
    return exif_content_get_entry(f.exif->ifd[ifd], static_cast<ExifTag>(tag));
}

// A text of IFD 0 (description, software, artist, date), else null.
ExifEntry* exifText(const JpegFile& f, LONG code)
{
    switch (code) {
    case CORFFL_CTL_DESCRIPTION:
        return exifEntry(f, EXIF_IFD_0, EXIF_TAG_IMAGE_DESCRIPTION);
    case CORFFL_CTL_SOFTWARE:
        return exifEntry(f, EXIF_IFD_0, EXIF_TAG_SOFTWARE);
    case CORFFL_CTL_ARTIST:
        return exifEntry(f, EXIF_IFD_0, EXIF_TAG_ARTIST);
    case CORFFL_CTL_DATE:
        return exifEntry(f, EXIF_IFD_0, EXIF_TAG_DATE_TIME);
    default:
        return nullptr;
    }
}

LONG giveText(const std::string& text, bool length, LONG parameter, void* data)
{
    if (!data)
        return CORFFL_ERR_PARAMETER;
    if (length) {
        *static_cast<LONG*>(data) = static_cast<LONG>(text.size());
        return 0;
    }
    const size_t room = parameter > 0 ? size_t(parameter) : text.size() + 1;
    const size_t n = std::min(text.size(), room - 1);
    std::memcpy(data, text.data(), n);
    static_cast<char*>(data)[n] = '\0';
    return 0;
}

// ---------------------------------------------------------------- writing

constexpr ExifTag kTextTags[4] = {EXIF_TAG_IMAGE_DESCRIPTION, EXIF_TAG_SOFTWARE, EXIF_TAG_ARTIST, EXIF_TAG_DATE_TIME};

int textSlot(LONG code)
{
    switch (code) {
    case CORFFL_CTL_DESCRIPTION:
        return 0;
    case CORFFL_CTL_SOFTWARE:
        return 1;
    case CORFFL_CTL_ARTIST:
        return 2;
    case CORFFL_CTL_DATE:
        return 3;
    default:
        return -1;
    }
}

// The texts given before the first row as an EXIF block (IFD 0, ASCII
// entries, Intel byte order); empty when there are none.
std::vector<uint8_t> exifBlock(const JpegFile& f)
{
    std::vector<uint8_t> out;
    ExifData* ed = exif_data_new();
    if (!ed)
        return out;
    // Only the entries given: no mandatory entries made up.
    exif_data_unset_option(ed, EXIF_DATA_OPTION_FOLLOW_SPECIFICATION);
    exif_data_set_byte_order(ed, EXIF_BYTE_ORDER_INTEL);
    bool any = false;
    for (int i = 0; i < 4; ++i) {
        const std::string& text = f.writeTexts[i];
        if (text.empty())
            continue;
        ExifEntry* e = exif_entry_new();
        if (!e)
            continue;
        auto* bytes = static_cast<unsigned char*>(std::calloc(text.size() + 1, 1));
        if (!bytes) {
            exif_entry_unref(e);
            continue;
        }
        std::memcpy(bytes, text.data(), text.size());
        exif_content_add_entry(ed->ifd[EXIF_IFD_0], e);
        e->tag = kTextTags[i];
        e->format = EXIF_FORMAT_ASCII;
        e->components = text.size() + 1;
        e->size = static_cast<unsigned int>(text.size() + 1);
        e->data = bytes; // freed with the entry
        exif_entry_unref(e);
        any = true;
    }
    unsigned char* data = nullptr;
    unsigned int size = 0;
    if (any)
        exif_data_save_data(ed, &data, &size);
    if (data && size > 0 && size <= 65533)
        out.assign(data, data + size);
    std::free(data);
    exif_data_unref(ed);
    return out;
}

LONG startWriting(JpegFile& f)
{
    if (setjmp(f.err.jump))
        return CORFFL_ERR_WRITE;
    jpeg_set_defaults(&f.out);
    jpeg_set_quality(&f.out, f.quality, TRUE);
    if (f.dpiX > 0 && f.dpiY > 0 && f.dpiX <= 65535 && f.dpiY <= 65535) {
        f.out.write_JFIF_header = TRUE;
        f.out.density_unit = 1;
        f.out.X_density = static_cast<UINT16>(f.dpiX);
        f.out.Y_density = static_cast<UINT16>(f.dpiY);
    }
    const std::vector<uint8_t> exif = exifBlock(f);
    jpeg_start_compress(&f.out, TRUE);
    f.started = true;
    if (!exif.empty())
        jpeg_write_marker(&f.out, kExifMarker, exif.data(), static_cast<unsigned>(exif.size()));
    if (!f.writeComment.empty())
        jpeg_write_marker(&f.out, JPEG_COM, reinterpret_cast<const JOCTET*>(f.writeComment.data()),
            static_cast<unsigned>(std::min<size_t>(f.writeComment.size(), 65533)));
    return 0;
}

LONG writeScanlines(JpegFile& f, const uint8_t* in, LONG rows)
{
    if (setjmp(f.err.jump))
        return CORFFL_ERR_WRITE;
    const size_t rowBytes = size_t(f.out.image_width) * size_t(f.out.input_components);
    for (LONG r = 0; r < rows; ++r) {
        JSAMPROW row = const_cast<JSAMPROW>(in + size_t(r) * rowBytes);
        if (jpeg_write_scanlines(&f.out, &row, 1) != 1)
            return CORFFL_ERR_WRITE;
    }
    return 0;
}

LONG finishWriting(JpegFile& f)
{
    if (setjmp(f.err.jump))
        return CORFFL_ERR_WRITE;
    jpeg_finish_compress(&f.out);
    return 0;
}

LONG writeRows(void* state, CorFflFile*, const void* buffer, LONG rows)
{
    auto& f = *static_cast<JpegFile*>(state);
    if (!f.writing)
        return CORFFL_ERR_PARAMETER;
    if (!f.started)
        if (LONG rc = startWriting(f); rc != 0)
            return rc;
    if (uint64_t(f.rowsWritten) + uint64_t(rows) > f.out.image_height)
        return CORFFL_ERR_PARAMETER;
    if (LONG rc = writeScanlines(f, static_cast<const uint8_t*>(buffer), rows); rc != 0)
        return rc;
    f.rowsWritten += uint32_t(rows);
    return 0;
}

// ---------------------------------------------------------------- entry

int probe(const unsigned char* head, size_t size)
{
    return size >= 3 && head[0] == 0xFF && head[1] == 0xD8 && head[2] == 0xFF;
}

LONG openCreate(JpegFile& f)
{
    if (setjmp(f.err.jump))
        return CORFFL_ERR_OPEN;
    f.out.err = &f.err.pub;
    jpeg_create_compress(&f.out);
    f.created = true;
    jpeg_stdio_dest(&f.out, f.fp);
    return 0;
}

LONG openFile(CorFflFile* record, const char* path, LONG mode, void** state)
{
    auto f = std::make_unique<JpegFile>();
    setupErrors(*f);
    f->writing = mode == CORFFL_WRITE;
    if (f->writing) {
        const CorFflFile& r = *record;
        if (r.width <= 0 || r.height <= 0 || r.width > 65500 || r.height > 65500)
            return CORFFL_ERR_BAD_SIZE;
        const bool grey = r.colorModel == CORFFL_MODEL_GREY && r.bitsPerSample == 8;
        const bool rgb = r.colorModel == CORFFL_MODEL_RGB && r.bitsPerSample == 8;
        if (!grey && !rgb)
            return CORFFL_ERR_UNSUPPORTED; // JPEG holds 8-bit grey and 24-bit colour
        f->fp = std::fopen(path, "wb");
        if (!f->fp)
            return CORFFL_ERR_OPEN;
        if (LONG rc = openCreate(*f); rc != 0)
            return rc;
        f->out.image_width = JDIMENSION(r.width);
        f->out.image_height = JDIMENSION(r.height);
        f->out.input_components = grey ? 1 : 3;
        f->out.in_color_space = grey ? JCS_GRAYSCALE : JCS_RGB;
        f->record = r;
        record->rowOrder = 0;
        record->compression = CORFFL_COMP_JPEG;
        *state = f.release();
        return 0;
    }
    f->fp = std::fopen(path, "rb");
    if (!f->fp)
        return CORFFL_ERR_OPEN;
    unsigned char head[3] = {};
    const size_t got = std::fread(head, 1, sizeof head, f->fp);
    if (!probe(head, got))
        return CORFFL_ERR_UNKNOWN_FORMAT;
    std::rewind(f->fp);
    struct stat st { };
    const uint64_t fileSize = fstat(fileno(f->fp), &st) == 0 ? uint64_t(st.st_size) : 0;
    if (LONG rc = startReading(*f, fileSize); rc != 0)
        return rc;
    record->width = static_cast<LONG>(f->in.output_width);
    record->height = static_cast<LONG>(f->in.output_height);
    record->colorModel = f->components == 1 ? CORFFL_MODEL_GREY : CORFFL_MODEL_RGB;
    record->bitsPerSample = 8;
    record->compression = CORFFL_COMP_JPEG;
    record->rowOrder = 0;
    record->option = CORFFL_COMP_JPEG;
    record->samplesPerPixel = f->components;
    *state = f.release();
    return 0;
}

LONG closeFile(void* state, int discard)
{
    std::unique_ptr<JpegFile> f(static_cast<JpegFile*>(state));
    if (!f)
        return CORFFL_ERR_PARAMETER;
    LONG rc = 0;
    if (f->writing && !discard) {
        if (f->rowsWritten != f->out.image_height)
            rc = CORFFL_ERR_WRITE; // an incomplete image is not a file
        else if ((rc = finishWriting(*f)) == 0 && (std::fflush(f->fp) != 0 || std::ferror(f->fp)))
            rc = CORFFL_ERR_WRITE;
    }
    if (f->fp) {
        if (std::fclose(f->fp) != 0 && f->writing && !discard && rc == 0)
            rc = CORFFL_ERR_CLOSE;
        f->fp = nullptr;
    }
    return rc;
}

LONG control(void* state, CorFflFile* record, LONG code, LONG index, LONG parameter, void* data)
{
    auto& f = *static_cast<JpegFile*>(state);
    const bool length = (code & CORFFL_CTL_LENGTH) != 0 && code != 0xD703;
    const LONG plain = length ? (code & ~CORFFL_CTL_LENGTH) : code;
    switch (plain) {
    case CORFFL_CTL_ROW_BYTES:
        return CorFflAnswerLong(data,
            f.writing ? static_cast<LONG>(size_t(f.out.image_width) * size_t(f.out.input_components))
                      : static_cast<LONG>(deliveredRowBytes(f)));
    case CORFFL_CTL_LAYOUT:
        return index >= CORFFL_LAYOUT_FLOAT && index <= CORFFL_LAYOUT_BILEVEL_BYTES ? 0 : CORFFL_ERR_PARAMETER;
    case CORFFL_CTL_IMAGE_COUNT:
    case CORFFL_CTL_SELECT_IMAGE:
        return CorFflOneImageControl(plain, f.writing, index, parameter, data);
    case CORFFL_CTL_RESOLUTION: {
        if (!data || (index != 1 && index != 2))
            return CORFFL_ERR_PARAMETER;
        if (f.writing) {
            const LONG dpi = *static_cast<const LONG*>(data);
            if (dpi <= 0)
                return CORFFL_ERR_PARAMETER;
            (index == 1 ? f.dpiX : f.dpiY) = dpi;
            return 0;
        }
        const uint16_t v = index == 1 ? f.densityX : f.densityY;
        if ((f.densityUnit != 1 && f.densityUnit != 2) || v == 0)
            return CORFFL_ERR_UNSUPPORTED; // no unit: an aspect ratio
        *static_cast<LONG*>(data) = f.densityUnit == 1 ? LONG(v) : LONG(v * 2.54 + 0.5);
        return 0;
    }
    case CORFFL_CTL_STORED_FORM:
        if (!data || f.writing)
            return data ? CORFFL_ERR_UNSUPPORTED : CORFFL_ERR_PARAMETER;
        *static_cast<LONG*>(data) = f.cmyk ? CORFFL_FORM_CMYK : 0;
        return 0;
    case CORFFL_CTL_SYSTEM_HANDLE:
        return CorFflAnswerLong(data, fileno(f.fp));
    case CORFFL_CTL_JPEG_QUALITY:
        if (!f.writing)
            return CORFFL_ERR_UNSUPPORTED;
        if (f.started)
            return CORFFL_ERR_PARAMETER; // the tables are written with the first row
        f.quality = std::clamp<LONG>(parameter > 0 ? parameter : (data ? *static_cast<LONG*>(data) : 75), 1, 100);
        return 0;
    case CORFFL_CTL_DESCRIPTION:
    case CORFFL_CTL_SOFTWARE:
    case CORFFL_CTL_ARTIST:
    case CORFFL_CTL_DATE: {
        if (f.writing) {
            // The texts travel in the EXIF block; the description also as
            // the file's comment, for readers without EXIF.
            if (!data)
                return CORFFL_ERR_PARAMETER;
            if (f.started)
                return CORFFL_ERR_PARAMETER;
            const char* text = static_cast<const char*>(data);
            if (plain == CORFFL_CTL_DATE && std::strlen(text) != 19)
                return CORFFL_ERR_PARAMETER; // "YYYY:MM:DD HH:MM:SS"
            f.writeTexts[textSlot(plain)] = std::string(text, strnlen(text, 4096));
            if (plain == CORFFL_CTL_DESCRIPTION)
                f.writeComment = f.writeTexts[0];
            return 0;
        }
        if (ExifEntry* e = exifText(f, plain); e && e->format == EXIF_FORMAT_ASCII && e->data && e->size > 0)
            return giveText(std::string(reinterpret_cast<const char*>(e->data),
                                strnlen(reinterpret_cast<const char*>(e->data), e->size)),
                length, parameter, data);
        if (plain == CORFFL_CTL_DESCRIPTION && !f.comment.empty())
            return giveText(f.comment, length, parameter, data);
        return CORFFL_ERR_UNSUPPORTED;
    }
    case 0x5702: { // EXIF descriptor of tag `parameter` in IFD `index`
        ExifEntry* e = f.writing ? nullptr : exifEntry(f, index, parameter);
        if (!e)
            return CORFFL_ERR_UNSUPPORTED;
        if (!data)
            return CORFFL_ERR_PARAMETER;
        auto* d = static_cast<CorFflTagDescriptor*>(data);
        d->tag = static_cast<WORD>(e->tag);
        d->type = static_cast<WORD>(e->format);
        d->count = static_cast<DWORD>(e->components);
        d->value = 0;
        if (e->size <= 4 && e->data)
            std::memcpy(&d->value, e->data, e->size);
        return 0;
    }
    case 0xD703:   // size of its data in bytes
    case 0x5703: { // its data, in the file's byte order
        ExifEntry* e = f.writing ? nullptr : exifEntry(f, index, parameter);
        if (!e)
            return CORFFL_ERR_UNSUPPORTED;
        if (!data)
            return CORFFL_ERR_PARAMETER;
        if (plain == 0xD703) {
            *static_cast<LONG*>(data) = static_cast<LONG>(e->size);
            return 0;
        }
        if (e->size && e->data)
            std::memcpy(data, e->data, e->size);
        return 0;
    }
    default:
        (void)record;
        return CORFFL_ERR_UNSUPPORTED;
    }
}

} // namespace

CORFFL_DEFINE_MODULE_ENTRY(probe, openFile, closeFile, readRows, writeRows, seekRow, control)
