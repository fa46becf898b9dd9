/*
 * Files dropped on a window.
 *
 * A window that called DragAcceptFiles (or was created with
 * WS_EX_ACCEPTFILES) receives WM_DROPFILES with an HDROP in wParam when
 * files are dropped on it or on a child of it that does not accept files
 * itself.  The receiver reads the names with DragQueryFileA and the drop
 * point with DragQueryPoint, then releases the drop with DragFinish.
 *
 * An HDROP is a global memory block laid out as DROPFILES followed by the
 * names (UTF-8, each ending in a zero byte, the list ending in one more), so
 * the same block serves as CF_HDROP clipboard data.
 */
#ifndef VTSYS_SHELLAPI_H
#define VTSYS_SHELLAPI_H

#include "vtsys/wintypes.h"

#ifdef __cplusplus
#include <string>
#include <vector>
#endif

VT_DECLARE_HANDLE(HDROP);

typedef struct _DROPFILES {
    DWORD pFiles; /* offset of the name list from the start of the block */
    POINT pt;     /* drop point, client coordinates of the receiver */
    BOOL fNC;     /* the point lies in the non-client area */
    BOOL fWide;   /* always FALSE here: names are 8-bit */
} DROPFILES, *LPDROPFILES;

/* Sets or clears WS_EX_ACCEPTFILES. */
VT_EXPORT void DragAcceptFiles(HWND hWnd, BOOL fAccept);
/* iFile 0xFFFFFFFF: the number of files.  lpszFile null: the length of
 * name iFile without its terminator.  Otherwise copies at most cch - 1
 * bytes and a terminator and returns the bytes copied; 0 for a bad index
 * or handle. */
VT_EXPORT UINT DragQueryFileA(HDROP hDrop, UINT iFile, LPSTR lpszFile, UINT cch);
#define DragQueryFile DragQueryFileA
/* TRUE when the drop point lies in the client area. */
VT_EXPORT BOOL DragQueryPoint(HDROP hDrop, LPPOINT lppt);
VT_EXPORT void DragFinish(HDROP hDrop);

#ifdef __cplusplus
namespace vtsys::shell {

// Builds an HDROP block for the names (caller owns it: DragFinish).
VTSYS_API HDROP makeDrop(const std::vector<std::string>& paths, POINT pt, bool nonClient);

// Drops files on the window at (x, y) in its client coordinates, as a
// drag from a file manager would: the deepest visible window under the
// point that accepts files, or its nearest accepting ancestor, gets
// WM_DROPFILES posted with the point in its own client coordinates.
// Returns that window, or null when no window there accepts files (the
// drop is then refused and nothing is posted).
VTSYS_API HWND dropFiles(HWND window, int x, int y, const std::vector<std::string>& paths);

} // namespace vtsys::shell

namespace vtsys::harness {
// The test harness's name for vtsys::shell::dropFiles.
inline HWND dropFiles(HWND window, int x, int y, const std::vector<std::string>& paths)
{
    return vtsys::shell::dropFiles(window, x, y, paths);
}
} // namespace vtsys::harness
#endif

#endif /* VTSYS_SHELLAPI_H */
