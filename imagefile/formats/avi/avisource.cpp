// The video of a file through libavformat and libavcodec, its frames in the
// image types of the library through libswscale.
#include "avisource.h"

#include "readerkit.h"

#include "corimg.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libavutil/opt.h>
#include <libavutil/pixdesc.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <cstring>
#include <thread>
#include <utility>

namespace vtfmt::avi {

namespace {

// The containers a video file may be in; nothing that names other files or
// addresses (playlists, concatenation lists) is opened.
constexpr const char kFormats[] = "avi,matroska,webm,mov,mp4,m4a,3gp,3g2,mj2,nut,asf,flv,mpeg,mpegts,ogg";
// A jump ahead in an intra-only stream that is sought rather than read.
constexpr int64_t kSeekAhead = 8;

bool sameTag(const uint8_t* p, const char* tag)
{
    return std::memcmp(p, tag, 4) == 0;
}

// The strl list of a stream: strh (fccType at 0, dwFlags at 8, dwScale at
// 20, dwRate at 24, dwLength at 32) and, for video, strf holding a
// BITMAPINFOHEADER (biXPelsPerMeter at 24, biYPelsPerMeter at 28).
bool readStreamList(BinaryFile& file, uint64_t begin, uint64_t end, AviHeader& header)
{
    bool video = false;
    for (uint64_t at = begin; at + 8 <= end;) {
        uint8_t chunk[8];
        if (!file.readAt(at, chunk, sizeof chunk))
            return false;
        const uint64_t body = at + 8;
        const uint64_t size = std::min<uint64_t>(le32(chunk + 4), end - body);
        if (sameTag(chunk, "strh") && size >= 36) {
            uint8_t strh[36];
            if (!file.readAt(body, strh, sizeof strh))
                return false;
            if (!sameTag(strh, "vids"))
                return false;
            video = true;
            header.flags = le32(strh + 8);
            header.scale = le32(strh + 20);
            header.rate = le32(strh + 24);
            header.length = le32(strh + 32);
        } else if (sameTag(chunk, "strf") && video && size >= 32) {
            uint8_t strf[32];
            if (!file.readAt(body, strf, sizeof strf))
                return false;
            header.pelsPerMetreX = static_cast<int32_t>(le32(strf + 24));
            header.pelsPerMetreY = static_cast<int32_t>(le32(strf + 28));
        }
        at = body + size + (size & 1);
    }
    header.found = video;
    return video;
}

// RIFF 'AVI ' { LIST 'hdrl' { avih, LIST 'strl' {strh, strf, ...}, ... }, LIST 'movi', idx1 }:
// lists are entered only down to the stream lists; chunk sizes are cut to
// their parent's end.
bool walkAvi(BinaryFile& file, uint64_t begin, uint64_t end, int depth, AviHeader& header)
{
    for (uint64_t at = begin; at + 8 <= end;) {
        uint8_t chunk[12];
        if (!file.readAt(at, chunk, 8))
            return false;
        const uint64_t body = at + 8;
        const uint64_t size = std::min<uint64_t>(le32(chunk + 4), end - body);
        if (sameTag(chunk, "LIST") && size >= 4 && file.readAt(body, chunk + 8, 4)) {
            if (depth == 0 && sameTag(chunk + 8, "hdrl") && walkAvi(file, body + 4, body + size, 1, header))
                return true;
            if (depth == 1 && sameTag(chunk + 8, "strl")) {
                AviHeader stream;
                if (readStreamList(file, body + 4, body + size, stream)) {
                    header = stream;
                    return true;
                }
            }
        }
        at = body + size + (size & 1);
    }
    return false;
}

bool usableRate(AVRational r)
{
    return r.num > 0 && r.den > 0;
}

} // namespace

AviHeader readAviHeader(const char* path)
{
    AviHeader header;
    BinaryFile file;
    uint8_t riff[12];
    if (!file.open(path) || !file.readAt(0, riff, sizeof riff) || !sameTag(riff, "RIFF") || !sameTag(riff + 8, "AVI "))
        return header;
    const uint64_t end = std::min<uint64_t>(8 + static_cast<uint64_t>(le32(riff + 4)), file.size());
    walkAvi(file, 12, end, 0, header);
    return header;
}

int decodeThreads()
{
    const unsigned n = std::thread::hardware_concurrency();
    return static_cast<int>(std::clamp(n, 1u, 8u));
}

VideoSource::~VideoSource()
{
    closeContext();
}

void VideoSource::closeContext()
{
    av_frame_free(&m_frame);
    av_frame_free(&m_work);
    av_packet_free(&m_packet);
    avcodec_free_context(&m_decoder);
    avformat_close_input(&m_format);
    m_stream = -1;
    m_current = -1;
    m_next = 0;
    m_lastChunk = -1;
    m_pending = false;
    m_draining = m_ended = false;
}

bool VideoSource::open(const char* path, int threads)
{
    m_orderKnown = m_byCount = false;
    // FFmpeg's own log would interleave with the library's messages.
    av_log_set_level(AV_LOG_QUIET);
    m_path = path ? path : "";
    m_threads = std::max(1, threads);
    m_header = readAviHeader(m_path.c_str());
    {
        BinaryFile file;
        m_fileBytes = file.open(m_path.c_str()) ? file.size() : 0;
    }
    if (!openContext())
        return false;
    const AVStream* stream = m_format->streams[m_stream];
    const uint64_t fileBytes = m_fileBytes;
    // Each frame takes at least an index entry or a chunk header of the
    // file: a count beyond that is not believed, the packets are counted.
    m_frames = stream->nb_frames;
    if (m_frames <= 0 || static_cast<uint64_t>(m_frames) > fileBytes / 8) {
        if (!countFrames())
            return false;
    }
    if (m_frames <= 0) {
        m_reason = "the video stream holds no frames";
        m_status = kStatusNoMemory;
        return false;
    }
    return true;
}

bool VideoSource::openContext()
{
    closeContext();
    m_status = kStatusNoMemory; // the reader's status for every failure to open
    AVDictionary* options = nullptr;
    av_dict_set(&options, "protocol_whitelist", "file", 0);
    av_dict_set(&options, "format_whitelist", kFormats, 0);
    // A name with a colon would otherwise be read as a protocol.
    const std::string url = "file:" + m_path;
    const int opened = avformat_open_input(&m_format, url.c_str(), nullptr, &options);
    av_dict_free(&options);
    if (opened < 0) {
        m_reason = opened == AVERROR(ENOENT) || opened == AVERROR(EACCES) ? "the file cannot be opened"
                                                                          : "the file is not a video file";
        return false;
    }
    for (unsigned i = 0; i < m_format->nb_streams; ++i) {
        AVStream* s = m_format->streams[i];
        const bool video
            = s->codecpar->codec_type == AVMEDIA_TYPE_VIDEO && !(s->disposition & AV_DISPOSITION_ATTACHED_PIC);
        if (video && m_stream < 0)
            m_stream = static_cast<int>(i);
        else
            s->discard = AVDISCARD_ALL;
    }
    if (m_stream < 0) {
        m_reason = "the file holds no video stream";
        return false;
    }
    AVStream* stream = m_format->streams[m_stream];
    const AVCodec* codec = avcodec_find_decoder(stream->codecpar->codec_id);
    if (!codec) {
        m_reason = "the video's compression is not supported";
        return false;
    }
    m_decoder = avcodec_alloc_context3(codec);
    m_packet = av_packet_alloc();
    m_frame = av_frame_alloc();
    m_work = av_frame_alloc();
    if (!m_decoder || !m_packet || !m_frame || !m_work
        || avcodec_parameters_to_context(m_decoder, stream->codecpar) < 0) {
        m_reason = "not enough memory for the decoder";
        return false;
    }
    // Frames far larger than the file could hold are not decoded: the
    // decoder would allocate them before any picture data is seen.
    m_decoder->max_pixels
        = static_cast<int64_t>(std::clamp<uint64_t>(m_fileBytes * 64, uint64_t {1} << 22, uint64_t {1} << 28));
    m_decoder->thread_count = m_threads;
    m_decoder->thread_type = FF_THREAD_FRAME | FF_THREAD_SLICE;
    if (avcodec_open2(m_decoder, codec, nullptr) < 0) {
        m_reason = "the video's decoder cannot be started";
        return false;
    }
    const AVCodecDescriptor* descriptor = avcodec_descriptor_get(stream->codecpar->codec_id);
    m_intraOnly = descriptor && (descriptor->props & AV_CODEC_PROP_INTRA_ONLY);
    // AVI times each chunk by its place in the file, which is the order of
    // decoding: pictures the codec may store out of their order get no time
    // of their own there.
    m_mayReorder = !m_intraOnly && descriptor && (descriptor->props & AV_CODEC_PROP_REORDER)
        && std::strcmp(m_format->iformat->name, "avi") == 0;
    m_tbNum = stream->time_base.num > 0 ? stream->time_base.num : 1;
    m_tbDen = stream->time_base.den > 0 ? stream->time_base.den : 1;
    m_start = stream->start_time != AV_NOPTS_VALUE ? stream->start_time : 0;
    if (m_header.found && m_header.scale > 0 && m_header.rate > 0) {
        m_rateNum = m_header.rate;
        m_rateDen = m_header.scale;
    } else if (usableRate(stream->avg_frame_rate)) {
        m_rateNum = stream->avg_frame_rate.num;
        m_rateDen = stream->avg_frame_rate.den;
    } else if (usableRate(stream->r_frame_rate)) {
        m_rateNum = stream->r_frame_rate.num;
        m_rateDen = stream->r_frame_rate.den;
    } else {
        m_rateNum = 0;
        m_rateDen = 1;
    }
    m_status = 0;
    return true;
}

bool VideoSource::countFrames()
{
    int64_t count = 0;
    while (av_read_frame(m_format, m_packet) >= 0) {
        if (m_packet->stream_index == m_stream)
            ++count;
        av_packet_unref(m_packet);
    }
    m_frames = count;
    // Back to the first packet: a fresh demuxer rather than a seek, which
    // some streams do not offer.
    return openContext();
}

uint32_t VideoSource::intervalMs() const
{
    if (m_rateNum <= 0 || m_rateDen <= 0)
        return 0;
    const int64_t ms = m_rateDen * 1000 / m_rateNum;
    return static_cast<uint32_t>(std::min<int64_t>(ms, 0xFFFFFFFF));
}

int64_t VideoSource::indexOf(int64_t timestamp) const
{
    if (m_rateNum <= 0)
        return timestamp - m_start;
    return av_rescale_rnd(timestamp - m_start, m_tbNum * m_rateNum, m_tbDen * m_rateDen,
        static_cast<AVRounding>(AV_ROUND_NEAR_INF | AV_ROUND_PASS_MINMAX));
}

bool VideoSource::seekTo(int64_t index)
{
    const int64_t ts
        = m_rateNum > 0 ? m_start + av_rescale(index, m_rateDen * m_tbDen, m_rateNum * m_tbNum) : m_start + index;
    av_frame_unref(m_frame);
    av_frame_unref(m_work);
    m_current = -1;
    m_pending = false;
    m_draining = m_ended = false;
    if (av_seek_frame(m_format, m_stream, ts, AVSEEK_FLAG_BACKWARD) >= 0) {
        avcodec_flush_buffers(m_decoder);
        m_next = -1;
        return true;
    }
    // No seek: read again from the start.
    if (!openContext())
        return false;
    return true;
}

bool VideoSource::decodeNext(int64_t wanted)
{
    for (;;) {
        const int received = avcodec_receive_frame(m_decoder, m_work);
        if (received == 0) {
            // The decoder knows after its first picture whether it holds
            // pictures back to reorder them.
            m_orderKnown = true;
            if (m_mayReorder && m_decoder->has_b_frames > 0)
                m_byCount = true;
            const int64_t ts = m_work->best_effort_timestamp;
            const int64_t timed = ts != AV_NOPTS_VALUE ? indexOf(ts) : std::max<int64_t>(m_next, 0);
            // Reordered pictures come out in the order they are shown, the
            // n-th being frame n; the times say so only without reordering.
            m_workIndex = m_byCount && m_next >= 0 ? m_next : timed;
            m_next = m_workIndex + 1;
            return true;
        }
        if (received == AVERROR_EOF) {
            m_ended = true;
            return false;
        }
        if (received != AVERROR(EAGAIN) || m_draining)
            return false;
        const int read = av_read_frame(m_format, m_packet);
        if (read < 0) {
            avcodec_send_packet(m_decoder, nullptr);
            m_draining = true;
            continue;
        }
        if (m_packet->stream_index == m_stream)
            m_lastChunk
                = std::max(m_lastChunk, m_packet->dts != AV_NOPTS_VALUE ? indexOf(m_packet->dts) : m_lastChunk + 1);
        // An empty packet stands for a frame that repeats the one before
        // (and given to the decoder would end its stream).
        if (m_packet->stream_index != m_stream || m_packet->size <= 0) {
            av_packet_unref(m_packet);
            continue;
        }
        if (m_intraOnly) {
            const int64_t ts = m_packet->pts != AV_NOPTS_VALUE ? m_packet->pts : m_packet->dts;
            if (ts != AV_NOPTS_VALUE && indexOf(ts) < wanted) {
                av_packet_unref(m_packet);
                continue;
            }
        }
        const int sent = avcodec_send_packet(m_decoder, m_packet);
        av_packet_unref(m_packet);
        if (sent < 0 && sent != AVERROR(EAGAIN))
            return false;
    }
}

const AVFrame* VideoSource::frameAt(int64_t index)
{
    if (!m_format || index < 0 || index >= m_frames) {
        m_reason = "the video holds no frame " + std::to_string(index);
        return nullptr;
    }
    if (m_current == index)
        return m_frame;
    const bool nothingYet = m_current < 0 && !m_pending && m_next == 0;
    const int64_t reached = m_pending ? m_workIndex : m_current + 1;
    if ((m_current >= 0 && index < m_current) || (nothingYet && index > 0)
        || (m_intraOnly && index > reached + kSeekAhead)) {
        // Whether a seek can find the frame is known from the first picture.
        if (m_mayReorder && !m_orderKnown && nothingYet) {
            if (!decodeNext(0)) {
                m_reason
                    = m_ended ? "the file ends before frame " + std::to_string(index) : "frame 0 cannot be decoded";
                return nullptr;
            }
            m_pending = true;
        }
        if (!m_byCount) {
            if (!seekTo(index)) {
                m_reason = "the file cannot be read again";
                return nullptr;
            }
        } else if (m_current >= 0 && index < m_current && !openContext()) {
            // Reordered pictures are counted from the start: a key frame
            // found by a seek does not say which picture it shows.
            m_reason = "the file cannot be read again";
            return nullptr;
        }
    }
    for (;;) {
        if (!m_pending) {
            if (!decodeNext(index)) {
                // A position without its own picture at the end shows the
                // one before; so do the last positions of a counted stream
                // read to its last chunk that gave fewer pictures (packed
                // B-frames, chunks left out).
                if (m_ended && m_current >= 0
                    && ((index == m_frames - 1 && m_current == index - 1)
                        || (m_byCount && m_lastChunk >= m_frames - 1)))
                    return m_frame;
                m_reason = m_ended ? "the file ends before frame " + std::to_string(index)
                                   : "frame " + std::to_string(index) + " cannot be decoded";
                return nullptr;
            }
            m_pending = true;
        }
        if (m_workIndex <= index || m_current < 0 || m_current >= index) {
            std::swap(m_frame, m_work);
            av_frame_unref(m_work);
            m_current = m_workIndex;
            m_pending = false;
            if (m_current >= index)
                return m_frame;
            continue;
        }
        // The decoder is past the position: it had no picture of its own and
        // shows the one before, as players do.
        return m_frame;
    }
}

// ---- frames into image rows

int imageTypeOf(const AVFrame* frame)
{
    const auto format = static_cast<AVPixelFormat>(frame->format);
    const AVPixFmtDescriptor* d = av_pix_fmt_desc_get(format);
    if (!d)
        return IMC_RGB;
    if (format == AV_PIX_FMT_PAL8) {
        const auto* palette = reinterpret_cast<const uint32_t*>(frame->data[1]);
        if (!palette)
            return IMC_GRAY;
        for (int i = 0; i < 256; ++i) {
            const uint32_t c = palette[i];
            if (((c >> 16) & 0xFF) != (c & 0xFF) || ((c >> 8) & 0xFF) != (c & 0xFF))
                return IMC_RGB;
        }
        return IMC_GRAY;
    }
    if (d->flags & (AV_PIX_FMT_FLAG_HWACCEL | AV_PIX_FMT_FLAG_BITSTREAM))
        return IMC_RGB;
    const int colours = d->nb_components - ((d->flags & AV_PIX_FMT_FLAG_ALPHA) ? 1 : 0);
    return colours == 1 ? IMC_GRAY : IMC_RGB;
}

FrameConverter::~FrameConverter()
{
    sws_freeContext(m_scaler);
}

namespace {

void noFree(void*, uint8_t*)
{
}

} // namespace

namespace {

// 8-bit planar Y'CbCr of BT.601 (what the scaler assumes too), full range
// for JPEG frames and limited otherwise, to RGB rows: the frames of Motion
// JPEG and most others.  Coefficients in 1/16384.
struct YuvPlan {
    int chromaShiftX = 0, chromaShiftY = 0;
    bool full = false;
};

bool yuvPlanOf(const AVFrame* frame, YuvPlan& plan)
{
    switch (frame->format) {
    case AV_PIX_FMT_YUVJ444P:
    case AV_PIX_FMT_YUVJ422P:
    case AV_PIX_FMT_YUVJ420P:
        plan.full = true;
        break;
    case AV_PIX_FMT_YUV444P:
    case AV_PIX_FMT_YUV422P:
    case AV_PIX_FMT_YUV420P:
        plan.full = frame->color_range == AVCOL_RANGE_JPEG;
        break;
    default:
        return false;
    }
    if (frame->colorspace != AVCOL_SPC_UNSPECIFIED && frame->colorspace != AVCOL_SPC_BT470BG
        && frame->colorspace != AVCOL_SPC_SMPTE170M)
        return false;
    const AVPixFmtDescriptor* d = av_pix_fmt_desc_get(static_cast<AVPixelFormat>(frame->format));
    plan.chromaShiftX = d->log2_chroma_w;
    plan.chromaShiftY = d->log2_chroma_h;
    return true;
}

inline uint8_t clampByte(int v)
{
    return static_cast<uint8_t>(v < 0 ? 0 : v > 255 ? 255 : v);
}

template<int ShiftX>
void yuvRow(const uint8_t* y, const uint8_t* u, const uint8_t* v, uint8_t* out, int width, bool full)
{
    const int yScale = full ? 16384 : 19077, yOffset = full ? 0 : 16;
    const int rv = full ? 22970 : 26149, gu = full ? 5638 : 6419, gv = full ? 11700 : 13320, bu = full ? 29032 : 33050;
    for (int x = 0; x < width; ++x) {
        const int c = x >> ShiftX;
        const int luma = (y[x] - yOffset) * yScale + 8192;
        const int cb = u[c] - 128, cr = v[c] - 128;
        out[3 * x] = clampByte((luma + rv * cr) >> 14);
        out[3 * x + 1] = clampByte((luma - gu * cb - gv * cr) >> 14);
        out[3 * x + 2] = clampByte((luma + bu * cb) >> 14);
    }
}

void yuvToRgb(const AVFrame* frame, const YuvPlan& plan, uint8_t* rows, ptrdiff_t stride)
{
    // The row kernel is chosen once, by the horizontal subsampling.
    const auto row = plan.chromaShiftX ? yuvRow<1> : yuvRow<0>;
    for (int yy = 0; yy < frame->height; ++yy) {
        const int cy = yy >> plan.chromaShiftY;
        row(frame->data[0] + static_cast<ptrdiff_t>(yy) * frame->linesize[0],
            frame->data[1] + static_cast<ptrdiff_t>(cy) * frame->linesize[1],
            frame->data[2] + static_cast<ptrdiff_t>(cy) * frame->linesize[2], rows + yy * stride, frame->width,
            plan.full);
    }
}

} // namespace

bool FrameConverter::convert(const AVFrame* frame, int type, uint8_t* rows, ptrdiff_t stride)
{
    const int width = frame->width, height = frame->height;
    if (YuvPlan plan; type == IMC_RGB && yuvPlanOf(frame, plan)) {
        yuvToRgb(frame, plan, rows, stride);
        return true;
    }
    if (frame->format == AV_PIX_FMT_PAL8 || (frame->format == AV_PIX_FMT_GRAY8 && type == IMC_GRAY)) {
        // Indices through their colours, grey as it is: exact, no scaler.
        const auto* palette = reinterpret_cast<const uint32_t*>(frame->data[1]);
        for (int y = 0; y < height; ++y) {
            const uint8_t* in = frame->data[0] + static_cast<ptrdiff_t>(y) * frame->linesize[0];
            uint8_t* out = rows + static_cast<ptrdiff_t>(y) * stride;
            if (frame->format == AV_PIX_FMT_GRAY8 || !palette) {
                std::memcpy(out, in, static_cast<size_t>(width));
            } else if (type == IMC_GRAY) {
                for (int x = 0; x < width; ++x)
                    out[x] = static_cast<uint8_t>(palette[in[x]]);
            } else {
                for (int x = 0; x < width; ++x) {
                    const uint32_t c = palette[in[x]];
                    out[3 * x] = static_cast<uint8_t>(c >> 16);
                    out[3 * x + 1] = static_cast<uint8_t>(c >> 8);
                    out[3 * x + 2] = static_cast<uint8_t>(c);
                }
            }
        }
        return true;
    }
    if (!m_scaler || m_width != width || m_height != height || m_format != frame->format || m_type != type) {
        sws_freeContext(m_scaler);
        m_scaler = sws_alloc_context();
        if (!m_scaler)
            return false;
        const AVPixelFormat out = type == IMC_GRAY ? AV_PIX_FMT_GRAY8 : AV_PIX_FMT_RGB24;
        av_opt_set_int(m_scaler, "srcw", width, 0);
        av_opt_set_int(m_scaler, "srch", height, 0);
        av_opt_set_int(m_scaler, "src_format", frame->format, 0);
        av_opt_set_int(m_scaler, "dstw", width, 0);
        av_opt_set_int(m_scaler, "dsth", height, 0);
        av_opt_set_int(m_scaler, "dst_format", out, 0);
        av_opt_set_int(m_scaler, "sws_flags", SWS_BILINEAR, 0);
        av_opt_set_int(m_scaler, "threads", m_threads, 0);
        if (sws_init_context(m_scaler, nullptr, nullptr) < 0) {
            sws_freeContext(m_scaler);
            m_scaler = nullptr;
            return false;
        }
        if (frame->color_range == AVCOL_RANGE_JPEG) {
            int *inverse = nullptr, *table = nullptr, srcRange = 0, dstRange = 0, brightness = 0, contrast = 0,
                saturation = 0;
            if (sws_getColorspaceDetails(
                    m_scaler, &inverse, &srcRange, &table, &dstRange, &brightness, &contrast, &saturation)
                >= 0)
                sws_setColorspaceDetails(m_scaler, inverse, 1, table, dstRange, brightness, contrast, saturation);
        }
        m_width = width;
        m_height = height;
        m_format = frame->format;
        m_type = type;
    }
    // The scaler writes straight into the image's rows, in slices on its
    // threads.
    AVFrame* target = av_frame_alloc();
    if (!target)
        return false;
    const size_t bytes = static_cast<size_t>(stride) * static_cast<size_t>(height);
    target->buf[0] = av_buffer_create(rows, bytes, noFree, nullptr, 0);
    target->data[0] = rows;
    target->linesize[0] = static_cast<int>(stride);
    target->width = width;
    target->height = height;
    target->format = type == IMC_GRAY ? AV_PIX_FMT_GRAY8 : AV_PIX_FMT_RGB24;
    const bool ok = target->buf[0] && sws_scale_frame(m_scaler, target, frame) >= 0;
    av_frame_free(&target);
    return ok;
}

} // namespace vtfmt::avi
