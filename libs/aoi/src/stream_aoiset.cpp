// The "AOIList" stream, little-endian throughout.
//
// Written (version 2):
//   int16  -1              marks the versioned record (no count of the
//                          first form is negative)
//   uint16 version         2
//   uint32 entry count
//   per entry:
//     int16  kind          1 rectangle, 2 ellipse, 3 polygon
//     int16  0
//     uint32 n             point count: 2 for rectangles and ellipses
//     n x (int32 x, int32 y)
//
// Still read (the first form, whose 16-bit coordinates lose everything
// beyond 32767):
//   int16 entry count
//   per entry: int16 kind, int16 n, n x (int16 x, int16 y)
//
// Either record must fill the stream exactly: every count is checked
// against the bytes that remain before anything is allocated for it.
#include "stream_aoiset.h"

namespace aoi {

namespace {

constexpr uint16_t kVersion = 2;

class Writer {
public:
    void u16(uint16_t v)
    {
        m_bytes.push_back(static_cast<uint8_t>(v));
        m_bytes.push_back(static_cast<uint8_t>(v >> 8));
    }
    void u32(uint32_t v)
    {
        u16(static_cast<uint16_t>(v));
        u16(static_cast<uint16_t>(v >> 16));
    }
    std::vector<uint8_t>& bytes() { return m_bytes; }

private:
    std::vector<uint8_t> m_bytes;
};

class Reader {
public:
    Reader(const uint8_t* data, size_t size)
        : m_data(data)
        , m_size(size)
    {
    }
    size_t left() const { return m_size - m_at; }
    uint16_t u16()
    {
        const uint16_t v = static_cast<uint16_t>(m_data[m_at] | (m_data[m_at + 1] << 8));
        m_at += 2;
        return v;
    }
    uint32_t u32()
    {
        const uint32_t lo = u16();
        return lo | (static_cast<uint32_t>(u16()) << 16);
    }

private:
    const uint8_t* m_data;
    size_t m_size;
    size_t m_at = 0;
};

bool fail(std::string& why, const char* text)
{
    why = text;
    return false;
}

// The point count a kind allows.
bool countFits(short kind, size_t n)
{
    if (kind == 1 || kind == 2)
        return n == 2;
    return kind == 3 && n >= 1 && n <= kSetMaxPolygonPoints;
}

bool decodeVersioned(Reader& in, std::vector<SetShape>& shapes, std::string& why)
{
    if (in.left() < 6)
        return fail(why, "the record's head is cut short");
    if (in.u16() != kVersion)
        return fail(why, "the record is of an unknown version");
    const uint32_t entries = in.u32();
    if (entries > kSetMaxEntries)
        return fail(why, "the entry count is out of range");
    for (uint32_t i = 0; i < entries; ++i) {
        if (in.left() < 8)
            return fail(why, "an entry is cut short");
        SetShape shape;
        shape.kind = static_cast<short>(in.u16());
        in.u16();
        const uint32_t n = in.u32();
        if (!countFits(shape.kind, n))
            return fail(why, "an entry has an unknown kind or a wrong point count");
        if (in.left() / 8 < n)
            return fail(why, "an entry's points run past the end");
        shape.points.resize(n);
        for (POINT& p : shape.points) {
            p.x = static_cast<int32_t>(in.u32());
            p.y = static_cast<int32_t>(in.u32());
        }
        shapes.push_back(std::move(shape));
    }
    return in.left() == 0 || fail(why, "bytes follow the last entry");
}

bool decodeFirstForm(Reader& in, int16_t entries, std::vector<SetShape>& shapes, std::string& why)
{
    if (entries < 0)
        return fail(why, "the entry count is negative");
    for (int i = 0; i < entries; ++i) {
        if (in.left() < 4)
            return fail(why, "an entry is cut short");
        SetShape shape;
        shape.kind = static_cast<short>(in.u16());
        const int16_t n = static_cast<int16_t>(in.u16());
        if (n < 0 || !countFits(shape.kind, static_cast<size_t>(n)))
            return fail(why, "an entry has an unknown kind or a wrong point count");
        if (in.left() / 4 < static_cast<size_t>(n))
            return fail(why, "an entry's points run past the end");
        shape.points.resize(static_cast<size_t>(n));
        for (POINT& p : shape.points) {
            p.x = static_cast<int16_t>(in.u16());
            p.y = static_cast<int16_t>(in.u16());
        }
        shapes.push_back(std::move(shape));
    }
    return in.left() == 0 || fail(why, "bytes follow the last entry");
}

} // namespace

std::vector<uint8_t> encodeAoiSet(const std::vector<SetShape>& shapes)
{
    Writer out;
    out.u16(0xFFFF);
    out.u16(kVersion);
    out.u32(static_cast<uint32_t>(shapes.size()));
    for (const SetShape& s : shapes) {
        out.u16(static_cast<uint16_t>(s.kind));
        out.u16(0);
        out.u32(static_cast<uint32_t>(s.points.size()));
        for (const POINT& p : s.points) {
            out.u32(static_cast<uint32_t>(p.x));
            out.u32(static_cast<uint32_t>(p.y));
        }
    }
    return std::move(out.bytes());
}

bool decodeAoiSet(const uint8_t* data, size_t size, std::vector<SetShape>& shapes, std::string& why)
{
    shapes.clear();
    if (!data || size < 2)
        return fail(why, "the stream is too short");
    Reader in(data, size);
    const int16_t head = static_cast<int16_t>(in.u16());
    const bool ok = head == -1 ? decodeVersioned(in, shapes, why) : decodeFirstForm(in, head, shapes, why);
    if (!ok)
        shapes.clear();
    return ok;
}

} // namespace aoi
