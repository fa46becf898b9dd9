// Histograms of areas.  Row bands count into tables of 32-bit counts, one
// per thread that runs bands, kept for the next call; the tables are added
// at the end into the caller's counts (integer counts: the sums do not
// depend on the threads).  The bin of an integer sample is one multiply
// and one shift: floor(v x bins / 2^bits).
//
// A count is a read and a write of a table entry at a place no prefetcher
// foresees; the processor runs about one such increment a cycle, somewhat
// more where the table sits in the first-level cache (256 bins) than in the
// second (65536 bins), so a large histogram costs some four times a plain
// read of the image on one thread (one in the first-level cache, some
// three times), and threads share the work.
#include "opxhst.h"
#include "scan.h"
#include "opxop.h"
#include "vtimg/exportguard.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace opxhst {
namespace {

// Bits of the stored range of a sample: values below 2^bits.
template<typename P> constexpr int rangeBits()
{
    if constexpr (P::bitsPerSample == 12)
        return 12;
    else
        return int(sizeof(typename P::Sample)) * 8;
}

// Tables of counts kept between calls, each marked with the thread that
// last counted into it: a thread takes back its own table, still in its
// cache, and a call takes no fresh pages from the system (a 65536-bin table
// is 256 KB, 1 MB spread four ways, one for each thread that counts).  At
// most kKeptBytes in all; larger tables are not kept.
class TableStore {
public:
    struct Block {
        std::unique_ptr<uint32_t[]> memory;
        uint32_t* counts = nullptr; // on a cache line of its own
        size_t entries = 0;
        std::thread::id owner;
    };

    static TableStore& shared()
    {
        static TableStore store;
        return store;
    }

    // A kept block of at least `entries`, the calling thread's own if it
    // has one; else a new one (not cleared).
    Block take(size_t entries)
    {
        {
            std::lock_guard<std::mutex> g(m_lock);
            const std::thread::id me = std::this_thread::get_id();
            auto best = m_kept.end();
            for (auto it = m_kept.begin(); it != m_kept.end(); ++it)
                if (it->entries >= entries && (best == m_kept.end() || (it->owner == me && best->owner != me)))
                    best = it;
            if (best != m_kept.end()) {
                Block b = std::move(*best);
                m_kept.erase(best);
                m_bytes -= b.entries * sizeof(uint32_t);
                return b;
            }
        }
        // A line before and after the counts: threads counting into
        // neighbouring blocks never write to the same line.
        Block b;
        b.memory.reset(new uint32_t[entries + 32]);
        b.counts = b.memory.get() + 16 - (reinterpret_cast<uintptr_t>(b.memory.get()) & 63) / 4;
        b.entries = entries;
        return b;
    }

    void give(Block b)
    {
        const size_t bytes = b.entries * sizeof(uint32_t);
        if (bytes > kKeptBytes / 4)
            return;
        std::lock_guard<std::mutex> g(m_lock);
        // The oldest go first.
        while (!m_kept.empty() && m_bytes + bytes > kKeptBytes) {
            m_bytes -= m_kept.front().entries * sizeof(uint32_t);
            m_kept.erase(m_kept.begin());
        }
        m_bytes += bytes;
        m_kept.push_back(std::move(b));
    }

private:
    static constexpr size_t kKeptBytes = size_t(8) << 20;
    std::mutex m_lock;
    std::vector<Block> m_kept;
    size_t m_bytes = 0;
};

// Where the tables of a call end up once every band ended: put(data, i0,
// sums, m) gives bins i0 to i0 + m - 1 their counts.  Into the 64-bit
// counts (added, they start at 0), or straight into an export's array
// (written, or added to), with no pass over 64-bit counts after the call.
struct CountSink {
    void* data;
    void (*put)(void* data, int i0, const uint32_t* sums, int m);
};

template<typename Out, bool accumulate> void putCounts(void* data, int i0, const uint32_t* sums, int m)
{
    Out* o = static_cast<Out*>(data) + i0;
    for (int i = 0; i < m; ++i)
        o[i] = accumulate ? Out(o[i] + Out(sums[i])) : Out(sums[i]);
}

// The tables of one call: each thread that runs bands counts into a table
// of its own, cleared by its first band, on that thread and into its
// cache; its later bands go on counting into it, so that no table moves
// from one processor's cache to another's while counting.  Counts are
// integers, so which band added into which table does not change their
// sums.
//
// A thread finds its table of the call again without a lock (its own
// note, marked with the call's number): eight threads taking a lock at
// every band meet on it often enough, and one that finds it held sleeps
// and is woken far later than the holder let go.
class Tables {
public:
    explicit Tables(size_t entries)
        : m_entries(entries)
        , m_call(s_calls.fetch_add(1, std::memory_order_relaxed) + 1)
    {
    }
    ~Tables()
    {
        for (Table& t : m_tables) {
            TableStore::shared().give(std::move(t.block));
            if (t.spread.counts)
                TableStore::shared().give(std::move(t.spread));
        }
    }
    Tables(const Tables&) = delete;
    Tables& operator=(const Tables&) = delete;

    // The calling thread's table (a thread runs one band of a call at a
    // time).
    uint32_t* take()
    {
        Note& note = t_note;
        if (note.call == m_call)
            return note.counts;
        const std::thread::id me = std::this_thread::get_id();
        {
            std::lock_guard<std::mutex> g(m_lock);
            for (Table& t : m_tables)
                if (t.block.owner == me) {
                    note = {m_call, t.block.counts, t.spread.counts};
                    return t.block.counts;
                }
        }
        TableStore::Block b = TableStore::shared().take(m_entries);
        b.owner = me;
        std::fill(b.counts, b.counts + m_entries, 0u);
        uint32_t* counts = b.counts;
        {
            std::lock_guard<std::mutex> g(m_lock);
            m_tables.push_back({std::move(b), {}});
        }
        note = {m_call, counts, nullptr};
        return counts;
    }

    // Three more tables of the same size beside the calling thread's table
    // (taken before), for bands whose samples repeat (see countArea): empty
    // the first time, then as the thread's earlier bands left them.
    uint32_t* spread()
    {
        Note& note = t_note;
        if (note.call == m_call && note.spread)
            return note.spread;
        const std::thread::id me = std::this_thread::get_id();
        TableStore::Block b = TableStore::shared().take(3 * m_entries);
        b.owner = me;
        std::fill(b.counts, b.counts + 3 * m_entries, 0u);
        uint32_t* more = b.counts;
        std::lock_guard<std::mutex> g(m_lock);
        for (Table& t : m_tables)
            if (t.block.owner == me)
                t.spread = std::move(b);
        note = {m_call, note.counts, more};
        return more;
    }

    // The spread tables of the calling thread's table, null if it has none.
    uint32_t* spreadOf() const { return t_note.call == m_call ? t_note.spread : nullptr; }

    // Lists the tables to add once every band has ended.
    void listParts(int ways)
    {
        const size_t n = m_entries / size_t(ways);
        std::lock_guard<std::mutex> g(m_lock);
        for (const Table& t : m_tables) {
            for (int k = 0; k < ways; ++k)
                m_parts.push_back(t.block.counts + size_t(k) * n);
            if (t.spread.counts)
                for (size_t k = 0; k < 3; ++k)
                    m_parts.push_back(t.spread.counts + k * n);
        }
    }

    // Bin i of `sink` gets the sum of entry i of every listed table, for
    // i0 <= i < i1.  The tables of one call hold fewer than 2^32 samples in
    // all (see countArea), so the sums of a bin fit 32 bits: the run is
    // summed in a small block of 32-bit sums, table after table, before it
    // is put into the counts.
    static constexpr int kRun = 2048;
    void addInto(const CountSink& sink, int i0, int i1) const
    {
        uint32_t sums[kRun];
        for (int j0 = i0; j0 < i1; j0 += kRun) {
            const int m = std::min(kRun, i1 - j0);
            std::fill(sums, sums + m, 0u);
            for (const uint32_t* p : m_parts) {
                const uint32_t* t = p + j0;
                for (int i = 0; i < m; ++i)
                    sums[i] += t[i];
            }
            sink.put(sink.data, j0, sums, m);
        }
    }

private:
    struct Table {
        TableStore::Block block;
        TableStore::Block spread; // three more tables, or none
    };
    struct Note {
        uint64_t call;
        uint32_t* counts;
        uint32_t* spread;
    };
    static inline std::atomic<uint64_t> s_calls {0};
    // The calling thread's tables in the call numbered `call`.
    static inline thread_local Note t_note {0, nullptr, nullptr};

    size_t m_entries;
    uint64_t m_call;
    std::mutex m_lock;
    std::vector<Table> m_tables;
    std::vector<const uint32_t*> m_parts;
};

// The bin of an integer sample among `bins`: floor(v x bins / 2^bits),
// samples above the range (12 bits) in the last bin.
template<typename P> auto binOfValue(int bins)
{
    return [nb = uint64_t(bins)](uint32_t v) {
        constexpr int bits = rangeBits<P>();
        if constexpr (bits == 12)
            v = std::min<uint32_t>(v, uint32_t(P::maxValue));
        return size_t((uint64_t(v) * nb) >> bits);
    };
}

// Rows y, y + q, y + 2q and y + 3q for y0 <= y < y0 + q of a one-channel
// area, every pixel, counted in turn into the tables into[0..3] (the same
// table four times, or four tables).
template<typename P, typename Bin> void countRows(const AreaView& a, int y0, int q, uint32_t* const into[4], Bin binOf)
{
    uint32_t *h0 = into[0], *h1 = into[1], *h2 = into[2], *h3 = into[3];
    using T = typename P::Sample;
    for (int y = y0; y < y0 + q; ++y) {
        const T* r0 = a.row<const T>(y);
        const T* r1 = a.row<const T>(y + q);
        const T* r2 = a.row<const T>(y + 2 * q);
        const T* r3 = a.row<const T>(y + 3 * q);
        int x = 0;
        if constexpr (sizeof(T) == 2) {
            // Four samples of each row in one 64-bit read: a quarter of the
            // loads, the table's increments in the same order.
            for (; x + 4 <= a.width; x += 4) {
                uint64_t s0, s1, s2, s3;
                std::memcpy(&s0, r0 + x, 8);
                std::memcpy(&s1, r1 + x, 8);
                std::memcpy(&s2, r2 + x, 8);
                std::memcpy(&s3, r3 + x, 8);
                for (int i = 0; i < 4; ++i) {
                    ++h0[binOf(uint32_t(s0 & 0xFFFF))];
                    ++h1[binOf(uint32_t(s1 & 0xFFFF))];
                    ++h2[binOf(uint32_t(s2 & 0xFFFF))];
                    ++h3[binOf(uint32_t(s3 & 0xFFFF))];
                    s0 >>= 16;
                    s1 >>= 16;
                    s2 >>= 16;
                    s3 >>= 16;
                }
            }
        }
        for (; x < a.width; ++x) {
            ++h0[binOf(r0[x])];
            ++h1[binOf(r1[x])];
            ++h2[binOf(r2[x])];
            ++h3[binOf(r3[x])];
        }
    }
}

// Whether the samples of a band repeat often: of up to 256 samples of its
// first row, how many equal the next one on the row or the one q rows
// below.  In one table, an increment of the bin that an increment just
// before it raised waits for it (or, mispredicted, is replayed): images of
// a few levels in noise count several times slower than random ones.
template<typename P> bool repeatsOften(const AreaView& a, int y0, int q)
{
    using T = typename P::Sample;
    const T* r0 = a.row<const T>(y0);
    const T* r1 = a.row<const T>(y0 + q);
    const int n = std::min(a.width - 1, 256);
    int equal = 0;
    for (int x = 0; x < n; ++x)
        equal += int(r0[x] == r0[x + 1]) + int(r0[x] == r1[x]);
    return equal * 8 > 2 * n;
}

// The bands of rows of one counting job: bands of `band` rows, and where
// there are many, the last eighth of the rows in bands a quarter as tall.
// The pool's threads do not all count at one speed (a processor may be
// shared with other work), and a slow one that takes one of the last bands
// keeps the rest waiting until it ends: short last bands end soon after
// the others' work.
class BandSplit {
public:
    BandSplit(int rows, int band)
        : m_rows(rows)
        , m_band(band)
        , m_tall(vtimg::bandCount(rows, band))
        , m_bands(m_tall)
    {
        if (m_tall >= 16 && band >= 4) {
            m_tall = (rows - rows / 8) / band;
            m_short = band / 4;
            m_bands = m_tall + vtimg::bandCount(rows - m_tall * band, m_short);
        }
    }
    int bands() const { return m_bands; }
    // The rows [y0, y1) of band i.
    void rows(int i, int& y0, int& y1) const
    {
        if (i < m_tall) {
            y0 = i * m_band;
            y1 = std::min(m_rows, y0 + m_band);
        } else {
            y0 = m_tall * m_band + (i - m_tall) * m_short;
            y1 = std::min(m_rows, y0 + m_short);
        }
    }

private:
    int m_rows, m_band;
    int m_tall;      // bands of m_band rows, first
    int m_bands;     // in all
    int m_short = 0; // rows of the bands after them
};

// Counts into `out`; or when `direct` is given and the area has fewer than
// 2^32 samples, into `direct` alone (`out` then stays empty).
template<typename P>
vtimg::Status countArea(const AreaView& a, int bins, std::vector<uint64_t>& out, const CountSink* direct)
{
    using T = typename P::Sample;
    constexpr int C = P::channels;
    const int h = a.height, w = a.width;
    // A table holds 32-bit counts: past 2^32 - 1 samples, bands count into
    // their own tables (merged one by one).
    const bool shared = int64_t(w) * h * C < (int64_t(1) << 32);
    if (shared && direct)
        out.clear();
    else
        out.assign(size_t(bins) * C, 0);
    const CountSink sink = shared && direct ? *direct : CountSink {out.data(), putCounts<uint64_t, true>};
    const size_t entries = size_t(bins) * C; // of a table (of each way)
    const int band = shared ? vtimg::bandRows(h, int64_t(w) * C * int64_t(sizeof(T))) : 1;

    double low = 0, high = 0;
    if constexpr (P::isFloat) {
        double range[2] = {0, 0};
        CorImgControl(a.image, COR_CTL_INTENSITY_RANGE, 0, 0, range);
        low = range[0];
        high = range[1];
        if (!(high > low)) {
            double mm[2];
            valueRange<P>(a, mm);
            low = mm[0];
            high = mm[1];
        }
    }
    const double scale = high > low ? bins / (high - low) : 0.0;

    // Tables of one channel up to 16384 bins count four ways in turn
    // (sub-tables side by side), so that neighbouring equal values do not
    // wait on each other's increments; larger tables would no longer stay
    // in the cache four times over, and count four rows of a band (or
    // under a mask, the quarters of a span) in turn instead, into one
    // table, or where a band's samples repeat often into four (the table
    // and its three spread tables): random levels are counted fastest in
    // one table, a few levels in four.
    const int ways = C == 1 && !P::isFloat && bins <= 16384 ? 4 : 1;
    Tables tables(entries * size_t(ways));
    std::mutex merging;
    auto countBand = [&](int y0, int y1) {
        uint32_t* hp = tables.take();
        uint32_t* into[4] = {hp, hp, hp, hp};
        RowCover cover;
        if constexpr (C == 1 && !P::isFloat) {
            const int q = std::max((y1 - y0) / 4, 1);
            if (ways == 1 && a.width > 1 && y0 + q < y1 && repeatsOften<P>(a, y0, q)) {
                uint32_t* more = tables.spread();
                for (size_t k = 0; k < 3; ++k)
                    into[k + 1] = more + k * entries;
            }
            // One large table over whole rows: four rows a quarter of the
            // band apart in turn, so that the increments that follow each
            // other are of pixels far apart, rarely equal, and each row is
            // read from start to end.
            if (ways == 1 && !a.shape && (y1 - y0) >= 4) {
                if (bins == 1 << rangeBits<P>() && rangeBits<P>() != 12)
                    countRows<P>(a, y0, q, into, [](uint32_t v) { return size_t(v); });
                else
                    countRows<P>(a, y0, q, into, binOfValue<P>(bins));
                y0 += 4 * q;
            }
        }
        for (int y = y0; y < y1; ++y) {
            const T* row = a.row<const T>(y);
            forSpans(a, cover, y, [&](int x0, int x1) {
                if constexpr (P::isFloat) {
                    for (int x = x0; x < x1; ++x) {
                        const double v = row[x];
                        if (std::isnan(v))
                            continue;
                        const double f = (v - low) * scale;
                        const int bin = f <= 0 ? 0 : f >= bins ? bins - 1 : int(f);
                        ++hp[bin];
                    }
                } else {
                    const auto binOf = binOfValue<P>(bins);
                    if (C == 1 && ways == 4) {
                        uint32_t* h0 = hp;
                        uint32_t* h1 = h0 + bins;
                        uint32_t* h2 = h1 + bins;
                        uint32_t* h3 = h2 + bins;
                        int x = x0;
                        for (; x + 4 <= x1; x += 4) {
                            ++h0[binOf(row[x])];
                            ++h1[binOf(row[x + 1])];
                            ++h2[binOf(row[x + 2])];
                            ++h3[binOf(row[x + 3])];
                        }
                        for (; x < x1; ++x)
                            ++h0[binOf(row[x])];
                    } else if (C == 1) {
                        // One large table, under a mask or in the rows
                        // left over: four quarters of the span in turn.
                        const int q = (x1 - x0) / 4;
                        const T* r0 = row + x0;
                        for (int i = 0; i < q; ++i) {
                            ++into[0][binOf(r0[i])];
                            ++into[1][binOf(r0[q + i])];
                            ++into[2][binOf(r0[2 * q + i])];
                            ++into[3][binOf(r0[3 * q + i])];
                        }
                        for (int x = x0 + 4 * q; x < x1; ++x)
                            ++hp[binOf(row[x])];
                    } else {
                        for (int x = x0; x < x1; ++x)
                            for (int c = 0; c < C; ++c)
                                ++hp[size_t(c) * size_t(bins) + binOf(row[x * C + c])];
                    }
                }
            });
        }
        if (shared)
            return;
        // Counted alone: added now and cleared for the next band.
        std::lock_guard<std::mutex> g(merging);
        for (size_t i = 0; i < entries; ++i) {
            for (int k = 0; k < ways; ++k)
                out[i] += hp[size_t(k) * entries + i];
        }
        std::fill(hp, hp + entries * size_t(ways), 0u);
        if (uint32_t* more = tables.spreadOf()) {
            for (size_t k = 0; k < 3; ++k)
                for (size_t i = 0; i < entries; ++i)
                    out[i] += more[k * entries + i];
            std::fill(more, more + 3 * entries, 0u);
        }
    };
    if (!shared) {
        vtimg::forEachBand(h, band, [&](int, int y0, int y1) { countBand(y0, y1); });
        return vtimg::Status::ok();
    }
    // One job: the bands of rows, then runs of bins that add the tables
    // into the counts, so that the threads woken to count add too, with no
    // second wake (a woken thread starts tens of microseconds later).  The
    // pool starts bands in order, so a run starts once every band has
    // started; it waits for the last band to end and list the tables, a
    // band's time at most, yielding its processor meanwhile.  A band that
    // fails (out of memory) lets the waiting runs go.
    // A run for every four bands, of at least kRun bins: the pool, judging
    // the job by its first bands, sees it about as long as it is.
    const BandSplit split(h, band);
    const int bands = split.bands();
    const int tallBands = vtimg::bandCount(h, band);
    const int n = int(entries);
    const int run = std::max(Tables::kRun, (n + std::max(tallBands / 4, 1) - 1) / std::max(tallBands / 4, 1));
    const int runs = vtimg::bandCount(n, run);
    // Over whole rows the work is known: a sample costs at least a quarter
    // of a nanosecond (a table increment a cycle at 4 GHz), so the pool may
    // wake its helpers at once.  Under a mask, fewer may be covered.
    const int64_t bandNs = a.shape ? 0 : int64_t(w) * h * C / 4 / (bands + runs);
    std::atomic<int> counted {0};
    std::atomic<bool> listed {false}, failed {false};
    vtimg::forEachBand(
        bands + runs, 1,
        [&](int i, int, int) {
            if (i < bands) {
                try {
                    int y0, y1;
                    split.rows(i, y0, y1);
                    countBand(y0, y1);
                    if (counted.fetch_add(1, std::memory_order_acq_rel) + 1 == bands) {
                        tables.listParts(ways);
                        listed.store(true, std::memory_order_release);
                    }
                } catch (...) {
                    failed.store(true);
                    throw;
                }
                return;
            }
            while (!listed.load(std::memory_order_acquire)) {
                if (failed.load())
                    return;
                std::this_thread::yield();
            }
            const int i0 = (i - bands) * run;
            tables.addInto(sink, i0, std::min(n, i0 + run));
        },
        nullptr, bandNs);
    return vtimg::Status::ok();
}

// Bilevel: counts of 0 and 1 through the core's row access.
vtimg::Status countBits(const AreaView& a, int bins, std::vector<uint64_t>& out)
{
    out.assign(size_t(bins), 0);
    std::vector<uint8_t> row(size_t(CorImgLineBytes(a.width, IMC_BILEVEL)) + 1);
    RowCover cover;
    for (int y = 0; y < a.height; ++y) {
        if (CorImgReadRow(a.area, y, row.data(), 0) != 0)
            return COR_ERR_BAD_LINE;
        forSpans(a, cover, y, [&](int x0, int x1) {
            for (int x = x0; x < x1; ++x)
                ++out[(row[size_t(x >> 3)] >> (7 - (x & 7))) & 1 ? size_t(bins - 1) : 0];
        });
    }
    return vtimg::Status::ok();
}

// histogramOf, or with `direct` (see countArea) its counts there instead.
vtimg::Status countsOf(CORAREA area, int bins, std::vector<uint64_t>& counts, int& channels, const CountSink* direct)
{
    AreaView a;
    if (bins < 1)
        return COR_ERR_BAD_PARAMETER;
    if (vtimg::Status s = vtimg::describeArea(area, a); !s)
        return s;
    if (a.type == IMC_BILEVEL) {
        channels = 1;
        return countBits(a, bins, counts);
    }
    channels = vtimg::visitPixelType(a.type, [](auto px) { return decltype(px)::channels; });
    return vtimg::visitPixelType(a.type, [&](auto px) { return countArea<decltype(px)>(a, bins, counts, direct); });
}

} // namespace

vtimg::Status histogramOf(CORAREA area, int bins, std::vector<uint64_t>& counts, int& channels)
{
    return countsOf(area, bins, counts, channels, nullptr);
}

// Histograms of a colour area read in another colour model (HSI, HSV,
// YIQ): each row is converted (OPXOP32's row converter) and its covered
// pixels counted per channel.
vtimg::Status modelHistogramOf(CORAREA area, int model, int bins, std::vector<uint64_t>& counts)
{
    AreaView a;
    if (bins < 1 || model < 0 || model > OPX_MODEL_YIQ)
        return COR_ERR_BAD_PARAMETER;
    if (vtimg::Status s = vtimg::describeArea(area, a); !s)
        return s;
    const int depth = a.type == IMC_RGB ? 0 : a.type == IMC_RGB36 ? 100 : a.type == IMC_RGB48 ? 200 : -1;
    if (depth < 0)
        return COR_ERR_BAD_TYPE;
    const int bits = depth == 0 ? 8 : depth == 100 ? 12 : 16;
    counts.assign(size_t(bins) * 3, 0);
    std::vector<uint16_t> wide(size_t(a.width) * 3);
    std::vector<uint8_t> narrow(size_t(a.width) * 3);
    RowCover cover;
    for (int y = 0; y < a.height; ++y) {
        if (depth == 0)
            OpxOpConvertRow(narrow.data(), model, a.row<const uint8_t>(y), 0, a.width);
        else
            OpxOpConvertRow(wide.data(), depth + model, a.row<const uint16_t>(y), depth, a.width);
        forSpans(a, cover, y, [&](int x0, int x1) {
            for (int i = x0 * 3; i < x1 * 3; ++i) {
                const uint64_t v
                    = depth == 0 ? narrow[size_t(i)] : std::min<uint64_t>(wide[size_t(i)], (1u << bits) - 1);
                ++counts[size_t(i % 3) * size_t(bins) + size_t((v * uint64_t(bins)) >> bits)];
            }
        });
    }
    return vtimg::Status::ok();
}

} // namespace opxhst

using namespace opxhst;

namespace {

// The counts of an area into the caller's array: areas of fewer than 2^32
// samples have their tables added straight into it.
template<typename Out> int histogramInto(CORAREA area, Out* counts, int bins, bool accumulate, int model = 0)
{
    if (!counts)
        return COR_ERR_BAD_PARAMETER;
    std::vector<uint64_t> h;
    int channels = 1;
    const CountSink direct {counts, accumulate ? putCounts<Out, true> : putCounts<Out, false>};
    if (model != 0) {
        if (vtimg::Status s = modelHistogramOf(area, model, bins, h); !s)
            return s.code();
    } else if (vtimg::Status s = countsOf(area, bins, h, channels, &direct); !s)
        return s.code();
    for (size_t i = 0; i < h.size(); ++i)
        counts[i] = accumulate ? Out(counts[i] + Out(h[i])) : Out(h[i]);
    return 0;
}

} // namespace

VT_EXPORT int OpxHstCompute(CORAREA area, DWORD* counts, int bins, int flags)
try {
    return histogramInto(area, counts, bins, flags & OPXHST_ACCUMULATE);
}
VT_EXPORT_GUARD(COR_ERR_NO_MEMORY)

VT_EXPORT int OpxHstComputeChannels(CORAREA area, DWORD* counts, int bins, int flags)
try {
    return histogramInto(area, counts, bins, flags & OPXHST_ACCUMULATE);
}
VT_EXPORT_GUARD(COR_ERR_NO_MEMORY)

VT_EXPORT int OpxHstComputeInt(CORAREA area, int* counts, int bins, int model)
try {
    return histogramInto(area, counts, bins, false, model);
}
VT_EXPORT_GUARD(COR_ERR_NO_MEMORY)

VT_EXPORT int OpxHstComputeDouble(CORAREA area, double* counts, int bins, int model)
try {
    return histogramInto(area, counts, bins, false, model);
}
VT_EXPORT_GUARD(COR_ERR_NO_MEMORY)

VT_EXPORT int OpxHstAreaHistogram(CORAREA area, double* counts, int bins, int flags)
try {
    return histogramInto(area, counts, bins, flags & OPXHST_ACCUMULATE);
}
VT_EXPORT_GUARD(COR_ERR_NO_MEMORY)

VT_EXPORT int OpxHstCumulative(CORAREA area, double* counts, int bins, int /*flags*/)
try {
    if (!counts)
        return COR_ERR_BAD_PARAMETER;
    std::vector<uint64_t> h;
    int channels = 1;
    if (vtimg::Status s = histogramOf(area, bins, h, channels); !s)
        return s.code();
    for (int c = 0; c < channels; ++c) {
        uint64_t run = 0;
        for (int i = 0; i < bins; ++i) {
            run += h[size_t(c) * size_t(bins) + size_t(i)];
            counts[size_t(c) * size_t(bins) + size_t(i)] = double(run);
        }
    }
    return 0;
}
VT_EXPORT_GUARD(COR_ERR_NO_MEMORY)

VT_EXPORT int OpxHstLevels(CORAREA area, double* counts, int levels, int flags)
try {
    LONG type = -1;
    if (!area || CorImgAreaInfo(area, COR_CTL_TYPE, 0, 0, &type) != 0)
        return COR_ERR_BAD_PARAMETER;
    // The core's level count, except that a bilevel area has two levels.
    if (levels != (type == IMC_BILEVEL ? 2 : CorImgTypeLevels(int(type))))
        return COR_ERR_BAD_PARAMETER;
    return histogramInto(area, counts, levels, false, (flags & 2) ? OPX_MODEL_HSI : 0);
}
VT_EXPORT_GUARD(COR_ERR_NO_MEMORY)
