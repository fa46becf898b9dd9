// Measuring and drawing icon menu items in the classic look (raised and
// sunken icon boxes on the menu colour) and the flat look (a pale icon
// column, a framed selection and shadowed icons).
#include "iconmenu.h"

#include <kspfx/kspfx.h>

#include <algorithm>

namespace chrt {

// The brush lives only for this call, so callers have nothing to free. FillRect leaves out the
// right and bottom edges, so a rectangle {0, 0, 4, 4} fills exactly 16 pixels, and neighbouring
// rectangles can share an edge coordinate without overlapping.
void FillColour(HDC dc, const RECT& r, COLORREF c)
{
    HBRUSH b = CreateSolidBrush(c);
    FillRect(dc, &r, b);
    DeleteObject(b);
}

// The old pen goes back before the new one is deleted, since GDI must not be asked to delete an
// object that is still selected into a context.
void DrawLine(HDC dc, int x0, int y0, int x1, int y1, COLORREF c)
{
    HPEN pen = CreatePen(PS_SOLID, 1, c);
    HGDIOBJ old = SelectObject(dc, pen);
    MoveToEx(dc, x0, y0, nullptr);
    LineTo(dc, x1, y1);
    SelectObject(dc, old);
    DeleteObject(pen);
}

namespace {

// Paints only the one-pixel border just inside the rectangle; the interior keeps what was drawn
// before, so callers that want a filled box call FillColour first.
void frame(HDC dc, const RECT& r, COLORREF c)
{
    HBRUSH b = CreateSolidBrush(c);
    FrameRect(dc, &r, b);
    DeleteObject(b);
}

// A one-pixel 3D border: `topLeft` on the top and left sides, `bottomRight`
// on the others.
void border3d(HDC dc, const RECT& r, COLORREF topLeft, COLORREF bottomRight)
{
    // LineTo leaves out its end point, so the four lines are chained to cover every corner. For
    // {0, 0, 4, 4} the left line covers y 3 to 1, the top line x 0 to 2, the right line y 0 to 2
    // and the bottom line x 3 to 0. The last line repaints the lower left corner, so that corner
    // and the upper right one both end up in `bottomRight`; changing the order would change the
    // corner colours.
    DrawLine(dc, r.left, r.bottom - 1, r.left, r.top, topLeft);
    DrawLine(dc, r.left, r.top, r.right - 1, r.top, topLeft);
    DrawLine(dc, r.right - 1, r.top, r.right - 1, r.bottom - 1, bottomRight);
    DrawLine(dc, r.right - 1, r.bottom - 1, r.left - 1, r.bottom - 1, bottomRight);
}

void raised(HDC dc, const RECT& r)
{
    border3d(dc, r, GetSysColor(COLOR_BTNHIGHLIGHT), GetSysColor(COLOR_BTNSHADOW));
}

void sunken(HDC dc, const RECT& r)
{
    border3d(dc, r, GetSysColor(COLOR_BTNSHADOW), GetSysColor(COLOR_BTNHIGHLIGHT));
}

// The etched top edge of a separator.
void etchedTop(HDC dc, const RECT& r)
{
    DrawLine(dc, r.left, r.top, r.right, r.top, GetSysColor(COLOR_BTNSHADOW));
    DrawLine(dc, r.left, r.top + 1, r.right, r.top + 1, GetSysColor(COLOR_BTNHIGHLIGHT));
}

// The flat branch matters when drawClassicItem runs although the flat look is active, which
// DrawItem does for a palette device. The background is then the button face rather than the menu
// colour.
COLORREF classicBackground()
{
    return GetSysColor(IsFlatMenuLook() ? COLOR_BTNFACE : COLOR_MENU);
}

// The text of an item in its area: the part before the first tab left, the
// part after the last tab right, one line, centred vertically.
void drawItemText(HDC dc, const std::string& text, RECT area, COLORREF colour, int iconWidth)
{
    const size_t first = text.find('\t');
    if (first != std::string::npos)
        area.right -= iconWidth;
    const int oldMode = SetBkMode(dc, TRANSPARENT);
    const COLORREF oldColour = SetTextColor(dc, colour);
    const std::string head = text.substr(0, first);
    DrawText(dc, head.c_str(), int(head.size()), &area, DT_LEFT | DT_SINGLELINE | DT_VCENTER);
    if (first != std::string::npos) {
        const std::string tail = text.substr(text.rfind('\t') + 1);
        DrawText(dc, tail.c_str(), int(tail.size()), &area, DT_RIGHT | DT_SINGLELINE | DT_VCENTER);
    }
    SetTextColor(dc, oldColour);
    SetBkMode(dc, oldMode);
}

// Where an item's icon comes from.
struct IconRef {
    HIMAGELIST list = nullptr;
    int index = -1;
    int source = -1;
    bool variants = false;
    int faded = -1, shadow = -1, disabled = -1;
};

// The item's own list comes first. The shared list is consulted only when the record has neither
// an icon source nor an own index, so an own icon hides a shared one of the same command.
IconRef iconOf(const CIconMenuItem& r)
{
    IconRef ref;
    ref.list = r.ownImages;
    ref.index = r.ownImageIndex;
    ref.source = r.iconSource;
    if (r.ownImageIndex == 0 && r.ownImages && ImageList_GetImageCount(r.ownImages) > 2) {
        ref.variants = true;
        ref.faded = 1, ref.shadow = 2, ref.disabled = 3;
    }
    if (r.iconSource < 0 && r.ownImageIndex < 0 && r.sharedImageIndex >= 0) {
        ref.list = SharedMenuIcons();
        ref.index = r.sharedImageIndex;
        // Any value other than -1 makes the drawing methods treat the item as having an icon; the
        // record itself still says -1 or lower here.
        ref.source = 0;
        if (HasSharedIconVariants(r.sharedImageIndex)) {
            ref.variants = true;
            // The variants sit directly behind the normal picture: an icon at shared index 8 has
            // its faded picture at 9, its shadow at 10 and its disabled picture at 11.
            ref.faded = ref.index + 1, ref.shadow = ref.index + 2, ref.disabled = ref.index + 3;
        }
    }
    return ref;
}

// A drawing context over a bitmap of the rectangle, copied to the target
// when it ends (printing contexts are drawn on directly).
class COffscreenItemDC {
public:
    COffscreenItemDC(HDC target, const RECT& r)
        : m_target(target)
        , m_rect(r)
    {
        if (GetDeviceCaps(target, TECHNOLOGY) == DT_RASPRINTER) {
            // With both handles equal, the destructor knows there is nothing to copy or to free.
            m_dc = target;
            return;
        }
        m_dc = CreateCompatibleDC(target);
        m_bitmap = CreateCompatibleBitmap(target, r.right - r.left, r.bottom - r.top);
        m_old = SelectObject(m_dc, m_bitmap);
        // Shifts the origin so that drawing code can keep using the item's own coordinates: for an
        // item at (0, 40), a point drawn at (0, 40) lands on pixel (0, 0) of the bitmap.
        SetWindowOrgEx(m_dc, r.left, r.top, nullptr);
    }
    ~COffscreenItemDC()
    {
        if (m_dc == m_target)
            return;
        // BitBlt reads its source position in logical coordinates, so the shifted origin must be
        // undone first; otherwise (0, 0) would name a point outside the bitmap.
        SetWindowOrgEx(m_dc, 0, 0, nullptr);
        BitBlt(m_target, m_rect.left, m_rect.top, m_rect.right - m_rect.left, m_rect.bottom - m_rect.top, m_dc, 0, 0,
            SRCCOPY);
        // The bitmap has to be deselected before it can be deleted, and that needs the context
        // still alive, hence this order.
        SelectObject(m_dc, m_old);
        DeleteObject(m_bitmap);
        DeleteDC(m_dc);
    }
    COffscreenItemDC(const COffscreenItemDC&) = delete;
    COffscreenItemDC& operator=(const COffscreenItemDC&) = delete;
    HDC dc() const { return m_dc; }

private:
    HDC m_target;
    RECT m_rect;
    HDC m_dc = nullptr;
    HBITMAP m_bitmap = nullptr;
    HGDIOBJ m_old = nullptr;
};

// An unselected check gets a lighter box than a selected one. With a background channel of 192,
// the blend gives 192 + 0.6 * 63, truncated to 229.
void drawClassicCheck(HDC dc, const RECT& r, bool selected, bool radio)
{
    COLORREF back = classicBackground();
    if (!selected)
        back = BlendTowardWhite(back, 0.6);
    FillColour(dc, r, back);
    if (SystemVersionClass() >= 2)
        sunken(dc, r);
    if (radio)
        DrawCheckDot(dc, r.left + 5, r.top + 4, GetSysColor(COLOR_MENUTEXT));
    else
        DrawCheckTick(dc, r.left + 4, r.top + 4, GetSysColor(COLOR_MENUTEXT), false);
}

void drawFlatCheck(HDC dc, const RECT& r, bool radio, COLORREF highlight, bool selected)
{
    FillColour(dc, r, BlendTowardWhite(highlight, selected ? 0.55 : 0.85));
    frame(dc, r, highlight);
    const int w = r.right - r.left, h = r.bottom - r.top;
    // Centres a mark about six pixels across. A box 20 by 20 gives offsets of 7 and 7; a side
    // shorter than 6 would give a negative offset, so the mark then starts at the box edge.
    const int ox = w < 6 ? 0 : w / 2 - 3, oy = h < 6 ? 0 : h / 2 - 3;
    if (radio)
        DrawCheckDot(dc, r.left + ox, r.top + oy, GetSysColor(COLOR_MENUTEXT));
    else
        DrawCheckTick(dc, r.left + ox, r.top + oy, GetSysColor(COLOR_MENUTEXT), true);
}

// Whether the item has its own checked-state bitmap (a radio item).
bool isRadio(HMENU menu, UINT id)
{
    MENUITEMINFO info {};
    info.cbSize = sizeof info;
    info.fMask = MIIM_CHECKMARKS | MIIM_FTYPE;
    if (!menu || !GetMenuItemInfo(menu, id, FALSE, &info))
        return false;
    return info.hbmpChecked != nullptr || (info.fType & MFT_RADIOCHECK);
}

} // namespace

// Draws the tick as seven vertical strokes, one per column, each starting `rise[k]` pixels below
// y. The strokes go down to the third column and then climb to the right. As LineTo omits its end
// point, a stroke is two pixels tall when thin and three otherwise, so the whole mark is 7 wide
// and 6 or 7 high.
void DrawCheckTick(HDC dc, int x, int y, COLORREF colour, bool thin)
{
    static const int rise[7] = {2, 3, 4, 3, 2, 1, 0};
    HPEN pen = CreatePen(PS_SOLID, 1, colour);
    HGDIOBJ old = SelectObject(dc, pen);
    for (int k = 0; k < 7; ++k) {
        MoveToEx(dc, x + k, y + rise[k], nullptr);
        LineTo(dc, x + k, y + rise[k] + (thin ? 2 : 3));
    }
    SelectObject(dc, old);
    DeleteObject(pen);
}

void DrawCheckDot(HDC dc, int x, int y, COLORREF colour)
{
    HPEN pen = CreatePen(PS_SOLID, 1, colour);
    HBRUSH brush = CreateSolidBrush(colour);
    HGDIOBJ oldPen = SelectObject(dc, pen);
    HGDIOBJ oldBrush = SelectObject(dc, brush);
    Ellipse(dc, x, y, x + 6, y + 6);
    SelectObject(dc, oldPen);
    SelectObject(dc, oldBrush);
    DeleteObject(pen);
    DeleteObject(brush);
}

// Turns the icon into a grey shape with a light edge at its lower right. The bitmap serves as the
// work surface and its w by h area is overwritten, so callers pass a throwaway copy, such as one
// from RenderIconToBitmap, and it must not be selected into another context at the time.
void DrawEmbossedIcon(HDC dc, int x, int y, int w, int h, HBITMAP bitmap, int sx, int sy, COLORREF background)
{
    HDC maskDc = CreateCompatibleDC(dc);
    HBITMAP mask = CreateBitmap(w, h, 1, 1, nullptr);
    HGDIOBJ oldMask = SelectObject(maskDc, mask);
    PatBlt(maskDc, 0, 0, w, h, WHITENESS);
    HDC iconDc = CreateCompatibleDC(dc);
    HGDIOBJ oldIcon = SelectObject(iconDc, bitmap);
    // Pixels of the button face and of the highlight become white.
    SetBkColor(iconDc, GetSysColor(COLOR_BTNFACE));
    // Copying colour to a monochrome bitmap turns pixels equal to the source's background colour
    // white and all others black. The second copy combines with the first by OR, so a pixel stays
    // black, and thus part of the shape, only if it matches neither colour.
    BitBlt(maskDc, 0, 0, w, h, iconDc, sx, sy, SRCCOPY);
    SetBkColor(iconDc, GetSysColor(COLOR_BTNHIGHLIGHT));
    BitBlt(maskDc, 0, 0, w, h, iconDc, sx, sy, SRCPAINT);
    // The picture becomes the background; the mask paints the shape.
    const RECT all {sx, sy, sx + w, sy + h};
    FillColour(iconDc, all, background);
    // Going from monochrome to colour, GDI shows black bits in the text colour and white bits in
    // the background colour. These settings therefore invert the mask: the shape arrives white and
    // the rest black. The default colours would paint the surroundings instead.
    SetBkColor(iconDc, RGB(0, 0, 0));
    SetTextColor(iconDc, RGB(255, 255, 255));
    HBRUSH light = CreateSolidBrush(GetSysColor(COLOR_BTNHIGHLIGHT));
    HGDIOBJ oldBrush = SelectObject(iconDc, light);
    // The light copy lies one pixel right and down and is one pixel smaller, so it stays within
    // the cell. The shadow copy follows on top and leaves the light visible only along the lower
    // right edges.
    BitBlt(iconDc, sx + 1, sy + 1, w - 1, h - 1, maskDc, 0, 0, 0xE20746);
    HBRUSH shade = CreateSolidBrush(GetSysColor(COLOR_BTNSHADOW));
    SelectObject(iconDc, shade);
    BitBlt(iconDc, sx, sy, w, h, maskDc, 0, 0, 0xE20746);
    BitBlt(dc, x, y, w, h, iconDc, sx, sy, SRCCOPY);
    SelectObject(iconDc, oldBrush);
    DeleteObject(light);
    DeleteObject(shade);
    SelectObject(iconDc, oldIcon);
    SelectObject(maskDc, oldMask);
    DeleteObject(mask);
    DeleteDC(iconDc);
    DeleteDC(maskDc);
}

// The bitmap is changed in place by MakeDisabledImage and must not be selected into a context when
// passed in. The picture is read from the bitmap's upper left corner.
void DrawGreyedIcon(HDC dc, int x, int y, int w, int h, HBITMAP bitmap, COLORREF background)
{
    MakeDisabledImage(bitmap, background);
    HDC work = CreateCompatibleDC(dc);
    HGDIOBJ old = SelectObject(work, bitmap);
    BitBlt(dc, x, y, w, h, work, 0, 0, SRCCOPY);
    SelectObject(work, old);
    DeleteDC(work);
}

// Unlike DrawEmbossedIcon, this only reads the bitmap and composes straight on the target:
// background first, then the highlight copy one pixel right and down, then the shadow copy over
// it.
void DrawMonochromeIcon(HDC dc, int x, int y, int w, int h, HBITMAP bitmap, int sx, int sy, COLORREF background)
{
    HDC iconDc = CreateCompatibleDC(dc);
    HDC maskDc = CreateCompatibleDC(dc);
    struct {
        BITMAPINFOHEADER header;
        RGBQUAD colours[2];
    } info {};
    info.header.biSize = sizeof(BITMAPINFOHEADER);
    info.header.biWidth = w;
    info.header.biHeight = h;
    info.header.biPlanes = 1;
    info.header.biBitCount = 1;
    // The first palette entry stays zero, which is black, so the one-bit picture has exactly the
    // colours black and white.
    info.colours[1] = {255, 255, 255, 0};
    void* bits = nullptr;
    HBITMAP mono = CreateDIBSection(dc, reinterpret_cast<BITMAPINFO*>(&info), DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ oldIcon = SelectObject(iconDc, bitmap);
    HGDIOBJ oldMask = SelectObject(maskDc, mono);
    BitBlt(maskDc, 0, 0, w, h, iconDc, sx, sy, SRCCOPY);
    const RECT r {x, y, x + w, y + h};
    FillColour(dc, r, background);
    HBRUSH light = CreateSolidBrush(GetSysColor(COLOR_BTNHIGHLIGHT));
    HGDIOBJ oldBrush = SelectObject(dc, light);
    BitBlt(dc, x + 1, y + 1, w, h, maskDc, 0, 0, 0xB8074A);
    HBRUSH shade = CreateSolidBrush(GetSysColor(COLOR_BTNSHADOW));
    SelectObject(dc, shade);
    BitBlt(dc, x, y, w, h, maskDc, 0, 0, 0xB8074A);
    SelectObject(dc, oldBrush);
    DeleteObject(light);
    DeleteObject(shade);
    SelectObject(maskDc, oldMask);
    SelectObject(iconDc, oldIcon);
    if (mono)
        DeleteObject(mono);
    DeleteDC(maskDc);
    DeleteDC(iconDc);
}

// Sizes must agree with what the drawing methods lay out. In the flat look with 16 by 15 icons,
// the width is the text plus 16 + 7 + 8 = 31, the very offset at which drawFlatItem starts the
// text; in the classic look it is the text plus 33. The height is at least the system's menu
// height, and at least 22 flat or 19 classic.
void CIconMenu::MeasureItem(LPMEASUREITEMSTRUCT measure)
{
    if (!measure)
        return;
    const CIconMenuItem* r = recordForData(measure->itemData);
    const int w = MenuIconWidth(), h = MenuIconHeight();
    const bool flat = IsFlatMenuLook();
    const int pad = flat ? 7 : 4;
    // An item without a record is sized like a separator. With a 15-pixel icon and a system menu
    // height of 20, the classic height is the larger of 9 and 10; the flat one is 3 whatever the
    // icon size.
    if (!r || (r->flags & MF_SEPARATOR)) {
        measure->itemWidth = 0;
        measure->itemHeight = flat ? 3 : UINT(std::max((h + 4) / 2, GetSystemMetrics(SM_CYMENU) >> 1));
        return;
    }
    HWND window = PfxMainWindow();
    // A null window makes GetDC return the screen's context, so measuring also works when there is
    // no main window. ReleaseDC below must get the same value.
    if (!window || !IsWindow(window))
        window = nullptr;
    HDC dc = GetDC(window);
    HGDIOBJ old = SystemVersionClass() >= 2 ? SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT)) : nullptr;
    SIZE extent {};
    // The text is measured whole, with its tab and accelerator, so the width covers both parts
    // that drawItemText draws separately.
    GetTextExtentPoint32(dc, r->text.c_str(), int(r->text.size()), &extent);
    if (old)
        SelectObject(dc, old);
    ReleaseDC(window, dc);
    measure->itemWidth = UINT(flat ? extent.cx + w + pad + 8 : extent.cx + 2 * w + 1);
    measure->itemHeight = UINT(std::max(GetSystemMetrics(SM_CYMENU), h + pad));
}

void CIconMenu::DrawItem(LPDRAWITEMSTRUCT draw)
{
    // Both drawing methods dereference the record without checking it, so this test has to stay in
    // front of them.
    if (!draw || !draw->hDC || !recordForData(draw->itemData))
        return;
    // A device with a colour palette gets the classic drawing even when the flat look is active.
    const bool palette = (GetDeviceCaps(draw->hDC, RASTERCAPS) & RC_PALETTE) != 0;
    if (!palette && IsFlatMenuLook())
        drawFlatItem(draw);
    else
        drawClassicItem(draw);
}

void CIconMenu::drawClassicItem(LPDRAWITEMSTRUCT draw)
{
    const CIconMenuItem& r = *recordForData(draw->itemData);
    HDC dc = draw->hDC;
    const RECT item = draw->rcItem;
    const int L = item.left, T = item.top, R = item.right, B = item.bottom;
    const int W = MenuIconWidth(), H = MenuIconHeight();
    const COLORREF background = classicBackground();
    const bool selected = (draw->itemState & ODS_SELECTED) != 0; // a disabled item keeps it
    const bool grayed = (draw->itemState & ODS_GRAYED) != 0;
    const bool checked = (draw->itemState & ODS_CHECKED) != 0;
    if (r.flags & MF_SEPARATOR) {
        FillColour(dc, item, background);
        etchedTop(dc, RECT {L, T + (B - T) / 2, R, B});
        return;
    }
    const IconRef icon = iconOf(r);
    // The menu's own check pictures replace the drawn tick only for a checked item without an
    // icon. A normal check id is enough for both states, while a selected check id counts only
    // when the item is selected.
    const bool checkImageItem
        = checked && icon.source < 0 && ((selected && m_selectedCheckId > 0) || m_normalCheckId > 0);
    const bool hasIcon = !checkImageItem && icon.source != -1;
    COLORREF textColour = GetSysColor(COLOR_MENUTEXT);
    if (!selected) {
        FillColour(dc, item, background);
        frame(dc, item, background);
    } else {
        RECT sel = item;
        // The icon box ends at L + W + 4, so starting the highlight one pixel further keeps it
        // from running under the icon or check.
        if (checkImageItem || hasIcon || checked)
            sel.left = L + W + 5;
        FillColour(dc, sel, GetSysColor(COLOR_HIGHLIGHT));
        textColour = GetSysColor(COLOR_HIGHLIGHTTEXT);
    }
    // Centres the icon and its borders, H + 4 pixels in all, and never starts above the item. With
    // H = 15, a height of 22 gives (22 - 15 - 4) / 2 = 1.
    const int dy = std::max(0, (B - T - H - 4) / 2);
    // `outer` carries the raised or sunken border and `box` is the area inside it. For 16 by 15
    // icons, `outer` is 20 by 19, `box` is 18 by 17, and the icon has one pixel of margin within
    // `box`.
    const RECT box {L + 1, T + dy + 1, L + W + 3, T + dy + H + 3};
    const RECT outer {L, T + dy, L + W + 4, T + dy + H + 4};
    const int ix = L + 2, iy = T + dy + 2;
    if (checkImageItem || hasIcon) {
        frame(dc, box, background);
        if (checkImageItem) {
            if (m_checkImages) {
                FillColour(dc, box, background);
                frame(dc, outer, background);
                ImageList_Draw(m_checkImages, selected ? 1 : 0, dc, ix, iy, ILD_TRANSPARENT);
            }
        } else if (grayed) {
            HBITMAP bitmap = nullptr;
            // The renderers may overwrite the bitmap, so each drawing makes a fresh one and
            // deletes it afterwards. If it cannot be made, the item is drawn without its icon. The
            // monochrome setting takes precedence over the other two renderers.
            if (RenderIconToBitmap(dc, icon.list, icon.index, &bitmap)) {
                frame(dc, outer, background);
                if (m_monochromeDisabled)
                    DrawMonochromeIcon(dc, ix, iy, W, H, bitmap, 0, 0, background);
                else if (PlainBitmapFallbackUsed())
                    DrawGreyedIcon(dc, ix, iy, W, H, bitmap, background);
                else
                    DrawEmbossedIcon(dc, ix, iy, W, H, bitmap, 0, 0, background);
                DeleteObject(bitmap);
            }
        } else if (selected) {
            FillColour(dc, box, background);
            if (SystemVersionClass() >= 2)
                checked ? sunken(dc, outer) : raised(dc, outer);
            ImageList_Draw(icon.list, icon.index, dc, ix, iy, ILD_TRANSPARENT);
        } else {
            if (checked) {
                FillColour(dc, box, BlendTowardWhite(background, 0.6));
                if (SystemVersionClass() >= 2)
                    sunken(dc, outer);
            } else {
                FillColour(dc, box, background);
                frame(dc, outer, background);
            }
            if (icon.list)
                ImageList_Draw(icon.list, icon.index, dc, ix, iy, ILD_TRANSPARENT);
        }
    }
    if (icon.source < 0 && checked && !checkImageItem)
        drawClassicCheck(
            dc, RECT {L + 1, T + dy + 2, L + W + 1, T + dy + H + 2}, selected, isRadio(GetSafeHmenu(), draw->itemID));
    // The area is shifted up by a pixel, which moves the vertically centred text up with it. With
    // W = 16, the text starts at L + 25.
    const RECT area {L + W + 9, T - 1, R, B - 1};
    // A selected disabled item has the highlight behind it, so its text takes the background
    // colour and gets no engraved effect.
    if (grayed && selected) {
        drawItemText(dc, r.text, area, background, W);
    } else if (grayed) {
        // The light copy goes one pixel right and down and must come first, so that the grey text
        // covers it and leaves just an engraved edge.
        drawItemText(dc, r.text, RECT {area.left + 1, area.top + 1, area.right + 1, area.bottom + 1},
            GetSysColor(COLOR_BTNHIGHLIGHT), W);
        drawItemText(dc, r.text, area, GetSysColor(COLOR_GRAYTEXT), W);
    } else {
        drawItemText(dc, r.text, area, textColour, W);
    }
}

void CIconMenu::drawFlatItem(LPDRAWITEMSTRUCT draw)
{
    const CIconMenuItem& r = *recordForData(draw->itemData);
    const RECT item = draw->rcItem;
    const int L = item.left, T = item.top, R = item.right, B = item.bottom;
    const int W = MenuIconWidth(), H = MenuIconHeight();
    // C is the width of the icon column: 16 + 7 = 23 pixels for a 16-pixel icon.
    const int P = 7, C = W + P;
    const bool grayed = (draw->itemState & ODS_GRAYED) != 0;
    // Here a disabled item never shows a selection, unlike in the classic look.
    const bool selected = !grayed && (draw->itemState & ODS_SELECTED) != 0;
    const bool checked = (draw->itemState & ODS_CHECKED) != 0;
    std::unique_ptr<COffscreenItemDC> offscreen;
    HGDIOBJ oldFont = nullptr;
    HDC dc = draw->hDC;
    if (grayed) {
        offscreen = std::make_unique<COffscreenItemDC>(draw->hDC, item);
        dc = offscreen->dc();
        // A new memory context starts with the system font, not the font of the menu's context, so
        // one must be chosen for the text.
        oldFont = SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
    }
    // Just off the window colour: a channel of 255 becomes 255 - 5.1, truncated to 249.
    const COLORREF itemBack = BlendTowardBlack(GetSysColor(COLOR_WINDOW), 0.02);
    const COLORREF column = GetSysColor(COLOR_BTNFACE);
    const COLORREF highlight = GetSysColor(COLOR_HIGHLIGHT);
    const COLORREF selection = BlendTowardWhite(highlight, 0.7);
    const RECT columnRect {L, T, L + C, B};
    // Must run on every way out after this point. The font is restored while the context still
    // exists, and reset() then copies the finished item to the menu. On a printer the context is
    // the caller's own, so the font would otherwise stay changed there.
    auto finish = [&] {
        if (offscreen) {
            SelectObject(dc, oldFont);
            offscreen.reset();
        }
    };
    if (r.flags & MF_SEPARATOR) {
        FillColour(dc, item, itemBack);
        etchedTop(dc, RECT {L + C + P, T + (B - T) / 2, R, B});
        FillColour(dc, columnRect, column);
        frame(dc, columnRect, column);
        finish();
        return;
    }
    const IconRef icon = iconOf(r);
    const bool checkImageItem
        = checked && icon.source < 0 && ((selected && m_selectedCheckId > 0) || m_normalCheckId > 0);
    const bool hasIcon = !checkImageItem && icon.source != -1;
    if (selected) {
        FillColour(dc, item, selection);
        frame(dc, item, highlight);
    } else {
        FillColour(dc, item, itemBack);
        frame(dc, item, itemBack);
        FillColour(dc, columnRect, column);
        frame(dc, columnRect, column);
    }
    // For a column of 23 and an icon of 16 the offset is int(8 * 0.5) = 4; an icon taller than the
    // item starts at its top edge.
    const int dx = std::max(0, int((C - W + 1) * 0.5)), dy = std::max(0, int((B - T - H + 1) * 0.5));
    int ix = L + dx, iy = T + dy;
    const RECT box {L + 1, T + 1, L + C - 2, B - 1};
    if (checkImageItem) {
        if (m_checkImages) {
            FillColour(dc, box, column);
            ImageList_Draw(m_checkImages, selected ? 1 : 0, dc, ix, iy, ILD_TRANSPARENT);
        }
    } else if (hasIcon && grayed) {
        if (icon.variants) {
            // The ready-made disabled picture is preferred; only icons without variants are
            // rendered on the spot.
            ImageList_Draw(icon.list, icon.disabled, dc, ix, iy, ILD_TRANSPARENT);
        } else {
            HBITMAP bitmap = nullptr;
            if (RenderIconToBitmap(draw->hDC, icon.list, icon.index, &bitmap)) {
                // On the context the item is drawn in: one drawn past it
                // would be painted over when the item is copied out.
                if (m_monochromeDisabled)
                    DrawMonochromeIcon(dc, ix, iy, W, H, bitmap, 0, 0, column);
                else
                    DrawEmbossedIcon(dc, ix, iy, W, H, bitmap, 0, 0, column);
                DeleteObject(bitmap);
            }
        }
    } else if (hasIcon && selected) {
        if (checked) {
            FillColour(dc, box, BlendTowardWhite(highlight, 0.55));
            frame(dc, box, highlight);
            // The checked icon moves up and left by one pixel, the same place that the unselected
            // checked icon takes below.
            --ix;
            --iy;
        } else {
            FillColour(dc, box, selection);
        }
        if (icon.variants && !checked) {
            // The shadow goes first and the icon over it, two pixels up and to the left, so the
            // icon seems to lift off the menu. Swapping the calls would put the shadow on top of
            // the icon.
            ImageList_Draw(icon.list, icon.shadow, dc, ix + 1, iy + 1, ILD_TRANSPARENT);
            ImageList_Draw(icon.list, icon.index, dc, ix - 1, iy - 1, ILD_TRANSPARENT);
        } else {
            ImageList_Draw(icon.list, icon.index, dc, ix, iy, ILD_TRANSPARENT);
        }
    } else if (hasIcon) {
        if (checked) {
            FillColour(dc, box, BlendTowardWhite(highlight, 0.85));
            frame(dc, box, highlight);
            ImageList_Draw(icon.list, icon.index, dc, ix - 1, iy - 1, ILD_TRANSPARENT);
        } else {
            FillColour(dc, box, column);
            frame(dc, box, column);
            // At rest the faded picture is shown if there is one, so the full colours appear when
            // the item is selected or checked.
            ImageList_Draw(icon.list, icon.variants ? icon.faded : icon.index, dc, ix, iy, ILD_TRANSPARENT);
        }
    }
    // Drawn only when the item has no icon; a checked item with an icon is marked by the framed
    // box around that icon instead.
    if (icon.source < 0 && checked && !checkImageItem)
        drawFlatCheck(dc, box, isRadio(GetSafeHmenu(), draw->itemID), highlight, selected);
    const RECT area {L + C + 8, T - 1, R, B - 1};
    drawItemText(dc, r.text, area, GetSysColor(grayed ? COLOR_GRAYTEXT : COLOR_MENUTEXT), W);
    finish();
}

} // namespace chrt
