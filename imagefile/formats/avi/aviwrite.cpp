// The AVI writer: the frames of an image's working range (or its current
// frame) as one video stream, uncompressed or through a compressor of the
// table, written to a temporary file beside the target and renamed over it
// only when the whole file was written.
//
// Each frame is taken as the packed bitmap the display library makes of it
// (8 bits with a colour table, or 24 bits; bottom-up rows padded to 4
// bytes), so every image type is written as it is shown.  Uncompressed
// frames are those rows as they are (BI_RGB, positive height), the colour
// table in the stream format; compressed frames go through the scaler into
// the encoder's pixel format.
#include "avicodecs.h"
#include "avisource.h"
#include "formats.h"
#include "readerkit.h"

#include "vtbase/safefile.h"
#include "vtutil/display.h"
#include "vtsys/windows.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/frame.h>
#include <libavutil/mathematics.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

using namespace vtfmt;

namespace {

constexpr LONG kSaveCannotCreate = -5;
constexpr LONG kSaveFailed = -3;
constexpr LONG kSaveCancelled = -2;
constexpr int kHeaderBytes = 40; // BITMAPINFOHEADER

LONG refuse(HWND window, const char* path, const std::string& reason, LONG status)
{
    showText(window, "Cannot save " + std::string(path) + ": " + reason + " <" + std::to_string(status) + ">.");
    return status;
}

// One frame's packed bitmap, unlocked and freed when it goes.
class FrameBitmap {
public:
    FrameBitmap() = default;
    ~FrameBitmap() { reset(); }
    FrameBitmap(const FrameBitmap&) = delete;
    FrameBitmap& operator=(const FrameBitmap&) = delete;

    bool take(CORIMG image, const RECT* rect, int frame)
    {
        reset();
        Area area(CorImgOpenFrameArea(image, COR_ACCESS_READ, rect, frame));
        if (!area)
            return false;
        m_block = PresDibFromInst(area.get());
        if (!m_block)
            return false;
        m_base = static_cast<uint8_t*>(GlobalLock(m_block));
        if (!m_base)
            return false;
        width = static_cast<int>(le32(m_base + 4));
        const auto h = static_cast<int32_t>(le32(m_base + 8));
        height = h < 0 ? -h : h;
        bits = le16(m_base + 14);
        imageBytes = le32(m_base + 20);
        colours = bits == 8 ? std::min<uint32_t>(le32(m_base + 32) ? le32(m_base + 32) : 256, 256) : 0;
        stride = (static_cast<size_t>(width) * (bits / 8) + 3) & ~static_cast<size_t>(3);
        return width > 0 && height > 0 && (bits == 8 || bits == 24)
            && imageBytes >= stride * static_cast<size_t>(height);
    }
    void reset()
    {
        if (m_block) {
            GlobalUnlock(m_block);
            GlobalFree(m_block);
        }
        m_block = nullptr;
        m_base = nullptr;
    }
    const uint8_t* table() const { return m_base + kHeaderBytes; } // RGBQUADs: blue, green, red, 0
    const uint8_t* pixels() const { return m_base + kHeaderBytes + 4 * colours; }
    // Every entry of the colour table a grey.
    bool grey() const
    {
        for (uint32_t i = 0; i < colours; ++i)
            if (table()[4 * i] != table()[4 * i + 1] || table()[4 * i] != table()[4 * i + 2])
                return false;
        return true;
    }
    // The grey ramp: indices are the grey values themselves.
    bool identityGrey() const
    {
        if (colours != 256 || !grey())
            return false;
        for (uint32_t i = 0; i < colours; ++i)
            if (table()[4 * i] != i)
                return false;
        return true;
    }

    int width = 0, height = 0, bits = 0;
    uint32_t colours = 0, imageBytes = 0;
    size_t stride = 0;

private:
    HGLOBAL m_block = nullptr;
    uint8_t* m_base = nullptr;
};

// Frames per second as a time base: 1000 / interval frames a second for an
// interval up to a second, one frame per interval above; 30 without one.
AVRational timeBaseOf(CORIMG image)
{
    LONG size = 0;
    uint32_t interval = 0;
    if (CorImgGetDataSize(image, kTagFrameInterval, &size) == 0 && size == sizeof interval)
        CorImgGetData(image, kTagFrameInterval, &interval);
    if (interval == 0)
        return {1, 30};
    if (interval <= 1000)
        return {1, static_cast<int>(1000 / interval)};
    int num = 0, den = 0;
    av_reduce(&num, &den, interval, 1000, 0x7FFFFFFF);
    return {num, den};
}

// Key frames: every frame of a short run; a long one in about equal
// stretches of at most 100 frames.
int keyFrameInterval(LONG frames)
{
    return frames < 100 ? std::max<LONG>(frames, 1) : frames / (frames / 100 + 1);
}

struct Muxer {
    ~Muxer()
    {
        sws_freeContext(scaler);
        av_frame_free(&encoded);
        av_frame_free(&source);
        av_packet_free(&packet);
        avcodec_free_context(&encoder);
        if (format) {
            if (format->pb)
                avio_closep(&format->pb);
            avformat_free_context(format);
        }
    }
    AVFormatContext* format = nullptr;
    AVStream* stream = nullptr;
    AVCodecContext* encoder = nullptr;
    AVPacket* packet = nullptr;
    AVFrame* source = nullptr;
    AVFrame* encoded = nullptr;
    SwsContext* scaler = nullptr;
    AVRational timeBase {1, 30};
    bool grey = false;
    std::vector<uint8_t> expanded; // 8-bit rows through a colour table as BGR
};

// Writes the packets the encoder has ready (all of them at the end).
bool drain(Muxer& m)
{
    for (;;) {
        const int r = avcodec_receive_packet(m.encoder, m.packet);
        if (r == AVERROR(EAGAIN) || r == AVERROR_EOF)
            return true;
        if (r < 0)
            return false;
        av_packet_rescale_ts(m.packet, m.encoder->time_base, m.stream->time_base);
        m.packet->stream_index = m.stream->index;
        // The muxer copies what it keeps; the packet's buffers stay ours.
        const bool written = av_write_frame(m.format, m.packet) >= 0;
        av_packet_unref(m.packet);
        if (!written)
            return false;
    }
}

bool writeRaw(Muxer& m, const FrameBitmap& dib, int64_t position)
{
    const size_t bytes = dib.stride * static_cast<size_t>(dib.height);
    // A new packet does not let go of the last one's buffers.
    av_packet_unref(m.packet);
    if (av_new_packet(m.packet, static_cast<int>(bytes)) < 0)
        return false;
    std::memcpy(m.packet->data, dib.pixels(), bytes);
    if (dib.bits == 8) {
        // The colour table travels with the frame; the muxer puts the first
        // into the stream format and writes a change only when it differs.
        uint8_t* palette = av_packet_new_side_data(m.packet, AV_PKT_DATA_PALETTE, AVPALETTE_SIZE);
        if (!palette)
            return false;
        for (uint32_t i = 0; i < 256; ++i) {
            const uint8_t* q = dib.table() + 4 * std::min<uint32_t>(i, dib.colours ? dib.colours - 1 : 0);
            const uint32_t argb
                = 0xFF000000u | static_cast<uint32_t>(q[2]) << 16 | static_cast<uint32_t>(q[1]) << 8 | q[0];
            std::memcpy(palette + 4 * i, &argb, 4);
        }
    }
    m.packet->pts = m.packet->dts = av_rescale_q(position, m.timeBase, m.stream->time_base);
    m.packet->duration = av_rescale_q(1, m.timeBase, m.stream->time_base);
    m.packet->flags |= AV_PKT_FLAG_KEY;
    m.packet->stream_index = m.stream->index;
    const bool written = av_write_frame(m.format, m.packet) >= 0;
    av_packet_unref(m.packet);
    return written;
}

bool writeEncoded(Muxer& m, const FrameBitmap& dib, int64_t position)
{
    // The bottom-up rows read upwards from the last; 8-bit rows through a
    // colour table first become BGR.
    const uint8_t* rows = dib.pixels();
    size_t stride = dib.stride;
    AVPixelFormat format = AV_PIX_FMT_BGR24;
    if (dib.bits == 8 && m.grey && dib.identityGrey()) {
        format = AV_PIX_FMT_GRAY8;
    } else if (dib.bits == 8) {
        const size_t out = static_cast<size_t>(dib.width) * 3;
        m.expanded.resize(out * static_cast<size_t>(dib.height));
        for (int y = 0; y < dib.height; ++y) {
            const uint8_t* in = rows + static_cast<size_t>(y) * stride;
            uint8_t* o = m.expanded.data() + static_cast<size_t>(y) * out;
            for (int x = 0; x < dib.width; ++x) {
                const uint8_t* q = dib.table() + 4 * std::min<uint32_t>(in[x], dib.colours - 1);
                o[3 * x] = q[0];
                o[3 * x + 1] = q[1];
                o[3 * x + 2] = q[2];
            }
        }
        rows = m.expanded.data();
        stride = out;
    }
    m.scaler = sws_getCachedContext(m.scaler, dib.width, dib.height, format, dib.width, dib.height, m.encoder->pix_fmt,
        SWS_BILINEAR, nullptr, nullptr, nullptr);
    if (!m.scaler || av_frame_make_writable(m.encoded) < 0)
        return false;
    const uint8_t* source[4] = {rows + static_cast<size_t>(dib.height - 1) * stride, nullptr, nullptr, nullptr};
    const int sourceStride[4] = {-static_cast<int>(stride), 0, 0, 0};
    if (sws_scale(m.scaler, source, sourceStride, 0, dib.height, m.encoded->data, m.encoded->linesize) != dib.height)
        return false;
    m.encoded->pts = position;
    m.encoded->pict_type = AV_PICTURE_TYPE_NONE;
    return avcodec_send_frame(m.encoder, m.encoded) >= 0 && drain(m);
}

// The stream and, with a compressor, its encoder, from the first frame.
LONG startStream(HWND window, const char* path, Muxer& m, const avi::Compressor* compressor, const FrameBitmap& first,
    LONG frames, const std::string& temporary)
{
    if (avformat_alloc_output_context2(&m.format, nullptr, "avi", temporary.c_str()) < 0 || !m.format)
        return refuse(window, path, "the AVI writer cannot be started", kSaveCannotCreate);
    m.stream = avformat_new_stream(m.format, nullptr);
    m.packet = av_packet_alloc();
    if (!m.stream || !m.packet)
        return refuse(window, path, "not enough memory", kSaveCannotCreate);
    m.stream->time_base = m.timeBase;
    m.stream->avg_frame_rate = av_inv_q(m.timeBase);
    m.grey = first.bits == 8 && first.grey();
    AVCodecParameters* par = m.stream->codecpar;
    if (!compressor) {
        par->codec_type = AVMEDIA_TYPE_VIDEO;
        par->codec_id = AV_CODEC_ID_RAWVIDEO;
        par->codec_tag = 0;
        par->width = first.width;
        par->height = first.height;
        par->format = first.bits == 8 ? AV_PIX_FMT_PAL8 : AV_PIX_FMT_BGR24;
        par->bits_per_coded_sample = first.bits;
        return 0;
    }
    const AVCodec* codec = avcodec_find_encoder_by_name(compressor->encoder);
    m.encoder = codec ? avcodec_alloc_context3(codec) : nullptr;
    m.encoded = av_frame_alloc();
    if (!m.encoder || !m.encoded)
        return refuse(window, path, std::string("the compressor ") + compressor->description + " is not available",
            kSaveCannotCreate);
    m.encoder->width = first.width;
    m.encoder->height = first.height;
    m.encoder->pix_fmt = static_cast<AVPixelFormat>(m.grey ? compressor->greyFormat : compressor->colourFormat);
    m.encoder->time_base = m.timeBase;
    m.encoder->framerate = av_inv_q(m.timeBase);
    m.encoder->gop_size = keyFrameInterval(frames);
    m.encoder->max_b_frames = 0;
    m.encoder->thread_count = avi::decodeThreads();
    if (compressor->quality > 0) {
        m.encoder->flags |= AV_CODEC_FLAG_QSCALE;
        m.encoder->global_quality = FF_QP2LAMBDA * compressor->quality;
    }
    if (avcodec_open2(m.encoder, codec, nullptr) < 0
        || avcodec_parameters_from_context(m.stream->codecpar, m.encoder) < 0)
        return refuse(window, path, std::string("the compressor ") + compressor->description + " refuses the frames",
            kSaveCannotCreate);
    m.encoded->format = m.encoder->pix_fmt;
    m.encoded->width = first.width;
    m.encoded->height = first.height;
    if (av_frame_get_buffer(m.encoded, 0) < 0)
        return refuse(window, path, "not enough memory", kSaveFailed);
    return 0;
}

} // namespace

VT_EXPORT LONG SaveAviFile(
    HWND mainWindow, SaveRequest* request, LONG image, const RECT* rect, ProgressCallback progressCallback)
try {
    if (!request)
        return kSaveCannotCreate;
    // The table is the library's until the save ends, whatever happens.
    struct EmptyTable {
        ~EmptyTable() { avi::clearTable(); }
    } emptyTable;
    const char* path = request->Path;
    LONG frameCount = 0;
    if (CorImgControl(image, COR_CTL_FRAME_COUNT, 0, 0, &frameCount) != 0 || frameCount <= 0)
        return refuse(mainWindow, path, "there is no image to save", kSaveFailed);
    if (avi::tableCount() == 0)
        BuildAviCodecTable(image);
    const LONG option = request->Option < 0 ? 0 : request->Option;
    const avi::Compressor* compressor = avi::compressorAt(static_cast<int>(option));
    if (option > 0 && !compressor)
        return refuse(mainWindow, path,
            "the compression option " + std::to_string(option) + " names no compressor (0 to "
                + std::to_string(avi::tableCount() - 1) + " are offered for this image)",
            kSaveCannotCreate);

    COR_FRAME_RANGE range {};
    LONG first = 0, count = 1;
    if (CorImgControl(image, COR_CTL_FRAME_RANGE, 0, 0, &range) == 0 && range.on) {
        first = std::clamp<LONG>(range.first, 0, frameCount - 1);
        count = std::clamp<LONG>(range.count, 1, frameCount - first);
    } else {
        CorImgControl(image, COR_CTL_CURRENT_FRAME, 0, 0, &first);
        first = std::clamp<LONG>(first, 0, frameCount - 1);
    }

    // A read-only file is never replaced, whoever runs the program.
    if (vtbase::isWriteProtected(path)) {
        showFileLibError(mainWindow, 8 | 0x4000, path); // as every format says it
        return kSaveCannotCreate;
    }
    vtbase::SafeFile file;
    if (file.open(path) != 0)
        return refuse(mainWindow, path, "the file cannot be created", kSaveCannotCreate);
    Progress progress(progressCallback, path, true);
    progress.range(count);

    FrameBitmap dib;
    if (!dib.take(image, rect, first))
        return refuse(mainWindow, path, "the frames cannot be read", kSaveFailed);
    Muxer m;
    m.timeBase = timeBaseOf(image);
    if (const LONG status = startStream(mainWindow, path, m, compressor, dib, count, file.temporaryPath()); status < 0)
        return status;
    AVDictionary* options = nullptr;
    // Uncompressed rows stay bottom-up, as BI_RGB bitmaps are.
    av_dict_set(&options, "flipped_raw_rgb", "1", 0);
    const bool started = avio_open(&m.format->pb, file.temporaryPath().c_str(), AVIO_FLAG_WRITE) >= 0
        && avformat_write_header(m.format, &options) >= 0;
    av_dict_free(&options);
    if (!started)
        return refuse(mainWindow, path, "the file cannot be written", kSaveCannotCreate);
    const int width = dib.width, height = dib.height, bits = dib.bits;
    for (LONG i = 0; i < count; ++i) {
        if (i > 0 && !dib.take(image, rect, first + i))
            return refuse(mainWindow, path, "frame " + std::to_string(first + i) + " cannot be read", kSaveFailed);
        if (dib.width != width || dib.height != height || dib.bits != bits)
            return refuse(mainWindow, path, "the frames differ in size or depth", kSaveFailed);
        const bool written = compressor ? writeEncoded(m, dib, i) : writeRaw(m, dib, i);
        if (!written)
            return refuse(mainWindow, path, "frame " + std::to_string(first + i) + " cannot be written", kSaveFailed);
        if (progress.report(i + 1))
            return kSaveCancelled;
    }
    dib.reset();
    if (m.encoder && (avcodec_send_frame(m.encoder, nullptr) < 0 || !drain(m)))
        return refuse(mainWindow, path, "the last frames cannot be written", kSaveFailed);
    if (av_write_trailer(m.format) < 0 || m.format->pb->error < 0 || avio_closep(&m.format->pb) < 0)
        return refuse(mainWindow, path, "the file cannot be written", kSaveFailed);
    if (vtbase::isWriteProtected(path)) {
        showFileLibError(mainWindow, 8 | 0x4000, path);
        return kSaveCannotCreate;
    }
    if (file.commit() != 0)
        return refuse(mainWindow, path, "the file cannot be written", kSaveFailed);
    return 0;
} catch (...) {
    return kSaveFailed;
}
