// The box filter engine: box means of any odd size by running sums, rows
// then columns, in passes, combined with the unsmoothed samples by kind.
//
// Every stage reads its input from samples that no stage of the same pass
// writes: the row pass reads the pass's input and writes a working buffer,
// the column pass reads that buffer and writes another one (or the frame),
// so a sample past the edge is mirrored from the source, never from a
// result already written.  The frame itself is written only once its
// filtering is complete (or by the last stage when nothing can cancel it
// any more), so a cancel leaves it as it was.
//
// Rounding of integer samples.  The text's rule is trunc(S / k + 0.4999)
// for an integer sum S over an odd k <= 4001.  With S = qk + j (0 <= j < k)
// the fraction j / k is either at most (k - 1) / 2k < 0.5 or at least
// (k + 1) / 2k = 0.5 + 1 / 2k >= 0.500125 > 0.5001, so the rule is
// q + (j >= (k + 1) / 2), which is floor((S + k / 2) / k) with k / 2 the
// exact half.  That quotient is at least 0.5 / k away from an integer, and
// its value is at most 65535.5: the product (S + k / 2) x (1 / k) in double
// is off by far less than that (about 1e-11), and for 8-bit samples (value
// at most 255.5) in float by at most 255.5 x 2^-23 = 3e-5 < 0.5 / 4001 =
// 1.25e-4, so the truncated product is exact.
#include "lrg.h"

#include "opxaoi.h"
#include "opxaoi_guards.h"
#include "vtimg/threadpool.h"
#include "vtsys/winctrl.h"

#include <sys/mman.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <type_traits>
#include <vector>

namespace lrg {

const char* KindName(int kind)
{
    static const char* const names[] = {"Lo-Pass", "Hi-Pass", "Edge+", "Edge-", "Band-Pass"};
    return kind >= 0 && kind <= 4 ? names[kind] : "";
}

const char* KindConstant(int kind)
{
    static const char* const names[] = {"LF_LOPASS", "LF_HIPASS", "LF_EDGEPL", "LF_EDGEMN", "LF_BANDPASS"};
    return kind >= 0 && kind <= 4 ? names[kind] : "";
}

int KernelSide(int requested, int areaSide)
{
    const int limit = 2 * std::max(areaSide, 1) - 1;
    const int side = std::clamp(requested, 1, kMaxSize);
    return std::min(side, limit) | 1;
}

namespace {

// ---- Samples --------------------------------------------------------------

// Sums of integer samples are unsigned 32-bit: a window holds at most
// 4001 x 65535 < 2^32, and differences of prefix sums are exact modulo
// 2^32, so they never overflow in a way that matters.
template<typename T> struct SampleTraits {
    using Acc = uint32_t;
};
template<> struct SampleTraits<float> {
    using Acc = double;
};

// The box mean of a window sum over k samples, in the sample type.
template<typename T> struct Mean;

// The integer types: (sum + k / 2) / k in `Real` (float for 8 bits,
// double for 16), truncated.
template<typename T, typename Real> struct RoundedMean {
    explicit RoundedMean(int k)
        : half(static_cast<Real>(k) * Real(0.5))
        , inverse(Real(1) / static_cast<Real>(k))
    {
    }
    T operator()(uint32_t sum) const
    {
        return static_cast<T>(static_cast<int32_t>((static_cast<Real>(static_cast<int32_t>(sum)) + half) * inverse));
    }
    Real half, inverse;
};

template<> struct Mean<uint8_t> : RoundedMean<uint8_t, float> {
    using RoundedMean::RoundedMean;
};

template<> struct Mean<uint16_t> : RoundedMean<uint16_t, double> {
    using RoundedMean::RoundedMean;
};

template<> struct Mean<float> {
    explicit Mean(int k)
        : k(static_cast<double>(k))
    {
    }
    float operator()(double sum) const { return static_cast<float>(sum / k); }
    double k;
};

// The kinds' results from the unsmoothed o and the smoothed s with the
// strength; integers clamped to 0..top.  A strength beyond +/-256 (8-bit)
// or +/-65536 (16-bit) saturates every non-zero difference already, so it is
// cut there to keep the products in range without changing a result.
template<typename T, int Kind> struct Combine {
    Combine(int strength, int top)
        : k(std::clamp(strength, sizeof(T) == 1 ? -256 : -65536, sizeof(T) == 1 ? 256 : 65536))
        , top(top)
    {
    }
    T operator()(T o, T s) const
    {
        using Wide = std::conditional_t<sizeof(T) == 1, int32_t, int64_t>;
        if constexpr (Kind == kLowPass)
            return s;
        else if constexpr (Kind == kHighPass)
            return clamped(Wide(o) + (Wide(o) - Wide(s)) * k);
        else if constexpr (Kind == kEdgePlus)
            return clamped((Wide(o) - Wide(s)) * k);
        else
            return clamped((Wide(s) - Wide(o)) * k);
    }
    template<typename Wide> T clamped(Wide v) const
    {
        return static_cast<T>(v < 0 ? Wide(0) : v > Wide(top) ? Wide(top) : v);
    }
    int k, top;
};

template<int Kind> struct Combine<float, Kind> {
    Combine(int strength, int)
        : k(static_cast<float>(strength))
    {
    }
    float operator()(float o, float s) const
    {
        if constexpr (Kind == kLowPass)
            return s;
        else if constexpr (Kind == kHighPass)
            return o + (o - s) * k;
        else if constexpr (Kind == kEdgePlus)
            return (o - s) * k;
        else
            return (s - o) * k;
    }
    float k;
};

// Rows of a plane: the frame's rows (one image row apart) or a buffer's.
struct Plane {
    uint8_t* base = nullptr;
    ptrdiff_t stride = 0; // bytes
    template<typename T> T* row(int y) const { return reinterpret_cast<T*>(base + stride * y); }
    bool operator==(const Plane& other) const { return base == other.base; }
};

// ---- Row pass ---------------------------------------------------------------

// One row of w pixels of C interleaved channels: each output is the mean
// of the k = 2r + 1 samples around it, mirrored at the ends (-i and
// 2w - 2 - i; k <= 2w - 1 keeps both inside the row), as the difference of
// two prefix sums over the mirrored row p[j] = row[mirror(j - r)], so the
// cost does not depend on k.  The prefix sums P are kept relative to P[r]:
// the row's own prefix sums are P[r + m], and the mirrored ends follow from
// them (P[j] = P[r + 1] - P[2r + 1 - j] for j < r, and for j > r + w,
// P[j] = P[r + w] + P[r + w - 1] - P[2r + 2w - 1 - j]).  Integer sums may
// wrap there; their differences are exact modulo 2^32.
template<typename Acc> size_t rowScratch(int w, int channels)
{
    return 3 * (static_cast<size_t>(w) + 1) * static_cast<size_t>(channels);
}

// The means of one row from its prefix sums, already at P[r ..] (see above).
template<typename T, int C>
void boxRowFromPrefix(T* out, int w, int k, typename SampleTraits<T>::Acc* p, const Mean<T>& mean)
{
    const int r = k / 2;
    for (int j = 0; j < r; ++j)
        for (int c = 0; c < C; ++c)
            p[j * C + c] = p[(r + 1) * C + c] - p[(2 * r + 1 - j) * C + c];
    for (int j = r + w + 1; j <= w + 2 * r; ++j)
        for (int c = 0; c < C; ++c)
            p[j * C + c] = p[(r + w) * C + c] + p[(r + w - 1) * C + c] - p[(2 * r + 2 * w - 1 - j) * C + c];
    for (int m = 0; m < w * C; ++m)
        out[m] = mean(p[m + k * C] - p[m]);
}

// The same for one channel of integer samples without filling in the
// mirrored ends, whose length grows with k: the window sums there are made
// a chunk at a time, in a buffer that stays in the first cache level, from
// the row's own prefix sums (p as above, p[r ..] filled in).  Integer sums
// are exact, so the means are the same.
template<typename T>
void boxRowFromOwnPrefix(T* __restrict out, int w, int k, const uint32_t* __restrict p, const Mean<T>& mean)
{
    const int r = k / 2;
    constexpr int kChunk = 256;
    uint32_t sums[kChunk];
    const auto emit = [&](int m0, int n) {
        for (int i = 0; i < n; ++i)
            out[m0 + i] = mean(sums[i]);
    };
    // Left: m < min(r, w): p[m] = p[r + 1] - p[2r + 1 - m].
    const int leftEnd = std::min(r, w);
    const uint32_t lbase = p[r + 1];
    for (int m0 = 0; m0 < leftEnd; m0 += kChunk) {
        const int n = std::min(kChunk, leftEnd - m0);
        const uint32_t* __restrict hi = p + m0 + k;
        const uint32_t* __restrict rev = p + 2 * r + 1 - m0;
        if (m0 + n + k <= r + w + 1) {
            for (int i = 0; i < n; ++i)
                sums[i] = hi[i] - lbase + rev[-i];
        } else {
            for (int i = 0; i < n; ++i) {
                const int m = m0 + i;
                const int j = m + k;
                const uint32_t top = j <= r + w ? p[j] : p[r + w] + p[r + w - 1] - p[2 * r + 2 * w - 1 - j];
                sums[i] = top - (lbase - p[2 * r + 1 - m]);
            }
        }
        emit(m0, n);
    }
    // Middle and right: p[m + k] for m + k > r + w is
    // p[r + w] + p[r + w - 1] - p[2r + 2w - 1 - m - k].
    const int midEnd = std::max(leftEnd, std::min(w, r + w + 1 - k));
    for (int m = leftEnd; m < midEnd; ++m)
        out[m] = mean(p[m + k] - p[m]);
    const uint32_t rbase = p[r + w] + p[r + w - 1];
    for (int m0 = midEnd; m0 < w; m0 += kChunk) {
        const int n = std::min(kChunk, w - m0);
        const uint32_t* __restrict lo = p + m0;
        const uint32_t* __restrict rev = p + 2 * r + 2 * w - 1 - m0 - k;
        for (int i = 0; i < n; ++i)
            sums[i] = rbase - rev[-i] - lo[i];
        emit(m0, n);
    }
}

// Prefix sums of one row: q[m + C] = q[m] + in[m].
template<typename T, int C> void prefixRow(const T* in, typename SampleTraits<T>::Acc* q, int samples)
{
    using Acc = typename SampleTraits<T>::Acc;
    for (int c = 0; c < C; ++c)
        q[c] = 0;
    for (int m = 0; m < samples; ++m)
        q[m + C] = q[m] + Acc(in[m]);
}

// Prefix sums of four single-channel rows side by side: the sums of one
// row form a chain of dependent additions, four chains keep the adders
// busy.
template<typename T> void prefixFour(const T* const* in, typename SampleTraits<T>::Acc* const* q, int samples)
{
    using Acc = typename SampleTraits<T>::Acc;
    const T* __restrict a = in[0];
    const T* __restrict b = in[1];
    const T* __restrict c = in[2];
    const T* __restrict d = in[3];
    Acc* __restrict qa = q[0];
    Acc* __restrict qb = q[1];
    Acc* __restrict qc = q[2];
    Acc* __restrict qd = q[3];
    Acc sa = 0, sb = 0, sc = 0, sd = 0;
    qa[0] = qb[0] = qc[0] = qd[0] = 0;
    for (int m = 0; m < samples; ++m) {
        sa += Acc(a[m]);
        sb += Acc(b[m]);
        sc += Acc(c[m]);
        sd += Acc(d[m]);
        qa[m + 1] = sa;
        qb[m + 1] = sb;
        qc[m + 1] = sc;
        qd[m + 1] = sd;
    }
}

// Rows [y0, y1) of `in` into `out`; scratch of four rowScratch.
template<typename T, int C>
void boxRows(const Plane& in, const Plane& out, int y0, int y1, int w, int k, typename SampleTraits<T>::Acc* scratch,
    const Mean<T>& mean)
{
    using Acc = typename SampleTraits<T>::Acc;
    const size_t each = rowScratch<Acc>(w, C);
    int y = y0;
    if constexpr (C == 1) {
        Acc* q[4] = {scratch, scratch + each, scratch + 2 * each, scratch + 3 * each};
        for (; y + 4 <= y1; y += 4) {
            const T* rows[4] = {in.row<T>(y), in.row<T>(y + 1), in.row<T>(y + 2), in.row<T>(y + 3)};
            Acc* at[4] = {q[0] + k / 2, q[1] + k / 2, q[2] + k / 2, q[3] + k / 2};
            prefixFour<T>(rows, at, w);
            for (int t = 0; t < 4; ++t) {
                if constexpr (std::is_same_v<Acc, uint32_t>)
                    boxRowFromOwnPrefix<T>(out.row<T>(y + t), w, k, q[t], mean);
                else
                    boxRowFromPrefix<T, C>(out.row<T>(y + t), w, k, q[t], mean);
            }
        }
    }
    for (; y < y1; ++y) {
        prefixRow<T, C>(in.row<T>(y), scratch + (k / 2) * C, w * C);
        boxRowFromPrefix<T, C>(out.row<T>(y), w, k, scratch, mean);
    }
}

// ---- Column pass ------------------------------------------------------------

// Sample columns [x0, x1) of the plane `in` down h rows: one running sum a
// column in acc, out = combine(o, mean).  `out` may be `o` (read and written
// at the same sample) but never `in`.
constexpr int kAhead = 6;

template<typename T, int Kind>
void boxColumns(const Plane& in, const Plane& o, const Plane& out, int h, int x0, int x1, int k,
    typename SampleTraits<T>::Acc* acc, const Mean<T>& mean, const Combine<T, Kind>& combine)
{
    using Acc = typename SampleTraits<T>::Acc;
    const int n = x1 - x0;
    const int r = k / 2;
    const auto mirror = [h](int j) { return j < 0 ? -j : j >= h ? 2 * h - 2 - j : j; };
    {
        const T* first = in.row<T>(0) + x0;
        for (int x = 0; x < n; ++x)
            acc[x] = Acc(first[x]);
        for (int j = 1; j <= r; ++j) {
            const T* row = in.row<T>(j) + x0;
            if (j + kAhead <= r)
                for (size_t b = 0; b < sizeof(T) * static_cast<size_t>(n); b += 64)
                    __builtin_prefetch(reinterpret_cast<const char*>(in.row<T>(j + kAhead) + x0) + b);
            for (int x = 0; x < n; ++x)
                acc[x] += Acc(row[x]) + Acc(row[x]);
        }
    }
    for (int y = 0; y < h; ++y) {
        const T* src = o.row<T>(y) + x0;
        T* dst = out.row<T>(y) + x0;
        // The last row moves no window: adding and taking the same row.
        const int enterRow = y + 1 < h ? mirror(y + 1 + r) : 0;
        const int leaveRow = y + 1 < h ? mirror(y - r) : 0;
        const T* enter = in.row<T>(enterRow) + x0;
        const T* leave = in.row<T>(leaveRow) + x0;
        // A band is a short run of each row: fetch the rows a few steps
        // ahead, which the hardware does not guess across the row stride.
        if (y + kAhead + 1 < h) {
            const char* e = reinterpret_cast<const char*>(in.row<T>(mirror(y + kAhead + 1 + r)) + x0);
            const char* l = reinterpret_cast<const char*>(in.row<T>(mirror(y + kAhead - r)) + x0);
            const char* s = reinterpret_cast<const char*>(o.row<T>(y + kAhead) + x0);
            for (size_t b = 0; b < sizeof(T) * static_cast<size_t>(n); b += 64) {
                __builtin_prefetch(e + b);
                __builtin_prefetch(l + b);
                if (Kind != kLowPass)
                    __builtin_prefetch(s + b);
            }
        }
        for (int x = 0; x < n; ++x) {
            const Acc a = acc[x];
            dst[x] = combine(src[x], mean(a));
            acc[x] = a + Acc(enter[x]) - Acc(leave[x]);
        }
    }
}

// out = combine(o, s) sample by sample over rows [y0, y1) (no column pass).
template<typename T, int Kind>
void combineRows(
    const Plane& o, const Plane& s, const Plane& out, int y0, int y1, int n, const Combine<T, Kind>& combine)
{
    for (int y = y0; y < y1; ++y) {
        const T* a = o.row<T>(y);
        const T* b = s.row<T>(y);
        T* d = out.row<T>(y);
        if constexpr (Kind == kLowPass) {
            if (d != b)
                std::memmove(d, b, sizeof(T) * static_cast<size_t>(n));
            continue;
        }
        for (int x = 0; x < n; ++x)
            d[x] = combine(a[x], b[x]);
    }
}

// ---- Progress ---------------------------------------------------------------

// The reports as the text gives them.  Several frames: 2i before the row
// pass of the first pass, 2i + 1 before its column pass (at 32768 frames
// and more only i).  One frame, several passes: 2p and 2p + 1.  One frame,
// one pass: every tenth row and column, by channel.
class Progress {
public:
    enum Mode { kNone, kFrames, kPasses, kLines };

    Progress(ProgressCallback callback, int kind, int frames, int passes)
        : m_callback(callback)
        , m_frames(frames)
    {
        if (!callback)
            return;
        if (frames > 1) {
            m_mode = kFrames;
            m_total = frames < 32768 ? 2 * frames : frames < 65536 ? frames : frames / ((frames + 65535) / 65536);
        } else if (passes > 1) {
            m_mode = kPasses;
            m_total = 2 * passes;
        } else {
            m_mode = kLines;
            m_total = 100;
        }
        char text[128];
        std::snprintf(text, sizeof text, "Large %s Filter ", KindName(kind));
        m_text = text;
        m_callback(PROGRESS_BEGIN, 0, 0, reinterpret_cast<LPARAM>(m_text.c_str()));
        m_callback(PROGRESS_RANGE, 0, m_total, 0);
    }

    Mode mode() const { return m_mode; }

    // True when the answer is a cancel.
    bool step(int position) const { return m_callback(PROGRESS_STEP, position, 0, 0) != 0; }

    // Before the row pass (axis 0) or the column pass (axis 1) of pass p of
    // frame i; true on a cancel.
    bool before(int axis, int frame, int pass) const
    {
        if (m_mode == kFrames) {
            if (pass != 0)
                return false;
            if (m_frames >= 32768)
                return axis == 0 && step(frame);
            return step(2 * frame + axis);
        }
        if (m_mode == kPasses)
            return step(2 * pass + axis);
        return false;
    }

    // The first report of a frame that follows a cancel (answer unused).
    void skipped(int frame) const
    {
        if (m_mode == kFrames)
            step(m_frames >= 32768 ? frame : 2 * frame);
    }

    void end() const
    {
        if (m_mode == kNone)
            return;
        m_callback(PROGRESS_STEP, m_total, 0, 0);
        m_callback(PROGRESS_END, 0, 0, 0);
    }

private:
    ProgressCallback m_callback;
    Mode m_mode = kNone;
    int m_frames;
    int m_total = 0;
    std::string m_text;
};

// Line reports of one frame and one pass while a stage runs in bands: the
// stage's list of reports (every tenth line of each channel, channel by
// channel) is given out in proportion to the bands done, the rest once the
// stage has ended.
class LinePoll final : public vtimg::BandPoll {
public:
    // lines: the rows (row pass) or columns (column pass); base 0 or 50.
    LinePoll(const Progress* progress, int lines, int channels, int base, int units)
        : m_progress(progress)
        , m_lines(lines)
        , m_channels(channels)
        , m_base(base)
        , m_units(std::max(units, 1))
        , m_perChannel((lines + 9) / 10)
        , m_count(m_perChannel * channels)
    {
    }

    bool cancelled(int unitsDone) override { return giveOut(static_cast<int>(int64_t(m_count) * unitsDone / m_units)); }
    bool finish() { return giveOut(m_count); }
    bool wasCancelled() const { return m_cancelled; }

private:
    bool giveOut(int upTo)
    {
        while (!m_cancelled && m_given < upTo) {
            const int channel = m_given / m_perChannel;
            const int line = (m_given % m_perChannel) * 10;
            ++m_given;
            const int64_t position
                = m_base + 50 * (int64_t(channel) * m_lines + line) / (int64_t(m_lines) * m_channels);
            m_cancelled = m_progress->step(static_cast<int>(position));
        }
        return m_cancelled;
    }

    const Progress* m_progress;
    int m_lines, m_channels, m_base, m_units, m_perChannel, m_count;
    int m_given = 0;
    bool m_cancelled = false;
};

// ---- One frame --------------------------------------------------------------

struct Job {
    int kind = 0;
    int width = 1, height = 1, channels = 1; // area pixels, channels a pixel
    int kw = 1, kh = 1, passes = 1, strength = 1, top = 255;
    const Progress* progress = nullptr;
    int frame = 0; // index within the range
};

// Sample columns a column band: narrow enough to stay in the first cache
// level while walking down the rows, many enough to share among threads.
constexpr int kColumnBand = 256;

enum class Stage { kDone, kCancelled };

template<typename T, int Kind> class FrameFilter {
public:
    using Acc = typename SampleTraits<T>::Acc;

    FrameFilter(const Job& job, Plane frame, Plane buffers[2], bool frameWritable, Acc* columnSums)
        : m_job(job)
        , m_frame(frame)
        , m_buffers {buffers[0], buffers[1]}
        , m_frameWritable(frameWritable)
        , m_sums(columnSums)
        , m_combine(job.strength, job.top)
    {
    }

    // Filters the frame; the plane that holds the result (the frame itself
    // when the last stage wrote it).
    Stage run(Plane& result)
    {
        const Job& j = m_job;
        const bool lines = j.progress && j.progress->mode() == Progress::kLines;
        Plane input = m_frame;
        int in = -1; // -1 the frame, else a buffer
        for (int pass = 0; pass < j.passes; ++pass) {
            const bool last = pass + 1 == j.passes;
            if (j.progress && j.progress->before(0, j.frame, pass))
                return Stage::kCancelled;
            int smooth = in;
            if (j.kw > 1) {
                smooth = in == 0 ? 1 : 0;
                if (!rowPass(input, m_buffers[smooth], lines))
                    return Stage::kCancelled;
            }
            const Plane smoothed = smooth < 0 ? m_frame : m_buffers[smooth];
            if (j.progress && j.progress->before(1, j.frame, pass))
                return Stage::kCancelled;
            // The output may be the pass's input (read at the same sample
            // only), never the column pass's input.
            int out;
            if (j.kh > 1)
                out = in >= 0 && in != smooth ? in : smooth == 0 ? 1 : 0;
            else
                out = in >= 0 ? in : smooth >= 0 ? smooth : 0;
            // The last stage writes the frame itself when nothing can cancel
            // it any more and it does not read the frame beyond the sample
            // it writes.
            const bool direct = last && m_frameWritable && !(j.kh > 1 && lines) && !(j.kh > 1 && smooth < 0);
            const Plane output = direct ? m_frame : m_buffers[out];
            if (j.kh > 1) {
                if (!columnPass(smoothed, input, output, lines))
                    return Stage::kCancelled;
            } else {
                combinePass(input, smoothed, output);
            }
            input = output;
            in = direct ? -1 : out;
        }
        result = input;
        return Stage::kDone;
    }

private:
    size_t rowSamples() const { return static_cast<size_t>(m_job.width) * static_cast<size_t>(m_job.channels); }

    bool rowPass(const Plane& in, const Plane& out, bool lines)
    {
        const Job& j = m_job;
        const Mean<T> mean(j.kw);
        const int band = vtimg::bandRows(j.height, static_cast<int64_t>(rowSamples() * sizeof(T) * 4));
        const auto body = [&](int, int y0, int y1) {
            std::vector<Acc> q(4 * rowScratch<Acc>(j.width, j.channels));
            if (j.channels == 3)
                boxRows<T, 3>(in, out, y0, y1, j.width, j.kw, q.data(), mean);
            else
                boxRows<T, 1>(in, out, y0, y1, j.width, j.kw, q.data(), mean);
        };
        if (!lines)
            return vtimg::forEachBand(j.height, band, body);
        LinePoll poll(j.progress, j.height, j.channels, 0, j.height);
        return vtimg::forEachBand(j.height, band, body, &poll) && !poll.wasCancelled() && !poll.finish();
    }

    bool columnPass(const Plane& in, const Plane& o, const Plane& out, bool lines)
    {
        const Job& j = m_job;
        const Mean<T> mean(j.kh);
        const int samples = static_cast<int>(rowSamples());
        const int bands = (samples + kColumnBand - 1) / kColumnBand;
        const auto body = [&](int, int b0, int b1) {
            for (int b = b0; b < b1; ++b) {
                const int x0 = b * kColumnBand, x1 = std::min(samples, x0 + kColumnBand);
                boxColumns<T, Kind>(in, o, out, j.height, x0, x1, j.kh, m_sums + x0, mean, m_combine);
            }
        };
        if (!lines)
            return vtimg::forEachBand(bands, 1, body);
        LinePoll poll(j.progress, j.width, j.channels, 50, bands);
        return vtimg::forEachBand(bands, 1, body, &poll) && !poll.wasCancelled() && !poll.finish();
    }

    void combinePass(const Plane& o, const Plane& s, const Plane& out)
    {
        const Job& j = m_job;
        const int n = static_cast<int>(rowSamples());
        const int band = vtimg::bandRows(j.height, static_cast<int64_t>(rowSamples() * sizeof(T) * 2));
        vtimg::forEachBand(
            j.height, band, [&](int, int y0, int y1) { combineRows<T, Kind>(o, s, out, y0, y1, n, m_combine); });
    }

    const Job& m_job;
    Plane m_frame;
    Plane m_buffers[2];
    bool m_frameWritable;
    Acc* m_sums;
    Combine<T, Kind> m_combine;
};

// ---- The engine -------------------------------------------------------------

// A working buffer of samples.  Fresh pages cost a fault each on first
// touch, a large part of a filter that touches every sample twice: large
// buffers are aligned to 2 MB and asked for in huge pages where the system
// gives them on request.
template<typename T> class Buffer {
public:
    explicit Buffer(size_t samples)
    {
        constexpr size_t huge = size_t(2) << 20;
        const size_t bytes = std::max<size_t>(samples, 1) * sizeof(T);
        if (bytes >= 2 * huge) {
            const size_t rounded = (bytes + huge - 1) / huge * huge;
            m_data = static_cast<T*>(std::aligned_alloc(huge, rounded));
#if defined(MADV_HUGEPAGE)
            if (m_data)
                madvise(m_data, rounded, MADV_HUGEPAGE);
#endif
        } else {
            m_data = static_cast<T*>(std::malloc(bytes));
        }
    }
    ~Buffer()
    {
        std::free(m_data);
    }
    Buffer(const Buffer&) = delete;
    Buffer& operator=(const Buffer&) = delete;
    T* get() const
    {
        return m_data;
    }
    explicit operator bool() const
    {
        return m_data != nullptr;
    }

private:
    T* m_data = nullptr;
};

struct AreaInfo {
    int width = 0, height = 0;
    LONG type = 0;
    int bytes = 0; // a pixel
    bool shaped = false;
};

bool ReadAreaInfo(CORAREA area, AreaInfo& info)
{
    WORD size[2] = {};
    LONG bits = 0;
    if (CorImgAreaInfo(area, COR_CTL_AREA_SIZE, 0, 0, size) != 0
        || CorImgAreaInfo(area, COR_CTL_TYPE, 0, 0, &info.type) != 0
        || CorImgAreaInfo(area, COR_CTL_BITS, 0, 0, &bits) != 0)
        return false;
    info.width = size[0];
    info.height = size[1];
    info.bytes = info.type == IMC_GRAY12 ? 2 : info.type == IMC_RGB36 ? 6 : static_cast<int>(bits / 8);
    info.shaped = OpxAoiGetAreaShape(area) != nullptr;
    return info.width > 0 && info.height > 0;
}

void NoMemory()
{
    MessageBox(nullptr, "Not enough memory for filtering.", "Memory Allocation Error", MB_OK | MB_ICONWARNING);
}

// The frames to filter: the active range unless a preview, else the
// current frame.
void FramesOf(CORIMG image, bool preview, int& first, int& count)
{
    LONG current = 0;
    CorImgControl(image, COR_CTL_CURRENT_FRAME, 0, 0, &current);
    first = static_cast<int>(current);
    count = 1;
    COR_FRAME_RANGE range {};
    LONG frames = 0;
    if (!preview && CorImgControl(image, COR_CTL_FRAME_RANGE, 0, 0, &range) == 0 && range.on && range.count > 0
        && CorImgControl(image, COR_CTL_FRAME_COUNT, 0, 0, &frames) == 0) {
        const LONG a = std::max<LONG>(range.first, 0);
        const LONG b = std::min<LONG>(range.first + range.count, frames);
        if (a < b) {
            first = static_cast<int>(a);
            count = static_cast<int>(b - a);
        }
    }
}

struct Request {
    CORIMG image;
    int kind; // as asked (its name is the progress text's)
    ProgressCallback progress;
    int first, count;
    bool written = false;
};

template<typename T, int Kind> int RunFrames(Request& request, const AreaInfo& info, Job job)
{
    const CORIMG image = request.image;
    const int first = request.first, count = request.count;
    using Acc = typename SampleTraits<T>::Acc;
    const size_t samples = static_cast<size_t>(info.width) * static_cast<size_t>(info.height) * job.channels;
    const size_t rowSamples = static_cast<size_t>(info.width) * job.channels;
    job.kw = KernelSide(job.kw, info.width);
    job.kh = KernelSide(job.kh, info.height);
    // One pass whose last stage writes the frame itself (no shape, no line
    // reports during the column pass) needs one working buffer: the row
    // pass's output.  Every other run alternates between two.
    const bool lines = request.progress && count == 1 && job.passes == 1;
    const bool direct = !info.shaped && !(job.kh > 1 && lines);
    const bool two = job.passes > 1 || (job.kw > 1 && job.kh > 1 && !direct);
    Buffer<Acc> sums(rowSamples);
    Buffer<T> buffers[2] {Buffer<T>(samples), Buffer<T>(two ? samples : 0)};
    if (!sums || !buffers[0] || !buffers[1]) {
        NoMemory();
        return -8;
    }
    Plane planes[2];
    for (int i = 0; i < 2; ++i)
        planes[i] = {reinterpret_cast<uint8_t*>(buffers[i].get()), static_cast<ptrdiff_t>(rowSamples * sizeof(T))};

    // Progress begins once the buffers are had.
    const Progress report(request.progress, request.kind, count, job.passes);
    job.progress = request.progress ? &report : nullptr;

    int result = 0;
    bool cancelled = false;
    for (int i = 0; i < count; ++i) {
        job.frame = i;
        if (cancelled) {
            job.progress->skipped(i);
            continue;
        }
        const opxaoi::AreaOwner area(OpxAoiOpenFrameArea(image, COR_ACCESS_READWRITE, nullptr, first + i));
        AreaInfo here;
        // Every frame has the image's area of interest: the same size and
        // shape (the buffers were chosen for them).
        if (!area.get() || !ReadAreaInfo(area.get(), here) || here.width != info.width || here.height != info.height
            || here.shaped != info.shaped) {
            result = -6;
            break;
        }
        Plane frame {static_cast<uint8_t*>(CorImgGetRowPtr(area.get(), 0)), 0};
        if (info.height > 1)
            frame.stride = static_cast<uint8_t*>(CorImgGetRowPtr(area.get(), 1)) - frame.base;
        if (!frame.base) {
            result = -6;
            break;
        }
        const AOISHAPE shape = OpxAoiGetAreaShape(area.get());
        FrameFilter<T, Kind> filter(job, frame, planes, shape == nullptr, sums.get());
        Plane done;
        try {
            if (filter.run(done) == Stage::kCancelled) {
                cancelled = true;
                continue;
            }
        } catch (const std::bad_alloc&) {
            NoMemory();
            result = -8;
            break;
        }
        request.written = true;
        if (done == frame)
            continue;
        for (int y = 0; y < info.height; ++y) {
            if (shape)
                OpxAoiWriteRow(area.get(), shape, y, done.row<T>(y), 0);
            else
                std::memcpy(frame.row<T>(y), done.row<T>(y), rowSamples * sizeof(T));
        }
    }
    report.end();
    return result;
}

template<typename T> int RunKind(Request& request, const AreaInfo& info, const Job& job)
{
    switch (job.kind) {
    case kHighPass:
        return RunFrames<T, kHighPass>(request, info, job);
    case kEdgePlus:
        return RunFrames<T, kEdgePlus>(request, info, job);
    case kEdgeMinus:
        return RunFrames<T, kEdgeMinus>(request, info, job);
    default:
        return RunFrames<T, kLowPass>(request, info, job);
    }
}

} // namespace

int Engine(
    CORIMG image, int kind, int width, int height, int strength, int passes, bool preview, ProgressCallback progress)
{
    if (kind < kLowPass || kind > kBandPass)
        return -6;
    int first = 0, count = 1;
    FramesOf(image, preview, first, count);

    AreaInfo info;
    {
        const opxaoi::AreaOwner area(OpxAoiOpenArea(image, COR_ACCESS_READWRITE, nullptr));
        if (!area.get() || !ReadAreaInfo(area.get(), info) || info.bytes == 0)
            return -6;
    }

    Job job;
    job.kind = kind == kBandPass ? kLowPass : kind;
    job.width = info.width;
    job.height = info.height;
    job.channels = info.type == IMC_RGB || info.type == IMC_RGB36 || info.type == IMC_RGB48 ? 3 : 1;
    job.kw = std::clamp(width, 1, kMaxSize);
    job.kh = std::clamp(height, 1, kMaxSize);
    job.passes = std::max(passes, 1);
    job.strength = strength;
    job.top = info.type == IMC_GRAY12 || info.type == IMC_RGB36 ? 4095
        : info.bytes == 2 || info.bytes == 6                    ? 65535
                                                                : 255;

    Request request {image, kind, preview ? nullptr : progress, first, count};
    int result;
    if (info.bytes == 2 || info.bytes == 6)
        result = RunKind<uint16_t>(request, info, job);
    else if (info.bytes == 4)
        result = RunKind<float>(request, info, job);
    else
        result = RunKind<uint8_t>(request, info, job);
    // A frame that could not be opened ends the run, but what was filtered
    // before it stays and is marked.
    if (!preview && (result == 0 || request.written))
        CorImgControl(image, COR_CTL_SET_MODIFIED, 1, 0, nullptr);
    return result;
}

} // namespace lrg
