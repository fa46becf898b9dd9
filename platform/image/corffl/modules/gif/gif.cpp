// GIF, on giflib: the first image of a file.
//
// The image is delivered at its own size (not placed on the logical
// screen), de-interlaced, with its local colour map or else the global one.
// Extensions (comments, animation control) are skipped.  Written: one image
// of bilevel (a black and white map of two entries), grey (a grey ramp) or
// palette pixels, LZW as the format always is.
#include "gif.h"

#include <gif_lib.h>

#include <algorithm>
#include <cstring>
#include <memory>

namespace pxf::gif {
namespace {

int probe(const unsigned char* head, size_t size)
{
    return size >= 6 && (std::memcmp(head, "GIF87a", 6) == 0 || std::memcmp(head, "GIF89a", 6) == 0);
}

struct Source {
    const uint8_t* data;
    size_t size, pos;
};

int readSource(GifFileType* gif, GifByteType* buffer, int length)
{
    auto* s = static_cast<Source*>(gif->UserData);
    const size_t n = std::min(size_t(length > 0 ? length : 0), s->size - s->pos);
    std::memcpy(buffer, s->data + s->pos, n);
    s->pos += n;
    return int(n);
}

struct DecoderClose {
    void operator()(GifFileType* gif) const
    {
        int error = 0;
        DGifCloseFile(gif, &error);
    }
};

LONG decode(const uint8_t* data, size_t size, const char*, Raster& r)
{
    if (!probe(data, size))
        return CORFFL_ERR_UNKNOWN_FORMAT;
    Source source {data, size, 0};
    int error = 0;
    std::unique_ptr<GifFileType, DecoderClose> gif(DGifOpen(&source, readSource, &error));
    if (!gif)
        return CORFFL_ERR_BAD_HEADER;
    for (;;) {
        GifRecordType type = UNDEFINED_RECORD_TYPE;
        if (DGifGetRecordType(gif.get(), &type) != GIF_OK)
            return CORFFL_ERR_CORRUPT;
        if (type == TERMINATE_RECORD_TYPE)
            return CORFFL_ERR_CORRUPT; // no image in the file
        if (type == EXTENSION_RECORD_TYPE) {
            int code = 0;
            GifByteType* block = nullptr;
            if (DGifGetExtension(gif.get(), &code, &block) != GIF_OK)
                return CORFFL_ERR_CORRUPT;
            while (block)
                if (DGifGetExtensionNext(gif.get(), &block) != GIF_OK)
                    return CORFFL_ERR_CORRUPT;
            continue;
        }
        if (type != IMAGE_DESC_RECORD_TYPE)
            return CORFFL_ERR_CORRUPT;
        if (DGifGetImageDesc(gif.get()) != GIF_OK)
            return CORFFL_ERR_CORRUPT;
        const GifImageDesc& desc = gif->Image;
        const ColorMapObject* map = desc.ColorMap ? desc.ColorMap : gif->SColorMap;
        r.model = CORFFL_MODEL_PALETTE;
        // One LZW code of at least 3 bits stands for at most 4096 pixels.
        if (LONG rc = allocate(r, desc.Width, desc.Height, size - source.pos, 4096 * 8 / 3 + 1); rc != 0)
            return rc;
        r.bits = map ? map->BitsPerPixel : 8;
        r.compression = CORFFL_COMP_LZW;
        int entries = 256, bits = 8;
        if (map) {
            entries = std::min(map->ColorCount, 256);
            bits = map->BitsPerPixel;
            for (int i = 0; i < entries; ++i) {
                r.palette[i * 3] = map->Colors[i].Red;
                r.palette[i * 3 + 1] = map->Colors[i].Green;
                r.palette[i * 3 + 2] = map->Colors[i].Blue;
            }
        } else {
            greyRamp(r.palette);
        }
        // Interlaced rows come in four passes: every 8th from 0, every 8th
        // from 4, every 4th from 2, every 2nd from 1.
        static const int start[4] = {0, 4, 2, 1}, step[4] = {8, 8, 4, 2};
        const int passes = desc.Interlace ? 4 : 1;
        for (int p = 0; p < passes; ++p) {
            for (LONG y = desc.Interlace ? start[p] : 0; y < r.height; y += desc.Interlace ? step[p] : 1) {
                if (DGifGetLine(gif.get(), r.row(y), r.width) != GIF_OK)
                    return CORFFL_ERR_CORRUPT;
            }
        }
        classifyIndexed(r, bits, entries);
        return 0;
    }
}

LONG canWrite(const CorFflFile& f)
{
    // LZW is the only compression GIF has: no compression asked means it.
    if (const LONG status = checkCompression(f, CORFFL_COMP_LZW, 0xFFFF))
        return status;
    return eightBitModel(f, false);
}

int writeOut(GifFileType* gif, const GifByteType* buffer, int length)
{
    static_cast<Out*>(gif->UserData)->put(buffer, size_t(length));
    return length;
}

struct MapFree {
    void operator()(ColorMapObject* map) const { GifFreeMapObject(map); }
};

LONG encode(const Raster& r, const char*, Out& out)
{
    const bool bilevel = r.model == CORFFL_MODEL_BILEVEL;
    GifColorType colours[256] = {};
    const int entries = bilevel ? 2 : 256;
    for (int i = 0; i < entries; ++i) {
        const bool grey = r.model == CORFFL_MODEL_GREY;
        colours[i].Red = bilevel ? uint8_t(i * 255) : grey ? uint8_t(i) : r.palette[i * 3];
        colours[i].Green = bilevel ? uint8_t(i * 255) : grey ? uint8_t(i) : r.palette[i * 3 + 1];
        colours[i].Blue = bilevel ? uint8_t(i * 255) : grey ? uint8_t(i) : r.palette[i * 3 + 2];
    }
    std::unique_ptr<ColorMapObject, MapFree> map(GifMakeMapObject(entries, colours));
    if (!map)
        return CORFFL_ERR_NO_MEMORY;
    int error = 0;
    GifFileType* gif = EGifOpen(&out, writeOut, &error);
    if (!gif)
        return CORFFL_ERR_NO_MEMORY;
    bool ok = EGifPutScreenDesc(gif, r.width, r.height, 8, 0, map.get()) == GIF_OK
        && EGifPutImageDesc(gif, 0, 0, r.width, r.height, false, nullptr) == GIF_OK;
    std::vector<GifPixelType> line(size_t(r.width));
    for (LONG y = 0; ok && y < r.height; ++y) {
        const uint8_t* s = r.row(y);
        for (LONG x = 0; x < r.width; ++x)
            line[size_t(x)] = bilevel ? (s[x] ? 1 : 0) : s[x];
        ok = EGifPutLine(gif, line.data(), r.width) == GIF_OK;
    }
    // Closing writes the trailer, and frees the encoder either way.
    if (EGifCloseFile(gif, &error) != GIF_OK)
        ok = false;
    return ok ? 0 : CORFFL_ERR_WRITE;
}

} // namespace

const Format kFormat = {probe, decode, canWrite, encode, false};

} // namespace pxf::gif

PXF_MODULE_ENTRY(pxf::gif::kFormat)
