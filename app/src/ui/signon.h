// Sign-on window and About box: one dialog (220) that shows the sign-on
// bitmap and the version line; as About box it also offers system
// information, saving the settings to a registry file, and OK.
#ifndef VTWIN_SIGNON_H
#define VTWIN_SIGNON_H

#include "vtbase/dib.h"
#include "vtsys/windows.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#define IDD_SIGNON 220
#define IDC_SIGNON_VERSION 1701
#define IDC_SIGNON_SYSINFO 1122
#define IDC_SIGNON_SAVESETTINGS 1123
#define SIGNON_TIMER_ID 10

// The version of the program (also answered by application request 176).
#define VTWIN_VERSION_STRING "6.1.0.372"

// Shows the sign-on window: modal About box when `about` is non-zero, else
// modeless with timer 10 running at `elapse` ms until CloseSignOn.
void ShowSignOn(UINT elapse, int about);
void CloseSignOn();
HWND GetSignOnWindow();

// Loads the bitmap from program folder + "signon.bmp", else from the
// resource "SIGNONBMP" of the bitmap module "vtbmp32".  Null when neither
// gives a valid bitmap.
HBITMAP LoadSignOnBitmap(HPALETTE* palette);

// The longest side of a sign-on bitmap (vtbase::checkPackedDib checks a
// packed one).
constexpr int kSignOnMaxSide = 16384;

// Checks a whole BMP file image (14-byte file header followed by a packed
// DIB) and returns the packed part's offset.
bool ValidateBmpFile(const void* data, size_t size, vtbase::PackedDib* out, size_t* dibOffset);

// The number of palette entries the bitmap carries (0: no palette).
int DibPaletteColours(const vtbase::PackedDib& dib);

// What the About box's buttons run: the system information dialog and
// saving the program's settings to a registry file.  Empty: the button
// does nothing.
struct SignOnServices {
    std::function<void(HWND dialog)> showSystemInfo;
    std::function<void(HWND dialog)> saveSettings;
};
SignOnServices& signOnServices();

// The window the sign-on window and the About box belong to.
void SetSignOnOwner(HWND owner);

// Overrides the folder signon.bmp is looked for in (tests; empty: the
// program folder).
void SetSignOnFolder(const std::string& folder);

#endif // VTWIN_SIGNON_H
