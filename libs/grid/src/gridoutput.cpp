// Output of a grid as tab-separated text (into a file, or a memory block)
// and as a metafile picture, and both on the clipboard.
#include "gridstate.h"
#include "ksgrid32.h"
#include "vtutil/errors.h"
#include "vtutil/files.h"

#include <vtbase/text.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr size_t kFileChunk = 64 * 1024; // bytes gathered before a write

// Appends a field: as it is, or (padded) made exactly `width` display
// columns wide (one for an ASCII or half-width katakana character, two for
// any other, as fixed-width text lays them out): a shorter text
// right-aligned behind spaces, a longer one cut after its last whole
// character that fits, the columns it leaves becoming leading spaces.
void appendField(std::string& line, const std::string& text, int width, bool pad)
{
    if (!pad) {
        line += text;
        return;
    }
    const size_t w = static_cast<size_t>(std::max(width, 0));
    size_t bytes = 0;
    const size_t columns = vtbase::textColumns(text, &bytes, w);
    line.append(w - columns, ' ');
    line.append(text, 0, bytes);
}

// Ends a line: its last tab becomes carriage return and line feed.
void endLine(std::string& out)
{
    if (!out.empty() && out.back() == '\t')
        out.pop_back();
    out += "\r\n";
}

// One row's line: the row title (unless left out) and every cell.
void appendRow(ksgrid::GridState& grid, int row, bool rowTitles, bool pad, bool comma, std::string& out)
{
    if (rowTitles) {
        appendField(out, ksgrid::rowTitle(grid, row), grid.rowTitleWidth, pad);
        out += '\t';
    }
    for (int c = 0; c < grid.columns; ++c) {
        appendField(out, ksgrid::cellText(grid, row, c, comma), grid.cellWidth, pad);
        out += '\t';
    }
    endLine(out);
}

// Writes the grid's text into `out`, handing it to `flush` whenever it
// holds `chunk` bytes or more and once at the end; false when a flush
// failed (the owner is still told that every part it was told of ended).
template<typename Flush>
bool writeGridText(ksgrid::GridState& grid, LONG flags, std::string& out, size_t chunk, Flush flush)
{
    const bool rowTitles = !(flags & GRID_SAVE_NO_ROW_TITLES);
    const bool pad = !(flags & GRID_SAVE_NO_PADDING);
    const bool comma = (flags & GRID_SAVE_DECIMAL_COMMA) != 0;
    bool ok = true;

    if (!(flags & GRID_SAVE_NO_TITLES)) {
        ksgrid::beginPart(grid, GRID_PART_COLUMN_TITLES);
        std::vector<std::string> titles;
        titles.reserve(static_cast<size_t>(std::max(grid.columns, 0)));
        for (int c = 0; c < grid.columns; ++c)
            titles.push_back(ksgrid::columnTitle(grid, c));
        const std::string caption = (flags & GRID_SAVE_NO_CAPTION) || !grid.caption ? std::string() : *grid.caption;
        for (int h = 0; h <= std::max(grid.extraTitleLines, 0); ++h) {
            if (rowTitles) {
                appendField(out, ksgrid::lineOf(caption, h), grid.rowTitleWidth, pad);
                out += '\t';
            }
            for (const std::string& title : titles) {
                appendField(out, ksgrid::lineOf(title, h), grid.cellWidth, pad);
                out += '\t';
            }
            endLine(out);
        }
        ksgrid::endPart(grid, GRID_PART_COLUMN_TITLES);
    }

    int firstRow = 0;
    if (flags & GRID_SAVE_ASK_FIRST_ROW) {
        GridRequest request = ksgrid::makeRequest(grid, GRQ_FIRST_SAVE_ROW, 0, 0);
        request.rowData = 0;
        ksgrid::ask(grid, request);
        firstRow = std::clamp(request.rowData, 0, std::max(grid.rows, 0));
    }

    if (rowTitles)
        ksgrid::beginPart(grid, GRID_PART_ROW_TITLES);
    ksgrid::beginPart(grid, GRID_PART_CELLS);
    for (int r = firstRow; r < grid.rows && ok; ++r) {
        appendRow(grid, r, rowTitles, pad, comma, out);
        if (out.size() >= chunk)
            ok = flush(out);
    }
    if (rowTitles)
        ksgrid::endPart(grid, GRID_PART_ROW_TITLES);
    ksgrid::endPart(grid, GRID_PART_CELLS);
    return ok && flush(out);
}

HGLOBAL textBlock(ksgrid::GridState& grid, LONG flags)
{
    std::string text, pending;
    writeGridText(grid, flags, pending, kFileChunk, [&text](std::string& part) {
        text += part;
        part.clear();
        return true;
    });
    if (text.empty())
        return nullptr;
    return KsTextBlock(text.data(), static_cast<DWORD>(text.size()), GMEM_MOVEABLE | GMEM_ZEROINIT, 1);
}

// Text placed 4 units left of the box's right edge and 3 below its top,
// clipped to the box.
void boxText(HDC dc, const RECT& box, const std::string& text, int top)
{
    ExtTextOut(dc, box.right - 4, top + 3, ETO_CLIPPED, &box, text.c_str(), static_cast<UINT>(text.size()), nullptr);
}

void box(HDC dc, const RECT& r)
{
    Rectangle(dc, r.left, r.top, r.right + 1, r.bottom + 1);
}

HGLOBAL pictureBlock(ksgrid::GridState& grid)
{
    HDC dc = CreateMetaFile(nullptr);
    if (!dc)
        return nullptr;
    HFONT font = CreateFont(-7, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, static_cast<DWORD>(GetSystemCharset()),
        OUT_TT_ONLY_PRECIS, CLIP_DEFAULT_PRECIS, DRAFT_QUALITY, VARIABLE_PITCH | FF_SWISS, "MS Sans Serif");

    const int titleLines = std::max(grid.extraTitleLines, 0) + 1;
    const int w0 = std::max(grid.rowTitleWidthPx, 0);
    const int cw = std::max(grid.columnWidthPx, 1);
    const int rh = std::max(grid.rowHeightPx, 1);
    const int th = std::max(grid.titleHeightPx, 1);
    const int band = std::max(th / titleLines, 1);
    const int columns = std::max(grid.columns, 0);
    const int rows = std::max(grid.rows, 0);
    // Each column as wide as the grid shows it (its own width when it has
    // one), from column 0 on.
    auto left = [&](int c) { return w0 + (grid.hasOwnWidths() ? grid.columnOffset(c) : c * cw); };
    const int W = left(columns);
    const int H = th + rows * rh;

    SetWindowOrgEx(dc, 0, 0, nullptr);
    SetWindowExtEx(dc, W + 1, H + 1, nullptr);
    HGDIOBJ oldFont = font ? SelectObject(dc, font) : nullptr;
    SelectObject(dc, GetStockObject(WHITE_BRUSH));
    SelectObject(dc, GetStockObject(BLACK_PEN));
    Rectangle(dc, 0, 0, W + 1, H + 1);
    SelectObject(dc, GetStockObject(HOLLOW_BRUSH));
    SetTextColor(dc, RGB(0, 0, 0));
    SetBkMode(dc, TRANSPARENT);
    SetTextAlign(dc, TA_RIGHT);

    // The corner with the caption, as the owner gives it for painting.
    ksgrid::beginPart(grid, GRID_PART_CAPTION);
    GridRequest request = ksgrid::makeRequest(grid, GRQ_CAPTION, grid.firstRow, 0);
    request.width = grid.rowTitleWidth;
    const std::string caption = grid.caption.value_or(std::string());
    std::snprintf(request.text, sizeof request.text, "%s", caption.c_str());
    ksgrid::ask(grid, request);
    request.text[sizeof request.text - 1] = '\0';
    const std::string shownCaption = request.text;
    ksgrid::endPart(grid, GRID_PART_CAPTION);
    const RECT corner {0, 0, w0, th};
    box(dc, corner);
    for (int h = 0; h < titleLines; ++h)
        boxText(dc, corner, ksgrid::lineOf(shownCaption, h), h * band);

    ksgrid::beginPart(grid, GRID_PART_COLUMN_TITLES);
    for (int c = 0; c < columns; ++c) {
        const RECT r {left(c), 0, left(c + 1), th};
        box(dc, r);
        const std::string title = ksgrid::columnTitle(grid, c);
        for (int h = 0; h < titleLines; ++h)
            boxText(dc, r, ksgrid::lineOf(title, h), h * band);
    }
    ksgrid::endPart(grid, GRID_PART_COLUMN_TITLES);

    ksgrid::beginPart(grid, GRID_PART_ROW_TITLES);
    for (int r = 0; r < rows; ++r) {
        const RECT b {0, th + r * rh, w0, th + (r + 1) * rh};
        box(dc, b);
        boxText(dc, b, ksgrid::rowTitle(grid, r), b.top);
    }
    ksgrid::endPart(grid, GRID_PART_ROW_TITLES);

    ksgrid::beginPart(grid, GRID_PART_CELLS);
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c) {
            const RECT b {left(c), th + r * rh, left(c + 1), th + (r + 1) * rh};
            box(dc, b);
            boxText(dc, b, ksgrid::cellText(grid, r, c, false), b.top);
        }
    ksgrid::endPart(grid, GRID_PART_CELLS);

    if (font) {
        SelectObject(dc, oldFont);
        DeleteObject(font);
    }
    HMETAFILE metafile = CloseMetaFile(dc);
    if (!metafile)
        return nullptr;

    HDC screen = GetDC(nullptr);
    const int dpiX = std::max(screen ? GetDeviceCaps(screen, LOGPIXELSX) : 96, 1);
    const int dpiY = std::max(screen ? GetDeviceCaps(screen, LOGPIXELSY) : 96, 1);
    if (screen)
        ReleaseDC(nullptr, screen);

    return vtsysMetaFilePicture(metafile, static_cast<LONG>(static_cast<long long>(W) * 2540 / dpiX),
        static_cast<LONG>(static_cast<long long>(H) * 2540 / dpiY));
}

void freeBlock(HGLOBAL block, bool picture)
{
    if (picture) {
        if (auto* p = static_cast<METAFILEPICT*>(GlobalLock(block))) {
            DeleteMetaFile(p->hMF);
            GlobalUnlock(block);
        }
    }
    GlobalFree(block);
}

} // namespace

// 1 when the whole text was written; 0 when the item carries no grid or a
// write failed (the file then holds what was written before the failure).
VT_EXPORT LONG GridSave(HWND item, HFILE file, LONG flags)
{
    ksgrid::GridState* grid = ksgrid::stateOf(item);
    if (!grid || file == HFILE_ERROR)
        return 0;
    try {
        std::string out;
        out.reserve(kFileChunk + 4096);
        const bool ok = writeGridText(*grid, flags, out, kFileChunk, [file](std::string& text) {
            if (text.empty())
                return true;
            const LONG n = static_cast<LONG>(text.size());
            const bool written = KsWriteFile(file, text.data(), n) == n;
            text.clear();
            return written;
        });
        return ok ? 1 : 0;
    } catch (...) {
        return 0; // out of memory
    }
}

VT_EXPORT HGLOBAL GridToHandle(HWND item, LONG flags)
{
    ksgrid::GridState* grid = ksgrid::stateOf(item);
    if (!grid)
        return nullptr;
    try {
        return flags == GRID_PICTURE ? pictureBlock(*grid) : textBlock(*grid, flags);
    } catch (...) {
        return nullptr; // out of memory
    }
}

// 1 when the text or picture is on the clipboard; 0 when nothing was
// rendered or the clipboard could not take it (the block is then freed).
VT_EXPORT LONG GridToClipboard(HWND item, LONG flags)
{
    const bool picture = flags == GRID_PICTURE;
    HGLOBAL block = GridToHandle(item, flags);
    if (!block)
        return 0;
    if (!OpenClipboard(item)) {
        freeBlock(block, picture);
        return 0;
    }
    EmptyClipboard();
    const bool placed = SetClipboardData(picture ? CF_METAFILEPICT : CF_TEXT, block) != nullptr;
    CloseClipboard();
    if (!placed) {
        freeBlock(block, picture);
        return 0;
    }
    return 1;
}
