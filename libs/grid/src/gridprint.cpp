// Printing of grids and of the output text window.  One print runs at a
// time: the cancel flag and the printing dialog are shared by both kinds,
// by AbortProc (the job's abort procedure, which keeps the dialog's
// messages flowing) and by PrintDlgProc (any command cancels).
#include "gridprintlayout.h"
#include "gridstate.h"
#include "ksgrid32.h"
#include "vtutil/errors.h"
#include "vtutil/placement.h"
#include "vtutil/timeprint.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr int kPrintDialogId = 600;
constexpr int kPrintDialogText = 601;
constexpr UINT kDocNameString = 500;
constexpr UINT kPageLabelString = 504;
constexpr size_t kDocNameMax = 31;

std::atomic<bool> g_printCancelled {false};
HWND g_printDialog = nullptr;

HINSTANCE ownModule()
{
    return vtsysModuleFromAddress(reinterpret_cast<const void*>(&GridPrint));
}

const VtStringEntry kPrintStrings[] = {
    {kDocNameString, "VTWIN - "},
    {kPageLabelString, "ﾍﾟｰｼﾞ %d:%d  (全 %d:%d ページ中)"},
};

// The library's texts are there from the moment it is loaded.
const bool g_stringsRegistered = [] {
    vtsysRegisterStringTable(
        reinterpret_cast<const void*>(&GridPrint), kPrintStrings, sizeof kPrintStrings / sizeof kPrintStrings[0]);
    return true;
}();

std::string loadText(UINT id)
{
    char buffer[256] = "";
    LoadString(ownModule(), id, buffer, sizeof buffer);
    return buffer;
}

const VtDlgItem kPrintDialogItems[] = {
    {kPrintDialogText, "STATIC", "印刷中です...", WS_VISIBLE | SS_CENTER, 0, 8, 8, 144, 20},
    {IDCANCEL, "BUTTON", "キャンセル", WS_VISIBLE | BS_DEFPUSHBUTTON | WS_TABSTOP, 0, 55, 34, 50, 14},
};

const VtDlgTemplate kPrintDialog = {
    nullptr,
    kPrintDialogId,
    "印刷",
    WS_POPUP | WS_CAPTION | DS_MODALFRAME, // shown once placed
    0,
    0,
    160,
    54,
    kPrintDialogItems,
    static_cast<int>(sizeof kPrintDialogItems / sizeof kPrintDialogItems[0]),
    "MS Sans Serif",
    8,
};

// Our own references go to these, not to the exported names, which the
// utility library exports as well.
BOOL CALLBACK printAbortProc(HDC, int)
{
    MSG msg;
    while (!g_printCancelled && PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (!g_printDialog || !IsDialogMessage(g_printDialog, &msg)) {
            TranslateMessage(&msg);
            DispatchMessage(&msg);
        }
    }
    return g_printCancelled ? FALSE : TRUE;
}

INT_PTR CALLBACK printDialogProc(HWND, UINT message, WPARAM, LPARAM)
{
    if (message == WM_COMMAND) {
        g_printCancelled = true;
        return 1;
    }
    return 0;
}

// The system GUI font at the same point size on the printer.
HFONT createPrinterFont(HDC dc)
{
    LOGFONT gui {};
    GetObject(GetStockObject(DEFAULT_GUI_FONT), sizeof gui, &gui);
    const int height = gui.lfHeight * GetDeviceCaps(dc, LOGPIXELSY) / 72;
    return CreateFont(height, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, static_cast<DWORD>(GetSystemCharset()),
        OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, gui.lfPitchAndFamily, gui.lfFaceName);
}

// A print job on a printer device with the printing dialog shown and the
// owner disabled; everything is given back, on every path, when it ends.
class PrintJob {
public:
    PrintJob(HDC dc, HWND owner, HWND dialogParent)
        : m_dc(dc)
        , m_owner(owner)
    {
        m_ownerWasEnabled = m_owner && IsWindowEnabled(m_owner);
        // Owned by the top-level window the grid or text sits in (as the
        // system does with a child given as owner), so that it stays above
        // that window while the window is disabled.
        HWND root = dialogParent ? GetAncestor(dialogParent, GA_ROOT) : nullptr;
        g_printDialog
            = CreateDialogIndirectParam(ownModule(), &kPrintDialog, root ? root : dialogParent, printDialogProc, 0);
        if (g_printDialog) {
            CenterDlgBox(g_printDialog, m_owner ? m_owner : dialogParent);
            ShowWindow(g_printDialog, SW_SHOW);
        }
        if (m_owner)
            EnableWindow(m_owner, FALSE);
        SetAbortProc(m_dc, printAbortProc);
    }
    PrintJob(const PrintJob&) = delete;
    PrintJob& operator=(const PrintJob&) = delete;
    ~PrintJob()
    {
        if (m_started && !m_ended)
            AbortDoc(m_dc);
        if (m_owner && m_ownerWasEnabled)
            EnableWindow(m_owner, TRUE);
        if (g_printDialog) {
            DestroyWindow(g_printDialog);
            g_printDialog = nullptr;
        }
        if (m_font) {
            SelectObject(m_dc, m_previousFont);
            DeleteObject(m_font);
        }
        DeleteDC(m_dc);
        // The utility library prints text with abort and dialog procedures
        // of the same names, which ours may stand in for: a cancel of this
        // job must not stop the next print of either library.
        g_printCancelled = false;
    }

    bool useFont(HFONT font)
    {
        if (!font)
            return false;
        m_font = font;
        m_previousFont = SelectObject(m_dc, font);
        return true;
    }
    bool start(const std::string& docName, const char* dataType)
    {
        DOCINFO info {};
        info.cbSize = sizeof info;
        info.lpszDocName = docName.c_str();
        info.lpszDatatype = dataType;
        m_started = StartDoc(m_dc, &info) > 0;
        return m_started;
    }
    bool startPage() { return !g_printCancelled && StartPage(m_dc) > 0; }
    // A page that cannot be ended cancels the job.
    bool endPage()
    {
        if (EndPage(m_dc) <= 0) {
            g_printCancelled = true;
            return false;
        }
        return printAbortProc(m_dc, 0) != FALSE;
    }
    // Ends the document; false when the job was cancelled or failed.
    bool finish()
    {
        if (!m_started || g_printCancelled)
            return false;
        m_ended = EndDoc(m_dc) > 0;
        return m_ended;
    }
    HDC dc() const { return m_dc; }

private:
    HDC m_dc;
    HWND m_owner;
    bool m_ownerWasEnabled = false;
    bool m_started = false;
    bool m_ended = false;
    HFONT m_font = nullptr;
    HGDIOBJ m_previousFont = nullptr;
};

void drawCentred(HDC dc, const std::string& text, int left, int top, int right, int bottom)
{
    RECT box {left, top, right, bottom};
    DrawText(
        dc, text.c_str(), static_cast<int>(text.size()), &box, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
}

// Boxes of neighbouring cells share their edges.
void drawBox(HDC dc, int left, int top, int right, int bottom)
{
    Rectangle(dc, left, top, right + 1, bottom + 1);
}

struct GridPageMetrics {
    int rowTitleWidth;             // P0
    std::vector<int> columnWidths; // Pc of each column, 0 for one not printed
    int lineHeight;                // Ph
};

// One printed page: the label, the title lines and the rows [firstRow,
// endRow) of the page's columns.
void printGridPage(ksgrid::GridState& grid, HDC dc, const GridPageMetrics& m, int columnPages, int rowPages,
    int columnPage, int rowPage, int firstRow, int endRow, const std::vector<int>& columns)
{
    const int titleLines = std::max(grid.extraTitleLines, 0);
    const int Ph = m.lineHeight;
    // Each column's left edge on the page, and the right edge of the last.
    std::vector<int> left {m.rowTitleWidth};
    for (int c : columns)
        left.push_back(left.back() + m.columnWidths[static_cast<size_t>(c)]);
    const size_t shown = columns.size();

    ksgrid::beginPart(grid, GRID_PART_COLUMN_TITLES);
    char label[256];
    std::snprintf(
        label, sizeof label, loadText(kPageLabelString).c_str(), columnPage + 1, rowPage + 1, columnPages, rowPages);
    RECT labelBox {0, 0, left.back(), Ph};
    DrawText(dc, label, -1, &labelBox, DT_RIGHT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);

    const std::string caption = grid.caption.value_or(std::string());
    std::vector<std::string> titles;
    titles.reserve(shown);
    for (int c : columns)
        titles.push_back(ksgrid::columnTitle(grid, c));
    for (int h = 0; h <= titleLines; ++h) {
        const int top = Ph * (1 + h);
        drawCentred(dc, ksgrid::lineOf(caption, h), 0, top, m.rowTitleWidth, top + Ph);
        for (size_t j = 0; j < shown; ++j)
            drawCentred(dc, ksgrid::lineOf(titles[j], h), left[j], top, left[j + 1], top + Ph);
    }
    ksgrid::endPart(grid, GRID_PART_COLUMN_TITLES);
    const int titleBottom = Ph * (titleLines + 2);
    drawBox(dc, 0, Ph, m.rowTitleWidth, titleBottom);
    for (size_t j = 0; j < shown; ++j)
        drawBox(dc, left[j], Ph, left[j + 1], titleBottom);

    for (int r = firstRow; r < endRow; ++r) {
        const int top = titleBottom + (r - firstRow) * Ph;
        ksgrid::beginPart(grid, GRID_PART_ROW_TITLES);
        ksgrid::beginPart(grid, GRID_PART_CELLS);
        drawCentred(dc, ksgrid::rowTitle(grid, r), 0, top, m.rowTitleWidth, top + Ph);
        drawBox(dc, 0, top, m.rowTitleWidth, top + Ph);
        for (size_t j = 0; j < shown; ++j) {
            drawCentred(dc, ksgrid::cellText(grid, r, columns[j], false), left[j], top, left[j + 1], top + Ph);
            drawBox(dc, left[j], top, left[j + 1], top + Ph);
        }
        ksgrid::endPart(grid, GRID_PART_ROW_TITLES);
        ksgrid::endPart(grid, GRID_PART_CELLS);
    }
}

// The width on screen of a digit in the grid's font, as its layout takes it.
int screenDigitWidth(const ksgrid::GridState& grid)
{
    HDC dc = GetDC(grid.item);
    if (!dc)
        return 1;
    HGDIOBJ old = SelectObject(dc, grid.font);
    SIZE digits {};
    GetTextExtentPoint32(dc, "00000", 5, &digits);
    SelectObject(dc, old);
    ReleaseDC(grid.item, dc);
    return std::max<int>(1, digits.cx / 5);
}

// Prints every page; false when the job was cancelled or a page failed.
bool printGridPages(ksgrid::GridState& grid, PrintJob& job)
{
    HDC dc = job.dc();
    TEXTMETRIC tm {};
    if (!GetTextMetrics(dc, &tm))
        return false;
    const int c = std::max<int>(tm.tmAveCharWidth, 1);
    GridPageMetrics m {};
    m.rowTitleWidth = c * (std::max(grid.rowTitleWidth, 0) + 5);
    const int Pc = c * (std::max(grid.cellWidth, 0) + 5);
    m.lineHeight = std::max<int>(tm.tmInternalLeading + tm.tmHeight * 3 / 2, 1);
    const int pageWidth = GetDeviceCaps(dc, HORZRES);
    const ksgrid::PrintLayout layout = ksgrid::printLayout(pageWidth, GetDeviceCaps(dc, VERTRES), m.rowTitleWidth, Pc,
        m.lineHeight, grid.columns, grid.rows, grid.extraTitleLines);

    std::vector<std::vector<int>> columnPages;
    if (grid.hasOwnWidths()) {
        // As many characters as the column shows on screen (less the 14
        // pixels of its margins), and 5 more as every printed column has;
        // a hidden column is not printed.
        const int digit = screenDigitWidth(grid);
        for (int column = 0; column < grid.columns; ++column) {
            const int characters = std::max(0, grid.widthOf(column) - 14 + digit / 2) / digit;
            m.columnWidths.push_back(grid.columnHidden(column) ? 0 : c * (characters + 5));
        }
        columnPages = ksgrid::columnPagesByWidth(m.columnWidths, pageWidth - m.rowTitleWidth);
    } else {
        m.columnWidths.assign(static_cast<size_t>(std::max(grid.columns, 0)), Pc);
        for (int page = 0; page < layout.columnPages; ++page) {
            std::vector<int> columns;
            for (int column = page * layout.columnsPerPage;
                 column < std::min(grid.columns, (page + 1) * layout.columnsPerPage); ++column)
                columns.push_back(column);
            columnPages.push_back(std::move(columns));
        }
    }
    const int pagesAcross = static_cast<int>(columnPages.size());

    SetTextColor(dc, RGB(0, 0, 0));
    SetBkMode(dc, TRANSPARENT);
    SelectObject(dc, GetStockObject(BLACK_PEN));
    SelectObject(dc, GetStockObject(HOLLOW_BRUSH));

    for (int rowPage = 0; rowPage < layout.rowPages; ++rowPage) {
        const int firstRow = rowPage * layout.rowsPerPage;
        const int endRow = std::min(grid.rows, firstRow + layout.rowsPerPage);
        for (int columnPage = 0; columnPage < pagesAcross; ++columnPage) {
            if (!job.startPage())
                return false;
            printGridPage(grid, dc, m, pagesAcross, layout.rowPages, columnPage, rowPage, firstRow, endRow,
                columnPages[static_cast<size_t>(columnPage)]);
            if (!job.endPage())
                return false;
        }
    }
    return true;
}

// The lines of an edit control's text ("\r\n" or "\n" between them).
std::vector<std::string> splitLines(const std::string& text)
{
    std::vector<std::string> lines;
    size_t pos = 0;
    for (;;) {
        size_t end = text.find('\n', pos);
        std::string line = text.substr(pos, end == std::string::npos ? std::string::npos : end - pos);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        lines.push_back(std::move(line));
        if (end == std::string::npos)
            break;
        pos = end + 1;
    }
    return lines;
}

bool printTextLines(PrintJob& job, const std::string& text)
{
    HDC dc = job.dc();
    SIZE cell {};
    GetTextExtentPoint32(dc, "CC", 2, &cell);
    const int lineHeight = std::max<int>(cell.cy, 1);
    const int pageHeight = GetDeviceCaps(dc, VERTRES);
    SetTextColor(dc, RGB(0, 0, 0));
    SetBkMode(dc, TRANSPARENT);
    if (!job.startPage())
        return false;
    int y = 0;
    if (!text.empty()) {
        for (const std::string& line : splitLines(text)) {
            // A line taller than the page still gets a page of its own.
            if (y > 0 && y + lineHeight > pageHeight) {
                if (!job.endPage() || !job.startPage())
                    return false;
                y = 0;
            }
            TabbedTextOut(dc, 0, y, line.c_str(), static_cast<int>(line.size()), 0, nullptr, 0);
            y += lineHeight;
            if (!printAbortProc(dc, 0))
                return false;
        }
    }
    return job.endPage();
}

} // namespace

VT_EXPORT BOOL CALLBACK AbortProc(HDC dc, int error)
{
    return printAbortProc(dc, error);
}

VT_EXPORT INT_PTR CALLBACK PrintDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    return printDialogProc(dialog, message, wParam, lParam);
}

// 0 when no printer was obtained (the printer dialog was cancelled); 1 when
// every page was printed; -1 when the job was cancelled or failed.
VT_EXPORT LONG GridPrintEx(HWND item, LONG mode)
{
    ksgrid::GridState* grid = ksgrid::stateOf(item);
    if (!grid)
        return 0;
    g_printCancelled = false;
    const std::string docName = loadText(kDocNameString);
    HDC dc = GetPrinterDC(item, mode != 0);
    if (!dc)
        return 0;
    try {
        PrintJob job(dc, grid->dialog, item);
        if (!job.useFont(createPrinterFont(dc)) || !job.start(docName, nullptr))
            return -1;
        const bool printed = printGridPages(*grid, job);
        return printed && job.finish() ? 1 : -1;
    } catch (...) {
        return -1; // out of memory: the job was given up
    }
}

VT_EXPORT LONG GridPrint(HWND item)
{
    return GridPrintEx(item, 1);
}

// 1 when the text was printed; 0 when no printer was chosen, the job was
// cancelled or failed, or memory ran out; -1 without a control.
VT_EXPORT LONG OutputPrint(HWND control)
{
    if (!control)
        return -1;
    try {
        g_printCancelled = false;
        const int length = GetWindowTextLength(control);
        std::string text(static_cast<size_t>(std::max(length, 0)) + 1, '\0');
        text.resize(static_cast<size_t>(std::max(GetWindowText(control, text.data(), length + 1), 0)));

        std::string docName = loadText(kDocNameString);
        if (HWND parent = GetParent(control)) {
            char title[256] = "";
            GetWindowText(parent, title, sizeof title);
            docName += title;
        }
        if (docName.size() > kDocNameMax) {
            size_t n = kDocNameMax;
            while (n > 0 && (static_cast<unsigned char>(docName[n]) & 0xC0) == 0x80)
                --n; // never half a character
            docName.resize(n);
        }

        HDC dc = GetPrinterDC(control, TRUE);
        if (!dc)
            return 0;
        PrintJob job(dc, control, control);
        if (!job.useFont(createPrinterFont(dc)) || !job.start(docName, "Text"))
            return 0;
        const bool printed = printTextLines(job, text);
        return printed && job.finish() ? 1 : 0;
    } catch (...) {
        return 0; // out of memory: the job was given up
    }
}
