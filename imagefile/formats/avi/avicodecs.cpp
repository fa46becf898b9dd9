// The AVI compressor table and the options dialog's list of it.
//
// A compressor "takes" an image when its encoder exists in this build and
// opens for the image's size in the pixel format it would be given: 24-bit
// colour for the colour types, 8-bit for every other type, as the query
// header of the video compressors asks.
#include "avicodecs.h"

#include "formats.h"

#include "corimg.h"
#include "vtsys/winctrl.h"
#include "vtsys/windows.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/log.h>
}

#include <array>

namespace vtfmt::avi {

namespace {

// The encoders tried, in the order they are listed.  Every one has an AVI
// code (riff tags) and none holds frames back.  Colour JPEG frames keep
// their full chroma: halved, sharp colour edges of small images lose half
// their signal to noise.
const Compressor kCandidates[] = {
    {"ffv1", "FFV1 (lossless)", AV_PIX_FMT_BGR0, AV_PIX_FMT_GRAY8, 0},
    {"mjpeg", "Motion JPEG", AV_PIX_FMT_YUVJ444P, AV_PIX_FMT_YUVJ420P, 3},
    {"huffyuv", "HuffYUV (lossless)", AV_PIX_FMT_RGB24, AV_PIX_FMT_RGB24, 0},
    {"ffvhuff", "FFVHuff (lossless)", AV_PIX_FMT_RGB24, AV_PIX_FMT_GRAY8, 0},
    {"utvideo", "Ut Video (lossless)", AV_PIX_FMT_GBRP, AV_PIX_FMT_GBRP, 0},
    {"magicyuv", "MagicYUV (lossless)", AV_PIX_FMT_GBRP, AV_PIX_FMT_GRAY8, 0},
    {"png", "PNG (lossless)", AV_PIX_FMT_RGB24, AV_PIX_FMT_GRAY8, 0},
    {"zlib", "ZLIB (lossless)", AV_PIX_FMT_BGR24, AV_PIX_FMT_BGR24, 0},
    {"mpeg4", "MPEG-4 Part 2", AV_PIX_FMT_YUV420P, AV_PIX_FMT_YUV420P, 3},
};
static_assert(std::size(kCandidates) < kTableSize, "entry 0 and every candidate fit the table");

struct Table {
    std::array<uint32_t, kTableSize> codes {};
    std::array<const Compressor*, kTableSize> compressors {};
    int count = 0;
};

Table& table()
{
    static Table t;
    return t;
}

constexpr uint32_t fourBlanks()
{
    return 0x20202020u;
}

bool isColourType(LONG type)
{
    return type == IMC_RGB || type == IMC_RGB36 || type == IMC_RGB48;
}

// Whether the encoder opens for frames of this size and depth.
bool takes(const Compressor& c, int width, int height, bool colour)
{
    const AVCodec* codec = avcodec_find_encoder_by_name(c.encoder);
    if (!codec)
        return false;
    AVCodecContext* context = avcodec_alloc_context3(codec);
    if (!context)
        return false;
    context->width = width;
    context->height = height;
    context->pix_fmt = static_cast<AVPixelFormat>(colour ? c.colourFormat : c.greyFormat);
    context->time_base = {1, 30};
    context->thread_count = 1;
    const bool opened = avcodec_open2(context, codec, nullptr) >= 0;
    avcodec_free_context(&context);
    return opened;
}

uint32_t codeOf(const Compressor& c)
{
    const AVCodec* codec = avcodec_find_encoder_by_name(c.encoder);
    const AVCodecTag* const tags[] = {avformat_get_riff_video_tags(), nullptr};
    return codec ? av_codec_get_tag(tags, codec->id) : 0;
}

} // namespace

int tableCount()
{
    return table().count;
}

uint32_t tableCode(int index)
{
    return index >= 0 && index < table().count ? table().codes[static_cast<size_t>(index)] : 0;
}

const Compressor* compressorAt(int index)
{
    return index >= 1 && index < table().count ? table().compressors[static_cast<size_t>(index)] : nullptr;
}

void clearTable()
{
    table() = Table {};
}

std::vector<std::string> buildTable(LONG image)
{
    av_log_set_level(AV_LOG_QUIET);
    Table& t = table();
    t = Table {};
    t.codes[0] = fourBlanks();
    t.count = 1;
    std::vector<std::string> texts {kNoCompression};
    WORD size[2] = {};
    LONG type = -1;
    CorImgControl(image, COR_CTL_SIZE, 0, 0, size);
    CorImgControl(image, COR_CTL_TYPE, 0, 0, &type);
    const int width = size[0] > 0 ? size[0] : 1, height = size[1] > 0 ? size[1] : 1;
    for (const Compressor& c : kCandidates) {
        if (t.count >= kTableSize)
            break;
        if (!takes(c, width, height, isColourType(type)))
            continue;
        t.codes[static_cast<size_t>(t.count)] = codeOf(c);
        t.compressors[static_cast<size_t>(t.count)] = &c;
        ++t.count;
        texts.emplace_back(c.description);
    }
    return texts;
}

} // namespace vtfmt::avi

VT_EXPORT LONG FillAviCodecList(HWND dialog, int control, int select, LONG image)
try {
    HWND list = GetDlgItem(dialog, control);
    if (!list)
        return 0;
    SendMessage(list, CB_RESETCONTENT, 0, 0);
    for (const std::string& text : vtfmt::avi::buildTable(image))
        SendMessage(list, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
    SendMessage(list, CB_SETCURSEL, static_cast<WPARAM>(select), 0);
    return 1;
} catch (...) {
    return 0;
}

VT_EXPORT void BuildAviCodecTable(LONG image)
try {
    vtfmt::avi::buildTable(image);
} catch (...) {
    vtfmt::avi::clearTable();
}
