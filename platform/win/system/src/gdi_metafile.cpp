// Metafiles: a metafile context records the drawing calls made on it; a
// metafile replays them on another context.
//
// The serialised form (Get/SetMetaFileBitsEx, Get/SetEnhMetaFileBits) is
// this system's own, little-endian:
//   "VTMF"  u32 version (1)  u32 enhanced  i32 frame left, top, right, bottom
//   u32 record count, then per record:
//   u16 op  u32 int count  u32 byte count  i32 ints[]  u8 bytes[]
// Objects selected while recording travel inside their records (pen style,
// width, colour; brush style, colour, hatch; LOGFONT bytes; palette entries),
// so a metafile holds no handles.  A metafile picture's block
// (vtsysMetaFilePicture) is global memory of the system layer.
#include "gdi_internal.h"
#include "vtsys/winbase.h"

#include <cmath>
#include <cstring>

namespace vtsys::gdi {

namespace {

// A context that draws nothing: painter() and surface() keep their null defaults, and recording()
// hands out the metafile that record() appends to. createMetaDc makes it and closeMetaDc ends it,
// taking the file out before the context is destroyed.
class MetaDc final : public DeviceContext {
public:
    explicit MetaDc(bool enhanced)
        : DeviceContext(DcKind::MetaFile)
        , file(std::make_unique<MetaFileObject>())
    {
        file->enhanced = enhanced;
    }
    // Non-null while the context owns its file. This pointer is what makes record() store a call
    // and report it as handled.
    MetaFileObject* recording() override { return file.get(); }
    int deviceCaps(int index) const override { return screenCaps(index); }
    // Must agree with the 96 in createMetaDc, which turns the frame into pixels at the same
    // resolution.
    int dpiY() const override { return 96; }

    // Owned here while recording; closeMetaDc moves it out into the object table under a handle of
    // its own.
    std::unique_ptr<MetaFileObject> file;
    // True when the creator supplied a frame. closeMetaDc then keeps that frame instead of
    // measuring the records.
    bool frameGiven = false;
};

// Null for an unknown handle and for contexts of other kinds. The cast relies on MetaDc being the
// class behind DcKind::MetaFile; another class built with that kind would make it invalid.
MetaDc* findMetaDc(HDC hdc)
{
    DeviceContext* dc = findDc(hdc);
    return dc && dc->dcKind == DcKind::MetaFile ? static_cast<MetaDc*>(dc) : nullptr;
}

// Bounds of what the records draw, in the recording's logical units.
RECT drawnBounds(const MetaFileObject& m)
{
    // Until a first point arrives the rectangle stays all zero, which is also the result for a
    // metafile that draws nothing. The first point replaces that zero rectangle, so the origin is
    // not pulled into the bounds: points (10,20) and (30,5) give 10,5,30,20.
    bool any = false;
    RECT b {};
    auto add = [&](int x, int y) {
        if (!any) {
            b = RECT {x, y, x, y};
            any = true;
        }
        b.left = std::min<LONG>(b.left, x), b.top = std::min<LONG>(b.top, y);
        b.right = std::max<LONG>(b.right, x), b.bottom = std::max<LONG>(b.bottom, y);
    };
    // Coordinates are taken as recorded. Mapping, clipping and pen records are not applied, so the
    // result describes the raw numbers and not the inked area.
    for (const MetaRecord& r : m.records) {
        const auto& v = r.ints;
        switch (static_cast<MetaOp>(r.op)) {
        // These records count by their first two ints alone; a text record contributes its
        // reference point, not the extent of its characters.
        case MetaOp::MoveTo:
        case MetaOp::LineTo:
        case MetaOp::SetPixel:
        case MetaOp::TextOut:
            if (v.size() >= 2)
                add(v[0], v[1]);
            break;
        case MetaOp::Polyline:
        case MetaOp::Polygon:
            for (size_t i = 0; i + 1 < v.size(); i += 2)
                add(v[i], v[i + 1]);
            break;
        // The ints are the polygon count n, then n point counts, then the x,y pairs. For n = 2 the
        // pairs begin at index 3.
        case MetaOp::PolyPolygon:
            if (!v.empty())
                for (size_t i = 1 + static_cast<size_t>(v[0]); i + 1 < v.size(); i += 2)
                    add(v[i], v[i + 1]);
            break;
        // The first four ints are two opposite corners. What follows them, such as the corner size
        // of a round rectangle or the end points of an arc, does not widen the bounds.
        case MetaOp::Rectangle:
        case MetaOp::RoundRect:
        case MetaOp::Ellipse:
        case MetaOp::Arc:
        case MetaOp::Pie:
        case MetaOp::Chord:
        case MetaOp::FillRect:
            if (v.size() >= 4)
                add(v[0], v[1]), add(v[2], v[3]);
            break;
        // These store a position and a size, so the second corner is a sum: x 10 with width 30
        // adds 10 and 40. A negative size works too, since add() sorts out the minimum and
        // maximum.
        case MetaOp::StretchDib:
        case MetaOp::PatBlt:
            if (v.size() >= 4)
                add(v[0], v[1]), add(v[0] + v[2], v[1] + v[3]);
            break;
        default:
            break;
        }
    }
    return b;
}

// Writes the lowest byte first by shifting, so the layout does not depend on the host's byte
// order: 0x01020304 becomes 04 03 02 01.
void put32(std::vector<uint8_t>& out, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

// The header takes 32 bytes and a record 10 bytes plus 4 per int plus its raw bytes. A metafile
// holding one LineTo with two ints is therefore 32 + 18 = 50 bytes. deserialise reads the fields
// in this same order, so the two must change together.
std::vector<uint8_t> serialise(const MetaFileObject& m)
{
    std::vector<uint8_t> out {'V', 'T', 'M', 'F'};
    put32(out, 1);
    put32(out, m.enhanced ? 1 : 0);
    for (LONG v : {m.frame.left, m.frame.top, m.frame.right, m.frame.bottom})
        put32(out, static_cast<uint32_t>(v));
    put32(out, static_cast<uint32_t>(m.records.size()));
    for (const MetaRecord& r : m.records) {
        out.push_back(static_cast<uint8_t>(r.op));
        out.push_back(static_cast<uint8_t>(r.op >> 8));
        put32(out, static_cast<uint32_t>(r.ints.size()));
        put32(out, static_cast<uint32_t>(r.bytes.size()));
        for (int32_t v : r.ints)
            put32(out, static_cast<uint32_t>(v));
        out.insert(out.end(), r.bytes.begin(), r.bytes.end());
    }
    return out;
}

// Reads the serialised form; null for anything malformed.
std::unique_ptr<MetaFileObject> deserialise(const uint8_t* data, size_t size)
{
    // Read position. It never passes size, because each advance follows a check of the bytes left;
    // size - at is unsigned and would wrap to a huge number otherwise.
    size_t at = 0;
    auto get32 = [&](uint32_t& v) {
        if (size - at < 4)
            return false;
        v = data[at] | (uint32_t(data[at + 1]) << 8) | (uint32_t(data[at + 2]) << 16) | (uint32_t(data[at + 3]) << 24);
        at += 4;
        return true;
    };
    // The null and length tests must come first, since memcmp reads four bytes.
    if (!data || size < 4 || std::memcmp(data, "VTMF", 4) != 0)
        return nullptr;
    at = 4;
    uint32_t version = 0, enhanced = 0, count = 0, f[4];
    if (!get32(version) || version != 1 || !get32(enhanced))
        return nullptr;
    for (uint32_t& v : f)
        if (!get32(v))
            return nullptr;
    if (!get32(count))
        return nullptr;
    auto m = std::make_unique<MetaFileObject>();
    m->enhanced = enhanced != 0;
    m->frame
        = RECT {static_cast<LONG>(f[0]), static_cast<LONG>(f[1]), static_cast<LONG>(f[2]), static_cast<LONG>(f[3])};
    // The count is not used to reserve memory. A count larger than the data holds ends in null
    // when the bytes run out, and bytes after the last counted record are ignored.
    for (uint32_t i = 0; i < count; ++i) {
        if (size - at < 2)
            return nullptr;
        MetaRecord r;
        // The operation code is not checked here. An unknown one is kept, survives another
        // serialisation and is passed over by play().
        r.op = static_cast<uint16_t>(data[at] | (data[at + 1] << 8));
        at += 2;
        uint32_t ni = 0, nb = 0;
        // Dividing the bytes left avoids the overflow that ni * 4 could bring. With 20 bytes left
        // at most 5 ints pass; a claim of 6 rejects the whole file before resize allocates for it.
        if (!get32(ni) || !get32(nb) || ni > (size - at) / 4)
            return nullptr;
        r.ints.resize(ni);
        // ni was checked against the bytes left, so get32 cannot fail here and its result is not
        // tested.
        for (uint32_t k = 0; k < ni; ++k) {
            uint32_t v = 0;
            get32(v);
            r.ints[k] = static_cast<int32_t>(v);
        }
        // Checked only now because the ints have moved the read position; the test before them
        // could not yet tell how much remains for the bytes.
        if (nb > size - at)
            return nullptr;
        r.bytes.assign(data + at, data + at + nb);
        at += nb;
        m->records.push_back(std::move(r));
    }
    return m;
}

// Replays the records on a context; objects made for the replay are
// deleted afterwards.
void play(HDC hdc, const MetaFileObject& m)
{
    // Pens, brushes and fonts live until the end of the replay, even after a later record replaces
    // them. A SaveDc record stores their handles in the saved state, and a RestoreDc record can
    // select them again.
    std::vector<HGDIOBJ> made;
    auto keep = [&](HGDIOBJ o) {
        if (o) {
            SelectObject(hdc, o);
            made.push_back(o);
        }
    };
    HPALETTE madePalette = nullptr;
    for (const MetaRecord& r : m.records) {
        const auto& v = r.ints;
        // Guards the indexing in each case: a record with too few ints is skipped and the replay
        // goes on with the next one.
        auto need = [&](size_t n) { return v.size() >= n; };
        switch (static_cast<MetaOp>(r.op)) {
        case MetaOp::SelectPen:
            if (need(3))
                keep(CreatePen(v[0], v[1], static_cast<COLORREF>(v[2])));
            break;
        case MetaOp::SelectBrush:
            if (need(3)) {
                const LOGBRUSH lb {static_cast<UINT>(v[0]), static_cast<COLORREF>(v[1]), static_cast<ULONG_PTR>(v[2])};
                keep(CreateBrushIndirect(&lb));
            }
            break;
        case MetaOp::SelectFont:
            // The bytes are a plain copy of the structure as recordObject wrote it. Any other size
            // means a different layout, and the record is dropped.
            if (r.bytes.size() == sizeof(LOGFONT)) {
                LOGFONT lf;
                std::memcpy(&lf, r.bytes.data(), sizeof lf);
                keep(CreateFontIndirect(&lf));
            }
            break;
        case MetaOp::SelectPalette:
            // v[0] is the background flag of SelectPalette; the bytes must be a whole number of
            // entries and at least one.
            if (need(1) && !r.bytes.empty() && r.bytes.size() % sizeof(PALETTEENTRY) == 0) {
                const size_t n = r.bytes.size() / sizeof(PALETTEENTRY);
                // LOGPALETTE already contains one entry, so the buffer has room for one more than
                // n and the copy stays inside it.
                std::vector<uint8_t> buf(sizeof(LOGPALETTE) + n * sizeof(PALETTEENTRY));
                auto* lp = reinterpret_cast<LOGPALETTE*>(buf.data());
                lp->palVersion = 0x300;
                lp->palNumEntries = static_cast<WORD>(n);
                std::memcpy(lp->palPalEntry, r.bytes.data(), r.bytes.size());
                HPALETTE p = CreatePalette(lp);
                SelectPalette(hdc, p, v[0]);
                if (madePalette)
                    DeleteObject(madePalette);
                madePalette = p;
            }
            break;
        case MetaOp::RealizePalette:
            RealizePalette(hdc);
            break;
        case MetaOp::SetRop2:
            if (need(1))
                SetROP2(hdc, v[0]);
            break;
        case MetaOp::SetBkColor:
            if (need(1))
                SetBkColor(hdc, static_cast<COLORREF>(v[0]));
            break;
        case MetaOp::SetTextColor:
            if (need(1))
                SetTextColor(hdc, static_cast<COLORREF>(v[0]));
            break;
        case MetaOp::SetBkMode:
            if (need(1))
                SetBkMode(hdc, v[0]);
            break;
        case MetaOp::SetStretchMode:
            if (need(1))
                SetStretchBltMode(hdc, v[0]);
            break;
        case MetaOp::SetPolyFill:
            if (need(1))
                SetPolyFillMode(hdc, v[0]);
            break;
        case MetaOp::SetTextAlign:
            if (need(1))
                SetTextAlign(hdc, static_cast<UINT>(v[0]));
            break;
        case MetaOp::SetMapMode:
            if (need(1))
                SetMapMode(hdc, v[0]);
            break;
        case MetaOp::SetWindowOrg:
            if (need(2))
                SetWindowOrgEx(hdc, v[0], v[1], nullptr);
            break;
        case MetaOp::SetWindowExt:
            if (need(2))
                SetWindowExtEx(hdc, v[0], v[1], nullptr);
            break;
        case MetaOp::SetViewportOrg:
            if (need(2))
                SetViewportOrgEx(hdc, v[0], v[1], nullptr);
            break;
        case MetaOp::SetViewportExt:
            if (need(2))
                SetViewportExtEx(hdc, v[0], v[1], nullptr);
            break;
        case MetaOp::OffsetViewportOrg:
            if (need(2))
                OffsetViewportOrgEx(hdc, v[0], v[1], nullptr);
            break;
        case MetaOp::MoveTo:
            if (need(2))
                MoveToEx(hdc, v[0], v[1], nullptr);
            break;
        case MetaOp::LineTo:
            if (need(2))
                LineTo(hdc, v[0], v[1]);
            break;
        case MetaOp::Polyline:
        case MetaOp::Polygon: {
            std::vector<POINT> pts;
            // A leftover odd int at the end is ignored, as i + 1 must still be a valid index.
            for (size_t i = 0; i + 1 < v.size(); i += 2)
                pts.push_back(POINT {v[i], v[i + 1]});
            if (static_cast<MetaOp>(r.op) == MetaOp::Polyline)
                Polyline(hdc, pts.data(), static_cast<int>(pts.size()));
            else
                Polygon(hdc, pts.data(), static_cast<int>(pts.size()));
            break;
        }
        case MetaOp::PolyPolygon: {
            // The size test comes before the counts are copied, so the iterators stay within v. A
            // count of 3 needs at least 4 ints.
            if (!need(1) || v[0] <= 0 || v.size() < 1 + static_cast<size_t>(v[0]))
                break;
            const int n = v[0];
            std::vector<INT> counts(v.begin() + 1, v.begin() + 1 + n);
            std::vector<POINT> pts;
            for (size_t i = 1 + static_cast<size_t>(n); i + 1 < v.size(); i += 2)
                pts.push_back(POINT {v[i], v[i + 1]});
            // PolyPolygon walks the points by the counts, so their sum must match the points
            // present. Counts 3 and 4 need exactly 7 pairs; with 6 the record is not drawn.
            size_t total = 0;
            for (INT c : counts)
                total += static_cast<size_t>(std::max(0, c));
            if (total == pts.size())
                PolyPolygon(hdc, pts.data(), counts.data(), n);
            break;
        }
        case MetaOp::Rectangle:
            if (need(4))
                Rectangle(hdc, v[0], v[1], v[2], v[3]);
            break;
        case MetaOp::RoundRect:
            if (need(6))
                RoundRect(hdc, v[0], v[1], v[2], v[3], v[4], v[5]);
            break;
        case MetaOp::Ellipse:
            if (need(4))
                Ellipse(hdc, v[0], v[1], v[2], v[3]);
            break;
        case MetaOp::Arc:
            if (need(8))
                Arc(hdc, v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7]);
            break;
        case MetaOp::Pie:
            if (need(8))
                Pie(hdc, v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7]);
            break;
        case MetaOp::Chord:
            if (need(8))
                Chord(hdc, v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7]);
            break;
        case MetaOp::SetPixel:
            if (need(3))
                SetPixelV(hdc, v[0], v[1], static_cast<COLORREF>(v[2]));
            break;
        case MetaOp::TextOut:
            // The length is passed explicitly, as the recorded text carries no terminator that
            // could be relied on.
            if (need(2))
                TextOut(
                    hdc, v[0], v[1], reinterpret_cast<const char*>(r.bytes.data()), static_cast<int>(r.bytes.size()));
            break;
        case MetaOp::StretchDib: {
            // The ints are destination x, y, width, height, then source x, y, width, height, then
            // the colour usage and the raster operation. The bytes hold header, colour table and
            // pixels in one run, and must at least cover the fixed header before dibHeaderSize
            // looks at it.
            if (!need(10) || r.bytes.size() < sizeof(BITMAPINFOHEADER))
                break;
            const auto* info = reinterpret_cast<const BITMAPINFO*>(r.bytes.data());
            const size_t header = dibHeaderSize(info, static_cast<UINT>(v[8]));
            DibSource src;
            // Order matters: the colour table must lie within the bytes before parseDib reads it.
            // The null context is enough here, since src serves only to learn the stride and
            // height.
            if (header > r.bytes.size()
                || !parseDib(nullptr, info, static_cast<UINT>(v[8]), r.bytes.data() + header, src))
                break;
            // StretchDIBits receives a bare pointer without a length, so the pixel data is
            // measured first. A stride of 32 and 10 rows need 320 bytes after the header.
            if (static_cast<size_t>(src.stride) * src.height > r.bytes.size() - header)
                break;
            StretchDIBits(hdc, v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], r.bytes.data() + header, info,
                static_cast<UINT>(v[8]), static_cast<DWORD>(v[9]));
            break;
        }
        case MetaOp::PatBlt:
            if (need(5))
                PatBlt(hdc, v[0], v[1], v[2], v[3], static_cast<DWORD>(v[4]));
            break;
        case MetaOp::FillRect:
            // Four ints of rectangle, then style, colour and hatch of the brush. This brush is
            // never selected into the context, so it can be deleted at once instead of joining the
            // made list.
            if (need(7)) {
                const LOGBRUSH lb {static_cast<UINT>(v[4]), static_cast<COLORREF>(v[5]), static_cast<ULONG_PTR>(v[6])};
                HBRUSH b = CreateBrushIndirect(&lb);
                const RECT rc {v[0], v[1], v[2], v[3]};
                FillRect(hdc, &rc, b);
                DeleteObject(b);
            }
            break;
        case MetaOp::IntersectClip:
            if (need(4))
                IntersectClipRect(hdc, v[0], v[1], v[2], v[3]);
            break;
        case MetaOp::SaveDc:
            SaveDC(hdc);
            break;
        case MetaOp::RestoreDc:
            if (need(1))
                RestoreDC(hdc, v[0]);
            break;
        default:
            break; // unknown records are skipped
        }
    }
    // Stock objects take the place of the replay's own, so that the context no longer refers to
    // the handles deleted below. The caller's earlier selection comes back with the RestoreDC that
    // follows play().
    SelectObject(hdc, GetStockObject(BLACK_PEN));
    SelectObject(hdc, GetStockObject(WHITE_BRUSH));
    SelectObject(hdc, GetStockObject(SYSTEM_FONT));
    SelectPalette(hdc, static_cast<HPALETTE>(GetStockObject(DEFAULT_PALETTE)), TRUE);
    for (HGDIOBJ o : made)
        DeleteObject(o);
    if (madePalette)
        DeleteObject(madePalette);
}

HDC createMetaDc(bool enhanced, const RECT* frame)
{
    auto dc = std::make_unique<MetaDc>(enhanced);
    if (frame) {
        // Hundredths of a millimetre to pixels of the screen.
        auto px = [](LONG v) { return static_cast<LONG>(std::lround(v * 96.0 / 2540.0)); };
        // 2540 hundredths of a millimetre are one inch, or 96 pixels. A frame edge of 1000 gives
        // 37.8 and is rounded to 38.
        dc->file->frame = RECT {px(frame->left), px(frame->top), px(frame->right), px(frame->bottom)};
        dc->frameGiven = true;
    }
    return addHandle<HDC>(std::move(dc));
}

// Returns 0, and leaves the context open, when the handle is no metafile context or belongs to the
// other kind. On success the context's handle is gone and the returned id names the finished
// metafile.
uint32_t closeMetaDc(HDC hdc, bool enhanced)
{
    MetaDc* dc = findMetaDc(hdc);
    if (!dc || dc->file->enhanced != enhanced)
        return 0;
    // The file must leave the context before removeObject, which destroys the context together
    // with whatever it still owns.
    std::unique_ptr<MetaFileObject> file = std::move(dc->file);
    if (!dc->frameGiven)
        file->frame = drawnBounds(*file);
    removeObject(vtHandleId(hdc));
    return addObject(std::move(file));
}

// With null data the return value is the size needed, so callers ask once, allocate and call
// again. A buffer that is too small gets nothing and yields 0; a larger one is filled only up to
// the returned size.
UINT copyBits(const MetaFileObject* m, UINT size, void* data)
{
    if (!m)
        return 0;
    const std::vector<uint8_t> bytes = serialise(*m);
    if (!data)
        return static_cast<UINT>(bytes.size());
    if (size < bytes.size())
        return 0;
    std::memcpy(data, bytes.data(), bytes.size());
    return static_cast<UINT>(bytes.size());
}

} // namespace

// False means the context is not recording and the caller has to draw. The ints must follow the
// order play() reads for that operation, because nothing checks them here.
bool record(DeviceContext& dc, MetaOp op, std::vector<int32_t> ints, std::vector<uint8_t> bytes)
{
    MetaFileObject* m = dc.recording();
    if (!m)
        return false;
    m->records.push_back(MetaRecord {static_cast<uint16_t>(op), std::move(ints), std::move(bytes)});
    return true;
}

// Copies the object's description into the record instead of its handle, so the object may be
// changed or deleted before the metafile is played. False also comes back for an unknown handle on
// a recording context.
bool recordObject(DeviceContext& dc, HGDIOBJ object)
{
    if (!dc.recording())
        return false;
    GdiObject* o = findObject(vtHandleId(object));
    if (!o)
        return false;
    switch (o->kind) {
    case ObjectKind::Pen: {
        const LOGPEN& p = static_cast<PenObject*>(o)->pen;
        // Only the x part of the width is kept, which is all that CreatePen takes on replay.
        return record(dc, MetaOp::SelectPen,
            {static_cast<int32_t>(p.lopnStyle), p.lopnWidth.x, static_cast<int32_t>(p.lopnColor)});
    }
    case ObjectKind::Brush: {
        const LOGBRUSH& b = static_cast<BrushObject*>(o)->brush;
        // Pattern brushes are recorded as their colour only.
        const bool plain = b.lbStyle == BS_SOLID || b.lbStyle == BS_NULL || b.lbStyle == BS_HATCHED;
        // For a pattern brush lbHatch is a handle in the Windows API and would mean nothing later,
        // so 0 is stored with the solid style.
        return record(dc, MetaOp::SelectBrush,
            {static_cast<int32_t>(plain ? b.lbStyle : BS_SOLID), static_cast<int32_t>(b.lbColor),
                static_cast<int32_t>(plain ? b.lbHatch : 0)});
    }
    case ObjectKind::Font: {
        const LOGFONT& lf = static_cast<FontObject*>(o)->logFont;
        std::vector<uint8_t> bytes(sizeof lf);
        std::memcpy(bytes.data(), &lf, sizeof lf);
        return record(dc, MetaOp::SelectFont, {}, std::move(bytes));
    }
    // Palettes, bitmaps, regions and the other kinds leave no record through this function.
    default:
        return false;
    }
}

} // namespace vtsys::gdi

using namespace vtsys::gdi;

VT_EXPORT HDC CreateMetaFile(LPCSTR file)
{
    if (file)
        return nullptr; // only memory metafiles are made
    return createMetaDc(false, nullptr);
}

VT_EXPORT HMETAFILE CloseMetaFile(HDC hdc)
{
    return vtHandleFromId<HMETAFILE>(closeMetaDc(hdc, false));
}

VT_EXPORT BOOL PlayMetaFile(HDC hdc, HMETAFILE metafile)
{
    MetaFileObject* m = findMetaFile(metafile);
    if (!findDc(hdc) || !m)
        return FALSE;
    // The number returned by SaveDC names this exact level, so RestoreDC also drops levels that
    // SaveDc records opened and did not close. No fitting takes place: the picture is drawn
    // through the mapping the context already has.
    const int saved = SaveDC(hdc);
    play(hdc, *m);
    RestoreDC(hdc, saved);
    return TRUE;
}

VT_EXPORT BOOL DeleteMetaFile(HMETAFILE metafile)
{
    MetaFileObject* m = findMetaFile(metafile);
    return m && !m->enhanced && removeObject(vtHandleId(metafile));
}

VT_EXPORT UINT GetMetaFileBitsEx(HMETAFILE metafile, UINT size, LPVOID data)
{
    MetaFileObject* m = findMetaFile(metafile);
    return m && !m->enhanced ? copyBits(m, size, data) : 0;
}

VT_EXPORT HMETAFILE SetMetaFileBitsEx(UINT size, const BYTE* data)
{
    auto m = deserialise(data, size);
    if (!m)
        return nullptr;
    // The flag in the data is overridden, so bits taken from either kind load as a plain metafile
    // that DeleteMetaFile and GetMetaFileBitsEx accept.
    m->enhanced = false;
    return vtHandleFromId<HMETAFILE>(addObject(std::move(m)));
}

VT_EXPORT HDC CreateEnhMetaFile(HDC, LPCSTR file, const RECT* frame, LPCSTR)
{
    if (file)
        return nullptr; // only memory metafiles are made
    return createMetaDc(true, frame);
}

VT_EXPORT HENHMETAFILE CloseEnhMetaFile(HDC hdc)
{
    return vtHandleFromId<HENHMETAFILE>(closeMetaDc(hdc, true));
}

VT_EXPORT BOOL PlayEnhMetaFile(HDC hdc, HENHMETAFILE metafile, const RECT* rect)
{
    DeviceContext* dc = findDc(hdc);
    MetaFileObject* m = findMetaFile(metafile);
    if (!dc || !m || !rect)
        return FALSE;
    const int saved = SaveDC(hdc);
    if (!dc->recording()) {
        // The picture's frame is fitted to the rectangle, then mapped as the
        // context maps its logical units.
        const QPointF o = dc->toDeviceF(0, 0), ux = dc->toDeviceF(1, 0), uy = dc->toDeviceF(0, 1);
        // The context's whole mapping is captured by mapping the origin and the two unit points.
        // The differences give the scale terms and the origin gives the shift. This must happen
        // before the mapping fields are reset below.
        const QTransform current(ux.x() - o.x(), ux.y() - o.y(), uy.x() - o.x(), uy.y() - o.y(), o.x(), o.y());
        // At least 1, so an empty frame, such as that of a metafile with no drawing records, does
        // not lead to a division by zero.
        const double fw = std::max<LONG>(1, m->frame.right - m->frame.left);
        const double fh = std::max<LONG>(1, m->frame.bottom - m->frame.top);
        const double sx = (rect->right - rect->left) / fw, sy = (rect->bottom - rect->top) / fh;
        // Frame left lands on rectangle left, and frame right on rectangle right. For a frame from
        // 10 to 210 and a rectangle from 100 to 500 the scale is 2 and the shift 80, so 10 gives
        // 100 and 210 gives 500.
        const QTransform fit(sx, 0, 0, sy, rect->left - m->frame.left * sx, rect->top - m->frame.top * sy);
        // QTransform applies the left factor first: picture units to the rectangle, then the
        // rectangle to the device.
        dc->playback = fit * current;
        // The old mapping is now part of playback, so the ordinary fields go back to one to one;
        // leaving them would apply it twice. All of these belong to DcState and return with
        // RestoreDC.
        dc->mapMode = MM_TEXT;
        dc->windowOrg = dc->viewportOrg = POINT {0, 0};
        dc->windowExt = dc->viewportExt = SIZE {1, 1};
    }
    play(hdc, *m);
    RestoreDC(hdc, saved);
    return TRUE;
}

VT_EXPORT HGLOBAL vtsysMetaFilePicture(HMETAFILE metafile, LONG xExt, LONG yExt)
{
    if (!metafile)
        return nullptr;
    METAFILEPICT* picture = nullptr;
    HGLOBAL block
        = vtsysGlobalAllocLocked(GMEM_MOVEABLE | GMEM_ZEROINIT | GMEM_DDESHARE, sizeof(METAFILEPICT), &picture);
    if (!block) {
        // The metafile is given up to this function: it goes into the block on success and is
        // deleted on failure, so the caller must not delete it after a null result.
        DeleteMetaFile(metafile);
        return nullptr;
    }
    *picture = METAFILEPICT {MM_ANISOTROPIC, xExt, yExt, metafile};
    GlobalUnlock(block);
    return block;
}

VT_EXPORT BOOL DeleteEnhMetaFile(HENHMETAFILE metafile)
{
    MetaFileObject* m = findMetaFile(metafile);
    return m && m->enhanced && removeObject(vtHandleId(metafile));
}

VT_EXPORT UINT GetEnhMetaFileBits(HENHMETAFILE metafile, UINT size, LPBYTE data)
{
    MetaFileObject* m = findMetaFile(metafile);
    return m && m->enhanced ? copyBits(m, size, data) : 0;
}

VT_EXPORT HENHMETAFILE SetEnhMetaFileBits(UINT size, const BYTE* data)
{
    auto m = deserialise(data, size);
    if (!m)
        return nullptr;
    // As in SetMetaFileBitsEx, the function called decides the kind, not the flag in the data. The
    // frame from the data is kept, and PlayEnhMetaFile fits it to its rectangle.
    m->enhanced = true;
    return vtHandleFromId<HENHMETAFILE>(addObject(std::move(m)));
}
