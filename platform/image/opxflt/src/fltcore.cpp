/*
 * Holds the plumbing that the filter templates in fltcore.h run on: copying channels out of an
 * image area and back, recycling large memory blocks, and running bands of rows with progress. In
 * forEachChannel, loadPlane fills or aliases one plane per channel, the filter changes it, and
 * storePlane puts back only the covered samples. Owned planes get their memory from takeBlock and
 * return it through giveBlock, which share one mutex-guarded cache for the process. Progress
 * expects begin before step, and forRows turns a cancelled step into an early stop of its bands.
 */
#include "fltcore.h"

#include "opxaoi.h"

#include "vtimg/pixeltraits.h"
#include "vtimg/threadpool.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <mutex>

namespace opxflt {

using vtimg::RowCover;

Range rangeOf(int type)
{
    Range r;
    switch (type) {
    // Both 12-bit types are worked in 16-bit samples, so the limit of 4095 has to come from here
    // and not from the sample type.
    case IMC_GRAY12:
    case IMC_RGB36:
        r.top = 4095;
        break;
    case IMC_GRAY16:
    case IMC_RGB48:
        r.top = 65535;
        break;
    case IMC_FLOAT:
        r.isFloat = true;
        // Holds only until spanOf replaces it with the plane's real span.
        r.top = 1;
        break;
    case IMC_BILEVEL:
        r.bilevel = true;
        r.top = 255;
        break;
    default:
        r.top = 255;
        break;
    }
    return r;
}

void spanOf(const Plane<float>& p, Range& r)
{
    // NaN pixels are no values: they are skipped wherever they sit, and a
    // plane of nothing but NaN keeps the type's range.
    float lo = std::numeric_limits<float>::infinity(), hi = -lo;
    for (int y = 0; y < p.height; ++y) {
        const float* row = p.row(y);
        for (int x = 0; x < p.width; ++x) {
            const float v = row[x];
            if (!std::isnan(v)) {
                lo = std::min(lo, v);
                hi = std::max(hi, v);
            }
        }
    }
    if (lo <= hi) {
        r.low = lo;
        r.top = hi;
    }
}

namespace {

struct BlockCache {
    std::mutex mutex;
    std::vector<std::pair<void*, size_t>> blocks;
    // Counts only the blocks waiting in the cache, not those handed out.
    size_t bytes = 0;
    ~BlockCache()
    {
        for (auto& b : blocks)
            std::free(b.first);
    }
};

BlockCache& blockCache()
{
    static BlockCache cache;
    return cache;
}

// Blocks below this size come from malloc's own free lists; the cache keeps
// at most kCacheBytes in all.
constexpr size_t kSmallBlock = 1 << 20;
constexpr size_t kCacheBytes = size_t(512) << 20;

} // namespace

// A reused block still holds its old contents, so callers must write before they read. Only an
// exact size match is reused, which suits passes over planes of equal dimensions.
void* takeBlock(size_t bytes)
{
    if (bytes >= kSmallBlock) {
        BlockCache& c = blockCache();
        std::lock_guard g(c.mutex);
        for (size_t i = 0; i < c.blocks.size(); ++i)
            if (c.blocks[i].second == bytes) {
                void* p = c.blocks[i].first;
                c.bytes -= bytes;
                // Erasing keeps the remaining order, which giveBlock relies on to find the oldest
                // block at the front.
                c.blocks.erase(c.blocks.begin() + long(i));
                return p;
            }
    }
    // Asking for at least one byte means a null result is a real failure, even for an empty plane.
    void* p = std::malloc(std::max<size_t>(bytes, 1));
    if (!p)
        throw std::bad_alloc();
    return p;
}

// The size must be the one passed to takeBlock, because it decides whether the block is cached and
// which later request it can serve.
void giveBlock(void* block, size_t bytes) noexcept
{
    if (!block)
        return;
    if (bytes >= kSmallBlock) {
        BlockCache& c = blockCache();
        std::lock_guard g(c.mutex);
        if (c.bytes + bytes <= kCacheBytes) {
            c.blocks.push_back({block, bytes});
            c.bytes += bytes;
            return;
        }
        // Make room: the oldest blocks go first.
        while (!c.blocks.empty() && c.bytes + bytes > kCacheBytes) {
            std::free(c.blocks.front().first);
            c.bytes -= c.blocks.front().second;
            c.blocks.erase(c.blocks.begin());
        }
        if (c.bytes + bytes <= kCacheBytes) {
            c.blocks.push_back({block, bytes});
            c.bytes += bytes;
            return;
        }
    }
    std::free(block);
}

template<typename T> vtimg::Status loadPlane(const AreaView& v, int channel, Plane<T>& plane, bool mayView)
{
    const int n = vtimg::channelsOf(v.type);
    if (mayView && v.type != IMC_BILEVEL && n == 1 && RowCover::fullyCovered(v)) {
        // The area's stride is in bytes and the plane's in samples: 16-bit rows 4096 bytes apart
        // give 2048. A single row has no next row to reach, so its width serves.
        const ptrdiff_t stride = v.height > 1 ? v.stride / ptrdiff_t(sizeof(T)) : v.width;
        plane = Plane<T>::view(v.row<T>(0), stride, v.width, v.height);
        return vtimg::Status::ok();
    }
    plane = Plane<T>(v.width, v.height);
    if (v.type == IMC_BILEVEL) {
        std::vector<uint8_t> buf(size_t(CorImgLineBytes(v.width, IMC_BILEVEL)) + 1);
        for (int y = 0; y < v.height; ++y) {
            if (CorImgReadRow(v.area, y, buf.data(), 0) != 0)
                return COR_ERR_BAD_LINE;
            T* out = plane.row(y);
            for (int x = 0; x < v.width; ++x)
                out[x] = (buf[size_t(x >> 3)] & (0x80u >> (x & 7))) ? T(255) : T(0);
        }
        return vtimg::Status::ok();
    }
    for (int y = 0; y < v.height; ++y) {
        const T* in = v.row<const T>(y);
        T* out = plane.row(y);
        if (n == 1)
            std::memcpy(out, in, sizeof(T) * size_t(v.width));
        else
            for (int x = 0; x < v.width; ++x)
                out[x] = in[size_t(x) * size_t(n) + size_t(channel)];
    }
    return vtimg::Status::ok();
}

template<typename T> vtimg::Status storePlane(const AreaView& v, int channel, const Plane<T>& plane)
{
    // A view still on the area's own rows: nothing to write.
    if (plane.isView() && plane.base == v.row<T>(0))
        return vtimg::Status::ok();
    RowCover cover;
    // The covered columns of row y, in area coordinates.
    auto covered = [&](int y, auto&& span) {
        for (const RowCover::Span& sp : cover.get(v, y, v.width))
            span(sp.first, sp.end);
    };
    if (v.type == IMC_BILEVEL) {
        std::vector<uint8_t> buf(size_t(CorImgLineBytes(v.width, IMC_BILEVEL)) + 1);
        for (int y = 0; y < v.height; ++y) {
            // Eight pixels share a byte, so the row is read first and only covered bits change;
            // the others go back as they were.
            if (CorImgReadRow(v.area, y, buf.data(), 0) != 0)
                return COR_ERR_BAD_LINE;
            const T* in = plane.row(y);
            covered(y, [&](int a, int b) {
                for (int x = a; x < b; ++x) {
                    const uint8_t bit = uint8_t(0x80u >> (x & 7));
                    if (double(in[x]) >= 128)
                        buf[size_t(x >> 3)] = uint8_t(buf[size_t(x >> 3)] | bit);
                    else
                        buf[size_t(x >> 3)] = uint8_t(buf[size_t(x >> 3)] & ~bit);
                }
            });
            if (CorImgWriteRow(v.area, y, buf.data(), 0) != 0)
                return COR_ERR_BAD_LINE;
        }
        return vtimg::Status::ok();
    }
    const int n = vtimg::channelsOf(v.type);
    // Bands of rows over the pool: each announced to the image core before
    // it is written.
    vtimg::forEachBand(
        v.height, vtimg::bandRows(v.height, int64_t(v.width) * int64_t(sizeof(T)) * n), [&](int, int y0, int y1) {
            // The band ends before y1, while this call takes the last row itself, hence y1 - 1.
            CorImgAreaWillWrite(v.area, y0, y1 - 1);
            // One per band, so that threads running at the same time do not share it.
            RowCover bandCover;
            for (int y = y0; y < y1; ++y) {
                T* out = v.row<T>(y);
                const T* in = plane.row(y);
                for (const RowCover::Span& sp : bandCover.get(v, y, v.width)) {
                    const int a = sp.first, b = sp.end;
                    if (n == 1)
                        std::memcpy(out + a, in + a, sizeof(T) * size_t(b - a));
                    else
                        for (int x = a; x < b; ++x)
                            out[size_t(x) * size_t(n) + size_t(channel)] = in[x];
                }
            }
        });
    return vtimg::Status::ok();
}

// The template bodies are visible only in this source file, so the sample types other files can
// link against are the ones instantiated here, the same three that SampleOf yields.
template vtimg::Status loadPlane<uint8_t>(const AreaView&, int, Plane<uint8_t>&, bool);
template vtimg::Status loadPlane<uint16_t>(const AreaView&, int, Plane<uint16_t>&, bool);
template vtimg::Status loadPlane<float>(const AreaView&, int, Plane<float>&, bool);
template vtimg::Status storePlane<uint8_t>(const AreaView&, int, const Plane<uint8_t>&);
template vtimg::Status storePlane<uint16_t>(const AreaView&, int, const Plane<uint16_t>&);
template vtimg::Status storePlane<float>(const AreaView&, int, const Plane<float>&);

Progress::Progress(void* record)
{
    if (record) {
        const auto* r = static_cast<const OPXPROGRESS*>(record);
        m_callback = r->callback;
        // The pointer is kept, not the text, so the string must stay valid until begin has passed
        // it on.
        m_text = r->text;
    }
}

Progress::~Progress()
{
    // m_begun is set only when there is a callback, so it also guards the call against null.
    if (m_begun)
        m_callback(1, 0, 0, 0);
}

void Progress::begin(long total)
{
    // Later calls are ignored, so the first total stands when filterChannels calls this for each
    // channel.
    if (!m_callback || m_begun)
        return;
    // Positions travel as 16-bit values: totals from 32000 on are divided.
    m_total = total;
    // A total of 31999 keeps divisor 1; 32000 gets 2 and reports 16000; 100000 gets 4 and reports
    // 25000. The scaled total stays below 32000.
    m_divisor = total / 32000 + 1;
    m_begun = true;
    m_callback(0, 0, 0, LPARAM(m_text ? m_text : ""));
    m_callback(2, 0, LPARAM(total / m_divisor), 0);
}

bool Progress::step(long done)
{
    // A cancel is final: the callback is not asked again, and every later step returns false.
    if (m_cancelled)
        return false;
    // Clamping to the total keeps the position within the range announced by begin. Before begin
    // nothing is reported and work goes on.
    if (m_begun && m_callback(4, LPARAM(std::min(done, m_total) / m_divisor), 0, 0) != 0)
        m_cancelled = true;
    return !m_cancelled;
}

namespace {

// Reports the rows of a pass to the call's progress between bands.
class StepPoll final : public vtimg::BandPoll {
public:
    StepPoll(Progress* progress, long base)
        : m_progress(progress)
        , m_base(base)
    {
    }
    // The base carries the rows of earlier passes, so several passes advance one common count.
    bool cancelled(int rowsDone) override { return !m_progress->step(m_base + rowsDone); }

private:
    Progress* m_progress;
    long m_base;
};

} // namespace

void parallelFor(int n, const std::function<void(int)>& fn)
{
    // Bands of one row make the band index equal to i.
    vtimg::forEachBand(n, 1, [&](int i, int, int) { fn(i); });
}

bool forRows(int rows, Progress* progress, long base, const std::function<void(int, int)>& fn, int bandHeight)
{
    // Bands that depend only on the row count, so a result never depends on
    // the number of threads.
    const int band = bandHeight > 0 ? bandHeight : std::max(8, std::min(64, rows / 64));
    StepPoll poll(progress, base);
    // Without a progress no poll is passed, so StepPoll never follows its null pointer.
    return vtimg::forEachBand(
        rows, band, [&](int, int y0, int y1) { fn(y0, y1); }, progress ? &poll : nullptr);
}

// Rows are filled one after another from the top on the calling thread, so writeRow may carry
// state from row to row. The caller owns the returned image.
CORIMG newImageFrom(int width, int height, int type, const std::function<void(int, void*, int)>& writeRow)
{
    const CORIMG image = CorImgCreate(width, height, type, 0);
    if (image < 0)
        return image;
    CORAREA a = CorImgOpenArea(image, COR_ACCESS_READWRITE, nullptr);
    if (!a) {
        // The image must be freed here, since the caller receives only the code and could not
        // release it.
        CorImgFree(image);
        return COR_ERR_NO_MEMORY;
    }
    for (int y = 0; y < height; ++y)
        writeRow(y, CorImgGetRowPtr(a, y), width);
    CorImgCloseArea(a);
    return image;
}

} // namespace opxflt
