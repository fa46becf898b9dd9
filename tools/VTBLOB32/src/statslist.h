// What the statistics list and the cluster window share: the table
// windows' file menu (106), their frame (the etched line under the menu,
// the minimum tracking size, the grid following the window), and the entry
// table through which the tool's tests reach the parts of both windows that
// no window message shows.
//
// Usage (a table window's dialog procedure):
//     case WM_INITDIALOG: attachTableMenu(window, kTemplate); frame.start(window); ...
//     case WM_GETMINMAXINFO: frame.limit(lParam); ...
//     case WM_SIZE: followSize(window, wParam); ...
//     case WM_PAINT: paintTableFrame(window); ...
//
// A command that a macro sends carries the macro's output flags in the low
// 16 bits of lParam; the menu sends 0 (macroFlags).
#ifndef VTBLOB32_STATSLIST_H
#define VTBLOB32_STATSLIST_H

#include "blob.h"

#include <vtsys/winctrl.h>
#include <vtsys/winuser.h>

#include <string>

namespace blob {

constexpr int kTableGridId = 1068;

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

// Menu 106 on the window; the window grows by the menu bar so that the
// client area stays the template's.
void attachTableMenu(HWND window, const VtDlgTemplate& layout);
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
// The dialog background behind the controls.
void eraseTableBackground(HWND window, WPARAM dc);
// Requests 63 and 88 on activation (window) and destruction (null).
void tellFrontWindow(HWND window);
// The messages of a table that could not be written or copied.
void reportTableNotWritten(HWND window, const std::string& file);
void reportTableNotCopied(HWND window);

// The function a selected cell calls to show its object (ShowObject).
using ObjectLocator = int (*)(LONG object, LONG range, int go, int locate, int scroll, int sites);

// The parts of the two windows as the tool's tests reach them
// (BlobTableWindowEntries, defined in statslist.cpp).
struct TableWindowEntries {
    // Replaces the locator of the statistics list; null restores ShowObject.
    void (*setLocator)(ObjectLocator locator);
    WORD (*sumClusterEstimates)(const CountState* record, WORD* clusters, WORD* inClusters, double* size);
};

ObjectLocator currentLocator();

} // namespace blob

VT_EXPORT const blob::TableWindowEntries* BlobTableWindowEntries(void);

#endif // VTBLOB32_STATSLIST_H
