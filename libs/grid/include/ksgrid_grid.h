/*
 * The grid: an existing dialog item (as a rule a static placeholder)
 * turned into a scrollable table with a corner caption, column titles of
 * one or more lines and row titles.  The table is either given as an array
 * of single-precision numbers, or the grid asks its owner for every title
 * and cell text through a GridRequest, passed to the owner callback or sent
 * to the dialog as WM_COMMAND (wParam the item id, lParam the request).
 *
 * GridRequest is a fixed 120-byte record that tools read in their own
 * code; its layout never changes.  GridDesc is handed over in-process and
 * holds native pointers.
 */
#ifndef KSGRID_GRID_H
#define KSGRID_GRID_H

#include "vtsys/windows.h"
#include "vtutil/files.h"

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define KSGRID_CLASS "KSGRIDCLASS32"

/* Cell flags (GridDesc.cellFlags). */
#define GRID_CELL_SELECT 0x04 /* cells can be selected; otherwise a click selects the row */
#define GRID_CELL_MULTI 0x20  /* selecting a cell keeps the cells already selected */
#define GRID_CELL_STATES 0x80 /* keep a state word per cell (blank, locked) */
/* Column and row flags (GridDesc.columnFlags, GridDesc.rowFlags). */
#define GRID_TITLE_DATA 0x01   /* titles are the decimal numbers of the data array */
#define GRID_SELECT 0x04       /* columns (rows) can be selected; keep a state word each */
#define GRID_MULTI 0x20        /* several may be selected at once */
#define GRID_TITLE_INDEX 0x40  /* titles are the 0-based indexes */
#define GRID_RIGHT_ALIGN 0x100 /* in rowFlags: column titles right-aligned; in columnFlags: row titles */

/* State words of cells, rows and columns. */
#define GRID_STATE_BLANK 0x02
#define GRID_STATE_LOCKED 0x08
#define GRID_STATE_SELECTED 0x10

typedef struct GridDesc {
    int columns;
    int rows;
    int cellWidth;       /* characters; also the width of column titles */
    int rowTitleWidth;   /* characters */
    const float* values; /* rows x columns, row by row; null: ask the owner */
    int cellFlags;
    const char* const* columnTitles; /* columns entries; null (or a null entry): by flags or owner */
    const int* columnData;           /* columns entries, passed back in every request */
    int columnFlags;
    const char* const* rowTitles;
    const int* rowData;
    int rowFlags;
    const char* caption; /* corner caption, lines separated by "\n"; null: none */
} GridDesc;

/* Request codes. */
#define GRQ_COLUMN_TITLE 2
#define GRQ_ROW_TITLE 3
#define GRQ_CELL 4
#define GRQ_CELL_SELECTION 5
#define GRQ_ROW_SELECTION 6
#define GRQ_PART_BEGIN 7
#define GRQ_PART_END 8
#define GRQ_CAPTION 9
#define GRQ_COLUMN_SELECTION 10
#define GRQ_FIRST_SAVE_ROW 11
/* Parts of codes 7 and 8. */
#define GRID_PART_COLUMN_TITLES 2
#define GRID_PART_ROW_TITLES 3
#define GRID_PART_CELLS 4
#define GRID_PART_CAPTION 9

#define GRID_TEXT_SIZE 68 /* a title or caption holds at most 67 characters */

#pragma pack(push, 4)
typedef struct GridRequest {
    int32_t code;
    int32_t row;
    int32_t column;
    int32_t rowData; /* code 11: the owner's answer, the first row to write */
    int32_t columnData;
    int32_t width; /* characters of the text asked for */
    int32_t state; /* codes 5, 6, 10: the new state word; codes 7, 8: the part */
    char text[GRID_TEXT_SIZE];
    double value;
    int32_t hasValue;
    int32_t background; /* colour reference, -1 default; with a symbol, the symbol's colour */
    int32_t textColor;  /* -1: the window-text colour */
    int32_t symbol;     /* 0 none, 1-18 */
} GridRequest;
#pragma pack(pop)

#ifdef __cplusplus
static_assert(sizeof(GridRequest) == 120, "GridRequest is a fixed 120-byte record");
static_assert(
    offsetof(GridRequest, text) == 28 && offsetof(GridRequest, value) == 96 && offsetof(GridRequest, symbol) == 116,
    "GridRequest field offsets are fixed");
#endif

/* The owner callback: (dialog item id, request); answers by writing into it. */
typedef void(CALLBACK* GridCallback)(int itemId, GridRequest* request);

/* Messages to the grid item. */
#define GM_LAYOUT 4305
#define GM_GETSELROWS 4306 /* wParam capacity, lParam int[]; result number stored */
#define GM_SELROWS 4307    /* wParam count (0 with null: all), lParam int[] (low 16 bits) */
#define GM_GETSTATE 4308   /* lParam: address of a pointer receiving the state */
#define GM_SCROLLTOROW 4309
#define GM_DESELROWS 4310
#define GM_SETPALETTE 4311
#define GM_SETFONT 4312 /* kept, never freed by the grid */
#define GM_SCROLLTOCOLUMN 4313
#define GM_SETCALLBACK 4314 /* null: back to WM_COMMAND */
#define GM_GETSELCOLUMNS 4315
#define GM_SELCOLUMNS 4316
#define GM_DESELCOLUMNS 4317
#define GM_GETSELCELLS 4318 /* entries: low 16 bits row, high 16 bits column */
#define GM_SELCELLS 4319    /* entries: low 16 bits row, high 16 bits column */
#define GM_DESELCELLS 4320
#define GM_LOCKCELL 4321 /* wParam 0x04 set: unlock, clear: lock; lParam row | column << 16 */
/* Widths of their own for the columns, in pixels: wParam count, lParam
 * const int[count] (values taken from 0 to 10000); count 0 gives every
 * column the one width of the description again, shared out over the
 * pane.  With widths set, columns stand side by side from the first
 * visible one, unstretched; a column past the count has the description's
 * width; a column of 3 pixels or less is hidden (clicks and line scrolls
 * pass over it) but keeps its index.  The widths stay when GridCreate
 * fills the grid again.  Result: the number of widths taken. */
#define GM_SETCOLUMNWIDTHS 4325
/* wParam capacity, lParam int[]: the columns' widths in pixels as laid
 * out; result the number stored (lParam null: the number of columns). */
#define GM_GETCOLUMNWIDTHS 4326
/* wParam row | column << 16, lParam RECT*: the cell's rectangle in the
 * item's client area; 1 when some of the cell shows, 0 when it is
 * scrolled away, hidden or out of range (only a cell in range fills the
 * rectangle). */
#define GM_GETCELLRECT 4327

VT_EXPORT HWND GridCreate(HWND dialog, int itemId, const GridDesc* desc);
VT_EXPORT void GridDestroy(HWND item);
VT_EXPORT LONG GridAddLine(HWND item, int index, const char* rowTitle, const int* rowData, const float* values);
VT_EXPORT LONG GridDeleteLine(HWND item, int index, BOOL byData);
VT_EXPORT LRESULT CALLBACK DlgGridProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
VT_EXPORT LRESULT CALLBACK DlgCellsProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

/* Output of a grid: text lines, a memory block (text or picture), the
 * clipboard, the printer. */
#define GRID_SAVE_NO_TITLES 0x01
#define GRID_SAVE_NO_ROW_TITLES 0x02
#define GRID_SAVE_NO_PADDING 0x04
#define GRID_SAVE_NO_CAPTION 0x08
#define GRID_SAVE_DECIMAL_COMMA 0x10
#define GRID_SAVE_ASK_FIRST_ROW 0x20
#define GRID_PICTURE 32 /* exactly 32: a picture in place of text */

VT_EXPORT LONG GridSave(HWND item, HFILE file, LONG flags);
VT_EXPORT HGLOBAL GridToHandle(HWND item, LONG flags);
VT_EXPORT LONG GridToClipboard(HWND item, LONG flags);
VT_EXPORT LONG GridPrintEx(HWND item, LONG mode);
VT_EXPORT LONG GridPrint(HWND item);
VT_EXPORT BOOL CALLBACK AbortProc(HDC dc, int error);
VT_EXPORT INT_PTR CALLBACK PrintDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

#ifdef __cplusplus
}
#endif

#endif /* KSGRID_GRID_H */
