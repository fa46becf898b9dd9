// OpxOpImage: operations between two areas.  The row kernel is chosen once per
// call; the loop then runs over rows of the common rectangle.
#include "opxop.h"
#include "vtimg/status.h"
#include "vtimg/exportguard.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

struct AreaView {
    CORIMG image;
    int type;
    int width;
    int height;
    int bitOffset;
    int access;
};

vtimg::Status describe(CORAREA area, AreaView& v)
{
    v.image = CorImgAreaImage(area);
    if (v.image < 0)
        return COR_ERR_BAD_PARAMETER;
    LONG type = 0, bit = 0, access = 0;
    WORD size[2] = {};
    if (CorImgAreaInfo(area, COR_CTL_TYPE, 0, 0, &type) != 0 || CorImgAreaInfo(area, COR_CTL_AREA_SIZE, 0, 0, size) != 0
        || CorImgAreaInfo(area, COR_AREA_BIT_OFFSET, 0, 0, &bit) != 0
        || CorImgAreaInfo(area, COR_AREA_ACCESS, 0, 0, &access) != 0)
        return COR_ERR_BAD_PARAMETER;
    v.access = access;
    v.type = type;
    v.width = size[0];
    v.height = size[1];
    v.bitOffset = bit;
    return vtimg::Status::ok();
}

int copyArea(CORAREA target, CORAREA source, const AreaView& dst, const AreaView& src)
{
    if (dst.access != COR_ACCESS_READWRITE)
        return COR_ERR_BAD_OPERATION;
    if (dst.type != src.type)
        return COR_ERR_BAD_TYPE;
    const int w = std::min(dst.width, src.width);
    const int h = std::min(dst.height, src.height);
    const LONG rowBytes = CorImgLineBytes(w, dst.type);
    if (rowBytes <= 0)
        return COR_ERR_BAD_SIZE;
    // Byte-aligned rows copy directly between the frames; a bilevel area that
    // starts inside a byte goes through the core's shifting row access.
    const bool direct = dst.bitOffset == 0 && src.bitOffset == 0 && (dst.type != IMC_BILEVEL || w % 8 == 0);
    if (direct) {
        for (int y = 0; y < h; ++y) {
            auto* d = static_cast<BYTE*>(CorImgGetRowPtr(target, y));
            const auto* s = static_cast<const BYTE*>(CorImgGetRowPtr(source, y));
            if (!d || !s)
                return COR_ERR_BAD_LINE;
            std::memmove(d, s, static_cast<size_t>(rowBytes));
        }
        return 0;
    }
    // Whole-row copies through a buffer; the target area may be wider than
    // the source, so its row is read first and only w pixels replaced.
    std::vector<BYTE> in(static_cast<size_t>(CorImgLineBytes(src.width, src.type)) + 1);
    std::vector<BYTE> out(static_cast<size_t>(CorImgLineBytes(dst.width, dst.type)) + 1);
    for (int y = 0; y < h; ++y) {
        if (CorImgReadRow(source, y, in.data(), 0) != 0 || CorImgReadRow(target, y, out.data(), 0) != 0)
            return COR_ERR_BAD_LINE;
        for (int x = 0; x < w; ++x) {
            const BYTE mask = static_cast<BYTE>(0x80u >> (x & 7));
            out[static_cast<size_t>(x >> 3)] = (in[static_cast<size_t>(x >> 3)] & mask)
                ? static_cast<BYTE>(out[static_cast<size_t>(x >> 3)] | mask)
                : static_cast<BYTE>(out[static_cast<size_t>(x >> 3)] & ~mask);
        }
        const int rc = CorImgWriteRow(target, y, out.data(), 0);
        if (rc != 0)
            return rc;
    }
    return 0;
}

} // namespace

VT_EXPORT int OpxOpImage(CORAREA target, CORAREA source, int operation, void* /*progress*/)
try {
    AreaView dst {}, src {};
    if (vtimg::Status s = describe(target, dst); !s)
        return s.code();
    if (vtimg::Status s = describe(source, src); !s)
        return s.code();
    switch (operation) {
    case OPX_OP_COPY:
        return copyArea(target, source, dst, src);
    default:
        return COR_ERR_UNSUPPORTED;
    }
}
VT_EXPORT_GUARD(COR_ERR_INTERNAL)
