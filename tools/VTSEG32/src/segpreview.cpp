// The preview of the classes over the image window: grey images through a
// display table attached to the image, palette images through a palette
// table, colour images through a painted 24-bit copy that the window shows
// in place of the image.
#include "segpreview.h"

#include "kspfx/export.h"
#include "segcube.h"
#include "segmodel.h"
#include "segrows.h"
#include "segtags.h"
#include "segtool.h"
#include "vtproto/appmsg.h"
#include "vtutil/display.h"

#include "corcnv.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

namespace seg {
namespace {

// Sets the hourglass on construction and puts the earlier cursor back in the destructor, so each
// early return in the enclosing scope restores it too.
struct WaitCursor {
    HCURSOR previous = SetCursor(LoadCursor(nullptr, IDC_WAIT));
    ~WaitCursor() { SetCursor(previous); }
};

// The window repaints with the preview; no "image data changed" message,
// which would drop the preview data with the image's segmentation data.
void Invalidate(HWND window)
{
    // The test matters because InvalidateRect with a null window makes Windows redraw every window
    // on the desktop.
    if (window)
        InvalidateRect(window, nullptr, FALSE);
}

// The classes the preview draws: the current one or all of them.
template<typename F> void EachClassInRange(const CSegProp& prop, F&& f)
{
    // The clamp keeps k inside prop.classes whatever count the record holds. Under SEG_RANGE_NONE
    // f is not called at all. The defined flag is not looked at here; a caller that cares tests it
    // in f.
    const int count = std::clamp(prop.classCount, 0, SEG_MAX_CLASSES);
    for (int k = 0; k < count; ++k)
        if (prop.previewRange == SEG_RANGE_ALL || (prop.previewRange == SEG_RANGE_CURRENT && k == prop.currentClass))
            f(k, prop.classes[k]);
}

// The table attached to the image, or a new one attached; null without memory.
uint8_t* TableOf(CORIMG image)
{
    CORIMG used = image;
    if (uint8_t* table = GetDisplayPalette(used))
        return table;
    // 768 bytes are 256 entries of three bytes. The block is freed here only if attaching fails;
    // once attached, the image's display table refers to it and it must not be freed here.
    auto* table = static_cast<uint8_t*>(CorImgAlloc(COR_MEM_MOVEABLE | COR_MEM_ZEROINIT, 768));
    if (!table)
        return nullptr;
    if (!SetDisplayPalette(table, image)) {
        CorImgFreeMem(table);
        return nullptr;
    }
    return table;
}

// Modes 6 and 7 do not get this far: both callers deal with them first, since there the selected
// pixels keep their look. The choice matches PaintOfMode, so grey, palette and colour previews
// agree.
void SelectedColour(const CSegClass& c, int mode, uint8_t rgb[3])
{
    if (mode == 0)
        rgb[0] = rgb[1] = rgb[2] = 255;
    else if (mode == 1 || mode == 5)
        rgb[0] = rgb[1] = rgb[2] = 0;
    else {
        rgb[0] = c.red;
        rgb[1] = c.green;
        rgb[2] = c.blue;
    }
}

void GreyPreview(CSegProp& prop, CORIMG image)
{
    if (prop.classCount <= 0)
        return;
    if (prop.classes[0].defined == 0 || prop.previewRange == SEG_RANGE_NONE) {
        SetDisplayPalette(nullptr, image);
        return;
    }
    uint8_t* table = TableOf(image);
    if (!table)
        return;
    const int mode = prop.previewMode;
    // levels is 0 after a failed InitLevels; last then stays at 0 instead of becoming -1, and the
    // sizes and loops below remain valid.
    const int last = std::max(prop.levels - 1, 0);
    // The background goes in before the classes. Modes 0 and 2 black out every level, 1 and 3
    // whiten them; modes 4 to 7 start from InitRangesLut, and only the classes (4, 5) or the
    // levels outside them (6, 7) are painted over it.
    if (mode == 0 || mode == 2)
        AddRangeToRangesLut(table, image, 0, last, 0, 0, 0);
    else if (mode == 1 || mode == 3)
        AddRangeToRangesLut(table, image, 0, last, 255, 255, 255);
    else
        InitRangesLut(table);
    // Modes 6 and 7 paint what no shown class covers, so the union of the ranges is marked first
    // and its gaps are painted as runs. With last = 255 and classes on 50..100 and 150..200, the
    // runs are 0..49, 101..149 and 201..255.
    if (mode == 6 || mode == 7) {
        std::vector<uint8_t> covered(size_t(last) + 1, 0);
        EachClassInRange(prop, [&](int, const CSegClass& c) {
            // Both ends are cut to 0..last because they index covered; a range that ends up
            // reversed marks nothing.
            const int from = std::max(ValueToLevel(prop, c.low[0]), 0);
            const int to = std::min(ValueToLevel(prop, c.high[0]), last);
            for (int v = from; v <= to; ++v)
                covered[size_t(v)] = 1;
        });
        const int paint = mode == 6 ? 0 : 255;
        for (int v = 0; v <= last;) {
            if (covered[size_t(v)]) {
                ++v;
                continue;
            }
            int end = v;
            // end < last is tested first, so covered[end + 1] is never read past the final
            // element.
            while (end < last && !covered[size_t(end) + 1])
                ++end;
            AddRangeToRangesLut(table, image, v, end, paint, paint, paint);
            v = end + 1;
        }
        return;
    }
    EachClassInRange(prop, [&](int, const CSegClass& c) {
        uint8_t rgb[3];
        SelectedColour(c, mode, rgb);
        AddRangeToRangesLut(
            table, image, ValueToLevel(prop, c.low[0]), ValueToLevel(prop, c.high[0]), rgb[0], rgb[1], rgb[2]);
    });
}

void PalettePreview(CSegProp& prop, CORIMG image)
{
    if (prop.classCount <= 0)
        return;
    if (prop.previewRange == SEG_RANGE_NONE) {
        SetDisplayPalette(nullptr, image);
        return;
    }
    uint8_t* table = TableOf(image);
    if (!table)
        return;
    // Holds class index + 1 per palette index, leaving 0 for "no class". Later classes overwrite
    // earlier ones: with class 0 on 10..50 and class 1 on 40..60, entry 45 holds 2 and takes the
    // colour of class 1.
    int map[256] = {};
    EachClassInRange(prop, [&](int k, const CSegClass& c) {
        if (c.defined == 0)
            return;
        const int from = std::max(ValueToLevel(prop, c.low[0]), 0);
        const int to = std::min(ValueToLevel(prop, c.high[0]), 255);
        for (int i = from; i <= to; ++i)
            map[i] = k + 1;
    });
    const int mode = prop.previewMode;
    const uint8_t unselected = mode == 1 || mode == 3 || mode == 7 ? 255 : 0;
    const bool keepUnselected = mode == 4 || mode == 5;
    const bool keepSelected = mode == 6 || mode == 7;
    // All 256 entries are rewritten, so nothing of an earlier preview survives in a reused table.
    // A kept entry shows its own index as a grey, not its palette colour.
    for (int i = 0; i < 256; ++i) {
        uint8_t* e = table + i * 3;
        const uint8_t grey = uint8_t(i);
        if (map[i]) {
            if (keepSelected)
                e[0] = e[1] = e[2] = grey;
            else
                SelectedColour(prop.classes[map[i] - 1], mode, e);
        } else if (keepUnselected) {
            e[0] = e[1] = e[2] = grey;
        } else {
            e[0] = e[1] = e[2] = unselected;
        }
    }
}

// The painted 24-bit copy of a colour image, attached as its active mask.
bool ColourPreviewCopy(CSegProp& prop)
{
    const CORIMG image = ActiveImage();
    if (image < 0 || !IsColourType(TypeOf(image)))
        return false;
    DropActiveMask(image);
    ColourClasses classes;
    if (!BuildColourClasses(prop, classes))
        return false;
    // BuildColourClasses itself does not test defined, so the bits of undefined classes are
    // cleared here: 0b0111 with class 1 undefined becomes 0b0101. If no bit is left, every pixel
    // counts as unselected.
    for (int k = 0; k < SEG_MAX_CLASSES; ++k)
        if (prop.classes[k].defined == 0)
            classes.inUse = uint16_t(classes.inUse & ~(1u << k));
    CORAREA whole = CorImgOpenArea(image, COR_ACCESS_READ, nullptr);
    if (!whole)
        return false;
    const CORIMG copy = CorCnvToType(whole, IMC_RGB, nullptr);
    // Closed before the result is tested, so a failed conversion leaves no area open.
    CorImgCloseArea(whole);
    if (copy < 0)
        return false;
    AttachActiveMask(copy, image);
    // In the RGB model the 8-bit copy is classified and painted in place, which works because
    // ColourPaintRow reads a pixel's three samples before writing them. In the HSI model the
    // samples come from the HSI copy, and shift brings them to 8 bits: 4095 >> 4 and 65535 >> 8
    // both give 255.
    CORIMG source = copy;
    int shift = 0;
    if (prop.colorModel == SEG_MODEL_HSI) {
        source = HsiImageOf(prop);
        if (source < 0)
            return false;
        shift = prop.imageType == IMC_RGB36 ? 4 : prop.imageType == IMC_RGB48 ? 8 : 0;
    }
    CORAREA out = CorImgOpenArea(copy, COR_ACCESS_READWRITE, nullptr);
    // In place, one area serves as both in and out; the in != out tests below keep it from being
    // closed twice.
    CORAREA in = source == copy ? out : CorImgOpenArea(source, COR_ACCESS_READ, nullptr);
    if (!out || !in) {
        if (out)
            CorImgCloseArea(out);
        if (in && in != out)
            CorImgCloseArea(in);
        return false;
    }
    RECT r {};
    CorImgAreaInfo(out, COR_CTL_AREA_RECT, 0, 0, &r);
    // The rectangle's right and bottom are inclusive, hence the + 1: 0..639 is 640 pixels wide.
    const int width = int(r.right - r.left + 1), height = int(r.bottom - r.top + 1);
    const Paint<uint8_t> paint = PaintOfMode<uint8_t>(prop, prop.previewMode, 255, 0, 1);
    for (int y = 0; y < height; ++y) {
        const void* src = CorImgGetRowPtr(in, y);
        auto* dst = static_cast<uint8_t*>(CorImgGetRowPtr(out, y));
        if (!src || !dst)
            continue;
        // shift also tells the sample type: it is non-zero only for the 12- and 16-bit HSI copies,
        // whose samples are read as uint16_t.
        if (shift == 0)
            ColourPaintRow(classes, static_cast<const uint8_t*>(src), 0, dst, 0, width, paint);
        else
            ColourPaintRow(classes, static_cast<const uint16_t*>(src), shift, dst, 0, width, paint);
    }
    if (in != out)
        CorImgCloseArea(in);
    CorImgCloseArea(out);
    return true;
}

} // namespace

void UpdatePreview(CSegProp& prop)
{
    WaitCursor wait;
    const HWND window = ActiveWindow();
    const CORIMG image = ActiveImage();
    if (image < 0)
        return;
    const int current = std::clamp(prop.currentClass, 0, SEG_MAX_CLASSES - 1);
    // With only the current class shown and that class undefined there is nothing to draw, so both
    // preview forms, mask and display table, are taken away before the image type matters.
    if (prop.previewRange == SEG_RANGE_CURRENT && prop.classes[current].defined == 0) {
        HideActiveMask();
        SetDisplayPalette(nullptr, image);
    } else if (prop.imageType == IMC_PALETTE) {
        PalettePreview(prop, image);
    } else if (IsColourType(prop.imageType)) {
        // When the copy cannot be made, ShowActiveMask is not called, but the window is still
        // repainted below.
        if (prop.previewRange == SEG_RANGE_NONE)
            HideActiveMask();
        else if (ColourPreviewCopy(prop))
            ShowActiveMask();
    } else {
        GreyPreview(prop, image);
    }
    Invalidate(window);
}

void UpdateCubePreview(CSegProp& prop)
{
    const HWND window = ActiveWindow();
    const CORIMG image = ActiveImage();
    if (!window || image < 0 || !prop.cube)
        return;
    if (prop.previewRange == SEG_RANGE_NONE) {
        HideActiveMask();
    } else {
        WaitCursor wait;
        const CORIMG mask = GetOrMakeMaskImage(IMC_RGB);
        if (mask >= 0) {
            // The frame on display is the one classified; frame starts at 0 in case the call
            // stores nothing.
            LONG frame = 0;
            CorImgControl(image, COR_CTL_CURRENT_FRAME, 0, 0, &frame);
            CORAREA in = CorImgOpenFrameArea(image, COR_ACCESS_READ, nullptr, int(frame));
            CORAREA out = CorImgOpenArea(mask, COR_ACCESS_READWRITE, nullptr);
            if (in && out) {
                RECT r {};
                CorImgAreaInfo(in, COR_CTL_AREA_RECT, 0, 0, &r);
                ClassifyCube(prop, in, out, r, 0);
            }
            // Each area is closed on its own test, since one may have opened while the other did
            // not.
            if (out)
                CorImgCloseArea(out);
            if (in)
                CorImgCloseArea(in);
            ShowActiveMask();
        }
    }
    Invalidate(window);
}

void RefreshPreview(CSegProp& prop)
{
    // Without a current page nothing is drawn, so callers need not check whether the sheet is
    // open.
    if (!CurrentPage())
        return;
    if (prop.tabPage == SEG_PAGE_CUBE)
        UpdateCubePreview(prop);
    else
        UpdatePreview(prop);
}

void RecordPreview(CSegProp& prop)
{
    // A range and mode without a constant give null, and nothing is recorded.
    if (const char* constant = PreviewConstant(prop.previewRange, prop.previewMode))
        Record(std::string("VtSegPreview(") + constant + ")");
}

} // namespace seg

// Test entry: the preview of the page in use drawn for the active image's
// record (0 without one), as the sheet draws it.
PFX_EXPORT(int, SegUpdatePreviewForTest, (), (), 0)
{
    CSegProp* prop = seg::AttachedProp(seg::ActiveImage());
    if (!prop)
        return 0;
    // Chooses as RefreshPreview does but without its CurrentPage test, so it draws with no sheet
    // open. The result 1 means a record was found, not that drawing succeeded.
    if (prop->tabPage == SEG_PAGE_CUBE)
        seg::UpdateCubePreview(*prop);
    else
        seg::UpdatePreview(*prop);
    return 1;
}
