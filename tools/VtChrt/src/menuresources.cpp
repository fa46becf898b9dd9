// The library's menus and toolbars: the export menu (312) with its toolbar
// (313) and the chart-type menu (315) with its toolbar (314); the toolbar
// pictures are 16-colour bitmaps drawn here at load time, 24 x 24 each.
#include "iconmenu.h"

#include <cstring>
#include <string>
#include <vector>

namespace chrt {

namespace {

// A menu template in the standard layout, written item by item.
struct TemplateWriter {
    // The first four bytes are the template header: version 0 and no extra bytes before the first
    // item, so the calls below can append entries straight after it.
    std::vector<uint8_t> bytes {0, 0, 0, 0};
    void word(unsigned w)
    {
        // Low byte first, as the template format wants it; bits above the low 16 are dropped.
        bytes.push_back(uint8_t(w & 0xFF));
        bytes.push_back(uint8_t((w >> 8) & 0xFF));
    }
    void text(const char16_t* t)
    {
        // Writes the UTF-16 units and then a zero word. The next entry starts right after that
        // terminator, so it is needed even for an empty text.
        for (; *t; ++t)
            word(*t);
        word(0);
    }
    void popup(const char16_t* t, bool last)
    {
        // A popup entry has no command word, unlike item(). The entries written after it belong to
        // the popup until one carries MF_END; `last` here refers to the popup's own level.
        word(MF_POPUP | (last ? MF_END : 0));
        text(t);
    }
    void item(unsigned command, const char16_t* t, bool last)
    {
        word(last ? MF_END : 0);
        word(command);
        text(t);
    }
};

constexpr int kCell = 24;

// Indexes of the standard 16-colour palette.
enum : uint8_t { kBlack = 0, kGreen = 2, kNavy = 4, kGrey = 8, kRed = 9, kSilver = 7, kBlue = 12, kWhite = 15 };
// Stored red, green, blue; file() reverses the order when it writes the colour table.
constexpr uint8_t kPalette[16][3] = {{0, 0, 0}, {128, 0, 0}, {0, 128, 0}, {128, 128, 0}, {0, 0, 128}, {128, 0, 128},
    {0, 128, 128}, {192, 192, 192}, {128, 128, 128}, {255, 0, 0}, {0, 255, 0}, {255, 255, 0}, {0, 0, 255},
    {255, 0, 255}, {0, 255, 255}, {255, 255, 255}};

// One strip of pictures side by side, as palette indexes.
struct Strip {
    int count;
    // Row by row across the whole strip, so one row is count * 24 pixels and neighbouring pictures
    // share it.
    std::vector<uint8_t> px;
    explicit Strip(int n)
        : count(n)
        , px(size_t(n) * kCell * kCell, kSilver)
    {
    }
    void set(int image, int x, int y, uint8_t c)
    {
        // Clips to the picture's own cell: without this, x = 24 would paint column 0 of the next
        // picture. The image index itself is not checked, so callers must keep it below count.
        if (x >= 0 && x < kCell && y >= 0 && y < kCell)
            px[size_t(y) * size_t(count * kCell) + size_t(image * kCell + x)] = c;
    }
    void box(int image, int x0, int y0, int x1, int y1, uint8_t c)
    {
        // Both corners are included; a box with x1 < x0 or y1 < y0 draws nothing.
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x)
                set(image, x, y, c);
    }
    void line(int image, int x0, int y0, int x1, int y1, uint8_t c)
    {
        // One pixel per step along the longer direction, with the other coordinate truncated. From
        // (2, 20) to (6, 15) there are 5 steps, and step 2 lands on (3, 18). A single point has 0
        // steps, hence the divisor of 1 below.
        const int steps = std::max(std::abs(x1 - x0), std::abs(y1 - y0));
        for (int i = 0; i <= steps; ++i)
            set(image, x0 + (x1 - x0) * i / (steps ? steps : 1), y0 + (y1 - y0) * i / (steps ? steps : 1), c);
    }
    void axes(int image, bool threeD)
    {
        if (threeD) { // the back walls of a box seen from the side
            line(image, 6, 2, 6, 15, kGrey);
            line(image, 6, 15, 21, 15, kGrey);
            line(image, 2, 20, 6, 15, kGrey);
        }
        // Drawn after the grey walls so that black wins at the shared corner (2, 20).
        line(image, 2, 3, 2, 20, kBlack);
        line(image, 2, 20, 21, 20, kBlack);
    }
    // The bytes of a 4-bit bitmap file of the strip.
    std::vector<uint8_t> file() const
    {
        const int width = count * kCell;
        // Bitmap rows are padded to whole 4-byte units: 24 pixels take 12 bytes, 144 pixels take
        // 72.
        const size_t stride = size_t((width * 4 + 31) / 32 * 4);
        // File header, info header and 16 palette entries of 4 bytes: the pixels begin at byte
        // 118.
        const size_t offBits = 14 + 40 + 64;
        // The zero fill matters twice: header fields not set below stay 0, which includes "no
        // compression", and the pixels are later merged in with OR.
        std::vector<uint8_t> f(offBits + stride * kCell, 0);
        auto put32 = [&f](size_t at, uint32_t v) {
            for (int i = 0; i < 4; ++i)
                f[at + size_t(i)] = uint8_t(v >> (8 * i));
        };
        f[0] = 'B';
        f[1] = 'M';
        put32(2, uint32_t(f.size()));
        put32(10, uint32_t(offBits));
        put32(14, 40);
        put32(18, uint32_t(width));
        put32(22, kCell);
        // One plane and 4 bits per pixel; both are 16-bit fields whose high bytes stay zero.
        f[26] = 1;
        f[28] = 4;
        for (int i = 0; i < 16; ++i) {
            // Blue, green, red, with the fourth byte of the entry left at 0.
            f[54 + size_t(i) * 4] = kPalette[i][2];
            f[55 + size_t(i) * 4] = kPalette[i][1];
            f[56 + size_t(i) * 4] = kPalette[i][0];
        }
        for (int y = 0; y < kCell; ++y) { // rows bottom up
            // A positive height means the last picture row comes first in the file, so y = 0 goes
            // to the final stride.
            uint8_t* row = f.data() + offBits + stride * size_t(kCell - 1 - y);
            for (int x = 0; x < width; ++x) {
                const uint8_t c = px[size_t(y) * size_t(width) + size_t(x)];
                // Two pixels share a byte, the left one in the high half.
                row[x / 2] |= (x % 2) ? c : uint8_t(c << 4);
            }
        }
        return f;
    }
};

// Plot, area and bar pictures, 2D then 3D.
Strip chartTypePictures()
{
    Strip s(6);
    for (int d = 0; d < 2; ++d) {
        const bool threeD = d == 1;
        // Pictures 0 to 2 are the flat ones and 3 to 5 the 3D ones, the same order as
        // kTypeButtons; change both together.
        const int plot = 3 * d, area = plot + 1, bar = plot + 2;
        s.axes(plot, threeD);
        const int xs[] = {4, 8, 12, 16, 20}, ys[] = {16, 10, 13, 6, 8};
        for (int i = 0; i < 4; ++i)
            s.line(plot, xs[i], ys[i], xs[i + 1], ys[i + 1], kBlue);
        // Markers of 3 x 3 pixels, painted after the line so they lie on top of it.
        for (int i = 0; i < 5; ++i)
            s.box(plot, xs[i] - 1, ys[i] - 1, xs[i] + 1, ys[i] + 1, kRed);
        s.axes(area, threeD);
        for (int x = 3; x <= 21; ++x) {
            // A rising edge with a 2-pixel bump in every other group of four columns, all in
            // integer division: x = 3 gives 16, x = 4 gives 14, x = 8 gives 15.
            const int top = 17 - (x * 7) / 21 - ((x / 4) % 2) * 2;
            s.box(area, x, top, x, 19, kGreen);
            s.set(area, x, top, kNavy);
        }
        s.axes(bar, threeD);
        const uint8_t colours[] = {kRed, kBlue, kGreen};
        const int heights[] = {10, 15, 7};
        for (int i = 0; i < 3; ++i) {
            const int x0 = 4 + i * 6;
            // Bars are 4 pixels wide at a pitch of 6, standing on row 19 just above the axis; the
            // last one covers columns 16 to 19.
            s.box(bar, x0, 19 - heights[i], x0 + 3, 19, colours[i]);
            if (threeD) {
                s.line(bar, x0 + 1, 18 - heights[i], x0 + 4, 18 - heights[i], kBlack);
                s.line(bar, x0 + 4, 18 - heights[i], x0 + 4, 18, kBlack);
            }
        }
    }
    return s;
}

// A table with an arrow leaving it.
Strip exportPictures()
{
    Strip s(1);
    s.box(0, 2, 3, 15, 20, kWhite);
    for (int y = 3; y <= 20; y += 4)
        s.line(0, 2, y, 15, y, kBlack);
    s.line(0, 2, 3, 2, 20, kBlack);
    s.line(0, 8, 3, 8, 20, kBlack);
    s.line(0, 15, 3, 15, 20, kBlack);
    s.box(0, 12, 11, 19, 12, kBlue);
    // Columns 19 down to 16, each losing a pixel at both ends: rows 8 to 15, then 9 to 14, 10 to
    // 13 and 11 to 12.
    for (int k = 0; k < 4; ++k)
        s.line(0, 19 - k, 8 + k, 19 - k, 15 - k, kBlue);
    s.set(0, 22, 11, kBlue);
    s.line(0, 20, 9, 20, 14, kBlue);
    s.line(0, 21, 10, 21, 13, kBlue);
    return s;
}

// Only its address is used here, passed alike to all six registrations.
const int kAnchor = 0;

} // namespace

void RegisterMenuResources()
{
    TemplateWriter exportMenu;
    // The popup is the sole top-level entry, so it carries the end mark itself; the item after it
    // needs its own to close the popup.
    exportMenu.popup(u"Export Options", true);
    exportMenu.item(40004, u"データ転送のオプション(&O)...", true);
    vtsysRegisterMenuTemplate(&kAnchor, kExportMenuId, exportMenu.bytes.data(), exportMenu.bytes.size());

    TemplateWriter types;
    types.popup(u"ChartTypesPlot", true);
    types.item(40016, u"Plot 2D", false);
    types.item(40015, u"Area 2D", false);
    types.item(40014, u"Bar 2D", false);
    types.item(40013, u"Plot 3D", false);
    types.item(40011, u"Area 3D", false);
    types.item(40012, u"Bar 3D", true);
    vtsysRegisterMenuTemplate(&kAnchor, kChartTypesMenuId, types.bytes.data(), types.bytes.size());

    static const UINT kExportButtons[] = {40004};
    // Same order as the menu items above. The command numbers do not run in sequence for the 3D
    // types, so don't sort them.
    static const UINT kTypeButtons[] = {40016, 40015, 40014, 40013, 40011, 40012};
    const VtToolbarResource exportBar {kCell, kCell, kExportButtons, 1};
    const VtToolbarResource typeBar {kCell, kCell, kTypeButtons, 6};
    vtsysRegisterToolbarResource(&kAnchor, kExportToolbarId, &exportBar);
    vtsysRegisterToolbarResource(&kAnchor, kChartTypesToolbarId, &typeBar);
    // The bitmap bytes are locals, so the pointers passed below hold only until this function
    // returns; the button arrays are static and outlive it.
    const std::vector<uint8_t> exportFile = exportPictures().file();
    const std::vector<uint8_t> typeFile = chartTypePictures().file();
    vtsysRegisterBitmapResource(&kAnchor, kExportToolbarId, exportFile.data(), exportFile.size());
    vtsysRegisterBitmapResource(&kAnchor, kChartTypesToolbarId, typeFile.data(), typeFile.size());
}

namespace {
struct Registrar {
    // Runs during static initialisation, so the registration calls must already work at that
    // point.
    Registrar() { RegisterMenuResources(); }
} registrar;
} // namespace

} // namespace chrt
