// Burning overlays into images of every type.  The value a covered pixel
// takes is checked against the luminance 0.299 R + 0.587 G + 0.114 B scaled
// to the type (within one grey step of the 8-bit picture) and, for the
// documented cases, against the exact numbers; which pixels are covered is
// learnt from the object's own mask drawn here, and every other pixel must
// keep its value.
#include "ksovr50/graphrect.h"
#include "ksovr50/ovrstorage.h"

#include "corimg.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>
#include <new>
#include <vector>

namespace {

constexpr int kW = 64;
constexpr int kH = 40;

struct BurnImage {
    CORIMG handle = -1;
    explicit BurnImage(int type, int w = kW, int h = kH)
        : handle(CorImgCreate(w, h, type, 0))
    {
    }
    ~BurnImage()
    {
        if (handle >= 0)
            CorImgFree(handle);
    }
    std::vector<uint8_t> bytes() const
    {
        WORD size[2] {};
        CorImgControl(handle, COR_CTL_SIZE, 0, 0, size);
        LONG type = 0;
        CorImgControl(handle, COR_CTL_TYPE, 0, 0, &type);
        const size_t line = static_cast<size_t>(CorImgLineBytes(size[0], type));
        std::vector<uint8_t> out(line * size[1]);
        RECT all {0, 0, size[0] - 1, size[1] - 1};
        CORAREA a = CorImgOpenArea(handle, COR_ACCESS_READ, &all);
        for (int y = 0; y < size[1]; ++y)
            std::memcpy(out.data() + line * y, CorImgGetRowPtr(a, y), line);
        CorImgCloseArea(a);
        return out;
    }
    // A pattern, so that untouched pixels are told from written zeros.
    void fillPattern()
    {
        std::vector<uint8_t> b = bytes();
        for (size_t i = 0; i < b.size(); ++i)
            b[i] = static_cast<uint8_t>(i * 7 + 3);
        LONG type = 0;
        CorImgControl(handle, COR_CTL_TYPE, 0, 0, &type);
        if (type == IMC_FLOAT)
            for (size_t i = 0; i + 4 <= b.size(); i += 4) {
                const float v = static_cast<float>(i % 97);
                std::memcpy(&b[i], &v, 4);
            }
        if (type == IMC_GRAY12 || type == IMC_RGB36)
            for (size_t i = 1; i < b.size(); i += 2)
                b[i] &= 0x0F;
        WORD size[2] {};
        CorImgControl(handle, COR_CTL_SIZE, 0, 0, size);
        const size_t line = b.size() / size[1];
        RECT all {0, 0, size[0] - 1, size[1] - 1};
        CORAREA a = CorImgOpenArea(handle, COR_ACCESS_READWRITE, &all);
        for (int y = 0; y < size[1]; ++y)
            std::memcpy(CorImgGetRowPtr(a, y), b.data() + line * y, line);
        CorImgCloseArea(a);
    }
};

CkGraphObj* addBurnBox(CkGraphOverlay& overlay, RECT r, COLORREF colour)
{
    CkGraphObj* box = overlay.CreateObj(RUNTIME_CLASS(CkGraphObjRect), 0, FALSE);
    overlay.AddObj(box);
    box->MoveObjTo(CPoint(r.left, r.top), FALSE, FALSE);
    box->MoveHandleTo(5, CPoint(r.right, r.bottom), FALSE, FALSE);
    box->SetRectStyle(1);
    box->SetPenColor(colour);
    box->SetBrushColor(colour);
    box->CreationDone(TRUE);
    return box;
}

// The pixels an object covers, drawn here with its mask colours (1 per
// covered pixel, row by row).
std::vector<uint8_t> coverOf(CkGraphOverlay& overlay, int w, int h)
{
    BITMAPINFO info {};
    info.bmiHeader = BITMAPINFOHEADER {sizeof(BITMAPINFOHEADER), w, -h, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    HDC dc = CreateCompatibleDC(nullptr);
    void* bits = nullptr;
    HBITMAP bm = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ old = SelectObject(dc, bm);
    PatBlt(dc, 0, 0, w, h, BLACKNESS);
    CDC cdc(dc);
    for (CkGraphObj* obj : overlay.GetObjList())
        if (!obj->IsCategory(CAT_SYSTEM) && (obj->GetStyle() & GOS_VISIBLE))
            obj->Draw(&cdc, GOD_BURN | GOD_MASK);
    std::vector<uint8_t> cover(static_cast<size_t>(w) * h);
    const auto* px = static_cast<const uint32_t*>(bits);
    for (size_t i = 0; i < cover.size(); ++i)
        cover[i] = (px[i] & 0xFFFFFF) != 0;
    SelectObject(dc, old);
    DeleteObject(bm);
    DeleteDC(dc);
    return cover;
}

double luminance(COLORREF c)
{
    return 0.299 * GetRValue(c) + 0.587 * GetGValue(c) + 0.114 * GetBValue(c);
}

// Channel values (one for grey types, three for colour) a covered pixel
// must hold, and the tolerance, from the luminance formula.
struct Expect {
    std::vector<double> values;
    double tolerance;
};

Expect expected(int type, COLORREF c, double fmin, double fmax)
{
    const double l = luminance(c);
    switch (type) {
    case IMC_GRAY:
    case IMC_PALETTE:
        return {{l}, 1.0};
    case IMC_GRAY12:
        return {{l * 4095.0 / 255.0}, 4095.0 / 255.0};
    case IMC_GRAY16:
        return {{l * 65535.0 / 255.0}, 257.0};
    case IMC_FLOAT:
        return {{fmin + l * (fmax - fmin) / 255.0}, (fmax - fmin) / 255.0};
    case IMC_RGB:
        return {{double(GetRValue(c)), double(GetGValue(c)), double(GetBValue(c))}, 0.0};
    case IMC_RGB36:
        return {{GetRValue(c) * 4095.0 / 255.0, GetGValue(c) * 4095.0 / 255.0, GetBValue(c) * 4095.0 / 255.0}, 1.0};
    case IMC_RGB48:
        return {{GetRValue(c) * 257.0, GetGValue(c) * 257.0, GetBValue(c) * 257.0}, 0.0};
    default:
        return {{}, 0};
    }
}

// The channels of pixel i of a row-packed image of type.
std::vector<double> channelsAt(const std::vector<uint8_t>& b, int type, size_t i)
{
    auto u16 = [&](size_t k) {
        uint16_t v;
        std::memcpy(&v, &b[2 * k], 2);
        return double(v);
    };
    switch (type) {
    case IMC_GRAY:
    case IMC_PALETTE:
        return {double(b[i])};
    case IMC_GRAY12:
    case IMC_GRAY16:
        return {u16(i)};
    case IMC_FLOAT: {
        float f;
        std::memcpy(&f, &b[4 * i], 4);
        return {double(f)};
    }
    case IMC_RGB:
        return {double(b[3 * i]), double(b[3 * i + 1]), double(b[3 * i + 2])};
    default:
        return {u16(3 * i), u16(3 * i + 1), u16(3 * i + 2)};
    }
}

struct BurnCase {
    int type;
    COLORREF colour;
};

class BurnEveryType : public ::testing::TestWithParam<BurnCase> { };

TEST_P(BurnEveryType, CoveredPixelsTakeTheLuminanceOthersKeepTheirs)
{
    const BurnCase c = GetParam();
    BurnImage image(c.type);
    ASSERT_GE(image.handle, 0);
    image.fillPattern();
    double range[2] = {-20.0, 480.0};
    if (c.type == IMC_FLOAT) {
        ASSERT_EQ(CorImgControl(image.handle, COR_CTL_SET_INTENSITY_RANGE, 0, 0, range), 0);
    }
    LONG greyMode = 1;
    std::vector<uint8_t> palette(768);
    if (c.type == IMC_PALETTE) {
        CorImgControl(image.handle, COR_CTL_PALETTE_MODE, 0, 0, &greyMode);
        for (int i = 0; i < 256; ++i) {
            palette[3 * i] = static_cast<uint8_t>(i);
            palette[3 * i + 1] = static_cast<uint8_t>(255 - i);
            palette[3 * i + 2] = static_cast<uint8_t>((i * 7) & 255);
        }
        ASSERT_EQ(CorImgControl(image.handle, COR_CTL_SET_PALETTE, 0, 0, palette.data()), 0);
    }
    const std::vector<uint8_t> before = image.bytes();

    CkGraphOverlay overlay("OVR=501", nullptr);
    overlay.OnInitialUpdate(nullptr, &PfxPointConvert);
    addBurnBox(overlay, RECT {5, 7, 23, 19}, c.colour);
    addBurnBox(overlay, RECT {40, 1, 41, 38}, c.colour); // two columns, top to bottom
    const std::vector<uint8_t> cover = coverOf(overlay, kW, kH);
    ASSERT_GT(std::count(cover.begin(), cover.end(), 1), 0);

    ASSERT_TRUE(PfxDoBurnOverlay(image.handle, &overlay));
    const std::vector<uint8_t> after = image.bytes();
    const Expect e = expected(c.type, c.colour, range[0], range[1]);
    for (size_t i = 0; i < cover.size(); ++i) {
        const std::vector<double> now = channelsAt(after, c.type, i);
        if (!cover[i]) {
            ASSERT_EQ(now, channelsAt(before, c.type, i)) << "pixel " << i % kW << "," << i / kW;
            continue;
        }
        if (c.type == IMC_PALETTE && greyMode == 0) {
            // The entry written is one nearest to the colour.
            auto distance = [&](int e) {
                const int dr = palette[3 * e] - GetRValue(c.colour), dg = palette[3 * e + 1] - GetGValue(c.colour),
                          db = palette[3 * e + 2] - GetBValue(c.colour);
                return dr * dr + dg * dg + db * db;
            };
            int best = distance(0);
            for (int e = 1; e < 256; ++e)
                best = std::min(best, distance(e));
            ASSERT_EQ(distance(after[i]), best) << "pixel " << i % kW << "," << i / kW;
            continue;
        }
        for (size_t k = 0; k < e.values.size(); ++k)
            ASSERT_NEAR(now[k], e.values[k], e.tolerance + 1e-6) << "pixel " << i % kW << "," << i / kW;
    }
    EXPECT_EQ(overlay.GetObjCount(GO_ALL), 0) << "the burnt objects leave the overlay";
}

INSTANTIATE_TEST_SUITE_P(Types, BurnEveryType,
    ::testing::Values(BurnCase {IMC_GRAY, RGB(255, 0, 0)}, BurnCase {IMC_GRAY, RGB(200, 100, 50)},
        BurnCase {IMC_PALETTE, RGB(10, 200, 30)}, BurnCase {IMC_RGB, RGB(200, 100, 50)},
        BurnCase {IMC_GRAY12, RGB(255, 0, 0)}, BurnCase {IMC_GRAY12, RGB(13, 77, 240)},
        BurnCase {IMC_FLOAT, RGB(255, 255, 255)}, BurnCase {IMC_FLOAT, RGB(90, 180, 20)},
        BurnCase {IMC_GRAY16, RGB(255, 0, 0)}, BurnCase {IMC_GRAY16, RGB(1, 2, 3)},
        BurnCase {IMC_RGB36, RGB(200, 100, 50)}, BurnCase {IMC_RGB48, RGB(200, 100, 50)}));

// The documented values: red is 77 in 8 bits, 19789 in 16, 1236 in 12;
// white into a float image of range 0 .. 1000 is 1000.
TEST(BurnValues, RedAndWhiteGiveTheDocumentedNumbers)
{
    struct Row {
        int type;
        COLORREF colour;
        double value;
    } rows[] = {{IMC_GRAY, RGB(255, 0, 0), 77}, {IMC_GRAY16, RGB(255, 0, 0), 19789}, {IMC_GRAY12, RGB(255, 0, 0), 1236},
        {IMC_FLOAT, RGB(255, 255, 255), 1000.0}};
    for (const Row& r : rows) {
        BurnImage image(r.type, 16, 16);
        double range[2] = {0, 1000};
        if (r.type == IMC_FLOAT)
            CorImgControl(image.handle, COR_CTL_SET_INTENSITY_RANGE, 0, 0, range);
        CkGraphOverlay overlay("OVR=502", nullptr);
        overlay.OnInitialUpdate(nullptr, &PfxPointConvert);
        addBurnBox(overlay, RECT {2, 2, 12, 12}, r.colour);
        const std::vector<uint8_t> cover = coverOf(overlay, 16, 16);
        ASSERT_TRUE(PfxDoBurnOverlay(image.handle, &overlay));
        const std::vector<uint8_t> after = image.bytes();
        int covered = 0;
        for (size_t i = 0; i < cover.size(); ++i) {
            if (cover[i])
                ++covered;
            ASSERT_EQ(channelsAt(after, r.type, i)[0], cover[i] ? r.value : 0.0) << "type " << r.type;
        }
        EXPECT_GT(covered, 0);
    }
}

// An object whose drawing fails below the first band: the burn-in stops
// before touching a pixel and the overlay keeps its objects.
class FailingBelow : public CkGraphObj {
public:
    // Drawing origins go to `origins`, which outlives the object (a burn
    // that succeeds deletes it).
    FailingBelow(int height, std::vector<LONG>* origins)
        : m_height(height)
        , m_origins(origins)
    {
    }
    void Draw(CDC* dc, UINT) override
    {
        POINT origin {};
        GetWindowOrgEx(*dc, &origin);
        m_origins->push_back(origin.y);
        if (m_fail && origin.y > 0)
            throw std::bad_alloc();
        RECT r {0, origin.y, 1000, origin.y + 300};
        FillRect(*dc, &r, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    }
    CRect GetBoundRect() override { return CRect(0, 0, 999, m_height - 1); }
    bool m_fail = true;

private:
    int m_height;
    std::vector<LONG>* m_origins;
};

TEST(BurnFailure, AFailingBandInTheMiddleLeavesEveryPixel)
{
    BurnImage image(IMC_GRAY16, 1000, 600);
    image.fillPattern();
    const std::vector<uint8_t> before = image.bytes();
    CkGraphOverlay overlay("OVR=503", nullptr);
    overlay.OnInitialUpdate(nullptr, &PfxPointConvert);
    addBurnBox(overlay, RECT {10, 10, 100, 100}, RGB(255, 255, 255));
    std::vector<LONG> origins;
    overlay.AddObj(new FailingBelow(600, &origins));
    const int objects = overlay.GetObjCount(GO_ALL);

    EXPECT_FALSE(PfxDoBurnOverlay(image.handle, &overlay));
    EXPECT_EQ(image.bytes(), before);
    EXPECT_EQ(overlay.GetObjCount(GO_ALL), objects);
    EXPECT_GT(origins.size(), 2u) << "the first band was drawn before the failure";
}

// Bands of 1,048,576 / width / bytes per screen pixel rows: every band is
// drawn once in colour and once as the mask.
TEST(BurnBands, BandsFollowTheScreenDepth)
{
    HDC screen = GetDC(nullptr);
    const int b = (GetDeviceCaps(screen, PLANES) * GetDeviceCaps(screen, BITSPIXEL) + 4) / 8;
    ReleaseDC(nullptr, screen);
    ASSERT_GT(b, 0);
    const int rows = 1048576 / 1000 / b;
    BurnImage image(IMC_GRAY, 1000, 600);
    CkGraphOverlay overlay("OVR=504", nullptr);
    overlay.OnInitialUpdate(nullptr, &PfxPointConvert);
    std::vector<LONG> origins;
    auto* probe = new FailingBelow(600, &origins);
    probe->m_fail = false;
    overlay.AddObj(probe);
    ASSERT_TRUE(PfxDoBurnOverlay(image.handle, &overlay));
    std::vector<LONG> want;
    for (int top = 0; top < 600; top += rows) {
        want.push_back(top);
        want.push_back(top);
    }
    EXPECT_EQ(origins, want);
    if (b == 4) {
        EXPECT_EQ(want.size(), 6u) << "262-row bands: three of them";
    }
}

// Objects over several bands of a wide image, at both edges, across band
// boundaries and partly outside the image: every covered pixel takes the
// grey of its object's colour and every other pixel keeps its value, in
// each band alike (the last band is shorter than the others).
TEST(BurnBands, ObjectsAcrossBandsAndEdgesBurnAsOnePicture)
{
    constexpr int w = 1000, h = 600;
    struct Box {
        RECT r;
        COLORREF colour;
    } boxes[] = {
        {{0, 250, 5, 275}, RGB(255, 0, 0)},         // left edge, across the first boundary
        {{990, 255, 999, 270}, RGB(30, 60, 200)},   // right edge, same rows
        {{-30, -20, 40, 12}, RGB(10, 200, 30)},     // partly above and left of the image
        {{400, 520, 420, 599}, RGB(255, 255, 255)}, // across the second boundary to the last row
        {{980, 590, 1030, 640}, RGB(200, 100, 50)}, // partly right of and below the image
        {{500, 100, 501, 101}, RGB(1, 2, 3)},       // a small box alone in its rows
    };
    BurnImage image(IMC_GRAY16, w, h);
    image.fillPattern();
    const std::vector<uint8_t> before = image.bytes();
    CkGraphOverlay overlay("OVR=507", nullptr);
    overlay.OnInitialUpdate(nullptr, &PfxPointConvert);
    std::vector<uint8_t> owner(static_cast<size_t>(w) * h, 0); // 1 + the box that covers a pixel
    for (size_t k = 0; k < std::size(boxes); ++k) {
        CkGraphOverlay single("OVR=508", nullptr);
        single.OnInitialUpdate(nullptr, &PfxPointConvert);
        addBurnBox(single, boxes[k].r, boxes[k].colour);
        const std::vector<uint8_t> cover = coverOf(single, w, h);
        ASSERT_GT(std::count(cover.begin(), cover.end(), 1), 0) << "box " << k;
        for (size_t i = 0; i < cover.size(); ++i)
            if (cover[i]) {
                ASSERT_EQ(owner[i], 0) << "the boxes do not overlap";
                owner[i] = static_cast<uint8_t>(k + 1);
            }
        addBurnBox(overlay, boxes[k].r, boxes[k].colour);
    }
    ASSERT_TRUE(PfxDoBurnOverlay(image.handle, &overlay));
    const std::vector<uint8_t> after = image.bytes();
    for (size_t i = 0; i < owner.size(); ++i) {
        const double now = channelsAt(after, IMC_GRAY16, i)[0];
        if (!owner[i]) {
            ASSERT_EQ(now, channelsAt(before, IMC_GRAY16, i)[0]) << "pixel " << i % w << "," << i / w;
            continue;
        }
        const double want = luminance(boxes[owner[i] - 1].colour) * 65535.0 / 255.0;
        ASSERT_NEAR(now, want, 257.0) << "pixel " << i % w << "," << i / w;
    }
}

TEST(BurnRefusal, BilevelImagesAreNeverBurntAndKeepTheObjects)
{
    BurnImage image(IMC_BILEVEL);
    const std::vector<uint8_t> before = image.bytes();
    CkGraphOverlay overlay("OVR=505", nullptr);
    overlay.OnInitialUpdate(nullptr, &PfxPointConvert);
    addBurnBox(overlay, RECT {5, 5, 20, 20}, RGB(255, 255, 255));
    EXPECT_FALSE(PfxDoBurnOverlay(image.handle, &overlay));
    EXPECT_EQ(image.bytes(), before);
    EXPECT_EQ(overlay.GetObjCount(GO_ALL), 1);
    EXPECT_FALSE(PfxDoBurnOverlay(-5, &overlay));
    EXPECT_FALSE(PfxDoBurnOverlay(image.handle, nullptr));
}

// The burn-in leaves an undo state of the changed rows: restoring it gives
// the pixels back.
TEST(BurnUndo, TheChangedRowsCanBeRestored)
{
    BurnImage image(IMC_RGB);
    image.fillPattern();
    const std::vector<uint8_t> before = image.bytes();
    CkGraphOverlay overlay("OVR=506", nullptr);
    overlay.OnInitialUpdate(nullptr, &PfxPointConvert);
    addBurnBox(overlay, RECT {3, 3, 30, 30}, RGB(0, 255, 0));
    LONG undoBefore = CorImgUndoSave(image.handle, nullptr, 0); // a state number to compare with
    ASSERT_GT(undoBefore, 0);
    CorImgUndoFree(image.handle, undoBefore);
    ASSERT_TRUE(PfxDoBurnOverlay(image.handle, &overlay));
    ASSERT_NE(image.bytes(), before);
    const LONG state = undoBefore + 1;
    ASSERT_EQ(CorImgUndoState(state), 0);
    RECT changed {};
    ASSERT_EQ(CorImgUndoRestore(state, &changed), 0);
    EXPECT_EQ(image.bytes(), before);
}

} // namespace
