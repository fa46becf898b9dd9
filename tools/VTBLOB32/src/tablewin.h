// What the tool's result windows share: the file menu (106) and its
// commands, the frame (the etched line under the menu, the minimum tracking
// size, the grid following the window), the front-window requests, the
// messages of a table that could not be written or copied, and for the
// statistics list and the cluster window their whole dialog procedure.
// Each window keeps only what differs: its grid, its statements, its titles.
// The statistics list, the cluster window, the data list, the population
// density window, the class tables and the graph windows use it.
//
// Usage (a table window):
//     const TableCommands kCommands = {&print, &save, &copy, &close, nullptr};
//     void command(HWND w, WPARAM wp, LPARAM lp) { tableCommand(w, LOWORD(wp), lp, kCommands); }
//     const TableWindowClass kClass = {&initialise, nullptr, &command, &destroyed, &frameOf};
//     INT_PTR procedure(HWND w, UINT m, WPARAM wp, LPARAM lp) { return tableDialogProcedure(kClass, w, m, wp, lp); }
// where initialise calls attachTableMenu and TableFrame::start, and
// destroyed ends with tableWindowGone.
//
// A command that a macro sends carries the macro's output flags in the low
// 16 bits of lParam; the menu sends 0 (macroFlags).
#ifndef VTBLOB32_TABLEWIN_H
#define VTBLOB32_TABLEWIN_H

#include "blob.h"
#include "vtutil/menurows.h"

#include <vtsys/winctrl.h>
#include <vtsys/winuser.h>

#include <span>
#include <string>

namespace blob {

constexpr int kTableGridId = 1068;
// The check boxes of the windows that locate an object or site: find it,
// and scroll the image window to it (only while find is checked).
constexpr int kTableFind = 3030;
constexpr int kTableScroll = 3031;

// Commands of menu 106.
enum TableCommand : UINT {
    kTablePrint = 118,
    kTableSave = 7000,
    kTableAppend = 7001,
    kTableCopyData = 7004,
    kTableCopyPicture = 7005,
    kTableTransfer = 2007,
    kTableTransferOptions = 2008,
    kTableClose = 9999,
};

// Output flags of the save statements.
enum OutputFlag : LONG {
    kOutAppend = 0x1,
    kOutStats = 0x2,
    kOutData = 0x4,
    kOutRange = 0x8,
    kOutClipboard = 0x10,
    kOutHeader = 0x100,
    kOutLegend = 0x200,
    kOutXAxis = 0x400,
    kOutYAxis = 0x800,
    kOutDde = 0x1000,
    kOutPrinter = 0x4000,
};

// The macro's output flags a command carries, 0 from the menu.
inline LONG macroFlags(LPARAM lParam)
{
    return static_cast<LONG>(lParam & 0xFFFF);
}

// A menu bar of one popup "ﾌｧｲﾙ(&F)" of the rows, null when it cannot be made.
HMENU createFileMenu(std::span<const MenuRow> rows);
// Menu 106, null when it cannot be made.
HMENU createTableMenu();
// Menu 106 on the window; the window grows by the menu bar so that the
// client area stays the template's.
void attachTableMenu(HWND window, const VtDlgTemplate& layout);
// The window grows by its menu bar until its client area is `cx` by `cy`
// dialog units high again.
void keepClientHeight(HWND window, short cx, short cy);
void detachTableMenu(HWND window);

// The smallest size the user may drag the window to: its initial client
// width and client height less 20, taken when the window opens.
struct TableFrame {
    POINT minimum {0, 0};
    void start(HWND window);
    void limit(LPARAM minMaxInfo) const;
};

// The grid follows the window unless it is minimised.
void followSize(HWND window, WPARAM sizeKind);
// The etched line along the top of the client area.
void paintTableFrame(HWND window);
// The background of the tool's windows: the brush their static texts are
// drawn on, so that the texts do not stand out as boxes.
void eraseTableBackground(HWND window, WPARAM dc);
// The frame's messages (minimum size, size, background, paint, and closing
// with the grid destroyed): true with `result` when the message was one of
// them.  `frame` may be null before the window keeps one.
bool tableFrameMessage(
    HWND window, UINT message, WPARAM wParam, LPARAM lParam, const TableFrame* frame, INT_PTR& result);
// The grid destroyed and the window with it.
void closeTableWindow(HWND window);

// Requests 63 and 88 on activation (window) and destruction (null).
void tellFrontWindow(HWND window);
// What every table window does as it goes: the front window is none, the
// window's statement is recorded, its placement saved and its menu taken.
void tableWindowGone(HWND window, const char* statement, const char* placement);

// The messages of a table that could not be written or copied.
void reportTableNotWritten(HWND window, const std::string& file);
void reportTableNotCopied(HWND window);

// The grid's data to the clipboard (and on to the transfer when asked) with
// the grid's save flags `flags`; false when it could not be copied.
bool copyTableData(HWND window, LONG flags, bool transfer);

// What a window does for the commands of menu 106 that differ between the
// windows; the rest (the picture copy, the transfer options) is shared.
struct TableCommands {
    void (*print)(HWND window);
    void (*save)(HWND window, UINT id, LPARAM lParam); // kTableSave or kTableAppend
    void (*copy)(HWND window, LPARAM lParam, bool transfer);
    void (*close)(HWND window);   // also IDOK and IDCANCEL
    bool (*hasGrid)(HWND window); // null: the grid item is always copied as a picture
};
// The command of menu 106 carried out: false when `id` is none of them.
bool tableCommand(HWND window, UINT id, LPARAM lParam, const TableCommands& commands);

// An open window shown and activated: true when there is one.
bool raiseTableWindow(HWND window);
// The window of `layout` raised when `open` names one, else opened (its
// WM_INITDIALOG sets `open`) and its statement recorded.
void openTableWindow(HWND& open, const VtDlgTemplate& layout, DLGPROC procedure, const char* statement);

// The scroll box enabled as the find box is checked, 1 when `id` is checked.
void findBoxClicked(HWND window);
int boxChecked(HWND window, int id);

// What a window of the shared dialog procedure does itself; the procedure
// does activation and, for a window of the frame, the frame's messages
// (tableFrameMessage).  The tool's modeless windows use it.
struct TableWindowClass {
    void (*initialise)(HWND window);
    void (*activated)(HWND window); // null: tellFrontWindow
    void (*command)(HWND window, WPARAM wParam, LPARAM lParam);
    void (*destroyed)(HWND window);
    // The window's frame, null before the window keeps one; a null entry:
    // the window has none, and closing it destroys it.
    const TableFrame* (*frameOf)(HWND window);
    // The window's own messages, asked first (null: none): true with
    // `result` when it took the message.
    bool (*own)(HWND window, UINT message, WPARAM wParam, LPARAM lParam, INT_PTR& result) = nullptr;
    // The answer to WM_INITDIALOG: TRUE lets the dialog manager give the
    // first control the focus.
    INT_PTR initialAnswer = TRUE;
};
INT_PTR tableDialogProcedure(const TableWindowClass& kind, HWND window, UINT message, WPARAM wParam, LPARAM lParam);

} // namespace blob

#endif // VTBLOB32_TABLEWIN_H
