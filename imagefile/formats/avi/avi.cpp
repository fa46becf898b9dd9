// The AVI reader: a video file's frames as one image with a frame each, its
// information and preview for the open dialog, and its frame count.  The
// video is read through FFmpeg (avisource.h); every decoded frame is written
// straight into the rows of its image frame.
#include "avisource.h"
#include "formats.h"
#include "readerkit.h"

#include "vtutil/datafile.h"

extern "C" {
#include <libavutil/frame.h>
}

#include <algorithm>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

using namespace vtfmt;
using vtfmt::avi::FrameConverter;
using vtfmt::avi::VideoSource;

namespace {

constexpr LONG kDefaultDpm = 3780; // 96 dots per inch
constexpr LONG kTagCrop = -928;    // left, top, right, bottom of a cut

// "Cannot open PATH: REASON <STATUS>." — the reader names the failure, so
// the dispatcher is told -1 and adds nothing.
LONG refuse(HWND window, const char* path, const std::string& reason, LONG status)
{
    showText(window, "Cannot open " + std::string(path) + ": " + reason + " <" + std::to_string(status) + ">.");
    return kStatusCancelled;
}

LONG resolutionOf(int32_t pelsPerMetre)
{
    return pelsPerMetre > 0 ? pelsPerMetre : kDefaultDpm;
}

struct FramePart {
    int left = 0, top = 0, width = 0, height = 0;
};

// The request's marked area (inclusive edges) within the frame; false when
// nothing of it lies inside.
bool cropOf(const LoadRequest& request, int width, int height, FramePart& crop)
{
    const int left = std::max<LONG>(request.CropRect[0], 0);
    const int top = std::max<LONG>(request.CropRect[1], 0);
    const int right = std::min<LONG>(request.CropRect[2], width - 1);
    const int bottom = std::min<LONG>(request.CropRect[3], height - 1);
    if (right < left || bottom < top)
        return false;
    crop = {left, top, right - left + 1, bottom - top + 1};
    return true;
}

uint8_t* frameRows(CORIMG image, int frame, Area& area)
{
    area.reset(CorImgOpenFrameArea(image, COR_ACCESS_READWRITE, nullptr, frame));
    return area ? static_cast<uint8_t*>(CorImgGetDataPtr(area.get())) : nullptr;
}

// Copies every frame of `source` into the caller's target image, which has
// the same size, type and frame count.
bool copyIntoTarget(CORIMG target, CORIMG source, LONG frames, LONG width, int type)
{
    const size_t row = static_cast<size_t>(rowBytes(width, type));
    WORD size[2] = {};
    CorImgControl(source, COR_CTL_SIZE, 0, 0, size);
    for (LONG i = 0; i < frames; ++i) {
        Area in(CorImgOpenFrameArea(source, COR_ACCESS_READ, nullptr, i));
        Area out(CorImgOpenFrameArea(target, COR_ACCESS_READWRITE, nullptr, i));
        if (!in || !out)
            return false;
        for (int y = 0; y < size[1]; ++y) {
            const void* from = CorImgGetRowPtr(in.get(), y);
            void* to = CorImgGetRowPtr(out.get(), y);
            if (!from || !to)
                return false;
            std::memcpy(to, from, row);
        }
    }
    return true;
}

// Frames converted into their image rows on worker threads while the
// decoder goes on with the next ones.  A job holds a reference to the
// decoded frame; the rows are the image's, which outlives the pool.
class ConvertPool {
public:
    explicit ConvertPool(int workers)
        : m_limit(static_cast<size_t>(workers) * 2)
    {
        for (int i = 0; i < workers; ++i)
            m_threads.emplace_back([this] { work(); });
    }
    ~ConvertPool()
    {
        {
            // Frames not begun are dropped: a load that ends early frees its image.
            std::lock_guard<std::mutex> lock(m_mutex);
            m_stop = true;
            for (Job& job : m_jobs)
                av_frame_free(&job.frame);
            m_jobs.clear();
        }
        m_ready.notify_all();
        for (std::thread& t : m_threads)
            t.join();
    }
    ConvertPool(const ConvertPool&) = delete;
    ConvertPool& operator=(const ConvertPool&) = delete;

    // false when the frame cannot be referenced or a conversion failed.
    bool submit(const AVFrame* frame, int type, uint8_t* rows, ptrdiff_t stride)
    {
        AVFrame* ref = av_frame_clone(frame);
        if (!ref)
            return false;
        std::unique_lock<std::mutex> lock(m_mutex);
        m_space.wait(lock, [this] { return m_jobs.size() < m_limit || m_failed; });
        if (m_failed) {
            av_frame_free(&ref);
            return false;
        }
        m_jobs.push_back({ref, type, rows, stride});
        lock.unlock();
        m_ready.notify_one();
        return true;
    }
    // Waits for every frame submitted; false when one failed.
    bool finish()
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_space.wait(lock, [this] { return (m_jobs.empty() && m_busy == 0) || m_failed; });
        return !m_failed;
    }

private:
    struct Job {
        AVFrame* frame;
        int type;
        uint8_t* rows;
        ptrdiff_t stride;
    };
    void work()
    {
        FrameConverter converter(1);
        std::unique_lock<std::mutex> lock(m_mutex);
        for (;;) {
            m_ready.wait(lock, [this] { return m_stop || !m_jobs.empty(); });
            if (m_jobs.empty())
                return;
            Job job = m_jobs.front();
            m_jobs.pop_front();
            ++m_busy;
            lock.unlock();
            m_space.notify_all();
            const bool ok = converter.convert(job.frame, job.type, job.rows, job.stride);
            av_frame_free(&job.frame);
            lock.lock();
            --m_busy;
            m_failed = m_failed || !ok;
            m_space.notify_all();
        }
    }

    std::mutex m_mutex;
    std::condition_variable m_ready, m_space;
    std::deque<Job> m_jobs;
    std::vector<std::thread> m_threads;
    size_t m_limit;
    int m_busy = 0;
    bool m_stop = false, m_failed = false;
};

// The frames of the choice into a new image: frame 0 decides size and type
// (the marked area, when the preview marked one, cuts every frame).
LONG readFrames(HWND window, const LoadRequest& request, VideoSource& video, const FrameChoice& choice, bool crop,
    Progress& progress, MadeImage& result, int& typeOut, bool& cutOut, FramePart& areaOut)
{
    const AVFrame* first = video.frameAt(choice.fileFrame(0));
    if (!first)
        return refuse(window, request.Path, video.reason(), kStatusReadError);
    const int type = avi::imageTypeOf(first);
    const int width = first->width, height = first->height;
    FramePart area {0, 0, width, height};
    if (crop && !cropOf(request, width, height, area))
        return refuse(window, request.Path, "the marked area lies outside the frames", kStatusReadError);
    // The frames may be far smaller in the file than in memory, but not
    // without bound.
    const uint64_t imageBytes = static_cast<uint64_t>(rowBytes(area.width, type)) * static_cast<uint64_t>(area.height)
        * static_cast<uint64_t>(choice.toLoad);
    if (!dimensionsAllowed(static_cast<uint64_t>(area.width), static_cast<uint64_t>(area.height),
            static_cast<uint64_t>(choice.toLoad), type)
        || imageBytes > std::max<uint64_t>(uint64_t {256} << 20, video.fileBytes() * 1024))
        return refuse(window, request.Path,
            "the frames are too large (" + std::to_string(width) + " x " + std::to_string(height) + " x "
                + std::to_string(choice.toLoad) + ")",
            kStatusNoMemory);
    result.reset(CorImgCreateEx(area.width, area.height, choice.toLoad, type, 0));
    if (!result)
        return refuse(window, request.Path, "not enough memory for the frames", kStatusNoMemory);
    typeOut = type;
    const size_t stride = static_cast<size_t>(rowBytes(width, type));
    const size_t pixel = type == IMC_RGB ? 3 : 1;
    std::vector<uint8_t> whole; // a whole frame, cut to the marked area
    const bool cut = area.width != width || area.height != height;
    cutOut = cut;
    areaOut = area;
    FrameConverter converter(avi::decodeThreads());
    // Whole frames are converted beside the decoding, cut ones here.
    std::unique_ptr<ConvertPool> pool;
    if (!cut && choice.toLoad > 1)
        pool = std::make_unique<ConvertPool>(std::clamp(avi::decodeThreads() / 2, 1, 4));
    std::vector<std::unique_ptr<Area>> open; // the frames the pool writes
    for (LONG i = 0; i < choice.toLoad; ++i) {
        const AVFrame* frame = i == 0 ? first : video.frameAt(choice.fileFrame(i));
        if (!frame)
            return refuse(window, request.Path, video.reason(), kStatusReadError);
        if (frame->width != width || frame->height != height || avi::imageTypeOf(frame) != type)
            return refuse(window, request.Path,
                "frame " + std::to_string(choice.fileFrame(i)) + " changes the frame format", kStatusReadError);
        open.push_back(std::make_unique<Area>());
        uint8_t* rows = frameRows(result.get(), static_cast<int>(i), *open.back());
        if (!rows)
            return refuse(window, request.Path, "not enough memory for the frames", kStatusNoMemory);
        if (pool) {
            if (!pool->submit(frame, type, rows, static_cast<ptrdiff_t>(stride)))
                return refuse(window, request.Path, "the frames cannot be converted", kStatusReadError);
        } else if (!cut) {
            if (!converter.convert(frame, type, rows, static_cast<ptrdiff_t>(stride)))
                return refuse(window, request.Path, "the frames cannot be converted", kStatusReadError);
        } else {
            if (whole.empty())
                whole.resize(stride * static_cast<size_t>(height));
            if (!converter.convert(frame, type, whole.data(), static_cast<ptrdiff_t>(stride)))
                return refuse(window, request.Path, "the frames cannot be converted", kStatusReadError);
            const size_t out = static_cast<size_t>(rowBytes(area.width, type));
            for (int y = 0; y < area.height; ++y)
                std::memcpy(rows + y * out,
                    whole.data() + static_cast<size_t>(area.top + y) * stride + static_cast<size_t>(area.left) * pixel,
                    out);
        }
        if (!pool)
            open.clear();
        if (progress.report(i + 1))
            return kStatusCancelled;
    }
    if (pool && !pool->finish())
        return refuse(window, request.Path, "the frames cannot be converted", kStatusReadError);
    return 0;
}

} // namespace

VT_EXPORT LONG LoadAviFile(HWND mainWindow, LoadRequest* request, LONG target, ProgressCallback progressCallback)
try {
    if (!request)
        return kStatusNoMemory;
    const char* path = request->Path;
    VideoSource video;
    if (!video.open(path, avi::decodeThreads()))
        return refuse(mainWindow, path, video.reason(), video.status());
    // A stream whose frames change format cannot become one image.
    if (video.header().flags & avi::kFormatChanges)
        return kStatusCancelled;
    const int64_t fileFrames64 = std::min<int64_t>(video.frames(), 0x7FFFFFFF);
    const LONG fileFrames = static_cast<LONG>(fileFrames64);
    FrameChoice choice;
    if (!chooseFrames(*request, target, fileFrames, choice))
        return kStatusCancelled;
    const bool crop = target < 0 && previewAreaMarked() && request->CropRect[0] != -1;

    Progress progress(progressCallback, path);
    progress.range(choice.toLoad);
    MadeImage result;
    int type = IMC_GRAY;
    bool cut = false;
    FramePart area;
    if (const LONG status = readFrames(mainWindow, *request, video, choice, crop, progress, result, type, cut, area);
        status < 0)
        return status;
    progress.end();

    WORD size[2] = {};
    CorImgControl(result.get(), COR_CTL_SIZE, 0, 0, size);
    if (target >= 0) {
        if (!targetMatches(mainWindow, target, size[0], size[1], type, Frames::Exactly, choice.toLoad, path))
            return kStatusCancelled;
        if (!copyIntoTarget(target, result.get(), choice.toLoad, size[0], type))
            return refuse(mainWindow, path, "the frames cannot be copied into the image", kStatusReadError);
        result.reset();
    }
    const CORIMG image = target >= 0 ? target : result.get();
    recordLoadedRange(image, path, choice, fileFrames);
    if (cut) {
        // A part of the frames: not the file, whose name a save would
        // replace, but the file and the rectangle it was cut from (edges
        // inclusive), which the macro command of the cut and the statement
        // recorded for it read.
        CorImgControl(image, COR_CTL_SET_FILE_NAME, 0, 0, const_cast<char*>(""));
        CorImgSetData(image, path, static_cast<LONG>(std::strlen(path) + 1), kTagSourcePath);
        const LONG rect[4] = {area.left, area.top, area.left + area.width - 1, area.top + area.height - 1};
        CorImgSetData(image, rect, sizeof rect, kTagCrop);
    }
    CorImgControl(image, COR_CTL_SET_FORMAT, 0, 0, const_cast<char*>("avi,0"));
    CorImgControl(image, COR_CTL_SET_RESOLUTION, 1, resolutionOf(video.header().pelsPerMetreX), nullptr);
    CorImgControl(image, COR_CTL_SET_RESOLUTION, 2, resolutionOf(video.header().pelsPerMetreY), nullptr);
    if (choice.toLoad > 1) {
        // No rate in the file: no interval rather than a division by 0.
        if (const uint32_t interval = video.intervalMs(); interval > 0)
            CorImgSetData(image, &interval, sizeof interval, kTagFrameInterval);
    }
    const CORIMG loaded = target >= 0 ? target : result.release();
    announceLoaded(mainWindow, path, loaded);
    return loaded;
} catch (...) {
    return kStatusNoMemory;
}

VT_EXPORT LONG GetAviFileInfo(HWND, LPCSTR path, ImageInfoRecord* info)
try {
    if (!path || !info)
        return 0;
    VideoSource video;
    if (!video.open(path, 1))
        return 0;
    const AVFrame* frame = video.frameAt(0);
    if (!frame || frame->width <= 0 || frame->height <= 0 || frame->width > 65535 || frame->height > 65535)
        return 0;
    const int type = avi::imageTypeOf(frame);
    info->width = static_cast<WORD>(frame->width);
    info->height = static_cast<WORD>(frame->height);
    info->imageClass = type;
    info->bits = type == IMC_RGB ? 24 : 8;
    info->fileName = path;
    info->resX = resolutionOf(video.header().pelsPerMetreX);
    info->resY = resolutionOf(video.header().pelsPerMetreY);
    info->resXOrig = info->resX;
    info->resYOrig = info->resY;
    info->resYKnown = 1;
    info->dpiX = DpiFromDpm(info->resX);
    info->dpiY = DpiFromDpm(info->resY);
    info->rangeMin = 0.0;
    info->rangeMax = 255.0;
    info->title[0] = info->artist[0] = info->date[0] = info->comment[0] = '\0';
    info->currentFrame = 0;
    info->frameCount = static_cast<LONG>(std::min<int64_t>(video.frames(), 0x7FFFFFFF));
    return 1;
} catch (...) {
    return 0;
}

VT_EXPORT LONG LoadAviPreview(HWND, LPCSTR path, HDC dc, LONG left, LONG top, LONG width, LONG height)
try {
    if (!path || width <= 0 || height <= 0)
        return -1;
    // A frame past the first may be decoded from the start of the file
    // (pictures stored out of order): on all the decoder's threads.
    const LONG index = previewFrameIndex();
    VideoSource video;
    if (!video.open(path, index > 0 ? avi::decodeThreads() : 1))
        return -1;
    if (index >= video.frames())
        return -1;
    const AVFrame* frame = video.frameAt(index);
    if (!frame
        || !dimensionsAllowed(
            static_cast<uint64_t>(frame->width), static_cast<uint64_t>(frame->height), 1, avi::imageTypeOf(frame)))
        return -1;
    const int type = avi::imageTypeOf(frame);
    MadeImage image(CorImgCreateEx(frame->width, frame->height, 1, type, 0));
    Area rows;
    uint8_t* data = image ? frameRows(image.get(), 0, rows) : nullptr;
    FrameConverter converter(1);
    if (!data || !converter.convert(frame, type, data, rowBytes(frame->width, type)))
        return -1;
    rows.reset();
    return drawPreview(dc, left, top, width, height, image.get(), false);
} catch (...) {
    return -1;
}

VT_EXPORT LONG IsAviMultiFrame(LPCSTR path)
try {
    VideoSource video;
    if (!path || !video.open(path, 1))
        return 0;
    const LONG frames = static_cast<LONG>(std::min<int64_t>(video.frames(), 0x7FFFFFFF));
    storeFileFrames(frames);
    return frames > 1 ? 1 : 0;
} catch (...) {
    return 0;
}
