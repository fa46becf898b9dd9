// The macro commands of VTMCALL32 that run in the caller's process: numbered
// file names, a search through a folder, the point list of a text and the
// macros' settings file.
//
// Buffers: VtStAutoName and VtStSearchDir write at most 259 characters and a
// NUL into destination (260 bytes).  VtListPts has no capacity argument: it
// writes into the caller's array exactly the points of its text (the count
// it adds), and VtMorePts writes the further points into the same array
// behind them; the array must hold every point the texts give.  A binding
// that knows the array's size calls VtListPtsCapacity, and no point is then
// written beyond it.  The library keeps its own copy of every point (the
// list VtProfSetAttr sends), whatever the caller's array holds.
#ifndef VTMCALL32_LOCALUTIL_H
#define VTMCALL32_LOCALUTIL_H

#include "vtmcall32.h"

#include <stddef.h>

// Template with a run of '#' (the number zero-padded to the run's length
// for 1-8 characters), else the number before the last '.', else appended.
VT_EXPORT LONG VtStAutoName(const char* templ, LONG number, char* destination);
// 0 nothing found, 1 a file, 2 a folder; the path in destination.
VT_EXPORT LONG VtStSearchDir(const char* folder, const char* pattern, LONG index, char* destination);
// The file-open dialog: 0 cancelled (also the answer when nobody is at the
// screen), 1 a name of a file that does not exist, 2 an existing file.
VT_EXPORT LONG VtStGetName(const char* title, const char* path, const char* pattern, char* destination);
// The string prompt: 1 OK (the entered text, at most length characters, in
// destination), 0 Cancel, -1 no dialog.  With nobody at the screen the
// prompt goes to stderr and OK is the answer, destination unchanged.
VT_EXPORT LONG VtStGetString(const char* prompt, char* destination, LONG length);
VT_EXPORT INT_PTR CALLBACK DlgGetString(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
// The number prompts: value is an Integer (16-bit), Long, Single or Double;
// it receives the entered value after OK, the initial value otherwise
// (also with nobody at the screen).  Results as VtStGetString.
VT_EXPORT LONG VtStGetInt(const char* prompt, void* value, LONG initial, LONG minimum, LONG maximum);
VT_EXPORT LONG VtStGetLong(const char* prompt, void* value, LONG initial, LONG minimum, LONG maximum);
VT_EXPORT LONG VtStGetFloat(
    const char* prompt, void* value, float initial, float minimum, float maximum, float increment);
VT_EXPORT LONG VtStGetDouble(
    const char* prompt, void* value, double initial, double minimum, double maximum, double increment);
VT_EXPORT INT_PTR CALLBACK DlgGetInt(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
VT_EXPORT INT_PTR CALLBACK DlgGetFloat(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
// Both answer the total number of points in the list (VtMorePts 0 when no
// list was started).
VT_EXPORT LONG VtListPts(void* points, const char* text);
VT_EXPORT LONG VtMorePts(const char* text);
// The macros' settings file (vtmacro.ini beside the main program's profile):
// kind 1/2/3 reads an Integer, Single or String (256 bytes) into value, 5/6/7
// writes one; 0, -2 value missing, -7 unknown kind or no key or value.
VT_EXPORT LONG VtIniFile(LONG kind, const char* key, void* value);
// VtListPts with the capacity of the array in points.
VT_EXPORT LONG VtListPtsCapacity(void* points, size_t capacity, const char* text);

#endif // VTMCALL32_LOCALUTIL_H
