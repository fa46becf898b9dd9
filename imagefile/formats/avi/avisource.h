// The video of a file read through FFmpeg's demuxer and decoder: its first
// video stream, frame count and frame interval, frames by their stream
// position, and the rows of a frame in the image type it gives.
//
//     vtfmt::avi::VideoSource video;
//     if (!video.open(path, threads))
//         fail(video.reason());                  // words, no image made
//     const AVFrame* f = video.frameAt(10);      // ascending calls only decode forward
//     vtfmt::avi::FrameConverter converter(1);
//     converter.convert(f, vtfmt::avi::imageTypeOf(f), row0, rowBytes);
//
// Frames are asked for by position; a position behind the decoder, or far
// ahead of it in an intra-only stream, is reached by a seek (to the key frame
// at or before it, then decoded forward), so a range deep in a long file
// costs little.  Frame n is the n-th picture the decoder shows: an AVI
// stream whose pictures are stored out of that order (B-frames) gives them
// no times of their own, so its pictures are counted from the start and a
// position behind the decoder reads the file again rather than seeking.
// Only the first video stream is used: audio and further video streams are
// dropped at the demuxer.
#pragma once

#include "vtsys/wintypes.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct AVFormatContext;
struct AVCodecContext;
struct AVPacket;
struct AVFrame;
struct SwsContext;

namespace vtfmt::avi {

// What the AVI headers say of the first video stream (zeros when the file
// is no RIFF AVI or has no such stream).
struct AviHeader {
    bool found = false;
    uint32_t flags = 0; // strh dwFlags
    uint32_t scale = 0, rate = 0, length = 0;
    int32_t pelsPerMetreX = 0, pelsPerMetreY = 0; // strf biXPelsPerMeter, biYPelsPerMeter
};
constexpr uint32_t kFormatChanges = 0x10000; // AVISTREAMINFO_FORMATCHANGES

// Reads the RIFF headers of the file's first "vids" stream, every chunk
// bounded by the file and its parent list.
AviHeader readAviHeader(const char* path);

// Threads for decoding: the processors, at most 8.
int decodeThreads();

class VideoSource {
public:
    VideoSource() = default;
    ~VideoSource();
    VideoSource(const VideoSource&) = delete;
    VideoSource& operator=(const VideoSource&) = delete;

    // false with reason() in words when the file, its video stream or its
    // decoder cannot be had; status() is the reader's status for it.
    bool open(const char* path, int threads);
    const std::string& reason() const { return m_reason; }
    LONG status() const { return m_status; }

    int64_t frames() const { return m_frames; }
    uint64_t fileBytes() const { return m_fileBytes; }
    const AviHeader& header() const { return m_header; }
    // Milliseconds between frames: scale x 1000 / rate of the AVI header,
    // else from the stream's frame rate; 0 when the file gives no rate.
    uint32_t intervalMs() const;

    // The decoded frame at stream position `index`, valid until the next
    // call; null with reason() when it cannot be had.
    const AVFrame* frameAt(int64_t index);

private:
    bool openContext();
    void closeContext();
    bool countFrames();
    bool seekTo(int64_t index);
    int64_t indexOf(int64_t timestamp) const;
    // The next frame out of the decoder (reading packets as needed); packets
    // before `wanted` of an intra-only stream are dropped undecoded.
    bool decodeNext(int64_t wanted);

    std::string m_path;
    int m_threads = 1;
    AVFormatContext* m_format = nullptr;
    AVCodecContext* m_decoder = nullptr;
    AVPacket* m_packet = nullptr;
    AVFrame* m_frame = nullptr; // the frame last handed out
    AVFrame* m_work = nullptr;  // the decoder's next frame, when m_pending
    int m_stream = -1;
    int64_t m_frames = 0;
    uint64_t m_fileBytes = 0;
    int64_t m_start = 0;                  // first timestamp, in the stream's time base
    int64_t m_tbNum = 1, m_tbDen = 1;     // time base
    int64_t m_rateNum = 0, m_rateDen = 1; // frames per second
    bool m_intraOnly = false;
    bool m_mayReorder = false; // AVI times, a codec that may store pictures out of order
    bool m_orderKnown = false; // a picture came out of the decoder
    bool m_byCount = false;    // pictures are numbered as they come out, from the start
    bool m_draining = false, m_ended = false;
    bool m_pending = false;
    int64_t m_current = -1;   // position of m_frame, -1 none
    int64_t m_workIndex = 0;  // position of m_work
    int64_t m_next = 0;       // position the decoder delivers next when no timestamp says
    int64_t m_lastChunk = -1; // position of the last packet read (counted streams)
    AviHeader m_header;
    std::string m_reason;
    LONG m_status = 0;
};

// Grey frames (one-component formats, palettes of greys) load as IMC_GRAY,
// all others as IMC_RGB.
int imageTypeOf(const AVFrame* frame);

// Converts decoded frames into rows of an image type, the scaler made once
// for a run of frames of one format.
class FrameConverter {
public:
    explicit FrameConverter(int threads)
        : m_threads(threads)
    {
    }
    ~FrameConverter();
    FrameConverter(const FrameConverter&) = delete;
    FrameConverter& operator=(const FrameConverter&) = delete;
    // Writes the frame as `type` (IMC_GRAY or IMC_RGB) into `rows`, rows
    // `stride` bytes apart; false when the scaler cannot be made.
    bool convert(const AVFrame* frame, int type, uint8_t* rows, ptrdiff_t stride);

private:
    int m_threads;
    SwsContext* m_scaler = nullptr;
    int m_width = 0, m_height = 0, m_format = -1, m_type = -1;
};

} // namespace vtfmt::avi
