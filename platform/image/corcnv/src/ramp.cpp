// Linear display ramps: recognising a display table as a ramp, and the row
// converters that compute its levels.
#include "corcnv.h"
#include "cnvkernels.h"
#include "rampkernels.h"

#include <vector>

using namespace corcnv::ramp;

namespace {

// Integer plans, checked once per span and bias and kept per thread (the
// check walks all 65,536 values; rows come thousands at a time with the
// same ramps).
struct FastEntry {
    uint32_t span = 0, bias = 0;
    bool ok = false;
    FastPlane plane;
};

bool cachedFastPlane(const Plane& p, FastPlane& out)
{
    thread_local FastEntry cache[6];
    thread_local unsigned next = 0;
    for (const FastEntry& e : cache)
        if (e.span == p.span && e.bias == p.bias) {
            out = e.plane;
            out.low = p.low;
            return e.ok;
        }
    FastEntry& e = cache[next++ % 6];
    e.span = p.span, e.bias = p.bias;
    e.ok = fastPlane(p, e.plane);
    out = e.plane;
    out.low = p.low;
    return e.ok;
}

bool valid(const CORCNVRAMP& r)
{
    return r.low >= 0 && r.low <= 65535 && r.span >= 1 && r.span <= 65535 && r.bias >= 0 && r.bias <= r.span / 2;
}

bool matches(const u8* t, int entries, const CORCNVRAMP& r)
{
    if (!valid(r))
        return false;
    const Plane p(r);
    for (int i = 0; i < entries; ++i)
        if (p.level(uint32_t(i)) != t[i])
            return false;
    return true;
}

// The ramp's parameters follow from two places of the table: p1, the first
// entry above the bottom level, and p2, the first at the top level.  A
// truncating ramp reaches the top at low + span and leaves the bottom
// ceil(span / 255) above low; a rounding one (bias span / 2) reaches the top
// floor(floor(span / 2) / 255) before low + span and leaves the bottom
// ceil(ceil(span / 2) / 255) above low.  Candidates that fit both are
// checked against every entry.
bool findPlane(const u8* t, int entries, CORCNVRAMP& r)
{
    const bool inverted = t[0] > t[entries - 1];
    const u8 flip = inverted ? 0xFF : 0;
    if (u8(t[0] ^ flip) != 0 || u8(t[entries - 1] ^ flip) != 255)
        return false;
    int p1 = -1, p2 = -1;
    for (int i = 0; i < entries && p2 < 0; ++i) {
        const u8 u = t[i] ^ flip;
        if (p1 < 0 && u >= 1)
            p1 = i;
        if (u == 255)
            p2 = i;
    }
    if (p1 <= 0 || p2 < p1)
        return false;
    r.invert = inverted ? 1 : 0;
    const int lowest = p1 > 300 ? p1 - 300 : 0;
    for (int low = p1 - 1; low >= lowest; --low) {
        const int span = p2 - low;
        if ((span + 254) / 255 != p1 - low)
            continue;
        r.low = low, r.span = span, r.bias = 0;
        if (matches(t, entries, r))
            return true;
    }
    for (int low = p1 - 1; low >= lowest; --low) {
        const int reach = p2 - low;
        for (int span = reach; span <= reach + reach / 509 + 2 && span <= 65535; ++span) {
            if (span - (span / 2) / 255 != reach)
                continue;
            if (((span - span / 2) + 254) / 255 != p1 - low)
                continue;
            r.low = low, r.span = span, r.bias = span / 2;
            if (matches(t, entries, r))
                return true;
        }
    }
    return false;
}

// The row kernel in use, run over every index, must give the table too.
std::vector<u16> indexRow(int entries, int channels)
{
    std::vector<u16> row(size_t(entries) * channels);
    for (int i = 0; i < entries; ++i)
        for (int c = 0; c < channels; ++c)
            row[size_t(i) * channels + c] = u16(i);
    return row;
}

} // namespace

VT_EXPORT int CorCnvFindRamp(const BYTE* table, int entries, CORCNVRAMP* ramp)
{
    if (!table || !ramp || entries < 2 || entries > 65536)
        return 0;
    CORCNVRAMP r {};
    if (!findPlane(table, entries, r))
        return 0;
    try {
        const std::vector<u16> row = indexRow(entries, 1);
        std::vector<u8> out(static_cast<size_t>(entries));
        corcnv::cnvKernels().rampGray(out.data(), row.data(), entries, Plane(r));
        for (int i = 0; i < entries; ++i)
            if (out[size_t(i)] != table[i])
                return 0;
    } catch (...) {
        return 0;
    }
    *ramp = r;
    return 1;
}

VT_EXPORT int CorCnvFindRampRgb(const BYTE* tables, int entries, CORCNVRAMP* ramps)
{
    if (!tables || !ramps || entries < 2 || entries > 65536)
        return 0;
    CORCNVRAMP r[3] {};
    for (int c = 0; c < 3; ++c)
        if (!findPlane(tables + size_t(c) * entries, entries, r[c]))
            return 0;
    try {
        const std::vector<u16> row = indexRow(entries, 3);
        std::vector<u8> out(size_t(entries) * 3);
        const Plane planes[3] = {Plane(r[0]), Plane(r[1]), Plane(r[2])};
        corcnv::cnvKernels().rampRgbToBgr(out.data(), row.data(), entries, planes);
        for (int i = 0; i < entries; ++i)
            for (int c = 0; c < 3; ++c)
                if (out[size_t(i) * 3 + size_t(2 - c)] != tables[size_t(c) * entries + i])
                    return 0;
    } catch (...) {
        return 0;
    }
    for (int c = 0; c < 3; ++c)
        ramps[c] = r[c];
    return 1;
}

VT_EXPORT void CorCnvRowRampGray(BYTE* dst, const WORD* src, int count, const CORCNVRAMP* ramp)
{
    if (!dst || !src || count <= 0 || !ramp || !valid(*ramp))
        return;
    const Plane plane(*ramp);
    const corcnv::CnvKernels& k = corcnv::cnvKernels();
    FastPlane fast;
    if (k.rampGrayInt && count >= 16 && cachedFastPlane(plane, fast)) {
        k.rampGrayInt(dst, src, count, fast, u8(plane.flip));
        return;
    }
    k.rampGray(dst, src, count, plane);
}

VT_EXPORT void CorCnvRowRampRgbToBgr(BYTE* dst, const WORD* src, int count, const CORCNVRAMP* ramps)
{
    if (!dst || !src || count <= 0 || !ramps)
        return;
    for (int c = 0; c < 3; ++c)
        if (!valid(ramps[c]))
            return;
    const Plane planes[3] = {Plane(ramps[0]), Plane(ramps[1]), Plane(ramps[2])};
    const corcnv::CnvKernels& k = corcnv::cnvKernels();
    if (k.rampRgbToBgrInt && count >= 16) {
        FastPlane fast[3];
        if (cachedFastPlane(planes[0], fast[0]) && cachedFastPlane(planes[1], fast[1])
            && cachedFastPlane(planes[2], fast[2])) {
            const u8 flips[3] = {u8(planes[0].flip), u8(planes[1].flip), u8(planes[2].flip)};
            k.rampRgbToBgrInt(dst, src, count, fast, flips);
            return;
        }
    }
    k.rampRgbToBgr(dst, src, count, planes);
}
