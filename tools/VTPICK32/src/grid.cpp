// The grid of 256 colour cells and the two brush swatches that the colour
// picker and the palette editor share: binding to the active image, the
// cells' colours by image type, drawing, picking a cell for the selected
// brush and editing a brush colour or palette entry.
#include "pick.h"

#include "kspfx/host.h"
#include "vtproto/appmsg.h"
#include "vtutil/datafile.h"
#include "vtutil/errors.h"
#include "vtutil/files.h"
#include "vtutil/resources.h"

#include <vtsys/wingdi.h>
#include <vtsys/winuser.h>

#include <cstdio>
#include <string>

namespace vtpick {

namespace {

// Keeps a PickState in step with the active image and its two brushes. BindToActiveImage reads the
// image type, the brushes and, for a palette image, the palette, and gives each brush a cell;
// painting then works from that state. PickCell and EditSelected change a brush and can send it to
// the main window, while TakeBrush reads one back from there. A brush keeps red, green and blue in
// values 0 to 2, a palette index in value 3 and a grey level in value 4, and imageType decides
// which of them counts.
const VtStringEntry kStrings[] = {
    {kTextBilevel, "Bilevel: %3d"},
    {kTextGrey, "Gray: %3d"},
    {kTextPalette, "Index:%3d  R:%3d G:%3d B:%3d"},
    {kTextDeepGrey, "Gray: %6lu"},
    {kTextFloatGrey, "Gray: %s"},
    {kTextRgb, "R: %3d  G: %3d  B: %3d"},
    {kHintBackground, "ｸﾘｯｸすると背景色を設定します"},
    {kHintForeground, "ｸﾘｯｸすると表示色を設定します"},
    {kHintSelect, "ｸﾘｯｸして選択します"},
    {kHintEdit, "ｸﾘｯｸして選択、ﾀﾞﾌﾞﾙｸﾘｯｸして編集します"},
    {kWarningCaption, "色の選択"},
    {kWarningEditorOpen, "ｱﾌﾟﾘｹｰｼｮﾝんを終了する前に｢選択中の色を編集｣ﾀﾞｲｱﾛｸﾞを閉じなければなりません。"},
};
const vtutil::StringTable g_strings(kStrings);

constexpr COLORREF kLightGrey = RGB(192, 192, 192);

std::string text(UINT id)
{
    return vtutil::LoadText(vtsysModuleFromAddress(&kStrings), id);
}

void fill(HDC dc, const RECT& r, COLORREF colour)
{
    HBRUSH brush = CreateSolidBrush(colour);
    FillRect(dc, &r, brush);
    DeleteObject(brush);
}

void frame(HDC dc, const RECT& r, COLORREF colour)
{
    HBRUSH brush = CreateSolidBrush(colour);
    FrameRect(dc, &r, brush);
    DeleteObject(brush);
}

COLORREF ref(Rgb c)
{
    return RGB(c.red, c.green, c.blue);
}

// The gap between cells is one pixel wide, so a ring drawn here does not cover a neighbouring
// cell.
RECT outside(RECT r)
{
    return RECT {r.left - 1, r.top - 1, r.right + 1, r.bottom + 1};
}

void paintCell(HDC dc, const PickState& s, int cell)
{
    const RECT r = s.grid.cellRect(cell);
    frame(dc, r, RGB(0, 0, 0));
    const RECT inner {r.left + 1, r.top + 1, r.right - 1, r.bottom - 1};
    fill(dc, inner, ref(CellColour(s, cell)));
}

void paintMark(HDC dc, const PickState& s, int cell, bool marked)
{
    frame(dc, outside(s.grid.cellRect(cell)), marked ? RGB(0, 0, 0) : kLightGrey);
}

void readPalette(PickState& s)
{
    // Clearing first makes the entries black when no image is bound, instead of leaving those of
    // the last one.
    s.palette.fill(0);
    if (s.image >= 0)
        CorImgControl(s.image, COR_CTL_PALETTE, 0, 0, s.palette.data());
}

std::string format(UINT id, auto... values)
{
    char buffer[160] = {};
    // The loaded string is the printf format, so the arguments must match its conversions in
    // number and type; kTextDeepGrey, for one, needs an unsigned long. Output beyond 159
    // characters is cut off.
    std::snprintf(buffer, sizeof buffer, text(id).c_str(), values...);
    return buffer;
}

void redrawSwatchesAndText(PickState& s)
{
    if (!s.dialog)
        return;
    for (int id : {kForeSwatchId, kBackSwatchId})
        if (HWND swatch = GetDlgItem(s.dialog, id)) {
            RECT r {};
            GetWindowRect(swatch, &r);
            // GetWindowRect gives screen coordinates, while InvalidateRect on the dialog needs
            // client ones.
            MapWindowPoints(nullptr, s.dialog, reinterpret_cast<POINT*>(&r), 2);
            InvalidateRect(s.dialog, &r, FALSE);
        }
    RefreshValueText(s);
}

void sendBrush(PickState& s, int which)
{
    // Set before the request goes out, so that it already holds while the request is being
    // handled.
    s.ownRequest = true;
    pfx::Request(
        s.main, which == kForeground ? REQ_SET_FG_PAINT : REQ_SET_BG_PAINT, s.brush[size_t(which)].values.data());
}

} // namespace

bool IsColourType(int type)
{
    return type == IMC_RGB || type == IMC_RGB36 || type == IMC_RGB48;
}

bool IsGreyType(int type)
{
    // Grey is whatever is left over, so bilevel images and the -1 of TypeOf count as grey too.
    return !IsColourType(type) && type != IMC_PALETTE;
}

int TypeOf(CORIMG image)
{
    LONG type = -1;
    // A negative handle and a failed query both give -1, which BindToActiveImage then treats like
    // a bilevel image.
    if (image < 0 || CorImgControl(image, COR_CTL_TYPE, 0, 0, &type) < 0)
        return -1;
    return int(type);
}

void SizeGrid(HWND dialog, PickState& s)
{
    HWND control = GetDlgItem(dialog, kGridId);
    if (!control)
        return;
    RECT r {};
    GetWindowRect(control, &r);
    MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&r), 2);
    // Only the corner and width of the control are used; its height follows from the cell side.
    // The control is then moved to the resulting frame, from which cellRect and cellAt count.
    s.grid = Grid::Fit(int(r.left), int(r.top), int(r.right - r.left));
    MoveWindow(control, s.grid.frame.left, s.grid.frame.top, s.grid.frame.right - s.grid.frame.left,
        s.grid.frame.bottom - s.grid.frame.top, FALSE);
}

// The image type, cells and brushes keep their last values, so the grid still paints its colours,
// but without a mark. With image at -1 the value text is blank and the swatches are grey.
void Unbind(PickState& s)
{
    s.image = -1;
    s.enabled = false;
    if (s.dialog) {
        for (int id : {kForeRadioId, kBackRadioId, kValueTextId})
            if (HWND w = GetDlgItem(s.dialog, id))
                EnableWindow(w, FALSE);
        InvalidateRect(s.dialog, nullptr, TRUE);
        RefreshValueText(s);
    }
}

void BindToActiveImage(PickState& s)
{
    s.image = pfx::ActiveImage(s.main);
    if (s.image < 0) {
        Unbind(s);
        return;
    }
    s.imageType = TypeOf(s.image);
    if (s.imageType == IMC_BILEVEL || s.imageType < 0) {
        // Shown with its brush's level, but disabled.
        const CORIMG image = s.image;
        // Unbind sets image to -1, so the handle is kept aside and put back afterwards; ValueText
        // returns nothing without it.
        Unbind(s);
        s.image = image;
        pfx::Request(s.main, REQ_GET_FG_PAINT, s.brush[0].values.data());
        pfx::Request(s.main, REQ_GET_BG_PAINT, s.brush[1].values.data());
        RefreshValueText(s);
        return;
    }
    s.enabled = true;
    pfx::Request(s.main, REQ_GET_FG_PAINT, s.brush[0].values.data());
    pfx::Request(s.main, REQ_GET_BG_PAINT, s.brush[1].values.data());
    if (s.imageType == IMC_PALETTE)
        readPalette(s);
    for (int which : {kForeground, kBackground}) {
        const Brush& b = s.brush[size_t(which)];
        int cell = 0;
        // On colour images the nearest cell only approximates the brush, whose exact colour stays
        // in values. On the others the index or grey level is itself the cell number, clamped to
        // 0-255.
        if (IsColourType(s.imageType))
            cell = NearestCell(s.cube, Rgb {b.red(), b.green(), b.blue()});
        else
            cell = std::clamp(s.imageType == IMC_PALETTE ? b.index() : b.grey(), 0, kCells - 1);
        s.cell[size_t(which)] = cell;
    }
    if (s.dialog) {
        for (int id : {kForeRadioId, kBackRadioId, kValueTextId})
            if (HWND w = GetDlgItem(s.dialog, id))
                EnableWindow(w, TRUE);
        InvalidateRect(s.dialog, nullptr, TRUE);
        RefreshValueText(s);
    }
}

Rgb CellColour(const PickState& s, int cell)
{
    // The palette holds triples of red, green and blue: cell 10 starts at byte 30.
    if (s.imageType == IMC_PALETTE)
        return Rgb {s.palette[size_t(3 * cell)], s.palette[size_t(3 * cell + 1)], s.palette[size_t(3 * cell + 2)]};
    if (IsColourType(s.imageType))
        return s.cube[size_t(cell)];
    return Rgb {cell, cell, cell};
}

// On colour images this is the brush's own colour, which need not match a cell, so a swatch is
// exact where the grid is approximate.
Rgb BrushColour(const PickState& s, int which)
{
    const Brush& b = s.brush[size_t(which)];
    if (s.imageType == IMC_PALETTE)
        return CellColour(s, std::clamp(b.index(), 0, kCells - 1));
    if (IsColourType(s.imageType))
        return Rgb {b.red(), b.green(), b.blue()};
    const int g = std::clamp(b.grey(), 0, 255);
    return Rgb {g, g, g};
}

std::string ValueText(const PickState& s)
{
    if (s.image < 0)
        return "";
    const Brush& b = s.brush[size_t(s.selected)];
    // The brush level is limited to 8 bits whatever the image depth; the deeper grey and float
    // cases convert it for display.
    const BYTE grey = BYTE(std::clamp(b.grey(), 0, 255));
    switch (s.imageType) {
    case IMC_BILEVEL:
        return format(kTextBilevel, int(grey));
    case IMC_GRAY:
        return format(kTextGrey, int(grey));
    case IMC_PALETTE: {
        const int i = std::clamp(b.index(), 0, kCells - 1);
        const Rgb c = CellColour(s, i);
        return format(kTextPalette, i, c.red, c.green, c.blue);
    }
    case IMC_GRAY12:
    case IMC_GRAY16:
        return format(kTextDeepGrey, static_cast<unsigned long>(GetColorAsWord(grey, s.imageType)));
    case IMC_FLOAT: {
        double range[2] = {0, 1};
        CorImgControl(s.image, COR_CTL_INTENSITY_RANGE, 0, 0, range);
        char number[32] = {};
        ftoa(GetColorAsFloat(grey, range), number, FTOA_FORMAT(10, 0));
        return format(kTextFloatGrey, number);
    }
    case IMC_RGB:
        return format(kTextRgb, b.red(), b.green(), b.blue());
    case IMC_RGB36:
    case IMC_RGB48:
        return format(kTextRgb, int(GetColorAsWord(BYTE(b.red()), s.imageType)),
            int(GetColorAsWord(BYTE(b.green()), s.imageType)), int(GetColorAsWord(BYTE(b.blue()), s.imageType)));
    default:
        return "";
    }
}

void RefreshValueText(PickState& s)
{
    if (s.dialog)
        SetDlgItemText(s.dialog, kValueTextId, ValueText(s).c_str());
}

void PaintGrid(HDC dc, const PickState& s)
{
    // Filling the whole frame also removes an earlier mark, which lies in the gaps outside the
    // cells.
    fill(dc, s.grid.frame, kLightGrey);
    for (int cell = 0; cell < kCells; ++cell)
        paintCell(dc, s, cell);
    if (s.enabled)
        paintMark(dc, s, s.cell[size_t(s.selected)], true);
}

void PaintSwatches(HDC dc, const PickState& s)
{
    if (!s.dialog)
        return;
    RECT fore {}, back {};
    HWND fw = GetDlgItem(s.dialog, kForeSwatchId), bw = GetDlgItem(s.dialog, kBackSwatchId);
    if (!fw || !bw)
        return;
    GetWindowRect(fw, &fore);
    GetWindowRect(bw, &back);
    MapWindowPoints(nullptr, s.dialog, reinterpret_cast<POINT*>(&fore), 2);
    MapWindowPoints(nullptr, s.dialog, reinterpret_cast<POINT*>(&back), 2);
    // The background swatch first: the foreground one covers its upper left.
    for (const auto& [r, which] : {std::pair {back, kBackground}, std::pair {fore, kForeground}}) {
        // KsDrawEdge gets a copy, so the inner rectangle is still measured from the untouched one.
        RECT edge = r;
        fill(dc, edge, kLightGrey);
        KsDrawEdge(dc, &edge, EDGE_RAISED, BF_RECT);
        const RECT inner {r.left + 2, r.top + 2, r.right - 2, r.bottom - 2};
        fill(dc, inner, s.image >= 0 ? ref(BrushColour(s, which)) : kLightGrey);
    }
}

void RedrawCell(PickState& s, int cell)
{
    if (!s.dialog)
        return;
    // The ring is included because the mark is drawn outside the cell; otherwise the old mark
    // would stay on the screen.
    const RECT r = outside(s.grid.cellRect(cell));
    InvalidateRect(s.dialog, &r, FALSE);
}

void PickCell(PickState& s, int cell, bool record)
{
    const int which = s.selected;
    Brush& b = s.brush[size_t(which)];
    // The recorded statements take 1 for the foreground brush and 0 for the background.
    const int first = which == kForeground ? 1 : 0;
    char statement[96] = {};
    if (s.imageType == IMC_PALETTE) {
        b.values[3] = cell;
        std::snprintf(statement, sizeof statement, "VtPalSetPaletteBrush(%d, %d)", first, cell);
    } else if (IsColourType(s.imageType)) {
        // Cell 200 of an unedited cube is 219, 73, 0, which for the foreground is recorded as
        // VtPalSetRGBBrush(1, 219, 73, 0).
        const Rgb c = s.cube[size_t(cell)];
        b.values[0] = c.red;
        b.values[1] = c.green;
        b.values[2] = c.blue;
        std::snprintf(statement, sizeof statement, "VtPalSetRGBBrush(%d, %d, %d, %d)", first, c.red, c.green, c.blue);
    } else {
        b.values[4] = cell;
        std::snprintf(statement, sizeof statement, "VtPalSetGrayBrush(%d, %d)", first, cell);
    }
    // The old cell is kept because both cells need repainting: one loses the mark and the other
    // gains it.
    const int old = s.cell[size_t(which)];
    s.cell[size_t(which)] = cell;
    RedrawCell(s, old);
    RedrawCell(s, cell);
    // Without apply the choice stays in PickState: no brush is sent, and nothing is recorded even
    // if record is set.
    if (s.apply) {
        sendBrush(s, which);
        if (record)
            pfx::Record(s.main, statement, MACRO_KIND_RESULT);
    }
    redrawSwatchesAndText(s);
}

void EditSelected(PickState& s)
{
    const int which = s.selected;
    Brush& b = s.brush[size_t(which)];
    const int cell = s.cell[size_t(which)];
    // A palette edit starts from the entry of the marked cell, a colour edit from the brush itself
    // and not from its nearest cell.
    Rgb colour = s.imageType == IMC_PALETTE ? CellColour(s, cell) : Rgb {b.red(), b.green(), b.blue()};
    uint8_t bgr[3] = {uint8_t(colour.blue), uint8_t(colour.green), uint8_t(colour.red)};
    s.editing = true;
    // The program waits for the editor as for any modal dialog of its own:
    // a close that nobody answers (a stop signal) then ends the editor as
    // Escape would, instead of being refused while it is open.
    const bool mainEnabled = s.main && IsWindowEnabled(s.main);
    if (mainEnabled)
        EnableWindow(s.main, FALSE);
    const int answer = EditColour(s.dialog, s.main, bgr);
    // Enabled again only if it was disabled here, so a main window that was already disabled stays
    // that way.
    if (mainEnabled)
        EnableWindow(s.main, TRUE);
    s.editing = false;
    if (answer != 1)
        return;
    colour = Rgb {bgr[2], bgr[1], bgr[0]};
    char statement[96] = {};
    if (s.imageType == IMC_PALETTE) {
        // The entry is changed in the local copy, which the grid paints from, and the whole
        // palette is then written to the image.
        s.palette[size_t(3 * cell)] = uint8_t(colour.red);
        s.palette[size_t(3 * cell + 1)] = uint8_t(colour.green);
        s.palette[size_t(3 * cell + 2)] = uint8_t(colour.blue);
        if (s.image >= 0)
            CorImgControl(s.image, COR_CTL_SET_PALETTE, 0, 0, s.palette.data());
        // A new palette entry changes the look of each pixel that uses it, so the image has to be
        // redrawn as well as this dialog.
        pfx::Request(s.main, REQ_REDRAW_WINDOW, 0);
        if (HWND active = pfx::ActiveWindow(s.main))
            InvalidateRect(active, nullptr, FALSE);
        std::snprintf(statement, sizeof statement, "VtPalSetPaletteColor(%d, %d, %d, %d)", cell, colour.red,
            colour.green, colour.blue);
    } else {
        b.values[0] = colour.red;
        b.values[1] = colour.green;
        b.values[2] = colour.blue;
        // The marked cell takes over the edited colour, so the cube no longer holds only its
        // computed colours: picking this cell later gives the edited colour, and NearestCell
        // compares against it.
        s.cube[size_t(cell)] = colour;
        std::snprintf(statement, sizeof statement, "VtPalSetRGBBrush(%d, %d, %d, %d)", which == kForeground ? 1 : 0,
            colour.red, colour.green, colour.blue);
    }
    // Unlike in PickCell, this does not depend on apply. For a palette image the index in the
    // brush is the same as before, but the colour behind it is new.
    sendBrush(s, which);
    pfx::Record(s.main, statement, MACRO_KIND_RESULT);
    RedrawCell(s, cell);
    redrawSwatchesAndText(s);
}

// Reads a brush back from the main window. On a colour image the mark stays where it is and its
// cell takes the brush colour; on the others the mark moves to the cell of the new index or level,
// and both cells are repainted.
void TakeBrush(PickState& s, int which)
{
    Brush& b = s.brush[size_t(which)];
    pfx::Request(s.main, which == kForeground ? REQ_GET_FG_PAINT : REQ_GET_BG_PAINT, b.values.data());
    const int old = s.cell[size_t(which)];
    if (IsColourType(s.imageType)) {
        s.cube[size_t(old)] = Rgb {b.red(), b.green(), b.blue()};
        RedrawCell(s, old);
    } else {
        s.cell[size_t(which)] = std::clamp(s.imageType == IMC_PALETTE ? b.index() : b.grey(), 0, kCells - 1);
        RedrawCell(s, old);
        RedrawCell(s, s.cell[size_t(which)]);
    }
    redrawSwatchesAndText(s);
}

} // namespace vtpick
