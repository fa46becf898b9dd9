// Undo store: a saved rectangle comes back on restore and goes again on a
// second restore (redo), for every type and for unaligned bilevel areas.
#include "corimg.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace {

const int kUndoTypes[]
    = {IMC_BILEVEL, IMC_GRAY, IMC_PALETTE, IMC_RGB, IMC_GRAY12, IMC_FLOAT, IMC_GRAY16, IMC_RGB36, IMC_RGB48};

std::vector<BYTE> frameBytes(CORIMG img, int frame)
{
    CORAREA a = CorImgOpenFrameArea(img, COR_ACCESS_READ, nullptr, frame);
    LONG line = 0;
    CorImgAreaInfo(a, COR_CTL_ROW_BYTES, 0, 0, &line);
    WORD size[2] = {};
    CorImgAreaInfo(a, COR_CTL_AREA_SIZE, 0, 0, size);
    const auto* p = static_cast<const BYTE*>(CorImgGetDataPtr(a));
    std::vector<BYTE> out(p, p + static_cast<size_t>(line) * size[1]);
    CorImgCloseArea(a);
    return out;
}

void scribble(CORIMG img, int frame, BYTE seed)
{
    CORAREA a = CorImgOpenFrameArea(img, COR_ACCESS_READWRITE, nullptr, frame);
    LONG line = 0;
    CorImgAreaInfo(a, COR_CTL_ROW_BYTES, 0, 0, &line);
    for (int y = 0; auto* row = static_cast<BYTE*>(CorImgGetRowPtr(a, y)); ++y)
        for (LONG i = 0; i < line; ++i)
            row[i] = static_cast<BYTE>(seed + 17 * y + 5 * i);
    CorImgCloseArea(a);
}

} // namespace

TEST(CorImgUndoStore, RestoreSwapsTheRectangleBackAndForth)
{
    for (int type : kUndoTypes) {
        SCOPED_TRACE(type);
        const CORIMG img = CorImgCreate(13, 6, type, 0);
        scribble(img, 0, 1);
        const std::vector<BYTE> before = frameBytes(img, 0);
        RECT r {3, 1, 10, 4};
        const LONG state = CorImgUndo(COR_UNDO_SAVE, img, 0, &r, 0, nullptr);
        ASSERT_GT(state, 0);
        EXPECT_EQ(CorImgUndoState(state), 0);
        scribble(img, 0, 99);
        const std::vector<BYTE> after = frameBytes(img, 0);
        ASSERT_NE(after, before);

        RECT changed {};
        ASSERT_EQ(CorImgUndo(COR_UNDO_RESTORE, img, state, nullptr, 0, &changed), 0);
        EXPECT_EQ(changed.left, 3);
        EXPECT_EQ(changed.bottom, 4);
        EXPECT_EQ(CorImgUndoState(state), 1);
        // Inside the rectangle the old pixels, outside the new ones.
        CORAREA whole = CorImgOpenArea(img, COR_ACCESS_READ, nullptr);
        CORAREA inside = CorImgOpenArea(img, COR_ACCESS_READ, &r);
        std::vector<BYTE> row(64);
        const CORIMG ref = CorImgCreate(13, 6, type, 0);
        scribble(ref, 0, 1);
        CORAREA refInside = CorImgOpenArea(ref, COR_ACCESS_READ, &r);
        std::vector<BYTE> refRow(64);
        for (int y = 0; y < 4; ++y) {
            CorImgReadRow(inside, y, row.data(), 0);
            CorImgReadRow(refInside, y, refRow.data(), 0);
            EXPECT_EQ(row, refRow) << y;
        }
        CorImgCloseArea(refInside);
        CorImgFree(ref);
        const auto* row0 = static_cast<const BYTE*>(CorImgGetRowPtr(whole, 0));
        EXPECT_TRUE(std::equal(row0, row0 + CorImgLineBytes(13, type), after.begin()));
        CorImgCloseArea(inside);
        CorImgCloseArea(whole);

        // Redo brings the scribble back exactly.
        ASSERT_EQ(CorImgUndoRestore(state, nullptr), 0);
        EXPECT_EQ(frameBytes(img, 0), after);
        RECT saved {};
        EXPECT_EQ(CorImgUndo(COR_UNDO_RECT, 0, state, nullptr, 0, &saved), 0);
        EXPECT_EQ(saved.right, 10);
        EXPECT_EQ(CorImgUndo(COR_UNDO_SET_CURRENT, 0, state, nullptr, 0, nullptr), 0);
        EXPECT_EQ(CorImgUndo(COR_UNDO_CLEAR_CURRENT, 0, 0, nullptr, 0, nullptr), 0);
        EXPECT_EQ(CorImgUndo(COR_UNDO_RELEASE, 0, state, nullptr, 0, nullptr), 0);
        EXPECT_EQ(CorImgUndo(COR_UNDO_FREE, img, state, nullptr, 0, nullptr), 0);
        EXPECT_LT(CorImgUndoState(state), 0);
        EXPECT_LT(CorImgUndoRestore(state, nullptr), 0);
        CorImgFree(img);
    }
}

TEST(CorImgUndoStore, WholeImageOfEveryFrameAndRefusals)
{
    const CORIMG img = CorImgCreateEx(4, 3, 3, IMC_FLOAT, 0);
    for (int f = 0; f < 3; ++f)
        scribble(img, f, static_cast<BYTE>(f));
    const double range[2] = {0, 5};
    CorImgControl(img, COR_CTL_SET_INTENSITY_RANGE, 0, 0, const_cast<double*>(range));
    const LONG state = CorImgUndoSave(img, nullptr, 1);
    ASSERT_GT(state, 0);
    std::vector<std::vector<BYTE>> before;
    for (int f = 0; f < 3; ++f) {
        before.push_back(frameBytes(img, f));
        scribble(img, f, 200);
    }
    const double wider[2] = {-10, 10};
    CorImgControl(img, COR_CTL_SET_INTENSITY_RANGE, 0, 0, const_cast<double*>(wider));
    RECT changed {1, 1, 1, 1};
    ASSERT_EQ(CorImgUndoRestore(state, &changed), 0);
    EXPECT_EQ(changed.right, 0); // whole image: no rectangle
    for (int f = 0; f < 3; ++f)
        EXPECT_EQ(frameBytes(img, f), before[f]) << f;
    double got[2] = {};
    CorImgControl(img, COR_CTL_INTENSITY_RANGE, 0, 0, got);
    EXPECT_EQ(got[1], 5.0);
    CorImgUndoFree(img, state);

    RECT outside {10, 10, 12, 12};
    EXPECT_EQ(CorImgUndoSave(img, &outside, 0), -1);
    EXPECT_EQ(CorImgUndoSave(img, nullptr, 2), -1);
    EXPECT_EQ(CorImgUndoSave(12345, nullptr, 0), -1);
    CorImgFree(img);
}

// The blocks of freed states serve later saves: a save into a reused block
// keeps the pixels of its own moment, whatever the block held before, for
// a block of the same size and for smaller saves into it.
TEST(CorImgUndoStore, ASaveIntoTheBlockOfAFreedStateKeepsItsOwnPixels)
{
    // 1024 x 1024 grey: a megabyte, large enough to be kept for reuse.
    const CORIMG img = CorImgCreate(1024, 1024, IMC_GRAY, 0);
    scribble(img, 0, 1);
    const LONG first = CorImgUndoSave(img, nullptr, 0);
    ASSERT_GT(first, 0);
    ASSERT_EQ(CorImgUndoFree(img, first), 0);
    const RECT sizes[] = {{0, 0, 1023, 1023}, {0, 0, 1023, 700}};
    for (const RECT& r : sizes) {
        SCOPED_TRACE(r.bottom);
        scribble(img, 0, 40);
        const std::vector<BYTE> saved = frameBytes(img, 0);
        const LONG state = CorImgUndoSave(img, &r, 0);
        ASSERT_GT(state, 0);
        scribble(img, 0, 90);
        std::vector<BYTE> expected = frameBytes(img, 0);
        const size_t rows = static_cast<size_t>(r.bottom + 1) * 1024;
        std::copy(saved.begin(), saved.begin() + static_cast<std::ptrdiff_t>(rows), expected.begin());
        ASSERT_EQ(CorImgUndoRestore(state, nullptr), 0);
        EXPECT_EQ(frameBytes(img, 0), expected);
        ASSERT_EQ(CorImgUndoFree(img, state), 0);
    }
    CorImgFree(img);
}

namespace {

// What the store did when it copied every row on saving: each state holds
// the rows of its rectangle of its frames as they were then, and a restore
// swaps them with the frames at those places.  The test keeps that model
// beside the image and compares the two after every step.
struct ModelState {
    LONG handle = 0;
    RECT rect {};
    std::vector<int> frames;
    std::vector<std::vector<BYTE>> rows; // packed, per frame
};

class UndoModel {
public:
    UndoModel(int w, int h, int frames, int type)
        : m_w(w)
        , m_h(h)
        , m_type(type)
        , m_line(CorImgLineBytes(w, type))
    {
        m_img = CorImgCreateEx(w, h, frames, type, 0);
        for (int f = 0; f < frames; ++f)
            m_frames.push_back(std::vector<BYTE>(static_cast<size_t>(m_line) * h, 0));
    }
    ~UndoModel() { CorImgFree(m_img); }
    CORIMG image() const { return m_img; }
    int frameCount() const { return static_cast<int>(m_frames.size()); }

    // Bits of a rectangle's row from a frame row, packed from bit 0.
    std::vector<BYTE> packed(const std::vector<BYTE>& frame, const RECT& r, int y) const
    {
        const int w = r.right - r.left + 1;
        std::vector<BYTE> out(static_cast<size_t>(CorImgLineBytes(w, m_type)), 0);
        const BYTE* line = frame.data() + static_cast<size_t>(y) * m_line;
        if (m_type == IMC_BILEVEL) {
            for (int x = 0; x < w; ++x)
                if (line[(r.left + x) / 8] & (0x80 >> ((r.left + x) % 8)))
                    out[x / 8] |= static_cast<BYTE>(0x80 >> (x % 8));
        } else {
            const size_t px = static_cast<size_t>(CorImgLineBytes(1, m_type));
            std::copy(line + r.left * px, line + r.left * px + out.size(), out.begin());
        }
        return out;
    }
    void unpack(std::vector<BYTE>& frame, const RECT& r, int y, const std::vector<BYTE>& row) const
    {
        const int w = r.right - r.left + 1;
        BYTE* line = frame.data() + static_cast<size_t>(y) * m_line;
        if (m_type == IMC_BILEVEL) {
            for (int x = 0; x < w; ++x) {
                const BYTE bit = static_cast<BYTE>(0x80 >> ((r.left + x) % 8));
                if (row[x / 8] & (0x80 >> (x % 8)))
                    line[(r.left + x) / 8] |= bit;
                else
                    line[(r.left + x) / 8] &= static_cast<BYTE>(~bit);
            }
        } else {
            const size_t px = static_cast<size_t>(CorImgLineBytes(1, m_type));
            std::copy(row.begin(), row.end(), line + r.left * px);
        }
    }

    LONG save(const RECT& r, int kind)
    {
        ModelState s;
        s.handle = CorImgUndoSave(m_img, &r, kind);
        if (s.handle <= 0)
            return s.handle;
        s.rect = r;
        LONG current = 0;
        CorImgControl(m_img, COR_CTL_CURRENT_FRAME, 0, 0, &current);
        for (int f = 0; f < frameCount(); ++f)
            if (kind == 1 || f == current) {
                s.frames.push_back(f);
                std::vector<BYTE> rows;
                for (int y = r.top; y <= r.bottom; ++y) {
                    const std::vector<BYTE> p = packed(m_frames[static_cast<size_t>(f)], r, y);
                    rows.insert(rows.end(), p.begin(), p.end());
                }
                s.rows.push_back(rows);
            }
        m_states.push_back(s);
        return s.handle;
    }
    void restore(size_t i)
    {
        ModelState& s = m_states[i];
        RECT changed {};
        const int rc = CorImgUndoRestore(s.handle, &changed);
        bool fits = true;
        for (int f : s.frames)
            fits = fits && f < frameCount();
        ASSERT_EQ(rc == 0, fits);
        if (!fits)
            return;
        const size_t rowBytes = static_cast<size_t>(CorImgLineBytes(s.rect.right - s.rect.left + 1, m_type));
        for (size_t k = 0; k < s.frames.size(); ++k) {
            std::vector<BYTE>& frame = m_frames[static_cast<size_t>(s.frames[k])];
            for (int y = s.rect.top; y <= s.rect.bottom; ++y) {
                const std::vector<BYTE> now = packed(frame, s.rect, y);
                const auto at = s.rows[k].begin() + static_cast<std::ptrdiff_t>((y - s.rect.top) * rowBytes);
                unpack(frame, s.rect, y, std::vector<BYTE>(at, at + static_cast<std::ptrdiff_t>(rowBytes)));
                std::copy(now.begin(), now.end(), at);
            }
        }
    }
    void free(size_t i)
    {
        EXPECT_EQ(CorImgUndoFree(m_img, m_states[i].handle), 0);
        m_states.erase(m_states.begin() + static_cast<std::ptrdiff_t>(i));
    }
    size_t states() const { return m_states.size(); }

    // Rows first..last of a frame written with bytes from `seed`, by one of
    // the core's write paths; the model writes the same bytes.
    void write(int path, int frame, int first, int last, int seed)
    {
        std::vector<BYTE>& model = m_frames[static_cast<size_t>(frame)];
        const std::vector<BYTE> before = model;
        for (int y = first; y <= last; ++y)
            for (LONG i = 0; i < m_line; ++i)
                model[static_cast<size_t>(y * m_line + i)] = static_cast<BYTE>(seed + 31 * y + 7 * i);
        CORAREA a = CorImgOpenFrameArea(m_img, COR_ACCESS_READWRITE, nullptr, frame);
        ASSERT_NE(a, nullptr);
        auto rowOf = [&](int y) { return model.data() + static_cast<size_t>(y) * m_line; };
        switch (path) {
        case 0: // the core's row writes
            for (int y = first; y <= last; ++y)
                ASSERT_EQ(CorImgWriteRow(a, y, rowOf(y), 0), 0);
            break;
        case 1: // a row pointer of the area
            for (int y = first; y <= last; ++y)
                std::memcpy(CorImgGetRowPtr(a, y), rowOf(y), static_cast<size_t>(m_line));
            break;
        case 2: { // the data pointer, rows at the frame's stride
            auto* base = static_cast<BYTE*>(CorImgGetDataPtr(a));
            for (int y = first; y <= last; ++y)
                std::memcpy(base + static_cast<size_t>(y) * m_line, rowOf(y), static_cast<size_t>(m_line));
            break;
        }
        case 3: { // a writer announcing its rows
            CorImgAreaAnnounceWrites(a, 1);
            auto* base = static_cast<BYTE*>(CorImgGetDataPtr(a));
            for (int y = first; y <= last; ++y) {
                CorImgAreaWillWrite(a, y, y);
                std::memcpy(base + static_cast<size_t>(y) * m_line, rowOf(y), static_cast<size_t>(m_line));
            }
            CorImgAreaAnnounceWrites(a, 0);
            break;
        }
        case 4: { // a writer renewing the frame (every row: the rows outside
                  // first..last from the pixels as they were), else announcing
            CorImgAreaAnnounceWrites(a, 1);
            const auto* old = static_cast<const BYTE*>(CorImgGetDataPtr(a));
            const int renewed = CorImgAreaRenew(a);
            ASSERT_GE(renewed, 0);
            auto* base = static_cast<BYTE*>(CorImgGetDataPtr(a));
            EXPECT_EQ(base != old, renewed == 1);
            renewals += renewed;
            for (int y = 0; y < m_h; ++y) {
                const size_t at = static_cast<size_t>(y) * m_line;
                if (y >= first && y <= last) {
                    if (!renewed)
                        CorImgAreaWillWrite(a, y, y);
                    std::memcpy(base + at, rowOf(y), static_cast<size_t>(m_line));
                } else if (renewed) {
                    std::memcpy(base + at, old + at, static_cast<size_t>(m_line));
                }
            }
            EXPECT_EQ(CorImgAreaRenewEnd(a, 0), 0);
            CorImgAreaAnnounceWrites(a, 0);
            break;
        }
        case 5: { // a renewing writer that fails half way: nothing changes
            model = before;
            CorImgAreaAnnounceWrites(a, 1);
            const int renewed = CorImgAreaRenew(a);
            ASSERT_GE(renewed, 0);
            renewals += renewed;
            auto* base = static_cast<BYTE*>(CorImgGetDataPtr(a));
            if (renewed)
                std::memset(base, 0x5a, static_cast<size_t>(m_line) * static_cast<size_t>(m_h / 2));
            EXPECT_EQ(CorImgAreaRenewEnd(a, 1), 0);
            CorImgAreaAnnounceWrites(a, 0);
            break;
        }
        default: // a pointer taken before the last state was saved
            break;
        }
        CorImgCloseArea(a);
    }
    int renewals = 0; // writes that renewed their frame

    void expectSame(const char* step) const
    {
        for (int f = 0; f < frameCount(); ++f) {
            CORAREA a = CorImgOpenFrameArea(m_img, COR_ACCESS_READ, nullptr, f);
            const auto* p = static_cast<const BYTE*>(CorImgGetDataPtr(a));
            const std::vector<BYTE> got(p, p + static_cast<size_t>(m_line) * m_h);
            CorImgCloseArea(a);
            // The pixels of each row (not the row's padding).
            const RECT whole {0, 0, m_w - 1, m_h - 1};
            for (int y = 0; y < m_h; ++y)
                ASSERT_EQ(packed(got, whole, y), packed(m_frames[static_cast<size_t>(f)], whole, y))
                    << step << ", frame " << f << ", row " << y;
        }
    }

    void insertFrame(int at)
    {
        ASSERT_EQ(CorImgInsertFrames(m_img, at, 1, 0), 0);
        m_frames.insert(m_frames.begin() + at, std::vector<BYTE>(static_cast<size_t>(m_line) * m_h, 0));
    }
    void deleteFrame(int at)
    {
        ASSERT_EQ(CorImgControl(m_img, COR_CTL_DELETE_FRAMES, at, 1, nullptr), 0);
        m_frames.erase(m_frames.begin() + at);
    }
    void setCurrent(int f) { CorImgControl(m_img, COR_CTL_SET_CURRENT_FRAME, f, 0, nullptr); }

    const int m_w, m_h, m_type;
    const LONG m_line;

private:
    CORIMG m_img = -1;
    std::vector<std::vector<BYTE>> m_frames;
    std::vector<ModelState> m_states;
};

} // namespace

// States that copy their rows only when the rows are first written give,
// on every restore, what states that copied everything on saving gave: a
// seeded run of saves (one frame or every frame, random rectangles),
// writes through each of the core's write paths (row writes, row and data
// pointers, announced writes), restores in any order, frees, frames
// inserted and deleted and another image's states restored between,
// compared after each step with the full-copy model.
TEST(CorImgUndoStore, RowsKeptWhenFirstWrittenRestoreWhatAFullCopyRestored)
{
    for (int type : {IMC_GRAY, IMC_GRAY16, IMC_BILEVEL, IMC_RGB, IMC_FLOAT}) {
        SCOPED_TRACE(type);
        UndoModel m(37, 23, 3, type);
        for (int f = 0; f < m.frameCount(); ++f)
            m.write(0, f, 0, m.m_h - 1, 11 * f + 3);
        uint32_t rng = 12345u + static_cast<uint32_t>(type);
        auto next = [&](int n) {
            rng = rng * 1664525u + 1013904223u;
            return static_cast<int>((rng >> 8) % static_cast<uint32_t>(n));
        };
        for (int step = 0; step < 300; ++step) {
            const int op = next(10);
            if (op <= 1 || m.states() == 0) {
                m.setCurrent(next(m.frameCount()));
                const int l = next(m.m_w), t = next(m.m_h);
                const RECT r {l, t, l + next(m.m_w - l), t + next(m.m_h - t)};
                if (m.states() >= 4)
                    m.free(0);
                ASSERT_GT(m.save(r, next(2)), 0);
            } else if (op <= 5) {
                const int first = next(m.m_h);
                ASSERT_NO_FATAL_FAILURE(
                    m.write(next(4), next(m.frameCount()), first, first + next(m.m_h - first), step));
            } else if (op <= 7) {
                ASSERT_NO_FATAL_FAILURE(m.restore(static_cast<size_t>(next(static_cast<int>(m.states())))));
            } else if (op == 8) {
                m.free(static_cast<size_t>(next(static_cast<int>(m.states()))));
            } else if (m.frameCount() < 5 && next(2) == 0) {
                ASSERT_NO_FATAL_FAILURE(m.insertFrame(next(m.frameCount() + 1)));
            } else if (m.frameCount() > 1) {
                ASSERT_NO_FATAL_FAILURE(m.deleteFrame(next(m.frameCount())));
            }
            ASSERT_NO_FATAL_FAILURE(m.expectSame(("step " + std::to_string(step)).c_str()));
        }
        while (m.states() > 0)
            m.free(0);
    }
}

// A pointer of a writable area given out before a state is saved can
// write afterwards: the state keeps those rows when it is saved.
TEST(CorImgUndoStore, APointerGivenBeforeTheSaveIsKeptAtTheSave)
{
    const CORIMG img = CorImgCreate(16, 8, IMC_GRAY, 0);
    CORAREA a = CorImgOpenArea(img, COR_ACCESS_READWRITE, nullptr);
    auto* base = static_cast<BYTE*>(CorImgGetDataPtr(a));
    std::fill(base, base + 16 * 8, BYTE(5));
    const LONG state = CorImgUndoSave(img, nullptr, 0);
    ASSERT_GT(state, 0);
    std::fill(base, base + 16 * 8, BYTE(9));
    CorImgCloseArea(a);
    ASSERT_EQ(CorImgUndoRestore(state, nullptr), 0);
    CORAREA r = CorImgOpenArea(img, COR_ACCESS_READ, nullptr);
    const auto* p = static_cast<const BYTE*>(CorImgGetDataPtr(r));
    EXPECT_TRUE(std::all_of(p, p + 16 * 8, [](BYTE v) { return v == 5; }));
    CorImgCloseArea(r);
    CorImgUndoFree(img, state);
    CorImgFree(img);
}

// Writers that have their frame renewed (the undo state takes the frame's
// block, the frame gets another) give, on every restore, what states that
// copied everything on saving gave: the same seeded run as above with
// saves of the whole image half the time, and writes that renew the frame
// (or announce their rows where it is not renewed) and renewals given back
// by a writer that failed, beside the other write paths.
TEST(CorImgUndoStore, RenewedFramesRestoreWhatAFullCopyRestored)
{
    struct Case {
        int w, h, frames, type;
    };
    // Small frames of every type, and frames of a megabyte and more, whose
    // blocks freed states leave to later saves (those rows were kept in,
    // and those no row was written into).
    const Case cases[] = {{37, 23, 3, IMC_GRAY}, {37, 23, 3, IMC_GRAY16}, {37, 23, 3, IMC_BILEVEL},
        {37, 23, 3, IMC_RGB48}, {37, 23, 3, IMC_FLOAT}, {1024, 1024, 4, IMC_GRAY}, {600, 700, 3, IMC_GRAY16}};
    for (const Case& c : cases) {
        const int type = c.type;
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << " type " << type);
        UndoModel m(c.w, c.h, c.frames, type);
        for (int f = 0; f < m.frameCount(); ++f)
            m.write(0, f, 0, m.m_h - 1, 11 * f + 3);
        uint32_t rng = 777u + static_cast<uint32_t>(type);
        auto next = [&](int n) {
            rng = rng * 1664525u + 1013904223u;
            return static_cast<int>((rng >> 8) % static_cast<uint32_t>(n));
        };
        for (int step = 0; step < 600; ++step) {
            const int op = next(10);
            if (op <= 1 || m.states() == 0) {
                m.setCurrent(next(m.frameCount()));
                const int l = next(m.m_w), t = next(m.m_h);
                const RECT r = next(2) == 0 ? RECT {0, 0, m.m_w - 1, m.m_h - 1}
                                            : RECT {l, t, l + next(m.m_w - l), t + next(m.m_h - t)};
                if (m.states() >= 3)
                    m.free(0);
                ASSERT_GT(m.save(r, next(2)), 0);
            } else if (op <= 5) {
                const int first = next(m.m_h);
                const int path = next(3) == 0 ? next(4) : 4 + next(2);
                ASSERT_NO_FATAL_FAILURE(m.write(path, next(m.frameCount()), first, first + next(m.m_h - first), step));
            } else if (op <= 7) {
                ASSERT_NO_FATAL_FAILURE(m.restore(static_cast<size_t>(next(static_cast<int>(m.states())))));
            } else if (op == 8) {
                m.free(static_cast<size_t>(next(static_cast<int>(m.states()))));
            } else if (m.frameCount() < 5 && next(2) == 0) {
                ASSERT_NO_FATAL_FAILURE(m.insertFrame(next(m.frameCount() + 1)));
            } else if (m.frameCount() > 1) {
                ASSERT_NO_FATAL_FAILURE(m.deleteFrame(next(m.frameCount())));
            }
            ASSERT_NO_FATAL_FAILURE(m.expectSame(("step " + std::to_string(step)).c_str()));
        }
        EXPECT_GE(m.renewals, 5) << "frames renewed";
        while (m.states() > 0)
            m.free(0);
    }
}

// When a frame is renewed and when not: one state waiting for every row of
// the whole frame, an area over the whole frame that may write, no other
// area holding an address in the frame.
TEST(CorImgUndoStore, AFrameIsRenewedOnlyForTheOneStateThatWaitsForAllOfIt)
{
    struct Case {
        const char* name;
        int states;        // saved before the writer
        bool wholeState;   // of the whole image, else rows 2..5
        bool wholeArea;    // the writer's area, else columns 1..10
        int access;        // of the writer's area
        bool otherPointer; // another area gave out an address in the frame
        bool keptBefore;   // a row was written since the save
        int answer;
        int frames = 1; // of the image, the writer's area on the first
        int kind = 0;   // of the states: 1 every frame
    };
    const Case cases[] = {
        {"one state of the whole image", 1, true, true, COR_ACCESS_READWRITE, false, false, 1},
        {"no state", 0, true, true, COR_ACCESS_READWRITE, false, false, 0},
        {"two states waiting", 2, true, true, COR_ACCESS_READWRITE, false, false, 0},
        {"a state of some rows", 1, false, true, COR_ACCESS_READWRITE, false, false, 0},
        {"an area of some columns", 1, true, false, COR_ACCESS_READWRITE, false, false, 0},
        {"a read-only area", 1, true, true, COR_ACCESS_READ, false, false, COR_ERR_BAD_OPERATION},
        {"another area's address out", 1, true, true, COR_ACCESS_READWRITE, true, false, 0},
        {"a row kept since the save", 1, true, true, COR_ACCESS_READWRITE, false, true, 0},
        {"a frame of a sequence, one state of every frame", 1, true, true, COR_ACCESS_READWRITE, false, false, 1, 3, 1},
        {"a frame of a sequence, one state of that frame", 1, true, true, COR_ACCESS_READWRITE, false, false, 1, 3, 0},
        {"a frame of a sequence, two states of every frame", 2, true, true, COR_ACCESS_READWRITE, false, false, 0, 3,
            1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const CORIMG img = CorImgCreateEx(16, 8, c.frames, IMC_GRAY16, 0);
        scribble(img, 0, 3);
        const std::vector<BYTE> before = frameBytes(img, 0);
        const RECT rows {0, 2, 15, 5};
        std::vector<LONG> states;
        for (int i = 0; i < c.states; ++i)
            states.push_back(CorImgUndoSave(img, c.wholeState ? nullptr : &rows, c.kind));
        if (c.keptBefore) {
            CORAREA w = CorImgOpenArea(img, COR_ACCESS_READWRITE, nullptr);
            const WORD v[16] = {7};
            ASSERT_EQ(CorImgWriteRow(w, 3, v, 0), 0);
            CorImgCloseArea(w);
        }
        CORAREA other = CorImgOpenArea(img, COR_ACCESS_READ, nullptr);
        if (c.otherPointer) {
            ASSERT_NE(CorImgGetDataPtr(other), nullptr);
        }
        const RECT columns {1, 0, 10, 7};
        CORAREA a = CorImgOpenArea(img, c.access, c.wholeArea ? nullptr : &columns);
        ASSERT_NE(a, nullptr);
        // A writer that renews announces its writes before it takes an
        // address (else the address keeps every row at once).
        CorImgAreaAnnounceWrites(a, 1);
        const auto* old = static_cast<const BYTE*>(CorImgGetDataPtr(a));
        const std::vector<BYTE> seen = frameBytes(img, 0);
        EXPECT_EQ(CorImgAreaRenew(a), c.answer);
        if (c.answer == 1) {
            // The pixels as they were stay where they were; the area's rows
            // are another block, written whole by the writer.
            EXPECT_TRUE(std::equal(seen.begin(), seen.end(), old));
            auto* fresh = static_cast<BYTE*>(CorImgGetDataPtr(a));
            EXPECT_NE(fresh, old);
            for (size_t i = 0; i < seen.size(); ++i)
                fresh[i] = static_cast<BYTE>(old[i] ^ 0xff);
            EXPECT_EQ(CorImgAreaRenewEnd(a, 0), 0);
            // A restore then swaps the blocks: undo, then redo.
            std::vector<BYTE> written(seen);
            for (BYTE& v : written)
                v = static_cast<BYTE>(v ^ 0xff);
            EXPECT_EQ(frameBytes(img, 0), written);
            CorImgCloseArea(a);
            a = nullptr;
            ASSERT_EQ(CorImgUndoRestore(states[0], nullptr), 0);
            EXPECT_EQ(frameBytes(img, 0), before);
            ASSERT_EQ(CorImgUndoRestore(states[0], nullptr), 0);
            EXPECT_EQ(frameBytes(img, 0), written);
        } else {
            // Nothing changed: the pixels are where they were.
            EXPECT_EQ(CorImgGetDataPtr(a), old);
            EXPECT_EQ(frameBytes(img, 0), seen);
        }
        if (a)
            CorImgCloseArea(a);
        CorImgCloseArea(other);
        for (LONG s : states)
            CorImgUndoFree(img, s);
        CorImgFree(img);
    }
    EXPECT_EQ(CorImgAreaRenew(nullptr), COR_ERR_BAD_PARAMETER);
    EXPECT_EQ(CorImgAreaRenewEnd(nullptr, 0), COR_ERR_BAD_PARAMETER);
}

// A renewal given back (the writer failed) leaves the frame as it was and
// the state waiting for its rows: a later write is kept and undone.  A
// restore refuses while a writer is making the frame anew; closing the
// area ends the renewal as done.
TEST(CorImgUndoStore, ARenewalGivenBackLeavesTheFrameAndTheStateAsTheyWere)
{
    const CORIMG img = CorImgCreate(64, 32, IMC_GRAY, 0);
    scribble(img, 0, 9);
    const std::vector<BYTE> before = frameBytes(img, 0);
    const LONG state = CorImgUndoSave(img, nullptr, 0);
    ASSERT_GT(state, 0);
    CORAREA a = CorImgOpenArea(img, COR_ACCESS_READWRITE, nullptr);
    CorImgAreaAnnounceWrites(a, 1);
    ASSERT_EQ(CorImgAreaRenew(a), 1);
    EXPECT_EQ(CorImgUndoRestore(state, nullptr), COR_ERR_BAD_OPERATION);
    std::memset(CorImgGetDataPtr(a), 0x11, 64 * 10);
    ASSERT_EQ(CorImgAreaRenewEnd(a, 1), 0);
    EXPECT_EQ(frameBytes(img, 0), before);
    CorImgAreaAnnounceWrites(a, 0);
    CorImgCloseArea(a);
    scribble(img, 0, 50);
    ASSERT_EQ(CorImgUndoRestore(state, nullptr), 0);
    EXPECT_EQ(frameBytes(img, 0), before);
    // Renewed again (the state waits for every row once more) and the area
    // closed without an end: done.
    ASSERT_EQ(CorImgUndoRestore(state, nullptr), 0);
    const std::vector<BYTE> scribbled = frameBytes(img, 0);
    ASSERT_EQ(CorImgUndoFree(img, state), 0);
    const LONG again = CorImgUndoSave(img, nullptr, 0);
    a = CorImgOpenArea(img, COR_ACCESS_READWRITE, nullptr);
    ASSERT_EQ(CorImgAreaRenew(a), 1);
    std::memset(CorImgGetDataPtr(a), 0x22, 64 * 32);
    CorImgCloseArea(a);
    EXPECT_EQ(frameBytes(img, 0), std::vector<BYTE>(64 * 32, 0x22));
    ASSERT_EQ(CorImgUndoRestore(again, nullptr), 0);
    EXPECT_EQ(frameBytes(img, 0), scribbled);
    CorImgUndoFree(img, again);
    // An address held across the restore of a renewed frame reads the
    // pixels restored: the rows swap there, not the blocks.
    const LONG third = CorImgUndoSave(img, nullptr, 0);
    a = CorImgOpenArea(img, COR_ACCESS_READWRITE, nullptr);
    CorImgAreaAnnounceWrites(a, 1);
    ASSERT_EQ(CorImgAreaRenew(a), 1);
    std::memset(CorImgGetDataPtr(a), 0x33, 64 * 32);
    CorImgCloseArea(a);
    CORAREA held = CorImgOpenArea(img, COR_ACCESS_READ, nullptr);
    const auto* p = static_cast<const BYTE*>(CorImgGetDataPtr(held));
    ASSERT_EQ(CorImgUndoRestore(third, nullptr), 0);
    EXPECT_TRUE(std::equal(scribbled.begin(), scribbled.end(), p));
    CorImgCloseArea(held);
    CorImgUndoFree(img, third);
    CorImgFree(img);
}

namespace {

// The process's anonymous memory backed by large pages, in kB (-1 when the
// system does not say).
long anonLargePagesKb()
{
    std::ifstream in("/proc/self/smaps_rollup");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind("AnonHugePages:", 0) == 0)
            return std::stol(line.substr(14));
    return -1;
}

// Whether the system gives large pages at least where a program asks.
bool largePagesOnRequest()
{
    std::ifstream in("/sys/kernel/mm/transparent_hugepage/enabled");
    std::string modes;
    std::getline(in, modes);
    return modes.find("[always]") != std::string::npos || modes.find("[madvise]") != std::string::npos;
}

} // namespace

TEST(CorImgUndoStore, TheFirstCopyOfALargeStateFillsLargePages)
{
    // The first saves of a session (until as many states as the program
    // keeps are held) copy into blocks without pages: each write of a page
    // of 4 KB would fault on its own, a third of the copy's time.  A size
    // no other test saves, so that no spare block of a freed state serves.
    if (!largePagesOnRequest() || anonLargePagesKb() < 0)
        GTEST_SKIP() << "the system gives no large pages";
    const int width = 6016, height = 5000; // 2 bytes a pixel: 57 MB
    const long blockKb = long(width) * height * 2 / 1024;
    const long emptyKb = anonLargePagesKb();
    const CORIMG img = CorImgCreate(width, height, IMC_GRAY16, 0);
    ASSERT_GE(img, 0);
    scribble(img, 0, 3);
    // The image's own frame asks for large pages too: where the system has
    // none to give at the moment (its memory in small pieces), neither gets
    // them.
    if (anonLargePagesKb() - emptyKb < blockKb / 4) {
        CorImgFree(img);
        GTEST_SKIP() << "the system gave the image's frame no large pages";
    }
    const std::vector<BYTE> before = frameBytes(img, 0);
    const long startKb = anonLargePagesKb();
    const LONG state = CorImgUndoSave(img, nullptr, 0);
    ASSERT_GT(state, 0);
    scribble(img, 0, 8); // every row kept as it is first written
    const long grownKb = anonLargePagesKb() - startKb;
    // Nearly all of it where the system has large pages to give; a quarter
    // leaves room for a machine whose memory is in small pieces.
    EXPECT_GE(grownKb, blockKb / 4) << "large pages grew by " << grownKb << " kB for a block of " << blockKb << " kB";
    ASSERT_EQ(CorImgUndoRestore(state, nullptr), 0);
    EXPECT_EQ(frameBytes(img, 0), before);
    ASSERT_EQ(CorImgUndoFree(img, state), 0);
    CorImgFree(img);
}
